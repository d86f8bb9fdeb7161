// An estimate database and a master database in a scratch folder, made the
// way the program makes its tables, with rows put in under chosen keys.
#pragma once

#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"

#include "forms/Prompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

class DbFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        using namespace Declare1;
        Data_Path = dir.path() + QStringLiteral("/");
        DB_Sekisan_Path = Data_Path + QStringLiteral("OBSekisan10.mdb");
        DB_Tanka_Path = Data_Path + QStringLiteral("OBTanka10.mdb");
        Sekisan1_TBL = QStringLiteral("積算1");
        Sekisan2_TBL = QStringLiteral("積算2");
        Zaiseki1_TBL = QStringLiteral("材積1");
        Kokyaku_TBL = QStringLiteral("顧客");
        Index_TBL = QStringLiteral("インデックス");
        Mitumori_No = 0;
        Kaisou = 0;
        KaisouPath.clear();
        MOption_Data = {};
    }

    void TearDown() override { File1::DB_Close_RTN(); }

    // In a child process that a kill test runs: the program pointed at the
    // data folder OB_CRASH_DIR instead of this fixture's own. False when the
    // process was not started as such a child.
    static bool Use_Crash_Folder()
    {
        const QByteArray folder = qgetenv("OB_CRASH_DIR");
        if (folder.isEmpty())
            return false;
        using namespace Declare1;
        Data_Path = QString::fromLocal8Bit(folder) + QStringLiteral("/");
        DB_Sekisan_Path = Data_Path + QStringLiteral("OBSekisan10.mdb");
        DB_Tanka_Path = Data_Path + QStringLiteral("OBTanka10.mdb");
        BK_Sekisan_Path = Data_Path + QStringLiteral("BKSekisan10.mdb");
        BK_Tanka_Path = Data_Path + QStringLiteral("BKTanka10.mdb");
        return true;
    }

    // Both databases opened and estimate `no` made the open one, its line
    // queries open, as the detail-entry screen expects on its first level.
    static void Open_For_Detail_Entry(int no)
    {
        using namespace Declare1;
        File1::DB_Open_RTN();
        Mitumori_No = no;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        Sekisan_Mode = QStringLiteral("sekisan");
        Kaisou_Start_FLG = 1;
        Kaisou_Move = 0;
    }

    void makeDatabases()
    {
        {
            auto db = ob::dao::Database::create(Declare1::DB_Sekisan_Path);
            for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
                DBSchema::Create_Table(db, t);
        }
        {
            auto db = ob::dao::Database::create(Declare1::DB_Tanka_Path);
            DBSchema::Create_Table(db, DBSchema::Index_Table());
        }
    }

    // Runs plain SQL on a closed database file.
    static void sql(const QString& path, const QString& text)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        char* msg = nullptr;
        const int rc = sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &msg);
        EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << text.toStdString();
        sqlite3_free(msg);
        sqlite3_close(db);
    }

    static int count(const QString& path, const QString& query)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr);
        int n = -1;
        if (st && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }

    // IDs left in a table, ascending, as "1,2,3".
    static QString ids(const QString& path, const QString& table, const QString& key = QStringLiteral("ID"))
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY 1").arg(key, table).toUtf8().constData(),
                           -1, &st, nullptr);
        QStringList out;
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString::number(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out.join(u',');
    }
};
