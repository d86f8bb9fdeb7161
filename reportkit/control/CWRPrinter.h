// The wrapper of one engine printer (IWRPrinter).
#pragma once

#include "ControlCore.h"

namespace kt::control {

class CWRReport;
class CWRPreview;

// How a printer property crosses.
enum class PXfer { Short, UShort, Long, Bool, String, Tenths, Special };

struct PrinterProperty {
    int32_t dispid;
    const char16_t* name;
    int32_t member;
    PXfer xfer;
    bool readOnly;
    bool codesUnchanged;   // the engine's put codes are recorded as they come
};

struct PrinterMethod {
    int32_t dispid;
    const char16_t* name;
    int32_t member;
};

extern const PrinterProperty kPrinterProperties[46];
extern const PrinterMethod kPrinterMethods[16];

class CWRPrinter : public EngineWrapper {
public:
    explicit CWRPrinter(CorePtr core) : EngineWrapper(std::move(core)) {}
    ~CWRPrinter() override;

    const char16_t* InterfaceId() const override { return u"{905BB8E4-9013-11D3-81CA-00902710EA39}"; }
    const std::vector<Member>& Members() const override;

    // By name (engine 10002) or for a report (10003).
    int32_t AttachPrinter(const std::optional<QString>& printerName, KIDispatch* engineReport, uint32_t window,
                          uint32_t dialogItems);
    void Detach();
    KIDispatch* EnginePrinter() const { return engineObject_; }

    void setCancelDlg(bool v) { Invoke(7, 2, {Value::boolean(v)}); }
    void OpenPrinter(int32_t hWnd) { Invoke(500, 0, {Value::i4(hWnd)}); }
    void ClosePrinter(bool print) { Invoke(501, 0, {Value::boolean(print)}); }
    void Delete() { Invoke(502, 0); }
    void ReportPrint(const std::shared_ptr<CWRReport>& report);
    void PreviewPrint(const std::shared_ptr<CWRPreview>& preview, int32_t page);

protected:
    Value Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args) override;

private:
    void CheckPrinterAlive();
    Value Property(const PrinterProperty& p, int32_t kind, const Value& value);
    Value Method(int32_t dispid, std::vector<Value>& args);
    Value PrinterInfo(int32_t kind, const Value& value);
};

// The length a device settings block announces (its size field plus its
// driver bytes); 0 when the block is too short to hold the two fields.
size_t DevModeAnnouncedSize(const std::vector<uint8_t>& bytes);

} // namespace kt::control
