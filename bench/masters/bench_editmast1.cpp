// The master editor with a master of 8,000 lines: opening it, editing every
// line and closing it (which stores every line in one transaction), against
// plain SQLite reading the same rows and updating the same fields of every
// row in one transaction, on the same file, through a connection opened once
// with the program's settings and kept open as the editor's is. Each side
// writes values the other has not just stored, so that both change every
// row (journal, page writes and the flush at commit on both sides), and each
// side's values are read back after its round. The rounds alternate; the
// figure is the ratio of the medians, ratio_min and ratio_max the spread.
// A second benchmark times the editor's round without its database work
// against the same anchor: what is left of the first figure above the sum of
// the two is the editor's data handling.
#include "DBSchema.h"
#include "Declare1.h"
#include "EditMast1.h"
#include "File1.h"
#include "MastColumns.h"
#include "MastDB.h"
#include "NumberInput.h"

#include "runtime/money.h"
#include "runtime/text.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "../common/EstimateFiles.h"
#include <sqlite3.h>

#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"

#include <chrono>
#include <functional>
#include <optional>

using namespace Declare1;

namespace {

constexpr int Lines = 8000;
const QString Master = QStringLiteral("資材");
// A master of the same layout with no lines, for the window-alone rounds.
const QString Empty_Master = QStringLiteral("空の資材");

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_editmast1";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The anchor's connection, opened once with the program's settings.
sqlite3* Plain_Connection()
{
    static sqlite3* db = plainsqlite::open(DB_Tanka_Path);
    return db;
}

struct Data {
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;

    Data()
    {
        app();
        benchsupport::Make_Estimate_Files(dir.path());
        File1::DB_Open_RTN();
        MastDB::Create_Master(DB_Tanka, RS_Index, Master, false, 0, 3);
        MastDB::Create_Master(DB_Tanka, RS_Index, Empty_Master, false, 0, 3);
        File1::DB_Close_RTN();
        sqlite3* db = nullptr;
        db = plainsqlite::open(DB_Tanka_Path);
        plainsqlite::exec(db,
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
                     "INSERT INTO 資材 (ソート, 名称, 規格・仕様, 単位, 仕入原価, 原価1, 原価2, 原価3, 備考) "
                     "SELECT i, '名称' || i, '規格' || i, 'm', 8000000, 10000000, 12000000, 0, '備考' || i FROM n;");
        plainsqlite::check(db, sqlite3_close(db), "close");
        File1::DB_Open_RTN();
        Plain_Connection();
    }
};

Data& data()
{
    static Data* d = new Data;
    return *d;
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The value the editor gives line r in round n, and the anchor's: never
// the one the other side has just stored.
qint64 Editor_Value(int n, int r) { return 1000 + n + r; }
qint64 Plain_Value(int n, int r) { return 500000 + n + r; }

// The edit of round n: every line's 原価1 typed anew.
void Edit_Every_Line(ob::grid::FlexGrid& g, int n)
{
    for (int r = 1; r <= Lines; ++r)
        g.SetTextMatrix(r, MastColumns::Edit_Sekisan::Col_Genka1, QString::number(Editor_Value(n, r)));
}

// One open, edit and close of the editor; every line's 原価1 changes. Both
// sides are kept out of line, so that a profile of the run tells them apart.
[[gnu::noinline]] double Editor_Cycle(int n)
{
    EditMast1 editor;
    editor.resize(1200, 700);
    const auto t0 = std::chrono::steady_clock::now();
    Mast_TBL = Master;
    editor.Show();
    Edit_Every_Line(*editor.vsFlexGrid1, n);
    editor.Unload();
    return seconds(t0);
}


// True when every line's 原価1 holds what value(r) gives, read in ソート order
// through a connection of its own (the two timed ones keep their caches).
bool Stored(const std::function<qint64(int)>& value)
{
    sqlite3* db = plainsqlite::open(DB_Tanka_Path);
    sqlite3_stmt* st = plainsqlite::prepare(db, "SELECT 原価1 FROM 資材 ORDER BY ソート");
    int r = 0;
    bool same = true;
    while (sqlite3_step(st) == SQLITE_ROW)
        same = same && sqlite3_column_int64(st, 0) == value(++r) * 10000;
    sqlite3_finalize(st);
    plainsqlite::check(db, sqlite3_close(db), "close");
    return same && r == Lines;
}

// The same rows read in ソート order, then every row's fields updated by its
// key in one transaction with one prepared statement.
[[gnu::noinline]] double Plain_Cycle(int n)
{
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* db = Plain_Connection();
    struct Row {
        qint64 id;
        QByteArray name, grade, unit, note;
        qint64 shiire, g2, g3;
    };
    std::vector<Row> rows;
    rows.reserve(Lines);
    sqlite3_stmt* st = nullptr;
    plainsqlite::check(db, sqlite3_prepare_v2(db, "SELECT ID, 名称, 規格・仕様, 単位, 仕入原価, 原価2, 原価3, 備考 FROM 資材 ORDER BY ソート", -1, &st,
                       nullptr), "prepare");
    auto text = [&](int c) { return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(st, 0), text(1), text(2), text(3), text(7), sqlite3_column_int64(st, 4),
                        sqlite3_column_int64(st, 5), sqlite3_column_int64(st, 6)});
    sqlite3_finalize(st);
    plainsqlite::check(db, sqlite3_prepare_v2(db,
                       "UPDATE 資材 SET ソート = ?1, 名称 = ?2, 規格・仕様 = ?3, 単位 = ?4, 仕入原価 = ?5, 原価1 = ?6, "
                       "原価2 = ?7, 原価3 = ?8, 備考 = ?9 WHERE ID = ?10",
                       -1, &st, nullptr), "prepare");
    plainsqlite::exec(db, "BEGIN");
    int r = 0;
    for (const Row& row : rows) {
        ++r;
        plainsqlite::bindCheck(db, sqlite3_bind_int(st, 1, r));
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 2, row.name.constData(), int(row.name.size()), SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 3, row.grade.constData(), int(row.grade.size()), SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 4, row.unit.constData(), int(row.unit.size()), SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 5, row.shiire));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 6, Plain_Value(n, r) * 10000));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 7, row.g2));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 8, row.g3));
        plainsqlite::bindCheck(db, sqlite3_bind_text(st, 9, row.note.constData(), int(row.note.size()), SQLITE_STATIC));
        plainsqlite::bindCheck(db, sqlite3_bind_int64(st, 10, row.id));
        plainsqlite::stepDone(db, st);
    }
    plainsqlite::exec(db, "COMMIT");
    sqlite3_finalize(st);
    return seconds(t0);
}

