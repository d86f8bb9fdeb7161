// The rows of a unit-price master on a grid, without a screen: loading a
// master table into the editor's or the picker's cells, saving the editor's
// cells back in one transaction, the master CSV text and the timber volume
// of one editor row. The cells are the window's grid (GridWindow::FlexCells)
// or, in tests and tools, cells without a screen.
#pragma once

#include "ColumnTable.h"
#include "GridCells.h"
#include "NumberInput.h"

#include <QString>

#include <functional>
#include <optional>

namespace ob::dao {
class Database;
class Recordset;
}

namespace MastRows {

// The editor's grid holds this many lines; a larger master is not opened.
constexpr int Max_Lines = 8000;

// Writes the records of rs, from its first in its order, into rows 1, 2, …
// of the cells by the table's fields: a text only when not empty, a number
// or price only when not 0 (as its plain number text), the key likewise; a
// 丸太 other than 0 calls tick(row, column). Returns the rows written.
int Read_Rows(ob::dao::Recordset& rs, GridWindow::Cells& cells, const GridWindow::Column_Table& table,
              const std::function<void(int r, int c)>& tick);

// The editor's empty-row rule of the layout.
bool Row_Empty(const GridWindow::Cells& cells, int r, bool timber);
// The row behind the last line of the editor's cells (1 when none): lines
// below a gap count.
int Search_Last_Row(const GridWindow::Cells& cells, bool timber);

struct Save_Result {
    bool ok = true;
    int row = 0;          // the row the database refused (0: none known)
    QString reason;
};

// Stores the editor's cells into the open master table rs of db in one
// transaction: every line is updated by its key or added (ソート = its row),
// every emptied row that holds a key has its record deleted. On success the
// keys of the added records are written into the key column; on failure
// nothing is stored and the table is as it was.
Save_Result Save_Rows(ob::dao::Database& db, ob::dao::Recordset& rs, GridWindow::Cells& cells, bool timber);

// The master CSV text of rows 1 to last − 1: the header line, then one line
// per row, every field in double quotes (double quotes inside doubled),
// CR LF after every line.
QString CSV_Text(const GridWindow::Cells& cells, bool timber, int last);

// The volume of one timber piece of editor row r from its 厚, 幅, 長 and
// 丸太 cells (m³, four decimals; 0 when a dimension is missing).
double Row_Volume(const GridWindow::Cells& cells, int r);

// False when the sizes of row r are too large for its volume to be computed.
bool Volume_Computable(const GridWindow::Cells& cells, int r);

// The number a cell holds, read as typed numbers are (Number_Input): 0 for
// empty text or a text that is no number.
double Cell_Number(const QString& text);

// A value typed or pasted into column c of the editor's layout: for a price
// or a size the reading of its field (money or double, no exponent); none
// for the other columns, whose texts are taken as they are.
std::optional<Number_Input::Reading> Typed_Value(bool timber, int c, const QString& text);

} // namespace MastRows
