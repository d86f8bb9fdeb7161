/*
 * Serves the properties and methods of one report object. Dispatch finds the member in a shared
 * table and sends it to the object's library part, to that part's font, or to a method working on
 * the engine object itself. Convert and Incoming carry values across by the table's transfer kind,
 * while GetEdge and PutEdge handle the object's edges in host units. The engine pointer is plain
 * and can go stale, so RequireEngineObject probes it before use and drops it when the probe fails.
 * Outcomes go to the last error shared through the core.
 */
#include "CWRObject.h"

#include "CWRLayer.h"
#include "CWRReport.h"
#include "kt/WRObjectLibrary.h"

#include "DeviceContext.h"

#include <QImage>

#include <cmath>
#include <cstring>
#include <limits>

namespace kt::control {

namespace av = ob::automation;

namespace {

// The kinds of the object library's classes: first word of the class id
// (the second is always 0x00000100), shifted right by 16.
const uint32_t kObjectKinds[] = {0x40000000, 0x40010000, 0x40020000, 0x40100000, 0x40110000,
                                 0x40120000, 0x40200000, 0x40300000, 0x40400000, 0x41500000,
                                 0x41600000, 0x41700000, 0x42000000};

constexpr KTClassId kObjectCollection = {0x00010000, 0x40300100};

// Keeps the engine's -8 and -7 apart as -40006 and -40005, where MapTextPut folds both into
// -40005. Other codes pass through, 0 included.
int32_t MapNumberPut(int32_t r) { return r == -8 ? -40006 : r == -7 ? -40005 : r; }
int32_t MapTextPut(int32_t r) { return (r == -8 || r == -7) ? -40005 : r; }

const Value& Deref(const Value& v) { return (v.kind == Value::ByRef && v.target) ? *v.target : v; }

// The engine's object collection that holds a site. The engine answers an
// object's own class id without adding a reference, so nothing is released.
struct CollectionOf {
    explicit CollectionOf(KIDispatch* site)
    {
        void* out = nullptr;
        // Code 0 guarantees a collection: a null site and a success without a pointer both become
        // -40001, so callers test only the code.
        code = site ? site->QueryInterface(&kObjectCollection, &out) : -40001;
        collection = code == 0 ? static_cast<KIDispatch*>(out) : nullptr;
        if (code == 0 && !collection)
            code = -40001;
    }
    int32_t code;
    KIDispatch* collection;
};

// Copied bytewise because the offset need not be aligned. The caller has to check beforehand that
// four bytes are there.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

} // namespace

// Works out from the header how many bytes a device-independent bitmap occupies in all; 0 means
// the header is too short or not usable. DibData compares the answer with the array the host gave.
// 100 x 50 pixels at 8 bits under a 40-byte header give 40 + 256 * 4 + 100 * 50 = 6064.
uint64_t DibAnnouncedSize(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 4)
        return 0;
    const uint32_t headerSize = U32(bytes, 0);
    if (headerSize == 12) {
        if (bytes.size() < 12)
            return 0;
        // The 12-byte core header has 16-bit dimensions, and its palette entries take three bytes
        // instead of four.
        const uint64_t width = U16(bytes, 4), height = U16(bytes, 6), bits = U16(bytes, 10);
        if (bits == 0 || bits > 32)
            return 0;
        const uint64_t palette = bits <= 8 ? (uint64_t(1) << bits) * 3 : 0;
        // Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, so (240 + 31)
        // / 32 = 8 units, or 32 bytes.
        return 12 + palette + ((width * bits + 31) / 32) * 4 * height;
    }
    if (headerSize < 40 || bytes.size() < 40)
        return 0;
    // Signed fields: a negative height marks a bitmap stored top row first and counts by its
    // absolute value below, while a negative width is refused.
    const int64_t width = int32_t(U32(bytes, 4));
    const int64_t height = int32_t(U32(bytes, 8));
    const uint64_t bits = U16(bytes, 14);
    const uint32_t compression = U32(bytes, 16);
    const uint64_t imageSize = U32(bytes, 20);
    const uint64_t used = U32(bytes, 32);
    if (width < 0 || bits == 0 || bits > 32 || used > (1u << 16))
        return 0;
    // A stated colour count wins over the depth's default; without one, only depths up to 8 bits
    // have a palette.
    uint64_t palette = (used ? used : (bits <= 8 ? (uint64_t(1) << bits) : 0)) * 4;
    // With compression 3, a 40-byte header is followed by three 4-byte colour masks; longer
    // headers hold the masks themselves.
    if (compression == 3 && headerSize == 40)
        palette += 12;
    uint64_t pixels;
    if (compression == 0 || compression == 3)
        pixels = ((uint64_t(width) * bits + 31) / 32) * 4 * uint64_t(height < 0 ? -height : height);
    else
        pixels = imageSize;
    return headerSize + palette + pixels;
}

