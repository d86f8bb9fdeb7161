// The text object through its interfaces: member names, puts and what they
// lay out and tell the site, the defaults, and its record.
#include "HexFixture.h"
#include "TextTestSupport.h"
#include "WindowHandles.h"
#include "WRHelpers.h"
#include "WRPropertyCatalogue.h"
#include "WRTextTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace av = ob::automation;
using wr::WRText30;

namespace {

// Positions are counted in ten-thousandths of a millimetre, so kRect is 50 mm wide and 20 mm high.
// The row counts further down depend on that width, and a narrower rectangle could break more
// rows.
constexpr int32_t kMm = 10000;
const KTRect kRect{10 * kMm, 10 * kMm, 60 * kMm, 30 * kMm};

// GoogleTest builds a new fixture for each test, so the lists and window handle in site start
// afresh. Without GiveWindow a put stores its value but measures nothing, which several tests rely
// on.
struct TextObject : ::testing::Test {
    FakeSite site;
    // Owned here because the site keeps only the handle. The text holders are locals of the test
    // bodies, so they are gone before this widget is destroyed.
    std::unique_ptr<QWidget> window;

    // Qt needs its application object before the first QWidget is made, so this runs once ahead of
    // all tests in the suite.
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override { site.converts = false; }
    // A window the site shows the report on: puts then lay out at once.
    void GiveWindow()
    {
        window = std::make_unique<QWidget>();
        site.window = ob::window::HandleOf(window.get());
    }
};

// Expects a variant that holds a string. The variant keeps the string, and the caller still has to
// clear it.
std::u16string Str(const KTVariant& v) { return av::toU16(v.bstrVal); }

// Writes the whole record into memory. The interface from persist() is released here, so callers
// have nothing to give back. A failed save is reported with EXPECT, because ASSERT cannot be used
// in a function that returns a value.
MemoryStream Saved(TextHolder& t)
{
    MemoryStream out;
    WIPersistStream* p = t.persist();
    EXPECT_EQ(p->Save(&out), 0);
    p->Release();
    return out;
}

// Hands the result back unchecked, since the refusal tests compare it with the code they expect.
KTResult Load(TextHolder& t, const std::vector<uint8_t>& bytes)
{
    MemoryStream in(bytes);
    WIPersistStream* p = t.persist();
    const KTResult r = p->Load(&in);
    p->Release();
    return r;
}

// Reads four bytes with the lowest first: 36 00 00 00 in hex gives 54. Each byte is widened to
// unsigned before its shift, because a top byte of 0x80 or more would otherwise move into the sign
// bit of an int. The caller must make sure that o + 3 lies inside the vector.
int32_t I32(const std::vector<uint8_t>& b, std::size_t o)
{
    return int32_t(uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24);
}
// The counterpart of I32, used to alter single fields of a good record. It overwrites in place and
// never grows the vector, so the four bytes must exist already.
void SetI32(std::vector<uint8_t>& b, std::size_t o, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[o + std::size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
void SetU16(std::vector<uint8_t>& b, std::size_t o, uint16_t v)
{
    b[o] = uint8_t(v);
    b[o + 1] = uint8_t(v >> 8);
}

} // namespace

// A known name answers 0 and its id. An unknown one answers -6 and leaves the id at 0, and a
// missing space or a small first letter is enough to make it unknown.
TEST_F(TextObject, MemberNamesAreExactAndCaseSensitive)
{
    TextHolder t(site, kRect);
    struct Case {
        const char16_t* name;
        KTResult result;
        int32_t id;
    } cases[] = {
        {u"Right Margin", 0, 4}, {u"RightMargin", -6, 0}, {u"text", -6, 0}, {u"Text", 0, 300},
        {u"AllowProhibitBottom", 0, 321}, {u"Font", 0, -512}, {u"BorderWidthTop", 0, 274},
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        EXPECT_EQ(t.text->GetMemberId(c.name, &id), c.result) << QString::fromStdU16String(c.name).toStdString();
        EXPECT_EQ(id, c.id);
    }
    // Counting the matches keeps the loop from passing when the catalogue marks no member for
    // texts. The total has to change whenever a text member is added or removed.
    int named = 0;
    for (const wr::WRPropertyInfo& p : wr::PropertyCatalogue())
        if (p.classes & wr::KindText) {
            int32_t id = 0;
            EXPECT_EQ(t.text->GetMemberId(p.name, &id), 0);
            EXPECT_EQ(id, p.id);
            ++named;
        }
    EXPECT_EQ(named, 73);
}

TEST_F(TextObject, DefaultsIncludeTheTwoProhibitedSetsCharacterForCharacter)
{
    TextHolder t(site, kRect);
    KTVariant v;
    // Member 316 is the top set and 317 the bottom one. Both values are copied into std::u16string
    // before the variant is cleared, so the checks below do not touch freed strings.
    ASSERT_EQ(t.get(316, v), 0);
    const std::u16string top = Str(v);
    av::clearVariant(v);
    ASSERT_EQ(t.get(317, v), 0);
    const std::u16string bottom = Str(v);
    av::clearVariant(v);
    EXPECT_EQ(top.size(), 51u);
    EXPECT_EQ(bottom.size(), 21u);
    EXPECT_EQ(top, std::u16string(wr::kDefaultProhibitCharsTop));
    EXPECT_EQ(bottom.substr(0, 4), u"$([\\");
    EXPECT_EQ(top.front(), u'!');
    EXPECT_EQ(top.back(), char16_t(0xFFE0));
    EXPECT_EQ(bottom.back(), u'￥');
    const wr::WRTextPropertyBlock& b = t.text->GetPropertyBlock();
    EXPECT_EQ(b.charAdjustMode, 3u);
    EXPECT_EQ(b.rowFeedMode, 3u);
    EXPECT_EQ(b.allowWordWrap, 1u);
    EXPECT_EQ(b.leftMargin, 5300);
    EXPECT_EQ(b.reserved96, 1);
    EXPECT_EQ(b.border.backColor, 0xFFFFFFu);
}

TEST_F(TextObject, TextPuts)
{
    TextHolder t(site, kRect);
    ASSERT_EQ(t.putText(u"見積書"), 0);
    EXPECT_EQ(t.textValue(), u"見積書");
    site.changed.clear();
    site.invalidated.clear();
    // -7 is the answer for a value of the wrong type. The refused put must leave both the text and
    // the site's lists as they were.
    EXPECT_EQ(t.put(300, KTVariant::i4(5)), -7);
    EXPECT_EQ(t.textValue(), u"見積書") << "a numeric variant keeps the old text";
    ASSERT_EQ(t.putText(u""), 0);
    KTVariant v;
    t.get(300, v);
    EXPECT_EQ(v.bstrVal, nullptr) << "an empty text clears it";
    EXPECT_EQ(t.text->GetPropertyBlock().reqWidth, 0);
    EXPECT_EQ(t.text->GetPropertyBlock().reqHeight, 0);
    // The list was cleared before both puts, so a single 300 also shows that the refused number
    // told the site nothing.
    EXPECT_EQ(site.changed, std::vector<int32_t>{300});
    EXPECT_FALSE(site.invalidated.empty()) << "and repaints";
}

TEST_F(TextObject, MaxLengthCutsTheTextAndTellsTheSiteText)
{
    TextHolder t(site, kRect);
    // The limit works in two ways: it cuts texts put later (eight characters become five), and
    // lowering it cuts the text already there (five become three).
    ASSERT_EQ(t.put(306, KTVariant::ui4(5)), 0);
    ASSERT_EQ(t.putText(u"ABCDEFGH"), 0);
    EXPECT_EQ(t.textValue(), u"ABCDE");
    site.changed.clear();
    ASSERT_EQ(t.put(306, KTVariant::ui4(3)), 0);
    EXPECT_EQ(t.textValue(), u"ABC");
    // The notification names the text, 300, and not the limit, 306, because the text is what the
    // site sees changing.
    EXPECT_EQ(site.changed, std::vector<int32_t>{300});
    ASSERT_EQ(t.put(306, KTVariant::ui4(0)), 0);
    ASSERT_EQ(t.putText(u"ABCDEFGH"), 0);
    EXPECT_EQ(t.textValue(), u"ABCDEFGH") << "0 never cuts";
}

// Three refusals are kept apart: -8 for a value out of range, -6 for an id the object does not
// answer, and -7 for a wrong type. The pair 200000 and 200001 for member 1 pins the upper limit as
// inclusive, and 0x1000000 is one more than the largest 24-bit value.
TEST_F(TextObject, PutsOutsideTheirRangeAreRefused)
{
    TextHolder t(site, kRect);
    struct Case {
        int32_t id;
        KTVariant v;
        KTResult result;
    } cases[] = {
        {1, KTVariant::length(-1), -8},
        {1, KTVariant::length(200001), -8},
        {1, KTVariant::length(200000), 0},
        {100, KTVariant::ui4(0x1000000), -8},
        {110, KTVariant::ui4(17), -8},
        {304, KTVariant::ui4(4), -8},
        {320, KTVariant::ui4(3), -8},
        {410, KTVariant::ui4(9), -8},
        {90, KTVariant::length(10), -6},
        {91, KTVariant::length(10), -6},
        {301, KTVariant::ui4(1), -7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.put(c.id, c.v), c.result) << c.id;
    // A property put takes exactly one value. Two values are refused with -7 even though each
    // alone has the right type.
    KTVariant two[2] = {KTVariant::ui4(1), KTVariant::ui4(1)};
    KTArgList args{two, 2};
    KTVariant r = KTVariant::empty();
    EXPECT_EQ(t.text->Invoke(304, av::INVOKE_PROPERTYPUT, &args, &r), -7);
}

TEST_F(TextObject, LabelAndSyncSwitchesNotifyButNeverRepaint)
{
    TextHolder t(site, kRect);
    // Both lists are cleared on each pass, so what they hold afterwards comes from this id alone.
    for (int32_t id : {301, 220, 288}) {
        site.changed.clear();
        site.invalidated.clear();
        ASSERT_EQ(t.put(id, KTVariant::boolean(0)), 0) << id;
        EXPECT_EQ(site.changed, std::vector<int32_t>{id});
        EXPECT_TRUE(site.invalidated.empty()) << id;
    }
}

// The letters beside the cases are layout classes. Members of class A and C measure the characters
// again, while those of class B, D and none must get by with the widths already known. The metrics
// have to stay valid after every put, whichever class it has.
TEST_F(TextObject, PutsLayOutAsFarAsTheirClassNeeds)
{
    GiveWindow();
    TextHolder t(site, kRect);
    ASSERT_EQ(t.putText(u"見積金額"), 0);
    // These checks make sure that the first put really measured. Otherwise the comparisons of
    // counts below would start from an object without a layout.
    ASSERT_TRUE(t.text->GetCharTable());
    ASSERT_TRUE(t.text->GetRowTable());
    EXPECT_EQ(t.text->GetTextMetrics().valid, 1);
    struct Case {
        int32_t id;
        KTVariant v;
        bool measures;
    } cases[] = {
        {305, KTVariant::boolean(-1), true},   // A
        {2, KTVariant::length(1000), false},    // B
        {316, KTVariant::str(nullptr), true},   // C
        {318, KTVariant::ui4(2), false},        // D
        {101, KTVariant::ui4(0xFF), false},     // none
    };
    for (Case& c : cases) {
        // The counter only matters as a difference, since all cases run one after another on the
        // same object.
        const int64_t before = t.text->measureCount();
        ASSERT_EQ(t.put(c.id, c.v), 0) << c.id;
        EXPECT_EQ(t.text->measureCount() > before, c.measures) << c.id;
        EXPECT_EQ(t.text->GetTextMetrics().valid, 1) << c.id;
    }
    // The object's own font put back lays the text out again (class A).
    KTVariant font;
    ASSERT_EQ(t.get(-512, font), 0);
    ASSERT_EQ(font.vt, av::VT_DISPATCH);
    // The two pointers have different types, so they are compared as plain addresses. Equality
    // shows that the object hands out its own font and not a copy, which is what makes the put
    // below a put of the same font.
    EXPECT_EQ(static_cast<void*>(font.pdispVal), static_cast<void*>(&t.text->font()));
    const int64_t before = t.text->measureCount();
    site.invalidated.clear();
    ASSERT_EQ(t.put(-512, font), 0);
    EXPECT_GT(t.text->measureCount(), before);
    EXPECT_FALSE(site.invalidated.empty());
}

TEST_F(TextObject, WithoutTextOrWindowNothingIsLaidOut)
{
    TextHolder t(site, kRect);
    const wr::WRTextMetrics before = t.text->GetTextMetrics();
    // With a text and a window this same put measures the characters, so the count of 0 below
    // comes from what is absent here and not from the member's class.
    ASSERT_EQ(t.put(305, KTVariant::boolean(-1)), 0);
    ASSERT_EQ(t.put(410, KTVariant::ui4(3)), 0);
    EXPECT_EQ(t.text->measureCount(), 0);
    EXPECT_EQ(t.text->GetTextMetrics().valid, before.valid);
    ASSERT_EQ(t.putText(u"金額"), 0);
    EXPECT_EQ(t.textValue(), u"金額");
    EXPECT_FALSE(t.text->GetRowTable()) << "no window: laid out when it is drawn";
}

TEST_F(TextObject, InitNewPutsEveryValueBackButKeepsTheMeasuredMetrics)
{
    GiveWindow();
    TextHolder t(site, kRect);
    ASSERT_EQ(t.putText(u"見積金額"), 0);
    ASSERT_EQ(t.put(101, KTVariant::ui4(0x123456)), 0);        // colour
    ASSERT_EQ(t.put(1, KTVariant::length(2000)), 0);           // top margin
    ASSERT_EQ(t.put(261, KTVariant::boolean(0)), 0);           // a border side
    ASSERT_EQ(t.put(306, KTVariant::ui4(40)), 0);              // max length
    KTVariant set = KTVariant::str(av::allocString(u"ー"));
    ASSERT_EQ(t.put(316, set), 0);
    av::clearVariant(set);
    const wr::WRTextMetrics measured = t.text->GetTextMetrics();
    // Must hold before InitNew, because the test is about valid metrics surviving it. An
    // unmeasured object could not show the difference.
    ASSERT_EQ(measured.valid, 1);

    WIPersistStream* p = t.persist();
    ASSERT_EQ(p->InitNew(), 0);
    p->Release();

    // Every stored byte of the block is the default's, the metrics record
    // the one measured before.
    wr::WRTextPropertyBlock expected = wr::WRTextPropertyBlock::defaults();
    expected.metrics = measured;
    // Both blocks are written out and compared as bytes, which covers each stored field without
    // naming it. A field added to write() is then checked here as well, with no change to the
    // test.
    wr::Bytes want(wr::WRTextPropertyBlock::kSize, 0), have(wr::WRTextPropertyBlock::kSize, 0);
    expected.write(want, 0);
    t.text->GetPropertyBlock().write(have, 0);
    EXPECT_EQ(have, want);
    EXPECT_FALSE(t.text->GetText());
    EXPECT_EQ(t.text->GetProhibitCharsTop(), wr::DefaultProhibitCharsTop());
    EXPECT_EQ(t.text->GetProhibitCharsBottom(), wr::DefaultProhibitCharsBottom());
}

TEST_F(TextObject, ATextObjectMadeInTheBlockOfAReleasedOneStartsAfresh)
{
    GiveWindow();
    std::vector<uint8_t> fresh;
    {
        TextHolder t(site, kRect);
        fresh = Saved(t).data;
    }
    // Kept as an address for comparison only. The object behind it is released at the end of the
    // scope, so it must not be read through this pointer.
    const void* first = nullptr;
    {
        TextHolder t(site, kRect);
        first = t.text;
        ASSERT_EQ(t.putText(u"見積金額"), 0);
        ASSERT_EQ(t.put(101, KTVariant::ui4(0x123456)), 0);
        KTVariant set = KTVariant::str(av::allocString(u"ー"));
        ASSERT_EQ(t.put(317, set), 0);
        av::clearVariant(set);
        EXPECT_EQ(t.object->DoVerb(-3), 0);
        // Proves that the edits reach the record. If they did not, the equal records further down
        // would say nothing about old values leaking into the new object.
        ASSERT_NE(Saved(t).data, fresh);
    }
    TextHolder again(site, kRect);
    // The address is compared only where released blocks are kept. The checks after it apply
    // either way, since a new object must look fresh wherever its memory came from.
    if (wr::WRObjectBlocks::kKeeps) {
        EXPECT_EQ(static_cast<const void*>(again.text), first) << "the released object's block is taken again";
    }
    EXPECT_EQ(Saved(again).data, fresh);
    EXPECT_FALSE(again.text->GetText());
    EXPECT_FALSE(again.text->GetCharTable());
    EXPECT_FALSE(again.text->GetRowTable());
    EXPECT_EQ(again.text->GetTextMetrics().valid, 0);
    EXPECT_EQ(again.text->measureCount(), 0);
    EXPECT_FALSE(again.text->object().selected());

    // The number object, larger, takes no text block.
    const std::size_t kept = wr::WRText30::blocks().keptCount();
    KTClassId cls = kt::CLSID_WRNumber30;
    WIObject* number = nullptr;
    ASSERT_EQ(KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&number)), 0);
    EXPECT_EQ(wr::WRText30::blocks().keptCount(), kept);
    number->Release();
    EXPECT_EQ(wr::WRText30::blocks().keptCount(), kept);
}

// The same call is made twice on the same text. Only after member 301 is put to true does the text
// survive, so that switch alone decides.
TEST_F(TextObject, ClearDataKeepsALabelsText)
{
    TextHolder t(site, kRect);
    t.putText(u"件名");
    ASSERT_EQ(t.object->ClearData(), 0);
    EXPECT_EQ(t.textValue(), u"");
    t.putText(u"件名");
    t.put(301, KTVariant::boolean(-1));
    ASSERT_EQ(t.object->ClearData(), 0);
    EXPECT_EQ(t.textValue(), u"件名");
}

// ------------------------------------------------------------------ record

TEST_F(TextObject, ARecordOfAThreeCharacterTextHasItsPartsInOrder)
{
    // The window is needed for the last part of the record: without a measured character table
    // that entry would be empty.
    GiveWindow();
    TextHolder t(site, kRect);
    ASSERT_EQ(t.putText(u"ABC"), 0);
    ASSERT_TRUE(t.text->GetCharTable());
    const std::vector<uint8_t> rec = Saved(t).data;
    int32_t fontSize = 0;
    t.text->font().GetFontBlockSize(&fontSize);
    EXPECT_EQ(I32(rec, 0), 54);
    EXPECT_EQ(I32(rec, 14), 574);
    // The sum of the variable parts. The text takes 8 bytes (three characters and a zero, two
    // bytes each), the bottom set 44 (21 + 1 characters), the top set 104 (51 + 1), and the
    // character table 64, four records of 16 bytes, one more than the text has characters.
    EXPECT_EQ(I32(rec, 18), fontSize + 8 + 44 + 104 + 64);
    EXPECT_EQ(I32(rec, 46), 54);
    EXPECT_EQ(I32(rec, 50), 108);
    EXPECT_EQ(I32(rec, 54 + 10), 54) << "directory block size";
    // The directory starts at 54 with a 14-byte head, so its entries begin at 68. Each is an
    // offset and a size of four bytes, and five of them end at 108, where the property block
    // begins. Each part starts where the one before it ends, and the first lies right after the
    // 574 fixed bytes.
    struct Entry {
        std::size_t at;
        int32_t offset, size;
    } entries[] = {
        {68, 574, fontSize},
        {76, 574 + fontSize, 8},
        {84, 574 + fontSize + 8, 44},
        {92, 574 + fontSize + 8 + 44, 104},
        {100, 574 + fontSize + 8 + 44 + 104, 64},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(I32(rec, e.at), e.offset) << e.at;
        EXPECT_EQ(I32(rec, e.at + 4), e.size) << e.at;
    }
    // 108 plus 136 gives 244, the place where the border block's head is read next.
    EXPECT_EQ(I32(rec, 108), 136);
    EXPECT_EQ(I32(rec, 244), 0x00030001) << "border block head";
    EXPECT_EQ(rec.size(), std::size_t(574 + fontSize + 8 + 44 + 104 + 64));
}

TEST_F(TextObject, SaveThenLoadGivesTheSameObject)
{
    GiveWindow();
    TextHolder a(site, kRect);
    a.put(314, KTVariant::boolean(-1));
    a.put(309, KTVariant::ui4(2));
    a.put(312, KTVariant::length(500));
    a.put(404, KTVariant::ui4(0x123456));
    a.put(251, KTVariant::ui4(2));
    a.putFontName(u"ＭＳ ゴシック");
    ASSERT_EQ(a.putText(u"御見積書\r\n下記の通り"), 0);
    const std::vector<uint8_t> rec = Saved(a).data;

    site.window = 0;   // the copy lays out from what it loaded
    TextHolder b(site, kRect);
    ASSERT_EQ(Load(b, rec), 0);
    EXPECT_EQ(b.textValue(), u"御見積書\r\n下記の通り");
    EXPECT_EQ(b.text->font().name(), u"ＭＳ ゴシック");
    EXPECT_EQ(b.text->GetProhibitCharsTop(), a.text->GetProhibitCharsTop());
    EXPECT_EQ(b.text->GetPropertyBlock().textLayoutHorz, 2u);
    EXPECT_EQ(b.text->GetPropertyBlock().fontUnderlineColor, 0x123456u);
    EXPECT_EQ(b.text->GetPropertyBlock().border.type[0], 2u);
    ASSERT_TRUE(b.text->GetCharTable());
    // The tables are compared in their saved form, so exactly what a record would hold is checked.
    EXPECT_EQ(wr::SaveCharTable(*b.text->GetCharTable()), wr::SaveCharTable(*a.text->GetCharTable()));
    ASSERT_TRUE(b.text->GetRowTable()) << "valid metrics and a table: laid out without a window";
    EXPECT_EQ(b.text->GetRowTable()->rowCount(), 2);
    EXPECT_EQ(b.text->measureCount(), 0);
    // Saving the copy after its own layout must give the same bytes. Any value that loading or
    // laying out altered would show up here.
    EXPECT_EQ(Saved(b).data, rec);
}

TEST_F(TextObject, RecordsOfNewerWritersOrOtherSizesAreRefusedUnchanged)
{
    TextHolder a(site, kRect);
    a.putText(u"元");
    const std::vector<uint8_t> good = Saved(a).data;
    // Codes separate two kinds of refusal: -120 for a version, stamp or block size the reader does
    // not accept, and -9 for a part that does not fit. Position 80 is the size of the text part.
    // One character needs 4 bytes with its zero, so a size of 2 leaves no room for the zero, and
    // 100000 runs past the end.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        KTResult result;
    } cases[] = {
        {"stamp 2000-04-02", [](auto& b) { SetU16(b, 12, 2); }, -120},
        {"version 0x00030002", [](auto& b) { SetI32(b, 4, 0x00030002); }, -120},
        {"fixed size 575", [](auto& b) { SetI32(b, 14, 575); b.push_back(0); }, -120},
        {"directory of a newer writer", [](auto& b) { SetI32(b, 54, 0x00030002); }, -120},
        {"border block of another size", [](auto& b) { SetI32(b, 244 + 10, 191); }, -120},
        {"text part past the record", [](auto& b) { SetI32(b, 80, 100000); }, -9},
        {"text without its terminating zero", [](auto& b) { SetI32(b, 80, 2); }, -9},
    };
    for (const Case& c : cases) {
        TextHolder b(site, kRect);
        b.putText(u"前");
        std::vector<uint8_t> bad = good;
        c.change(bad);
        EXPECT_EQ(Load(b, bad), c.result) << c.what;
        // Only the -120 cases are held to leaving the old text in place. For -9 this test makes no
        // statement about the object's content.
        if (c.result == -120) {
            EXPECT_EQ(b.textValue(), u"前") << c.what;
        }
    }
}

