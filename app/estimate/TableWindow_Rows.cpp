// The row commands of the two table windows: insert, delete, tidy, copy,
// cut, paste, sort, the row numbers and the window's place.
#include "TableWindow.h"

#include "GridWindow.h"
#include "Windows.h"

#include "forms/EventGuard.h"
#include "forms/Runtime.h"
#include "grid/FlexGrid.h"

#include <algorithm>

namespace {

// Column 4 holds this in a subtotal row of the program's grids.
constexpr int Subtotal_Mark = 99;
constexpr int Kind_Col = 4;

// The table's cells with the key column read as empty, for a copy that
// leaves the keys behind.
class Keyless_Cells final : public GridWindow::Cells {
public:
    explicit Keyless_Cells(GridWindow::Cells& cells) : m_cells(cells) {}
    int Rows() const override { return m_cells.Rows(); }
    int Cols() const override { return m_cells.Cols(); }
    void SetRows(int n) override { m_cells.SetRows(n); }
    QString TextMatrix(int r, int c) const override
    {
        // The key reads as empty through both readers, so it makes no difference which one the
        // copying code calls; the grid keeps its key, and writes pass through unchanged.
        return c == SheetTable::Col_ID ? QString() : m_cells.TextMatrix(r, c);
    }
    QStringView TextRef(int r, int c) const override
    {
        return c == SheetTable::Col_ID ? QStringView() : m_cells.TextRef(r, c);
    }
    void SetTextMatrix(int r, int c, const QString& text) override { m_cells.SetTextMatrix(r, c, text); }
    ob::grid::Check CellCheckedAt(int r, int c) const override { return m_cells.CellCheckedAt(r, c); }
    int ColWidth(int c) const override { return m_cells.ColWidth(c); }

private:
    GridWindow::Cells& m_cells;
};

} // namespace

void Table_Window::Reset_LineNo()
{
    SheetTable::Reset_LineNo(m_cells);
    ob::forms::DoEvents();
}

// Keeps m_baseRow on the row just above the three closing rows after count rows came in at first
// or, with a negative count, left from first on. 0 means no such block is known, and it stays 0
// here. With m_baseRow 10 the closing rows are 11 to 13: two rows inserted at 11 give 12, at 12
// they give 0, at 14 they change nothing.
void Table_Window::Rows_Moved(int first, int count)
{
    if (m_baseRow < 1 || count == 0)
        return;
    const int closingFirst = m_baseRow + 1, closingLast = m_baseRow + 3;
    if (count > 0) {
        if (first <= closingFirst)
            m_baseRow += count;
        else if (first <= closingLast)
            m_baseRow = 0;   // new rows between the closing rows
        return;
    }
    // count is negative here: first 4 and count -2 give last 5, so rows 4 and 5 went and an
    // m_baseRow of 10 becomes 8.
    const int last = first - count - 1;
    if (first <= closingLast && last >= closingFirst)
        m_baseRow = 0;   // a closing row is gone
    else if (last < closingFirst)
        m_baseRow += count;
}

void Table_Window::AddItem()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    const int row = g.Row(), col = g.Col();
    const int top = std::min(g.Row(), g.RowSel());
    const int n = std::abs(g.RowSel() - g.Row()) + 1;
    if (top < 1)
        return;
    for (int i = 0; i < n; ++i)
        g.AddItem(QStringLiteral(" "), top);
    Rows_Moved(top, n);
    if (m_table == SheetTable::Table::Mitumori1)
        ob::forms::DoEvents();
    if (m_busy != 1)
        Reset_LineNo();
    g.Select(row, col);
}

void Table_Window::RemoveItem()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    const int top = std::min(g.Row(), g.RowSel());
    const int n = std::abs(g.RowSel() - g.Row()) + 1;
    if (top < 1)
        return;
    const int rows = g.Rows();
    for (int i = 0; i < n; ++i)
        g.RemoveItem(top);
    // The count is the grid's size after less the size before, so it is negative and covers just
    // the rows that really went: 20 rows down to 17 give -3.
    Rows_Moved(top, g.Rows() - rows);
    ob::forms::DoEvents();
    Reset_LineNo();
}

