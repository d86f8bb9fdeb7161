// The estimate list as a real window in the main window: rows in 見積NO
// order, sorting, opening by double click, deletion of exactly the chosen
// estimates, copy as new, hide and show rules.
#include "CTLForm1.h"
#include "DBTool2.h"
#include "Estimate_Routines.h"
#include "Declare1.h"
#include "File1.h"
#include "MDIForm1.h"
#include "Modu1Color.h"
#include "Modu1Tree.h"
#include "MyMSG1.h"
#include "Routines.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"
#include "User1.h"
#include "estimate_db.h"
#include "forms/Controls.h"
#include "forms/Prompter.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace estimate_db;
using namespace Declare1;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {

namespace Columns = SeleM1Columns;


// One row to seed. A koujiNo of 0 must come out as a blank cell in the list, customer false stores
// 顧客NO1 as 0, and lines is the number of 積算2 rows, each of which gets one 材積1 row beneath it.
struct Estimate {
    const char* name;
    int koujiNo;
    bool customer;
    int lines;
};
// Five estimates; the third has no customer and no 工事NO.
const Estimate Five[] = {
    {"山田邸", 101, true, 2}, {"鈴木邸", 102, true, 3}, {"空き家", 0, false, 1}, {"佐藤邸", 104, true, 2},
    {"木村邸", 105, true, 0},
};

// Gives each test fresh databases in a temporary directory and a real main window. The program
// keeps its state in globals that outlive a test, so SetUp and TearDown reset the ones these tests
// depend on. keys holds the 見積NO values in the order the tests insert them; nothing is removed
// from it when an estimate is deleted.
class ListTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<MDIForm1> main;
    std::vector<int> keys;

    void SetUp() override
    {
        // The directory comes first because the two calls after it take no path of their own.
        Set_Paths(dir.path());
        Make_Databases();
        File1::DB_Open_RTN();
        // A fatal failure here skips the rest of SetUp and the test body, but TearDown still runs,
        // so it has to cope with main being null.
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        SeleM1_FLG = SeleM1_RTN_FLG = Main001_FLG = Main002_FLG = EditMast1_FLG = 0;
        Picture1_Pos[1] = 1.0;   // as after start-up: the pane is laid out on resizes
        main = std::make_unique<MDIForm1>();
        main->resize(1000, 700);
        main->show();
        QApplication::processEvents();
        // Borrowed from the main window, which owns the tree; TearDown clears the pointer once the
        // window is gone.
        Modu1::TreeView1 = main->TreeView1;
        // Emptied before registering, so a handler that a test put in for itself, such as
        // "Main001.Show", cannot reach the next test.
        Routines::Clear();
        Estimate_Routines::Register();
    }

    void TearDown() override
    {
        // The window goes first, while the databases are still open and the routines still
        // registered, so whatever its destruction sets off can still use them.
        main.reset();
        Picture1_Pos = {};
        Modu1::TreeView1 = nullptr;
        Routines::Clear();
        File1::DB_Close_RTN();
    }

    // Adds the estimates, which share one customer, and appends their numbers to keys. Call it
    // before the list is opened, since a list already shown does not read the new rows by itself.
    void Fill(const std::vector<Estimate>& list)
    {
        Database& db = DB_Sekisan;
        db.beginTrans();
        const qint32 customer = Add(db, "顧客", {{"会社名", "山田工務店"}, {"顧客名", "山田太郎"}, {"住所", "東京都"},
                                                  {"電話", "03-1234-5678"}});
        for (const Estimate& e : list) {
            const int no = Add(db, "積算1", {{"工事NO", e.koujiNo}, {"顧客NO1", e.customer ? customer : 0},
                                              {"工事名称", e.name}, {"見積作成日", "05/04/01"}, {"工事概要", "概要"}});
            keys.push_back(no);
            // The 積算2 row is added first because its number becomes part of the 材積1 row's path: id
            // 12 gives "0_12", one level below "0". Both rows carry the same amount, so three
            // lines hold 1000, 2000 and 3000.
            for (int i = 0; i < e.lines; ++i) {
                const qint32 id = Add(db, "積算2", {{"見積NO", no}, {"階層パス", "0"}, {"階層", 1}, {"ソートNO", i + 1},
                                                    {"子", 1}, {"材積_FLG", 1}, {"名称", "明細"},
                                                    {"金額", qlonglong(1000 * (i + 1))}});
                Add(db, "材積1", {{"見積NO", no}, {"階層パス", "0_" + QString::number(id)}, {"階層", 2},
                                  {"ソートNO", 1}, {"材種", "杉"},
                                  {"金額", qlonglong(1000 * (i + 1))}});
            }
        }
        db.commitTrans();
    }

    // Dereferences the instance without a null check, so the tests call it only after opening the
    // list.
    SeleM1& List() { return *SeleM1::Instance(); }
    ob::grid::FlexGrid& Grid() { return *List().vsFlexGrid1; }
    // Reads a column from top to bottom as it stands now, without the header in row 0; after a
    // sort the result follows the new order.
    QStringList Column(int c)
    {
        QStringList v;
        for (int r = 1; r < Grid().Rows(); ++r)
            v << Grid().TextMatrix(r, c);
        return v;
    }
};

