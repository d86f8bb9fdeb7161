// Applying and dropping pending printer settings, the settings record as a
// whole, and the paper lookups.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <tuple>

#include "Printer.h"
#include "WindowHandles.h"
#include "SelectPrinterDialog.h"
#include "spooler/Papers.h"

namespace kt::engine {

using namespace ob::spooler;

namespace {

KTResult PageEndFailure() { return -12004; }

} // namespace

// Pending values take effect here, in a way that depends on the state: idle builds a complete
// record and hands it to ApplyDevMode, open edits devMode_ in place and resets the device. A
// pending value of 0 means not set, so 0 itself can't be applied.
KTResult KTPrinter30::UpdateInfo()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const uint16_t s = state_.load();
    if (s == kStateIdle) {
        if (!devMode_)
            return -9;
        DeviceSettings block;
        // A whole record left by SetPrinterInfo is used as it is, without merging single fields.
        // SetPrinterInfo refuses a record while single fields are pending.
        if (newDevMode_) {
            block = *newDevMode_;
        } else {
            if (!anyPending()) {
                return 0;
            }
            block = *devMode_;
            auto& f = block.fixed;
            if (pendingColor_) f.dmColor = pendingColor_;
            if (pendingCopies_) f.dmCopies = pendingCopies_;
            if (pendingPaperSize_) f.dmPaperSize = pendingPaperSize_;
            if (pendingOrientation_) f.dmOrientation = pendingOrientation_;
            // This tests the merged orientation, so a pending change made just above already
            // counts. Any orientation but 1 swaps the sides: pending width 2970 and length 2100
            // are stored as dmPaperLength 2970 and dmPaperWidth 2100.
            if (f.dmOrientation == 1) {
                if (pendingPaperWidth_) f.dmPaperWidth = pendingPaperWidth_;
                if (pendingPaperLength_) f.dmPaperLength = pendingPaperLength_;
            } else {
                if (pendingPaperWidth_) f.dmPaperLength = pendingPaperWidth_;
                if (pendingPaperLength_) f.dmPaperWidth = pendingPaperLength_;
            }
            if (pendingBin_) f.dmDefaultSource = pendingBin_;
            if (pendingQuality_) f.dmPrintQuality = pendingQuality_;
        }
        // The two calls after this run whatever ApplyDevMode returned; its result is only passed
        // on to the caller.
        const KTResult r = ApplyDevMode(block);
        clearPending();
        copyNextToLive();
        return r;
    }
    if (s == kStateOpen) {
        if (!devMode_)
            return -9;
        // A started page is ended before the device is reset, even if nothing turns out to be
        // pending. A missing printDC_ counts as a failed end. The page flags are cleared on
        // failure too, so the next call doesn't try to end the same page again.
        if (pageStarted_) {
            if (!printDC_ || !printDC_->endPage()) {
                pageStarted_ = 0;
                secondHalf_ = 0;
                return PageEndFailure();
            }
        }
        pageStarted_ = 0;
        secondHalf_ = 0;
        auto& f = devMode_->fixed;
        // The copy restores the record if the reset fails. The pending values are untouched on
        // that path, so the caller can try again.
        const auto kept = f;
        bool written = false;
        const auto put = [&](int16_t& field, int16_t value) {
            if (value) {
                field = value;
                written = true;
            }
        };
        put(f.dmPaperSize, pendingPaperSize_);
        // Orientation has to be written before the test below, which decides how width and length
        // map to the record.
        put(f.dmOrientation, pendingOrientation_);
        if (f.dmOrientation == 1) {
            put(f.dmPaperWidth, pendingPaperWidth_);
            put(f.dmPaperLength, pendingPaperLength_);
        } else {
            put(f.dmPaperLength, pendingPaperWidth_);
            put(f.dmPaperWidth, pendingPaperLength_);
        }
        put(f.dmDefaultSource, pendingBin_);
        // Without a written field, or without a device context, there is nothing to reset and the
        // call goes straight on to clearing.
        if (written && printDC_) {
            if (KTResult r = ResetDevice(*printDC_)) {
                f = kept;
                return r;
            }
        }
        // Copies, quality and colour are dropped here as well, although only paper, orientation
        // and bin are written while open.
        pendingOrientation_ = pendingPaperSize_ = pendingPaperLength_ = pendingPaperWidth_ = 0;
        pendingCopies_ = pendingBin_ = pendingQuality_ = pendingColor_ = 0;
        copyNextToLive();
        return 0;
    }
    return s == kStatePrinting ? -10313 : s == kStateCancelled ? -10112 : -10301;
}

