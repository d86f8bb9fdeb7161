// Page requests of the printer: fitting the device to the report's paper,
// scale and placement on the sheet, two report pages per sheet, the page
// on a print thread of its own, and laying a report out without printing.
#include <algorithm>
#include <cmath>

#include <QRegularExpression>

#include "Engine.h"
#include "Preview.h"
#include "Printer.h"
#include "Report.h"
#include "gdi/DeviceContext.h"
#include "spooler/Answers.h"
#include "spooler/Papers.h"

namespace kt::engine {

using namespace ob::automation;

namespace {

// The cast drops the fraction, so adding 0.5 rounds to nearest for values that are not negative:
// 2.4 gives 2 and 2.5 gives 3.
int32_t RoundHalfUp(double v) { return int32_t(v + 0.5); }

// The paper a page asks for, as a user names it: "A4", "B5" (JIS), or its
// sides for a size without a name, in inches for a sheet measured in them
// ("15 × 11 インチ", the continuous form) and else in millimetres
// ("200 × 300 mm").
QString PaperWord(int16_t code, int32_t widthTenths, int32_t lengthTenths)
{
    // A positive code other than the user-defined one decides the size by itself; the sides are
    // consulted for the remaining codes.
    const QPageSize size = code > 0 && code != ob::spooler::kUserDefinedPaper
                               ? ob::spooler::PageSizeOfCode(code)
                               : ob::spooler::PageSizeOfTenthsMm(widthTenths, lengthTenths);
    // Qt names a sheet of inches by its sides alone ("15x11").
    static const QRegularExpression sidesOnly(QStringLiteral("^[0-9.]+x[0-9.]+$"));
    const bool named = size.isValid() && size.id() != QPageSize::Custom && !sidesOnly.match(size.key()).hasMatch();
    if (size.isValid() && size.definitionUnits() == QPageSize::Inch && !named) {
        const QSizeF inches = size.definitionSize();
        return QStringLiteral("%1 × %2 インチ").arg(inches.width()).arg(inches.height());
    }
    if (named) {
        QString word = size.key();
        if (size.id() == QPageSize::JisB5)
            word = QStringLiteral("B5");
        else if (size.id() == QPageSize::JisB4)
            word = QStringLiteral("B4");
        return word;
    }
    // Sides are in tenths of a millimetre and are rounded to whole ones: 2159 becomes 2164 / 10 =
    // 216.
    return QStringLiteral("%1 × %2 mm").arg((widthTenths + 5) / 10).arg((lengthTenths + 5) / 10);
}

// Holds a report in use for the length of a page request.
struct ReportInUse {
    // The pointer must not be null, so callers test FindLive's answer first. The destructor gives
    // the use back on every way out of the request.
    explicit ReportInUse(KTReport30* r) : report(r) { report->BeginUse(); }
    ~ReportInUse() { report->EndUse(); }
    KTReport30* report;
};

} // namespace

// Returns a percentage for a report of w by l tenths of a millimetre. Orientation 2 swaps the
// sides before fitting. Example: a 2100 by 2970 report with o = 2, fitted two to a sheet with
// layout 2 on 2100 by 2970 paper, gives min(2100/2970, 1485/2100) = 0.707, so 71.
uint32_t KTPrinter30::ComputePrintScale(int32_t w, int32_t l, int16_t o) const
{
    if (!scalePrint_)
        return 100;
    if (!scalePaperFit_)
        return scale_;
    const double W = devMode_ ? devMode_->fixed.dmPaperWidth : 0;
    const double L = devMode_ ? devMode_->fixed.dmPaperLength : 0;
    const double wp = o == 2 ? l : w, lp = o == 2 ? w : l;
    // A report without a positive size cannot be fitted; this also keeps the divisions below from
    // dividing by zero.
    if (wp <= 0 || lp <= 0)
        return 100;
    double q;
    // The smaller ratio wins, so both sides fit. For two pages per sheet the paper is halved
    // first: its length for layout 2, its width otherwise.
    if (!multiPrint_)
        q = std::min(W / wp, L / lp);
    else if (multiPrintLayout_ == 2)
        q = std::min(W / wp, (L / 2) / lp);
    else
        q = std::min((W / 2) / wp, L / lp);
    // At least 1 percent, so the viewport extent never becomes zero. Without a device record W and
    // L are 0, and a fitted scale ends up here as 1.
    return uint32_t(std::max(1, RoundHalfUp(q * 100)));
}

// Gives the viewport origin in device pixels and, as a side effect, sets clipWidth_ and
// clipHeight_ for PrintPage's clip rectangle. When scaling is on it reads the viewport extent, so
// the scale must already be set in the device context.
KTResult KTPrinter30::ComputePageOrigin(int32_t w, int32_t l, int16_t o, int32_t* x, int32_t* y)
{
    if (!printDC_)
        return -9;
    ob::gdi::DeviceContext& dc = printDC_->dc();
    const PageGeometry g = printDC_->geometry({});
    const double dx = g.dpiX, dy = g.dpiY;
    // An inch has 254 tenths of a millimetre: 2100 at 600 dpi is 4960.6, so 4961 pixels. The clip
    // size is left unscaled because PrintPage converts it with LPtoDP, which applies the scale.
    clipWidth_ = RoundHalfUp(w * dx / 254);
    clipHeight_ = RoundHalfUp(l * dy / 254);
    if (o == 2)
        std::swap(clipWidth_, clipHeight_);
    // Device coordinates start at the printable area, so the negative offset puts the page's
    // corner on the sheet's corner.
    if (!scalePrint_ && !multiPrint_) {
        *x = -g.offX;
        *y = -g.offY;
        return 0;
    }
    const int32_t wp = o == 2 ? l : w, lp = o == 2 ? w : l;
    const QSize ext = scalePrint_ ? dc.ViewportExt() : QSize(100, 100);
    const int32_t Wp = RoundHalfUp(wp * dx / 254), Lp = RoundHalfUp(lp * dy / 254);
    int32_t x0 = 0, y0 = 0, cw = g.physW, ch = g.physH;
    // The cell is the part of the sheet this page may use. Layout 2 stacks the halves, otherwise
    // they lie side by side. A height of 7015 gives a cell of 3508, and the second page starts at
    // 3508.
    if (multiPrint_ && multiPrintLayout_ == 2) {
        ch = RoundHalfUp(g.physH / 2.0);
        y0 = secondHalf_ ? ch : 0;
    } else if (multiPrint_) {
        cw = RoundHalfUp(g.physW / 2.0);
        x0 = secondHalf_ ? cw : 0;
    }
    // Layout 1 leaves the scaled page in the top left corner of its cell; the other layouts shift
    // it by the room left over.
    if (scalePrint_ && scalePrintLayout_ != 1) {
        const int32_t Ws = RoundHalfUp(ext.width() * double(Wp) / 100);
        const int32_t Ls = RoundHalfUp(ext.height() * double(Lp) / 100);
        // Centring applies for layout 2 and whenever a sheet carries a single page. A cell 1000
        // wide with a page scaled to 700 shifts it by 150.
        if (scalePrintLayout_ == 2 || !multiPrint_) {
            x0 += (cw - Ws) / 2;
            y0 += (ch - Ls) / 2;
        } else if (multiPrintLayout_ == 2) {
            x0 += (cw - Ws) / 2;
            // The first page moves down until it touches the middle of the sheet; the second
            // already begins there, so the two meet without a gap.
            if (!secondHalf_)
                y0 += ch - Ls;
        } else {
            // Side by side it works the same way across: centred in height, with the first page
            // pushed right against the middle.
            y0 += (ch - Ls) / 2;
            if (!secondHalf_)
                x0 += cw - Ws;
        }
    }
    *x = x0 - g.offX;
    *y = y0 - g.offY;
    return 0;
}

// Tells whether the device has the report's paper. Codes below 256 are looked up by code alone,
// with the sides ignored; codes above 256 are matched by exact sides and replaced with the
// device's own code for that size, so the caller must go on with the changed value.
bool KTPrinter30::MatchReportPaper(int16_t* code, int32_t w, int32_t l) const
{
    // Read as unsigned, so a negative code such as -1 becomes 65535 and is matched by its sides.
    const int32_t c = uint16_t(*code);
    if (c > 256) {
        // paperSizes_ and paperCodes_ run in parallel, so one index serves both; the first paper
        // with equal sides wins.
        for (size_t i = 0; i < paperSizes_.size(); ++i)
            if (paperSizes_[i].first == w && paperSizes_[i].second == l) {
                *code = int16_t(paperCodes_[i]);
                return true;
            }
        return false;
    }
    if (c < 256)
        return std::find(paperCodes_.begin(), paperCodes_.end(), uint16_t(c)) != paperCodes_.end();
    // A user size goes wherever the device takes one, by the device's own rule.
    return device_ && ob::spooler::TakesUserSize(*device_, w, l);
}

namespace {

// The page of a report object, held in use for the length of the request.
class ReportPage final : public PageSource {
public:
    explicit ReportPage(KTReport30* report) : use_(report) {}
    KTResult ReadPaper(int16_t* code, int16_t* orientation, int32_t* w, int32_t* l) override
    {
        *code = use_.report->paperSize();
        *orientation = use_.report->orientation();
        *w = use_.report->paperWidth();
        *l = use_.report->paperLength();
        return 0;
    }
    KTResult Draw(ob::gdi::HDC dc) override
    {
        KTRect empty{0, 0, 0, 0};
        return use_.report->DrawReport(nullptr, dc, 0, &empty, 0x2001);
    }
    // Lets PrintPage turn a -1 from Draw into -10112 when the printer has been cancelled
    // meanwhile. A stored page answers false, so its -1 is passed on unchanged.
    bool minusOneMeansCancelled() const override { return true; }
    std::u16string Title() const override { return use_.report->title().value_or(std::u16string()); }

private:
    // Declared as a member so that the report is released when the page object goes, which happens
    // before LeavePageRequest runs.
    ReportInUse use_;
};

// Stored page n of a preview; the preview is held for printing (its lock
// taken) for the length of the request.
class StoredPage final : public PageSource {
public:
    StoredPage(KTDisplay30* preview, uint32_t page) : preview_(preview), page_(page) { preview_->BeginPagePrint(); }
    ~StoredPage() override { preview_->EndPagePrint(); }
    KTResult ReadPaper(int16_t* code, int16_t* orientation, int32_t* w, int32_t* l) override
    {
        PageRecord record;
        // Pages count from 1. Numbers above INT32_MAX are refused before the cast, which would
        // turn them negative; a page without a record gives the same -13001.
        if (page_ == 0 || page_ > uint32_t(INT32_MAX) || preview_->GetPageRecord(int32_t(page_), &record) != 0)
            return -13001;
        *code = int16_t(record.paperSize);
        *orientation = int16_t(record.orientation);
        *w = record.paperWidth;
        *l = record.paperLength;
        // Kept for Title, which therefore has an answer only after ReadPaper has succeeded;
        // PrintPage calls them in that order.
        title_ = record.title;
        return 0;
    }
    KTResult Draw(ob::gdi::HDC dc) override { return preview_->DrawStoredPage(dc, int32_t(page_)); }
    bool minusOneMeansCancelled() const override { return false; }
    std::u16string Title() const override { return title_; }

private:
    KTDisplay30* preview_;
    uint32_t page_;
    std::u16string title_;
};

} // namespace

// Moves the printer from open to printing, with test and change under one lock, so a second page
// request is refused with -10313 while one is running. Each success must be followed by
// LeavePageRequest, or the printer stays in the printing state.
KTResult KTPrinter30::EnterPageRequest()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const uint16_t s = state_.load();
    if (s != kStateOpen)
        return s == kStateCancelled ? -10112 : s == kStatePrinting ? -10313 : -10301;
    state_ = kStatePrinting;
    return 0;
}

