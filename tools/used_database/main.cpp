// Writes an estimate database as one looks after use: the four tables with
// an estimate in them (its header, its customer, a breakdown item with two
// detail lines below it, the second with a timber list) and the five stored
// queries the program keeps in the file, made by the program's own
// routines with that estimate open. The database fuzzer starts from it.
//   ob_used_database FILE     (FILE is written anew)
#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"

#include <QCoreApplication>
#include <QFile>
#include <QVariant>

#include <cstdio>
#include <initializer_list>
#include <utility>

using namespace Declare1;

namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

void addRow(ob::dao::Database& db, const char* table, Values values)
{
    ob::dao::Recordset rs = db.openRecordset(QString::fromUtf8(table));
    rs.addNew();
    for (const auto& [field, value] : values)
        rs.field(QString::fromUtf8(field)).setValue(value);
    rs.update();
}

void writeEstimate(ob::dao::Database& db)
{
    addRow(db, "顧客", {{"ソートNO", 1}, {"会社名", "山田工務店"}, {"顧客名", "山田　太郎"}, {"住所", "東京都"}});
    addRow(db, "積算1", {{"工事NO", 1}, {"顧客NO1", 1}, {"工事名称", "浴室改修工事"}, {"見積作成日", "06/04/01"},
                         {"総工費", 1500000}, {"見積金額", 1500000}, {"原価金額", 1200000}});
    addRow(db, "積算2", {{"見積NO", 1}, {"階層パス", "0"}, {"階層", 1}, {"ソートNO", 1}, {"子", 2}, {"名称", "浴室工事"},
                         {"数量", 1}, {"金額", 1500000}, {"原価金額", 1200000}});
    addRow(db, "積算2", {{"見積NO", 1}, {"階層パス", "0_1"}, {"階層", 2}, {"ソートNO", 1}, {"子", 0}, {"名称", "ユニットバス"},
                         {"規格・仕様", "1616"}, {"単位", "台"}, {"数量", 1}, {"原価", 1000000}, {"原価金額", 1000000},
                         {"利益率", 20}, {"単価", 1250000}, {"金額", 1250000}, {"利益", 250000}});
    addRow(db, "積算2", {{"見積NO", 1}, {"階層パス", "0_1"}, {"階層", 2}, {"ソートNO", 2}, {"子", 2}, {"材積_FLG", 1},
                         {"名称", "下地木材"}, {"数量", 1}, {"金額", 250000}});
    addRow(db, "材積1", {{"見積NO", 1}, {"階層パス", "0_1_3"}, {"階層", 3}, {"ソートNO", 1}, {"材種", "杉"}, {"長", 4},
                         {"厚", 30}, {"幅", 105}, {"材積", 0.0126}, {"数量", 10}, {"材積合計", 0.126}, {"原価", 50000},
                         {"金額", 7875}});
}

// The stored queries as the program makes them with estimate 1 open, at
// the level of its breakdown item's lines.
void storeQueries()
{
    Mitumori_No = 1;
    Kaisou = 2;
    KaisouPath = QStringLiteral("0_1");
    File1::Open_Main001_QD();
    File1::Open_qdMitumori2_1();
    File1::Open_qdMitumori2_2();
    File2::Open_qdZaiseki1_1();
    File2::Open_qdZaiseki1_2();
    File2::Close_qdZaiseki1_2();
    File2::Close_qdZaiseki1_1();
    File1::Close_qdMitumori2_2();
    File1::Close_qdMitumori2_1();
    QD_Para.close();
    QD_Main001.close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ob_used_database FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile::remove(path);
    try {
        DB_Sekisan = ob::dao::Database::create(path);
        for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
            DBSchema::Create_Table(DB_Sekisan, t);
        writeEstimate(DB_Sekisan);
        DB_Sekisan_FLG = 1;
        storeQueries();
        const int stored = int(DB_Sekisan.queryDefNames().size());
        DB_Sekisan.close();
        if (stored != 5) {
            std::fprintf(stderr, "%s: %d stored queries, not 5\n", argv[1], stored);
            return 1;
        }
    } catch (const ob::dao::DaoError& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
