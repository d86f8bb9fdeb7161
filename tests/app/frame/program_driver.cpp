// A driver loaded into the real program (LD_PRELOAD) by the tests of the
// program as a process: it plays the steps of OB_DRIVE as a user would,
// through the program's own widgets, and answers every message box with its
// accepting button. What it does and sees goes to standard error, one line
// each, prefixed "driver:".
//
// OB_DRIVE holds steps separated by ';', each run once the one before it is
// done and its target is visible and enabled:
//   click:<window>:<caption>  presses the button of that caption inside the
//                             widget named <window>
//   action:<name>             triggers the menu item of that object name
//   close:<name>              closes the visible widget of that object name
//                             and waits until it is gone
//   wait:<name>               waits until a widget of that name is visible
//   type:<name>:<text>        types the text into that widget, then Enter
//   choose:<window>:<text>    chooses the entry of that text in the list
//                             box of the window that holds one
// With OB_DRIVE_DUMP set it lists the visible named widgets every five
// seconds, to find the names a new scenario needs.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

struct Step {
    QString verb, target, caption;
};

QList<Step> g_steps;
int g_next = 0;
QPointer<QWidget> g_closing;   // the widget a close step closes
bool g_close_asked = false;

void Say(const QString& line)
{
    std::fprintf(stderr, "driver: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

QWidget* Visible(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Every action runs from an event of its own, never inside the timer's: a
// modal loop it opens must not stop the ticks.
void Later(std::function<void()> f) { QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection); }

bool Answer_Message_Box()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible() || box->property("driver_answered").toBool())
            continue;
        QAbstractButton* accept = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(b);
            if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole) {
                accept = b;
                break;
            }
        }
        if (!accept && !box->buttons().isEmpty())
            accept = box->buttons().first();
        Say(QStringLiteral("message: ") + box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'))
            + QStringLiteral(" [") + box->windowTitle() + QStringLiteral("] -> ") + (accept ? accept->text() : QStringLiteral("?")));
        box->setProperty("driver_answered", true);
        if (accept)
            Later([b = QPointer<QAbstractButton>(accept)] {
                if (b)
                    b->click();
            });
        return true;
    }
    return false;
}

// The step's action once its target is there (nullptr: not yet, or the
// step waits without acting).
bool Ready(const Step& s, std::function<void()>& act)
{
    if (s.verb == QLatin1String("wait"))
        return Visible(s.target) != nullptr;
    if (s.verb == QLatin1String("close")) {
        if (g_close_asked)
            return !g_closing || !g_closing->isVisible();
        QWidget* w = Visible(s.target);
        if (!w)
            return false;
        g_closing = w;
        g_close_asked = true;
        Later([w = QPointer<QWidget>(w)] {
            if (w)
                w->close();
        });
        return false;
    }
    if (s.verb == QLatin1String("action")) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (QAction* a = top->findChild<QAction*>(s.target); a && a->isEnabled()) {
                act = [a = QPointer<QAction>(a)] {
                    if (a)
                        a->trigger();
                };
                return true;
            }
        return false;
    }
    if (s.verb == QLatin1String("type")) {
        QWidget* w = Visible(s.target);
        if (!w || !w->isEnabled())
            return false;
        act = [w = QPointer<QWidget>(w), text = s.caption] {
            if (!w)
                return;
            w->setFocus();
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(w, &press);
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(w, &enter);
        };
        return true;
    }
    if (s.verb == QLatin1String("choose")) {
        QWidget* window = Visible(s.target);
        if (!window)
            return false;
        for (QComboBox* box : window->findChildren<QComboBox*>())
            if (const int i = box->findText(s.caption); i >= 0 && box->isEnabled()) {
                act = [box = QPointer<QComboBox>(box), i] {
                    if (box)
                        box->setCurrentIndex(i);
                };
                return true;
            }
        return false;
    }
    if (s.verb == QLatin1String("click")) {
        QWidget* window = Visible(s.target);
        if (!window)
            return false;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->text() == s.caption && b->isVisible() && b->isEnabled()) {
                act = [b = QPointer<QAbstractButton>(b)] {
                    if (b)
                        b->click();
                };
                return true;
            }
        return false;
    }
    Say(QStringLiteral("unknown step ") + s.verb);
    return true;
}

void Tick()
{
    if (qEnvironmentVariableIsSet("OB_DRIVE_DUMP")) {
        static int n = 0;
        if (++n % 50 == 0)
            for (QWidget* w : QApplication::allWidgets())
                if (w->isVisible() && !w->objectName().isEmpty())
                    Say(QStringLiteral("visible ") + w->objectName() + QLatin1Char(' ')
                        + QString::fromLatin1(w->metaObject()->className()) + (w->isEnabled() ? "" : " disabled")
                        + (qobject_cast<QAbstractButton*>(w) ? QLatin1Char(' ') + static_cast<QAbstractButton*>(w)->text() : QString()));
    }
    if (Answer_Message_Box())
        return;
    if (g_next >= g_steps.size())
        return;
    const Step& s = g_steps[g_next];
    std::function<void()> act;
    if (!Ready(s, act))
        return;
    Say(QStringLiteral("done ") + s.verb + QLatin1Char(':') + s.target
        + (s.caption.isEmpty() ? QString() : QLatin1Char(':') + s.caption));
    g_closing = nullptr;
    g_close_asked = false;
    ++g_next;
    if (act)
        Later(std::move(act));
}

void Start()
{
    for (const QString& part : qEnvironmentVariable("OB_DRIVE").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        g_steps.push_back({f.value(0), f.value(1), f.mid(2).join(QLatin1Char(':'))});
    }
    // The timer lives with the application object and goes with it; it
    // also ticks inside the program's own modal loops.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, &Tick);
    timer->start(100);
}

void Install() { QMetaObject::invokeMethod(QCoreApplication::instance(), &Start, Qt::QueuedConnection); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
