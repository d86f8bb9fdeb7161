// Object collections: names, paths, positions, renaming, stacking, copies,
// the wrapper's members and its site.
#include <algorithm>
#include <string_view>

#include "EngineHelpers.h"
#include "EngineTestSupport.h"

using namespace kttest;

namespace {

// Exercises the object collections in a report's layers: objects are created, named, found,
// stacked, copied and deleted, and some are saved and read back. ObjectsFixture gives each test a
// new engine with one report; layer picks a collection, and Find sends a path search, checks its
// code and hands back the variant. Wrapper members are reached by number through Get, Put and
// Call, while functions such as RenameObject and FindObjectByName are called on the collection
// directly. Generated names depend on what a collection has numbered before, so tests that compare
// numbers begin with an unused layer or report.
struct ObjectsFixture : ::testing::Test {
    EngineHolder h;
    KTReport30* report = nullptr;
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs with a null
        // report.
        ASSERT_EQ(h.engine->CreateReport(&report), 0);
    }
    KTObjects30& layer(int n) { return LayerObjects(report, n); }
    // A null parent searches from the top level. The variant is returned after a failed search
    // too, since callers check that pdispVal stayed null.
    KTVariant Find(KTObjects30& objects, KTObject30* parent, const std::u16string& path, KTResult expected)
    {
        KTVariant v{};
        EXPECT_EQ(Call(&objects, 18001, {KTVariant::dispatch(parent), Str(path)}, &v), expected) << std::string(path.begin(), path.end());
        return v;
    }
};

// In the default unit of 0.01 mm the largest edge is 50 mm, far inside the two-metre limit, so
// creation does not fail because of it.
const KTRect kRect{1000, 2000, 5000, 3000};

// The top-level list of `objects` holds `names` in the order of their units,
// unsigned, and each is found by its name.
void ExpectTopLevelInUnitOrder(KTObjects30& objects, const std::vector<std::u16string>& names)
{
    std::vector<std::u16string> expected = names;
    // char16_t compares as unsigned, so the standard sort gives the expected order independently
    // of the collection's own comparison.
    std::sort(expected.begin(), expected.end(),
              [](const std::u16string& a, const std::u16string& b) { return std::u16string_view(a) < b; });
    std::vector<KTObject30*> list;
    // Order 1 asks for the list by name.
    ASSERT_EQ(objects.GetObjectList(nullptr, 1, &list), 0);
    std::vector<std::u16string> got;
    for (auto* o : list)
        got.push_back(o->name);
    EXPECT_EQ(got, expected);
    for (const auto& n : names) {
        KTObject30* found = nullptr;
        // A search that finds nothing also returns 0, so the pointer has to be checked as well as
        // the code.
        EXPECT_EQ(objects.FindObjectByName(n, nullptr, &found), 0);
        EXPECT_TRUE(found && found->name == n);
    }
}

} // namespace

TEST_F(ObjectsFixture, GeneratedNamesRunOnAcrossDeletions)
{
    auto& objects = layer(1);
    KTObject30* a = NewText(objects, nullptr, kRect);
    KTObject30* b = NewText(objects, nullptr, kRect);
    KTObject30* c = NewText(objects, nullptr, kRect);
    EXPECT_EQ(a->name, u"KtText0");
    EXPECT_EQ(b->name, u"KtText1");
    EXPECT_EQ(c->name, u"KtText2");
    EXPECT_EQ(Call(b, 19001, {}), 0);
    // The number of a deleted object is not given out again. Numbering by live count would also go
    // wrong: two objects are left, and KtText2 is still taken.
    EXPECT_EQ(NewText(objects, nullptr, kRect)->name, u"KtText3");
    EXPECT_EQ(objects.topCount(), 3u);
}

// Each object is named after its own class, however the classes alternate,
// at the top level and inside a frame, and again once the collection has
// been emptied and is filled anew.
TEST_F(ObjectsFixture, GeneratedNamesFollowEachObjectsClass)
{
    auto& objects = layer(1);
    // Cuts the trailing digits off a generated name. For KtText12 the last non-digit is at index
    // 5, so the first six units, KtText, are returned.
    const auto className = [](const std::u16string& name) {
        const size_t digits = name.find_last_not_of(u"0123456789");
        EXPECT_LT(digits + 1, name.size()) << "no number in a generated name";
        return name.substr(0, digits + 1);
    };
    // The second round fills the same collection after ClearObjects. Only the class part of a name
    // is compared, so the test does not depend on where the numbers go on.
    for (int round = 0; round < 2; ++round) {
        struct Made {
            KTObject30* object;
            const char16_t* expected;
        };
        KTObject30* frame = NewFrame(objects, nullptr, kRect);
        // A braced list is evaluated from left to right, so the objects are created in the order
        // written: frames and texts alternate, and two of them go inside the first frame.
        const Made made[] = {
            {frame, u"KtFrame"},
            {NewText(objects, nullptr, kRect), u"KtText"},
            {NewFrame(objects, nullptr, kRect), u"KtFrame"},
            {NewText(objects, frame, kRect), u"KtText"},
            {NewFrame(objects, frame, kRect), u"KtFrame"},
            {NewText(objects, nullptr, kRect), u"KtText"},
        };
        for (const Made& m : made) {
            ASSERT_NE(m.object, nullptr);
            EXPECT_EQ(className(m.object->name), m.expected) << "round " << round;
        }
        // made[4] is the frame inside the first frame, so its path is both names joined by a dot.
        EXPECT_EQ(objects.GetObjectPath(made[4].object), frame->name + u"." + made[4].object->name);
        ASSERT_EQ(objects.ClearObjects(), 0);
        ASSERT_EQ(objects.topCount(), 0u);
    }
}

