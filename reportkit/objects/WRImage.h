// The image class: a raster picture kept as a packed DIB, read from a BMP,
// JPEG or TIFF file (ImageSource) or handed over (DIBData), stored with its
// file name in the object's record, drawn inside the object's rectangle
// over the background and under the border of a box. Screens and previews
// get a display copy at 96 dots per inch in 256 colours, paper the picture.
#pragma once

#include "WRControlDispatch.h"
#include "WRDib.h"

#include <string>

namespace wr {

struct WRImagePropertyBlock {
    static constexpr std::int32_t kSize = 232;        // version 3.2; 3.1 ends before OriginalMode
    static constexpr std::int32_t kBorderAt = 38;     // the border block inside this block
    std::int32_t disableClearData = 0;
    std::uint32_t loadMode = 0;
    std::uint32_t pictureNo = 1;
    std::uint16_t resolution = 96;
    std::uint16_t resolutionHorz = 96;
    std::uint16_t resolutionVert = 96;
    std::uint32_t zoomMode = 0;
    std::int32_t transparent = 0;
    std::uint32_t transparentColor = 0xFFFFFF;
    std::int32_t reserved = 1;
    WRBorderStyle style;
    std::int32_t originalMode = 0;
    void setDefaults();
};

class WRImage30 final : public WRControlDispatch {
public:
    static constexpr std::int32_t kFixedSize = 324;

    WRImage30();
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;
    KTResult GetDrawExtent(const KTRect* rect, KTRect* out) override;
    void setDefaults() override;
    KTResult getProperty(WRPropertyId id, KTVariant* result) override;
    KTResult putProperty(WRPropertyId id, const KTVariant* arg, WRChangeList& changes, int32_t& changed,
                         bool& redraw) override;
    Bytes saveRecord() override;
    KTResult loadRecord(ByteView record) override;
    std::int32_t recordSize() const override;
    KTResult clearData() override;
    const void* GetDrawBlock() const override { return &block_.style; }
    KTResult DrawContent(const WRDrawContext& ctx) override;

    const WRImagePropertyBlock& GetPropertyBlock() const { return block_; }
    const Bytes& picture() const { return picture_; }
    const Bytes& displayCopy() const { return display_; }

private:
    KTResult LoadFile(const char16_t* name, int32_t& changed);
    KTResult ReadPicture(const QString& path, int kind, Bytes& dib) const;
    int KindOf(const Bytes& file) const;
    KTResult PutDib(const void* data, std::uint32_t size, int32_t& changed);
    KTResult RereadPage(WRChangeList& changes, int32_t& changed);
    // Rebuilt with OriginalMode off, dropped with it on.
    KTResult RefreshDisplayCopy();
    KTResult DrawPicture(ob::gdi::DeviceContext& dc, const WRDrawContext& ctx) const;

    WRImagePropertyBlock block_;
    std::u16string name_;
    bool hasName_ = false;
    Bytes picture_;
    Bytes display_;
};

} // namespace wr
