// The application object of a widget test binary. It is made in a global
// test environment, before any fixture builds a widget, and never destroyed:
// static objects of the test libraries would outlive it otherwise.
#include <QApplication>
#include <gtest/gtest.h>

namespace {
struct QtApplicationEnvironment : ::testing::Environment {
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "ob-widget-test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
const auto* registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
} // namespace
