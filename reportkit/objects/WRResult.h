// Result codes that the object library answers itself. One numbering for
// the whole kit: 0 success, negative failure.
#pragma once

#include <cstdint>

namespace wr {

using WRResult = std::int32_t;

inline constexpr WRResult WR_OK = 0;
inline constexpr WRResult WR_E_NOOWNER = -1;        // no owner, short read
inline constexpr WRResult WR_E_NOTSUPPORTED = -2;   // not supported, interface not offered
inline constexpr WRResult WR_E_UNKNOWNCLASS = -3;
inline constexpr WRResult WR_E_POINTER = -4;
inline constexpr WRResult WR_E_OUTOFMEMORY = -5;
inline constexpr WRResult WR_E_UNKNOWNPROPERTY = -6;
inline constexpr WRResult WR_E_TYPE = -7;           // wrong type, kind, argument count, string length
inline constexpr WRResult WR_E_RANGE = -8;
inline constexpr WRResult WR_E_INTERNAL = -9;       // missing part, bad record bounds
inline constexpr WRResult WR_E_NOSITE = -11;
inline constexpr WRResult WR_E_REFUSED = -12;
inline constexpr WRResult WR_E_NEWERVERSION = -120;
inline constexpr WRResult WR_E_BUFFERTOOSMALL = -20001;

} // namespace wr