// The counterpart of UpdateInfo: the live values overwrite the next ones instead of the other way
// round. It works in the same two states and gives the same error codes in the others.
KTResult KTPrinter30::ClearInfo()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const uint16_t s = state_.load();
    if (s == kStateIdle || s == kStateOpen) {
        clearPending();
        copyLiveToNext();
        return 0;
    }
    return s == kStatePrinting ? -10313 : s == kStateCancelled ? -10112 : -10301;
}

KTResult KTPrinter30::GetPrinterInfo(void* destination)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (state_ == kStateConstructed || state_ == kStateResetting)
        return -10313;
    if (!devMode_)
        return -9;
    if (!destination)
        return -10008;
    // No size is passed in, so the caller's buffer must have room for the whole record, however
    // long bytes() makes it.
    const std::vector<uint8_t> bytes = devMode_->bytes();
    std::memcpy(destination, bytes.data(), bytes.size());
    return 0;
}

// Only stores the record; UpdateInfo applies it later. A null source gets size 0 and ends as
// -10008, before the state is looked at.
KTResult KTPrinter30::SetPrinterInfo(const void* source)
{
    const auto* bytes = static_cast<const uint8_t*>(source);
    const size_t size = bytes ? DeclaredSettingsSize(bytes) : 0;
    const std::optional<DeviceSettings> record = size ? ParseDeviceSettings(bytes, size) : std::nullopt;
    if (!record)
        return -10008;
    const uint16_t s = state_.load();
    if (s != kStateIdle)
        return s == kStatePrinting ? -10313 : s == kStateCancelled ? -10112 : -10301;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The first test ran without the lock, so another thread may have left the idle state since
    // then.
    if (state_ != kStateIdle)
        return -10313;
    if (pendingOrientation_ || pendingPaperSize_ || pendingPaperLength_ || pendingPaperWidth_ ||
        pendingCopies_ || pendingBin_ || pendingQuality_ || pendingColor_)
        return -10116;
    newDevMode_ = record;
    return 0;
}

// The lock is not held while the dialog runs. kStateDialog stands in for it: an UpdateInfo
// arriving meanwhile gets -10301. Cancelling returns 0 with *accepted still 0, so callers must
// look at both.
KTResult KTPrinter30::ShowDlg(uint32_t parent, uint32_t flags, int16_t* accepted)
{
    *accepted = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        const uint16_t s = state_.load();
        if (s != kStateIdle)
            return s == kStateCancelled ? -10112 : -10301;
        state_ = kStateDialog;
    }
    // Declared before the other guards, so it is destroyed last: the state turns idle after the
    // dialog is gone and the owner is restored, on every return path.
    struct BackToIdle {
        std::atomic<uint16_t>& state;
        ~BackToIdle() { state = kStateIdle; }
    } idle{state_};
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return -11001;
    // The dialog runs over the parent (none unless it is a window), which
    // stays disabled meanwhile.
    QWidget* owner = ob::window::FromHandle(parent);
    // The QPointer turns null if the owner is destroyed while the dialog runs, and the destructor
    // then leaves it alone. An owner that was already disabled stays disabled.
    struct DisabledOwner {
        QPointer<QWidget> window;
        bool wasEnabled;
        ~DisabledOwner()
        {
            if (window)
                window->setEnabled(wasEnabled);
        }
    } disabled{owner, owner && owner->isEnabled()};
    if (owner)
        owner->setEnabled(false);
    SelectPrinterDialog dialog(owner ? owner->window() : nullptr, flags);
    PrintLayoutValues layout{scalePrint_, scalePaperFit_, multiPrint_, scalePrintLayout_, multiPrintLayout_, scale_};
    if (!devMode_ || !dialog.prepare(QString::fromStdU16String(printerName_.value_or(u"")), *devMode_, layout,
                                     maxCopies_))
        return -11001;
    if (dialog.failure() != 0)
        return -11002;
    const int answer = dialog.exec();
    if (dialog.failure() != 0)
        return -11002;
    if (answer != QDialog::Accepted)
        return 0;

    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (dialog.outputPaper()) {
        const PrintLayoutValues& v = dialog.layout();
        scalePrint_ = v.scalePrint;
        scalePaperFit_ = v.scalePaperFit;
        multiPrint_ = v.multiPrint;
        scale_ = v.scale;
        multiPrintLayout_ = v.multiPrintLayout;
        scalePrintLayout_ = (v.scalePrintLayout == 2 || v.scalePrintLayout == 3) ? v.scalePrintLayout : 1;
        copyLiveToNext();
    }
    // The chosen printer with its own capabilities, not the old device's.
    const std::optional<Device> chosen = dialog.chosenDevice();
    if (!chosen)
        return -9;
    // Device and names are switched before ApplyDevMode and put back together if it fails. The
    // paper and bin lists change only after success, so they keep matching the device.
    const std::optional<Device> keptDevice = device_;
    const auto keptNames = std::make_tuple(printerName_, deviceName_, portName_);
    device_ = chosen;
    printerName_ = chosen->name.toStdU16String();
    deviceName_ = chosen->driver.toStdU16String();
    portName_ = chosen->port.toStdU16String();
    DeviceSettings record = dialog.workRecord();
    if (KTResult r = ApplyDevMode(record)) {
        device_ = keptDevice;
        std::tie(printerName_, deviceName_, portName_) = keptNames;
        return r == -9 ? -9 : r;
    }
    adoptDeviceLists(*chosen);
    *accepted = 1;
    return 0;
}

