// Figures too large for an amount typed into the detail-entry screen.
#include "DetailScreen.h"

#include "Main002Columns.h"

using namespace Declare1;
using ob::rt::Money;
using ob::testsupport::typeInto;

namespace {

using BadUse = detailtest::DetailScreen;
namespace S = Main002Columns::Sekisan;

// A quantity or price whose amount no longer fits is told once and taken
// out: the line shows, stores and counts the figures of what remains, never
// a cost amount without its amount.
TEST_F(BadUse, AnOverflowingEntryIsTakenOutAndTheLineStaysWhole)
{
    auto& g = grid();
    typeInto(g, 1, S::Col_Meishou, "Kiso");
    typeInto(g, 1, S::Col_Suuryou, "3");
    typeInto(g, 1, S::Col_Genka, "100");
    typeInto(g, 1, S::Col_Rieki_Ritu, "20");
    ASSERT_EQ(g.TextMatrix(1, S::Col_Kingaku), "375");
    struct Case {
        int row, col;
        const char* text;
    };
    const Case cases[] = {
        {2, S::Col_Suuryou, "10000000000"},            // cost amount fits, amount does not
        {3, S::Col_Suuryou, "99999999999999999"},      // nothing fits
        {4, S::Col_Genka, "999999999999999"},        // a cost too large for a money figure
    };
    for (const Case& c : cases) {
        typeInto(g, c.row, S::Col_Meishou, "Big");
        if (c.col != S::Col_Suuryou)
            typeInto(g, c.row, S::Col_Suuryou, "2");
        if (c.col != S::Col_Genka)
            typeInto(g, c.row, S::Col_Genka, "1000");
        typeInto(g, c.row, S::Col_Rieki_Ritu, "99");
        typeInto(g, c.row, c.col, c.text);
        EXPECT_TRUE(g.TextMatrix(c.row, c.col).isEmpty()) << c.text;
        for (int col : {S::Col_Genka_Kingaku, S::Col_Kingaku, S::Col_Rieki})
            EXPECT_EQ(Main002Keisan::Cell_Money(g.TextMatrix(c.row, col)), Money()) << c.text << " column " << col;
    }
    // A cost beyond the money range is no figure of the cell: refused by its
    // name before the calculation, as every figure too large for its cell.
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("金額が大きすぎるため計算できません。"),
                                             QStringLiteral("金額が大きすぎるため計算できません。"),
                                             QStringLiteral("「原価」の値が大きすぎます。")}));
    const auto kept = [&] {
        EXPECT_EQ(Goukei_Array[0], Money::fromInt(375));
        EXPECT_EQ(Goukei_Array[1], Money::fromInt(300));
        EXPECT_EQ(Goukei_Array[2], Money::fromInt(75));
    };
    kept();
    const int no = Mitumori_No;
    click(main->Command2(2));
    ASSERT_EQ(Main002_FLG, 0);
    Main001::Instance()->Unload();
    QApplication::processEvents();
    openEstimate(no);
    click(main->Command2(1));
    ASSERT_EQ(Main002_FLG, 1);
    kept();
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Kingaku), "375");
    EXPECT_EQ(grid().TextMatrix(2, S::Col_Meishou), "Big");
}

} // namespace
