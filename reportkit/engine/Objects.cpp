// Object collection of a layer: names, paths, stacking, create, rename,
// copy, move and delete.
#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>
#include <string_view>
#include <new>

#include "Engine.h"
#include "EngineModule.h"
#include "EngineHelpers.h"
#include "TypeInfo.h"
#include "Layers.h"
#include "Objects.h"
#include "TempStream.h"

namespace kt::engine {

using namespace ob::automation;

namespace {

// Names in the order of their UTF-16 units, unsigned (as u16string_view
// compares them), four units at a time over the common start: sibling names
// mostly share a long one ("Text12", "Text13").
bool nameBefore(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            // The first unit that differs is the lowest one set in x ^ y
            // (units lie in the word in the order of memory here).
            if constexpr (std::endian::native == std::endian::little) {
                const size_t unit = size_t(std::countr_zero(x ^ y)) / 16;
                return a[i + unit] < b[i + unit];
            }
            break;
        }
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return a.size() < b.size();
}

// Equal names hold the same units: compared as bytes in one go.
bool sameName(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * 2) == 0);
}

auto nameLess = [](const KTObject30* o, std::u16string_view name) { return nameBefore(o->name, name); };

std::vector<KTObject30*>::iterator findName(std::vector<KTObject30*>& list, std::u16string_view name)
{
    auto it = std::lower_bound(list.begin(), list.end(), name, nameLess);
    return (it != list.end() && sameName((*it)->name, name)) ? it : list.end();
}

// Whether `name` goes straight after the list's entry `at`.
bool fitsAfter(const std::vector<KTObject30*>& list, size_t at, std::u16string_view name)
{
    return nameBefore(list[at]->name, name) && (at + 1 == list.size() || nameBefore(name, list[at + 1]->name));
}

// One more than the value of the digits a name ends in (0 for none; the
// largest value for a run too long to hold).
uint64_t digitsCeiling(std::u16string_view name)
{
    constexpr size_t kMaxDigits = 19;
    // The digits are taken from the last one back in one pass; nineteen
    // of them and their scale (up to 10^19) hold in 64 bits.
    uint64_t value = 0, scale = 1;
    size_t digits = 0;
    for (size_t i = name.size(); i > 0; --i) {
        const char16_t c = name[i - 1];
        if (c < u'0' || c > u'9')
            break;
        if (++digits > kMaxDigits)
            return UINT64_MAX;
        value += uint64_t(c - u'0') * scale;
        scale *= 10;
    }
    return digits == 0 ? 0 : value + 1;
}

void erase(std::vector<KTObject30*>& list, KTObject30* o)
{
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
}

// The object itself in a list ordered by name, where it stands under `key`.
void eraseByName(std::vector<KTObject30*>& list, KTObject30* o, std::u16string_view key)
{
    for (auto it = std::lower_bound(list.begin(), list.end(), key, nameLess);
         it != list.end() && sameName((*it)->name, key); ++it)
        if (*it == o) {
            list.erase(it);
            return;
        }
    erase(list, o);
}

} // namespace

KTObjects30::~KTObjects30()
{
    ClearObjects();
    PurgeGraveyard();
    std::memset(signature_, 0, sizeof signature_);
    owner_ = nullptr;
}

KTEngine30* KTObjects30::engine() const
{
    return owner_ ? owner_->engine() : nullptr;
}

bool KTObjects30::hasSignature() const
{
    return std::memcmp(signature_, "KTObjects30", sizeof signature_) == 0;
}

void KTObjects30::Invalidate()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::memset(signature_, 0, sizeof signature_);
    ClearObjects();
    PurgeGraveyard();
}

void KTObjects30::PurgeGraveyard()
{
    std::vector<KTObject30*> dead;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        dead.swap(graveyard_);
    }
    for (KTObject30* o : dead)
        delete o;
}

KTResult KTObjects30::Init(KTLayer30* layer)
{
    if (!layer)
        return -4;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ClearObjects();
    owner_ = layer;
    return 0;
}

KTResult KTObjects30::QueryInterface(const KTClassId* iid, void** out)
{
    return ChainQueryInterface(this, kt::CLSID_KTObjects30, owner_, iid, out);
}

int32_t KTObjects30::AddRef() { return owner_ ? owner_->AddRef() : 1; }
int32_t KTObjects30::Release() { return owner_ ? owner_->Release() : 1; }

