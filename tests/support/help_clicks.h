// A click in a help window as the window system gives it (through the
// window, not to a widget directly): a window that a modal dialog blocks
// never gets it.
#pragma once

#include "help/HelpWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

namespace ob::testing {

// Clicks the middle of the contents entry `row` of the help window.
inline void ClickContentsEntry(ob::help::HelpWindow* w, int row)
{
    QTreeWidget* tree = w->contentsTree();
    w->panes()->setCurrentIndex(0);
    QTreeWidgetItem* item = tree->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                      tree->viewport()->mapTo(w, tree->visualItemRect(item).center()));
    QApplication::processEvents();
}

} // namespace ob::testing
