// Whether the estimate road stays flat as the database fills: the same
// estimate of 500 lines opened, read level by level, copied as new and the
// copy deleted, in a file holding only it and in a file that also holds 500
// other estimates of 500 lines each. Both files are worked in turn in every
// iteration; the figure is ratio_full_to_alone (1 is flat).
//
// Listing the estimates is other work in those two files (501 rows against
// one), so its flatness is measured against a third file holding the same
// 501 estimate headers and customer without any line: ratio_full_to_alone.
// Beside it, ratio_to_plain_sqlite is plain SQLite listing the same rows of
// the full file, and per_row_full_to_alone the cost of a listed row in the
// full file over that in the lone one.
#include "DBSchema.h"
#include "DBTool2.h"
#include "Declare1.h"
#include "File1.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"
#include "forms/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../common/PlainSqlite.h"
#include "PlainList.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace Declare1;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 500;
constexpr int kOthers = 500;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_estimate_scale";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

// Estimates 1..n of `lines` lines each, in three levels of ten, written with
// plain SQL in one transaction (the filler is not what is measured).
void Fill(const QString& path, int estimates, int lines)
{
    sqlite3* db = nullptr;
    db = plainsqlite::open(path);
    Exec(db, "BEGIN");
    sqlite3_stmt* head = nullptr;
    sqlite3_stmt* line = nullptr;
    // Every estimate has the one customer and the texts the list shows.
    plainsqlite::exec(db, "INSERT INTO 顧客 (ソートNO, 会社名, 顧客名, 住所, 電話) "
                          "SELECT 1, '山田工務店', '山田太郎', '東京都千代田区千代田1-1', '03-1234-5678' "
                          "WHERE NOT EXISTS (SELECT 1 FROM 顧客)");
    plainsqlite::check(db, sqlite3_prepare_v2(db, "INSERT INTO 積算1 (工事NO, 顧客NO1, 見積作成日, 工事名称, 現場地番, 工事概要, 見積金額) "
                                                  "VALUES (101, (SELECT MIN(顧客NO) FROM 顧客), '08/04/01', "
                                                  "'他の見積', '東京都港区1-2-3', '木造二階建て 改修', 0)", -1, &head, nullptr), "prepare");
    plainsqlite::check(db, sqlite3_prepare_v2(db,
                       "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 子, 名称, 数量, 単価, 金額) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, '品名', 1, 10000, 10000)",
                       -1, &line, nullptr), "prepare");
    if (!head || !line)
        std::abort();
    const auto add = [&](qint64 no, const QByteArray& path, int level, int sort, int child) {
        plainsqlite::bindCheck(db, sqlite3_bind_int64(line, 1, no));
        plainsqlite::bindCheck(db, sqlite3_bind_text(line, 2, path.constData(), int(path.size()), SQLITE_TRANSIENT));
        plainsqlite::bindCheck(db, sqlite3_bind_int(line, 3, level));
        plainsqlite::bindCheck(db, sqlite3_bind_int(line, 4, sort));
        plainsqlite::bindCheck(db, sqlite3_bind_int(line, 5, child));
        if (sqlite3_step(line) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(line);
        return sqlite3_last_insert_rowid(db);
    };
    for (int e = 0; e < estimates; ++e) {
        if (sqlite3_step(head) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(head);
        const qint64 no = sqlite3_last_insert_rowid(db);
        int made = 0;
        for (int a = 1; made < lines; ++a) {
            const QByteArray p1 = "0_" + QByteArray::number(add(no, "0", 1, a, 1));
            for (int b = 1; b <= 10 && made < lines; ++b) {
                const QByteArray p2 = p1 + "_" + QByteArray::number(add(no, p1, 2, b, 1));
                for (int c = 1; c <= 10 && made < lines; ++c, ++made)
                    add(no, p2, 3, c, 0);
            }
        }
    }
    Exec(db, "COMMIT");
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    plainsqlite::check(db, sqlite3_close(db), "close");
}

// A data folder whose estimate database holds `others` estimates and then
// the measured one of kLines lines, made the way the program makes it.
struct Folder {
    QTemporaryDir dir;
    int target = 0;
    QString level2Path; // a second-level node of the measured estimate

    explicit Folder(int others, int lines = kLines)
    {
        App();
        QDir::setCurrent(dir.path());
        Load_Option_RTN();
        {
            auto db = ob::dao::Database::create(DB_Sekisan_Path);
            for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
                DBSchema::Create_Table(db, t);
            auto tanka = ob::dao::Database::create(DB_Tanka_Path);
            DBSchema::Create_Table(tanka, DBSchema::Index_Table());
        }
        Fill(DB_Sekisan_Path, others, lines);
        Fill(DB_Sekisan_Path, 1, lines);
        target = others + 1;
        sqlite3* db = nullptr;
        db = plainsqlite::open(DB_Sekisan_Path);
        sqlite3_stmt* st = nullptr;
        plainsqlite::check(db, sqlite3_prepare_v2(db, "SELECT 階層パス FROM 積算2 WHERE 見積NO = ?1 AND 階層 = 2 LIMIT 1", -1, &st, nullptr), "prepare");
        plainsqlite::bindCheck(db, sqlite3_bind_int(st, 1, target));
        if (sqlite3_step(st) == SQLITE_ROW)
            level2Path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        plainsqlite::check(db, sqlite3_close(db), "close");
    }

    // Makes this folder the program's data folder with its databases open.
    void Activate()
    {
        File1::DB_Close_RTN();
        QDir::setCurrent(dir.path());
        Load_Option_RTN();
        File1::DB_Open_RTN();
        if (DB_Sekisan_FLG != 1)
            std::abort();
        Mitumori_No = target;
    }
};

// Both folders go at exit, with their files.
Folder& Alone()
{
    static Folder f(0);
    return f;
}

Folder& Full()
{
    static Folder f(kOthers);
    return f;
}

// The estimate headers of the full folder, without their lines.
Folder& Headers()
{
    static Folder f(kOthers, 0);
    return f;
}

// Runs `work` on both folders in turn; the time in the full one is the
// benchmark's time, the ratio to the lone one its figure.
void Alternate(benchmark::State& state, const std::function<void()>& work)
{
    Folder& alone = Alone();
    Folder& full = Full();
    // One untimed round first: the stored queries are made on first use.
    alone.Activate();
    work();
    full.Activate();
    work();
    double aloneSeconds = 0, fullSeconds = 0;
    for (auto _ : state) {
        alone.Activate();
        const auto a0 = Clock::now();
        work();
        const auto a1 = Clock::now();
        full.Activate();
        const auto f0 = Clock::now();
        work();
        const auto f1 = Clock::now();
        aloneSeconds += std::chrono::duration<double>(a1 - a0).count();
        fullSeconds += std::chrono::duration<double>(f1 - f0).count();
        state.SetIterationTime(std::chrono::duration<double>(f1 - f0).count());
    }
    File1::DB_Close_RTN();
    state.counters["ratio_full_to_alone"] = aloneSeconds > 0 ? fullSeconds / aloneSeconds : 0;
    state.counters["alone_ms"] = aloneSeconds * 1000 / double(state.iterations());
}

void BM_Scale_OpenEstimate(benchmark::State& state)
{
    Alternate(state, [] {
        File1::Open_qdMitumori2_1();
        if (RS_qdMitumori2_1_FLG != 1 || RS_qdMitumori2_1.recordCount() == 0)
            std::abort();
    });
}
BENCHMARK(BM_Scale_OpenEstimate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Scale_LoadLevels(benchmark::State& state)
{
    Alternate(state, [] {
        File1::Open_qdMitumori2_1();
        // The top level and one level below it, as opening a node does.
        for (const auto& [path, level] : {std::pair{QStringLiteral("0"), 1}, std::pair{Alone().level2Path, 2}}) {
            KaisouPath = path;
            Kaisou = level;
            File1::Open_qdMitumori2_2();
            if (RS_qdMitumori2_2_FLG != 1)
                std::abort();
            benchmark::DoNotOptimize(RS_qdMitumori2_2.recordCount());
        }
    });
}
BENCHMARK(BM_Scale_LoadLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

using plainlist::Plain_List;

// The program's listing: the list window's refill (the list query opened in
// number order, the grid laid out, every row's cells filled).
void Program_List(SeleM1& list)
{
    list.SeleM1_Set_vsF1();
    list.SeleM1_Set_Data_to_vsF1();
    benchmark::DoNotOptimize(list.vsFlexGrid1->Rows());
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// In every iteration: the program lists the lone file, the headers-only
// file, then the full one, then plain SQLite lists the full one. The
// benchmark's time is the program's in the full file.
void BM_Scale_ListEstimates(benchmark::State& state)
{
    Folder& alone = Alone();
    Folder& headers = Headers();
    Folder& full = Full();
    static SeleM1* list = new SeleM1;
    const auto listIn = [&](Folder& folder) {
        folder.Activate();
        Program_List(*list); // untimed: the first listing after opening makes the stored query's statement
        const auto t0 = Clock::now();
        Program_List(*list);
        const double seconds = Seconds(t0, Clock::now());
        Declare1::RS_Main001.close();
        return seconds;
    };
    sqlite3* plain = plainsqlite::open(full.dir.filePath(QFileInfo(DB_Sekisan_Path).fileName()));
    std::vector<QString> cells;
    const size_t rowsFull = Plain_List(plain, cells);
    double aloneSeconds = 0, headersSeconds = 0, fullSeconds = 0, plainSeconds = 0;
    size_t rowsHeaders = 0;
    for (auto _ : state) {
        aloneSeconds += listIn(alone);
        headersSeconds += listIn(headers);
        rowsHeaders = size_t(list->vsFlexGrid1->Rows() - 1);
        const double f = listIn(full);
        fullSeconds += f;
        // Untimed as the program's first listing: opening the file for the
        // program rewrites its stored queries, so this connection reads the
        // schema again on its next statement.
        Plain_List(plain, cells);
        const auto p0 = Clock::now();
        if (Plain_List(plain, cells) != rowsFull)
            std::abort();
        plainSeconds += Seconds(p0, Clock::now());
        state.SetIterationTime(f);
    }
    plainsqlite::check(plain, sqlite3_close(plain), "close");
    File1::DB_Close_RTN();
    if (list->vsFlexGrid1->Rows() != int(rowsFull) + 1 || rowsHeaders != rowsFull)
        std::abort();
    const double n = double(state.iterations());
    state.counters["ratio_full_to_alone"] = headersSeconds > 0 ? fullSeconds / headersSeconds : 0;
    state.counters["ratio_to_plain_sqlite"] = plainSeconds > 0 ? fullSeconds / plainSeconds : 0;
    state.counters["per_row_full_to_alone"] = aloneSeconds > 0 ? (fullSeconds / double(rowsFull)) / aloneSeconds : 0;
    state.counters["rows_full"] = double(rowsFull);
    state.counters["plain_ms"] = plainSeconds * 1000 / n;
    state.counters["alone_ms"] = aloneSeconds * 1000 / n;
    state.counters["headers_ms"] = headersSeconds * 1000 / n;
}
BENCHMARK(BM_Scale_ListEstimates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Scale_CopyAndDelete(benchmark::State& state)
{
    ob::forms::ScriptedPrompter yes;
    Alternate(state, [&] {
        const int source = Mitumori_No;
        if (!DBTool2::Copy_Mitumori_RTN())
            std::abort();
        const int copy = DBTool2::New_Mitumori_No;
        yes.answers.push_back(ob::forms::Answer::Yes);
        File1::Delete_Mitumori_RTN(1, 1, [&](int) { return copy; });
        Mitumori_No = source;
    });
}
BENCHMARK(BM_Scale_CopyAndDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
