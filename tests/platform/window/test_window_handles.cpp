// Window handles: one per widget, never 0, never given out twice, and gone
// with their widget.
#include "WindowHandles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <set>

namespace {

struct WindowHandles : ::testing::Test {
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_window_handles";
        static char* argv[] = {name, nullptr};
        // Lives to the end of the process: Qt tears its own state down after it.
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

} // namespace

TEST_F(WindowHandles, AWidgetKeepsItsHandleUntilItIsDestroyed)
{
    QWidget a, b;
    const ob::window::HWND ha = ob::window::HandleOf(&a);
    EXPECT_NE(ha, 0u);
    EXPECT_EQ(ob::window::HandleOf(&a), ha) << "asked again";
    EXPECT_NE(ob::window::HandleOf(&b), ha);
    EXPECT_EQ(ob::window::FromHandle(ha), &a);
    EXPECT_TRUE(ob::window::IsWindow(ha));

    struct Case { const char* what; ob::window::HWND handle; };
    for (const Case c : {Case{"0", 0}, Case{"never given out", ha + 12345}}) {
        EXPECT_EQ(ob::window::FromHandle(c.handle), nullptr) << c.what;
        EXPECT_FALSE(ob::window::IsWindow(c.handle)) << c.what;
    }
    EXPECT_EQ(ob::window::HandleOf(nullptr), 0u);
}

TEST_F(WindowHandles, AHandleGoesWithItsWidgetAndIsNotGivenOutAgain)
{
    std::set<ob::window::HWND> seen;
    for (int i = 0; i < 50; ++i) {
        auto* w = new QWidget;
        const ob::window::HWND h = ob::window::HandleOf(w);
        EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " given out twice";
        delete w;
        EXPECT_FALSE(ob::window::IsWindow(h));
    }
    // A child destroyed with its parent goes too.
    auto* parent = new QWidget;
    auto* child = new QWidget(parent);
    const ob::window::HWND hc = ob::window::HandleOf(child);
    delete parent;
    EXPECT_EQ(ob::window::FromHandle(hc), nullptr);
}
