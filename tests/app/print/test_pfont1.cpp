// The document chooser: the print font and its flags, the font dialog with
// its size warning, the document buttons, and closing, which closes the
// print dialogs and the execution budget table and is refused while a
// dialog runs a command.
#include "PFont1.h"

#include "Print02.h"
#include "PrintDialogs.h"
#include "ReportModules.h"

#include "Declare1.h"
#include "Print_Routines.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/Controls.h"
#include "forms/Prompter.h"
#include "forms/Units.h"

#include <gtest/gtest.h>

using ob::forms::Answer;

namespace {

// Every test gets a chooser opened through the program's routine table, with no report module
// registered and the table's unload replaced by a counter. Questions and font dialogs are answered
// from the lists a test puts into the prompter.
struct PFont1Test : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    // Tells a refused close (0) from one that went through (1).
    int table_unloads = 0;

    void SetUp() override
    {
        // The globals, the module list and the routine table outlive a test, so they are emptied
        // before anything is registered or shown. Clearing the routines later would take the
        // chooser's own entry with it.
        Declare1::Reset();
        Declare1::Color_No = QStringLiteral("1");
        Report_Modules::Clear();
        Routines::Clear();
        Print_Routines::Register();
        // Lowers the open flag as well as counting, so that the table counts as closed afterwards.
        // The lambda holds this fixture, which is why TearDown clears the routines.
        Routines::RegisterVoid(Routine_Names::Jikkou1_Unload, [this](const QVariantList&) {
            ++table_unloads;
            Declare1::Jikkou1_Open_flg = 0;
        });
        // A fatal failure in SetUp keeps the test body from running, so the tests may use
        // chooser() without checking it for null.
        ASSERT_TRUE(Routines::Call(Routine_Names::PFont1_Show));
        ASSERT_NE(chooser(), nullptr);
    }
    void TearDown() override
    {
        // A test may have closed the chooser already. Otherwise it is closed while the routines it
        // may call are still registered.
        if (chooser())
            chooser()->Unload();
        Report_Modules::Clear();
        Routines::Clear();
    }
    static PFont1* chooser() { return PFont1::Instance(); }
    // The size is set as a floating-point number, because the cases need 10.5, which an integer
    // size could not hold.
    static QFont Font(const QString& family, double size, bool bold, bool italic)
    {
        QFont f(family);
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }
};

} // namespace

TEST_F(PFont1Test, LoadingStartsFromGothicWithoutACustomFont)
{
    EXPECT_EQ(Declare1::PFont1_Open_flg, 1);
    EXPECT_EQ(chooser()->Caption(), QStringLiteral("印刷書類選択"));
    EXPECT_TRUE(chooser()->Check1(0).isChecked());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(chooser()->Check1(i).isChecked());
    // No custom font is an empty name with size 0; the style is then "0", not an empty text.
    EXPECT_TRUE(Declare1::Font_Name.isEmpty());
    EXPECT_EQ(Declare1::Font_Size, 0);
    EXPECT_EQ(Declare1::Font_Style, QStringLiteral("0"));
    EXPECT_EQ(ob::forms::BackColor(chooser()->Frame1), QColor(156, 206, 206));
}

TEST_F(PFont1Test, GothicAndMinchoAreAPairAndTheFlagsFollowTheBoxes)
{
    // Clicking the ticked box of the pair moves the tick to the other one, so the pair is never
    // left without a choice.
    chooser()->Check1(0).click();
    EXPECT_FALSE(chooser()->Check1(0).isChecked());
    EXPECT_TRUE(chooser()->Check1(1).isChecked());
    chooser()->Check1(2).click();
    chooser()->SetFont_flg();
    // The letter comes from the pair, and the two digits are boxes 2 and 3 in that order: box 1
    // with box 2 gives "M10".
    EXPECT_EQ(Declare1::Font_flg, QStringLiteral("M10"));
    chooser()->Check1(0).click();
    EXPECT_FALSE(chooser()->Check1(1).isChecked());
    // Box 2 is still ticked from before, so ticking box 3 as well gives "G11".
    chooser()->Check1(3).click();
    chooser()->SetFont_flg();
    EXPECT_EQ(Declare1::Font_flg, QStringLiteral("G11"));
    // The first click moves the tick to box 1; the second takes it off there, which brings it back
    // to box 0.
    chooser()->Check1(1).click();
    chooser()->Check1(1).click();
    EXPECT_TRUE(chooser()->Check1(0).isChecked());
}

