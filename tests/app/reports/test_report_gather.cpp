// Pages gathered from the execution budget table as its own build lays it
// out, without a report control: the detail's blank lines and page breaks,
// the breakdown's level-1 lines and closing rows, the zero rules, the
// number texts and the page header.
#include "PMA4Tate1.h"
#include "PUA4Tate1.h"
#include "ReportFixture.h"
#include "ReportShapes.h"
#include "runtime/text.h"

#include <gtest/gtest.h>

using namespace Reports;
using namespace rt_fixture;

namespace {

// A default-made QString compares equal to an empty one, so a check against kBlank passes for a
// null text and for "" alike.
const QString kBlank;

// H_3 counts up from firstPage: passing 5 gives 5 on the first page and 6 on the second. The
// defaults are page break code 0, zero code 0 and numbering from 1.
std::vector<Page_Buffer> Pages(const Module_Config& config, const Estimate& e, int32_t kaipage = 0,
                               int16_t zeroCode = 0, int32_t firstPage = 1)
{
    return Gather_All(config, e, kaipage, zeroCode, firstPage);
}

std::vector<Page_Buffer> Detail(const Estimate& e, int32_t kaipage = 0, int16_t zero = 0)
{
    return Pages(PMA4Tate1::Config(), e, kaipage, zero);
}
// The page break code is fixed at 0 here, so a breakdown test that needs another code has to call
// Pages itself.
std::vector<Page_Buffer> Breakdown(const Estimate& e, int16_t zero = 0)
{
    return Pages(PUA4Tate1::Config(), e, 0, zero);
}

// The names of lines 1 … n of a page ("" for a blank line).
QStringList Names(const Page_Buffer& page, int n = 26)
{
    // Names come back with their indent still in front. Passing a smaller n compares only the top
    // of the page; whatever stands below line n then goes unchecked.
    QStringList out;
    for (int k = 1; k <= n; ++k)
        out << page.Text(QStringLiteral("M_") + QString::number(k));
    return out;
}

// The digit in a name is the line's position, not its level: {1, 2, 2, 1} gives L1 to L4, so a
// line can be told apart from others of the same level.
std::vector<Line> Levels(std::initializer_list<int> levels)
{
    std::vector<Line> out;
    int i = 0;
    for (int level : levels)
        out.push_back({level, QStringLiteral("L") + QString::number(++i), 1, 100, 100});
    return out;
}

// Level 1 gets no indent and level 3 gets two full-width blanks. The level must be at least 1, as
// it sets the length of the text.
QString Indent(int level, const QString& name) { return QString(level - 1, u'　') + name; }

// The three closing names are compared as whole texts, so the number of leading half-width blanks
// and the full-width ones inside and after the words all count.
const QString kSubtotal = QString(18, u' ') + QStringLiteral("*　計　*");
const QString kDiscount = QString(15, u' ') + QStringLiteral("*　値引き　*");
const QString kTotal = QString(11, u' ') + QStringLiteral("****　合計　****　　");

} // namespace

// ---- Detail pages -------------------------------------------------------------

