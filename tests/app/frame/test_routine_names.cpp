// The names under which windows reach each other's routines: every name that
// is called belongs to a window that registers it, or to a window not built
// yet, and then the menu items and buttons that need it are disabled.
#include "FrameTestSupport.h"

#include "ProgramRoutines.h"
#include "RoutineNames.h"
#include "SeleM1.h"
#include "Windows.h"

#include <QAction>
#include <QDirIterator>
#include <QPointer>
#include <QRegularExpression>

#include <set>

using namespace frametest;

namespace {

// Checks the declared routine names from several sides: what is registered at run time, what the
// main window's items require, what the window table points to, and which literal names the
// sources pass. SetUp fills the routine table with the program's routines; tests that need exact
// contents clear it again and register recorders of their own. The open flags in Declare1 are
// plain ints that outlive a test, so a test that sets one by hand puts it back to 0. Tests that
// need a main window call Start().
class Names : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Program_Routines::Register_All();
    }
};

} // namespace

TEST_F(Names, EveryCalledNameIsRegisteredOrBelongsToAWindowNotYetBuilt)
{
    std::set<QString> seen;
    for (const Routine_Names::Called& c : Routine_Names::All()) {
        EXPECT_TRUE(seen.insert(c.name).second) << "declared twice: " << c.name.toStdString();
        // No separator is asked for here, since names come both as "Main001.Show" and, from the
        // grid registration, as "Grid1_Sort_RTN".
        EXPECT_TRUE(c.name.startsWith(c.window)) << c.name.toStdString();
        // Checked in both directions: registering a routine of a window still listed as unbuilt
        // fails too, so the list has to shrink in the same change that adds the window.
        if (Routine_Names::Is_Unbuilt(c.window))
            EXPECT_FALSE(Routines::Has(c.name)) << "registered, though its window is listed as not built: "
                                                << c.name.toStdString();
        else
            EXPECT_TRUE(Routines::Has(c.name)) << "called but registered by nobody: " << c.name.toStdString();
    }
}

TEST_F(Names, ItemsThatNeedAWindowNotYetBuiltAreDisabled)
{
    MDIForm1& m = Start();
    std::set<QString> declared;
    for (const Routine_Names::Called& c : Routine_Names::All())
        declared.insert(c.name);
    // Without this an empty list would let the loops below pass with nothing checked.
    ASSERT_FALSE(m.Required_Routines().empty());
    // The null entry tests the state Start() leaves, before a settle has been called here. The
    // others run in turn on the same window, so a settle that enables an item wrongly is reported
    // under its own label.
    const std::pair<const char*, void (MDIForm1::*)()> settles[] = {
        {"as built", nullptr},
        {"file menu", &MDIForm1::Settle_File_Menu},
        {"edit menu", &MDIForm1::Settle_Edit_Menu},
        {"option menu", &MDIForm1::Settle_Option_Menu},
        {"view menu", &MDIForm1::Settle_View_Menu},
        {"tool menu", &MDIForm1::Settle_Tool_Menu},
        {"toolbar", &MDIForm1::Settle_Toolbar},
    };
    for (const auto& [when, settle] : settles) {
        if (settle)
            (m.*settle)();
        for (const auto& [item, routine] : m.Required_Routines()) {
            EXPECT_TRUE(declared.count(routine)) << item.toStdString() << " needs an undeclared name " << routine.toStdString();
            // A registered routine says nothing about its item, which may be disabled for other
            // reasons; only a missing routine forces one state.
            if (Routines::Has(routine))
                continue;
            QAction* a = m.Item(item);
            ASSERT_NE(a, nullptr) << item.toStdString();
            EXPECT_FALSE(a->isEnabled()) << when << ": " << item.toStdString() << " needs " << routine.toStdString();
        }
    }
}

