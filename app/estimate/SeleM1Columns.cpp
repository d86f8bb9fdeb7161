/*
 * Builds the column table of the estimate list, where Table() pairs each column number with its
 * query field, kind, width and caption, and col() fills in the flags that are the same for every
 * column.
 */
#include "SeleM1Columns.h"

namespace SeleM1Columns {

using GridWindow::Column;
using GridWindow::Kind;

namespace {

// The list is never typed into: every column is shown only.
Column col(int c, const char* field, Kind kind, int width, const char* caption)
{
    Column out;
    out.col = c;
    out.field = QString::fromUtf8(field);
    out.kind = kind;
    out.width = width;
    out.caption = QString::fromUtf8(caption);
    out.writable = false;
    out.stored = false;
    return out;
}

constexpr Kind T = Kind::Text, N = Kind::Number;

} // namespace

const GridWindow::Column_Table& Table()
{
    // Made on the first call and kept until the program ends, so callers may hold on to the
    // reference. A width of 0 keeps the estimate's key in the grid without showing it.
    static const GridWindow::Column_Table table({
        col(Col_Mitumori_No, "見積NO", N, 0, "RecNo"),
        col(Col_Kouji_No, "工事NO", N, 900, "見積番号"),
        col(Col_Sakusei_Bi, "見積作成日", T, 1000, "見積作成日"),
        col(Col_Kouji_Meishou, "工事名称", T, 3000, "見積件名"),
        col(Col_Genba, "現場地番", T, 3000, "現場地番又は納入場所"),
        col(Col_Kaisha, "会社名", T, 3000, "顧客・会社名"),
        col(Col_Kokyaku, "顧客名", T, 3000, "顧客・顧客名"),
        col(Col_Juusho, "住所", T, 3000, "顧客・住所"),
        col(Col_Denwa, "電話", T, 1800, "顧客・電話"),
        col(Col_Gaiyou, "工事概要", T, 3000, "概　　要"),
    });
    return table;
}

} // namespace SeleM1Columns
