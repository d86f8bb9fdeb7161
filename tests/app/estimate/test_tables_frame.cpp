// The estimate sheet and the execution budget table as windows of the
// program's main window: opened from the Options menu on a stored estimate,
// the discount typed into the table reaching the main window's estimate
// amount, the cost-basis popup, the moves and the CSV export of the File menu.
#include "../frame/FrameTestSupport.h"

#include "File1.h"
#include "File2.h"
#include "Jikkou1.h"
#include "Mitumori1.h"
#include "RoutineNames.h"
#include "Windows.h"

#include "GridCommands.h"
#include "forms/Runtime.h"

#include "grid/FlexGrid.h"
#include "grid_typing.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include <malloc.h>
#include <sqlite3.h>

#if defined(__SANITIZE_ADDRESS__)
#define OB_HEAP_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test is nested in its own block because a preprocessor without __has_feature could
// not parse it in the same condition as the defined() check. Both branches set one define, and
// Heap_In_Use picks its counter by that alone.
#define OB_HEAP_OF_SANITIZER 1
#endif
#endif
#ifdef OB_HEAP_OF_SANITIZER
// The sanitizer runtime's own count (gcc installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace Declare1;
using SheetTable::Table;

namespace {

// Title of the message box with which the menu refuses a second table.
const QString Caution = QStringLiteral("注　意");
// Asked while a table is being built. OK keeps the lines of grouped levels in the table, Cancel
// leaves them out and keeps only their heading.
const QString Group_Question = QStringLiteral("グループ化されたデータが有る場合、内訳を表示しますか？");

struct Line {
    int id;
    const char* path;
    // In the fixture ko is 0 for a line with nothing below it, 1 for a heading and 2 for the
    // heading of a grouped level. The order among the lines of one path comes from sort, not from
    // id.
    int level, ko, sort;
    const char* name;
    // Whole yen. A heading should carry the sums of the level below it: 基礎工事 has 300,000 + 500,000
    // = 800,000 as amount, 200,000 + 400,000 = 600,000 as purchase and 220,000 + 430,000 = 650,000
    // as cost.
    long long amount, purchase, cost;
    // The defaults let a plain line end its initializer after cost; only a timber heading or a
    // line of a grouped level names these.
    int timberFlag = 0, group = 0;
};

// Three levels, a log timber line, a grouped level; the level-1 amounts sum
// to 1,300,000:
//   1 基礎工事 (子 1) > 2 型枠 (子 1) > 3 合板; 4 木材 (timber list: z1 log)
//   5 諸経費 (子 2, grouped) > 6 運搬費 (グループ 1)
const Line Fixture[] = {
    {1, "0", 1, 1, 1, "基礎工事", 800000, 600000, 650000},
    {5, "0", 1, 2, 2, "諸経費", 500000, 400000, 420000},
    {2, "0_1", 2, 1, 1, "型枠", 300000, 200000, 220000},
    {4, "0_1", 2, 1, 2, "木材", 500000, 400000, 430000, 1},
    {3, "0_1_2", 3, 0, 1, "合板", 300000, 200000, 220000},
    {6, "0_5", 2, 0, 1, "運搬費", 500000, 400000, 420000, 0, 1},
};

// Owns one budget table and one estimate sheet and registers their routines by name, so that the
// main window's menu commands act on these two objects and a test can look into the very table the
// menu opened. The helpers below store an estimate, set its amount and open a table, in that
// order.
class TablesFrame : public frametest::FrameTest {
protected:
    // Answers the program's questions and file dialogs from its lists and records what was asked.
    // The answers must be set before the call that asks, since the question comes up inside that
    // call.
    ob::forms::ScriptedPrompter prompter;
    std::unique_ptr<Jikkou1> budget;
    std::unique_ptr<Mitumori1> sheet;

    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        // Without an open estimate database nothing below can work, so the set-up stops here
        // instead of failing later in each helper.
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        budget = std::make_unique<Jikkou1>();
        sheet = std::make_unique<Mitumori1>();
        // The routine table takes a getter, not the pointer itself, so the registration holds no
        // table of its own: once TearDown has reset the member, the getter gives null.
        for (auto& [name, fn] : Jikkou1::Routine_Table([this] { return budget.get(); }))
            Routines::Register(name, fn);
        for (auto& [name, fn] : Mitumori1::Routine_Table([this] { return sheet.get(); }))
            Routines::Register(name, fn);
        // Ten percent tax, rounded down: an estimate amount of 1,250,000 shows a tax of 125,000 in
        // Text1(1).
        Tax_Rate = 0.1;
        Tax_Keta = -1;
        Tax_Marume = QStringLiteral("kirisute");
        // "1" switches purchase costs on: a table then starts on the 仕入原価 basis and its popup
        // offers both bases. Tests that need the plain cost set put "0" here after SetUp.
        MOption_Data[8] = QStringLiteral("1");
    }
    void TearDown() override
    {
        // The budget table refuses to unload while this flag is set. A test that stopped early may
        // have left it at 1, so it is cleared before the tables are closed.
        PFont1_Open_flg = 0;
        // The casts give both elements one type, which a braced list in a range-for needs.
        for (Table_Window* w : {static_cast<Table_Window*>(budget.get()), static_cast<Table_Window*>(sheet.get())})
            if (w->IsLoaded())
                w->Unload();
        // The tables are destroyed before the base class tears its part down, and only after
        // Unload has run for those still loaded.
        budget.reset();
        sheet.reset();
        FrameTest::TearDown();
    }

    // Adds a record and gives its key.
    static int add(const QString& table, const QString& key, const std::vector<std::pair<const char*, QVariant>>& values)
    {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(table);
        rs.addNew();
        // The key is already assigned once addNew has run, so it is read here, while the new
        // record is current and before update stores it.
        const int no = rs[key].toLong();
        for (const auto& [field, value] : values)
            rs[QString::fromUtf8(field)].setValue(value);
        rs.update();
        rs.close();
        return no;
    }

