// The engine's printer: one spooler queue opened by name, its settings
// record, what the device supports, the measured page, the kit's
// print-layout switches and at most one print job.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QPageLayout>
#include <QString>

#include "kt/KTInterfaces.h"
#include "spooler/DeviceSettings.h"
#include "spooler/Devices.h"
#include "spooler/PrintJob.h"

namespace ob::gdi {
class DeviceContext;
}
class QImage;

namespace kt::engine {

class KTEngine30;
class KTReport30;
class CancelDialog;

// Printer states (the property Status).
enum PrinterState : uint16_t {
    kStateConstructed = 1,
    kStateIdle = 16,
    kStateDialog = 32,
    kStateResetting = 64,
    kStateOpen = 128,
    kStatePrinting = 256,
    kStateCancelled = 4096,
};

// A page's geometry on a device, in device pixels.
struct PageGeometry {
    int32_t offX = 0, offY = 0;     // physical offset of the drawing origin
    int32_t printW = 0, printH = 0; // printable area
    int32_t physW = 0, physH = 0;   // whole sheet
    int32_t dpiX = 600, dpiY = 600;
};

// The device of an open document: a spooler job and the device context its
// pages are drawn through. The context exists from the start; the job's
// first page begins with the first page request.
class PrintDevice {
public:
    PrintDevice(const QString& device, const ob::spooler::JobSettings& settings, int dpi);
    ~PrintDevice();
    PrintDevice(const PrintDevice&) = delete;
    PrintDevice& operator=(const PrintDevice&) = delete;

    ob::gdi::DeviceContext& dc() { return *dc_; }
    KTDC handle() const;
    int dpi() const { return dpi_; }

    bool startDocument();             // the document is opened for the queue
    // The document was not opened because the user cancelled its file.
    bool cancelledByUser() const;
    // The spooler learns of the job with its first page; 0 until then.
    int jobId() const;
    // The job's name in the queue, until the spooler knows the job.
    void setTitle(const QString& title);
    // The layout of the next page, and its geometry.
    void setLayout(const QPageLayout& layout) { layout_ = layout; }
    const QPageLayout& layout() const { return layout_; }
    PageGeometry geometry(const QMarginsF& unprintableMm) const;
    bool startPage();
    bool endPage();
    bool pageOpen() const { return pageOpen_; }
    int pages() const;
    // Ends the document: true spools it, false discards every page.
    bool finish(bool print);
    bool finished() const { return finished_; }
    QString errorText() const;

private:
    std::unique_ptr<ob::spooler::PrintJob> job_;
    std::unique_ptr<ob::gdi::DeviceContext> dc_;
    QPageLayout layout_;
    int dpi_;
    bool pageOpen_ = false;
    bool finished_ = false;
};

// One page handed to a page request: a report, or a page stored in a preview.
class PageSource {
public:
    virtual ~PageSource() = default;
    // Paper code, orientation (1 portrait, 2 landscape), width and length in
    // 0.1 mm (portrait terms).
    virtual KTResult ReadPaper(int16_t* code, int16_t* orientation, int32_t* width, int32_t* length) = 0;
    virtual KTResult Draw(uint32_t dc) = 0;
    // The title of the page's report; empty when it has none.
    virtual std::u16string Title() const = 0;
    // A report's drawing answers -1 when the job was cancelled under it.
    virtual bool minusOneMeansCancelled() const = 0;
};

class KTPrinter30 final : public KIDispatch {
public:
    KTPrinter30();
    ~KTPrinter30();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t* name, int32_t* out) override;
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    // A live printer of this process, or null.
    static KTPrinter30* FindLive(const void* handle);

    KTResult BindDevice(KTEngine30* owner, const std::u16string& name,
                        const ob::spooler::DeviceSettings* settings = nullptr);
    KTResult OpenPrinter(uint32_t parent);
    KTResult ClosePrinter(bool print);
    KTResult Delete();

    KTResult ApplyDevMode(ob::spooler::DeviceSettings& settings);
    KTResult ResetDevice(PrintDevice& device);

    // Page requests.
    KTResult StartAsyncReportPrint(KIDispatch* report);
    KTResult PrintReportPage(KIDispatch* report);
    KTResult PrintPreviewPage(KIDispatch* preview, uint32_t page);
    KTResult FormatReport(KIDispatch* report);

    // Settings as a whole.
    KTResult UpdateInfo();
    KTResult ClearInfo();
    KTResult GetPrinterInfo(void* destination);
    KTResult SetPrinterInfo(const void* source);
    KTResult ShowDlg(uint32_t parent, uint32_t flags, int16_t* accepted);
    KTResult FindPaperCode(int16_t width, int16_t length, int16_t* code);
    KTResult GetPaperDimension(int16_t code, bool length, int16_t* value);

    // Scale and placement.
    uint32_t ComputePrintScale(int32_t w, int32_t l, int16_t o) const;
    KTResult ComputePageOrigin(int32_t w, int32_t l, int16_t o, int32_t* x, int32_t* y);
    bool MatchReportPaper(int16_t* code, int32_t w, int32_t l) const;

    // The cancel dialog and the abort procedure.
    KTResult CancelJob();
    bool PrintAbortProc();
    void PumpPrintMessages();

