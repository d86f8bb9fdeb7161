// Printing where no printer is installed: the pseudo printer "PDF" asks the
// user for the file through the program's prompter.
#include "FrameBindings.h"

#include "forms/Prompter.h"
#include "spooler/Devices.h"
#include "spooler/PrintJob.h"

#include <QFileInfo>
#include <QPageSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdlib>

using namespace ob::spooler;

namespace {

struct NoPrinters : ::testing::Environment {
    void SetUp() override
    {
        ::setenv("CUPS_SERVER", "/nonexistent/ob-no-cups.sock", 1);
        cupsSetServer("/nonexistent/ob-no-cups.sock");
    }
};
const auto* noPrinters = ::testing::AddGlobalTestEnvironment(new NoPrinters);

bool printOnePage(const QString& title)
{
    PrintJob job(kPdfDeviceName, {title, 1, true, QString(), 150, QString()});
    if (!job.reserve())
        return false;
    if (!job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)))
        return false;
    return job.finish(true) == 0;
}

} // namespace

TEST(PdfPrinter, TheProgramAsksForTheFileAndAddsTheExtension)
{
    Frame::Bind_Program_Modules();
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    prompter.files.push_back(dir.filePath(QStringLiteral("見積書")));
    ASSERT_TRUE(printOnePage(QStringLiteral("見積書")));
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_EQ(prompter.fileRequests[0].fileName, QStringLiteral("見積書.pdf"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("見積書.pdf"))));
}

TEST(PdfPrinter, CancellingTheFileDialogPrintsNothing)
{
    Frame::Bind_Program_Modules();
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    prompter.files.push_back(std::nullopt);
    EXPECT_FALSE(printOnePage(QStringLiteral("請求書")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