    // Stores the lines as estimate 1 (in key order, so that the keys are the
    // fixture's) and opens it as the header screen would.
    void Store_Estimate(std::vector<Line> lines = {std::begin(Fixture), std::end(Fixture)}, bool timber = true)
    {
        using ob::rt::Money;
        // The header record gets no field but its key. That key becomes the current estimate
        // number, which the lines below and the queries opened at the end depend on.
        Mitumori_No = add(QStringLiteral("積算1"), QStringLiteral("見積NO"), {});
        // The fixture is written in display order (1, 5, 2, 4, 3, 6), but keys are handed out in
        // the order of insertion. Sorting by id makes the two agree, so that paths such as "0_1_2"
        // name the intended headings.
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.id < b.id; });
        for (const Line& l : lines) {
            // With a quantity of 1 the unit figures equal the amounts. The two profits are
            // derived: for 基礎工事, 最終利益 is 800,000 - 600,000 = 200,000 and 利益 is 800,000 - 650,000 =
            // 150,000. The two rates are constants, the same for every line, and not worked out
            // from these figures.
            const int id = add(QStringLiteral("積算2"), QStringLiteral("ID"),
                               {{"見積NO", Mitumori_No}, {"階層パス", QString::fromUtf8(l.path)}, {"階層", l.level},
                                {"子", l.ko}, {"ソートNO", l.sort}, {"材積_FLG", l.timberFlag}, {"グループ", l.group},
                                {"名称", QString::fromUtf8(l.name)}, {"単位", QStringLiteral("式")}, {"数量", 1.0},
                                {"仕入原価", QVariant::fromValue(Money::fromInt(l.purchase))},
                                {"仕入原価金額", QVariant::fromValue(Money::fromInt(l.purchase))},
                                {"最終利益率", 10.0},
                                {"売単価", QVariant::fromValue(Money::fromInt(l.amount))},
                                {"金額", QVariant::fromValue(Money::fromInt(l.amount))},
                                {"最終利益", QVariant::fromValue(Money::fromInt(l.amount - l.purchase))},
                                {"原価", QVariant::fromValue(Money::fromInt(l.cost))},
                                {"原価金額", QVariant::fromValue(Money::fromInt(l.cost))},
                                {"利益率", 20.0},
                                {"利益", QVariant::fromValue(Money::fromInt(l.amount - l.cost))}});
            // A different key would make every path of the fixture wrong. In a helper this
            // assertion ends only the helper, not the test that called it.
            ASSERT_EQ(id, l.id);
        }
        if (timber) {
            const int id = add(QStringLiteral("材積1"), QStringLiteral("ID"),
                               {{"見積NO", Mitumori_No}, {"階層パス", QStringLiteral("0_1_4")}, {"階層", 3}, {"子", 0},
                                {"ソートNO", 1}, {"グループ", 0}, {"材種", QStringLiteral("杉")}, {"等級", QStringLiteral("G")},
                                {"厚", 300.0}, {"幅", 0.0}, {"長", 4.0}, {"丸太", 1}, {"材積合計", 0.36},
                                {"売単価", QVariant::fromValue(Money())},
                                // the list's one line holds what its head 木材 shows
                                {"金額", QVariant::fromValue(Money::fromInt(500000))},
                                {"原価金額", QVariant::fromValue(Money::fromInt(430000))},
                                {"利益", QVariant::fromValue(Money::fromInt(70000))},
                                {"仕入原価金額", QVariant::fromValue(Money::fromInt(400000))},
                                {"最終利益", QVariant::fromValue(Money::fromInt(100000))}});
            ASSERT_EQ(id, 1);
        }
        // Opened only now, when Mitumori_No is set and the records are stored, so that the program
        // works on the new estimate.
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        Main001_FLG = 1;
    }

    // Enters the estimate amount as a user does; a plain number, commas and a yen sign are all
    // taken. The discount of a table follows from it: level-1 sum less this amount, for example
    // 1,300,000 - 1,250,000 = 50,000.
    void Set_Amount(const QString& text)
    {
        main->Text1(0).setText(text);
        main->Command1_Click();
    }

    // The table opened from the Options menu, its question answered OK.
    void Open(const Table_Window* w)
    {
        // Replaces whatever answers were left over, so exactly one OK waits for the question on
        // grouped lines.
        prompter.answers = {ob::forms::Answer::OK};
        if (w == budget.get())
            main->mnuOJikkou1_Click();
        else
            main->mnuOMitumori1_Click();
    }
    // The fixture's estimate stored with an amount of 1,250,000, and the table opened.
    void Open_Stored(const Table_Window* w)
    {
        // The amount has to be in place before the table opens, because the closing rows are made
        // from it during the build.
        Store_Estimate();
        Set_Amount(QStringLiteral("1,250,000"));
        Open(w);
    }

    // The texts of one column from row `from` to row `to`, both included.
    QStringList column(const Table_Window& w, int c, int from, int to) const
    {
        QStringList out;
        for (int r = from; r <= to; ++r)
            out << w.Cells().TextMatrix(r, c);
        return out;
    }
    // Every cell of the table, header row included, as its text and its background colour.
    // Comparing two such lists also catches a tint left behind on a row whose text is right.
    QStringList allCells(const Table_Window& w) const
    {
        QStringList out;
        for (int r = 0; r < w.Cells().Rows(); ++r)
            for (int c = 0; c < w.Cells().Cols(); ++c)
                out << w.Cells().TextMatrix(r, c) + u'|' + w.vsFlexGrid1->CellBackColorAt(r, c).name();
        return out;
    }
    QString tint(const Table_Window& w, int r, int c) const
    {
        // An invalid colour means the cell has no tint of its own. It is turned into an empty
        // string here, since QColor::name would report it as black.
        const QColor col = w.vsFlexGrid1->CellBackColorAt(r, c);
        return col.isValid() ? col.name() : QString();
    }
};

// ---- The execution budget table ---------------------------------------------------------

TEST_F(TablesFrame, BudgetTableFromTheMenuShowsTheEstimateDepthFirstWithItsClosingRows)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOJikkou1_Click();

    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, Group_Question);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("実行予算書テーブル"));
    EXPECT_EQ(Jikkou1_FLG, 1);
    EXPECT_TRUE(Windows::Is_Open(QStringLiteral("Jikkou1")));
    ASSERT_NE(budget->MdiWindow(), nullptr);
    EXPECT_TRUE(budget->MdiWindow()->isMaximized());
    EXPECT_EQ(budget->MdiWindow()->windowTitle(), QStringLiteral("実行予算書テーブル"));

    const ob::grid::FlexGrid& g = *budget->vsFlexGrid1;
    EXPECT_EQ(g.Cols(), 21);
    // Far more rows than the estimate needs: the header, seven lines, one empty row and three
    // closing rows use only rows 0 to 11.
    EXPECT_EQ(g.Rows(), 150);
    EXPECT_EQ(g.TextMatrix(0, 6), QStringLiteral("名　称"));
    EXPECT_EQ(g.TextMatrix(0, 20), QStringLiteral("w_利益"));
    // Column 1 holds the line key and is hidden by its width of 0, as is column 17. Their cells
    // still carry data that the code and the tests read.
    EXPECT_EQ(g.ColWidth(1), 0);
    EXPECT_EQ(g.ColWidth(11), 1300);
    EXPECT_EQ(g.ColWidth(17), 0);
    EXPECT_EQ(g.RowHeightMin(), 300);

    // Depth first: each heading is followed at once by its whole level before the next line of its
    // own level. Row 8 is empty and separates the lines from the closing rows.
    EXPECT_EQ(column(*budget, 1, 1, 8), (QStringList{"1", "2", "3", "4", "z1", "5", "6", ""}));
    // Each level below the first adds one full-width space before the name, so 合板 at level 3
    // carries two.
    EXPECT_EQ(column(*budget, 6, 1, 7),
              (QStringList{"基礎工事", "　型枠", "　　合板", "　木材", "　　杉", "諸経費", "　運搬費"}));
    // Grade, thickness and length of the log; its width of 0 is not printed.
    EXPECT_EQ(g.TextMatrix(5, 7), QStringLiteral("G　300 × 4 丸太 "));
    // The cell itself holds plain digits; the commas exist only in the displayed text. Other
    // checks therefore compare TextMatrix with figures such as "1300000".
    EXPECT_EQ(g.DisplayText(1, 14), QStringLiteral("800,000"));

    // The base row L is the empty row after the last line, here 7 + 1 = 8. The closing rows stand
    // at fixed distances from it: 計 at L + 1, 値引き at L + 2 and 合計 at L + 3. Later tests use rows
    // 10 and 11 on this ground.
    ASSERT_EQ(budget->Kei_Base_Row(), 8);
    EXPECT_EQ(budget->Jikkou1_Search_Last_Row(), 8);
    QVariant byName;
    ASSERT_TRUE(Routines::Call(Routine_Names::Jikkou1_Search_Last_Row, {}, &byName));
    EXPECT_EQ(byName.toInt(), 8);
    // 計 is the level-1 sum 800,000 + 500,000, 合計 is the estimate amount, and the discount between
    // them is their difference of 50,000. Lower levels do not count again.
    EXPECT_EQ(column(*budget, 14, 9, 11), (QStringList{"1300000", "50000", "1250000"}));
    EXPECT_EQ(g.ValueMatrix(10, 14), 50000.0) << "D = S14 - T";
    EXPECT_EQ(g.TextMatrix(11, 6), QString(11, u' ') + QStringLiteral("****　合計　****"));
    EXPECT_EQ(Genka_Mode, QStringLiteral("仕入原価"));

    // Heading rows yellow, the heading of a grouped level green, on the
    // visible text and figure columns only.
    EXPECT_EQ(tint(*budget, 1, 6), QStringLiteral("#ffff80"));
    EXPECT_EQ(tint(*budget, 1, 16), QStringLiteral("#ffff80"));
    EXPECT_EQ(tint(*budget, 1, 5), QString());
    EXPECT_EQ(tint(*budget, 1, 17), QString());
    // Row 6 is 諸経費, whose 子 is 2.
    EXPECT_EQ(tint(*budget, 6, 10), QStringLiteral("#80ff80"));
    // Row 2 is 型枠, which has a line below it but stands at level 2 and stays untinted.
    EXPECT_EQ(tint(*budget, 2, 10), QString());
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
}

