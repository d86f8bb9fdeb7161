// What the customer reads adds up: an estimate of three levels edited
// through the program's main window, the level left every way a user
// leaves one, and after each the subtotal lines of every level, the
// estimate totals and the table the documents read agree with the lines;
// 再計算 mends an estimate whose subtotals were left stale and says how
// many lines it corrected.
#include "../frame/FrameTestSupport.h"

#include "Estimate_Routines.h"
#include "File1.h"
#include "File2.h"
#include "Jikkou1.h"
#include "Keisan_Shoukei.h"
#include "Main001.h"
#include "Main002.h"
#include "Main002Columns.h"
#include "RoutineNames.h"
#include "SheetTable.h"
#include "Windows.h"

#include "forms/Runtime.h"
#include "grid/FlexGrid.h"
#include "grid_typing.h"
#include "runtime/text.h"
#include "../../support/subtotal_check.h"
#include "bath_estimate.h"

#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

using namespace Declare1;
using ob::testsupport::Stale_Subtotals;
using ob::testsupport::Stored_Amount;
using ob::testsupport::typeInto;
using bath_estimate::Exec;

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;

struct Context {
    const char* name;
    const char* node;   // the tree node of the level edited
    int row, col;       // the cell typed into
    const char* typed;
};
const Context Contexts[] = {
    {"detail level", "s0_1_2", 1, S::Col_Suuryou, "6"},
    {"timber list", "s0_1_5", 1, Z::Col_Suuryou, "3"},
    {"grouped level", "s0_1_6", 1, S::Col_Suuryou, "2"},
};

class SubtotalsFrame : public bath_estimate::Frame {
protected:
    ob::forms::ScriptedPrompter prompter;
    int printAsked = 0;

    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        Estimate_Routines::Register();
        Detail_Routines::Register();
        // The document selection stands in for the print dialogs: the print
        // command reaches it once the table is built.
        Routines::Register(QStringLiteral("PFont1.Show"), [this](const QVariantList&) {
            ++printAsked;
            return QVariant();
        });
        main->show();
        QApplication::processEvents();
        restoreEstimate();
        ASSERT_TRUE(Stale_Subtotals(DB_Sekisan_Path, 1).isEmpty()) << Stale_Subtotals(DB_Sekisan_Path, 1).join(u'\n').toStdString();
    }
    void TearDown() override
    {
        Close_Header_And_Table();
        FrameTest::TearDown();
    }
    // Estimate 1 as the fixture has it, its rates as the rule gives them.
    void restoreEstimate()
    {
        Write_Estimate();
        Mitumori_No = 1;
        Keisan::Mend_Subtotals();
        Mitumori_No = 0;
    }
    // The level-1 grid row holding a name.
    int rowOf(const QString& name)
    {
        for (int r = 1; r < 20; ++r)
            if (grid().TextMatrix(r, S::Col_Meishou) == name)
                return r;
        return -1;
    }
    // The sum of the stored 金額 of the level-1 lines, in yen.
    double levelOneAmount() { return Stored_Amount(DB_Sekisan_Path, 1) + Stored_Amount(DB_Sekisan_Path, 7); }
};

struct Way {
    const char* name;
    std::function<void(const Context&)> leave;
};

// Each way of leaving the level that was edited, by context: every head
// of the estimate then adds up to its level, 浴室工事 took the change and
// the estimate totals count what level 1 shows.
TEST_F(SubtotalsFrame, EveryWayOfLeavingALevelCarriesItsChangeToLevelOne)
{
    const Way ways[] = {
        {"tree jump to 内訳明細", [this](const Context&) { tree("s"); }},
        {"tree jump one level up", [this](const Context&) { tree("s0_1"); }},
        {"tree jump to another level of level 3",
         [this](const Context& c) { tree(std::string(c.node) == "s0_1_2" ? "s0_1_6" : "s0_1_2"); }},
        {"上位", [this](const Context&) { click(main->Command2(2)); }},
        {"closing the screen", [this](const Context&) { tree("k"); }},
        {"表紙", [this](const Context&) { click(main->Command2(0)); }},
        {"一覧", [this](const Context&) { click(main->Command2(3)); }},
        {"the print command",
         [this](const Context&) {
             main->Text1(0).setText(QStringLiteral("3,000,000"));
             main->Command1_Click();
             prompter.answers = {ob::forms::Answer::OK};   // the table's question on grouped lines
             main->mnuFPrint_Click();
             QApplication::processEvents();
         }},
    };
    for (const Context& c : Contexts) {
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            restoreEstimate();
            Open_Detail();
            const double before = Stored_Amount(DB_Sekisan_Path, 1);
            tree(c.node);
            ASSERT_EQ(Kaisou, 3);
            typeInto(grid(), c.row, c.col, QString::fromLatin1(c.typed));
            w.leave(c);
            EXPECT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).join(u'\n').toStdString(), "");
            EXPECT_NE(Stored_Amount(DB_Sekisan_Path, 1), before) << "浴室工事 took the change";
            if (Main001_FLG == 1)
                EXPECT_EQ(Goukei_Array[0], ob::rt::Money::fromDouble(levelOneAmount()));
            if (Main002::Instance() && Kaisou == 1) {
                const int r = rowOf(QStringLiteral("浴室工事"));
                ASSERT_GT(r, 0);
                EXPECT_EQ(Main002Keisan::Cell_Money(grid().TextMatrix(r, S::Col_Kingaku)),
                          ob::rt::Money::fromDouble(Stored_Amount(DB_Sekisan_Path, 1)));
            }
            if (std::string(w.name) == "the print command")
                EXPECT_EQ(printAsked, 1);
            printAsked = 0;
            if (Windows::Is_Open(QStringLiteral("Jikkou1")))
                Routines::Call(Routine_Names::Jikkou1_Unload);
            if (Main001* h = Main001::Instance(); h && h->IsLoaded())
                h->Unload();
            if (Windows::Is_Shown(QStringLiteral("SeleM1")))
                Routines::Call(Routine_Names::SeleM1_Unload);
            QApplication::processEvents();
            prompter.answers.clear();
        }
    }
}

