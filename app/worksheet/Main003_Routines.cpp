/*
 * Makes the worksheet window and its selection dialog callable by routine name. Each worksheet
 * routine looks up the open window when it is called, not when it is registered, so registration
 * can come before any window exists. The dialog starts the worksheet through a hook that is set
 * here as well.
 */
#include "Main003.h"
#include "SOption1.h"

#include "Declare1.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "Windows.h"

#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "grid/FlexGrid.h"

#include <QMdiSubWindow>
#include <QMenu>

namespace {

using Args = const QVariantList&;

// Without an open worksheet the call is silently dropped, so callers get no sign that nothing
// happened.
void onWorksheet(const std::function<void(Main003&)>& f)
{
    if (Main003* w = Main003::Instance())
        f(*w);
}

void showMain003()
{
    if (Main003::Instance())
        return;
    Windows::Show_Child_Once(new Main003(Windows::Main_Parent()), true);
}

} // namespace

void Main003::Register_Routines()
{
    using Routines::RegisterVoid;
    RegisterVoid(Routine_Names::Main003_Show, [](Args) { showMain003(); });
    RegisterVoid(Routine_Names::Main003_Unload, [](Args) { onWorksheet([](Main003& w) { w.Unload(); }); });
    // value(0) yields an invalid QVariant when the argument is left out, which becomes an empty
    // string here and 0 in the integer routines.
    RegisterVoid(Routine_Names::Main003_Form_Load2,
                 [](Args a) { onWorksheet([&](Main003& w) { w.Form_Load2(a.value(0).toString()); }); });
    RegisterVoid(Routine_Names::Main003_Main003_OutPut_CSV, [](Args) { onWorksheet([](Main003& w) { w.Main003_OutPut_CSV(); }); });
    RegisterVoid(Routine_Names::Main003_Set_from_Dentaku, [](Args) { onWorksheet([](Main003& w) { w.Set_from_Dentaku(); }); });
    RegisterVoid(Routine_Names::Main003_Shoukei_Keisan, [](Args) { onWorksheet([](Main003& w) { w.Main003_Shoukei_Keisan(); }); });
    RegisterVoid(QStringLiteral("Main003_AddItem"), [](Args) { onWorksheet([](Main003& w) { w.Main003_AddItem(); }); });
    RegisterVoid(QStringLiteral("Main003_RemoveItem"), [](Args) { onWorksheet([](Main003& w) { w.Main003_RemoveItem(); }); });
    RegisterVoid(QStringLiteral("Main003_Set_Clipboard"),
                 [](Args a) { onWorksheet([&](Main003& w) { w.Main003_Set_Clipboard(a.value(0).toInt()); }); });
    RegisterVoid(QStringLiteral("Main003_Get_Clipboard"), [](Args) { onWorksheet([](Main003& w) { w.Main003_Get_Clipboard(); }); });
    RegisterVoid(QStringLiteral("Main003_Array"), [](Args) { onWorksheet([](Main003& w) { w.Main003_Array(); }); });
    RegisterVoid(QStringLiteral("Main003_Sort_RTN"), [](Args a) {
        onWorksheet([&](Main003& w) { w.Main003_Sort_RTN(a.value(0).toString(), a.value(1).toInt()); });
    });
    RegisterVoid(QStringLiteral("Main003_Move_First_Row"), [](Args) { onWorksheet([](Main003& w) { w.Main003_Move_First_Row(); }); });
    RegisterVoid(QStringLiteral("Main003_Move_Last_Row"), [](Args) { onWorksheet([](Main003& w) { w.Main003_Move_Last_Row(); }); });
    RegisterVoid(Routine_Names::SOption1_ShowModal, [](Args) {
        if (Windows::Is_Shown(QStringLiteral("SOption1")))
            return;
        SOption1 dialog(Windows::Main_Parent());
        dialog.ShowModal();
    });
    // SOption1 calls this after OK. The window has to be shown first, because Form_Load2 is
    // reached only through Instance(). If a worksheet is already open, no second one is made and
    // the open one is loaded again.
    SOption1::Open_Worksheet = [] {
        showMain003();
        onWorksheet([](Main003& w) { w.Form_Load2(QStringLiteral("data_all")); });
    };
}