TEST_F(ObjectsFixture, PathsFindChildrenOfFrames)
{
    auto& objects = layer(2);
    KTObject30* frame = NewFrame(objects, nullptr, kRect);
    ASSERT_EQ(objects.RenameObject(frame, u"L2F01"), 0);
    KTObject30* child = NewText(objects, frame, kRect);
    ASSERT_EQ(objects.RenameObject(child, u"KtText1"), 0);
    // the next generated name inside the frame skips the one already taken
    KTObject30* next = NewText(objects, frame, kRect);
    EXPECT_EQ(next->name, u"KtText2");

    // The same child is found by its full path from the top level and by its bare name when the
    // frame is passed as the parent.
    EXPECT_EQ(Find(objects, nullptr, u"L2F01.KtText1", 0).pdispVal, child);
    EXPECT_EQ(Find(objects, frame, u"KtText1", 0).pdispVal, child);
    // Three misses: a path that ends in a dot has no last name, case must match, and a child's
    // bare name is not looked for inside frames when the search starts at the top.
    EXPECT_EQ(Find(objects, nullptr, u"L2F01.", -10308).pdispVal, nullptr);
    EXPECT_EQ(Find(objects, nullptr, u"l2f01", -10308).pdispVal, nullptr);
    EXPECT_EQ(Find(objects, nullptr, u"KtText1", -10308).pdispVal, nullptr);
    EXPECT_EQ(objects.GetObjectPath(child), u"L2F01.KtText1");

    // an object of another layer is not a parent here
    KTObject30* elsewhere = NewFrame(layer(3), nullptr, kRect);
    Find(objects, elsewhere, u"KtText1", -7);
    // a plain object cannot hold children
    KTObject30* none = nullptr;
    // A text object as the parent answers -10305; a parent from another layer answers -7.
    EXPECT_EQ(objects.NewObject(child, kt::CLSID_WRText30, kRect, false, &none), -10305);
    KTVariant v{};
    // Member 18007 counts the children of the given parent, here child and next.
    EXPECT_EQ(Call(&objects, 18007, {KTVariant::dispatch(frame)}, &v), 0);
    EXPECT_EQ(v.uiVal, 2);
}

TEST_F(ObjectsFixture, NamesSortByUnitsAndCaseMatters)
{
    auto& objects = layer(1);
    for (const char16_t* n : {u"text", u"Text", u"TextA", u"B"}) {
        KTObject30* o = NewText(objects, nullptr, kRect);
        ASSERT_EQ(objects.RenameObject(o, n), 0);
    }
    std::vector<KTObject30*> list;
    ASSERT_EQ(objects.GetObjectList(nullptr, 1, &list), 0);
    std::vector<std::u16string> names;
    for (auto* o : list)
        names.push_back(o->name);
    // Capitals have smaller units than small letters, so B (0x42) and T (0x54) come before t
    // (0x74), and Text comes before TextA because a prefix sorts ahead of the longer name.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"B", u"Text", u"TextA", u"text"}));
    // An order value the list does not know is refused instead of falling back to one of the
    // others.
    EXPECT_EQ(objects.GetObjectList(nullptr, 3, &list), -7);
}

// Names are kept and searched in the order of their units, unsigned,
// wherever in the name they differ and whatever their lengths.
TEST_F(ObjectsFixture, NameOrderHoldsForLongAndWideNames)
{
    auto& objects = layer(1);
    // The names differ at the first unit, at the sixteenth, or only in length. Compared as signed
    // numbers, \x9053 and \xD842 would move ahead of the letters; unsigned they come last. The
    // unit \x0001 puts KtText1\x0001 right after KtText1 and before KtText10.
    const std::vector<std::u16string> names = {
        u"KtText10", u"KtText1", u"KtText100", u"KtTextA", u"KtText\xFF01", u"KtTexu", u"Kt",
        u"KtText1\x0001", u"ABCDEFGH", u"ABCDEFGI", u"ABCDEFG", u"ABCDEFGHIJKLMNOQ", u"ABCDEFGHIJKLMNOP",
        u"\xD842\xDFB7", u"\x9053\x8DEF", u"a"};
    for (const auto& n : names) {
        KTObject30* o = NewText(objects, nullptr, kRect);
        ASSERT_EQ(objects.RenameObject(o, n), 0);
    }
    ExpectTopLevelInUnitOrder(objects, names);
    // Each missing name is close to a stored one: a prefix of it, one unit longer, or different in
    // the last unit only. A search that compared just the common length would wrongly find
    // something.
    for (const std::u16string missing : {u"ABCDEFGHIJKLMNO", u"KtText", u"KtText1\x0002", u"ABCDEFGHI"}) {
        KTObject30* found = nullptr;
        // The direct search reports a miss as 0 with a null pointer, unlike member 18001, which
        // answers -10308.
        EXPECT_EQ(objects.FindObjectByName(missing, nullptr, &found), 0);
        EXPECT_EQ(found, nullptr);
    }
}

