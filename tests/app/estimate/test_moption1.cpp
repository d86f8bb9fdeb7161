/*
 * Runs the MOption1 dialog against a real option file of ten values and checks both the boxes on
 * screen and what is written back. A test calls open, which writes the file and loads a new dialog
 * from it, then clicks boxes or sends events, and mostly ends with update, which saves and reads
 * the file again. The file path, the open flag and the loaded values are globals in Declare1, so
 * open has to run before anything else touches the dialog. Messages go to a scripted prompter,
 * whose list of questions the tests count and read.
 */
#include "MOption1.h"

#include "Declare1.h"

#include "forms/Prompter.h"
#include "runtime/errors.h"

#include "ime_typing.h"
#include "small_disk.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Dialog : ::testing::Test {
    std::unique_ptr<MOption1> d;
    ob::forms::ScriptedPrompter prompter;

    // Returns void because ASSERT_TRUE needs that. When a test opens twice, the new dialog is
    // built before the assignment destroys the previous one.
    void open(const QStringList& values)
    {
        // The path must be set before Load, which fills the boxes from the file it names.
        Declare1::MOption_File = QDir::current().filePath("MOption.dat");
        ASSERT_TRUE(Declare1::Write_Option_File(Declare1::MOption_File, values));
        Declare1::Color_No = "1";
        d = std::make_unique<MOption1>();
        d->Load();
        // The flag is 1 while the dialog is open and 0 once a save has gone through.
        EXPECT_EQ(Declare1::MOption1_FLG, 1);
    }
    // Presses the save button and returns what is on disk, not what the widgets show. It expects
    // the flag to drop to 0, so it suits only saves that should succeed.
    QStringList update()
    {
        d->Command1_Click(0);
        EXPECT_EQ(Declare1::MOption1_FLG, 0);
        return Declare1::Read_Option_File(Declare1::MOption_File);
    }
    // Gives the index of the single checked box, -1 for none and 99 for several. With boxes 1 and
    // 2 checked, n goes from -1 to 1 and then to 99, so a group that lost its exclusivity can't
    // pass for a valid choice.
    int checked(ob::forms::ControlArray<QCheckBox>& a)
    {
        int n = -1;
        a.ForEach([&](int i, QCheckBox& c) {
            if (c.isChecked())
                n = n < 0 ? i : 99;
        });
        return n;
    }
};

TEST_F(Dialog, OpeningShowsTheFile)
{
    // By position, values 0 and 1 go to Check0 and Check1, 2 to Text1, 3 to 7 to Check2 to Check6,
    // and 8 and 9 to the two Check7 boxes. Value 4 runs backwards: "1" checks box 0 of Check3.
    open({"1", "1", "15", "2", "1", "0", "2", "0", "1", "1"});
    EXPECT_EQ(checked(d->Check0), 1);
    EXPECT_EQ(checked(d->Check1), 1);
    EXPECT_EQ(d->Text1->text(), "    15");
    EXPECT_TRUE(d->Text1->isEnabled());
    EXPECT_EQ(checked(d->Check2), 2);
    EXPECT_EQ(checked(d->Check3), 0);
    EXPECT_EQ(checked(d->Check4), 0);
    EXPECT_EQ(checked(d->Check5), 2);
    EXPECT_TRUE(d->Frame5->isEnabled());
    EXPECT_EQ(checked(d->Check6), 0);
    EXPECT_TRUE(d->Check7(0).isChecked());
    EXPECT_TRUE(d->Check7(1).isChecked());
    EXPECT_TRUE(d->Check7(1).isEnabled());
    EXPECT_EQ(update(), (QStringList{"1", "1", "15", "2", "1", "0", "2", "0", "1", "1"}));
}

// The fixed rate is a number: its box keeps the input method closed, so
// digits typed with the input method on go in as typed, half-width.
TEST_F(Dialog, TheFixedRateTakesItsDigitsHalfWidth)
{
    using namespace ob::testsupport;
    open({"1", "1", "15", "2", "1", "0", "2", "0", "1", "1"});
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    // Emptied first, so that the typed digits don't join the loaded "    15".
    d->Text1->clear();
    EXPECT_FALSE(takesInputMethod(d->Text1));
    EXPECT_EQ(imeTypeIntoBox(*d->Text1, QStringLiteral("12")), "12");
    EXPECT_EQ(update().value(2), "12");
}

