/*
 * Sums the stored lines of an estimate into five totals and checks both the totals and the panels
 * that show them. Each test inserts rows, opens the database and its two recordsets for one
 * estimate, runs Goukei_Keisan and compares Goukei_Array with the fake main window's panels. Rows
 * go in before the open, so adding more means closing and opening again.
 */
#include "db_fixture.h"

#include "File2.h"
#include "../../support/main_window_fake.h"
#include "Keisan_Goukei.h"

using namespace Declare1;

namespace {

class GoukeiTest : public DbFixture {
protected:
    ob::testsupport::Main_Window_Fake mainWindow;
    // Both references bind to members of mainWindow, so they must stay declared after it.
    std::map<int, QString>& panels = mainWindow.panels;
    int& refreshed = mainWindow.recomputes;

    void SetUp() override
    {
        DbFixture::SetUp();
        makeDatabases();
    }
    void TearDown() override
    {
        DbFixture::TearDown();
    }
    // Mitumori_No is set before the recordsets open, since they are to hold that estimate's lines.
    void open(int no)
    {
        File1::DB_Open_RTN();
        Mitumori_No = no;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
    }
    QString totals() const
    {
        QStringList out;
        for (const Money& m : Goukei_Array)
            out << m.toString();
        return out.join(u' ');
    }
};

// Amounts in yen: 金額, 原価金額, 利益, 仕入原価金額, 最終利益 (NULL for none).
TEST_F(GoukeiTest, FiveTotalsByTheCountingRule)
{
    // Amounts are stored times 10,000, so 2345000 is 234.5 yen. Rows that must not count carry
    // 9990000, so one counted by mistake shifts a total by 999.
    sql(DB_Sekisan_Path,
        "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, グループ, 金額, 原価金額, 利益, 仕入原価金額, 最終利益) VALUES "
        // breakdown parent (子 1): not counted, its lines are
        "(1, 1, '0', 1, 1, 0, 9990000, 9990000, 9990000, 9990000, 9990000),"
        "(2, 1, '0_1', 2, 0, 0, 1000000000, 800000000, 200000000, 700000000, 300000000),"
        "(3, 1, '0_1', 2, 0, 0, 2345000, 2000000, 345000, 1500000, 845000),"
        // grouped parent (子 2): counted whatever its グループ, its lines are not
        "(4, 1, '0', 1, 2, 1, 500000000, 400000000, NULL, 300000000, 200000000),"
        "(5, 1, '0_4', 2, 0, 1, 9990000, 9990000, 9990000, 9990000, 9990000),"
        // a credit line
        "(6, 1, '0', 1, 0, 0, -50000000, -40000000, -10000000, -30000000, -20000000),"
        "(7, 2, '0', 1, 0, 0, 9990000, 9990000, 9990000, 9990000, 9990000);"
        "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, グループ, 金額, 原価金額, 利益, 仕入原価金額, 最終利益) VALUES "
        "(1, 1, '0_1_3', 3, 0, 1005000, 1000000, 5000, 900000, 105000),"
        "(2, 1, '0_1_3', 3, 1, 9990000, 9990000, 9990000, 9990000, 9990000);");
    open(1);
    MOption_Data[8] = "0";
    // The profit total adds the stored 利益 column with NULL as zero: 20000 + 34.5 - 1000 + 0.5 =
    // 19035, not 145335 - 116300 = 29035.
    Keisan::Goukei_Keisan();
    // 100000 + 234.5 + 50000 - 5000 + 100.5 = 145335; cost 80000 + 200 + 40000 - 4000 + 100 = 116300
    EXPECT_EQ(totals(), "145335 116300 19035 116300 19035");
    EXPECT_EQ(panels[2], "¥145,335");
    EXPECT_EQ(panels[8], panels[4]);
    EXPECT_EQ(panels[10], panels[6]);
    EXPECT_EQ(refreshed, 1);

    MOption_Data[8] = "1";
    // Running again on the same open recordsets must start from zero and from the first line, or
    // the first three totals would double or vanish.
    Keisan::Goukei_Keisan();
    // purchase 70000 + 150 + 30000 - 3000 + 90 = 97240; final 30000 + 84.5 + 20000 - 2000 + 10.5 = 48095
    EXPECT_EQ(totals(), "145335 116300 19035 97240 48095");
    EXPECT_EQ(panels[8], "¥97,240");
    EXPECT_EQ(panels[10], "¥48,095");
    EXPECT_TRUE(RS_qdMitumori2_1.eof());  // left after its last line
}

TEST_F(GoukeiTest, EmptyNegativeAndDecimalTotals)
{
    open(1);
    Keisan::Goukei_Keisan();
    EXPECT_EQ(totals(), "0 0 0 0 0");
    for (int p : {2, 4, 6, 8, 10})
        EXPECT_EQ(panels[p], "¥0") << p;

    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path,
        "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, グループ, 金額, 原価金額, 利益) VALUES "
        "(1, 1, '0', 1, 0, 0, 12345000, -50000000, NULL),"
        "(2, 1, '0', 1, 0, 1, 9990000, 9990000, 9990000);");  // grouped line of a top level: not counted
    open(1);
    MOption_Data[8] = "0";
    Keisan::Goukei_Keisan();
    EXPECT_EQ(panels[2], "¥1,234.5");
    EXPECT_EQ(panels[4], "-¥5,000");
    EXPECT_EQ(panels[6], "¥0");
    // Closed recordsets count as empty.
    File1::DB_Close_RTN();
    // The totals of the previous run must not survive.
    Keisan::Goukei_Keisan();
    EXPECT_EQ(totals(), "0 0 0 0 0");
}

}  // namespace
