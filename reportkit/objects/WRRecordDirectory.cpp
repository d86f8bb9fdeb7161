/*
 * Converts between directory entries and the bytes of a record, and reads, compares and writes the
 * zero-terminated UTF-16 strings those entries point to. Readers go from the header's directory
 * offset to the entries, and from an entry to its string, checking bounds before they touch the
 * bytes; the writers expect a record that is already large enough.
 */
#include "WRRecordDirectory.h"

namespace wr {

void WriteDirectory(Bytes& record, std::size_t offset, const std::vector<WRDirectoryEntry>& entries)
{
    WRStyleHeader{std::uint32_t(kRecordVersion), kRecordStamp, DirectorySize(entries.size())}.write(record, offset);
    ByteWriter w(record);
    std::size_t o = offset + kStyleHeaderSize;
    for (const WRDirectoryEntry& e : entries) {
        w.i32(o, e.offset);
        w.i32(o + 4, e.size);
        o += 8;
    }
}

WRResult ReadDirectory(ByteView record, const WRPersistHeader& h, std::span<WRDirectoryEntry> out)
{
    const std::int64_t at = h.directoryOffset;
    const std::int32_t size = DirectorySize(out.size());
    if (!record.contains(at, size))
        return WR_E_INTERNAL;
    // The head can be read only because the bounds test came first. For two entries it must
    // declare 14 + 2 x 8 = 30 bytes.
    if (!WRStyleHeader::read(record, std::size_t(at)).current(size))
        return WR_E_NEWERVERSION;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t o = std::size_t(at) + kStyleHeaderSize + 8 * i;
        out[i] = {record.i32(o), record.i32(o + 4)};
        // An absent part passes here, but the string readers answer -9 for it, so callers test for
        // absence first.
        const bool absent = out[i].offset == 0 && out[i].size == 0;
        if (!absent && !record.contains(out[i].offset, out[i].size))
            return WR_E_INTERNAL;
    }
    return WR_OK;
}

WRResult ReadDirectory(ByteView record, const WRPersistHeader& h, std::size_t count, std::vector<WRDirectoryEntry>& out)
{
    // Filled aside and moved over on success, so a failed read leaves the caller's vector as it
    // was.
    std::vector<WRDirectoryEntry> entries(count);
    if (WRResult r = ReadDirectory(record, h, std::span<WRDirectoryEntry>(entries)))
        return r;
    out = std::move(entries);
    return WR_OK;
}

WRResult PartStringUnits(ByteView record, const WRDirectoryEntry& part, std::size_t& units)
{
    if (!record.contains(part.offset, part.size))
        return WR_E_INTERNAL;
    // The text ends at its first NUL unit.
    const std::size_t first = std::size_t(part.offset);
    // An odd last byte is ignored: 7 bytes hold 3 units.
    const std::size_t room = std::size_t(part.size) / 2;
    std::size_t n = 0;
    while (n < room && record.u16(first + 2 * n) != 0)
        ++n;
    if (n == room)
        return WR_E_INTERNAL;
    units = n;
    return WR_OK;
}

bool PartHoldsString(ByteView record, const WRDirectoryEntry& part, std::u16string_view text)
{
    // "AB" needs 6 bytes with its zero. A stored "ABC" does not match it, because its unit 2 is
    // not zero.
    const std::int64_t bytes = 2 * (std::int64_t(text.size()) + 1);
    if (!record.contains(part.offset, part.size) || part.size < bytes)
        return false;
    const std::size_t first = std::size_t(part.offset);
    return record.u16(first + 2 * text.size()) == 0 && StoredUnitsEqual(record.data() + first, text.size(), text.data());
}

WRResult ReadPartString(ByteView record, const WRDirectoryEntry& part, std::u16string& out)
{
    std::size_t n = 0;
    if (WRResult r = PartStringUnits(record, part, n))
        return r;
    // The units are copied in one go.
    out.resize(n);
    CopyStoredUnits(record.data() + part.offset, n, out.data());
    return WR_OK;
}

void WritePartString(Bytes& record, std::size_t offset, std::u16string_view text)
{
    ByteWriter w(record);
    for (std::size_t i = 0; i < text.size(); ++i)
        w.u16(offset + 2 * i, text[i]);
    w.u16(offset + 2 * text.size(), 0);
}

} // namespace wr
