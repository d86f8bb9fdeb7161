// 登録 of the profile window killed (SIGKILL) at every point where it is
// about to write or rename a file: the next start reads the tax file, the
// bank file, the profile and its logo all as they were before or all as
// 登録 wrote them, and leaves no temporary or record of the write behind.
#include "Declare1.h"
#include "User1.h"
#include "folder_fixture.h"
#include "forms/Prompter.h"
#include "runtime/filewrite.h"

#include "../../support/child_run.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Declare1;

namespace {

const QStringList Watched{"zeiritu.isu", "kouza.isu", "User2.dat", "ULogo2.jpg"};

// The child: the start's settings, then 登録 with every box changed and a
// new logo, in the folder OB_CRASH_DIR.
TEST(User1Kill, Child)
{
    const QString dir = qEnvironmentVariable("OB_CRASH_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "run by User1Kill.EveryPointLeavesAllOldOrAllNew";
    ASSERT_TRUE(QDir::setCurrent(dir));
    Load_Option_RTN();
    ob::forms::ScriptedPrompter prompter;
    prompter.files.push_back(QDir(dir).filePath("chosen.jpg"));
    User1 w;
    w.Load();
    w.Text3->setText("8");
    w.Text4->setText("新しい口座");
    w.Text7->setText("T1234567890123");
    w.Text1(0).setText("新しい会社");
    w.Command2_Click(0);
    w.Command1_Click(0);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(prompter.asked.empty());
}

QMap<QString, QByteArray> Files_In(const QString& dir)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : Watched) {
        QFile f(QDir(dir).filePath(name));
        out[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    return out;
}

struct Loaded {
    double tax = 0;
    QString kouza, invoice, company, logo;
    bool operator==(const Loaded&) const = default;
};

// What a start reads from the folder.
Loaded Start_In(const QString& dir)
{
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir);
    Load_Option_RTN();
    QDir::setCurrent(old);
    return {Tax_Rate, Kouza1, Invoice_No, User_Data[0], User_Data[6]};
}

TEST(User1Kill, EveryPointLeavesAllOldOrAllNew)
{
    DataFolder folder(QStringLiteral("user1_kill"));
    folder.write("SUser.dat", "\"2\"\r\n");
    ASSERT_TRUE(Write_Zeiritu_File(folder.file("zeiritu.isu"), 10, 0));
    ASSERT_TRUE(Write_Kouza_File(folder.file("kouza.isu"), "元の口座", "", "", "T0000000000000"));
    ASSERT_TRUE(Write_Option_File(folder.file("User2.dat"), {"元の会社", "", "", "", "", "", "ULogo2.jpg", "担当"}));
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder.file("ULogo2.jpg"), "JPG"));
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(folder.file("chosen.jpg"), "JPG"));

    QTemporaryDir pristine, work;
    for (const QString& f : QDir(folder.path()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(folder.file(f), pristine.filePath(f)));
    auto reset = [&] {
        for (const QString& f : QDir(work.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(work.path()).filePath(f));
        for (const QString& f : QDir(pristine.path()).entryList(QDir::Files))
            QFile::copy(pristine.filePath(f), QDir(work.path()).filePath(f));
    };
    auto run = [&](const QMap<QString, QString>& more) {
        QMap<QString, QString> env = more;
        env.insert("OB_CRASH_DIR", work.path());
        ob::testsupport::Child_Run child(QStringLiteral("User1Kill.Child"), env);
        EXPECT_TRUE(child.started());
        return child.Wait();
    };
    auto leftovers = [&] {
        return QDir(work.path()).entryList({"*.obtmp-*", ".obcommit-*"}, QDir::Files | QDir::Hidden);
    };

    reset();
    const Loaded oldLoaded = Start_In(work.path());
    const QMap<QString, QByteArray> oldFiles = Files_In(work.path());
    ASSERT_EQ(oldLoaded.company, "元の会社");

    QTemporaryDir logs;
    const QString log = logs.filePath("points.log");
    reset();
    {
        const auto r = run({{"OB_FAULT_LOG", log}});
        ASSERT_TRUE(r.ok) << r.out.toStdString();
    }
    const Loaded newLoaded = Start_In(work.path());
    const QMap<QString, QByteArray> newFiles = Files_In(work.path());
    ASSERT_EQ(newLoaded.company, "新しい会社");
    ASSERT_DOUBLE_EQ(newLoaded.tax, 0.08);
    ASSERT_EQ(newLoaded.kouza, "新しい口座");
    for (const QString& name : Watched)
        ASSERT_NE(oldFiles[name], newFiles[name]) << name.toStdString();

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList points = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Every file is written and renamed: four of each at least.
    EXPECT_GE(points.filter(QRegularExpression("^rename:")).size(), 4) << points.join(' ').toStdString();
    EXPECT_GE(points.filter(QRegularExpression("^write:")).size(), 4);

    int olds = 0, news = 0;
    for (const QString& point : points) {
        SCOPED_TRACE(point.toStdString());
        reset();
        const auto r = run({{"OB_FAULT_AT", point}});
        ASSERT_TRUE(r.killed) << r.out.toStdString();
        const Loaded loaded = Start_In(work.path());
        const QMap<QString, QByteArray> files = Files_In(work.path());
        if (files == oldFiles) {
            EXPECT_TRUE(loaded == oldLoaded);
            ++olds;
        } else if (files == newFiles) {
            EXPECT_TRUE(loaded == newLoaded);
            ++news;
        } else {
            QStringList mixed;
            for (const QString& name : Watched)
                mixed << name + (files[name] == oldFiles[name] ? " old" : files[name] == newFiles[name] ? " new" : " neither");
            ADD_FAILURE() << "a mixture: " << mixed.join(", ").toStdString();
        }
        // The start removes what the killed write left.
        ob::rt::removeStaleTemporaries(work.path());
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
    // Kills before the record is complete leave the old files, kills after
    // it the new ones.
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

} // namespace
