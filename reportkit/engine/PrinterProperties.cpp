// The printer's properties and device queries: what each getter reads, what
// each setter checks and where it writes (pending values, Next copies).
#include <algorithm>

#include "CancelDialog.h"
#include "EngineHelpers.h"
#include "Printer.h"
#include "gdi/DeviceContext.h"
#include "spooler/Papers.h"
#include "spooler/PrintJob.h"

namespace kt::engine {

using namespace ob::automation;
using namespace ob::spooler;

namespace {

// VT_I2 getters of 32-bit extents clamp to the type's range.
int16_t ClampI2(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// Values outside the type stop at its limits, so 40000 is answered as 32767.
KTResult I2(KTVariant* r, int32_t v) { r->vt = VT_I2; r->iVal = ClampI2(v); return 0; }
// Keeps the low 16 bits without clamping, unlike I2: 70000 would be answered as 4464.
KTResult UI2(KTVariant* r, uint32_t v) { r->vt = VT_UI2; r->uiVal = uint16_t(v); return 0; }
KTResult UI4(KTVariant* r, uint32_t v) { r->vt = VT_UI4; r->ulVal = v; return 0; }
// Stores the number as given, so a support bit answers 1 and not the VARIANT_TRUE value of -1;
// callers should test for nonzero.
KTResult Bool(KTVariant* r, int32_t v) { r->vt = VT_BOOL; r->boolVal = int16_t(v); return 0; }

// A missing and an empty text both answer a null string with success; -5 is kept for a failed
// allocation.
KTResult Text(KTVariant* r, const std::optional<std::u16string>& s)
{
    r->vt = VT_BSTR;
    r->bstrVal = nullptr;
    if (!s || s->empty())
        return 0;
    r->bstrVal = allocString(*s);
    return r->bstrVal ? 0 : -5;
}

} // namespace

// Works from one reading of the state, so the checks within a call agree with each other even if
// another thread changes it. Invoke has already checked that the member can be read.
KTResult KTPrinter30::getProperty(int32_t member, KTVariant* result)
{
    const uint16_t s = state_.load();
    // Status and the support bits are answered in every state.
    switch (member) {
    // Answered ahead of the constructed test below, so the state itself can be read before the
    // printer is set up.
    case 1011: return UI2(result, s);
    default: break;
    }
    if (s == kStateConstructed) {
        // Clear the result in the type the member answers.
        switch (member) {
        case 1004: case 1005: case 1006: case 1008: case 1029:
            Text(result, std::nullopt);
            break;
        default: break;
        }
        return -10301;
    }
    // Reads one field of the current device record under the lock. pick chooses the field and
    // write stores it in the member's type; without a record, write(0) still leaves a typed zero
    // beside the -9.
    const auto devField = [&](auto pick, auto write) -> KTResult {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!devMode_) {
            write(0);
            return -9;
        }
        return write(pick(devMode_->fixed));
    };
    // Turns one bit of supportFlags_ into 0 or 1; the setters test the same bits before they
    // accept a value.
    const auto support = [&](uint32_t bit) { return Bool(result, (supportFlags_ & bit) ? 1 : 0); };
    switch (member) {
    case 1001: return I2(result, int32_t(paperCodes_.size()));
    case 1002: return I2(result, int32_t(binCodes_.size()));
    case 1003: {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return UI2(result, devMode_ ? uint32_t(devMode_->byteSize()) : 0);
    }
    // The texts are copied under the lock because putProperty can replace them from another
    // thread.
    case 1004: { std::lock_guard<std::recursive_mutex> g(lock_); return Text(result, printerName_); }
    case 1005: { std::lock_guard<std::recursive_mutex> g(lock_); return Text(result, deviceName_); }
    case 1006: { std::lock_guard<std::recursive_mutex> g(lock_); return Text(result, cancelDlgCaption_); }
    case 1007: return Bool(result, cancelDlg_);
    case 1008: { std::lock_guard<std::recursive_mutex> g(lock_); return Text(result, cancelDlgMessage_); }
    case 1009: return Bool(result, cancelButton_);
    case 1012: return I2(result, minPaperWidth_);
    case 1013: return I2(result, minPaperLength_);
    case 1014: return I2(result, maxPaperWidth_);
    case 1015: return I2(result, maxPaperLength_);
    // These device members read the record in force, while the setters write pending values. A
    // paper put through 1016 is therefore not seen here as long as it is merely pending.
    case 1016:
        return devField([](const DeviceSettingsFixed& f) { return f.dmPaperSize; },
                        [&](int32_t v) { return I2(result, v); });
    case 1017:
        return devField([](const DeviceSettingsFixed& f) { return f.dmPaperWidth; },
                        [&](int32_t v) { return I2(result, v); });
    case 1018:
        return devField([](const DeviceSettingsFixed& f) { return f.dmPaperLength; },
                        [&](int32_t v) { return I2(result, v); });
    case 1019:
        return devField([](const DeviceSettingsFixed& f) { return f.dmDefaultSource; },
                        [&](int32_t v) { return I2(result, v); });
    case 1020:
        return devField([](const DeviceSettingsFixed& f) { return f.dmOrientation; },
                        [&](int32_t v) { return UI2(result, uint32_t(v)); });
    case 1021:
        return devField([](const DeviceSettingsFixed& f) { return f.dmCopies; },
                        [&](int32_t v) { return UI2(result, uint32_t(v)); });
    case 1022:
        return devField([](const DeviceSettingsFixed& f) { return f.dmPrintQuality; },
                        [&](int32_t v) { return I2(result, v); });
    case 1023:
        return devField([](const DeviceSettingsFixed& f) { return f.dmColor; },
                        [&](int32_t v) { return UI2(result, uint32_t(v)); });
    case 1024: return Bool(result, asyncMode_);
    case 1025:
        // Zero is stored first, so a refused call answers a typed 0. Being cancelled has its own
        // code here, and the other closed states give -10301.
        UI4(result, 0);
        if (s == kStateCancelled)
            return -10112;
        if (s != kStateOpen && s != kStatePrinting)
            return -10301;
        return UI4(result, pageCount_);
    // The layout members answer the live value. One put while a document is open goes to the next
    // copy alone, so a get straight afterwards still shows the old one.
    case 1026: return Bool(result, multiPrint_);
    case 1027: return UI2(result, uint32_t(multiPrintLayout_));
    case 1028: return UI2(result, scale_);
    case 1029: { std::lock_guard<std::recursive_mutex> g(lock_); return Text(result, jobName_); }
    case 1030:
        UI4(result, 0);
        // Unlike the page count, the job number gives -10301 for a cancelled printer too.
        if (s != kStateOpen && s != kStatePrinting)
            return -10301;
        return UI4(result, uint32_t(jobNumber_));
    case 1031: return I2(result, minTopMargin_);
    case 1032: return I2(result, minLeftMargin_);
    case 1033: return I2(result, minBottomMargin_);
    case 1034: return I2(result, minRightMargin_);
    case 1035:
        // Without an information device context the answer is a handle of 0 together with -9.
        UI4(result, 0);
        if (!infoDC_)
            return -9;
        return UI4(result, infoDC_->handle());
    case 1036: return Bool(result, scalePrint_);
    case 1037: return Bool(result, scalePaperFit_);
    case 1038: return UI2(result, uint32_t(scalePrintLayout_));
    case 1039: return support(DM_PAPERSIZE);
    case 1040: return support(DM_PAPERWIDTH);
    case 1041: return support(DM_PAPERLENGTH);
    case 1042: return support(DM_DEFAULTSOURCE);
    case 1043: return support(DM_ORIENTATION);
    case 1044: return support(DM_COPIES);
    case 1045: return support(DM_PRINTQUALITY);
    case 1046: return support(DM_COLOR);
    case 1047: return UI4(result, supportFlags_);
    default: return -6;
    }
}

namespace {

// The refusal of a state outside the allowed ones.
KTResult Refusal(uint16_t state, bool printingHasOwnCode = true)
{
    // Called once a state has been found not allowed, so whatever is neither cancelled nor
    // printing gets the general code. Putting 1007 while a document is open, for instance, gives
    // -10301.
    if (state == kStateCancelled)
        return -10112;
    if (state == kStatePrinting && printingHasOwnCode)
        return -10313;
    return -10301;
}

bool IdleOrOpen(uint16_t s) { return s == kStateIdle || s == kStateOpen; }

} // namespace

// Expects the variant type listed for the member, as Invoke checks it; the union is read here
// without another test. The order of checks differs between members and decides which code is
// returned when several would fail.
KTResult KTPrinter30::putProperty(int32_t member, const KTVariant& v)
{
    // Brings any nonzero value, such as -1, to 1.
    const auto boolValue = [&]() { return v.boolVal ? 1 : 0; };
    // A null or empty string clears the field, so a text field set here is either absent or has
    // content.
    const auto text = [&](std::optional<std::u16string>& field) {
        if (!v.bstrVal || stringLen(v.bstrVal) == 0)
            field.reset();
        else
            field = toU16(v.bstrVal);
    };
    // A device setter: the support bit, the waiting whole record, the record.
    const auto deviceCheck = [&](uint32_t bit) -> KTResult {
        // A bit of 0 skips the support test, for members that have made their own before calling.
        if (bit && !(supportFlags_ & bit))
            return -10107;
        // While idle, a whole record waiting in newDevMode_ blocks changes to single fields; in
        // the open state it does not.
        if (state_ == kStateIdle && newDevMode_)
            return -10115;
        if (!devMode_)
            return -9;
        return 0;
    };
    // Layout setters: the live value only while no document is open.
    const auto layout = [&](auto& live, auto& next, auto value) -> KTResult {
        // Idle writes both copies, open writes the next one alone. With a live scale of 100,
        // putting 50 into an open printer leaves live at 100 and sets next to 50. The state is
        // read again under the lock because it may change while waiting for it.
        const uint16_t s = state_.load();
        if (!IdleOrOpen(s))
            return Refusal(s);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (state_ == kStateIdle)
            live = value;
        next = value;
        return 0;
    };

    switch (member) {
    case 1006:
    case 1008: {
        const uint16_t s = state_.load();
        if (!IdleOrOpen(s))
            return Refusal(s);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto& field = member == 1006 ? cancelDlgCaption_ : cancelDlgMessage_;
        text(field);
        // A dialog already on screen is updated at once; a cleared text is shown as an empty one.
        if (state_ == kStateOpen && cancelWindow_) {
            const QString shown = field ? QString::fromStdU16String(*field) : QString();
            member == 1006 ? cancelWindow_->setCaption(shown) : cancelWindow_->setMessage(shown);
        }
        return 0;
    }
    case 1007: {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // Allowed in the idle state alone, whereas the dialog's texts and button can still be
        // changed while a document is open.
        if (state_ != kStateIdle)
            return Refusal(state_);
        cancelDlg_ = v.boolVal;
        return 0;
    }
    case 1009: {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!IdleOrOpen(state_))
            return Refusal(state_);
        cancelButton_ = v.boolVal;
        if (state_ == kStateOpen && cancelWindow_)
            cancelWindow_->setButtonShown(v.boolVal != 0);
        return 0;
    }
    case 1016: {
        if (!IdleOrOpen(state_))
            return Refusal(state_);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        const int16_t code = v.iVal;
        // The list holds unsigned codes, so one above 32767 arrives here as a negative VT_I2 and
        // is cast back before the search.
        const auto it = std::find(paperCodes_.begin(), paperCodes_.end(), uint16_t(code));
        // A user-defined paper wherever the device takes user sizes (the PDF
        // device lists no such paper but takes any size).
        const bool userSizes = code == kUserDefinedPaper && (supportFlags_ & DM_PAPERWIDTH);
        if (it == paperCodes_.end() && !userSizes)
            return -10113;
        if (KTResult r = deviceCheck(0))
            return r;
        pendingPaperSize_ = code;
        // A listed paper brings both its sides with it from the parallel size list. The iterator
        // is valid here, since a code missing from the list passes the test above only when it is
        // the user-defined one. For that one the sides are left to 1017 and 1018.
        if (code != kUserDefinedPaper) {
            const auto& size = paperSizes_[size_t(it - paperCodes_.begin())];
            pendingPaperWidth_ = int16_t(size.first);
            pendingPaperLength_ = int16_t(size.second);
        }
        return 0;
    }
    case 1017:
    case 1018: {
        // A paper side must be positive: a negative or zero size is no paper.
        if (v.iVal > 20000 || v.iVal < -20000 || v.iVal <= 0)
            return -8;
        if (!IdleOrOpen(state_))
            return Refusal(state_);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!(supportFlags_ & (member == 1017 ? DM_PAPERWIDTH : DM_PAPERLENGTH)))
            return -10107;
        // A side can be set once user-defined paper is chosen, whether still pending or already in
        // the record. So 1016 has to be put before 1017 and 1018, or the answer is -10113.
        const bool userPaper = pendingPaperSize_ == kUserDefinedPaper ||
                               (devMode_ && devMode_->fixed.dmPaperSize == kUserDefinedPaper);
        if (!userPaper)
            return -10113;
        // Passes 0 because the support bit for this side was tested above.
        if (KTResult r = deviceCheck(0))
            return r;
        (member == 1017 ? pendingPaperWidth_ : pendingPaperLength_) = v.iVal;
        return 0;
    }
    case 1019: {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!IdleOrOpen(state_))
            return Refusal(state_);
        if (!(supportFlags_ & DM_DEFAULTSOURCE))
            return -10107;
        // A source must be one the device lists; the code -10114 sets this apart from a device
        // that cannot choose a source at all, which gives -10107.
        if (std::find(binCodes_.begin(), binCodes_.end(), v.iVal) == binCodes_.end())
            return -10114;
        if (KTResult r = deviceCheck(0))
            return r;
        pendingBin_ = v.iVal;
        return 0;
    }
    case 1020: {
        // Orientation 2 is the one for which the page code swaps a report's sides.
        if (v.uiVal != 1 && v.uiVal != 2)
            return -8;
        if (!IdleOrOpen(state_))
            return Refusal(state_);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (KTResult r = deviceCheck(DM_ORIENTATION))
            return r;
        pendingOrientation_ = int16_t(v.uiVal);
        return 0;
    }
    case 1021: {
        if (state_ != kStateIdle)
            return Refusal(state_);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (KTResult r = deviceCheck(DM_COPIES))
            return r;
        // The limit itself is allowed: with maxCopies_ at 99, 99 passes and 100 gives -8.
        if (v.uiVal > maxCopies_)
            return -8;
        pendingCopies_ = int16_t(v.uiVal);
        return 0;
    }
    case 1022: {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (state_ != kStateIdle)
            return Refusal(state_);
        if (KTResult r = deviceCheck(DM_PRINTQUALITY))
            return r;
        const int16_t q = v.iVal;
        // Accepts -4 to -1, the device-independent qualities of the Windows device record, or a
        // positive number equal to the first value of a listed resolution. With 600 listed, 600
        // passes, while 601, 0 and -5 give -8.
        bool ok = q < 0 ? q >= -4 : false;
        for (const auto& res : resolutions_)
            ok = ok || (q > 0 && res.first == q);
        if (!ok)
            return -8;
        pendingQuality_ = q;
        return 0;
    }
    case 1023: {
        if (state_ != kStateIdle)
            return Refusal(state_);
        // Makes its own checks instead of calling deviceCheck, because the value is tested between
        // the support bit and the record. A waiting record therefore gives -10115 even when the
        // value is wrong as well.
        if (newDevMode_)
            return -10115;
        if (!(supportFlags_ & DM_COLOR))
            return -10107;
        if (v.uiVal != 1 && v.uiVal != 2)
            return -8;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!devMode_)
            return -9;
        pendingColor_ = int16_t(v.uiVal);
        return 0;
    }
    case 1024: {
        if (state_ != kStateIdle)
            return Refusal(state_);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // StartAsyncReportPrint reads this to choose between a thread and printing within the
        // call.
        asyncMode_ = boolValue();
        return 0;
    }
    case 1026: return layout(multiPrint_, nextMultiPrint_, boolValue());
    case 1027:
        // Layout 2 puts the two pages one above the other and layout 1 puts them side by side, as
        // ComputePageOrigin reads it.
        if (v.uiVal != 1 && v.uiVal != 2)
            return -8;
        return layout(multiPrintLayout_, nextMultiPrintLayout_, int16_t(v.uiVal));
    case 1028:
        // A percentage from 5 to 1000. ComputePrintScale uses it when scaling is on and fitting to
        // the paper is off.
        if (v.uiVal < 5 || v.uiVal > 1000)
            return -8;
        return layout(scale_, nextScale_, uint16_t(v.uiVal));
    case 1029: {
        if (state_ != kStateIdle)
            return Refusal(state_);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        text(jobName_);
        // Follows the text just stored, so clearing the name also withdraws the mark that one was
        // given.
        jobNameGiven_ = jobName_.has_value() && !jobName_->empty();
        return 0;
    }
    case 1036: return layout(scalePrint_, nextScalePrint_, boolValue());
    case 1037: return layout(scalePaperFit_, nextScalePaperFit_, boolValue());
    case 1038:
        // 1 keeps the scaled page in the corner of its cell, 2 centres it, and 3 draws two pages
        // of a sheet together at the middle; for a single page 3 centres as well.
        if (v.uiVal < 1 || v.uiVal > 3)
            return -8;
        return layout(scalePrintLayout_, nextScalePrintLayout_, int16_t(v.uiVal));
    // These write the record in force and not a pending value, so 1017 and 1018 read the new side
    // back at once.
    case 1048:
    case 1049: {
        if (state_ != kStateIdle)
            return Refusal(state_);
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!devMode_)
            return -9;
        (member == 1048 ? devMode_->fixed.dmPaperWidth : devMode_->fixed.dmPaperLength) = v.iVal;
        return 0;
    }
    default:
        return -6;
    }
}

