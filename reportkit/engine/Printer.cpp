// The printer object: binding to a spooler queue, the settings record and
// its measurement, the document from OpenPrinter to ClosePrinter, deletion.
#include "Printer.h"
#include "WindowHandles.h"
#include "TypeInfo.h"

#include <QImage>

#include <cmath>
#include <mutex>
#include <unordered_set>

#include "CancelDialog.h"
#include "Engine.h"
#include "EngineHelpers.h"
#include "EngineModule.h"
#include "gdi/DeviceContext.h"
#include "spooler/Papers.h"
#include "spooler/PrintJob.h"

namespace kt::engine {

using namespace ob::automation;
using ob::spooler::DeviceSettings;

namespace {

// Binds a printer object to one queue, measures its page and carries one document from opening to
// closing. BindDevice finds the queue and ends in ApplyDevMode, which fills devMode_; OpenPrinter
// needs that record and the idle state, and closeLocked returns to idle. state_ decides which
// calls are accepted. lock_ guards the object, jobLock_ the print thread's handle, and a
// process-wide lock the set of live printers. The print thread is waited for before lock_ is
// taken, in closing as in deletion.
std::mutex& liveLock()
{
    static std::mutex m;
    return m;
}

std::unordered_set<const void*>& livePrinters()
{
    // Allocated once and never freed, so a printer destroyed while the process shuts down still
    // finds the set.
    static auto* s = new std::unordered_set<const void*>;
    return *s;
}

// Adding 0.5 and cutting off the fraction rounds non-negative values: 2.4 gives 2, 2.5 gives 3.
int32_t RoundHalfUp(double v) { return int32_t(v + 0.5); }

QString ToQString(const std::optional<std::u16string>& s)
{
    return s ? QString::fromStdU16String(*s) : QString();
}

bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    // Lengths in UTF-16 units are compared first, so names of different length are never converted
    // to QString.
    return a.size() == b.size() &&
           QString::fromStdU16String(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive) == 0;
}

// Stands in when the device lists no resolution. Binding, measuring and opening all fall back to
// it, so they agree on the pixel size.
constexpr int kDefaultResolution = 600;

} // namespace

// ------------------------------------------------------------------ job device

PrintDevice::PrintDevice(const QString& device, const ob::spooler::JobSettings& settings, int dpi)
    : job_(std::make_unique<ob::spooler::PrintJob>(device, settings)), dpi_(dpi)
{
    // The context draws through a painter obtained from job_, so the job has to exist first.
    dc_ = std::make_unique<ob::gdi::DeviceContext>(job_->pagePainter(), dpi, dpi);
}

// The context goes before the job whose painter it uses. A document that was never finished is
// discarded, not spooled.
PrintDevice::~PrintDevice()
{
    dc_.reset();
    if (!finished_)
        job_->finish(false);
}

KTDC PrintDevice::handle() const { return dc_->handle(); }
bool PrintDevice::startDocument() { return job_->reserve(); }
bool PrintDevice::cancelledByUser() const { return job_->cancelledByUser(); }
int PrintDevice::jobId() const { return job_->jobId(); }
void PrintDevice::setTitle(const QString& title) { job_->setTitle(title); }
int PrintDevice::pages() const { return job_->pageCount(); }
QString PrintDevice::errorText() const { return job_->errorText(); }

PageGeometry PrintDevice::geometry(const QMarginsF& unprintableMm) const
{
    PageGeometry g;
    g.dpiX = g.dpiY = dpi_;
    // The sheet in the layout's orientation. Portrait A4 at 600 dpi: 210 / 25.4 * 600 = 4960.6
    // gives physW 4961; with 5 mm unprintable on the left and right, 236 pixels come off and
    // printW is 4725.
    const QRectF sheet = layout_.fullRect(QPageLayout::Millimeter);
    g.physW = RoundHalfUp(sheet.width() / 25.4 * dpi_);
    g.physH = RoundHalfUp(sheet.height() / 25.4 * dpi_);
    // The pages are drawn from the sheet's corner: no physical offset. The
    // device's unprintable margins narrow the printable area only.
    g.printW = std::max(0, g.physW - RoundHalfUp((unprintableMm.left() + unprintableMm.right()) / 25.4 * dpi_));
    g.printH = std::max(0, g.physH - RoundHalfUp((unprintableMm.top() + unprintableMm.bottom()) / 25.4 * dpi_));
    return g;
}