KTResult KTObjects30::GetTypeInfo(KIUnknown** out)
{
    return OwnedTypeInfo(owner_, kt::CLSID_KTObjects30, out);
}

KTResult KTObjects30::GetMemberId(const char16_t*, int32_t*) { return -2; }

KTObject30* KTObjects30::FindLive(const void* handle) const
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!live_.count(handle))
        return nullptr;
    auto* o = static_cast<KTObject30*>(static_cast<KIDispatch*>(const_cast<void*>(handle)));
    return o->isLive() ? o : nullptr;
}

std::u16string KTObjects30::GetObjectPath(KTObject30* object) const
{
    std::u16string path = object->name;
    for (KTObject30* p = object->parent; p; p = p->parent)
        path = p->name + u"." + path;
    return path;
}

KTResult KTObjects30::FindObjectByName(const std::u16string& path, KTObject30* parent,
                                       KTObject30** out)
{
    *out = nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (live_.empty())
        return 0;
    std::u16string_view rest = path;
    for (;;) {
        Siblings& list = siblingsOf(parent);
        const size_t dot = rest.find(u'.');
        auto it = findName(list.byName, rest.substr(0, dot));
        if (it == list.byName.end())
            return 0;
        if (dot == std::u16string_view::npos) {
            *out = *it;
            return 0;
        }
        parent = *it;
        rest.remove_prefix(dot + 1);
    }
}

void KTObjects30::NoteTopLevelName(std::u16string_view name)
{
    topDigitsCeiling_ = std::max(topDigitsCeiling_, digitsCeiling(name));
}

// Names read from a file mostly come in order, or each close after the one
// before ("Text9", "Text10", "Text11"): the place after the last name placed
// in the same list is tried first, then the end. The place is checked on
// both sides, so a hint the list has moved on from only costs the check.
std::vector<KTObject30*>::iterator KTObjects30::PlaceOf(std::vector<KTObject30*>& list, std::u16string_view name)
{
    if (lastPlaced_.list == &list && lastPlaced_.at < list.size() && fitsAfter(list, lastPlaced_.at, name))
        return list.begin() + std::ptrdiff_t(lastPlaced_.at + 1);
    if (list.empty() || nameBefore(list.back()->name, name))
        return list.end();
    return std::lower_bound(list.begin(), list.end(), name, nameLess);
}

void KTObjects30::PlaceByName(std::vector<KTObject30*>& list, std::vector<KTObject30*>::iterator at,
                              KTObject30* object)
{
    const size_t index = size_t(at - list.begin());
    list.insert(at, object);
    lastPlaced_ = {&list, index};
}

KTResult KTObjects30::InsertObject(KTObject30* parent, KTObject30* object, bool keepStacking)
{
    Siblings& list = siblingsOf(parent);
    auto it = PlaceOf(list.byName, object->name);
    if (it != list.byName.end() && sameName((*it)->name, object->name))
        return -10304;
    LinkAt(parent, list, it, object, keepStacking);
    return 0;
}

void KTObjects30::LinkAt(KTObject30* parent, Siblings& list, std::vector<KTObject30*>::iterator at,
                         KTObject30* object, bool keepStacking)
{
    if (!parent)
        NoteTopLevelName(object->name);
    PlaceByName(list.byName, at, object);
    if (!keepStacking)
        list.stacking.push_back(object);
    object->parent = parent;
}

void KTObjects30::Unlink(KTObject30* object)
{
    Siblings& list = siblingsOf(object->parent);
    eraseByName(list.byName, object, object->name);
    erase(list.stacking, object);
    erase(list.selected, object);
    object->children.selected.clear();
}

void KTObjects30::BuildName(const std::u16string& base, uint32_t number, std::u16string* out)
{
    out->assign(base);
    char16_t digits[10];
    char16_t* first = std::end(digits);
    for (uint32_t v = number;; v /= 10) {
        *--first = char16_t(u'0' + v % 10);
        if (v < 10)
            break;
    }
    out->append(first, std::end(digits));
}

KTResult KTObjects30::MakeUniqueName(const std::u16string& base, bool plain, bool mayDefer, std::u16string* out,
                                     uint32_t* number, bool* built)
{
    for (;;) {
        *number = nameCounter_++;
        // A plain name is looked for among the top-level objects straight
        // away, unless it numbers above every top-level name ending in
        // digits (the name it would have to equal ends in digits of at
        // least its number); a path (a child's name) is walked.
        if (plain && (*number >= topDigitsCeiling_ || live_.empty())) {
            *built = !mayDefer;
            if (!mayDefer)
                BuildName(base, *number, out);
            return 0;
        }
        BuildName(base, *number, out);
        *built = true;
        if (plain) {
            if (findName(top_.byName, *out) == top_.byName.end())
                return 0;
            continue;
        }
        KTObject30* found = nullptr;
        if (KTResult r = FindObjectByName(*out, nullptr, &found))
            return r;
        if (!found)
            return 0;
    }
}