// Null for an unknown DISPID. Dispatch uses the answer untested, which holds because Members is
// built from the same table.
const ObjectMember* FindObjectMember(int32_t dispid)
{
    for (const auto& m : kObjectMembers) {
        if (m.dispid == dispid)
            return &m;
    }
    return nullptr;
}

const std::vector<Member>& CWRObject::Members() const
{
    static const std::vector<Member> members = [] {
        std::vector<Member> list;
        for (const auto& m : kObjectMembers)
            list.push_back({m.dispid, m.name, m.dispid == 13 || m.dispid == 14 || m.dispid == 15});
        return list;
    }();
    return members;
}

// Does not ask the engine anything; a stale pointer shows up at the first member call.
int32_t CWRObject::AttachObject(std::shared_ptr<CWRReport> report, KIDispatch* engineObject)
{
    report_ = std::move(report);
    engineObject_ = engineObject;
    return 0;
}

// Returning does not mean that the pointer is set. A probe that fails with a code other than -10
// clears it and returns quietly, so the caller must test it again, as RequireEngineObject does to
// report -40001.
void CWRObject::CheckObjectAlive()
{
    // Comes before the probe, because the engine object may be called only while its report is
    // alive.
    if (!report_ || !report_->IsReportAlive())
        Fail(-40003);
    if (!engineObject_)
        Fail(-40004);
    KitValue probe = KitValue::empty();
    const int32_t r = EngineGet(engineObject_, 9005, &probe);
    if (r == 0)
        return;
    // Cleared before Fail leaves the method, so later calls stop at the null test and do not reach
    // the engine.
    engineObject_ = nullptr;
    if (r == -10)
        Fail(-40004);
}

void CWRObject::RequireEngineObject()
{
    CheckObjectAlive();
    if (!engineObject_)
        Fail(-40001);
}

// Makes the object lay itself out for a resolution by drawing it once onto a throwaway image.
// False means that the library part has no view or that the drawing failed; a dead report or
// object goes through Fail instead.
bool CWRObject::LayOutFor(int dpi)
{
    RequireEngineObject();
    KIDispatch* library = LibraryObject();
    void* part = nullptr;
    if (library->QueryInterface(&kt::IID_WIObject, &part) != 0 || !part)
        return false;
    auto* object = static_cast<WIObject*>(part);
    void* viewPart = nullptr;
    const bool hasView = object->QueryInterface(&kt::IID_WIObjectView, &viewPart) == 0 && viewPart;
    // The view was obtained with its own reference, so the object's can go here, on the path
    // without a view as well.
    object->Release();
    if (!hasView)
        return false;
    auto* view = static_cast<WIObjectView*>(viewPart);
    // One pixel of the device's resolution: the layout is made for the
    // device, the drawing falls outside the image.
    QImage image(1, 1, QImage::Format_RGB32);
    // Qt takes dots per metre: 96 dpi gives 96 / 0.0254 = 3779.5, rounded to 3780.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    bool drawn = false;
    {
        // The inner block ends the device context before the view is released and before the image
        // it paints on goes.
        ob::gdi::DeviceContext dc(&image);
        dc.Save();
        dc.SetTextColor(0);   // the view's drawing offset, in internal units
        dc.SetBkColor(0);
        drawn = view->Draw(dc.handle(), 0, nullptr, 0, 1) == 0;
    }
    view->Release();
    return drawn;
}

