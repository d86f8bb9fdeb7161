// The second stage of the text layout: the writing direction, the placing
// of every glyph from the row and character tables, the decoration lines,
// and drawing a laid-out text on a device context one glyph at a time.
#pragma once

#include "WRResult.h"
#include "WRTextTypes.h"

#include <QPoint>

#include <string_view>
#include <vector>

namespace ob::gdi {
class DeviceContext;
class Region;
}

namespace wr {

class WRDrawer;

// The direction record of a property block (VertWrite, Orientation).
WRTextDirection GetTextDirection(const WRTextPropertyBlock& p);
// Thickness in points of the two decoration lines by line type and font size.
float StrikeThickness(std::uint32_t lineType, float size);
float UnderlineThickness(std::uint32_t lineType, float size);

// What the text view fills before drawing.
struct WRTextDrawContext {
    ob::gdi::DeviceContext* dc = nullptr;   // target
    std::int32_t resX = 0, resY = 0;
    ob::gdi::DeviceContext* refDc = nullptr;
    std::int32_t refResX = 0, refResY = 0;
    KTRect deviceRect{};                    // target pixels
    KTRect layoutRect{};                    // layout units
    KTRect deviceMargins{};                 // left, top, right, bottom
    KTRect layoutMargins{};
    KTRect update{};
    KTRect clip{};                          // content rectangle widened by one pixel
    std::int32_t charInterval = 0, rowInterval = 0;   // layout units
    std::int32_t charPitch = 0, rowPitch = 0;         // layout units, char pitch even
    std::int32_t width = 0, height = 0;               // of the layout rectangle
    std::int32_t reportCharInterval = 0, reportRowInterval = 0, reportCharPitch = 0, reportRowPitch = 0;
    KTRect reportMargins{};
    KTRect reportRect{};
    std::u16string_view text;
    const WRTextPropertyBlock* props = nullptr;
    WRRowTable* rows = nullptr;
    const WRCharTable* chars = nullptr;
    WRTextDirection direction;
    float fontSize = 10.0f;
    bool fontStrikethru = false, fontUnderline = false;
    std::uint16_t charset = 128;
    const WRTextMetrics* metrics = nullptr;
};

// One glyph: its character and the anchor of its cell, layout units.
struct WRPlacedGlyph {
    std::int32_t index;
    std::int32_t x, y;
};

// One row's decoration span: the anchor of its first glyph and, on the line
// axis, the end of its last glyph (layout units).
struct WRPlacedRow {
    std::int32_t startX, startY;
    std::int32_t end;
};

struct WRPlacement {
    std::vector<WRPlacedGlyph> glyphs;
    std::vector<WRPlacedRow> rows;
};

// Places every glyph of the laid-out text (writes the row table's block
// length with intervals and its working counters).
WRPlacement PlaceGlyphs(const WRTextDrawContext& ctx);

// Background, glyphs, decorations and border: 0, -1 when a glyph could not
// be drawn, -9 without a device context.
WRResult DrawText(const WRTextDrawContext& ctx);

// The background and the border of a text object, drawn from the border
// block of its properties on the object's device rectangle: the background
// pass fills the rounded outline (nothing for a transparent background) and,
// with `outline`, hands out the outline region that the rows are clipped to;
// the border pass strokes the four sides. Answers those of FillBackground and
// DrawBorder, -9 without a device context.
enum class WRBorderPass { Background, Border };
WRResult DrawTextBorderBlock(const WRTextDrawContext& ctx, WRBorderPass pass, ob::gdi::Region* outline = nullptr);

// One decoration line from `from` to `to` (target pixels) in the colour and
// line type of the font settings, `thickness` points wide, with flat ends:
// solid, dashed and dotted patterns, double and wave lines as the drawer
// draws them.
WRResult DrawDecorationLine(WRDrawer& drawer, QPoint from, QPoint to, std::uint32_t colour, std::uint32_t lineType,
                            float thickness);

} // namespace wr
