/*
 * Holds the settings of a font and serves them three ways: as properties through Invoke, as QFont
 * objects through CreateFonts, and as a byte block for storage. Property calls are checked, then
 * routed to put or get by id. CreateFonts turns the point size into pixel heights, takes base
 * fonts from a per-thread cache and keeps a device and a 300-dpi font in the object. Reading a
 * block replaces the settings and drops those two fonts.
 */
#include "WRFont.h"

#include "WRHelpers.h"
#include "WRTypeInfo30.h"

#include "forms/Units.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <cmath>
#include <map>
#include <tuple>

namespace wr {

namespace av = ob::automation;

// Modes 1 to 8 give a quarter, a third, a half, double, triple, quadruple, 95% and 105% of the
// width, taken without its sign. Width 10 in mode 1 is 2.5 and rounds to 3. Another mode gives 0,
// which WidthStretch reads as no stretch.
int32_t FontWidthScale(int32_t width, int32_t mode)
{
    const int32_t w = width < 0 ? -width : width;
    switch (mode) {
    case 1: return MulDiv(w, 1, 4);
    case 2: return MulDiv(w, 1, 3);
    case 3: return MulDiv(w, 1, 2);
    case 4: return w * 2;
    case 5: return w * 3;
    case 6: return w * 4;
    case 7: return MulDiv(w, 950, 1000);
    case 8: return MulDiv(w, 1050, 1000);
    }
    return 0;
}

WRFont::WRFont() = default;

// Identity and reference count belong to the owner, so a reference to the font keeps the owner
// alive. Without an owner nothing is counted.
KTResult WRFont::QueryInterface(const KTClassId* iid, void** out) { return owner_ ? owner_->QueryInterface(iid, out) : -1; }
int32_t WRFont::AddRef() { return owner_ ? owner_->AddRef() : 0; }
int32_t WRFont::Release() { return owner_ ? owner_->Release() : 1; }

KTResult WRFont::GetTypeInfo(KIUnknown** out)
{
    if (!out)
        return WR_E_POINTER;
    *out = nullptr;
    if (!holder_)
        return WR_E_INTERNAL;
    WITypeInfo* t = nullptr;
    const KTResult r = holder_->FindClassTypeInfo(kFontClassId, &t);
    *out = t;
    return r;
}

KTResult WRFont::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    int32_t argc = 0;
    // This check comes first because the put branch reads args[0] without testing it.
    if (KTResult r = av::checkInvokeFrame(kind, args, result, &argc))
        return r;
    if (kind == av::INVOKE_PROPERTYPUT)
        return put(member, args->args[0]);
    if (kind == av::INVOKE_PROPERTYGET)
        return get(member, result);
    return WR_E_TYPE;
}

// Ids outside 2 to 9 fail before the value's type is looked at. The first switch returns for the
// string, float and 16-bit properties; what gets past it is 4 to 7, which share one boolean check.
KTResult WRFont::put(int32_t id, const KTVariant& v)
{
    if (id < 2 || id > 9)
        return WR_E_UNKNOWNPROPERTY;
    switch (id) {
    case 2: {
        if (v.vt != av::VT_BSTR)
            return WR_E_TYPE;
        const uint32_t len = av::stringLen(v.bstrVal);
        if (len < 1 || len > 32)
            return WR_E_TYPE;
        name_ = av::toU16(v.bstrVal);
        hasName_ = true;
        return WR_OK;
    }
    case 3:
        if (v.vt != av::VT_R4)
            return WR_E_TYPE;
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(v.fltVal >= 2.0f && v.fltVal <= 255.0f))
            return WR_E_RANGE;
        size_ = v.fltVal;
        return WR_OK;
    case 8:
    case 9:
        if (v.vt != av::VT_UI2)
            return WR_E_TYPE;
        if (id == 8) {
            weight_ = v.uiVal;
            // Weight and bold are kept in step: a weight of 700 or more sets bold, and setting
            // bold replaces the weight with 700 or 400. A weight of 900 therefore becomes 700 when
            // bold is put as true.
            bold_ = weight_ >= 700 ? 1 : 0;
        } else {
            charset_ = v.uiVal;
        }
        return WR_OK;
    }
    if (v.vt != av::VT_BOOL)
        return WR_E_TYPE;
    const int32_t b = v.boolVal;
    switch (id) {
    case 4:
        bold_ = b;
        weight_ = b ? 700 : 400;
        break;
    case 5: italic_ = b; break;
    case 6: underline_ = b; break;
    case 7: strike_ = b; break;
    }
    return WR_OK;
}

