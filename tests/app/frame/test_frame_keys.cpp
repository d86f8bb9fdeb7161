// The program from the keyboard, on an offscreen main window with every
// routine of the program and keys sent where the keyboard sends them (the
// widget with the focus): Escape in the dialogs, the keys of the screen and
// master buttons, the child windows and parts of the main window in turn,
// the estimate list that takes no typing, the tree and the row numbers of
// a level opened by a key, and a whole estimate entered by keys alone.
#include "FrameTestSupport.h"

#include "ProgramRoutines.h"
#include "ReportModule.h"

#include "Main001.h"
#include "Main002.h"
#include "KKyaku1.h"
#include "Main002Columns.h"
#include "PFont1.h"
#include "PrintDialogs.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"
#include "Windows.h"

#include "forms/KeyedTree.h"
#include "grid/FlexGrid.h"

#include "../../support/ime_typing.h"
#include "../../support/no_spooler.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

using namespace frametest;
using namespace Declare1;

namespace {

class Keys : public FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Program_Routines::Register_All();
        Reports::Register_Modules();
        Start();
        main->showNormal();
        main->setGeometry(0, 0, 1400, 1000);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QApplication::processEvents();
        Rieki_Kijun = 0;
    }
    void TearDown() override
    {
        for (const char* w : {"Print02", "Print03", "PFont1", "Main003", "Main002", "Jikkou1"})
            Windows::Unload_If_Shown(QString::fromLatin1(w));
        if (Main001* h = Main001::Instance(); h && h->IsLoaded())
            h->Unload();
        QApplication::processEvents();
        FrameTest::TearDown();
    }

    // Where the keyboard sends a key: the widget with the focus, else the
    // active window.
    static QWidget* Focus()
    {
        if (QWidget* f = QApplication::focusWidget())
            return f;
        return QApplication::activeWindow();
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = Focus();
        ASSERT_NE(to, nullptr) << "no window takes the key";
        QTest::keyClick(to, key, mods);
        QApplication::processEvents();
    }
    // Printable ASCII, one key at a time, each to the widget that has the focus then.
    static void Type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* to = Focus();
            ASSERT_NE(to, nullptr);
            QTest::keyClicks(to, QString(c));
        }
        QApplication::processEvents();
    }

    // A new estimate's header screen.
    void New_Estimate()
    {
        Mitumori_No = 0;
        ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
        QApplication::processEvents();
    }
    QMdiSubWindow* Sub(const char* name) const
    {
        for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
            if (s->widget() && s->widget()->objectName() == QLatin1String(name))
                return s;
        return nullptr;
    }
    static ob::forms::Form* Shown(const char* name)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                if (auto* f = qobject_cast<ob::forms::Form*>(w))
                    return f;
        return nullptr;
    }
    // An estimate header stored with that construction name.
    int Stored_Estimate(const QString& name)
    {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(QStringLiteral("積算1"));
        rs.addNew();
        const int no = rs[QStringLiteral("見積NO")].toLong();
        rs[QStringLiteral("工事名称")].setValue(name);
        rs[QStringLiteral("工事NO")].setValue(qlonglong(no + 100));
        rs.update();
        rs.close();
        return no;
    }
    // 印刷 of the File menu on the open estimate, with an amount set: the
    // print selection, shown if it could open.
    PFont1* Open_Print_Selection()
    {
        main->Text1(0).setText(QStringLiteral("1,000,000"));
        main->Command1_Click();
        prompter.answers = {ob::forms::Answer::OK, ob::forms::Answer::OK};
        main->mnuFPrint_Click();
        QApplication::processEvents();
        PFont1* chooser = PFont1::Instance();
        return chooser && chooser->isVisible() ? chooser : nullptr;
    }
    void Show_List()
    {
        if (SeleM1* list = SeleM1::Instance(); list->IsLoaded())
            list->Unload();
        SeleM1::Open_List_RTN();
        QApplication::processEvents();
    }
    // A line of the level shown, written as the screen writes an edit: each
    // figure followed by the line's calculation.
    static void Fill_Line(int r, const QString& name, const QString& spec = QString(), const QString& unit = QString(),
                          const QString& quantity = QString(), const QString& cost = QString())
    {
        Main002& d = *Main002::Instance();
        ob::grid::FlexGrid& g = *d.vsFlexGrid1;
        namespace S = Main002Columns::Sekisan;
        g.SetTextMatrix(r, S::Col_Meishou, name);
        g.SetTextMatrix(r, S::Col_Kikaku, spec);
        g.SetTextMatrix(r, S::Col_Tanni, unit);
        for (const auto& [col, text] : {std::pair{int(S::Col_Suuryou), quantity}, std::pair{int(S::Col_Genka), cost}})
            if (!text.isEmpty()) {
                g.SetTextMatrix(r, col, text);
                d.Sekisan_Keisan(r, col);
            }
    }
    // The stored detail line of the open estimate with that name.
    struct Stored_Line {
        bool found = false;
        int id = 0, ko = 0;
        QString path, spec;
        double cost = 0, amount = 0;
    };
    static Stored_Line Stored(const QString& name)
    {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(
            QStringLiteral("SELECT * FROM 積算2 WHERE 見積NO = %1 AND 名称 = '%2'").arg(Mitumori_No).arg(name));
        Stored_Line out;
        if (!rs.eof())
            out = {true,
                   int(rs[QStringLiteral("ID")].toLong()),
                   int(rs[QStringLiteral("子")].toLong()),
                   rs[QStringLiteral("階層パス")].toText(),
                   rs[QStringLiteral("規格・仕様")].toText(),
                   rs[QStringLiteral("原価金額")].toDouble(),
                   rs[QStringLiteral("金額")].toDouble()};
        rs.close();
        return out;
    }
};

// Runs `open`; each modal window that comes up meanwhile is handed to
// `answer` once (a window still up after that is closed).
void While_Modal(const std::function<void()>& open, const std::function<void(QWidget*)>& answer)
{
    QTimer poll;
    poll.setInterval(20);
    QList<QPointer<QWidget>> answered;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        if (answered.contains(dialog)) {
            dialog->close();
            return;
        }
        answered << dialog;
        answer(dialog);
    });
    poll.start();
    open();
    poll.stop();
}

// The key a user presses in a dialog goes to the control that has its focus.
void Escape_In(QWidget* dialog)
{
    QWidget* to = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(to, Qt::Key_Escape);
    QApplication::processEvents();
}