// A level edited above the deepest one and left by a jump down into a level below it.
TEST_F(SubtotalsFrame, AJumpDownFromAnEditedLevelCarriesItToo)
{
    Open_Detail();
    tree("s0_1");
    ASSERT_EQ(Kaisou, 2);
    const double before = Stored_Amount(DB_Sekisan_Path, 1);
    typeInto(grid(), 2, S::Col_Suuryou, "3");   // 洗面台 1 -> 3
    tree("s0_1_2");
    ASSERT_EQ(Kaisou, 3);
    EXPECT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).join(u'\n').toStdString(), "");
    EXPECT_NE(Stored_Amount(DB_Sekisan_Path, 1), before);
}

// An estimate saved with its subtotals left stale (as an earlier version
// left them): 再計算 corrects every one and says how many; a second
// 再計算 has nothing to correct.
TEST_F(SubtotalsFrame, RecalculationMendsStaleSubtotalsAndSaysHowMany)
{
    Exec(DB_Sekisan_Path, "UPDATE 積算2 SET 金額 = 1, 原価金額 = 1 WHERE ID IN (1, 2);"
                          "UPDATE 積算2 SET 単価 = 1 WHERE ID = 6;");
    ASSERT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).size(), 3);
    Mitumori_No = 1;
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
    QApplication::processEvents();
    prompter.asked.clear();
    main->mnuOSokohi_Click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("小計の行を 3 行修正しました。\r\n終了しました。"));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("総計再計算"));
    EXPECT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).join(u'\n').toStdString(), "");
    EXPECT_EQ(Goukei_Array[0], ob::rt::Money::fromDouble(levelOneAmount()));
    prompter.asked.clear();
    main->mnuOSokohi_Click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("終了しました。"));
}

// The execution budget table, which every document reads, mends stale
// subtotals before it reads them, without a word: its level-1 rows add up
// to its 計 row and so do its detail lines.
TEST_F(SubtotalsFrame, TheBudgetTableReadsMendedSubtotals)
{
    Exec(DB_Sekisan_Path, "UPDATE 積算2 SET 金額 = 1, 原価金額 = 1 WHERE ID IN (1, 2);");
    Mitumori_No = 1;
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
    QApplication::processEvents();
    main->Text1(0).setText(QStringLiteral("3,000,000"));
    main->Command1_Click();
    prompter.asked.clear();
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOJikkou1_Click();
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();   // the grouped-lines question only
    EXPECT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).join(u'\n').toStdString(), "");
    Table_Window* table = Jikkou1::Instance();
    ASSERT_NE(table, nullptr);
    const GridWindow::Cells& cells = table->Cells();
    const int amountCol = SheetTable::Amount_Col(SheetTable::Table::Jikkou1);
    ob::rt::Money levelOne, kei, bathroom;
    for (int r = 1; r < cells.Rows(); ++r) {
        const QString name = cells.TextMatrix(r, SheetTable::Col_Name).trimmed();
        const ob::rt::Money m = SheetTable::Cell_Money(cells, r, amountCol);
        if (cells.TextMatrix(r, SheetTable::Col_Kaisou) == QLatin1String("1"))
            levelOne += m;
        if (name == QStringLiteral("浴室工事"))
            bathroom = m;
        if (name == QStringLiteral("*　計　*"))
            kei = m;
    }
    EXPECT_EQ(bathroom, ob::rt::Money::fromDouble(Stored_Amount(DB_Sekisan_Path, 1)));
    EXPECT_EQ(levelOne, ob::rt::Money::fromDouble(levelOneAmount()));
    EXPECT_EQ(kei, levelOne);
}

// A timber line whose figures would overflow keeps the cell and the line
// as they were, the column named, as a detail line does.
TEST_F(SubtotalsFrame, AnOverflowingTimberEntryLeavesTheLineAsItWas)
{
    Open_Detail();
    tree("s0_1_5");
    ASSERT_EQ(Sekisan_Mode, QStringLiteral("zaiseki"));
    QStringList before;
    for (int c = 1; c < grid().Cols(); ++c)
        before << grid().TextMatrix(1, c);
    prompter.asked.clear();
    typeInto(grid(), 1, Z::Col_Suuryou, QStringLiteral("12345678901234567890"));
    QStringList after;
    for (int c = 1; c < grid().Cols(); ++c)
        after << grid().TextMatrix(1, c);
    EXPECT_EQ(after, before);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("「%1」の値が大きすぎます。")
                                                .arg(ob::rt::Trim(grid().TextMatrix(0, Z::Col_Suuryou)))});
}

} // namespace
