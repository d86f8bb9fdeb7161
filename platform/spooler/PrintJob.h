// One print job: pages drawn through a painter onto a PDF document, each
// page with its own paper and orientation, then handed to the spooler queue
// as one job (or, for the pseudo printer "PDF", written to a file). The job
// names its paper and orientation to the queue from its first page, so the
// queue's filters print it on that paper rather than on their default one.
// No page reaches the spooler before finish(true), so a job ended with
// finish(false) or never finished prints nothing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPdfWriter;
class QTemporaryDir;

namespace ob::spooler {

class Connection;

struct JobSettings {
    QString title;            // document name in the spooler's queue
    int copies = 1;
    bool colour = true;
    QString source;           // paper source keyword; empty: the device's default
    int resolution = 600;     // dots per inch the pages are drawn at
    QString pdfFile;          // where the pseudo printer "PDF" writes the job
};

class PrintJob {
public:
    PrintJob(QString device, JobSettings settings);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Opens the document for the queue: the PDF printer asks for its file
    // here (SetPdfFileChooser). The spooler learns of the job with its first
    // page, which names the job's paper, so a page refused before it starts
    // leaves nothing in the queue; from then on the job has its id (jobId())
    // while the document is open. The pages follow at finish(true);
    // finish(false) cancels the job again. False when there is no such
    // queue or no file (errorText says why).
    bool reserve();
    // The document's name in the queue, until the spooler knows the job.
    void setTitle(const QString& title);
    QString title() const { return settings_.title; }
    // Starts a page with its own layout: the first page begins the
    // document, any later one ends the current page first.
    bool startPage(const QPageLayout& layout);
    bool started() const { return painter_ != nullptr; }

    // Starts the document on its first page (after reserve(), the spooler's
    // job with it). False when the document cannot be made or the spooler
    // refuses the job (errorText says why).
    bool begin(const QPageLayout& firstPage);
    // Ends the current page and starts the next one with its own layout.
    bool newPage(const QPageLayout& layout);
    // The painter of the current page: origin at the sheet's corner, one unit
    // per device pixel at the job's resolution. Null before begin.
    QPainter* painter() const { return painter_; }
    // The painter the pages will be drawn with, before begin as well.
    QPainter* pagePainter() const { return ownPainter_.get(); }
    int pageCount() const { return pages_; }
    int resolution() const { return settings_.resolution; }
    const QPageLayout& pageLayout() const { return layout_; }

    // Ends the document. With submit, the pages go to the spooler: the
    // answer is the spooler's job id (positive), 0 for the PDF printer's
    // file, −1 on failure (errorText says why). Without submit every page is
    // discarded and the answer is 0.
    int finish(bool submit);
    // Cancels this job in the spooler after it was submitted; any other job
    // of the queue is never touched.
    bool cancel();
    int jobId() const { return jobId_; }
    QString errorText() const { return error_; }
    // True when reserve() failed because the user cancelled the PDF file
    // dialog: nothing went wrong, nothing is to be printed.
    bool cancelledByUser() const { return cancelledByUser_; }

private:
    int submit();
    int sendReserved();
    bool createJob();

    QString device_;
    JobSettings settings_;
    std::unique_ptr<Connection> connection_;   // the spooler's, from the job's creation to its end
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_ = nullptr;
    QString file_;
    QPageLayout layout_;
    QPageLayout firstLayout_;
    int pages_ = 0;
    int jobId_ = 0;
    bool reserved_ = false;
    bool pdf_ = false;
    bool cancelledByUser_ = false;
    QString error_;
};

// Asks where the pseudo printer "PDF" writes a job (the document name is
// given); an empty answer cancels the job. Without a chooser no PDF file
// can be printed.
using PdfFileChooser = std::function<QString(const QString& title)>;
void SetPdfFileChooser(PdfFileChooser chooser);

// Status bits of a job in the spooler's queue (the kit's numbering).
enum : std::uint32_t {
    JOB_STATUS_PAUSED = 0x0001,
    JOB_STATUS_ERROR = 0x0002,
    JOB_STATUS_DELETING = 0x0004,
    JOB_STATUS_SPOOLING = 0x0008,
    JOB_STATUS_PRINTING = 0x0010,
    JOB_STATUS_OFFLINE = 0x0020,
    JOB_STATUS_PRINTED = 0x0080,
    JOB_STATUS_DELETED = 0x0100,
};
// Commands to a job: pause, resume, cancel, restart, delete.
enum class JobCommand { Pause = 1, Resume = 2, Cancel = 3, Restart = 4, Delete = 5 };

// The status of job `id` of the queue, or no value when the queue holds no
// such job.
std::optional<std::uint32_t> QueryJobStatus(const QString& device, int id);
// Sends a command to job `id` of the queue. False when the spooler refuses.
bool ControlJob(const QString& device, int id, JobCommand command);

// The options that name a page's paper to the spooler: "media", the
// spooler's name of the paper (a standard paper by its standard name, any
// other by its sides as drawn, for a queue that takes a size of its own),
// and "orientation-requested", 4 for a standard paper turned to landscape,
// 3 otherwise. A queue with a driver finds its own paper by these.
QList<QPair<QByteArray, QByteArray>> JobPaperOptions(const QPageLayout& layout);

// A page layout with no margins: the page's origin is the sheet's corner.
QPageLayout FullPageLayout(const QPageSize& size, QPageLayout::Orientation orientation);

} // namespace ob::spooler
