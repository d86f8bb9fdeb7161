// What a builder sees on a line of the detail-entry screen: the profit that
// follows the cost amount, and the unit list that shows its units whole.
#include "DetailScreen.h"

#include "Main002Columns.h"

#include <QAbstractItemView>
#include <QComboBox>

using namespace Declare1;
using ob::rt::Money;
using ob::testsupport::typeInto;

namespace {

namespace S = Main002Columns::Sekisan;

class DetailLines : public detailtest::DetailScreen {
protected:
    // The detail screen again, with purchase costs in use so that 売単価 shows.
    void With_Selling_Price()
    {
        click(main->Command2(0));   // 表紙
        ASSERT_EQ(Main002_FLG, 0);
        MOption_Data[8] = QStringLiteral("1");
        click(main->Command2(1));   // 内訳
        ASSERT_EQ(Main002_FLG, 1);
        ASSERT_GT(grid().ColWidth(S::Col_Uri_Tanka), 0);
    }
    Money Cell(int r, int c) { return Main002Keisan::Cell_Money(grid().TextMatrix(r, c)); }
};

// 45 m2 at a cost of 1,100 sold at 1,100; the cost then rises to 1,125: the
// profit of the line, its total and what the level stores all become
// 49,500 - 50,625, and the selling price the user set stays.
TEST_F(DetailLines, TheProfitFollowsEveryChangeOfTheCostAmount)
{
    With_Selling_Price();
    auto& g = grid();
    typeInto(g, 1, S::Col_Meishou, "Yuka");
    typeInto(g, 1, S::Col_Suuryou, "45");
    typeInto(g, 1, S::Col_Genka, "1100");
    typeInto(g, 1, S::Col_Uri_Tanka, "1100");
    ASSERT_EQ(Cell(1, S::Col_Rieki), Money());
    struct Step {
        int col;
        const char* text;
        long long costAmount, profit;
    };
    const Step steps[] = {
        {S::Col_Genka, "1125", 50625, -1125},
        {S::Col_Tanka, "1300", 50625, -1125},   // 単価 typed: the rate follows, 原価 stays
        {S::Col_Genka, "1000", 45000, 4500},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        typeInto(g, 1, s.col, s.text);
        EXPECT_EQ(Cell(1, S::Col_Uri_Tanka), Money::fromInt(1100)) << "the user's 売単価 stays";
        EXPECT_EQ(Cell(1, S::Col_Kingaku), Money::fromInt(49500));
        EXPECT_EQ(Cell(1, S::Col_Genka_Kingaku), Money::fromInt(s.costAmount));
        EXPECT_EQ(Cell(1, S::Col_Rieki), Money::fromInt(s.profit));
        EXPECT_EQ(Goukei_Array[2], Money::fromInt(s.profit)) << "the estimate's 利益";
    }
    typeInto(g, 1, S::Col_Genka, "1125");
    const int no = Mitumori_No;
    click(main->Command2(0));   // the level is saved as the screen closes
    ASSERT_EQ(Main002_FLG, 0);
    ob::dao::Recordset rs = DB_Sekisan.openRecordset(
        QStringLiteral("SELECT 原価金額, 金額, 利益 FROM 積算2 WHERE 見積NO = %1 AND 名称 = 'Yuka'").arg(no));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs[QStringLiteral("原価金額")].money(), Money::fromInt(50625));
    EXPECT_EQ(rs[QStringLiteral("金額")].money(), Money::fromInt(49500));
    EXPECT_EQ(rs[QStringLiteral("利益")].money(), Money::fromInt(-1125));
    EXPECT_EQ(prompter.unexpected, 0);
}

// The unit column is narrow; its list shows every unit whole, so that "m2",
// "m3", "本組" and "セット" are told apart before one is picked.
TEST_F(DetailLines, TheUnitListShowsEveryUnitWhole)
{
    const QStringList units = {QStringLiteral("式"), QStringLiteral("m2"), QStringLiteral("m3"),
                               QStringLiteral("本組"), QStringLiteral("セット"), QStringLiteral("ケース単位")};
    for (int i = 0; i < units.size(); ++i)
        Tanni_List[size_t(i)] = units[i];
    Tanni_Count = int(units.size()) - 1;
    auto& g = grid();
    typeInto(g, 1, S::Col_Meishou, "Kabe");
    g.Select(1, S::Col_Tanni);
    g.EditCell();
    QApplication::processEvents();
    auto* list = g.findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), units.size());
    list->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    EXPECT_LT(list->width(), view->sizeHintForColumn(0)) << "the column is narrower than its units";
    for (int i = 0; i < list->count(); ++i)
        EXPECT_GE(view->viewport()->width(), view->sizeHintForIndex(view->model()->index(i, 0)).width())
            << list->itemText(i).toStdString();
    list->hidePopup();
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();
}

} // namespace
