// The two layouts of the detail-entry grid, declared once: detail lines
// (積算2) and timber-volume lines (材積1), column by column, with named
// column numbers for code and tests.
#pragma once

#include "ColumnTable.h"

namespace Main002Columns {

// Detail lines.
namespace Sekisan {
enum : int {
    Col_ID = 1, Col_Meishou = 2, Col_Kikaku = 3, Col_Tanni = 4, Col_Suuryou = 5, Col_Genka = 6,
    Col_Genka_Kingaku = 7, Col_Rieki_Ritu = 8, Col_Tanka = 9, Col_Uri_Tanka = 10, Col_Kingaku = 11,
    Col_Rieki = 12, Col_Shiire_Genka = 13, Col_Shiire_Kingaku = 14, Col_Saishuu_Ritu = 15,
    Col_Saishuu_Rieki = 16, Col_Bikou = 17, Col_Ko = 18, Col_Bunrui_1 = 19, Col_Bunrui_2 = 20,
    Col_Bunrui_3 = 21, Col_Sort_1 = 22, Cols = 28
};
}

// Timber-volume lines.
namespace Zaiseki {
enum : int {
    Col_ID = 1, Col_Zaishu = 2, Col_Toukyu = 3, Col_Maruta = 4, Col_Atsu = 5, Col_Haba = 6, Col_Naga = 7,
    Col_Zaiseki = 8, Col_Suuryou = 9, Col_Zaiseki_Goukei = 10, Col_Genka = 11, Col_Genka_Kingaku = 12,
    Col_Rieki_Ritu = 13, Col_Tanka = 14, Col_Uri_Tanka = 15, Col_Kingaku = 16, Col_Rieki = 17,
    Col_Shiire_Genka = 18, Col_Shiire_Kingaku = 19, Col_Saishuu_Ritu = 20, Col_Saishuu_Rieki = 21,
    Col_Bikou = 22, Col_Ko = 23, Col_Sort_1 = 24, Cols = 30
};
}

// The slots of the level's sums: 原価金額, 金額, 利益, 仕入原価金額, 最終利益.
enum : int { Sum_Genka_Kingaku = 0, Sum_Kingaku = 1, Sum_Rieki = 2, Sum_Shiire_Kingaku = 3, Sum_Saishuu_Rieki = 4 };

const GridWindow::Column_Table& Sekisan_Table();
const GridWindow::Column_Table& Zaiseki_Table();

// The most characters a text cell of the layout takes: its field's size in
// 積算2 or 材積1 (0 for a column that is not a text field).
int Text_Length(bool timber, int col);

} // namespace Main002Columns
