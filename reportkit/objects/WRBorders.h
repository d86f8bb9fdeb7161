// Borders, backgrounds and rounded corners of rectangular objects, drawn
// from a WRBorderStyle block on the drawer's target: the outline chain of
// styled runs, the border (double sides in passes), the background clipped
// to the rounded outline (solid, hatch or dot pattern) and the outline
// region. Rectangles are target device units, normalised.
#pragma once

#include "WRDrawer.h"

#include "Paths.h"

namespace wr {

struct WRBorderStyle;
struct WRDrawContext;

// The 13 points of the Bezier ellipse of a rectangle; quarter q runs from
// point 3q through 3q + 1, 3q + 2 to 3q + 3.
std::array<KTPoint, 13> BezierEllipse(const KTRect& r);

// The runs of a rectangle's outline, at most 8; empty when the rectangle is
// empty or memory runs out.
std::vector<WRStroke> BuildOutline(const WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s);

WRResult DrawBorder(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s);
// With `region` the outline region is handed out (also for a transparent
// background, which is then not painted).
WRResult FillBackground(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s, ob::gdi::Region* region = nullptr);
ob::gdi::Region GetOutlineRegion(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s);
WRResult FillPlainBackground(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s);

// Hatch lines of a mesh type 1 … 12 over a rectangle, as pairs of points;
// false for any other mesh type.
bool BuildHatch(const KTRect& r, std::uint32_t meshType, std::int32_t resX, std::vector<KTPoint>& lines);
bool StrokeHatch(ob::gdi::DeviceContext& dc, const std::vector<KTPoint>& lines, std::uint32_t colour);
// The 8 x 8 dot pattern of mesh types 13 … 16: background in the 1 bits,
// mesh colour in the 0 bits, its cell starting at the rectangle's corner.
bool FillDots(ob::gdi::DeviceContext& dc, const KTRect& r, std::uint32_t meshType, std::uint32_t backColor,
              std::uint32_t meshColor);
// The background by mesh type inside the current clip: solid, solid with
// hatch, or dots. -1 for a mesh type outside 0 … 16 (solid only).
WRResult FillByMesh(WRDrawer& drawer, const KTRect& r, std::uint32_t backColor, std::uint32_t meshType,
                    std::uint32_t meshColor);

// View-level entries (attach the drawer from the context first).
WRResult DrawBoxShape(const WRDrawContext& ctx);
WRResult DrawBoxBackground(const WRDrawContext& ctx);
WRResult DrawBoxBorder(const WRDrawContext& ctx);
ob::gdi::Region GetBoxClipRegion(const WRDrawContext& ctx);

} // namespace wr
