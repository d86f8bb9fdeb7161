// The detail and breakdown modules behind the estimate print dialog, as a
// user reaches them: "画面出力" on "Ａ４　タテ" opens the preview window with
// every page of the whole estimate, a second "画面出力" replaces it, and
// "印　刷" writes the same pages on A4 portrait; "ヒサゴ　３８３　連帳" prints
// on the continuous form's own sheet with its progress and its mask. The
// invoice dialog runs both invoices, and a failed breakdown invoice ends its
// command.
#include "PMA4MTate1.h"
#include "PMA4Tate1.h"
#include "PMA4Yoko1.h"
#include "PMB5Yoko1.h"
#include "PUA4MTate1.h"
#include "PUA4Tate1.h"
#include "PUA4Yoko1.h"
#include "PUB5Yoko1.h"
#include "PrintRoadSupport.h"

#include "Hooks.h"
#include "PrevWindow.h"
#include "Print02.h"
#include "Print04.h"
#include "PrintDialogs.h"
#include "Print_Routines.h"
#include "Routines.h"

#include <QStandardItemModel>

using namespace Reports;
using namespace rt_fixture;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

// Runs the estimate dialog on an estimate built afresh for each test. The expected page counts
// come from gathering that estimate directly with the modules' own configurations, so a test
// compares what the dialog produced with a count made without the dialog.
struct Print02Road : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    Estimate estimate;
    std::unique_ptr<Print02> dialog;
    size_t breakdownPages = 0, detailPages = 0;
    // Read before SetUp overwrites the combo text, since the opening choice can no longer be seen
    // afterwards.
    QString opened;   // the layout the dialog opened on

    void SetUp() override
    {
        // The cells are fetched through the member at call time, so a test that rebuilds the
        // estimate needs no new hook. The page counts below are not recomputed, however, and hold
        // only for the estimate built here.
        Start_Print_Road([this]() -> std::shared_ptr<const GridWindow::Cells> { return estimate.cells; });
        const std::vector<Line> lines = Renovation_Lines(3);
        estimate = Build(lines, Renovation_Amount(lines));
        breakdownPages = Gather_All(PUA4Tate1::Config(), estimate).size();
        detailPages = Gather_All(PMA4Tate1::Config(), estimate).size();
        dialog = std::make_unique<Print02>();
        dialog->Show();
        opened = dialog->Combo1->currentText();
        dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    }
    // The dialog is unloaded and destroyed before the shared print state is taken down. The null
    // check lets a derived fixture dispose of the dialog earlier.
    void TearDown() override
    {
        if (dialog)
            dialog->Unload();
        dialog.reset();
        End_Print_Road();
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
    // Both modules write into one preview, so its page count is the sum: 2 breakdown pages and 5
    // detail pages would give 7.
    EXPECT_EQ(size_t(Print_Run::WR_Preview->Invoke(9, 1).integer), breakdownPages + detailPages);
    EXPECT_EQ(Print_Run::Layer_Mask_Of(Print_Run::WR_Preview.get()), QStringLiteral("11000"));
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0) << "every loaded report is deleted";

    // Holding the first preview keeps its object alive, so the second cannot be given the same
    // address and the inequality below really shows a new object.
    const std::shared_ptr<Print_Run::CWRPreview> first = Print_Run::WR_Preview;
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_NE(Print_Run::WR_Preview, first);
    // The count covers the control's own collection. It must be 1 even though this test still
    // holds a reference to the first preview.
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRPreviews()->Count(), 1) << "the first preview is gone";
    EXPECT_EQ(size_t(Print_Run::WR_Preview->Invoke(9, 1).integer), breakdownPages + detailPages);
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 1);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(Print02Road, PrintWritesEveryPageOnA4Portrait)
{
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print02.pdf"));
    QFile::remove(pdf);
    // The path is captured by value because the chooser stays installed after this local has gone
    // out of scope.
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), breakdownPages + detailPages);
    for (const Pdf_Page& p : pages) {
        EXPECT_NEAR(p.width, 210, 0.5);
        EXPECT_NEAR(p.height, 297, 0.5);
    }
    // The box is looked up in the detail's template, since the last sheet belongs to the detail.
    // After 2 breakdown pages, a detail of 3 pages must end on the number 5.
    const Box h3 = Object_Boxes(QStringLiteral("A4TateM1.v30"), {"H_3"}).at("H_3");
    EXPECT_EQ(Text_In(pages.back(), h3), QString::number(breakdownPages + detailPages))
        << "the detail numbers on from the breakdown";
}

