// The detail-entry screen with a level of 8,000 lines loaded: one after-edit
// recalculation of a line (what every keystroke-confirmed edit costs), the
// used-row search behind it and the level recount, each printed as
// "ratio_to_plain_grid" against plain code doing the same (PlainGrid below),
// and loading the level.
// The save of the changed level is timed with everything the program does
// after it (the estimate's lines read anew and the main window's tree rebuilt
// from them) and printed as "ratio_to_plain_sqlite" against plain SQLite doing
// the same writes, the same re-read on a connection opened as the program's
// is, and the same tree work from the lines read (PlainTree.h: the nodes kept
// when the lines give the same ones, made anew when their names changed, as
// in the renamed save). The save of a level where nothing changed, and of a timber
// list where nothing changed, is printed as "ratio_to_plain_check" against
// plain code comparing the level's copy in memory with the cells and finding
// that nothing differs (PlainLevelCheck.h); leaving such a level for the cover in the main window
// is bench_main002_leave. The level load from a cold start (no lines held) is
// printed against plain SQLite reading the same rows and formatting them with
// snprintf.
#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Main002.h"
#include "Main002Columns.h"
#include "Main002Keisan.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"
#include "Modu1Tree.h"
#include "forms/KeyedTree.h"

#include "PlainLevelCheck.h"

#include "../common/DetailLevel.h"
#include "../common/DetailScreen.h"
#include "../common/OpenWindows.h"
#include "../common/PlainSqlite.h"
#include "../common/PlainTree.h"
#include "../common/Ratio.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>
#include <benchmark/benchmark.h>

#include "../common/EstimateFiles.h"
#include <sqlite3.h>

using namespace Declare1;
namespace S = Main002Columns::Sekisan;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_main002";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Estimate 1 of 8,000 lines at its top level; estimate 2: one line whose
// lower level is a timber list of 8,000 lines.
struct Screen : benchsupport::Detail_Screen {
    Screen() : Detail_Screen({benchsupport::Level_Of_8000_Lines_Sql, Estimate_2_Sql}) {}
    static constexpr const char* Estimate_2_Sql =
        "INSERT INTO 積算1 (見積NO) VALUES (2);"
        "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様) "
        "VALUES (9001, 2, '0', 1, 1, 1, 1, 0, '構造材', '****  小計  ****');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
        "INSERT INTO 材積1 (見積NO, 階層パス, 階層, ソートNO, グループ, 材種, 等級, 丸太, 厚, 幅, 長, 材積, 数量, "
        "材積合計, 原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益, 備考) "
        "SELECT 2, '0_9001', 2, i, 0, '杉' || i, '特1', 0, 105, 105, 3, 0.0331, 2, 0.0662, 10000000, 3310000, "
        "20, 12500000, 12500000, 4140000, 830000, 0, 0, 0, 0, '' FROM n;";
};

