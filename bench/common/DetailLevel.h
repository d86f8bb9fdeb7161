// Estimate 1 of a benchmark's data folder, one level of 8,000 lines, and its
// opening for the detail-entry window as the estimate list opens it.
#pragma once

#include "Declare1.h"
#include "File1.h"
#include "File2.h"

namespace benchsupport {

// Inserts estimate 1 with its 8,000 lines at the top level.
inline constexpr const char* Level_Of_8000_Lines_Sql =
    "INSERT INTO 積算1 (見積NO) VALUES (1);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
    "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, "
    "利益率, 単価, 売単価, 金額, 利益) SELECT 1, '0', 1, i, '名称' || i, '規格' || i, 'm', 2, "
    "10000000, 20000000, 20, 12500000, 12500000, 25000000, 5000000 FROM n;";

// Opens the databases and estimate 1's lines, its top level to be shown next.
inline void Open_Estimate_1()
{
    using namespace Declare1;
    MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "0", "0"};
    File1::DB_Open_RTN();
    Mitumori_No = 1;
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    Sekisan_Mode = "sekisan";
    Kaisou_Start_FLG = 1;
    Kaisou_Move = 0;
}

} // namespace benchsupport
