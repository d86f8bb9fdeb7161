/*
 * Converts the text layout values between memory and a fixed byte layout, and supplies the
 * defaults they start from. The property block nests the metrics record, which nests the font
 * metrics, and each level writes its part at an offset it is given, so a change to one size moves
 * everything behind it. Readers and writers keep the same offsets by hand and have to be changed
 * in pairs. The prohibited-character sets share one built-in copy and hold a string of their own
 * only when the text differs from it.
 */
#include "WRTextTypes.h"
#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace wr {

const char16_t kDefaultProhibitCharsTop[] =
    u"!%),.:;?]}\uFFE0°’”‰′″℃、。々〉》」』】〕゛゜ゝゞ・ヽヾ！％），．：；？］｝｡｣､･ﾞﾟ\uFFE0";
const char16_t kDefaultProhibitCharsBottom[] = u"$([\\{\uFFE1‘“〈《「『【〔＄（［｛｢\uFFE1￥";

// The set is built on the first call and lives until the program ends, so a WRProhibitSet can keep
// the address of the returned optional instead of a copy.
const std::optional<std::u16string>& DefaultProhibitCharsTop()
{
    static const std::optional<std::u16string> set{kDefaultProhibitCharsTop};
    return set;
}

const std::optional<std::u16string>& DefaultProhibitCharsBottom()
{
    static const std::optional<std::u16string> set{kDefaultProhibitCharsBottom};
    return set;
}

// The built-in optional must hold a value, since it is dereferenced without a test. On a match the
// argument is left unmoved and any string held before is released.
void WRProhibitSet::assign(std::u16string&& text)
{
    if (text == **builtIn_) {
        useDefault();
        return;
    }
    isDefault_ = false;
    own_ = std::move(text);
}

// Compares the stored units in place, so a set equal to the default costs no allocation. Here
// `units` counts UTF-16 units, so `bytes` must reach twice that many bytes.
void WRProhibitSet::assignStored(const std::uint8_t* bytes, std::size_t units)
{
    const std::u16string& builtIn = **builtIn_;
    if (units == builtIn.size() && StoredUnitsEqual(bytes, units, builtIn.data())) {
        useDefault();
        return;
    }
    isDefault_ = false;
    // An existing string is reused, and with it its capacity; resize must come before the copy,
    // which writes straight into the string's buffer.
    if (!own_)
        own_.emplace();
    own_->resize(units);
    CopyStoredUnits(bytes, units, own_->data());
}

