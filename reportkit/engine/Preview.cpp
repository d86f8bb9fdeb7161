/*
 * Runs a print preview from opening to deletion. Host calls enter through Invoke, which checks the
 * address and the arguments and passes them to get, put or method. ReportPrint has the store
 * snapshot a report, GoToPage loads the shown page and the one after it back into reports, and
 * PaintPages draws them scaled by the zoom. state_ decides which calls are accepted: Init must
 * succeed before OpenPreview, and pages are added while the preview is open. lock_, busy_ and
 * alive_ are shared by these paths, because events run host code that may call back in or destroy
 * the preview.
 */
#include "Preview.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <set>

#include "Engine.h"
#include "EngineHelpers.h"
#include "PreviewWindow.h"
#include "Report.h"
#include "TypeInfo.h"
#include "WindowHandles.h"
#include "forms/EventGuard.h"
#include "gdi/DeviceContext.h"

namespace kt::engine {

using namespace ob::automation;

namespace {

// Guards the set returned by LivePreviews, so its users hold this while they touch the set.
// Dispose takes it while holding a preview's lock_, so lock_ comes first in the order; taking a
// preview's lock_ under this mutex could deadlock.
std::mutex gLiveLock;
std::set<const void*>& LivePreviews()
{
    static std::set<const void*> live;
    return live;
}

// Either of these goes out as the last argument of the report's member 15001; DrawReportOn picks
// between them by whether a layer is switched on.
constexpr uint32_t kDrawLayers = 1;
constexpr uint32_t kDrawFormat = 0x20000000;

// Holds the busy flag for one member operation, nested operations included.
class BusyScope {
public:
    // The earlier value is kept so that an inner scope hands back 1, not 0, to the outer
    // operation. The destructor writes through the reference without a check, so the preview has
    // to outlive the scope; EntryScope is the form that copes with its destruction.
    explicit BusyScope(int32_t& busy) : busy_(busy), before_(busy) { busy_ = 1; }
    ~BusyScope() { busy_ = before_; }

private:
    int32_t& busy_;
    int32_t before_;
};

// One table serves both directions: Invoke compares a put value with this type and stamps a get
// result with it. VT_EMPTY means there is no such property and becomes -6. Member 2014, for
// example, falls to the default branch and is VT_BOOL, while 2040 is VT_EMPTY. A new property has
// to be entered here as well as in get and put.
uint16_t PropertyType(int32_t member)
{
    switch (member) {
    case 2001: case 2002: case 2003: case 2004: return VT_I4;
    case 2007: case 2009: case 2010: case 2011: case 2017: case 2036: return VT_UI4;
    case 2008: case 2012: return VT_UI2;
    case 2013: case 2015: case 2016: case 2018: return VT_BSTR;
    default:
        if ((member >= 2005 && member <= 2006) || member == 2014 || (member >= 2019 && member <= 2035))
            return VT_BOOL;
        return VT_EMPTY;
    }
}

bool ReadOnly(int32_t member) { return member == 2008 || member == 2009 || member == 2036; }

// A null string becomes "not set", which stays distinct from an empty string. ToQ later turns "not
// set" into a null QString.
std::optional<std::u16string> StringArg(const KTVariant& v)
{
    if (!v.bstrVal)
        return std::nullopt;
    return toU16(v.bstrVal);
}

QString ToQ(const std::optional<std::u16string>& s)
{
    return s ? QString::fromUtf16(s->data(), qsizetype(s->size())) : QString();
}

} // namespace

// Paper sizes are in tenths of a millimetre and an inch has 254 of them. At 96 dpi a portrait page
// of 2100 by 2970 gives 793.7 and 1122.5, rounded to 794 by 1123. An orientation other than 1
// swaps the two sides, giving 1123 by 794.
QSize PageUnits(const PageRecord& page, int dpiX, int dpiY)
{
    const bool portrait = page.orientation == 1;
    const double x = portrait ? page.paperWidth : page.paperLength;
    const double y = portrait ? page.paperLength : page.paperWidth;
    return QSize(int(x / 254.0 * dpiX + 0.5), int(y / 254.0 * dpiY + 0.5));
}

// Places one or two pages on a canvas with a margin of 30 on the outside and 30 between the pages,
// before any zoom. One page of 794 by 1123 needs 854 by 1183; two of them side by side need 1678
// by 1183, the 90 being three gaps of 30.
CanvasLayout LayoutCanvas(QSize first, std::optional<QSize> second, bool vertical)
{
    CanvasLayout l;
    l.first = QRect(QPoint(30, 30), first);
    if (!second) {
        l.canvas = QSize(first.width() + 60, first.height() + 60);
        return l;
    }
    if (vertical) {
        QRect a(QPoint(30, 30), first);
        QRect b(QPoint(30, first.height() + 60), *second);
        // The narrower page is centred against the wider one. With widths of 794 and 1123 the
        // difference is -329, so the first page moves right by 164 and the second stays at 30. The
        // other branch does the same with heights.
        const int diff = first.width() - second->width();
        if (diff > 0)
            b.translate(diff / 2, 0);
        else
            a.translate(-diff / 2, 0);
        l.first = a;
        l.second = b;
        l.canvas = QSize(std::max(first.width(), second->width()) + 60, first.height() + second->height() + 90);
    } else {
        QRect a(QPoint(30, 30), first);
        QRect b(QPoint(first.width() + 60, 30), *second);
        const int diff = first.height() - second->height();
        if (diff > 0)
            b.translate(0, diff / 2);
        else
            a.translate(0, -diff / 2);
        l.first = a;
        l.second = b;
        l.canvas = QSize(first.width() + second->width() + 90, std::max(first.height(), second->height()) + 60);
    }
    return l;
}

KTDisplay30::KTDisplay30(KTEngine30* engine) : owner_(engine)
{
    // Registers the address, which is what lets FindLive and Invoke accept this preview from now
    // on, even before Init has run.
    std::lock_guard<std::mutex> guard(gLiveLock);
    LivePreviews().insert(this);
}

KTDisplay30::~KTDisplay30()
{
    // Dispose has normally removed the address already; erasing it a second time does nothing.
    std::lock_guard<std::mutex> guard(gLiveLock);
    LivePreviews().erase(this);
}

// The handle is only compared with the registered addresses and not read through, so a pointer to
// a preview that has gone can be asked about. The cast back relies on the handle being the address
// of the KTDisplay30 itself, as the constructor registered it, and not that of a base part.
KTDisplay30* KTDisplay30::FindLive(const void* handle)
{
    std::lock_guard<std::mutex> guard(gLiveLock);
    return LivePreviews().count(handle) ? static_cast<KTDisplay30*>(const_cast<void*>(handle)) : nullptr;
}

KTResult KTDisplay30::Init()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The state becomes Idle only when the store has accepted the folder. OpenPreview refuses
    // every other state, so a preview whose Init failed cannot be opened.
    const KTResult r = store_.Init(owner_ ? owner_->tempPath() : std::nullopt);
    if (r == 0)
        state_ = PreviewIdle;
    return r;
}

