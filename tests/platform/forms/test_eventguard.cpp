// The event guard: what an entry throws is shown in the program's style and
// goes no further; busy flags come free; the application object's notify()
// catches what a handler forgot to guard. This binary's application object
// is the guarded one, so events really pass through its notify().
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "runtime/errors.h"

#include <QEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ob::forms::CaughtError;
using ob::forms::ScriptedPrompter;

// Makes the application object in SetUp(), which GoogleTest runs before the first test, so the
// widgets below have one to live under.
struct GuardedApplicationEnvironment : ::testing::Environment {
    void SetUp() override
    {
        // QApplication keeps a reference to argc and uses argv for as long as it exists, so these
        // are static; as locals they would be gone when SetUp() returns.
        static int argc = 1;
        static char name[] = "test_eventguard";
        static char* argv[] = {name, nullptr};
        new ob::forms::GuardedApplication(argc, argv);
    }
};
// The variable exists to make the registration run during static initialisation, ahead of
// RUN_ALL_TESTS(). GoogleTest takes over the environment object and deletes it itself.
const auto* registered = ::testing::AddGlobalTestEnvironment(new GuardedApplicationEnvironment);

// An error type of some other layer, read by a reader of its own.
struct LayerError {
    int code;
};

// The text is built in steps: the head with form and routine, then a line with the message,
// preceded by "ErrNo = " where the error carries a number. A thrown int has neither number nor
// message to show, so the head stands alone.
TEST(EventGuard, EachKindOfErrorIsShownWithFormRoutineAndNumber)
{
    struct Case {
        const char* what;
        std::function<void()> entry;
        QString shown;
    };
    const QString head = QStringLiteral("エラーが発生しました。(Main002:vsFlexGrid1_AfterEdit)");
    const Case cases[] = {
        {"runtime error", [] { throw ob::rt::RuntimeError(6, QStringLiteral("オーバーフローしました。")); },
         head + QStringLiteral("\nErrNo = 6  オーバーフローしました。")},
        {"standard exception", [] { throw std::runtime_error("boom"); }, head + QStringLiteral("\nboom")},
        {"unknown", [] { throw 42; }, head},
        {"a layer's own error", [] { throw LayerError{3022}; }, head + QStringLiteral("\nErrNo = 3022  重複")},
    };
    // A reader gets the error as an exception_ptr and has to rethrow it to learn its type. Here
    // LayerError{3022} becomes number 3022 with its text; nullopt says the error is not this
    // reader's.
    ob::forms::addErrorReader([](const std::exception_ptr& e) -> std::optional<CaughtError> {
        try {
            std::rethrow_exception(e);
        } catch (const LayerError& l) {
            return CaughtError{l.code, QStringLiteral("重複")};
        } catch (...) {
            return std::nullopt;
        }
    });
    // A reader that itself fails is passed over.
    ob::forms::addErrorReader([](const std::exception_ptr&) -> std::optional<CaughtError> { throw 1; });
    // With a fresh prompter in each round, exactly one question must be recorded, so an error
    // shown twice would fail as well as one not shown.
    for (const Case& c : cases) {
        ScriptedPrompter p;
        p.answers = {ob::forms::Answer::OK};
        EXPECT_FALSE(ob::forms::guarded(QStringLiteral("Main002"), QStringLiteral("vsFlexGrid1_AfterEdit"), c.entry))
            << c.what;
        ASSERT_EQ(p.asked.size(), 1u) << c.what;
        EXPECT_EQ(p.asked[0].text, c.shown) << c.what;
    }
    ScriptedPrompter p;
    // guarded() answers true when the entry ends normally, and then nothing is asked.
    EXPECT_TRUE(ob::forms::guarded(QStringLiteral("F"), QStringLiteral("R"), [] {}));
    EXPECT_TRUE(p.asked.empty());
    p.answers = {ob::forms::Answer::OK};
    // The fourth argument replaces the whole message, the head with form and routine included.
    EXPECT_FALSE(ob::forms::guarded(QStringLiteral("F"), QStringLiteral("R"), [] { throw 1; }, QStringLiteral("自前の文")));
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("自前の文")});
}

// ScopedFlag sets its variable when made and puts the old value back when destroyed, so unwinding
// from the throw releases both flags. Without a value it sets 1; the long goes 5, 1, 5.
TEST(EventGuard, BusyFlagsComeFreeHoweverTheEntryEnds)
{
    int syori = 0;
    long save = 5;
    ScriptedPrompter p;
    p.answers = {ob::forms::Answer::OK};
    ob::forms::guarded(QStringLiteral("F"), QStringLiteral("R"), [&] {
        const ob::forms::ScopedFlag busy(syori);
        const ob::forms::ScopedFlag saving(save, 1L);
        EXPECT_EQ(syori, 1);
        EXPECT_EQ(save, 1);
        throw ob::rt::RuntimeError(6, QString());
    });
    EXPECT_EQ(syori, 0);
    EXPECT_EQ(save, 5);   // the value it had before, not a fixed one
}

