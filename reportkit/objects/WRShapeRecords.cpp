#include "WRShapeRecords.h"

namespace wr {

namespace {

constexpr std::size_t kBlockAt = 54;           // property block in our own records
constexpr std::size_t kStyleAt = kBlockAt + 4; // attribute block in our own records

Bytes NewRecord(std::int32_t fixedSize)
{
    Bytes rec(std::size_t(fixedSize), 0);
    WRPersistHeader h;
    h.fixedSize = fixedSize;
    h.variableSize = 0;
    h.directoryOffset = 0;
    h.propertyBlockOffset = kPersistHeaderSize;
    h.write(rec);
    ByteWriter(rec).i32(kBlockAt, 4);
    return rec;
}

WRStyleHeader CurrentHead(std::int32_t size) { return WRStyleHeader{std::uint32_t(kRecordVersion), kRecordStamp, size}; }

} // namespace

void WRBoxPropertyBlock::setDefaults()
{
    style.setBoxDefaults();
    reserved = 1;
}

void WRCirclePropertyBlock::setDefaults()
{
    style.setCircleDefaults();
    reserved = 1;
}

void WRLinePropertyBlock::setDefaults()
{
    style.setLineDefaults();
    reserved = 1;
}

Bytes SaveBoxRecord(const WRBoxPropertyBlock& b)
{
    Bytes rec = NewRecord(WRBoxPropertyBlock::kRecordSize);
    WRBorderStyle s = b.style;
    s.header = CurrentHead(WRBorderStyle::kSize);
    s.write(rec, kStyleAt);
    ByteWriter(rec).i32(248, b.reserved);
    return rec;
}

WRResult LoadBoxRecord(ByteView in, bool isFrame, WRBoxPropertyBlock& b)
{
    WRPersistHeader h;
    ByteView rec;
    WRResult r = CheckFixedRecord(in, !isFrame, WRBoxPropertyBlock::kRecordSize, h, rec);
    if (r != WR_OK)
        return r;
    std::size_t at = 0;
    if ((r = LocateStyleBlock(rec, h, WRBorderStyle::kSize, at)) != WR_OK)
        return r;
    const WRBorderStyle loaded = WRBorderStyle::read(rec, at);
    if (!loaded.header.current(WRBorderStyle::kSize))
        return WR_E_NEWERVERSION;
    b.style.takeLoaded(loaded);
    b.reserved = rec.i32(248);
    return WR_OK;
}

Bytes SaveCircleRecord(const WRCirclePropertyBlock& b)
{
    Bytes rec = NewRecord(WRCirclePropertyBlock::kRecordSize);
    WREllipseStyle s = b.style;
    s.header = CurrentHead(WREllipseStyle::kSize);
    s.write(rec, kStyleAt);
    ByteWriter(rec).i32(108, b.reserved);
    return rec;
}

WRResult LoadCircleRecord(ByteView in, WRCirclePropertyBlock& b)
{
    WRPersistHeader h;
    ByteView rec;
    WRResult r = CheckFixedRecord(in, true, WRCirclePropertyBlock::kRecordSize, h, rec);
    if (r != WR_OK)
        return r;
    std::size_t at = 0;
    if ((r = LocateStyleBlock(rec, h, WREllipseStyle::kSize, at)) != WR_OK)
        return r;
    const WREllipseStyle loaded = WREllipseStyle::read(rec, at);
    if (!loaded.header.current(WREllipseStyle::kSize))
        return WR_E_NEWERVERSION;
    b.style.takeLoaded(loaded);
    b.reserved = rec.i32(108);
    return WR_OK;
}

Bytes SaveLineRecord(const WRLinePropertyBlock& b)
{
    Bytes rec = NewRecord(WRLinePropertyBlock::kRecordSize);
    WRLineStyle s = b.style;
    s.header = CurrentHead(WRLineStyle::kSize);
    s.write(rec, kStyleAt);
    ByteWriter(rec).i32(88, b.reserved);
    return rec;
}

WRResult LoadLineRecord(ByteView in, WRLinePropertyBlock& b)
{
    WRPersistHeader h;
    ByteView rec;
    WRResult r = CheckFixedRecord(in, true, WRLinePropertyBlock::kRecordSize, h, rec);
    if (r != WR_OK)
        return r;
    // The block's own head decides its layout: the current 30-byte block or
    // the 38-byte block of the first writers. Either must lie inside the
    // record as a whole before a field of it is read.
    std::size_t at = 0;
    if ((r = LocateStyleBlock(rec, h, kStyleHeaderSize, at)) != WR_OK)
        return r;
    const WRStyleHeader head = WRStyleHeader::read(rec, at);
    const bool current = head.current(WRLineStyle::kSize);
    const bool legacy = head.size == WRLineStyle::kLegacySize && head.version == 1
        && (head.stamp.year == 1999 || (head.stamp.year == 2000 && head.stamp.month <= 3));
    if (!current && !legacy)
        return WR_E_NEWERVERSION;
    if (!rec.contains(std::int64_t(at), head.size))
        return WR_E_INTERNAL;
    const WRLineStyle loaded = WRLineStyle::read(rec, at);
    b.style.lineColor = loaded.lineColor;
    b.style.lineCap = loaded.lineCap;
    b.style.lineType = loaded.lineType;
    b.style.lineWidth = loaded.lineWidth;
    b.reserved = rec.i32(88);
    return WR_OK;
}

} // namespace wr
