// The timber reading rules of the CSV import and the moves of its timber
// and master paths into a detail grid and a master grid held in memory,
// calculated as the screens calculate them.
#include "StagedColumns.h"
#include "StagedMoves.h"
#include "TimberLines.h"

#include "Declare1.h"
#include "GridWindow.h"
#include "Main002Columns.h"
#include "Main002Keisan.h"
#include "MastColumns.h"
#include "MastRows.h"

#include "ExchangeFile.h"

#include "codepage/codepage.h"
#include "runtime/text.h"

#include <gtest/gtest.h>

#include <map>

using namespace Staged_Moves;
using GridWindow::DataCells;

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;
namespace MS = MastColumns::Edit_Sekisan;
namespace MZ = MastColumns::Edit_Zaiseki;
namespace W3 = Staged_Columns::Work3;
namespace W4 = Staged_Columns::Work4;
namespace W5 = Staged_Columns::Work5;

// ---- reading rules ----------------------------------------------------------

TEST(TimberLines, UnitOptionsAndLogRule)
{
    using Timber_Lines::Fields;
    using Timber_Lines::Options;
    using std::nullopt;
    const QString none = QStringLiteral("-");   // no field took the target
    // The lambda keeps two kinds of nothing apart: "-" becomes an empty optional, a target that
    // was not chosen, while "" stays a chosen field whose text is empty. The log rule depends on
    // that difference.
    auto opt = [&](const QString& s) { return s == none ? std::optional<QString>() : std::optional<QString>(s); };
    struct Case {
        QString thickness, width, length;
        // The three flags follow the order thickness, width, length. A set flag multiplies
        // thickness or width by 10 (centimetres to millimetres) and divides length by 1000
        // (millimetres to metres), so "10.5" becomes "105" and "4000" becomes "4".
        Options options;
        QString shownThickness, shownWidth, shownLength;
        bool log;
    };
    // A line is a log when the width was chosen but holds no number above 0 and the length has
    // some text. The width shown is then emptied, whatever it said, so "-5" and "abc" both come
    // out as "". At the size limit, "1e35" times 10 is 1e36 and keeps its text, whereas "1e20"
    // times 10 is written out in digits.
    const Case cases[] = {
        {"200", "0", "4", {}, "200", "", "4", true},            // 幅 0 with a length: a log
        {"150", "-5", "3", {}, "150", "", "3", true},
        {"150", "abc", "3", {}, "150", "", "3", true},
        {"150", "", "", {}, "150", "", "", false},              // no length, no log
        {"150", "", "0", {}, "150", "", "0", true},             // a length of 0 still counts
        {"150", none, "4", {}, "150", "", "4", false},          // 幅 not chosen: never a log
        {"150", "0", none, {}, "150", "", "", false},           // 長 not chosen
        {"105", "105", "3", {}, "105", "105", "3", false},
        {"10.5", "12", "3", {true, true, false}, "105", "120", "3", false},
        {"10.5", "12", "3", {}, "10.5", "12", "3", false},
        {"0", "12", "", {true, false, false}, "0", "12", "", false},        // 0 stays as it came
        {"abc", "12", "", {true, false, false}, "abc", "12", "", false},
        {"105", "105", "4000", {false, false, true}, "105", "105", "4", false},
        {"105", "105", "500", {false, false, true}, "105", "105", ".5", false},
        {"105", "0", "4000", {false, true, true}, "105", "", "4", true},
        // full-width digits are a width, not a log; exponents are read
        {"150", "１０５", "3", {}, "150", "１０５", "3", false},
        {"1.05e1", "１２", "", {true, true, false}, "105", "120", "", false},
        // a converted size no number text can hold (from 1e36) keeps the text
        // as it came, and the move refuses it; a smaller one is written out
        {"1e35", "1e300", "1e40", {true, true, true}, "1e35", "1e300", "1e40", false},
        {"-333333333333333333333333333333333333", "12", "", {true, false, false},
         "-333333333333333333333333333333333333", "12", "", false},
        {"1e20", "12", "1e23", {true, false, true}, "1000000000000000000000", "12", "100000000000000000000", false},
    };
    for (const Case& c : cases) {
        const auto p = Timber_Lines::Place(Fields{opt(c.thickness), opt(c.width), opt(c.length)}, c.options);
        // The three inputs name the case in a failure, since the expectations below run in a loop
        // and would otherwise not show which row broke.
        const std::string what = (c.thickness + u'/' + c.width + u'/' + c.length).toStdString();
        EXPECT_EQ(p.thickness, c.shownThickness) << what;
        EXPECT_EQ(p.width, c.shownWidth) << what;
        EXPECT_EQ(p.length, c.shownLength) << what;
        EXPECT_EQ(p.log, c.log) << what;
    }
}

