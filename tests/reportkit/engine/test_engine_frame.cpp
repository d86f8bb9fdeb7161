// Library frame: exports, catalogue, loading the object library, the engine
// list, the device-context registry and the shared helpers.
#include <climits>

#include "EngineHelpers.h"
#include "EngineTestSupport.h"

using namespace kttest;

// Exercises the engine module from the outside in: the class catalogue, object creation, loading
// the object library on demand, and the helpers for units, names, rectangles and paper sizes.
// Several tests share state that outlives one test: the object library's file name and entry
// point, the engine list and the device-context registry. For that reason they release each engine
// they create, empty the registry at the end, and compare slot counts against a value read at the
// start instead of a fixed number. The last test loads the built shared library separately and
// reaches it only through its exported names.
TEST(EngineFrame, CatalogueHoldsTheEngineClassOnly)
{
    KIClassImplInfo* catalogue = nullptr;
    EXPECT_EQ(KGetClassInfo(nullptr), -4);
    ASSERT_EQ(KGetClassInfo(&catalogue), 0);
    EXPECT_EQ(catalogue->GetClassCount(), 1);
    EXPECT_EQ(catalogue->GetClassFlags(0), 24);
    EXPECT_EQ(catalogue->GetClassFlags(1), -7);
    KIClassInfo* info = nullptr;
    EXPECT_EQ(catalogue->GetClassInfo(1, &info), -7);
    EXPECT_EQ(catalogue->GetClassInfo(0, nullptr), -4);
    ASSERT_EQ(catalogue->GetClassInfo(0, &info), 0);
    EXPECT_EQ(info->GetResourceId(), -2);
    KTClassId id{};
    ASSERT_EQ(info->GetClassId(&id), 0);
    EXPECT_TRUE(id == kt::CLSID_KTEngine30);

    KTClassRecord record{};
    ASSERT_EQ(info->GetClassRecord(&record), 0);
    // The record is read at fixed byte offsets, not through its fields, so a change in packing or
    // field order fails here even if the code still compiles.
    const auto* b = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(ReadLE<int32_t>(b), 140);
    EXPECT_EQ(ReadLE<int32_t>(b + 4), 0);
    EXPECT_EQ(ReadLE<int32_t>(b + 8), 1);
    EXPECT_EQ(ReadLE<int32_t>(b + 12), 3);
    EXPECT_EQ(ReadLE<int32_t>(b + 16), 3);
    const uint16_t stamp[] = {2000, 2, 8, 3, 0, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ReadLE<uint16_t>(b + 20 + 2 * i), stamp[i]);
    for (int i = 32; i < 44; ++i)
        EXPECT_EQ(b[i], 0);
    EXPECT_EQ(std::u16string(record.description), u"KoltaTrine v3.0");
    EXPECT_STREQ(record.ansiDescription, "KoltaTrine v3.0");
    // The text has 15 units of two bytes, so with the description starting at byte 44, byte 74 is
    // the first one after it.
    EXPECT_EQ(b[44 + 30], 0); // zero-padded after the text

    void* p = nullptr;
    EXPECT_EQ(catalogue->QueryInterface(&kt::IID_KIClassInfo, &p), 0);
    EXPECT_EQ(p, info);
    EXPECT_EQ(catalogue->QueryInterface(&kt::IID_KIDispatch, &p), -2);
    EXPECT_EQ(p, nullptr);
    // A count of 1 here means that neither KGetClassInfo nor the successful QueryInterface above
    // left a reference on the catalogue, which is why this test releases neither pointer it was
    // given.
    EXPECT_EQ(catalogue->AddRef(), 1);
    EXPECT_EQ(catalogue->Release(), 0);
}

TEST(EngineFrame, CreateObjectRefusesOtherClassesAndInterfaces)
{
    SetControlLibraryFileForTesting(kTestLibrary);
    // A non-null start value proves that the failing call itself clears the output pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(KCreateObject(&kt::CLSID_KTReport30, &kt::IID_KIDispatch, &out), -3);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(1);
    // A known class with an unsupported interface gives -2, while an unknown class gives -3 above.
    EXPECT_EQ(KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIClassInfo, &out), -2);
    EXPECT_EQ(out, nullptr);

    // The engine's class id as the interface id gives the engine, counted once.
    ASSERT_EQ(KCreateObject(&kt::CLSID_KTEngine30, &kt::CLSID_KTEngine30, &out), 0);
    auto* engine = static_cast<KIDispatch*>(out);
    EXPECT_EQ(engine->AddRef(), 2);
    EXPECT_EQ(engine->Release(), 1);
    EXPECT_EQ(engine->Release(), 0);
}