// Escape in every dialog of the menus closes it as its cancel or close
// button does; the version dialog, which has only its OK, stays.
TEST_F(Keys, EscapeClosesEachDialogOfTheMenusAsItsCancelButtonDoes)
{
    const struct {
        const char* window;
        const char* item;
        bool closes;
    } cases[] = {
        {"User1", "mnuFUser", true},        {"ChaMast1", "mnuFChaMast", true}, {"DelMast1", "mnuFDelMast", true},
        {"NewMast1", "mnuFNewMast", true},  {"EditTanni", "mnuFTanni", true},  {"POption1", "mnuFPOption", true},
        {"MOption1", "mnuOMeisai", true},   {"Color", "mnuOColor", true},      {"Ver", "mnuHVer", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QAction* item = main->Item(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        bool seen = false, stayed = false;
        While_Modal([item] { item->trigger(); }, [&](QWidget* dialog) {
            if (dialog->objectName() != QLatin1String(c.window))
                return;
            seen = true;
            Escape_In(dialog);
            stayed = dialog->isVisible();
        });
        if (!seen) {   // a window of the MDI area
            ob::forms::Form* form = Shown(c.window);
            ASSERT_NE(form, nullptr) << "did not open";
            seen = true;
            Escape_In(form);
            stayed = form->isVisible() && form->IsLoaded();
            if (stayed)
                form->Unload();
        }
        EXPECT_TRUE(seen);
        EXPECT_EQ(stayed, !c.closes);
        EXPECT_EQ(Shown(c.window) != nullptr, false) << "left open";
    }
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'\n').toStdString();
}

// In a dialog with a grid, Escape first leaves the cell being typed in
// (the cell keeps what it had), and only the next one closes the dialog.
TEST_F(Keys, EscapeInADialogsGridFirstLeavesTheCellsEditor)
{
    bool editorClosed = false, stayedWithEditor = false, closedAfter = false;
    QString cellAfter, cellBefore;
    While_Modal([this] { main->Item(QStringLiteral("mnuFTanni"))->trigger(); }, [&](QWidget* dialog) {
        auto* grid = dialog->findChild<ob::grid::FlexGrid*>();
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        grid->Select(1, 1);
        cellBefore = grid->TextMatrix(1, 1);
        QTest::keyClick(grid, Qt::Key_A);
        ASSERT_NE(grid->Editor(), nullptr) << "a key opens the cell's editor";
        QTest::keyClick(grid->Editor(), Qt::Key_Escape);
        QApplication::processEvents();
        editorClosed = !grid->IsEditing();
        stayedWithEditor = dialog->isVisible();
        cellAfter = grid->TextMatrix(1, 1);
        Escape_In(dialog);
        closedAfter = !dialog->isVisible();
    });
    EXPECT_TRUE(editorClosed);
    EXPECT_TRUE(stayedWithEditor);
    EXPECT_EQ(cellAfter, cellBefore);
    EXPECT_TRUE(closedAfter);
}

// The print selection and the print dialogs it opens: Escape closes each as
// its キャンセル does, the print dialog giving the selection back.
TEST_F(Keys, EscapeClosesThePrintSelectionAndItsPrintDialogs)
{
    New_Estimate();
    PFont1* chooser = Open_Print_Selection();
    ASSERT_NE(chooser, nullptr);
    const struct {
        int button;
        const char* dialog;
        const char* caption;
    } dialogs[] = {{1, "Print02", "見積書印刷"}, {3, "Print03", "実行予算書印刷"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.dialog);
        ASSERT_TRUE(chooser->Command1(d.button).isEnabled());
        chooser->Command1(d.button).setFocus();
        QTest::keyClick(&chooser->Command1(d.button), Qt::Key_Space);
        QApplication::processEvents();
        ob::forms::Form* dialog = Shown(d.dialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), QString::fromUtf8(d.caption));
        Escape_In(dialog);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(Shown(d.dialog), nullptr);
        EXPECT_TRUE(chooser->isVisible()) << "the selection stays for the next document";
    }
    Escape_In(chooser);
    EXPECT_FALSE(chooser->IsLoaded() && chooser->isVisible());
    EXPECT_EQ(PFont1_Open_flg, 0);
}

// Each screen and master button names its key in its tooltip, and the key
// does what the button does: F8 opens the detail screen from the header,
// F11 goes up (from level 1 it closes the screen), F7 and F5 likewise.
TEST_F(Keys, TheScreenButtonsAreReachedByTheKeysTheirTooltipsName)
{
    const struct {
        QPushButton* button;
        const char16_t* tip;
    } tips[] = {
        {&main->Command2(3), u"見積一覧選択画面 (F5)"}, {&main->Command2(0), u"表紙見積概要入力画面 (F7)"},
        {&main->Command2(1), u"内訳明細入力画面 (F8)"}, {&main->Command2(2), u"一つ上の階層に移動 (F11)"},
        {&main->Command3(0), u"前のマスター (Alt+←)"},   {&main->Command3(1), u"次のマスター (Alt+→)"},
    };
    for (const auto& t : tips)
        EXPECT_EQ(t.button->toolTip(), QString::fromUtf16(t.tip));

    New_Estimate();
    ASSERT_EQ(Main001_FLG, 1);
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1) << "F8 opens the detail screen";
    EXPECT_EQ(Focus(), Main002::Instance()->vsFlexGrid1);
    EXPECT_EQ(Kaisou, 1);
    Press(Qt::Key_F11);
    EXPECT_EQ(Main002_FLG, 0) << "F11 at level 1 closes it";
    EXPECT_EQ(Main001_FLG, 1);
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    Press(Qt::Key_F7);
    EXPECT_EQ(Main002_FLG, 0) << "F7 shows the header again";
    Press(Qt::Key_F5);
    EXPECT_EQ(SeleM1_FLG, 1) << "F5 shows the list";
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), Sub("SeleM1"));
}

// The master buttons: Ctrl+1 to Ctrl+6 press them, Alt+Right and Alt+Left
// page them; the tooltip names the master and the key, and the button still
// opens its own master.
TEST_F(Keys, TheMasterButtonsArePressedAndPagedByKeys)
{
    main.reset();
    FrameDb::Close();
    QStringList names;
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("マスター%1").arg(i);
    MakeTanka(path("OBTanka10.mdb"), names);
    Start();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_EQ(main->Command4(0).toolTip(), QStringLiteral("マスター1 (Ctrl+1)"));
    EXPECT_EQ(main->Command4(5).toolTip(), QStringLiteral("マスター6 (Ctrl+6)"));
    Press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Mast_Page, 2);
    EXPECT_EQ(main->Command4(1).toolTip(), QStringLiteral("マスター8 (Ctrl+2)"));
    EXPECT_EQ(main->Command4(2).toolTip(), QStringLiteral("未設定"));
    Press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Mast_Page, 1);

    prompter.answers = {ob::forms::Answer::Cancel};
    Press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("マスターファイル(マスター3)の編集を行いますか？")});
}

