// Saves that run out of disk space: the level save, copy as new, the master
// editor's save and the repair each fail with the program's own words for a
// full disk, store nothing of the failed attempt, leave no transaction open,
// and once space is free again the same command stores every row.
#include "maintenance_db.h"
#include "../estimate/detail_state.h"

#include "DBTool1.h"
#include "DBTool2.h"
#include "EditMast1.h"
#include "Hooks.h"
#include "MastColumns.h"
#include "MastDB.h"
#include "Main002.h"

#include "full_disk.h"
#include "grid/FlexGrid.h"

#include <memory>

using namespace Declare1;
using namespace maintest;
using ob::forms::Answer;

namespace {

// The number of lines in the estimate, among the lines without a header and in the master. The
// counts and sums expected by State() are all worked out from it.
constexpr int Lines = 2000;
const QString Full = QStringLiteral("ディスクの空き容量が不足しています。");
const QString Kept = QStringLiteral("\r\n入力した内容は画面に残っています。空きを作ってから、もう一度保存して下さい。");

enum class Command { Level_Save, Copy_As_New, Master_Save, Repair };
// Pages limits one database file, chosen by the test; Bytes leaves a given number of bytes free on
// the disk as a whole.
enum class Fill { Pages, Bytes };

// One command with one way of running out of space. The message is checked at its start and its
// end only, so text in between may differ.
struct Case {
    const char* name;
    Command command;
    Fill fill;
    qint64 freeBytes;       // with Fill::Bytes
    QString failure;        // the message of the failed attempt: its start and its end
    QString failureEnd;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// MaintenanceTest is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FullDisk : public MaintenanceTest, public ::testing::WithParamInterface<Case> {
protected:
    ob::testsupport::Full_Disk disk;   // made before the databases open
    std::unique_ptr<ob::forms::KeyedTree> tree;
    std::unique_ptr<Main002> level;
    std::unique_ptr<EditMast1> editor;

    void TearDown() override
    {
        // Space is given back first, so that closing the windows and databases does not fail for
        // want of it.
        disk.free();
        if (level && level->IsLoaded())
            level->Unload();
        level.reset();
        // A successful Run() has already unloaded the editor. The flag tells whether it is still
        // open, for example after a failed assertion.
        if (editor && EditMast1_FLG == 1)
            editor->Unload();
        editor.reset();
        // These globals outlive the test, while the tree belongs to the fixture. They are cleared
        // so that the next test finds no pointer to a destroyed object.
        Modu1::TreeView1 = nullptr;
        Hooks::PProgress_Value = nullptr;
        MaintenanceTest::TearDown();
    }

    QString Q(const QString& query) const { return Rows(DB_Sekisan_Path, query); }

    // Estimate 1: the head line 3 of level 0_3 holding Lines lines of 金額 1;
    // estimate 9 has no header, so that the repair finds every one of its
    // Lines lines without a place.
    void Estimate()
    {
        // Amounts are stored as ten-thousandths, so 金額 1 is 10000. The head line holds the sum of
        // its lines: 2000 * 10000 = 20000000.
        QString text = QStringLiteral(
            "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '新築');"
            "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 名称, 金額) VALUES "
            "(3, 1, '0', 1, 1, 1, '親', %1)").arg(Lines * 10000);
        // The IDs run from 101 to 2100 here and from 100001 to 102000 below, so they meet neither
        // each other nor the head line's 3. Each row begins with a comma because it continues the
        // VALUES list of the same INSERT.
        for (int i = 1; i <= Lines; ++i)
            text += QStringLiteral(",(%1, 1, '0_3', 2, %2, 0, '行%2', 10000)").arg(100 + i).arg(i);
        for (int i = 1; i <= Lines; ++i)
            text += QStringLiteral(",(%1, 9, '0', 1, %2, 0, '迷子%2', 10000)").arg(100000 + i).arg(i);
        sql(DB_Sekisan_Path, text + u';');
    }

