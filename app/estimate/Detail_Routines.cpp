/*
 * Makes the detail screen Main002 reachable by routine name and through callbacks, so that callers
 * need no pointer to it. Register() first gives the master picker its access to the detail grid,
 * then enters the named routines. Each of these looks the screen up when it is called, not when it
 * is registered, so registration can come before the screen exists. Without a screen most of them
 * simply do nothing.
 */
#include "Main002.h"
#include "MOption1.h"
#include "SeleMast1.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "Windows.h"

#include "forms/Controls.h"
#include "grid/FlexGrid.h"

#include <QMdiSubWindow>

namespace Detail_Routines {

namespace {

using Args = const QVariantList&;

// Runs the function on the current screen. The lookup is repeated on each call, so no registered
// callback holds a pointer to a screen that has since gone. Without a screen the function is
// skipped and the caller gets no sign of it.
void onScreen(const std::function<void(Main002&)>& f)
{
    if (Main002* w = Main002::Instance())
        f(*w);
}

void showMain002()
{
    // An existing screen is left as it is, so a repeated show request never makes a second one.
    if (Main002::Instance())
        return;
    Windows::Show_Child_Once(new Main002(MDIForm1::instance()), true);
}

// The detail grid as the master picker writes picked lines into it.
void Offer_Grid_To_Picker()
{
    SeleMast1_Detail& d = SeleMast1::Detail();
    // Gives null when there is no screen, so the result has to be tested before cells are written
    // through it.
    d.Cells = []() -> std::unique_ptr<GridWindow::Cells> {
        Main002* w = Main002::Instance();
        return w ? std::make_unique<GridWindow::FlexCells>(*w->vsFlexGrid1) : nullptr;
    };
    d.Tick = [](int r, int c) {
        onScreen([&](Main002& w) { w.vsFlexGrid1->SetCellCheckedRange(r, c, r, c, ob::grid::Check::Checked); });
    };
    d.Reset_LineNo = [] { onScreen([](Main002& w) { w.Reset_LineNo(); }); };
    d.Move_Last_Row = [] { onScreen([](Main002& w) { w.Main002_Move_Last_Row(); }); };
    // Goes through the routine name, which is looked up at the call; it can therefore be set here
    // before Register() enters that name.
    d.Maximize = [] { Routines::Call(Routine_Names::Main002_Maximize); };
}

} // namespace

void Register()
{
    using Routines::Register;
    using Routines::RegisterVoid;
    Offer_Grid_To_Picker();
    RegisterVoid(Routine_Names::Main002_Show, [](Args) { showMain002(); });
    RegisterVoid(Routine_Names::Main002_Unload, [](Args) { onScreen([](Main002& w) { w.Unload(); }); });
    RegisterVoid(Routine_Names::Main002_Maximize, [](Args) {
        onScreen([](Main002& w) {
            if (QMdiSubWindow* sub = w.MdiWindow())
                sub->showMaximized();
        });
    });
    RegisterVoid(Routine_Names::Main002_Main002_Up_Kaisou, [](Args) { onScreen([](Main002& w) { w.Main002_Up_Kaisou(); }); });
    // value(0) gives an empty QVariant when the argument is missing, so here the key becomes an
    // empty string; in the routines below a missing number becomes 0 and a missing flag false.
    RegisterVoid(Routine_Names::Main002_Main002_Tree_Click,
                 [](Args a) { onScreen([&](Main002& w) { w.Main002_Tree_Click(a.value(0).toString()); }); });
    RegisterVoid(Routine_Names::Main002_Main002_Resize,
                 [](Args a) { onScreen([&](Main002& w) { w.Main002_Resize(a.value(0).toString()); }); });
    RegisterVoid(Routine_Names::Main002_Main002_Set_vsF1_Zaiseki,
                 [](Args) { onScreen([](Main002& w) { w.Main002_Set_vsF1_Zaiseki(); }); });
    RegisterVoid(Routine_Names::Main002_Zaiseki_Table_RTN,
                 [](Args) { onScreen([](Main002& w) { w.Zaiseki_Table_RTN(); }); });
    RegisterVoid(Routine_Names::Main002_Set_Data_RTN2_Zaiseki,
                 [](Args) { onScreen([](Main002& w) { w.Set_Data_RTN2_Zaiseki(); }); });
    RegisterVoid(Routine_Names::Main002_Clear_Grid, [](Args) { onScreen([](Main002& w) { w.vsFlexGrid1->Clear(); }); });
    RegisterVoid(Routine_Names::Main002_Select_Cell, [](Args a) {
        onScreen([&](Main002& w) { w.vsFlexGrid1->Select(a.value(0).toInt(), a.value(1).toInt()); });
    });
    RegisterVoid(Routine_Names::Main002_Set_Group_Color, [](Args) { onScreen([](Main002& w) { w.Set_Group_Color(); }); });
    RegisterVoid(Routine_Names::Main002_Set_Shiire_Visible,
                 [](Args a) { onScreen([&](Main002& w) { w.Set_Shiire_Visible(a.value(0).toBool()); }); });
    RegisterVoid(Routine_Names::Main002_Set_FixedCols,
                 [](Args a) { onScreen([&](Main002& w) { w.vsFlexGrid1->SetFixedCols(a.value(0).toInt()); }); });
    RegisterVoid(Routine_Names::Main002_Set_from_Dentaku, [](Args) { onScreen([](Main002& w) { w.Set_from_Dentaku(); }); });
    // Entered with Register() because the caller needs the answer. With no screen the preset true
    // stands, so grouping counts as allowed.
    Register(Routine_Names::Main002_Group_Allowed, [](Args) {
        bool allowed = true;
        onScreen([&](Main002& w) { allowed = w.Group_Allowed(); });
        return QVariant(allowed);
    });
    // The grid commands ("Main002_AddItem" ... "Main002_Search_Last_Row") on the screen shown.
    Windows::Register_Grid_Routines(QStringLiteral("Main002"), GridWindow::Roles::All(),
                                    []() -> GridWindow::Commands* { return Main002::Instance(); });
    Windows::Register_Modal<MOption1>(Routine_Names::MOption1_ShowModal, QStringLiteral("MOption1"));
}

} // namespace Detail_Routines
