#include "CSVMoves.h"

#include "StagingRows.h"

#include "Main002Columns.h"

#include "grid/CellFormat.h"

namespace CSV_Moves {

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;
namespace W = Standard;

void textIf(const GridWindow::Cells& staged, int i, int from, Staging_Moves::Detail_Target& t, int row, int to)
{
    const QString text = staged.TextMatrix(i, from);
    if (!text.isEmpty())
        t.Set_Text(row, to, text);
}

// Writes the value when it is not 0; true then.
bool valueIf(double v, Staging_Moves::Detail_Target& t, int row, int to)
{
    if (v == 0)
        return false;
    t.Set_Text(row, to, Staging_Rows::Number_Text(v));
    return true;
}

} // namespace

double Value(const GridWindow::Cells& staged, int row, int col)
{
    const QString text = staged.TextMatrix(row, col);
    return text.isEmpty() ? 0.0 : ob::grid::cellValue(text);
}

Staging_Moves::Result Standard_Lines(const GridWindow::Cells& staged, int first, int last,
                                     Staging_Moves::Detail_Target& t)
{
    return Staging_Moves::Move_Block(first, last, t, [&](int i, int row) {
        textIf(staged, i, W::Col_Meishou, t, row, S::Col_Meishou);
        textIf(staged, i, W::Col_Kikaku, t, row, S::Col_Kikaku);
        textIf(staged, i, W::Col_Tanni, t, row, S::Col_Tanni);
        valueIf(Value(staged, i, W::Col_Genka), t, row, S::Col_Genka);
        const double price = Value(staged, i, W::Col_Tanka);
        if (valueIf(price, t, row, S::Col_Tanka))
            t.Set_Text(row, S::Col_Uri_Tanka, Staging_Rows::Number_Text(price));
        valueIf(Value(staged, i, W::Col_Shiire_Genka), t, row, S::Col_Shiire_Genka);
        textIf(staged, i, W::Col_Bikou, t, row, S::Col_Bikou);
        if (!valueIf(Value(staged, i, W::Col_Suuryou), t, row, S::Col_Suuryou))
            return;
        if (price == 0) {
            t.Calculate(row, S::Col_Suuryou);
            return;
        }
        // The unit price as typed: the rate and the cost amount from it, then
        // the amount, profit and purchase figures from the selling price.
        t.Calculate(row, S::Col_Tanka);
        t.Calculate(row, S::Col_Uri_Tanka);
        t.Calculate(row, S::Col_Shiire_Genka);
    });
}

Staging_Moves::Result Standard_As_Timber(const GridWindow::Cells& staged, int first, int last,
                                         Staging_Moves::Detail_Target& t)
{
    return Staging_Moves::Move_Block(first, last, t, [&](int i, int row) {
        textIf(staged, i, W::Col_Meishou, t, row, Z::Col_Zaishu);
        textIf(staged, i, W::Col_Bikou, t, row, Z::Col_Bikou);
    });
}

} // namespace CSV_Moves
