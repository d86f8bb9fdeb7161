// Report members, units and paper; layers and their drawing order.
#include "EngineTestSupport.h"
#include "WindowHandles.h"

#include <QApplication>
#include <QWidget>

using namespace kttest;

namespace {

// Each test gets its own engine and one report made by the engine's member 10005. The helpers read
// through Get and Call, so the checks cover the dispatch path with its variant types, not the C++
// getters behind it.
struct ReportFixture : ::testing::Test {
    EngineHolder h;
    KIDispatch* report = nullptr;
    void SetUp() override
    {
        KTVariant v{};
        ASSERT_EQ(Call(h.engine, 10005, {}, &v), 0);
        report = v.pdispVal;
    }
    // Widens the variant by its own type: a VT_UI2 is read unsigned, a VT_I2 keeps its sign, and a
    // type not listed is read as lVal. A 32-bit unsigned member therefore comes back signed, and
    // its caller has to cast.
    int32_t Int(int32_t member)
    {
        KTVariant v{};
        EXPECT_EQ(Get(report, member, &v), 0);
        switch (v.vt) {
        case VT_UI2: return v.uiVal;
        case VT_I2: return v.iVal;
        case VT_BOOL: return v.boolVal;
        default: return v.lVal;
        }
    }
    // Fetches a layer by its fixed position 1 to 5, which is not the number that member 7002
    // holds: after 7002 is changed, Layer(5) still returns the same layer.
    KIDispatch* Layer(uint16_t n)
    {
        KTVariant layers{}, layer{};
        EXPECT_EQ(Get(report, 5016, &layers), 0);
        EXPECT_EQ(Call(layers.pdispVal, 16001, {KTVariant::ui2(n)}, &layer), 0);
        return layer.pdispVal;
    }
};

} // namespace

TEST_F(ReportFixture, NewReportHasTheDefaults)
{
    EXPECT_EQ(Int(5011), 9);
    // A4 in hundredths of a millimetre: 21000 by 29700 is 210 mm by 297 mm, in the default unit 1
    // of member 5003.
    EXPECT_EQ(Int(5013), 21000);
    EXPECT_EQ(Int(5012), 29700);
    EXPECT_EQ(Int(5014), 1);
    EXPECT_EQ(Int(5031), 100);
    EXPECT_EQ(Int(5003), 1);
    EXPECT_EQ(Int(5005), 1);
    EXPECT_EQ(Int(5006), 0x00010001);
    EXPECT_EQ(Int(5007), 0x000A000A);
    KTVariant v{};
    // A text with nothing set reads as a null BSTR, not as an empty string.
    ASSERT_EQ(Get(report, 5019, &v), 0);
    EXPECT_EQ(v.bstrVal, nullptr);
    EXPECT_EQ(Call(report, 15003, {}, &v), -1);
    EXPECT_EQ(Call(report, 15001, {KTVariant::dispatch(nullptr), KTVariant::ui4(0), KTVariant::ui4(0),
                                    KTVariant::i4(0), KTVariant::i4(0), KTVariant::i4(0),
                                    KTVariant::i4(0), KTVariant::ui4(0)}),
              0);
}

