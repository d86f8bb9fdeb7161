// The text of glyphs drawn for characters beyond the BMP, in a PDF the
// painter's PDF writer made. The writer maps the glyphs of each embedded
// font back to text only from characters inside the BMP, so the text taken
// from the file (searching, copying, text extraction) loses a character such
// as 𠮷 (U+20BB7) although the page draws it.
#pragma once

#include <QString>

#include <vector>

namespace ob::spooler {

// The characters of each face's glyphs in the order the document first
// drew them, faces in the order they were first drawn with, the glyph the
// font system draws for a missing character not counted: what the drawing
// layer's glyph log keeps (gdi/GlyphLog.h).
using DrawnFaces = std::vector<std::vector<char32_t>>;

// Adds to the glyph-to-text map of each font of `file` the characters
// beyond the BMP its glyphs were drawn for, as an update appended to the
// file: the pages draw exactly as before. Only where the file's fonts and
// the faces drawn agree in number, in the number of glyphs and in which
// glyphs the map already holds; on anything else the file is left as it
// was. True when the file was changed.
bool AddTextBeyondBmp(const QString& file, const DrawnFaces& faces);

} // namespace ob::spooler
