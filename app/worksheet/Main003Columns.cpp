/*
 * Describes the two worksheet layouts, detail and timber, as data. Small helpers build a Column
 * and set flags on it, and the two table functions list the columns in grid order. Sheet_Of gives
 * the matching column numbers for code that works by role, and List_Price_Caption the captions
 * that change on the list-price base. Tables and sheets are built once, on first use, and handed
 * out as references that stay valid while the program runs. The same columns are numbered in
 * several places, so a moved column must be changed in all of them.
 */
#include "Main003Columns.h"

namespace Main003Columns {

using GridWindow::Column;
using GridWindow::Column_Table;
using GridWindow::Kind;

namespace {

// The base of every entry; flags are added by wrapping the result. Both texts are decoded as
// UTF-8, so the source must be compiled with UTF-8 literals. The field name and the caption may
// differ, as with 金額 and 売金額.
Column col(int c, const char* field, Kind kind, int width, const char* caption)
{
    Column out;
    out.col = c;
    out.field = QString::fromUtf8(field);
    out.kind = kind;
    out.width = width;
    out.caption = QString::fromUtf8(caption);
    return out;
}
// summed is the column's place in the five-number list of Sheet_Of: 原価金額 has 0 and comes first
// there, as 7 for detail and 12 for timber. The default -1 is for results with no place in that
// list, such as the final profit rate. The wrappers set separate flags, so their nesting order
// does not matter.
Column computed(Column c, int summed = -1)
{
    c.computed = true;
    c.summed = summed;
    return c;
}
Column purchase(Column c)
{
    c.purchaseCostOnly = true;
    return c;
}
// Set on columns 2 and 3 of both layouts and on no others.
Column emptyRow(Column c)
{
    c.emptyRowMember = true;
    return c;
}
// Used for the visible free-text columns; the drop-down columns 単位 and 等級 go without it.
Column ime(Column c)
{
    c.ime = GridWindow::Ime::Open;
    return c;
}
// Gives the column a width of 0 while it keeps its number, so the grid can hold working values
// there.
Column hidden(int c, const char* caption) { return col(c, "", Kind::Text, 0, caption); }

constexpr Kind T = Kind::Text, N = Kind::Number, M = Kind::Money, C = Kind::Check, D = Kind::DropDown;

// Both ends are included: range(5, 16) gives twelve numbers.
std::vector<int> range(int from, int to)
{
    std::vector<int> out;
    for (int c = from; c <= to; ++c)
        out.push_back(c);
    return out;
}

} // namespace

// Columns 1 to 27. The CSV field table and Sheet_Of repeat these numbers as plain literals, so
// inserting a column here shifts them there too.
const Column_Table& Sekisan_Table()
{
    using namespace Sekisan;
    static const Column_Table table({
        col(Col_ID, "ID", N, 0, "RecNo"),
        ime(emptyRow(col(Col_Meishou, "名称", T, 2200, "名　称"))),
        ime(emptyRow(col(Col_Kikaku, "規格・仕様", T, 2200, "規格・仕様"))),
        col(Col_Tanni, "単位", D, 600, "単位"),
        col(Col_Suuryou, "数量", N, 900, "数量"),
        col(Col_Genka, "原価", M, 1200, "原価"),
        computed(col(Col_Genka_Kingaku, "原価金額", M, 1300, "原価金額"), 0),
        col(Col_Rieki_Ritu, "利益率", N, 1400, "利益率(%)"),
        col(Col_Tanka, "単価", M, 1400, "単価(自動計算)"),
        purchase(col(Col_Uri_Tanka, "売単価", M, 1400, "売単価")),
        computed(col(Col_Kingaku, "金額", M, 1400, "売金額"), 1),
        computed(col(Col_Rieki, "利益", M, 1400, "利益"), 2),
        purchase(col(Col_Shiire_Genka, "仕入原価", M, 1400, "仕入原価")),
        purchase(computed(col(Col_Shiire_Kingaku, "仕入原価金額", M, 1400, "仕入原価金額"), 3)),
        purchase(computed(col(Col_Saishuu_Ritu, "最終利益率", N, 1400, "最終利益率(%)"))),
        purchase(computed(col(Col_Saishuu_Rieki, "最終利益", M, 1400, "最終利益"), 4)),
        ime(col(Col_Bikou, "備考", T, 2200, "備　考")),
        hidden(Col_Group, "Group"),
        col(Col_Bunrui_1, "分類_1", C, 600, "分類_1"),
        col(Col_Bunrui_2, "分類_2", C, 600, "分類_2"),
        col(Col_Bunrui_3, "分類_3", C, 600, "分類_3"),
        hidden(22, "ソート_1"), hidden(23, "ソート_2"), hidden(24, "ソート_3"),
        hidden(25, "ソート_4"), hidden(26, "ソート_5"), hidden(27, "ソート_6"),
    });
    return table;
}

// Columns 1 to 29. The volume columns push the money columns back, so 原価 is 11 here and 6 in the
// detail layout. 材積合計 is computed but has no place among the sums.
const Column_Table& Zaiseki_Table()
{
    using namespace Zaiseki;
    static const Column_Table table({
        col(Col_ID, "ID", N, 0, "RecNo"),
        ime(emptyRow(col(Col_Zaishu, "材種", T, 2200, "材　種"))),
        emptyRow(col(Col_Toukyu, "等級", D, 1500, "等級")),
        col(Col_Maruta, "丸太", C, 450, "丸太"),
        col(Col_Atsu, "厚", N, 1200, "厚(mm)"),
        col(Col_Haba, "幅", N, 1200, "幅(mm)"),
        col(Col_Naga, "長", N, 1200, "長(m)"),
        col(Col_Zaiseki, "材積", N, 1400, "材積"),
        col(Col_Suuryou, "数量", N, 900, "数量"),
        computed(col(Col_Zaiseki_Goukei, "材積合計", N, 1400, "材積合計")),
        col(Col_Genka, "原価", M, 1200, "原価(/m3)"),
        computed(col(Col_Genka_Kingaku, "原価金額", M, 1300, "原価金額"), 0),
        col(Col_Rieki_Ritu, "利益率", N, 1400, "利益率(%)"),
        col(Col_Tanka, "単価", M, 1400, "単価(自動計算)"),
        purchase(col(Col_Uri_Tanka, "売単価", M, 1400, "売単価")),
        computed(col(Col_Kingaku, "金額", M, 1400, "売金額"), 1),
        computed(col(Col_Rieki, "利益", M, 1400, "利益"), 2),
        purchase(col(Col_Shiire_Genka, "仕入原価", M, 1400, "仕入原価")),
        purchase(computed(col(Col_Shiire_Kingaku, "仕入原価金額", M, 1400, "仕入原価金額"), 3)),
        purchase(computed(col(Col_Saishuu_Ritu, "最終利益率", N, 1400, "最終利益率(%)"))),
        purchase(computed(col(Col_Saishuu_Rieki, "最終利益", M, 1400, "最終利益"), 4)),
        ime(col(Col_Bikou, "備考", T, 2200, "備　考")),
        hidden(Col_Group, "Group"),
        hidden(24, "ソート_1"), hidden(25, "ソート_2"), hidden(26, "ソート_3"),
        hidden(27, "ソート_4"), hidden(28, "ソート_5"), hidden(29, "ソート_6"),
    });
    return table;
}

const Column_Table& Table(bool timber) { return timber ? Zaiseki_Table() : Sekisan_Table(); }

// Returns a null string for a column whose caption is the same on both price bases. The layout
// must be right, since 12 yields 値引額 for detail but 定価金額 for timber. The CSV field tables hold the
// same list-price names and have to change together with these.
QString List_Price_Caption(bool timber, int c)
{
    if (!timber) {
        switch (c) {
        case 6: return QStringLiteral("定価");
        case 7: return QStringLiteral("定価金額");
        case 8: return QStringLiteral("値引率(%)");
        case 12: return QStringLiteral("値引額");
        }
        return {};
    }
    switch (c) {
    case 11: return QStringLiteral("定価(/m3)");
    case 12: return QStringLiteral("定価金額");
    case 13: return QStringLiteral("値引率(%)");
    case 17: return QStringLiteral("値引額");
    }
    return {};
}

// Both sheets are built on the first call, whichever layout is asked for.
const Sheet& Sheet_Of(bool timber)
{
    // The values are positional, so their order must follow the members of Sheet. The five-number
    // list must keep the order of the summed indexes in the table: 7, 11, 12, 14, 16 carry 0 to 4.
    // Further on, 22 is the first sort column, 4 the drop-down, 10 and 13 the purchase-side unit
    // prices, and 19 to 21 the check boxes.
    static const Sheet sekisan{false, Sekisan::Cols, 3, 5, {7, 11, 12, 14, 16}, Sekisan::Col_Group, 22, 4, 10, 13,
                               {19, 20, 21}, {2, 3, 4, 17}, [] {
                                   // Gathers the number and money columns, which are 1 and 5 to
                                   // 16; the text and drop-down columns 2 to 4 lie between, so one
                                   // range cannot cover them.
                                   std::vector<int> v{1};
                                   for (int c : range(5, 16))
                                       v.push_back(c);
                                   return v;
                               }(),
                               {2, 3, 5, 6, 8, 9}};
    // Same order of values as above: the summed columns 12, 16, 17, 19, 21 again carry 0 to 4, the
    // sort columns start at 24, and the log column 4 is the one check box.
    static const Sheet zaiseki{true, Zaiseki::Cols, 2, 9, {12, 16, 17, 19, 21}, Zaiseki::Col_Group, 24, 3, 15, 18,
                               {4}, {2, 3, 22}, [] {
                                   std::vector<int> v{1};
                                   for (int c : range(5, 21))
                                       v.push_back(c);
                                   return v;
                               }(),
                               {2, 9, 11, 13, 14}};
    return timber ? zaiseki : sekisan;
}

} // namespace Main003Columns