Screen& screen()
{
    app();   // before any widget
    static Screen s;
    return s;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The anchor of the after-edit recalculation, the used-row search and the
// level recount: a plain QTableView over a QStandardItemModel holding the
// same cell texts as the screen's grid, with five QLabels for the level
// totals, and beside it the cell texts in a plain table (a QString per cell,
// row by row). The same work done the plainest way: the last used row found
// in the plain table by the same empty-row columns from the bottom; the
// recount summing the same five amount columns of the plain table over the
// used rows, each amount read from its digits (PlainLevelCheck.h), and
// showing the five totals with separators; the after-edit putting in the
// quantity and working out the line's cost amount, unit price, amount,
// profit, purchase amount, final rate and final profit with doubles and
// std::round (the screen's options: halves up, whole yen), writing them back
// into the model as texts and moving the five totals by the change. Each
// anchor's result is checked against the program's: the same last row, the
// same totals, the same line figures.
struct PlainGrid {
    QStandardItemModel model;
    QTableView view;
    std::array<QLabel, 5> boxes;
    std::array<qint64, 5> totals{};   // in ten-thousandths, like Money
    std::vector<int> emptyColumns = Main002Keisan::Empty_Columns(false);
    static constexpr std::array<int, 5> TotalColumns{S::Col_Genka_Kingaku, S::Col_Kingaku, S::Col_Rieki,
                                                      S::Col_Shiire_Kingaku, S::Col_Saishuu_Rieki};
    QLocale separators{QLocale::English};

    std::vector<QString> cells;   // the plain table, row by row
    int cols = 0;

    explicit PlainGrid(ob::grid::FlexGrid& g) : model(g.Rows(), g.Cols())
    {
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < g.Cols(); ++c)
                model.setItem(r, c, new QStandardItem(g.TextMatrix(r, c)));
        view.setModel(&model);
        view.resize(1200, 700);
        takeCells(g);
    }

    // The plain table as the grid holds its cells now.
    void takeCells(const ob::grid::FlexGrid& g)
    {
        cols = g.Cols();
        cells.assign(size_t(g.Rows() * cols), QString());
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < cols; ++c)
                cells[size_t(r * cols + c)] = g.TextMatrix(r, c);
    }
    const QString& cell(int r, int c) const { return cells[size_t(r * cols + c)]; }

    QString text(int r, int c) const { return model.item(r, c)->text(); }
    double number(int r, int c) const { return text(r, c).toDouble(); }
    qint64 scaled(int r, int c) const { return std::llround(number(r, c) * 10000); }
    void set(int r, int c, double v) { model.item(r, c)->setText(QString::number(v, 'g', 15)); }

    int lastRow() const
    {
        const int rows = cols > 0 ? int(cells.size()) / cols : 0;
        for (int r = rows - 1; r >= 1; --r)
            for (int c : emptyColumns)
                if (!cell(r, c).isEmpty())
                    return r + 1;
        return 1;
    }

    void showTotals()
    {
        for (size_t k = 0; k < boxes.size(); ++k)
            boxes[k].setText(separators.toString(qlonglong(totals[k] / 10000)));
    }

    void recount()
    {
        const int last = lastRow() - 1;
        totals = {};
        for (int r = 1; r <= last; ++r)
            for (size_t k = 0; k < TotalColumns.size(); ++k)
                totals[k] += plainlevel::Amount(cell(r, TotalColumns[k])).value_or(0);
        showTotals();
    }

    // Sets a money cell, its total moved by the change.
    void setMoney(int r, size_t k, double yen)
    {
        const int c = TotalColumns[k];
        totals[k] += std::llround(yen * 10000) - scaled(r, c);
        set(r, c, yen);
    }

    void afterEdit(int r, const QString& quantityText)
    {
        model.item(r, S::Col_Suuryou)->setText(quantityText);
        const double quantity = number(r, S::Col_Suuryou), cost = number(r, S::Col_Genka);
        const double rate = number(r, S::Col_Rieki_Ritu), purchase = number(r, S::Col_Shiire_Genka);
        const double costAmount = std::round(cost * quantity);
        setMoney(r, 0, costAmount);
        const double price = std::round(cost * 100 / (100 - rate));
        set(r, S::Col_Tanka, price);
        set(r, S::Col_Uri_Tanka, price);
        const double amount = std::round(price * quantity);
        setMoney(r, 1, amount);
        setMoney(r, 2, amount - costAmount);
        const double purchaseAmount = std::round(purchase * quantity);
        setMoney(r, 3, purchaseAmount);
        const double finalRate = amount > 0 && purchaseAmount > 0
                                     ? std::round((amount - purchaseAmount) * 100 / amount)
                                     : (amount > 0 ? 100 : 0);
        set(r, S::Col_Saishuu_Ritu, finalRate);
        setMoney(r, 4, amount - purchaseAmount);
        showTotals();
    }
};

PlainGrid& plainGrid()
{
    static PlainGrid p(*screen().w->vsFlexGrid1);
    return p;
}

// The plain grid's own time per iteration, in the benchmark's unit, beside
// the ratio.
void reportRatio(benchmark::State& state, double programSeconds, double plainSeconds, const char* name, double unit)
{
    state.counters[name] =
        plainSeconds * unit / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    bench::SetRatio(state, "plain_grid", programSeconds, plainSeconds);
}

bool sameTotals(Screen& s, const PlainGrid& p)
{
    const auto t = s.w->Calc.Level_Totals();
    for (size_t k = 0; k < t.size(); ++k)
        if (t[k].scaled() != p.totals[k])
            return false;
    return true;
}