// The specification is built as grade, full-width space, an optional 丸太 with its own full-width
// space, then the three sizes joined by " × ". A size of 0 is written as one full-width space, so
// the text keeps its shape when sizes are absent.
TEST(TimberLines, SpecTextOfAStandardLine)
{
    struct Case {
        QString grade;
        bool log;
        double t, w, l;
        QString spec;
    };
    // With no grade and no sizes the text starts with two full-width spaces: the first is the
    // separator after the empty grade, the second the blank thickness. A fraction below 1 loses
    // its leading zero, so 0.5 reads ".5".
    const Case cases[] = {
        {"特一", true, 200, 0, 4, "特一　丸太　200 × 　 × 4"},
        {"一等", false, 105, 105, 3, "一等　105 × 105 × 3"},
        {"", false, 0, 0, 0, "　　 × 　 × 　"},
        {"", false, 10.5, 90, 0.5, "　10.5 × 90 × .5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Timber_Lines::Spec_Text(c.grade, c.log, c.t, c.w, c.l), c.spec) << c.spec.toStdString();
}

// ---- targets ------------------------------------------------------------------

// One staged row: (column, text) pairs and its 丸太 box.
struct Line {
    // The texts are borrowed UTF-8 pointers, not copies. A text that is not a literal must stay
    // alive until staged() has turned the line into cells.
    std::vector<std::pair<int, const char*>> cells;
    bool log = false;
};

// The staged cells of a staging grid: the lines in rows 1, 2, ….
DataCells staged(std::initializer_list<Line> lines)
{
    // One row more than there are lines, because row 0 is not a line. Line n of the list therefore
    // sits in row n, which is also the line number the messages give.
    DataCells cells(int(lines.size()) + 1, 19);
    int r = 1;
    for (const Line& l : lines) {
        for (const auto& [c, t] : l.cells)
            cells.SetTextMatrix(r, c, QString::fromUtf8(t));
        // Column 4 is the 丸太 box on the sheets of both Work3 and Work5, so one helper can build
        // either. Lines for Work4 leave log at false.
        if (l.log)
            cells.SetCellChecked(r, 4, ob::grid::Check::Checked);
        ++r;
    }
    return cells;
}

// The detail grid without a screen: its calculations are the screen's.
struct Detail : Detail_Target {
    // Row 0 and 8000 lines, so Last_Line_Row gives 8000. The tests of a full grid count on this
    // size.
    DataCells cells{8001, 30};
    // Works directly on the cells above, so it has to be declared after them: members are
    // initialised in the order of their declaration.
    Main002Keisan calc{cells};
    // Chooses the layout, the columns that decide whether a row is empty, and the calculation. A
    // test that clears it also sets Declare1::Sekisan_Mode to "sekisan" where the figures or the
    // plan of the move matter.
    bool timber = true;

    bool Timber_Layout() const override { return timber; }
    int First_Free_Row() override
    {
        // Despite its name, the search gives the row in which the next line goes: with a text in
        // row 1 alone the move starts at row 2.
        return GridWindow::Search_Last_Row(cells, Main002Keisan::Empty_Columns(timber));
    }
    int Last_Line_Row() const override { return cells.Rows() - 1; }
    void Set_Text(int r, int c, const QString& text) override { cells.SetTextMatrix(r, c, text); }
    void Set_Check(int r, int c) override { cells.SetCellChecked(r, c, ob::grid::Check::Checked); }
    void Calculate(int r, int c) override { timber ? calc.Zaiseki_Keisan(r, c) : calc.Sekisan_Keisan(r, c); }
    QString at(int r, int c) const { return cells.TextMatrix(r, c); }
    bool ticked(int r, int c) const { return cells.CellCheckedAt(r, c) == ob::grid::Check::Checked; }
};

// The master editor's grid without a screen: 材積 follows 厚, 幅 and 長 as in the editor.
struct Master : Detail_Target {
    DataCells cells{8001, 20};
    bool timber = false;
    // Counts the calls of Calculate, so that a test can tell a path that asks for no calculation
    // from one whose result merely happens to be empty.
    int calculations = 0;

    bool Timber_Layout() const override { return timber; }
    // The result is the row behind the last used one, not the first gap: with a text in row 3
    // alone, a move starts at row 4.
    int First_Free_Row() override { return MastRows::Search_Last_Row(cells, timber); }
    int Last_Line_Row() const override { return cells.Rows() - 1; }
    void Set_Text(int r, int c, const QString& text) override { cells.SetTextMatrix(r, c, text); }
    void Set_Check(int r, int c) override { cells.SetCellChecked(r, c, ob::grid::Check::Checked); }
    void Calculate(int r, int c) override
    {
        // Counted before the column is looked at, so a call for a column other than a size shows
        // up in the count too.
        ++calculations;
        // The range test covers thickness, width and length in one go and relies on the three
        // columns lying side by side. The volume is read from the cells, so the sizes must be
        // written before the call.
        if (c >= MZ::Col_Atsu && c <= MZ::Col_Naga)
            cells.SetTextMatrix(r, MZ::Col_Zaiseki, ob::rt::NumText(MastRows::Row_Volume(cells, r)));
    }
    QString at(int r, int c) const { return cells.TextMatrix(r, c); }
    bool ticked(int r, int c) const { return cells.CellCheckedAt(r, c) == ob::grid::Check::Checked; }
};

// Declare1 holds settings shared by the whole process. Resetting them before each test lets a test
// switch Sekisan_Mode without putting it back and keeps the results independent of the order in
// which the tests run.
struct Moves : ::testing::Test {
    void SetUp() override
    {
        Declare1::Reset();
        Declare1::MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "0", "0"};
        // The timber mode is the starting point; tests that move into standard detail lines and
        // depend on the mode change it to "sekisan" themselves.
        Declare1::Sekisan_Mode = "zaiseki";
    }
};

// ---- Work3: timber lines into the estimate -----------------------------------------

TEST_F(Moves, TimberLineKeepsItsUnitPriceAndTheAmountsFollow)
{
    struct Case {
        bool sellingShown;
        const char* cost;
        QString amount, costAmount, profit;
    };
    // A log of 200 mm and 4 m has .2 × .2 × 4 = .16 m³, and three of them .48 m³. At 10,000 per m³
    // that is 4800, at a cost of 8000 it is 3840, and the profit is the difference, 960. An empty
    // cost counts as 0, so the whole amount is profit.
    const Case cases[] = {
        {false, "", "4800", "0", "4800"},
        {true, "", "4800", "0", "4800"},
        {false, "8000", "4800", "3840", "960"},
        {true, "8000", "4800", "3840", "960"},
    };
    for (const Case& c : cases) {
        Detail d;
        // A width of 0 hides the selling columns. Each cost is run with them hidden and shown,
        // because the amounts must not depend on what the screen displays.
        for (int col : {Z::Col_Uri_Tanka, Z::Col_Shiire_Genka, Z::Col_Shiire_Kingaku, Z::Col_Saishuu_Ritu,
                        Z::Col_Saishuu_Rieki})
            d.cells.SetColWidth(col, c.sellingShown ? 1400 : 0);
        // A line already in the grid makes the move start at row 2. It has a name but no figures,
        // so it adds nothing to the total checked at the end.
        d.cells.SetTextMatrix(1, Z::Col_Zaishu, QStringLiteral("杉"));
        // 厚 200 with an empty width and 長 4: a log of 20 cm diameter.
        const Line log = Line{{{W3::Col_Zaishu, "桧"}, {W3::Col_Toukyu, "特一"}, {W3::Col_Atsu, "200"},
                             {W3::Col_Naga, "4"}, {W3::Col_Suuryou, "3"}, {W3::Col_Genka, c.cost},
                             {W3::Col_Tanka, "10,000"}, {W3::Col_Bikou, "土台"}},
                            true};
        const DataCells sheet = staged({log});
        const Result m = Timber_Into_Timber_Details(sheet, 1, 1, d);
        const std::string what = std::string(c.sellingShown ? "shown " : "hidden ") + c.cost;
        EXPECT_EQ(m.taken, std::vector<int>{1}) << what;
        EXPECT_TRUE(m.messages.isEmpty()) << what;
        EXPECT_EQ(m.first_row, 2) << what;
        EXPECT_EQ(d.at(2, Z::Col_Zaishu), QStringLiteral("桧"));
        EXPECT_EQ(d.at(2, Z::Col_Toukyu), QStringLiteral("特一"));
        EXPECT_TRUE(d.ticked(2, Z::Col_Maruta)) << what;
        EXPECT_EQ(d.at(2, Z::Col_Atsu), QStringLiteral("200"));
        EXPECT_EQ(d.at(2, Z::Col_Haba), QString());
        EXPECT_EQ(d.at(2, Z::Col_Naga), QStringLiteral("4"));
        EXPECT_EQ(d.at(2, Z::Col_Zaiseki), QStringLiteral(".16")) << what;
        EXPECT_EQ(d.at(2, Z::Col_Zaiseki_Goukei), QStringLiteral(".48")) << what;
        // Money cells are compared as numbers, so the test does not depend on how the grid writes
        // them, such as with thousands separators.
        EXPECT_EQ(Main002Keisan::Cell_Money(d.at(2, Z::Col_Tanka)).toString(), QStringLiteral("10000")) << what;
        // The sheet gives no selling price here; the cell ends up with the unit price of 10,000.
        EXPECT_EQ(Main002Keisan::Cell_Money(d.at(2, Z::Col_Uri_Tanka)).toString(), QStringLiteral("10000")) << what;
        EXPECT_EQ(Main002Keisan::Cell_Money(d.at(2, Z::Col_Kingaku)).toString(), c.amount) << what;
        EXPECT_EQ(Main002Keisan::Cell_Money(d.at(2, Z::Col_Genka_Kingaku)).toString(), c.costAmount) << what;
        EXPECT_EQ(Main002Keisan::Cell_Money(d.at(2, Z::Col_Rieki)).toString(), c.profit) << what;
        EXPECT_EQ(d.at(2, Z::Col_Bikou), QStringLiteral("土台"));
        // The total is refreshed by the move itself, with no separate call for it from the test.
        EXPECT_EQ(d.calc.Goukei_Kingaku.toString(), c.amount) << what;
    }
}

TEST_F(Moves, TimberLinesIntoTheTimberListByTheRules)
{
    Detail d;
    // Four rows for four outcomes: a length of 0, a completely empty row, a row with data but no
    // 材種, and a plain line. An empty row and a nameless one are treated differently: the first
    // moves as a gap, the second stays and is reported.
    const DataCells rows = staged({
        Line{{{W3::Col_Zaishu, "杉"}, {W3::Col_Atsu, "105"}, {W3::Col_Haba, "105"}, {W3::Col_Naga, "0"},
             {W3::Col_Suuryou, "2"}, {W3::Col_Genka, ""}}},
        Line{{}},                                                          // an empty row: a gap
        Line{{{W3::Col_Toukyu, "一等"}, {W3::Col_Atsu, "90"}}},             // no 材種: stays
        Line{{{W3::Col_Zaishu, "松"}, {W3::Col_Atsu, "120"}, {W3::Col_Haba, "120"}, {W3::Col_Naga, "3"}}},
    });
    // Selected from the bottom up: the same rows in the same order.
    const Result m = Timber_Into_Timber_Details(rows, 4, 1, d);
    // The gap counts as taken, although nothing is written for it. Row 3 is missing from the list
    // because it stays on the sheet.
    EXPECT_EQ(m.taken, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("材種の無い行（1 行）は移動しませんでした。")});
    EXPECT_EQ(m.first_row, 1);
    // Three target rows for the four rows selected: the nameless row leaves no hole behind.
    EXPECT_EQ(m.rows, 3);
    // No length: no volume, and text in a figure column moves nothing.
    EXPECT_EQ(d.at(1, Z::Col_Zaishu), QStringLiteral("杉"));
    // The length "0" arrives as an empty cell, and without a length there is no volume to work
    // out.
    EXPECT_EQ(d.at(1, Z::Col_Naga), QString());
    EXPECT_EQ(d.at(1, Z::Col_Zaiseki), QString());
    EXPECT_EQ(d.at(1, Z::Col_Suuryou), QStringLiteral("2"));
    EXPECT_EQ(d.at(1, Z::Col_Genka), QString());
    EXPECT_FALSE(d.ticked(1, Z::Col_Maruta));
    for (int c = 1; c < Z::Cols; ++c)
        EXPECT_EQ(d.at(2, c), QString()) << c;
    // Row 4 of the sheet lands in row 3, directly behind the gap. Its volume is .12 × .12 × 3 =
    // .0432 m³.
    EXPECT_EQ(d.at(3, Z::Col_Zaishu), QStringLiteral("松"));
    EXPECT_EQ(d.at(3, Z::Col_Zaiseki), QStringLiteral(".0432"));
    // A second move goes on behind the first.
    const Result again = Timber_Into_Timber_Details(rows, 4, 4, d);
    EXPECT_EQ(again.first_row, 4);
}

TEST_F(Moves, TimberLinesAsStandardLinesWithoutPrices)
{
    Detail d;
    // The target's layout and the shared mode are two separate settings and have to agree, as the
    // calculation of standard lines is tested under "sekisan".
    d.timber = false;
    Declare1::Sekisan_Mode = "sekisan";
    const DataCells rows = staged({
        Line{{{W3::Col_Zaishu, "桧"}, {W3::Col_Toukyu, "特一"}, {W3::Col_Atsu, "200"}, {W3::Col_Naga, "4"},
             {W3::Col_Suuryou, "3"}, {W3::Col_Genka, "9000"}, {W3::Col_Tanka, "10000"}, {W3::Col_Shiire, "8000"},
             {W3::Col_Bikou, "土台"}},
            true},
        Line{{}},
    });
    const Result m = Timber_Into_Details(rows, 1, 2, d);
    EXPECT_EQ(m.taken, (std::vector<int>{1, 2}));
    EXPECT_EQ(d.at(1, S::Col_Meishou), QStringLiteral("桧"));
    EXPECT_EQ(d.at(1, S::Col_Kikaku), QStringLiteral("特一　丸太　200 × 　 × 4"));
    EXPECT_EQ(d.at(1, S::Col_Tanni), QStringLiteral("本"));
    EXPECT_EQ(d.at(1, S::Col_Suuryou), QStringLiteral("3"));
    EXPECT_EQ(d.at(1, S::Col_Bikou), QStringLiteral("土台"));
    // The sheet's three prices are dropped on purpose of the layout: timber prices are per cubic
    // metre, while this line counts pieces in 本, so quantity times price would give a wrong
    // amount.
    for (int c : {S::Col_Genka, S::Col_Tanka, S::Col_Uri_Tanka, S::Col_Kingaku, S::Col_Shiire_Genka})
        EXPECT_EQ(d.at(1, c), QString()) << c;
    // An empty row becomes a line of the blank pieces.
    EXPECT_EQ(d.at(2, S::Col_Kikaku), QStringLiteral("　　 × 　 × 　"));
    EXPECT_EQ(d.at(2, S::Col_Tanni), QStringLiteral("本"));
}

// The room is checked for the block as a whole before anything is written. A block that is one row
// too long therefore leaves the target untouched instead of filling it up to the last row.
TEST_F(Moves, BlockThatDoesNotFitIsRefusedWhole)
{
    struct Case {
        bool master;
        int lastUsed, rows;
        bool fits;
    };
    // The last line is row 8000. Behind row 7998 two rows fill 7999 and 8000 exactly, a third
    // would need 8001, and behind row 8000 not even one fits.
    const Case cases[] = {
        {false, 7998, 2, true}, {false, 7998, 3, false}, {true, 7998, 2, true},
        {true, 7998, 3, false}, {true, 8000, 1, false},
    };
    for (const Case& c : cases) {
        DataCells rows(c.rows + 1, 19);
        for (int r = 1; r <= c.rows; ++r) {
            // Column 2 is the name column on both staging sheets and in both targets used here, so
            // the same number serves for the source rows and for the text that marks the last used
            // row.
            rows.SetTextMatrix(r, 2, QStringLiteral("材"));
            rows.SetTextMatrix(r, W3::Col_Bikou, QStringLiteral("x"));
        }
        Detail d;
        Master m;
        // The cast gives both branches the common base type; two unrelated derived types could not
        // stand in one conditional expression.
        Detail_Target& t = c.master ? static_cast<Detail_Target&>(m) : d;
        // One text in this row is enough to make it the last used one, so the thousands of rows
        // above it can stay empty.
        t.Set_Text(c.lastUsed, 2, QStringLiteral("前"));
        const Result r =
            c.master ? Lines_Into_Master(rows, 1, c.rows, t) : Timber_Into_Timber_Details(rows, 1, c.rows, t);
        const std::string what = std::to_string(c.lastUsed) + "+" + std::to_string(c.rows);
        if (c.fits) {
            EXPECT_EQ(int(r.taken.size()), c.rows) << what;
            EXPECT_TRUE(r.messages.isEmpty()) << what;
        } else {
            EXPECT_TRUE(r.taken.empty()) << what;
            EXPECT_EQ(r.messages, QStringList{c.master ? No_Master_Room_Message() : Staging_Moves::No_Room_Message()})
                << what;
            // The row after the last used one would have taken the first line of the block. With
            // row 8000 in use it would be 8001, outside the grid, so that case has no row to look
            // at.
            const int next = c.lastUsed + 1;
            if (next <= 8000) {
                EXPECT_EQ((c.master ? m.at(next, 2) : d.at(next, 2)), QString()) << what;
            }
        }
    }
}

// ---- Work4: standard lines into a master --------------------------------------------

TEST_F(Moves, StandardLinesIntoAStandardMaster)
{
    Master m;
    // The text in row 3 shows that the move goes behind the last used row and does not fill the
    // free rows 1 and 2.
    m.cells.SetTextMatrix(3, MS::Col_Meishou, QStringLiteral("既存"));
    const DataCells rows = staged({
        Line{{{W4::Col_Meishou, "釘"}, {W4::Col_Kikaku, "N50"}, {W4::Col_Tanni, "箱"}, {W4::Col_Shiire, ""},
             {W4::Col_Genka1, "1,200"}, {W4::Col_Genka2, "0"}, {W4::Col_Genka3, "-50"}, {W4::Col_Bikou, "鉄"}}},
        Line{{{W4::Col_Kikaku, "名無し"}, {W4::Col_Genka1, "700"}}},   // no 名称: stays
        Line{{}},                                                        // an empty row: a gap
        Line{{{W4::Col_Meishou, "鋲"}, {W4::Col_Genka1, "30"}}},
    });
    const Result r = Lines_Into_Master(rows, 1, 4, m);
    EXPECT_EQ(r.taken, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("名称の無い行（1 行）は移動しませんでした。")});
    EXPECT_EQ(r.first_row, 4);
    EXPECT_EQ(m.at(4, MS::Col_Meishou), QStringLiteral("釘"));
    EXPECT_EQ(m.at(4, MS::Col_Kikaku), QStringLiteral("N50"));
    EXPECT_EQ(m.at(4, MS::Col_Tanni), QStringLiteral("箱"));
    EXPECT_EQ(m.at(4, MS::Col_Shiire), QString());
    // The figure is written in plain digits, so "1,200" loses its comma. A negative price is kept,
    // unlike 0.
    EXPECT_EQ(m.at(4, MS::Col_Genka1), QStringLiteral("1200"));
    EXPECT_EQ(m.at(4, MS::Col_Genka2), QString());   // 0 leaves the cell empty
    EXPECT_EQ(m.at(4, MS::Col_Genka3), QStringLiteral("-50"));
    EXPECT_EQ(m.at(4, MS::Col_Bikou), QStringLiteral("鉄"));
    for (int c = 1; c < MS::Cols; ++c)
        EXPECT_EQ(m.at(5, c), QString()) << c;
    // Row 3 of the sheet became the gap in row 5, so row 4 follows in row 6. The nameless row 2
    // took no place.
    EXPECT_EQ(m.at(6, MS::Col_Meishou), QStringLiteral("鋲"));
    EXPECT_EQ(m.calculations, 0);
    // The row without 名称 is not mixed into the next move.
    const Result next = Lines_Into_Master(staged({Line{{{W4::Col_Meishou, "鋲2"}}}}), 1, 1, m);
    EXPECT_EQ(next.first_row, 7);
    EXPECT_EQ(m.at(7, MS::Col_Genka1), QString());
}

