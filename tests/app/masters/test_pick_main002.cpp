// Picking master lines into the detail-entry screen of the program's main
// window: a master button opens the picker under the detail screen, "選　　択"
// copies the selected lines behind the level's last line with the prices
// the master's codes choose, the lines are calculated at the next edit, and
// the same button closes the picker again.
#include "../estimate/DetailScreen.h"

#include "Main002Columns.h"
#include "MastDB.h"
#include "Mast_Routines.h"
#include "SeleMast1.h"

#include "runtime/text.h"

namespace {

using namespace detailtest;
namespace DS = Main002Columns::Sekisan;

class PickIntoEstimate : public DetailScreen {};

TEST_F(PickIntoEstimate, TwoStandardLinesArriveWithTheCostTheirCodeChooses)
{
    Mast_Routines::Register();
    MastDB::Create_Master(DB_Tanka, RS_Index, QStringLiteral("内装"), false, 1, 3);
    {
        ob::dao::Recordset rs = DB_Tanka.openRecordset(QStringLiteral("内装"));
        for (int i = 1; i <= 3; ++i) {
            rs.addNew();
            rs[QStringLiteral("ソート")].setValue(i);
            rs[QStringLiteral("名称")].setValue(QStringLiteral("品%1").arg(i));
            rs[QStringLiteral("規格・仕様")].setValue(QStringLiteral("規%1").arg(i));
            rs[QStringLiteral("原価1")].setValue(100 * i);
            rs[QStringLiteral("原価2")].setValue(1000 * i);
            rs[QStringLiteral("仕入原価")].setValue(80 * i);
            rs.update();
        }
    }
    main->Set_Caption_To_Command4();
    grid().SetTextMatrix(1, DS::Col_Meishou, QStringLiteral("手入力"));
    click(main->Command4(0));
    ASSERT_EQ(SeleMast1_FLG, 1);
    SeleMast1& picker = *SeleMast1::Instance();
    ASSERT_EQ(picker.vsFlexGrid1->Rows(), 4);
    picker.vsFlexGrid1->Select(2, 1, 3, 1);
    click(picker.Command1(0));
    EXPECT_EQ(grid().TextMatrix(2, DS::Col_Meishou), QStringLiteral("品2"));
    EXPECT_EQ(grid().TextMatrix(3, DS::Col_Meishou), QStringLiteral("品3"));
    EXPECT_EQ(grid().TextMatrix(2, DS::Col_Genka), QStringLiteral("2000"));
    EXPECT_EQ(grid().TextMatrix(3, DS::Col_Genka), QStringLiteral("3000"));
    EXPECT_EQ(grid().TextMatrix(3, DS::Col_Shiire_Genka), QStringLiteral("240"));
    EXPECT_EQ(grid().TextMatrix(3, 0), QStringLiteral("3"));
    EXPECT_EQ(grid().Row(), 3);   // the cursor on the last line
    // Nothing is computed until the user edits the line.
    EXPECT_EQ(grid().TextMatrix(2, DS::Col_Genka_Kingaku), QString());
    grid().Select(2, DS::Col_Suuryou);
    grid().SetTextMatrix(2, DS::Col_Suuryou, QStringLiteral("2"));
    Main002::Instance()->vsFlexGrid1_AfterEdit(2, DS::Col_Suuryou);
    EXPECT_EQ(ob::rt::Val(grid().TextMatrix(2, DS::Col_Genka_Kingaku).remove(u',')), 4000);
    // The same button closes the picker.
    click(main->Command4(0));
    EXPECT_EQ(SeleMast1_FLG, 0);
    EXPECT_TRUE(Mast_TBL.isEmpty());
    EXPECT_EQ(Main002_FLG, 1);
}

} // namespace
