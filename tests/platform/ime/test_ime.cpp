#include "grid/FlexGrid.h"
#include "ime/Ime.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace ob::ime;


TEST(Ime, CloseAndOpenReachChildren)
{
    QWidget w;
    auto* e = new QLineEdit(&w);
    EXPECT_TRUE(ImeIsOpen(e));   // text boxes start with input methods allowed
    ImeOpen(&w, false);
    EXPECT_FALSE(ImeIsOpen(&w));
    EXPECT_FALSE(e->testAttribute(Qt::WA_InputMethodEnabled));
    ImeOpen(&w, true);
    EXPECT_TRUE(ImeIsOpen(&w));
    EXPECT_TRUE(e->testAttribute(Qt::WA_InputMethodEnabled));
    ImeOpen(nullptr, true);   // no window: nothing happens
    EXPECT_FALSE(ImeIsOpen(nullptr));
}

TEST(Ime, GridEditorFollowsStateSetBeforeEdit)
{
    ob::grid::FlexGrid g;
    g.SetRows(5);
    g.SetCols(5);
    g.SetEditable(true);
    bool open = false;
    QObject::connect(&g, &ob::grid::FlexGrid::BeforeEdit, [&](int, int, bool&) { ImeOpen(&g, open); });
    g.show();
    g.Select(1, 2);
    g.EditCell();
    ASSERT_NE(g.Editor(), nullptr);
    EXPECT_FALSE(g.Editor()->testAttribute(Qt::WA_InputMethodEnabled));
    QApplication::processEvents();
    g.Select(2, 2);
    open = true;
    g.EditCell();
    ASSERT_NE(g.Editor(), nullptr);
    EXPECT_TRUE(g.Editor()->testAttribute(Qt::WA_InputMethodEnabled));
}
