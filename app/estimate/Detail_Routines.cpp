#include "Main002.h"
#include "MOption1.h"
#include "SeleMast1.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/Controls.h"
#include "grid/FlexGrid.h"

#include <QAction>
#include <QMdiSubWindow>

#include <map>

namespace Detail_Routines {

namespace {

using Args = const QVariantList&;

void onScreen(const std::function<void(Main002&)>& f)
{
    if (Main002* w = Main002::Instance())
        f(*w);
}

void showMain002()
{
    if (Main002::Instance())
        return;
    MDIForm1* main = MDIForm1::instance();
    auto* w = new Main002(main);
    QObject::connect(w, &ob::forms::Form::unloaded, w, [w] {
        if (QMdiSubWindow* sub = w->MdiWindow())
            sub->deleteLater();
        w->deleteLater();
    });
    if (main && main->mdiArea()) {
        w->ShowInMdi(main->mdiArea());
        if (QMdiSubWindow* sub = w->MdiWindow())
            sub->showMaximized();
    } else {
        w->Show();
    }
}

// The detail grid as the master picker writes picked lines into it.
void Offer_Grid_To_Picker()
{
    SeleMast1_Detail& d = SeleMast1::Detail();
    d.Cells = []() -> std::unique_ptr<GridWindow::Cells> {
        Main002* w = Main002::Instance();
        return w ? std::make_unique<GridWindow::FlexCells>(*w->vsFlexGrid1) : nullptr;
    };
    d.Tick = [](int r, int c) {
        onScreen([&](Main002& w) { w.vsFlexGrid1->SetCellCheckedRange(r, c, r, c, ob::grid::Check::Checked); });
    };
    d.Reset_LineNo = [] { onScreen([](Main002& w) { w.Reset_LineNo(); }); };
    d.Move_Last_Row = [] { onScreen([](Main002& w) { w.Main002_Move_Last_Row(); }); };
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
    RegisterVoid(QStringLiteral("Main002.Set_Col_Widths"), [](Args a) {
        onScreen([&](Main002& w) {
            for (const QVariant& c : a.value(0).toList())
                w.vsFlexGrid1->SetColWidth(c.toInt(), a.value(1).toInt());
        });
    });
    RegisterVoid(Routine_Names::Main002_Set_FixedCols,
                 [](Args a) { onScreen([&](Main002& w) { w.vsFlexGrid1->SetFixedCols(a.value(0).toInt()); }); });
    RegisterVoid(Routine_Names::Main002_Set_from_Dentaku, [](Args) { onScreen([](Main002& w) { w.Set_from_Dentaku(); }); });
    Register(Routine_Names::Main002_Group_Allowed, [](Args) {
        bool allowed = true;
        onScreen([&](Main002& w) { allowed = w.Group_Allowed(); });
        return QVariant(allowed);
    });
    RegisterVoid(QStringLiteral("Main002_AddItem"), [](Args) { onScreen([](Main002& w) { w.Main002_AddItem(); }); });
    RegisterVoid(QStringLiteral("Main002_RemoveItem"), [](Args) { onScreen([](Main002& w) { w.Main002_RemoveItem(); }); });
    RegisterVoid(QStringLiteral("Main002_Set_Clipboard"),
                 [](Args a) { onScreen([&](Main002& w) { w.Main002_Set_Clipboard(a.value(0).toInt()); }); });
    RegisterVoid(QStringLiteral("Main002_Get_Clipboard"), [](Args) { onScreen([](Main002& w) { w.Main002_Get_Clipboard(); }); });
    RegisterVoid(QStringLiteral("Main002_Array"), [](Args) { onScreen([](Main002& w) { w.Main002_Array(); }); });
    RegisterVoid(QStringLiteral("Main002_Sort_RTN"), [](Args a) {
        onScreen([&](Main002& w) { w.Main002_Sort_RTN(a.value(0).toString(), a.value(1).toInt()); });
    });
    RegisterVoid(QStringLiteral("Main002_Move_First_Row"), [](Args) { onScreen([](Main002& w) { w.Main002_Move_First_Row(); }); });
    RegisterVoid(QStringLiteral("Main002_Move_Last_Row"), [](Args) { onScreen([](Main002& w) { w.Main002_Move_Last_Row(); }); });
    Register(Routine_Names::Main002_Search_Last_Row, [](Args) {
        int last = 1;
        onScreen([&](Main002& w) { w.Main002_Search_Last_Row(last); });
        return QVariant(last);
    });
    RegisterVoid(Routine_Names::MOption1_ShowModal, [](Args) {
        if (Declare1::MOption1_FLG == 1)
            return;
        MOption1 dialog(MDIForm1::instance());
        dialog.ShowModal();
    });

    Main002Hooks::Check_mnuOGroup = [](bool on) {
        if (MDIForm1* m = MDIForm1::instance())
            if (QAction* a = m->Item(QStringLiteral("mnuOGroup")))
                a->setChecked(on);
    };
    Main002Hooks::Enable_TreeView1 = [](bool on) {
        if (MDIForm1* m = MDIForm1::instance(); m && m->TreeView1)
            m->TreeView1->setEnabled(on);
    };
    Main002Hooks::Show_PopM1 = [](const QPoint& at) {
        if (MDIForm1* m = MDIForm1::instance())
            if (QMenu* menu = m->Menu(QStringLiteral("PopM1_mnuFile")))
                ob::forms::PopupMenu(menu, at);
    };
    Main002Hooks::Resize2 = [](const QString& form, double top, double height) {
        static const std::map<QString, QString> resize = {
            {QStringLiteral("SeleMast1"), Routine_Names::SeleMast1_SeleMast1_Resize2},
            {QStringLiteral("Work1"), Routine_Names::Work1_Work1_Resize2},
            {QStringLiteral("Work2"), Routine_Names::Work2_Work2_Resize2},
            {QStringLiteral("Work3"), Routine_Names::Work3_Work3_Resize2},
            {QStringLiteral("Work12"), Routine_Names::Work12_Work12_Resize2},
            {QStringLiteral("Work13"), Routine_Names::Work13_Work13_Resize2}};
        if (auto it = resize.find(form); it != resize.end())
            Routines::Call(it->second, {top, height});
    };
    Main002Hooks::Unload_Form = [](const QString& form) {
        static const std::map<QString, QString> unload = {
            {QStringLiteral("SeleMast1"), Routine_Names::SeleMast1_Unload},
            {QStringLiteral("Work1"), Routine_Names::Work1_Unload},
            {QStringLiteral("Work2"), Routine_Names::Work2_Unload},
            {QStringLiteral("Work3"), Routine_Names::Work3_Unload},
            {QStringLiteral("Work12"), Routine_Names::Work12_Unload},
            {QStringLiteral("Work13"), Routine_Names::Work13_Unload}};
        if (auto it = unload.find(form); it != unload.end())
            Routines::Call(it->second);
    };
}

} // namespace Detail_Routines
