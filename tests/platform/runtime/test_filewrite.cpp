// The program's file writer on a disk that runs full: the old file stays
// byte for byte and the failure is told, however little space is left;
// once there is space the same write gives the whole file.
#include "runtime/errors.h"
#include "runtime/filewrite.h"
#include "runtime/seqfile.h"

#include "small_disk.h"

#include <QDir>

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

} // namespace
