// The grid's fixed row and column (captions and row numbers) keep the sizes
// the windows give them, whatever they hold and however many rows there
// are, and the cells start right after them.
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace ob::grid;
using ob::forms::twipsToPixels;

namespace {

// Fills one shown grid with different texts and row counts, then compares the header sizes and the
// place of the first data cell with the twips that were set, converted to pixels. The table's
// cases share that grid, so each one sets both sizes and the row count again before it measures.
// Events are processed after each change, so that pending layout is done before any geometry is
// read.
struct Headers : ::testing::Test {
    FlexGrid g;
    void SetUp() override
    {
        g.resize(600, 400);
        g.SetCols(5);
        g.show();
        QApplication::processEvents();
    }
    // Where the first data cell is drawn, in the grid's coordinates.
    QPoint firstCell() const
    {
        // The model leaves out the fixed row and column, so index (0, 0) is grid cell (1, 1).
        const QRect cell = g.visualRect(g.model()->index(0, 0));
        return g.viewport()->mapTo(&g, cell.topLeft());
    }
    void fill(int rows, const QString& rowText, const QString& caption)
    {
        // The caption row counts as a row: 5 data rows need SetRows(6), and 0 leaves the captions
        // alone.
        g.SetRows(rows + 1);
        for (int r = 1; r <= rows; ++r)
            g.SetTextMatrix(r, 0, rowText.arg(r));
        for (int c = 1; c < g.Cols(); ++c)
            g.SetTextMatrix(0, c, caption);
        QApplication::processEvents();
    }
};

TEST_F(Headers, KeepTheirSizesWhateverTheyHold)
{
    struct Case {
        const char* what;
        int rows;
        QString rowText, caption;
        int rowNumbersTwips, captionsTwips;
    };
    const std::vector<Case> cases = {
        {"no rows", 0, "", "", 600, 300},
        {"a few short rows", 5, "%1", "金額", 600, 300},
        {"row texts far wider than their column", 300, "見積番号 %1 の行見出し、列より長い", "金額", 300, 300},
        {"captions far taller than their row", 40, "%1", "一行目\n二行目\n三行目\n四行目", 500, 200},
        {"a wide row-number column", 300, "%1", "単価", 2000, 400},
    };
    for (const Case& c : cases) {
        // Sizes go in before the texts, so a header that grew to fit its contents would fail the
        // checks below.
        g.SetColWidth(0, c.rowNumbersTwips);
        g.SetRowHeight(0, c.captionsTwips);
        fill(c.rows, c.rowText, c.caption);
        const int width = twipsToPixels(c.rowNumbersTwips), height = twipsToPixels(c.captionsTwips);
        EXPECT_EQ(g.verticalHeader()->width(), width) << c.what;
        EXPECT_EQ(g.horizontalHeader()->height(), height) << c.what;
        // Without data rows there is no first cell to locate.
        if (c.rows > 0) {
            EXPECT_EQ(firstCell(), QPoint(g.frameWidth() + width, g.frameWidth() + height)) << c.what;
        }
    }
}

TEST_F(Headers, AHiddenRowNumberColumnLeavesTheCellsAtTheLeftEdge)
{
    fill(50, "行 %1", "金額");
    g.SetColWidth(0, 0);
    QApplication::processEvents();
    EXPECT_FALSE(g.verticalHeader()->isVisible());
    EXPECT_EQ(firstCell().x(), g.frameWidth());
    EXPECT_EQ(firstCell().y(), g.frameWidth() + g.horizontalHeader()->height());
}

} // namespace
