/*
 * Checks the arithmetic behind the detail grid without a screen. The fixture puts text into a bare
 * cell store, runs the calculation for the edited column, then reads back the derived cells, the
 * level totals in k, the estimate totals in Declare1::Goukei_Array and the text sent to boxes and
 * panels. Options and estimate totals are globals, so they have to be reset before each case. The
 * order of entry matters, because an edit is calculated from what the other cells of its line hold
 * at that moment. The tests without the fixture cover rounding, reading cells and cleaning up
 * typed numbers.
 */
#include "Main002Keisan.h"

#include "Declare1.h"
#include "../../support/main_window_fake.h"
#include "Keisan.h"
#include "Main002Columns.h"

#include "forms/Prompter.h"

#include <gtest/gtest.h>

#include "Modu1.h"

#include <map>

using ob::rt::Money;
using GridWindow::DataCells;

namespace {

namespace S = Main002Columns::Sekisan;

// The fractional amounts passed in are halves, which a double holds exactly, so the conversion
// brings in no rounding error of its own.
Money yen(double v) { return Money::fromDouble(v); }

// A detail grid without a screen, the options of a new estimate and the
// status bar's panels as the main window would show them.
struct Calc : ::testing::Test {
    // Must stay ahead of k, which is built on it and keeps working with this same object; members
    // are constructed in declaration order.
    DataCells cells{8001, 30};
    Main002Keisan k{cells};
    ob::testsupport::Main_Window_Fake mainWindow;
    std::map<int, QString> boxes;
    // Refers into the fake window, so clearing panels in SetUp clears what the window recorded.
    std::map<int, QString>& panels = mainWindow.panels;
    int& command1 = mainWindow.recomputes;

    // Table-driven tests call this again for each case, so it must clear what k, the boxes and the
    // globals carry over, and an option a case changes has to be set after the call. The recompute
    // count is not reset.
    void SetUp() override
    {
        cells = DataCells(8001, 30);
        k.Set_Level_Totals({});
        boxes.clear();
        panels.clear();
        // Slots the tests change: 0 selects the rounding of amounts, 1 and 2 the fixed rate and
        // its percentage, 5 and 6 the mode and place for rounding 売単価, 7 the list-price base; 8
        // and 9 are set together for automatic selling prices with purchase costs.
        Declare1::MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "0", "0"};
        Declare1::Rieki_Kijun = 0;
        Declare1::Sekisan_Mode = "sekisan";
        Declare1::Goukei_Array = {};
        k.Show_Box = [this](int b, const QString& t) { boxes[b] = t; };
        // Has to follow the replacement of cells, since the column widths live there.
        hideSelling(true);
    }
    // Purchase costs off: 売単価 and the purchase-cost columns are hidden.
    void hideSelling(bool hide)
    {
        for (int c : {10, 13, 14, 15, 16})
            cells.SetColWidth(c, hide ? 0 : 1400);
    }
    void hideTimberSelling(bool hide)
    {
        for (int c : {15, 18, 19, 20, 21})
            cells.SetColWidth(c, hide ? 0 : 1400);
    }
    // Acts as one edit: the text goes in first, then the calculation of the current mode runs for
    // that column. The column decides what is derived, a rate giving a price and a price giving a
    // rate. Cells set through SetTextMatrix alone trigger no calculation.
    void type(int r, int c, const QString& v)
    {
        cells.SetTextMatrix(r, c, v);
        if (Declare1::Sekisan_Mode == "sekisan")
            k.Sekisan_Keisan(r, c);
        else
            k.Zaiseki_Keisan(r, c);
    }
    Money m(int r, int c) const { return Main002Keisan::Cell_Money(cells.TextMatrix(r, c)); }
    QString t(int r, int c) const { return cells.TextMatrix(r, c); }
};

