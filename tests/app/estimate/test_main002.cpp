#include "../foundation/db_fixture.h"

#include "Main002.h"
#include "Main002Columns.h"

#include "File2.h"
#include "../../support/main_window_fake.h"
#include "Routines.h"

#include "forms/Runtime.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

using namespace Declare1;
using ob::forms::Answer;

namespace {

namespace S = Main002Columns::Sekisan;

// Estimate 1: level 1 holds lines 3 (below: 0_3) and 4; 0_3 holds 8
// (below: 0_3_8); 0_3_8 holds 21, whose lower level is a timber list with
// timber lines 1 (log) and 2.
const char* const Lines =
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 数量, 金額, 原価金額, 利益, 分類_2) VALUES "
    "(3, 1, '0', 1, 1, 1, 0, 0, '基礎工事', '****  小計  ****', 0, 12345670000, 10000000000, 2345670000, 5),"
    "(4, 1, '0', 1, 2, 0, 0, 0, '木工事', '', 2, 100000000, 80000000, 20000000, 0),"
    "(8, 1, '0_3', 2, 1, 1, 0, 0, '布基礎', '', 0, 0, 0, 0, 0),"
    "(21, 1, '0_3_8', 3, 1, 0, 1, 0, '土台', '', 0, 0, 0, 0, 0);"
    "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, 丸太, 材種, 厚, 幅, 長, 数量, 金額, 原価金額) VALUES "
    "(1, 1, '0_3_8_21', 4, 1, 1, '杉', 120, 0, 4, 1, 10000, 5000),"
    "(2, 1, '0_3_8_21', 4, 2, 0, '桧', 105, 105, 3, 2, 20000, 15000);";

class Main002Test : public DbFixture {
protected:
    std::unique_ptr<Main002> w;
    ob::testsupport::Main_Window_Fake mainWindow;
    std::map<int, QString>& panels = mainWindow.panels;

    void SetUp() override
    {
        DbFixture::SetUp();
        makeDatabases();
        sql(DB_Sekisan_Path, "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '新築'), (2, '空');");
        sql(DB_Sekisan_Path, Lines);
        MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "0", "0"};
        Color_No = "1";
        Goukei_Array = {};
        File1::DB_Open_RTN();
        open(1);
    }
    void TearDown() override
    {
        if (w && w->IsLoaded())
            w->Unload();
        w.reset();
        DbFixture::TearDown();
    }
    void open(int estimate)
    {
        Mitumori_No = estimate;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        Sekisan_Mode = "sekisan";
        Kaisou_Start_FLG = 1;
        Kaisou_Move = 0;
        Group_FLG = 0;
        w = std::make_unique<Main002>();
        w->resize(1200, 700);
        w->Load();
    }
    ob::grid::FlexGrid& g() { return *w->vsFlexGrid1; }
    void drillDown(int row)
    {
        g().Select(row, 1);
        w->vsFlexGrid1_DblClick();
    }
};

TEST_F(Main002Test, OpeningShowsLevelOneWithItsTotals)
{
    EXPECT_EQ(Main002_FLG, 1);
    EXPECT_EQ(Kaisou, 1);
    EXPECT_EQ(KaisouPath, "0");
    EXPECT_EQ(g().Cols(), 28);
    EXPECT_EQ(g().Rows(), 8001);
    EXPECT_EQ(g().TextMatrix(0, S::Col_Genka), "原価");
    EXPECT_EQ(g().TextMatrix(1, S::Col_ID), "3");
    EXPECT_EQ(g().TextMatrix(1, S::Col_Meishou), "基礎工事");
    EXPECT_EQ(g().TextMatrix(1, S::Col_Ko), "1");
    EXPECT_TRUE(g().TextMatrix(1, S::Col_Suuryou).isEmpty());        // 0 leaves the cell empty
    EXPECT_EQ(g().TextMatrix(2, S::Col_Suuryou), "2");
    EXPECT_EQ(g().CellCheckedAt(1, S::Col_Bunrui_2), ob::grid::Check::Checked);
    EXPECT_EQ(g().CellCheckedAt(2, S::Col_Bunrui_2), ob::grid::Check::Unchecked);
    EXPECT_EQ(w->Text1(1).text(), QStringLiteral("\u00A51,244,567"));
    EXPECT_EQ(w->Text1(0).text(), QStringLiteral("\u00A51,008,000"));
    EXPECT_EQ(w->Text1(3).text(), QStringLiteral("\u00A50"));
    EXPECT_EQ(g().TextMatrix(3, 0), "3");
    // Purchase costs off: 売単価 and the purchase-cost columns are hidden.
    for (int c : {10, 13, 14, 15, 16})
        EXPECT_EQ(g().ColWidth(c), 0) << c;
    EXPECT_FALSE(w->Text1(3).isVisibleTo(w.get()));
    EXPECT_EQ(g().BackColorFixed(), QColor(156, 206, 255));
}

TEST_F(Main002Test, ListPriceCaptionsAndPurchaseColumns)
{
    w->Unload();
    MOption_Data[7] = "1";
    MOption_Data[8] = "1";
    open(1);
    EXPECT_EQ(g().TextMatrix(0, S::Col_Genka), "定価");
    EXPECT_EQ(g().TextMatrix(0, S::Col_Rieki), "値引額");
    EXPECT_EQ(w->Label1(0).text(), "定価金額合計");
    EXPECT_EQ(w->Label1(2).text(), "値引き額合計");
    EXPECT_EQ(g().ColWidth(10), 1400);
}