TEST_F(TextObject, AnEmptySetEntryClearsTheSet)
{
    TextHolder a(site, kRect);
    std::vector<uint8_t> rec = Saved(a).data;
    // Positions 92 and 96 are the offset and size of the top set in the directory. Zero in both
    // means no set at all, and the default is not filled in. The bottom set has its own entry and
    // must stay.
    SetI32(rec, 92, 0);
    SetI32(rec, 96, 0);
    TextHolder b(site, kRect);
    ASSERT_EQ(Load(b, rec), 0);
    EXPECT_FALSE(b.text->GetProhibitCharsTop());
    EXPECT_TRUE(b.text->GetProhibitCharsBottom());
}

TEST_F(TextObject, ALoadedTableOfTheWrongSizeOrImplausibleMetricsAreMeasuredAnew)
{
    GiveWindow();
    TextHolder a(site, kRect);
    ASSERT_EQ(a.putText(u"ABCD"), 0);
    const std::vector<uint8_t> rec = Saved(a).data;
    // The metrics record lies 326 bytes into the property block, which itself starts at 108, so it
    // begins at 434.
    const std::size_t metricsAt = 108 + 326;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    } cases[] = {
        {"table one record short", [](auto& b) { SetI32(b, 104, I32(b, 104) - 16); }},
        {"resolution 0", [&](auto& b) { SetI32(b, metricsAt + 60, 0); }},
        {"row height 0", [&](auto& b) { SetI32(b, metricsAt + 4, 0); }},
        {"row height beyond any font", [&](auto& b) { SetI32(b, metricsAt + 4, 1 << 30); }},
    };
    // Unlike a broken part, these values do not fail the load: the stored layout is dropped and
    // the text measured once. Four characters give a table of 5 entries, so taking 16 bytes off
    // the stored size leaves one too few.
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = rec;
        c.change(bad);
        TextHolder b(site, kRect);
        ASSERT_EQ(Load(b, bad), 0) << c.what;
        EXPECT_EQ(b.text->measureCount(), 1) << c.what;
        ASSERT_TRUE(b.text->GetCharTable()) << c.what;
        EXPECT_EQ(b.text->GetCharTable()->size(), 5u) << c.what;
        EXPECT_EQ(b.text->GetTextMetrics().valid, 1) << c.what;
    }
}

