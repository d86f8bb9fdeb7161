/*
 * Turns a line style in points into dash-patterned or zigzag runs of device points and strokes
 * them through GDI paths. A line request picks a pen width and dash unit from the resolution,
 * builds a run by walking from the current point, and passes it to the stroking step; a double
 * line becomes two offset solid lines that take the same route. A run carries its dash position
 * and current point, so a following run can continue the pattern where the last one stopped.
 * Attach must come before drawing, and within a run the pen width, pattern, reset, start point and
 * walk must follow in that order.
 */
#include "WRDrawer.h"

#include "WRDrawContext.h"
#include "WRHelpers.h"
#include "WRStyles.h"

#include "DeviceContext.h"
#include "Paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace wr {

using ob::gdi::DeviceContext;

// ------------------------------------------------------------------ unit rules

float UsableWidth(float points)
{
    // Written as a negated comparison because NaN fails every comparison; testing points <= 0
    // would let it through.
    if (!(points > 0.0f))
        return 0.0f;   // NaN and negatives
    return std::min(points, 50.0f);
}

std::int32_t PointsToDevice(float points, std::int32_t res)
{
    // The width is clamped before the cast, since converting NaN or a huge value to an integer is
    // undefined. At 96 dpi, 1.5 points gives 2.0 + 0.5, cut to 2.
    return std::int32_t(double(UsableWidth(points)) * res / 72.0 + 0.5);
}

std::int32_t MadeEven(std::int32_t v) { return v + v % 2; }

std::int32_t PixelsPerPoint(std::int32_t res) { return std::max<std::int32_t>(1, std::int32_t(res / 72.0 + 0.5)); }

KTPoint RoundPoint(double x, double y) { return {RoundHalfAway(x), RoundHalfAway(y)}; }

// Any type other than DOUBLE2 and DOUBLE3 gets two thin lines. In the mixed types the order of the
// pair decides which side of the line the thick one lies on.
WRDoubleLine DoubleLineOf(std::uint32_t type)
{
    constexpr WRDoublePass thin{0.1f, 9, 20}, thick{0.6f, 3, 10};
    switch (type) {
    case wrLINETYPE_DOUBLE2: return {thin, thick};
    case wrLINETYPE_DOUBLE3: return {thick, thin};
    default: return {thin, thin};
    }
}

// ------------------------------------------------------------------ runs

void WRStroke::SetPattern(std::int32_t type, std::int32_t unitFloor)
{
    // Entries scale with the pen so that gaps stay visible beside a wide stroke, and the floor of
    // 1 keeps each entry above zero. With pen width 4 and floor 2, DASH becomes {24, 8}.
    const std::int32_t u = std::max({penWidth, unitFloor, std::int32_t(1)});
    // Even entries are drawn and odd ones are gaps, so each list has an even length and wraps from
    // a gap back to a dash.
    switch (type) {
    case wrLINETYPE_DASH: dashes = {6 * u, 2 * u}; break;
    case wrLINETYPE_DOT: dashes = {2 * u, 2 * u}; break;
    case wrLINETYPE_DASHDOT: dashes = {6 * u, 2 * u, 2 * u, 2 * u}; break;
    case wrLINETYPE_DASHDOT2: dashes = {6 * u, 2 * u, 2 * u, 2 * u, 2 * u, 2 * u}; break;
    default: dashes.clear(); break;
    }
}

// Call after the pattern is set, because the first entry is loaded from it. An empty list leaves
// remaining at 0, which the walks never read for a solid run.
void WRStroke::ResetPattern()
{
    dashIndex = 0;
    penUpParity = 0;
    remaining = dashes.empty() ? 0 : dashes[0];
}

// The kind and the points are not taken over: the caller sets the kind and appends the first point
// itself, for instance with AppendCurrent.
void WRStroke::ContinueFrom(const WRStroke& p)
{
    colour = p.colour;
    penWidth = p.penWidth;
    flat = p.flat;
    lineType = p.lineType;
    dashIndex = p.dashIndex;
    remaining = p.remaining;
    dashes = p.dashes;
    curX = p.curX;
    curY = p.curY;
    // When the previous run stopped inside a gap, the new run's first piece must be a pen-up move,
    // so the parity flips and odd points become moves instead of lines.
    penUpParity = (remaining != 0 && dashIndex % 2 == 1) ? 1 : 0;
}