TEST_F(Dialog, UnknownValuesAreKept)
{
    // Neither 7 for Check0 nor 4 for Check4 has a box here, so both groups open blank and saving
    // has to hand back the loaded values.
    open({"7", "0", "0", "0", "1", "4", "0", "0", "1", "0"});
    EXPECT_EQ(checked(d->Check0), -1);
    EXPECT_EQ(checked(d->Check3), 0);
    EXPECT_EQ(checked(d->Check4), -1);
    const QStringList out = update();
    EXPECT_EQ(out[0], "7");
    EXPECT_EQ(out[5], "4");
}

TEST_F(Dialog, ManualSellingPriceClearsTheRounding)
{
    open({"0", "0", "0", "0", "1", "0", "2", "0", "1", "0"});
    d->Check3(1).click();
    EXPECT_FALSE(d->Frame5->isEnabled());
    EXPECT_TRUE(d->Check4(3).isChecked());   // 丸めなし, inside the disabled frame
    EXPECT_FALSE(d->Check5(2).isChecked());
    const QStringList out = update();
    EXPECT_EQ(out[4], "0");
    // Box 3 is stored as 4 here, while the same box chosen by hand is stored as 3. The place below
    // keeps its loaded "2" although its box is now unchecked.
    EXPECT_EQ(out[5], "4");
    EXPECT_EQ(out[6], "2");
}

// A click on a checked QCheckBox unchecks it, so each group needs its own answer: fall back to
// another box, stay checked, or end with none.
TEST_F(Dialog, ClicksOnCheckedBoxes)
{
    open({"0", "0", "0", "0", "1", "2", "1", "0", "1", "0"});
    d->Check4(2).click();                       // checked 切り上げ -> 丸めなし
    EXPECT_EQ(checked(d->Check4), 3);
    d->Check4(3).click();                       // checked 丸めなし stays
    EXPECT_EQ(checked(d->Check4), 3);
    d->Check5(1).click();                       // checked place -> none
    EXPECT_EQ(checked(d->Check5), -1);
    d->Check0(0).click();                       // checked 四捨五入 stays
    EXPECT_EQ(checked(d->Check0), 0);
    d->Check1(0).click();                       // checked 個別 -> 定率
    EXPECT_EQ(checked(d->Check1), 1);
    EXPECT_TRUE(d->Text1->isEnabled());
    EXPECT_TRUE(d->Text1->text().isEmpty());
    const QStringList out = update();
    EXPECT_EQ(out[5], "3");
    // No place box is checked any more, so the loaded "1" is kept.
    EXPECT_EQ(out[6], "1");
    EXPECT_EQ(out[1], "1");
    EXPECT_EQ(out[2], "0");                     // 定率 with an empty box
}

