#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "grid_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace ob::grid;

namespace {
// A grid laid out as the detail windows do, with a log of its events.
struct Fixture : ::testing::Test {
    FlexGrid g;
    QStringList log;
    bool refuse = false;
    QString listForCol4;

    void SetUp() override
    {
        g.resize(900, 500);
        g.SetRows(1);
        g.SetCols(1);
        g.SetRows(101);
        g.SetCols(8);
        g.SetEditable(true);
        g.SetColWidth(1, 0);
        g.SetCellCheckedRange(1, 6, 100, 6, Check::Unchecked);
        QObject::connect(&g, &FlexGrid::BeforeEdit, [this](int r, int c, bool& cancel) {
            log << QString("BeforeEdit %1,%2").arg(r).arg(c);
            g.SetComboList(c == 4 ? listForCol4 : QString());
            if (refuse)
                cancel = true;
        });
        QObject::connect(&g, &FlexGrid::AfterEdit, [this](int r, int c) {
            log << QString("AfterEdit %1,%2 %3").arg(r).arg(c).arg(g.TextMatrix(r, c));
        });
        QObject::connect(&g, &FlexGrid::RowColChange, [this] { log << "RowColChange"; });
        g.show();
        QApplication::processEvents();
    }

    QStringList edits() const { return log.filter("Edit"); }

    void typeInto(int r, int c, const QString& text) { ob::testsupport::typeInto(g, r, c, text); }
};
} // namespace

TEST_F(Fixture, UserTypingRaisesBeforeEditThenAfterEdit)
{
    typeInto(3, 2, "abc");
    EXPECT_EQ(g.TextMatrix(3, 2), "abc");
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 3,2", "AfterEdit 3,2 abc"}));
    EXPECT_FALSE(g.IsEditing());
}

TEST_F(Fixture, WritesFromCodeRaiseNoEditEvent)
{
    g.SetTextMatrix(3, 2, "x");
    g.SetText("y");
    g.SetCellCheckedRange(1, 6, 5, 6, Check::Checked);
    EXPECT_EQ(g.TextMatrix(3, 2), "x");
    EXPECT_TRUE(edits().isEmpty());
}

TEST_F(Fixture, RefusedCellCannotBeEdited)
{
    refuse = true;
    g.SetTextMatrix(3, 2, "keep");
    typeInto(3, 2, "zz");
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.TextMatrix(3, 2), "keep");
    EXPECT_EQ(edits(), QStringList{"BeforeEdit 3,2"});
    g.EditCell();
    EXPECT_FALSE(g.IsEditing());
}

TEST_F(Fixture, EditingOffMakesCellDisplayOnly)
{
    QObject::connect(&g, &FlexGrid::BeforeEdit, [this](int, int c, bool&) { g.SetEditable(c != 3); });
    typeInto(2, 3, "zz");
    EXPECT_EQ(g.TextMatrix(2, 3), "");
    typeInto(2, 2, "ok");
    EXPECT_EQ(g.TextMatrix(2, 2), "ok");
}

TEST_F(Fixture, CheckBoxTogglesThroughBeforeAndAfterEdit)
{
    g.Select(4, 6);
    g.SetCellPictureAlignment(AlignCenterCenter);
    const QRect cell = g.visualRect(g.model()->index(3, 5));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g.CellCheckedAt(4, 6), Check::Checked);
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 4,6", "AfterEdit 4,6 "}));
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_EQ(g.CellCheckedAt(4, 6), Check::Unchecked);
    // A click beside the box only moves the cursor.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.top() + 2));
    EXPECT_EQ(g.CellCheckedAt(4, 6), Check::Unchecked);
    refuse = true;
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_EQ(g.CellCheckedAt(4, 6), Check::Unchecked);
}

TEST_F(Fixture, ComboListWithLeadingBarAllowsTyping)
{
    listForCol4 = "|a|b";
    typeInto(5, 4, "zz");
    EXPECT_EQ(g.TextMatrix(5, 4), "zz");

    listForCol4 = "a|b";
    typeInto(6, 4, "zz");
    EXPECT_NE(g.TextMatrix(6, 4), "zz");
    EXPECT_TRUE(g.TextMatrix(6, 4).isEmpty() || g.TextMatrix(6, 4) == "a" || g.TextMatrix(6, 4) == "b");

    g.Select(7, 4);
    g.EditCell();
    auto* cb = qobject_cast<QComboBox*>(g.Editor());
    ASSERT_NE(cb, nullptr);
    EXPECT_FALSE(cb->isEditable());
    EXPECT_EQ(cb->count(), 2);
    EXPECT_EQ(cb->itemText(1), "b");
    cb->setCurrentIndex(1);
    QTest::keyClick(cb, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(7, 4), "b");
}

