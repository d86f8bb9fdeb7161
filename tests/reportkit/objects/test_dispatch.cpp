// The shape classes through the interfaces the engine uses: creation by class
// id, property puts and gets with their checks and notifications, the object
// part's geometry and name, and saving and loading through a stream.
#include "HexFixture.h"
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "WRControlDispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using ob::automation::Variant;
namespace av = ob::automation;

namespace {

// An object made the way the engine makes one: create for WIObject, give it
// its site, take its dispatch and initialise it.
struct Made {
    WIObject* object = nullptr;
    WIDispatch* dispatch = nullptr;
    // The object is given this member's address, so a Made must not be copied or moved; tests that
    // share one hold it by reference.
    FakeSite site;

    // The class id also serves as the interface id of the class's dispatch. Without withSite the
    // object has no site, and without initNew it stays in the state it was created in. Failures
    // are recorded with EXPECT, as ASSERT cannot be used in a constructor.
    explicit Made(KTClassId clsid, bool withSite = true, bool initNew = true)
    {
        EXPECT_EQ(KCreateObject(&clsid, &kt::IID_WIObject, reinterpret_cast<void**>(&object)), 0);
        if (withSite)
            object->SetSite(&site);
        EXPECT_EQ(object->QueryInterface(&clsid, reinterpret_cast<void**>(&dispatch)), 0);
        if (initNew)
            this->initNew();
    }
    void initNew()
    {
        WIPersistStream* p = persist();
        EXPECT_EQ(p->InitNew(), 0);
        p->Release();
    }
    // The body runs before the site member is destroyed, so both references are given up while the
    // site still exists.
    ~Made()
    {
        if (dispatch)
            dispatch->Release();
        if (object)
            object->Release();
    }
    // Returns a reference that the caller must release, or null if the object refuses the
    // interface.
    WIPersistStream* persist()
    {
        WIPersistStream* p = nullptr;
        object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&p));
        return p;
    }
    KTResult put(int32_t id, Variant v) { return av::invoke(dispatch, id, av::INVOKE_PROPERTYPUT, {v}, nullptr); }
    Variant get(int32_t id, KTResult* r = nullptr)
    {
        Variant out = Variant::empty();
        const KTResult res = av::invoke(dispatch, id, av::INVOKE_PROPERTYGET, {}, &out);
        if (r)
            *r = res;
        return out;
    }
    std::vector<uint8_t> save()
    {
        MemoryStream s;
        WIPersistStream* p = persist();
        EXPECT_EQ(p->Save(&s), 0);
        p->Release();
        return s.data;
    }
    // Returns the code unchecked, unlike save, because some tests expect the load to fail.
    KTResult load(const std::vector<uint8_t>& bytes)
    {
        MemoryStream s(bytes);
        WIPersistStream* p = persist();
        const KTResult r = p->Load(&s);
        p->Release();
        return r;
    }
};

} // namespace

