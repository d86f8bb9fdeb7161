// The worksheet of the whole estimate ("data_all"), 7,980 detail lines in
// two levels: from the window laid out to the lines and their subtotal
// written and the window painted, as a ratio to plain SQLite reading the
// same fields of the same lines into a QTableView over the plainest model of
// texts, the view then painted. Program and anchor alternate in every
// iteration; both windows are shown.
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Main003.h"
#include "Main003Columns.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../common/OpenWindows.h"
#include "../common/EstimateFiles.h"
#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"
#include "../common/TextRows.h"

namespace {

using namespace Declare1;
using bench::Clock;
using bench::Seconds;

constexpr int Heads = 420, Below = 18; // 420 + 420 * 18 = 7,980 lines

// Built on the first call and never deleted. QApplication keeps references to argc and argv, so
// all three live in statics that outlast this call.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_main003";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct Estimate {
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    benchsupport::Open_Windows windows;
    sqlite3* plain = nullptr;

    Estimate()
    {
        App();
        benchsupport::Make_Estimate_Files(dir.path());
        sqlite3* db = plainsqlite::open(DB_Sekisan_Path);
        // The three numbers fill %1 = 420 heads, %2 = 7,560 lines below them and %3 = 18 lines per
        // head. Lines below take the IDs after the heads, and integer division finds their head: i
        // = 18 gives ID 438, path 0_1, sort number 18; i = 19 gives ID 439, path 0_2, sort number
        // 1. One transaction spares SQLite a commit per statement.
        const QByteArray sql = QStringLiteral(
            "BEGIN;"
            "INSERT INTO 積算1 (見積NO) VALUES (1);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, "
            "利益率, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益, 分類_1, 分類_2, 分類_3, グループ, 備考) "
            "SELECT i, 1, '0', 1, 1, i, '工事' || i, '規格' || i, '式', 1, 0, 400000, 20, 0, 500000, 100000, 0, "
            "380000, 24, 120000, 0, 0, 0, 0, '' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
            "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, 子, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, "
            "利益率, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益, 分類_1, 分類_2, 分類_3, グループ, 備考) "
            "SELECT %1 + i, 1, '0_' || ((i - 1) / %3 + 1), 2, 0, (i - 1) % %3 + 1, '部材' || i, '規格' || i, 'm', 2, "
            "10000, 20000, 20, 12500, 25000, 5000, 9500, 19000, 24, 6000, i % 7, i % 5, 0, 0, '備考' || i FROM n;"
            "COMMIT;")
                                   .arg(Heads)
                                   .arg(Heads * Below)
                                   .arg(Below)
                                   .toUtf8();
        plainsqlite::exec(db, sql.constData());
        // sqlite3_close answers SQLITE_BUSY while a statement is still open, so its result is
        // checked too.
        plainsqlite::check(db, sqlite3_close(db), "close");
        MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "1", "0"};
        File1::DB_Open_RTN();
        // The number of the estimate inserted above; it is set before the two open calls that
        // follow.
        Mitumori_No = 1;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        Main001_FLG = 1;
        // The anchor's own connection stays open for the whole run, so opening it is not part of
        // any timed span.
        plain = plainsqlite::open(DB_Sekisan_Path);
    }
};

// The anchor: the fields the worksheet loads, by plain SQLite, as texts
// into the rows of the plain view, in the order of the estimate's lines.
struct Plain_View {
    const GridWindow::Column_Table& table = Main003Columns::Table(false);
    benchsupport::Text_Rows model{Main003Columns::Sheet_Of(false).cols};
    QTableView view;
    QByteArray sql;

    Plain_View()
    {
        QStringList fields;
        // The select list follows Loaded_Columns, and Fill walks the same list again: result
        // column k belongs to loaded[k]. Both must keep using the same order.
        for (const GridWindow::Column* c : table.Loaded_Columns())
            fields << c->field;
        sql = ("SELECT " + fields.join(u',') + " FROM 積算2 WHERE 見積NO = 1 ORDER BY 階層, ソートNO").toUtf8();
        view.setModel(&model);
        view.resize(1280, 700);
        // Shown once here, so that Fill pays only for reading, resetting the model and painting.
        view.show();
    }

    // Collects the rows first and hands them to the model in a single Reset, then lets the events
    // run so that the repaint falls inside the caller's timing. The statement is prepared anew on
    // each call and counts as well. Answers the number of rows read.
    size_t Fill(sqlite3* db)
    {
        sqlite3_stmt* st = plainsqlite::prepare(db, sql.constData());
        const std::vector<const GridWindow::Column*> loaded = table.Loaded_Columns();
        std::vector<benchsupport::Text_Rows::Row> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The row is as wide as the model; columns that are not loaded keep their null text.
            benchsupport::Text_Rows::Row row(size_t(model.columnCount()));
            // SQLite's text pointer holds only until the next step or finalize, so fromUtf8 copies
            // it at once. A NULL field gives a null pointer with length 0 and becomes a null
            // string.
            for (size_t k = 0; k < loaded.size(); ++k)
                row[size_t(loaded[k]->col)] = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(st, int(k))), sqlite3_column_bytes(st, int(k)));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        // Counted before the move, which leaves the vector without a dependable size.
        const size_t n = rows.size();
        model.Reset(std::move(rows));
        QApplication::processEvents();
        return n;
    }
};

void BM_WorksheetOfWholeEstimate(benchmark::State& state)
{
    // Both statics are built before the timed loop and reused if the function is called again.
    // Estimate must come first: its constructor creates the QApplication, which has to exist
    // before Plain_View builds a widget.
    static Estimate* e = new Estimate;
    static Plain_View* plain = new Plain_View;
    double programSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        Work_Mode = QStringLiteral("sekisan");
        auto* w = new Main003;
        w->resize(1280, 700);
        w->Show();
        // Flushes the showing of the empty window, so p0 starts with that work done.
        QApplication::processEvents();
        const auto p0 = Clock::now();
        w->Form_Load2(QStringLiteral("data_all"));
        // The painting caused by the load must happen before p1 to be counted.
        QApplication::processEvents();
        const auto p1 = Clock::now();
        const size_t lines = plain->Fill(e->plain);
        const auto a1 = Clock::now();
        // Row 420 + 7,560 + 2 = 7,982 must carry the subtotal's label. It is read after the last
        // clock reading, and before the window that owns the grid is deleted.
        const bool whole = w->vsFlexGrid1->TextMatrix(Heads + Heads * Below + 2, 3) == Main003Columns::Subtotal_Label;
        w->Unload();
        delete w;
        // Clears the events left by closing the window, so they do not fall into the next
        // iteration's spans.
        QApplication::processEvents();
        // SkipWithError does not leave the function by itself; the return also keeps the counter
        // and ratio from being set on incomplete sums.
        if (!whole || lines != size_t(Heads + Heads * Below)) {
            state.SkipWithError("the worksheet does not hold every line");
            return;
        }
        programSeconds += Seconds(p0, p1);
        anchorSeconds += Seconds(p1, a1);
        // Only the program's span is reported as iteration time; this call is what UseManualTime
        // below relies on.
        state.SetIterationTime(Seconds(p0, p1));
    }
    // Mean per iteration: 0.5 s summed over 5 iterations gives 100 ms.
    state.counters["plain_sqlite_view_ms"] = anchorSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "plain_sqlite_view", programSeconds, anchorSeconds);
}
BENCHMARK(BM_WorksheetOfWholeEstimate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
