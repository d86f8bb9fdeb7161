#include "private_cups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>

namespace ob::testing {

namespace {

bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions perms = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text);
    f.close();
    if (perms)
        f.setPermissions(perms);
    return true;
}

const char kBackend[] =
    "#!/bin/sh\n"
    "# Writes the job's document into the folder the device URI names.\n"
    "if [ $# -eq 0 ]; then echo 'direct sink \"Unknown\" \"Test sink\"'; exit 0; fi\n"
    "dir=${DEVICE_URI#sink:}\n"
    "out=\"$dir/job-$1.pdf\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
    "mv \"$out.part\" \"$out\"\n";

} // namespace

PrivateCups::PrivateCups() : root_(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/ob-cups-XXXXXX"))) {}

PrivateCups::~PrivateCups()
{
    if (daemon_ && daemon_->state() != QProcess::NotRunning) {
        daemon_->terminate();
        if (!daemon_->waitForFinished(5000))
            daemon_->kill();
        daemon_->waitForFinished(5000);
    }
}

QString PrivateCups::socketPath() const { return root_->filePath(QStringLiteral("run/cups.sock")); }
QString PrivateCups::outputFolder() const { return root_->filePath(QStringLiteral("out")); }

bool PrivateCups::run(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

bool PrivateCups::start()
{
    if (!root_->isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir r(root_->path());
    for (const char* sub : {"conf", "conf/ppd", "spool", "cache", "state", "log", "run", "out", "bin", "bin/backend"})
        r.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(outputFolder(), QFile::Permissions(0x7777));
    for (const char* sub : {"daemon", "notifier", "filter", "cgi-bin", "driver", "monitor"}) {
        const QString system = QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(sub);
        if (QFileInfo::exists(system))
            QFile::link(system, r.filePath(QStringLiteral("bin/") + QString::fromLatin1(sub)));
    }
    // A backend runs as root only when no one else may run it; the daemon
    // then writes into the output folder whoever runs the tests.
    writeFile(r.filePath(QStringLiteral("bin/backend/sink")), kBackend,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray root = root_->path().toLocal8Bit();
    writeFile(r.filePath(QStringLiteral("conf/cupsd.conf")),
              "Listen " + socketPath().toLocal8Bit() + "\n"
              "LogLevel info\nWebInterface No\nBrowsing No\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    writeFile(r.filePath(QStringLiteral("conf/cups-files.conf")),
              "ServerRoot " + root + "/conf\nServerBin " + root + "/bin\nRequestRoot " + root +
                  "/spool\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nTempDir " + root +
                  "/spool\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                  "/log/access_log\nPageLog " + root + "/log/page_log\n");
    daemon_ = std::make_unique<QProcess>();
    QProcess& daemon = *daemon_;
    // The daemon ends with the test process, even one that aborts.
    daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon.setProgram(QStringLiteral("/usr/sbin/cupsd"));
    daemon.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), r.filePath(QStringLiteral("conf/cupsd.conf")),
                         QStringLiteral("-s"), r.filePath(QStringLiteral("conf/cups-files.conf"))});
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.setStandardErrorFile(r.filePath(QStringLiteral("log/stderr")));
    daemon.start();
    if (!daemon.waitForStarted(15000)) {
        error_ = QStringLiteral("cupsd could not be started (is the cups-daemon package installed?)");
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(socketPath()) && t.elapsed() < 15000)
        QThread::msleep(50);
    if (!QFileInfo::exists(socketPath())) {
        QFile log(r.filePath(QStringLiteral("log/error_log")));
        log.open(QIODevice::ReadOnly);
        error_ = QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    const QByteArray socket = socketPath().toLocal8Bit();
    ::setenv("CUPS_SERVER", socket.constData(), 1);
    cupsSetServer(socket.constData());
    return true;
}

bool PrivateCups::addQueue(const QString& name)
{
    if (!run(QStringLiteral("/usr/sbin/lpadmin"),
             {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("sink:") + outputFolder(), QStringLiteral("-m"), QStringLiteral("raw")}))
        return false;
    if (!haveDefault_) {
        haveDefault_ = true;
        return run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), name});
    }
    return true;
}

bool PrivateCups::setQueueEnabled(const QString& name, bool enabled)
{
    return run(enabled ? QStringLiteral("/usr/sbin/cupsenable") : QStringLiteral("/usr/sbin/cupsdisable"), {name});
}

QString PrivateCups::waitForJob(int id, int timeoutMs) const
{
    const QString path = QDir(outputFolder()).filePath(QStringLiteral("job-%1.pdf").arg(id));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (QFileInfo::exists(path))
            return path;
        QThread::msleep(50);
    }
    return QString();
}

QString PrivateCups::jobState(const QString& queue, int id) const
{
    cups_job_t* jobs = nullptr;
    const QByteArray q = queue.toUtf8();
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.constData(), 0, CUPS_WHICHJOBS_ALL);
    QString state;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id == id)
            state = QString::fromUtf8(ippEnumString("job-state", jobs[i].state));
    cupsFreeJobs(n, jobs);
    return state;
}

QList<QSizeF> PdfPageSizes(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(f.readAll());
    // Page dictionaries are written uncompressed: every /Type /Page has its
    // /MediaBox in points.
    static const QRegularExpression page(
        QStringLiteral("/Type\\s*/Page\\b[^>]*?/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    QList<QSizeF> sizes;
    for (auto it = page.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        sizes.push_back(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

} // namespace ob::testing