TEST_F(ListTest, ShowsEveryEstimateInNumberOrderWithEmptyCellsForNoCustomer)
{
    // The two pointers are an iterator range, not two elements: Five + 5 takes all the estimates,
    // while Five + 2 in a later test takes just the first two.
    Fill({Five, Five + 5});
    SeleM1::Open_List_RTN();
    EXPECT_EQ(SeleM1_FLG, 1);
    EXPECT_TRUE(List().isVisible());
    EXPECT_EQ(List().Caption(), "選択画面");
    auto& g = Grid();
    ASSERT_EQ(g.Rows(), 6);
    ASSERT_EQ(g.Cols(), 11);
    EXPECT_EQ(Column(0), QStringList({"1", "2", "3", "4", "5"}));
    QStringList numbers;
    for (int k : keys)
        numbers << QString::number(k);
    EXPECT_EQ(Column(1), numbers);
    // The 見積NO column has no width but still holds its values; the sort and delete test reads the
    // key of a row from it.
    EXPECT_EQ(g.ColWidth(1), 0);
    EXPECT_EQ(Column(4), QStringList({"山田邸", "鈴木邸", "空き家", "佐藤邸", "木村邸"}));
    EXPECT_EQ(g.TextMatrix(0, Columns::Col_Gaiyou), "概　　要");
    EXPECT_EQ(g.TextMatrix(1, Columns::Col_Sakusei_Bi), "05/04/01");
    EXPECT_EQ(g.TextMatrix(1, Columns::Col_Kouji_No), "101");
    EXPECT_EQ(g.TextMatrix(1, Columns::Col_Kaisha), "山田工務店");
    EXPECT_EQ(g.TextMatrix(1, Columns::Col_Denwa), "03-1234-5678");
    // The third estimate has no customer, yet its row must still be listed, with these cells
    // blank.
    for (int c = 6; c <= 9; ++c)
        EXPECT_EQ(g.TextMatrix(3, c), "") << c;
    EXPECT_EQ(g.TextMatrix(3, Columns::Col_Kouji_No), "");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(List().Command1(i).isVisible(), true);
}

