// Commands of the main window: the edit commands dispatched by the active
// child window's name, the menus' enabling rules, the toolbar, the import
// dialogs, the child-window layouts and the version dialog.
#include "FrameTestSupport.h"

#include "CTLForm1.h"
#include "Ver.h"
#include "Modu1.h"
#include "WorkTool1.h"

#include "forms/Form.h"
#include "forms/Runtime.h"

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include <stdexcept>

using namespace frametest;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;
using Cmd = MDIForm1::EditCommand;
using Route = MDIForm1::Route;

namespace {
// Each name is crossed with each role below, 15 times 8, which gives 120 recording routines.
// OtherWindow, used further down, is left out on purpose of the table and has no routine at all.
const char* Windows[] = {"SeleM1", "Main001", "Main002", "Main003", "EditMast1", "KKyaku1", "Mitumori1", "Jikkou1",
                         "Work1",  "Work2",   "Work3",   "Work4",   "Work5",     "Work12",  "Work13"};
// A role is joined to the window name with an underscore, so Main002 and Array give Main002_Array.
// The spelling must match the names that Edit_Command calls, or the call is not recorded.
const char* Roles[] = {"Set_Clipboard", "Get_Clipboard", "Array",          "Sort_RTN",
                       "AddItem",       "RemoveItem",    "Move_First_Row", "Move_Last_Row"};
// Dialogs are registered with a dot instead, as in W1_SKey.ShowModal, and go into the same log as
// the grid routines.
const char* Dialogs[] = {"Sort_Key", "W1_SKey", "W2_SKey", "W3_SKey", "W4_SKey", "W5_SKey", "W12_SKey", "W13_SKey"};

// Every window offers every routine here, so that the tests show which ones
// the commands reach.
class Dispatch : public FrameTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the main window second. The recording routines are
        // registered after that, so whatever the menus and the toolbar settled during Start was
        // settled without them.
        FrameTest::SetUp();
        Start();
        for (const char* w : Windows) {
            for (const char* r : Roles) {
                const QString name = QString::fromLatin1(w) + QLatin1Char('_') + QString::fromLatin1(r);
                // The lambda keeps its own copy of name, because the loop variable is gone when a
                // command runs. It also holds a bare this, so it may run only while the fixture is
                // alive.
                Routines::RegisterVoid(name, [this, name](const QVariantList& args) {
                    QStringList a;
                    for (const QVariant& v : args)
                        a << v.toString();
                    // The log entry shows the arguments as well: a call with "a" and 0 becomes
                    // Main003_Sort_RTN(a,0), a call with none is just the name. The expected
                    // strings in the tables rely on this form.
                    calls << (a.isEmpty() ? name : name + QLatin1Char('(') + a.join(QLatin1Char(',')) + QLatin1Char(')'));
                });
            }
        }
        for (const char* d : Dialogs) {
            const QString name = QString::fromLatin1(d) + QStringLiteral(".ShowModal");
            Routines::RegisterVoid(name, [this, name](const QVariantList&) { calls << name; });
        }
    }
    // The child windows live in the main window's MDI area but are owned by this fixture, so they
    // are destroyed before the base class takes down its part.
    void TearDown() override
    {
        forms.clear();
        FrameTest::TearDown();
    }
    // Opens a child window of that name and makes it the active one.
    void Activate(const QString& name, GridWindow::Roles offered = GridWindow::Roles::All())
    {
        OpenChild(*main, name, forms, offered);
    }
    // Runs one command against a fresh state. Windows of the previous run are destroyed first, so
    // at most one child window is open, and an empty name leaves none. The log is emptied before
    // the window opens, so the result holds what opening and command together called.
    QStringList Run(const QString& window, Cmd c, Route r)
    {
        forms.clear();
        calls.clear();
        if (!window.isEmpty())
            Activate(window);
        main->Edit_Command(c, r);
        return calls;
    }

    // Routines and dialogs in the order they ran, shared by the lambdas registered in SetUp. A
    // test that runs several commands must clear it between them.
    QStringList calls;
    // Owns the open child windows; clearing it destroys them. OpenChild appends to it, so back()
    // is the window opened last.
    std::vector<std::unique_ptr<ob::forms::Form>> forms;
};
} // namespace

