// The one guard around every entry from Qt's event loop (button, menu,
// toolbar, grid event, focus, key, deferred call). Whatever the entry throws
// is caught, shown in the program's message style and the entry returns;
// busy flags the entry set are held by ScopedFlag and so are released by the
// unwinding. The application object's notify() is the last resort for what
// a handler forgot to guard.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace ob::forms {

// An error caught at an entry: its number (0 when it carries none) and text.
struct CaughtError {
    int number = 0;
    QString description;
};

// Layers that throw their own error types (the database layer) teach the
// guard to read them; the guard itself knows only the runtime's errors and
// std::exception. A reader answers nothing for an exception it does not know.
using ErrorReader = std::function<std::optional<CaughtError>(const std::exception_ptr&)>;
void addErrorReader(ErrorReader reader);

// What was caught, read through the installed readers.
CaughtError readCaughtError(const std::exception_ptr& error);

// "エラーが発生しました。(" + form + ":" + routine + ")" followed by the
// error's number and text on a second line.
QString guardMessage(const QString& form, const QString& routine, const CaughtError& error);

// Runs `entry`. An exception is shown as guardMessage (or as `ownText` when
// the caller's routine has a message of its own) and false is answered.
bool guarded(const QString& form, const QString& routine, const std::function<void()>& entry,
             const QString& ownText = QString());

// Calls a guarded slot's entry with the signal's arguments when it takes
// them, else with none.
template <class F, class... A>
void callEntry(const F& entry, A&&... args)
{
    if constexpr (std::is_invocable_v<const F&, A...>)
        entry(std::forward<A>(args)...);
    else
        entry();
}

// A slot that runs `entry` inside the guard: connect(button, &QPushButton::clicked,
// guardedSlot("SeleM1", "Command1_Click", [&] { ... })).
// The entry takes the signal's arguments when it accepts them, else none
// (a click handler without the checked state). The slot states which
// argument lists it takes, so that Qt counts them without compiling a call
// the entry does not take (which some compilers refuse).
template <class F>
auto guardedSlot(QString form, QString routine, F entry)
{
    return [form = std::move(form), routine = std::move(routine),
            entry = std::move(entry)]<class... A>(A&&... args)
        requires(std::is_invocable_v<const F&, A...> || std::is_invocable_v<const F&>)
    {
        guarded(form, routine, [&] { callEntry(entry, std::forward<A>(args)...); });
    };
}

// Holds a busy flag for its lifetime: sets it to `busyValue` and gives back
// the value it had, however the scope ends.
template <class T>
class ScopedFlag {
public:
    explicit ScopedFlag(T& flag, T busyValue = T(1)) : flag_(flag), old_(flag) { flag_ = busyValue; }
    ~ScopedFlag() { flag_ = old_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    T& flag_;
    T old_;
};

// The program's application object: notify() catches what escapes any
// handler, shows it and keeps the program running.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What notify() does with an escaped exception; tests call it with a plain
// QApplication too.
bool notifyGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);

} // namespace ob::forms