KTResult KTDisplay30::QueryInterface(const KTClassId* iid, void** out)
{
    return ChainQueryInterface(this, kt::CLSID_KTDisplay30, owner_, iid, out);
}

// The preview keeps no count of its own: references are counted on the engine. Releasing one
// therefore does not end the preview; Delete and DestroyByEngine do.
int32_t KTDisplay30::AddRef() { return owner_ ? owner_->AddRef() : 1; }
int32_t KTDisplay30::Release() { return owner_ ? owner_->Release() : 1; }

KTResult KTDisplay30::GetTypeInfo(KIUnknown** out)
{
    return OwnedTypeInfo(owner_, kt::CLSID_KTDisplay30, out);
}

// Puts the preview itself in front of the extra arguments, so a handler finds it first in the
// list. Host code runs before this returns and may destroy the preview, so a caller that goes on
// to use members has to test alive_ or an EntryScope first. Without an engine the answer is -1.
KTResult KTDisplay30::Fire(int32_t event, std::initializer_list<KTVariant> extra)
{
    if (!owner_)
        return -1;
    std::vector<KTVariant> args;
    args.push_back(KTVariant::dispatch(this));
    args.insert(args.end(), extra.begin(), extra.end());
    KTArgList list{args.data(), int32_t(args.size())};
    return owner_->FireEngineEvent(event, &list);
}

QString KTDisplay30::windowCaption() const { return ToQ(caption_); }
QString KTDisplay30::cancelMessage() const { return ToQ(cancelMessage_); }
QString KTDisplay30::cancelCaption() const { return ToQ(cancelCaption_); }

// ---------------------------------------------------------------- Invoke

KTResult KTDisplay30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    // This comes before any member is read: after Delete the object is an emptied shell, and a
    // call on it must end here with -10.
    if (!FindLive(this))
        return -10;
    int32_t argc = 0;
    if (KTResult r = checkInvokeFrame(kind, args, result, &argc))
        return r;
    if (kind == INVOKE_METHOD && member == 12003) {
        // Delete takes the lock itself: the object is gone when it returns.
        result->vt = VT_NULL;
        // Going through an EntryScope like the other members would set busy_, and Delete refuses a
        // busy preview, so it would answer -10313 each time.
        return argsMatch(args, {}) ? Delete() : -7;
    }
    if (kind == INVOKE_PROPERTYPUT) {
        const uint16_t type = PropertyType(member);
        if (type == VT_EMPTY || ReadOnly(member))
            return -6;
        // The value must arrive in exactly the listed type; nothing is converted. An unknown or
        // read-only member has been answered with -6 by then, whatever the type of the value.
        if (args->args[0].vt != type)
            return -7;
        EntryScope entry(*this, true);
        return put(member, args->args[0]);
    }
    if (kind == INVOKE_PROPERTYGET) {
        const uint16_t type = PropertyType(member);
        if (type == VT_EMPTY)
            return -6;
        *result = KTVariant{};
        // The type is set before get runs, so its branches fill in just the matching value field.
        result->vt = type;
        EntryScope entry(*this, true);
        return get(member, result);
    }
    result->vt = VT_NULL;
    EntryScope entry(*this, true);
    return method(member, args, result);
}

// Takes the lock first, so that busy_ is read and changed under it, and keeps a link to alive_ to
// notice the preview's destruction. Invoke passes busy as true, so a Delete made from an event
// inside the call is refused with -10313. The page, view and mouse commands pass false, which
// leaves the host free to delete the preview from their events.
KTDisplay30::EntryScope::EntryScope(KTDisplay30& preview, bool busy)
    : preview_(preview), alive_(preview.alive_), busy_(busy)
{
    preview_.lock_.lock();
    before_ = preview_.busy_;
    if (busy_)
        preview_.busy_ = 1;
}

KTDisplay30::EntryScope::~EntryScope()
{
    if (gone())
        return; // destroyed inside the entry: its lock and flag went with it
    // The flag goes back to its earlier value before the lock is released, so another thread
    // entering next does not see a busy state that has ended.
    if (busy_)
        preview_.busy_ = before_;
    preview_.lock_.unlock();
}

