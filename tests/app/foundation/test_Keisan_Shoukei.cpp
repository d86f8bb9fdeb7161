// The lines that head a lower level, brought back to what their levels hold:
// a whole estimate mended (subtotals, composite items, a timber list's head,
// the deepest first) and a change carried up from one line to level 1.
#include "db_fixture.h"

#include "File1_Query.h"
#include "Keisan_Shoukei.h"

#include "../../support/subtotal_check.h"

using namespace Declare1;
using ob::testsupport::Stale_Subtotals;
using ob::testsupport::Stored_Amount;

namespace {

class ShoukeiTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        makeDatabases();
        // Estimate 1, every head stale (amounts in yen ×10,000):
        //   1 浴室工事 (子 1) > 2 給排水設備工事 (子 1) > 3 排水管 6,000, 4 継手 1,500
        //                     > 5 木材 (子 1, timber list) > 杉 2,000, 桧 3,000
        //                     > 6 諸経費 (子 2, 数量 2) > 7 運搬 (グループ 1) 1,000.5
        //   8 外構 (leaf) 10,000
        // Estimate 2 holds a stale subtotal too, which mending 1 leaves alone.
        sql(DB_Sekisan_Path,
            "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 数量, "
            "原価, 単価, 売単価, 仕入原価, 原価金額, 金額, 利益, 仕入原価金額, 最終利益) VALUES "
            "(1, 1, '0', 1, 1, 1, 0, 0, '浴室工事', '****  小計  ****', 0, 0, 0, 0, 0, 10, 10, 0, 10, 0),"
            "(2, 1, '0_1', 2, 1, 1, 0, 0, '給排水設備工事', '****  小計  ****', 0, 0, 0, 0, 0, 50000000, 60000000, "
            "10000000, 50000000, 10000000),"
            "(3, 1, '0_1_2', 3, 1, 0, 0, 0, '排水管', '', 6, 8000000, 10000000, 10000000, 8000000, 48000000, "
            "60000000, 12000000, 48000000, 12000000),"
            "(4, 1, '0_1_2', 3, 2, 0, 0, 0, '継手', '', 1, 10000000, 15000000, 15000000, 10000000, 10000000, "
            "15000000, 5000000, 10000000, 5000000),"
            "(5, 1, '0_1', 2, 2, 1, 1, 0, '木材', '****  小計  ****', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),"
            "(6, 1, '0_1', 2, 3, 2, 0, 0, '諸経費', '', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0),"
            "(7, 1, '0_1_6', 3, 1, 0, 0, 1, '運搬', '', 1, 8000000, 10005000, 10005000, 8000000, 8000000, "
            "10005000, 2005000, 8000000, 2005000),"
            "(8, 1, '0', 1, 2, 0, 0, 0, '外構', '', 1, 80000000, 100000000, 100000000, 80000000, 80000000, "
            "100000000, 20000000, 80000000, 20000000),"
            "(9, 2, '0', 1, 1, 1, 0, 0, '別見積', '****  小計  ****', 0, 0, 0, 0, 0, 1, 1, 1, 1, 1),"
            "(10, 2, '0_9', 2, 1, 0, 0, 0, '別明細', '', 1, 0, 0, 0, 0, 70000, 70000, 0, 70000, 0);"
            "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, グループ, 材種, 原価金額, 金額, 利益, 仕入原価金額, "
            "最終利益) VALUES "
            "(1, 1, '0_1_5', 3, 1, 0, '杉', 15000000, 20000000, 5000000, 15000000, 5000000),"
            "(2, 1, '0_1_5', 3, 2, 0, '桧', 25000000, 30000000, 5000000, 25000000, 5000000);");
        MOption_Data[0] = QStringLiteral("0");
        Open_For_Detail_Entry(1);
    }
};

TEST_F(ShoukeiTest, MendingBringsEveryHeadOfTheEstimateToItsLevelAndCountsThem)
{
    ASSERT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).size(), 4);
    EXPECT_EQ(Keisan::Mend_Subtotals(), 4);
    EXPECT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).join(u'\n').toStdString(), "");
    // 排水管 6,000 + 継手 1,500; 木材 5,000; 諸経費 1,000.5 × 2 = 2,001.
    EXPECT_EQ(Stored_Amount(DB_Sekisan_Path, 2), 7500);
    EXPECT_EQ(Stored_Amount(DB_Sekisan_Path, 5), 5000);
    EXPECT_EQ(Stored_Amount(DB_Sekisan_Path, 6), 2001);
    EXPECT_EQ(Stored_Amount(DB_Sekisan_Path, 1), 14501);
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT 材積_FLG FROM 積算2 WHERE ID = 5"), 1);
    // The open estimate's lines read what was written.
    int found = 0;
    File1::Find_Mitumori2_ID(1, found);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(RS_qdMitumori2_1[QStringLiteral("金額")].money(), ob::rt::Money::fromInt(14501));
    // Another estimate is not touched; a second mending finds nothing.
    EXPECT_EQ(Stale_Subtotals(DB_Sekisan_Path, 2).size(), 1);
    EXPECT_EQ(Keisan::Mend_Subtotals(), 0);
}

TEST_F(ShoukeiTest, ACarriedChangeRewritesOnlyTheLinesAboveThatDiffer)
{
    ASSERT_EQ(Keisan::Mend_Subtotals(), 4);
    // 排水管 from 6 to 7 pieces and its level's head as a level save writes them.
    sql(DB_Sekisan_Path, "UPDATE 積算2 SET 数量 = 7, 金額 = 70000000, 原価金額 = 56000000, 利益 = 14000000 WHERE ID = 3;"
                         "UPDATE 積算2 SET 金額 = 85000000, 原価金額 = 66000000, 利益 = 19000000 WHERE ID = 2;");
    File1::Open_qdMitumori2_1();
    int written = -1;
    File1::In_Transaction(DB_Sekisan, [&] { written = Keisan::Carry_Up(2, QStringLiteral("0_1"), 2); });
    EXPECT_EQ(written, 1);
    EXPECT_EQ(Stored_Amount(DB_Sekisan_Path, 1), 15501);
    // Carried again, nothing differs and nothing is written.
    File1::Open_qdMitumori2_1();
    File1::In_Transaction(DB_Sekisan, [&] { written = Keisan::Carry_Up(2, QStringLiteral("0_1"), 2); });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).join(u'\n').toStdString(), "");
}

TEST_F(ShoukeiTest, ACompositeItemAboveTakesTheChangeByItsQuantity)
{
    // 諸経費's level gets a line below 運搬: a composite at level 2 under 浴室工事.
    sql(DB_Sekisan_Path, "UPDATE 積算2 SET 子 = 1, 規格・仕様 = '****  小計  ****', 金額 = 20000000, 原価金額 = 20000000 "
                         "WHERE ID = 7;"
                         "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 名称, 金額, 原価金額) VALUES "
                         "(11, 1, '0_1_6_7', 4, 1, '小運搬', 20000000, 20000000);");
    File1::Open_qdMitumori2_1();
    int written = -1;
    File1::In_Transaction(DB_Sekisan, [&] { written = Keisan::Carry_Up(7, QStringLiteral("0_1_6"), 3); });
    EXPECT_EQ(written, 2);
    EXPECT_EQ(Stored_Amount(DB_Sekisan_Path, 6), 4000);   // 2,000 × 数量 2
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT 単価 / 10000 FROM 積算2 WHERE ID = 6"), 2000);
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT 子 FROM 積算2 WHERE ID = 6"), 2);
}

} // namespace
