// Copy as new of a large estimate (lines over three levels, a timber list
// under every third-level line), printed as "ratio_to_plain_sqlite" against
// plain SQLite doing the same work on a connection opened as the program's,
// and the refill of the estimate list against plain SQLite listing the same
// rows.
#include "DBSchema.h"
#include "DBTool2.h"
#include "Declare1.h"
#include "File1.h"
#include "SeleM1.h"
#include "forms/Prompter.h"

#include "../common/PlainSqlite.h"
#include "PlainList.h"
#include "../common/Ratio.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace Declare1;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_estimate";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

qint32 Add(ob::dao::Recordset& rs, int no, const QString& path, int level, int sort, int child)
{
    rs.addNew();
    const qint32 id = rs["ID"].toLong();
    rs["見積NO"].setValue(no);
    rs["階層パス"].setValue(path);
    rs["階層"].setValue(level);
    rs["ソートNO"].setValue(sort);
    rs["子"].setValue(child);
    rs["金額"].setValue(1000);
    rs.update();
    return id;
}

// One estimate of about `lines` detail lines and as many timber lines, in a
// fresh data folder; the estimate number goes to Mitumori_No.
struct Big_Estimate {
    QTemporaryDir dir;
    explicit Big_Estimate(int lines, int estimates = 1)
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
        File1::DB_Open_RTN();
        DB_Sekisan.beginTrans();
        auto head = DB_Sekisan.openRecordset("積算1");
        auto s2 = DB_Sekisan.openRecordset("積算2");
        auto z1 = DB_Sekisan.openRecordset("材積1");
        for (int e = 0; e < estimates; ++e) {
            head.addNew();
            Mitumori_No = head["見積NO"].toLong();
            head["工事名称"].setValue(QStringLiteral("大きな見積"));
            head.update();
        }
        int made = 0;
        for (int a = 1; made < lines; ++a) {
            const qint32 top = Add(s2, Mitumori_No, "0", 1, a, 1);
            const QString p1 = "0_" + QString::number(top);
            for (int b = 1; b <= 10 && made < lines; ++b) {
                const qint32 mid = Add(s2, Mitumori_No, p1, 2, b, 1);
                const QString p2 = p1 + "_" + QString::number(mid);
                for (int c = 1; c <= 10 && made < lines; ++c, ++made) {
                    const qint32 leaf = Add(s2, Mitumori_No, p2, 3, c, 1);
                    Add(z1, Mitumori_No, p2 + "_" + QString::number(leaf), 4, 1, 0);
                }
            }
        }
        DB_Sekisan.commitTrans();
    }
    ~Big_Estimate() { File1::DB_Close_RTN(); }
};

// Plain SQLite copying an estimate as the program does, in one transaction:
// the header added with the copied texts and totals, then per line table the
// estimate's lines read in the order levels first, then sort number, each
// inserted with the next ID and the new estimate number (the ID map kept),
// and every copied line whose path names an ancestor given the path of its
// new ancestors, row by row.
struct PlainCopy {
    sqlite3* db = nullptr;
    explicit PlainCopy(const QString& path) : db(plainsqlite::open(path)) {}
    ~PlainCopy() { plainsqlite::check(db, sqlite3_close(db), "close"); }

    static std::string Rewrite(const std::string& path, const std::unordered_map<qint64, qint64>& ids)
    {
        std::string out;
        size_t start = 0;
        for (bool first = true;; first = false) {
            const size_t end = path.find('_', start);
            const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
            if (!first)
                out += '_';
            char* stop = nullptr;
            const qint64 old = part.empty() ? 0 : std::strtoll(part.c_str(), &stop, 10);
            const auto it = first || part.empty() || *stop ? ids.end() : ids.find(old);
            out += it == ids.end() ? part : std::to_string(it->second);
            if (end == std::string::npos)
                return out;
            start = end + 1;
        }
    }

