// Inner state shared by the handles of the database layer.
#pragma once

#include "dao/Dao.h"
#include "dao/JetSql.h"

#include <QHash>

#include <sqlite3.h>

namespace ob::dao::detail {

[[noreturn]] void raise(int number, const QString& description);
// Maps an SQLite failure to the error numbers of this layer.
[[noreturn]] void raiseSqlite(sqlite3* db, int rc, const QString& context = {});

void bindValue(sqlite3* db, sqlite3_stmt* st, int index, const QVariant& v);
QVariant columnValue(sqlite3_stmt* st, int col);

// Resets a cached statement when it goes out of use.
struct StmtUse {
    sqlite3_stmt* st;
    ~StmtUse()
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

struct DbCore {
    sqlite3* db = nullptr;
    QString path;
    QHash<QString, sqlite3_stmt*> stmts;
    QHash<QString, quint64> gens;  // per table, case-folded
    quint64 counter = 1;
    int transDepth = 0;

    ~DbCore() { closeDb(); }
    void closeDb();
    void ensureOpen() const;
    sqlite3_stmt* prepare(const QString& sql);
    // Runs a statement with bound values; returns the number of changed rows.
    int run(const QString& sql, const std::vector<QVariant>& binds = {});
    void exec(const QString& sql);

    quint64 floor = 0;  // every table is at least this generation

    quint64 gen(const QString& table) const { return std::max(gens.value(table.toCaseFolded(), 0), floor); }
    void bump(const QString& table) { gens[table.toCaseFolded()] = ++counter; }
    void bumpAll();

    QString tableName(const QString& name);  // stored spelling, or empty
    std::optional<QString> querySql(const QString& name);
    std::vector<FieldDef> tableFields(const QString& table);
    jet::QueryLookup lookup();
};

struct Row {
    std::vector<QVariant> v;
    qint64 rowid = 0;
    quint64 stamp = 0;
    bool deleted = false;
};

struct RsCore {
    std::shared_ptr<DbCore> db;
    bool open = true;
    jet::Translated q;
    std::vector<QVariant> paramValues;
    QString sort;
    std::vector<FieldDef> cols;
    QHash<QString, int> colIndex;  // case-folded
    int pkCol = -1;
    std::vector<Row> rows;
    int pos = -1;
    int live = 0;
    bool noMatch = false;
    Recordset::EditMode mode = Recordset::EditMode::None;
    std::vector<QVariant> buf;
    std::vector<char> dirty;
    quint64 allValidAt = 0;
    qint64 newRowid = 0;

    void load();
    void ensureOpen() const;
    bool fresh(const Row& r) const;
    // Reads the row again when another recordset has written to the table.
    // Returns false when the row no longer exists.
    bool refresh(Row& r);
    Row& current();
    const QVariant& valueAt(int col);
    int findFrom(int start, int step, int col, const QVariant& v);
    QString rowSql() const;
    void afterOwnWrite(quint64 before);
};

}  // namespace ob::dao::detail