void BM_AfterEdit_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    ob::grid::FlexGrid& g = *s.w->vsFlexGrid1;
    PlainGrid& plain = plainGrid();
    int q = 3;
    g.Select(4000, S::Col_Suuryou);
    s.w->Goukei_Saikeisan();
    plain.takeCells(g);
    plain.recount();
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const QString quantity = QString::number(q++ % 7 + 1);
        const auto t0 = Clock::now();
        g.SetTextMatrix(4000, S::Col_Suuryou, quantity);
        s.w->vsFlexGrid1_AfterEdit(4000, S::Col_Suuryou);
        const auto t1 = Clock::now();
        plain.afterEdit(4000, quantity);
        const auto t2 = Clock::now();
        const bool sameLine = std::all_of(PlainGrid::TotalColumns.begin(), PlainGrid::TotalColumns.end(), [&](int c) {
            return g.TextMatrix(4000, c).toDouble() == plain.number(4000, c);
        });
        if (!sameLine) {
            state.SkipWithError("the plain grid worked out other line figures");
            break;
        }
        if (!sameTotals(s, plain)) {
            state.SkipWithError("the plain grid holds other level totals");
            break;
        }
        programSeconds += seconds(t0, t1);
        plainSeconds += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["lines"] = 8000;
    reportRatio(state, programSeconds, plainSeconds, "plain_grid_us", 1e6);
}
BENCHMARK(BM_AfterEdit_8000Lines)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A search that finds the last line at once takes nanoseconds: each
// iteration times 1,000 searches of each side, the batches alternating (the
// time shown is that of the program's 1,000).
void BM_SearchLastRow_8000Lines(benchmark::State& state)
{
    constexpr int Batch = 1000;
    Screen& s = screen();
    PlainGrid& plain = plainGrid();
    plain.takeCells(*s.w->vsFlexGrid1);
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        int last = 0, plainLast = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            s.w->Main002_Search_Last_Row(last);
            benchmark::DoNotOptimize(last);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            plainLast = plain.lastRow();
            benchmark::DoNotOptimize(plainLast);
        }
        const auto t2 = Clock::now();
        if (plainLast != last || last != 8001) {
            state.SkipWithError("the plain grid found another last row");
            break;
        }
        programSeconds += seconds(t0, t1);
        plainSeconds += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    reportRatio(state, programSeconds, plainSeconds, "plain_grid_us", 1e6);
}
BENCHMARK(BM_SearchLastRow_8000Lines)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LevelRecount_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    PlainGrid& plain = plainGrid();
    plain.takeCells(*s.w->vsFlexGrid1);
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.w->Goukei_Saikeisan();
        const auto t1 = Clock::now();
        plain.recount();
        const auto t2 = Clock::now();
        if (!sameTotals(s, plain)) {
            state.SkipWithError("the plain grid counted other level totals");
            break;
        }
        programSeconds += seconds(t0, t1);
        plainSeconds += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    reportRatio(state, programSeconds, plainSeconds, "plain_grid_ms", 1e3);
}
BENCHMARK(BM_LevelRecount_8000Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadLevel_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    for (auto _ : state) {
        File1::Open_qdMitumori2_2();
        s.w->Set_Data_RTN2_Sekisan();
    }
}
BENCHMARK(BM_LoadLevel_8000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreLevel_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    for (auto _ : state)
        s.w->UpDate_Sekisan2_TBL();
}
BENCHMARK(BM_StoreLevel_8000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Plain SQLite doing what a save of the 8,000 changed lines amounts to, on a
// connection opened as the program's: one prepared UPDATE of the same fields
// of every line in one transaction, then the estimate's lines read anew in the
// order the tree is built from, and the tree's nodes taken from them: made
// anew where they changed, kept where they did not (Plain_Tree). The floor a
// save can get near.
struct PlainSave {
    sqlite3* db = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* lines = nullptr;
    std::vector<std::array<QByteArray, 4>> texts;
    std::vector<qint64> ids;
    std::optional<benchsupport::Plain_Tree> tree;
    bool treeMade = false;   // by the last run

    explicit PlainSave(Screen& s)
    {
        db = plainsqlite::open(DB_Sekisan_Path);
        update = plainsqlite::prepare(
            db, "UPDATE 積算2 SET ソートNO = ?1, 名称 = ?2, 規格・仕様 = ?3, 単位 = ?4, 数量 = ?5, 原価 = ?6, "
                "原価金額 = ?7, 利益率 = ?8, 単価 = ?9, 売単価 = ?10, 金額 = ?11, 利益 = ?12, 仕入原価 = ?13, "
                "仕入原価金額 = ?14, 最終利益率 = ?15, 最終利益 = ?16, 備考 = ?17, グループ = ?18, 分類_1 = ?19, "
                "分類_2 = ?20, 分類_3 = ?21 WHERE ID = ?22");
        lines = plainsqlite::prepare(db, "SELECT * FROM 積算2 WHERE 見積NO = 1 ORDER BY 階層, ソートNO");
        ob::grid::FlexGrid& g = *s.w->vsFlexGrid1;
        for (int r = 1; r <= 8000; ++r) {
            texts.push_back({g.TextMatrix(r, S::Col_Meishou).toUtf8(), g.TextMatrix(r, S::Col_Kikaku).toUtf8(),
                             g.TextMatrix(r, S::Col_Tanni).toUtf8(), g.TextMatrix(r, S::Col_Bikou).toUtf8()});
            ids.push_back(g.TextMatrix(r, S::Col_ID).toLongLong());
        }
        // The tree as the program's stands before the first save.
        tree.emplace(lines);
        readLines();
    }
    ~PlainSave()
    {
        tree.reset();
        sqlite3_finalize(update);
        sqlite3_finalize(lines);
        plainsqlite::check(db, sqlite3_close(db), "close");
    }

    // Names of their own for every line, to be written by the next run.
    void rename(int n)
    {
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i][0] = QStringLiteral("名称%1_%2").arg(i + 1).arg(n).toUtf8();
    }

    // The estimate's lines read anew and the tree's nodes taken from them;
    // returns the rows read.
    int readLines()
    {
        int rows = 0;
        long long bytes = 0;
        int rc;
        tree->Begin();
        while ((rc = sqlite3_step(lines)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0, m = sqlite3_column_count(lines); c < m; ++c)
                bytes += sqlite3_column_bytes(lines, c);
            tree->Add(lines);
        }
        if (rc != SQLITE_DONE)
            plainsqlite::fail(db, rc, "read lines");
        plainsqlite::check(db, sqlite3_reset(lines), "reset");
        treeMade = tree->Finish();
        benchmark::DoNotOptimize(bytes);
        return rows;
    }

    // One save; returns the rows read back.
    int run(int n)
    {
        using plainsqlite::bindCheck;
        plainsqlite::exec(db, "BEGIN");
        for (int r = 1; r <= 8000; ++r) {
            const auto& t = texts[size_t(r - 1)];
            bindCheck(db, sqlite3_bind_int(update, 1, r));
            bindCheck(db, sqlite3_bind_text(update, 2, t[0].constData(), int(t[0].size()), SQLITE_STATIC));
            bindCheck(db, sqlite3_bind_text(update, 3, t[1].constData(), int(t[1].size()), SQLITE_STATIC));
            bindCheck(db, sqlite3_bind_text(update, 4, t[2].constData(), int(t[2].size()), SQLITE_STATIC));
            bindCheck(db, sqlite3_bind_double(update, 5, 2));
            for (int k : {6, 7, 9, 10, 12, 13, 14, 16})
                bindCheck(db, sqlite3_bind_int64(update, k, 10000000));
            bindCheck(db, sqlite3_bind_int64(update, 11, (5000 + n) * 10000LL));
            bindCheck(db, sqlite3_bind_double(update, 8, 20));
            bindCheck(db, sqlite3_bind_double(update, 15, 20));
            bindCheck(db, sqlite3_bind_text(update, 17, t[3].constData(), int(t[3].size()), SQLITE_STATIC));
            for (int k : {18, 19, 20, 21})
                bindCheck(db, sqlite3_bind_int(update, k, 0));
            bindCheck(db, sqlite3_bind_int64(update, 22, ids[size_t(r - 1)]));
            plainsqlite::stepDone(db, update);
            if (sqlite3_changes(db) != 1)
                plainsqlite::fail(db, SQLITE_ERROR, "update found no line");
        }
        plainsqlite::exec(db, "COMMIT");
        return readLines();
    }
};

