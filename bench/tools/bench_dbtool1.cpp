// The maintenance commands against plain code doing the same work on the
// same files, on connections opened with the program's settings, the two
// alternating round by round, each from a fresh copy of the files:
// - the renumbering of an estimate database of 100 estimates (8,000 detail
//   lines in three levels, 1,000 timber lines, 200 customers) against plain
//   SQL doing the same renumbering in one transaction: keys numbered by
//   ROW_NUMBER(), references carried by joins, the paths rewritten by one SQL
//   function over the old-to-new map, the tables swapped
//   ("ratio_to_plain_sql");
// - 最適化 and 修復, the whole commands, on a builder's database after years
//   of use (300 estimates, 270,000 lines, about 56 MB) against that plain
//   renumbering followed by VACUUM of both files
//   ("ratio_to_plain_renumber_vacuum"), with the command's peak resident
//   memory ("peak_resident_mb", the process's high-water mark from the start
//   of the command);
// - the backup of that estimate database against `cp` of the same file into
//   the same folder ("ratio_to_cp");
// - the exit copy of program end on that file, its check included, against
//   the same two plain copies.
// ratio_min and ratio_max beside a ratio are the least and greatest of the
// rounds' own ratios.
#include "DBSchema.h"
#include "DBTool1.h"
#include "Declare1.h"
#include "File1.h"

#include "FrameBindings.h"
#include "FrameDb.h"

#include "dao/Dao.h"

#include "forms/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "../common/EstimateFiles.h"
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "../common/LargeEstimateFile.h"
#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <unordered_map>

using namespace Declare1;

namespace {

constexpr int Estimates = 100, Tops = 8, Children = 9, Timber_Lines = 10;

void Exec(sqlite3* db, const QString& sql)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", msg ? msg : "?");
        std::abort();
    }
}

// The work folder with the pristine database and the copy each run uses.
struct Fixture {
    QTemporaryDir dir;
    QString pristine;
    ob::forms::ScriptedPrompter prompter;

    Fixture()
    {
        benchsupport::Set_Data_Folder(dir.path());
        pristine = Data_Path + "pristine.mdb";
        {
            auto db = ob::dao::Database::create(pristine);
            for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
                DBSchema::Create_Table(db, t);
        }
        {
            auto db = ob::dao::Database::create(DB_Tanka_Path);
            DBSchema::Create_Table(db, DBSchema::Index_Table());
        }
        sqlite3* db = nullptr;
        db = plainsqlite::open(pristine);
        Exec(db, "BEGIN");
        int id = 100, wood = 7;
        for (int e = 0; e < Estimates; ++e) {
            const int no = 3 + 2 * e;
            Exec(db, QStringLiteral("INSERT INTO 積算1 (見積NO, 工事名称, 顧客NO1) VALUES (%1, '工事', %2)").arg(no).arg(5 + 2 * (e % 200)));
            for (int t = 0; t < Tops; ++t) {
                const int top = id += 3;
                Exec(db, QStringLiteral("INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, 名称, 金額) VALUES (%1, %2, '0', 1, 1, '上', 10000)")
                             .arg(top).arg(no));
                for (int c = 0; c < Children; ++c) {
                    const int child = id += 2;
                    Exec(db, QStringLiteral("INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, 材積_FLG, 名称, 数量) VALUES "
                                            "(%1, %2, '0_%3', 2, 0, %4, '中', 2)")
                                 .arg(child).arg(no).arg(top).arg(c == 0 ? 1 : 0));
                    if (c == 0 && t < 1)
                        for (int w = 0; w < Timber_Lines; ++w)
                            Exec(db, QStringLiteral("INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, 材種) VALUES (%1, %2, '0_%3_%4', 3, '杉')")
                                         .arg(wood += 2).arg(no).arg(top).arg(child));
                }
            }
        }
        for (int k = 0; k < 200; ++k)
            Exec(db, QStringLiteral("INSERT INTO 顧客 (顧客NO, ソートNO, 会社名) VALUES (%1, %2, '社')").arg(5 + 2 * k).arg(1000 - k));
        Exec(db, "COMMIT");
        plainsqlite::check(db, sqlite3_close(db), "close");
    }

    void Fresh_Copy()
    {
        QFile::remove(DB_Sekisan_Path);
        QFile::copy(pristine, DB_Sekisan_Path);
    }
};

// ---- The anchor: plain SQL -----------------------------------------------------

using Map = std::unordered_map<long long, long long>;

