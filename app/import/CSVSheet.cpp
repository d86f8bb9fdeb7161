/*
 * Turns the lines of the chosen CSV file into the rows of a staging grid, hands selected rows to a
 * move and offers what is left for saving on unload. Open shows the sheet and then has Form_Load2
 * read the file, lay out the grid and fill it, in that order. The declaration supplies what
 * differs between import paths: columns, line reader, move and window callbacks. Moves and the
 * save both work on cells_, a view of the same grid, so removed rows are absent from a later save.
 */
#include "CSVSheet.h"

#include "CSVMoves.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "Main002.h"
#include "SaveTarget.h"
#include "Windows.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <QMdiSubWindow>

using namespace ob::forms;
using ob::grid::FlexGrid;

const QColor CSV_Sheet::Refused_Row_Color(255, 192, 192);

namespace {

// The cells of the row a line is read into.
class Grid_Row final : public CSV_Import::Row_Writer {
public:
    // Holds only a reference to the grid and a fixed row number, so a writer is good for one line;
    // Read_CSV_RTN makes a new one for each row.
    Grid_Row(FlexGrid& g, int row) : g_(g), row_(row) {}
    void Set_Text(int col, const QString& text) override { g_.SetTextMatrix(row_, col, text); }
    void Set_Check(int col) override { g_.SetCellCheckedRange(row_, col, row_, col, ob::grid::Check::Checked); }

private:
    FlexGrid& g_;
    int row_;
};

} // namespace

namespace CSV_Import {

// Both callbacks look the screen up when they run instead of capturing it, so they do nothing if
// it is not open at that moment.
Target_Window Detail_Screen()
{
    return {[](const QString& sheet) {
                if (Main002* detail = Main002::Instance())
                    detail->Main002_Resize(sheet);
            },
            [] {
                if (Main002* detail = Main002::Instance())
                    if (QMdiSubWindow* sub = detail->MdiWindow())
                        sub->showMaximized();
            }};
}

} // namespace CSV_Import

// The declaration is kept by reference and must outlive the sheet. cells_ is bound to the grid
// here, so vsFlexGrid1 must already exist when the base constructor returns.
CSV_Sheet::CSV_Sheet(const CSV_Import::Staging_Declaration& declaration, QWidget* parent)
    : Staging_Sheet(declaration.name, {QStringLiteral("移　　動"), QStringLiteral("終　　了")}, 0, parent),
      declaration_(declaration), cells_(*vsFlexGrid1)
{
}

CSV_Sheet* CSV_Sheet::Find(const QString& name) { return Windows::Current<CSV_Sheet>(name); }

CSV_Sheet* CSV_Sheet::Open(const CSV_Import::Staging_Declaration& declaration, const CSV_Import::Mapping& mapping)
{
    if (Find(declaration.name))
        return nullptr;
    auto* sheet = new CSV_Sheet(declaration, MDIForm1::instance());
    Show_In_Main_Window(sheet);
    // On failure filled_ is still false, so Form_Unload makes no save offer for a grid that was
    // never filled.
    if (!sheet->Form_Load2(mapping)) {
        sheet->Unload();
        return nullptr;
    }
    return sheet;
}

void CSV_Sheet::Register(const QString& name, const CSV_Import::Staging_Routines& routines)
{
    // The lambda captures the name by value and finds the sheet at call time, so registering does
    // not need an open sheet.
    Register_Sheet(QString(), routines.unload, routines.resize2, {}, [name] { return Find(name); });
}

void CSV_Sheet::Make_Room()
{
    if (declaration_.target.make_room)
        declaration_.target.make_room(Name());
}

void CSV_Sheet::After_Close()
{
    if (declaration_.target.after_close)
        declaration_.target.after_close();
}

bool CSV_Sheet::Form_Load2(const CSV_Import::Mapping& mapping)
{
    mapping_ = mapping;
    const CSV_Reader::Lines file = CSV_Reader::Read_Lines(Declare1::CSV_File);
    if (!file.ok) {
        MsgBox(CSV_Import::Unreadable_File_Message(Declare1::CSV_File, file.error_text), Buttons::OK,
               QStringLiteral("注　意"));
        return false;
    }
    vsFlexGrid1->SetRowHeightMin(300);
    Set_vsF1_RTN(int(file.lines.size()));
    Read_CSV_RTN(file.lines);
    Set_LineNo_RTN();
    filled_ = true;
    return true;
}

void CSV_Sheet::Set_vsF1_RTN(int lines)
{
    // One row more than the lines, because row 0 is the header: 3 lines ask for 4 rows.
    Lay_Out_Grid(lines + 1, declaration_.columns ? declaration_.columns() : std::vector<Staging_Column>{},
                 declaration_.sort_header);
}

