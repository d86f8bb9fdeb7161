// The database work of start-up and of opening an estimate, in a copy of the
// ready data folder and in one whose estimate database is a builder's after
// years of use (300 estimates, 270,000 lines, about 56 MB): both databases
// opened with the list query and the master index, and the four stored line
// queries of an estimate. Every stored query is created afresh at each open.
//
// Each is printed as "ratio_to_plain_sqlite" against plain SQLite doing the
// same work on the same files, on connections opened with the program's
// settings (bench/common/PlainSqlite.h), alternating in every iteration:
// - the start-up: both files opened, the lookup index of each line table
//   looked up, the list query's stored text read and its rows (estimates
//   joined with their customers, in number order) read into QVariants, the
//   master index read in its order, both files closed;
// - the estimate: per line query its stored text read, then the estimate's
//   lines of both line tables in level and sort order, and the lines of the
//   top level in sort order, read into QVariants.
// The rows the anchor reads are checked against the program's recordsets.
#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"

#include "../common/LargeEstimateFile.h"
#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace Declare1;

enum class Folder { Ready, Large };

struct Data_Folder {
    QTemporaryDir dir;
    explicit Data_Folder(Folder which)
    {
        if (which == Folder::Large)
            benchdata::Copy_Large_Data_Folder(dir.path());
        else
            for (const QString& f : QDir(QStringLiteral(OB_PRISTINE_DATA_DIR)).entryList(QDir::Files))
                QFile::copy(QStringLiteral(OB_PRISTINE_DATA_DIR "/") + f, dir.filePath(f));
        QDir::setCurrent(dir.path());
        Load_Option_RTN();
    }
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void report(benchmark::State& state, double programSeconds, double plainSeconds)
{
    state.counters["plain_sqlite_ms"] =
        plainSeconds * 1000 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    bench::SetRatio(state, "plain_sqlite", programSeconds, plainSeconds);
}

// The stored text of a query, read as the program reads it before it
// decides whether to make the query anew.
QString storedQuery(sqlite3* db, const char* name)
{
    sqlite3_stmt* st = plainsqlite::prepare(db, "SELECT sql FROM \"ob.querydefs\" WHERE name = ?1 COLLATE NOCASE");
    plainsqlite::bindCheck(db, sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC));
    if (sqlite3_step(st) != SQLITE_ROW)
        plainsqlite::fail(db, sqlite3_errcode(db), "stored query");
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return sql;
}

bool hasRow(sqlite3* db, const char* sql, const char* a, const char* b)
{
    sqlite3_stmt* st = plainsqlite::prepare(db, sql);
    plainsqlite::bindCheck(db, sqlite3_bind_text(st, 1, a, -1, SQLITE_STATIC));
    if (b)
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 2, b, -1, SQLITE_STATIC));
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// Reads every row of `sql` into `values`, the first parameters bound to the
// estimate number, a level path and a level where given; returns the rows.
size_t readAll(sqlite3* db, const char* sql, std::vector<QVariant>& values, qint64 no = 0, const char* path = nullptr,
               int level = 0)
{
    sqlite3_stmt* st = plainsqlite::prepare(db, sql);
    if (no)
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 1, no));
    if (path) {
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 2, path, -1, SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_int(st, 3, level));
    }
    const size_t rows = plainsqlite::readRows(db, st, values);
    sqlite3_finalize(st);
    return rows;
}

struct Plain_Open {
    size_t list = 0, index = 0;
};

Plain_Open plainOpenDatabases()
{
    Plain_Open out;
    std::vector<QVariant> values;
    sqlite3* sekisan = plainsqlite::open(DB_Sekisan_Path);
    for (const char* table : {"積算2", "材積1"}) {
        if (!hasRow(sekisan, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table,
                    nullptr)
            || !hasRow(sekisan,
                       "SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND name = ?2 COLLATE NOCASE",
                       table, (std::string(table) + "_見積NO").c_str()))
            plainsqlite::fail(sekisan, SQLITE_ERROR, "lookup index");
    }
    sqlite3* tanka = plainsqlite::open(DB_Tanka_Path);
    benchmark::DoNotOptimize(storedQuery(sekisan, "Main001"));
    out.list = readAll(sekisan,
                       "SELECT 積算1.見積NO, 積算1.工事NO, 積算1.見積作成日, 積算1.工事名称, 積算1.現場地番, 積算1.工事概要, "
                       "積算1.顧客NO1, 顧客.顧客NO, 顧客.会社名, 顧客.顧客名, 顧客.住所, 顧客.電話 "
                       "FROM 積算1 LEFT JOIN 顧客 ON 積算1.顧客NO1 = 顧客.顧客NO ORDER BY 積算1.見積NO",
                       values);
    out.index = readAll(tanka, "SELECT rowid, * FROM インデックス ORDER BY ソート, rowid", values);
    benchmark::DoNotOptimize(values.data());
    plainsqlite::check(tanka, sqlite3_close(tanka), "close");
    plainsqlite::check(sekisan, sqlite3_close(sekisan), "close");
    return out;
}

size_t rowsOf(ob::dao::Recordset& rs) { return rs.isOpen() ? size_t(rs.recordCount()) : size_t(-1); }

