// The frame tests' fresh folders hold the data folder as the build ships
// it, whatever the folder the program runs in holds by now.
#include "FrameTestSupport.h"

#include <QSaveFile>

#include <sqlite3.h>

using namespace frametest;

namespace {

const QString Estimates = QStringLiteral("OBSekisan10.mdb");

int User_Version(const QString& path)
{
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return version;
}

bool Set_User_Version(const QString& path, int version)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
              && sqlite3_exec(db, QByteArray("PRAGMA user_version = " + QByteArray::number(version)).constData(),
                              nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The run folder's estimate database made to differ from the shipped one.
// Only a database that holds nothing of the user's (still the shipped
// bytes) is changed, and it gets those bytes back afterwards; one the user
// has worked in differs already and is left alone.
class Dirty_Run_Folder {
public:
    Dirty_Run_Folder()
    {
        const QByteArray shipped = ReadAll(QStringLiteral(OB_PRISTINE_DATA_DIR "/") + Estimates);
        if (ReadAll(live()) != shipped)
            return;
        m_restore = shipped;
        Set_User_Version(live(), 4711);
    }
    ~Dirty_Run_Folder()
    {
        if (m_restore.isEmpty())
            return;
        QSaveFile f(live());
        if (f.open(QIODevice::WriteOnly)) {
            f.write(m_restore);
            f.commit();
        }
    }
    static QString live() { return QStringLiteral(OB_RUN_DATA_DIR "/") + Estimates; }

private:
    QByteArray m_restore;
};

} // namespace

TEST(FrameDataSource, FreshFolderIsTheShippedOneNotTheRunFolder)
{
    ASSERT_NE(QDir(QStringLiteral(OB_PRISTINE_DATA_DIR)).canonicalPath(),
              QDir(QStringLiteral(OB_RUN_DATA_DIR)).canonicalPath());
    ASSERT_TRUE(QFile::exists(Dirty_Run_Folder::live())) << "build the data target first";
    const QByteArray shipped = ReadAll(QStringLiteral(OB_PRISTINE_DATA_DIR "/") + Estimates);
    ASSERT_FALSE(shipped.isEmpty());
    {
        Dirty_Run_Folder dirty;
        ASSERT_NE(ReadAll(Dirty_Run_Folder::live()), shipped);
        QTemporaryDir fresh;
        Fill_Data_Folder(fresh.path());
        const QString copy = QDir(fresh.path()).filePath(Estimates);
        EXPECT_EQ(ReadAll(copy), shipped);
        EXPECT_EQ(User_Version(copy), 0);
        for (const char* name : {"OBTanka10.mdb", "OBSIni.mdb", "OBTIni.mdb", "MOption.dat", "moka.chm"})
            EXPECT_TRUE(QFile::exists(QDir(fresh.path()).filePath(QString::fromLatin1(name)))) << name;
        EXPECT_FALSE(QDir(fresh.path()).entryList({QStringLiteral("*.v30")}, QDir::Files).isEmpty());
    }
}