// All routines are registered and the windows offer all roles, so an empty result can only come
// from the rules in Edit_Command. The route counts as well as the window: Work1 sorts from Popup3
// but not from Popup1, while Main003 does so from Popup1.
TEST_F(Dispatch, EachCommandReachesOnlyTheWindowsThatOfferIt)
{
    // No answers are scripted, since none of these cases may show a message; the count at the end
    // checks that.
    ScriptedPrompter p;
    struct Case {
        const char* window;
        Cmd command;
        Route route;
        const char* expected;   // "" nothing
    };
    // Copy and Cut share one routine and differ by its argument, 1 or 2. The sorts pass a or d
    // followed by 0. The rows that expect nothing matter as much as the others: Main001 has all
    // eight routines registered, yet its Copy and MoveFirst must not reach them.
    const Case cases[] = {
        {"Main002", Cmd::Copy, Route::Edit, "Main002_Set_Clipboard(1)"},
        {"Main002", Cmd::Cut, Route::Toolbar, "Main002_Set_Clipboard(2)"},
        {"EditMast1", Cmd::Paste, Route::Popup1, "EditMast1_Get_Clipboard"},
        {"KKyaku1", Cmd::Array, Route::Edit, "KKyaku1_Array"},
        {"SeleM1", Cmd::Copy, Route::Toolbar, ""},
        {"SeleM1", Cmd::SortAsc, Route::Edit, "SeleM1_Sort_RTN(a,0)"},
        {"SeleM1", Cmd::SortKey, Route::Edit, ""},
        {"SeleM1", Cmd::MoveLast, Route::Toolbar, "SeleM1_Move_Last_Row"},
        {"Main003", Cmd::SortDesc, Route::Popup1, "Main003_Sort_RTN(d,0)"},
        {"Main003", Cmd::SortKey, Route::Popup1, "Sort_Key.ShowModal"},
        {"Main001", Cmd::Copy, Route::Edit, ""},
        {"Main001", Cmd::MoveFirst, Route::Toolbar, ""},
        {"Mitumori1", Cmd::MoveFirst, Route::Edit, "Mitumori1_Move_First_Row"},
        {"Jikkou1", Cmd::MoveLast, Route::Edit, "Jikkou1_Move_Last_Row"},
        {"Jikkou1", Cmd::Copy, Route::Edit, ""},
        {"Jikkou1", Cmd::SortAsc, Route::Toolbar, ""},
        {"Work1", Cmd::SortAsc, Route::Popup3, "Work1_Sort_RTN(a,0)"},
        {"Work1", Cmd::SortAsc, Route::Popup1, ""},
        {"Work1", Cmd::SortKey, Route::Popup3, "W1_SKey.ShowModal"},
        {"Work2", Cmd::MoveFirst, Route::Edit, "Work2_Move_First_Row"},
        {"Work3", Cmd::MoveLast, Route::Edit, ""},
        {"Work12", Cmd::SortDesc, Route::Toolbar, "Work12_Sort_RTN(d,0)"},
        // The room-area sheet sorts by the cursor column from the Edit menu,
        // the toolbar and its popup menu, as the fittings and structure sheets
        // do; it had been left out of the sort commands' targets.
        {"Work13", Cmd::SortAsc, Route::Popup3, "Work13_Sort_RTN(a,0)"},
        {"Work13", Cmd::SortDesc, Route::Edit, "Work13_Sort_RTN(d,0)"},
        {"Work13", Cmd::SortAsc, Route::Popup1, ""},
        {"Work13", Cmd::SortKey, Route::Popup3, "W13_SKey.ShowModal"},
        {"Main002", Cmd::SortAsc, Route::Popup3, ""},
        {"KKyaku1", Cmd::AddItem, Route::Edit, ""},
        {"KKyaku1", Cmd::AddItem, Route::Toolbar, ""},
        {"KKyaku1", Cmd::MoveFirst, Route::Edit, ""},
        {"KKyaku1", Cmd::RemoveItem, Route::Edit, "KKyaku1_RemoveItem"},
        {"Main002", Cmd::AddItem, Route::Popup1, "Main002_AddItem"},
        {"OtherWindow", Cmd::Copy, Route::Edit, ""},
        {"", Cmd::Paste, Route::Toolbar, ""},
    };
    for (const Case& c : cases) {
        const QStringList got = Run(QString::fromLatin1(c.window), c.command, c.route);
        // An empty string has to become an empty list. Wrapping it would give a list with one
        // empty entry, which never equals an empty log.
        const QStringList want = *c.expected ? QStringList{QString::fromLatin1(c.expected)} : QStringList{};
        EXPECT_EQ(got, want) << c.window << " command " << int(c.command) << " route " << int(c.route);
    }
    // This also covers KKyaku1 with AddItem: from the Edit menu and the toolbar it is ignored
    // silently, and only Popup1 answers with the message tested further down.
    EXPECT_EQ(p.asked.size(), 0u);
}

// Here the window decides, not the command's target list. The routines of Main002 are still
// registered, so Copy stays silent only because the window does not offer that role. SortKey still
// opens its dialog, although Sort_RTN is not among the offered roles.
TEST_F(Dispatch, AWindowWithoutTheCommandIgnoresIt)
{
    ScriptedPrompter p;
    using GridWindow::Role;
    struct Case {
        const char* window;
        Cmd command;
        Route route;
        const char* expected;   // "" nothing
    };
    // The detail screen, as if it offered only the moves; a plain window
    // offers no grid commands at all.
    const Case cases[] = {
        {"Main002", Cmd::Copy, Route::Edit, ""},
        {"Main002", Cmd::Paste, Route::Popup1, ""},
        {"Main002", Cmd::SortAsc, Route::Toolbar, ""},
        {"Main002", Cmd::AddItem, Route::Toolbar, ""},
        {"Main002", Cmd::MoveFirst, Route::Edit, "Main002_Move_First_Row"},
        {"Main002", Cmd::MoveLast, Route::Toolbar, "Main002_Move_Last_Row"},
        {"Main002", Cmd::SortKey, Route::Edit, "Sort_Key.ShowModal"},
    };
    for (const Case& c : cases) {
        forms.clear();
        calls.clear();
        // Only the two moves are offered. Run cannot be used here, because it opens its window
        // with the full set of roles.
        Activate(QString::fromLatin1(c.window), {Role::Move_First_Row, Role::Move_Last_Row});
        main->Edit_Command(c.command, c.route);
        const QStringList want = *c.expected ? QStringList{QString::fromLatin1(c.expected)} : QStringList{};
        EXPECT_EQ(calls, want) << c.window << " command " << int(c.command) << " route " << int(c.route);
    }
    // The last grid window is also called Main002. It has to go first, or the commands below could
    // still find it under the same name.
    forms.clear();
    calls.clear();
    // The name matches a command target, but this is a bare Form and no GridWindow. The name alone
    // must not be enough to run a routine, even for the moves that worked above.
    auto plain = std::make_unique<ob::forms::Form>(QStringLiteral("Main002"));
    plain->ShowInMdi(main->mdiArea());
    plain->MdiWindow()->show();
    main->mdiArea()->setActiveSubWindow(plain->MdiWindow());
    // Ownership passes to the fixture, so TearDown destroys this window together with the others.
    // The pointer plain is empty from here on.
    forms.push_back(std::move(plain));
    main->Edit_Command(Cmd::Copy, Route::Edit);
    main->Edit_Command(Cmd::MoveLast, Route::Edit);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(p.asked.size(), 0u);
}

