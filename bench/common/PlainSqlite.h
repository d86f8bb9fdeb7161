// Plain SQLite for the anchors of the benchmarks: a connection opened with
// exactly the settings of the program's own (platform/dao/Database.cpp:
// read-write, no mutex, extended result codes, double-quoted strings off,
// a 2 s busy timeout, a 64 MiB page cache, the rollback journal), and calls
// whose failure stops the run at once instead of timing work that did not
// happen.
#pragma once

#include <QFile>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace plainsqlite {

[[noreturn]] inline void fail(sqlite3* db, int rc, const char* what)
{
    std::fprintf(stderr, "sqlite: %s failed (%d): %s\n", what, rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::abort();
}

inline void check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(db, rc, what);
}

// Opens an existing database as the program does.
inline sqlite3* open(const QString& path, bool create = false)
{
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK)
        fail(db, rc, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, 2000);
    check(db, sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr), "cache size");
    if (create)
        check(db, sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA application_id = 1329746757", nullptr,
                               nullptr, nullptr),
              "journal mode");
    return db;
}

inline void exec(sqlite3* db, const char* sql)
{
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: exec failed (%d): %s\n  in: %.200s\n", rc, msg ? msg : "", sql);
        std::abort();
    }
}

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), "prepare");
    return st;
}

// One step of a statement that returns no row; then ready for the next binds.
inline void stepDone(sqlite3* db, sqlite3_stmt* st)
{
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        fail(db, rc, "step");
    check(db, sqlite3_reset(st), "reset");
}

inline void bindCheck(sqlite3* db, int rc)
{
    check(db, rc, "bind");
}

// Steps a prepared statement to its end, every field of every row copied
// into `values` as a QVariant (integers, doubles, texts, blobs, nulls), as a
// recordset holds its rows; returns the rows read.
inline size_t readRows(sqlite3* db, sqlite3_stmt* st, std::vector<QVariant>& values)
{
    const int n = sqlite3_column_count(st);
    size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: values.emplace_back(qlonglong(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT:
                values.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                      sqlite3_column_bytes(st, c)));
                break;
            case SQLITE_BLOB:
                values.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                               sqlite3_column_bytes(st, c)));
                break;
            default: values.emplace_back(); break;
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE)
        fail(db, rc, "read rows");
    return rows;
}

} // namespace plainsqlite
