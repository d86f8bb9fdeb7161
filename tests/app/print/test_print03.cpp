// The execution budget print dialog: defaults, page-break and zero codes,
// the cost-basis boxes and the table's basis, page numbering across "全件",
// the empty table and the mask kept with its preview.
#include "PrintTestSupport.h"

#include "Print03.h"
#include "RoutineNames.h"

using namespace printtest;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

struct Print03Test : PrintDialogTest {
    std::unique_ptr<Print03> dialog;
    int switches = 0;
    void SetUp() override
    {
        PrintDialogTest::SetUp();
        Provide({"PULA4J1", "PMLA4J1"});
        modules["PMLA4J1"].write_back = false;
        // The table's basis switch, as the table window offers it.
        Routines::RegisterVoid(Routine_Names::Jikkou1_Change_Genka, [this](const QVariantList&) {
            ++switches;
            Declare1::Genka_Mode = Declare1::Genka_Mode == QStringLiteral("原価") ? QStringLiteral("仕入原価")
                                                                                 : QStringLiteral("原価");
        });
    }
    void TearDown() override
    {
        if (dialog)
            dialog->Unload();
        dialog.reset();
        PrintDialogTest::TearDown();
    }
    void Open()
    {
        dialog = std::make_unique<Print03>();
        dialog->Show();
    }
    Print_Run::Print_Data Options()
    {
        Print_Run::Print_Data d;
        dialog->Read_Options(d);
        return d;
    }
};

} // namespace

TEST_F(Print03Test, DefaultsAndCodes)
{
    Open();
    EXPECT_TRUE(dialog->Check1(0).isChecked());
    EXPECT_TRUE(dialog->Frame(3).isHidden());   // purchase costs not in use
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(Options().Kaipage_flg, 0);
    EXPECT_EQ(Options().Zero_flg3, QStringLiteral("111"));
    dialog->Check2(0).setChecked(true);
    EXPECT_EQ(Options().Kaipage_flg, 1);
    dialog->Check2(1).setChecked(true);
    EXPECT_EQ(Options().Kaipage_flg, 2);
    for (int i = 0; i < 3; ++i)
        dialog->Check4(i).setChecked(false);
    dialog->Check4(1).setChecked(true);
    EXPECT_EQ(Options().Zero_flg3, QStringLiteral("010"));
}

TEST_F(Print03Test, TheCostBoxesKeepTheTableOnTheirBasis)
{
    Declare1::MOption_Data[7] = QStringLiteral("0");
    Declare1::MOption_Data[8] = QStringLiteral("1");
    Open();
    EXPECT_FALSE(dialog->Frame(3).isHidden());
    EXPECT_TRUE(dialog->Check3(1).isChecked());
    EXPECT_FALSE(dialog->Check3(0).isChecked());
    EXPECT_EQ(Declare1::Genka_Mode, QStringLiteral("仕入原価"));
    EXPECT_EQ(switches, 1);
    dialog->Check3(0).click();
    EXPECT_TRUE(dialog->Check3(0).isChecked());
    EXPECT_FALSE(dialog->Check3(1).isChecked());
    EXPECT_EQ(Declare1::Genka_Mode, QStringLiteral("原価"));
    EXPECT_EQ(switches, 2);
    // Switched behind the dialog's back: the command brings it back first,
    // and the data the modules read names that basis.
    Declare1::Genka_Mode = QStringLiteral("仕入原価");
    dialog->Command1(1).click();
    EXPECT_EQ(Declare1::Genka_Mode, QStringLiteral("原価"));
    EXPECT_EQ(switches, 3);
    ASSERT_FALSE(modules["PULA4J1"].seen.empty());
    EXPECT_EQ(modules["PULA4J1"].seen[0].Genka_Mode, QStringLiteral("原価"));
}

TEST_F(Print03Test, AllNumbersTheDetailPagesAfterTheBreakdown)
{
    modules["PULA4J1"].pages = 3;
    Open();
    dialog->Command1(1).click();
    EXPECT_EQ(modules["PULA4J1"].first_pages, std::vector<int32_t>{1});
    EXPECT_EQ(modules["PMLA4J1"].first_pages, std::vector<int32_t>{4});
    EXPECT_EQ(progress, (std::vector<int>{10, 20, 30, 90, 20, 30, 90, 100}));
    EXPECT_EQ(Declare1::Print_Doc_Name, QStringLiteral("実行予算書"));
    EXPECT_TRUE(prompter.asked.empty());
    // Detail alone starts at 1.
    dialog->Check1(2).click();
    dialog->Command1(1).click();
    EXPECT_EQ(modules["PMLA4J1"].first_pages, (std::vector<int32_t>{4, 1}));
}

TEST_F(Print03Test, AnEmptyTableAndNoModeTicked)
{
    table = Table_Of(0);
    Open();
    dialog->Command1(1).click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("出力データが有りません"),
                                             QStringLiteral("実行予算書　印刷でエラーが発生しました。")}));
    EXPECT_EQ(modules["PMLA4J1"].calls, 0);
    // No box ticked: nothing printed, no message, the progress window opens and closes.
    prompter.asked.clear();
    progress.clear();
    dialog->Check1(0).click();
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(progress, (std::vector<int>{10, 100}));
    EXPECT_EQ(Declare1::PProgress_Open_flg, 0);
}

TEST_F(Print03Test, ABudgetPreviewKeepsAMaskOfItsOwn)
{
    OB_NEEDS_PREVIEW_HANDLES();
    Print_Run::Layer_flg = QStringLiteral("01000");   // a continuous-form run before
    Open();
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Print_Run::Layer_Mask_Of(Print_Run::WR_Preview.get()), QStringLiteral("11000"));
}