KTResult KTDisplay30::get(int32_t member, KTVariant* result)
{
    const bool idleOrOpen = state_ == PreviewIdle || state_ == PreviewOpen;
    switch (member) {
    case 2001: result->lVal = windowTop_; return 0;
    case 2002: result->lVal = windowLeft_; return 0;
    case 2003: result->lVal = windowWidth_; return 0;
    case 2004: result->lVal = windowHeight_; return 0;
    case 2005: result->boolVal = maxWindow_; return 0;
    case 2006: result->boolVal = minWindow_; return 0;
    case 2007: result->ulVal = parentWindow_; return 0;
    case 2008: result->uiVal = state_; return 0;
    case 2009:
        if (state_ != PreviewOpen)
            return state_ == PreviewPrint ? -10313 : -10301;
        result->ulVal = uint32_t(store_.count());
        return 0;
    // The current page can also be read after a cancel, when the pages are still shown, while the
    // page count needs the open state. During a page's snapshot both answer -10313 instead of
    // -10301.
    case 2010:
        if (state_ != PreviewOpen && state_ != PreviewCancel)
            return state_ == PreviewPrint ? -10313 : -10301;
        result->ulVal = uint32_t(currentPage_);
        return 0;
    case 2011: result->ulVal = toolBarItems_; return 0;
    case 2012: result->uiVal = zoom_; return 0;
    case 2013: return StringResult(caption_, result);
    case 2014: result->boolVal = cancelButton_; return 0;
    case 2015: return StringResult(cancelMessage_, result);
    case 2016: return StringResult(cancelCaption_, result);
    case 2017:
        if (state_ != PreviewOpen)
            return -10301;
        // A stored -1 reads back as 0xFFFFFFFF, the same value that put accepts for "no entry".
        result->ulVal = uint32_t(parentLabel_);
        return 0;
    case 2018: return StringResult(labelName_, result);
    case 2019: result->boolVal = autoScale_; return 0;
    case 2020: result->boolVal = labelTree_; return 0;
    case 2021: result->boolVal = statusBar_; return 0;
    case 2022: result->boolVal = toolBar_; return 0;
    case 2023: result->boolVal = multiView_; return 0;
    case 2024: result->boolVal = multiViewVertical_; return 0;
    case 2025: result->boolVal = mouseScale_; return 0;
    case 2036:
        if (state_ != PreviewOpen)
            return -10301;
        if (!window_)
            return -9;
        result->ulVal = ob::window::HandleOf(window_.get());
        return 0;
    default:
        // Ten members cover two arrays of five: 2026 to 2030 are the preview layers 0 to 4 and
        // 2031 to 2035 the print layers 0 to 4. Member 2033, for example, is printLayer_[2].
        if (member >= 2026 && member <= 2035) {
            if (!idleOrOpen)
                return -10301;
            result->boolVal = int16_t(member <= 2030 ? previewLayer_[size_t(member - 2026)]
                                                     : printLayer_[size_t(member - 2031)]);
            return 0;
        }
        return -6;
    }
}

KTResult KTDisplay30::put(int32_t member, const KTVariant& v)
{
    const bool idle = state_ == PreviewIdle;
    const bool open = state_ == PreviewOpen;
    const bool cancel = state_ == PreviewCancel;
    const bool on = v.vt == VT_BOOL && v.boolVal != 0;
    // Applies the stored geometry to a top-level window that exists. Left and top are applied
    // separately, an unset one keeping its present value, but the size changes only when both
    // width and height are set.
    auto placeWindow = [&] {
        if (window_ && !childMode_ && window_->isWindow()) {
            QRect g = window_->frameGeometry();
            if (windowLeft_ != kWindowDefault) g.moveLeft(windowLeft_);
            if (windowTop_ != kWindowDefault) g.moveTop(windowTop_);
            window_->move(g.topLeft());
            if (windowWidth_ != kWindowDefault && windowHeight_ != kWindowDefault)
                window_->resize(windowWidth_, windowHeight_);
        }
    };
    switch (member) {
    case 2001:
    case 2002:
    case 2003:
    case 2004: {
        const int32_t value = v.lVal;
        // The default marker is accepted as such only while idle; once a window is open it is
        // checked like any other number. Positions start at 0, sizes run from 1 to 3000.
        const bool isDefault = value == kWindowDefault && idle;
        if (!isDefault) {
            if (member <= 2002 && value < 0)
                return -8;
            if (member >= 2003 && (value < 1 || value > 3000))
                return -8;
        }
        if (window_ && childMode_)
            return 0; // a child frame keeps its place
        int32_t* target = member == 2001 ? &windowTop_ : member == 2002 ? &windowLeft_
                        : member == 2003 ? &windowWidth_ : &windowHeight_;
        *target = value;
        placeWindow();
        return 0;
    }
    // Maximized and minimized exclude each other, so switching one on clears the other. Switching
    // one off returns the window to normal size only if the other is off too: clearing "minimized"
    // on a maximized window leaves it maximized.
    case 2005:
        maxWindow_ = on;
        if (on)
            minWindow_ = false;
        if (window_ && !childMode_) {
            if (on)
                window_->showMaximized();
            else if (!minWindow_)
                window_->showNormal();
        }
        return 0;
    case 2006:
        minWindow_ = on;
        if (on)
            maxWindow_ = false;
        if (window_ && !childMode_) {
            if (on)
                window_->showMinimized();
            else if (!maxWindow_)
                window_->showNormal();
        }
        return 0;
    case 2007:
        // Zero means no parent. A handle without a window is answered with -7 before the state is
        // looked at, and OpenPreview looks it up again because that window may be gone by then.
        if (v.ulVal != 0 && !ob::window::FromHandle(v.ulVal))
            return -7;
        if (!idle)
            return -10301;
        parentWindow_ = v.ulVal;
        return 0;
    case 2010:
        return GoToPage(int32_t(v.ulVal));
    case 2011:
        if (!idle && !open)
            return -10301;
        toolBarItems_ = v.ulVal;
        if (open && window_)
            window_->refreshToolbar();
        return 0;
    case 2012:
        return SetZoom(v.uiVal, true);
    case 2013:
        if (!idle)
            return -10301;
        caption_ = StringArg(v);
        return 0;
    case 2014:
        if (!idle && !open)
            return -10301;
        cancelButton_ = on;
        if (window_)
            window_->refreshProgress();
        return 0;
    case 2015:
    case 2016:
        if (!idle && !open)
            return -10301;
        (member == 2015 ? cancelMessage_ : cancelCaption_) = StringArg(v);
        if (window_)
            window_->refreshProgress();
        return 0;
    case 2017: {
        const uint32_t value = v.ulVal;
        // Besides 0 and 0xFFFFFFFF, the value names a page stored already. The comparison is made
        // in 64 bits because a value such as 0x80000000 would turn negative as an int32_t and pass
        // as small. The named page must have an entry in the tree itself, or nothing could hang
        // below it; otherwise the answer is -14020.
        if (value != 0 && value != 0xFFFFFFFFu && int64_t(value) > store_.count())
            return -8;
        if (!open)
            return -10301;
        if (value != 0 && value != 0xFFFFFFFFu) {
            PageRecord page;
            store_.GetPageRecord(int32_t(value), &page);
            if (page.labelValue == -1)
                return -14020;
        }
        parentLabel_ = int32_t(value);
        return 0;
    }
    case 2018:
        labelName_ = StringArg(v);
        return 0;
    case 2019:
        if (!idle && !open)
            return -10301;
        autoScale_ = on;
        // An open preview is fitted at once; while idle the setting waits for GoToPage, which fits
        // each page it shows. Switching it off keeps the present zoom.
        if (on && open)
            return FitZoom(true);
        return 0;
    case 2020:
        if (!idle && !open && !cancel)
            return -10301;
        if (!idle) {
            if (!window_)
                return -1;
            window_->setTreeVisible(on);
        }
        labelTree_ = on;
        if (window_)
            window_->refreshToolbar();
        return 0;
    case 2021:
    case 2022:
        if (!idle && !open)
            return -10301;
        if (open) {
            if (!window_)
                return -1;
            if (member == 2021)
                window_->setStatusBarVisible(on);
            else
                window_->setToolBarVisible(on);
        }
        (member == 2021 ? statusBar_ : toolBar_) = on;
        return 0;
    case 2023:
    case 2024:
        if (!idle && !open && !cancel)
            return -10301;
        if (idle) {
            (member == 2023 ? multiView_ : multiViewVertical_) = on;
            return 0;
        }
        return member == 2023 ? SetMultiView(on, multiViewVertical_, true)
                              : SetMultiView(multiView_, on, true);
    case 2025:
        if (!idle && !open)
            return -10301;
        mouseScale_ = on;
        return 0;
    default:
        // Any true value is stored as 1, so a layer set with -1 reads back as 1.
        if (member >= 2026 && member <= 2035) {
            if (!idle && !open)
                return -10301;
            (member <= 2030 ? previewLayer_[size_t(member - 2026)] : printLayer_[size_t(member - 2031)]) = on ? 1 : 0;
            return 0;
        }
        return -6;
    }
}