TEST_F(Main002Test, DrillDownFromANewLineStoresItFirst)
{
    w->Unload();
    open(2);   // an estimate without lines
    g().SetTextMatrix(1, 2, "外構工事");
    drillDown(1);
    EXPECT_EQ(Kaisou, 2);
    const int stored = count(DB_Sekisan_Path, "SELECT MAX(ID) FROM 積算2 WHERE 名称 = '外構工事'");
    EXPECT_GT(stored, 0);
    EXPECT_EQ(KaisouPath, "0_" + QString::number(stored));
    EXPECT_EQ(Oya_KaisouPath, "0");
    EXPECT_TRUE(g().TextMatrix(1, 2).isEmpty());   // the new level is empty
    // Up again: level 1 shows the stored line.
    w->Main002_Up_Kaisou();
    EXPECT_EQ(Kaisou, 1);
    EXPECT_EQ(g().TextMatrix(1, 2), "外構工事");
    EXPECT_EQ(g().TextMatrix(1, 1), QString::number(stored));
}

// Line 4 (木工事, ¥10,000, cost ¥8,000) has no lower level yet. While its new
// lower level holds a line, the status bar counts that level's lines in
// place of the line's own amounts, as the totals do once the level is
// stored; with the level empty again the line's own amounts count again.
TEST_F(Main002Test, ANewLowerLevelsLinesTakeTheParentsPlaceInTheTotals)
{
    Rieki_Kijun = 0;
    struct Case {
        const char* what;
        bool keepLine;
        const char* amount;   // panel 2 while the level is shown, and after storing it
        const char* cost;     // panel 4
    };
    for (const Case& c : {Case{"a priced line", true, "\u00A53,753", "\u00A53,002"},
                          Case{"a name typed and taken away", false, "\u00A510,003", "\u00A58,002"}}) {
        SCOPED_TRACE(c.what);
        sql(DB_Sekisan_Path, "DELETE FROM 積算2 WHERE 階層パス = '0_4';"
                             "UPDATE 積算2 SET 子 = 0, 金額 = 100000000, 原価金額 = 80000000, 利益 = 20000000 WHERE ID = 4;");
        w->Unload();
        open(1);
        drillDown(2);
        ASSERT_EQ(KaisouPath, "0_4");
        EXPECT_EQ(panels[2], QStringLiteral("\u00A510,003"));   // line 4 itself, the timber lines ¥1 and ¥2
        g().Select(1, S::Col_Meishou);
        g().SetTextMatrix(1, S::Col_Meishou, "大工手間");
        w->vsFlexGrid1_AfterEdit(1, S::Col_Meishou);
        EXPECT_EQ(panels[2], QStringLiteral("\u00A53"));   // a line without amounts in line 4's place
        if (c.keepLine) {
            for (const auto& [col, text] : {std::pair{S::Col_Suuryou, "3"}, {S::Col_Genka, "1000"}, {S::Col_Rieki_Ritu, "20"}}) {
                g().Select(1, col);
                g().SetTextMatrix(1, col, text);
                w->vsFlexGrid1_AfterEdit(1, col);
            }
        } else {
            g().SetTextMatrix(1, S::Col_Meishou, "");
            w->vsFlexGrid1_AfterEdit(1, S::Col_Meishou);
        }
        EXPECT_EQ(panels[2], QString::fromUtf8(c.amount));
        EXPECT_EQ(panels[4], QString::fromUtf8(c.cost));
        w->Main002_Up_Kaisou();
        ASSERT_EQ(Kaisou, 1);
        EXPECT_EQ(panels[2], QString::fromUtf8(c.amount));
        EXPECT_EQ(panels[4], QString::fromUtf8(c.cost));
    }
}

// The same for a line whose new lower level is a timber list, reached from
// the tree: what the status bar shows while the list is typed is what it
// shows once the list is stored.
TEST_F(Main002Test, ANewTimberListTakesItsLinesPlaceInTheTotals)
{
    sql(DB_Sekisan_Path, "UPDATE 積算2 SET 材積_FLG = 1 WHERE ID = 4;");
    File1::Open_qdMitumori2_1();
    w->Main002_Tree_Click("s0_4");
    ASSERT_EQ(Sekisan_Mode, "zaiseki");
    EXPECT_EQ(panels[2], QStringLiteral("\u00A510,003"));
    g().Select(1, 7);
    for (const auto& [col, text] : {std::pair{2, "松"}, {5, "30"}, {6, "105"}, {9, "10"}, {11, "50000"}, {13, "20"}, {7, "4"}})
        g().SetTextMatrix(1, col, text);
    w->vsFlexGrid1_AfterEdit(1, 7);
    const QString amount = panels[2], cost = panels[4];
    EXPECT_EQ(cost, QStringLiteral("\u00A56,302"));   // the timber line's 6,300 in line 4's 8,000's place
    w->Main002_Up_Kaisou();
    ASSERT_EQ(Kaisou, 1);
    EXPECT_EQ(panels[2], amount);
    EXPECT_EQ(panels[4], cost);
}

TEST_F(Main002Test, DrillDownRefusals)
{
    // An empty row: nothing happens.
    drillDown(5);
    EXPECT_EQ(Kaisou, 1);
    EXPECT_TRUE(prompter.asked.empty());
    // A grouped level.
    Group_FLG = 1;
    drillDown(2);
    Group_FLG = 0;
    // The deepest level.
    Kaisou = 10;
    drillDown(2);
    Kaisou = 1;
    EXPECT_EQ(prompter.texts(), (QStringList{"グループ化されたデータの下位に明細の作成はできません。",
                                             "明細の階層は、最大１０階層です。"}));
    // With the level's lines closed the save opens them again and stores the
    // typed line before going down (it used to answer success and drop it).
    prompter.asked.clear();
    File1::Close_qdMitumori2_2();
    g().SetTextMatrix(3, S::Col_Meishou, "未保存");
    drillDown(3);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 積算2 WHERE 名称 = '未保存' AND ソートNO = 3"), 1);
    EXPECT_EQ(Kaisou, 2);
}