// The puts must yield the fixture's bytes exactly, and loading and saving those bytes must yield
// them again. A mistake shared by writer and reader would survive the round trip but not the first
// comparison.
TEST(ShapeDispatch, BoxPutsSaveTheHandWrittenRecordAndReloadToIt)
{
    Made box(kt::CLSID_WRBox30);
    // 220 and 288 are BorderSync and RoundSync, and they are switched off first: while they are
    // on, one put spreads to its whole group, so the four different colours of 241 to 244 would
    // overwrite each other.
    const std::pair<int32_t, Variant> puts[] = {
        {220, Variant::boolean(0)},        {288, Variant::boolean(0)},         {100, Variant::ui4(0xFFEECC)},
        {102, Variant::boolean(-1)},       {291, Variant::ui4(1)},             {293, Variant::ui4(1)},
        {241, Variant::ui4(0x0000FF)},     {242, Variant::ui4(0x00FF00)},      {243, Variant::ui4(0xFF0000)},
        {244, Variant::ui4(0x123456)},     {245, Variant::ui4(1)},             {247, Variant::ui4(1)},
        {251, Variant::ui4(1)},            {252, Variant::ui4(2)},             {253, Variant::ui4(3)},
        {254, Variant::ui4(4)},            {261, Variant::boolean(-1)},        {262, Variant::boolean(0)},
        {263, Variant::boolean(-1)},       {271, R4(0.5f)},                    {272, R4(1.0f)},
        {273, R4(2.25f)},                  {110, Variant::ui4(5)},             {111, Variant::ui4(0x808080)},
        {284, Variant::length(500)},       {285, Variant::length(300)},
    };
    for (const auto& [id, v] : puts)
        ASSERT_EQ(box.put(id, v), 0) << id;

    const std::vector<uint8_t> fixture = ReadHexFixture("box_set.hex");
    EXPECT_EQ(box.save(), fixture);
    EXPECT_EQ(box.get(284).lVal, 500);   // answered in the site's units

    Made again(kt::CLSID_WRBox30);
    ASSERT_EQ(again.load(fixture), 0);
    EXPECT_EQ(again.save(), fixture);

    std::vector<uint8_t> newer = fixture;
    newer[12] = 2;                       // dated 2000-04-02
    Made third(kt::CLSID_WRBox30);
    // With the changed date the record is refused with -120. The colour is then still the default
    // 0xFFFFFF and not the fixture's 0xFFEECC, so a refused load has not set it.
    EXPECT_EQ(third.load(newer), -120);
    EXPECT_EQ(third.get(100).ulVal, 0xFFFFFFu);
}

TEST(ShapeDispatch, ShapesAnswerTheirDefaults)
{
    Made box(kt::CLSID_WRBox30);
    EXPECT_EQ(box.get(100).ulVal, 0xFFFFFFu);
    const Variant top = box.get(264);
    EXPECT_EQ(top.vt, av::VT_BOOL);
    EXPECT_EQ(top.boolVal, 1);           // the default switch is 1, not -1
    EXPECT_EQ(box.get(274).fltVal, 0.0f);
    EXPECT_EQ(box.get(288).boolVal, 1);

    Made circle(kt::CLSID_WRCircle30);
    EXPECT_EQ(circle.get(214).boolVal, 1);
    // Pins the length of a default record, 112 bytes here and 92 for the line, so a field added or
    // dropped shows up.
    EXPECT_EQ(circle.save().size(), 112u);
    Made line(kt::CLSID_WRLine30);
    EXPECT_EQ(line.get(210).ulVal, 0u);
    EXPECT_EQ(line.save().size(), 92u);
}

TEST(ShapeDispatch, EveryClassIsCreatedAtTheDefaultsInitNewGivesBack)
{
    // A loaded template's objects are read straight over the state they are
    // created in: it is the state InitNew gives, for every class, and a
    // changed object comes back to it.
    const struct {
        const char* name;
        KTClassId id;
        int32_t property;
        Variant value;
    } classes[] = {
        {"text", kt::CLSID_WRText30, 101, Variant::ui4(0x123456)},
        {"number", kt::CLSID_WRNumber30, 101, Variant::ui4(0x123456)},
        {"box", kt::CLSID_WRBox30, 100, Variant::ui4(0x123456)},
        {"frame", kt::CLSID_WRFrame30, 100, Variant::ui4(0x123456)},
        {"circle", kt::CLSID_WRCircle30, 100, Variant::ui4(0x123456)},
        {"line", kt::CLSID_WRLine30, 210, Variant::ui4(0x123456)},
        {"image", kt::CLSID_WRImage30, 100, Variant::ui4(0x123456)},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        // Made without InitNew, so the first save captures the state that KCreateObject left.
        Made o(c.id, true, false);
        const std::vector<uint8_t> created = o.save();
        // Guards the comparisons below, which would also hold between two empty records.
        ASSERT_FALSE(created.empty());
        o.initNew();
        EXPECT_EQ(o.save(), created);
        ASSERT_EQ(o.put(c.property, c.value), 0);
        // Shows that the property reaches the record; otherwise the last comparison could pass
        // although InitNew had reset nothing.
        EXPECT_NE(o.save(), created);
        o.initNew();
        EXPECT_EQ(o.save(), created);
    }
}