// Names, codes and sizes are parallel lists: one index means the same paper in all three, which
// the lookups below rely on. It takes no lock; ShowDlg calls it with lock_ held.
void KTPrinter30::adoptDeviceLists(const Device& d)
{
    paperNames_.clear();
    paperCodes_.clear();
    paperSizes_.clear();
    binNames_.clear();
    binCodes_.clear();
    resolutions_.clear();
    for (const auto& bin : d.bins) {
        binNames_.push_back(bin.name.toStdU16String());
        binCodes_.push_back(int16_t(bin.code));
    }
    for (const auto& paper : d.papers) {
        paperNames_.push_back(paper.name.toStdU16String());
        paperCodes_.push_back(uint16_t(paper.code));
        paperSizes_.push_back({paper.tenthsMm.width(), paper.tenthsMm.height()});
    }
    minPaperWidth_ = d.minCustomTenthsMm.width();
    minPaperLength_ = d.minCustomTenthsMm.height();
    maxPaperWidth_ = d.maxCustomTenthsMm.width();
    maxPaperLength_ = d.maxCustomTenthsMm.height();
    for (const QSize& r : d.resolutions)
        if (resolutions_.size() < 99)
            resolutions_.push_back({r.width(), r.height()});
    supportFlags_ = SupportMask(d);
    // A reported maximum of 0 becomes 1, and 70000 becomes 65535, which still fits the field.
    maxCopies_ = uint16_t(std::clamp(d.maxCopies, 1, 0xFFFF));
}

KTResult KTPrinter30::FindPaperCode(int16_t width, int16_t length, int16_t* code)
{
    if (state_ == kStateConstructed)
        return -10313;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (paperSizes_.empty() && paperCodes_.empty())
        return -9;
    *code = -1;
    for (size_t i = 0; i < paperSizes_.size(); ++i) {
        const auto& p = paperSizes_[i];
        // Each side may differ by 1, so 2099 by 2971 finds a 2100 by 2970 paper, but 2970 by 2100
        // doesn't. The first match wins; with none, *code stays -1 and the call still returns 0.
        if (std::abs(p.first - width) <= 1 && std::abs(p.second - length) <= 1) {
            *code = int16_t(paperCodes_[i]);
            break;
        }
    }
    return 0;
}

KTResult KTPrinter30::GetPaperDimension(int16_t code, bool length, int16_t* value)
{
    *value = 0;
    if (state_ == kStateConstructed)
        return -10313;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (paperSizes_.empty())
        return -13002;
    for (size_t i = 0; i < paperCodes_.size(); ++i)
        if (paperCodes_[i] == uint16_t(code)) {
            *value = int16_t(length ? paperSizes_[i].second : paperSizes_[i].first);
            return 0;
        }
    return -13002;
}

} // namespace kt::engine
