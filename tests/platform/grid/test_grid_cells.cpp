#include "grid/CellFormat.h"
#include "grid/GridData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

using namespace ob::grid;

TEST(CellFormat, Patterns)
{
    struct Case { const char* text; const char* format; const char* shown; };
    const Case cases[] = {
        {"0", "#,###", ""},
        {"", "#,###", ""},
        {"1234", "#,###", "1,234"},
        {"1234567", "#,###", "1,234,567"},
        {"1234.5", "#,###", "1,235"},
        {"-1234.5", "#,###", "-1,235"},
        {"0.4", "#,###", ""},
        {"999.5", "#,###", "1,000"},
        {"-0.4", "#,###", ""},
        {"12", "#,###", "12"},
        {"1,234", "#,###", "1,234"},
        {"abc", "#,###", "abc"},
        {"12abc", "#,###", "12abc"},
        {"0.12345", "#,###.####", ".1235"},
        {"1234.5", "#,###.####", "1,234.5"},
        {"2", "#,###.####", "2"},
        {"0", "#,###.####", ""},
        {"5", "00", "05"},
        {"0", "#0", "0"},
        {"7", "#0", "7"},
        {"1.005", "0.00", "1.01"},
        {"1.5", "", "1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatCell(QString::fromUtf8(c.text), c.format), QString::fromUtf8(c.shown))
            << c.text << " / " << c.format;
}

TEST(CellFormat, NumbersAndValues)
{
    EXPECT_EQ(cellNumber(" 12.5 "), 12.5);
    EXPECT_EQ(cellNumber("-1,234"), -1234);
    EXPECT_EQ(cellNumber(".5"), 0.5);
    EXPECT_FALSE(cellNumber(""));
    EXPECT_FALSE(cellNumber("1e3"));
    EXPECT_FALSE(cellNumber("12a"));
    EXPECT_FALSE(cellNumber(",12"));
    EXPECT_EQ(cellValue(""), 0);
    EXPECT_EQ(cellValue("abc"), 0);
    EXPECT_EQ(cellValue("1,500"), 1500);
    EXPECT_EQ(cellValue("12.5m"), 12.5);
    EXPECT_EQ(cellValue("-3"), -3);
    // The leading number, whatever follows, rounded as a decimal reader does.
    const struct { const char* text; double value; } leads[] = {
        {"+5", 5},         {"-", 0},          {".", 0},          {"+", 0},       {"1.", 1},
        {"-.5", -0.5},     {" 1,234.5 ", 1234.5}, {"1.2.3", 1.2}, {"0.1", 0.1},   {"1,2,3,4", 1234},
        {"3.5,1", 3.5},    {"１２", 0},       {"12\u3000", 12},  {"9007199254740993", 9007199254740992.0},
    };
    for (const auto& c : leads)
        EXPECT_EQ(cellValue(QString::fromUtf8(c.text)), c.value) << c.text;
    // Past the range of a double the old reading holds.
    const QString huge = QStringLiteral("1") + QString(400, u'0');
    bool ok = false;
    const double v = huge.toDouble(&ok);
    EXPECT_EQ(cellValue(huge), ok ? v : 0.0);
}

TEST(CellFormat, GenericOrder)
{
    EXPECT_LT(genericCompare("", "0"), 0);
    EXPECT_LT(genericCompare("2", "10"), 0);        // by value, not by text
    EXPECT_LT(genericCompare("-5", "1"), 0);
    EXPECT_LT(genericCompare("99", "a"), 0);        // numbers before text
    EXPECT_LT(genericCompare("a", "b"), 0);
    EXPECT_EQ(genericCompare("1.0", "1"), 0);
    EXPECT_EQ(genericCompare("", " "), 0);
}

TEST(GridData, SparseRowsAndResizing)
{
    GridData d;
    d.SetRows(8001);
    d.SetCols(30);
    EXPECT_TRUE(d.rowEmpty(4000));
    d.setText(4000, 29, "x");
    EXPECT_FALSE(d.rowEmpty(4000));
    EXPECT_EQ(d.text(4000, 29), "x");
    EXPECT_EQ(d.text(4000, 30), "");   // outside: empty, no failure
    d.setText(9000, 1, "ignored");
    d.column(5).format = "#,###";
    d.setText(0, 0, "corner");
    d.SetCols(10);
    EXPECT_EQ(d.text(4000, 29), "");
    d.SetRows(1);
    d.SetCols(1);   // 1 x 1: everything goes
    EXPECT_EQ(d.text(0, 0), "");
    d.SetRows(5);
    d.SetCols(10);
    EXPECT_EQ(d.column(5).format, "");
}

TEST(GridData, InsertRemoveClear)
{
    GridData d;
    d.SetRows(6);
    d.SetCols(4);
    for (int r = 0; r < 6; ++r)
        d.setText(r, 1, QString::number(r));
    d.setCheck(3, 2, Check::Checked);
    d.insertRow(2);
    EXPECT_EQ(d.Rows(), 7);
    EXPECT_EQ(d.text(2, 1), "");
    EXPECT_EQ(d.text(3, 1), "2");
    EXPECT_EQ(d.check(4, 2), Check::Checked);
    d.removeRow(2);
    EXPECT_EQ(d.text(2, 1), "2");

    // Text only, scrollable cells: headers and check boxes stay.
    d.clear(ClearWhere::Scrollable, ClearWhat::Data, {}, 1, 1);
    EXPECT_EQ(d.text(0, 1), "0");
    EXPECT_EQ(d.text(3, 1), "");
    EXPECT_EQ(d.check(3, 2), Check::Checked);
    d.setText(3, 1, "3");
    d.clear(ClearWhere::Everywhere, ClearWhat::Everything, {}, 1, 1);
    EXPECT_EQ(d.text(0, 1), "");
    EXPECT_EQ(d.check(3, 2), Check::None);
}

// A grid moved into another takes its cells, check boxes and columns with
// it; the one it replaces lets its own rows go first, and the grid moved
// from is left empty and can be filled again.
TEST(GridData, MovedGridKeepsItsCellsAndLeavesAnEmptyOne)
{
    // The grid moved from: no rows, and it takes cells again.
    const auto leftEmptyAndUsable = [](GridData& d) {
        EXPECT_EQ(d.Rows(), 0);
        d.SetRows(3);
        d.SetCols(3);
        d.setText(2, 2, "again");
        EXPECT_EQ(d.text(2, 2), "again");
    };
    GridData a;
    a.SetRows(500);
    a.SetCols(6);
    for (int r = 0; r < 500; ++r)
        a.setText(r, r % 6, QString("cell%1").arg(r));
    a.setCheck(7, 2, Check::Checked);
    a.column(3).format = "#,###";

    GridData b;
    b.SetRows(300);
    b.SetCols(4);
    for (int r = 0; r < 300; ++r)
        b.setText(r, 1, QString("old%1").arg(r));
    b = std::move(a);
    EXPECT_EQ(b.Rows(), 500);
    EXPECT_EQ(b.Cols(), 6);
    EXPECT_EQ(b.text(499, 499 % 6), "cell499");
    EXPECT_EQ(b.text(1, 1), "cell1");
    EXPECT_EQ(b.check(7, 2), Check::Checked);
    EXPECT_EQ(b.column(3).format, "#,###");
    b.insertRow(1);
    b.setText(1, 0, "new");
    EXPECT_EQ(b.text(2, 1), "cell1");

    leftEmptyAndUsable(a);

    GridData c(std::move(b));
    EXPECT_EQ(c.text(500, 499 % 6), "cell499");
    EXPECT_EQ(c.text(1, 0), "new");
    leftEmptyAndUsable(b);
}

TEST(GridData, StableGenericSortMovesWholeRows)
{
    GridData d;
    d.SetRows(10);
    d.SetCols(4);
    const char* keys[] = {"", "z", "x", "b", "10", "b", "2", "b", "y", "a"};
    for (int r = 0; r < 10; ++r) {
        d.setText(r, 2, keys[r]);
        d.setText(r, 3, QString("tag%1").arg(r));
    }
    d.setCheck(5, 1, Check::Checked);
    d.sortRows(3, 7, 2, 2, false);
    const char* expect[] = {"tag6", "tag4", "tag3", "tag5", "tag7"};   // 2, 10, b, b, b in original order
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.text(3 + i, 3), expect[i]) << i;
    EXPECT_EQ(d.check(6, 1), Check::Checked);   // row 5 moved to 6 with its check box
    EXPECT_EQ(d.text(2, 3), "tag2");
    EXPECT_EQ(d.text(8, 3), "tag8");
    d.sortRows(3, 7, 2, 2, true);
    const char* down[] = {"tag3", "tag5", "tag7", "tag4", "tag6"};   // equal keys keep their order
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.text(3 + i, 3), down[i]) << i;
}