    qint64 NextId(const char* table)
    {
        sqlite3_stmt* st = plainsqlite::prepare(
            db, (std::string("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = '") + table
                 + "'), 0), coalesce((SELECT max(ID) FROM " + table + "), 0))").c_str());
        if (sqlite3_step(st) != SQLITE_ROW)
            plainsqlite::fail(db, sqlite3_errcode(db), "next id");
        const qint64 id = sqlite3_column_int64(st, 0) + 1;
        sqlite3_finalize(st);
        return id;
    }

    // Copies the lines of one table; returns how many.
    int Lines(const char* table, qint64 oldNo, qint64 newNo, std::unordered_map<qint64, qint64>* ids)
    {
        std::unordered_map<qint64, qint64> own;
        std::unordered_map<qint64, qint64>& map = ids ? *ids : own;
        sqlite3_stmt* from = plainsqlite::prepare(
            db, (std::string("SELECT * FROM ") + table + " WHERE 見積NO = ?1 ORDER BY 階層, ソートNO").c_str());
        plainsqlite::bindCheck(db, sqlite3_bind_int64(from, 1, oldNo));
        const int n = sqlite3_column_count(from);
        int idCol = -1, noCol = -1, pathCol = -1;
        std::string cols, marks;
        for (int c = 0; c < n; ++c) {
            const std::string name = sqlite3_column_name(from, c);
            idCol = name == "ID" ? c : idCol;
            noCol = name == "見積NO" ? c : noCol;
            pathCol = name == "階層パス" ? c : pathCol;
            cols += (c ? ", " : "") + ("\"" + name + "\"");
            marks += (c ? ", ?" : "?") + std::to_string(c + 1);
        }
        sqlite3_stmt* insert = plainsqlite::prepare(
            db, (std::string("INSERT INTO ") + table + " (" + cols + ") VALUES (" + marks + ")").c_str());
        sqlite3_stmt* update =
            plainsqlite::prepare(db, (std::string("UPDATE ") + table + " SET 階層パス = ?1 WHERE ID = ?2").c_str());
        qint64 next = NextId(table);
        std::vector<std::pair<qint64, std::string>> paths;
        int rows = 0, rc;
        while ((rc = sqlite3_step(from)) == SQLITE_ROW) {
            const qint64 id = next++;
            for (int c = 0; c < n; ++c) {
                if (c == idCol)
                    plainsqlite::bindCheck(db, sqlite3_bind_int64(insert, c + 1, id));
                else if (c == noCol)
                    plainsqlite::bindCheck(db, sqlite3_bind_int64(insert, c + 1, newNo));
                else
                    plainsqlite::bindCheck(db, sqlite3_bind_value(insert, c + 1, sqlite3_column_value(from, c)));
            }
            plainsqlite::stepDone(db, insert);
            map[sqlite3_column_int64(from, idCol)] = id;
            if (const auto* p = sqlite3_column_text(from, pathCol))
                paths.emplace_back(id, reinterpret_cast<const char*>(p));
            ++rows;
        }
        if (rc != SQLITE_DONE)
            plainsqlite::fail(db, rc, "read lines");
        for (const auto& [id, path] : paths) {
            const std::string rewritten = Rewrite(path, ids ? *ids : map);
            if (rewritten == path)
                continue;
            plainsqlite::bindCheck(db, sqlite3_bind_text(update, 1, rewritten.data(), int(rewritten.size()), SQLITE_TRANSIENT));
            plainsqlite::bindCheck(db, sqlite3_bind_int64(update, 2, id));
            plainsqlite::stepDone(db, update);
        }
        sqlite3_finalize(from);
        sqlite3_finalize(insert);
        sqlite3_finalize(update);
        return rows;
    }

