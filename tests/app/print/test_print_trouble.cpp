// Printing when the print service misbehaves, through a private spooler: a
// spooler that stops answering (held with SIGSTOP) before the printer is
// opened or after the job was made, one killed in the middle of a job, and a
// queue that refuses jobs. Each ends the command within the wait with one
// message that says what happened and what to do, the progress window
// already down and the windows served meanwhile; the next print works once
// the spooler is back.
#include "PrintTestSupport.h"

#include "Print01.h"
#include "Print03.h"

#include "spooler/Answers.h"
#include "spooler/PrintJob.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace printtest;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

constexpr double kWait = 2;

// The spooler held, with a short wait for the test's sake; the requests of
// a spooler that answers keep the program's usual wait.
bool Hold()
{
    ob::spooler::SetAnswerWaitSeconds(kWait);
    return spooler->pause();
}
bool Go_On()
{
    ob::spooler::SetAnswerWaitSeconds(5);
    return spooler->resume();
}

struct PrintTroubleTest : Dialog_Test<Print01> {
    Watching_Prompter watching;   // installed after the fixture's own, so in force
    int ticks = 0;                // events served while the command ran
    QTimer ticker;

    void SetUp() override
    {
        PrintDialogTest::SetUp();
        PProgress::Install_Hooks();
        Hooks::PProgress_Value = [this](int v) {
            progress.push_back(v);
            PProgress::Set_Value(v);
        };
        Provide({"PA4Hyoushi1"});
        ob::spooler::KeepWindowsPainting(true);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start(50);
        Open();
        Wait_For_Printer_Look();
    }
    void TearDown() override
    {
        spooler->resume();
        ob::spooler::KeepWindowsPainting(false);
        ob::spooler::SetAnswerWaitSeconds(5);
        Dialog_Test<Print01>::TearDown();
    }
    // The print command, timed; its messages are in `watching`.
    qint64 Print()
    {
        watching.asked.clear();
        watching.progress_shown.clear();
        ticks = 0;
        QElapsedTimer t;
        t.start();
        dialog->Command1(1).click();
        return t.elapsed();
    }
    // After a failed command: the dialog usable, nothing held.
    void Expect_Left_As_It_Was()
    {
        EXPECT_EQ(dialog->Busy_flg, 0);
        EXPECT_FALSE(Print_Run::WR_Printer);
        EXPECT_FALSE(Declare1::Printer_Open_flg);
        EXPECT_EQ(Declare1::PProgress_Open_flg, 0);
        EXPECT_TRUE(dialog->Command1(1).isEnabled());
    }
    // The next print sends its page to the queue, with no message.
    void Expect_Next_Print_Works()
    {
        const QStringList before = Arrived();
        Print();
        EXPECT_TRUE(watching.asked.empty()) << watching.texts().join(u'|').toStdString();
        QElapsedTimer t;
        t.start();
        while (Arrived().size() == before.size() && t.elapsed() < 20000)
            QThread::msleep(50);
        EXPECT_EQ(Arrived().size(), before.size() + 1);
    }
    // The module prints its page and then `after` runs (the spooler is
    // stopped or killed once the job is made).
    void After_The_Page(std::function<void()> after)
    {
        Report_Modules::Register(QStringLiteral("PA4Hyoushi1"), [this, after](QWidget* d, QString& m, int16_t& r,
                                                                                int32_t& p) {
            const bool sent = modules["PA4Hyoushi1"](d, m, r, p);
            after();
            return sent;
        });
    }
};

const QString kNoAnswer = QStringLiteral("プリンターが応答しません。");

} // namespace