TEST_F(Fixture, ATypedUnitIsTakenOnEnterFromTheListOrAsTyped)
{
    struct Case {
        const char* list;
        const char* typed;
        const char* taken;
    };
    const Case cases[] = {
        {"|m|m2|本", "m2", "m2"},
        {"|m2|m", "m", "m"},        // no completion to the longer item
        {"|m2|本", "kg", "kg"},     // a typing column takes any text
        {"|m2|本", "M2", "M2"},     // as it stands
        {"m|m2|本", "m2", "m2"},    // a list only takes its items
        {"m|m2|本", "m", "m"},
        {"m|m2|本", "M2", "m2"},
        {"m|m2|本", "kg", "old"},   // no item: the cell keeps its text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.typed);
        listForCol4 = QString::fromUtf8(c.list);
        g.SetTextMatrix(5, 4, QStringLiteral("old"));
        ob::testsupport::typeKeys(g, 5, 4, QString::fromUtf8(c.typed));
        EXPECT_FALSE(g.IsEditing());
        EXPECT_EQ(g.TextMatrix(5, 4), QString::fromUtf8(c.taken));
    }
}

TEST_F(Fixture, SortRowsThreeToSevenByColumnTwoIsStable)
{
    const char* keys[] = {"m", "m", "b", "10", "b", "2", "a", "m"};
    for (int r = 1; r <= 8; ++r) {
        g.SetTextMatrix(r, 2, keys[r - 1]);
        g.SetTextMatrix(r, 3, QString("r%1").arg(r));
    }
    g.Select(3, 2, 7, 2);
    g.Sort(SortSetting::GenericAscending);
    QStringList order;
    for (int r = 1; r <= 8; ++r)
        order << g.TextMatrix(r, 3);
    EXPECT_EQ(order, (QStringList{"r1", "r2", "r6", "r4", "r7", "r3", "r5", "r8"}));
    EXPECT_TRUE(edits().isEmpty());
}

TEST_F(Fixture, CursorMayStandOnHiddenColumn)
{
    EXPECT_FALSE(g.ColumnVisible(1));
    EXPECT_EQ(g.ColWidth(1), 0);
    g.Select(5, 1);
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.Col(), 1);
    g.SetColWidth(1, 1440);
    EXPECT_TRUE(g.ColumnVisible(1));
    EXPECT_EQ(g.columnWidth(0), ob::forms::twipsToPixels(1440));
}

TEST_F(Fixture, RowHeaderClickSelectsWholeRowAndDoubleClickReports)
{
    int dbl = 0;
    QObject::connect(&g, &FlexGrid::DblClick, [&] { ++dbl; });
    auto* vh = g.verticalHeader();
    const QPoint p(vh->width() / 2, vh->sectionViewportPosition(6) + vh->sectionSize(6) / 2);
    QTest::mouseClick(vh->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(g.Row(), 7);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.RowSel(), 7);
    EXPECT_EQ(g.ColSel(), 7);
    QTest::mouseDClick(vh->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(g.Col(), 1);
}

TEST_F(Fixture, CursorEventsFromCodeAndMouse)
{
    int sel = 0;
    QObject::connect(&g, &FlexGrid::SelChange, [&] { ++sel; });
    log.clear();
    g.SetRow(2);
    g.SetCol(3);
    EXPECT_EQ(log.count("RowColChange"), 2);
    g.SetRow(2);   // no move, no event
    EXPECT_EQ(log.count("RowColChange"), 2);
    g.Select(2, 3, 9, 5);
    EXPECT_EQ(g.Selection().row2, 9);
    EXPECT_EQ(g.Selection().col2, 5);
    EXPECT_GE(sel, 3);

    std::vector<int> buttons;
    QObject::connect(&g, &FlexGrid::MouseDown, [&](int b, int, double, double) { buttons.push_back(b); });
    const QRect cell = g.visualRect(g.model()->index(9, 2));
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_EQ(g.Row(), 2);   // the right button leaves the cursor
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g.Row(), 10);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.RowSel(), 10);
    EXPECT_EQ(buttons, (std::vector<int>{2, 1}));
}

