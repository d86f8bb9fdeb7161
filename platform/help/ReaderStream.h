#pragma once
// What the help file reader process writes on its standard output, and
// what its exit status says. Plain C++: the reader links no Qt.
//
// The stream: the four bytes of Stream_Magic, then one record per object of
// the container: its name's length (4 bytes, little-endian), the name
// (UTF-8, "/index.html"), the data's length (4 bytes) and the data; then
// the four bytes of Stream_End. An object the container lists but whose
// bytes cannot be read back whole (its compressed blocks do not decompress,
// or fewer bytes come out than the directory gives) is written with the
// length Object_Damaged and no data.
#include <cstdint>

namespace ob::help::reader {

inline constexpr char Stream_Magic[4] = {'O', 'B', 'H', 'R'};
inline constexpr std::uint32_t Stream_End = 0xFFFFFFFFu;
inline constexpr std::uint32_t Object_Damaged = 0xFFFFFFFEu;

// The longest name and the largest object a help file holds.
inline constexpr std::uint32_t Most_Name_Bytes = 1024;
inline constexpr std::uint32_t Most_Object_Bytes = 64u * 1024u * 1024u;
// More objects than a help file holds: the listing stops there.
inline constexpr std::uint32_t Most_Objects = 65536;

enum Exit_Status : int {
    Read_Whole = 0,      // every object the container lists was written
    Not_A_Help_File = 2, // no container the library can open
    Damaged = 3,         // its directory or its compressed section cannot be right
    Usage = 4,
};

} // namespace ob::help::reader