// Uses the engine pointer unchecked, so RequireEngineObject has to run first. Callers do not
// release the answer.
KIDispatch* CWRObject::LibraryObject()
{
    KitValue library = KitValue::empty();
    const int32_t r = EngineGet(engineObject_, 9001, &library);
    if (r != 0)
        Fail(r);
    if (library.vt != av::VT_DISPATCH || !library.pdispVal)
        Fail(-40001);
    return library.pdispVal;
}

namespace {

// The kit value of a put, or the code that refuses it (-40006 for a number
// that does not fit the transfer); a host value of the wrong kind raises.
struct Outgoing {
    KitValue value = KitValue::empty();
    int32_t refusal = 0;
    // Holds the string that `value` is taken from, so the whole struct must live until the put has
    // returned.
    std::optional<KitString> text;
};

// Fails in two ways: a value of the wrong kind raises at once, while a number that does not fit
// only sets `refusal` and leaves `value` empty. Callers must test `refusal` before the put.
void Convert(Xfer xfer, const Value& value, int32_t factor, Outgoing* out)
{
    switch (xfer) {
    case Xfer::Int:
    case Xfer::IntSigned: {
        // Separates the two failures: what HostReal refuses is no number at all, what only
        // HostInteger refuses is a number out of range.
        if (!HostReal(value))
            RaiseBadPropertyValue();
        const auto n = HostInteger(value);
        if (!n) {
            out->refusal = -40006;
            return;
        }
        // For Int a negative keeps its bits: -1 goes out as 4294967295, and Incoming reads it back
        // as -1.
        out->value = xfer == Xfer::Int ? KitValue::ui4(uint32_t(*n)) : KitValue::i4(*n);
        return;
    }
    case Xfer::Short: {
        if (!HostReal(value))
            RaiseBadPropertyValue();
        const auto n = Low16(value);
        if (!n) {
            out->refusal = -40006;
            return;
        }
        out->value = KitValue::ui2(*n);
        return;
    }
    case Xfer::Bool: {
        const auto b = HostBool(value);
        if (!b)
            RaiseBadPropertyValue();
        out->value = KitValue::boolean(*b ? 1 : 0);
        return;
    }
    case Xfer::Float: {
        const auto d = HostReal(value);
        if (!d)
            RaiseBadPropertyValue();
        // Narrowing a double beyond the float range is undefined in C++, so such values,
        // infinities and NaN are refused first.
        if (!std::isfinite(*d) || std::fabs(*d) > double(std::numeric_limits<float>::max())) {
            out->refusal = -40006;
            return;
        }
        out->value.vt = av::VT_R4;
        out->value.fltVal = float(*d);
        return;
    }
    case Xfer::Double: {
        const auto d = HostReal(value);
        if (!d)
            RaiseBadPropertyValue();
        out->value.vt = av::VT_R8;
        out->value.dblVal = *d;
        return;
    }
    case Xfer::String: {
        const auto s = HostString(value);
        if (!s)
            RaiseBadPropertyValue();
        out->text.emplace(*s);
        if (!out->text->ok())
            out->refusal = -40000;
        else
            out->value = out->text->value();
        return;
    }
    case Xfer::Length: {
        const auto d = HostReal(value);
        if (!d)
            RaiseBadPropertyValue();
        // Rounds to nearest, unlike the layer's Create, which cuts: with a factor of 100, 0.126
        // becomes 13 here and 12 there.
        const auto scaled = ScaleLength(*d, factor, Rounding::HalfAwayFromZero);
        if (!scaled) {
            out->refusal = -40006;
            return;
        }
        out->value = KitValue::length(*scaled);
        return;
    }
    default: return;
    }
}

Value Incoming(Xfer xfer, int32_t dispid, KitValue& result, int32_t factor)
{
    switch (xfer) {
    case Xfer::Int:
    case Xfer::IntSigned: return Value::i4(result.lVal);
    case Xfer::Short:
        // Resolution is a long in the interface: the 16 bits widened with their sign.
        return dispid == 277 ? Value::i4(result.iVal) : Value::i2(result.iVal);
    case Xfer::Bool: return Value::boolean(result.uiVal != 0);
    // The engine may answer in either width, so the variant's type decides which field is read;
    // the Double case does the same.
    case Xfer::Float: return Value::r4(result.vt == av::VT_R8 ? float(result.dblVal) : result.fltVal);
    case Xfer::Double: return Value::r8(result.vt == av::VT_R4 ? double(result.fltVal) : result.dblVal);
    case Xfer::String: return Value::str(TakeString(result));
    // Divided in double and narrowed last, so the quotient is rounded to float once.
    case Xfer::Length: return Value::r4(float(double(result.lVal) / factor));
    default: return Value();
    }
}

int32_t MapPut(Xfer xfer, int32_t r)
{
    return (xfer == Xfer::Bool || xfer == Xfer::String) ? MapTextPut(r) : MapNumberPut(r);
}

} // namespace

