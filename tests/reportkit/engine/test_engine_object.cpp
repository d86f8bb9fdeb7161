// Engine object: members, settings, report factories and events.
#include "EngineTestSupport.h"

using namespace kttest;

// Drives the engine through numbered members and compares the returned codes and variants with
// fixed values. The tests start with an engine that has no site, go on to the order of the
// argument checks in Invoke, the folder, user and password settings, and the report table up to
// its last free entry, and end with event delivery. The event tests get their connection point
// from FindPoint and advise sinks on it: RecordingSink logs the member ids it receives and can
// drop an engine reference in the middle of delivery, while NoEventsSink refuses the event
// interface.
TEST(EngineObject, AnswersNothingBeforeItsSiteIsSet)
{
    SetControlLibraryFileForTesting(kTestLibrary);
    void* out = nullptr;
    ASSERT_EQ(KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out), 0);
    auto* engine = static_cast<KIDispatch*>(out);
    KTVariant v{};
    EXPECT_EQ(Get(engine, 1, &v), -11);
    EXPECT_EQ(Get(engine, 4711, &v), -11);
    EXPECT_EQ(Call(engine, 10005, {}), -11);

    void* site = nullptr;
    // The site is set through a second interface of the same object, which holds its own reference
    // and is released separately from the dispatch one.
    ASSERT_EQ(engine->QueryInterface(&kt::IID_KIObject, &site), 0);
    auto* object = static_cast<WIObject*>(site);
    // Starts as neither null nor &host, so the later comparison passes only if GetSite really
    // wrote the pointer.
    void* got = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->GetSite(&got), -9);
    int host = 0;
    // The address of a plain int is enough as a site: member 3 answers 0 afterwards, where members
    // answered -11 before.
    EXPECT_EQ(object->SetSite(&host), 0);
    EXPECT_EQ(object->GetSite(&got), 0);
    EXPECT_EQ(got, &host);
    EXPECT_EQ(object->DoVerb(-3), -2);
    object->Release();
    EXPECT_EQ(Get(engine, 3, &v), 0);
    engine->Release();
}