// With the purchase cost option off the same menu command has to build on 原価: column 11 then shows
// the line's 原価金額, while column 18 holds the purchase figure.
TEST_F(TablesFrame, WithoutPurchaseCostsTheMenuLeavesTheCostSetShownAndNamed)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("¥1,300,000"));
    MOption_Data[8] = QStringLiteral("0");
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOJikkou1_Click();
    EXPECT_EQ(Genka_Mode, QStringLiteral("原価"));
    EXPECT_EQ(budget->Cells().TextMatrix(1, 11), QStringLiteral("650000")) << "the line's 原価金額";
    EXPECT_EQ(budget->Cells().TextMatrix(1, 18), QStringLiteral("600000"));
    // 1,300,000 less the level-1 costs 650,000 + 420,000 = 1,070,000.
    EXPECT_EQ(budget->Cells().TextMatrix(11, 15), QStringLiteral("230000")) << "合計 profit: T - S18";
}

// Runs the same discounts through both tables. The new estimate amount is the level-1 sum less the
// typed discount, so a discount above the sum gives a negative amount and a negative discount
// raises it.
TEST_F(TablesFrame, DiscountTypedIntoTheTableBecomesTheMainWindowsEstimateAmount)
{
    // The level-1 sum equals the estimate amount: no 計 and 値引き rows yet;
    // the first discount writes them and the main window follows.
    struct Case {
        const char* typed;
        const char* amount;
        const char* tax;
    };
    // 1,300,000 - 1,400,000 = -100,000 with a tax of -10,000; 1,300,000 + 50,000 = 1,350,000 with
    // a tax of 135,000. The 0 leaves the amount alone but still counts as a discount entered, so
    // the 計 row is written for it too.
    const Case cases[] = {{"50000", "¥1,250,000", "¥125,000"},
                          {"50,000", "¥1,250,000", "¥125,000"},
                          {"1400000", "-¥100,000", "-¥10,000"},
                          {"-¥50,000", "¥1,350,000", "¥135,000"},
                          {"0", "¥1,300,000", "¥130,000"}};
    Store_Estimate();
    for (Table_Window* w : {static_cast<Table_Window*>(budget.get()), static_cast<Table_Window*>(sheet.get())}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(w->Name().toStdString() + " " + c.typed);
            // The case before has changed the estimate amount. It is put back to the level-1 sum
            // so that the table opens again without 計 and 値引き.
            Set_Amount(QStringLiteral("1300000"));
            Open(w);
            ASSERT_TRUE(w->IsLoaded());
            const int L = w->Kei_Base_Row();
            ASSERT_EQ(L, 8);
            const int amountCol = SheetTable::Amount_Col(w->Table());
            EXPECT_TRUE(w->Cells().TextMatrix(L + 1, 6).isEmpty());
            EXPECT_EQ(w->Cells().TextMatrix(L + 3, amountCol), QStringLiteral("1300000"));

            ob::testsupport::typeInto(*w->vsFlexGrid1, L + 2, amountCol, QString::fromUtf8(c.typed));
            EXPECT_EQ(main->Text1(0).text(), QString::fromUtf8(c.amount));
            EXPECT_EQ(main->Text1(1).text(), QString::fromUtf8(c.tax));
            EXPECT_EQ(w->Cells().TextMatrix(L + 1, 6), QString(18, u' ') + QStringLiteral("*　計　*"));
            EXPECT_EQ(w->Cells().TextMatrix(L + 1, amountCol), QStringLiteral("1300000"));
            // Checked as money and not as text, so the rule 合計 = 計 - 値引き is tested for each case
            // without listing its result.
            EXPECT_EQ(SheetTable::Cell_Money(w->Cells(), L + 3, amountCol),
                      ob::rt::Money::fromInt(1300000) - SheetTable::Cell_Money(w->Cells(), L + 2, amountCol));
            // The next round must build a new table, and the menu would refuse the second table
            // while the first is open.
            ASSERT_TRUE(w->Unload());
        }
    }
    EXPECT_EQ(prompter.unexpected, 0);
}

TEST_F(TablesFrame, OnlyTheDiscountCellOpensAnEditorAndAWrongNumberIsRefused)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOJikkou1_Click();
    ob::grid::FlexGrid& g = *budget->vsFlexGrid1;
    const int L = budget->Kei_Base_Row();
    // The name and the amount of a line, the amounts of 計 and 合計, and the profit beside the
    // discount: computed or stored figures that must not be typed over.
    for (auto [r, c] : {std::pair{1, 6}, {1, 14}, {L + 1, 14}, {L + 3, 14}, {L + 2, 15}}) {
        g.Select(r, c);
        g.EditCell();
        EXPECT_FALSE(g.IsEditing()) << r << "," << c;
    }
    g.Select(L + 2, 14);
    g.EditCell();
    EXPECT_TRUE(g.IsEditing());
    // Escape closes the editor without entering anything, so the refused entries below start from
    // an untouched discount of 50,000.
    QTest::keyClick(g.Editor(), Qt::Key_Escape);

    // What is no amount, or too large for one, is told by the cell's name;
    // the cell, 合計 and the estimate amount keep the discount before.
    struct Case {
        const char* typed;
        const char* message;
    };
    // "1e3" is refused although common number parsers accept it. The limits lie below the money
    // range itself: a discount of 900,000,000,000,000 leaves -899,999,998,700,000, which still
    // fits, but that amount and its ten percent tax together come to -989,999,998,570,000, beyond
    // the range.
    const Case refused[] = {{"abc", "「値引き」には数値を入力して下さい。"},
                            {"1e3", "「値引き」には数値を入力して下さい。"},
                            {"99999999999999999", "「値引き」の値が大きすぎます。"},
                            // At the money range's ends: the total, or its tax, no longer fits.
                            {"922337203685477.5807", "「値引き」の値が大きすぎます。"},
                            {"-922337203685477.5808", "「値引き」の値が大きすぎます。"},
                            {"900000000000000", "「値引き」の値が大きすぎます。"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        const int before = int(prompter.asked.size());
        ob::testsupport::typeInto(g, L + 2, 14, QString::fromUtf8(c.typed));
        // Exactly one message for each entry; a second one would mean the refusal was reported
        // twice.
        ASSERT_EQ(int(prompter.asked.size()), before + 1);
        EXPECT_EQ(prompter.asked.back().text, QString::fromUtf8(c.message));
        EXPECT_EQ(g.TextMatrix(L + 2, 14), QStringLiteral("50000")) << "the discount before the edit stays";
        EXPECT_EQ(g.TextMatrix(L + 3, 14), QStringLiteral("1250000"));
        EXPECT_EQ(main->Text1(0).text(), QStringLiteral("¥1,250,000"));
    }
    // Full-width digits and commas are a discount.
    ob::testsupport::typeInto(g, L + 2, 14, QStringLiteral("６０，０００"));
    // The text is brought to plain digits before it is stored: 1,300,000 - 60,000 gives the 合計 of
    // 1,240,000 checked next.
    EXPECT_EQ(g.TextMatrix(L + 2, 14), QStringLiteral("60000"));
    EXPECT_EQ(g.TextMatrix(L + 3, 14), QStringLiteral("1240000"));
    EXPECT_EQ(main->Text1(0).text(), QStringLiteral("¥1,240,000"));
}