// Ctrl+Tab and Ctrl+F6 bring the next open child window forward with the
// focus in it, Ctrl+Shift+Tab the one before, also from a box of the
// header's tab pages, whose Tab walks only its own boxes.
TEST_F(Keys, CtrlTabAndCtrlF6GoThroughTheOpenChildWindows)
{
    New_Estimate();
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    QMdiSubWindow* header = Sub("Main001");
    QMdiSubWindow* detail = Sub("Main002");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(main->mdiArea()->activeSubWindow(), detail);
    // The open windows in the order they were opened (the list too, which
    // stays open behind a header opened here without it).
    std::vector<QMdiSubWindow*> open;
    for (QMdiSubWindow* w : main->mdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible())
            open.push_back(w);
    ASSERT_GE(open.size(), 2u);
    const auto place = [&] {
        return int(std::find(open.begin(), open.end(), main->mdiArea()->activeSubWindow()) - open.begin());
    };
    const int n = int(open.size());
    const int start = place();
    ASSERT_LT(start, n);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(place(), (start + 1) % n);
    EXPECT_TRUE(main->mdiArea()->activeSubWindow()->isAncestorOf(Focus())) << "with the focus in it";
    // From a box of the header's pages, whose own Tab stays among its boxes.
    QLineEdit* box = Main001::Instance()->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    main->mdiArea()->setActiveSubWindow(header);
    box->setFocus();
    QApplication::processEvents();   // as between a user's click and key
    Press(Qt::Key_F6, Qt::ControlModifier);
    const int afterHeader = int(std::find(open.begin(), open.end(), header) - open.begin()) + 1;
    EXPECT_EQ(place(), afterHeader % n);
    EXPECT_TRUE(main->mdiArea()->activeSubWindow()->isAncestorOf(Focus()));
    Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), header);
    Press(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(place(), (afterHeader - 2 + 2 * n) % n);
    (void)detail;
}

// F6 moves the focus through the parts of the main window (the tree, the
// child window, the estimate amount, the screen buttons) and back; Alt+K
// goes to the estimate amount, whose Enter sets it.
TEST_F(Keys, F6GoesThroughThePartsOfTheMainWindowAndAltKToTheAmount)
{
    New_Estimate();
    ASSERT_TRUE(main->Text1(0).isEnabled());
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    QWidget* detail = Main002::Instance();
    ASSERT_EQ(Focus(), Main002::Instance()->vsFlexGrid1);
    ASSERT_TRUE(main->TreeView1->isEnabled());
    Press(Qt::Key_F6);
    EXPECT_EQ(Focus(), &main->Text1(0));
    Press(Qt::Key_F6);
    EXPECT_EQ(Focus(), &main->Command2(3));
    Press(Qt::Key_F6);
    EXPECT_EQ(Focus(), main->TreeView1);
    Press(Qt::Key_F6);
    EXPECT_EQ(Focus(), Main002::Instance()->vsFlexGrid1) << "back in the detail grid";
    Press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), main->TreeView1);
    Press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), &main->Command2(3));
    (void)detail;

    Press(Qt::Key_K, Qt::AltModifier);
    ASSERT_EQ(Focus(), &main->Text1(0));
    Type(QStringLiteral("1234567"));
    Press(Qt::Key_Return);
    EXPECT_EQ(main->Text1(0).text(), QStringLiteral("\u00A51,234,567"));
}

// The list shows what is stored: typing changes no cell (a space typed on
// 見積番号 blanked it), and Enter opens the estimate of the row under the
// cursor as 選　択 does.
TEST_F(Keys, TheEstimateListTakesNoTypingAndEnterChoosesTheRow)
{
    Stored_Estimate(QStringLiteral("First"));
    const int second = Stored_Estimate(QStringLiteral("Second"));
    Show_List();
    SeleM1& list = *SeleM1::Instance();
    auto& g = *list.vsFlexGrid1;
    ASSERT_EQ(g.Rows(), 3);
    g.setFocus();
    g.Select(2, SeleM1Columns::Col_Mitumori_No + 1);
    const QString shown = g.TextMatrix(2, SeleM1Columns::Col_Mitumori_No + 1);
    ASSERT_FALSE(shown.isEmpty());
    Press(Qt::Key_Space);
    Type(QStringLiteral("9x"));
    Press(Qt::Key_Delete);
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.TextMatrix(2, SeleM1Columns::Col_Mitumori_No + 1), shown);
    Press(Qt::Key_Up);
    Press(Qt::Key_Down);
    ASSERT_EQ(g.Row(), 2);
    Press(Qt::Key_Return);
    EXPECT_EQ(Mitumori_No, second);
    EXPECT_EQ(Main001_FLG, 1);
    EXPECT_NE(SeleM1_FLG, 1) << "the list is hidden";
}

namespace S = Main002Columns::Sekisan;

// Moves the grid's cursor to the column by the arrow keys.
void Arrow_To_Column(ob::grid::FlexGrid& g, int col)
{
    for (int i = 0; i < 40 && g.Col() != col; ++i) {
        QTest::keyClick(QApplication::focusWidget(), g.Col() < col ? Qt::Key_Right : Qt::Key_Left);
        QApplication::processEvents();
    }
    ASSERT_EQ(g.Col(), col);
}
void Arrow_To_Row(ob::grid::FlexGrid& g, int row)
{
    for (int i = 0; i < 40 && g.Row() != row; ++i) {
        QTest::keyClick(QApplication::focusWidget(), g.Row() < row ? Qt::Key_Down : Qt::Key_Up);
        QApplication::processEvents();
    }
    ASSERT_EQ(g.Row(), row);
}

