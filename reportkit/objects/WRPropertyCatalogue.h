// The one list of property ids of the object classes: name as the type
// tables store it, value type, typing table, classes that have it, and the
// order in which each class's table describes its properties.
#pragma once

#include "WREnumerations.h"

#include <cstdint>
#include <span>

namespace wr {

using WRPropertyId = std::int32_t;

// Value type codes of the catalogue.
inline constexpr std::uint16_t PT_FLOAT = 4;
inline constexpr std::uint16_t PT_DOUBLE = 5;
inline constexpr std::uint16_t PT_STRING = 8;
inline constexpr std::uint16_t PT_BOOL = 11;
inline constexpr std::uint16_t PT_LENGTH = 14;
inline constexpr std::uint16_t PT_UINT16 = 18;
inline constexpr std::uint16_t PT_UINT32 = 19;
inline constexpr std::uint16_t PT_TYPED = 29;
inline constexpr std::uint16_t PT_DATA = 0x4000;

// The object classes, as catalogue class bits.
enum WRClassKind : std::uint8_t {
    KindText = 1 << 0,
    KindNumber = 1 << 1,
    KindLine = 1 << 2,
    KindBox = 1 << 3,
    KindCircle = 1 << 4,
    KindFrame = 1 << 5,
    KindImage = 1 << 6,
};

struct WRPropertyInfo {
    WRPropertyId id;
    const char16_t* name;
    std::uint16_t type;
    WRTypeId typedBy;          // with PT_TYPED, the table that types the value
    std::uint8_t classes;      // WRClassKind bits
    bool readOnly;
    bool flag3;
    const char16_t* description;
    const char16_t* circleDescription; // the circle's own wording, where it has one
};

std::span<const WRPropertyInfo> PropertyCatalogue();
const WRPropertyInfo* FindProperty(WRPropertyId id);

// The ids in the order a class's table describes them. An entry of 0 marks
// an empty pair of positions (the frame's table has one).
std::span<const WRPropertyId> DescriptionOrder(WRClassKind kind);
// Number of description positions of a class's table (put and get per
// property, get only for a read-only one, two for an empty entry).
int DescriptionCount(WRClassKind kind);

// Name lookup of GetMemberId: exact and case-sensitive over the names of the
// class. Answers 0 and the id, or -6.
std::int32_t LookupMemberId(WRClassKind kind, const char16_t* name, WRPropertyId* id);

// Description of a property for a class (the circle words the line ids its own way).
const char16_t* PropertyDescription(const WRPropertyInfo& p, WRClassKind kind);

// Font sub-properties, in the font table's description order.
struct WRFontPropertyInfo {
    std::int32_t id;
    const char16_t* name;
    std::uint16_t type;
};
std::span<const WRFontPropertyInfo> FontPropertyCatalogue();

} // namespace wr