// What the editor's grid shows for the 8,000 lines, by row and column, as
// the opening writes it: a text column's text, a price column's amount.
struct Shown_Lines {
    struct Cell {
        int col;
        QString text;                       // a text column's
        std::optional<ob::rt::Money> money; // a price column's
    };
    std::vector<std::vector<Cell>> rows;

    Shown_Lines()
    {
        const GridWindow::Column_Table& table = MastColumns::Edit_Table(false);
        EditMast1 editor;
        Mast_TBL = Master;
        editor.Show();
        const ob::grid::FlexGrid& g = *editor.vsFlexGrid1;
        rows.resize(Lines + 1);
        for (int r = 1; r <= Lines; ++r)
            for (int c = 1; c < g.Cols(); ++c) {
                const QString text = g.TextMatrix(r, c);
                if (text.isEmpty())
                    continue;
                const GridWindow::Column* column = table.At(c);
                if (column && column->kind == GridWindow::Kind::Money)
                    rows[size_t(r)].push_back({c, {}, Number_Input::Money_Of(text)});
                else
                    rows[size_t(r)].push_back({c, text, std::nullopt});
            }
        editor.vsFlexGrid1->SetRows(1);   // nothing to store at closing
        editor.Unload();
    }
};

// The editor's round without its database work: the window opened on a
// master with no lines; the 8,000 lines written into its grid, each price
// as its text; the same edits; every stored column of every line read as the
// save reads it, each price's text read back as its amount; the grid emptied
// and the window closed. The editor's round is this, its reading and writing
// of the rows and what its data layer adds.
[[gnu::noinline]] double Window_Cycle(int n, const Shown_Lines& lines)
{
    EditMast1 editor;
    editor.resize(1200, 700);
    const auto t0 = std::chrono::steady_clock::now();
    Mast_TBL = Empty_Master;
    editor.Show();
    ob::grid::FlexGrid& g = *editor.vsFlexGrid1;
    for (int r = 1; r <= Lines; ++r)
        for (const Shown_Lines::Cell& cell : lines.rows[size_t(r)])
            g.SetTextMatrix(r, cell.col, cell.money ? ob::rt::NumText(*cell.money) : cell.text);
    Edit_Every_Line(g, n);
    qint64 read = 0;
    const std::vector<const GridWindow::Column*> saved = MastColumns::Edit_Table(false).Saved_Columns();
    for (int r = 1; r <= Lines; ++r)
        for (const GridWindow::Column* c : saved) {
            const QString text = g.TextMatrix(r, c->col);
            if (c->kind == GridWindow::Kind::Money)
                read += Number_Input::Read(text, Number_Input::Range::Money).money.scaled();
            else
                read += text.size();
        }
    benchmark::DoNotOptimize(read);
    g.SetRows(1);
    editor.Unload();
    return seconds(t0);
}

// Alternating rounds of a program side and the anchor, from round first + 1
// on. round(n) runs the program side's round n and returns its seconds;
// stored(n) says whether it left what it should have (always true for a side
// that stores nothing). counter names the program side's median in ms.
void Alternate(benchmark::State& state, int first, const char* counter, const std::function<double(int)>& round,
               const std::function<bool(int)>& stored)
{
    data();
    bench::Rounds rounds;
    int n = first;
    for (auto _ : state) {
        ++n;
        const double program = round(n);
        if (!stored(n)) {
            state.SkipWithError("the editor did not store every line");
            return;
        }
        const double plain = Plain_Cycle(n);
        if (!Stored([n](int r) { return Plain_Value(n, r); })) {
            state.SkipWithError("the anchor did not store every line");
            return;
        }
        rounds.Add(program, plain);
        state.SetIterationTime(program);
    }
    state.counters[counter] = bench::Rounds::Median(rounds.program) * 1000;
    rounds.Report(state, "plain_sqlite");
}

void BM_EditMast1_OpenEditSave_8000Lines(benchmark::State& state)
{
    Alternate(state, 0, "editor_ms", Editor_Cycle,
              [](int n) { return Stored([n](int r) { return Editor_Value(n, r); }); });
}
BENCHMARK(BM_EditMast1_OpenEditSave_8000Lines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The window-alone rounds against the same anchor: the share of the
// anchor's time the editor spends on its window, its grid and the prices'
// texts, whatever its data handling costs.
void BM_EditMast1_WindowAlone_8000Lines(benchmark::State& state)
{
    data();
    static const Shown_Lines lines;
    Alternate(state, 100, "window_ms", [](int n) { return Window_Cycle(n, lines); }, [](int) { return true; });
}
BENCHMARK(BM_EditMast1_WindowAlone_8000Lines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace
