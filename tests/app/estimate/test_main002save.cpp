// Storing a level of the detail-entry screen: the rows, the deletions and
// their question, the roll-up into the parent line, the tree and the
// estimate totals; and the editing commands around them.
#include "../foundation/db_fixture.h"
#include "detail_state.h"

#include "Main002.h"
#include "Main002Columns.h"

#include "File2.h"
#include "../../support/main_window_fake.h"
#include "../../support/window_table_answers.h"
#include "Keisan_Goukei.h"
#include "Modu1.h"
#include "Modu1Tree.h"

#include "forms/KeyedTree.h"
#include "forms/Runtime.h"
#include "grid/FlexGrid.h"

#include "grid_typing.h"
#include "runtime/errors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

using namespace Declare1;
using ob::forms::Answer;

namespace {

namespace S = Main002Columns::Sekisan;

// Money is stored in ten-thousandths.
// Level 1: 3 基礎工事 (数量 2, no lower level), 4 木工事 (数量 3, grouped timber
// list 0_4 with timber line 1), 5 外構 (composite item of the grouped level
// 0_5 holding line 9), 6 屋根 (subtotal of 0_6 holding 10, itself the
// subtotal of 0_6_10 holding 11).
const char* const Lines =
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 数量, 売単価, 単価, 金額) VALUES "
    "(3, 1, '0', 1, 1, 0, 0, 0, '基礎工事', '', 2, 0, 0, 0),"
    "(4, 1, '0', 1, 2, 2, 1, 0, '木工事', '', 3, 20000000, 20000000, 60000000),"
    "(5, 1, '0', 1, 3, 2, 0, 0, '外構', '', 1, 10000000, 10000000, 10000000),"
    "(6, 1, '0', 1, 4, 1, 0, 0, '屋根', '****  小計  ****', 0, 0, 0, 5000000),"
    "(9, 1, '0_5', 2, 1, 0, 0, 1, '門扉', '', 1, 10000000, 10000000, 10000000),"
    "(10, 1, '0_6', 2, 1, 1, 0, 0, '瓦', '****  小計  ****', 0, 0, 0, 5000000),"
    "(11, 1, '0_6_10', 3, 1, 0, 0, 0, '瓦桟', '', 1, 5000000, 5000000, 5000000);"
    "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, グループ, 材種, 数量, 原価金額, 金額) VALUES "
    "(1, 1, '0_4', 2, 1, 1, '杉', 1, 12345000, 20000000);";

class SaveTest : public DbFixture {
protected:
    std::unique_ptr<Main002> w;
    std::unique_ptr<ob::forms::KeyedTree> tree;
    ob::testsupport::Main_Window_Fake mainWindow;
    std::map<int, QString>& panels = mainWindow.panels;

    void SetUp() override
    {
        DbFixture::SetUp();
        ob::testsupport::Answer_From_Window_Table(mainWindow);
        makeDatabases();
        sql(DB_Sekisan_Path, "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '新築');");
        sql(DB_Sekisan_Path, Lines);
        MOption_Data = {"0", "0", "0", "0", "0", "0", "0", "0", "1", "0"};
        Color_No = "1";
        Goukei_Array = {};
        tree = std::make_unique<ob::forms::KeyedTree>();
        File1::DB_Open_RTN();
        detail_state::Open_Estimate(1, *tree);
        w = std::make_unique<Main002>();
        w->resize(1200, 700);
        w->Load();
    }
    void TearDown() override
    {
        // A hook a test set holds what its body owned: the unload's save
        // below must not call it.
        Main002::Row_Stored = nullptr;
        if (w && w->IsLoaded())
            w->Unload();
        w.reset();
        Modu1::TreeView1 = nullptr;
        Main001_FLG = 0;
        DbFixture::TearDown();
    }
    ob::grid::FlexGrid& g() { return *w->vsFlexGrid1; }
    int q(const QString& query) { return count(DB_Sekisan_Path, query); }
    int yen(const char* field, int id)
    {
        return q(QStringLiteral("SELECT %1 / 10000 FROM 積算2 WHERE ID = %2").arg(QString::fromUtf8(field)).arg(id));
    }
    void row(int r, const QString& name, const QString& amount)
    {
        g().SetTextMatrix(r, 2, name);
        g().SetTextMatrix(r, 11, amount);
    }
};

TEST_F(SaveTest, ThreeLinesRollUpAsSubtotalOrCompositeItem)
{
    struct Case {
        int group;
        int ko, quantity, unitPrice, amount;
        bool subtotalText;
    };
    for (const Case c : {Case{0, 1, 0, 0, 6000, true}, Case{1, 2, 2, 6000, 12000, false}}) {
        SCOPED_TRACE(c.group);
        w->Main002_Tree_Click("s");
        g().Select(1, 1);
        w->vsFlexGrid1_DblClick();   // into 基礎工事 (数量 2)
        ASSERT_EQ(KaisouPath, "0_3");
        for (int r = 1; r <= 3; ++r)
            row(r, QStringLiteral("明細%1").arg(r), QString::number(1000 * r));
        Group_FLG = c.group;
        w->Main002_Up_Kaisou();
        EXPECT_EQ(Kaisou, 1);
        EXPECT_EQ(q("SELECT 子 FROM 積算2 WHERE ID = 3"), c.ko);
        EXPECT_EQ(q("SELECT 数量 FROM 積算2 WHERE ID = 3"), c.quantity);
        EXPECT_EQ(yen("単価", 3), c.unitPrice);
        EXPECT_EQ(yen("売単価", 3), c.unitPrice);
        EXPECT_EQ(yen("金額", 3), c.amount);
        EXPECT_EQ(q("SELECT 規格・仕様 = '****  小計  ****' FROM 積算2 WHERE ID = 3"), c.subtotalText ? 1 : 0);
        EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_3' AND グループ = " + QString::number(c.group)), 3);
        // The new parent's node is in the tree once it has a lower level.
        EXPECT_TRUE(Modu1::Tree_Node_Keys.contains("s0_3"));
        // The level's lines went in by row number; a second save of the same
        // level updates them instead of adding more.
        EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_3'"), 3);
        // Back to an ungrouped parent without a lower level for the next case.
        w->Unload();
        sql(DB_Sekisan_Path, "DELETE FROM 積算2 WHERE 階層パス = '0_3';"
                             "UPDATE 積算2 SET 数量 = 2, 子 = 0, 規格・仕様 = '' WHERE ID = 3");
        File1::Open_qdMitumori2_1();
        Kaisou_Start_FLG = 1;
        Kaisou_Move = 0;
        w = std::make_unique<Main002>();
        w->Load();
    }
}

TEST_F(SaveTest, ListPriceBaseStoresTheDiscountRateOfTheSubtotal)
{
    MOption_Data[7] = "1";
    g().Select(1, 1);
    w->vsFlexGrid1_DblClick();
    row(1, "a", "900");
    g().SetTextMatrix(1, 7, "1000");
    w->Main002_Up_Kaisou();
    EXPECT_EQ(q("SELECT 利益率 FROM 積算2 WHERE ID = 3"), 10);
    EXPECT_EQ(yen("原価金額", 3), 1000);
    EXPECT_EQ(q("SELECT 分類_1 + 分類_2 + 分類_3 + 材積_FLG FROM 積算2 WHERE ID = 3"), 0);
}

