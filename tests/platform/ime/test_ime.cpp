// The input method as Qt's input methods see a field: asked whether it takes
// them (Qt::ImEnabled) once it has the focus, what is being composed kept
// when the focus moves or the input method is closed, readings as
// half-width katakana.
#include "grid/FlexGrid.h"
#include "ime/Ime.h"
#include "ime_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QWheelEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

using namespace ob::ime;
using ob::testsupport::focusTakesInputMethod;

namespace {

void compose(QObject* to, const QString& preedit)
{
    QInputMethodEvent e(preedit, {});
    QCoreApplication::sendEvent(to, &e);
}

void commit(QObject* to, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(to, &e);
}

// A window with a text box, an editable list, a grid and a second text box.
struct Window {
    bool gridOpen = true;
    QString gridList;
    std::vector<std::pair<int, int>> afterEdits;
    QWidget w;
    QLineEdit* box = new QLineEdit(&w);
    QComboBox* list = new QComboBox(&w);
    ob::grid::FlexGrid* grid = new ob::grid::FlexGrid(&w);
    QLineEdit* other = new QLineEdit(&w);

    Window()
    {
        auto* l = new QVBoxLayout(&w);
        list->setEditable(true);
        for (QWidget* x : {static_cast<QWidget*>(box), static_cast<QWidget*>(list), static_cast<QWidget*>(grid), static_cast<QWidget*>(other)})
            l->addWidget(x);
        grid->SetRows(5);
        grid->SetCols(4);
        grid->SetEditable(true);
        QObject::connect(grid, &ob::grid::FlexGrid::BeforeEdit, [this](int, int, bool&) {
            grid->SetComboList(gridList);
            ImeOpen(grid, gridOpen);
        });
        QObject::connect(grid, &ob::grid::FlexGrid::AfterEdit,
                         [this](int r, int c) { afterEdits.emplace_back(r, c); });
        w.resize(400, 400);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    QPoint cellCentre(int r, int c) const
    {
        return grid->visualRect(grid->model()->index(r - 1, c - 1)).center();
    }
};

// Nothing is left with the grid after an edit (an editor Tab opened next is
// given up): a cell opened by a plain key, the input method closed, gets
// the keys that follow.
void expectAPlainCellTakesItsKeys(Window& win, const std::string& at)
{
    if (win.grid->IsEditing())
        QTest::keyClick(win.grid->Editor(), Qt::Key_Escape);
    win.gridOpen = false;
    win.grid->setFocus();
    win.grid->Select(4, 3);
    for (char key : {'a', 'b'})
        QTest::keyClick(QApplication::focusWidget(), key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(win.grid->TextMatrix(4, 3), QStringLiteral("ab")) << at;
}

TEST(Ime, EveryKindOfFieldAnswersTheInputMethodAsSwitched)
{
    Window win;
    struct Case {
        const char* field;
        std::function<void()> enter;   // gives the field the focus
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"text box", [&] { win.box->setFocus(); }, [&](bool open) { ImeOpen(win.box, open); }},
        {"editable list", [&] { win.list->setFocus(); }, [&](bool open) { ImeOpen(win.list, open); }},
        {"grid, no editor", [&] { win.grid->setFocus(); }, [&](bool open) { ImeOpen(win.grid, open); }},
        {"grid's text editor",
         [&] {
             win.gridList.clear();
             win.grid->setFocus();
             win.grid->Select(1, 2);
             win.grid->EditCell();
         },
         [&](bool open) { win.gridOpen = open; }},
        {"grid's list editor",
         [&] {
             win.gridList = QStringLiteral("|本|枚");
             win.grid->setFocus();
             win.grid->Select(2, 3);
             win.grid->EditCell();
         },
         [&](bool open) { win.gridOpen = open; }},
    };
    for (const Case& c : cases) {
        for (bool open : {false, true, false}) {
            win.other->setFocus();
            c.set(open);
            c.enter();
            QApplication::processEvents();
            ASSERT_NE(QApplication::focusWidget(), win.other) << c.field;
            EXPECT_EQ(focusTakesInputMethod(), open) << c.field << " " << open;
            EXPECT_EQ(ImeIsOpen(QApplication::focusWidget()), open) << c.field;
            // Closed, it takes letters and digits as typed, without prediction.
            EXPECT_EQ(bool(QApplication::focusWidget()->inputMethodHints() & Qt::ImhLatinOnly), !open) << c.field;
            if (win.grid->IsEditing())
                QTest::keyClick(win.grid->Editor(), Qt::Key_Escape);
        }
    }
    // Switched while it has the focus: the input method is asked again at once.
    win.box->setFocus();
    ImeOpen(win.box, true);
    EXPECT_TRUE(focusTakesInputMethod());
    ImeOpen(&win.w, false);
    EXPECT_FALSE(focusTakesInputMethod());
    ImeOpen(nullptr, true);   // no window: nothing happens
    EXPECT_FALSE(ImeIsOpen(nullptr));
}

TEST(Ime, ACompositionIsCommittedToItsFieldWhenTheFocusMovesOrTheMethodCloses)
{
    Window win;
    const QString kabe = QStringLiteral("かべ");
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"click on another box", [&] { QTest::mouseClick(win.other, Qt::LeftButton); }},
        {"focus given away", [&] { win.other->setFocus(Qt::OtherFocusReason); }},
        {"input method closed", [&] { ImeOpen(&win.w, false); }},
    };
    for (const Case& c : cases) {
        ImeOpen(&win.w, true);
        win.box->clear();
        win.box->setFocus();
        compose(win.box, kabe);
        EXPECT_TRUE(win.box->text().isEmpty());   // composed, not yet the box's
        c.leave();
        QApplication::processEvents();
        EXPECT_EQ(win.box->text(), kabe) << c.how;
    }
    // Committed once: the input method's own commit leaves nothing to add.
    ImeOpen(&win.w, true);
    win.box->clear();
    win.box->setFocus();
    compose(win.box, kabe);
    commit(win.box, kabe);
    win.other->setFocus();
    EXPECT_EQ(win.box->text(), kabe);
}

