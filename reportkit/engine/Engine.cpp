/*
 * Implements the engine's reference counting, its tables of reports, previews and printers, and
 * the numbered members that a host reaches through Invoke. The site, connection container and
 * connection point forward their counting to the engine, so a reference to one of them keeps the
 * whole engine alive. Invoke and event delivery run inside an EngineCall, which raises the call
 * depth and takes a reference where it can. Deletions made at depth above zero go into pending
 * lists, and the outermost call empties these before it gives up its reference. Tables, settings
 * and pending lists are guarded by one recursive lock, released before queued objects are
 * destroyed.
 */
#include "Engine.h"

#include <algorithm>

#include "Preview.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <new>

#include "EngineHelpers.h"
#include "EngineModule.h"
#include "Layers.h"
#include "Objects.h"
#include "Printer.h"
#include "Report.h"

namespace kt::engine {

using namespace ob::automation;

// True for an existing directory; an empty name, a plain file or a missing path gives false.
bool FolderExists(const std::u16string& folder)
{
    if (folder.empty())
        return false;
    QString f = QString::fromUtf16(folder.data(), qsizetype(folder.size()));
    // One trailing separator is dropped from the local copy: "/tmp/" is tested as "/tmp". The size
    // test keeps a lone "/" from becoming an empty name.
    if (f.size() > 1 && (f.endsWith(u'/') || f.endsWith(u'\\')))
        f.chop(1);
    return QFileInfo(f).isDir();
}

// ------------------------------------------------------------------ site part

KTResult KTEngObject::QueryInterface(const KTClassId* iid, void** out)
{
    return engine_ ? engine_->QueryInterface(iid, out) : -1;
}
int32_t KTEngObject::AddRef() { return engine_ ? engine_->AddRef() : 0; }
int32_t KTEngObject::Release() { return engine_ ? engine_->Release() : 1; }

KTResult KTEngObject::GetClassTypeInfo(KIUnknown** out)
{
    return engine_ ? engine_->GetTypeInfo(out) : -9;
}

// Keeps the bare pointer and takes no reference, so the host must keep the site valid. Setting
// null closes the engine's Invoke, which then answers -11.
KTResult KTEngObject::SetSite(void* site)
{
    site_ = site;
    return 0;
}

// An unset site gives null and -9. The returned pointer carries no added reference.
KTResult KTEngObject::GetSite(void** out)
{
    if (!out)
        return -4;
    *out = site_;
    return site_ ? 0 : -9;
}

// ------------------------------------------------------------------ events

KTResult KTEngCnctContainer::QueryInterface(const KTClassId* iid, void** out)
{
    return engine_ ? engine_->QueryInterface(iid, out) : -1;
}
int32_t KTEngCnctContainer::AddRef() { return engine_ ? engine_->AddRef() : 0; }
int32_t KTEngCnctContainer::Release() { return engine_ ? engine_->Release() : 0; }

KTResult KTEngCnctContainer::FindConnectionPoint(const KTClassId* iid, KIConnectionPoint** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    if (!iid || !IsSameId(iid, &kt::IID_KTEngineEvents) || !engine_)
        return -2;
    // The connection point forwards its counting to the engine, so the reference the caller
    // receives is taken on the engine itself.
    engine_->AddRef();
    *out = &engine_->connectionPoint();
    return 0;
}

KTResult KTEngCnct::QueryInterface(const KTClassId* iid, void** out)
{
    return engine_ ? engine_->QueryInterface(iid, out) : -1;
}
int32_t KTEngCnct::AddRef() { return engine_ ? engine_->AddRef() : 0; }
int32_t KTEngCnct::Release() { return engine_ ? engine_->Release() : 0; }

// The cookie is zeroed before anything can fail, so a refused sink leaves 0 there rather than a
// stale value.
KTResult KTEngCnct::Advise(KIUnknown* sink, int32_t* cookie)
{
    if (!cookie)
        return -4;
    *cookie = 0;
    if (!sink)
        return -4;
    void* events = nullptr;
    KTResult r;
    // The sink is the host's code: an exception thrown by its QueryInterface is turned into -4
    // here instead of passing through the engine's interface.
    try {
        r = sink->QueryInterface(&kt::IID_KTEngineEvents, &events);
    } catch (...) {
        return -4;
    }
    if (r != 0)
        return r;
    // A sink may report success and still hand back no pointer; that is refused too, before the
    // pointer reaches the list of sinks.
    if (!events)
        return -4;
    return point_.advise(static_cast<KIDispatch*>(events), cookie);
}

KTResult KTEngCnct::Unadvise(int32_t cookie)
{
    return point_.unadvise(cookie);
}

// ------------------------------------------------------------------ engine

KTEngine30::KTEngine30() = default;

KTEngine30::~KTEngine30()
{
    // Release has set this already; setting it here covers an engine deleted directly. From now on
    // BuryReport destroys content at once, DeferLibraryRelease refuses, and Release returns 0
    // without deleting again.
    destroying_ = true;
    // Previews first: their cached page reports are reports of this engine.
    for (int i = 0; i < kTableSize; ++i) {
        if (KTDisplay30* preview = previews_[i]) {
            // The slot is emptied before the preview is destroyed, so that a callback into the
            // engine meanwhile finds no pointer to a half-destroyed object. Reports and printers
            // below follow the same order.
            previews_[i] = nullptr;
            preview->DestroyByEngine();
        }
    }
    // The list is swapped into a local one because releasing an object may call back and change
    // pendingObjects_, which would upset a loop running over the member.
    std::vector<KTObject30*> objects;
    objects.swap(pendingObjects_);
    for (KTObject30* o : objects)
        o->ReleaseLibrary();
    // Nothing is lost by clearing this: BuryReport puts each pending report in buried_ as well,
    // and that list is deleted below.
    pendingReports_.clear();
    for (int i = 0; i < kTableSize; ++i) {
        KTReport30* report = reports_[i];
        if (report) {
            reports_[i] = nullptr;
            delete report;
        }
        if (KTPrinter30* printer = printers_[i]) {
            printers_[i] = nullptr;
            delete printer;
        }
    }
    std::vector<KTReport30*> buried;
    buried.swap(buried_);
    for (KTReport30* report : buried)
        delete report;
    std::vector<KTDisplay30*> shells;
    shells.swap(buriedPreviews_);
    for (KTDisplay30* preview : shells)
        delete preview;
    UnregisterEngine(this);
    cnct_.point().clear();
}

// ------------------------------------------------------------------ entries

namespace {
// The engine of the outermost call this thread holds (the engine is alive
// while it is set: that call holds a reference).
thread_local KTEngine30* t_heldEngine = nullptr;
} // namespace

EngineCall::EngineCall(KTEngine30* engine) : engine_(engine)
{
    if (!engine_)
        return;
    // Only the innermost held engine is compared. If a thread goes from engine A to B and back to
    // A, the third call is not nested: it raises A's depth to 2 and takes another reference.
    if (engine_ == t_heldEngine) {
        nested_ = true;
        return;
    }
    held_ = engine_->enterCall();
    outer_ = t_heldEngine;
    if (held_)
        t_heldEngine = engine_;
}

// The thread's previous engine is put back before leaveCall, because leaveCall may destroy this
// one and the thread-local pointer must not outlive it.
EngineCall::~EngineCall()
{
    if (!engine_ || nested_)
        return;
    if (held_)
        t_heldEngine = outer_;
    engine_->leaveCall(held_);
}

bool KTEngine30::enterCall()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ++callDepth_;
    // A new engine with no references yet is not held: raising 0 to 1 here would make the matching
    // Release drop it to 0 and delete it. The depth is counted either way, so leaveCall must
    // follow in both cases.
    if (refs_ > 0 && !destroying_) {
        ++refs_;
        return true;
    }
    return false;
}

