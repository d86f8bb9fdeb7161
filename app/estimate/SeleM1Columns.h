// The estimate list's grid, declared once: one column per field of the list
// query (the estimate header with its first customer), the estimate's key
// hidden in column 1, with named column numbers for code and tests.
#pragma once

#include "ColumnTable.h"

namespace SeleM1Columns {

enum : int {
    Col_Mitumori_No = 1,
    Col_Kouji_No = 2,
    Col_Sakusei_Bi = 3,
    Col_Kouji_Meishou = 4,
    Col_Genba = 5,
    Col_Kaisha = 6,
    Col_Kokyaku = 7,
    Col_Juusho = 8,
    Col_Denwa = 9,
    Col_Gaiyou = 10,
    Cols = 11,
    First_Text_Col = Col_Sakusei_Bi,   // the columns from here on show their field's text as it is
};

// The width of the row-number column (twips).
constexpr int Row_Number_Width = 600;

const GridWindow::Column_Table& Table();

} // namespace SeleM1Columns