// Names that differ in one unit's high byte only, or in two units of the
// same group of four at once, still sort by the first unit that differs.
TEST_F(ObjectsFixture, NameOrderFollowsTheFirstDifferingUnit)
{
    auto& objects = layer(1);
    // By value the third units sort 0x0140, 0x0141, 0x0142, 0x0241. Comparing the bytes as a
    // little-endian machine stores them would put 0x0241 ahead of 0x0142. The \xFFFF after \x0140
    // must not matter, since the unit before it already decides. Some literals are split because a
    // hex escape would otherwise swallow the letters c, d and e that follow it.
    const std::vector<std::u16string> names = {
        u"Ab\x0141" u"cd", u"Ab\x0241" u"cd", u"Ab\x0142" u"cd", u"Ab\x0141" u"ce", u"Ab\x0140\xFFFF",
        u"Ab\x0241\x0001", u"AbCDEFG\x8000", u"AbCDEFG\x0080", u"AbCDEFG\x8001" u"X", u"AbCD",
        u"AbCDEFGH\x0100", u"AbCDEFGH\x0001"};
    for (const auto& n : names)
        ASSERT_EQ(objects.RenameObject(NewText(objects, nullptr, kRect), n), 0);
    ExpectTopLevelInUnitOrder(objects, names);
}

TEST_F(ObjectsFixture, ItemCountsFromTheBottomOfTheStack)
{
    auto& objects = layer(1);
    KTObject30* a = NewText(objects, nullptr, kRect);
    KTObject30* b = NewText(objects, nullptr, kRect);
    KTVariant v{};
    // Positions count from 1, and a, created first, lies at the bottom.
    EXPECT_EQ(Call(&objects, 18015, {KTVariant::dispatch(nullptr), KTVariant::ui4(1)}, &v), 0);
    EXPECT_EQ(v.pdispVal, a);
    // Two objects exist, so position 3 is a miss with -10308, while 0 is no position at all and
    // answers -7.
    EXPECT_EQ(Call(&objects, 18015, {KTVariant::dispatch(nullptr), KTVariant::ui4(3)}, &v), -10308);
    EXPECT_EQ(Call(&objects, 18015, {KTVariant::dispatch(nullptr), KTVariant::ui4(0)}, &v), -7);

    // to the top: last in stacking order; a single object stays where it is
    EXPECT_EQ(Call(a, 19003, {KTVariant::i2(1)}), 0);
    // The stacking list runs from bottom to top, so its back is the topmost object.
    EXPECT_EQ(objects.top().stacking.back(), a);
    // 1 moves to the top and -1 to the bottom; 2 is outside that range and answers -8.
    EXPECT_EQ(Call(a, 19003, {KTVariant::i2(2)}), -8);
    EXPECT_EQ(Call(a, 19003, {KTVariant::i2(-1)}), 0);
    EXPECT_EQ(objects.top().stacking.front(), a);
    EXPECT_EQ(objects.top().stacking.back(), b);
}

TEST_F(ObjectsFixture, RenamingKeepsNamesUniqueAmongSiblings)
{
    auto& objects = layer(1);
    KTObject30* a = NewText(objects, nullptr, kRect);
    KTObject30* b = NewText(objects, nullptr, kRect);
    // Giving an object the name it already has succeeds, so the check for duplicates must not
    // count the object itself.
    EXPECT_EQ(Put(a, 9002, Str(u"KtText0")), 0);
    EXPECT_EQ(Put(a, 9002, Str(u"KtText1")), -10304);
    // A refused rename leaves the old name in place.
    EXPECT_EQ(a->name, u"KtText0");
    // The dot separates the names in a path, so a name that contains one could not be found again;
    // it is refused with the same code as an empty name.
    EXPECT_EQ(Put(a, 9002, Str(u"a.b")), -10306);
    EXPECT_EQ(Put(a, 9002, Str(u"")), -10306);
    // A name of 65 units is refused as a bad argument with -7, not with the -10306 of a malformed
    // name.
    EXPECT_EQ(Put(a, 9002, Str(std::u16string(65, u'x'))), -7);
    EXPECT_EQ(Put(b, 9002, Str(u"合計金額")), 0);
    EXPECT_EQ(GetText(b, 9002), u"合計金額");
    // The search has to know the new name at once, so a rename must update the name index and not
    // just the field.
    EXPECT_EQ(Find(objects, nullptr, u"合計金額", 0).pdispVal, b);
}

