// The worksheet's line calculations, subtotal and end search on a grid
// without a screen.
#include "Main003Keisan.h"

#include "Declare1.h"
#include "MainWindowServices.h"

#include "forms/Prompter.h"
#include "runtime/errors.h"

#include <gtest/gtest.h>

using GridWindow::DataCells;
using ob::rt::Money;

namespace {

// The worksheet's layouts as a unit reads them while the program starts,
// before every unit of the ordinary order (their own ones too) has started:
// constants are there already, a copy made at start-up would not be.
struct Read_At_Start_Up {
    Main002Keisan::Layout sekisan, zaiseki;
    Read_At_Start_Up() : sekisan(Main003Keisan::Sekisan), zaiseki(Main003Keisan::Zaiseki) {}
};
__attribute__((init_priority(101))) const Read_At_Start_Up Early;

struct Sheet : ::testing::Test {
    DataCells cells{8001, 30};
    Main003Keisan k{cells};
    ob::forms::ScriptedPrompter prompter;
    int panelCalls = 0;
    // The main window's status bar and totals panel: every call counted.
    struct Counting_Main_Window : Main_Window::Services {
        int& calls;
        explicit Counting_Main_Window(int& c) : calls(c) {}
        void Set_Panel_Text(int, const QString&) override { ++calls; }
        void Recompute_Totals() override { ++calls; }
    } mainWindow{panelCalls};
    Main_Window::Installed installed{mainWindow};