// For KKyaku1 these two commands end in a message, and the routine is not called although
// KKyaku1_AddItem is registered. The text is the same for both, while the title names the command.
TEST_F(Dispatch, TheCustomerMasterAnswersTwoCommandsWithAMessage)
{
    ScriptedPrompter p;
    // One OK for each of the two message boxes, in the order of the runs below.
    p.answers = {Answer::OK, Answer::OK};
    EXPECT_TRUE(Run(QStringLiteral("KKyaku1"), Cmd::SortKey, Route::Edit).isEmpty());
    EXPECT_TRUE(Run(QStringLiteral("KKyaku1"), Cmd::AddItem, Route::Popup1).isEmpty());
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_EQ(p.asked[0].text, QStringLiteral("このウィンドーには対応していません。"));
    EXPECT_EQ(p.asked[0].title, QStringLiteral("複数キーでのソート"));
    EXPECT_EQ(p.asked[1].text, QStringLiteral("このウィンドーには対応していません。"));
    EXPECT_EQ(p.asked[1].title, QStringLiteral("行挿入"));
}

TEST_F(Dispatch, EditMenuEnablingFollowsTheActiveWindow)
{
    // The order of these names fixes the meaning of the digit strings below. For SeleM1, 000010011
    // means that only mnuESort, mnuEMoveFirst and mnuEMoveLast are enabled.
    const char* items[] = {"mnuECopy",    "mnuECut",        "mnuEPaste",     "mnuEArray",   "mnuESort",
                           "mnuEAddItem", "mnuERemoveItem", "mnuEMoveFirst", "mnuEMoveLast"};
    struct Case {
        const char* window;
        const char* enabled;   // one letter per item
    };
    // A hidden window counts as no window: -SeleM1 and -Main001 give the same full row as the
    // empty name, whereas the same windows shown restrict the menu.
    const Case cases[] = {{"", "111111111"},         {"SeleM1", "000010011"}, {"Main001", "000000000"},
                          {"Main002", "111111111"},  {"-SeleM1", "111111111"}, {"-Main001", "111111111"}};
    for (const Case& c : cases) {
        forms.clear();
        // "-": the window was shown and is hidden again (the list after 閉じる).
        const bool hidden = *c.window == '-';
        // Steps over the marker, so -SeleM1 opens SeleM1. For the empty name the first character
        // is the terminator, so hidden is false and nothing is skipped.
        const QString window = QString::fromLatin1(c.window + (hidden ? 1 : 0));
        if (!window.isEmpty())
            Activate(window);
        // back() is valid because each marked row also carries a window name, so Activate has just
        // added a window.
        if (hidden)
            forms.back()->Hide();
        // The items are worked out from the state at this moment, so opening and hiding must both
        // be done before the call.
        main->Settle_Edit_Menu();
        QString got;
        for (const char* i : items)
            got += main->Item(QString::fromLatin1(i))->isEnabled() ? u'1' : u'0';
        EXPECT_EQ(got, QString::fromLatin1(c.enabled)) << c.window;
    }
}

TEST_F(Dispatch, ToolbarButtonsRunTheirCommandsUnlessBusy)
{
    Activate(QStringLiteral("Main002"));
    main->Toolbar1->Press(QStringLiteral("ToolB_Add"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("Main002_AddItem")});
    calls.clear();
    {
        // The button must do nothing while this object lives. The block ends the busy state before
        // the unknown key is tried, so the second silence is due to the key and not to the
        // pointer.
        ob::forms::BusyPointer busy;
        main->Toolbar1_ButtonClick(QStringLiteral("ToolB_Del"));
    }
    EXPECT_TRUE(calls.isEmpty());
    main->Toolbar1_ButtonClick(QStringLiteral("ToolB_Unknown"));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Dispatch, AFailingRoutineIsToldAndTheWindowStaysUsable)
{
    ScriptedPrompter p;
    p.answers = {Answer::OK};
    // Takes the place of the recording routine of the same name, so the failing call leaves no
    // entry in the log.
    Routines::RegisterVoid(QStringLiteral("Main002_Array"),
                           [](const QVariantList&) { throw std::runtime_error("grid failure"); });
    Activate(QStringLiteral("Main002"));
    main->Edit_Command(Cmd::Array, Route::Edit);
    // The message names the routine that failed after the form, and puts the exception's own text
    // on a second line.
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("エラーが発生しました。(MDIForm1:Main002_Array)\ngrid failure")});
    // A later command on the same window must still get through to its routine, so the error may
    // leave neither a lock nor a busy state behind.
    main->Edit_Command(Cmd::Copy, Route::Edit);
    EXPECT_EQ(calls.last(), QStringLiteral("Main002_Set_Clipboard(1)"));
}

