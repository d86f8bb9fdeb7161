// A recording engine for the control's tests: every engine object records
// the calls it receives (member, kind, argument types and values), answers
// gets from values it keeps and puts by storing them, and can be told to
// answer a member with a code of its choice.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Automation.h"
#include "kt/KTInterfaces.h"
#include "kt/WRObjectLibrary.h"

namespace fake {

namespace av = ob::automation;
using av::Variant;

// texts runs parallel to args: entry i belongs to argument i, and is empty when that argument is
// not a VT_BSTR.
struct Call {
    std::string object;
    int32_t member;
    int32_t kind;
    std::vector<Variant> args;   // strings copied to `texts`
    std::vector<std::u16string> texts;
};

// Objects that share one journal append to the same list, so the order of calls between different
// objects can be checked as well as the order within one.
struct Journal {
    std::vector<Call> calls;
    void clear() { calls.clear(); }
    // Calls of one object, in order.
    std::vector<Call> of(const std::string& object) const
    {
        // The result holds copies, so it stays valid after clear() or further calls.
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.object == object)
                out.push_back(c);
        return out;
    }
};

// Invoke settles its answer in a fixed order: dead, then codes, then handler, then the stored
// values and objects. An earlier source hides the later ones for the same member.
class Object : public KIDispatch {
public:
    Object(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    virtual ~Object()
    {
        for (auto& [id, v] : values)
            av::clearVariant(v);
    }

    // The out pointer is nulled before the query hook runs, so a hook that refuses an interface
    // can simply return its code.
    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        if (!out)
            return -4;
        *out = nullptr;
        if (query)
            return query(iid, out);
        return -2;
    }
    int32_t AddRef() override { return ++refs; }
    // Only counts: reaching 0 destroys nothing, because objects such as those of World are members
    // and live as long as their owner.
    int32_t Release() override { return --refs; }
    // Defined after TypeTable, which it has to construct.
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -2; }
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override
    {
        // Recorded before any answer is chosen, so calls to a dead object or to a member with a
        // set code appear in the journal too.
        Call call{name_, member, kind, {}, {}};
        const int32_t n = args ? args->count : 0;
        for (int32_t i = 0; i < n; ++i) {
            call.args.push_back(args->args[i]);
            call.texts.push_back(args->args[i].vt == av::VT_BSTR ? av::toU16(args->args[i].bstrVal) : u"");
        }
        journal_->calls.push_back(call);
        if (dead)
            return -10;
        // A member listed here returns its code with result untouched, and a put to it stores
        // nothing.
        if (auto it = codes.find(member); it != codes.end())
            return it->second;
        // The handler returns true when it has answered, with its code in r; on false the call
        // goes on to the stored values as if there were no handler.
        if (handler) {
            int32_t r = 0;
            if (handler(member, kind, args, result, &r))
                return r;
        }
        // Gets end in this branch, so a member found only in objects is not returned for a get.
        // Arguments play no part in the lookup, and an unset member succeeds with result left as
        // it was.
        if (kind == av::INVOKE_PROPERTYGET) {
            auto it = values.find(member);
            if (it == values.end())
                return 0;
            *result = it->second;
            // The caller gets a string of its own, so freeing the result leaves the stored one
            // intact.
            if (result->vt == av::VT_BSTR)
                result->bstrVal = av::allocString(av::toU16(it->second.bstrVal));
            return 0;
        }
        // Only a put with exactly one argument is stored; with an index as well, n is 2 and the
        // call falls through, leaving just its journal entry.
        if (kind == av::INVOKE_PROPERTYPUT && n == 1) {
            Variant v = args->args[0];
            if (v.vt == av::VT_BSTR)
                v.bstrVal = av::allocString(av::toU16(v.bstrVal));
            // The new value is copied before the old one is cleared, so the old string is no
            // longer needed by then.
            av::clearVariant(values[member]);
            values[member] = v;
            return 0;
        }
        if (auto it = objects.find(member); it != objects.end()) {
            *result = Variant::dispatch(it->second);
            return 0;
        }
        // A member nobody prepared still succeeds; a test notices such a call only through the
        // journal.
        return 0;
    }

    // Takes over v, which is cleared when it is replaced or the object is destroyed. Nothing is
    // journalled, so preparing a world leaves no calls behind.
    void set(int32_t member, Variant v) { av::clearVariant(values[member]); values[member] = v; }
    void setString(int32_t member, const std::u16string& s) { set(member, Variant::str(av::allocString(s))); }

    Journal* journal_;
    std::string name_;
    int32_t refs = 1;
    bool dead = false;
    std::map<int32_t, Variant> values;
    std::map<int32_t, KTResult> codes;
    std::map<int32_t, KIDispatch*> objects;   // methods that answer an object
    std::function<bool(int32_t, int32_t, KTArgList*, KTVariant*, int32_t*)> handler;
    std::function<KTResult(const KTClassId*, void**)> query;
    KTClassId classId{0x40100000, 0x00000100};
};

