/*
 * Carries out calls on one engine printer by number: Dispatch routes a dispid to PrinterInfo, to a
 * property row or to Method, and two tables translate it into the engine's own member number. The
 * calls share engineObject_, which AttachPrinter sets and which Detach, a successful delete or a
 * failed liveness probe clears. Each dispatched call runs CheckPrinterAlive before it touches the
 * engine, then hands the engine's code to LastError, which records it and raises on failure. Host
 * values become engine variants on the way in, and results are converted back on the way out.
 */
#include "CWRPrinter.h"

#include "CWRFiles.h"
#include "CWRPreview.h"
#include "CWRReport.h"

#include <cmath>
#include <cstring>

namespace kt::control {

namespace av = ob::automation;

// One row per property: host number, name, engine member, the conversion Property applies, and two
// flags. Rows 3 and 46 share member 1003, because PrinterInfo needs the size that PrinterInfoSize
// reports; row 46 is listed for Members, while Dispatch handles its number separately.
const PrinterProperty kPrinterProperties[46] = {
    {1, u"SupportPaperKinds", 1001, PXfer::Short, true, false},
    {2, u"SupportBins", 1002, PXfer::Short, true, false},
    {3, u"PrinterInfoSize", 1003, PXfer::UShort, true, false},
    {4, u"PrinterName", 1004, PXfer::String, true, false},
    {5, u"DeviceName", 1005, PXfer::String, true, false},
    {6, u"CancelDlgCaption", 1006, PXfer::String, false, false},
    {7, u"CancelDlg", 1007, PXfer::Bool, false, true},
    {8, u"CancelDlgMessage", 1008, PXfer::String, false, false},
    {9, u"CancelButton", 1009, PXfer::Bool, false, true},
    {10, u"Status", 1011, PXfer::UShort, true, false},
    {11, u"MinPaperWidth", 1012, PXfer::Tenths, true, false},
    {12, u"MinPaperLength", 1013, PXfer::Tenths, true, false},
    {13, u"MaxPaperWidth", 1014, PXfer::Tenths, true, false},
    {14, u"MaxPaperLength", 1015, PXfer::Tenths, true, false},
    {15, u"PaperSize", 1016, PXfer::Short, false, false},
    {16, u"PaperWidth", 1017, PXfer::Tenths, false, false},
    {17, u"PaperLength", 1018, PXfer::Tenths, false, false},
    {18, u"Bin", 1019, PXfer::Short, false, false},
    {19, u"Orientation", 1020, PXfer::UShort, false, false},
    {20, u"Copies", 1021, PXfer::UShort, false, false},
    {21, u"Quality", 1022, PXfer::Short, false, false},
    {22, u"Color", 1023, PXfer::UShort, false, false},
    {23, u"ASyncMode", 1024, PXfer::Bool, false, true},
    {24, u"PageCount", 1025, PXfer::Long, true, false},
    {25, u"MultiPrint", 1026, PXfer::Bool, false, false},
    {26, u"MultiPrintLayout", 1027, PXfer::UShort, false, false},
    {27, u"ScallingFactor", 1028, PXfer::UShort, false, false},
    {28, u"JobName", 1029, PXfer::String, false, false},
    {29, u"JobNumber", 1030, PXfer::Long, true, false},
    {30, u"MinTopMargin", 1031, PXfer::Tenths, true, false},
    {31, u"MinLeftMargin", 1032, PXfer::Tenths, true, false},
    {32, u"MinBottomMargin", 1033, PXfer::Tenths, true, false},
    {33, u"MinRightMargin", 1034, PXfer::Tenths, true, false},
    {34, u"ScalePrint", 1036, PXfer::Bool, false, true},
    {35, u"ScalePaperFit", 1037, PXfer::Bool, false, true},
    {36, u"ScalePrintLayout", 1038, PXfer::UShort, false, false},
    {37, u"PaperSizeSupport", 1039, PXfer::Bool, true, false},
    {38, u"PaperWidthSupport", 1040, PXfer::Bool, true, false},
    {39, u"PaperLengthSupport", 1041, PXfer::Bool, true, false},
    {40, u"BinSupport", 1042, PXfer::Bool, true, false},
    {41, u"OrientationSupport", 1043, PXfer::Bool, true, false},
    {42, u"CopiesSupport", 1044, PXfer::Bool, true, false},
    {43, u"QualitySupport", 1045, PXfer::Bool, true, false},
    {44, u"ColorSupport", 1046, PXfer::Bool, true, false},
    {45, u"PrinterSupportFlags", 1047, PXfer::Long, true, false},
    {46, u"PrinterInfo", 1003, PXfer::Special, false, false},
};

// The last row has a null name and ends the list; loops over this table must skip it, since its
// dispid and member are both 0.
const PrinterMethod kPrinterMethods[16] = {
    {500, u"OpenPrinter", 11001},   {501, u"ClosePrinter", 11002}, {502, u"Delete", 11003},
    {503, u"GetPaperCode", 11004},  {504, u"GetPaperName", 11005}, {505, u"GetBinCode", 11006},
    {506, u"GetBinName", 11007},    {507, u"GetJobStatus", 11008}, {508, u"ControlJob", 11009},
    {509, u"ReportPrint", 11010},   {510, u"PreviewPrint", 11012}, {511, u"ShowDlg", 11013},
    {512, u"UpdateInfo", 11014},    {513, u"ClearInfo", 11015},    {516, u"FormatReport", 11019},
    {0, nullptr, 0},
};

namespace {

const PrinterProperty* FindProperty(int32_t dispid)
{
    for (const auto& p : kPrinterProperties) {
        if (p.dispid == dispid)
            return &p;
    }
    return nullptr;
}

// Returns 0 when no row matches.
int32_t MethodMember(int32_t dispid)
{
    for (const auto& m : kPrinterMethods) {
        if (m.name && m.dispid == dispid)
            return m.member;
    }
    return 0;
}

// Methods report the engine's -7 and -8 as -40007, whereas property puts turn the same two codes
// into -40005.
int32_t ToMethodCode(int32_t r) { return (r == -8 || r == -7) ? -40007 : r; }
// Turns -10311 into success, so a call ending with that code does not raise.
int32_t ForgiveCancel(int32_t r) { return r == -10311 ? 0 : r; }

// Raises a bad call when the value is not an integer. A negative number keeps its bit pattern: -1
// becomes 4294967295.
uint32_t HandleOf(const Value& v)
{
    const auto n = HostInteger(v);
    if (!n)
        RaiseBadCall();
    return uint32_t(*n);
}

} // namespace

// The sum is made in size_t, so two 16-bit fields cannot wrap: a size of 156 with 100 driver bytes
// gives 256. The result is only what the block claims; PrinterInfo compares it with the real
// length.
size_t DevModeAnnouncedSize(const std::vector<uint8_t>& bytes)
{
    // The ANSI block: a 32-byte device name, two version words, then its
    // own size and the size of the driver bytes that follow it.
    if (bytes.size() < 40)
        return 0;
    uint16_t size, extra;
    // memcpy reads the two words without requiring the byte buffer to be aligned for them.
    std::memcpy(&size, bytes.data() + 36, 2);
    std::memcpy(&extra, bytes.data() + 38, 2);
    return size_t(size) + extra;
}

// Deletes the engine's printer with the member that Delete also uses, but only while the engine is
// there to take the call. After Detach or a successful Delete the pointer is null and nothing is
// sent.
CWRPrinter::~CWRPrinter()
{
    if (engineObject_ && EngineAlive())
        EngineMethod(engineObject_, 11003);
}

const std::vector<Member>& CWRPrinter::Members() const
{
    // Built on the first call and shared by all wrappers; the list depends only on the constant
    // tables, so it never has to be rebuilt.
    static const std::vector<Member> members = [] {
        std::vector<Member> list;
        for (const auto& p : kPrinterProperties)
            list.push_back({p.dispid, p.name, p.readOnly});
        for (const auto& m : kPrinterMethods) {
            if (m.name)
                list.push_back({m.dispid, m.name, false});
        }
        return list;
    }();
    return members;
}

// Exactly one source must be given, a printer name or an engine report; both or neither gives
// -40001. Failures come back as codes and nothing is raised here. The window and dialog items
// matter only for the report form.
int32_t CWRPrinter::AttachPrinter(const std::optional<QString>& printerName, KIDispatch* engineReport,
                                  uint32_t window, uint32_t dialogItems)
{
    if (!Engine())
        return -40001;
    KitValue created = KitValue::empty();
    int32_t r;
    if (printerName) {
        if (engineReport)
            return -40001;
        KitString name(*printerName);
        if (!name.ok())
            return -40000;
        r = EngineMethod(Engine(), 10002, {name.value()}, &created);
    } else {
        if (!engineReport)
            return -40001;
        r = EngineMethod(Engine(), 10003,
                         {KitValue::dispatch(engineReport), KitValue::ui4(window), KitValue::ui4(dialogItems)},
                         &created);
    }
    if (r != 0)
        return r;
    // A success code alone is not enough: the result must also be a non-null dispatch object.
    if (created.vt != av::VT_DISPATCH || !created.pdispVal)
        return -40001;
    // The previous engine printer is deleted only once the new one is known to be good, so a
    // failed attach leaves the wrapper as it was.
    if (engineObject_)
        EngineMethod(engineObject_, 11003);
    engineObject_ = created.pdispVal;
    return 0;
}

void CWRPrinter::Detach()
{
    if (engineObject_ && EngineAlive())
        EngineMethod(engineObject_, 11003);
    // Cleared even when the engine is gone, so the destructor does not delete the same object
    // again.
    engineObject_ = nullptr;
}

void CWRPrinter::ReportPrint(const std::shared_ptr<CWRReport>& report)
{
    Invoke(509, 0, {Value::obj(report)});
}

void CWRPrinter::PreviewPrint(const std::shared_ptr<CWRPreview>& preview, int32_t page)
{
    Invoke(510, 0, {Value::obj(preview), Value::i4(page)});
}

// Returns only when engineObject_ can be used; otherwise it raises with -40004. The probe is a
// cheap read of a short property, and only -10 means the printer is gone; any other failure of the
// read still counts as alive.
void CWRPrinter::CheckPrinterAlive()
{
    if (!engineObject_)
        LastError().CheckResult(-40004);
    KitValue probe = KitValue::empty();
    // EngineAlive must be tested first, since the read goes through the engine. The pointer is
    // cleared before CheckResult because that call does not return here.
    if (!EngineAlive() || EngineGet(engineObject_, 1001, &probe) == -10) {
        engineObject_ = nullptr;
        LastError().CheckResult(-40004);
    }
}

// On a put, a value of the wrong type raises at once, but a value of the right type that does not
// fit is held in refusal until the printer has been checked. A dead printer therefore reports
// -40004 rather than -40006.
Value CWRPrinter::Property(const PrinterProperty& p, int32_t kind, const Value& value)
{
    if (kind == av::INVOKE_PROPERTYPUT) {
        KitValue outgoing = KitValue::empty();
        // Declared outside the switch because outgoing may refer to the string it holds, which
        // must last until EnginePut has run.
        std::optional<KitString> text;
        int32_t refusal = 0;
        switch (p.xfer) {
        case PXfer::String: {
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
        case PXfer::Bool: {
            const auto b = HostBool(value);
            if (!b)
                RaiseBadPropertyValue();
            outgoing = KitValue::boolean(*b ? 1 : 0);
            break;
        }
        case PXfer::Tenths: {
            const auto mm = HostReal(value);
            if (!mm)
                RaiseBadPropertyValue();
            // Lengths cross as whole tenths, cut toward zero: 21.59 becomes 215. They must fit a
            // signed 16-bit number, so 3276.7 is the largest length accepted and 3276.8 is refused
            // with -40006.
            const auto tenths = ScaleLength(*mm, 10, Rounding::TowardZero);
            if (!tenths || *tenths < -32768 || *tenths > 32767)
                refusal = -40006;
            else
                outgoing = KitValue::i2(int16_t(*tenths));
            break;
        }
        default: {
            if (!HostReal(value))
                RaiseBadPropertyValue();
            // The same 16 bits are sent signed or unsigned according to the row: a low word of
            // 65533 goes out as -3 for a Short and as 65533 for a UShort.
            const auto low = Low16(value);
            if (!low)
                refusal = -40006;
            else
                outgoing = p.xfer == PXfer::Short ? KitValue::i2(int16_t(*low)) : KitValue::ui2(*low);
            break;
        }
        }
        CheckPrinterAlive();
        if (refusal)
            LastError().CheckResult(refusal);
        const int32_t r = EnginePut(engineObject_, p.member, outgoing);
        // Rows marked codesUnchanged record -7 and -8 as they are; for other rows both become
        // -40005.
        LastError().CheckResult(p.codesUnchanged ? r : ((r == -8 || r == -7) ? -40005 : r));
        return Value();
    }
    CheckPrinterAlive();
    KitValue result = KitValue::empty();
    const int32_t r = EngineGet(engineObject_, p.member, &result);
    if (r != 0) {
        // Anything the engine left in the result is released first, because CheckResult raises and
        // skips the rest.
        av::clearVariant(result);
        LastError().CheckResult(r);
    }
    LastError().SetLastResult(0);
    switch (p.xfer) {
    case PXfer::String: return Value::str(TakeString(result));
    case PXfer::Bool: return Value::boolean(result.uiVal != 0);
    case PXfer::Long: return Value::i4(result.lVal);
    // The reverse of the put: 2970 tenths are returned as 297.0.
    case PXfer::Tenths: return Value::r4(float(result.iVal / 10.0));
    case PXfer::Short: return Value::i2(result.iVal);
    default:
        // These three numbers are widened without sign, so 40000 stays 40000. The other UShort
        // rows are returned as signed 16-bit values, where 40000 would read as -25536.
        if (p.dispid == 10 || p.dispid == 19 || p.dispid == 3)
            return Value::i4(result.uiVal);
        return Value::i2(result.iVal);
    }
}

// Unlike Property, this checks the printer before it looks at the value. A put takes a
// one-dimensional byte array, directly or through one reference; a get returns a new array.
Value CWRPrinter::PrinterInfo(int32_t kind, const Value& value)
{
    CheckPrinterAlive();
    if (kind == av::INVOKE_PROPERTYPUT) {
        const Value& data = (value.kind == Value::ByRef && value.target) ? *value.target : value;
        if (data.kind != Value::Bytes || data.dimensions != 1)
            RaiseBadCall();
        const size_t announced = DevModeAnnouncedSize(data.bytes);
        // The block must announce at least 156 bytes and no more than the array holds. With 156
        // plus 100 driver bytes the array needs 256 or more; surplus bytes at the end are
        // accepted.
        if (announced < 156 || announced > data.bytes.size())
            LastError().CheckResult(-40005);
        // The engine takes a writable pointer, so it gets a copy and the host's array stays
        // unchanged.
        std::vector<uint8_t> copy = data.bytes;
        const int32_t r = EngineMethod(engineObject_, 11017, {KitValue::pointer(av::VT_PTR, copy.data())});
        LastError().CheckResult((r == -8 || r == -7) ? -40005 : r);
        return Value();
    }
    KitValue size = KitValue::empty();
    // The size has to be read first: the engine is given only a pointer to fill, with no length,
    // so the buffer must match what it reports.
    int32_t r = EngineGet(engineObject_, 1003, &size);
    if (r != 0)
        LastError().CheckResult(r);
    std::vector<uint8_t> bytes(size.uiVal);
    r = EngineMethod(engineObject_, 11016, {KitValue::pointer(av::VT_PTR, bytes.data())});
    LastError().CheckResult(r);
    return Value::byteArray(std::move(bytes), 1);
}

// The printing calls check their arguments before the printer, so a bad argument raises even when
// the printer is gone. The remaining methods check the printer first.
Value CWRPrinter::Method(int32_t dispid, std::vector<Value>& args)
{
    const int32_t member = MethodMember(dispid);
    switch (dispid) {
    case 509:
    case 516: {
        auto report = AsWrapper<CWRReport>(ArgAt(args, 0));
        const Value& arg = ArgAt(args, 0);
        // An object that carries the report interface id but is not a CWRReport passes this test
        // and later gets -40001, since it has no engine report to offer; anything else is a bad
        // call.
        if (!report && !(arg.kind == Value::Object && arg.object &&
                         QString::fromUtf16(arg.object->InterfaceId()) == QStringLiteral("{F15D630F-90C0-11D3-81CB-00902710EA39}")))
            RaiseBadCall();
        CheckPrinterAlive();
        if (!report)
            LastError().CheckResult(-40001);
        LastError().CheckResult(EngineMethod(engineObject_, member, {KitValue::dispatch(report->EngineReport())}));
        return Value();
    }
    case 510: {
        auto preview = AsWrapper<CWRPreview>(ArgAt(args, 0));
        if (!preview)
            RaiseBadCall();
        const auto page = HostInteger(ArgAt(args, 1));
        if (!page)
            RaiseBadCall();
        CheckPrinterAlive();
        LastError().CheckResult(EngineMethod(
            engineObject_, member, {KitValue::dispatch(preview->EnginePreview()), KitValue::ui4(uint32_t(*page))}));
        return Value();
    }
    default: break;
    }

    CheckPrinterAlive();
    KitValue result = KitValue::empty();
    switch (dispid) {
    case 500:
        LastError().CheckResult(ToMethodCode(EngineMethod(engineObject_, member, {KitValue::ui4(HandleOf(ArgAt(args, 0)))})));
        return Value();
    case 501: {
        const auto print = HostBool(ArgAt(args, 0));
        if (!print)
            RaiseBadCall();
        LastError().CheckResult(EngineMethod(engineObject_, member, {KitValue::boolean(*print ? 1 : 0)}));
        return Value();
    }
    case 502: {
        // The collection may hold the last reference to this wrapper.
        const HostRef self = shared_from_this();
        const int32_t r = EngineMethod(engineObject_, member);
        // Only a successful delete clears the pointer and removes the entry, so after a failure
        // the wrapper can still be used. Clearing comes first, so that the destructor has nothing
        // left to delete, and the collection may already be gone.
        if (r == 0) {
            engineObject_ = nullptr;
            if (core_->printers)
                core_->printers->RemoveEntry(this);
        }
        LastError().CheckResult(r);
        return Value();
    }
    case 503:
    case 504:
    case 505:
    case 506: {
        // The four lookups take a 16-bit index; a value that gives none is reported as -40007, the
        // code also used when the engine rejects the index.
        const auto index = Low16(ArgAt(args, 0));
        if (!index)
            LastError().CheckResult(-40007);
        const int32_t r = ToMethodCode(EngineMethod(engineObject_, member, {KitValue::ui2(*index)}, &result));
        if (r != 0) {
            av::clearVariant(result);
            LastError().CheckResult(r);
        }
        LastError().SetLastResult(0);
        if (dispid == 504 || dispid == 506)
            return Value::str(TakeString(result));
        return Value::i4(result.iVal);
    }
    case 507: {
        // This code is not passed through ToMethodCode, so -7 and -8 are recorded unchanged.
        LastError().CheckResult(EngineMethod(engineObject_, member, {KitValue::ui4(HandleOf(ArgAt(args, 0)))}, &result));
        return Value::i4(result.lVal);
    }
    case 508:
        LastError().CheckResult(ToMethodCode(EngineMethod(
            engineObject_, member, {KitValue::ui4(HandleOf(ArgAt(args, 0))), KitValue::ui4(HandleOf(ArgAt(args, 1)))})));
        return Value();
    case 511: {
        const Value& item = ArgAt(args, 1);
        uint32_t items = 0;
        // A missing second argument means 0, no items. Only plain 16- and 32-bit integers are
        // accepted otherwise, and this is tested before the window argument.
        if (item.kind == Value::I2 || item.kind == Value::I4)
            items = uint32_t(item.integer);
        else if (item.kind != Value::Missing)
            LastError().CheckResult(-40005);
        const uint32_t window = HandleOf(ArgAt(args, 0));
        LastError().CheckResult(ForgiveCancel(
            EngineMethod(engineObject_, member, {KitValue::ui4(window), KitValue::ui4(items)}, &result)));
        // After a forgiven -10311 the result may still be empty, so its type is tested before its
        // value; an empty result gives false.
        return Value::boolean(result.vt == av::VT_BOOL && result.boolVal != 0);
    }
    default:
        LastError().CheckResult(ForgiveCancel(EngineMethod(engineObject_, member)));
        return Value();
    }
}

Value CWRPrinter::Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args)
{
    // A put carries its new value as the last argument. With no arguments the index falls back to
    // 0, which avoids wrapping below zero.
    const Value& value = ArgAt(args, args.empty() ? 0 : args.size() - 1);
    // Must come before the table lookup, because row 46 is in the table and Property has no
    // conversion for it.
    if (dispid == 46)
        return PrinterInfo(kind, value);
    if (const PrinterProperty* p = FindProperty(dispid))
        return Property(*p, kind, value);
    return Method(dispid, args);
}

} // namespace kt::control