TEST_F(PrintTroubleTest, AStoppedSpoolerBeforeTheOpenIsSaidWithinTheWait)
{
    const int before = spooler->clientsAccepted();
    ASSERT_TRUE(Hold());
    const qint64 took = Print();
    EXPECT_LT(took, kWait * 1000 + 800) << "one wait";
    ASSERT_TRUE(Go_On());
    EXPECT_EQ(spooler->clientsSince(before), 1) << "one connection attempt";
    ASSERT_EQ(watching.asked.size(), 1u) << watching.texts().join(u'|').toStdString();
    const QStringList lines = watching.asked[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    // The kit's line as it always was.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("エラーコード：10105   "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("プリンターオープンに失敗。"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(kNoAnswer)) << lines[1].toStdString();
    EXPECT_GT(ticks, 5) << "the windows were served while the spooler was awaited";
    Expect_Left_As_It_Was();
    Expect_Next_Print_Works();
}

// With the program's own wait, from a program that has not printed yet (the
// report control is made by the command) and again later.
TEST_F(PrintTroubleTest, TheFirstPrintAndALaterOneEachWaitOnceWithinTheProgramsWait)
{
    ob::spooler::SetAnswerWaitSeconds(5);
    Print_Run::Set_Control(nullptr);
    for (const char* which : {"the first print", "a later print"}) {
        const int before = spooler->clientsAccepted();
        ASSERT_TRUE(spooler->pause());
        const qint64 took = Print();
        ASSERT_TRUE(spooler->resume());
        EXPECT_LT(took, 6000) << which;
        EXPECT_EQ(spooler->clientsSince(before), 1) << which << ": one connection attempt";
        ASSERT_EQ(watching.asked.size(), 1u) << which << watching.texts().join(u'|').toStdString();
        EXPECT_TRUE(watching.asked[0].text.contains(kNoAnswer)) << watching.asked[0].text.toStdString();
    }
}

// While the command waits for the spooler the user clicks the other
// dialog's 画面出力 and 印　刷, presses its Enter and clicks this dialog's
// 印　刷 again, and the other's 画面出力 is clicked from code: none of it
// starts a second run, and once the spooler goes on the first document
// arrives whole.
TEST_F(PrintTroubleTest, ClicksDuringTheWaitStartNoSecondRunAndTheFirstDocumentArrivesWhole)
{
    Provide({"PULA4J1", "PMLA4J1"});   // the budget dialog's entries
    Print03 other;
    other.Show();
    Wait_For_Printer_Look();
    modules["PA4Hyoushi1"].pages = 3;
    const QStringList before = Arrived();
    bool clicked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (clicked || !ob::spooler::Awaiting())
            return;
        clicked = true;
        QTest::mouseClick(&other.Command1(0), Qt::LeftButton);
        QTest::mouseClick(&other.Command1(1), Qt::LeftButton);
        QTest::keyClick(&other.Command1(1), Qt::Key_Return);
        QTest::mouseClick(&dialog->Command1(1), Qt::LeftButton);
        other.Command1(0).click();   // as a program driving the dialog clicks
        Go_On();
    });
    user.start(20);
    ASSERT_TRUE(Hold());
    Print();
    user.stop();
    Go_On();
    EXPECT_TRUE(clicked) << "the command waited";
    EXPECT_TRUE(watching.asked.empty()) << watching.texts().join(u'|').toStdString();
    EXPECT_EQ(modules["PULA4J1"].calls + modules["PMLA4J1"].calls, 0) << "no second run";
    EXPECT_EQ(modules["PA4Hyoushi1"].calls, 1);
    QElapsedTimer t;
    t.start();
    while (Arrived().size() == before.size() && t.elapsed() < 20000)
        QThread::msleep(50);
    ASSERT_EQ(Arrived().size(), before.size() + 1);
    const QString document = QDir(spooler->outputFolder()).filePath(Arrived().last());
    EXPECT_EQ(ob::testing::PdfPageSizes(document).size(), 3) << "the first document whole";
    Expect_Left_As_It_Was();
    other.Unload();
}

TEST_F(PrintTroubleTest, AStoppedSpoolerAfterTheJobWasMadeIsAFailureOfTheRun)
{
    const QList<int> jobsBefore = spooler->jobIds(QStringLiteral("ob-office"));
    After_The_Page([] { Hold(); });
    const qint64 took = Print();
    EXPECT_LT(took, kWait * 1000 + 800) << "one wait";
    ASSERT_EQ(watching.asked.size(), 1u) << watching.texts().join(u'|').toStdString();
    const QStringList lines = watching.asked[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("エラーコード："))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("エラーコード：12003   "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("プリンターが応答しないため、印刷されていません。")))
        << lines[1].toStdString();
    EXPECT_EQ(watching.progress_shown, std::vector<int>{0}) << "the progress window goes before the message";
    EXPECT_GT(ticks, 5);
    Expect_Left_As_It_Was();
    ASSERT_TRUE(Go_On());
    QList<int> given_up = spooler->jobIds(QStringLiteral("ob-office"));
    for (int id : jobsBefore)
        given_up.removeAll(id);
    ASSERT_EQ(given_up.size(), 1) << "the job was made before the spooler stopped";
    EXPECT_NE(spooler->jobState(QStringLiteral("ob-office"), given_up[0]), QStringLiteral("canceled"));
    Provide({"PA4Hyoushi1"});
    Expect_Next_Print_Works();
    EXPECT_EQ(spooler->jobState(QStringLiteral("ob-office"), given_up[0]), QStringLiteral("canceled"))
        << "the job given up is cancelled by the next print";
}

TEST_F(PrintTroubleTest, ASpoolerKilledInTheMiddleOfAJobIsSaidOnce)
{
    After_The_Page([] { spooler->kill(); });
    const qint64 took = Print();
    EXPECT_LT(took, 10000);
    ASSERT_EQ(watching.asked.size(), 1u) << watching.texts().join(u'|').toStdString();
    const QStringList lines = watching.asked[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("エラーコード："))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("印刷サービスとの接続が切れたため、印刷されていません。")))
        << lines[1].toStdString();
    EXPECT_EQ(watching.progress_shown, std::vector<int>{0});
    Expect_Left_As_It_Was();
    // With no spooler running, the next command says so and prints nothing.
    Provide({"PA4Hyoushi1"});
    Print();
    ASSERT_EQ(watching.asked.size(), 1u) << watching.texts().join(u'|').toStdString();
    EXPECT_TRUE(watching.asked[0].text.contains(QStringLiteral("印刷サービスが動いていません。")))
        << watching.asked[0].text.toStdString();
    ASSERT_TRUE(spooler->restart()) << spooler->error().toStdString();
    Expect_Next_Print_Works();
}

