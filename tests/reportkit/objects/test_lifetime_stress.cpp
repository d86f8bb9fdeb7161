// Lifetime through the engine and this library together: objects deleted
// from inside their own notifications, and a fixed run of random creations,
// deletions and calls, many of them made from the event sinks.
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"

#include "Engine.h"
#include "EngineModule.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <utility>

using namespace kt::engine;
namespace av = ob::automation;
using av::Variant;

namespace {

KTResult Put(KIDispatch* d, int32_t id, Variant v) { return av::invoke(d, id, av::INVOKE_PROPERTYPUT, {v}, nullptr); }
KTResult Get(KIDispatch* d, int32_t id, Variant* out) { return av::invoke(d, id, av::INVOKE_PROPERTYGET, {}, out); }
// A caller that does not want the result still passes a result slot to the method, the local
// scratch variant.
KTResult Call(KIDispatch* d, int32_t id, std::initializer_list<Variant> args, Variant* out = nullptr)
{
    Variant scratch = Variant::empty();
    return av::invoke(d, id, av::INVOKE_METHOD, args, out ? out : &scratch);
}

// An event receiver whose behaviour a test swaps through onEvent. Its reference counts are
// constants because it lives on the stack or inside RandomRun, so it must outlive the engine it is
// advised on.
struct Sink final : KIDispatch {
    std::function<KTResult(int32_t)> onEvent;
    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        *out = nullptr;
        // Only the event interface is answered, and the out pointer is cleared first so that a
        // refusal leaves null.
        if (*iid != kt::IID_KTEngineEvents)
            return -2;
        *out = static_cast<KIDispatch*>(this);
        return 0;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult GetTypeInfo(KIUnknown**) override { return -2; }
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -2; }
    // With no handler set, events are accepted and ignored, so clearing onEvent is how a test
    // silences the sink before it takes things down.
    KTResult Invoke(int32_t member, int32_t, KTArgList*, KTVariant*) override { return onEvent ? onEvent(member) : 0; }
};

// The table is shared by the whole process, so tests compare with a count taken at their start and
// not with zero.
int LiveLibraryObjects() { return wr::WRLiveObjectTable::instance().liveCount(); }

// An engine on this library, with its site set and a sink advised.
KTEngine30* NewEngine(Sink* sink)
{
    SetControlLibraryFileForTesting(kControlLibraryFile);
    void* out = nullptr;
    EXPECT_EQ(KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out), 0);
    // The void pointer holds a KIDispatch pointer and has to be turned back into that type before
    // the cast down to the engine; casting directly could give a wrong address.
    auto* engine = static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    void* site = nullptr;
    engine->QueryInterface(&kt::IID_KIObject, &site);
    // Static, so that the address given as the site stays valid after this function returns.
    static int hostSite = 0;
    static_cast<WIObject*>(site)->SetSite(&hostSite);
    // Gives back the reference that QueryInterface added. The one from KCreateObject passes to the
    // caller, which ends the engine with a single Release.
    engine->Release();
    int32_t cookie = 0;
    EXPECT_EQ(engine->connectionPoint().Advise(sink, &cookie), 0);
    return engine;
}

KIDispatch* Collection(KIDispatch* report, uint16_t layer)
{
    Variant layers = Variant::empty(), l = Variant::empty(), objects = Variant::empty();
    // Each step needs the object the one before it delivered, and the chain stops at the first
    // nonzero answer. Null therefore means that the report, the layer or the collection could not
    // be reached.
    if (Get(report, 5016, &layers) || Call(layers.pdispVal, 16001, {Variant::ui2(layer)}, &l) ||
        Get(l.pdispVal, 7001, &objects))
        return nullptr;
    return objects.pdispVal;
}

KIDispatch* Create(KIDispatch* objects, const KTClassId& cls, KIDispatch* parent)
{
    // The variant points to this local copy, which lasts for the whole call. The answer code is
    // dropped, so callers judge by the pointer they get back.
    KTClassId id = cls;
    Variant clsid = Variant::empty();
    clsid.vt = av::VT_CLSID;
    clsid.byref = &id;
    Variant out = Variant::empty();
    Call(objects, 18002, {clsid, Variant::dispatch(parent), Variant::i4(100), Variant::i4(100), Variant::i4(900), Variant::i4(500)}, &out);
    return out.pdispVal;
}

} // namespace