// Gets or puts one property of the library part. A put goes through Convert, the engine and
// MapPut; a get comes back through Incoming.
Value CWRObject::LibraryMember(const ObjectMember& m, int32_t kind, const Value& value)
{
    RequireEngineObject();
    KIDispatch* library = LibraryObject();
    int32_t factor = 1;
    // Only lengths need the report's factor, so other members work without asking for it. A
    // failure to get it is reported as -40001 whatever the engine's code was.
    if (m.xfer == Xfer::Length) {
        int32_t code = 0;
        factor = LengthFactor(report_->EngineReport(), &code);
        if (code != 0)
            Fail(-40001);
    }
    if (kind == av::INVOKE_PROPERTYPUT) {
        Outgoing out;
        Convert(m.xfer, value, factor, &out);
        if (out.refusal)
            Fail(out.refusal);
        LastError().CheckResult(MapPut(m.xfer, EnginePut(library, m.property, out.value)));
        return Value();
    }
    KitValue result = KitValue::empty();
    const int32_t r = EngineGet(library, m.property, &result);
    if (r != 0) {
        // Whatever the engine left in the variant has to be freed before Fail, which does not
        // return.
        av::clearVariant(result);
        Fail(r);
    }
    LastError().SetLastResult(0);
    return Incoming(m.xfer, m.dispid, result, factor);
}

// Reaches one part of the library's font in two steps: fetch the font object, then get or put the
// part on it. No report factor is involved, so conversions run with 1.
Value CWRObject::FontMember(const ObjectMember& m, int32_t kind, const Value& value)
{
    RequireEngineObject();
    KIDispatch* library = LibraryObject();
    KitValue font = KitValue::empty();
    const int32_t r = EngineGet(library, -512, &font);
    if (r != 0)
        Fail(r);
    if (font.vt != av::VT_DISPATCH || !font.pdispVal)
        Fail(-40001);
    if (kind == av::INVOKE_PROPERTYPUT) {
        Outgoing out;
        Convert(m.xfer, value, 1, &out);
        if (out.refusal)
            Fail(out.refusal);
        const int32_t put = MapPut(m.xfer, EnginePut(font.pdispVal, m.fontPart, out.value));
        // After the part has changed, the font is assigned back to the library. A refused part
        // skips this, and the code recorded is the part's own.
        if (put == 0)
            EnginePut(library, -512, KitValue::dispatch(font.pdispVal));
        LastError().CheckResult(put);
        return Value();
    }
    KitValue result = KitValue::empty();
    const int32_t got = EngineGet(font.pdispVal, m.fontPart, &result);
    if (got != 0) {
        av::clearVariant(result);
        Fail(got);
    }
    LastError().SetLastResult(0);
    return Incoming(m.xfer, m.dispid, result, 1);
}

