// The values the text and number objects lay their text out with: the
// persisted property block, the metrics record kept inside it, the table of
// measured characters and the rows of the last layout.
//
// Lengths named "layout" are in layout units, 1/300 inch; the property
// block holds report units (1/10000 mm).
#pragma once

#include "WRBytes.h"
#include "WRStyles.h"
#include "kt/KTInterfaces.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wr {

// ------------------------------------------------------------------ enumerations

enum WRCharAdjustMode : std::uint32_t { CharAdjustLeft = 0, CharAdjustRight = 1, CharAdjustCenter = 2, CharAdjustInterval = 3 };
enum WRCharFeedMode : std::uint32_t { CharFeedNormal = 0, CharFeedHalf = 1 };
enum WRRowFeedMode : std::uint32_t { RowFeedTop = 0, RowFeedBottom = 1, RowFeedCenter = 2, RowFeedInterval = 3 };
// TextLayoutHorz and TextLayoutVert share their values: left/top, right/bottom, centre, even pitch.
enum WRTextLayout : std::uint32_t { LayoutStart = 0, LayoutEnd = 1, LayoutCenter = 2, LayoutEvenPitch = 3 };
enum WRWordWrap : std::uint32_t { WordWrapYes = 0, WordWrapNo = 1 };
enum WRRowEndAdjust : std::uint32_t { RowEndAdjustYes = 0, RowEndAdjustNo = 1 };
enum WRProhibitive : std::uint32_t { ProhibitEvery = 0, ProhibitOmit = 1, ProhibitOmitOnMaxChars = 2 };

// ------------------------------------------------------------------ narrow text metrics

// The text metrics of a font as the 56-byte narrow record keeps them.
struct WRFontMetrics {
    static constexpr std::size_t kSize = 56;
    std::int32_t height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    std::int32_t aveCharWidth = 0, maxCharWidth = 0, weight = 0, overhang = 0;
    std::int32_t digitizedAspectX = 0, digitizedAspectY = 0;
    std::uint8_t firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0;
    std::uint8_t italic = 0, underlined = 0, struckOut = 0, pitchAndFamily = 0, charSet = 0;

    void write(Bytes& b, std::size_t o) const;
    static WRFontMetrics read(ByteView v, std::size_t o);
};

// ------------------------------------------------------------------ metrics record

// What a layout derives from the properties, the font and a device; kept so
// that a later layout needs no device (140 bytes, saved with the block).
struct WRTextMetrics {
    static constexpr std::size_t kSize = 140;
    std::int32_t valid = 0;
    WRFontMetrics font;
    std::int32_t resX = 0, resY = 0;
    std::int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    std::int32_t charInterval = 0;
    std::int32_t charPitch = 0;        // made even toward zero
    std::int32_t rowInterval = 0;
    std::int32_t rowPitch = 0;         // made even toward zero
    std::int32_t maxCharWidth = 0;
    std::int32_t aveCharWidth15 = 0;   // 1.5 x the average width, rounded half up
    KTRect rect{};                     // the object's rectangle, layout units
    std::uint8_t reserved[16] = {};

    void write(Bytes& b, std::size_t o) const;
    static WRTextMetrics read(ByteView v, std::size_t o);
    // A loaded record is believed only with a resolution and a row height a
    // device can have; anything else is measured again.
    bool plausible() const;
};

// ------------------------------------------------------------------ property block

struct WRTextPropertyBlock {
    static constexpr std::size_t kSize = 466;
    static constexpr std::size_t kBorderAt = 136;
    static constexpr std::size_t kMetricsAt = 326;

    std::int32_t borderOffset = 136;
    std::int32_t reserved4 = 0;
    std::int32_t reqHeight = 0;
    std::int32_t reqWidth = 0;
    std::uint32_t charAdjustMode = CharAdjustInterval;
    std::int32_t charInterval = 0;
    std::int32_t charPitch = 0;
    std::uint32_t charFeedMode = CharFeedNormal;
    std::uint32_t fontStrikethruColor = 0;
    std::uint32_t fontStrikethruType = 0;
    std::uint32_t fontUnderlineColor = 0;
    std::uint32_t fontUnderlineType = 0;
    std::uint32_t fontWidth = 0;
    std::uint32_t foreColor = 0;
    std::int32_t label = 0;          // bools: int16 and two bytes the defaults zero
    std::uint32_t maxLength = 0;
    std::int32_t multiLine = 0;
    std::uint32_t orientation = 0;
    std::uint32_t rowFeedMode = RowFeedInterval;
    std::int32_t rowInterval = 0;
    std::int32_t rowPitch = 0;
    std::uint32_t textLayoutHorz = LayoutStart;
    std::uint32_t textLayoutVert = LayoutStart;
    std::int32_t vertWrite = 0;
    std::int32_t reserved96 = 1;
    std::int32_t bottomMargin = 5300;
    std::int32_t leftMargin = 5300;
    std::int32_t rightMargin = 5300;
    std::int32_t topMargin = 5300;
    std::uint32_t allowWordWrap = WordWrapNo;
    std::uint32_t maxChars = 0;
    std::uint32_t rowEndAdjust = RowEndAdjustYes;
    std::uint32_t allowProhibitTop = ProhibitEvery;
    std::uint32_t allowProhibitBottom = ProhibitEvery;
    WRBorderStyle border;
    WRTextMetrics metrics;

    // The text object's defaults (metrics zeroed), made once.
    static const WRTextPropertyBlock& defaults();
    // Every value back to the text object's defaults (metrics zeroed).
    void setDefaults() { *this = defaults(); }
    // Every value but the metrics record back to the defaults.
    void setDefaultsKeepMetrics();
    // The block's 466 bytes at `o`, as saved: offset word 136, the border
    // block with the current head.
    void write(Bytes& b, std::size_t o) const;
    // The text properties of a stored block (block offsets 8 to 132), as the
    // loader copies them.
    void takeTextValues(ByteView v, std::size_t o);
    static bool isTrue(std::int32_t b) { return std::int16_t(b & 0xFFFF) != 0; }
};

