// The lines of an estimate of 8,000 detail lines read through the database
// layer, and 8,000 lines written in one transaction, each printed as
// "ratio_to_plain_sqlite" against the same work done with plain SQLite
// statements on a connection opened with the program's settings
// (bench/common/PlainSqlite.h), on the same file, alternating in every
// iteration. The plain read prepares the same query (the estimate's lines
// in level and sort order) and copies every field of every row into a
// QVariant, as a recordset holds it (plainsqlite::readRows); the plain
// write inserts the same ten fields of the same 8,000 lines with one
// prepared statement in one transaction. Each side's result is checked: the same count of non-null
// fields read, 8,000 lines in the file after each write.
#include "DBSchema.h"

#include <QDir>
#include <QVariant>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"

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

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void report(benchmark::State& state, double programSeconds, double plainSeconds)
{
    state.counters["plain_sqlite_ms"] = plainSeconds * 1000 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    bench::SetRatio(state, "plain_sqlite", programSeconds, plainSeconds);
}

// Reads the lines through the layer; returns the count of non-null fields.
qint64 readDao(Database& db)
{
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
    return sum;
}

// The same lines read with plain statements, every field into a QVariant.
qint64 readSqlite(sqlite3* db)
{
    sqlite3_stmt* st = plainsqlite::prepare(db, SelectSql);
    plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 1, 1));
    std::vector<QVariant> values;
    plainsqlite::readRows(db, st, values);
    sqlite3_finalize(st);
    qint64 sum = 0;
    for (const QVariant& v : values)
        sum += v.isNull() ? 0 : 1;
    return sum;
}

void BM_Read(benchmark::State& state)
{
    Database db = Database::open(files().read);
    db.createQueryDef(QStringLiteral("q"),
                      QStringLiteral("PARAMETERS Sele_qdMitumori_No LONG;SELECT * FROM 積算2 WHERE 見積NO = Sele_qdMitumori_No"));
    sqlite3* plain = plainsqlite::open(files().read);
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const qint64 sum = readDao(db);
        benchmark::DoNotOptimize(sum);
        const auto t1 = Clock::now();
        const qint64 plainSum = readSqlite(plain);
        benchmark::DoNotOptimize(plainSum);
        const auto t2 = Clock::now();
        // Every line has at least its key and the ten fields written.
        if (plainSum != sum || sum < qint64(Lines) * 11) {
            state.SkipWithError("the two reads found other fields");
            break;
        }
        programSeconds += seconds(t0, t1);
        plainSeconds += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    plainsqlite::check(plain, sqlite3_close(plain), "close");
    db.execute(QStringLiteral("DROP TABLE q"));
    report(state, programSeconds, plainSeconds);
}

void clearWrite()
{
    sqlite3* db = nullptr;
    db = plainsqlite::open(files().write);
    plainsqlite::exec(db, "DELETE FROM 積算2");
    plainsqlite::check(db, sqlite3_close(db), "close");
}

qint64 writtenLines()
{
    sqlite3* db = plainsqlite::open(files().write);
    sqlite3_stmt* st = plainsqlite::prepare(db, "SELECT count(*) FROM 積算2 WHERE 見積NO = 1 AND 金額 = 656250000");
    if (sqlite3_step(st) != SQLITE_ROW)
        plainsqlite::fail(db, sqlite3_errcode(db), "count");
    const qint64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    plainsqlite::check(db, sqlite3_close(db), "close");
    return n;
}

// The 8,000 lines written with plain statements on an open connection.
void writeSqlite(sqlite3* db)
{
    plainsqlite::exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    plainsqlite::check(db, sqlite3_prepare_v2(db,
                       "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 金額) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                       -1, &st, nullptr), "prepare");
    const QByteArray name = QStringLiteral("外壁サイディング張り").toUtf8();
    const QByteArray grade = QStringLiteral("t=16 金具留め").toUtf8();
    const QByteArray unit = QStringLiteral("㎡").toUtf8();
    for (int i = 0; i < Lines; ++i) {
        const QByteArray path = QStringLiteral("0_%1").arg(i / 40).toUtf8();
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 1, 1));
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 2, path.constData(), int(path.size()), SQLITE_TRANSIENT));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 3, 2));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 4, i % 40));
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 5, name.constData(), int(name.size()), SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 6, grade.constData(), int(grade.size()), SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 7, unit.constData(), int(unit.size()), SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_double(st, 8, 12.5));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 9, 42000000));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 10, 656250000));
        plainsqlite::stepDone(db, st);
    }
    sqlite3_finalize(st);
    plainsqlite::exec(db, "COMMIT");
}

// Each side starts from an empty table on a connection opened untimed, and
// closes it untimed.
void BM_Write(benchmark::State& state)
{
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        clearWrite();
        Database db = Database::open(files().write);
        const auto t0 = Clock::now();
        {
            Recordset rs = db.openRecordset(QStringLiteral("積算2"));
            db.beginTrans();
            for (int i = 0; i < Lines; ++i)
                addLine(rs, i);
            db.commitTrans();
        }
        const auto t1 = Clock::now();
        db.close();
        if (writtenLines() != Lines) {
            state.SkipWithError("the layer's write left other lines");
            break;
        }
        clearWrite();
        sqlite3* plain = plainsqlite::open(files().write);
        const auto p0 = Clock::now();
        writeSqlite(plain);
        const auto p1 = Clock::now();
        plainsqlite::check(plain, sqlite3_close(plain), "close");
        if (writtenLines() != Lines) {
            state.SkipWithError("the plain write left other lines");
            break;
        }
        programSeconds += seconds(t0, t1);
        plainSeconds += seconds(p0, p1);
        state.SetIterationTime(seconds(t0, t1));
    }
    report(state, programSeconds, plainSeconds);
}

}  // namespace

BENCHMARK(BM_Read)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->UseManualTime()->Unit(benchmark::kMillisecond);