// A whole estimate by keys alone: from the estimate list to a priced line
// at level 3, back up to the header and the estimate amount, then 印刷.
TEST_F(Keys, FromTheListToAPricedLineAtLevelThreeAndToPrintingByKeysAlone)
{
    const int no = Stored_Estimate(QStringLiteral("Keyboard House"));
    Show_List();
    ASSERT_EQ(SeleM1_FLG, 1);
    main->activateWindow();
    // Tab to the list's grid (a freshly shown list has no row under the cursor).
    auto& list = *SeleM1::Instance()->vsFlexGrid1;
    for (int i = 0; i < 10 && Focus() != &list; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(Focus(), &list);
    Press(Qt::Key_Down);
    ASSERT_EQ(list.Row(), 1);
    Press(Qt::Key_Return);   // 選　択
    ASSERT_EQ(Mitumori_No, no);
    ASSERT_EQ(Main001_FLG, 1);

    Press(Qt::Key_F8);   // 内訳
    ASSERT_EQ(Main002_FLG, 1);
    auto& g = *Main002::Instance()->vsFlexGrid1;
    ASSERT_EQ(Focus(), &g);
    // Each level opened takes what is typed at once, into its first name.
    const char* const levels[] = {"Kiso", "Doko"};
    for (const char* name : levels) {
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), S::Col_Meishou);
        Type(QString::fromLatin1(name));
        Press(Qt::Key_Return);
        Press(Qt::Key_F12);   // down into the line
    }
    ASSERT_EQ(Kaisou, 3);
    ASSERT_EQ(Focus(), &g);
    Type(QStringLiteral("Kussaku"));
    Press(Qt::Key_Return);
    Arrow_To_Row(g, 1);
    Arrow_To_Column(g, S::Col_Suuryou);
    Type(QStringLiteral("10"));
    Press(Qt::Key_Return);
    Arrow_To_Row(g, 1);
    Arrow_To_Column(g, S::Col_Genka);
    Type(QStringLiteral("1500"));
    Press(Qt::Key_Return);
    EXPECT_FALSE(g.TextMatrix(1, S::Col_Genka_Kingaku).isEmpty()) << "the line is priced";
    const QString path3 = KaisouPath;

    // 上位 comes back on the line it left (Doko); ↓ and a name add a line,
    // F12 goes down into that one, whose level takes a name at once.
    Press(Qt::Key_F11);   // 上位
    ASSERT_EQ(Kaisou, 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), S::Col_Meishou);
    const QString path2 = KaisouPath;
    Press(Qt::Key_Down);
    Type(QStringLiteral("Kabe"));
    Press(Qt::Key_Return);
    Press(Qt::Key_F12);
    ASSERT_EQ(Kaisou, 3);
    const QString kabePath = KaisouPath;
    Type(QStringLiteral("Nuri"));
    Press(Qt::Key_Return);
    Press(Qt::Key_F11);
    ASSERT_EQ(Kaisou, 2);
    EXPECT_EQ(g.Row(), 2) << "on Kabe, the line left";
    Press(Qt::Key_F11);
    EXPECT_EQ(Kaisou, 1);
    Press(Qt::Key_F7);   // 表紙
    ASSERT_EQ(Main002_FLG, 0);
    ASSERT_EQ(Main001_FLG, 1);

    // Every line is stored where it was typed: the priced line under Doko,
    // Nuri under Kabe, both at level 3.
    struct Stored {
        QString path;
        int id = 0;
        double cost = 0;
    };
    const auto stored = [no](const QString& name) {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(
            QStringLiteral("SELECT * FROM 積算2 WHERE 見積NO = %1 AND 名称 = '%2'").arg(no).arg(name));
        Stored out;
        if (!rs.eof())
            out = {rs[QStringLiteral("階層パス")].toText(), int(rs[QStringLiteral("ID")].toLong()),
                   rs[QStringLiteral("原価金額")].toDouble()};
        rs.close();
        return out;
    };
    EXPECT_EQ(stored(QStringLiteral("Kiso")).path, QStringLiteral("0"));
    const Stored doko = stored(QStringLiteral("Doko")), kabe = stored(QStringLiteral("Kabe"));
    EXPECT_EQ(doko.path, path2);
    EXPECT_EQ(kabe.path, path2);
    EXPECT_EQ(path3, path2 + QStringLiteral("_%1").arg(doko.id));
    EXPECT_EQ(kabePath, path2 + QStringLiteral("_%1").arg(kabe.id));
    const Stored kussaku = stored(QStringLiteral("Kussaku")), nuri = stored(QStringLiteral("Nuri"));
    EXPECT_EQ(kussaku.path, path3);
    EXPECT_GT(kussaku.cost, 0);
    EXPECT_EQ(nuri.path, kabePath);

    Press(Qt::Key_K, Qt::AltModifier);   // 見積金額
    ASSERT_EQ(Focus(), &main->Text1(0));
    Type(QStringLiteral("20000"));
    Press(Qt::Key_Return);
    EXPECT_EQ(main->Text1(0).text(), QStringLiteral("\u00A520,000"));

    // 印刷 from the File menu, by its keys.
    Press(Qt::Key_F, Qt::AltModifier);
    QMenu* file = main->Menu(QStringLiteral("mnuFile"));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->isVisible()) << "Alt+F opens the File menu";
    QAction* print = main->Item(QStringLiteral("mnuFPrint"));
    for (int i = 0; i < 40 && file->activeAction() != print; ++i) {
        QTest::keyClick(file, Qt::Key_Down);
        QApplication::processEvents();
    }
    ASSERT_EQ(file->activeAction(), print);
    prompter.answers = {ob::forms::Answer::OK, ob::forms::Answer::OK};
    QTest::keyClick(file, Qt::Key_Return);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    PFont1* chooser = PFont1::Instance();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible()) << prompter.texts().join(u'\n').toStdString();
    EXPECT_EQ(PFont1_Open_flg, 1);
}

// A level opened below a line of a level of more than a hundred lines
// shows its own row numbers, and the tree marks the level shown once its
// node exists, its parents opened.
TEST_F(Keys, ALevelOpenedByKeyShowsItsOwnRowNumbersAndItsTreeNode)
{
    New_Estimate();
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    Main002& detail = *Main002::Instance();
    auto& g = *detail.vsFlexGrid1;
    for (int r = 1; r <= 130; ++r)
        g.SetTextMatrix(r, S::Col_Meishou, QStringLiteral("L%1").arg(r));
    detail.Reset_LineNo();
    ASSERT_EQ(g.TextMatrix(130, 0), QStringLiteral("130"));
    g.setFocus();
    Arrow_To_Row(g, 1);
    Press(Qt::Key_F12);
    ASSERT_EQ(Kaisou, 2);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(g.TextMatrix(100, 0), QStringLiteral("100"));
    EXPECT_EQ(g.TextMatrix(130, 0), QString()) << "no number of the level above";
    EXPECT_EQ(g.TextMatrix(101, 0), QString());

    // Level 2 gets a line; below it level 3, and below its line level 4:
    // storing level 3 makes its node, which the tree shows at once.
    const QString path2 = KaisouPath;
    Arrow_To_Column(g, S::Col_Meishou);
    Type(QStringLiteral("B"));
    Press(Qt::Key_Return);
    Arrow_To_Row(g, 1);
    Press(Qt::Key_F12);
    ASSERT_EQ(Kaisou, 3);
    const QString path3 = KaisouPath;
    Arrow_To_Column(g, S::Col_Meishou);
    Type(QStringLiteral("C"));
    Press(Qt::Key_Return);
    Arrow_To_Row(g, 1);
    Press(Qt::Key_F12);
    ASSERT_EQ(Kaisou, 4);
    ob::forms::KeyedTree& tree = *main->TreeView1;
    const QString node3 = QStringLiteral("s") + path3;
    ASSERT_TRUE(tree.Exists(node3));
    EXPECT_EQ(tree.SelectedKey(), node3) << "the deepest level that has its node";
    EXPECT_TRUE(tree.IsExpanded(QStringLiteral("s") + path2));
    Press(Qt::Key_F11);
    EXPECT_EQ(Kaisou, 3);
    EXPECT_EQ(tree.SelectedKey(), node3);
}

