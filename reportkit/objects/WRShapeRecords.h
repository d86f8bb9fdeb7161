// The property blocks and persisted records of the box, frame, circle and
// line classes. The property block holds the same values in memory as in the
// record (from record offset 54): an offset word, the attribute block and a
// reserved word.
#pragma once

#include "WRStyles.h"

namespace wr {

struct WRBoxPropertyBlock {
    using Style = WRBorderStyle;
    static constexpr std::int32_t kRecordSize = 252;
    std::int32_t styleOffset = 0;   // written as 4
    WRBorderStyle style;
    std::int32_t reserved = 0;      // 1 in a new object; saved and loaded, read by nothing else
    void setDefaults();
};

struct WRCirclePropertyBlock {
    using Style = WREllipseStyle;
    static constexpr std::int32_t kRecordSize = 112;
    std::int32_t styleOffset = 0;
    WREllipseStyle style;
    std::int32_t reserved = 0;
    void setDefaults();
};

struct WRLinePropertyBlock {
    using Style = WRLineStyle;
    static constexpr std::int32_t kRecordSize = 92;
    std::int32_t styleOffset = 0;
    WRLineStyle style;
    std::int32_t reserved = 0;
    void setDefaults();
};

// Record images. Save writes the offset word as 4 and the block's head as
// the current version whatever the block holds; Load applies the record to
// `block` only when it passes every check, so a refused record changes
// nothing. `isFrame` skips the header plausibility check (the frame's loader
// leaves it to the class check).
Bytes SaveBoxRecord(const WRBoxPropertyBlock& block);
WRResult LoadBoxRecord(ByteView record, bool isFrame, WRBoxPropertyBlock& block);
Bytes SaveCircleRecord(const WRCirclePropertyBlock& block);
WRResult LoadCircleRecord(ByteView record, WRCirclePropertyBlock& block);
Bytes SaveLineRecord(const WRLinePropertyBlock& block);
WRResult LoadLineRecord(ByteView record, WRLinePropertyBlock& block);

} // namespace wr
