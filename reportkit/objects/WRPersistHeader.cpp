/*
 * Converts the persisted record header and the smaller style header between structs and bytes at
 * fixed offsets, and checks them against the versions, dates and sizes the code accepts.
 * CheckFixedRecord reads the main header, tests it and yields a view cut to the declared total
 * size. LocateStyleBlock takes a header already read and follows its property block offset to a
 * bounds-checked style block position.
 */
#include "WRPersistHeader.h"

namespace wr {

WRPersistHeader WRPersistHeader::read(ByteView v)
{
    WRPersistHeader h;
    h.headerSize = v.i32(0);
    h.version = v.i32(4);
    h.stamp = {v.u16(8), v.u16(10), v.u16(12)};
    h.fixedSize = v.i32(14);
    h.variableSize = v.i32(18);
    std::memcpy(h.reserved, v.data() + 22, sizeof h.reserved);
    h.directoryOffset = v.i32(46);
    h.propertyBlockOffset = v.i32(50);
    return h;
}

void WRPersistHeader::write(Bytes& record) const
{
    ByteWriter w(record);
    w.i32(0, headerSize);
    w.i32(4, version);
    w.u16(8, stamp.year);
    w.u16(10, stamp.month);
    w.u16(12, stamp.day);
    w.i32(14, fixedSize);
    w.i32(18, variableSize);
    // memcpy cannot grow the record, so these bytes must already exist.
    std::memcpy(record.data() + 22, reserved, sizeof reserved);
    w.i32(46, directoryOffset);
    w.i32(50, propertyBlockOffset);
}

bool WRPersistHeader::plausible() const
{
    const bool stampOk = stamp.year >= 1999 && stamp.month >= 1 && stamp.month <= 12 && stamp.day >= 1 && stamp.day <= 31;
    // Either test suffices: an odd date passes if the header size matches.
    return stampOk || headerSize == kPersistHeaderSize;
}

bool WRPersistHeader::acceptedBy(std::int32_t classVersion, WRStamp classStamp, std::int32_t classFixedSize) const
{
    // Compared unsigned, so a stored version of -1 becomes 4294967295 and is refused for any
    // non-negative class version.
    return headerSize == kPersistHeaderSize && fixedSize == classFixedSize
        && static_cast<std::uint32_t>(version) <= static_cast<std::uint32_t>(classVersion) && stamp <= classStamp;
}

std::int64_t WRPersistHeader::totalSize() const
{
    if (fixedSize < 0 || variableSize < 0)
        return -1;
    // Widened before adding, so 2147483647 + 1 does not overflow.
    return std::int64_t(fixedSize) + variableSize;
}

WRStyleHeader WRStyleHeader::read(ByteView v, std::size_t o)
{
    WRStyleHeader h;
    h.version = v.u32(o);
    h.stamp = {v.u16(o + 4), v.u16(o + 6), v.u16(o + 8)};
    h.size = v.i32(o + 10);
    return h;
}

void WRStyleHeader::write(Bytes& record, std::size_t o) const
{
    ByteWriter w(record);
    w.u32(o, version);
    w.u16(o + 4, stamp.year);
    w.u16(o + 6, stamp.month);
    w.u16(o + 8, stamp.day);
    w.i32(o + 10, size);
}

bool WRStyleHeader::current(std::int32_t expectedSize) const
{
    // Older versions and stamps pass, but the size must match exactly.
    return version <= static_cast<std::uint32_t>(kRecordVersion) && stamp <= kRecordStamp && size == expectedSize;
}

WRResult LocateStyleBlock(ByteView record, const WRPersistHeader& h, std::int64_t blockSize, std::size_t& blockOffset)
{
    const std::int64_t pb = h.propertyBlockOffset;
    if (!record.contains(pb, 4))
        return WR_E_INTERNAL;
    // The stored offset is relative to its own position: 40 stored at 200 gives 240.
    const std::int64_t at = pb + record.i32(std::size_t(pb));
    if (!record.contains(at, blockSize))
        return WR_E_INTERNAL;
    blockOffset = std::size_t(at);
    return WR_OK;
}

WRResult CheckFixedRecord(ByteView record, bool checkPlausible, std::int32_t classFixedSize, WRPersistHeader& h, ByteView& rec)
{
    if (record.size() < std::size_t(kPersistHeaderSize))
        return WR_E_NOOWNER;
    h = WRPersistHeader::read(record);
    if (checkPlausible && !h.plausible())
        return WR_E_INTERNAL;
    const std::int64_t total = h.totalSize();
    // Also catches the -1 that totalSize returns for negative sizes.
    if (total < kPersistHeaderSize)
        return WR_E_INTERNAL;
    // A wrong header size or fixed size is reported with this code too.
    if (!h.acceptedBy(kRecordVersion, kRecordStamp, classFixedSize))
        return WR_E_NEWERVERSION;
    if (!record.contains(0, total))
        return WR_E_NOOWNER;
    // Bytes after the declared total are left out of the view.
    rec = record.sub(0, std::size_t(total));
    return WR_OK;
}

} // namespace wr
