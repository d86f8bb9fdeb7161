// The grid layouts of the unit-price masters, declared once as column
// tables: the master editor's standard (16 columns) and timber (20 columns)
// layouts and the master picker's standard (9) and timber (13) layouts,
// with named column numbers for code and tests.
#pragma once

#include "ColumnTable.h"

namespace MastColumns {

// Master editor, standard master.
namespace Edit_Sekisan {
enum : int {
    Col_ID = 1, Col_Meishou = 2, Col_Kikaku = 3, Col_Tanni = 4, Col_Shiire = 5, Col_Genka1 = 6, Col_Genka2 = 7,
    Col_Genka3 = 8, Col_Bikou = 9, Col_Sort_1 = 10, Cols = 16
};
}
// Master editor, timber master.
namespace Edit_Zaiseki {
enum : int {
    Col_ID = 1, Col_Zaishu = 2, Col_Toukyu = 3, Col_Maruta = 4, Col_Atsu = 5, Col_Haba = 6, Col_Naga = 7,
    Col_Zaiseki = 8, Col_Shiire = 9, Col_Genka1 = 10, Col_Genka2 = 11, Col_Genka3 = 12, Col_Bikou = 13,
    Col_Sort_1 = 14, Cols = 20
};
}
// Master picker, standard master (no key column).
namespace Pick_Sekisan {
enum : int {
    Col_Meishou = 1, Col_Kikaku = 2, Col_Tanni = 3, Col_Shiire = 4, Col_Genka1 = 5, Col_Genka2 = 6, Col_Genka3 = 7,
    Col_Bikou = 8, Cols = 9
};
}
// Master picker, timber master.
namespace Pick_Zaiseki {
enum : int {
    Col_Zaishu = 1, Col_Toukyu = 2, Col_Maruta = 3, Col_Atsu = 4, Col_Haba = 5, Col_Naga = 6, Col_Zaiseki = 7,
    Col_Shiire = 8, Col_Genka1 = 9, Col_Genka2 = 10, Col_Genka3 = 11, Col_Bikou = 12, Cols = 13
};
}

const GridWindow::Column_Table& Edit_Table(bool timber);
const GridWindow::Column_Table& Pick_Table(bool timber);

// The most characters a text cell of the editor's layout takes: its field's
// size (0 for a column that is not a text field).
int Text_Length(bool timber, int col);
// Which input-method switch (IME_OFF_FLG1 to 3) rules an editor column: 1
// names and species, 2 規格・仕様, 3 remarks, 0 none.
int Ime_Switch(bool timber, int col);

} // namespace MastColumns
