// Jobs through a real print spooler: a private cupsd with a queue whose
// backend keeps every document it is sent.
#include "spooler/Answers.h"
#include "spooler/Connection.h"
#include "spooler/Devices.h"
#include "spooler/PrintJob.h"
#include "private_cups.h"

#include <QElapsedTimer>
#include <QThread>
#include <QPainter>

#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace ob::spooler;
using ob::testing::PdfPageSizes;
using ob::testing::PrivateCups;

namespace {

PrivateCups* spooler = nullptr;

struct SpoolerEnvironment : ::testing::Environment {
    void SetUp() override
    {
        spooler = new PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addQueue(QStringLiteral("ob-office"))) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addQueue(QStringLiteral("ob-second"))) << spooler->error().toStdString();
    }
    void TearDown() override
    {
        delete spooler;
        spooler = nullptr;
    }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new SpoolerEnvironment);

int printPages(const QString& queue, int pages)
{
    PrintJob job(queue, {QStringLiteral("見積書"), 1, false, QString(), 150, QString()});
    if (!job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)))
        return -1;
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !job.newPage(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)))
            return -1;
        job.painter()->drawText(100, 100, QString::number(i + 1));
    }
    return job.finish(true);
}

} // namespace

TEST(Spooler, ListsTheQueuesAndTheDefault)
{
    const QStringList names = DeviceNames();
    EXPECT_TRUE(names.contains(QStringLiteral("ob-office")));
    EXPECT_TRUE(names.contains(QStringLiteral("ob-second")));
    EXPECT_FALSE(names.contains(kPdfDeviceName));
    EXPECT_EQ(DefaultDeviceName(), QStringLiteral("ob-office"));
    const auto office = QueryDevice(QStringLiteral("ob-office"));
    ASSERT_TRUE(office.has_value());
    EXPECT_TRUE(office->isDefault);
    EXPECT_FALSE(office->isPdf);
    EXPECT_TRUE(office->port.startsWith(QStringLiteral("sink:")));
    EXPECT_FALSE(office->papers.isEmpty());
    EXPECT_GE(office->maxCopies, 1);
}

TEST(Spooler, AJobArrivesWithItsPages)
{
    const int id = printPages(QStringLiteral("ob-office"), 3);
    ASSERT_GT(id, 0);
    const QString arrived = spooler->waitForJob(id);
    ASSERT_FALSE(arrived.isEmpty()) << "job " << id << " never reached the backend";
    EXPECT_EQ(PdfPageSizes(arrived).size(), 3);
}

TEST(Spooler, CancelTouchesOnlyTheJobsOwnEntry)
{
    ASSERT_TRUE(spooler->setQueueEnabled(QStringLiteral("ob-second"), false));
    const int other = printPages(QStringLiteral("ob-second"), 1);
    ASSERT_GT(other, 0);

    PrintJob mine(QStringLiteral("ob-second"), {QStringLiteral("mine"), 1, false, QString(), 150, QString()});
    ASSERT_TRUE(mine.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)));
    const int id = mine.finish(true);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(mine.cancel());

    EXPECT_EQ(spooler->jobState(QStringLiteral("ob-second"), id), QStringLiteral("canceled"));
    EXPECT_EQ(spooler->jobState(QStringLiteral("ob-second"), other), QStringLiteral("pending"));
    ASSERT_TRUE(spooler->setQueueEnabled(QStringLiteral("ob-second"), true));
    EXPECT_FALSE(spooler->waitForJob(other).isEmpty());
}

TEST(Spooler, UnknownQueueIsReported)
{
    PrintJob job(QStringLiteral("no-such-queue"), {QStringLiteral("x"), 1, false, QString(), 150, QString()});
    ASSERT_TRUE(job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)));
    EXPECT_EQ(job.finish(true), -1);
    EXPECT_FALSE(job.errorText().isEmpty());
}

// ---- A spooler that stops answering: one wait a command -----------------