bool KTObjects30::TakeWantedName(KTObject30* parent, KTObject30* object, const KTObject30::Held& held, bool whole,
                                 const std::u16string& generated, const std::u16string& wanted)
{
    Siblings& list = siblingsOf(parent);
    // A generated name that is taken is passed over by the caller. A whole
    // top-level one has just been looked for by the same search (or is
    // known free by its number); another is looked for as the library
    // would be given it, among the object's siblings.
    if (!whole && findName(list.byName, LastNameComponent(generated.c_str())) != list.byName.end())
        return false;
    auto at = PlaceOf(list.byName, wanted);
    if (at != list.byName.end() && sameName((*at)->name, wanted))
        return false;
    if (object->SetLibraryName(wanted, held) != 0)
        return false;
    // As InsertObject, at the place just found.
    LinkAt(parent, list, at, object, false);
    return true;
}

void KTObjects30::Discard(KTObject30* object)
{
    live_.erase(static_cast<KIDispatch*>(object));
    object->Kill();
    graveyard_.push_back(object);
}

KTResult KTObjects30::NewObject(KTObject30* parent, const KTClassId& clsid, const KTRect& rect,
                                bool eventsSuppressed, KTObject30** out)
{
    return CreateObject(parent, clsid, rect, eventsSuppressed, nullptr, out, nullptr);
}

// A `wanted` name (an object read from a file) is given at once instead of
// the generated one when it is free among the siblings and the library
// takes it: the same object as one created under the generated name and
// renamed, and the same names generated after it. `named` tells whether it
// was given; if not, the caller renames as for any new object.
KTResult KTObjects30::CreateObject(KTObject30* parent, const KTClassId& clsid, const KTRect& rect,
                                   bool eventsSuppressed, const std::u16string* wanted, KTObject30** out,
                                   bool* named)
{
    EngineCall call(engine());
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return CreateObjectHeld(parent, clsid, rect, eventsSuppressed, wanted, out, named);
}

KTResult KTObjects30::CreateObjectHeld(KTObject30* parent, const KTClassId& clsid, const KTRect& rect,
                                       bool eventsSuppressed, const std::u16string* wanted, KTObject30** out,
                                       bool* named)
{
    *out = nullptr;
    if (named)
        *named = false;
    auto* object = new (std::nothrow) KTObject30(clsid);
    if (!object)
        return -10006;
    // Nobody else knows the wrapper yet: its lock is taken once for the
    // steps below instead of by each of them; given back before it goes.
    KTObject30::Held hold = object->Hold();
    auto abandon = [&](KTResult r) {
        hold.unlock();
        delete object;
        return r;
    };
    KTResult r = object->Bind(this, hold);
    if (r != 0)
        return abandon(r);
    if (parent && !parent->canHoldChildren())
        return abandon(-10305);
    std::u16string base;
    // A plain name (no path) is looked for among the top-level objects; a
    // whole one (no NUL unit either) is the object's own name as it stands.
    bool plain = true, whole = true;
    r = NewObjectName(object, hold, &base, &plain, &whole);
    if (r != 0)
        return abandon(r);
    if (parent) {
        base = GetObjectPath(parent) + u"." + base;
        plain = whole = false;
    }
    std::u16string& unique = generatedName_;
    for (;;) {
        // With a wanted name the generated one is mostly not given: it is
        // only built when it has to be looked for or given.
        uint32_t number = 0;
        bool built = false;
        r = MakeUniqueName(base, plain, wanted && whole, &unique, &number, &built);
        if (r == 0 && wanted && TakeWantedName(parent, object, hold, whole, unique, *wanted)) {
            *named = true;
            break;
        }
        if (r == 0 && !built)
            BuildName(base, number, &unique);
        if (r == 0)
            r = whole ? object->SetLibraryName(unique, hold)
                      : object->SetLibraryName(LastNameComponent(unique.c_str()), hold);
        if (r == 0) {
            r = InsertObject(parent, object, false);
            if (r == -10304)
                continue;
        }
        if (r != 0)
            return abandon(r);
        break;
    }
    live_.insert(static_cast<KIDispatch*>(object));
    object->linked = true;
    object->eventsSuppressed = eventsSuppressed ? 1 : 0;
    r = object->SetRect(rect, hold);
    if (r != 0) {
        Unlink(object);
        Discard(object);
        return r;
    }
    *out = object;
    return 0;
}