TEST_F(SaveTest, GroupedTimberListRoundsByTheAmountOption)
{
    struct Case {
        const char* rounding;
        int cost;
    };
    for (const Case c : {Case{"0", 3704}, Case{"1", 3703}}) {
        SCOPED_TRACE(c.rounding);
        MOption_Data[0] = c.rounding;
        w->Main002_Tree_Click("s0_4");
        ASSERT_EQ(Sekisan_Mode, "zaiseki");
        ASSERT_EQ(Group_FLG, 1);
        w->Main002_Up_Kaisou();
        EXPECT_EQ(Sekisan_Mode, "sekisan");
        EXPECT_EQ(q("SELECT 原価金額 FROM 積算2 WHERE ID = 4"), c.cost * 10000);
        EXPECT_EQ(yen("金額", 4), 6000);
        EXPECT_EQ(yen("利益", 4), 6000 - c.cost);
        EXPECT_EQ(q("SELECT 原価 FROM 積算2 WHERE ID = 4"), 12345000);
        EXPECT_EQ(yen("単価", 4), 2000);
        EXPECT_EQ(q("SELECT 子 * 10 + 材積_FLG FROM 積算2 WHERE ID = 4"), 21);
        EXPECT_EQ(q("SELECT 数量 FROM 積算2 WHERE ID = 4"), 3);
    }
}

TEST_F(SaveTest, DeletingTheOnlyLineOfLevelThreeClimbsAndDropsTheNode)
{
    ASSERT_TRUE(Modu1::Tree_Node_Keys.contains("s0_6_10"));
    w->Main002_Tree_Click("s0_6_10");
    ASSERT_EQ(Kaisou, 3);
    g().Select(1, 2);
    w->Main002_RemoveItem();
    EXPECT_EQ(Kaisou, 2);
    EXPECT_EQ(KaisouPath, "0_6");
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE ID = 11"), 0);
    EXPECT_EQ(q("SELECT 子 FROM 積算2 WHERE ID = 10"), 0);
    EXPECT_EQ(q("SELECT 規格・仕様 FROM 積算2 WHERE ID = 10"), 0);   // the empty text
    EXPECT_FALSE(Modu1::Tree_Node_Keys.contains("s0_6_10"));
    EXPECT_TRUE(Modu1::Tree_Node_Keys.contains("s0_6"));
    EXPECT_EQ(g().TextMatrix(1, 2), "瓦");
    // At level 1 an emptied level stays.
    w->Main002_Tree_Click("s");
    g().Select(1, 2, 4, 2);
    prompter.answers = {Answer::OK, Answer::OK, Answer::OK};
    w->Main002_RemoveItem();
    EXPECT_EQ(Kaisou, 1);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2"), 0);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 材積1"), 0);
    EXPECT_EQ(Modu1::Tree_Node_Keys.size(), 2);   // the two roots
}

TEST_F(SaveTest, CancelledDeletionKeepsTheLineAndItsAmounts)
{
    w->Main002_Tree_Click("s0_6");
    ASSERT_EQ(g().TextMatrix(1, 1), "10");
    g().SetTextMatrix(1, 2, "");
    g().SetTextMatrix(1, 3, "");
    row(2, "雨樋", "100");
    prompter.answers = {Answer::Cancel};
    w->Main002_Up_Kaisou();
    EXPECT_EQ(prompter.texts(), QStringList{"下位のﾚｺｰﾄﾞも削除されます。"});
    EXPECT_EQ(Kaisou, 1);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE ID IN (10, 11)"), 2);
    EXPECT_EQ(yen("金額", 6), 600);   // the kept subtotal 500 and the new 100
}

TEST_F(SaveTest, DeletingACompositeItemTakesItsGroupedLevel)
{
    g().Select(3, 2);   // 外構, 子 2
    prompter.answers = {Answer::OK};
    w->Main002_RemoveItem();
    EXPECT_EQ(prompter.texts(), QStringList{"下位のﾚｺｰﾄﾞも削除されます。"});
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE ID IN (5, 9)"), 0);
    EXPECT_FALSE(Modu1::Tree_Node_Keys.contains("s0_5"));
    // And the timber list of a deleted line.
    g().Select(2, 2);   // 木工事
    prompter.answers = {Answer::OK};
    w->Main002_RemoveItem();
    EXPECT_EQ(q("SELECT COUNT(*) FROM 材積1"), 0);
}

TEST_F(SaveTest, ATimberRowIsEmptyWithoutItsKindAlone)
{
    w->Main002_Tree_Click("s0_4");
    g().SetTextMatrix(2, 3, "特1");   // only 等級
    g().SetTextMatrix(3, 2, "杉");
    int last = 0;
    w->Main002_Search_Last_Row(last);
    EXPECT_EQ(last, 4);
    w->Main002_Array();   // the tidy removes the row with only 等級
    EXPECT_EQ(g().TextMatrix(2, 2), "杉");
    g().SetTextMatrix(3, 3, "特2");   // and the save skips one
    w->Main002_Up_Kaisou();
    EXPECT_EQ(q("SELECT COUNT(*) FROM 材積1 WHERE 階層パス = '0_4'"), 2);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 材積1 WHERE 等級 <> ''"), 0);
    EXPECT_EQ(q("SELECT ソートNO FROM 材積1 WHERE 材種 = '杉' AND ID <> 1"), 2);
}

TEST_F(SaveTest, RowNumbersBecomeTheOrderWithGaps)
{
    w->Main002_Tree_Click("s");
    g().Select(1, 1);
    w->vsFlexGrid1_DblClick();
    row(1, "a", "1");
    row(2, "b", "1");
    row(4, "d", "1");
    w->Main002_Up_Kaisou();
    EXPECT_EQ(q("SELECT GROUP_CONCAT(ソートNO) FROM (SELECT ソートNO FROM 積算2 WHERE 階層パス = '0_3' ORDER BY 1)"), 1);
    EXPECT_EQ(q("SELECT SUM(ソートNO) FROM 積算2 WHERE 階層パス = '0_3'"), 7);
}

TEST_F(SaveTest, ARowWithAStrangeKeyIsAddedOnce)
{
    w->Main002_Tree_Click("s0_6");
    row(2, "雨樋", "100");
    g().SetTextMatrix(2, 1, "9999");   // a number that names no line here (pasted cells)
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '雨樋'"), 1);
    EXPECT_EQ(g().TextMatrix(2, 1), QString::number(q("SELECT ID FROM 積算2 WHERE 名称 = '雨樋'")));
    EXPECT_EQ(yen("金額", 6), 600);
}

TEST_F(SaveTest, GroupingIsRefusedOverLinesWithLowerLevels)
{
    w->Main002_Tree_Click("s0_6");   // 瓦 is the subtotal of its own level
    EXPECT_FALSE(w->Group_Allowed());
    EXPECT_EQ(prompter.texts(), QStringList{"下位の明細を持つ行があるため、この階層はグループ化できません。"});
    w->Main002_Tree_Click("s0_5");
    EXPECT_TRUE(w->Group_Allowed());
}

TEST_F(SaveTest, EstimateTotalsAreRecountedAtSave)
{
    // Counted: 木工事 6,000 and 外構 1,000 (composite items), 瓦桟 500.
    Keisan::Goukei_Keisan();
    ASSERT_EQ(Goukei_Array[0], ob::rt::Money::fromInt(7500));
    w->Main002_Tree_Click("s0_5");
    ASSERT_EQ(Group_FLG, 1);
    g().SetTextMatrix(1, 5, "2");
    w->Sekisan_Keisan(1, 5);   // 門扉 now 2,000; the running total moves by it
    ASSERT_EQ(g().TextMatrix(1, 11), "2000");
    w->Main002_Up_Kaisou();
    EXPECT_EQ(yen("金額", 5), 2000);
    EXPECT_EQ(Goukei_Array[0], ob::rt::Money::fromInt(8500));
    EXPECT_EQ(panels[2], QStringLiteral("\u00a58,500"));
}

