// Jobs through a real print spooler: a private cupsd with a queue whose
// backend keeps every document it is sent.
#include "spooler/Devices.h"
#include "spooler/PrintJob.h"
#include "private_cups.h"

#include <QPainter>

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