double CWRObject::GetEdge(int32_t member)
{
    RequireEngineObject();
    int32_t code = 0;
    const int32_t factor = LengthFactor(report_->EngineReport(), &code);
    if (code != 0)
        Fail(code);
    KitValue v = KitValue::empty();
    LastError().CheckResult(EngineGet(engineObject_, member, &v));
    // With a factor of 100, the engine's 1234 reads as 12.34.
    return double(v.lVal) / factor;
}

void CWRObject::PutEdge(int32_t member, double value)
{
    RequireEngineObject();
    int32_t code = 0;
    const int32_t factor = LengthFactor(report_->EngineReport(), &code);
    if (code != 0)
        Fail(code);
    // Rounding to nearest lets a value read through GetEdge go back to the same engine number,
    // though 12.34 * 100 may not be exactly 1234 in binary.
    const auto scaled = ScaleLength(value, factor, Rounding::HalfAwayFromZero);
    if (!scaled)
        Fail(-40006);
    LastError().CheckResult(MapNumberPut(EnginePut(engineObject_, member, KitValue::length(*scaled))));
}

bool CWRObject::IsLine()
{
    return TypeMember().integer == wrOBJECTTYPE_LINE;
}

// Derives position and extent from the engine's edges, since the engine has no member for an
// extent here. The host's value is checked before any engine call.
Value CWRObject::Rectangle(int32_t dispid, int32_t kind, const Value& value)
{
    const bool put = kind == av::INVOKE_PROPERTYPUT;
    double v = 0.0;
    if (put) {
        const auto d = HostReal(value);
        if (!d)
            RaiseBadPropertyValue();
        v = *d;
    }
    // Members 9 to 12 exist for lines only, the others for everything but lines; a mismatch fails
    // with -6.
    const bool lineMember = dispid >= 9 && dispid <= 12;
    if (IsLine() != lineMember)
        Fail(-6);
    switch (dispid) {
    case 3:
    case 4: {
        const int32_t nearEdge = dispid == 3 ? 9005 : 9004;
        const int32_t farEdge = dispid == 3 ? 9007 : 9006;
        if (!put)
            return Value::r4(float(GetEdge(nearEdge)));
        // Read before the first put, which would change the difference. With edges 10 and 30,
        // moving to 50 keeps the extent of 20 and gives 50 and 70.
        const double extent = std::fabs(GetEdge(farEdge) - GetEdge(nearEdge));
        PutEdge(nearEdge, v);
        PutEdge(farEdge, v + extent);
        return Value();
    }
    case 7:
    case 8: {
        const int32_t nearEdge = dispid == 7 ? 9005 : 9004;
        const int32_t farEdge = dispid == 7 ? 9007 : 9006;
        if (!put)
            return Value::r4(float(std::fabs(GetEdge(farEdge) - GetEdge(nearEdge))));
        if (v < 0)
            Fail(-50003);
        const double low = GetEdge(nearEdge);
        const double high = GetEdge(farEdge);
        // The edge with the lower value stays and the other one moves. Edges 10 and 30 with a new
        // extent of 5 become 10 and 15; edges 30 and 10 become 15 and 10.
        if (high >= low)
            PutEdge(farEdge, low + v);
        else
            PutEdge(nearEdge, high + v);
        return Value();
    }
    default: {
        // A line's ends are read and set one at a time without ordering them, so a line may run in
        // either direction.
        const int32_t edge = dispid == 9 ? 9005 : dispid == 10 ? 9007 : dispid == 11 ? 9004 : 9006;
        if (!put)
            return Value::r4(float(GetEdge(edge)));
        PutEdge(edge, v);
        return Value();
    }
    }
}

