/*
 * Shows a GridData to Qt's views without keeping cells of its own: each value a view asks for is
 * looked up in the grid at shifted coordinates. Changes of size go through the model, which wraps
 * the change to the data in the matching begin and end calls so that views keep up. A user's edit
 * travels the other way, out through onUserEdit, and is not stored here.
 */
#include "grid/GridModel.h"

#include "grid/CellFormat.h"

namespace ob::grid {

// Only a reference is kept, so the grid must outlive the model.
GridModel::GridModel(GridData& data, QObject* parent) : QAbstractTableModel(parent), m_data(data) {}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, and a grid of no rows gives 0 rather than -1.
    return parent.isValid() ? 0 : std::max(m_data.Rows() - 1, 0);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(m_data.Cols() - 1, 0);
}

Qt::Alignment GridModel::qtAlign(int s, bool number)
{
    if (s < 0 || s > 8)
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The settings run top to bottom within left, centre and right: 7 gives h[2] and v[1], right
    // and centred vertically.
    return h[s / 3] | v[s % 3];
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const int r = index.row() + 1, c = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return formatCell(m_data.text(r, c), m_data.column(c).format);
    case Qt::EditRole:
        return m_data.text(r, c);
    case Qt::TextAlignmentRole: {
        const CellExtra e = m_data.extra(r, c);
        const int a = e.align >= 0 ? e.align : m_data.column(c).align;
        // The stored text, not the formatted one, decides whether the cell counts as a number.
        return int(qtAlign(a, cellNumber(m_data.text(r, c)).has_value()));
    }
    case Qt::BackgroundRole: {
        const CellExtra e = m_data.extra(r, c);
        if (e.back.isValid())
            return e.back;
        // r counts the fixed row, so the first data row is 1 and keeps backColor; the second takes
        // the alternate.
        if (backColorAlternate.isValid() && r % 2 == 0)
            return backColorAlternate;
        return backColor;
    }
    case Qt::CheckStateRole: {
        switch (m_data.check(r, c)) {
        case Check::None: return {};
        case Check::Checked: return Qt::Checked;
        case Check::Unchecked: return Qt::Unchecked;
        case Check::Grayed: return Qt::PartiallyChecked;
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    const int r = o == Qt::Horizontal ? 0 : section + 1;
    const int c = o == Qt::Horizontal ? section + 1 : 0;
    if (!m_data.valid(r, c))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_data.text(r, c);
    case Qt::TextAlignmentRole: {
        const ColumnProps& p = m_data.column(c);
        const CellExtra e = m_data.extra(r, c);
        const int a = e.align >= 0 ? e.align : p.fixedAlign >= 0 ? p.fixedAlign : p.align;
        // With false, AlignGeneral puts a header left even when its text is a number.
        return int(qtAlign(a, false));
    }
    case Qt::BackgroundRole:
        return backColorFixed.isValid() ? QVariant(backColorFixed) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // No cell is written and no dataChanged is sent here, and the edit counts as accepted even
    // with no handler set.
    if (onUserEdit)
        onUserEdit(index.row() + 1, index.column() + 1, value.toString());
    return true;
}

void GridModel::setRows(int n)
{
    // Going from 5 grid rows to 3 takes the model from 4 rows to 2 and removes model rows 2 and 3.
    const int before = rowCount(), after = std::max(n - 1, 0);
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_data.SetRows(n);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_data.SetRows(n);
        endInsertRows();
    } else {
        // The grid's count can change while the model's does not, as from 0 rows to 1.
        m_data.SetRows(n);
    }
}

void GridModel::setCols(int n)
{
    const int before = columnCount(), after = std::max(n - 1, 0);
    if (after < before) {
        beginRemoveColumns({}, after, before - 1);
        m_data.SetCols(n);
        endRemoveColumns();
    } else if (after > before) {
        beginInsertColumns({}, before, after - 1);
        m_data.SetCols(n);
        endInsertColumns();
    } else {
        m_data.SetCols(n);
    }
}

void GridModel::insertRow(int at)
{
    at = std::clamp(at, 1, m_data.Rows());
    beginInsertRows({}, at - 1, at - 1);
    m_data.insertRow(at);
    endInsertRows();
}

void GridModel::removeRow(int at)
{
    removeGridRows(at, at);
}

void GridModel::removeGridRows(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, m_data.Rows() - 1);
    // Asking for row 0 alone ends here, since first becomes 1; Qt's begin call must not get an
    // empty range.
    if (first > last)
        return;
    beginRemoveRows({}, first - 1, last - 1);
    m_data.removeRows(first, last - first + 1);
    endRemoveRows();
}

} // namespace ob::grid
