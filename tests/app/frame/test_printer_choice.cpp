// The printer setup on a private spooler with two queues: the printer chosen
// once is the one the print runs use after a restart, a kept printer that is
// gone is said once and the default used, and a spooler that stops
// answering is said within the wait while the windows are served.
#include "FrameTestSupport.h"
#include "PrintRun.h"
#include "PrinterChoice.h"

#include "private_cups.h"
#include "spooler/Answers.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace frametest;
using ob::forms::ScriptedPrompter;

namespace {

ob::testing::PrivateCups* spooler = nullptr;

struct TwoQueues : ::testing::Environment {
    void SetUp() override
    {
        spooler = new ob::testing::PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addQueue(QStringLiteral("ob-a4"))) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addQueue(QStringLiteral("ob-b5"))) << spooler->error().toStdString();
    }
    void TearDown() override
    {
        delete spooler;
        spooler = nullptr;
    }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new TwoQueues);

struct PrinterChoice : FrameTest {
    // A restart of the program in the same data folder.
    MDIForm1& Restart()
    {
        main.reset();
        FrameDb::Close();
        StartForm::Release_Instance();
        Frame::Current_Printer.clear();
        Printer_Choice::Reset();
        return Start();
    }
};

} // namespace

TEST_F(PrinterChoice, ThePrinterChosenOnceIsTheOneUsedAfterARestart)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    p.printers = {QStringLiteral("ob-b5")};
    int named = 0;   // the print dialogs told to name the printer anew
    Print_Run::Printer_Changed = [&] { ++named; };
    m.mnuFPrinter_Click();
    Print_Run::Printer_Changed = nullptr;
    EXPECT_EQ(named, 1);
    ASSERT_EQ(p.printerLists.size(), 1u);
    EXPECT_EQ(p.printerLists[0], (QStringList{QStringLiteral("ob-a4"), QStringLiteral("ob-b5")}));
    EXPECT_EQ(p.printersOffered[0], QStringLiteral("ob-a4")) << "the system's default to begin with";
    EXPECT_EQ(Frame::Current_Printer, QStringLiteral("ob-b5"));

    Restart();
    EXPECT_EQ(Frame::Current_Printer, QStringLiteral("ob-b5"));
    ASSERT_TRUE(Print_Run::Chosen_Printer);
    EXPECT_EQ(Print_Run::Chosen_Printer(), QStringLiteral("ob-b5"));
    // The dialog starts on the kept printer; a cancel keeps it.
    p.printers = {std::nullopt};
    main->mnuFPrinter_Click();
    EXPECT_EQ(p.printersOffered.back(), QStringLiteral("ob-b5"));
    EXPECT_EQ(Frame::Current_Printer, QStringLiteral("ob-b5"));
    EXPECT_TRUE(p.asked.empty());
    EXPECT_EQ(p.unexpected, 0);
}

TEST_F(PrinterChoice, AKeptPrinterThatIsGoneIsSaidOnceAndTheDefaultUsed)
{
    Start();
    ASSERT_TRUE(Declare1::Write_Option_File(path("OBPrinter.dat"), {QStringLiteral("ob-gone"), QString()}));
    Restart();
    ScriptedPrompter p;
    p.answers = {ob::forms::Answer::OK};
    EXPECT_EQ(Print_Run::Chosen_Printer(), QString()) << "the system's default";
    EXPECT_EQ(Print_Run::Chosen_Printer(), QString());
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0].text, QStringLiteral("プリンターの設定で選んだプリンター（ob-gone）が見つかりません。通常使うプリンターで印刷します。"));
    EXPECT_EQ(p.unexpected, 0);
}

TEST_F(PrinterChoice, AStoppedSpoolerIsSaidWithinTheWaitAndNothingChanges)
{
    MDIForm1& m = Start();
    Frame::Current_Printer = QStringLiteral("ob-b5");
    ob::spooler::SetAnswerWaitSeconds(2);
    ob::spooler::KeepWindowsPainting(true);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    ScriptedPrompter p;
    p.answers = {ob::forms::Answer::OK};
    const int before = spooler->clientsAccepted();
    ASSERT_TRUE(spooler->pause());
    QElapsedTimer t;
    t.start();
    m.mnuFPrinter_Click();
    const qint64 took = t.elapsed();
    spooler->resume();
    ob::spooler::KeepWindowsPainting(false);
    ob::spooler::SetAnswerWaitSeconds(5);
    EXPECT_LT(took, 2800) << "one wait";
    EXPECT_EQ(spooler->clientsSince(before), 1) << "one connection attempt";
    EXPECT_GT(ticks, 5) << "the windows were served while the spooler was awaited";
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_TRUE(p.asked[0].text.startsWith(QStringLiteral("プリンターが応答しません。"))) << p.asked[0].text.toStdString();
    EXPECT_EQ(p.asked[0].title, QStringLiteral("プリンターの設定"));
    EXPECT_TRUE(p.printersOffered.empty()) << "no dialog without the spooler's list";
    EXPECT_EQ(Frame::Current_Printer, QStringLiteral("ob-b5"));
    // Once the spooler answers again the setup works.
    p.printers = {QStringLiteral("ob-a4")};
    m.mnuFPrinter_Click();
    EXPECT_EQ(Frame::Current_Printer, QStringLiteral("ob-a4"));
    EXPECT_EQ(p.unexpected, 0);
}

// A spooler stopped the ordinary way removes its socket: the setup says it
// does not run, and the chosen printer stays the one the runs ask for,
// without a word of its being gone.
TEST_F(PrinterChoice, AStoppedSpoolerIsSaidNotToRunAndTheChosenPrinterIsKept)
{
    MDIForm1& m = Start();
    Frame::Current_Printer = QStringLiteral("ob-b5");
    ScriptedPrompter p;
    p.answers = {ob::forms::Answer::OK};
    ASSERT_TRUE(spooler->stop());
    m.mnuFPrinter_Click();
    const QString forRun = Print_Run::Chosen_Printer();
    ASSERT_TRUE(spooler->restart()) << spooler->error().toStdString();
    ASSERT_EQ(p.asked.size(), 1u) << p.texts().join(u'|').toStdString();
    EXPECT_EQ(p.asked[0].text, QStringLiteral("印刷サービスが動いていません。印刷サービスを起動してから、もう一度選んで下さい。"));
    EXPECT_TRUE(p.printersOffered.empty()) << "no dialog without the spooler's list";
    EXPECT_EQ(Frame::Current_Printer, QStringLiteral("ob-b5"));
    EXPECT_EQ(forRun, QStringLiteral("ob-b5")) << "never the PDF printer in its place";
    EXPECT_EQ(p.unexpected, 0);
}
