// The wrapper of one report object (IWRObject): text, number, line, box,
// circle, frame or image. It keeps no values: every get asks the engine or
// the object library, every put is sent at once.
#pragma once

#include "ControlCore.h"
#include "ObjectMembers.h"

namespace kt::control {

class CWRReport;

// wrOBJECTTYPE values the program tests.
constexpr int32_t wrOBJECTTYPE_LINE = 0x4000;
constexpr int32_t wrOBJECTTYPE_TEXT = 0x4010;
constexpr int32_t wrOBJECTTYPE_FRAME = 0x4150;

class CWRObject : public EngineWrapper {
public:
    explicit CWRObject(CorePtr core) : EngineWrapper(std::move(core)) {}

    const char16_t* InterfaceId() const override { return u"{1A5B3769-929E-11D3-81CD-00902710EA39}"; }
    const std::vector<Member>& Members() const override;

    int32_t AttachObject(std::shared_ptr<CWRReport> report, KIDispatch* engineObject);
    KIDispatch* GetEngineObject() const { return engineObject_; }

    QString Name() { return Invoke(1, 1).text; }
    void setName(const QString& v) { Invoke(1, 2, {Value::str(v)}); }
    bool Visible() { return Invoke(2, 1).flag; }
    void setVisible(bool v) { Invoke(2, 2, {Value::boolean(v)}); }
    double Left() { return Invoke(3, 1).real; }
    void setLeft(double v) { Invoke(3, 2, {Value::r4(float(v))}); }
    double Top() { return Invoke(4, 1).real; }
    void setTop(double v) { Invoke(4, 2, {Value::r4(float(v))}); }
    double Width() { return Invoke(7, 1).real; }
    void setWidth(double v) { Invoke(7, 2, {Value::r4(float(v))}); }
    double Height() { return Invoke(8, 1).real; }
    void setHeight(double v) { Invoke(8, 2, {Value::r4(float(v))}); }
    int32_t Type() { return Invoke(13, 1).integer; }
    bool Valid() { return Invoke(14, 1).flag; }
    int32_t ObjectCount() { return Invoke(15, 1).integer; }
    QString Text() { return Invoke(297, 1).text; }
    void setText(const QString& v) { Invoke(297, 2, {Value::str(v)}); }
    QString FontName() { return Invoke(213, 1).text; }
    void setFontName(const QString& v) { Invoke(213, 2, {Value::str(v)}); }
    double FontSize() { return Invoke(214, 1).real; }
    void setFontSize(double v) { Invoke(214, 2, {Value::r4(float(v))}); }
    bool FontBold() { return Invoke(210, 1).flag; }
    void setFontBold(bool v) { Invoke(210, 2, {Value::boolean(v)}); }
    bool FontItalic() { return Invoke(212, 1).flag; }
    void setFontItalic(bool v) { Invoke(212, 2, {Value::boolean(v)}); }
    bool FontUnderLine() { return Invoke(216, 1).flag; }
    void setFontUnderLine(bool v) { Invoke(216, 2, {Value::boolean(v)}); }
    bool MultiLine() { return Invoke(269, 1).flag; }
    double RowInterval() { return Invoke(293, 1).real; }
    void setRowInterval(double v) { Invoke(293, 2, {Value::r4(float(v))}); }
    int32_t TextLayoutHorz() { return Invoke(298, 1).integer; }
    double ReqWidth() { return Invoke(2184, 1).real; }
    double ReqHeight() { return Invoke(2183, 1).real; }
    // Lays the object out now for a device of `dpi` dots per inch, the way
    // drawing it there does (its text measured and broken into rows), so
    // that ReqWidth and ReqHeight tell the room it needs; nothing reaches a
    // page. A later print keeps the measured widths and breaks the rows for
    // its own device. False for an object without a view.
    bool LayOutFor(int dpi);
    std::shared_ptr<CWRObject> WRObject(const Value& name)
    {
        return std::dynamic_pointer_cast<CWRObject>(Invoke(1000, 0, {name}).object);
    }
    void Delete() { Invoke(1001, 0); }
    void ZOrder(int32_t order) { Invoke(1002, 0, {Value::i4(order)}); }

protected:
    Value Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args) override;

private:
    [[noreturn]] void Fail(int32_t code) { LastError().CheckResult(code); RaiseGeneric(code); }
    void CheckObjectAlive();
    void RequireEngineObject();
    KIDispatch* LibraryObject();
    Value LibraryMember(const ObjectMember& m, int32_t kind, const Value& value);
    Value FontMember(const ObjectMember& m, int32_t kind, const Value& value);
    Value Rectangle(int32_t dispid, int32_t kind, const Value& value);
    double GetEdge(int32_t member);
    void PutEdge(int32_t member, double value);
    bool IsLine();
    Value TypeMember();
    Value ValidMember();
    Value NameMember(int32_t kind, const Value& value);
    Value VisibleMember(int32_t kind, const Value& value);
    Value ObjectCountMember();
    Value ChildMember(const Value& name);
    Value DeleteMember();
    Value ZOrderMember(const Value& order);
    Value DibData(int32_t kind, const Value& value);

    std::shared_ptr<CWRReport> report_;
};

// How many bytes a device-independent bitmap announces in its header (the
// header, its colour table and its pixels); 0 when the header itself is
// short or makes no sense.
uint64_t DibAnnouncedSize(const std::vector<uint8_t>& bytes);

} // namespace kt::control