KTResult KTDisplay30::method(int32_t member, KTArgList* args, KTVariant*)
{
    switch (member) {
    case 12001:
        if (!argsMatch(args, {VT_UI4}))
            return -7;
        return OpenPreview(args->args[0].ulVal);
    case 12002:
        if (!argsMatch(args, {}))
            return -7;
        if (state_ != PreviewOpen && state_ != PreviewCancel)
            return -10301;
        return ClosePreview();
    case 12004:
    case 12009:
        if (!argsMatch(args, {VT_DISPATCH}))
            return -7;
        return member == 12004 ? ReportPrint(args->args[0].pdispVal) : FormatReport(args->args[0].pdispVal);
    case 12005:
        if (!argsMatch(args, {}))
            return -7;
        return ShowCancelDlg();
    case 12006:
        if (!argsMatch(args, {}))
            return -7;
        if (window_)
            window_->closeProgress();
        return 0;
    case 12007:
    case 12008:
        if (!argsMatch(args, {}))
            return -7;
        if (state_ != PreviewOpen)
            return state_ == PreviewCancel ? -14021 : -10301;
        if (member == 12007) {
            // The child frame was sized to its parent at opening and is sized here to the parent's
            // present area. For a window of its own the call does nothing and still succeeds.
            if (childMode_ && window_ && window_->parentWidget())
                window_->setGeometry(window_->parentWidget()->rect());
        } else if (window_) {
            window_->canvas()->repaint();
        }
        return 0;
    default:
        return -6;
    }
}

// ------------------------------------------------------------- lifecycle

KTResult KTDisplay30::OpenPreview(uint32_t mode)
{
    const bool overlap = mode & kOpenOverlap;
    const bool child = mode & kOpenChild;
    // Exactly one of the two mode bits must be set, with no other bit. The equality catches both
    // "neither" and "both".
    if (overlap == child || (mode & ~(kOpenOverlap | kOpenChild)))
        return -7;
    QWidget* parent = ob::window::FromHandle(parentWindow_);
    // A separate window may do without a parent, but a parent that was set must still exist. A
    // child frame cannot do without one, so a missing parent has its own error code there.
    if (overlap && parentWindow_ && !parent)
        return -14004;
    if (child && !parent)
        return -14003;
    if (state_ != PreviewIdle)
        return -10301;

    auto frame = std::make_unique<PreviewWindow>(this, parent, child);
    childMode_ = child ? 1 : 0;
    if (child) {
        frame->setGeometry(parent->rect());
    } else {
        frame->setWindowTitle(ToQ(caption_));
        // Unset positions count as 0 and an unset size as 800 by 600. The window is moved only if
        // left or top was set: with left 100 and top unset it goes to (100, 0), and with both
        // unset its place is left to the window system.
        QRect g(QPoint(windowLeft_ == kWindowDefault ? 0 : windowLeft_, windowTop_ == kWindowDefault ? 0 : windowTop_),
                QSize(windowWidth_ == kWindowDefault ? 800 : windowWidth_,
                      windowHeight_ == kWindowDefault ? 600 : windowHeight_));
        frame->resize(g.size());
        if (windowLeft_ != kWindowDefault || windowTop_ != kWindowDefault)
            frame->move(g.topLeft());
        // The real numbers replace the default markers, so later reads give the actual place and
        // later puts can change one side alone. They outlast the closing, so a second opening
        // starts from them.
        windowWidth_ = g.width();
        windowHeight_ = g.height();
        windowLeft_ = frame->x();
        windowTop_ = frame->y();
    }
    window_ = std::move(frame);
    state_ = PreviewOpen;
    currentPage_ = 0;
    multiView_ = false;
    multiViewVertical_ = false;
    window_->setToolBarVisible(toolBar_);
    window_->setStatusBarVisible(statusBar_);
    window_->setTreeVisible(labelTree_);
    window_->refreshToolbar();
    window_->refreshZoomText();
    window_->refreshPageText();
    if (!child && maxWindow_ && !minWindow_)
        window_->showMaximized();
    else if (!child && minWindow_ && !maxWindow_)
        window_->showMinimized();
    else
        window_->show();
    return 0;
}

void KTDisplay30::WindowDestroyed()
{
    EntryScope entry(*this, true);
    // ClosePreview makes the state Idle before it hides the frame, so a notice that arrives during
    // or after a closing stops here and the closing event is not fired twice.
    if (state_ != PreviewOpen && state_ != PreviewCancel)
        return;
    ClosePreview();
}