TEST_F(ObjectsFixture, EdgesAreCheckedAgainstTwoMetres)
{
    auto& objects = layer(1);
    KTObject30* a = NewText(objects, nullptr, kRect);
    struct Case { int32_t member, value; KTResult expected; };
    // The limit itself is allowed: 200000 hundredths of a millimetre are 2000 mm, and one more
    // answers -8. The largest 32-bit value must be refused too and not wrap around in the
    // conversion. The 123 put into 9004 is read back below.
    const Case cases[] = {
        {9005, 200001, -8}, {9005, 200000, 0}, {9005, -200000, 0}, {9007, -200001, -8},
        {9004, 123, 0},     {9006, 2147483647, -8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Put(a, c.member, KTVariant::length(c.value)), c.expected) << c.member << " " << c.value;
    KTVariant v{};
    ASSERT_EQ(Get(a, 9004, &v), 0);
    EXPECT_EQ(v.vt, VT_LENGTH);
    EXPECT_EQ(v.lVal, 123);
    // An edge is accepted only as a length variant; a plain integer of the same size answers -7.
    EXPECT_EQ(Put(a, 9004, KTVariant::i4(1)), -7);

    KTObject30* none = nullptr;
    const size_t before = objects.topCount();
    // The right edge of 300000 is past the limit, so creation fails with -8 and the collection
    // keeps its old count.
    EXPECT_EQ(objects.NewObject(nullptr, kt::CLSID_WRText30, KTRect{0, 0, 300000, 10}, false, &none), -8);
    EXPECT_EQ(objects.topCount(), before);
}

// The two-metre limit holds in every unit of the report: an edge just
// inside it is taken, one just past it refused, whichever edge it is.
TEST_F(ObjectsFixture, EdgeLimitHoldsInEveryUnit)
{
    // The limit is 20 000 000 internal units. In thousandths of an inch one more step gives 78741
    // * 254 = 20 000 214, which is past it. At 10 cpi, 787401 * 25.4 is about 19 999 985 and the
    // next step about 20 000 011. At 6 lpi, 472440 * 42.333 is about 19 999 960. Without a grid a
    // user unit counts as one internal unit.
    struct Case { const char* what; uint16_t unit, lpi, cpi; int32_t across, down; };
    // across: the largest column edge inside the limit; down: the same for rows
    const Case cases[] = {
        {"0.01 mm", 1, 0, 0, 200000, 200000},
        {"0.001 inch", 2, 0, 0, 78740, 78740},          // 78740 * 254 = 19 999 960
        {"grid cells", 3, 6, 10, 787401, 472440},       // 25.4 and 42.33 per cell
        {"no grid", 3, 0, 0, 20000000, 20000000},
    };
    auto& objects = layer(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unit and grid have to be set before the objects are made, because an edge is judged in
        // the unit in force at its creation.
        objects.SetUnit(c.unit);
        objects.SetGrid(c.lpi, c.cpi);
        // Taken anew for each unit, since the objects accepted under the earlier units stay in the
        // same collection.
        const size_t before = objects.topCount();
        struct Try { KTRect rect; KTResult expected; };
        // The first rectangle puts all four edges exactly on the limit. Each of the others moves
        // one edge past it, and the last two use the 32-bit extremes, whose product with a unit
        // factor such as 254 no longer fits in 32 bits.
        const Try tries[] = {
            {{-c.across, -c.down, c.across, c.down}, 0},
            {{c.across + 1, 0, 0, 0}, -8},
            {{0, 0, -c.across - 1, 0}, -8},
            {{0, c.down + 1, 0, 0}, -8},
            {{0, 0, 0, -c.down - 1}, -8},
            {{INT32_MIN, 0, 0, 0}, -8},
            {{0, 0, 0, INT32_MAX}, -8},
        };
        size_t made = 0;
        for (const Try& t : tries) {
            KTObject30* o = nullptr;
            EXPECT_EQ(objects.NewObject(nullptr, kt::CLSID_WRText30, t.rect, false, &o), t.expected)
                << t.rect.left << "," << t.rect.top << "," << t.rect.right << "," << t.rect.bottom;
            // A refused creation must leave the pointer null as well as return the code.
            EXPECT_EQ(o != nullptr, t.expected == 0);
            made += o ? 1 : 0;
        }
        // Only accepted objects may be counted; a refused one must not stay behind in the
        // collection.
        EXPECT_EQ(objects.topCount(), before + made);
    }
}

// The site converts a rectangle in place as well as into another one, in
// the report's unit.
TEST_F(ObjectsFixture, SiteConvertsRectanglesInPlace)
{
    auto& objects = layer(1);
    KTObject30* a = NewText(objects, nullptr, kRect);
    WIContainer* site = nullptr;
    ASSERT_EQ(a->geometry()->GetSite(reinterpret_cast<void**>(&site)), 0);
    struct Case { uint16_t unit, lpi, cpi; KTRect internal, user; };
    // Halves round away from zero. In unit 1, 149 / 100 gives 1, 150 / 100 gives 2 and -150 / 100
    // gives -2. In unit 2, 127 / 254 is one half and gives 1, while 126 / 254 gives 0. In unit 3,
    // 25400 across at 10 cpi and 42333 down at 6 lpi both give 1000.
    const Case cases[] = {
        {1, 0, 0, {149, 150, -150, -20000000}, {1, 2, -2, -200000}},
        {2, 0, 0, {254, 127, -127, 126}, {1, 1, -1, 0}},
        {3, 6, 10, {25400, 42333, 0, 0}, {1000, 1000, 0, 0}},
    };
    for (const Case& c : cases) {
        objects.SetUnit(c.unit);
        objects.SetGrid(c.lpi, c.cpi);
        // The conversion into apart has to come first, because the second call overwrites its own
        // source.
        KTRect r = c.internal, apart{};
        ASSERT_EQ(site->ConvertRect(&r, &apart, kt::CONVERT_TO_SITE), 0);
        ASSERT_EQ(site->ConvertRect(&r, &r, kt::CONVERT_TO_SITE), 0);
        for (const KTRect& got : {r, apart}) {
            EXPECT_EQ(got.left, c.user.left) << "unit " << c.unit;
            EXPECT_EQ(got.top, c.user.top) << "unit " << c.unit;
            EXPECT_EQ(got.right, c.user.right) << "unit " << c.unit;
            EXPECT_EQ(got.bottom, c.user.bottom) << "unit " << c.unit;
        }
        KTRect back = c.user;
        ASSERT_EQ(site->ConvertRect(&back, &back, kt::CONVERT_TO_INTERNAL), 0);
        KTRect expected{};
        // The way back is compared with the direct conversion and not with c.internal, since
        // rounding loses detail: 149 becomes 1, and 1 becomes 100.
        kt::engine::ConvertRectUnits(false, c.unit, c.lpi, c.cpi, c.user, &expected);
        EXPECT_EQ(back.left, expected.left) << "unit " << c.unit;
        EXPECT_EQ(back.top, expected.top) << "unit " << c.unit;
        EXPECT_EQ(back.right, expected.right) << "unit " << c.unit;
        EXPECT_EQ(back.bottom, expected.bottom) << "unit " << c.unit;
    }
}

TEST_F(ObjectsFixture, WrapperMembersAndTheLibraryObject)
{
    auto& objects = layer(1);
    KTObject30* a = NewText(objects, nullptr, kRect);
    KTVariant v{};
    // A non-zero boolean is stored as 1, so the 5 does not come back.
    EXPECT_EQ(Put(a, 9003, KTVariant::boolean(5)), 0);
    ASSERT_EQ(Get(a, 9003, &v), 0);
    EXPECT_EQ(v.boolVal, 1);
    EXPECT_EQ(Put(a, 9009, KTVariant::i4(-42)), 0);
    ASSERT_EQ(Get(a, 9009, &v), 0);
    EXPECT_EQ(v.lVal, -42);
    // Member 9001 hands out the library object inside the wrapper. Text put into its member 300
    // reads back unchanged, but the wrapper does not let the object itself be replaced and answers
    // -6.
    ASSERT_EQ(Get(a, 9001, &v), 0);
    ASSERT_EQ(v.vt, VT_DISPATCH);
    EXPECT_EQ(Put(v.pdispVal, 300, Str(u"¥1,234")), 0);
    EXPECT_EQ(GetText(v.pdispVal, 300), u"¥1,234");
    EXPECT_EQ(Put(a, 9001, KTVariant::i4(0)), -6);
    EXPECT_EQ(Get(a, 9100, &v), -6);
    // The method takes no argument; a surplus one is refused with -7 before it can close the
    // object, which is still used below.
    EXPECT_EQ(Call(a, 19001, {KTVariant::i4(1)}), -7);

    void* p = nullptr;
    ASSERT_EQ(a->QueryInterface(&kt::IID_KIFrameContainer, &p), 0);
    EXPECT_NE(p, nullptr);
    h.engine->Release();
    // Asked for the collection's class id, an object returns the collection that holds it.
    ASSERT_EQ(a->QueryInterface(&kt::CLSID_KTObjects30, &p), 0);
    EXPECT_EQ(p, &objects);

    // the site converts with the report's unit (1: hundredths of a millimetre)
    WIContainer* site = nullptr;
    ASSERT_EQ(a->geometry()->GetSite(reinterpret_cast<void**>(&site)), 0);
    KTRect in{149, 150, -150, 0}, out{};
    ASSERT_EQ(site->ConvertRect(&in, &out, 1), 0);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.top, 2);
    EXPECT_EQ(out.right, -2);
    // A conversion mode the site does not know is refused with -7.
    EXPECT_EQ(site->ConvertRect(&in, &out, 3), -7);
}