// The put goes to the library object directly, and its first notification closes the wrapper or
// deletes the whole report while the put is still running. The put must still answer 0, raise
// nothing further, and let the object go once it returns.
TEST(LifetimeWithLibrary, AnObjectDeletedFromItsOwnNotificationFinishesItsPut)
{
    Sink sink;
    KTEngine30* engine = NewEngine(&sink);
    const int before = LiveLibraryObjects();
    KTReport30* report = nullptr;
    ASSERT_EQ(engine->CreateReport(&report), 0);
    KIDispatch* objects = Collection(report, 1);

    struct Case {
        const char* what;
        int32_t property;  // a border colour: with the sides in sync, four notifications
        bool wholeReport;
    };
    for (const Case c : {Case{"object closed", 241, false}, Case{"report deleted", 241, true},
                         Case{"object closed, one notification", 100, false}}) {
        if (c.wholeReport && !report->IsReportObject())
            continue;
        KIDispatch* box = Create(objects, kt::CLSID_WRBox30, nullptr);
        ASSERT_NE(box, nullptr) << c.what;
        Variant library = Variant::empty();
        ASSERT_EQ(Get(box, 9001, &library), 0);
        // With the sides in sync, one put of property 241 would raise four notifications. Three
        // are thus still due when the sink deletes the object, and the count of 1 below shows they
        // stay away.
        ASSERT_EQ(Put(library.pdispVal, 220, Variant::boolean(-1)), 0) << "sides in sync";
        int notifications = 0;
        sink.onEvent = [&](int32_t event) {
            // The event is compared first, so other events do not count. Deletion happens at the
            // first match only, while a later one would still raise the counter and fail the
            // check.
            if (event == 20012 && ++notifications == 1)
                EXPECT_EQ(c.wholeReport ? Call(report, 15005, {}) : Call(box, 19001, {}), 0) << c.what;
            return 0;
        };
        EXPECT_EQ(Put(library.pdispVal, c.property, Variant::ui4(0x00FF00)), 0) << c.what;
        EXPECT_EQ(notifications, 1) << c.what << ": the object's site went with its wrapper";
        // The handler refers to locals of this round, so it has to go before they do, and before
        // CreateReport below can raise events.
        sink.onEvent = nullptr;
        Variant v = Variant::empty();
        if (!c.wholeReport)
            EXPECT_EQ(Get(box, 9005, &v), -10) << c.what;
        // The count is taken after the put has returned, because the object has to survive until
        // its own call has finished.
        EXPECT_EQ(LiveLibraryObjects(), before) << c.what << ": gone once its put returned";
        if (c.wholeReport) {
            // The deleted report took its collection with it, so both pointers are renewed for the
            // next round.
            ASSERT_EQ(engine->CreateReport(&report), 0);
            objects = Collection(report, 1);
        }
    }
    engine->Release();
    EXPECT_EQ(LiveLibraryObjects(), before);
}

// A fixed run of random actions. Every action may also run from inside an
// event that another action raised, up to three deliveries deep; a sink may
// even give up the engine. Calls on deleted things must answer -10 and never
// touch freed memory: the run is meant for the sanitizer build above all.
class RandomRun {
public:
    explicit RandomRun(uint32_t seed) : random_(seed) {}

    void run(int count)
    {
        for (int i = 0; i < count; ++i) {
            // A sink may have released the engine during the previous action, in which case a new
            // one is started and the run goes on.
            if (!engine_)
                startEngine();
            act();
        }
        if (engine_) {
            // Silenced first, so that deleting the reports cannot start further random actions.
            // The list also holds reports deleted long ago, and so the answers are not checked.
            sink_.onEvent = nullptr;
            for (KIDispatch* r : reports_)
                Call(r, 15005, {});
            std::exchange(engine_, nullptr)->Release();
        }
    }
    int unexpected() const { return unexpected_; }
    int deepest() const { return deepest_; }
    int enginesGivenUp() const { return enginesGivenUp_; }
    int invalidAnswers() const { return invalidAnswers_; }
    int created() const { return created_; }

private:
    // Plain handles without a reference of their own. Entries stay listed after their object is
    // deleted, which is how the run comes to call dead things.
    struct Object {
        KIDispatch* report;
        KIDispatch* handle;
        KTClassId cls;
    };

