/*
 * Turns mouse and key messages from an object's designer handles into a drag that moves or resizes
 * the object. A press records the start, moves add to an unsnapped rectangle, and each step
 * derives from it a constrained and snapped one, drawn as an outline on a transparent child
 * widget. The release applies the snapped rectangle to the object. The drag state lives in the
 * designer data, which must exist before any of the steps run. Keeping both rectangles is what
 * lets Shift be pressed or released in mid-drag without losing the pointer's real path.
 */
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

// Bits of a mouse message's wparam, telling which buttons and keys are down.
constexpr uintptr_t kMkLButton = 0x0001, kMkRButton = 0x0002, kMkShift = 0x0004, kMkMButton = 0x0010;
constexpr uintptr_t kVkShift = 0x10;
constexpr std::uint32_t kTrackerColour = 0xFF0000;
constexpr std::int32_t kDesignerDpi = 96;   // the designer window's pixels, as the handles use

// The key may arrive as a virtual key code or as a Qt key value, so both are accepted.
bool IsShiftKey(uintptr_t key) { return key == kVkShift || key == uintptr_t(Qt::Key_Shift); }

// Each half is sign-extended, because a captured mouse can be left of or above the window:
// 0xFFFB0003 gives (3, -5).
QPoint PointOf(intptr_t lparam)
{
    return QPoint(std::int16_t(std::uint32_t(lparam) & 0xFFFF), std::int16_t((std::uint32_t(lparam) >> 16) & 0xFFFF));
}

// Puts a coordinate n away from the fixed one, on the side where the moving one already is. With
// fixed 100, moving 40 and n 30 the result is 70; equal coordinates go to the plus side.
std::int32_t Toward(std::int32_t fixed, std::int32_t moving, std::int32_t n) { return moving < fixed ? fixed - n : fixed + n; }

// Which edges a handle moves: left, top, right, bottom.
struct Edges {
    bool left, top, right, bottom;
};

// Handles 0 to 7 run clockwise from the top left corner, so even numbers are corners and move two
// edges, while odd ones move one. The line's middle handle moves all four edges, which shifts the
// object without resizing it.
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
    // References into `r`, so the assignments below move the dragged end while the other end stays
    // fixed.
    std::int32_t& mx = start ? r.left : r.right;
    std::int32_t& my = start ? r.top : r.bottom;
    const std::int32_t fx = start ? r.right : r.left, fy = start ? r.bottom : r.top;
    const std::int32_t w = std::abs(mx - fx), h = std::abs(my - fy);
    // A side under half of the other snaps the line flat or upright; otherwise the shorter side
    // grows to the longer. An offset of (100, 40) becomes (100, 0), and (100, 60) becomes (100,
    // 100).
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
    // On failure the input is put back, as the call may have changed the output before it failed.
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

// A second call with the same shape and rectangle takes the outline away; the colour plays no part
// in that comparison.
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
    // The window may have been resized since the last call, so the overlay is fitted to it again.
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
    // A pen of width 0 is cosmetic in Qt: one pixel wide under any transformation.
    p.setPen(QPen(ob::gdi::ToQColor(colour_), 0));
    p.setBrush(Qt::NoBrush);
    // The corners may be in reverse order after a drag past the opposite edge, hence the
    // normalising below. A rectangle without width or height is drawn as a line.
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
    if (!designer_)
        return nullptr;
    for (const auto& h : designer_->handles)
        if (h && h->handle() == handle)
            return h.data();
    return nullptr;
}

