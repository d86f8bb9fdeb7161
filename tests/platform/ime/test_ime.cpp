// The input method as Qt's input methods see a field: asked whether it takes
// them (Qt::ImEnabled) once it has the focus, what is being composed kept
// when the focus moves or the input method is closed, readings as
// half-width katakana.
#include "grid/FlexGrid.h"
#include "ime/Ime.h"
#include "ime_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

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

TEST(Ime, AGridCellKeepsWhatWasComposedWhenAnotherCellIsClicked)
{
    Window win;
    win.gridList.clear();
    win.grid->setFocus();
    win.grid->Select(1, 2);
    win.grid->EditCell();
    ASSERT_NE(win.grid->Editor(), nullptr);
    compose(QApplication::focusWidget(), QStringLiteral("かべ"));
    QTest::mouseClick(win.grid->viewport(), Qt::LeftButton, {}, win.cellCentre(3, 2));
    QApplication::processEvents();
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

} // namespace
