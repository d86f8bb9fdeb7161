// The sole use of a database file: refused while anyone holds one of the
// engine's locks on it or a journal lies beside it, and while held it keeps
// every engine connection out.
#include "dao/Dao.h"
#include "dao/FileClaim.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <sqlite3.h>

namespace {

class Claim : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString db = dir.filePath("a.mdb");
    void SetUp() override
    {
        ob::dao::Database d = ob::dao::Database::create(db);
        d.execute("CREATE TABLE t (x INTEGER)");
        d.close();
    }
    // A connection of the engine that begins `sql`; null when it cannot.
    sqlite3* Begin(const char* sql)
    {
        sqlite3* c = nullptr;
        sqlite3_open(db.toUtf8().constData(), &c);
        if (sqlite3_exec(c, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(c);
            return nullptr;
        }
        return c;
    }
    static void End(sqlite3* c)
    {
        sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(c);
    }
};

TEST_F(Claim, RefusedWhileTheEngineHoldsAnyLock)
{
    for (const char* sql : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE", "BEGIN; SELECT COUNT(*) FROM t"}) {
        SCOPED_TRACE(sql);
        sqlite3* other = Begin(sql);
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(ob::dao::inUseElsewhere(db));
        End(other);
        EXPECT_FALSE(ob::dao::inUseElsewhere(db));
    }
}

TEST_F(Claim, RefusedWhileAJournalLiesBeside)
{
    for (const char* suffix : {"-journal", "-wal"}) {
        SCOPED_TRACE(suffix);
        QFile j(db + suffix);
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7");   // a journal's first bytes
        j.close();
        EXPECT_FALSE(ob::dao::FileClaim::take(db).held());
        ASSERT_TRUE(QFile::remove(db + suffix));
        EXPECT_TRUE(ob::dao::FileClaim::take(db).held());
    }
}

// An empty or zeroed journal that nobody's lock covers was left by a run
// killed as it began or ended a write: it does not keep the file claimed
// for ever.
TEST_F(Claim, AJournalLeftByAnEndedRunIsPassedOver)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray(512, '\0')}) {
        SCOPED_TRACE(bytes.size());
        QFile j(db + "-journal");
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(bytes);
        j.close();
        EXPECT_TRUE(ob::dao::FileClaim::take(db).held());
    }
}

TEST_F(Claim, WhileHeldNobodyStartsAndAfterwardsAllMay)
{
    {
        const ob::dao::FileClaim claim = ob::dao::FileClaim::take(db);
        ASSERT_TRUE(claim.held());
        EXPECT_FALSE(ob::dao::FileClaim::take(db).held());   // a second claim
        for (const char* sql : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE", "BEGIN; SELECT COUNT(*) FROM t"})
            EXPECT_EQ(Begin(sql), nullptr) << sql;
        // Reading the file's bytes meanwhile does not end the claim.
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        f.readAll();
        f.close();
        EXPECT_EQ(Begin("BEGIN EXCLUSIVE"), nullptr);
    }
    sqlite3* c = Begin("BEGIN EXCLUSIVE");
    EXPECT_NE(c, nullptr);
    End(c);
    // A missing file is nobody's.
    EXPECT_TRUE(ob::dao::FileClaim::take(dir.filePath("none.mdb")).held());
}

// A claim for a copy: others may go on reading, nobody begins to write.
TEST_F(Claim, AClaimToReadLetsOthersReadOnly)
{
    sqlite3* reader = Begin("BEGIN; SELECT COUNT(*) FROM t");
    ASSERT_NE(reader, nullptr);
    {
        const ob::dao::FileClaim claim = ob::dao::FileClaim::take(db, ob::dao::FileClaim::Use::Read);
        EXPECT_TRUE(claim.held());
        sqlite3* second = Begin("BEGIN; SELECT COUNT(*) FROM t");
        EXPECT_NE(second, nullptr);
        End(second);
        EXPECT_EQ(Begin("BEGIN IMMEDIATE"), nullptr);
    }
    End(reader);
    sqlite3* writer = Begin("BEGIN IMMEDIATE");
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(ob::dao::FileClaim::take(db, ob::dao::FileClaim::Use::Read).held());
    End(writer);
}

} // namespace

namespace {

// A database another connection holds: the layer's error names the file and
// the cause in the user's words, as a message shows it.
TEST_F(Claim, AWriteThatMeetsAnotherProgramsLockNamesTheFile)
{
    sqlite3* other = Begin("BEGIN EXCLUSIVE");
    ASSERT_NE(other, nullptr);
    try {
        ob::dao::Database held = ob::dao::Database::open(db);
        held.execute("DELETE FROM t");
        ADD_FAILURE() << "no error";
    } catch (const ob::dao::DaoError& e) {
        EXPECT_EQ(e.number(), ob::dao::err::Locked);
        EXPECT_EQ(e.description(), QStringLiteral("a.mdb は他のプログラムで使用中です。"));
    }
    End(other);
}

// What the layer looks up about a table (its stored name, whether it is
// there) under another program's lock is told as that lock, never as a
// table that is missing.
TEST_F(Claim, ALookUpThatMeetsAnotherProgramsLockIsNoMissingTable)
{
    ob::dao::Database held = ob::dao::Database::open(db);
    sqlite3* other = Begin("BEGIN EXCLUSIVE");
    ASSERT_NE(other, nullptr);
    const std::function<void()> lookUps[] = {
        [&] { held.openRecordset("t"); },
        [&] { held.hasTable("t"); },
    };
    for (const auto& lookUp : lookUps) {
        try {
            lookUp();
            ADD_FAILURE() << "no error";
        } catch (const ob::dao::DaoError& e) {
            EXPECT_EQ(e.number(), ob::dao::err::Locked) << e.description().toStdString();
            EXPECT_EQ(e.description(), QStringLiteral("a.mdb は他のプログラムで使用中です。"));
        }
    }
    End(other);
    EXPECT_TRUE(held.hasTable("t"));
    EXPECT_NO_THROW(held.openRecordset("t"));
}

} // namespace
