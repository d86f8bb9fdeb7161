// Another program on a database file, for the tests of a file in use: a
// child run of the same test binary ("Holder.Child", which each binary that
// uses it defines by calling Holder_Child) holds the file OB_HOLD_FILE as
// OB_HOLD says, prints "held" and waits to be killed.
//  exclusive  BEGIN EXCLUSIVE
//  spilled    a write too large for its cache, not committed: part of it is
//             already in the file, the old pages in the journal
//  reserved   BEGIN IMMEDIATE (a write begun)
//  shared     a read transaction
#pragma once

#include "../../support/child_run.h"

#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace maintest {

inline void Holder_Child()
{
    const QByteArray file = qgetenv("OB_HOLD_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "run by the tests of a file in use";
    const QByteArray how = qgetenv("OB_HOLD");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const char* sql = how == "exclusive" ? "BEGIN EXCLUSIVE"
                      : how == "reserved" ? "BEGIN IMMEDIATE"
                      : how == "shared"   ? "BEGIN; SELECT COUNT(*) FROM sqlite_master"
                                          : "PRAGMA cache_size = 5; BEGIN; UPDATE 積算1 SET 工事名称 = '書きかけ';"
                                            "CREATE TABLE 大量 (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                            "WHERE i < 3000) INSERT INTO 大量 SELECT randomblob(1000) FROM n";
    char* msg = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    std::puts("held");
    std::fflush(stdout);
    QThread::sleep(600);
}

// Starts the holder on `file`; it holds the file once this returns.
inline std::unique_ptr<ob::testsupport::Child_Run> Hold(const QString& file, const char* how)
{
    auto holder = std::make_unique<ob::testsupport::Child_Run>(
        QStringLiteral("Holder.Child"),
        QMap<QString, QString>{{QStringLiteral("OB_HOLD_FILE"), file}, {QStringLiteral("OB_HOLD"), QString::fromLatin1(how)}});
    EXPECT_TRUE(holder->Wait_For_Line("held"));
    return holder;
}

} // namespace maintest