// The popup hangs on the main window's menu but acts on the budget table. Its check mark has to
// follow Genka_Mode, and a switch rewrites the cost column in place without a new build.
TEST_F(TablesFrame, CostBasisPopupOffersTheOtherBasisAndSwitchesTheTable)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOJikkou1_Click();
    QMenu* popup = main->Menu(QStringLiteral("PopM2_mnuFile"));
    ASSERT_NE(popup, nullptr);
    ob::grid::FlexGrid& g = *budget->vsFlexGrid1;

    // The signal is raised directly with the button as its first argument, 1 for left and 2 for
    // right, so no pointer position is needed.
    Q_EMIT g.MouseDown(1, 0, 0, 0);
    EXPECT_FALSE(popup->isVisible()) << "the left button shows nothing";
    Q_EMIT g.MouseDown(2, 0, 0, 0);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_FALSE(main->Item(QStringLiteral("PopM2_Genka"))->isChecked());
    EXPECT_TRUE(main->Item(QStringLiteral("PopM2_SGenka"))->isChecked());
    // Hidden by hand, because the next check must see the popup come up through its own click.
    popup->hide();

    main->Item(QStringLiteral("PopM2_SGenka"))->trigger();   // the basis shown: nothing changes
    EXPECT_EQ(Genka_Mode, QStringLiteral("仕入原価"));
    EXPECT_EQ(g.TextMatrix(1, 11), QStringLiteral("600000"));
    main->Item(QStringLiteral("PopM2_Genka"))->trigger();
    EXPECT_EQ(Genka_Mode, QStringLiteral("原価"));
    // Column 11 shows the chosen basis and so goes from the purchase figure to the cost figure;
    // column 18 keeps 600,000.
    EXPECT_EQ(g.TextMatrix(1, 11), QStringLiteral("650000"));
    EXPECT_EQ(g.TextMatrix(1, 18), QStringLiteral("600000"));
    Q_EMIT g.MouseDown(2, 0, 0, 0);
    EXPECT_TRUE(main->Item(QStringLiteral("PopM2_Genka"))->isChecked());
    EXPECT_FALSE(main->Item(QStringLiteral("PopM2_SGenka"))->isChecked());
    popup->hide();

    // A discount after the switch follows the basis shown.
    ob::testsupport::typeInto(g, budget->Kei_Base_Row() + 2, 14, QStringLiteral("100000"));
    EXPECT_EQ(g.TextMatrix(11, 15), QStringLiteral("130000")) << "合計 profit on the cost basis: 1,200,000 - 1,070,000";
    EXPECT_EQ(main->Text1(0).text(), QStringLiteral("¥1,200,000"));

    // The option is read at each click, so turning it off takes effect on a table that is already
    // open.
    MOption_Data[8] = QStringLiteral("0");
    Q_EMIT g.MouseDown(2, 0, 0, 0);
    EXPECT_FALSE(popup->isVisible()) << "without purchase costs there is no popup";
}

// A second build must leave nothing of the first: neither figures nor tints nor the chosen cost
// basis. The snapshot taken right after opening is the measure.
TEST_F(TablesFrame, BuildingAgainAfterASwitchAndADiscountEqualsAFreshBuild)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOJikkou1_Click();
    const QStringList fresh = allCells(*budget);
    main->Item(QStringLiteral("PopM2_Genka"))->trigger();
    // Row 10 is the discount, base row 8 plus 2.
    ob::testsupport::typeInto(*budget->vsFlexGrid1, 10, 14, QStringLiteral("100000"));
    ASSERT_EQ(main->Text1(0).text(), QStringLiteral("¥1,200,000"));
    // The amount is restored by hand because the closing rows come from it. The cost basis is
    // deliberately not restored: the build itself has to bring it back to 仕入原価.
    Set_Amount(QStringLiteral("1,250,000"));
    main->mnuOJikkou1_Click();   // open already: built again
    EXPECT_EQ(allCells(*budget), fresh);
    EXPECT_EQ(Genka_Mode, QStringLiteral("仕入原価"));
}

TEST_F(TablesFrame, GroupedLinesLeftOutWhenTheQuestionIsCancelled)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::Cancel};
    main->mnuOMitumori1_Click();
    ASSERT_EQ(Mitumori1_FLG, 1);
    EXPECT_EQ(prompter.asked.at(0).title, QStringLiteral("見積書テーブル"));
    EXPECT_EQ(sheet->Group_Hide_flg(), 1);
    // Only 運搬費, the line inside the grouped level, is gone. Its heading 諸経費 stays with its full
    // amount, so the level-1 sum does not change.
    EXPECT_EQ(column(*sheet, 1, 1, 7), (QStringList{"1", "2", "3", "4", "z1", "5", ""}));
    EXPECT_EQ(tint(*sheet, 6, 1), QStringLiteral("#80ff80")) << "the estimate sheet tints from column 1";
    EXPECT_EQ(tint(*sheet, 6, 12), QStringLiteral("#80ff80"));
}

TEST_F(TablesFrame, ABudgetTableBuiltWithoutBeingShownServesItsReaders)
{
    // The print run's road: loaded and built, never shown.
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    // Load makes the window and sets its open flag without showing it; the lines come only with
    // the separate call below, which also asks the question on grouped lines.
    budget->Load();
    ASSERT_EQ(Jikkou1_FLG, 1);
    ASSERT_TRUE(budget->Set_Data_RTN_Sekisan());
    EXPECT_FALSE(budget->isVisible());
    int last = 0;
    // This form hands the row back through its argument. It is the first row after the lines, so
    // the last line is at last - 1 and the closing rows follow from last + 1.
    budget->Jikkou1_Search_Last_Row(last);
    ASSERT_EQ(last, 8);
    const GridWindow::Cells& cells = budget->Cells();
    EXPECT_EQ(cells.TextMatrix(last - 1, 6), QStringLiteral("　運搬費"));
    EXPECT_EQ(SheetTable::Cell_Money(cells, last + 3, 14), ob::rt::Money::fromInt(1250000));
    // Column 11 on the purchase basis: 600,000 + 400,000.
    EXPECT_EQ(budget->vsFlexGrid1->ValueMatrix(last + 1, 11), 1000000.0);
    EXPECT_EQ(budget->vsFlexGrid1->ValueMatrix(last, 14), 0.0) << "the empty row between lines and closing rows";
}