// Whichever way a level comes up (内訳 or F8, F12, F11 or 上位, a click in
// the tree), the cursor stands on a name that takes the first key typed:
// the first line's, or after a move up the line's that was left.
TEST_F(Keys, EveryLevelShownTakesTheFirstKeyTypedInAName)
{
    New_Estimate();
    ob::grid::FlexGrid* g = nullptr;
    const auto press = [](Qt::Key key) { return [key] { Press(key); }; };
    const auto click = [](QPushButton& b) {
        return [&b] {
            QTest::mouseClick(&b, Qt::LeftButton);
            QApplication::processEvents();
        };
    };
    QString nodeOfA;
    const struct {
        const char* road;
        std::function<void()> show;
        int level, row;
        const char* typed;
    } steps[] = {
        {"内訳", click(main->Command2(1)), 1, 1, "A"},
        {"F12 on A", press(Qt::Key_F12), 2, 1, "A1"},
        {"F11 back to A", press(Qt::Key_F11), 1, 1, "Aa"},
        {"F12 on B, the line below", [] { Press(Qt::Key_Down); Press(Qt::Key_F12); }, 2, 1, "B1"},
        {"上位 back to B", click(main->Command2(2)), 1, 2, "Bb"},
        {"the tree's node of A", [&] {
             main->TreeView1_NodeClick(nodeOfA);
             QApplication::processEvents();
         }, 2, 1, "A2"},
        {"F7 and F8", [] { Press(Qt::Key_F7); Press(Qt::Key_F8); }, 1, 1, "Ab"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.road);
        s.show();
        ASSERT_EQ(Main002_FLG, 1);
        g = Main002::Instance()->vsFlexGrid1;
        ASSERT_EQ(Kaisou, s.level);
        EXPECT_EQ(g->Row(), s.row);
        EXPECT_EQ(g->Col(), S::Col_Meishou);
        if (Focus() != g)   // a click or the tree has it
            g->setFocus();
        Type(QString::fromLatin1(s.typed));
        Press(Qt::Key_Return);
        EXPECT_EQ(g->TextMatrix(s.row, S::Col_Meishou), QString::fromLatin1(s.typed));
        if (Kaisou == 1 && nodeOfA.isEmpty() && !g->TextMatrix(1, S::Col_ID).isEmpty())
            nodeOfA = QStringLiteral("s0_") + g->TextMatrix(1, S::Col_ID).trimmed();
        if (s.typed == std::string_view("A")) {   // the second line, by ↓ and a name
            Press(Qt::Key_Down);
            Type(QStringLiteral("B"));
            Press(Qt::Key_Return);
            EXPECT_EQ(g->TextMatrix(2, S::Col_Meishou), QStringLiteral("B"));
            Press(Qt::Key_Up);
        }
    }
    Press(Qt::Key_F7);
    ASSERT_EQ(Main002_FLG, 0);
    const Stored_Line a = Stored(QStringLiteral("Ab")), b = Stored(QStringLiteral("Bb"));
    EXPECT_EQ(a.path, QStringLiteral("0"));
    EXPECT_EQ(b.path, QStringLiteral("0"));
    EXPECT_EQ(Stored(QStringLiteral("A2")).path, QStringLiteral("0_%1").arg(a.id));
    EXPECT_EQ(Stored(QStringLiteral("B1")).path, QStringLiteral("0_%1").arg(b.id));
    EXPECT_FALSE(Stored(QStringLiteral("A1")).found) << "renamed A2 in the level shown by the tree";
}

// The builder goes down into ユニットバス, back up, three lines down to 木工事
// and down again: the level opens under 木工事, the line the arrows reached,
// and the tree marks it; 仮設工事 keeps its 規格 and its price.
TEST_F(Keys, F12AfterF11AndTheArrowsGoesDownIntoTheLineMovedTo)
{
    New_Estimate();
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    auto& g = *Main002::Instance()->vsFlexGrid1;
    Fill_Line(1, QStringLiteral("仮設工事"), QStringLiteral("足場・養生"), QStringLiteral("式"), QStringLiteral("1"),
              QStringLiteral("150000"));
    Fill_Line(2, QStringLiteral("ユニットバス"));
    Fill_Line(3, QStringLiteral("電気工事"));
    Fill_Line(4, QStringLiteral("設備工事"));
    Fill_Line(5, QStringLiteral("木工事"));
    g.Select(2, S::Col_Meishou);
    Press(Qt::Key_F12);
    ASSERT_EQ(Kaisou, 2);
    Press(Qt::Key_F11);
    ASSERT_EQ(Kaisou, 1);
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Down);
    Press(Qt::Key_F12);
    ASSERT_EQ(Kaisou, 2);
    const Stored_Line mokkou = Stored(QStringLiteral("木工事"));
    ASSERT_TRUE(mokkou.found);
    EXPECT_EQ(KaisouPath, QStringLiteral("0_%1").arg(mokkou.id));
    EXPECT_EQ(main->TreeView1->SelectedKey(), QStringLiteral("s0_%1").arg(mokkou.id));
    // 養生シート 10 × 500, by Tab from its name.
    Type(QStringLiteral("Yojo"));
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(g.Col(), S::Col_Suuryou);
    Type(QStringLiteral("10"));
    Press(Qt::Key_Tab);
    ASSERT_EQ(g.Col(), S::Col_Genka);
    Type(QStringLiteral("500"));
    Press(Qt::Key_Return);
    Press(Qt::Key_F11);
    ASSERT_EQ(Kaisou, 1);

    const Stored_Line kasetsu = Stored(QStringLiteral("仮設工事"));
    EXPECT_EQ(kasetsu.ko, 0);
    EXPECT_EQ(kasetsu.spec, QStringLiteral("足場・養生"));
    EXPECT_EQ(kasetsu.cost, 150000);
    const Stored_Line head = Stored(QStringLiteral("木工事")), yojo = Stored(QStringLiteral("Yojo"));
    EXPECT_EQ(head.ko, 1);
    EXPECT_EQ(head.cost, 5000);
    EXPECT_EQ(yojo.path, QStringLiteral("0_%1").arg(mokkou.id));
    EXPECT_EQ(yojo.cost, 5000);
    EXPECT_TRUE(Stored(QStringLiteral("ユニットバス")).found);
    EXPECT_EQ(Stored(QStringLiteral("ユニットバス")).ko, 0) << "its empty level added nothing";
}