// A cell's check box, colour and alignments are held packed: each comes back
// as it was set, whatever else of the cell was set before or after, and a
// colour keeps its alpha (a transparent colour is still a colour).
TEST(GridData, CellExtrasComeBackAsSet)
{
    struct Case { Check check; QColor back; int align; int pictureAlign; };
    const Case cases[] = {
        {Check::Unchecked, QColor(), -1, -1},
        {Check::Checked, QColor(255, 0, 0), AlignCenterCenter, -1},
        {Check::Grayed, QColor(Qt::transparent), AlignRightBottom, AlignLeftTop},
        {Check::None, QColor(12, 34, 56, 128), AlignGeneral, AlignRightBottom},
        {Check::None, QColor(0, 0, 0), AlignLeftTop, AlignCenterCenter},
    };
    GridData d;
    d.SetRows(4);
    d.SetCols(30);
    int c = 1;
    for (const Case& k : cases) {
        // Set in two orders in two columns: no setting overwrites another.
        d.setCheck(2, c, k.check);
        d.setBack(2, c, k.back);
        d.setAlign(2, c, k.align);
        d.setPictureAlign(2, c, k.pictureAlign);
        d.setPictureAlign(3, c + 10, k.pictureAlign);
        d.setAlign(3, c + 10, k.align);
        d.setBack(3, c + 10, k.back);
        d.setCheck(3, c + 10, k.check);
        for (const auto& [r, col] : {std::pair{2, c}, std::pair{3, c + 10}}) {
            const CellExtra e = d.extra(r, col);
            EXPECT_EQ(e.check, k.check) << r << "," << col;
            EXPECT_EQ(e.back.isValid(), k.back.isValid()) << r << "," << col;
            if (k.back.isValid())
                EXPECT_EQ(e.back.rgba(), k.back.rgba()) << r << "," << col;
            EXPECT_EQ(e.align, k.align) << r << "," << col;
            EXPECT_EQ(e.pictureAlign, k.pictureAlign) << r << "," << col;
        }
        ++c;
    }
    // A cell between those set, and one past them, holds nothing.
    EXPECT_TRUE(d.extra(3, 5).empty());
    EXPECT_TRUE(d.extra(2, 29).empty());
    // Clearing the formatting empties the cells' extras.
    d.clear(ClearWhere::Everywhere, ClearWhat::Formatting, {0, 0, 0, 0}, 0, 0);
    for (int col = 1; col < 16; ++col)
        EXPECT_TRUE(d.extra(2, col).empty() && d.extra(3, col).empty()) << col;
}

