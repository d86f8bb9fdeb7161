// Whether the estimate road stays flat as the database fills: the same
// estimate of 500 lines opened, read level by level, copied as new and the
// copy deleted, in a file holding only it and in a file that also holds 500
// other estimates of 500 lines each. Both files are worked in turn in every
// iteration; the figure is ratio_full_to_alone (1 is flat).
#include "DBSchema.h"
#include "DBTool2.h"
#include "Declare1.h"
#include "File1.h"
#include "forms/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../common/PlainSqlite.h"

#include <chrono>
#include <cstdlib>
#include <functional>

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
    plainsqlite::check(db, sqlite3_prepare_v2(db, "INSERT INTO 積算1 (工事名称, 見積金額) VALUES ('他の見積', 0)", -1, &head, nullptr), "prepare");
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

    explicit Folder(int others)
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
        Fill(DB_Sekisan_Path, others, kLines);
        Fill(DB_Sekisan_Path, 1, kLines);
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

Folder& Alone()
{
    static Folder* f = new Folder(0);
    return *f;
}

Folder& Full()
{
    static Folder* f = new Folder(kOthers);
    return *f;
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
