/*
 * Works on the program's windows by name, through one table that ties a name to its open flag and
 * its show and unload routines. The helpers look a name up with Find, read or set the flag, and
 * leave showing and unloading to the routines registered in Routines, so the windows' classes need
 * not be known here. Apart from the table, a map holds the current window of a name made for one
 * showing. The rest places windows in the main window's client area and registers the routines
 * they offer.
 */
#include "Windows.h"

#include "Declare1.h"
#include "RoutineNames.h"
#include "MDIForm1.h"
#include "Routines.h"

#include "forms/EventGuard.h"
#include "forms/Form.h"
#include "forms/Units.h"
#include "forms/Runtime.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace Windows {

// The rows hold pointers, so a flag read through the table is the variable in Declare1 itself, not
// a copy. The row order counts: Unload_All follows it for the windows it does not place itself.
const std::vector<Window>& All()
{
    using namespace Routine_Names;
    using namespace Declare1;
    static const std::vector<Window> all{
        {QStringLiteral("SeleM1"), &SeleM1_FLG, &SeleM1_Show, &SeleM1_Unload},
        {QStringLiteral("Main001"), &Main001_FLG, &Main001_Show, &Main001_Unload},
        {QStringLiteral("Main002"), &Main002_FLG, &Main002_Show, &Main002_Unload},
        {QStringLiteral("Main003"), &Main003_FLG, &Main003_Show, &Main003_Unload},
        {QStringLiteral("KKyaku1"), &KKyaku1_FLG, &KKyaku1_Show, &KKyaku1_Unload},
        {QStringLiteral("SeleMast1"), &SeleMast1_FLG, &SeleMast1_Show, &SeleMast1_Unload},
        {QStringLiteral("EditMast1"), &EditMast1_FLG, &EditMast1_Show, &EditMast1_Unload},
        {QStringLiteral("Mitumori1"), &Mitumori1_FLG, &Mitumori1_Show, &Mitumori1_Unload},
        {QStringLiteral("Jikkou1"), &Jikkou1_Open_flg, &Jikkou1_Show, &Jikkou1_Unload},
        {QStringLiteral("PFont1"), &PFont1_Open_flg, &PFont1_Show, &PFont1_Unload},
        {QStringLiteral("Work1"), &Work1_FLG, &Work1_Show, &Work1_Unload},
        {QStringLiteral("Work2"), &Work2_FLG, nullptr, &Work2_Unload},
        {QStringLiteral("Work3"), &Work3_FLG, nullptr, &Work3_Unload},
        {QStringLiteral("Work4"), &Work4_FLG, nullptr, &Work4_Unload},
        {QStringLiteral("Work5"), &Work5_FLG, nullptr, &Work5_Unload},
        {QStringLiteral("Work12"), &Work12_FLG, &Work12_Show, &Work12_Unload},
        {QStringLiteral("Work13"), &Work13_FLG, &Work13_Show, &Work13_Unload},
        {QStringLiteral("User1"), &User1_FLG, nullptr, nullptr},
        {QStringLiteral("MOption1"), &MOption1_FLG, nullptr, nullptr},
        {QStringLiteral("SOption1"), &SOption1_FLG, nullptr, nullptr},
        {QStringLiteral("EditTanni"), &EditTanni_FLG, nullptr, nullptr},
        {QStringLiteral("NewMast1"), &NewMast1_FLG, nullptr, nullptr},
        {QStringLiteral("DelMast1"), &DelMast1_FLG, nullptr, nullptr},
        {QStringLiteral("ChaMast1"), &ChaMast1_FLG, nullptr, nullptr},
        {QStringLiteral("Dentaku"), &Dentaku_Open_flg, nullptr, nullptr},
        {QStringLiteral("PProgress"), &PProgress_Open_flg, nullptr, nullptr},
        {QStringLiteral("PrevWindow"), &PrevWindow_Open_flg, nullptr, &PrevWindow_Unload},
        {QStringLiteral("Print01"), &Print01_Open_flg, nullptr, nullptr},
        {QStringLiteral("Print02"), &Print02_Open_flg, nullptr, nullptr},
        {QStringLiteral("Print03"), &Print03_Open_flg, nullptr, nullptr},
        {QStringLiteral("Print04"), &Print04_Open_flg, nullptr, nullptr},
    };
    return all;
}