// A row holds its texts only as far as the last one written: every cell
// reads back as written, whatever order the cells of a row are written in
// and however the row compares with the one above it (whose room a new row
// takes); a cell never written reads empty.
TEST(GridData, TextsComeBackInWhateverOrderARowIsWritten)
{
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},   // as a level's lines fill
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},   // the same again: the room of the row above
        {0, 1, 2},                                    // narrower than the row above
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 29},   // wider than the row above
        {29, 20, 12, 5, 0},                           // last column first
        {7, 3, 28, 0, 15},
        {},
        {4},
    };
    GridData d;
    d.SetRows(int(orders.size()) + 1);
    d.SetCols(30);
    for (int c = 0; c < 30; ++c)
        d.setText(0, c, QString("head%1").arg(c));
    const auto cell = [](int r, int c) { return QString("r%1c%2").arg(r).arg(c); };
    for (size_t i = 0; i < orders.size(); ++i)
        for (int c : orders[i])
            d.setText(int(i) + 1, c, cell(int(i) + 1, c));
    for (size_t i = 0; i < orders.size(); ++i) {
        const int r = int(i) + 1;
        for (int c = 0; c < 30; ++c) {
            const bool written = std::count(orders[i].begin(), orders[i].end(), c) > 0;
            EXPECT_EQ(d.text(r, c), written ? cell(r, c) : QString()) << r << "," << c;
        }
    }
    EXPECT_EQ(d.text(0, 29), "head29");
    // An empty text past a row's last cell leaves the row as it is.
    d.setText(3, 25, QString());
    EXPECT_EQ(d.text(3, 25), "");
    EXPECT_EQ(d.text(3, 2), cell(3, 2));
}

// A grid of many filled rows cut to a fraction of them keeps the rows kept,
// and the rows grown again are empty.
TEST(GridData, RowsCutToAFractionLeaveTheRestAsTheyWere)
{
    GridData d;
    d.SetRows(4000);
    d.SetCols(6);
    const auto text = [](int r, int c) { return QString("行%1列%2").arg(r).arg(c); };
    for (int r = 0; r < 4000; ++r)
        for (int c = 0; c < 6; c += 1 + r % 2)
            d.setText(r, c, text(r, c));
    d.setCheck(10, 3, Check::Checked);
    d.setCheck(3000, 3, Check::Checked);
    d.SetRows(500);
    d.SetRows(4000);
    for (int r = 0; r < 4000; ++r)
        for (int c = 0; c < 6; ++c)
            ASSERT_EQ(d.text(r, c), r < 500 && c % (1 + r % 2) == 0 ? text(r, c) : QString()) << r << "," << c;
    EXPECT_EQ(d.check(10, 3), Check::Checked);
    EXPECT_EQ(d.check(3000, 3), Check::None);
    EXPECT_TRUE(d.rowEmpty(3000));
}

// A row's texts written at once leave the same cells as writing each text
// by itself: into rows never written, rows holding fewer or more cells, an
// empty text over a cell and past the last one, columns outside the grid.
TEST(GridData, ARowWrittenAtOnceHoldsWhatCellByCellWritingGives)
{
    struct Case {
        const char* what;
        std::vector<int> before;   // columns written first, cell by cell
        std::vector<int> cols;
        std::vector<QString> texts;
    };
    const std::vector<Case> cases = {
        {"a row never written", {}, {1, 3, 4, 8}, {"a", "b", "c", "d"}},
        {"wider than the row", {0, 1}, {1, 12, 29}, {"x", "y", "z"}},
        {"narrower than the row", {0, 5, 20}, {2, 5}, {"p", "q"}},
        {"an empty text over a cell", {0, 5, 20}, {5, 21}, {"", "r"}},
        {"only empty texts past the cells", {0, 1}, {7, 9}, {"", ""}},
        {"only empty texts on no row", {}, {7, 9}, {"", ""}},
        {"columns outside the grid", {2}, {-1, 3, 30, 31}, {"out", "in", "out", "out"}},
        {"nothing", {4}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridData bulk, single;
        for (GridData* d : {&bulk, &single}) {
            d->SetRows(4);
            d->SetCols(30);
            d->setText(1, 0, "above");
            for (int col : c.before)
                d->setText(2, col, QString("was%1").arg(col));
        }
        std::vector<QString> texts = c.texts;
        const quint64 stamp = bulk.stamp();
        bulk.setRowTexts(2, c.cols, texts);
        EXPECT_NE(bulk.stamp(), stamp);
        for (size_t i = 0; i < c.cols.size(); ++i)
            single.setText(2, c.cols[i], c.texts[i]);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 30; ++col)
                EXPECT_EQ(bulk.text(r, col), single.text(r, col)) << r << "," << col;
        EXPECT_EQ(bulk.rowEmpty(2), single.rowEmpty(2));
    }
    // A row outside the grid is left alone.
    GridData d;
    d.SetRows(2);
    d.SetCols(3);
    std::vector<QString> texts = {"a"};
    d.setRowTexts(2, {0}, texts);
    d.setRowTexts(-1, {0}, texts);
    EXPECT_TRUE(d.rowEmpty(0) && d.rowEmpty(1));
}

// A cell's own row may give the text written to it: taken before the row
// grows to hold the cell, not read from where the row held it.
TEST(GridData, ACellWrittenFromItsOwnRowKeepsTheText)
{
    GridData d;
    d.SetRows(3);
    d.SetCols(30);
    d.setText(1, 0, "first");
    d.setText(1, 1, "second");
    d.setText(1, 29, d.textRef(1, 0));
    d.setText(1, 14, d.textRef(1, 1));
    d.setText(1, 1, d.textRef(1, 29));
    EXPECT_EQ(d.text(1, 29), "first");
    EXPECT_EQ(d.text(1, 14), "second");
    EXPECT_EQ(d.text(1, 1), "first");
    EXPECT_EQ(d.text(1, 0), "first");
}

