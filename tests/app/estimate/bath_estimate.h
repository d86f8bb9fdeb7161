// The bathroom estimate the subtotal tests edit: three levels below 浴室工事,
// a timber list and a grouped item, every head as its level adds up, written
// into an estimate file by plain SQL; and the main window's fixture that
// opens it, moves about its tree and closes what it opened.
#pragma once

#include "../frame/FrameTestSupport.h"
#include "../../support/raw_sql.h"

#include "File1.h"
#include "File2.h"
#include "Main001.h"
#include "Main002.h"
#include "RoutineNames.h"
#include "Windows.h"

#include "grid/FlexGrid.h"

#include <QPushButton>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace bath_estimate {

inline void Exec(const QString& path, const char* sql)
{
    ob::testsupport::Raw_Sql(path, QString::fromUtf8(sql));
}

// Estimate 1 (amounts in yen ×10,000 as stored), every head as its level
// adds up:
//   1 浴室工事 (子 1)              > 2 給排水設備工事 (子 1) > 3 排水管 数量 5, 8 継手
//                                  > 4 洗面台
//                                  > 5 構造材 (子 1, timber list) > 杉
//                                  > 6 ユニット (子 2, 数量 2) > 9 浴槽 (グループ 1)
//   7 外構
inline const char* const Estimate_Sql =
    "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '浴室改修');"
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 単位, 数量, "
    "原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益) VALUES "
    "(1, 1, '0', 1, 1, 1, 0, 0, '浴室工事', '****  小計  ****', '式', 0, 0, 1026200000, 0, 0, 0, 1343440000, "
    "317240000, 0, 1026200000, 0, 317240000),"
    "(7, 1, '0', 1, 2, 0, 0, 0, '外構', '', '式', 1, 1000000000, 1000000000, 25, 1333333333, 1333333333, "
    "1333333333, 333333333, 1000000000, 1000000000, 25, 333333333),"
    "(2, 1, '0_1', 2, 1, 1, 0, 0, '給排水設備工事', '****  小計  ****', '', 0, 0, 80000000, 0, 0, 0, 106666667, "
    "26666667, 0, 80000000, 0, 26666667),"
    "(4, 1, '0_1', 2, 2, 0, 0, 0, '洗面台', '', '台', 1, 250000000, 250000000, 25, 333333333, 333333333, 333333333, "
    "83333333, 250000000, 250000000, 25, 83333333),"
    "(5, 1, '0_1', 2, 3, 1, 1, 0, '構造材', '****  小計  ****', '', 0, 0, 96200000, 0, 0, 0, 103440000, 7240000, 0, "
    "96200000, 0, 7240000),"
    "(6, 1, '0_1', 2, 4, 2, 0, 0, 'ユニット', '', '組', 2, 300000000, 600000000, 25, 400000000, 400000000, "
    "800000000, 200000000, 300000000, 600000000, 25, 200000000),"
    "(3, 1, '0_1_2', 3, 1, 0, 0, 0, '排水管', '', 'ｍ', 5, 15000000, 75000000, 25, 20000000, 20000000, 100000000, "
    "25000000, 15000000, 75000000, 25, 25000000),"
    "(8, 1, '0_1_2', 3, 2, 0, 0, 0, '継手', '', '個', 1, 5000000, 5000000, 25, 6666667, 6666667, 6666667, 1666667, "
    "5000000, 5000000, 25, 1666667),"
    "(9, 1, '0_1_6', 3, 1, 0, 0, 1, '浴槽', '', '台', 1, 300000000, 300000000, 25, 400000000, 400000000, 400000000, "
    "100000000, 300000000, 300000000, 25, 100000000);"
    "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, グループ, 材種, 等級, 丸太, 厚, 幅, 長, 材積, 数量, "
    "材積合計, 原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益, 備考) VALUES "
    "(1, 1, '0_1_5', 3, 1, 0, '杉', '特1', 0, 105, 105, 3, 0.0331, 2, 0.0662, 1450000000, 96200000, 7, "
    "1560000000, 1560000000, 103440000, 7240000, 1450000000, 96200000, 7, 7240000, '');";

// The main window started as the program starts it, with estimate 1 of the
// bathroom estimate in its estimate file.
class Frame : public frametest::FrameTest {
protected:
    // Estimate 1 as written above, nothing else in the file.
    void Write_Estimate()
    {
        Exec(Declare1::DB_Sekisan_Path, "DELETE FROM 積算1; DELETE FROM 積算2; DELETE FROM 材積1;");
        Exec(Declare1::DB_Sekisan_Path, Estimate_Sql);
    }
    // Estimate 1 opened from its header and its lines shown at level 1.
    void Open_Detail()
    {
        Declare1::Mitumori_No = 1;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
        QApplication::processEvents();
        click(main->Command2(1));   // 内訳
        ASSERT_EQ(Declare1::Main002_FLG, 1);
    }
    // The execution budget table and the header closed, if open.
    void Close_Header_And_Table()
    {
        if (Windows::Is_Open(QStringLiteral("Jikkou1")))
            Routines::Call(Routine_Names::Jikkou1_Unload);
        if (Main001* h = Main001::Instance(); h && h->IsLoaded())
            h->Unload();
        QApplication::processEvents();
    }

public:
    void click(QPushButton& b)
    {
        QTest::mouseClick(&b, Qt::LeftButton);
        QApplication::processEvents();
    }
    void tree(const char* key)
    {
        main->TreeView1_NodeClick(QString::fromLatin1(key));
        QApplication::processEvents();
    }
    ob::grid::FlexGrid& grid() { return *Main002::Instance()->vsFlexGrid1; }
};

} // namespace bath_estimate
