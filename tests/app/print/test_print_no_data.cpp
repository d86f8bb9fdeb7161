// An estimate without lines printed from each dialog that prints the
// table, to a printer (a private spooler) or, built with OB_NO_SPOOLER, to a
// PDF file where no printer is installed: the print says what the preview
// says, "出力データが有りません" and the dialog's failure text, before any
// file dialog, and leaves no job and no file.
#include "PrintTestSupport.h"

#include "Print02.h"
#include "Print03.h"
#include "Print04.h"

#include "spooler/PrintJob.h"

#include <QFileInfo>
#include <QTemporaryDir>

#ifdef OB_NO_SPOOLER
#include "no_spooler.h"
#endif

using namespace printtest;

namespace {

#ifndef OB_NO_SPOOLER
const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);
#endif

struct NoDataTest : PrintDialogTest {
    Watching_Prompter watching;   // installed after the fixture's own, so in force
    int files_asked = 0;
    bool preview_left = false;    // a preview or its window open after the last command
    QTemporaryDir folder;
    void SetUp() override
    {
        PrintDialogTest::SetUp();
        PProgress::Install_Hooks();
        Hooks::PProgress_Value = [](int v) { PProgress::Set_Value(v); };
        table = Table_Of(0);
        // The modules of the three dialogs, looked at before the run as the
        // program's own are.
        for (const char* n : {"PUA4Yoko1", "PMA4Yoko1", "PULA4J1", "PMLA4J1", "PUA4SMTate1", "PMA4SMTate1"}) {
            const QString name = QString::fromLatin1(n);
            modules[name];
            Report_Modules::Register(
                name, [this, name](QWidget* d, QString& m, int16_t& r, int32_t& p) { return modules[name](d, m, r, p); },
                true);
        }
        ob::spooler::SetPdfFileChooser([this](const QString&) {
            ++files_asked;
            return folder.filePath(QStringLiteral("out.pdf"));
        });
    }
    void TearDown() override
    {
        ob::spooler::SetPdfFileChooser(nullptr);
        PrintDialogTest::TearDown();
    }
    QStringList Jobs() const
    {
#ifdef OB_NO_SPOOLER
        return {};
#else
        QStringList ids;
        for (int id : spooler->jobIds(QStringLiteral("ob-office")))
            ids << QString::number(id);
        return ids;
#endif
    }
    // The messages of one command of the dialog.
    template <class D> QStringList Messages_Of(int button)
    {
        watching.asked.clear();
        watching.progress_shown.clear();
        auto d = std::make_unique<D>();
        d->Show();
        Wait_For_Printer_Look();
        d->Command1(button).click();
        preview_left = Print_Run::WR_Preview || Declare1::PrevWindow_Open_flg != 0;
        d->Unload();
        return watching.texts();
    }
    template <class D> void Check(const QString& failure)
    {
        const QStringList view = Messages_Of<D>(0);
        EXPECT_EQ(view, (QStringList{QStringLiteral("出力データが有りません"), failure}));
        EXPECT_FALSE(preview_left) << "no empty preview stays open";
        const QStringList jobs = Jobs();
        const QStringList print = Messages_Of<D>(1);
        EXPECT_EQ(print, view) << "printed as previewed: " << print.join(u'|').toStdString();
        EXPECT_EQ(watching.progress_shown, (std::vector<int>{0, 0})) << "the progress window goes before any box";
        EXPECT_EQ(files_asked, 0) << "no file dialog for pages that cannot come";
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("out.pdf"))));
        EXPECT_EQ(Jobs(), jobs) << "no job";
        EXPECT_FALSE(Print_Run::WR_Printer);
    }
};

} // namespace

TEST_F(NoDataTest, EachDialogSaysSoWhenPrintedAsInThePreview)
{
    Check<Print02>(QStringLiteral("見積書　印刷でエラーが発生しました。"));
    Check<Print03>(QStringLiteral("実行予算書　印刷でエラーが発生しました。"));
    Check<Print04>(QStringLiteral("請求書　印刷でエラーが発生しました。"));
}