TEST(DetailGather, BlankLinesAndPageBreaksByCode)
{
    struct Case {
        const char* what;
        std::initializer_list<int> levels;
        int32_t kaipage;
        // The length of each list decides how many lines are compared. A final "" therefore checks
        // that the line after the last name is empty.
        std::vector<QStringList> pages;   // the names of each page's first lines
    };
    const Case cases[] = {
        {"a closed level gets a blank line", {1, 2, 2, 1}, 0,
         {{"L1", Indent(2, "L2"), Indent(2, "L3"), "", "L4", ""}}},
        {"code 1: every item on a page of its own", {1, 2, 2, 1}, 1,
         {{"L1", Indent(2, "L2"), Indent(2, "L3"), ""}, {"L4", ""}}},
        {"code 2: a closed lower level ends the page", {1, 2, 3, 3, 2}, 2,
         {{"L1", Indent(2, "L2"), Indent(3, "L3"), Indent(3, "L4"), ""}, {Indent(2, "L5"), ""}}},
        {"code 2: an item after an item only gets a blank line", {1, 1}, 2, {{"L1", "", "L2", ""}}},
        {"two items in a row get one blank line", {1, 1, 1}, 0, {{"L1", "", "L2", "", "L3", ""}}},
        {"code 1 leaves an item on line 1 on its page", {1}, 1, {{"L1", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pages = Detail(Build(Levels(c.levels)), c.kaipage);
        // This has to stop the test on a mismatch, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(pages.size(), c.pages.size());
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(Names(pages[p], int(c.pages[p].size())), c.pages[p]) << "page " << p + 1;
    }
}

TEST(DetailGather, ABlankLineOnTheLastLinePushesTheItemToTheNextPage)
{
    // An item and 24 lines below it fill lines 1 to 25; the next item's
    // blank line would fall on line 26.
    std::vector<Line> lines{{1, QStringLiteral("A"), 1, 10, 10}};
    for (const Line& l : Lines_Of(24, 2, QStringLiteral("a")))
        lines.push_back(l);
    lines.push_back({1, QStringLiteral("B"), 1, 10, 10});
    const auto pages = Detail(Build(lines));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Text(QStringLiteral("M_25")), Indent(2, "a24"));
    EXPECT_EQ(pages[0].Text(QStringLiteral("M_26")), kBlank);
    EXPECT_EQ(pages[1].Text(QStringLiteral("M_1")), QStringLiteral("B")) << "no blank line before line 1";
    // Item numbers run on over the page break: A was item 1 on the first page, so B is item 2
    // here.
    EXPECT_EQ(pages[1].Text(QStringLiteral("N_1")), QStringLiteral("2"));

    // One line fewer: the blank line takes line 25 and the item line 26.
    lines.erase(lines.begin() + 24);
    const auto fit = Detail(Build(lines));
    ASSERT_EQ(fit.size(), 1u);
    EXPECT_EQ(fit[0].Text(QStringLiteral("M_25")), kBlank);
    EXPECT_EQ(fit[0].Text(QStringLiteral("M_26")), QStringLiteral("B"));
}

TEST(DetailGather, EveryRowOnceInOrderAcrossFullPagesAndNoClosingRows)
{
    std::vector<Line> lines;
    // Rows 1, 11 and 21 are the level-1 items, and the others are level-2 lines.
    for (int i = 1; i <= 30; ++i)
        lines.push_back({i % 10 == 1 ? 1 : 2, QStringLiteral("r") + QString::number(i), 1, 10, 10});
    const Estimate e = Build(lines, 250);   // a discount: the table has all three closing rows
    const auto pages = Detail(e);
    QStringList printed;
    for (const Page_Buffer& p : pages)
        for (const QString& n : Names(p))
            if (!n.isEmpty())
                printed << ob::rt::Trim(n).remove(u'　');
    QStringList expected;
    for (int i = 1; i <= 30; ++i)
        expected << QStringLiteral("r") + QString::number(i);
    // One comparison of the whole list catches a row that is lost, printed twice or out of order
    // at the page break.
    EXPECT_EQ(printed, expected);
    // The star is a safe mark of a closing row because the three closing names contain it and none
    // of the names r1 to r30 does.
    for (const Page_Buffer& p : pages)
        for (int k = 1; k <= 26; ++k)
            EXPECT_FALSE(p.Text(QStringLiteral("M_") + QString::number(k)).contains(u'*')) << "a closing row printed";
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].Text(QStringLiteral("N_1")), QString()) << "row 27 is a lower line";
    EXPECT_EQ(pages[0].Text(QStringLiteral("N_23")), QStringLiteral("3"));
    EXPECT_EQ(pages[0].Text(QStringLiteral("M_22")), QString()) << "the blank line before the third item";
}

TEST(DetailGather, HeaderOfEveryPage)
{
    std::vector<Line> lines = Lines_Of(40, 2, QStringLiteral("x"));
    // With this item in front there are 41 rows and no second item to cause a blank line, so 26
    // rows go on the first page and 15 on the second.
    lines.insert(lines.begin(), Line{1, QStringLiteral("head"), 1, 0, 40000});
    Estimate e = Build(lines);
    // The four texts go to H_1, H_4, H_5 and H_6 in this order; H_2 takes the title and H_3 the
    // page number. The blanks around them differ on purpose, to show which ones are trimmed.
    e.header = {QStringLiteral("  1024 "), QStringLiteral(" 07"), QStringLiteral("04 "), QStringLiteral("　1")};
    const auto pages = Pages(PMA4Tate1::Config(), e, 0, 0, 5);
    ASSERT_EQ(pages.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(pages[p].Text(QStringLiteral("H_1")), QStringLiteral("1024"));
        EXPECT_EQ(pages[p].Text(QStringLiteral("H_2")), QStringLiteral("明　細　書"));
        EXPECT_EQ(pages[p].Text(QStringLiteral("H_3")), QString::number(5 + p));
        EXPECT_EQ(pages[p].Text(QStringLiteral("H_4")), QStringLiteral("07"));
        EXPECT_EQ(pages[p].Text(QStringLiteral("H_5")), QStringLiteral("04"));
        EXPECT_EQ(pages[p].Text(QStringLiteral("H_6")), QStringLiteral("　1")) << "only half-width blanks are trimmed";
    }
}