TEST_F(Main002Test, TreeJumpToATimberListAndUpAgain)
{
    w->Main002_Tree_Click("s0_3_8_21");
    EXPECT_EQ(Kaisou, 4);
    EXPECT_EQ(Sekisan_Mode, "zaiseki");
    EXPECT_EQ(g().Cols(), 30);
    EXPECT_EQ(g().TextMatrix(1, 2), "杉");
    EXPECT_EQ(g().CellCheckedAt(1, 4), ob::grid::Check::Checked);
    EXPECT_EQ(g().Row(), 1);   // on the first line's 材種, where typing goes
    EXPECT_EQ(g().Col(), 2);
    EXPECT_EQ(Oya_KaisouPath, "0_3_8");
    w->Main002_Up_Kaisou();
    EXPECT_EQ(Sekisan_Mode, "sekisan");
    EXPECT_EQ(Kaisou, 3);
    EXPECT_EQ(KaisouPath, "0_3_8");
    EXPECT_EQ(Oya_KaisouPath, "0_3");
    EXPECT_EQ(g().TextMatrix(1, 2), "土台");
    w->Main002_Up_Kaisou();
    EXPECT_EQ(Kaisou, 2);
    EXPECT_EQ(KaisouPath, "0_3");
    EXPECT_EQ(Oya_KaisouPath, "0");
    w->Main002_Tree_Click("s");
    EXPECT_EQ(Kaisou, 1);
    EXPECT_EQ(g().TextMatrix(2, 2), "木工事");
    // Drill-down into a line whose lower level is a timber list.
    w->Main002_Tree_Click("s0_3_8");
    drillDown(1);
    EXPECT_EQ(Sekisan_Mode, "zaiseki");
    EXPECT_EQ(KaisouPath, "0_3_8_21");
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 材積1 WHERE 階層パス = '0_3_8_21'"), 2);
}

TEST_F(Main002Test, UpFromLevelOneClosesTheScreen)
{
    g().SetTextMatrix(3, 2, "新しい行");
    w->Main002_Up_Kaisou();
    EXPECT_EQ(Main002_FLG, 0);
    EXPECT_EQ(Kaisou, 0);
    EXPECT_TRUE(KaisouPath.isEmpty());
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 積算2 WHERE 名称 = '新しい行' AND ソートNO = 3"), 1);
}

TEST_F(Main002Test, ALevelLargerThanTheGridOpensReadOnly)
{
    sql(DB_Sekisan_Path,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8001) "
        "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 名称) SELECT 1, '0_4', 2, i, 'x' || i FROM n;");
    File1::Open_qdMitumori2_1();
    w->Main002_Tree_Click("s0_4");
    EXPECT_EQ(prompter.texts(), QStringList{"この階層の明細は 8000 行を超えているため、先頭の 8000 行だけを表示します。\r\n"
                                            "この階層は変更できません。"});
    EXPECT_EQ(Kaisou, 2);
    EXPECT_EQ(KaisouPath, "0_4");
    EXPECT_TRUE(w->Read_Only());
    EXPECT_EQ(g().TextMatrix(1, 2), "x1");
    EXPECT_EQ(g().TextMatrix(8000, 2), "x8000");
    // Nothing changes it: no typing, no insert, no delete.
    prompter.asked.clear();
    bool cancel = false;
    w->vsFlexGrid1_BeforeEdit(5, 2, cancel);
    EXPECT_TRUE(cancel);
    g().Select(5, 2);
    w->Main002_AddItem();
    w->Main002_RemoveItem();
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(g().TextMatrix(5, 2), "x5");
    // Leaving it stores nothing and loses no line.
    w->Main002_Tree_Click("s");
    EXPECT_FALSE(w->Read_Only());
    EXPECT_EQ(g().TextMatrix(1, 2), "基礎工事");
    w->Unload();
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_4'"), 8001);
}

TEST_F(Main002Test, EditCheckByRowKind)
{
    g().SetTextMatrix(3, S::Col_Meishou, "複合");
    g().SetTextMatrix(3, S::Col_Ko, "2");
    g().SetTextMatrix(4, S::Col_Meishou, "普通");
    g().SetTextMatrix(4, S::Col_Kikaku, "****  小計  ****");   // typed text makes no subtotal line
    struct Case {
        int row, col;
        bool cancel, editable;
    };
    const Case cases[] = {
        {1, 2, false, true},  {1, 17, false, true}, {1, 5, true, false},  {1, 3, true, false},  {1, 7, false, false},
        {3, 5, false, true},  {3, 4, false, true},  {3, 20, false, true}, {3, 6, true, false},  {3, 8, true, false},
        {4, 6, false, true},  {4, 13, false, true}, {4, 1, true, false},  {4, 11, false, false},
    };
    for (const Case& c : cases) {
        bool cancel = false;
        g().SetEditable(true);
        w->vsFlexGrid1_BeforeEdit(c.row, c.col, cancel);
        EXPECT_EQ(cancel, c.cancel) << c.row << "," << c.col;
        if (!c.cancel) {
            EXPECT_EQ(g().Editable(), c.editable) << c.row << "," << c.col;
        }
    }
    Tanni_List[0] = " 式 ";
    Tanni_List[1] = "m";
    Tanni_Count = 1;
    bool cancel = false;
    w->vsFlexGrid1_BeforeEdit(4, S::Col_Tanni, cancel);
    EXPECT_EQ(g().ComboList(), "|式|m");
}

