// The row commands every grid window offers under its own name
// (<Window>_AddItem, _RemoveItem, _Set_Clipboard, _Get_Clipboard, _Array,
// _Sort_RTN, _Move_First_Row, _Move_Last_Row, _Search_Last_Row): one
// implementation on the window's grid, set up with the window's parameters
// (which columns make a row empty, the cursor column, the first data column)
// and hooks for what only the window knows (deleting a row's record,
// initialising new rows, renumbering, refusals, recalculation).
//
// Grid conventions: row 0 holds the headers, column 0 the row numbers, a
// database-backed grid keeps the record key in the hidden column 1.
// Clipboard text: cells separated by TAB, every row ended by CR LF.
#pragma once

#include "GridCells.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ob::grid {
class FlexGrid;
}

namespace GridWindow {

// ---- Plain routines on cells ------------------------------------------------

// True when every one of the columns holds empty text in row r. With no
// columns a row is never empty (staging sheets: every row is used).
bool Row_Is_Empty(const Cells& cells, int r, const std::vector<int>& emptyColumns);

// The first row behind the used rows: the last row that is not empty, plus
// one; 1 for a grid without lines. Lines below a run of empty rows count, so
// nothing typed below such a gap is lost to the saves that scan up to here.
// With no emptiness columns: the grid's row count.
int Search_Last_Row(const Cells& cells, const std::vector<int>& emptyColumns);

// The text of a block for the clipboard: each cell trimmed of blanks, cells
// joined by TAB, every row ended by CR LF. With cut, each cell whose text was
// taken is emptied.
QString Block_Text(Cells& cells, int row1, int row2, int col1, int col2, bool cut);

// Clipboard text split into lines (ending in CR LF; a last line without CR LF
// counts, an empty rest behind the last CR LF does not) and fields (at TAB; a
// TAB that is the text's last character adds no empty field, a TAB before a
// line end does: the cell behind it was empty).
std::vector<QStringList> Split_Clipboard(const QString& text);

// ---- The commands on a window's grid ---------------------------------------

struct Params {
    std::vector<int> emptyColumns{2, 3};  // a row is empty when these all hold empty text
    int cursorColumn = 2;                 // column of the cursor routines
    int firstDataColumn = 2;              // copy and paste never reach left of it (1: no key column)
    int firstSortableColumn = 2;          // "a"/"d" do nothing with the cursor left of it
    int sortKeyColumn = 0;                // first hidden sort column of "aa"/"dd" (0: none)
};

// What became of one selected row in the delete routine.
enum class Deletion {
    Removed,   // its record (if any) is gone: the grid row goes too
    Kept,      // the user kept it: the row stays, the other selected rows go on
    Stopped,   // its record could not be deleted: the row stays and the deletion ends
};

struct Hooks {
    // Before grid row `row` is removed by the delete routine (the window
    // deletes the row's record when its key is above 0).
    std::function<Deletion(int row)> deleteRecord;
    // After rows r1..r2 were inserted and renumbered.
    std::function<void(int r1, int r2)> initRows;
    // Rewrites the row numbers (default: every row shows its number).
    std::function<void()> renumber;
    // After the selected rows were deleted and renumbered.
    std::function<void()> afterRemove;
    // True refuses the command before anything changes (the window shows its
    // message): copy/cut of the block, paste into rows r1..r2 from column c1.
    std::function<bool(int r1, int r2, int c1, int c2, bool cut)> refuseCopy;
    std::function<bool(int r1, int r2, int c1)> refusePaste;
    // True drops the pasted fields of column c (a column the window
    // computes); the cell keeps its value. Hidden columns never take a field.
    std::function<bool(int c)> pasteSkipsColumn;
    // A pasted field on its way into (r, c): may rewrite it (a number made
    // plain, a text cut to its field's length); false drops it and the cell
    // keeps its value.
    std::function<bool(int r, int c, QString& field)> pasteField;
    // After a pasted field was written into (r, c); after a cut emptied a block.
    std::function<void(int r, int c)> afterPasteCell;
    std::function<void(int r1, int r2, int c1, int c2)> afterCut;
    // The window's busy flag (1 while a bulk routine rewrites the grid).
    int* busyFlag = nullptr;
};

class Contract {
public:
    Contract(ob::grid::FlexGrid& grid, Params params, Hooks hooks);

    Params& params() { return m_params; }
    Hooks& hooks() { return m_hooks; }
    ob::grid::FlexGrid& grid() { return m_grid; }

    void Search_Last_Row(int& Last_Row) const;
    int Search_Last_Row() const;
    void Move_First_Row();
    void Move_Last_Row();
    void AddItem();
    void RemoveItem();
    // Shori_flg 1 copy, 2 cut.
    void Set_Clipboard(int Shori_flg);
    void Get_Clipboard();
    void Array();
    // "a"/"d" by the cursor column, "aa"/"dd" by the first Sort_Key hidden
    // sort columns, anything else renumbers only. Returns false when it
    // returned early (no rows, cursor in the row-number or key column).
    bool Sort_RTN(const QString& Shori_flg, int Sort_Key);
    void Renumber();

private:
    struct Busy;
    ob::grid::FlexGrid& m_grid;
    Params m_params;
    Hooks m_hooks;
};

// The messages of the contract.
inline const QString Msg_Invalid_Block = QStringLiteral("選択範囲が無効です");
inline const QString Msg_Paste_Beyond = QStringLiteral("貼り付ける行がグリッドの最終行を越えるため、貼り付けできません。");
inline const QString Msg_Title = QStringLiteral("注　意");

} // namespace GridWindow