// The first word typed into a cell, as Qt hands it on under an input
// method: the editor its first key opens composes while the grid keeps the
// focus. Whatever then moves or ends the edit finds the word in the cell,
// once; the next cell opened by a plain key takes its keys as before.
TEST(Ime, AGridCellKeepsTheFirstWordComposedInItWhateverEndsTheEdit)
{
    using namespace ob::testsupport;
    const QString word = QStringLiteral("ゆか");
    struct Case {
        const char* how;
        std::function<void(Window&)> leave;
        int rowAfter;   // where the cursor stands after it
    };
    const Case cases[] = {
        {"click on another cell", [](Window& w) { clickCell(*w.grid, 3, 2); }, 3},
        {"click on another cell of the row", [](Window& w) { clickCell(*w.grid, 1, 3); }, 1},
        {"click on a row number",
         [](Window& w) {
             QHeaderView* h = w.grid->verticalHeader();
             const QPoint p(h->width() / 2, h->sectionViewportPosition(2) + h->sectionSize(2) / 2);
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
         },
         3},
        {"Tab passed on by the input method", [](Window& w) { QTest::keyClick(w.grid, Qt::Key_Tab); }, 1},
        {"Enter, the input method's commit, then Enter",
         [&word](Window& w) {
             commit(QGuiApplication::focusObject(), word);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         1},
        {"the wheel, then a click",
         [](Window& w) {
             QWheelEvent wheel(QPointF(20, 20), w.grid->viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(w.grid->viewport(), &wheel);
             w.grid->SetTopRow(1);
             clickCell(*w.grid, 3, 2);
         },
         3},
        {"another window, then a click back",
         [](Window& w) {
             QWidget other;
             other.show();
             other.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
             w.w.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&w.w));
             clickCell(*w.grid, 3, 2);
         },
         3},
        {"the focus given to another box", [](Window& w) { w.other->setFocus(Qt::OtherFocusReason); }, 1},
        {"the window's own code ends the edit", [](Window& w) { w.grid->FinishEdit(); }, 1},
        {"the window closes", [](Window& w) { w.w.close(); }, 1},
        {"the input method commits it itself first",
         [&word](Window& w) {
             commit(QGuiApplication::focusObject(), word);
             QApplication::processEvents();
             clickCell(*w.grid, 3, 2);
         },
         3},
    };
    for (const Case& c : cases) {
        Window win;
        win.gridList.clear();
        ASSERT_TRUE(imeComposeInCell(*win.grid, 1, 2, word, Cell_Opening::First_Key)) << c.how;
        EXPECT_TRUE(win.grid->TextMatrix(1, 2).isEmpty()) << c.how;   // composed, not yet the cell's
        c.leave(win);
        QApplication::processEvents();
        EXPECT_EQ(win.grid->TextMatrix(1, 2), word) << c.how;
        EXPECT_EQ(win.afterEdits, (std::vector<std::pair<int, int>>{{1, 2}})) << c.how;
        EXPECT_EQ(win.grid->Row(), c.rowAfter) << c.how;
        if (!win.w.isVisible())
            continue;
        expectAPlainCellTakesItsKeys(win, c.how);
        EXPECT_TRUE(win.grid->TextMatrix(3, 2).isEmpty()) << c.how;
    }
}

