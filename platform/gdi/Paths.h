// Paths, geometric pens and clipping regions of the drawing layer.
//
// A path is built in logical coordinates the way a device context's path
// is: a current point that MoveTo sets without drawing, lines and cubic
// Bezier pieces from it. Stroking draws it with a geometric pen (width in
// logical units, round or flat ends); a region is the area the path's
// figures enclose (odd-even filling, open figures closed), kept in device
// pixels, and can be intersected into the clip of a device context.
//
// Everything is drawn without antialiasing, so pixels land where the
// coordinates say on images, printers and PDF alike.
#pragma once

#include "DeviceContext.h"

#include <QPainterPath>
#include <QPoint>
#include <QTransform>

#include <optional>

namespace ob::gdi {

// Logical coordinates of the context to device pixels.
QTransform LogicalToDevice(const DeviceContext& dc);

class Path {
public:
    void MoveTo(QPoint p);
    void LineTo(QPoint p);
    // Points 0 … n-1 each reached by a line.
    void PolylineTo(const QPoint* points, int n);
    // n a multiple of 3: control, control, end for every piece.
    void PolyBezierTo(const QPoint* points, int n);
    QPoint Current() const { return current_; }
    bool IsEmpty() const { return path_.elementCount() == 0; }
    const QPainterPath& painterPath() const { return path_; }

private:
    void openFigure();
    QPainterPath path_;
    QPoint current_{0, 0};
    bool open_ = false;
};

// A pen of a given width in logical units; width 0 is one device pixel
// whatever the mapping. Flat pens end flat and join mitred, the others end
// and join round.
struct GeometricPen {
    COLORREF colour = 0;
    int width = 0;
    bool flat = false;
};

// Strokes the path (in logical coordinates) with the pen; false when the
// context cannot draw.
bool StrokePath(DeviceContext& dc, const Path& path, const GeometricPen& pen);

// A solid one-pixel line through the points of each polyline (counts give
// the number of points of each); logical coordinates.
bool PolyPolyline(DeviceContext& dc, const QPoint* points, const int* counts, int polylines, COLORREF colour);

// Outlines drawn by XOR with a one-pixel pen of colour ^ 0xFFFFFF: drawn
// twice at the same place they leave the device as it was. Raster devices
// only (images and windows' backing images); false elsewhere.
enum class XorShape { Line, Rectangle, Ellipse };
bool XorOutline(DeviceContext& dc, XorShape shape, QPoint from, QPoint to, COLORREF colour, const QRect* clip);

// An area in device pixels. An invalid region is none at all.
class Region {
public:
    Region() = default;
    static Region FromPath(const DeviceContext& dc, const Path& path);
    static Region FromDeviceRect(const QRect& device);
    bool IsValid() const { return valid_; }
    bool Contains(QPoint device) const;
    const QPainterPath& devicePath() const { return path_; }
    // The rectangle the region is, when it is one with whole-pixel corners
    // (every pixel it covers then lies in it, on any device).
    const std::optional<QRect>& deviceRect() const { return rect_; }

private:
    QPainterPath path_;
    std::optional<QRect> rect_;
    bool valid_ = false;
};

// Narrows the clip of the context to the region (intersection); it comes
// back with the context's next restore. False for an invalid region.
bool IntersectClip(DeviceContext& dc, const Region& region);

} // namespace ob::gdi