void Remap(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const Map& map = *static_cast<const Map*>(sqlite3_user_data(ctx));
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    QStringList parts = path.split(u'_');
    for (int i = 1; i < parts.size(); ++i)
        parts[i] = QString::number(map.at(parts[i].toLongLong()));
    const QByteArray out = parts.join(u'_').toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

QStringList Columns(sqlite3* db, const char* table)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    plainsqlite::check(db, sqlite3_prepare_v2(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table).toUtf8().constData(), -1, &st,
                       nullptr), "prepare");
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Copies `table` into a new table of the same definition with the select
// list `exprs` (column → expression; others as they are), then swaps them.
void Swap_Table(sqlite3* db, const char* table, const QHash<QString, QString>& exprs, const QString& from, const QString& order)
{
    QStringList cols = Columns(db, table), select;
    for (const QString& c : cols)
        select << exprs.value(c, QStringLiteral("t.\"%1\"").arg(c));
    sqlite3_stmt* st = nullptr;
    plainsqlite::check(db, sqlite3_prepare_v2(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table).toUtf8().constData(), -1,
                       &st, nullptr), "prepare");
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW)
        plainsqlite::fail(db, rc, "step (table definition)");
    QString ddl = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    ddl.replace(QStringLiteral("\"%1\"").arg(table), QStringLiteral("\"n_%1\"").arg(table));
    Exec(db, ddl);
    Exec(db, QStringLiteral("INSERT INTO \"n_%1\" SELECT %2 FROM %3 ORDER BY %4").arg(table, select.join(u','), from, order));
    Exec(db, QStringLiteral("DROP TABLE \"%1\"").arg(table));
    Exec(db, QStringLiteral("ALTER TABLE \"n_%1\" RENAME TO \"%1\"").arg(table));
}

void Plain_Sql_Renumbering(const QString& path)
{
    sqlite3* db = nullptr;
    db = plainsqlite::open(path);
    Exec(db, "BEGIN");
    Exec(db, "CREATE TEMP TABLE mh AS SELECT 見積NO AS old, ROW_NUMBER() OVER (ORDER BY 見積NO) AS new FROM 積算1;"
             "CREATE TEMP TABLE ml AS SELECT ID AS old, ROW_NUMBER() OVER (ORDER BY 見積NO, ID) AS new FROM 積算2;"
             "CREATE TEMP TABLE mz AS SELECT ID AS old, ROW_NUMBER() OVER (ORDER BY 見積NO, ID) AS new FROM 材積1;"
             "CREATE TEMP TABLE mk AS SELECT 顧客NO AS old, ROW_NUMBER() OVER (ORDER BY ソートNO, 顧客NO) AS new FROM 顧客;"
             "CREATE INDEX temp.mh_o ON mh(old); CREATE INDEX temp.ml_o ON ml(old);"
             "CREATE INDEX temp.mz_o ON mz(old); CREATE INDEX temp.mk_o ON mk(old);");
    Map lines;
    sqlite3_stmt* st = nullptr;
    plainsqlite::check(db, sqlite3_prepare_v2(db, "SELECT old, new FROM ml", -1, &st, nullptr), "prepare");
    while (sqlite3_step(st) == SQLITE_ROW)
        lines[sqlite3_column_int64(st, 0)] = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    plainsqlite::check(db, sqlite3_create_function(db, "remap", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &lines, Remap, nullptr, nullptr), "create function");
    Swap_Table(db, "積算2", {{"ID", "ml.new"}, {"見積NO", "mh.new"}, {"階層パス", "remap(t.階層パス)"}},
               "積算2 t JOIN ml ON ml.old = t.ID JOIN mh ON mh.old = t.見積NO", "ml.new");
    Swap_Table(db, "材積1", {{"ID", "mz.new"}, {"見積NO", "mh.new"}, {"階層パス", "remap(t.階層パス)"}},
               "材積1 t JOIN mz ON mz.old = t.ID JOIN mh ON mh.old = t.見積NO", "mz.new");
    Swap_Table(db, "積算1",
               {{"見積NO", "mh.new"},
                {"顧客NO1", "COALESCE((SELECT new FROM mk WHERE old = t.顧客NO1), 0)"},
                {"顧客NO2", "COALESCE((SELECT new FROM mk WHERE old = t.顧客NO2), 0)"},
                {"顧客NO3", "COALESCE((SELECT new FROM mk WHERE old = t.顧客NO3), 0)"}},
               "積算1 t JOIN mh ON mh.old = t.見積NO", "mh.new");
    Swap_Table(db, "顧客", {{"顧客NO", "mk.new"}}, "顧客 t JOIN mk ON mk.old = t.顧客NO", "mk.new");
    Exec(db, "COMMIT");
    plainsqlite::check(db, sqlite3_close(db), "close");
}