// A word composed after F2 is the editor's own, and is kept the same way.
TEST(Ime, AWordComposedAfterF2IsKeptWhenAnotherCellIsClicked)
{
    using namespace ob::testsupport;
    Window win;
    win.gridList.clear();
    ASSERT_TRUE(imeComposeInCell(*win.grid, 1, 2, QStringLiteral("かべ"), Cell_Opening::F2));
    clickCell(*win.grid, 3, 2);
    EXPECT_EQ(win.grid->TextMatrix(1, 2), QStringLiteral("かべ"));
    EXPECT_EQ(win.afterEdits, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(win.grid->Row(), 3);
}

// Typed key by key through the input method: a closed cell gets every key,
// the first (which opens the editor) and the rest alike.
TEST(Ime, AClosedCellTakesEveryKeyAsTyped)
{
    using namespace ob::testsupport;
    Window win;
    win.gridList.clear();
    for (bool open : {false, true}) {
        ImeOpen(win.grid, open);   // as the current-cell handling leaves it
        win.gridOpen = open;
        imeClear();
        win.grid->setFocus();
        win.grid->Select(open ? 2 : 1, 2);
        imeType(QStringLiteral("kabe"));
        imeEnter();
        imeEnter();   // nothing is composed now: the editor takes Enter
        EXPECT_FALSE(win.grid->IsEditing());
        EXPECT_EQ(win.grid->TextMatrix(open ? 2 : 1, 2), open ? QStringLiteral("ｋａｂｅ") : QStringLiteral("kabe"));
    }
}

TEST(Ime, ReadingsAreHalfWidthKatakana)
{
    struct Case {
        const char *committed, *stored;
    } cases[] = {
        {"やまだ", "ﾔﾏﾀﾞ"},
        {"ヤマダ　タロウ", "ﾔﾏﾀﾞ ﾀﾛｳ"},
        {"ぱーく・ぴあ", "ﾊﾟｰｸ･ﾋﾟｱ"},
        {"ゔぁぃぅぇぉっゃゅょゎ", "ｳﾞｧｨｩｪｫｯｬｭｮﾜ"},
        {"ヰヱヲンヵヶ", "ｲｴｦﾝｶｹ"},
        {"「あ」、。", "｢ｱ｣､｡"},
        {"かﾞ", "ｶﾞ"},
        {"山田 ABC 123", "山田 ABC 123"},   // what is no kana stays
        {"ﾔﾏﾀﾞ", "ﾔﾏﾀﾞ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImeHalfWidthKatakana(QString::fromUtf8(c.committed)), QString::fromUtf8(c.stored)) << c.committed;

    // A box for readings narrows what the input method commits into it,
    // and only while it is one.
    QLineEdit box;
    box.setMaxLength(6);
    ImeHalfKatakana(&box, true);
    EXPECT_TRUE(ImeIsHalfKatakana(&box));
    commit(&box, QStringLiteral("がっこう"));
    EXPECT_EQ(box.text(), QStringLiteral("ｶﾞｯｺｳ"));
    ImeHalfKatakana(&box, false);
    box.clear();
    commit(&box, QStringLiteral("がっこう"));
    EXPECT_EQ(box.text(), QStringLiteral("がっこう"));
}

// Words typed one straight after the other into a cell that is not edited,
// as mozc takes them: Space converts a word, the next word's first key
// commits the conversion and starts the next word, delivered as the commit
// and then the composition, or both in one event. The editor opened by the
// first key, in the grid or in a fixed column, gets every key once, in
// order, however the edit ends.
TEST(Ime, AConversionCommittedByTheNextWordLosesNoKey)
{
    using namespace ob::testsupport;
    const std::vector<std::vector<Ime_Word>> sentences = {
        {{"yuka"}},
        {{"yuka", "床"}, {"kabe"}},
        {{"kabegami", "壁紙"}, {"haru"}},
        {{"yuka", "床"}, {"abe", "安倍"}, {"hari"}},
        {{"yuka", "床"}, {"kabe", "壁"}},
    };
    struct End {
        const char* how;
        std::function<void(Window&)> end;
        int rowAfter;
    };
    const End ends[] = {
        {"Enter, Enter", [](Window&) { imeEnter(), imeEnter(); }, 1},
        {"a click on another cell", [](Window& w) { clickCell(*w.grid, 3, 2); }, 3},
        {"Enter, Tab", [](Window& w) { imeEnter(), QTest::keyClick(w.grid, Qt::Key_Tab); }, 1},
    };
    struct Setting {
        Implicit_Commit shape;
        int fixedCols;   // 3: the cell is edited in the view of the fixed columns
    };
    const Setting settings[] = {{Implicit_Commit::Commit_Then_Composition, 1},
                                {Implicit_Commit::One_Event, 1},
                                {Implicit_Commit::Commit_Then_Composition, 3},
                                {Implicit_Commit::One_Event, 3}};
    for (const Setting& setting : settings)
        for (const std::vector<Ime_Word>& words : sentences)
            for (const End& end : ends) {
                imeSetImplicitCommit(setting.shape);
                Window win;
                win.gridList.clear();
                win.grid->SetFixedCols(setting.fixedCols);
                const QString typed = imeTypeWords(*win.grid, 1, 2, words);
                const std::string at = std::string(end.how) + ", " + typed.toStdString() + ", shape "
                                       + std::to_string(int(setting.shape)) + ", fixed columns "
                                       + std::to_string(setting.fixedCols);
                end.end(win);
                QApplication::processEvents();
                EXPECT_EQ(win.grid->TextMatrix(1, 2), typed) << at;
                EXPECT_EQ(win.afterEdits, (std::vector<std::pair<int, int>>{{1, 2}})) << at;
                EXPECT_EQ(win.grid->Row(), end.rowAfter) << at;
                expectAPlainCellTakesItsKeys(win, at);
            }
    imeSetImplicitCommit(Implicit_Commit::Commit_Then_Composition);
}

// Until the input method passes a key on, the grid keeps the focus and its
// editor the text: keys it passes on then (Backspace, an arrow, a letter
// with the input method closed) are the editor's, and so is the focus.
TEST(Ime, AKeyPassedOnAfterTheFirstWordGoesToTheEditor)
{
    using namespace ob::testsupport;
    Window win;
    win.gridList.clear();
    imeTypeWords(*win.grid, 1, 2, {{"yuka", "床"}, {"kabe"}});
    imeEnter();
    ASSERT_TRUE(win.grid->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), win.grid);
    QTest::keyClick(win.grid, Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), win.grid->Editor());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), 'x');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(win.grid->TextMatrix(1, 2), QStringLiteral("x床ｋａｂ"));
    EXPECT_EQ(win.afterEdits, (std::vector<std::pair<int, int>>{{1, 2}}));
    // Escape is the editor's too, not the window's shortcut: the edit is
    // given up.
    int shortcuts = 0;
    QShortcut escape(Qt::Key_Escape, &win.w);
    QObject::connect(&escape, &QShortcut::activated, [&] { ++shortcuts; });
    imeTypeWords(*win.grid, 2, 2, {{"yuka", "床"}, {"kabe"}});
    imeEnter();
    ASSERT_TRUE(win.grid->IsEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(shortcuts, 0);
    EXPECT_FALSE(win.grid->IsEditing());
    EXPECT_TRUE(win.grid->TextMatrix(2, 2).isEmpty());
}

