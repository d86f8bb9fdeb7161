// The wrapper of one engine preview (IWRPreview).
#pragma once

#include "ControlCore.h"

namespace kt::control {

class CWRReport;

// Selects how Property converts a value in both directions. Long and Handle differ only on a put,
// signed against unsigned 32-bit: -1 goes out as 4294967295 for a Handle. Mode marks the row that
// Property never handles.
enum class VXfer { Long, Handle, UShort, Bool, String, Mode };

struct PreviewProperty {
    int32_t dispid;
    const char16_t* name;
    int32_t member;
    VXfer xfer;
    bool readOnly;
    // When true, a failed put reports the engine's code as it is; otherwise -8 and -7 are turned
    // into -40005.
    bool codesUnchanged;
};

extern const PreviewProperty kPreviewProperties[35];

class CWRPreview : public EngineWrapper {
public:
    explicit CWRPreview(CorePtr core) : EngineWrapper(std::move(core)) {}
    ~CWRPreview() override;

    const char16_t* InterfaceId() const override { return u"{1A5B376C-929E-11D3-81CD-00902710EA39}"; }
    const std::vector<Member>& Members() const override;

    // Call this before using any property or method; on a wrapper that already has a preview it
    // replaces that one.
    int32_t AttachPreview();
    // Deletes the engine preview but, unlike Delete, leaves the wrapper's entry in the collection.
    void Detach();
    KIDispatch* EnginePreview() const { return engineObject_; }

    void setMaxWindow(bool v) { Invoke(5, 2, {Value::boolean(v)}); }
    void setParentWindow(int32_t v) { Invoke(7, 2, {Value::i4(v)}); }
    void setWindowCaption(const QString& v) { Invoke(14, 2, {Value::str(v)}); }
    void setParentLabel(int32_t v) { Invoke(18, 2, {Value::i4(v)}); }
    void setLabelName(const QString& v) { Invoke(19, 2, {Value::str(v)}); }
    void setLabelTreeWindow(bool v) { Invoke(20, 2, {Value::boolean(v)}); }
    int32_t PreviewMode() { return Invoke(23, 1).integer; }
    void setPreviewMode(int32_t v) { Invoke(23, 2, {Value::i4(v)}); }
    // Layers 1 to 5 map to ids 25 to 29. The range is not checked here: 0 would reach
    // EnableMouseScale and 6 PreviewLayer1.
    void setPrintLayer(int layer, bool v) { Invoke(24 + layer, 2, {Value::boolean(v)}); }
    void OpenPreview(int32_t mode) { Invoke(500, 0, {Value::i4(mode)}); }
    void ClosePreview() { Invoke(501, 0); }
    void ReportPrint(const std::shared_ptr<CWRReport>& report);
    void Delete() { Invoke(503, 0); }
    void ResizeWindow() { Invoke(504, 0); }

protected:
    Value Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args) override;

private:
    void CheckPreviewAlive();
    Value Property(const PreviewProperty& p, int32_t kind, const Value& value);
    Value Mode(int32_t kind, const Value& value);
    Value Method(int32_t dispid, std::vector<Value>& args);
};

} // namespace kt::control
