// The worksheet's calculations, as plain code on the grid's cells: the line
// calculations of a detail or timber row after one of its cells changed
// (the detail-entry screen's steps on the worksheet's columns, moving
// nothing but the row), the subtotal of the rows and its row, and the end of
// the used rows. The window hands in its grid; tests a grid without a screen.
#pragma once

#include "GridCells.h"
#include "Main002Keisan.h"
#include "Main003Columns.h"

#include "runtime/decimal.h"
#include "runtime/money.h"

#include <array>

namespace Main003Layouts {

// A layout of the detail-entry screen as the worksheet calculates on it:
// the column of 子 holds the subtotal marker there, and the cost-base rate
// messages are the worksheet's own.
constexpr Main002Keisan::Layout Worksheet(Main002Keisan::Layout L, QStringView typedPriceRangeMsg)
{
    L.ko = -1;
    L.unitRangeMsg = u"利益率は -100% から 100% 未満で入力して下さい。";
    L.typedPriceRangeMsg = typedPriceRangeMsg;
    return L;
}

} // namespace Main003Layouts

class Main003Keisan {
public:
    using Money = ob::rt::Money;

    // The worksheet's columns and messages for the line calculations.
    static constexpr Main002Keisan::Layout Sekisan =
        Main003Layouts::Worksheet(Main002Keisan::Sekisan, u"利益率は -100% から 100% 未満で入力して下さい。");
    static constexpr Main002Keisan::Layout Zaiseki =
        Main003Layouts::Worksheet(Main002Keisan::Zaiseki, u"利益率は -100% から 100% で入力して下さい。");

    explicit Main003Keisan(GridWindow::Cells& cells);

    // Row Row after an edit of column Col (a rate out of range is told and
    // taken as 0; a figure too large is told and the edit taken out).
    // With what the cell held before the edit, a figure too large gives the
    // cell back its text and leaves the line as it was.
    void Sekisan_Keisan_RTN(int Row, int Col, const Main002Keisan::Edit_Before* before = nullptr)
    {
        m_lines.Sekisan_Keisan(Row, Col, before);
    }
    void Zaiseki_Keisan_RTN(int Row, int Col, const Main002Keisan::Edit_Before* before = nullptr)
    {
        m_lines.Zaiseki_Keisan(Row, Col, before);
    }
    static void Uri_Tanka_Marume_RTN(Money Price, Money& Result) { Main002Keisan::Uritanka_Marume_RTN(Price, Result); }

private:
    Main002Keisan m_lines;
};

namespace Main003Subtotal {

using ob::rt::Decimal;
using ob::rt::Money;

// The values of the subtotal row: the quantities summed exactly and the five
// amounts (原価金額, 売金額, 利益, 仕入原価金額, 最終利益).
struct Sums {
    Decimal Sum_Suuryou;
    std::array<Money, 5> Amounts{};   // in the order of Sheet::sums
    Money Sum_GenkaKingaku() const { return Amounts[0]; }
    Money Sum_Kingaku() const { return Amounts[1]; }
    Money Sum_Rieki() const { return Amounts[2]; }
    Money Sum_ShiireKingaku() const { return Amounts[3]; }
    Money Sum_SaishuRieki() const { return Amounts[4]; }
};

// The first row behind the used rows: the last row with text in column 2 or
// 3, plus one; 1 for a worksheet without lines. Rows below a gap count.
int Search_Last_Row(const GridWindow::Cells& cells);

// The subtotal row among rows 1 .. last - 1: the bottom-most row whose Group
// column reads 99; 0 when there is none.
int Find_Subtotal_Row(const GridWindow::Cells& cells, const Main003Columns::Sheet& sheet, int last);

// The sums of rows r1 .. r2, leaving out row `skip`. A sum beyond the money
// range raises the runtime's overflow error.
Sums Sum_Rows(const GridWindow::Cells& cells, const Main003Columns::Sheet& sheet, int r1, int r2, int skip = 0);

// Writes the subtotal row into row r: the label, the six sums and the marker.
void Write_Subtotal_Row(GridWindow::Cells& cells, const Main003Columns::Sheet& sheet, int r, const Sums& sums);

// The quantity a cell holds, exactly when it is plain number text.
Decimal Cell_Quantity(const QString& text);

} // namespace Main003Subtotal
