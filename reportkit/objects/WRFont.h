// The font of a text or number object: its settings as sub-properties, the
// device and 300-dpi reference fonts made from them, and its persisted block.
#pragma once

#include "WRBytes.h"
#include "WRResult.h"
#include "kt/WRObjectLibrary.h"

#include <QFont>
#include <optional>
#include <string>

namespace wr {

class WRTypeInfo30;

inline constexpr KTClassId kFontClassId{0xA0010000, 0x00010001};

// The width of a FontWidth setting (0 = the font's natural width).
int32_t FontWidthScale(int32_t width, int32_t mode);

class WRFont final : public WIDispatch {
public:
    WRFont();
    // A font at its defaults that counts on `owner` and answers type
    // questions from `holder`.
    WRFont(WIUnknown* owner, WRTypeInfo30* holder) : owner_(owner), holder_(holder) {}

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t*, int32_t*) override { return WR_E_NOTSUPPORTED; }
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    // Makes the device font for a device of the given resolution and the
    // reference font at 300 dots per inch, and keeps both.
    QFont CreateFonts(int32_t dpiX, int32_t dpiY, int32_t escapement, int32_t orientation, int32_t widthMode);
    const std::optional<QFont>& GetDeviceFont() const { return deviceFont_; }
    const std::optional<QFont>& GetReferenceFont() const { return referenceFont_; }
    // The angles the cached fonts were made for, in tenths of a degree: of
    // the baseline (escapement) and of each character (orientation). A font
    // of the drawing layer has no angle, so the text drawing applies them.
    int32_t GetEscapement() const { return escapement_; }
    int32_t GetOrientation() const { return orientation_; }
    void DeleteFonts();

    KTResult GetFontBlockSize(int32_t* out) const;
    KTResult WriteFontBlock(Bytes& block) const;
    KTResult ReadFontBlock(ByteView block);

    const std::u16string& name() const { return name_; }
    float size() const { return size_; }
    int32_t bold() const { return bold_; }
    int32_t italic() const { return italic_; }
    int32_t underline() const { return underline_; }
    int32_t strikethrough() const { return strike_; }
    uint16_t weight() const { return weight_; }
    uint16_t charset() const { return charset_; }

private:
    KTResult put(int32_t id, const KTVariant& v);
    KTResult get(int32_t id, KTVariant* r) const;

    std::u16string name_ = u"ＭＳ 明朝";
    bool hasName_ = true;
    float size_ = 10.0f;
    int32_t bold_ = 0, italic_ = 0, strike_ = 0, underline_ = 0;
    uint16_t charset_ = 128;
    uint16_t weight_ = 400;
    std::optional<QFont> deviceFont_, referenceFont_;
    int32_t escapement_ = 0, orientation_ = 0;
    WIUnknown* owner_ = nullptr;
    WRTypeInfo30* holder_ = nullptr;
};

} // namespace wr
