// What the CSV import's paths of timber lines and into masters share: the
// master editor's grid as the target of their moves and as the window a
// staging grid shares the client area with, the reading of a timber line
// into its staging row, the mapping dialog of the timber paths, and the
// question before a move.
#pragma once

#include "CSVImport.h"
#include "CSVSheet.h"
#include "StagingMoves.h"

#include <functional>

class EditMast1;

namespace CSV_Paths {

// The master editor's grid; 材積 follows 厚, 幅 and 長 as after an edit.
class Master_Editor_Target final : public Staging_Moves::Detail_Target {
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

// A question of a move (OK and Cancel, no title): true on OK.
bool Confirm(const QString& question);

// The moves of a staging grid into the master open in the master editor,
// by its layout, each with the question asked before it (empty: none).
struct Master_Moves {
    CSV_Sheet::Block_Move standard, timber;
    QString standard_question, timber_question;
};
// Runs the move of the layout shown (nothing without a master open); the
// editor numbers its rows again and puts the cursor on its last line.
void Move_Into_Master(CSV_Sheet& sheet, const Master_Moves& moves);

} // namespace CSV_Paths
