// The cells of a window's grid as plain code sees them: texts, check boxes
// and column widths, behind one small interface, so that the calculations
// and scans of the grid windows run on the window's grid and, in tests and
// tools, on a grid without a screen.
#pragma once

#include "grid/GridData.h"

#include <QString>

#include <vector>

namespace ob::grid {
class FlexGrid;
}

namespace GridWindow {

class Cells {
public:
    virtual ~Cells() = default;
    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    // Grows or cuts the row count; cells of the rows kept stay.
    virtual void SetRows(int n) = 0;
    virtual QString TextMatrix(int r, int c) const = 0;
    // The same text where the cells hold it, for reading many cells without
    // a copy; valid until the next write to the cells or rows.
    virtual QStringView TextRef(int r, int c) const = 0;
    virtual void SetTextMatrix(int r, int c, const QString& text) = 0;
    // Row r's texts written at once, texts[i] into column cols[i], taken
    // from texts: the same as SetTextMatrix of each, for filling many rows.
    virtual void SetRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts);
    virtual ob::grid::Check CellCheckedAt(int r, int c) const = 0;
    // Twips; 0 hides the column.
    virtual int ColWidth(int c) const = 0;
};

// The cells of a grid control on screen.
class FlexCells final : public Cells {
public:
    explicit FlexCells(ob::grid::FlexGrid& grid) : m_grid(grid) {}
    int Rows() const override;
    int Cols() const override;
    void SetRows(int n) override;
    QString TextMatrix(int r, int c) const override;
    QStringView TextRef(int r, int c) const override;
    void SetTextMatrix(int r, int c, const QString& text) override;
    void SetRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts) override;
    ob::grid::Check CellCheckedAt(int r, int c) const override;
    int ColWidth(int c) const override;
    ob::grid::FlexGrid& grid() const { return m_grid; }

private:
    ob::grid::FlexGrid& m_grid;
};

// Cells without a screen: a sparse cell store with column widths.
class DataCells final : public Cells {
public:
    DataCells(int rows, int cols);
    int Rows() const override { return m_data.Rows(); }
    int Cols() const override { return m_data.Cols(); }
    void SetRows(int n) override { m_data.SetRows(n); }
    QString TextMatrix(int r, int c) const override { return m_data.text(r, c); }
    QStringView TextRef(int r, int c) const override { return m_data.textRef(r, c); }
    void SetTextMatrix(int r, int c, const QString& text) override { m_data.setText(r, c, text); }
    void SetRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts) override
    {
        m_data.setRowTexts(r, cols, texts);
    }
    ob::grid::Check CellCheckedAt(int r, int c) const override { return m_data.check(r, c); }
    int ColWidth(int c) const override;
    void SetColWidth(int c, int twips) { m_data.column(c).widthTwips = twips; }
    void SetCellChecked(int r, int c, ob::grid::Check v) { m_data.setCheck(r, c, v); }
    ob::grid::GridData& data() { return m_data; }

private:
    ob::grid::GridData m_data;
};

} // namespace GridWindow
