// The five layers of a report, each with its own object collection.
#pragma once

#include <cstdint>
#include <mutex>

#include "Objects.h"
#include "kt/KTInterfaces.h"

namespace kt::engine {

class KTEngine30;
class KTReport30;
class KTLayers30;
class KTFileStrg;

class KTLayer30 final : public KIDispatch {
public:
    KTLayer30() = default;
    ~KTLayer30();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t* name, int32_t* out) override;
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    void SetOwner(KTLayers30* owner);
    KTLayers30* owner() const { return owner_; }
    // The report's engine (null before the owners are set).
    KTEngine30* engine() const;
    uint16_t GetZOrder() const;
    void SetZOrder(uint16_t z);
    int32_t GetVisible() const;
    void SetVisible(int32_t flag);
    uint16_t GetIndex() const { return index_; }
    void SetIndex(uint16_t i) { index_ = i; }
    KTObjects30& objects() { return objects_; }
    KTResult DrawLayer(KTObject30* object, KTDC dc, KTDC attributeDc, const KTRect* rect, uint32_t flags);

    KTResult SaveLayer(KTFileStrg* storage, int mode);
    KTResult LoadLayer(KTFileStrg* storage, int mode);

private:
    mutable std::recursive_mutex lock_;
    KTLayers30* owner_ = nullptr;
    uint16_t index_ = 0;
    uint16_t zorder_ = 1;
    int32_t visible_ = 1;
    KTObjects30 objects_;
};

class KTLayers30 final : public KIDispatch {
public:
    static constexpr int kLayerCount = 5;

    KTLayers30();
    ~KTLayers30();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t* name, int32_t* out) override;
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    KTResult SetOwner(KTReport30* report);
    KTReport30* owner() const { return owner_; }
    KTEngine30* engine() const;
    // False once the report has been deleted.
    bool valid() const;
    // The report is deleted: every layer's objects go for good.
    void Invalidate();
    void ResetNumbering();
    void SetUnit(uint16_t unit);
    void SetGrid(uint16_t lpi, uint16_t cpi);
    KTResult ClearData();
    KTResult MoveLayer(KTLayer30* layer, int32_t number);
    KTResult Save(KTFileStrg* storage, int mode);
    KTResult Load(KTFileStrg* storage, int mode);

    KTLayer30& layer(int index) { return layers_[index]; }
    // The layers in their drawing order, or the one layer of an object.
    KTResult Draw(KIDispatch* object, KTDC dc, KTDC attributeDc, const KTRect* rect, uint32_t flags);

private:
    mutable std::recursive_mutex lock_;
    KTReport30* owner_ = nullptr;
    KTLayer30 layers_[kLayerCount];
};

// Stream name "%s-%d" of a layer's streams.
std::u16string LayerStreamName(const char16_t* prefix, int number);

} // namespace kt::engine