    void startEngine()
    {
        sink_.onEvent = [this](int32_t) {
            // About one event in three leads to an action, and nesting stops at three. Without the
            // depth limit, actions that raise events that start actions could recurse without end.
            if (!engine_ || depth_ >= 3 || pick(3) != 0)
                return 0;
            ++depth_;
            deepest_ = std::max(deepest_, depth_);
            act();
            --depth_;
            return 0;
        };
        // engine_ is still null while NewEngine runs, so events raised during setup do nothing.
        // The old handles belonged to the previous engine and are dropped before the first action.
        engine_ = NewEngine(&sink_);
        reports_.clear();
        objects_.clear();
    }

    // A plain remainder keeps the sequence the same with any standard library, which the
    // standard's distributions do not promise. The slight unevenness does not matter here.
    int pick(int n) { return int(random_() % uint32_t(n)); }
    void expect(KTResult r, std::initializer_list<KTResult> allowed)
    {
        // Answers of -10 are counted whether or not they are allowed, so the test can show that
        // deleted things really were called.
        invalidAnswers_ += r == -10;
        for (KTResult a : allowed)
            if (r == a)
                return;
        ++unexpected_;
        ADD_FAILURE() << "unexpected result " << r;
    }
    bool reportAlive(KIDispatch* report)
    {
        Variant v = Variant::empty();
        const KTResult r = Get(report, 5003, &v);
        expect(r, {0, -10});
        return r == 0;
    }
    // A random object whose report still lives (its report is asked first,
    // as the control does); none when there is none.
    std::optional<Object> someObject()
    {
        if (objects_.empty())
            return std::nullopt;
        // A copy and not a reference: a nested act() may add to objects_ and move its elements
        // while the caller is still using this one.
        const Object o = objects_[size_t(pick(int(objects_.size())))];
        return reportAlive(o.report) ? std::optional<Object>(o) : std::nullopt;
    }
    // May return a report that is already deleted. Callers either accept -10 or ask reportAlive
    // first.
    KIDispatch* someReport() { return reports_.empty() ? nullptr : reports_[size_t(pick(int(reports_.size())))]; }