KTResult WRFont::get(int32_t id, KTVariant* r) const
{
    switch (id) {
    case 2: *r = KTVariant::str(hasName_ ? av::allocString(name_) : nullptr); break;
    case 3:
        *r = KTVariant::empty();
        r->vt = av::VT_R4;
        r->fltVal = size_;
        break;
    case 4: *r = KTVariant::boolean(int16_t(bold_)); break;
    case 5: *r = KTVariant::boolean(int16_t(italic_)); break;
    case 6: *r = KTVariant::boolean(int16_t(underline_)); break;
    case 7: *r = KTVariant::boolean(int16_t(strike_)); break;
    case 8: *r = KTVariant::ui2(weight_); break;
    case 9: *r = KTVariant::ui2(charset_); break;
    default: return WR_E_UNKNOWNPROPERTY;
    }
    return WR_OK;
}

void WRFont::DeleteFonts()
{
    deviceFont_.reset();
    referenceFont_.reset();
    escapement_ = orientation_ = 0;
}

namespace {

constexpr uint16_t kShiftJisCharset = 128;

// The Japanese family that stands in where the named face lacks a glyph:
// the font's character set asks for Japanese glyph shapes, so Han characters
// never fall back to a face of another language.
QString JapaneseFallback(const std::u16string& name)
{
    const QString n = QString::fromStdU16String(name);
    const bool mincho = n.contains(u"明朝") || n.contains(QLatin1String("Mincho"), Qt::CaseInsensitive);
    const bool proportional = n.contains(u"Ｐ") || n.startsWith(QLatin1String("IPAP"));
    return ob::forms::substituteFontFamily(QString::fromUtf16(
        mincho ? (proportional ? u"ＭＳ Ｐ明朝" : u"ＭＳ 明朝") : (proportional ? u"ＭＳ Ｐゴシック" : u"ＭＳ ゴシック")));
}

// The stretch that gives a font the width of a width mode: measured from the
// font's average character width where fonts can be measured (a GUI
// application exists), else the mode's own ratio.
int WidthStretch(const QFont& f, int32_t widthMode)
{
    // With nothing to measure, 1000 stands in for the average width, so mode 1 yields 250 and a
    // stretch of 25. A measured 7 gives 2 after rounding, and so a stretch of 29.
    int avg = 1000;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        avg = QFontMetrics(f).averageCharWidth();
    const int scaled = FontWidthScale(avg, widthMode);
    // Zero tells CreateFonts to leave the font's natural width alone.
    if (avg <= 0 || scaled <= 0)
        return 0;
    return std::clamp(MulDiv(scaled, 100, avg), 1, 4000);
}

// The font of a description at a pixel height. Every text of a page asks
// for the same few again at every drawing; those asked for are kept, per
// thread, found by everything the font is made from.
QFont DescribedFont(const std::u16string& name, uint16_t charset, int32_t pixelHeight, int weight, bool italic)
{
    using Key = std::tuple<std::u16string, uint16_t, int32_t, int, bool>;
    thread_local std::map<Key, QFont> made;
    // Height and weight are limited before the lookup, so out-of-range requests share an entry and
    // QFont gets a positive pixel size and a weight it accepts.
    Key key{name, charset, std::max(1, pixelHeight), std::clamp<int>(weight, 1, 1000), italic};
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    const QString family = ob::forms::substituteFontFamily(QString::fromStdU16String(name));
    QFont f(family);
    if (charset == kShiftJisCharset) {
        const QString fallback = JapaneseFallback(name);
        if (fallback != family)
            f.setFamilies({family, fallback});
    }
    f.setPixelSize(std::get<2>(key));
    f.setWeight(QFont::Weight(std::get<3>(key)));
    f.setItalic(italic);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setStyleStrategy(QFont::PreferOutline);
    // The cache is bounded by emptying it whole at 64 entries. Callers hold copies of their fonts,
    // so clearing it does not affect them.
    if (made.size() >= 64)
        made.clear();
    made.emplace(std::move(key), f);
    return f;
}

} // namespace