TEST(DetailGather, CellsAsTheyAreAndNumbersGrouped)
{
    std::vector<Line> lines{
        {1, QStringLiteral("工事"), 0, 0, 1234567, -1, QStringLiteral("仕様 "), QStringLiteral("式"), QStringLiteral(" 備考")},
        {2, QStringLiteral("材料"), 1234.5, 0.25, -1500, 0, QStringLiteral("  "), QString(), QStringLiteral("   ")},
        {2, QStringLiteral("大口"), 1e6, 123456789012, 123456789012, 0}};
    const auto pages = Detail(Build(lines));
    ASSERT_EQ(pages.size(), 1u);
    const Page_Buffer& p = pages[0];
    EXPECT_EQ(p.Text("N_1"), "1");
    EXPECT_EQ(p.Text("K_1"), "仕様 ") << "written as the cell holds it";
    EXPECT_EQ(p.Text("Te_1"), " 備考");
    EXPECT_EQ(p.Text("Ki_1"), "1,234,567");
    EXPECT_EQ(p.Text("M_2"), Indent(2, "材料")) << "the level's full-width indent stays";
    // A cell with nothing but blanks prints as empty, whereas K_1 above keeps the blank after its
    // text. The header fields differ from both, as they are trimmed.
    EXPECT_EQ(p.Text("K_2"), kBlank) << "blanks only";
    EXPECT_EQ(p.Text("T_2"), kBlank);
    EXPECT_EQ(p.Text("Te_2"), kBlank);
    EXPECT_EQ(p.Text("S_2"), "1,234.5");
    EXPECT_EQ(p.Text("Ta_2"), "0.25");
    EXPECT_EQ(p.Text("Ki_2"), "-1,500");
    // Only level-1 lines carry a number.
    EXPECT_EQ(p.Text("N_2"), kBlank);
    // Large values are written out in full, neither in exponent form nor cut to 32 bits, as the
    // price in the same row shows.
    EXPECT_EQ(p.Text("S_3"), "1,000,000");
    EXPECT_EQ(p.Text("Ta_3"), "123,456,789,012");
}

TEST(ZeroRules, QuantityPriceAndAmountByCodeAndHeadingRows)
{
    // A line without lower level whose figures are all 0 (the table leaves
    // the quantity empty), and a heading line (子 1) with zero figures.
    struct Case {
        int16_t code;
        const char* qty;
        const char* price;
        const char* amount;
        const char* headAmount;
    };
    // The code works as two flags: 1 blanks a zero quantity, 2 blanks a zero unit price, and
    // either one blanks a zero amount. Code 2 thus prints "0", "" and "", and code 3 leaves all
    // three empty.
    const Case cases[] = {{0, "0", "0", "0", "0"}, {1, "", "0", "", ""}, {2, "0", "", "", ""}, {3, "", "", "", ""}};
    std::vector<Line> lines{{1, QStringLiteral("見出し"), 0, 0, 0, 1}, {2, QStringLiteral("明細"), 0, 0, 0, 0}};
    const Estimate e = Build(lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The page is copied, because the vector returned by Detail is gone at the end of this
        // statement and a reference into it would dangle.
        const Page_Buffer p = Detail(e, 0, c.code)[0];
        EXPECT_EQ(p.Text("S_1"), kBlank) << "a heading never prints a zero quantity";
        EXPECT_EQ(p.Text("Ta_1"), kBlank) << "nor a zero unit price";
        EXPECT_EQ(p.Text("Ki_1"), c.headAmount);
        EXPECT_EQ(p.Text("S_2"), c.qty);
        EXPECT_EQ(p.Text("Ta_2"), c.price);
        EXPECT_EQ(p.Text("Ki_2"), c.amount);
    }
    // The breakdown applies the same rule to its level-1 lines.
    const Estimate top = Build({{1, QStringLiteral("a"), 0, 0, 0, 0}, {1, QStringLiteral("b"), 0, 0, 0, 1}});
    // Both lines are level 1, since the breakdown prints no others. The plain line now comes first
    // and the heading second, the reverse of the detail estimate, so the expected columns change
    // places.
    for (const Case& c : cases) {
        const Page_Buffer p = Breakdown(top, c.code)[0];
        EXPECT_EQ(p.Text("S_1"), c.qty) << c.code;
        EXPECT_EQ(p.Text("Ta_1"), c.price) << c.code;
        EXPECT_EQ(p.Text("Ki_1"), c.amount) << c.code;
        EXPECT_EQ(p.Text("S_2"), kBlank) << c.code;
        EXPECT_EQ(p.Text("Ki_2"), c.headAmount) << c.code;
    }
}

