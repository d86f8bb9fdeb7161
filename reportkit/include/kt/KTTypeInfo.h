// The engine's type-information interface and the records it hands out.
// Tables number members locally (properties from 1, methods from 500 or 501,
// events from 1); these numbers are not the member ids that Invoke takes.
#pragma once

#include <cstdint>

#include "kt/KTInterfaces.h"

using KTTypeHandle = int32_t;

#pragma pack(push, 1)
// Type attribute record, 24 bytes.
struct KTTypeAttr {
    uint16_t size;              // 24
    uint32_t classId[2];        // the class or interface id, zero for the class table
    uint16_t zero10;
    int32_t kind;               // 0 the class table, 3 an interface or event table
    uint16_t functionCount;
    uint16_t variableCount;
    uint16_t implTypeCount;     // 2 for the class table, else 0
    uint16_t zero22;
};
#pragma pack(pop)
static_assert(sizeof(KTTypeAttr) == 24);

// Parameter entry, 8 bytes.
struct KTParamDesc {
    int16_t typeCode;           // 2, 3, 8, 11, 12, 18, 19, 29 or 72
    int16_t zero2;
    KTTypeHandle refType;       // the object's class with type code 29
};
static_assert(sizeof(KTParamDesc) == 8);

// Function description. The parameter array is a machine pointer, so on a
// 64-bit build the record is 32 bytes with the fields in the same order.
#pragma pack(push, 4)
struct KTFuncDesc {
    int32_t zero0;
    int32_t localNumber;
    int32_t zero8;
    int16_t methodKind;         // 1
    int16_t resultType;         // 29 an object, 8 a string, 1 nothing
    int16_t paramCount;
    int16_t zero18;
    KTParamDesc* params;        // null without parameters
    KTTypeHandle resultRefType; // with result type 29
};
#pragma pack(pop)

// Variable description, 44 bytes: one per property and access.
struct KTVarDesc {
    int32_t zero0;
    int32_t localNumber;
    int32_t access;             // 1 get, 2 put
    int32_t one;                // 1
    int16_t typeCode;
    int16_t zero18;
    KTTypeHandle refType;       // with type code 29
    int32_t zero24[5];
};
static_assert(sizeof(KTVarDesc) == 44);

struct KITypeInfo : KIUnknown {
    virtual KTResult GetTypeAttr(KTTypeAttr** out) = 0;                                   // 4
    virtual KTResult GetFuncDesc(int32_t index, KTFuncDesc** out) = 0;                    // 5
    virtual KTResult GetVarDesc(int32_t index, KTVarDesc** out) = 0;                      // 6
    virtual KTResult ReleaseTypeAttr(KTTypeAttr* attr) = 0;                               // 7
    virtual KTResult ReleaseFuncDesc(KTFuncDesc* desc) = 0;                               // 8
    virtual KTResult ReleaseVarDesc(KTVarDesc* desc) = 0;                                 // 9
    virtual KTResult GetNames(int32_t local, KTBstr* names, int32_t capacity, int32_t* count) = 0; // 10
    virtual KTResult GetDocumentation(int32_t local, KTBstr* out) = 0;                    // 11
    virtual KTResult GetRefTypeInfo(KTTypeHandle type, KITypeInfo** out) = 0;             // 12
    virtual KTResult GetImplTypeFlags(int32_t index, int32_t* flags) = 0;                 // 13
    virtual KTResult GetRefTypeOfImplType(int32_t index, KTTypeHandle* type) = 0;         // 14

protected:
    ~KITypeInfo() = default;
};
