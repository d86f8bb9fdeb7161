// A private print spooler for tests: a cupsd of its own with its own
// configuration folder and socket, and queues whose backend writes each
// job's document into a folder, so a test can count what arrived: raw
// queues, which keep the document as it was sent, and PostScript queues
// with a driver description (PPD), whose filters make of it the PostScript
// a printer would get, choosing the sheet from the job's options. The
// client library of this process is pointed at the private socket.
#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace ob::testing {

// A PostScript printer described by a PPD: the papers it offers by their
// PPD names ("A4", "B5" for JIS B5, "A3", "Letter"), its default among them,
// and whether it takes a size of the job's own. One that takes PDF as it is
// gets each document unfiltered, as it was sent.
struct PostScriptPrinter {
    QStringList papers;
    QString defaultPaper;
    bool customSizes = false;
    bool takesPdf = false;
};

// What the filters asked of the sheet in a filtered job: the PPD's page
// size ("A4", "B5" …, or "Custom" with customPt, width × height in points).
struct SheetRequest {
    QString pageSize;
    QSizeF customPt;
};

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // False (with error()) when the daemon could not be started.
    bool start();
    // Adds an enabled queue whose jobs land in outputFolder() as
    // "job-<id>.pdf"; the first queue added becomes the default.
    bool addQueue(const QString& name);
    // Adds an enabled PostScript queue with the driver description of
    // `printer`; each job lands filtered in outputFolder() as
    // "job-<id>.ps", with the options the backend was given.
    bool addPostScriptQueue(const QString& name, const PostScriptPrinter& printer);
    // Stops or resumes a queue (jobs stay pending while it is stopped).
    bool setQueueEnabled(const QString& name, bool enabled);
    // A queue that refuses new jobs, with the reason it gives, or takes
    // them again.
    bool setQueueAccepting(const QString& name, bool accepting, const QString& reason = QString());

    // The daemon held (SIGSTOP): it still takes connections but answers
    // nothing; resume() lets it go on (SIGCONT).
    bool pause();
    bool resume();
    // Connections the daemon has taken since it started (its log), and
    // those since `before`, waiting until at least `atLeast` are logged (a
    // held daemon logs them once it goes on).
    int clientsAccepted() const;
    int clientsSince(int before, int atLeast = 1) const;
    // The daemon killed (SIGKILL), as a crash would end it, and started
    // again on the same configuration and queues.
    bool kill();
    // The daemon stopped the ordinary way (SIGTERM), as the system's service
    // manager stops it: it removes its socket and ends.
    bool stop();
    bool restart();
    // Waits until the document of job `id` has arrived; its path, or empty
    // after `timeoutMs`.
    QString waitForJob(int id, int timeoutMs = 20000) const;
    // Waits until the filtered PostScript of job `id` has arrived at a
    // PostScript queue's backend; its path, or empty after `timeoutMs`.
    QString waitForFilteredJob(int id, int timeoutMs = 60000) const;
    // The options ("media=…", "PageSize=…") the backend of a PostScript
    // queue was given for job `id`.
    QStringList filteredJobOptions(int id) const;
    // State of a job as the spooler tells it (e.g. "pending", "canceled").
    QString jobState(const QString& queue, int id) const;
    // The name of a job in the spooler's queue.
    QString jobTitle(const QString& queue, int id) const;
    // Every job the spooler knows in a queue, finished ones too.
    QList<int> jobIds(const QString& queue) const;

    QString socketPath() const;
    QString outputFolder() const;
    QString error() const { return error_; }

private:
    bool run(const QString& program, const QStringList& args);
    bool startDaemon();
    bool signal(int number);

    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<QProcess> daemon_;
    bool haveDefault_ = false;
    QString error_;
};

// The sheet the filters asked for in a filtered PostScript job.
SheetRequest SheetOf(const QString& postScriptFile);

// The box around the ink of every page of a PDF or PostScript file, in
// points from the sheet's bottom left, as ghostscript draws it; empty for a
// blank page.
QList<QRectF> InkBoxes(const QString& file);

// Pages of a PDF file: the /MediaBox of every page in points, in order.
QList<QSizeF> PdfPageSizes(const QString& file);

} // namespace ob::testing
