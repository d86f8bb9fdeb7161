/*
 * Carries the records of an exchange file through a staging grid: Open reads and checks the file
 * before a sheet exists, Loaded fills the grid, Move hands selected rows to the detail screen, and
 * Form_Unload writes the rows left back to the file. The records stay unchanged in contents_; a
 * grid row only holds its record's index in the last column, so sorting and removing touch the
 * grid alone.
 */
#include "ExchangeSheet.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "Main002.h"
#include "StagingRows.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QMdiSubWindow>

#include <algorithm>

using namespace ob::forms;
using ob::grid::FlexGrid;


// file_ is the sheet's own copy of the path, so closing rewrites the file that was read even if
// Read_File has changed since.
Exchange_Sheet::Exchange_Sheet(const QString& name, Exchange_File::Kind kind, Exchange_File::Contents contents,
                               const QStringList& buttons, QWidget* parent)
    : Staging_Sheet(name, buttons, 1, parent), file_(Declare1::Read_File), kind_(kind), contents_(std::move(contents))
{
}

void Exchange_Sheet::Open(Exchange_File::Kind kind,
                          const std::function<Exchange_Sheet*(Exchange_File::Contents, QWidget*)>& make)
{
    Main002* detail = Main002::Instance();
    if (!detail)
        return;
    // One ok flag answers for both the parse and the check that the rows can be shown whole; on
    // failure no sheet is made, so nothing can rewrite the file.
    Exchange_File::Contents c =
        Staging_Rows::Shown_Whole(kind, Exchange_File::Read(kind, Declare1::Read_File), Declare1::Read_File);
    if (!c.ok) {
        MsgBox(c.message, Buttons::OK, QStringLiteral("注　意"));
        return;
    }
    Show_In_Main_Window(make(std::move(c), MDIForm1::instance()));
}

void Exchange_Sheet::Loaded()
{
    vsFlexGrid1->SetRowHeightMin(300);
    Set_vsF1_RTN();
}

// Counted from the grid's width, so it holds only once Lay_Out_Grid has set the columns.
int Exchange_Sheet::recordColumn() const { return vsFlexGrid1->Cols() - 1; }

void Exchange_Sheet::Set_vsF1_RTN()
{
    FlexGrid& g = *vsFlexGrid1;
    std::vector<Staging_Column> columns;
    for (const Column& c : Layout())
        columns.push_back({QString::fromUtf16(c.header), c.width,
                           c.centred ? Staging_Cell::Centred_Text : Staging_Cell::Text});
    const int visible = int(columns.size());
    // Row 0 is the header and column 0 the row number: three records need four rows, and record 0
    // fills row 1 from column 1 on.
    Lay_Out_Grid(int(contents_.records.size()) + 1, columns, QStringLiteral("ソート_%1"));
    for (int i = 0; i < int(contents_.records.size()); ++i) {
        const QStringList cells = Staging_Rows::Sheet_Cells(kind_, contents_.records[i]);
        for (int c = 0; c < std::min<int>(visible, cells.size()); ++c)
            g.SetTextMatrix(i + 1, c + 1, cells[c]);
        g.SetTextMatrix(i + 1, recordColumn(), QString::number(i));
    }
    // Set only after the last record has its row; an exception in the loop leaves it false, and
    // Form_Unload then keeps its hands off the file.
    complete_ = true;
    Set_LineNo_RTN();
}

int Exchange_Sheet::recordOfRow(int row) const { return vsFlexGrid1->TextMatrix(row, recordColumn()).toInt(); }

std::vector<const Exchange_File::Record*> Exchange_Sheet::Rows_In_Order() const
{
    // The pointers lead into contents_.records and hold only while the sheet lives and that vector
    // is not changed.
    std::vector<const Exchange_File::Record*> rows;
    for (int r = 1; r < vsFlexGrid1->Rows(); ++r)
        rows.push_back(&contents_.records.at(recordOfRow(r)));
    return rows;
}

void Exchange_Sheet::Move(const Move_Function& move)
{
    Main002* detail = Main002::Instance();
    const auto block = Selected_Rows();
    if (!detail || !block)
        return;
    // The sheet's rows in grid order, so the moves read them as shown.
    std::vector<Exchange_File::Record> shown;
    for (const Exchange_File::Record* r : Rows_In_Order())
        shown.push_back(*r);
    Detail_Screen_Target target(*detail);
    // Grid rows count from 1, shown from 0: a selection of rows 3 to 5 goes to the move as 2 to 4.
    const Staging_Moves::Result result = Staging_Moves::Move_Whole(
        target, [&](Staging_Moves::Detail_Target& t) { return move(shown, block->first - 1, block->second - 1, t); });
    for (const QString& m : result.messages)
        MsgBox(m, Buttons::OK, QString());
    Remove_Taken_Rows(result.taken, 1);
    // Messages are told even when nothing moved, but totals and line numbers need renewing only
    // after a move.
    if (result.taken.empty())
        return;
    Set_LineNo_RTN();
    detail->Goukei_Saikeisan();
    detail->Reset_LineNo();
    detail->Main002_Move_Last_Row();
}

void Exchange_Sheet::Form_Unload(int&)
{
    Set_Open_Flag(0);
    if (!complete_)
        return;   // a sheet that was never filled whole leaves its file alone
    // The rows are written in grid order, so a sorted sheet leaves a sorted file. Cancel is not
    // touched: a failed rewrite is told and the sheet still closes.
    QString message;
    if (!Exchange_File::Rewrite(file_, Rows_In_Order(), contents_.tail, &message))
        MsgBox(message, Buttons::OK, QStringLiteral("注　意"));
}
