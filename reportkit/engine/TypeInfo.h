// The type tables of the engine classes: fixed data built into the engine,
// held by one holder per engine that passes counting on to its engine.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kt/KTTypeInfo.h"

namespace kt::engine {

inline constexpr KTTypeHandle TYPE_Class = 0x1000000;
inline constexpr KTTypeHandle TYPE_Engine = 0x1000010;
inline constexpr KTTypeHandle TYPE_EngineEvents = 0x1000011;
inline constexpr KTTypeHandle TYPE_Printer = 0x1000020;
inline constexpr KTTypeHandle TYPE_Preview = 0x1000030;
inline constexpr KTTypeHandle TYPE_ViewFile = 0x1000040;
inline constexpr KTTypeHandle TYPE_Report = 0x1000050;
inline constexpr KTTypeHandle TYPE_Layers = 0x1000060;
inline constexpr KTTypeHandle TYPE_Layer = 0x1000070;
inline constexpr KTTypeHandle TYPE_Objects = 0x1000080;
inline constexpr KTTypeHandle TYPE_Object = 0x1000090;

struct ParamSpec {
    const char16_t* name;
    int16_t type;
    KTTypeHandle ref = 0;
};

struct FunctionSpec {
    int32_t local;
    const char16_t* name;
    int16_t resultType;
    KTTypeHandle resultRef;
    std::vector<ParamSpec> params;
};

struct PropertySpec {
    int32_t local;
    const char16_t* name;
    bool writable;
    int16_t type;
    KTTypeHandle ref = 0;
};

// One table's fixed contents.
struct TableSpec {
    KTTypeHandle handle;
    KTClassId id;
    int32_t kind;
    std::vector<FunctionSpec> functions;
    std::vector<PropertySpec> properties;
    std::vector<KTTypeHandle> refers;   // handles GetRefTypeInfo accepts
    bool classTable = false;
};

// Every table in the holder's order.
const std::vector<TableSpec>& EngineTableSpecs();

class KTTypeInfo30;

class KTTypeInfoBase final : public KITypeInfo {
public:
    KTTypeInfoBase(KTTypeInfo30* holder, const TableSpec* spec) : holder_(holder), spec_(spec) {}
    KTTypeHandle handle() const { return spec_->handle; }
    const KTClassId& classId() const { return spec_->id; }
    KTTypeInfo30* holder() const { return holder_; }
    void forgetHolder() { holder_ = nullptr; }

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeAttr(KTTypeAttr** out) override;
    KTResult GetFuncDesc(int32_t index, KTFuncDesc** out) override;
    KTResult GetVarDesc(int32_t index, KTVarDesc** out) override;
    KTResult ReleaseTypeAttr(KTTypeAttr* attr) override;
    KTResult ReleaseFuncDesc(KTFuncDesc* desc) override;
    KTResult ReleaseVarDesc(KTVarDesc* desc) override;
    KTResult GetNames(int32_t local, KTBstr* names, int32_t capacity, int32_t* count) override;
    KTResult GetDocumentation(int32_t, KTBstr*) override { return -2; }
    KTResult GetRefTypeInfo(KTTypeHandle type, KITypeInfo** out) override;
    KTResult GetImplTypeFlags(int32_t index, int32_t* flags) override;
    KTResult GetRefTypeOfImplType(int32_t index, KTTypeHandle* type) override;

private:
    // The put and get descriptions of the properties in local-number order.
    struct VarEntry { const PropertySpec* property; int32_t access; };
    std::vector<VarEntry> variables() const;

    KTTypeInfo30* holder_;
    const TableSpec* spec_;
};

// The holder embedded in each engine.
class KTTypeInfo30 final : public KIUnknown {
public:
    explicit KTTypeInfo30(KIUnknown* engine);
    ~KTTypeInfo30();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

    // The table of a type handle, no reference added.
    KTResult TableByHandle(KTTypeHandle type, KITypeInfo** out);
    // The table of an engine class, with a reference added.
    KTResult TableByClassId(const KTClassId& id, KITypeInfo** out);
    KITypeInfo* classTable() { return tables_.front(); }

private:
    KIUnknown* engine_;
    std::vector<KTTypeInfoBase*> tables_;
};

// GetTypeInfo of an engine object: its class's table, found through the
// chain of owners up to the engine; without an owner -9.
KTResult OwnedTypeInfo(KIUnknown* owner, const KTClassId& cls, KIUnknown** out);

} // namespace kt::engine