// The save of a level whose 8,000 lines all changed, with everything around
// it (deletion scan, roll-up, estimate totals) and after it as the program
// does it: the estimate's lines read anew (Open_qdMitumori2_1) and the main
// window's tree rebuilt from them. Its time against the plain save above,
// the two alternating round by round; each side writes values the other has
// not just stored. Before each of the program's saves the level is loaded
// anew, untimed, as a user loads it before editing it (the plain save's
// writes came from another connection).
// The lines' amounts and notes change; with `renamed` their names too, so
// that the 8,000 nodes of the tree are made anew, on both sides. Both sides
// must have done the same to the tree: made it anew, or found its nodes
// unchanged and kept it.
void SaveChangedLevel(benchmark::State& state, bool renamed)
{
    Screen& s = screen();
    ob::grid::FlexGrid& g = *s.w->vsFlexGrid1;
    int n = 0;
    auto change = [&] {
        ++n;
        for (int r = 1; r <= 8000; ++r) {
            g.SetTextMatrix(r, S::Col_Kingaku, QString::number(1000 + n));
            g.SetTextMatrix(r, S::Col_Bikou, QStringLiteral("備考%1").arg(n));
            if (renamed)
                g.SetTextMatrix(r, S::Col_Meishou, QStringLiteral("名称%1 %2").arg(r).arg(n));
        }
    };
    auto load = [&] {
        File1::Open_qdMitumori2_1();
        File1::Open_qdMitumori2_2();
        s.w->Set_Data_RTN2_Sekisan();
    };
    change();
    if (!s.w->UpDate_Sekisan2_TBL())
        state.SkipWithError("the save failed");
    PlainSave plain(s);
    bench::Rounds rounds;
    int rebuilt = 0;
    for (auto _ : state) {
        load();
        change();
        Modu1::Tree_Node_Keys.clear();
        const quint64 treeBefore = s.tree->Revision();
        const auto t0 = Clock::now();
        const bool ok = s.w->UpDate_Sekisan2_TBL();
        const auto t1 = Clock::now();
        if (!ok) {
            state.SkipWithError("the save failed");
            break;
        }
        // The rebuilt tree holds its two roots and a node per top-level line.
        if (Modu1::Tree_Node_Keys.size() != 8002 || s.tree->NodeCount() != 8002) {
            state.SkipWithError("the save did not rebuild the tree");
            break;
        }
        const bool programMadeTree = s.tree->Revision() != treeBefore;
        if (renamed)
            plain.rename(n);
        const auto a0 = Clock::now();
        const int plainRows = plain.run(n);
        const auto a1 = Clock::now();
        if (plainRows != 8000 || plain.tree->Node_Count() != 8002) {
            state.SkipWithError("the plain read found other than 8,000 lines and 8,002 nodes");
            break;
        }
        if (plain.treeMade != programMadeTree || programMadeTree != renamed) {
            state.SkipWithError("the program and the plain save did not do the same to the tree");
            break;
        }
        rebuilt += programMadeTree ? 1 : 0;
        rounds.Add(seconds(t0, t1), seconds(a0, a1));
        state.SetIterationTime(seconds(t0, t1));
    }
    load();
    state.counters["tree_nodes"] = double(Modu1::Tree_Node_Keys.size());
    state.counters["tree_made_anew"] = rebuilt;
    rounds.Report(state, "plain_sqlite");
}

