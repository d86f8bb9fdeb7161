/*
 * Runs a cupsd of the tests' own in a temporary folder, with queues whose backends store each job
 * as a file there. start() lays out the folder and configuration, and startDaemon() launches the
 * daemon and points both libcups and the environment at its socket, so it must succeed before
 * queues are added. Queues are managed through the CUPS command-line tools, while jobs are read
 * back from the output folder or the daemon's job list. Signals hold, end and restart the daemon
 * to play spooler failures. The free functions at the end read paper sizes and ink boxes from the
 * stored files.
 */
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

// An existing file is overwritten. Permissions are set once the text is written and closed; an
// empty set leaves those the file was created with.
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

// CUPS runs a backend without arguments to list its devices, hence the first branch. For a job, $1
// is its id and $6 the document, which comes on standard input when $6 is absent. The text is
// written to a .part file and then renamed, so waitForJob does not find a half-written job-7.pdf.
const char kBackend[] =
    "#!/bin/sh\n"
    "# Writes the job's document into the folder the device URI names.\n"
    "if [ $# -eq 0 ]; then echo 'direct sink \"Unknown\" \"Test sink\"'; exit 0; fi\n"
    "dir=${DEVICE_URI#sink:}\n"
    "out=\"$dir/job-$1.pdf\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
    "mv \"$out.part\" \"$out\"\n";

// Keeps what the filters made of a job, with the title and the options the
// backend was given (one line each).
const char kKeepBackend[] =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'direct keep \"Unknown\" \"Test keep\"'; exit 0; fi\n"
    "dir=${DEVICE_URI#keep:}\n"
    "out=\"$dir/job-$1\"\n"
    "printf '%s\\n%s\\n' \"$3\" \"$5\" > \"$out.options\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
    "mv \"$out.part\" \"$out.ps\"\n";

struct PpdPaper {
    // The keyword in the description, also what PostScriptPrinter::papers is matched against;
    // `text` is the label shown to people.
    const char* name;
    const char* text;
    int width, height;   // points
};
// Sizes are rounded to whole points: A4 is 210 mm wide, 595.28 points, written as 595. A paper
// asked for that is not listed here is left out of the description.
constexpr PpdPaper kPpdPapers[] = {
    {"A4", "A4", 595, 842},
    {"B5", "JIS B5", 516, 729},
    {"A3", "A3", 842, 1191},
    {"Letter", "Letter", 612, 792},
};

// A PostScript printer's description: the papers asked for, the default,
// no unprintable margin, and a custom size up to 18 in where it takes one.
QByteArray PpdText(const PostScriptPrinter& printer)
{
    QByteArray t =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"OBTEST.PPD\"\n*Manufacturer: \"OB Test\"\n"
        "*Product: \"(OB Test PostScript)\"\n*ModelName: \"OB Test PostScript\"\n"
        "*ShortNickName: \"OB Test PostScript\"\n*NickName: \"OB Test PostScript\"\n"
        "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
        "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*DefaultFont: Courier\n*Font Courier: Standard \"(001.004)\" Standard ROM\n";
    // PDF is declared as a format the printer takes, with "-" for no converting program. The keep
    // backend names its file .ps all the same.
    if (printer.takesPdf)
        t += "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n";
    // Written as given, without a look into printer.papers, so the default has to be one of the
    // papers asked for.
    const QByteArray def = printer.defaultPaper.toLatin1();
    // A PPD offers the same papers under both options, so one loop writes the two blocks.
    for (const char* option : {"PageSize", "PageRegion"}) {
        t += QByteArray("*OpenUI *") + option + ": PickOne\n*OrderDependency: 10 AnySetup *" + option + "\n";
        t += QByteArray("*Default") + option + ": " + def + "\n";
        for (const PpdPaper& p : kPpdPapers)
            if (printer.papers.contains(QLatin1String(p.name)))
                t += QByteArray("*") + option + " " + p.name + "/" + p.text + ": \"<</PageSize[" +
                     QByteArray::number(p.width) + " " + QByteArray::number(p.height) +
                     "]/ImagingBBox null>>setpagedevice\"\n";
        t += QByteArray("*CloseUI: *") + option + "\n";
    }
    t += "*DefaultImageableArea: " + def + "\n*DefaultPaperDimension: " + def + "\n";
    for (const PpdPaper& p : kPpdPapers)
        if (printer.papers.contains(QLatin1String(p.name))) {
            // The printable area runs from the corner to the full size: for A4 "0 0 595 842", next
            // to a paper dimension of "595 842".
            const QByteArray w = QByteArray::number(p.width), h = QByteArray::number(p.height);
            t += QByteArray("*ImageableArea ") + p.name + "/" + p.text + ": \"0 0 " + w + " " + h + "\"\n";
            t += QByteArray("*PaperDimension ") + p.name + "/" + p.text + ": \"" + w + " " + h + "\"\n";
        }
    // 1296 points are 18 times 72, and the smallest side is 72 points. The PostScript gets five
    // values on the stack: three pops drop the orientation and both offsets, then "5 -2 roll"
    // lifts width and height over the opened dictionary into the PageSize array.
    if (printer.customSizes)
        t += "*VariablePaperSize: True\n*MaxMediaWidth: \"1296\"\n*MaxMediaHeight: \"1296\"\n*HWMargins: 0 0 0 0\n"
             "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"\n"
             "*ParamCustomPageSize Width: 1 points 72 1296\n*ParamCustomPageSize Height: 2 points 72 1296\n"
             "*ParamCustomPageSize WidthOffset: 3 points 0 0\n*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
             "*ParamCustomPageSize Orientation: 5 int 0 3\n";
    return t;
}