// A text too long for its box even at the smallest size: before the run,
// printed or previewed, the command names each shortened field once, by its
// page, line and caption, and runs only when the user goes on; a run in
// which every text fits asks nothing (the tests above).
TEST_F(Print02Road, TheCommandNamesTheShortenedTextsBeforeTheRunAndRunsOnlyWhenTheUserGoesOn)
{
    const QString longName = QString(100, QChar(0x6F22));
    // The first line carries 2000, the sum of the two 1000 lines under it. The long name stands on
    // one of those lower lines, so it appears in the detail, on page 2 after the single breakdown
    // page.
    estimate = Build({{1, QStringLiteral("工事"), 1, 0, 2000}, {2, longName, 1, 1000, 1000}, {2, QStringLiteral("床"), 1, 1000, 1000}});
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print02-shortened.pdf"));
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    // Four runs: print then preview, each first stopped and then continued. The stopped run comes
    // first, so a file or preview found after it cannot stem from a continued run of the same
    // button.
    for (const int button : {1, 0}) {
        for (const ob::forms::Answer answer : {ob::forms::Answer::Cancel, ob::forms::Answer::OK}) {
            SCOPED_TRACE(std::string(button ? "印刷" : "画面出力") + (answer == ob::forms::Answer::OK ? ", go on" : ", stop"));
            QFile::remove(pdf);
            // Output, questions and preview of the previous round are cleared, so each check below
            // speaks of this round alone.
            Print_Run::Delete_Preview();
            prompter.asked.clear();
            prompter.answers = {answer};
            dialog->Command1(button).click();
            ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
            const auto& asked = prompter.asked[0];
            EXPECT_EQ(asked.title, QStringLiteral("注　意"));
            EXPECT_EQ(asked.buttons, ob::forms::Buttons::OKCancel);
            EXPECT_TRUE(asked.text.startsWith(QStringLiteral("次の欄は文字が枠に収まらないため"))) << asked.text.toStdString();
            // Only the lines of the message that name a place contain this marker, so the filter
            // drops the introduction and any closing text.
            const QStringList places = asked.text.split(u'\n').filter(QStringLiteral("行目："));
            EXPECT_EQ(places.filter(QStringLiteral("：名称")).size(), 1) << asked.text.toStdString();
            // On an empty list value(0) yields an empty string, so a missing entry fails the
            // expectation instead of reading out of range.
            EXPECT_TRUE(places.filter(QStringLiteral("：名称")).value(0).startsWith(QStringLiteral("2 ページ ")))
                << "the detail's first page, after the breakdown's: " << asked.text.toStdString();
            const bool ran = answer == ob::forms::Answer::OK;
            if (button == 1) {
                EXPECT_EQ(QFile::exists(pdf), ran);
                if (ran) {
                    // The words are joined before the search because the ellipsis may be extracted
                    // as part of a word or as a word of its own.
                    QString words;
                    for (const Pdf_Page& p : Pdf_Words(pdf))
                        for (const Word& w : p.words)
                            words += w.text;
                    EXPECT_TRUE(words.contains(QChar(0x2026))) << "the name printed with its mark";
                }
            } else {
                // The screen rounds come after both print rounds, so the printed results have
                // already been checked when this point is reached.
                OB_NEEDS_PREVIEW_HANDLES();
                EXPECT_EQ(bool(Print_Run::WR_Preview), ran);
            }
        }
    }
}

