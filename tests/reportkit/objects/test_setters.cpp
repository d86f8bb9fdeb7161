// The typed setters of the dispatch base, driven directly through a probe
// class: rounding, ranges, changed flags and the font copy.
#include "ObjectTestSupport.h"
#include "WRControlDispatch.h"
#include "WRFont.h"

#include <gtest/gtest.h>

using namespace wr;
using ob::automation::Variant;
namespace av = ob::automation;

namespace {

// The overrides are stubs that satisfy the abstract base; property access answers -6, so nothing
// reaches a setter by property id. The using declarations make the base's setters callable from
// the tests, which pass the target field, the bounds and the changed flag themselves.
class Probe final : public WRControlDispatch {
public:
    Probe() : WRControlDispatch({KindBox, kt::CLSID_WRBox30, TYPE_BoxClass, u"WrBox", 252}) {}
    KTResult GetDrawExtent(const KTRect* r, KTRect* out) override
    {
        *out = *r;
        return 0;
    }
    void setDefaults() override {}
    KTResult getProperty(WRPropertyId, KTVariant*) override { return -6; }
    KTResult putProperty(WRPropertyId, const KTVariant*, WRChangeList&, int32_t&, bool&) override { return -6; }
    Bytes saveRecord() override { return {}; }
    KTResult loadRecord(ByteView) override { return -9; }

    using WRControlDispatch::PutBool;
    using WRControlDispatch::PutFont;
    using WRControlDispatch::PutLength;
    using WRControlDispatch::PutEvenLength;
    using WRControlDispatch::PutPointsPixel;
    using WRControlDispatch::PutPointsQuarter;
    using WRControlDispatch::PutPositiveLength;
    using WRControlDispatch::PutString;
    using WRControlDispatch::PutULong;
    using WRControlDispatch::PutUShort;
};

} // namespace

TEST(TypedSetters, RangesRoundingAndChangedFlags)
{
    Probe p;
    int32_t changed = 0;

    uint32_t u = 0;
    const Variant big = Variant::ui4(0xFFFFFFFF);
    EXPECT_EQ(p.PutULong(&big, &u, 0, 0, false, false, &changed), 0);   // both bounds 0: no range
    EXPECT_EQ(u, 0xFFFFFFFFu);
    uint16_t s = 0;
    const Variant one16 = Variant::ui2(1), zero16 = Variant::ui2(0);
    // With the same bounds of 0 and 0, the 16-bit setter does take them as a range: 1 is refused
    // with -8 and 0 passes.
    EXPECT_EQ(p.PutUShort(&one16, &s, 0, 0, false, false, &changed), -8);   // always checked
    EXPECT_EQ(p.PutUShort(&zero16, &s, 0, 0, false, false, &changed), 0);

    float f = 0;
    // Quarter points: 1.13 * 4 = 4.52, rounded to 5, gives 1.25. Pixel points step by 0.75, one
    // pixel at 96 dpi: 10.3 / 0.75 = 13.7, rounded to 14, gives 10.5, where quarter steps would
    // have given 10.25.
    const Variant q = R4(1.13f), px = R4(10.3f), tooBig = R4(51.0f);
    ASSERT_EQ(p.PutPointsQuarter(&q, &f, 0, 50, &changed), 0);
    EXPECT_EQ(f, 1.25f);
    ASSERT_EQ(p.PutPointsPixel(&px, &f, 0, 50, &changed), 0);
    EXPECT_EQ(f, 10.5f);
    EXPECT_EQ(p.PutPointsPixel(&tooBig, &f, 0, 50, &changed), -8);
    EXPECT_EQ(f, 10.5f) << "a failed put leaves the value";

    int32_t b = 0;
    const Variant t = Variant::boolean(-1);
    ASSERT_EQ(p.PutBool(&t, &b, &changed), 0);
    EXPECT_EQ(b, -1);
    EXPECT_NE(changed, 0);
    // Putting the value already held must set the flag back to 0, so it describes this call alone
    // and does not add up over several puts.
    ASSERT_EQ(p.PutBool(&t, &b, &changed), 0);
    EXPECT_EQ(changed, 0);

    std::u16string text = u"old";
    bool hasText = true;
    KTBstr empty = av::allocString(u"");
    const Variant e = Variant::str(empty);
    ASSERT_EQ(p.PutString(&e, &text, &hasText, false, 0, 0, &changed), 0);
    EXPECT_FALSE(hasText);
    // The value accepted above is now refused with -7, a different answer from the -8 of a numeric
    // range, because the flag and the bounds 1 to 10 are given.
    EXPECT_EQ(p.PutString(&e, &text, &hasText, true, 1, 10, &changed), -7);
    // The test owns this string and may free it only after the last put that reads it through the
    // variant.
    av::freeString(empty);
}

