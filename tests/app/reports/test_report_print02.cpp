// The detail and breakdown modules behind the estimate print dialog, as a
// user reaches them: "画面出力" on "Ａ４　タテ" opens the preview window with
// every page of the whole estimate, a second "画面出力" replaces it, and
// "印　刷" writes the same pages on A4 portrait. The invoice dialog runs
// both invoices, and a failed breakdown invoice ends its command.
#include "PMA4Tate1.h"
#include "PUA4MTate1.h"
#include "PMA4MTate1.h"
#include "PUA4Tate1.h"
#include "ReportRunSupport.h"

#include "../print/PrintTestSupport.h"

#include "Hooks.h"
#include "PrevWindow.h"
#include "Print02.h"
#include "Print04.h"
#include "PrintDialogs.h"
#include "Print_Routines.h"
#include "Routines.h"

using namespace Reports;
using namespace rt_fixture;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

struct Print02Road : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    Estimate estimate;
    std::unique_ptr<Print02> dialog;
    size_t breakdownPages = 0, detailPages = 0;

    void SetUp() override
    {
        Declare1::Reset();
        Declare1::Color_No = QStringLiteral("1");
        Declare1::Genka_Mode = QStringLiteral("原価");
        Declare1::Data_Path = Templates_Folder() + u'/';
        Print_Run::Reset();
        Report_Modules::Clear();
        Routines::Clear();
        Print_Routines::Register();
        Register_Modules();
        const std::vector<Line> lines = Renovation_Lines(3);
        estimate = Build(lines, Renovation_Amount(lines));
        breakdownPages = Gather_All(PUA4Tate1::Config(), estimate).size();
        detailPages = Gather_All(PMA4Tate1::Config(), estimate).size();
        Print_Dialogs::Jikkou1_Cells = [this]() -> std::shared_ptr<const GridWindow::Cells> { return estimate.cells; };
        dialog = std::make_unique<Print02>();
        dialog->Show();
        dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    }
    void TearDown() override
    {
        if (dialog)
            dialog->Unload();
        dialog.reset();
        Print_Run::Reset();
        Report_Modules::Clear();
        Print_Dialogs::Jikkou1_Cells = nullptr;
        Routines::Clear();
    }
};

} // namespace

TEST_F(Print02Road, ViewOpensThePreviewOfTheWholeEstimateAndASecondViewReplacesIt)
{
    OB_NEEDS_PREVIEW_HANDLES();
    ASSERT_TRUE(dialog->Check1(0).isChecked()) << "全件 is the dialog's default";
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    ASSERT_NE(PrevWindow::Instance(), nullptr);
    EXPECT_EQ(PrevWindow::Instance()->Caption(), QStringLiteral("Ａ４　タテ　印刷プレビュー"));
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 1);
    EXPECT_EQ(size_t(Print_Run::WR_Preview->Invoke(9, 1).integer), breakdownPages + detailPages);
    EXPECT_EQ(Print_Run::Layer_Mask_Of(Print_Run::WR_Preview.get()), QStringLiteral("11000"));
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0) << "every loaded report is deleted";

    const std::shared_ptr<Print_Run::CWRPreview> first = Print_Run::WR_Preview;
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_NE(Print_Run::WR_Preview, first);
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRPreviews()->Count(), 1) << "the first preview is gone";
    EXPECT_EQ(size_t(Print_Run::WR_Preview->Invoke(9, 1).integer), breakdownPages + detailPages);
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 1);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(Print02Road, PrintWritesEveryPageOnA4Portrait)
{
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print02.pdf"));
    QFile::remove(pdf);
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), breakdownPages + detailPages);
    for (const Pdf_Page& p : pages) {
        EXPECT_NEAR(p.width, 210, 0.5);
        EXPECT_NEAR(p.height, 297, 0.5);
    }
    const Box h3 = Object_Boxes(QStringLiteral("A4TateM1.v30"), {"H_3"}).at("H_3");
    EXPECT_EQ(Text_In(pages.back(), h3), QString::number(breakdownPages + detailPages))
        << "the detail numbers on from the breakdown";
}

