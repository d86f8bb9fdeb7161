/*
 * Describes the unit-price grids as four shared column tables, and answers per-column questions
 * about the editor's two. Each column starts in col(), and emptyRow() and imeText() take a Column
 * by value, set one trait and return it, so they can be nested in any order. The editor's lists
 * then pass through with_sort_keys(), which the picker's do not. A column number means something
 * only together with the timber flag, so a caller must use the same flag for the table and for
 * Text_Length() or Ime_Switch().
 */
#include "MastColumns.h"

#include "DBSchema.h"

namespace MastColumns {

using GridWindow::Column;
using GridWindow::Column_Table;
using GridWindow::Ime;
using GridWindow::Kind;

namespace {

// The narrow literals are read as UTF-8, so the compiler's execution character set must be UTF-8
// or the Japanese field names and captions come out garbled.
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
Column emptyRow(Column c)
{
    c.emptyRowMember = true;
    return c;
}
Column imeText(Column c)
{
    c.ime = Ime::Open;
    return c;
}
// The hidden keys of a multi-key sort: never stored, never pasted into.
Column sortKey(int c, int k)
{
    Column out = col(c, "", Kind::Text, 0, "");
    out.caption = QStringLiteral("ソート_%1").arg(k);
    out.stored = false;
    out.writable = false;
    return out;
}

constexpr Kind T = Kind::Text, N = Kind::Number, M = Kind::Money, C = Kind::Check, L = Kind::DropDown;

// Appends six hidden columns from `first` on. With first = 10 they take columns 10 to 15,
// captioned ソート_1 to ソート_6, which ends the standard layout just below its Cols of 16; timber runs
// from 14 to 19, below 20.
std::vector<Column> with_sort_keys(std::vector<Column> cols, int first)
{
    for (int k = 1; k <= 6; ++k)
        cols.push_back(sortKey(first + k - 1, k));
    return cols;
}

} // namespace

const Column_Table& Edit_Table(bool timber)
{
    // A standard row is empty when 名称 and 規格・仕様 both are, a timber row
    // when 材種 is: one rule for the save, the tidy, the scans and the CSV.
    static const Column_Table standard(with_sort_keys(
        {
            col(Edit_Sekisan::Col_ID, "ID", N, 0, "RecNo"),
            imeText(emptyRow(col(Edit_Sekisan::Col_Meishou, "名称", T, 2200, "名　称"))),
            imeText(emptyRow(col(Edit_Sekisan::Col_Kikaku, "規格・仕様", T, 2200, "規格・仕様"))),
            col(Edit_Sekisan::Col_Tanni, "単位", L, 600, "単位"),
            col(Edit_Sekisan::Col_Shiire, "仕入原価", M, 1400, "仕入原価"),
            col(Edit_Sekisan::Col_Genka1, "原価1", M, 1400, "原価1"),
            col(Edit_Sekisan::Col_Genka2, "原価2", M, 1400, "原価2"),
            col(Edit_Sekisan::Col_Genka3, "原価3", M, 1400, "原価3"),
            imeText(col(Edit_Sekisan::Col_Bikou, "備考", T, 2200, "備　考")),
        },
        Edit_Sekisan::Col_Sort_1));
    static const Column_Table wood(with_sort_keys(
        {
            col(Edit_Zaiseki::Col_ID, "ID", N, 0, "RecNo"),
            imeText(emptyRow(col(Edit_Zaiseki::Col_Zaishu, "材種", T, 2200, "材　種"))),
            col(Edit_Zaiseki::Col_Toukyu, "等級", L, 1500, "等級"),
            col(Edit_Zaiseki::Col_Maruta, "丸太", C, 450, "丸太"),
            col(Edit_Zaiseki::Col_Atsu, "厚", N, 1200, "厚(mm)"),
            col(Edit_Zaiseki::Col_Haba, "幅", N, 1200, "幅(mm)"),
            col(Edit_Zaiseki::Col_Naga, "長", N, 1200, "長(m)"),
            col(Edit_Zaiseki::Col_Zaiseki, "材積", N, 1400, "材積"),
            col(Edit_Zaiseki::Col_Shiire, "仕入原価", M, 1400, "仕入原価(/m3)"),
            col(Edit_Zaiseki::Col_Genka1, "原価1", M, 1400, "原価1"),
            col(Edit_Zaiseki::Col_Genka2, "原価2", M, 1400, "原価2"),
            col(Edit_Zaiseki::Col_Genka3, "原価3", M, 1400, "原価3"),
            imeText(col(Edit_Zaiseki::Col_Bikou, "備考", T, 2200, "備　考")),
        },
        Edit_Zaiseki::Col_Sort_1));
    // The first call builds both tables whichever flag it passes; later calls only choose between
    // them.
    return timber ? wood : standard;
}

// Without the key column the numbers differ from the editor's: 名称 is column 1 here and 2 there. 単位
// and 等級 are plain text instead of drop-downs, and no column counts towards an empty row.
const Column_Table& Pick_Table(bool timber)
{
    // The picker shows prices as plain numbers, as the pick copies them.
    static const Column_Table standard({
        col(Pick_Sekisan::Col_Meishou, "名称", T, 2200, "名　称"),
        col(Pick_Sekisan::Col_Kikaku, "規格・仕様", T, 2200, "規格・仕様"),
        col(Pick_Sekisan::Col_Tanni, "単位", T, 600, "単位"),
        col(Pick_Sekisan::Col_Shiire, "仕入原価", N, 1400, "仕入原価"),
        col(Pick_Sekisan::Col_Genka1, "原価1", N, 1400, "原価1"),
        col(Pick_Sekisan::Col_Genka2, "原価2", N, 1400, "原価2"),
        col(Pick_Sekisan::Col_Genka3, "原価3", N, 1400, "原価3"),
        col(Pick_Sekisan::Col_Bikou, "備考", T, 2200, "備　考"),
    });
    static const Column_Table wood({
        col(Pick_Zaiseki::Col_Zaishu, "材種", T, 2200, "材　種"),
        col(Pick_Zaiseki::Col_Toukyu, "等級", T, 1500, "等級"),
        col(Pick_Zaiseki::Col_Maruta, "丸太", C, 450, "丸太"),
        col(Pick_Zaiseki::Col_Atsu, "厚", N, 1200, "厚"),
        col(Pick_Zaiseki::Col_Haba, "幅", N, 1200, "幅"),
        col(Pick_Zaiseki::Col_Naga, "長", N, 1200, "長"),
        col(Pick_Zaiseki::Col_Zaiseki, "材積", N, 1400, "材積"),
        col(Pick_Zaiseki::Col_Shiire, "仕入原価", N, 1400, "仕入原価"),
        col(Pick_Zaiseki::Col_Genka1, "原価1", N, 1400, "原価1"),
        col(Pick_Zaiseki::Col_Genka2, "原価2", N, 1400, "原価2"),
        col(Pick_Zaiseki::Col_Genka3, "原価3", N, 1400, "原価3"),
        col(Pick_Zaiseki::Col_Bikou, "備考", T, 2200, "備　考"),
    });
    return timber ? wood : standard;
}

int Text_Length(bool timber, int c)
{
    // The flag must pick the layout and the schema's field list together, since column 3 is 規格・仕様
    // in one layout and 等級 in the other.
    return Edit_Table(timber).Text_Length(c, DBSchema::Master_Table(QString(), timber).Fields);
}

int Ime_Switch(bool timber, int c)
{
    // The columns with a switch are the ones Edit_Table() wraps in imeText(), so change both
    // together. No timber column uses switch 2.
    if (timber)
        return c == Edit_Zaiseki::Col_Zaishu ? 1 : c == Edit_Zaiseki::Col_Bikou ? 3 : 0;
    return c == Edit_Sekisan::Col_Meishou ? 1 : c == Edit_Sekisan::Col_Kikaku ? 2 : c == Edit_Sekisan::Col_Bikou ? 3 : 0;
}

} // namespace MastColumns