TEST_F(ObjectsFixture, CopyingAFrameCopiesItsChildren)
{
    auto& objects = layer(2);
    KTObject30* frame = NewFrame(objects, nullptr, kRect);
    KTObject30* c1 = NewText(objects, frame, kRect);
    KTObject30* c2 = NewText(objects, frame, KTRect{10, 20, 30, 40});
    // Names of their own make it visible that copied children keep theirs, while the copied frame
    // needs a new one because the source is still its sibling.
    ASSERT_EQ(objects.RenameObject(c1, u"Name"), 0);
    ASSERT_EQ(objects.RenameObject(c2, u"Amount"), 0);
    // The text lives in the library object and not in the wrapper, so finding it in the copy shows
    // that the library object's content was copied as well.
    ASSERT_EQ(Put(c2->libraryObject(), 300, Str(u"1,500")), 0);
    KTVariant copy{};
    ASSERT_EQ(Call(&objects, 18003, {KTVariant::dispatch(nullptr), KTVariant::dispatch(frame)}, &copy), 0);
    auto* f2 = static_cast<KTObject30*>(copy.pdispVal);
    EXPECT_NE(f2->name, frame->name);
    // The children must also keep their stacking order: Name below Amount.
    ASSERT_EQ(f2->children.stacking.size(), 2u);
    EXPECT_EQ(f2->children.stacking[0]->name, u"Name");
    EXPECT_EQ(f2->children.stacking[1]->name, u"Amount");
    EXPECT_EQ(GetText(f2->children.stacking[1]->libraryObject(), 300), u"1,500");
    KTRect r{};
    ASSERT_EQ(f2->children.stacking[1]->GetRect(&r), 0);
    EXPECT_EQ(r.right, 30);

    // copying into a plain object is refused; moving a frame into itself too
    EXPECT_EQ(Call(&objects, 18003, {KTVariant::dispatch(c1), KTVariant::dispatch(frame)}), -7);
    // A move deletes its source, so a frame moved into itself would lose the very target it was
    // put in.
    EXPECT_EQ(Call(&objects, 18004, {KTVariant::dispatch(frame), KTVariant::dispatch(frame)}), -7);
    // moving deletes the source
    ASSERT_EQ(Call(&objects, 18004, {KTVariant::dispatch(f2), KTVariant::dispatch(c1)}, &copy), 0);
    // c1 has left frame, which keeps c2, and has joined the two children f2 already had.
    EXPECT_EQ(frame->children.stacking.size(), 1u);
    EXPECT_EQ(f2->children.stacking.size(), 3u);
}