TEST_F(Main002Test, AfterEditCalculatesTheCurrentRow)
{
    Rieki_Kijun = 0;
    g().Select(3, S::Col_Suuryou);
    g().SetTextMatrix(3, S::Col_Meishou, "新規");
    g().SetTextMatrix(3, S::Col_Suuryou, "3");
    w->vsFlexGrid1_AfterEdit(3, S::Col_Suuryou);
    g().SetTextMatrix(3, S::Col_Genka, "1000");
    w->vsFlexGrid1_AfterEdit(3, S::Col_Genka);
    g().SetTextMatrix(3, S::Col_Rieki_Ritu, "20");
    w->vsFlexGrid1_AfterEdit(3, S::Col_Rieki_Ritu);
    EXPECT_EQ(g().TextMatrix(3, S::Col_Tanka), "1250");
    EXPECT_EQ(g().TextMatrix(3, S::Col_Kingaku), "3750");
    EXPECT_EQ(w->Text1(1).text(), QStringLiteral("\u00A51,248,317"));
    EXPECT_EQ(panels[2], QStringLiteral("\u00A53,750"));   // the estimate total moved by the line
    // While the program holds the grid busy, nothing is calculated.
    w->Grid_Busy_FLG = 1;
    g().SetTextMatrix(3, S::Col_Suuryou, "4");
    w->vsFlexGrid1_AfterEdit(3, S::Col_Suuryou);
    w->Grid_Busy_FLG = 0;
    EXPECT_EQ(g().TextMatrix(3, S::Col_Kingaku), "3750");
}

TEST_F(Main002Test, GridCommandsOnTheDetailGrid)
{
    int last = 0;
    g().SetTextMatrix(25, S::Col_Meishou, "下の行");
    w->Main002_Search_Last_Row(last);
    EXPECT_EQ(last, 26);
    // Cut and paste are refused on lines that head a lower level.
    g().Select(1, S::Col_Meishou, 2, S::Col_Kikaku);
    w->Main002_Set_Clipboard(2);
    ob::forms::Clipboard::SetText("a\tb\r\n");
    g().Select(1, S::Col_Meishou);
    w->Main002_Get_Clipboard();
    EXPECT_EQ(prompter.texts(), (QStringList{"このデータは、切り取り出来ません。\r\n(行削除は可能です。)",
                                             "下位データを有するデータ上への、コピーは出来ません。\r\nコピー先の選択を変更して下さい。"}));
    EXPECT_EQ(g().TextMatrix(1, S::Col_Meishou), "基礎工事");
    // A paste whose text runs into such a line is refused as well.
    g().Select(4, S::Col_Meishou);
    ob::forms::Clipboard::SetText("a\r\n");
    w->Main002_Get_Clipboard();
    EXPECT_EQ(g().TextMatrix(4, S::Col_Meishou), "a");
    // Deleting a stored line deletes its record.
    prompter.answers.push_back(Answer::OK);
    g().Select(2, S::Col_Meishou);
    w->Main002_RemoveItem();
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 積算2 WHERE ID = 4"), 0);
    EXPECT_EQ(g().TextMatrix(2, S::Col_Meishou), "");
}

} // namespace

