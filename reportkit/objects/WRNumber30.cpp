/*
 * Keeps a text object's shown text in step with a double and its format picture. A put of the
 * value, its text form or the picture goes through putProperty to a Put method, which formats
 * through FormatValue and hands the result to SetText of the text class. Loading lets the text
 * class read its parts first, then takes the value, the picture and the stored text, and formats
 * again only when that text is absent or can't be set. Everything else falls through to the text
 * class.
 */
#include "WRNumber30.h"

#include "WRHelpers.h"
#include "WRRecordDirectory.h"

#include <bit>
#include <cmath>

namespace wr {

namespace av = ob::automation;

namespace {

const WRControlDispatch::Identity kNumber{KindNumber, kt::CLSID_WRNumber30, TYPE_NumberClass, u"WrNumber", 590};

// The number's record: fixed part of 590 bytes with the property block at
// 116, a directory of six parts (the text's five and `Format`), and
// `Number` after the property block.
constexpr WRTextRecordLayout kNumberRecord{590, 116, 6};
// The value takes the last eight bytes of the fixed part: 582 + 8 = 590.
constexpr std::size_t kNumberAt = 582;

KTVariant DoubleVariant(double x)
{
    KTVariant v = KTVariant::empty();
    v.vt = av::VT_R8;
    v.dblVal = x;
    return v;
}

// The low half of the double is stored first, the high half four bytes later; WriteDouble must
// keep the same order.
double ReadDouble(ByteView rec, std::size_t o)
{
    return std::bit_cast<double>(std::uint64_t(rec.u32(o)) | std::uint64_t(rec.u32(o + 4)) << 32);
}

void WriteDouble(Bytes& rec, std::size_t o, double x)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    ByteWriter w(rec);
    w.u32(o, std::uint32_t(bits));
    w.u32(o + 4, std::uint32_t(bits >> 32));
}

// Properties of the text class that a number refuses. Both getProperty and putProperty ask here
// before they pass an id on.
bool HiddenTextProperty(WRPropertyId id)
{
    switch (id) {
    case 315: case 316: case 317: case 319: case 320: case 321: return true;
    default: return false;
    }
}

// Two bytes for each code unit and two for the closing zero: "0.0" takes 2 * 3 + 2 = 8 bytes.
Bytes StringPart(const std::u16string& s)
{
    Bytes b(2 * s.size() + 2, 0);
    WritePartString(b, 0, s);
    return b;
}

} // namespace

KTResult ParseNumberText(std::u16string_view text, double* value)
{
    if (text.empty())
        return WR_E_TYPE;
    std::u16string t(text);
    // Zeros are cut only when there is a point, so "100" stays whole while "12.50" becomes "12.5"
    // and "3.00" becomes "3." and then "3". Without this the comparison below would refuse them.
    if (t.find(u'.') != std::u16string::npos) {
        while (t.size() > 1 && t.back() == u'0')
            t.pop_back();
        if (t.size() > 1 && t.back() == u'.')
            t.pop_back();
    }
    double x = 0;
    if (KTResult r = TextToDouble(t.c_str(), &x))
        return r;
    // Writing the double back must give the same characters, which also refuses digits that a
    // double can't hold. The caller's value is untouched on failure.
    if (!std::isfinite(x) || DoubleToText(x) != t)
        return WR_E_TYPE;
    *value = x;
    return WR_OK;
}

WRNumber30::WRNumber30() : WRText30(kNumber, kNumberRecord)
{
    ResetProperties();
}

// ------------------------------------------------------------------ formatting

KTResult WRNumber30::FormatValue(double value, const std::optional<std::u16string>& picture,
                                 std::optional<std::u16string>& text)
{
    std::u16string out;
    bool empty = true;
    if (KTResult r = FormatNumber(formatter_, value, picture ? picture->c_str() : nullptr, out, &empty))
        return r;
    // An empty result becomes an absent text, not an empty string.
    if (empty)
        text.reset();
    else
        text = std::move(out);
    return WR_OK;
}