KTResult KTObjects30::RenameObject(KTObject30* object, const std::u16string& name)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!object || !live_.count(static_cast<KIDispatch*>(object)))
        return -7;
    if (!object->linked)
        return -9;
    Siblings& list = siblingsOf(object->parent);
    auto it = findName(list.byName, name);
    if (it != list.byName.end())
        return *it == object ? 0 : -10304;
    const std::u16string old = object->name;
    if (KTResult r = object->SetLibraryName(name))
        return r;
    eraseByName(list.byName, object, old);
    KTResult r = InsertObject(object->parent, object, true);
    if (r != 0) {
        object->SetLibraryName(old);
        InsertObject(object->parent, object, true);
    }
    return r;
}

KTResult KTObjects30::RemoveObject(KTObject30* object)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!object || !live_.count(static_cast<KIDispatch*>(object)))
        return -7;
    RemoveChildren(object);
    Unlink(object);
    Discard(object);
    return 0;
}

// Children go in name order, depth first, as if removed one by one; their
// lists are emptied once at the end instead of searched for every child (a
// discarded object has no site left to call back through meanwhile).
void KTObjects30::RemoveChildren(KTObject30* object)
{
    DiscardAll(object->children.byName);
    object->children = Siblings{};
}

void KTObjects30::DiscardAll(const std::vector<KTObject30*>& list)
{
    const std::vector<KTObject30*> objects = list;
    for (KTObject30* o : objects) {
        if (!live_.count(static_cast<KIDispatch*>(o)))
            continue;
        RemoveChildren(o);
        Discard(o);
    }
}

KTResult KTObjects30::ClearObjects()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    DiscardAll(top_.byName);
    top_ = Siblings{};
    topDigitsCeiling_ = 0;
    classes_.clear();
    return 0;
}

void KTObjects30::ReserveForObjects(size_t count)
{
    constexpr size_t kMostReserved = 4096;
    count = std::min(count, kMostReserved);
    try {
        top_.byName.reserve(count);
        top_.stacking.reserve(count);
        live_.reserve(count);
    } catch (...) {
        // the lists grow as they fill instead
    }
}

KTObjects30::ClassFacts* KTObjects30::FindClass(KTGetClassInfoProc catalogue, const KTClassId& id)
{
    for (ClassFacts& c : classes_)
        if (c.catalogue == catalogue && IsSameId(&c.id, &id))
            return &c;
    return nullptr;
}

const KTObjects30::ClassFacts* KTObjects30::KnownClass(KTGetClassInfoProc catalogue, const KTClassId& id)
{
    return FindClass(catalogue, id);
}

KTResult KTObjects30::NewObjectName(KTObject30* object, const KTObject30::Held& held, std::u16string* out,
                                    bool* plain, bool* whole)
{
    ClassFacts* facts = FindClass(GetControlClassInfoProc(), object->classId());
    if (facts && facts->nameKnown) {
        out->assign(facts->newObjectName);
        *plain = facts->namePlain;
        *whole = facts->nameWhole;
        return 0;
    }
    const KTResult r = object->GetName(out, held);
    if (r != 0)
        return r;
    *plain = *whole = true;
    for (const char16_t c : *out) {
        if (c == u'.')
            *plain = *whole = false;
        else if (c == u'\0')
            *whole = false;
    }
    if (facts) {
        try {
            facts->newObjectName = *out;
            facts->namePlain = *plain;
            facts->nameWhole = *whole;
            facts->nameKnown = true;
        } catch (...) {
            // asked again next time
        }
    }
    return 0;
}

void KTObjects30::RememberClass(const ClassFacts& facts)
{
    try {
        classes_.push_back(facts);
    } catch (...) {
        // only the lookup is lost
    }
}

KTResult KTObjects30::ObjectAt(KTObject30* parent, uint32_t index, KTObject30** out)
{
    *out = nullptr;
    if (index == 0)
        return -7;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (parent) {
        if (parent->children.stacking.empty())
            return 0;
        if (index > parent->children.stacking.size())
            return -10308;
        *out = parent->children.stacking[index - 1];
        return 0;
    }
    if (index > top_.stacking.size())
        return -10308;
    *out = top_.stacking[index - 1];
    return 0;
}

