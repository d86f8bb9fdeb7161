// The execution budget modules behind the budget print dialog, as a user
// reaches them: "全件" on screen previews the breakdown and then the detail
// numbered on from their templates by era, and a failing module is shown
// once by its driver and once by the dialog, with nothing after it.
#include "PMLA4J1.h"
#include "PULA4J1.h"
#include "PrintRoadSupport.h"

#include "Print03.h"

using namespace Reports;
using namespace rt_fixture;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

const QString kObjectMissing = QStringLiteral("エラーコード：10308   RC( -10308 ) : オブジェクトが見つからない。");

struct Print03Road : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    Estimate estimate;
    std::unique_ptr<Print03> dialog;
    Recording_Control recording;

    void SetUp() override
    {
        Start_Print_Road([this]() -> std::shared_ptr<const GridWindow::Cells> { return estimate.cells; });
        Set_Report_Control(&recording);
        std::vector<Line> lines;
        for (int i = 1; i <= 3; ++i) {
            lines.push_back({1, QStringLiteral("項目") + QString::number(i), 1, 0, 100000});
            for (const Line& l : Lines_Of(20, 2, QStringLiteral("明細"), 5000))
                lines.push_back(l);
        }
        estimate = Build(lines);
        // The main window forgets a preview whose window closes.
        Print_Run::VE3ZOZO1().events.PreviewWndClose = [](const std::shared_ptr<kt::control::CWRPreview>&) {
            Print_Run::WR_Preview = nullptr;
        };
        dialog = std::make_unique<Print03>();
        dialog->Show();
    }
    void TearDown() override
    {
        if (dialog)
            dialog->Unload();
        dialog.reset();
        Print_Run::VE3ZOZO1().events.PreviewWndClose = nullptr;
        Set_Report_Control(nullptr);
        End_Print_Road();
    }
};

// Deletes the data object `name` from every load of `templateFile`.
std::function<void(CWRReport&, int)> Without(const Recording_Control& recording, const QString& templateFile,
                                             const QString& name)
{
    return [&recording, templateFile, name](CWRReport& r, int) {
        // The look before the run loads unrecorded: the run meets the fault.
        if (!recording.loads.isEmpty() && recording.loads.back() == templateFile)
            Data_Object(r, name)->Delete();
    };
}

} // namespace

TEST_F(Print03Road, BothBudgetModulesRegisteredEnableTheDialog)
{
    EXPECT_TRUE(Print03::Modules_Available());
}

TEST_F(Print03Road, AllOnScreenPreviewsTheBreakdownThenTheDetail)
{
    OB_NEEDS_PREVIEW_HANDLES();
    ASSERT_TRUE(dialog->Check1(0).isChecked()) << "全件 is the dialog's default";
    dialog->Command1(0).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(recording.loads, (QStringList{"LA4JU1.v30", "LA4JM1.v30"}));
    ASSERT_TRUE(Print_Run::WR_Preview);
    EXPECT_EQ(Print_Run::WR_Preview->Invoke(9, 1).integer, 5) << "one breakdown page, four detail pages";
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0) << "every loaded report is deleted";
}

TEST_F(Print03Road, AFailingDetailIsShownOnceByItsDriver)
{
    OB_NEEDS_PREVIEW_HANDLES();
    Changing_Control failing(recording, Without(recording, QStringLiteral("LA4JM1.v30"), QStringLiteral("Te_17")));
    Set_Report_Control(&failing);
    dialog->Check1(0).setChecked(false);
    dialog->Check1(2).setChecked(true);
    dialog->Command1(0).click();
    EXPECT_EQ(prompter.texts(), (QStringList{kObjectMissing}));
    EXPECT_EQ(recording.loads, QStringList{QStringLiteral("LA4JM1.v30")});
    EXPECT_FALSE(Print_Run::WR_Preview);
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRPreviews()->Count(), 0) << "the preview is deleted";
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0);
}

TEST_F(Print03Road, AFailingBreakdownStopsTheWholeBudgetBeforeTheDetail)
{
    Changing_Control failing(recording, Without(recording, QStringLiteral("LA4JU1.v30"), QStringLiteral("RK_17")));
    Set_Report_Control(&failing);
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print03-failed.pdf"));
    QFile::remove(pdf);
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    dialog->Command1(1).click();
    EXPECT_EQ(prompter.texts(), (QStringList{kObjectMissing}));
    EXPECT_EQ(recording.loads, QStringList{QStringLiteral("LA4JU1.v30")}) << "no detail call";
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing printed";
}
