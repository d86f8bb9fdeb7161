/*
 * Draws report objects onto white images through the drawing interface of each object's geometry,
 * and measures the ink on the result. Positions are summed as int32 internal units and become
 * pixels only at the image's edge. RenderPage walks down from each chosen layer's top objects and
 * adds frame corners on the way, while RenderAlone starts at one object and gathers the same
 * offset by climbing its parents.
 */
#include "TemplatePage.h"

#include "DeviceContext.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"

#include <QPoint>

#include <cmath>

namespace ob::templates {

using namespace kt::engine;

namespace {

constexpr double kInternalPerInch = 254000.0;

// Halves round up for negative lengths too, because of the floor. A width of 2,100,000 units (210
// mm) at 150 dpi gives 1240.16, so 1240 pixels.
int Pixels(int32_t internal, int dpi) { return int(std::floor(internal * double(dpi) / kInternalPerInch + 0.5)); }

QImage WhiteImage(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    return image;
}

// The pointer is borrowed, so callers must not release it. Null means the object has no geometry
// or its geometry offers no such view.
WIObjectView* ViewOf(KTObject30* object)
{
    WIObjectView* view = nullptr;
    if (!object->geometry() ||
        object->geometry()->QueryInterface(&kt::IID_WIObjectView, reinterpret_cast<void**>(&view)) != 0)
        return nullptr;
    view->Release();   // the object keeps its view
    return view;
}

// The view takes its drawing offset, in internal units, in the colours.
void DrawView(KTObject30* object, ob::gdi::DeviceContext& dc, int32_t dx, int32_t dy)
{
    WIObjectView* view = ViewOf(object);
    if (!view || !object->visible)
        return;
    dc.Save();
    // The cast keeps the bits of a negative offset, which RenderAlone passes when the object lies
    // further from its frame's corner than the margin.
    dc.SetTextColor(uint32_t(dx));
    dc.SetBkColor(uint32_t(dy));
    view->Draw(dc.handle(), 0, nullptr, 0, 1);
}

KTRect SiteRect(KTObject30* object)
{
    KTRect r{};
    object->GetRect(&r);
    return r;
}

// A parent is drawn before its children, so they come out on top of it. dx and dy leave out the
// object's own corner, which is added only for the children.
void DrawTree(KTObject30* object, ob::gdi::DeviceContext& dc, int32_t dx, int32_t dy, uint16_t unit)
{
    DrawView(object, dc, dx, dy);
    if (!object->canHoldChildren())
        return;
    const KTRect r = SiteRect(object);
    for (KTObject30* child : object->children.stacking)
        DrawTree(child, dc, dx + ToInternal(r.left, unit), dy + ToInternal(r.top, unit), unit);
}

} // namespace

// Unit 2 counts thousandths of an inch (254,000 / 1000 = 254); otherwise a unit is 0.01 mm, so
// 21000 becomes 2,100,000.
int32_t ToInternal(int32_t value, uint16_t unit) { return unit == 2 ? value * 254 : value * 100; }

namespace {

// The corners of the frames holding the object, added up: where its own
// rectangle's origin lies on the paper, in internal units.
QPoint FrameOffset(KTObject30* object, uint16_t unit)
{
    int32_t dx = 0, dy = 0;
    for (KTObject30* p = object->parent; p; p = p->parent) {
        const KTRect r = SiteRect(p);
        dx += ToInternal(r.left, unit);
        dy += ToInternal(r.top, unit);
    }
    return {dx, dy};
}

} // namespace

PaperRect RectOnPaper(KTObject30* object, uint16_t unit)
{
    const KTRect own = SiteRect(object);
    const QPoint offset = FrameOffset(object, unit);
    // A rectangle may run backwards, so min and max put its edges in order.
    return {offset.x() + ToInternal(std::min(own.left, own.right), unit),
            offset.y() + ToInternal(std::min(own.top, own.bottom), unit),
            offset.x() + ToInternal(std::max(own.left, own.right), unit),
            offset.y() + ToInternal(std::max(own.top, own.bottom), unit)};
}

QImage RenderPage(KTReport30* report, int dpi, unsigned layerMask)
{
    int32_t width = report->paperWidth(), length = report->paperLength();   // tenths of a millimetre
    if (report->orientation() == 2)
        std::swap(width, length);
    QImage image = WhiteImage(Pixels(width * 1000, dpi), Pixels(length * 1000, dpi), dpi);
    {
        ob::gdi::DeviceContext dc(&image);
        for (int layer = 0; layer < KTLayers30::kLayerCount; ++layer) {
            if (!(layerMask & (1u << layer)))
                continue;
            for (KTObject30* object : report->layers().layer(layer).objects().top().stacking)
                DrawTree(object, dc, 0, 0, report->unit());
        }
    }
    return image;
}

QImage RenderAlone(KTObject30* object, uint16_t unit, int dpi, int marginPx, QRect* box)
{
    const PaperRect r = RectOnPaper(object, unit);
    // QRect includes its bottom right point, hence the -1: edges at 100 and 200 give a width of
    // 100.
    const QRect px(QPoint(Pixels(r.left, dpi), Pixels(r.top, dpi)),
                   QPoint(Pixels(r.right, dpi) - 1, Pixels(r.bottom, dpi) - 1));
    QImage image = WhiteImage(px.width() + 2 * marginPx, px.height() + 2 * marginPx, dpi);
    // The image's origin on the paper, in internal units.
    const int32_t originX = int32_t(std::lround((px.left() - marginPx) * kInternalPerInch / dpi));
    const int32_t originY = int32_t(std::lround((px.top() - marginPx) * kInternalPerInch / dpi));
    const QPoint offset = FrameOffset(object, unit);
    {
        ob::gdi::DeviceContext dc(&image);
        // Subtracting the origin moves the object to the margin. Its children are not drawn, since
        // DrawTree is not used.
        DrawView(object, dc, offset.x() - originX, offset.y() - originY);
    }
    if (box)
        *box = px.translated(marginPx - px.left(), marginPx - px.top());
    return image;
}

// An image without dark pixels gives a null rectangle. Rows are read as QRgb, so the image must
// have 32 bits a pixel, as WhiteImage makes it.
QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(row[x]) < 160)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

} // namespace ob::templates
