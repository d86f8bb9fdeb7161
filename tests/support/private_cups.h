// A private print spooler for tests: a cupsd of its own with its own
// configuration folder and socket, and queues whose backend writes each
// job's document into a folder, so a test can count what arrived. The
// client library of this process is pointed at the private socket.
#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <QSizeF>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace ob::testing {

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
    // Stops or resumes a queue (jobs stay pending while it is stopped).
    bool setQueueEnabled(const QString& name, bool enabled);
    // Waits until the document of job `id` has arrived; its path, or empty
    // after `timeoutMs`.
    QString waitForJob(int id, int timeoutMs = 20000) const;
    // State of a job as the spooler tells it (e.g. "pending", "canceled").
    QString jobState(const QString& queue, int id) const;

    QString socketPath() const;
    QString outputFolder() const;
    QString error() const { return error_; }

private:
    bool run(const QString& program, const QStringList& args);

    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<QProcess> daemon_;
    bool haveDefault_ = false;
    QString error_;
};

// Pages of a PDF file: the /MediaBox of every page in points, in order.
QList<QSizeF> PdfPageSizes(const QString& file);

} // namespace ob::testing
