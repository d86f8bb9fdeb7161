// Helpers of the maintenance tests: a readable dump of a database file and a
// small estimate database with known keys.
#pragma once

#include "../foundation/db_fixture.h"
#include "../../support/raw_sql.h"

#include "FrameBindings.h"
#include "FrameDb.h"

#include <QDir>
#include <QFile>

namespace maintest {

// Every user table of the file with its schema and rows, as text: two dumps
// are equal exactly when the tables hold the same definitions and values.
// The layer's store of query texts ("ob." tables), written afresh at every
// opening, is left out.
inline QString Dump(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("<does not open>");
    }
    auto rows = [&](const QString& sql) {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                cells << (sqlite3_column_type(st, c) == SQLITE_NULL
                              ? QStringLiteral("NULL")
                              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
            out << cells.join(u'|');
        }
        sqlite3_finalize(st);
        return out;
    };
    QString out;
    for (const QString& t : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                "'sqlite_%' AND name NOT LIKE 'ob.%' ORDER BY name"))) {
        out += t + u'\n' + rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(t)).join(u'\n') + u'\n';
        out += rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t)).join(u'\n') + u'\n';
    }
    sqlite3_close(db);
    return out;
}

// Runs SQL on a closed file outside the program's layer.
inline void Exec(const QString& file, const QString& sql)
{
    ob::testsupport::Raw_Sql(file, sql);
}

// An estimate database that holds the estimates `names`, numbered from 1.
inline void Name_Estimates(const QString& file, const QStringList& names)
{
    QString sql = QStringLiteral("DELETE FROM 積算1;");
    for (int i = 0; i < names.size(); ++i)
        sql += QStringLiteral("INSERT INTO 積算1 (見積NO, 工事名称) VALUES (%1, '%2');").arg(i + 1).arg(names[i]);
    Exec(file, sql);
}

inline QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows of a query on a closed file, cells joined by "|", rows by ";".
inline QString Rows(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    QStringList out;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            cells << (sqlite3_column_type(st, c) == SQLITE_NULL
                          ? QStringLiteral("NULL")
                          : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        out << cells.join(u'|');
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out.join(u';');
}

// Headers 3, 7 and 12. Header 7 holds the lines 12 (path 0), 57 (0_12) and
// 80 (0_12_57) and under 80 the timber lines 4 and 9 (0_12_57_80); header 12
// holds line 100 (path 0). Customers 7, 8, 9 with ソートNO 30, 10, 20; header
// 3 names customer 7 in 顧客NO2, header 12 the missing customer 99 in 顧客NO1.
inline const char* Known_Keys =
    "INSERT INTO 積算1 (見積NO, 工事名称, 顧客NO1, 顧客NO2, 顧客NO3, 見積金額) VALUES "
    "(3, '三', 8, 7, 0, 30000), (7, '七', 9, 0, 0, 70000), (12, '十二', 99, 0, 0, 120000);"
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, 名称, 金額) VALUES "
    "(12, 7, '0', 1, 1, 1, 0, '基礎', 10000), (57, 7, '0_12', 2, 1, 1, 0, '型枠', 20000),"
    "(80, 7, '0_12_57', 3, 1, 2, 1, '木材', 30000), (100, 12, '0', 1, 1, 0, 0, '外構', 40000);"
    "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, 材種, 数量) VALUES "
    "(4, 7, '0_12_57_80', 4, 1, '杉', 2), (9, 7, '0_12_57_80', 4, 2, '檜', 3);"
    "INSERT INTO 顧客 (顧客NO, ソートNO, 会社名) VALUES (7, 30, '七社'), (8, 10, '八社'), (9, 20, '九社');";

// A data folder with both databases, bound as the program binds them.
class MaintenanceTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        Frame::Bind_Program_Modules();
        using namespace Declare1;
        BK_Sekisan_Path = Data_Path + QStringLiteral("BKSekisan10.mdb");
        BK_Tanka_Path = Data_Path + QStringLiteral("BKTanka10.mdb");
        SeleM1_FLG = Main001_FLG = EditMast1_FLG = 0;
        makeDatabases();
    }
    void TearDown() override
    {
        DbFixture::TearDown();
        FrameDb::binding() = {};
    }
    QString File(const QString& name) const { return Declare1::Data_Path + name; }
    // The names of the copies kept as "<prefix>_<date>_<time>[_n].mdb", oldest first.
    static QStringList Kept_Copies(const QString& prefix)
    {
        QStringList names = QDir(Declare1::Data_Path).entryList({prefix + QStringLiteral("_*.mdb")}, QDir::Files, QDir::Time | QDir::Reversed);
        return names;
    }
    // The one kept copy of that prefix ("" when there is none or more).
    static QString Kept(const QString& prefix)
    {
        const QStringList names = Kept_Copies(prefix);
        return names.size() == 1 ? names[0] : QString();
    }
};

} // namespace maintest
