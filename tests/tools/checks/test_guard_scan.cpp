// The scan for connections that bypass the event guard: what it flags and
// what it lets pass, and the program's tree held to it.
#include "GuardScan.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using ob::checks::ScanSource;

TEST(GuardScan, FlagsOnlyConnectionsThatBypassTheGuard)
{
    struct Case {
        const char* what;
        const char* source;
        bool flagged;
    };
    const Case cases[] = {
        {"a lambda straight on the signal",
         "connect(g, &FlexGrid::BeforeEdit, this, [](int, int Col, bool& Cancel) {\n  if (Col <= 1)\n    Cancel = true;\n});",
         true},
        {"a member slot of the program", "connect(b, &QPushButton::clicked, this, &KKyaku1::Command1_Click);", true},
        {"a deferred call", "QTimer::singleShot(0, this, [this] { Unload(); });", true},
        {"a queued call", "QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);", true},
        {"a lambda that calls and emits", "connect(a, &QAction::triggered, this, [this] { Save(); Q_EMIT saved(); });",
         true},
        {"through guardedSlot",
         "connect(b, &QPushButton::clicked, this,\n        ob::forms::guardedSlot(Name(), QStringLiteral(\"Command1_Click\"), [this] { Command1_Click(); }));",
         false},
        {"through guarded inside the lambda",
         "connect(b, &QPushButton::clicked, this, [this] { ob::forms::guarded(Name(), \"R\", [this] { Go(); }); });",
         false},
        {"through a window's helper", "connect(Command1, &QPushButton::clicked, this, Entry(\"Command1_Click\", [this] { Command1_Click(); }));",
         false},
        {"Qt's own slot", "connect(ok, &QPushButton::clicked, this, &QDialog::accept);", false},
        {"Qt's own slot, unique", "connect(a, &QScrollBar::valueChanged, b, &QScrollBar::setValue, Qt::UniqueConnection);",
         false},
        {"a forwarder", "connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it, int) { Q_EMIT NodeClick(KeyOf(it)); });",
         false},
        {"a forwarder under a condition",
         "connect(a, &QAction::triggered, this, [this, key] {\n  if (!BusyPointer::isBusy())\n    Q_EMIT ButtonClick(key);\n});",
         false},
        {"disconnect", "disconnect(vh, SIGNAL(sectionPressed(int)), this, SLOT(selectRow(int)));", false},
        {"a comment", "// connect(button, &QPushButton::clicked, [] { go(); });", false},
        {"a string", "const char* t = \"connect(a, b, [] { x(); })\";", false},
    };
    for (const Case& c : cases) {
        const auto found = ScanSource("x.cpp", c.source, {});
        EXPECT_EQ(!found.empty(), c.flagged) << c.what;
    }
}

TEST(GuardScan, NamesTheLineAndHonoursTheAllowList)
{
    const std::string source = "void f()\n{\n    // set up\n    connect(h, &QObject::destroyed, [h] { forget(h); });\n}\n";
    const auto found = ScanSource("platform/window/W.cpp", source, {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 4);
    EXPECT_EQ(found[0].statement, "connect(h, &QObject::destroyed, [h] { forget(h); })");
    EXPECT_TRUE(ScanSource("platform/window/W.cpp", source, {{"platform/window/W.cpp", "forget(h)", "own table"}}).empty());
    // An entry of the list covers its own file only.
    EXPECT_EQ(ScanSource("app/W.cpp", source, {{"platform/window/W.cpp", "forget(h)", "own table"}}).size(), 1u);
}

TEST(GuardScan, BlanksCommentsAndLiteralsKeepingLines)
{
    const std::string source = "a(\"x // y\"); // c(\n/* d(\n */ e('(');\nR\"(f(\n)\";";
    const std::string blanked = ob::checks::BlankCommentsAndLiterals(source);
    EXPECT_EQ(blanked.size(), source.size());
    EXPECT_EQ(std::count(blanked.begin(), blanked.end(), '\n'), std::count(source.begin(), source.end(), '\n'));
    EXPECT_EQ(std::count(blanked.begin(), blanked.end(), '('), 2);   // a( and e(
}

// Every connection of the program's tree goes through the event guard.
TEST(GuardScan, TheProgramsTreeHasNoUnguardedConnection)
{
    const auto found = ob::checks::ScanTree(OB_SOURCE_DIR, {"app", "reportkit", "platform"}, ob::checks::TreeAllowList());
    std::ostringstream listed;
    for (const auto& u : found)
        listed << u.file << ':' << u.line << ": " << u.statement << '\n';
    EXPECT_TRUE(found.empty()) << "Connections that bypass the event guard (wrap the slot in guardedSlot):\n"
                               << listed.str();
}

} // namespace
