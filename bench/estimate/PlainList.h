// The plain-SQLite anchor of the estimate list's refill, for the benchmarks
// that list estimates.
#pragma once

#include "SeleM1Columns.h"

#include "../common/PlainSqlite.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

namespace plainlist {

// The plain-SQLite listing: the list query's rows in number order, each
// shown field turned into the text its cell gets (numbers as digits, the
// key always, 工事NO when above 0, texts when not empty) and a row number,
// stored in a table of cells (kept between listings, as the grid is, so
// that its memory is not fetched from the system again every time).
inline size_t Plain_List(sqlite3* db, std::vector<QString>& cells)
{
    using namespace SeleM1Columns;
    sqlite3_stmt* st = plainsqlite::prepare(db,
        "SELECT 積算1.見積NO, 積算1.工事NO, 積算1.見積作成日, 積算1.工事名称, 積算1.現場地番, 顧客.会社名, "
        "顧客.顧客名, 顧客.住所, 顧客.電話, 積算1.工事概要 "
        "FROM 積算1 LEFT JOIN 顧客 ON 積算1.顧客NO1 = 顧客.顧客NO ORDER BY 積算1.見積NO");
    cells.clear();
    int rc;
    int row = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++row;
        cells.resize(size_t(row + 1) * Cols);
        QString* cell = cells.data() + size_t(row) * Cols;
        cell[0] = QString::number(row);
        cell[Col_Mitumori_No] = QString::number(sqlite3_column_int64(st, 0));
        if (sqlite3_column_type(st, 1) != SQLITE_NULL && sqlite3_column_int64(st, 1) > 0)
            cell[Col_Kouji_No] = QString::number(sqlite3_column_int64(st, 1));
        for (int c = Col_Sakusei_Bi; c < Cols; ++c) {
            const int i = c - 1;
            const int bytes = sqlite3_column_bytes(st, i);
            if (bytes > 0)
                cell[c] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), bytes);
        }
    }
    if (rc != SQLITE_DONE)
        plainsqlite::fail(db, rc, "step (list)");
    plainsqlite::check(db, sqlite3_finalize(st), "finalize");
    benchmark::DoNotOptimize(cells.data());
    return size_t(row);
}

} // namespace plainlist
