// The estimate print dialog as a real window offscreen: its options as the
// command reads them, its check-box rules, a run to a real spooler queue
// through report entries for tests, the failure sequence, the empty table,
// the preview with its mask, and layouts whose modules are missing.
#include "PrintTestSupport.h"

#include "Print02.h"
#include "PrevWindow.h"

#include "runtime/text.h"

#include "../../support/qt_messages.h"

#include <QStandardItemModel>

using namespace printtest;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

struct Print02Test : Dialog_Test<Print02> {
    void SetUp() override
    {
        PrintDialogTest::SetUp();
        Provide({"PUA4Tate1", "PMA4Tate1", "PUHisago383", "PMHisago383"});
        Open();
    }
};

} // namespace

TEST_F(Print02Test, DefaultsAndTheOptionsAsTheCommandReadsThem)
{
    EXPECT_EQ(Declare1::Print02_Open_flg, 1);
    // The landscape modules are not here: the first layout that can print.
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("Ａ４　タテ"));
    EXPECT_TRUE(dialog->Command1(0).isEnabled());
    EXPECT_TRUE(dialog->Command1(1).isEnabled());
    EXPECT_TRUE(dialog->Check1(0).isChecked());
    EXPECT_TRUE(dialog->Check7(0).isChecked());
    EXPECT_TRUE(dialog->Check7(1).isChecked());
    Print_Run::Print_Data d = Options();
    EXPECT_EQ(d.Kaipage_flg, 0);
    EXPECT_EQ(d.Kaisha_Keishou, 0);
    EXPECT_EQ(d.Kokyaku_Keishou, 0);
    EXPECT_EQ(d.Zei_flg, 0);
    EXPECT_EQ(d.Zero_flg, 3);
    EXPECT_EQ(d.Waku_Color, QStringLiteral("黒"));

    dialog->Check2(0).setChecked(true);
    dialog->Check2(1).setChecked(true);
    dialog->Check7(0).setChecked(false);
    dialog->Check4(2).click();
    dialog->Check5(0).click();
    dialog->Combo1->setEditText(QStringLiteral("Ｂ５　ヨコ　青枠"));
    d = Options();
    EXPECT_EQ(d.Kaipage_flg, 2);
    EXPECT_EQ(d.Zero_flg, 2);
    EXPECT_EQ(d.Kokyaku_Keishou, 3);
    EXPECT_EQ(d.Zei_flg, 1);
    EXPECT_EQ(d.Waku_Color, QStringLiteral("青"));
    dialog->Check4(3).click();
    EXPECT_FALSE(dialog->Check4(2).isChecked());
    EXPECT_EQ(Options().Kokyaku_Keishou, 0);
}

TEST_F(Print02Test, CheckBoxGroups)
{
    // Company honorific: always opposite states after a click.
    dialog->Check3(0).click();
    EXPECT_TRUE(dialog->Check3(0).isChecked());
    EXPECT_FALSE(dialog->Check3(1).isChecked());
    EXPECT_EQ(Options().Kaisha_Keishou, 1);
    dialog->Check3(0).click();
    EXPECT_FALSE(dialog->Check3(0).isChecked());
    EXPECT_TRUE(dialog->Check3(1).isChecked());
    // Print mode: one or none.
    dialog->Check1(2).click();
    EXPECT_FALSE(dialog->Check1(0).isChecked());
    EXPECT_TRUE(dialog->Check1(2).isChecked());
    dialog->Check1(2).click();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(dialog->Check1(i).isChecked());
}

TEST_F(Print02Test, AllPrintsBreakdownThenDetailToTheQueue)
{
    modules["PUA4Tate1"].pages = 2;
    modules["PMA4Tate1"].pages = 3;
    modules["PMA4Tate1"].write_back = false;
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    const QStringList before = Arrived();
    {
        // A print run writes nothing to the error output.
        const ob::testing::Qt_Message_Recorder recorder;
        dialog->Command1(1).click();
        EXPECT_TRUE(recorder.seen().isEmpty()) << recorder.text().toStdString();
    }
    // A PDF of the run is offered under the document's word.
    EXPECT_EQ(Print_Run::Data().Document_Word, QStringLiteral("見積書"));
    EXPECT_EQ(Print_Run::Pdf_File_Name(), QStringLiteral("見積書.pdf"));

    EXPECT_EQ(progress, (std::vector<int>{10, 20, 30, 90, 20, 30, 90, 100}));
    EXPECT_EQ(Declare1::PProgress_Open_flg, 0);
    EXPECT_EQ(modules["PUA4Tate1"].first_pages, std::vector<int32_t>{1});
    EXPECT_EQ(modules["PMA4Tate1"].first_pages, std::vector<int32_t>{3});
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("11000"));
    EXPECT_EQ(Declare1::Print_Doc_Name, QStringLiteral("Ａ４　タテ"));
    EXPECT_FALSE(Print_Run::WR_Printer);
    EXPECT_EQ(dialog->Busy_flg, 0);
    EXPECT_TRUE(dialog->Frame(1).isEnabled());
    EXPECT_TRUE(prompter.asked.empty());
    // The modules read the options and the table the command took.
    ASSERT_EQ(modules["PMA4Tate1"].seen.size(), 1u);
    EXPECT_EQ(modules["PMA4Tate1"].seen[0].Zero_flg, 3);
    EXPECT_EQ(modules["PMA4Tate1"].seen[0].Last_Row, 6);

    QStringList arrived;
    for (int i = 0; i < 100 && arrived.size() <= before.size(); ++i) {
        ob::forms::DoEvents();
        QThread::msleep(100);
        arrived = Arrived();
    }
    ASSERT_EQ(arrived.size(), before.size() + 1);
    QString job;
    for (const QString& f : arrived)
        if (!before.contains(f))
            job = QDir(spooler->outputFolder()).filePath(f);
    EXPECT_EQ(ob::testing::PdfPageSizes(job).size(), 5);
    // "印　刷" sends every layer: the printed form and the data.
    const QImage page = Page_Image(job, 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(Inked_At(page, 10, 10));
    EXPECT_TRUE(Inked_At(page, 80, 80));
    EXPECT_FALSE(Inked_At(page, 60, 60));
}