const Window* Find(const QString& name)
{
    for (const Window& w : All())
        if (w.name == name)
            return &w;
    return nullptr;
}

// Any value but 0 counts as open, so a window kept hidden with 2 is open here though Is_Shown
// denies it.
bool Is_Open(const QString& name)
{
    const Window* w = Find(name);
    return w && *w->open_flag != 0;
}

// False for an unknown name, for a row without a show routine (such as Work2) and for a routine
// not registered at the moment.
bool Show(const QString& name)
{
    const Window* w = Find(name);
    return w && w->show && Routines::Call(*w->show);
}

bool Unload(const QString& name)
{
    const Window* w = Find(name);
    return w && w->unload && Routines::Call(*w->unload);
}

bool Unload_All()
{
    // These three names are looked up without a check for nullptr, so their rows must stay in the
    // table.
    std::vector<const Window*> order{Find(QStringLiteral("Main002")), Find(QStringLiteral("Main001"))};
    for (const Window& w : All())
        if (w.name != QLatin1String("Main002") && w.name != QLatin1String("Main001") && w.name != QLatin1String("SeleM1"))
            order.push_back(&w);
    order.push_back(Find(QStringLiteral("SeleM1")));
    for (const Window* w : order) {
        // The flag is read when the window's turn comes, not when the list is made, since an
        // earlier unload may have closed this window too. An open window without a registered
        // unload routine is passed over and does not stop the round.
        if (*w->open_flag == 0 || !w->unload || !Routines::Has(*w->unload))
            continue;
        Routines::Call(*w->unload);
        ob::forms::DoEvents();
        if (*w->open_flag != 0)
            return false;
    }
    return true;
}

// Windows missing from this list, Work4 and Work5 among them, give false even while they are open.
bool Resize2(const QString& name, double top, double height)
{
    using namespace Routine_Names;
    static const std::pair<const char*, const QString*> sharing[] = {
        {"SeleMast1", &SeleMast1_SeleMast1_Resize2}, {"Work1", &Work1_Work1_Resize2},   {"Work2", &Work2_Work2_Resize2},
        {"Work3", &Work3_Work3_Resize2},             {"Work12", &Work12_Work12_Resize2}, {"Work13", &Work13_Work13_Resize2}};
    for (const auto& [window, routine] : sharing)
        if (name == QLatin1String(window))
            return Routines::Call(*routine, {top, height});
    return false;
}

void Unload_If_Open(const QString& name)
{
    if (Is_Open(name))
        Unload(name);
}

bool Is_Shown(const QString& name)
{
    const Window* w = Find(name);
    return w && *w->open_flag == 1;
}

bool Any_Shown(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (Is_Shown(QString::fromLatin1(name)))
            return true;
    return false;
}

void Unload_If_Shown(const QString& name)
{
    if (Is_Shown(name))
        Unload(name);
}

int* Open_Flag(const QString& name)
{
    const Window* w = Find(name);
    return w ? w->open_flag : nullptr;
}

void Mark_Shown(const QString& name)
{
    if (int* flag = Open_Flag(name))
        *flag = 1;
}

// With 2 in the flag, Unload_If_Open still unloads the window, while Unload_If_Shown leaves it
// alone.
void Mark_Kept_Hidden(const QString& name)
{
    if (int* flag = Open_Flag(name))
        *flag = 2;
}

namespace {
// The QPointer turns null when its window is deleted, so an entry left behind yields nullptr from
// Current rather than a dangling pointer.
QHash<QString, QPointer<ob::forms::Form>>& Current_Windows()
{
    static QHash<QString, QPointer<ob::forms::Form>> windows;
    return windows;
}
} // namespace

