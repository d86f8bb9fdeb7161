// The engine object: factory and owner of reports (and later printers and
// previews), engine-wide settings, the source of all engine events.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TypeInfo.h"
#include "kt/KTInterfaces.h"

namespace kt::engine {

class KTEngine30;
class KTReport30;
class KTDisplay30;
class KTObject30;

// Every entry into the engine from outside (the Invoke of each engine object,
// the object sites, event delivery, the collection's own operations) runs
// inside one of these. The engine is held until the entry ends, and what was
// deleted meanwhile is destroyed only when the outermost entry has ended, so
// that no caller further up the stack, nor an event that is being delivered,
// runs on freed memory. A null engine makes it do nothing.
class EngineCall {
public:
    explicit EngineCall(KTEngine30* engine);
    ~EngineCall();
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;

private:
    KTEngine30* engine_;
    bool held_ = false;
    // A call nested in one that this thread already holds on the same
    // engine changes nothing the outer one has not settled: it takes no lock.
    bool nested_ = false;
    KTEngine30* outer_ = nullptr;
};
class KTPrinter30;

// The engine's KIObject: holds the site value the host sets.
class KTEngObject final : public WIObject {
public:
    explicit KTEngObject(KTEngine30* engine) : engine_(engine) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetClassTypeInfo(KIUnknown** out) override;
    KTResult SetSite(void* site) override;
    KTResult GetSite(void** out) override;
    KTResult Reserved6() override { return -2; }
    KTResult DoVerb(int32_t) override { return -2; }
    KTResult SetObjectRect(const KTRect*) override { return -2; }
    KTResult GetObjectRect(KTRect*) override { return -2; }
    KTResult SetName(const char16_t*) override { return -2; }
    KTResult GetName(KTBstr*) override { return -2; }
    KTResult ClearData() override { return -2; }
    KTResult OnHandleMessage(int32_t, uint32_t, uintptr_t, intptr_t) override { return -2; }
    KTResult TranslateKey(void*) override { return -2; }
    KTResult GetNameSize(int32_t*) override { return -2; }
    KTResult SetDeviceRect(const KTRect*, int32_t) override { return -2; }
    KTResult GetDeviceRect(KTRect*) override { return -2; }
    KTResult GetSize(int32_t*, int32_t*) override { return -2; }
    KTResult IsEditing() override { return -2; }
    KTResult Redraw() override { return -2; }
    KTResult Reserved21() override { return -2; }
    KTResult EndTracker() override { return -2; }
    KTResult NudgeTracker(int32_t, int32_t) override { return -2; }
    KTResult HideHandles() override { return -2; }
    KTResult Reserved25() override { return -2; }
    KTResult Reserved26() override { return -2; }
    KTResult Reserved27() override { return -2; }

    void* site() const { return site_; }

private:
    KTEngine30* engine_;
    void* site_ = nullptr;
};

// The engine's connection point for events (up to 100 sinks).
class KTEngCnct final : public KIConnectionPoint {
public:
    explicit KTEngCnct(KTEngine30* engine) : engine_(engine) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult Advise(KIUnknown* sink, int32_t* cookie) override;
    KTResult Unadvise(int32_t cookie) override;

    ob::automation::ConnectionPoint& point() { return point_; }

private:
    KTEngine30* engine_;
    ob::automation::ConnectionPoint point_;
};

class KTEngCnctContainer final : public KIConnectionPointContainer {
public:
    explicit KTEngCnctContainer(KTEngine30* engine) : engine_(engine) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult FindConnectionPoint(const KTClassId* iid, KIConnectionPoint** out) override;

private:
    KTEngine30* engine_;
};

class KTEngine30 final : public KIDispatch {
public:
    static constexpr int kTableSize = 1000;

    KTEngine30();
    // Destruction destroys everything the engine still holds.
    ~KTEngine30();

    // Called once by KCreateObject after construction.
    KTResult Create();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t* name, int32_t* out) override;
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    // Event delivery to every sink; the last sink's result, or -1.
    KTResult FireEngineEvent(int32_t event, KTArgList* args);