// One page at a time: it refuses while a page is open or once the document is finished. The flag
// is set only after the job has accepted the page, so a failed start can be tried again.
bool PrintDevice::startPage()
{
    if (pageOpen_ || finished_)
        return false;
    if (!job_->startPage(layout_))
        return false;
    pageOpen_ = true;
    return true;
}

// Clears the flag so that the next startPage() is accepted; the job itself is not told here.
bool PrintDevice::endPage()
{
    if (!pageOpen_)
        return false;
    pageOpen_ = false;
    return true;
}

bool PrintDevice::finish(bool print)
{
    if (finished_)
        return true;
    // Set before the job is called, so the destructor does not end the document twice even if this
    // attempt fails. A repeated call answers true whatever the first one returned.
    finished_ = true;
    pageOpen_ = false;
    return job_->finish(print) >= 0;
}

// ------------------------------------------------------------------ printer

KTPrinter30::KTPrinter30()
{
    std::lock_guard<std::mutex> guard(liveLock());
    // The address is stored as a KIDispatch pointer, the form FindLive() compares and casts back
    // from.
    livePrinters().insert(static_cast<KIDispatch*>(this));
}

KTPrinter30* KTPrinter30::FindLive(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> guard(liveLock());
    if (!livePrinters().count(handle))
        return nullptr;
    // Goes through KIDispatch because that is the address in the set; a direct cast from void*
    // would skip any adjustment between base and class.
    return static_cast<KTPrinter30*>(static_cast<KIDispatch*>(const_cast<void*>(handle)));
}

KTPrinter30::~KTPrinter30()
{
    {
        // Leaves the set first, so FindLive() cannot hand out a printer that is being torn down.
        std::lock_guard<std::mutex> guard(liveLock());
        livePrinters().erase(static_cast<KIDispatch*>(this));
    }
    // Comes before the locks below: it takes jobLock_ itself, and that mutex is not recursive.
    waitForPrintThread();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::lock_guard<std::mutex> job(jobLock_);
    if (engine_)
        engine_->ForgetPrinter(this);
    engine_ = nullptr;
    destroyCancelDialog();
    if (printDC_) {
        if (state_ != kStateIdle)
            printDC_->finish(false);
        if (dcRegistration_ >= 0)
            UnregisterPrintDC(dcRegistration_);
        printDC_.reset();
    }
    // The context was built on the image by raw pointer, so it goes first; unbind() keeps the same
    // order.
    infoDC_.reset();
    infoImage_.reset();
}

KTResult KTPrinter30::QueryInterface(const KTClassId* iid, void** out)
{
    if (!engine_)
        return -9;
    if (out && iid && *iid == kt::CLSID_KTPrinter30) {
        *out = static_cast<KIDispatch*>(this);
        return 0;
    }
    return engine_->QueryInterface(iid, out);
}

// References are counted on the engine, not on the printer; an unbound printer just answers 1.
// Deleting the object is the work of Delete().
int32_t KTPrinter30::AddRef() { return engine_ ? engine_->AddRef() : 1; }
int32_t KTPrinter30::Release() { return engine_ ? engine_->Release() : 1; }

KTResult KTPrinter30::GetTypeInfo(KIUnknown** out)
{
    return OwnedTypeInfo(engine_, kt::CLSID_KTPrinter30, out);
}

KTResult KTPrinter30::GetMemberId(const char16_t*, int32_t*) { return -2; }

