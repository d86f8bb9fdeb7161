// Text on a device context: the metrics and per-character widths of the
// font selected into it, one glyph placed at a time (with the font's
// escapement and orientation), and the kind of device a context draws on.
//
// Widths and metrics are those of the selected font at its own pixel size,
// whatever the device, so a font made for 300 dots per inch measures in
// 1/300 inch on a screen context as on a printer's.
#pragma once

#include "DeviceContext.h"

#include <QFont>
#include <QRect>

#include <cstdint>
#include <vector>

namespace ob::gdi {

// Pitch-and-family bits of the metrics.
inline constexpr std::uint8_t TMPF_FIXED_PITCH = 0x01;   // set for a variable-pitch font
inline constexpr std::uint8_t TMPF_VECTOR = 0x02;
inline constexpr std::uint8_t TMPF_TRUETYPE = 0x04;
inline constexpr std::uint8_t SHIFTJIS_CHARSET = 128;

// Technology codes of a device: the bit of value 2 marks a printer.
inline constexpr std::int32_t DT_RASDISPLAY = 1;
inline constexpr std::int32_t DT_RASPRINTER = 2;

struct TextMetric {
    std::int32_t height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    std::int32_t aveCharWidth = 0, maxCharWidth = 0, weight = 0, overhang = 0;
    std::int32_t digitizedAspectX = 0, digitizedAspectY = 0;
    std::uint8_t firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0;
    std::uint8_t italic = 0, underlined = 0, struckOut = 0, pitchAndFamily = 0, charSet = 0;
};

// The left bearing, black box and right bearing of a glyph (pixels of the font).
struct AbcWidths {
    double a = 0, b = 0, c = 0;
};

// A printer (QPrinter, QPdfWriter) or a raster display (images, widgets).
std::int32_t DeviceTechnology(const DeviceContext& dc);

// Metrics of the selected font; false without a font or a font system.
bool GetTextMetrics(const DeviceContext& dc, TextMetric& out);
// Widths of one character (a code point, also one beyond the BMP) in the
// selected font; false without a font.
bool GetCharAbcWidths(const DeviceContext& dc, char32_t ch, AbcWidths& out);

// Draws one character of the selected font in the text colour, through the
// context's mapping. The anchor (a logical point) is the top-left corner of the character's cell (its advance wide, ascent
// plus descent high) laid along the escapement; the glyph is turned by the
// orientation and stands in the middle of that cell, so with equal angles it
// sits exactly on the cell (angles in tenths of a degree, counter-clockwise).
// False when the context cannot draw or has no font.
bool TextOutGlyph(DeviceContext& dc, QPoint anchor, char32_t ch, std::int32_t escapement, std::int32_t orientation);

// Glyphs of the selected font in the text colour, each as TextOutGlyph draws
// it, those that can share one glyph run drawn as one (a PDF page then holds
// one text object for them, not one for every glyph). False when the context
// cannot draw or has no font.
struct GlyphAt {
    QPoint anchor;
    char32_t ch;   // a code point
};
bool TextOutGlyphs(DeviceContext& dc, const std::vector<GlyphAt>& glyphs, std::int32_t escapement,
                   std::int32_t orientation);

// Limits drawing on a context to a device rectangle while it lives.
class ScopedClip {
public:
    ScopedClip(DeviceContext& dc, const QRect& device);
    ~ScopedClip();
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    DeviceContext& dc_;
    int level_ = 0;
};

} // namespace ob::gdi