// The site records ids in the order it is told, so comparing the vectors pins both order and
// count: one put on 242 gives exactly four notifications, and the first is for 244, not for the
// property that was put.
TEST(ShapeDispatch, BorderSyncNotifiesEveryMemberInItsOrder)
{
    Made box(kt::CLSID_WRBox30);
    ASSERT_EQ(box.put(242, Variant::ui4(255)), 0);
    EXPECT_EQ(box.site.changed, (std::vector<int32_t>{244, 242, 243, 241}));
    for (int id : {241, 242, 243, 244})
        EXPECT_EQ(box.get(id).ulVal, 255u) << id;

    box.site.changed.clear();
    ASSERT_EQ(box.put(220, Variant::boolean(0)), 0);
    // With BorderSync off the same put stays on its own side: one notification, and 244 keeps the
    // 255 from before.
    ASSERT_EQ(box.put(242, Variant::ui4(7)), 0);
    EXPECT_EQ(box.site.changed, (std::vector<int32_t>{220, 242}));
    EXPECT_EQ(box.get(244).ulVal, 255u);

    // Corners follow RoundSync the same way, in ascending order.
    box.site.changed.clear();
    ASSERT_EQ(box.put(284, Variant::length(100)), 0);
    EXPECT_EQ(box.site.changed, (std::vector<int32_t>{280, 281, 282, 283, 284, 285, 286, 287}));
}