TEST_F(Calc, StandardLineByProfitRateBasis)
{
    struct Case {
        int basis;
        double unit, amount, profit;
    };
    // Basis 0 takes the rate as a share of the selling price, 1000 / (1 - 0.20) = 1250; basis 1
    // adds it to the cost, 1000 x 1.20 = 1200. Three units less the cost of 3000 leave 750 or 600.
    for (const Case& c : {Case{0, 1250, 3750, 750}, Case{1, 1200, 3600, 600}}) {
        SetUp();
        Declare1::Rieki_Kijun = c.basis;
        cells.SetTextMatrix(1, S::Col_Meishou, "基礎工事");
        type(1, S::Col_Suuryou, "3");
        type(1, S::Col_Genka, "1000");
        type(1, S::Col_Rieki_Ritu, "20");
        EXPECT_EQ(m(1, S::Col_Genka_Kingaku), yen(3000));
        EXPECT_EQ(m(1, S::Col_Tanka), yen(c.unit));
        EXPECT_EQ(m(1, S::Col_Uri_Tanka), yen(c.unit));    // hidden 売単価 follows 単価
        EXPECT_EQ(m(1, S::Col_Kingaku), yen(c.amount));
        EXPECT_EQ(m(1, S::Col_Rieki), yen(c.profit));
        EXPECT_EQ(k.Goukei_Kingaku, yen(c.amount));
        EXPECT_EQ(k.Goukei_Genka_Kingaku, yen(3000));
        EXPECT_EQ(Declare1::Goukei_Array[0], yen(c.amount));
        EXPECT_EQ(Declare1::Goukei_Array[3], yen(3000));   // follows 原価金額 without purchase costs
        EXPECT_EQ(Declare1::Goukei_Array[4], yen(c.profit));
        EXPECT_EQ(boxes[1], Modu1::Yen_Text(yen(c.amount)));
        EXPECT_EQ(panels[2], Modu1::Yen_Text(yen(c.amount)));
        // A second line moves the totals by its own amounts only.
        type(2, S::Col_Suuryou, "1");
        type(2, S::Col_Genka, "100");
        EXPECT_EQ(Declare1::Goukei_Array[1], yen(3100));
        // Retyping the same quantity moves nothing.
        type(1, S::Col_Suuryou, "3");
        // Totals move by the difference between a line's old and new amounts, so an unchanged
        // amount must not be added twice.
        EXPECT_EQ(Declare1::Goukei_Array[1], yen(3100));
        EXPECT_EQ(k.Goukei_Kingaku, yen(c.amount + 100));
    }
}

TEST_F(Calc, ExactDecimalBoundaries)
{
    double rate = 0;
    // (40 - 17) / 40 is exactly 57.5 %, which goes up to 58. An inexact intermediate just under
    // 57.5 would give 57.
    Keisan::Riekiritu_Keisan2(yen(40), yen(17), rate);
    EXPECT_EQ(rate, 58);
    // Through the line: 単価 40 over 原価 17 derives 58 %.
    type(1, S::Col_Genka, "17");
    type(1, S::Col_Tanka, "40");
    EXPECT_EQ(t(1, S::Col_Rieki_Ritu), "58");
    // Discount: 単価 45 at 30 % with no 原価 derives 原価 32 (31.5 half up).
    type(2, S::Col_Rieki_Ritu, "30");
    type(2, S::Col_Tanka, "45");
    EXPECT_EQ(m(2, S::Col_Genka), yen(32));
    // Margin price: 原価 7 at 44 % gives 12.5, half up 13.
    type(3, S::Col_Genka, "7");
    // The rate is a share of the price, so 7 / (1 - 0.44) = 7 / 0.56 = 12.5.
    type(3, S::Col_Rieki_Ritu, "44");
    EXPECT_EQ(m(3, S::Col_Tanka), yen(13));
}