TEST_F(TablesFrame, StoredLinesComeInTheirSortOrderUnderTheirHeading)
{
    // Keys run against ソートNO, two lines share one, and the path of the
    // first heading ("0_10") sorts as text before that of the second ("0_2").
    const std::vector<Line> lines = {
        {1, "0", 1, 0, 4, "D", 1000, 0, 0},    {2, "0", 1, 1, 2, "B", 1000, 0, 0},
        {3, "0_2", 2, 0, 2, "B2", 0, 0, 0},    {4, "0_2", 2, 0, 1, "B1", 0, 0, 0},
        {5, "0", 1, 0, 3, "C", 1000, 0, 0},    {6, "0_10", 2, 0, 1, "A1", 0, 0, 0},
        {7, "0_2", 2, 0, 2, "B3", 0, 0, 0},    {8, "0_10", 2, 0, 2, "A2", 0, 0, 0},
        {9, "0", 1, 0, 5, "E", 1000, 0, 0},    {10, "0", 1, 1, 1, "A", 1000, 0, 0},
    };
    // No timber line, since no heading here is a timber list. The keys 1 to 10 are those the paths
    // refer to, which Store_Estimate makes sure of.
    Store_Estimate(lines, false);
    // Five level-1 lines of 1,000 each, so the amount equals their sum and there is no discount.
    Set_Amount(QStringLiteral("5,000"));
    prompter.answers = {ob::forms::Answer::OK};
    budget->Load();
    ASSERT_TRUE(budget->Set_Data_RTN_Sekisan());
    QStringList names, keys;
    for (int r = 1; r <= 10; ++r) {
        names << budget->Cells().TextMatrix(r, SheetTable::Col_Name);
        keys << budget->Cells().TextMatrix(r, SheetTable::Col_ID);
    }
    EXPECT_EQ(names, (QStringList{"A", "　A1", "　A2", "B", "　B1", "　B2", "　B3", "C", "D", "E"}));
    // B2 and B3 share ソートNO 2 and come in key order, 3 before 7. A stands first by its ソートNO of 1
    // although it has the highest key, and its level follows it although "0_10" sorts as text
    // before "0_2".
    EXPECT_EQ(keys, (QStringList{"10", "6", "8", "2", "4", "3", "7", "5", "1", "9"}));
}

TEST_F(TablesFrame, AnUnreadableEstimateGivesAMessageAndAnEmptyTable)
{
    // Fails in the middle of a build: the root level gives one heading with 子 1, so the build has
    // already taken in a line when it goes down to the next path and the read throws.
    struct Failing : SheetTable::Node_Reader {
        std::vector<SheetTable::Record> Lines(const QString& path, int) override
        {
            if (path != u"0")
                throw SheetTable::Read_Error(QStringLiteral("ディスク I/O エラー"));
            return {{{QStringLiteral("ID"), 1}, {QStringLiteral("階層パス"), QStringLiteral("0")},
                     {QStringLiteral("階層"), 1}, {QStringLiteral("子"), 1}, {QStringLiteral("名称"), QStringLiteral("A")}}};
        }
        std::vector<SheetTable::Record> Timber(const QString&, int) override { return {}; }
    } reader;
    prompter.answers = {ob::forms::Answer::OK};
    budget->Load();
    ASSERT_TRUE(budget->IsLoaded());
    EXPECT_FALSE(budget->Build(reader, true, 1));
    // First the question on grouped lines, then the message about the failed read.
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].text, QStringLiteral("見積データを読み込めませんでした。\nディスク I/O エラー"));
    // Nothing of the heading already read remains: the first free row is 1, and a base row of 0
    // says that there are no closing rows.
    EXPECT_EQ(budget->Jikkou1_Search_Last_Row(), 1);
    EXPECT_EQ(budget->Kei_Base_Row(), 0);
    budget->vsFlexGrid1->Select(3, 14);
    budget->vsFlexGrid1->EditCell();
    EXPECT_FALSE(budget->vsFlexGrid1->IsEditing()) << "no discount without a built table";
}

// ---- Refusals, moves, closing ----------------------------------------------------------------

TEST_F(TablesFrame, TheMenuRefusesATableWhileTheOtherIsOpen)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOMitumori1_Click();
    ASSERT_EQ(Mitumori1_FLG, 1);
    main->mnuOJikkou1_Click();
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("見積書画面を閉じて下さい。"));
    EXPECT_EQ(prompter.asked.back().title, Caution);
    EXPECT_EQ(Jikkou1_FLG, 0);
    ASSERT_TRUE(Routines::Call(Routine_Names::Mitumori1_Unload));
    EXPECT_EQ(Mitumori1_FLG, 0);
    EXPECT_EQ(sheet->Busy_flg(), 1);
}

TEST_F(TablesFrame, MovesOfTheEditMenuReachTheLineRows)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOJikkou1_Click();
    // The edit commands go to the active window of the area, so the table has to be made active
    // first.
    main->mdiArea()->setActiveSubWindow(budget->MdiWindow());
    main->Edit_Command(MDIForm1::EditCommand::MoveLast, MDIForm1::Route::Edit);
    // Row 7 is the last line; the move stops there and does not run on into the closing rows. The
    // cursor goes to the name column, not to the hidden key column.
    EXPECT_EQ(budget->vsFlexGrid1->Row(), 7);
    EXPECT_EQ(budget->vsFlexGrid1->Col(), 6);
    main->Edit_Command(MDIForm1::EditCommand::MoveFirst, MDIForm1::Route::Toolbar);
    EXPECT_EQ(budget->vsFlexGrid1->Row(), 1);
    EXPECT_EQ(budget->vsFlexGrid1->Col(), 6);
    // Copy and insert do not reach the tables.
    main->Edit_Command(MDIForm1::EditCommand::RemoveItem, MDIForm1::Route::Edit);
    EXPECT_EQ(budget->vsFlexGrid1->TextMatrix(1, 1), QStringLiteral("1"));
}

// Dragging one row sets the height of all rows, with 300 twips as the lower limit: 150 becomes 300
// and 500 stays 500.
TEST_F(TablesFrame, RowsShareOneHeightOfAtLeast300Twips)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOMitumori1_Click();
    ob::grid::FlexGrid& g = *sheet->vsFlexGrid1;
    const std::pair<int, int> cases[] = {{150, 300}, {500, 500}, {300, 300}};
    for (auto [typed, shared] : cases) {
        // The height is set and the signal raised afterwards, which is the order in which a drag
        // by the user reaches the table.
        g.SetRowHeight(3, typed);
        Q_EMIT g.AfterUserResize(3, -1);
        EXPECT_NEAR(g.RowHeight(3), shared, 15) << typed;   // twips held in whole pixels
        EXPECT_EQ(g.RowHeight(1), g.RowHeight(3)) << typed;
        EXPECT_EQ(g.RowHeight(g.Rows() - 1), g.RowHeight(3)) << typed;
    }
    // Row -1 stands for all rows. The height is well above the limit, so a wrong reaction to the
    // column drag below would show.
    g.SetRowHeight(-1, 700);
    const int tall = g.RowHeight(2);
    Q_EMIT g.AfterUserResize(-1, 4);   // a column: rows stay
    EXPECT_EQ(g.RowHeight(2), tall);
    // Selecting the whole table gives every row the header's height.
    g.Select(1, 1, g.Rows() - 1, g.Cols() - 1);
    Q_EMIT g.SelChange();
    EXPECT_EQ(g.RowHeight(5), g.RowHeight(0));
}