void KTEngine30::leaveCall(bool held)
{
    bool outermost;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        outermost = --callDepth_ == 0;
    }
    // Flushing comes before the Release below, while the call's reference still keeps the engine
    // and its lists alive.
    if (outermost && !destroying_)
        flushDeferred();
    if (held)
        Release(); // may destroy the engine: nothing of it is touched after
}

// Works in rounds until both lists are empty, since destroying one batch can queue another. The
// lists are taken under the lock but worked through without it, so other threads are not blocked
// by the destruction.
void KTEngine30::flushDeferred()
{
    for (;;) {
        std::vector<KTObject30*> objects;
        std::vector<KTReport30*> reports;
        {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            if (pendingObjects_.empty() && pendingReports_.empty())
                return;
            objects.swap(pendingObjects_);
            reports.swap(pendingReports_);
            ++callDepth_; // what this destroys defers its own work to the next round
        }
        // Objects go before report content. Once swapped out, an entry is beyond the reach of
        // CancelLibraryRelease, so a wrapper destroyed along with its report first could leave a
        // dead pointer in this local list.
        for (KTObject30* o : objects)
            o->ReleaseLibrary();
        for (KTReport30* r : reports)
            r->DestroyContent();
        std::lock_guard<std::recursive_mutex> guard(lock_);
        --callDepth_;
    }
}

