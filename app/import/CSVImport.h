// What one path of the CSV import declares for its two windows: the
// column-mapping dialog (targets with their captions, places and messages,
// the check boxes beyond "一行目を読み飛ばす", the staging grid it opens) and
// the staging grid (its columns, which column each target fills, how a
// line is placed into a row, the columns of the file saved on closing, the
// target window it shares the client area with and its move). The frames
// (CSV_Dialog, CSV_Sheet) do everything else the same way for every path.
#pragma once

#include "CSVReader.h"
#include "StagingColumns.h"

#include "GridCells.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CSV_Sheet;

namespace CSV_Import {

// ---- The column-mapping dialog --------------------------------------------------

// One row of the dialog's frame: the caption label (element i of Label1) and
// the combo (element i of Combo1) in which the user picks or types a field.
struct Target {
    QString label;
    QString message;          // when the combo's text matches no field
    int combo_top = -1;       // twips in the frame; -1: rows 420 twips apart from 330
    int combo_width = 4035;   // twips
    // Whether the row can be chosen (its combo and label disabled otherwise,
    // the target then unmapped); empty: always.
    std::function<bool()> enabled;
};

// The names a file's header may give a target's column: its label and the
// short name its message uses ("原価又は定価" is also "原価", "厚(mm)" also
// "厚"), compared as Header_Name makes them.
QStringList Target_Names(const Target& target);
// A name as it is compared: full-width letters, digits and signs as their
// half-width forms, every blank (half- or full-width) left out.
QString Header_Name(const QString& text);

// A check box of the dialog beyond Check1 "一行目を読み飛ばす" (Check2 on).
struct Option {
    QString caption;
    int left = 0, top = 0;    // twips in the window
};

// What the dialog hands to its staging grid on "コンバート開始".
struct Mapping {
    QStringList fields;       // per target, in target order: the field number chosen, or empty
    bool skip_first = false;  // "一行目を読み飛ばす": the file's first line is left out
    std::vector<int> options; // per Option, in order: 1 ticked, 0 not
    int field_count = 0;      // n, counted on the first line
};

struct Dialog_Declaration {
    QString name;                     // "GetCSV": the window's name
    QString caption;                  // its title; the name when empty
    int width = 6555, height = 5070;  // twips, outer size
    QString frame_caption = QStringLiteral("該当項目の選択");
    int frame_left = 210, frame_top = 150, frame_width = 6105, frame_height = 0;   // 0: fitted to the rows
    std::vector<Target> targets;
    std::vector<Option> options;
    // Shows the staging grid of the path and hands it the mapping.
    std::function<void(const Mapping&)> convert;
};

// ---- The staging grid ------------------------------------------------------------

// A column of the staging grid from column 1 on; the six hidden sort
// columns follow the last of them.
using Cell_Kind = Staging_Cell;
using Column = Staging_Column;

// The cells of the row a line of the file is read into.
class Row_Writer {
public:
    virtual ~Row_Writer() = default;
    virtual void Set_Text(int col, const QString& text) = 0;
    virtual void Set_Check(int col) = 0;
};

// The text each target takes from a line (in target order): the field whose
// number its mapping holds, unless an earlier target holds the same number
// (a field fills only the first target mapped to it); none for a target
// that is unmapped or whose field the line does not reach.
using Taken_Fields = std::vector<std::optional<QString>>;
Taken_Fields Take_Fields(const std::vector<CSV_Reader::Entry>& entries, const QStringList& mapping);

// One field of a line of the file saved on closing: a column's text in
// double quotes (quotes doubled), or its numeric value bare (0 for an empty
// cell or a text that is no number).
struct Save_Field {
    int column;
    bool number;
};

// The window the staging grid shares the main window's client area with.
struct Target_Window {
    // The load event: the target window takes the upper part for the sheet
    // of this name.
    std::function<void(const QString& sheet)> make_room;
    // After "終　　了" has closed the sheet.
    std::function<void()> after_close;
};
// The detail-entry screen: Main002_Resize on load, maximised after closing
// (CSVSheet.cpp).
Target_Window Detail_Screen();

struct Staging_Declaration {
    QString name;                // "Work2"
    Target_Window target;
    // Columns 1 onward (column 1 "RecNo"), read when the grid is laid out, so
    // captions and widths may follow the options.
    std::function<std::vector<Column>()> columns;
    // The headers of the six hidden sort columns, %1 their number.
    QString sort_header = QStringLiteral("sort_%1");
    // The column each target fills, in the dialog's target order.
    std::vector<int> target_columns;
    // Places one line into its row; empty: every target's text, when not
    // empty, unchanged into its column.
    std::function<void(Row_Writer& row, const Taken_Fields& taken, const Mapping& mapping)> read_line;
    // The file saved on closing: its header line and the fields of each row.
    QStringList save_header;
    std::vector<Save_Field> save_fields;
    // "移　　動".
    std::function<void(CSV_Sheet& sheet)> move;
};

// The file saved on closing, without a screen: the header line and one
// line per data row of the cells (rows 1 to Rows() - 1, empty rows too),
// CR LF after each; one empty line when there is no data row.
QString Save_Text(const GridWindow::Cells& cells, const Staging_Declaration& declaration);

// Writes the saved file in CP932 through the program's file writer: whole,
// or not at all with the old file as it was.
struct Save_Result {
    int error_number = 0;   // 0 written; 61 disk full; 71 disk not ready; -1 any other failure
    QString cause;          // what went wrong, for the user
};
Save_Result Write_Saved_File(const QString& path, const QString& text);
// The message box of a failed save: text and title by its error number.
struct Save_Message {
    QString text, title;
};
Save_Message Save_Failure_Message(const QString& path, const Save_Result& result);
// The message of a chosen file that can't be read (title "注　意").
QString Unreadable_File_Message(const QString& path, const QString& error_text);

// Routine names of a staging grid: "<Work>.Unload" and "<Work>.<Work>_Resize2"
// (or the path's own), registered by CSV_Sheet::Register.
struct Staging_Routines {
    QString unload;
    QString resize2;
};

} // namespace CSV_Import