double Seconds_Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Renumber_VsPlainSql(benchmark::State& state)
{
    Fixture f;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        f.Fresh_Copy();
        File1::DB_Open_RTN();
        auto start = std::chrono::steady_clock::now();
        DBTool1::Renumber_RTN();
        const double t = Seconds_Since(start);
        File1::DB_Close_RTN();
        ours += t;
        state.SetIterationTime(t);

        f.Fresh_Copy();
        start = std::chrono::steady_clock::now();
        Plain_Sql_Renumbering(DB_Sekisan_Path);
        plain += Seconds_Since(start);
    }
    const double n = double(state.iterations());
    state.counters["renumber_ms"] = 1000 * ours / n;
    state.counters["plain_sql_ms"] = 1000 * plain / n;
    state.counters["ratio_to_plain_sql"] = ours / plain;
}
BENCHMARK(BM_Renumber_VsPlainSql)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- The whole commands on the large file --------------------------------------

using bench::Rounds;

// The process's resident high-water mark, in MB; Reset_Peak starts it anew.
void Reset_Peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Peak_Resident_Mb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// A data folder holding the large estimate database, bound as the program
// binds it; Fresh_Copy puts back both databases as they were made.
struct Large_Folder {
    QTemporaryDir dir;
    QTemporaryDir pristine;
    ob::forms::ScriptedPrompter prompter;

    Large_Folder()
    {
        benchdata::Copy_Large_Data_Folder(pristine.path());
        benchdata::Copy_Large_Data_Folder(dir.path());
        QDir::setCurrent(dir.path());
        Load_Option_RTN();
        Frame::Bind_Program_Modules();
        // Once: the first opening stores the program's queries and indexes.
        File1::DB_Open_RTN();
        File1::DB_Close_RTN();
        for (const QString& f : {QStringLiteral("OBSekisan10.mdb"), QStringLiteral("OBTanka10.mdb")}) {
            QFile::remove(pristine.filePath(f));
            QFile::copy(dir.filePath(f), pristine.filePath(f));
        }
    }

    void Fresh_Copy()
    {
        for (const QString& f : {QStringLiteral("OBSekisan10.mdb"), QStringLiteral("OBTanka10.mdb")}) {
            QFile::remove(dir.filePath(f));
            if (!QFile::copy(pristine.filePath(f), dir.filePath(f)))
                std::abort();
        }
    }
};

void Plain_Renumber_And_Vacuum()
{
    Plain_Sql_Renumbering(DB_Sekisan_Path);
    for (const QString& path : {DB_Sekisan_Path, DB_Tanka_Path}) {
        sqlite3* db = plainsqlite::open(path);
        plainsqlite::exec(db, "VACUUM");
        plainsqlite::check(db, sqlite3_close(db), "close");
    }
}

// One maintenance command per round against the plain renumbering and
// VACUUM, both from fresh copies; `answers` answers its questions.
void Maintenance_Command(benchmark::State& state, void (*command)(), std::deque<ob::forms::Answer> answers)
{
    Large_Folder f;
    Rounds rounds;
    double peak = 0;
    for (auto _ : state) {
        f.Fresh_Copy();
        File1::DB_Open_RTN();
        f.prompter.answers = answers;
        Reset_Peak();
        auto start = std::chrono::steady_clock::now();
        command();
        const double t = Seconds_Since(start);
        peak = std::max(peak, Peak_Resident_Mb());
        File1::DB_Close_RTN();
        if (f.prompter.unexpected != 0 || !f.prompter.answers.empty()) {
            state.SkipWithError("the command asked other questions than expected");
            return;
        }
        state.SetIterationTime(t);

        f.Fresh_Copy();
        start = std::chrono::steady_clock::now();
        Plain_Renumber_And_Vacuum();
        rounds.Add(t, Seconds_Since(start));
    }
    rounds.Report(state, "plain_renumber_vacuum");
    state.counters["peak_resident_mb"] = peak;
}

void BM_Optimise_LargeFile(benchmark::State& state)
{
    using ob::forms::Answer;
    Maintenance_Command(state, DBTool1::DB_Saitekika_RTN, {Answer::OK, Answer::OK});
}
BENCHMARK(BM_Optimise_LargeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Repair_LargeFile(benchmark::State& state)
{
    using ob::forms::Answer;
    Maintenance_Command(state, DBTool1::DB_Shuufuku_RTN, {Answer::OK, Answer::OK, Answer::OK, Answer::OK});
}
BENCHMARK(BM_Repair_LargeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A plain copy in 1 MiB reads and writes, flushed to the disk at the end.
bool Durable_Copy(const QString& source, const QString& target)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY);
    if (in < 0)
        return false;
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (ssize_t n; ok && (n = ::read(in, buffer.data(), buffer.size())) != 0;)
        ok = n > 0 && ::write(out, buffer.data(), size_t(n)) == n;
    ok = ok && ::fsync(out) == 0;
    ::close(out);
    ::close(in);
    return ok;
}