TEST_F(SaveTest, CalculatorValueGoesIntoAcceptingCellsOnly)
{
    w->Main002_Tree_Click("s");
    struct Case {
        int col;
        bool hidden;
        bool taken;
    };
    for (const Case c : {Case{5, false, true}, Case{4, false, false}, Case{10, true, false}, Case{10, false, true}}) {
        SCOPED_TRACE(c.col);
        g().SetTextMatrix(7, 2, "計算");
        g().SetTextMatrix(7, c.col, "");
        g().SetColWidth(10, c.hidden ? 0 : 1500);
        g().Select(7, c.col);
        Dentaku_Value = 1234.5;
        w->Set_from_Dentaku();
        EXPECT_EQ(g().TextMatrix(7, c.col), c.taken ? QString("1234.5") : QString());
    }
    // The quantity and price taken recompute the line.
    EXPECT_FALSE(g().TextMatrix(7, 11).isEmpty());
    // A subtotal line's quantity does not take it.
    g().Select(4, 5);
    w->Set_from_Dentaku();
    EXPECT_TRUE(g().TextMatrix(4, 5).isEmpty());
}

TEST_F(SaveTest, ARefusedSaveChangesNothingAndKeepsTheLevel)
{
    w->Main002_Tree_Click("s0_6");
    row(1, "瓦（変更）", "");
    g().SetTextMatrix(2, 2, QString(101, u'長'));   // longer than 名称 holds
    w->Main002_Up_Kaisou();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("明細を保存できませんでした。"));
    EXPECT_EQ(Kaisou, 2);   // the screen stays on the level
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '瓦'"), 1);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_6'"), 1);
    EXPECT_TRUE(g().TextMatrix(2, 1).isEmpty());   // no key of a line that was not stored
    // Mended, the same level goes in.
    g().SetTextMatrix(2, 2, "雨樋");
    w->Main002_Up_Kaisou();
    EXPECT_EQ(Kaisou, 1);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_6'"), 2);
}

TEST_F(SaveTest, NoLevelChangeWhileASaveRuns)
{
    w->Main002_Tree_Click("s0_6");
    row(2, "雨樋", "100");
    int calls = 0;
    Main002::Row_Stored = [&](int) {
        if (calls++ == 0)
            w->Main002_Tree_Click("s0_5");   // a tree click while the save yields
    };
    w->Main002_Up_Kaisou();
    Main002::Row_Stored = nullptr;
    EXPECT_EQ(Kaisou, 1);
    EXPECT_EQ(KaisouPath, "0");
    EXPECT_EQ(yen("金額", 6), 600);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_5'"), 1);
}

// ---- Editing commands on the detail grid --------------------------------------------

TEST_F(SaveTest, InsertedRowsGetEmptyCheckBoxes)
{
    using ob::grid::Check;
    g().SetCellCheckedRange(10, 19, 11, 21, Check::Checked);
    g().Select(10, S::Col_Meishou, 12, S::Col_Meishou);
    w->Main002_AddItem();
    for (int r = 10; r <= 12; ++r)
        EXPECT_EQ(g().CellCheckedAt(r, S::Col_Bunrui_2), Check::Unchecked) << r;
    // The rows that were there keep theirs.
    EXPECT_EQ(g().CellCheckedAt(13, S::Col_Bunrui_1), Check::Checked);
    EXPECT_EQ(g().CellCheckedAt(14, S::Col_Bunrui_3), Check::Checked);
    EXPECT_EQ(g().Row(), 10);
}

TEST_F(SaveTest, RenumberingReachesOnlyBlocksThatHoldLines)
{
    struct Case {
        int lastLine;
        int lastNumbered;
    };
    for (const Case c : {Case{40, 100}, Case{150, 201}}) {
        SCOPED_TRACE(c.lastLine);
        for (int r = 1; r < g().Rows(); ++r)
            g().SetTextMatrix(r, 0, QString());
        for (int r = 5; r <= c.lastLine; ++r)
            g().SetTextMatrix(r, S::Col_Meishou, "x");
        g().Select(1, S::Col_Meishou);
        w->Reset_LineNo();
        EXPECT_EQ(g().TextMatrix(c.lastNumbered, 0), QString::number(c.lastNumbered));
        EXPECT_TRUE(g().TextMatrix(c.lastNumbered + 1, 0).isEmpty());
    }
}

TEST_F(SaveTest, PastedQuantityRecomputesTheLine)
{
    g().Select(1, S::Col_Suuryou);   // 基礎工事: 売単価 empty, so set one first
    g().SetTextMatrix(1, S::Col_Uri_Tanka, "300");
    ob::forms::Clipboard::SetText("10\r\n");
    w->Main002_Get_Clipboard();
    EXPECT_EQ(g().TextMatrix(1, S::Col_Suuryou), "10");
    EXPECT_EQ(g().TextMatrix(1, S::Col_Kingaku), "3000");
}

TEST_F(SaveTest, TidyDeletesTheRecordOfAnEmptiedLine)
{
    g().SetTextMatrix(1, S::Col_Meishou, "");   // 基礎工事 emptied
    w->Main002_Array();
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE ID = 3"), 0);
    EXPECT_EQ(g().TextMatrix(1, S::Col_Meishou), "木工事");
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(SaveTest, MultiKeySortOfATimberListUsesItsOwnSortColumns)
{
    sql(DB_Sekisan_Path, "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, グループ, 材種) VALUES (2, 1, '0_4', 2, 2, 1, '桧')");
    w->Main002_Tree_Click("s0_4");
    ASSERT_EQ(g().TextMatrix(2, 2), "桧");
    g().SetTextMatrix(1, 24, "b");
    g().SetTextMatrix(2, 24, "a");
    g().SetTextMatrix(1, 25, "1");
    g().SetTextMatrix(2, 25, "2");
    w->Main002_Sort_RTN("aa", 2);
    EXPECT_EQ(g().TextMatrix(1, 2), "桧");
    EXPECT_EQ(g().TextMatrix(2, 2), "杉");
    EXPECT_EQ(w->Sort_Change_FLG, 1);
    // The order becomes the lines' order at the save.
    w->Main002_Up_Kaisou();
    EXPECT_EQ(q("SELECT ソートNO FROM 材積1 WHERE ID = 2"), 1);
}

// ---- A save killed half-way -------------------------------------------------------

// Level 0_3 of estimate 1 holds Old_Lines lines of 金額 1; the child changes
// every one to 7 and adds one line, then saves and is killed by SIGKILL
// after the row OB_KILL_AT (0: after the parent line, -1: not at all).
constexpr int Old_Lines = 7999;

class SaveCrash : public DbFixture {};

TEST_F(SaveCrash, Child)
{
    if (!Use_Crash_Folder())
        GTEST_SKIP() << "run by SaveCrash.KilledSaveLeavesTheOldOrTheNewLevel";
    MOption_Data = {"0", "0", "0", "0", "0", "0", "0", "0", "1", "0"};
    Open_For_Detail_Entry(1);
    Main002 w;
    w.Load();
    w.Main002_Tree_Click("s0_3");
    ASSERT_EQ(Kaisou, 2);
    ob::grid::FlexGrid& g = *w.vsFlexGrid1;
    for (int r = 1; r <= Old_Lines; ++r)
        g.SetTextMatrix(r, 11, "7");
    g.SetTextMatrix(Old_Lines + 1, 2, "追加");
    g.SetTextMatrix(Old_Lines + 1, 11, "7");
    const int killAt = qEnvironmentVariableIntValue("OB_KILL_AT");
    Main002::Row_Stored = [killAt](int r) {
        if (r == killAt)
            std::raise(SIGKILL);
    };
    w.Main002_Up_Kaisou();
    Main002::Row_Stored = nullptr;
}

TEST_F(SaveCrash, KilledSaveLeavesTheOldOrTheNewLevel)
{
    makeDatabases();
    QString lines = "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '新築');"
                    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 名称, 金額) VALUES "
                    "(3, 1, '0', 1, 1, 1, '親', 79990000)";
    for (int i = 1; i <= Old_Lines; ++i)
        lines += QStringLiteral(",(%1, 1, '0_3', 2, %2, 0, '行%2', 10000)").arg(100 + i).arg(i);
    sql(DB_Sekisan_Path, lines + ";");
    const QString db = DB_Sekisan_Path;
    auto state = [&]() -> QString {
        const int n = count(db, "SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_3'");
        const int fresh = count(db, "SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_3' AND 金額 = 70000");
        const int parent = count(db, "SELECT 金額 / 10000 FROM 積算2 WHERE ID = 3");
        if (n == Old_Lines && fresh == 0 && parent == Old_Lines)
            return "old";
        if (n == Old_Lines + 1 && fresh == n && parent == 7 * n)
            return "new";
        return QStringLiteral("mixed: %1 lines, %2 new, parent %3").arg(n).arg(fresh).arg(parent);
    };
    struct Round {
        int killAt;
        const char* expected;
    };
    QTemporaryDir childTemp;   // what a killed child leaves is removed with it
    for (const Round round : {Round{1, "old"}, Round{4000, "old"}, Round{Old_Lines + 1, "old"}, Round{0, "old"},
                              Round{-1, "new"}}) {
        SCOPED_TRACE(round.killAt);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OB_CRASH_DIR", dir.path());
        env.insert("TMPDIR", childTemp.path());
        env.insert("OB_KILL_AT", QString::number(round.killAt));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SaveCrash.Child"});
        ASSERT_TRUE(child.waitForFinished(120000));
        if (round.killAt >= 0)
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        else
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        EXPECT_EQ(state(), round.expected);
    }
}

} // namespace