// The list as it was filled before the refill kept the grid's columns and
// looked its fields up once: every row, cell, width and column setting of a
// refill must come out the same, however the grid was left before.
void Reference_Fill(ob::grid::FlexGrid& g, Recordset& rs)
{
    using namespace Columns;
    // A recordset that is not open counts as empty, so the header is still laid out and the
    // function returns before it touches a record.
    const int n = rs.isOpen() ? rs.recordCount() : 0;
    // Shrinking to a single cell before growing drops the old rows and columns, so nothing from an
    // earlier fill is carried over. The extra row is the header: five estimates make six rows.
    g.SetRows(1);
    g.SetCols(1);
    g.SetRows(n + 1);
    g.SetCols(Cols);
    g.SetColWidth(0, Row_Number_Width);
    for (const GridWindow::Column& c : Table().Columns())
        g.SetColWidth(c.col, c.width);
    for (int r = 1; r <= n; ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
    for (const GridWindow::Column& c : Table().Columns()) {
        g.SetTextMatrix(0, c.col, c.caption);
        g.SetFixedAlignment(c.col, ob::grid::AlignCenterCenter);
    }
    if (n == 0)
        return;
    int r = 1;
    // The list's own fill has already walked this recordset, hence the move back to the first
    // record. The row check keeps the loop inside the grid, which was sized from recordCount.
    for (rs.moveFirst(); !rs.eof() && r < g.Rows(); rs.moveNext(), ++r) {
        g.SetTextMatrix(r, Col_Mitumori_No, QString::number(rs["見積NO"].toLong()));
        const auto kouji = rs["工事NO"];
        // Null, zero and negative numbers leave the cell blank: -3 shows nothing, 101 shows "101".
        if (!kouji.isNull() && kouji.toLong() > 0)
            g.SetTextMatrix(r, Col_Kouji_No, QString::number(kouji.toLong()));
        for (const GridWindow::Column& c : Table().Columns()) {
            // Columns before First_Text_Col are the number columns written above; the rest are
            // copied as text by field name.
            if (c.col < First_Text_Col)
                continue;
            const QString text = rs[c.field].toText();
            if (!text.isEmpty())
                g.SetTextMatrix(r, c.col, text);
        }
    }
}

// Every difference between two grids, one line each.
QStringList Differences(const ob::grid::FlexGrid& got, const ob::grid::FlexGrid& want)
{
    QStringList out;
    if (got.Row() != want.Row() || got.Col() != want.Col() || got.RowSel() != want.RowSel()
        || got.ColSel() != want.ColSel())
        out << QString("cursor %1,%2 to %3,%4").arg(got.Row()).arg(got.Col()).arg(got.RowSel()).arg(got.ColSel());
    // A size mismatch is returned alone, because the loops below index both grids by the wanted
    // size.
    if (got.Rows() != want.Rows() || got.Cols() != want.Cols())
        return {QString("size %1x%2, want %3x%4").arg(got.Rows()).arg(got.Cols()).arg(want.Rows()).arg(want.Cols())};
    for (int c = 0; c < want.Cols(); ++c) {
        const auto& a = got.Data().column(c);
        const auto& b = want.Data().column(c);
        // Column 0 is the view's vertical header, so grid column c is view column c - 1; the
        // hidden 見積NO column 1 is view column 0.
        const bool gotHidden = c == 0 ? got.verticalHeader()->isHidden() : got.isColumnHidden(c - 1);
        const bool wantHidden = c == 0 ? want.verticalHeader()->isHidden() : want.isColumnHidden(c - 1);
        if (a.widthTwips != b.widthTwips || gotHidden != wantHidden || a.type != b.type || a.format != b.format || a.align != b.align || a.fixedAlign != b.fixedAlign)
            out << QString("column %1").arg(c);
        for (int r = 0; r < want.Rows(); ++r) {
            if (got.TextMatrix(r, c) != want.TextMatrix(r, c))
                out << QString("(%1,%2) '%3', want '%4'").arg(r).arg(c).arg(got.TextMatrix(r, c), want.TextMatrix(r, c));
            // Only the list's grid is checked, since the reference fill never formats a single
            // cell.
            if (!got.Data().extra(r, c).empty())
                out << QString("(%1,%2) has a cell format").arg(r).arg(c);
        }
    }
    return out;
}

// Compares the list's grid with a plain fill from the same recordset after four different
// histories: a first fill, a refill of a disturbed grid, one after emptying, and one with no
// estimates left.
TEST_F(ListTest, RefillsComeOutCellForCellAsTheFullFill)
{
    Database& db = DB_Sekisan;
    const qint32 customer = Add(db, "顧客", {{"会社名", "山田工務店"}, {"顧客名", "山田太郎"},
                                              {"住所", QString(120, QChar(u'東'))}, {"電話", "03-1234-5678"}});
    const qint32 bare = Add(db, "顧客", {{"会社名", QVariant()}, {"顧客名", ""}, {"住所", QVariant()}});
    // Each field meets its awkward values here: null, empty, zero, negative and the largest 32-bit
    // 工事NO, long texts, spaces at both ends, a customer with hardly any data, and 999, which is
    // neither of the customers added above.
    const Values cases[] = {
        {{"工事NO", 101}, {"顧客NO1", customer}, {"工事名称", "山田邸"}, {"見積作成日", "05/04/01"}, {"工事概要", "概要"}},
        {{"工事NO", 0}, {"顧客NO1", 0}, {"工事名称", ""}, {"現場地番", QString(200, QChar(u'地'))}},
        {{"工事NO", QVariant()}, {"顧客NO1", 999}, {"工事名称", QVariant()}, {"見積作成日", QVariant()}},
        {{"工事NO", -3}, {"顧客NO1", bare}, {"工事名称", QString(100, QChar(u'長'))}, {"工事概要", QVariant()}},
        {{"工事NO", 2147483647}, {"顧客NO1", customer}, {"工事名称", " 前後に空白 "}, {"工事概要", "0"}},
    };
    for (const Values& v : cases)
        keys.push_back(Add(db, "積算1", v));
    SeleM1::Open_List_RTN();
    ob::grid::FlexGrid want;
    // Reads RS_Main001 as the list left it, so it must come after the list's own fill. The same
    // reference grid is used each time and is reset by Reference_Fill.
    const auto compare = [&](const char* when) {
        Reference_Fill(want, RS_Main001);
        const QStringList d = Differences(Grid(), want);
        EXPECT_TRUE(d.isEmpty()) << when << ":\n" << d.join(u'\n').toStdString();
    };
    // The assertion leaves only this lambda when the estimate is not found; the test itself goes
    // on.
    const auto remove = [&](int key) {
        Recordset rs = db.openRecordset("積算1");
        rs.findFirst("見積NO", key);
        ASSERT_FALSE(rs.noMatch());
        rs.deleteRecord();
    };
    compare("first fill");

    // Refilled over a grid whose rows were sorted, written into and
    // formatted, with one estimate gone and one added.
    Grid().Select(1, Columns::Col_Kouji_Meishou);
    // The sort, the stray texts, the red cell and the changed alignment would each show up in
    // Differences if a refill left them in place. The reference never writes cell (0,0), so the
    // "x" there must be gone as well.
    List().SeleM1_Sort_RTN("d", 0);
    Grid().SetTextMatrix(2, Columns::Col_Gaiyou, "残ってはならない");
    Grid().SetTextMatrix(0, 0, "x");
    Grid().Select(3, Columns::Col_Genba);
    Grid().SetCellBackColor(Qt::red);
    Grid().SetColAlignment(Columns::Col_Genba, ob::grid::AlignCenterCenter);
    // One deletion and one addition keep the count at five, so the refill cannot rely on a change
    // of size to get rid of old cells.
    remove(keys[0]);
    keys.push_back(Add(db, "積算1", {{"工事NO", 7}, {"顧客NO1", customer}, {"工事名称", "後から"}}));
    List().SeleM1_Set_vsF1();
    List().SeleM1_Set_Data_to_vsF1();
    compare("refill of a sorted, written grid");

    // After the hidden list was emptied, and with no estimate left.
    List().Clear_Grid();
    List().SeleM1_Set_vsF1();
    List().SeleM1_Set_Data_to_vsF1();
    compare("refill after emptying");
    // Starts at 1 because keys[0] was deleted above; removing it again would fail the lambda's
    // check.
    for (size_t i = 1; i < keys.size(); ++i)
        remove(keys[i]);
    List().SeleM1_Set_vsF1();
    List().SeleM1_Set_Data_to_vsF1();
    compare("refill of an empty list");
}

TEST_F(ListTest, DoubleClickOpensTheEstimateWithItsTreeAndTotals)
{
    Fill({Five, Five + 5});
    // A stand-in for the header window, which builds the tree's frame.
    Routines::RegisterVoid("Main001.Show", [](const QVariantList&) { Main001_FLG = 1; });
    SeleM1::Open_List_RTN();
    Grid().Select(2, Columns::Col_Kouji_Meishou);
    // The signal is emitted directly, so the estimate opened is the one at the cursor set just
    // before, not one under a mouse position.
    emit Grid().DblClick();
    EXPECT_EQ(Mitumori_No, keys[1]);
    // 1 means the list is shown and 2 that it is hidden, as the close test also expects.
    EXPECT_EQ(SeleM1_FLG, 2);
    EXPECT_EQ(SeleM1_RTN_FLG, 0);
    EXPECT_FALSE(List().isVisible());
    EXPECT_EQ(RS_qdMitumori2_1_FLG, 1);
    EXPECT_EQ(RS_qdMitumori2_1.recordCount(), 3);
    EXPECT_EQ(RS_qdZaiseki1_1_FLG, 1);
    EXPECT_TRUE(main->TreeView1->Exists("k"));
    EXPECT_TRUE(main->TreeView1->Exists("s"));
    EXPECT_EQ(main->TreeView1->ChildKeys("s").size(), 3);
}

TEST_F(ListTest, OpeningWithoutHeaderWindowShowsTheTotals)
{
    Fill({Five, Five + 5});
    SeleM1::Open_List_RTN();
    Grid().Select(2, Columns::Col_Kouji_Meishou);
    List().SeleM1_Command1_RTN(SeleM1::Select);
    EXPECT_EQ(Mitumori_No, keys[1]);
    // The second estimate's three lines add up to 6000. Its 材積1 rows hold the same amounts again,
    // so counting both levels would give 12000.
    EXPECT_EQ(Goukei_Array[0], ob::rt::Money::fromInt(1000 + 2000 + 3000));
}

TEST_F(ListTest, SortThenDeleteRemovesOnlyTheCursorRowsEstimate)
{
    Fill({Five, Five + 5});
    SeleM1::Open_List_RTN();
    auto& g = Grid();
    g.Select(1, Columns::Col_Kouji_Meishou);
    List().SeleM1_Sort_RTN("a", 0);
    const QStringList sorted = Column(4);
    QStringList expected = sorted;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // The row numbers are written anew after a sort, so they still run from 1 while the estimates
    // beside them have moved.
    EXPECT_EQ(Column(0), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.RowSel(), 1);
    // After the sort, row 1 need not be keys[0], so the number is taken from the hidden column.
    const int gone = int(g.ValueMatrix(1, Columns::Col_Mitumori_No));
    ASSERT_EQ(List().Selected_Keys(), std::vector<int>{gone});

    // The first answer confirms the deletion, the second closes the notice that the list is shown
    // again.
    prompter.answers = {Answer::OK, Answer::OK};
    List().SeleM1_Command1_RTN(SeleM1::Delete);
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].text, "選択画面を再表示します。");
    EXPECT_EQ(prompter.asked[1].title, "");
    EXPECT_EQ(SeleM1_FLG, 1);
    EXPECT_EQ(g.Rows(), 5);
    for (int k : keys) {
        // Turns a number back into an index of Five, which relies on the numbers having been given
        // out consecutively: with keys 11 to 15, 13 - 11 picks Five[2].
        const int expectLines = k == gone ? 0 : Five[k - keys[0]].lines;
        EXPECT_EQ(Count(DB_Sekisan, "積算1", k), k == gone ? 0 : 1) << k;
        EXPECT_EQ(Count(DB_Sekisan, "積算2", k), expectLines) << k;
        EXPECT_EQ(Count(DB_Sekisan, "材積1", k), expectLines) << k;
    }
}