// A row holds its extras from the first cell that has one: cells set left
// of it, right of it and between keep theirs, and fewer columns, a clear of
// the formatting and a sort reach the cells they should.
TEST(GridData, ExtrasAwayFromTheFirstColumnStayWithTheirCells)
{
    GridData d;
    d.SetRows(6);
    d.SetCols(30);
    // The check boxes of a level's lines, in three columns of every row.
    for (int r = 1; r < 6; ++r)
        for (int c = 19; c <= 21; ++c)
            d.setCheck(r, c, Check::Unchecked);
    d.setCheck(2, 20, Check::Checked);
    d.setBack(2, 5, QColor(1, 2, 3));          // left of the first
    d.setAlign(2, 3, AlignRightBottom);        // further left again
    d.setPictureAlign(2, 27, AlignLeftTop);    // right of the last
    d.setBack(3, 25, QColor(4, 5, 6));         // past the row above's room
    d.setCheck(4, 10, Check::Grayed);          // a row that starts left of the one above
    const auto expectRow2 = [&](int cols) {
        EXPECT_EQ(d.extra(2, 3).align, cols > 3 ? AlignRightBottom : -1);
        EXPECT_EQ(d.extra(2, 5).back, cols > 5 ? QColor(1, 2, 3) : QColor());
        EXPECT_TRUE(d.extra(2, 4).empty());
        EXPECT_TRUE(d.extra(2, 12).empty());
        EXPECT_EQ(d.check(2, 19), cols > 19 ? Check::Unchecked : Check::None);
        EXPECT_EQ(d.check(2, 20), cols > 20 ? Check::Checked : Check::None);
        EXPECT_EQ(d.check(2, 21), cols > 21 ? Check::Unchecked : Check::None);
        EXPECT_EQ(d.extra(2, 27).pictureAlign, cols > 27 ? AlignLeftTop : -1);
        EXPECT_TRUE(d.extra(2, 2).empty() && d.extra(2, 28).empty());
    };
    expectRow2(30);
    EXPECT_EQ(d.extra(3, 25).back, QColor(4, 5, 6));
    EXPECT_EQ(d.check(3, 21), Check::Unchecked);
    EXPECT_EQ(d.check(4, 10), Check::Grayed);
    EXPECT_EQ(d.check(4, 19), Check::Unchecked);
    EXPECT_EQ(d.check(5, 19), Check::Unchecked);
    EXPECT_EQ(d.check(1, 18), Check::None);

    // The formatting of a selection across the first checked column only.
    d.clear(ClearWhere::Selection, ClearWhat::Formatting, {2, 4, 3, 19}, 0, 0);
    EXPECT_EQ(d.extra(2, 3).align, AlignRightBottom);
    EXPECT_TRUE(d.extra(2, 5).empty());
    EXPECT_EQ(d.check(2, 19), Check::None);
    EXPECT_EQ(d.check(2, 20), Check::Checked);
    EXPECT_EQ(d.check(3, 19), Check::None);
    EXPECT_EQ(d.check(4, 19), Check::Unchecked);
    d.setBack(2, 5, QColor(1, 2, 3));
    d.setCheck(2, 19, Check::Unchecked);
    d.setCheck(3, 19, Check::Unchecked);

    // Rows sorted move their extras with them.
    d.setText(2, 0, "b");
    d.setText(4, 0, "a");
    d.sortRows(2, 4, 0, 0, false);   // "b", "", "a" -> "", "a", "b"
    EXPECT_EQ(d.extra(2, 25).back, QColor(4, 5, 6));
    EXPECT_EQ(d.check(3, 10), Check::Grayed);
    EXPECT_EQ(d.check(4, 20), Check::Checked);
    d.sortRows(2, 4, 0, 0, true);    // -> "b", "a", ""
    expectRow2(30);
    EXPECT_EQ(d.check(3, 10), Check::Grayed);
    EXPECT_EQ(d.extra(4, 25).back, QColor(4, 5, 6));

    // Fewer columns: cut inside the extras, then left of them, then left of
    // all; the columns given back hold nothing.
    for (int cols : {28, 21, 20, 12, 4, 3}) {
        d.SetCols(cols);
        expectRow2(cols);
        d.SetCols(30);
        expectRow2(cols);
    }
    d.setCheck(2, 20, Check::Checked);
    EXPECT_EQ(d.check(2, 20), Check::Checked);
    EXPECT_TRUE(d.extra(2, 19).empty());
}

namespace {

// The texts a row can hold: empty, short, Japanese, with characters beyond
// the first plane (two UTF-16 units each), and long enough that two of them
// take a row past 65,535 characters.
QString shapeText(unsigned pick)
{
    switch (pick % 12) {
    case 0: case 1: case 2: return QString();
    case 3: return QStringLiteral("a");
    case 4: return QStringLiteral("12,345");
    case 5: return QStringLiteral("-0.5");
    case 6: return QStringLiteral("外壁 サイディング張り");
    case 7: return QString::fromUtf8("\xF0\xA0\xAE\xB7野家 \xF0\x9F\x8F\xA0");   // U+20BB7, U+1F3E0
    case 8: return QString(300, u'x');
    case 9: return pick % 3 == 0 ? QString(40000, u'長') : QStringLiteral("b");
    case 10: return QStringLiteral("   ");
    default: return QString::number(pick % 97);
    }
}

// The grid's cells as a plain table holds them, for comparing with.
struct Plain_Table {
    std::vector<std::vector<QString>> texts;
    std::vector<std::vector<Check>> checks;
    int cols = 0;
    void setRows(int n)
    {
        texts.resize(size_t(n), std::vector<QString>(size_t(cols)));
        checks.resize(size_t(n), std::vector<Check>(size_t(cols), Check::None));
    }
    void setCols(int n)
    {
        cols = n;
        for (auto& row : texts)
            row.resize(size_t(n));
        for (auto& row : checks)
            row.resize(size_t(n), Check::None);
    }
};

void expectSame(const GridData& d, const Plain_Table& t, int step)
{
    ASSERT_EQ(d.Rows(), int(t.texts.size())) << "step " << step;
    ASSERT_EQ(d.Cols(), t.cols) << "step " << step;
    for (int r = 0; r < d.Rows(); ++r)
        for (int c = 0; c < d.Cols(); ++c) {
            ASSERT_EQ(d.text(r, c), t.texts[size_t(r)][size_t(c)]) << "step " << step << " cell " << r << "," << c;
            ASSERT_EQ(d.textRef(r, c), t.texts[size_t(r)][size_t(c)]) << "step " << step << " cell " << r << "," << c;
            ASSERT_EQ(d.check(r, c), t.checks[size_t(r)][size_t(c)]) << "step " << step << " cell " << r << "," << c;
        }
}

} // namespace