TEST_F(Calc, RateChecksShowTheirMessagesAndReset)
{
    struct Case {
        QString base, layout, rate;
        QStringList messages;
    };
    const Case cases[] = {
        {"0", "sekisan", "150", {"利益率は -100% から 100% で入力して下さい。"}},
        {"0", "sekisan", "100", {"利益率 100% は 原価が 0 の時のみ"}},
        {"1", "sekisan", "-150", {"値引き率は -100% から 100% で入力して下さい。"}},
        {"1", "sekisan", "-100", {"値引き率 -100% は 定価が 0 の時のみ"}},
        {"1", "zaiseki", "-150", {"値引率は -100% から 100% で入力して下さい。"}},
        {"1", "zaiseki", "-100", {"値引率 -100% は 定価が 0 の時のみ"}},
        {"0", "sekisan", "99", {}},
    };
    for (const Case& c : cases) {
        SetUp();
        ob::forms::ScriptedPrompter prompter;
        Declare1::MOption_Data[7] = c.base;
        Declare1::Sekisan_Mode = c.layout;
        // In both layouts the rate stands two columns after the cost and the unit price directly
        // after the rate.
        const int cost = c.layout == "sekisan" ? 6 : 11, rateCol = cost + 2;
        // The cost must not be 0: the messages for 100 and -100 allow those rates only when the
        // cost or list price is 0.
        cells.SetTextMatrix(1, cost, "1000");
        type(1, rateCol, c.rate);
        EXPECT_EQ(prompter.texts(), c.messages) << c.rate.toStdString();
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(t(1, rateCol), "0");
            // With the rate put back to 0 the unit price equals the cost under either base.
            EXPECT_EQ(m(1, rateCol + 1), yen(1000));
            EXPECT_EQ(prompter.asked[0].title, QStringLiteral("注　意"));
        }
    }
}

TEST_F(Calc, ListPriceBaseDiscount)
{
    Declare1::MOption_Data[7] = "1";
    type(1, S::Col_Suuryou, "2");
    type(1, S::Col_Genka, "10000");
    type(1, S::Col_Rieki_Ritu, "15");   // 15 % below the list price
    // 10000 x 0.85 = 8500, or 17000 for two, which is 3000 below the list amount of 20000. The
    // 9000 typed later is 1000 below 10000, hence 10 %.
    EXPECT_EQ(m(1, S::Col_Tanka), yen(8500));
    EXPECT_EQ(m(1, S::Col_Kingaku), yen(17000));
    EXPECT_EQ(m(1, S::Col_Rieki), yen(3000));   // 値引額: list amount minus selling amount
    EXPECT_EQ(Declare1::Goukei_Array[2], yen(3000));
    type(1, S::Col_Tanka, "9000");                // typed price derives the discount
    EXPECT_EQ(t(1, S::Col_Rieki_Ritu), "10");
}

TEST_F(Calc, CompositeItemKeepsItsUnitValues)
{
    Declare1::MOption_Data[1] = "1";
    Declare1::MOption_Data[2] = "25";
    // A filled 子 cell marks the composite item. Its unit values are set without a calculation, so
    // the quantity edit is the only one run, and it may change the amounts but not 原価, 単価 or the
    // empty rate.
    cells.SetTextMatrix(1, S::Col_Ko, "2");
    cells.SetTextMatrix(1, S::Col_Genka, "6000");
    cells.SetTextMatrix(1, S::Col_Tanka, "8000");
    cells.SetTextMatrix(1, S::Col_Uri_Tanka, "8000");
    type(1, S::Col_Suuryou, "2");
    EXPECT_EQ(m(1, S::Col_Genka_Kingaku), yen(12000));
    EXPECT_EQ(m(1, S::Col_Tanka), yen(8000));
    EXPECT_EQ(m(1, S::Col_Kingaku), yen(16000));
    EXPECT_TRUE(t(1, S::Col_Rieki_Ritu).isEmpty());   // no fixed rate on a composite item
    // A plain line takes the fixed rate into an empty rate cell.
    type(2, S::Col_Genka, "750");
    EXPECT_EQ(t(2, S::Col_Rieki_Ritu), "25");
    EXPECT_EQ(m(2, S::Col_Tanka), yen(1000));
    // A subtotal line's text plays no part; only 子 does.
    cells.SetTextMatrix(3, S::Col_Kikaku, "****  小計  ****");
    type(3, S::Col_Genka, "300");
    EXPECT_EQ(m(3, S::Col_Tanka), yen(400));
}

