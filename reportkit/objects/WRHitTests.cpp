/*
 * Tests whether a point touches a line, rectangle or ellipse, and draws the outline of the same
 * shapes while one is being dragged. The hit tests put their answer in *hit and use the return
 * value for null pointers; a rectangle or ellipse without width or height is tested as a line. The
 * rubber bands first constrain the rectangle when Shift is down, then hand it to Outline, where a
 * second identical call removes what the first one drew.
 */
#include "WRHitTests.h"

#include "WRHelpers.h"

#include "DeviceContext.h"
#include "Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wr {

namespace {

constexpr uint32_t kShift = 0x8000;

// The outline on a device context, when one is given: XOR, so that the
// same call again erases it.
KTResult Outline(KTDC handle, ob::gdi::XorShape shape, const KTRect& r, const KTRect* clip, uint32_t colour)
{
    // Without a device context nothing is drawn, yet the caller still gets the constrained
    // rectangle back and a success code.
    if (!handle)
        return 0;
    ob::gdi::DeviceContext* dc = ob::gdi::DeviceContext::FromHandle(handle);
    if (!dc)
        return -1;
    QRect clipRect;
    if (clip) {
        const KTRect c = NormalizeRect(*clip);
        clipRect = dc->LPtoDP(QRect(QPoint(c.left, c.top), QPoint(c.right, c.bottom)));
    }
    const QPoint a(r.left, r.top), b(r.right, r.bottom);
    if (a == b)
        return shape == ob::gdi::XorShape::Ellipse ? -1 : 0;
    // A shape that has collapsed in one direction is drawn as a line between its two corners.
    if (a.x() == b.x() || a.y() == b.y())
        shape = ob::gdi::XorShape::Line;
    return ob::gdi::XorOutline(*dc, shape, a, b, colour, clip ? &clipRect : nullptr) ? 0 : -1;
}

// n with the sign that keeps the moving coordinate on its side of the fixed one.
int32_t Toward(int32_t fixed, int32_t moving, int32_t n) { return moving < fixed ? fixed - n : fixed + n; }

} // namespace

// After a coarse box test, the line is evaluated at the point's position along its longer axis,
// and the distance is taken along the other axis, not at right angles. For (0,0)-(1000,500) and
// the point (400,350), the line is at y = 200, which is 150 away and within 200: a hit. A line of
// zero length is never hit.
KTResult HitTestLine(const KTRect* rect, const KTPoint* point, int32_t* hit)
{
    if (!rect || !point || !hit)
        return -7;
    *hit = 0;
    const int64_t x1 = rect->left, y1 = rect->top, x2 = rect->right, y2 = rect->bottom;
    const int64_t x = point->x, y = point->y;
    if (x < std::min(x1, x2) - 100 || x > std::max(x1, x2) + 100 || y < std::min(y1, y2) - 200
        || y > std::max(y1, y2) + 100)
        return 0;
    const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    if (x2 != x1 && dx >= dy) {
        const double ly = y2 == y1 ? double(y1) : double(y1) + double(y2 - y1) * double(x - x1) / double(x2 - x1);
        *hit = std::llabs(int64_t(RoundHalfAway(ly)) - y) <= 200;
    } else if (y2 != y1 && dx < dy) {
        const double lx = x2 == x1 ? double(x1) : double(x1) + double(x2 - x1) * double(y - y1) / double(y2 - y1);
        *hit = std::llabs(int64_t(RoundHalfAway(lx)) - x) <= 200;
    }
    return 0;
}

KTResult HitTestRect(const KTRect* rect, const KTPoint* point, int32_t* hit)
{
    if (!rect || !point || !hit)
        return -7;
    if (rect->left == rect->right || rect->top == rect->bottom)
        return HitTestLine(rect, point, hit);
    const KTRect n = NormalizeRect(*rect);
    *hit = point->x >= n.left && point->x <= n.right && point->y >= n.top && point->y <= n.bottom;
    return 0;
}

