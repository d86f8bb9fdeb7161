/*
 * Carries out the grid-window commands on one grid. The free functions test for empty rows and
 * turn cells into clipboard text and back. Contract applies them to the selected block, with
 * Params for the column limits and Hooks for what differs between windows, such as deleting the
 * record behind a row. Row 0 is the header and column 0 shows the row number, so numbers are
 * written anew after rows move. Search_Last_Row answers the row behind the last used one, and
 * callers subtract 1 to reach the row itself.
 */
#include "GridWindow.h"

#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "grid/FlexGrid.h"
#include "runtime/text.h"

#include <algorithm>

namespace GridWindow {

using ob::forms::Buttons;
using ob::forms::MsgBox;

// Without empty-row columns no row counts as empty. The texts are not trimmed, so a single space
// makes a row used.
bool Row_Is_Empty(const Cells& cells, int r, const std::vector<int>& emptyColumns)
{
    if (emptyColumns.empty())
        return false;
    for (int c : emptyColumns)
        if (!cells.TextRef(r, c).isEmpty())
            return false;
    return true;
}

// Scans from the bottom, so empty rows between used ones are counted in. With row 7 the last
// filled the answer is 8, with none filled 1, and without empty-row columns the grid's row count.
int Search_Last_Row(const Cells& cells, const std::vector<int>& emptyColumns)
{
    if (emptyColumns.empty())
        return cells.Rows();
    for (int r = cells.Rows() - 1; r >= 1; --r)
        if (!Row_Is_Empty(cells, r, emptyColumns))
            return r + 1;
    return 1;
}

// The bounds are inclusive, and the last line gets its CR LF too. Texts are trimmed on the way
// out, and a cut empties each cell right after reading it, hidden columns within the block
// included.
QString Block_Text(Cells& cells, int row1, int row2, int col1, int col2, bool cut)
{
    QString out;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            if (c > col1)
                out += u'\t';
            out += ob::rt::Trim(cells.TextMatrix(r, c));
            if (cut)
                cells.SetTextMatrix(r, c, QString());
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

std::vector<QStringList> Split_Clipboard(const QString& text)
{
    std::vector<QStringList> lines;
    qsizetype from = 0;
    // Rows end in CR LF or, as other programs here put them, a bare LF.
    while (from < text.size()) {
        qsizetype end = text.indexOf(u'\n', from);
        const bool last = end < 0;
        if (last)
            end = text.size();
        QString line = text.mid(from, end - from);
        // A last line without a line end loses one trailing tab: "a" and a tab give one field, not
        // two, so a paste does not blank the next cell.
        if (line.endsWith(u'\r'))
            line.chop(1);
        else if (last && line.endsWith(u'\t'))
            line.chop(1);   // the text's last character
        lines.push_back(line.split(u'\t'));
        // A line end that closes the text stops the loop here, so it adds no empty line.
        from = last ? text.size() : end + 1;
    }
    return lines;
}

// ---------------------------------------------------------------------------

struct Contract::Busy {
    // Raises the window's busy flag for one scope and then puts back the value it had, so that
    // nested use does not clear an outer one. Without a flag it does nothing.
    explicit Busy(int* f) : flag(f), old(f ? *f : 0) { if (flag) *flag = 1; }
    ~Busy() { if (flag) *flag = old; }
    int* flag;
    int old;
};

Contract::Contract(ob::grid::FlexGrid& grid, Params params, Hooks hooks)
    : m_grid(grid), m_params(std::move(params)), m_hooks(std::move(hooks))
{
}

void Contract::Search_Last_Row(int& Last_Row) const { Last_Row = Search_Last_Row(); }

int Contract::Search_Last_Row() const
{
    FlexCells cells(m_grid);
    return GridWindow::Search_Last_Row(cells, m_params.emptyColumns);
}

void Contract::Renumber()
{
    // A window's own numbering replaces the plain one completely.
    if (m_hooks.renumber) {
        m_hooks.renumber();
        return;
    }
    m_grid.SetTextMatrix(0, 0, QString());
    for (int r = 1; r < m_grid.Rows(); ++r)
        m_grid.SetTextMatrix(r, 0, QString::number(r));
}

void Contract::Move_First_Row()
{
    if (m_grid.Rows() < 2)
        return;
    m_grid.Select(1, m_params.cursorColumn);
    m_grid.ShowCell(1, m_params.cursorColumn);
}

void Contract::Move_Last_Row()
{
    const int last = Search_Last_Row();
    if (last < 2)
        return;
    m_grid.Select(last - 1, m_params.cursorColumn);
    m_grid.ShowCell(last - 1, m_params.cursorColumn);
}

void Contract::AddItem()
{
    // The block's top row, whichever way the selection was made.
    const int R = std::min(m_grid.Row(), m_grid.RowSel()), S = std::max(m_grid.Row(), m_grid.RowSel());
    const int C = m_grid.Col();
    if (R < 1)
        return;
    // As many rows go in as are selected: with rows 3 to 5 selected, three new ones become rows 3
    // to 5 and the old ones move down to 6 to 8.
    const int k = std::abs(S - R) + 1;
    for (int i = 0; i < k; ++i)
        m_grid.AddItem(QString(), R);
    Renumber();
    if (m_hooks.initRows)
        m_hooks.initRows(R, R + k - 1);
    m_grid.Select(R, C);
}

void Contract::RemoveItem()
{
    const int T = std::min(m_grid.Row(), m_grid.RowSel());
    const int k = std::abs(m_grid.RowSel() - m_grid.Row()) + 1;
    if (T < 1)
        return;
    int at = T;   // the next selected row: kept rows stay above it
    for (int i = 0; i < k && at < m_grid.Rows(); ++i) {
        // Asked while the row is still on the grid, since the hook may read its key there. After a
        // removal the next row moves up into `at`. With rows 3 to 5 selected and 3 kept, `at` goes
        // to 4 and both other rows are removed from there. Stopped leaves the rest in place.
        const Deletion d = m_hooks.deleteRecord ? m_hooks.deleteRecord(at) : Deletion::Removed;
        if (d == Deletion::Stopped)
            break;
        if (d == Deletion::Kept) {
            ++at;
            continue;
        }
        m_grid.RemoveItem(at);
    }
    Renumber();
    if (m_hooks.afterRemove)
        m_hooks.afterRemove();
}

void Contract::Set_Clipboard(int Shori_flg)
{
    int r1 = std::min(m_grid.Row(), m_grid.RowSel()), r2 = std::max(m_grid.Row(), m_grid.RowSel());
    int c1 = std::min(m_grid.Col(), m_grid.ColSel()), c2 = std::max(m_grid.Col(), m_grid.ColSel());
    if (r1 < 1)
        r1 = 1;
    if (r2 < r1)
        return;
    // Keeps the columns left of the data out of the clipboard. With a first data column of 2, a
    // selection of columns 0 to 4 copies 2 to 4, and one of 0 to 1 gets the message.
    if (c1 < m_params.firstDataColumn) {
        c1 = m_params.firstDataColumn;
        if (c1 > c2) {
            MsgBox(Msg_Invalid_Block, Buttons::OK, QString());
            return;
        }
    }
    const bool cut = Shori_flg == 2;
    // Must be asked before Block_Text, which already empties the cells of a cut.
    if (m_hooks.refuseCopy && m_hooks.refuseCopy(r1, r2, c1, c2, cut))
        return;
    QString text;
    {
        // The inner scope lowers the flag again before afterCut runs.
        Busy busy(m_hooks.busyFlag);
        FlexCells cells(m_grid);
        text = Block_Text(cells, r1, r2, c1, c2, cut);
    }
    ob::forms::Clipboard::Clear();
    ob::forms::Clipboard::SetText(text);
    if (cut && m_hooks.afterCut)
        m_hooks.afterCut(r1, r2, c1, c2);
}

void Contract::Get_Clipboard()
{
    // Only the top left corner of the selection counts; the size of the paste comes from the
    // clipboard.
    const int top = std::max(1, std::min(m_grid.Row(), m_grid.RowSel()));
    const int left = std::max(m_params.firstDataColumn, std::min(m_grid.Col(), m_grid.ColSel()));
    const std::vector<QStringList> lines = Split_Clipboard(ob::forms::Clipboard::GetText());
    if (lines.empty())
        return;
    const int bottom = top + int(lines.size()) - 1;
    // Checked before the first cell is written, so a paste too long changes nothing. Three lines
    // from row 99 would end at row 101, one past the last row of a 101-row grid. Fields beyond the
    // last column are just dropped.
    if (bottom > m_grid.Rows() - 1) {
        MsgBox(Msg_Paste_Beyond, Buttons::OK, Msg_Title);
        return;
    }
    if (m_hooks.refusePaste && m_hooks.refusePaste(top, bottom, left))
        return;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QStringList& fields = lines[size_t(i)];
        for (int j = 0; j < fields.size(); ++j) {
            // A skipped column still uses up its field, so the later fields stay under their own
            // columns; Block_Text copies hidden columns as well.
            const int c = left + j;
            if (c > m_grid.Cols() - 1)
                break;
            // Hidden columns (keys, row kinds, sort keys) belong to the
            // program, as the computed ones do.
            if (m_grid.ColWidth(c) == 0 || (m_hooks.pasteSkipsColumn && m_hooks.pasteSkipsColumn(c)))
                continue;
            QString field = fields[j];
            // The hook may change the text before it is stored, or turn it down and leave the cell
            // as it was.
            if (m_hooks.pasteField && !m_hooks.pasteField(top + i, c, field))
                continue;
            m_grid.SetTextMatrix(top + i, c, field);
            if (m_hooks.afterPasteCell)
                m_hooks.afterPasteCell(top + i, c);
        }
    }
    for (int r = top; r <= bottom && r < m_grid.Rows(); ++r)
        m_grid.SetTextMatrix(r, 0, QString::number(r));
}

void Contract::Array()
{
    const int last = Search_Last_Row();
    {
        Busy busy(m_hooks.busyFlag);
        FlexCells cells(m_grid);
        // The empty rows among the used rows, then the twenty empty rows
        // behind them, each through the delete routine.
        int usedEnd = last;              // first row behind the used rows
        int r = 1;
        while (r < usedEnd && r < m_grid.Rows()) {
            if (Row_Is_Empty(cells, r, m_params.emptyColumns)) {
                // RemoveItem works on the selection, so the one row is selected first.
                m_grid.Select(r, m_grid.Col(), r, m_grid.Col());
                RemoveItem();
                // The next row has moved up into r, so r stays. With rows 1 to 5 used, 2 and 4
                // empty and both removed, usedEnd goes from 6 to 4 and rows 1 to 3 remain.
                --usedEnd;
            } else {
                ++r;
            }
        }
        for (int n = 0; n < 20 && usedEnd < m_grid.Rows(); ++n) {
            m_grid.Select(usedEnd, m_grid.Col(), usedEnd, m_grid.Col());
            RemoveItem();
        }
        // Falls back to row 0 when only the header is left.
        m_grid.Select(std::min(1, m_grid.Rows() - 1), m_grid.Col());
    }
    Renumber();
}

bool Contract::Sort_RTN(const QString& Shori_flg, int Sort_Key)
{
    using ob::grid::SortSetting;
    // A cell being edited is stored, and checked, before its row moves.
    m_grid.FinishEdit();
    Busy busy(m_hooks.busyFlag);
    if (Shori_flg == QLatin1String("a") || Shori_flg == QLatin1String("d")) {
        const int c = m_grid.Col();
        if (c < m_params.firstSortableColumn)
            return false;
        const int last = Search_Last_Row();
        if (last <= 1)
            return false;
        // Sorts the used rows only, so the empty ones behind them stay at the bottom.
        m_grid.SortRows(1, last - 1, c, c,
                        Shori_flg == QLatin1String("a") ? SortSetting::GenericAscending : SortSetting::GenericDescending);
        m_grid.Select(1, c);
    } else if (Shori_flg == QLatin1String("aa") || Shori_flg == QLatin1String("dd")) {
        // A sortKeyColumn of 0 or less means the window has no sort-key columns.
        if (m_params.sortKeyColumn <= 0 || Sort_Key < 1)
            return false;
        const int last = Search_Last_Row();
        if (last <= 1)
            return false;
        const int c1 = m_params.sortKeyColumn;
        // Sort_Key is the number of key columns to sort by: 3 from column 20 sorts by columns 20
        // to 22, cut off at the grid's last column.
        const int c2 = std::min(c1 + Sort_Key - 1, m_grid.Cols() - 1);
        m_grid.SortRows(1, last - 1, c1, c2,
                        Shori_flg == QLatin1String("aa") ? SortSetting::GenericAscending : SortSetting::GenericDescending);
        m_grid.Select(1, 1);
    }
    // Lowered early so that a renumber hook runs with the flag at 0; on return `busy` puts the
    // former value back.
    if (m_hooks.busyFlag)
        *m_hooks.busyFlag = 0;
    Renumber();
    return true;
}

} // namespace GridWindow
