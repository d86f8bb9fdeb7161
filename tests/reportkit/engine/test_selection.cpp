// Selection among a layer's objects, hit tests, moving the selection and
// the bounds of the page, and the selection verbs the objects receive.
#include "EngineTestSupport.h"

namespace kttest {
namespace {

// Reads the verbs recorded since the last call, as "name:verb" pairs. Reading also empties the
// record: the verb test below sees only the new entries at each step. A missing library or hook
// yields a marker text, so the comparison fails with a readable message.
std::u16string TakeVerbs()
{
    // RTLD_NOLOAD finds the library only if the process already has it loaded. A fresh load would
    // not hold the state of the engine under test. A handle obtained this way still counts as a
    // reference, hence the dlclose below.
    void* h = dlopen(kTestLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return u"no library";
    auto fn = reinterpret_cast<int (*)(char16_t*, int)>(dlsym(h, "TestCtrlTakeVerbs"));
    char16_t buffer[4096];
    if (fn)
        fn(buffer, 4096);
    dlclose(h);
    return fn ? std::u16string(buffer) : u"no hook";
}

// GoogleTest builds a new fixture for each test, so each one starts with its own report and
// nothing selected.
struct SelectionTest : ::testing::Test {
    EngineHolder holder;
    KTReport30* report = nullptr;
    KTObjects30* objects = nullptr;
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on with a null
        // objects pointer.
        ASSERT_EQ(holder.engine->CreateReport(&report), 0);
        objects = &report->layers().layer(0).objects();
    }
    KTObject30* add(const char16_t* name, KTRect r, const KTClassId& cls = kt::CLSID_WRText30)
    {
        KTObject30* o = nullptr;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void.
        EXPECT_EQ(objects->NewObject(nullptr, cls, r, true, &o), 0);
        EXPECT_EQ(objects->RenameObject(o, name), 0);
        return o;
    }
    KTResult selectionCall(int32_t member, std::initializer_list<KTVariant> args, KTVariant* out = nullptr)
    {
        return Call(objects, member, args, out);
    }
};

TEST_F(SelectionTest, HitTestCyclesThroughStackedObjects)
{
    KTObject30* bottom = add(u"a", {0, 0, 1000, 1000});
    KTObject30* middle = add(u"b", {100, 100, 900, 900});
    KTObject30* top = add(u"c", {200, 200, 800, 800});
    // The point 500,500 lies in all three. A null start gives the topmost, which is the last one
    // added; each hit then serves as the next start, and after the bottom one the search wraps to
    // the top.
    KTObject30* expected[] = {top, middle, bottom, top};
    KTObject30* start = nullptr;
    for (KTObject30* want : expected) {
        KTVariant hit{};
        ASSERT_EQ(selectionCall(18009, {KTVariant::dispatch(nullptr), KTVariant::dispatch(start), KTVariant::i4(500),
                                        KTVariant::i4(500)},
                                &hit),
                  0);
        EXPECT_EQ(hit.pdispVal, want);
        start = static_cast<KTObject30*>(hit.pdispVal);
    }
    KTVariant miss{};
    ASSERT_EQ(selectionCall(18009, {KTVariant::dispatch(nullptr), KTVariant::dispatch(nullptr), KTVariant::i4(5000),
                                    KTVariant::i4(5000)},
                            &miss),
              0);
    EXPECT_EQ(miss.pdispVal, nullptr);
}

TEST_F(SelectionTest, MovingTheSelectionAnswersTheUnionOfTheMovedObjects)
{
    KTObject30* a = add(u"a", {0, 0, 100, 100});
    KTObject30* b = add(u"b", {500, 200, 300, 600}); // corners not normalised
    add(u"c", {1000, 1000, 1100, 1100});
    ASSERT_EQ(Put(a, 9008, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Put(b, 9008, KTVariant::boolean(1)), 0);
    // Filled with -1 because the expected top is 0: an output left unwritten would otherwise pass
    // for it.
    KTRect bounds{-1, -1, -1, -1};
    ASSERT_EQ(selectionCall(18016, {KTVariant::dispatch(nullptr), KTVariant::length(100), KTVariant::length(0),
                                    KTVariant::pointer(VT_PTR, &bounds)}),
              0);
    // The move by 100 takes a to 100,0,200,100 and b, once its corners are ordered, to
    // 400,200,600,600; the union is 100,0,600,600. Had the unselected c counted, right and bottom
    // would be at least 1100.
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 600);
    EXPECT_EQ(bounds.bottom, 600);
    KTRect moved{};
    ASSERT_EQ(a->GetRect(&moved), 0);
    EXPECT_EQ(moved.left, 100);
}

TEST_F(SelectionTest, SelectingInARectangleIgnoresTheOrderOfItsCorners)
{
    add(u"a", {100, 100, 200, 200});
    add(u"b", {300, 300, 400, 400});
    // Overlaps the rectangle but sticks out to 900, so the count of 2 shows that an object must
    // lie wholly inside.
    add(u"c", {350, 100, 900, 900});
    for (const KTRect r : {KTRect{0, 0, 500, 500}, KTRect{500, 500, 0, 0}, KTRect{500, 0, 0, 500}}) {
        ASSERT_EQ(selectionCall(18014, {KTVariant::dispatch(nullptr), KTVariant::i4(r.left), KTVariant::i4(r.top),
                                        KTVariant::i4(r.right), KTVariant::i4(r.bottom)}),
                  0);
        KTVariant count{};
        ASSERT_EQ(selectionCall(18008, {KTVariant::dispatch(nullptr)}, &count), 0);
        EXPECT_EQ(count.uiVal, 2);
    }
}

TEST_F(SelectionTest, VerbsTellTheOnlyAndTheSeveralSelected)
{
    KTObject30* a = add(u"a", {0, 0, 100, 100});
    KTObject30* b = add(u"b", {0, 0, 100, 100});
    TakeVerbs();
    struct Step {
        KTObject30* object;
        int16_t select;
        const char16_t* verbs;
    };
    // The first selected object hears -3. When b joins, both hear -4, b first; when b leaves, b
    // hears -4 and a, alone again, -3.
    const Step steps[] = {
        {a, 1, u"a:-3"},
        {b, 1, u"b:-4 a:-4"},
        {b, 0, u"b:-4 a:-3"},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(Put(s.object, 9008, KTVariant::boolean(s.select)), 0);
        EXPECT_EQ(TakeVerbs(), s.verbs);
    }
    KTVariant current{};
    ASSERT_EQ(selectionCall(18012, {KTVariant::dispatch(nullptr)}, &current), 0);
    EXPECT_EQ(current.pdispVal, a);
    // Select all with three objects: nobody hears of it.
    add(u"c", {0, 0, 100, 100});
    TakeVerbs();
    ASSERT_EQ(selectionCall(18013, {KTVariant::dispatch(nullptr)}), 0);
    // Only a, selected until now as the single one, hears that it has company; b and c are
    // selected without a verb.
    EXPECT_EQ(TakeVerbs(), u"a:-4");
    KTVariant count{};
    ASSERT_EQ(selectionCall(18008, {KTVariant::dispatch(nullptr)}, &count), 0);
    EXPECT_EQ(count.uiVal, 3);
    // Hiding the layer drops the selection; deleting a selected object too.
    ASSERT_EQ(Put(&report->layers().layer(0), 7003, KTVariant::boolean(0)), 0);
    // count still holds 3 from above, so the 0 must come from this call.
    ASSERT_EQ(selectionCall(18008, {KTVariant::dispatch(nullptr)}, &count), 0);
    EXPECT_EQ(count.uiVal, 0);
    ASSERT_EQ(Put(a, 9008, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Call(a, 19001, {}), 0);
    ASSERT_EQ(selectionCall(18012, {KTVariant::dispatch(nullptr)}, &current), 0);
    EXPECT_EQ(current.pdispVal, nullptr);
}

TEST_F(SelectionTest, InsideThePage)
{
    struct Case {
        KTRect rect;
        int16_t inside;
    };
    // A4 portrait: 21000 × 29700 in 0.01 mm.
    const Case cases[] = {
        {{100, 100, 20000, 29000}, 1},
        {{20000, 29000, 100, 100}, 1},
        {{100, 100, 21001, 200}, 0},
        {{-1, 100, 200, 200}, 0},
        {{0, 0, 21000, 29700}, 1},
    };
    // The cases cover reversed corners, one unit past the right edge, one unit left of the page,
    // and the exact page size, which still counts as inside.
    for (const Case& c : cases) {
        KTObject30* o = add(u"x", c.rect);
        KTVariant v{};
        ASSERT_EQ(Call(o, 19004, {}, &v), 0);
        // The answer must be exactly 1 for true, not the -1 customary for variant booleans.
        EXPECT_EQ(v.boolVal, c.inside) << c.rect.left << "," << c.rect.top << "," << c.rect.right;
        ASSERT_EQ(Call(o, 19001, {}), 0);
    }
}

} // namespace
} // namespace kttest
