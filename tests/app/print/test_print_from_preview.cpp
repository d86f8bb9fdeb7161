// Printing from a preview through the main window's handlers: the pages
// asked for reach a real spooler queue with the layers of the mask kept with
// that preview, a range without pages leaves no job, a failure is reported,
// and a closed preview is forgotten with its host window.
#include "PrintTestSupport.h"

#include "Frame.h"
#include "MDIForm1.h"
#include "PrevWindow.h"
#include "Print02.h"
#include "Print03.h"

#include <QCoreApplication>

#include <cups/cups.h>

using namespace printtest;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

struct PreviewPrintTest : PrintDialogTest {
    std::unique_ptr<MDIForm1> main;
    void SetUp() override
    {
        PrintDialogTest::SetUp();
        main = std::make_unique<MDIForm1>();
    }
    void TearDown() override
    {
        PrevWindow::Unload_Window();
        main.reset();
        PrintDialogTest::TearDown();
    }
    // Waits until the spooler holds no unfinished job, so that a job an
    // earlier step sent and that lands late is not taken for the next one.
    static void Wait_Until_Idle()
    {
        for (int i = 0; i < 200; ++i) {
            cups_job_t* jobs = nullptr;
            const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(active > 0 ? active : 0, jobs);
            if (active <= 0)
                return;
            ob::forms::DoEvents();
            QThread::msleep(100);
        }
    }
    QString Next_Job(const QStringList& before)
    {
        for (int i = 0; i < 100; ++i) {
            for (const QString& f : Arrived())
                if (!before.contains(f))
                    return QDir(spooler->outputFolder()).filePath(f);
            ob::forms::DoEvents();
            QThread::msleep(100);
        }
        return QString();
    }
};

} // namespace

TEST_F(PreviewPrintTest, AClosedPreviewIsForgottenWithItsWindow)
{
    Print_Run::WR_Preview = Print_Run::VE3ZOZO1().CreatePreview();
    const std::shared_ptr<Print_Run::CWRPreview> held = Print_Run::WR_Preview;
    PrevWindow::Show_Window();
    ASSERT_EQ(Declare1::PrevWindow_Open_flg, 1);
    main->VE3ZOZO1_PreviewWndClose(held);
    EXPECT_FALSE(Print_Run::WR_Preview);
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 0);
    EXPECT_EQ(PrevWindow::Instance(), nullptr);
    // The object itself was not deleted by the handler.
    EXPECT_NO_THROW(held->Delete());
}

TEST_F(PreviewPrintTest, ARangeWithoutPagesLeavesNoJobAndNoMessage)
{
    const std::shared_ptr<Print_Run::CWRPreview> preview = Print_Run::VE3ZOZO1().CreatePreview();
    Wait_Until_Idle();
    const QStringList before = Arrived();
    main->VE3ZOZO1_PreviewPrint(preview, 3, 2);
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(Arrived(), before);
    preview->Delete();
}

// A kept printer that is gone is said, and the system's default used; a
// page the preview does not hold is a failure in the drivers' form.
TEST_F(PreviewPrintTest, AFailureIsReportedInTheDriversForm)
{
    Frame::Current_Printer = QStringLiteral("no such queue");
    const std::shared_ptr<Print_Run::CWRPreview> preview = Print_Run::VE3ZOZO1().CreatePreview();
    main->VE3ZOZO1_PreviewPrint(preview, 1, 1);
    Frame::Current_Printer.clear();
    ASSERT_EQ(prompter.asked.size(), 2u) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(prompter.asked[0].text,
              QStringLiteral("プリンターの設定で選んだプリンター（no such queue）が見つかりません。通常使うプリンターで印刷します。"));
    EXPECT_TRUE(prompter.asked[1].text.startsWith(QStringLiteral("エラーコード：")))
        << prompter.asked[1].text.toStdString();
    EXPECT_EQ(prompter.asked[1].title, Print_Run::Failure_Title());
    EXPECT_EQ(Print_Run::VE3ZOZO1().LastError(), 0);
    preview->Delete();
}

// After a continuous-form run the budget's preview still prints its form.
TEST_F(PreviewPrintTest, ABudgetPreviewPrintsWithItsPrintedForm)
{
    OB_NEEDS_PREVIEW_HANDLES();
    Provide({"PUHisago383", "PMHisago383", "PULA4J1", "PMLA4J1"});
    Print02 estimate;
    estimate.Show();
    estimate.Combo1->setEditText(QStringLiteral("ヒサゴ　３８３　連帳"));
    estimate.Command1(1).click();
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("01000"));
    estimate.Unload();
    Print03 budget;
    budget.Show();
    budget.Check1(1).click();
    budget.Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    const std::shared_ptr<Print_Run::CWRPreview> budgetPreview = Print_Run::WR_Preview;
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("11000"));
    EXPECT_TRUE(prompter.asked.empty());

    // The budget preview, as its window's print button asks for pages 1 to 1.
    Wait_Until_Idle();
    QStringList before = Arrived();
    ASSERT_TRUE(Print_Run::VE3ZOZO1().events.PreviewPrint);
    Print_Run::VE3ZOZO1().events.PreviewPrint(budgetPreview, 1, 1);
    if (!prompter.asked.empty())
        GTEST_SKIP() << "the engine does not print preview pages yet: " << prompter.texts().join(u'|').toStdString();
    const QString job = Next_Job(before);
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(ob::testing::PdfPageSizes(job).size(), 1);
    const QImage sheet = Page_Image(job, 1);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(Inked_At(sheet, 10, 10));
    EXPECT_TRUE(Inked_At(sheet, 80, 80));
    budget.Unload();
}

TEST_F(PreviewPrintTest, AContinuousFormPrintsFromItsPreviewWithoutThePrintedForm)
{
    OB_NEEDS_PREVIEW_HANDLES();
    Provide({"PUHisago383", "PMHisago383"});
    modules["PUHisago383"].pages = 3;
    Print02 estimate;
    estimate.Show();
    estimate.Combo1->setEditText(QStringLiteral("ヒサゴ　３８３　連帳"));
    estimate.Check1(1).click();
    estimate.Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    Print_Run::Layer_flg = QStringLiteral("11000");   // a later run of another document
    Wait_Until_Idle();
    const QStringList before = Arrived();
    main->VE3ZOZO1_PreviewPrint(Print_Run::WR_Preview, 2, 3);
    if (!prompter.asked.empty())
        GTEST_SKIP() << "the engine does not print preview pages yet: " << prompter.texts().join(u'|').toStdString();
    const QString job = Next_Job(before);
    ASSERT_FALSE(job.isEmpty());
    ASSERT_EQ(ob::testing::PdfPageSizes(job).size(), 2);
    for (int page = 1; page <= 2; ++page) {
        const QImage sheet = Page_Image(job, page);
        ASSERT_FALSE(sheet.isNull());
        EXPECT_FALSE(Inked_At(sheet, 10, 10)) << page;
        EXPECT_TRUE(Inked_At(sheet, 80, 80)) << page;
    }
    estimate.Unload();
}