TEST_F(Print02Test, AnEmptyTableShowsTheAgreedMessagesAndPrintsNoSheet)
{
    table = Table_Of(0);
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    const QStringList before = Arrived();
    dialog->Command1(1).click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("出力データが有りません"),
                                             QStringLiteral("見積書　印刷でエラーが発生しました。")}));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("注意"));
    EXPECT_EQ(prompter.asked[1].title, QStringLiteral("印刷"));
    EXPECT_EQ(modules["PMA4Tate1"].calls, 0);
    EXPECT_EQ(progress, (std::vector<int>{10, 100}));
    QThread::msleep(1500);
    EXPECT_EQ(Arrived(), before);
}

TEST_F(Print02Test, AFailedDriverIsReportedOnceAndEndsTheCommand)
{
    modules["PUA4Tate1"].fail = true;
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    dialog->Command1(1).click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーコード：")));
    EXPECT_EQ(modules["PMA4Tate1"].calls, 0);
    EXPECT_FALSE(Print_Run::WR_Printer);
    EXPECT_EQ(dialog->Busy_flg, 0);
    EXPECT_EQ(Declare1::PProgress_Open_flg, 0);
}

TEST_F(Print02Test, AnErrorAnEntryLetsEscapeAbandonsTheJob)
{
    modules["PUA4Tate1"].escape = true;
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    const QStringList before = Arrived();
    dialog->Command1(1).click();
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    // The one failure path of a print run, not the event guard's routine name.
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーコード："))) << prompter.asked[0].text.toStdString();
    EXPECT_FALSE(Print_Run::WR_Printer);
    EXPECT_FALSE(Declare1::Printer_Open_flg);
    EXPECT_EQ(Declare1::PProgress_Open_flg, 0);
    EXPECT_EQ(dialog->Busy_flg, 0);
    EXPECT_TRUE(dialog->Frame(1).isEnabled());
    QThread::msleep(1500);
    EXPECT_EQ(Arrived(), before);
}

TEST_F(Print02Test, TheContinuousFormHasItsOwnTextsAndMask)
{
    modules["PUHisago383"].refuse = true;
    dialog->Combo1->setEditText(QStringLiteral("ヒサゴ　３８３　連帳"));
    dialog->Command1(1).click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("内訳書印刷　でエラーが発生しました。"));
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("01000"));
    prompter.asked.clear();
    modules["PUHisago383"].refuse = false;
    modules["PMHisago383"].refuse = true;
    dialog->Check1(2).click();
    dialog->Command1(1).click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("見積書印刷　でエラーが発生しました。"));
}

TEST_F(Print02Test, APreviewKeepsTheMaskOfTheRunThatMadeIt)
{
    OB_NEEDS_PREVIEW_HANDLES();
    dialog->Combo1->setEditText(QStringLiteral("ヒサゴ　３８３　連帳"));
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(progress.empty());   // no progress window for a preview
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 1);
    ASSERT_NE(PrevWindow::Instance(), nullptr);
    EXPECT_EQ(PrevWindow::Instance()->Caption(), QStringLiteral("ヒサゴ　３８３　連帳　印刷プレビュー"));
    EXPECT_EQ(modules["PUHisago383"].calls, 1);
    const std::shared_ptr<Print_Run::CWRPreview> first = Print_Run::WR_Preview;
    EXPECT_EQ(Print_Run::Layer_Mask_Of(first.get()), QStringLiteral("01000"));

    // A second preview deletes the first (its window closes) and opens anew.
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    dialog->Command1(0).click();
    ASSERT_TRUE(Print_Run::WR_Preview) << prompter.texts().join(u'|').toStdString();
    EXPECT_NE(Print_Run::WR_Preview, first);
    EXPECT_EQ(Print_Run::Layer_Mask_Of(Print_Run::WR_Preview.get()), QStringLiteral("11000"));
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 1);
    EXPECT_TRUE(prompter.asked.empty());

    // Closing the dialog deletes the preview and unloads its window.
    dialog->Unload();
    EXPECT_FALSE(Print_Run::WR_Preview);
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 0);
    EXPECT_EQ(Declare1::Print02_Open_flg, 0);
}