void BM_SaveChangedLevel_8000Lines(benchmark::State& state) { SaveChangedLevel(state, false); }
BENCHMARK(BM_SaveChangedLevel_8000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_SaveRenamedLevel_8000Lines(benchmark::State& state) { SaveChangedLevel(state, true); }
BENCHMARK(BM_SaveRenamedLevel_8000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The save of a level just loaded, where nothing changed: what leaving a
// level that was only looked at costs. Against plain code finding the same
// (PlainLevelCheck.h: the level's copy in memory compared with the cells,
// nothing written), the two alternating.
void BM_SaveUnchangedLevel_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    // The lines as the program stores them, settled by one save, untimed.
    File1::Open_qdMitumori2_1();
    File1::Open_qdMitumori2_2();
    s.w->Set_Data_RTN2_Sekisan();
    if (!s.w->UpDate_Sekisan2_TBL())
        state.SkipWithError("the save failed");
    File1::Open_qdMitumori2_2();
    s.w->Set_Data_RTN2_Sekisan();
    plainlevel::Level_Check plain(DB_Sekisan_Path, "積算2", Main002Columns::Sekisan_Table(),
                                  Main002Keisan::Empty_Columns(false), 1, QStringLiteral("0"), 1, *s.w->vsFlexGrid1);
    bench::Rounds rounds;
    for (auto _ : state) {
        File1::Open_qdMitumori2_2();
        s.w->Set_Data_RTN2_Sekisan();
        const auto t0 = Clock::now();
        const bool ok = s.w->UpDate_Sekisan2_TBL();
        const auto t1 = Clock::now();
        const int plainLines = plain.run();
        const auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("the save failed");
            break;
        }
        if (Modu1::Tree_Node_Keys.size() != 8002) {
            state.SkipWithError("the tree lost its nodes");
            break;
        }
        if (plainLines != 8000) {
            state.SkipWithError("plain SQLite found the level changed");
            break;
        }
        rounds.Add(seconds(t0, t1), seconds(t1, t2));
        state.SetIterationTime(seconds(t0, t1));
    }
    rounds.Report(state, "plain_check");
}
BENCHMARK(BM_SaveUnchangedLevel_8000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Plain SQLite loading the level: the same rows read in the same order, each
// shown field of a line formatted as the grid holds it (a text as it is, a
// number that is not 0 with %.15g, an amount that is not 0 from its scaled
// integer, a check box as 0 or 1), into a text per cell.
struct PlainLoad {
    sqlite3* db = nullptr;
    sqlite3_stmt* lines = nullptr;
    std::vector<int> kinds;   // per column of the result: 't', 'n', 'm', 'c'
    std::vector<QString> cells;

    PlainLoad()
    {
        db = plainsqlite::open(DB_Sekisan_Path);
        lines = plainsqlite::prepare(
            db, "SELECT 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, "
                "仕入原価金額, 最終利益率, 最終利益, 備考, 子, 分類_1, 分類_2, 分類_3, ID FROM 積算2 "
                "WHERE 見積NO = ?1 AND 階層パス = ?2 AND 階層 = ?3 ORDER BY ソートNO, rowid");
        kinds = {'t', 't', 't', 'n', 'm', 'm', 'n', 'm', 'm', 'm', 'm', 'm', 'm', 'n', 'm', 't', 'n', 'c', 'c', 'c', 'n'};
    }
    ~PlainLoad()
    {
        sqlite3_finalize(lines);
        plainsqlite::check(db, sqlite3_close(db), "close");
    }

    static QString money(qint64 scaled)
    {
        char buf[32];
        const qint64 whole = scaled / 10000, frac = std::llabs(scaled % 10000);
        int n = std::snprintf(buf, sizeof buf, "%s%lld", scaled < 0 && whole == 0 ? "-" : "", (long long)whole);
        if (frac) {
            n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%04lld", (long long)frac);
            while (buf[n - 1] == '0')
                --n;
        }
        return QString::fromLatin1(buf, n);
    }

    int run()
    {
        const int m = int(kinds.size());
        cells.assign(size_t(8000 * m), QString());
        plainsqlite::bindCheck(db, sqlite3_bind_int(lines, 1, 1));
        plainsqlite::bindCheck(db, sqlite3_bind_text(lines, 2, "0", 1, SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_int(lines, 3, 1));
        int rows = 0, rc;
        while ((rc = sqlite3_step(lines)) == SQLITE_ROW && rows < 8000) {
            QString* row = &cells[size_t(rows * m)];
            for (int c = 0; c < m; ++c) {
                if (sqlite3_column_type(lines, c) == SQLITE_NULL)
                    continue;
                switch (kinds[size_t(c)]) {
                case 't':
                    if (const int n = sqlite3_column_bytes(lines, c))
                        row[c] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(lines, c)), n);
                    break;
                case 'n':
                    if (const double v = sqlite3_column_double(lines, c); v != 0) {
                        char buf[32];
                        row[c] = QString::fromLatin1(buf, std::snprintf(buf, sizeof buf, "%.15g", v));
                    }
                    break;
                case 'm':
                    if (const qint64 v = sqlite3_column_int64(lines, c))
                        row[c] = money(v);
                    break;
                case 'c':
                    if (sqlite3_column_int(lines, c))
                        row[c] = QStringLiteral("1");
                    break;
                }
            }
            ++rows;
        }
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            plainsqlite::fail(db, rc, "read lines");
        plainsqlite::check(db, sqlite3_reset(lines), "reset");
        return rows;
    }
};

