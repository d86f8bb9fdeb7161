// SQL run on a database file outside the program's layer, for tests that
// set a file up, or damage it, behind the program's back.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace ob::testsupport {

// Opens `path` (creating it when missing), runs `sql` and closes it; a
// failure fails the test with SQLite's message.
inline void Raw_Sql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    const std::string text = msg ? msg : "";
    sqlite3_free(msg);
    sqlite3_close(db);
    EXPECT_EQ(rc, SQLITE_OK) << text;
}

} // namespace ob::testsupport