KTResult KTDisplay30::ClosePreview()
{
    // A second call made while the first is still taking things down returns at once, before it
    // could release the window and the cached pages again.
    if (closing_)
        return 0;
    KTResult r = 0;
    {
        const ob::forms::ScopedFlag closing(closing_, true);
        state_ = PreviewIdle;
        if (window_) {
            // The frame may be inside its own close event: it goes once the event is over.
            window_->detach();
            window_->hide();
            window_.release()->deleteLater();
        }
        currentPage_ = 0;
        ReleaseEntry(current_);
        ReleaseEntry(next_);
        r = store_.Clear();
    }
    std::weak_ptr<bool> alive = alive_;
    // Fired after the closing flag has been dropped and with the state at Idle, so a handler finds
    // a closed preview and may open it again straight away.
    Fire(22009, {});
    if (alive.expired())
        return r; // the host destroyed the engine, and the preview with it
    return r;
}

KTResult KTDisplay30::Delete()
{
    std::unique_lock<std::recursive_mutex> guard(lock_);
    // The lock is recursive, so a call from inside a running operation on the same thread gets
    // this far and has to be turned away by the flag. Another thread waits at the lock instead.
    if (busy_)
        return -10313;
    // Keeps the handler of the closing event from starting a second Delete within this one.
    busy_ = 1;
    if (state_ != PreviewIdle && state_ != PreviewNew) {
        std::weak_ptr<bool> alive = alive_;
        ClosePreview();
        if (alive.expired()) {
            guard.release(); // the lock went with the preview
            return 0;
        }
    }
    // Unlocked before the object can go: in the branch without an engine it is deleted below, and
    // the guard's destructor would otherwise unlock a mutex inside freed memory.
    guard.unlock();
    // The shell stays with the engine: a later call on it answers -10
    // without reading freed memory.
    Dispose();
    if (owner_)
        owner_->BuryPreview(this);
    else
        delete this;
    return 0;
}

// Unlike Delete this neither asks about busy_ nor leaves a shell, so operations still running
// further up the stack depend on their alive_ test.
void KTDisplay30::DestroyByEngine()
{
    Dispose();
    delete this;
}

void KTDisplay30::Dispose()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (state_ == PreviewOpen || state_ == PreviewCancel) {
            // The window, the cached pages and the files go before the event is fired, so its
            // handler already sees an idle, empty preview.
            state_ = PreviewIdle;
            if (window_)
                window_->detach();
            window_.reset();
            ReleaseEntry(current_);
            ReleaseEntry(next_);
            store_.Clear();
            Fire(22009, {});
        }
        // The same steps run again after the event, because its handler could have opened the
        // preview once more. On a preview that was not open they find little or nothing to
        // release.
        window_.reset();
        ReleaseEntry(current_);
        ReleaseEntry(next_);
        store_.Clear();
        caption_.reset();
        cancelMessage_.reset();
        cancelCaption_.reset();
        labelName_.reset();
        {
            // Removed only now, so that calls made by the handler above are still answered. From
            // here on Invoke answers -10.
            std::lock_guard<std::mutex> live(gLiveLock);
            LivePreviews().erase(this);
        }
    }
    if (owner_)
        owner_->ForgetPreview(this);
    // Marks the preview as gone for the entry scopes and weak copies further up the stack, which
    // then keep away from its lock and members.
    alive_.reset();
}

// ------------------------------------------------------------- pages

KTResult KTDisplay30::FormatReport(KIDispatch* object)
{
    if (state_ != PreviewOpen)
        return state_ == PreviewCancel ? -14021 : -10301;
    KTReport30* report = KTReport30::FindLive(object);
    if (!report || !window_)
        return -7;
    // Nothing is meant to be seen: the one-pixel image just supplies a device context, and the
    // all-zero layer set makes DrawReportOn ask for formatting instead of drawing.
    QImage scratch(1, 1, QImage::Format_RGB32);
    ob::gdi::DeviceContext dc(&scratch);
    return DrawReportOn(report, dc.handle(), {}) ;
}

// A layer set of five zeros means "format". Otherwise the visibility is written into the report
// itself, which is why callers with real layers pass reports loaded from snapshots; for the host's
// own report, which FormatReport passes, the layers stay untouched.
KTResult KTDisplay30::DrawReportOn(KTReport30* report, uint32_t dc, const std::array<int32_t, 5>& layers)
{
    const bool format = std::all_of(layers.begin(), layers.end(), [](int32_t v) { return v == 0; });
    if (!format) {
        for (int i = 0; i < 5; ++i)
            report->layers().layer(i).SetVisible(layers[size_t(i)] != 0 ? 1 : 0);
    }
    KTVariant args[8] = {KTVariant::dispatch(nullptr), KTVariant::ui4(dc), KTVariant::ui4(dc),
                         KTVariant::i4(0),            KTVariant::i4(0),   KTVariant::i4(0),
                         KTVariant::i4(0),            KTVariant::ui4(format ? kDrawFormat : kDrawLayers)};
    KTArgList list{args, 8};
    KTVariant result{};
    // BeginUse and EndUse pair up round the call, so a return added between them would leave them
    // uneven.
    report->BeginUse();
    const KTResult r = report->Invoke(15001, INVOKE_METHOD, &list, &result);
    report->EndUse();
    return r;
}

KTResult KTDisplay30::ReportPrint(KIDispatch* object)
{
    if (state_ != PreviewOpen)
        return state_ == PreviewCancel ? -14021 : -10301;
    if (KTResult r = FormatReport(object))
        return r;
    // Looked up again because formatting has run the report in the meantime.
    KTReport30* report = KTReport30::FindLive(object);
    // While the snapshot is made, calls that come back in find this state: GoToPage and SetZoom
    // answer -10313, and a second ReportPrint is refused.
    state_ = PreviewPrint;
    PageRecord record;
    int32_t count = 0;
    const std::optional<std::u16string> label = parentLabel_ != -1 ? labelName_ : std::nullopt;
    KTResult r = store_.AddPage(report, parentLabel_, label, &record, &count);
    if (r == 0 && parentLabel_ != -1 && window_)
        window_->insertTreeEntry(parentLabel_, QString::fromStdU16String(record.labelText), count);
    state_ = PreviewOpen;
    // The first page is shown as soon as it is stored; later pages leave the view where it is.
    // When storing failed the count is 0, neither branch runs and the store's error is returned.
    if (count == 1 && currentPage_ == 0)
        r = GoToPage(1);
    else if (count == 2 && window_)
        window_->refreshToolbar();
    if (window_)
        window_->refreshPageText();
    PumpProgress();
    return r;
}