    void Prepare(Command command)
    {
        // The rows are written before the program opens its databases, and before the test limits
        // the space.
        Estimate();
        MOption_Data = {"0", "0", "0", "0", "0", "0", "0", "0", "1", "0"};
        File1::DB_Open_RTN();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        ASSERT_EQ(DB_Tanka_FLG, 1);
        switch (command) {
        case Command::Level_Save: {
            tree = std::make_unique<ob::forms::KeyedTree>();
            detail_state::Open_Estimate(1, *tree);
            level = std::make_unique<Main002>();
            level->Load();
            level->Main002_Tree_Click("s0_3");
            ASSERT_EQ(Kaisou, 2);
            ob::grid::FlexGrid& g = *level->vsFlexGrid1;
            // Every existing line is changed and one is added, so a full save gives 2001 lines of
            // 7, and a partly stored one is recognised by its counts.
            for (int r = 1; r <= Lines; ++r)
                g.SetTextMatrix(r, 11, "7");
            g.SetTextMatrix(Lines + 1, 2, "追加");
            g.SetTextMatrix(Lines + 1, 11, "7");
            break;
        }
        case Command::Copy_As_New:
            Mitumori_No = 1;
            break;
        case Command::Master_Save: {
            namespace E = MastColumns::Edit_Sekisan;
            MastDB::Create_Master(DB_Tanka, RS_Index, QStringLiteral("標準"), false, 0, 3);
            {
                // The inner block ends the life of the recordset before the editor opens the same
                // table. The single transaction spares a commit for each of the 2000 rows.
                ob::dao::Recordset rs = DB_Tanka.openRecordset(QStringLiteral("標準"));
                ob::dao::inTransaction(DB_Tanka, [&] {
                    for (int i = 1; i <= Lines; ++i) {
                        rs.addNew();
                        rs[QStringLiteral("ソート")].setValue(i);
                        rs[QStringLiteral("名称")].setValue(QStringLiteral("品%1").arg(i));
                        rs[QStringLiteral("仕入原価")].setValue(1);
                        rs.update();
                    }
                });
            }
            Mast_TBL = QStringLiteral("標準");
            editor = std::make_unique<EditMast1>();
            editor->Show();
            ASSERT_EQ(EditMast1_FLG, 1);
            ob::grid::FlexGrid& g = *editor->vsFlexGrid1;
            // The same pattern as in the level save: the cost of each row goes from 1 to 7, and
            // one new row is added below.
            for (int r = 1; r <= Lines; ++r)
                g.SetTextMatrix(r, E::Col_Shiire, "7");
            g.SetTextMatrix(Lines + 1, E::Col_Meishou, "追加");
            g.SetTextMatrix(Lines + 1, E::Col_Shiire, "7");
            break;
        }
        case Command::Repair:
            break;
        }
    }

    // Runs the command; true when it reports success.
    bool Run(Command command)
    {
        switch (command) {
        case Command::Level_Save:
            level->Main002_Up_Kaisou();
            // The level is left only when its lines have been saved. After a failure Kaisou is
            // still 2, and the window can be saved again.
            return Kaisou == 1;
        case Command::Copy_As_New:
            // Set again for every run, so that the second attempt copies estimate 1 too, whatever
            // the first one left here.
            Mitumori_No = 1;
            return DBTool2::Copy_Mitumori_RTN();
        case Command::Master_Save:
            return editor->Unload();
        case Command::Repair: {
            // Start, then after a repair its closing message and no optimisation.
            prompter.answers = {Answer::OK, Answer::OK, Answer::Cancel};
            const qsizetype before = prompter.texts().size();
            DBTool1::DB_Shuufuku_RTN();
            // The first new text is the question at the start, so the outcome is the second one.
            // The size is checked first because a repair that stopped early may have added only
            // one.
            return prompter.texts().size() > before + 1
                   && prompter.texts()[before + 1].startsWith(QStringLiteral("データベースの修復を終了しました。"));
        }
        }
        return false;
    }