// The codes tell the checks apart: -6 is an id the class does not have, -7 a value of the wrong
// type, and -8 a value of the right type outside its range.
TEST(ShapeDispatch, PutsAreCheckedForTypeAndRange)
{
    Made box(kt::CLSID_WRBox30), circle(kt::CLSID_WRCircle30), line(kt::CLSID_WRLine30);
    struct Case {
        const char* what;
        // A reference, so the rows act on the same three objects and an accepted value stays in
        // place for the rows after it.
        Made& target;
        int32_t id;
        Variant value;
        KTResult expected;
    };
    const Case cases[] = {
        {"circle LineType 5 at width 0", circle, 211, Variant::ui4(5), -8},
        {"circle LineType 4", circle, 211, Variant::ui4(4), 0},
        {"MeshType 17", box, 110, Variant::ui4(17), -8},
        {"MeshType 16", box, 110, Variant::ui4(16), 0},
        {"BackColor as int32", box, 100, Variant::i4(5), -7},
        {"BackColor above 0xFFFFFF", box, 100, Variant::ui4(0x1000000), -8},
        {"string into a colour", box, 100, Variant::str(nullptr), -7},
        {"BorderWidth above 50", box, 271, R4(50.5f), -8},
        {"RoundTLX negative", box, 284, Variant::length(-1), -8},
        {"RoundTLX 300 mm", box, 284, Variant::length(30000), -8},
        {"RoundTLX 200 mm", box, 284, Variant::length(20000), 0},
        {"unknown id", box, 999, Variant::ui4(0), -6},
        {"line property on a box", box, 210, Variant::ui4(0), -6},
        {"line LineType 5 at width 0", line, 211, Variant::ui4(5), -8},
        {"line LineCap 2", line, 213, Variant::ui4(2), -8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.target.put(c.id, c.value), c.expected) << c.what;

    // The wider line types need the width first, and then hold it.
    ASSERT_EQ(circle.put(212, R4(2.0f)), 0);
    EXPECT_EQ(circle.put(211, Variant::ui4(5)), -8);
    ASSERT_EQ(circle.put(212, R4(2.25f)), 0);
    EXPECT_EQ(circle.put(211, Variant::ui4(5)), 0);
    EXPECT_EQ(circle.put(211, Variant::ui4(8)), -8);
    // The circle takes a narrow width even while LineType 5 is set, unlike the line below. Widths
    // are kept to the nearest quarter: 0.3 x 4 = 1.2 rounds to 1, which is 0.25.
    ASSERT_EQ(circle.put(212, R4(0.3f)), 0);
    EXPECT_EQ(circle.get(212).fltVal, 0.25f);

    EXPECT_EQ(line.put(212, R4(3.0f)), 0);
    EXPECT_EQ(line.put(211, Variant::ui4(5)), 0);
    // On a line the check works in both directions: width 3.0 allows types 5 and 8, and each of
    // them then refuses a narrower width. Going back to type 0 lifts the limit, and 1.1 x 4 = 4.4
    // is kept as four quarters, 1.0.
    EXPECT_EQ(line.put(212, R4(2.0f)), -8);
    EXPECT_EQ(line.put(211, Variant::ui4(8)), 0);
    EXPECT_EQ(line.put(212, R4(1.1f)), -8);
    ASSERT_EQ(line.put(211, Variant::ui4(0)), 0);
    ASSERT_EQ(line.put(212, R4(1.1f)), 0);
    EXPECT_EQ(line.get(212).fltVal, 1.0f);

    // Border widths and types bound each other per side.
    ASSERT_EQ(box.put(220, Variant::boolean(0)), 0);
    ASSERT_EQ(box.put(274, R4(2.5f)), 0);
    ASSERT_EQ(box.put(254, Variant::ui4(6)), 0);
    EXPECT_EQ(box.put(274, R4(1.0f)), -8);
    ASSERT_EQ(box.put(254, Variant::ui4(0)), 0);
    ASSERT_EQ(box.put(274, R4(1.0f)), 0);
    EXPECT_EQ(box.put(254, Variant::ui4(7)), -8);
    // 1.13 x 4 = 4.52 rounds up to five quarters, 1.25.
    ASSERT_EQ(box.put(274, R4(1.13f)), 0);
    EXPECT_EQ(box.get(274).fltVal, 1.25f);
}

// Calls Invoke directly, since the put helper builds only well-formed frames. A put takes exactly
// one argument, so two or none give -7, as does a method call on a property. A missing result
// pointer for a get gives -4, and so does an argument count of 1 without an array.
TEST(ShapeDispatch, InvokeChecksItsFrame)
{
    Made box(kt::CLSID_WRBox30);
    Variant two[2] = {Variant::ui4(1), Variant::ui4(2)};
    KTArgList args{two, 2};
    Variant out = Variant::empty();
    EXPECT_EQ(box.dispatch->Invoke(100, av::INVOKE_PROPERTYPUT, &args, &out), -7);
    KTArgList none{nullptr, 0};
    EXPECT_EQ(box.dispatch->Invoke(100, av::INVOKE_PROPERTYPUT, &none, &out), -7);
    EXPECT_EQ(box.dispatch->Invoke(100, av::INVOKE_METHOD, &none, &out), -7);
    EXPECT_EQ(box.dispatch->Invoke(100, av::INVOKE_PROPERTYGET, &none, nullptr), -4);
    KTArgList broken{nullptr, 1};
    EXPECT_EQ(box.dispatch->Invoke(100, av::INVOKE_PROPERTYPUT, &broken, &out), -4);
    KTResult r = 0;
    box.get(12345, &r);
    EXPECT_EQ(r, -6);
}

// Notification and redraw are separate: an accepted put tells the site even when the value is the
// one already held, while an invalidation needs a change that can be seen.
TEST(ShapeDispatch, AnEqualPutNotifiesButDoesNotRedraw)
{
    Made box(kt::CLSID_WRBox30);
    ASSERT_EQ(box.put(100, Variant::ui4(0xFFFFFF)), 0);
    EXPECT_EQ(box.site.changed, std::vector<int32_t>{100});
    EXPECT_TRUE(box.site.invalidated.empty());
    ASSERT_EQ(box.put(100, Variant::ui4(0x00FF00)), 0);
    EXPECT_EQ(box.site.invalidated.size(), 1u);
    // BorderSync never redraws.
    ASSERT_EQ(box.put(220, Variant::boolean(0)), 0);
    EXPECT_EQ(box.site.invalidated.size(), 1u);
    // A colour change of a hidden side does not redraw either.
    ASSERT_EQ(box.put(264, Variant::boolean(0)), 0);
    // Counted after the side is hidden, since hiding it may itself redraw. BorderSync is already
    // off, so the colour put cannot spread to visible sides and redraw through them.
    const std::size_t before = box.site.invalidated.size();
    ASSERT_EQ(box.put(244, Variant::ui4(0x0000FF)), 0);
    EXPECT_EQ(box.site.invalidated.size(), before);
}

TEST(ShapeDispatch, NameAndRectangleOfTheObjectPart)
{
    Made box(kt::CLSID_WRBox30);
    KTBstr name = nullptr;
    ASSERT_EQ(box.object->GetName(&name), 0);
    EXPECT_EQ(av::toU16(name), u"WrBox");
    av::freeString(name);
    EXPECT_EQ(box.object->SetName(u""), -7);
    // The longest name accepted is 64 characters; an empty name and one of 65 are both refused
    // with -7.
    EXPECT_EQ(box.object->SetName(std::u16string(65, u'a').c_str()), -7);
    EXPECT_EQ(box.object->SetName(std::u16string(64, u'a').c_str()), 0);

    // Site units in, report units kept, site units out.
    const KTRect r{100, 200, 300, 400};
    ASSERT_EQ(box.object->SetObjectRect(&r), 0);
    EXPECT_EQ(box.site.rectChanges.size(), 1u);
    KTRect back{};
    ASSERT_EQ(box.object->GetObjectRect(&back), 0);
    EXPECT_EQ(back.right, 300);
    WIObjectView* view = nullptr;
    ASSERT_EQ(box.object->QueryInterface(&kt::IID_WIObjectView, reinterpret_cast<void**>(&view)), 0);
    KTRect units{};
    view->GetRect(&units);
    // One site unit is 100 report units, so 300 is kept as 30000. The view answers the kept value,
    // while GetObjectRect converts it back.
    EXPECT_EQ(units.right, 30000);
    view->Release();
    // The same rectangle again: nothing to tell.
    ASSERT_EQ(box.object->SetObjectRect(&r), 0);
    EXPECT_EQ(box.site.rectChanges.size(), 1u);

    // A rectangle is kept as given, not normalised.
    box.site.converts = false;
    const KTRect odd{0, 0, -12345, 50000};
    ASSERT_EQ(box.object->SetObjectRect(&odd), 0);
    int32_t w = 0, h = 0;
    // Right is less than left here, and GetSize answers the distance without its sign: 12345 / 100
    // gives 123 and 50000 / 100 gives 500. It still divides by 100 although the site no longer
    // converts.
    ASSERT_EQ(box.object->GetSize(&w, &h), 0);
    EXPECT_EQ(w, 123);
    EXPECT_EQ(h, 500);
}

TEST(ShapeDispatch, DrawnExtentGrowsByTheWidestLine)
{
    Made box(kt::CLSID_WRBox30), line(kt::CLSID_WRLine30);
    const KTRect r{0, 0, 1000000, 500000};
    auto extent = [&](Made& m) {
        KTRect out{};
        // The cast reaches the implementing class and adds no reference; Made still owns the
        // object.
        auto* d = dynamic_cast<wr::WRControlDispatch*>(m.dispatch);
        EXPECT_NE(d, nullptr);
        d->GetDrawExtent(&r, &out);
        return out;
    };
    ASSERT_EQ(box.put(271, R4(10.0f)), 0);   // BorderSync on: all four sides
    // Line widths are in points: 10 / 72 of an inch at 254000 units per inch is 35277.8, rounded
    // to 35278.
    EXPECT_EQ(extent(box).left, -35278);
    ASSERT_EQ(line.put(212, R4(10.0f)), 0);
    EXPECT_EQ(extent(line).right, 1000000 + 35278);
    // Narrow lines keep the handle margin.
    ASSERT_EQ(box.put(271, R4(3.5f)), 0);
    // 3.5 points would give only 12347 units, so a left edge further out than that must come from
    // the margin.
    EXPECT_LT(extent(box).left, -12347);
}

// The extent is the normalised rectangle grown by the handle margin (six
// device pixels at one window unit per pixel) or, when that is wider, by the
// widest line; both grow every side by the same amount.
TEST(ShapeDispatch, DrawnExtentIsTheWiderOfTheHandleMarginAndTheLine)
{
    constexpr int32_t m = 13855;   // 6 x 254000 / 110, rounded
    const KTRect r{0, 0, 1000000, 500000}, reversed{1000000, 500000, 0, 0}, lineAcross{0, 0, 40000, 0};
    struct Case {
        const char* what;
        float width;
        KTRect rect;
        KTRect want;
    };
    // The switch lies between widths 3.75 and 4.0: the first is 13229 units, below the margin of
    // 13855, and the second is 14111, above it. In the flat row a height of 0 grows to run from
    // -35278 to 35278, so the extent has an area even when the rectangle has none.
    const Case cases[] = {
        {"a thin line keeps the margin", 0.5f, r, {-m, -m, 1000000 + m, 500000 + m}},
        {"a reversed rectangle is normalised", 0.5f, reversed, {-m, -m, 1000000 + m, 500000 + m}},
        {"just under the margin", 3.75f, r, {-m, -m, 1000000 + m, 500000 + m}},
        {"just over the margin", 4.0f, r, {-14111, -14111, 1000000 + 14111, 500000 + 14111}},
        {"a wide line", 10.0f, r, {-35278, -35278, 1000000 + 35278, 500000 + 35278}},
        {"a flat rectangle grows both ways", 10.0f, lineAcross, {-35278, -35278, 40000 + 35278, 35278}},
    };
    for (const Case& c : cases) {
        Made box(kt::CLSID_WRBox30);
        ASSERT_EQ(box.put(271, R4(c.width)), 0) << c.what;
        auto* d = dynamic_cast<wr::WRControlDispatch*>(box.dispatch);
        ASSERT_NE(d, nullptr);
        KTRect out{};
        ASSERT_EQ(d->GetDrawExtent(&c.rect, &out), 0) << c.what;
        EXPECT_EQ(out.left, c.want.left) << c.what;
        EXPECT_EQ(out.top, c.want.top) << c.what;
        EXPECT_EQ(out.right, c.want.right) << c.what;
        EXPECT_EQ(out.bottom, c.want.bottom) << c.what;
    }
}

// Verb -3 selects and -4 deselects. Selecting needs the site's consent: a refusal gives -12, and
// having no site at all gives -11. Selecting twice is no error, and the unsupported verb -7 gives
// -2.
TEST(ShapeDispatch, SelectionAsksTheSite)
{
    Made box(kt::CLSID_WRBox30);
    box.site.allowSelect = 0;
    EXPECT_EQ(box.object->DoVerb(-3), -12);
    box.site.allowSelect = 1;
    EXPECT_EQ(box.object->DoVerb(-3), 0);
    EXPECT_EQ(box.object->DoVerb(-3), 0);
    EXPECT_EQ(box.object->DoVerb(-4), 0);
    EXPECT_EQ(box.object->DoVerb(-7), -2);

    Made lonely(kt::CLSID_WRBox30, false);
    EXPECT_EQ(lonely.object->DoVerb(-3), -11);
}

// The object part and the dispatch part answer different sets of interfaces: the object gives
// IID_WIObjectView, while the dispatch refuses it with -2. A successful query adds a reference, so
// each one is released at once.
TEST(ShapeDispatch, InterfacesOfTheClass)
{
    Made circle(kt::CLSID_WRCircle30);
    void* out = nullptr;
    EXPECT_EQ(circle.dispatch->QueryInterface(&kt::IID_WIObjectView, &out), -2);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(circle.object->QueryInterface(&kt::IID_WIObjectView, &out), 0);
    static_cast<WIObjectView*>(out)->Release();
    EXPECT_EQ(circle.dispatch->QueryInterface(&kt::IID_WIConnectionPointContainer, &out), 0);
    static_cast<KIUnknown*>(out)->Release();
    EXPECT_EQ(circle.dispatch->QueryInterface(&kt::IID_WIInPlaceObject, &out), 0);
    static_cast<KIUnknown*>(out)->Release();
    EXPECT_EQ(circle.dispatch->QueryInterface(&kt::IID_WIUnknown, nullptr), -4);

    int32_t id = 0;
    // Names are looked up per class and with exact case: LineColor is known to the circle but not
    // to the box, and backcolor in lower case is not found.
    EXPECT_EQ(circle.dispatch->GetMemberId(u"LineColor", &id), 0);
    EXPECT_EQ(id, 210);
    Made box(kt::CLSID_WRBox30);
    EXPECT_EQ(box.dispatch->GetMemberId(u"LineColor", &id), -6);
    EXPECT_EQ(box.dispatch->GetMemberId(u"backcolor", &id), -6);
    EXPECT_EQ(box.dispatch->GetMemberId(u"RoundSync", &id), 0);
    EXPECT_EQ(id, 288);
}

TEST(ShapeDispatch, StreamFailuresOfLoadAndSave)
{
    Made frame(kt::CLSID_WRFrame30), box(kt::CLSID_WRBox30);
    std::vector<uint8_t> rec = ReadHexFixture("box_set.hex");
    // A header that fails the plausibility check: the box refuses it at
    // once, the frame by the class check.
    rec[0] = 60;
    rec[8] = rec[9] = rec[10] = rec[11] = rec[12] = rec[13] = 0;
    EXPECT_EQ(box.load(rec), -9);
    EXPECT_EQ(frame.load(rec), -120);

    const std::vector<uint8_t> good = ReadHexFixture("box_set.hex");
    // A record cut off at 40 or at 100 bytes gives -1, the object's own code for a short read. An
    // empty stream is different: its code is passed through.
    EXPECT_EQ(box.load(std::vector<uint8_t>(good.begin(), good.begin() + 40)), -1);
    EXPECT_EQ(box.load(std::vector<uint8_t>(good.begin(), good.begin() + 100)), -1);
    EXPECT_EQ(box.load({}), -100);     // the stream's own end-of-stream code
    WIPersistStream* p = box.persist();
    EXPECT_EQ(p->Load(nullptr), -4);
    EXPECT_EQ(p->Save(nullptr), -4);
    uint32_t size = 0;
    EXPECT_EQ(p->GetSizeMax(&size), 0);
    EXPECT_EQ(size, 252u);
    p->Release();
    // A huge declared size ends in a short read, not in a huge allocation.
    std::vector<uint8_t> huge = good;
    // Read as little-endian, the four bytes declare a size of 0x7FFFFFFF, the largest positive
    // signed 32-bit number.
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;
    EXPECT_EQ(box.load(huge), -1);
}

TEST(ShapeDispatch, TheSiteIsToldAfterTheLockIsLeft)
{
    // The site reads the object from another thread while it is being told
    // of a change: that read must not wait for the put.
    Made box(kt::CLSID_WRBox30);
    bool answered = false;
    box.site.onChanged = [&](int32_t) {
        std::promise<void> done;
        std::future<void> ready = done.get_future();
        // The read needs a thread of its own: a recursive lock would let the putting thread in
        // again, and the check would pass with the lock still held.
        std::thread reader([&] {
            Variant v = Variant::empty();
            av::invoke(box.dispatch, 100, av::INVOKE_PROPERTYGET, {}, &v);
            done.set_value();
        });
        // The bounded wait turns a held lock into a failed check instead of a hang. Joining a
        // blocked reader here would hang as well, because a lock held by the put cannot be freed
        // until this callback returns; that is why such a reader is detached.
        answered = ready.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (answered)
            reader.join();
        else
            reader.detach();
    };
    ASSERT_EQ(box.put(100, Variant::ui4(0x123456)), 0);
    EXPECT_TRUE(answered);
    // The callback refers to a local that goes out of scope before box does, so it is removed in
    // case releasing the object notifies the site.
    box.site.onChanged = nullptr;
}