// A level of 8,000 lines loaded into the grid with no line held by any
// recordset (the detail screen's queries closed): the level's lines read
// from the file and the grid filled. Program and plain load alternate.
void BM_LoadLevelCold_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    PlainLoad plain;
    if (plain.run() != 8000)
        state.SkipWithError("the plain load found other than 8,000 lines");
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        File1::Close_qdMitumori2_1();
        const auto t0 = Clock::now();
        File1::Open_qdMitumori2_2();
        s.w->Set_Data_RTN2_Sekisan();
        const auto t1 = Clock::now();
        if (RS_qdMitumori2_2_FLG != 1 || RS_qdMitumori2_2.recordCount() != 8000) {
            state.SkipWithError("the level did not load");
            break;
        }
        const auto p0 = Clock::now();
        const int rows = plain.run();
        plainSeconds += seconds(p0, Clock::now());
        if (rows != 8000) {
            state.SkipWithError("the plain load found other than 8,000 lines");
            break;
        }
        programSeconds += seconds(t0, t1);
        state.SetIterationTime(seconds(t0, t1));
    }
    File1::Open_qdMitumori2_1();
    File1::Open_qdMitumori2_2();
    s.w->Set_Data_RTN2_Sekisan();
    state.counters["plain_sqlite_ms"] = plainSeconds * 1000 / double(std::max<int64_t>(1, state.iterations()));
    bench::SetRatio(state, "plain_sqlite", programSeconds, plainSeconds);
}
BENCHMARK(BM_LoadLevelCold_8000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The plain save alone.
void BM_PlainSqlite_8000Rows(benchmark::State& state)
{
    Screen& s = screen();
    PlainSave plain(s);
    int n = 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(plain.run(n++));
}
BENCHMARK(BM_PlainSqlite_8000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

// The save of a timber list of 8,000 lines just loaded, where nothing
// changed, against plain SQLite finding the same, alternating. The screen
// moves to estimate 2 for it and back to estimate 1 afterwards.
void BM_SaveUnchangedTimberList_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    Mitumori_No = 2;
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    Modu1::Set_Tree_RTN();
    s.w->Main002_Tree_Click("s0_9001");
    if (Sekisan_Mode != "zaiseki" || RS_qdZaiseki1_2_FLG != 1 || RS_qdZaiseki1_2.recordCount() != 8000)
        state.SkipWithError("the timber list did not open");
    // The lines as the program stores them, settled by one save, untimed.
    else if (!s.w->UpDate_Zaiseki1_TBL())
        state.SkipWithError("the save failed");
    File2::Open_qdZaiseki1_2();
    s.w->Set_Data_RTN2_Zaiseki();
    std::optional<plainlevel::Level_Check> plain;
    plain.emplace(DB_Sekisan_Path, "材積1", Main002Columns::Zaiseki_Table(), Main002Keisan::Empty_Columns(true), 2,
                  QStringLiteral("0_9001"), 2, *s.w->vsFlexGrid1);
    bench::Rounds rounds;
    for (auto _ : state) {
        File2::Open_qdZaiseki1_2();
        s.w->Set_Data_RTN2_Zaiseki();
        const auto t0 = Clock::now();
        const bool ok = s.w->UpDate_Zaiseki1_TBL();
        const auto t1 = Clock::now();
        const int plainLines = plain->run();
        const auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("the save failed");
            break;
        }
        if (RS_qdZaiseki1_1_FLG != 1 || RS_qdZaiseki1_1.recordCount() != 8000) {
            state.SkipWithError("the estimate's timber lines were lost");
            break;
        }
        if (plainLines != 8000) {
            state.SkipWithError("plain SQLite found the timber list changed");
            break;
        }
        rounds.Add(seconds(t0, t1), seconds(t1, t2));
        state.SetIterationTime(seconds(t0, t1));
    }
    plain.reset();
    Mitumori_No = 1;
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    Modu1::Set_Tree_RTN();
    s.w->Main002_Tree_Click("s");
    rounds.Report(state, "plain_check");
}
BENCHMARK(BM_SaveUnchangedTimberList_8000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
