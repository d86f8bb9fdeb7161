/*
 * Backs the Cells interface twice: FlexCells passes its calls on to a grid control it does not
 * own, while DataCells works on a store it holds itself.
 */
#include "GridCells.h"

#include "grid/FlexGrid.h"

namespace GridWindow {

int FlexCells::Rows() const { return m_grid.Rows(); }
int FlexCells::Cols() const { return m_grid.Cols(); }
void FlexCells::SetRows(int n) { m_grid.SetRows(n); }
QString FlexCells::TextMatrix(int r, int c) const { return m_grid.TextMatrix(r, c); }
QStringView FlexCells::TextRef(int r, int c) const { return m_grid.TextRef(r, c); }
void Cells::SetRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts)
{
    // The shorter of the two lists sets how many cells are written.
    for (size_t i = 0; i < cols.size() && i < texts.size(); ++i) {
        SetTextMatrix(r, cols[i], texts[i]);
        // The texts count as taken, so each is emptied; the vector keeps its length and can be
        // filled again for the next row.
        texts[i] = QString();
    }
}

void FlexCells::SetTextMatrix(int r, int c, const QString& text) { m_grid.SetTextMatrix(r, c, text); }
void FlexCells::SetRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts)
{
    m_grid.SetRowTexts(r, cols, texts);
}
ob::grid::Check FlexCells::CellCheckedAt(int r, int c) const { return m_grid.CellCheckedAt(r, c); }
int FlexCells::ColWidth(int c) const { return m_grid.ColWidth(c); }

DataCells::DataCells(int rows, int cols)
{
    m_data.SetRows(rows);
    m_data.SetCols(cols);
}

int DataCells::ColWidth(int c) const
{
    const int w = m_data.column(c).widthTwips;
    // A negative width counts as 1000 twips, so only a width of 0 reads as hidden.
    return w < 0 ? 1000 : w;
}

} // namespace GridWindow
