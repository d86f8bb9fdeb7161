// Column numbers of the staging grids of the timber and master paths
// (row 0 the headers, column 0 the row numbers, column 1 "RecNo" unused,
// six hidden sort columns after the last visible one).
#pragma once

namespace Staged_Columns {

// Work3: timber lines for the estimate.
namespace Work3 {
enum : int {
    Col_Zaishu = 2, Col_Toukyu = 3, Col_Maruta = 4, Col_Atsu = 5, Col_Haba = 6, Col_Naga = 7, Col_Suuryou = 8,
    Col_Genka = 9, Col_Tanka = 10, Col_Shiire = 11, Col_Bikou = 12, Col_Sort_1 = 13, Cols = 19
};
}

// Work4: standard lines for a master.
namespace Work4 {
enum : int {
    Col_Meishou = 2, Col_Kikaku = 3, Col_Tanni = 4, Col_Shiire = 5, Col_Genka1 = 6, Col_Genka2 = 7, Col_Genka3 = 8,
    Col_Bikou = 9, Col_Sort_1 = 10, Cols = 16
};
}

// Work5: timber lines for a master.
namespace Work5 {
enum : int {
    Col_Zaishu = 2, Col_Toukyu = 3, Col_Maruta = 4, Col_Atsu = 5, Col_Haba = 6, Col_Naga = 7, Col_Shiire = 8,
    Col_Genka1 = 9, Col_Genka2 = 10, Col_Genka3 = 11, Col_Bikou = 12, Col_Sort_1 = 13, Cols = 19
};
}

} // namespace Staged_Columns
