// The font object: sub-property puts and gets, its persisted block, and the
// fonts it makes for a device.
#include "HexFixture.h"
#include "ObjectTestSupport.h"
#include "WRFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace wr;
using ob::automation::Variant;
namespace av = ob::automation;

namespace {

// Goes through the automation call, not a setter, so the checks on id, type and range are part of
// what is tested.
KTResult Put(WRFont& f, int32_t id, Variant v) { return av::invoke(&f, id, av::INVOKE_PROPERTYPUT, {v}, nullptr); }
Variant Get(WRFont& f, int32_t id)
{
    Variant r = Variant::empty();
    EXPECT_EQ(av::invoke(&f, id, av::INVOKE_PROPERTYGET, {}, &r), 0);
    return r;
}

} // namespace

TEST(Font, SubPropertyPuts)
{
    // One font takes all the cases in order, so a later refusal must leave an earlier accepted
    // value alone.
    WRFont f;
    struct Case {
        // The answers tell the refusals apart: -8 for a size out of range, -7 for a wrong type or
        // a name of unfit length, -6 for an id that cannot be put. An integer 3 is refused
        // although 3 points would be allowed.
        const char* what;
        int32_t id;
        Variant v;
        KTResult expected;
    };
    KTBstr longName = av::allocString(std::u16string(33, u'a'));
    KTBstr empty = av::allocString(u"");
    KTBstr gothic = av::allocString(u"ＭＳ ゴシック");
    const Case cases[] = {
        {"size 1.5", 3, R4(1.5f), -8},       {"size 2", 3, R4(2.0f), 0},
        {"size 255.5", 3, R4(255.5f), -8},   {"size as double", 3, Variant::i4(3), -7},
        {"33-character name", 2, Variant::str(longName), -7},
        {"empty name", 2, Variant::str(empty), -7},
        {"name", 2, Variant::str(gothic), 0},
        {"unknown id", 10, Variant::ui2(0), -6},
        {"id 1", 1, Variant::ui2(0), -6},
        {"bold as uint16", 4, Variant::ui2(1), -7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Put(f, c.id, c.v), c.expected) << c.what;
    av::freeString(longName);
    av::freeString(empty);
    av::freeString(gothic);
    // The strings are already freed, so the font must hold its own copy of the name. The size is
    // still 2 after the refused 255.5 and the refused integer.
    EXPECT_EQ(f.name(), u"ＭＳ ゴシック");
    EXPECT_EQ(f.size(), 2.0f);

    // Weight and bold are kept in step: a weight from 700 up sets bold, 699 does not, and putting
    // bold writes 400 or 700 back into the weight.
    ASSERT_EQ(Put(f, 8, Variant::ui2(699)), 0);
    EXPECT_EQ(f.bold(), 0);
    ASSERT_EQ(Put(f, 8, Variant::ui2(700)), 0);
    EXPECT_EQ(f.bold(), 1);
    ASSERT_EQ(Put(f, 4, Variant::boolean(0)), 0);
    EXPECT_EQ(f.weight(), 400);
    ASSERT_EQ(Put(f, 4, Variant::boolean(-1)), 0);
    // A get answers with automation's true, -1, whereas bold() gave 1 after the weight was put.
    EXPECT_EQ(Get(f, 4).boolVal, -1);
    EXPECT_EQ(f.weight(), 700);

    Variant r = Variant::empty();
    Variant args[2] = {Variant::ui2(1), Variant::ui2(2)};
    KTArgList two{args, 2};
    // A put takes exactly one argument, so two are refused; the method call on the same id gets
    // the same answer.
    EXPECT_EQ(f.Invoke(9, av::INVOKE_PROPERTYPUT, &two, &r), -7);
    EXPECT_EQ(f.Invoke(9, av::INVOKE_METHOD, nullptr, &r), -7);
    EXPECT_EQ(f.GetMemberId(u"Font Name", nullptr), -2);
    // Without an owner the font answers for itself.
    void* out = nullptr;
    EXPECT_EQ(f.QueryInterface(&kFontClassId, &out), -1);
    // These answers are no running count. The font is a local variable here, and its scope ends
    // it, not Release.
    EXPECT_EQ(f.AddRef(), 0);
    EXPECT_EQ(f.Release(), 1);
}

TEST(Font, BlockMatchesTheHandWrittenBytes)
{
    WRFont f;
    const Bytes fixture = ReadHexFixture("font_default.hex");
    ASSERT_EQ(fixture.size(), 56u);
    int32_t size = 0;
    ASSERT_EQ(f.GetFontBlockSize(&size), 0);
    // The name starts at byte 44: five UTF-16 characters take 10 bytes and the closing zero 2, so
    // 44 + 10 + 2 = 56.
    EXPECT_EQ(size, 56);
    Bytes block(std::size_t(size), 0);
    ASSERT_EQ(f.WriteFontBlock(block), 0);
    EXPECT_EQ(block, fixture);
    Bytes small(40, 0);
    EXPECT_EQ(f.WriteFontBlock(small), -9);

    WRFont g;
    Bytes bold = fixture;
    // Bytes 20 to 23 hold bold as a signed 32-bit number, here -1. Loading keeps it as stored,
    // which is why bold() gives -1 below and not 1.
    bold[20] = 0xFF, bold[21] = 0xFF, bold[22] = 0xFF, bold[23] = 0xFF;
    // Little-endian 0xBC, 0x02 is 0x02BC = 700. The 0x07 in the next byte must not reach the
    // weight.
    bold[36] = 0xBC, bold[37] = 0x02, bold[38] = 0x07;   // weight 700 in the low 16 bits
    ASSERT_EQ(g.ReadFontBlock(ByteView(bold)), 0);
    EXPECT_EQ(g.name(), u"ＭＳ 明朝");
    EXPECT_EQ(g.bold(), -1);
    EXPECT_EQ(g.weight(), 700);
}

TEST(Font, BlockNameMustEndInsideTheBlock)
{
    const Bytes fixture = ReadHexFixture("font_default.hex");
    struct Case {
        const char* what;
        std::size_t cut;        // bytes kept
        int32_t nameOffset;
        KTResult expected;
    };
    const Case cases[] = {
        {"whole block", 56, 44, 0},
        {"terminating zero cut off", 55, 44, -9},
        {"name without its zero", 54, 44, -9},
        {"name offset past the end", 56, 56, -9},
        {"name offset negative", 56, -2, -9},
        {"fixed part cut", 30, 44, -9},
        {"shorter than 2 x length + 46", 56, 46, 0},
    };
    for (const Case& c : cases) {
        Bytes b(fixture.begin(), fixture.begin() + std::ptrdiff_t(c.cut));
        // The name offset is at byte 8. The shortest cut keeps 30 bytes, so this write stays
        // inside the vector in every case.
        std::memcpy(b.data() + 8, &c.nameOffset, 4);
        WRFont f;
        EXPECT_EQ(f.ReadFontBlock(ByteView(b)), c.expected) << c.what;
    }
    // A name that ends in the block but leaves it too short for its size.
    Bytes b = fixture;
    const int32_t from46 = 46;   // "Ｓ 明朝": 4 characters from 46, zero at 54
    std::memcpy(b.data() + 8, &from46, 4);
    WRFont f;
    // Four characters need 2 x 4 + 46 = 54 bytes, and the block has 56.
    EXPECT_EQ(f.ReadFontBlock(ByteView(b)), 0);
    EXPECT_EQ(f.name().size(), 4u);
    // A one-character name from offset 4 (the zero at 6) needs 48 bytes.
    b.resize(47);
    const int32_t from4 = 4;
    std::memcpy(b.data() + 8, &from4, 4);
    EXPECT_EQ(f.ReadFontBlock(ByteView(b)), -9);
}

TEST(Font, ALoadedSizeOutsideThePutRangeMakesFontsOfTheNearestAllowedSize)
{
    // A record may hold any float; the fonts are made as if it had been put
    // within 2 to 255 points (NaN counts as the smallest).
    const Bytes fixture = ReadHexFixture("font_default.hex");
    struct Case {
        const char* what;
        float stored;
        // The limits follow from the clamped size: 2 x 300 / 72 = 8.33 gives 8, 255 x 300 / 72 =
        // 1062.5 gives 1062, and 10.5 x 300 / 72 = 43.75 gives 43.
        int referencePixels;   // trunc(size x 300 / 72)
        int devicePixels;      // at 72 dpi: trunc(size)
    };
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 8, 2},
        {"1e30", 1e30f, 1062, 255},
        {"infinity", std::numeric_limits<float>::infinity(), 1062, 255},
        {"negative", -5.0f, 8, 2},
        {"below 2", 0.5f, 8, 2},
        {"above 255", 300.0f, 1062, 255},
        {"inside", 10.5f, 43, 10},
    };
    for (const Case& c : cases) {
        Bytes b = fixture;
        std::memcpy(b.data() + 16, &c.stored, 4);
        WRFont f;
        // Loading accepts any size, even NaN; the limits are applied only when fonts are made.
        ASSERT_EQ(f.ReadFontBlock(ByteView(b)), 0) << c.what;
        const QFont device = f.CreateFonts(72, 72, 0, 0, 0);
        ASSERT_TRUE(f.GetReferenceFont().has_value()) << c.what;
        EXPECT_EQ(f.GetReferenceFont()->pixelSize(), c.referencePixels) << c.what;
        EXPECT_EQ(device.pixelSize(), c.devicePixels) << c.what;
    }
}