// Compares the point's offset from the centre with the half chord there, measured along the
// shorter axis. For the rectangle (0,0)-(200,100) and the point (160,80), the offsets are 60 and
// 30 and the half chord is sqrt(2500 - 900) = 40, so the point is inside.
KTResult HitTestEllipse(const KTRect* rect, const KTPoint* point, int32_t* hit)
{
    if (!rect || !point || !hit)
        return -7;
    if (rect->left == rect->right || rect->top == rect->bottom)
        return HitTestLine(rect, point, hit);
    *hit = 0;
    const KTRect n = NormalizeRect(*rect);
    if (point->x < n.left || point->x > n.right || point->y < n.top || point->y > n.bottom)
        return 0;
    const double o = point->x - (double(rect->left) + rect->right) / 2;
    const double q = point->y - (double(rect->top) + rect->bottom) / 2;
    const double a = std::fabs(double(rect->right) - rect->left) / 2, c = std::fabs(double(rect->bottom) - rect->top) / 2;
    if (a >= c) {
        const double e = std::sqrt(std::max(0.0, c * c - o * o * c * c / (a * a)));
        *hit = -RoundHalfAway(e) <= RoundHalfAway(q) && RoundHalfAway(q) <= RoundHalfAway(e);
    } else {
        const double e = std::sqrt(std::max(0.0, a * a - a * a * q * q / (c * c)));
        *hit = -RoundHalfAway(e) <= RoundHalfAway(o) && RoundHalfAway(o) <= RoundHalfAway(e);
    }
    return 0;
}

KTResult RubberBandRect(KTDC dc, KTRect* r, const KTRect* clip, uint32_t flags, uint32_t colour)
{
    if (!r)
        return -7;
    // The shorter side decides the square, and the dragged corner stays on its side of the fixed
    // one: (0,0)-(30,-50) becomes (0,0)-(30,-30).
    if (flags & kShift) {
        const int32_t w = std::abs(r->right - r->left), h = std::abs(r->bottom - r->top);
        if (w < h)
            r->bottom = Toward(r->top, r->bottom, w);
        else
            r->right = Toward(r->left, r->right, h);
    }
    return Outline(dc, ob::gdi::XorShape::Rectangle, *r, clip, colour);
}

KTResult RubberBandLine(KTDC dc, KTRect* r, const KTRect* clip, uint32_t flags, uint32_t colour)
{
    if (!r)
        return -7;
    // The line snaps to horizontal, vertical or 45 degrees, where the longer extent wins. With a
    // width of 100, a height of 40 gives a horizontal line (80 < 100), while 60 gives a diagonal
    // of 100 by 100.
    if (flags & kShift) {
        const int32_t h = std::abs(r->bottom - r->top), w = std::abs(r->right - r->left);
        if (2 * h < w)
            r->bottom = r->top;
        else if (2 * w < h)
            r->right = r->left;
        else if (w < h)
            r->right = Toward(r->left, r->right, h);
        else
            r->bottom = Toward(r->top, r->bottom, w);
    }
    return Outline(dc, ob::gdi::XorShape::Line, *r, clip, colour);
}

KTResult RubberBandEllipse(KTDC dc, KTRect* r, const KTRect* clip, uint32_t flags, uint32_t colour)
{
    if (!r)
        return -7;
    if (flags & kShift) {
        const int32_t h = std::abs(r->bottom - r->top), w = std::abs(r->right - r->left);
        if (h < w)
            r->right = Toward(r->left, r->right, h);
        else if (w < h)
            r->bottom = Toward(r->top, r->bottom, w);
    }
    // An ellipse shrunk to a point fails here even when there is no device context.
    if (r->left == r->right && r->top == r->bottom)
        return -1;
    return Outline(dc, ob::gdi::XorShape::Ellipse, *r, clip, colour);
}

} // namespace wr
