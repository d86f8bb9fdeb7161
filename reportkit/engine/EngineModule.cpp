/*
 * Exports the library's two entry points and keeps the module-wide state behind them: live
 * engines, the loaded object library with its two functions, and a table of 1000 device contexts.
 * KCreateObject builds an engine, sets it up, asks it for the interface and then passes it to
 * LoadControlLibrary, which loads the object library if none is loaded and lists the engine. The
 * state sits in one ModuleState whose mutex is not recursive, so code holding it must not call
 * another function that locks. Unloading deletes the engines still listed before it closes the
 * object library.
 */
#include "EngineModule.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "Engine.h"
#include "EngineHelpers.h"

namespace kt::engine {

namespace {

// The one entry of the engine library's class catalogue.
class KTEngnClassInfo30;

// Describes the one class. It lives inside KTEngnClassInfo30 and passes QueryInterface, AddRef and
// Release to that owner, so a caller sees both as one object; owner_ is a plain back pointer,
// valid as long as the enclosing object exists.
class KEngnInfo final : public KIClassInfo {
public:
    explicit KEngnInfo(KTEngnClassInfo30* owner);
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetResourceId() override { return -2; }
    KTResult GetClassId(KTClassId* out) override
    {
        if (!out)
            return -4;
        *out = clsid_;
        return 0;
    }
    KTResult GetClassRecord(KTClassRecord* out) override
    {
        if (!out)
            return -4;
        std::memcpy(out, &record_, sizeof record_);
        return 0;
    }
    int32_t flags() const { return flags_; }

private:
    KTEngnClassInfo30* owner_;
    KTClassId clsid_ = kt::CLSID_KTEngine30;
    int32_t flags_ = 24;
    KTClassRecord record_{};
};

// The catalogue is a static object, so AddRef and Release return fixed numbers and no count ever
// deletes it. Pointers handed out by GetClassInfo and QueryInterface point at this object or its
// info_ member and are not to be freed.
class KTEngnClassInfo30 final : public KIClassImplInfo {
public:
    KTEngnClassInfo30() : info_(this) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        if (!out)
            return -4;
        *out = nullptr;
        if (!iid)
            return -2;
        if (*iid == kt::IID_KIUnknown || *iid == kt::IID_KIClassImplInfo) {
            *out = static_cast<KIClassImplInfo*>(this);
            return 0;
        }
        if (*iid == kt::IID_KIClassInfo) {
            *out = static_cast<KIClassInfo*>(&info_);
            return 0;
        }
        return -2;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    int32_t GetClassCount() override { return 1; }
    // Index 0 is the one class there is; another index gives -7 in place of flags, so a caller
    // must take a negative number as an error.
    int32_t GetClassFlags(int32_t index) override { return index == 0 ? info_.flags() : -7; }
    KTResult GetClassInfo(int32_t index, KIClassInfo** out) override
    {
        if (index != 0)
            return -7;
        if (!out)
            return -4;
        *out = &info_;
        return 0;
    }

private:
    KEngnInfo info_;
};

KEngnInfo::KEngnInfo(KTEngnClassInfo30* owner) : owner_(owner)
{
    const uint16_t words[10] = {3, 0, 3, 0, 2000, 2, 8, 3, 0, 3};
    const auto block = KitInfoBlock(words);
    // The source block is 140 bytes long, so KTClassRecord may not be larger than that.
    std::memcpy(&record_, block.data(), sizeof record_);
}

KTResult KEngnInfo::QueryInterface(const KTClassId* iid, void** out)
{
    return owner_->QueryInterface(iid, out);
}
int32_t KEngnInfo::AddRef() { return owner_->AddRef(); }
int32_t KEngnInfo::Release() { return owner_->Release(); }

KTEngnClassInfo30& catalogue()
{
    static KTEngnClassInfo30 instance;
    return instance;
}

struct DcEntry {
    KTDC dc = 0;
    void* printer = nullptr;
};

// A null in engines is a free slot, kept so that the other positions do not move. The library
// handle and its two function pointers are set together and cleared together.
struct ModuleState {
    std::mutex lock;
    std::vector<KTEngine30*> engines;
    bool detaching = false;
    void* library = nullptr;
    KTGetClassInfoProc getClassInfo = nullptr;
    KTCreateObjectProc createObject = nullptr;
    std::string libraryFile = kControlLibraryFile;
    DcEntry dcs[1000];
};

ModuleState& state()
{
    // Kept in the library's own storage and never destroyed, so it outlives
    // every static destructor; the storage goes with the library when it is
    // unloaded, and ProcessDetach hands back what the state holds on the heap.
    alignas(ModuleState) static unsigned char storage[sizeof(ModuleState)];
    static ModuleState* s = new (storage) ModuleState;
    return *s;
}

// Called with the module lock held.
void unloadLibrary(ModuleState& s)
{
    // The function pointers lead into the library's code, so they must go with the handle; a null
    // library also tells LoadControlLibrary to load again.
    if (s.library)
        ::dlclose(s.library);
    s.library = nullptr;
    s.getClassInfo = nullptr;
    s.createObject = nullptr;
}

} // namespace

void ProcessAttach()
{
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // The list is emptied without deleting engines, and a library already loaded stays loaded.
    s.engines.clear();
    s.detaching = false;
    for (auto& e : s.dcs)
        e = DcEntry{};
}

void ProcessDetach()
{
    ModuleState& s = state();
    std::vector<KTEngine30*> engines;
    {
        // The lock covers just the hand-over of the list. An engine destructor that calls
        // UnregisterEngine would otherwise wait for itself on this mutex; detaching makes that
        // call return at once.
        std::lock_guard<std::mutex> guard(s.lock);
        s.detaching = true;
        // At process exit the object library, loaded after this one, has
        // shut down first and freed every object it still had: engines left
        // over then hold nothing that may be touched, and stay as they are.
        KIClassImplInfo* catalogue = nullptr;
        // A non-zero answer is taken as the sign of that shut-down. The early return also skips
        // unloadLibrary, so the handle is left open.
        if (s.library && s.getClassInfo && s.getClassInfo(&catalogue) != 0)
            return;
        engines.swap(s.engines);
    }
    for (KTEngine30*& e : engines) {
        if (!e)
            continue;
        // One engine's exception must not keep the others from being deleted, nor leave a function
        // that runs while the library unloads.
        try {
            delete e;
        } catch (...) {
        }
        e = nullptr;
    }
    std::lock_guard<std::mutex> guard(s.lock);
    // The object library goes last, since an engine being deleted could still call into it.
    unloadLibrary(s);
    // Swapping with a temporary gives back the vector's memory, which clear would keep; no
    // destructor runs for the state to do it later.
    std::vector<KTEngine30*>().swap(s.engines);
    std::string(kControlLibraryFile).swap(s.libraryFile);
}

KTResult LoadControlLibrary(KTEngine30* engine)
{
    if (!engine)
        return -4;
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.library) {
        // RTLD_NOW makes an unresolved function fail here and not at its first call. RTLD_LOCAL
        // keeps the library's KGetClassInfo and KCreateObject apart from the exports of the same
        // names below.
        void* handle = ::dlopen(s.libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return -10000;
        auto gci = reinterpret_cast<KTGetClassInfoProc>(::dlsym(handle, "KGetClassInfo"));
        auto co = reinterpret_cast<KTCreateObjectProc>(::dlsym(handle, "KCreateObject"));
        // Nothing is stored until both functions are found, so a library with one of them is
        // closed and the next engine tries afresh.
        if (!gci || !co) {
            ::dlclose(handle);
            return -10001;
        }
        s.library = handle;
        s.getClassInfo = gci;
        s.createObject = co;
    }
    // Freed slots are used first: with A, B, C listed and B gone, the next engine takes index 1.
    for (auto*& slot : s.engines) {
        if (!slot) {
            slot = engine;
            return 0;
        }
    }
    try {
        s.engines.push_back(engine);
    } catch (...) {
        return -5;
    }
    return 0;
}

int UnregisterEngine(KTEngine30* engine)
{
    ModuleState& s = state();
    if (!engine)
        return 0;
    std::lock_guard<std::mutex> guard(s.lock);
    // ProcessDetach has taken over the engines by now and deletes them itself.
    if (s.detaching)
        return 0;
    for (auto*& slot : s.engines) {
        if (slot == engine) {
            slot = nullptr;
            return 1;
        }
    }
    return 0;
}

KTGetClassInfoProc GetControlClassInfoProc()
{
    // Null before the first successful load and again after the library is unloaded.
    return state().getClassInfo;
}

KTCreateObjectProc GetControlCreateObjectProc()
{
    return state().createObject;
}

int RegisterPrintDC(KTDC dc, void* printer)
{
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    for (int i = 0; i < 1000; ++i) {
        // A slot is free when both parts are zero. The index returned is what UnregisterPrintDC
        // expects; the -1 of a full table falls outside its range test and is ignored there.
        if (!s.dcs[i].dc && !s.dcs[i].printer) {
            s.dcs[i] = DcEntry{dc, printer};
            return i;
        }
    }
    return -1;
}

void UnregisterPrintDC(int index)
{
    if (index < 0 || index > 999)
        return;
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.dcs[index] = DcEntry{};
}

int FindPrintDC(KTDC dc, void** printer)
{
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Testing dc in the loop condition keeps a zero context from matching a free slot. When
    // nothing matches, *printer is left as it was.
    for (int i = 0; dc && i < 1000; ++i) {
        if (s.dcs[i].dc == dc) {
            if (printer)
                *printer = s.dcs[i].printer;
            return i;
        }
    }
    return -1;
}

void SetControlLibraryFileForTesting(const std::string& file)
{
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.libraryFile = file;
}

void UnloadControlLibraryForTesting()
{
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    unloadLibrary(s);
}

int EngineListSlotsForTesting()
{
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Free slots are counted too, so the number does not fall when an engine leaves.
    return int(s.engines.size());
}

int EngineListFindForTesting(const KTEngine30* engine)
{
    ModuleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    for (size_t i = 0; i < s.engines.size(); ++i)
        if (s.engines[i] == engine)
            return int(i);
    return -1;
}

namespace {

__attribute__((constructor)) void onLoad()
{
    // state() builds its object on first use, so this call does not depend on the order in which
    // static objects are set up.
    ProcessAttach();
}

__attribute__((destructor)) void onUnload()
{
    ProcessDetach();
}

} // namespace

} // namespace kt::engine

using namespace kt::engine;

extern "C" __attribute__((visibility("default"))) KTResult KGetClassInfo(KIClassImplInfo** out)
{
    if (!out)
        return -4;
    *out = &catalogue();
    return 0;
}

extern "C" __attribute__((visibility("default"))) KTResult KCreateObject(const KTClassId* clsid,
                                                                         const KTClassId* iid,
                                                                         void** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    if (!clsid || !IsSameId(clsid, &kt::CLSID_KTEngine30))
        return -3;
    KTEngine30* engine = new (std::nothrow) KTEngine30();
    if (!engine)
        return -5;
    KTResult r = engine->Create();
    if (r == 0)
        r = engine->QueryInterface(iid, out);
    if (r == 0) {
        // Listing the engine comes last, so a failure in any earlier step has nothing to take off
        // the list; LoadControlLibrary itself lists nothing when it fails.
        r = LoadControlLibrary(engine);
        if (r == -4)
            r = -9;
    }
    // QueryInterface may already have filled *out, so it is cleared before the engine behind it is
    // deleted.
    if (r != 0) {
        *out = nullptr;
        delete engine;
        return r;
    }
    return 0;
}
