// Whether the estimate road stays flat as the database fills: the same
// estimate of 500 lines opened, read level by level, saved level by level
// from the detail screen, copied as new and the copy deleted, in a file
// holding only it and in a file that also holds 500 other estimates of 500
// lines each. Both files are worked in turn in every iteration; the figure
// is ratio_full_to_alone (1 is flat), the median of the iterations' ratios,
// so that a moment of load on the machine during one of them does not move
// it. cpu_ratio_full_to_alone beside it is the same of the thread's CPU
// time: the work done, without the waits for the disk and the processor.
// Each folder's files are opened once, as the program opens them at start,
// and stay open: the rounds measure the work on an open file, not the
// aftermath of opening it.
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
#include "File2.h"
#include "Main002.h"
#include "Main002Columns.h"
#include "Modu1Tree.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"
#include "forms/KeyedTree.h"
#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../common/OpenWindows.h"
#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"
#include "PlainList.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using namespace Declare1;
using bench::Clock;
using bench::Seconds;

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
// the measured one of kLines lines, made the way the program makes it. Its
// files are opened once, as the program opens them at start, and stay open
// for the whole run: the program is switched between the open folders.
struct Folder {
    QTemporaryDir dir;
    int target = 0;
    QString level2Path; // a second-level node of the measured estimate
    // The folder's files as the program opened them (closed before the
    // folder's files go).
    ob::dao::Database sekisan, tanka;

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

    ~Folder()
    {
        if (Active() == this)
            Leave();
        sekisan.close();
        tanka.close();
    }

    // The folder Activate() made the program's data folder last.
    static Folder*& Active()
    {
        static Folder* active = nullptr;
        return active;
    }

    // Makes this folder the program's data folder with its databases open:
    // opened as the program opens them the first time, afterwards the
    // program takes the folder's open files again. Reopening a file in
    // every round would put the check of every page that opening makes (a
    // few milliseconds for the lone file, over a hundred for the full one)
    // just before the work measured, and the full file's check leaves the
    // processor's caches and the heap cold for the work after it.
    void Activate()
    {
        if (Active() && Active() != this)
            Active()->Leave();
        Active() = this;
        QDir::setCurrent(dir.path());
        Load_Option_RTN();
        if (!sekisan.isOpen() || !tanka.isOpen()) {
            File1::DB_Open_RTN();
            if (DB_Sekisan_FLG != 1 || DB_Tanka_FLG != 1)
                std::abort();
            sekisan = DB_Sekisan;
            tanka = DB_Tanka;
        } else if (DB_Sekisan_FLG != 1) {
            // What opening does after the files are open.
            DB_Sekisan = sekisan;
            DB_Sekisan_FLG = 1;
            DB_Tanka = tanka;
            DB_Tanka_FLG = 1;
            File1::Open_Main001_QD();
            File1::Open_Index_TBL();
        }
        Mitumori_No = target;
    }

