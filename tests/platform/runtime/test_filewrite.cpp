// The program's file writer on a disk that runs full: the old file stays
// byte for byte and the failure is told, however little space is left;
// once there is space the same write gives the whole file.
#include "runtime/errors.h"
#include "runtime/filewrite.h"
#include "runtime/seqfile.h"

#include "small_disk.h"
#include "../../support/ordinary_user.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ob::testsupport::File_Bytes;
using ob::testsupport::Small_Disk;
using ob::testsupport::Write_File;

namespace {

QByteArray Content(char c, int size) { return QByteArray(size, c); }

// Every file of the folder but the filler.
QStringList Files(const Small_Disk& disk)
{
    QStringList names = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("filler"));
    return names;
}

struct Free_Space {
    const char* name;
    qint64 leave;   // bytes left free
};

class FullDisk : public testing::TestWithParam<Free_Space> {};

TEST_P(FullDisk, TheOldFileStaysAndTheFailureIsTold)
{
    Small_Disk disk;
    const QString path = disk.file(QStringLiteral("zeiritu.isu"));
    const QByteArray old = Content('o', 10000);
    Write_File(path, old);
    const QByteArray wanted = Content('n', 20000);
    disk.fill(GetParam().leave);

    QString message;
    EXPECT_EQ(ob::rt::writeFileBytes(path, wanted, &message), ob::rt::ErrDiskFull);
    EXPECT_TRUE(message.startsWith(ob::rt::diskFullText())) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("zeiritu.isu")));
    EXPECT_EQ(File_Bytes(path), old);
    EXPECT_EQ(Files(disk), QStringList{QStringLiteral("zeiritu.isu")});   // no temporary left

    // The text writer is the same writer.
    message.clear();
    EXPECT_FALSE(ob::rt::writeTextFile(path, QString(20000, u'x'), &message));
    EXPECT_TRUE(message.startsWith(ob::rt::diskFullText()));
    EXPECT_EQ(File_Bytes(path), old);

    disk.free();
    EXPECT_EQ(ob::rt::writeFileBytes(path, wanted, &message), 0) << message.toStdString();
    EXPECT_EQ(File_Bytes(path), wanted);
    EXPECT_EQ(Files(disk), QStringList{QStringLiteral("zeiritu.isu")});
}