// The type table of a library object: only its class id.
class TypeTable final : public WITypeInfo {
public:
    explicit TypeTable(KTClassId id) : id_(id) {}
    KTResult QueryInterface(const KTClassId*, void**) override { return -2; }
    int32_t AddRef() override { return 1; }
    // The first Release deletes the table whatever AddRef was called before, so each table has a
    // single owner.
    int32_t Release() override { delete this; return 0; }
    KTResult GetTypeAttr(WRTypeAttr** out) override
    {
        // Value-initialised, so everything but the class id is zero. The caller gives it back
        // through ReleaseTypeAttr, which deletes it.
        auto* a = new WRTypeAttr{};
        a->classId[0] = id_.word1;
        a->classId[1] = id_.word2;
        *out = a;
        return 0;
    }
    KTResult GetMethodDesc(int32_t, void**) override { return -2; }
    KTResult GetPropertyDesc(int32_t, WRPropertyDesc**) override { return -2; }
    KTResult ReleaseTypeAttr(WRTypeAttr* attr) override { delete attr; return 0; }
    KTResult ReleaseMethodDesc(void*) override { return 0; }
    KTResult ReleasePropertyDesc(WRPropertyDesc*) override { return 0; }
    KTResult GetNames(int32_t, KTBstr*, int32_t, int32_t*) override { return -2; }
    KTResult GetDocumentation(int32_t, KTBstr*) override { return -2; }
    KTResult GetRefTypeInfo(WRTypeId, WITypeInfo**) override { return -2; }
    KTResult GetImplTypeFlags(int32_t, int32_t*) override { return -2; }
    KTResult GetRefTypeOfImplType(int32_t, WRTypeId*) override { return -2; }

private:
    KTClassId id_;
};

// A new table for each call, holding the class id as it is at that moment; changing classId later
// affects only tables made afterwards.
inline KTResult Object::GetTypeInfo(KIUnknown** out)
{
    *out = new TypeTable(classId);
    return 0;
}

// The engine's object part: only SetSite matters.
class SitePart final : public WIObject {
public:
    KTResult QueryInterface(const KTClassId*, void**) override { return -2; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    KTResult GetClassTypeInfo(KIUnknown**) override { return -2; }
    // Keeps the bare pointer without taking a reference, for tests to compare through site.
    KTResult SetSite(void* s) override { site = s; return 0; }
    KTResult GetSite(void** out) override { *out = site; return 0; }
// Each use defines one member that answers -2. Commas inside the parameter list are protected by
// its own parentheses, so the signature is a single macro argument.
#define FAKE_NONE(sig) KTResult sig override { return -2; }
    FAKE_NONE(Reserved6()) FAKE_NONE(DoVerb(int32_t)) FAKE_NONE(SetObjectRect(const KTRect*))
    FAKE_NONE(GetObjectRect(KTRect*)) FAKE_NONE(SetName(const char16_t*)) FAKE_NONE(GetName(KTBstr*))
    FAKE_NONE(ClearData()) FAKE_NONE(OnHandleMessage(int32_t, uint32_t, uintptr_t, intptr_t))
    FAKE_NONE(TranslateKey(void*)) FAKE_NONE(GetNameSize(int32_t*)) FAKE_NONE(SetDeviceRect(const KTRect*, int32_t))
    FAKE_NONE(GetDeviceRect(KTRect*)) FAKE_NONE(GetSize(int32_t*, int32_t*)) FAKE_NONE(IsEditing())
    FAKE_NONE(Redraw()) FAKE_NONE(Reserved21()) FAKE_NONE(EndTracker()) FAKE_NONE(NudgeTracker(int32_t, int32_t))
    FAKE_NONE(HideHandles()) FAKE_NONE(Reserved25()) FAKE_NONE(Reserved26()) FAKE_NONE(Reserved27())
#undef FAKE_NONE
    void* site = nullptr;
};

// Holds one sink at a time: a second Advise replaces the first.
class Point final : public KIConnectionPoint {
public:
    KTResult QueryInterface(const KTClassId*, void**) override { return -2; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    KTResult Advise(KIUnknown* s, int32_t* cookie) override
    {
        // The sink must answer the events interface with a KIDispatch pointer, since void* is cast
        // straight back to that type. If it refuses, neither sink nor cookie changes.
        void* events = nullptr;
        if (s->QueryInterface(&kt::IID_KTEngineEvents, &events) != 0)
            return -2;
        sink = static_cast<KIDispatch*>(events);
        *cookie = 7;
        return 0;
    }
    KTResult Unadvise(int32_t cookie) override
    {
        // Advise hands out 7 each time, so any other cookie is refused without dropping the sink
        // or counting.
        if (cookie != 7)
            return -7;
        sink = nullptr;
        ++unadvised;
        return 0;
    }
    KIDispatch* sink = nullptr;
    int unadvised = 0;
};

class Points final : public KIConnectionPointContainer {
public:
    explicit Points(Point* p) : point_(p) {}
    KTResult QueryInterface(const KTClassId*, void**) override { return -2; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    // Gives the same point whatever interface is asked for.
    KTResult FindConnectionPoint(const KTClassId*, KIConnectionPoint** out) override
    {
        *out = point_;
        return 0;
    }

private:
    Point* point_;
};

// The engine and a small world of objects: a report with its layers, one
// layer with its collection, a frame site with a child, the child's library
// object and its font, a preview and a printer.
struct World {
    // Declared before the objects, so it is destroyed after them.
    Journal journal;
    Object engine{&journal, "engine"};
    Object report{&journal, "report"};
    Object layers{&journal, "layers"};
    Object layer{&journal, "layer"};
    Object objects{&journal, "objects"};
    Object frame{&journal, "frame"};
    Object child{&journal, "child"};
    Object library{&journal, "library"};
    Object frameLibrary{&journal, "frameLibrary"};
    Object font{&journal, "font"};
    Object preview{&journal, "preview"};
    Object printer{&journal, "printer"};
    SitePart site;
    Point point;
    Points points{&point};
    int engineReleases = 0;