// Reads the type from the class id in the library part's type information. The attribute and the
// type information are released on each path before Fail, which would otherwise leak them.
Value CWRObject::TypeMember()
{
    RequireEngineObject();
    KIDispatch* library = LibraryObject();
    KIUnknown* table = nullptr;
    int32_t r = library->GetTypeInfo(&table);
    if (r != 0 || !table) {
        if (table)
            table->Release();
        Fail(r != 0 ? r : -40001);
    }
    auto* typeInfo = static_cast<WITypeInfo*>(table);
    WRTypeAttr* attr = nullptr;
    r = typeInfo->GetTypeAttr(&attr);
    if (r != 0 || !attr) {
        typeInfo->Release();
        Fail(r != 0 ? r : -40001);
    }
    // Both words are copied out because the attribute is gone after ReleaseTypeAttr.
    const uint32_t first = attr->classId[0];
    const uint32_t second = attr->classId[1];
    typeInfo->ReleaseTypeAttr(attr);
    typeInfo->Release();
    if (second == 0x00000100) {
        for (uint32_t kind : kObjectKinds) {
            if (kind == first) {
                LastError().SetLastResult(0);
                // Class word 0x40110000 gives 0x4011, the same number the layer's Create takes.
                return Value::i4(int32_t(first >> 16));
            }
        }
    }
    Fail(-40001);
}

// Answers with a flag where the other members would go through Fail, so a host can ask about a
// deleted object without an error.
Value CWRObject::ValidMember()
{
    if (!report_ || !report_->IsReportAlive() || !engineObject_)
        return Value::boolean(false);
    KitValue probe = KitValue::empty();
    const int32_t r = EngineGet(engineObject_, 9005, &probe);
    if (r == 0)
        return Value::boolean(true);
    engineObject_ = nullptr;
    return Value::boolean(r != -10);
}

Value CWRObject::NameMember(int32_t kind, const Value& value)
{
    if (kind == av::INVOKE_PROPERTYPUT) {
        const auto text = HostString(value);
        if (!text)
            RaiseBadPropertyValue();
        // The put converts the host's value first, so a value of the wrong kind raises even when
        // the object is gone.
        RequireEngineObject();
        KitString name(*text);
        if (!name.ok())
            Fail(-40000);
        LastError().CheckResult(MapNumberPut(EnginePut(engineObject_, 9002, name.value())));
        return Value();
    }
    RequireEngineObject();
    KitValue result = KitValue::empty();
    const int32_t r = EngineGet(engineObject_, 9002, &result);
    if (r != 0) {
        av::clearVariant(result);
        Fail(r);
    }
    LastError().SetLastResult(0);
    return Value::str(TakeString(result));
}

Value CWRObject::VisibleMember(int32_t kind, const Value& value)
{
    if (kind == av::INVOKE_PROPERTYPUT) {
        const auto flag = HostBool(value);
        if (!flag)
            RaiseBadPropertyValue();
        RequireEngineObject();
        LastError().CheckResult(EnginePut(engineObject_, 9003, KitValue::boolean(*flag ? 1 : 0)));
        return Value();
    }
    RequireEngineObject();
    KitValue result = KitValue::empty();
    LastError().CheckResult(EngineGet(engineObject_, 9003, &result));
    return Value::boolean(result.uiVal != 0);
}

Value CWRObject::ObjectCountMember()
{
    // Only a frame has children; other types fail with -6. TypeMember has also checked the report
    // and the object by then.
    if (TypeMember().integer != wrOBJECTTYPE_FRAME)
        Fail(-6);
    RequireEngineObject();
    CollectionOf objects(engineObject_);
    if (objects.code != 0)
        Fail(objects.code);
    KitValue count = KitValue::empty();
    // The collection serves the whole layer, so the frame is passed to count only what lies inside
    // it.
    LastError().CheckResult(EngineMethod(objects.collection, 18007, {KitValue::dispatch(engineObject_)}, &count));
    return Value::i4(int16_t(count.uiVal));
}

Value CWRObject::ChildMember(const Value& name)
{
    if (TypeMember().integer != wrOBJECTTYPE_FRAME)
        Fail(-6);
    RequireEngineObject();
    CollectionOf objects(engineObject_);
    if (objects.code != 0)
        Fail(objects.code);
    int32_t code = 0;
    KitValue found = FindInCollection(objects.collection, engineObject_, name, &code);
    LastError().CheckResult(code);
    if (found.vt != av::VT_DISPATCH || !found.pdispVal)
        return Value::obj(nullptr);
    auto child = std::make_shared<CWRObject>(core_);
    // The child shares this object's report, so it fails with -40003 once that report is gone.
    child->AttachObject(report_, found.pdispVal);
    return Value::obj(child);
}

