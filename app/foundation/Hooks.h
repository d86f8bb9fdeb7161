// Services of the windows above the foundation that its database routines
// call: the repair of the estimate database, the progress window, the main
// window's status bar and totals panel. Each window installs
// its own when it is built; an empty one does nothing.
#pragma once

#include <QString>

#include <functional>

namespace Hooks {

inline std::function<void()> DB_Shuufuku_RTN;       // DBTool1: repair of the estimate database

// PProgress: shown without blocking with a caption and a message, a bar of 0 to 100.
inline std::function<void(const QString& caption, const QString& message)> PProgress_Show;
inline std::function<void(int value)> PProgress_Value;
inline std::function<void()> PProgress_Unload;

// MDIForm1: a panel of StatusBar1 (1-based) and the totals panel refresh.
inline std::function<void(int panel, const QString& text)> StatusBar_Panel;
inline std::function<void()> Command1_Click;

template <typename F, typename... A>
void call(const F& f, A&&... a)
{
    if (f)
        f(std::forward<A>(a)...);
}

} // namespace Hooks