TEST_F(ReportFixture, PutsFollowTheirRules)
{
    struct Case { int32_t member; KTVariant value; KTResult expected; };
    // The codes part the reasons for a refusal: -7 is a variant of the wrong type or a handle that
    // names no window, -8 a value out of range, -6 a member that takes no put, and -10113 a width
    // or height put while a fixed paper is chosen. 5003 shows the first two apart: ui2(4) has the
    // right type and a bad value, i2(2) the wrong type.
    const Case cases[] = {
        {5003, KTVariant::ui2(4), -8},   {5003, KTVariant::ui2(0), -8},  {5003, KTVariant::i2(2), -7},
        {5008, KTVariant::ui2(21), -8},  {5009, KTVariant::ui2(0), -8},  {5014, KTVariant::i2(3), -8},
        {5010, KTVariant::ui2(4), -8},   {5011, KTVariant::i2(48), -8},  {5011, KTVariant::i2(49), -8},
        {5011, KTVariant::i2(0), -8},    {5011, KTVariant::i2(119), -8}, {5012, KTVariant::i4(100), -10113},
        {5013, KTVariant::i4(100), -10113}, {5001, KTVariant::i4(1), -6}, {5016, KTVariant::i4(1), -6},
        {5017, KTVariant::i4(1), -6},    {5024, KTVariant::i4(1), -6},   {5028, KTVariant::i4(1), -6},
        {5018, KTVariant::ui4(1234), -7}, {5004, KTVariant::i4(1), -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Put(report, c.member, c.value), c.expected) << c.member;
    EXPECT_EQ(Int(5003), 1); // a failed put leaves the member unchanged
}

TEST_F(ReportFixture, TheWindowIsOneOfTheHandleTable)
{
    // QApplication keeps references to argc and argv for its whole life, so they have to be static
    // here, as the application outlives this test.
    static int argc = 1;
    static char name[] = "test_report";
    static char* argv[] = {name, nullptr};
    // Lives to the end of the process: Qt tears its own state down after it.
    if (!QApplication::instance())
        new QApplication(argc, argv);
    // This handle belonged to a real window, deleted before the next one is made. If its number
    // were given out again at once, it would equal the live handle and the third case could not
    // get -7.
    auto* gone = new QWidget;
    const uint32_t goneHandle = ob::window::HandleOf(gone);
    delete gone;
    QWidget window;
    const uint32_t handle = ob::window::HandleOf(&window);
    ASSERT_NE(handle, 0u);

    struct Case { const char* what; uint32_t value; KTResult expected; uint32_t reads; };
    // The order matters: the two refused puts must still read the handle stored by the first case,
    // and the last case shows that 0 is accepted and clears the member.
    const Case cases[] = {
        {"a live window", handle, 0, handle},
        {"a handle never given out", handle + 1000, -7, handle},
        {"the handle of a window that is gone", goneHandle, -7, handle},
        {"no window", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Put(report, 5018, KTVariant::ui4(c.value)), c.expected) << c.what;
        EXPECT_EQ(uint32_t(Int(5018)), c.reads) << c.what;
    }
}

TEST_F(ReportFixture, PaperFollowsTheTableAndTheUnit)
{
    ASSERT_EQ(Put(report, 5011, KTVariant::i2(13)), 0);
    EXPECT_EQ(Int(5013), 18200);
    EXPECT_EQ(Int(5012), 25700);
    // Paper 256 keeps the size of the paper before it, here the 18200 by 25700 of paper 13, and
    // opens members 5012 and 5013 to puts.
    ASSERT_EQ(Put(report, 5011, KTVariant::i2(256)), 0);
    EXPECT_EQ(Int(5013), 18200);
    ASSERT_EQ(Put(report, 5013, KTVariant::i4(15000)), 0);
    // The report holds tenths of a millimetre: 15000 hundredths put through the member are stored
    // as 1500.
    EXPECT_EQ(static_cast<KTReport30*>(report)->paperWidth(), 1500);
    EXPECT_EQ(Put(report, 5012, KTVariant::i4(0)), -8);
    EXPECT_EQ(Put(report, 5012, KTVariant::i4(-10)), -8);
    EXPECT_EQ(Put(report, 5012, KTVariant::i4(200010)), -8);

    // A4 width in inch units, and a put in inch units
    ASSERT_EQ(Put(report, 5011, KTVariant::i2(9)), 0);
    ASSERT_EQ(Put(report, 5003, KTVariant::ui2(2)), 0);
    // Unit 2 counts thousandths of an inch. The stored 2100 tenths of a millimetre are 2100 / 254
    // * 1000 = 8267.7, and the read drops the fraction.
    EXPECT_EQ(Int(5013), 8267);
    ASSERT_EQ(Put(report, 5011, KTVariant::i2(256)), 0);
    ASSERT_EQ(Put(report, 5013, KTVariant::i4(8270)), 0);
    // A put does not drop the fraction: 8270 thousandths of an inch are 2100.58 tenths of a
    // millimetre, stored as 2101.
    EXPECT_EQ(static_cast<KTReport30*>(report)->paperWidth(), 2101);
}

TEST_F(ReportFixture, TextsAndValuesRoundTrip)
{
    EXPECT_EQ(Put(report, 5002, Str(u"御見積書")), 0);
    EXPECT_EQ(GetText(report, 5002), u"御見積書");
    EXPECT_EQ(Put(report, 5019, Str(u"123456789012")), 0);
    // Twelve characters are the most this member takes. The thirteenth gets the whole put refused
    // rather than cut short, so the text before it is still there.
    EXPECT_EQ(Put(report, 5019, Str(u"1234567890123")), -8);
    EXPECT_EQ(GetText(report, 5019), u"123456789012");
    EXPECT_EQ(Put(report, 5032, KTVariant::boolean(5)), 0);
    // The two switches differ: 5032 gives back the 5 it was given, while 5020 reduces a nonzero
    // value to 1.
    EXPECT_EQ(Int(5032), 5);
    EXPECT_EQ(Put(report, 5020, KTVariant::boolean(5)), 0);
    EXPECT_EQ(Int(5020), 1);
    EXPECT_EQ(Put(report, 5008, KTVariant::ui2(10)), 0);
    EXPECT_EQ(Int(5009), 1);
}

TEST_F(ReportFixture, QueryInterfaceReachesTheEngine)
{
    void* p = nullptr;
    // Asked for KIDispatch, the report answers with its engine and not with itself; the report is
    // reached by its class id. Code that expects its own pointer back from this query gets another
    // object.
    ASSERT_EQ(report->QueryInterface(&kt::IID_KIDispatch, &p), 0);
    EXPECT_EQ(p, static_cast<KIDispatch*>(h.engine));
    // Gives back the reference that the query took on the engine.
    h.engine->Release();
    ASSERT_EQ(report->QueryInterface(&kt::CLSID_KTReport30, &p), 0);
    EXPECT_EQ(p, report);
    // a layer reaches the report and the engine the same way
    ASSERT_EQ(Layer(3)->QueryInterface(&kt::CLSID_KTReport30, &p), 0);
    EXPECT_EQ(p, report);
}

TEST_F(ReportFixture, LayersKeepTheirNumbersAPermutation)
{
    KTVariant v{}, layers{};
    ASSERT_EQ(Get(report, 5016, &layers), 0);
    EXPECT_EQ(Get(layers.pdispVal, 6001, &v), 0);
    EXPECT_EQ(v.uiVal, 5);
    EXPECT_EQ(Call(layers.pdispVal, 16001, {KTVariant::ui2(0)}), -8);
    EXPECT_EQ(Call(layers.pdispVal, 16001, {KTVariant::ui2(6)}), -8);
    EXPECT_EQ(Call(layers.pdispVal, 16001, {KTVariant::i2(1)}), -7);
    EXPECT_EQ(Put(layers.pdispVal, 6001, KTVariant::ui2(1)), -6);

    // move the layer numbered 5 to 1: the others become 2..5 in their old order
    ASSERT_EQ(Put(Layer(5), 7002, KTVariant::ui2(1)), 0);
    std::vector<int> numbers;
    for (uint16_t n = 1; n <= 5; ++n) {
        ASSERT_EQ(Get(Layer(n), 7002, &v), 0);
        numbers.push_back(v.uiVal);
    }
    EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 5, 1}));
    EXPECT_EQ(Put(Layer(1), 7002, KTVariant::ui2(6)), -8);

    EXPECT_EQ(Put(Layer(2), 7003, KTVariant::boolean(5)), 0);
    ASSERT_EQ(Get(Layer(2), 7003, &v), 0);
    EXPECT_EQ(v.boolVal, 1);
    // A variant of the wrong type gets -6 from the layer, where the report's own members answer
    // -7.
    EXPECT_EQ(Put(Layer(2), 7003, KTVariant::i4(0)), -6);
    EXPECT_EQ(Call(Layer(2), 17001, {}), -6);
    EXPECT_EQ(Get(Layer(2), 7001, &v), 0);
    EXPECT_EQ(v.pdispVal, &LayerObjects(static_cast<KTReport30*>(report), 2));
}

TEST(ReportPaths, RelativeNamesJoinTheCurrentFolder)
{
    // A slash is put in between only when the folder lacks one, an absolute name ignores the
    // folder, and without a current folder the name is left as it is.
    EXPECT_EQ(ResolveReportPath(std::u16string(u"/data"), u"sub/x.v30"), u"/data/sub/x.v30");
    EXPECT_EQ(ResolveReportPath(std::u16string(u"/data/"), u"x.v30"), u"/data/x.v30");
    EXPECT_EQ(ResolveReportPath(std::u16string(u"/data"), u"/abs/x.v30"), u"/abs/x.v30");
    EXPECT_EQ(ResolveReportPath(std::nullopt, u"x.v30"), u"x.v30");
}
