// The enumerations that type the report objects' properties, written once for
// both sides of the kit: the object library builds its enumeration type
// tables (item names in value order) from these lists, and the control
// publishes the same values under its constant names (ControlConstants.h).
//
// KT_ENUMERATIONS(E) calls E(family, type, tableName, ITEMS) for each
// enumeration in type-id order (the object library's type id of it is
// wr::TYPE_##type); ITEMS(X, family) calls X(family, value, name,
// itemName) for each item in value order, so that family##_##name is the
// control's constant of the item and itemName the object library's display
// name of it.
#pragma once

// Keeps sixteen sets of numbered choices as macros that emit nothing until expanded. The bottom
// macro passes each set's list macro by name to a caller-supplied E; E expands it with a row macro
// X, and the list hands its F argument unchanged to X in each row. Data thus flows from set to
// row, and the callers decide what a row becomes: an enumerator, a table entry or a constant.
// Values are written out, run from 0 without gaps in each list and match the row's position, so a
// row added in the middle would renumber those after it.
#define KT_BORDERROUNDSEL_ITEMS(X, F)                                                                                   \
    X(F, 0, HORZ, u"水平境界に吸着")                                                                                           \
    X(F, 1, VERT, u"垂直境界に吸着")

// Value 0 is a solid line, so this list has no "no line" choice. The double lines sit at their own
// number plus 4: DOUBLE3 is 7. The backslash must be the last character of each row but the final
// one, and a // comment inside the list would swallow the rows after it, because lines are joined
// before comments are removed.
#define KT_LINETYPE_ITEMS(X, F)                                                                                         \
    X(F, 0, SOLID, u"実線")                                                                                               \
    X(F, 1, DASH, u"破線")                                                                                                \
    X(F, 2, DOT, u"点線")                                                                                                 \
    X(F, 3, DASHDOT, u"１点鎖線")                                                                                           \
    X(F, 4, DASHDOT2, u"２点鎖線")                                                                                          \
    X(F, 5, DOUBLE1, u"二重線１")                                                                                           \
    X(F, 6, DOUBLE2, u"二重線２")                                                                                           \
    X(F, 7, DOUBLE3, u"二重線３")                                                                                           \
    X(F, 8, WAVE, u"波線")

// The first three values pick the base point and 3 switches to a specified character spacing.
// CENTER comes after both edges, so 1 is the right edge and the values can't be read as positions
// from left to right.
#define KT_CHARADJUSTMODE_ITEMS(X, F)                                                                                   \
    X(F, 0, LEFT, u"左基点")                                                                                               \
    X(F, 1, RIGHT, u"右基点")                                                                                              \
    X(F, 2, CENTER, u"中央基点")                                                                                            \
    X(F, 3, INTERVAL, u"文字間隔指定")

// By its display name, 1 makes half-width characters advance by half, while 0 keeps the normal
// advance. The display name 通常 also stands for value 0 of the font widths, so an item name
// identifies a value only together with its enumeration.
#define KT_CHARFEEDMODE_ITEMS(X, F)                                                                                     \
    X(F, 0, NORMAL, u"通常")                                                                                              \
    X(F, 1, HALFFEED, u"半角1/2送り")

// From 1 to 12 the patterns come in pairs, the narrow pitch odd and the wide one even, so (value -
// 1) / 2 gives the direction: 8 gives 3, the lines rising to the right, and being even it is the
// wide one. 0 draws no pattern, and 13 to 16 are dot patterns of rising density, outside the
// pairing. A row inserted among the pairs would break this arithmetic.
#define KT_MESHTYPE_ITEMS(X, F)                                                                                         \
    X(F, 0, NONE, u"なし")                                                                                                \
    X(F, 1, VERTICALN, u"垂直線（狭）")                                                                                       \
    X(F, 2, VERTICALW, u"垂直線（広）")                                                                                       \
    X(F, 3, HORIZONTALN, u"水平線（狭）")                                                                                     \
    X(F, 4, HORIZONTALW, u"水平線（広）")                                                                                     \
    X(F, 5, CROSSN, u"格子（狭）")                                                                                           \
    X(F, 6, CROSSW, u"格子（広）")                                                                                           \
    X(F, 7, RDIAGONALN, u"右上がり斜め（狭）")                                                                                   \
    X(F, 8, RDIAGONALW, u"右上がり斜め（広）")                                                                                   \
    X(F, 9, LDIAGONALN, u"左上がり斜め（狭）")                                                                                   \
    X(F, 10, LDIAGONALW, u"左上がり斜め（広）")                                                                                  \
    X(F, 11, DIAGCROSSN, u"斜め格子（狭）")                                                                                    \
    X(F, 12, DIAGCROSSW, u"斜め格子（広）")                                                                                    \
    X(F, 13, LIGHTPATTERN, u"淡いドットパタン")                                                                                 \
    X(F, 14, MIDDLEPATTERN, u"中間のドットパタン")                                                                               \
    X(F, 15, DARKPATTERN, u"濃いドットパタン")                                                                                  \
    X(F, 16, SPDARKPATTERN, u"特に濃いドットパタン")