TEST(EngineObject, InvokeChecksComeBeforeTheMember)
{
    EngineHolder h;
    KIDispatch* e = h.engine;
    KTVariant result{};
    KTVariant two[2] = {KTVariant::i4(1), KTVariant::i4(2)};
    // unreadable claims two arguments but has no array, so Invoke must refuse it with -4 before it
    // reads an argument.
    ArgList none{nullptr, 0}, twoArgs{two, 2}, unreadable{nullptr, 2};
    struct Case { int32_t member, kind; ArgList* args; KTResult expected; };
    // Each row gives the code of the check that fails first. A put without exactly one argument
    // answers -7 even for the unknown member 4711, so the count is checked before the member is
    // looked up; a get or method call on 4711 gets as far as the lookup and answers -6.
    const Case cases[] = {
        {1, INVOKE_PROPERTYPUT, &none, -7},     {4711, INVOKE_PROPERTYPUT, &none, -7},
        {1, INVOKE_PROPERTYPUT, &twoArgs, -7},  {1, 3, &none, -7},
        {4711, INVOKE_METHOD, &none, -6},       {4711, INVOKE_PROPERTYGET, &none, -6},
        {10005, INVOKE_METHOD, &unreadable, -4}, {10005, INVOKE_METHOD, &twoArgs, -7},
        {3, INVOKE_PROPERTYPUT, &twoArgs, -7},  {10004, INVOKE_METHOD, &none, -6},
        {10011, INVOKE_METHOD, &none, -6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e->Invoke(c.member, c.kind, c.args, &result), c.expected) << c.member;
    // A get with nowhere to store its value is refused with -4, although the member itself is
    // readable.
    EXPECT_EQ(e->Invoke(3, INVOKE_PROPERTYGET, &none, nullptr), -4);
    KTVariant v{};
    // Member 3 is read-only. With one argument the put passes the count check and fails on the
    // member with -6; with two arguments, as in the table, it stops earlier with -7.
    EXPECT_EQ(Put(e, 3, KTVariant::ui4(1)), -6);
    // Member 6 takes a boolean, so an integer is refused by type with -7.
    EXPECT_EQ(Put(e, 6, KTVariant::i4(1)), -7);
    EXPECT_EQ(Get(e, 7, &v), 0);
    EXPECT_EQ(toU16(v.bstrVal), u"KTCTRL30.DLL");
    // v is reused by the next Get, so the string it holds has to be cleared first.
    clearVariant(v);
    EXPECT_EQ(Get(e, 3, &v), 0);
    EXPECT_EQ(v.vt, VT_UI4);
    // printer list members answer -7 for an index past the list
    EXPECT_EQ(Call(e, 10007, {KTVariant::ui4(v.ulVal)}), -7);
}

TEST(EngineObject, FoldersMustExistAndKeepTheirOldValueOtherwise)
{
    EngineHolder h;
    KIDispatch* e = h.engine;
    const QString folder = Scratch("folders");
    // The trailing slash is stored as given and not trimmed; the value read back must match to the
    // last character.
    EXPECT_EQ(Put(e, 1, Str(U16(folder + "/"))), 0);
    EXPECT_EQ(GetText(e, 1), U16(folder + "/"));
    EXPECT_EQ(Put(e, 1, Str(U16(folder + "/missing"))), -7);
    // An empty folder does not reset the setting. It is refused like a missing one, and the value
    // put first is still there afterwards.
    EXPECT_EQ(Put(e, 1, Str(u"")), -7);
    EXPECT_EQ(GetText(e, 1), U16(folder + "/"));
    EXPECT_EQ(Put(e, 2, Str(U16(folder))), 0);
    EXPECT_EQ(GetText(e, 2), U16(folder));
}

TEST(EngineObject, UserIdIsKeptAndThePasswordNever)
{
    EngineHolder h;
    KIDispatch* e = h.engine;
    KTVariant v{};
    EXPECT_EQ(Put(e, 4, Str(u"suzuki")), 0);
    EXPECT_EQ(GetText(e, 4), u"suzuki");
    // Unlike a folder, the user id may be emptied; it then reads back as a null string pointer
    // rather than an empty string.
    EXPECT_EQ(Put(e, 4, Str(u"")), 0);
    ASSERT_EQ(Get(e, 4, &v), 0);
    EXPECT_EQ(v.bstrVal, nullptr);

    // The put succeeds, yet the get returns a string variant with a null pointer, so a caller
    // cannot read the password back.
    EXPECT_EQ(Put(e, 5, Str(u"secret")), 0);
    ASSERT_EQ(Get(e, 5, &v), 0);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(v.bstrVal, nullptr);

    EXPECT_EQ(Put(e, 6, KTVariant::boolean(-1)), 0);
    ASSERT_EQ(Get(e, 6, &v), 0);
    EXPECT_EQ(v.boolVal, -1);
}

TEST(EngineObject, FailedLoadLeavesNoReportAndTheTableHasAThousandEntries)
{
    EngineHolder h;
    KTVariant result{};
    EXPECT_EQ(Call(h.engine, 10010, {Str(u"no-such-file.v30")}, &result), -114);
    EXPECT_EQ(h.engine->reportCount(), 0);

    const QString folder = Scratch("badload");
    WriteFile(folder + "/short.v30", std::vector<uint8_t>(20, 0x4B));
    // The file exists but holds only twenty equal bytes, so the load fails on its content with
    // -19001 and not with the -114 of a missing file.
    EXPECT_EQ(Call(h.engine, 10010, {Str(U16(folder + "/short.v30"))}, &result), -19001);
    EXPECT_EQ(h.engine->reportCount(), 0);

    // Keeps the pointers so that one entry in the middle of the full table can be deleted later.
    std::vector<KIDispatch*> reports;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(Call(h.engine, 10005, {}, &result), 0);
        ASSERT_EQ(result.vt, VT_DISPATCH);
        reports.push_back(result.pdispVal);
    }
    EXPECT_EQ(Call(h.engine, 10005, {}, &result), -10312);
    // With 1000 reports the next creation answers -10312. Deleting one brings the count to 999,
    // and the creation after it succeeds again, so the freed entry is usable.
    EXPECT_EQ(Call(reports[3], 15005, {}), 0);
    EXPECT_EQ(h.engine->reportCount(), 999);
    EXPECT_EQ(Call(h.engine, 10005, {}, &result), 0);
}

namespace {

// Lives on the stack: AddRef and Release answer a constant 1, so no reference count ever destroys
// it.
struct RecordingSink final : KIDispatch {
    std::vector<int32_t> events;
    KTResult answer = 0;
    KIDispatch* releaseOnEvent = nullptr;
    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        *out = nullptr;
        // Events arrive through Invoke, so the event interface id is answered with the KIDispatch
        // pointer; other ids get null and -2.
        if (*iid == kt::IID_KTEngineEvents) {
            *out = static_cast<KIDispatch*>(this);
            return 0;
        }
        return -2;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult GetTypeInfo(KIUnknown**) override { return -2; }
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -2; }
    KTResult Invoke(int32_t member, int32_t kind, KTArgList*, KTVariant*) override
    {
        events.push_back(member);
        if (releaseOnEvent) {
            KIDispatch* e = releaseOnEvent;
            // Cleared before the Release, so that a further event reaching this sink cannot give
            // the same reference back twice.
            releaseOnEvent = nullptr;
            e->Release();
        }
        return answer;
    }
};