TEST_F(Moves, StandardLinesIntoATimberMaster)
{
    Master m;
    m.timber = true;
    const Result r = Lines_Into_Timber_Master(
        staged({Line{{{W4::Col_Meishou, "杉"}, {W4::Col_Kikaku, "特一"}, {W4::Col_Tanni, "本"}, {W4::Col_Shiire, "100"},
              {W4::Col_Genka1, "200"}, {W4::Col_Genka2, "300"}, {W4::Col_Genka3, "400"}, {W4::Col_Bikou, "b"}}}}),
        1, 1, m);
    EXPECT_EQ(r.taken, std::vector<int>{1});
    // Lists each cell that may be filled. The loop requires the other columns to be empty, which
    // shows that the 規格 "特一" and the unit "本" are not carried over: the specification is not read
    // as a grade.
    const std::map<int, QString> expected{{MZ::Col_Zaishu, "杉"},  {MZ::Col_Shiire, "100"}, {MZ::Col_Genka1, "200"},
                                          {MZ::Col_Genka2, "300"}, {MZ::Col_Genka3, "400"}, {MZ::Col_Bikou, "b"}};
    for (int c = 1; c < MZ::Cols; ++c) {
        const auto it = expected.find(c);
        EXPECT_EQ(m.at(1, c), it == expected.end() ? QString() : it->second) << c;
    }
    EXPECT_FALSE(m.ticked(1, MZ::Col_Maruta));
    // No sizes were written, so there is no volume to ask for.
    EXPECT_EQ(m.calculations, 0);
}

// ---- Work5: timber lines into a master --------------------------------------------

TEST_F(Moves, TimberLinesIntoATimberMaster)
{
    Master m;
    m.timber = true;
    // The second line has a width, so it is no log, but its missing length means no volume. The
    // third has a thickness and no 材種 and so counts as nameless, not as empty.
    const DataCells rows = staged({
        Line{{{W5::Col_Zaishu, "桧"}, {W5::Col_Toukyu, "特一"}, {W5::Col_Atsu, "200"}, {W5::Col_Naga, "4"},
             {W5::Col_Shiire, "9000"}, {W5::Col_Genka1, "10000"}, {W5::Col_Genka2, "0"}, {W5::Col_Genka3, "12000"},
             {W5::Col_Bikou, "丸"}},
            true},
        Line{{{W5::Col_Zaishu, "杉"}, {W5::Col_Atsu, "105"}, {W5::Col_Haba, "105"}}},   // no length: no 材積
        Line{{{W5::Col_Atsu, "90"}}, false},                                             // no 材種: stays
    });
    const Result r = Timber_Into_Timber_Master(rows, 1, 3, m);
    EXPECT_EQ(r.taken, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("材種の無い行（1 行）は移動しませんでした。")});
    EXPECT_TRUE(m.ticked(1, MZ::Col_Maruta));
    EXPECT_EQ(m.at(1, MZ::Col_Haba), QString());
    EXPECT_EQ(m.at(1, MZ::Col_Naga), QStringLiteral("4"));
    EXPECT_EQ(m.at(1, MZ::Col_Zaiseki), QStringLiteral(".16"));   // diameter 20 cm, 4 m
    EXPECT_EQ(m.at(1, MZ::Col_Shiire), QStringLiteral("9000"));
    EXPECT_EQ(m.at(1, MZ::Col_Genka1), QStringLiteral("10000"));
    EXPECT_EQ(m.at(1, MZ::Col_Genka2), QString());
    EXPECT_EQ(m.at(1, MZ::Col_Genka3), QStringLiteral("12000"));
    EXPECT_EQ(m.at(1, MZ::Col_Bikou), QStringLiteral("丸"));
    EXPECT_EQ(m.at(2, MZ::Col_Naga), QString());
    EXPECT_EQ(m.at(2, MZ::Col_Zaiseki), QString());
    EXPECT_FALSE(m.ticked(2, MZ::Col_Maruta));
    // One call for the whole log line, made once its sizes stand in the cells, and none for the
    // line without a length. A call after each size would give a higher count.
    EXPECT_EQ(m.calculations, 1);
}

