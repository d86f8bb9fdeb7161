// The engine-side wrapper of a report object and the two sites the object
// library's object talks to.
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "Engine.h"
#include "EngineHelpers.h"
#include "TypeInfo.h"
#include "EngineModule.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"
#include "kt/KeptBlocks.h"

namespace kt::engine {

using namespace ob::automation;

namespace {

constexpr int32_t kEdgeLimit = 20000000; // internal units: 2 m

// Null stands for a missing source, a refusal, or a success that delivered no pointer. A non-null
// result carries the reference gained by the query, which the caller has to give back.
template <typename T> T* ask(KIUnknown* from, const KTClassId& iid)
{
    void* p = nullptr;
    if (!from || from->QueryInterface(&iid, &p) != 0)
        return nullptr;
    return static_cast<T*>(p);
}

} // namespace

// ------------------------------------------------------------------ site

// The site's engine, report and layer are the ones the wrapper's interface
// chain answers (collection, layer, layers, report, engine, each asked of
// its owner); they are taken from the owners directly. The chain answers
// nothing when any owner on the way is missing, and neither does this.
KTResult KTObj30Container::Bind()
{
    // Each step passes a null on to the next, so the one test of the engine covers the whole
    // chain. The wrapper's owner must therefore be set before this is called.
    KTObjects30* collection = object_->owner();
    KTLayer30* layer = collection ? collection->owner() : nullptr;
    KTLayers30* layers = layer ? layer->owner() : nullptr;
    KTReport30* report = layers ? layers->owner() : nullptr;
    KTEngine30* engine = report ? report->engine() : nullptr;
    if (!engine)
        return -9;
    engine_ = engine; // held without a counted reference
    report_ = report;
    layer_ = layer;
    return 0;
}

KTResult KTObj30Container::QueryInterface(const KTClassId* iid, void** out)
{
    // The site is part of the wrapper and lends it its identity: queries and counts go to the
    // wrapper, which passes them to its owner. Once the owner is gone, queries answer -9 and the
    // count is a constant 1.
    return object_->owner() ? object_->QueryInterface(iid, out) : -9;
}
int32_t KTObj30Container::AddRef() { return object_->owner() ? object_->AddRef() : 1; }
int32_t KTObj30Container::Release() { return object_->owner() ? object_->Release() : 1; }

bool KTObj30Container::suppressed() const
{
    // ReadObjectRecords clears the flag once an object's data has been read; Kill and the
    // destructor set it again. Most requests of the library object test it before raising an
    // event.
    return object_->eventsSuppressed != 0;
}

KTResult KTObj30Container::fireArgs(int32_t event, std::vector<KTVariant>& args)
{
    if (!engine_)
        return -1;
    // The list points into the vector's own storage, so the vector must neither grow nor go away
    // until the event has returned.
    KTArgList list{args.data(), int32_t(args.size())};
    return engine_->FireEngineEvent(event, &list);
}

KTResult KTObj30Container::fire(int32_t event, std::initializer_list<KTVariant> extra)
{
    // A deleted wrapper raises nothing, whatever its library object asks.
    if (!object_->hasSignature())
        return -1;
    std::vector<KTVariant> args;
    // Three arguments lead each event raised here: the report, the layer's number and the wrapper.
    // The number counts from 1, so index 2 is sent as 3, and 0 means that no layer is bound. The
    // event's own arguments follow in the order given.
    args.push_back(KTVariant::dispatch(report_));
    args.push_back(KTVariant::ui2(uint16_t(layer_ ? layer_->GetIndex() + 1 : 0)));
    args.push_back(KTVariant::dispatch(object_));
    args.insert(args.end(), extra);
    return fireArgs(event, args);
}

KTResult KTObj30Container::activation(int32_t event, int16_t* allow)
{
    if (suppressed())
        return -1;
    // The handler writes to a local flag, so there is a valid target even when the caller passes
    // null. The flag is copied back whatever the event returned: if *allow was -1 and the handler
    // stored 0, the caller sees 0.
    int16_t flag = allow ? *allow : 0;
    const KTResult r = fire(event, {KTVariant::pointer(VT_BYREF_BOOL, &flag)});
    if (allow)
        *allow = flag;
    return r;
}

KTResult KTObj30Container::RequestSelect(int16_t* allow) { return activation(20001, allow); }
KTResult KTObj30Container::RequestEdit(int16_t* allow) { return activation(20002, allow); }
KTResult KTObj30Container::RequestDeselect(int16_t* allow) { return activation(20003, allow); }
KTResult KTObj30Container::RequestEndEdit(int16_t* allow) { return activation(20004, allow); }

KTResult KTObj30Container::NotifyRectChanged(KTRect* rect, const KTRect* a, const KTRect* b)
{
    if (suppressed())
        return -1;
    if (!rect)
        return -4;
    const KTRect z{0, 0, 0, 0};
    const KTRect& r1 = a ? *a : z;
    const KTRect& r2 = b ? *b : z;
    // The edges of rect are passed by reference into the caller's own rectangle, so a handler's
    // change lands there directly, even if the event then fails. The two other rectangles travel
    // by value, with zeros for a missing one.
    return fire(20007, {KTVariant::pointer(VT_BYREF_I4, &rect->left),
                        KTVariant::pointer(VT_BYREF_I4, &rect->top),
                        KTVariant::pointer(VT_BYREF_I4, &rect->right),
                        KTVariant::pointer(VT_BYREF_I4, &rect->bottom),
                        KTVariant::i4(r1.left), KTVariant::i4(r1.top), KTVariant::i4(r1.right),
                        KTVariant::i4(r1.bottom), KTVariant::i4(r2.left), KTVariant::i4(r2.top),
                        KTVariant::i4(r2.right), KTVariant::i4(r2.bottom)});
}

KTResult KTObj30Container::AdjustTrackRect(uint32_t* out, KTRect* rect, const KTRect* extent)
{
    if (suppressed())
        return -1;
    // Both are handed to the event by reference and so must exist, whereas extent may be null and
    // is then sent as zeros. The output is zeroed before the event, so it is defined even if no
    // handler sets it.
    if (!out || !rect)
        return -4;
    *out = 0;
    const KTRect z{0, 0, 0, 0};
    const KTRect& e = extent ? *extent : z;
    return fire(20008, {KTVariant::pointer(VT_BYREF_I4, &rect->left),
                        KTVariant::pointer(VT_BYREF_I4, &rect->top),
                        KTVariant::pointer(VT_BYREF_I4, &rect->right),
                        KTVariant::pointer(VT_BYREF_I4, &rect->bottom), KTVariant::i4(e.left),
                        KTVariant::i4(e.top), KTVariant::i4(e.right), KTVariant::i4(e.bottom),
                        KTVariant::pointer(VT_BYREF_UI4, out)});
}

KTResult KTObj30Container::GetWindow(uint32_t* out)
{
    if (!out)
        return -4;
    *out = report_ ? report_->windowHandle() : 0;
    return 0;
}

// Suppression is not tested here, so this request goes out even while other events are held back.
// A killed wrapper is still stopped by the signature test in fire.
KTResult KTObj30Container::SiteRequest(uint32_t* value)
{
    if (!value)
        return -4;
    return fire(20013, {KTVariant::pointer(VT_BYREF_UI4, value)});
}

KTResult KTObj30Container::SetMenu(uint32_t value, uint32_t* out)
{
    if (suppressed())
        return -1;
    if (!out)
        return -4;
    return fire(20009, {KTVariant::ui4(value), KTVariant::pointer(VT_BYREF_UI4, out)});
}

// The second argument is not passed on; the event carries the first and the third.
KTResult KTObj30Container::RemoveMenu(uint32_t a, uint32_t, uint32_t b)
{
    if (suppressed())
        return -1;
    return fire(20010, {KTVariant::ui4(a), KTVariant::ui4(b)});
}

KTResult KTObj30Container::SiteNotify(uint32_t value)
{
    if (suppressed())
        return -1;
    return fire(20011, {KTVariant::ui4(value)});
}

KTResult KTObj30Container::rectRequest(int32_t event, KTRect* rect)
{
    if (suppressed())
        return -1;
    // Handlers work on a copy, and the caller's rectangle changes only if the event returns 0,
    // unlike in NotifyRectChanged. Without a rectangle four typed null pointers are sent, so the
    // event keeps the same number of arguments.
    KTRect copy = rect ? *rect : KTRect{0, 0, 0, 0};
    const KTResult r = rect ? fire(event, {KTVariant::pointer(VT_BYREF_I4, &copy.left),
                                           KTVariant::pointer(VT_BYREF_I4, &copy.top),
                                           KTVariant::pointer(VT_BYREF_I4, &copy.right),
                                           KTVariant::pointer(VT_BYREF_I4, &copy.bottom)})
                            : fire(event, {KTVariant::pointer(VT_BYREF_I4, nullptr),
                                           KTVariant::pointer(VT_BYREF_I4, nullptr),
                                           KTVariant::pointer(VT_BYREF_I4, nullptr),
                                           KTVariant::pointer(VT_BYREF_I4, nullptr)});
    if (r == 0 && rect)
        *rect = copy;
    return r;
}

KTResult KTObj30Container::RequestRect(KTRect* rect) { return rectRequest(20014, rect); }
KTResult KTObj30Container::RequestRect2(KTRect* rect) { return rectRequest(20015, rect); }
KTResult KTObj30Container::RequestRect3(KTRect* rect) { return rectRequest(20015, rect); }

KTResult KTObj30Container::NotifyDestroy()
{
    if (suppressed())
        return -1;
    return fire(20005, {});
}

KTResult KTObj30Container::OnPropertyChanged(int32_t member)
{
    if (suppressed())
        return -1;
    return fire(20012, {KTVariant::i4(member)});
}

KTResult KTObj30Container::InvalidateRect(const KTRect* rect)
{
    if (suppressed())
        return -1;
    // A missing rectangle is sent as four zeros, which a handler cannot tell from an empty one at
    // the origin.
    const KTRect r = rect ? *rect : KTRect{0, 0, 0, 0};
    return fire(20017, {KTVariant::i4(r.left), KTVariant::i4(r.top), KTVariant::i4(r.right),
                        KTVariant::i4(r.bottom)});
}

KTResult KTObj30Container::ConvertRect(const KTRect* in, KTRect* out, int32_t mode)
{
    if (!in || !out)
        return -4;
    if (mode != kt::CONVERT_TO_SITE && mode != kt::CONVERT_TO_INTERNAL)
        return -7;
    KTObjects30* owner = object_->owner();
    // Without a collection the conversion falls back to unit 1 and no grid, the same unit SetRect
    // assumes in that case.
    const int unit = owner ? owner->unit() : 1;
    const int lpi = owner ? owner->lpi() : 0;
    const int cpi = owner ? owner->cpi() : 0;
    ConvertRectUnits(mode == kt::CONVERT_TO_SITE, unit, lpi, cpi, *in, out);
    return 0;
}

// ------------------------------------------------------------------ frame site

KTResult KTObj30FrameContainer::QueryInterface(const KTClassId* iid, void** out)
{
    return object_->owner() ? object_->QueryInterface(iid, out) : -9;
}
int32_t KTObj30FrameContainer::AddRef() { return object_->owner() ? object_->AddRef() : 1; }
int32_t KTObj30FrameContainer::Release() { return object_->owner() ? object_->Release() : 1; }

KTResult KTObj30FrameContainer::DrawChildren(KTDC dc, KTDC reference, const KTRect* rect, WIObjectView*,
                                             uint32_t flags)
{
    KTObjects30* owner = object_->owner();
    if (!owner)
        return -9;
    // The wrapper is passed as the parent, so its collection draws the objects beneath it. The
    // view argument is not used.
    return owner->DrawObjects(object_, dc, reference, rect, 1, flags);
}

// ------------------------------------------------------------------ wrapper

namespace {

// Freed wrappers' blocks kept for the next wrappers. Never destroyed: a
// wrapper deleted after the static destructors (an engine left over at exit)
// still gives its block back.
kt::KeptBlocks& wrapperBlocks()
{
    // A byte array has an alignment of one by itself, so alignas is needed before an object can be
    // built in it. The function-local static makes the construction happen once, on first use,
    // even with several threads.
    alignas(kt::KeptBlocks) static unsigned char storage[sizeof(kt::KeptBlocks)];
    static kt::KeptBlocks* blocks = new (storage) kt::KeptBlocks(sizeof(KTObject30));
    return *blocks;
}

} // namespace

void* KTObject30::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // A null from the pool is returned as it is; the new expression then skips the constructor and
    // yields null. The other form must not return null and throws instead. Blocks from both go
    // back through the same operator delete.
    return wrapperBlocks().allocate(size);
}