TEST_F(Print02Test, ALayoutWithoutItsModulesIsListedButCannotRun)
{
    auto* model = qobject_cast<QStandardItemModel*>(dialog->Combo1->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 8);
    EXPECT_FALSE(model->item(0)->isEnabled());   // Ａ４　ヨコ　青枠
    EXPECT_TRUE(model->item(2)->isEnabled());    // Ａ４　タテ
    EXPECT_FALSE(model->item(3)->isEnabled());
    EXPECT_TRUE(model->item(7)->isEnabled());
    // The Part's default layout has no modules here: nothing can be run with it.
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　ヨコ　黒枠"));
    EXPECT_FALSE(dialog->Command1(0).isEnabled());
    EXPECT_FALSE(dialog->Command1(1).isEnabled());
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    EXPECT_TRUE(dialog->Command1(1).isEnabled());
    // A text that names no layout runs, and ends without a page or a job.
    dialog->Combo1->setEditText(QStringLiteral("書式選択"));
    EXPECT_TRUE(dialog->Command1(1).isEnabled());
    dialog->Command1(1).click();
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("00000"));
}

// The dialog opens on "Ａ４　ヨコ　黒枠" when it can print, else on the first
// layout of the list that can.
TEST_F(Print02Test, OpensOnTheFirstLayoutThatCanPrint)
{
    struct Case {
        std::vector<const char*> modules;
        const char* opened;
    };
    const Case cases[] = {
        {{"PUA4Yoko1", "PMA4Yoko1", "PUA4Tate1", "PMA4Tate1"}, "Ａ４　ヨコ　黒枠"},
        {{"PUA4Tate1", "PMA4Tate1", "PUHisago383", "PMHisago383"}, "Ａ４　タテ"},
        {{"PUA4Tate1", "PUHisago383", "PMHisago383"}, "ヒサゴ　３８３　連帳"},
        {{"PUB5Yoko1", "PMB5Yoko1"}, "Ｂ５　ヨコ　青枠"},
        {{}, "Ａ４　ヨコ　黒枠"},
    };
    for (const Case& c : cases) {
        dialog->Unload();
        dialog.reset();
        Report_Modules::Clear();
        for (const char* m : c.modules)
            Report_Modules::Register(QString::fromLatin1(m), [](QWidget*, QString&, int16_t&, int32_t&) { return true; });
        dialog = std::make_unique<Print02>();
        dialog->Show();
        EXPECT_EQ(dialog->Combo1->currentText(), QString::fromUtf8(c.opened)) << c.opened;
        EXPECT_EQ(dialog->Command1(1).isEnabled(), !c.modules.empty()) << c.opened;
    }
}

TEST_F(Print02Test, UnloadIsRefusedWhileACommandRuns)
{
    dialog->Busy_flg = 1;
    EXPECT_FALSE(dialog->Unload());
    EXPECT_EQ(Declare1::Print02_Open_flg, 1);
    dialog->Busy_flg = 0;
    EXPECT_TRUE(dialog->Unload());
    EXPECT_EQ(Declare1::Print02_Open_flg, 0);
}

TEST_F(Print02Test, ALayoutWithOnlyItsDetailModulePrintsTheDetailAlone)
{
    Provide({"PMA4MTate1"});
    Open();
    auto* model = qobject_cast<QStandardItemModel*>(dialog->Combo1->model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->item(3)->isEnabled());    // Ａ４　タテ　見出し付き
    EXPECT_FALSE(model->item(4)->isEnabled());   // its general-purpose twin has no module here
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ　見出し付き"));
    EXPECT_FALSE(dialog->Check1(0).isEnabled()) << "全件 needs the breakdown";
    EXPECT_FALSE(dialog->Check1(1).isEnabled()) << "内訳印刷 needs the breakdown";
    EXPECT_TRUE(dialog->Check1(2).isEnabled());
    ASSERT_TRUE(dialog->Check1(0).isChecked());
    EXPECT_FALSE(dialog->Command1(1).isEnabled()) << "the default 全件 cannot run";
    dialog->Check1(2).click();
    EXPECT_TRUE(dialog->Command1(0).isEnabled());
    EXPECT_TRUE(dialog->Command1(1).isEnabled());
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(modules["PMA4MTate1"].calls, 1);
    // Back on a layout with both modules, every print mode is offered again.
    dialog->Combo1->setEditText(QStringLiteral("Ａ４　タテ"));
    EXPECT_TRUE(dialog->Check1(0).isEnabled());
    EXPECT_TRUE(dialog->Check1(1).isEnabled());
}
