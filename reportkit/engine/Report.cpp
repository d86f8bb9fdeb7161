/*
 * Holds one report's page description and answers automation calls on it. A call enters through
 * Invoke, which checks the signature and the call frame, then passes it by kind to get, put or
 * method, where the member number picks the field or action. Changes of unit or grid are handed on
 * to the layers. SetDefaultPrinterPaper binds the engine, which from then on does the reference
 * counting and takes over the shell after Delete. lock_ guards the report's fields, while a
 * separate process-wide mutex guards the set of live reports.
 */
#include "Report.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Engine.h"
#include "EngineHelpers.h"
#include "TypeInfo.h"
#include "WindowHandles.h"

namespace kt::engine {

using namespace ob::automation;

namespace {

std::mutex& liveLock()
{
    static std::mutex m;
    return m;
}

// Callers must hold liveLock(). The set is never freed, so a report destroyed during program exit
// can still take itself out.
std::unordered_set<const void*>& liveReports()
{
    static auto* s = new std::unordered_set<const void*>;
    return *s;
}

KTResult putText(std::optional<std::u16string>& field, const KTVariant& v)
{
    if (v.vt != VT_BSTR)
        return -7;
    // A null string leaves the field without a value, which is kept apart from a stored text.
    if (!v.bstrVal)
        field.reset();
    else
        field = toU16(v.bstrVal);
    return 0;
}

} // namespace

KTReport30::KTReport30()
{
    {
        std::lock_guard<std::mutex> guard(liveLock());
        // The address goes in as a KIDispatch pointer, and the erasing and looking up use the same
        // cast. Another base pointer could have a different address and miss the entry.
        liveReports().insert(static_cast<KIDispatch*>(this));
    }
    layers_.ResetNumbering();
    layers_.SetUnit(1);
    layers_.SetGrid(1, 1);
}

KTReport30::~KTReport30()
{
    {
        std::lock_guard<std::mutex> guard(liveLock());
        // Does nothing if Delete has already removed the entry.
        liveReports().erase(static_cast<KIDispatch*>(this));
    }
    if (engine_)
        engine_->ForgetReport(this);
}

int KTReport30::IsReportObject() const
{
    // The signature fills its ten bytes without a closing zero, so it needs a compare by length.
    // Delete zeroes it, which makes this return 0.
    return std::memcmp(signature_, "KTReport30", sizeof signature_) == 0 ? 1 : 0;
}

void KTReport30::DestroyContent()
{
    layers_.Invalidate();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    title_.reset();
    memo_.reset();
    author_.reset();
    printerName_.reset();
    fileName_.reset();
    shortText_.clear();
}

KTResult KTReport30::Delete()
{
    // A second Delete from a sink of this report's own event finds it going.
    if (closing_)
        return -10;
    closing_ = true;
    EngineCall call(engine_);
    // The event goes out while the signature and the live entry are intact, so a sink can still
    // read the report it is given. Both are removed only afterwards.
    if (engine_) {
        KTVariant arg = KTVariant::dispatch(this);
        KTArgList list{&arg, 1};
        engine_->FireEngineEvent(20006, &list);
    }
    std::memset(signature_, 0, sizeof signature_);
    {
        std::lock_guard<std::mutex> guard(liveLock());
        liveReports().erase(static_cast<KIDispatch*>(this));
    }
    // Without an engine nobody keeps the shell, so the object frees itself and no member may be
    // touched after this.
    if (!engine_) {
        delete this;
        return 0;
    }
    // The engine keeps the shell; what it holds goes once the outermost
    // call has ended.
    engine_->BuryReport(this);
    return 0;
}

KTReport30* KTReport30::FindLive(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> guard(liveLock());
    // The handle is only compared as an address, not followed, so a stale pointer can be tested
    // here.
    if (!liveReports().count(handle))
        return nullptr;
    return static_cast<KTReport30*>(static_cast<KIDispatch*>(const_cast<void*>(handle)));
}

KTResult KTReport30::QueryInterface(const KTClassId* iid, void** out)
{
    return ChainQueryInterface(this, kt::CLSID_KTReport30, engine_, iid, out);
}

// A report has no count of its own. Without an engine both calls answer 1, and Release doesn't
// free anything.
int32_t KTReport30::AddRef() { return engine_ ? engine_->AddRef() : 1; }
int32_t KTReport30::Release() { return engine_ ? engine_->Release() : 1; }

KTResult KTReport30::GetTypeInfo(KIUnknown** out)
{
    return OwnedTypeInfo(engine_, kt::CLSID_KTReport30, out);
}

KTResult KTReport30::GetMemberId(const char16_t*, int32_t*)
{
    return -2;
}

KTResult KTReport30::SetDefaultPrinterPaper(KTEngine30* engine)
{
    if (!engine)
        return -4;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        engine_ = engine;
        // The default printer's paper and name; without a default printer
        // the defaults stay.
        if (const auto paper = engine->defaultPaper()) {
            // Codes 1 to 256 go through SetPaperSize, which locks lock_ again and so needs it to
            // be recursive. Higher codes are stored as 256 with the printer's own measures: code
            // 300 at 1000 by 1500 becomes paper 256, width 1000, length 1500. Other values leave
            // the paper as it was.
            if (paper->code > 0 && paper->code <= 256) {
                if (IsValidPaperSize(paper->code))
                    SetPaperSize(paper->code);
            } else if (paper->code > 256 && paper->width > 0 && paper->length > 0) {
                paperSize_ = 256;
                paperWidth_ = uint16_t(paper->width);
                paperLength_ = uint16_t(paper->length);
            }
            if (paper->orientation == 1 || paper->orientation == 2)
                orientation_ = paper->orientation;
            printerName_ = paper->printer;
        }
    }
    return layers_.SetOwner(this);
}