void* KTObject30::operator new(std::size_t size)
{
    if (void* block = wrapperBlocks().allocate(size))
        return block;
    throw std::bad_alloc();
}

void KTObject30::operator delete(void* block, std::size_t size) noexcept { wrapperBlocks().deallocate(block, size); }

std::size_t KTObject30::keptBlocksForTesting()
{
    return wrapperBlocks().keptCount();
}

KTObject30::KTObject30(const KTClassId& clsid) : clsid_(clsid) {}

KTObject30::~KTObject30()
{
    // A release the engine may still have pending for this wrapper is withdrawn first, since it
    // would otherwise reach a destroyed object. The engine is null if the site was never bound.
    if (KTEngine30* engine = site_.engine())
        engine->CancelLibraryRelease(this);
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The wrapper is marked dead before the library object is let go, so whatever that object
    // raises on its way out is refused by the site. The owner is cleared last, because a site
    // reference given back during the release is counted through it.
    eventsSuppressed = 1;
    linked = false;
    std::memset(signature_, 0, sizeof signature_);
    ReleaseLibrary();
    owner_ = nullptr;
}

bool KTObject30::hasSignature() const
{
    // The signature marks a live wrapper. Kill and the destructor zero it, after which Invoke
    // answers -10 and the site raises no events.
    return std::memcmp(signature_, "KTObject30", sizeof signature_) == 0;
}

