/*
 * Plays an input method inside the test process: each key becomes a QInputMethodEvent for the
 * focus object, or a plain key click when that object answers Qt::ImEnabled with false. What is
 * being composed lives in a few file-level variables that imeType, imeConvert, imeEnter and a
 * focus-change handler share, so calls build on one another until imeClear. The grid and line-edit
 * helpers put a widget into a known state first and then type through these functions or send
 * compositions themselves. The live functions near the end share none of this state: they drive a
 * real input method through xdotool and fcitx5-remote.
 */
#include "ime_typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace ob::testsupport {

namespace {
// The whole preedit text as last shown. Empty means that nothing is composed, and that is the test
// the other functions use.
QString composing;
// A QPointer, because the editor composed in may be destroyed meanwhile; it then reads as null.
QPointer<QObject> composedIn;
bool converted = false;   // what is composed is a conversion
// Not touched by forget() or imeClear(), so a test that changes it has to set it back itself.
Implicit_Commit implicitCommit = Implicit_Commit::Commit_Then_Composition;

// The full-width forms stand in the order of ASCII at a fixed distance: "1" is 0x31, and 0x31 -
// 0x21 + 0xFF01 gives 0xFF11, "１". The blank and everything outside 0x21 to 0x7E come back
// unchanged.
QChar wide(QChar c)
{
    if (c.unicode() > 0x20 && c.unicode() < 0x7F)
        return QChar(char16_t(c.unicode() - 0x21 + 0xFF01));
    return c;
}

// The preedit replaces the one shown before, so callers pass the whole composition and not just
// the new key. The event is handled before this returns, and the focus may have moved by then.
void send(QObject* to, const QString& preedit, const QString& commit)
{
    QInputMethodEvent e(preedit, {});
    if (!commit.isEmpty())
        e.setCommitString(commit);
    QCoreApplication::sendEvent(to, &e);
}

// Clears the record only. The object that shows the preedit gets no event from here.
void forget()
{
    composing.clear();
    composedIn = nullptr;
    converted = false;
}

// The input method is told of every change of the focused object, as Qt
// tells its platform input context: what it composes then is given up.
void followFocus()
{
    // exchange() gives false on the first call only, so the handler is connected once however
    // often imeType and imeClear come here.
    static bool following = false;
    if (std::exchange(following, true))
        return;
    QObject::connect(qGuiApp, &QGuiApplication::focusObjectChanged, qGuiApp, [](QObject* now) {
        // Focus that comes back to the object composed in loses nothing.
        if (composing.isEmpty() || now == composedIn)
            return;
        forget();
        // Posted and not sent, so the empty composition arrives at the next event processing,
        // after the focus change is through. Qt deletes the event.
        if (now)
            QCoreApplication::postEvent(now, new QInputMethodEvent());
    });
}

// The key composed, committing the conversion before it in the same step.
void composeKey(QObject* f, QChar k)
{
    // An unconverted composition grows with each key: "k" then "a" shows "ｋ", then "ｋａ".
    if (!converted) {
        composing += wide(k);
        // Set before the event goes out, since handling it can move the focus and the focus
        // handler compares against this.
        composedIn = f;
        send(f, composing, QString());
        return;
    }
    // Takes the conversion out and starts the next word with this key in one step. All state is up
    // to date before anything is sent, because sending can run the focus handler.
    const QString word = std::exchange(composing, QString(wide(k)));
    converted = false;
    composedIn = f;
    if (implicitCommit == Implicit_Commit::One_Event) {
        send(f, composing, word);
        return;
    }
    // The next key is already in `composing` while this event shows an empty preedit. If the
    // commit moves the focus, the focus handler finds a composition, forgets it, and the check
    // below sends nothing more.
    send(f, QString(), word);
    // The next key's composition goes where the focus is now, unless the
    // input method gave it up meanwhile.
    if (QObject* now = QGuiApplication::focusObject(); now && !composing.isEmpty()) {
        composedIn = now;
        send(now, composing, QString());
    }
}
} // namespace

// The object answers within sendEvent. One that leaves the value unset counts as not taking the
// input method, as an invalid QVariant converts to false.
bool takesInputMethod(QObject* o)
{
    QInputMethodQueryEvent q(Qt::ImEnabled);
    QCoreApplication::sendEvent(o, &q);
    return q.value(Qt::ImEnabled).toBool();
}