// ---- Faults of the save and of the editing commands ----------------------------------

namespace {
// Answers as the scripted prompter does and notes, for every question,
// whether a transaction of the estimate database was open while it was on
// screen (committing outside one fails with error 3034).
class TransactionProbe : public ob::forms::ScriptedPrompter {
public:
    int askedInsideTransaction = 0;
    Answer message(const QString& text, const QString& title, ob::forms::Buttons buttons, ob::forms::Icon icon,
                   ob::forms::DefaultButton defaultButton) override
    {
        try {
            DB_Sekisan.commitTrans();
            ++askedInsideTransaction;
        } catch (const ob::dao::DaoError&) {
        }
        return ScriptedPrompter::message(text, title, buttons, icon, defaultButton);
    }
};
} // namespace

TEST_F(SaveTest, ARunTimeErrorInsideTheSaveIsToldAndFreesTheFlags)
{
    w->Main002_Tree_Click("s0_6");
    row(2, "雨樋", "100");
    Main002::Row_Stored = [](int) { throw ob::rt::RuntimeError(6, QStringLiteral("オーバーフローしました。")); };
    w->Main002_Up_Kaisou();
    Main002::Row_Stored = nullptr;
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("明細を保存できませんでした。"));
    EXPECT_TRUE(prompter.texts()[0].contains("オーバーフローしました。"));
    EXPECT_EQ(w->Grid_Busy_FLG, 0);
    EXPECT_EQ(Kaisou, 2);   // still on the level, nothing stored
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '雨樋'"), 0);
    // The next save is not refused in silence: it stores the level.
    w->Main002_Up_Kaisou();
    EXPECT_EQ(Kaisou, 1);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '雨樋'"), 1);
}

TEST_F(SaveTest, ALevelThatCannotBeOpenedIsNotReportedAsStored)
{
    w->Main002_Tree_Click("s0_6");
    row(2, "雨樋", "100");
    File1::Close_qdMitumori2_2();
    sql(DB_Sekisan_Path, "ALTER TABLE 積算2 RENAME TO 積算2_x");
    EXPECT_FALSE(w->UpDate_Sekisan2_TBL());
    sql(DB_Sekisan_Path, "ALTER TABLE 積算2_x RENAME TO 積算2");
    ASSERT_FALSE(prompter.texts().isEmpty());
    EXPECT_TRUE(prompter.texts().last().startsWith("明細を保存できませんでした。"));
    EXPECT_EQ(w->Grid_Busy_FLG, 0);
    EXPECT_EQ(g().TextMatrix(2, 2), "雨樋");   // what was typed stays on screen
    EXPECT_TRUE(w->UpDate_Sekisan2_TBL());
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '雨樋'"), 1);
}

TEST_F(SaveTest, DeletionQuestionsComeBeforeTheTransaction)
{
    TransactionProbe probe;
    probe.answers = {Answer::OK};
    w->Main002_Tree_Click("s0_6");
    g().SetTextMatrix(1, 2, "");   // 瓦, the subtotal of 0_6_10, emptied
    g().SetTextMatrix(1, 3, "");
    row(2, "雨樋", "100");
    w->Main002_Up_Kaisou();
    EXPECT_EQ(probe.texts(), QStringList{"下位のﾚｺｰﾄﾞも削除されます。"});
    EXPECT_EQ(probe.askedInsideTransaction, 0);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE ID IN (10, 11)"), 0);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '雨樋'"), 1);
    EXPECT_EQ(yen("金額", 6), 100);
}

TEST_F(SaveTest, AFailedSaveKeepsTheScreenUnlessTheChangesAreLeft)
{
    w->Main002_Tree_Click("s0_6");
    row(2, "雨樋", "100");
    Main002::Row_Stored = [](int) { throw ob::dao::DaoError(3163, QStringLiteral("フィールドが小さすぎます。")); };
    prompter.answers = {Answer::OK, Answer::Cancel};
    w->Unload();
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(Main002_FLG, 1);
    EXPECT_EQ(Kaisou, 2);
    EXPECT_EQ(g().TextMatrix(2, 2), "雨樋");
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].defaultButton, ob::forms::DefaultButton::Second);
    EXPECT_EQ(w->Grid_Busy_FLG, 0);
    // Chosen: the changes are left behind and the screen closes.
    prompter.answers = {Answer::OK, Answer::OK};
    w->Unload();
    Main002::Row_Stored = nullptr;
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(Main002_FLG, 0);
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '雨樋'"), 0);
}

TEST_F(SaveTest, InsertStopsAtTheLinesAGridHolds)
{
    w->Main002_Tree_Click("s0_6");
    // 8000 lines: row 1 holds 瓦, the rest are typed.
    for (int r = 2; r <= Main002::Max_Lines; ++r)
        g().SetTextMatrix(r, 2, "x");
    g().Select(5, 2);
    w->Main002_AddItem();
    EXPECT_EQ(prompter.texts(), QStringList{"この階層の明細は 8000 行までのため、行を挿入できません。"});
    EXPECT_EQ(g().Rows(), 8001);
    EXPECT_EQ(g().TextMatrix(Main002::Max_Lines, 2), "x");
    // One line fewer leaves room for one.
    g().SetTextMatrix(Main002::Max_Lines, 2, "");
    w->Main002_AddItem();
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(g().TextMatrix(5, 2), "");
    EXPECT_EQ(g().TextMatrix(Main002::Max_Lines, 2), "x");
}