// Rows of every shape read back as a plain table holds them, through a
// long fixed run of writes of single cells and whole rows, cleared cells
// (at a row's start, middle and end), cells past a row's end, check boxes,
// rows inserted, removed, sorted and cut, and columns cut and grown.
TEST(GridData, EveryRowShapeReadsBackAsAPlainTableHoldsIt)
{
    GridData d;
    Plain_Table t;
    d.SetRows(24);
    d.SetCols(10);
    t.setCols(10);
    t.setRows(24);
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int step = 0; step < 3000; ++step) {
        const int rows = d.Rows(), cols = d.Cols();
        const unsigned what = next() % 100;
        const int r = rows > 0 ? int(next() % unsigned(rows)) : 0;
        if (what < 45 && rows > 0) {
            // One cell, sometimes just outside the grid.
            const int c = int(next() % unsigned(cols + 2));
            const QString text = shapeText(next());
            d.setText(r, c, text);
            if (c < cols)
                t.texts[size_t(r)][size_t(c)] = text;
        } else if (what < 60 && rows > 0) {
            std::vector<int> at;
            std::vector<QString> texts;
            for (unsigned n = next() % 6; n > 0; --n) {
                at.push_back(int(next() % unsigned(cols + 1)) - (next() % 8 == 0 ? cols + 1 : 0));
                texts.push_back(shapeText(next()));
            }
            for (size_t i = 0; i < at.size(); ++i)
                if (at[i] >= 0 && at[i] < cols)
                    t.texts[size_t(r)][size_t(at[i])] = texts[i];
            d.setRowTexts(r, at, texts);
        } else if (what < 68 && rows > 0) {
            const int c1 = int(next() % unsigned(cols)), c2 = std::min(cols - 1, c1 + int(next() % 4));
            const bool data = next() % 2 == 0;
            d.clear(ClearWhere::Selection, data ? ClearWhat::Data : ClearWhat::Formatting, {r, c1, r, c2}, 0, 0);
            for (int c = c1; c <= c2; ++c)
                (data ? void(t.texts[size_t(r)][size_t(c)] = QString())
                      : void(t.checks[size_t(r)][size_t(c)] = Check::None));
        } else if (what < 76 && rows > 0) {
            const int c = int(next() % unsigned(cols));
            const Check v = Check(next() % 4);
            d.setCheck(r, c, v);
            t.checks[size_t(r)][size_t(c)] = v;
        } else if (what < 82) {
            const int at = int(next() % unsigned(rows + 1));
            d.insertRow(at);
            t.texts.insert(t.texts.begin() + at, std::vector<QString>(size_t(cols)));
            t.checks.insert(t.checks.begin() + at, std::vector<Check>(size_t(cols), Check::None));
        } else if (what < 87 && rows > 2) {
            const int count = 1 + int(next() % 3);
            d.removeRows(r, count);
            const int to = std::min(r + count, rows);
            t.texts.erase(t.texts.begin() + r, t.texts.begin() + to);
            t.checks.erase(t.checks.begin() + r, t.checks.begin() + to);
        } else if (what < 91) {
            const int n = 2 + int(next() % 40);
            d.SetRows(n);
            t.setRows(n);
        } else if (what < 94) {
            const int n = 2 + int(next() % 14);
            d.SetCols(n);
            t.setCols(n);
        } else if (rows > 2) {
            // A stable sort of some rows by one column, as the generic order has it.
            const int r1 = int(next() % unsigned(rows - 1)), r2 = std::min(rows - 1, r1 + 1 + int(next() % 12));
            const int c = int(next() % unsigned(cols));
            std::vector<int> order(size_t(r2 - r1 + 1));
            std::iota(order.begin(), order.end(), r1);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return genericCompare(t.texts[size_t(a)][size_t(c)], t.texts[size_t(b)][size_t(c)]) < 0;
            });
            Plain_Table sorted = t;
            for (size_t i = 0; i < order.size(); ++i) {
                sorted.texts[size_t(r1) + i] = t.texts[size_t(order[i])];
                sorted.checks[size_t(r1) + i] = t.checks[size_t(order[i])];
            }
            t = sorted;
            d.sortRows(r1, r2, c, c, false);
        }
        if (step % 50 == 0 || step > 2950)
            expectSame(d, t, step);
        if (HasFatalFailure())
            return;
    }
    expectSame(d, t, -1);
}

