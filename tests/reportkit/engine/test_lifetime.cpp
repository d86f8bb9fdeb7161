// Object lifetime: deleted objects and reports answer -10, nothing is
// destroyed while an event is being delivered or an engine call is running,
// and the copies, loads and flags that the review found faulty.
#include <algorithm>
#include <cstring>

#include "EngineTestSupport.h"

using namespace kttest;

namespace {

const KTRect kRect{1000, 2000, 5000, 3000};

struct Lifetime : ::testing::Test {
    EngineHolder h;
    KTReport30* report = nullptr;
    FunctionSink sink;
    void SetUp() override
    {
        ASSERT_EQ(h.engine->CreateReport(&report), 0);
        AdviseSink(h.engine, &sink);
    }
    KTObjects30& layer(int n) { return LayerObjects(report, n); }
    // Every kind of call on an object: get, put, method.
    void ExpectInvalid(KIDispatch* o, const char* what)
    {
        KTVariant v{};
        EXPECT_EQ(Get(o, 9005, &v), -10) << what;
        EXPECT_EQ(Put(o, 9005, KTVariant::length(10)), -10) << what;
        EXPECT_EQ(Call(o, 19005, {}), -10) << what;
        EXPECT_EQ(Get(o, 9001, &v), -10) << what;
    }
};

} // namespace

TEST_F(Lifetime, ADeletedObjectAndItsChildrenAnswerMinus10)
{
    struct Case {
        const char* what;
        std::function<void(Lifetime&, KTObject30* frame)> remove;
    };
    const Case cases[] = {
        {"frame closed", [](Lifetime&, KTObject30* f) { EXPECT_EQ(Call(f, 19001, {}), 0); }},
        {"report cleared", [](Lifetime& t, KTObject30*) { EXPECT_EQ(Call(t.report, 15004, {}), 0); }},
        {"frame moved to another layer",
         [](Lifetime& t, KTObject30* f) {
             KTVariant copy{};
             EXPECT_EQ(Call(&t.layer(3), 18004, {KTVariant::dispatch(nullptr), KTVariant::dispatch(f)}, &copy), 0);
             EXPECT_NE(copy.pdispVal, nullptr);
         }},
        {"layer emptied by a load", [](Lifetime& t, KTObject30*) { t.layer(2).ClearObjects(); }},
    };
    for (const Case& c : cases) {
        KTObject30* frame = NewFrame(layer(2), nullptr, kRect);
        KTObject30* child = NewText(layer(2), frame, kRect);
        ASSERT_TRUE(frame && child);
        c.remove(*this, frame);
        ExpectInvalid(frame, c.what);
        ExpectInvalid(child, c.what);
        // Neither can be handed back in as a parent or a source.
        KTVariant v{};
        EXPECT_EQ(Call(&layer(2), 18001, {KTVariant::dispatch(child), Str(u"x")}, &v), -7) << c.what;
        EXPECT_EQ(Call(&layer(2), 18003, {KTVariant::dispatch(nullptr), KTVariant::dispatch(frame)}, &v), -7)
            << c.what;
        EXPECT_EQ(layer(2).liveCount(), 0u) << c.what;
    }
    layer(3).ClearObjects();
    EXPECT_EQ(LibraryLiveObjects(), 0) << "the library objects of the tombstones are given back";
}

TEST_F(Lifetime, ADeletedReportAnswersMinus10AndLeavesItsSlot)
{
    KTObject30* frame = NewFrame(layer(1), nullptr, kRect);
    NewText(layer(1), frame, kRect);
    EXPECT_EQ(layer(1).liveCount(), 2u);
    KTVariant v{};
    ASSERT_EQ(Get(report, 5016, &v), 0);
    KIDispatch* layers = v.pdispVal;
    ASSERT_EQ(Call(layers, 16001, {KTVariant::ui2(1)}, &v), 0);
    KIDispatch* layer1 = v.pdispVal;
    KIDispatch* objects = &layer(1);

    ASSERT_EQ(Call(report, 15005, {}), 0);
    EXPECT_EQ(h.engine->reportCount(), 0);
    EXPECT_EQ(h.engine->buriedReportCount(), 1);
    EXPECT_EQ(LibraryLiveObjects(), 0) << "its objects went when the call ended";
    EXPECT_EQ(KTReport30::FindLive(report), nullptr);
    EXPECT_FALSE(report->IsReportObject());

    EXPECT_EQ(Get(report, 5003, &v), -10);
    EXPECT_EQ(Put(report, 5003, KTVariant::ui2(2)), -10);
    EXPECT_EQ(Call(report, 15005, {}), -10);
    EXPECT_EQ(Get(layers, 6001, &v), -10);
    EXPECT_EQ(Get(layer1, 7003, &v), -10);
    EXPECT_EQ(Call(objects, 18007, {KTVariant::dispatch(nullptr)}, &v), -10);
    // The objects themselves went with the report: a caller asks the report
    // first, as the control does.
}

