// The engine loads templates of boxes, circles, frames and lines through this
// library, found by name beside the program, and saves them to the same bytes.
#include "ObjectTestSupport.h"

#include "Engine.h"
#include "EngineModule.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

using namespace kt::engine;
namespace av = ob::automation;
using av::Variant;

namespace {

// Owns one string from construction to destruction. Passed as a temporary to Put or Call, it lives
// until the end of the full expression, so the string outlasts the invoke that reads it.
struct Str {
    explicit Str(const std::u16string& s) : value(av::allocString(s)) {}
    ~Str() { av::freeString(value); }
    operator Variant() const { return Variant::str(value); }
    av::BStr value;
};

KTResult Put(KIDispatch* d, int32_t id, Variant v) { return av::invoke(d, id, av::INVOKE_PROPERTYPUT, {v}, nullptr); }
// A failed read is only an EXPECT, since a function that returns a value cannot use ASSERT; the
// test goes on with the variant as the call left it. A string in the result is the caller's to
// clear.
Variant Get(KIDispatch* d, int32_t id)
{
    Variant v = Variant::empty();
    EXPECT_EQ(av::invoke(d, id, av::INVOKE_PROPERTYGET, {}, &v), 0) << id;
    return v;
}
// Gives back the result code alone; the value the method returns through `out` is dropped.
KTResult Call(KIDispatch* d, int32_t id, std::initializer_list<Variant> args)
{
    Variant out = Variant::empty();
    return av::invoke(d, id, av::INVOKE_METHOD, args, &out);
}

// A file that cannot be opened reads as empty, just like an empty one. The tests therefore assert
// that the first file has content before comparing, or two missing files would count as equal.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct EngineFixture : ::testing::Test {
    KTEngine30* engine = nullptr;
    QString folder;
    int hostSite = 0;

    void SetUp() override
    {
        SetControlLibraryFileForTesting(kControlLibraryFile);   // the real library, by name
        void* out = nullptr;
        ASSERT_EQ(KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out), 0);
        engine = static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
        // The reference taken by QueryInterface is given back by the Release below, which leaves
        // the one from KCreateObject for TearDown.
        void* site = nullptr;
        engine->QueryInterface(&kt::IID_KIObject, &site);
        static_cast<WIObject*>(site)->SetSite(&hostSite);
        engine->Release();
        QDir dir(QDir::current().absoluteFilePath(QStringLiteral("with-engine")));
        // Files of an earlier run must go first, or a save that wrote nothing could pass on the
        // old ones.
        dir.removeRecursively();
        QDir().mkpath(dir.path());
        folder = dir.path();
        // The reports are saved and loaded by bare name; the tests then read the files from this
        // folder.
        ASSERT_EQ(Put(engine, 1, Str(folder.toStdU16String())), 0);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an ASSERT in SetUp failed, and then the engine may still
        // be null.
        if (engine)
            engine->Release();
    }
    // Returns null when the object cannot be made, after noting the failure without ending the
    // test; callers assert their pointers before use. The name given here is how the object is
    // found again after loading.
    KTObject30* New(KTObjects30& objects, KTObject30* parent, KTClassId cls, KTRect r, const char16_t* name)
    {
        KTObject30* o = nullptr;
        EXPECT_EQ(objects.NewObject(parent, cls, r, false, &o), 0);
        if (o) {
            EXPECT_EQ(objects.RenameObject(o, name), 0);
        }
        return o;
    }
};

} // namespace