void KTObject30::Kill()
{
    {
        // The marks are set under the lock, which is given up before the engine is called.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        std::memset(signature_, 0, sizeof signature_);
        linked = false;
        eventsSuppressed = 1;
    }
    KTEngine30* engine = site_.engine();
    // The library object is released at once only if there is no engine or the engine declines to
    // defer it. A deferred release leaves the interface pointers in place, which lets running code
    // such as ReadObjectRecords finish with them.
    if (!engine || !engine->DeferLibraryRelease(this))
        ReleaseLibrary();
}

// Only the wrapper's own four references are given back: a library object
// that is still running one of its operations (it holds itself meanwhile)
// finishes it without a site and goes when that operation returns.
void KTObject30::ReleaseLibrary()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (geometry_)
        geometry_->SetSite(nullptr);
    // The members are emptied before the first Release, so a call that comes back in during a
    // release finds nulls. It also makes a second run do nothing, as when the destructor follows
    // Kill.
    WIObjectView* view = std::exchange(view_, nullptr);
    KIDispatch* library = std::exchange(library_, nullptr);
    WIPersistStream* persist = std::exchange(persist_, nullptr);
    WIObject* geometry = std::exchange(geometry_, nullptr);
    if (view)
        view->Release();
    if (library)
        library->Release();
    if (persist)
        persist->Release();
    if (geometry)
        geometry->Release();
}

