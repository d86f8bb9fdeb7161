// The wrapper of one of the five layers of a report (IWRLayer).
#pragma once

#include "ControlCore.h"

namespace kt::control {

class CWRReport;
class CWRObject;

class CWRLayer : public EngineWrapper {
public:
    explicit CWRLayer(CorePtr core) : EngineWrapper(std::move(core)) {}

    const char16_t* InterfaceId() const override { return u"{1A5B3766-929E-11D3-81CD-00902710EA39}"; }
    const std::vector<Member>& Members() const override;

    int32_t AttachLayer(std::shared_ptr<CWRReport> report, KIDispatch* engineLayer);

    int32_t ZOrderNumber() { return Invoke(1, 1).integer; }
    void setZOrderNumber(int32_t v) { Invoke(1, 2, {Value::i4(v)}); }
    bool Visible() { return Invoke(2, 1).flag; }
    void setVisible(bool v) { Invoke(2, 2, {Value::boolean(v)}); }
    int32_t ObjectCount() { return Invoke(3, 1).integer; }
    std::shared_ptr<CWRObject> WRObject(const Value& name);
    std::shared_ptr<CWRObject> Create(int32_t objectType, double left, double top, double width, double height,
                                      const Value& frameObject = Value::missing());
    std::shared_ptr<CWRObject> Copy(const Value& srcObject, const Value& frameObject = Value::missing());
    void ClearData() { Invoke(503, 0); }
    void OffsetObject(double x, double y) { Invoke(504, 0, {Value::r8(x), Value::r8(y)}); }

protected:
    Value Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args) override;

private:
    void CheckLayerReport();
    // The engine object of an optional frame argument (null for the top
    // level); raises or records as the members ask.
    KIDispatch* FrameArgument(const Value& frame);
    int32_t ReportFactor();
    Value NewObjectWrapper(int32_t result, KitValue& created);
    Value Create(std::vector<Value>& args);
    Value Copy(std::vector<Value>& args);
    Value OffsetObject(std::vector<Value>& args);

    std::shared_ptr<CWRReport> report_;
    KIDispatch* objects_ = nullptr;
};

// Looks up a child by name or position in an engine object collection: the
// layer's top level (frame null) or a frame's children. A position below 1
// names no object (-10308) on every collection; a wrong argument raises
// 0x800A0005 without recording. The engine's answer goes to `code`.
KitValue FindInCollection(KIDispatch* objects, KIDispatch* frame, const Value& name, int32_t* code);

} // namespace kt::control
