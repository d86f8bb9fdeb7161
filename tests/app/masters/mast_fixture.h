// A master database in a scratch folder, opened as the program opens it,
// with masters made the way the program makes them.
#pragma once

#include "../foundation/db_fixture.h"

#include "DBSchema.h"
#include "MastDB.h"

#include "dao/Dao.h"

class MastFixture : public DbFixture {
protected:
    void SetUp() override
    {
        Declare1::Reset();
        DbFixture::SetUp();
        makeDatabases();
        File1::DB_Open_RTN();
        ASSERT_EQ(Declare1::DB_Tanka_FLG, 1);
    }
    void TearDown() override
    {
        MastDB::After_Index_Row = nullptr;
        DbFixture::TearDown();
    }
    static void create(const QString& name, bool timber, int genka = 0, int shiire = 3)
    {
        MastDB::Create_Master(Declare1::DB_Tanka, Declare1::RS_Index, name, timber, genka, shiire);
    }
    // Rows of a master put in directly: ソート and the given fields.
    static void addRow(const QString& master, int sort, const std::vector<std::pair<QString, QVariant>>& fields)
    {
        ob::dao::Recordset rs = Declare1::DB_Tanka.openRecordset(master);
        rs.addNew();
        rs[QStringLiteral("ソート")].setValue(sort);
        for (const auto& [f, v] : fields)
            rs[f].setValue(v);
        rs.update();
        rs.close();
    }
    static QStringList tables() { return Declare1::DB_Tanka.tableDefNames(); }
    static int indexRows() { return Declare1::DB_Tanka.openRecordset(QStringLiteral("インデックス")).recordCount(); }
};
