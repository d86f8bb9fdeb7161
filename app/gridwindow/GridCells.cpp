#include "GridCells.h"

#include "grid/FlexGrid.h"

namespace GridWindow {

int FlexCells::Rows() const { return m_grid.Rows(); }
int FlexCells::Cols() const { return m_grid.Cols(); }
void FlexCells::SetRows(int n) { m_grid.SetRows(n); }
QString FlexCells::TextMatrix(int r, int c) const { return m_grid.TextMatrix(r, c); }
const QString& FlexCells::TextRef(int r, int c) const { return m_grid.TextRef(r, c); }
void FlexCells::SetTextMatrix(int r, int c, const QString& text) { m_grid.SetTextMatrix(r, c, text); }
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
    return w < 0 ? 1000 : w;
}

} // namespace GridWindow