TEST_F(TextObject, AnObjectWithoutTextWritesNoTextOrTable)
{
    TextHolder t(site, kRect);
    const std::vector<uint8_t> rec = Saved(t).data;
    int32_t fontSize = 0;
    t.text->font().GetFontBlockSize(&fontSize);
    // Offset and size are both zero for the text at 76 and the table at 100, and neither adds to
    // the sum at 18. The font and the two sets are still written.
    EXPECT_EQ(I32(rec, 76), 0);
    EXPECT_EQ(I32(rec, 80), 0);
    EXPECT_EQ(I32(rec, 100), 0);
    EXPECT_EQ(I32(rec, 104), 0);
    EXPECT_EQ(I32(rec, 18), fontSize + 44 + 104);
    uint32_t max = 0;
    WIPersistStream* p = t.persist();
    p->GetSizeMax(&max);
    p->Release();
    // The size announced beforehand is exact here, not just an upper bound.
    EXPECT_EQ(max, rec.size());
}

TEST_F(TextObject, AStoredLabelKeepsItsRowsWithoutAnyFont)
{
    // No window and no device: the rows come from the stored table and metrics.
    TextHolder t(site, KTRect{0, 0, 40 * kMm, 20 * kMm});
    const std::vector<uint8_t> rec = ReadHexFixture("text_label.hex");
    ASSERT_FALSE(rec.empty());
    ASSERT_EQ(Load(t, rec), 0);
    EXPECT_EQ(t.textValue(), u"御見積書\r\n下記の通り、御見積申し上げます。");
    EXPECT_TRUE(t.text->GetPropertyBlock().multiLine);
    ASSERT_TRUE(t.text->GetRowTable());
    EXPECT_EQ(t.text->GetRowTable()->rowCount(), 3);
    // The first row counts the four characters before the line break, and the break itself is not
    // included. The longer second paragraph then wraps, which makes three rows.
    EXPECT_EQ(t.text->GetRowTable()->rows[0].count, 4);
    EXPECT_EQ(t.text->measureCount(), 0);
    EXPECT_EQ(Saved(t).data, rec);
}

