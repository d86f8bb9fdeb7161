// Pattern brushes of the drawing layer: an 8 x 8 two-colour pattern laid
// over a rectangle with its origin at a chosen device point.
#pragma once

#include "DeviceContext.h"

#include <cstdint>

namespace ob::gdi {

// rows: eight bytes, top row first, the most significant bit the leftmost
// pixel; 1 bits take `one`, 0 bits `zero`. The rectangle is logical (right
// and bottom outside); the pattern's cell (0, 0) sits at the device point
// `origin`.
bool FillPattern(DeviceContext& dc, const QRect& logical, const std::uint8_t (&rows)[8], COLORREF one, COLORREF zero,
                 QPoint origin);

} // namespace ob::gdi