TEST_F(PFont1Test, TheFontDialogAndItsSizeWarning)
{
    const QString face = QStringLiteral("IPAPMincho");
    struct Case {
        QFont chosen;
        std::optional<Answer> warning;   // the answer to the size warning, none when it must not come
        // The size expected in the end, which differs from the chosen one when the warning is
        // cancelled.
        double size;
        QString style, text;
    };
    // Sizes above 10 bring the warning, 10 itself does not. Cancel puts the size back to 10 but
    // keeps face and style, so 10.5 bold italic ends as 10 with "11"; OK keeps 10.5. In the style
    // the first digit is bold and the second italic, yet a plain font gives "0", not "00".
    const Case cases[] = {
        {Font(face, 12, true, false), Answer::OK, 12, "10", face + " : 太字 : 12Point"},
        {Font(face, 10.5, true, true), Answer::Cancel, 10, "11", face + " : 太字＆斜体 : 10Point"},
        {Font(face, 10, false, false), std::nullopt, 10, "0", face + " : 10Point"},
        {Font(face, 10.5, false, true), Answer::OK, 10.5, "01", face + " : 斜体 : 10.5Point"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count below covers this case's message alone.
        prompter.asked.clear();
        prompter.fonts = {c.chosen};
        if (c.warning)
            prompter.answers = {*c.warning};
        chooser()->Command3->click();
        EXPECT_EQ(Declare1::Font_Name, face);
        EXPECT_EQ(Declare1::Font_Size, c.size);
        EXPECT_EQ(Declare1::Font_Style, c.style);
        EXPECT_EQ(chooser()->Text1->text(), c.text);
        if (c.warning) {
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_EQ(prompter.asked[0].text, QStringLiteral("標準フォントサイズは、10ポイントです。\r"
                                                             "文字数等によって、印字範囲に収まらない場合が有ります。変更しますか?"));
            EXPECT_EQ(prompter.asked[0].title, QStringLiteral("注　意"));
            EXPECT_EQ(prompter.asked[0].buttons, ob::forms::Buttons::OKCancel);
        } else {
            EXPECT_TRUE(prompter.asked.empty());
        }
    }
    // Cancelling the dialog removes the font chosen before.
    prompter.fonts = {std::nullopt};
    chooser()->Command3->click();
    // The last case left a face, the size 10.5 and the style "01" behind, so these checks pass
    // only if cancelling really cleared them.
    EXPECT_TRUE(Declare1::Font_Name.isEmpty());
    EXPECT_EQ(Declare1::Font_Size, 0);
    EXPECT_EQ(Declare1::Font_Style, QStringLiteral("0"));
    EXPECT_TRUE(chooser()->Text1->text().isEmpty());
    EXPECT_EQ(prompter.unexpected, 0);
}

TEST_F(PFont1Test, DocumentButtonsOpenTheirDialogsOnce)
{
    // No report module is part of the program: every document waits.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(chooser()->Command1(i).isEnabled()) << i;
    // The entries do nothing, since no report is printed here; only the names they are registered
    // under matter to the buttons.
    Report_Modules::Register(QStringLiteral("PUA4Tate1"), [](QWidget*, QString&, int16_t&, int32_t&) { return true; });
    Report_Modules::Register(QStringLiteral("PMA4Tate1"), [](QWidget*, QString&, int16_t&, int32_t&) { return true; });
    // The buttons were set when the chooser opened, with no module registered, so they are settled
    // again after the list has changed.
    chooser()->Settle_Buttons();
    EXPECT_FALSE(chooser()->Command1(0).isEnabled());   // no cover module
    EXPECT_TRUE(chooser()->Command1(1).isEnabled());
    EXPECT_FALSE(chooser()->Command1(2).isEnabled());
    Report_Modules::Register(QStringLiteral("PB5Hyoushi2"), [](QWidget*, QString&, int16_t&, int32_t&) { return true; });
    chooser()->Settle_Buttons();
    EXPECT_TRUE(chooser()->Command1(0).isEnabled()) << "one cover module opens the cover dialog";
    chooser()->Command1(0).click();
    EXPECT_EQ(Declare1::Print01_Open_flg, 1);
    chooser()->Command1(0).click();
    EXPECT_EQ(Declare1::Print01_Open_flg, 1) << "opened once";
    chooser()->Command1(1).click();
    EXPECT_EQ(Declare1::Print02_Open_flg, 1);
    // The flag would read 1 for a second dialog too. Comparing the form itself shows that the next
    // click reuses the open one.
    ob::forms::Form* first = Print_Dialogs::Find(QStringLiteral("Print02"));
    chooser()->Command1(1).click();
    EXPECT_EQ(Print_Dialogs::Find(QStringLiteral("Print02")), first);
    // Closed and opened again: the options start from the defaults.
    auto* estimate = qobject_cast<Print02*>(first);
    ASSERT_NE(estimate, nullptr);
    // Changes an option first; without that, a dialog which kept its old state would look the same
    // as one with defaults.
    estimate->Check3(0).click();
    estimate->Command2->click();
    EXPECT_EQ(Declare1::Print02_Open_flg, 0);
    chooser()->Command1(1).click();
    // Looked up again, because the pointers taken before belong to the dialog that was closed.
    auto* again = qobject_cast<Print02*>(Print_Dialogs::Find(QStringLiteral("Print02")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Declare1::Print02_Open_flg, 1);
    EXPECT_FALSE(again->Check3(0).isChecked());
    EXPECT_FALSE(again->Check3(1).isChecked());
}

TEST_F(PFont1Test, ClosingClosesTheDialogsAndTheTableButNotDuringARun)
{
    // Needed to enable button 1: click() on a disabled button does nothing, and no dialog would
    // open.
    Report_Modules::Register(QStringLiteral("PUA4Tate1"), [](QWidget*, QString&, int16_t&, int32_t&) { return true; });
    Report_Modules::Register(QStringLiteral("PMA4Tate1"), [](QWidget*, QString&, int16_t&, int32_t&) { return true; });
    chooser()->Settle_Buttons();
    chooser()->Command1(1).click();
    auto* dialog = qobject_cast<Print_Dialogs::Print_Dialog*>(Print_Dialogs::Find(QStringLiteral("Print02")));
    ASSERT_NE(dialog, nullptr);
    // Only the flag says that the table is open; no table window is needed, as its unload is the
    // counter from SetUp.
    Declare1::Jikkou1_Open_flg = 1;

    dialog->Busy_flg = 1;   // a command runs: the table it reads must stay
    // The refusal has to come before anything is closed: chooser, dialog and table all stay as
    // they were.
    chooser()->Command1(4).click();
    EXPECT_EQ(Declare1::PFont1_Open_flg, 1);
    EXPECT_EQ(Declare1::Print02_Open_flg, 1);
    EXPECT_EQ(table_unloads, 0);

    dialog->Busy_flg = 0;
    // The same click now goes through, and the table is unloaded exactly once.
    chooser()->Command1(4).click();
    EXPECT_EQ(Declare1::PFont1_Open_flg, 0);
    EXPECT_EQ(Declare1::Print02_Open_flg, 0);
    EXPECT_EQ(table_unloads, 1);
    EXPECT_EQ(Declare1::Jikkou1_Open_flg, 0);
}