// Takes the report out of the table, which frees its slot for a new one, and keeps the shell in
// buried_. Call it once per report: a second entry in buried_ would be deleted twice by the
// destructor.
void KTEngine30::BuryReport(KTReport30* report)
{
    bool now;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (auto*& slot : reports_)
            if (slot == report)
                slot = nullptr;
        buried_.push_back(report);
        // With no call running there is no later flush to wait for, and during destruction
        // leaveCall no longer flushes, so in both cases the content goes now.
        now = callDepth_ == 0 || destroying_;
        if (!now)
            pendingReports_.push_back(report);
    }
    if (now)
        report->DestroyContent();
}

bool KTEngine30::DeferLibraryRelease(KTObject30* object)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (callDepth_ == 0 || destroying_)
        return false;
    pendingObjects_.push_back(object);
    return true;
}

// Must run before a queued wrapper is freed, or the next flush would call into freed memory. A
// wrapper that is not queued changes nothing.
void KTEngine30::CancelLibraryRelease(KTObject30* object)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pendingObjects_.erase(std::remove(pendingObjects_.begin(), pendingObjects_.end(), object),
                          pendingObjects_.end());
}

KTObject30* KTEngine30::FindLiveObject(const void* handle) const
{
    if (!handle)
        return nullptr;
    // The collections are asked without the engine's lock, which a
    // collection takes inside its own when it gives up an object.
    std::vector<KTReport30*> reports;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (KTReport30* report : reports_)
            if (report)
                reports.push_back(report);
    }
    for (KTReport30* report : reports) {
        for (int i = 0; i < KTLayers30::kLayerCount; ++i)
            if (KTObject30* o = report->layers().layer(i).objects().FindLive(handle))
                return o;
    }
    return nullptr;
}

int KTEngine30::buriedReportCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return int(buried_.size());
}

// Fills the settings with their starting values. A path that Qt reports as empty stays unset,
// which the getters keep distinct from an empty string. The printer list read here is the one
// Invoke counts and indexes later.
KTResult KTEngine30::Create()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    currentPath_.reset();
    tempPath_.reset();
    defaultUserId_.reset();
    const QString cwd = QDir::currentPath();
    if (!cwd.isEmpty())
        currentPath_ = cwd.toStdU16String();
    const QString tmp = QDir::tempPath();
    if (!tmp.isEmpty())
        tempPath_ = tmp.toStdU16String();
    // The spooler's queues; with none installed, the pseudo printer "PDF".
    printers = SpoolerPrinterList();
    return 0;
}

KTResult KTEngine30::QueryInterface(const KTClassId* iid, void** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    if (!iid)
        return -2;
    // Each answer is cast to the exact interface before it is stored, because the caller reads the
    // void pointer as that type and the interfaces live in different subobjects. The one AddRef
    // below serves all of the branches.
    if (*iid == kt::CLSID_KTEngine30 || *iid == kt::IID_KIUnknown || *iid == kt::IID_KIDispatch)
        *out = static_cast<KIDispatch*>(this);
    else if (*iid == kt::IID_KIConnectionPointContainer)
        *out = static_cast<KIConnectionPointContainer*>(&container_);
    else if (*iid == kt::IID_KIObject)
        *out = static_cast<WIObject*>(&site_);
    else if (*iid == kt::IID_KITypeInfo)
        *out = typeInfo_.classTable();
    else
        return -2;
    AddRef();
    return 0;
}

int32_t KTEngine30::AddRef()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return ++refs_;
}

int32_t KTEngine30::Release()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (destroying_)
            return 0;
        if (--refs_ > 0)
            return refs_;
        // The flag is set under the lock, so a Release made during teardown returns early. The
        // delete waits until the guard is gone, because the mutex is a member and must not be
        // destroyed while locked.
        destroying_ = true;
    }
    delete this;
    return 0;
}

KTResult KTEngine30::GetTypeInfo(KIUnknown** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    KITypeInfo* table = nullptr;
    const KTResult r = typeInfo_.TableByClassId(kt::CLSID_KTEngine30, &table);
    *out = table;
    return r;
}

// Names are not resolved: whatever is asked, the answer is -2, and callers have to use the numeric
// members that Invoke knows.
KTResult KTEngine30::GetMemberId(const char16_t*, int32_t*)
{
    return -2;
}