bool focusTakesInputMethod()
{
    QObject* f = QGuiApplication::focusObject();
    return f && takesInputMethod(f);
}

void imeType(const QString& keys)
{
    followFocus();
    for (QChar k : keys) {
        // Looked up again for each key, since the key before may have opened or closed an editor.
        // A key typed while nothing has the focus is dropped.
        QObject* f = QGuiApplication::focusObject();
        if (!f)
            continue;
        // A list hands the composition on to the editor it opens for it.
        if (composedIn && composedIn != f && !qobject_cast<QAbstractItemView*>(composedIn.data()))
            forget();
        if (focusTakesInputMethod()) {
            composeKey(f, k);
        } else {
            // The key goes as an ordinary key event, so no composition may be left over that a
            // later imeEnter would commit.
            forget();
            QTest::keyClicks(QApplication::focusWidget(), QString(k));
        }
        // Delivers posted events, such as the empty composition after a focus change, before the
        // next key looks at the focus.
        QApplication::processEvents();
    }
}

// Replaces the preedit and commits nothing: after "yuka", imeConvert("床") shows 床 still composed,
// and the flag makes the next key commit it. Without a composition it does nothing.
void imeConvert(const QString& to)
{
    QObject* f = QGuiApplication::focusObject();
    if (composing.isEmpty() || !f)
        return;
    composing = to;
    converted = true;
    composedIn = f;
    send(f, composing, QString());
    QApplication::processEvents();
}

void imeSetImplicitCommit(Implicit_Commit how) { implicitCommit = how; }

void imeEnter()
{
    QObject* f = QGuiApplication::focusObject();
    if (!composing.isEmpty() && f) {
        // Emptied before the commit is sent: if the commit moves the focus, the focus handler then
        // finds nothing to give up.
        const QString c = std::exchange(composing, QString());
        forget();
        send(f, QString(), c);
    } else if (QWidget* w = QApplication::focusWidget()) {
        // Reached once nothing is composed, so of two calls in a row the first commits and the
        // second presses Return.
        QTest::keyClick(w, Qt::Key_Return);
    }
    QApplication::processEvents();
}

void imeTab()
{
    if (composing.isEmpty())
        if (QWidget* w = QApplication::focusWidget())
            QTest::keyClick(w, Qt::Key_Tab);
    QApplication::processEvents();
}

QString imeComposing() { return composing; }

QRect imeCursorRectangle()
{
    QWindow* window = QGuiApplication::focusWindow();
    // Given in the coordinates of the focus window, hence the mapping to the screen below.
    const QRectF r = QGuiApplication::inputMethod()->cursorRectangle();
    if (!window || !r.isValid())
        return {};
    return QRect(window->mapToGlobal(r.topLeft().toPoint()), r.size().toSize());
}

// Also connects the focus handler, so it is in place before a helper moves the focus.
void imeClear()
{
    followFocus();
    forget();
}

} // namespace ob::testsupport

#include "grid/FlexGrid.h"

namespace ob::testsupport {

Cell_Answers gridCellAnswers(ob::grid::FlexGrid& g, int r, int c)
{
    Cell_Answers a;
    imeClear();
    g.setFocus();
    // Tab from the shown cell before (Shift+Tab from the one after for the first).
    auto shown = [&](int from, int step) {
        // Columns count from 1, and width 0 means hidden. For c = 3 with column 2 hidden, the
        // search to the left passes 2 and gives 1; -1 means none is shown on that side.
        for (int k = from + step; k >= 1 && k < g.Cols(); k += step)
            if (g.ColWidth(k) > 0)
                return k;
        return -1;
    };
    const int left = shown(c, -1), right = shown(c, 1);
    const int before = left > 0 ? left : right;
    g.Select(r, before);
    QTest::keyClick(&g, Qt::Key_Tab, left > 0 ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::processEvents();
    // The grid itself must have the focus, otherwise the answer would come from some other widget.
    a.tabbed = g.Row() == r && g.Col() == c && QApplication::focusWidget() == &g && focusTakesInputMethod();
    // A click on the cell, from elsewhere in the row (a cell with a list
    // opens it at once).
    g.Select(r, before);
    // Scrolls the cell into sight so that the centre computed next lies within the viewport.
    g.ShowCell(r, c);
    // Grid rows and columns count from 1, those of the model from 0: cell (2, 3) is index (1, 2).
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(r - 1, c - 1)).center());
    QApplication::processEvents();
    if (!g.IsEditing()) {
        a.clicked = g.Row() == r && g.Col() == c && QApplication::focusWidget() == &g && focusTakesInputMethod();
        // Opened for typing.
        QTest::keyClick(&g, Qt::Key_F2);
        QApplication::processEvents();
    }
    if (QWidget* e = g.IsEditing() ? g.Editor() : nullptr) {
        a.editorOpened = true;
        a.editor = takesInputMethod(e);
        if (!a.clicked && g.Row() == r && g.Col() == c)
            a.clicked = a.editor;
        // Closes an open list first, one popup after another until none is active, and only then
        // sends Escape to the editor.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTest::keyClick(e, Qt::Key_Escape);
        QApplication::processEvents();
    }
    return a;
}