// Choosing the basis already in force does nothing. With 原価 set, the first click leaves the count
// at 0 and the click on the other item makes it 1; with 仕入原価 set, the 原価 item is the other one and
// makes it 2.
TEST_F(Dispatch, CostBasisPopupSwitchesOnlyToTheOtherBasis)
{
    int changes = 0;
    Routines::RegisterVoid(QStringLiteral("Jikkou1_Change_Genka"), [&](const QVariantList&) { ++changes; });
    Declare1::Genka_Mode = QStringLiteral("原価");
    main->PopM2_Genka_Click();
    EXPECT_EQ(changes, 0);
    main->PopM2_SGenka_Click();
    EXPECT_EQ(changes, 1);
    Declare1::Genka_Mode = QStringLiteral("仕入原価");
    main->PopM2_Genka_Click();
    EXPECT_EQ(changes, 2);
}

TEST_F(Dispatch, CsvOutputIsOfferedOnlyForTableWindows)
{
    ScriptedPrompter p;
    // This name has a dot after the window and then the window name again, unlike the edit
    // routines, so SetUp does not register it.
    Routines::RegisterVoid(QStringLiteral("Jikkou1.Jikkou1_OutPut_CSV"), [this](const QVariantList&) { calls << "csv"; });
    Activate(QStringLiteral("Jikkou1"));
    main->mnuFCSV_Click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("csv")});
    p.answers = {Answer::OK};
    // The table window must be gone before the second half; otherwise two windows would be open
    // and the refusal would depend on which of them is active.
    forms.clear();
    Activate(QStringLiteral("Main002"));
    main->mnuFCSV_Click();
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0].text, QStringLiteral("このウィンドーは実行できません。"));
    EXPECT_EQ(p.asked[0].title, QStringLiteral("CSV 変換"));
}

// ---- Menu enabling -----------------------------------------------------------------

using Menus = FrameTest;

TEST_F(Menus, FileMenuFollowsTheOpenWindows)
{
    MDIForm1& m = Start();
    // Windows of the later screens exist, so only the rules decide.
    for (const char* r : {"SeleM1.Open", "NewMast1.ShowModal", "ChaMast1.ShowModal", "DelMast1.ShowModal",
                          "EditTanni.ShowModal", "User1.ShowModal", "PFont1.Show", "POption1.ShowModal", "Work1.Show",
                          "Work12.Show", "Work13.Show", "GetCSV.Show"})
        Routines::RegisterVoid(QString::fromLatin1(r), [](const QVariantList&) {});
    // Ten items, one digit each in the strings below. For "estimate open", 1000100111 enables
    // mnuFOpen_SeleM1, mnuFPrint, mnuFCSV, mnuFPrinter and munFEND; "detail entry" adds the two
    // mnuFRead items. munFEND stays enabled in all five states.
    const char* items[] = {"mnuFOpen_SeleM1", "mnuFNewMast", "mnuFini",   "mnuFTanni", "mnuFPrint",
                           "mnuFRead1",       "mnuFRead2",   "mnuFCSV",   "mnuFPrinter", "munFEND"};
    struct Case {
        const char* name;
        int list, header, detail, editor;
        const char* enabled;
    };
    const Case cases[] = {
        {"list shown", 1, 0, 0, 0, "0111011011"},
        {"estimate open", 0, 1, 0, 0, "1000100111"},
        {"detail entry", 0, 1, 1, 0, "1000111111"},
        {"master editor", 0, 0, 0, 1, "1000001111"},
        {"nothing open", 0, 0, 0, 0, "1111000111"},
    };
    for (const Case& c : cases) {
        // No window is opened here. The rules read these global flags, so setting them is enough
        // to play each state.
        Declare1::SeleM1_FLG = c.list;
        Declare1::Main001_FLG = c.header;
        Declare1::Main002_FLG = c.detail;
        Declare1::EditMast1_FLG = c.editor;
        m.Settle_File_Menu();
        QString got;
        for (const char* i : items)
            got += m.Item(QString::fromLatin1(i))->isEnabled() ? u'1' : u'0';
        EXPECT_EQ(got, QString::fromLatin1(c.enabled)) << c.name;
    }
    // The flags are globals and would carry over into the next test. The checks above are EXPECTs,
    // which do not leave the test, so this reset is reached after a mismatch too.
    Declare1::SeleM1_FLG = Declare1::Main001_FLG = Declare1::Main002_FLG = Declare1::EditMast1_FLG = 0;
}