TEST_F(Lifetime, ASinkThatDeletesTheReportInItsCloseEventDoesNotDeleteItTwice)
{
    NewText(layer(1), nullptr, kRect);
    std::vector<KTResult> inner;
    sink.onEvent = [&](int32_t event, KTArgList* args) {
        if (event == 20006) {
            KIDispatch* closing = args->args[0].pdispVal;
            KTVariant v{};
            EXPECT_EQ(Get(closing, 5003, &v), 0) << "still readable while it is being closed";
            inner.push_back(Call(closing, 15005, {}));
        }
        return 0;
    };
    EXPECT_EQ(Call(report, 15005, {}), 0);
    EXPECT_EQ(inner, std::vector<KTResult>{-10});
    EXPECT_EQ(LibraryLiveObjects(), 0);
}

TEST_F(Lifetime, ASinkMayReleaseTheEngineWhileAReportIsBeingDeleted)
{
    KTEngine30* engine = h.engine;
    h.engine = nullptr; // the sink gives the last reference back
    NewText(layer(1), nullptr, kRect);
    sink.onEvent = [&](int32_t event, KTArgList*) {
        if (event == 20006 && engine) {
            std::exchange(engine, nullptr)->Release();
        }
        return 0;
    };
    EXPECT_EQ(Call(report, 15005, {}), 0);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(LibraryLiveObjects(), 0) << "the engine went after the call, with everything it held";
}

TEST_F(Lifetime, WhatASinkDeletesGoesOnlyAfterTheOutermostCall)
{
    // An edge put raises 20012 through the object's site; the sink deletes
    // the object and then the whole report while the put is still running.
    KTObject30* box = NewText(layer(1), nullptr, kRect);
    NewText(layer(1), nullptr, kRect);
    int liveInsideEvent = -1;
    bool done = false;
    sink.onEvent = [&](int32_t event, KTArgList*) {
        if (event == 20012 && !std::exchange(done, true)) {
            EXPECT_EQ(Call(box, 19001, {}), 0);
            EXPECT_EQ(Call(report, 15005, {}), 0);
            liveInsideEvent = LibraryLiveObjects();
            KTVariant v{};
            EXPECT_EQ(Get(box, 9005, &v), -10);
        }
        return 0;
    };
    EXPECT_EQ(Put(box, 9005, KTVariant::length(1500)), 0);
    EXPECT_EQ(liveInsideEvent, 2) << "nothing is destroyed during delivery";
    EXPECT_EQ(LibraryLiveObjects(), 0);

    // A library object that reports a change by itself, deleted from its own
    // notification: it goes once the notification has returned.
    KTReport30* other = nullptr;
    ASSERT_EQ(h.engine->CreateReport(&other), 0);
    KTObject30* text = NewText(LayerObjects(other, 1), nullptr, kRect);
    sink.onEvent = [&](int32_t event, KTArgList*) {
        if (event == 20012)
            EXPECT_EQ(Call(text, 19001, {}), 0);
        return 0;
    };
    EXPECT_EQ(Put(text->libraryObject(), 300, Str(u"abc")), 0);
    EXPECT_EQ(LibraryLiveObjects(), 0);
}

TEST_F(Lifetime, AFrameIsNotCopiedIntoItsOwnChildren)
{
    KTObject30* frame = NewFrame(layer(1), nullptr, kRect);
    ASSERT_EQ(layer(1).RenameObject(frame, u"F"), 0);
    KTObject30* inner = NewFrame(layer(1), frame, kRect);
    KTObject30* deepest = NewFrame(layer(1), inner, kRect);
    KTVariant v{};
    for (KTObject30* target : {inner, deepest}) {
        EXPECT_EQ(Call(&layer(1), 18003, {KTVariant::dispatch(target), KTVariant::dispatch(frame)}, &v), -7);
        EXPECT_EQ(v.pdispVal, nullptr);
    }
    EXPECT_EQ(layer(1).liveCount(), 3u) << "nothing was made";
    // Into itself: a copy of what it held before.
    ASSERT_EQ(Call(&layer(1), 18003, {KTVariant::dispatch(frame), KTVariant::dispatch(frame)}, &v), 0);
    EXPECT_EQ(layer(1).liveCount(), 6u);
}

