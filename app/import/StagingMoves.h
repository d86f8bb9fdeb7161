// The moves of the staging sheets: selected records written as plain text
// into the first free rows of the detail grid, and taken off the sheet.
// The detail grid is reached through Detail_Target, so the moves run (and
// are tested) without a screen.
#pragma once

#include "ExchangeFile.h"

#include "ColumnTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace Staging_Moves {

class Detail_Target {
public:
    virtual ~Detail_Target() = default;
    // True while the detail grid shows timber-volume lines.
    virtual bool Timber_Layout() const = 0;
    // The first free row after the used lines.
    virtual int First_Free_Row() = 0;
    // The last row that can hold a line.
    virtual int Last_Line_Row() const = 0;
    virtual void Set_Text(int row, int col, const QString& text) = 0;
    virtual void Set_Check(int row, int col) = 0;
    // The line calculation of a row after its column was written, as if
    // the user had typed it.
    virtual void Calculate(int row, int col) {}
    // Tries the writes of one line (fill, into the row it is given) on a
    // scratch line of the target's layout, its calculations run quietly:
    // false when one overflows. The target's own lines are not touched. The
    // default writes and calculates nothing.
    using Line_Fill = std::function<void(Detail_Target& scratch, int row)>;
    virtual bool Try_Line(const Line_Fill& fill);
};

struct Result {
    std::vector<int> taken;     // indexes of the records that left the sheet, ascending
    QStringList messages;       // shown one by one, in order (OK boxes without title)
    int first_row = 0, rows = 0;   // detail rows written
    std::vector<int> refused;      // indexes left on the sheet for a figure refused, ascending
};

// Moves rows first to last (in either order) of a sheet as a block of
// lines from the first free row on: fill writes row i into the target row
// given. Rows for which stays answers true are left on the sheet and take
// no target row. Nothing moves, with the message noRoom (empty:
// No_Room_Message), when the grid has no room for the whole block.
Result Move_Block(int first, int last, Detail_Target& t, const std::function<void(int i, int row)>& fill,
                  const std::function<bool(int i)>& stays = {}, const QString& noRoom = {});

// Records [first, last] of the sheet (indexes into records) as detail lines.
// Every move checks first that the detail grid has room for the block and
// that no text of it is longer than its detail field, and refuses it whole
// otherwise (a long text told by its line and field).
Result Structure_As_Details(const std::vector<Exchange_File::Record>& records, int first, int last, Detail_Target& t);
// The same as timber-volume lines; records without 等級 stay, each with a message.
Result Structure_As_Timber(const std::vector<Exchange_File::Record>& records, int first, int last, Detail_Target& t);
// Fittings by the two templates (名称欄, 規格欄).
Result Fittings(const std::vector<Exchange_File::Record>& records, int first, int last, const QString& nameTemplate,
                const QString& specTemplate, Detail_Target& t);
Result Room_Areas(const std::vector<Exchange_File::Record>& records, int first, int last, Detail_Target& t);

// The message of a block that does not fit.
QString No_Room_Message();

// A text field of a target: the most characters it takes (0: no limit) and
// its caption in messages.
struct Text_Field {
    int length = 0;
    QString caption;
};
using Text_Fields = std::function<Text_Field(int col)>;
// The fields of a grid layout: captions from its column table, lengths by length.
Text_Fields Table_Fields(const GridWindow::Column_Table& table, std::function<int(int col)> length);
// The text fields of the detail grid's standard or timber-volume lines.
Text_Fields Detail_Fields(bool timber);
// The texts a move writes for row i of a block: target column and text.
using Row_Texts = std::function<std::vector<std::pair<int, QString>>(int i)>;

// The rows of a block with a text longer than the target field it moves
// into, each told once by its line and the first such field.
struct Long_Texts {
    std::vector<int> rows;
    QStringList lines;      // "N 行目：field は L 文字までです。"
    QStringList messages;   // the same, each telling that its row stays
    bool Stays(int i) const;
};
// Rows first to last (in either order); a row's line is i + lineOffset.
Long_Texts Find_Long_Texts(int first, int last, const Row_Texts& texts, const Text_Fields& fields,
                           int lineOffset = 0);
// The same, row i told as the line lineOf gives it.
Long_Texts Find_Long_Texts(int first, int last, const Row_Texts& texts, const Text_Fields& fields,
                           const std::function<int(int i)>& lineOf);
// The move's result with the messages of the rows that stayed first; a
// block refused whole (no room) tells only that.
Result With_Long_Texts(const Long_Texts& long_texts, Result r);
// The message of a staged row that stays because a text of it is longer
// than its field in the target (the field's caption and length).
QString Long_Text_Message(int line, const QString& field, int length);

// Runs a move against a plan of its writes and hands them to the target
// only once the whole move has been worked out, in the order they were
// made: a move that fails (a figure that cannot be written) writes nothing,
// takes nothing and says why in its one message.
Result Move_Whole(Detail_Target& t, const std::function<Result(Detail_Target&)>& move);

} // namespace Staging_Moves