void KTPrinter30::waitForPrintThread()
{
    std::thread running;
    {
        std::lock_guard<std::mutex> job(jobLock_);
        if (!printThread_.joinable())
            return;
        // A thread cannot join itself, and a joinable std::thread must not be destroyed, so it is
        // detached.
        if (printThread_.get_id() == std::this_thread::get_id()) {
            printThread_.detach(); // deleted from a handler of its own end event
            return;
        }
        // The handle is moved out under the lock and joined outside it, so the running thread can
        // still take jobLock_. A second caller finds nothing joinable and returns at once.
        running = std::move(printThread_);
    }
    running.join();
}

// Drops what a binding gathered from the device. state_ is not touched, so after a failed bind
// BindDevice can be called again.
void KTPrinter30::unbind()
{
    infoDC_.reset();
    infoImage_.reset();
    device_.reset();
    paperNames_.clear();
    paperCodes_.clear();
    paperSizes_.clear();
    binNames_.clear();
    binCodes_.clear();
    portName_.reset();
    minPaperWidth_ = minPaperLength_ = maxPaperWidth_ = maxPaperLength_ = 0;
    supportFlags_ = 0;
}

KTResult KTPrinter30::BindDevice(KTEngine30* owner, const std::u16string& wanted, const DeviceSettings* settings)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (state_ != kStateConstructed)
        return -10301;
    // Stays set even when the bind fails later, so the destructor still reports to this engine.
    engine_ = owner;
    if (!owner)
        return -9;
    printerName_ = wanted;
    devMode_.reset();

    const auto fail = [&](KTResult code) {
        unbind();
        return code;
    };
    // The engine's printer list, matched ignoring case among names of the
    // same length.
    const std::vector<KTEngine30::PrinterEntry> list = owner->printerList();
    const KTEngine30::PrinterEntry* match = nullptr;
    for (const auto& entry : list)
        if (EqualIgnoringCase(entry.name, wanted)) {
            match = &entry;
            break;
        }
    if (!match)
        return fail(-10101);
    // From here on the list's spelling replaces the caller's, which may differ in case.
    printerName_ = match->name;
    deviceName_ = match->driver;
    portName_ = match->port;

    device_ = ob::spooler::QueryDevice(QString::fromStdU16String(match->name));
    if (!device_)
        return fail(-10105);
    const ob::spooler::Device& d = *device_;
    // A device that names no paper cannot be printed on.
    if (d.papers.isEmpty())
        return fail(-10103);

    const int dpi = d.resolutions.isEmpty() ? kDefaultResolution : d.resolutions.front().width();
    // One pixel is enough, as the image is there to give the context a resolution. QImage wants
    // dots per metre: 600 / 0.0254 gives 23622.
    infoImage_ = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    infoImage_->setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    infoImage_->setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    infoDC_ = std::make_unique<ob::gdi::DeviceContext>(infoImage_.get());

    adoptDeviceLists(d);

    // A copy, because ApplyDevMode writes into the record it is given.
    DeviceSettings record = settings ? *settings : ob::spooler::DefaultSettings(d);
    if (KTResult r = ApplyDevMode(record))
        return fail(r);
    // Set only after every step has succeeded; until then OpenPrinter answers -10301.
    state_ = kStateIdle;
    cancelDlgMessage_ = std::u16string(u"印刷中です。");
    jobName_ = std::u16string(u"無題");
    return 0;
}

// Without a device, or for a paper the device does not list, the margins are zero.
QMarginsF KTPrinter30::unprintableOf(const QPageLayout& layout) const
{
    if (!device_)
        return {};
    const int code = ob::spooler::CodeOfPageSize(layout.pageSize());
    for (const auto& paper : device_->papers)
        if (paper.code == code) {
            const QMarginsF m = paper.marginsMm;
            // Paper margins are kept for portrait. Landscape turns them a quarter: left 3, top 4,
            // right 5, bottom 6 become left 4, top 5, right 6, bottom 3.
            return layout.orientation() == QPageLayout::Landscape
                       ? QMarginsF(m.top(), m.right(), m.bottom(), m.left())
                       : m;
        }
    return {};
}

