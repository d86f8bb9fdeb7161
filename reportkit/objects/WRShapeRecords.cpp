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

namespace {

// The record of a block: header, offset word, attribute block, and the
// reserved word right after the block.
template <typename Block>
Bytes SaveBlockRecord(const Block& b)
{
    using Style = typename Block::Style;
    Bytes rec = NewRecord(Block::kRecordSize);
    Style s = b.style;
    s.header = CurrentHead(Style::kSize);
    s.write(rec, kStyleAt);
    ByteWriter(rec).i32(kStyleAt + Style::kSize, b.reserved);
    return rec;
}

template <typename Block>
WRResult LoadBlockRecord(ByteView in, bool checkPlausible, Block& b)
{
    using Style = typename Block::Style;
    WRPersistHeader h;
    ByteView rec;
    WRResult r = CheckFixedRecord(in, checkPlausible, Block::kRecordSize, h, rec);
    if (r != WR_OK)
        return r;
    std::size_t at = 0;
    if ((r = LocateStyleBlock(rec, h, Style::kSize, at)) != WR_OK)
        return r;
    const Style loaded = Style::read(rec, at);
    if (!loaded.header.current(Style::kSize))
        return WR_E_NEWERVERSION;
    b.style.takeLoaded(loaded);
    b.reserved = rec.i32(kStyleAt + Style::kSize);
    return WR_OK;
}

} // namespace

Bytes SaveBoxRecord(const WRBoxPropertyBlock& b) { return SaveBlockRecord(b); }
WRResult LoadBoxRecord(ByteView in, bool isFrame, WRBoxPropertyBlock& b) { return LoadBlockRecord(in, !isFrame, b); }
Bytes SaveCircleRecord(const WRCirclePropertyBlock& b) { return SaveBlockRecord(b); }
WRResult LoadCircleRecord(ByteView in, WRCirclePropertyBlock& b) { return LoadBlockRecord(in, true, b); }
Bytes SaveLineRecord(const WRLinePropertyBlock& b) { return SaveBlockRecord(b); }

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
    b.style.takeLoaded(WRLineStyle::read(rec, at));
    b.reserved = rec.i32(kStyleAt + WRLineStyle::kSize);
    return WR_OK;
}

} // namespace wr