TEST_F(TextObject, MovingKeepsTheRowsAndResizingBreaksThemAgain)
{
    GiveWindow();
    TextHolder t(site, kRect);
    t.put(314, KTVariant::boolean(-1));
    ASSERT_EQ(t.putText(u"下記の通り御見積申し上げます。ご検討のほどよろしくお願い申し上げます。"), 0);
    const int rows = t.text->GetRowTable()->rowCount();
    const int64_t measured = t.text->measureCount();
    // Both edges shift by 5 mm, so the width stays at 50 mm and the old row breaks still fit.
    KTRect moved{kRect.left + 5 * kMm, kRect.top, kRect.right + 5 * kMm, kRect.bottom};
    ASSERT_EQ(t.object->SetObjectRect(&moved), 0);
    EXPECT_EQ(t.text->GetRowTable()->rowCount(), rows);
    // The layout's own rectangle still has the old left edge after the move, so code that uses it
    // must not take it for the object's present position.
    EXPECT_EQ(t.text->GetTextMetrics().rect.left, wr::UnitsToPixels(kRect.left, 300)) << "a move lays nothing out";
    KTRect wider{moved.left, moved.top, moved.right + 50 * kMm, moved.bottom};
    ASSERT_EQ(t.object->SetObjectRect(&wider), 0);
    // The width grows from 50 to 100 mm, so more characters fit in each row. The rows are broken
    // again from the widths already measured, and the measuring count stands still.
    EXPECT_LT(t.text->GetRowTable()->rowCount(), rows);
    EXPECT_EQ(t.text->measureCount(), measured) << "the characters keep their widths";
}

