// One print job: pages drawn through a painter onto a PDF document, each
// page with its own paper and orientation, then handed to the spooler queue
// as one job (or, for the pseudo printer "PDF", written to a file). Nothing
// reaches the spooler before finish(true), so a job ended with
// finish(false) or never finished prints nothing.
#pragma once

#include <QPageLayout>
#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;
class QTemporaryDir;

namespace ob::spooler {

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

    // Starts the document on its first page. False when the document
    // cannot be made (errorText says why).
    bool begin(const QPageLayout& firstPage);
    // Ends the current page and starts the next one with its own layout.
    bool newPage(const QPageLayout& layout);
    // The painter of the current page: origin at the sheet's corner, one unit
    // per device pixel at the job's resolution. Null before begin.
    QPainter* painter() const { return painter_.get(); }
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

private:
    int submit();

    QString device_;
    JobSettings settings_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    QString file_;
    QPageLayout layout_;
    int pages_ = 0;
    int jobId_ = 0;
    QString error_;
};

// A page layout with no margins: the page's origin is the sheet's corner.
QPageLayout FullPageLayout(const QPageSize& size, QPageLayout::Orientation orientation);

} // namespace ob::spooler
