// Backup, restore, repair, copy as new and a level save, each killed
// (SIGKILL) at every point where it is about to copy, write, rename or
// remove a file, compact a database or commit a transaction, and just after
// each commit. Afterwards both databases, dumped table by table, hold
// exactly the state before the command or the state after it (or one the
// command reaches whole on its own way: the repair's deletions before its
// optimisation, the level on screen stored as the next one opens), and the
// temporaries of unfinished copies go at the next start.
#include "maintenance_db.h"

#include "DBTool1.h"
#include "DBTool2.h"
#include "Main002.h"

#include "dao/Dao.h"
#include "grid/FlexGrid.h"

#include "../../support/child_run.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace Declare1;
using namespace maintest;
using ob::forms::Answer;

namespace {

// Beside the known keys: two lines the repair deletes (one of no header, one
// under a line that does not exist) and estimate 1 with a level of five
// lines under line 300 for the level save.
const char* const More_Rows =
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 名称, 金額) VALUES "
    "(200, 99, '0', 1, 1, 0, '迷子', 0), (201, 7, '0_555', 2, 1, 0, '孤児', 0);"
    "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '新築');"
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 名称, 金額) VALUES "
    "(300, 1, '0', 1, 1, 1, '親', 50000), (301, 1, '0_300', 2, 1, 0, '行1', 10000), (302, 1, '0_300', 2, 2, 0, '行2', 10000),"
    "(303, 1, '0_300', 2, 3, 0, '行3', 10000), (304, 1, '0_300', 2, 4, 0, '行4', 10000), (305, 1, '0_300', 2, 5, 0, '行5', 10000);";

class KillPoints : public MaintenanceTest {};

// The child: one command (OB_OPERATION) on the folder OB_CRASH_DIR,
// answering OK (the repair's optimisation is cancelled for "repair-only").
TEST_F(KillPoints, Child)
{
    if (!Use_Crash_Folder())
        GTEST_SKIP() << "run by KillPoints.EveryPointLeavesTheOldOrTheNewState";
    const QString op = qEnvironmentVariable("OB_OPERATION");
    if (op.startsWith("level")) {
        MOption_Data = {"0", "0", "0", "0", "0", "0", "0", "0", "1", "0"};
        Open_For_Detail_Entry(1);
    } else {
        File1::DB_Open_RTN();
    }
    ASSERT_EQ(DB_Sekisan_FLG, 1);
    ASSERT_EQ(DB_Tanka_FLG, 1);
    if (op == "backup") {
        prompter.files.push_back(File("X.mit"));
        prompter.answers = {Answer::OK};
        DBTool1::BackUp_Sekisan_RTN();
        EXPECT_EQ(prompter.texts().value(0), "バックアップが終了しました。");
    } else if (op == "restore") {
        prompter.files.push_back(File("R.mit"));
        prompter.answers = {Answer::OK, Answer::OK};
        DBTool1::ReStore_Sekisan_RTN();
        EXPECT_TRUE(prompter.texts().value(1).startsWith("コピーが終了しました。\r\nコピー前のデータは "));
    } else if (op == "repair" || op == "repair-only") {
        prompter.answers = {Answer::OK, Answer::OK, op == "repair" ? Answer::OK : Answer::Cancel, Answer::OK};
        DBTool1::DB_Shuufuku_RTN();
        EXPECT_TRUE(prompter.texts().value(1).startsWith("データベースの修復を終了しました。"));
    } else if (op == "copy") {
        Mitumori_No = 7;
        EXPECT_TRUE(DBTool2::Copy_Mitumori_RTN());
    } else if (op == "level" || op == "level-open") {
        Main002 w;
        w.Load();
        w.Main002_Tree_Click("s0_300");   // stores the level shown first, as it is
        ASSERT_EQ(Kaisou, 2);
        if (op == "level-open") {
            File1::DB_Close_RTN();
            return;
        }
        ob::grid::FlexGrid& g = *w.vsFlexGrid1;
        for (int r = 1; r <= 5; ++r)
            g.SetTextMatrix(r, 11, "7");
        g.SetTextMatrix(6, 2, "追加");
        g.SetTextMatrix(6, 11, "7");
        w.Main002_Up_Kaisou();
    } else {
        FAIL() << "unknown operation " << op.toStdString();
    }
    File1::DB_Close_RTN();
    EXPECT_EQ(prompter.unexpected, 0);
}

// The rows of a state that differ from the old and from the new one.
QString Difference(const QString& now, const QString& old, const QString& fresh)
{
    const QStringList n = now.split(u'\n'), o = old.split(u'\n'), f = fresh.split(u'\n');
    QString out;
    for (const QString& line : n)
        if (!o.contains(line))
            out += "not old: " + line + u'\n';
    for (const QString& line : n)
        if (!f.contains(line))
            out += "not new: " + line + u'\n';
    return out;
}

// What unfinished copies and maintenance commands leave: temporaries and
// the compaction's and restore's work files.
QStringList Temporaries(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.obtmp-*"), QStringLiteral("tempdb.mdb*"), QStringLiteral("temprs.mdb*")},
                                  QDir::Files | QDir::Hidden);
}