TEST_F(SaveTest, NumberCellsTakeWrittenNumbersAndRefuseText)
{
    struct Case {
        const char* typed;
        const char* kept;
        int amount;       // 売金額 of the line afterwards (数量 2 × 売単価)
        bool refused;
    };
    const Case cases[] = {
        {"１２３", "123", 246, false},
        {"¥3,000", "3000", 6000, false},
        {"abc", "3000", 6000, true},   // the cell keeps its value
    };
    g().SetTextMatrix(1, S::Col_Suuryou, "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.asked.clear();
        g().Select(1, S::Col_Uri_Tanka);
        bool cancel = false;
        w->vsFlexGrid1_BeforeEdit(1, S::Col_Uri_Tanka, cancel);
        ASSERT_FALSE(cancel);
        g().SetTextMatrix(1, S::Col_Uri_Tanka, QString::fromUtf8(c.typed));
        w->vsFlexGrid1_AfterEdit(1, S::Col_Uri_Tanka);
        EXPECT_EQ(g().TextMatrix(1, S::Col_Uri_Tanka), QString::fromUtf8(c.kept));
        EXPECT_EQ(g().TextMatrix(1, S::Col_Kingaku), QString::number(c.amount));
        EXPECT_EQ(prompter.texts(), c.refused ? QStringList{"数値を入力して下さい。"} : QStringList{});
    }
    // Pasted: the number is made plain, text is left out and told once.
    ob::forms::Clipboard::SetText("１０\tx\r\nabc\r\n");
    g().Select(6, S::Col_Suuryou);
    prompter.asked.clear();
    w->Main002_Get_Clipboard();
    EXPECT_EQ(g().TextMatrix(6, S::Col_Suuryou), "10");
    EXPECT_EQ(g().TextMatrix(6, S::Col_Genka), "");
    EXPECT_EQ(g().TextMatrix(7, S::Col_Suuryou), "");
    EXPECT_EQ(prompter.texts(), QStringList{"次の欄は貼り付けませんでした。\n"
                                            "6 行目の「原価」は数値ではありません。\n"
                                            "7 行目の「数量」は数値ではありません。"});

    // A quantity beyond the double range is told by its column, never read as 0.
    const QString huge = "1" + QString(400, u'0');
    prompter.asked.clear();
    g().Select(1, S::Col_Suuryou);
    bool cancel = false;
    w->vsFlexGrid1_BeforeEdit(1, S::Col_Suuryou, cancel);
    g().SetTextMatrix(1, S::Col_Suuryou, huge);
    w->vsFlexGrid1_AfterEdit(1, S::Col_Suuryou);
    EXPECT_EQ(g().TextMatrix(1, S::Col_Suuryou), "2");
    EXPECT_EQ(g().TextMatrix(1, S::Col_Kingaku), "6000");
    EXPECT_EQ(prompter.texts(), QStringList{"「数量」の値が大きすぎます。"});
    ob::forms::Clipboard::SetText(huge + "\r\n");
    g().Select(8, S::Col_Suuryou);
    prompter.asked.clear();
    w->Main002_Get_Clipboard();
    EXPECT_EQ(g().TextMatrix(8, S::Col_Suuryou), "");
    EXPECT_EQ(prompter.texts(), QStringList{"次の欄は貼り付けませんでした。\n8 行目の「数量」の値が大きすぎます。"});
}

TEST_F(SaveTest, TextCellsTakeAtMostTheirField)
{
    w->Main002_Tree_Click("s0_6");
    // A pasted text longer than its field is left out, told by its cell; the cell keeps its text.
    const QString spec = g().TextMatrix(2, 3), unit = g().TextMatrix(2, 4);
    ob::forms::Clipboard::SetText(QString(120, u'長') + "\t" + QString(20, u'm') + "\r\n");
    g().Select(2, 3);
    prompter.asked.clear();
    w->Main002_Get_Clipboard();
    EXPECT_EQ(g().TextMatrix(2, 3), spec);
    EXPECT_EQ(g().TextMatrix(2, 4), unit);
    EXPECT_EQ(prompter.texts(), QStringList{"次の欄は貼り付けませんでした。\n"
                                            "2 行目の「規格・仕様」は 100 文字までです。\n"
                                            "2 行目の「単位」は 10 文字までです。"});
    bool cancel = false;
    g().Select(2, 2);
    w->vsFlexGrid1_BeforeEdit(2, 2, cancel);
    EXPECT_EQ(g().EditMaxLength(), 100);
    // A text that got longer some other way: the save names the row and stores nothing.
    g().SetTextMatrix(3, 2, QString(101, u'長'));
    EXPECT_FALSE(w->UpDate_Sekisan2_TBL());
    ASSERT_FALSE(prompter.texts().isEmpty());
    EXPECT_TRUE(prompter.texts().last().contains("3 行目"));
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_6'"), 1);
}

TEST_F(SaveTest, TimberTableOnALevelWithEmptiedStoredLinesDeletesThemFirst)
{
    Goukei_Array = {};
    w->Main002_Tree_Click("s0_5");   // the grouped level under 外構 holds 門扉 (1,000)
    g().SetTextMatrix(1, 2, "");
    g().SetTextMatrix(1, 11, "");
    const bool switched = w->Zaiseki_Table_RTN();
    ASSERT_TRUE(switched);
    EXPECT_EQ(Sekisan_Mode, "zaiseki");
    EXPECT_EQ(q("SELECT COUNT(*) FROM 積算2 WHERE ID = 9"), 0);
    // A level still showing its lines is refused.
    w->Main002_Up_Kaisou();
    w->Main002_Tree_Click("s0_6");
    prompter.asked.clear();
    EXPECT_FALSE(w->Zaiseki_Table_RTN());
    EXPECT_EQ(prompter.texts(), QStringList{"既存のデータが有る場合、材積テーブルは開けません。"});
    EXPECT_EQ(Sekisan_Mode, "sekisan");
}

TEST_F(SaveTest, GroupingALevelUnderASubtotalKeepsTheEstimateTotal)
{
    g().Select(1, 1);
    w->vsFlexGrid1_DblClick();   // into 基礎工事
    ASSERT_EQ(KaisouPath, "0_3");
    row(1, "a", "1000");
    w->Main002_Up_Kaisou();      // 基礎工事 becomes the subtotal, 数量 0
    ASSERT_EQ(q("SELECT 子 FROM 積算2 WHERE ID = 3"), 1);
    const Money before = Goukei_Array[0];
    w->Main002_Tree_Click("s0_3");
    Group_FLG = 1;               // 整理 → グループ化
    w->Main002_Up_Kaisou();
    EXPECT_EQ(q("SELECT 子 FROM 積算2 WHERE ID = 3"), 2);
    EXPECT_EQ(q("SELECT 数量 FROM 積算2 WHERE ID = 3"), 1);
    EXPECT_EQ(yen("金額", 3), 1000);
    EXPECT_EQ(Goukei_Array[0], before);
}

TEST_F(SaveTest, RenumberingTakesTheRowBehindADownwardSelection)
{
    for (int r = 1; r < g().Rows(); ++r)
        g().SetTextMatrix(r, 0, QString());
    g().Select(150, S::Col_Meishou, 160, S::Col_Meishou);
    w->Reset_LineNo();
    EXPECT_EQ(g().TextMatrix(150, 0), "150");
    EXPECT_EQ(g().TextMatrix(161, 0), "161");
    EXPECT_TRUE(g().TextMatrix(162, 0).isEmpty());
}

