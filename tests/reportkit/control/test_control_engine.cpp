// The control on the real engine and object library: the printing road from
// a loaded template down to a frame's child, lengths in site units, the
// errors the host sees, and wrappers that outlive their objects, their
// report and the control.
#include "ControlTestSupport.h"

#include <QDir>
#include <QFile>

using namespace kt::control;
using namespace kttest;
namespace av = ob::automation;

namespace {

constexpr int32_t kFrame = 0x4150;
constexpr int32_t kText = 0x4010;

struct ControlOnEngine : ::testing::Test {
    std::shared_ptr<CVORIVE30Ctrl> control;

    void SetUp() override
    {
        control = CVORIVE30Ctrl::Create();
        ASSERT_TRUE(control);
        QDir().mkpath(QStringLiteral("reports"));
        control->setReportPath(QDir::current().absoluteFilePath(QStringLiteral("reports")));
    }
    void TearDown() override { control.reset(); }

    // A template with the frame "L2F01" on layer 2 holding the text "N_1".
    void WriteTemplate(const QString& file)
    {
        QFile::remove(QStringLiteral("reports/") + file);
        HeldReport report(control->CreateReport());
        auto layer = report->Layer(2);
        auto frame = layer->Create(kFrame, 10, 20, 150, 100);
        frame->setName(QStringLiteral("L2F01"));
        auto text = layer->Create(kText, 0, 0, 30, 5, Value::obj(frame));
        text->setName(QStringLiteral("N_1"));
        KitString name(file);
        ASSERT_EQ(EngineMethod(report->EngineReport(), 15002, {name.value(), av::Variant::boolean(0)}), 0);
    }
};

} // namespace