// The timber and master paths read figures as the standard path does; the
// sizes also take exponents, as the staging grid read them from the file.
// A row whose figure does not read, or whose sizes give no volume, stays.
TEST_F(Moves, FiguresThatDoNotReadKeepTheirRowsOnTheSheet)
{
    Master m;
    m.timber = true;
    // The rows in turn: odd but readable forms, a negative size that still gives a volume, sizes
    // that read singly but whose volume is too large, and a price with an exponent. Exponents are
    // accepted in sizes only, so "4e0" is 4 while the price "1e3" is refused.
    const DataCells wood = staged({
        Line{{{W5::Col_Zaishu, "桧"}, {W5::Col_Atsu, "１０５"}, {W5::Col_Haba, "105"}, {W5::Col_Naga, "4e0"},
              {W5::Col_Shiire, "￥9,000"}}},
        Line{{{W5::Col_Zaishu, "杉"}, {W5::Col_Atsu, "-105"}, {W5::Col_Haba, "105"}, {W5::Col_Naga, "4"}}},
        Line{{{W5::Col_Zaishu, "松"}, {W5::Col_Atsu, "12345678901234"}, {W5::Col_Haba, "12345678901234"},
              {W5::Col_Naga, "12345678901234"}}},
        Line{{{W5::Col_Zaishu, "栗"}, {W5::Col_Genka1, "1e3"}}},
    });
    const Result r = Timber_Into_Timber_Master(wood, 1, 4, m);
    EXPECT_EQ(r.taken, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.refused, (std::vector<int>{3, 4}));
    // Refused rows share one message: a heading, then one line for each row with its line number
    // and the field at fault.
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("次の行は移動しませんでした。\n"
                                                     "ファイルの 3 行目の「厚・幅・長」の値が大きすぎます。\n"
                                                     "ファイルの 4 行目の「原価1」は数値ではありません。")});
    EXPECT_EQ(m.at(1, MZ::Col_Atsu), QStringLiteral("105"));
    EXPECT_EQ(m.at(1, MZ::Col_Naga), QStringLiteral("4"));
    // .105 × .105 × 4 = .0441. The second row has the same sizes with a negative thickness, so its
    // volume has the same digits and a minus sign.
    EXPECT_EQ(m.at(1, MZ::Col_Zaiseki), QStringLiteral(".0441"));
    EXPECT_EQ(m.at(1, MZ::Col_Shiire), QStringLiteral("9000"));
    EXPECT_EQ(m.at(2, MZ::Col_Zaiseki), QStringLiteral("-.0441"));
    // A refused row must leave nothing behind, not even its name, which could have been written
    // before the sizes were tried.
    EXPECT_EQ(m.at(3, MZ::Col_Zaishu), QString());

    Master s;
    // The doubled backslash is a single one in the text. It is accepted as a yen sign, which is
    // how Japanese code pages show that byte; the full-width comma is skipped like the ordinary
    // one.
    const DataCells lines = staged({
        Line{{{W4::Col_Meishou, "釘"}, {W4::Col_Shiire, "\\2,000"}, {W4::Col_Genka1, "１，５００"}}},
        Line{{{W4::Col_Meishou, "板"}, {W4::Col_Genka2, "99999999999999999"}}},
    });
    const Result q = Lines_Into_Master(lines, 1, 2, s);
    EXPECT_EQ(q.taken, (std::vector<int>{1}));
    EXPECT_EQ(q.refused, (std::vector<int>{2}));
    EXPECT_EQ(q.messages, QStringList{QStringLiteral("次の行は移動しませんでした。\nファイルの 2 行目の「原価2」の値が大きすぎます。")});
    EXPECT_EQ(s.at(1, MS::Col_Shiire), QStringLiteral("2000"));
    EXPECT_EQ(s.at(1, MS::Col_Genka1), QStringLiteral("1500"));
    EXPECT_EQ(s.at(2, MS::Col_Meishou), QString());
}

// Timber lines into the estimate read their figures as the other paths do:
// sizes with exponents, full-width digits and yen signs; a figure that does
// not read keeps its row on the sheet, named with its line.
TEST_F(Moves, TimberFiguresIntoTheEstimateReadOrKeepTheirRows)
{
    Detail d;
    // Only the first row reads throughout. The quantity "abc" is no number, and the unit price
    // "1e3" fails because the exponent is allowed for sizes alone.
    const DataCells rows = staged({
        Line{{{W3::Col_Zaishu, "杉"}, {W3::Col_Atsu, "１０５"}, {W3::Col_Haba, "105"}, {W3::Col_Naga, "4"},
              {W3::Col_Suuryou, "２"}, {W3::Col_Genka, "¥1,000"}}},
        Line{{{W3::Col_Zaishu, "松"}, {W3::Col_Suuryou, "abc"}}},
        Line{{{W3::Col_Zaishu, "桧"}, {W3::Col_Tanka, "1e3"}}},
    });
    const Result r = Timber_Into_Timber_Details(rows, 1, 3, d);
    EXPECT_EQ(r.taken, (std::vector<int>{1}));
    EXPECT_EQ(r.refused, (std::vector<int>{2, 3}));
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("次の行は移動しませんでした。\n"
                                                     "ファイルの 2 行目の「数量」は数値ではありません。\n"
                                                     "ファイルの 3 行目の「単価」は数値ではありません。")});
    EXPECT_EQ(d.at(1, Z::Col_Atsu), QStringLiteral("105"));
    EXPECT_EQ(d.at(1, Z::Col_Zaiseki), QStringLiteral(".0441"));
    EXPECT_EQ(d.at(1, Z::Col_Suuryou), QStringLiteral("2"));
    EXPECT_EQ(d.at(1, Z::Col_Genka), QStringLiteral("1000"));
    // Row 2 of the target would hold the next line had one of the refused rows been written in
    // part.
    for (int c = 1; c < Z::Cols; ++c)
        EXPECT_EQ(d.at(2, c), QString()) << c;
}

// A size the file gives as 1e300 reads, but no line can be written from it:
// that row stays on the sheet, told by its line, and the rest of the block
// moves, as the sheet runs a move (planned whole, then written).
TEST_F(Moves, ASizeNoLineCanTakeKeepsOnlyItsRow)
{
    Declare1::Sekisan_Mode = "sekisan";
    Detail d;
    d.timber = false;
    const DataCells rows = staged({
        Line{{{W3::Col_Zaishu, "杉"}, {W3::Col_Atsu, "105"}, {W3::Col_Haba, "105"}, {W3::Col_Naga, "4"},
              {W3::Col_Suuryou, "2"}}},
        Line{{{W3::Col_Zaishu, "松"}, {W3::Col_Atsu, "1e300"}, {W3::Col_Naga, "3"}, {W3::Col_Suuryou, "1"}}},
        Line{{{W3::Col_Zaishu, "桧"}, {W3::Col_Suuryou, "3"}}},
    });
    // The lambda has to write through the target it is handed, not through d: Move_Whole plans the
    // move first, and writing to d directly would bypass that plan.
    const Result r = Staging_Moves::Move_Whole(
        d, [&](Detail_Target& t) { return Timber_Into_Details(rows, 1, 3, t); });
    EXPECT_EQ(r.taken, (std::vector<int>{1, 3}));
    EXPECT_EQ(r.refused, (std::vector<int>{2}));
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("次の行は移動しませんでした。\n"
                                                     "ファイルの 2 行目は金額が大きすぎるため計算できません。")});
    EXPECT_EQ(d.at(1, S::Col_Meishou), QStringLiteral("杉"));
    // The third row closes up to row 2, so the refused row leaves no gap, unlike an empty row of
    // the sheet.
    EXPECT_EQ(d.at(2, S::Col_Meishou), QStringLiteral("桧"));
}