    // Copies the estimate; returns the lines copied.
    int Run(qint64 no)
    {
        plainsqlite::exec(db, "BEGIN");
        sqlite3_stmt* head = plainsqlite::prepare(
            db, "INSERT INTO 積算1 (担当者, 工事名称, 現場地番, 工事概要, 支払条件, 備考, 総工費, 見積金額, 原価金額, "
                "仕入原価金額, 原価・定価, 仕入原価, 工事NO, 顧客NO1, 顧客NO2, 顧客NO3, 見積作成日, 有効期限日, 工事契約日, "
                "工事開始予定日, 工事完了予定日, 工事開始日, 工事完了日, 引渡日) SELECT 担当者, 工事名称, 現場地番, 工事概要, "
                "支払条件, 備考, 総工費, 見積金額, 原価金額, 仕入原価金額, 原価・定価 = 1, 仕入原価 = 1, 0, 0, 0, 0, "
                "'08/12/17', '00/00/00', '00/00/00', '00/00/00', '00/00/00', '00/00/00', '00/00/00', '00/00/00' "
                "FROM 積算1 WHERE 見積NO = ?1");
        plainsqlite::bindCheck(db, sqlite3_bind_int64(head, 1, no));
        plainsqlite::stepDone(db, head);
        sqlite3_finalize(head);
        const qint64 newNo = sqlite3_last_insert_rowid(db);
        std::unordered_map<qint64, qint64> ids;
        const int lines = Lines("積算2", no, newNo, &ids) + Lines("材積1", no, newNo, &ids);
        plainsqlite::exec(db, "COMMIT");
        return lines;
    }
};

using bench::Clock;
using bench::Seconds;

// The program's copy and the plain copy alternate, each on the same source
// estimate (the copies pile up in the file for both).
void BM_Copy_Mitumori(benchmark::State& state)
{
    Big_Estimate big(int(state.range(0)));
    ob::forms::ScriptedPrompter quiet;
    const int no = Mitumori_No;
    // Both connections stay open; once each untimed: the stored statements
    // and queries are made.
    PlainCopy plain(DB_Sekisan_Path);
    if (!DBTool2::Copy_Mitumori_RTN())
        state.SkipWithError(quiet.asked.empty() ? "copy failed" : qPrintable(quiet.asked.back().text));
    const int expected = plain.Run(no);
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        Mitumori_No = no;
        const auto t0 = Clock::now();
        const bool ok = DBTool2::Copy_Mitumori_RTN();
        const auto t1 = Clock::now();
        if (!ok) {
            state.SkipWithError(quiet.asked.empty() ? "copy failed" : qPrintable(quiet.asked.back().text));
            break;
        }
        const auto p0 = Clock::now();
        const int lines = plain.Run(no);
        plainSeconds += Seconds(p0, Clock::now());
        if (lines != expected || expected < 2 * int(state.range(0))) {
            state.SkipWithError("the plain copy found other lines");
            break;
        }
        programSeconds += Seconds(t0, t1);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
    state.counters["plain_sqlite_ms"] = plainSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "plain_sqlite", programSeconds, plainSeconds);
}
BENCHMARK(BM_Copy_Mitumori)->Arg(1000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The list window's refill against plain SQLite listing the same rows of the
// same file into cell texts (plainlist::Plain_List), alternating.
void BM_List_Refill(benchmark::State& state)
{
    Big_Estimate big(0, int(state.range(0)));
    SeleM1 list;
    list.Load();
    sqlite3* plain = plainsqlite::open(DB_Sekisan_Path);
    std::vector<QString> cells;
    // Once each untimed: the stored query's statement is made, the plain
    // connection reads the schema the program's opening rewrote.
    list.SeleM1_Set_vsF1();
    list.SeleM1_Set_Data_to_vsF1();
    const size_t rows = plainlist::Plain_List(plain, cells);
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        list.SeleM1_Set_vsF1();
        list.SeleM1_Set_Data_to_vsF1();
        const auto t1 = Clock::now();
        if (plainlist::Plain_List(plain, cells) != rows || list.vsFlexGrid1->Rows() != int(rows) + 1) {
            state.SkipWithError("the two listings differ in rows");
            break;
        }
        plainSeconds += Seconds(t1, Clock::now());
        programSeconds += Seconds(t0, t1);
        state.SetIterationTime(Seconds(t0, t1));
    }
    plainsqlite::check(plain, sqlite3_close(plain), "close");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["plain_sqlite_ms"] = plainSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "plain_sqlite", programSeconds, plainSeconds);
}
BENCHMARK(BM_List_Refill)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