TEST_F(ControlOnEngine, TextWrittenIntoAFramesChildReadsBack)
{
    WriteTemplate(QStringLiteral("road.v30"));
    auto report = control->LoadReport(QStringLiteral("road.v30"));
    ASSERT_TRUE(report);
    EXPECT_EQ(control->LastError(), 0);
    auto frame = report->Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")));
    auto n1 = frame->WRObject(Value::str(QStringLiteral("N_1")));
    n1->setText(QStringLiteral("ＡＢＣ"));
    EXPECT_EQ(n1->Text(), QStringLiteral("ＡＢＣ"));

    // Through a second wrapper of the same site, and in the library itself.
    auto again = frame->WRObject(Value::str(QStringLiteral("N_1")));
    EXPECT_NE(again, n1);
    EXPECT_EQ(again->Text(), QStringLiteral("ＡＢＣ"));
    KitValue library = KitValue::empty();
    ASSERT_EQ(EngineGet(n1->GetEngineObject(), 9001, &library), 0);
    KitValue text = KitValue::empty();
    ASSERT_EQ(EngineGet(library.pdispVal, 300, &text), 0);
    EXPECT_EQ(TakeString(text), QStringLiteral("ＡＢＣ"));

    EXPECT_EQ(frame->Type(), 16720);
    EXPECT_EQ(n1->Type(), 16400);
    EXPECT_EQ(frame->ObjectCount(), 1);
    n1->setFontName(QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(again->FontName(), QStringLiteral("ＭＳ 明朝"));
    n1->setFontSize(12);
    EXPECT_FLOAT_EQ(float(again->FontSize()), 12.0f);
    n1->setFontBold(true);
    EXPECT_TRUE(again->FontBold());

    // The frame is found at the top level only; its child only in the frame.
    EXPECT_EQ(Raised([&] { report->Layer(2)->WRObject(Value::str(QStringLiteral("N_1"))); }).code(), -10308);

    // A missing child.
    const Error missing = Raised([&] { frame->WRObject(Value::str(QStringLiteral("N_99"))); });
    EXPECT_EQ(missing.number(), 0);
    EXPECT_EQ(control->LastError(), 10308);
    EXPECT_EQ(control->LastErrorText(), QStringLiteral("RC( -10308 ) : オブジェクトが見つからない。"));
    report->Delete();
}

TEST_F(ControlOnEngine, LengthsAreSiteUnitsOfTheReport)
{
    HeldReport report(control->CreateReport());
    EXPECT_EQ(report->Unit(), 1);
    auto box = report->Layer(1)->Create(0x4001, 10.005, 5, 20.009, 10);
    KitValue left = KitValue::empty();
    KitValue right = KitValue::empty();
    ASSERT_EQ(EngineGet(box->GetEngineObject(), 9005, &left), 0);
    ASSERT_EQ(EngineGet(box->GetEngineObject(), 9007, &right), 0);
    EXPECT_EQ(left.lVal, 1000);
    EXPECT_EQ(right.lVal, 3000);

    box->setLeft(2.5);
    ASSERT_EQ(EngineGet(box->GetEngineObject(), 9005, &left), 0);
    EXPECT_EQ(left.lVal, 250);
    EXPECT_FLOAT_EQ(float(box->Width()), 20.0f);
    EXPECT_FLOAT_EQ(float(box->Left()), 2.5f);
    auto text = report->Layer(1)->Create(kText, 0, 20, 30, 10);
    text->Invoke(300, 2, {Value::r4(0.125f)});   // TopMargin
    EXPECT_FLOAT_EQ(float(text->Invoke(300, 1).real), 0.13f);
    // A box has no margins: the library's refusal is the member's result.
    EXPECT_EQ(Raised([&] { box->Invoke(300, 1); }).status(), status::kNotSupported);

    // Outside the engine's ±2 m the engine refuses: out of range.
    EXPECT_EQ(Raised([&] { box->setLeft(5000); }).status(), status::kBadProperty);
    EXPECT_EQ(control->LastError(), 40006);
}

TEST_F(ControlOnEngine, DeletedObjectsAndReportsAnswerAsGone)
{
    HeldReport report(control->CreateReport());
    auto layer = report->Layer(1);
    auto box = layer->Create(0x4001, 0, 0, 10, 10);
    auto text = layer->Create(kText, 0, 20, 10, 10);
    EXPECT_TRUE(box->Valid());
    box->Delete();
    EXPECT_FALSE(box->Valid());
    EXPECT_EQ(Raised([&] { box->Text(); }).code(), -40004);
    EXPECT_EQ(control->LastError(), 40004);
    EXPECT_EQ(layer->ObjectCount(), 1);

    report->Delete();
    EXPECT_EQ(control->WRReports()->Count(), 0);
    EXPECT_EQ(Raised([&] { report->FileName(); }).code(), -40004);
    EXPECT_EQ(Raised([&] { text->Text(); }).code(), -40003);
    EXPECT_FALSE(text->Valid());
    EXPECT_EQ(Raised([&] { layer->ObjectCount(); }).code(), -40003);
}

TEST_F(ControlOnEngine, ErrorsTheHostSees)
{
    const Error missing = Raised([&] { control->LoadReport(QStringLiteral("nothing-here.v30")); });
    EXPECT_EQ(missing.status(), 0u);
    EXPECT_GT(control->LastError(), 0);
    EXPECT_TRUE(control->LastErrorText().startsWith(QStringLiteral("RC( -") + QString::number(control->LastError())));
    const int32_t before = control->LastError();
    EXPECT_EQ(Raised([&] { control->LoadReport(QString()); }).number(), 5);
    EXPECT_EQ(control->LastError(), before);

    // A folder the engine refuses.
    EXPECT_EQ(Raised([&] { control->setTempPath(QStringLiteral("/no/such/folder")); }).number(), 380);
    EXPECT_EQ(control->LastError(), 40005);

    HeldReport report(control->CreateReport());
    EXPECT_EQ(control->LastError(), 0);
    EXPECT_EQ(Raised([&] { report->Layer(6); }).number(), 5);
    EXPECT_EQ(Raised([&] { control->WRReports()->Item(1); }).number(), 9);

    // A preview the engine makes is kept in the control's collection.
    const auto preview = control->CreatePreview();
    EXPECT_TRUE(preview);
    EXPECT_EQ(control->LastError(), 0);
    EXPECT_EQ(control->WRPreviews()->Count(), 1);
}

TEST_F(ControlOnEngine, WrappersOutliveTheControl)
{
    auto report = control->CreateReport();
    auto layer = report->Layer(2);
    auto text = layer->Create(kText, 0, 0, 10, 10);
    auto forgotten = control->CreateReport();   // released without Delete
    forgotten.reset();
    EXPECT_EQ(control->WRReports()->Count(), 2);
    control.reset();
    EXPECT_EQ(Raised([&] { text->setText(QStringLiteral("a")); }).code(), -40003);
    EXPECT_EQ(Raised([&] { report->Title(); }).code(), -40004);
    EXPECT_FALSE(text->Valid());
}