// A listener without the event interface; Advise must turn it down with -2.
struct NoEventsSink final : KIUnknown {
    KTResult QueryInterface(const KTClassId*, void** out) override
    {
        *out = nullptr;
        return -2;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

KIConnectionPoint* FindPoint(KTEngine30* engine)
{
    void* p = nullptr;
    EXPECT_EQ(engine->QueryInterface(&kt::IID_KIConnectionPointContainer, &p), 0);
    auto* container = static_cast<KIConnectionPointContainer*>(p);
    KIConnectionPoint* point = nullptr;
    // The container knows the point by the id of the event interface only; KIDispatch is refused,
    // although sinks receive their events through it.
    EXPECT_EQ(container->FindConnectionPoint(&kt::IID_KIDispatch, &point), -2);
    EXPECT_EQ(container->FindConnectionPoint(&kt::IID_KTEngineEvents, &point), 0);
    container->Release();
    point->Release();
    return point;
}

} // namespace

TEST(EngineEvents, SinksReceiveEveryEventInSlotOrder)
{
    EngineHolder h;
    KIConnectionPoint* point = FindPoint(h.engine);
    // With no sink advised there is nobody to answer, and the call returns -1.
    EXPECT_EQ(h.engine->FireEngineEvent(22002, nullptr), -1);

    RecordingSink a, b;
    // Different answers show whose result comes back: 5 from b, which was advised second, not 3
    // from a or a sum.
    a.answer = 3;
    b.answer = 5;
    NoEventsSink wrong;
    int32_t ca = 0, cb = 0, cw = 0;
    EXPECT_EQ(point->Advise(&wrong, &cw), -2);
    EXPECT_EQ(point->Advise(&a, nullptr), -4);
    ASSERT_EQ(point->Advise(&a, &ca), 0);
    ASSERT_EQ(point->Advise(&b, &cb), 0);
    EXPECT_EQ(h.engine->FireEngineEvent(22002, nullptr), 5);
    EXPECT_EQ(a.events, std::vector<int32_t>{22002});
    EXPECT_EQ(b.events, std::vector<int32_t>{22002});

    EXPECT_EQ(point->Unadvise(ca), 0);
    // A cookie already given back answers -7, while 0, which is no cookie at all, answers -8.
    EXPECT_EQ(point->Unadvise(ca), -7);
    EXPECT_EQ(point->Unadvise(0), -8);
    int32_t again = 0;
    ASSERT_EQ(point->Advise(&a, &again), 0);
    // The freed slot is used again, so the same cookie comes back even though b is still
    // connected. An old cookie kept after Unadvise may therefore name a newer connection.
    EXPECT_EQ(again, ca);
}

TEST(EngineEvents, ReportDeleteRaisesReportClose)
{
    EngineHolder h;
    RecordingSink sink;
    int32_t cookie = 0;
    ASSERT_EQ(FindPoint(h.engine)->Advise(&sink, &cookie), 0);
    KTVariant report{};
    ASSERT_EQ(Call(h.engine, 10005, {}, &report), 0);
    EXPECT_EQ(Call(report.pdispVal, 15005, {}), 0);
    EXPECT_EQ(sink.events, std::vector<int32_t>{20006});
    EXPECT_EQ(h.engine->reportCount(), 0);
}

TEST(EngineEvents, ASinkMayReleaseTheLastReferenceFromInsideAnEvent)
{
    // Made without EngineHolder, because the first sink gives back the only reference.
    KTEngine30* engine = NewEngine();
    RecordingSink first, second;
    first.releaseOnEvent = engine;
    int32_t c1 = 0, c2 = 0;
    KIConnectionPoint* point = FindPoint(engine);
    ASSERT_EQ(point->Advise(&first, &c1), 0);
    ASSERT_EQ(point->Advise(&second, &c2), 0);
    // The engine goes only after delivery ended; the second sink still hears it.
    EXPECT_EQ(engine->FireEngineEvent(22009, nullptr), 0);
    EXPECT_EQ(second.events, std::vector<int32_t>{22009});
}