// A file that cannot be opened gives an empty list, which callers treat like an empty file.
QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// Every job of the queue, finished ones included.
template <typename Visit>
void ForEachJob(const QString& queue, Visit visit)
{
    // libcups allocates the list and it is freed after the loop, so a visitor must copy any text
    // it wants to keep.
    cups_job_t* jobs = nullptr;
    const QByteArray q = queue.toUtf8();
    // The 0 asks for the jobs of all users and not just one's own. An empty or failed answer runs
    // the loop no times.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i)
        visit(jobs[i]);
    cupsFreeJobs(n, jobs);
}

// True when a local socket bound at `path` is listening (the kernel's table
// of local sockets marks a listening one with the accept flag, 0x10000).
bool Listening(const QString& path)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    // Where the kernel's table cannot be read, the existence of the socket's file has to do.
    if (!table.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path);
    const QByteArray wanted = path.toLocal8Bit();
    // The table's size reads as 0: read it to its end, not by its size.
    for (const QByteArray& line : table.readAll().split('\n')) {
        // The columns are number, reference count, protocol, flags, type, state, inode and path,
        // so the flags are field 3 and the path field 7. Sockets without a name have no eighth
        // field and are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[7] != wanted)
            continue;
        bool ok = false;
        // The flags are written in hexadecimal: "00010000" has the accept flag set, "00000000" is
        // a socket not listening yet.
        const uint flags = fields[3].toUInt(&ok, 16);
        if (ok && (flags & 0x10000u))
            return true;
    }
    return false;
}

} // namespace

