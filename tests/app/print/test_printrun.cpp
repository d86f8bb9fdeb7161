// The print run on the report control and a private spooler: a run that
// sends pages reaches the queue with them, a run that sends none leaves no
// job, a driver failure reports once and takes the run down, and the layer
// mask rule of the preview.
#include "PrintRun.h"
#include "ReportModules.h"

#include "Declare1.h"
#include "Hooks.h"

#include "forms/Prompter.h"
#include "private_cups.h"
#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>

using namespace Print_Run;
using kt::control::HeldReport;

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
        Print_Run::Reset();
        Print_Run::Set_Control(nullptr);
        delete spooler;
        spooler = nullptr;
    }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

// A report entry for tests: `pages` pages of one box each, sent the way a
// driver sends them, with the driver's failure path.
bool Box_Pages(const QString& mode, int pages, int32_t& pageNo)
{
    try {
        HeldReport report(VE3ZOZO1().CreateReport());
        report->Layer(1)->Create(0x4001, 10, 10, 50, 30);
        for (int i = 0; i < pages; ++i)
            Send_Page(mode, report.get(), QStringLiteral("明細 P ") + QString::number(pageNo++));
        return true;
    } catch (...) {
        Driver_Failure(std::current_exception());
        return false;
    }
}

struct PrintRunTest : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    void SetUp() override
    {
        Declare1::Reset();
        Print_Run::Reset();
    }
    void TearDown() override { Print_Run::Reset(); }
    int Job_Number() { return WR_Printer ? WR_Printer->Invoke(29, 1).integer : 0; }
};

} // namespace

TEST_F(PrintRunTest, PagesSentReachTheQueueAsOneJob)
{
    Open(QStringLiteral("print"), nullptr);
    ASSERT_TRUE(WR_Printer);
    EXPECT_TRUE(Declare1::Printer_Open_flg);
    int32_t page = 1;
    ASSERT_TRUE(Box_Pages(QStringLiteral("print"), 3, page));
    EXPECT_EQ(page, 4);
    EXPECT_EQ(Pages_Printed(), 3);
    const int job = Job_Number();
    ASSERT_GT(job, 0);
    Close();
    EXPECT_FALSE(WR_Printer);
    EXPECT_FALSE(Declare1::Printer_Open_flg);
    const QString arrived = spooler->waitForJob(job);
    ASSERT_FALSE(arrived.isEmpty());
    EXPECT_EQ(ob::testing::PdfPageSizes(arrived).size(), 3);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(PrintRunTest, ARunWithoutPagesIsAbandoned)
{
    const QList<int> before = spooler->jobIds(QStringLiteral("ob-office"));
    Open(QStringLiteral("print"), nullptr);
    Close();
    EXPECT_FALSE(WR_Printer);
    EXPECT_EQ(spooler->jobIds(QStringLiteral("ob-office")), before) << "the spooler never heard of it";
}

TEST_F(PrintRunTest, TheChosenPrinterIsTheOneOpened)
{
    Chosen_Printer = [] { return QStringLiteral("ob-office"); };
    Open(QStringLiteral("print"), nullptr);
    ASSERT_TRUE(WR_Printer);
    EXPECT_EQ(WR_Printer->Invoke(4, 1).text, QStringLiteral("ob-office"));
    Close();
    Chosen_Printer = [] { return QStringLiteral("no such queue"); };
    EXPECT_ANY_THROW(Open(QStringLiteral("print"), nullptr));
    EXPECT_FALSE(WR_Printer);
    Chosen_Printer = nullptr;
}

TEST_F(PrintRunTest, ADriverFailureReportsOnceAndTakesTheRunDown)
{
    // The box carries the program's title, never the folder it runs from.
    QMainWindow program;
    program.setWindowTitle(QStringLiteral("積算の本体"));
    Open(QStringLiteral("print"), nullptr);
    const int job = Job_Number();
    int32_t page = 1;
    ASSERT_TRUE(Box_Pages(QStringLiteral("print"), 2, page));
    // A template that cannot be loaded: the control's code and text.
    try {
        VE3ZOZO1().LoadReport(QDir::current().filePath(QStringLiteral("missing.v30")));
        FAIL() << "a missing template loaded";
    } catch (...) {
        Driver_Failure(std::current_exception());
    }
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーコード：")));
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("   RC( -")));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("積算の本体"));
    EXPECT_TRUE(Taken_Down());
    EXPECT_FALSE(WR_Printer);
    EXPECT_FALSE(Declare1::Printer_Open_flg);
    EXPECT_EQ(VE3ZOZO1().LastError(), 0);
    // The pages sent before are abandoned with the job.
    EXPECT_TRUE(spooler->waitForJob(job, 1500).isEmpty());
    // A page after the failure finds no printer: error 91 in the same form.
    EXPECT_FALSE(Box_Pages(QStringLiteral("print"), 1, page));
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_TRUE(prompter.asked[1].text.startsWith(QStringLiteral("エラーコード：91   ")));
    Close();   // finds nothing to close
    Open(QStringLiteral("print"), nullptr);
    EXPECT_FALSE(Taken_Down());
    Release_All();
}

TEST(LayerMask, EachPositionByTheRule)
{
    struct Case {
        QString mask;
        std::array<bool, 5> on;
    };
    const Case cases[] = {
        {QStringLiteral("11000"), {true, true, false, false, false}},
        {QStringLiteral("01000"), {false, true, false, false, false}},
        {QStringLiteral("00000"), {false, false, false, false, false}},
        {QString(), {true, true, true, true, true}},
        {QStringLiteral("0"), {false, true, true, true, true}},
        {QStringLiteral("2x1 0"), {false, true, true, true, false}},
    };
    for (const Case& c : cases)
        for (int layer = 1; layer <= 5; ++layer)
            EXPECT_EQ(Layer_On(c.mask, layer), c.on[layer - 1]) << c.mask.toStdString() << " layer " << layer;
}

TEST(ReportModuleTable, CallsOnlyWhatIsRegistered)
{
    Report_Modules::Clear();
    QString mode = QStringLiteral("print");
    int16_t reserved = 0;
    int32_t page = 1;
    EXPECT_FALSE(Report_Modules::Call(QStringLiteral("PUA4Tate1"), nullptr, mode, reserved, page));
    Report_Modules::Register(QStringLiteral("PUA4Tate1"), [](QWidget*, QString& m, int16_t&, int32_t& p) {
        p += 3;
        return m == QStringLiteral("print");
    });
    EXPECT_TRUE(Report_Modules::Has(QStringLiteral("PUA4Tate1")));
    EXPECT_FALSE(Report_Modules::Have_All({QStringLiteral("PUA4Tate1"), QStringLiteral("PMA4Tate1")}));
    EXPECT_TRUE(Report_Modules::Call(QStringLiteral("PUA4Tate1"), nullptr, mode, reserved, page));
    EXPECT_EQ(page, 4);
    Report_Modules::Clear();
}