// The landscape layouts, now that their modules are there: the dialog opens
// on "Ａ４　ヨコ　黒枠" as its own rule says, and each layout prints the
// breakdown and the detail from the templates of its frame colour.
TEST_F(Print02Road, TheLandscapeLayoutsPrintFromTheTemplatesOfTheirFrameColour)
{
    EXPECT_EQ(opened, QStringLiteral("Ａ４　ヨコ　黒枠"));
    auto* model = qobject_cast<QStandardItemModel*>(dialog->Combo1->model());
    // The cast gives null for any other kind of model, and the item calls below would then
    // dereference it, so the test stops here.
    ASSERT_NE(model, nullptr);
    for (int row : {0, 1, 5, 6})
        EXPECT_TRUE(model->item(row)->isEnabled()) << model->item(row)->text().toStdString();

    // The modules are held by reference, so each case asks the registered module itself for its
    // configuration. In the file names the letter after the paper size follows the frame: C goes
    // with 青枠, B with 黒枠.
    struct Case {
        const char* layout;
        const char* file;
        Report_Module& breakdown;
        Report_Module& detail;
        double width, height;
    };
    const Case cases[] = {
        {"Ａ４　ヨコ　青枠", "A4CYoko1.v30", PUA4Yoko1::Module(), PMA4Yoko1::Module(), 297, 210},
        {"Ａ４　ヨコ　黒枠", "A4BYoko1.v30", PUA4Yoko1::Module(), PMA4Yoko1::Module(), 297, 210},
        {"Ｂ５　ヨコ　青枠", "B5CYoko1.v30", PUB5Yoko1::Module(), PMB5Yoko1::Module(), 257, 182},
        {"Ｂ５　ヨコ　黒枠", "B5BYoko1.v30", PUB5Yoko1::Module(), PMB5Yoko1::Module(), 257, 182},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // A new recorder for each layout keeps the loads of one case out of the next. It is
        // detached after the command, before it goes out of scope at the end of the round.
        Recording_Control control;
        Set_Report_Control(&control);
        const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("landscape.pdf"));
        QFile::remove(pdf);
        ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
        dialog->Combo1->setEditText(QString::fromUtf8(c.layout));
        ASSERT_TRUE(dialog->Command1(1).isEnabled());
        dialog->Command1(1).click();
        Set_Report_Control(nullptr);
        EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
        // The breakdown and the detail share one template file, so the expected list is the same
        // name twice.
        EXPECT_EQ(control.loads, QStringList(2, QString::fromUtf8(c.file))) << "both modules load the file";
        EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("11000"));
        // The fixture's counts were gathered with the portrait modules, so the expected pages are
        // gathered again with the two modules of this layout.
        const size_t pages = Gather_All(c.breakdown.Config(), estimate).size() + Gather_All(c.detail.Config(), estimate).size();
        const auto printed = Pdf_Words(pdf);
        ASSERT_EQ(printed.size(), pages);
        for (const Pdf_Page& p : printed) {
            EXPECT_NEAR(p.width, c.width, 0.5);
            EXPECT_NEAR(p.height, c.height, 0.5);
        }
        const Box h3 = Object_Boxes(QString::fromUtf8(c.file), {"H_3"}).at("H_3");
        EXPECT_EQ(Text_In(printed.back(), h3), QString::number(pages)) << "the detail numbers on from the breakdown";
    }
}

