// The plainest table model for the anchors that show rows of texts in a
// QTableView: a vector of rows, each a list of texts, shown as they stand.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace benchsupport {

class Text_Rows final : public QAbstractTableModel {
public:
    using Row = std::vector<QString>;

    explicit Text_Rows(int cols) : m_cols(cols) {}
    int rowCount(const QModelIndex& = {}) const override { return int(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return m_cols; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const Row& r = rows[size_t(i.row())];
        return size_t(i.column()) < r.size() ? QVariant(r[size_t(i.column())]) : QVariant();
    }
    // The rows given instead of those shown.
    void Reset(std::vector<Row> now)
    {
        beginResetModel();
        rows = std::move(now);
        endResetModel();
    }
    void Insert_Row(int at)
    {
        beginInsertRows({}, at, at);
        rows.insert(rows.begin() + at, Row(size_t(m_cols)));
        endInsertRows();
    }
    void Remove_Row(int at)
    {
        beginRemoveRows({}, at, at);
        rows.erase(rows.begin() + at);
        endRemoveRows();
    }
    // Rows [first, first + n) of from appended here, then taken off from.
    void Move_From(Text_Rows& from, int first, int n)
    {
        beginInsertRows({}, rowCount(), rowCount() + n - 1);
        rows.insert(rows.end(), from.rows.begin() + first, from.rows.begin() + first + n);
        endInsertRows();
        from.beginRemoveRows({}, first, first + n - 1);
        from.rows.erase(from.rows.begin() + first, from.rows.begin() + first + n);
        from.endRemoveRows();
    }

    std::vector<Row> rows;

private:
    int m_cols;
};

} // namespace benchsupport
