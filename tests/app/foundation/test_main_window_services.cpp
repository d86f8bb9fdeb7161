// The main window's services: nothing happens while none are installed, an
// installation lasts as long as its owner and then gives way to the one it
// replaced, and an owner that ends out of order leaves nothing gone behind.
#include "../../support/main_window_fake.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ob::testsupport::Main_Window_Fake;

TEST(MainWindowServices, WithoutAMainWindowEveryServiceDoesNothing)
{
    Main_Window::Services& none = Main_Window::Current();
    EXPECT_TRUE(none.Total_Box_Text(0).isEmpty());
    none.Set_Total_Box(0, QStringLiteral("¥100"));
    EXPECT_TRUE(none.Total_Box_Text(0).isEmpty());
    none.Set_Panel_Text(2, QStringLiteral("¥0"));
    none.Recompute_Totals();
    none.Clear_Tree();
}

TEST(MainWindowServices, AnInstallationEndsWithItsOwnerAndTheOneBeforeComesBack)
{
    Main_Window_Fake outer;
    Main_Window::Current().Set_Panel_Text(2, QStringLiteral("outer"));
    {
        Main_Window_Fake inner;
        Main_Window::Current().Set_Panel_Text(2, QStringLiteral("inner"));
        Main_Window::Current().Recompute_Totals();
        EXPECT_EQ(inner.panels[2], QStringLiteral("inner"));
        EXPECT_EQ(inner.recomputes, 1);
    }
    Main_Window::Current().Recompute_Totals();
    EXPECT_EQ(outer.panels[2], QStringLiteral("outer"));
    EXPECT_EQ(outer.recomputes, 1);
}

// Lifetimes that do not nest (a test's fake and a main window it makes and
// drops in another order) never leave a service behind that is gone.
TEST(MainWindowServices, AnOwnerThatEndsOutOfOrderLeavesNothingGoneInstalled)
{
    auto first = std::make_unique<Main_Window_Fake>();
    {
        Main_Window_Fake second;   // installed over the first
        first.reset();             // the first goes: the second stays current
        Main_Window::Current().Set_Total_Box(1, QStringLiteral("¥10"));
        EXPECT_EQ(second.totals[1], QStringLiteral("¥10"));
    }
    // Both gone: nothing is installed, so nothing is reached.
    EXPECT_TRUE(Main_Window::Current().Total_Box_Text(1).isEmpty());
}

} // namespace