TEST_F(TextObject, CuttingTheTextDropsATableMeasuredForTheLongerText)
{
    GiveWindow();
    TextHolder t(site, kRect);
    t.put(314, KTVariant::boolean(-1));
    ASSERT_EQ(t.putText(u"AB\r\nCD"), 0);
    // The limit of 3 falls between the carriage return and the line feed. The table must then have
    // 4 entries, three characters and one more, in place of those measured for the longer text,
    // and the lone return at the end opens no second row.
    ASSERT_EQ(t.put(306, KTVariant::ui4(3)), 0);
    EXPECT_EQ(t.textValue(), u"AB\r");
    ASSERT_TRUE(t.text->GetCharTable());
    EXPECT_EQ(t.text->GetCharTable()->size(), 4u);
    EXPECT_EQ(t.text->GetRowTable()->rowCount(), 1);
}

namespace {

// The set a text answers for 316 (top) or 317 (bottom); "(none)" for no set.
std::u16string SetValue(TextHolder& t, int32_t id)
{
    KTVariant v;
    EXPECT_EQ(t.get(id, v), 0);
    // A missing set and an empty one are different answers, so the null pointer is tested before
    // the string is read.
    const std::u16string s = v.bstrVal ? Str(v) : u"(none)";
    av::clearVariant(v);
    return s;
}

// The string is allocated here and cleared after the put, whatever the result, so callers pass
// plain text and have nothing to free.
KTResult PutString(TextHolder& t, int32_t id, const std::u16string& s)
{
    KTVariant v = KTVariant::str(av::allocString(s));
    const KTResult r = t.put(id, v);
    av::clearVariant(v);
    return r;
}

} // namespace