TEST(EngineFrame, MissingObjectLibraryAndMissingEntryAreReportedForReal)
{
    // Drops any entry point loaded by an earlier test, so that each case below really attempts a
    // load.
    UnloadControlLibraryForTesting();
    const int slotsBefore = EngineListSlotsForTesting();

    struct Case { const char* file; KTResult expected; };
    // A library that cannot be opened and one that opens but lacks the create entry have separate
    // results.
    const Case cases[] = {
        {"libKTNoSuchLibrary.so", -10000},
        {kTestLibraryNoCreate, -10001},
    };
    for (const auto& c : cases) {
        SetControlLibraryFileForTesting(c.file);
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out), c.expected)
            << c.file;
        EXPECT_EQ(out, nullptr);
        // A failed load must not leave an entry point cached, or the next creation would skip
        // loading and call through it.
        EXPECT_EQ(GetControlCreateObjectProc(), nullptr);
    }
    // Nothing half-registered is left behind, and a later call loads again.
    EXPECT_EQ(EngineListSlotsForTesting(), slotsBefore);
    KTEngine30* engine = NewEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(GetControlCreateObjectProc(), nullptr);
    engine->Release();
}

TEST(EngineFrame, EnginesShareTheListAndReuseFreedSlots)
{
    KTEngine30* a = NewEngine();
    KTEngine30* b = NewEngine();
    const auto create = GetControlCreateObjectProc();
    const int slotA = EngineListFindForTesting(a);
    ASSERT_GE(slotA, 0);
    ASSERT_GE(EngineListFindForTesting(b), 0);
    a->Release();
    // Searching for null finds the first empty slot. It may lie below slotA if engines from
    // earlier tests left gaps, hence the comparison with "less or equal".
    const int firstEmpty = EngineListFindForTesting(nullptr);
    ASSERT_GE(firstEmpty, 0);
    EXPECT_LE(firstEmpty, slotA);
    KTEngine30* c = NewEngine();
    EXPECT_EQ(EngineListFindForTesting(c), firstEmpty); // a freed slot is taken again
    EXPECT_EQ(GetControlCreateObjectProc(), create); // loaded once
    b->Release();
    c->Release();
}

TEST(EngineFrame, DeviceContextRegistryHoldsAThousandEntries)
{
    std::vector<int> taken;
    int dummy[1001];
    auto dc = [](int i) { return KTDC(0x100 + i); };   // device-context handles
    for (int i = 0; i < 1000; ++i) {
        // Indexes must come out as 0, 1, 2 and so on, which holds only if the registry is empty
        // when the test starts.
        const int index = RegisterPrintDC(dc(i), &dummy[i]);
        ASSERT_EQ(index, i);
        taken.push_back(index);
    }
    // With all 1000 entries in use, one more registration is refused with -1 and does not replace
    // an entry.
    EXPECT_EQ(RegisterPrintDC(dc(1000), nullptr), -1);
    void* printer = nullptr;
    EXPECT_EQ(FindPrintDC(dc(17), &printer), 17);
    EXPECT_EQ(printer, &dummy[17]);
    UnregisterPrintDC(17);
    UnregisterPrintDC(5000); // ignored
    EXPECT_EQ(FindPrintDC(dc(17), &printer), -1);
    // The same handle that was refused above now fits, and it must take 17, the only free index.
    EXPECT_EQ(RegisterPrintDC(dc(1000), nullptr), 17);
    // Empties the registry again, since entries left behind would shift the indexes expected by a
    // later run in the same process.
    for (int i = 0; i < 1000; ++i)
        UnregisterPrintDC(i);
}

TEST(EngineHelpers, UnitConversionsRoundAsSpecified)
{
    struct Case { int unit, axis, lpi, cpi; int32_t internal, user; };
    // internal to report units
    const Case toUser[] = {
        {1, 0, 0, 0, 149, 1}, {1, 0, 0, 0, 150, 2}, {1, 0, 0, 0, -150, -2}, {1, 0, 0, 0, -149, -1},
        {2, 0, 0, 0, 254, 1}, {2, 0, 0, 0, 127, 1}, {2, 0, 0, 0, -127, -1}, {2, 0, 0, 0, 126, 0},
        {3, 0, 6, 10, 42333, 1000}, {3, 1, 6, 10, 25400, 1000},
    };
    for (const auto& c : toUser) {
        int32_t out = 12345;
        ToUserUnits(c.unit, c.axis, c.lpi, c.cpi, c.internal, &out);
        EXPECT_EQ(out, c.user) << c.unit << " " << c.internal;
    }
    // The fields keep their order, so the last number is now the input and the one before it the
    // expected result. For example, 30000000 * 100 is 3000000000, which exceeds 32 bits and stops
    // at INT32_MAX.
    const Case toInternal[] = {
        {1, 0, 0, 0, 100, 1}, {1, 0, 0, 0, -20000000, -200000}, {2, 0, 0, 0, 254, 1},
        {2, 0, 0, 0, 2540, 10}, {3, 1, 6, 10, 25400, 1000}, {3, 0, 6, 10, 42333, 1000},
        // beyond 32 bits a length stops at the end of the range on its own side
        {1, 0, 0, 0, INT32_MAX, 30000000}, {1, 0, 0, 0, INT32_MIN, -30000000},
        {2, 0, 0, 0, INT32_MAX, 20000000}, {2, 0, 0, 0, INT32_MIN, -20000000},
        {3, 1, 1, 1, INT32_MAX, 2000000000}, {3, 0, 1, 1, INT32_MIN, -2000000000},
    };
    for (const auto& c : toInternal) {
        int32_t out = 12345;
        ToInternalUnits(c.unit, c.axis, c.lpi, c.cpi, c.user, &out);
        EXPECT_EQ(out, c.internal) << c.unit << " " << c.user;
    }
    int32_t untouched = 7;
    // An unknown unit writes nothing, so the caller's value survives.
    ToUserUnits(9, 0, 1, 1, 500, &untouched);
    EXPECT_EQ(untouched, 7);
}

