// The calculator: its key machine over a table of key sequences, and the
// dialog driven by typed keys and clicked buttons, with its hand-over.
#include "Dentaku.h"
#include "DentakuKeys.h"

#include "Declare1.h"
#include "../../support/main_window_fake.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using Dentaku_Keys::Key;
using Dentaku_Keys::Machine;

namespace {

// A key sequence written as the user types it: digits, ". + - * / =",
// "B" for BS, "C" for クリアー, blanks between keys ignored.
void type(Machine& m, const std::string& keys)
{
    // Keys are applied to the machine one after another, so its state after this loop depends on
    // their order. A second call carries on from where the first one stopped.
    for (char c : keys) {
        switch (c) {
        case ' ': break;
        case 'B': m.BackSpace(); break;
        case 'C': m.Clear(); break;
        case '.': m.Point(); break;
        case '+': m.Operator(Key::Plus); break;
        case '-': m.Operator(Key::Minus); break;
        case '*': m.Operator(Key::Times); break;
        case '/': m.Operator(Key::Divide); break;
        case '=': m.Operator(Key::Equals); break;
        // Every other character counts as a digit, so '7' gives 7. The sequence must hold nothing
        // but the keys handled here: a stray letter such as 'a' would arrive as digit 49.
        default: m.Digit(c - '0'); break;
        }
    }
}

// One row of the table. The display is compared as exact text, so thousands separators and a
// trailing point belong in it.
struct KeyCase {
    const char* keys;
    const char* display;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, ShowsTheDisplay)
{
    // Each row gets a machine of its own, so no pending operator or ERROR leaks from one sequence
    // into the next.
    Machine m;
    type(m, GetParam().keys);
    EXPECT_EQ(m.Display().toStdString(), GetParam().display) << GetParam().keys;
}

// Positive and negative results meet different limits: 9999999 * 99999999 (15 digits) is an ERROR,
// while the 16-digit negative product is still shown, rounded to -9,999,999,800,000,000. That is
// why the long chain starts with "0 -": a positive product would turn into ERROR after a few steps
// and never grow far enough. In "1 / 3 = * 3 =" the second step multiplies the shown
// 0.333333333333333, which gives fifteen nines and not 1.
INSTANTIATE_TEST_SUITE_P(
    Calculator, KeyTable,
    ::testing::Values(KeyCase{"2 + 3 * 4 =", "20"},                    // left to right, no precedence
                      KeyCase{"5 = 7", "57"},                          // a digit after "=" is appended
                      KeyCase{"1 / 3 =", "0.333333333333333"},
                      KeyCase{"1 / 3 = * 3 =", "0.999999999999999"},   // the accumulator holds the shown value
                      KeyCase{"9999999 * 99999999 =", "ERROR"},
                      KeyCase{"0 - 99999999 * 99999999 =", "-9,999,999,800,000,000"},
                      KeyCase{"5 + + 3 =", "8"},
                      KeyCase{"5 + * 3 =", "15"},                      // the second operator replaces the first
                      KeyCase{"5 + 3 B 2 =", "2"},                     // BS drops the pending operator
                      KeyCase{"12345678901234", "12,345,678,901,234"},
                      KeyCase{"123456789012345", "12,345,678,901,234"},   // a fifteenth digit is ignored
                      KeyCase{"12345 B", "1,234"},
                      KeyCase{"0.5 B", "0"},
                      KeyCase{"1.5 B", "1"},
                      KeyCase{"0.25 B", "0.2"},
                      KeyCase{"1234 .", "1,234."},
                      KeyCase{"1234 . 5", "1,234.5"},
                      KeyCase{"5 + . 3 =", "8"},                       // the point went onto the shown 5
                      KeyCase{"9999999 * 99999999 = 7", "7"},          // a digit replaces ERROR
                      KeyCase{"9999999 * 99999999 = + =", "ERROR"},    // operators do nothing on ERROR
                      KeyCase{"9999999 * 99999999 = B", "0"},
                      KeyCase{"5 / 0 =", "ERROR"},                     // division by zero
                      KeyCase{"0 - 5 / 0 =", "ERROR"},
                      KeyCase{"25 + 17 C", "0"},
                      KeyCase{"0 - 9999999 * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = "
                              "* 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = "
                              "* 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = "
                              "* 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = "
                              "* 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = "
                              "* 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 = "
                              "* 9999999 = * 9999999 = * 9999999 = * 9999999 = * 9999999 =",
                              "ERROR"}));   // a product that overflows never shows inf

// The value to hand over follows the display at every moment. One machine is used throughout, so
// each step builds on the state left by the step before.
TEST(Calculator, HandsOverTheShownValueNotThePendingResult)
{
    Machine m;
    type(m, "5 + 3");
    // The display shows the second operand, 3. The sum 8 exists only once "=" has been pressed.
    EXPECT_EQ(m.Hand_Over_Value(), 3);
    type(m, "=");
    EXPECT_EQ(m.Hand_Over_Value(), 8);
    // The leading C is needed because a digit after "=" is appended: without it the 8 on the
    // display would become 81234.5. The thousands separator in the shown "1,234.5" must not
    // disturb the number.
    type(m, "C 1234 . 5");
    EXPECT_EQ(m.Hand_Over_Value(), 1234.5);
    type(m, "C 9999999 * 99999999 =");
    // The display reads ERROR here, which is no number, and 0 is handed over in its place.
    EXPECT_EQ(m.Hand_Over_Value(), 0);
}

TEST(CalculatorKeys, MapsByTheCharacterTyped)
{
    // expected is empty for a key press that the calculator does not use.
    struct Case {
        int key;
        const char* text;
        std::optional<Key> expected;
    };
    // Return, Enter and Space all work as "=", and both Return and Enter deliver "\r" as their
    // text. A letter and the colon stand for the keys that must give no result.
    const Case cases[] = {
        {Qt::Key_7, "7", Key::Digit},        {Qt::Key_Period, ".", Key::Point},
        {Qt::Key_Slash, "/", Key::Divide},   {Qt::Key_Plus, "+", Key::Plus},
        {Qt::Key_Minus, "-", Key::Minus},    {Qt::Key_Asterisk, "*", Key::Times},
        {Qt::Key_Equal, "=", Key::Equals},   {Qt::Key_Return, "\r", Key::Equals},
        {Qt::Key_Enter, "\r", Key::Equals},  {Qt::Key_Space, " ", Key::Equals},
        {Qt::Key_Backspace, "\b", Key::BackSpace}, {Qt::Key_Escape, "\x1b", Key::Clear},
        {Qt::Key_A, "a", std::nullopt},      {Qt::Key_Colon, ":", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto p = Dentaku_Keys::From_Key(c.key, QString::fromLatin1(c.text));
        // This has to be an ASSERT: if a key were mapped although none was expected, the
        // comparison below would dereference an empty optional.
        ASSERT_EQ(p.has_value(), c.expected.has_value()) << c.text;
        if (p) {
            EXPECT_EQ(p->key, *c.expected) << c.text;
        }
    }
    // The table compares only the kind of key, so the number that goes with a digit key is checked
    // here.
    EXPECT_EQ(Dentaku_Keys::From_Key(Qt::Key_7, QStringLiteral("7"))->digit, 7);
}

// ---- the dialog ---------------------------------------------------------------

class DentakuWindow : public ::testing::Test {
protected:
    // The dialog reports through program-wide variables, which outlive a test. Resetting them
    // keeps the result of one test out of the next.
    void SetUp() override { Declare1::Reset(); }
};

void typeKeys(QWidget* w, const QString& keys)
{
    // Each character is sent to the window itself and not to a child, so the dialog has to handle
    // keys whichever control has the focus. Only Latin-1 characters can be sent this way.
    for (QChar c : keys)
        QTest::keyClick(w, c.toLatin1());
}

// Runs the dialog modally and lets steps act on it while it is shown.
void runModal(Dentaku& d, const std::function<void()>& steps)
{
    // The timer must be started before ShowModal, which does not return until the dialog is
    // closed. With a delay of 0 the steps run as soon as the modal event loop turns. The captured
    // references stay valid because this function is still waiting in ShowModal at that time.
    QTimer::singleShot(0, &d, [&] {
        steps();
        // The steps may have closed the dialog themselves, as the paste button does. Otherwise it
        // is closed here, or ShowModal would never return and the test would hang.
        if (d.IsLoaded())
            d.close();
    });
    d.ShowModal();
}

TEST_F(DentakuWindow, TypedKeysAndEnterWorkTheDisplay)
{
    Dentaku d;
    runModal(d, [&] {
        EXPECT_EQ(d.Text1->text(), QStringLiteral("0"));
        // Worked from left to right: 2 + 3 is 5, and 5 * 4 is 20.
        typeKeys(&d, QStringLiteral("2+3*4"));
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_EQ(d.Text1->text(), QStringLiteral("20"));
        typeKeys(&d, QStringLiteral("1/3="));
        EXPECT_EQ(d.Text1->text(), QStringLiteral("67"));   // the 1 was appended to 20: 201 / 3
        // Escape is needed before the next number, or its digits would be appended to the 67 on
        // the display.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.Text1->text(), QStringLiteral("0"));
        typeKeys(&d, QStringLiteral("1234."));
        EXPECT_EQ(d.Text1->text(), QStringLiteral("1,234."));
        typeKeys(&d, QStringLiteral("5"));
        EXPECT_EQ(d.Text1->text(), QStringLiteral("1,234.5"));
        QTest::keyClick(&d, Qt::Key_Backspace);
        EXPECT_EQ(d.Text1->text(), QStringLiteral("1,234"));
    });
}

TEST_F(DentakuWindow, ButtonsTakeNoFocusSoEnterAfterAClickIsEquals)
{
    Dentaku d;
    runModal(d, [&] {
        // A push button that has the focus takes Space, and in a dialog Return as well, as a press
        // of itself. No button may therefore accept the focus, and the search covers all of them,
        // including any added later.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->text().toStdString();
        // The clicks enter 7 + 7, with Command3(0) as the plus key. If the last click had left the
        // focus on the 7, the Return below could enter another 7 and not work out 14.
        QTest::mouseClick(&d.Command1(7), Qt::LeftButton);
        QTest::mouseClick(&d.Command3(0), Qt::LeftButton);
        QTest::mouseClick(&d.Command1(7), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Return);   // "=", not a further 7
        EXPECT_EQ(d.Text1->text(), QStringLiteral("14"));
        // Space is "=" too. With no operator pending it leaves 14 as it is.
        QTest::keyClick(&d, Qt::Key_Space);
        EXPECT_EQ(d.Text1->text(), QStringLiteral("14"));
    });
}

TEST_F(DentakuWindow, PasteHandsOverTheShownValueAndCloses)
{
    Dentaku d;
    runModal(d, [&] {
        typeKeys(&d, QStringLiteral("5+3"));
        QTest::mouseClick(d.Command5, Qt::LeftButton);
    });
    // The flag tells the caller that a value was handed over. The value is the shown 3, not the
    // sum 8, since "=" was never pressed.
    EXPECT_EQ(Declare1::Dentaku_FLG, 1);
    EXPECT_EQ(Declare1::Dentaku_Value, 3);
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(Declare1::Dentaku_Open_flg, 0);
}

TEST_F(DentakuWindow, TheCloseBoxHandsOverNothingAndTheNextOpeningStartsAfresh)
{
    // Both variables start with values that differ from the expected 0, so the checks below prove
    // that the dialog cleared them.
    Declare1::Dentaku_Value = 99;
    Declare1::Dentaku_FLG = 1;
    {
        Dentaku d;
        runModal(d, [&] { typeKeys(&d, QStringLiteral("5-")); });   // closed by the close box
        EXPECT_EQ(Declare1::Dentaku_FLG, 0);
        EXPECT_EQ(Declare1::Dentaku_Value, 0);
    }
    // If the "5 -" of the first dialog were still pending, "3=" would show 2.
    Dentaku again;
    runModal(again, [&] {
        typeKeys(&again, QStringLiteral("3="));
        EXPECT_EQ(again.Text1->text(), QStringLiteral("3"));   // nothing was pending any more
    });
}

} // namespace

TEST_F(DentakuWindow, OpensWithItsTitleBarOverTheMiddleOfTheMainWindow)
{
    // The main window stands at (200, 150); its menus and toolbar run along
    // its top, where the calculator must not open.
    ob::testsupport::Main_Window_Fake main;
    main.place = Main_Window::Services::Screen_Place{QRect(200, 150, 1200, 900), QSize(1216, 939)};
    Dentaku d;
    runModal(d, [&] {
        EXPECT_TRUE(d.isWindow());
        EXPECT_FALSE(d.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(d.windowFlags() & Qt::WindowTitleHint);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("CALCULATOR"));
        const QRect at = d.geometry();
        // The whole window has to lie inside the area, not just its corner.
        EXPECT_TRUE(main.place->area.contains(at)) << at.x() << "," << at.y();
        // The area runs from x 200 to 1399 and from y 150 to 1049, so its centre is at (799, 599)
        // in whole pixels. The tolerance of 2 allows for the rounding of odd and even sizes.
        EXPECT_NEAR(at.center().x(), main.place->area.center().x(), 2);
        EXPECT_NEAR(at.center().y(), main.place->area.center().y(), 2);
    });
}
