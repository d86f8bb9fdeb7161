// What the print command takes for the report modules: the header texts as
// typed, Text5(3) read as "not hidden" whichever tab is on top, the tax of
// the totals at the rate printed beside it, the profile, and a copy of the
// table that later changes of the window do not reach.
#include "PrintDialogs.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "Main001.h"
#include "Routines.h"

#include "forms/Prompter.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

struct PrintDataTest : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    std::unique_ptr<MDIForm1> main;
    std::shared_ptr<GridWindow::DataCells> table = std::make_shared<GridWindow::DataCells>(30, 21);

    void SetUp() override
    {
        Declare1::Reset();
        Routines::Clear();
        main = std::make_unique<MDIForm1>();
        Print_Dialogs::Jikkou1_Cells = [this]() -> std::shared_ptr<const GridWindow::Cells> { return table; };
    }
    void TearDown() override
    {
        Print_Dialogs::Jikkou1_Cells = nullptr;
        Declare1::Main001_FLG = 0;
        main.reset();
    }
};

} // namespace

TEST_F(PrintDataTest, TheTaxComesFromTheAmountAtTheRateTakenWithIt)
{
    Declare1::Tax_Rate = 0.1;
    Declare1::Tax_Keta = 0;
    Declare1::Tax_Marume = QStringLiteral("kirisute");
    main->Text1(0).setText(QStringLiteral("¥1,000"));
    main->Text1(1).setText(QStringLiteral("¥80"));      // shown at the rate before the profile changed
    main->Text1(2).setText(QStringLiteral("¥1,080"));
    const Print_Run::Print_Data d = Print_Dialogs::Take_Data(QStringLiteral("Print04"));
    EXPECT_EQ(d.Document, QStringLiteral("Print04"));
    EXPECT_EQ(d.Totals[0], QStringLiteral("¥1,000"));
    EXPECT_EQ(d.Totals[1], QStringLiteral("¥100"));
    EXPECT_EQ(d.Totals[2], QStringLiteral("¥1,100"));
    EXPECT_DOUBLE_EQ(d.Tax_Rate, 0.1);
    // No amount: no tax either.
    main->Text1(0).clear();
    EXPECT_TRUE(Print_Dialogs::Take_Data(QStringLiteral("Print04")).Totals[1].isEmpty());
}

TEST_F(PrintDataTest, TheProfileFontOffsetsAndTableAreCopies)
{
    Declare1::User_Data[0] = QStringLiteral("株式会社　見本建設");
    Declare1::Kouza1 = QStringLiteral("見本銀行");
    Declare1::Invoice_No = QStringLiteral("T1234567890123");
    Declare1::Font_flg = QStringLiteral("M10");
    Declare1::POption_Data = {QStringLiteral("-3"), QStringLiteral("2")};
    for (int r = 1; r <= 4; ++r)
        table->SetTextMatrix(r, 1, QString::number(r));
    const Print_Run::Print_Data d = Print_Dialogs::Take_Data(QStringLiteral("Print02"));
    EXPECT_EQ(d.User_Data[0], QStringLiteral("株式会社　見本建設"));
    EXPECT_EQ(d.Kouza1, QStringLiteral("見本銀行"));
    EXPECT_EQ(d.Invoice_No, QStringLiteral("T1234567890123"));
    EXPECT_EQ(d.Font_flg, QStringLiteral("M10"));
    EXPECT_EQ(d.POption_Data[0], QStringLiteral("-3"));
    ASSERT_TRUE(d.Table);
    EXPECT_EQ(d.Last_Row, 5);
    table->SetTextMatrix(2, 1, QString());
    table->SetTextMatrix(2, 6, QStringLiteral("後から"));
    EXPECT_EQ(d.Table->TextMatrix(2, 1), QStringLiteral("2"));
    EXPECT_TRUE(d.Table->TextMatrix(2, 6).isEmpty());
    Print_Run::Set_Data(d);
    EXPECT_EQ(Print_Run::Cell(3, 1), QStringLiteral("3"));
    EXPECT_TRUE(Print_Run::Cell(99, 1).isEmpty());
    int32_t last = 0;
    Print_Run::Search_Last_Row(last);
    EXPECT_EQ(last, 5);
    Print_Run::Reset();
}

TEST_F(PrintDataTest, TheHeaderAsTypedAndText5OnAHiddenTab)
{
    Main001* header = Main001::Instance();
    MDIForm1::Show_Child(*header);
    Declare1::Main001_FLG = 1;
    header->Text1(2).setText(QStringLiteral("25"));
    header->Text1(11).setText(QStringLiteral("見本邸新築工事"));
    header->Text5(3).setText(QStringLiteral("6"));
    Print_Run::Print_Data d = Print_Dialogs::Take_Data(QStringLiteral("Print02"));
    EXPECT_EQ(d.Main001_Text1[2], QStringLiteral("25"));
    EXPECT_EQ(d.Main001_Text1[11], QStringLiteral("見本邸新築工事"));
    EXPECT_EQ(d.Main001_Text5[3], QStringLiteral("6"));
    EXPECT_TRUE(d.Main001_Text5_3_Visible);   // on a tab page that need not be on top
    header->Text5(3).hide();                   // list-price mode hides it
    d = Print_Dialogs::Take_Data(QStringLiteral("Print02"));
    EXPECT_FALSE(d.Main001_Text5_3_Visible);
    header->Text5(3).show();
    Declare1::Main001_FLG = 0;
    header->Unload();
}
