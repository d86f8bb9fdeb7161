// Services of the windows above the foundation that its database routines
// call: what follows a database that did not open, and the progress window. Each
// window installs its own when it is built; an empty one does nothing. What
// the main window offers is in MainWindowServices.h.
#pragma once

#include <QString>

#include <functional>

namespace Hooks {

// A database did not open or is damaged: tells the user `told` (which names
// the file) together with what can be done about it, and offers it.
inline std::function<void(const QString& told)> Database_Failure;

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
