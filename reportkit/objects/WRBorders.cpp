/*
 * Draws the border and background of a box from its WRBorderStyle and computes its outline region.
 * BuildOutline turns the sides and rounded corners into one clockwise chain of runs, which is
 * either stroked as the border or made into the region that clips the background. Double lines are
 * two solid outlines, one grown and one shrunk, sent through the same path. Backgrounds are a
 * solid fill, a dot pattern, or hatch lines found by walking the rectangle's edges. The view
 * entries at the end attach a local WRDrawer to the caller's context first, because the drawing
 * functions refuse a drawer that is not ready.
 */
#include "WRBorders.h"

#include "WRDrawContext.h"
#include "WRHelpers.h"
#include "WRStyles.h"

#include "Brushes.h"
#include "DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

namespace wr {

using ob::gdi::DeviceContext;
using ob::gdi::Region;

// Returns four Bezier quarters that share their end points, clockwise from the middle of the left
// edge. Quarter c is points 3c to 3c+3, in the order top left, top right, bottom right, bottom
// left; BuildOutline relies on that order.
std::array<KTPoint, 13> BezierEllipse(const KTRect& r)
{
    const std::int32_t l = r.left, t = r.top, rt = r.right, b = r.bottom;
    // The sums are taken in 64 bits because two large 32-bit coordinates can overflow when added.
    const std::int32_t cx = std::int32_t((std::int64_t(l) + rt) / 2), cy = std::int32_t((std::int64_t(t) + b) / 2);
    // The factor is half the usual circle constant 0.5523, since it multiplies the full width and
    // not the radius. A box 100 wide gives kx = 27, so the control points lie 27 to each side of
    // the centre.
    const std::int32_t kx = std::int32_t(double(std::int64_t(rt) - l) * 0.2761423749154);
    const std::int32_t ky = std::int32_t(double(std::int64_t(b) - t) * 0.2761423749154);
    return {{{l, cy},       {l, cy - ky}, {cx - kx, t}, {cx, t},      {cx + kx, t}, {rt, cy - ky}, {rt, cy},
             {rt, cy + ky}, {cx + kx, b}, {cx, b},      {cx - kx, b}, {l, cy + ky}, {l, cy}}};
}

namespace {

// Drawing order of sides and corners, and where each lies in the block.
enum DrawSide { Top = 0, Right = 1, Bottom = 2, Left = 3 };
// The order must match the quarters of BezierEllipse, and corner d + 1 must follow side d, because
// BuildOutline computes both indexes.
enum DrawCorner { TL = 0, TR = 1, BR = 2, BL = 3 };
// The style record stores sides and corners in its own order; these tables turn a drawing index
// into a record index. Use them whenever a loop in drawing order reads the style.
constexpr int kSideInBlock[4] = {SideTop, SideRight, SideBottom, SideLeft};
constexpr int kCornerInBlock[4] = {CornerTL, CornerTR, CornerBR, CornerBL};
// The sides that may own a corner: horizontal, vertical.
constexpr DrawSide kHorizontalOwner[4] = {Top, Top, Bottom, Bottom};
// For each corner, the two candidates are the sides that meet there, so an arc's owner is either
// the side just drawn or the next one.
constexpr DrawSide kVerticalOwner[4] = {Left, Right, Right, Left};

// One side as it will be drawn: width in device units, from and to in clockwise direction and
// already shortened by the corner arcs.
struct SideLook {
    bool visible;
    bool flat;
    std::int32_t type;
    std::uint32_t colour;
    std::int32_t width;
    KTPoint from, to;
};

// The four Bezier points of one corner, clockwise: arc[0] lies on the side before the corner and
// arc[3] on the side after it. The points mean nothing while rounded is false.
struct CornerArc {
    bool rounded = false;
    std::array<KTPoint, 4> arc{};
};

std::int32_t DrawnType(std::uint32_t type)
{
    // A wave side or arc takes the solid pattern.
    return type == wrLINETYPE_WAVE ? wrLINETYPE_SOLID : std::int32_t(type);
}

// Tells whether a side can carry on the dash pattern of the run before it. Colour and visibility
// are left out on purpose: they are set per run and do not break the pattern.
bool Matches(const WRStroke& run, const SideLook& s)
{
    return run.penWidth == s.width && run.flat == s.flat && run.lineType == s.type;
}

// Gives the run the side's look and starts its pattern from the beginning at the given point, the
// counterpart of ContinueFrom for a side whose look differs from the previous run.
void Fresh(WRStroke& run, const SideLook& look, std::int32_t unitFloor, KTPoint start)
{
    run.penWidth = look.width;
    run.flat = look.flat;
    run.lineType = look.type;
    run.SetPattern(look.type, unitFloor);
    run.ResetPattern();
    run.Start(start);
}

} // namespace

namespace {

// The box of the ellipse that rounds corner c (in drawing order), or
// nothing when the corner is square.
std::optional<KTRect> CornerBox(const WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s, int c)
{
    const std::int64_t W = std::llabs(std::int64_t(r.right) - r.left), H = std::llabs(std::int64_t(r.bottom) - r.top);
    // A rectangle without width or height has no room for an arc, so its corners count as square.
    if (W == 0 || H == 0)
        return std::nullopt;
    const int bc = kCornerInBlock[c];
    // round[] holds BLX, BLY, BRX, BRY, TLX, TLY, TRX, TRY.
    const std::int32_t hx = MulDiv(s.round[2 * bc], drawer.resX(), 508000);
    const std::int32_t hy = MulDiv(s.round[2 * bc + 1], drawer.resY(), 508000);
    // Half the box is limited to half the rectangle, so neighbouring arcs cannot overlap. A radius
    // of 254000 at 96 dpi gives hx = 48 and a box 96 wide; in a rectangle only 61 wide it becomes
    // 61. Negative values count as 0, which makes the corner square.
    const std::int32_t bw = std::int32_t(std::min(double(std::max(hx, 0)), W / 2.0) * 2 + 0.5);
    const std::int32_t bh = std::int32_t(std::min(double(std::max(hy, 0)), H / 2.0) * 2 + 0.5);
    if (bw == 0 || bh == 0)
        return std::nullopt;
    // Each box touches its own corner of the rectangle, so that quarter c of the ellipse ends
    // exactly on the two sides meeting there.
    switch (c) {
    case TL: return KTRect{r.left, r.top, r.left + bw, r.top + bh};
    case TR: return KTRect{r.right - bw, r.top, r.right, r.top + bh};
    case BR: return KTRect{r.right - bw, r.bottom - bh, r.right, r.bottom};
    default: return KTRect{r.left, r.bottom - bh, r.left + bw, r.bottom};
    }
}

// Uses the same test as BuildOutline, so GetOutlineRegion takes its short way only when no arc
// would be built.
bool AnyCornerRounded(const WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s)
{
    for (int c = 0; c < 4; ++c)
        if (CornerBox(drawer, r, s, c))
            return true;
    return false;
}

} // namespace

// Builds the chain in this order: the top left arc if the top owns it, then each side followed by
// the arc after it, and the top left arc last if the left side owns it. The four sides are pushed
// even when hidden, so an empty result means failure.
std::vector<WRStroke> BuildOutline(const WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s)
{
    const std::int32_t resX = drawer.resX(), resY = drawer.resY();
    // The smallest pattern unit is about one point in device units, taken from the coarser axis
    // and at least 1: 96 dpi gives 1, 600 dpi gives 8.
    const std::int32_t unitFloor = std::max<std::int32_t>(1, std::int32_t(std::min(resX, resY) / 72.0 + 0.5));

    CornerArc corners[4];
    for (int c = 0; c < 4; ++c) {
        const std::optional<KTRect> box = CornerBox(drawer, r, s, c);
        if (!box)
            continue;
        const auto e = BezierEllipse(*box);
        corners[c].rounded = true;
        for (int i = 0; i < 4; ++i)
            corners[c].arc[std::size_t(i)] = e[std::size_t(3 * c + i)];
    }
    // A side starts where the arc before it ends and stops where the next arc starts; at a square
    // corner both are the corner point itself.
    auto arcEnd = [&](int c, KTPoint square) { return corners[c].rounded ? corners[c].arc[3] : square; };
    auto arcStart = [&](int c, KTPoint square) { return corners[c].rounded ? corners[c].arc[0] : square; };
    const KTPoint lt{r.left, r.top}, rtp{r.right, r.top}, rb{r.right, r.bottom}, lb{r.left, r.bottom};

    SideLook sides[4];
    for (int d = 0; d < 4; ++d) {
        const int b = kSideInBlock[d];
        const bool horizontal = d == Top || d == Bottom;
        // A horizontal line's thickness runs vertically, so it is scaled with the vertical
        // resolution, and a vertical line's with the horizontal one. The end points are filled in
        // below.
        sides[d] = {s.visible[b] != 0, s.cap[b] == std::uint32_t(wrENDCAP_FLAT), DrawnType(s.type[b]), s.color[b],
                    MadeEven(PointsToDevice(s.width[b], horizontal ? resY : resX)), {}, {}};
    }
    sides[Top].from = arcEnd(TL, lt);
    sides[Top].to = arcStart(TR, rtp);
    sides[Right].from = arcEnd(TR, rtp);
    sides[Right].to = arcStart(BR, rb);
    sides[Bottom].from = arcEnd(BR, rb);
    sides[Bottom].to = arcStart(BL, lb);
    sides[Left].from = arcEnd(BL, lb);
    sides[Left].to = arcStart(TL, lt);

    // The owner lends the arc its colour and visibility. A selector of 1 picks the vertical side,
    // any other value the horizontal one.
    auto owner = [&](int c) {
        return s.roundSel[kCornerInBlock[c]] == 1 ? kVerticalOwner[c] : kHorizontalOwner[c];
    };

    std::vector<WRStroke> runs;
    try {
        // Four sides and four arcs are the most a chain can hold.
        runs.reserve(8);
        auto walkArc = [](WRStroke& run, const CornerArc& a) { run.WalkBezier(a.arc[1], a.arc[2], a.arc[3]); };
        // TL arc owned by the top opens the chain.
        const bool tlFirst = corners[TL].rounded && owner(TL) == Top;
        if (tlFirst) {
            WRStroke arc;
            const SideLook& top = sides[Top];
            arc.colour = top.colour;
            arc.kind = top.visible ? RunBezier : RunHidden;
            Fresh(arc, top, unitFloor, corners[TL].arc[0]);
            walkArc(arc, corners[TL]);
            runs.push_back(std::move(arc));
        }
        // A hidden side is walked like a visible one and only marked RunHidden, so the chain stays
        // closed and the next side can continue its pattern.
        for (int d = Top; d <= Left; ++d) {
            const SideLook& side = sides[d];
            WRStroke run;
            // At the top a previous run can only be the top left arc, which already has the top's
            // look, so no comparison is needed there.
            const bool cont = !runs.empty() && (d == Top || Matches(runs.back(), side));
            if (cont) {
                run.ContinueFrom(runs.back());
                run.AppendCurrent();
            } else {
                Fresh(run, side, unitFloor, side.from);
            }
            run.colour = side.colour;
            run.kind = side.visible ? RunStraight : RunHidden;
            run.WalkSegment(side.to);
            runs.push_back(std::move(run));
            // The corner after this side (TR after the top, BR, BL).
            const int corner = d + 1;
            // After the left side the corner index would be 4. This test also keeps sides[d + 1]
            // below within the array; the top left corner is handled outside the loop.
            if (corner > BL || !corners[corner].rounded)
                continue;
            const SideLook& next = sides[d + 1];
            const SideLook& own = sides[owner(corner)];
            WRStroke arc;
            // The arc continues the side just drawn if that side owns it or if the next side looks
            // the same. Otherwise the next side owns it with another look, so the pattern starts
            // anew at the arc and the next side then continues from it.
            if (owner(corner) == d || Matches(runs.back(), next)) {
                arc.ContinueFrom(runs.back());
                arc.AppendCurrent();
            } else {
                Fresh(arc, next, unitFloor, corners[corner].arc[0]);
            }
            arc.colour = own.colour;
            arc.kind = own.visible ? RunBezier : RunHidden;
            walkArc(arc, corners[corner]);
            runs.push_back(std::move(arc));
        }
        // The left side owns this arc, and its run is the last in the list, so the arc closes the
        // chain with the left side's pattern.
        if (corners[TL].rounded && !tlFirst) {
            WRStroke arc;
            arc.ContinueFrom(runs.back());
            arc.AppendCurrent();
            arc.colour = sides[Left].colour;
            arc.kind = sides[Left].visible ? RunBezier : RunHidden;
            walkArc(arc, corners[TL]);
            runs.push_back(std::move(arc));
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    // One failed run makes the whole outline unusable, as a chain with a gap could neither be
    // stroked properly nor enclose a region.
    for (const WRStroke& run : runs)
        if (run.failed)
            return {};
    return runs;
}

// ------------------------------------------------------------------ border

namespace {

WRResult StrokeOutline(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s)
{
    std::vector<WRStroke> runs = BuildOutline(drawer, r, s);
    if (runs.empty())
        return WR_E_NOOWNER;
    return drawer.StrokeRuns(runs) ? WR_OK : WR_E_NOOWNER;
}

// One pass of a double border: the rectangle grown (or shrunk, negative
// amounts) by (ox, oy), the corners following half the change.
WRResult DoublePass(WRDrawer& drawer, const KTRect& r, WRBorderStyle copy, float width, std::int32_t ox,
                    std::int32_t oy, const bool (&drawn)[4])
{
    // The style is a private copy, so it can be changed here. Sides taking part become solid lines
    // of the given width but keep their own visible flag; the others are hidden.
    for (int b = 0; b < 4; ++b) {
        if (drawn[b]) {
            copy.type[b] = wrLINETYPE_SOLID;
            copy.width[b] = width;
        } else {
            copy.visible[b] = 0;
        }
    }
    const std::int64_t oldW = std::int64_t(r.right) - r.left, oldH = std::int64_t(r.bottom) - r.top;
    if (oldW == 0 || oldH == 0)
        return WR_OK;   // grows into nothing
    KTRect n{r.left - ox, r.top - oy, r.right + ox, r.bottom + oy};
    // Shrinking by more than half the size would turn the rectangle inside out, so it collapses to
    // its middle: 0 to 10 shrunk by 8 would give 8 to 2 and becomes 5 to 5.
    if (n.left > n.right)
        n.left = n.right = std::int32_t((std::int64_t(r.left) + r.right) / 2);
    if (n.top > n.bottom)
        n.top = n.bottom = std::int32_t((std::int64_t(r.top) + r.bottom) / 2);
    // Half the real change in size, measured after the collapse above: in that example -5 and not
    // -8.
    const float dx = float(std::llabs(std::int64_t(n.right) - n.left) - std::llabs(oldW)) / 2.0f;
    const float dy = float(std::llabs(std::int64_t(n.bottom) - n.top) - std::llabs(oldH)) / 2.0f;
    // Converts device units back to the units of round[]: a change of 3 at 96 dpi is 7937.5 and
    // becomes 7938.
    const std::int32_t ux = RoundHalfAway(double(dx * 254000.0f / float(drawer.resX())));
    const std::int32_t uy = RoundHalfAway(double(dy * 254000.0f / float(drawer.resX())));
    // A damaged record's radius (any 32-bit value) stays in range as it grows.
    const auto grown = [](std::int32_t radius, std::int32_t by) {
        return std::int32_t(std::clamp<std::int64_t>(std::int64_t(radius) + by, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    // A zero entry is left alone so that a square corner stays square when the rectangle grows. An
    // entry that shrinks below zero is drawn square by CornerBox.
    for (int i = 0; i < 8; i += 2) {
        if (copy.round[i] != 0)
            copy.round[i] = grown(copy.round[i], ux);
        if (copy.round[i + 1] != 0)
            copy.round[i + 1] = grown(copy.round[i + 1], uy);
    }
    return StrokeOutline(drawer, n, copy);
}

// Draws the first line outside the rectangle's edge and the second inside it, each moved by its
// own fraction of the full width. The width in points is converted per axis, so w = 3 at 96 dpi
// gives 4 units. The second pass is skipped if the first fails.
WRResult DoubleBorder(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s, std::uint32_t type, float w,
                      const bool (&drawn)[4])
{
    const WRDoubleLine d = DoubleLineOf(type);
    const std::int32_t lx = std::int32_t(drawer.resX() * double(w) / 72 + 0.5);
    const std::int32_t ly = std::int32_t(drawer.resY() * double(w) / 72 + 0.5);
    const WRResult r1 = DoublePass(drawer, r, s, w * d.first.widthFactor, MulDiv(lx, d.first.num, d.first.den),
                                   MulDiv(ly, d.first.num, d.first.den), drawn);
    if (r1 != WR_OK)
        return r1;
    return DoublePass(drawer, r, s, w * d.second.widthFactor, -MulDiv(lx, d.second.num, d.second.den),
                      -MulDiv(ly, d.second.num, d.second.den), drawn);
}

} // namespace

WRResult DrawBorder(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s)
{
    if (!drawer.Ready())
        return WR_E_NOSITE;
    struct Pair {
        std::uint32_t type;
        float width;
    };
    // Collects the different combinations of double type and width among the visible sides. Sides
    // sharing one are drawn together, so their two lines join at the corners.
    std::vector<Pair> pairs;
    for (int b : {SideTop, SideRight, SideBottom, SideLeft}) {
        if (!s.visible[b] || !IsDoubleLine(s.type[b]))
            continue;
        const Pair p{s.type[b], UsableWidth(s.width[b])};
        if (std::none_of(pairs.begin(), pairs.end(), [&](const Pair& q) { return q.type == p.type && q.width == p.width; }))
            pairs.push_back(p);
    }
    if (pairs.empty())
        return StrokeOutline(drawer, r, s);
    auto sideOf = [&](int b, const Pair& p) {
        return s.type[b] == p.type && UsableWidth(s.width[b]) == p.width;
    };
    if (pairs.size() == 1) {
        bool all = true;
        for (int b = 0; b < 4; ++b)
            all = all && s.visible[b] && sideOf(b, pairs[0]);
        // Four visible sides with the same double look need no further pass, as no single line is
        // left to draw.
        if (all) {
            const bool drawn[4] = {true, true, true, true};
            return DoubleBorder(drawer, r, s, pairs[0].type, pairs[0].width, drawn);
        }
    }
    for (const Pair& p : pairs) {
        bool drawn[4];
        // Visibility is not asked here: DoublePass never switches a side on, so a hidden side with
        // a matching look stays hidden.
        for (int b = 0; b < 4; ++b)
            drawn[b] = sideOf(b, p);
        DoubleBorder(drawer, r, s, p.type, p.width, drawn);
    }
    // The last pass draws the single lines, with the double sides hidden because they are already
    // painted.
    WRBorderStyle plain = s;
    for (int b = 0; b < 4; ++b)
        if (IsDoubleLine(plain.type[b]))
            plain.visible[b] = 0;
    return StrokeOutline(drawer, r, plain);
}

// ------------------------------------------------------------------ backgrounds

Region GetOutlineRegion(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s)
{
    if (!drawer.Ready())
        return {};
    if (!AnyCornerRounded(drawer, r, s)) {
        // The chain of four straight sides the outline's runs would trace.
        ob::gdi::Path path;
        path.MoveTo(QPoint(r.left, r.top));
        path.LineTo(QPoint(r.right, r.top));
        path.LineTo(QPoint(r.right, r.bottom));
        path.LineTo(QPoint(r.left, r.bottom));
        path.LineTo(QPoint(r.left, r.top));
        return Region::FromPath(*drawer.target(), path);
    }
    // The region depends on the shape alone, so width, pattern and visibility are made neutral.
    // The rounding stays, and BuildOutline gives the same geometry as for the border.
    WRBorderStyle shape = s;
    for (int b = 0; b < 4; ++b) {
        shape.width[b] = 0;
        shape.type[b] = wrLINETYPE_SOLID;
        shape.visible[b] = 1;
    }
    return drawer.OutlineRegion(BuildOutline(drawer, r, shape));
}

namespace {

// One row per mesh type from 13 to 16; FillDots picks row meshType - 13, so its range check and
// this table must change together.
constexpr std::uint8_t kDots[4][8] = {
    {0xFF, 0xBB, 0xFF, 0xFF, 0xFF, 0xEE, 0xFF, 0xFF},
    {0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE},
    {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE},
    {0xDD, 0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA},
};

// A QRect made from two points includes the second one, while the right and bottom of a KTRect lie
// outside. An edge from 0 to 10 must therefore end at 9 to stay 10 wide.
QRect Logical(const KTRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The inner points of a walk of an edge: every point but the first and last.
struct EdgeWalk {
    WRStroke stroke;
    std::vector<KTPoint> Inner() const
    {
        if (stroke.points.size() <= 2)
            return {};
        return {stroke.points.begin() + 1, stroke.points.end() - 1};
    }
};

// Marks an edge every s units by walking it with a dash and gap of s. With carried, the spacing
// goes on around the corner from the previous edge; otherwise startRemaining sets the distance to
// the first mark, and -1 means a full step.
EdgeWalk Walk(KTPoint from, KTPoint to, std::int32_t s, const WRStroke* carried = nullptr, std::int32_t startRemaining = -1)
{
    EdgeWalk w;
    if (carried)
        w.stroke.ContinueFrom(*carried);
    else {
        w.stroke.SetDashes({s, s});
        w.stroke.ResetPattern();
        if (startRemaining >= 0)
            w.stroke.remaining = startRemaining;
    }
    w.stroke.Start(from);
    w.stroke.WalkSegment(to);
    return w;
}

// Each pair of consecutive points in lines is one segment. Marks without a partner are dropped, so
// the count stays even, as StrokeHatch needs.
void Join(const std::vector<KTPoint>& a, const std::vector<KTPoint>& b, std::vector<KTPoint>& lines)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        lines.push_back(a[i]);
        lines.push_back(b[i]);
    }
}

void Append(std::vector<KTPoint>& to, const std::vector<KTPoint>& more) { to.insert(to.end(), more.begin(), more.end()); }

// Pairs marks at equal distance from the top left corner, one way along top and right, the other
// along left and bottom. In a box 10 by 7 with s = 4, (8,0) joins (1,7) and (10,2) joins (5,7).
// Carrying the pattern around the corners keeps the lines at 45 degrees.
void RisingDiagonals(const KTRect& r, std::int32_t s, std::vector<KTPoint>& lines)
{
    const KTPoint lt{r.left, r.top}, rt{r.right, r.top}, lb{r.left, r.bottom}, rb{r.right, r.bottom};
    const EdgeWalk top = Walk(lt, rt, s), right = Walk(rt, rb, s, &top.stroke);
    const EdgeWalk left = Walk(lt, lb, s), bottom = Walk(lb, rb, s, &left.stroke);
    std::vector<KTPoint> a = top.Inner(), b = left.Inner();
    Append(a, right.Inner());
    Append(b, bottom.Inner());
    Join(a, b, lines);
}

void FallingDiagonals(const KTRect& r, std::int32_t s, std::vector<KTPoint>& lines)
{
    const KTPoint lt{r.left, r.top}, rt{r.right, r.top}, lb{r.left, r.bottom}, rb{r.right, r.bottom};
    const EdgeWalk top = Walk(lt, rt, s);
    // The distance from the last mark on the top edge to the right corner. The right edge starts
    // with it, so its first mark lies on the diagonal of that last top mark: 10 wide with s = 4
    // has the mark at 8, and delta is 2.
    const std::int32_t delta = s - top.stroke.remaining;
    const EdgeWalk left = Walk(lt, lb, s);
    const EdgeWalk right = Walk(rt, rb, s, nullptr, delta);
    const EdgeWalk bottom = Walk(rb, lb, s, &right.stroke);
    std::vector<KTPoint> a;
    const auto& tp = top.stroke.points;
    // The top marks are taken from right to left, without the end point but with the corner at
    // index 0, as a line starts there too. In a box 10 by 7 this pairs (8,0) with (10,2), (4,0)
    // with (10,6) and (0,0) with (7,7).
    for (std::size_t i = tp.size() >= 2 ? tp.size() - 1 : 0; i-- > 0;)
        a.push_back(tp[i]);
    Append(a, left.Inner());
    std::vector<KTPoint> b = right.Inner();
    Append(b, bottom.Inner());
    Join(a, b, lines);
}

} // namespace

// Odd types are narrow, even ones wide: 1 and 2 vertical, 3 and 4 horizontal, 5 and 6 both, 7 and
// 8 rising, 9 and 10 falling, 11 and 12 both diagonals. On failure the lines are not to be used.
bool BuildHatch(const KTRect& r, std::uint32_t meshType, std::int32_t resX, std::vector<KTPoint>& lines)
{
    if (meshType < 1 || meshType > 12)
        return false;
    const bool wide = meshType % 2 == 0;
    std::int32_t s = 0;
    if (meshType <= 6)
        s = MulDiv(wide ? 4 : 3, resX, 96);
    else
        s = std::int32_t(resX * (wide ? 5.64 : 4.23) / 96 + 0.5);
    s = std::max<std::int32_t>(s, 1);   // below 16 dpi the spacing would never advance
    lines.clear();
    try {
        const KTPoint lt{r.left, r.top}, rt{r.right, r.top}, lb{r.left, r.bottom};
        const bool vertical = meshType <= 2 || meshType == 5 || meshType == 6;
        const bool horizontal = (meshType >= 3 && meshType <= 6);
        if (vertical)
            for (KTPoint p : Walk(lt, rt, s).Inner()) {
                lines.push_back(p);
                lines.push_back({p.x, r.bottom});
            }
        if (horizontal)
            for (KTPoint p : Walk(lt, lb, s).Inner()) {
                lines.push_back(p);
                lines.push_back({r.right, p.y});
            }
        if (meshType == 7 || meshType == 8 || meshType == 11 || meshType == 12)
            RisingDiagonals(r, s, lines);
        if (meshType == 9 || meshType == 10 || meshType == 11 || meshType == 12)
            FallingDiagonals(r, s, lines);
    } catch (const std::bad_alloc&) {
        lines.clear();
        return false;
    }
    return true;
}

bool StrokeHatch(DeviceContext& dc, const std::vector<KTPoint>& lines, std::uint32_t colour)
{
    std::vector<QPoint> points;
    points.reserve(lines.size());
    for (const KTPoint& p : lines)
        points.emplace_back(p.x, p.y);
    // Every polyline has exactly two points, so there are half as many counts as points.
    const std::vector<int> counts(lines.size() / 2, 2);
    return ob::gdi::PolyPolyline(dc, points.data(), counts.data(), int(counts.size()), colour);
}

bool FillDots(DeviceContext& dc, const KTRect& r, std::uint32_t meshType, std::uint32_t backColor,
              std::uint32_t meshColor)
{
    if (meshType < 13 || meshType > 16)
        return false;
    // The rectangle's top left corner is passed in device units as the pattern's origin.
    return ob::gdi::FillPattern(dc, Logical(r), kDots[meshType - 13], backColor, meshColor,
                                dc.LPtoDP(QPoint(r.left, r.top)));
}

WRResult FillByMesh(WRDrawer& drawer, const KTRect& r, std::uint32_t backColor, std::uint32_t meshType,
                    std::uint32_t meshColor)
{
    DeviceContext& dc = *drawer.target();
    if (meshType == 0)
        return dc.FillRect(Logical(r), backColor) ? WR_OK : WR_E_NOOWNER;
    if (meshType >= 13 && meshType <= 16)
        return FillDots(dc, r, meshType, backColor, meshColor) ? WR_OK : WR_E_NOOWNER;
    // The hatch covers only its lines, so the back colour goes down first. For an unknown type the
    // solid colour therefore remains even though BuildHatch refuses it.
    if (!dc.FillRect(Logical(r), backColor))
        return WR_E_NOOWNER;
    std::vector<KTPoint> lines;
    if (!BuildHatch(r, meshType, drawer.resX(), lines))
        return WR_E_NOOWNER;
    return StrokeHatch(dc, lines, meshColor) ? WR_OK : WR_E_NOOWNER;
}

WRResult FillBackground(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s, Region* regionOut)
{
    if (!drawer.Ready())
        return WR_E_NOSITE;
    // A transparent box paints nothing, but a caller asking for the region still needs it
    // computed. On the error returns regionOut is left untouched.
    if (s.backTransparence && !regionOut)
        return WR_OK;
    Region region = GetOutlineRegion(drawer, r, s);
    if (!region.IsValid())
        return WR_E_NOOWNER;
    WRResult result = WR_OK;
    if (!s.backTransparence) {
        DeviceContext& dc = *drawer.target();
        // The clip to the rounded outline must not outlast this fill, so the state is saved before
        // and restored after it, whether or not painting succeeded.
        const int level = dc.Save();
        ob::gdi::IntersectClip(dc, region);
        result = FillByMesh(drawer, r, s.backColor, s.meshType, s.meshColor);
        dc.Restore(level);
        // A mesh the pattern tables do not know paints the solid colour and
        // answers -1; a known one answers 0 once painted.
        if (s.meshType <= 16)
            result = WR_OK;
    }
    if (regionOut)
        *regionOut = region;
    return result;
}

// Fills the whole rectangle without clipping, so rounded corners are ignored, and passes on
// FillByMesh's result unchanged.
WRResult FillPlainBackground(WRDrawer& drawer, const KTRect& r, const WRBorderStyle& s)
{
    if (!drawer.Ready())
        return WR_E_NOSITE;
    if (s.backTransparence)
        return WR_OK;
    return FillByMesh(drawer, r, s.backColor, s.meshType, s.meshColor);
}

// ------------------------------------------------------------------ view entries

namespace {

// Must succeed before StyleOf is used: it is the only check that ctx.block is not null.
bool AttachFrom(WRDrawer& drawer, const WRDrawContext& ctx)
{
    if (!ctx.dc || !ctx.block)
        return false;
    drawer.Attach(ctx.dc, ctx.referenceDc, ctx.dpiX, ctx.dpiY, ctx.refDpiX, ctx.refDpiY);
    return true;
}

const WRBorderStyle& StyleOf(const WRDrawContext& ctx) { return *static_cast<const WRBorderStyle*>(ctx.block); }

} // namespace

WRResult DrawBoxShape(const WRDrawContext& ctx)
{
    WRDrawer drawer;
    if (!AttachFrom(drawer, ctx))
        return WR_E_INTERNAL;
    // The background comes first because the border is painted over its edge. The returned result
    // is the border's.
    FillBackground(drawer, ctx.rect, StyleOf(ctx));
    return DrawBorder(drawer, ctx.rect, StyleOf(ctx));
}

WRResult DrawBoxBackground(const WRDrawContext& ctx)
{
    WRDrawer drawer;
    if (!AttachFrom(drawer, ctx))
        return WR_E_INTERNAL;
    return FillBackground(drawer, ctx.rect, StyleOf(ctx));
}

WRResult DrawBoxBorder(const WRDrawContext& ctx)
{
    WRDrawer drawer;
    if (!AttachFrom(drawer, ctx))
        return WR_E_INTERNAL;
    return DrawBorder(drawer, ctx.rect, StyleOf(ctx));
}

// Answers a default Region if the context has no device context or style block.
Region GetBoxClipRegion(const WRDrawContext& ctx)
{
    WRDrawer drawer;
    if (!AttachFrom(drawer, ctx))
        return {};
    return GetOutlineRegion(drawer, ctx.rect, StyleOf(ctx));
}

} // namespace wr