    // Settings read by the engine's own objects.
    std::optional<std::u16string> currentPath() const;
    std::optional<std::u16string> tempPath() const;
    int16_t keepLayerOrder() const;

    // Factories (also behind the methods CreateReport and LoadReport).
    KTResult CreateReport(KTReport30** out);
    KTResult LoadReport(const char16_t* file, KTReport30** out);
    // A report removes itself from the table when it is destroyed.
    void ForgetReport(KTReport30* report);
    int reportCount() const;
    // Previews: created by CreatePreview, forgotten when they are destroyed.
    KTResult CreatePreview(KTDisplay30** out);
    void ForgetPreview(KTDisplay30* preview);
    int previewCount() const;
    // A deleted preview, emptied of its windows and pages, stays as a shell
    // until the engine goes, so that a later call on it answers -10.
    void BuryPreview(KTDisplay30* preview);
    int buriedPreviewCount() const;

    KTEngCnct& connectionPoint() { return cnct_; }

    // Deferred destruction. A deleted report leaves the table at once and
    // stays as a shell until the engine goes, so that a later call on it
    // answers -10; its content goes when the outermost entry has ended.
    void BuryReport(KTReport30* report);
    // The object library's object of a deleted wrapper is released when the
    // outermost entry has ended: false when there is none running (the
    // caller releases it at once). A wrapper that goes earlier cancels.
    bool DeferLibraryRelease(KTObject30* object);
    void CancelLibraryRelease(KTObject30* object);
    // A live object wrapper of any report of this engine, or null.
    KTObject30* FindLiveObject(const void* handle) const;
    int buriedReportCount() const;
    // Printers: made on a queue by name (the default queue for an empty
    // name), or chosen and set up from a report's printer settings.
    struct PrinterEntry { std::u16string driver, name, port; };
    std::vector<PrinterEntry> printerList() const;
    KTResult CreatePrinter(const std::u16string& name, KTPrinter30** out);
    KTResult CreateReportPrinter(KTReport30* report, uint32_t parent, uint32_t flags, KTPrinter30** out);
    void ForgetPrinter(KTPrinter30* printer);
    // The default printer's name and paper, asked once per engine.
    struct DefaultPaper {
        std::u16string printer;
        int16_t code = 0, width = 0, length = 0, orientation = 0;
    };
    std::optional<DefaultPaper> defaultPaper();

private:
    friend class EngineCall;
    bool enterCall();
    void leaveCall(bool held);
    void flushDeferred();
    KTResult putFolder(std::optional<std::u16string>& target, const KTVariant& value);
    KTResult registerReport(KTReport30* report);

    mutable std::recursive_mutex lock_;
    int32_t refs_ = 0;
    std::array<KTReport30*, kTableSize> reports_{};
    std::array<KTDisplay30*, kTableSize> previews_{};
    std::array<KTPrinter30*, kTableSize> printers_{};
    KTEngCnctContainer container_{this};
    KTEngCnct cnct_{this};
    KTEngObject site_{this};
    KTTypeInfo30 typeInfo_{this};
    std::optional<std::u16string> currentPath_;
    std::optional<std::u16string> tempPath_;
    std::optional<std::u16string> defaultUserId_;
    std::vector<PrinterEntry> printers;
    int16_t keepLayerOrder_ = 0;
    std::optional<std::optional<DefaultPaper>> defaultPaper_;
    bool destroying_ = false;
    int callDepth_ = 0;
    std::vector<KTReport30*> buried_;          // shells of deleted reports
    std::vector<KTDisplay30*> buriedPreviews_; // shells of deleted previews
    std::vector<KTReport30*> pendingReports_;  // content still to destroy
    std::vector<KTObject30*> pendingObjects_;  // library objects still to release
};

// The print spooler's queues as the engine lists them.
std::vector<KTEngine30::PrinterEntry> SpoolerPrinterList(bool* answered = nullptr);

// Checks that a folder exists (puts of CurrentPath and TempPath).
bool FolderExists(const std::u16string& folder);

} // namespace kt::engine