KTResult KTEngine30::FireEngineEvent(int32_t event, KTArgList* args)
{
    // The engine is held while sinks run, and nothing a sink deletes is
    // destroyed before delivery (and the entry that raised it) has ended.
    EngineCall call(this);
    return cnct_.point().fire(event, args);
}

std::optional<std::u16string> KTEngine30::currentPath() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return currentPath_;
}

std::optional<std::u16string> KTEngine30::tempPath() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return tempPath_;
}

int16_t KTEngine30::keepLayerOrder() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return keepLayerOrder_;
}

// Takes the first free slot. With all 1000 taken it answers -10312; buried reports do not count,
// as they have left the table.
KTResult KTEngine30::registerReport(KTReport30* report)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto*& slot : reports_) {
        if (!slot) {
            slot = report;
            return 0;
        }
    }
    return -10312;
}

void KTEngine30::ForgetReport(KTReport30* report)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto*& slot : reports_) {
        if (slot == report) {
            slot = nullptr;
            return;
        }
    }
}

int KTEngine30::reportCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    int n = 0;
    for (auto* r : reports_)
        n += r ? 1 : 0;
    return n;
}

KTResult KTEngine30::CreateReport(KTReport30** out)
{
    *out = nullptr;
    auto* report = new (std::nothrow) KTReport30();
    if (!report)
        return -5;
    // The report is registered before its paper is set up. On failure ForgetReport is harmless if
    // registration itself failed, and otherwise clears the slot before the delete leaves it
    // dangling.
    KTResult r = registerReport(report);
    if (r == 0)
        r = report->SetDefaultPrinterPaper(this);
    if (r != 0) {
        ForgetReport(report);
        delete report;
        return r;
    }
    *out = report;
    return 0;
}

KTResult KTEngine30::CreatePreview(KTDisplay30** out)
{
    *out = nullptr;
    auto* preview = new (std::nothrow) KTDisplay30(this);
    if (!preview)
        return -5;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto slot = std::find(previews_.begin(), previews_.end(), nullptr);
        if (slot == previews_.end()) {
            delete preview;
            return -10312;
        }
        *slot = preview;
    }
    // Any nonzero result is a failure. The preview already sits in the table by then, and the
    // caller's pointer stays null.
    if (const KTResult r = preview->Init()) {
        preview->DestroyByEngine();
        return r;
    }
    *out = preview;
    return 0;
}

void KTEngine30::ForgetPreview(KTDisplay30* preview)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto*& slot : previews_)
        if (slot == preview)
            slot = nullptr;
}

// Unlike ForgetPreview, this also takes ownership: the shell is deleted by the engine's
// destructor, so each preview may be buried only once.
void KTEngine30::BuryPreview(KTDisplay30* preview)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto*& slot : previews_)
        if (slot == preview)
            slot = nullptr;
    buriedPreviews_.push_back(preview);
}

int KTEngine30::buriedPreviewCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return int(buriedPreviews_.size());
}

int KTEngine30::previewCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return int(std::count_if(previews_.begin(), previews_.end(), [](auto* p) { return p != nullptr; }));
}

// Writes the output only on success, so the caller must start with a null pointer, as Invoke does.
// A report whose file fails to load is unregistered and deleted here.
KTResult KTEngine30::LoadReport(const char16_t* file, KTReport30** out)
{
    KTReport30* report = nullptr;
    KTResult r = CreateReport(&report);
    if (r != 0)
        return r;
    r = report->LoadFromFile(file, 0);
    if (r != 0) {
        ForgetReport(report);
        delete report;
        return r;
    }
    *out = report;
    return 0;
}

// The caller must have checked that the value is a string. The folder is looked up before the lock
// is taken, to keep disk access outside it; a missing folder gives -7 and leaves the old setting.
// The text is stored as given, trailing separator included.
KTResult KTEngine30::putFolder(std::optional<std::u16string>& target, const KTVariant& value)
{
    const std::u16string folder = toU16(value.bstrVal);
    if (!FolderExists(folder))
        return -7;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    target = folder;
    return 0;
}