TEST_F(TablesFrame, BudgetTableStaysWhileThePrintSelectionIsOpen)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOJikkou1_Click();
    // Set by hand in place of opening the print selection, which reads the table while it is open.
    // Unload then reports false and must leave the window and its flag untouched.
    PFont1_Open_flg = 1;
    EXPECT_FALSE(budget->Unload());
    EXPECT_EQ(Jikkou1_FLG, 1);
    EXPECT_TRUE(budget->IsLoaded());
    PFont1_Open_flg = 0;
    EXPECT_TRUE(budget->Unload());
    EXPECT_EQ(Jikkou1_FLG, 0);
}

// ---- Row commands offered by name and through the typed interface -----------------------------

namespace {
// Runs a row command of the table as the main window's routines are run.
void Call(const Table_Window& w, GridWindow::Role role, const QVariantList& args = {})
{
    const QString name = w.Name() + u'_' + GridWindow::Role_Name(role);
    // Has is checked first, so a command that was never registered is told apart from one that is
    // registered but fails.
    ASSERT_TRUE(Routines::Has(name)) << name.toStdString();
    ASSERT_TRUE(Routines::Call(name, args)) << name.toStdString();
}
} // namespace

TEST_F(TablesFrame, EveryRowCommandOfTheFamilyIsOfferedButTheEditMenuStillReachesOnlyTheMoves)
{
    Open_Stored(budget.get());
    GridWindow::Commands* commands = GridWindow::Commands_Of(budget.get());
    ASSERT_NE(commands, nullptr);
    using GridWindow::Role;
    // Offered here means reachable by name and through the interface. That is separate from the
    // edit menu, which passes none of the changing commands on to a table, as the second half of
    // the test shows.
    for (Role role : {Role::AddItem, Role::RemoveItem, Role::Set_Clipboard, Role::Get_Clipboard, Role::Array,
                      Role::Sort_RTN, Role::Move_First_Row, Role::Move_Last_Row, Role::Search_Last_Row})
        EXPECT_TRUE(commands->Offers(role)) << GridWindow::Role_Name(role).toStdString();
    main->mdiArea()->setActiveSubWindow(budget->MdiWindow());
    const QStringList before = allCells(*budget);
    for (auto command : {MDIForm1::EditCommand::AddItem, MDIForm1::EditCommand::RemoveItem,
                         MDIForm1::EditCommand::Array, MDIForm1::EditCommand::SortDesc, MDIForm1::EditCommand::Cut})
        main->Edit_Command(command, MDIForm1::Route::Edit);
    EXPECT_EQ(allCells(*budget), before);
}

TEST_F(TablesFrame, SortOrdersTheLineRowsByTheCursorColumnAndRenumbers)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    for (Table_Window* w : {static_cast<Table_Window*>(budget.get()), static_cast<Table_Window*>(sheet.get())}) {
        SCOPED_TRACE(w->Name().toStdString());
        Open(w);
        ob::grid::FlexGrid& g = *w->vsFlexGrid1;
        const int c = SheetTable::Amount_Col(w->Table());
        // Rows 1 to 7 with the keys 1, 2, 3, 4, z1, 5 and 6. The two 4s show whether ties keep
        // their order, "30" and "200" whether numbers are compared by value and not as text.
        const char* values[] = {"30", "4", "", "200", "1", "abc", "4"};
        for (int r = 1; r <= 7; ++r)
            g.SetTextMatrix(r, c, QString::fromLatin1(values[r - 1]));
        const QStringList closing = column(*w, c, 8, 11);
        // A mark in the row number column: it survives as long as the command does not renumber.
        g.SetTextMatrix(2, 0, QStringLiteral("x"));

        // The cursor on the key column or with another order: nothing sorted.
        g.Select(3, 1);
        Call(*w, GridWindow::Role::Sort_RTN, {QStringLiteral("a"), 0});
        EXPECT_EQ(column(*w, 1, 1, 7), (QStringList{"1", "2", "3", "4", "z1", "5", "6"}));
        EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("x")) << "no renumbering either";
        g.Select(3, c);
        // An order that is not known sorts nothing but, unlike the key column, still lets the rows
        // be renumbered.
        Call(*w, GridWindow::Role::Sort_RTN, {QStringLiteral("aa"), 2});
        EXPECT_EQ(column(*w, 1, 1, 7), (QStringList{"1", "2", "3", "4", "z1", "5", "6"}));
        EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("2")) << "renumbered";

        g.SetTextMatrix(2, 0, QStringLiteral("x"));
        Call(*w, GridWindow::Role::Sort_RTN, {QStringLiteral("a"), 0});
        // Empty first, numbers by value (ties in their order), then text.
        EXPECT_EQ(column(*w, 1, 1, 7), (QStringList{"3", "z1", "2", "6", "1", "4", "5"}));
        EXPECT_EQ(column(*w, c, 8, 11), closing) << "the closing rows stay";
        EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("2"));
        // After the sort the selection covers just the sorted rows 1 to 7 in the cursor's column.
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.RowSel(), 7);
        EXPECT_EQ(g.Col(), c);
        Call(*w, GridWindow::Role::Sort_RTN, {QStringLiteral("d"), 0});
        // Reversed by value, yet the two 4s stay as 2 before 6: a descending sort is not the
        // ascending list read backwards.
        EXPECT_EQ(column(*w, 1, 1, 7), (QStringList{"5", "4", "1", "2", "6", "z1", "3"}));
        ASSERT_TRUE(w->Unload());
    }
}

TEST_F(TablesFrame, CopyLeavesTheKeyBehindCutTakesItAndPasteWritesUpToTheGridsEdges)
{
    Open_Stored(sheet.get());
    ob::grid::FlexGrid& g = *sheet->vsFlexGrid1;
    g.SetTextMatrix(2, 2, QStringLiteral(" a "));
    g.SetTextMatrix(2, 3, QStringLiteral("b"));
    g.SetTextMatrix(3, 2, QStringLiteral("c"));
    g.SetTextMatrix(3, 3, QStringLiteral("　d "));
    struct Case {
        int flag;
        const char* text;
    };
    // Flag 1 copies and leaves the key field empty, which is the leading tab; flag 2 cuts and
    // takes the keys 2 and 3 along. Ordinary spaces at the ends are trimmed, the full-width space
    // before "d" is kept. The cut comes last because it empties the cells the other cases read.
    const Case cases[] = {{0, ""}, {1, "\ta\tb\r\n\tc\t　d\r\n"}, {2, "2\ta\tb\r\n3\tc\t　d\r\n"}};
    for (const Case& c : cases) {
        g.Select(3, 3, 2, 1);   // made from the bottom right
        Call(*sheet, GridWindow::Role::Set_Clipboard, {c.flag});
        EXPECT_EQ(ob::forms::Clipboard::GetText(), QString::fromUtf8(c.text)) << c.flag;
    }
    EXPECT_EQ(column(*sheet, 1, 2, 3), (QStringList{"", ""})) << "cut empties the block";
    EXPECT_EQ(column(*sheet, 3, 2, 3), (QStringList{"", ""}));

    // The key column takes its field like any other; what lies past the
    // last column and the last row is dropped.
    ob::forms::Clipboard::SetText(QStringLiteral("k\tv\r\n"));
    g.Select(2, 1);
    Call(*sheet, GridWindow::Role::Get_Clipboard);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("k"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("v"));
    // The paste starts one column before the right edge on the last row. Of "p q r" only two
    // fields find a cell, and the second row finds none; the grid must not grow to make room.
    const int R = g.Rows() - 1, C = g.Cols() - 1;
    ob::forms::Clipboard::SetText(QStringLiteral("p\tq\tr\r\ns\tt\r\n"));
    g.Select(R, C - 1);
    Call(*sheet, GridWindow::Role::Get_Clipboard);
    EXPECT_EQ(g.TextMatrix(R, C - 1), QStringLiteral("p"));
    EXPECT_EQ(g.TextMatrix(R, C), QStringLiteral("q"));
    EXPECT_EQ(g.Rows(), R + 1);
    EXPECT_EQ(prompter.unexpected, 0);
}

