// The enumerations that type the object properties, and the three typed
// values that are not enumerations (colour, file name, font).
#pragma once

#include <cstdint>
#include <span>

namespace wr {

using WRTypeId = std::int32_t;

inline constexpr WRTypeId TYPE_BorderRoundSel = 0x10003FA;
inline constexpr WRTypeId TYPE_LineType = 0x10003FB;
inline constexpr WRTypeId TYPE_CharAdjustMode = 0x10003FC;
inline constexpr WRTypeId TYPE_CharFeedMode = 0x10003FD;
inline constexpr WRTypeId TYPE_MeshType = 0x10003FE;
inline constexpr WRTypeId TYPE_Orientation = 0x10003FF;
inline constexpr WRTypeId TYPE_RowFeedMode = 0x1000400;
inline constexpr WRTypeId TYPE_TextLayoutHorz = 0x1000401;
inline constexpr WRTypeId TYPE_TextLayoutVert = 0x1000402;
inline constexpr WRTypeId TYPE_ZoomMode = 0x1000403;
inline constexpr WRTypeId TYPE_Font = 0x1000404;
inline constexpr WRTypeId TYPE_FontWidth = 0x1000405;
inline constexpr WRTypeId TYPE_LoadMode = 0x1000406;
inline constexpr WRTypeId TYPE_Color = 0x1000407;
inline constexpr WRTypeId TYPE_AllowWordWrap = 0x1000409;
inline constexpr WRTypeId TYPE_RowEndAdjust = 0x100040A;
inline constexpr WRTypeId TYPE_Prohibitive = 0x100040B;
inline constexpr WRTypeId TYPE_EndCap = 0x100040C;
inline constexpr WRTypeId TYPE_FileName = 0x100040F;

// Member id of enumeration item v inside its table.
inline constexpr std::int32_t kEnumItemBase = 0x2000000;

struct WREnumeration {
    WRTypeId typeId;
    const char* tableName;           // WRLineTypeTypeInfo ...
    std::span<const char16_t* const> items;
};

// The 16 enumerations, in type-id order.
std::span<const WREnumeration> Enumerations();
// The enumeration of a type id, or null.
const WREnumeration* FindEnumeration(WRTypeId id);

} // namespace wr