// A rectangle converts each edge as a single length of its own axis does:
// left and right across, top and bottom down.
TEST(EngineHelpers, RectanglesConvertEdgeByEdge)
{
    struct Case { int unit, lpi, cpi; };
    // Unit 9 is unknown, and the zero cpi in the fourth case checks only that the rectangle agrees
    // with the single-length result.
    const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 6, 10}, {3, 8, 0}, {9, 6, 10}};
    const KTRect rects[] = {{149, -150, 150, -149}, {-20000000, 127, 42333, 25400}, {0, 1, -1, 2147483},
                            {99, -99, 50, -50}};
    for (const Case& c : cases)
        for (const KTRect& in : rects)
            for (const bool toUser : {true, false}) {
                // Starts as a copy of the input because the single-length calls leave their output
                // alone for an unknown unit. ConvertRectUnits must then pass the rectangle
                // through, since got starts with other values.
                KTRect expected = in;
                const auto convert = [&](int axis, int32_t v, int32_t* out) {
                    if (toUser)
                        ToUserUnits(c.unit, axis, c.lpi, c.cpi, v, out);
                    else
                        ToInternalUnits(c.unit, axis, c.lpi, c.cpi, v, out);
                };
                // Axis 1 goes with left and right and so with cpi; axis 0 goes with top and bottom
                // and so with lpi.
                convert(1, in.left, &expected.left);
                convert(0, in.top, &expected.top);
                convert(1, in.right, &expected.right);
                convert(0, in.bottom, &expected.bottom);
                KTRect got{1, 2, 3, 4};
                ConvertRectUnits(toUser, c.unit, c.lpi, c.cpi, in, &got);
                const auto where = ::testing::Message() << "unit " << c.unit << (toUser ? " to user " : " to internal ")
                                                        << in.left << "," << in.top << "," << in.right << "," << in.bottom;
                EXPECT_EQ(got.left, expected.left) << where;
                EXPECT_EQ(got.top, expected.top) << where;
                EXPECT_EQ(got.right, expected.right) << where;
                EXPECT_EQ(got.bottom, expected.bottom) << where;
            }
}

// The default unit's four edges are converted to report units together:
// each must still round as one length does, at the ends of the range too,
// and stay on its own edge.
TEST(EngineHelpers, DefaultUnitRectanglesRoundEachEdgeAsOneLength)
{
    // Returns a reference, so the same edge number serves both to set an input edge and to read a
    // result.
    const auto at = [](KTRect& r, int e) -> int32_t& { return e == 0 ? r.left : e == 1 ? r.top : e == 2 ? r.right : r.bottom; };
    const int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Pinned { int32_t internal, user; };
    // The values sit on both sides of a rounding step. Near the top, 2147483549 / 100 is
    // 21474835.49 and rounds down, while kMax - 49 gives 21474835.98 and rounds up. Adding 50 to
    // kMax in 32 bits before dividing would overflow, which the end values would expose.
    const Pinned pinned[] = {{0, 0}, {49, 0}, {50, 1}, {-49, 0}, {-50, -1}, {149, 1}, {150, 2},
                             {-150, -2}, {99, 1}, {-100, -1}, {kMax, 21474836}, {kMin, -21474836},
                             {kMin + 1, -21474836}, {kMax - 49, 21474836}, {2147483549, 21474835},
                             {-2147483549, -21474835}};
    for (const Pinned& p : pinned)
        for (int edge = 0; edge < 4; ++edge) {
            KTRect in{7, -7, 70, -70}; // the others keep their own results
            at(in, edge) = p.internal;
            KTRect got{};
            ConvertRectUnits(true, 1, 0, 0, in, &got);
            const int32_t others[] = {0, 0, 1, -1};
            for (int e = 0; e < 4; ++e)
                EXPECT_EQ(at(got, e), e == edge ? p.user : others[e]) << p.internal << " edge " << edge;
        }
    // A sweep over the whole range against the single-length conversion.
    uint32_t x = 12345;
    // The fixed seed gives the same inputs on every run, and the unsigned arithmetic wraps by
    // definition. Odd rounds use the full 32-bit value; even rounds stay within -2000 to 1999,
    // where sign changes and small results are frequent.
    for (int i = 0; i < 20000; ++i) {
        KTRect in{};
        for (int e = 0; e < 4; ++e) {
            x = x * 1664525u + 1013904223u;
            at(in, e) = int32_t(i % 2 ? x : x % 4000u - 2000u);
        }
        KTRect got{};
        ConvertRectUnits(true, 1, 0, 0, in, &got);
        for (int e = 0; e < 4; ++e) {
            int32_t one = 0;
            // Odd edge numbers are top and bottom, so they take axis 0.
            ToUserUnits(1, e % 2 ? 0 : 1, 0, 0, at(in, e), &one);
            ASSERT_EQ(at(got, e), one) << at(in, e);
        }
    }
}