// A local socket's path has room for only about a hundred bytes, which a short folder name under
// /tmp keeps to.
PrivateCups::PrivateCups() : root_(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/ob-cups-XXXXXX"))) {}

// The daemon is ended here in the body, before the members are destroyed, so the temporary folder
// is not removed under a running daemon. It gets five seconds after SIGTERM, then SIGKILL.
PrivateCups::~PrivateCups()
{
    if (daemon_ && daemon_->state() != QProcess::NotRunning) {
        signal(SIGCONT);   // a held daemon cannot end
        daemon_->terminate();
        if (!daemon_->waitForFinished(5000))
            daemon_->kill();
        daemon_->waitForFinished(5000);
    }
}

QString PrivateCups::socketPath() const { return root_->filePath(QStringLiteral("run/cups.sock")); }
QString PrivateCups::outputFolder() const { return root_->filePath(QStringLiteral("out")); }

// CUPS_SERVER is set for the child alone, which makes the tool talk to this daemon. On failure
// error_ keeps the program's name and what it wrote to standard error; a program that does not
// start or takes over 30 seconds fails too.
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

// Meant to be called once, before everything else. The folders must exist before the files are
// written into them, and the configuration before the daemon is started.
bool PrivateCups::start()
{
    if (!root_->isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir r(root_->path());
    for (const char* sub : {"conf", "conf/ppd", "spool", "cache", "state", "log", "run", "out", "bin", "bin/backend",
                            "drivers"})
        r.mkpath(QString::fromLatin1(sub));
    // The digits are Qt's own hexadecimal flags for owner, user, group and others, not a Unix
    // mode: everyone may read, write and enter. A backend may run as another user and still has to
    // store its jobs here.
    QFile::setPermissions(outputFolder(), QFile::Permissions(0x7777));
    // A daemon started as root runs the filters as its own user, who must
    // pass through the folder to reach the filters, the driver descriptions
    // and the spool.
    QFile::setPermissions(root_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                             QFile::ExeOther);
    // The system's helper folders are linked one at a time, because bin/backend must be a folder
    // of its own holding just sink and keep. Folders this system lacks are skipped.
    for (const char* sub : {"daemon", "notifier", "filter", "cgi-bin", "driver", "monitor"}) {
        const QString system = QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(sub);
        if (QFileInfo::exists(system))
            QFile::link(system, r.filePath(QStringLiteral("bin/") + QString::fromLatin1(sub)));
    }
    // A backend runs as root only when no one else may run it; the daemon
    // then writes into the output folder whoever runs the tests.
    writeFile(r.filePath(QStringLiteral("bin/backend/sink")), kBackend,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(r.filePath(QStringLiteral("bin/backend/keep")), kKeepBackend,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray root = root_->path().toLocal8Bit();
    // The debug log level is needed by clientsAccepted, which counts lines of error_log.
    // DirtyCleanInterval 0 has changes saved at once, so restart() finds the queues again even
    // after a kill. The policy asks no login, so lpadmin and the other tools run without a
    // password.
    writeFile(r.filePath(QStringLiteral("conf/cupsd.conf")),
              "Listen " + socketPath().toLocal8Bit() + "\n"
              "LogLevel debug\nWebInterface No\nBrowsing No\nDirtyCleanInterval 0\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // Each path points below the temporary folder, which keeps spool, state and logs apart from
    // those of a spooler installed on the system.
    writeFile(r.filePath(QStringLiteral("conf/cups-files.conf")),
              "ServerRoot " + root + "/conf\nServerBin " + root + "/bin\nRequestRoot " + root +
                  "/spool\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nTempDir " + root +
                  "/spool\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                  "/log/access_log\nPageLog " + root + "/log/page_log\n");
    return startDaemon();
}

// Shared by start() and restart(): it needs the configuration files already written and the
// earlier daemon ended.
bool PrivateCups::startDaemon()
{
    const QDir r(root_->path());
    // A daemon that was killed leaves its socket behind.
    QFile::remove(socketPath());
    daemon_ = std::make_unique<QProcess>();
    // The modifier below runs in the child between fork and exec; the death signal set there stays
    // in force for cupsd.
    QProcess& daemon = *daemon_;
    // The daemon ends with the test process, even one that aborts.
    daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon.setProgram(QStringLiteral("/usr/sbin/cupsd"));
    // With -f cupsd stays in the foreground, so the process QProcess knows is the daemon itself
    // and signal() reaches the right one.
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
    // The socket's file is there once the daemon has bound it, a moment
    // before it listens: a connection made (or a hold begun) in between is
    // refused as if no spooler ran. Ready is when the kernel lists it as
    // listening.
    while (!Listening(socketPath()) && t.elapsed() < 15000)
        QThread::msleep(50);
    // On failure the daemon's own error log goes into error_, as it tells more than the missing
    // socket does.
    if (!Listening(socketPath())) {
        QFile log(r.filePath(QStringLiteral("log/error_log")));
        log.open(QIODevice::ReadOnly);
        error_ = QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    // The environment serves programs started later, cupsSetServer the libcups calls of this
    // process.
    const QByteArray socket = socketPath().toLocal8Bit();
    ::setenv("CUPS_SERVER", socket.constData(), 1);
    cupsSetServer(socket.constData());
    return true;
}

// The raw model runs no filters, so the sink backend gets the document as it was submitted. -E
// makes the queue enabled and accepting.
bool PrivateCups::addQueue(const QString& name)
{
    if (!run(QStringLiteral("/usr/sbin/lpadmin"),
             {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("sink:") + outputFolder(), QStringLiteral("-m"), QStringLiteral("raw")}))
        return false;
    // The first queue added, of either kind, becomes the default; later ones leave it alone.
    if (!haveDefault_) {
        haveDefault_ = true;
        return run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), name});
    }
    return true;
}

// The description is written under the queue's name, so each queue has its own. Jobs pass through
// the CUPS filters before the keep backend stores them, unlike those of addQueue.
bool PrivateCups::addPostScriptQueue(const QString& name, const PostScriptPrinter& printer)
{
    const QString ppd = QDir(root_->path()).filePath(QStringLiteral("drivers/") + name + QStringLiteral(".ppd"));
    if (!writeFile(ppd, PpdText(printer))) {
        error_ = QStringLiteral("cannot write ") + ppd;
        return false;
    }
    if (!run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                                   QStringLiteral("keep:") + outputFolder(), QStringLiteral("-P"), ppd}))
        return false;
    if (!haveDefault_) {
        haveDefault_ = true;
        return run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), name});
    }
    return true;
}