TEST_F(ObjectsFixture, DeletedObjectsAreNoLongerAcceptedAndNothingLeaks)
{
    // The library counts its objects for the whole process, so the test compares with a starting
    // value and not with zero.
    const int before = LibraryLiveObjects();
    auto& objects = layer(1);
    KTObject30* frame = NewFrame(objects, nullptr, kRect);
    NewText(objects, frame, kRect);
    NewText(objects, frame, kRect);
    EXPECT_EQ(LibraryLiveObjects(), before + 3);
    ASSERT_EQ(Call(frame, 19001, {}), 0);
    // Closing the frame gives back all three library objects, its two children included.
    EXPECT_EQ(LibraryLiveObjects(), before);
    // the stale handle misses the lookup instead of being read
    EXPECT_EQ(Call(&objects, 18007, {KTVariant::dispatch(frame)}), -7);
    EXPECT_EQ(Call(&objects, 18003, {KTVariant::dispatch(nullptr), KTVariant::dispatch(frame)}), -7);
    NewText(objects, nullptr, kRect);
    KTVariant v{};
    // Member 15004 clears the report's objects but not the report: the same collection is still
    // there and counts zero.
    EXPECT_EQ(Call(report, 15004, {}, &v), 0);
    EXPECT_EQ(objects.topCount(), 0u);
    EXPECT_EQ(LibraryLiveObjects(), before);
}

namespace {

// Listens for changes to objects. Each event id is logged, and for 20012 the layer number and the
// changed member are picked out of its arguments.
struct SiteSink final : KIDispatch {
    std::vector<int32_t> events;
    std::vector<int32_t> members; // the member id argument of 20012
    std::vector<uint16_t> layers;
    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        *out = nullptr;
        if (*iid != kt::IID_KTEngineEvents)
            return -2;
        *out = static_cast<KIDispatch*>(this);
        return 0;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult GetTypeInfo(KIUnknown**) override { return -2; }
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -2; }
    KTResult Invoke(int32_t member, int32_t, KTArgList* args, KTVariant*) override
    {
        events.push_back(member);
        // The count is checked before the second and fourth argument are read, so a shorter list
        // is logged in events only.
        if (member == 20012 && args && args->count == 4) {
            layers.push_back(args->args[1].uiVal);
            members.push_back(args->args[3].lVal);
        }
        return 0;
    }
};

} // namespace

TEST_F(ObjectsFixture, SiteEventsAreHeldBackWhileAnObjectLoads)
{
    SiteSink sink;
    void* p = nullptr;
    ASSERT_EQ(h.engine->QueryInterface(&kt::IID_KIConnectionPointContainer, &p), 0);
    KIConnectionPoint* point = nullptr;
    ASSERT_EQ(static_cast<KIConnectionPointContainer*>(p)->FindConnectionPoint(&kt::IID_KTEngineEvents, &point), 0);
    int32_t cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), 0);
    // Both references can go once Advise has succeeded; the connection itself stays, as the events
    // recorded below show.
    point->Release();
    static_cast<KIConnectionPointContainer*>(p)->Release();

    KTObject30* a = NewText(layer(2), nullptr, kRect);
    ASSERT_EQ(Put(a, 9002, Str(u"Total")), 0);
    ASSERT_EQ(Put(a, 9003, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Put(a, 9005, KTVariant::length(10)), 0);
    // One event for each put, in the order of the puts. Creating the object adds none, or the list
    // would not start with 9002.
    EXPECT_EQ(sink.members, (std::vector<int32_t>{9002, 9003, 9005}));
    EXPECT_EQ(sink.layers, (std::vector<uint16_t>{2, 2, 2}));

    const QString folder = Scratch("site-events");
    ASSERT_EQ(report->SaveToFile(U16(folder + "/e.v30").c_str(), false, 0), 0);
    sink.events.clear();
    // The lists now hold only what the load and the put after it cause; layers is not looked at
    // again.
    sink.members.clear();
    KTReport30* loaded = nullptr;
    ASSERT_EQ(h.engine->LoadReport(U16(folder + "/e.v30").c_str(), &loaded), 0);
    EXPECT_TRUE(sink.events.empty()); // the object's notification while loading is held back
    KTObject30* total = nullptr;
    ASSERT_EQ(LayerObjects(loaded, 2).FindObjectByName(u"Total", nullptr, &total), 0);
    ASSERT_NE(total, nullptr);
    // The put goes straight to the library object, past the wrapper, and still arrives as 20012
    // with member 300. Events are therefore held back only during the load.
    ASSERT_EQ(Put(total->libraryObject(), 300, Str(u"x")), 0);
    EXPECT_EQ(sink.members, std::vector<int32_t>{300});
}