KTResult KTObject30::Bind(KTObjects30* collection, const Held&)
{
    if (!collection)
        return -4;
    // The order matters: the site finds its engine through the owner, and the library object may
    // use the site as soon as it is set below. The unnamed Held argument shows that the caller
    // already has what Hold gives.
    owner_ = collection;
    if (KTResult r = site_.Bind())
        return r;
    KTCreateObjectProc create = GetControlCreateObjectProc();
    KTGetClassInfoProc classes = GetControlClassInfoProc();
    if (!create || !classes)
        return -10309;
    void* p = nullptr;
    KTResult r = create(&clsid_, &kt::IID_KIObject, &p);
    if (r != 0)
        return r;
    if (!p)
        return -9;
    geometry_ = static_cast<WIObject*>(p);
    // A failure after creation undoes the binding: the interfaces obtained so far are released and
    // the object is then released until its count reaches zero. Each member is nulled, so the
    // destructor does not release it again.
    auto fail = [&](KTResult code) {
        if (view_)
            view_->Release();
        view_ = nullptr;
        if (library_)
            library_->Release();
        library_ = nullptr;
        if (persist_)
            persist_->Release();
        persist_ = nullptr;
        while (geometry_->Release() > 0) {
        }
        geometry_ = nullptr;
        return code;
    };
    geometry_->SetSite(static_cast<WIContainer*>(&site_));
    // The class id doubles as the interface id of the object's own dispatch interface. This one is
    // required, while the persistence and view interfaces may be missing; Repaint then answers -9,
    // and reading the object from a file -19006.
    library_ = ask<KIDispatch>(geometry_, clsid_);
    if (!library_)
        return fail(-9);
    // Kept for the object's record when it is read from a file.
    persist_ = ask<WIPersistStream>(geometry_, kt::IID_KIPersistStream);
    if (persist_) {
        r = persist_->InitNew();
        if (r != 0)
            return fail(r);
    }
    view_ = ask<WIObjectView>(geometry_, kt::IID_KIObjectView);

    // The collection remembers the facts of a class, so a further object of that class skips the
    // walk through the catalogue.
    if (const KTObjects30::ClassFacts* known = collection->KnownClass(classes, clsid_)) {
        canHoldChildren_ = known->canHoldChildren;
        outline_ = known->outline;
        return 0;
    }
    KIClassImplInfo* catalogue = nullptr;
    if (classes(&catalogue) != 0 || !catalogue)
        return fail(-10309);
    const int32_t count = catalogue->GetClassCount();
    for (int32_t i = 0; i < count; ++i) {
        KIClassInfo* info = nullptr;
        KTClassId id{};
        // An entry that cannot be read or has no id is passed over and does not end the search.
        if (catalogue->GetClassInfo(i, &info) != 0 || !info || info->GetClassId(&id) != 0)
            continue;
        if (!IsSameId(&id, &clsid_))
            continue;
        const int32_t flags = catalogue->GetClassFlags(i);
        if (flags < 0)
            return fail(-10310);
        canHoldChildren_ = (flags & kt::CLASSFLAG_CONTAINER) != 0;
        KTClassRecord record{};
        // Only the low 16 bits are taken, so a kind of 0x00020005 gives 5. If the record cannot be
        // read, the outline keeps its earlier value and binding still succeeds.
        if (info->GetClassRecord(&record) == 0)
            outline_ = uint16_t(record.kind & 0xFFFF);
        break;
    }
    // This also runs when no entry matched, so a class absent from the catalogue is remembered
    // with the values the members already had.
    collection->RememberClass({classes, clsid_, canHoldChildren_, outline_, false, {}});
    return 0;
}

