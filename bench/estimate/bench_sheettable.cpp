// Building the execution budget table of an estimate whose level-1 lines
// each head the same number of lines below them, as a ratio to one plain
// SQLite query of the estimate's lines, every column copied out, sorted in
// memory by level and order, in the same run and alternating with the build.
// The estimates share one file and differ in how many nodes hold the same
// 8,000 lines (80, 800 and 4,000 headings), so that the figure shows whether
// the cost follows the node count; a 20,000-line estimate in 1,000 nodes
// stands beside them.
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "SheetTable.h"

#include "forms/Prompter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../common/EstimateFiles.h"
#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Declare1;

namespace {

struct Shape {
    int no, heads, children;
};

// 見積NO, headings, lines below each heading.
constexpr Shape Shapes[] = {{1, 80, 99}, {2, 800, 9}, {3, 4000, 1}, {4, 1000, 19}, {5, 300, 999}};
constexpr Shape Largest = Shapes[4];

struct Estimates {
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    sqlite3* plain = nullptr;

    Estimates()
    {
        static int argc = 1;
        static char name[] = "bench_sheettable";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
        benchsupport::Make_Estimate_Files(dir.path());
        sqlite3* db = plainsqlite::open(DB_Sekisan_Path);
        plainsqlite::exec(db, "BEGIN");
        int base = 0;
        for (const Shape& s : Shapes) {
            const QByteArray sql = QStringLiteral(
                "INSERT INTO 積算1 (見積NO) VALUES (%4);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, "
                "利益率, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益) "
                "SELECT %5 + i, %4, '0', 1, 1, i, '工事' || i, '規格' || i, '式', 1, 0, 400000, 20, 0, 500000, 100000, 0, "
                "380000, 24, 120000 FROM n;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, "
                "利益率, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益) "
                "SELECT %5 + %1 + i, %4, '0_' || (%5 + (i - 1) / %3 + 1), 2, 0, (i - 1) % %3 + 1, '部材' || i, '規格' || i, 'm', 2, "
                "10000, 20000, 20, 12500, 25000, 5000, 9500, 19000, 24, 6000 FROM n;")
                                       .arg(s.heads)
                                       .arg(s.heads * s.children)
                                       .arg(s.children)
                                       .arg(s.no)
                                       .arg(base)
                                       .toUtf8();
            plainsqlite::exec(db, sql.constData());
            base += s.heads * (1 + s.children);
        }
        plainsqlite::exec(db, "COMMIT");
        plainsqlite::check(db, sqlite3_close(db), "close");
        MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "1", "0"};
        File1::DB_Open_RTN();
        plain = plainsqlite::open(DB_Sekisan_Path);
    }

    // The estimate open as the window finds it: its all-lines queries open.
    void Open(int no)
    {
        Mitumori_No = no;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
    }
};

Estimates& estimates()
{
    static Estimates* e = new Estimates;
    // The estimate files are made anew by every run: they go with it.
    static const int removing = std::atexit([] { e->dir.remove(); });
    (void)removing;
    return *e;
}

// The anchor: one query of the estimate's lines, every field copied out as
// a recordset holds it, the rows sorted in memory by level and order.
size_t PlainSortedLines(sqlite3* db, int no)
{
    sqlite3_stmt* st = plainsqlite::prepare(db, "SELECT * FROM 積算2 WHERE 見積NO = ?1");
    plainsqlite::bindCheck(db, sqlite3_bind_int(st, 1, no));
    int level = -1, order = -1;
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
        const QByteArray name = sqlite3_column_name(st, c);
        if (name == "階層")
            level = c;
        else if (name == "ソートNO")
            order = c;
    }
    const int n = sqlite3_column_count(st);
    std::vector<QVariant> values;
    const size_t rows = plainsqlite::readRows(db, st, values);
    sqlite3_finalize(st);
    std::vector<const QVariant*> sorted(rows);
    for (size_t r = 0; r < rows; ++r)
        sorted[r] = values.data() + r * size_t(n);
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QVariant* a, const QVariant* b) {
        const qlonglong la = a[level].toLongLong(), lb = b[level].toLongLong();
        return la != lb ? la < lb : a[order].toLongLong() < b[order].toLongLong();
    });
    benchmark::DoNotOptimize(sorted.data());
    return rows;
}

