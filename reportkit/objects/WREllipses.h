// Ellipses inscribed in a rectangle: the outline from four cubic Bezier
// quarters walked as styled runs, double outlines in two passes, and the
// fill clipped to the ellipse. Rectangles are target device units,
// normalised.
#pragma once

#include "WRDrawer.h"

namespace wr {

struct WREllipseStyle;
struct WRDrawContext;

// The four quarter runs of the outline; empty when they cannot be built.
std::vector<WRStroke> BuildEllipseRuns(const WRDrawer& drawer, const KTRect& r, const WREllipseStyle& s);
WRResult DrawEllipse(WRDrawer& drawer, const KTRect& r, const WREllipseStyle& s);
WRResult FillEllipse(WRDrawer& drawer, const KTRect& r, const WREllipseStyle& s);
WRResult DrawEllipseShape(const WRDrawContext& ctx);

} // namespace wr
