// What the CSV import's paths of timber lines and into masters share: the
// two targets of their moves on screen (the detail grid of the detail-entry
// screen, the master editor's grid), the master editor as the window a
// staging grid shares the client area with, the reading of a timber line
// into its staging row, the mapping dialog of the timber paths, and the run
// of a move on the selected block of a staging grid.
#pragma once

#include "CSVImport.h"
#include "StagedMoves.h"

#include <functional>

class CSV_Sheet;
class EditMast1;
class Main002;

namespace CSV_Paths {

// The detail grid as the moves see it; calculations as after a typed edit.
class Detail_Screen_Target final : public Staged_Moves::Target {
public:
    explicit Detail_Screen_Target(Main002& w) : w_(w) {}
    bool Timber_Layout() const override;
    int First_Free_Row() override;
    int Last_Line_Row() const override;
    void Set_Text(int row, int col, const QString& text) override;
    void Set_Check(int row, int col) override;
    void Calculate(int row, int col) override;

private:
    Main002& w_;
};

// The master editor's grid; 材積 follows 厚, 幅 and 長 as after an edit.
class Master_Editor_Target final : public Staged_Moves::Target {
public:
    explicit Master_Editor_Target(EditMast1& w) : w_(w) {}
    bool Timber_Layout() const override;
    int First_Free_Row() override;
    int Last_Line_Row() const override;
    void Set_Text(int row, int col, const QString& text) override;
    void Set_Check(int row, int col) override;
    void Calculate(int row, int col) override;

private:
    EditMast1& w_;
};

// The master editor shown (nullptr when no master is open in it).
EditMast1* Open_Master_Editor();

// The master editor above a staging grid: half the client height on load;
// after "終　　了" maximised and laid out again when a master is open.
CSV_Import::Target_Window Master_Editor();

// Places a line of a timber file into its staging row: the targets in the
// order 材種, 等級, 厚, 幅, 長, then five more, into the columns given; 厚,
// 幅 and 長 by the unit options (the dialog's three check boxes) and the log
// rule, the 丸太 box in column 4, the rest unchanged when not empty.
void Read_Timber_Line(CSV_Import::Row_Writer& row, const CSV_Import::Taken_Fields& taken,
                      const CSV_Import::Mapping& mapping, const std::vector<int>& columns);

// The mapping dialog of a timber path: ten targets (label and message),
// the three unit options beside 厚, 幅 and 長, the window of the timber paths.
CSV_Import::Dialog_Declaration Timber_Dialog(const QString& name,
                                             const std::vector<std::pair<QString, QString>>& targets,
                                             std::function<void(const CSV_Import::Mapping&)> convert);

// Moves the selected block of the sheet into the target by move: the
// move's messages shown, the rows it took removed from the sheet. logColumn
// is the staging column of the 丸太 box (-1: none). True when rows left it.
using Move_Function = Staged_Moves::Result (*)(const std::vector<Staged_Moves::Row>&, int, int, Staged_Moves::Target&);
bool Run_Move(CSV_Sheet& sheet, Staged_Moves::Target& target, int lastColumn, int logColumn, Move_Function move);

// A question of a move (OK and Cancel, no title): true on OK.
bool Confirm(const QString& question);

} // namespace CSV_Paths
