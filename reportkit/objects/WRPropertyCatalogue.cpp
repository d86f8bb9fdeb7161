/*
 * Holds the constant property tables of the object classes and the lookups over them. One
 * catalogue row describes a property for all the classes that have it, through a mask of class
 * bits, while separate order tables list bare ids for each class. Those ids lead back to the rows
 * through FindProperty, which is how DescriptionCount learns whether a property is read-only. Name
 * lookup runs the other way, from a class and a name to an id. Calls share no changing state and
 * need no order, but rows and order tables must be edited together.
 */
#include "WRPropertyCatalogue.h"

#include <string_view>

namespace wr {

namespace {

// Short names for the class bits. A row's mask has to fit the eight bits of the classes field; the
// kinds take bits 0 to 6.
constexpr std::uint8_t T = KindText, N = KindNumber, L = KindLine, B = KindBox, C = KindCircle, F = KindFrame,
                       I = KindImage;
// Masks for classes that share rows: TN is 3, ROUND is 43 and RECT is 107. RECT is ROUND plus the
// image bit, 64, because images have four borders but no rounding rows. Circles and lines are in
// none of the three, so rows for them add C or L explicitly.
constexpr std::uint8_t TN = T | N, RECT = T | N | B | F | I, ROUND = T | N | B | F;

// id, name, type, typed by, classes, read-only, flag 3, description, circle's description
const WRPropertyInfo kCatalogue[] = {
    {1, u"TopMargin", PT_LENGTH, 0, TN, false, false, u"境界矩形内の上マージンを指定します", nullptr},
    {2, u"BottomMargin", PT_LENGTH, 0, TN, false, false, u"境界矩形内の下マージンを指定します", nullptr},
    {3, u"LeftMargin", PT_LENGTH, 0, TN, false, false, u"境界矩形内の左マージンを指定します", nullptr},
    {4, u"Right Margin", PT_LENGTH, 0, TN, false, false, u"境界矩形内の右マージンを指定します", nullptr},
    {90, u"ReqHeight", PT_LENGTH, 0, TN, true, false, u"描画に必要な高さを取得します", nullptr},
    {91, u"ReqWidth", PT_LENGTH, 0, TN, true, false, u"描画に必要な幅を取得します", nullptr},
    {100, u"BackColor", PT_TYPED, TYPE_Color, TN | B | C | F | I, false, false, u"背景色を指定します", nullptr},
    {101, u"ForeColor", PT_TYPED, TYPE_Color, TN, false, false, u"前景色を指定します", nullptr},
    {102, u"BackTransparence", PT_BOOL, 0, TN | B | C | F | I, false, false, u"背景色を透明にするかどうかを指定します", nullptr},
    {110, u"MeshType", PT_TYPED, TYPE_MeshType, TN | B | C | F, false, false, u"網掛けの種類を指定します", nullptr},
    {111, u"MeshColor", PT_TYPED, TYPE_Color, TN | B | C | F, false, false, u"網掛けの色を指定します", nullptr},
    {210, u"LineColor", PT_TYPED, TYPE_Color, L | C, false, false, u"線の色を指定します", u"境界線の色を指定します"},
    {211, u"LineType", PT_TYPED, TYPE_LineType, L | C, false, false, u"線の種類を指定します", u"境界線の種類を指定します"},
    {212, u"LineWidth", PT_FLOAT, 0, L | C, false, false, u"線の幅を指定します", u"境界線の幅を指定します"},
    {213, u"LineCap", PT_TYPED, TYPE_EndCap, L | C, false, false, u"線の先端の形状を指定します", u"境界線の先端の形状を指定します"},
    {214, u"LineVisible", PT_BOOL, 0, C, false, false, u"境界線の表示／非表示を指定します", nullptr},
    {220, u"BorderSync", PT_BOOL, 0, RECT, false, false, u"境界線のプロパティを４カ所同時に設定します", nullptr},
    {241, u"BorderColorBottom", PT_TYPED, TYPE_Color, RECT, false, false, u"下境界線の色を指定します", nullptr},
    {242, u"BorderColorLeft", PT_TYPED, TYPE_Color, RECT, false, false, u"左境界線の色を指定します", nullptr},
    {243, u"BorderColorRight", PT_TYPED, TYPE_Color, RECT, false, false, u"右境界線の色を指定します", nullptr},
    {244, u"BorderColorTop", PT_TYPED, TYPE_Color, RECT, false, false, u"上境界線の色を指定します", nullptr},
    {245, u"BorderRoundSelBL", PT_TYPED, TYPE_BorderRoundSel, ROUND, false, false, u"境界矩形の左下丸め部を選択します", nullptr},
    {246, u"BorderRoundSelBR", PT_TYPED, TYPE_BorderRoundSel, ROUND, false, false, u"境界矩形の右下丸め部を選択します", nullptr},
    {247, u"BorderRoundSelTL", PT_TYPED, TYPE_BorderRoundSel, ROUND, false, false, u"境界矩形の左上丸め部を選択します", nullptr},
    {248, u"BorderRoundSelTR", PT_TYPED, TYPE_BorderRoundSel, ROUND, false, false, u"境界矩形の右上丸め部を選択します", nullptr},
    {251, u"BorderTypeBottom", PT_TYPED, TYPE_LineType, RECT, false, false, u"下境界線の種類を指定します", nullptr},
    {252, u"BorderTypeLeft", PT_TYPED, TYPE_LineType, RECT, false, false, u"左境界線の種類を指定します", nullptr},
    {253, u"BorderTypeRight", PT_TYPED, TYPE_LineType, RECT, false, false, u"右境界線の種類を指定します", nullptr},
    {254, u"BorderTypeTop", PT_TYPED, TYPE_LineType, RECT, false, false, u"上境界線の種類を指定します", nullptr},
    {261, u"BorderVisibleBottom", PT_BOOL, 0, RECT, false, false, u"下境界線の表示／非表示を指定します", nullptr},
    {262, u"BorderVisibleLeft", PT_BOOL, 0, RECT, false, false, u"左境界線の表示／非表示を指定します", nullptr},
    {263, u"BorderVisibleRight", PT_BOOL, 0, RECT, false, false, u"右境界線の表示／非表示を指定します", nullptr},
    {264, u"BorderVisibleTop", PT_BOOL, 0, RECT, false, false, u"上境界線の表示／非表示を指定します", nullptr},
    {271, u"BorderWidthBottom", PT_FLOAT, 0, RECT, false, false, u"下境界線の幅を指定します", nullptr},
    {272, u"BorderWidthLeft", PT_FLOAT, 0, RECT, false, false, u"左境界線の幅を指定します", nullptr},
    {273, u"BorderWidthRight", PT_FLOAT, 0, RECT, false, false, u"右境界線の幅を指定します", nullptr},
    {274, u"BorderWidthTop", PT_FLOAT, 0, RECT, false, false, u"上境界線の幅を指定します", nullptr},
    {280, u"RoundBLX", PT_LENGTH, 0, ROUND, false, false, u"境界矩形左下隅の水平方向の丸め量を指定します", nullptr},
    {281, u"RoundBLY", PT_LENGTH, 0, ROUND, false, false, u"境界矩形左下隅の垂直方向の丸め量を指定します", nullptr},
    {282, u"RoundBRX", PT_LENGTH, 0, ROUND, false, false, u"境界矩形右下隅の水平方向の丸め量を指定します", nullptr},
    {283, u"RoundBRY", PT_LENGTH, 0, ROUND, false, false, u"境界矩形右下隅の垂直方向の丸め量を指定します", nullptr},
    {284, u"RoundTLX", PT_LENGTH, 0, ROUND, false, false, u"境界矩形左上隅の水平方向の丸め量を指定します", nullptr},
    {285, u"RoundTLY", PT_LENGTH, 0, ROUND, false, false, u"境界矩形左上隅の垂直方向の丸め量を指定します", nullptr},
    {286, u"RoundTRX", PT_LENGTH, 0, ROUND, false, false, u"境界矩形右上隅の水平方向の丸め量を指定します", nullptr},
    {287, u"RoundTRY", PT_LENGTH, 0, ROUND, false, false, u"境界矩形右上隅の垂直方向の丸め量を指定します", nullptr},
    {288, u"RoundSync", PT_BOOL, 0, ROUND, false, false, u"丸め量を一括して同時に設定します", nullptr},
    {291, u"BorderCapBottom", PT_TYPED, TYPE_EndCap, RECT, false, false, u"下境界線の先端の形状を指定します", nullptr},
    {292, u"BorderCapLeft", PT_TYPED, TYPE_EndCap, RECT, false, false, u"左境界線の先端の形状を指定します", nullptr},
    {293, u"BorderCapRight", PT_TYPED, TYPE_EndCap, RECT, false, false, u"右境界線の先端の形状を指定します", nullptr},
    {294, u"BorderCapTop", PT_TYPED, TYPE_EndCap, RECT, false, false, u"上境界線の先端の形状を指定します", nullptr},
    {300, u"Text", PT_STRING, 0, T, false, false, u"テキストを指定します", nullptr},
    {301, u"Label", PT_BOOL, 0, TN, false, false, u"ラベル属性を指定します", nullptr},
    {302, u"RowInterval", PT_LENGTH, 0, TN, false, false, u"行間隔を指定します", nullptr},
    {303, u"RowPitch", PT_LENGTH, 0, TN, false, false, u"行ピッチを指定します", nullptr},
    {304, u"RowFeedMode", PT_TYPED, TYPE_RowFeedMode, TN, false, false, u"行送りモードを指定します", nullptr},
    {305, u"VertWrite", PT_BOOL, 0, TN, false, false, u"縦書きを指定します", nullptr},
    {306, u"MaxLength", PT_UINT32, 0, TN, false, false, u"文字の長さを指定します", nullptr},
    {307, u"Orientation", PT_TYPED, TYPE_Orientation, TN, false, false, u"文字の展開方向を指定します", nullptr},
    {308, u"TextLayoutVert", PT_TYPED, TYPE_TextLayoutVert, TN, false, false, u"テキストの垂直方向の配置を指定します", nullptr},
    {309, u"TextLayoutHorz", PT_TYPED, TYPE_TextLayoutHorz, TN, false, false, u"テキストの水平方向の配置を指定します", nullptr},
    {310, u"CharAdjustMode", PT_TYPED, TYPE_CharAdjustMode, TN, false, false, u"文字の整列方法を指定します", nullptr},
    {311, u"CharInterval", PT_LENGTH, 0, TN, false, false, u"文字間隔を指定します", nullptr},
    {312, u"CharPitch", PT_LENGTH, 0, TN, false, false, u"文字ピッチを指定します", nullptr},
    {313, u"CharFeedMode", PT_TYPED, TYPE_CharFeedMode, TN, false, false, u"文字ピッチ指定時の送り方法を指定します", nullptr},
    {314, u"MultiLine", PT_BOOL, 0, TN, false, false, u"複数行にするか否かを指定します", nullptr},
    {315, u"AllowWordWrap", PT_TYPED, TYPE_AllowWordWrap, T, false, false, u"ワードラップ機能を有効にします", nullptr},
    {316, u"ProhibitCharsTop", PT_STRING, 0, T, false, false, u"行頭禁則文字を指定します", nullptr},
    {317, u"ProhibitCharsBottom", PT_STRING, 0, T, false, false, u"行末禁則文字を指定します", nullptr},
    {318, u"MaxChars", PT_UINT32, 0, TN, false, false, u"改行位置を文字数で指定します", nullptr},
    {319, u"RowEndAdjust", PT_TYPED, TYPE_RowEndAdjust, T, false, false, u"行端の自動調整を有効にします", nullptr},
    {320, u"AllowProhibitTop", PT_TYPED, TYPE_Prohibitive, T, false, false, u"行頭禁則処理を制御します", nullptr},
    {321, u"AllowProhibitBottom", PT_TYPED, TYPE_Prohibitive, T, false, false, u"行末禁則処理を制御します", nullptr},
    {398, u"Format", PT_STRING, 0, N, false, false, u"書式指定文字を設定します", nullptr},
    {399, u"Number", PT_DOUBLE, 0, N, false, true, u"値（数値）を設定します", nullptr},
    {400, u"Number", PT_STRING, 0, N, false, false, u"値（数値）を設定します", nullptr},
    {403, u"FontUnderlineType", PT_TYPED, TYPE_LineType, TN, false, false, u"フォント下線の線種を指定します", nullptr},
    {404, u"FontUnderlineColor", PT_TYPED, TYPE_Color, TN, false, false, u"フォント下線の色を指定します", nullptr},
    {408, u"FontStrikethruType", PT_TYPED, TYPE_LineType, TN, false, false, u"フォント打ち消し線の線種を指定します", nullptr},
    {409, u"FontStrikethruColor", PT_TYPED, TYPE_Color, TN, false, false, u"フォント打ち消し線の色を指定します", nullptr},
    {410, u"FontWidth", PT_TYPED, TYPE_FontWidth, TN, false, false, u"フォントの幅を指定します", nullptr},
    {800, u"ImageSource", PT_TYPED, TYPE_FileName, I, false, false, u"イメージファイル名を指定します", nullptr},
    {801, u"DIBData", PT_DATA, 0, I, false, true, u"イメージデータ(DIB形式)を設定します", nullptr},
    {802, u"DIBSize", PT_UINT32, 0, I, true, true, u"イメージデータのサイズを取得します", nullptr},
    {803, u"LoadMode", PT_TYPED, TYPE_LoadMode, I, false, false, u"ソースイメージの読み込みモードを指定します", nullptr},
    {804, u"PictureNo", PT_UINT32, 0, I, false, false, u"TIFFソースイメージにおける画像の番号を指定します", nullptr},
    {805, u"DisableClearData", PT_BOOL, 0, I, false, false, u"イメージをクリアされないように設定します", nullptr},
    {810, u"Resolution", PT_UINT16, 0, I, false, false, u"元のイメージの解像度を指定します", nullptr},
    {811, u"ZoomMode", PT_TYPED, TYPE_ZoomMode, I, false, false, u"拡大・縮小の方法を指定します。", nullptr},
    {812, u"ResolutionHorz", PT_UINT16, 0, I, false, true, u"元のイメージの水平方向の解像度を指定します", nullptr},
    {813, u"ResolutionVert", PT_UINT16, 0, I, false, true, u"元のイメージの垂直方向の解像度を指定します", nullptr},
    {814, u"OriginalMode", PT_BOOL, 0, I, false, false, u"デザイン時に本来のイメージを表示します", nullptr},
    {820, u"Transparent", PT_BOOL, 0, I, false, false, u"イメージの指定色を透過にするかどうかを指定します", nullptr},
    {830, u"TransparentColor", PT_TYPED, TYPE_Color, I, false, false, u"透過にする色を指定します", nullptr},
    {-512, u"Font", PT_TYPED, TYPE_Font, TN, false, false, u"フォントを指定します", nullptr},
};

// Sorted by property name, not by id: 321, 320 and 315 are AllowProhibitBottom, AllowProhibitTop
// and AllowWordWrap. An entry's place fixes its description positions, so inserting an id moves
// everything after it by two, or by one if it is read-only. The 73 ids are exactly those whose
// catalogue mask has the text bit, and a new text row needs an entry here too.
constexpr WRPropertyId kTextOrder[] = {
    321, 320, 315, 100, 102, 291, 292, 293, 294, 241, 242, 243, 244, 245, 246, 247, 248, 220, 251, 252, 253, 254,
    261, 262, 263, 264, 271, 272, 273, 274, 2, 310, 311, 312, 313, -512, 409, 408, 404, 403, 410, 101, 301, 3,
    318, 306, 111, 110, 314, 307, 317, 316, 90, 91, 4, 280, 281, 282, 283, 288, 284, 285, 286, 287, 319, 304,
    302, 303, 300, 309, 308, 1, 305};
// The text list without the seven text-only ids (300, 315, 316, 317, 319, 320, 321) and with 398,
// 399 and 400 added: 73 - 7 + 3 = 69 entries. Both ids named Number are listed, so each has its
// own pair of positions.
constexpr WRPropertyId kNumberOrder[] = {
    100, 102, 291, 292, 293, 294, 241, 242, 243, 244, 245, 246, 247, 248, 220, 251, 252, 253, 254, 261, 262, 263,
    264, 271, 272, 273, 274, 2, 310, 311, 312, 313, -512, 409, 408, 404, 403, 410, 101, 398, 301, 3, 318, 306,
    111, 110, 314, 399, 400, 307, 90, 91, 4, 280, 281, 282, 283, 288, 284, 285, 286, 287, 304, 302, 303, 309,
    308, 1, 305};
constexpr WRPropertyId kLineOrder[] = {213, 210, 211, 212};
// 38 entries without a read-only one, so 76 positions. The frame repeats this list with a 0 after
// 274; the 27 entries before it fill positions 0 to 53. A property added to both classes has to go
// into both lists.
constexpr WRPropertyId kBoxOrder[] = {100, 102, 291, 292, 293, 294, 241, 242, 243, 244, 245, 246, 247,
                                      248, 220, 251, 252, 253, 254, 261, 262, 263, 264, 271, 272, 273,
                                      274, 111, 110, 280, 281, 282, 283, 288, 284, 285, 286, 287};
// The frame's table has the box's ids with an empty pair at positions 54 and 55.
constexpr WRPropertyId kFrameOrder[] = {100, 102, 291, 292, 293, 294, 241, 242, 243, 244, 245, 246, 247,
                                        248, 220, 251, 252, 253, 254, 261, 262, 263, 264, 271, 272, 273,
                                        274, 0, 111, 110, 280, 281, 282, 283, 288, 284, 285, 286, 287};
// 214 (LineVisible) stands between 211 and 212 because the order is by name; it is the one line id
// that the line class lacks.
constexpr WRPropertyId kCircleOrder[] = {100, 102, 213, 210, 211, 214, 212, 111, 110};
// Sorted by name too, except that 805 (DisableClearData) follows 813 (ResolutionVert). 802 is
// read-only and takes one position, so the 36 entries make 71.
constexpr WRPropertyId kImageOrder[] = {100, 102, 291, 292, 293, 294, 241, 242, 243, 244, 220, 251,
                                        252, 253, 254, 261, 262, 263, 264, 271, 272, 273, 274, 801,
                                        802, 800, 803, 814, 804, 810, 812, 813, 805, 820, 830, 811};

// These ids are a numbering of their own: 2, 3 and 4 are font name, size and bold here but margins
// in the catalogue above, so FindProperty would return the wrong row for them. The array order is
// the description order and differs from the id order, with 7 and 6 ahead of 4 and 5.
const WRFontPropertyInfo kFontCatalogue[] = {
    {2, u"Font Name", PT_STRING},   {3, u"Font Size", PT_FLOAT},      {7, u"Font Strikethru", PT_BOOL},
    {6, u"Font Underline", PT_BOOL}, {4, u"Font Bold", PT_BOOL},      {5, u"Font Itaric", PT_BOOL},
    {8, u"Font Weight", PT_UINT16}, {9, u"Font Charactor Set", PT_UINT16},
};

} // namespace

std::span<const WRPropertyInfo> PropertyCatalogue() { return kCatalogue; }

// Goes by the id alone and ignores the class mask: 300 is found even if the caller is dealing with
// a line, which has no Text. The returned pointer refers to a static row and stays valid for the
// life of the program.
const WRPropertyInfo* FindProperty(WRPropertyId id)
{
    // Ids are unique, so the first hit is the only one. The scan relies on no id order, and -512
    // stands last, after 830.
    for (const WRPropertyInfo& p : kCatalogue)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Expects exactly one class bit. The switch compares whole values, so text and number combined, 3,
// match no case and get the empty span, for which DescriptionCount answers 0.
std::span<const WRPropertyId> DescriptionOrder(WRClassKind kind)
{
    switch (kind) {
    case KindText: return kTextOrder;
    case KindNumber: return kNumberOrder;
    case KindLine: return kLineOrder;
    case KindBox: return kBoxOrder;
    case KindFrame: return kFrameOrder;
    case KindCircle: return kCircleOrder;
    case KindImage: return kImageOrder;
    }
    return {};
}

// Adds up positions over the order table. A line has 4 x 2 = 8; a text has 73 entries of which
// ReqHeight and ReqWidth are read-only, so 71 x 2 + 2 = 144.
int DescriptionCount(WRClassKind kind)
{
    int n = 0;
    for (WRPropertyId id : DescriptionOrder(kind)) {
        // An entry of 0 leaves p null, and a null p counts as two positions below. That gives the
        // frame 39 x 2 = 78 against the box's 76.
        const WRPropertyInfo* p = id ? FindProperty(id) : nullptr;
        n += (p && p->readOnly) ? 1 : 2;
    }
    return n;
}

// Name and class bit must match on the same row: LineVisible gives 214 for a circle but -6 for a
// line. On failure *id keeps its old value, so the result has to be checked before the id is used.
std::int32_t LookupMemberId(WRClassKind kind, const char16_t* name, WRPropertyId* id)
{
    if (!name || !id)
        return -4;
    // The view measures the name up to its NUL, so the name must be terminated. Whole strings are
    // compared, including the space in "Right Margin".
    const std::u16string_view wanted(name);
    // Catalogue order: the number's "Number" resolves to 399 before 400.
    for (const WRPropertyInfo& p : kCatalogue) {
        if ((p.classes & kind) && wanted == p.name) {
            *id = p.id;
            return 0;
        }
    }
    return -6;
}

const char16_t* PropertyDescription(const WRPropertyInfo& p, WRClassKind kind)
{
    // For 210 a circle gets the wording about its border line and a line gets the general one. 214
    // has no circle wording, but its general text already speaks of the border line, as only
    // circles have that property.
    return (kind == KindCircle && p.circleDescription) ? p.circleDescription : p.description;
}

std::span<const WRFontPropertyInfo> FontPropertyCatalogue() { return kFontCatalogue; }

} // namespace wr