void KTDisplay30::PumpProgress()
{
    if (!window_ || !window_->progress())
        return;
    // Only the progress dialog takes input while the host adds pages.
    class InputFilter : public QObject {
    public:
        explicit InputFilter(QWidget* dialog) : dialog_(dialog) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            switch (e->type()) {
            case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel: {
                auto* w = qobject_cast<QWidget*>(o);
                return !(dialog_ && w && (w == dialog_ || dialog_->isAncestorOf(w)));
            }
            default:
                return false;
            }
        }
        // Becomes null if the dialog is deleted while the events run; the filter then holds back
        // all the input types listed above.
        QPointer<QWidget> dialog_;
    } filter(window_->progress());
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&filter);
}

KTResult KTDisplay30::ShowCancelDlg()
{
    if (state_ != PreviewOpen)
        return state_ == PreviewCancel ? -14021 : -10301;
    if (!window_)
        return -11005;
    window_->showProgress();
    return 0;
}

// A cancel stops the adding of pages, not the preview: afterwards ReportPrint and FormatReport
// answer -14021, while paging, zooming, changing the view and closing still work.
void KTDisplay30::CommandCancel()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (state_ != PreviewOpen)
        return;
    Fire(22006, {});
    state_ = PreviewCancel;
}

// Holds the lock and the flag across a whole print job, so other threads wait and a Delete on this
// thread is refused. It needs one EndPagePrint on the same thread, since that thread owns the
// mutex. Counting up, instead of setting 1, lets pairs nest.
void KTDisplay30::BeginPagePrint()
{
    lock_.lock();
    ++busy_;
}

void KTDisplay30::EndPagePrint()
{
    --busy_;
    lock_.unlock();
}

KTResult KTDisplay30::DrawStoredPage(uint32_t dc, int32_t page)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The page is loaded into an entry of its own, even if it is being shown, because drawing sets
    // the print layers on the report and the cached ones are used with the preview layers.
    CacheEntry entry;
    PageRecord record;
    if (KTResult r = store_.GetPageRecord(page, &record))
        return r;
    entry.record = record;
    if (KTResult r = LoadEntry(entry))
        return r;
    const KTResult r = DrawReportOn(entry.report, dc, printLayer_);
    ReleaseEntry(entry);
    return r;
}

// ------------------------------------------------------------- display

KTResult KTDisplay30::LoadEntry(CacheEntry& entry)
{
    // An entry that is loaded already, or that names no page, counts as success, so GoToPage can
    // pass both of its entries without asking.
    if (entry.report || !entry.record)
        return 0;
    if (!owner_)
        return -5;
    KTReport30* report = nullptr;
    if (owner_->CreateReport(&report) != 0 || !report)
        return -5;
    KTResult r = report->LoadFromFile(entry.record->file.c_str(), 1);
    if (r != 0) {
        // The engine made the report, so it has to drop it before the object is deleted, here as
        // in ReleaseEntry.
        owner_->ForgetReport(report);
        delete report;
        return r == -114 ? -14016 : r;
    }
    entry.report = report;
    return 0;
}

// An entry owns its report through a plain pointer, and copies of the entry share it, so only one
// of the copies may be released. Emptying the entry makes a second release of it harmless.
void KTDisplay30::ReleaseEntry(CacheEntry& entry)
{
    if (entry.report) {
        if (owner_)
            owner_->ForgetReport(entry.report);
        delete entry.report;
    }
    entry = CacheEntry{};
}

KTResult KTDisplay30::GoToPage(int32_t n)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    BusyScope busy(busy_);
    if (state_ != PreviewOpen && state_ != PreviewCancel)
        return state_ == PreviewPrint ? -10313 : -10301;
    if (n <= 0 || n > store_.count())
        return -8;
    if (n == currentPage_)
        return 0;

    // The new cache is built aside: a failed load leaves what is shown, the
    // page number and the cache as they were.
    CacheEntry current, next;
    // A step to a neighbour reuses a loaded report. On page 3 of 5 the cache holds 3 and 4: going
    // to 4 takes that one over and loads 5, going to 2 loads 2 and keeps 3 as the next page. If
    // the cached next entry is empty, because the page was stored later, LoadEntry below loads it
    // afresh.
    if (currentPage_ != 0 && n == currentPage_ + 1) {
        current = next_;
    } else if (currentPage_ != 0 && n == currentPage_ - 1) {
        next = current_;
    }
    PageRecord record;
    KTResult r = store_.GetPageRecord(n, &record);
    if (r == 0) {
        current.record = record;
        // The following page is loaded even when a single page is shown, which makes the next step
        // forward quick. On the last page this entry stays empty.
        if (n + 1 <= store_.count() && !next.record) {
            PageRecord after;
            store_.GetPageRecord(n + 1, &after);
            next.record = after;
        }
        r = LoadEntry(current);
        if (r == 0)
            r = LoadEntry(next);
    }
    if (r != 0) {
        // Release only what was loaded here.
        if (current.report && current.report != current_.report && current.report != next_.report)
            ReleaseEntry(current);
        if (next.report && next.report != current_.report && next.report != next_.report)
            ReleaseEntry(next);
        if (window_)
            window_->canvas()->repaint();
        return r;
    }
    // Release what the new cache no longer holds.
    for (CacheEntry* old : {&current_, &next_}) {
        // Old and new entries may share a report, so the pointers are compared before anything is
        // freed. It must happen before the assignments below, which would overwrite the last
        // pointer to a report no longer needed.
        if (old->report && old->report != current.report && old->report != next.report)
            ReleaseEntry(*old);
    }
    current_ = current;
    next_ = next;
    currentPage_ = n;
    if (window_) {
        window_->refreshToolbar();
        window_->refreshPageText();
        window_->selectTreeEntry(n);
    }
    // The page has changed by now, so an error from the fitting is reported with the new page in
    // place. No repaint is asked for here, as one follows at the end.
    if (autoScale_)
        if (KTResult f = FitZoom(false))
            return f;
    // The ranges and offsets must match the new page before the scrolling below, which computes
    // with the offsets and is held within the ranges.
    if (KTResult u = UpdateScrollRanges())
        return u;
    ScrollToPageStart();
    if (window_)
        window_->canvas()->repaint();
    return 0;
}

