// The library's class catalogue, its table of live objects, and the two
// exports the engine resolves by name.
#pragma once

#include "kt/WRObjectLibrary.h"

#include <mutex>
#include <vector>

namespace wr {

class WRControlDispatch;

// One process-wide table of live objects; it grows in pages of 1024 entries.
class WRLiveObjectTable {
public:
    static constexpr int kPage = 1024;
    static WRLiveObjectTable& instance();

    // The object's index, or -1 for a null object, a table that cannot grow
    // or a library that is unloading.
    int32_t add(WRControlDispatch* object);
    // Clears the entry; nothing while the library is unloading.
    void remove(int32_t index);
    int pageCount() const;
    int liveCount() const;
    // Library unload: every object still registered is freed without telling
    // its site, then the table itself. From then on nothing is registered.
    void unload();
    bool unloading() const;

private:
    WRLiveObjectTable() = default;
    ~WRLiveObjectTable() = delete; // lives in storage that is never destroyed

    mutable std::mutex lock_;
    std::vector<WRControlDispatch*> entries_;
    std::size_t firstFree_ = 0;   // no entry below it is free
    bool unloading_ = false;
};

// One record of the catalogue.
class WRCtrlInfo final : public KIClassInfo {
public:
    WRCtrlInfo() = default;
    void init(KIClassImplInfo* owner, KTClassId id, int32_t flags, uint16_t outline, int32_t resourceId,
              const char16_t* name, KTHitTestProc hitTest);
    KTResult QueryInterface(const KTClassId* iid, void** out) override { return owner_->QueryInterface(iid, out); }
    int32_t AddRef() override { return owner_->AddRef(); }
    int32_t Release() override { return owner_->Release(); }
    KTResult GetResourceId() override { return resourceId_; }
    KTResult GetClassId(KTClassId* out) override;
    KTResult GetClassRecord(KTClassRecord* out) override;

    int32_t flags() const { return flags_; }
    const KTClassRecord& record() const { return record_; }
    // The class's designer routines. The record's entry slots cannot hold a
    // 64-bit address and stay zero; the engine hit-tests by the outline kind.
    WRRubberBandProc rubberBand() const { return rubberBand_; }
    KTHitTestProc hitTest() const { return hitTest_; }

private:
    KIClassImplInfo* owner_ = nullptr;
    KTClassId id_{};
    int32_t flags_ = 0;
    int32_t resourceId_ = 0;
    KTClassRecord record_{};
    WRRubberBandProc rubberBand_ = nullptr;
    KTHitTestProc hitTest_ = nullptr;
};

// The catalogue: nine records, static, never counted.
class WRCtrlClassInfo30 final : public KIClassImplInfo {
public:
    static WRCtrlClassInfo30& instance();
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    int32_t GetClassCount() override { return 9; }
    int32_t GetClassFlags(int32_t index) override;
    KTResult GetClassInfo(int32_t index, KIClassInfo** out) override;
    const WRCtrlInfo& at(int index) const { return records_[index]; }

private:
    WRCtrlClassInfo30();
    WRCtrlInfo records_[9];
};

// The library's unload steps (run when the library is unloaded; callable by
// tests).
void LibraryUnload();

} // namespace wr

extern "C" {
__attribute__((visibility("default"))) KTResult KGetClassInfo(KIClassImplInfo** out);
__attribute__((visibility("default"))) KTResult KCreateObject(const KTClassId* clsid, const KTClassId* iid, void** out);
}
