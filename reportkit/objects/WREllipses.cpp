/*
 * Turns a rectangle and an ellipse style into drawing calls on a WRDrawer. The outline path builds
 * four Bezier runs and strokes them, and a double line is drawn by calling the same path twice
 * with a solid style. The fill path builds the same runs with a neutral style, turns them into a
 * clip region and paints the background and mesh through it. The shape entry attaches a drawer to
 * the context, fills, then outlines, so the line lies on top of the fill.
 */
#include "WREllipses.h"

#include "WRBorders.h"
#include "WRDrawContext.h"
#include "WRHelpers.h"
#include "WRStyles.h"

#include "DeviceContext.h"
#include "Paths.h"

#include <new>

namespace wr {

// The curve is a chain of 13 points: quarter q starts where the last one ended and uses points
// 3q+1 to 3q+3, so q = 2 takes 7, 8 and 9. A wave line is walked as a solid one.
std::vector<WRStroke> BuildEllipseRuns(const WRDrawer& drawer, const KTRect& r, const WREllipseStyle& s)
{
    const std::int32_t res = drawer.resY();
    const std::int32_t width = MadeEven(PointsToDevice(s.lineWidth, res));
    const std::int32_t ppp = MadeEven(PixelsPerPoint(res));
    const std::int32_t type = s.lineType == std::uint32_t(wrLINETYPE_WAVE) ? wrLINETYPE_SOLID : std::int32_t(s.lineType);
    const auto e = BezierEllipse(r);
    std::vector<WRStroke> runs;
    try {
        runs.resize(4);
        for (std::size_t q = 0; q < 4; ++q) {
            WRStroke& run = runs[q];
            // Width, cap and pattern are set for the first quarter only. The others depend on
            // ContinueFrom for them, so the quarters must be built in order.
            if (q == 0) {
                run.penWidth = width;
                run.flat = s.lineCap == std::uint32_t(wrENDCAP_FLAT);
                run.lineType = type;
                run.SetPattern(type, ppp);
                run.ResetPattern();
                run.Start(e[0]);
            } else {
                run.ContinueFrom(runs[q - 1]);
                run.AppendCurrent();
            }
            run.colour = s.lineColor;
            run.kind = s.lineVisible ? RunBezier : RunHidden;
            run.WalkBezier(e[3 * q + 1], e[3 * q + 2], e[3 * q + 3]);
            if (run.failed)
                return {};
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    return runs;
}

WRResult DrawEllipse(WRDrawer& drawer, const KTRect& r, const WREllipseStyle& s)
{
    if (!drawer.Ready())
        return WR_E_NOSITE;
    // The first pass moves the rectangle outwards and the second inwards. Offsets are fractions of
    // the line width in pixels, taken per axis: 3 points at 300 dpi give 12.5 + 0.5, so 13.
    if (IsDoubleLine(s.lineType)) {
        const WRDoubleLine d = DoubleLineOf(s.lineType);
        const float w = UsableWidth(s.lineWidth);
        const std::int32_t lx = std::int32_t(drawer.resX() * double(w) / 72 + 0.5);
        const std::int32_t ly = std::int32_t(drawer.resY() * double(w) / 72 + 0.5);
        WRResult result = WR_OK;
        int grow = 1;
        for (const WRDoublePass& pass : {d.first, d.second}) {
            WREllipseStyle copy = s;
            copy.lineType = wrLINETYPE_SOLID;
            copy.lineWidth = w * pass.widthFactor;
            const std::int32_t ox = grow * MulDiv(lx, pass.num, pass.den), oy = grow * MulDiv(ly, pass.num, pass.den);
            KTRect n{r.left - ox, r.top - oy, r.right + ox, r.bottom + oy};
            // An inward offset larger than half the side would cross the edges; both then collapse
            // onto the middle.
            if (n.left > n.right)
                n.left = n.right = std::int32_t((std::int64_t(r.left) + r.right) / 2);
            if (n.top > n.bottom)
                n.top = n.bottom = std::int32_t((std::int64_t(r.top) + r.bottom) / 2);
            result = DrawEllipse(drawer, n, copy);
            if (result != WR_OK)
                return result;
            grow = -1;
        }
        return result;
    }
    std::vector<WRStroke> runs = BuildEllipseRuns(drawer, r, s);
    if (runs.empty())
        return WR_E_NOOWNER;
    return drawer.StrokeRuns(runs) ? WR_OK : WR_E_NOOWNER;
}

WRResult FillEllipse(WRDrawer& drawer, const KTRect& r, const WREllipseStyle& s)
{
    if (!drawer.Ready())
        return WR_E_NOSITE;
    if (s.backTransparence)
        return WR_OK;
    // The region must follow the bare curve, so the caller's width, dashes and hidden line are
    // overridden.
    WREllipseStyle shape = s;
    shape.lineWidth = 0;
    shape.lineType = wrLINETYPE_SOLID;
    shape.lineVisible = 1;
    const ob::gdi::Region region = drawer.OutlineRegion(BuildEllipseRuns(drawer, r, shape));
    if (!region.IsValid())
        return WR_E_NOOWNER;
    ob::gdi::DeviceContext& dc = *drawer.target();
    // The clip is confined to this save level, and Restore also runs when the mesh fill reports an
    // error.
    const int level = dc.Save();
    ob::gdi::IntersectClip(dc, region);
    const WRResult result = FillByMesh(drawer, r, s.backColor, s.meshType, s.meshColor);
    dc.Restore(level);
    return result;
}

WRResult DrawEllipseShape(const WRDrawContext& ctx)
{
    if (!ctx.dc || !ctx.block)
        return WR_E_INTERNAL;
    WRDrawer drawer;
    drawer.Attach(ctx.dc, ctx.referenceDc, ctx.dpiX, ctx.dpiY, ctx.refDpiX, ctx.refDpiY);
    const auto& style = *static_cast<const WREllipseStyle*>(ctx.block);
    FillEllipse(drawer, ctx.rect, style);
    return DrawEllipse(drawer, ctx.rect, style);
}

} // namespace wr