std::optional<CanvasLayout> KTDisplay30::currentLayout() const
{
    if (!current_.report || !window_)
        return std::nullopt;
    const int dpiX = window_->canvas()->logicalDpiX();
    const int dpiY = window_->canvas()->logicalDpiY();
    const QSize first = PageUnits(*current_.record, dpiX, dpiY);
    std::optional<QSize> second;
    // The second place is filled only if a following page is loaded, so the last page stands alone
    // even in the two-page view.
    if (multiView_ && next_.report)
        second = PageUnits(*next_.record, dpiX, dpiY);
    return LayoutCanvas(first, second, multiViewVertical_);
}

KTResult KTDisplay30::SetZoom(uint32_t zoom, bool repaint)
{
    // Only the low 16 bits count, and they must give a percentage from 5 to 1000. That is checked
    // before the state, so a bad value answers -8 in every state. While idle the number is just
    // kept.
    const uint16_t z = uint16_t(zoom & 0xFFFF);
    if (z < 5 || z > 1000)
        return -8;
    if (state_ == PreviewPrint)
        return -10313;
    if (state_ == PreviewIdle) {
        zoom_ = z;
        return 0;
    }
    if (state_ != PreviewOpen && state_ != PreviewCancel)
        return -10301;
    zoom_ = z;
    if (!window_)
        return 0;
    window_->refreshZoomText();
    const KTResult r = UpdateScrollRanges();
    if (repaint)
        window_->canvas()->repaint();
    return r;
}

KTResult KTDisplay30::FitZoom(bool repaint)
{
    const auto layout = currentLayout();
    // A loaded page without a layout means that the window is missing, which is an error; with no
    // page loaded there is simply nothing to fit.
    if (!layout)
        return current_.report ? -14014 : 0;
    const QSize client = window_->canvas()->size();
    // The tighter direction decides. A canvas of 854 by 1183 in a client area of 800 by 600 gives
    // 93.7 and 50.7 percent, so the zoom becomes 51. The clamp keeps very small or very large
    // windows within what SetZoom accepts.
    const double zx = double(client.width()) / layout->canvas.width() * 100.0;
    const double zy = double(client.height()) / layout->canvas.height() * 100.0;
    int zoom = int(uint16_t(int(std::min(zx, zy) + 0.5)));
    zoom = std::clamp(zoom, 5, 1000);
    return SetZoom(uint32_t(zoom), repaint);
}

KTResult KTDisplay30::UpdateScrollRanges()
{
    const auto layout = currentLayout();
    if (!layout) {
        offsetX_ = offsetY_ = 0;
        return 0;
    }
    const QSize client = window_->canvas()->size();
    const int wd = layout->canvas.width() * zoom_ / 100;
    const int hd = layout->canvas.height() * zoom_ / 100;
    const int md = 60 * zoom_ / 100;
    // Centres the zoomed canvas; the offset is negative where the canvas is larger than the client
    // area, which ScrollToPageStart uses as its test for scrolling.
    offsetX_ = (client.width() - wd) / 2;
    offsetY_ = (client.height() - hd) / 2;
    // Rounds a positive excess up to a multiple of 20 and turns the rest into 0, meaning no
    // scrolling. At 100 percent a canvas height of 1183 in 600 pixels gives 1183 + 20 - 600 - 60 =
    // 543, hence 560 and a range from -540 to 560. It reaches below zero because value 0 stands
    // for the centred position.
    auto range = [](int d) { return d <= 0 ? 0 : (d + 19) / 20 * 20; };
    const int h = range(wd + 20 - client.width() - md);
    const int v = range(hd + 20 - client.height() - md);
    window_->horizontal()->setRange(h ? -(h - 20) : 0, h);
    window_->horizontal()->setPageStep(20);
    window_->vertical()->setRange(v ? -(v - 20) : 0, v);
    window_->vertical()->setPageStep(20);
    return 0;
}

void KTDisplay30::ScrollToPageStart()
{
    if (!window_)
        return;
    // This is the zoomed 30-unit margin. Put into canvasOrigin, the value makes the origin 30 -
    // start, so the page's edge lands 30 pixels inside the client area at any zoom, as far as the
    // scroll range allows. A direction in which the canvas fits is left alone.
    const int start = zoom_ * 3 / 10;
    if (offsetX_ < 0)
        window_->horizontal()->setValue(start + offsetX_ - 30);
    if (offsetY_ < 0)
        window_->vertical()->setValue(start + offsetY_ - 30);
}

QPoint KTDisplay30::canvasOrigin() const
{
    if (!window_)
        return {};
    return QPoint(offsetX_ - window_->horizontal()->value(), offsetY_ - window_->vertical()->value());
}

void KTDisplay30::PaintPages(QPainter& painter, QSize client)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Drawing runs the report's own code, and the flag makes a Delete from inside it answer -10313
    // instead of freeing the reports being drawn.
    BusyScope busy(busy_);
    const QColor teal(0, 128, 128);
    const auto layout = currentLayout();
    if (!layout) {
        painter.fillRect(QRect(QPoint(0, 0), client), teal);
        return;
    }
    const QPoint origin = canvasOrigin();
    auto toDevice = [&](const QRect& r) {
        return QRect(origin + QPoint(r.left() * zoom_ / 100, r.top() * zoom_ / 100),
                     QSize(r.width() * zoom_ / 100, r.height() * zoom_ / 100));
    };
    std::vector<std::pair<QRect, KTReport30*>> pages{{toDevice(layout->first), current_.report}};
    if (layout->second)
        pages.push_back({toDevice(*layout->second), next_.report});
    // The pages are cut out of the background area, so the teal is not painted where white
    // follows, which would flicker.
    QRegion background(QRect(QPoint(0, 0), client));
    for (const auto& p : pages)
        background -= p.first;
    painter.save();
    painter.setClipRegion(background);
    painter.fillRect(QRect(QPoint(0, 0), client), teal);
    painter.restore();
    for (const auto& [rect, report] : pages) {
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        {
            // The inner block ends the device context before the painter it draws on is restored.
            ob::gdi::DeviceContext dc(&painter);
            dc.SetMapMode(ob::gdi::MM_ISOTROPIC);
            // 100 report units map to zoom_ pixels, counted from the page's top left corner: at 50
            // percent a point 200 units in lands 100 pixels in.
            dc.SetWindowExt(QSize(100, 100));
            dc.SetViewportExt(QSize(zoom_, zoom_));
            dc.SetViewportOrg(rect.topLeft());
            DrawReportOn(report, dc.handle(), previewLayer_);
        }
        painter.restore();
    }
}

