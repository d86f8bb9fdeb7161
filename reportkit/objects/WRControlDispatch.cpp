/*
 * Implements what the report's object classes share: the object, view, in-place, connection and
 * persistence parts that live inside one WRControlDispatch, and the checked setters for its
 * properties. The object, view, connection and persistence parts pass reference counts on to the
 * owner, so they live and die together. Rectangles are kept in the object's own units and
 * converted when they cross to the site. A property put goes through Invoke, which changes the
 * value under the lock and then, with the lock released, notifies the site and invalidates the old
 * and new extents. Drawing enters at the view's Draw, which hands frames to DrawFrame; Load and
 * Save move whole record images between a stream and the owner.
 */
#include "WRControlDispatch.h"

#include "WRBorders.h"
#include "WRClassCatalogue.h"
#include "WRHandleWindow.h"
#include "WRHelpers.h"

#include "DeviceContext.h"

#include <cmath>
#include <cstring>
#include <new>

namespace wr {

using ob::automation::allocString;
using ob::automation::checkInvokeFrame;
using ob::automation::Variant;
namespace av = ob::automation;

namespace {

// Variant results.
void SetUI4(KTVariant* r, uint32_t v) { *r = Variant::ui4(v); }
void SetBool(KTVariant* r, int32_t v) { *r = Variant::boolean(int16_t(v)); }
void SetFloat(KTVariant* r, float v)
{
    *r = Variant::empty();
    r->vt = av::VT_R4;
    r->fltVal = v;
}

// Without a site, or when the site fails the conversion, the rectangle comes back unconverted. It
// is assigned again on failure because the call may already have written part of it.
KTRect ToSite(WIContainer* site, const KTRect& r)
{
    KTRect out = r;
    if (site && site->ConvertRect(&r, &out, kt::CONVERT_TO_SITE) != 0)
        out = r;
    return out;
}

// The inverse of ToSite, with the same fallback to the unconverted rectangle.
KTRect ToObject(WIContainer* site, const KTRect& r)
{
    KTRect out = r;
    if (site && site->ConvertRect(&r, &out, kt::CONVERT_TO_INTERNAL) != 0)
        out = r;
    return out;
}

KTRect Union(const KTRect& a, const KTRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Moves a rectangle; offsets come from colour values, so the sums wrap
// instead of overflowing.
KTRect Shift(const KTRect& r, int32_t dx, int32_t dy)
{
    auto add = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
    return {add(r.left, dx), add(r.top, dy), add(r.right, dx), add(r.bottom, dy)};
}

// Both rectangles are normalised first, since a line may run right to left. The comparison is
// strict: rectangles that only share an edge do not meet, for example one ending at 10 and one
// starting at 10, and an empty rectangle meets nothing.
bool Meets(const KTRect& a, const KTRect& b)
{
    const KTRect x = NormalizeRect(a), y = NormalizeRect(b);
    return std::max(x.left, y.left) < std::min(x.right, y.right) && std::max(x.top, y.top) < std::min(x.bottom, y.bottom);
}

bool SameRect(const KTRect& a, const KTRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Ends the successful path of most setters below. They write *changed only here, so a caller must
// set it beforehand if it reads it after a failure.
template <typename T>
KTResult Store(T* field, T x, int32_t* changed)
{
    *changed = x != *field;
    *field = x;
    return WR_OK;
}

// Sides of a border group in the order a synchronised put stores them.
constexpr int kSyncSideOrder[4] = {SideTop, SideLeft, SideRight, SideBottom};

} // namespace

// ------------------------------------------------------------------ object part

WRControlObject::WRControlObject(WRControlDispatch* owner, const char16_t* name) : owner_(owner) { storeName(name); }

// The position in this list is also the slot in the designer's handle array, so ShowHandles
// depends on the order staying the same between calls. The middle is left plus half the width, cut
// towards left: 10 to 21 gives 15.
std::vector<std::pair<int32_t, KTPoint>> HandlePoints(const KTRect& r, bool line)
{
    const int32_t mx = r.left + (r.right - r.left) / 2, my = r.top + (r.bottom - r.top) / 2;
    if (line)
        return {{HandleLineStart, {r.left, r.top}}, {HandleLineEnd, {r.right, r.bottom}}, {HandleLineMiddle, {mx, my}}};
    return {{HandleTopLeft, {r.left, r.top}},         {HandleTopMiddle, {mx, r.top}},
            {HandleTopRight, {r.right, r.top}},       {HandleRightMiddle, {r.right, my}},
            {HandleBottomRight, {r.right, r.bottom}}, {HandleBottomMiddle, {mx, r.bottom}},
            {HandleBottomLeft, {r.left, r.bottom}},   {HandleLeftMiddle, {r.left, my}}};
}

// Handle windows go before the site is told. Abandon() clears the site first, which is how an
// unloading library skips the notification.
WRControlObject::~WRControlObject()
{
    DestroyHandles();
    if (site_)
        site_->NotifyDestroy();
}

// Only the view and in-place interfaces are answered here; everything else goes to the owner,
// whose QueryInterface counts its own reference, hence the early return. The owner sends the
// in-place id back here, so that id must stay handled in this method or the two would call each
// other without end.
KTResult WRControlObject::QueryInterface(const KTClassId* iid, void** out)
{
    if (!owner_)
        return WR_E_NOOWNER;
    if (!out)
        return WR_E_POINTER;
    *out = nullptr;
    if (!iid)
        return WR_E_POINTER;
    if (*iid == kt::IID_WIObjectView)
        *out = static_cast<WIObjectView*>(&owner_->view_);
    else if (*iid == kt::IID_WIInPlaceObject)
        *out = static_cast<WIInPlaceObject*>(&owner_->inPlace_);
    else
        return owner_->QueryInterface(iid, out);
    owner_->AddRef();
    return WR_OK;
}

int32_t WRControlObject::AddRef() { return owner_ ? owner_->AddRef() : 0; }
int32_t WRControlObject::Release() { return owner_ ? owner_->Release() : 1; }

KTResult WRControlObject::GetClassTypeInfo(KIUnknown** out)
{
    if (!owner_)
        return WR_E_INTERNAL;
    return owner_->QueryInterface(&kt::IID_WITypeInfo, reinterpret_cast<void**>(out));
}

// The pointer is stored without taking a reference, and GetSite hands it out without adding one.
// The site has to call this with null, or outlive the object, before it goes away.
KTResult WRControlObject::SetSite(void* site)
{
    site_ = static_cast<WIContainer*>(site);
    return WR_OK;
}

KTResult WRControlObject::GetSite(void** out)
{
    if (!out)
        return WR_E_POINTER;
    *out = site_;
    return WR_OK;
}

// Verb -3 selects and -4 deselects, each after asking the site; -1 and -2 are accepted without
// effect. The site can refuse only by succeeding with a zero answer. If the request itself fails,
// the state changes anyway and the failure code is still returned.
KTResult WRControlObject::DoVerb(int32_t verb)
{
    // Declared before the lock guards so that it is destroyed after them: they unlock a mutex that
    // belongs to the owner.
    WRKeepAlive hold(owner_);
    bool redraw = false;
    KTResult r = WR_OK;
    switch (verb) {
    case -3: {
        std::lock_guard g(owner_->lock());
        if (selected_)
            return WR_OK;
        if (!site_)
            return WR_E_NOSITE;
        int16_t allow = 0;
        r = site_->RequestSelect(&allow);
        if (r != WR_OK)
            selected_ = true;
        else if (allow)
            selected_ = true;
        else
            r = WR_E_REFUSED;
        redraw = selected_;
        break;
    }
    case -4: {
        std::lock_guard g(owner_->lock());
        if (!selected_)
            return WR_OK;
        if (!site_)
            return WR_E_NOSITE;
        int16_t allow = 0;
        r = site_->RequestDeselect(&allow);
        if (r != WR_OK || allow) {
            selected_ = false;
            // The handle windows are dropped on deselection; a later drawing of the selected
            // object creates them again.
            DestroyHandles();
        } else
            r = WR_E_REFUSED;
        redraw = !selected_;
        break;
    }
    case -1:
    case -2:
        return WR_OK;
    default:
        return WR_E_NOTSUPPORTED;
    }
    // Runs after the switch, when the guard taken inside the case is gone, because invalidating
    // calls out to the site.
    if (redraw)
        Redraw();
    return r;
}

KTResult WRControlObject::SetObjectRect(const KTRect* rect)
{
    WRKeepAlive hold(owner_);
    std::lock_guard g(owner_->lock());
    if (!rect)
        return WR_E_TYPE;
    const KTRect next = ToObject(site_, *rect);
    // Lengths are compared without sign and in 64 bits, so neither turning a line round nor a pure
    // move counts as a resize, and extreme coordinates cannot overflow. Moving 0 to 100 to 50 to
    // 150 keeps the length of 100.
    const auto side = [](int32_t a, int32_t b) { return std::abs(int64_t(b) - a); };
    const bool resized = side(next.left, next.right) != side(rect_.left, rect_.right)
        || side(next.top, next.bottom) != side(rect_.top, rect_.bottom);
    const KTResult r = ApplyRect(next, false, false);
    if (resized)
        owner_->OnSizeChanged();
    return r;
}

// With storeOnly the rectangle is just kept, and no site is needed. Otherwise the site is told of
// the change and may correct it: the rectangle it leaves in the first argument replaces the stored
// one, unless the notification fails.
KTResult WRControlObject::ApplyRect(const KTRect& r, bool storeOnly, bool normalize)
{
    const KTRect next = NormalizeRect(r, normalize);
    if (storeOnly) {
        rect_ = next;
        return WR_OK;
    }
    if (!site_)
        return WR_E_NOSITE;
    const KTRect old = rect_;
    rect_ = next;
    // An unchanged rectangle ends here, so the site sees no notification for it.
    if (SameRect(old, next))
        return WR_OK;
    // The site receives the drawn extents of both positions besides the rectangle, as an object
    // may paint outside its rectangle. When an extent cannot be had, the plain rectangle stands in
    // for it.
    KTRect newExtent = next, oldExtent = old;
    if (owner_->GetDrawExtent(&next, &newExtent) != WR_OK)
        newExtent = next;
    if (owner_->GetDrawExtent(&old, &oldExtent) != WR_OK)
        oldExtent = old;
    KTRect inOut = ToSite(site_, next);
    const KTRect ne = ToSite(site_, newExtent), oe = ToSite(site_, oldExtent);
    if (site_->NotifyRectChanged(&inOut, &ne, &oe) == WR_OK)
        rect_ = ToObject(site_, inOut);
    return WR_OK;
}

KTResult WRControlObject::GetObjectRect(KTRect* out)
{
    std::lock_guard g(owner_->lock());
    if (!out)
        return WR_E_TYPE;
    if (!site_)
        return WR_E_NOSITE;
    *out = ToSite(site_, rect_);
    return WR_OK;
}

// A name that is empty or longer than kMaxName is refused and the old one kept. The length test
// belongs here because storeName would cut the name silently.
KTResult WRControlObject::SetName(const char16_t* name)
{
    std::lock_guard g(owner_->lock());
    if (!name)
        return WR_E_TYPE;
    const std::u16string_view n(name);
    if (n.empty() || n.size() > kMaxName)
        return WR_E_TYPE;
    storeName(n);
    return WR_OK;
}

// copy() returns the number of units it really took, at most kMaxName, so the closing zero needs
// one more unit of room in name_.
void WRControlObject::storeName(std::u16string_view name)
{
    nameLength_ = name.copy(name_, kMaxName);
    name_[nameLength_] = 0;
    hasName_ = true;
}

KTResult WRControlObject::GetName(KTBstr* out)
{
    std::lock_guard g(owner_->lock());
    if (!out)
        return WR_E_TYPE;
    *out = hasName_ ? av::allocStringLen(name_, uint32_t(nameLength_)) : nullptr;
    return *out ? WR_OK : WR_E_OUTOFMEMORY;
}

// The size is in bytes and includes the closing zero: a name of 5 units gives 12.
KTResult WRControlObject::GetNameSize(int32_t* out)
{
    if (!out)
        return WR_E_POINTER;
    if (!hasName_)
        return WR_E_NOSITE;
    *out = int32_t(2 * (nameLength_ + 1));
    return WR_OK;
}

// Pixels of the site's window: only where a host shows the report on screen;
// without a window the rectangle is left alone.
KTResult WRControlObject::SetDeviceRect(const KTRect* rect, int32_t flags)
{
    QWidget* window = SiteWindow(site_);
    if (!window || !rect)
        return WR_OK;
    const KTRect units = PixelsToUnits(*rect, window->logicalDpiX(), window->logicalDpiY());
    WRKeepAlive hold(owner_);
    std::lock_guard g(owner_->lock());
    // Bit 0 of the flags asks for a silent store, without a word to the site. The rectangle is not
    // normalised, so a line keeps its direction.
    return ApplyRect(units, (flags & 1) != 0, false);
}

KTResult WRControlObject::GetDeviceRect(KTRect* out)
{
    if (!site_)
        return WR_E_INTERNAL;
    if (!out || !SiteWindow(site_))
        return WR_OK;
    *out = UnitsToPixels(rect_, 96, 96);
    return WR_OK;
}

// The result is in hundredths of the stored unit, without sign and cut to whole numbers: a width
// of 12345 gives 123. The subtraction is done in 64 bits to keep far apart edges from overflowing.
KTResult WRControlObject::GetSize(int32_t* width, int32_t* height)
{
    if (!width || !height)
        return WR_E_POINTER;
    *width = std::abs(int64_t(rect_.right) - rect_.left) / 100;
    *height = std::abs(int64_t(rect_.bottom) - rect_.top) / 100;
    return WR_OK;
}

KTResult WRControlObject::ClearData() { return owner_ ? owner_->clearData() : WR_OK; }

// Invalidates the drawn extent and not just the rectangle. An object without a site has nowhere to
// repaint, which counts as success.
KTResult WRControlObject::Redraw()
{
    if (!site_)
        return WR_OK;
    WRKeepAlive hold(owner_);
    KTRect extent = rect_;
    if (owner_->GetDrawExtent(&rect_, &extent) != WR_OK)
        extent = rect_;
    const KTRect s = ToSite(site_, extent);
    site_->InvalidateRect(&s);
    return WR_OK;
}

// Creates the handle windows on the first call and only moves them afterwards. Slot 0 stands for
// the whole set: once it is empty, the set is created anew.
KTResult WRControlObject::ShowHandles()
{
    // Designer screen coordinates: 96 dots per inch.
    const auto points = HandlePoints(rect_, owner_->identity().kind == KindLine);
    auto pixel = [](const KTPoint& p) { return QPoint(UnitsToPixels(p.x, 96), UnitsToPixels(p.y, 96)); };
    if (!designer_ || !designer_->handles[0]) {
        QWidget* window = SiteWindow(site_);
        if (!window)
            return WR_E_NOOWNER;
        Designer* d = designer();
        if (!d)
            return WR_E_OUTOFMEMORY;
        for (std::size_t i = 0; i < points.size(); ++i)
            d->handles[i] = new WRHandleWindow(window, this, points[i].first, pixel(points[i].second));
        return WR_OK;
    }
    // A line fills three of the eight slots. The slots are QPointers, which turn null when Qt
    // destroys a window by another route, so each one is tested before use.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (designer_->handles[i])
            designer_->handles[i]->moveTo(pixel(points[i].second));
    return WR_OK;
}

void WRControlObject::DestroyHandles()
{
    // Without the designer state there is no window and no tracker drawn.
    if (!designer_)
        return;
    WRTrackState& track = designer_->track;
    if (track.overlay) {
        delete track.overlay.data();
        track.overlay = nullptr;
    }
    track.drawn = false;
    for (auto& h : designer_->handles)
        if (h) {
            delete h.data();
            h = nullptr;
        }
}

KTResult WRControlObject::HideHandles()
{
    if (designer_ && designer_->handles[0])
        for (auto& h : designer_->handles)
            if (h)
                h->hide();
    return WR_OK;
}

// The designer state is allocated on first need, so an object that is only printed never carries
// it. On memory shortage this returns null and a later call tries again.
WRControlObject::Designer* WRControlObject::designer()
{
    if (!designer_)
        designer_.reset(new (std::nothrow) Designer);
    return designer_.get();
}

// Without designer state a shared empty array is returned, so readers need no null test and this
// call allocates nothing. trackState does the same.
const std::array<QPointer<WRHandleWindow>, 8>& WRControlObject::handleWindows() const
{
    static const std::array<QPointer<WRHandleWindow>, 8> none;
    return designer_ ? designer_->handles : none;
}

const WRTrackState& WRControlObject::trackState() const
{
    static const WRTrackState none;
    return designer_ ? designer_->track : none;
}

// Brings back the state of a new object but leaves the site attached. The rectangle is cleared
// directly, without the site notification that ApplyRect would send.
void WRControlObject::reset(const char16_t* name)
{
    DestroyHandles();
    storeName(name);
    rect_ = {};
    selected_ = false;
    if (designer_)
        designer_->lastHandle = -1;
}

// The extents are kept because the handle margins are worked out from them later, outside any
// drawing. In the other mapping modes only the mode is recorded, and the numbers of the last
// scaled drawing remain.
void WRControlObject::RecordMapping(const ob::gdi::DeviceContext& dc)
{
    mapMode_ = dc.MapMode();
    if (mapMode_ != ob::gdi::MM_ISOTROPIC && mapMode_ != ob::gdi::MM_ANISOTROPIC)
        return;
    viewportOrgX_ = dc.ViewportOrg().x();
    viewportOrgY_ = dc.ViewportOrg().y();
    windowExtX_ = dc.WindowExt().width();
    windowExtY_ = dc.WindowExt().height();
    viewportExtX_ = dc.ViewportExt().width();
    viewportExtY_ = dc.ViewportExt().height();
}

namespace {

// Six device pixels in report units at one window unit per device unit:
// MulDiv(6, kUnitsPerInch, 110), rounded to nearest, worked out once here.
constexpr int32_t kOneToOneHandleMargin = (6 * kUnitsPerInch + 55) / 110;

// Six device pixels in report units under a mapping of windowExt to viewportExt.
int32_t HandleMargin(int32_t windowExt, int32_t viewportExt)
{
    // Equal extents cancel out, leaving six window units, so the ready constant applies. In other
    // cases the scale comes first: 200 window units on 100 device units make six pixels 12 window
    // units, which are then converted to report units.
    if (windowExt == viewportExt && windowExt != 0)
        return kOneToOneHandleMargin;
    return MulDiv(MulDiv(windowExt, 6, viewportExt), kUnitsPerInch, 110);
}

} // namespace

int32_t WRControlObject::handleMarginX() const { return HandleMargin(windowExtX_, viewportExtX_); }
int32_t WRControlObject::handleMarginY() const { return HandleMargin(windowExtY_, viewportExtY_); }

// ------------------------------------------------------------------ view, in-place, connections

KTResult WRControlView::QueryInterface(const KTClassId* iid, void** out) { return owner_->object_.QueryInterface(iid, out); }
int32_t WRControlView::AddRef() { return owner_->object_.AddRef(); }
int32_t WRControlView::Release() { return owner_->object_.Release(); }

// The caller has saved the device context and put the drawing offset (report
// units) into its text and background colours; the saved state comes back
// at once, so none of that reaches the drawing.
KTResult WRControlView::Draw(KTDC target, KTDC reference, const KTRect* update, int32_t, uint32_t flags)
{
    using ob::gdi::DeviceContext;
    DeviceContext* dc = DeviceContext::FromHandle(target);
    if (!dc)
        return WR_E_INTERNAL;
    // The offset has to be read before the Restore, which brings back the caller's real colours.
    // The cast returns the sign that a negative offset lost when it was stored as a colour.
    const int32_t dx = int32_t(dc->TextColor()), dy = int32_t(dc->BkColor());
    dc->Restore(-1);
    // No reference device means the target serves as its own reference, whereas a reference handle
    // that does not resolve is an error.
    DeviceContext* ref = reference ? DeviceContext::FromHandle(reference) : dc;
    if (!ref)
        return WR_E_INTERNAL;
    WRControlObject& object = owner_->object_;
    object.RecordMapping(*dc);
    if (owner_->HoldsChildren())
        return DrawFrame(*dc, *ref, update, flags, dx, dy);

    // Lines keep their direction; every other object draws its normalised
    // rectangle.
    const bool line = owner_->identity().kind == KindLine;
    // Both forms are needed: units keeps the direction of the stored rectangle and travels in the
    // context, while the normalised one gives the pixels for everything but lines.
    const KTRect units = Shift(object.rect(), dx, dy);
    const KTRect drawn = NormalizeRect(units, !line);
    const KTRect pixels = UnitsToPixels(drawn, dc->DpiX(), dc->DpiY());
    // The update rectangle is in device pixels, so the extent is converted before the comparison.
    // An object outside it reports success without drawing; without an update rectangle nothing is
    // skipped.
    if (update) {
        KTRect extent = drawn;
        if (owner_->GetDrawExtent(&drawn, &extent) != WR_OK)
            extent = drawn;
        if (!Meets(UnitsToPixels(extent, dc->DpiX(), dc->DpiY()), *update))
            return WR_OK;
    }

    if (!object.site())
        return WR_E_INTERNAL;
    WRDrawContext ctx;
    ctx.dc = target;
    ctx.dpiX = dc->DpiX();
    ctx.dpiY = dc->DpiY();
    ctx.referenceDc = ref->handle();
    ctx.refDpiX = ref->DpiX();
    ctx.refDpiY = ref->DpiY();
    ctx.rect = pixels;
    ctx.refRect = UnitsToPixels(drawn, ref->DpiX(), ref->DpiY());
    if (update)
        ctx.update = *update;
    // Width and height come from the rectangle on the reference device, not from the target's
    // pixels.
    ctx.width = std::abs(ctx.refRect.right - ctx.refRect.left);
    ctx.height = std::abs(ctx.refRect.bottom - ctx.refRect.top);
    ctx.units = units;
    ctx.block = owner_->GetDrawBlock();

    // A frozen view reports success and paints nothing, neither content nor handles.
    if (freeze_ > 0)
        return WR_OK;
    // Restoring to this numbered level also undoes any states that DrawContent saved and left
    // behind.
    const int level = dc->Save();
    KTResult r = WR_OK;
    if (flags & 1)
        r = owner_->DrawContent(ctx);
    // A selected object shows handle windows instead of painted marks. Otherwise either of the
    // bits 0x8000 and 0x4000 asks for marks: the first paints them in the text colour, the second
    // alone in the background colour. Both colours are the caller's again since the Restore above.
    if (object.selected())
        object.ShowHandles();
    else if (flags & 0xC000)
        DrawHandleMarks(*dc, pixels, (flags & 0x8000) ? dc->TextColor() : dc->BkColor());
    dc->Restore(level);
    return r;
}

// Paints a frame from back to front: background, children clipped to the outline, border, and then
// the children's closing call. The clip is lifted before the border is drawn, so the border is not
// cut by it.
KTResult WRControlView::DrawFrame(ob::gdi::DeviceContext& dc, ob::gdi::DeviceContext& ref, const KTRect* update,
                                  uint32_t flags, int32_t dx, int32_t dy)
{
    WRControlObject& object = owner_->object_;
    const KTRect stored = NormalizeRect(object.rect());
    const KTRect units = Shift(stored, dx, dy);
    const int32_t originX = units.left, originY = units.top;   // the children's drawing offset
    const KTRect pixels = UnitsToPixels(units, dc.DpiX(), dc.DpiY());
    if (update) {
        KTRect extent = units;
        if (owner_->GetDrawExtent(&units, &extent) != WR_OK)
            extent = units;
        if (!Meets(UnitsToPixels(extent, dc.DpiX(), dc.DpiY()), *update))
            return WR_OK;
    }
    WIContainer* site = object.site();
    if (!site)
        return WR_E_INTERNAL;
    WIFrameContainer* children = nullptr;
    if (site->QueryInterface(&kt::IID_WIFrameContainer, reinterpret_cast<void**>(&children)) != 0 || !children)
        return WR_E_INTERNAL;
    // The query above handed over a counted reference; this guard gives it back on each of the
    // returns below.
    struct Releaser {
        WIFrameContainer* c;
        ~Releaser() { c->Release(); }
    } releaser{children};

    WRDrawContext ctx;
    ctx.dc = dc.handle();
    ctx.dpiX = dc.DpiX();
    ctx.dpiY = dc.DpiY();
    ctx.referenceDc = ref.handle();
    ctx.refDpiX = ref.DpiX();
    ctx.refDpiY = ref.DpiY();
    ctx.rect = pixels;
    ctx.refRect = UnitsToPixels(units, ref.DpiX(), ref.DpiY());
    if (update)
        ctx.update = *update;
    ctx.width = std::abs(ctx.refRect.right - ctx.refRect.left);
    ctx.height = std::abs(ctx.refRect.bottom - ctx.refRect.top);
    ctx.units = Shift(object.rect(), dx, dy);
    ctx.block = owner_->GetDrawBlock();
    if (freeze_ > 0)
        return WR_OK;

    // With this bit set and bit 0 clear, the children are drawn but the frame's own background and
    // border are left out.
    constexpr uint32_t kChildrenPass = 0x20000000;
    const int level = dc.Save();
    KTResult result = WR_OK;
    // A failure does not stop the later steps: the border and the closing call still run after
    // DrawChildren has failed, and the first failure kept is the one returned.
    auto keepFirstFailure = [&result](KTResult r) {
        if (result == WR_OK)
            result = r;
    };
    if (flags & (1u | kChildrenPass)) {
        if (flags & 1)
            DrawBoxBackground(ctx);
        KTRect relative{};
        // The closing call gets the update rectangle relative to the frame's corner. With the
        // frame at pixel 100, an update starting at 120 becomes 20.
        if (update)
            relative = Shift(*update, -pixels.left, -pixels.top);
        const ob::gdi::Region outline = GetBoxClipRegion(ctx);
        // Children between background and border, clipped to the outline,
        // with the frame's corner as their drawing offset.
        auto inChildren = [&](auto call) {
            // Two states are saved on purpose. The outer one takes back the clip at the end; the
            // inner one carries the offset in the colours and is the one that a drawing routine
            // like Draw removes with Restore(-1), leaving the clip in force with the normal
            // colours.
            const int clipped = dc.Save();
            // Without a valid region the children are drawn unclipped rather than not at all.
            if (outline.IsValid())
                ob::gdi::IntersectClip(dc, outline);
            dc.Save();
            dc.SetTextColor(uint32_t(originX));
            dc.SetBkColor(uint32_t(originY));
            const KTResult r = call();
            // The children may have restored more states than they saved. Going back only while
            // the level still exists keeps the caller's own states from being consumed.
            if (dc.SaveLevel() >= clipped)
                dc.Restore(clipped);
            return r;
        };
        keepFirstFailure(inChildren([&] { return children->DrawChildren(dc.handle(), ref.handle(), nullptr, this, flags); }));
        if (flags & 1)
            keepFirstFailure(DrawBoxBorder(ctx));
        inChildren([&] { return children->EndChildren(dc.handle(), ref.handle(), update ? &relative : nullptr, this, flags); });
    }
    if (object.selected())
        object.ShowHandles();
    else if (flags & 0xC000)
        DrawHandleMarks(dc, UnitsToPixels(stored, dc.DpiX(), dc.DpiY()), (flags & 0x8000) ? dc.TextColor() : dc.BkColor());
    if (dc.SaveLevel() >= level)
        dc.Restore(level);
    return result;
}

// The point is converted to device coordinates before the square is laid round it, so a mark
// measures six device pixels at any scale. A point at 100 is covered from 97 to 102.
void WRControlView::DrawHandleMarks(ob::gdi::DeviceContext& dc, const KTRect& pixels, uint32_t colour) const
{
    constexpr int kSide = 6;
    for (const auto& [number, p] : HandlePoints(pixels, owner_->identity().kind == KindLine)) {
        const QPoint at = dc.LPtoDP(QPoint(p.x, p.y));
        dc.FillDeviceRect(QRect(at.x() - kSide / 2, at.y() - kSide / 2, kSide, kSide), colour);
    }
}

KTResult WRControlView::Invalidate(int32_t flag)
{
    if (flag)
        owner_->object_.Redraw(); // holds the object while the site repaints
    return WR_OK;
}

KTResult WRControlView::GetRect(KTRect* out)
{
    if (out)
        *out = owner_->object_.rect();
    return WR_OK;
}

KTResult WRControlInPlaceObject::QueryInterface(const KTClassId* iid, void** out)
{
    if (!object_)
        return WR_E_NOOWNER;
    return object_->QueryInterface(iid, out);
}

KTResult WRControlCnct::QueryInterface(const KTClassId* iid, void** out) { return owner_ ? owner_->QueryInterface(iid, out) : WR_E_NOOWNER; }
int32_t WRControlCnct::AddRef() { return owner_ ? owner_->AddRef() : 0; }
int32_t WRControlCnct::Release() { return owner_ ? owner_->Release() : 0; }
KTResult WRControlCnctContainer::QueryInterface(const KTClassId* iid, void** out) { return owner_ ? owner_->QueryInterface(iid, out) : WR_E_NOOWNER; }
int32_t WRControlCnctContainer::AddRef() { return owner_ ? owner_->AddRef() : 0; }
int32_t WRControlCnctContainer::Release() { return owner_ ? owner_->Release() : 0; }

// ------------------------------------------------------------------ persistence

KTResult WRControlPersistStream::QueryInterface(const KTClassId* iid, void** out)
{
    if (!owner_)
        return WR_E_NOOWNER;
    return owner_->QueryInterface(iid, out);
}
int32_t WRControlPersistStream::AddRef() { return owner_ ? owner_->AddRef() : 0; }
int32_t WRControlPersistStream::Release() { return owner_ ? owner_->Release() : 1; }

// Defaults, name and rectangle are reset in one locked step, so no other thread that takes the
// lock sees a half reset object.
KTResult WRControlPersistStream::InitNew()
{
    if (!owner_)
        return WR_E_INTERNAL;
    std::lock_guard g(owner_->lock());
    owner_->setDefaults();
    owner_->object_.reset(owner_->identity().defaultName);
    dirty_ = 0;
    return WR_OK;
}

// Passing no room makes every record land in the vector, because a valid total is at least the
// header size and so never fits into zero bytes.
KTResult ReadRecord(KIStream* stream, bool checkPlausible, Bytes& record)
{
    ByteView view;
    return ReadRecord(stream, checkPlausible, {}, record, view);
}

// Reads one record, into the caller's room when it fits and into the vector otherwise. The view
// handed out points into one of the two, so it is valid only as long as that buffer lives
// unchanged.
KTResult ReadRecord(KIStream* stream, bool checkPlausible, std::span<std::uint8_t> room, Bytes& large, ByteView& out)
{
    std::uint8_t header[kPersistHeaderSize];
    uint32_t got = 0;
    if (KTResult r = stream->Read(header, uint32_t(kPersistHeaderSize), &got))
        return r;
    // The header is read by itself, since the size of the whole record is worked out from it. A
    // short read is an error here and below.
    if (got != uint32_t(kPersistHeaderSize))
        return WR_E_NOOWNER;
    const WRPersistHeader h = WRPersistHeader::read(ByteView(header, sizeof header));
    if (checkPlausible && !h.plausible())
        return WR_E_INTERNAL;
    const int64_t total = h.totalSize();
    // Checked even when the plausibility test is not wanted: a smaller total would make the
    // remaining length negative and wrap to a huge unsigned count.
    if (total < kPersistHeaderSize)
        return WR_E_INTERNAL;
    if (total <= int64_t(room.size())) {
        std::memcpy(room.data(), header, sizeof header);
        const uint32_t rest = uint32_t(total - kPersistHeaderSize);
        got = 0;
        if (rest) {
            if (KTResult r = stream->Read(room.data() + kPersistHeaderSize, rest, &got))
                return r;
            if (got != rest)
                return WR_E_NOOWNER;
        }
        out = ByteView(room.data(), std::size_t(total));
        return WR_OK;
    }
    large.assign(header, header + sizeof header);
    // Read the rest in slices, so a size no stream can fill is found out by
    // a short read rather than by one allocation of that size.
    constexpr int64_t kSlice = 1 << 20;
    int64_t have = kPersistHeaderSize;
    while (have < total) {
        // With 2.5 MiB left after the header this reads 1 MiB, 1 MiB and 0.5 MiB, so the buffer is
        // never enlarged by more than one slice beyond what the stream has delivered.
        const int64_t n = std::min(kSlice, total - have);
        large.resize(std::size_t(have + n));
        got = 0;
        if (KTResult r = stream->Read(large.data() + have, uint32_t(n), &got))
            return r;
        if (got != uint32_t(n))
            return WR_E_NOOWNER;
        have += n;
    }
    out = ByteView(large);
    return WR_OK;
}

// The stream is read in full before the lock is taken. A slow stream does not hold up other
// threads, and a failed read leaves the object as it was.
KTResult WRControlPersistStream::Load(KIStream* stream)
{
    if (!stream)
        return WR_E_POINTER;
    if (!owner_)
        return WR_E_INTERNAL;
    // Most records (a text's with its parts) fit on the stack.
    std::uint8_t room[4096];
    Bytes large;
    ByteView record;
    if (KTResult r = ReadRecord(stream, owner_->checksHeaderOnLoad(), room, large, record))
        return r;
    std::lock_guard g(owner_->lock());
    return owner_->loadRecord(record);
}

// The record is built under the lock from one consistent state and written after the lock is
// released. An object without a name is not saved, as GetNameSize fails for it.
KTResult WRControlPersistStream::Save(KIStream* stream)
{
    if (!stream)
        return WR_E_POINTER;
    if (!owner_)
        return WR_E_INTERNAL;
    Bytes record;
    {
        std::lock_guard g(owner_->lock());
        int32_t nameSize = 0;
        if (KTResult r = owner_->object_.GetNameSize(&nameSize))
            return r;
        if (nameSize == 0)
            return WR_E_INTERNAL;
        record = owner_->saveRecord();
        // GetSizeMax promises recordSize() to the caller, so an image of any other length is
        // refused before a byte reaches the stream.
        if (record.size() != std::size_t(owner_->recordSize()))
            return WR_E_BUFFERTOOSMALL;
    }
    uint32_t written = 0;
    if (KTResult r = stream->Write(record.data(), uint32_t(record.size()), &written))
        return r;
    // A stream that accepts fewer bytes without reporting an error still counts as a failed save.
    return written == record.size() ? WR_OK : WR_E_INTERNAL;
}

KTResult WRControlPersistStream::GetSizeMax(uint32_t* out)
{
    if (!out)
        return WR_E_POINTER;
    if (!owner_)
        return WR_E_INTERNAL;
    std::lock_guard g(owner_->lock());
    *out = uint32_t(owner_->recordSize());
    return WR_OK;
}

// ------------------------------------------------------------------ dispatch base

WRControlDispatch::WRControlDispatch(const Identity& id)
    : id_(&id), object_(this, id.defaultName), view_(this), inPlace_(&object_), cnctContainer_(this), cnct_(this),
      persist_(this)
{
    typeInfo_.setOwner(this);
}

WRControlDispatch::~WRControlDispatch() = default;

// The parts handed out share this object's count, which is why one AddRef at the end serves them.
// The in-place id is the exception: object_ answers it and counts the reference itself, so that
// branch returns at once.
KTResult WRControlDispatch::QueryInterface(const KTClassId* iid, void** out)
{
    if (!out)
        return WR_E_POINTER;
    *out = nullptr;
    if (!iid)
        return WR_E_POINTER;
    if (*iid == id_->classId || *iid == kt::IID_WIUnknown || *iid == kt::IID_WIDispatch)
        *out = static_cast<WIDispatch*>(this);
    else if (*iid == kt::IID_WIConnectionPointContainer)
        *out = static_cast<KIConnectionPointContainer*>(&cnctContainer_);
    else if (*iid == kt::IID_WITypeInfo) {
        WITypeInfo* t = nullptr;
        if (KTResult r = typeInfo_.FindTypeInfo(id_->classTable, &t))
            return r;
        *out = t;
    } else if (*iid == kt::IID_WIObject)
        *out = static_cast<WIObject*>(&object_);
    else if (*iid == kt::IID_WIInPlaceObject)
        return object_.QueryInterface(iid, out);
    else if (*iid == kt::IID_WIPersistStream)
        *out = static_cast<WIPersistStream*>(&persist_);
    else
        return WR_E_NOTSUPPORTED;
    AddRef();
    return WR_OK;
}

int32_t WRControlDispatch::AddRef() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t WRControlDispatch::Release()
{
    // The last reference (or one too many) frees the object.
    const int32_t before = refCount_.fetch_sub(1, std::memory_order_acq_rel);
    if (before >= 2)
        return before - 1;
    refCount_.store(0, std::memory_order_relaxed);
    // The entry is cleared before the delete, so an unload that starts later cannot abandon an
    // object already being destroyed.
    WRLiveObjectTable::instance().remove(liveIndex_);
    delete this;
    return 0;
}

// Called by the table during unload, after its entries were taken out, so nothing is removed here.
// Clearing the site first keeps the destructor from notifying it.
void WRControlDispatch::Abandon()
{
    object_.SetSite(nullptr);
    delete this;
}

KTResult WRControlDispatch::GetTypeInfo(KIUnknown** out)
{
    if (!out)
        return WR_E_POINTER;
    WITypeInfo* t = nullptr;
    KTResult r = typeInfo_.FindClassTypeInfo(id_->classId, &t);
    *out = t;
    return r;
}

KTResult WRControlDispatch::GetMemberId(const char16_t* name, int32_t* out)
{
    return LookupMemberId(id_->kind, name, out);
}

// No lock: the object is not handed out yet.
KTResult WRControlDispatch::Setup(int32_t index)
{
    liveIndex_ = index;
    return WR_OK;
}

// A get is answered entirely under the lock. A put changes the value under the lock and talks to
// the site afterwards. If the put fails, the site hears nothing and nothing is repainted.
KTResult WRControlDispatch::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    int32_t argc = 0;
    if (KTResult r = checkInvokeFrame(kind, args, result, &argc))
        return r;
    if (kind == av::INVOKE_PROPERTYGET) {
        std::lock_guard g(lock_);
        return getProperty(member, result);
    }
    if (kind != av::INVOKE_PROPERTYPUT)
        return WR_E_TYPE;

    WRKeepAlive hold(this);
    KTRect oldExtent{};
    WRChangeList changes;
    int32_t changed = 0;
    bool redraw = true;
    {
        std::lock_guard g(lock_);
        // The extent has to be taken before the put, since afterwards the area the object used to
        // cover is no longer known.
        const KTRect rect = object_.rect();
        if (GetDrawExtent(&rect, &oldExtent) != WR_OK)
            oldExtent = rect;
        if (KTResult r = putProperty(member, &args->args[0], changes, changed, redraw))
            return r;
    }
    // After the lock: the site may call back into the object.
    if (changes.empty())
        changes.push_back({member, 1});
    // The site is asked for afresh each time: a sink of one notification
    // may have deleted the object's engine side, which takes the site away.
    for (const WRChangeEntry& e : changes)
        if (WIContainer* site = object_.site(); site && e.inUse)
            site->OnPropertyChanged(e.id);
    if (changed && redraw)
        RedrawChange(oldExtent);
    return WR_OK;
}

namespace {

// `r` grown by dx on the left and right and by dy at the top and bottom.
KTRect Grown(const KTRect& r, int32_t dx, int32_t dy)
{
    return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

} // namespace

KTRect WRControlDispatch::HandleMarginExtent(const KTRect& r) const
{
    return Grown(NormalizeRect(r), object_.handleMarginX(), object_.handleMarginY());
}

KTRect WRControlDispatch::LineWidthExtent(const KTRect& r, float width) const
{
    // The handle margin extent and the line width extent of one normalised rectangle.
    const KTRect n = NormalizeRect(r);
    const KTRect e0 = Grown(n, object_.handleMarginX(), object_.handleMarginY());
    // The width is in points, 72 to the inch. NaN and negative widths count as zero, and the
    // result is capped before the cast because converting a double that int32_t cannot hold is
    // undefined.
    const double w = std::isnan(width) ? 0.0 : std::max(0.0, double(width));
    const int32_t d = int32_t(std::min(w * kUnitsPerInch / 72 + 0.5, 2.0e9));
    const KTRect e1 = Grown(n, d, d);
    // The two extents are compared by their horizontal size, and on a tie the line width extent is
    // returned.
    return (int64_t(e0.right) - e0.left > int64_t(e1.right) - e1.left) ? e0 : e1;
}

// One rectangle covers the old and the new extent, so the part the object no longer covers is
// repainted too.
void WRControlDispatch::RedrawChange(const KTRect& oldExtent)
{
    WIContainer* site = object_.site();
    if (!site)
        return;
    const KTRect rect = object_.rect();
    KTRect cur = rect;
    if (GetDrawExtent(&rect, &cur) != WR_OK)
        cur = rect;
    const KTRect u = Union(ToSite(site, oldExtent), ToSite(site, cur));
    site->InvalidateRect(&u);
}

void WRControlDispatch::RedrawExtent() { object_.Redraw(); }

// ------------------------------------------------------------------ typed setters

KTResult WRControlDispatch::PutPointsPixel(const KTVariant* v, float* field, float min, float max, int32_t* changed)
{
    if (v->vt != av::VT_R4)
        return WR_E_TYPE;
    const float x = v->fltVal;
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(x >= min && x <= max))
        return WR_E_RANGE;
    const float stored = Pixels96ToPoints(PointsToPixels96(x));
    return Store(field, stored, changed);
}

KTResult WRControlDispatch::PutPointsQuarter(const KTVariant* v, float* field, float min, float max, int32_t* changed)
{
    if (v->vt != av::VT_R4)
        return WR_E_TYPE;
    const float x = v->fltVal;
    if (!(x >= min && x <= max))
        return WR_E_RANGE;
    // Rounds to the nearest quarter point, halves upwards for values from zero up: 1.3 becomes
    // 5.2, then 5.7, is cut to 5 and stored as 1.25.
    const float stored = float(std::trunc(double(x) * 4 + 0.5) / 4);
    return Store(field, stored, changed);
}

// A min and max of both zero mean that there is no range. The range is tested on the value as
// given, before any length conversion, unlike in the setters for VT_LENGTH values.
KTResult WRControlDispatch::PutLong(const KTVariant* v, int32_t* field, int32_t min, int32_t max, bool isLength,
                                    bool snap, int32_t* changed)
{
    if (v->vt != av::VT_I4)
        return WR_E_TYPE;
    int32_t x = v->lVal;
    if (!(min == 0 && max == 0) && (x < min || x > max))
        return WR_E_RANGE;
    if (isLength) {
        x = SiteLength(x, snap, false);
    }
    return Store(field, x, changed);
}

// The exclusive or is nonzero exactly when the two values differ. That includes two different
// forms of true: a stored 1 replaced by -1 gives -2 and counts as a change.
KTResult WRControlDispatch::PutBool(const KTVariant* v, int32_t* field, int32_t* changed)
{
    if (v->vt != av::VT_BOOL)
        return WR_E_TYPE;
    const int32_t x = v->boolVal;
    *changed = *field ^ x;
    *field = x;
    return WR_OK;
}

KTResult WRControlDispatch::PutULong(const KTVariant* v, uint32_t* field, uint32_t min, uint32_t max, bool isLength,
                                     bool snap, int32_t* changed)
{
    if (v->vt != av::VT_UI4)
        return WR_E_TYPE;
    uint32_t x = v->ulVal;
    if (!(min == 0 && max == 0) && (x < min || x > max))
        return WR_E_RANGE;
    if (isLength) {
        x = uint32_t(SiteLength(int32_t(x), snap, false));
    }
    return Store(field, x, changed);
}

// Here a min and max of zero are a real range that admits only 0. The value is held in 32 bits for
// the conversion and cut to 16 when stored.
KTResult WRControlDispatch::PutUShort(const KTVariant* v, uint16_t* field, uint32_t min, uint32_t max, bool isLength,
                                      bool snap, int32_t* changed)
{
    if (v->vt != av::VT_UI2)
        return WR_E_TYPE;
    int32_t x = v->uiVal;
    if (uint32_t(x) < min || uint32_t(x) > max)
        return WR_E_RANGE;
    if (isLength) {
        x = SiteLength(x, snap, false);
    }
    return Store(field, uint16_t(x), changed);
}

KTResult WRControlDispatch::PutDouble(const KTVariant* v, double* field, double min, double max, int32_t* changed)
{
    if (v->vt != av::VT_R8)
        return WR_E_TYPE;
    const double x = v->dblVal;
    // Without a range a value that is not finite is still no value.
    if (min == 0 && max == 0 && !std::isfinite(x))
        return WR_E_TYPE;
    if (!(min == 0 && max == 0) && !(x >= min && x <= max))
        return WR_E_RANGE;
    return Store(field, x, changed);
}

KTResult WRControlDispatch::PutSingle(const KTVariant* v, float* field, float min, float max, int32_t* changed)
{
    if (v->vt != av::VT_R4)
        return WR_E_TYPE;
    const float x = v->fltVal;
    if (!(min == 0 && max == 0) && !(x >= min && x <= max))
        return WR_E_RANGE;
    return Store(field, x, changed);
}

KTResult WRControlDispatch::PutLength(const KTVariant* v, int32_t* field, int32_t min, int32_t max, bool isLength,
                                      bool snap, int32_t* changed)
{
    return PutSignedLength(v, field, min, max, isLength, snap, false, changed);
}

// The range is tested after the conversion, so min and max are in the object's units. Without
// isLength the value is stored as it came, with no range test.
KTResult WRControlDispatch::PutSignedLength(const KTVariant* v, int32_t* field, int32_t min, int32_t max,
                                            bool isLength, bool snap, bool even, int32_t* changed)
{
    if (v->vt != av::VT_LENGTH)
        return WR_E_TYPE;
    int32_t x = v->lVal;
    if (isLength) {
        x = SiteLength(x, snap, even);
        if (!(min == 0 && max == 0) && (x < min || x > max))
            return WR_E_RANGE;
    }
    return Store(field, x, changed);
}

// Negative input is refused before the conversion. The unsigned comparison afterwards turns a
// negative result into a very large number, which a smaller max then rejects.
KTResult WRControlDispatch::PutPositiveLength(const KTVariant* v, int32_t* field, uint32_t min, uint32_t max,
                                              bool isLength, bool snap, int32_t* changed)
{
    if (v->vt != av::VT_LENGTH)
        return WR_E_TYPE;
    int32_t x = v->lVal;
    if (x < 0)
        return WR_E_RANGE;
    if (isLength) {
        x = SiteLength(x, snap, false);
        if (!(min == 0 && max == 0) && (uint32_t(x) < min || uint32_t(x) > max))
            return WR_E_RANGE;
    }
    return Store(field, x, changed);
}

KTResult WRControlDispatch::PutEvenLength(const KTVariant* v, int32_t* field, int32_t min, int32_t max, bool isLength,
                                          bool snap, int32_t* changed)
{
    return PutSignedLength(v, field, min, max, isLength, snap, true, changed);
}

// Snapping comes first, while the value is still in the site's units; the snapped length is then
// converted for the object.
int32_t WRControlDispatch::SiteLength(int32_t x, bool snap, bool even)
{
    if (snap)
        x = SnapLength300(object_.site(), x, even);
    return LengthToObject(object_.site(), x);
}

// Reports no change to the caller, so PutRoundCorners compares the radius before and after by
// itself.
KTResult WRControlDispatch::PutRoundRadius(const KTVariant* v, int32_t* field, uint32_t max)
{
    if (v->vt != av::VT_LENGTH)
        return WR_E_TYPE;
    if (v->lVal < 0)
        return WR_E_RANGE;
    const int32_t x = LengthToObject(object_.site(), v->lVal);
    if (uint32_t(x) > max)
        return WR_E_RANGE;
    *field = x;
    return WR_OK;
}

// Copies a font member by member through the dispatch interfaces of both objects, so the target
// applies its own checks. The first failure ends the copy. Putting a font onto itself copies
// nothing but still counts as a change.
KTResult WRControlDispatch::PutFont(const KTVariant* v, WIDispatch* target, int32_t* changed)
{
    if (v->vt != av::VT_DISPATCH)
        return WR_E_TYPE;
    WIDispatch* source = v->pdispVal;
    if (source != target) {
        if (!source || !target)
            return WR_E_POINTER;
        // Name, size, bold, italic, strikethrough, underline, weight, character set.
        for (int32_t id : {2, 3, 4, 5, 7, 6, 8, 9}) {
            Variant value = Variant::empty();
            KTArgList none{nullptr, 0};
            KTResult r = source->Invoke(id, av::INVOKE_PROPERTYGET, &none, &value);
            if (r == WR_OK) {
                KTArgList one{&value, 1};
                Variant ignored = Variant::empty();
                r = target->Invoke(id, av::INVOKE_PROPERTYPUT, &one, &ignored);
            }
            // Cleared on each pass and before the result is tested, because the name comes back as
            // an allocated string that would otherwise leak on the error return.
            av::clearVariant(value);
            if (r != WR_OK)
                return r;
        }
    }
    *changed = 1;
    return WR_OK;
}

KTResult WRControlDispatch::PutString(const KTVariant* v, std::u16string* field, bool* hasText, bool checkLength,
                                      uint32_t min, uint32_t max, int32_t* changed)
{
    if (!field || !hasText)
        return WR_E_POINTER;
    *changed = 1;
    if (v->vt != av::VT_BSTR)
        return WR_E_TYPE;
    const uint32_t len = av::stringLen(v->bstrVal);
    if (checkLength && (len < min || len > max))
        return WR_E_TYPE;
    *field = av::toU16(v->bstrVal);
    *hasText = len > 0;
    return WR_OK;
}

// Converts the stored length to the container's units. The caller chooses the type tag, while the
// number itself goes into lVal.
KTResult WRControlDispatch::GetLength(KTVariant* result, uint16_t vt, int32_t value)
{
    *result = Variant::empty();
    result->vt = vt;
    result->lVal = LengthToContainer(object_.site(), value);
    return WR_OK;
}

// ------------------------------------------------------------------ group setters

template <typename Store>
KTResult WRControlDispatch::PutSideGroup(WRPropertyId id, WRPropertyId base, const WRBorderStyle& s,
                                         WRChangeList& list, Store store)
{
    // Without synchronisation the id picks one side: 243 with base 241 is side 2. With it, the
    // value goes to all four sides, and the change list is replaced by one entry for each side
    // only after every store has succeeded.
    if (!s.borderSync)
        return store(int(id - base));
    for (int side : kSyncSideOrder)
        if (KTResult r = store(side))
            return r;
    list.clear();
    for (int side : kSyncSideOrder)
        list.push_back({base + side, 1});
    return WR_OK;
}

// `changed` is only ever raised, so a later side that stays the same cannot hide an earlier
// change. A change on an invisible side is stored but asks for no repaint. The limit is a function
// because it can differ from side to side.
KTResult WRControlDispatch::PutSideULongs(WRPropertyId id, WRPropertyId base, const KTVariant* v, WRBorderStyle& s,
                                          uint32_t (&fields)[4], uint32_t (*max)(const WRBorderStyle&, int),
                                          WRChangeList& list, int32_t& changed)
{
    return PutSideGroup(id, base, s, list, [&](int side) {
        int32_t ch = 0;
        KTResult r = PutULong(v, &fields[side], 0, max(s, side), false, false, &ch);
        if (ch && s.visible[side])
            changed = 1;
        return r;
    });
}

KTResult WRControlDispatch::PutBorderColors(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list,
                                            int32_t& changed)
{
    return PutSideULongs(id, 241, v, s, s.color, [](const WRBorderStyle&, int) { return 0xFFFFFFu; }, list, changed);
}

KTResult WRControlDispatch::PutBorderCaps(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list,
                                          int32_t& changed)
{
    return PutSideULongs(id, 291, v, s, s.cap, [](const WRBorderStyle&, int) { return 1u; }, list, changed);
}

KTResult WRControlDispatch::PutBorderTypes(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list,
                                           int32_t& changed)
{
    // The double line types need a side of 2.25 points or more.
    auto max = [](const WRBorderStyle& st, int side) { return st.width[side] >= 2.25f ? 7u : 4u; };
    return PutSideULongs(id, 251, v, s, s.type, max, list, changed);
}

KTResult WRControlDispatch::PutBorderVisibles(WRPropertyId id, const KTVariant* v, WRBorderStyle& s,
                                              WRChangeList& list, int32_t& changed)
{
    return PutSideGroup(id, 261, s, list, [&](int side) {
        int32_t ch = 0;
        KTResult r = PutBool(v, &s.visible[side], &ch);
        // Visibility counts as a change in both directions, whereas colour, type and width count
        // only on a side that is visible.
        if (ch)
            changed = 1;
        return r;
    });
}

KTResult WRControlDispatch::PutBorderWidths(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list,
                                            int32_t& changed)
{
    return PutSideGroup(id, 271, s, list, [&](int side) {
        int32_t ch = 0;
        // Keeps a side with a double type from becoming too thin for it; such a side has to change
        // its type before it can go below 2.25 points.
        const float min = (s.type[side] >= 5 && s.type[side] <= 7) ? 2.25f : 0.0f;
        KTResult r = PutPointsQuarter(v, &s.width[side], min, 50.0f, &ch);
        if (ch && s.visible[side])
            changed = 1;
        return r;
    });
}

KTResult WRControlDispatch::PutRoundCorners(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list,
                                            int32_t& changed)
{
    // A corner counts when it is drawn round: the side that owns it is visible.
    auto drawn = [&](int corner) {
        const bool bottomCorner = corner == CornerBL || corner == CornerBR;
        const bool leftCorner = corner == CornerBL || corner == CornerTL;
        // A selector of 0 gives the corner to its top or bottom side, any other value to its left
        // or right side.
        const int side = s.roundSel[corner] == 0 ? (bottomCorner ? SideBottom : SideTop)
                                                 : (leftCorner ? SideLeft : SideRight);
        return s.visible[side] != 0;
    };
    auto store = [&](int index) {
        const int32_t old = s.round[index];
        KTResult r = PutRoundRadius(v, &s.round[index], 2000000);
        // Two consecutive radii belong to one corner, so index 5, property 285, is corner 2.
        if (r == WR_OK && old != s.round[index] && drawn(index / 2))
            changed = 1;
        return r;
    };
    if (!s.roundSync)
        return store(int(id - 280));
    for (int i = 0; i < 8; ++i)
        if (KTResult r = store(i))
            return r;
    list.clear();
    for (int i = 0; i < 8; ++i)
        list.push_back({280 + i, 1});
    return WR_OK;
}

KTResult WRControlDispatch::GetBorderStyleProperty(const WRBorderStyle& s, WRPropertyId id, KTVariant* r)
{
    if (id >= 291 && id <= 294)
        SetUI4(r, s.cap[id - 291]);
    else if (id >= 241 && id <= 244)
        SetUI4(r, s.color[id - 241]);
    else if (id >= 245 && id <= 248)
        SetUI4(r, s.roundSel[id - 245]);
    else if (id >= 251 && id <= 254)
        SetUI4(r, s.type[id - 251]);
    else if (id >= 261 && id <= 264)
        SetBool(r, s.visible[id - 261]);
    else if (id >= 271 && id <= 274)
        SetFloat(r, s.width[id - 271]);
    else if (id >= 280 && id <= 287)
        return GetLength(r, av::VT_LENGTH, s.round[id - 280]);
    else if (id == 100)
        SetUI4(r, s.backColor);
    else if (id == 102)
        SetBool(r, s.backTransparence);
    else if (id == 220)
        SetBool(r, s.borderSync);
    else if (id == 110)
        SetUI4(r, s.meshType);
    else if (id == 111)
        SetUI4(r, s.meshColor);
    else if (id == 288)
        SetBool(r, s.roundSync);
    else
        return WR_E_UNKNOWNPROPERTY;
    return WR_OK;
}

KTResult WRControlDispatch::PutBorderStyleProperty(WRBorderStyle& s, WRPropertyId id, const KTVariant* v,
                                                   WRChangeList& changes, int32_t& changed, bool& redraw)
{
    if (id >= 291 && id <= 294)
        return PutBorderCaps(id, v, s, changes, changed);
    if (id >= 241 && id <= 244)
        return PutBorderColors(id, v, s, changes, changed);
    // A single field takes `changed` straight from the setter; the grouped properties above have
    // to combine the results of several sides.
    if (id >= 245 && id <= 248)
        return PutULong(v, &s.roundSel[id - 245], 0, 1, false, false, &changed);
    if (id >= 251 && id <= 254)
        return PutBorderTypes(id, v, s, changes, changed);
    if (id >= 261 && id <= 264)
        return PutBorderVisibles(id, v, s, changes, changed);
    if (id >= 271 && id <= 274)
        return PutBorderWidths(id, v, s, changes, changed);
    if (id >= 280 && id <= 287)
        return PutRoundCorners(id, v, s, changes, changed);
    switch (id) {
    case 100: return PutULong(v, &s.backColor, 0, 0xFFFFFF, false, false, &changed);
    case 102: return PutBool(v, &s.backTransparence, &changed);
    case 220:
        // The two synchronisation switches, 220 and 288, affect only how later puts spread and not
        // what is painted. The repaint is therefore turned off, while Invoke still notifies the
        // site.
        redraw = false;
        return PutBool(v, &s.borderSync, &changed);
    case 110: return PutULong(v, &s.meshType, 0, 16, false, false, &changed);
    case 111: return PutULong(v, &s.meshColor, 0, 0xFFFFFF, false, false, &changed);
    case 288:
        redraw = false;
        return PutBool(v, &s.roundSync, &changed);
    }
    return WR_E_UNKNOWNPROPERTY;
}

} // namespace wr
