// Attribute blocks of the shape records: the border and background block of
// rectangular objects, the ellipse block of the circle and the line block.
// Each opens with a WRStyleHeader; the reserved words are kept as held.
#pragma once

#include "WRPersistHeader.h"

namespace wr {

// Sides in the order the records keep them.
enum WRSide { SideBottom = 0, SideLeft = 1, SideRight = 2, SideTop = 3 };
// Corners in the order the records keep them.
enum WRCorner { CornerBL = 0, CornerBR = 1, CornerTL = 2, CornerTR = 3 };

struct WRBorderStyle {
    static constexpr std::int32_t kSize = 190;
    WRStyleHeader header{kRecordVersion, kRecordStamp, 0};
    std::uint32_t backColor = 0;
    std::int32_t backTransparence = 0;
    std::int32_t reserved22 = 0;
    std::uint32_t cap[4] = {};          // bottom, left, right, top
    std::int32_t reserved42 = 0;
    std::uint32_t color[4] = {};
    std::uint32_t roundSel[4] = {};     // BL, BR, TL, TR
    std::int32_t borderSync = 0;
    std::int32_t reserved82 = 0;
    std::uint32_t type[4] = {};
    std::int32_t reserved102 = 0;
    std::int32_t visible[4] = {};
    std::int32_t reserved122 = 0;
    float width[4] = {};
    std::uint32_t meshType = 0;
    std::uint32_t meshColor = 0;
    std::int32_t round[8] = {};         // BLX, BLY, BRX, BRY, TLX, TLY, TRX, TRY
    std::int32_t roundSync = 0;
    std::int32_t reserved186 = 0;

    void write(Bytes& rec, std::size_t o) const;
    static WRBorderStyle read(ByteView v, std::size_t o);
    // The values a class takes from a loaded block (everything but the header
    // and the reserved words other than the one at 82).
    void takeLoaded(const WRBorderStyle& loaded);
    // The same values read straight from a stored block at `o`.
    void takeLoaded(ByteView v, std::size_t o);
    void setBoxDefaults();
};

struct WREllipseStyle {
    static constexpr std::int32_t kSize = 50;
    WRStyleHeader header{kRecordVersion, kRecordStamp, 0};
    std::uint32_t backColor = 0;
    std::int32_t backTransparence = 0;
    std::uint32_t lineColor = 0;
    std::uint32_t lineCap = 0;
    std::uint32_t lineType = 0;
    std::int32_t lineVisible = 0;
    float lineWidth = 0.0f;
    std::uint32_t meshType = 0;
    std::uint32_t meshColor = 0;

    void write(Bytes& rec, std::size_t o) const;
    static WREllipseStyle read(ByteView v, std::size_t o);
    void takeLoaded(const WREllipseStyle& loaded);
    void setCircleDefaults();
};

struct WRLineStyle {
    static constexpr std::int32_t kSize = 30;
    static constexpr std::int32_t kLegacySize = 38;
    WRStyleHeader header{kRecordVersion, kRecordStamp, 0};
    std::uint32_t lineColor = 0;
    std::uint32_t lineType = 0;
    float lineWidth = 0.0f;
    std::uint32_t lineCap = 0;

    void write(Bytes& rec, std::size_t o) const;
    static WRLineStyle read(ByteView v, std::size_t o);
    void takeLoaded(const WRLineStyle& loaded);
    void setLineDefaults();
};

} // namespace wr