// A disabled queue still takes jobs and holds them until it is enabled; to have jobs refused, use
// setQueueAccepting.
bool PrivateCups::setQueueEnabled(const QString& name, bool enabled)
{
    return run(enabled ? QStringLiteral("/usr/sbin/cupsenable") : QStringLiteral("/usr/sbin/cupsdisable"), {name});
}

bool PrivateCups::setQueueAccepting(const QString& name, bool accepting, const QString& reason)
{
    if (accepting)
        return run(QStringLiteral("/usr/sbin/cupsaccept"), {name});
    // The reason is passed on only when rejecting, and without one cupsreject uses its own text.
    QStringList args;
    if (!reason.isEmpty())
        args << QStringLiteral("-r") << reason;
    return run(QStringLiteral("/usr/sbin/cupsreject"), args << name);
}

// False when no daemon runs, which pause, resume, kill and stop pass on to their callers.
bool PrivateCups::signal(int number)
{
    if (!daemon_ || daemon_->state() == QProcess::NotRunning)
        return false;
    // The leading :: picks the system call; a plain kill would name the member function.
    return ::kill(pid_t(daemon_->processId()), number) == 0;
}

// Reads the whole log anew on each call and counts from its beginning, so the number means
// something only against an earlier one.
int PrivateCups::clientsAccepted() const
{
    int clients = 0;
    for (const QString& line : ReadLines(QDir(root_->path()).filePath(QStringLiteral("log/error_log"))))
        if (line.contains(QLatin1String("] Accepted from ")))
            ++clients;
    return clients;
}

int PrivateCups::clientsSince(int before, int atLeast) const
{
    // A held daemon takes the connections made meanwhile once it goes on:
    // they are counted when it has logged them all.
    QElapsedTimer t;
    t.start();
    int seen = clientsAccepted();
    // With before = 4 and atLeast = 2 this waits until 6 connections are logged, or five seconds
    // have passed. The result can therefore be smaller than atLeast.
    while (seen - before < atLeast && t.elapsed() < 5000) {
        QThread::msleep(50);
        seen = clientsAccepted();
    }
    // Leaves time for connections beyond those expected to be logged, so that a caller can notice
    // too many as well.
    QThread::msleep(300);
    return clientsAccepted() - before;
}

// A stopped daemon keeps its socket: clients can still connect, but get no answer until resume().
bool PrivateCups::pause() { return signal(SIGSTOP); }
bool PrivateCups::resume() { return signal(SIGCONT); }

// SIGKILL gives the daemon no chance to tidy up; the socket file left behind is removed by
// startDaemon.
bool PrivateCups::kill()
{
    if (!signal(SIGKILL))
        return false;
    return daemon_->waitForFinished(10000);
}

// True only when the daemon has ended and taken its socket file away. A paused daemon does not act
// on SIGTERM, so call resume() first.
bool PrivateCups::stop()
{
    if (!signal(SIGTERM) || !daemon_->waitForFinished(10000))
        return false;
    return !QFileInfo::exists(socketPath());
}

bool PrivateCups::restart()
{
    // A daemon still running is killed and not asked to end, which also works on one that is
    // paused.
    if (daemon_ && daemon_->state() != QProcess::NotRunning)
        kill();
    if (!startDaemon())
        return false;
    // Its queues are back once it lists them again.
    QElapsedTimer t;
    t.start();
    // At least one queue must have been added before; with none to list, this waits the full 15
    // seconds and fails.
    while (t.elapsed() < 15000) {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        cupsFreeDests(n, dests);
        if (n > 0)
            return true;
        QThread::msleep(100);
    }
    error_ = QStringLiteral("cupsd did not list its queues again");
    return false;
}