// Sends the preedits itself and leaves `composing` empty, so a later imeEnter would press Return
// and not commit this word.
bool imeComposeInCell(ob::grid::FlexGrid& g, int r, int c, const QString& word, Cell_Opening how)
{
    imeClear();
    g.setFocus();
    g.Select(r, c);
    g.ShowCell(r, c);
    QApplication::processEvents();
    // Selecting must leave the grid focused and not editing, which needs an active window.
    if (g.IsEditing() || QApplication::focusWidget() != &g)
        return false;
    if (how == Cell_Opening::F2) {
        QTest::keyClick(&g, Qt::Key_F2);
        QApplication::processEvents();
        if (!g.IsEditing())
            return false;
    }
    // Each round sends the whole preedit so far: "abc" goes as "a", "ab", "abc". The focus is read
    // anew each time, as the first one may open an editor.
    for (qsizetype n = 1; n <= word.size(); ++n) {
        QObject* f = QGuiApplication::focusObject();
        if (!f || !focusTakesInputMethod())
            return false;
        send(f, word.left(n), QString());
        QApplication::processEvents();
    }
    // First_Key: opened by the composition, the grid still has the focus.
    return g.IsEditing() && (how == Cell_Opening::F2 || QApplication::focusWidget() == &g);
}

// Does not scroll, unlike gridCellAnswers.
void clickCell(ob::grid::FlexGrid& g, int r, int c)
{
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(r - 1, c - 1)).center());
    QApplication::processEvents();
}

QString imeTypeWords(ob::grid::FlexGrid& g, int r, int c, const std::vector<Ime_Word>& words)
{
    imeClear();
    g.setFocus();
    g.Select(r, c);
    g.ShowCell(r, c);
    QApplication::processEvents();
    QString typed;
    for (const Ime_Word& w : words) {
        const QString keys = QString::fromLatin1(w.keys);
        imeType(keys);
        // A converted word adds its conversion, another its full-width keys: {"yuka", "床"} and
        // {"kabe"} give "床ｋａｂｅ". After an unconverted word the next one just lengthens the same
        // composition.
        if (w.converted) {
            imeConvert(QString::fromUtf8(w.converted));
            typed += QString::fromUtf8(w.converted);
        } else {
            for (QChar k : keys)
                typed += wide(k);
        }
    }
    return typed;
}

QString imeTypeSentence(ob::grid::FlexGrid& g, int r, int c, const std::vector<Ime_Word>& words)
{
    const QString typed = imeTypeWords(g, r, c, words);
    // The first Enter commits the composed word, the second reaches the widget as Return.
    imeEnter();
    imeEnter();
    return typed;
}

QString imeTypeIntoBox(QLineEdit& box, const QString& keys)
{
    box.setFocus();
    QApplication::processEvents();
    imeClear();
    imeType(keys);
    // A box that takes the input method still holds the keys as a composition, so "12" gives
    // "(composing １２)" and a comparison with the expected text shows why it failed.
    if (!imeComposing().isEmpty())
        return QStringLiteral("(composing %1)").arg(imeComposing());
    return box.text();
}

} // namespace ob::testsupport

#include <gtest/gtest.h>

