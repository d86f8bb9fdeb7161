/*
 * Builds the column tables of the two grid layouts and answers how long a text cell may be. Each
 * row starts as a plain column from col; the small functions around it take that value, change
 * what differs and hand it on, so a row reads from the inside out. A table is made at the first
 * call of its function and then shared by reference for the rest of the run. Text_Length pairs
 * each table with the fields of 積算2 or 材積1, so it relies on the field names given here.
 */
#include "Main002Columns.h"

#include "DBSchema.h"

namespace Main002Columns {

using GridWindow::Column;
using GridWindow::Column_Table;
using GridWindow::Kind;

namespace {

// One column: its number, field, kind, width and caption; the rules follow.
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
// A figure written by the calculation, so it is marked as not writable. summed is the Sum_ slot
// the column adds into; it stays -1 for 最終利益率 and 材積合計, which have no level total.
Column computed(Column c, int summed = -1)
{
    c.computed = true;
    c.writable = false;
    c.summed = summed;
    return c;
}
// 売単価 carries this mark along with the 仕入 and 最終 columns. The line calculation tests the width of
// 売単価, so hiding that column changes how later figures come about, not just the view.
Column purchase(Column c)
{
    c.purchaseCostOnly = true;
    return c;
}
// Marks the columns by which a row counts as empty: 名称 and 規格・仕様 on a detail line, 材種 alone on a
// timber line. Changing the set moves the last row that is found, and with it the rows that are
// totalled.
Column emptyRow(Column c)
{
    c.emptyRowMember = true;
    return c;
}
// Loaded with the line, written by the save of the level below it.
Column loadedOnly(Column c)
{
    c.stored = false;
    return c;
}
// No field name and no width: the six ソート columns closing each layout have a place in the grid but
// name no database field.
Column hidden(int c, const char* caption) { return col(c, "", Kind::Text, 0, caption); }
// Its caption when the estimate is kept in list prices.
Column list(Column c, const char* caption)
{
    c.listCaption = QString::fromUtf8(caption);
    return c;
}
Column format(Column c, const char* format)
{
    c.format = QString::fromUtf8(format);
    return c;
}
// Typed into, but never written by the calculator.
Column noCalc(Column c)
{
    c.calculator = false;
    return c;
}
// Follows the user's input-method switch (1 names, 2 規格・仕様, 3 remarks).
Column ime(Column c, int switchNo)
{
    c.imeSwitch = switchNo;
    return c;
}

constexpr Kind T = Kind::Text, N = Kind::Number, M = Kind::Money, C = Kind::Check;

} // namespace

const Column_Table& Sekisan_Table()
{
    using namespace Sekisan;
    // The numbers run from 1 to 27 without a gap, matching the enum's Cols = 28 with column 0 for
    // the row number. Only the first sort column has a name in the enum, so 22 to 27 must be
    // changed by hand if a column is inserted.
    static const Column_Table table({
        col(Col_ID, "ID", N, 0, "RecNo"),
        ime(emptyRow(col(Col_Meishou, "名称", T, 2200, "名　称")), 1),
        ime(emptyRow(col(Col_Kikaku, "規格・仕様", T, 2200, "規格・仕様")), 2),
        noCalc(col(Col_Tanni, "単位", Kind::DropDown, 600, "単位")),
        col(Col_Suuryou, "数量", N, 900, "数量"),
        list(col(Col_Genka, "原価", M, 1200, "原価"), "定価"),
        list(computed(col(Col_Genka_Kingaku, "原価金額", M, 1300, "原価金額"), Sum_Genka_Kingaku), "定価金額"),
        list(col(Col_Rieki_Ritu, "利益率", N, 1400, "利益率(%)"), "値引率(%)"),
        col(Col_Tanka, "単価", M, 1400, "単価(自動計算)"),
        purchase(col(Col_Uri_Tanka, "売単価", M, 1400, "売単価")),
        computed(col(Col_Kingaku, "金額", M, 1400, "売金額"), Sum_Kingaku),
        list(computed(col(Col_Rieki, "利益", M, 1400, "利益"), Sum_Rieki), "値引額"),
        purchase(col(Col_Shiire_Genka, "仕入原価", M, 1400, "仕入原価")),
        purchase(computed(col(Col_Shiire_Kingaku, "仕入原価金額", M, 1400, "仕入原価金額"), Sum_Shiire_Kingaku)),
        purchase(computed(col(Col_Saishuu_Ritu, "最終利益率", N, 1400, "最終利益率(%)"))),
        purchase(computed(col(Col_Saishuu_Rieki, "最終利益", M, 1400, "最終利益"), Sum_Saishuu_Rieki)),
        ime(noCalc(col(Col_Bikou, "備考", T, 2200, "備　考")), 3),
        loadedOnly(col(Col_Ko, "子", N, 0, "Group")),
        noCalc(col(Col_Bunrui_1, "分類_1", C, 600, "分類_1")),
        noCalc(col(Col_Bunrui_2, "分類_2", C, 600, "分類_2")),
        noCalc(col(Col_Bunrui_3, "分類_3", C, 600, "分類_3")),
        hidden(22, "ソート_1"), hidden(23, "ソート_2"), hidden(24, "ソート_3"),
        hidden(25, "ソート_4"), hidden(26, "ソート_5"), hidden(27, "ソート_6"),
    });
    return table;
}

const Column_Table& Zaiseki_Table()
{
    using namespace Zaiseki;
    // From 原価 to 子 each column stands five places right of its detail-line twin (原価 11 against 6),
    // but 数量 only four (9 against 5). Shared code therefore has to take its column numbers from a
    // layout, never from a fixed offset.
    static const Column_Table table({
        col(Col_ID, "ID", N, 0, "RecNo"),
        ime(emptyRow(col(Col_Zaishu, "材種", T, 2200, "材　種")), 1),
        noCalc(col(Col_Toukyu, "等級", Kind::DropDown, 1500, "等級")),
        noCalc(col(Col_Maruta, "丸太", C, 450, "丸太")),
        noCalc(col(Col_Atsu, "厚", N, 1200, "厚(mm)")),
        noCalc(col(Col_Haba, "幅", N, 1200, "幅(mm)")),
        noCalc(col(Col_Naga, "長", N, 1200, "長(m)")),
        noCalc(format(col(Col_Zaiseki, "材積", N, 1400, "材積"), "#,###.####")),
        col(Col_Suuryou, "数量", N, 900, "数量"),
        computed(col(Col_Zaiseki_Goukei, "材積合計", N, 1400, "材積合計")),
        list(col(Col_Genka, "原価", M, 1200, "原価(/m3)"), "定価(/m3)"),
        list(computed(col(Col_Genka_Kingaku, "原価金額", M, 1300, "原価金額"), Sum_Genka_Kingaku), "定価金額"),
        list(col(Col_Rieki_Ritu, "利益率", N, 1400, "利益率(%)"), "値引率(%)"),
        col(Col_Tanka, "単価", M, 1400, "単価(自動計算)"),
        purchase(col(Col_Uri_Tanka, "売単価", M, 1400, "売単価")),
        computed(col(Col_Kingaku, "金額", M, 1400, "売金額"), Sum_Kingaku),
        list(computed(col(Col_Rieki, "利益", M, 1400, "利益"), Sum_Rieki), "値引額"),
        purchase(col(Col_Shiire_Genka, "仕入原価", M, 1400, "仕入原価")),
        purchase(computed(col(Col_Shiire_Kingaku, "仕入原価金額", M, 1400, "仕入原価金額"), Sum_Shiire_Kingaku)),
        purchase(computed(col(Col_Saishuu_Ritu, "最終利益率", N, 1400, "最終利益率(%)"))),
        purchase(computed(col(Col_Saishuu_Rieki, "最終利益", M, 1400, "最終利益"), Sum_Saishuu_Rieki)),
        ime(noCalc(col(Col_Bikou, "備考", T, 2200, "備　考")), 3),
        loadedOnly(col(Col_Ko, "子", N, 0, "Group")),
        hidden(24, "ソート_1"), hidden(25, "ソート_2"), hidden(26, "ソート_3"),
        hidden(27, "ソート_4"), hidden(28, "ソート_5"), hidden(29, "ソート_6"),
    });
    return table;
}

int Text_Length(bool timber, int col)
{
    // Looked up once per layout: the save checks every text cell.
    auto lengths = [](bool timber) {
        const DBSchema::Table& t = DBSchema::Table_Of(timber ? QStringLiteral("材積1") : QStringLiteral("積算2"));
        const Column_Table& table = timber ? Zaiseki_Table() : Sekisan_Table();
        std::vector<int> out(size_t(table.Cols()), 0);
        for (int c = 0; c < table.Cols(); ++c)
            out[size_t(c)] = table.Text_Length(c, t.Fields);
        return out;
    };
    // Both lists are filled at the first call, whichever layout asks, so the schema of both tables
    // is read then.
    static const std::vector<int> sekisan = lengths(false), zaiseki = lengths(true);
    const std::vector<int>& l = timber ? zaiseki : sekisan;
    // A column outside the layout, -1 for example, gets 0, the same answer as a column that is not
    // text.
    return col >= 0 && size_t(col) < l.size() ? l[size_t(col)] : 0;
}

} // namespace Main002Columns
