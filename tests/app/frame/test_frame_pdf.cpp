// Printing where no printer is installed: the pseudo printer "PDF" asks the
// user for the file through the program's prompter.
#include "FrameBindings.h"
#include "PrintRun.h"
#include "PrinterChoice.h"
#include "../../support/no_spooler.h"

#include "forms/Prompter.h"
#include "spooler/Devices.h"
#include "spooler/PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdlib>

using namespace ob::spooler;

namespace {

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

// The file is offered under the document and its estimate number, in the
// folder chosen last; the spooler's job title is not what names it.
TEST(PdfPrinter, TheFileIsOfferedUnderTheDocumentAndEstimateInTheLastFolder)
{
    Frame::Bind_Program_Modules();
    Printer_Choice::Reset();
    QTemporaryDir home;
    const QString documents = home.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    const QByteArray homeBytes = home.path().toLocal8Bit(), config = home.filePath(QStringLiteral(".config")).toLocal8Bit();
    ::setenv("HOME", homeBytes.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    struct Case {
        const char* word;
        const char* number;   // the header's 見積番号 box as it reads
        const char* offered;
    };
    const Case cases[] = {
        {"見積書", " 1024", "見積書_1024.pdf"},
        {"請求書", "77", "請求書_77.pdf"},
        {"実行予算書", "", "実行予算書.pdf"},
        {"表紙", " 5", "表紙_5.pdf"},
        {"見積書", "A/B:C*D?\"E<F>G|H\\I", "見積書_A_B_C_D__E_F_G_H_I.pdf"},
    };
    for (const Case& c : cases) {
        Print_Run::Print_Data data;
        data.Document_Word = QString::fromUtf8(c.word);
        data.Main001_Text1[1] = QString::fromUtf8(c.number);
        Print_Run::Set_Data(data);
        prompter.files.push_back(dir.filePath(QString::fromUtf8(c.offered)));
        ASSERT_TRUE(printOnePage(QStringLiteral("無題")));
        EXPECT_EQ(prompter.fileRequests.back().fileName, QString::fromUtf8(c.offered));
    }
    // The first request offers the user's documents folder (never the data
    // folder the program runs in), every later one the folder chosen last.
    EXPECT_EQ(prompter.fileRequests[0].folder, documents);
    for (size_t i = 1; i < prompter.fileRequests.size(); ++i)
        EXPECT_EQ(prompter.fileRequests[i].folder, dir.path());
    QTemporaryDir other;
    prompter.files.push_back(other.filePath(QStringLiteral("x.pdf")));
    ASSERT_TRUE(printOnePage(QStringLiteral("無題")));
    prompter.files.push_back(other.filePath(QStringLiteral("y.pdf")));
    ASSERT_TRUE(printOnePage(QStringLiteral("無題")));
    EXPECT_EQ(prompter.fileRequests.back().folder, other.path());
    Print_Run::Set_Data({});
}

// With no printer installed, a print run whose PDF file dialog is cancelled
// ends quietly: no message, no file, nothing left open; the next run asks
// again.
TEST(PdfPrinter, ACancelledFileDialogEndsTheRunQuietly)
{
    Frame::Bind_Program_Modules();
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    prompter.files.push_back(std::nullopt);
    bool failed = false;
    try {
        Print_Run::Open(QStringLiteral("print"), nullptr);
    } catch (...) {
        failed = true;
        Print_Run::Driver_Failure(std::current_exception());
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_FALSE(Print_Run::WR_Printer);
    EXPECT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // The next run asks again, and prints.
    prompter.files.push_back(dir.filePath(QStringLiteral("見積書.pdf")));
    Print_Run::Open(QStringLiteral("print"), nullptr);
    ASSERT_TRUE(Print_Run::WR_Printer);
    Print_Run::Release_All();
    EXPECT_EQ(prompter.fileRequests.size(), 2u);
    EXPECT_TRUE(prompter.asked.empty());
    Print_Run::Reset();
    Print_Run::Set_Control(nullptr);
}