// A cell being typed into, where the input method's window must follow it:
// in a plain column, a fixed column, a grid scrolled down and sideways.
struct Cell_Place {
    const char* where;
    int fixedCols, rows, cols, r, c;
    void Lay_Out(ob::grid::FlexGrid& g) const
    {
        g.SetRows(rows);
        g.SetCols(cols);
        g.SetFixedCols(fixedCols);
    }
};
constexpr Cell_Place Cell_Places[] = {
    {"a plain column", 1, 5, 4, 2, 2},
    {"a fixed column", 3, 5, 4, 3, 2},
    {"a scrolled grid", 1, 60, 14, 50, 12},
    {"a fixed column of a scrolled grid", 3, 60, 14, 50, 2},
};

// The input method asks the object with the focus where to stand its
// window and what text is around the caret. While the grid keeps the focus
// and hands the words on to its cell's editor, it answers as that editor
// would: the window stands at the caret in the cell being typed, after the
// first word is composed and after it is committed by the second word's
// first key with the second composed, in a plain column, a fixed column and
// a grid scrolled down and sideways; before the first key, at the cell.
TEST(Ime, TheInputMethodsWindowStandsAtTheCaretOfTheCellBeingTyped)
{
    using namespace ob::testsupport;
    for (const Cell_Place& c : Cell_Places) {
        SCOPED_TRACE(c.where);
        Window win;
        win.gridList.clear();
        c.Lay_Out(*win.grid);
        const auto expectAtTheCaret = [&](const char* when, const QString& before) {
            SCOPED_TRACE(when);
            ASSERT_EQ(QApplication::focusWidget(), win.grid) << "the grid hands the words on";
            QWidget* editor = win.grid->Editor();
            ASSERT_NE(editor, nullptr);
            const QRect caret = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const QRect shown = imeCursorRectangle();
            EXPECT_EQ(shown, QRect(editor->mapToGlobal(caret.topLeft()), caret.size()));
            const QRect cell(editor->mapToGlobal(QPoint()), editor->size());
            EXPECT_TRUE(cell.contains(shown.center())) << "in the cell being typed";
            EXPECT_GT(shown.left(), cell.left() + editor->fontMetrics().horizontalAdvance(before))
                << "after what the cell holds";
            QInputMethodQueryEvent q(Qt::ImFont | Qt::ImSurroundingText | Qt::ImCursorPosition);
            QCoreApplication::sendEvent(QGuiApplication::focusObject(), &q);
            EXPECT_EQ(q.value(Qt::ImFont).value<QFont>(), editor->font());
            EXPECT_EQ(q.value(Qt::ImSurroundingText).toString(), before);
            EXPECT_EQ(q.value(Qt::ImCursorPosition).toInt(), before.size());
        };
        // Before the first key: at the cell, as it is seen.
        win.grid->setFocus();
        win.grid->Select(c.r, c.c);
        win.grid->ShowCell(c.r, c.c);
        QApplication::processEvents();
        const QTableView* view = c.c < c.fixedCols ? win.grid->FrozenView() : win.grid;
        ASSERT_NE(view, nullptr);
        const QRect cell = view->visualRect(win.grid->model()->index(c.r - 1, c.c - 1));
        EXPECT_EQ(imeCursorRectangle(), QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
        imeTypeWords(*win.grid, c.r, c.c, {{"yuka"}});
        expectAtTheCaret("word 1 composed", QString());
        imeConvert(QStringLiteral("床"));
        imeType(QStringLiteral("kabe"));
        expectAtTheCaret("word 1 committed, word 2 composed", QStringLiteral("床"));
        imeEnter();
        imeEnter();
        EXPECT_EQ(win.grid->TextMatrix(c.r, c.c), QStringLiteral("床ｋａｂｅ"));
    }
}

// A commit alone, into a cell that is not edited (a character the input
// method gives as it is typed): the editor it opens takes it.
TEST(Ime, ACommitAloneOpensTheCellWithIt)
{
    Window win;
    win.gridList.clear();
    win.grid->setFocus();
    win.grid->Select(2, 2);
    commit(win.grid, QStringLiteral("１"));
    QApplication::processEvents();
    ASSERT_TRUE(win.grid->IsEditing());
    QTest::keyClick(QApplication::focusWidget(), '2');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(win.grid->TextMatrix(2, 2), QStringLiteral("１2"));
}

// Under the real Japanese input method (tools/ime/live-check.sh): words
// typed one straight after the other into a cell that is not edited, each
// conversion committed by the next word's first key, then Enter, Enter (or
// Backspace on the way, or a click on another cell instead), in a cell of
// the grid or of a fixed column. The cell holds what a text box holds for
// the same keys (Enter once for the click): every key, once.
TEST(Ime, LiveAConversionCommittedByTheNextWordLosesNoKey)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    Window win;
    win.gridList.clear();
    win.box->setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(&win.w));
    const struct {
        const char* keys;
        const char* boxKeys;   // for the text box, when they differ
        bool clickAfter;
        int fixedCols;
    } cases[] = {
        {"yuka <space> kabe <Return> <Return>", nullptr, false, 1},
        {"kabegami <space> haru <Return> <Return>", nullptr, false, 1},
        {"yuka <space> abe <space> hari <Return> <Return>", nullptr, false, 1},
        {"yuka <space> kabe <Return> <BackSpace> <Return>", nullptr, false, 1},
        {"yuka <space> kabe", "yuka <space> kabe <Return>", true, 1},
        {"yuka <space> kabe <Return> <Return>", nullptr, false, 3},
    };
    win.grid->SetRows(int(std::size(cases)) + 2);
    int row = 0;
    for (const auto& c : cases) {
        win.grid->SetFixedCols(c.fixedCols);
        win.box->clear();
        win.box->setFocus();
        QTest::qWait(300);
        ASSERT_TRUE(liveTypeKeys(QString::fromLatin1(c.boxKeys ? c.boxKeys : c.keys)));
        const QString boxed = win.box->text();
        clickCell(*win.grid, ++row, 2);
        QTest::qWait(300);
        const bool editingBefore = win.grid->IsEditing();
        ASSERT_TRUE(liveTypeKeys(QString::fromLatin1(c.keys)));
        if (c.clickAfter)
            clickCell(*win.grid, row, 3);
        QTest::qWait(500);
        std::printf("%s%s (fixed columns %d): text box [%s], grid cell [%s] (editing before: %d, after: %d)\n", c.keys,
                    c.clickAfter ? ", a click on the next cell" : "", c.fixedCols, qPrintable(boxed),
                    qPrintable(win.grid->TextMatrix(row, 2)), int(editingBefore), int(win.grid->IsEditing()));
        EXPECT_FALSE(editingBefore);
        EXPECT_FALSE(boxed.isEmpty()) << c.keys;
        EXPECT_EQ(win.grid->TextMatrix(row, 2), boxed) << c.keys;
        EXPECT_FALSE(win.grid->IsEditing()) << c.keys;
    }
}