// Needs a registry without the routines that the previous test registers. A leftover
// NewMast1.ShowModal would enable mnuFNewMast too early, as the end of this test shows.
TEST_F(Menus, ItemsOfWindowsNotYetBuiltStayDisabled)
{
    MDIForm1& m = Start();
    m.Settle_File_Menu();
    m.Settle_Option_Menu();
    m.Settle_Tool_Menu();
    for (const char* i : {"mnuFOpen_SeleM1", "mnuFNewMast", "mnuFTanni", "mnuFUser", "mnuFPOption", "mnuTBkup11",
                          "mnuTDBRep", "mnuOMeisai"})
        EXPECT_FALSE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    for (const char* i : {"mnuFini", "mnuFPrinter", "mnuFCSV", "munFEND", "mnuHHelp", "mnuHVer", "mnuOIME", "mnuOColor"})
        EXPECT_TRUE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    // Registering the routine is all it takes for the window to count as built. The item changes
    // only with the next settle call, because the lookup is made there.
    Routines::RegisterVoid(QStringLiteral("NewMast1.ShowModal"), [](const QVariantList&) {});
    m.Settle_File_Menu();
    EXPECT_TRUE(m.Item(QStringLiteral("mnuFNewMast"))->isEnabled());
}

TEST_F(Menus, OptionMenuWithTheListShownOffersOnlyTheSettings)
{
    MDIForm1& m = Start();
    for (const char* r : {"Main002.Main002_Set_vsF1_Zaiseki", "Main002.Set_Group_Color", "Main003.Show",
                          "Mitumori1.Show", "Jikkou1.Show", "Keisan.Goukei_Keisan", "MOption1.ShowModal",
                          "Color.ShowModal"})
        Routines::RegisterVoid(QString::fromLatin1(r), [](const QVariantList&) {});
    // With all routines registered, the disabled items can only be due to the list being shown.
    // mnuOMeisai, disabled in the previous test for want of its window, is enabled here.
    Declare1::SeleM1_FLG = 1;
    m.Settle_Option_Menu();
    for (const char* i : {"mnuOZaiseki", "mnuOGroup", "mnuOWork", "mnuOMitumori1", "mnuOJikkou1", "mnuOSokohi"})
        EXPECT_FALSE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    for (const char* i : {"mnuOIME", "mnuOMeisai", "mnuOColor"})
        EXPECT_TRUE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    Declare1::SeleM1_FLG = 0;
}

TEST_F(Menus, NewMasterStopsAt204AndTheListIsGone)
{
    QStringList names;
    for (int i = 0; i < 204; ++i)
        names << QStringLiteral("M%1").arg(i);
    // Writes exactly 204 masters, M0 to M203, which is the limit, so one more must be refused. The
    // file is written before Start so that the main window comes up with it.
    MakeTanka(path("OBTanka10.mdb"), names);
    MDIForm1& m = Start();
    int dialogs = 0, listUnloads = 0;
    Routines::RegisterVoid(QStringLiteral("NewMast1.ShowModal"), [&](const QVariantList&) { ++dialogs; });
    Routines::RegisterVoid(QStringLiteral("SeleM1.Unload"), [&](const QVariantList&) { ++listUnloads; });
    Declare1::SeleM1_FLG = 1;
    ScriptedPrompter p;
    p.answers = {Answer::OK};
    m.mnuFNewMast_Click();
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("登録可能なマスターは２０４種まで｡ ")});
    EXPECT_EQ(p.asked[0].title, QStringLiteral("マスター登録"));
    EXPECT_EQ(dialogs, 0);
    // The list is unloaded although the new master is refused and its dialog never opens.
    EXPECT_EQ(listUnloads, 1);
    Declare1::SeleM1_FLG = 0;
}

TEST_F(Menus, MenuLockDisablesTheSixMenus)
{
    MDIForm1& m = Start();
    m.Menu_Lock_RTN(1);
    for (const char* i : {"mnuFile", "mnuEdit", "mnuVisible", "mnuOption", "mnuTool", "mnuHelp"})
        EXPECT_FALSE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    m.Menu_Lock_RTN(0);
    EXPECT_TRUE(m.Item(QStringLiteral("mnuFile"))->isEnabled());
}

TEST_F(Menus, ImeOptionsFollowTheirCheckMarks)
{
    MDIForm1& m = Start();
    // The item index is one lower than the number in the flag's name: index 1 sets IME_OFF_FLG2,
    // index 0 sets IME_OFF_FLG1. The first item is clicked through its handler, the second through
    // its action.
    m.mnuOIME_OFF_Click(1);
    EXPECT_EQ(Declare1::IME_OFF_FLG2, 1);
    EXPECT_EQ(Declare1::IME_OFF_FLG1, 0);
    m.Item(QStringLiteral("mnuOIME_OFF(0)"))->trigger();
    EXPECT_EQ(Declare1::IME_OFF_FLG1, 1);
    // Clearing must reset the check mark together with the flag, or the menu would show an option
    // that is no longer in force.
    Modu1::IME_Flag_Clear_RTN();
    EXPECT_FALSE(m.Item(QStringLiteral("mnuOIME_OFF(1)"))->isChecked());
    EXPECT_EQ(Declare1::IME_OFF_FLG2, 0);
}

