// Building the execution budget table of a 20,000-line estimate (1,000
// level-1 lines, each heading 19 lines below it), as a ratio to reading the
// same rows, every column, with plain SQLite in the same run.
#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "SheetTable.h"

#include "forms/Prompter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"

#include <chrono>

using namespace Declare1;

namespace {

constexpr int Heads = 1000, Children = 19;

struct Estimate {
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;

    Estimate()
    {
        static int argc = 1;
        static char name[] = "bench_sheettable";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
        Data_Path = dir.path() + "/";
        DB_Sekisan_Path = Data_Path + "OBSekisan10.mdb";
        DB_Tanka_Path = Data_Path + "OBTanka10.mdb";
        Sekisan1_TBL = "積算1";
        Sekisan2_TBL = "積算2";
        Zaiseki1_TBL = "材積1";
        Kokyaku_TBL = "顧客";
        Index_TBL = "インデックス";
        {
            auto db = ob::dao::Database::create(DB_Sekisan_Path);
            for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
                DBSchema::Create_Table(db, t);
        }
        {
            auto db = ob::dao::Database::create(DB_Tanka_Path);
            DBSchema::Create_Table(db, DBSchema::Index_Table());
        }
        sqlite3* db = nullptr;
        db = plainsqlite::open(DB_Sekisan_Path);
        const QByteArray sql = QStringLiteral(
            "INSERT INTO 積算1 (見積NO) VALUES (1);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, "
            "利益率, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益) "
            "SELECT i, 1, '0', 1, 1, i, '工事' || i, '規格' || i, '式', 1, 0, 400000, 20, 0, 500000, 100000, 0, "
            "380000, 24, 120000 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
            "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, "
            "利益率, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益) "
            "SELECT %1 + i, 1, '0_' || ((i - 1) / %3 + 1), 2, 0, (i - 1) % %3 + 1, '部材' || i, '規格' || i, 'm', 2, "
            "10000, 20000, 20, 12500, 25000, 5000, 9500, 19000, 24, 6000 FROM n;")
                                   .arg(Heads)
                                   .arg(Heads * Children)
                                   .arg(Children)
                                   .toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        plainsqlite::check(db, sqlite3_close(db), "close");
        MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "1", "0"};
        File1::DB_Open_RTN();
        Mitumori_No = 1;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
    }
};

Estimate& estimate()
{
    static Estimate* e = new Estimate;
    return *e;
}

long long plainSqliteRead()
{
    sqlite3* db = nullptr;
    db = plainsqlite::open(DB_Sekisan_Path);
    sqlite3_stmt* st = nullptr;
    plainsqlite::check(db, sqlite3_prepare_v2(db, "SELECT * FROM 積算2 WHERE 見積NO = 1 ORDER BY 階層, ソートNO", -1, &st, nullptr), "prepare");
    long long bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
            bytes += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    plainsqlite::check(db, sqlite3_close(db), "close");
    return bytes;
}

using Clock = std::chrono::steady_clock;

void BM_BuildBudgetTable_20000Lines(benchmark::State& state)
{
    Estimate& e = estimate();
    const int lines = SheetTable::Estimate_Reader::Line_Count();
    GridWindow::DataCells cells(SheetTable::Initial_Rows(lines),
                                static_cast<int>(SheetTable::Columns(SheetTable::Table::Jikkou1).size()));
    double buildSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        const auto a0 = Clock::now();
        benchmark::DoNotOptimize(plainSqliteRead());
        const auto a1 = Clock::now();
        SheetTable::Estimate_Reader reader;
        const auto res = SheetTable::Build(cells, reader, {SheetTable::Table::Jikkou1, false, ob::rt::Money(), true});
        benchmark::DoNotOptimize(res.baseRow);
        const auto b1 = Clock::now();
        anchorSeconds += std::chrono::duration<double>(a1 - a0).count();
        buildSeconds += std::chrono::duration<double>(b1 - a1).count();
        state.SetIterationTime(std::chrono::duration<double>(b1 - a1).count());
    }
    (void)e;
    state.counters["lines"] = lines;
    bench::SetRatio(state, "plain_sqlite", buildSeconds, anchorSeconds);
    state.counters["plain_sqlite_ms"] = anchorSeconds * 1000 / double(state.iterations());
}
BENCHMARK(BM_BuildBudgetTable_20000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