TEST_F(Moves, TimberLinesIntoAStandardMasterKeepTheirPricesPerCubicMetre)
{
    Master m;
    // The width is missing and the box is ticked in the first line, so its specification has 丸太
    // and a blank width. The last line has no grade, so its specification starts with the
    // full-width separator.
    const DataCells rows = staged({
        Line{{{W5::Col_Zaishu, "桧"}, {W5::Col_Toukyu, "特一"}, {W5::Col_Atsu, "200"}, {W5::Col_Naga, "4"},
             {W5::Col_Shiire, "9000"}, {W5::Col_Genka1, "10000"}, {W5::Col_Genka2, "0"}, {W5::Col_Bikou, "丸"}},
            true},
        Line{{}},
        Line{{{W5::Col_Zaishu, "杉"}, {W5::Col_Atsu, "105"}, {W5::Col_Haba, "105"}, {W5::Col_Naga, "3"}}},
    });
    const Result r = Timber_Into_Master(rows, 1, 3, m);
    EXPECT_EQ(r.taken, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.at(1, MS::Col_Meishou), QStringLiteral("桧"));
    EXPECT_EQ(m.at(1, MS::Col_Kikaku), QStringLiteral("特一　丸太　200 × 　 × 4"));
    // The unit is cubic metres here, not 本 as in the estimate, and that is why the prices can be
    // taken over unchanged.
    EXPECT_EQ(m.at(1, MS::Col_Tanni), QStringLiteral("ｍ3"));
    EXPECT_EQ(m.at(1, MS::Col_Shiire), QStringLiteral("9000"));
    EXPECT_EQ(m.at(1, MS::Col_Genka1), QStringLiteral("10000"));
    EXPECT_EQ(m.at(1, MS::Col_Genka2), QString());
    EXPECT_EQ(m.at(1, MS::Col_Bikou), QStringLiteral("丸"));
    // The empty row leaves an empty master row, not a nameless line.
    for (int c = 1; c < MS::Cols; ++c)
        EXPECT_EQ(m.at(2, c), QString()) << c;
    EXPECT_EQ(m.at(3, MS::Col_Kikaku), QStringLiteral("　105 × 105 × 3"));
    // A standard master has no volume column to fill, so sizes that only enter the specification
    // text start no calculation.
    EXPECT_EQ(m.calculations, 0);
}

} // namespace

// ---- texts longer than their field ----------------------------------------------

namespace {

std::vector<Exchange_File::Record> exchangeRecords(Exchange_File::Kind kind, const QString& text)
{
    // The text goes through the code page encoding first because the parser works on the bytes of
    // a file.
    const auto c = Exchange_File::Parse(kind, ob::codepage::encode(text).bytes, QStringLiteral("t"));
    // EXPECT and not ASSERT, since the fatal form of the macro returns without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(c.ok) << c.message.toStdString();
    return c.records;
}

bool rowEmpty(const DataCells& cells, int r)
{
    // Column 0 is left out because it holds no data of the line. A ticked box counts as content
    // too, even when the cell has no text.
    for (int c = 1; c < cells.Cols(); ++c)
        if (!cells.TextMatrix(r, c).isEmpty() || cells.CellCheckedAt(r, c) == ob::grid::Check::Checked)
            return false;
    return true;
}

} // namespace

