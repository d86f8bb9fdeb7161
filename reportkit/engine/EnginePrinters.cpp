// The engine's printers: the spooler's list, and the two members that make
// a printer (on a queue by name, or from a report's printer settings).
#include <new>

#include "Engine.h"
#include "EngineHelpers.h"
#include "Printer.h"
#include "Report.h"
#include "spooler/DeviceSettings.h"
#include "spooler/Answers.h"
#include "spooler/Devices.h"

namespace kt::engine {

using namespace ob::automation;

// An empty list means "no queues" when answered comes back true, and "not known" when it comes
// back false; the caller has to look at both.
std::vector<KTEngine30::PrinterEntry> SpoolerPrinterList(bool* answered)
{
    std::vector<KTEngine30::PrinterEntry> list;
    for (const auto& d : ob::spooler::DeviceSummaries(answered))
        list.push_back({d.driver.toStdU16String(), d.name.toStdU16String(), d.port.toStdU16String()});
    return list;
}

std::vector<KTEngine30::PrinterEntry> KTEngine30::printerList() const
{
    // The copy is made under the lock, so the caller can walk it while CreatePrinter replaces the
    // member.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return printers;
}

std::optional<KTEngine30::DefaultPaper> KTEngine30::defaultPaper()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Two levels of optional are at work: the outer one empty means not asked yet, the inner one
    // empty means asked and no default paper found. The lock is held through the queries, so two
    // threads do not ask at once.
    if (!defaultPaper_) {
        bool answered = false;
        const QString name = ob::spooler::DefaultDeviceName(&answered);
        const auto device = answered ? ob::spooler::QueryDevice(name) : std::nullopt;
        // Without the spooler's answer nothing is known yet: asked again next time.
        if (!answered || (!device && ob::spooler::LastTrouble() != ob::spooler::Trouble::None))
            return std::nullopt;
        if (!device || device->papers.isEmpty()) {
            // This fills the outer optional with an empty inner one, which records the answer
            // "none"; assigning nullopt would clear the outer one and ask the spooler on each
            // call.
            defaultPaper_ = std::optional<DefaultPaper>();
        } else {
            const auto settings = ob::spooler::DefaultSettings(*device).fixed;
            defaultPaper_ = DefaultPaper{name.toStdU16String(), settings.dmPaperSize, settings.dmPaperWidth,
                                         settings.dmPaperLength, settings.dmOrientation};
        }
    }
    return *defaultPaper_;
}

void KTEngine30::ForgetPrinter(KTPrinter30* printer)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The slot is freed but the printer is not deleted; a printer that is not listed is ignored.
    for (auto*& slot : printers_)
        if (slot == printer) {
            slot = nullptr;
            return;
        }
}

KTResult KTEngine30::CreatePrinter(const std::u16string& given, KTPrinter30** out)
{
    *out = nullptr;
    // The spooler's queues as they are now: one added, removed or back
    // since the engine started is found. A spooler that does not answer
    // opens no printer, and is never taken for one without queues.
    bool answered = false;
    // The spooler is asked before the lock is taken, so a slow answer does not hold up other users
    // of the engine; the finished list is then moved in.
    std::vector<PrinterEntry> queues = SpoolerPrinterList(&answered);
    if (!answered)
        return -10105;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        printers = std::move(queues);
    }
    std::u16string name = given;
    // An empty name stands for the default queue. No answer (-10105) and an answer without a
    // default (-10103) stay apart for the caller.
    if (name.empty()) {
        name = ob::spooler::DefaultDeviceName(&answered).toStdU16String();
        if (!answered)
            return -10105;
        if (name.empty())
            return -10103;
    }
    auto* printer = new (std::nothrow) KTPrinter30();
    if (!printer)
        return -5;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // The first empty slot is claimed under the lock, before the device is bound, so a second
        // thread cannot take it meanwhile. With no slot empty the new printer is dropped and
        // -10312 returned.
        KTPrinter30** free = nullptr;
        for (auto*& slot : printers_)
            if (!slot) {
                free = &slot;
                break;
            }
        if (!free) {
            delete printer;
            return -10312;
        }
        *free = printer;
    }
    if (KTResult r = printer->BindDevice(this, name)) {
        // The slot must be emptied before the delete, or printers_ would keep a pointer to a
        // printer that is gone.
        ForgetPrinter(printer);
        delete printer;
        return r;
    }
    *out = printer;
    return 0;
}