    void SetUp() override
    {
        Declare1::MOption_Data = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
        Declare1::Rieki_Kijun = 0;
        Declare1::Goukei_Array = {};
        for (int c : {10, 13, 14, 15, 16})   // purchase costs off (detail layout)
            cells.SetColWidth(c, 0);
    }
    void timberLayout()
    {
        cells = DataCells(8001, 30);
        for (int c : {15, 18, 19, 20, 21})
            cells.SetColWidth(c, 0);
    }
    void typeDetail(int r, int c, const QString& v)
    {
        cells.SetTextMatrix(r, c, v);
        k.Sekisan_Keisan_RTN(r, c);
    }
    void typeTimber(int r, int c, const QString& v)
    {
        cells.SetTextMatrix(r, c, v);
        k.Zaiseki_Keisan_RTN(r, c);
    }
    QString t(int r, int c) const { return cells.TextMatrix(r, c); }
    // A floor line: cost 1000, rate 20 %, the quantity 3 typed last (column 5).
    void floorLine(int r)
    {
        cells.SetTextMatrix(r, 2, "床材");
        cells.SetTextMatrix(r, 6, "1000");
        cells.SetTextMatrix(r, 8, "20");
        cells.SetTextMatrix(r, 5, "3");
    }
    // Ten cedar boards 30 × 105 mm at 50,000 a cubic metre, rate 20 %, the
    // length 4 m typed last (column 7; timber layout).
    void cedarLine(int r)
    {
        cells.SetTextMatrix(r, 2, "杉");
        cells.SetTextMatrix(r, 5, "30");
        cells.SetTextMatrix(r, 6, "105");
        cells.SetTextMatrix(r, 9, "10");
        cells.SetTextMatrix(r, 11, "50000");
        cells.SetTextMatrix(r, 13, "20");
        cells.SetTextMatrix(r, 7, "4");
    }
};

TEST_F(Sheet, ADetailLineIsCalculatedAndTheEstimateTotalsStayUnchanged)
{
    floorLine(1);
    k.Sekisan_Keisan_RTN(1, 5);
    EXPECT_EQ(t(1, 7), "3000");
    EXPECT_EQ(t(1, 9), "1250");
    EXPECT_EQ(t(1, 10), "1250");
    EXPECT_EQ(t(1, 11), "3750");
    EXPECT_EQ(t(1, 12), "750");
    EXPECT_EQ(t(1, 15), "100");
    EXPECT_EQ(t(1, 16), "3750");
    // The worksheet moves nothing of the estimate: no panel, no total.
    EXPECT_EQ(panelCalls, 0);
    for (const Money& m : Declare1::Goukei_Array)
        EXPECT_TRUE(m.isZero());
    // Column 18 is the worksheet's Group column, not 子: a 2 there does not
    // stop the unit price from following the quantity.
    cells.SetTextMatrix(2, 6, "500");
    cells.SetTextMatrix(2, 8, "50");
    cells.SetTextMatrix(2, 18, "2");
    typeDetail(2, 5, "2");
    EXPECT_EQ(t(2, 9), "1000");
    EXPECT_EQ(t(2, 11), "2000");
}

TEST_F(Sheet, RateMessagesOfTheWorksheet)
{
    struct Case {
        bool timber;
        int costCol, rateCol, typedCol;
        QString cost, rate, typed;
        QString message;
    };
    const Case cases[] = {
        // A rate typed out of range, detail and timber: the message says 未満.
        {false, 6, 8, 8, "1000", "", "150", "利益率は -100% から 100% 未満で入力して下さい。"},
        {true, 11, 13, 13, "50000", "", "150", "利益率は -100% から 100% 未満で入力して下さい。"},
        // A unit price typed with no cost and a rate out of range: the detail
        // line says 未満, the timber line does not.
        {false, 6, 8, 9, "", "150", "1000", "利益率は -100% から 100% 未満で入力して下さい。"},
        {true, 11, 13, 14, "", "150", "60000", "利益率は -100% から 100% で入力して下さい。"},
    };
    for (const Case& c : cases) {
        if (c.timber)
            timberLayout();
        else
            cells = DataCells(8001, 30);
        prompter.asked.clear();
        prompter.answers.push_back(ob::forms::Answer::OK);
        cells.SetTextMatrix(1, 2, "x");
        cells.SetTextMatrix(1, c.costCol, c.cost);
        cells.SetTextMatrix(1, c.rateCol, c.rate);
        if (c.timber)
            typeTimber(1, c.typedCol, c.typed);
        else
            typeDetail(1, c.typedCol, c.typed);
        ASSERT_EQ(prompter.asked.size(), 1u) << c.typed.toStdString();
        EXPECT_EQ(prompter.asked[0].text, c.message);
        EXPECT_EQ(prompter.asked[0].title, "注　意");
        EXPECT_EQ(t(1, c.rateCol), "0");
    }
}

TEST_F(Sheet, ATimberLineFromItsDimensions)
{
    timberLayout();
    cedarLine(1);
    k.Zaiseki_Keisan_RTN(1, 7);
    EXPECT_EQ(t(1, 8), ".0126");
    EXPECT_EQ(t(1, 10), ".126");
    EXPECT_EQ(t(1, 12), "6300");
    EXPECT_EQ(t(1, 14), "62500");
    EXPECT_EQ(t(1, 15), "62500");
    EXPECT_EQ(t(1, 16), "7875");
    EXPECT_EQ(t(1, 17), "1575");
    EXPECT_EQ(t(1, 21), "7875");
    EXPECT_EQ(t(1, 5), "30");   // the cells keep their millimetres
}

TEST_F(Sheet, LayoutsReadWhileTheProgramStartsCalculateTheLines)
{
    Main002Keisan early(cells, Early.sekisan, Early.zaiseki, false);
    floorLine(1);
    early.Sekisan_Keisan(1, 5);
    EXPECT_EQ(t(1, 7), "3000");
    EXPECT_EQ(t(1, 9), "1250");
    EXPECT_EQ(t(1, 11), "3750");
    // The worksheet's own message.
    prompter.answers.push_back(ob::forms::Answer::OK);
    cells.SetTextMatrix(2, 2, "x");
    cells.SetTextMatrix(2, 6, "500");
    cells.SetTextMatrix(2, 8, "150");
    early.Sekisan_Keisan(2, 8);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "利益率は -100% から 100% 未満で入力して下さい。");
    EXPECT_EQ(t(2, 9), "500");

