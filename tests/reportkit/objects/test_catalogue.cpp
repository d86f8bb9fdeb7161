// The library's catalogue and exports, its table of live objects, the type
// tables with the property catalogue and the enumerations, and the shared
// number helpers.
#include "WRClassCatalogue.h"
#include "WRControlDispatch.h"
#include "WRHelpers.h"
#include "WRHitTests.h"
#include "WRObjectBlocks.h"
#include "WRTypeInfo30.h"

#include <gtest/gtest.h>

#include <limits>

#include <atomic>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <thread>
#include <vector>

using namespace wr;
namespace av = ob::automation;

namespace {

// Returns the member's name and, when the table hands back two strings, the second one after a
// "|". The result code and the count go out through r and count, which may both be null.
std::u16string Name(WITypeInfo* t, int32_t member, int32_t length = 1, KTResult* r = nullptr, int32_t* count = nullptr)
{
    KTBstr names[2] = {nullptr, nullptr};
    // Starts at -1 so that a count of 0 in a check proves GetNames wrote it.
    int32_t n = -1;
    const KTResult res = t->GetNames(member, names, length, &n);
    if (r)
        *r = res;
    if (count)
        *count = n;
    std::u16string out = av::toU16(names[0]);
    if (n == 2)
        out += u"|" + av::toU16(names[1]);
    // GetNames passes its strings to the caller, so both slots are freed here once their text is
    // copied.
    av::freeString(names[0]);
    av::freeString(names[1]);
    return out;
}

// Gives a property description by value, so that callers have nothing to release. On failure the
// copy stays zeroed and only *r tells why; r must not be null.
WRPropertyDesc Desc(WITypeInfo* t, int32_t position, KTResult* r)
{
    WRPropertyDesc* d = nullptr;
    *r = t->GetPropertyDesc(position, &d);
    WRPropertyDesc copy{};
    if (d) {
        copy = *d;
        // The structure belongs to the table's allocation, so it goes back through the same table
        // after the copy is taken.
        t->ReleasePropertyDesc(d);
    }
    return copy;
}

// Finds a type table by its id. A gtest ASSERT needs a function returning void, so a failed lookup
// is only recorded here and the null pointer goes on to the caller. Repeated lookups in one holder
// are expected to give the same table.
WITypeInfo* Table(WRTypeInfo30& h, WRTypeId id)
{
    WITypeInfo* t = nullptr;
    EXPECT_EQ(h.FindTypeInfo(id, &t), 0) << std::hex << id;
    return t;
}

// The object's entry in the live-object table.
int32_t LiveIndex(WIObject* o)
{
    WIDispatch* d = nullptr;
    o->QueryInterface(&kt::IID_WIDispatch, reinterpret_cast<void**>(&d));
    const int32_t i = dynamic_cast<WRControlDispatch*>(d)->liveIndex();
    // The query added a reference. Without this release the tests that expect an object's last
    // Release to answer 0 would fail.
    d->Release();
    return i;
}

} // namespace