// A row's texts are held packed: a row past 65,535 characters and back,
// characters beyond the first plane, a long text beside short ones, written
// cell by cell and at once, read back unchanged.
TEST(GridData, VeryLongTextsAndCharactersBeyondTheFirstPlaneReadBack)
{
    const QString longText = QString(65535, u'長');
    const QString beyond = QString::fromUtf8("\xF0\xA0\xAE\xB7\xF0\x9F\x8F\xA0");   // two characters, four units
    GridData d;
    d.SetRows(3);
    d.SetCols(8);
    d.setText(1, 0, "a");
    d.setText(1, 2, longText);   // exactly at the short ends' limit with "a": one past
    d.setText(1, 5, beyond);
    EXPECT_EQ(d.text(1, 0), "a");
    EXPECT_EQ(d.text(1, 1), "");
    EXPECT_EQ(d.text(1, 2), longText);
    EXPECT_EQ(d.text(1, 5), beyond);
    EXPECT_EQ(d.textRef(1, 5).size(), 4);
    d.setText(1, 0, QString());   // 65,539 units: still past
    EXPECT_EQ(d.text(1, 2), longText);
    EXPECT_EQ(d.text(1, 5), beyond);
    d.setText(1, 5, QString());   // exactly 65,535: back to short ends
    EXPECT_EQ(d.text(1, 2), longText);
    EXPECT_EQ(d.text(1, 5), "");
    d.setText(1, 7, "z");
    EXPECT_EQ(d.text(1, 7), "z");
    EXPECT_EQ(d.text(1, 2), longText);
    d.setText(1, 2, beyond);
    EXPECT_EQ(d.text(1, 2), beyond);
    EXPECT_EQ(d.text(1, 7), "z");

    std::vector<QString> texts = {longText, beyond, longText, "end"};
    d.setRowTexts(2, {1, 3, 4, 7}, texts);
    EXPECT_EQ(d.text(2, 1), longText);
    EXPECT_EQ(d.text(2, 3), beyond);
    EXPECT_EQ(d.text(2, 4), longText);
    EXPECT_EQ(d.text(2, 7), "end");
    EXPECT_EQ(d.text(2, 2), "");
    // A cell copied within its own long row.
    d.setText(2, 0, d.textRef(2, 4));
    d.setText(2, 4, d.textRef(2, 7));
    EXPECT_EQ(d.text(2, 0), longText);
    EXPECT_EQ(d.text(2, 4), "end");
    EXPECT_EQ(d.text(2, 1), longText);
}

// A row's texts and its check boxes are written apart: filling a row's
// texts keeps the check boxes set before, and the other way round, and
// cutting columns cuts both where they should.
TEST(GridData, ARowsTextsAndCheckBoxesKeepEachOther)
{
    GridData d;
    d.SetRows(40);
    d.SetCols(30);
    for (int r = 1; r < 40; ++r)
        for (int c = 19; c <= 21; ++c)
            d.setCheck(r, c, Check::Unchecked);
    for (int r = 1; r < 40; ++r) {
        std::vector<QString> texts = {QString("品名%1").arg(r), "1", "12,000", "x"};
        d.setRowTexts(r, {1, 2, 10, 25}, texts);
    }
    d.setCheck(5, 20, Check::Checked);
    d.setBack(6, 2, QColor(9, 8, 7));
    for (int r = 1; r < 40; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(d.text(r, 1), QString("品名%1").arg(r));
        EXPECT_EQ(d.text(r, 10), "12,000");
        EXPECT_EQ(d.text(r, 25), "x");
        EXPECT_EQ(d.check(r, 19), Check::Unchecked);
        EXPECT_EQ(d.check(r, 20), r == 5 ? Check::Checked : Check::Unchecked);
        EXPECT_EQ(d.check(r, 21), Check::Unchecked);
        EXPECT_EQ(d.check(r, 22), Check::None);
        EXPECT_EQ(d.extra(r, 2).back.isValid(), r == 6);
    }
    d.SetCols(21);
    d.SetCols(30);
    EXPECT_EQ(d.text(7, 25), "");
    EXPECT_EQ(d.text(7, 10), "12,000");
    EXPECT_EQ(d.check(7, 20), Check::Unchecked);
    EXPECT_EQ(d.check(7, 21), Check::None);
    d.SetCols(5);
    d.SetCols(30);
    EXPECT_EQ(d.check(7, 19), Check::None);
    EXPECT_EQ(d.text(7, 2), "1");
    EXPECT_EQ(d.extra(6, 2).back, QColor(9, 8, 7));
    // Texts cleared keep the row's check boxes, and a whole clear takes both.
    d.setCheck(8, 3, Check::Grayed);
    d.clear(ClearWhere::Selection, ClearWhat::Data, {8, 0, 8, 29}, 0, 0);
    EXPECT_EQ(d.text(8, 1), "");
    EXPECT_EQ(d.check(8, 3), Check::Grayed);
    EXPECT_FALSE(d.rowEmpty(8));
    d.clear(ClearWhere::Everywhere, ClearWhat::Everything, {}, 0, 0);
    EXPECT_TRUE(d.rowEmpty(8));
    EXPECT_EQ(d.check(8, 3), Check::None);
}