TEST_F(TextObject, ProhibitedSetsComeBackFromTheirRecordAndStayEachObjectsOwn)
{
    const std::u16string top(wr::kDefaultProhibitCharsTop), bottom(wr::kDefaultProhibitCharsBottom);
    struct Case {
        const char* what;
        // No value means that the member is not put and keeps its default, while an empty string
        // is put as an empty set. That set must come back empty from the record, neither missing
        // nor replaced by the default.
        std::optional<std::u16string> putTop, putBottom;
    } cases[] = {
        {"the defaults", std::nullopt, std::nullopt},
        {"sets of its own", u"、。", u"（「"},
        {"a top set put equal to the default", top, std::nullopt},
        {"the default minus its last character", top.substr(0, top.size() - 1), bottom.substr(1)},
        {"empty sets", u"", u""},
    };
    for (const Case& c : cases) {
        TextHolder a(site, kRect);
        if (c.putTop) {
            ASSERT_EQ(PutString(a, 316, *c.putTop), 0) << c.what;
        }
        if (c.putBottom) {
            ASSERT_EQ(PutString(a, 317, *c.putBottom), 0) << c.what;
        }
        const std::u16string wantTop = c.putTop.value_or(top), wantBottom = c.putBottom.value_or(bottom);
        EXPECT_EQ(SetValue(a, 316), wantTop) << c.what;
        EXPECT_EQ(SetValue(a, 317), wantBottom) << c.what;
        const std::vector<uint8_t> rec = Saved(a).data;

        TextHolder b(site, kRect);
        ASSERT_EQ(Load(b, rec), 0) << c.what;
        EXPECT_EQ(SetValue(b, 316), wantTop) << c.what;
        EXPECT_EQ(SetValue(b, 317), wantBottom) << c.what;
        EXPECT_EQ(Saved(b).data, rec) << c.what;

        // Changing one object's sets leaves every other object's alone.
        ASSERT_EQ(PutString(b, 316, u"ー"), 0);
        ASSERT_EQ(PutString(b, 317, u"＄"), 0);
        EXPECT_EQ(SetValue(a, 316), wantTop) << c.what;
        EXPECT_EQ(SetValue(a, 317), wantBottom) << c.what;
        // Made after b was changed, so this object would show it if a put had written into the
        // default sets themselves.
        TextHolder fresh(site, kRect);
        EXPECT_EQ(SetValue(fresh, 316), top) << c.what;
        EXPECT_EQ(SetValue(fresh, 317), bottom) << c.what;
        EXPECT_EQ(SetValue(b, 316), u"ー") << c.what;
    }
}