TEST_F(Menus, MaintenanceRefusesWhileSomethingIsBeingEdited)
{
    MDIForm1& m = Start();
    int runs = 0;
    Routines::RegisterVoid(QStringLiteral("DBTool1.BackUp_Sekisan_RTN"), [&](const QVariantList&) { ++runs; });
    ScriptedPrompter p;
    p.answers = {Answer::OK};
    Declare1::Main001_FLG = 1;
    m.mnuTool_Maintenance(QStringLiteral("DBTool1.BackUp_Sekisan_RTN"));
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("編集中の画面を終了してください。")});
    EXPECT_EQ(p.asked[0].title, QStringLiteral("注意"));
    Declare1::Main001_FLG = 0;
    m.mnuTool_Maintenance(QStringLiteral("DBTool1.BackUp_Sekisan_RTN"));
    // The count covers both calls: a refused call that still ran the routine would make it 2.
    EXPECT_EQ(runs, 1);
}

// ---- Import file dialogs ------------------------------------------------------------

using Imports = FrameTest;

TEST_F(Imports, DialogsStartInTheLastFolderOfTheirFamily)
{
    Start();
    QDir(dir.path()).mkdir(QStringLiteral("house"));
    const QString q2 = dir.filePath(QStringLiteral("house/plan.Q2"));
    WriteAll(q2, "x");
    QStringList shown;
    for (const char* w : {"Work1", "Work12", "GetCSV", "GetCSV2"})
        Routines::RegisterVoid(QString::fromLatin1(w) + QStringLiteral(".Show"),
                               [&shown, w](const QVariantList&) { shown << QString::fromLatin1(w); });
    ScriptedPrompter p;
    // One entry per dialog in the order they open: the plan is chosen, and the two nullopt entries
    // stand for a cancelled dialog.
    p.files = {q2, std::nullopt, std::nullopt};
    Declare1::Read_Kind = 1;
    WorkTool1::Read_File_RTN();
    EXPECT_EQ(p.fileRequests[0].folder, Declare1::Data_Path);
    EXPECT_EQ(p.fileRequests[0].filter, QStringLiteral("ORBELホーム 構造ファイル (*.Q2)|*.Q2|"));
    EXPECT_EQ(p.fileRequests[0].title, QStringLiteral("ORBELホーム 構造ファイルを開く"));
    // The chosen file's folder is remembered with its closing separator. Read_Kind 12 then starts
    // there too, although Read_Kind 1 set it.
    EXPECT_EQ(Declare1::Read_Dir, dir.filePath(QStringLiteral("house/")));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Work1")});
    Declare1::Read_Kind = 12;
    WorkTool1::Read_File_RTN();   // cancelled
    EXPECT_EQ(p.fileRequests[1].folder, Declare1::Read_Dir);
    // Cancelling keeps the file chosen before and opens no window, so the list of shown windows
    // still has one entry at the end.
    EXPECT_EQ(Declare1::Read_File, q2);
    Declare1::Sekisan_Mode = QStringLiteral("zaiseki");
    WorkTool1::Read_CSV_RTN();   // cancelled
    // CSV files keep a folder of their own. No CSV file has been chosen yet, so this dialog starts
    // in the data folder and not in the one remembered for the plan.
    EXPECT_EQ(p.fileRequests[2].folder, Declare1::Data_Path);
    EXPECT_EQ(p.fileRequests[2].filter, QStringLiteral("CSV ファイル (*.CSV)|*.CSV|"));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(p.asked.size(), 0u);
}

TEST_F(Imports, CsvIntoTimberLinesOpensTheTimberMapping)
{
    Start();
    const QString csv = dir.filePath(QStringLiteral("lines.CSV"));
    WriteAll(csv, "a,b\r\n");
    QStringList shown;
    // All four mapping windows are registered, so a wrong choice shows up as a wrong name. The
    // mode zaiseki leads to GetCSV2, and the master import with sekisan to GetCSV3.
    for (const char* w : {"GetCSV", "GetCSV2", "GetCSV3", "GetCSV4"})
        Routines::RegisterVoid(QString::fromLatin1(w) + QStringLiteral(".Show"),
                               [&shown, w](const QVariantList&) { shown << QString::fromLatin1(w); });
    ScriptedPrompter p;
    p.files = {csv, csv};
    Declare1::Sekisan_Mode = QStringLiteral("zaiseki");
    WorkTool1::Read_CSV_RTN();
    Declare1::Mast_Mode = QStringLiteral("sekisan");
    WorkTool1::Read_Mast_CSV_RTN();
    EXPECT_EQ(shown, (QStringList{"GetCSV2", "GetCSV3"}));
    EXPECT_EQ(Declare1::CSV_Dir, dir.path() + QLatin1Char('/'));
}

TEST_F(Imports, FailuresAreToldWithTheFileName)
{
    Start();
    const QString bad = dir.filePath(QStringLiteral("broken.Q3"));
    WriteAll(bad, "garbage");
    Routines::RegisterVoid(QStringLiteral("Work12.Show"),
                           [](const QVariantList&) { throw std::runtime_error("unreadable line 3"); });
    ScriptedPrompter p;
    // Two different failures: gone.Q3 is never written, so the file is missing, while broken.Q3
    // exists and the window throws when it is shown. Both must end in a message with the file
    // name, the second also with the exception's text.
    p.files = {dir.filePath(QStringLiteral("gone.Q3")), bad};
    p.answers = {Answer::OK, Answer::OK};
    Declare1::Read_Kind = 12;
    WorkTool1::Read_File_RTN();
    WorkTool1::Read_File_RTN();
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_TRUE(p.asked[0].text.contains(QStringLiteral("gone.Q3")));
    EXPECT_TRUE(p.asked[1].text.contains(QStringLiteral("broken.Q3")));
    EXPECT_TRUE(p.asked[1].text.contains(QStringLiteral("unreadable line 3")));
}

