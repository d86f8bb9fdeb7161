// The number object through its interfaces: member names, the puts of the
// picture, the value and the value as text, what they show and tell the
// site, the defaults, ClearData, and its record.
#include "HexFixture.h"
#include "TextTestSupport.h"
#include "WindowHandles.h"
#include "WRNumber30.h"
#include "WRPropertyCatalogue.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace av = ob::automation;
using wr::WRNumber30;

namespace {

constexpr int32_t kMm = 10000;
const KTRect kRect{10 * kMm, 10 * kMm, 60 * kMm, 20 * kMm};

// A number object on a site, made as the engine makes it.
struct NumberHolder {
    // The one reference the holder owns. The number pointer beside it is borrowed and stays valid
    // only as long as this reference is held.
    WIObject* object = nullptr;
    WRNumber30* number = nullptr;

    // Brings the object up in a fixed order: create, attach the site, initialise as new, then set
    // the rectangle. The site must outlive the holder, which keeps using it through the object.
    NumberHolder(FakeSite& site, KTRect rect)
    {
        KTClassId cls = kt::CLSID_WRNumber30;
        EXPECT_EQ(KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&object)), 0);
        WIDispatch* d = nullptr;
        // Asking for the class id yields the implementation itself. The result is received as a
        // WIDispatch pointer and then cast down, so that the compiler can adjust the address;
        // reading the void pointer directly as WRNumber30 would skip that step.
        object->QueryInterface(&kt::CLSID_WRNumber30, reinterpret_cast<void**>(&d));
        number = static_cast<WRNumber30*>(d);
        // Gives back the reference from the query at once, so the destructor has just one to
        // release.
        d->Release();
        object->SetSite(&site);
        WIPersistStream* p = persist();
        p->InitNew();
        p->Release();
        object->SetObjectRect(&rect);
    }
    // Releases the reference from the constructor. Copying is deleted because two holders would
    // release the same one.
    ~NumberHolder() { object->Release(); }
    NumberHolder(const NumberHolder&) = delete;
    NumberHolder& operator=(const NumberHolder&) = delete;

    // The query adds a reference, so every caller must release the pointer it gets.
    WIPersistStream* persist()
    {
        WIPersistStream* p = nullptr;
        object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&p));
        return p;
    }
    // Puts a property the way a script would, through Invoke with one argument. The argument list
    // points at the local variant, so it is valid only during the call, and the caller still has
    // to clear any string in v.
    KTResult put(int32_t id, KTVariant v)
    {
        KTArgList args{&v, 1};
        KTVariant result = KTVariant::empty();
        return number->Invoke(id, av::INVOKE_PROPERTYPUT, &args, &result);
    }
    // The result is kept aside so that the allocated string is freed whether the put is accepted
    // or refused.
    KTResult putString(int32_t id, const std::u16string& s)
    {
        KTVariant v = KTVariant::str(av::allocString(s));
        const KTResult r = put(id, v);
        av::clearVariant(v);
        return r;
    }
    KTResult putFormat(const std::u16string& s) { return putString(398, s); }
    // Builds a double variant by hand, because property 399 takes that type only: an integer
    // variant is answered with -7.
    KTResult putNumber(double x)
    {
        KTVariant v = KTVariant::empty();
        v.vt = av::VT_R8;
        v.dblVal = x;
        return put(399, v);
    }
    // Empties out before the call, since callers pass a variant that has not been set. A failed
    // get therefore leaves an empty variant and not stray content.
    KTResult get(int32_t id, KTVariant& out)
    {
        KTArgList none{nullptr, 0};
        out = KTVariant::empty();
        return number->Invoke(id, av::INVOKE_PROPERTYGET, &none, &out);
    }
    // A string property; "(none)" for an absent string.
    std::u16string getString(int32_t id)
    {
        // A failed get and a value of another type both give "(error)", which keeps them apart
        // from an absent string and from an empty one.
        KTVariant v;
        if (get(id, v) != 0 || v.vt != av::VT_BSTR)
            return u"(error)";
        // The characters are copied out first, because clearing the variant frees the string.
        std::u16string s = v.bstrVal ? av::toU16(v.bstrVal) : u"(none)";
        av::clearVariant(v);
        return s;
    }
    std::u16string text() { return getString(300); }
    // Checks the type as well as reading the number, so a property that came back as text or
    // integer fails the test that asked.
    double value()
    {
        KTVariant v;
        get(399, v);
        EXPECT_EQ(v.vt, av::VT_R8);
        return v.dblVal;
    }
};