TEST_F(Calc, AutomaticSellingPriceAndPurchaseCosts)
{
    hideSelling(false);
    Declare1::MOption_Data[8] = "1";
    Declare1::MOption_Data[9] = "1";
    Declare1::MOption_Data[5] = "0";
    Declare1::MOption_Data[6] = "1";   // tens: multiples of 100
    type(1, S::Col_Suuryou, "2");
    type(1, S::Col_Rieki_Ritu, "30");
    type(1, S::Col_Genka, "1234");                // 1234 / 0.7 = 1762.857 -> 1763; 売単価 1800
    EXPECT_EQ(m(1, S::Col_Tanka), yen(1763));
    EXPECT_EQ(m(1, S::Col_Uri_Tanka), yen(1800));
    EXPECT_EQ(m(1, S::Col_Kingaku), yen(3600));
    EXPECT_EQ(m(1, S::Col_Shiire_Genka), yen(1234));   // 仕入原価 from 原価
    EXPECT_EQ(m(1, S::Col_Shiire_Kingaku), yen(2468));
    EXPECT_EQ(m(1, S::Col_Saishuu_Rieki), yen(1132));
    // 1132 / 3600 is 31.4 %, kept as a whole number.
    EXPECT_EQ(t(1, S::Col_Saishuu_Ritu), "31");
    // With purchase costs in use each total follows its own column.
    EXPECT_EQ(Declare1::Goukei_Array[1], yen(2468));
    EXPECT_EQ(Declare1::Goukei_Array[3], yen(2468));
    EXPECT_EQ(Declare1::Goukei_Array[4], yen(1132));
    EXPECT_EQ(panels[8], QStringLiteral("\u00A52,468"));
    // Once filled, 売単価 stays when the cost changes; 利益, the difference of
    // the two amounts, follows the new cost amount at once, and so does its total.
    type(1, S::Col_Genka, "2000");
    // Working the price out afresh would give 2000 / 0.7, about 2857, and so 2900. Keeping 1800
    // leaves the amount at 3600 against a cost of 4000, a loss of 400.
    EXPECT_EQ(m(1, S::Col_Uri_Tanka), yen(1800));
    EXPECT_EQ(m(1, S::Col_Kingaku), yen(3600));
    EXPECT_EQ(m(1, S::Col_Genka_Kingaku), yen(4000));
    EXPECT_EQ(m(1, S::Col_Rieki), yen(3600 - 4000));
    EXPECT_EQ(k.Goukei_Rieki, yen(3600 - 4000));
    type(1, S::Col_Shiire_Genka, "1500");
    EXPECT_EQ(m(1, S::Col_Shiire_Kingaku), yen(3000));
    EXPECT_EQ(Declare1::Goukei_Array[3], yen(3000));
    EXPECT_EQ(k.Goukei_Shiire_Kingaku, yen(3000));
}

TEST_F(Calc, AmountRoundingByOption)
{
    struct Case {
        QString mode;
        double expected;
    };
    // 246.9 x 5 = 1234.5 puts the amount exactly on a half: mode 1 drops it, modes 0 and 2 both
    // reach 1235, and 9 leaves the fraction in place.
    for (const Case& c : {Case{"0", 1235}, Case{"1", 1234}, Case{"2", 1235}, Case{"9", 1234.5}}) {
        SetUp();
        Declare1::MOption_Data[0] = c.mode;
        type(1, S::Col_Genka, "246.9");
        type(1, S::Col_Suuryou, "5");
        EXPECT_EQ(m(1, S::Col_Genka_Kingaku), yen(c.expected)) << c.mode.toStdString();
    }
}

TEST_F(Calc, TimberLine)
{
    Declare1::Sekisan_Mode = "zaiseki";
    hideTimberSelling(true);
    type(1, 5, "30");
    type(1, 6, "105");
    type(1, 9, "10");
    type(1, 11, "50000");
    type(1, 13, "20");
    // The length comes last, so this one edit completes the volume and everything after it: 0.030
    // x 0.105 x 4 = 0.0126, times 10 pieces = 0.126, times 50000 = 6300. The price is 50000 / 0.8
    // = 62500, and 62500 x 0.126 = 7875.
    type(1, 7, "4");
    EXPECT_EQ(Main002Keisan::Cell_Double(t(1, 8)), 0.0126);
    EXPECT_EQ(Main002Keisan::Cell_Double(t(1, 10)), 0.126);
    EXPECT_EQ(m(1, 12), yen(6300));
    EXPECT_EQ(m(1, 14), yen(62500));
    EXPECT_EQ(m(1, 16), yen(7875));
    EXPECT_EQ(k.Goukei_Genka_Kingaku, yen(6300));
    // Dimensions with no quantity rewrite the volume only.
    type(2, 5, "30");
    type(2, 6, "105");
    type(2, 7, "4");
    EXPECT_EQ(Main002Keisan::Cell_Double(t(2, 8)), 0.0126);
    // Without a quantity the total volume stays empty rather than turning into 0.
    EXPECT_TRUE(t(2, 10).isEmpty());
    // A log: the width plays no part.
    cells.SetCellChecked(3, 4, ob::grid::Check::Checked);
    type(3, 5, "200");
    type(3, 7, "4");
    // For a log column 5 is squared: 0.2 x 0.2 x 4 = 0.16.
    EXPECT_EQ(Main002Keisan::Cell_Double(t(3, 8)), 0.16);
}