// Backslash and slash both count as separators, and the result keeps the last one so that a file
// name can be appended. A bare file name has no folder.
TEST(WorkTool1Folder, FolderIsUpToTheLastSeparator)
{
    EXPECT_EQ(WorkTool1::Folder_Of(QStringLiteral("C:\\Data\\house.Q2")), QStringLiteral("C:\\Data\\"));
    EXPECT_EQ(WorkTool1::Folder_Of(QStringLiteral("/home/u/a b/x.CSV")), QStringLiteral("/home/u/a b/"));
    EXPECT_EQ(WorkTool1::Folder_Of(QStringLiteral("house.Q2")), QString());
}

// ---- Screen buttons --------------------------------------------------------------------

using Buttons = FrameTest;

TEST_F(Buttons, MasterButtonsAskBeforeEditingAndIgnoreEmptySlots)
{
    MakeTanka(path("OBTanka10.mdb"), {QStringLiteral("標準単価")});
    MDIForm1& m = Start();
    int shown = 0;
    Routines::RegisterVoid(QStringLiteral("EditMast1.Show"), [&](const QVariantList&) { ++shown; });
    ScriptedPrompter p;
    // Used up by the two clicks on slot 0: the first is cancelled, the second goes on to the
    // editor. The click on the empty slot asks nothing and so takes no answer.
    p.answers = {Answer::Cancel, Answer::OK};
    m.Command4_Click(1);   // "未設定"
    EXPECT_EQ(p.asked.size(), 0u);
    m.Command4_Click(0);
    m.Command4_Click(0);
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_EQ(p.asked[0].text, QStringLiteral("マスターファイル(標準単価)の編集を行いますか？"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Declare1::Mast_TBL, QStringLiteral("標準単価"));
    // With the cover screen showing, the master buttons refuse.
    Declare1::Main001_FLG = 1;
    p.answers = {Answer::OK};
    m.Command4_Click(0);
    EXPECT_EQ(p.asked.back().text, QStringLiteral("現在入力中のデータを終了してください。"));
    Declare1::Main001_FLG = 0;
}

TEST_F(Buttons, ScreenButtonsRespectTheEditorAndTheWorksheet)
{
    MDIForm1& m = Start();
    int detail = 0, worksheetClosed = 0;
    Routines::RegisterVoid(QStringLiteral("Main002.Show"), [&](const QVariantList&) { ++detail; });
    Routines::RegisterVoid(QStringLiteral("Main003.Unload"), [&](const QVariantList&) { ++worksheetClosed; });
    ScriptedPrompter p;
    // The first OK closes the refusal while the editor is open, Cancel stops the second click at
    // the worksheet question, and the last OK lets the third click through.
    p.answers = {Answer::OK, Answer::Cancel, Answer::OK};
    Declare1::EditMast1_FLG = 1;
    m.Command2_Click(1);
    EXPECT_EQ(p.asked.back().text, QStringLiteral("マスターの編集を終了して下さい。"));
    Declare1::EditMast1_FLG = 0;
    Declare1::Main003_FLG = 1;
    Declare1::Main001_FLG = 1;
    Declare1::Mitumori_No = 1;   // a stored estimate
    m.Command2_Click(1);   // cancelled at the worksheet question
    EXPECT_EQ(detail, 0);
    // A cancelled click must release this flag as well, since the next click has to get through.
    EXPECT_EQ(Declare1::Syori_FLG, 0);
    m.Command2_Click(1);
    EXPECT_EQ(worksheetClosed, 1);
    EXPECT_EQ(detail, 1);
    EXPECT_EQ(Declare1::Kaisou_Start_FLG, 1);
    Declare1::Main003_FLG = Declare1::Main001_FLG = 0;
    Declare1::Mitumori_No = 0;
}

// ---- Layouts -----------------------------------------------------------------------------

TEST(Layout, ListButtonsShareTheWidthInTheirOrder)
{
    // Five buttons share 10000, so each is 2000 wide, and they stand in the order 0, 1, 4, 2, 3.
    // From the third on, the left edge is 1 further right. The top is 6000 - 400 - 1 = 5599, and
    // the grid ends 1 above that, at 5598.
    const auto l = CTLForm1::SeleM1_Layout(10000, 6000, 400);
    const std::pair<int, double> lefts[] = {{0, 0}, {1, 2000}, {4, 4001}, {2, 6001}, {3, 8001}};
    for (const auto& [index, left] : lefts) {
        EXPECT_DOUBLE_EQ(l.buttons.at(index).left(), left) << index;
        EXPECT_DOUBLE_EQ(l.buttons.at(index).width(), 2000);
        EXPECT_DOUBLE_EQ(l.buttons.at(index).top(), 5599);
    }
    EXPECT_DOUBLE_EQ(l.grid.height(), 5598);
    const auto s = CTLForm1::SeleMast1_Layout(8000, 3000, 300);
    EXPECT_DOUBLE_EQ(s.buttons.at(1).left(), 4000);
    EXPECT_DOUBLE_EQ(s.grid.height(), 2698);
}

TEST(Layout, MasterEditorSharesTheAreaWithTheStagingSheet)
{
    struct Case {
        double mainH, editorH, wantEditor, wantTop, wantSheet;
    };
    // With a main height of 8000 the editor gets at most 7000, and the sheet starts where it ends
    // and takes the rest. An editor of 7500 is cut to 7000 and leaves 1000; one of 5000 stays and
    // leaves 3000.
    const Case cases[] = {{8000, 7500, 7000, 7000, 1000}, {8000, 5000, 5000, 5000, 3000}, {8000, 7000, 7000, 7000, 1000}};
    for (const Case& c : cases) {
        const auto s = CTLForm1::EditMast1_Split(c.mainH, c.editorH);
        EXPECT_DOUBLE_EQ(s.editorHeight, c.wantEditor) << c.editorH;
        EXPECT_DOUBLE_EQ(s.sheetTop, c.wantTop) << c.editorH;
        EXPECT_DOUBLE_EQ(s.sheetHeight, c.wantSheet) << c.editorH;
    }
}

TEST_F(Menus, ListLayoutWhileTheMainWindowResizesOnlyMarksTheListShown)
{
    Start();
    Declare1::SeleM1_FLG = 2;
    // This value marks a resize of the main window in progress. The routine then only turns the
    // flag from 2, hidden, to 1, shown; no list window even exists here. It must be cleared again,
    // or later layouts would stop at the same point.
    Declare1::Resize_Form = QStringLiteral("mdiform");
    CTLForm1::SeleM1_Size_RTN();
    EXPECT_EQ(Declare1::SeleM1_FLG, 1);
    Declare1::Resize_Form.clear();
    Declare1::SeleM1_FLG = 0;
}

TEST_F(Menus, TheListFillsTheClientAreaWithItsButtonsAtTheBottom)
{
    MDIForm1& m = Start();
    // Declared after the main window has started and local to the test, so the list and its labels
    // are gone before TearDown. Plain labels suffice, as the layout can tell the parts by their
    // object names.
    ob::forms::Form list(QStringLiteral("SeleM1"));
    for (int i = 0; i < 5; ++i) {
        auto* b = new QLabel(&list);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        b->resize(80, 24);
    }
    auto* grid = new QLabel(&list);
    grid->setObjectName(QStringLiteral("vsFlexGrid1"));
    list.ShowInMdi(m.mdiArea());
    list.MdiWindow()->show();
    Declare1::SeleM1_FLG = 0;
    CTLForm1::SeleM1_Size_RTN();
    EXPECT_EQ(Declare1::SeleM1_FLG, 1);
    auto* b0 = list.findChild<QLabel*>(QStringLiteral("Command1(0)"));
    auto* b3 = list.findChild<QLabel*>(QStringLiteral("Command1(3)"));
    EXPECT_EQ(b0->x(), 0);
    EXPECT_GT(b3->x(), b0->x());
    // bottom() of a QRect is the last row inside it, hence height - 1. The tolerance leaves room
    // for the small gap in the layout and for rounding.
    EXPECT_NEAR(b0->geometry().bottom(), list.height() - 1, 2);
    EXPECT_LE(grid->geometry().bottom(), b0->y());
    EXPECT_NEAR(list.MdiWindow()->width(), m.mdiArea()->viewport()->width(), 1);
    CTLForm1::SeleM1_Hide_RTN();
    // The flag has three states over this test: 0 before the layout, 1 while the list is shown and
    // 2 once it is hidden.
    EXPECT_EQ(Declare1::SeleM1_FLG, 2);
    EXPECT_TRUE(list.isHidden() || list.MdiWindow()->isHidden());
    Declare1::SeleM1_FLG = 0;
}

// ---- Caption and version ------------------------------------------------------------------

TEST(Version, CaptionAndVersionTextCarryTheVersion)
{
    EXPECT_EQ(Frame::Main_Caption(3, 70), QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver 3.70"));
    // The minor number is padded to two digits, so 5 reads as 05 and cannot be taken for 50.
    EXPECT_EQ(Frame::Main_Caption(3, 5), QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver 3.05"));
    EXPECT_EQ(Ver::Version_Text(3, 70), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 3.70"));
    EXPECT_EQ(Ver::Version_Text(3, 5), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 3.05"));
    EXPECT_EQ(Ver::Version_Text(12, 0), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 12.00"));
    // The dialog is centred across, (11835 - 5835) / 2 = 3000, but its top at 2100 lies above the
    // middle, which would be 3300.
    EXPECT_EQ(Ver::Position(11835, 9000, 5835, 2400), QPointF(3000, 2100));
}

TEST_F(Menus, VersionDialogShowsTheVersionAndClosesWithOk)
{
    Start();
    Ver dialog(main.get());
    dialog.Load();
    EXPECT_EQ(dialog.Caption(), QStringLiteral("バージョン情報"));
    // Fixed to the program's own version, so this text has to change together with it.
    EXPECT_EQ(dialog.Label2->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 3.70"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("ＯＲＢＥＬホーム"));
    EXPECT_EQ(dialog.Label4->text(), QStringLiteral("ぺるもか"));
    dialog.Command1->click();
    EXPECT_FALSE(dialog.IsLoaded());
}