TEST(Catalogue, NineClassesWithTheirRecords)
{
    KIClassImplInfo* cat = nullptr;
    ASSERT_EQ(KGetClassInfo(&cat), 0);
    EXPECT_EQ(KGetClassInfo(nullptr), -4);
    EXPECT_EQ(cat->GetClassCount(), 9);
    EXPECT_EQ(cat->GetClassFlags(8), 0x81);
    EXPECT_EQ(cat->GetClassFlags(0), 0x01);
    // Valid indexes run from 0 to 8; the count itself is the first one refused, here and in
    // GetClassInfo below.
    EXPECT_EQ(cat->GetClassFlags(9), -7);
    KIClassInfo* info = nullptr;
    EXPECT_EQ(cat->GetClassInfo(9, &info), -7);
    ASSERT_EQ(cat->GetClassInfo(0, &info), 0);
    EXPECT_EQ(info->GetResourceId(), 102);
    KTClassId id{};
    ASSERT_EQ(info->GetClassId(&id), 0);
    EXPECT_TRUE(id == kt::CLSID_WRText30);

    struct Row {
        int index;
        KTClassId id;
        uint16_t outline;
        KTHitTestProc hit;
        const char16_t* name;
    };
    const Row rows[] = {
        {2, kt::CLSID_WRLine30, 1, HitTestLine, u"ﾗｲﾝ ｵﾌﾞｼﾞｪｸﾄ"},
        {3, kt::CLSID_WRBox30, 4, HitTestRect, u"ﾎﾞｯｸｽ ｵﾌﾞｼﾞｪｸﾄ"},
        {4, kt::CLSID_WRCircle30, 2, HitTestEllipse, u"ｻｰｸﾙ ｵﾌﾞｼﾞｪｸﾄ"},
        {8, kt::CLSID_WRFrame30, 4, HitTestRect, u"ﾌﾚｰﾑ ｵﾌﾞｼﾞｪｸﾄ"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(cat->GetClassInfo(row.index, &info), 0);
        KTClassRecord rec{};
        ASSERT_EQ(info->GetClassRecord(&rec), 0);
        // The record is read by byte offset rather than by field, which pins its binary layout:
        // outline at 4, year at 20, version at 24, entry slots at 32 to 43. Moving a field breaks
        // this check even if its value is right. The memcpy calls avoid reading through a wrongly
        // typed pointer.
        const auto* b = reinterpret_cast<const uint8_t*>(&rec);
        uint16_t outline = 0, year = 0;
        int32_t version = 0;
        std::memcpy(&outline, b + 4, 2);
        std::memcpy(&year, b + 20, 2);
        std::memcpy(&version, b + 24, 4);
        EXPECT_EQ(rec.size, 140);
        EXPECT_EQ(outline, row.outline);
        EXPECT_EQ(year, 2000);
        EXPECT_EQ(version, 0x00030001);
        EXPECT_EQ(std::u16string(rec.description), row.name);
        EXPECT_EQ(static_cast<const WRCtrlInfo*>(info)->hitTest(), row.hit);
        for (int o = 32; o < 44; ++o)
            EXPECT_EQ(b[o], 0) << "entry slots stay zero";
        // The narrow name is the same text in the ANSI code page: one byte
        // per half-width katakana.
        EXPECT_EQ(std::strlen(rec.ansiDescription), std::u16string(row.name).size());
    }
    void* out = nullptr;
    EXPECT_EQ(cat->QueryInterface(&kt::IID_WIClassInfo, &out), 0);
    // Asking the catalogue for a class info yields its first entry. The entry is cast to
    // KIClassInfo before it becomes a void pointer, because the address of a base part may differ
    // from that of the whole object.
    EXPECT_EQ(out, static_cast<void*>(static_cast<KIClassInfo*>(const_cast<WRCtrlInfo*>(&WRCtrlClassInfo30::instance().at(0)))));
    EXPECT_EQ(cat->QueryInterface(&kt::IID_WIObject, &out), -2);
}

TEST(Catalogue, CreateObjectByClassId)
{
    void* out = nullptr;
    // The first word is one the type tables really carry, so matching on that word alone would
    // wrongly find a class. An id nobody knows answers -3, while a known class that cannot be
    // created answers -5.
    const KTClassId nearlyText{0x40100000, 0x00000101};
    EXPECT_EQ(KCreateObject(&nearlyText, &kt::IID_WIObject, &out), -3);
    EXPECT_EQ(KCreateObject(&kt::CLSID_WRBarcode30, &kt::IID_WIObject, &out), -5);   // not built
    ASSERT_EQ(KCreateObject(&kt::CLSID_WRNumber30, &kt::IID_WIObject, &out), 0);
    static_cast<WIObject*>(out)->Release();
    EXPECT_EQ(KCreateObject(&kt::CLSID_WRDocument30, &kt::IID_WIObject, &out), -5);
    // Counted after the Number object is gone, so only the two failing calls lie between this
    // count and the next.
    const int live = WRLiveObjectTable::instance().liveCount();
    EXPECT_EQ(KCreateObject(&kt::CLSID_WRBox30, &kt::IID_WIObjectView, &out), -2);
    EXPECT_EQ(KCreateObject(&kt::CLSID_WRBox30, &kt::IID_WIObject, nullptr), -4);
    EXPECT_EQ(WRLiveObjectTable::instance().liveCount(), live) << "a failed creation leaves no entry";
}

TEST(Catalogue, LiveObjectTableGrowsByPagesAndReusesEntries)
{
    WRLiveObjectTable& table = WRLiveObjectTable::instance();
    std::vector<WIObject*> objects;
    // All 1025 objects stay alive together, which forces a second page as long as a page holds no
    // more than 1024 entries. The page check is a lower bound because the table is shared by the
    // whole process and may already have grown.
    for (int i = 0; i < 1025; ++i) {
        WIObject* o = nullptr;
        ASSERT_EQ(KCreateObject(&kt::CLSID_WRLine30, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
        objects.push_back(o);
    }
    EXPECT_GE(table.pageCount(), 2);
    // The index has to be read while the object is alive; after the release only the number
    // remains to compare with.
    const int32_t fifth = LiveIndex(objects[5]);
    EXPECT_EQ(objects[5]->Release(), 0);
    WIObject* again = nullptr;
    ASSERT_EQ(KCreateObject(&kt::CLSID_WRLine30, &kt::IID_WIObject, reinterpret_cast<void**>(&again)), 0);
    EXPECT_EQ(LiveIndex(again), fifth);
    // The new object takes the freed one's place in the list, so the loop below releases every
    // object exactly once.
    objects[5] = again;
    for (WIObject* o : objects)
        o->Release();
}

TEST(ObjectBlocks, GivenBlocksComeBackLastFirstUpToTheLimitAndNotAfterClose)
{
    WRObjectBlocks blocks(64);
    void* a = blocks.take();
    void* b = blocks.take();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    std::memset(a, 0xAB, 64);   // a whole block is usable
    blocks.give(a);
    blocks.give(b);
    blocks.give(nullptr);
    // In a build where kKeeps is false, given blocks are not stored, so the order and limit checks
    // below do not apply. The blocks a and b must not be touched after this point either.
    if (!WRObjectBlocks::kKeeps) {
        EXPECT_EQ(blocks.keptCount(), 0u);
        return;
    }
    // Two, not three: the null pointer given above is ignored.
    EXPECT_EQ(blocks.keptCount(), 2u);
    EXPECT_EQ(blocks.take(), b);
    EXPECT_EQ(blocks.take(), a);
    EXPECT_EQ(blocks.keptCount(), 0u);

    // Beyond the limit blocks go back to the allocator.
    std::vector<void*> many;
    // Every block is taken before the first is given back, so kKept + 3 separate blocks return and
    // the last three exceed the limit.
    for (std::size_t i = 0; i < WRObjectBlocks::kKept + 3; ++i)
        many.push_back(blocks.take());
    for (void* p : many)
        blocks.give(p);
    EXPECT_EQ(blocks.keptCount(), WRObjectBlocks::kKept);
    // These two were taken again above and are still held. They arrive at a full store, so the
    // count must not move.
    blocks.give(a);
    blocks.give(b);
    EXPECT_EQ(blocks.keptCount(), WRObjectBlocks::kKept);

    // After close nothing is kept; blocks are still given out.
    blocks.close();
    EXPECT_EQ(blocks.keptCount(), 0u);
    void* c = blocks.take();
    ASSERT_TRUE(c);
    // Giving a block after close is still allowed; it is simply not kept.
    blocks.give(c);
    EXPECT_EQ(blocks.keptCount(), 0u);
}

TEST(ObjectBlocks, ManyThreadsTakeAndGiveAtOnce)
{
    WRObjectBlocks blocks(sizeof(std::uint64_t) * 4);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // The thread number is captured by value because the loop changes t while the threads run.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&blocks, &wrong, t] {
            std::vector<std::uint64_t*> held;
            for (int i = 0; i < 4000; ++i) {
                auto* p = static_cast<std::uint64_t*>(blocks.take());
                // A block is never handed to two holders at once.
                p[0] = std::uint64_t(t) << 32 | std::uint64_t(i);
                held.push_back(p);
                // The second condition makes the batches uneven: passes 0, 5, 7, 12 and 14 give
                // back 1, 5, 2, 5 and 2 blocks. This varies how takes and gives of different
                // threads interleave.
                if (held.size() == 5 || i % 7 == 0) {
                    // The stamps are checked before any block of the batch is given back, since
                    // another thread may take a block and overwrite it at once.
                    for (std::uint64_t* h : held)
                        if (h[0] >> 32 != std::uint64_t(t))
                            ++wrong;
                    for (std::uint64_t* h : held)
                        blocks.give(h);
                    held.clear();
                }
            }
            // The last multiple of 7 is pass 3997, so two blocks per thread are still held when
            // the loop ends.
            for (std::uint64_t* h : held)
                blocks.give(h);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    // An upper bound only, because how many blocks are left in store depends on how the threads
    // interleaved. It also holds at 0 where blocks are not kept.
    EXPECT_LE(blocks.keptCount(), WRObjectBlocks::kKept);
    blocks.close();
}

TEST(Catalogue, LiveObjectTableGivesTheLowestFreeEntry)
{
    auto make = [] {
        WIObject* o = nullptr;
        EXPECT_EQ(KCreateObject(&kt::CLSID_WRBox30, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
        return o;
    };
    std::vector<WIObject*> objects;
    for (int i = 0; i < 12; ++i)
        objects.push_back(make());
    // Read before the releases. Since the lowest free entry is given first, objects made later
    // have higher indexes, so third < seventh < tenth.
    const int32_t third = LiveIndex(objects[3]), seventh = LiveIndex(objects[7]), tenth = LiveIndex(objects[10]);
    // Freed in the order 7, 10, 3: given again lowest first.
    for (int k : {7, 10, 3})
        objects[std::size_t(k)]->Release();
    // A store that reused the latest freed entry first would answer 3, 10, 7 here.
    for (int32_t want : {third, seventh, tenth}) {
        WIObject* o = make();
        EXPECT_EQ(LiveIndex(o), want);
        objects.push_back(o);
    }
    // The freed pointers are cleared so the final loop skips them; their replacements were added
    // at the end of the list.
    for (int k : {7, 10, 3})
        objects[std::size_t(k)] = nullptr;
    for (WIObject* o : objects)
        if (o)
            o->Release();
}

TEST(Catalogue, ReferencesCountedFromManyThreadsAtOnce)
{
    WIObject* o = nullptr;
    ASSERT_EQ(KCreateObject(&kt::CLSID_WRText30, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
    const int live = WRLiveObjectTable::instance().liveCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([o] {
            // The creating reference is held throughout, so the count moves between 1 and 9 and
            // the object cannot be destroyed under a running thread.
            for (int i = 0; i < 20000; ++i) {
                o->AddRef();
                o->AddRef();
                o->Release();
                o->Release();
            }
        });
    for (std::thread& t : threads)
        t.join();
    // An answer of 2 means the count was back at exactly 1. A single lost update among the threads
    // would show here.
    EXPECT_EQ(o->AddRef(), 2) << "every reference given back";
    EXPECT_EQ(o->Release(), 1);
    EXPECT_EQ(WRLiveObjectTable::instance().liveCount(), live);
    EXPECT_EQ(o->Release(), 0);
    EXPECT_EQ(WRLiveObjectTable::instance().liveCount(), live - 1);
}

TEST(Catalogue, ExportsResolveByNameFromTheLibraryFile)
{
    // RTLD_NOW resolves the library's undefined symbols at load, so a missing one fails here with
    // a dlerror text and not later at a call. OB_BIN_DIR has to be a string literal, as it is
    // joined to the file name by the compiler.
    void* lib = dlopen(OB_BIN_DIR "/libKTCTRL30.so", RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto get = reinterpret_cast<KTGetClassInfoProc>(dlsym(lib, "KGetClassInfo"));
    auto create = reinterpret_cast<KTCreateObjectProc>(dlsym(lib, "KCreateObject"));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(create, nullptr);
    KIClassImplInfo* cat = nullptr;
    EXPECT_EQ(get(&cat), 0);
    WIObject* o = nullptr;
    ASSERT_EQ(create(&kt::CLSID_WRCircle30, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
    // The object must be gone before dlclose, because the code behind its methods may be unmapped
    // with the library.
    EXPECT_EQ(o->Release(), 0);
    dlclose(lib);
}

TEST(TypeTables, PropertyDescriptionsInClassOrder)
{
    WRTypeInfo30 holder;
    WITypeInfo* box = Table(holder, 0x1000014);
    WITypeInfo* frame = Table(holder, 0x1000011);
    KTResult r = 0;
    // Position 75 is the last of the box's 76; position 76 answers -7.
    WRPropertyDesc d = Desc(box, 75, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(d.memberId, 287);
    EXPECT_EQ(d.invokeKind, 1);
    Desc(box, 76, &r);
    EXPECT_EQ(r, -7);
    d = Desc(box, 54, &r);
    EXPECT_EQ(d.memberId, 111);
    d = Desc(box, 0, &r);
    EXPECT_EQ(d.memberId, 100);
    EXPECT_EQ(d.invokeKind, 2);
    EXPECT_EQ(d.typeCode, 29);
    EXPECT_EQ(d.refTypeId, 0x1000407);
    EXPECT_EQ(d.flags, 1);
    // Positions 54 and 55 are refused although the frame counts 78 and 77 is valid. A walk over
    // the positions must therefore go by the result code and not stop at the first failure.
    Desc(frame, 54, &r);
    EXPECT_EQ(r, -7);
    Desc(frame, 55, &r);
    EXPECT_EQ(r, -7);
    d = Desc(frame, 77, &r);
    EXPECT_EQ(d.memberId, 287);
    EXPECT_EQ(d.invokeKind, 1);

    struct Count {
        WRTypeId id;
        int count;
        int32_t classWord;
    };
    for (const Count& c : {Count{0x1000010, 144, 0x40100000}, Count{0x1000018, 136, 0x40110000},
                           Count{0x1000013, 8, 0x40000000}, Count{0x1000014, 76, 0x40010000},
                           Count{0x1000015, 18, 0x40020000}, Count{0x1000011, 78, 0x41500000},
                           Count{0x1000012, 71, 0x40200000}}) {
        WRTypeAttr* a = nullptr;
        ASSERT_EQ(Table(holder, c.id)->GetTypeAttr(&a), 0);
        EXPECT_EQ(a->propertyCount, c.count) << std::hex << c.id;
        EXPECT_EQ(a->kind, 3);
        EXPECT_EQ(int32_t(a->classId[0]), c.classWord);
        // The attributes are released through a second lookup, which relies on the holder giving
        // the same table for the same id.
        Table(holder, c.id)->ReleaseTypeAttr(a);
    }
    // The double form of Number carries flag 3; DIBSize is described once.
    WITypeInfo* number = Table(holder, 0x1000018);
    bool saw399 = false;
    for (int p = 0; p < 136; ++p) {
        d = Desc(number, p, &r);
        // Desc gives a zeroed description for a refused position, so such a position cannot be
        // mistaken for member 399.
        if (d.memberId == 399) {
            EXPECT_EQ(d.flags, 3);
            saw399 = true;
        }
    }
    EXPECT_TRUE(saw399);
}

TEST(TypeTables, NamesDocumentationAndReferences)
{
    WRTypeInfo30 holder;
    WITypeInfo* image = Table(holder, 0x1000012);
    int32_t count = 0;
    KTResult r = 0;
    EXPECT_EQ(Name(image, 800, 1, &r, &count), u"ImageSource");
    EXPECT_EQ(count, 1);
    // A length of 2 also asks for the member's second string, here a file filter. The first "|" is
    // the one Name inserts; the rest belong to the filter itself.
    EXPECT_EQ(Name(image, 800, 2, &r, &count),
              u"ImageSource|Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|TIFF ( *.tif)|*.tif|All Files (*.*)|*.*||");
    EXPECT_EQ(count, 2);
    // With room for no names the call still checks the member: a known one gives 0 and a count of
    // 0, an unknown one -6.
    Name(image, 800, 0, &r, &count);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(count, 0);
    Name(image, 100000, 0, &r, &count);
    EXPECT_EQ(r, -6);

    WITypeInfo* circle = Table(holder, 0x1000015);
    KTBstr doc = nullptr;
    ASSERT_EQ(circle->GetDocumentation(210, &doc), 0);
    EXPECT_EQ(av::toU16(doc), u"境界線の色を指定します");
    av::freeString(doc);
    WITypeInfo* line = Table(holder, 0x1000013);
    // The same member id 210 is documented per class: a border colour for the circle, a line
    // colour for the line.
    ASSERT_EQ(line->GetDocumentation(210, &doc), 0);
    EXPECT_EQ(av::toU16(doc), u"線の色を指定します");
    av::freeString(doc);
    EXPECT_EQ(line->GetDocumentation(100, &doc), -6);
    EXPECT_EQ(Table(holder, 0x1000404)->GetDocumentation(2, &doc), -2);
    EXPECT_EQ(Table(holder, 0x1000003)->GetDocumentation(210, &doc), -2);

    WITypeInfo* ref = nullptr;
    EXPECT_EQ(line->GetRefTypeInfo(0x10003FE, &ref), 0);   // the mesh table, although lines have no mesh
    EXPECT_EQ(line->GetRefTypeInfo(0x10003FA, &ref), -6);
    // Starts at a value that is never expected, so the 0 below shows that the failing call clears
    // it.
    int32_t flags = 5;
    WITypeInfo* lineClass = Table(holder, 0x1000003);
    EXPECT_EQ(lineClass->GetImplTypeFlags(1, &flags), -6);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(lineClass->GetImplTypeFlags(0, &flags), 0);
    EXPECT_EQ(flags, 1);
    WRTypeId impl = 0;
    EXPECT_EQ(lineClass->GetRefTypeOfImplType(0, &impl), 0);
    EXPECT_EQ(impl, 0x1000013);

    WITypeInfo* font = nullptr;
    EXPECT_EQ(holder.FindClassTypeInfo(KTClassId{0xA0010000, 0x00010001}, &font), 0);
    EXPECT_EQ(font, Table(holder, 0x1000404));
    WRTypeAttr* a = nullptr;
    ASSERT_EQ(font->GetTypeAttr(&a), 0);
    EXPECT_EQ(a->propertyCount, 16);
    EXPECT_EQ(a->aliasCode, 9);
    font->ReleaseTypeAttr(a);
    EXPECT_EQ(Name(font, 5), u"Font Itaric");
    WRPropertyDesc d = Desc(font, 4, &r);
    // Position and member id are separate numbers: position 4 holds member 7.
    EXPECT_EQ(d.memberId, 7);
    EXPECT_EQ(Table(holder, 0x1000407)->GetPropertyDesc(0, nullptr), -2);
}

TEST(TypeTables, Enumerations)
{
    WRTypeInfo30 holder;
    WITypeInfo* lineType = Table(holder, 0x10003FB);
    KTResult r = 0;
    // Enumeration members are numbered from 0x2000000 by position, so 0x2000008 is the last of the
    // nine line types. An unknown member id answers -6, whereas a position past the end answers
    // -7.
    EXPECT_EQ(Name(lineType, 0x2000008), u"波線");
    Name(lineType, 0x2000009, 1, &r);
    EXPECT_EQ(r, -6);
    WITypeInfo* mesh = Table(holder, 0x10003FE);
    WRPropertyDesc d = Desc(mesh, 16, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(d.value, 16);
    EXPECT_EQ(d.memberId, 0x2000010);
    EXPECT_EQ(d.typeCode, 19);
    EXPECT_EQ(d.flags, 0);
    EXPECT_EQ(Name(mesh, 0x2000010), u"特に濃いドットパタン");
    Desc(mesh, 17, &r);
    EXPECT_EQ(r, -7);
    EXPECT_EQ(Name(Table(holder, 0x10003FF), 0x2000001), u"90°");
    EXPECT_EQ(Name(Table(holder, 0x1000406), 0x2000001), u"ﾋﾞｯﾄﾏｯﾌﾟ");
    EXPECT_EQ(Name(Table(holder, 0x1000409), 0x2000000), u"する");
    WRTypeAttr* a = nullptr;
    ASSERT_EQ(lineType->GetTypeAttr(&a), 0);
    EXPECT_EQ(a->kind, 1);
    EXPECT_EQ(a->propertyCount, 9);
    lineType->ReleaseTypeAttr(a);
    EXPECT_EQ(Enumerations().size(), 16u);
}

TEST(PropertyCatalogue, MemberNames)
{
    EXPECT_EQ(PropertyCatalogue().size(), 94u);
    struct Case {
        WRClassKind kind;
        const char16_t* name;
        int32_t result;
        int32_t id;
    };
    // Names match exactly: a change of case, a dropped space or a trailing space gives -6. The
    // class decides too, since LineVisible is found for the circle but not for the line.
    const Case cases[] = {
        {KindBox, u"BackColor", 0, 100},       {KindBox, u"backcolor", -6, 0},
        {KindText, u"Right Margin", 0, 4},     {KindText, u"RightMargin", -6, 0},
        {KindNumber, u"Number", 0, 399},       {KindNumber, u"Text", -6, 0},
        {KindNumber, u"AllowWordWrap", -6, 0}, {KindFrame, u"RoundTRY", 0, 287},
        {KindCircle, u"LineVisible", 0, 214},  {KindLine, u"LineVisible", -6, 0},
        {KindBox, u"LineColor", -6, 0},        {KindImage, u"ImageSource", 0, 800},
        {KindBox, u"BackColor ", -6, 0},
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        EXPECT_EQ(LookupMemberId(c.kind, c.name, &id), c.result) << std::u16string(c.name).size();
        if (c.result == 0) {
            EXPECT_EQ(id, c.id);
        }
    }
    int names = 0;
    // The classes field is a bit mask, so one entry can serve several classes. The box's 38 names
    // are half of the 76 positions in its type table.
    for (const WRPropertyInfo& p : PropertyCatalogue())
        names += (p.classes & KindBox) != 0;
    EXPECT_EQ(names, 38);
}

TEST(Helpers, RoundDecimal)
{
    struct Case {
        double x;
        int n, mode;
        double expected;
    };
    // Mode 0 rounds halves away from zero, 1 rounds up and 2 cuts off; an unknown mode such as 3
    // returns the value as it is. The rounding must follow the decimal text: 0.29 * 100 is
    // slightly below 29 in binary, yet cutting must give 0.29, and -1.005, stored slightly nearer
    // zero, must still give -1.01.
    const Case cases[] = {
        {2.345, 2, 0, 2.35},  {2.345, 2, 1, 2.35},  {2.345, 2, 2, 2.34}, {0.29, 2, 0, 0.29},
        {0.29, 2, 1, 0.29},   {0.29, 2, 2, 0.29},   {-1.005, 2, 0, -1.01}, {9.995, 2, 0, 10.0},
        {1e16, 2, 0, 1e16},   {2.5, 0, 0, 3.0},     {2.5, 0, 2, 2.0},    {0.0001, 3, 1, 0.001},
        {123.456, 11, 0, 123.456}, {123.456, 1, 3, 123.456}, {0.0, 2, 0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundDecimal(c.x, c.n, c.mode), c.expected) << c.x << " " << c.n << " " << c.mode;
}

TEST(Helpers, NumberTextIgnoresTheProcessLocale)
{
    struct Case {
        double x;
        const char16_t* text;
    };
    const Case cases[] = {{1234.5, u"1234.5"}, {100, u"100"}, {0.25, u"0.25"}, {-0.5, u"-0.5"},
                          {0, u"0"},           {1e20, u"1e+20"}, {123456789012.25, u"123456789012.25"}};
    for (const Case& c : cases)
        EXPECT_EQ(DoubleToText(c.x), c.text) << c.x;

    double v = 0;
    EXPECT_EQ(TextToDouble(u"", &v), -7);
    EXPECT_EQ(TextToDouble(nullptr, &v), -7);
    // 127 characters are the longest text accepted; one more is refused before its value matters.
    EXPECT_EQ(TextToDouble(std::u16string(128, u'1').c_str(), &v), -7);
    EXPECT_EQ(TextToDouble(std::u16string(127, u'1').c_str(), &v), 0);
    EXPECT_EQ(TextToDouble(u"\U0001F600", &v), -7);   // no code in the ANSI code page
    EXPECT_EQ(TextToDouble(u"１２", &v), 0);           // full-width digits are no number
    // The value still held the 127-digit number from above, so this also shows it was overwritten
    // with 0.
    EXPECT_EQ(v, 0.0);
}

TEST(Helpers, TextToNumberFollowsTheCLibraryRule)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char16_t* text;
        double expected;
    };
    // The longest valid start of the text counts and the rest is ignored: "1,500" gives 1 and "1e"
    // gives 1. Hexadecimal works as in strtod, 0x1.8p1 being 1.5 * 2 = 3. Overflow gives an
    // infinity with its sign, and a text with no number gives 0 without an error.
    const Case cases[] = {
        {u"  -12.5e1xyz", -125.0}, {u"abc", 0.0},      {u"0x1A", 26.0},   {u"0x1.8p1", 3.0},
        {u"1e999", inf},           {u"-1e999", -inf},  {u"1e-999", 0.0},  {u"\t+7", 7.0},
        {u"inf", inf},             {u"Infinity", inf}, {u".5", 0.5},      {u"1,500", 1.0},
        {u"- 3", 0.0},             {u"+-3", 0.0},      {u"3.", 3.0},      {u"1e", 1.0},
    };
    for (const Case& c : cases) {
        // Starts at -1, which no case expects, so an untouched result cannot pass for a 0.
        double v = -1;
        EXPECT_EQ(TextToDouble(c.text, &v), 0);
        EXPECT_EQ(v, c.expected) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    double v = 0;
    ASSERT_EQ(TextToDouble(u"nan", &v), 0);
    // A NaN is unequal to itself and so cannot stand in the table above.
    EXPECT_TRUE(std::isnan(v));
}

TEST(Helpers, UnitConversions)
{
    // Halves round away from zero: 2.5 to 3 and -2.5 to -3. A zero divisor answers -1, which is
    // also a possible quotient.
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    // An inch is 254000 units, so at 300 dpi it is 300 pixels.
    EXPECT_EQ(UnitsToPixels(254000, 300), 300);
    EXPECT_EQ(PixelsToUnits(300, 300), 254000);
    // 10.3 * 96 / 72 is 13.73, rounded to 14. Going back, 14 * 72 / 96 is 10.5, so the round trip
    // does not restore the size.
    EXPECT_EQ(PointsToPixels96(10.3f), 14);
    EXPECT_FLOAT_EQ(Pixels96ToPoints(14), 10.5f);
    // Without a container the two directions differ: one answers 0, the other returns the length
    // unchanged.
    EXPECT_EQ(LengthToContainer(nullptr, 5000), 0);
    EXPECT_EQ(LengthToObject(nullptr, 5000), 5000);
}

TEST(HitTests, LinesRectanglesEllipses)
{
    int32_t hit = -1;
    const KTRect line{0, 1000, 5000, 1000};
    // Both points lie 150 from the line, yet only the upper one hits: the tolerance is not the
    // same on both sides.
    KTPoint below{2000, 1150}, above{2000, 850};
    ASSERT_EQ(HitTestLine(&line, &below, &hit), 0);
    EXPECT_EQ(hit, 0);
    ASSERT_EQ(HitTestLine(&line, &above, &hit), 0);
    EXPECT_EQ(hit, 1);
    const KTRect box{0, 0, 100, 50};
    // The right and bottom edges count as inside, so x = 100 hits and x = 101 misses.
    KTPoint in{100, 50}, out{101, 50};
    HitTestRect(&box, &in, &hit);
    EXPECT_EQ(hit, 1);
    HitTestRect(&box, &out, &hit);
    EXPECT_EQ(hit, 0);
    const KTRect oval{0, 0, 200, 100};
    // The corner point is inside the bounding rectangle but outside the ellipse: (95/100)² +
    // (45/50)² is about 1.71, above 1.
    KTPoint centre{100, 50}, corner{5, 5};
    HitTestEllipse(&oval, &centre, &hit);
    EXPECT_EQ(hit, 1);
    HitTestEllipse(&oval, &corner, &hit);
    EXPECT_EQ(hit, 0);
    EXPECT_EQ(HitTestEllipse(nullptr, &corner, &hit), -7);

    // The rectangle is changed in place and must be set again before each call. A drag of 100 by
    // 30 snaps to a horizontal line, one of 100 by 60 to a diagonal with both extents 100.
    KTRect drag{0, 0, 100, 30};
    RubberBandLine(0, &drag, nullptr, 0x8000, 0xFF0000);
    EXPECT_EQ(drag.bottom, 0);
    EXPECT_EQ(drag.right, 100);
    drag = {0, 0, 100, 60};
    RubberBandLine(0, &drag, nullptr, 0x8000, 0xFF0000);
    EXPECT_EQ(drag.bottom, 100);
    // A rectangle becomes a square on its shorter side, 200 by 50 giving 50 by 50.
    drag = {0, 0, 200, 50};
    RubberBandRect(0, &drag, nullptr, 0x8000, 0xFF0000);
    EXPECT_EQ(drag.right, 50);
    EXPECT_EQ(drag.bottom, 50);
}
