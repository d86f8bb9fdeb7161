// Estimate and master databases in a scratch folder for the list and copy
// tests, made the way the program makes its tables, with rows added by
// field name.
#pragma once

#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace estimate_db {

using namespace ob::dao;

// Makes the folder the data folder and loads the program-wide state from
// it, as the start-up does (missing settings files take their defaults).
inline void Set_Paths(const QString& folder)
{
    QDir::setCurrent(folder);
    Declare1::Load_Option_RTN();
}

// Creates the two empty databases at the paths.
inline void Make_Databases()
{
    {
        auto db = Database::create(Declare1::DB_Sekisan_Path);
        for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
            DBSchema::Create_Table(db, t);
    }
    auto db = Database::create(Declare1::DB_Tanka_Path);
    DBSchema::Create_Table(db, DBSchema::Index_Table());
}

// Copies the two databases of one folder into another.
inline bool Copy_Databases(const QString& from, const QString& to)
{
    for (const char* f : {"/OBSekisan10.mdb", "/OBTanka10.mdb"})
        if (!QFile::copy(from + QLatin1String(f), to + QLatin1String(f)))
            return false;
    return true;
}

using Values = std::vector<std::pair<QString, QVariant>>;

// Adds a row; gives its key.
inline qint32 Add(Database& db, const QString& table, const Values& values)
{
    Recordset rs = db.openRecordset(table);
    rs.addNew();
    const qint32 key = rs.field(0).toLong();
    for (const auto& [name, v] : values)
        rs[name].setValue(v);
    rs.update();
    return key;
}

inline int Count(Database& db, const QString& table, int mitumoriNo)
{
    Recordset rs = db.openRecordset(table);
    int n = 0;
    if (rs.recordCount() == 0)
        return 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        n += rs["見積NO"].toLong() == mitumoriNo;
    return n;
}

} // namespace estimate_db
