#include "WRTracker.h"

#include "WRClassCatalogue.h"
#include "WRControlDispatch.h"
#include "WRHandleWindow.h"
#include "WRHelpers.h"

#include "DeviceContext.h"

#include <QApplication>
#include <QPainter>

#include <cstdlib>

namespace wr {

namespace {

constexpr uintptr_t kMkLButton = 0x0001, kMkRButton = 0x0002, kMkShift = 0x0004, kMkMButton = 0x0010;
constexpr uintptr_t kVkShift = 0x10;
constexpr std::uint32_t kTrackerColour = 0xFF0000;
constexpr std::int32_t kDesignerDpi = 96;   // the designer window's pixels, as the handles use

bool IsShiftKey(uintptr_t key) { return key == kVkShift || key == uintptr_t(Qt::Key_Shift); }

QPoint PointOf(intptr_t lparam)
{
    return QPoint(std::int16_t(std::uint32_t(lparam) & 0xFFFF), std::int16_t((std::uint32_t(lparam) >> 16) & 0xFFFF));
}

std::int32_t Toward(std::int32_t fixed, std::int32_t moving, std::int32_t n) { return moving < fixed ? fixed - n : fixed + n; }

// Which edges a handle moves: left, top, right, bottom.
struct Edges {
    bool left, top, right, bottom;
};

Edges EdgesOf(std::int32_t handle)
{
    switch (handle) {
    case HandleLineStart: return {true, true, false, false};
    case HandleLineEnd: return {false, false, true, true};
    case HandleLineMiddle: return {true, true, true, true};
    default:
        return {handle == 0 || handle == 6 || handle == 7, handle == 0 || handle == 1 || handle == 2,
                handle == 2 || handle == 3 || handle == 4, handle == 4 || handle == 5 || handle == 6};
    }
}

// Shift on a corner handle: a square of the shorter side.
KTRect Square(KTRect r, std::int32_t handle)
{
    if (handle != 0 && handle != 2 && handle != 4 && handle != 6)
        return r;
    const Edges e = EdgesOf(handle);
    const std::int32_t w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
    if (h < w) {
        if (e.left)
            r.left = Toward(r.right, r.left, h);
        else
            r.right = Toward(r.left, r.right, h);
    } else if (w < h) {
        if (e.top)
            r.top = Toward(r.bottom, r.top, w);
        else
            r.bottom = Toward(r.top, r.bottom, w);
    }
    return r;
}

// Shift on a line's end: horizontal, vertical or 45 degrees.
KTRect Slant(KTRect r, std::int32_t handle)
{
    if (handle != HandleLineStart && handle != HandleLineEnd)
        return r;
    const bool start = handle == HandleLineStart;
    std::int32_t& mx = start ? r.left : r.right;
    std::int32_t& my = start ? r.top : r.bottom;
    const std::int32_t fx = start ? r.right : r.left, fy = start ? r.bottom : r.top;
    const std::int32_t w = std::abs(mx - fx), h = std::abs(my - fy);
    if (2 * h < w) {
        my = fy;
    } else if (2 * w < h) {
        mx = fx;
    } else if (w < h) {
        mx = Toward(fx, mx, h);
    } else {
        my = Toward(fy, my, w);
    }
    return r;
}

KTRect ToSite(WIContainer* site, const KTRect& r)
{
    KTRect out = r;
    if (site->ConvertRect(&r, &out, kt::CONVERT_TO_SITE) != 0)
        out = r;
    return out;
}

KTRect ToObject(WIContainer* site, const KTRect& r)
{
    KTRect out = r;
    if (site->ConvertRect(&r, &out, kt::CONVERT_TO_INTERNAL) != 0)
        out = r;
    return out;
}

} // namespace

// ------------------------------------------------------------------ overlay

WRTrackerOverlay::WRTrackerOverlay(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("WrTracker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    show();
    raise();
}

void WRTrackerOverlay::Toggle(WRTrackerShape shape, const KTRect& r, std::uint32_t colour)
{
    if (showing_ && shape == shape_ && r.left == rect_.left && r.top == rect_.top && r.right == rect_.right
        && r.bottom == rect_.bottom) {
        showing_ = false;
    } else {
        shape_ = shape;
        rect_ = r;
        colour_ = colour;
        showing_ = true;
    }
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    raise();
    update();
}

void WRTrackerOverlay::Hide()
{
    showing_ = false;
    update();
}

void WRTrackerOverlay::paintEvent(QPaintEvent*)
{
    if (!showing_)
        return;
    QPainter p(this);
    p.setPen(QPen(ob::gdi::ToQColor(colour_), 0));
    p.setBrush(Qt::NoBrush);
    const QPoint a(rect_.left, rect_.top), b(rect_.right, rect_.bottom);
    if (shape_ == WRTrackerShape::Line || rect_.left == rect_.right || rect_.top == rect_.bottom)
        p.drawLine(a, b);
    else if (shape_ == WRTrackerShape::Ellipse)
        p.drawEllipse(QRect(a, b).normalized());
    else
        p.drawRect(QRect(a, b).normalized());
}

// ------------------------------------------------------------------ object part

WRHandleWindow* WRControlObject::HandleWindowOf(int32_t handle) const
{
    for (const auto& h : handles_)
        if (h && h->handle() == handle)
            return h.data();
    return nullptr;
}

KTResult WRControlObject::OnHandleMessage(int32_t handle, uint32_t msg, uintptr_t wparam, intptr_t lparam)
{
    switch (msg) {
    case kMsgKeyDown:
        if (IsShiftKey(wparam) && !track_.shift) {
            track_.shift = true;
            if (track_.tracking)
                Retrack(lastHandle_ >= 0 ? lastHandle_ : handle, true);
        }
        return WR_OK;
    case kMsgKeyUp:
        if (IsShiftKey(wparam) && track_.shift) {
            if (track_.tracking)
                Retrack(lastHandle_ >= 0 ? lastHandle_ : handle, false);
            track_.shift = false;
        }
        return WR_OK;
    case kMsgLButtonDown:
        if (!track_.tracking)
            StartTrack(handle, wparam, PointOf(lparam));
        return WR_OK;
    case kMsgMouseMove:
        if (track_.tracking && (wparam & kMkLButton))
            return TrackMove(handle, (wparam & kMkShift) != 0, PointOf(lparam));
        return WR_OK;
    case kMsgLButtonUp:
        if (track_.tracking)
            EndTrack();
        return WR_OK;
    default: return WR_OK;
    }
}

void WRControlObject::StartTrack(int32_t handle, uintptr_t keys, QPoint at)
{
    if (keys & (kMkRButton | kMkMButton))
        return;
    track_.pointer = at;
    track_.tracking = true;
    track_.unsnapped = track_.snapped = rect_;
    track_.shift = (keys & kMkShift) != 0;
    lastHandle_ = handle;
    if (WRHandleWindow* w = HandleWindowOf(handle)) {
        track_.focusBefore = QApplication::focusWidget();
        w->grabMouse();
        w->setFocus(Qt::MouseFocusReason);
    }
}

KTResult WRControlObject::TrackMove(int32_t handle, bool shift, QPoint to)
{
    if (!site_)
        return WR_E_NOSITE;
    if (!SiteWindow(site_))
        return WR_E_NOSITE;
    // The mapping the last drawing used.
    ob::gdi::DeviceContext dc(static_cast<QPaintDevice*>(nullptr));
    dc.SetMapMode(mapMode_);
    dc.SetViewportOrg({viewportOrgX_, viewportOrgY_});
    dc.SetWindowExt({windowExtX_, windowExtY_});
    dc.SetViewportExt({viewportExtX_, viewportExtY_});
    const QPoint before = dc.DPtoLP(track_.pointer), after = dc.DPtoLP(to);
    track_.pointer = to;
    if (before == after)
        return WR_OK;
    const std::int32_t dx = PixelsToUnits(after.x() - before.x(), kDesignerDpi);
    const std::int32_t dy = PixelsToUnits(after.y() - before.y(), kDesignerDpi);
    lastHandle_ = handle;
    const Edges e = EdgesOf(handle);
    KTRect r = track_.unsnapped;
    if (e.left)
        r.left += dx;
    if (e.right)
        r.right += dx;
    if (e.top)
        r.top += dy;
    if (e.bottom)
        r.bottom += dy;
    track_.unsnapped = r;
    return Retrack(handle, shift);
}

// Steps shared by a move and a change of Shift: the constraint on the
// unsnapped rectangle, the site's snapping, the tracker at its new place.
KTResult WRControlObject::Retrack(int32_t handle, bool shift)
{
    if (!site_ || !SiteWindow(site_))
        return WR_E_NOSITE;
    const bool line = owner_->identity().kind == KindLine;
    KTRect r = track_.unsnapped;
    if (shift)
        r = line ? Slant(r, handle) : Square(r, handle);
    KTRect site = ToSite(site_, r);
    KTRect extent = r;
    if (owner_->GetDrawExtent(&r, &extent) != WR_OK)
        extent = r;
    const KTRect siteExtent = ToSite(site_, extent);
    std::uint32_t ignored = 0;
    if (site_->AdjustTrackRect(&ignored, &site, &siteExtent) == WR_OK)
        r = ToObject(site_, site);
    track_.snapped = r;
    ob::gdi::DeviceContext dc(static_cast<QPaintDevice*>(nullptr));
    dc.SetMapMode(mapMode_);
    dc.SetViewportOrg({viewportOrgX_, viewportOrgY_});
    dc.SetWindowExt({windowExtX_, windowExtY_});
    dc.SetViewportExt({viewportExtX_, viewportExtY_});
    const KTRect px = UnitsToPixels(r, kDesignerDpi, kDesignerDpi);
    const QPoint a = dc.LPtoDP(QPoint(px.left, px.top)), b = dc.LPtoDP(QPoint(px.right, px.bottom));
    if (track_.drawn)
        EraseTracker();
    DrawTracker({a.x(), a.y(), b.x(), b.y()});
    return WR_OK;
}

void WRControlObject::DrawTracker(const KTRect& px)
{
    QWidget* window = SiteWindow(site_);
    if (!window)
        return;
    if (!track_.overlay)
        track_.overlay = new WRTrackerOverlay(window);
    const WRClassKind kind = owner_->identity().kind;
    const WRTrackerShape shape = kind == KindLine     ? WRTrackerShape::Line
                                 : kind == KindCircle ? WRTrackerShape::Ellipse
                                                      : WRTrackerShape::Rectangle;
    track_.overlay->Toggle(shape, px, kTrackerColour);
    track_.trackerPx = px;
    track_.drawn = true;
}

void WRControlObject::EraseTracker()
{
    if (track_.drawn && track_.overlay)
        track_.overlay->Hide();
    track_.drawn = false;
}

void WRControlObject::EndTrack()
{
    track_.tracking = false;
    track_.shift = false;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    EraseTracker();
    if (track_.focusBefore)
        track_.focusBefore->setFocus();
    track_.focusBefore = nullptr;
    const bool line = owner_->identity().kind == KindLine;
    std::lock_guard g(owner_->lock());
    ApplyRect(track_.snapped, false, !line);
}

KTResult WRControlObject::EndTracker()
{
    if (!SiteWindow(site_))
        return WR_E_NOSITE;
    EraseTracker();
    return WR_OK;
}

KTResult WRControlObject::NudgeTracker(int32_t dx, int32_t dy)
{
    if (!track_.tracking)
        return WR_OK;
    return TrackMove(lastHandle_, track_.shift, track_.pointer + QPoint(dx, dy));
}

} // namespace wr
