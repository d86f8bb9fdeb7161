/*
 * Checks the grid commands of GridWindow in two layers. The first tests call plain routines on a
 * DataCells table or a text, with no window: finding the end of the used rows, building clipboard
 * text and splitting it. The later ones drive a Contract over a FlexGrid of rows 0 to 100 and
 * columns 0 to 9, where column 0 holds the row number and column 1 the record key. Commands act on
 * the current selection, so each test selects first, and the results are read from the grid, the
 * clipboard, the prompter's texts and what the hooks recorded.
 */
#include "GridWindow.h"

#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace GridWindow;
using ob::grid::FlexGrid;

namespace {
// ---- plain routines ---------------------------------------------------------

TEST(SearchLastRow, UsedRowsRunToTheLastLine)
{
    struct Case {
        std::vector<int> lines;
        int expected;
    };
    // The expected value is the row after the last used one, so an empty table gives 1, the first
    // row below the header.
    const Case cases[] = {
        {{}, 1},
        {{1, 2, 3}, 4},
        {{1, 2, 3, 23}, 24},   // a gap of 19 empty rows
        {{1, 2, 3, 25}, 26},   // a gap of 21: the line below it still counts
        {{8000}, 8001},
    };
    for (const Case& c : cases) {
        // Rows run from 0 to 8000, so a line in row 8000 gives 8001, which equals the row count
        // and is no longer a valid row index.
        DataCells cells(8001, 28);
        // Odd lines go to column 2 and even ones to column 3, so a search that looked at just one
        // of the two columns would fail.
        for (int r : c.lines)
            cells.SetTextMatrix(r, r % 2 ? 2 : 3, QStringLiteral("x"));
        EXPECT_EQ(Search_Last_Row(cells, {2, 3}), c.expected) << c.lines.size();
    }
}

TEST(SearchLastRow, OtherColumnsDoNotMakeARowUsed)
{
    DataCells cells(100, 28);
    // Both cells lie outside columns 2 and 3, so rows 5 and 6 count as empty and the answer stays
    // 1.
    cells.SetTextMatrix(5, 4, QStringLiteral("m"));
    cells.SetTextMatrix(6, 1, QStringLiteral("12"));
    EXPECT_EQ(Search_Last_Row(cells, {2, 3}), 1);
    EXPECT_EQ(Search_Last_Row(cells, {}), 100);   // staging sheets: the row count
}

TEST(Clipboard, BlockTextTrimsAndEndsEveryRow)
{
    DataCells cells(10, 6);
    cells.SetTextMatrix(5, 2, QStringLiteral("a"));
    cells.SetTextMatrix(5, 3, QStringLiteral(" b "));
    cells.SetTextMatrix(6, 2, QStringLiteral("c"));
    cells.SetTextMatrix(6, 3, QStringLiteral("d"));
    EXPECT_EQ(Block_Text(cells, 5, 6, 2, 3, false), QStringLiteral("a\tb\r\nc\td\r\n"));
    // The blanks are trimmed in the copied text only; the cell keeps its own.
    EXPECT_EQ(cells.TextMatrix(5, 3), QStringLiteral(" b "));
    EXPECT_EQ(Block_Text(cells, 5, 5, 2, 3, true), QStringLiteral("a\tb\r\n"));
    EXPECT_TRUE(cells.TextMatrix(5, 2).isEmpty());
    EXPECT_TRUE(cells.TextMatrix(5, 3).isEmpty());
    // The cut covered row 5 alone, so row 6 must still hold its text.
    EXPECT_EQ(cells.TextMatrix(6, 2), QStringLiteral("c"));
}

TEST(Clipboard, SplitLinesAndFields)
{
    struct Case {
        QString text;
        std::vector<QStringList> lines;
    };
    // A line end closes a row and does not open another, so two bare line ends give two rows of
    // one empty field, and an empty text gives no rows.
    const Case cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\r\nc", {{"a", "b"}, {"c"}}},
        {"a\t\r\n", {{"a", ""}}},   // an empty last cell stays a field
        {"a\t", {{"a"}}},             // a TAB that ends the text adds none
        {"a\t\r\nb\t", {{"a", ""}, {"b"}}},
        {"\t\tx\r\n", {{"", "", "x"}}},
        {"", {}},
        {"\r\n\r\n", {{""}, {""}}},
        {"a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},   // rows copied from a program ending them in LF
        {"a\nb\r\nc", {{"a"}, {"b"}, {"c"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split_Clipboard(c.text), c.lines) << c.text.toStdString();
}

// ---- the commands on a grid -------------------------------------------------

struct GridFixture : ::testing::Test {
    FlexGrid g;
    int busy = 0;
    std::vector<int> deleted;
    std::vector<std::pair<int, int>> pasted;
    // Declared after the grid, the counter and the lists, so it is destroyed before the things it
    // works on.
    std::unique_ptr<Contract> contract;

    void SetUp() override
    {
        g.SetRows(1);
        g.SetCols(1);
        g.SetRows(101);
        g.SetCols(10);
        Hooks h;
        h.busyFlag = &busy;
        // Stands in for the record deletion and picks its answer by the key in column 1. It reads
        // the key from row r, so it has to run while that row is still in the grid.
        h.deleteRecord = [this](int r) {
            if (g.TextMatrix(r, 1) == "999")
                return Deletion::Kept;   // the user keeps this one
            if (g.TextMatrix(r, 1) == "998")
                return Deletion::Stopped;   // its record cannot be deleted
            deleted.push_back(g.TextMatrix(r, 1).toInt());
            return Deletion::Removed;
        };
        h.afterPasteCell = [this](int r, int c) { pasted.emplace_back(r, c); };
        Params p;
        // With ten columns this leaves two sort columns, 8 and 9.
        p.sortKeyColumn = 8;
        contract = std::make_unique<Contract>(g, p, h);
    }
    // A key of 0 leaves column 1 as it is, so a key already in that row stays.
    void line(int r, const QString& name, int key = 0)
    {
        g.SetTextMatrix(r, 2, name);
        if (key)
            g.SetTextMatrix(r, 1, QString::number(key));
    }
};

TEST_F(GridFixture, CopyAnyDirectionAndInvalidBlock)
{
    ob::forms::ScriptedPrompter prompter;
    g.SetTextMatrix(5, 2, "a");
    g.SetTextMatrix(5, 3, " b ");
    g.SetTextMatrix(6, 2, "c");
    g.SetTextMatrix(6, 3, "d");
    // Selected from the bottom right to the top left; the text must still run from row 5, column
    // 2.
    g.Select(6, 3, 5, 2);
    contract->Set_Clipboard(1);
    EXPECT_EQ(ob::forms::Clipboard::GetText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    g.Select(5, 0, 6, 1);   // row numbers and keys only
    contract->Set_Clipboard(1);
    EXPECT_EQ(prompter.texts(), QStringList{Msg_Invalid_Block});
    // The refused copy must leave the earlier text on the clipboard.
    EXPECT_EQ(ob::forms::Clipboard::GetText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    g.Select(5, 1, 5, 3);   // the key column never takes part; a cut empties what it took
    contract->Set_Clipboard(2);
    EXPECT_EQ(ob::forms::Clipboard::GetText(), QStringLiteral("a\tb\r\n"));
    EXPECT_TRUE(g.TextMatrix(5, 2).isEmpty());
    EXPECT_EQ(g.TextMatrix(6, 2), QStringLiteral("c"));
}

TEST_F(GridFixture, PasteFromTheTopLeftCellWhateverTheSelection)
{
    ob::forms::Clipboard::SetText(QStringLiteral("a\tb\r\nc\td\r\n"));
    // The selection spans 21 rows and 6 columns, but the size of the clipboard block decides what
    // is written: two by two cells from row 10, column 3.
    g.Select(10, 3, 30, 8);
    contract->Get_Clipboard();
    EXPECT_EQ(g.TextMatrix(10, 3), "a");
    EXPECT_EQ(g.TextMatrix(10, 4), "b");
    EXPECT_EQ(g.TextMatrix(11, 3), "c");
    EXPECT_EQ(g.TextMatrix(11, 4), "d");
    EXPECT_TRUE(g.TextMatrix(12, 3).isEmpty());
    EXPECT_EQ(pasted, (std::vector<std::pair<int, int>>{{10, 3}, {10, 4}, {11, 3}, {11, 4}}));
    // Fields beyond the last column are dropped; the key column is never written.
    ob::forms::Clipboard::SetText(QStringLiteral("x\ty\tz\r\n"));
    // A paste starting on the key column begins at column 2 instead, and its first field is not
    // lost: "x" lands there.
    g.Select(20, 1);
    contract->Get_Clipboard();
    EXPECT_TRUE(g.TextMatrix(20, 1).isEmpty());
    EXPECT_EQ(g.TextMatrix(20, 2), "x");
    // Column 9 is the last, so "y" and "z" have nowhere to go and no message is expected.
    g.Select(21, 9);
    contract->Get_Clipboard();
    EXPECT_EQ(g.TextMatrix(21, 9), "x");
}

TEST_F(GridFixture, PastePastTheLastRowIsRefusedWhole)
{
    ob::forms::ScriptedPrompter prompter;
    ob::forms::Clipboard::SetText(QStringLiteral("1\r\n2\r\n3\r\n"));
    g.Select(99, 2);   // rows 99, 100 exist, 101 does not
    contract->Get_Clipboard();
    EXPECT_EQ(prompter.texts(), QStringList{Msg_Paste_Beyond});
    // The room is checked before the first write: rows 99 and 100 could have taken "1" and "2",
    // yet they stay empty and the paste hook is not called.
    EXPECT_TRUE(g.TextMatrix(99, 2).isEmpty());
    EXPECT_TRUE(pasted.empty());
    // Three lines from row 98 end exactly on row 100, the last that fits.
    g.Select(98, 2);
    contract->Get_Clipboard();
    EXPECT_EQ(g.TextMatrix(100, 2), "3");
}

TEST_F(GridFixture, InsertAtTheCursorAsManyRowsAsSelected)
{
    for (int r = 1; r <= 10; ++r)
        line(r, QString::number(r));
    // Rows 7 to 9 selected upwards: three rows go in above row 7, the old row 7 becomes row 10 and
    // the count grows from 101 to 104.
    g.Select(9, 4, 7, 4);
    contract->AddItem();
    EXPECT_EQ(g.Rows(), 104);
    for (int r = 7; r <= 9; ++r)
        EXPECT_TRUE(g.TextMatrix(r, 2).isEmpty()) << r;
    EXPECT_EQ(g.TextMatrix(10, 2), "7");
    EXPECT_EQ(g.TextMatrix(10, 0), "10");
    EXPECT_EQ(g.Row(), 7);
    EXPECT_EQ(g.Col(), 4);
}

TEST_F(GridFixture, DeleteRemovesRowsAndTheirRecords)
{
    for (int r = 1; r <= 5; ++r)
        line(r, QString::number(r), 100 + r);
    // Rows 2 to 4 go, so the old row 5 moves up to row 2 and 101 rows become 98.
    g.Select(4, 2, 2, 2);
    contract->RemoveItem();
    EXPECT_EQ(deleted, (std::vector<int>{102, 103, 104}));
    EXPECT_EQ(g.TextMatrix(2, 2), "5");
    EXPECT_EQ(g.Rows(), 98);
    // A row the user keeps stays; the other selected rows go on.
    line(3, "kept", 999);
    line(4, "after", 300);
    // Only the row with key 300 leaves, which takes the count from 98 to 97.
    g.Select(3, 2, 4, 2);
    contract->RemoveItem();
    EXPECT_EQ(g.TextMatrix(3, 2), "kept");
    EXPECT_NE(g.TextMatrix(4, 2), "after");
    EXPECT_EQ(deleted.back(), 300);
    EXPECT_EQ(g.Rows(), 97);
    // A record that cannot be deleted ends the deletion there.
    line(5, "stuck", 998);
    line(6, "behind", 400);
    // The stopping row comes first, so the row behind it must not be reached.
    g.Select(5, 2, 6, 2);
    contract->RemoveItem();
    EXPECT_EQ(g.TextMatrix(5, 2), "stuck");
    EXPECT_EQ(g.TextMatrix(6, 2), "behind");
    EXPECT_EQ(g.Rows(), 97);
}

TEST_F(GridFixture, PasteLeavesHiddenColumnsAloneAndNumbersItsRows)
{
    ob::forms::ScriptedPrompter prompter;
    g.SetColWidth(4, 0);   // a hidden column, as a row kind or a sort key is
    g.SetTextMatrix(7, 4, "kind");
    ob::forms::Clipboard::SetText("a\tb\tc\td\r\ne\tf\tg\th\r\n");
    g.Select(7, 2);
    contract->Get_Clipboard();
    EXPECT_EQ(g.TextMatrix(7, 2), "a");
    EXPECT_EQ(g.TextMatrix(7, 3), "b");
    EXPECT_EQ(g.TextMatrix(7, 4), "kind");
    // The hidden column uses up its field: "c" is dropped and "d" still lands in column 5, so the
    // pasted columns keep their alignment.
    EXPECT_EQ(g.TextMatrix(7, 5), "d");
    EXPECT_EQ(g.TextMatrix(8, 4), "");
    EXPECT_EQ(g.TextMatrix(8, 5), "h");
    EXPECT_EQ(g.TextMatrix(7, 0), "7");
    EXPECT_EQ(g.TextMatrix(8, 0), "8");
}

TEST_F(GridFixture, TidyRemovesGapsAndTheTwentyRowsBehind)
{
    line(1, "1");
    line(3, "3");
    line(5, "5");
    contract->Array();
    EXPECT_EQ(g.TextMatrix(1, 2), "1");
    EXPECT_EQ(g.TextMatrix(2, 2), "3");
    EXPECT_EQ(g.TextMatrix(3, 2), "5");
    // The 22 are the empty rows 2 and 4 plus the twenty empty rows after the last line.
    EXPECT_EQ(g.Rows(), 101 - 22);
    EXPECT_EQ(busy, 0);
    // A line below a gap of more than twenty rows survives the tidy.
    line(40, "40");
    contract->Array();
    EXPECT_EQ(g.TextMatrix(4, 2), "40");
    EXPECT_EQ(contract->Search_Last_Row(), 5);
}

TEST_F(GridFixture, MoveAndSort)
{
    contract->Move_Last_Row();   // nothing to move to
    EXPECT_EQ(g.Row(), 0);
    g.Select(5, 2);
    EXPECT_FALSE(contract->Sort_RTN("a", 0));   // empty grid
    line(1, "b");
    line(2, "c");
    line(30, "a");
    contract->Move_Last_Row();
    EXPECT_EQ(g.Row(), 30);
    EXPECT_EQ(g.Col(), 2);
    contract->Move_First_Row();
    EXPECT_EQ(g.Row(), 1);
    g.Select(3, 1);
    EXPECT_FALSE(contract->Sort_RTN("a", 0));   // key column
    g.Select(3, 2);
    EXPECT_TRUE(contract->Sort_RTN("a", 0));
    // The sort covers rows 1 to 30, up to the last used row: 27 empty rows come first, then "a",
    // "b" and "c" in rows 28 to 30. Sorting the whole grid would have put "a" in row 98.
    EXPECT_EQ(g.TextMatrix(28, 2), "a");   // empty rows sort first
    EXPECT_EQ(g.TextMatrix(30, 2), "c");
    EXPECT_EQ(g.Row(), 1);
    // Nothing is selected in between, so this sort relies on the cursor still being in column 2.
    // Descending puts the empty rows last, which brings the first free row back to 4.
    EXPECT_TRUE(contract->Sort_RTN("d", 0));
    EXPECT_EQ(g.TextMatrix(1, 2), "c");
    EXPECT_EQ(g.TextMatrix(3, 2), "a");
    EXPECT_EQ(contract->Search_Last_Row(), 4);
    // Multi-key: by the hidden sort columns from column 8.
    for (int r = 1; r <= 3; ++r) {
        g.SetTextMatrix(r, 8, "k");
        // Column 8 is the same in the three rows, so column 9 decides. Rows 1 to 3 hold "c", "b",
        // "a" and get 13, 12, 11, so ascending order turns them round.
        g.SetTextMatrix(r, 9, QString::number(4 - r + 10));
    }
    EXPECT_TRUE(contract->Sort_RTN("aa", 2));
    EXPECT_EQ(g.TextMatrix(1, 2), "a");
    EXPECT_EQ(g.TextMatrix(3, 2), "c");
    EXPECT_EQ(busy, 0);
}

} // namespace
