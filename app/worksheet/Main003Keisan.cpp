/*
 * Finds, sums and writes the worksheet's subtotal row on plain grid cells, with the columns taken
 * from a Sheet so that both layouts share the code. The marker Write_Subtotal_Row leaves is what
 * Find_Subtotal_Row looks for later.
 */
#include "Main003Keisan.h"

#include "GridWindow.h"

#include "grid/CellFormat.h"

Main003Keisan::Main003Keisan(GridWindow::Cells& cells) : m_lines(cells, Sekisan, Zaiseki, false) {}

namespace Main003Subtotal {

int Search_Last_Row(const GridWindow::Cells& cells) { return GridWindow::Search_Last_Row(cells, Main003Columns::Empty_Columns); }

int Find_Subtotal_Row(const GridWindow::Cells& cells, const Main003Columns::Sheet& sheet, int last)
{
    // last is exclusive: with last = 11 the search runs from row 10 up to row 1. Row 0 is the
    // header, so 0 can mean none.
    for (int r = std::min(last, cells.Rows()) - 1; r >= 1; --r)
        if (ob::grid::cellValue(cells.TextMatrix(r, sheet.group)) == 99)
            return r;
    return 0;
}

Decimal Cell_Quantity(const QString& text)
{
    Decimal d;
    if (text.isEmpty())
        return d;
    // Exact parsing comes first, so that quantities such as 0.1 add up without binary rounding;
    // other text goes through a double.
    if (Decimal::parse(text, d))
        return d;
    return Decimal::fromDouble(ob::grid::cellValue(text));
}

Sums Sum_Rows(const GridWindow::Cells& cells, const Main003Columns::Sheet& sheet, int r1, int r2, int skip)
{
    Sums s;
    for (int r = r1; r <= r2 && r < cells.Rows(); ++r) {
        if (r == skip)
            continue;
        s.Sum_Suuryou = s.Sum_Suuryou + Cell_Quantity(cells.TextMatrix(r, sheet.quantity));
        for (int k = 0; k < 5; ++k)
            s.Amounts[size_t(k)] += Main002Keisan::Cell_Money(cells.TextMatrix(r, sheet.sums[k]));
    }
    return s;
}

void Write_Subtotal_Row(GridWindow::Cells& cells, const Main003Columns::Sheet& sheet, int r, const Sums& sums)
{
    cells.SetTextMatrix(r, sheet.label, Main003Columns::Subtotal_Label);
    cells.SetTextMatrix(r, sheet.quantity, sums.Sum_Suuryou.toString());
    for (int k = 0; k < 5; ++k)
        cells.SetTextMatrix(r, sheet.sums[k], sums.Amounts[size_t(k)].toString());
    cells.SetTextMatrix(r, sheet.group, Main003Columns::Subtotal_Marker);
}

} // namespace Main003Subtotal