int32_t KTReport30::BeginUse()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return ++useCount_;
}

// The count stops at 0, so an extra EndUse can't push it below and upset later pairs.
int32_t KTReport30::EndUse()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (useCount_ > 0)
        --useCount_;
    return useCount_;
}

void KTReport30::passUnitToLayers()
{
    layers_.SetUnit(unit_);
    // Lines come before characters in this argument order.
    layers_.SetGrid(lpi_, cpi_);
}

void KTReport30::ResetReport()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    title_.reset();
    memo_.reset();
    author_.reset();
    printerName_.reset();
    fileName_.reset();
    shortText_.clear();
    unit_ = 1;
    gridView_ = 1;
    cpi_ = 1;
    lpi_ = 1;
    printerSelectMode_ = 1;
    onGrid_ = 0;
    designFlag1_ = 0;
    version_ = 0;
    hWnd_ = 0;
    lastUpdate_ = 0.0;
    useCount_ = 0;
    gridInterval_ = 0x00010001;
    gridPitch_ = 0x000A000A;
    // Code, width and length describe one paper, in tenths of a millimetre, and have to change
    // together.
    paperSize_ = 9;
    paperWidth_ = 2100;
    paperLength_ = 2970;
    orientation_ = 1;
    passUnitToLayers();
}

// Stored tenths of a millimetre become hundredths of a millimetre in unit 1 and thousandths of an
// inch in the other units. 2100 gives 21000, or 8267 with the fraction cut off.
int32_t KTReport30::ToDisplayUnits(uint16_t v) const
{
    if (unit_ == 1)
        return int32_t(v) * 10;
    return int32_t(double(v) * 100 / 25.4);
}

// Rounds to the nearest tenth, which undoes the cut above: 8267 gives 2099.8 and comes back as
// 2100.
int32_t KTReport30::FromDisplayUnits(int32_t v) const
{
    if (unit_ == 1)
        return int32_t(double(v) / 10 + 0.5);
    return int32_t(double(v) * 25.4 / 100 + 0.5);
}

KTResult KTReport30::SetPaperSize(int16_t code)
{
    if (!IsValidPaperSize(code))
        return -8;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    paperSize_ = code;
    // Code 256 and above keep the current width and length, which put then allows to be set
    // directly.
    if (code < 256) {
        const int32_t dims = PaperSizeDimensions(code);
        if (dims != -1) {
            // Width sits in the upper 16 bits and length in the lower: 0x08340B9A is 2100 by 2970.
            // The answer -1 means no known size, and the old measures stay.
            paperWidth_ = uint16_t(uint32_t(dims) >> 16);
            paperLength_ = uint16_t(dims & 0xFFFF);
        }
    }
    return 0;
}

