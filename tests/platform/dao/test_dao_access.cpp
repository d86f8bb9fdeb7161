// A database that cannot be written is told apart from a damaged one and is
// not opened at all; checked as an ordinary user, for whom permissions hold.
#include "dao/Dao.h"

#include "../../support/ordinary_user.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ob::dao::Database;
using ob::dao::DaoError;
using ob::dao::WriteAccess;

// An unopenable file gives an empty array rather than a failure, so the callers compare digests
// without an error path of their own.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) : QByteArray();
}

// Write permission is withheld from group and others only; the owner keeps it in all four sets, so
// the account that builds the case can still change the folder afterwards. As octal modes this one
// is 0755 and OpenFolder 0777, while the file sets are 0644 and 0666.
constexpr auto ReadOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr auto OpenFolder = ReadOnlyFolder | QFile::WriteGroup | QFile::WriteOther;
constexpr auto ReadOnlyFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr auto OpenFile = ReadOnlyFile | QFile::WriteGroup | QFile::WriteOther;

TEST(DaoAccess, UnwritableFileOrFolderIsErrorSeventyAndNothingIsWritten)
{
    struct Case {
        const char* what;
        QFile::Permissions folder, file;
        WriteAccess access;
    };
    const Case cases[] = {
        {"read-only file", OpenFolder, ReadOnlyFile, WriteAccess::FileReadOnly},
        {"read-only folder", ReadOnlyFolder, OpenFile, WriteAccess::FolderReadOnly},
        {"both read-only", ReadOnlyFolder, ReadOnlyFile, WriteAccess::FileReadOnly},
        {"writable", OpenFolder, OpenFile, WriteAccess::Writable},
    };
    // Each case gets a temporary folder of its own, so neither permissions nor tables carry over
    // from the case before.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("OBSekisan10.mdb"));
        {
            // The inner block destroys the Database before the permissions change and the digest
            // is taken, so the setup's own connection is out of the way by then.
            Database db = Database::create(path);
            db.execute(QStringLiteral("CREATE TABLE [積算1] ([見積NO] COUNTER)"));
        }
        ASSERT_TRUE(QFile::setPermissions(path, c.file));
        ASSERT_TRUE(QFile::setPermissions(dir.path(), c.folder));
        const QByteArray before = Digest(path);
        // The lambda returns one verdict instead of using EXPECT inside; Run hands it back
        // wrapped, and an empty result means there was no account to run it as.
        const auto answered = ordinary_user::Run([&] {
            if (ob::dao::writeAccess(path) != c.access)
                return false;
            try {
                Database db = Database::open(path);
                // A writable database takes a write.
                db.execute(QStringLiteral("CREATE TABLE [目印] ([ID] COUNTER)"));
                return c.access == WriteAccess::Writable;
            } catch (const DaoError& e) {
                // A refusal counts only with PermissionDenied, and only for a case that should be
                // refused; any other error number makes the verdict false.
                return c.access != WriteAccess::Writable && e.number() == ob::dao::err::PermissionDenied;
            }
        });
        // The folder is opened again before the skip and the checks, so it happens whichever way
        // the iteration ends.
        QFile::setPermissions(dir.path(), OpenFolder);
        if (!answered)
            GTEST_SKIP() << "no ordinary user to check permissions with";
        EXPECT_TRUE(*answered) << c.what;
        if (c.access != WriteAccess::Writable) {
            // The same digest shows that the refused open changed no byte, and the missing journal
            // that no write was even begun beside the file.
            EXPECT_EQ(Digest(path), before) << c.what;
            EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal"))) << c.what;
        }
    }
}

// The file holds 4096 bytes of 'z', which is no database. writeAccess() answers from whether it
// can be written and still says Writable, so the damage comes to light only in open(), under a
// different error number than a refused permission.
TEST(DaoAccess, DamageStaysDamageWhereTheFileCanBeWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mdb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    EXPECT_EQ(ob::dao::writeAccess(path), WriteAccess::Writable);
    try {
        Database::open(path);
        FAIL();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), ob::dao::err::UnrecognizedFormat);
    }
}

} // namespace
