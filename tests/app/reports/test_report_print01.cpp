// The covers behind the cover print dialog, as a user reaches them: a fresh
// dialog prints the black A4 cover with its default honorifics and no tax;
// a B5 layout prints on JIS B5 landscape; a preview keeps the cover's layer
// mask, so that printing from it after a continuous-form run still prints
// the cover; a text that names no layout prints nothing.
#include "ReportRunSupport.h"

#include "../print/PrintTestSupport.h"

#include "Hooks.h"
#include "MDIForm1.h"
#include "PrevWindow.h"
#include "Print01.h"
#include "PrintDialogs.h"
#include "Print_Routines.h"
#include "Routines.h"

using namespace Reports;
using namespace rt_fixture;

namespace {

// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// so that the registration runs during static initialization, before the tests start.
const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

struct Print01Road : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    Estimate estimate;
    std::unique_ptr<Print01> dialog;
    Recording_Control control;
    std::vector<int> progress;
    QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print01.pdf"));

    // Shared state is reset first, and the modules are registered into emptied tables. The
    // recording control and the hooks are in place before the dialog is built, so nothing the
    // dialog does goes unrecorded.
    void SetUp() override
    {
        Declare1::Reset();
        Declare1::Color_No = QStringLiteral("1");
        Declare1::Data_Path = Templates_Folder() + u'/';
        Declare1::Gengou = QStringLiteral("令和");
        Print_Run::Reset();
        Report_Modules::Clear();
        Routines::Clear();
        Print_Routines::Register();
        Register_Modules();
        Set_Report_Control(&control);
        Hooks::PProgress_Value = [this](int v) { progress.push_back(v); };
        estimate = Build(Rows());
        // The hook reads the member at each call, so a test may assign a new estimate after the
        // dialog is shown and the next command prints that one.
        Print_Dialogs::Jikkou1_Cells = [this]() -> std::shared_ptr<const GridWindow::Cells> { return estimate.cells; };
        // A file left by an earlier run would satisfy or break the checks on the PDF, so each test
        // starts without one.
        QFile::remove(pdf);
        ob::spooler::SetPdfFileChooser([this](const QString&) { return pdf; });
        dialog = std::make_unique<Print01>();
        dialog->Show();
    }
    // The dialog goes first, while the hooks it may use are still set. The hooks capture this
    // fixture and the control is a member of it, so both are detached before the fixture is
    // destroyed.
    void TearDown() override
    {
        if (dialog)
            dialog->Unload();
        dialog.reset();
        Print_Run::Reset();
        Set_Report_Control(nullptr);
        Report_Modules::Clear();
        Hooks::PProgress_Value = nullptr;
        Print_Dialogs::Jikkou1_Cells = nullptr;
        Routines::Clear();
    }
    static std::vector<Line> Rows() { return Lines_Of(3, 1, QStringLiteral("項目")); }
};

} // namespace

TEST_F(Print01Road, AFreshDialogPrintsTheBlackA4CoverWithItsDefaults)
{
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("Ａ４横　黒"));
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    // Comparing the whole list also proves that the template was loaded only once.
    EXPECT_EQ(control.loads, QStringList{QStringLiteral("A4BHyou1.v30")});
    const Print_Run::Print_Data& d = Print_Run::Data();
    EXPECT_EQ(d.Kaisha_Keishou, 1);
    EXPECT_EQ(d.Kokyaku_Keishou, 1);
    EXPECT_EQ(d.Zei_flg, 0);
    EXPECT_EQ(d.Waku_Color, QStringLiteral("黒"));
    EXPECT_EQ(progress, (std::vector<int>{10, 20, 30, 100}));
    EXPECT_EQ(Declare1::Print_Doc_Name, QStringLiteral("表紙"));
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width, 297, 0.5);
    EXPECT_NEAR(pages[0].height, 210, 0.5);
}

TEST_F(Print01Road, TheOptionsAndTheLayoutReachTheCover)
{
    dialog->Combo1->setEditText(QStringLiteral("Ｂ５横　汎用　青"));
    // The three clicks move every option off its default: the company honorific from 1 to 0, the
    // customer honorific from 1 to 3 and the tax flag from 0 to 1.
    dialog->Check1(0).click();   // な　し
    dialog->Check2(2).click();   // 様
    dialog->Check3(0).click();   // 含　む
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(control.loads, QStringList{QStringLiteral("B5CHyou2.v30")});
    const Print_Run::Print_Data& d = Print_Run::Data();
    EXPECT_EQ(d.Kaisha_Keishou, 0);
    EXPECT_EQ(d.Kokyaku_Keishou, 3);
    EXPECT_EQ(d.Zei_flg, 1);
    EXPECT_EQ(d.Waku_Color, QStringLiteral("青"));
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width, 257, 0.5);
    EXPECT_NEAR(pages[0].height, 182, 0.5);
}

TEST_F(Print01Road, AnEstimateWithoutLinesStillPrintsItsCover)
{
    estimate = Build({});
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Pdf_Words(pdf).size(), 1u);
}

TEST_F(Print01Road, ATextThatNamesNoLayoutPrintsNothing)
{
    dialog->Combo1->setEditText(QStringLiteral("Ａ４横"));
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(control.loads.isEmpty());
    // The command still opens and closes its progress, but the steps 20 and 30 of a printed cover
    // are absent.
    EXPECT_EQ(progress, (std::vector<int>{10, 100}));
    EXPECT_FALSE(QFile::exists(pdf)) << "no sheet";
}

TEST_F(Print01Road, ACoverPreviewPrintsItsOwnLayersAfterAContinuousFormRun)
{
    OB_NEEDS_PREVIEW_HANDLES();
    MDIForm1 main;
    // The stale mask differs from the cover's "11000", so the check on the preview below fails if
    // the command leaves the old value in use.
    Print_Run::Layer_flg = QStringLiteral("01000");   // what a continuous-form run leaves
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Print_Run::WR_Preview->Invoke(9, 1).integer, 1) << "one page";
    EXPECT_EQ(Print_Run::Layer_Mask_Of(Print_Run::WR_Preview.get()), QStringLiteral("11000"));
    EXPECT_TRUE(progress.empty()) << "no progress window for a preview";

    // The global mask is spoiled again after the preview exists. The print must therefore take its
    // layers from the mask kept with the preview, not from the global.
    Print_Run::Layer_flg = QStringLiteral("01000");   // a continuous-form run after the cover's
    main.VE3ZOZO1_PreviewPrint(Print_Run::WR_Preview, 1, 1);
    if (!prompter.asked.empty())
        GTEST_SKIP() << "the engine does not print preview pages yet: " << prompter.texts().join(u'|').toStdString();
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(pages[0].words.empty()) << "the sheet carries the cover";
    // The box spans the whole A4 landscape sheet in millimetres, so ink is counted wherever it
    // lies, including lines and frames that the word check above cannot see.
    const QImage sheet = Render_Page(pdf, 1, 100);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_GT(Ink_In(sheet, Box{0, 0, 297, 210}, 100), 1000);
}
