// A grid window made from nothing but its declaration (three columns: a
// name, a summed quantity and an amount computed from it), run through the
// grid-window commands, loaded from and saved to a scratch table.
#include "DeclaredGrid.h"

#include "dao/Dao.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "grid/FlexGrid.h"
#include "runtime/text.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace GridWindow;
using ob::rt::Money;

namespace {

// Drives a Declared_Grid, built from one Grid_Declaration, against a scratch table of three lines.
// Load, the editing commands and Save work on the window's grid; Shown reads the grid and Stored
// reads the table, so each side can be checked by itself. Grid column 0 holds the row number and
// column 1 the record's key, which is empty until a new line is saved, so the declared columns
// begin at 2. The declaration, its compute function and the tests all rely on these same numbers.
enum { Col_Name = 2, Col_Qty = 3, Col_Amount = 4 };

Grid_Declaration Lines_Declaration()
{
    Grid_Declaration d;
    d.window = QStringLiteral("Meisai9");
    d.table = QStringLiteral("明細");
    d.rows = 21;
    // The value of .summed is the column's place in the list of sums that Save returns: the
    // quantity's total comes back as sums[0].
    d.columns = Column_Table({
        {.col = Col_Name, .field = QStringLiteral("名称"), .kind = Kind::Text, .width = 2000,
         .caption = QStringLiteral("名　称"), .emptyRowMember = true},
        {.col = Col_Qty, .field = QStringLiteral("数量"), .kind = Kind::Number, .width = 900,
         .caption = QStringLiteral("数量"), .summed = 0},
        {.col = Col_Amount, .field = QStringLiteral("金額"), .kind = Kind::Money, .width = 1200,
         .caption = QStringLiteral("金額"), .computed = true},
    });
    // The amount is the quantity times 250, so 4 gives 1000. SetUp stores its amounts with the
    // same factor; change both together.
    d.compute = [](Cells& cells, int r) {
        const Money amount = Money::fromDouble(ob::rt::Val(cells.TextMatrix(r, Col_Qty)) * 250);
        cells.SetTextMatrix(r, Col_Amount, amount.toString());
    };
    return d;
}

class DeclaredGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = ob::dao::Database::create(dir.filePath(QStringLiteral("scratch.mdb")));
        // The counter gives keys in the order of insertion, and the 20-character limit on the name
        // is what the failing save runs into.
        db.execute(QStringLiteral("CREATE TABLE [明細] ([ID] COUNTER, [名称] TEXT(20), [数量] DOUBLE, [金額] CURRENCY)"));
        auto rs = db.openRecordset(QStringLiteral("明細"));
        const std::pair<const char*, int> lines[] = {{"柱", 4}, {"梁", 2}, {"土台", 3}};
        for (const auto& [name, qty] : lines) {
            rs.addNew();
            rs[QStringLiteral("名称")].setValue(QString::fromUtf8(name));
            rs[QStringLiteral("数量")].setValue(double(qty));
            rs[QStringLiteral("金額")].setMoney(Money::fromInt(qty * 250));
            rs.update();
        }
        rs.close();
    }
    void TearDown() override { db.close(); }

    // Name, quantity and amount of every stored line, in key order.
    QStringList Stored() const
    {
        QStringList out;
        // Sorted by key, so the result does not follow the order the grid was in when saved.
        auto rs = db.openRecordset(QStringLiteral("明細"), QStringLiteral("[ID]"));
        for (; !rs.eof(); rs.moveNext())
            out << rs[QStringLiteral("名称")].toText() + u'/' + QString::number(rs[QStringLiteral("数量")].toDouble())
                       + u'/' + rs[QStringLiteral("金額")].money().toString();
        return out;
    }
    QStringList Shown(const Declared_Grid& w) const
    {
        QStringList out;
        const ob::grid::FlexGrid& g = *w.vsFlexGrid1;
        // Search_Last_Row gives the first row after the lines, 4 for three lines, so the loop
        // stops before it; row 0 holds the captions.
        for (int r = 1; r < w.Search_Last_Row(); ++r)
            out << g.TextMatrix(r, Col_Name) + u'/' + g.TextMatrix(r, Col_Qty) + u'/' + g.TextMatrix(r, Col_Amount);
        return out;
    }

    // Declared before the database so that it is destroyed after it, when the file inside is no
    // longer in use.
    QTemporaryDir dir;
    ob::dao::Database db;
    ob::forms::ScriptedPrompter prompter;
};