// Replacing or removing an entry does not delete the window it held; the map owns nothing.
void Set_Current(const QString& name, ob::forms::Form* window)
{
    if (window)
        Current_Windows().insert(name, window);
    else
        Current_Windows().remove(name);
}

ob::forms::Form* Current(const QString& name) { return Current_Windows().value(name).data(); }

void Show_Child(ob::forms::Form& window) { MDIForm1::Show_Child(window); }

void Place_Upper_Part(ob::forms::Form& window, int share, int parts)
{
    QMdiSubWindow* sub = window.MdiWindow();
    if (!sub || !sub->mdiArea())
        return;
    // Measures the viewport, the area in which the child windows lie. With a height of 600 pixels
    // at 15 twips each, share 2 of 3 parts gives 9000 / 3 * 2 = 6000 twips, or 400 pixels. parts
    // must not be 0.
    const QSize area = sub->mdiArea()->viewport()->size();
    const float clientH = float(ob::forms::pixelsToTwips(area.height()));
    // Leaves the maximised or minimised state first, because the geometry set next is meant for
    // the normal state.
    sub->showNormal();
    sub->setGeometry(0, 0, area.width(), ob::forms::twipsToPixels(clientH / float(parts) * float(share)));
}

QWidget* Main_Parent() { return MDIForm1::instance(); }

// The window must have been made with new, as its unloading ends in deletion. The connection is
// made before the window is shown, so an unload during the showing is met as well.
void Show_Child_Once(ob::forms::Form* window, bool maximized)
{
    QObject::connect(window, &ob::forms::Form::unloaded, window,
                     ob::forms::guardedSlot(window->Name(), QStringLiteral("Form_Unload"), [window] {
                         // Both deletions wait for the event loop, since this runs inside a signal
                         // of the window itself, whose code still has to return. The frame exists
                         // when the window was shown in the main window's area.
                         if (QMdiSubWindow* sub = window->MdiWindow())
                             sub->deleteLater();
                         window->deleteLater();
                     }));
    MDIForm1* main = MDIForm1::instance();
    if (main && main->mdiArea()) {
        window->ShowInMdi(main->mdiArea());
        if (QMdiSubWindow* sub = window->MdiWindow(); sub && maximized)
            sub->showMaximized();
    } else {
        window->Show();
    }
}

// The routines are copied out of the table, so it may be a temporary. A name already registered
// gets the new routine.
void Register_Routines(const Routine_Table& table)
{
    for (const auto& [name, fn] : table)
        Routines::RegisterVoid(name, fn);
}

void Register_Grid_Routines(const QString& window, GridWindow::Roles roles,
                            std::function<GridWindow::Commands*()> commands)
{
    using GridWindow::Role;
    // A role has to stand in this list to be registered; one that is merely set in `roles` is
    // ignored.
    const Role all[] = {Role::AddItem,  Role::RemoveItem,     Role::Set_Clipboard, Role::Get_Clipboard,  Role::Array,
                        Role::Sort_RTN, Role::Move_First_Row, Role::Move_Last_Row, Role::Search_Last_Row};
    for (Role role : all) {
        if (!roles.Has(role))
            continue;
        // The lambda keeps `commands`, not its result, and asks again at each call. The routines
        // can therefore be registered before the window exists and stay callable after it is gone.
        Routines::Register(window + u'_' + GridWindow::Role_Name(role), [role, commands](const QVariantList& a) {
            GridWindow::Commands* c = commands();
            // Handled apart from the other roles because it gives a value back; the caller gets
            // row 1 when there is no grid to ask.
            if (role == Role::Search_Last_Row)
                return QVariant(c ? c->Search_Last_Row() : 1);
            // value() gives an invalid QVariant for an argument that was not passed, so roles
            // without arguments can be called with an empty list.
            if (c)
                GridWindow::Run(*c, role, a.value(0), a.value(1));
            return QVariant();
        });
    }
}

} // namespace Windows