KTResult KTReport30::get(int32_t member, KTVariant* result)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // These helpers set type and value and return 0, so a case can finish in one statement.
    auto ui2 = [&](uint16_t v) { result->vt = VT_UI2; result->uiVal = v; return 0; };
    auto ui4 = [&](uint32_t v) { result->vt = VT_UI4; result->ulVal = v; return 0; };
    auto boolean = [&](int32_t v) { result->vt = VT_BOOL; result->boolVal = int16_t(v); return 0; };
    auto i2 = [&](int16_t v) { result->vt = VT_I2; result->iVal = v; return 0; };
    switch (member) {
    case 5001: return StringResult(fileName_, result);
    case 5002: return StringResult(title_, result);
    case 5003: return ui2(unit_);
    case 5004: return boolean(onGrid_);
    case 5005: return boolean(gridView_);
    case 5006: return ui4(gridInterval_);
    case 5007: return ui4(gridPitch_);
    case 5008: return ui2(cpi_);
    case 5009: return ui2(lpi_);
    case 5010: return ui2(printerSelectMode_);
    case 5011: return i2(paperSize_);
    case 5012: result->vt = VT_I4; result->lVal = ToDisplayUnits(paperLength_); return 0;
    case 5013: result->vt = VT_I4; result->lVal = ToDisplayUnits(paperWidth_); return 0;
    case 5014: return i2(orientation_);
    case 5015: return StringResult(memo_, result);
    // This points at a member of the report, so it is good only as long as the report itself.
    case 5016: result->vt = VT_DISPATCH; result->pdispVal = &layers_; return 0;
    case 5018: return ui4(hWnd_);
    case 5019:
        // An empty short text is reported as no value.
        return StringResult(shortText_.empty() ? std::nullopt
                                             : std::optional<std::u16string>(shortText_), result);
    case 5020: return boolean(designFlag1_);
    case 5021: return StringResult(author_, result);
    case 5022: return ui4(version_);
    case 5023: result->vt = VT_DATE; result->date = lastUpdate_; return 0;
    case 5027: return StringResult(printerName_, result);
    case 5029: return ui2(designValue1_);
    case 5030: return ui2(designValue2_);
    case 5031: return ui2(designValue3_);
    case 5032: return boolean(designFlag2_);
    default: return -6;
    }
}

// The type is checked first (-7), then the range (-8), and a refused value leaves the field
// unchanged.
KTResult KTReport30::put(int32_t member, const KTVariant& v)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto need = [&](uint16_t vt) { return v.vt == vt; };
    switch (member) {
    case 5002: return putText(title_, v);
    case 5015: return putText(memo_, v);
    case 5021: return putText(author_, v);
    case 5027: return putText(printerName_, v);
    case 5003:
        if (!need(VT_UI2)) return -7;
        if (v.uiVal < 1 || v.uiVal > 3) return -8;
        unit_ = v.uiVal;
        // The layers hold their own unit and grid, which would go stale without this call.
        passUnitToLayers();
        return 0;
    case 5004:
    case 5005:
    case 5020:
        if (!need(VT_BOOL)) return -7;
        (member == 5004 ? onGrid_ : member == 5005 ? gridView_ : designFlag1_) = v.boolVal ? 1 : 0;
        return 0;
    case 5032:
        if (!need(VT_BOOL)) return -7;
        designFlag2_ = v.boolVal;
        return 0;
    case 5006:
    case 5007:
    case 5022:
        if (!need(VT_UI4)) return -7;
        (member == 5006 ? gridInterval_ : member == 5007 ? gridPitch_ : version_) = v.ulVal;
        return 0;
    case 5018:
        if (!need(VT_UI4)) return -7;
        // 0 takes the report off its window; anything else must name one.
        if (v.ulVal != 0 && !ob::window::IsWindow(v.ulVal))
            return -7;
        hWnd_ = v.ulVal;
        return 0;
    case 5008:
    case 5009:
        if (!need(VT_UI2)) return -7;
        if (v.uiVal < 1 || v.uiVal > 20) return -8;
        (member == 5008 ? cpi_ : lpi_) = v.uiVal;
        passUnitToLayers();
        return 0;
    case 5010:
        if (!need(VT_UI2)) return -7;
        if (v.uiVal < 1 || v.uiVal > 3) return -8;
        printerSelectMode_ = v.uiVal;
        return 0;
    case 5011:
        if (!need(VT_I2)) return -7;
        return SetPaperSize(v.iVal);
    case 5012:
    case 5013: {
        if (!need(VT_I4)) return -7;
        // Papers with a code below 256 have fixed measures, so paper 9 refuses a new length or
        // width with -10113.
        if (paperSize_ < 256) return -10113;
        if (v.lVal <= 0) return -8;
        const int32_t tenths = FromDisplayUnits(v.lVal);
        // The range is tested after rounding. In unit 1 an input of 4 becomes 0 and is refused,
        // while 5 becomes 1. The upper limit also keeps the value within 16 bits.
        if (tenths <= 0 || tenths > 20000) return -8;
        (member == 5012 ? paperLength_ : paperWidth_) = uint16_t(tenths);
        return 0;
    }
    case 5014:
        if (!need(VT_I2)) return -7;
        if (v.iVal < 1 || v.iVal > 2) return -8;
        orientation_ = v.iVal;
        return 0;
    case 5019:
        if (!need(VT_BSTR)) return -7;
        if (stringLen(v.bstrVal) > 12) return -8;
        shortText_ = toU16(v.bstrVal);
        return 0;
    case 5023:
        if (!need(VT_DATE)) return -7;
        lastUpdate_ = v.date;
        return 0;
    case 5029:
    case 5030:
    case 5031:
        if (!need(VT_UI2)) return -7;
        (member == 5029 ? designValue1_ : member == 5030 ? designValue2_ : designValue3_) = v.uiVal;
        return 0;
    default:
        return -6; // 5001 and 5016 are read only; 5017, 5024-5026 and 5028 do not exist
    }
}