    // What another connection reads: "old" (as before the command), "new"
    // (every row the command writes), or what else it finds.
    QString State(Command command) const
    {
        switch (command) {
        case Command::Level_Save: {
            // Reads count, changed lines and head amount, joined by "|". Before the save this is
            // "2000|0|2000". Afterwards it is "2001|2001|14007", as 7 * 2001 = 14007 must have
            // reached the head line as well.
            const QString s = Q(QStringLiteral("SELECT count(*), sum(金額 = 70000), (SELECT 金額 / 10000 FROM 積算2 WHERE ID = 3) "
                                               "FROM 積算2 WHERE 見積NO = 1 AND 階層パス = '0_3'"));
            if (s == QStringLiteral("%1|0|%1").arg(Lines))
                return QStringLiteral("old");
            if (s == QStringLiteral("%1|%1|%2").arg(Lines + 1).arg(7 * (Lines + 1)))
                return QStringLiteral("new");
            return s;
        }
        case Command::Copy_As_New: {
            // Estimate 1 has 2001 rows, its 2000 lines and the head line. The state goes from
            // "1|2001|0" to "2|2001|2001": the source stays whole and the copy is complete. The
            // lines of estimate 9 have no header and are left out of the count.
            const QString s = Q(QStringLiteral("SELECT (SELECT count(*) FROM 積算1), (SELECT count(*) FROM 積算2 WHERE 見積NO = 1), "
                                               "(SELECT count(*) FROM 積算2 WHERE 見積NO NOT IN (1, 9))"));
            if (s == QStringLiteral("1|%1|0").arg(Lines + 1))
                return QStringLiteral("old");
            if (s == QStringLiteral("2|%1|%1").arg(Lines + 1))
                return QStringLiteral("new");
            return s;
        }
        case Command::Master_Save: {
            // A cost of 7 is stored as 70000, so the state goes from "2000|0" to "2001|2001".
            const QString s = Rows(DB_Tanka_Path, QStringLiteral("SELECT count(*), sum(仕入原価 = 70000) FROM 標準"));
            if (s == QStringLiteral("%1|0").arg(Lines))
                return QStringLiteral("old");
            if (s == QStringLiteral("%1|%1").arg(Lines + 1))
                return QStringLiteral("new");
            return s;
        }
        case Command::Repair: {
            // The repair is complete when no line is left under the number without a header, and
            // untouched when all 2000 are still there.
            const QString s = Q(QStringLiteral("SELECT count(*) FROM 積算2 WHERE 見積NO = 9"));
            if (s == QString::number(Lines))
                return QStringLiteral("old");
            if (s == QStringLiteral("0"))
                return QStringLiteral("new");
            return s;
        }
        }
        return {};
    }

    int Depth() const { return DB_Sekisan.transactionDepth() + DB_Tanka.transactionDepth(); }
};

TEST_P(FullDisk, TheCommandStoresNothingSaysSoAndStoresEveryRowOnceThereIsSpace)
{
    const Case& c = GetParam();
    Prepare(c.command);
    // An ASSERT inside Prepare() ends only that function, so the test has to stop here itself.
    ASSERT_FALSE(HasFailure());
    // Remembers how many messages the preparation caused, so that only those of the command are
    // searched.
    const qsizetype asked = prompter.texts().size();
    // The page limit applies to a single file, so it must be the one the command writes: the
    // master save goes to the price database, the others to the estimates.
    if (c.fill == Fill::Pages)
        disk.pages(c.command == Command::Master_Save ? DB_Tanka_Path : DB_Sekisan_Path);
    else
        disk.bytes(c.freeBytes);

    EXPECT_FALSE(Run(c.command));
    const QStringList told = prompter.texts().mid(asked);
    // The failure need not be the first message; the repair, for one, asks a question before it
    // starts.
    const auto failure = std::find_if(told.begin(), told.end(), [&](const QString& t) { return t.startsWith(c.failure); });
    ASSERT_NE(failure, told.end()) << told.join(u'|').toStdString();
    EXPECT_TRUE(failure->endsWith(c.failureEnd)) << failure->toStdString();
    // A transaction left open would hide a failed rollback from this connection and hold up the
    // second attempt.
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(State(c.command), "old");

    disk.free();
    // The same windows are used again with nothing typed anew, so the success also proves that the
    // failed attempt kept the input.
    EXPECT_TRUE(Run(c.command)) << prompter.texts().mid(asked).join(u'|').toStdString();
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(State(c.command), "new");
}

// The level save runs both with its file limited and with 65536 bytes left on the disk, and must
// fail with the same words each time. The names become part of the test names, so they must be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Commands, FullDisk,
    ::testing::Values(
        // No line is blamed for the want of space.
        Case{"LevelSave", Command::Level_Save, Fill::Pages, 0,
             QStringLiteral("明細を保存できませんでした。\r\nOBSekisan10.mdb に書き込みできません。\r\n") + Full, Kept},
        Case{"LevelSaveWith64KBFree", Command::Level_Save, Fill::Bytes, 64 * 1024,
             QStringLiteral("明細を保存できませんでした。\r\nOBSekisan10.mdb に書き込みできません。\r\n") + Full, Kept},
        Case{"CopyAsNew", Command::Copy_As_New, Fill::Pages, 0, QStringLiteral("OBSekisan10.mdb に書き込みできません。\r\n") + Full,
             QStringLiteral("\nコピー新規は行われませんでした。")},
        Case{"MasterSave", Command::Master_Save, Fill::Pages, 0,
             QStringLiteral("マスターを保存できませんでした。\nOBTanka10.mdb に書き込みできません。\r\n") + Full, Kept},
        Case{"Repair", Command::Repair, Fill::Bytes, 16 * 1024, Full, QStringLiteral("\r\n修復は行われませんでした。")}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