// A module that fails ends the command: its own message, then the dialog's
// once, the run taken down, and no module called after it.
TEST_F(Print02Road, AFailedLandscapeModuleEndsTheCommandWithOneMessageOfTheDialog)
{
    // Each case deletes one named object from the template just loaded, so that the module fails
    // while it fills the page. Mode 2 runs the detail alone, which puts the failure there. Mode 0
    // starts with the breakdown, so the detail must then be left out.
    struct Case {
        const char* layout;
        int mode;        // Check1: 0 全件, 2 明細印刷
        int button;      // 0 画面出力, 1 印　刷
        const char* missing;
        const char* file;
    };
    const Case cases[] = {{"Ａ４　ヨコ　黒枠", 2, 0, "Te_17", "A4BYoko1.v30"},
                          {"Ｂ５　ヨコ　黒枠", 0, 0, "Te_15", "B5BYoko1.v30"},
                          {"Ｂ５　ヨコ　青枠", 0, 1, "Te_15", "B5CYoko1.v30"}};
    // This test builds no main window, so it supplies the handler that drops the shared pointer
    // when the preview closes. The control is shared between tests, which is why the handler is
    // removed again at the end.
    Print_Run::VE3ZOZO1().events.PreviewWndClose = [](const std::shared_ptr<kt::control::CWRPreview>&) {
        Print_Run::WR_Preview = nullptr;   // as the main window's handler does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.missing);
        prompter.asked.clear();
        Recording_Control control;
        const QString missing = QString::fromLatin1(c.missing);
        // The altering control wraps the recording one: the load is still recorded, then the
        // callback removes the object from the report before the module uses it.
        Altering_Control without(control, [&](CWRReport& r, int) { Data_Object(r, missing)->Delete(); });
        Set_Report_Control(&without);
        const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("failed.pdf"));
        QFile::remove(pdf);
        ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
        dialog->Combo1->setEditText(QString::fromUtf8(c.layout));
        // The option is clicked only when it is not yet set, as the choice carries over from the
        // case before: the second case changes 2 to 0, the third finds 0 already checked.
        if (!dialog->Check1(c.mode).isChecked())
            dialog->Check1(c.mode).click();
        dialog->Command1(c.button).click();
        Set_Report_Control(nullptr);
        // Comparing the complete list of texts proves both the wording and that no second message
        // follows.
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("エラーコード：10308   RC( -10308 ) : オブジェクトが見つからない。")}));
        // In the two cases of mode 0 the detail would load the same file again, so a single entry
        // shows that it was not called.
        EXPECT_EQ(control.loads, QStringList{QString::fromUtf8(c.file)}) << "no module runs after the failed one";
        // The preview, the printer, their open flags and the loaded reports must all be gone
        // whichever button was used. A leftover would be taken up by the next command.
        EXPECT_FALSE(Print_Run::WR_Preview);
        EXPECT_FALSE(Declare1::Preview_Open_flg);
        EXPECT_EQ(Print_Run::VE3ZOZO1().WRPreviews()->Count(), 0) << "no preview object is left";
        EXPECT_FALSE(Print_Run::WR_Printer);
        EXPECT_FALSE(Declare1::Printer_Open_flg);
        EXPECT_FALSE(QFile::exists(pdf)) << "nothing of the run prints";
        EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0);
    }
    Print_Run::VE3ZOZO1().events.PreviewWndClose = nullptr;
}

TEST_F(Print02Road, TheContinuousFormPrintsTheWholeEstimateOnItsOwnSheetWithItsProgress)
{
    ASSERT_TRUE(Print02::Layout_Available(Print02::Layouts().back())) << "both form modules are registered";
    std::vector<int> progress;
    // The hook refers to a local vector, so it is removed right after the printed run. The preview
    // further down therefore adds nothing to the recorded values.
    Hooks::PProgress_Value = [&](int v) { progress.push_back(v); };
    dialog->Combo1->setEditText(QStringLiteral("ヒサゴ　３８３　連帳"));
    const std::vector<Line> lines = Lines_Of(3, 1, QStringLiteral("項目"));
    estimate = Build(lines);
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print02-form.pdf"));
    QFile::remove(pdf);
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    dialog->Command1(1).click();
    Hooks::PProgress_Value = nullptr;
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    // The value drops from 90 to 20 once, where the detail follows the breakdown, and 100 is
    // reported only at the end of the whole command.
    EXPECT_EQ(progress, (std::vector<int>{10, 20, 30, 90, 20, 30, 70, 80, 90, 100}));
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("01000"));
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), 2u) << "the breakdown page and the detail page";
    for (const Pdf_Page& p : pages) {
        // The page size is read in millimetres and turned into points, 72 to the inch of 25.4 mm.
        // 1080 by 792 points is 15 by 11 inches, or 381 by 279.4 mm.
        EXPECT_NEAR(p.width / 25.4 * 72, 1080, 0.5);
        EXPECT_NEAR(p.height / 25.4 * 72, 792, 0.5);
    }

    // On screen the preview keeps the form's mask for a print from it.
    OB_NEEDS_PREVIEW_HANDLES();
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Print_Run::Layer_Mask_Of(Print_Run::WR_Preview.get()), QStringLiteral("01000"));
    // The same two pages as on paper: one for the breakdown and one for the detail.
    EXPECT_EQ(Print_Run::WR_Preview->Invoke(9, 1).integer, 2);
}