TEST_F(TablesFrame, InsertDeleteAndTidyKeepTheDiscountCellOnTheClosingRows)
{
    Open_Stored(budget.get());
    ob::grid::FlexGrid& g = *budget->vsFlexGrid1;
    const int rows = g.Rows();
    // Whether the amount cell of the row opens an editor.
    auto editable = [&](int r) {
        g.Select(r, 14);
        g.EditCell();
        const bool editing = g.IsEditing();
        if (editing)
            QTest::keyClick(g.Editor(), Qt::Key_Escape);
        return editing;
    };

    // Selected from the bottom up over two rows: two empty rows go in above row 2, the upper end
    // of the block, not above the row where the selection began.
    g.Select(3, 6, 2, 6);
    Call(*budget, GridWindow::Role::AddItem);
    EXPECT_EQ(g.Rows(), rows + 2);
    EXPECT_EQ(column(*budget, 1, 1, 5), (QStringList{"1", "", "", "2", "3"}));
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("3"));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 6);
    // The base row moves along with the rows inserted above it, 8 + 2 = 10, so the discount is now
    // at row 12. Row 10, where the discount was before, must no longer open an editor.
    EXPECT_EQ(budget->Kei_Base_Row(), 10);
    EXPECT_EQ(budget->Jikkou1_Search_Last_Row(), 10);
    EXPECT_EQ(g.TextMatrix(12, 14), QStringLiteral("50000"));
    EXPECT_TRUE(editable(12));
    EXPECT_FALSE(editable(10));

    g.Select(2, 6, 3, 6);
    Call(*budget, GridWindow::Role::RemoveItem);
    EXPECT_EQ(column(*budget, 1, 1, 3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(budget->Kei_Base_Row(), 8);
    EXPECT_TRUE(editable(10));
    // After inserting and deleting, the discount still has to reach the main window from its row:
    // 1,300,000 - 100,000.
    ob::testsupport::typeInto(g, 10, 14, QStringLiteral("100000"));
    EXPECT_EQ(main->Text1(0).text(), QStringLiteral("¥1,200,000"));

    // A closing row removed: no row is taken for the discount any more.
    g.Select(9, 6);
    Call(*budget, GridWindow::Role::RemoveItem);
    // Without 計 the fixed distances to the discount and the total no longer hold. The base row
    // goes to 0, which closes every cell to editing, and the amount in the main window keeps its
    // last value.
    EXPECT_EQ(budget->Kei_Base_Row(), 0);
    for (int r = 8; r <= 11; ++r)
        EXPECT_FALSE(editable(r)) << r;
    EXPECT_EQ(main->Text1(0).text(), QStringLiteral("¥1,200,000"));
}

TEST_F(TablesFrame, TidyRemovesEveryRowWithoutANumberedKey)
{
    Open_Stored(sheet.get());
    ob::grid::FlexGrid& g = *sheet->vsFlexGrid1;
    g.SetRows(30);
    // Row 29 is the last of 30 rows. Rows 8 to 28 are 21 rows without a key, one more than the
    // tidy removes in a row, so one of them stays and this line survives behind it.
    g.SetTextMatrix(29, 1, QStringLiteral("9"));   // the tidy ends after twenty removals in a row
    Call(*sheet, GridWindow::Role::Array);
    // The timber row goes as well, since "z1" is not a number. What is left is 30 - 1 - 20 = 9
    // rows including the header: six lines, one empty row and the line with key 9.
    EXPECT_EQ(column(*sheet, 1, 1, 7), (QStringList{"1", "2", "3", "4", "5", "6", ""}));
    EXPECT_EQ(column(*sheet, 6, 5, 6), (QStringList{"諸経費", "　運搬費"}));
    EXPECT_EQ(g.Rows(), 9) << "the timber row, then twenty of the empty rows and the closing rows";
    EXPECT_EQ(g.TextMatrix(8, 1), QStringLiteral("9"));
    EXPECT_EQ(g.TextMatrix(8, 0), QStringLiteral("8"));
    EXPECT_EQ(sheet->Kei_Base_Row(), 0);
}

TEST_F(TablesFrame, ThePublicResizePutsTheTableIntoTheUpperTwoThirds)
{
    // The main window has to be visible for its area to have its real size, against which the
    // table is measured below.
    main->show();
    Open_Stored(budget.get());
    ASSERT_TRUE(budget->MdiWindow()->isMaximized());
    ASSERT_TRUE(Routines::Call(QStringLiteral("Jikkou1.Jikkou1_Resize")));
    QMdiSubWindow* sub = budget->MdiWindow();
    const QSize area = main->mdiArea()->viewport()->size();
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(sub->width(), area.width());
    // Two pixels of tolerance for the rounding of the two thirds.
    EXPECT_NEAR(sub->height(), area.height() * 2 / 3, 2);
}

// ---- CSV ----------------------------------------------------------------------------------------

TEST_F(TablesFrame, CsvOfTheFileMenuWritesTheActiveTablesLines)
{
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    for (Table_Window* w : {static_cast<Table_Window*>(budget.get()), static_cast<Table_Window*>(sheet.get())}) {
        SCOPED_TRACE(w->Name().toStdString());
        Open(w);
        main->mdiArea()->setActiveSubWindow(w->MdiWindow());
        const QString file = path("table.csv");
        // Both tables write to the same path, so the result of the first round must not pass for
        // that of the second.
        QFile::remove(file);

        // An empty entry stands for a dialog the user cancelled.
        prompter.files = {std::nullopt};
        main->mnuFCSV_Click();
        EXPECT_FALSE(QFile::exists(file)) << "cancelled";
        ASSERT_FALSE(prompter.fileRequests.empty());
        EXPECT_EQ(prompter.fileRequests.back().filter,
                  QStringLiteral("CSV ファイル (*.csv)|*.csv|テキスト ファイル (*.txt)|*.txt|"));

        prompter.files = {file};
        main->mnuFCSV_Click();
        const QByteArray bytes = frametest::ReadAll(file);
        const QList<QByteArray> lines = bytes.split('\n');
        // Splitting at the line feed leaves an empty ninth piece after the last CR LF. The closing
        // rows are not exported.
        ASSERT_EQ(lines.size(), 9) << "header, seven rows, nothing after the last CR LF";
        EXPECT_TRUE(lines[0].startsWith("\"\x96\xbc\x8f\xcc\",")) << "\"名称\" in CP932";
        // Row 5 is the log at level 3, with its two full-width spaces of indent. The literal is
        // broken before "300" because a hex escape would otherwise take those digits as part of
        // itself.
        EXPECT_TRUE(lines[5].startsWith("\"\x81\x40\x81\x40\x90\x99\",\"G\x81\x40" "300 \x81\x7e 4 \x8a\xdb\x91\xbe\"")) << "杉, its log";
        // The same dialog offers the name chosen last.
        prompter.files = {std::nullopt};
        main->mnuFCSV_Click();
        EXPECT_EQ(prompter.fileRequests.back().fileName, file);
        ASSERT_TRUE(w->Unload());
    }
}

TEST_F(TablesFrame, CsvOfAnEmptyTableSaysSoAndWritesNoFile)
{
    // An estimate with a header record and an amount but no lines. The table still opens, without
    // closing rows, and it is the export that reports the lack of data.
    Store_Estimate({}, false);
    Set_Amount(QStringLiteral("1,250,000"));
    prompter.answers = {ob::forms::Answer::OK};
    main->mnuOMitumori1_Click();
    ASSERT_EQ(Mitumori1_FLG, 1);
    EXPECT_EQ(sheet->Kei_Base_Row(), 0);
    EXPECT_TRUE(sheet->Cells().TextMatrix(2, 0).isEmpty()) << "an estimate without lines leaves the table unnumbered";
    main->mdiArea()->setActiveSubWindow(sheet->MdiWindow());
    const QString file = path("empty.csv");
    prompter.files = {file};
    main->mnuFCSV_Click();
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("データがありません。"));
    EXPECT_FALSE(QFile::exists(file));
}