// Tab and Shift+Tab move between the cells of the row that take typing: the
// computed amounts, and on a line that stands for a lower level its figures,
// are passed over.
TEST_F(Keys, TabInTheDetailGridPassesOverTheCellsThatTakeNoTyping)
{
    New_Estimate();
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    auto& g = *Main002::Instance()->vsFlexGrid1;
    // A line typed along by Tab: 利益率 follows 原価, past 原価金額.
    Type(QStringLiteral("Hashira"));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Type(QStringLiteral("4"));
    Press(Qt::Key_Tab);
    Type(QStringLiteral("1000"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(g.Col(), S::Col_Rieki_Ritu);
    Type(QStringLiteral("20"));
    Press(Qt::Key_Return);
    EXPECT_EQ(g.TextMatrix(1, S::Col_Rieki_Ritu), QStringLiteral("20"));
    EXPECT_EQ(g.TextMatrix(1, S::Col_Genka_Kingaku), QStringLiteral("4000"));

    // Row 2 a subtotal line, row 3 a composite item.
    g.SetTextMatrix(2, S::Col_Meishou, QStringLiteral("Sub"));
    g.SetTextMatrix(2, S::Col_Ko, QStringLiteral("1"));
    g.SetTextMatrix(3, S::Col_Meishou, QStringLiteral("Set"));
    g.SetTextMatrix(3, S::Col_Ko, QStringLiteral("2"));
    const struct {
        int row, from;
        bool back;
        int toRow, to;
    } cases[] = {
        {1, S::Col_Genka, false, 1, S::Col_Rieki_Ritu},  {1, S::Col_Rieki_Ritu, true, 1, S::Col_Genka},
        {1, S::Col_Rieki_Ritu, false, 1, S::Col_Tanka},  {2, S::Col_Meishou, false, 2, S::Col_Bikou},
        {2, S::Col_Bikou, true, 2, S::Col_Meishou},      {2, S::Col_Bikou, false, 3, S::Col_Meishou},
        {3, S::Col_Suuryou, false, 3, S::Col_Bikou},     {3, S::Col_Bikou, true, 3, S::Col_Suuryou},
        {3, S::Col_Meishou, true, 2, S::Col_Bikou},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.from << (c.back ? " back" : ""));
        g.Select(c.row, c.from);
        Press(Qt::Key_Tab, c.back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(g.Row(), c.toRow);
        EXPECT_EQ(g.Col(), c.to);
    }
    for (int r : {2, 3})
        for (int c : {int(S::Col_Meishou), int(S::Col_Ko)})
            g.SetTextMatrix(r, c, QString());
}

// Enter presses the button that has the focus, as the space bar does:
// 新　規 of the estimate list, 更　新 of the options dialog, 一覧 reached by F6.
TEST_F(Keys, EnterPressesTheButtonThatHasTheFocus)
{
    Show_List();
    ASSERT_EQ(SeleM1_FLG, 1);
    SeleM1& list = *SeleM1::Instance();
    list.Command1(0).setFocus(Qt::TabFocusReason);   // 新　規
    bool optionsShown = false, closedByEnter = false;
    While_Modal([] { Press(Qt::Key_Return); }, [&](QWidget* dialog) {
        if (dialog->objectName() != QLatin1String("MOption1"))
            return;
        optionsShown = true;
        auto* update = qobject_cast<QPushButton*>(dialog->focusWidget());
        ASSERT_NE(update, nullptr) << "the focus on 更　新";
        QTest::keyClick(update, Qt::Key_Return);
        QApplication::processEvents();
        closedByEnter = !dialog->isVisible();
    });
    EXPECT_TRUE(optionsShown);
    EXPECT_TRUE(closedByEnter);
    ASSERT_EQ(Main001_FLG, 1) << "a new estimate's header";
    EXPECT_NE(SeleM1_FLG, 1);

    for (int i = 0; i < 5 && Focus() != &main->Command2(3); ++i)
        Press(Qt::Key_F6);
    ASSERT_EQ(Focus(), &main->Command2(3));
    Press(Qt::Key_Return);
    EXPECT_EQ(Main001_FLG, 0);
    EXPECT_EQ(SeleM1_FLG, 1) << "一覧 shows the list";
}

// When a window closes the focus goes back to the control that had it, or
// into the window shown instead: typing never goes nowhere.
TEST_F(Keys, TheFocusGoesBackWhereItWasWhenAWindowCloses)
{
    Stored_Estimate(QStringLiteral("First"));
    Show_List();
    auto& list = *SeleM1::Instance()->vsFlexGrid1;
    list.setFocus();
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);   // 選　択
    ASSERT_EQ(Main001_FLG, 1);
    QMdiSubWindow* header = Sub("Main001");
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), header);
    EXPECT_TRUE(header->isAncestorOf(Focus())) << "the header shown has the focus";

    // 顧客マスタ opened by the first 選択 of the header, closed by its 選　択.
    Main001& h = *Main001::Instance();
    h.SSTab1->setCurrentIndex(0);   // the first customer's page
    h.Command1(0).setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    KKyaku1* customers = KKyaku1::Instance();
    ASSERT_NE(customers, nullptr);
    ASSERT_TRUE(customers->isVisible());
    customers->Command1(1).setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    ASSERT_FALSE(customers->isVisible());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), header);
    EXPECT_EQ(Focus(), &h.Command1(0));

    // Escape in 印刷書類選択: back to the header's box.
    QLineEdit* box = nullptr;
    for (QLineEdit* b : h.findChildren<QLineEdit*>())
        if (!box && b->isVisible() && b->isEnabled() && !b->isReadOnly())
            box = b;
    ASSERT_NE(box, nullptr);
    main->mdiArea()->setActiveSubWindow(header);
    box->setFocus(Qt::TabFocusReason);
    PFont1* chooser = Open_Print_Selection();
    ASSERT_NE(chooser, nullptr);
    Escape_In(chooser);
    QApplication::processEvents();
    ASSERT_FALSE(chooser->isVisible());
    EXPECT_EQ(Focus(), box);
}

// Ctrl+W, the child window's own close key, on the header does what 一覧
// does: the estimate closes into the list, which has the focus.
TEST_F(Keys, CtrlWOnTheHeaderClosesTheEstimateIntoTheList)
{
    Stored_Estimate(QStringLiteral("First"));
    Show_List();
    SeleM1::Instance()->vsFlexGrid1->setFocus();
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);   // 選　択
    ASSERT_EQ(Main001_FLG, 1);
    ASSERT_NE(SeleM1_FLG, 1);
    QMdiSubWindow* header = Sub("Main001");
    ASSERT_TRUE(header->isAncestorOf(Focus()));
    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Main001_FLG, 0);
    EXPECT_EQ(SeleM1_FLG, 1);
    QMdiSubWindow* list = Sub("SeleM1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), list);
    EXPECT_TRUE(list->isAncestorOf(Focus()));
}

// A text that is no amount: the box shows the amount it showed before,
// also when that amount came with the estimate opened.
TEST_F(Keys, TheEstimateAmountComesBackAfterATextThatIsNoAmount)
{
    const int no = Stored_Estimate(QStringLiteral("Priced"));
    {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(QStringLiteral("SELECT * FROM 積算1 WHERE 見積NO = %1").arg(no));
        rs.edit();
        rs[QStringLiteral("見積金額")].setMoney(ob::rt::Money::fromInt(1234000));
        rs.update();
        rs.close();
    }
    Show_List();
    auto& list = *SeleM1::Instance()->vsFlexGrid1;
    list.setFocus();
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    ASSERT_EQ(Mitumori_No, no);
    const QString shown = main->Text1(0).text();
    ASSERT_FALSE(shown.isEmpty());
    const struct {
        const char* typed;
        QString after;
    } entries[] = {{"abc", shown}, {"20000", QStringLiteral("\u00A520,000")}, {"x1", QStringLiteral("\u00A520,000")}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.typed);
        Press(Qt::Key_K, Qt::AltModifier);
        Type(QString::fromLatin1(e.typed));
        Press(Qt::Key_Return);
        EXPECT_EQ(main->Text1(0).text(), e.after);
    }
    EXPECT_TRUE(prompter.texts().contains(QStringLiteral("「見積金額」には数値を入力して下さい。")))
        << prompter.texts().join(u'\n').toStdString();
}


// The estimate of the tree's tests: 門扉工事 (Monpi) and 庭 (Niwa) at level
// 1, 門柱 (Monchu) and 門扉 (Tobira) under 門扉工事, a line under 門柱: the
// tree shows 内訳明細, 門扉工事 and 門柱 below it.
struct Tree_Estimate {
    int monpi = 0, monchu = 0;
    QString Node_Of_Monpi() const { return QStringLiteral("s0_%1").arg(monpi); }
};

