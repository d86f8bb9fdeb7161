// The program itself, started as a user starts it: one instance per data
// folder, and a second start that ends at once without a window.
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

QStringList Listing(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files, QDir::Name))
        out << fi.fileName() + QLatin1Char(' ') + QString::number(fi.size()) + QLatin1Char(' ')
                   + fi.lastModified().toString(Qt::ISODateWithMs);
    return out;
}
} // namespace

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