KTResult WRControlObject::OnHandleMessage(int32_t handle, uint32_t msg, uintptr_t wparam, intptr_t lparam)
{
    Designer* d = designer();
    if (!d)
        return WR_OK;
    WRTrackState& track = d->track;
    switch (msg) {
    case kMsgKeyDown:
        // Testing the stored state filters out key repeat, so holding Shift recomputes the outline
        // just once.
        if (IsShiftKey(wparam) && !track.shift) {
            track.shift = true;
            if (track.tracking)
                Retrack(d->lastHandle >= 0 ? d->lastHandle : handle, true);
        }
        return WR_OK;
    case kMsgKeyUp:
        if (IsShiftKey(wparam) && track.shift) {
            if (track.tracking)
                Retrack(d->lastHandle >= 0 ? d->lastHandle : handle, false);
            track.shift = false;
        }
        return WR_OK;
    case kMsgLButtonDown:
        if (!track.tracking)
            StartTrack(handle, wparam, PointOf(lparam));
        return WR_OK;
    case kMsgMouseMove:
        // The left button must still be reported as down; a move without it leaves the outline
        // where it is.
        if (track.tracking && (wparam & kMkLButton))
            return TrackMove(handle, (wparam & kMkShift) != 0, PointOf(lparam));
        return WR_OK;
    case kMsgLButtonUp:
        if (track.tracking)
            EndTrack();
        return WR_OK;
    default: return WR_OK;
    }
}

