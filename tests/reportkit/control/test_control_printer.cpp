// Printers made through the control on the engine, with a private spooler
// that has no queues: the pseudo printer "PDF" is the only one.
#include "ControlTestSupport.h"

#include "private_cups.h"

using namespace kt::control;
using namespace kttest;

namespace {

ob::testing::PrivateCups* spooler = nullptr;

struct NoQueues : ::testing::Environment {
    void SetUp() override
    {
        spooler = new ob::testing::PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
    }
    void TearDown() override
    {
        delete spooler;
        spooler = nullptr;
    }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new NoQueues);

struct PrinterThroughControl : ::testing::Test {
    std::shared_ptr<CVORIVE30Ctrl> control = CVORIVE30Ctrl::Create();
};

} // namespace

TEST_F(PrinterThroughControl, PrintersByNameAndForAReport)
{
    ASSERT_TRUE(control);
    EXPECT_EQ(control->PrinterDevices(), 1);
    EXPECT_EQ(control->PrinterName(0), QStringLiteral("PDF"));

    auto printer = control->CreatePrinter();
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->Invoke(4, 1).text, QStringLiteral("PDF"));
    printer->setCancelDlg(false);
    EXPECT_FALSE(printer->Invoke(7, 1).flag);
    EXPECT_EQ(control->WRPrinters()->Count(), 1);
    EXPECT_EQ(Raised([&] { printer->Invoke(10, 2, {Value::i4(1)}); }).status(), status::kReadOnly);

    // Paper extents read in millimetres from the engine's tenths.
    EXPECT_GT(printer->Invoke(16, 1).real, 0.0);

    printer->Delete();
    EXPECT_EQ(control->WRPrinters()->Count(), 0);
    EXPECT_EQ(Raised([&] { printer->Delete(); }).code(), -40004);

    const Error unknown = Raised([&] { control->CreatePrinter(Value::str(QStringLiteral("no such printer"))); });
    EXPECT_EQ(unknown.code(), -10101);
    EXPECT_EQ(control->LastError(), 10101);
    EXPECT_EQ(control->WRPrinters()->Count(), 0);

    HeldReport report(control->CreateReport());
    auto forReport = control->CreateReportPrinter(report.get(), 0);
    ASSERT_TRUE(forReport);
    EXPECT_EQ(control->WRPrinters()->Count(), 1);
    // Something that is no report is refused without recording.
    control->ClearLastError();
    EXPECT_EQ(Raised([&] { control->Invoke(502, 0, {Value::obj(forReport), Value::i4(0)}); }).status(), status::kBadCall);
    EXPECT_EQ(control->LastError(), 0);
    // Released without Delete: the wrapper's end deletes the engine printer.
}

TEST_F(PrinterThroughControl, LayerObjectsMoveTogether)
{
    HeldReport report(control->CreateReport());
    auto layer = report->Layer(1);
    auto a = layer->Create(0x4001, 10, 20, 30, 5);
    auto b = layer->Create(0x4001, 50, 60, 10, 10);
    layer->OffsetObject(5, -3);
    EXPECT_FLOAT_EQ(float(a->Left()), 15.0f);
    EXPECT_FLOAT_EQ(float(a->Top()), 17.0f);
    EXPECT_FLOAT_EQ(float(b->Left()), 55.0f);
    EXPECT_FLOAT_EQ(float(b->Top()), 57.0f);
    EXPECT_FLOAT_EQ(float(a->Width()), 30.0f);
    EXPECT_EQ(control->LastError(), 0);
}
