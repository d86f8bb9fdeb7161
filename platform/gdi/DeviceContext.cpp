/*
 * Gives a QPainter the state of a GDI device context: clip, colours, font, mapping mode and nested
 * saves, found again through a process-wide handle. Points are mapped here in integers, and fills
 * then run on the painter with its transform reset. The clip is recorded twice, as wanted in
 * state_ and as last set on the painter in applied_; ApplyClip brings the painter into line before
 * drawing. A clip that is no plain rectangle exists in the painter alone, so it is kept by painter
 * saves, which Restore and the destructor take back.
 */
#include "DeviceContext.h"

#include <QPaintDevice>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace ob::gdi {

namespace {

// The process-wide handle table.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<HDC, DeviceContext*> contexts;
    HDC next = 1;

    HDC add(DeviceContext* dc)
    {
        std::lock_guard g(lock);
        // Skips 0, which stands for no context, and after a wrap-around the handles still in use.
        while (next == 0 || contexts.count(next))
            ++next;
        const HDC h = next++;
        contexts.emplace(h, dc);
        return h;
    }
    void remove(HDC h)
    {
        std::lock_guard g(lock);
        contexts.erase(h);
    }
    // The lock covers the lookup alone; the context must stay alive for as long as the caller uses
    // the pointer.
    DeviceContext* find(HDC h)
    {
        std::lock_guard g(lock);
        const auto it = contexts.find(h);
        return it == contexts.end() ? nullptr : it->second;
    }
};

HandleTable& handles()
{
    static HandleTable* table = new HandleTable; // outlives static destructors
    return *table;
}

// v × num / den with a 64-bit intermediate, halves away from zero.
int Scale(int v, int num, int den)
{
    // Adding half the divisor before dividing rounds: 5 × 1 / 2 gives (5 + 1) / 2 = 3, and -5
    // gives -3. The work is done on absolute values because integer division cuts towards zero.
    // den must not be 0.
    const long long p = static_cast<long long>(v) * num;
    const long long q = den;
    const long long half = std::llabs(q) / 2;
    const long long r = (p >= 0) == (q > 0) ? (std::llabs(p) + half) / std::llabs(q)
                                             : -((std::llabs(p) + half) / std::llabs(q));
    return static_cast<int>(r);
}

bool Scaled(std::int32_t mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

} // namespace

QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

COLORREF FromQColor(const QColor& c)
{
    return COLORREF(c.red()) | (COLORREF(c.green()) << 8) | (COLORREF(c.blue()) << 16);
}

DeviceContext::DeviceContext(QPaintDevice* device)
{
    if (device) {
        ownPainter_ = std::make_unique<QPainter>();
        // When begin fails painter_ stays unset, yet the context still gets its resolution and a
        // handle.
        if (ownPainter_->begin(device))
            painter_ = ownPainter_.get();
    }
    init(device);
}

DeviceContext::DeviceContext(QPainter* painter) : painter_(painter)
{
    init(painter ? painter->device() : nullptr);
}

DeviceContext::DeviceContext(QPainter* painter, std::int32_t dpiX, std::int32_t dpiY) : painter_(painter)
{
    // No device is passed, so the resolution comes from the arguments alone; values of 0 or less
    // become 96.
    init(nullptr);
    dpiX_ = dpiX > 0 ? dpiX : 96;
    dpiY_ = dpiY > 0 ? dpiY : 96;
}

// Runs `set` on the painter with device coordinates in force, the painter's
// transform kept around it (left alone when there is none to lift).
template <typename Set>
static void InDeviceCoordinates(QPainter* painter, Set set)
{
    if (painter->deviceTransform().isIdentity()) {
        set();
        return;
    }
    // The painter fixes a clip in device terms when it is set, so putting the transform back
    // afterwards does not shift it.
    const QTransform kept = painter->transform();
    painter->resetTransform();
    set();
    painter->setTransform(kept);
}

void DeviceContext::setPainterClip(const Clip& clip)
{
    if (clip.kind == ClipKind::None)
        painter_->setClipping(false);
    else
        InDeviceCoordinates(painter_, [&] { painter_->setClipRect(clip.rect, Qt::ReplaceClip); });
    applied_ = clip;
}