// The value is a count of quarter turns, not an angle: 270° is stored as 3, and degrees are the
// value times 90. The names are bare numbers, which are no identifiers by themselves; they work
// only because they are pasted behind the family and an underscore, so that wrTEXTORIENTATION_90
// is 1.
#define KT_TEXTORIENTATION_ITEMS(X, F)                                                                                  \
    X(F, 0, 0, u"0°")                                                                                                   \
    X(F, 1, 90, u"90°")                                                                                                 \
    X(F, 2, 180, u"180°")                                                                                               \
    X(F, 3, 270, u"270°")

// Vertical counterpart of the character adjustment list, with the same numbering: the two edges,
// then the centre, then spacing. Here 3 means that the row spacing takes effect.
#define KT_ROWFEEDMODE_ITEMS(X, F)                                                                                      \
    X(F, 0, TOP, u"上基点")                                                                                                \
    X(F, 1, BOTTOM, u"下基点")                                                                                             \
    X(F, 2, CENTER, u"中央基点")                                                                                            \
    X(F, 3, INTERVAL, u"行間隔有効")

// Both edges come before the centre, so centred text is 2 and 1 is right-aligned. 3 distributes
// the text evenly, which is a layout of its own and not a fourth position.
#define KT_TEXTLAYOUTHORZ_ITEMS(X, F)                                                                                   \
    X(F, 0, LEFT, u"左寄せ")                                                                                               \
    X(F, 1, RIGHT, u"右寄せ")                                                                                              \
    X(F, 2, CENTER, u"中央寄せ")                                                                                            \
    X(F, 3, EVENPITCH, u"均等割付")

// Numbered in step with the horizontal list, top for left and bottom for right. Values 2 and 3
// even share their display names with it, so the two properties can't be told apart by item text.
#define KT_TEXTLAYOUTVERT_ITEMS(X, F)                                                                                   \
    X(F, 0, TOP, u"上寄せ")                                                                                                \
    X(F, 1, BOTTOM, u"下寄せ")                                                                                             \
    X(F, 2, CENTER, u"中央寄せ")                                                                                            \
    X(F, 3, EVENPITCH, u"均等割付")

// ZOOM and SCALE differ only in the aspect ratio: 1 keeps it and 2 ignores it, as the display
// names say. 0 leaves the image at its original size, so a zeroed property does no scaling.
#define KT_ZOOMMODE_ITEMS(X, F)                                                                                         \
    X(F, 0, CLIP, u"元のイメージサイズ")                                                                                         \
    X(F, 1, ZOOM, u"縦横比保存")                                                                                             \
    X(F, 2, SCALE, u"縦横比無視")

// Values don't follow the width and must not be compared by size: 1 to 3 are fractions, 4 to 6
// multiples, and 7 is slightly narrower than the normal width at 0. The name is the factor, not
// the value: wrFONTWIDTH_2 is 4 and wrFONTWIDTH_4 is 6. In names such as 1P4 the P stands for the
// slash of 1/4.
#define KT_FONTWIDTH_ITEMS(X, F)                                                                                        \
    X(F, 0, NORMAL, u"通常")                                                                                              \
    X(F, 1, 1P4, u"1/4倍")                                                                                               \
    X(F, 2, 1P3, u"1/3倍")                                                                                               \
    X(F, 3, 1P2, u"1/2倍")                                                                                               \
    X(F, 4, 2, u"2倍")                                                                                                   \
    X(F, 5, 3, u"3倍")                                                                                                   \
    X(F, 6, 4, u"4倍")                                                                                                   \
    X(F, 7, ADJUSTN, u"やや狭く")                                                                                           \
    X(F, 8, ADJUSTW, u"やや広く")

// The image object takes only these four; the control also names 4 and 5
// (wrIMGLOADMODE_GIF, wrIMGLOADMODE_EMF), which no table lists.
#define KT_IMGLOADMODE_ITEMS(X, F)                                                                                      \
    X(F, 0, AUTO, u"自動")                                                                                                \
    X(F, 1, BMP, u"ﾋﾞｯﾄﾏｯﾌﾟ")                                                                                           \
    X(F, 2, JPEG, u"JPEG")                                                                                              \
    X(F, 3, TIFF, u"TIFF")

