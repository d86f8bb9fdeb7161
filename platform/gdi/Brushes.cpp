/*
 * Fills a rectangle with a two-colour 8 x 8 cell, tiled in device pixels.
 */
#include "Brushes.h"

#include <QBrush>
#include <QImage>

namespace ob::gdi {

bool FillPattern(DeviceContext& dc, const QRect& logical, const std::uint8_t (&rows)[8], COLORREF one, COLORREF zero,
                 QPoint origin)
{
    if (!dc.isActive())
        return false;
    QImage cell(8, 8, QImage::Format_RGB32);
    const QRgb on = ToQColor(one).rgb(), off = ToQColor(zero).rgb();
    // The shift puts the top bit at x = 0: a row of 0x80 sets the leftmost pixel alone.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            cell.setPixel(x, y, (rows[y] >> (7 - x)) & 1 ? on : off);
    const QRect device = dc.LPtoDP(logical);
    if (device.isEmpty())
        return true;
    dc.ApplyClip();
    QPainter* p = dc.painter();
    p->save();
    // With no transform, a cell pixel covers one device pixel and the origin counts in device
    // units.
    p->resetTransform();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setBrushOrigin(origin);
    p->fillRect(device, QBrush(cell));
    p->restore();
    return true;
}

} // namespace ob::gdi