// Generated names pass over every name taken among the top-level objects,
// however that name came: renamed to, read from a file, or left by objects
// of another class; a name that only looks alike ("KtText04") is no clash.
TEST_F(ObjectsFixture, GeneratedNamesPassOverNamesTakenByRenamingOrLoading)
{
    struct Case {
        const char* label;
        std::vector<std::u16string> taken; // the names the first objects are given
        std::vector<std::u16string> next;  // names generated after them
    };
    // Twenty-five digits do not fit in a 64-bit integer, so reading the number at the end of this
    // name must not overflow or disturb the numbering.
    const std::u16string longDigits = u"Box" + std::u16string(25, u'9');
    // Each object uses up a number when it is created, even if it is renamed at once. In "ahead"
    // the only object was KtText0 before it became KtText4, so 1, 2 and 3 follow and 4 is skipped.
    // In "behind and ahead" two objects used 0 and 1, and 2 is taken, so the next name is KtText3.
    // In "look-alike" neither KtText04 nor KtBox3 blocks KtText3 or KtText4.
    const Case cases[] = {
        {"ahead", {u"KtText4"}, {u"KtText1", u"KtText2", u"KtText3", u"KtText5"}},
        {"behind and ahead", {u"KtText0", u"KtText2"}, {u"KtText3", u"KtText4"}},
        {"look-alike", {u"KtText04", u"KtBox3"}, {u"KtText2", u"KtText3", u"KtText4"}},
        {"long digits", {longDigits, u"KtText3"}, {u"KtText2", u"KtText4"}},
        {"wide name", {u"見積3", u"KtText2"}, {u"KtText3"}},
    };
    const QString folder = Scratch("generated-names");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new report for each case, because the numbering of a used collection would run on from
        // the case before.
        KTReport30* fresh = nullptr;
        ASSERT_EQ(h.engine->CreateReport(&fresh), 0);
        auto& objects = LayerObjects(fresh, 1);
        for (const std::u16string& name : c.taken)
            ASSERT_EQ(objects.RenameObject(NewText(objects, nullptr, kRect), name), 0);
        std::vector<std::u16string> made;
        for (size_t i = 0; i < c.next.size(); ++i)
            made.push_back(NewText(objects, nullptr, kRect)->name);
        EXPECT_EQ(made, c.next);

        // The same objects read back from a file generate the same names
        // after them as the objects created one by one under generated
        // names and then renamed.
        const QString file = folder + "/" + c.label + ".v30";
        // Built again from the start, since fresh has already generated further names and its
        // numbering has moved on.
        KTReport30* saved = nullptr;
        ASSERT_EQ(h.engine->CreateReport(&saved), 0);
        auto& original = LayerObjects(saved, 1);
        for (const std::u16string& name : c.taken)
            ASSERT_EQ(original.RenameObject(NewText(original, nullptr, kRect), name), 0);
        ASSERT_EQ(saved->SaveToFile(U16(file).c_str(), false, 0), 0);
        KTReport30* loaded = nullptr;
        ASSERT_EQ(h.engine->LoadReport(U16(file).c_str(), &loaded), 0);
        auto& read = LayerObjects(loaded, 1);
        // Both collections grow by one object in each pass, so the names compared are the ones
        // each side generates at the same step.
        for (size_t i = 0; i < c.next.size(); ++i)
            EXPECT_EQ(NewText(read, nullptr, kRect)->name, NewText(original, nullptr, kRect)->name);
    }
}

// A name read from a file that an earlier object's generated name had to
// pass over moves the numbering on: "KtText1" is read first, so the second
// object, "Total", is numbered past it and the next new one is KtText3.
TEST_F(ObjectsFixture, NamesReadFromAFileMoveTheNumberingOnAsWhenRenamed)
{
    auto& objects = layer(1);
    ASSERT_EQ(objects.RenameObject(NewText(objects, nullptr, kRect), u"KtText1"), 0);
    ASSERT_EQ(objects.RenameObject(NewText(objects, nullptr, kRect), u"Total"), 0);
    const QString file = Scratch("numbering") + "/n.v30";
    ASSERT_EQ(report->SaveToFile(U16(file).c_str(), false, 0), 0);
    KTReport30* loaded = nullptr;
    ASSERT_EQ(h.engine->LoadReport(U16(file).c_str(), &loaded), 0);
    auto& read = LayerObjects(loaded, 1);
    // When the names were first given, the first object used 0 and the second had to pass over the
    // taken KtText1 and used 2. A load that merely counted its two objects would go on with
    // KtText2 here.
    EXPECT_EQ(NewText(read, nullptr, kRect)->name, u"KtText3");
    KTObject30* total = nullptr;
    ASSERT_EQ(read.FindObjectByName(u"Total", nullptr, &total), 0);
    EXPECT_NE(total, nullptr);
}