// Removes the rows whose key reads below 1, walking down until 20 of them follow each other; a row
// with a key starts the count again. Rows past the end count too, so a short grid also ends the
// loop. Rows below a run of 20 are not looked at.
void Table_Window::Array()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    if (g.Rows() < 2)
        return;
    g.SetRow(1);
    int r = 1;
    for (int run = 0; run != 20; ++r) {
        if (r >= g.Rows()) {
            ++run;   // a row past the grid counts as removed
            continue;
        }
        if (SheetTable::Cell_Value(m_cells, r, SheetTable::Col_ID) < 1) {
            g.SetRowSel(r);
            RemoveItem();
            // The next row has moved up into r, so the step back cancels the loop's ++r: after row
            // 5 is removed, r is 4, the cursor goes to 5 and row 5 is looked at again.
            --r;
            ++run;
        } else {
            run = 0;
        }
        if (r + 1 < g.Rows())
            g.SetRow(r + 1);
    }
}

void Table_Window::Set_Clipboard(int Shori_flg)
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    const int r1 = std::min(g.Row(), g.RowSel()), r2 = std::max(g.Row(), g.RowSel());
    const int c1 = std::min(g.Col(), g.ColSel()), c2 = std::max(g.Col(), g.ColSel());
    QString text;
    if (Shori_flg == 1) {
        Keyless_Cells keyless(m_cells);
        text = GridWindow::Block_Text(keyless, r1, r2, c1, c2, false);
    } else if (Shori_flg == 2) {
        text = GridWindow::Block_Text(m_cells, r1, r2, c1, c2, true);
    }
    ob::forms::DoEvents();
    ob::forms::Clipboard::Clear();
    ob::forms::Clipboard::SetText(text);
}

void Table_Window::Get_Clipboard()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    const int top = std::min(g.Row(), g.RowSel());
    const int left = std::min(g.Col(), g.ColSel());
    const std::vector<QStringList> lines = GridWindow::Split_Clipboard(ob::forms::Clipboard::GetText());
    // Pasting adds no rows or columns: with 10 rows in the grid and the selection starting at row
    // 8, five lines fill rows 8 and 9 and the other three are dropped.
    for (int i = 0; i < int(lines.size()) && top + i < g.Rows(); ++i) {
        const QStringList& fields = lines[size_t(i)];
        for (int j = 0; j < fields.size() && left + j < g.Cols(); ++j)
            g.SetTextMatrix(top + i, left + j, fields[j]);
    }
}

void Table_Window::Sort_RTN(const QString& Shori_flg, int Sort_Key)
{
    (void)Sort_Key;
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    {
        const ob::forms::ScopedFlag<int> busy(m_busy);
        int last = Search_Last_Row();
        if (last <= 1)
            return;
        for (int r = last; r >= 1; --r)
            if (SheetTable::Cell_Value(m_cells, r, Kind_Col) == Subtotal_Mark) {
                // RemoveItem works on the selection, so the subtotal row is selected first. The
                // column is kept because g.Col() decides further down which column is sorted.
                g.Select(r, g.Col());
                RemoveItem();
                break;
            }
        last = Search_Last_Row();
        if (last <= 1)
            return;
        const bool ascending = Shori_flg == QLatin1String("a");
        if (ascending || Shori_flg == QLatin1String("d")) {
            const int c = g.Col();
            if (c <= SheetTable::Col_ID)
                return;
            // The row that Search_Last_Row returned stays out of the sort: with last 12, rows 1 to
            // 11 are ordered.
            g.Select(1, c, last - 1, c);
            g.SortRows(1, last - 1, c, c,
                       ascending ? ob::grid::SortSetting::GenericAscending : ob::grid::SortSetting::GenericDescending);
        }
    }
    Reset_LineNo();
}

void Table_Window::Table_Resize() { Windows::Place_Upper_Part(*this, 2, 3); }
