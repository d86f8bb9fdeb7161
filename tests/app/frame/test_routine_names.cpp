// The names under which windows reach each other's routines: every name that
// is called belongs to a window that registers it, or to a window not built
// yet, and then the menu items and buttons that need it are disabled.
#include "FrameTestSupport.h"

#include "DBTool1.h"
#include "Dentaku.h"
#include "EditTanni.h"
#include "Q3Option1.h"
#include "SeleWork1.h"
#include "Work1.h"
#include "Work12.h"
#include "Work13.h"
#include "Estimate_Routines.h"
#include "KKyaku1.h"
#include "Mast_Routines.h"
#include "Main002.h"
#include "Main003.h"
#include "RoutineNames.h"
#include "Windows.h"

#include <QAction>

#include <set>

using namespace frametest;

namespace {

// The registrations of the program's own start (main).
void Register_Program_Routines()
{
    Estimate_Routines::Register();
    Detail_Routines::Register();
    KKyaku1::Register_Routines();
    Mast_Routines::Register();
    Main003::Register_Routines();
    DBTool1::Register_Routines();
    Dentaku::Register_Routines();
    EditTanni::Register_Routines();
    Q3Option1::Register_Routines();
    SeleWork1::Register_Routines();
    Work1::Register_Routines();
    Work12::Register_Routines();
    Work13::Register_Routines();
}

class Names : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Register_Program_Routines();
    }
};

} // namespace

TEST_F(Names, EveryCalledNameIsRegisteredOrBelongsToAWindowNotYetBuilt)
{
    std::set<QString> seen;
    for (const Routine_Names::Called& c : Routine_Names::All()) {
        EXPECT_TRUE(seen.insert(c.name).second) << "declared twice: " << c.name.toStdString();
        EXPECT_TRUE(c.name.startsWith(c.window)) << c.name.toStdString();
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
    ASSERT_FALSE(m.Required_Routines().empty());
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
    std::set<const int*> flags;
    std::set<QString> declared;
    for (const Routine_Names::Called& c : Routine_Names::All())
        declared.insert(c.name);
    for (const Windows::Window& w : Windows::All()) {
        EXPECT_TRUE(windows.insert(w.name).second) << w.name.toStdString();
        EXPECT_TRUE(flags.insert(w.open_flag).second) << w.name.toStdString() << " shares its flag";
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
        EXPECT_FALSE(Windows::Is_Open(name)) << c.window;
        *c.flag = 2;
        EXPECT_TRUE(Windows::Is_Open(name)) << c.window;
        *c.flag = 0;
    }
    EXPECT_FALSE(Windows::Is_Open(QStringLiteral("NoSuchWindow")));
}

TEST_F(Names, ShowAndUnloadRunTheWindowsRoutinesAndNothingForAWindowNotBuilt)
{
    Routines::Clear();
    QStringList calls;
    for (const QString& r : {Routine_Names::Main001_Show, Routine_Names::Main001_Unload})
        Routines::RegisterVoid(r, [&calls, r](const QVariantList&) { calls << r; });
    EXPECT_TRUE(Windows::Show(QStringLiteral("Main001")));
    Windows::Unload_If_Open(QStringLiteral("Main001"));   // not open: nothing
    Declare1::Main001_FLG = 1;
    Windows::Unload_If_Open(QStringLiteral("Main001"));
    Declare1::Main001_FLG = 0;
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Main001.Show"), QStringLiteral("Main001.Unload")}));
    EXPECT_FALSE(Windows::Show(QStringLiteral("Mitumori1")));
    EXPECT_FALSE(Windows::Unload(QStringLiteral("Work4")));
    EXPECT_FALSE(Windows::Show(QStringLiteral("NoSuchWindow")));
}