KTResult WRNumber30::ShowNumber()
{
    std::optional<std::u16string> text;
    if (KTResult r = FormatValue(number_, format_, text))
        return r;
    return SetText(text);
}

KTResult WRNumber30::ResetProperties()
{
    // The text defaults come first, since the lines below replace some of them.
    WRText30::ResetProperties();
    block_.textLayoutHorz = LayoutEnd;
    block_.rowEndAdjust = RowEndAdjustNo;
    block_.allowProhibitTop = ProhibitOmit;
    block_.allowProhibitBottom = ProhibitOmit;
    block_.allowWordWrap = WordWrapNo;
    top_.reset();
    bottom_.reset();
    format_.reset();
    number_ = 0;
    // The formatted 0 becomes the text as it is: no layout, no cut.
    std::optional<std::u16string> text;
    if (FormatValue(number_, format_, text) != WR_OK)
        text.reset();
    text_ = std::move(text);
    return WR_OK;
}

KTResult WRNumber30::clearData()
{
    // The flag is copied under the lock, and the lock is released before Invoke is called.
    bool label = false;
    {
        std::lock_guard g(lock());
        label = WRTextPropertyBlock::isTrue(block_.label);
    }
    KTResult r = WR_OK;
    // A label keeps its value. Other numbers are set to 0 through the same property put a caller
    // would use, so the text follows; the redraw happens even if that put fails.
    if (!label) {
        KTVariant zero = DoubleVariant(0);
        KTArgList args{&zero, 1};
        KTVariant result = KTVariant::empty();
        r = Invoke(399, av::INVOKE_PROPERTYPUT, &args, &result);
    }
    object().Redraw();
    return r;
}

// ------------------------------------------------------------------ properties

KTResult WRNumber30::getProperty(WRPropertyId id, KTVariant* r)
{
    if (HiddenTextProperty(id))
        return WR_E_UNKNOWNPROPERTY;
    switch (id) {
    // An absent picture reads as a null string with success; null is an error only when there was
    // a picture to copy.
    case 398:
        *r = KTVariant::str(format_ ? av::allocString(*format_) : nullptr);
        return format_ && !r->bstrVal ? WR_E_OUTOFMEMORY : WR_OK;
    case 399: *r = DoubleVariant(number_); return WR_OK;
    case 400:
        *r = KTVariant::str(av::allocString(DoubleToText(number_)));
        return r->bstrVal ? WR_OK : WR_E_OUTOFMEMORY;
    }
    return WRText30::getProperty(id, r);
}

KTResult WRNumber30::putProperty(WRPropertyId id, const KTVariant* v, WRChangeList& changes, int32_t& changed,
                                 bool& redraw)
{
    // Property 300 is refused for a put only; a get still reaches the text class.
    if (id == 300 || HiddenTextProperty(id))
        return WR_E_UNKNOWNPROPERTY;
    switch (id) {
    case 398: return PutFormat(v, changed);
    case 399: return PutNumber(v, changed);
    case 400: return PutNumberText(v, changed);
    }
    return WRText30::putProperty(id, v, changes, changed, redraw);
}

KTResult WRNumber30::PutFormat(const KTVariant* v, int32_t& changed)
{
    // Compared before PutString runs, with an absent picture counting as empty. A variant that
    // holds no string counts as no difference, so PutString alone decides its result.
    const bool differs = v->vt == av::VT_BSTR && av::toU16(v->bstrVal) != format_.value_or(u"");
    std::u16string s;
    bool has = false;
    if (KTResult r = PutString(v, &s, &has, false, 0, 0, &changed))
        return r;
    if (!differs)
        return WR_OK;
    std::optional<std::u16string> picture;
    if (!s.empty())
        picture = std::move(s);
    // The value is formatted with the new picture before the picture is stored, so a picture that
    // can't be parsed leaves the old one in place.
    std::optional<std::u16string> text;
    if (KTResult r = FormatValue(number_, picture, text))
        return r == WR_E_FORMAT_PICTURE ? WR_E_TYPE : r;
    format_ = std::move(picture);
    return SetText(text);
}