    void act()
    {
        if (!engine_)
            return;
        // Creating reports, creating objects and copying have two of the 14 numbers each, so they
        // come up twice as often as the other actions.
        switch (pick(14)) {
        case 0:
        case 1: {
            Variant out = Variant::empty();
            const KTResult r = Call(engine_, 10005, {}, &out);
            expect(r, {0});
            if (r == 0)
                reports_.push_back(out.pdispVal);
            break;
        }
        case 2:
            if (KIDispatch* r = someReport())
                expect(Call(r, 15005, {}), {0, -10});
            break;
        case 3:
            if (KIDispatch* r = someReport())
                expect(Call(r, 15004, {}), {0, -10});
            break;
        case 4:
        case 5: {
            KIDispatch* report = someReport();
            if (!report || !reportAlive(report))
                break;
            KIDispatch* objects = Collection(report, uint16_t(1 + pick(5)));
            if (!objects)
                break; // deleted by a sink on the way
            const KTClassId classes[] = {kt::CLSID_WRBox30, kt::CLSID_WRFrame30, kt::CLSID_WRLine30, kt::CLSID_WRCircle30};
            const KTClassId cls = classes[pick(4)];
            KIDispatch* parent = nullptr;
            // A parent is used only if it is a frame of this same report, and then in half of the
            // cases. Otherwise the object is created without one.
            if (std::optional<Object> o = someObject(); o && o->cls == kt::CLSID_WRFrame30 && o->report == report && pick(2))
                parent = o->handle;
            // A null result is not counted as unexpected, since a sink may have deleted the report
            // or the parent during the creation.
            if (KIDispatch* made = Create(objects, cls, parent)) {
                objects_.push_back({report, made, cls});
                ++created_;
            }
            break;
        }
        case 6:
            if (std::optional<Object> o = someObject())
                expect(Call(o->handle, 19001, {}), {0, -10});
            break;
        case 7:
            // Writes one of the properties 9005 to 9007 with a length from -20000 to 19999, so
            // negative values are tried as well, and -9 is an accepted answer.
            if (std::optional<Object> o = someObject())
                expect(Put(o->handle, 9005 + pick(3), Variant::length(pick(40000) - 20000)), {0, -10, -9});
            break;
        case 8:
            if (std::optional<Object> o = someObject()) {
                Variant v = Variant::empty();
                expect(Get(o->handle, 9004 + pick(4), &v), {0, -10, -9});
            }
            break;
        case 9:
            if (std::optional<Object> o = someObject()) {
                // Fetching the library object may find the wrapper gone, but once it is in hand
                // the put must answer 0 even if a sink deletes the object meanwhile, as in the
                // test above.
                Variant library = Variant::empty();
                const KTResult r = Get(o->handle, 9001, &library);
                expect(r, {0, -10});
                if (r != 0)
                    break;
                const bool shape = o->cls == kt::CLSID_WRBox30 || o->cls == kt::CLSID_WRFrame30;
                // Called on the library object itself, as the control does.
                expect(Put(library.pdispVal, shape ? 241 : 210, Variant::ui4(uint32_t(pick(0xFFFFFF)))), {0});
            }
            break;
        case 10:
        case 11:
            if (std::optional<Object> o = someObject()) {
                KIDispatch* target = someReport();
                if (!target || !reportAlive(target))
                    break;
                KIDispatch* objects = Collection(target, uint16_t(1 + pick(5)));
                if (!objects)
                    break;
                KIDispatch* source = o->handle;
                Variant copy = Variant::empty();
                // Source and target may belong to different reports. Fetching the collection can
                // run sinks that delete the source, so -10 is allowed here although someObject()
                // found its report alive.
                const KTResult r = Call(objects, pick(2) ? 18003 : 18004, {Variant::dispatch(nullptr), Variant::dispatch(source)}, &copy);
                expect(r, {0, -7, -10});
                if (r == 0 && copy.pdispVal)
                    objects_.push_back({target, copy.pdispVal, o->cls});
            }
            break;
        case 12:
            if (std::optional<Object> o = someObject())
                expect(Call(o->handle, 19003, {Variant::i2(pick(2) ? 1 : -1)}), {0, -10});
            break;
        case 13:
            // Rarely, a sink gives up the engine while deliveries run.
            if (depth_ > 0 && pick(40) == 0) {
                ++enginesGivenUp_;
                std::exchange(engine_, nullptr)->Release();
            }
            break;
        }
    }

    std::mt19937 random_;
    Sink sink_;
    KTEngine30* engine_ = nullptr;
    std::vector<KIDispatch*> reports_;
    std::vector<Object> objects_;
    int depth_ = 0, deepest_ = 0, unexpected_ = 0, enginesGivenUp_ = 0, invalidAnswers_ = 0, created_ = 0;
};

TEST(LifetimeWithLibrary, ARandomRunOfCreationsDeletionsAndCallsFromSinks)
{
    const int before = LiveLibraryObjects();
    RandomRun run(20261217);
    // These are the outer actions; those started from sinks come on top.
    run.run(20000);
    EXPECT_EQ(run.unexpected(), 0);
    // The lower bounds guard against an empty success: without them, a run that created little,
    // never nested or never met a deleted thing would pass as well.
    EXPECT_GE(run.created(), 1000);
    EXPECT_GE(run.invalidAnswers(), 100) << "deleted things were called";
    EXPECT_GE(run.deepest(), 2) << "actions ran inside nested deliveries";
    EXPECT_GE(run.enginesGivenUp(), 1);
    EXPECT_EQ(LiveLibraryObjects(), before) << "every library object went with its engine";
}