INSTANTIATE_TEST_SUITE_P(Writer, FullDisk,
                         testing::Values(Free_Space{"NothingFree", 0}, Free_Space{"OnePageFree", 4096},
                                         Free_Space{"TwoPagesFree", 8192}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two files written as one: the second not fitting leaves the first unchanged too.
TEST(FullDiskPair, ASecondFileThatDoesNotFitLeavesBothAsTheyWere)
{
    Small_Disk disk;
    const QString first = disk.file(QStringLiteral("zeiritu.isu"));
    const QString second = disk.file(QStringLiteral("kouza.isu"));
    Write_File(first, " 10 \r\n 0 \r\n");
    Write_File(second, "old bank\r\n");
    disk.fill(8192);
    QString message;
    const bool ok = ob::rt::writeTextFiles({{first, QStringLiteral(" 8 \r\n 0 \r\n")}, {second, QString(30000, u'k')}}, &message);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.startsWith(ob::rt::diskFullText()));
    if (disk.mounted()) {   // else every write is refused, the first file's too
        EXPECT_TRUE(message.contains(QStringLiteral("kouza.isu")));
    }
    EXPECT_EQ(File_Bytes(first), QByteArray(" 10 \r\n 0 \r\n"));
    EXPECT_EQ(File_Bytes(second), QByteArray("old bank\r\n"));
    EXPECT_EQ(Files(disk), (QStringList{QStringLiteral("kouza.isu"), QStringLiteral("zeiritu.isu")}));

    disk.free();
    ASSERT_TRUE(ob::rt::writeTextFiles({{first, QStringLiteral(" 8 \r\n 0 \r\n")}, {second, QString(30000, u'k')}}, &message));
    EXPECT_EQ(File_Bytes(first), QByteArray(" 8 \r\n 0 \r\n"));
    EXPECT_EQ(File_Bytes(second), QByteArray(30000, 'k'));
}

// A file written through a symbolic link replaces the file the link names;
// the link stays, and so do the permissions of the file.
TEST(Writer, KeepsTheLinkAndThePermissions)
{
    Small_Disk disk;
    const QString real = disk.file(QStringLiteral("real.isu"));
    const QString link = disk.file(QStringLiteral("link.isu"));
    Write_File(real, "old");
    QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_EQ(ob::rt::writeFileBytes(link, "new"), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(File_Bytes(real), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(real), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// The record of files placed as one, as a stopped run leaves it: a complete
// record has its renames done at the next start (those not done yet), one
// cut short has none, and a record names only temporaries of the files they
// go over.
TEST(PlacedAsOne, TheStartCompletesACompleteRecordAndDropsOneCutShort)
{
    const struct {
        const char* name;
        bool complete;         // the record ends with its end line
        bool firstPlaced;      // the first rename was done before the stop
        bool foreign;          // the second line names a file that is no temporary of its target
        const char* first;     // expected content of a.isu, b.isu
        const char* second;
    } cases[] = {
        {"stopped before the first rename", true, false, false, "new a", "new b"},
        {"stopped between the renames", true, true, false, "new a", "new b"},
        {"record cut short", false, false, false, "old a", "old b"},
        {"a line naming another file", true, false, true, "new a", "old b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir d;
        const QString a = d.filePath("a.isu"), b = d.filePath("b.isu");
        Write_File(a, "old a");
        Write_File(b, "old b");
        const QString ta = a + ".obtmp-AAAAAA", tb = b + ".obtmp-BBBBBB", other = d.filePath("other.dat");
        Write_File(ta, "new a");
        Write_File(tb, "new b");
        Write_File(other, "new b");
        QByteArray record = "obcommit 1\n";
        record += QFile::encodeName(ta).toBase64() + ' ' + QFile::encodeName(a).toBase64() + '\n';
        record += QFile::encodeName(c.foreign ? other : tb).toBase64() + ' ' + QFile::encodeName(b).toBase64() + '\n';
        if (c.complete)
            record += "end\n";
        Write_File(d.filePath(".obcommit-XYZ123"), record);
        if (c.firstPlaced)
            ASSERT_TRUE(QFile::remove(a) && QFile::rename(ta, a));
        ob::rt::removeStaleTemporaries(d.path());
        EXPECT_EQ(File_Bytes(a), QByteArray(c.first));
        EXPECT_EQ(File_Bytes(b), QByteArray(c.second));
        QStringList left = QDir(d.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("other.dat");
        EXPECT_EQ(left, (QStringList{"a.isu", "b.isu"}));
    }
}

// Several files written as one leave nothing beside them, and a record is
// written only while they are placed.
TEST(PlacedAsOne, NothingStaysBesideTheFiles)
{
    QTemporaryDir d;
    const QString a = d.filePath("a.isu"), b = d.filePath("b.isu");
    ASSERT_EQ(ob::rt::writeFilesBytes({{a, "new a"}, {b, "new b"}}), 0);
    EXPECT_EQ(File_Bytes(a), QByteArray("new a"));
    EXPECT_EQ(File_Bytes(b), QByteArray("new b"));
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.isu", "b.isu"}));
}

// A write the system refuses is told in Japanese, the file named: a
// read-only folder or file, a folder standing where the file goes.
TEST(Writer, EveryRefusalIsToldInJapaneseWithTheFile)
{
    QTemporaryDir d;
    QFile::setPermissions(d.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    const QString blocked = d.filePath("blocked.isu");
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    QString message;
    EXPECT_NE(ob::rt::writeFileBytes(blocked, "x", &message), 0);
    EXPECT_TRUE(message.startsWith(QDir::toNativeSeparators(blocked) + QStringLiteral(" に書き込みできません。\r\n")))
        << message.toStdString();
    // No word of the system's own (English) messages.
    const QString cause = message.mid(QDir::toNativeSeparators(blocked).size());
    EXPECT_FALSE(QRegularExpression("[A-Za-z]{4,}").match(cause).hasMatch()) << message.toStdString();

    const QString kouza = d.filePath("kouza.isu");
    Write_File(kouza, "old");
    QFile::setPermissions(d.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther);
    const auto told = ordinary_user::Run([&] {
        QString why;
        const int err = ob::rt::writeFileBytes(kouza, "new", &why);
        return err == 70
               && why == QDir::toNativeSeparators(kouza) + QStringLiteral(" に書き込みできません。\r\n")
                             + QStringLiteral("フォルダーまたはファイルが読み取り専用か（読み取り専用の媒体を含む）、書き込みの権限がありません。");
    });
    QFile::setPermissions(d.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!told)
        GTEST_SKIP() << "no ordinary user to check permissions with";
    EXPECT_TRUE(*told);
    EXPECT_EQ(File_Bytes(kouza), QByteArray("old"));
}

} // namespace
