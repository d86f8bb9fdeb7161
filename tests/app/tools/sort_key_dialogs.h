// Answers a six-key sort dialog shown modal by the main window: the keys
// typed into its boxes, then one of its buttons pressed; the texts of a grid
// column to compare the order with.
#pragma once

#include "grid/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTimer>

namespace sortkeytest {

// Arms the answer for the next dialog of class D to be shown.
template <class D>
void Answer_Next(int button, const QStringList& keys)
{
    QTimer::singleShot(0, [button, keys] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->IsLoaded()) {
                for (int i = 0; i < keys.size(); ++i)
                    d->Combo1(i).setEditText(keys[i]);
                d->Command1_Click(button);
                return;
            }
    });
}

// The texts of one column, rows from to `to` (-1: the grid's last row).
inline QStringList Column(const ob::grid::FlexGrid& g, int col, int from = 1, int to = -1)
{
    QStringList l;
    for (int r = from; r <= (to < 0 ? g.Rows() - 1 : to); ++r)
        l << g.TextMatrix(r, col);
    return l;
}

} // namespace sortkeytest
