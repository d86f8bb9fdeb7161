// The plain-SQLite anchor of a level save where nothing changed: what such a
// save must find out, done the plainest way. On a connection opened as the
// program's, the level's lines are read in their order and every stored
// field of a line is compared with its cell in a plain table of the grid's
// cells (a text as text, a number and an amount parsed from the cell's
// digits, a check box as 0 or 1), the sort number with the row and the group
// with the level's; the rows behind the lines must hold nothing. Nothing
// differs, so nothing is written.
#pragma once

#include "ColumnTable.h"
#include "grid/FlexGrid.h"

#include "../common/PlainSqlite.h"

#include <QString>
#include <QStringView>
#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace plainlevel {

// A cell's amount in ten-thousandths: digits with an optional sign and at
// most four decimals; nothing for any other text. An empty cell is 0.
inline std::optional<qint64> Amount(QStringView t)
{
    qsizetype i = 0;
    const bool minus = !t.isEmpty() && t[0] == u'-';
    i += minus ? 1 : 0;
    qint64 whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++digits)
        whole = whole * 10 + (t[i].unicode() - u'0');
    qint64 frac = 0;
    int places = 0;
    if (i < t.size() && t[i] == u'.')
        for (++i; i < t.size() && places < 4 && t[i] >= u'0' && t[i] <= u'9'; ++i, ++places)
            frac = frac * 10 + (t[i].unicode() - u'0');
    if (i != t.size() || (digits == 0 && places == 0 && !t.isEmpty()))
        return std::nullopt;
    for (int p = places; p < 4; ++p)
        frac *= 10;
    const qint64 v = whole * 10000 + frac;
    return minus ? -v : v;
}

// A cell's number; nothing for a text that is not one. An empty cell is 0.
inline std::optional<double> Number(QStringView t)
{
    if (t.isEmpty())
        return 0.0;
    char buf[40];
    if (t.size() >= qsizetype(sizeof buf))
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].unicode() > 0x7f)
            return std::nullopt;
        buf[i] = char(t[i].unicode());
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + t.size(), v);
    if (ec != std::errc() || end != buf + t.size())
        return std::nullopt;
    return v;
}

class Level_Check {
public:
    // The level of `table` at 見積NO, 階層パス and 階層, compared with the
    // cells of `grid` as they stand now (copied into the plain table).
    Level_Check(const QString& dbPath, const char* table, const GridWindow::Column_Table& columns,
                const std::vector<int>& emptyColumns, int mitumoriNo, const QString& path, int kaisou,
                const ob::grid::FlexGrid& grid)
        : m_empty(emptyColumns), m_path(path.toUtf8())
    {
        QByteArray sql = "SELECT ";
        for (const GridWindow::Column* c : columns.Saved_Columns()) {
            sql += c->field.toUtf8() + ", ";
            const char kind = c->kind == GridWindow::Kind::Number  ? 'd'
                              : c->kind == GridWindow::Kind::Money ? 'm'
                              : c->kind == GridWindow::Kind::Check ? 'c'
                                                                   : 't';
            m_fields.push_back({c->col, kind});
        }
        sql += QByteArray("ソートNO, グループ FROM ") + table
               + " WHERE 見積NO = ?1 AND 階層パス = ?2 AND 階層 = ?3 ORDER BY ソートNO, rowid";
        m_db = plainsqlite::open(dbPath);
        m_lines = plainsqlite::prepare(m_db, sql.constData());
        m_no = mitumoriNo;
        m_kaisou = kaisou;
        m_cols = grid.Cols();
        m_rows = grid.Rows();
        m_cells.reserve(size_t(m_rows * m_cols));
        m_checks.reserve(size_t(m_rows * m_cols));
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c) {
                m_cells.push_back(grid.TextMatrix(r, c));
                m_checks.push_back(grid.CellCheckedAt(r, c) == ob::grid::Check::Checked ? 1 : 0);
            }
    }
    ~Level_Check()
    {
        sqlite3_finalize(m_lines);
        plainsqlite::check(m_db, sqlite3_close(m_db), "close");
    }
    Level_Check(const Level_Check&) = delete;
    Level_Check& operator=(const Level_Check&) = delete;

    // Reads the level and compares it: the lines read, or -1 when a line or
    // a row behind them differs from what is stored.
    int run(int group = 0)
    {
        using plainsqlite::bindCheck;
        bindCheck(m_db, sqlite3_bind_int(m_lines, 1, m_no));
        bindCheck(m_db, sqlite3_bind_text(m_lines, 2, m_path.constData(), int(m_path.size()), SQLITE_STATIC));
        bindCheck(m_db, sqlite3_bind_int(m_lines, 3, m_kaisou));
        const int n = int(m_fields.size());
        int r = 0, rc;
        bool same = true;
        while (same && (rc = sqlite3_step(m_lines)) == SQLITE_ROW) {
            ++r;
            same = r < m_rows && !emptyRow(r) && sqlite3_column_int64(m_lines, n) == r
                   && sqlite3_column_int64(m_lines, n + 1) == group;
            for (int i = 0; same && i < n; ++i)
                same = sameField(r, i);
        }
        if (same && rc != SQLITE_DONE)
            plainsqlite::fail(m_db, rc, "read lines");
        plainsqlite::check(m_db, sqlite3_reset(m_lines), "reset");
        for (int row = r + 1; same && row < m_rows; ++row)
            same = cell(row, 1).isEmpty() && emptyRow(row);
        return same ? r : -1;
    }

private:
    struct Field {
        int col;
        char kind;   // 't' text, 'd' double, 'm' money, 'c' check box
    };

    const QString& cell(int r, int c) const { return m_cells[size_t(r * m_cols + c)]; }

    bool emptyRow(int r) const
    {
        for (int c : m_empty)
            if (!cell(r, c).isEmpty())
                return false;
        return true;
    }

    bool sameField(int r, int i) const
    {
        const Field& f = m_fields[size_t(i)];
        const int type = sqlite3_column_type(m_lines, i);
        if (type == SQLITE_NULL)
            return false;
        switch (f.kind) {
        case 't': {
            const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(m_lines, i));
            return cell(r, f.col) == QStringView(text, sqlite3_column_bytes16(m_lines, i) / 2);
        }
        case 'd': {
            const std::optional<double> v = Number(cell(r, f.col));
            return v && *v == sqlite3_column_double(m_lines, i);
        }
        case 'm': {
            const std::optional<qint64> v = Amount(cell(r, f.col));
            return v && *v == sqlite3_column_int64(m_lines, i);
        }
        case 'c': return sqlite3_column_int64(m_lines, i) == m_checks[size_t(r * m_cols + f.col)];
        }
        return false;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_lines = nullptr;
    std::vector<Field> m_fields;
    std::vector<int> m_empty;
    QByteArray m_path;
    int m_no = 0, m_kaisou = 0, m_rows = 0, m_cols = 0;
    std::vector<QString> m_cells;
    std::vector<char> m_checks;
};

} // namespace plainlevel