    timberLayout();
    early.setCells(cells);
    cedarLine(1);
    early.Zaiseki_Keisan(1, 7);
    EXPECT_EQ(t(1, 10), ".126");
    EXPECT_EQ(t(1, 16), "7875");
}

TEST_F(Sheet, SubtotalsAreExact)
{
    const Main003Columns::Sheet& s = Main003Columns::Sheet_Of(false);
    struct Case {
        std::vector<QString> quantities;
        QString sum;
    };
    const Case cases[] = {{{"1.5", "1.5"}, "3"}, {{".5", ".5", ".5"}, "1.5"}, {{"2.5", "1.25"}, "3.75"},
                          {{"0.1", "0.2"}, ".3"}, {{}, "0"}};
    for (const Case& c : cases) {
        cells = DataCells(30, 28);
        int r = 1;
        for (const QString& q : c.quantities) {
            cells.SetTextMatrix(r, 2, "x");
            cells.SetTextMatrix(r, 5, q);
            cells.SetTextMatrix(r, 11, "1,000");   // as a user may type it
            ++r;
        }
        const Main003Subtotal::Sums sums = Main003Subtotal::Sum_Rows(cells, s, 1, r - 1);
        EXPECT_EQ(sums.Sum_Suuryou.toString(), c.sum);
        EXPECT_EQ(sums.Sum_Kingaku(), Money::fromInt(1000 * (r - 1)));
    }
}

TEST_F(Sheet, TheSubtotalRowAndTheEnd)
{
    const Main003Columns::Sheet& s = Main003Columns::Sheet_Of(false);
    cells = DataCells(40, 28);
    EXPECT_EQ(Main003Subtotal::Search_Last_Row(cells), 1);
    cells.SetTextMatrix(1, 2, "a");
    cells.SetTextMatrix(2, 18, "99");   // typed by a user into a line
    cells.SetTextMatrix(2, 3, "b");
    cells.SetTextMatrix(30, 3, "far below a gap");
    EXPECT_EQ(Main003Subtotal::Search_Last_Row(cells), 31);
    Main003Subtotal::Sums sums;
    sums.Amounts = {Money::fromInt(1), Money::fromInt(2), Money::fromInt(3), Money::fromInt(4), Money::fromInt(5)};
    Main003Subtotal::Write_Subtotal_Row(cells, s, 32, sums);
    EXPECT_EQ(cells.TextMatrix(32, 3), "***** 小　計 *****");
    EXPECT_EQ(cells.TextMatrix(32, 18), "99");
    EXPECT_EQ(cells.TextMatrix(32, 7), "1");
    EXPECT_EQ(cells.TextMatrix(32, 16), "5");
    // The bottom-most marker is the subtotal row.
    EXPECT_EQ(Main003Subtotal::Find_Subtotal_Row(cells, s, Main003Subtotal::Search_Last_Row(cells)), 32);
    EXPECT_EQ(Main003Subtotal::Find_Subtotal_Row(cells, s, 10), 2);
    // The timber layout keeps its label in column 2 and its marker in 23.
    DataCells wood(10, 30);
    Main003Subtotal::Write_Subtotal_Row(wood, Main003Columns::Sheet_Of(true), 3, sums);
    EXPECT_EQ(wood.TextMatrix(3, 2), "***** 小　計 *****");
    EXPECT_EQ(wood.TextMatrix(3, 23), "99");
    EXPECT_EQ(wood.TextMatrix(3, 12), "1");
}

TEST_F(Sheet, ASumBeyondTheMoneyRangeIsRaised)
{
    cells = DataCells(10, 28);
    for (int r = 1; r <= 3; ++r) {
        cells.SetTextMatrix(r, 2, "x");
        cells.SetTextMatrix(r, 7, "900000000000000");
    }
    EXPECT_THROW(Main003Subtotal::Sum_Rows(cells, Main003Columns::Sheet_Of(false), 1, 3), ob::rt::RuntimeError);
}

} // namespace
