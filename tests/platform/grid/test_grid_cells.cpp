#include "grid/CellFormat.h"
#include "grid/GridData.h"

#include <gtest/gtest.h>

#include <utility>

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
