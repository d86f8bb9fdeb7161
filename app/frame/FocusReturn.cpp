#include "FocusReturn.h"

#include "forms/EventGuard.h"
#include "forms/Form.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <utility>

namespace {

constexpr size_t History_Size = 32;

QMdiSubWindow* childWindowOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

bool canHaveFocus(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled() && w->window()->isVisible();
}

bool within(const QWidget* outer, const QWidget* w) { return outer && w && (outer == w || outer->isAncestorOf(w)); }

// A window or the frame of one holds controls: with the focus on it
// nothing the user types or presses reaches a control.
bool isHolder(const QWidget* w)
{
    return w->isWindow() || qobject_cast<const QMdiSubWindow*>(w) || qobject_cast<const QMdiArea*>(w)
           || qobject_cast<const ob::forms::Form*>(w);
}

} // namespace

Focus_Return::Focus_Return(QWidget& main, QMdiArea& area) : QObject(&main), m_main(main), m_area(area)
{
    const QString form = QStringLiteral("MDIForm1");
    connect(qApp, &QApplication::focusChanged, this,
            ob::forms::guardedSlot(form, QStringLiteral("Focus_Changed"),
                                   [this](QWidget* old, QWidget* now) { focusChanged(old, now); }));
    connect(&m_area, &QMdiArea::subWindowActivated, this,
            ob::forms::guardedSlot(form, QStringLiteral("MDIClient_SubWindowActivated"), [this](QMdiSubWindow* sub) {
                if (sub)
                    note(sub);
            }));
    qApp->installEventFilter(this);
}

bool Focus_Return::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() && !qobject_cast<QMdiSubWindow*>(w) && !qobject_cast<ob::forms::Form*>(w))
        return false;
    // A window that goes with the focus in it, or any window going while
    // an earlier one's closing waits (a dialog that came up meanwhile).
    if (within(w, QApplication::focusWidget())) {
        m_closing = w;
        m_movedTo = nullptr;
        postSettle();
    } else if (m_pending) {
        postSettle();
    }
    return false;
}

void Focus_Return::postSettle()
{
    m_pending = true;
    if (m_settlePosted)
        return;
    m_settlePosted = true;
    // Once the closing has run its course (the window it shows is shown).
    QMetaObject::invokeMethod(this,
                              ob::forms::guardedSlot(QStringLiteral("MDIForm1"), QStringLiteral("Focus_Return"),
                                                     [this] { settle(); }),
                              Qt::QueuedConnection);
}

void Focus_Return::Forget(const QWidget* w)
{
    std::erase_if(m_history, [w](const QPointer<QWidget>& p) { return !p || p == w; });
}

void Focus_Return::note(QWidget* w)
{
    Forget(w);
    m_history.emplace_back(w);
    if (m_history.size() > History_Size)
        m_history.erase(m_history.begin());
}

void Focus_Return::focusChanged(QWidget* old, QWidget* now)
{
    // The focus leaving a control that went out of sight (with its window):
    // the toolkit's doing, not a place to come back to.
    if ((old && (within(m_closing, old) || !old->isVisible())) || (!old && m_pending)) {
        m_movedTo = now;
        postSettle();
        return;
    }
    m_movedTo = nullptr;
    if (now && !isHolder(now))
        note(now);
}

QWidget* Focus_Return::controlIn(QMdiSubWindow& sub)
{
    QWidget* form = sub.widget();
    if (!form)
        return &sub;
    if (QWidget* last = form->focusWidget(); canHaveFocus(last) && !isHolder(last))
        return last;
    if (auto* f = qobject_cast<ob::forms::Form*>(form))
        if (QWidget* last = f->LastControl(); canHaveFocus(last))
            return last;
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && canHaveFocus(w))
            return w;
    return form;
}

QWidget* Focus_Return::controlNotedIn(QMdiSubWindow& sub) const
{
    for (auto it = m_history.rbegin(); it != m_history.rend(); ++it)
        if (QWidget* w = *it; w != &sub && within(&sub, w) && canHaveFocus(w))
            return w;
    return controlIn(sub);
}

void Focus_Return::focusInto(QWidget& w)
{
    if (QMdiSubWindow* sub = childWindowOf(&w); sub && m_area.activeSubWindow() != sub) {
        if (auto* form = qobject_cast<ob::forms::Form*>(sub->widget()))
            form->ActivateInMdi();
        else
            m_area.setActiveSubWindow(sub);
    }
    if (!w.window()->isActiveWindow())
        w.window()->activateWindow();
    w.setFocus(Qt::OtherFocusReason);
}

void Focus_Return::settle()
{
    m_settlePosted = false;
    const QWidget* focus = QApplication::focusWidget();
    const bool stray = !focus || !canHaveFocus(focus) || focus == m_movedTo || isHolder(focus);
    // A dialog up meanwhile: its own closing settles.
    if (QApplication::activeModalWidget())
        return;
    const bool pending = std::exchange(m_pending, false);
    m_closing = nullptr;
    m_movedTo = nullptr;
    if (!pending || !stray || !m_main.isVisible())
        return;
    // The newest that is still there: a control that had the focus, or a
    // child window made active since (the window now shown).
    for (auto it = m_history.rbegin(); it != m_history.rend(); ++it) {
        QWidget* w = *it;
        if (!canHaveFocus(w))
            continue;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            w = controlNotedIn(*sub);
        focusInto(*w);
        return;
    }
    // Nothing left of those: the child window in front, else the main window.
    const QList<QMdiSubWindow*> shown = m_area.subWindowList(QMdiArea::StackingOrder);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (canHaveFocus(*it)) {
            focusInto(*controlIn(**it));
            return;
        }
    focusInto(m_main);
}