// Saves the painter so that a clip about to be replaced can come back. The wanted clip is applied
// first, since restore() brings back what the painter held at this point. appliedAtSave_ grows by
// one entry with each such save, and painterSaves counts those of the current level; the two must
// stay in step.
void DeviceContext::savePainterForClip()
{
    ApplyClip();
    painter_->save();
    appliedAtSave_.push_back(applied_);
    ++state_.painterSaves;
}

bool DeviceContext::ApplyClip()
{
    if (!isActive())
        return false;
    // A Shape cannot be set again from the record, which holds no path, so the painter is left as
    // it is. Other clips are set only when they differ from the one applied last.
    if (state_.clip.kind != ClipKind::Shape && !(state_.clip == applied_))
        setPainterClip(state_.clip);
    return true;
}

bool DeviceContext::SetClipDeviceRect(const QRect& device)
{
    if (!isActive())
        return false;
    // The shape would be lost for good once replaced; the saved painter lets Restore bring it
    // back.
    if (state_.clip.kind == ClipKind::Shape)
        savePainterForClip();
    state_.clip = {ClipKind::Rect, device};
    // Set at once whatever the painter is believed to hold: a print job's
    // painter may have begun afresh since.
    setPainterClip(state_.clip);
    return true;
}

void DeviceContext::ClearClip()
{
    if (!isActive())
        return;
    if (state_.clip.kind == ClipKind::Shape)
        savePainterForClip();
    state_.clip = {};
    setPainterClip(state_.clip);
}

bool DeviceContext::IntersectClipDeviceRect(const QRect& device)
{
    if (!isActive())
        return false;
    // The painter does the intersecting here, as the shape is known to it alone; the kind stays
    // Shape.
    if (state_.clip.kind == ClipKind::Shape) {
        savePainterForClip();
        InDeviceCoordinates(painter_, [&] { painter_->setClipRect(device, Qt::IntersectClip); });
        return true;
    }
    // Only the record changes; the painter follows at the next ApplyClip. An empty overlap stays a
    // Rect without area and does not turn into None, which would lift the clip.
    const QRect clip = state_.clip.kind == ClipKind::Rect ? state_.clip.rect.intersected(device) : device;
    state_.clip = {ClipKind::Rect, clip};
    return true;
}

