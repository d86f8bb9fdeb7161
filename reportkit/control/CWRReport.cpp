/*
 * Carries out calls on one engine report by number: Dispatch sends table properties to Property
 * and handles layers, deletion and clearing itself. AttachReport obtains the engine report
 * together with its layers object, and the two pointers are set and forgotten as a pair.
 * Dispatched calls probe the report before using those pointers, so one that has vanished raises
 * with -40004. Paper lengths also depend on the report's current unit, which is read again for
 * each access.
 */
#include "CWRReport.h"

#include "CWRFiles.h"
#include "CWRLayer.h"

namespace kt::control {

namespace av = ob::automation;

namespace {

// UnsignedShort and LowShort are put alike and differ on reading: the first returns a 32-bit
// number, the second a signed 16-bit one. Major and Minor are two halves of a single engine value.
enum class Transfer { String, UnsignedShort, LowShort, SignedShort, PaperExtent, Major, Minor, Date };

struct ReportProperty {
    int32_t dispid;
    const char16_t* name;
    int32_t member;
    // Chooses the sign of an outgoing short: VT_I2 is sent signed, other types that reach that
    // branch go unsigned.
    uint16_t kitType;
    Transfer transfer;
    bool readOnly;
};

// Rows 13 and 14 share member 5022; Property splits its value.
const ReportProperty kProperties[] = {
    {1, u"FileName", 5001, av::VT_BSTR, Transfer::String, true},
    {2, u"Title", 5002, av::VT_BSTR, Transfer::String, false},
    {3, u"Unit", 5003, av::VT_UI2, Transfer::UnsignedShort, false},
    {4, u"CPI", 5008, av::VT_UI2, Transfer::LowShort, false},
    {5, u"LPI", 5009, av::VT_UI2, Transfer::LowShort, false},
    {6, u"PrinterSelectMode", 5010, av::VT_UI2, Transfer::UnsignedShort, false},
    {7, u"PaperSize", 5011, av::VT_I2, Transfer::SignedShort, false},
    {8, u"PaperLength", 5012, av::VT_I4, Transfer::PaperExtent, false},
    {9, u"PaperWidth", 5013, av::VT_I4, Transfer::PaperExtent, false},
    {10, u"PaperOrientation", 5014, av::VT_I2, Transfer::UnsignedShort, false},
    {11, u"Memo", 5015, av::VT_BSTR, Transfer::String, false},
    {12, u"Author", 5021, av::VT_BSTR, Transfer::String, true},
    {13, u"MajorVersion", 5022, av::VT_UI4, Transfer::Major, true},
    {14, u"MinorVersion", 5022, av::VT_UI4, Transfer::Minor, true},
    {15, u"LastUpdate", 5023, av::VT_DATE, Transfer::Date, true},
    {17, u"PrinterName", 5027, av::VT_BSTR, Transfer::String, true},
};

const ReportProperty* FindProperty(int32_t dispid)
{
    for (const auto& p : kProperties) {
        if (p.dispid == dispid)
            return &p;
    }
    return nullptr;
}

// Applied to puts only; codes from reads are recorded as they come.
int32_t MapPut(int32_t r) { return (r == -8 || r == -7) ? -40005 : r; }

} // namespace

CWRReport::~CWRReport()
{
    if (engineObject_ && EngineAlive())
        EngineMethod(engineObject_, 15005);
}

const std::vector<Member>& CWRReport::Members() const
{
    static const std::vector<Member> members = [] {
        std::vector<Member> m;
        for (const auto& p : kProperties)
            m.push_back({p.dispid, p.name, p.readOnly});
        m.push_back({500, u"Layer", false});
        m.push_back({502, u"Delete", false});
        m.push_back({503, u"ClearData", false});
        return m;
    }();
    return members;
}

// Returns a code and raises nothing itself. The new report is completed, layers included, before
// the old one is touched, so on failure the wrapper keeps what it had.
int32_t CWRReport::AttachReport(const std::optional<QString>& fileName)
{
    if (!Engine())
        return -40001;
    KitValue created = KitValue::empty();
    int32_t r;
    if (fileName) {
        KitString name(*fileName);
        if (!name.ok())
            return -40000;
        r = EngineMethod(Engine(), 10010, {name.value()}, &created);
    } else {
        r = EngineMethod(Engine(), 10005, {}, &created);
    }
    if (r != 0)
        return r;
    if (created.vt != av::VT_DISPATCH || !created.pdispVal)
        return -40001;
    KitValue layers = KitValue::empty();
    r = EngineGet(created.pdispVal, 5016, &layers);
    if (r == 0 && (layers.vt != av::VT_DISPATCH || !layers.pdispVal))
        r = -40001;
    if (r != 0) {
        // Without its layers the new report is unusable, and as no wrapper owns it yet it has to
        // be deleted here.
        EngineMethod(created.pdispVal, 15005);
        return r;
    }
    if (engineObject_)
        EngineMethod(engineObject_, 15005);
    engineObject_ = created.pdispVal;
    layers_ = layers.pdispVal;
    return 0;
}

// Probes by reading the unit. Only -10 means the report is gone; other read errors still count as
// alive. A dead report is forgotten at once, so neither pointer can be used later.
bool CWRReport::IsReportAlive()
{
    if (!engineObject_)
        return false;
    if (!EngineAlive()) {
        Forget();
        return false;
    }
    KitValue unit = KitValue::empty();
    if (EngineGet(engineObject_, 5003, &unit) == -10) {
        Forget();
        return false;
    }
    return true;
}

void CWRReport::CheckReportAlive()
{
    if (!IsReportAlive())
        LastError().CheckResult(-40004);
}

// Forgets the pointers even when the engine is gone, so the destructor sends no second delete.
void CWRReport::Detach()
{
    if (engineObject_ && EngineAlive())
        EngineMethod(engineObject_, 15005);
    Forget();
}

std::shared_ptr<CWRLayer> CWRReport::Layer(int32_t layerNumber)
{
    return std::dynamic_pointer_cast<CWRLayer>(Invoke(500, 0, {Value::i4(layerNumber)}).object);
}

// The dispid must be in the table, since the lookup is used without a null test; Dispatch makes
// sure of that.
Value CWRReport::Property(int32_t dispid, int32_t kind, std::vector<Value>& args)
{
    const ReportProperty& p = *FindProperty(dispid);
    const bool put = kind == av::INVOKE_PROPERTYPUT;
    const Value& value = ArgAt(args, args.empty() ? 0 : args.size() - 1);

    // Arguments the control checks itself come first.
    std::optional<KitValue> outgoing;
    std::optional<QString> text;
    if (put) {
        switch (p.transfer) {
        case Transfer::String:
            text = HostString(value);
            if (!text)
                RaiseBadPropertyValue();
            break;
        case Transfer::PaperExtent: {
            const auto v = HostReal(value);
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // lengths.
            if (!v || !(*v > 0.0))
                RaiseBadPropertyValue();
            break;
        }
        default: {
            const auto low = Low16(value);
            if (!low) {
                // The report is checked before the range error is recorded, so a dead report gives
                // -40004 and not -40006.
                CheckReportAlive();
                LastError().CheckResult(-40006);
            }
            outgoing = p.kitType == av::VT_I2 ? KitValue::i2(int16_t(*low)) : KitValue::ui2(*low);
            break;
        }
        }
    }

    CheckReportAlive();

    if (p.transfer == Transfer::PaperExtent) {
        std::vector<Value> none;
        // The nested read ends at once, because the unit's row is not a PaperExtent. Unit 1 scales
        // by 100 and other units by 1000, so 297.0 is stored as 29700 or 297000. A caller changing
        // both must set the unit before the length.
        const Value unitValue = Property(3, av::INVOKE_PROPERTYGET, none);
        const int32_t factor = unitValue.integer == 1 ? 100 : 1000;
        if (put) {
            // Rounds to the nearest step: in unit 1, 297.006 gives 29700.6, plus a half is
            // 29701.1, cut to 29701. A value that cannot be scaled gives -40006.
            const auto scaled = ScaleLength(*HostReal(value), factor, Rounding::AddHalfThenCut);
            if (!scaled)
                LastError().CheckResult(-40006);
            LastError().CheckResult(MapPut(EnginePut(engineObject_, p.member, KitValue::i4(*scaled))));
            return Value();
        }
        KitValue result = KitValue::empty();
        LastError().CheckResult(EngineGet(engineObject_, p.member, &result));
        return Value::r4(float(double(result.lVal) / factor));
    }

    if (put) {
        int32_t r;
        if (text) {
            // The string object must outlive the put that uses its value, so both stay in this
            // block.
            KitString s(*text);
            r = s.ok() ? MapPut(EnginePut(engineObject_, p.member, s.value())) : -40000;
        } else {
            r = MapPut(EnginePut(engineObject_, p.member, *outgoing));
        }
        LastError().CheckResult(r);
        return Value();
    }

    KitValue result = KitValue::empty();
    const int32_t r = EngineGet(engineObject_, p.member, &result);
    if (r != 0) {
        av::clearVariant(result);
        LastError().CheckResult(r);
    }
    LastError().SetLastResult(0);
    switch (p.transfer) {
    case Transfer::String: return Value::str(TakeString(result));
    case Transfer::UnsignedShort: return Value::i4(result.uiVal);
    case Transfer::LowShort: return Value::i2(int16_t(result.uiVal));
    case Transfer::SignedShort: return Value::i4(result.iVal);
    // The major number is the upper 16 bits and the minor the lower: 327682 is 5 * 65536 + 2, read
    // as 5 and 2.
    case Transfer::Major: return Value::i2(int16_t(result.ulVal >> 16));
    case Transfer::Minor: return Value::i2(int16_t(result.ulVal & 0xFFFF));
    case Transfer::Date: return Value::date(result.date);
    default: return Value();
    }
}

Value CWRReport::Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args)
{
    if (FindProperty(dispid))
        return Property(dispid, kind, args);
    switch (dispid) {
    case 500: {
        CheckReportAlive();
        const auto number = HostInteger(ArgAt(args, 0));
        // Only layers 1 to 5 exist; other numbers are a bad call.
        if (!number || *number < 1 || *number > 5)
            RaiseBadCall();
        // Each request makes a new wrapper, even for the same layer number. It is handed a shared
        // pointer to this report and is returned only if attaching succeeded.
        auto layer = std::make_shared<CWRLayer>(core_);
        KitValue engineLayer = KitValue::empty();
        int32_t r = EngineMethod(layers_, 16001, {KitValue::ui2(uint16_t(*number))}, &engineLayer);
        if (r == 0 && (engineLayer.vt != av::VT_DISPATCH || !engineLayer.pdispVal))
            r = -40001;
        if (r == 0)
            r = layer->AttachLayer(std::static_pointer_cast<CWRReport>(shared_from_this()), engineLayer.pdispVal);
        LastError().CheckResult(r);
        return Value::obj(layer);
    }
    case 502: {
        CheckReportAlive();
        // The collection may hold the last reference to this wrapper.
        const HostRef self = shared_from_this();
        const int32_t r = EngineMethod(engineObject_, 15005);
        // On failure the pointers and the collection entry stay, so the report remains usable.
        // Forget runs before the removal, which keeps the destructor from deleting the report
        // again.
        if (r == 0) {
            Forget();
            if (core_->reports)
                core_->reports->RemoveEntry(this);
        }
        LastError().CheckResult(r);
        return Value();
    }
    // ClearData, number 503, is the listed method that ends up here.
    default:
        CheckReportAlive();
        LastError().CheckResult(EngineMethod(engineObject_, 15004));
        return Value();
    }
}

} // namespace kt::control