KTResult KTObject30::QueryInterface(const KTClassId* iid, void** out)
{
    // The frame site is a separate member object, so its address is given out here and not by the
    // chain. The reference is taken on the wrapper, which is also where the frame site's Release
    // goes.
    if (out && owner_ && iid && *iid == kt::IID_KIFrameContainer) {
        *out = static_cast<WIFrameContainer*>(&frameSite_);
        AddRef();
        return 0;
    }
    return ChainQueryInterface(this, kt::CLSID_KTObject30, owner_, iid, out);
}

int32_t KTObject30::AddRef() { return owner_ ? owner_->AddRef() : 1; }
int32_t KTObject30::Release() { return owner_ ? owner_->Release() : 1; }

KTResult KTObject30::GetTypeInfo(KIUnknown** out)
{
    return OwnedTypeInfo(owner_, kt::CLSID_KTObject30, out);
}

KTResult KTObject30::GetMemberId(const char16_t*, int32_t*) { return -2; }

KTResult KTObject30::GetRect(KTRect* out)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!geometry_)
        return -9;
    return geometry_->GetObjectRect(out);
}

KTResult KTObject30::SetRect(const KTRect& rect)
{
    // The engine is entered before the wrapper is held, the same order as in Repaint.
    EngineCall call(engine());
    const Held held = Hold();
    return SetRect(rect, held);
}