PageGeometry KTPrinter30::geometryOf(const QPageLayout& layout) const
{
    // A throwaway device used only for its arithmetic; no document is started on it, and its
    // destructor discards the job.
    PrintDevice probe(QString(), {}, resolutions_.empty() ? kDefaultResolution : resolutions_.front().first);
    probe.setLayout(layout);
    return probe.geometry(unprintableOf(layout));
}

void KTPrinter30::measure(const PageGeometry& g, DeviceSettings& record)
{
    const double dpiX = g.dpiX, dpiY = g.dpiY;
    // Tenths of a millimetre, 254 to the inch: 4961 pixels at 600 dpi give 2100. The 16-bit field
    // holds at most 32767, about 3.27 m.
    record.fixed.dmPaperWidth = int16_t(RoundHalfUp(g.physW / dpiX * 254));
    record.fixed.dmPaperLength = int16_t(RoundHalfUp(g.physH / dpiY * 254));
    const double leftMm = g.offX / dpiX * 25.4, topMm = g.offY / dpiY * 25.4;
    minLeftMargin_ = int16_t(RoundHalfUp(leftMm * 10));
    minTopMargin_ = int16_t(RoundHalfUp(topMm * 10));
    // What remains after printable area and left offset. With a zero offset both side margins land
    // here: 4961 - 4725 pixels give 100, or 10 mm.
    minRightMargin_ = int16_t(RoundHalfUp((g.physW / dpiX * 25.4 - g.printW / dpiX * 25.4 - leftMm) * 10));
    minBottomMargin_ = int16_t(RoundHalfUp((g.physH / dpiY * 25.4 - g.printH / dpiY * 25.4 - topMm) * 10));
    physicalWidth_ = g.physW;
    physicalHeight_ = g.physH;
}

KTResult KTPrinter30::ApplyDevMode(DeviceSettings& record)
{
    if (!device_ || !printerName_ || !portName_)
        return -9;
    // Kept because validation may change the record; a user-defined paper gets its own size back
    // afterwards.
    const int16_t width = record.fixed.dmPaperWidth, length = record.fixed.dmPaperLength;
    ob::spooler::ValidateSettings(*device_, record);
    if (record.fixed.dmPaperSize == ob::spooler::kUserDefinedPaper) {
        record.fixed.dmPaperWidth = width;
        record.fixed.dmPaperLength = length;
    }
    const QPageLayout layout = ob::spooler::LayoutOf(record);
    if (!layout.isValid())
        return -10201;
    PageGeometry g = geometryOf(layout);
    // The device's unprintable margins as the page measurement reports them.
    const QMarginsF m = unprintableOf(layout);
    measure(g, record);
    // Replaces the margins from measure(), which cannot tell left from right or top from bottom
    // when the offset is zero.
    minLeftMargin_ = int16_t(RoundHalfUp(m.left() * 10));
    minTopMargin_ = int16_t(RoundHalfUp(m.top() * 10));
    minRightMargin_ = int16_t(RoundHalfUp(m.right() * 10));
    minBottomMargin_ = int16_t(RoundHalfUp(m.bottom() * 10));
    // Stored last, so a rejected layout leaves the previous record in force, though the caller's
    // record may already have been changed.
    devMode_ = record;
    return 0;
}