TEST(Font, WidthScaleAndDeviceFonts)
{
    // The sign of the height is dropped and the mode's ratio applied: 18 x 0.95 = 17.1 gives 17,
    // and 10 x 1.05 = 10.5 gives 11. Modes 0 and 9 give 0, meaning no width of their own.
    EXPECT_EQ(FontWidthScale(-18, 3), 9);
    EXPECT_EQ(FontWidthScale(-18, 7), 17);
    EXPECT_EQ(FontWidthScale(-18, 0), 0);
    EXPECT_EQ(FontWidthScale(10, 4), 20);
    EXPECT_EQ(FontWidthScale(10, 8), 11);
    EXPECT_EQ(FontWidthScale(10, 9), 0);

    WRFont f;
    // There are no fonts until CreateFonts runs. It returns the device font and also makes the
    // reference font, at a fixed 300 dpi whatever the device resolution.
    EXPECT_FALSE(f.GetDeviceFont().has_value());
    const QFont device = f.CreateFonts(600, 600, 0, 0, 0);
    EXPECT_EQ(device.family(), QStringLiteral("IPAMincho"));
    // Truncated, not rounded: 10 x 600 / 72 = 83.3. The reference size shows it better, as 41.67
    // becomes 41.
    EXPECT_EQ(device.pixelSize(), 83);                   // 10 pt at 600 dpi
    ASSERT_TRUE(f.GetReferenceFont().has_value());
    EXPECT_EQ(f.GetReferenceFont()->pixelSize(), 41);    // 10 pt at 300 dpi
    f.DeleteFonts();
    EXPECT_FALSE(f.GetReferenceFont().has_value());
}

