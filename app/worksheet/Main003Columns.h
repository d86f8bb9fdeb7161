// The worksheet's two grid layouts, declared once: detail lines (積算2, 28
// columns) and timber-volume lines (材積1, 30 columns). The column numbers
// are those of the detail-entry grid, except that the worksheet keeps its
// subtotal marker where the detail grid keeps 子: the hidden Group column.
#pragma once

#include "ColumnTable.h"
#include "Main002Columns.h"

#include <QString>

#include <vector>

namespace Main003Columns {

namespace Sekisan {
using namespace Main002Columns::Sekisan;
enum : int { Col_Group = 18, Col_Last_Centred = 24 };
}
namespace Zaiseki {
using namespace Main002Columns::Zaiseki;
enum : int { Col_Group = 23, Col_Last_Centred = 26 };
}

// The name of a line in both layouts (名称, 材種): where the cursor stands
// when the worksheet opens, as in the detail grid.
inline constexpr int Name_Column = Sekisan::Col_Meishou;
static_assert(int(Zaiseki::Col_Zaishu) == Name_Column);

// The rows of a worksheet hold 8000 lines below the header row.
constexpr int Grid_Rows = 8001;
// The value of the Group column that marks the subtotal row.
inline const QString Subtotal_Marker = QStringLiteral("99");
inline const QString Subtotal_Label = QStringLiteral("***** 小　計 *****");

const GridWindow::Column_Table& Sekisan_Table();
const GridWindow::Column_Table& Zaiseki_Table();
const GridWindow::Column_Table& Table(bool timber);

// The captions of the price columns on the list-price base, by column.
QString List_Price_Caption(bool timber, int col);

// The columns of a layout by their role in the worksheet's routines.
struct Sheet {
    bool timber;
    int cols;
    int label;                 // the subtotal label's column
    int quantity;              // 数量
    int sums[5];               // 原価金額, 売金額, 利益, 仕入原価金額, 最終利益
    int group;                 // the subtotal marker
    int firstSort;             // ソート_1
    int listColumn;            // the drop-down list column (単位 or 等級)
    int sellPrice, purchase;   // 売単価, 仕入原価: the calculator takes them while shown
    std::vector<int> checkColumns;
    std::vector<int> textColumns;   // copied as text from the detail-entry grid
    std::vector<int> numberColumns; // copied as numbers
    std::vector<int> calculatorColumns;
};
const Sheet& Sheet_Of(bool timber);

// The columns whose texts all empty make a row empty, in both layouts.
inline const std::vector<int> Empty_Columns{2, 3};

} // namespace Main003Columns