// Three slots hang on one signal and run in the order they were connected. The last one throws,
// and its error must end in a message, not in click().
TEST(EventGuard, GuardedSlotTakesTheSignalsArgumentsOrNone)
{
    QPushButton button;
    int plain = 0;
    bool checkedSeen = false;
    QObject::connect(&button, &QPushButton::clicked,
                     ob::forms::guardedSlot(QStringLiteral("F"), QStringLiteral("Command1_Click"), [&] { ++plain; }));
    // A button that is not checkable emits clicked(false), so the negation turns true only if the
    // slot really ran with the argument.
    QObject::connect(&button, &QPushButton::clicked,
                     ob::forms::guardedSlot(QStringLiteral("F"), QStringLiteral("Command1_Click"),
                                            [&](bool checked) { checkedSeen = !checked; }));
    QObject::connect(&button, &QPushButton::clicked,
                     ob::forms::guardedSlot(QStringLiteral("F"), QStringLiteral("Command1_Click"),
                                            [] { throw std::runtime_error("late"); }));
    ScriptedPrompter p;
    p.answers = {ob::forms::Answer::OK};
    ASSERT_NO_THROW(button.click());
    EXPECT_EQ(plain, 1);
    EXPECT_TRUE(checkedSeen);
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("エラーが発生しました。(F:Command1_Click)\nlate")});
}

// An entry that takes the first of the signal's arguments gets just that one.
TEST(EventGuard, GuardedSlotTakesTheLeadingArgumentsItAccepts)
{
    QSplitter splitter;
    int seen = -1;
    QObject::connect(&splitter, &QSplitter::splitterMoved,
                     ob::forms::guardedSlot(QStringLiteral("F"), QStringLiteral("Splitter_Moved"),
                                            [&](int pos) { seen = pos; }));
    // The signal carries a position and an index; the lambda accepts one int, so it gets 42 and
    // the 1 is dropped.
    Q_EMIT splitter.splitterMoved(42, 1);
    EXPECT_EQ(seen, 42);
}

// A handler nobody guarded: a click on the button throws out of its slot.
TEST(EventGuard, NotifyKeepsTheProgramRunningWhenAHandlerForgotTheGuard)
{
    // The object name matters: the message names the receiver by it, as no form or routine is
    // known when the error is caught in notify().
    QPushButton button(QStringLiteral("押す"));
    button.setObjectName(QStringLiteral("Command9"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        throw ob::rt::RuntimeError(13, QStringLiteral("型が一致しません。"));
    });
    button.resize(80, 30);
    button.show();
    ScriptedPrompter p;
    p.answers = {ob::forms::Answer::OK, ob::forms::Answer::OK};
    // mouseClick() sends a press and a release, and the button emits clicked on the release. One
    // message is therefore expected, for the event whose delivery threw.
    ASSERT_NO_THROW(QTest::mouseClick(&button, Qt::LeftButton));
    ASSERT_EQ(p.asked.size(), 1u);
    // Only the beginning and the end are compared, which leaves the event's number between them
    // open.
    EXPECT_TRUE(p.asked[0].text.startsWith(QStringLiteral("エラーが発生しました。(Command9:Event ")));
    EXPECT_TRUE(p.asked[0].text.endsWith(QStringLiteral("ErrNo = 13  型が一致しません。")));
    // The button still takes the next click.
    ASSERT_NO_THROW(QTest::mouseClick(&button, Qt::LeftButton));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(p.asked.size(), 2u);
}

// notifyGuarded() passes on the answer of the delivery it is given, or false if that throws. The
// message names the receiver by its class when it has no object name, and QEvent::User is 1000,
// hence "QObject:Event 1000". With neither receiver nor event it falls back to "OBSeki" and 0.
TEST(EventGuard, NotifyGuardedAnswersFalseForAnEventThatThrew)
{
    QObject target;
    QEvent event(QEvent::User);
    ScriptedPrompter p;
    p.answers = {ob::forms::Answer::OK};
    EXPECT_FALSE(ob::forms::notifyGuarded(&target, &event, []() -> bool { throw std::runtime_error("x"); }));
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("エラーが発生しました。(QObject:Event 1000)\nx")});
    EXPECT_TRUE(ob::forms::notifyGuarded(&target, &event, [] { return true; }));
    p.answers = {ob::forms::Answer::OK};
    EXPECT_FALSE(ob::forms::notifyGuarded(nullptr, nullptr, []() -> bool { throw 1; }));
    EXPECT_EQ(p.texts().last(), QStringLiteral("エラーが発生しました。(OBSeki:Event 0)"));
}

} // namespace