TEST_F(SaveTest, AnErrorInsideAGridEditHandlerIsShownAndTheProgramGoesOn)
{
    w->show();
    QApplication::processEvents();
    g().SetTextMatrix(1, S::Col_Uri_Tanka, "100");   // 売単価: a quantity moves the totals
    int throws = 1;
    mainWindow.onRecompute = [&throws] {
        if (throws-- > 0)   // a database error, which the line calculation does not expect
            throw ob::dao::DaoError(3078, QStringLiteral("テーブル '積算1' が見つかりません。"));
    };
    ob::testsupport::typeInto(g(), 1, 5, "3");
    mainWindow.onRecompute = nullptr;
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("エラーが発生しました。(Main002:vsFlexGrid1_AfterEdit)"))
        << prompter.texts()[0].toStdString();
    EXPECT_EQ(w->Grid_Busy_FLG, 0);
    EXPECT_EQ(Syori_FLG, 0);
    EXPECT_FALSE(g().IsEditing());
    // The screen goes on: the next edit is calculated.
    ob::testsupport::typeInto(g(), 1, 5, "4");
    EXPECT_EQ(g().TextMatrix(1, S::Col_Kingaku), "400");
    EXPECT_EQ(prompter.texts().size(), 1);
    // A drill-down that fails frees the busy flag of double-clicks.
    mainWindow.onRecompute = [] { throw ob::dao::DaoError(3078, QStringLiteral("テーブル '積算1' が見つかりません。")); };
    g().Select(1, S::Col_ID);
    QTest::mouseDClick(g().verticalHeader()->viewport(), Qt::LeftButton, {},
                       QPoint(5, g().verticalHeader()->sectionViewportPosition(0) + 5));
    mainWindow.onRecompute = nullptr;
    EXPECT_EQ(Syori_FLG, 0);
    EXPECT_TRUE(prompter.texts().last().startsWith("エラーが発生しました。(Main002:vsFlexGrid1_DblClick)"));
}

namespace {

// A stored line as text, field by field, leaving one field out.
QString storedLine(const QString& path, int id, const QString& except = {}, const QString& table = QStringLiteral("積算2"))
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM %1 WHERE ID = %2").arg(table).arg(id).toUtf8().constData(), -1,
                       &st, nullptr);
    QStringList out;
    if (st && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
            if (name == except)
                continue;
            const auto* t = sqlite3_column_text(st, c);
            out << name + "=" + QString::number(sqlite3_column_type(st, c)) + ":"
                       + (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString());
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out.join(u'|');
}

qint64 dataVersion(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr);
    const qint64 v = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
}

} // namespace

// A save writes what changed and only that: one cell changed at a time, in
// every column the save stores, reaches its field, and the line's other
// fields and the other lines stay as they were.
TEST_F(SaveTest, EachStoredColumnChangedAloneIsWritten)
{
    w->Main002_Tree_Click("s");
    ASSERT_EQ(g().TextMatrix(1, S::Col_Meishou), QStringLiteral("基礎工事"));
    const QString others = storedLine(DB_Sekisan_Path, 4) + storedLine(DB_Sekisan_Path, 5) + storedLine(DB_Sekisan_Path, 6);
    int n = 0;
    for (const GridWindow::Column* c : Main002Columns::Sekisan_Table().Saved_Columns()) {
        SCOPED_TRACE(c->field.toStdString());
        ++n;
        const QString before = storedLine(DB_Sekisan_Path, 3, c->field);
        QString expected;
        switch (c->kind) {
        case GridWindow::Kind::Number:
            g().SetTextMatrix(1, c->col, QStringLiteral("%1.25").arg(n));
            expected = QStringLiteral("SELECT %1 = %2.25 FROM 積算2 WHERE ID = 3").arg(c->field).arg(n);
            break;
        case GridWindow::Kind::Money:
            g().SetTextMatrix(1, c->col, QStringLiteral("%1.5").arg(1000 + n));
            expected = QStringLiteral("SELECT %1 = %2 FROM 積算2 WHERE ID = 3").arg(c->field).arg((1000 + n) * 10000 + 5000);
            break;
        case GridWindow::Kind::Check:
            g().SetCellCheckedRange(1, c->col, 1, c->col, ob::grid::Check::Checked);
            expected = QStringLiteral("SELECT %1 = 1 FROM 積算2 WHERE ID = 3").arg(c->field);
            break;
        default:
            g().SetTextMatrix(1, c->col, QStringLiteral("変更%1").arg(n));
            expected = QStringLiteral("SELECT %1 = '変更%2' FROM 積算2 WHERE ID = 3").arg(c->field).arg(n);
            break;
        }
        ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
        EXPECT_EQ(q(expected), 1);
        EXPECT_EQ(storedLine(DB_Sekisan_Path, 3, c->field), before);
    }
    EXPECT_GE(n, 19);
    EXPECT_EQ(storedLine(DB_Sekisan_Path, 4) + storedLine(DB_Sekisan_Path, 5) + storedLine(DB_Sekisan_Path, 6), others);
}

// A save of a level where nothing changed writes nothing to the file, and
// leaves the tree, the totals and the lines' recordset as a save that writes
// leaves them; a line changed meanwhile by another connection is shown.
TEST_F(SaveTest, ASaveOfAnUnchangedLevelWritesNothing)
{
    w->Main002_Tree_Click("s");
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    const QStringList nodes = tree->ChildKeys("s");
    const auto totals = Goukei_Array;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(DB_Sekisan_Path.toUtf8().constData(), &raw), SQLITE_OK);
    const qint64 version = dataVersion(raw);
    const auto levelTotals = w->Calc.Level_Totals();
    EXPECT_EQ(levelTotals[1], ob::rt::Money::fromInt(7500));   // 売金額 of the level's four lines
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
        EXPECT_EQ(dataVersion(raw), version);
        EXPECT_EQ(w->Calc.Level_Totals(), levelTotals);
        EXPECT_EQ(tree->ChildKeys("s"), nodes);
        EXPECT_EQ(tree->NodeText("s0_6"), QStringLiteral("屋根"));
        EXPECT_EQ(Goukei_Array, totals);
        EXPECT_EQ(panels[2], QStringLiteral("\u00a57,500"));
        EXPECT_EQ(RS_qdMitumori2_1_FLG, 1);
        EXPECT_EQ(RS_qdMitumori2_1.recordCount(), 7);
        int found = 0;
        File1::Find_Mitumori2_ID(11, found);
        EXPECT_EQ(found, 1);
    }
    // Another program renames a line and changes an amount outside this level.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE 積算2 SET 名称 = '屋根工事' WHERE ID = 6; UPDATE 積算2 SET 金額 = 7000000 WHERE ID = 11",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    EXPECT_EQ(tree->NodeText("s0_6"), QStringLiteral("屋根工事"));
    EXPECT_EQ(Goukei_Array[0], ob::rt::Money::fromInt(7700));
}

// Moving the cursor writes the row's number into its cell: a level only
// looked at that way still writes nothing, and a line typed after the move
// is stored.
TEST_F(SaveTest, TheCursorsRowNumberIsNoChangeToStore)
{
    w->Main002_Tree_Click("s");
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    ASSERT_GT(g().Rows(), 150);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(DB_Sekisan_Path.toUtf8().constData(), &raw), SQLITE_OK);
    const qint64 version = dataVersion(raw);
    const QString line = storedLine(DB_Sekisan_Path, 3);
    for (int row : {150, 2, 150}) {
        SCOPED_TRACE(row);
        g().Select(row, S::Col_Meishou);
        w->vsFlexGrid1_RowColChange();
        EXPECT_EQ(g().TextMatrix(row, 0), QString::number(row));
        ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
        EXPECT_EQ(dataVersion(raw), version);
    }
    g().Select(140, S::Col_Meishou);
    w->vsFlexGrid1_RowColChange();
    g().SetTextMatrix(1, S::Col_Meishou, QStringLiteral("基礎工事２"));
    g().Select(141, S::Col_Meishou);
    w->vsFlexGrid1_RowColChange();
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    EXPECT_NE(dataVersion(raw), version);
    EXPECT_EQ(q(QStringLiteral("SELECT 名称 = '基礎工事２' FROM 積算2 WHERE ID = 3")), 1);
    EXPECT_NE(storedLine(DB_Sekisan_Path, 3), line);
    sqlite3_close(raw);
}