KTResult KTObjects30::MoveObjectZOrder(KTObject30* object, int32_t direction)
{
    if (direction != 1 && direction != -1)
        return -8;
    EngineCall call(engine());
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!object || !live_.count(static_cast<KIDispatch*>(object)))
        return -7;
    auto& stacking = siblingsOf(object->parent).stacking;
    if (stacking.size() < 2)
        return 0;
    erase(stacking, object);
    if (direction == 1)
        stacking.push_back(object);
    else
        stacking.insert(stacking.begin(), object);
    object->Repaint();
    return 0;
}

// The source may be any live object of this engine, on this layer or on
// another one; the target frame must be one of this layer.
KTResult KTObjects30::CopyObject(KTObject30* target, KTObject30* source, KTObject30** out)
{
    *out = nullptr;
    EngineCall call(engine());
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (target && (!FindLive(target) || !target->canHoldChildren()))
        return -7;
    KTEngine30* e = engine();
    if (!FindLive(source) && !(e && e->FindLiveObject(source)))
        return -7;
    // A frame copied into one of its own children would copy its copy
    // without end.
    for (KTObject30* p = target ? target->parent : nullptr; p; p = p->parent)
        if (p == source)
            return -7;
    return CopyTree(target, source, out);
}

KTResult KTObjects30::CopyTree(KTObject30* target, KTObject30* source, KTObject30** out)
{
    KTRect rect{};
    if (KTResult r = source->GetRect(&rect))
        return r;
    std::u16string name;
    if (KTResult r = source->GetName(&name))
        return r;
    // Children are taken before the copy exists, so copying a frame into
    // itself copies what it held before.
    const std::vector<KTObject30*> children = source->children.stacking;
    KTObject30* copy = nullptr;
    KTResult r = NewObject(target, source->classId(), rect, false, &copy);
    if (r != 0)
        return r;
    {
        TempStream memory;
        void* p = nullptr;
        r = source->geometry() ? source->geometry()->QueryInterface(&kt::IID_KIPersistStream, &p) : -9;
        if (r == 0) {
            auto* persist = static_cast<WIPersistStream*>(p);
            r = persist->Save(&memory);
            persist->Release();
        }
        if (r == 0 && memory.Seek(0, 0, nullptr) != 0)
            r = -9;
        if (r == 0) {
            p = nullptr;
            r = copy->geometry() ? copy->geometry()->QueryInterface(&kt::IID_KIPersistStream, &p) : -9;
            if (r == 0) {
                auto* persist = static_cast<WIPersistStream*>(p);
                r = persist->Load(&memory);
                persist->Release();
            }
        }
    }
    if (r == 0) {
        RenameObject(copy, name); // keeps its generated name when the name is taken
        if (source->canHoldChildren()) {
            for (KTObject30* child : children) {
                // A sink may have deleted a child meanwhile.
                if (!child->isLive())
                    continue;
                KTObject30* childCopy = nullptr;
                r = CopyTree(copy, child, &childCopy);
                if (r != 0)
                    break;
            }
        }
    }
    if (r != 0) {
        RemoveObject(copy);
        return r;
    }
    // A sink may have deleted the copy while it was being filled.
    if (!copy->isLive())
        return -10;
    *out = copy;
    return 0;
}

KTResult KTObjects30::MoveObject(KTObject30* target, KTObject30* source, KTObject30** out)
{
    *out = nullptr;
    EngineCall call(engine());
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Moving an object into itself or into one of its own children would
    // delete the copy together with the source.
    for (KTObject30* p = target; p; p = p->parent)
        if (p == source)
            return -7;
    KTResult r = CopyObject(target, source, out);
    if (r == 0 && source->isLive() && source->owner())
        source->owner()->RemoveObject(source);
    return r;
}

KTResult KTObjects30::GetObjectList(KTObject30* parent, int kind, std::vector<KTObject30*>* out)
{
    out->clear();
    if (kind != 1 && kind != 2)
        return -7;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const Siblings& list = parent ? parent->children : top_;
    *out = kind == 1 ? list.byName : list.stacking;
    return 0;
}