// Base of the object tests. Holders are locals of the test bodies, so they are gone before the
// site and the window they refer to are destroyed.
struct NumberObject : ::testing::Test {
    FakeSite site;
    std::unique_ptr<QWidget> window;

    // Runs once before the first test of the suite, as Qt needs an application object before a
    // QWidget can be made.
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override { site.converts = false; }
    // A window the site shows the report on: texts are laid out at once.
    void GiveWindow()
    {
        window = std::make_unique<QWidget>();
        site.window = ob::window::HandleOf(window.get());
    }
    // Drops what the site has recorded so far, so that later checks on changes and repaints see
    // only the puts that follow.
    void Forget()
    {
        site.changed.clear();
        site.invalidated.clear();
    }
};

// Writes the record into a memory stream and returns it by value; the tests then read or patch its
// bytes. A failed save is reported here but still returns the stream.
MemoryStream Saved(NumberHolder& n)
{
    MemoryStream out;
    WIPersistStream* p = n.persist();
    EXPECT_EQ(p->Save(&out), 0);
    p->Release();
    return out;
}

// Hands the result back instead of checking it, because several tests expect a refusal. The stream
// lives only for this call.
KTResult Load(NumberHolder& n, const std::vector<uint8_t>& bytes)
{
    MemoryStream in(bytes);
    WIPersistStream* p = n.persist();
    const KTResult r = p->Load(&in);
    p->Release();
    return r;
}

// Reads four bytes, lowest first: 4E 02 00 00 is 0x24E, or 590. The bytes are widened to unsigned
// before shifting, so a high top byte does not overflow a signed type. There is no bounds check; o
// + 4 must lie within the record.
int32_t I32(const std::vector<uint8_t>& b, std::size_t o)
{
    return int32_t(uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24);
}

// The inverse of I32, used to patch a saved record in place: 574 is stored as 3E 02 00 00. The
// vector is not extended, so the four bytes must already exist.
void SetI32(std::vector<uint8_t>& b, std::size_t o, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[o + std::size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

// Starts at the highest byte and shifts down to the lowest, because the record stores the low byte
// first. The eight bytes are gathered as an integer and then reinterpreted, which keeps the exact
// bit pattern of the double.
double F64(const std::vector<uint8_t>& b, std::size_t o)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | b[o + std::size_t(i)];
    return std::bit_cast<double>(bits);
}

} // namespace

// ------------------------------------------------------------------ names and defaults

