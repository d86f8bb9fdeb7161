#include "WREnumerations.h"

namespace wr {

namespace {

constexpr const char16_t* kRoundSel[] = {u"水平境界に吸着", u"垂直境界に吸着"};
constexpr const char16_t* kLineType[] = {u"実線", u"破線", u"点線", u"１点鎖線", u"２点鎖線",
                                         u"二重線１", u"二重線２", u"二重線３", u"波線"};
constexpr const char16_t* kCharAdjust[] = {u"左基点", u"右基点", u"中央基点", u"文字間隔指定"};
constexpr const char16_t* kCharFeed[] = {u"通常", u"半角1/2送り"};
constexpr const char16_t* kMesh[] = {u"なし", u"垂直線（狭）", u"垂直線（広）", u"水平線（狭）", u"水平線（広）",
                                     u"格子（狭）", u"格子（広）", u"右上がり斜め（狭）", u"右上がり斜め（広）",
                                     u"左上がり斜め（狭）", u"左上がり斜め（広）", u"斜め格子（狭）",
                                     u"斜め格子（広）", u"淡いドットパタン", u"中間のドットパタン",
                                     u"濃いドットパタン", u"特に濃いドットパタン"};
constexpr const char16_t* kOrientation[] = {u"0°", u"90°", u"180°", u"270°"};
constexpr const char16_t* kRowFeed[] = {u"上基点", u"下基点", u"中央基点", u"行間隔有効"};
constexpr const char16_t* kLayoutHorz[] = {u"左寄せ", u"右寄せ", u"中央寄せ", u"均等割付"};
constexpr const char16_t* kLayoutVert[] = {u"上寄せ", u"下寄せ", u"中央寄せ", u"均等割付"};
constexpr const char16_t* kZoom[] = {u"元のイメージサイズ", u"縦横比保存", u"縦横比無視"};
constexpr const char16_t* kFontWidth[] = {u"通常", u"1/4倍", u"1/3倍", u"1/2倍", u"2倍",
                                          u"3倍", u"4倍", u"やや狭く", u"やや広く"};
constexpr const char16_t* kLoadMode[] = {u"自動", u"ﾋﾞｯﾄﾏｯﾌﾟ", u"JPEG", u"TIFF"};
constexpr const char16_t* kYesNo[] = {u"する", u"しない"};
constexpr const char16_t* kProhibitive[] = {u"常に有効", u"常に無効", u"文字数指定時は無効"};
constexpr const char16_t* kEndCap[] = {u"丸", u"平"};

const WREnumeration kEnumerations[] = {
    {TYPE_BorderRoundSel, "WRBorderRoundSelTypeInfo", kRoundSel},
    {TYPE_LineType, "WRLineTypeTypeInfo", kLineType},
    {TYPE_CharAdjustMode, "WRCharAdjustModeTypeInfo", kCharAdjust},
    {TYPE_CharFeedMode, "WRCharFeedModeTypeInfo", kCharFeed},
    {TYPE_MeshType, "WRMeshTypeTypeInfo", kMesh},
    {TYPE_Orientation, "WROrientationTypeInfo", kOrientation},
    {TYPE_RowFeedMode, "WRRowFeedModeTypeInfo", kRowFeed},
    {TYPE_TextLayoutHorz, "WRTextLayoutHorzTypeInfo", kLayoutHorz},
    {TYPE_TextLayoutVert, "WRTextLayoutVertTypeInfo", kLayoutVert},
    {TYPE_ZoomMode, "WRZoomModeTypeInfo", kZoom},
    {TYPE_FontWidth, "WRFontWidthTypeInfo", kFontWidth},
    {TYPE_LoadMode, "WRLoadModeTypeInfo", kLoadMode},
    {TYPE_AllowWordWrap, "WRAllowWordWrapTypeInfo", kYesNo},
    {TYPE_RowEndAdjust, "WRRowEndAdjustTypeInfo", kYesNo},
    {TYPE_Prohibitive, "WRProhibitiveTypeInfo", kProhibitive},
    {TYPE_EndCap, "WREndCapTypeInfo", kEndCap},
};

} // namespace

std::span<const WREnumeration> Enumerations() { return kEnumerations; }

const WREnumeration* FindEnumeration(WRTypeId id)
{
    for (const WREnumeration& e : kEnumerations)
        if (e.typeId == id)
            return &e;
    return nullptr;
}

} // namespace wr