TEST(LineRules, TheKikakuOfAHeadingRowShowsOrStaysEmptyByTheLinesRule)
{
    // A heading (子 1) carries the subtotal text in its 規格 cell; a plain line its own 規格.
    std::vector<Line> lines{{1, QStringLiteral("見出し"), 0, 0, 5000, 1}, {2, QStringLiteral("明細"), 1, 5000, 5000, 0}};
    lines[0].spec = QStringLiteral("****  小計  ****");
    lines[1].spec = QStringLiteral("ＬＥＤ");
    const Estimate e = Build(lines);
    struct Case {
        Spec_Field spec;
        const char* heading;
        const char* plain;
    };
    const Case cases[] = {{Spec_Field::Shown, "****  小計  ****", "ＬＥＤ"}, {Spec_Field::Blank_On_Heading, "", "ＬＥＤ"}};
    for (const Case& c : cases) {
        const Field_Map map{Estimate_Header(), Estimate_Line(c.spec), QStringLiteral("明　細　書")};
        Page_Buffer page(Shape_Of(map, 26));
        // One state goes through both Write_Line calls in row order, and each case starts with a
        // fresh one so that nothing carries over between the two rules.
        Run_State state;
        const Report_Source source = e.Source();
        Write_Line(page, map, 1, 1, state, source);
        Write_Line(page, map, 2, 2, state, source);
        EXPECT_EQ(page.Text("K_1"), QString::fromUtf8(c.heading)) << int(c.spec);
        EXPECT_EQ(page.Text("K_2"), QString::fromUtf8(c.plain)) << int(c.spec);
        // The rule touches only the 規格 cell; the heading's amount prints under either choice.
        EXPECT_EQ(page.Text("Ki_1"), QStringLiteral("5,000")) << int(c.spec);
    }
    // Left_Out removes the whole K_ family from the shape, unlike Blank_On_Heading, which keeps
    // the field and leaves it empty on headings.
    const Field_Map without{Estimate_Header(), Estimate_Line(Spec_Field::Left_Out), QString()};
    EXPECT_FALSE(Shape_Of(without, 26).families.contains(QStringLiteral("K_")));
}

// ---- Breakdown pages ----------------------------------------------------------