void KTPrinter30::LeavePageRequest(KTResult result)
{
    uint16_t expected = kStatePrinting;
    // Goes back to open only from printing. If the state was changed during the page, for example
    // to cancelled, the exchange fails and that state stands.
    state_.compare_exchange_strong(expected, kStateOpen);
    // Counts report pages, not sheets: two pages printed on one sheet add 2.
    if (result == 0)
        ++pageCount_;
}

KTResult KTPrinter30::PrintReportPage(KIDispatch* object)
{
    if (KTResult r = EnterPageRequest())
        return r;
    // This stands as the answer when the object is not a live report.
    KTResult result = -7;
    if (KTReport30* report = KTReport30::FindLive(object)) {
        ReportPage page(report);
        result = PrintPage(page);
    } else {
        // PrintPage pumps the messages itself, so this branch does it for the request that never
        // gets there.
        PumpPrintMessages();
    }
    LeavePageRequest(result);
    return result;
}

KTResult KTPrinter30::PrintPreviewPage(KIDispatch* object, uint32_t n)
{
    if (KTResult r = EnterPageRequest())
        return r;
    KTResult result = -7;
    if (KTDisplay30* preview = KTDisplay30::FindLive(object)) {
        // The inner scope ends the preview's hold before the state goes back to open.
        StoredPage page(preview, n);
        result = PrintPage(page);
    } else {
        PumpPrintMessages();
    }
    LeavePageRequest(result);
    return result;
}

