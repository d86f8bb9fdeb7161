// The program itself, started as a user starts it: one instance per data
// folder however the folder is reached, a second start that ends at once
// without a window, and a user's session played by the driver the program
// loads (program_driver.cpp) ending with exit status 0.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "../../support/qt_messages.h"
#include <sqlite3.h>

#include <csignal>
#include <functional>

namespace {
const QString Program = QStringLiteral(OB_BIN_DIR "/OBSeki");

QProcessEnvironment Environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Under a real X server the ctest entry passes DISPLAY and the xcb platform.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void CopyDataFolder(const QString& to)
{
    for (const QString& f : QDir(QStringLiteral(OB_PRISTINE_DATA_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(OB_PRISTINE_DATA_DIR "/") + f, to + QLatin1Char('/') + f);
}

// The program started in `folder`, with the driver playing `steps` when
// there are any.
void Start(QProcess& p, const QString& folder, const QString& steps = QString())
{
    QProcessEnvironment env = Environment();
    if (!steps.isEmpty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OB_PROGRAM_DRIVER));
        env.insert(QStringLiteral("OB_DRIVE"), steps);
        // Freed memory is overwritten, so that a use of it shows.
        env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
        // A sanitizer build of the program accepts the driver loaded first.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(Program, {});
}

// Waits up to three seconds for the program to reach its main loop.
bool Runs(QProcess& p)
{
    if (!p.waitForStarted(10000))
        return false;
    for (int i = 0; i < 30 && p.state() == QProcess::Running; ++i)
        QThread::msleep(100);
    return p.state() == QProcess::Running;
}

void Kill(QProcess& p)
{
    p.kill();
    p.waitForFinished(5000);
}

QStringList Listing(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files, QDir::Name))
        out << fi.fileName() + QLatin1Char(' ') + QString::number(fi.size()) + QLatin1Char(' ')
                   + fi.lastModified().toString(Qt::ISODateWithMs);
    return out;
}
} // namespace

// The libraries the program starts with: what the start needs, not the
// spooler's library (loaded when printing first needs it) nor what only the
// tests and benchmarks use. The dynamic loader lists them and ends.
TEST(Program, StartsWithoutLibrariesItDoesNotNeed)
{
    QProcess p;
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(Program, {});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString listing = QString::fromLocal8Bit(p.readAllStandardOutput());
    ASSERT_TRUE(listing.contains(QStringLiteral("libQt6Widgets.so"))) << listing.toStdString();
    for (const char* library : {OB_CUPS_SONAME, "libgtest", "libgmock", "libbenchmark", "libQt6Test"})
        EXPECT_FALSE(listing.contains(QString::fromLatin1(library))) << library << " in\n" << listing.toStdString();
}

TEST(Program, ASecondStartEndsAtOnceAndTouchesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDataFolder(dir.path());

    QProcess first;
    first.setProcessEnvironment(Environment());
    first.setWorkingDirectory(dir.path());
    first.start(Program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // Let the first one reach its main loop.
    for (int i = 0; i < 30 && first.state() == QProcess::Running; ++i)
        QThread::msleep(100);
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    const QStringList before = Listing(dir.path());

    QProcess second;
    second.setProcessEnvironment(Environment());
    second.setWorkingDirectory(dir.path());
    second.start(Program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(Listing(dir.path()), before);

    // Another data folder is another instance.
    QTemporaryDir other;
    CopyDataFolder(other.path());
    QProcess third;
    third.setProcessEnvironment(Environment());
    third.setWorkingDirectory(other.path());
    third.start(Program, {});
    ASSERT_TRUE(third.waitForStarted(10000));
    EXPECT_FALSE(third.waitForFinished(2000));
    third.kill();
    third.waitForFinished(5000);

    first.kill();
    first.waitForFinished(5000);
}

// Every path to the data folder meets the lock of the running program; a
// second start through it ends at once and changes nothing.
TEST(Program, OneInstancePerDataFolderWhateverPathReachesIt)
{
    QTemporaryDir dir, links;
    ASSERT_TRUE(dir.isValid() && links.isValid());
    CopyDataFolder(dir.path());
    const QString link = links.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(dir.path(), link));
    const QString mounted = links.filePath(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    // A second mount of the folder, in a mount namespace of its own: only
    // where the system lets an ordinary user make one.
    const bool can_mount = QProcess::execute(QStringLiteral("unshare"),
                                             {QStringLiteral("-Urm"), QStringLiteral("mount"), QStringLiteral("--bind"),
                                              dir.path(), mounted})
                           == 0;
    struct Case {
        const char* name;
        std::function<void(QProcess&)> start;
        bool available;
    };
    const Case cases[] = {
        {"the same path", [&](QProcess& p) { Start(p, dir.path()); }, true},
        {"a symbolic link", [&](QProcess& p) { Start(p, link); }, true},
        {"a bind mount",
         [&](QProcess& p) {
             p.setProcessEnvironment(Environment());
             p.start(QStringLiteral("unshare"),
                     {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("mount --bind \"$1\" \"$2\" && cd \"$2\" && exec \"$3\""), QStringLiteral("sh"),
                      dir.path(), mounted, Program});
         },
         can_mount},
    };
    QProcess first;
    Start(first, dir.path());
    ASSERT_TRUE(Runs(first)) << first.readAllStandardError().toStdString();
    const QStringList before = Listing(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.available) {
            std::printf("%s: not available to this user, not tried\n", c.name);
            continue;
        }
        QProcess second;
        c.start(second);
        ASSERT_TRUE(second.waitForFinished(20000)) << "the second start kept running";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_EQ(Listing(dir.path()), before);
        if (second.state() != QProcess::NotRunning)
            Kill(second);
    }
    Kill(first);
}

// A run that was killed leaves no lock behind: the next start runs.
TEST(Program, AKilledRunDoesNotBlockTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDataFolder(dir.path());
    QProcess killed;
    Start(killed, dir.path());
    ASSERT_TRUE(Runs(killed));
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(5000));
    QProcess next;
    Start(next, dir.path());
    EXPECT_TRUE(Runs(next)) << next.readAllStandardError().toStdString();
    Kill(next);
}

