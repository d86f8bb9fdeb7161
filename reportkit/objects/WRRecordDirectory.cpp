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

WRResult ReadDirectory(ByteView record, const WRPersistHeader& h, std::size_t count, std::vector<WRDirectoryEntry>& out)
{
    const std::int64_t at = h.directoryOffset;
    const std::int32_t size = DirectorySize(count);
    if (!record.contains(at, size))
        return WR_E_INTERNAL;
    if (!WRStyleHeader::read(record, std::size_t(at)).current(size))
        return WR_E_NEWERVERSION;
    std::vector<WRDirectoryEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t o = std::size_t(at) + kStyleHeaderSize + 8 * i;
        entries[i] = {record.i32(o), record.i32(o + 4)};
        const bool absent = entries[i].offset == 0 && entries[i].size == 0;
        if (!absent && !record.contains(entries[i].offset, entries[i].size))
            return WR_E_INTERNAL;
    }
    out = std::move(entries);
    return WR_OK;
}

WRResult ReadPartString(ByteView record, const WRDirectoryEntry& part, std::u16string& out)
{
    if (!record.contains(part.offset, part.size))
        return WR_E_INTERNAL;
    // The text ends at its first NUL unit; the units are copied in one go.
    const std::size_t first = std::size_t(part.offset);
    const std::size_t units = std::size_t(part.size) / 2;
    std::size_t n = 0;
    while (n < units && record.u16(first + 2 * n) != 0)
        ++n;
    if (n == units)
        return WR_E_INTERNAL;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = char16_t(record.u16(first + 2 * i));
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
