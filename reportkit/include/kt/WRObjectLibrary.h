// Interfaces and records that the object library (KTCTRL30) offers beyond the
// shared component interfaces: the type tables of its classes.
#pragma once

#include <cstdint>

#include "kt/KTInterfaces.h"

using WRTypeId = int32_t;

// Type attribute record (24 bytes), allocated by GetTypeAttr.
#pragma pack(push, 1)
struct WRTypeAttr {
    uint16_t size;            // 24
    uint32_t classId[2];      // zero where the table has none
    uint16_t zero;
    int32_t kind;             // 0 class, 1 enumeration, 2 typed value, 3 object
    uint16_t methodCount;     // 0
    uint16_t propertyCount;
    uint16_t implTypeCount;   // 1 for class tables
    uint16_t aliasCode;       // 9 font, 19 colour, 8 file name
};
#pragma pack(pop)
static_assert(sizeof(WRTypeAttr) == 24);

// Property description (44 bytes, eleven int32 words), allocated by GetPropertyDesc.
struct WRPropertyDesc {
    int32_t zero0;
    int32_t memberId;         // property id, or 0x2000000 + value for an enumeration item
    int32_t invokeKind;       // 2 put, 1 get, 0 enumeration item
    int32_t propertyMarker;   // 1 property, 0 item
    int32_t typeCode;
    int32_t refTypeId;        // with type code 29
    int32_t typeCode2;
    int32_t zero7;
    int32_t value;            // an item's value
    int32_t zero9;
    int32_t flags;            // 1 property, 3 marked properties, 0 item
};
static_assert(sizeof(WRPropertyDesc) == 44);

// A read-only type table of an object class, an enumeration or a typed value.
struct WITypeInfo : WIUnknown {
    virtual KTResult GetTypeAttr(WRTypeAttr** out) = 0;                               // 3
    virtual KTResult GetMethodDesc(int32_t position, void** out) = 0;                 // 4
    virtual KTResult GetPropertyDesc(int32_t position, WRPropertyDesc** out) = 0;     // 5
    virtual KTResult ReleaseTypeAttr(WRTypeAttr* attr) = 0;                           // 6
    virtual KTResult ReleaseMethodDesc(void* desc) = 0;                               // 7
    virtual KTResult ReleasePropertyDesc(WRPropertyDesc* desc) = 0;                   // 8
    virtual KTResult GetNames(int32_t member, KTBstr* names, int32_t length, int32_t* count) = 0; // 9
    virtual KTResult GetDocumentation(int32_t member, KTBstr* out) = 0;               // 10
    virtual KTResult GetRefTypeInfo(WRTypeId type, WITypeInfo** out) = 0;             // 11
    virtual KTResult GetImplTypeFlags(int32_t index, int32_t* flags) = 0;             // 12
    virtual KTResult GetRefTypeOfImplType(int32_t index, WRTypeId* type) = 0;         // 13

protected:
    ~WITypeInfo() = default;
};

// Rubber-band routine of a class (designer outline of a rectangle being dragged).
using WRRubberBandProc = KTResult (*)(KTDC dc, KTRect* rect, const KTRect* clip, uint32_t flags, uint32_t colour);
