/*
 * Draws images through a device context's mapping and clip, and tells paper devices from others by
 * the painter's device or engine.
 */
#include "Bitmaps.h"

#include "Paths.h"

#include <QPaintDevice>
#include <QPaintEngine>

namespace ob::gdi {

bool IsRasterPrinter(const DeviceContext& dc)
{
    if (!dc.painter() || !dc.painter()->device())
        return false;
    if (dc.painter()->device()->devType() == QInternal::Printer)
        return true;
    const QPaintEngine* engine = dc.painter()->paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;   // PDF writers and print-to-file
}

bool StretchImage(DeviceContext& dc, const QRect& to, const QImage& source, const QRect& from)
{
    if (!dc.isActive() || source.isNull())
        return false;
    // Nothing to draw counts as success; a rectangle of negative width or height is empty too.
    if (to.isEmpty() || from.isEmpty())
        return true;
    // Must come before save(): restore() would otherwise undo the clip while the context still
    // records it as set.
    dc.ApplyClip();
    QPainter* p = dc.painter();
    p->save();
    p->setTransform(LogicalToDevice(dc));
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->drawImage(QRectF(to), source, QRectF(from));
    p->restore();
    return true;
}

} // namespace ob::gdi