namespace {

TEST_F(Main002Test, MainWindowReachesTheGridRoutinesByName)
{
    Detail_Routines::Register();
    g().SetTextMatrix(5, 2, "a");
    g().SetTextMatrix(5, 3, " b ");
    g().SetTextMatrix(6, 2, "c");
    g().SetTextMatrix(6, 3, "d");
    g().Select(5, 2, 6, 3);
    EXPECT_TRUE(Routines::Call("Main002_Set_Clipboard", {1}));
    EXPECT_EQ(ob::forms::Clipboard::GetText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    g().SetTextMatrix(25, 2, "x");
    QVariant last;
    EXPECT_TRUE(Routines::Call("Main002_Search_Last_Row", {}, &last));
    EXPECT_EQ(last.toInt(), 26);
    EXPECT_TRUE(Routines::Call("Main002_Move_Last_Row"));
    EXPECT_EQ(g().Row(), 25);
    EXPECT_TRUE(Routines::Call("Main002.Main002_Up_Kaisou"));
    EXPECT_EQ(Main002_FLG, 0);
    EXPECT_EQ(Main002::Instance(), nullptr);
}

} // namespace

namespace {

TEST_F(Main002Test, EmptyAndGroupedLevels)
{
    // An empty level: boxes empty, not grouped.
    Group_FLG = 1;
    w->Main002_Tree_Click("s0_4");
    EXPECT_EQ(Group_FLG, 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(w->Text1(k).text().isEmpty()) << k;
    // A level whose first line is grouped loads as grouped, with the grouping colour.
    sql(DB_Sekisan_Path, "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, グループ, 名称) VALUES "
                         "(90, 1, '0_4', 2, 1, 1, 'g1'), (91, 1, '0_4', 2, 2, 0, 'g2');");
    File1::Open_qdMitumori2_1();
    mainWindow.checked.clear();
    w->Main002_Tree_Click("s0_4");
    const bool checked = mainWindow.checked[QStringLiteral("mnuOGroup")];
    EXPECT_EQ(Group_FLG, 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(g().BackColorFixed(), QColor(128, 255, 128));
    EXPECT_EQ(w->Text1(1).text(), QStringLiteral("\u00A50"));
    // No level below a line of a grouped level.
    drillDown(1);
    EXPECT_EQ(prompter.texts(), QStringList{"グループ化されたデータの下位に明細の作成はできません。"});
}

TEST_F(Main002Test, RowHeightsFollowTheResizedRow)
{
    g().SetRowHeight(3, 200);
    w->vsFlexGrid1_AfterUserResize(3, 0);
    EXPECT_EQ(g().RowHeight(1), 300);
    EXPECT_EQ(g().RowHeight(7000), 300);
    g().SetRowHeight(3, 600);
    w->vsFlexGrid1_AfterUserResize(3, 0);
    EXPECT_EQ(g().RowHeight(1), 600);
    w->vsFlexGrid1_AfterUserResize(-1, 4);   // a column: nothing
    EXPECT_EQ(g().RowHeight(2), 600);
}

TEST_F(Main002Test, TimberEditKeepsTheCursorAndComputes)
{
    w->Main002_Tree_Click("s0_3_8_21");
    g().Select(3, 7);
    g().SetTextMatrix(3, 2, "松");
    g().SetTextMatrix(3, 5, "30");
    g().SetTextMatrix(3, 6, "105");
    g().SetTextMatrix(3, 9, "10");
    g().SetTextMatrix(3, 11, "50000");
    g().SetTextMatrix(3, 13, "20");
    g().SetTextMatrix(3, 7, "4");
    w->vsFlexGrid1_AfterEdit(3, 7);
    EXPECT_EQ(g().TextMatrix(3, 8), ".0126");
    EXPECT_EQ(g().TextMatrix(3, 10), ".126");
    EXPECT_EQ(g().DisplayText(3, 12), "6,300");
    EXPECT_EQ(g().Row(), 3);
    EXPECT_EQ(g().Col(), 7);
    EXPECT_EQ(w->Grid_Busy_FLG, 0);
    // Leaving the list stores the new timber line.
    w->Main002_Up_Kaisou();
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 材積1 WHERE 材種 = '松' AND 原価金額 = 63000000"), 1);
}

TEST_F(Main002Test, SubtotalLinesAreKnownByTheirKoNotTheirText)
{
    g().SetTextMatrix(3, S::Col_Meishou, "普通");
    g().SetTextMatrix(3, S::Col_Kikaku, "****  小計  ****");   // typed by the user
    g().SetTextMatrix(4, S::Col_Meishou, "複合");
    g().SetTextMatrix(4, S::Col_Ko, "2");                 // a composite item
    ob::forms::Clipboard::SetText("x\r\n");
    g().Select(3, S::Col_Meishou);
    w->Main002_Get_Clipboard();
    EXPECT_EQ(g().TextMatrix(3, S::Col_Meishou), "x");
    g().Select(4, S::Col_Meishou);
    w->Main002_Get_Clipboard();
    EXPECT_EQ(g().TextMatrix(4, S::Col_Meishou), "複合");
    EXPECT_EQ(prompter.asked.size(), 1u);
}

} // namespace

#include "grid_typing.h"

namespace {

using ob::testsupport::typeInto;

TEST_F(Main002Test, TypedLineIsCalculatedAndRefusedCellsStayUnchanged)
{
    Rieki_Kijun = 0;
    w->show();
    QApplication::processEvents();
    typeInto(g(), 3, 2, "abc");
    typeInto(g(), 3, 5, "3");
    typeInto(g(), 3, 6, "1000");
    typeInto(g(), 3, 8, "20");
    EXPECT_EQ(g().TextMatrix(3, S::Col_Meishou), "abc");
    EXPECT_EQ(g().TextMatrix(3, S::Col_Tanka), "1250");
    EXPECT_EQ(g().TextMatrix(3, S::Col_Kingaku), "3750");
    EXPECT_EQ(g().TextMatrix(3, 0), "3");
    // The quantity of a subtotal line cannot be typed; a computed column neither.
    typeInto(g(), 1, 5, "9");
    EXPECT_TRUE(g().TextMatrix(1, S::Col_Suuryou).isEmpty());
    typeInto(g(), 3, 11, "9");
    EXPECT_EQ(g().TextMatrix(3, S::Col_Kingaku), "3750");
}

TEST_F(Main002Test, ATypedUnitIsTakenOnEnterAsItStands)
{
    Tanni_List[0] = "m2";
    Tanni_List[1] = "m";
    Tanni_List[2] = "本";
    Tanni_Count = 2;
    w->show();
    QApplication::processEvents();
    const std::pair<const char*, const char*> cases[] = {{"m2", "m2"}, {"m", "m"}, {"M2", "M2"}, {"kg", "kg"}};
    for (auto [typed, taken] : cases) {
        ob::testsupport::typeKeys(g(), 3, S::Col_Tanni, QString::fromUtf8(typed));
        EXPECT_FALSE(g().IsEditing()) << typed;
        EXPECT_EQ(g().TextMatrix(3, S::Col_Tanni), QString::fromUtf8(taken)) << typed;
    }
}

} // namespace

#include "ime/Ime.h"

namespace {

TEST_F(Main002Test, InputMethodAndListsByColumn)
{
    struct Case {
        int flag1, flag3, col;
        bool open;
    };
    for (const Case& c : {Case{0, 0, 2, true}, Case{1, 0, 2, false}, Case{0, 1, 17, false}, Case{0, 0, 17, true}}) {
        IME_OFF_FLG1 = c.flag1;
        IME_OFF_FLG3 = c.flag3;
        g().Select(2, c.col);
        w->vsFlexGrid1_RowColChange();
        EXPECT_EQ(ob::ime::ImeIsOpen(&g()), c.open) << c.col;
    }
    // 備考 of a subtotal line follows the name column's switch.
    IME_OFF_FLG1 = 1;
    IME_OFF_FLG3 = 0;
    bool cancel = false;
    w->vsFlexGrid1_BeforeEdit(1, 17, cancel);
    EXPECT_FALSE(ob::ime::ImeIsOpen(&g()));
    IME_OFF_FLG1 = 0;
    // The timber grade column offers the grade list and accepts typing.
    Toukyu_List[0] = "特一";
    Toukyu_List[1] = "一等";
    Toukyu_Count = 1;
    w->Main002_Tree_Click("s0_3_8_21");
    w->vsFlexGrid1_BeforeEdit(1, 3, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(g().ComboList(), "|特一|一等");
    w->vsFlexGrid1_BeforeEdit(1, 10, cancel);   // 材積合計: display only
    EXPECT_FALSE(g().Editable());
}

} // namespace

#include "ime_typing.h"

#include <QInputMethodEvent>
#include <QTest>

#include <cstdio>

namespace {

// Every cell that takes text, asked as the input method asks it after the
// user enters it: the grid after a click or Tab, the editor once it opens.
// A column with no switch of its own is closed; a name, 規格・仕様 or remarks
// column is open while its option is off. The texts of a line that stands
// for a lower level follow the name column's option.
TEST_F(Main002Test, EveryCellAnswersTheInputMethodByItsColumnsSwitch)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto set = [](int name, int spec, int remarks) {
        IME_OFF_FLG1 = name, IME_OFF_FLG2 = spec, IME_OFF_FLG3 = remarks;
    };
    auto own = [](int name, int spec, int remarks) {
        return [=](int c) { return c == name ? 1 : c == spec ? 2 : c == remarks ? 3 : 0; };
    };
    // A subtotal line edits only its name and remarks, both by the name
    // option, and the grid answers so from the moment the cell is entered.
    auto subtotal = [](int c) { return c == S::Col_Meishou || c == S::Col_Bikou ? 1 : 0; };
    using ob::testsupport::expectCellsFollowTheirSwitches;
    const auto detail = own(S::Col_Meishou, S::Col_Kikaku, S::Col_Bikou);
    expectCellsFollowTheirSwitches(g(), 2, set, detail, detail, "plain line");
    expectCellsFollowTheirSwitches(g(), 1, set, subtotal, subtotal, "subtotal line");
    // A composite item edits its three texts by the name option.
    g().SetTextMatrix(3, S::Col_Ko, "2");
    auto composite = [](int c) { return c == S::Col_Meishou || c == S::Col_Kikaku || c == S::Col_Bikou ? 1 : 0; };
    expectCellsFollowTheirSwitches(g(), 3, set, composite, composite, "composite item");
    w->Main002_Tree_Click("s0_3_8_21");
    const auto timber = own(2, -1, 22);
    expectCellsFollowTheirSwitches(g(), 1, set, timber, timber, "timber line");
}

// A word composed in 名称 of an empty line and not yet committed, then a
// click on another cell: the word is the line's, once, and the level save
// stores it. The editor is opened by the word's first key (the grid keeps
// the focus and hands the composition on, as under a real input method) or
// by F2 first.
TEST_F(Main002Test, AWordBeingComposedIsKeptWhenAnotherCellIsClicked)
{
    using namespace ob::testsupport;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    IME_OFF_FLG1 = 0;
    struct Case {
        Cell_Opening how;
        int row, clickRow, clickCol;
        const char* word;
    } cases[] = {
        {Cell_Opening::First_Key, 2, 2, S::Col_Kikaku, "ゆか"},
        {Cell_Opening::First_Key, 3, 5, S::Col_Meishou, "かべ"},
        {Cell_Opening::F2, 4, 4, S::Col_Kikaku, "はり"},
    };
    for (const Case& c : cases) {
        const QString word = QString::fromUtf8(c.word);
        ASSERT_TRUE(imeComposeInCell(g(), c.row, S::Col_Meishou, word, c.how)) << c.word;
        clickCell(g(), c.clickRow, c.clickCol);
        EXPECT_EQ(g().Row(), c.clickRow) << c.word;
        EXPECT_EQ(g().Col(), c.clickCol) << c.word;
        EXPECT_EQ(g().TextMatrix(c.row, S::Col_Meishou), word);
    }
    EXPECT_TRUE(g().TextMatrix(5, S::Col_Meishou).isEmpty());
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    for (const Case& c : cases)
        EXPECT_EQ(count(DB_Sekisan_Path,
                        QStringLiteral("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '%1'").arg(QString::fromUtf8(c.word))),
                  1)
            << c.word;
}

// 名称 of a line, not edited, typed as a Japanese user types it: ゆか
// converted to 床, then かべ at once (its first key commits 床), Enter,
// Enter. Every key is the line's, whichever way the input method delivers
// that commit, and the level save stores it.
TEST_F(Main002Test, AWordTypedStraightAfterAConversionKeepsEveryKey)
{
    using namespace ob::testsupport;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    IME_OFF_FLG1 = 0;
    const struct {
        Implicit_Commit shape;
        int row;
    } cases[] = {{Implicit_Commit::Commit_Then_Composition, 2}, {Implicit_Commit::One_Event, 3}};
    for (const auto& c : cases) {
        imeSetImplicitCommit(c.shape);
        const QString typed = imeTypeSentence(g(), c.row, S::Col_Meishou, {{"yuka", "床"}, {"kabe"}});
        EXPECT_EQ(typed, QStringLiteral("床ｋａｂｅ"));
        EXPECT_EQ(g().TextMatrix(c.row, S::Col_Meishou), typed) << int(c.shape);
        EXPECT_FALSE(g().IsEditing()) << int(c.shape);
    }
    imeSetImplicitCommit(Implicit_Commit::Commit_Then_Composition);
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 積算2 WHERE 名称 = '床ｋａｂｅ'"), 2);
}

// With 名称・材種欄 OFF every key of a name goes into the cell as typed, the
// first (which opens the editor) and the rest alike; with it on, every key
// is composed.
TEST_F(Main002Test, TheNameOptionOffLeavesNoKeyToTheInputMethod)
{
    using namespace ob::testsupport;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    struct Case {
        int flag;
        int row;
        const char* stored;
    } cases[] = {{1, 3, "kabe"}, {0, 4, "ｋａｂｅ"}};
    for (const Case& c : cases) {
        IME_OFF_FLG1 = c.flag;
        imeClear();
        g().setFocus();
        g().Select(c.row, S::Col_Kikaku);
        QTest::keyClick(&g(), Qt::Key_Tab, Qt::ShiftModifier);   // into 名称 of the row
        ASSERT_EQ(g().Col(), S::Col_Meishou);
        imeType(QStringLiteral("kabe"));
        imeEnter();
        imeEnter();   // nothing is composed now: the editor takes Enter
        EXPECT_FALSE(g().IsEditing());
        EXPECT_EQ(g().TextMatrix(c.row, S::Col_Meishou), QString::fromUtf8(c.stored)) << c.flag;
    }
    IME_OFF_FLG1 = 0;
}

} // namespace

namespace {

// Under the real Japanese input method (tools/ime/live-check.sh): a word
// composed in 名称 stays in its cell when another cell is clicked, and is
// stored; with 名称・材種欄 OFF every key goes into the cell as typed; with
// it on, a name typed straight into the grid is composed whole.
TEST_F(Main002Test, LiveNamesUnderTheInputMethod)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto centre = [&](int r, int c) { return g().visualRect(g().model()->index(r - 1, c - 1)).center(); };
    auto type = [](const char* keys) {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QString::fromUtf8(keys)});
    };
    auto key = [](const char* k) { return xdotool({QStringLiteral("key"), QString::fromUtf8(k)}); };
    IME_OFF_FLG1 = 0;
    g().setFocus();
    g().ShowCell(2, S::Col_Meishou);
    QTest::mouseClick(g().viewport(), Qt::LeftButton, {}, centre(2, S::Col_Meishou));
    QTest::keyClick(&g(), Qt::Key_F2);
    ASSERT_TRUE(g().IsEditing());
    g().Editor()->setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(w.get()));
    // Composed, not committed; then a click on the cell below.
    ASSERT_TRUE(key("ctrl+a"));
    ASSERT_TRUE(type("kabe"));
    QTest::qWait(800);
    QTest::mouseClick(g().viewport(), Qt::LeftButton, {}, centre(3, S::Col_Meishou));
    QTest::qWait(1500);
    std::printf("名称 of row 2 after the click: [%s]; row 3: [%s]; editing: %d\n",
                qPrintable(g().TextMatrix(2, S::Col_Meishou)), qPrintable(g().TextMatrix(3, S::Col_Meishou)),
                int(g().IsEditing()));
    EXPECT_EQ(g().TextMatrix(2, S::Col_Meishou), QStringLiteral("かべ"));
    EXPECT_TRUE(g().TextMatrix(3, S::Col_Meishou).isEmpty());   // committed once, into its own cell
    EXPECT_FALSE(g().IsEditing());
    // Option off: every key as typed, the first included.
    IME_OFF_FLG1 = 1;
    g().Select(4, S::Col_Kikaku);
    QTest::keyClick(&g(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::qWait(300);
    ASSERT_TRUE(type("kabe"));
    ASSERT_TRUE(key("Return"));
    QTest::qWait(800);
    // Option on: typed straight into the grid, composed whole.
    IME_OFF_FLG1 = 0;
    g().Select(5, S::Col_Kikaku);
    QTest::keyClick(&g(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::qWait(300);
    ASSERT_TRUE(type("kabe"));
    ASSERT_TRUE(key("Return"));   // the input method commits
    QTest::qWait(500);
    ASSERT_TRUE(key("Return"));   // the cell takes it
    QTest::qWait(800);
    std::printf("名称 of row 4 (option off): [%s]; row 5 (option on): [%s]\n", qPrintable(g().TextMatrix(4, S::Col_Meishou)),
                qPrintable(g().TextMatrix(5, S::Col_Meishou)));
    EXPECT_EQ(g().TextMatrix(4, S::Col_Meishou), QStringLiteral("kabe"));
    EXPECT_EQ(g().TextMatrix(5, S::Col_Meishou), QStringLiteral("かべ"));
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 積算2 WHERE ID = 4 AND 名称 = 'かべ'"), 1);
}

// Under the real Japanese input method (tools/ime/live-check.sh): the first
// word of an empty line, typed straight into 名称 (not editing: the grid
// keeps the focus while the word is composed), then a click on another cell
// of the same line or of another line. Each word is its line's, once, and
// the level save stores it.
TEST_F(Main002Test, LiveTheFirstWordOfALineIsKeptWhenAnotherCellIsClicked)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto centre = [&](int r, int c) { return g().visualRect(g().model()->index(r - 1, c - 1)).center(); };
    IME_OFF_FLG1 = 0;
    g().setFocus();
    g().ShowCell(3, S::Col_Meishou);
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(w.get()));
    const struct {
        int row, clickRow, clickCol;
        const char* keys;
        const char* word;
    } cases[] = {{3, 3, S::Col_Kikaku, "yuka", "ゆか"},
                 {4, 4, S::Col_Genka_Kingaku, "kabe", "かべ"},
                 {5, 7, S::Col_Meishou, "hari", "はり"}};
    for (const auto& c : cases) {
        QTest::mouseClick(g().viewport(), Qt::LeftButton, {}, centre(c.row, S::Col_Meishou));
        QTest::qWait(300);
        const bool editingBefore = g().IsEditing();
        const QString before = g().TextMatrix(c.row, S::Col_Meishou);
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QString::fromLatin1(c.keys)}));
        QTest::qWait(800);
        QTest::mouseClick(g().viewport(), Qt::LeftButton, {}, centre(c.clickRow, c.clickCol));
        QTest::qWait(1200);
        std::printf("%s typed into 名称 of row %d (editing before: %d, text before: [%s]), then a click on row %d column %d: "
                    "名称 [%s], the clicked cell [%s]\n",
                    c.keys, c.row, int(editingBefore), qPrintable(before), c.clickRow, c.clickCol,
                    qPrintable(g().TextMatrix(c.row, S::Col_Meishou)), qPrintable(g().TextMatrix(c.clickRow, c.clickCol)));
        EXPECT_FALSE(editingBefore);
        EXPECT_TRUE(before.isEmpty());
        EXPECT_EQ(g().TextMatrix(c.row, S::Col_Meishou), QString::fromUtf8(c.word));
        if (c.clickCol == S::Col_Meishou)
            EXPECT_TRUE(g().TextMatrix(c.clickRow, c.clickCol).isEmpty());
    }
    if (g().IsEditing())
        QTest::keyClick(g().Editor(), Qt::Key_Escape);
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    for (const auto& c : cases) {
        const int stored = count(DB_Sekisan_Path, QStringLiteral("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '%1'")
                                                      .arg(QString::fromUtf8(c.word)));
        std::printf("stored in 積算2: %d line(s) named [%s]\n", stored, c.word);
        EXPECT_EQ(stored, 1) << c.word;
    }
}

