// The two database files of a data folder, empty, for the benchmarks that
// open an estimate: the folder and table names set as the program sets them
// at start, the estimate file with every table of its schema, the master
// file with its index table.
#pragma once

#include "DBSchema.h"
#include "Declare1.h"

#include <QString>

namespace benchsupport {

// The folder, file and table names the program sets at start.
inline void Set_Data_Folder(const QString& folder)
{
    using namespace Declare1;
    Data_Path = folder + "/";
    DB_Sekisan_Path = Data_Path + "OBSekisan10.mdb";
    DB_Tanka_Path = Data_Path + "OBTanka10.mdb";
    Sekisan1_TBL = "積算1";
    Sekisan2_TBL = "積算2";
    Zaiseki1_TBL = "材積1";
    Kokyaku_TBL = "顧客";
    Index_TBL = "インデックス";
}

inline void Make_Estimate_Files(const QString& folder)
{
    using namespace Declare1;
    Set_Data_Folder(folder);
    {
        auto db = ob::dao::Database::create(DB_Sekisan_Path);
        for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
            DBSchema::Create_Table(db, t);
    }
    {
        auto db = ob::dao::Database::create(DB_Tanka_Path);
        DBSchema::Create_Table(db, DBSchema::Index_Table());
    }
}

} // namespace benchsupport