TEST_F(ListTest, DeleteTakesTheSelectedRangeAndCancelKeepsEverything)
{
    Fill({Five, Five + 5});
    SeleM1::Open_List_RTN();
    // Selected upwards from row 4 to row 2; the keys must still come back from top to bottom.
    Grid().Select(4, Columns::Col_Kouji_No, 2, Columns::Col_Kouji_No);
    EXPECT_EQ(List().Selected_Keys(), (std::vector<int>{keys[1], keys[2], keys[3]}));

    prompter.answers = {Answer::Cancel, Answer::OK};
    List().SeleM1_Command1_RTN(SeleM1::Delete);
    EXPECT_EQ(Count(DB_Sekisan, "積算1", keys[1]), 1);
    EXPECT_EQ(Grid().Rows(), 6);   // shown again and read anew
    EXPECT_EQ(prompter.asked.back().text, "選択画面を再表示します。");

    // Cancelling also reads the list anew, so the range is selected again before the second
    // attempt.
    Grid().Select(4, Columns::Col_Kouji_No, 2, Columns::Col_Kouji_No);
    prompter.answers = {Answer::OK, Answer::OK};
    List().SeleM1_Command1_RTN(SeleM1::Delete);
    EXPECT_EQ(Grid().Rows(), 3);
    EXPECT_EQ(Column(4), QStringList({"山田邸", "木村邸"}));
}