TEST_F(DeclaredGrid, TheLayoutComesFromTheColumnTable)
{
    Declared_Grid w(Lines_Declaration());
    const ob::grid::FlexGrid& g = *w.vsFlexGrid1;
    EXPECT_EQ(w.objectName(), QStringLiteral("Meisai9"));
    EXPECT_EQ(g.Rows(), 21);
    // Row number, key and the three declared columns.
    EXPECT_EQ(g.Cols(), 5);
    EXPECT_EQ(g.ColWidth(1), 0) << "the key column is hidden";
    EXPECT_EQ(g.TextMatrix(0, Col_Name), QStringLiteral("名　称"));
    EXPECT_EQ(g.ColDataType(Col_Qty), ob::grid::DataType::Double);
    EXPECT_EQ(g.ColDataType(Col_Amount), ob::grid::DataType::Currency);
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("3"));
    EXPECT_EQ(Commands_Of(&w), static_cast<Commands*>(&w));
    EXPECT_TRUE(w.Declaration().columns.Paste_Skips(Col_Amount));
    EXPECT_FALSE(w.Declaration().columns.Paste_Skips(Col_Qty));
    EXPECT_TRUE(w.Declaration().columns.Calculator_Refuses(Col_Amount));
    EXPECT_TRUE(w.Declaration().columns.Calculator_Refuses(1)) << "no column is declared there";
}

TEST_F(DeclaredGrid, LoadsRunsTheCommandsAndSavesWithItsSums)
{
    Declared_Grid w(Lines_Declaration());
    w.Load(db);
    EXPECT_EQ(Shown(w), (QStringList{"柱/4/1000", "梁/2/500", "土台/3/750"}));
    EXPECT_EQ(w.Search_Last_Row(), 4);
    ob::grid::FlexGrid& g = *w.vsFlexGrid1;
    // Kept to make sure later that the row being removed is the beam, whose row number changes
    // with the insertion.
    const QString keyOfBeam = g.TextMatrix(2, 1);
    ASSERT_FALSE(keyOfBeam.isEmpty());

    // A line inserted above the beam and filled by paste: the computed
    // amount is not taken from the clipboard but computed.
    g.Select(2, Col_Name);
    // The new line takes row 2 and pushes the beam to row 3.
    w.AddItem();
    EXPECT_TRUE(g.TextMatrix(2, 1).isEmpty());
    // The 99999 is a decoy: the amount must come out as 5 * 250 = 1250.
    ob::forms::Clipboard::SetText(QStringLiteral("束\t5\t99999\r\n"));
    g.Select(2, Col_Name);
    w.Get_Clipboard();
    EXPECT_EQ(Shown(w), (QStringList{"柱/4/1000", "束/5/1250", "梁/2/500", "土台/3/750"}));

    // Copy keeps the grid; the beam is removed; the last line is found.
    g.Select(1, Col_Name, 1, Col_Amount);
    w.Set_Clipboard(1);
    EXPECT_EQ(ob::forms::Clipboard::GetText(), QStringLiteral("柱\t4\t1000\r\n"));
    g.Select(3, Col_Name);
    ASSERT_EQ(g.TextMatrix(3, 1), keyOfBeam);
    w.RemoveItem();
    w.Move_Last_Row();
    // Three lines remain, so the cursor goes to row 3, the last filled one, while Search_Last_Row
    // would give 4.
    EXPECT_EQ(g.Row(), 3);
    w.Sort_RTN(QStringLiteral("a"), 0);   // by the name column, the cursor's
    // Ascending by character code: 土, 束, 柱.
    EXPECT_EQ(Shown(w), (QStringList{"土台/3/750", "束/5/1250", "柱/4/1000"}));

    const std::vector<Money> sums = w.Save(db);
    ASSERT_EQ(sums.size(), 1u);
    // 3 + 5 + 4, the quantities left in the grid.
    EXPECT_EQ(sums[0], Money::fromInt(12));
    // In key order the new line comes last, although the grid shows it second.
    EXPECT_EQ(Stored(), (QStringList{"柱/4/1000", "土台/3/750", "束/5/1250"})) << "the beam deleted, the new line added";
    // Row 2 is the inserted line after the sort. With its key in the grid, the next Save can tell
    // it from a new line.
    EXPECT_FALSE(g.TextMatrix(2, 1).isEmpty()) << "the new line shows its key";

    // Saved again unchanged: nothing is added twice.
    w.Save(db);
    EXPECT_EQ(Stored().size(), 3);
    Declared_Grid again(Lines_Declaration());
    again.Load(db);
    EXPECT_EQ(Shown(again), (QStringList{"柱/4/1000", "土台/3/750", "束/5/1250"}));
    EXPECT_EQ(prompter.asked.size(), 0u);
}

TEST_F(DeclaredGrid, AFailedSaveChangesNothing)
{
    Declared_Grid w(Lines_Declaration());
    w.Load(db);
    ob::grid::FlexGrid& g = *w.vsFlexGrid1;
    // Row 1 gets a valid change and row 2 a name of 26 characters for a field of 20. The stored
    // quantity must still be 4 afterwards, so a save is kept whole or not at all.
    g.SetTextMatrix(1, Col_Qty, QStringLiteral("40"));
    g.SetTextMatrix(2, Col_Name, QStringLiteral("名前が二十文字を超える長さの梁の部材です、とても長い"));
    EXPECT_THROW(w.Save(db), ob::dao::DaoError);
    EXPECT_EQ(Stored(), (QStringList{"柱/4/1000", "梁/2/500", "土台/3/750"}));
}

} // namespace