// The tracker steps below run only with the designer state made (a handle
// message or a nudge of a drag in progress).
void WRControlObject::StartTrack(int32_t handle, uintptr_t keys, QPoint at)
{
    if (keys & (kMkRButton | kMkMButton))
        return;
    WRTrackState& track = designer_->track;
    track.pointer = at;
    track.tracking = true;
    // Both rectangles start at the object's current place, so a release without any movement
    // applies that same place.
    track.unsnapped = track.snapped = rect_;
    track.shift = (keys & kMkShift) != 0;
    designer_->lastHandle = handle;
    if (WRHandleWindow* w = HandleWindowOf(handle)) {
        // Has to be read before the handle takes the focus, or EndTrack would give the focus back
        // to the handle.
        track.focusBefore = QApplication::focusWidget();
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
    WRTrackState& track = designer_->track;
    // The mapping the last drawing used.
    ob::gdi::DeviceContext dc(static_cast<QPaintDevice*>(nullptr));
    dc.SetMapMode(mapMode_);
    dc.SetViewportOrg({viewportOrgX_, viewportOrgY_});
    dc.SetWindowExt({windowExtX_, windowExtY_});
    dc.SetViewportExt({viewportExtX_, viewportExtY_});
    // Both points go through the same mapping and only their difference counts. A move too small
    // to change the logical point loses nothing, since the stored pointer still maps to that point
    // and the next move starts from there.
    const QPoint before = dc.DPtoLP(track.pointer), after = dc.DPtoLP(to);
    track.pointer = to;
    if (before == after)
        return WR_OK;
    const std::int32_t dx = PixelsToUnits(after.x() - before.x(), kDesignerDpi);
    const std::int32_t dy = PixelsToUnits(after.y() - before.y(), kDesignerDpi);
    designer_->lastHandle = handle;
    const Edges e = EdgesOf(handle);
    // Movement is added to the unsnapped rectangle. Adding it to the snapped one would swallow
    // each move smaller than the site's snapping step.
    KTRect r = track.unsnapped;
    if (e.left)
        r.left += dx;
    if (e.right)
        r.right += dx;
    if (e.top)
        r.top += dy;
    if (e.bottom)
        r.bottom += dy;
    track.unsnapped = r;
    return Retrack(handle, shift);
}

// Steps shared by a move and a change of Shift: the constraint on the
// unsnapped rectangle, the site's snapping, the tracker at its new place.
KTResult WRControlObject::Retrack(int32_t handle, bool shift)
{
    if (!site_ || !SiteWindow(site_))
        return WR_E_NOSITE;
    WRTrackState& track = designer_->track;
    const bool line = owner_->identity().kind == KindLine;
    // Works on a copy, so releasing Shift brings back the free shape.
    KTRect r = track.unsnapped;
    if (shift)
        r = line ? Slant(r, handle) : Square(r, handle);
    KTRect site = ToSite(site_, r);
    // The site is also given the extent the object draws in, which can differ from its rectangle;
    // if that can't be had, the rectangle serves for both.
    KTRect extent = r;
    if (owner_->GetDrawExtent(&r, &extent) != WR_OK)
        extent = r;
    const KTRect siteExtent = ToSite(site_, extent);
    std::uint32_t ignored = 0;
    // Unless the site returns WR_OK, the constrained rectangle is kept without snapping.
    if (site_->AdjustTrackRect(&ignored, &site, &siteExtent) == WR_OK)
        r = ToObject(site_, site);
    track.snapped = r;
    ob::gdi::DeviceContext dc(static_cast<QPaintDevice*>(nullptr));
    dc.SetMapMode(mapMode_);
    dc.SetViewportOrg({viewportOrgX_, viewportOrgY_});
    dc.SetWindowExt({windowExtX_, windowExtY_});
    dc.SetViewportExt({viewportExtX_, viewportExtY_});
    // Units become pixels at the designer's resolution first, and the drawing's mapping then turns
    // those into window positions.
    const KTRect px = UnitsToPixels(r, kDesignerDpi, kDesignerDpi);
    const QPoint a = dc.LPtoDP(QPoint(px.left, px.top)), b = dc.LPtoDP(QPoint(px.right, px.bottom));
    // The old outline must be hidden first, because Toggle would otherwise switch it off when
    // snapping yields the same rectangle again.
    if (track.drawn)
        EraseTracker();
    DrawTracker({a.x(), a.y(), b.x(), b.y()});
    return WR_OK;
}

void WRControlObject::DrawTracker(const KTRect& px)
{
    QWidget* window = SiteWindow(site_);
    if (!window)
        return;
    WRTrackState& track = designer_->track;
    // Made at the first drawing and then reused for later drags.
    if (!track.overlay)
        track.overlay = new WRTrackerOverlay(window);
    const WRClassKind kind = owner_->identity().kind;
    const WRTrackerShape shape = kind == KindLine     ? WRTrackerShape::Line
                                 : kind == KindCircle ? WRTrackerShape::Ellipse
                                                      : WRTrackerShape::Rectangle;
    track.overlay->Toggle(shape, px, kTrackerColour);
    track.trackerPx = px;
    track.drawn = true;
}

void WRControlObject::EraseTracker()
{
    // Without the designer state no tracker was drawn.
    if (!designer_)
        return;
    WRTrackState& track = designer_->track;
    if (track.drawn && track.overlay)
        track.overlay->Hide();
    // Cleared even when the overlay is gone, so the next step starts from a clean state.
    track.drawn = false;
}

void WRControlObject::EndTrack()
{
    WRTrackState& track = designer_->track;
    // The flags are cleared before the mouse and the focus are released, so a handle message
    // arriving after this finds no drag in progress.
    track.tracking = false;
    track.shift = false;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    EraseTracker();
    if (track.focusBefore)
        track.focusBefore->setFocus();
    track.focusBefore = nullptr;
    const bool line = owner_->identity().kind == KindLine;
    // The owner's lock is held only for applying the rectangle, after the widget work is done.
    std::lock_guard g(owner_->lock());
    ApplyRect(track.snapped, false, !line);
}

// Takes away just the outline; the drag itself goes on, and its next step draws the outline again.
KTResult WRControlObject::EndTracker()
{
    if (!SiteWindow(site_))
        return WR_E_NOSITE;
    EraseTracker();
    return WR_OK;
}

KTResult WRControlObject::NudgeTracker(int32_t dx, int32_t dy)
{
    if (!designer_ || !designer_->track.tracking)
        return WR_OK;
    // The nudge is in window pixels and is played as a mouse move from the last pointer position.
    // With the pointer at (40, 20), a nudge of (5, 0) moves to (45, 20), which then becomes the
    // stored pointer.
    return TrackMove(designer_->lastHandle, designer_->track.shift, designer_->track.pointer + QPoint(dx, dy));
}

} // namespace wr
