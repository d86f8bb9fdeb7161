// The first stage of the text layout shared by the text and number objects:
// measuring the text into a table of character records (widths, half-width
// class, hard breaks, word runs and the characters the Japanese line rules
// forbid at a row's start or end), and breaking the measured text into rows.
#pragma once

#include "WRResult.h"
#include "WRTextTypes.h"

#include <functional>
#include <string>
#include <string_view>

namespace ob::gdi {
class DeviceContext;
struct AbcWidths;
}

namespace wr {

// One byte in the ANSI code page: the half-width class.
bool IsHalfWidthChar(char16_t c);
// The character a font draws for c: a Japanese font draws the backslash
// as the yen sign, so that is what is measured and drawn (the text keeps it).
char16_t DrawnChar(char16_t c, std::uint16_t charset);

// Widths of one character (a code point) in the measuring font; false when
// it has none.
using WRWidthSource = std::function<bool(char32_t, ob::gdi::AbcWidths&)>;

// A character beyond the BMP is a surrogate pair in the text: its first
// unit's record measures the whole character, and the second unit is part
// of it, never a character of its own (no advance, no break before it).
bool JoinsPrevious(std::u16string_view text, std::size_t i);
// The character that starts at unit i (a whole surrogate pair there).
char32_t CharAt(std::u16string_view text, std::size_t i);

struct WRMeasureInput {
    std::u16string_view text;
    std::u16string_view prohibitTop;
    std::u16string_view prohibitBottom;
    WRFontMetrics font;                // of the measuring (reference) font
    std::int32_t resX = 300, resY = 300;
    bool swap = false;
    std::uint16_t charset = 128;
    WRWidthSource widths;
};

// Fills `table` with one record per UTF-16 unit and the terminator record.
WRResult MeasureText(const WRMeasureInput& in, WRCharTable& table);
// The same with the widths of the font selected into a device context.
WRResult MeasureText(const ob::gdi::DeviceContext& dc, WRMeasureInput in, WRCharTable& table);

// Fills the metrics record from a device context holding the reference
// font, lengths in layout units; the rectangle is the caller's.
WRResult InitTextMetrics(const ob::gdi::DeviceContext& dc, const WRTextPropertyBlock& props, WRTextMetrics& m);

struct WRBreakInput {
    std::u16string_view text;
    const WRCharTable* chars = nullptr;
    const WRTextPropertyBlock* props = nullptr;
    const WRTextMetrics* metrics = nullptr;   // valid
    KTRect rect{};                            // layout units
    bool swap = false;
    std::int32_t acrossSign = 1;              // sign of the axis across the rows
};

// Breaks the measured text into rows: -9 without valid metrics, -5 when
// memory runs out (nothing is kept then).
WRResult BreakRows(const WRBreakInput& in, WRRowTable& out);

struct WRRequiredSizeInput {
    const WRRowTable* rows = nullptr;
    const WRTextPropertyBlock* props = nullptr;
    bool textEmpty = true;
    bool swap = false;
    std::int32_t width = 0, height = 0;    // the object's sides, layout units
    std::int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    std::int32_t rowInterval = 0;          // layout units
    bool fromDevice = false;               // fixed pitch from the report pitch
};

// The width and height (layout units) the laid-out text needs.
void GetRequiredSize(const WRRequiredSizeInput& in, std::int32_t& width, std::int32_t& height);

} // namespace wr