namespace ob::testsupport {

void expectCellsFollowTheirSwitches(ob::grid::FlexGrid& g, int row, const Set_Ime_Options& set,
                                    const Switch_Of_Column& grid, const Switch_Of_Column& editor,
                                    const std::string& where)
{
    struct Options {
        int name, spec, remarks;
    };
    // None off, all off, then each one off alone. After the loop all three options are left at 0.
    for (const Options o : {Options{0, 0, 0}, Options{1, 1, 1}, Options{1, 0, 0}, Options{0, 1, 0}, Options{0, 0, 1}}) {
        set(o.name, o.spec, o.remarks);
        // Indexed by the switch number. With only the first option off this is {0, 1, 0, 0}:
        // open(1) is false, open(2) true, and open(0) false because switch 0 means closed.
        const int off[4] = {0, o.name, o.spec, o.remarks};
        auto open = [&](int sw) { return sw > 0 && off[sw] == 0; };
        for (int c = 2; c < g.Cols(); ++c) {
            // Hidden columns and cells with a check state are left out, as they are no text cells.
            if (g.ColWidth(c) == 0 || g.CellCheckedAt(row, c) != ob::grid::Check::None)
                continue;
            const Cell_Answers a = gridCellAnswers(g, row, c);
            const std::string at = where + ", column " + std::to_string(c) + ", options off " +
                                   std::to_string(o.name) + std::to_string(o.spec) + std::to_string(o.remarks);
            EXPECT_EQ(a.tabbed, open(grid(c))) << at << ", by Tab";
            // A cell with a list opens it on the click: the list's editor answers.
            if (!(a.editorOpened && !g.ComboList().isEmpty()))
                EXPECT_EQ(a.clicked, open(grid(c))) << at << ", by a click";
            if (a.editorOpened)
                EXPECT_EQ(a.editor, open(editor(c))) << at << ", its editor";
            // Holds whether the option is on or off: it decides about the input method, not about
            // editing.
            if (editor(c) > 0)
                EXPECT_TRUE(a.editorOpened) << at << ", a text column opens for typing";
        }
    }
    set(0, 0, 0);
}

} // namespace ob::testsupport

#include <QMap>
#include <QProcess>
#include <QStandardPaths>

namespace ob::testsupport {

namespace {
bool run(const QString& program, const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    // Waits with the event loop running, so the window under test can handle the input the program
    // causes meanwhile.
    QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

bool liveInputMethod()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qgetenv("QT_IM_MODULE") != "fcitx")
        return false;
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return false;
    QString state;
    // Called without arguments, fcitx5-remote prints its state; any output counts as an answer.
    return run(QStringLiteral("fcitx5-remote"), {}, &state) && !state.isEmpty();
}

bool xdotool(const QStringList& args) { return run(QStringLiteral("xdotool"), args); }

bool liveFocusAndOpen(QWidget* window)
{
    if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId())}))
        return false;
    // Gives the application and the input method time to notice the new focus before the input
    // method is turned on.
    QTest::qWait(500);
    // fcitx5-remote: 2 while the input method is on; -o turns it on.
    return run(QStringLiteral("fcitx5-remote"), {QStringLiteral("-o")}) && (QTest::qWait(300), true);
}

QRect liveCandidateWindow()
{
    QString ids;
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                        QStringLiteral("fcitx")},
             &ids))
        return {};
    for (const QString& id : ids.split(u'\n', Qt::SkipEmptyParts)) {
        // X=, Y=, WIDTH=, HEIGHT= a line each.
        QString shell;
        if (!run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id.trimmed()},
                 &shell))
            continue;
        // A line "X=10" becomes v["X"] = 10. A missing name reads as 0, so an incomplete answer
        // has no width or height and is passed over below.
        QMap<QString, int> v;
        for (const QString& line : shell.split(u'\n', Qt::SkipEmptyParts))
            if (const qsizetype eq = line.indexOf(u'='); eq > 0)
                v[line.left(eq).trimmed()] = line.mid(eq + 1).trimmed().toInt();
        const QRect r(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                      v.value(QStringLiteral("HEIGHT")));
        if (r.width() > 1 && r.height() > 1)
            return r;
    }
    return {};
}

bool liveTypeKeys(const QString& script)
{
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        // "<Return>" is pressed as the key Return, the brackets cut off; any other word is typed
        // character by character.
        const bool key = step.startsWith(u'<') && step.endsWith(u'>');
        const bool done = key ? xdotool({QStringLiteral("key"), step.mid(1, step.size() - 2)})
                              : xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), step});
        if (!done)
            return false;
        QTest::qWait(500);
    }
    return true;
}

} // namespace ob::testsupport