KTResult KTPrinter30::ResetDevice(PrintDevice& device)
{
    // Marks the reset and remembers the former state, which every return path below puts back.
    const uint16_t kept = state_.exchange(kStateResetting);
    if (!devMode_) {
        state_ = kept;
        return -10202;
    }
    const QPageLayout layout = ob::spooler::LayoutOf(*devMode_);
    if (!layout.isValid()) {
        state_ = kept;
        return -10202;
    }
    // Must come before geometry(), which measures the layout held by the device.
    device.setLayout(layout);
    const QMarginsF m = unprintableOf(layout);
    measure(device.geometry(m), *devMode_);
    minLeftMargin_ = int16_t(RoundHalfUp(m.left() * 10));
    minTopMargin_ = int16_t(RoundHalfUp(m.top() * 10));
    minRightMargin_ = int16_t(RoundHalfUp(m.right() * 10));
    minBottomMargin_ = int16_t(RoundHalfUp(m.bottom() * 10));
    ob::gdi::DeviceContext& dc = device.dc();
    // With both extents 1 by 1, one logical unit is one device pixel.
    dc.SetMapMode(ob::gdi::MM_ISOTROPIC);
    dc.SetWindowExt(QSize(1, 1));
    dc.SetViewportExt(QSize(1, 1));
    state_ = kept;
    return 0;
}

// Zero means not pending, and newDevMode_ counts as soon as it holds a record. OpenPrinter refuses
// while this is true, since it reads devMode_ alone.
bool KTPrinter30::anyPending() const
{
    return pendingOrientation_ || pendingPaperSize_ || pendingPaperLength_ || pendingPaperWidth_ ||
           pendingCopies_ || pendingBin_ || pendingQuality_ || pendingColor_ || newDevMode_;
}

KTResult KTPrinter30::OpenPrinter(uint32_t parent)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (parent != 0 && !ob::window::IsWindow(parent))
        return -7;
    switch (state_.load()) {
    case kStateIdle: break;
    case kStateResetting:
    case kStateOpen:
    case kStatePrinting: return -10109;
    case kStateCancelled: return -10112;
    default: return -10301;
    }
    if (anyPending())
        return -10117;
    // Already open during the preparation; fail() below returns to idle, so a failed attempt can
    // be repeated.
    state_ = kStateOpen;

    ob::spooler::JobSettings settings;
    settings.title = jobName_ && !jobName_->empty() ? QString::fromStdU16String(*jobName_) : QStringLiteral("無題");
    settings.copies = std::max<int>(1, devMode_->fixed.dmCopies);
    settings.colour = devMode_->fixed.dmColor == 2;
    // The loop does not stop at a match, so the last bin with the code wins; with no match the
    // source keeps its default.
    for (size_t i = 0; i < binCodes_.size(); ++i)
        if (binCodes_[i] == devMode_->fixed.dmDefaultSource)
            settings.source = QString::fromStdU16String(binNames_[i]);
    const int dpi = resolutions_.empty() ? kDefaultResolution : resolutions_.front().first;
    settings.resolution = dpi;
    auto device = std::make_unique<PrintDevice>(ToQString(printerName_), settings, dpi);

    int registration = -1;
    const auto fail = [&](KTResult code) {
        destroyCancelDialog();
        if (registration >= 0)
            UnregisterPrintDC(registration);
        state_ = kStateIdle;
        return code;
    };
    registration = RegisterPrintDC(device->handle(), this);
    if (registration < 0)
        return fail(-9);
    ownerWindow_ = parent;
    if (createCancelDialog() != 0)
        return fail(-11005);
    if (KTResult r = ResetDevice(*device))
        return fail(r);
    // A PDF file dialog the user cancelled is a cancel, not a fault.
    if (!device->startDocument())
        return fail(device->cancelledByUser() ? -10112 : -12003);

    // ClosePrinter leaves the finished device in place, so the previous document's device is
    // released here.
    if (printDC_) {
        if (dcRegistration_ >= 0)
            UnregisterPrintDC(dcRegistration_);
        printDC_.reset();
    }
    // Only now does the printer take over the new device; on each failure above, the local pointer
    // destroys it after fail() has removed its registration.
    printDC_ = std::move(device);
    dcRegistration_ = registration;
    pageCount_ = 0;
    docStarted_ = 1;
    pageStarted_ = 0;
    secondHalf_ = 0;
    // Usually 0 at this point, as the spooler learns of the job with its first page; startSheet()
    // then records the number.
    jobNumber_ = printDC_->jobId();
    if (jobNumber_ > 0)
        submittedJobs_.push_back(jobNumber_);
    return 0;
}