// A user opens a new estimate, shows its cover in the preview (the
// estimate sheet of an estimate without lines leaves no preview) and ends
// the program, with the preview closed first or still open: the report
// control and every preview are released before the program's static data
// goes, so the end is clean.
TEST(Program, EndingAfterAPreviewExitsCleanly)
{
    const QString preview = QStringLiteral(
        "click:SeleM1:新　規;click:MOption1:更　新;wait:Main001;type:Text1(0):1500000;action:mnuFPrint;"
        "click:PFont1:表　紙;click:Print01:画面出力;wait:KtDsply30FramClass;");
    struct Case {
        const char* name;
        QString steps;
    };
    const Case cases[] = {
        {"preview closed", preview + QStringLiteral("close:KtDsply30FramClass;action:munFEND")},
        {"preview open", preview + QStringLiteral("action:munFEND")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        CopyDataFolder(dir.path());
        QProcess program;
        Start(program, dir.path(), c.steps);
        ASSERT_TRUE(program.waitForStarted(10000));
        const bool ended = program.waitForFinished(90000);
        const QString log = QString::fromUtf8(program.readAllStandardError());
        if (!ended)
            Kill(program);
        ASSERT_TRUE(ended) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("driver: done wait:KtDsply30FramClass"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("driver: message: 積算システムを終了します。"))) << log.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << log.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << log.toStdString();
        // The end went all the way: the exit copies were written.
        EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("BKSekisan10.mdb"))));
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The estimate database opens but lacks its header table: the list cannot
// be read, the program tells it (a message waiting for the user) and keeps
// running instead of ending with an escaped error.
TEST(Program, AnEstimateDatabaseWithoutItsHeaderTableKeepsTheProgramRunning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDataFolder(dir.path());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(dir.path()).filePath(QStringLiteral("OBSekisan10.mdb")).toUtf8(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE 積算1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    QProcess program;
    program.setProcessEnvironment(Environment());
    program.setWorkingDirectory(dir.path());
    program.start(Program, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(4000)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_FALSE(program.readAllStandardError().contains("terminate called"));
    program.kill();
    program.waitForFinished(5000);
}

// The program's start-up writes nothing to its error output.
TEST(Program, StartUpWritesNothingToTheErrorOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDataFolder(dir.path());
    QProcess program;
    program.setProcessEnvironment(Environment());
    program.setWorkingDirectory(dir.path());
    program.start(Program, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(4000));
    program.kill();
    program.waitForFinished(5000);
    // Without a window system the offscreen platform notes what it cannot
    // do for a window; under X (the xvfb run of this test) there is not even that.
    QStringList lines = QString::fromLocal8Bit(program.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf(ob::testing::Is_Offscreen_Note);
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), "");
}