TEST_F(Names, TheWindowTableHoldsEachWindowOnceWithItsFlagAndDeclaredRoutines)
{
    std::set<QString> windows;
    // Holds addresses, not values: two windows sharing one int are caught even while all flags
    // read 0.
    std::set<const int*> flags;
    std::set<QString> declared;
    for (const Routine_Names::Called& c : Routine_Names::All())
        declared.insert(c.name);
    for (const Windows::Window& w : Windows::All()) {
        EXPECT_TRUE(windows.insert(w.name).second) << w.name.toStdString();
        EXPECT_TRUE(flags.insert(w.open_flag).second) << w.name.toStdString() << " shares its flag";
        // Either pointer may be null. The prefix includes the dot, so "Main001.Show" would not
        // pass for a window named "Main00".
        for (const QString* r : {w.show, w.unload})
            if (r) {
                EXPECT_TRUE(declared.count(*r)) << r->toStdString();
                EXPECT_TRUE(r->startsWith(w.name + u'.')) << r->toStdString();
            }
    }
    // The flags are the ones the windows keep under their names.
    struct Case {
        const char* window;
        int* flag;
    };
    const Case cases[] = {{"SeleM1", &Declare1::SeleM1_FLG},       {"Main002", &Declare1::Main002_FLG},
                          {"Jikkou1", &Declare1::Jikkou1_FLG},     {"PFont1", &Declare1::PFont1_FLG},
                          {"EditMast1", &Declare1::EditMast1_FLG}, {"Work13", &Declare1::Work13_FLG}};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.window);
        // The flag must read 0 on entry and counts as open at 2, so Is_Open may not compare with 1
        // alone.
        EXPECT_FALSE(Windows::Is_Open(name)) << c.window;
        *c.flag = 2;
        EXPECT_TRUE(Windows::Is_Open(name)) << c.window;
        *c.flag = 0;
    }
    EXPECT_FALSE(Windows::Is_Open(QStringLiteral("NoSuchWindow")));
}

TEST_F(Names, ShowAndUnloadRunTheWindowsRoutinesAndNothingForAWindowNotBuilt)
{
    // Drops what SetUp registered, so that only the two recorders below can answer.
    Routines::Clear();
    QStringList calls;
    // The lambda copies r because the list it refers into is gone after the loop, while the
    // routines run later.
    for (const QString& r : {Routine_Names::Main001_Show, Routine_Names::Main001_Unload})
        Routines::RegisterVoid(r, [&calls, r](const QVariantList&) { calls << r; });
    EXPECT_TRUE(Windows::Show(QStringLiteral("Main001")));
    Windows::Unload_If_Open(QStringLiteral("Main001"));   // not open: nothing
    // Set by hand because the recorder behind Show builds no window and leaves the flag at 0. Only
    // the unload after this line may reach the list of calls.
    Declare1::Main001_FLG = 1;
    Windows::Unload_If_Open(QStringLiteral("Main001"));
    Declare1::Main001_FLG = 0;
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Main001.Show"), QStringLiteral("Main001.Unload")}));
    // Nothing is registered for these two windows since the Clear, so there is nothing to run and
    // the answer is false; an unknown window name gets the same answer.
    EXPECT_FALSE(Windows::Show(QStringLiteral("Mitumori1")));
    EXPECT_FALSE(Windows::Unload(QStringLiteral("User1")));
    EXPECT_FALSE(Windows::Show(QStringLiteral("NoSuchWindow")));
}