TEST(BreakdownGather, ClosingRowsOnLines24To26OrOnAPageOfTheirOwn)
{
    struct Case {
        int items;
        size_t pages;
        int closingPage;   // 0-based
    };
    // Data ending on line 21 leave room; ending on line 22 push the closing
    // rows onto a page of their own, though lines 24 to 26 are free.
    const Case cases[] = {{21, 1, 0}, {22, 2, 1}, {26, 2, 1}, {3, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        std::vector<Line> lines = Lines_Of(c.items, 1, QStringLiteral("項目"), 10000);
        lines.push_back({2, QStringLiteral("下位"), 1, 5, 5});   // a lower line, never a breakdown line
        // For 22 items the subtotal is 220,000, the discount 3,000 and the total 217,000. The 5 of
        // the lower line must not show up in any of them.
        Estimate e = Build(lines, 10000.0 * c.items - 3000);    // a discount of 3,000
        const auto pages = Breakdown(e);
        ASSERT_EQ(pages.size(), c.pages);
        const Page_Buffer& last = pages[size_t(c.closingPage)];
        EXPECT_EQ(last.Text("M_24"), kSubtotal);
        EXPECT_EQ(last.Text("Ki_24"), Number_Text(10000.0 * c.items));
        EXPECT_EQ(last.Text("M_25"), kDiscount);
        EXPECT_EQ(last.Text("Ki_25"), "3,000");
        EXPECT_EQ(last.Text("M_26"), kTotal);
        EXPECT_EQ(last.Text("Ki_26"), Number_Text(10000.0 * c.items - 3000));
        EXPECT_EQ(last.Text("H_3"), QString::number(c.closingPage + 1));
        // A closing row fills just its name and amount; these samples from the three rows check
        // that number, unit, quantity, price and remarks stay empty.
        for (const char* empty : {"N_24", "T_24", "S_25", "Ta_26", "Te_26", "N_26"})
            EXPECT_EQ(last.Text(empty), kBlank) << empty;
        if (c.pages == 2) {
            EXPECT_EQ(Names(pages[1], 23), QStringList(23, QString())) << "only the closing rows";
            EXPECT_EQ(pages[0].Text("M_26"), c.items == 26 ? QStringLiteral("項目26") : QString());
            EXPECT_EQ(pages[0].Text("Ki_26"), c.items == 26 ? QStringLiteral("10,000") : QString());
        } else if (c.items == 21) {
            EXPECT_EQ(last.Text("M_21"), "項目21");
            EXPECT_EQ(last.Text("M_22"), kBlank);
            EXPECT_EQ(last.Text("M_23"), kBlank);
        }
    }
}

TEST(BreakdownGather, ClosingAmountsBySignAndDiscount)
{
    const std::vector<Line> lines = Lines_Of(3, 1, QStringLiteral("項目"), 100000);
    {
        const Page_Buffer p = Breakdown(Build(lines))[0];   // no discount
        EXPECT_EQ(p.Text("M_24"), kBlank);
        EXPECT_EQ(p.Text("Ki_24"), kBlank);
        EXPECT_EQ(p.Text("M_25"), kBlank);
        EXPECT_EQ(p.Text("M_26"), kTotal);
        EXPECT_EQ(p.Text("Ki_26"), "300,000");
    }
    {
        // 300,000 less 312,345 is -12,345, printed in parentheses. A discount of either sign
        // brings the subtotal row with it.
        const Page_Buffer p = Breakdown(Build(lines, 312345))[0];   // the amount above the items: a negative discount
        EXPECT_EQ(p.Text("Ki_24"), "300,000");
        EXPECT_EQ(p.Text("Ki_25"), "(12,345)");
        EXPECT_EQ(p.Text("Ki_26"), "312,345");
    }
    {
        Estimate e = Build({{1, QStringLiteral("値引"), 1, -50000, -50000}}, -50000);
        const Page_Buffer p = Breakdown(e)[0];
        EXPECT_EQ(p.Text("Ki_1"), "-50,000") << "a line's amount keeps its minus";
        EXPECT_EQ(p.Text("Ki_26"), "(50,000)");
    }
    {
        Estimate e = Build(lines, 300000);
        // Blanks alone count as an empty box, and the total row is then left out even though the
        // estimate has an amount of 300,000.
        e.amountBox = QStringLiteral("   ");
        const auto pages = Breakdown(e);
        ASSERT_EQ(pages.size(), 1u) << "an empty amount box ends the printing all the same";
        EXPECT_EQ(pages[0].Text("M_26"), kBlank);
        EXPECT_EQ(pages[0].Text("Ki_26"), kBlank);
    }
    EXPECT_EQ(Closing_Amount_Text(Money::fromDouble(-12345.5), Sign_Form::Leading_Minus), "-12,345.5");
    // A default Money gives no text at all, unlike Number_Text, which writes "0" for zero.
    EXPECT_EQ(Closing_Amount_Text(Money(), Sign_Form::Parenthesised), "");
}

TEST(BreakdownGather, ItemsNumberedOnAndLowerLevelsPassedOver)
{
    std::vector<Line> lines;
    for (int i = 1; i <= 30; ++i) {
        lines.push_back({1, QStringLiteral("項目") + QString::number(i), 1, 1000, 1000});
        lines.push_back({2, QStringLiteral("下") + QString::number(i), 1, 1000, 1000});
    }
    const auto pages = Breakdown(Build(lines));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Text("N_26"), "26");
    EXPECT_EQ(pages[0].Text("M_26"), "項目26");
    EXPECT_EQ(pages[1].Text("N_1"), "27");
    EXPECT_EQ(pages[1].Text("M_4"), "項目30");
    EXPECT_EQ(pages[1].Text("M_5"), kBlank);
    EXPECT_EQ(pages[1].Text("M_26"), kTotal);

    // A full page after which only lower lines remain: the next page holds
    // the header and the closing rows.
    std::vector<Line> full = Lines_Of(26, 1, QStringLiteral("項目"));
    full.push_back({2, QStringLiteral("下"), 1, 5, 5});
    const auto two = Breakdown(Build(full));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].Text("H_3"), "2");
    EXPECT_EQ(two[1].Text("M_1"), kBlank);
    EXPECT_EQ(two[1].Text("M_26"), kTotal);
}