namespace {

// One command of the layer's requests against a held daemon, timed: the
// wait is short here so that the test is.
struct Held {
    static constexpr double kWait = 1.5;
    int before = 0;
    QElapsedTimer clock;
    Held()
    {
        SetAnswerWaitSeconds(kWait);
        ClearTrouble();
        before = spooler->clientsAccepted();
        spooler->pause();
        clock.start();
    }
    // Seconds since the spooler was held.
    double seconds() const { return clock.elapsed() / 1000.0; }
    // The daemon goes on; the connections it was asked for meanwhile.
    int connections(int atLeast = 1)
    {
        spooler->resume();
        return spooler->clientsSince(before, atLeast);
    }
    ~Held()
    {
        spooler->resume();
        SetAnswerWaitSeconds(5);
        ClearTrouble();
    }
};

} // namespace

TEST(HeldSpooler, EveryRequestOfACommandAfterTheFirstUnansweredOneGivesUpAtOnce)
{
    struct Case {
        const char* what;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"the names", [] { DeviceNames(); }},
        {"the queue's capabilities", [] { QueryDevice(QStringLiteral("ob-office")); }},
        {"names, default and capabilities, as a printer is opened",
         [] {
             DeviceSummaries();
             DefaultDeviceName();
             QueryDevice(QStringLiteral("ob-office"));
             QueryDevice(QStringLiteral("ob-office"));
         }},
    };
    for (const Case& c : cases) {
        Held held;
        c.command();
        const double took = held.seconds();
        EXPECT_EQ(LastTrouble(), Trouble::NotAnswering) << c.what;
        EXPECT_GE(took, Held::kWait - 0.1) << c.what;
        EXPECT_LT(took, Held::kWait + 0.6) << c.what << ": one wait, the library's retries included";
        EXPECT_EQ(held.connections(), 1) << c.what << ": one connection attempt a command";
    }
    // The next command asks again and is answered.
    bool answered = false;
    EXPECT_TRUE(DeviceNames(&answered).contains(QStringLiteral("ob-office")));
    EXPECT_TRUE(answered);
}

// A print dialog looks at the queues as it opens, on a thread of its own; a
// command begun while that look waits joins it instead of connecting again.
TEST(HeldSpooler, ACommandDuringTheDialogsLookWaitsForItOnce)
{
    Held held;
    std::optional<QueueNames> look;
    std::thread looking([&] { look = LookAtQueues(); });
    QThread::msleep(200);
    bool answered = true;
    DeviceNames(&answered);
    const double took = held.seconds();
    looking.join();
    EXPECT_FALSE(look.has_value());
    EXPECT_FALSE(answered);
    EXPECT_EQ(LastTrouble(), Trouble::NotAnswering);
    EXPECT_LT(took, Held::kWait + 0.6) << "the look's wait, not a second one";
    EXPECT_EQ(held.connections(), 1) << "the look's connection alone";
}

TEST(HeldSpooler, AJobGivenUpMidwayIsCancelledAtTheSpoolersNextAnswer)
{
    // The job is made with its first page, at the usual wait; the short
    // wait is the held spooler's alone.
    PrintJob job(QStringLiteral("ob-office"), {QStringLiteral("midway"), 1, false, QString(), 150, QString()});
    ASSERT_TRUE(job.reserve());
    ASSERT_TRUE(job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait))) << job.errorText().toStdString();
    job.painter()->drawText(100, 100, QStringLiteral("1"));
    const int id = job.jobId();
    ASSERT_GT(id, 0) << "the job is made with its first page";
    {
        Held held;
        EXPECT_EQ(job.finish(true), -1);
        EXPECT_LT(held.seconds(), Held::kWait + 0.6);
        EXPECT_EQ(LastTrouble(), Trouble::NotAnswering);
        EXPECT_EQ(GivenUpJobs(), 1) << "the cancel waits for the spooler";
        EXPECT_EQ(held.connections(0), 0) << "nothing more is tried in the command that waited";
    }
    EXPECT_NE(spooler->jobState(QStringLiteral("ob-office"), id), QStringLiteral("canceled"));
    // The next command's first answer cancels it.
    bool answered = false;
    DeviceNames(&answered);
    ASSERT_TRUE(answered);
    EXPECT_EQ(GivenUpJobs(), 0);
    EXPECT_EQ(spooler->jobState(QStringLiteral("ob-office"), id), QStringLiteral("canceled"));
}