TEST_F(Lifetime, ObjectsAreCopiedAndMovedFromAnyLayerOfTheEngine)
{
    KTObject30* frame = NewFrame(layer(2), nullptr, kRect);
    ASSERT_EQ(layer(2).RenameObject(frame, u"L2F01"), 0);
    NewText(layer(2), frame, kRect);
    KTReport30* second = nullptr;
    ASSERT_EQ(h.engine->CreateReport(&second), 0);
    KTVariant v{};
    ASSERT_EQ(Call(&layer(4), 18003, {KTVariant::dispatch(nullptr), KTVariant::dispatch(frame)}, &v), 0);
    auto* copy = static_cast<KTObject30*>(static_cast<KIDispatch*>(v.pdispVal));
    EXPECT_EQ(copy->name, u"L2F01");
    EXPECT_EQ(copy->children.byName.size(), 1u);
    EXPECT_EQ(layer(2).liveCount(), 2u);

    ASSERT_EQ(Call(&LayerObjects(second, 1), 18004, {KTVariant::dispatch(nullptr), KTVariant::dispatch(frame)}, &v), 0);
    EXPECT_EQ(LayerObjects(second, 1).liveCount(), 2u);
    EXPECT_EQ(layer(2).liveCount(), 0u) << "the source left its own layer";
    ExpectInvalid(frame, "moved source");

    // An address that is no object of this engine stays refused.
    int notAnObject = 0;
    EXPECT_EQ(Call(&layer(1), 18003, {KTVariant::dispatch(nullptr), KTVariant::dispatch(reinterpret_cast<KIDispatch*>(&notAnObject))}, &v), -7);
}

TEST_F(Lifetime, AnEmptyFileNameIsNotFound)
{
    const QString folder = Scratch("empty-name");
    ASSERT_EQ(Put(h.engine, 1, Str(U16(folder))), 0);
    KTVariant v{};
    EXPECT_EQ(Call(h.engine, 10010, {Str(u"")}, &v), -114);
    EXPECT_EQ(v.pdispVal, nullptr);
    EXPECT_EQ(Call(report, 15006, {Str(u"")}, &v), -114);
    QDir(folder).mkdir("sub");
    EXPECT_EQ(Call(h.engine, 10010, {Str(u"sub")}, &v), -115) << "a folder is no template";
    EXPECT_EQ(h.engine->reportCount(), 1);
}

// The library objects of a report read from a file go with the report, and
// a read that fails part way (an object of a class the library does not
// know) keeps none of those it had made before.
TEST_F(Lifetime, ObjectsReadFromAFileGoWithTheirReportOrWithAFailedRead)
{
    auto& objects = layer(1);
    KTObject30* frame = NewFrame(objects, nullptr, kRect);
    NewText(objects, frame, kRect);
    NewText(objects, nullptr, kRect);
    KTObject30* box = nullptr;
    ASSERT_EQ(objects.NewObject(nullptr, kt::CLSID_WRBox30, kRect, false, &box), 0);
    const QString folder = Scratch("lifetime-read");
    const QString good = folder + "/good.v30", bad = folder + "/bad.v30";
    ASSERT_EQ(report->SaveToFile(U16(good).c_str(), false, 0), 0);
    const int made = LibraryLiveObjects();
    ASSERT_EQ(made, 4);

    // The box's class id, as the file holds it, changed to one nobody knows.
    std::vector<uint8_t> bytes = ReadFile(good);
    const KTClassId unknown{0x7fff0000, 0x00000100};
    const auto* id = reinterpret_cast<const uint8_t*>(&kt::CLSID_WRBox30);
    auto at = std::search(bytes.begin(), bytes.end(), id, id + sizeof(KTClassId));
    ASSERT_NE(at, bytes.end());
    std::memcpy(&*at, &unknown, sizeof unknown);
    WriteFile(bad, bytes);

    KTReport30* loaded = nullptr;
    ASSERT_EQ(h.engine->LoadReport(U16(good).c_str(), &loaded), 0);
    EXPECT_EQ(LibraryLiveObjects(), 2 * made);
    ASSERT_EQ(Call(loaded, 15005, {}), 0);
    EXPECT_EQ(LibraryLiveObjects(), made) << "the read objects went with their report";

    KTReport30* failed = nullptr;
    EXPECT_NE(h.engine->LoadReport(U16(bad).c_str(), &failed), 0);
    if (failed)
        Call(failed, 15005, {});
    EXPECT_EQ(LibraryLiveObjects(), made) << "the objects read before the unknown one are given back";
}