class Tree_Keys : public Keys {
protected:
    Tree_Estimate Make_Tree_Estimate()
    {
        New_Estimate();
        Press(Qt::Key_F8);
        auto& g = *Main002::Instance()->vsFlexGrid1;
        Fill_Line(1, QStringLiteral("Monpi"));
        Fill_Line(2, QStringLiteral("Niwa"));
        g.Select(1, S::Col_Meishou);
        Press(Qt::Key_F12);
        Fill_Line(1, QStringLiteral("Monchu"));
        Fill_Line(2, QStringLiteral("Tobira"));
        g.Select(1, S::Col_Meishou);
        Press(Qt::Key_F12);
        Fill_Line(1, QStringLiteral("Kiso"));
        Press(Qt::Key_F11);
        Press(Qt::Key_F11);
        Tree_Estimate e{Stored(QStringLiteral("Monpi")).id, Stored(QStringLiteral("Monchu")).id};
        EXPECT_EQ(Kaisou, 1);
        EXPECT_TRUE(main->TreeView1->Exists(e.Node_Of_Monpi()));
        EXPECT_TRUE(main->TreeView1->Exists(QStringLiteral("s0_%1_%2").arg(e.monpi).arg(e.monchu)));
        return e;
    }
};

// A level opened from the tree, by a click on its node or by Enter on it,
// takes the keys typed next as F12's does: the grid has the focus on 名称
// of row 1, so ↓ ↓, a name and Enter add a line at the end of that level,
// and nothing typed goes to the tree (whose arrows and letters would open
// the levels of other nodes).
TEST_F(Tree_Keys, ALevelOpenedFromTheTreeTakesTheKeysTypedNext)
{
    const Tree_Estimate e = Make_Tree_Estimate();
    ob::forms::KeyedTree& tree = *main->TreeView1;
    auto& g = *Main002::Instance()->vsFlexGrid1;
    const QString node = e.Node_Of_Monpi();
    const struct {
        const char* road;
        std::function<void()> open;
        const char* typed;
    } roads[] = {
        {"a click on the node",
         [&] {
             QTreeWidgetItem* item = tree.Item(node);
             ASSERT_NE(item, nullptr);
             QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
             QApplication::processEvents();
         },
         "Saku"},
        {"Enter on the node, reached by Shift+F6 and the arrows",
         [&] {
             Press(Qt::Key_F6, Qt::ShiftModifier);
             ASSERT_EQ(Focus(), &tree);
             for (int i = 0; i < 6 && tree.SelectedKey() != node; ++i)
                 Press(Qt::Key_Down);
             ASSERT_EQ(tree.SelectedKey(), node);
             ASSERT_EQ(Kaisou, 1) << "the arrows open no level";
             Press(Qt::Key_Return);
         },
         "Hei"},
    };
    int lines = 2;
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        ASSERT_EQ(Kaisou, 1);
        r.open();
        ASSERT_EQ(Kaisou, 2);
        ASSERT_EQ(KaisouPath, QStringLiteral("0_%1").arg(e.monpi));
        EXPECT_EQ(Focus(), &g) << "the grid has the keys";
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), S::Col_Meishou);
        for (int i = 0; i < lines; ++i)
            Press(Qt::Key_Down);
        Type(QString::fromLatin1(r.typed));
        Press(Qt::Key_Return);
        EXPECT_EQ(KaisouPath, QStringLiteral("0_%1").arg(e.monpi)) << "still in the level clicked";
        Press(Qt::Key_F11);
        EXPECT_EQ(Kaisou, 1);
        const Stored_Line line = Stored(QString::fromLatin1(r.typed));
        EXPECT_TRUE(line.found);
        EXPECT_EQ(line.path, QStringLiteral("0_%1").arg(e.monpi)) << "at the end of 門扉工事's level";
        ++lines;
    }
    EXPECT_EQ(Stored(QStringLiteral("Kiso")).path, QStringLiteral("0_%1_%2").arg(e.monpi).arg(e.monchu));
}

// F6 from the tree goes to the grid of the level shown; the parts then
// follow on: the estimate amount, the screen buttons, the tree again.
TEST_F(Tree_Keys, F6FromTheTreeGoesToTheGrid)
{
    Make_Tree_Estimate();
    auto& g = *Main002::Instance()->vsFlexGrid1;
    ob::forms::KeyedTree& tree = *main->TreeView1;
    tree.setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(Focus(), &tree);
    Press(Qt::Key_F6);
    EXPECT_EQ(Focus(), &g);
    EXPECT_EQ(Kaisou, 1) << "no level opened";
}

// F12 while a cell's editor is open ends the edit, the word kept as F11
// keeps it, and goes down into that line, whose level takes a name at once:
// with the editor opened by the first key typed (the editor has the keys)
// and with a word of the input method handed on to it (the grid has them).
TEST_F(Keys, F12WithACellsEditorOpenKeepsTheWordAndGoesIntoTheLine)
{
    using namespace ob::testsupport;
    New_Estimate();
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    auto& g = *Main002::Instance()->vsFlexGrid1;
    IME_OFF_FLG1 = 0;
    const struct {
        const char* how;
        std::function<void(int row)> type;
        const char* kept;
    } cases[] = {
        {"typed keys", [](int) { Type(QStringLiteral("Yane")); }, "Yane"},
        {"the input method's words",
         [&g](int row) {
             imeTypeWords(g, row, S::Col_Meishou, {{"yane", "屋根"}, {"ita", "板"}});
             imeEnter();   // the last word committed, the editor still open
         },
         "屋根板"},
    };
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_EQ(Kaisou, 1);
        g.Select(row, S::Col_Meishou);
        c.type(row);
        ASSERT_TRUE(g.IsEditing()) << "the cell's editor is open";
        Press(Qt::Key_F12);
        EXPECT_FALSE(g.IsEditing());
        ASSERT_EQ(Kaisou, 2);
        const QString kept = QString::fromUtf8(c.kept);
        const Stored_Line line = Stored(kept);
        ASSERT_TRUE(line.found) << "the word typed is kept";
        EXPECT_EQ(KaisouPath, QStringLiteral("0_%1").arg(line.id));
        EXPECT_EQ(Focus(), &g);
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), S::Col_Meishou);
        const QString below = QStringLiteral("Sub%1").arg(row);
        Type(below);
        Press(Qt::Key_Return);
        Press(Qt::Key_F11);
        ASSERT_EQ(Kaisou, 1);
        EXPECT_EQ(g.TextMatrix(row, S::Col_Meishou), kept);
        EXPECT_EQ(Stored(below).path, QStringLiteral("0_%1").arg(line.id));
        ++row;
    }
}


// A control the user can type into or press: not a window's frame or the
// form itself, shown and of some size.
bool Is_A_Control(const QWidget* w)
{
    return w && w->isVisible() && w->width() > 0 && w->height() > 0 && !qobject_cast<const QMdiSubWindow*>(w)
           && !qobject_cast<const ob::forms::Form*>(w) && !qobject_cast<const QMdiArea*>(w) && !w->isWindow();
}

