// The moves of the CSV staging grids of timber lines and of the two master
// paths: the rows of a selected block of the staged cells written into the
// first free rows of the detail grid or of the master editor's grid, by the
// layout the target shows. The targets are reached through Detail_Target,
// so the moves run (and are tested) without a screen.
//
// Every move checks first that the target has room for the block and
// refuses it whole otherwise. A row with a text longer than the target
// field it moves into stays, told by its line and the field. Where the target counts a row without its
// name (名称, 材種) as empty, a staged row that holds something but no name
// stays in the staging grid, told in one message: written, it would be
// taken for a free row by the next move and mixed with its lines. A row
// with nothing in it moves as an empty row.
#pragma once

#include "StagingMoves.h"

#include "GridCells.h"

#include <QString>

namespace Staged_Moves {

using Staging_Moves::Detail_Target;
using Staging_Moves::Result;

// Rows first to last (grid rows, in either order) of the staged cells.
using Move = Result (*)(const GridWindow::Cells& staged, int first, int last, Detail_Target& t);

// Work3: timber rows into the detail grid, as timber-volume lines (each
// with a length calculated, a unit price kept and the amounts following
// it) or as standard lines without prices.
Result Timber_Into_Timber_Details(const GridWindow::Cells& staged, int first, int last, Detail_Target& t);
Result Timber_Into_Details(const GridWindow::Cells& staged, int first, int last, Detail_Target& t);

// Work4: standard rows into a master of the standard or the timber layout.
Result Lines_Into_Master(const GridWindow::Cells& staged, int first, int last, Detail_Target& t);
Result Lines_Into_Timber_Master(const GridWindow::Cells& staged, int first, int last, Detail_Target& t);

// Work5: timber rows into a master of the timber layout (材積 calculated)
// or of the standard layout (規格・仕様 composed, 単位 "ｍ3", the prices per m³).
Result Timber_Into_Timber_Master(const GridWindow::Cells& staged, int first, int last, Detail_Target& t);
Result Timber_Into_Master(const GridWindow::Cells& staged, int first, int last, Detail_Target& t);

// The message of a block that does not fit into the master editor's grid.
QString No_Master_Room_Message();
// The message for rows left in the staging grid for want of a name.
QString Nameless_Message(const QString& name, int count);

} // namespace Staged_Moves