TEST_F(EngineFixture, ShapesLoadThroughTheLibraryAndSaveToTheSameBytes)
{
    KTReport30* report = nullptr;
    ASSERT_EQ(engine->CreateReport(&report), 0);
    KTObjects30& l1 = report->layers().layer(0).objects();
    KTObjects30& l2 = report->layers().layer(1).objects();

    KTObject30* box = New(l1, nullptr, kt::CLSID_WRBox30, {1000, 1000, 19000, 5000}, u"Box1");
    KTObject30* circle = New(l1, nullptr, kt::CLSID_WRCircle30, {2000, 6000, 4000, 8000}, u"Circle1");
    KTObject30* line = New(l1, nullptr, kt::CLSID_WRLine30, {1000, 9000, 19000, 9000}, u"Line1");
    // The children's rectangles fit offsets from the frame's corner: the rule's right end, 19500,
    // is the frame's width, 20000 - 500.
    KTObject30* frame = New(l2, nullptr, kt::CLSID_WRFrame30, {500, 10000, 20000, 28000}, u"L2F01");
    KTObject30* inner = New(l2, frame, kt::CLSID_WRBox30, {0, 0, 5000, 1000}, u"Cell");
    KTObject30* rule = New(l2, frame, kt::CLSID_WRLine30, {0, 1000, 19500, 1000}, u"Rule");
    ASSERT_TRUE(box && circle && line && frame && inner && rule);

    ASSERT_EQ(Put(box->libraryObject(), 100, Variant::ui4(0xFFEECC)), 0);
    ASSERT_EQ(Put(box->libraryObject(), 271, R4(1.5f)), 0);
    ASSERT_EQ(Put(box->libraryObject(), 284, Variant::length(300)), 0);
    ASSERT_EQ(Put(circle->libraryObject(), 212, R4(2.25f)), 0);
    ASSERT_EQ(Put(circle->libraryObject(), 211, Variant::ui4(6)), 0);
    ASSERT_EQ(Put(line->libraryObject(), 212, R4(3.0f)), 0);
    ASSERT_EQ(Put(line->libraryObject(), 211, Variant::ui4(8)), 0);
    ASSERT_EQ(Put(frame->libraryObject(), 110, Variant::ui4(13)), 0);
    ASSERT_EQ(Put(inner->libraryObject(), 264, Variant::boolean(0)), 0);
    ASSERT_EQ(Put(rule->libraryObject(), 210, Variant::ui4(0x0000FF)), 0);

    ASSERT_EQ(Call(report, 15002, {Str(u"shapes.v30"), Variant::boolean(0)}), 0);

    KTReport30* loaded = nullptr;
    ASSERT_EQ(engine->LoadReport(u"shapes.v30", &loaded), 0);
    KTObjects30& m1 = loaded->layers().layer(0).objects();
    KTObjects30& m2 = loaded->layers().layer(1).objects();
    // Three objects were made without a parent on the first layer, but only the frame on the
    // second; its box and line must come back as its children. These are ASSERTs because the lists
    // are indexed next.
    ASSERT_EQ(m1.top().stacking.size(), 3u);
    ASSERT_EQ(m2.top().stacking.size(), 1u);
    KTObject30* frame2 = m2.top().stacking[0];
    EXPECT_TRUE(frame2->canHoldChildren());
    ASSERT_EQ(frame2->children.stacking.size(), 2u);

    // Looks objects up by name, so that the checks do not depend on the stacking order; null when
    // there is none.
    auto byName = [](const std::vector<KTObject30*>& list, const std::u16string& name) -> KTObject30* {
        for (KTObject30* o : list)
            if (o->name == name)
                return o;
        return nullptr;
    };
    KTObject30* box2 = byName(m1.top().stacking, u"Box1");
    KTObject30* circle2 = byName(m1.top().stacking, u"Circle1");
    KTObject30* line2 = byName(m1.top().stacking, u"Line1");
    ASSERT_TRUE(box2 && circle2 && line2);
    EXPECT_EQ(Get(box2->libraryObject(), 100).ulVal, 0xFFEECCu);
    // The 1.5 was put through 271, so this also checks that a value set there shows under 274
    // after loading.
    EXPECT_EQ(Get(box2->libraryObject(), 274).fltVal, 1.5f);
    EXPECT_EQ(Get(box2->libraryObject(), 284).lVal, 300);
    EXPECT_EQ(Get(circle2->libraryObject(), 211).ulVal, 6u);
    EXPECT_EQ(Get(line2->libraryObject(), 211).ulVal, 8u);
    EXPECT_EQ(Get(frame2->libraryObject(), 110).ulVal, 13u);
    KTRect r{};
    ASSERT_EQ(line2->GetRect(&r), 0);
    EXPECT_EQ(r.right, 19000);

    // Saving the loaded report shows whether loading lost or changed anything. A value already
    // dropped by the first save would be missing from both files and compare equal, which is why
    // some properties are also read back above.
    ASSERT_EQ(Call(loaded, 15002, {Str(u"again.v30"), Variant::boolean(0)}), 0);
    const QByteArray first = ReadAll(folder + "/shapes.v30"), second = ReadAll(folder + "/again.v30");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first, second);
}

