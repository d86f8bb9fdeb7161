// The save of a changed level at the bottom of the tree: an estimate of
// 10,000 lines whose levels 1 to 9 hold 1,100 lines each, one of them the
// head of the next level, and whose level 10 holds 100 lines, all changed.
// The save writes the 100 lines, rewrites the level's parent and carries the
// change up through the eight lines above it to level 1, and reads the
// estimate's lines anew; timed with everything the program does after it.
// Printed as "ratio_to_plain_sqlite" against plain SQLite on a connection
// opened as the program's doing the same: one prepared UPDATE of the 100
// lines, then for each of the nine heads, deepest first, its level's sums
// read with SUM and written into it, in one transaction, then the estimate's
// lines read anew in the order the program reads them.
#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Keisan_Shoukei.h"
#include "Main002.h"
#include "Main002Columns.h"
#include "Modu1Tree.h"

#include "forms/KeyedTree.h"
#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include "../common/DetailLevel.h"
#include "../common/DetailScreen.h"
#include "../common/EstimateFiles.h"
#include "../common/OpenWindows.h"
#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

using namespace Declare1;
namespace S = Main002Columns::Sekisan;

namespace {

constexpr int Depth = 10, Per_Level = 1100, Bottom_Lines = 100;

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_main002_deep";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The path of level k (1 to 10): the heads 1 to k - 1 below "0".
QString pathOf(int k)
{
    QString p = QStringLiteral("0");
    for (int i = 1; i < k; ++i)
        p += u'_' + QString::number(i);
    return p;
}

// Levels 1 to 9: head k (ID k) and 1,099 plain lines; level 10: 100 lines.
std::string estimateSql()
{
    std::string sql = "INSERT INTO 積算1 (見積NO) VALUES (1);";
    const char* columns = "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 名称, 規格・仕様, 単位, 数量, 原価, "
                          "原価金額, 利益率, 単価, 売単価, 金額, 利益) ";
    for (int k = 1; k <= Depth; ++k) {
        const std::string path = pathOf(k).toStdString(), level = std::to_string(k);
        const int plain = k < Depth ? Per_Level - 1 : Bottom_Lines;
        if (k < Depth)
            sql += std::string(columns) + "VALUES (" + level + ", 1, '" + path + "', " + level + ", 1, 1, '見出し" + level
                   + "', '****  小計  ****', '', 0, 0, 0, 0, 0, 0, 0, 0);";
        sql += "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(plain) + ") "
               + columns + "SELECT 100 + " + std::to_string(k * 10000) + " + i, 1, '" + path + "', " + level
               + ", i + " + (k < Depth ? "1" : "0") + ", 0, '名称' || i, '規格' || i, 'm', 2, 10000000, 20000000, 20, 12500000, 12500000, 25000000, "
                 "5000000 FROM n;";
    }
    return sql;
}

struct Screen : benchsupport::Detail_Screen {
    // Every head as its level adds up, before anything is timed.
    Screen() : Detail_Screen({estimateSql().c_str()}, [] { Keisan::Mend_Subtotals(); }) {}

    // Level 10 loaded by a tree jump, the level shown stored first.
    void loadBottom()
    {
        QString key = QStringLiteral("s") + pathOf(Depth);
        w->Main002_Tree_Click(key);
    }
};

// Plain SQLite doing the same writes and the same re-read.
struct PlainSave {
    sqlite3* db = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* sums = nullptr;
    sqlite3_stmt* head = nullptr;
    sqlite3_stmt* lines = nullptr;
    std::vector<qint64> ids;
    std::vector<QByteArray> paths;

    explicit PlainSave(Screen& s)
    {
        db = plainsqlite::open(DB_Sekisan_Path);
        update = plainsqlite::prepare(
            db, "UPDATE 積算2 SET ソートNO = ?1, 名称 = ?2, 規格・仕様 = ?3, 単位 = ?4, 数量 = ?5, 原価 = ?6, "
                "原価金額 = ?7, 利益率 = ?8, 単価 = ?9, 売単価 = ?10, 金額 = ?11, 利益 = ?12, 仕入原価 = ?13, "
                "仕入原価金額 = ?14, 最終利益率 = ?15, 最終利益 = ?16, 備考 = ?17, グループ = 0, 分類_1 = 0, "
                "分類_2 = 0, 分類_3 = 0 WHERE ID = ?18");
        sums = plainsqlite::prepare(db, "SELECT SUM(原価金額), SUM(金額), SUM(利益), SUM(仕入原価金額), SUM(最終利益) "
                                        "FROM 積算2 WHERE 見積NO = 1 AND 階層パス = ?1 AND 階層 = ?2");
        head = plainsqlite::prepare(db, "UPDATE 積算2 SET 子 = 1, 規格・仕様 = '****  小計  ****', 数量 = 0, 原価 = 0, "
                                        "単価 = 0, 売単価 = 0, 仕入原価 = 0, 原価金額 = ?1, 金額 = ?2, 利益 = ?3, "
                                        "仕入原価金額 = ?4, 最終利益 = ?5, 利益率 = ?6, 最終利益率 = ?7, 材積_FLG = 0, "
                                        "分類_1 = 0, 分類_2 = 0, 分類_3 = 0 WHERE ID = ?8");
        lines = plainsqlite::prepare(db, "SELECT * FROM 積算2 WHERE 見積NO = 1 ORDER BY 階層, ソートNO");
        ob::grid::FlexGrid& g = *s.w->vsFlexGrid1;
        for (int r = 1; r <= Bottom_Lines; ++r)
            ids.push_back(g.TextMatrix(r, S::Col_ID).toLongLong());
        for (int k = 1; k <= Depth; ++k)
            paths.push_back(pathOf(k).toUtf8());
    }
    ~PlainSave()
    {
        for (sqlite3_stmt* st : {update, sums, head, lines})
            sqlite3_finalize(st);
        plainsqlite::check(db, sqlite3_close(db), "close");
    }

