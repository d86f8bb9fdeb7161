// Type tables of the engine classes: attributes, descriptions, names and the
// references between tables, reached through GetTypeInfo of live objects.
#include "EngineTestSupport.h"

#include "TypeInfo.h"

using namespace kttest;

namespace {

// Checks the type tables behind the engine's objects: their counts, function and variable
// descriptions, names and links to other tables. TableOf asks a live object for its table,
// ClassTable asks the engine for the class table, and tables without a live object are reached by
// handle from another table. Attr and Names copy what a table hands out and give it back at once,
// so the test bodies compare plain values. A table holds a count on its engine, which the last
// test measures.
struct TypeInfoFixture : ::testing::Test {
    EngineHolder h;

    KITypeInfo* TableOf(KIDispatch* object)
    {
        KIUnknown* out = nullptr;
        EXPECT_EQ(object->GetTypeInfo(&out), 0);
        // GetTypeInfo answers with a KIUnknown, so this cast relies on the object behind it being
        // a KITypeInfo. The caller gets the reference and releases it.
        return static_cast<KITypeInfo*>(out);
    }
    // The engine answers this interface with the class table, which is not the table TableOf gives
    // for it: the kind there is 3 and here 0.
    KITypeInfo* ClassTable()
    {
        void* p = nullptr;
        EXPECT_EQ(h.engine->QueryInterface(&kt::IID_KITypeInfo, &p), 0);
        return static_cast<KITypeInfo*>(p);
    }
    KTTypeAttr Attr(KITypeInfo* t)
    {
        KTTypeAttr* a = nullptr;
        EXPECT_EQ(t->GetTypeAttr(&a), 0);
        // The record belongs to the table until ReleaseTypeAttr, so it is copied before it goes
        // back.
        KTTypeAttr copy = *a;
        EXPECT_EQ(t->ReleaseTypeAttr(a), 0);
        return copy;
    }
    std::vector<std::u16string> Names(KITypeInfo* t, int32_t local, int32_t capacity, KTResult expect = 0)
    {
        // The slots start as 1, neither null nor a string, so a slot the call leaves alone shows
        // up below. The extra slot keeps data() on real storage when the capacity is 0.
        std::vector<KTBstr> nameSlots(size_t(capacity) + 1, reinterpret_cast<KTBstr>(uintptr_t(1)));
        int32_t count = -1;
        EXPECT_EQ(t->GetNames(local, nameSlots.data(), capacity, &count), expect);
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < count; ++i) {
            names.push_back(toU16(nameSlots[size_t(i)]));
            freeString(nameSlots[size_t(i)]);
        }
        // Slots past the count must come back null: two names in a capacity of 5 leave slots 2 to
        // 4 to check.
        for (int32_t i = count; i < capacity; ++i)
            EXPECT_EQ(nameSlots[size_t(i)], nullptr) << "slot " << i << " left uncleared";
        return names;
    }
    KIDispatch* NewReport()
    {
        KTVariant v{};
        EXPECT_EQ(Call(h.engine, 10005, {}, &v), 0);
        return v.pdispVal;
    }
};

} // namespace