// Runs one page in a fixed order: paper, scale, device record, origin, sheet, clip, drawing, end
// of sheet. The inner lambda gathers the many early returns, so the messages are pumped at one
// place afterwards.
KTResult KTPrinter30::PrintPage(PageSource& page)
{
    bool pageEndFailed = false;
    const KTResult result = [&]() -> KTResult {
        int16_t code = 0, o = 1;
        int32_t w = 0, l = 0;
        if (KTResult r = page.ReadPaper(&code, &o, &w, &l))
            return r;
        ob::gdi::DeviceContext& dc = printDC_->dc();
        const uint32_t s = ComputePrintScale(w, l, o);
        // The map mode must come first, since GDI ignores extents in its fixed modes. A window of
        // 100 against a viewport of s makes the scale s percent.
        dc.SetMapMode(ob::gdi::MM_ISOTROPIC);
        dc.SetWindowExt(QSize(100, 100));
        dc.SetViewportExt(QSize(int(s), int(s)));
        // The device's paper follows the report only for a plain page. With scaling or two pages
        // per sheet the paper stays and the page is placed on it.
        if (!scalePrint_ && !multiPrint_) {
            if (!MatchReportPaper(&code, w, l)) {
                int16_t found = -1;
                // Second attempt, by size; the outcome is read from found and not from the return
                // code.
                FindPaperCode(int16_t(w), int16_t(l), &found);
                if (found < 0) {
                    ob::spooler::NoteTrouble(ob::spooler::Trouble::NoPaper, PaperWord(code, w, l),
                                             printerName_ ? QString::fromStdU16String(*printerName_) : QString());
                    return -13002;
                }
                code = found;
            }
            std::lock_guard<std::recursive_mutex> guard(lock_);
            auto& f = devMode_->fixed;
            // The device is reset only when paper, sides or orientation differ, so a run of equal
            // pages skips the reset.
            if (code != f.dmPaperSize || l != f.dmPaperLength || w != f.dmPaperWidth || o != f.dmOrientation) {
                const auto kept = f;
                f.dmPaperSize = code;
                f.dmPaperLength = int16_t(l);
                f.dmPaperWidth = int16_t(w);
                f.dmOrientation = o;
                if (ResetDevice(*printDC_) != 0) {
                    // Puts the former values back, so the next page is compared with the settings
                    // from before the failed reset.
                    f = kept;
                    return -10202;
                }
                // The mapping is set again so that the page does not depend on what the reset
                // leaves of it.
                dc.SetMapMode(ob::gdi::MM_ISOTROPIC);
                dc.SetWindowExt(QSize(100, 100));
                dc.SetViewportExt(QSize(int(s), int(s)));
            }
        }
        int32_t x = 0, y = 0;
        if (KTResult r = ComputePageOrigin(w, l, o, &x, &y))
            return r;
        if (!dc.SetWindowOrg(QPoint(0, 0)) || !dc.SetViewportOrg(QPoint(x, y)))
            return -10205;
        {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            // A sheet already started is reused, which is how the second page of two lands beside
            // the first. The title passed on is that of the page that starts the sheet.
            if (!pageStarted_) {
                if (!startSheet(page.Title()))
                    return -12004;
                pageStarted_ = 1;
            }
            dc.SetClipDeviceRect(dc.LPtoDP(QRect(0, 0, clipWidth_, clipHeight_)));
        }
        // Drawing runs without lock_ held by this function, so other threads can reach the printer
        // meanwhile. The clip is removed before the result is looked at, whatever it is.
        const KTResult drawn = page.Draw(printDC_->handle());
        dc.ClearClip();
        if (drawn == -1 && page.minusOneMeansCancelled() && state_ == kStateCancelled)
            return -10112;
        if (drawn != 0)
            return drawn;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // With two pages per sheet, the first leaves the sheet open and the second ends it.
        if (pageStarted_ && (!multiPrint_ || secondHalf_)) {
            if (!printDC_->endPage()) {
                pageEndFailed = true;
                return -12004;
            }
            pageStarted_ = 0;
        }
        secondHalf_ = secondHalf_ ? 0 : 1;
        return 0;
    }();
    if (!pageEndFailed)
        PumpPrintMessages();
    return result;
}

