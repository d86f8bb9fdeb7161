// Services of the windows above the foundation that its database routines
// call: the repair of the estimate database and the progress window. Each
// window installs its own when it is built; an empty one does nothing. What
// the main window offers is in MainWindowServices.h.
#pragma once

#include <QString>

#include <functional>

namespace Hooks {

inline std::function<void()> DB_Shuufuku_RTN;       // DBTool1: repair of the estimate database

// PProgress: shown without blocking with a caption and a message, a bar of 0 to 100.
inline std::function<void(const QString& caption, const QString& message)> PProgress_Show;
inline std::function<void(int value)> PProgress_Value;
inline std::function<void()> PProgress_Unload;

template <typename F, typename... A>
void call(const F& f, A&&... a)
{
    if (f)
        f(std::forward<A>(a)...);
}

} // namespace Hooks