// Every name the program's sources pass to the routine table as a literal is
// one of the declared names: a new call by name cannot slip past the list.
TEST_F(Names, EveryNameTheSourcesCallIsDeclared)
{
    std::set<QString> declared;
    for (const Routine_Names::Called& c : Routine_Names::All())
        declared.insert(c.name);
    // Group 1 is the text between the quotes, with or without the QStringLiteral wrapper:
    // Routines::Call(QStringLiteral("Grid1_Sort_RTN") yields Grid1_Sort_RTN. A call that passes a
    // Routine_Names constant does not match.
    const QRegularExpression call(
        QString::fromUtf8(R"re((?:Routines::Call|Routines::Has|Safe_Call|Modal)\(\s*(?:QStringLiteral\()?"([^"]+)")re"));
    int files = 0;
    QDirIterator it(QStringLiteral(OB_SOURCE_DIR "/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        const QString text = QString::fromUtf8(ReadAll(path));
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            EXPECT_TRUE(declared.count(name)) << path.toStdString() << " calls the undeclared name " << name.toStdString();
        }
    }
    // A wrong source path would find no files and pass silently; this lower bound makes it fail.
    EXPECT_GT(files, 20);
}

// A window the program holds once is made again after its frame went with
// the main window, so that every test (and every main window) gets a live one.
TEST_F(Names, AWindowHeldOnceIsMadeAgainAfterTheMainWindowTookItsFrame)
{
    Start();
    SeleM1* first = SeleM1::Instance();
    EXPECT_EQ(Windows::Existing<SeleM1>(), first);
    EXPECT_EQ(SeleM1::Instance(), first);
    Windows::Show_Child(*first);
    ASSERT_EQ(Declare1::SeleM1_FLG, 1);
    // After the reset `first` dangles, so the destruction is read from the QPointer, which Qt
    // clears when the object dies.
    QPointer<SeleM1> watch(first);
    main.reset();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(Windows::Existing<SeleM1>(), nullptr);
    EXPECT_EQ(Declare1::SeleM1_FLG, 0);
    Start();
    SeleM1* second = SeleM1::Instance();
    // Not compared with `first`: the new window may be allocated at the old address.
    ASSERT_NE(second, nullptr);
    Windows::Show_Child(*second);
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_EQ(second->MdiWindow()->mdiArea(), main->mdiArea());
}

// The grid commands registered for a window: only the roles given, each
// run with its arguments on the window there at the call, nothing while
// there is none (the used-row search then gives the first row).
TEST_F(Names, GridRoutinesRunTheirCommandOnTheWindowThere)
{
    using GridWindow::Role;
    // Stands in for a grid window. Its last row, 7, differs from the 1 given without a window, so
    // the two answers cannot be confused.
    struct Recorder : GridWindow::Commands {
        QStringList calls;
        bool Offers(Role) const override { return true; }
        void Set_Clipboard(int Shori_flg) override { calls << QStringLiteral("Set_Clipboard %1").arg(Shori_flg); }
        void Sort_RTN(const QString& Shori_flg, int Sort_Key) override
        {
            calls << QStringLiteral("Sort_RTN %1 %2").arg(Shori_flg).arg(Sort_Key);
        }
        void Move_Last_Row() override { calls << QStringLiteral("Move_Last_Row"); }
        int Search_Last_Row() const override { return 7; }
    };
    Routines::Clear();
    Recorder window;
    GridWindow::Commands* there = nullptr;
    // The lambda captures `there` by reference and is asked at each call, so setting the pointer
    // later takes effect without registering again.
    Windows::Register_Grid_Routines(QStringLiteral("Grid1"),
                                    {Role::Set_Clipboard, Role::Sort_RTN, Role::Move_Last_Row, Role::Search_Last_Row},
                                    [&] { return there; });
    // The names come back in alphabetical order, not in the order of the roles above.
    EXPECT_EQ(Routines::Names(), (QStringList{QStringLiteral("Grid1_Move_Last_Row"), QStringLiteral("Grid1_Search_Last_Row"),
                                              QStringLiteral("Grid1_Set_Clipboard"), QStringLiteral("Grid1_Sort_RTN")}));
    QVariant last;
    // With no window the routine still exists, so Call returns true; only its effect is missing.
    EXPECT_TRUE(Routines::Call(QStringLiteral("Grid1_Search_Last_Row"), {}, &last));
    EXPECT_EQ(last.toInt(), 1);
    EXPECT_TRUE(Routines::Call(QStringLiteral("Grid1_Move_Last_Row")));
    there = &window;
    EXPECT_TRUE(Routines::Call(QStringLiteral("Grid1_Set_Clipboard"), {2}));
    EXPECT_TRUE(Routines::Call(QStringLiteral("Grid1_Sort_RTN"), {QStringLiteral("d"), 0}));
    EXPECT_TRUE(Routines::Call(QStringLiteral("Grid1_Move_Last_Row")));
    EXPECT_TRUE(Routines::Call(QStringLiteral("Grid1_Search_Last_Row"), {}, &last));
    EXPECT_EQ(last.toInt(), 7);
    // The Move_Last_Row call made while `there` was null left no entry, and Search_Last_Row
    // records none.
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("Set_Clipboard 2"), QStringLiteral("Sort_RTN d 0"),
                                         QStringLiteral("Move_Last_Row")}));
}

// A dialog registered by Register_Modal is made for each call over the main
// window and shown modal, but not while its window is shown already.
namespace {
// The counters are static because the dialogs are made inside the registered routine, out of the
// test's reach. They are not reset, so the counts below hold for one run of the test per process.
struct Probe_Dialog {
    static inline int made = 0;
    static inline QWidget* parent = nullptr;
    explicit Probe_Dialog(QWidget* p) { ++made, parent = p; }
    void ShowModal() {}
};
} // namespace

TEST_F(Names, AModalDialogIsMadeForEachCallUnlessItIsShownAlready)
{
    using Probe = Probe_Dialog;
    Routines::Clear();
    MDIForm1& m = Start();
    Windows::Register_Modal<Probe>(Routine_Names::User1_ShowModal, QStringLiteral("User1"));
    EXPECT_TRUE(Routines::Call(Routine_Names::User1_ShowModal));
    EXPECT_EQ(Probe::made, 1);
    EXPECT_EQ(Probe::parent, &m);
    // With the flag set the call still succeeds, but the count stays at 1.
    Declare1::User1_FLG = 1;
    EXPECT_TRUE(Routines::Call(Routine_Names::User1_ShowModal));
    EXPECT_EQ(Probe::made, 1);
    Declare1::User1_FLG = 0;
}