KTResult KTObject30::SetRect(const KTRect& rect, const Held&)
{
    if (!geometry_)
        return -9;
    const int unit = owner_ ? owner_->unit() : 1;
    // The default unit is 0.01 mm: an edge is within the limit when it is
    // within a hundredth of it (the same test the exact product makes).
    if (unit == 1) {
        constexpr int32_t kUserLimit = kEdgeLimit / 100;
        // The limit here is 20000000 / 100 = 200000, so 200000 passes and 200001 gives -8.
        // Comparing against both signs needs no multiplication or absolute value, either of which
        // could overflow for extreme integers.
        const auto over = [](int32_t v) { return v > kUserLimit || v < -kUserLimit; };
        if (over(rect.left) || over(rect.right) || over(rect.top) || over(rect.bottom))
            return -8;
        return geometry_->SetObjectRect(&rect);
    }
    // Range check in double precision, so that no conversion wraps.
    const double lpi = owner_ ? owner_->lpi() : 0, cpi = owner_ ? owner_->cpi() : 0;
    // In unit 2 an edge of 78740 becomes 19999960 and passes, while 78741 becomes 20000214 and is
    // refused. In unit 3 the factor is 254 divided by the grid, and a grid of 0 leaves the value
    // as it is, which avoids a division by zero.
    auto internal = [&](int32_t v, double grid) {
        switch (unit) {
        case 1: return double(v) * 100;
        case 2: return double(v) * 254;
        case 3: return grid > 0 ? double(v) * (254.0 / grid) : double(v);
        default: return double(v);
        }
    };
    // Left and right are measured with cpi, top and bottom with lpi; the difference shows only in
    // unit 3.
    if (std::abs(internal(rect.left, cpi)) > kEdgeLimit || std::abs(internal(rect.right, cpi)) > kEdgeLimit ||
        std::abs(internal(rect.top, lpi)) > kEdgeLimit || std::abs(internal(rect.bottom, lpi)) > kEdgeLimit)
        return -8;
    // The converted values serve the check alone; the library object gets the rectangle in the
    // caller's unit.
    return geometry_->SetObjectRect(&rect);
}

KTResult KTObject30::GetName(std::u16string* out)
{
    const Held held = Hold();
    return GetName(out, held);
}

KTResult KTObject30::GetName(std::u16string* out, const Held&)
{
    if (!geometry_)
        return -9;
    KTBstr s = nullptr;
    const KTResult r = geometry_->GetName(&s);
    if (r != 0)
        return r;
    // A null string counts as an empty name. Otherwise the text is copied, since the library's
    // string is freed right after.
    if (s)
        out->assign(s, stringLen(s));
    else
        out->clear();
    freeString(s);
    return 0;
}

KTResult KTObject30::SetLibraryName(const std::u16string& text)
{
    const Held held = Hold();
    return SetLibraryName(text, held);
}

KTResult KTObject30::SetLibraryName(const std::u16string& text, const Held&)
{
    if (!geometry_)
        return -9;
    // The wrapper's copy of the name follows only once the library object has accepted it, so a
    // refused name leaves both as they were.
    const KTResult r = geometry_->SetName(text.c_str());
    if (r == 0)
        name = text;
    return r;
}

KTResult KTObject30::Repaint()
{
    EngineCall call(engine());
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!view_)
        return -9;
    return view_->Invalidate(1);
}

KTResult KTObject30::reportChange(int32_t member)
{
    return site_.OnPropertyChanged(member);
}

KTResult KTObject30::memberEdge(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    KTRect r{};
    KTResult rc = GetRect(&r);
    if (rc != 0)
        return rc;
    // Invoke sends only members 9004 to 9007 here, so the last branch stands for 9007, the right
    // edge. A put changes one edge of the current rectangle and sets it whole: with top 20 and
    // bottom 220, a put of 50 to 9004 keeps the bottom at 220 and shrinks the height from 200 to
    // 170.
    int32_t* edge = member == 9004 ? &r.top : member == 9005 ? &r.left : member == 9006 ? &r.bottom
                                                                                       : &r.right;
    if (kind == INVOKE_PROPERTYGET) {
        result->vt = VT_LENGTH;
        result->lVal = *edge;
        return 0;
    }
    const KTVariant& v = args->args[0];
    if (v.vt != VT_LENGTH)
        return -7;
    *edge = v.lVal;
    // SetRect applies the range check. If it refuses, the rectangle stays and no change is
    // reported.
    rc = SetRect(r);
    if (rc != 0)
        return rc;
    reportChange(member);
    return 0;
}

