// The keys of the main window: each screen button and master button has a
// key of its own (named in its tooltip), Ctrl+Tab and Ctrl+F6 bring the
// open child windows forward in turn, F6 moves the focus through the parts
// of the main window, Alt+K goes to the estimate amount, and the header's
// close keys go to the list.
#include "MDIForm1.h"

#include "FocusReturn.h"

#include "forms/EventGuard.h"
#include "forms/KeyedTree.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A key of the main window and its child windows: it works while the main
// window is the active one, wherever the focus is inside it.
void Bind(QWidget* owner, const QKeySequence& key, const char* routine, std::function<void()> action)
{
    auto* shortcut = new QShortcut(key, owner);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, owner,
                     ob::forms::guardedSlot(QStringLiteral("MDIForm1"), QString::fromLatin1(routine), std::move(action)));
}

void Name_Key(QPushButton& button, const QString& keyText)
{
    button.setProperty("key", keyText);
    button.setToolTip(button.toolTip() + QStringLiteral(" (") + keyText + u')');
}

} // namespace

QString MDIForm1::Button_Key_Text(const QPushButton& button) { return button.property("key").toString(); }

QString MDIForm1::Master_Name(int index) const { return Command4(index).property("master").toString(); }

void MDIForm1::buildKeys()
{
    const struct {
        int index;
        Qt::Key key;
        const char* text;
    } screens[] = {{3, Qt::Key_F5, "F5"}, {0, Qt::Key_F7, "F7"}, {1, Qt::Key_F8, "F8"}, {2, Qt::Key_F11, "F11"}};
    for (const auto& s : screens) {
        QPushButton& b = Command2(s.index);
        Name_Key(b, QString::fromLatin1(s.text));
        Bind(this, QKeySequence(s.key), "Command2_Click", [this, &b] { Press_By_Key(b); });
    }
    const struct {
        int index;
        QKeyCombination key;
        const char16_t* text;
    } pages[] = {{0, Qt::ALT | Qt::Key_Left, u"Alt+←"}, {1, Qt::ALT | Qt::Key_Right, u"Alt+→"}};
    for (const auto& p : pages) {
        QPushButton& b = Command3(p.index);
        Name_Key(b, QString::fromUtf16(p.text));
        Bind(this, QKeySequence(p.key), "Command3_Click", [this, &b] { Press_By_Key(b); });
    }
    for (int i = 0; i < 6; ++i) {
        QPushButton& b = Command4(i);
        b.setProperty("master", b.toolTip());
        Name_Key(b, QStringLiteral("Ctrl+%1").arg(i + 1));
        Bind(this, QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), "Command4_Click", [this, &b] { Press_By_Key(b); });
    }
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_F6})
        Bind(this, QKeySequence(key), "Next_Child", [this] { Next_Child(1); });
    for (const QKeyCombination key : {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::SHIFT | Qt::Key_F6})
        Bind(this, QKeySequence(key), "Next_Child", [this] { Next_Child(-1); });
    Bind(this, QKeySequence(Qt::Key_F6), "Next_Pane", [this] { Next_Pane(1); });
    Bind(this, QKeySequence(Qt::SHIFT | Qt::Key_F6), "Next_Pane", [this] { Next_Pane(-1); });
    Bind(this, QKeySequence(Qt::ALT | Qt::Key_K), "Focus_Amount", [this] { Focus_Amount(); });
    connect(m_mdi, &QMdiArea::subWindowActivated, this,
            ob::forms::guardedSlot(QStringLiteral("MDIForm1"), QStringLiteral("MDIClient_SubWindowActivated"),
                                   [this](QMdiSubWindow* sub) {
                                       if (sub && sub->widget() && sub->widget()->objectName() == QLatin1String("Main001"))
                                           Close_Keys_Open_List(*sub);
                                   }));
}

// The child window's own close keys (Ctrl+W, Ctrl+F4) on the header would
// close the estimate and leave the main window empty: there they do what
// 一覧 does, closing the estimate into the list.
void MDIForm1::Close_Keys_Open_List(QMdiSubWindow& header)
{
    if (header.property("closeKeysOpenList").toBool())
        return;
    header.setProperty("closeKeysOpenList", true);
    const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    if (QMenu* menu = header.systemMenu())
        for (QAction* a : menu->actions())
            if (!a->shortcuts().isEmpty() && keys.contains(a->shortcut()))
                a->setShortcuts(QList<QKeySequence>());
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, &header);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, this,
                         ob::forms::guardedSlot(QStringLiteral("MDIForm1"), QStringLiteral("Command2_Click"),
                                                [this] { Press_By_Key(Command2(3)); }));
    }
}

