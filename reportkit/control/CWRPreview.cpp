/*
 * Turns calls made by dispatch id into engine calls on one preview object. Dispatch picks the
 * route: id 23 goes to Mode, ids found in the property table to Property, the rest to Method.
 * These convert the host's value first, then call CheckPreviewAlive, then call the engine and hand
 * its code to LastError. They share engineObject_, which AttachPreview must set beforehand and
 * which Detach, a successful Delete or a failed liveness check sets back to null.
 */
#include "CWRPreview.h"

#include "CWRFiles.h"
#include "CWRReport.h"

namespace kt::control {

namespace av = ob::automation;

// Ids and engine members do not run in step, so neither can be computed from the other:
// PrintLayer1 is id 25 and member 2031, PreviewLayer1 is id 30 and member 2026. PreviewMode has
// member 0 because Mode works on members 2023 and 2024 itself.
const PreviewProperty kPreviewProperties[35] = {
    {1, u"WindowLeft", 2002, VXfer::Long, false, false},
    {2, u"WindowTop", 2001, VXfer::Long, false, false},
    {3, u"WindowRight", 2003, VXfer::Long, false, false},
    {4, u"WindowBottom", 2004, VXfer::Long, false, false},
    {5, u"MaxWindow", 2005, VXfer::Bool, false, true},
    {6, u"MinWindow", 2006, VXfer::Bool, false, true},
    {7, u"ParentWindow", 2007, VXfer::Handle, false, false},
    {8, u"Status", 2008, VXfer::Long, true, false},
    {9, u"TotalPages", 2009, VXfer::Long, true, false},
    {10, u"CurrentPage", 2010, VXfer::Handle, false, true},
    {11, u"ToolBarItems", 2011, VXfer::Handle, false, true},
    {12, u"Scale", 2012, VXfer::UShort, false, false},
    {13, u"AutoScale", 2019, VXfer::Bool, false, true},
    {14, u"WindowCaption", 2013, VXfer::String, false, false},
    {15, u"CancelButton", 2014, VXfer::Bool, false, true},
    {16, u"CancelDlgMessage", 2015, VXfer::String, false, false},
    {17, u"CancelDlgCaption", 2016, VXfer::String, false, false},
    {18, u"ParentLabel", 2017, VXfer::Handle, false, false},
    {19, u"LabelName", 2018, VXfer::String, false, false},
    {20, u"LabelTreeWindow", 2020, VXfer::Bool, false, true},
    {21, u"StatusBarWindow", 2021, VXfer::Bool, false, true},
    {22, u"ToolBarWindow", 2022, VXfer::Bool, false, true},
    {23, u"PreviewMode", 0, VXfer::Mode, false, true},
    {24, u"EnableMouseScale", 2025, VXfer::Bool, false, true},
    {25, u"PrintLayer1", 2031, VXfer::Bool, false, true},
    {26, u"PrintLayer2", 2032, VXfer::Bool, false, true},
    {27, u"PrintLayer3", 2033, VXfer::Bool, false, true},
    {28, u"PrintLayer4", 2034, VXfer::Bool, false, true},
    {29, u"PrintLayer5", 2035, VXfer::Bool, false, true},
    {30, u"PreviewLayer1", 2026, VXfer::Bool, false, true},
    {31, u"PreviewLayer2", 2027, VXfer::Bool, false, true},
    {32, u"PreviewLayer3", 2028, VXfer::Bool, false, true},
    {33, u"PreviewLayer4", 2029, VXfer::Bool, false, true},
    {34, u"PreviewLayer5", 2030, VXfer::Bool, false, true},
    {1000, u"hWnd", 2036, VXfer::Handle, true, false},
};

namespace {

struct PreviewMethod {
    int32_t dispid;
    const char16_t* name;
    int32_t member;
};

const PreviewMethod kMethods[] = {
    {500, u"OpenPreview", 12001}, {501, u"ClosePreview", 12002},  {502, u"ReportPrint", 12004},
    {503, u"Delete", 12003},      {504, u"ResizeWindow", 12007},  {505, u"Redraw", 12008},
    {520, u"ShowCancelDlg", 12005}, {521, u"CloseCancelDlg", 12006}, {522, u"FormatReport", 12009},
};

// Null means the id is not a property; Dispatch then treats it as a method.
const PreviewProperty* FindProperty(int32_t dispid)
{
    for (const auto& p : kPreviewProperties) {
        if (p.dispid == dispid)
            return &p;
    }
    return nullptr;
}

} // namespace

// Deletes the engine's preview along with the wrapper, but makes no engine call once the engine is
// gone. After Detach or Delete the pointer is null, so nothing is deleted twice.
CWRPreview::~CWRPreview()
{
    if (engineObject_ && EngineAlive())
        EngineMethod(engineObject_, 12003);
}

// The list is built on the first call and then shared by all wrappers, properties before methods.
const std::vector<Member>& CWRPreview::Members() const
{
    static const std::vector<Member> members = [] {
        std::vector<Member> list;
        for (const auto& p : kPreviewProperties)
            list.push_back({p.dispid, p.name, p.readOnly});
        for (const auto& m : kMethods)
            list.push_back({m.dispid, m.name, false});
        return list;
    }();
    return members;
}

// Creates the engine preview and returns 0, or the failure code without reporting it to LastError.
// A null engine and a result that is not an object both give -40001.
int32_t CWRPreview::AttachPreview()
{
    if (!Engine())
        return -40001;
    KitValue created = KitValue::empty();
    const int32_t r = EngineMethod(Engine(), 10001, {}, &created);
    if (r != 0)
        return r;
    if (created.vt != av::VT_DISPATCH || !created.pdispVal)
        return -40001;
    // The old preview goes only after the new one has arrived, so a failed creation leaves the
    // wrapper on the preview it had.
    if (engineObject_)
        EngineMethod(engineObject_, 12003);
    engineObject_ = created.pdispVal;
    return 0;
}

void CWRPreview::Detach()
{
    if (engineObject_ && EngineAlive())
        EngineMethod(engineObject_, 12003);
    engineObject_ = nullptr;
}

void CWRPreview::ReportPrint(const std::shared_ptr<CWRReport>& report)
{
    Invoke(502, 0, {Value::obj(report)});
}

// Probes the preview by reading member 2002, the one behind WindowLeft, and throws the value away.
// A code of -10 means the object no longer exists; the pointer is then dropped so that later calls
// and the destructor do not use it. Other codes from the probe are ignored.
void CWRPreview::CheckPreviewAlive()
{
    if (!engineObject_)
        LastError().CheckResult(-40004);
    KitValue probe = KitValue::empty();
    if (!EngineAlive() || EngineGet(engineObject_, 2002, &probe) == -10) {
        engineObject_ = nullptr;
        LastError().CheckResult(-40004);
    }
}

Value CWRPreview::Property(const PreviewProperty& p, int32_t kind, const Value& value)
{
    if (kind == av::INVOKE_PROPERTYPUT) {
        KitValue outgoing = KitValue::empty();
        // Declared outside the switch so that the string outlives its case and still exists when
        // EnginePut runs.
        std::optional<KitString> text;
        // A value of the wrong kind raises at once, but a failed conversion waits here until after
        // the liveness check. So an unusable number sent to a dead preview reports -40004, not
        // -40006.
        int32_t refusal = 0;
        switch (p.xfer) {
        case VXfer::String: {
            const auto s = HostString(value);
            if (!s)
                RaiseBadPropertyValue();
            text.emplace(*s);
            if (!text->ok())
                refusal = -40000;
            else
                outgoing = text->value();
            break;
        }
        case VXfer::Bool: {
            const auto b = HostBool(value);
            if (!b)
                RaiseBadPropertyValue();
            outgoing = KitValue::boolean(*b ? 1 : 0);
            break;
        }
        case VXfer::UShort: {
            if (!HostReal(value))
                RaiseBadPropertyValue();
            const auto low = Low16(value);
            if (!low)
                refusal = -40006;
            else
                outgoing = KitValue::ui2(*low);
            break;
        }
        default: {
            if (!HostReal(value))
                RaiseBadPropertyValue();
            const auto n = HostInteger(value);
            if (!n)
                refusal = -40006;
            else
                outgoing = p.xfer == VXfer::Long ? KitValue::i4(*n) : KitValue::ui4(uint32_t(*n));
            break;
        }
        }
        CheckPreviewAlive();
        if (refusal)
            LastError().CheckResult(refusal);
        const int32_t r = EnginePut(engineObject_, p.member, outgoing);
        // Codes -8 and -7 become -40005 unless the row keeps codes unchanged: a -8 on Scale is
        // reported as -40005, on MaxWindow as -8.
        LastError().CheckResult(p.codesUnchanged ? r : ((r == -8 || r == -7) ? -40005 : r));
        return Value();
    }
    CheckPreviewAlive();
    KitValue result = KitValue::empty();
    const int32_t r = EngineGet(engineObject_, p.member, &result);
    if (r != 0) {
        // Cleared before the code is reported, since a raise there would skip any later cleanup.
        av::clearVariant(result);
        LastError().CheckResult(r);
    }
    LastError().SetLastResult(0);
    switch (p.xfer) {
    case VXfer::String: return Value::str(TakeString(result));
    case VXfer::Bool: return Value::boolean(result.uiVal != 0);
    case VXfer::UShort: return Value::i2(result.iVal);
    default: return Value::i4(result.lVal);
    }
}

// Packs one number into two engine flags, 2023 and 2024. Mode 1 is written as 0 and 0, mode 2 as 1
// and 1, mode 3 as 1 and 0. Reading gives 1 whenever the first flag is 0, whatever the second
// holds.
Value CWRPreview::Mode(int32_t kind, const Value& value)
{
    if (kind == av::INVOKE_PROPERTYPUT) {
        const auto mode = HostInteger(value);
        if (!mode || *mode < 1 || *mode > 3)
            RaiseBadPropertyValue();
        CheckPreviewAlive();
        const bool several = *mode != 1;
        const bool downwards = *mode == 2;
        int32_t r = EnginePut(engineObject_, 2023, KitValue::boolean(several ? 1 : 0));
        // The second flag is sent only if the first was accepted, so r holds the first failure.
        if (r == 0)
            r = EnginePut(engineObject_, 2024, KitValue::boolean(downwards ? 1 : 0));
        LastError().CheckResult(r);
        return Value();
    }
    CheckPreviewAlive();
    KitValue several = KitValue::empty();
    KitValue downwards = KitValue::empty();
    LastError().CheckResult(EngineGet(engineObject_, 2023, &several));
    LastError().CheckResult(EngineGet(engineObject_, 2024, &downwards));
    if (several.uiVal == 0)
        return Value::i4(1);
    return Value::i4(downwards.uiVal != 0 ? 2 : 3);
}

Value CWRPreview::Method(int32_t dispid, std::vector<Value>& args)
{
    int32_t member = 0;
    for (const auto& m : kMethods) {
        if (m.dispid == dispid)
            member = m.member;
    }
    if (dispid == 502 || dispid == 522) {
        const Value& arg = ArgAt(args, 0);
        auto report = AsWrapper<CWRReport>(arg);
        // Looks through one by-reference level, so that an object passed by reference is tested by
        // its interface id too. An object with the report's id that is not a CWRReport gets -40001
        // below; anything else is a bad call.
        const Value& held = (arg.kind == Value::ByRef && arg.target) ? *arg.target : arg;
        if (!report && !(held.kind == Value::Object && held.object &&
                         QString::fromUtf16(held.object->InterfaceId()) == QStringLiteral("{F15D630F-90C0-11D3-81CB-00902710EA39}")))
            RaiseBadCall();
        CheckPreviewAlive();
        if (!report)
            LastError().CheckResult(-40001);
        LastError().CheckResult(EngineMethod(engineObject_, member, {KitValue::dispatch(report->EngineReport())}));
        return Value();
    }
    if (dispid == 500) {
        const auto mode = HostInteger(ArgAt(args, 0));
        if (!mode)
            RaiseBadCall();
        CheckPreviewAlive();
        const int32_t r = EngineMethod(engineObject_, member, {KitValue::ui4(uint32_t(*mode))});
        LastError().CheckResult((r == -8 || r == -7) ? -40007 : r);
        return Value();
    }
    CheckPreviewAlive();
    // The collection may hold the last reference to this wrapper.
    const HostRef self = shared_from_this();
    const int32_t r = EngineMethod(engineObject_, member);
    // The pointer is cleared before the collection drops its entry, so a destructor that follows
    // does not delete the preview again. If the engine refuses, both the pointer and the entry
    // stay.
    if (dispid == 503 && r == 0) {
        engineObject_ = nullptr;
        if (core_->previews)
            core_->previews->RemoveEntry(this);
    }
    LastError().CheckResult(r);
    return Value();
}

Value CWRPreview::Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args)
{
    const Value& value = ArgAt(args, args.empty() ? 0 : args.size() - 1);
    // Must come before the table lookup: id 23 has a row there too, and Property would use its
    // member 0.
    if (dispid == 23)
        return Mode(kind, value);
    if (const PreviewProperty* p = FindProperty(dispid))
        return Property(*p, kind, value);
    return Method(dispid, args);
}

} // namespace kt::control