KTResult KTObject30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    // A killed wrapper is turned away before its engine is looked up. Ownership and the link to
    // the collection are tested after the engine has been entered.
    if (!hasSignature())
        return -10;
    EngineCall call(engine());
    int32_t argc = 0;
    if (KTResult r = checkInvokeFrame(kind, args, result, &argc))
        return r;
    if (!owner_ || !linked)
        return -10;

    if (kind == INVOKE_METHOD) {
        switch (member) {
        case 19001: {
            if (!argsMatch(args, {}))
                return -7;
            // The result is filled in before the call because no member may be touched once the
            // wrapper has been removed. It holds 1 even if the removal fails; the return code
            // tells the outcome.
            KTObjects30* owner = owner_;
            result->vt = VT_I4;
            result->lVal = 1;
            return owner->RemoveObject(this); // the wrapper is gone afterwards
        }
        case 19002: {
            if (!argsMatch(args, {}))
                return -7;
            std::lock_guard<std::recursive_mutex> guard(lock_);
            if (!geometry_)
                return -9;
            result->vt = VT_I4;
            result->lVal = 1;
            return geometry_->ClearData();
        }
        case 19003:
            if (!argsMatch(args, {VT_I2}))
                return -7;
            // The wrapper moves one step per call; a 0 or 2 is answered with -8.
            if (args->args[0].iVal != 1 && args->args[0].iVal != -1)
                return -8;
            result->vt = VT_I4;
            result->lVal = 1;
            return owner_->MoveObjectZOrder(this, args->args[0].iVal);
        case 19004: {
            if (!argsMatch(args, {}))
                return -7;
            // Starting from 0 gives the result a defined value even when the test fails, since it
            // is filled in before the code is returned.
            int32_t inside = 0;
            const KTResult r = IsInsideBounds(&inside);
            result->vt = VT_BOOL;
            result->boolVal = int16_t(inside);
            return r;
        }
        case 19005: {
            if (!argsMatch(args, {}))
                return -7;
            result->vt = VT_I4;
            result->lVal = 1;
            return Repaint();
        }
        default:
            return -6;
        }
    }

    const bool get = kind == INVOKE_PROPERTYGET;
    switch (member) {
    case 9001:
        if (!get)
            return -6;
        if (!library_)
            return -9;
        result->vt = VT_DISPATCH;
        result->pdispVal = library_;
        return 0;
    case 9002: {
        if (get) {
            std::u16string n;
            if (KTResult r = GetName(&n))
                return r;
            result->vt = VT_BSTR;
            result->bstrVal = NewString(n);
            // The type is already set at this point, so a failed allocation leaves a null string
            // in the result along with -5.
            return result->bstrVal ? 0 : -5;
        }
        const KTVariant& v = args->args[0];
        if (v.vt != VT_BSTR)
            return -7;
        const std::u16string n = toU16(v.bstrVal);
        // A name such as u"Total.Net" is refused for its dot, and an empty one likewise. Accepted
        // names go through the collection's RenameObject, and the change is reported only if that
        // succeeds.
        if (n.empty() || n.find(u'.') != std::u16string::npos)
            return -10306;
        if (KTResult r = owner_->RenameObject(this, n))
            return r;
        reportChange(9002);
        return 0;
    }
    case 9003:
        if (get) {
            result->vt = VT_BOOL;
            result->boolVal = int16_t(visible);
            return 0;
        }
        if (args->args[0].vt != VT_BOOL)
            return -7;
        // A script's true is usually -1; it is stored as 1, the same form the file reader uses.
        visible = args->args[0].boolVal ? 1 : 0;
        reportChange(9003);
        return 0;
    case 9004:
    case 9005:
    case 9006:
    case 9007:
        return memberEdge(member, kind, args, result);
    case 9008:
        if (get) {
            result->vt = VT_BOOL;
            result->boolVal = IsSelected() ? 1 : 0;
            return 0;
        }
        if (args->args[0].vt != VT_BOOL)
            return -7;
        // The result of Select is returned directly, and no property change is reported from here.
        return Select(args->args[0].boolVal != 0);
    case 9009:
        if (get) {
            result->vt = VT_I4;
            result->lVal = userValue;
            return 0;
        }
        if (args->args[0].vt != VT_I4)
            return -7;
        // Unlike the name, visibility and edges, a new user value raises no change event.
        userValue = args->args[0].lVal;
        return 0;
    default:
        return -6;
    }
}

} // namespace kt::engine
