// The lines of an estimate of 8,000 detail lines read through the database
// layer, and 8,000 lines written in one transaction, each beside the same
// work done with plain SQLite statements.
#include "DBSchema.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../common/PlainSqlite.h"

using namespace ob::dao;

namespace {

constexpr int Lines = 8000;

void addLine(Recordset& rs, int i)
{
    rs.addNew();
    rs[QStringLiteral("見積NO")].setValue(1);
    rs[QStringLiteral("階層パス")].setValue(QStringLiteral("0_%1").arg(i / 40));
    rs[QStringLiteral("階層")].setValue(2);
    rs[QStringLiteral("ソートNO")].setValue(i % 40);
    rs[QStringLiteral("名称")].setValue(QStringLiteral("外壁サイディング張り"));
    rs[QStringLiteral("規格・仕様")].setValue(QStringLiteral("t=16 金具留め"));
    rs[QStringLiteral("単位")].setValue(QStringLiteral("㎡"));
    rs[QStringLiteral("数量")].setValue(12.5);
    rs[QStringLiteral("原価")].setMoney(ob::rt::Money::fromInt(4200));
    rs[QStringLiteral("金額")].setMoney(ob::rt::Money::fromInt(65625));
    rs.update();
}

struct Files {
    QTemporaryDir dir;
    QString read = dir.filePath(QStringLiteral("read.mdb"));
    QString write = dir.filePath(QStringLiteral("write.mdb"));
    Files()
    {
        for (const QString& path : {read, write}) {
            Database db = Database::create(path);
            DBSchema::Create_Table(db, DBSchema::Table_Of(QStringLiteral("積算2")));
        }
        Database db = Database::open(read);
        db.beginTrans();
        Recordset rs = db.openRecordset(QStringLiteral("積算2"));
        for (int i = 0; i < Lines; ++i)
            addLine(rs, i);
        db.commitTrans();
    }
};

Files& files()
{
    static Files f;
    return f;
}

const char* const SelectSql = "SELECT * FROM 積算2 WHERE 見積NO = ?1 ORDER BY 階層, ソートNO";

void BM_Read_Dao(benchmark::State& state)
{
    Database db = Database::open(files().read);
    db.createQueryDef(QStringLiteral("q"),
                      QStringLiteral("PARAMETERS Sele_qdMitumori_No LONG;SELECT * FROM 積算2 WHERE 見積NO = Sele_qdMitumori_No"));
    for (auto _ : state) {
        QueryDef qd = db.queryDef(QStringLiteral("q"));
        qd.setParameter(QStringLiteral("Sele_qdMitumori_No"), 1);
        Recordset rs = qd.openRecordset(QStringLiteral("階層,ソートNO"));
        const int n = rs.fieldCount();
        std::vector<Field> fields;
        for (int c = 0; c < n; ++c)
            fields.push_back(rs.field(c));
        qint64 sum = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            for (const Field& f : fields)
                sum += f.value().isNull() ? 0 : 1;
        benchmark::DoNotOptimize(sum);
    }
    db.execute(QStringLiteral("DROP TABLE q"));
}

void BM_Read_Sqlite(benchmark::State& state)
{
    sqlite3* db = nullptr;
    db = plainsqlite::open(files().read);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        plainsqlite::check(db, sqlite3_prepare_v2(db, SelectSql, -1, &st, nullptr), "prepare");
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 1, 1));
        const int n = sqlite3_column_count(st);
        std::vector<std::vector<QVariant>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(size_t(n));
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: row.emplace_back(qlonglong(sqlite3_column_int64(st, c))); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT:
                    row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                       sqlite3_column_bytes(st, c)));
                    break;
                default: row.emplace_back(); break;
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        qint64 sum = 0;
        for (const auto& row : rows)
            for (const QVariant& v : row)
                sum += v.isNull() ? 0 : 1;
        benchmark::DoNotOptimize(sum);
    }
    plainsqlite::check(db, sqlite3_close(db), "close");
}

void clearWrite()
{
    sqlite3* db = nullptr;
    db = plainsqlite::open(files().write);
    plainsqlite::exec(db, "DELETE FROM 積算2");
    plainsqlite::check(db, sqlite3_close(db), "close");
}

void BM_Write_Dao(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        clearWrite();
        Database db = Database::open(files().write);
        state.ResumeTiming();
        Recordset rs = db.openRecordset(QStringLiteral("積算2"));
        db.beginTrans();
        for (int i = 0; i < Lines; ++i)
            addLine(rs, i);
        db.commitTrans();
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

void BM_Write_Sqlite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        clearWrite();
        sqlite3* db = nullptr;
        db = plainsqlite::open(files().write);
        state.ResumeTiming();
        plainsqlite::exec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        plainsqlite::check(db, sqlite3_prepare_v2(db,
                           "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 金額) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                           -1, &st, nullptr), "prepare");
        const QByteArray name = QStringLiteral("外壁サイディング張り").toUtf8();
        const QByteArray spec = QStringLiteral("t=16 金具留め").toUtf8();
        const QByteArray unit = QStringLiteral("㎡").toUtf8();
        for (int i = 0; i < Lines; ++i) {
            const QByteArray path = QStringLiteral("0_%1").arg(i / 40).toUtf8();
            plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 1, 1));
            plainsqlite::bindCheck(db, sqlite3_bind_text(st, 2, path.constData(), int(path.size()), SQLITE_TRANSIENT));
            plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 3, 2));
            plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 4, i % 40));
            plainsqlite::bindCheck(db, sqlite3_bind_text(st, 5, name.constData(), int(name.size()), SQLITE_STATIC));
            plainsqlite::bindCheck(db, sqlite3_bind_text(st, 6, spec.constData(), int(spec.size()), SQLITE_STATIC));
            plainsqlite::bindCheck(db, sqlite3_bind_text(st, 7, unit.constData(), int(unit.size()), SQLITE_STATIC));
            plainsqlite::bindCheck(db, sqlite3_bind_double(st, 8, 12.5));
            plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 9, 42000000));
            plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 10, 656250000));
            plainsqlite::stepDone(db, st);
        }
        sqlite3_finalize(st);
        plainsqlite::exec(db, "COMMIT");
        state.PauseTiming();
        plainsqlite::check(db, sqlite3_close(db), "close");
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Read_Dao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Dao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Sqlite)->Unit(benchmark::kMillisecond);