// The two anchors of a copy of the estimate database that took `t`: `cp`
// into `copied`, then the durable plain copy there; false (the state told)
// when one fails.
bool Plain_Copies(benchmark::State& state, const QString& copied, double t, Rounds& rounds, Rounds& durable)
{
    auto start = std::chrono::steady_clock::now();
    if (QProcess::execute(QStringLiteral("cp"), {DB_Sekisan_Path, copied}) != 0) {
        state.SkipWithError("cp failed");
        return false;
    }
    rounds.Add(t, Seconds_Since(start));
    QFile::remove(copied);
    start = std::chrono::steady_clock::now();
    if (!Durable_Copy(DB_Sekisan_Path, copied)) {
        state.SkipWithError("the plain durable copy failed");
        return false;
    }
    durable.Add(t, Seconds_Since(start));
    return true;
}

// The backup of the open estimate database into the data folder, the
// command's close and reopening of the databases included, against `cp`,
// and against the plain copy that does what the backup must: the bytes
// written and flushed to the disk before the copy counts as made.
void BM_Backup_LargeFile(benchmark::State& state)
{
    Large_Folder f;
    const QString target = f.dir.filePath(QStringLiteral("SBackUp1.mit"));
    const QString copied = f.dir.filePath(QStringLiteral("cp.mit"));
    Rounds rounds, durable;
    File1::DB_Open_RTN();
    for (auto _ : state) {
        QFile::remove(target);
        QFile::remove(copied);
        f.prompter.files = {target};
        f.prompter.answers = {ob::forms::Answer::OK};
        auto start = std::chrono::steady_clock::now();
        DBTool1::BackUp_Sekisan_RTN();
        const double t = Seconds_Since(start);
        if (f.prompter.unexpected != 0 || !QFileInfo::exists(target) || DB_Sekisan_FLG != 1) {
            state.SkipWithError("the backup did not end as expected");
            return;
        }
        state.SetIterationTime(t);
        if (!Plain_Copies(state, copied, t, rounds, durable))
            return;
    }
    File1::DB_Close_RTN();
    durable.Report(state, "durable_copy");
    rounds.Report(state, "cp");
    state.counters["file_mb"] = double(QFileInfo(DB_Sekisan_Path).size()) / (1 << 20);
}
BENCHMARK(BM_Backup_LargeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The engine's quick check on a plain connection opened as the program opens
// its own; false when the file does not pass.
bool Plain_Quick_Check(const QString& path)
{
    sqlite3* db = plainsqlite::open(path);
    sqlite3_stmt* st = nullptr;
    plainsqlite::check(db, sqlite3_prepare_v2(db, "PRAGMA quick_check(20)", -1, &st, nullptr), "prepare");
    bool ok = sqlite3_step(st) == SQLITE_ROW && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    plainsqlite::check(db, sqlite3_close(db), "close");
    return ok;
}

// The exit copy of program end on that estimate database, made only of a
// file that passes the engine's quick check, against the same work in plain
// code (the quick check on a plain connection, then the durable plain copy:
// "ratio_to_plain_check_and_copy"), against the durable plain copy alone
// (the exit copy's work before it was checked) and against `cp`;
// "check_ms" is the program's check alone.
void BM_ExitCopy_LargeFile(benchmark::State& state)
{
    Large_Folder f;
    const QString target = f.dir.filePath(QStringLiteral("BKSekisan10.mdb"));
    const QString copied = f.dir.filePath(QStringLiteral("cp.mdb"));
    Rounds rounds, durable, plain;
    std::vector<double> checks;
    for (auto _ : state) {
        QFile::remove(target);
        QFile::remove(copied);
        auto start = std::chrono::steady_clock::now();
        if (FrameDb::Exit_Copy(DB_Sekisan_Path, target) != 0) {
            state.SkipWithError("the exit copy was not made");
            return;
        }
        const double t = Seconds_Since(start);
        state.SetIterationTime(t);
        start = std::chrono::steady_clock::now();
        if (ob::dao::quickCheckDatabase(DB_Sekisan_Path) != u"ok") {
            state.SkipWithError("the file does not pass the check");
            return;
        }
        checks.push_back(Seconds_Since(start));
        if (!Plain_Copies(state, copied, t, rounds, durable))
            return;
        QFile::remove(copied);
        start = std::chrono::steady_clock::now();
        if (!Plain_Quick_Check(DB_Sekisan_Path) || !Durable_Copy(DB_Sekisan_Path, copied)) {
            state.SkipWithError("the plain check and copy failed");
            return;
        }
        plain.Add(t, Seconds_Since(start));
    }
    plain.Report(state, "plain_check_and_copy");
    durable.Report(state, "durable_copy");
    rounds.Report(state, "cp");
    state.counters["check_ms"] = 1000 * Rounds::Median(checks);
    state.counters["file_mb"] = double(QFileInfo(DB_Sekisan_Path).size()) / (1 << 20);
}
BENCHMARK(BM_ExitCopy_LargeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