TEST_F(EngineFixture, TextObjectsLoadWithTheirTextsAndSaveToTheSameBytes)
{
    KTReport30* report = nullptr;
    ASSERT_EQ(engine->CreateReport(&report), 0);
    KTObjects30& l2 = report->layers().layer(1).objects();
    KTObject30* frame = New(l2, nullptr, kt::CLSID_WRFrame30, {500, 1000, 20000, 28000}, u"L2F01");
    KTObject30* name = New(l2, frame, kt::CLSID_WRText30, {0, 0, 8000, 600}, u"N_1");
    KTObject30* amount = New(l2, frame, kt::CLSID_WRText30, {8000, 0, 12000, 600}, u"K_1");
    ASSERT_TRUE(frame && name && amount);
    // Characters outside ASCII, here and in the amount, have to survive the save and the load
    // unchanged.
    ASSERT_EQ(Put(name->libraryObject(), 300, Str(u"基礎工事（ベタ基礎）")), 0);
    // True is -1 in a boolean variant, not 1, and is compared as -1 below.
    ASSERT_EQ(Put(name->libraryObject(), 314, Variant::boolean(-1)), 0);
    ASSERT_EQ(Put(amount->libraryObject(), 300, Str(u"¥1,234,567")), 0);
    ASSERT_EQ(Put(amount->libraryObject(), 309, Variant::ui4(1)), 0);
    ASSERT_EQ(Call(report, 15002, {Str(u"texts.v30"), Variant::boolean(0)}), 0);

    KTReport30* loaded = nullptr;
    ASSERT_EQ(engine->LoadReport(u"texts.v30", &loaded), 0);
    // at() throws on an empty layer, which gtest reports as a failure, where an index would read
    // past the end.
    KTObject30* frame2 = loaded->layers().layer(1).objects().top().stacking.at(0);
    ASSERT_EQ(frame2->children.stacking.size(), 2u);
    std::map<std::u16string, KTObject30*> byName;
    for (KTObject30* o : frame2->children.stacking)
        byName[o->name] = o;
    // Checked before the lookups, because operator[] would insert a null pointer for a missing
    // name and the next lines would follow it.
    ASSERT_TRUE(byName.count(u"N_1") && byName.count(u"K_1"));
    Variant text = Get(byName[u"N_1"]->libraryObject(), 300);
    EXPECT_EQ(av::toU16(text.bstrVal), u"基礎工事（ベタ基礎）");
    // Get handed over the string, so it is freed here, once the comparison has read it.
    av::clearVariant(text);
    EXPECT_EQ(Get(byName[u"N_1"]->libraryObject(), 314).boolVal, -1);
    EXPECT_EQ(Get(byName[u"K_1"]->libraryObject(), 309).ulVal, 1u);

    ASSERT_EQ(Call(loaded, 15002, {Str(u"texts-again.v30"), Variant::boolean(0)}), 0);
    const QByteArray first = ReadAll(folder + "/texts.v30"), second = ReadAll(folder + "/texts-again.v30");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first, second);
}