KTResult KTPrinter30::ClosePrinter(bool print)
{
    // A page still being drawn on the print thread ends first.
    waitForPrintThread();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return closeLocked(print);
}

// The caller holds lock_ and has waited for the print thread. Only an open or a cancelled document
// can be closed.
KTResult KTPrinter30::closeLocked(bool print)
{
    const uint16_t s = state_.load();
    if (s != kStateOpen && s != kStateCancelled)
        return -10301;
    destroyCancelDialog();
    secondHalf_ = 0;
    bool pageOk = true, docOk = true;
    if (pageStarted_) {
        pageOk = printDC_ && printDC_->endPage();
        pageStarted_ = 0;
    } else if (pageCount_ == 0 && printDC_ && print && s != kStateCancelled) {
        // Nothing was printed: the document gets one empty page. A document
        // that is abandoned gets none, so the spooler never hears of it.
        startSheet(std::u16string());
        printDC_->endPage();
    }
    pageCount_ = 0;
    if (docStarted_) {
        // A cancelled document is discarded even when the caller asks to print.
        docOk = printDC_ && printDC_->finish(print && s != kStateCancelled);
        docStarted_ = 0;
    }
    // Idle again even if ending the page or the document failed, so the next OpenPrinter is
    // accepted.
    state_ = kStateIdle;
    if (dcRegistration_ >= 0)
        UnregisterPrintDC(dcRegistration_);
    dcRegistration_ = -1;
    // Every failure to end the document is reported, never taken as success.
    return pageOk && docOk ? 0 : -12003;
}

bool KTPrinter30::startSheet(const std::u16string& title)
{
    if (!printDC_)
        return false;
    // The report's title names the job only while the spooler does not know it yet, and never
    // replaces a name the caller gave.
    if (printDC_->jobId() <= 0 && !jobNameGiven_ && !title.empty())
        printDC_->setTitle(QString::fromStdU16String(title));
    if (!printDC_->startPage())
        return false;
    // True for the first sheet that brings a number, so each document enters its job once.
    if (jobNumber_ <= 0 && printDC_->jobId() > 0) {
        jobNumber_ = printDC_->jobId();
        submittedJobs_.push_back(jobNumber_);
    }
    return true;
}

KTResult KTPrinter30::Delete()
{
    {
        waitForPrintThread();
        // The inner block releases this lock before the object is deleted; otherwise the guard
        // would unlock a destroyed mutex.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (state_ != kStateIdle && state_ != kStateConstructed)
            closeLocked(false);
    }
    delete this;
    return 0;
}

// Sets exactly the fields that anyPending() tests; a new pending field belongs in both.
void KTPrinter30::clearPending()
{
    pendingOrientation_ = pendingPaperSize_ = pendingPaperLength_ = pendingPaperWidth_ = 0;
    pendingCopies_ = pendingBin_ = pendingQuality_ = pendingColor_ = 0;
    newDevMode_.reset();
}

// Makes the prepared layout switches current. copyLiveToNext() is its mirror, so a switch added to
// one has to be added to the other.
void KTPrinter30::copyNextToLive()
{
    multiPrint_ = nextMultiPrint_;
    scalePrint_ = nextScalePrint_;
    scale_ = nextScale_;
    scalePaperFit_ = nextScalePaperFit_;
    scalePrintLayout_ = nextScalePrintLayout_;
    multiPrintLayout_ = nextMultiPrintLayout_;
}

void KTPrinter30::copyLiveToNext()
{
    nextMultiPrint_ = multiPrint_;
    nextScalePrint_ = scalePrint_;
    nextScale_ = scale_;
    nextScalePaperFit_ = scalePaperFit_;
    nextScalePrintLayout_ = scalePrintLayout_;
    nextMultiPrintLayout_ = multiPrintLayout_;
}

} // namespace kt::engine
