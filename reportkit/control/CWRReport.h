// The wrapper of one engine report (IWRReport).
#pragma once

#include "ControlCore.h"

namespace kt::control {

class CWRLayer;

class CWRReport : public EngineWrapper {
public:
    explicit CWRReport(CorePtr core) : EngineWrapper(std::move(core)) {}
    ~CWRReport() override;

    const char16_t* InterfaceId() const override { return u"{F15D630F-90C0-11D3-81CB-00902710EA39}"; }
    const std::vector<Member>& Members() const override;

    // Loads `fileName` (engine 10010) or creates an empty report (10005).
    int32_t AttachReport(const std::optional<QString>& fileName);
    // Records -40004 and raises when the report is gone.
    void CheckReportAlive();
    // The same probe without recording or raising.
    bool IsReportAlive();
    // The control's end: the engine report goes while the engine is there.
    void Detach();
    KIDispatch* EngineReport() const { return engineObject_; }

    QString FileName() { return Invoke(1, 1).text; }
    QString Title() { return Invoke(2, 1).text; }
    void setTitle(const QString& v) { Invoke(2, 2, {Value::str(v)}); }
    int32_t Unit() { return Invoke(3, 1).integer; }
    void setUnit(int32_t v) { Invoke(3, 2, {Value::i4(v)}); }
    double PaperLength() { return Invoke(8, 1).real; }
    void setPaperLength(double v) { Invoke(8, 2, {Value::r4(float(v))}); }
    double PaperWidth() { return Invoke(9, 1).real; }
    void setPaperWidth(double v) { Invoke(9, 2, {Value::r4(float(v))}); }
    std::shared_ptr<CWRLayer> Layer(int32_t layerNumber);
    void Delete() { Invoke(502, 0); }
    void ClearData() { Invoke(503, 0); }

protected:
    Value Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args) override;

private:
    Value Property(int32_t dispid, int32_t kind, std::vector<Value>& args);
    void Forget() { engineObject_ = nullptr; layers_ = nullptr; }

    KIDispatch* layers_ = nullptr;
};

} // namespace kt::control