TEST_F(TextObject, RecordsOfLongTextsLoadAsTheyWereSaved)
{
    // Records from under a page of bytes to several pages.
    for (const std::size_t units : {1u, 1500u, 1800u, 2100u, 9000u}) {
        std::u16string text;
        // The text runs through 80 consecutive characters from U+3042 on, with no line break, zero
        // or surrogate among them, so each unit is one whole character. The changing pattern makes
        // a lost or repeated stretch visible, which one repeated character would not.
        for (std::size_t i = 0; i < units; ++i)
            text.push_back(char16_t(u'あ' + i % 80));
        TextHolder a(site, kRect);
        ASSERT_EQ(a.putText(text), 0) << units;
        const std::vector<uint8_t> rec = Saved(a).data;
        // Two bytes per unit are the least the text can take, so this confirms that the record
        // really reaches the size the loop is after.
        ASSERT_GT(rec.size(), 2 * units) << units;

        TextHolder b(site, kRect);
        ASSERT_EQ(Load(b, rec), 0) << units;
        EXPECT_EQ(b.textValue(), text) << units;
        EXPECT_EQ(Saved(b).data, rec) << units;
        // Cut short, the record is refused whatever its length.
        std::vector<uint8_t> cut(rec.begin(), rec.end() - 1);
        TextHolder c(site, kRect);
        EXPECT_NE(Load(c, cut), 0) << units;
    }
}