TEST_F(Print02Road, TheLayoutWithHeaderPagesPreviewsTheWholeEstimateWithOneHeaderPage)
{
    OB_NEEDS_PREVIEW_HANDLES();
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ　見出し付き"));
    ASSERT_TRUE(dialog->Check1(0).isEnabled()) << "全件 with both modules";
    ASSERT_TRUE(dialog->Check1(0).isChecked());
    Module_Run run;   // records the loads of the dialog's command
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(run.control.loads, (QStringList{"A4MTateU1.v30", "A4TateU1.v30", "A4MTateM1.v30", "A4TateM1.v30"}));
    const size_t breakdown = Gather_All(PUA4MTate1::Config(), estimate).size();
    const size_t detail = Gather_All(PMA4MTate1::Config(), estimate, 0, 0, int32_t(breakdown) + 1).size();
    EXPECT_EQ(size_t(Print_Run::WR_Preview->Invoke(9, 1).integer), breakdown + detail);
}

TEST_F(Print02Road, AFailedBreakdownWithHeaderPageEndsTheCommandBeforeTheDetail)
{
    Use_Templates_Without(QStringLiteral("A4MTateU1.v30"), QStringLiteral("without-breakdown-header"));
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print02-failed.pdf"));
    QFile::remove(pdf);
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ　見出し付き"));
    Module_Run run;
    dialog->Command1(1).click();
    ASSERT_EQ(prompter.asked.size(), 2u) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーコード：114   ")));
    EXPECT_EQ(prompter.asked[1].text, QStringLiteral("見積書　印刷でエラーが発生しました。"));
    EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("A4MTateU1.v30")}) << "the detail is not called";
    EXPECT_FALSE(QFile::exists(pdf)) << "no sheet";
}

namespace {

// The invoice dialog over the same estimate, the print date 7/4/1.
struct Print04Road : Print02Road {
    std::unique_ptr<Print04> invoice;
    void SetUp() override
    {
        Print02Road::SetUp();
        dialog->Unload();
        dialog.reset();
        Declare1::Tax_Rate = 0.1;
        invoice = std::make_unique<Print04>();
        invoice->Show();
        invoice->Text1(0).setText(QStringLiteral("7"));
        invoice->Text1(1).setText(QStringLiteral("4"));
        invoice->Text1(2).setText(QStringLiteral("1"));
    }
    void TearDown() override
    {
        if (invoice)
            invoice->Unload();
        invoice.reset();
        Print02Road::TearDown();
    }
};

} // namespace

TEST_F(Print04Road, TheInvoiceDialogPreviewsBothInvoicesWithOneHeaderPageEach)
{
    OB_NEEDS_PREVIEW_HANDLES();
    ASSERT_TRUE(Print04::Modules_Available());
    ASSERT_TRUE(invoice->Command1(0).isEnabled());
    Module_Run run;
    invoice->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(run.control.loads,
              (QStringList{"A4SMTateU1.v30", "A4STateU1.v30", "A4SMTateM1.v30", "A4STateM1.v30"}));
}

TEST_F(Print04Road, AFailedBreakdownInvoiceEndsTheCommandBeforeTheDetail)
{
    Use_Templates_Without(QStringLiteral("A4SMTateU1.v30"), QStringLiteral("without-invoice-header"));
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print04-failed.pdf"));
    QFile::remove(pdf);
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    Module_Run run;
    invoice->Command1(1).click();
    ASSERT_EQ(prompter.asked.size(), 2u) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーコード：114   ")));
    EXPECT_EQ(prompter.asked[1].text, QStringLiteral("請求書　印刷でエラーが発生しました。"));
    EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("A4SMTateU1.v30")}) << "the detail is not called";
    EXPECT_FALSE(QFile::exists(pdf)) << "no sheet";
}