KTResult KTEngine30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    // Without a site every member is refused with -11, before the arguments are even looked at.
    if (!site_.site())
        return -11;
    EngineCall call(this);
    int32_t argc = 0;
    if (KTResult r = checkInvokeFrame(kind, args, result, &argc))
        return r;

    if (kind == INVOKE_PROPERTYPUT) {
        // The first argument is read with no check of its own, so this depends on checkInvokeFrame
        // above having turned away a put that lacks one.
        const KTVariant& v = args->args[0];
        switch (member) {
        case 1:
        case 2:
            if (v.vt != VT_BSTR)
                return -7;
            return putFolder(member == 1 ? currentPath_ : tempPath_, v);
        case 4: {
            if (v.vt != VT_BSTR)
                return -7;
            std::lock_guard<std::recursive_mutex> guard(lock_);
            // An empty string unsets the user id, so a later get passes an unset value to
            // StringResult rather than an empty text.
            if (stringLen(v.bstrVal) == 0)
                defaultUserId_.reset();
            else
                defaultUserId_ = toU16(v.bstrVal);
            return 0;
        }
        case 5:
            // The password is never kept: nothing in the program reads it.
            return v.vt == VT_BSTR ? 0 : -7;
        case 6: {
            if (v.vt != VT_BOOL)
                return -7;
            std::lock_guard<std::recursive_mutex> guard(lock_);
            keepLayerOrder_ = v.boolVal;
            return 0;
        }
        // Members 3 and 7 can be read but not written, so a put on them ends here with -6.
        default:
            return -6;
        }
    }

    if (kind == INVOKE_PROPERTYGET) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        switch (member) {
        case 1: return StringResult(currentPath_, result);
        case 2: return StringResult(tempPath_, result);
        case 3:
            result->vt = VT_UI4;
            result->ulVal = uint32_t(printers.size());
            return 0;
        case 4: return StringResult(defaultUserId_, result);
        // Reads as unset whatever was put, in keeping with the put above, which checks the type
        // and drops the value.
        case 5: return StringResult(std::nullopt, result);
        case 6:
            result->vt = VT_BOOL;
            result->boolVal = keepLayerOrder_;
            return 0;
        case 7: return StringResult(std::u16string(kControlLibraryName), result);
        default: return -6;
        }
    }

    // methods
    switch (member) {
    case 10005:
    case 10010: {
        KTReport30* report = nullptr;
        KTResult r;
        if (member == 10005) {
            if (!argsMatch(args, {}))
                return -7;
            r = CreateReport(&report);
        } else {
            if (!argsMatch(args, {VT_BSTR}))
                return -7;
            const std::u16string file = toU16(args->args[0].bstrVal);
            r = LoadReport(file.c_str(), &report);
        }
        // The result is filled in on failure too: the local pointer is still null then, so the
        // host gets an empty object reference along with the error code.
        result->vt = VT_DISPATCH;
        result->pdispVal = report;
        return r;
    }
    case 10006:
    case 10007:
    case 10008: {
        if (!argsMatch(args, {VT_UI4}))
            return -7;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        const uint32_t index = args->args[0].ulVal;
        // The index counts from zero and is unsigned, so one comparison is enough: with two
        // printers, 0 and 1 pass and 2 gives -7. An empty list refuses every index.
        if (index >= printers.size())
            return -7;
        const auto& p = printers[index];
        return StringResult(member == 10006 ? p.driver : member == 10007 ? p.name : p.port, result);
    }
    case 10009:
        if (!argsMatch(args, {VT_BSTR}))
            return -7;
        result->vt = VT_DISPATCH;
        result->pdispVal = nullptr;
        return -1;
    case 10001: {
        if (!argsMatch(args, {}))
            return -7;
        KTDisplay30* preview = nullptr;
        const KTResult r = CreatePreview(&preview);
        result->vt = VT_DISPATCH;
        result->pdispVal = preview;
        return r;
    }
    case 10002:
    case 10003: {
        KTPrinter30* printer = nullptr;
        KTResult r;
        if (member == 10002) {
            if (!argsMatch(args, {VT_BSTR}))
                return -7;
            r = CreatePrinter(toU16(args->args[0].bstrVal), &printer);
        } else {
            if (!argsMatch(args, {VT_DISPATCH, VT_UI4, VT_UI4}))
                return -7;
            // The host's pointer is looked up among the live reports before use, so one that is
            // not found there gives -7.
            KTReport30* report = KTReport30::FindLive(args->args[0].pdispVal);
            if (!report)
                return -7;
            r = CreateReportPrinter(report, args->args[1].ulVal, args->args[2].ulVal, &printer);
        }
        result->vt = VT_DISPATCH;
        result->pdispVal = printer;
        return r;
    }
    case 10004:
    case 10011:
        return -6;
    default:
        return -6;
    }
}

} // namespace kt::engine