KTResult KTDisplay30::SetMultiView(bool on, bool vertical, bool repaint)
{
    multiView_ = on;
    multiViewVertical_ = vertical;
    // GoToPage normally has the next page loaded. It is missing when that page was stored later:
    // page 1 is shown while it is the only one, then page 2 arrives, and it has to be loaded here.
    if (on && !next_.report && currentPage_ + 1 <= store_.count()) {
        PageRecord after;
        store_.GetPageRecord(currentPage_ + 1, &after);
        next_.record = after;
        if (KTResult r = LoadEntry(next_)) {
            // A failed load has left no report in the entry, so it can be dropped without a
            // release. On -8 the view simply goes on with one page.
            next_ = CacheEntry{};
            if (r != -8)
                return r;
        }
    }
    KTResult r = 0;
    if (autoScale_) {
        r = FitZoom(repaint);
    } else {
        r = UpdateScrollRanges();
        if (repaint && window_)
            window_->canvas()->repaint();
    }
    if (window_)
        window_->refreshToolbar();
    return r;
}

// ------------------------------------------------------------- commands

void KTDisplay30::CommandTopPage()
{
    EntryScope entry(*this, false);
    Fire(22004, {});
    if (entry.gone())
        return;
    if (currentPage_ > 0)
        GoToPage(1);
}

void KTDisplay30::CommandPrevPage()
{
    EntryScope entry(*this, false);
    Fire(22003, {});
    if (entry.gone())
        return;
    // The page number is read after the event, so if the handler moved to another page, the step
    // counts from there.
    if (currentPage_ > 1)
        GoToPage(currentPage_ - 1);
}

void KTDisplay30::CommandNextPage()
{
    EntryScope entry(*this, false);
    Fire(22002, {});
    if (entry.gone())
        return;
    if (currentPage_ > 0 && currentPage_ < store_.count())
        GoToPage(currentPage_ + 1);
}

void KTDisplay30::CommandLastPage()
{
    EntryScope entry(*this, false);
    Fire(22005, {});
    if (entry.gone())
        return;
    if (store_.count() > 0)
        GoToPage(store_.count());
}

void KTDisplay30::CommandView(int mode)
{
    EntryScope entry(*this, false);
    Fire(22010, {});
    if (entry.gone())
        return;
    // The handler may have closed the preview without destroying it, and the view must not be
    // changed then.
    if (state_ != PreviewOpen && state_ != PreviewCancel)
        return;
    multiViewVertical_ = mode == 2;
    // Mode 1 is the single page, 2 puts two pages one above the other, and other values put them
    // side by side.
    SetMultiView(mode != 1, mode == 2, true);
}

void KTDisplay30::CommandLabelTree(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    KTVariant v = KTVariant::boolean(on);
    // Goes through put, so the user's switch meets the same state tests and updates the same
    // window parts as the host's property.
    put(2020, v);
}

bool KTDisplay30::QueryClose()
{
    int16_t mayClose = 1;
    // The handler gets a pointer to the local flag and refuses the closing by writing 0. If the
    // event fails, or there is no engine, closing is allowed, so a window cannot get stuck open.
    KTVariant flag = KTVariant::pointer(VT_BYREF_BOOL, &mayClose);
    const KTResult r = Fire(22008, {flag});
    return r != 0 || mayClose != 0;
}

void KTDisplay30::MouseZoom(bool left)
{
    EntryScope entry(*this, false);
    Fire(left ? 22011 : 22012, {});
    // The host hears of the click even when mouse zooming is off; the setting decides only about
    // the zoom itself.
    if (entry.gone() || !mouseScale_)
        return;
    // A step that would leave the range is refused whole, not cut short: at 7 percent a step down
    // would give 2, so the zoom stays at 7 and a beep sounds.
    if (SetZoom(uint32_t(int(zoom_) + (left ? 5 : -5)), true) == -8)
        QApplication::beep();
}

void KTDisplay30::CommandPrint()
{
    std::weak_ptr<bool> alive = alive_;
    int16_t cancel = 0;
    KTVariant flag = KTVariant::boolean(false);
    KTArgList list{};
    {
        std::vector<KTVariant> args{KTVariant::dispatch(this), flag};
        list = KTArgList{args.data(), 2};
        const KTResult r = owner_ ? owner_->FireEngineEvent(22007, &list) : -1;
        // The answer comes back in the argument list itself, so it is read from the vector and not
        // from flag. The vector is local, so reading it is fine even if the preview is gone.
        // Printing stops only when the event succeeded and the value is not zero.
        cancel = args[1].boolVal;
        if (alive.expired())
            return;
        if (r == 0 && cancel != 0)
            return;
    }
    const int32_t pages = store_.count();
    if (pages == 0 || !window_)
        return;
    PageRange range;
    range.first = 1;
    range.last = pages;
    range.pageCount = pages;
    // The dialog goes with the window, which may close while it is open
    // (the program ending): it is the window's child on the heap, never
    // deleted twice.
    QPointer<PageRangeDialog> dialog = new PageRangeDialog(range, window_.get());
    // The dialog runs its own event loop, and this method holds neither the lock nor the busy flag
    // meanwhile, so other calls go on and may end the preview. Hence both tests before a member is
    // touched again.
    const int answer = dialog->exec();
    if (!dialog || alive.expired())
        return;
    const PageRange chosen = dialog->range();
    delete dialog;
    if (answer != QDialog::Accepted || !owner_)
        return;
    uint32_t first = 1, last = uint32_t(pages);
    // Choice 1 is the shown page, 2 the range entered, and other values keep all the stored pages:
    // with 5 pages that is 1 to 5. The result is passed to the host as an event; no page is drawn
    // here.
    if (chosen.choice == 1)
        first = last = uint32_t(currentPage_);
    else if (chosen.choice == 2)
        first = uint32_t(chosen.first), last = uint32_t(chosen.last);
    Fire(22001, {KTVariant::ui4(first), KTVariant::ui4(last)});
}

} // namespace kt::engine