// A text longer than the target field it moves into keeps its row on the
// sheet, told by line and field; nothing of that row reaches the target and
// the rows around it move. The exchange sheets move all or nothing: their
// block is refused whole with the same line told.
TEST_F(Moves, TextsLongerThanTheirFieldStayOnTheSheet)
{
    // Each text is one character over a limit, 101 against 100 and 11 against 10, so a check that
    // is off by one would fail. The long ones also exceed the master's limits of 60.
    const QString longSpec(101, QChar(u'規')), longUnit(11, QChar(u'本')), longName(101, QChar(u'名'));
    // These byte arrays own the text the lines below point into. Taking constData() of a temporary
    // would leave the cases with dangling pointers by the time staged() reads them.
    const QByteArray spec = longSpec.toUtf8(), unit = longUnit.toUtf8(), name = longName.toUtf8();
    struct Case {
        const char* what;
        bool master, timber;
        Line line;        // the staged row between two that move
        Move move;
        int nameCol;      // the target's name column, of the rows that move
        QString message;
    };
    // The line number is fixed at 2, as the long row is always placed between two that move.
    const auto told = [](const char* field, int length) {
        return Staging_Moves::Long_Text_Message(2, QString::fromUtf8(field), length);
    };
    // The limit and the field name belong to the target, not to the sheet: a specification may
    // have 100 characters in the estimate but 60 in a master. Where it is composed, the finished
    // text counts, so a long 等級 is reported under 規格・仕様.
    const Case cases[] = {
        {"Work3 規格 composed of a long 等級 into standard lines", false, false,
         Line{{{W3::Col_Zaishu, "杉"}, {W3::Col_Toukyu, spec.constData()}}}, Timber_Into_Details, S::Col_Meishou,
         told("規格・仕様", 100)},
        {"Work3 材種 into timber lines", false, true, Line{{{W3::Col_Zaishu, name.constData()}}},
         Timber_Into_Timber_Details, Z::Col_Zaishu, told("材　種", 100)},
        {"Work4 規格 into a standard master", true, false,
         Line{{{W4::Col_Meishou, "釘"}, {W4::Col_Kikaku, spec.constData()}}}, Lines_Into_Master, MS::Col_Meishou,
         told("規格・仕様", 60)},
        {"Work4 単位 into a standard master", true, false,
         Line{{{W4::Col_Meishou, "釘"}, {W4::Col_Tanni, unit.constData()}}}, Lines_Into_Master, MS::Col_Meishou,
         told("単位", 10)},
        {"Work4 名称 into a timber master", true, true, Line{{{W4::Col_Meishou, name.constData()}}},
         Lines_Into_Timber_Master, MZ::Col_Zaishu, told("材　種", 60)},
        {"Work5 備考 into a timber master", true, true,
         Line{{{W5::Col_Zaishu, "桧"}, {W5::Col_Bikou, name.constData()}}}, Timber_Into_Timber_Master,
         MZ::Col_Zaishu, told("備　考", 100)},
        {"Work5 規格 composed of a long 等級 into a standard master", true, false,
         Line{{{W5::Col_Zaishu, "桧"}, {W5::Col_Toukyu, spec.constData()}}}, Timber_Into_Master, MS::Col_Meishou,
         told("規格・仕様", 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the two Work4 moves take their name from 名称. The Work5 moves use the column of
        // Work3 as well, which works as long as 材種 has the same number on both sheets.
        const int nameFrom = c.move == Lines_Into_Master || c.move == Lines_Into_Timber_Master ? W4::Col_Meishou
                                                                                               : W3::Col_Zaishu;
        const DataCells rows = staged({Line{{{nameFrom, "前"}}}, c.line, Line{{{nameFrom, "後"}}}});
        Detail d;
        d.timber = c.timber;
        Master m;
        m.timber = c.timber;
        Detail_Target& t = c.master ? static_cast<Detail_Target&>(m) : d;
        const DataCells& cells = c.master ? m.cells : d.cells;
        const Result r = Staging_Moves::Move_Whole(t, [&](Detail_Target& p) { return c.move(rows, 1, 3, p); });
        EXPECT_EQ(r.messages, QStringList{c.message});
        EXPECT_EQ(r.taken, (std::vector<int>{1, 3}));
        EXPECT_EQ(cells.TextMatrix(1, c.nameCol), QStringLiteral("前"));
        EXPECT_EQ(cells.TextMatrix(2, c.nameCol), QStringLiteral("後"));   // the next row takes the place
        // With two rows moved, row 3 has to be free of both text and ticks.
        EXPECT_TRUE(rowEmpty(cells, 3)) << "nothing of the row that stayed";
    }

    using Exchange_File::Kind;
    struct Sheet {
        const char* what;
        Kind kind;
        QString file;   // a record that would move, then one with a long text
        bool timber;
        // The function takes the records and the target in one common form, so that moves needing
        // further arguments can be listed beside the others, with those arguments fixed in their
        // lambda.
        std::function<Result(const std::vector<Exchange_File::Record>&, Detail_Target&)> move;
        QString line;
    };
    // The first record is always valid, so the refusal of the block comes from the second alone.
    // Passing the three texts to one arg() call fills the places in a single pass, so a text
    // cannot be mistaken for a place itself.
    const auto structure = [](const QString& grade, const QString& spec, const QString& unit) {
        return QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",1,\"本\"\r\n7,\"梁\",\"%1\",\"%2\",1,\"%3\"\r\n")
            .arg(grade, spec, unit);
    };
    // The exchange moves count records from 0, so 0 to 1 selects both, while the messages count
    // lines of the file from 1. The grade has its own limit when it goes into timber lines: 31
    // characters against 30.
    const Sheet sheets[] = {
        {"Work1 規格", Kind::Structure, structure("", longSpec, "本"), false,
         [](const auto& r, Detail_Target& t) { return Staging_Moves::Structure_As_Details(r, 0, 1, t); },
         "ファイルの 2 行目：規格・仕様 は 100 文字までです。"},
        {"Work1 単位", Kind::Structure, structure("", "", longUnit), false,
         [](const auto& r, Detail_Target& t) { return Staging_Moves::Structure_As_Details(r, 0, 1, t); },
         "ファイルの 2 行目：単位 は 10 文字までです。"},
        {"Work1 等級 into timber lines", Kind::Structure, structure(QString(31, QChar(u'特')), "105×105×3", "本"), true,
         [](const auto& r, Detail_Target& t) { return Staging_Moves::Structure_As_Timber(r, 0, 1, t); },
         "ファイルの 2 行目：等級 は 30 文字までです。"},
        {"Work12 規格 by its template", Kind::Fittings,
         QStringLiteral("2,5,\"片開き\",\"木製\",\"ドア\",780,2000,0,\"錠\"\r\n"
                        "2,6,\"片開き\",\"木製\",\"%1\",780,2000,0,\"錠\"\r\n").arg(longSpec),
         false,
         [](const auto& r, Detail_Target& t) {
             return Staging_Moves::Fittings(r, 0, 1, QStringLiteral("13"), QStringLiteral("5"), t);
         },
         "ファイルの 2 行目：規格・仕様 は 100 文字までです。"},
        {"Work13 単位", Kind::Room_Area,
         QStringLiteral("1,\"洋室\",1,\"\",12.5,\"㎡\"\r\n1,\"和室\",1,\"\",6,\"%1\"\r\n").arg(longUnit), false,
         [](const auto& r, Detail_Target& t) { return Staging_Moves::Room_Areas(r, 0, 1, t); },
         "ファイルの 2 行目：単位 は 10 文字までです。"},
    };
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.what);
        const auto records = exchangeRecords(s.kind, s.file);
        Detail d;
        d.timber = s.timber;
        const Result r = Staging_Moves::Move_Whole(d, [&](Detail_Target& t) { return s.move(records, t); });
        // The valid first record is not taken either; this is the difference from the staging
        // sheets, where the neighbours of a long text still move.
        EXPECT_TRUE(r.taken.empty());
        EXPECT_EQ(r.messages, QStringList{QStringLiteral("移動できませんでした。\n") + s.line});
        // Row 1 is where the valid record would have gone, so an empty row 1 shows that nothing
        // was written before the second record was refused.
        EXPECT_TRUE(rowEmpty(d.cells, 1)) << "nothing of the block";
    }
}
