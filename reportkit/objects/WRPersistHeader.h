// The 54-byte header of every object's own record, the 14-byte head of every
// attribute block, and the version rule that decides whether a record of an
// older or newer writer can be read.
#pragma once

#include "WRBytes.h"
#include "WRResult.h"

namespace wr {

// A format stamp: year, month, day. Compared as a date.
struct WRStamp {
    std::uint16_t year = 0, month = 0, day = 0;
    friend auto operator<=>(const WRStamp&, const WRStamp&) = default;
};

inline constexpr std::int32_t kRecordVersion = 0x00030001;
inline constexpr WRStamp kRecordStamp{2000, 4, 1};
inline constexpr std::int32_t kPersistHeaderSize = 54;

struct WRPersistHeader {
    std::int32_t headerSize = kPersistHeaderSize;
    std::int32_t version = kRecordVersion;
    WRStamp stamp = kRecordStamp;
    std::int32_t fixedSize = 0;
    std::int32_t variableSize = 0;
    std::uint8_t reserved[24] = {};
    std::int32_t directoryOffset = 0;
    std::int32_t propertyBlockOffset = kPersistHeaderSize;

    // Reads the header from the first 54 bytes (the caller has checked the size).
    static WRPersistHeader read(ByteView v);
    void write(Bytes& record) const;

    // The loader's first check: a plausible stamp or the right header size.
    bool plausible() const;
    // The record is ours or older: header size 54, version and stamp not newer
    // than ours, and the fixed size the class writes.
    bool acceptedBy(std::int32_t classVersion, WRStamp classStamp, std::int32_t classFixedSize) const;
    // Fixed + variable size, or -1 when the sizes cannot describe a record.
    std::int64_t totalSize() const;
};

inline constexpr std::int32_t kStyleHeaderSize = 14;

struct WRStyleHeader {
    std::uint32_t version = kRecordVersion;
    WRStamp stamp = kRecordStamp;
    std::int32_t size = 0;

    static WRStyleHeader read(ByteView v, std::size_t offset);
    void write(Bytes& record, std::size_t offset) const;
    // Not newer than the current block and of the expected size.
    bool current(std::int32_t expectedSize) const;
};

// Locates an attribute block inside a record: the int32 at the property
// block's start gives the block's offset from there. Answers -9 when the
// offset word or a block of `blockSize` bytes would lie outside the record.
WRResult LocateStyleBlock(ByteView record, const WRPersistHeader& h, std::int64_t blockSize, std::size_t& blockOffset);

// Reads `record` of a class after the header has been read: the checks
// common to every class with a fixed-size record and no variable parts.
//   checkPlausible  the header plausibility check of the stream loader
//   classFixedSize  the size this class writes
// On success `rec` is the record cut to its declared fixed + variable size.
WRResult CheckFixedRecord(ByteView in, bool checkPlausible, std::int32_t classFixedSize, WRPersistHeader& h, ByteView& rec);

} // namespace wr