// Under the real Japanese input method (tools/ime/live-check.sh): a word
// typed at once into a level F12 opened, and into the level 上位 comes back
// to (the name of the line left), is composed whole into its line's name.
TEST_F(Main002Test, LiveAWordTypedAtOnceIntoALevelJustOpened)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    IME_OFF_FLG1 = 0;
    g().setFocus();
    g().Select(2, S::Col_Meishou);   // 木工事, line 4
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(w.get()));
    const struct {
        const char* key;
        int level, row;
        const char* keys;
        const char* word;
    } steps[] = {{"F12", 2, 1, "yuka", "ゆか"}, {"上位", 1, 2, "kabe", "かべ"}};
    for (const auto& s : steps) {
        if (s.level == 1)
            w->Main002_Up_Kaisou();   // the main window's key, which this window alone has not
        else
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(s.key)}));
        QTest::qWait(800);
        ASSERT_EQ(Kaisou, s.level) << s.key;
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QString::fromLatin1(s.keys)}));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));   // the input method commits
        QTest::qWait(500);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));   // the cell takes it
        QTest::qWait(800);
        std::printf("%s, then %s typed at once: 名称 of row %d [%s]\n", s.key, s.keys, s.row,
                    qPrintable(g().TextMatrix(s.row, S::Col_Meishou)));
        EXPECT_EQ(g().TextMatrix(s.row, S::Col_Meishou), QString::fromUtf8(s.word)) << s.key;
    }
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 積算2 WHERE 階層パス = '0_4' AND 名称 = 'ゆか'"), 1);
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT COUNT(*) FROM 積算2 WHERE ID = 4 AND 名称 = 'かべ'"), 1);
}