// The file appears under this name by a rename, so once found it is complete. An empty string
// means the time ran out.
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

// The backend writes the options file before it renames the document, so filteredJobOptions can be
// read as soon as this gives a path.
QString PrivateCups::waitForFilteredJob(int id, int timeoutMs) const
{
    const QString path = QDir(outputFolder()).filePath(QStringLiteral("job-%1.ps").arg(id));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (QFileInfo::exists(path))
            return path;
        QThread::msleep(50);
    }
    return QString();
}

QStringList PrivateCups::filteredJobOptions(int id) const
{
    const QStringList lines = ReadLines(QDir(outputFolder()).filePath(QStringLiteral("job-%1.options").arg(id)));
    return lines.value(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QList<int> PrivateCups::jobIds(const QString& queue) const
{
    QList<int> ids;
    ForEachJob(queue, [&](const cups_job_t& job) { ids.push_back(job.id); });
    return ids;
}

// Empty when the queue has no job with this id. The title is copied inside the visit, while the
// job list still exists.
QString PrivateCups::jobTitle(const QString& queue, int id) const
{
    QString title;
    ForEachJob(queue, [&](const cups_job_t& job) {
        if (job.id == id)
            title = QString::fromUtf8(job.title);
    });
    return title;
}

// Gives the IPP keyword for the state, such as "completed" for 9, or an empty string when the job
// is not in the queue.
QString PrivateCups::jobState(const QString& queue, int id) const
{
    QString state;
    ForEachJob(queue, [&](const cups_job_t& job) {
        if (job.id == id)
            state = QString::fromUtf8(ippEnumString("job-state", job.state));
    });
    return state;
}

SheetRequest SheetOf(const QString& postScriptFile)
{
    QFile f(postScriptFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The filters write the page size the driver description asks for as a
    // feature of the document's setup; a custom size is followed by its width
    // and height in points, one a line.
    const QString text = QString::fromLatin1(f.readAll());
    // Group 2 is the name of a listed paper, groups 3 and 4 the numbers after a custom size.
    // "*PageSize A4" gives "A4" with no size; "*CustomPageSize True" followed by 400 and 500 gives
    // "Custom" with 400 by 500.
    static const QRegularExpression feature(
        QStringLiteral("%%BeginFeature: \\*(PageSize (\\S+)|CustomPageSize True)\\s*\\n([0-9.]+)?\\s*([0-9.]+)?"));
    // Only the first such feature is read, so a size set again further down the file does not
    // show.
    const auto m = feature.match(text);
    if (!m.hasMatch())
        return {};
    if (!m.captured(2).isEmpty())
        return {m.captured(2), QSizeF()};
    return {QStringLiteral("Custom"), QSizeF(m.captured(3).toDouble(), m.captured(4).toDouble())};
}

QList<QRectF> InkBoxes(const QString& file)
{
    QProcess gs;
    gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                    QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=bbox"), file});
    // Also false when Ghostscript could not be started, so an empty list can mean a failed run as
    // well as a file without pages.
    if (!gs.waitForFinished(120000))
        return {};
    // The device writes each page's box to the error stream.
    const QString out = QString::fromLatin1(gs.readAllStandardError());
    static const QRegularExpression box(
        QStringLiteral("%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)"));
    // One box per page, in page order and in points from the lower left corner. "36 72 559 770"
    // becomes x 36, y 72, width 523 and height 698; as y runs upwards, top() is the lower edge of
    // the ink.
    QList<QRectF> boxes;
    for (auto it = box.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        boxes.push_back(QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return boxes;
}

QList<QSizeF> PdfPageSizes(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so the binary parts of the file cannot upset the
    // search.
    const QString text = QString::fromLatin1(f.readAll());
    // Page dictionaries are written uncompressed: every /Type /Page has its
    // /MediaBox in points.
    static const QRegularExpression page(
        QStringLiteral("/Type\\s*/Page\\b[^>]*?/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    // The \b in the pattern keeps /Pages from matching, and [^>] stops the search at the first
    // closing bracket, so a size is not borrowed from a later object. "[0 0 595 842]" gives 595 by
    // 842; a box that does not start at 0 0 is not matched.
    QList<QSizeF> sizes;
    for (auto it = page.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        sizes.push_back(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

} // namespace ob::testing
