// The printer on a real spooler queue: the job that arrives, its number,
// its name, job queries and commands kept to the printer's own jobs, and a
// job the spooler never hears of when its paper is refused or it is
// abandoned without a page.
#include "PrinterTestSupport.h"

#include <cups/cups.h>

namespace kttest {
namespace {

ob::testing::PrivateCups* spooler = nullptr;

struct OneQueue : ::testing::Environment {
    void SetUp() override
    {
        spooler = new ob::testing::PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addQueue(QStringLiteral("ob-office"))) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addPostScriptQueue(QStringLiteral("ob-a4only"), {{"A4"}, "A4", false}))
            << spooler->error().toStdString();
    }
    void TearDown() override
    {
        delete spooler;
        spooler = nullptr;
    }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

struct CupsPrinterTest : ::testing::Test {
    EngineHolder holder;
    KTEngine30* engine = holder.engine;
};

TEST_F(CupsPrinterTest, AJobArrivesWithItsPages)
{
    KTVariant v{};
    ASSERT_EQ(Get(engine, 3, &v), 0);
    EXPECT_EQ(v.ulVal, 2u) << "the raw queue and the PostScript one";
    KTReport30* report = NewReport(engine);
    AddBox(report, 1, 10, 10, 100, 100);
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetText(printer, 1004), u"ob-office");
    const QList<int> before = spooler->jobIds(QStringLiteral("ob-office"));
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    EXPECT_EQ(spooler->jobIds(QStringLiteral("ob-office")), before) << "the spooler hears of the job with its first page";
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(PrintPage(printer, report), 0);
    KTVariant job{};
    ASSERT_EQ(Get(printer, 1030, &job), 0);
    ASSERT_GT(job.ulVal, 0u);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    const QString arrived = spooler->waitForJob(int(job.ulVal));
    ASSERT_FALSE(arrived.isEmpty());
    EXPECT_EQ(ob::testing::PdfPageSizes(arrived).size(), 3u);
    KTVariant status{};
    EXPECT_EQ(Call(printer, 11008, {KTVariant::ui4(job.ulVal)}, &status), 0);
    Call(printer, 11003, {});
}

TEST_F(CupsPrinterTest, JobCommandsReachOnlyThePrintersOwnJobs)
{
    // A job of someone else in the same queue.
    ASSERT_TRUE(spooler->setQueueEnabled(QStringLiteral("ob-office"), false));
    const int foreign = cupsCreateJob(CUPS_HTTP_DEFAULT, "ob-office", "foreign", 0, nullptr);
    ASSERT_GT(foreign, 0);
    KTPrinter30* printer = NewPrinter(engine);
    KTVariant status{};
    EXPECT_EQ(Call(printer, 11008, {KTVariant::ui4(uint32_t(foreign))}, &status), -12012);
    EXPECT_EQ(Call(printer, 11009, {KTVariant::ui4(uint32_t(foreign)), KTVariant::ui4(3)}), -12012);
    EXPECT_NE(spooler->jobState(QStringLiteral("ob-office"), foreign), QStringLiteral("canceled"));

    // Its own job, held in the stopped queue, can be cancelled.
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    KTReport30* report = NewReport(engine);
    ASSERT_EQ(PrintPage(printer, report), 0);
    KTVariant job{};
    ASSERT_EQ(Get(printer, 1030, &job), 0);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    EXPECT_EQ(Call(printer, 11009, {KTVariant::ui4(job.ulVal), KTVariant::ui4(9)}), -8);
    EXPECT_EQ(Call(printer, 11009, {KTVariant::ui4(job.ulVal), KTVariant::ui4(3)}), 0);
    EXPECT_EQ(spooler->jobState(QStringLiteral("ob-office"), int(job.ulVal)), QStringLiteral("canceled"));
    cupsCancelJob2(CUPS_HTTP_DEFAULT, "ob-office", foreign, 0);
    ASSERT_TRUE(spooler->setQueueEnabled(QStringLiteral("ob-office"), true));
    Call(printer, 11003, {});
}

// A page whose paper the queue lacks is refused before the spooler hears of
// the job: nothing waits in the queue while the program shows the refusal,
// nor after the document is abandoned. The same printer then prints a paper
// the queue has.
TEST_F(CupsPrinterTest, APaperTheQueueLacksLeavesNoJobInTheQueue)
{
    const QString queue = QStringLiteral("ob-a4only");
    KTPrinter30* printer = NewPrinter(engine, u"ob-a4only");
    ASSERT_NE(printer, nullptr);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    KTReport30* b5 = NewReport(engine, 13, 2);
    AddBox(b5, 1, 10, 10, 100, 100);
    EXPECT_EQ(PrintPage(printer, b5), -13002);
    EXPECT_TRUE(spooler->jobIds(queue).isEmpty()) << "no job while the refusal is shown";
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(0)}), 0);
    EXPECT_TRUE(spooler->jobIds(queue).isEmpty()) << "no job after the document is abandoned";

    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    KTReport30* a4 = NewReport(engine, 9, 1);
    AddBox(a4, 1, 10, 10, 100, 100);
    ASSERT_EQ(PrintPage(printer, a4), 0);
    KTVariant job{};
    ASSERT_EQ(Get(printer, 1030, &job), 0);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    const QString arrived = spooler->waitForFilteredJob(int(job.ulVal));
    ASSERT_FALSE(arrived.isEmpty());
    EXPECT_EQ(ob::testing::SheetOf(arrived).pageSize, QStringLiteral("A4"));
    EXPECT_EQ(spooler->jobIds(queue), QList<int>{int(job.ulVal)});
    Call(printer, 11003, {});
}

// A document abandoned before its first page never reaches the spooler.
TEST_F(CupsPrinterTest, AnAbandonedDocumentWithoutPagesLeavesNoJob)
{
    const QList<int> before = spooler->jobIds(QStringLiteral("ob-office"));
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(0)}), 0);
    EXPECT_EQ(spooler->jobIds(QStringLiteral("ob-office")), before);
    Call(printer, 11003, {});
}

// A job is named by the name its caller gave, else by the title of the
// report of its first page, else "無題".
TEST_F(CupsPrinterTest, TheJobIsNamedByTheCallerElseByTheReportsTitle)
{
    struct Case {
        const char16_t* jobName;   // null: not given
        const char16_t* title;     // null: the report has none
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, u"御見積書", "御見積書"},
        {u"控え", u"御見積書", "控え"},
        {nullptr, nullptr, "無題"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        KTPrinter30* printer = NewPrinter(engine);
        if (c.jobName) {
            ASSERT_EQ(Put(printer, 1029, Str(c.jobName)), 0);
        }
        KTReport30* report = NewReport(engine);
        if (c.title) {
            ASSERT_EQ(Put(report, 5002, Str(c.title)), 0);
        }
        ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
        ASSERT_EQ(PrintPage(printer, report), 0);
        KTVariant job{};
        ASSERT_EQ(Get(printer, 1030, &job), 0);
        ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
        EXPECT_EQ(spooler->jobTitle(QStringLiteral("ob-office"), int(job.ulVal)), QString::fromUtf8(c.expected));
        Call(printer, 11003, {});
    }
}

} // namespace
} // namespace kttest