TEST_F(TypeInfoFixture, EveryClassDescribesItselfWithItsCounts)
{
    KIDispatch* report = NewReport();
    KTVariant layers{}, layer{}, objects{};
    // Layers, layer and objects are each reached from the one before, so a failed step has to end
    // the test before its pdispVal is used.
    ASSERT_EQ(Get(report, 5016, &layers), 0);
    ASSERT_EQ(Call(layers.pdispVal, 16001, {KTVariant::ui2(1)}, &layer), 0);
    ASSERT_EQ(Get(layer.pdispVal, 7001, &objects), 0);

    struct Case { const char* what; KIDispatch* object; KTClassId id; uint16_t functions, variables; };
    const Case cases[] = {
        {"engine", h.engine, kt::CLSID_KTEngine30, 7, 9},
        {"report", report, kt::CLSID_KTReport30, 6, 52},
        {"layers", layers.pdispVal, kt::CLSID_KTLayers30, 2, 1},
        {"layer", layer.pdispVal, kt::CLSID_KTLayer30, 0, 5},
        {"objects", objects.pdispVal, kt::CLSID_KTObjects30, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KITypeInfo* t = TableOf(c.object);
        ASSERT_NE(t, nullptr);
        const KTTypeAttr a = Attr(t);
        // The unary plus makes a promoted copy, so the macro binds its reference to that and not
        // to a field of the record.
        EXPECT_EQ(+a.size, 24);
        EXPECT_EQ(+a.classId[0], c.id.word1);
        EXPECT_EQ(+a.classId[1], c.id.word2);
        EXPECT_EQ(+a.kind, 3);
        EXPECT_EQ(+a.functionCount, c.functions);
        EXPECT_EQ(+a.variableCount, c.variables);
        EXPECT_EQ(+a.implTypeCount, 0);
        t->Release();
    }
}

TEST_F(TypeInfoFixture, TablesWithoutALiveClassHaveTheirCountsToo)
{
    // Printer and preview tables, reached from the engine table's references.
    KITypeInfo* engine = TableOf(h.engine);
    struct Case { KTTypeHandle handle; uint16_t functions, variables; };
    // The printer's rule (one get per property, a put before each writable
    // one) over its 34 properties gives 51 descriptions.
    const Case cases[] = {{TYPE_Printer, 12, 51}, {TYPE_Preview, 5, 35}};
    for (const Case& c : cases) {
        KITypeInfo* t = nullptr;
        ASSERT_EQ(engine->GetRefTypeInfo(c.handle, &t), 0);
        const KTTypeAttr a = Attr(t);
        EXPECT_EQ(+a.functionCount, c.functions);
        EXPECT_EQ(+a.variableCount, c.variables);
        t->Release();
    }
    engine->Release();
}

TEST_F(TypeInfoFixture, FunctionDescriptionsCarryParametersAndResultClasses)
{
    KITypeInfo* t = TableOf(h.engine);
    KTFuncDesc* f = nullptr;
    // A description is taken by its index from 0, names by localNumber: index 6, the last of the
    // engine's seven methods, has number 506.
    ASSERT_EQ(t->GetFuncDesc(6, &f), 0);
    EXPECT_EQ(f->localNumber, 506);
    EXPECT_EQ(f->methodKind, 1);
    EXPECT_EQ(f->resultType, 8);
    ASSERT_EQ(f->paramCount, 1);
    EXPECT_EQ(f->params[0].typeCode, 2);
    EXPECT_EQ(Names(t, f->localNumber, 1), std::vector<std::u16string>{u"PrinterPortName"});
    EXPECT_EQ(t->ReleaseFuncDesc(f), 0);

    ASSERT_EQ(t->GetFuncDesc(1, &f), 0);
    EXPECT_EQ(f->localNumber, 501);
    EXPECT_EQ(f->resultType, 29);
    EXPECT_EQ(f->resultRefType, TYPE_Printer);
    EXPECT_EQ(f->params[0].typeCode, 12);
    EXPECT_EQ(t->ReleaseFuncDesc(f), 0);

    ASSERT_EQ(t->GetFuncDesc(0, &f), 0);
    EXPECT_EQ(f->localNumber, 500);
    EXPECT_EQ(f->paramCount, 0);
    // The packed record keeps the pointer at a 4-byte boundary: read it by value.
    const KTParamDesc* const params = f->params;
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(t->ReleaseFuncDesc(f), 0);

    f = reinterpret_cast<KTFuncDesc*>(uintptr_t(1));
    EXPECT_EQ(t->GetFuncDesc(7, &f), -7);
    EXPECT_EQ(t->GetFuncDesc(-1, &f), -7);
    EXPECT_EQ(t->GetFuncDesc(0, nullptr), -4);
    t->Release();
}

TEST_F(TypeInfoFixture, VariableDescriptionsPutBeforeGet)
{
    KITypeInfo* t = TableOf(h.engine);
    struct Case { int32_t index, local, access; int16_t type; };
    // A property takes one index per access, 2 for the put and 1 for the get. Property 1 has
    // indexes 0 and 1, property 2 has 2 and 3, read-only property 3 has just 4, so property 4
    // starts at 5 and the get of property 5 ends the table at 8.
    const Case cases[] = {
        {0, 1, 2, 8}, {1, 1, 1, 8}, {2, 2, 2, 8}, {3, 2, 1, 8},
        {4, 3, 1, 19},               // read only: a get alone
        {5, 4, 2, 8}, {8, 5, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        KTVarDesc* v = nullptr;
        ASSERT_EQ(t->GetVarDesc(c.index, &v), 0);
        EXPECT_EQ(v->localNumber, c.local);
        EXPECT_EQ(v->access, c.access);
        EXPECT_EQ(v->one, 1);
        EXPECT_EQ(v->typeCode, c.type);
        EXPECT_EQ(t->ReleaseVarDesc(v), 0);
    }
    KTVarDesc* v = nullptr;
    EXPECT_EQ(t->GetVarDesc(9, &v), -7);
    t->Release();
}

TEST_F(TypeInfoFixture, NamesFillOnlyTheCapacity)
{
    KITypeInfo* t = TableOf(h.engine);
    struct Case { int32_t local, capacity; std::vector<std::u16string> names; };
    const Case cases[] = {
        {501, 1, {u"CreatePrinter"}},
        {501, 5, {u"CreatePrinter", u"Source"}},
        {501, 0, {}},
        {2, 3, {u"TempPath"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        EXPECT_EQ(Names(t, c.local, c.capacity), c.names);
    }
    // An unknown number fails with -6, and Names still checks that the four slots were cleared.
    EXPECT_TRUE(Names(t, 499, 4, -6).empty());
    t->Release();

    // A method with many parameters lists them in order.
    KITypeInfo* report = TableOf(NewReport());
    EXPECT_EQ(Names(report, 501, 8),
              (std::vector<std::u16string>{u"Draw", u"hDCDraw", u"hDCAttr", u"Top", u"Left", u"Bottom", u"Right",
                                           u"DrawFlags"}));
    report->Release();
}

TEST_F(TypeInfoFixture, ReferencesFollowEachTablesList)
{
    KITypeInfo* engine = TableOf(h.engine);
    KITypeInfo* out = nullptr;
    struct Case { KTTypeHandle from; KTTypeHandle to; KTResult expect; };
    // A table resolves just the handles in its own list. The engine reaches the report but not a
    // layer, which takes the steps report, layers, layer. The object table answers -2, not the -6
    // of a handle missing from a list.
    const Case cases[] = {
        {TYPE_Engine, TYPE_Report, 0},       {TYPE_Engine, TYPE_Layer, -6},
        {TYPE_EngineEvents, TYPE_Object, 0}, {TYPE_Preview, TYPE_Printer, -6},
        {TYPE_Report, TYPE_Layers, 0},       {TYPE_Layers, TYPE_Layer, 0},
        {TYPE_Layer, TYPE_Objects, 0},       {TYPE_Objects, TYPE_Object, 0},
        {TYPE_Object, TYPE_Object, -2},      {TYPE_Class, TYPE_EngineEvents, 0},
    };
    void* p = nullptr;
    ASSERT_EQ(h.engine->QueryInterface(&kt::IID_KITypeInfo, &p), 0);
    // The void pointer must first become the KITypeInfo it was stored as; a direct cast to
    // KTTypeInfoBase would go wrong if that base did not sit at its start.
    auto* classTable = static_cast<KTTypeInfoBase*>(static_cast<KITypeInfo*>(p));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        KITypeInfo* from = nullptr;
        ASSERT_EQ(classTable->holder()->TableByHandle(c.from, &from), 0);
        EXPECT_EQ(from->GetRefTypeInfo(c.to, &out), c.expect);
        if (c.expect == 0) {
            EXPECT_EQ(static_cast<KTTypeInfoBase*>(out)->handle(), c.to);
            out->Release();
        }
    }
    classTable->Release();
    engine->Release();
}

TEST_F(TypeInfoFixture, TheClassTableNamesTheEngineAndItsEvents)
{
    KITypeInfo* t = ClassTable();
    const KTTypeAttr a = Attr(t);
    EXPECT_EQ(+a.kind, 0);
    EXPECT_EQ(+a.classId[0], 0u);
    EXPECT_EQ(+a.implTypeCount, 2);
    int32_t flags = 0;
    KTTypeHandle handle = 0;
    // The two implemented types are told apart by index: 0 has flags 1, and 1, the event table,
    // has flags 3. Index 2 is past the end.
    EXPECT_EQ(t->GetImplTypeFlags(0, &flags), 0);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(t->GetImplTypeFlags(1, &flags), 0);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(t->GetImplTypeFlags(2, &flags), -6);
    EXPECT_EQ(t->GetRefTypeOfImplType(1, &handle), 0);
    EXPECT_EQ(handle, TYPE_EngineEvents);
    EXPECT_EQ(t->GetNames(1, nullptr, 0, &flags), -2);

    KITypeInfo* events = nullptr;
    ASSERT_EQ(t->GetRefTypeInfo(TYPE_EngineEvents, &events), 0);
    const KTTypeAttr e = Attr(events);
    EXPECT_EQ(e.functionCount, 18);
    EXPECT_EQ(e.variableCount, 0);
    EXPECT_EQ(events->GetImplTypeFlags(0, &flags), -2);
    EXPECT_EQ(Names(events, 1, 5),
              (std::vector<std::u16string>{u"PreviewOnPrint", u"Preview", u"PrintMode", u"StartPage", u"EndPage"}));
    events->Release();
    t->Release();
}

TEST_F(TypeInfoFixture, TablesCountOnTheirEngine)
{
    // AddRef returns the new count, so one less is the count before the probe, and the Release
    // below undoes it. With a count of 1 before, the probe reads 3 while the table lives and 2
    // once it is released.
    const int32_t before = h.engine->AddRef() - 1;
    h.engine->Release();
    KITypeInfo* t = TableOf(h.engine);
    EXPECT_EQ(h.engine->AddRef(), before + 2);
    h.engine->Release();
    t->Release();
    EXPECT_EQ(h.engine->AddRef(), before + 1);
    h.engine->Release();
}