TEST(Font, FontsCarryTheWidthModeTheCharacterSetAndTheAngles)
{
    // Without a GUI application fonts cannot be measured: the width mode
    // still applies, by its own ratio.
    WRFont f;
    struct Case { int32_t mode; int stretch; };
    for (const Case c : {Case{1, 25}, Case{3, 50}, Case{4, 200}, Case{7, 95}, Case{8, 105}}) {
        const QFont device = f.CreateFonts(600, 600, 0, 0, c.mode);
        EXPECT_EQ(device.stretch(), c.stretch) << c.mode;
        EXPECT_EQ(f.GetReferenceFont()->stretch(), c.stretch) << c.mode;
    }
    EXPECT_EQ(f.CreateFonts(600, 600, 0, 0, 0).stretch(), QFont().stretch()) << "mode 0: the natural width";

    // The Japanese character set asks for Japanese glyphs where the face has none.
    KTBstr arial = av::allocString(u"Arial"), mincho = av::allocString(u"ＭＳ Ｐ明朝");
    ASSERT_EQ(Put(f, 2, Variant::str(arial)), 0);
    // No character set has been put yet, so the second family shows that a new font starts out
    // with the Japanese one.
    EXPECT_EQ(f.CreateFonts(300, 300, 0, 0, 0).families(), QStringList({"Arial", "IPAGothic"}));
    ASSERT_EQ(Put(f, 9, Variant::ui2(0)), 0);
    EXPECT_EQ(f.CreateFonts(300, 300, 0, 0, 0).families(), QStringList({"Arial"}));
    // Japanese is put back before the last name. With character set 0 no second family would be
    // added anyway, and the check below would prove nothing.
    ASSERT_EQ(Put(f, 9, Variant::ui2(128)), 0);
    ASSERT_EQ(Put(f, 2, Variant::str(mincho)), 0);
    EXPECT_EQ(f.CreateFonts(300, 300, 0, 0, 0).families(), QStringList({"IPAPMincho"})) << "its own family already";

    // The two angles differ so that a mix-up would show. DeleteFonts also clears the escapement,
    // not just the fonts.
    f.CreateFonts(300, 300, 2700, 900, 0);
    EXPECT_EQ(f.GetEscapement(), 2700);
    EXPECT_EQ(f.GetOrientation(), 900);
    f.DeleteFonts();
    EXPECT_EQ(f.GetEscapement(), 0);
    av::freeString(arial);
    av::freeString(mincho);
}
