// Each print dialog names where its run goes, through a private spooler of
// two queues: the system's default, the printer kept in the printer setup
// once the setup has chosen it, and the default again for a kept printer
// the spooler no longer has; the line has a place of its own.
#include "PrintTestSupport.h"

#include "Print01.h"
#include "Print02.h"
#include "Print03.h"
#include "Print04.h"

using namespace printtest;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

struct PrinterNameTest : PrintDialogTest {
    QString kept;
    void SetUp() override
    {
        PrintDialogTest::SetUp();
        static const bool second = spooler->addQueue(QStringLiteral("ob-b5"));
        ASSERT_TRUE(second) << spooler->error().toStdString();
        Print_Run::Kept_Printer = [this] { return kept; };
    }
    void TearDown() override
    {
        Print_Run::Kept_Printer = nullptr;
        PrintDialogTest::TearDown();
    }
};

// The line lies inside the dialog and over none of its other controls.
void Expect_A_Place_Of_Its_Own(const Print_Dialogs::Print_Dialog& d)
{
    const QRect line = d.Printer_Label->geometry();
    EXPECT_TRUE(d.rect().contains(line)) << d.Name().toStdString();
    for (const QObject* o : d.children())
        if (const auto* w = qobject_cast<const QWidget*>(o); w && w != d.Printer_Label && !w->isHidden())
            EXPECT_FALSE(w->geometry().intersects(line))
                << d.Name().toStdString() << ": over " << w->objectName().toStdString();
    EXPECT_GE(d.Printer_Label->width(), d.Printer_Label->sizeHint().width())
        << d.Name().toStdString() << ": " << d.Printer_Label->text().toStdString();
}

} // namespace

// One dialog: named at its load, anew when the printer setup chooses.
template <class D> void Check_Names(const char* caption, QString& kept)
{
    kept.clear();
    auto d = std::make_unique<D>();
    d->Show();
    Wait_For_Printer_Look();
    ASSERT_TRUE(d->Printer_Label) << caption;
    EXPECT_FALSE(d->Printer_Label->isHidden()) << caption;
    EXPECT_EQ(d->Printer_Label->text(), QStringLiteral("出力先：ob-office")) << caption << ": the system's default";
    Expect_A_Place_Of_Its_Own(*d);
    // The printer setup chooses another: named at once, and after the look.
    kept = QStringLiteral("ob-b5");
    ASSERT_TRUE(Print_Run::Printer_Changed);
    Print_Run::Printer_Changed();
    EXPECT_EQ(d->Printer_Label->text(), QStringLiteral("出力先：ob-b5")) << caption;
    Wait_For_Printer_Look();
    EXPECT_EQ(d->Printer_Label->text(), QStringLiteral("出力先：ob-b5")) << caption;
    // A kept printer the spooler no longer has: the run takes the default.
    kept = QStringLiteral("ob-gone");
    Print_Run::Printer_Changed();
    Wait_For_Printer_Look();
    EXPECT_EQ(d->Printer_Label->text(), QStringLiteral("出力先：ob-office")) << caption;
    d->Unload();
}

TEST_F(PrinterNameTest, EachDialogNamesThePrinterAndFollowsThePrinterSetup)
{
    Check_Names<Print01>("表紙印刷", kept);
    Check_Names<Print02>("見積書印刷", kept);
    Check_Names<Print03>("実行予算書印刷", kept);
    Check_Names<Print04>("請求書印刷", kept);
}

TEST(PrinterCaption, NamesTheQueueThePdfFileOrTheDefault)
{
    EXPECT_EQ(Print_Dialogs::Printer_Caption(QStringLiteral("PSQ-B5")), QStringLiteral("出力先：PSQ-B5"));
    EXPECT_EQ(Print_Dialogs::Printer_Caption(QStringLiteral("PDF")), QStringLiteral("出力先：PDF ファイル"));
    EXPECT_EQ(Print_Dialogs::Printer_Caption(QString()), QStringLiteral("出力先：通常使うプリンター"));
}