// The list shows what is stored: no cell opens an editor.
TEST_F(ListTest, NoCellCanBeEdited)
{
    Fill({Five, Five + 1});
    SeleM1::Open_List_RTN();
    auto& g = Grid();
    // Covers the hidden key column, a number column and a text column.
    for (int col : {int(Columns::Col_Mitumori_No), int(Columns::Col_Kouji_No), int(Columns::Col_Kouji_Meishou)}) {
        g.Select(1, col);
        g.EditCell();
        EXPECT_FALSE(g.IsEditing()) << col;
    }
}

TEST_F(ListTest, EmptyListChangesNothingAndLowersTheBusyFlag)
{
    SeleM1::Open_List_RTN();
    EXPECT_EQ(Grid().Rows(), 1);
    for (int b : {SeleM1::Select, SeleM1::Copy}) {
        List().SeleM1_Command1_RTN(b);
        EXPECT_EQ(SeleM1_RTN_FLG, 0) << b;
        EXPECT_EQ(SeleM1_FLG, 1) << b;
        EXPECT_EQ(Mitumori_No, 0);
    }
    prompter.answers = {Answer::OK};
    List().SeleM1_Command1_RTN(SeleM1::Delete);
    // With nothing selected there is no question to confirm, only the closing notice, so one
    // scripted answer is enough.
    EXPECT_EQ(prompter.texts(), QStringList({"選択画面を再表示します。"}));
    List().SeleM1_Move_First_Row();
    List().SeleM1_Move_Last_Row();
    // With the header as the only row, both moves must leave the cursor on row 0.
    EXPECT_EQ(Grid().Row(), 0);
}