// Under the real Japanese input method (tools/ime/live-check.sh, which shows
// the input method's own windows for this test): the candidate window of
// the second word of a cell, typed straight after the first, stands under
// the caret of the cell being typed, as under a text box's, in a plain
// column, a fixed column and a grid scrolled down and sideways.
TEST(Ime, LiveTheCandidateWindowStandsAtTheCellBeingTyped)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    const QString keys = QStringLiteral("yuka <space> kabe <space> <space>");
    Window win;
    win.gridList.clear();
    win.box->setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(&win.w));
    // Under the caret of a field: below it, from left of the caret on.
    const auto expectUnder = [](const QRect& field, const QRect& shown, const std::string& where) {
        std::printf("%s at %d,%d %dx%d: candidate window at %d,%d %dx%d\n", where.c_str(), field.x(), field.y(),
                    field.width(), field.height(), shown.x(), shown.y(), shown.width(), shown.height());
        ASSERT_FALSE(shown.isEmpty()) << where << ": a candidate window is shown";
        EXPECT_GE(shown.top(), field.bottom() - 2) << where << ": not over the field";
        EXPECT_LE(shown.top(), field.bottom() + 40) << where << ": right under it";
        EXPECT_GT(shown.left(), field.left()) << where;
        EXPECT_LT(shown.left(), field.right()) << where;
    };
    ASSERT_TRUE(liveTypeKeys(keys));
    QTest::qWait(500);
    expectUnder(QRect(win.box->mapToGlobal(QPoint()), win.box->size()), liveCandidateWindow(), "the text box");
    ASSERT_TRUE(liveTypeKeys(QStringLiteral("<Escape> <Escape> <Escape>")));
    for (const Cell_Place& c : Cell_Places) {
        c.Lay_Out(*win.grid);
        win.grid->setFocus();
        win.grid->ShowCell(c.r, c.c);
        QTest::qWait(300);
        clickCell(*win.grid, c.r, c.c);
        QTest::qWait(300);
        ASSERT_FALSE(win.grid->IsEditing()) << c.where;
        ASSERT_TRUE(liveTypeKeys(keys));
        QTest::qWait(500);
        const QTableView* view = c.c < c.fixedCols ? win.grid->FrozenView() : win.grid;
        const QRect cell = view->visualRect(win.grid->model()->index(c.r - 1, c.c - 1));
        expectUnder(QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()), liveCandidateWindow(), c.where);
        ASSERT_TRUE(liveTypeKeys(QStringLiteral("<Return> <Return>")));
        QTest::qWait(300);
        std::printf("%s: the cell holds [%s]\n", c.where, qPrintable(win.grid->TextMatrix(c.r, c.c)));
        EXPECT_TRUE(win.grid->TextMatrix(c.r, c.c).startsWith(QStringLiteral("床"))) << c.where;
    }
}

} // namespace

