/*
 * Watches all events of the application for a plain F1 press and passes the widget it reached to
 * the program's routine.
 */
#include "help/HelpKey.h"

#include "forms/EventGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ob::help {

namespace {

class Help_Key_Filter : public QObject {
public:
    Help_Key_Filter(QObject* owner, std::function<void(QWidget*)> show) : QObject(owner), show_(std::move(show)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored; F1 with Shift, Ctrl or Alt is left alone.
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Qt sends a key press to the window object before the widget; that first delivery is let
        // through.
        auto* receiver = qobject_cast<QWidget*>(watched);
        if (!receiver)
            return false;
        ob::forms::guarded(QStringLiteral("HelpKey"), QStringLiteral("F1_KeyDown"), [&] { show_(receiver); });
        // Consumed, so that parent widgets do not get it as well.
        return true;
    }

private:
    std::function<void(QWidget*)> show_;
};

} // namespace

void InstallHelpKey(QObject* owner, std::function<void(QWidget* receiver)> show)
{
    if (qApp)
        qApp->installEventFilter(new Help_Key_Filter(owner, std::move(show)));
}

} // namespace ob::help