TEST(TypedSetters, LengthsAreConvertedAndSnappedThroughTheSite)
{
    FakeSite site; // outlives the object, which tells its site when it goes
    Probe p;
    p.object().SetSite(&site);
    int32_t field = 0, changed = 0;
    // 1.00 mm: site units in, report units stored; 300 dpi keeps it at 12 dots.
    const Variant mm = Variant::length(100);
    ASSERT_EQ(p.PutLength(&mm, &field, 0, 0, true, false, &changed), 0);
    EXPECT_EQ(field, 10000);
    // Only the sixth argument differs from the call before, and it turns on snapping: a dot is
    // 254000 / 300 = 846.7 units, 10000 units are 11.8 dots, hence 12 dots or 10160 units, stored
    // to the nearest 0.01 mm as 10200.
    ASSERT_EQ(p.PutLength(&mm, &field, 0, 0, true, true, &changed), 0);
    EXPECT_EQ(field, 10200);                 // 12 dots of 1/300 inch = 1.02 mm
    ASSERT_EQ(p.PutEvenLength(&mm, &field, 0, 0, true, true, &changed), 0);
    EXPECT_EQ(field, 10200);
    // 1.10 mm is 11000 units or 12.99 dots, which round to 13; the even setter goes down to 12, so
    // the field ends at the same 10200.
    const Variant odd = Variant::length(110);   // 13 dots, made even: 12
    ASSERT_EQ(p.PutEvenLength(&odd, &field, 0, 0, true, true, &changed), 0);
    EXPECT_EQ(field, 10200);
    const Variant negative = Variant::length(-5);
    // The bounds are 0 and 0, which let 100 through above, so the refusal of a negative length
    // comes from this setter itself.
    EXPECT_EQ(p.PutPositiveLength(&negative, &field, 0, 0, true, false, &changed), -8);
    // The number is the same 100 as in the first put; it is the variant's type that is refused,
    // with -7 instead of the range answer -8.
    const Variant notALength = Variant::i4(100);
    EXPECT_EQ(p.PutLength(&notALength, &field, 0, 0, true, false, &changed), -7);
}

TEST(TypedSetters, FontCopyGoesSubPropertyBySubProperty)
{
    Probe p;
    WRFont source, target;
    KTBstr gothic = av::allocString(u"ＭＳ Ｐゴシック");
    ASSERT_EQ(av::invoke(&source, 2, av::INVOKE_PROPERTYPUT, {Variant::str(gothic)}, nullptr), 0);
    // The string is freed before the font is copied, so the source font must hold its own copy of
    // the name by now.
    av::freeString(gothic);
    ASSERT_EQ(av::invoke(&source, 3, av::INVOKE_PROPERTYPUT, {R4(12.0f)}, nullptr), 0);
    // Bold is put as a boolean on the source and read back below as weight 700 on the target.
    ASSERT_EQ(av::invoke(&source, 4, av::INVOKE_PROPERTYPUT, {Variant::boolean(-1)}, nullptr), 0);
    int32_t changed = 0;
    const Variant v = Variant::dispatch(&source);
    ASSERT_EQ(p.PutFont(&v, &target, &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(target.name(), u"ＭＳ Ｐゴシック");
    EXPECT_EQ(target.size(), 12.0f);
    EXPECT_EQ(target.weight(), 700);
    // Source and target are the same object here, and the copy must still succeed.
    const Variant self = Variant::dispatch(&target);
    EXPECT_EQ(p.PutFont(&self, &target, &changed), 0);
    const Variant wrong = Variant::ui4(1);
    EXPECT_EQ(p.PutFont(&wrong, &target, &changed), -7);
}