KTResult KTPrinter30::jobStatus(uint32_t id, uint32_t* status)
{
    *status = 0;
    // Tested once without the lock, to refuse early, and again under it, because the state may
    // have changed during the wait.
    if (state_ == kStateConstructed)
        return -10301;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (state_ == kStateConstructed)
        return -10301;
    // Only the jobs this printer handed to the spooler are looked at.
    if (std::find(submittedJobs_.begin(), submittedJobs_.end(), int32_t(id)) == submittedJobs_.end())
        return -12012;
    const auto found = QueryJobStatus(QString::fromStdU16String(printerName_.value_or(u"")), int(id));
    // A job the spooler no longer answers for gives the same code as one this printer never
    // submitted, so a caller cannot tell the two apart.
    if (!found)
        return -12012;
    *status = *found;
    return 0;
}

KTResult KTPrinter30::controlJob(uint32_t id, uint32_t command)
{
    if (state_ == kStateConstructed)
        return -10301;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (state_ == kStateConstructed)
        return -10301;
    // Keeps the cast to JobCommand within 1 to 5. It comes before the search for the job, so a bad
    // command gives -8 even with an unknown id.
    if (command < 1 || command > 5)
        return -8;
    if (std::find(submittedJobs_.begin(), submittedJobs_.end(), int32_t(id)) == submittedJobs_.end())
        return -12012;
    // Reached for this printer's own jobs alone; -12011 means that the command itself failed.
    if (!ControlJob(QString::fromStdU16String(printerName_.value_or(u"")), int(id), JobCommand(command)))
        return -12011;
    return 0;
}

} // namespace kt::engine