// Lines whose stored values the grid does not show as they are (a number
// beyond fifteen digits, a Null amount, a check box stored as 2, an order with
// gaps) are written as their rows read by a save right after loading, even
// when nothing was typed.
TEST_F(SaveTest, ASaveRightAfterLoadingWritesWhatTheRowsShow)
{
    struct Case {
        const char* stored;
        const char* written;
    };
    const Case cases[] = {
        {"UPDATE 積算2 SET 数量 = 1.0 / 3 WHERE ID = 3", "SELECT 数量 = 0.333333333333333 FROM 積算2 WHERE ID = 3"},
        {"UPDATE 積算2 SET 分類_1 = 2 WHERE ID = 4", "SELECT 分類_1 = 1 FROM 積算2 WHERE ID = 4"},
        {"UPDATE 積算2 SET ソートNO = 7 WHERE ID = 6", "SELECT ソートNO = 4 FROM 積算2 WHERE ID = 6"},
        {"UPDATE 積算2 SET 原価 = NULL WHERE ID = 5", "SELECT 原価 = 0 FROM 積算2 WHERE ID = 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        w->Main002_Tree_Click("s0_5");
        sql(DB_Sekisan_Path, c.stored);
        File1::Open_qdMitumori2_1();
        w->Main002_Tree_Click("s");   // loads level 1 as stored now
        ASSERT_EQ(Kaisou, 1);
        ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
        EXPECT_EQ(q(c.written), 1);
    }
}

namespace {

// A list of timber lines that is not grouped, under the subtotal line 12 of
// level 1 (timber lines 2 and 3), and another under line 13 (timber line 4):
// their amounts count in the estimate totals.
const char* const Timber_Lists =
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 数量, 売単価, 単価, 金額) VALUES "
    "(12, 1, '0', 1, 5, 1, 1, 0, '構造材', '****  小計  ****', 0, 0, 0, 3000000),"
    "(13, 1, '0', 1, 6, 1, 1, 0, '造作材', '****  小計  ****', 0, 0, 0, 3000000);"
    "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, グループ, 材種, 等級, 厚, 幅, 長, 材積, 数量, 材積合計, 原価, "
    "原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益, 備考) VALUES "
    "(2, 1, '0_12', 2, 1, 0, '桧', '特1', 105, 105, 3, 0.0331, 2, 0.0662, 10000000, 1000000, 10, 11000000, 11000000, "
    "1000000, 0, 9000000, 900000, 10, 100000, '土台'),"
    "(3, 1, '0_12', 2, 2, 0, '杉', '一等', 120, 120, 4, 0.0576, 1, 0.0576, 20000000, 2000000, 10, 22000000, 22000000, "
    "2000000, 0, 18000000, 1800000, 10, 200000, ''),"
    "(4, 1, '0_13', 2, 1, 0, '松', '', 90, 90, 2, 0.0162, 1, 0.0162, 30000000, 3000000, 0, 30000000, 30000000, "
    "3000000, 0, 0, 0, 0, 0, '');";

// The estimate totals counted afresh from the file, in the order of
// Goukei_Array (金額, 原価金額, 利益, then 仕入原価金額 and 最終利益 when
// the purchase cost is in use, else 原価金額 and 利益 again): every detail
// line but subtotals and the lines of grouped levels, every timber line of a
// list that is not grouped.
std::array<ob::rt::Money, 5> countedTotals(const QString& path, bool purchase)
{
    const QStringList fields = {"金額", "原価金額", "利益", purchase ? "仕入原価金額" : "原価金額", purchase ? "最終利益" : "利益"};
    std::array<ob::rt::Money, 5> out{};
    for (int k = 0; k < 5; ++k) {
        const QString f = fields[k];
        const QString sql = QStringLiteral(
            "SELECT (SELECT IFNULL(SUM(%1), 0) FROM 積算2 WHERE 見積NO = 1 AND NOT (IFNULL(子, 0) = 1 OR (IFNULL(子, 0) = 0 "
            "AND IFNULL(グループ, 0) = 1))) + (SELECT IFNULL(SUM(%1), 0) FROM 材積1 WHERE 見積NO = 1 AND IFNULL(グループ, 0) <> 1)").arg(f);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW)
            out[size_t(k)] = ob::rt::Money::fromScaled(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    return out;
}

namespace Z = Main002Columns::Zaiseki;

} // namespace

// The same for a timber list: one cell changed at a time, in every column the
// save stores, reaches its field, and the line's other fields and the other
// timber lines stay as they were.
TEST_F(SaveTest, EachStoredColumnOfATimberLineChangedAloneIsWritten)
{
    sql(DB_Sekisan_Path, Timber_Lists);
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    w->Main002_Tree_Click("s0_12");
    ASSERT_EQ(Sekisan_Mode, "zaiseki");
    ASSERT_EQ(g().TextMatrix(1, Z::Col_Zaishu), QStringLiteral("桧"));
    ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
    const QString others = storedLine(DB_Sekisan_Path, 3, {}, "材積1") + storedLine(DB_Sekisan_Path, 4, {}, "材積1")
                           + storedLine(DB_Sekisan_Path, 1, {}, "材積1");
    int n = 0;
    for (const GridWindow::Column* c : Main002Columns::Zaiseki_Table().Saved_Columns()) {
        SCOPED_TRACE(c->field.toStdString());
        ++n;
        const QString before = storedLine(DB_Sekisan_Path, 2, c->field, "材積1");
        QString expected;
        switch (c->kind) {
        case GridWindow::Kind::Number:
            g().SetTextMatrix(1, c->col, QStringLiteral("%1.25").arg(n));
            expected = QStringLiteral("SELECT %1 = %2.25 FROM 材積1 WHERE ID = 2").arg(c->field).arg(n);
            break;
        case GridWindow::Kind::Money:
            g().SetTextMatrix(1, c->col, QStringLiteral("%1.5").arg(1000 + n));
            expected = QStringLiteral("SELECT %1 = %2 FROM 材積1 WHERE ID = 2").arg(c->field).arg((1000 + n) * 10000 + 5000);
            break;
        case GridWindow::Kind::Check:
            g().SetCellCheckedRange(1, c->col, 1, c->col, ob::grid::Check::Checked);
            expected = QStringLiteral("SELECT %1 = 1 FROM 材積1 WHERE ID = 2").arg(c->field);
            break;
        default:
            g().SetTextMatrix(1, c->col, QStringLiteral("変更%1").arg(n));
            expected = QStringLiteral("SELECT %1 = '変更%2' FROM 材積1 WHERE ID = 2").arg(c->field).arg(n);
            break;
        }
        ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
        EXPECT_EQ(q(expected), 1);
        EXPECT_EQ(storedLine(DB_Sekisan_Path, 2, c->field, "材積1"), before);
    }
    EXPECT_GE(n, 21);
    EXPECT_EQ(storedLine(DB_Sekisan_Path, 3, {}, "材積1") + storedLine(DB_Sekisan_Path, 4, {}, "材積1")
                  + storedLine(DB_Sekisan_Path, 1, {}, "材積1"),
              others);
}

// A save of a timber list where nothing changed writes nothing to the file
// and keeps the level totals, the parent's roll-up and the estimate totals;
// what another program wrote meanwhile is shown by the next save.
TEST_F(SaveTest, ASaveOfAnUnchangedTimberListWritesNothing)
{
    sql(DB_Sekisan_Path, Timber_Lists);
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    w->Main002_Tree_Click("s0_12");
    ASSERT_EQ(Sekisan_Mode, "zaiseki");
    ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
    const auto levelTotals = w->Calc.Level_Totals();
    EXPECT_EQ(levelTotals[1], ob::rt::Money::fromInt(300));   // 売金額 of the list's two lines
    EXPECT_EQ(yen("金額", 12), 300);
    const auto totals = Goukei_Array;
    EXPECT_EQ(totals, countedTotals(DB_Sekisan_Path, true));
    const QString parent = storedLine(DB_Sekisan_Path, 12);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(DB_Sekisan_Path.toUtf8().constData(), &raw), SQLITE_OK);
    const qint64 version = dataVersion(raw);
    int stored = 0;
    Main002::Row_Stored = [&stored](int r) { stored += r > 0 ? 1 : 0; };
    for (int i = 0; i < 2; ++i) {
        stored = 0;
        ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
        EXPECT_EQ(stored, 2);   // each row told as stored
        EXPECT_EQ(dataVersion(raw), version);
        EXPECT_EQ(w->Calc.Level_Totals(), levelTotals);
        EXPECT_EQ(Goukei_Array, totals);
        EXPECT_EQ(storedLine(DB_Sekisan_Path, 12), parent);
        EXPECT_EQ(RS_qdZaiseki1_1_FLG, 1);
        EXPECT_EQ(RS_qdZaiseki1_1.recordCount(), 4);
        EXPECT_EQ(RS_qdZaiseki1_2.recordCount(), 2);
    }
    // Another program changes the other timber list and a detail line.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE 材積1 SET 金額 = 5000000 WHERE ID = 4; UPDATE 積算2 SET 金額 = 7000000 WHERE ID = 11",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
    EXPECT_EQ(Goukei_Array[0], totals[0] + ob::rt::Money::fromInt(200 + 200));
    EXPECT_EQ(Goukei_Array, countedTotals(DB_Sekisan_Path, true));
    int found = 0;
    File2::Find_Zaiseki1_ID(4, found);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(RS_qdZaiseki1_1[QStringLiteral("金額")].money(), ob::rt::Money::fromInt(500));
    // A change typed into the list is written as before.
    g().SetTextMatrix(2, Z::Col_Kingaku, "250");
    ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
    EXPECT_EQ(yen("金額", 12), 350);
    EXPECT_EQ(Goukei_Array, countedTotals(DB_Sekisan_Path, true));
}

