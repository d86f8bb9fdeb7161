// The printer on a real spooler queue: the job that arrives, its number,
// and job queries and commands kept to the printer's own jobs.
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
    EXPECT_EQ(v.ulVal, 1u);
    KTReport30* report = NewReport(engine);
    AddBox(report, 1, 10, 10, 100, 100);
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetText(printer, 1004), u"ob-office");
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    KTVariant job{};
    ASSERT_EQ(Get(printer, 1030, &job), 0);
    ASSERT_GT(job.ulVal, 0u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(PrintPage(printer, report), 0);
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

} // namespace
} // namespace kttest