TEST(UritankaMarume, DigitAndMode)
{
    struct Case {
        QString place, mode;
        double price, expected;
    };
    // Places 0 to 3 round to multiples of 10, 100, 1000 and 10000; modes 0, 1 and 2 round half up,
    // down and up. With place 3 and mode 2, 12345 becomes 20000. Place 4 and mode 3 leave the
    // price as it is.
    const Case cases[] = {
        {"0", "0", 12345, 12350}, {"1", "1", 12345, 12300}, {"3", "2", 12345, 20000},
        {"2", "0", 12500, 13000}, {"4", "0", 12345, 12345}, {"0", "3", 12345, 12345},
        {"1", "0", 0, 0},         {"0", "1", 12345, 12340},
    };
    for (const Case& c : cases) {
        Declare1::MOption_Data[6] = c.place;
        Declare1::MOption_Data[5] = c.mode;
        Money r;
        Main002Keisan::Uritanka_Marume_RTN(yen(c.price), r);
        EXPECT_EQ(r, yen(c.expected)) << c.place.toStdString() << c.mode.toStdString();
    }
}

TEST_F(Calc, LevelRecountMovesTheEstimateByTheDifference)
{
    // The estimate holds 10000, of which this level accounts for 3000. The recount must replace
    // that share and keep the 7000 from elsewhere: the new level sum is 1000 + 2500 - 300 - 1234.5
    // = 1965.5.
    Declare1::Goukei_Array = {yen(10000), {}, {}, {}, {}};
    k.Goukei_Kingaku = yen(3000);
    const char* amounts[] = {"1000", "2500", "-300"};
    for (int r = 1; r <= 3; ++r) {
        cells.SetTextMatrix(r, S::Col_Meishou, "x");
        cells.SetTextMatrix(r, S::Col_Kingaku, amounts[r - 1]);
    }
    cells.SetTextMatrix(30, S::Col_Kikaku, "y");   // a line below a long gap counts
    cells.SetTextMatrix(30, S::Col_Kingaku, "-1234.5");
    k.Goukei_Saikeisan();
    EXPECT_EQ(k.Goukei_Kingaku, yen(1965.5));
    EXPECT_EQ(boxes[1], QStringLiteral("\u00A51,965.5"));
    EXPECT_EQ(Declare1::Goukei_Array[0], yen(10000 - 3000 + 1965.5));
    EXPECT_EQ(panels[2], QStringLiteral("\u00A58,965.5"));
    EXPECT_EQ(boxes[0], QStringLiteral("\u00A50"));
    // One recount refreshes the main window once, not once per line.
    EXPECT_EQ(command1, 1);
    EXPECT_EQ(Modu1::Yen_Text(yen(-1234.5)), QStringLiteral("-\u00A51,234.5"));
    // Emptied level: boxes empty, the estimate drops by the old level totals.
    for (int r : {1, 2, 3, 30})
        cells.SetTextMatrix(r, S::Col_Meishou, ""), cells.SetTextMatrix(r, S::Col_Kikaku, "");
    // The amounts are still in their cells. A line with both 名称 and 規格 columns empty is not
    // counted, whatever else it holds.
    k.Goukei_Saikeisan();
    EXPECT_TRUE(boxes[1].isEmpty());
    EXPECT_EQ(Declare1::Goukei_Array[0], yen(7000));
}

} // namespace