// Heights are truncated, not rounded: 10 points make 13 pixels at 96 dpi and 41 at 300 dpi. The
// stretch is set on copies, so the cached fonts stay unstretched and can serve other width modes.
QFont WRFont::CreateFonts(int32_t dpiX, int32_t dpiY, int32_t escapement, int32_t orientation, int32_t widthMode)
{
    auto describe = [&](int32_t pixelHeight) {
        return DescribedFont(name_, charset_, pixelHeight, weight_, italic_ != 0);
    };
    // A size read from a record is taken as stored: keep it in the put range
    // before it becomes a pixel count.
    const double size = std::isnan(size_) ? 2.0 : std::clamp(double(size_), 2.0, 255.0);
    QFont device = describe(int32_t(std::trunc(size * std::clamp(dpiY, 1, 4800) / 72)));
    QFont reference = describe(int32_t(std::trunc(size * 300 / 72)));
    if (widthMode != 0) {
        for (QFont* f : {&device, &reference})
            if (const int stretch = WidthStretch(*f, widthMode))
                f->setStretch(stretch);
    }
    (void)dpiX;
    deviceFont_ = device;
    referenceFont_ = reference;
    escapement_ = escapement;
    orientation_ = orientation;
    return device;
}

// A block is a 44-byte header, the name at two bytes per unit and a two-byte terminator, so a name
// of five units needs 56 bytes.
KTResult WRFont::GetFontBlockSize(int32_t* out) const
{
    if (!out)
        return WR_E_POINTER;
    if (!hasName_)
        return WR_E_INTERNAL;
    *out = int32_t(2 * name_.size() + 46);
    return WR_OK;
}

// The caller sizes the block beforehand; one that is too small is refused before anything is
// written. Offset 8 holds where the name starts and offset 12 its byte length with the terminator,
// 12 for five units. Strikeout is stored before underline, the reverse of their property ids.
KTResult WRFont::WriteFontBlock(Bytes& block) const
{
    int32_t size = 0;
    if (KTResult r = GetFontBlockSize(&size))
        return r;
    if (block.size() < std::size_t(size))
        return WR_E_INTERNAL;
    ByteWriter w(block);
    w.i32(0, 44);
    w.u16(4, 3);
    w.u16(6, 0);
    w.i32(8, 44);
    w.i32(12, int32_t(2 * name_.size() + 2));
    w.f32(16, size_);
    w.i32(20, bold_);
    w.i32(24, italic_);
    w.i32(28, strike_);
    w.i32(32, underline_);
    w.i32(36, weight_);
    w.i32(40, charset_);
    for (std::size_t i = 0; i < name_.size(); ++i)
        w.u16(44 + 2 * i, name_[i]);
    w.u16(44 + 2 * name_.size(), 0);
    return WR_OK;
}

// Every check comes before the first assignment, so a refused block leaves the font as it was. The
// name's length is found by scanning for the terminator; the stored length at offset 12 is not
// consulted.
KTResult WRFont::ReadFontBlock(ByteView block)
{
    if (!block.contains(0, 44))
        return WR_E_INTERNAL;
    // The name must end, with its terminating zero, inside the block.
    const int64_t at = block.i32(8);
    if (!block.contains(at, 2))
        return WR_E_INTERNAL;
    std::size_t units = 0;
    for (int64_t o = at;; o += 2, ++units) {
        if (!block.contains(o, 2))
            return WR_E_INTERNAL;
        if (block.u16(std::size_t(o)) == 0)
            break;
    }
    if (block.size() < 2 * units + 46)
        return WR_E_INTERNAL;
    name_.resize(units);
    CopyStoredUnits(block.data() + at, units, name_.data());
    // An empty stored name counts as no name: get then returns a null string and the block size is
    // refused.
    hasName_ = units != 0;
    size_ = block.f32(16);
    bold_ = block.i32(20);
    italic_ = block.i32(24);
    strike_ = block.i32(28);
    underline_ = block.i32(32);
    weight_ = uint16_t(block.u32(36));
    charset_ = uint16_t(block.u32(40));
    // The kept fonts were made from the old settings, so they must go once new ones are read.
    DeleteFonts();
    return WR_OK;
}

} // namespace wr