    // The program lets go of this folder's files without closing them.
    void Leave()
    {
        File1::Close_Estimate_Recordsets();
        Declare1::RS_Main001.close();
        DB_Sekisan = ob::dao::Database();
        DB_Sekisan_FLG = 0;
        DB_Tanka = ob::dao::Database();
        DB_Tanka_FLG = 0;
        Active() = nullptr;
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

// The processor time of this thread, in seconds.
double Thread_Seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The times of one piece of work in the two files, iteration by iteration.
struct Paired_Times {
    std::vector<double> ratios, cpuRatios;
    double aloneSeconds = 0, fullSeconds = 0;

    void add(double alone, double full, double aloneCpu, double fullCpu)
    {
        aloneSeconds += alone;
        fullSeconds += full;
        ratios.push_back(alone > 0 ? full / alone : 0);
        cpuRatios.push_back(aloneCpu > 0 ? fullCpu / aloneCpu : 0);
    }
    void report(benchmark::State& state) const
    {
        state.counters["ratio_full_to_alone"] = Median(ratios);
        state.counters["cpu_ratio_full_to_alone"] = Median(cpuRatios);
        state.counters["ratio_of_totals"] = aloneSeconds > 0 ? fullSeconds / aloneSeconds : 0;
        state.counters["alone_ms"] = aloneSeconds * 1000 / double(std::max<size_t>(ratios.size(), 1));
    }
};

// Times the parts of a piece of work it is given, on the clock and in
// processor time.
struct Stopwatch {
    double wall = 0, cpu = 0;

    template <typename Fn>
    void time(Fn&& fn)
    {
        const double c0 = Thread_Seconds();
        const auto t0 = Clock::now();
        fn();
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += Thread_Seconds() - c0;
    }
};

// Runs `work` on both folders in turn; the time in the full one is the
// benchmark's time, the ratio to the lone one its figure. `prepare` runs
// untimed before each `work`, in the folder at hand; `work` times what is
// measured of it on the stopwatch it is given.
void Alternate(benchmark::State& state, const std::function<void(Stopwatch&)>& work,
               const std::function<void()>& prepare)
{
    Folder& alone = Alone();
    Folder& full = Full();
    const auto run = [&](Folder& f) {
        f.Activate();
        prepare();
        Stopwatch watch;
        work(watch);
        return watch;
    };
    // One untimed round first: the stored queries are made on first use.
    run(alone);
    run(full);
    Paired_Times times;
    for (auto _ : state) {
        const Stopwatch a = run(alone);
        const Stopwatch f = run(full);
        times.add(a.wall, f.wall, a.cpu, f.cpu);
        state.SetIterationTime(f.wall);
    }
    Folder::Active()->Leave();
    times.report(state);
}

void Alternate(benchmark::State& state, const std::function<void()>& work)
{
    Alternate(state, [&](Stopwatch& watch) { watch.time(work); }, [] {});
}

void BM_Scale_OpenEstimate(benchmark::State& state)
{
    Alternate(state, [] {
        File1::Open_qdMitumori2_1();
        if (RS_qdMitumori2_1_FLG != 1 || RS_qdMitumori2_1.recordCount() == 0)
            std::abort();
    });
}
BENCHMARK(BM_Scale_OpenEstimate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Scale_LoadLevels(benchmark::State& state)
{
    Alternate(state, [] {
        File1::Open_qdMitumori2_1();
        // The top level and one level below it (in this file's own path), as
        // opening a node does.
        for (const auto& [path, level] :
             {std::pair{QStringLiteral("0"), 1}, std::pair{Folder::Active()->level2Path, 2}}) {
            KaisouPath = path;
            Kaisou = level;
            File1::Open_qdMitumori2_2();
            if (RS_qdMitumori2_2_FLG != 1 || RS_qdMitumori2_2.recordCount() == 0)
                std::abort();
            benchmark::DoNotOptimize(RS_qdMitumori2_2.recordCount());
        }
    });
}
BENCHMARK(BM_Scale_LoadLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The detail screen as the program shows it on the measured estimate: the
// estimate list open behind it, with the main window's tree that a save of
// the top level rebuilds. Made in the first folder worked; it goes at exit.
struct Detail_Screen {
    benchsupport::Open_Windows openWindows;
    ob::forms::KeyedTree tree;
    Main002 screen;
    int stored = 0; // rows the saves stored since it was last cleared

    Detail_Screen()
    {
        Modu1::TreeView1 = &tree;
        Main001_FLG = 1;
        Sekisan_Mode = QStringLiteral("sekisan");
        Kaisou_Start_FLG = 1;
        Kaisou_Move = 0;
        Open_Estimate();
        screen.resize(1200, 700);
        screen.Load();
        Main002::Row_Stored = [this](int row) {
            if (row > 0)
                ++stored;
        };
    }
    ~Detail_Screen()
    {
        Main002::Row_Stored = nullptr;
        Modu1::TreeView1 = nullptr;
    }

    // What opening the estimate's details reads: its lines, its timber
    // lines, the tree.
    static void Open_Estimate()
    {
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        Modu1::Set_Tree_RTN();
    }

    // The top level shown afresh, as opening the details shows it.
    void Show_Top_Level()
    {
        Kaisou_Start_FLG = 1;
        Kaisou_Move = 0;
        screen.Main002_Set_Data_RTN();
        if (Kaisou != 1 || RS_qdMitumori2_2_FLG != 1)
            std::abort();
    }

    // From the top level down to the level below the line of `path` (a
    // path of the second level), as the command for the lower level does it
    // on that line: the level left is saved first.
    void Move_Down_To(const QString& path)
    {
        const QString id = path.section(u'_', 1, 1);
        ob::grid::FlexGrid& g = *screen.vsFlexGrid1;
        int row = 1;
        while (row < g.Rows() && g.TextMatrix(row, Main002Columns::Sekisan::Col_ID) != id)
            ++row;
        if (row >= g.Rows())
            std::abort();
        g.Select(row, Main002Columns::Sekisan::Col_Meishou);
        Kaisou_Move = 1;
        screen.Main002_Set_Data_RTN();
        Kaisou_Move = 0;
        if (Kaisou != 2 || KaisouPath != path || RS_qdMitumori2_2_FLG != 1)
            std::abort();
    }

    // Every line of the level shown given `remark`, as typing it would;
    // the number of lines.
    int Mark_Lines(const QString& remark)
    {
        const int lines = RS_qdMitumori2_2.recordCount();
        for (int r = 1; r <= lines; ++r)
            screen.vsFlexGrid1->SetTextMatrix(r, Main002Columns::Sekisan::Col_Bikou, remark);
        return lines;
    }

    // The level shown saved, timed on the watch; aborts unless it stored
    // all `lines`.
    void Save(Stopwatch& watch, int lines)
    {
        stored = 0;
        bool saved = false;
        watch.time([&] { saved = screen.UpDate_Sekisan2_TBL(); });
        if (!saved || lines == 0 || stored != lines)
            std::abort();
    }
};

Detail_Screen& Detail()
{
    static Detail_Screen d;
    return d;
}

// The lines of the measured estimate whose remark is `remark`, read from the
// file on a connection of its own.
int Lines_With_Remark(const QString& remark)
{
    sqlite3* db = plainsqlite::open(DB_Sekisan_Path);
    sqlite3_stmt* st = plainsqlite::prepare(db, "SELECT COUNT(*) FROM 積算2 WHERE 見積NO = ?1 AND 備考 = ?2");
    const QByteArray text = remark.toUtf8();
    plainsqlite::bindCheck(db, sqlite3_bind_int(st, 1, Mitumori_No));
    plainsqlite::bindCheck(db, sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT));
    if (sqlite3_step(st) != SQLITE_ROW)
        plainsqlite::fail(db, sqlite3_errcode(db), "step (remarks)");
    const int n = sqlite3_column_int(st, 0);
    plainsqlite::check(db, sqlite3_finalize(st), "finalize");
    plainsqlite::check(db, sqlite3_close(db), "close");
    return n;
}

// The top level and one level below it, each shown, every line's remark
// changed and the level saved as leaving it on the detail screen saves it.
// The saves are timed with everything the program does after them (the
// estimate's lines read anew, the tree rebuilt after the top level, the
// estimate's totals); showing the levels and the typing are not. Each save
// must have stored every line of its level, and the file must hold them.
void BM_Scale_SaveLevels(benchmark::State& state)
{
    int round = 0;
    Alternate(
        state,
        [&](Stopwatch& watch) {
            Detail_Screen& d = Detail();
            const QString remark = QStringLiteral("備考%1").arg(++round);
            const int top = d.Mark_Lines(remark);
            d.Save(watch, top);
            d.Move_Down_To(Folder::Active()->level2Path);
            const int below = d.Mark_Lines(remark);
            d.Save(watch, below);
            if (Lines_With_Remark(remark) != top + below)
                std::abort();
        },
        [] {
            Detail_Screen::Open_Estimate();
            Detail().Show_Top_Level();
        });
}
BENCHMARK(BM_Scale_SaveLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

using plainlist::Plain_List;

// The program's listing: the list window's refill (the list query opened in
// number order, the grid laid out, every row's cells filled).
void Program_List(SeleM1& list)
{
    list.SeleM1_Set_vsF1();
    list.SeleM1_Set_Data_to_vsF1();
    benchmark::DoNotOptimize(list.vsFlexGrid1->Rows());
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
    Folder::Active()->Leave();
    if (list->vsFlexGrid1->Rows() != int(rowsFull) + 1 || rowsHeaders != rowsFull)
        std::abort();
    const double n = double(state.iterations());
    state.counters["ratio_full_to_alone"] = headersSeconds > 0 ? fullSeconds / headersSeconds : 0;
    bench::SetRatio(state, "plain_sqlite", fullSeconds, plainSeconds);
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
BENCHMARK(BM_Scale_CopyAndDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