void CSV_Sheet::Read_CSV_RTN(const QStringList& lines)
{
    FlexGrid& g = *vsFlexGrid1;
    const int n = mapping_.field_count;
    bool skip = mapping_.skip_first;
    int r = 1;
    int fileLine = 1;   // where the line starts in the file (a quoted cell may hold line ends)
    for (const QString& line : lines) {
        const int at = std::exchange(fileLine, fileLine + 1 + CSV_Reader::Line_Ends_In(line));
        if (skip) {
            skip = false;
            continue;
        }
        // The row keeps its line of the file through sorts and moves, for
        // the messages that name it.
        g.SetTextMatrix(r, CSV_Moves::File_Line_Col, QString::number(at));
        const CSV_Import::Taken_Fields taken =
            CSV_Import::Take_Fields(CSV_Reader::Split_Line(line, n, CSV_Reader::Blanks::Kept), mapping_.fields);
        Grid_Row row(g, r);
        if (declaration_.read_line) {
            declaration_.read_line(row, taken, mapping_);
        } else {
            // Stops at the shorter of the two lists; a field that is missing or empty leaves its
            // cell as the layout made it.
            for (size_t t = 0; t < taken.size() && t < declaration_.target_columns.size(); ++t)
                if (taken[t] && !taken[t]->isEmpty())
                    row.Set_Text(declaration_.target_columns[t], *taken[t]);
        }
        ++r;
    }
}

void CSV_Sheet::Remove_Rows(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    vsFlexGrid1->RemoveItems(first, last);
    // Rows above the first removed one keep their numbers, so numbering restarts there; the swap
    // above makes first the smaller row.
    Set_LineNo_RTN(first);
}

bool CSV_Sheet::Move_Into(Staging_Moves::Detail_Target& target, const Block_Move& move)
{
    const auto block = Selected_Rows();
    if (!block)
        return false;
    const Staging_Moves::Result result = Staging_Moves::Move_Whole(
        target, [&](Staging_Moves::Detail_Target& t) { return move(cells_, block->first, block->second, t); });
    for (const QString& m : result.messages)
        MsgBox(m, Buttons::OK, QString());
    Remove_Taken_Rows(result.taken, 0);
    // The rows left for a figure that does not read are marked where they
    // now stand.
    for (const int i : result.refused) {
        // Refused rows carry their numbers from before the removal, so each shifts up by the taken
        // rows above it. With rows 2, 3 and 6 taken, refused row 5 has two before it and is now
        // row 3. The search needs taken in ascending order.
        const auto before = std::lower_bound(result.taken.begin(), result.taken.end(), i) - result.taken.begin();
        const int r = i - int(before);
        if (r >= 1 && r < vsFlexGrid1->Rows())
            vsFlexGrid1->SetCellBackColorRange(r, 1, r, vsFlexGrid1->Cols() - 1, Refused_Row_Color);
    }
    // Tested after the marking, so refused rows are coloured even when no row left the sheet.
    if (result.taken.empty())
        return false;
    Set_LineNo_RTN(result.taken.front());
    return true;
}

void CSV_Sheet::Move_Into_Detail_Screen(const Block_Move& move)
{
    Main002* detail = Main002::Instance();
    if (!detail)
        return;
    Detail_Screen_Target target(*detail);
    // When no row was taken, the totals, numbering and cursor of the detail screen stay as they
    // are.
    if (!Move_Into(target, move))
        return;
    detail->Goukei_Saikeisan();
    detail->Reset_LineNo();
    detail->Main002_Move_Last_Row();
}

void CSV_Sheet::Command1_Click(int Index)
{
    if (Index == 0) {
        if (declaration_.move)
            declaration_.move(*this);
    } else if (Index == 1) {
        Finish();
    }
}

void CSV_Sheet::Form_Unload(int&)
{
    Set_Open_Flag(0);
    // The offer reads the grid through cells_, so it comes before the sheet is dropped from the
    // window table.
    if (filled_)
        Offer_Save();
    Windows::Set_Current(Name(), nullptr);
}

void CSV_Sheet::Offer_Save()
{
    // Ends when the user declines, leaves the file dialog without a name, or a save succeeds. No
    // target from the extension step, or a failed write, leads back to the first question.
    for (;;) {
        if (MsgBox(QStringLiteral("CSVファイルを保存しますか？"), Buttons::OKCancel, QString()) != Answer::OK)
            return;
        FileRequest request;
        request.title = QStringLiteral("CSVファイルの保存");
        request.filter = QStringLiteral("CSVファイル(*.CSV)|*.CSV");
        request.folder = Declare1::CSV_Dir.isEmpty() ? Declare1::Data_Path : Declare1::CSV_Dir;
        const std::optional<QString> chosen = prompter().saveFile(request);
        if (!chosen || chosen->isEmpty())
            return;
        // The extension comes before the question about an existing file.
        const std::optional<QString> target =
            Save_Target::With_Extension(*chosen, QStringLiteral(".CSV"), request.title);
        if (!target)
            continue;
        const QString& path = *target;
        const CSV_Import::Save_Result saved =
            CSV_Import::Write_Saved_File(path, CSV_Import::Save_Text(cells_, declaration_));
        if (saved.error_number == 0) {
            MsgBox(QStringLiteral("保存が終了しました。"), Buttons::OK, QString());
            return;
        }
        const CSV_Import::Save_Message m = CSV_Import::Save_Failure_Message(path, saved);
        MsgBox(m.text, Buttons::OK, m.title);
        // The rows are still here: the save is offered again.
    }
}
