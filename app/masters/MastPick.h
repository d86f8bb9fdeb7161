// Picking master lines into the open estimate's detail grid, without a
// screen: the picker's rows first to last are copied behind the detail
// grid's last line, into rows that hold no stored line, texts and
// dimensions into the matching detail columns and the prices chosen by the
// master's two price codes into the cost and purchase-cost columns. Nothing
// is computed: the lines are calculated at the user's next edit and stored
// by the level save.
#pragma once

#include "GridCells.h"

#include <QString>

#include <functional>

namespace MastPick {

struct Pick {
    const GridWindow::Cells& picker;
    int first = 1, last = 0;          // picker rows, first ≤ last
    QString mastMode;                 // "sekisan" or "zaiseki": the picker's master
    int genkaCode = 4, shiireCode = 4;  // 原価_FLG, 仕入原価_FLG of the master
};

struct Target {
    GridWindow::Cells& detail;
    QString sekisanMode;              // "sekisan" or "zaiseki": the detail grid's layout
    std::function<void(int r, int c)> tick;   // ticks a check box of the detail grid
};

enum class Outcome { Copied, Nothing, No_Room };

// The copy. With a pair of layouts other than the four it knows nothing is
// copied (Nothing). When the lines would not fit into the rows left behind
// the last line, nothing is written (No_Room).
Outcome Set_Mast_to_Main002(const Pick& pick, Target& target);

// The 規格・仕様 a timber line gets in a standard line: grade, two
// blanks, thickness, " X " width (sawn timber only), " X " length.
QString Composed_Kikaku(const QString& toukyu, const QString& atsu, const QString& haba, const QString& naga,
                        bool log);

} // namespace MastPick