namespace {

// The extras a cell can be given, one setting at a time.
enum class Setting { Check, Back, Align, PictureAlign };

struct Extra_Step {
    Setting what;
    int value;   // a Check, an alignment, or (for Back) 0: none, else an RGB
};

void apply(GridData& d, int r, int c, const Extra_Step& s)
{
    switch (s.what) {
    case Setting::Check: d.setCheck(r, c, Check(s.value)); break;
    case Setting::Back: d.setBack(r, c, s.value ? QColor::fromRgb(QRgb(s.value)) : QColor()); break;
    case Setting::Align: d.setAlign(r, c, s.value); break;
    case Setting::PictureAlign: d.setPictureAlign(r, c, s.value); break;
    }
}

void apply(CellExtra& e, const Extra_Step& s)
{
    switch (s.what) {
    case Setting::Check: e.check = Check(s.value); break;
    case Setting::Back: e.back = s.value ? QColor::fromRgb(QRgb(s.value)) : QColor(); break;
    case Setting::Align: e.align = (signed char)s.value; break;
    case Setting::PictureAlign: e.pictureAlign = (signed char)s.value; break;
    }
}

::testing::AssertionResult sameExtra(const CellExtra& got, const CellExtra& want)
{
    if (got.check == want.check && got.back.isValid() == want.back.isValid()
        && (!want.back.isValid() || got.back.rgba() == want.back.rgba()) && got.align == want.align
        && got.pictureAlign == want.pictureAlign)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "check " << int(got.check) << " back " << got.back.isValid() << " " << got.back.rgba() << " align "
           << int(got.align) << " picture " << int(got.pictureAlign) << "; wanted check " << int(want.check)
           << " back " << want.back.isValid() << " " << want.back.rgba() << " align " << int(want.align)
           << " picture " << int(want.pictureAlign);
}

} // namespace

// A row whose extras are only check boxes holds them small; a colour or an
// alignment given to one of its cells later, or a check box given to a cell
// that has a colour, keeps every other setting of the row, in the cells
// held before, and in cells left and right of them.
TEST(GridData, CheckBoxesAndOtherExtrasOfARowKeepEachOther)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, Extra_Step>> steps;   // column, setting, in order
    };
    const Case cases[] = {
        {"colour over a check box",
         {{3, {Setting::Check, int(Check::Unchecked)}}, {4, {Setting::Check, int(Check::Checked)}},
          {5, {Setting::Check, int(Check::Grayed)}}, {4, {Setting::Back, 0x102030}}}},
        {"check box over a colour",
         {{4, {Setting::Back, 0x405060}}, {4, {Setting::Check, int(Check::Checked)}},
          {5, {Setting::Check, int(Check::Unchecked)}}}},
        {"alignment beside check boxes, then check boxes again",
         {{3, {Setting::Check, int(Check::Unchecked)}}, {5, {Setting::Check, int(Check::Unchecked)}},
          {9, {Setting::Align, AlignRightCenter}}, {4, {Setting::Check, int(Check::Grayed)}},
          {3, {Setting::Check, int(Check::Checked)}}}},
        {"picture alignment left of the check boxes",
         {{6, {Setting::Check, int(Check::Checked)}}, {7, {Setting::Check, int(Check::Unchecked)}},
          {0, {Setting::PictureAlign, AlignCenterCenter}}, {7, {Setting::Check, int(Check::Grayed)}}}},
        {"check boxes beyond those held, both sides",
         {{4, {Setting::Check, int(Check::Unchecked)}}, {11, {Setting::Check, int(Check::Checked)}},
          {0, {Setting::Check, int(Check::Grayed)}}, {7, {Setting::Check, int(Check::Checked)}}}},
        {"colour taken off again, then a check box",
         {{2, {Setting::Check, int(Check::Checked)}}, {3, {Setting::Back, 0xFF0000}},
          {3, {Setting::Back, 0}}, {3, {Setting::Check, int(Check::Unchecked)}}, {2, {Setting::Align, AlignLeftTop}},
          {2, {Setting::Align, -1}}, {2, {Setting::Check, int(Check::Grayed)}}}},
        {"a check box taken off beside a colour",
         {{5, {Setting::Back, 0x00FF00}}, {6, {Setting::Check, int(Check::Checked)}},
          {6, {Setting::Check, int(Check::None)}}, {5, {Setting::Check, int(Check::Unchecked)}}}},
    };
    const QString texts[] = {"品名", "", "12,345", QString(300, u'長'), "x"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const bool withTexts : {false, true}) {
            SCOPED_TRACE(withTexts ? "with texts" : "without texts");
            GridData d;
            d.SetRows(4);
            d.SetCols(12);
            std::vector<CellExtra> want(12);
            if (withTexts)
                for (int c = 0; c < 5; ++c)
                    d.setText(2, c * 2, texts[c]);
            for (const auto& [c, s] : k.steps) {
                apply(d, 2, c, s);
                apply(want[size_t(c)], s);
                for (int col = 0; col < 12; ++col)
                    ASSERT_TRUE(sameExtra(d.extra(2, col), want[size_t(col)])) << "column " << col;
            }
            for (int c = 0; c < 12; ++c) {
                EXPECT_TRUE(d.extra(1, c).empty() && d.extra(3, c).empty()) << c;
                EXPECT_EQ(d.text(2, c), withTexts && c % 2 == 0 && c < 10 ? texts[c / 2] : QString()) << c;
            }
            // Texts written over the extras leave them as they were.
            d.setText(2, 11, "end");
            d.setText(2, 1, QString(200, u'a'));
            d.setText(2, 1, QString());
            for (int col = 0; col < 12; ++col)
                EXPECT_TRUE(sameExtra(d.extra(2, col), want[size_t(col)])) << "column " << col;
            // Columns cut through the extras take those behind the cut only.
            d.SetCols(5);
            d.SetCols(12);
            for (int col = 0; col < 12; ++col)
                EXPECT_TRUE(sameExtra(d.extra(2, col), col < 5 ? want[size_t(col)] : CellExtra())) << "column " << col;
            EXPECT_EQ(d.text(2, 11), "");
            EXPECT_EQ(d.text(2, 4), withTexts ? texts[2] : QString());
        }
    }
}

