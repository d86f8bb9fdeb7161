// The customer master's grid, declared once: the customer number in the
// hidden key column, then the nine text fields of 顧客 in the order of the
// header screen's slot boxes, with named column numbers for code and tests.
#pragma once

#include "ColumnTable.h"

namespace KKyaku1Columns {

enum : int {
    Col_No = 1,
    Col_Kaisha_Furigana = 2,
    Col_Kaisha = 3,
    Col_Kokyaku_Furigana = 4,
    Col_Kokyaku = 5,
    Col_Yuubin = 6,
    Col_Juusho = 7,
    Col_Denwa = 8,
    Col_FAX = 9,
    Col_Bikou = 10,
    Cols = 11,
    First_Field_Col = Col_Kaisha_Furigana,   // the column of the first of the nine fields
    Last_Col = Col_Bikou,
};

// The column of field k (0 to 8) of Kokyaku_Fields.
constexpr int Col_Of_Field(int k) { return First_Field_Col + k; }

// The width of the row-number column (twips).
constexpr int Row_Number_Width = 600;

const GridWindow::Column_Table& Table();

// The input-method mode of a header screen's box (3 closed, 4 hiragana, 6
// half-width katakana; 0 none) for a column's mode, and back.
int Ime_Mode_Number(GridWindow::Ime ime);
GridWindow::Ime Ime_Of_Mode_Number(int mode);

} // namespace KKyaku1Columns