KTResult WRNumber30::PutNumber(const KTVariant* v, int32_t& changed)
{
    // Must be worked out before PutDouble, which is given number_ itself to write to.
    const bool differs = v->vt == av::VT_R8 && v->dblVal != number_;
    if (KTResult r = PutDouble(v, &number_, 0, 0, &changed))
        return r;
    if (!differs)
        return WR_OK;
    if (KTResult r = ShowNumber())
        return r;
    return Remeasure(true);
}

KTResult WRNumber30::PutNumberText(const KTVariant* v, int32_t& changed)
{
    std::u16string s;
    bool has = false;
    if (KTResult r = PutString(v, &s, &has, false, 0, 0, &changed))
        return r;
    // number_ is assigned only after the text has parsed, so a refused text keeps the old value.
    double value = 0;
    if (KTResult r = ParseNumberText(s, &value))
        return r;
    const double old = number_;
    number_ = value;
    if (value == old)
        return WR_OK;
    return ShowNumber();
}

// ------------------------------------------------------------------ record

std::vector<WRText30::VariablePart> WRNumber30::variableParts() const
{
    std::vector<VariablePart> parts = WRText30::variableParts();
    // Font block, text, (no sets), Format, character table.
    auto table = parts.end();
    for (auto it = parts.begin(); it != parts.end(); ++it)
        if (it->slot == SlotCharTable)
            table = it;
    // The picture goes in just before the character table, or at the end if there is none. An
    // absent picture still adds its part, with no bytes.
    parts.insert(table, VariablePart{SlotFormat, format_ ? StringPart(*format_) : Bytes{}});
    return parts;
}

void WRNumber30::writeOwnFields(Bytes& record) const { WriteDouble(record, kNumberAt, number_); }

KTResult WRNumber30::LoadProperties(ByteView rec, const WRPersistHeader& h, std::span<const WRDirectoryEntry> dir)
{
    // The text's loading without the sets (a number keeps none) and without
    // the text, which is set below.
    WRDirectoryEntry textParts[kMaxDirectoryEntries];
    // The entries are blanked in a copy, because the text entry of dir itself is still read below.
    std::copy(dir.begin(), dir.end(), textParts);
    textParts[SlotProhibitBottom] = textParts[SlotProhibitTop] = WRDirectoryEntry{};
    textParts[SlotText] = WRDirectoryEntry{};
    if (KTResult r = WRText30::LoadProperties(rec, h, std::span<const WRDirectoryEntry>(textParts, dir.size())))
        return r;
    top_.reset();
    bottom_.reset();
    number_ = ReadDouble(rec, kNumberAt);

    const WRDirectoryEntry& format = dir[SlotFormat];
    if (format.size != 0) {
        if (format.offset == 0)
            return WR_E_NOOWNER;
        std::u16string s;
        if (KTResult r = ReadPartString(rec, format, s))
            return r;
        // An empty stored picture loads as absent, as in PutFormat.
        format_ = s.empty() ? std::nullopt : std::optional<std::u16string>(std::move(s));
    } else {
        format_.reset();
    }

    const WRDirectoryEntry& text = dir[SlotText];
    if (text.size != 0 && text.offset != 0) {
        std::u16string s;
        if (KTResult r = ReadPartString(rec, text, s))
            return r;
        const WRDirectoryEntry& table = dir[SlotCharTable];
        // The table must hold one record more than the text has characters: "12.5" needs five. A
        // table of another size doesn't belong to this text and is dropped.
        if (chars_ && std::int64_t(table.size) != (std::int64_t(s.size()) + 1) * std::int64_t(WRCharRecord::kSize))
            chars_.reset();
        if (SetTextKeepLayout(std::move(s)) == WR_OK)
            return WR_OK;
    }
    // No stored text, or it could not be set: the text follows the value.
    return ShowNumber();
}

KTResult WRNumber30::loadRecord(ByteView in)
{
    // The text's loading with the number's record layout and properties;
    // a loaded number is always measured again.
    if (KTResult r = WRText30::loadRecord(in))
        return r;
    return Remeasure(true);
}

} // namespace wr