namespace {

TEST(CellReading, MoneyAndNumbers)
{
    struct Case {
        QString text;
        double value;
    };
    // Reading is lenient: grouping commas and outer blanks are ignored, a leading number is taken
    // up to the first foreign character, and text without one gives 0. Number_Text, by contrast,
    // refuses 12a.
    for (const Case& c : {Case{"1234.5", 1234.5}, Case{"1,234.5", 1234.5}, Case{"", 0}, Case{"abc", 0},
                          Case{"12abc", 12}, Case{"-.5", -0.5}, Case{" 7 ", 7}, Case{"922337203685", 922337203685}}) {
        EXPECT_EQ(Main002Keisan::Cell_Money(c.text), Money::fromDouble(c.value)) << c.text.toStdString();
        EXPECT_EQ(Main002Keisan::Cell_Double(c.text), c.value) << c.text.toStdString();
    }
    EXPECT_EQ(Modu1::Yen_Text(Money()), QStringLiteral("\u00A50"));
    EXPECT_EQ(Modu1::Yen_Text(Money::fromInt(1234567)), QStringLiteral("\u00A51,234,567"));
    EXPECT_EQ(Modu1::Yen_Text(Money::fromInt(-5000)), QStringLiteral("-\u00A55,000"));
    EXPECT_EQ(Modu1::Yen_Text(Money::fromDouble(12.5)), QStringLiteral("\u00A512.5"));
}

} // namespace

TEST_F(Calc, EveryLineChangeRefreshesTheTotalsPanel)
{
    // The panel's 値引 and 利益 are worked out from the estimate totals: each
    // refresh must see the totals of the edit just made.
    std::vector<Money> seen;
    // Records the total at the moment of each refresh, so a refresh sent before the totals were
    // updated would leave an old value here. The callback refers to seen, which therefore has to
    // outlive the edits.
    mainWindow.onRecompute = [&] { seen.push_back(Declare1::Goukei_Array[0]); };
    cells.SetTextMatrix(1, S::Col_Meishou, "x");
    type(1, S::Col_Suuryou, "3");
    type(1, S::Col_Tanka, "1000");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), yen(3000));
    EXPECT_EQ(Declare1::Goukei_Array[0], yen(3000));
    // A quantity edit recomputes the automatic unit price from the cost (0).
    const size_t before = seen.size();
    type(1, S::Col_Suuryou, "4");
    EXPECT_GT(seen.size(), before);
    EXPECT_EQ(seen.back(), Declare1::Goukei_Array[0]);
    EXPECT_EQ(seen.back(), yen(0));
}

TEST(NumberCell, TypedAndPastedNumbersAreMadePlainOrRefused)
{
    struct Case {
        const char* typed;
        const char* plain;   // nullptr: refused
    };
    // Full-width characters, a yen sign, a backslash in its place and commas between groups of
    // three are taken out. An empty result is still valid, as for a lone ¥; a refusal is the
    // separate nullopt, as for 1,50 with its short group.
    const Case cases[] = {
        {"１２３", "123"},       {"¥3,000", "3000"},     {"\\3,000", "3000"},   {"￥1,234,567", "1234567"},
        {"－１２．５", "-12.5"},  {"-¥500", "-500"},     {"¥-500", "-500"},     {"＋７", "7"},
        {" 42 ", "42"},           {"1,500.25", "1500.25"}, {".5", ".5"},          {"", ""},
        {"１，０００", "1000"},   {"abc", nullptr},      {"12a", nullptr},      {"1e999", nullptr},
        {"1,50", nullptr},        {"-", nullptr},        {".", nullptr},        {"¥", ""},
        {"1.2.3", nullptr},       {"１０ｍ", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = Main002Keisan::Number_Text(QString::fromUtf8(c.typed));
        if (c.plain) {
            ASSERT_TRUE(got.has_value()) << c.typed;
            EXPECT_EQ(*got, QString::fromUtf8(c.plain)) << c.typed;
        } else {
            // The text after the check is evaluated only on failure, when got does hold a value,
            // so dereferencing it there is valid.
            EXPECT_FALSE(got.has_value()) << c.typed << " gave " << got->toStdString();
        }
    }
}
