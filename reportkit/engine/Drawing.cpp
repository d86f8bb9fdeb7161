// Drawing a report: the page background, the layers in their drawing order,
// each layer's objects in stacking order through their views, and the
// outline of an object that cannot draw itself.
#include <cmath>

#include <QPainter>

#include "EngineHelpers.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"
#include "gdi/DeviceContext.h"

namespace kt::engine {

using ob::gdi::DeviceContext;

namespace {

// Flags passed down from report to layer to object. kEverything overrides the visibility of layers
// and objects and lifts the rectangle limit; the others steer hidden objects and the extra pass
// over selected ones.
constexpr uint32_t kDrawHidden = 0x00001000;
constexpr uint32_t kNoSelectionPass = 0x00002000;
constexpr uint32_t kSelectionMarks = 0x00008000;
constexpr uint32_t kHiddenAlone = 0x10000000;
constexpr uint32_t kEverything = 0x20000000;

int32_t ToPixels(int32_t internal, int32_t dpi)
{
    // Internal units are 254000 to the inch, and halves round away from zero. Working in double
    // matters: 2540000 units at 1200 dpi give 12000 pixels, but the product in between exceeds
    // int32.
    const double v = double(internal) * dpi / 254000.0;
    return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}

// Saves the context and hands the captured colours to the next view.
void PrepareForView(DeviceContext& dc, ob::gdi::COLORREF text, ob::gdi::COLORREF back)
{
    // Each save made here is taken back by the view or, failing that, by DrawOneObject; a caller
    // that does neither leaves the context one level too deep.
    dc.Save();
    dc.SetTextColor(text);
    dc.SetBkColor(back);
}

} // namespace

// ------------------------------------------------------------------ report

KTResult KTReport30::DrawReport(KIDispatch* object, KTDC dc, KTDC attributeDc, const KTRect* rect, uint32_t flags)
{
    // Drops the bits a caller may not set, kSelectionMarks among them; DrawObjects adds that one
    // itself.
    flags &= 0xF8007001u;
    KTResult background = 0;
    if (flags & 0xC0000000u)
        background = DrawPageBackground(dc, attributeDc, rect, flags);
    if (flags & (kEverything | 1u)) {
        const KTRect* limit = nullptr;
        // An empty or inverted rectangle counts as no limit. The background above still gets the
        // rectangle as passed.
        if (!(flags & kEverything) && rect && rect->right > rect->left && rect->bottom > rect->top)
            limit = rect;
        // A background failure does not stop the layers, and it is returned only if they succeed.
        if (KTResult r = layers_.Draw(object, dc, attributeDc, limit, flags))
            return r;
    }
    return background;
}

KTResult KTReport30::DrawPageBackground(KTDC dcHandle, KTDC attributeDc, const KTRect* rect, uint32_t flags)
{
    DeviceContext* dc = DeviceContext::FromHandle(dcHandle);
    if (!dc)
        return -7;
    // The attribute context supplies only the resolution; without a usable one the drawing context
    // serves for both.
    DeviceContext* attr = attributeDc ? DeviceContext::FromHandle(attributeDc) : dc;
    if (!attr)
        attr = dc;
    int32_t w, l;
    {
        // Held so that orientation and both paper sizes belong to the same setting.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        w = orientation_ == 1 ? paperWidth_ : paperLength_;
        l = orientation_ == 1 ? paperLength_ : paperWidth_;
    }
    // Paper sizes are in tenths of a millimetre, 254 to the inch: 2100 at 600 dpi gives 4960.6,
    // rounded to 4961 pixels.
    const int32_t pw = int32_t(w / 254.0 * attr->DpiX() + 0.5);
    const int32_t ph = int32_t(l / 254.0 * attr->DpiY() + 0.5);
    const QRect paper = dc->LPtoDP(QRect(0, 0, pw, ph));
    if (flags & 0x80000000u) {
        if (rect) {
            // KTRect's right and bottom lie outside the area while QRect's corners lie inside,
            // hence the -1: 0 to 100 stays 100 pixels wide.
            const QRect area(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
            const ob::gdi::COLORREF teal = 0x00808000;
            // Above, below, left and right of the paper.
            dc->FillDeviceRect(QRect(area.left(), area.top(), area.width(), paper.top() - area.top()), teal);
            // QRect::bottom() is the last row inside. With the paper ending at row 899 and the
            // area at 999, this strip starts at 900 and is 100 high.
            dc->FillDeviceRect(QRect(area.left(), paper.bottom() + 1, area.width(), area.bottom() - paper.bottom()),
                               teal);
            dc->FillDeviceRect(QRect(area.left(), paper.top(), paper.left() - area.left(), paper.height()), teal);
            dc->FillDeviceRect(QRect(paper.right() + 1, paper.top(), area.right() - paper.right(), paper.height()),
                               teal);
        }
        if (!dc->FillDeviceRect(paper, 0x00FFFFFF))
            return -10302;
    }
    return 0;
}

// ------------------------------------------------------------------ layers

KTResult KTLayers30::Draw(KIDispatch* object, KTDC dc, KTDC attributeDc, const KTRect* rect, uint32_t flags)
{
    if (object) {
        void* found = nullptr;
        if (KTResult r = object->QueryInterface(&kt::CLSID_KTLayer30, &found))
            return r;
        auto* layer = static_cast<KTLayer30*>(static_cast<KIDispatch*>(found));
        // A null from FindLive makes DrawLayer draw the whole layer instead of one object.
        KTObject30* wrapper = layer->objects().FindLive(object);
        return layer->DrawLayer(wrapper, dc, attributeDc, rect, flags);
    }
    KTResult last = 0;
    // Runs from the highest z-order down, so layer 1 is painted last and ends on top. A failing
    // layer does not stop the others; the last failure is returned.
    for (uint16_t z = kLayerCount; z >= 1; --z)
        for (auto& layer : layers_)
            if (layer.GetZOrder() == z)
                if (KTResult r = layer.DrawLayer(nullptr, dc, attributeDc, rect, flags))
                    last = r;
    return last;
}

KTResult KTLayer30::DrawLayer(KTObject30* object, KTDC dc, KTDC attributeDc, const KTRect* rect, uint32_t flags)
{
    if (!GetVisible() && !(flags & kEverything))
        return 0;
    if (object) {
        DeviceContext* target = DeviceContext::FromHandle(dc);
        if (!target)
            return -7;
        // DrawOneObject drops one saved state after the view has run, so one has to be saved here,
        // as DrawObjects does for each object.
        PrepareForView(*target, 0, 0);
        return objects_.DrawOneObject(object, dc, attributeDc, rect, 0, flags);
    }
    return objects_.DrawObjects(nullptr, dc, attributeDc, rect, 0, flags);
}

// ------------------------------------------------------------------ objects

KTResult KTObjects30::DrawObjects(KTObject30* parent, KTDC dcHandle, KTDC referenceDc, const KTRect* rect,
                                  int32_t restore, uint32_t flags)
{
    // Held during the whole walk. It is recursive, so a view that calls back into this collection
    // on the same thread does not deadlock.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    DeviceContext* dc = DeviceContext::FromHandle(dcHandle);
    if (!dc)
        return -7;
    ob::gdi::COLORREF text = 0, back = 0;
    if (restore) {
        // The colours must be read before Restore, which brings back the older ones. They are then
        // handed to each view; without `restore` both stay 0, which is black.
        text = dc->TextColor();
        back = dc->BkColor();
        dc->Restore(-1);
    }
    const Siblings& set = parent ? parent->children : top_;
    // Comes after the restore, so the caller's saved state is taken back even when there is
    // nothing to draw.
    if (set.stacking.empty())
        return 0;
    // Copies: a view may not change the lists, but the walk must not depend on it.
    const std::vector<KTObject30*> stacking = set.stacking;
    const std::vector<KTObject30*> selected = set.selected;

    KTResult remembered = 0;
    const auto draw = [&](KTObject30* o, uint32_t f) {
        PrepareForView(*dc, text, back);
        if (KTResult r = DrawOneObject(o, dcHandle, referenceDc, rect, restore, f))
            remembered = r;
    };
    for (KTObject30* o : stacking) {
        // Hidden objects are drawn too, and the views get this flag alone, without the caller's
        // others.
        if (flags & kEverything) {
            draw(o, kEverything);
            continue;
        }
        if (!o->visible && !(flags & kDrawHidden))
            continue;
        // Hidden objects get this far only with kDrawHidden set, so kHiddenAlone has no effect
        // without it.
        if (!o->visible && (flags & kHiddenAlone))
            draw(o, kDrawHidden);
        else
            draw(o, flags & ~(kNoSelectionPass | kSelectionMarks));
    }
    // A second pass marks the selected objects, but only when at least two are selected.
    if (!(flags & kNoSelectionPass) && !(flags & kEverything) && selected.size() >= 2) {
        // Flags 0x1001 become 0xB000: the drawing bit goes, kDrawHidden stays, and both selection
        // bits are added. kNoSelectionPass keeps a nested DrawObjects call given these flags from
        // starting a marking pass of its own.
        const uint32_t marks = ((flags & ~(kNoSelectionPass | kSelectionMarks | 1u)) | kSelectionMarks |
                                kNoSelectionPass);
        KTObject30* current = selected.back();
        bool swapped = false;
        ob::gdi::COLORREF keptText = 0, keptBack = 0;
        for (KTObject30* o : selected) {
            if (o == current && !swapped) {
                keptText = dc->TextColor();
                keptBack = dc->BkColor();
                dc->SetBkColor(keptText);
                dc->SetTextColor(keptBack);
                swapped = true;
            }
            if (!o->visible && !(flags & kDrawHidden))
                continue;
            draw(o, marks);
        }
        if (swapped) {
            dc->SetTextColor(keptText);
            dc->SetBkColor(keptBack);
        }
    }
    return remembered;
}

KTResult KTObjects30::DrawOneObject(KTObject30* object, KTDC dcHandle, KTDC referenceDc, const KTRect* rect,
                                    int32_t restore, uint32_t flags)
{
    DeviceContext* dc = DeviceContext::FromHandle(dcHandle);
    if (!dc)
        return -7;
    // The state saved for the view; a view that does not take it back (one
    // that cannot draw) leaves it to be dropped here.
    const int level = dc->SaveLevel();
    // Starting from -2 sends an object without a view down the same path as a view that answers
    // -2: both get the outline.
    KTResult r = -2;
    if (WIObjectView* view = object->view())
        r = view->Draw(dcHandle, referenceDc, rect, restore, flags);
    // If the level was 3, a view that took its state back leaves 2 and nothing happens here; one
    // that did not leaves 3 or more, and everything from level 3 up is dropped.
    if (dc->SaveLevel() >= level && level > 0)
        dc->Restore(level);
    if (r != -2)
        return r;

    // Placeholder: a one-pixel black outline at the object's rectangle.
    DeviceContext* ref = referenceDc ? DeviceContext::FromHandle(referenceDc) : dc;
    if (!ref)
        ref = dc;
    KTRect units{};
    if (KTResult g = object->GetRect(&units))
        return g;
    KTRect internal{};
    // ToPixels expects internal units, while the object's rectangle is in the collection's own
    // unit.
    ConvertRectUnits(false, unit_, lpi_, cpi_, units, &internal);
    // The first corner is repeated at the end because drawPolyline does not close the shape.
    const QPoint corners[5] = {
        dc->LPtoDP(QPoint(ToPixels(internal.left, ref->DpiX()), ToPixels(internal.top, ref->DpiY()))),
        dc->LPtoDP(QPoint(ToPixels(internal.right, ref->DpiX()), ToPixels(internal.top, ref->DpiY()))),
        dc->LPtoDP(QPoint(ToPixels(internal.right, ref->DpiX()), ToPixels(internal.bottom, ref->DpiY()))),
        dc->LPtoDP(QPoint(ToPixels(internal.left, ref->DpiX()), ToPixels(internal.bottom, ref->DpiY()))),
        dc->LPtoDP(QPoint(ToPixels(internal.left, ref->DpiX()), ToPixels(internal.top, ref->DpiY()))),
    };
    // Without a painter, or when ApplyClip answers false, nothing is drawn and the result is still
    // 0.
    if (QPainter* p = dc->painter(); p && dc->ApplyClip()) {
        p->save();
        // The corners are already device points, so a transform left on the painter would move
        // them a second time.
        p->resetTransform();
        p->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::black);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
        pen.setWidth(0);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(corners, 5);
        p->restore();
    }
    return 0;
}

} // namespace kt::engine