TEST_F(ListTest, CloseHidesAndTheOpeningRoutineShowsItRefilled)
{
    Fill({Five, Five + 2});
    SeleM1::Open_List_RTN();
    List().SeleM1_Command1_RTN(SeleM1::Close);
    EXPECT_EQ(SeleM1_FLG, 2);
    EXPECT_EQ(SeleM1_RTN_FLG, 0);
    EXPECT_FALSE(List().isVisible());
    EXPECT_FALSE(RS_Main001.isOpen());
    // Added while the list is hidden and its recordset closed, so it can appear only through a new
    // read: header, two estimates and this one make four rows.
    Add(DB_Sekisan, "積算1", {{"工事名称", "新しい"}});
    ASSERT_TRUE(Routines::Call("SeleM1.Open"));
    EXPECT_EQ(SeleM1_FLG, 1);
    EXPECT_EQ(Grid().Rows(), 4);
    // While shown, the opening routine leaves the list as it is.
    Grid().SetTextMatrix(1, Columns::Col_Kouji_Meishou, "編集");
    SeleM1::Open_List_RTN();
    EXPECT_EQ(Grid().TextMatrix(1, Columns::Col_Kouji_Meishou), "編集");
}

TEST_F(ListTest, SortingOnTheNumberColumnsDoesNothing)
{
    Fill({Five, Five + 5});
    SeleM1::Open_List_RTN();
    for (int c : {0, 1}) {
        Grid().Select(2, c);
        // A marker: a sort would renumber column 0 and overwrite the "x", so finding it again
        // proves that no sort ran.
        Grid().SetTextMatrix(3, 0, "x");
        ASSERT_TRUE(Routines::Call("SeleM1_Sort_RTN", {"d", 0}));
        EXPECT_EQ(Grid().TextMatrix(3, 0), "x") << c;
    }
    Grid().Select(2, Columns::Col_Kouji_No);
    Routines::Call("SeleM1_Sort_RTN", {"d", 0});
    // Descending order puts the estimate without a 工事NO last.
    EXPECT_EQ(Column(2), QStringList({"105", "104", "102", "101", ""}));
}