// Lays the report out against the information device context, or handle 0 without one. Unlike a
// page request it leaves state and page count alone, and it holds lock_ throughout.
KTResult KTPrinter30::FormatReport(KIDispatch* object)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const uint16_t s = state_.load();
    if (s != kStateOpen)
        return s == kStateCancelled ? -10112 : s == kStatePrinting ? -10313 : -10301;
    KTReport30* report = KTReport30::FindLive(object);
    if (!report)
        return -7;
    ReportInUse use(report);
    KTRect empty{0, 0, 0, 0};
    return report->DrawReport(nullptr, infoDC_ ? infoDC_->handle() : 0, 0, &empty, 0x20000000);
}

// Answers -10400 when the thread has started; the page's own result then arrives with event 21002.
// With asynchronous mode off it prints at once and returns that result directly.
KTResult KTPrinter30::StartAsyncReportPrint(KIDispatch* object)
{
    if (!asyncMode_)
        return PrintReportPage(object);
    std::lock_guard<std::mutex> job(jobLock_);
    if (printThreadRunning_)
        return -10402;
    // Assigning to a std::thread that is still joinable would end the program, so the old one is
    // joined first.
    if (printThread_.joinable())
        printThread_.join(); // a finished thread of the previous page
    KTReport30* report = KTReport30::FindLive(object);
    // The use is taken here so that the report is already held before the thread runs. For an
    // object that is no live report the thread still starts, and its -7 is reported by the event.
    if (report)
        report->BeginUse();
    printThreadRunning_ = true;
    try {
        printThread_ = std::thread([this, object, report] {
            const KTResult r = PrintReportPage(object);
            if (report)
                report->EndUse();
            {
                // Waits until the starting call has released jobLock_, so the flag cannot be
                // cleared before that call has finished its bookkeeping. It is cleared before the
                // event fires.
                std::lock_guard<std::mutex> done(jobLock_);
                printThreadRunning_ = false;
            }
            if (KTEngine30* e = engine_) {
                KTVariant args[2] = {KTVariant::dispatch(this), KTVariant::i4(r)};
                KTArgList list{args, 2};
                e->FireEngineEvent(21002, &list);
            }
        });
    } catch (...) {
        // Creating a thread can throw; the flag and the report's use are undone, or later calls
        // would be refused with -10402.
        printThreadRunning_ = false;
        if (report)
            report->EndUse();
        return -10401;
    }
    printThreadId_ = printThread_.get_id();
    return -10400;
}

} // namespace kt::engine