// As a click on the button, after the cell or box being typed in has taken
// its text (the focus leaves it first); the focus then returns to the child
// window it was in, unless the button's work moved it.
void MDIForm1::Press_By_Key(QPushButton& button)
{
    if (!button.isEnabled() || !button.isVisible())
        return;
    QMdiSubWindow* was = m_mdi->activeSubWindow();
    const QWidget* before = QApplication::focusWidget();
    const bool inChild = was && before && was->isAncestorOf(before);
    button.setFocus(Qt::ShortcutFocusReason);
    button.click();
    if (m_focusReturn)
        m_focusReturn->Forget(&button);
    if (QApplication::focusWidget() != &button || !inChild)
        return;
    if (QMdiSubWindow* now = m_mdi->activeSubWindow(); now && now->widget()) {
        QWidget* inside = now->widget()->focusWidget();
        (inside && inside->isVisible() ? inside : now->widget())->setFocus(Qt::ShortcutFocusReason);
    }
}

// Tab and Shift+Tab from the parts of the main window stop only at controls
// the user sees: not at a button of no size, nor in a child window behind
// the one in front (hidden by it when it is maximised); into the child
// window in front they go as far as its controls.
bool MDIForm1::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from))
        return QMainWindow::focusNextPrevChild(next);
    const auto seen = [this](const QWidget* w) {
        if (!isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible()
            || w->focusProxy() || w->width() <= 0 || w->height() <= 0 || qobject_cast<const QMdiArea*>(w)
            || qobject_cast<const QMdiSubWindow*>(w) || qobject_cast<const ob::forms::Form*>(w))
            return false;
        for (const QWidget* up = w; up && up != this; up = up->parentWidget())
            if (auto* sub = qobject_cast<const QMdiSubWindow*>(up))
                return sub == m_mdi->activeSubWindow();
        return true;
    };
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain())
        if (seen(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    return false;
}

void MDIForm1::Next_Child(int step)
{
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && sub->widget())
            shown.push_back(sub);
    if (shown.empty())
        return;
    const auto at = std::find(shown.begin(), shown.end(), m_mdi->activeSubWindow());
    const int n = int(shown.size());
    const int from = at == shown.end() ? (step > 0 ? n - 1 : 0) : int(at - shown.begin());
    QMdiSubWindow* next = shown[size_t(((from + step) % n + n) % n)];
    // Each window keeps its state: the area would give a maximised window's
    // state to the next one, restoring the one left.
    const bool maximises = !m_mdi->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    if (auto* form = qobject_cast<ob::forms::Form*>(next->widget()))
        form->ActivateInMdi();
    else
        m_mdi->setActiveSubWindow(next);
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !maximises);
    if (!next->isAncestorOf(QApplication::focusWidget()))
        next->widget()->setFocus(Qt::TabFocusReason);
}

// The parts in turn: the estimate tree, the active child window (from the
// tree into the level it shows), the estimate amount and the bar of screen
// buttons; a part that cannot take the focus now is passed over.
void MDIForm1::Next_Pane(int step)
{
    QMdiSubWindow* child = m_mdi->activeSubWindow();
    QWidget* const panes[] = {TreeView1, child && child->isVisible() ? child : nullptr, &Text1(0), &Command2(3)};
    const int n = int(std::size(panes));
    const QWidget* focus = QApplication::focusWidget();
    int from = -1;
    for (int i = 0; i < n; ++i)
        if (panes[i] && focus && (panes[i] == focus || panes[i]->isAncestorOf(focus)))
            from = i;
    if (from < 0 && focus && Picture2->isAncestorOf(focus))
        from = n - 1;
    if (from < 0)
        from = step > 0 ? n - 1 : 0;
    for (int k = 1; k <= n; ++k) {
        QWidget* pane = panes[((from + k * step) % n + n) % n];
        if (!pane || !pane->isEnabled() || !pane->isVisible())
            continue;
        if (pane == child) {
            QWidget* inside = child->widget() ? child->widget()->focusWidget() : nullptr;
            (inside && inside->isVisible() ? inside : child->widget())->setFocus(Qt::TabFocusReason);
        } else {
            pane->setFocus(Qt::TabFocusReason);
            if (pane == &Text1(0))
                Text1(0).selectAll();
        }
        return;
    }
}

void MDIForm1::Focus_Amount()
{
    QLineEdit& amount = Text1(0);
    if (!amount.isEnabled() || !amount.isVisible())
        return;
    amount.setFocus(Qt::ShortcutFocusReason);
    amount.selectAll();
}