// Under the real Japanese input method (tools/ime/live-check.sh): 名称 of an
// empty line, not edited, then yuka Space kabe Enter Enter: the line holds
// ゆか's conversion and かべ, once, and the level save stores it.
TEST_F(Main002Test, LiveAWordTypedStraightAfterAConversionKeepsEveryKey)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    IME_OFF_FLG1 = 0;
    g().setFocus();
    g().ShowCell(6, S::Col_Meishou);
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(w.get()));
    clickCell(g(), 6, S::Col_Meishou);
    QTest::qWait(300);
    ASSERT_FALSE(g().IsEditing());
    ASSERT_TRUE(g().TextMatrix(6, S::Col_Meishou).isEmpty());
    ASSERT_TRUE(liveTypeKeys(QStringLiteral("yuka <space> kabe <Return> <Return>")));
    QTest::qWait(500);
    const QString name = g().TextMatrix(6, S::Col_Meishou);
    ASSERT_TRUE(w->UpDate_Sekisan2_TBL());
    const int stored = count(DB_Sekisan_Path, QStringLiteral("SELECT COUNT(*) FROM 積算2 WHERE 名称 = '%1'").arg(name));
    std::printf("yuka Space kabe Enter Enter in 名称 of row 6: [%s]; stored in 積算2: %d line(s)\n", qPrintable(name), stored);
    EXPECT_TRUE(name.endsWith(QStringLiteral("かべ"))) << qPrintable(name);
    EXPECT_GT(name.size(), 2);
    EXPECT_EQ(stored, 1);
}

} // namespace
