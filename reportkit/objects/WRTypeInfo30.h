// The type tables of the object classes and the holder that every object
// embeds. The tables are constant; their reference counts are the owner's.
#pragma once

#include "WRPropertyCatalogue.h"
#include "kt/WRObjectLibrary.h"

#include <memory>
#include <mutex>
#include <vector>

namespace wr {

class WRTypeInfo30;

// Forwards counting to the holder and answers -2 for what a table lacks.
class WRTypeInfoBase : public WITypeInfo {
public:
    explicit WRTypeInfoBase(WRTypeInfo30* holder) : holder_(holder) {}
    virtual ~WRTypeInfoBase() = default;
    virtual WRTypeId typeId() const = 0;

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeAttr(WRTypeAttr**) override { return -2; }
    KTResult GetMethodDesc(int32_t, void**) override { return -2; }
    KTResult GetPropertyDesc(int32_t, WRPropertyDesc**) override { return -2; }
    KTResult ReleaseTypeAttr(WRTypeAttr* attr) override;
    KTResult ReleaseMethodDesc(void* desc) override;
    KTResult ReleasePropertyDesc(WRPropertyDesc* desc) override;
    KTResult GetNames(int32_t, KTBstr*, int32_t, int32_t*) override { return -2; }
    KTResult GetDocumentation(int32_t, KTBstr*) override { return -2; }
    KTResult GetRefTypeInfo(WRTypeId, WITypeInfo**) override { return -2; }
    KTResult GetImplTypeFlags(int32_t, int32_t*) override { return -2; }
    KTResult GetRefTypeOfImplType(int32_t, WRTypeId*) override { return -2; }

protected:
    KTResult NewAttr(WRTypeAttr** out, KTClassId cls, int32_t kind, int propertyCount, int implTypes, uint16_t alias);
    static KTResult NewDesc(WRPropertyDesc** out);
    KTResult FollowRef(WRTypeId type, WITypeInfo** out);
    WRTypeInfo30* holder_;
};

// The holder: every table of the library, owned by one object.
class WRTypeInfo30 : public WIUnknown {
public:
    WRTypeInfo30();
    ~WRTypeInfo30();
    void setOwner(WIUnknown* owner) { owner_ = owner; }

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

    // The object table of a class (or the font table), with a reference added.
    KTResult FindClassTypeInfo(const KTClassId& cls, WITypeInfo** out);
    // The table of a type id, without a reference.
    KTResult FindTypeInfo(WRTypeId type, WITypeInfo** out);

private:
    // The tables are made when first asked for: most objects (those of a
    // template loaded to print) never are.
    const std::vector<std::unique_ptr<WRTypeInfoBase>>& tables();

    WIUnknown* owner_ = nullptr;
    std::once_flag made_;
    std::vector<std::unique_ptr<WRTypeInfoBase>> tables_;
};

// Type ids of the class and object tables.
inline constexpr WRTypeId TYPE_TextClass = 0x1000000;
inline constexpr WRTypeId TYPE_FrameClass = 0x1000001;
inline constexpr WRTypeId TYPE_ImageClass = 0x1000002;
inline constexpr WRTypeId TYPE_LineClass = 0x1000003;
inline constexpr WRTypeId TYPE_BoxClass = 0x1000004;
inline constexpr WRTypeId TYPE_CircleClass = 0x1000005;
inline constexpr WRTypeId TYPE_NumberClass = 0x1000008;
inline constexpr WRTypeId kObjectTableOffset = 0x10;   // object table = class table + 0x10

} // namespace wr