// 0 allows word wrap, 1 forbids it.
#define KT_WORDWRAP_ITEMS(X, F)                                                                                         \
    X(F, 0, YES, u"する")                                                                                                 \
    X(F, 1, NO, u"しない")

// 0 adjusts the row ends, 1 does not.
#define KT_ROWENDADJUST_ITEMS(X, F)                                                                                     \
    X(F, 0, YES, u"する")                                                                                                 \
    X(F, 1, NO, u"しない")

// Zero means always in force, so a plain test for non-zero reads backwards. It would also merge
// two different cases: 1 is always off, while 2 is off only when a character count is specified.
#define KT_PROHIBITIVE_ITEMS(X, F)                                                                                      \
    X(F, 0, EVERY, u"常に有効")                                                                                             \
    X(F, 1, OMIT, u"常に無効")                                                                                              \
    X(F, 2, OMITONMAXCHARS, u"文字数指定時は無効")

// Zero selects the round end, so a property left at zero gives round caps, not flat ones.
#define KT_ENDCAP_ITEMS(X, F)                                                                                           \
    X(F, 0, ROUND, u"丸")                                                                                                \
    X(F, 1, FLAT, u"平")

// The list macros are passed without parentheses, so they stay unexpanded until E writes ITEMS(X,
// family). For the last entry that gives X(wrENDCAP, 0, ROUND, ...) and so wrENDCAP_ROUND with
// value 0. No separators stand between entries or rows, so E and X must supply their own commas or
// semicolons. The type name can't be derived from the family: wrIMGLOADMODE belongs to LoadMode
// and wrWORDWRAP to AllowWordWrap. Table names are narrow strings, item names UTF-16. A new
// enumeration goes where its type id falls, not simply at the end.
#define KT_ENUMERATIONS(E)                                                                                              \
    E(wrBORDERROUNDSEL, BorderRoundSel, "WRBorderRoundSelTypeInfo", KT_BORDERROUNDSEL_ITEMS)                            \
    E(wrLINETYPE, LineType, "WRLineTypeTypeInfo", KT_LINETYPE_ITEMS)                                                    \
    E(wrCHARADJUSTMODE, CharAdjustMode, "WRCharAdjustModeTypeInfo", KT_CHARADJUSTMODE_ITEMS)                            \
    E(wrCHARFEEDMODE, CharFeedMode, "WRCharFeedModeTypeInfo", KT_CHARFEEDMODE_ITEMS)                                    \
    E(wrMESHTYPE, MeshType, "WRMeshTypeTypeInfo", KT_MESHTYPE_ITEMS)                                                    \
    E(wrTEXTORIENTATION, Orientation, "WROrientationTypeInfo", KT_TEXTORIENTATION_ITEMS)                                \
    E(wrROWFEEDMODE, RowFeedMode, "WRRowFeedModeTypeInfo", KT_ROWFEEDMODE_ITEMS)                                        \
    E(wrTEXTLAYOUTHORZ, TextLayoutHorz, "WRTextLayoutHorzTypeInfo", KT_TEXTLAYOUTHORZ_ITEMS)                            \
    E(wrTEXTLAYOUTVERT, TextLayoutVert, "WRTextLayoutVertTypeInfo", KT_TEXTLAYOUTVERT_ITEMS)                            \
    E(wrZOOMMODE, ZoomMode, "WRZoomModeTypeInfo", KT_ZOOMMODE_ITEMS)                                                    \
    E(wrFONTWIDTH, FontWidth, "WRFontWidthTypeInfo", KT_FONTWIDTH_ITEMS)                                                \
    E(wrIMGLOADMODE, LoadMode, "WRLoadModeTypeInfo", KT_IMGLOADMODE_ITEMS)                                              \
    E(wrWORDWRAP, AllowWordWrap, "WRAllowWordWrapTypeInfo", KT_WORDWRAP_ITEMS)                                          \
    E(wrROWENDADJUST, RowEndAdjust, "WRRowEndAdjustTypeInfo", KT_ROWENDADJUST_ITEMS)                                    \
    E(wrPROHIBITIVE, Prohibitive, "WRProhibitiveTypeInfo", KT_PROHIBITIVE_ITEMS)                                        \
    E(wrENDCAP, EndCap, "WREndCapTypeInfo", KT_ENDCAP_ITEMS)