KTResult KTObjects30::RefreshAll()
{
    EngineCall call(engine());
    std::lock_guard<std::recursive_mutex> guard(lock_);
    struct Walk {
        // A copy of each list: a sink may delete objects from inside a
        // refresh; those are passed over.
        static KTResult run(const std::vector<KTObject30*> list)
        {
            for (KTObject30* o : list) {
                if (!o->isLive())
                    continue;
                if (KTResult r = run(o->children.byName))
                    return r;
                if (!o->isLive())
                    continue;
                if (!o->geometry())
                    return -9;
                if (KTResult r = o->geometry()->ClearData())
                    return r;
            }
            return 0;
        }
    };
    return Walk::run(top_.byName);
}

KTResult KTObjects30::parentArg(const KTVariant& v, KTObject30** out) const
{
    *out = nullptr;
    if (!v.pdispVal)
        return 0;
    *out = FindLive(v.pdispVal);
    return *out ? 0 : -7;
}

KTResult KTObjects30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    if (!hasSignature())
        return -10;
    EngineCall call(engine());
    int32_t argc = 0;
    if (KTResult r = checkInvokeFrame(kind, args, result, &argc))
        return (kind == INVOKE_PROPERTYPUT && r == -7) ? -6 : r;
    if (kind != INVOKE_METHOD)
        return -6;
    auto objectResult = [&](KTObject30* o) {
        result->vt = VT_DISPATCH;
        result->pdispVal = o;
    };
    auto one = [&] {
        result->vt = VT_I4;
        result->lVal = 1;
    };
    KTObject30* parent = nullptr;
    switch (member) {
    case 18001: {
        objectResult(nullptr);
        if (!argsMatch(args, {VT_DISPATCH, VT_BSTR}))
            return -7;
        if (KTResult r = parentArg(args->args[0], &parent))
            return r;
        KTObject30* found = nullptr;
        if (KTResult r = FindObjectByName(toU16(args->args[1].bstrVal), parent, &found))
            return r;
        objectResult(found);
        return found ? 0 : -10308;
    }
    case 18002: {
        objectResult(nullptr);
        if (!argsMatch(args, {VT_CLSID, VT_DISPATCH, VT_I4, VT_I4, VT_I4, VT_I4}))
            return -7;
        const auto* clsid = static_cast<const KTClassId*>(args->args[0].byref);
        if (!clsid)
            return -4;
        if (KTResult r = parentArg(args->args[1], &parent))
            return r;
        const KTRect rect{args->args[2].lVal, args->args[3].lVal, args->args[4].lVal,
                          args->args[5].lVal};
        KTObject30* created = nullptr;
        const KTResult r = NewObject(parent, *clsid, rect, false, &created);
        objectResult(created);
        return r;
    }
    case 18003:
    case 18004: {
        objectResult(nullptr);
        if (!argsMatch(args, {VT_DISPATCH, VT_DISPATCH}))
            return -7;
        if (KTResult r = parentArg(args->args[0], &parent))
            return r;
        KTObject30* source = FindLive(args->args[1].pdispVal);
        if (!source && engine())
            source = engine()->FindLiveObject(args->args[1].pdispVal);
        if (!source)
            return -7;
        KTObject30* copy = nullptr;
        const KTResult r = member == 18003 ? CopyObject(parent, source, &copy)
                                           : MoveObject(parent, source, &copy);
        objectResult(copy);
        return r;
    }
    case 18007: {
        if (!argsMatch(args, {VT_DISPATCH}))
            return -7;
        if (KTResult r = parentArg(args->args[0], &parent))
            return r;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        result->vt = VT_UI2;
        result->uiVal = uint16_t(live_.empty() ? 0
                                 : parent      ? parent->children.byName.size()
                                               : top_.byName.size());
        return 0;
    }
    case 18011:
        if (!argsMatch(args, {}))
            return -7;
        one();
        return RefreshAll();
    case 18015: {
        objectResult(nullptr);
        if (!argsMatch(args, {VT_DISPATCH, VT_UI4}))
            return -7;
        if (KTResult r = parentArg(args->args[0], &parent))
            return r;
        KTObject30* found = nullptr;
        const KTResult r = ObjectAt(parent, args->args[1].ulVal, &found);
        objectResult(found);
        return r;
    }
    case 18005:
    case 18010:
        // Lists of raw object addresses do not fit a 32-bit handle here.
        return -1;
    case 18006:
    case 18008:
    case 18009:
    case 18012:
    case 18013:
    case 18014:
    case 18016:
    case 18017:
        return SelectionMember(member, args, result);
    default:
        return -6;
    }
}

} // namespace kt::engine
