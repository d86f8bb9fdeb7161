// Drawing a view as the engine does: save the device context, put the
// drawing offset into its colours, draw.
#pragma once

#include "DeviceContext.h"
#include "kt/KTInterfaces.h"

#include <QImage>

// A white 96-dpi image of w x h pixels.
inline QImage WhitePage(int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);   // 96 dots per inch
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// The view of an object (the object holds it).
inline WIObjectView* View(WIObject* o)
{
    WIObjectView* v = nullptr;
    o->QueryInterface(&kt::IID_WIObjectView, reinterpret_cast<void**>(&v));
    v->Release();
    return v;
}

inline KTResult DrawView(WIObjectView* view, ob::gdi::DeviceContext& dc, const KTRect* update, uint32_t flags,
                         int32_t dx = 0, int32_t dy = 0)
{
    dc.Save();
    dc.SetTextColor(uint32_t(dx));
    dc.SetBkColor(uint32_t(dy));
    return view->Draw(dc.handle(), 0, update, 0, flags);
}
