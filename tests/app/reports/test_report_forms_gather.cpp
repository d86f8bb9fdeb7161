// Pages of the continuous form and of the execution budget gathered from the
// execution budget table without a report control: the detail's blank lines
// and page breaks on 16 lines, the budget's zero flags with a mask per
// figure, the budget breakdown's pages and its closing cells.
#include "PMHisago383.h"
#include "PMLA4J1.h"
#include "PULA4J1.h"
#include "ReportFixture.h"
#include "SheetTable.h"

#include <gtest/gtest.h>

using namespace Reports;
using namespace rt_fixture;

namespace {

QString Name(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

// The texts of the families of one line of a page.
QStringList Line_Texts(const Page_Buffer& page, const QStringList& families, int line)
{
    // The texts come back in the order of `families`, with an empty entry where a cell prints
    // nothing, so an expected list has to name its values in that same order.
    QStringList out;
    for (const QString& f : families)
        out << page.Text(f + QString::number(line));
    return out;
}

// An item A with `lower` lines of level 2, then an item B.
std::vector<Line> Item_With_Lines_Then_Item(int lower)
{
    std::vector<Line> lines{{1, QStringLiteral("A"), 1, 0, 1000.0 * lower}};
    for (const Line& l : Lines_Of(lower, 2, QStringLiteral("a")))
        lines.push_back(l);
    lines.push_back({1, QStringLiteral("B"), 1, 500, 500});
    return lines;
}

} // namespace

// ---- The continuous form's detail ---------------------------------------------

TEST(ContinuousFormDetail, ItemsGetTheirBlankLineOrTheirPageOnSixteenLines)
{
    struct Case {
        const char* what;
        int lower;
        int32_t kaipage;
        int bPage;    // page of B, from 1
        int bLine;
    };
    const Case cases[] = {
        {"code 0: B after a blank line", 3, 0, 1, 6},
        {"code 2: the level falls, B opens page 2", 3, 2, 2, 1},
        {"code 0: B's blank line would be line 16, B opens page 2", 14, 0, 2, 1},
        {"code 0: B's blank line on line 15, B on line 16", 13, 0, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Estimate e = Build(Item_With_Lines_Then_Item(c.lower));
        const auto pages = Gather_All(PMHisago383::Config(), e, c.kaipage);
        // B is the last line of the estimate, so its page is also the page count. The test must
        // stop here on a mismatch, because the next line indexes the pages by it.
        ASSERT_EQ(int(pages.size()), c.bPage);
        const Page_Buffer& p = pages[size_t(c.bPage - 1)];
        EXPECT_EQ(p.Text(Name("M_", c.bLine)), QStringLiteral("B"));
        // The item number runs on across pages: B is 2 even as the first line of page 2.
        EXPECT_EQ(p.Text(Name("N_", c.bLine)), QStringLiteral("2"));
        // At the top of a page there is no line above B to look at.
        if (c.bLine > 1) {
            EXPECT_EQ(p.Text(Name("M_", c.bLine - 1)), QString()) << "one blank line above B";
        }
        EXPECT_EQ(pages[0].Text(QStringLiteral("N_1")), QStringLiteral("1"));
        EXPECT_EQ(pages[0].Text(QStringLiteral("H_1")), QStringLiteral("1")) << "the page number heads the form";
        EXPECT_EQ(pages[0].Text(QStringLiteral("H_2")), QStringLiteral("明　細　書"));
        EXPECT_EQ(pages[0].Text(QStringLiteral("H_3")), QStringLiteral("1024"));
        EXPECT_EQ(pages.back().Text(QStringLiteral("H_1")), QString::number(c.bPage));
    }
}

// ---- The execution budget detail ----------------------------------------------

TEST(BudgetDetail, EveryFigureFollowsTheZeroFlagsOfItsMask)
{
    const QStringList families{"S_", "G_", "GK_", "R_", "Ta_", "Ki_", "Ri_"};
    struct Case {
        const char* what;
        // One character each for quantity, cost and unit price, in that order; a 1 blanks the
        // zeros of that figure.
        const char* flags;
        Line line;
        QStringList texts;   // S_, G_, GK_, R_, Ta_, Ki_, Ri_
    };
    // Cost and unit price have values while the quantity is zero, so the amounts are zero through
    // the quantity alone.
    Line costAndPrice{1, QStringLiteral("型枠"), 0, 700, 0, 0};
    costAndPrice.cost = 500;
    costAndPrice.profit = 0;
    Line quantityOnly{1, QStringLiteral("生コン"), 3, 0, 0, 0};
    quantityOnly.profit = 0;
    Line zeros{1, QStringLiteral("空"), 0, 0, 0, 0};
    zeros.profit = 0;
    // A computed zero goes blank with the flag of any figure it is made from. The cost amount
    // follows quantity or cost, the amount follows quantity or unit price, and the rate and the
    // profit follow all three. So "001" blanks Ki_, R_ and Ri_ but leaves GK_ at 0, while "010"
    // blanks GK_ and leaves Ki_ at 0.
    const Case cases[] = {
        {"quantity flag: cost and unit price stay", "100", costAndPrice, {"", "500", "", "", "700", "", ""}},
        {"unit price flag: quantity, cost and cost amount print", "001", quantityOnly, {"3", "0", "0", "", "", "", ""}},
        {"no flag: every zero prints", "000", zeros, {"0", "0", "0", "0", "0", "0", "0"}},
        {"all three flags: every zero blank", "111", zeros, {"", "", "", "", "", "", ""}},
        {"cost flag: quantity, unit price and amount print", "010", zeros, {"0", "", "", "", "0", "0", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Estimate e = Build({c.line});
        const auto pages = Gather_All(PMLA4J1::Config(), e, 0, Zero_Rule::From_Flags(QString::fromLatin1(c.flags)));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(Line_Texts(pages[0], families, 1), c.texts);
    }

    // A heading row (子 1) of zeros: its own quantity, cost and unit price
    // are blank whatever the flags; the computed figures follow them.
    std::vector<Line> heading{{1, QStringLiteral("基礎工事"), 0, 0, 0, 1}, {2, QStringLiteral("型枠"), 1, 0, 0, 0}};
    heading[0].profit = 0;
    heading[1].profit = 0;
    // With no flag set the mask blanks nothing, so the empty S_, G_ and Ta_ cells can only come
    // from the row being a heading.
    const auto pages = Gather_All(PMLA4J1::Config(), Build(heading), 0, Zero_Rule::From_Flags(QStringLiteral("000")));
    EXPECT_EQ(Line_Texts(pages[0], families, 1), (QStringList{"", "", "0", "0", "", "0", "0"}));
}

TEST(BudgetDetail, FiguresOfTheirOwnAreGroupedTheRateToo)
{
    // The amounts agree with the quantity: 2.5 x 480,000 = 1,200,000 and 2.5 x 400,000 =
    // 1,000,000, leaving 200,000. The rate does not follow from them; it is above 999 so that its
    // separator shows.
    Line l{1, QStringLiteral("大工工事"), 2.5, 480000, 1200000, 0};
    l.cost = 400000;
    l.costAmount = 1000000;
    l.rate = 1234.5;
    l.profit = 200000;
    // All flags are set, yet every figure prints: the mask touches zeros only.
    const auto pages = Gather_All(PMLA4J1::Config(), Build({l}), 0, Zero_Rule::From_Flags(QStringLiteral("111")));
    EXPECT_EQ(Line_Texts(pages[0], {"S_", "G_", "GK_", "R_", "Ta_", "Ki_", "Ri_"}, 1),
              (QStringList{"2.5", "400,000", "1,000,000", "1,234.5", "480,000", "1,200,000", "200,000"}));
}

TEST(BudgetDetail, LevelsPlaceTheLinesWithBlankLinesAndNumberTheItems)
{
    std::vector<Line> lines;
    int i = 0;
    for (int level : {1, 2, 2, 3, 2, 1})
        lines.push_back({level, QStringLiteral("L") + QString::number(++i), 1, 100, 100});
    const auto pages = Gather_All(PMLA4J1::Config(), Build(lines));
    ASSERT_EQ(pages.size(), 1u);
    QStringList placed;
    for (int k = 1; k <= 9; ++k)
        placed << pages[0].Text(Name("M_", k)).trimmed().remove(u'　');
    EXPECT_EQ(placed, (QStringList{"L1", "L2", "L3", "L4", "", "L5", "", "L6", ""}));
    EXPECT_EQ(pages[0].Text(QStringLiteral("N_1")), QStringLiteral("1"));
    EXPECT_EQ(pages[0].Text(QStringLiteral("N_8")), QStringLiteral("2"));
    EXPECT_EQ(pages[0].Text(QStringLiteral("N_2")), QString());
    EXPECT_EQ(pages[0].Text(QStringLiteral("H_1")), QStringLiteral("1024")) << "the estimate number heads the budget";
    EXPECT_EQ(pages[0].Text(QStringLiteral("H_3")), QStringLiteral("1"));
    // This count and the font list's below must change together when a data object is added to or
    // removed from the layout.
    EXPECT_EQ(PMLA4J1::Config().shape.Count(), 209);
    EXPECT_EQ(PMLA4J1::Module().Font_Objects().size(), 209) << "the layout gives every data object the font";
    EXPECT_FALSE(PMLA4J1::Config().shape.Names().contains(QStringLiteral("H_2")));
}

// ---- The execution budget breakdown --------------------------------------------

TEST(BudgetBreakdown, TheClosingRowsStandOnLines15To17OrOnAPageOfTheirOwn)
{
    struct Case {
        const char* what;
        int items;
        int pages;
        QString lastPageFirstItem;   // M_1 of the last page
    };
    const Case cases[] = {
        {"12 items: one page", 12, 1, QStringLiteral("項目1")},
        {"13 items: the rows on page 2 alone", 13, 2, QString()},
        {"18 items: item 18 and the rows on page 2", 18, 2, QStringLiteral("項目18")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Line> lines = Lines_Of(c.items, 1, QStringLiteral("項目"));
        // The second argument is the estimate amount. The discount row prints the sum less this
        // amount, hence a positive 1,000 in MK_16.
        const Estimate e = Build(lines, Level1_Sum(lines) - 1000);   // a discount of 1,000
        const auto pages = Gather_All(PULA4J1::Config(), e);
        ASSERT_EQ(int(pages.size()), c.pages);
        const Page_Buffer& last = pages.back();
        EXPECT_EQ(last.Text(QStringLiteral("M_1")), c.lastPageFirstItem);
        EXPECT_EQ(last.Text(QStringLiteral("H_3")), QString::number(c.pages));
        for (int k : {13, 14})
            EXPECT_EQ(last.Text(Name("M_", k)), QString()) << k;
        if (c.items == 12) {
            EXPECT_EQ(last.Text(QStringLiteral("M_12")), QStringLiteral("項目12"));
        } else if (c.items == 13) {
            EXPECT_EQ(pages[0].Text(QStringLiteral("M_13")), QStringLiteral("項目13"));
        } else {
            EXPECT_EQ(last.Text(QStringLiteral("N_1")), QStringLiteral("18"));
        }
        // The leading spaces belong to the text and differ by row: 18, 15 and 11 half-width ones.
        // The total's row also ends in two full-width blanks.
        EXPECT_EQ(last.Text(QStringLiteral("M_15")), QString(18, u' ') + QStringLiteral("*　計　*"));
        EXPECT_EQ(last.Text(QStringLiteral("M_16")), QString(15, u' ') + QStringLiteral("*　値引き　*"));
        EXPECT_EQ(last.Text(QStringLiteral("M_17")), QString(11, u' ') + QStringLiteral("****　合計　****　　"));
        EXPECT_EQ(last.Text(QStringLiteral("MK_16")), QStringLiteral("1,000"));
    }
}

TEST(BudgetBreakdown, ClosingCellsReadTheirOwnColumnsInTheirOwnForms)
{
    const QStringList families{"JK_", "R_", "MK_", "RK_"};
    // Two items of 100,000 above their cost amounts of 105,500 each; the
    // estimate amount 30,000 above their sum. The table's closing rates are
    // whole numbers; a rate of its own (-5.5) shows the forms of a fraction.
    std::vector<Line> items = Lines_Of(2, 1, QStringLiteral("項目"), 100000);
    // Each item loses 5,500 on 100,000, which is the rate of -5.5 given here.
    for (Line& l : items) {
        l.costAmount = 105500;
        l.rate = -5.5;
        l.profit = -5500;
    }
    auto with_closing_rates = [](Estimate e) {
        // The closing rows are found from the last used row, so this must run on a table that
        // Build has filled and before the pages are gathered.
        const int last = SheetTable::Search_Last_Row(*e.cells) - 1;
        EXPECT_EQ(e.cells->TextMatrix(last + 4, Col_Rate).isEmpty(), false) << "the table writes the total's rate";
        // An empty rate cell stays empty, so an estimate without a discount gains no subtotal
        // rate. The check above is needed because a missing total's rate would be skipped here
        // silently.
        for (int row : {last + 2, last + 4})
            if (!e.cells->TextMatrix(row, Col_Rate).isEmpty())
                e.cells->SetTextMatrix(row, Col_Rate, QStringLiteral("-5.5"));
        return e;
    };
    const auto pages = Gather_All(PULA4J1::Config(), with_closing_rates(Build(items, 230000)));
    ASSERT_EQ(pages.size(), 1u);
    const Page_Buffer& p = pages[0];
    EXPECT_EQ(Line_Texts(p, families, 1), (QStringList{"105,500", "-5.5", "100,000", "-5,500"})) << "an item line";
    // Two items give 2 x 105,500 and 2 x 100,000. The subtotal shows a negative rate in brackets
    // without its minus, unlike the item lines and the total.
    EXPECT_EQ(Line_Texts(p, families, 15), (QStringList{"211,000", "(5.5)", "200,000", "-11,000"})) << "the subtotal";
    EXPECT_EQ(p.Text(QStringLiteral("M_16")), QString(15, u' ') + QStringLiteral("*　値引き　*"));
    // The sum 200,000 less the estimate amount 230,000 gives -30,000, and the row keeps its
    // discount label. The profit column repeats the figure, while cost and rate stay blank.
    EXPECT_EQ(Line_Texts(p, families, 16), (QStringList{"", "", "-30,000", "-30,000"})) << "the discount";
    EXPECT_EQ(p.Text(QStringLiteral("MK_17")), QStringLiteral("230,000"));
    EXPECT_EQ(p.Text(QStringLiteral("JK_17")), QStringLiteral("211,000"));
    // The profit is taken from the estimate amount, 230,000 - 211,000. The rate below still reads
    // -5.5, so it comes from the table's cell and is not worked out from these figures.
    EXPECT_EQ(p.Text(QStringLiteral("RK_17")), QStringLiteral("19,000"));
    EXPECT_EQ(p.Text(QStringLiteral("R_17")), QStringLiteral("-5.5"));

    // Without a discount the total carries the negative rate with its minus.
    const auto plain = Gather_All(PULA4J1::Config(), with_closing_rates(Build(items)));
    // With no discount the subtotal row is left blank and the total carries the plain sums.
    EXPECT_EQ(Line_Texts(plain[0], families, 15), (QStringList{"", "", "", ""}));
    EXPECT_EQ(Line_Texts(plain[0], families, 17), (QStringList{"211,000", "-5.5", "200,000", "-11,000"}));

    // An item rate is a plain number, without separators.
    items[0].rate = 1234.5;
    // The budget detail prints the same rate as 1,234.5, so the two forms must not share one rate
    // format.
    EXPECT_EQ(Gather_All(PULA4J1::Config(), Build(items))[0].Text(QStringLiteral("R_1")), QStringLiteral("1234.5"));
}

TEST(BudgetBreakdown, ZeroFiguresFollowTheirMasks)
{
    const QStringList families{"JK_", "R_", "MK_", "RK_"};
    Line zeros{1, QStringLiteral("空"), 0, 0, 0, 0};
    zeros.profit = 0;
    // The masks work as in the detail: JK_ goes blank with quantity or cost, MK_ with quantity or
    // unit price, R_ and RK_ with any of the three.
    const std::pair<const char*, QStringList> cases[] = {
        {"000", {"0", "0", "0", "0"}},
        {"010", {"", "", "0", ""}},
        {"001", {"0", "", "", ""}},
        {"100", {"", "", "", ""}},
    };
    for (const auto& [flags, texts] : cases) {
        const auto pages = Gather_All(PULA4J1::Config(), Build({zeros}), 0, Zero_Rule::From_Flags(QString::fromLatin1(flags)));
        EXPECT_EQ(Line_Texts(pages[0], families, 1), texts) << flags;
    }
}

TEST(ZeroRule, TheEstimateCodeIsTheQuantityAndUnitPriceFlags)
{
    // The code adds 1 for quantity and 2 for unit price, so 3 is both. None of these codes sets
    // the cost flag; the string form does.
    EXPECT_EQ(Zero_Rule::From_Code(0).flags, 0);
    EXPECT_EQ(Zero_Rule::From_Code(1).flags, Zero_Quantity);
    EXPECT_EQ(Zero_Rule::From_Code(2).flags, Zero_Unit_Price);
    EXPECT_EQ(Zero_Rule::From_Code(3).flags, Zero_Quantity | Zero_Unit_Price);
    EXPECT_EQ(Zero_Rule::From_Flags(QStringLiteral("111")).flags, Zero_Quantity | Zero_Cost | Zero_Unit_Price);
    EXPECT_EQ(Zero_Rule::From_Flags(QStringLiteral("010")).flags, Zero_Cost);
    EXPECT_EQ(Zero_Rule::From_Flags(QString()).flags, 0) << "no flags taken: none set";
}