// The first division drops anything below 100 report units, so 99 gives 0. The default margin of
// 5300 gives 53, then 15900, then 6 layout units. Merging the divisions would change results
// already stored. Negative lengths truncate toward zero as well.
std::int32_t ToLayoutUnits(std::int64_t x)
{
    const std::int64_t v = x / 100 * 300 / 2540;
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// ------------------------------------------------------------------ font metrics

void WRFontMetrics::write(Bytes& b, std::size_t o) const
{
    ByteWriter w(b);
    const std::int32_t ints[] = {height,       ascent, descent,  internalLeading,  externalLeading, aveCharWidth,
                                 maxCharWidth, weight, overhang, digitizedAspectX, digitizedAspectY};
    for (std::size_t i = 0; i < 11; ++i)
        w.i32(o + 4 * i, ints[i]);
    const std::uint8_t bytes[] = {firstChar, lastChar,   defaultChar,    breakChar, italic,
                                  underlined, struckOut, pitchAndFamily, charSet};
    for (std::size_t i = 0; i < 9; ++i)
        b[o + 44 + i] = bytes[i];
}

WRFontMetrics WRFontMetrics::read(ByteView v, std::size_t o)
{
    WRFontMetrics m;
    m.height = v.i32(o);
    m.ascent = v.i32(o + 4);
    m.descent = v.i32(o + 8);
    m.internalLeading = v.i32(o + 12);
    m.externalLeading = v.i32(o + 16);
    m.aveCharWidth = v.i32(o + 20);
    m.maxCharWidth = v.i32(o + 24);
    m.weight = v.i32(o + 28);
    m.overhang = v.i32(o + 32);
    m.digitizedAspectX = v.i32(o + 36);
    m.digitizedAspectY = v.i32(o + 40);
    // The single bytes are read through a plain pointer, so the view must reach at least 53 bytes
    // past `o`.
    const std::uint8_t* bytes = v.data() + o + 44;
    m.firstChar = bytes[0];
    m.lastChar = bytes[1];
    m.defaultChar = bytes[2];
    m.breakChar = bytes[3];
    m.italic = bytes[4];
    m.underlined = bytes[5];
    m.struckOut = bytes[6];
    m.pitchAndFamily = bytes[7];
    m.charSet = bytes[8];
    return m;
}

// ------------------------------------------------------------------ metrics record

void WRTextMetrics::write(Bytes& b, std::size_t o) const
{
    ByteWriter w(b);
    w.i32(o, valid);
    font.write(b, o + 4);
    const std::int32_t ints[] = {resX,         resY,      marginLeft,  marginTop,    marginRight,
                                 marginBottom, charInterval, charPitch, rowInterval, rowPitch,
                                 maxCharWidth, aveCharWidth15, rect.left, rect.top,  rect.right,
                                 rect.bottom};
    for (std::size_t i = 0; i < 16; ++i)
        w.i32(o + 60 + 4 * i, ints[i]);
    for (std::size_t i = 0; i < 16; ++i)
        b[o + 124 + i] = reserved[i];
}

WRTextMetrics WRTextMetrics::read(ByteView v, std::size_t o)
{
    WRTextMetrics m;
    m.valid = v.i32(o);
    m.font = WRFontMetrics::read(v, o + 4);
    m.resX = v.i32(o + 60);
    m.resY = v.i32(o + 64);
    m.marginLeft = v.i32(o + 68);
    m.marginTop = v.i32(o + 72);
    m.marginRight = v.i32(o + 76);
    m.marginBottom = v.i32(o + 80);
    m.charInterval = v.i32(o + 84);
    m.charPitch = v.i32(o + 88);
    m.rowInterval = v.i32(o + 92);
    m.rowPitch = v.i32(o + 96);
    m.maxCharWidth = v.i32(o + 100);
    m.aveCharWidth15 = v.i32(o + 104);
    m.rect = {v.i32(o + 108), v.i32(o + 112), v.i32(o + 116), v.i32(o + 120)};
    // The reserved bytes are carried over unchanged, so loading and saving a record gives them
    // back as they were.
    std::memcpy(m.reserved, v.data() + o + 124, sizeof m.reserved);
    return m;
}

// Works on ranges alone and does not look at `valid`. A zeroed record fails at the resolution, and
// a row height of 0 fails too, while negative margins and intervals pass.
bool WRTextMetrics::plausible() const
{
    auto res = [](std::int32_t r) { return r >= 30 && r <= 4800; };
    // A row (font height) of 1/300 inch up to 255 points and then some.
    const bool rowHeight = font.height > 0 && font.height <= 4000 && font.externalLeading >= 0
        && font.externalLeading <= 4000 && font.ascent >= 0 && font.ascent <= font.height
        && font.internalLeading >= 0 && font.internalLeading <= font.height;
    // Lengths the properties' ranges allow, at any device resolution.
    auto length = [](std::int32_t v) { return v >= -1000000 && v <= 1000000; };
    // Positions get ten times the range of lengths, because an object may lie far from the origin.
    auto coordinate = [](std::int32_t v) { return v >= -10000000 && v <= 10000000; };
    const bool lengths = length(marginLeft) && length(marginTop) && length(marginRight) && length(marginBottom)
        && length(charInterval) && length(charPitch) && length(rowInterval) && length(rowPitch);
    const bool place = coordinate(rect.left) && coordinate(rect.top) && coordinate(rect.right) && coordinate(rect.bottom);
    return res(resX) && res(resY) && rowHeight && lengths && place;
}

// ------------------------------------------------------------------ property block

const WRTextPropertyBlock& WRTextPropertyBlock::defaults()
{
    // The border gets its box defaults on top of the member initialisers, so the block is built by
    // a function run once rather than by plain construction.
    static const WRTextPropertyBlock block = [] {
        WRTextPropertyBlock b;
        b.border.setBoxDefaults();
        return b;
    }();
    return block;
}

// The metrics record is the block's last member: the values before it are
// copied in one go, and the record is neither read nor written.
void WRTextPropertyBlock::setDefaultsKeepMetrics()
{
    // The byte copy is only defined for a trivially copyable type, and offsetof relies on standard
    // layout.
    static_assert(std::is_trivially_copyable_v<WRTextPropertyBlock> && std::is_standard_layout_v<WRTextPropertyBlock>);
    // Stops the build if a member is added behind the metrics, since the copy below would silently
    // skip it.
    static_assert(offsetof(WRTextPropertyBlock, metrics) + sizeof(WRTextMetrics) == sizeof(WRTextPropertyBlock));
    std::memcpy(static_cast<void*>(this), &defaults(), offsetof(WRTextPropertyBlock, metrics));
}

namespace {

// Only the low 16 bits are kept, the same ones isTrue tests: -1 is stored as FFFF 0000, and
// 0x10000 is stored as 0.
void WriteBool(ByteWriter& w, std::size_t o, std::int32_t v)
{
    w.u16(o, std::uint16_t(v & 0xFFFF));
    w.u16(o + 2, 0);
}

// Sign extension brings a stored FFFF back as -1; the upper two bytes are ignored.
std::int32_t ReadBool(ByteView v, std::size_t o) { return std::int16_t(v.u16(o)); }

} // namespace

void WRTextPropertyBlock::write(Bytes& b, std::size_t o) const
{
    ByteWriter w(b);
    // The offset word is written as a constant, whatever borderOffset holds, because the border is
    // placed at that same offset further down.
    w.i32(o + 0, 136);
    w.i32(o + 4, reserved4);
    w.i32(o + 8, reqHeight);
    w.i32(o + 12, reqWidth);
    w.u32(o + 16, charAdjustMode);
    w.i32(o + 20, charInterval);
    w.i32(o + 24, charPitch);
    w.u32(o + 28, charFeedMode);
    w.u32(o + 32, fontStrikethruColor);
    w.u32(o + 36, fontStrikethruType);
    w.u32(o + 40, fontUnderlineColor);
    w.u32(o + 44, fontUnderlineType);
    w.u32(o + 48, fontWidth);
    w.u32(o + 52, foreColor);
    WriteBool(w, o + 56, label);
    w.u32(o + 60, maxLength);
    WriteBool(w, o + 64, multiLine);
    w.u32(o + 68, orientation);
    w.u32(o + 72, rowFeedMode);
    w.i32(o + 76, rowInterval);
    w.i32(o + 80, rowPitch);
    w.u32(o + 84, textLayoutHorz);
    w.u32(o + 88, textLayoutVert);
    WriteBool(w, o + 92, vertWrite);
    w.i32(o + 96, reserved96);
    w.i32(o + 100, bottomMargin);
    w.i32(o + 104, leftMargin);
    w.i32(o + 108, rightMargin);
    w.i32(o + 112, topMargin);
    w.u32(o + 116, allowWordWrap);
    w.u32(o + 120, maxChars);
    w.u32(o + 124, rowEndAdjust);
    w.u32(o + 128, allowProhibitTop);
    w.u32(o + 132, allowProhibitBottom);
    // The header is replaced in a copy, so saving leaves the object's own border as it is.
    WRBorderStyle s = border;
    s.header = WRStyleHeader{std::uint32_t(kRecordVersion), kRecordStamp, WRBorderStyle::kSize};
    s.write(b, o + kBorderAt);
    // The metrics start at 326 and take 140 bytes, which ends the block at 466; the buffer must
    // already reach that far past `o`.
    metrics.write(b, o + kMetricsAt);
}

// The first two words, the border and the metrics keep their present values; a caller that wants
// those from the stored block has to read them separately.
void WRTextPropertyBlock::takeTextValues(ByteView v, std::size_t o)
{
    reqHeight = v.i32(o + 8);
    reqWidth = v.i32(o + 12);
    charAdjustMode = v.u32(o + 16);
    charInterval = v.i32(o + 20);
    charPitch = v.i32(o + 24);
    charFeedMode = v.u32(o + 28);
    fontStrikethruColor = v.u32(o + 32);
    fontStrikethruType = v.u32(o + 36);
    fontUnderlineColor = v.u32(o + 40);
    fontUnderlineType = v.u32(o + 44);
    fontWidth = v.u32(o + 48);
    foreColor = v.u32(o + 52);
    label = ReadBool(v, o + 56);
    maxLength = v.u32(o + 60);
    multiLine = ReadBool(v, o + 64);
    orientation = v.u32(o + 68);
    rowFeedMode = v.u32(o + 72);
    rowInterval = v.i32(o + 76);
    rowPitch = v.i32(o + 80);
    textLayoutHorz = v.u32(o + 84);
    textLayoutVert = v.u32(o + 88);
    vertWrite = ReadBool(v, o + 92);
    reserved96 = v.i32(o + 96);
    bottomMargin = v.i32(o + 100);
    leftMargin = v.i32(o + 104);
    rightMargin = v.i32(o + 108);
    topMargin = v.i32(o + 112);
    allowWordWrap = v.u32(o + 116);
    maxChars = v.u32(o + 120);
    rowEndAdjust = v.u32(o + 124);
    allowProhibitTop = v.u32(o + 128);
    allowProhibitBottom = v.u32(o + 132);
}

// ------------------------------------------------------------------ character table

Bytes SaveCharTable(const WRCharTable& table)
{
    Bytes b(table.size() * WRCharRecord::kSize, 0);
    ByteWriter w(b);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::size_t o = i * WRCharRecord::kSize;
        w.u16(o, std::uint16_t(table[i].advance));
        w.i32(o + 2, table[i].a);
        w.i32(o + 6, table[i].b);
        w.i32(o + 10, table[i].c);
        w.u16(o + 14, table[i].classFlags);
    }
    return b;
}

// The count comes from the size alone, and an incomplete record at the end is dropped: 40 bytes
// give two records. An empty view gives an empty table.
WRCharTable LoadCharTable(ByteView v)
{
    WRCharTable table(v.size() / WRCharRecord::kSize);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::size_t o = i * WRCharRecord::kSize;
        // The cast through 16 bits restores the sign of a negative advance.
        table[i].advance = std::int16_t(v.u16(o));
        table[i].a = v.i32(o + 2);
        table[i].b = v.i32(o + 6);
        table[i].c = v.i32(o + 10);
        table[i].classFlags = v.u16(o + 14);
    }
    return table;
}

} // namespace wr