// The default prohibited-character sets.
extern const char16_t kDefaultProhibitCharsTop[];
extern const char16_t kDefaultProhibitCharsBottom[];

// The default sets as the getters hand them out, one copy each for every object.
const std::optional<std::u16string>& DefaultProhibitCharsTop();
const std::optional<std::u16string>& DefaultProhibitCharsBottom();

// A prohibited-character set of a text: none, the default (the shared copy,
// so that the many objects that keep it hold no string of their own) or a
// set of its own.
class WRProhibitSet {
public:
    explicit WRProhibitSet(const std::optional<std::u16string>& builtIn) : builtIn_(&builtIn) {}

    void useDefault()
    {
        own_.reset();
        isDefault_ = true;
    }
    void reset()
    {
        own_.reset();
        isDefault_ = false;
    }
    // A set equal to the default is kept as the default.
    void assign(std::u16string&& text);
    // A set stored as UTF-16LE units (a record's part), `units` long.
    void assignStored(const std::uint8_t* bytes, std::size_t units);

    std::u16string_view defaultSet() const { return **builtIn_; }

    explicit operator bool() const { return isDefault_ || own_.has_value(); }
    std::u16string_view view() const { return *value() ? std::u16string_view(**value()) : std::u16string_view(); }
    const std::optional<std::u16string>& get() const { return *value(); }

private:
    const std::optional<std::u16string>* value() const { return isDefault_ ? builtIn_ : &own_; }

    const std::optional<std::u16string>* builtIn_;
    bool isDefault_ = false;
    std::optional<std::u16string> own_;
};

// ------------------------------------------------------------------ character table

// Classes (low byte) and flags (high bits) of a measured character.
inline constexpr std::uint16_t CharFullWidth = 0x00;
inline constexpr std::uint16_t CharHalfWidth = 0x01;
inline constexpr std::uint16_t CharCR = 0x02;
inline constexpr std::uint16_t CharLF = 0x04;
inline constexpr std::uint16_t CharPairSecond = 0x10;
inline constexpr std::uint16_t CharBlankByte = 0x20;
inline constexpr std::uint16_t FlagNoRowStart = 0x0400;
inline constexpr std::uint16_t FlagNoRowEnd = 0x0800;
inline constexpr std::uint16_t FlagWordFirst = 0x4000;
inline constexpr std::uint16_t FlagWordLast = 0x8000;

struct WRCharRecord {
    static constexpr std::size_t kSize = 16;
    std::int16_t advance = 0;
    std::int32_t a = 0, b = 0, c = 0;
    std::uint16_t classFlags = 0;

    std::uint8_t charClass() const { return std::uint8_t(classFlags & 0xFF); }
    bool has(std::uint16_t flag) const { return (classFlags & flag) != 0; }
    bool isBreak() const { return charClass() == CharCR || charClass() == CharLF; }
    std::int32_t cells() const { return charClass() == CharHalfWidth ? 1 : 2; }
    std::int64_t leadingOverhang() const { return a < 0 ? -std::int64_t(a) : 0; }
    std::int64_t trailingOverhang() const { return c < 0 ? -std::int64_t(c) : 0; }
};

// One record per UTF-16 unit of the text and one for its terminating zero.
using WRCharTable = std::vector<WRCharRecord>;

Bytes SaveCharTable(const WRCharTable& table);
WRCharTable LoadCharTable(ByteView bytes);

// ------------------------------------------------------------------ row table

struct WRRowRecord {
    std::int32_t first = -1;     // index of the row's first character; -1 for the terminator row
    std::int32_t used = 0;       // length while the row was built
    std::int32_t content = 0;    // length of its characters after the finish
    std::int32_t twiceCount = 0;
    std::int32_t count = 0;
    std::int32_t cells = 0;
    std::int32_t remaining = 0;
    std::int32_t justify = 0;
    std::int32_t gapExtra = 0;
    std::int32_t remainder = 0;
    std::int32_t workRemainder = 0;
    std::int32_t step = 0;
    std::int32_t counter = 0;
};

struct WRRowTable {
    std::int32_t lineHeight = 0;
    std::int32_t underlineBase = 0;
    std::int32_t strikeOffset = 0;
    std::int32_t blockLength = 0;
    std::int32_t blockWithIntervals = 0;   // written at draw time
    std::int32_t leftOver = 0;             // H - block length
    std::int32_t gapExtra = 0;
    std::int32_t remainder = 0;
    std::int32_t workRemainder = 0;
    std::int32_t step = 0;
    std::int32_t counter = 0;
    std::vector<WRRowRecord> rows;         // the rows, without the terminator

    std::int32_t rowCount() const { return std::int32_t(rows.size()); }
};

// ------------------------------------------------------------------ direction

struct WRTextDirection {
    std::int32_t swap = 0;   // rows run along the device's vertical axis
    std::int32_t xSign = 1;
    std::int32_t ySign = 1;
    std::int32_t orientation = 0;   // tenths of a degree, counter-clockwise
    std::int32_t escapement = 0;
};

// ------------------------------------------------------------------ unit helpers

// A report length in layout units: x / 100 x 300 / 2540, each step truncating.
std::int32_t ToLayoutUnits(std::int64_t reportLength);
// A length computed in 64 bits, kept in a record's 32-bit field.
inline std::int32_t Saturate(std::int64_t v)
{
    return std::int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
// Even toward zero.
inline std::int32_t MakeEven(std::int32_t v) { return v - v % 2; }

} // namespace wr