    // The hooks capture this and the stored values point at sibling members, so a World must stay
    // where it was built and not be copied or moved.
    World()
    {
        engine.query = [this](const KTClassId* iid, void** out) -> KTResult {
            // Cast to the interface before becoming void*, so that the receiver's cast back yields
            // the right base pointer.
            if (*iid == kt::IID_KIObject) { *out = static_cast<WIObject*>(&site); return 0; }
            if (*iid == kt::IID_KIConnectionPointContainer) { *out = static_cast<KIConnectionPointContainer*>(&points); return 0; }
            return -2;
        };
        // Several members lead to one object: 10005 and 10010 both answer report, 10002 and 10003
        // both answer printer.
        engine.objects = {{10005, &report}, {10010, &report}, {10001, &preview}, {10002, &printer}, {10003, &printer}};
        report.set(5003, Variant::ui2(1));
        report.set(5016, Variant::dispatch(&layers));
        layers.objects = {{16001, &layer}};
        layer.set(7001, Variant::dispatch(&objects));
        objects.objects = {{18002, &child}, {18003, &child}};
        // By name or position: the frame at the top level, the child in the frame.
        objects.handler = [this](int32_t member, int32_t, KTArgList* args, KTVariant* r, int32_t* code) {
            // Other members fall through to the objects map, so 18002 and 18003 still answer
            // child. For these two the first argument is the parent: a null one gives frame, one
            // holding &frame gives child.
            if (member != 18001 && member != 18015)
                return false;
            *r = Variant::dispatch(args->args[0].pdispVal ? &child : &frame);
            *code = 0;
            return true;
        };
        frame.classId = kt::CLSID_WRFrame30;
        frame.set(9001, Variant::dispatch(&frameLibrary));
        frameLibrary.classId = kt::CLSID_WRFrame30;
        child.set(9001, Variant::dispatch(&library));
        // Frame and child hand out the same collection, so calls made through either are
        // journalled under "objects".
        auto collection = [this](const KTClassId* iid, void** out) -> KTResult {
            if (*iid == kt::CLSID_KTObjects30) { *out = static_cast<KIDispatch*>(&objects); return 0; }
            return -2;
        };
        frame.query = collection;
        child.query = collection;
        library.set(-512, Variant::dispatch(&font));
    }

    // The factory a control is made with.
    static World*& current()
    {
        // Factory is a plain function with no context argument, so a test sets this to its World
        // before a control is made; it starts null.
        static World* world = nullptr;
        return world;
    }
    static KTResult Factory(const KTClassId*, const KTClassId*, void** out)
    {
        *out = static_cast<KIDispatch*>(&current()->engine);
        return 0;
    }
    // Fires an engine event at the control's sink.
    KTResult fire(int32_t event, std::vector<Variant> args)
    {
        // The list borrows the storage of args, so a sink may use it only during the call.
        KTArgList list{args.data(), int32_t(args.size())};
        // Without a sink, before Advise or after Unadvise, the event goes nowhere and -1 comes
        // back.
        return point.sink ? point.sink->Invoke(event, 0, &list, nullptr) : -1;
    }
};

} // namespace fake