void OpenDatabases(benchmark::State& state, Folder which)
{
    Data_Folder data(which);
    // Once untimed: the first open stores the list query in the file.
    File1::DB_Open_RTN();
    File1::DB_Close_RTN();
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        File1::DB_Open_RTN();
        const auto t1 = Clock::now();
        const bool opened = DB_Sekisan_FLG == 1 && DB_Tanka_FLG == 1;
        const size_t index = rowsOf(RS_Index);
        const auto t2 = Clock::now();
        File1::DB_Close_RTN();
        const auto t3 = Clock::now();
        const Plain_Open plain = plainOpenDatabases();
        const auto t4 = Clock::now();
        if (!opened || plain.index != index) {
            state.SkipWithError("the program's open and the plain one differ");
            break;
        }
        const double program = seconds(t0, t1) + seconds(t2, t3);
        programSeconds += program;
        plainSeconds += seconds(t3, t4);
        state.SetIterationTime(program);
    }
    report(state, programSeconds, plainSeconds);
}

void BM_OpenDatabases(benchmark::State& state) { OpenDatabases(state, Folder::Ready); }
BENCHMARK(BM_OpenDatabases)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenDatabases_LargeFile(benchmark::State& state) { OpenDatabases(state, Folder::Large); }
BENCHMARK(BM_OpenDatabases_LargeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

struct Plain_Lines {
    size_t lines = 0, level = 0, timber = 0, timberLevel = 0;
};

Plain_Lines plainOpenLineQueries(sqlite3* db, qint64 no, const char* path, int level)
{
    Plain_Lines out;
    std::vector<QVariant> values;
    for (const char* name : {"qdMitumori2_1", "qdMitumori2_2", "qdZaiseki1_1", "qdZaiseki1_2"})
        benchmark::DoNotOptimize(storedQuery(db, name));
    out.lines = readAll(db, "SELECT * FROM 積算2 WHERE 見積NO = ?1 ORDER BY 階層, ソートNO", values, no);
    out.level = readAll(db,
                        "SELECT * FROM 積算2 WHERE 見積NO = ?1 AND 階層パス = ?2 AND 階層 = ?3 ORDER BY ソートNO",
                        values, no, path, level);
    out.timber = readAll(db, "SELECT * FROM 材積1 WHERE 見積NO = ?1 ORDER BY 階層, ソートNO", values, no);
    out.timberLevel = readAll(db,
                              "SELECT * FROM 材積1 WHERE 見積NO = ?1 AND 階層パス = ?2 AND 階層 = ?3 ORDER BY ソートNO",
                              values, no, path, level);
    benchmark::DoNotOptimize(values.data());
    return out;
}

// The first estimate of the file (1 in a file without any).
qint64 firstEstimate(sqlite3* db)
{
    sqlite3_stmt* st = plainsqlite::prepare(db, "SELECT COALESCE(MIN(見積NO), 1) FROM 積算1");
    if (sqlite3_step(st) != SQLITE_ROW)
        plainsqlite::fail(db, sqlite3_errcode(db), "first estimate");
    const qint64 no = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return no;
}

void OpenEstimateLineQueries(benchmark::State& state, Folder which)
{
    Data_Folder data(which);
    File1::DB_Open_RTN();
    sqlite3* plain = plainsqlite::open(DB_Sekisan_Path);
    const qint64 no = firstEstimate(plain);
    Mitumori_No = int(no);
    KaisouPath = QStringLiteral("0");
    Kaisou = 1;
    // Once untimed: the first opening stores the four queries.
    File1::Open_qdMitumori2_1();
    File1::Open_qdMitumori2_2();
    File2::Open_qdZaiseki1_1();
    File2::Open_qdZaiseki1_2();
    File1::Close_qdMitumori2_1();
    File2::Close_qdZaiseki1_1();
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        File1::Open_qdMitumori2_1();
        File1::Open_qdMitumori2_2();
        File2::Open_qdZaiseki1_1();
        File2::Open_qdZaiseki1_2();
        const auto t1 = Clock::now();
        const Plain_Lines program{rowsOf(RS_qdMitumori2_1), rowsOf(RS_qdMitumori2_2), rowsOf(RS_qdZaiseki1_1),
                                  rowsOf(RS_qdZaiseki1_2)};
        const auto t2 = Clock::now();
        File1::Close_qdMitumori2_1();
        File2::Close_qdZaiseki1_1();
        const auto t3 = Clock::now();
        const Plain_Lines lines = plainOpenLineQueries(plain, no, "0", 1);
        const auto t4 = Clock::now();
        if (lines.lines != program.lines || lines.level != program.level || lines.timber != program.timber
            || lines.timberLevel != program.timberLevel) {
            state.SkipWithError("the program's queries and the plain ones read other lines");
            break;
        }
        const double time = seconds(t0, t1) + seconds(t2, t3);
        programSeconds += time;
        plainSeconds += seconds(t3, t4);
        state.SetIterationTime(time);
    }
    plainsqlite::check(plain, sqlite3_close(plain), "close");
    File1::DB_Close_RTN();
    report(state, programSeconds, plainSeconds);
}

void BM_OpenEstimateLineQueries(benchmark::State& state) { OpenEstimateLineQueries(state, Folder::Ready); }
BENCHMARK(BM_OpenEstimateLineQueries)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenEstimateLineQueries_LargeFile(benchmark::State& state) { OpenEstimateLineQueries(state, Folder::Large); }
BENCHMARK(BM_OpenEstimateLineQueries_LargeFile)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
