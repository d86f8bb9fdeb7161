// The directory of the variable parts of a record (text, number and image
// records): a WRStyleHeader and {offset, size} entries, and the strings kept
// in those parts.
#pragma once

#include "WRPersistHeader.h"

#include <span>
#include <string>
#include <vector>

namespace wr {

struct WRDirectoryEntry {
    std::int32_t offset = 0;   // from the record start; 0 with size 0 for an absent part
    std::int32_t size = 0;
};

// Block size of a directory of n entries: 14 + 8 n.
inline constexpr std::int32_t DirectorySize(std::size_t entries) { return kStyleHeaderSize + 8 * std::int32_t(entries); }

// Writes the directory at `offset` (the record holds room for it).
void WriteDirectory(Bytes& record, std::size_t offset, const std::vector<WRDirectoryEntry>& entries);

// Reads a directory of `count` entries at the header's directory offset:
// -9 when it or a present part lies outside the record, -120 when its head
// is newer or of another size.
WRResult ReadDirectory(ByteView record, const WRPersistHeader& h, std::size_t count, std::vector<WRDirectoryEntry>& out);
// The same into `out.size()` entries the caller holds; on failure `out` may
// be partly filled.
WRResult ReadDirectory(ByteView record, const WRPersistHeader& h, std::span<WRDirectoryEntry> out);

// The directory entries of a text-family record are few.
inline constexpr std::size_t kMaxDirectoryEntries = 8;

// A UTF-16 string stored in a part, with its terminating zero inside the
// part: -9 when the part lies outside the record or holds no zero.
WRResult ReadPartString(ByteView record, const WRDirectoryEntry& part, std::u16string& out);
// The units of a part's string before its zero, under the same checks.
WRResult PartStringUnits(ByteView record, const WRDirectoryEntry& part, std::size_t& units);
// True when the part lies inside the record and its string is `text` (a
// text without zero units).
bool PartHoldsString(ByteView record, const WRDirectoryEntry& part, std::u16string_view text);

// Writes a string and its zero (2 x length + 2 bytes) at offset.
void WritePartString(Bytes& record, std::size_t offset, std::u16string_view text);

} // namespace wr