// Rows of check boxes, colours and alignments of every mix read back as a
// plain table holds them, through a fixed run of settings, texts of lengths
// either side of 255 characters, rows inserted, removed and sorted, and
// columns cut and grown.
TEST(GridData, EveryMixOfExtrasReadsBackAsAPlainTableHoldsIt)
{
    GridData d;
    std::vector<std::vector<CellExtra>> extras;
    std::vector<std::vector<QString>> texts;
    int cols = 8;
    d.SetRows(12);
    d.SetCols(cols);
    extras.assign(12, std::vector<CellExtra>(size_t(cols)));
    texts.assign(12, std::vector<QString>(size_t(cols)));
    unsigned seed = 777;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    const auto expectSameAsTable = [&](int step) {
        ASSERT_EQ(d.Rows(), int(extras.size()));
        for (int r = 0; r < d.Rows(); ++r)
            for (int c = 0; c < cols; ++c) {
                ASSERT_TRUE(sameExtra(d.extra(r, c), extras[size_t(r)][size_t(c)]))
                    << "step " << step << " cell " << r << "," << c;
                ASSERT_EQ(d.textRef(r, c), texts[size_t(r)][size_t(c)]) << "step " << step << " cell " << r << "," << c;
            }
    };
    for (int step = 0; step < 2000; ++step) {
        const int rows = d.Rows();
        const unsigned what = next() % 100;
        const int r = int(next() % unsigned(rows));
        const int c = int(next() % unsigned(cols));
        if (what < 40) {
            // Mostly check boxes, as the levels set them; now and then another setting.
            const unsigned kind = next() % 10;
            Extra_Step s{Setting::Check, int(next() % 4)};
            if (kind == 7)
                s = {Setting::Back, next() % 3 == 0 ? 0 : int(next() & 0xFFFFFF)};
            else if (kind == 8)
                s = {Setting::Align, int(next() % 11) - 1};
            else if (kind == 9)
                s = {Setting::PictureAlign, int(next() % 11) - 1};
            apply(d, r, c, s);
            apply(extras[size_t(r)][size_t(c)], s);
        } else if (what < 65) {
            const unsigned n = next() % 5;
            const QString t = n == 0 ? QString() : n == 1 ? QString(250 + int(next() % 12), u'a')
                                                : n == 2 ? QStringLiteral("外壁") : QString::number(next() % 1000);
            d.setText(r, c, t);
            texts[size_t(r)][size_t(c)] = t;
        } else if (what < 72) {
            const int c2 = std::min(cols - 1, c + int(next() % 3));
            const bool data = next() % 2 == 0;
            d.clear(ClearWhere::Selection, data ? ClearWhat::Data : ClearWhat::Formatting, {r, c, r, c2}, 0, 0);
            for (int x = c; x <= c2; ++x)
                (data ? void(texts[size_t(r)][size_t(x)] = QString())
                      : void(extras[size_t(r)][size_t(x)] = CellExtra()));
        } else if (what < 80) {
            const int at = int(next() % unsigned(rows + 1));
            d.insertRow(at);
            extras.insert(extras.begin() + at, std::vector<CellExtra>(size_t(cols)));
            texts.insert(texts.begin() + at, std::vector<QString>(size_t(cols)));
        } else if (what < 86 && rows > 3) {
            d.removeRow(r);
            extras.erase(extras.begin() + r);
            texts.erase(texts.begin() + r);
        } else if (what < 92) {
            cols = 2 + int(next() % 12);
            d.SetCols(cols);
            for (auto& row : extras)
                row.resize(size_t(cols));
            for (auto& row : texts)
                row.resize(size_t(cols));
        } else if (rows > 2) {
            const int r1 = int(next() % unsigned(rows - 1)), r2 = std::min(rows - 1, r1 + 1 + int(next() % 8));
            std::vector<int> order(size_t(r2 - r1 + 1));
            std::iota(order.begin(), order.end(), r1);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return genericCompare(texts[size_t(a)][size_t(c)], texts[size_t(b)][size_t(c)]) < 0;
            });
            auto movedExtras = extras;
            auto movedTexts = texts;
            for (size_t i = 0; i < order.size(); ++i) {
                movedExtras[size_t(r1) + i] = extras[size_t(order[i])];
                movedTexts[size_t(r1) + i] = texts[size_t(order[i])];
            }
            extras = std::move(movedExtras);
            texts = std::move(movedTexts);
            d.sortRows(r1, r2, c, c, false);
        }
        if (step % 20 == 0)
            expectSameAsTable(step);
        if (HasFatalFailure())
            return;
    }
    expectSameAsTable(-1);
}

// A row's text ends are held as small as its characters allow: a row
// growing past 255 characters and past 65,535, and shrinking back, cell by
// cell, with check boxes held in the same block, reads back unchanged.
TEST(GridData, ARowGrowingAndShrinkingAcrossItsEndSizesReadsBack)
{
    const struct {
        int col;
        int length;
    } writes[] = {{0, 10}, {3, 240}, {5, 5}, {3, 250}, {1, 1}, {3, 244}, {7, 65000}, {2, 600}, {7, 0},
                  {2, 0},  {3, 0},   {0, 255}, {5, 0}, {0, 256}, {0, 0}, {1, 0}};
    GridData d;
    d.SetRows(3);
    d.SetCols(8);
    d.setCheck(1, 4, Check::Checked);
    d.setCheck(1, 6, Check::Unchecked);
    std::vector<QString> want(8);
    for (const auto& w : writes) {
        const QString t = QString(w.length, QChar(u'a' + w.col));
        d.setText(1, w.col, t);
        want[size_t(w.col)] = t;
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(d.textRef(1, c), want[size_t(c)]) << "after " << w.col << "," << w.length << " column " << c;
        EXPECT_EQ(d.check(1, 4), Check::Checked);
        EXPECT_EQ(d.check(1, 5), Check::None);
        EXPECT_EQ(d.check(1, 6), Check::Unchecked);
    }
    EXPECT_FALSE(d.rowEmpty(1));
    EXPECT_TRUE(d.rowEmpty(2));
}