// Names given in any order, by renaming and by reading them back from a
// file, end up in name order and are each found again.
TEST_F(ObjectsFixture, NamesGivenInAnyOrderStayInNameOrder)
{
    // The numbers are not padded, so name order differs from numeric order: Text10 comes before
    // Text2.
    auto numbered = [](const char16_t* stem, std::initializer_list<int> numbers) {
        std::vector<std::u16string> out;
        for (int n : numbers)
            out.push_back(stem + QString::number(n).toStdU16String());
        return out;
    };
    struct Case {
        const char* label;
        std::vector<std::u16string> names;
    };
    // The orders make a new name land at the end, at the front and in between, and also next to
    // its own prefixes, such as Text between Tex and Text1.
    const Case cases[] = {
        {"ascending", {u"A", u"B", u"BB", u"C", u"見積"}},
        {"descending", {u"見積", u"C", u"BB", u"B", u"A"}},
        {"numbered", numbered(u"Text", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 21, 100, 13})},
        {"interleaved", {u"M", u"A", u"N", u"B", u"O", u"C", u"MA", u"AM"}},
        {"prefixes", {u"Text1", u"Text", u"Text10", u"Tex", u"Text2", u"Text12"}},
    };
    const QString folder = Scratch("name-order");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share names such as A and B, and names must be unique among siblings, so each
        // case gets its own report.
        KTReport30* fresh = nullptr;
        ASSERT_EQ(h.engine->CreateReport(&fresh), 0);
        auto& objects = LayerObjects(fresh, 1);
        for (const std::u16string& name : c.names)
            ASSERT_EQ(objects.RenameObject(NewText(objects, nullptr, kRect), name), 0);
        const QString file = folder + "/" + c.label + ".v30";
        ASSERT_EQ(fresh->SaveToFile(U16(file).c_str(), false, 0), 0);
        KTReport30* loaded = nullptr;
        ASSERT_EQ(h.engine->LoadReport(U16(file).c_str(), &loaded), 0);
        std::vector<std::u16string> sorted = c.names;
        std::sort(sorted.begin(), sorted.end());
        // The list filled by renaming and the one read from the file must pass the same checks.
        for (KTObjects30* list : {&objects, &LayerObjects(loaded, 1)}) {
            std::vector<std::u16string> inOrder;
            // Reads the name index itself, so a wrong order shows even where a search would still
            // happen to succeed.
            for (KTObject30* o : list->top().byName)
                inOrder.push_back(o->name);
            EXPECT_EQ(inOrder, sorted);
            for (const std::u16string& name : c.names) {
                KTObject30* found = nullptr;
                ASSERT_EQ(list->FindObjectByName(name, nullptr, &found), 0);
                ASSERT_NE(found, nullptr);
                EXPECT_EQ(found->name, name);
            }
        }
    }
}

// Freed wrappers' blocks are kept and given to the next wrappers: a block
// handed out twice would make two objects share one wrapper, and a field
// left from the block's last wrapper would show in the new one.
TEST_F(ObjectsFixture, WrappersMadeInFreedBlocksStartAtDefaultsAndStayApart)
{
    constexpr int kObjects = 300; // more than the blocks kept
    {
        EngineHolder second; // its report and every wrapper go with it
        KTReport30* other = nullptr;
        ASSERT_EQ(second.engine->CreateReport(&other), 0);
        auto& objects = LayerObjects(other, 1);
        for (int i = 0; i < kObjects; ++i) {
            KTObject30* o = NewText(objects, nullptr, kRect);
            ASSERT_NE(o, nullptr);
            // These three settings all differ from the defaults of true, 0 and not selected, so a
            // value left over in a reused block can be noticed.
            ASSERT_EQ(Put(o, 9003, KTVariant::boolean(0)), 0);
            ASSERT_EQ(Put(o, 9009, KTVariant::i4(-7)), 0);
            ASSERT_EQ(o->Select(true), 0);
        }
    }
    // Read after the inner scope has destroyed the second engine; of its 300 wrappers at most 256
    // blocks may be kept.
    const size_t kept = KTObject30::keptBlocksForTesting();
    EXPECT_LE(kept, 256u);

    auto& objects = layer(1);
    std::vector<KTObject30*> made;
    for (int i = 0; i < kObjects; ++i) {
        KTObject30* o = NewText(objects, nullptr, kRect);
        ASSERT_NE(o, nullptr);
        KTVariant v{};
        ASSERT_EQ(Get(o, 9003, &v), 0);
        // A new wrapper has to start with 1, 0 and not selected, whether its block is new or used
        // before.
        EXPECT_EQ(v.boolVal, 1) << i;
        ASSERT_EQ(Get(o, 9009, &v), 0);
        EXPECT_EQ(v.lVal, 0) << i;
        EXPECT_FALSE(o->IsSelected()) << i;
        EXPECT_EQ(o->name, u"KtText" + U16(QString::number(i)));
        // Each object gets its own number. If two shared one wrapper, the later put would
        // overwrite the earlier value, and the last loop would find it.
        ASSERT_EQ(Put(o, 9009, KTVariant::i4(i)), 0);
        made.push_back(o);
    }
    // New wrappers draw on the kept blocks, so making them must not raise the number kept.
    EXPECT_LE(KTObject30::keptBlocksForTesting(), kept);
    // Sorting a copy brings equal pointers next to each other, while made keeps the order of
    // creation for the loop below.
    std::vector<KTObject30*> sorted = made;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Runs only after all the objects exist, so that damage done by a later creation to an earlier
    // wrapper is seen as well.
    for (int i = 0; i < kObjects; ++i) {
        KTVariant v{};
        ASSERT_EQ(Get(made[size_t(i)], 9009, &v), 0);
        EXPECT_EQ(v.lVal, i);
        KTObject30* found = nullptr;
        ASSERT_EQ(objects.FindObjectByName(u"KtText" + U16(QString::number(i)), nullptr, &found), 0);
        EXPECT_EQ(found, made[size_t(i)]);
    }
}
