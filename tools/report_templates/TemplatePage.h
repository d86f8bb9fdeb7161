// Drawing a loaded template onto an image through the object library's
// views, the way a printed page places them: each frame offsets its
// children by its own top left corner.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>

namespace kt::engine {
class KTReport30;
class KTObject30;
}

namespace ob::templates {

// A length in the report's units as the kit's internal units (0.0001 mm).
int32_t ToInternal(int32_t value, uint16_t unit);

// The object's rectangle in internal units on the paper (its frames' corners added).
struct PaperRect {
    int32_t left, top, right, bottom;
};
PaperRect RectOnPaper(kt::engine::KTObject30* object, uint16_t unit);

// A white page of the report's paper at `dpi` with the objects of the
// layers in `layerMask` (bit 0 layer 1 … bit 4 layer 5) drawn.
QImage RenderPage(kt::engine::KTReport30* report, int dpi, unsigned layerMask = 0x1F);

// One object drawn alone onto a white image that holds its rectangle with
// `marginPx` pixels around it; `box` receives the rectangle's pixels.
QImage RenderAlone(kt::engine::KTObject30* object, uint16_t unit, int dpi, int marginPx, QRect* box);

// Pixels darker than a light grey, and their bounding rectangle.
QRect InkBounds(const QImage& image);

} // namespace ob::templates
