// Paper codes of the printer settings' numbering (9 A4, 13 JIS B5 …) and the
// page sizes Qt knows them by. One table serves both directions.
#pragma once

#include <QPageSize>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace ob::spooler {

// Code 256 is a size given by width and length rather than by a code.
inline constexpr int kUserDefinedPaper = 256;

// The page size of a paper code; an invalid QPageSize for a code without a
// standard page (0, 256, or unknown).
QPageSize PageSizeOfCode(int code);

// The paper code of a page size, matched by its id; 0 when the numbering has
// no code for it.
int CodeOfPageSize(const QPageSize& size);

// A page size from width and length in 0.1 mm. A standard size is recognised
// (so 1820 × 2570 is JIS B5, never ISO B5); any other becomes a custom size.
QPageSize PageSizeOfTenthsMm(int width, int length);

// Width and length in 0.1 mm of a page size, portrait.
QSize TenthsMmOf(const QPageSize& size);

} // namespace ob::spooler
