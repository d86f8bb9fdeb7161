// The invoice print dialog: the print date in the era, the era label, the
// options and the invoice modules' run with the date the command took.
#include "PrintTestSupport.h"

#include "Print04.h"

#include "runtime/text.h"

#include "ime_typing.h"

#include <QTest>

using namespace printtest;

namespace {

// Registered while statics are initialised, because googletest sets up global environments when
// the run starts; it also owns and deletes the object.
const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

// The dialog isn't opened in SetUp, because the day must be pinned first and each test picks its
// own through Open_On.
struct Print04Test : PrintDialogTest {
    std::unique_ptr<Print04> dialog;
    void SetUp() override
    {
        PrintDialogTest::SetUp();
        Provide({"PUA4SMTate1", "PMA4SMTate1"});
    }
    void TearDown() override
    {
        // Null when a test ended before Open_On built a dialog.
        if (dialog)
            dialog->Unload();
        dialog.reset();
        // The null date replaces the pinned day, so it doesn't carry over into the next test.
        ob::rt::setTodayForTesting(QDate());
        PrintDialogTest::TearDown();
    }
    void Open_On(const QDate& today)
    {
        ob::rt::setTodayForTesting(today);
        // make_unique builds the new dialog before the assignment destroys the old one, so the old
        // one is unloaded first and two are never open together.
        if (dialog)
            dialog->Unload();
        dialog = std::make_unique<Print04>();
        dialog->Show();
    }
};

} // namespace

// The cases sit on both sides of the era change: 30 April 2019 is year 31 of 平成, and the next day
// is year 1 of 令和 (2019 - 2018).
TEST_F(Print04Test, ThePrintDateInTheEra)
{
    struct Case {
        QDate today;
        QString year, month, day, era;
    };
    const Case cases[] = {
        {QDate(2019, 4, 30), "31", "4", "30", "平成"},
        {QDate(2019, 5, 1), "1", "5", "1", "令和"},
        {QDate(2020, 1, 9), "2", "1", "9", "令和"},
        {QDate(2039, 6, 15), "21", "6", "15", "平成"},
    };
    for (const Case& c : cases) {
        Open_On(c.today);
        EXPECT_EQ(dialog->Text1(0).text(), c.year) << c.today.toString().toStdString();
        EXPECT_EQ(dialog->Text1(1).text(), c.month);
        EXPECT_EQ(dialog->Text1(2).text(), c.day);
        EXPECT_EQ(dialog->Label1->text(), c.era);
    }
}

// The date's boxes take numbers: they keep the input method closed, so
// digits typed with the input method on go in as typed, half-width.
TEST_F(Print04Test, TheDateTakesItsDigitsHalfWidth)
{
    using namespace ob::testsupport;
    Open_On(QDate(2020, 1, 9));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (int i = 0; i < 3; ++i) {
        QLineEdit& box = dialog->Text1(i);
        // The box already holds a digit from the opening date and takes two characters at most, so
        // "12" would not fit behind it.
        box.clear();
        EXPECT_FALSE(takesInputMethod(&box)) << i;
        EXPECT_EQ(imeTypeIntoBox(box, QStringLiteral("12")), QStringLiteral("12")) << i;
    }
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("令和"));   // year 12
}

// The label is worked out from the number in the year box alone: 21 to 31 give 平成, while 20, 32, 0
// and text that is no number give 令和. Full-width digits count like half-width ones, and an
// impossible month such as 40 changes nothing.
TEST_F(Print04Test, TheEraLabelFollowsTheYearBoxOnly)
{
    Open_On(QDate(2024, 3, 1));
    const std::pair<const char*, const char*> typed[] = {
        {"25", "平成"}, {"32", "令和"}, {"0", "令和"}, {"a", "令和"}, {"21", "平成"}, {"20", "令和"},
        {"２５", "平成"}, {"３１", "平成"}, {"３２", "令和"}};
    for (const auto& [year, era] : typed) {
        dialog->Text1(0).setText(QString::fromUtf8(year));
        EXPECT_EQ(dialog->Label1->text(), QString::fromUtf8(era)) << year;
    }
    dialog->Text1(0).setText(QStringLiteral("25"));
    dialog->Text1(1).setText(QStringLiteral("40"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("平成"));
    EXPECT_EQ(dialog->Text1(0).maxLength(), 2);
}

TEST_F(Print04Test, DefaultsAndTheRunWithTheDateItTook)
{
    Open_On(QDate(2024, 3, 1));
    EXPECT_TRUE(dialog->Check5(0).isChecked());
    EXPECT_FALSE(dialog->Check5(1).isChecked());
    EXPECT_TRUE(dialog->Check6->isHidden());
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("Ａ４請求書タテ"));
    // Two breakdown pages make the detail start at page 3, as checked below.
    modules["PUA4SMTate1"].pages = 2;
    dialog->Check2(1).setChecked(true);
    dialog->Check3(0).click();
    dialog->Check4(1).click();
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    ASSERT_EQ(modules["PMA4SMTate1"].seen.size(), 1u);
    const Print_Run::Print_Data& d = modules["PMA4SMTate1"].seen[0];
    // 2024 is year 6 of 令和 (2024 - 2018); the parts arrive as unpadded text.
    EXPECT_EQ(d.Print_Date, (std::array<QString, 3>{QStringLiteral("6"), QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_EQ(d.Kaipage_flg, 2);
    EXPECT_EQ(d.Kaisha_Keishou, 1);
    EXPECT_EQ(d.Kokyaku_Keishou, 2);
    EXPECT_EQ(d.Zei_flg, 1);
    EXPECT_EQ(d.Zero_flg, 3);
    EXPECT_EQ(modules["PMA4SMTate1"].first_pages, std::vector<int32_t>{3});
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("11000"));
    EXPECT_EQ(progress, (std::vector<int>{10, 20, 30, 90, 20, 30, 90, 100}));
}

// The text is only the beginning of the real layout name "Ａ４請求書タテ", so a partial match must not
// select it. The command ends before any progress step and without a message.
TEST_F(Print04Test, AnotherLayoutTextRunsNothing)
{
    Open_On(QDate(2024, 3, 1));
    dialog->Combo1->setEditText(QStringLiteral("Ａ４請求書"));
    dialog->Command1(1).click();
    EXPECT_EQ(modules["PUA4SMTate1"].calls, 0);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("00000"));
    EXPECT_TRUE(prompter.asked.empty());
}