// The estimate totals after each save of a sequence (detail levels, grouped
// and timber levels, saves that change nothing, another program's writes, a
// change of the cost basis) are what counting every stored line gives, and
// so are the totals panel's tax and profit.
TEST_F(SaveTest, EstimateTotalsAfterEachSaveAreThoseOfAllStoredLines)
{
    sql(DB_Sekisan_Path, Timber_Lists);
    const auto settings = Loaded_Settings;
    Tax_Rate = 0.1;
    Tax_Keta = -1;      // whole yen,
    Tax_Marume = "1";   // cut off
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    auto purchase = [] { return MOption_Data[8] == "1"; };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"level 1 unchanged", [&] { w->Main002_Tree_Click("s"); ASSERT_TRUE(w->UpDate_Sekisan2_TBL()); }},
        {"level 1 amount", [&] { row(1, "基礎工事", "1234.5"); ASSERT_TRUE(w->UpDate_Sekisan2_TBL()); }},
        {"level 3", [&] {
             w->Main002_Tree_Click("s0_6_10");
             g().SetTextMatrix(1, S::Col_Kingaku, "800");
             g().SetTextMatrix(1, S::Col_Genka_Kingaku, "600");
             g().SetTextMatrix(1, S::Col_Rieki, "200");
             ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
         }},
        {"level 3 unchanged", [&] { ASSERT_TRUE(w->UpDate_Sekisan2_TBL()); }},
        {"grouped level", [&] {
             w->Main002_Tree_Click("s0_5");
             row(2, "門柱", "300");
             ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
         }},
        {"timber list", [&] {
             w->Main002_Tree_Click("s0_12");
             g().SetTextMatrix(1, Z::Col_Kingaku, "150");
             g().SetTextMatrix(1, Z::Col_Shiire_Kingaku, "120");
             g().SetTextMatrix(1, Z::Col_Saishuu_Rieki, "30");
             ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
         }},
        {"timber list unchanged", [&] { ASSERT_TRUE(w->UpDate_Zaiseki1_TBL()); }},
        {"grouped timber list", [&] { w->Main002_Tree_Click("s0_4"); ASSERT_TRUE(w->UpDate_Zaiseki1_TBL()); }},
        {"another program", [&] {
             sql(DB_Sekisan_Path, "UPDATE 積算2 SET 金額 = 9990000 WHERE ID = 3; UPDATE 材積1 SET 仕入原価金額 = 10000 WHERE ID = 4");
             ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
         }},
        {"cost basis", [&] { MOption_Data[8] = "0"; ASSERT_TRUE(w->UpDate_Zaiseki1_TBL()); }},
        {"cost basis back", [&] { MOption_Data[8] = "1"; w->Main002_Tree_Click("s"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        const auto expected = countedTotals(DB_Sekisan_Path, purchase());
        EXPECT_EQ(Goukei_Array, expected);
        EXPECT_EQ(panels[2], Modu1::Yen_Text(expected[0]));
        const auto boxes = Keisan::Goukei_Box_Texts(expected[0]);
        EXPECT_EQ(boxes[1], Modu1::Yen_Text(ob::rt::Money::fromInt(expected[0].scaled() / 100000)));
        EXPECT_EQ(boxes[3], Modu1::Yen_Text(expected[0] - expected[3]));
    }
    Loaded_Settings = settings;
}

// Timber lines whose stored values the grid does not show as they are are
// written as their rows read by a save right after loading, as detail lines are.
TEST_F(SaveTest, ASaveOfATimberListRightAfterLoadingWritesWhatTheRowsShow)
{
    sql(DB_Sekisan_Path, Timber_Lists);
    struct Case {
        const char* stored;
        const char* written;
    };
    const Case cases[] = {
        {"UPDATE 材積1 SET 材積 = 1.0 / 3 WHERE ID = 2", "SELECT 材積 = 0.333333333333333 FROM 材積1 WHERE ID = 2"},
        {"UPDATE 材積1 SET 丸太 = 2 WHERE ID = 3", "SELECT 丸太 = 1 FROM 材積1 WHERE ID = 3"},
        {"UPDATE 材積1 SET ソートNO = 7 WHERE ID = 3", "SELECT ソートNO = 2 FROM 材積1 WHERE ID = 3"},
        {"UPDATE 材積1 SET 仕入原価 = NULL WHERE ID = 2", "SELECT 仕入原価 = 0 FROM 材積1 WHERE ID = 2"},
        {"UPDATE 材積1 SET グループ = NULL WHERE ID = 2", "SELECT グループ = 0 FROM 材積1 WHERE ID = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        w->Main002_Tree_Click("s");
        sql(DB_Sekisan_Path, c.stored);
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        w->Main002_Tree_Click("s0_12");   // loads the list as stored now
        ASSERT_EQ(Sekisan_Mode, "zaiseki");
        ASSERT_TRUE(w->UpDate_Zaiseki1_TBL());
        EXPECT_EQ(q(c.written), 1);
    }
}