bool DeviceContext::IntersectClipDevicePath(const QPainterPath& device)
{
    if (!isActive())
        return false;
    savePainterForClip();
    InDeviceCoordinates(painter_, [&] {
        // With clipping off there is nothing to intersect with, so the path itself becomes the
        // clip.
        painter_->setClipPath(device, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    });
    state_.clip = {ClipKind::Shape, QRect()};
    // Marks the painter as holding a shape, so that a later rectangle counts as different and is
    // set.
    applied_ = state_.clip;
    return true;
}

void DeviceContext::init(QPaintDevice* device)
{
    // A clip the painter already holds is of a shape this context does not know.
    if (painter_ && painter_->isActive() && painter_->hasClipping())
        state_.clip = {ClipKind::Shape, QRect()};
    // initialClip_ keeps what the painter came with, for the destructor to go by.
    applied_ = initialClip_ = state_.clip;
    if (device) {
        dpiX_ = device->logicalDpiX();
        dpiY_ = device->logicalDpiY();
    }
    handle_ = handles().add(this);
}

DeviceContext::~DeviceContext()
{
    // The handle goes first, so FromHandle no longer finds a context that is being taken apart.
    handles().remove(handle_);
    if (isActive()) {
        // The painter goes back to what it held when the context came: the
        // saves of it made for clips are taken back, a clip of its own is lifted.
        if (!saved_.empty())
            Restore(1);
        // Restore(1) has taken back the saves made since the first Save; those left were made
        // before it.
        for (; state_.painterSaves > 0 && !appliedAtSave_.empty(); --state_.painterSaves) {
            painter_->restore();
            applied_ = appliedAtSave_.back();
            appliedAtSave_.pop_back();
        }
        // A painter that came with a clip needs nothing here, because its clip was saved before
        // being replaced.
        if (initialClip_.kind == ClipKind::None && applied_.kind != ClipKind::None)
            painter_->setClipping(false);
    }
    // Comes after the restores, as QPainter warns when it ends with saves still open.
    if (ownPainter_ && ownPainter_->isActive())
        ownPainter_->end();
}

DeviceContext* DeviceContext::FromHandle(HDC handle) { return handle ? handles().find(handle) : nullptr; }

int DeviceContext::Save()
{
    // The painter itself is not saved here, only when a clip needs it. The pushed copy keeps the
    // count of painter saves made so far at its level, and the new level starts from 0. Levels
    // count from 1.
    saved_.push_back(state_);
    state_.painterSaves = 0;
    return int(saved_.size());
}

bool DeviceContext::Restore(int level)
{
    const int depth = int(saved_.size());
    // A negative level counts back from the newest: at depth 3, -1 means level 3 and -3 means
    // level 1.
    const int target = level < 0 ? depth + level + 1 : level;  // the level to go back to
    if (level == 0 || target < 1 || target > depth)
        return false;
    // The painter's saves of the levels left, innermost first.
    int painterSaves = state_.painterSaves;
    // At depth 3 and target 2 this adds the count in saved_[2], made between the second and third
    // Save. The count in saved_[1] is older than the target and stays open.
    for (int i = depth - 1; i >= target; --i)
        painterSaves += saved_[std::size_t(i)].painterSaves;
    for (; painterSaves > 0 && !appliedAtSave_.empty(); --painterSaves) {
        // The record is popped even when the painter is no longer active, so that it keeps in step
        // with the counts.
        if (painter_ && painter_->isActive())
            painter_->restore();
        applied_ = appliedAtSave_.back();
        appliedAtSave_.pop_back();
    }
    // Brings back the wanted clip as well; a rectangle that differs from applied_ reaches the
    // painter at the next ApplyClip. The target level is used up too: restoring level 2 leaves
    // depth 1.
    state_ = saved_[std::size_t(target - 1)];
    saved_.resize(std::size_t(target - 1));
    return true;
}

COLORREF DeviceContext::SetTextColor(COLORREF c)
{
    const COLORREF old = state_.textColor;
    state_.textColor = c;
    return old;
}

COLORREF DeviceContext::SetBkColor(COLORREF c)
{
    const COLORREF old = state_.bkColor;
    state_.bkColor = c;
    return old;
}

std::optional<QFont> DeviceContext::SelectFont(std::optional<QFont> font)
{
    std::optional<QFont> old = std::move(state_.font);
    state_.font = std::move(font);
    return old;
}

std::int32_t DeviceContext::SetMapMode(std::int32_t mode)
{
    // An unknown mode changes nothing and returns 0.
    if (mode != MM_TEXT && !Scaled(mode))
        return 0;
    const std::int32_t old = state_.mapMode;
    state_.mapMode = mode;
    // Resets the stored extents, so a later scaled mode starts at one to one and not from old
    // values.
    if (mode == MM_TEXT) {
        state_.windowExt = {1, 1};
        state_.viewportExt = {1, 1};
    } else if (mode == MM_ISOTROPIC)
        adjustIsotropic();
    return old;
}

QSize DeviceContext::WindowExt() const { return Scaled(state_.mapMode) ? state_.windowExt : QSize(1, 1); }
QSize DeviceContext::ViewportExt() const { return Scaled(state_.mapMode) ? state_.viewportExt : QSize(1, 1); }

bool DeviceContext::SetWindowOrg(QPoint p)
{
    state_.windowOrg = p;
    return true;
}

bool DeviceContext::SetViewportOrg(QPoint p)
{
    state_.viewportOrg = p;
    return true;
}

bool DeviceContext::SetWindowExt(QSize s)
{
    // Extents serve as divisors in the mapping, so zero is refused.
    if (s.width() == 0 || s.height() == 0)
        return false;
    if (!Scaled(state_.mapMode))
        return true;  // ignored in text mode
    state_.windowExt = s;
    // The adjustment overwrites the viewport extent, so order matters in isotropic mode. Window
    // 200 x 100, then viewport 200 x 100, keeps 200 x 100; the other way round, from extents of 1,
    // the viewport becomes 100 x 100 and then 100 x 50.
    if (state_.mapMode == MM_ISOTROPIC)
        adjustIsotropic();
    return true;
}

bool DeviceContext::SetViewportExt(QSize s)
{
    if (s.width() == 0 || s.height() == 0)
        return false;
    if (!Scaled(state_.mapMode))
        return true;
    state_.viewportExt = s;
    if (state_.mapMode == MM_ISOTROPIC)
        adjustIsotropic();
    return true;
}

// Isotropic: one logical unit is as long on both axes; the viewport extent
// of the axis with the larger scale shrinks to the other axis's scale.
void DeviceContext::adjustIsotropic()
{
    QSize& v = state_.viewportExt;
    const QSize& w = state_.windowExt;
    // Compares the two scales by cross-multiplying, without fractions. For window 100 x 100 and
    // viewport 300 x 200, sx is 30000 and sy 20000, so the width shrinks to 100 × 200 / 100 = 200.
    // The sign is put back afterwards, so a flipped axis stays flipped.
    const long long sx = std::llabs(static_cast<long long>(v.width()) * w.height());
    const long long sy = std::llabs(static_cast<long long>(v.height()) * w.width());
    auto sign = [](int a) { return a < 0 ? -1 : 1; };
    if (sx > sy)
        v.setWidth(sign(v.width()) * Scale(std::abs(w.width()), std::abs(v.height()), std::abs(w.height())));
    else if (sy > sx)
        v.setHeight(sign(v.height()) * Scale(std::abs(w.height()), std::abs(v.width()), std::abs(w.width())));
}

QPoint DeviceContext::LPtoDP(QPoint p) const
{
    const QSize w = WindowExt(), v = ViewportExt();
    // With window origin 10 and extent 100, viewport origin 5 and extent 200, x = 60 gives 50 ×
    // 200 / 100 + 5 = 105. DPtoLP runs the same steps backwards, but rounding can lose a unit when
    // the scale shrinks.
    return {Scale(p.x() - state_.windowOrg.x(), v.width(), w.width()) + state_.viewportOrg.x(),
            Scale(p.y() - state_.windowOrg.y(), v.height(), w.height()) + state_.viewportOrg.y()};
}

QPoint DeviceContext::DPtoLP(QPoint p) const
{
    const QSize w = WindowExt(), v = ViewportExt();
    return {Scale(p.x() - state_.viewportOrg.x(), w.width(), v.width()) + state_.windowOrg.x(),
            Scale(p.y() - state_.viewportOrg.y(), w.height(), v.height()) + state_.windowOrg.y()};
}

namespace {
// Sorts the corners, as a negative extent swaps them, and takes 1 off because QRect includes its
// last pixel: x values 10 and 4 give 4 to 9, width 6.
QRect Corners(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}
} // namespace

// Rectangles here are read as left, top, right, bottom with right and bottom
// outside (QRect's right() is one less).
QRect DeviceContext::LPtoDP(const QRect& r) const
{
    // Maps the outside corner and not bottomRight(), so rectangles that touch in logical units
    // share the same device edge, without gap or overlap.
    return Corners(LPtoDP(r.topLeft()), LPtoDP(QPoint(r.left() + r.width(), r.top() + r.height())));
}

QRect DeviceContext::DPtoLP(const QRect& r) const
{
    return Corners(DPtoLP(r.topLeft()), DPtoLP(QPoint(r.left() + r.width(), r.top() + r.height())));
}

bool DeviceContext::FillRect(const QRect& logical, COLORREF colour) { return FillDeviceRect(LPtoDP(logical), colour); }

bool DeviceContext::FillDeviceRect(const QRect& device, COLORREF colour)
{
    if (!isActive())
        return false;
    if (device.isEmpty())
        return true;
    // Done outside the save and restore pair, so that the clip stays on the painter and applied_
    // remains true.
    ApplyClip();
    painter_->save();
    painter_->resetTransform();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->fillRect(device, ToQColor(colour));
    painter_->restore();
    return true;
}

} // namespace ob::gdi