TEST_F(Fixture, FormatsAlignmentAndColours)
{
    g.SetColDataType(5, DataType::Currency);
    g.SetColFormat(5, "#,###");
    g.SetTextMatrix(1, 5, "0");
    g.SetTextMatrix(2, 5, "1234567");
    EXPECT_EQ(g.DisplayText(1, 5), "");
    EXPECT_EQ(g.DisplayText(2, 5), "1,234,567");
    EXPECT_EQ(g.model()->index(1, 4).data().toString(), "1,234,567");
    EXPECT_EQ(g.ValueMatrix(2, 5), 1234567);
    EXPECT_EQ(g.ValueMatrix(1, 4), 0);

    g.SetColAlignment(4, AlignCenterCenter);
    EXPECT_EQ(Qt::Alignment(g.model()->index(0, 3).data(Qt::TextAlignmentRole).toInt()), Qt::AlignCenter);
    g.SetTextMatrix(1, 3, "12");   // general alignment: numbers right, text left
    g.SetTextMatrix(2, 3, "ab");
    EXPECT_EQ(Qt::Alignment(g.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt()), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(Qt::Alignment(g.model()->index(1, 2).data(Qt::TextAlignmentRole).toInt()), Qt::AlignLeft | Qt::AlignVCenter);
    g.SetFixedAlignment(3, AlignCenterCenter);
    EXPECT_EQ(Qt::Alignment(g.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt()), Qt::AlignCenter);

    g.SetBackColorAlternate(ob::forms::bgr(0xFFFFC0));
    EXPECT_EQ(g.model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 255, 255));   // row 2
    EXPECT_EQ(g.model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));       // row 1
    g.SetBackColorFixed(QColor(156, 206, 255));
    EXPECT_EQ(g.BackColorFixed(), QColor(156, 206, 255));
    g.SetFillStyle(FillStyle::Repeat);
    g.Select(1, 2, 3, 3);
    g.SetCellBackColor(ob::forms::bgr(0x80FFFF));
    EXPECT_EQ(g.CellBackColorAt(3, 3), QColor(255, 255, 128));
    EXPECT_FALSE(g.CellBackColorAt(4, 3).isValid());

    g.SetTextMatrix(0, 2, QStringLiteral("名　称"));
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("名　称"));
    g.SetTextMatrix(7, 0, "7");
    EXPECT_EQ(g.model()->headerData(6, Qt::Vertical, Qt::DisplayRole).toString(), "7");
}

// A block of rows leaves in one removal the view is told of once, as each
// row removed alone would leave; rows beyond the grid are left alone.
TEST_F(Fixture, RemoveItemsTakesABlockInOneRemoval)
{
    for (int r = 1; r <= 100; ++r)
        g.SetTextMatrix(r, 2, QString::number(r));
    g.Select(90, 2);
    int removals = 0;
    QObject::connect(g.model(), &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    g.RemoveItems(3, 7);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(g.Rows(), 96);
    EXPECT_EQ(g.TextMatrix(2, 2), "2");
    EXPECT_EQ(g.TextMatrix(3, 2), "8");
    EXPECT_EQ(g.TextMatrix(95, 2), "100");
    EXPECT_EQ(g.CellCheckedAt(3, 6), Check::Unchecked);
    g.RemoveItems(90, 200);
    EXPECT_EQ(removals, 2);
    EXPECT_EQ(g.Rows(), 90);
    EXPECT_EQ(g.Row(), 89);
    EXPECT_EQ(g.TextMatrix(89, 2), "94");
    g.RemoveItems(0, 0);
    g.RemoveItems(95, 99);
    g.RemoveItems(5, 4);
    EXPECT_EQ(removals, 2);
    EXPECT_EQ(g.Rows(), 90);
}

TEST_F(Fixture, AddItemRemoveItemAndClear)
{
    g.SetTextMatrix(7, 2, "old7");
    g.AddItem(" \tnew", 7);
    EXPECT_EQ(g.Rows(), 102);
    EXPECT_EQ(g.TextMatrix(7, 0), " ");
    EXPECT_EQ(g.TextMatrix(7, 1), "new");
    EXPECT_EQ(g.TextMatrix(8, 2), "old7");
    g.RemoveItem(7);
    EXPECT_EQ(g.Rows(), 101);
    EXPECT_EQ(g.TextMatrix(7, 2), "old7");
    g.AddItem("");
    EXPECT_EQ(g.Rows(), 102);

    g.SetTextMatrix(0, 2, "head");
    g.Clear(ClearWhere::Scrollable, ClearWhat::Data);
    EXPECT_EQ(g.TextMatrix(7, 2), "");
    EXPECT_EQ(g.TextMatrix(0, 2), "head");
    EXPECT_EQ(g.CellCheckedAt(3, 6), Check::Unchecked);
    g.Clear();
    EXPECT_EQ(g.TextMatrix(0, 2), "");
    EXPECT_EQ(g.CellCheckedAt(3, 6), Check::None);

    g.Select(50, 2);
    g.SetRows(1);
    g.SetCols(1);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.model()->rowCount(), 0);
    g.SetRows(8001);
    g.SetCols(30);
    EXPECT_EQ(g.model()->rowCount(), 8000);
    EXPECT_EQ(g.model()->columnCount(), 29);
    EXPECT_EQ(g.TextMatrix(7, 2), "");
}