TEST_F(KillPoints, EveryPointLeavesTheOldOrTheNewState)
{
    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path, QString::fromUtf8(Known_Keys) + QString::fromUtf8(More_Rows));
    sql(DB_Tanka_Path, "INSERT INTO インデックス (TBL名称, 種類, ソート) VALUES ('基本', 1, 1);");
    ASSERT_TRUE(QFile::copy(DB_Sekisan_Path, File("R.mit")));
    sql(File("R.mit"), "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (20, '控えの見積');");
    QTemporaryDir pristine, logs;
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(File(f), pristine.filePath(f)));
    auto reset = [&] {
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(File(f));
        for (const QString& f : QDir(pristine.path()).entryList(QDir::Files))
            QFile::copy(pristine.filePath(f), File(f));
    };
    // Both databases as the program finds them at its next start (a broken
    // transaction rolled back), and the backup a backup run writes.
    auto state = [&]() -> QString {
        QString out;
        for (const char* f : {"OBSekisan10.mdb", "OBTanka10.mdb"}) {
            try {
                ob::dao::Database::open(File(f)).close();
            } catch (const ob::dao::DaoError& e) {
                return QString::fromUtf8(f) + " does not open: " + e.description();
            }
            out += QString::fromUtf8(f) + ":\n" + Dump(File(f));
        }
        out += "X.mit:\n" + (QFileInfo::exists(File("X.mit")) ? Dump(File("X.mit")) : QStringLiteral("none\n"));
        return out;
    };
    auto run = [&](const QString& op, const QMap<QString, QString>& more) {
        QMap<QString, QString> env = more;
        env.insert("OB_CRASH_DIR", dir.path());
        env.insert("OB_OPERATION", op);
        ob::testsupport::Child_Run child(QStringLiteral("KillPoints.Child"), env);
        EXPECT_TRUE(child.started());
        const ob::testsupport::Child_Run::Result r = child.Wait();
        EXPECT_TRUE(r.finished);
        return r;
    };

    reset();
    const QString old = state();
    int runs = 0, olds = 0, news = 0, betweens = 0, temporaries = 0, workFiles = 0;
    const QStringList operations = qEnvironmentVariableIsSet("OB_KILL_ONLY") ? QStringList{qEnvironmentVariable("OB_KILL_ONLY")}
                                                                          : QStringList{"backup", "restore", "repair", "copy", "level"};
    for (const QString& op : operations) {
        SCOPED_TRACE(op.toStdString());
        // An uninterrupted run names the points it passes and gives the new state.
        reset();
        const QString log = logs.filePath(op + ".log");
        {
            const auto r = run(op, {{"OB_FAULT_LOG", log}});
            ASSERT_TRUE(r.ok) << r.out.toStdString();
        }
        const QString fresh = state();
        ASSERT_NE(fresh, old);
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList points = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(points.isEmpty());
        // Every file operation and commit of the command is among them.
        const QStringList steps = op == "backup" || op == "restore" ? QStringList{"copy", "write", "rename"}
                                  : op == "repair"                  ? QStringList{"commit", "compact", "rename"}
                                                                    : QStringList{"commit"};
        for (const QString& step : steps)
            EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const QString& p) { return p.startsWith(step + ':'); }))
                << step.toStdString() << " never reached";
        // A state the command passes through by itself: the repair's
        // deletions before its optimisation, the level shown first stored
        // when the level to edit is opened.
        QString between;
        if (op == "repair" || op == "level") {
            reset();
            const auto r = run(op == "repair" ? "repair-only" : "level-open", {});
            ASSERT_TRUE(r.ok) << r.out.toStdString();
            between = state();
        }
        for (const QString& point : points) {
            SCOPED_TRACE(point.toStdString());
            reset();
            const auto r = run(op, {{"OB_FAULT_AT", point}});
            ++runs;
            ASSERT_TRUE(r.killed) << "not killed there";
            const QString now = state();
            if (now == old)
                ++olds;
            else if (now == fresh)
                ++news;
            else if (!between.isEmpty() && now == between)
                ++betweens;
            else
                ADD_FAILURE() << "neither the old nor the new state:\n" << Difference(now, old, fresh).toStdString();
            temporaries += int(Temporaries(dir.path()).size());
            workFiles += int(Temporaries(dir.path()).filter(QStringLiteral("tempdb.mdb")).size());
            // What the next start does.
            FrameDb::Remove_Stale_Copies_Everywhere();
            EXPECT_EQ(Temporaries(dir.path()), QStringList());
        }
    }
    std::printf("%d kill points: %d left the old state, %d the new, %d a state between that the command stops in; "
                "%d unfinished copies removed\n", runs, olds, news, betweens, temporaries);
    EXPECT_GT(temporaries, 0);
    // Kills in the repair's optimisation leave its compaction target.
    if (operations.contains(QStringLiteral("repair")))
        EXPECT_GT(workFiles, 0);
}

} // namespace