namespace {

// The target is overwritten, not freed, so a string from an earlier read has to be cleared by the
// caller before the same variant is used again.
KTResult ReportValue(KTReport30* report, int32_t member, KTVariant* out)
{
    *out = KTVariant{};
    return invoke(report, member, INVOKE_PROPERTYGET, {}, out);
}

KTResult PrinterPut(KTPrinter30* printer, int32_t member, KTVariant value)
{
    KTVariant scratch{};
    return invoke(printer, member, INVOKE_PROPERTYPUT, {value}, &scratch);
}

} // namespace

KTResult KTEngine30::CreateReportPrinter(KTReport30* report, uint32_t parent, uint32_t flags, KTPrinter30** out)
{
    *out = nullptr;
    KTVariant v{};
    if (KTResult r = ReportValue(report, 5010, &v))
        return r;
    // Mode 1 takes the default queue and mode 2 the queue named by the report, both without a
    // dialog. Another mode goes on to copy the report's settings and show the dialog.
    const uint16_t mode = v.uiVal;
    if (mode == 1)
        return CreatePrinter(std::u16string(), out);
    ReportValue(report, 5027, &v);
    const std::u16string name = toU16(v.bstrVal);
    clearVariant(v);
    if (mode == 2)
        return CreatePrinter(name, out);

    KTPrinter30* printer = nullptr;
    KTResult r = CreatePrinter(name, &printer);
    // -10101 for the named queue leads to a second try with the default one; other failures go
    // straight back to the caller.
    if (r == -10101)
        r = CreatePrinter(std::u16string(), &printer);
    if (r != 0)
        return r;
    // From here on a printer exists and holds a slot, so each failing exit has to pass through
    // fail, which calls the printer's Delete.
    const auto fail = [&](KTResult code) {
        printer->Delete();
        return code;
    };
    const int16_t paper = report->paperSize();
    const int16_t width = int16_t(report->paperWidth());
    const int16_t length = int16_t(report->paperLength());
    const int16_t orientation = report->orientation();
    ReportValue(report, 5002, &v);
    const std::u16string title = toU16(v.bstrVal);
    // An absent title and an empty one differ: without a title both texts below are null. The
    // pointer is tested before clearVariant, which ends the string.
    const bool titled = v.bstrVal != nullptr;
    clearVariant(v);

    BStr job = titled ? allocString(title) : nullptr;
    BStr message = titled ? allocString(u"「 " + title + u" 」を印刷中です。") : nullptr;
    r = PrinterPut(printer, 1029, KTVariant::str(job));
    if (r == 0)
        r = PrinterPut(printer, 1008, KTVariant::str(message));
    // Both strings belong to this function and are freed whatever the puts returned, also when the
    // first failure skipped the second put.
    freeString(job);
    freeString(message);
    if (r == 0) {
        // A printer that refuses the paper code with -10113 is not given up: the width and length
        // that follow are still passed on.
        r = PrinterPut(printer, 1016, KTVariant::i2(paper));
        if (r == -10113)
            r = 0;
    }
    if (r == 0)
        r = PrinterPut(printer, 1048, KTVariant::i2(width));
    if (r == 0)
        r = PrinterPut(printer, 1049, KTVariant::i2(length));
    if (r == 0)
        r = PrinterPut(printer, 1020, KTVariant::ui2(uint16_t(orientation)));
    // The first failure in the chain skips the remaining steps, so UpdateInfo runs after the
    // settings are in, and the dialog opens after UpdateInfo has succeeded.
    if (r == 0)
        r = printer->UpdateInfo();
    int16_t accepted = 0;
    if (r == 0)
        r = printer->ShowDlg(parent, flags, &accepted);
    if (r != 0)
        return fail(r);
    // The dialog can succeed as a call and still not be accepted; the printer is then given up
    // with -10311.
    if (!accepted)
        return fail(-10311);
    *out = printer;
    return 0;
}

} // namespace kt::engine