TEST_F(Print02Road, TheLayoutWithHeaderPagesPreviewsTheWholeEstimateWithOneHeaderPage)
{
    OB_NEEDS_PREVIEW_HANDLES();
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ　見出し付き"));
    ASSERT_TRUE(dialog->Check1(0).isEnabled()) << "全件 with both modules";
    // The whole-estimate choice must still be set after the layout was changed, since the command
    // below relies on it without clicking it.
    ASSERT_TRUE(dialog->Check1(0).isChecked());
    Module_Run run;   // records the loads of the dialog's command
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    // The order shows the course of the run: header template, then page template, first for the
    // breakdown and then for the detail. Each name occurs once, however many pages are printed
    // from it.
    EXPECT_EQ(run.control.loads, (QStringList{"A4MTateU1.v30", "A4TateU1.v30", "A4MTateM1.v30", "A4TateM1.v30"}));
    const size_t breakdown = Gather_All(PUA4MTate1::Config(), estimate).size();
    // The detail is gathered with the number that follows the breakdown's last page, as in the
    // real run: after 3 breakdown pages it is given 4.
    const size_t detail = Gather_All(PMA4MTate1::Config(), estimate, 0, 0, int32_t(breakdown) + 1).size();
    EXPECT_EQ(size_t(Print_Run::WR_Preview->Invoke(9, 1).integer), breakdown + detail);
}

TEST_F(Print02Road, AFailedBreakdownWithHeaderPageEndsTheCommandBeforeTheDetail)
{
    // The very first template of the run is withheld, so the failure comes before any page is
    // made.
    Use_Templates_Without(QStringLiteral("A4MTateU1.v30"), QStringLiteral("without-breakdown-header"));
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print02-failed.pdf"));
    QFile::remove(pdf);
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ　見出し付き"));
    Module_Run run;
    dialog->Command1(1).click();
    // One message: the driver's; the dialog adds none of its own.
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーコード：114   ")));
    // The recorder notes the request for a template even when the load fails, so the missing file
    // is the one entry expected here.
    EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("A4MTateU1.v30")}) << "the detail is not called";
    EXPECT_FALSE(QFile::exists(pdf)) << "no sheet";
}

namespace {

// The invoice dialog over the same estimate, the print date 7/4/1.
struct Print04Road : Print02Road {
    std::unique_ptr<Print04> invoice;
    // The estimate, its cells hook and the scripted prompter come from the base. The estimate
    // dialog is closed again, so that only the invoice dialog acts on the shared print state.
    void SetUp() override
    {
        Print02Road::SetUp();
        dialog->Unload();
        dialog.reset();
        // A rate of 10 per cent, set before the invoice dialog is created so that the dialog never
        // sees another value.
        Declare1::Tax_Rate = 0.1;
        invoice = std::make_unique<Print04>();
        invoice->Show();
        invoice->Text1(0).setText(QStringLiteral("7"));
        invoice->Text1(1).setText(QStringLiteral("4"));
        invoice->Text1(2).setText(QStringLiteral("1"));
    }
    // The invoice dialog is gone before the base ends the print state it works on. The base finds
    // its own dialog already null and skips it.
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
    // Checked before the button, so that a module that is not registered is told apart from a
    // command that is disabled for another reason.
    ASSERT_TRUE(Print04::Modules_Available());
    ASSERT_TRUE(invoice->Command1(0).isEnabled());
    Module_Run run;
    invoice->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    // The invoices follow the same course as the estimate layout with header pages: header and
    // pages of the breakdown, then header and pages of the detail, each template loaded once.
    EXPECT_EQ(run.control.loads,
              (QStringList{"A4SMTateU1.v30", "A4STateU1.v30", "A4SMTateM1.v30", "A4STateM1.v30"}));
}

TEST_F(Print04Road, AFailedBreakdownInvoiceEndsTheCommandBeforeTheDetail)
{
    Use_Templates_Without(QStringLiteral("A4SMTateU1.v30"), QStringLiteral("without-invoice-header"));
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print04-failed.pdf"));
    // With any older file removed, the absence of the PDF at the end shows that this run wrote
    // nothing.
    QFile::remove(pdf);
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    Module_Run run;
    // This is the print button, so the failure is checked on the way to paper; the preview of the
    // same invoices is covered by the test above.
    invoice->Command1(1).click();
    // One message: the driver's; the dialog adds none of its own.
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーコード：114   ")));
    EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("A4SMTateU1.v30")}) << "the detail is not called";
    EXPECT_FALSE(QFile::exists(pdf)) << "no sheet";
}
