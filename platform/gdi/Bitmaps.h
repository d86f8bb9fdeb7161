// Pictures on a device context: stretched without smoothing (each device
// pixel takes its nearest source pixel), transparent where the image's
// alpha is 0, which holds on images, printers and PDF alike.
#pragma once

#include "DeviceContext.h"

#include <QImage>

namespace ob::gdi {

// Paper devices (printers, PDF writers): they get a picture at its own
// resolution, the screen and preview images a display copy.
bool IsRasterPrinter(const DeviceContext& dc);

// Draws `source` (the part `from`, in source pixels) into the logical
// rectangle `to` (right and bottom outside).
bool StretchImage(DeviceContext& dc, const QRect& to, const QImage& source, const QRect& from);

} // namespace ob::gdi
