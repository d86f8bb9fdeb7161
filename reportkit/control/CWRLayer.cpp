/*
 * Turns host calls on one report layer into calls on two engine pointers: the layer itself and its
 * object collection, both set by AttachLayer. The typed methods pack their arguments and go
 * through Invoke to Dispatch, which checks the report and both pointers before it picks the
 * member. Objects that are created, copied or looked up come back as fresh CWRObject wrappers that
 * share the layer's report and core. Lengths are multiplied by the report's factor on the way in,
 * and engine codes end up in the shared last error.
 */
#include "CWRLayer.h"

#include "CWRObject.h"
#include "CWRReport.h"

#include <cmath>

namespace kt::control {

namespace av = ob::automation;

namespace {

// Shifted left by 16, these are the class words that CWRObject matches when it reads an object's
// type. A type added here but not there could be created, yet its type could not be read back.
const int32_t kAcceptedTypes[] = {0x4000, 0x4001, 0x4002, 0x4010, 0x4011, 0x4012, 0x4020,
                                  0x4030, 0x4040, 0x4150, 0x4160, 0x4170, 0x4200};

bool IsAcceptedType(int32_t type)
{
    for (int32_t t : kAcceptedTypes) {
        if (t == type)
            return true;
    }
    return false;
}

} // namespace

// On every return `code` is set and the result is empty unless the engine filled it. A number
// counts only when passed directly, because a by-reference argument must point to a string.
KitValue FindInCollection(KIDispatch* objects, KIDispatch* frame, const Value& name, int32_t* code)
{
    const Value* v = &name;
    if (v->kind == Value::ByRef) {
        if (!v->target || v->target->kind != Value::Str)
            RaiseBadCall();
        v = v->target;
    }
    KitValue found = KitValue::empty();
    if (v->kind == Value::I2 || v->kind == Value::I4) {
        // Positions start at 1. Refusing 0 and negatives here also keeps the cast to unsigned from
        // turning -1 into 4294967295.
        if (v->integer < 1) {
            *code = -10308;
            return found;
        }
        *code = EngineMethod(objects, 18015, {KitValue::dispatch(frame), KitValue::ui4(uint32_t(v->integer))}, &found);
        return found;
    }
    if (v->kind != Value::Str || v->text.isNull())
        RaiseBadCall();
    // Has to stay in scope until the engine call below returns, since the argument is taken from
    // it.
    KitString text(v->text);
    if (!text.ok()) {
        *code = -40000;
        return found;
    }
    *code = EngineMethod(objects, 18001, {KitValue::dispatch(frame), text.value()}, &found);
    return found;
}

const std::vector<Member>& CWRLayer::Members() const
{
    static const std::vector<Member> members = {
        {1, u"ZOrderNumber"}, {2, u"Visible"}, {3, u"ObjectCount", true}, {500, u"WRObject"},
        {501, u"Create"}, {502, u"Copy"}, {503, u"ClearData"}, {504, u"OffsetObject"},
    };
    return members;
}

// The fields are set only once the collection has been obtained, so a failed attach leaves the
// wrapper as it was.
int32_t CWRLayer::AttachLayer(std::shared_ptr<CWRReport> report, KIDispatch* engineLayer)
{
    KitValue objects = KitValue::empty();
    const int32_t r = EngineGet(engineLayer, 7001, &objects);
    if (r != 0)
        return r;
    if (objects.vt != av::VT_DISPATCH || !objects.pdispVal)
        return -40001;
    report_ = std::move(report);
    engineObject_ = engineLayer;
    objects_ = objects.pdispVal;
    return 0;
}

void CWRLayer::CheckLayerReport()
{
    if (!report_ || !report_->IsReportAlive())
        LastError().CheckResult(-40003);
}

std::shared_ptr<CWRObject> CWRLayer::WRObject(const Value& name)
{
    return std::dynamic_pointer_cast<CWRObject>(Invoke(500, 0, {name}).object);
}

std::shared_ptr<CWRObject> CWRLayer::Create(int32_t objectType, double left, double top, double width,
                                            double height, const Value& frameObject)
{
    // The order of this list is what the private Create reads: type at 0, left, top, width and
    // height at 1 to 4, frame at 5.
    return std::dynamic_pointer_cast<CWRObject>(
        Invoke(501, 0, {Value::i4(objectType), Value::r8(left), Value::r8(top), Value::r8(width),
                        Value::r8(height), frameObject})
            .object);
}

std::shared_ptr<CWRObject> CWRLayer::Copy(const Value& srcObject, const Value& frameObject)
{
    return std::dynamic_pointer_cast<CWRObject>(Invoke(502, 0, {srcObject, frameObject}).object);
}

KIDispatch* CWRLayer::FrameArgument(const Value& frame)
{
    // One level of reference is followed. After that a missing argument means the top level, a
    // value that is no object gives -40005, an object of another class raises, and a wrapper
    // without its engine object gives -40001.
    const Value& v = (frame.kind == Value::ByRef && frame.target) ? *frame.target : frame;
    if (v.kind == Value::Missing)
        return nullptr;
    if (v.kind != Value::Object)
        LastError().CheckResult(-40005);
    auto object = AsWrapper<CWRObject>(v);
    if (!object)
        RaiseBadCall();
    KIDispatch* engineFrame = object->GetEngineObject();
    if (!engineFrame)
        LastError().CheckResult(-40001);
    return engineFrame;
}

// The number of engine units in one host unit; with a factor of 100, a host length of 12.5 is 1250
// in the engine.
int32_t CWRLayer::ReportFactor()
{
    int32_t code = 0;
    const int32_t factor = LengthFactor(report_->EngineReport(), &code);
    if (code != 0)
        LastError().CheckResult(code);
    return factor;
}

// Shared by Create, Copy and the lookup. A code of 0 without an object is no error and gives the
// host a null object. Each success makes a new wrapper, so two lookups of one object give two
// wrappers.
Value CWRLayer::NewObjectWrapper(int32_t r, KitValue& created)
{
    if (r == 0 && created.vt == av::VT_DISPATCH && created.pdispVal) {
        auto object = std::make_shared<CWRObject>(core_);
        object->AttachObject(report_, created.pdispVal);
        LastError().SetLastResult(0);
        return Value::obj(object);
    }
    LastError().CheckResult(r);
    return Value::obj(nullptr);
}

Value CWRLayer::Create(std::vector<Value>& args)
{
    // The frame and the factor are settled first, so a bad frame is reported before a bad type or
    // length.
    KIDispatch* frame = FrameArgument(ArgAt(args, 5));
    const int32_t factor = ReportFactor();
    const auto type = HostInteger(ArgAt(args, 0));
    if (!type || !IsAcceptedType(*type))
        LastError().CheckResult(-40007);
    int64_t edge[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = HostReal(ArgAt(args, size_t(i) + 1));
        if (!value)
            RaiseBadCall();
        // Each length is cut toward zero on its own before any sum. With a factor of 1, left 1.5
        // and width 1.5 give 1 + 1 = 2 for the right edge, not 3.
        const auto scaled = ScaleLength(*value, factor, Rounding::TowardZero);
        if (!scaled)
            LastError().CheckResult(-40007);
        edge[i] = *scaled;
    }
    // The engine takes edges, not extents. The sums are made in 64 bits because two lengths that
    // fit 32 bits can add up to one that does not.
    const int64_t right = edge[0] + edge[2];
    const int64_t bottom = edge[1] + edge[3];
    if (right < INT32_MIN || right > INT32_MAX || bottom < INT32_MIN || bottom > INT32_MAX)
        LastError().CheckResult(-40007);
    // Type 0x4011 becomes the class word 0x40110000. The engine gets a pointer to this local, so
    // it must live through the call.
    KTClassId cls{uint32_t(*type) << 16, 0x00000100};
    KitValue created = KitValue::empty();
    const int32_t r = EngineMethod(objects_, 18002,
                                   {KitValue::pointer(av::VT_CLSID, &cls), KitValue::dispatch(frame),
                                    KitValue::i4(int32_t(edge[0])), KitValue::i4(int32_t(edge[1])),
                                    KitValue::i4(int32_t(right)), KitValue::i4(int32_t(bottom))},
                                   &created);
    return NewObjectWrapper(r, created);
}

Value CWRLayer::Copy(std::vector<Value>& args)
{
    KIDispatch* frame = FrameArgument(ArgAt(args, 1));
    auto source = AsWrapper<CWRObject>(ArgAt(args, 0));
    if (!source)
        RaiseBadCall();
    if (!source->GetEngineObject())
        LastError().CheckResult(-40001);
    KitValue created = KitValue::empty();
    // The engine takes the target frame before the source, the reverse of the host's argument
    // order.
    const int32_t r = EngineMethod(objects_, 18003,
                                   {KitValue::dispatch(frame), KitValue::dispatch(source->GetEngineObject())},
                                   &created);
    return NewObjectWrapper(r, created);
}

Value CWRLayer::OffsetObject(std::vector<Value>& args)
{
    const int32_t factor = ReportFactor();
    const auto x = HostReal(ArgAt(args, 0));
    const auto y = HostReal(ArgAt(args, 1));
    if (!x || !y)
        RaiseBadCall();
    // Both distances are converted before the first engine call, so a bad argument changes nothing
    // in the report.
    const auto dx = ScaleLength(*x, factor, Rounding::TowardZero);
    const auto dy = ScaleLength(*y, factor, Rounding::TowardZero);
    if (!dx || !dy)
        LastError().CheckResult(-40007);
    const KitValue none = KitValue::dispatch(nullptr);
    int32_t r = EngineMethod(objects_, 18013, {none});
    if (r != 0)
        LastError().CheckResult(r);
    KTRect bounds{};
    r = EngineMethod(objects_, 18016,
                     {none, KitValue::length(*dx), KitValue::length(*dy), KitValue::pointer(av::VT_PTR, &bounds)});
    // Called before r is checked, so it follows a successful 18013 even when 18016 failed; the
    // code recorded is that of 18016.
    EngineMethod(objects_, 18006, {none});
    LastError().CheckResult(r);
    return Value();
}

Value CWRLayer::Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args)
{
    // The report comes first: the layer's pointers are plain and may be used only while the report
    // is alive.
    CheckLayerReport();
    if (!engineObject_ || !objects_)
        LastError().CheckResult(-40001);
    const bool put = kind == av::INVOKE_PROPERTYPUT;
    switch (dispid) {
    case 1: {
        if (put) {
            const auto z = Low16(ArgAt(args, 0));
            if (!z)
                LastError().CheckResult(-40006);
            if (!report_->IsReportAlive())
                LastError().CheckResult(-40003);
            const int32_t r = EnginePut(engineObject_, 7002, KitValue::ui2(*z));
            // The engine's -8 and -7 are both reported as -40005; other codes pass unchanged, 0
            // included.
            LastError().CheckResult((r == -8 || r == -7) ? -40005 : r);
            return Value();
        }
        KitValue v = KitValue::empty();
        LastError().CheckResult(EngineGet(engineObject_, 7002, &v));
        // Read as unsigned 16 bits, so 65535 stays 65535 and never turns negative.
        return Value::i4(v.uiVal);
    }
    case 2: {
        if (put) {
            const auto flag = HostBool(ArgAt(args, 0));
            if (!flag)
                RaiseBadPropertyValue();
            LastError().CheckResult(EnginePut(engineObject_, 7003, KitValue::boolean(*flag ? 1 : 0)));
            return Value();
        }
        KitValue v = KitValue::empty();
        LastError().CheckResult(EngineGet(engineObject_, 7003, &v));
        return Value::boolean(v.boolVal != 0);
    }
    case 3: {
        KitValue v = KitValue::empty();
        // The null frame asks for the top level; CWRObject passes its own object here to count a
        // frame's children.
        LastError().CheckResult(EngineMethod(objects_, 18007, {KitValue::dispatch(nullptr)}, &v));
        return Value::i4(v.uiVal);
    }
    case 500: {
        int32_t code = 0;
        KitValue found = FindInCollection(objects_, nullptr, ArgAt(args, 0), &code);
        return NewObjectWrapper(code, found);
    }
    case 501: return Create(args);
    case 502: return Copy(args);
    case 503:
        LastError().CheckResult(EngineMethod(objects_, 18011));
        return Value();
    default: return OffsetObject(args);
    }
}

} // namespace kt::control