// After a dialog over a dialog closes by Escape, the one under it has the
// control that opened it focused, and Enter presses it again; after the
// print selection closes too, the focus is in a control of the child window
// in front, also when the printing began on the detail screen.
TEST_F(Keys, AfterEachNestedDialogsEscapeAControlHasTheFocusAndEnterActs)
{
    for (const bool fromDetail : {false, true}) {
        SCOPED_TRACE(fromDetail ? "from 明細入力" : "from the header");
        New_Estimate();
        if (fromDetail) {
            Press(Qt::Key_F8);
            ASSERT_EQ(Main002_FLG, 1);
        }
        PFont1* chooser = Open_Print_Selection();
        ASSERT_NE(chooser, nullptr);
        const struct {
            int button;
            const char* dialog;
        } dialogs[] = {{1, "Print02"}, {3, "Print03"}};
        for (const auto& d : dialogs) {
            SCOPED_TRACE(d.dialog);
            QPushButton& opener = chooser->Command1(d.button);
            opener.setFocus(Qt::TabFocusReason);
            Press(Qt::Key_Return);
            ob::forms::Form* dialog = Shown(d.dialog);
            ASSERT_NE(dialog, nullptr);
            Escape_In(dialog);
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            ASSERT_EQ(Shown(d.dialog), nullptr);
            EXPECT_EQ(Focus(), &opener) << "the button that opened it";
            Press(Qt::Key_Return);
            EXPECT_NE(Shown(d.dialog), nullptr) << "Enter acts";
            if (ob::forms::Form* again = Shown(d.dialog))
                Escape_In(again);
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
        }
        Escape_In(chooser);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_FALSE(chooser->isVisible());
        QMdiSubWindow* front = main->mdiArea()->activeSubWindow();
        ASSERT_NE(front, nullptr) << "a child window is active";
        EXPECT_TRUE(front->isAncestorOf(Focus()));
        EXPECT_TRUE(Is_A_Control(Focus())) << (Focus() ? Focus()->metaObject()->className() : "none");
        for (const char* w : {"Main002", "Main001"})
            Windows::Unload_If_Shown(QString::fromLatin1(w));
        QApplication::processEvents();
    }
}

// After a PDF of the estimate is saved from 見積書印刷 by its keys, Escape
// in the dialog leaves 印刷書類選択 with its 見積書 button focused, and
// Enter opens the dialog again.
TEST_F(Keys, AfterAPdfIsSavedEscapeInThePrintDialogLeavesItsOpenerFocused)
{
    New_Estimate();
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    Fill_Line(1, QStringLiteral("Kabe"), QString(), QStringLiteral("式"), QStringLiteral("1"), QStringLiteral("1000"));
    Press(Qt::Key_F7);
    ASSERT_EQ(Main002_FLG, 0);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("見積書.pdf"));
    prompter.files.push_back(pdf);
    PFont1* chooser = Open_Print_Selection();
    ASSERT_NE(chooser, nullptr);
    QPushButton& opener = chooser->Command1(1);
    opener.setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    auto* dialog = qobject_cast<Print_Dialogs::Print_Dialog*>(Shown("Print02"));
    ASSERT_NE(dialog, nullptr);
    prompter.answers = {ob::forms::Answer::OK, ob::forms::Answer::OK, ob::forms::Answer::OK};
    dialog->Command1(1).setFocus(Qt::TabFocusReason);   // 印　刷
    Press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0 && !dialog->Busy_flg; }, 30000))
        << prompter.texts().join(u'|').toStdString();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(dialog->isVisible()) << "the dialog stays after its run";
    Escape_In(dialog);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_EQ(Shown("Print02"), nullptr);
    EXPECT_EQ(Focus(), &opener) << (Focus() ? Focus()->objectName().toStdString() : "none");
    Press(Qt::Key_Return);
    EXPECT_NE(Shown("Print02"), nullptr) << "Enter acts";
}

// Ctrl+Tab back into the header returns to the control it had (a box of
// its second page, or of its first), and round the windows the maximised
// detail screen stays maximised.
TEST_F(Keys, CtrlTabReturnsToTheLastControlAndKeepsTheMaximisedState)
{
    New_Estimate();
    Main001& h = *Main001::Instance();
    QMdiSubWindow* header = Sub("Main001");
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    QMdiSubWindow* detail = Sub("Main002");
    ASSERT_NE(detail, nullptr);
    detail->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(detail->isMaximized());
    const auto ctrlTabTo = [&](QMdiSubWindow* to) {
        for (int i = 0; i < 6 && main->mdiArea()->activeSubWindow() != to; ++i)
            Press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(main->mdiArea()->activeSubWindow(), to);
    };
    for (int page : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        ctrlTabTo(header);
        EXPECT_TRUE(detail->isMaximized()) << "behind the header";
        QTabBar* tabs = h.SSTab1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QApplication::processEvents();
        ASSERT_EQ(h.SSTab1->currentIndex(), page);
        QLineEdit* box = nullptr;
        for (QLineEdit* b : h.SSTab1->widget(page)->findChildren<QLineEdit*>())
            if (!box && b->isVisible() && b->isEnabled() && !b->isReadOnly())
                box = b;
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Focus(), box);
        ctrlTabTo(detail);
        EXPECT_TRUE(detail->isMaximized()) << "as it was";
        EXPECT_EQ(Focus(), Main002::Instance()->vsFlexGrid1);
        ctrlTabTo(header);
        EXPECT_EQ(Focus(), box) << "the control it had " << box->objectName().toStdString() << " not " << (Focus() ? Focus()->objectName().toStdString() : "-");
        ctrlTabTo(detail);
        EXPECT_TRUE(detail->isMaximized()) << "round the windows";
    }
}

// Tab from the tree stops only at controls the user can see: no button of
// no size, nothing of a child window hidden behind the maximised detail
// screen.
TEST_F(Keys, TabFromTheTreeStopsOnlyAtControlsTheUserSees)
{
    New_Estimate();
    Press(Qt::Key_F8);
    ASSERT_EQ(Main002_FLG, 1);
    QMdiSubWindow* detail = Sub("Main002");
    detail->showMaximized();
    QApplication::processEvents();
    main->TreeView1->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(Focus(), main->TreeView1);
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        main->TreeView1->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 12; ++i) {
            Press(Qt::Key_Tab, mods);
            QWidget* f = Focus();
            SCOPED_TRACE(testing::Message() << "Tab " << i + 1 << (mods ? " back" : "") << ": "
                                            << (f ? f->objectName().toStdString() : "none"));
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(Is_A_Control(f) || f == main->TreeView1);
            EXPECT_NE(f, main->Command1);
            for (QWidget* w = f; w; w = w->parentWidget())
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                    EXPECT_EQ(sub, main->mdiArea()->activeSubWindow()) << "not behind the window in front";
        }
    }
}

} // namespace