TEST(EngineHelpers, NamesStringsRectanglesAndPaper)
{
    EXPECT_EQ(std::u16string(LastNameComponent(u"L2F01.Text3")), u"Text3");
    EXPECT_EQ(std::u16string(LastNameComponent(u"Text3")), u"Text3");
    EXPECT_EQ(std::u16string(LastNameComponent(u"L2F01.")), u"");

    // A string that is a prefix of the other sorts first.
    EXPECT_EQ(CompareWide(u"Text1", u"Text10"), -1);
    // The comparison is case-sensitive and follows unit values: 0x62 is above 0x42.
    EXPECT_EQ(CompareWide(u"b", u"B"), 1);
    EXPECT_EQ(CompareWide(u"\uFF21", u"A"), 1); // unsigned units
    EXPECT_EQ(CompareNarrow("\x80", "a"), -1);   // signed bytes

    KTRect r{10, 20, 5, 2};
    NormalizeRect(&r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 20);

    // The first dimension is in the upper 16 bits and the second in the lower 16; -1 marks a code
    // without an entry.
    EXPECT_EQ(PaperSizeDimensions(9), (2100 << 16) | 2970);
    EXPECT_EQ(PaperSizeDimensions(13), (1820 << 16) | 2570);
    EXPECT_EQ(PaperSizeDimensions(118), (4580 << 16) | 3240);
    for (int16_t code : {0, 48, 49, 119, 256})
        EXPECT_EQ(PaperSizeDimensions(code), -1) << code;
    // Code 256 counts as valid although it has no dimensions above, so a valid code does not
    // guarantee a size.
    for (int16_t code : {1, 47, 50, 118, 256})
        EXPECT_EQ(IsValidPaperSize(code), 1) << code;
    for (int16_t code : {0, 48, 49, 119, 255, -1})
        EXPECT_EQ(IsValidPaperSize(code), 0) << code;
    int entries = 0;
    for (int code = 0; code < 300; ++code)
        entries += PaperSizeDimensions(int16_t(code)) != -1;
    // Codes 1 to 118 without 48 and 49 make 116 entries.
    EXPECT_EQ(entries, 116);
}

TEST(EngineFrame, TheSharedLibraryExportsTheTwoEntryPoints)
{
    // Loaded, used and unloaded twice: each load starts from a fresh module
    // state and an unload leaves nothing of it behind (the sanitizer run
    // reports what a load keeps).
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        void* engineLibrary = dlopen(OB_BIN_DIR "/libKTENGN30.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(engineLibrary, nullptr) << dlerror();
        auto create = reinterpret_cast<KTCreateObjectProc>(dlsym(engineLibrary, "KCreateObject"));
        auto classes = reinterpret_cast<KTGetClassInfoProc>(dlsym(engineLibrary, "KGetClassInfo"));
        ASSERT_NE(create, nullptr);
        ASSERT_NE(classes, nullptr);
        // An internal function must stay hidden; its mangled name is looked up to prove that it is
        // not exported.
        EXPECT_EQ(dlsym(engineLibrary, "_ZN2kt6engine18LoadControlLibraryEPNS0_10KTEngine30E"), nullptr);
        // The library looks for the object library by its own name beside the program.
        void* out = nullptr;
        // The expected result depends on whether the object library has been built, so both
        // outcomes are accepted, each only in its own situation.
        const bool present = QFile::exists(QStringLiteral(OB_BIN_DIR "/libKTCTRL30.so"));
        const KTResult r = create(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out);
        EXPECT_EQ(r, present ? 0 : -10000);
        // The engine must be released before dlclose, because its code lives in the library being
        // unloaded.
        if (out)
            static_cast<KIDispatch*>(out)->Release();
        dlclose(engineLibrary);
    }
}
