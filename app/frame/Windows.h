// Every window of the program, once: its name, the open flag it keeps in
// Declare1 while it is loaded, and the routines that show and unload it.
// Is_Open reads the flag; Show and Unload run the window's routines, and do
// nothing (false) for a window that is not built yet.
//
// The one way a window of which the program holds one is made and reached:
// Single<T>() makes it on first use and again once it is gone (its frame in
// the main window goes with the main window), Existing<T>() gives it only
// while it is there; Register_Routines puts a window's routines under their
// names.
#pragma once

#include "GridCommands.h"

#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QWidget;

namespace ob::forms {
class Form;
}

namespace Windows {

struct Window {
    QString name;
    int* open_flag;       // 0 unloaded; 1 shown (SeleM1: 2 loaded but hidden)
    const QString* show;  // nullptr: the window is shown modal by a command of its own
    const QString* unload;
};

const std::vector<Window>& All();
const Window* Find(const QString& name);

bool Is_Open(const QString& name);
bool Show(const QString& name);
bool Unload(const QString& name);
// Unloads the window when it is open.
void Unload_If_Open(const QString& name);
// The program end's closing of the windows: every open window of the table
// that has an unload routine is unloaded through it, with its own save
// questions, and pending events run after each: the detail screen and the
// header first (they close what depends on them), the estimate list last,
// the others in table order. The first window that is still open after its
// unload (its save failed or the user kept it) stops the round: false.
bool Unload_All();
// Places a window that shares the client area below the detail entry
// (top, height in twips) by its routine "<Window>.<Window>_Resize2"; false
// for one that does not (or is not built).
bool Resize2(const QString& name, double top, double height);
// True while the window's open flag is 1 (shown; SeleM1 kept hidden is 2).
bool Is_Shown(const QString& name);
// True while any of the windows is shown.
bool Any_Shown(std::initializer_list<const char*> names);
// Unloads the window while its flag is 1.
void Unload_If_Shown(const QString& name);
// The window's open flag (nullptr for a name the table does not hold).
int* Open_Flag(const QString& name);
// A loaded window shown again, or kept loaded but hidden (the estimate list
// while an estimate is open): its flag becomes 1 or 2. The window's own
// load and unload set 1 and 0.
void Mark_Shown(const QString& name);
void Mark_Kept_Hidden(const QString& name);

// ---- Making and reaching the program's windows ------------------------------

namespace detail {
// Where the program's one window of class T is kept.
template <class T>
QPointer<T>& Held()
{
    static QPointer<T> window;
    return window;
}
} // namespace detail

// The program's one window of class T, made when there is none.
template <class T>
T* Single()
{
    QPointer<T>& w = detail::Held<T>();
    if (!w)
        w = new T;
    return w.data();
}

// The window when it is there, nullptr otherwise.
template <class T>
T* Existing()
{
    return detail::Held<T>().data();
}

// ---- The window of a name made for one showing ----------------------------

// A window made anew for each showing (a staging sheet, a mapping dialog) is
// held under its name while it is the current one: from Set_Current until
// it is deleted or another (nullptr: none) is set. Current gives it, as T
// when it is one.
void Set_Current(const QString& name, ob::forms::Form* window);
ob::forms::Form* Current(const QString& name);
template <class T>
T* Current(const QString& name)
{
    return qobject_cast<T*>(Current(name));
}

// Shows a window as a child of the main window (alone when there is none).
void Show_Child(ob::forms::Form& window);
// Puts a child window into its normal state at the top left of its client
// area, the area's width wide and the area's height / parts * share high
// (twips, as the windows' own resize routines reckon). Nothing for a
// window outside the client area.
void Place_Upper_Part(ob::forms::Form& window, int share, int parts);
// The main window as the parent of dialogs (nullptr while there is none).
QWidget* Main_Parent();
// Shows a window made for this one showing as a child of the main window,
// maximized when asked; once unloaded it is deleted with its frame.
void Show_Child_Once(ob::forms::Form* window, bool maximized);

using Routine = std::function<void(const QVariantList& args)>;
using Routine_Table = std::vector<std::pair<QString, Routine>>;
// Registers each routine under its name.
void Register_Routines(const Routine_Table& table);

// Registers the grid commands a window offers under the names other windows
// call them by ("<window>_<role>": Set_Clipboard with 1 or 2, Sort_RTN with
// the order and key, Search_Last_Row giving the row), each run on the
// commands that `commands` gives at the call; nothing while it gives none
// (Search_Last_Row then gives 1).
void Register_Grid_Routines(const QString& window, GridWindow::Roles roles,
                            std::function<GridWindow::Commands*()> commands);

// Registers `routine` ("User1.ShowModal") to show a dialog of class T made
// for the call, modal over the main window; nothing while the window table
// says `window` is shown already.
template <class T>
void Register_Modal(const QString& routine, const QString& window)
{
    Register_Routines({{routine, [window](const QVariantList&) {
                            if (Is_Shown(window))
                                return;
                            T dialog(Main_Parent());
                            dialog.ShowModal();
                        }}});
}

} // namespace Windows