TEST_F(NumberObject, MemberNames)
{
    NumberHolder n(site, kRect);
    // Names refused with -6 must leave the id at 0. Names match by case, so "number" fails where
    // "Number" gives 399. "Text" has no name here although the text can still be read by its id,
    // 300.
    struct Case {
        const char16_t* name;
        KTResult result;
        int32_t id;
    } cases[] = {
        {u"Number", 0, 399},         {u"Format", 0, 398},          {u"Text", -6, 0},
        {u"AllowWordWrap", -6, 0},   {u"ProhibitCharsTop", -6, 0}, {u"ProhibitCharsBottom", -6, 0},
        {u"RowEndAdjust", -6, 0},    {u"AllowProhibitTop", -6, 0}, {u"AllowProhibitBottom", -6, 0},
        {u"MaxChars", 0, 318},       {u"Label", 0, 301},           {u"Right Margin", 0, 4},
        {u"number", -6, 0},
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        EXPECT_EQ(n.number->GetMemberId(c.name, &id), c.result) << QString::fromStdU16String(c.name).toStdString();
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(NumberObject, DefaultsDifferFromTheTextsWhereTheyShould)
{
    NumberHolder n(site, kRect);
    const wr::WRTextPropertyBlock& b = n.number->GetPropertyBlock();
    EXPECT_EQ(b.textLayoutHorz, 1u);
    EXPECT_EQ(b.rowEndAdjust, 1u);
    EXPECT_EQ(b.allowProhibitTop, 1u);
    EXPECT_EQ(b.allowProhibitBottom, 1u);
    EXPECT_EQ(b.allowWordWrap, 1u);
    EXPECT_EQ(b.leftMargin, 5300);
    EXPECT_FALSE(n.number->GetProhibitCharsTop());
    EXPECT_FALSE(n.number->GetProhibitCharsBottom());
    EXPECT_EQ(n.getString(398), u"(none)");
    EXPECT_EQ(n.value(), 0.0);
    EXPECT_EQ(n.text(), u"(none)") << "0 without a picture formats to nothing";
    // Property 400 gives the value as plain text without going through the picture, so it reads
    // "0" while the shown text is absent.
    EXPECT_EQ(n.getString(400), u"0");
    KTVariant v;
    // Ids 316 and 315 are refused on reading as well; a number does not offer these text settings.
    EXPECT_EQ(n.get(316, v), -6);
    EXPECT_EQ(n.get(315, v), -6);
}

// ------------------------------------------------------------------ puts

TEST_F(NumberObject, FormatAndNumberMakeTheText)
{
    NumberHolder n(site, kRect);
    // The value is put before any picture and the picture after it, which shows that either put
    // formats the text anew.
    ASSERT_EQ(n.putNumber(1234567), 0);
    EXPECT_EQ(n.text(), u"1234567") << "no picture: the value as it is";
    ASSERT_EQ(n.putFormat(u"#,##0"), 0);
    EXPECT_EQ(n.text(), u"1,234,567") << "the default style";
    struct Case {
        const char16_t* picture;
        double value;
        const char16_t* text;
    } cases[] = {
        {u"A#,##0.00", 1234.5, u"1,234.50"},
        {u"AY#,##0", 1500, u"\\1,500"},     // drawn as the yen sign in Japanese fonts
        {u"Y#,##0", 1500, u"¥1,500"},
        {u"A#,##0;A(#,##0)", -1234, u"(1,234)"},
        {u"A#,##0", -0.4, u"0"},
        {u"K1#Y", 1234, u"一千二百三十四円"},
        {u"A#", 0, u"(none)"},
    };
    // The picture is put while the value of the previous row is still set, so the text is checked
    // only after both puts. The picture must read back exactly as it was written.
    for (const Case& c : cases) {
        ASSERT_EQ(n.putFormat(c.picture), 0);
        ASSERT_EQ(n.putNumber(c.value), 0);
        EXPECT_EQ(n.text(), std::u16string(c.text)) << QString::fromStdU16String(c.picture).toStdString();
        EXPECT_EQ(n.getString(398), std::u16string(c.picture));
    }
}

TEST_F(NumberObject, ARefusedPictureKeepsTheOldPictureAndText)
{
    // With a window present the text is laid out as soon as it changes, which makes measureCount a
    // witness for any new formatting.
    GiveWindow();
    NumberHolder n(site, kRect);
    ASSERT_EQ(n.putFormat(u"A#,##0"), 0);
    ASSERT_EQ(n.putNumber(1234.5), 0);
    ASSERT_EQ(n.text(), u"1,235");
    Forget();
    // Taken before the refused puts and compared after the repeated picture, so the count covers
    // both: neither may lay out the text again.
    const int64_t measured = n.number->measureCount();
    // The formatter answers -20502 for this picture and the object turns that into -7, its code
    // for an unacceptable value.
    EXPECT_EQ(n.putFormat(u"A#,###0"), -7) << "a bad picture";
    EXPECT_EQ(n.putFormat(u"A(((((((((((((((((#"), -20505) << "other formatter codes pass unchanged";
    EXPECT_EQ(n.getString(398), u"A#,##0");
    EXPECT_EQ(n.text(), u"1,235");
    EXPECT_EQ(n.put(398, KTVariant::i4(3)), -7);
    EXPECT_TRUE(site.changed.empty());

    ASSERT_EQ(n.putFormat(u"A#,##0"), 0) << "the same picture again";
    EXPECT_EQ(n.number->measureCount(), measured) << "is not formatted again";
    // The list holds a single 398, from the repeated picture. The refused puts before it must have
    // told the site nothing.
    EXPECT_EQ(site.changed, std::vector<int32_t>{398});
    EXPECT_FALSE(site.invalidated.empty()) << "but repaints";

    // An empty picture is stored as no picture, so it reads back as an absent string and the text
    // returns to the unrounded value.
    ASSERT_EQ(n.putFormat(u""), 0) << "an empty picture";
    EXPECT_EQ(n.getString(398), u"(none)");
    EXPECT_EQ(n.text(), u"1234.5");
}

TEST_F(NumberObject, TheSameValueAgainNotifiesButNeitherFormatsNorRepaints)
{
    GiveWindow();
    NumberHolder n(site, kRect);
    ASSERT_EQ(n.putFormat(u"A#,##0.0"), 0);
    Forget();
    ASSERT_EQ(n.putNumber(1234.5), 0);
    EXPECT_EQ(n.text(), u"1,234.5");
    EXPECT_EQ(site.changed, std::vector<int32_t>{399});
    EXPECT_FALSE(site.invalidated.empty());
    // The row table and valid metrics show that the first put finished its layout, so the count
    // taken next is a settled one.
    ASSERT_TRUE(n.number->GetRowTable());
    EXPECT_EQ(n.number->GetTextMetrics().valid, 1);
    const int64_t measured = n.number->measureCount();
    // Cleared again so that the repeated put is judged alone: the site hears of 399 once more, but
    // there is no repaint and no new measuring.
    Forget();
    ASSERT_EQ(n.putNumber(1234.5), 0);
    EXPECT_EQ(site.changed, std::vector<int32_t>{399});
    EXPECT_TRUE(site.invalidated.empty());
    EXPECT_EQ(n.number->measureCount(), measured);
}

TEST_F(NumberObject, ValuesThatAreNotFiniteOrNotDoublesAreRefused)
{
    NumberHolder n(site, kRect);
    ASSERT_EQ(n.putFormat(u"A#,##0"), 0);
    ASSERT_EQ(n.putNumber(42), 0);
    // The formatter would show these values as "inf" or "nan", so the object must refuse them
    // before storing. The earlier 42 has to survive in both value and text.
    for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(n.putNumber(x), -7) << x;
        EXPECT_EQ(n.value(), 42.0);
        EXPECT_EQ(n.text(), u"42");
    }
    EXPECT_EQ(n.put(399, KTVariant::i4(7)), -7);
    EXPECT_EQ(n.value(), 42.0);
}

TEST_F(NumberObject, NumberAsTextTakesOnlyTheCanonicalForm)
{
    NumberHolder n(site, kRect);
    ASSERT_EQ(n.putFormat(u"A#,##0.00"), 0);
    // Trailing zeros are accepted, so "12.50" stores 12.5 and "0.0" stores 0. Refused are an
    // exponent, a plus sign, spaces, group commas, full-width digits and "-0", though many number
    // parsers would take some of them.
    struct Case {
        const char16_t* text;
        KTResult result;
        double value; // stored on success
    } cases[] = {
        {u"12.50", 0, 12.5},   {u"10.00", 0, 10},     {u"7", 0, 7},          {u"-0.25", 0, -0.25},
        {u"3.14159", 0, 3.14159}, {u"0.0", 0, 0},     {u"1e5", -7, 0},       {u"+5", -7, 0},
        {u" 5", -7, 0},        {u"1,000", -7, 0},     {u"12.5e0", -7, 0},    {u"", -7, 0},
        {u"inf", -7, 0},       {u"-inf", -7, 0},      {u"nan", -7, 0},       {u".", -7, 0},
        {u"-0", -7, 0},        {u"5 ", -7, 0},        {u"１２", -7, 0},
    };
    for (const Case& c : cases) {
        // Sets 99 before each row, so that a refused text shows as an unchanged value and an
        // accepted "0.0" shows as a real change to 0.
        ASSERT_EQ(n.putNumber(99), 0);
        EXPECT_EQ(n.putString(400, c.text), c.result) << QString::fromStdU16String(c.text).toStdString();
        EXPECT_EQ(n.value(), c.result == 0 ? c.value : 99.0) << QString::fromStdU16String(c.text).toStdString();
    }
    ASSERT_EQ(n.putString(400, u"12.50"), 0);
    EXPECT_EQ(n.text(), u"12.50");
    // Reading 400 back gives the shortest form, 12.5, while the text shown follows the picture and
    // keeps two decimals.
    EXPECT_EQ(n.getString(400), u"12.5");
    Forget();
    ASSERT_EQ(n.putString(400, u"12.5"), 0) << "the same value";
    // The site is told of 400, the property that was put, and not of 399, even though both stand
    // for the same value.
    EXPECT_EQ(site.changed, std::vector<int32_t>{400});
    EXPECT_EQ(n.put(400, KTVariant::i4(5)), -7);
}

TEST_F(NumberObject, TheTextIsNeverSetDirectly)
{
    NumberHolder n(site, kRect);
    ASSERT_EQ(n.putFormat(u"A0.0"), 0);
    ASSERT_EQ(n.putNumber(9.96), 0);
    Forget();
    // The text follows from picture and value, so putting it is refused with -6 and the formatted
    // 10.0 stays, with 9.96 carried into a new digit.
    EXPECT_EQ(n.putString(300, u"手書き"), -6);
    EXPECT_EQ(n.text(), u"10.0");
    EXPECT_EQ(n.put(315, KTVariant::ui4(0)), -6);
    EXPECT_EQ(n.putString(316, u"。"), -6);
    EXPECT_EQ(n.put(319, KTVariant::ui4(0)), -6);
    EXPECT_TRUE(site.changed.empty());
    ASSERT_EQ(n.put(318, KTVariant::ui4(3)), 0) << "MaxChars stays";
}

TEST_F(NumberObject, ClearDataShowsTheFormattedZeroUnlessALabel)
{
    NumberHolder n(site, kRect);
    ASSERT_EQ(n.putFormat(u"A#,##0"), 0);
    ASSERT_EQ(n.putNumber(1500), 0);
    Forget();
    // Clearing stores 0 and runs it through the picture, so "A#,##0" shows "0". The site is told
    // of 399 as if the value had been put.
    ASSERT_EQ(n.object->ClearData(), 0);
    EXPECT_EQ(n.value(), 0.0);
    EXPECT_EQ(n.text(), u"0");
    EXPECT_EQ(site.changed, std::vector<int32_t>{399});
    ASSERT_EQ(n.putNumber(1500), 0);
    // Marks the object as a label; -1 is the automation form of true. ClearData must then succeed
    // and still leave 1,500 standing.
    ASSERT_EQ(n.put(301, KTVariant::boolean(-1)), 0);
    ASSERT_EQ(n.object->ClearData(), 0);
    EXPECT_EQ(n.text(), u"1,500");
}

// ------------------------------------------------------------------ record

TEST_F(NumberObject, RecordHasTheNumbersLayout)
{
    // The window is needed for the character table, which is saved as a part of its own and whose
    // size is checked below.
    GiveWindow();
    NumberHolder n(site, kRect);
    ASSERT_EQ(n.putFormat(u"A#,##0"), 0);
    ASSERT_EQ(n.putNumber(-1234.5), 0);
    ASSERT_EQ(n.text(), u"-1,235");
    ASSERT_TRUE(n.number->GetCharTable());
    const std::vector<uint8_t> rec = Saved(n).data;
    // Asked of the object, because the size of the font block is not fixed by this test and the
    // later parts are placed behind it.
    int32_t fontSize = 0;
    n.number->font().GetFontBlockSize(&fontSize);
    // Both "-1,235" and "A#,##0" have six UTF-16 units, so each part is 2 * 6 bytes plus 2 for the
    // terminator, 14 in all. The table has 16 bytes per unit, terminator included: 14 / 2 * 16 =
    // 112.
    const int32_t textSize = 2 * 6 + 2, formatSize = 2 * 6 + 2, tableSize = (textSize / 2) * 16;
    EXPECT_EQ(I32(rec, 14), 590) << "fixed size";
    EXPECT_EQ(I32(rec, 18), fontSize + textSize + formatSize + tableSize);
    EXPECT_EQ(I32(rec, 46), 54);
    EXPECT_EQ(I32(rec, 50), 116) << "property block";
    EXPECT_EQ(I32(rec, 54 + 10), 62) << "directory block size";
    // The directory starts at 54 and has 14 bytes before its six pairs of offset and size: 14 + 6
    // * 8 = 62, which ends at 116 where the property block begins. Absent parts have 0 for both.
    // The table comes last in the data although its entry stands before that of the format.
    struct Entry {
        std::size_t at;
        int32_t offset, size;
    } entries[] = {
        {68, 590, fontSize},
        {76, 590 + fontSize, textSize},
        {84, 0, 0},
        {92, 0, 0},
        {100, 590 + fontSize + textSize + formatSize, tableSize},
        {108, 590 + fontSize + textSize, formatSize},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(I32(rec, e.at), e.offset) << e.at;
        EXPECT_EQ(I32(rec, e.at + 4), e.size) << e.at;
    }
    // The property block opens with its own size, and 116 + 136 = 252 is where the border block
    // starts.
    EXPECT_EQ(I32(rec, 116), 136);
    EXPECT_EQ(I32(rec, 252), 0x00030001) << "border block head";
    // The value fills the last eight bytes of the fixed part, 582 to 589, just ahead of the font.
    EXPECT_EQ(F64(rec, 582), -1234.5);
    EXPECT_EQ(rec.size(), std::size_t(590 + fontSize + textSize + formatSize + tableSize));
}

TEST_F(NumberObject, SaveThenLoadKeepsPictureValueAndText)
{
    GiveWindow();
    NumberHolder a(site, kRect);
    ASSERT_EQ(a.putFormat(u"ZY#,##0;Z(#,##0)'円'"), 0);
    ASSERT_EQ(a.putNumber(-98765), 0);
    ASSERT_EQ(a.put(101, KTVariant::ui4(0xFF)), 0);
    const std::vector<uint8_t> rec = Saved(a).data;

    // Takes the window away before the second object is made, so picture, value and text have to
    // come back without a layout on a window.
    site.window = 0;
    NumberHolder b(site, kRect);
    ASSERT_EQ(Load(b, rec), 0);
    EXPECT_EQ(b.getString(398), u"ZY#,##0;Z(#,##0)'円'");
    EXPECT_EQ(b.value(), -98765.0);
    EXPECT_EQ(b.text(), u"(９８，７６５)円");
    EXPECT_EQ(b.number->GetPropertyBlock().foreColor, 0xFFu);
    EXPECT_EQ(b.number->GetPropertyBlock().textLayoutHorz, 1u);
}

TEST_F(NumberObject, ALoadedRecordWithoutTextFormatsTheStoredNumber)
{
    NumberHolder a(site, kRect);
    ASSERT_EQ(a.putFormat(u"A#,##0'個'"), 0);
    ASSERT_EQ(a.putNumber(2500), 0);
    std::vector<uint8_t> rec = Saved(a).data;
    // Clears offset and size of the text entry, which marks the part as absent. The loader must
    // then build the text from the stored 2500 and the picture.
    SetI32(rec, 76, 0);
    SetI32(rec, 80, 0);

    NumberHolder b(site, kRect);
    ASSERT_EQ(Load(b, rec), 0);
    EXPECT_EQ(b.text(), u"2,500個");
}

TEST_F(NumberObject, ALoadedRecordKeepsNoProhibitedSets)
{
    // A text record's sets, placed into a number record, are not taken.
    NumberHolder a(site, kRect);
    ASSERT_EQ(a.putFormat(u"A0"), 0);
    ASSERT_EQ(a.putNumber(5), 0);
    std::vector<uint8_t> rec = Saved(a).data;
    // Points the entry of a prohibited set at the bytes of the format part. The range is a valid
    // string inside the record, so the load succeeds, and the set must be missing because numbers
    // do not take it.
    const int32_t formatAt = I32(rec, 108), formatSize = I32(rec, 112);
    SetI32(rec, 84, formatAt);
    SetI32(rec, 88, formatSize);

    NumberHolder b(site, kRect);
    ASSERT_EQ(Load(b, rec), 0);
    EXPECT_FALSE(b.number->GetProhibitCharsBottom());
    EXPECT_EQ(b.text(), u"5");
}

TEST_F(NumberObject, RecordsOfOtherLayoutsAreRefused)
{
    NumberHolder a(site, kRect);
    ASSERT_EQ(a.putNumber(5), 0);
    const std::vector<uint8_t> good = Saved(a).data;
    // Each row changes one field of a good record. The smaller directory size follows from the
    // layout: 14 + 5 * 8 = 54 in place of 62.
    struct Case {
        const char* what;
        std::size_t at;
        int32_t value;
        KTResult result;
    } cases[] = {
        {"the text's fixed size", 14, 574, -120},
        {"a directory of five parts", 54 + 10, 54, -120},
        {"a format part without offset", 108, 0, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        SetI32(bad, c.at, c.value);
        // The saved object had no picture, so a zero offset alone would just mean an absent part.
        // Giving it a size of 4 makes the entry contradictory, which is answered with -1 and not
        // with the layout code -120.
        if (c.at == 108)
            SetI32(bad, 112, 4);
        NumberHolder b(site, kRect);
        EXPECT_EQ(Load(b, bad), c.result) << c.what;
    }
    // A text record is not a number record.
    TextHolder t(site, kRect);
    t.putText(u"5");
    MemoryStream text;
    WIPersistStream* p = t.persist();
    ASSERT_EQ(p->Save(&text), 0);
    p->Release();
    NumberHolder b(site, kRect);
    EXPECT_EQ(Load(b, text.data), -120);
}

TEST_F(NumberObject, AStoredRecordLoadsAndIsMeasuredAgain)
{
    GiveWindow();
    NumberHolder n(site, {0, 0, 40 * kMm, 8 * kMm});
    const std::vector<uint8_t> rec = ReadHexFixture("number_amount.hex");
    // Stops here if the fixture yields no bytes; otherwise the failure would look like a refused
    // load.
    ASSERT_FALSE(rec.empty());
    ASSERT_EQ(Load(n, rec), 0);
    EXPECT_EQ(n.getString(398), u"AY#,##0;AY(#,##0);'－'");
    EXPECT_EQ(n.value(), 1234567.0);
    EXPECT_EQ(n.text(), u"\\1,234,567");
    // Loading on a site with a window measures the text afresh instead of relying on the stored
    // table.
    EXPECT_GT(n.number->measureCount(), 0);
    ASSERT_TRUE(n.number->GetRowTable());
    EXPECT_EQ(n.number->GetRowTable()->rowCount(), 1);
    // Saving must reproduce the fixture byte for byte, so the fresh measurements have to equal the
    // stored ones and no field may be lost or reordered on the way through.
    EXPECT_EQ(Saved(n).data, rec);
}