// The drawn extent of a text grows by its widest finite border side (at most
// 1000 points), or by the handle margin when that is wider; sides that are
// not numbers, infinite or negative never count, whichever side they are on.
TEST_F(TextObject, DrawnExtentTakesTheWidestFiniteSide)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    constexpr int32_t m = 13855;   // the handle margin at one window unit per pixel
    struct Case {
        const char* what;
        float sides[4];
        int32_t grow;
    };
    // A point is 1/72 inch, about 352.78 units, and results are rounded: 20 points give 70556, 12
    // give 42333 and 1000 give 3527778. A side of 3.75 points is only about 13229 units, less than
    // the margin of 13855, so the margin wins there.
    const Case cases[] = {
        {"no border", {0, 0, 0, 0}, m},
        {"thin sides keep the margin", {2, 1, 0.5f, 3.75f}, m},
        {"the widest side counts, first", {20, 5, 0, 1}, 70556},
        {"the widest side counts, last", {0, 0, 0, 12}, 42333},
        {"not a number and infinities are passed over", {nan, 20, -inf, inf}, 70556},
        {"only such sides and negatives: the margin", {inf, nan, -5, -1}, m},
        {"wider than 1000 points counts as 1000", {5000, 0, 0, 0}, 3527778},
    };
    TextHolder t(site, kRect);
    // Left and right as well as top and bottom are swapped. The result must be the same as for
    // kRect, with its edges in the normal order.
    const KTRect reversed{kRect.right, kRect.bottom, kRect.left, kRect.top};
    for (const Case& c : cases) {
        // The widths are written straight into the block and not through a put, so values such as
        // infinity are certain to reach the extent calculation.
        std::copy(std::begin(c.sides), std::end(c.sides), t.text->propertyBlock().border.width);
        for (const KTRect& r : {kRect, reversed}) {
            KTRect out{};
            ASSERT_EQ(t.text->GetDrawExtent(&r, &out), 0) << c.what;
            EXPECT_EQ(out.left, kRect.left - c.grow) << c.what;
            EXPECT_EQ(out.top, kRect.top - c.grow) << c.what;
            EXPECT_EQ(out.right, kRect.right + c.grow) << c.what;
            EXPECT_EQ(out.bottom, kRect.bottom + c.grow) << c.what;
        }
    }
}