TEST_F(Fixture, RowHeightsForAllRowsAndMinimum)
{
    g.SetRowHeightMin(300);
    g.SetRowHeight(5, 200);
    EXPECT_EQ(g.RowHeight(5), std::lround(ob::forms::pixelsToTwips(ob::forms::twipsToPixels(300))));
    g.SetRowHeight(-1, 600);
    for (int r : {0, 1, 50, 100})
        EXPECT_NEAR(g.RowHeight(r), 600, 15) << r;
    g.SetExtendLastCol(true);
    EXPECT_TRUE(g.ExtendLastCol());
    g.SetAllowUserResizing(UserResizing::Both);
    EXPECT_EQ(g.verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_TRUE(g.ExtendLastCol());
}

TEST_F(Fixture, TypingReplacesTextAndEscapeKeepsIt)
{
    g.SetTextMatrix(2, 2, "old");
    typeInto(2, 2, "new");
    EXPECT_EQ(g.TextMatrix(2, 2), "new");
    log.clear();
    g.Select(2, 2);
    QTest::keyClick(&g, 'x');
    ASSERT_NE(g.Editor(), nullptr);
    QTest::keyClick(g.Editor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(2, 2), "new");
    EXPECT_EQ(edits(), QStringList{"BeforeEdit 2,2"});   // a cancelled edit is no edit
}

TEST_F(Fixture, UserResizeOfARowIsReported)
{
    g.SetAllowUserResizing(UserResizing::Both);
    std::vector<std::pair<int, int>> resized;
    QObject::connect(&g, &FlexGrid::AfterUserResize, [&](int r, int c) { resized.emplace_back(r, c); });
    g.SetRowHeight(3, 600);   // from code: no event
    auto* vh = g.verticalHeader();
    const int edge = vh->sectionViewportPosition(2) + vh->sectionSize(2) - 1;
    const QPoint from(vh->width() / 2, edge);
    QTest::mousePress(vh->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(vh->viewport(), from + QPoint(0, 15));
    QTest::mouseRelease(vh->viewport(), Qt::LeftButton, {}, from + QPoint(0, 15));
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0], std::make_pair(3, -1));
    EXPECT_GT(vh->sectionSize(2), ob::forms::twipsToPixels(600));
}

TEST_F(Fixture, FillStyleRepeatWritesTheSelection)
{
    g.SetFillStyle(FillStyle::Repeat);
    g.Select(1, 2, 3, 3);
    g.SetText("z");
    EXPECT_EQ(g.TextMatrix(3, 3), "z");
    EXPECT_EQ(g.TextMatrix(1, 2), "z");
    EXPECT_EQ(g.TextMatrix(4, 3), "");
    g.SetFillStyle(FillStyle::Single);
    g.SetCellChecked(Check::Grayed);
    EXPECT_EQ(g.CellCheckedAt(1, 2), Check::Grayed);
    EXPECT_EQ(g.CellCheckedAt(3, 3), Check::None);
    EXPECT_TRUE(edits().isEmpty());
}

TEST_F(Fixture, RowChangesFromCodeKeepTheCursor)
{
    g.Select(5, 3);
    log.clear();
    g.RemoveItem(5);
    g.AddItem("", 2);
    g.SortRows(1, 100, 2, 2, SortSetting::GenericDescending);
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.currentIndex(), g.model()->index(4, 2));
    EXPECT_EQ(log.count("RowColChange"), 0);
    g.SetRows(4);   // the cursor row is gone: the cursor moves to the last row
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(log.count("RowColChange"), 1);
}

TEST_F(Fixture, DoubleClickOnCheckBoxTogglesTwice)
{
    g.Select(8, 6);
    g.SetCellPictureAlignment(AlignCenterCenter);
    QObject::connect(&g, &FlexGrid::DblClick, [this] { g.EditCell(); });   // as the windows do
    const QRect cell = g.visualRect(g.model()->index(7, 5));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g.CellCheckedAt(8, 6), Check::Checked);   // three clicks in all
}

namespace {
// The fixture's grid, wider than its window, with columns 0 to 3 fixed
// (column 1 is hidden).
struct Frozen : Fixture {
    QTableView* f = nullptr;

    void SetUp() override
    {
        Fixture::SetUp();
        for (int c = 2; c < g.Cols(); ++c)
            g.SetColWidth(c, 2400);
        g.SetFixedCols(4);
        QApplication::processEvents();
        f = g.FrozenView();
        ASSERT_NE(f, nullptr);
    }