// ---- The program's registration ------------------------------------------------------------------

namespace {
// The bytes the program holds on the heap. The address sanitizer has an
// allocator of its own, which the C library's figures never see.
double Heap_In_Use()
{
#ifdef OB_HEAP_OF_SANITIZER
    // Given as double, like the other branch, so that differences may go below zero and be scaled
    // by a factor.
    return double(__sanitizer_get_current_allocated_bytes());
#else
    malloc_trim(0);
    // The bytes currently handed out by the C library. mallinfo2 counts in size_t, where the older
    // mallinfo holds int fields that wrap on a large heap.
    return double(mallinfo2().uordblks);
#endif
}
} // namespace

// A closed table keeps no lines: after both tables of a long estimate have
// been open and closed, the heap in use is back to what it was before.
TEST_F(TablesFrame, ClosedTablesGiveTheirLinesBack)
{
    Mitumori_No = add(QStringLiteral("積算1"), QStringLiteral("見積NO"), {});
    {
        // One recursive statement writes all 20,000 lines, where add() would open a recordset for
        // each. This second connection is closed again before the program opens its own queries on
        // the lines.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DB_Sekisan_Path.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
                                              "INSERT INTO 積算2 (見積NO, 階層パス, 階層, 子, ソートNO, 材積_FLG, グループ, 名称, 単位, "
                                              "数量, 売単価, 金額, 原価, 原価金額, 仕入原価, 仕入原価金額) "
                                              "SELECT %1, '0', 1, 0, x, 0, 0, '明細' || x, '式', 1, 100, 100, 80, 80, 70, 70 FROM n;")
                                   .arg(Mitumori_No)
                                   .toUtf8();
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
        sqlite3_close(db);
    }
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    Main001_FLG = 1;
    // 20,000 lines of 100 yen each: the amount equals the sum, so there is no discount.
    Set_Amount(QStringLiteral("2,000,000"));
    // What the estimate's own recordsets hold once its lines are read stays.
    {
        SheetTable::Estimate_Reader warm;
        ASSERT_EQ(warm.Lines(QStringLiteral("0"), 1).size(), 20000u);
    }
    const double before = Heap_In_Use();
    double largest = 0;
    for (Table_Window* w : {static_cast<Table_Window*>(budget.get()), static_cast<Table_Window*>(sheet.get())}) {
        Open(w);
        ASSERT_TRUE(w->IsLoaded());
        ASSERT_GT(w->Cells().Rows(), 20000);
        // Measured while the table is open. The larger of the two growths is kept for the check
        // that the lines weigh enough for this test to mean something.
        largest = std::max(largest, Heap_In_Use() - before);
        w->Unload();
        ASSERT_FALSE(w->IsLoaded());
    }
    // Runs the events still waiting after the windows closed, so that what they release is not
    // counted as kept.
    ob::forms::DoEvents();
    const double after = Heap_In_Use();
    // The lines took far more than what may stay.
    EXPECT_GT(largest, 0.1 * before);
    // The two bounds belong together: opening must add more than a tenth of the heap, and less
    // than a tenth may be left after closing. Without the first, a table that takes little memory
    // would pass even if it kept everything.
    EXPECT_LT(after, 1.1 * before) << "before " << before << ", open " << before + largest << ", after " << after;
}

TEST_F(TablesFrame, TheProgramsTablesAreRegisteredAndMadeAnewWhenTheirWindowIsGone)
{
    // Drops the routines SetUp tied to the fixture's own two tables, so the menu reaches the
    // tables that the program's registration makes for itself.
    Routines::Clear();
    Jikkou1::Register_Routines();
    Mitumori1::Register_Routines();
    for (const QString& n : {Routine_Names::Jikkou1_Show, Routine_Names::Jikkou1_Set_Data_RTN_Sekisan,
                             Routine_Names::Jikkou1_Change_Genka, Routine_Names::Jikkou1_Unload,
                             Routine_Names::Jikkou1_Jikkou1_OutPut_CSV, Routine_Names::Mitumori1_Show,
                             Routine_Names::Mitumori1_Set_Data_RTN_Sekisan, Routine_Names::Mitumori1_Unload,
                             Routine_Names::Mitumori1_Mitumori1_OutPut_CSV})
        EXPECT_TRUE(Routines::Has(n)) << n.toStdString();
    Store_Estimate();
    Set_Amount(QStringLiteral("1,250,000"));
    main->Settle_Option_Menu();
    EXPECT_TRUE(main->Item(QStringLiteral("mnuOJikkou1"))->isEnabled());
    EXPECT_TRUE(main->Item(QStringLiteral("mnuOMitumori1"))->isEnabled());
    // Two rounds, because the second has to make a new table after the window of the first was
    // destroyed with the table in it.
    for (int round = 0; round < 2; ++round) {
        prompter.answers = {ob::forms::Answer::OK};
        main->mnuOJikkou1_Click();
        Jikkou1* table = Jikkou1::Loaded();
        ASSERT_NE(table, nullptr) << round;
        EXPECT_EQ(table->MdiWindow()->mdiArea(), main->mdiArea());
        EXPECT_EQ(table->Jikkou1_Search_Last_Row(), 8);
        // The main window's area takes its windows with it.
        delete table->MdiWindow();
        // The table went without a call to Unload, so its destruction alone has to clear both the
        // pointer and the open flag; a flag left at 1 would tell the program that a table is still
        // open.
        EXPECT_EQ(Jikkou1::Loaded(), nullptr);
        EXPECT_EQ(Jikkou1_FLG, 0);
    }
}

} // namespace
