// The moves of the standard-line staging grid of the CSV import into the
// detail grid, without a screen: the selected staged rows (cells of the
// staging grid, columns 2 名称 … 9 備考) written from the detail grid's first
// free row on, one line per row, empty rows too. A block that does not fit
// below the last line is refused whole.
#pragma once

#include "StagingMoves.h"

#include "GridCells.h"
#include "NumberInput.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace CSV_Moves {

// The staged columns of the standard-line path.
namespace Standard {
enum Column : int {
    Col_Meishou = 2, Col_Kikaku = 3, Col_Tanni = 4, Col_Suuryou = 5, Col_Genka = 6, Col_Tanka = 7,
    Col_Shiire_Genka = 8, Col_Bikou = 9,
};
}

// The hidden column 1 of a staging grid holds each row's line of the file
// (where the line starts): the messages of a move name the line, wherever
// sorts and earlier moves have put its row.
inline constexpr int File_Line_Col = 1;
// The line of the file of a staged row; the row itself where column 1
// holds none.
int File_Line(const GridWindow::Cells& staged, int row);
// How the messages name a line of the file: "ファイルの 7 行目" (the sheet
// shows that line as row 6 when the file's first line was its header).
QString File_Line_Words(int line);

// The numeric value of a staged cell, read as typed numbers are
// (Number_Input); 0 for an empty cell or a text that is no number (a row
// holding one stays on the sheet, see Refusal).
double Value(const GridWindow::Cells& staged, int row, int col);

using Staging_Moves::Long_Text_Message;
// The texts of row i of the staged cells as a move writes them: for each
// pair, the staged column's text into the target column.
Staging_Moves::Row_Texts Staged_Texts(const GridWindow::Cells& staged, std::vector<std::pair<int, int>> moves);

// A staged figure a path moves: its column, its caption in messages, what
// the target stores and whether an exponent belongs to it.
struct Figure {
    int col;
    const char16_t* caption;
    Number_Input::Range range = Number_Input::Range::Money;
    Number_Input::Exponent exponent = Number_Input::Exponent::Refused;
};
// The message naming the row's line of the file and the first of its
// figures that is no number or too large for its target; none when every
// figure reads.
std::optional<QString> Refusal(const GridWindow::Cells& staged, int row, const std::vector<Figure>& figures);
// The same for the readings of the row's figures, one for each of figures,
// naming the line given.
std::optional<QString> Refusal_Of(const Number_Input::Reading* readings, int line, const std::vector<Figure>& figures);
// The value Value gives the cell of a figure from its reading (the row not refused).
double Value_Of(const Number_Input::Reading& r, const Figure& f);
// The figures of the standard-line path into the detail grid.
const std::vector<Figure>& Standard_Figures();
// Writes row i of a block into row `row` of the target given.
using Row_Fill = std::function<void(int i, int row, Staging_Moves::Detail_Target& into)>;
// A block move that leaves the rows refused on the sheet: those refusal(i)
// gives a message for, and those whose line would not calculate in the
// target (tried first on a scratch line: a quantity or price whose amount
// overflows), told by the line of the file. Their messages and rows go into
// the result (r.refused); the rest moves by fill (with stays as Move_Block
// takes it).
Staging_Moves::Result Move_Checked(int first, int last, Staging_Moves::Detail_Target& t,
                                   const std::function<std::optional<QString>(int i)>& refusal,
                                   const std::function<int(int i)>& lineOf, const Row_Fill& fill,
                                   const std::function<bool(int i)>& stays = {}, const QString& noRoom = {});
// The message of a row whose line would not calculate.
QString Calculation_Message(int line);

// Rows whose 名称, 規格, 単位 or 備考 is longer than the detail field it
// moves into stay on the sheet, each told by its line and the field, and so
// does a row whose 数量, 原価, 単価 or 仕入原価 is refused; the others move.
// Standard lines: 名称, 規格, 単位 when not empty; 原価, 単価 (into 単価 and
// 売単価), 仕入原価 when not 0; 備考 when not empty; last 数量 when not 0,
// then the line calculated: a moved 単価 stays and the amounts follow from
// it, as after a typed 単価; without one the line is calculated as after a
// typed 数量. Rows first to last of the staged cells.
Staging_Moves::Result Standard_Lines(const GridWindow::Cells& staged, int first, int last,
                                     Staging_Moves::Detail_Target& t);
// Into timber-volume lines: 名称 into 材種 and 備考 into 備考 only, no calculation.
Staging_Moves::Result Standard_As_Timber(const GridWindow::Cells& staged, int first, int last,
                                         Staging_Moves::Detail_Target& t);

} // namespace CSV_Moves
