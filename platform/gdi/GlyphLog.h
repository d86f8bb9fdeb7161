// What the glyphs drawn on a paint device stand for, kept while a log is
// open for the device: face by face in the order the faces were first drawn
// with, each face's glyphs in the order they were first drawn, each with the
// character it was first drawn for. A PDF writer numbers the fonts and the
// glyphs of its document in that same order, so the log tells which
// character each glyph of each embedded font stands for.
//
// Every glyph this layer draws is logged (TextOutGlyph, TextOutGlyphs);
// text drawn on the device by other means is not, and a log that misses a
// face or a glyph no longer matches the document it was kept for.
#pragma once

#include <QList>
#include <QString>

#include <vector>

class QPaintDevice;
class QRawFont;

namespace ob::gdi {

// The characters of one face's glyphs, one per glyph in the order of first
// drawing. The face's glyph 0 (drawn where a face has no glyph) is not
// counted.
using FaceCharacters = std::vector<char32_t>;

// Starts a log for the device (a log already open is started afresh).
void OpenGlyphLog(const QPaintDevice* device);
// Ends the device's log and gives what it holds; empty when none was open.
std::vector<FaceCharacters> CloseGlyphLog(const QPaintDevice* device);

// Notes glyphs of `font` drawn on the device for `ch`, in their order; does
// nothing unless a log is open for the device. For the drawing code.
void LogGlyphs(const QPaintDevice* device, const QRawFont& font, const QList<quint32>& glyphs,
               const std::vector<char32_t>& chars);
// Whether any log is open, so that the drawing code asks no more when none is.
bool AnyGlyphLogOpen();

} // namespace ob::gdi