TEST_F(Dialog, FixedRateCheck)
{
    open({"0", "1", "10", "0", "0", "0", "0", "0", "1", "0"});
    struct Case {
        QString typed, shown;
        bool message;
    };
    // The cases share one dialog and their order counts: "12abc" falls back to the 15 left by the
    // case before it. Whole numbers from 0 up are padded to six characters, and a fraction comes
    // on top, so 99.5 takes eight.
    for (const Case& c : {Case{"150", "", true}, Case{"99.5", "    99.5", false}, Case{"-5", "   -5", false},
                          Case{"", "     0", false}, Case{"１５", "    15", false},
                          // no number: told, and the box shows the rate it had
                          Case{"12abc", "    15", true}, Case{"1e1", "    10", false}}) {
        prompter.asked.clear();
        d->Text1->setText(c.typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(d->Text1, &enter);
        EXPECT_EQ(d->Text1->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(prompter.asked.size(), c.message ? 1u : 0u);
    }
    EXPECT_EQ(prompter.texts(), QStringList{});
    d->Text1->setText("    12");
    EXPECT_EQ(update()[2], "12");
}

TEST_F(Dialog, RatesBeyondANumberAreToldOnEnterAndOnLeavingTheBox)
{
    open({"0", "1", "10", "0", "0", "0", "0", "0", "1", "0"});
    struct Case {
        QString typed;
        QEvent::Type event;
        const char* told;
    };
    // 1e999 is beyond the largest double, about 1.8e308. The positive one meets the upper limit of
    // 100; the negative one ends in the general error text, which names the handler that ran.
    const Case cases[] = {
        {"1e999", QEvent::KeyPress, "100 % 未満で設定して下さい。"},
        {"1e999", QEvent::FocusOut, "100 % 未満で設定して下さい。"},
        {"-1e999", QEvent::FocusOut, "エラーが発生しました。(MOption1:Text1_LostFocus)"},
        {"-1e999", QEvent::KeyPress, "エラーが発生しました。(MOption1:Text1_KeyDown)"},
    };
    for (const Case& c : cases) {
        prompter.asked.clear();
        prompter.answers = {ob::forms::Answer::OK};
        d->Text1->setText(c.typed);
        if (c.event == QEvent::KeyPress) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Qt does not support exceptions passing through its event delivery, so the handler
            // has to deal with the error itself.
            ASSERT_NO_THROW(QApplication::sendEvent(d->Text1, &enter));
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            ASSERT_NO_THROW(QApplication::sendEvent(d->Text1, &out));
        }
        ASSERT_EQ(prompter.asked.size(), 1u) << c.typed.toStdString();
        EXPECT_TRUE(prompter.asked[0].text.startsWith(QString::fromUtf8(c.told))) << prompter.asked[0].text.toStdString();
        EXPECT_EQ(d->Text1->text(), QString()) << c.typed.toStdString();
        EXPECT_EQ(Declare1::MOption1_FLG, 1);   // the dialog goes on
    }
    // What is stored afterwards is the emptied box: rate 0.
    EXPECT_EQ(update()[2], "0");
}

TEST_F(Dialog, PricingBaseAndPurchaseCosts)
{
    // List-price base: automatic purchase cost off, also in memory after a cancel.
    open({"0", "0", "0", "0", "0", "0", "0", "1", "1", "1"});
    EXPECT_FALSE(d->Check7(1).isChecked());
    EXPECT_FALSE(d->Check7(1).isEnabled());
    // Loading already turned the "1" from the file into "0" in memory.
    EXPECT_EQ(Declare1::MOption_Data[9], "0");
    d->Command1_Click(1);
    EXPECT_EQ(Declare1::Read_Option_File(Declare1::MOption_File)[9], "1");   // cancel writes nothing

    // Cost base without purchase costs: the automatic purchase cost is on and disabled.
    open({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    EXPECT_TRUE(d->Check7(1).isChecked());
    EXPECT_FALSE(d->Check7(1).isEnabled());
    d->Check7(0).click();
    EXPECT_TRUE(d->Check7(1).isEnabled());
    EXPECT_TRUE(d->Check7(1).isChecked());
    d->Check7(0).click();
    QStringList out = update();
    EXPECT_EQ(out[8], "0");
    // The disabled box is still checked, so it is saved as "1".
    EXPECT_EQ(out[9], "1");

    // Switching to the list-price base checks the purchase-cost columns.
    open({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    d->Check6(1).click();
    EXPECT_TRUE(d->Check7(0).isChecked());
    EXPECT_FALSE(d->Check6(0).isChecked());
    d->Check7(0).click();
    out = update();
    EXPECT_EQ(out[7], "1");
    EXPECT_EQ(out[8], "0");
    EXPECT_EQ(out[9], "0");
}

TEST_F(Dialog, UnwritableFileIsReported)
{
    open({"2", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    // A folder where the file should be: the rename over it fails for any user.
    Declare1::MOption_File = QDir::current().filePath("blocked");
    // The inner folder keeps the target from being empty, and a rename can't replace a folder with
    // content.
    QDir().mkpath(Declare1::MOption_File + "/inside");
    d->Check0(1).click();
    EXPECT_FALSE(d->Update_MOption_Data());
    EXPECT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(QDir(Declare1::MOption_File + "/inside").exists());
}

// On a full disk the old file stays byte for byte, the full-disk text is
// shown and the dialog stays open with the choice; once space is freed the
// same button writes the whole file.
TEST_F(Dialog, AFullDiskKeepsTheOldFileAndTheDialog)
{
    ob::testsupport::Small_Disk disk;
    const QStringList values{"2", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    open(values);
    Declare1::MOption_File = disk.file("MOption.dat");
    // Written before the disk is filled, so there is an old file to preserve.
    ASSERT_TRUE(Declare1::Write_Option_File(Declare1::MOption_File, values));
    const QByteArray before = ob::testsupport::File_Bytes(Declare1::MOption_File);
    d->Check0(1).click();
    disk.fill();
    // Clicked directly because update would expect the flag to be 0, and here the dialog must stay
    // open.
    d->Command1_Click(0);
    EXPECT_EQ(Declare1::MOption1_FLG, 1);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.contains(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
    EXPECT_EQ(ob::testsupport::File_Bytes(Declare1::MOption_File), before);
    EXPECT_TRUE(d->Check0(1).isChecked());

    disk.free();
    const QStringList saved = update();
    // The bytes must differ because Check0 moved from 2 to 1.
    EXPECT_NE(ob::testsupport::File_Bytes(Declare1::MOption_File), before);
    EXPECT_EQ(saved.size(), values.size());
}

} // namespace
