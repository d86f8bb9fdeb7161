// The table model over GridData that the grid view shows: grid row 0 and
// column 0 are the fixed cells and appear as the view's headers, so model
// cell (i, j) is grid cell (i + 1, j + 1).
#pragma once

#include "grid/GridData.h"

#include <QAbstractTableModel>
#include <functional>

namespace ob::grid {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(GridData& data, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Structural changes of the grid, told to the view.
    void setRows(int n);
    void setCols(int n);
    void insertRow(int at);
    void removeRow(int at);
    // Grid rows first .. last (data rows, first >= 1) in one removal.
    void removeGridRows(int first, int last);
    void aboutToRelayout() { Q_EMIT layoutAboutToBeChanged(); }
    void relayoutDone() { Q_EMIT layoutChanged(); }

    QColor backColor = Qt::white;
    QColor backColorAlternate;      // invalid: no alternate colouring
    QColor backColorFixed;
    // Called with grid row and column when the user's edit is committed.
    std::function<void(int, int, const QString&)> onUserEdit;

    static Qt::Alignment qtAlign(int setting, bool number);

private:
    GridData& m_data;
};

} // namespace ob::grid
