// The detail grid's two column tables agree with the stored tables and with
// the grid the detail-entry screen lays out.
#include "DetailScreen.h"

#include "DBSchema.h"
#include "Main002Columns.h"

#include <map>
#include <set>

using namespace detailtest;
using GridWindow::Column_Table;
using GridWindow::Kind;
using ob::dao::FieldType;

namespace {

// Tells whether a stored field type can hold what a column of this kind shows. The switch has no
// default, so a kind without a case reaches the final return and counts as a misfit.
bool Kind_Fits(Kind kind, FieldType type)
{
    switch (kind) {
    case Kind::Text:
    case Kind::DropDown: return type == FieldType::Text;
    case Kind::Money: return type == FieldType::Currency;
    case Kind::Number: return type == FieldType::Double || type == FieldType::Long;
    case Kind::Check: return type == FieldType::Long;
    }
    return false;
}

// Ties a stored table's name to the column table that shows it. cols is the separately declared
// column constant, so a column added without raising the constant, or the reverse, shows up as a
// mismatch.
struct Layout {
    const char* table;
    const Column_Table& columns;
    int cols;
};

const Layout Layouts[] = {
    {"積算2", Main002Columns::Sekisan_Table(), Main002Columns::Sekisan::Cols},
    {"材積1", Main002Columns::Zaiseki_Table(), Main002Columns::Zaiseki::Cols},
};

// The stored fields of a level that the grid does not show: the line's place
// in the tree and its kind.
const std::set<QString> Bookkeeping{"見積NO", "階層パス", "階層", "ソートNO", "材積_FLG", "グループ"};

// The comparison runs both ways: each column with a field must name a stored field of a fitting
// type, and each stored field must have a column or be listed in Bookkeeping. A field added to the
// schema fails here until it gets one or the other.
TEST(Main002Columns, TheTablesAgreeWithTheSchema)
{
    for (const Layout& l : Layouts) {
        const DBSchema::Table& t = DBSchema::Table_Of(QString::fromUtf8(l.table));
        EXPECT_EQ(l.columns.Cols(), l.cols) << l.table;
        std::set<QString> shown;
        for (const GridWindow::Column& c : l.columns.Columns()) {
            if (c.field.isEmpty())
                continue;
            shown.insert(c.field);
            // The key is noted as shown before this skip, which the check after the loop relies
            // on; only its lookup among the fields and its type check are left out.
            if (c.field == t.Key)
                continue;
            auto f = std::find_if(t.Fields.begin(), t.Fields.end(), [&](const auto& d) { return d.name == c.field; });
            // An assertion, because f is dereferenced next; a failure ends the whole test,
            // including a layout still to come.
            ASSERT_NE(f, t.Fields.end()) << l.table << ": " << c.field.toStdString();
            EXPECT_TRUE(Kind_Fits(c.kind, f->type)) << l.table << ": " << c.field.toStdString();
        }
        EXPECT_TRUE(shown.count(t.Key)) << l.table;
        for (const ob::dao::FieldDef& f : t.Fields)
            EXPECT_TRUE(shown.count(f.name) || Bookkeeping.count(f.name)) << l.table << ": " << f.name.toStdString();
    }
}

TEST(Main002Columns, SumsAndRulesOfTheDetailLayout)
{
    using namespace Main002Columns;
    const Column_Table& s = Sekisan_Table();
    EXPECT_EQ(s.Sum_Slots(), 5);
    EXPECT_EQ(s.At(Sekisan::Col_Kingaku)->summed, Sum_Kingaku);
    EXPECT_EQ(s.Empty_Row_Columns(), (std::vector<int>{Sekisan::Col_Meishou, Sekisan::Col_Kikaku}));
    EXPECT_EQ(s.Purchase_Cost_Columns(),
              (std::vector<int>{Sekisan::Col_Uri_Tanka, Sekisan::Col_Shiire_Genka, Sekisan::Col_Shiire_Kingaku,
                                Sekisan::Col_Saishuu_Ritu, Sekisan::Col_Saishuu_Rieki}));
    // A paste passes over amounts and rates that the line calculation fills in. Belonging to the
    // purchase-cost group does not decide it: Col_Uri_Tanka is in that group and still takes
    // pasted values.
    for (int c : {Sekisan::Col_Genka_Kingaku, Sekisan::Col_Kingaku, Sekisan::Col_Rieki, Sekisan::Col_Shiire_Kingaku,
                  Sekisan::Col_Saishuu_Ritu, Sekisan::Col_Saishuu_Rieki})
        EXPECT_TRUE(s.Paste_Skips(c)) << c;
    for (int c : {Sekisan::Col_Meishou, Sekisan::Col_Suuryou, Sekisan::Col_Genka, Sekisan::Col_Uri_Tanka})
        EXPECT_FALSE(s.Paste_Skips(c)) << c;
}

// The columns the calculator writes into, as the screen has always taken
// them: the purchase-cost ones only while they are shown. Every other column
// of the layout refuses.
TEST(Main002Columns, TheCalculatorWritesOnlyIntoItsColumns)
{
    using namespace Main002Columns;
    struct Case {
        const char* layout;
        const Column_Table& table;
        std::set<int> always, whenShown;
    };
    const Case cases[] = {
        {"積算2", Sekisan_Table(),
         {Sekisan::Col_Meishou, Sekisan::Col_Kikaku, Sekisan::Col_Suuryou, Sekisan::Col_Genka, Sekisan::Col_Rieki_Ritu,
          Sekisan::Col_Tanka},
         {Sekisan::Col_Uri_Tanka, Sekisan::Col_Shiire_Genka}},
        {"材積1", Zaiseki_Table(),
         {Zaiseki::Col_Zaishu, Zaiseki::Col_Suuryou, Zaiseki::Col_Genka, Zaiseki::Col_Rieki_Ritu, Zaiseki::Col_Tanka},
         {Zaiseki::Col_Uri_Tanka, Zaiseki::Col_Shiire_Genka}},
    };
    for (const Case& k : cases) {
        for (int c = 0; c < k.table.Cols(); ++c) {
            // The second argument of Calculator_Refuses says whether the purchase-cost columns are
            // shown. For Sekisan::Col_Uri_Tanka always is false and shown is true, so the call
            // with true must accept it and the call with false must refuse it.
            const bool always = k.always.count(c) != 0, shown = always || k.whenShown.count(c) != 0;
            EXPECT_EQ(!k.table.Calculator_Refuses(c, true), shown) << k.layout << " column " << c;
            EXPECT_EQ(!k.table.Calculator_Refuses(c, false), always) << k.layout << " column " << c;
        }
    }
}

// The input-method switch each text column follows: names, 規格・仕様
// and remarks; no other column has one.
TEST(Main002Columns, TextColumnsFollowTheirInputMethodSwitch)
{
    using namespace Main002Columns;
    struct Case {
        const char* layout;
        const Column_Table& table;
        std::map<int, int> switches;
    };
    const Case cases[] = {
        {"積算2", Sekisan_Table(), {{Sekisan::Col_Meishou, 1}, {Sekisan::Col_Kikaku, 2}, {Sekisan::Col_Bikou, 3}}},
        {"材積1", Zaiseki_Table(), {{Zaiseki::Col_Zaishu, 1}, {Zaiseki::Col_Bikou, 3}}},
    };
    for (const Case& k : cases)
        for (int c = 0; c < k.table.Cols(); ++c) {
            // A column absent from the map is expected to give 0, so the whole layout is checked,
            // not just the listed columns.
            const auto it = k.switches.find(c);
            EXPECT_EQ(k.table.Ime_Switch(c), it == k.switches.end() ? 0 : it->second) << k.layout << " column " << c;
        }
}

// The screen's own grid, in its standard layout with the cost base and the
// purchase-cost columns hidden.
class Main002ColumnsOnScreen : public DetailScreen {};

TEST_F(Main002ColumnsOnScreen, TheScreenLaysOutTheDeclaredColumns)
{
    const ob::grid::FlexGrid& g = grid();
    const Column_Table& t = Main002Columns::Sekisan_Table();
    ASSERT_EQ(g.Cols(), t.Cols());
    const std::vector<int> purchase = t.Purchase_Cost_Columns();
    for (const GridWindow::Column& c : t.Columns()) {
        EXPECT_EQ(g.TextMatrix(0, c.col), c.caption) << c.col;
        // Only a purchase-cost column may have width 0 against its declaration. One that is shown
        // must still have its declared width, and another column at 0 fails unless 0 is what it
        // declares.
        const bool hiddenForPurchase = std::count(purchase.begin(), purchase.end(), c.col) && g.ColWidth(c.col) == 0;
        if (!hiddenForPurchase) {
            EXPECT_EQ(g.ColWidth(c.col), c.width) << c.col;
        }
        const ob::grid::DataType type = g.ColDataType(c.col);
        switch (c.kind) {
        case Kind::Money: EXPECT_EQ(type, ob::grid::DataType::Currency) << c.col; break;
        case Kind::Number:
            // The data type of a zero-width number column is left unchecked.
            if (c.width > 0) {
                EXPECT_EQ(type, ob::grid::DataType::Double) << c.col;
            }
            break;
        // Text, DropDown and Check columns are all expected as Text in the grid.
        default: EXPECT_EQ(type, ob::grid::DataType::Text) << c.col; break;
        }
    }
}

TEST_F(Main002ColumnsOnScreen, PurchaseCostColumnsHideAndShowInTheDetailGrid)
{
    const ob::grid::FlexGrid& g = grid();
    Main002& screen = *Main002::Instance();
    // Column 11 lies between the purchase-cost columns 10 and 13 to 16, so it shows whether hiding
    // or showing them takes in a neighbour.
    const int width11 = Main002Columns::Sekisan_Table().At(11)->width;
    main->mnuVShiire1_Click();
    for (int c : {10, 13, 14, 15, 16})
        EXPECT_EQ(g.ColWidth(c), 0) << c;
    EXPECT_EQ(g.ColWidth(11), width11);
    // Label and box 3 and 4 go with the columns. isHidden reports the widget's own state, so the
    // answer does not depend on whether a parent window is on screen.
    for (int k : {3, 4}) {
        EXPECT_TRUE(screen.Label1(k).isHidden()) << k;
        EXPECT_TRUE(screen.Text1(k).isHidden()) << k;
    }
    main->mnuVShiire2_Click();
    for (int c : {10, 13, 14, 15, 16})
        EXPECT_EQ(g.ColWidth(c), 1500) << c;
    EXPECT_EQ(g.ColWidth(11), width11);
    for (int k : {3, 4}) {
        EXPECT_FALSE(screen.Label1(k).isHidden()) << k;
        EXPECT_FALSE(screen.Text1(k).isHidden()) << k;
    }
}

} // namespace