// Failure is recorded in a flag instead of thrown. The walking loops test it to stop, and the
// points gathered so far stay in the list.
void WRStroke::Append(KTPoint p)
{
    if (points.size() >= kMaxRunPoints) {
        failed = true;
        return;
    }
    try {
        points.push_back(p);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
}

void WRStroke::Start(KTPoint p)
{
    curX = p.x;
    curY = p.y;
    Append(p);
}

void WRStroke::AppendCurrent() { Append(RoundPoint(curX, curY)); }

namespace {

int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Needs a non-empty pattern, since the index is taken modulo its size.
void AdvanceDash(WRStroke& s)
{
    s.dashIndex = (s.dashIndex + 1) % std::int32_t(s.dashes.size());
    s.remaining = s.dashes[std::size_t(s.dashIndex)];
}

} // namespace

// Appends one point per dash boundary plus the end point. A line from 0 to 20 with dashes {6, 2}
// yields 0, 6, 8, 14, 16, 20 and leaves 2 units of the third dash for the next segment.
void WRStroke::WalkSegment(KTPoint e)
{
    if (dashes.empty()) {
        Append(e);
        curX = e.x;
        curY = e.y;
        return;
    }
    const double x0 = curX, y0 = curY;
    const double dx = e.x - x0, dy = e.y - y0;
    const int sx = Sign(dx), sy = Sign(dy);
    // The line is solved along its longer axis, so the slope k stays within -1 to 1 and no
    // division by a tiny difference occurs.
    const bool flatter = std::fabs(dy) <= std::fabs(dx);
    double k = 0, b = 0;
    if (dx != 0 && dy != 0) {
        if (flatter) {
            k = dy / dx;
            b = y0 - x0 * k;
        } else {
            k = dx / dy;
            b = x0 - y0 * k;
        }
    }
    const double norm = std::sqrt(1 + k * k);
    // The position stays unrounded through the loop, and only the appended points are rounded, so
    // rounding errors do not add up over many dashes.
    double x = x0, y = y0;
    while (!failed) {
        const double d = std::hypot(e.x - x, e.y - y);
        const double step = std::min(d, double(remaining));
        remaining -= std::int32_t(step + 0.5);
        if (flatter) {
            // One unit along the line covers 1 / norm of the major axis. A k of 0 means an
            // axis-parallel line, where the step is used directly.
            x = k == 0 ? x + sx * step : x + sx * step / norm;
            y = sy == 0 ? y : k * x + b;
        } else {
            y = k == 0 ? y + sy * step : y + sy * step / norm;
            x = sx == 0 ? x : k * y + b;
        }
        const KTPoint p = RoundPoint(x, y);
        Append(p);
        curX = p.x;
        curY = p.y;
        // A remainder means the segment ended inside this entry. If the entry ended exactly at the
        // segment's end, the loop runs once more with distance 0 and appends the end point again;
        // that empty piece keeps the point parity in step with the dash index.
        if (remaining != 0)
            return;
        AdvanceDash(*this);
    }
}

namespace {

struct PointF {
    double x, y;
};
using Cubic = std::array<PointF, 4>;

double Dist(PointF a, PointF b) { return std::hypot(a.x - b.x, a.y - b.y); }
PointF Mid(PointF a, PointF b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// de Casteljau at t: the first and the second part.
void Split(const Cubic& c, double t, Cubic& first, Cubic& second)
{
    const PointF a = Mid(c[0], c[1], t), b = Mid(c[1], c[2], t), d = Mid(c[2], c[3], t);
    const PointF e = Mid(a, b, t), f = Mid(b, d, t), g = Mid(e, f, t);
    first = {c[0], a, e, g};
    second = {g, f, d, c[3]};
}

// The parameter at which the arc length from the start reaches the target:
// flat pieces are taken whole while they fit, the others halved.
struct ArcSearch {
    // Length to cover, in device units; accumulated is the length taken so far and t the matching
    // share of the curve's parameter range.
    double target;
    double accumulated = 0;
    double t = 0;
    bool done = false;

    // Visits pieces from start to end, so t is the sum of the widths taken. For an evenly spaced
    // straight curve of length 10 and target 6, the first half gives 5 at t = 0.5; then a piece of
    // 1.25 gives 6.25 at t = 0.625, within half a unit, and the search is done.
    void visit(const Cubic& c, int depth)
    {
        if (done)
            return;
        const double polygon = Dist(c[0], c[1]) + Dist(c[1], c[2]) + Dist(c[2], c[3]);
        const double chord = Dist(c[0], c[3]);
        // Very deep pieces are taken whole: the curve's numbers are not usable.
        if ((polygon - chord <= 0.5 || depth >= 48 || !std::isfinite(polygon))
            && (accumulated + polygon <= target + 0.5 || depth >= 48 || !std::isfinite(polygon))) {
            // A piece at this depth spans 2^-depth of the parameter range. If the target lies
            // beyond the end of the curve, the pieces add up to exactly 1.
            t += std::ldexp(1.0, -depth);
            accumulated += std::isfinite(polygon) ? polygon : 0;
            if (std::fabs(accumulated - target) <= 0.5)
                done = true;
            return;
        }
        Cubic a, b;
        Split(c, 0.5, a, b);
        visit(a, depth + 1);
        if (!done)
            visit(b, depth + 1);
    }
};

} // namespace

// The curved counterpart of WalkSegment: each dash entry cuts off the front of the curve and
// appends it as three Bezier points, and the rest is walked with the next entry.
void WRStroke::WalkBezier(KTPoint c1, KTPoint c2, KTPoint end)
{
    if (dashes.empty()) {
        Append(c1);
        Append(c2);
        Append(end);
        curX = end.x;
        curY = end.y;
        return;
    }
    Cubic curve{PointF{curX, curY}, PointF{double(c1.x), double(c1.y)}, PointF{double(c2.x), double(c2.y)},
                PointF{double(end.x), double(end.y)}};
    while (!failed) {
        double correction = 0;
        ArcSearch search{double(std::uint32_t(remaining))};
        // For an entry of one or two units, the rounding of the start point is as large as the
        // entry itself. The target is therefore shifted by how much farther the true start lies
        // from the end than the rounded one, and the shift is taken out again when the length is
        // booked.
        if (remaining <= 2) {
            const KTPoint r0 = RoundPoint(curve[0].x, curve[0].y);
            correction = Dist(curve[0], curve[3]) - Dist(PointF{double(r0.x), double(r0.y)}, curve[3]);
            search.target += correction;
        }
        search.visit(curve, 0);
        const double t = std::min(search.t, 1.0);
        Cubic first, second;
        Split(curve, t, first, second);
        const KTPoint last = RoundPoint(first[3].x, first[3].y);
        Append(RoundPoint(first[1].x, first[1].y));
        Append(RoundPoint(first[2].x, first[2].y));
        Append(last);
        curX = last.x;
        curY = last.y;
        // The rest is kept unrounded, so the curve's shape does not drift as pieces are cut off.
        curve = second;
        // A search that reached its target inside the curve ends the entry
        // there, whatever the rounding of the length says.
        if (search.done && t < 1.0)
            remaining = 0;
        else
            remaining -= std::int32_t(search.accumulated - correction + 0.5);
        if (remaining != 0)
            return;
        AdvanceDash(*this);
    }
}

// The dash list is not compared. The kind is, so a straight side and an arc never share a path
// even with equal pens.
bool WRStroke::SamePen(const WRStroke& o) const
{
    return kind == o.kind && penWidth == o.penWidth && flat == o.flat && colour == o.colour && lineType == o.lineType;
}

// ------------------------------------------------------------------ drawer

void WRDrawer::Attach(KTDC target, KTDC reference, std::int32_t resX, std::int32_t resY, std::int32_t refResX,
                      std::int32_t refResY)
{
    target_ = DeviceContext::FromHandle(target);
    // Without a reference context the target serves as both, and missing reference resolutions
    // fall back to the target's, which turns scaling off in StrokeRuns.
    reference_ = reference ? DeviceContext::FromHandle(reference) : target_;
    resX_ = resX > 0 ? resX : 96;
    resY_ = resY > 0 ? resY : 96;
    refResX_ = refResX > 0 ? refResX : resX_;
    refResY_ = refResY > 0 ? refResY : resY_;
}

// Adds a run from its second point on: the path must already stand at the first one, put there by
// the caller or by the end of the previous run.
void WRDrawer::AddRun(ob::gdi::Path& path, const WRStroke& run, bool scale) const
{
    const std::size_t n = run.points.size();
    if (n == 0)
        return;
    auto at = [&](std::size_t i) {
        const KTPoint p = run.points[i];
        if (!scale)
            return QPoint(p.x, p.y);
        // Reference units to target units: 300 at 600 dpi becomes 48 at 96 dpi.
        return QPoint(MulDiv(p.x, resX_, refResX_), MulDiv(p.y, resY_, refResY_));
    };
    switch (run.kind) {
    case RunHidden: path.MoveTo(at(n - 1)); break;
    case RunStraight:
        for (std::size_t i = 1; i < n; ++i) {
            // With parity 0 the odd points end dashes and the even ones end gaps; with parity 1 it
            // is the reverse.
            if (std::int32_t(i % 2) == run.penUpParity)
                path.MoveTo(at(i));
            else
                path.LineTo(at(i));
        }
        break;
    case RunPolyline:
        for (std::size_t i = 1; i < n; ++i)
            path.LineTo(at(i));
        break;
    case RunBezier:
        for (std::size_t i = 1; i + 3 <= n; i += 3) {
            // Pieces start at 1, 4, 7 and so on. As three is odd, the parity of i alternates from
            // piece to piece, so the test for straight runs works here too.
            if (std::int32_t(i % 2) == run.penUpParity) {
                path.MoveTo(at(i + 2));
            } else {
                const QPoint piece[3] = {at(i), at(i + 1), at(i + 2)};
                path.PolyBezierTo(piece, 3);
            }
        }
        break;
    default: break;
    }
}

bool WRDrawer::StrokeRuns(std::vector<WRStroke>& runs)
{
    if (!Ready())
        return false;
    const std::size_t n = runs.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    // A closed outline whose last and first runs share a solid pen is drawn
    // as one path through the closing corner: the trailing runs equal to the
    // last come first.
    if (n > 3) {
        const WRStroke& r0 = runs[0];
        const WRStroke& rl = runs[n - 1];
        const auto straight = std::count_if(runs.begin(), runs.end(), [](const WRStroke& r) { return r.kind == RunStraight; });
        const bool allEqual = std::all_of(runs.begin(), runs.end(), [&](const WRStroke& r) { return r.SamePen(r0); });
        // Runs with one common pen need no reordering, as they already share a path.
        if (straight <= 4 && !allEqual && r0.kind == RunStraight && r0.lineType == wrLINETYPE_SOLID
            && rl.kind == RunStraight && rl.lineType == wrLINETYPE_SOLID && rl.penWidth == r0.penWidth
            && rl.flat == r0.flat && rl.colour == r0.colour) {
            std::size_t first = n - 1;
            // With pens A B B A, first is 3 and the order becomes 3, 0, 1, 2, so the corner
            // between the last side and the first gets a proper join instead of two line ends.
            while (first > 1 && runs[first - 1].SamePen(runs[first]))
                --first;
            order.clear();
            for (std::size_t i = first; i < n; ++i)
                order.push_back(i);
            for (std::size_t i = 0; i < first; ++i)
                order.push_back(i);
        }
    }
    const bool scale = resX_ != refResX_ || resY_ != refResY_;
    bool ok = true;
    ob::gdi::Path path;
    bool fresh = true;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const WRStroke& run = runs[order[k]];
        if (run.failed)
            ok = false;
        if (fresh && !run.points.empty()) {
            const KTPoint p = run.points[0];
            path = ob::gdi::Path();
            path.MoveTo(scale ? QPoint(MulDiv(p.x, resX_, refResX_), MulDiv(p.y, resY_, refResY_)) : QPoint(p.x, p.y));
        }
        fresh = false;
        AddRun(path, run, scale);
        // Neighbouring runs with the same pen stay in one path, which lets the pen join their
        // corners and avoids end caps there.
        const bool joins = k + 1 < order.size() && runs[order[k + 1]].SamePen(run);
        if (joins)
            continue;
        ob::gdi::GeometricPen pen{run.colour, run.penWidth, run.flat};
        if (run.lineType == wrLINETYPE_WAVE) {
            // For a wave, penWidth was spent as the amplitude of the zigzag, so the stroke itself
            // is half a point wide: 1 unit at 96 dpi, 4 at 600.
            pen.width = std::int32_t(resY_ * 0.5 / 72 + 0.5);
            pen.flat = false;
        }
        // A failed stroke does not stop the loop; the remaining runs are still drawn and the
        // result reports the failure.
        if (!path.IsEmpty() && !ob::gdi::StrokePath(*target_, path, pen))
            ok = false;
        fresh = true;
    }
    return ok;
}

// Each run must start where the one before it ended, because the first point of later runs is not
// added. One failed run empties the result, as a partial chain would enclose the wrong area.
ob::gdi::Region WRDrawer::OutlineRegion(const std::vector<WRStroke>& runs) const
{
    if (!target_ || runs.empty() || runs[0].points.empty())
        return {};
    ob::gdi::Path path;
    path.MoveTo(QPoint(runs[0].points[0].x, runs[0].points[0].y));
    for (const WRStroke& r : runs) {
        if (r.failed)
            return {};
        AddRun(path, r, false);
    }
    return ob::gdi::Region::FromPath(*target_, path);
}

// ------------------------------------------------------------------ lines

namespace {

// Perpendicular magnitudes of length a for a segment (dx, dy).
void Perpendicular(double dx, double dy, double a, std::int32_t& px, std::int32_t& py, bool roundAxes)
{
    const double adx = std::fabs(dx), ady = std::fabs(dy);
    const std::int32_t axis = roundAxes ? std::int32_t(a + 0.5) : std::int32_t(a);
    if (adx == 0) {
        px = axis;
        py = 0;
    } else if (ady == 0) {
        px = 0;
        py = axis;
    } else if (adx < ady) {
        const double q = ady / adx;
        py = std::int32_t(std::sqrt(a * a / (q * q + 1)) + 0.5);
        // The rounded py can exceed a, which would make the difference negative and the root NaN,
        // hence the clamp to 0.
        px = std::int32_t(std::sqrt(std::max(0.0, a * a - double(py) * py)) + 0.5);
    } else {
        const double q = adx / ady;
        px = std::int32_t(std::sqrt(a * a / (q * q + 1)) + 0.5);
        py = std::int32_t(std::sqrt(std::max(0.0, a * a - double(px) * px)) + 0.5);
    }
}

} // namespace

// Vertices alternate between two rails, A to B and D to C, half the amplitude to either side of
// the line. From (0, 0) to (20, 0) with a = 4 they are (0, -2), (4, 2), (8, -2), (12, 2), (16, -2)
// and (20, 2).
std::vector<KTPoint> WaveVertices(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t a)
{
    const std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
    std::int32_t px = 0, py = 0;
    Perpendicular(double(dx), double(dy), a, px, py, false);
    const std::int32_t hx = (px + 1) / 2, hy = (py + 1) / 2;
    const int sx = Sign(double(dx)), sy = Sign(double(dy));
    const KTPoint A{x1 + hx * sy, y1 - hy * sx}, B{x2 + hx * sy, y2 - hy * sx};
    const KTPoint D{x1 - hx * sy, y1 + hy * sx}, C{x2 - hx * sy, y2 + hy * sx};
    std::vector<KTPoint> v;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    const double initial = std::trunc(length) / std::max(a, 1) + 2;
    if (initial > double(kMaxRunPoints))
        return {};
    v.reserve(std::size_t(initial));
    v.push_back(A);
    const bool flat = std::llabs(dy) < std::llabs(dx);
    if (dx == 0 && dy == 0)
        return v;
    const std::int64_t ddx = std::int64_t(D.x) - A.x, ddy = std::int64_t(D.y) - A.y;
    // Advance along the major axis for a crossing from the A rail to the D rail (f1) and back
    // (f2). They are equal on axis-parallel lines and differ on sloped ones; their signs follow
    // the direction of the line.
    const std::int64_t f1 = flat ? ddy + ddx : ddy - ddx;
    const std::int64_t f2 = flat ? ddy - ddx : -ddy - ddx;
    if (f1 + f2 == 0)
        return {};   // no progress: nothing to draw
    for (std::int64_t i = 1;; ++i) {
        if (std::size_t(i) >= kMaxRunPoints)
            return {};
        const bool onD = i % 2 == 1;
        const KTPoint start = onD ? D : A, stop = onD ? C : B;
        // Vertex i has made i/2 rounded up outward crossings and i/2 rounded down return ones, so
        // i = 3 gives 2 * f1 + f2. Computing it from the start avoids accumulated error.
        const std::int64_t along = ((i - 1) / 2 + 1) * f1 + (i / 2) * f2;
        KTPoint p;
        if (flat) {
            const std::int64_t x = A.x + along;
            p = {std::int32_t(x), std::int32_t(MulDiv(std::int32_t(dy), std::int32_t(x), std::int32_t(dx))
                                               + (start.y - MulDiv(std::int32_t(dy), start.x, std::int32_t(dx))))};
            v.push_back(p);
            // Multiplying by the sign makes the test hold for both directions of travel.
            if ((x - stop.x) * sx >= 0)
                break;
        } else {
            const std::int64_t y = A.y + along;
            p = {std::int32_t(MulDiv(std::int32_t(dx), std::int32_t(y), std::int32_t(dy))
                              + (start.x - MulDiv(std::int32_t(dx), start.y, std::int32_t(dy)))),
                 std::int32_t(y)};
            v.push_back(p);
            if ((y - stop.y) * sy >= 0)
                break;
        }
    }
    // The last vertex goes onto the line joining the rail ends.
    KTPoint& last = v.back();
    // The last step usually overshoots, so it is cut back to where it meets the line B to C. With
    // the line above shortened to 18, the step from (16, -2) to (20, 2) is cut at (18, 0). The
    // axis-parallel cases are handled first to avoid dividing by zero.
    if (!(last.x == B.x && last.y == B.y) && !(last.x == C.x && last.y == C.y) && v.size() >= 2) {
        const KTPoint prev = v[v.size() - 2];
        const double zx = double(last.x) - prev.x, zy = double(last.y) - prev.y;
        const double lx = double(C.x) - B.x, ly = double(C.y) - B.y;
        double ix = last.x, iy = last.y;
        if (lx == 0 && zx != 0) {
            ix = B.x;
            iy = prev.y + zy * (ix - prev.x) / zx;
        } else if (ly == 0 && zy != 0) {
            iy = B.y;
            ix = prev.x + zx * (iy - prev.y) / zy;
        } else if (zx == 0 && lx != 0) {
            ix = prev.x;
            iy = B.y + ly * (ix - B.x) / lx;
        } else if (zy == 0 && ly != 0) {
            iy = prev.y;
            ix = B.x + lx * (iy - B.y) / ly;
        } else {
            const double den = zx * ly - zy * lx;
            if (den != 0) {
                const double s = ((B.x - prev.x) * ly - (B.y - prev.y) * lx) / den;
                ix = prev.x + s * zx;
                iy = prev.y + s * zy;
            }
        }
        last = RoundPoint(ix, iy);
    }
    return v;
}

bool WRDrawer::BuildLineRun(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                            const WRLineStyle& style, WRStroke& run) const
{
    // The thickness of a steep line spreads horizontally, so it is measured with the horizontal
    // resolution, and that of a flatter one with the vertical.
    const bool steep = std::llabs(std::int64_t(x2) - x1) < std::llabs(std::int64_t(y2) - y1);
    const std::int32_t res = steep ? resX_ : resY_;
    run.penWidth = MadeEven(PointsToDevice(style.lineWidth, res));
    const std::int32_t ppp = MadeEven(PixelsPerPoint(res));
    // Pen widths are even, so below 2 means 0: a wave without amplitude would have no zigzag and
    // is drawn as a solid line.
    std::int32_t type = std::int32_t(style.lineType);
    if (type == wrLINETYPE_WAVE && run.penWidth < 2)
        type = wrLINETYPE_SOLID;
    run.colour = style.lineColor;
    run.lineType = type;
    if (type == wrLINETYPE_WAVE) {
        run.flat = false;
        run.kind = RunPolyline;
        try {
            run.points = WaveVertices(x1, y1, x2, y2, run.penWidth);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (run.points.empty())
            return false;
        run.curX = run.points[0].x;
        run.curY = run.points[0].y;
        return true;
    }
    run.flat = style.lineCap == wrENDCAP_FLAT;
    run.kind = RunStraight;
    // Uses penWidth, so it must follow the width calculation; one point, made even, is the
    // smallest dash unit.
    run.SetPattern(type, ppp);
    run.ResetPattern();
    run.Start({x1, y1});
    run.WalkSegment({x2, y2});
    return !run.failed;
}

WRResult WRDrawer::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                            const WRLineStyle& style)
{
    if (!Ready())
        return WR_E_NOSITE;
    if (IsDoubleLine(style.lineType))
        return DrawDoubleLine(x1, y1, x2, y2, style);
    std::vector<WRStroke> runs(1);
    if (!BuildLineRun(x1, y1, x2, y2, style, runs[0]))
        return WR_E_NOOWNER;
    return StrokeRuns(runs) ? WR_OK : WR_E_NOOWNER;
}

WRResult WRDrawer::DrawDoubleLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                  const WRLineStyle& style)
{
    const std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
    const bool steep = std::llabs(dx) < std::llabs(dy);
    const std::int32_t res = std::max<std::int32_t>(steep ? resX_ : resY_, 63);
    const float w = UsableWidth(style.lineWidth);
    const double L = double(res) * w / 72.0;
    std::int32_t px = 0, py = 0;
    Perpendicular(double(dx), double(dy), L, px, py, true);
    // On an axis-parallel line one difference is 0; borrowing the other's sign keeps the offset
    // from collapsing to 0, which would put both lines on top of each other.
    const int sxp = dx != 0 ? Sign(double(dx)) : Sign(double(dy));
    const int syp = dy != 0 ? Sign(double(dy)) : Sign(double(dx));
    const WRDoubleLine d = DoubleLineOf(style.lineType);
    WRResult r = WR_OK;
    int side = 1;
    for (const WRDoublePass& pass : {d.first, d.second}) {
        const std::int32_t ox = MulDiv(px, pass.num, pass.den), oy = MulDiv(py, pass.num, pass.den);
        const std::int32_t mx = sxp * ox * side, my = -syp * oy * side;
        WRLineStyle sub = style;
        // Solid, so that DrawLine draws this pass directly instead of coming back here.
        sub.lineType = wrLINETYPE_SOLID;
        sub.lineWidth = w * pass.widthFactor;
        r = DrawLine(x1 + mx, y1 + my, x2 + mx, y2 + my, sub);
        if (r != WR_OK)
            return r;
        side = -1;
    }
    return r;
}

WRResult DrawLineShape(const WRDrawContext& ctx)
{
    if (!ctx.dc || !ctx.block)
        return WR_E_INTERNAL;
    WRDrawer drawer;
    drawer.Attach(ctx.dc, ctx.referenceDc, ctx.dpiX, ctx.dpiY, ctx.refDpiX, ctx.refDpiY);
    // The block is untyped, so the caller must have stored a WRLineStyle there.
    const auto& style = *static_cast<const WRLineStyle*>(ctx.block);
    // The rectangle is used as it stands: right may be less than left, which simply gives a line
    // running the other way.
    return drawer.DrawLine(ctx.rect.left, ctx.rect.top, ctx.rect.right, ctx.rect.bottom, style);
}

} // namespace wr