TEST_F(ListTest, CopyAsNewListsTheNewEstimateLast)
{
    Fill({Five, Five + 2});
    SeleM1::Open_List_RTN();
    Grid().Select(2, Columns::Col_Kouji_Meishou);
    prompter.answers = {Answer::OK};
    QTimer poll;
    // The copy command does not return while its dialog is open, so the timer has to be running
    // beforehand; it fires in the dialog's event loop and presses the button from there.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<MyMSG1*>(w); d && d->IsLoaded() && d->isVisible()) {
                // Stopped before the click, so the timer cannot press the button a second time if
                // the click itself processes events.
                poll.stop();
                d->Command1_Click(0);
            }
    });
    poll.start(10);
    List().SeleM1_Command1_RTN(SeleM1::Copy);
    EXPECT_EQ(prompter.texts(), QStringList({"選択画面を再表示します。。"}));
    EXPECT_EQ(SeleM1_FLG, 1);
    ASSERT_EQ(Grid().Rows(), 4);
    EXPECT_EQ(Grid().TextMatrix(3, Columns::Col_Kouji_Meishou), "鈴木邸");
    EXPECT_EQ(Grid().TextMatrix(3, Columns::Col_Kouji_No), "");   // the copy has no 工事NO
    EXPECT_EQ(Count(DB_Sekisan, "積算2", DBTool2::New_Mitumori_No), 3);
}

TEST_F(ListTest, RowsKeepOneHeightOfAtLeast300Twips)
{
    Fill({Five, Five + 3});
    SeleM1::Open_List_RTN();
    auto& g = Grid();
    // Setting the height changes one row; the emitted signal stands for the end of a user's drag
    // and makes the list give all rows that height. The tolerance of 20 allows for rounding to
    // whole pixels, 15 twips each at 96 dpi.
    g.SetRowHeight(2, 600);
    emit g.AfterUserResize(2, -1);
    for (int r = 0; r < g.Rows(); ++r)
        EXPECT_NEAR(g.RowHeight(r), 600, 20) << r;
    // 100 twips is below the minimum, so the rows must stop at about 300; 290 leaves room for
    // pixel rounding.
    g.SetRowHeight(1, 100);
    emit g.AfterUserResize(1, -1);
    for (int r = 0; r < g.Rows(); ++r)
        EXPECT_GE(g.RowHeight(r), 290) << r;
}

TEST_F(ListTest, ThemeColoursButtonsAndHeaderCells)
{
    SeleM1::Open_List_RTN();
    // The first three numbers colour the buttons and the next three the header cells. With 1 as
    // the last argument the same numbers are ignored and both return to the system's button face.
    Modu1::Set_Color_All_RTN("SeleM1", 10, 20, 30, 40, 50, 60, 0);
    EXPECT_EQ(ob::forms::BackColor(&List().Command1(4)), QColor(10, 20, 30));
    EXPECT_EQ(Grid().BackColorFixed(), QColor(40, 50, 60));
    Modu1::Set_Color_All_RTN("SeleM1", 10, 20, 30, 40, 50, 60, 1);
    EXPECT_EQ(ob::forms::BackColor(&List().Command1(0)), ob::forms::buttonFaceColor());
    EXPECT_EQ(Grid().BackColorFixed(), ob::forms::buttonFaceColor());
}

TEST_F(ListTest, FileMenuOpensTheProfileWindowModally)
{
    Tax_Rate = 0.1;
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* u = qobject_cast<User1*>(w); u && u->IsLoaded() && u->isVisible()) {
                poll.stop();
                // Stays false if the window is never seen, or is seen without being application
                // modal. Closing it below is what lets mnuFUser_Click return.
                shown = u->windowModality() == Qt::ApplicationModal;
                EXPECT_EQ(User1_FLG, 1);
                u->Command1_Click(1);
            }
    });
    poll.start(10);
    main->mnuFUser_Click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(User1_FLG, 0);
    // The rate of 0.1 is stored as a percentage, hence "10".
    EXPECT_EQ(Read_Option_File(Zeiritu_File()), QStringList({"10", "0"}));
}

} // namespace