Value CWRObject::DeleteMember()
{
    RequireEngineObject();
    const int32_t r = EngineMethod(engineObject_, 19001);
    // Dropped only on success and before the code is checked; later members then fail with -40004,
    // while a refused delete leaves the wrapper usable.
    if (r == 0)
        engineObject_ = nullptr;
    LastError().CheckResult(r);
    return Value();
}

Value CWRObject::ZOrderMember(const Value& order)
{
    RequireEngineObject();
    if (!HostReal(order))
        RaiseBadCall();
    const auto low = Low16(order);
    if (!low)
        Fail(-40006);
    const int32_t r = EngineMethod(engineObject_, 19003, {KitValue::i2(int16_t(*low))});
    // Differs from MapNumberPut in the second code: -7 becomes -40007 here, not -40005.
    LastError().CheckResult(r == -8 ? -40006 : r == -7 ? -40007 : r);
    return Value();
}

Value CWRObject::DibData(int32_t kind, const Value& value)
{
    RequireEngineObject();
    if (kind == av::INVOKE_PROPERTYPUT) {
        const Value& data = Deref(value);
        if (data.kind != Value::Bytes || data.dimensions != 1)
            RaiseBadCall();
        KIDispatch* library = LibraryObject();
        const uint64_t announced = DibAnnouncedSize(data.bytes);
        // The engine receives a bare pointer without a length, so the array must hold at least
        // what its header announces. 6000 bytes under a header that announces 6064 are refused;
        // extra bytes at the end are accepted.
        if (announced == 0 || announced > data.bytes.size())
            Fail(-40005);
        // The engine gets a writable pointer, so it is given a copy and the host's array stays
        // unchanged.
        std::vector<uint8_t> copy = data.bytes;
        LastError().CheckResult(
            MapTextPut(EnginePut(library, 801, KitValue::pointer(av::VT_BYREF, copy.data()))));
        return Value();
    }
    KIDispatch* library = LibraryObject();
    std::vector<Value> none;
    // The engine fills a buffer it is not told the size of, so member 2191 has to supply the size
    // first.
    const int32_t size = Dispatch(2191, av::INVOKE_PROPERTYGET, none).integer;
    // Checked before the cast, where -1 would become an enormous size.
    if (size < 0)
        Fail(-40000);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    KitValue result = KitValue::empty();
    const int32_t r = EngineInvoke(library, 801, av::INVOKE_PROPERTYGET,
                                   {KitValue::pointer(av::VT_BYREF, bytes.data())}, &result);
    if (r != 0)
        Fail(r);
    LastError().SetLastResult(0);
    return Value::byteArray(std::move(bytes), 1);
}

Value CWRObject::Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args)
{
    const ObjectMember& m = *FindObjectMember(dispid);
    const bool put = kind == av::INVOKE_PROPERTYPUT;
    if (put && m.access == Access::GetOnly)
        throw ob::automation::Error(0, status::kMemberNotFound, u"");
    // A put carries the new value as its last argument. Index 0 for an empty list keeps size() - 1
    // from wrapping around.
    const Value& value = ArgAt(args, args.empty() ? 0 : args.size() - 1);
    if (m.target == Target::Library)
        return LibraryMember(m, kind, value);
    if (m.target == Target::Font)
        return FontMember(m, kind, value);
    switch (dispid) {
    case 1: return NameMember(kind, value);
    case 2: return VisibleMember(kind, value);
    case 13: return TypeMember();
    case 14: return ValidMember();
    case 15: return ObjectCountMember();
    case 190: return DibData(kind, value);
    case 1000: return ChildMember(ArgAt(args, 0));
    case 1001: return DeleteMember();
    case 1002: return ZOrderMember(ArgAt(args, 0));
    // The position, extent and line-end members land here, and Rectangle tells them apart by
    // DISPID.
    default: return Rectangle(dispid, kind, value);
    }
}

} // namespace kt::control