TEST(HeldSpooler, AJobAskedForWhileTheSpoolerIsHeldLeavesNoJob)
{
    const QList<int> before = spooler->jobIds(QStringLiteral("ob-office"));
    PrintJob job(QStringLiteral("ob-office"), {QStringLiteral("asked-held"), 1, false, QString(), 150, QString()});
    ASSERT_TRUE(job.reserve());
    {
        Held held;
        EXPECT_FALSE(job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)));
        EXPECT_LT(held.seconds(), Held::kWait + 0.6);
        EXPECT_EQ(LastTrouble(), Trouble::NotAnswering);
        EXPECT_EQ(job.jobId(), 0) << "its number never came";
        EXPECT_EQ(held.connections(), 1) << "the job's own connection, and no other";
    }
    // Once the spooler goes on it has made no job of the request it held.
    QThread::msleep(1000);
    EXPECT_EQ(spooler->jobIds(QStringLiteral("ob-office")), before);
    const int printed = printPages(QStringLiteral("ob-office"), 1);
    EXPECT_GT(printed, 0) << "the next print prints";
}

// ---- A spooler stopped the ordinary way: not running, not missing ----------

// Stopped by the service manager the daemon removes its socket: the
// printers are not answered for by the PDF printer alone, nor a job sent
// to a file; every request says the spooler does not run.
TEST(StoppedSpooler, IsNotRunningAndNoPrinterStandsInForItsQueues)
{
    ASSERT_TRUE(spooler->stop()) << "the daemon leaves no socket";
    ClearTrouble();
    bool answered = true;
    const QStringList names = DeviceNames(&answered);
    EXPECT_FALSE(answered);
    EXPECT_EQ(LastTrouble(), Trouble::NotRunning);
    EXPECT_FALSE(names.contains(kPdfDeviceName)) << names.join(u',').toStdString();
    EXPECT_FALSE(QueryDevice(QStringLiteral("ob-office")).has_value());
    ClearTrouble();
    EXPECT_FALSE(LookAtQueues().has_value()) << "the dialogs' look is not answered either";
    ClearTrouble();
    PrintJob job(QStringLiteral("ob-office"), {QStringLiteral("stopped"), 1, false, QString(), 150, QString()});
    EXPECT_FALSE(job.reserve());
    EXPECT_EQ(LastTrouble(), Trouble::NotRunning);
    ASSERT_TRUE(spooler->restart()) << spooler->error().toStdString();
    ClearTrouble();
    EXPECT_GT(printPages(QStringLiteral("ob-office"), 1), 0) << "the next print prints";
}

// ---- A queue that refuses jobs: its reason in the user's words -------------

TEST(RefusingQueue, SaysWhyInTheAdministratorsWordsElseItsStateElseNothingOfTheLibrarys)
{
    struct Case {
        const char* reason;     // cupsreject -r, none when empty
        const char* expected;   // TroubleReason() after the refused job
    };
    const Case cases[] = {
        {"メンテナンス中", "メンテナンス中"},
        {"", "受付停止"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(spooler->setQueueAccepting(QStringLiteral("ob-second"), false, QString::fromUtf8(c.reason)));
        ClearTrouble();
        EXPECT_EQ(printPages(QStringLiteral("ob-second"), 1), -1);
        const Trouble trouble = LastTrouble();
        const QString reason = TroubleReason();
        ASSERT_TRUE(spooler->setQueueAccepting(QStringLiteral("ob-second"), true));
        EXPECT_EQ(trouble, Trouble::Refused) << c.reason;
        EXPECT_EQ(reason, QString::fromUtf8(c.expected)) << c.reason;
        EXPECT_EQ(TroubleQueue(), QStringLiteral("ob-second"));
    }
}

TEST(RefusingQueue, StateReasonsInTheUsersWords)
{
    struct Case {
        QStringList keywords;
        bool accepting;
        const char* words;
    };
    const Case cases[] = {
        {{}, false, "受付停止"},
        {{QStringLiteral("none")}, true, ""},
        {{QStringLiteral("paused")}, true, "一時停止"},
        {{QStringLiteral("media-empty-error"), QStringLiteral("media-needed")}, true, "用紙切れ"},
        {{QStringLiteral("toner-low-report"), QStringLiteral("cover-open")}, false,
         "受付停止、トナー残りわずか、カバーが開いています"},
        {{QStringLiteral("com.vendor-something-error")}, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateReasonWords(c.keywords, c.accepting), QString::fromUtf8(c.words))
            << c.keywords.join(u',').toStdString();
}