// Stopped the ordinary way (its socket removed) the spooler is one that does
// not run: the print says so, and asks for no PDF file in its place.
TEST_F(PrintTroubleTest, ASpoolerStoppedTheOrdinaryWayIsSaidNotToRunAndNoFileIsAsked)
{
    int files_asked = 0;
    ob::spooler::SetPdfFileChooser([&](const QString&) {
        ++files_asked;
        return QString();
    });
    ASSERT_TRUE(spooler->stop());
    Print();
    ob::spooler::SetPdfFileChooser(nullptr);
    ASSERT_EQ(watching.asked.size(), 1u) << watching.texts().join(u'|').toStdString();
    const QStringList lines = watching.asked[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("エラーコード：10105   "))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("印刷サービスが動いていません。印刷サービスを起動してから、もう一度印刷して下さい。"));
    EXPECT_EQ(files_asked, 0) << "no PDF file dialog";
    Expect_Left_As_It_Was();
    ASSERT_TRUE(spooler->restart()) << spooler->error().toStdString();
    Provide({"PA4Hyoushi1"});
    Expect_Next_Print_Works();
}

TEST_F(PrintTroubleTest, AQueueThatRefusesJobsGivesItsReason)
{
    struct Case {
        const char* reason;   // the administrator's, none when empty
        const char* shown;    // in the parenthesis
    };
    for (const Case& c : {Case{"メンテナンス中", "メンテナンス中"}, Case{"", "受付停止"}}) {
        ASSERT_TRUE(spooler->setQueueAccepting(QStringLiteral("ob-office"), false, QString::fromUtf8(c.reason)));
        Print();
        ASSERT_TRUE(spooler->setQueueAccepting(QStringLiteral("ob-office"), true));
        ASSERT_EQ(watching.asked.size(), 1u) << watching.texts().join(u'|').toStdString();
        const QStringList lines = watching.asked[0].text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("エラーコード：12004   "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("印刷処理時に（Win32API呼び出し時）に未定義エラーが発生した。")))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("このプリンター（ob-office）は印刷を受け付けていません（") +
                                QString::fromUtf8(c.shown) +
                                QStringLiteral("）。プリンターの設定で別のプリンターを選ぶか、しばらくしてからもう一度印刷して下さい。"));
        EXPECT_FALSE(watching.asked[0].text.contains(QStringLiteral("successful-ok")));
        EXPECT_EQ(watching.progress_shown, std::vector<int>{0});
        Expect_Left_As_It_Was();
        Provide({"PA4Hyoushi1"});
        Expect_Next_Print_Works();
    }
}

// The second line for each trouble, below the kit's text that stays as it is.
TEST(PrintTroubleText, TheSecondLineSaysWhatHappenedAndWhatToDo)
{
    using ob::spooler::Trouble;
    struct Case {
        Trouble trouble;
        const char* reason;
        const char* queue;
        int code;
        const char* line;
    };
    const Case cases[] = {
        {Trouble::NoPaper, "B5", "PSQ", 13002,
         "B5 の用紙がこのプリンター（PSQ）にありません。プリンターの設定で別のプリンターを選んで下さい。"},
        {Trouble::None, "", "", 13002,
         "この用紙はこのプリンターにありません。プリンターの設定で別のプリンターを選んで下さい。"},
        {Trouble::NotAnswering, "", "", 10105,
         "プリンターが応答しません。印刷サービスが動いているか確かめて、しばらくしてからもう一度印刷して下さい。"},
        {Trouble::NotRunning, "", "", 10105,
         "印刷サービスが動いていません。印刷サービスを起動してから、もう一度印刷して下さい。"},
        {Trouble::Refused, "メンテナンス中", "PSQ", 12004,
         "このプリンター（PSQ）は印刷を受け付けていません（メンテナンス中）。プリンターの設定で別のプリンターを選ぶか、しばらくしてからもう一度印刷して下さい。"},
        {Trouble::None, "", "", 12003, ""},
    };
    for (const Case& c : cases) {
        ob::spooler::NoteTrouble(c.trouble, QString::fromUtf8(c.reason), QString::fromUtf8(c.queue));
        EXPECT_EQ(Print_Run::Next_Step(c.code), QString::fromUtf8(c.line)) << c.code << " " << int(c.trouble);
    }
    ob::spooler::ClearTrouble();
}
