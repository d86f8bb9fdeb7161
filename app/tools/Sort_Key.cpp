/*
 * Connects the six-key dialog to the grid window that is active. The key names come from the
 * layout that Declare1's window name and modes give; a sort reads that state again, finds the
 * window's command interface, has the keys copied into the hidden columns and passes their count
 * to the window. The checks up to the grid lookup end the sort silently, before the grid is
 * changed.
 */
#include "Sort_Key.h"

#include "Declare1.h"
#include "GridCommands.h"
#include "MDIForm1.h"
#include "Modu1.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "SortKeyTable.h"

#include "grid/FlexGrid.h"

#include <QComboBox>

Sort_Key::Sort_Key(QWidget* parent) : Sort_Key_Dialog(QStringLiteral("Sort_Key"), {6960, 150, 90, {1530, 2820, 4080}}, parent)
{
    // Titled as its frame is: a window without a title names nothing in the
    // window list.
    SetCaption(QStringLiteral("ソート Key の 選択"));
}

void Sort_Key::Set_Key_List_RTN()
{
    using namespace Declare1;
    QStringList names;
    for (const Sort_Keys::Entry& e : Sort_Keys::Entries(Sort_Keys::List_Layout(Active_Form, Sekisan_Mode, Work_Mode, Mast_Mode)))
        names << e.name;
    Fill_Key_Lists(names);
}

void Sort_Key::Sort_RTN(const QString& Shori_flg)
{
    using namespace Declare1;
    const QString layout = Sort_Keys::Copy_Layout(Active_Form, Sekisan_Mode, Work_Mode, Mast_Mode);
    if (layout.isEmpty())
        return;
    if (Combo1(0).currentText().trimmed().isEmpty())
        return;
    // The target is the active window of that name.
    QWidget* window = Modu1::Get_ActiveForm();
    // Active_Form is a stored name and may differ from the window that is active now; the layout
    // chosen from it would then not fit that window's columns.
    if (!window || window->objectName() != Active_Form)
        return;
    GridWindow::Commands* target = GridWindow::Commands_Of(window);
    ob::grid::FlexGrid* grid = target ? target->Grid() : nullptr;
    if (!grid)
        return;
    target->Array();
    // Read after Array(), because a change of rows there would make an earlier number stale.
    const int Last_Row = target->Search_Last_Row();
    Sort_Keys::Cells cells{[grid](int r, int c) { return grid->TextMatrix(r, c); },
                           [grid](int r, int c) { return grid->ValueMatrix(r, c); },
                           [grid](int r, int c, const QString& t) { grid->SetTextMatrix(r, c, t); }};
    const int Count = Sort_Keys::Copy(layout, Box_Texts(), Last_Row, cells);
    if (Count <= 0)
        return;
    // Count limits the sort to the columns just written.
    target->Sort_RTN(Shori_flg, Count);
}

void Sort_Key::Register_Routines()
{
    Routines::RegisterVoid(Routine_Names::Sort_Key_ShowModal, [](const QVariantList&) {
        Sort_Key dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
}
