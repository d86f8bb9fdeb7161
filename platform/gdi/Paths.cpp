/*
 * Builds paths in logical coordinates, draws them as lines or outlines, and turns them into device
 * regions for clipping and hit tests. The drawing functions go through Prepared, which puts the
 * clip on, saves the painter and sets the logical mapping; each restores the painter when done. A
 * region takes the mapping in force when it is made, so later changes of origin or extents do not
 * move it. RectangleOf picks out the regions that can clip as a plain rectangle.
 */
#include "Paths.h"

#include <QPaintDevice>
#include <QPen>

#include <cmath>

namespace ob::gdi {

QTransform LogicalToDevice(const DeviceContext& dc)
{
    const QSize w = dc.WindowExt(), v = dc.ViewportExt();
    // Divides by the window extents, so neither may be zero. With window extent 1000, viewport
    // extent 500, window origin 100 and viewport origin 20, logical 300 maps to 300 × 0.5 + (20 -
    // 50) = 120.
    const double sx = double(v.width()) / w.width(), sy = double(v.height()) / w.height();
    // device = (logical - windowOrg) × scale + viewportOrg
    return QTransform(sx, 0, 0, sy, dc.ViewportOrg().x() - dc.WindowOrg().x() * sx,
                      dc.ViewportOrg().y() - dc.WindowOrg().y() * sy);
}

// MoveTo only notes the point; the figure starts here with the first line or curve, so moves in a
// row leave no empty figures in the path.
void Path::openFigure()
{
    if (!open_) {
        path_.moveTo(current_);
        open_ = true;
    }
}

void Path::MoveTo(QPoint p)
{
    current_ = p;
    open_ = false;
}

void Path::LineTo(QPoint p)
{
    openFigure();
    path_.lineTo(p);
    current_ = p;
}

void Path::PolylineTo(const QPoint* points, int n)
{
    for (int i = 0; i < n; ++i)
        LineTo(points[i]);
}

void Path::PolyBezierTo(const QPoint* points, int n)
{
    // Each curve takes two control points and an end point; a remainder of one or two is ignored,
    // so n = 7 draws two curves.
    for (int i = 0; i + 2 < n; i += 3) {
        openFigure();
        path_.cubicTo(points[i], points[i + 1], points[i + 2]);
        current_ = points[i + 2];
    }
}

namespace {

// The painter of the context, saved and set for drawing in the context's
// logical coordinates; the caller restores it.
QPainter* Prepared(DeviceContext& dc)
{
    // The clip goes on before the save, so the caller's restore drops the transform and hint but
    // keeps the clip.
    if (!dc.ApplyClip())
        return nullptr;
    QPainter* p = dc.painter();
    p->save();
    p->setTransform(LogicalToDevice(dc));
    p->setRenderHint(QPainter::Antialiasing, false);
    return p;
}

} // namespace

bool StrokePath(DeviceContext& dc, const Path& path, const GeometricPen& pen)
{
    QPainter* p = Prepared(dc);
    if (!p)
        return false;
    QPen qpen(ToQColor(pen.colour));
    // A positive width is in logical units and scales with the mapping; zero or less gives a
    // cosmetic line one device pixel wide.
    qpen.setWidth(pen.width < 0 ? 0 : pen.width);
    qpen.setCosmetic(pen.width <= 0);
    qpen.setCapStyle(pen.flat ? Qt::FlatCap : Qt::RoundCap);
    qpen.setJoinStyle(pen.flat ? Qt::MiterJoin : Qt::RoundJoin);
    p->setPen(qpen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(path.painterPath());
    p->restore();
    return true;
}

bool PolyPolyline(DeviceContext& dc, const QPoint* points, const int* counts, int polylines, COLORREF colour)
{
    QPainter* p = Prepared(dc);
    if (!p)
        return false;
    QPen qpen(ToQColor(colour));
    qpen.setWidth(0);
    qpen.setCosmetic(true);
    p->setPen(qpen);
    int at = 0;
    for (int i = 0; i < polylines; ++i) {
        if (counts[i] >= 2)
            p->drawPolyline(points + at, counts[i]);
        // Advances past skipped polylines too, or the next one would start at the wrong point.
        at += counts[i];
    }
    p->restore();
    return true;
}

bool XorOutline(DeviceContext& dc, XorShape shape, QPoint from, QPoint to, COLORREF colour, const QRect* clip)
{
    if (!dc.isActive() || !dc.painter()->device() || dc.painter()->device()->devType() != QInternal::Image)
        return false;
    QPainter* p = Prepared(dc);
    if (clip)
        p->setClipRect(clip->normalized(), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // XOR with the inverted colour shows the colour itself on white: for 0x0000FF the pen is
    // 0xFFFF00, and 0xFFFFFF ^ 0xFFFF00 = 0x0000FF. Drawing the same outline again brings the old
    // pixels back.
    QPen pen(ToQColor(colour ^ 0xFFFFFF));
    pen.setWidth(0);
    pen.setCosmetic(true);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    const QRect box = QRect(from, to).normalized();
    switch (shape) {
    case XorShape::Line: p->drawLine(from, to); break;
    case XorShape::Ellipse: p->drawEllipse(QRect(box.topLeft(), QSize(box.width() + 1, box.height() + 1))); break;
    case XorShape::Rectangle: {
        // Four sides, each drawn once: corners are not crossed twice.
        const QPoint tr(to.x(), from.y()), bl(from.x(), to.y());
        const QPoint path[5] = {from, tr, to, bl, from};
        p->drawPolyline(path, 5);
        break;
    }
    }
    p->restore();
    return true;
}

namespace {

// The rectangle a path is: one figure of four whole-pixel corners of its
// bounding box, each side along an axis (closed back to its start or not).
std::optional<QRect> RectangleOf(const QPainterPath& path)
{
    const int n = path.elementCount();
    if (n != 4 && n != 5)
        return std::nullopt;
    const QRectF box = path.boundingRect();
    // The bound of 1e9 keeps the casts to int below in range.
    const auto whole = [](double v) { return v == std::floor(v) && std::abs(v) < 1e9; };
    if (!whole(box.left()) || !whole(box.top()) || !whole(box.right()) || !whole(box.bottom()))
        return std::nullopt;
    QPointF corners[5];
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if ((i == 0) != e.isMoveTo() || (i > 0 && !e.isLineTo()))
            return std::nullopt;
        corners[i] = QPointF(e.x, e.y);
        if ((e.x != box.left() && e.x != box.right()) || (e.y != box.top() && e.y != box.bottom()))
            return std::nullopt;
    }
    if (n == 5 && corners[4] != corners[0])
        return std::nullopt;
    // Four sides, each along one axis, round the four distinct corners.
    for (int i = 0; i < 4; ++i) {
        const QPointF a = corners[i], b = corners[(i + 1) % 4];
        if ((a.x() != b.x()) == (a.y() != b.y()))
            return std::nullopt;
    }
    // The size is the distance between the edges: edges at 10 and 30 give width 20, pixels 10 to
    // 29.
    return QRect(QPoint(int(box.left()), int(box.top())), QSize(int(box.width()), int(box.height())));
}

} // namespace

Region Region::FromPath(const DeviceContext& dc, const Path& path)
{
    Region r;
    if (path.IsEmpty())
        return r;
    QPainterPath filled = path.painterPath();
    // Odd-even filling makes a figure inside another a hole.
    filled.setFillRule(Qt::OddEvenFill);
    r.path_ = LogicalToDevice(dc).map(filled);
    r.rect_ = RectangleOf(r.path_);
    r.valid_ = true;
    return r;
}

Region Region::FromDeviceRect(const QRect& device)
{
    Region r;
    r.path_.addRect(device);
    r.rect_ = RectangleOf(r.path_);
    r.valid_ = true;
    return r;
}

// Tests the pixel's centre: between edges 10 and 30, pixel 29 is inside at 29.5 and pixel 30
// outside at 30.5.
bool Region::Contains(QPoint device) const { return valid_ && path_.contains(QPointF(device) + QPointF(0.5, 0.5)); }

bool IntersectClip(DeviceContext& dc, const Region& region)
{
    if (!region.IsValid() || !dc.isActive())
        return false;
    // Asked first because a rectangular region holds a path as well, and would otherwise be
    // clipped as a shape.
    if (region.deviceRect())
        return dc.IntersectClipDeviceRect(*region.deviceRect());
    return dc.IntersectClipDevicePath(region.devicePath());
}

} // namespace ob::gdi
