// The plain anchor of a level save where nothing changed: what such a save
// must find out, done the plainest way. As the program keeps the level it
// loaded in memory, so does the anchor: the level's lines are read once, in
// their order, on a connection opened as the program's, into a plain copy
// (untimed, as the program's load is). Each run compares every stored field
// of a line in that copy with its cell in a plain table of the grid's cells
// (a text as text, a number and an amount parsed from the cell's digits, a
// check box as 0 or 1), the sort number with the row and the group with the
// level's; the rows behind the lines must hold nothing. Nothing differs, so
// nothing is written.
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
        : m_empty(emptyColumns)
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
        m_cols = grid.Cols();
        m_rows = grid.Rows();
        m_cells.reserve(size_t(m_rows * m_cols));
        m_checks.reserve(size_t(m_rows * m_cols));
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c) {
                m_cells.push_back(grid.TextMatrix(r, c));
                m_checks.push_back(grid.CellCheckedAt(r, c) == ob::grid::Check::Checked ? 1 : 0);
            }
        read(dbPath, sql, mitumoriNo, path.toUtf8(), kaisou);
    }
    Level_Check(const Level_Check&) = delete;
    Level_Check& operator=(const Level_Check&) = delete;

    // Compares the level's copy with the cells: the lines compared, or -1
    // when a line or a row behind them differs from what is stored.
    int run(int group = 0) const
    {
        const size_t n = m_fields.size();
        int r = 0;
        bool same = true;
        for (const Line& line : m_lines) {
            if (!same)
                break;
            ++r;
            same = r < m_rows && !emptyRow(r) && line.sort == r && line.group == group;
            for (size_t i = 0; same && i < n; ++i)
                same = sameField(r, m_fields[i], line.values[i]);
        }
        for (int row = r + 1; same && row < m_rows; ++row)
            same = cell(row, 1).isEmpty() && emptyRow(row);
        return same ? r : -1;
    }

private:
    struct Field {
        int col;
        char kind;   // 't' text, 'd' double, 'm' money, 'c' check box
    };
    // A stored field as read: null, or its text, number or integer.
    struct Value {
        bool null = true;
        QString text;
        double number = 0;
        qint64 integer = 0;
    };
    struct Line {
        std::vector<Value> values;
        qint64 sort = 0, group = 0;
    };

    void read(const QString& dbPath, const QByteArray& sql, int mitumoriNo, const QByteArray& path, int kaisou)
    {
        using plainsqlite::bindCheck;
        sqlite3* db = plainsqlite::open(dbPath);
        sqlite3_stmt* st = plainsqlite::prepare(db, sql.constData());
        bindCheck(db, sqlite3_bind_int(st, 1, mitumoriNo));
        bindCheck(db, sqlite3_bind_text(st, 2, path.constData(), int(path.size()), SQLITE_STATIC));
        bindCheck(db, sqlite3_bind_int(st, 3, kaisou));
        const int n = int(m_fields.size());
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Line line;
            line.values.resize(size_t(n));
            for (int i = 0; i < n; ++i) {
                Value& v = line.values[size_t(i)];
                v.null = sqlite3_column_type(st, i) == SQLITE_NULL;
                switch (m_fields[size_t(i)].kind) {
                case 't': {
                    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st, i));
                    v.text = QString(reinterpret_cast<const QChar*>(text), sqlite3_column_bytes16(st, i) / 2);
                    break;
                }
                case 'd': v.number = sqlite3_column_double(st, i); break;
                default: v.integer = sqlite3_column_int64(st, i); break;
                }
            }
            line.sort = sqlite3_column_int64(st, n);
            line.group = sqlite3_column_int64(st, n + 1);
            m_lines.push_back(std::move(line));
        }
        if (rc != SQLITE_DONE)
            plainsqlite::fail(db, rc, "read lines");
        sqlite3_finalize(st);
        plainsqlite::check(db, sqlite3_close(db), "close");
    }

    const QString& cell(int r, int c) const { return m_cells[size_t(r * m_cols + c)]; }

    bool emptyRow(int r) const
    {
        for (int c : m_empty)
            if (!cell(r, c).isEmpty())
                return false;
        return true;
    }

    bool sameField(int r, const Field& f, const Value& v) const
    {
        if (v.null)
            return false;
        switch (f.kind) {
        case 't': return cell(r, f.col) == v.text;
        case 'd': {
            const std::optional<double> d = Number(cell(r, f.col));
            return d && *d == v.number;
        }
        case 'm': {
            const std::optional<qint64> m = Amount(cell(r, f.col));
            return m && *m == v.integer;
        }
        case 'c': return v.integer == m_checks[size_t(r * m_cols + f.col)];
        }
        return false;
    }

    std::vector<Field> m_fields;
    std::vector<int> m_empty;
    std::vector<Line> m_lines;
    int m_rows = 0, m_cols = 0;
    std::vector<QString> m_cells;
    std::vector<char> m_checks;
};

} // namespace plainlevel