// ---- The page buffer -------------------------------------------------------

TEST(PageBuffer, NamesInFillOrderAndCleared)
{
    Page_Buffer detail(PMA4Tate1::Config().shape);
    // Six header fields and eight families of 26 lines make 6 + 8 × 26 = 214. The breakdown has
    // one family fewer, hence 188.
    ASSERT_EQ(detail.Size(), 214);
    EXPECT_EQ(detail.Name(0), "H_1");
    EXPECT_EQ(detail.Name(5), "H_6");
    // Fields run family by family, not line by line: line k of family f, counted from 0, is at 6 +
    // 26 × f + k - 1. M_1 is therefore at 32 and K_1 at 58.
    EXPECT_EQ(detail.Name(6), "N_1");
    EXPECT_EQ(detail.Name(31), "N_26");
    EXPECT_EQ(detail.Name(32), "M_1");
    EXPECT_EQ(detail.Name(58), "K_1");
    EXPECT_EQ(detail.Name(213), "Te_26");
    Page_Buffer breakdown(PUA4Tate1::Config().shape);
    ASSERT_EQ(breakdown.Size(), 188);
    EXPECT_EQ(breakdown.Name(58), "T_1") << "no 規格・仕様 family";

    // Every field is filled first, so one that Clear missed would still show its "x".
    for (int i = 0; i < detail.Size(); ++i)
        detail.Field(detail.Name(i)) = QStringLiteral("x");
    detail.Clear();
    for (int i = 0; i < detail.Size(); ++i)
        EXPECT_EQ(detail.At(i), kBlank) << detail.Name(i).toStdString();
    // An unknown name throws instead of adding a field. N_27 lies past the last line, the
    // breakdown has no K_ family, and N_01 is not accepted as another spelling of N_1.
    EXPECT_THROW(detail.Field(QStringLiteral("N_27")), std::out_of_range);
    EXPECT_THROW(breakdown.Line(QStringLiteral("K_"), 1), std::out_of_range);
    EXPECT_THROW(detail.Field(QStringLiteral("N_01")), std::out_of_range);
}

TEST(PageTexts, NumbersZeroCodesFontsAndOffsets)
{
    const std::pair<double, const char*> numbers[] = {
        {1234567, "1,234,567"}, {1234.5, "1,234.5"}, {0.25, "0.25"}, {-1500, "-1,500"}, {0, "0"}, {123, "123"}, {-0.5, "-0.5"}};
    for (const auto& [v, text] : numbers)
        EXPECT_EQ(Number_Text(v), text) << v;

    EXPECT_EQ(Zero_Code(false, false), 0);
    EXPECT_EQ(Zero_Code(true, false), 1);
    EXPECT_EQ(Zero_Code(false, true), 2);
    EXPECT_EQ(Zero_Code(true, true), 3);

    struct Font_Case {
        Print_Settings s;
        Print_Font expect;
    };
    // With no face given, the last setting decides: a capital G picks the Gothic face, anything
    // else here the Mincho one, even a small g, and the characters after the letter become the
    // style. A given face is trimmed and brings its own style and size, so "G00" has no effect in
    // the last case.
    const Font_Case fonts[] = {
        {{{}, "", 0, "0", "G00"}, {"ＭＳ Ｐゴシック", "00", 0}},
        {{{}, "", 0, "0", "M11"}, {"ＭＳ Ｐ明朝", "11", 0}},
        {{{}, "", 0, "0", "g10"}, {"ＭＳ Ｐ明朝", "10", 0}},
        {{{}, "", 0, "0", ""}, {"ＭＳ Ｐ明朝", "", 0}},
        {{{}, "  IPAGothic ", 12, "01", "G00"}, {"IPAGothic", "01", 12}},
    };
    for (const Font_Case& c : fonts) {
        const Print_Font f = Choose_Print_Font(c.s);
        EXPECT_EQ(f.face, c.expect.face);
        EXPECT_EQ(f.style, c.expect.style);
        EXPECT_EQ(f.size, c.expect.size);
    }
    // The number at the start of the text counts and what follows is dropped, so "3mm" gives 3; a
    // text without a leading number gives 0.
    const std::pair<const char*, double> offsets[] = {{"", 0}, {"0", 0}, {"abc", 0}, {"-2.5", -2.5}, {"3mm", 3}};
    for (const auto& [text, v] : offsets)
        EXPECT_EQ(Offset_Value(text), v) << text;
}