    int run(int n)
    {
        using plainsqlite::bindCheck;
        plainsqlite::exec(db, "BEGIN");
        const QByteArray note = QStringLiteral("備考%1").arg(n).toUtf8();
        for (int r = 1; r <= Bottom_Lines; ++r) {
            const QByteArray name = QStringLiteral("名称%1").arg(r).toUtf8(), spec = QStringLiteral("規格%1").arg(r).toUtf8();
            bindCheck(db, sqlite3_bind_int(update, 1, r));
            bindCheck(db, sqlite3_bind_text(update, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT));
            bindCheck(db, sqlite3_bind_text(update, 3, spec.constData(), int(spec.size()), SQLITE_TRANSIENT));
            bindCheck(db, sqlite3_bind_text(update, 4, "m", 1, SQLITE_STATIC));
            bindCheck(db, sqlite3_bind_double(update, 5, 2));
            for (int k : {6, 7, 9, 10, 12, 13, 14, 16})
                bindCheck(db, sqlite3_bind_int64(update, k, 10000000));
            bindCheck(db, sqlite3_bind_int64(update, 11, (1000 + n) * 10000LL));
            bindCheck(db, sqlite3_bind_double(update, 8, 20));
            bindCheck(db, sqlite3_bind_double(update, 15, 20));
            bindCheck(db, sqlite3_bind_text(update, 17, note.constData(), int(note.size()), SQLITE_STATIC));
            bindCheck(db, sqlite3_bind_int64(update, 18, ids[size_t(r - 1)]));
            plainsqlite::stepDone(db, update);
        }
        // The heads, deepest first: head k sums level k + 1.
        for (int k = Depth - 1; k >= 1; --k) {
            const QByteArray& path = paths[size_t(k)];
            bindCheck(db, sqlite3_bind_text(sums, 1, path.constData(), int(path.size()), SQLITE_STATIC));
            bindCheck(db, sqlite3_bind_int(sums, 2, k + 1));
            if (sqlite3_step(sums) != SQLITE_ROW)
                plainsqlite::fail(db, SQLITE_ERROR, "sums");
            qint64 s[5];
            for (int i = 0; i < 5; ++i)
                s[i] = sqlite3_column_int64(sums, i);
            plainsqlite::check(db, sqlite3_reset(sums), "reset");
            for (int i = 0; i < 5; ++i)
                bindCheck(db, sqlite3_bind_int64(head, i + 1, s[i]));
            bindCheck(db, sqlite3_bind_double(head, 6, s[1] ? 100.0 * double(s[1] - s[0]) / double(s[1]) : 0));
            bindCheck(db, sqlite3_bind_double(head, 7, s[1] ? 100.0 * double(s[1] - s[3]) / double(s[1]) : 0));
            bindCheck(db, sqlite3_bind_int(head, 8, k));
            plainsqlite::stepDone(db, head);
        }
        plainsqlite::exec(db, "COMMIT");
        int rows = 0;
        long long bytes = 0;
        int rc;
        while ((rc = sqlite3_step(lines)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0, m = sqlite3_column_count(lines); c < m; ++c)
                bytes += sqlite3_column_bytes(lines, c);
        }
        if (rc != SQLITE_DONE)
            plainsqlite::fail(db, rc, "read lines");
        plainsqlite::check(db, sqlite3_reset(lines), "reset");
        benchmark::DoNotOptimize(bytes);
        return rows;
    }
};

// The stored 金額 of head 1, in ten-thousandths, read straight.
qint64 topAmount()
{
    sqlite3* db = plainsqlite::open(DB_Sekisan_Path);
    sqlite3_stmt* st = plainsqlite::prepare(db, "SELECT 金額 FROM 積算2 WHERE ID = 1");
    qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    plainsqlite::check(db, sqlite3_close(db), "close");
    return v;
}

void BM_SaveChangedLevel10_10000Lines(benchmark::State& state)
{
    app();   // before any widget
    static Screen s;
    ob::grid::FlexGrid& g = *s.w->vsFlexGrid1;
    int n = 0;
    auto change = [&] {
        ++n;
        for (int r = 1; r <= Bottom_Lines; ++r) {
            g.SetTextMatrix(r, S::Col_Kingaku, QString::number(1000 + n));
            g.SetTextMatrix(r, S::Col_Bikou, QStringLiteral("備考%1").arg(n));
        }
    };
    s.loadBottom();
    PlainSave plain(s);
    bench::Rounds rounds;
    for (auto _ : state) {
        s.loadBottom();
        change();
        const qint64 before = topAmount();
        const auto t0 = bench::Clock::now();
        const bool ok = s.w->UpDate_Sekisan2_TBL();
        const auto t1 = bench::Clock::now();
        if (!ok) {
            state.SkipWithError("the save failed");
            break;
        }
        if (topAmount() == before) {
            state.SkipWithError("level 1 did not take the change");
            break;
        }
        const auto a0 = bench::Clock::now();
        const int plainRows = plain.run(n);
        const auto a1 = bench::Clock::now();
        if (plainRows != Depth * Per_Level - (Per_Level - Bottom_Lines)) {
            state.SkipWithError(("the plain read found " + std::to_string(plainRows) + " lines").c_str());
            break;
        }
        rounds.Add(bench::Seconds(t0, t1), bench::Seconds(a0, a1));
        state.SetIterationTime(bench::Seconds(t0, t1));
    }
    rounds.Report(state, "plain_sqlite");
}
BENCHMARK(BM_SaveChangedLevel10_10000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