// Takes no lock_ itself: Delete may free the object, and a guard still held here would then unlock
// a destroyed mutex.
KTResult KTReport30::method(int32_t member, KTArgList* args, KTVariant* result)
{
    switch (member) {
    case 15001:
        if (!argsMatch(args, {VT_DISPATCH, VT_UI4, VT_UI4, VT_I4, VT_I4, VT_I4, VT_I4, VT_UI4}))
            return -7;
        result->vt = VT_NULL;
        {
            const KTRect rect{args->args[3].lVal, args->args[4].lVal, args->args[5].lVal, args->args[6].lVal};
            return DrawReport(args->args[0].pdispVal, args->args[1].ulVal, args->args[2].ulVal, &rect,
                              args->args[7].ulVal);
        }
    case 15002: {
        if (!argsMatch(args, {VT_BSTR, VT_BOOL}))
            return -7;
        const KTBstr path = args->args[0].bstrVal;
        const std::u16string p = toU16(path);
        // A null path is passed on as null, so SaveToFile can tell it from an empty text.
        const KTResult r = SaveToFile(path ? p.c_str() : nullptr, args->args[1].boolVal != 0, 0);
        result->vt = VT_NULL;
        return r;
    }
    case 15003:
        if (!argsMatch(args, {}))
            return -7;
        result->vt = VT_BOOL;
        result->boolVal = 0;
        return -1;
    case 15004:
        if (!argsMatch(args, {}))
            return -7;
        result->vt = VT_NULL;
        return layers_.ClearData();
    case 15005: {
        if (!argsMatch(args, {}))
            return -7;
        result->vt = VT_NULL;
        return Delete();
    }
    case 15006: {
        if (!argsMatch(args, {VT_BSTR}))
            return -7;
        const std::u16string p = toU16(args->args[0].bstrVal);
        result->vt = VT_NULL;
        return LoadFromFile(p.c_str(), 0);
    }
    default:
        return -6;
    }
}

KTResult KTReport30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    // A deleted report's shell stops here with -10, before its engine or fields are used.
    if (!IsReportObject())
        return -10;
    // Covers the whole call, so when a report is deleted within it, its content stays until the
    // outermost call has ended.
    EngineCall call(engine_);
    int32_t argc = 0;
    if (KTResult r = checkInvokeFrame(kind, args, result, &argc))
        return r;
    switch (kind) {
    case INVOKE_PROPERTYGET: return get(member, result);
    case INVOKE_PROPERTYPUT:
        if (member == 5001 || member == 5016)
            return -6;
        return put(member, args->args[0]);
    // Any other kind that passed the frame check is treated as a method call.
    default: return method(member, args, result);
    }
}

} // namespace kt::engine