    QModelIndex at(int r, int c) const { return g.model()->index(r - 1, c - 1); }
    // Where the cell is seen, in the grid's coordinates.
    QPoint seen(QTableView* v, int r, int c) const
    {
        return v->viewport()->mapTo(&g, v->visualRect(at(r, c)).topLeft());
    }
    void click(QTableView* v, int r, int c)
    {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(at(r, c)).center());
    }
};
} // namespace

TEST_F(Frozen, FixedColumnsStayWhileTheGridScrollsSideways)
{
    EXPECT_EQ(g.FixedCols(), 4);
    EXPECT_TRUE(f->isVisible());
    // The view of the fixed columns shows columns 2 and 3 only, right of the row numbers.
    for (int c = 1; c < g.Cols(); ++c)
        EXPECT_EQ(f->isColumnHidden(c - 1), c != 2 && c != 3) << c;
    EXPECT_EQ(f->width(), g.columnWidth(1) + g.columnWidth(2));
    const QPoint before2 = seen(f, 5, 2), before3 = seen(f, 5, 3);
    QScrollBar* h = g.horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    h->setValue(h->maximum());
    QApplication::processEvents();
    EXPECT_EQ(seen(f, 5, 2), before2);
    EXPECT_EQ(seen(f, 5, 3), before3);
    // Right of them the scrolled columns show, the last one in sight.
    const int last = g.Cols() - 1;
    EXPECT_GE(g.columnViewportPosition(last - 1), f->width());
    EXPECT_LE(g.columnViewportPosition(last - 1) + g.columnWidth(last - 1), g.viewport()->width());
    // Rows scroll together.
    g.SetTopRow(50);
    QApplication::processEvents();
    EXPECT_EQ(f->rowAt(0), g.rowAt(0));
    EXPECT_EQ(g.TopRow(), 50);
    // Widths, new columns and row heights reach the fixed columns too.
    g.SetColWidth(3, 1200);
    g.SetCols(10);
    g.SetRowHeight(7, 600);
    QApplication::processEvents();
    EXPECT_EQ(f->columnWidth(2), g.columnWidth(2));
    EXPECT_EQ(f->width(), g.columnWidth(1) + g.columnWidth(2));
    EXPECT_TRUE(f->isColumnHidden(8));
    EXPECT_EQ(f->rowHeight(6), g.rowHeight(6));
    g.SetFixedCols(1);
    EXPECT_EQ(g.FrozenView(), nullptr);
    EXPECT_EQ(g.FixedCols(), 1);
}

TEST_F(Frozen, UserEditInAFixedCellRaisesBeforeEditThenAfterEditOnce)
{
    g.Select(3, 2);
    QTest::keyClick(&g, 'a');
    ASSERT_TRUE(g.IsEditing());
    QWidget* e = g.Editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parentWidget(), f->viewport());   // edited where it is seen
    QTest::keyClicks(e, "bc");
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.TextMatrix(3, 2), "abc");
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 3,2", "AfterEdit 3,2 abc"}));

    // Clicked into first, then typed; a refused cell opens nothing.
    log.clear();
    click(f, 4, 3);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 3);
    typeInto(4, 3, "xy");
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 4,3", "AfterEdit 4,3 xy"}));
    log.clear();
    refuse = true;
    typeInto(5, 3, "z");
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.TextMatrix(5, 3), "");
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 5,3"}));
    refuse = false;

    // An editor left open is closed without AfterEdit when the fixing ends.
    log.clear();
    g.Select(6, 2);
    g.EditCell();
    ASSERT_TRUE(g.IsEditing());
    g.SetFixedCols(1);
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 6,2"}));
}

TEST_F(Frozen, CheckBoxInAFixedColumnTogglesOnAClick)
{
    g.SetFixedCols(7);
    QApplication::processEvents();
    f = g.FrozenView();
    g.Select(4, 6);
    g.SetCellPictureAlignment(AlignCenterCenter);
    click(f, 4, 6);
    EXPECT_EQ(g.CellCheckedAt(4, 6), Check::Checked);
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 4,6", "AfterEdit 4,6 "}));
}

