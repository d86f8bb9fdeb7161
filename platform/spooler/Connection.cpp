#include "Connection.h"

#include "Answers.h"
#include "CupsLibrary.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <exception>
#include <optional>
#include <thread>

namespace ob::spooler {

namespace {

struct TroubleRecord {
    Trouble trouble = Trouble::None;
    QString reason;
    QString queue;
};

QMutex& troubleLock()
{
    static QMutex m;
    return m;
}

TroubleRecord& troubleRecord()
{
    static TroubleRecord record;
    return record;
}

std::atomic<double> g_wait{5.0};
std::atomic<bool> g_painting{false};
std::atomic<int> g_awaiting{0};

} // namespace

Trouble LastTrouble()
{
    QMutexLocker lock(&troubleLock());
    return troubleRecord().trouble;
}

QString TroubleReason()
{
    QMutexLocker lock(&troubleLock());
    return troubleRecord().reason;
}

QString TroubleQueue()
{
    QMutexLocker lock(&troubleLock());
    return troubleRecord().queue;
}

void ClearTrouble()
{
    QMutexLocker lock(&troubleLock());
    troubleRecord() = TroubleRecord{};
}

void NoteTrouble(Trouble trouble, const QString& reason, const QString& queue)
{
    QMutexLocker lock(&troubleLock());
    troubleRecord() = TroubleRecord{trouble, reason, queue};
}

namespace {

std::atomic<int> g_commands{0};

// What waits for the commands to end (the program's own thread alone
// touches the list).
QList<std::function<void()>>& heldWork()
{
    static QList<std::function<void()>> work;
    return work;
}

// Once no command runs, the work held back runs from the event loop.
void RunHeldWork()
{
    if (CommandRunning() || heldWork().isEmpty())
        return;
    QList<std::function<void()>> work;
    work.swap(heldWork());
    for (std::function<void()>& w : work)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(w), Qt::QueuedConnection);
}

// While a command waits for the spooler, the user's clicks and keys do
// nothing, as in a busy dialog: the command that waits is the only one.
// A window closed meanwhile (its close button, the session ending) is
// closed once the command is over.
class Input_Hold final : public QObject {
public:
    Input_Hold() { QCoreApplication::instance()->installEventFilter(this); }
    ~Input_Hold() override { QCoreApplication::instance()->removeEventFilter(this); }
    Input_Hold(const Input_Hold&) = delete;
    Input_Hold& operator=(const Input_Hold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        case QEvent::ShortcutOverride:
            // Taken by no one: no shortcut fires.
            e->accept();
            return true;
        case QEvent::Close:
            if (auto* window = qobject_cast<QWindow*>(watched); window && e->spontaneous()) {
                AfterCommands([window = QPointer<QWindow>(window)] {
                    if (window)
                        window->close();
                });
                e->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

CommandScope::CommandScope()
{
    if (g_commands++ == 0)
        ClearTrouble();
}

CommandScope::~CommandScope()
{
    --g_commands;
    RunHeldWork();
}

bool CommandRunning() { return g_commands > 0 || g_awaiting > 0; }

void AfterCommands(std::function<void()> work)
{
    heldWork().push_back(std::move(work));
    RunHeldWork();
}

double AnswerWaitSeconds() { return g_wait.load(); }
void SetAnswerWaitSeconds(double seconds) { g_wait = seconds > 0 ? seconds : 5.0; }

void KeepWindowsPainting(bool on) { g_painting = on; }
bool KeepsWindowsPainting() { return g_painting.load(); }
bool Awaiting() { return g_awaiting.load() > 0; }

void Await(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!g_painting || !app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    // The work runs beside the event loop: the windows repaint and the
    // pointer says the program is waiting. The work ends within the
    // spooler's wait, however the spooler behaves.
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    ++g_awaiting;
    const bool pointer = qobject_cast<QGuiApplication*>(app) != nullptr;
    if (pointer)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    std::optional<Input_Hold> hold;
    if (pointer)
        hold.emplace();
    // A quit posted before the loop runs is served by the loop itself; the
    // timer only keeps a loop left by someone else's quit from hanging.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(100);
    // A loop that will not run (the application is quitting) leaves the
    // work to end within its wait.
    while (!done)
        if (loop.exec() == -1)
            break;
    worker.join();
    // The queued quit may still be pending: let it find no loop to quit.
    QCoreApplication::removePostedEvents(&loop);
    hold.reset();
    if (pointer)
        QGuiApplication::restoreOverrideCursor();
    --g_awaiting;
    RunHeldWork();
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

// The library asks whether to go on waiting a second after the wait it is
// given has passed without an answer, and is told no once the request's
// deadline has come: so it asks first at the deadline. (Asked more often,
// and told to go on, it loses bytes of an answer that comes in parts.)
double AskAfterSeconds() { return std::max(AnswerWaitSeconds() - 1, 0.5); }

struct GivenUpJob {
    QByteArray queue;
    int id = 0;
};

QMutex& givenUpLock()
{
    static QMutex m;
    return m;
}

QList<GivenUpJob>& givenUp()
{
    static QList<GivenUpJob> jobs;
    return jobs;
}

} // namespace

void GiveUpJob(const QByteArray& queue, int id)
{
    if (id <= 0)
        return;
    QMutexLocker lock(&givenUpLock());
    for (const GivenUpJob& job : givenUp())
        if (job.id == id && job.queue == queue)
            return;
    givenUp().push_back({queue, id});
}

namespace {

// The quiet looks under way, and whether one that ended while a command
// waited for it went unanswered.
struct QuietLooks {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    bool unanswered = false;
};

QuietLooks& quietLooks()
{
    static QuietLooks looks;
    return looks;
}

// Whether a spooler that could not be reached at `server` is one that does
// not run, rather than none at all. A daemon stopped the ordinary way
// removes its socket and leaves the socket's folder; one that died leaves
// the socket, which refuses. The library names the network's own address
// when the usual socket is missing: the spooler is there when that
// socket's folder is. A server elsewhere that refuses does not run.
bool SpoolerInstalled(const QString& server)
{
    if (server.startsWith(QLatin1Char('/')))
        return QFileInfo(server).absoluteDir().exists();
    const QString host = server.contains(QLatin1String("::")) ? server : server.section(QLatin1Char(':'), 0, 0);
    if (host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1") && host != QLatin1String("::1"))
        return true;
    for (const char* usual : {"/run/cups", "/var/run/cups"})
        if (QFileInfo(QString::fromLatin1(usual)).isDir())
            return true;
    return false;
}

// A command's first connection while a quiet look is under way: the look
// is waited for rather than joined by a second connection, and a look the
// spooler left unanswered counts as the command's own wait.
bool QuietLookWentUnanswered()
{
    QuietLooks& q = quietLooks();
    std::unique_lock<std::mutex> lock(q.lock);
    if (q.running == 0)
        return false;
    q.unanswered = false;
    q.ended.wait(lock, [&] { return q.running == 0; });
    return q.unanswered;
}

} // namespace

int GivenUpJobs()
{
    QMutexLocker lock(&givenUpLock());
    return int(givenUp().size());
}

Connection::Connection(Kind kind) : kind_(kind)
{
    // A spooler that has let a request of this command run out its wait is
    // not asked again until the next command clears the trouble: one
    // command waits once, not once for every request it makes.
    if (kind_ == Kind::Command && LastTrouble() == Trouble::NotAnswering) {
        timedOut_ = true;
        return;
    }
    if (kind_ == Kind::Command && QuietLookWentUnanswered()) {
        NoteTrouble(Trouble::NotAnswering);
        timedOut_ = true;
        return;
    }
    // A machine without the spooler's library has no spooler to print on.
    if (!Cups_Available()) {
        absent_ = true;
        return;
    }
    if (kind_ == Kind::Quiet) {
        QuietLooks& q = quietLooks();
        const std::lock_guard<std::mutex> lock(q.lock);
        ++q.running;
        looking_ = true;
    }
    arm();
    const int msec = int(std::lround(AnswerWaitSeconds() * 1000));
    int cancel = 0;
    http_ = Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC, Cups().cupsEncryption(), 1, msec, &cancel);
    if (!http_) {
        absent_ = !SpoolerInstalled(QString::fromUtf8(Cups().cupsServer()));
        if (!absent_ && kind_ == Kind::Command)
            NoteTrouble(Trouble::NotRunning);
        return;
    }
    // The library asks at the request's deadline whether to go on; the
    // answer is no.
    arm();
}

Connection::~Connection()
{
    if (http_)
        Cups().httpClose(http_);
    if (looking_) {
        QuietLooks& q = quietLooks();
        {
            const std::lock_guard<std::mutex> lock(q.lock);
            --q.running;
            q.unanswered = q.unanswered || timedOut_;
        }
        q.ended.notify_all();
    }
}

void Connection::arm()
{
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(AnswerWaitSeconds()));
    // The library is asked at this request's deadline, also where the wait
    // has changed since the connection was made.
    if (http_)
        Cups().httpSetTimeout(http_, AskAfterSeconds(), &Connection::onTimeout, this);
}

int Connection::onTimeout(http_t*, void* self)
{
    auto* c = static_cast<Connection*>(self);
    if (!c->timedOut_ && std::chrono::steady_clock::now() < c->deadline_)
        return 1; // go on waiting
    // Given up: a retry of the library's within the same call gives up at
    // once, and the command asks the spooler nothing more.
    if (!c->timedOut_ && c->kind_ == Kind::Command && LastTrouble() != Trouble::NotAnswering)
        NoteTrouble(Trouble::NotAnswering);
    c->timedOut_ = true;
    return 0;
}

void Connection::answered()
{
    if (!http_ || timedOut_)
        return;
    QList<GivenUpJob> jobs;
    {
        QMutexLocker lock(&givenUpLock());
        jobs.swap(givenUp());
    }
    QList<GivenUpJob> kept;
    for (const GivenUpJob& job : jobs) {
        if (timedOut_) {
            kept.push_back(job);
            continue;
        }
        arm();
        const ipp_status_t status = Cups().cupsCancelJob2(http_, job.queue.constData(), job.id, 0);
        // Gone already (finished, cancelled, purged) counts as cancelled.
        if (timedOut_ || (status != IPP_STATUS_OK && status != IPP_STATUS_ERROR_NOT_FOUND &&
                          status != IPP_STATUS_ERROR_NOT_POSSIBLE))
            kept.push_back(job);
    }
    if (kept.isEmpty())
        return;
    QMutexLocker lock(&givenUpLock());
    for (const GivenUpJob& job : kept)
        givenUp().push_back(job);
}

void Connection::noteFailure(const QString& queue) const
{
    if (kind_ == Kind::Quiet)
        return;
    if (!http_) {
        NoteTrouble(timedOut_ ? Trouble::NotAnswering : Trouble::NotRunning, QString(), queue);
        return;
    }
    if (timedOut_) {
        NoteTrouble(Trouble::NotAnswering, QString(), queue);
        return;
    }
    const ipp_status_t status = Cups().cupsLastError();
    // The library's own codes for a connection that failed or broke.
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL ||
        Cups().httpError(http_) != 0) {
        NoteTrouble(Trouble::NotRunning, QString(), queue);
        return;
    }
    NoteTrouble(Trouble::Refused, RefusalWords(status), queue);
}

QString RefusalWords(int status)
{
    // The spooler's own status text is English and, after a request that
    // went well, "successful-ok": the user reads Japanese or nothing.
    switch (status) {
    case IPP_STATUS_ERROR_FORBIDDEN: return QStringLiteral("印刷が許可されていません");
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED: return QStringLiteral("印刷にはログインが必要です");
    case IPP_STATUS_ERROR_NOT_FOUND: return QStringLiteral("プリンターが見つかりません");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return QStringLiteral("受付停止");
    case IPP_STATUS_ERROR_BUSY: return QStringLiteral("プリンターが使用中です");
    default: return QString();
    }
}

} // namespace ob::spooler