using bench::Clock;
using bench::Seconds;

// Builds a table of the open estimate every round, alternating with the
// plain query of the same estimate; the build's time is the round's.
void Time_Table_Builds(benchmark::State& state, Estimates& e, int no, SheetTable::Table table)
{
    const int lines = SheetTable::Estimate_Reader::Line_Count();
    GridWindow::DataCells cells(SheetTable::Initial_Rows(lines), static_cast<int>(SheetTable::Columns(table).size()));
    double buildSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        const auto a0 = Clock::now();
        benchmark::DoNotOptimize(PlainSortedLines(e.plain, no));
        const auto a1 = Clock::now();
        SheetTable::Estimate_Reader reader;
        const auto res = SheetTable::Build(cells, reader, {table, false, ob::rt::Money(), true});
        benchmark::DoNotOptimize(res.baseRow);
        const auto b1 = Clock::now();
        if (res.baseRow != lines + 1) {
            state.SkipWithError("the table does not hold every line");
            return;
        }
        anchorSeconds += Seconds(a0, a1);
        buildSeconds += Seconds(a1, b1);
        state.SetIterationTime(Seconds(a1, b1));
    }
    state.counters["lines"] = lines;
    bench::SetRatio(state, "sorted_query", buildSeconds, anchorSeconds);
    state.counters["sorted_query_ms"] = anchorSeconds * 1000 / double(state.iterations());
}

void BM_BuildBudgetTable(benchmark::State& state)
{
    Estimates& e = estimates();
    const Shape& shape = *std::find_if(std::begin(Shapes), std::end(Shapes), [&](const Shape& s) {
        return s.heads == state.range(0) && s.children == state.range(1);
    });
    e.Open(shape.no);
    Time_Table_Builds(state, e, shape.no, SheetTable::Table::Jikkou1);
    state.counters["nodes"] = shape.heads + 1;
}
BENCHMARK(BM_BuildBudgetTable)
    ->ArgNames({"headings", "below_each"})
    ->Args({80, 99})
    ->Args({800, 9})
    ->Args({4000, 1})
    ->Args({1000, 19})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Opening the estimate of 300,000 lines as the header does (its all-lines
// queries read), against the plain query of its lines.
void BM_OpenEstimate_300000Lines(benchmark::State& state)
{
    Estimates& e = estimates();
    double openSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        const auto a0 = Clock::now();
        benchmark::DoNotOptimize(PlainSortedLines(e.plain, Largest.no));
        const auto a1 = Clock::now();
        e.Open(Largest.no);
        const auto b1 = Clock::now();
        if (SheetTable::Estimate_Reader::Line_Count() != Largest.heads * (1 + Largest.children)) {
            state.SkipWithError("the estimate does not hold every line");
            return;
        }
        anchorSeconds += Seconds(a0, a1);
        openSeconds += Seconds(a1, b1);
        state.SetIterationTime(Seconds(a1, b1));
    }
    bench::SetRatio(state, "sorted_query", openSeconds, anchorSeconds);
    state.counters["sorted_query_ms"] = anchorSeconds * 1000 / double(state.iterations());
}
BENCHMARK(BM_OpenEstimate_300000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Each table of the estimate of 300,000 lines built from the open estimate
// (0 the estimate sheet, 1 the execution budget), against the plain query.
void BM_BuildTable_300000Lines(benchmark::State& state)
{
    Estimates& e = estimates();
    e.Open(Largest.no);
    Time_Table_Builds(state, e, Largest.no,
                      state.range(0) == 0 ? SheetTable::Table::Mitumori1 : SheetTable::Table::Jikkou1);
}
BENCHMARK(BM_BuildTable_300000Lines)
    ->ArgName("table")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