    uint16_t state() const { return state_.load(); }
    KTEngine30* engine() const { return engine_; }

    // Test access to what the device told.
    const std::optional<ob::spooler::DeviceSettings>& devMode() const { return devMode_; }
    PrintDevice* printDevice() const { return printDC_.get(); }
    CancelDialog* cancelDialog() const { return cancelWindow_.get(); }

private:
    friend class PrinterMembers;
    friend class CancelDialog;

    // The state moves 128 -> 256 for one page request and back.
    KTResult EnterPageRequest();
    void LeavePageRequest(KTResult result);
    KTResult PrintPage(PageSource& page);

    KTResult getProperty(int32_t member, KTVariant* result);
    KTResult putProperty(int32_t member, const KTVariant& value);
    KTResult method(int32_t member, KTArgList* args, KTVariant* result);
    KTResult jobStatus(uint32_t id, uint32_t* status);
    KTResult controlJob(uint32_t id, uint32_t command);
    KTResult closeLocked(bool print);
    // Starts a sheet of the open document; the job's first sheet makes it
    // known to the spooler, named after `title` unless the caller named it.
    bool startSheet(const std::u16string& title);
    void measure(const PageGeometry& g, ob::spooler::DeviceSettings& record);
    PageGeometry geometryOf(const QPageLayout& layout) const;
    QMarginsF unprintableOf(const QPageLayout& layout) const;
    bool anyPending() const;
    void clearPending();
    void copyNextToLive();
    void copyLiveToNext();
    void unbind();
    void adoptDeviceLists(const ob::spooler::Device& device);
    void waitForPrintThread();
    void destroyCancelDialog();
    KTResult createCancelDialog();

    // Identity and locks.
    std::atomic<uint16_t> state_{kStateConstructed};
    KTEngine30* engine_ = nullptr;
    mutable std::recursive_mutex lock_;
    std::mutex jobLock_;

    // Cancel dialog.
    uint32_t ownerWindow_ = 0;
    std::unique_ptr<CancelDialog> cancelWindow_;
    std::optional<std::u16string> cancelDlgCaption_ = std::u16string(u"印刷中");
    std::optional<std::u16string> cancelDlgMessage_;
    int32_t cancelButton_ = 1;
    int32_t cancelDlg_ = 1;

    // Print thread (asynchronous mode).
    std::thread printThread_;
    std::thread::id printThreadId_{};
    bool printThreadRunning_ = false;

    // Device.
    std::optional<ob::spooler::Device> device_;  // the spooler's view of the queue
    std::unique_ptr<QImage> infoImage_;
    std::unique_ptr<ob::gdi::DeviceContext> infoDC_;
    std::optional<ob::spooler::DeviceSettings> devMode_;
    std::vector<std::u16string> paperNames_;
    std::vector<uint16_t> paperCodes_;
    std::vector<std::pair<int32_t, int32_t>> paperSizes_;
    std::vector<std::u16string> binNames_;
    std::vector<int16_t> binCodes_;
    uint16_t maxCopies_ = 0;
    std::vector<std::pair<int32_t, int32_t>> resolutions_;
    std::optional<std::u16string> printerName_, deviceName_, portName_;
    int32_t minPaperWidth_ = 0, minPaperLength_ = 0, maxPaperWidth_ = 0, maxPaperLength_ = 0;
    int32_t physicalWidth_ = 0, physicalHeight_ = 0;
    int32_t clipWidth_ = 0, clipHeight_ = 0;
    int16_t minTopMargin_ = 0, minLeftMargin_ = 0, minBottomMargin_ = 0, minRightMargin_ = 0;
    uint32_t supportFlags_ = 0;

    // Job and layout.
    int32_t asyncMode_ = 0;
    uint32_t pageCount_ = 0;
    int32_t multiPrint_ = 0;
    int16_t multiPrintLayout_ = 1;
    int32_t scalePrint_ = 0;
    int32_t scalePaperFit_ = 0;
    uint16_t scale_ = 100;
    int16_t scalePrintLayout_ = 1;
    std::optional<std::u16string> jobName_;
    bool jobNameGiven_ = false;           // JobName was put by the caller
    int32_t jobNumber_ = 0;              // the spooler's job, from the first sheet of the document
    std::vector<int32_t> submittedJobs_;  // the spooler jobs this printer made
    std::unique_ptr<PrintDevice> printDC_;
    int32_t docStarted_ = 0;
    int32_t pageStarted_ = 0;
    int32_t secondHalf_ = 0;
    int32_t dcRegistration_ = -1;

    // Pending settings.
    int16_t pendingOrientation_ = 0, pendingPaperSize_ = 0, pendingPaperLength_ = 0, pendingPaperWidth_ = 0;
    int16_t pendingCopies_ = 0, pendingBin_ = 0, pendingQuality_ = 0, pendingColor_ = 0;
    std::optional<ob::spooler::DeviceSettings> newDevMode_;
    int32_t nextMultiPrint_ = 0, nextScalePrint_ = 0, nextScalePaperFit_ = 0;
    uint16_t nextScale_ = 100;
    int16_t nextScalePrintLayout_ = 1, nextMultiPrintLayout_ = 1;
};

} // namespace kt::engine