TEST_F(Frozen, CursorMovesBetweenTheTwoViews)
{
    int mouseDowns = 0;
    QObject::connect(&g, &FlexGrid::MouseDown, [&](int, int, double, double) { ++mouseDowns; });
    click(f, 8, 2);
    EXPECT_EQ(g.Row(), 8);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(mouseDowns, 1);
    EXPECT_TRUE(g.hasFocus());
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.Col(), 3);
    QTest::keyClick(&g, Qt::Key_Right);   // out of the fixed columns
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(g.Row(), 8);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.Col(), 7);
    QApplication::processEvents();
    EXPECT_GE(g.columnViewportPosition(6), f->width());
    // Back left: the column just right of the fixed ones comes out beside them.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(g.Col(), 4);
    QApplication::processEvents();
    EXPECT_GE(g.columnViewportPosition(3), f->width());
    QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(g.Col(), 3);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 9);
    EXPECT_EQ(g.Col(), 3);
    click(&g, 2, 5);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 5);
    // Tab from an editor in a fixed column goes on into the scrolled ones.
    log.clear();
    g.Select(2, 3);
    QTest::keyClick(&g, 'q');
    ASSERT_NE(g.Editor(), nullptr);
    QTest::keyClick(g.Editor(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(edits().mid(0, 3), (QStringList{"BeforeEdit 2,3", "AfterEdit 2,3 q", "BeforeEdit 2,4"}));
}

// ---- Finishing an edit whose handler shows a modal message -----------------

namespace {
// A handler that, like the detail screen's checks, opens a modal message box
// from AfterEdit; the box is answered by Enter through the event loop.
struct MessageOnAfterEdit : Fixture {
    int messages = 0;
    void SetUp() override
    {
        Fixture::SetUp();
        QObject::connect(&g, &FlexGrid::AfterEdit, [this](int, int) {
            ++messages;
            QMessageBox box(QMessageBox::Warning, "注　意", "check", QMessageBox::Ok, &g);
            QTimer::singleShot(0, &box, [&box] {
                // The box answered as a user does, by Enter on its button.
                if (QWidget* f = QApplication::focusWidget())
                    QTest::keyClick(f, Qt::Key_Return);
                box.done(QMessageBox::Ok);
            });
            box.exec();
        });
    }
};
} // namespace

TEST_F(MessageOnAfterEdit, EnterAndTabCommitsCloseTheEditorBeforeTheHandlerRunsOnce)
{
    struct Case {
        Qt::Key key;
        int colAfter;
    };
    for (const Case k : {Case{Qt::Key_Return, 2}, Case{Qt::Key_Tab, 3}}) {
        SCOPED_TRACE(int(k.key));
        messages = 0;
        log.clear();
        g.Select(4, 2);
        g.setFocus();
        QTest::keyClick(&g, '1');
        ASSERT_NE(g.Editor(), nullptr);
        QTest::keyClicks(g.Editor(), "50");
        QPointer<QWidget> editor = g.Editor();
        QTest::keyClick(editor, k.key);
        QApplication::processEvents();
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(g.TextMatrix(4, 2), "150");
        EXPECT_EQ(edits().filter("AfterEdit").size(), 1);
        EXPECT_EQ(g.Row(), 4);
        EXPECT_EQ(g.Col(), k.colAfter);
        if (g.IsEditing())   // Tab opened the next cell's editor
            QTest::keyClick(g.Editor(), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

// ---- Keys and clicks on cells and rows ---------------------------------------

TEST_F(Fixture, DeleteKeyClearsTheCellAsAnEdit)
{
    g.SetTextMatrix(3, 2, "abc");
    g.Select(3, 2);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(g.TextMatrix(3, 2), "");
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 3,2", "AfterEdit 3,2 "}));
    // A refused cell keeps its text.
    refuse = true;
    g.SetTextMatrix(3, 3, "x");
    g.Select(3, 3);
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(g.TextMatrix(3, 3), "x");
}

TEST_F(Fixture, ShiftClickAndShiftDownExtendARowSelection)
{
    auto* vh = g.verticalHeader();
    auto at = [&](int section) {
        return QPoint(vh->width() / 2, vh->sectionViewportPosition(section) + vh->sectionSize(section) / 2);
    };
    QTest::mouseClick(vh->viewport(), Qt::LeftButton, {}, at(2));   // row 3
    QTest::mouseClick(vh->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(5));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.RowSel(), 6);
    EXPECT_EQ(g.ColSel(), g.Cols() - 1);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.RowSel(), 7);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.ColSel(), g.Cols() - 1);
    QTest::keyClick(&g, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(g.RowSel(), 6);
}

// The cursor on the hidden key column (a row number clicked, or put there by
// code): a key that moves or types first goes to the nearest shown cell of
// the row, so that the arrows move and the first key typed starts an edit.
TEST_F(Fixture, KeysOnAHiddenColumnStartFromTheNearestShownCell)
{
    auto* vh = g.verticalHeader();
    const auto clickRow7 = [&] {
        g.SetTopRow(1);
        const QPoint at(vh->width() / 2, vh->sectionViewportPosition(6) + vh->sectionSize(6) / 2);
        QTest::mouseClick(vh->viewport(), Qt::LeftButton, {}, at);
    };
    const struct {
        const char* name;
        bool fromRowNumber;
        Qt::Key key;
        int row, col;
    } cases[] = {
        {"down from a row number", true, Qt::Key_Down, 8, 2},
        {"up from a row number", true, Qt::Key_Up, 6, 2},
        {"right from a row number", true, Qt::Key_Right, 7, 2},
        {"left from a row number", true, Qt::Key_Left, 7, 2},
        {"down from code", false, Qt::Key_Down, 8, 2},
        {"page down from code", false, Qt::Key_PageDown, -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.Select(1, 2);
        if (c.fromRowNumber)
            clickRow7();
        else
            g.Select(7, 1);
        ASSERT_EQ(g.Col(), 1);
        g.setFocus();
        QTest::keyClick(&g, c.key);
        if (c.row > 0)
            EXPECT_EQ(g.Row(), c.row);
        else
            EXPECT_GT(g.Row(), 8);
        EXPECT_EQ(g.Col(), c.col);
        EXPECT_TRUE(g.ColumnVisible(g.currentIndex().column() + 1));
    }
    // Typed at once, the key goes into the first shown cell.
    clickRow7();
    log.clear();
    QTest::keyClicks(&g, "x");
    ASSERT_NE(g.Editor(), nullptr);
    QTest::keyClicks(g.Editor(), "yz");
    QTest::keyClick(g.Editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(7, 2), "xyz");
    EXPECT_EQ(edits(), (QStringList{"BeforeEdit 7,2", "AfterEdit 7,2 xyz"}));
    // Shift+Down still takes the next row into the whole-row selection.
    clickRow7();
    QTest::keyClick(&g, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.RowSel(), 8);
}

// Tab and Shift+Tab stop only where the window says a cell takes an edit,
// on into the next row and back, from the cell and from its open editor.
TEST_F(Fixture, TabStopsOnlyAtTheCellsTheWindowNames)
{
    // Columns 3 and 5 take no edit; column 1 is hidden; 7 is the last.
    g.SetTabStops([](int, int c) { return c != 3 && c != 5; });
    g.Select(2, 2);
    g.setFocus();
    const struct {
        Qt::KeyboardModifiers mods;
        int row, col;
    } steps[] = {
        {Qt::NoModifier, 2, 4}, {Qt::NoModifier, 2, 6}, {Qt::NoModifier, 2, 7}, {Qt::NoModifier, 3, 2},
        {Qt::ShiftModifier, 2, 7}, {Qt::ShiftModifier, 2, 6}, {Qt::ShiftModifier, 2, 4},
    };
    for (const auto& s : steps) {
        QTest::keyClick(&g, Qt::Key_Tab, s.mods);
        EXPECT_EQ(g.Row(), s.row);
        EXPECT_EQ(g.Col(), s.col);
    }
    // From an editor: what was typed goes in, the next stop's editor opens.
    g.Select(4, 2);
    QTest::keyClicks(&g, "a");
    ASSERT_NE(g.Editor(), nullptr);
    QTest::keyClick(g.Editor(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(4, 2), "a");
    EXPECT_EQ(g.Col(), 4);
    EXPECT_TRUE(g.IsEditing());
    QTest::keyClicks(g.Editor(), "b");
    QTest::keyClick(g.Editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(4, 4), "b");
    EXPECT_EQ(g.Col(), 2);
    if (g.IsEditing())
        QTest::keyClick(g.Editor(), Qt::Key_Escape);
}

// A list that takes typing: a typed key replaces the text, a click on the
// current cell opens its editor with the list shut, so that a key typed next
// goes into the cell; the list opens on Alt+Down. A list that takes no
// typing opens on the click.
TEST_F(Fixture, TypingIntoAListCellReplacesAndTheListOpensOnAltDown)
{
    listForCol4 = "|m|kg";
    g.SetTextMatrix(5, 4, "m");
    typeInto(5, 4, "kg");
    EXPECT_EQ(g.TextMatrix(5, 4), "kg");

    const QRect cell = g.visualRect(g.model()->index(5, 3));   // row 6, column 4
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    auto* cb = qobject_cast<QComboBox*>(g.Editor());
    ASSERT_NE(cb, nullptr);
    EXPECT_FALSE(cb->view()->isVisible());
    // The text is selected: a key typed replaces it, the list still shut.
    QTest::keyClicks(cb->lineEdit(), "t");
    EXPECT_EQ(cb->lineEdit()->text(), "t");
    EXPECT_FALSE(cb->view()->isVisible());
    QTest::keyClick(cb, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(5, 4), "kg");

    g.setFocus();
    g.Select(5, 4);
    QTest::keyClick(&g, Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    cb = qobject_cast<QComboBox*>(g.Editor());
    ASSERT_NE(cb, nullptr);
    QTRY_VERIFY(cb->view()->isVisible());
    cb->hidePopup();
    QTest::keyClick(cb, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(5, 4), "kg");

    listForCol4 = "m|kg";   // no typing: the click opens the list
    g.Select(5, 4);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    cb = qobject_cast<QComboBox*>(g.Editor());
    ASSERT_NE(cb, nullptr);
    QTRY_VERIFY(cb->view()->isVisible());
    cb->hidePopup();
    QTest::keyClick(cb, Qt::Key_Escape);
    // A click on a cell without a list opens no editor.
    const QRect plain = g.visualRect(g.model()->index(5, 1));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, plain.center());
    EXPECT_FALSE(g.IsEditing());
}

TEST_F(Fixture, EditorTakesAtMostTheEditLength)
{
    QObject::connect(&g, &FlexGrid::BeforeEdit, [this](int, int, bool&) { g.SetEditMaxLength(3); });
    typeInto(2, 2, "abcdef");
    EXPECT_EQ(g.TextMatrix(2, 2), "abc");
}

namespace {
// A grid written, formatted and moved about, as a window leaves it.
void Scribble(FlexGrid& g)
{
    g.resize(600, 300);
    g.SetRows(1);
    g.SetCols(1);
    g.SetRows(21);
    g.SetCols(6);
    g.SetColWidth(0, 600);
    g.SetColWidth(2, 0);
    g.SetColWidth(3, 2400);
    g.SetColDataType(4, DataType::Currency);
    g.SetColFormat(4, "#,##0");
    g.SetColAlignment(5, AlignCenterCenter);
    g.SetFixedAlignment(3, AlignRightCenter);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 6; ++c)
            g.SetTextMatrix(r, c, QString("%1/%2").arg(r).arg(c));
    g.SetCellCheckedRange(3, 5, 9, 5, Check::Checked);
    g.Select(12, 3, 15, 4);
    g.SetCellBackColor(Qt::red);
}

// Everything but the columns' widths and shown state.
QStringList Shape(const FlexGrid& g)
{
    QStringList out{QString("size %1x%2 cursor %3,%4-%5,%6")
                        .arg(g.Rows()).arg(g.Cols()).arg(g.Row()).arg(g.Col()).arg(g.RowSel()).arg(g.ColSel())};
    for (int c = 0; c < g.Cols(); ++c) {
        const ColumnProps& p = g.Data().column(c);
        out << QString("col %1: %2 %3 %4 %5").arg(c).arg(int(p.type)).arg(p.format).arg(p.align).arg(p.fixedAlign);
        for (int r = 0; r < g.Rows(); ++r)
            if (!g.TextMatrix(r, c).isEmpty() || !g.Data().extra(r, c).empty())
                out << QString("cell %1,%2 '%3'").arg(r).arg(c).arg(g.TextMatrix(r, c));
    }
    return out;
}
} // namespace

// Emptying a grid of the same columns in one step leaves what the four size
// changes leave, with the same cursor events, for fewer, as many and more
// rows; only the widths stay as they were.
TEST(ClearAll, LeavesTheGridAsTheFourSizeChangesDoButKeepsTheWidths)
{
    for (int rows : {1, 8, 21, 40}) {
        FlexGrid once, four;
        QStringList onceLog, fourLog;
        for (auto [g, log] : {std::pair{&once, &onceLog}, std::pair{&four, &fourLog}}) {
            Scribble(*g);
            g->show();
            QObject::connect(g, &FlexGrid::RowColChange, [log = log, g = g] { *log << QString("move %1,%2").arg(g->Row()).arg(g->Col()); });
            QObject::connect(g, &FlexGrid::SelChange, [log = log] { *log << "sel"; });
        }
        once.ClearAll(rows);
        four.SetRows(1);
        four.SetCols(1);
        four.SetRows(rows);
        four.SetCols(6);
        EXPECT_EQ(Shape(once), Shape(four)) << rows;
        EXPECT_EQ(onceLog, fourLog) << rows;
        EXPECT_EQ(once.model()->rowCount(), rows - 1);
        EXPECT_EQ(once.model()->columnCount(), 5);
        EXPECT_EQ(once.ColWidth(2), 0);
        EXPECT_TRUE(once.isColumnHidden(1));
        EXPECT_EQ(once.ColWidth(3), 2400);
        EXPECT_FALSE(once.isColumnHidden(2));
    }
}
