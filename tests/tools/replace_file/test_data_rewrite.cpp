// A build rewrites the data folder the program may be running in: each file
// is put in place in one rename, and a file that comes out the same is not
// touched at all.
#include "ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

namespace {

// What tells whether a file was touched. A rename puts the temporary's inode in the target's
// place, and a write into the file itself moves its modification time, so comparing both fields
// catches either way of changing it.
struct Stamp {
    ino_t inode = 0;
    long long mtime_ns = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp Stamp_Of(const QString& path)
{
    struct stat st {};
    // A path that can't be read gives the zero Stamp, so two missing files compare equal.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The seconds are widened before they are multiplied, so the product is computed in 64 bits: 2
    // s and 5 ns give 2000000005.
    return {st.st_ino, (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// Keyed by bare file name, so comparing two maps also shows a file that was added or removed, not
// just one rewritten. Subfolders are not entered.
std::map<QString, Stamp> Stamps(const QString& folder)
{
    std::map<QString, Stamp> out;
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files))
        out[f] = Stamp_Of(dir.filePath(f));
    return out;
}

// A file that can't be opened gives the same empty array as an empty one; a caller that needs the
// file present must check for that.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return; a failed open
// therefore ends this helper but not the calling test. The file is closed on return, so the bytes
// are there for the next process or read.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Empties what an earlier run left under the same name, so a first run starts without output to
// compare with.
QString Scratch(const QString& name)
{
    QDir dir(QDir::current().absoluteFilePath(name));
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

// Gives -1 for a program that does not start, crashes or runs longer than three minutes, so a
// caller comparing with 0 needs no other check.
int Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(180000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// One data step on `folder`: a data tool, or the help file put in place.
int Run_Step(const QString& step, const QString& folder)
{
    if (step == QLatin1String("help"))
        return Run(QStringLiteral(OB_CMAKE_COMMAND),
                   {QStringLiteral("-DSOURCE=" OB_HELP_FILE), QStringLiteral("-DTARGET=") + folder + QStringLiteral("/moka.chm"),
                    QStringLiteral("-P"), QStringLiteral(OB_SOURCE_DIR "/cmake/place_file.cmake")});
    return Run(QStringLiteral(OB_BIN_DIR "/") + step, {folder});
}

} // namespace

// For each data step: its second run over its own output changes no file;
// a file changed in between gets its shipped bytes back.
TEST(DataRewrite, AnUnchangedFileKeepsItsInodeAndTime)
{
    struct Case {
        const char* tool;
        const char* changed;   // a file the test spoils before the second run
    };
    const Case cases[] = {{"ob_report_templates", "A4TateM1.v30"}, {"ob_template_db", "OBSIni.mdb"},
                          {"theme_bmp", "1.bmp"}, {"help", "moka.chm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const QString tool = QString::fromLatin1(c.tool);
        const QString folder = Scratch(tool);
        ASSERT_EQ(Run_Step(tool, folder), 0);
        const std::map<QString, Stamp> first = Stamps(folder);
        ASSERT_FALSE(first.empty());
        const QString spoiled = QDir(folder).filePath(QString::fromLatin1(c.changed));
        const QByteArray shipped = Bytes(spoiled);
        ASSERT_FALSE(shipped.isEmpty()) << c.changed;

        ASSERT_EQ(Run_Step(tool, folder), 0);
        EXPECT_EQ(Stamps(folder), first) << "the second run left every file as it was";

        // The spoiled file has new bytes and a new time, so this third run passes only if the step
        // compares content and does not merely see that the file exists.
        Write(spoiled, "spoiled");
        ASSERT_EQ(Run_Step(tool, folder), 0);
        EXPECT_EQ(Bytes(spoiled), shipped);
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.new")}, QDir::Files).isEmpty());
    }
}

TEST(DataRewrite, TheTemporaryReplacesOnlyAFileThatDiffers)
{
    struct Case {
        const char* name;
        bool target_exists;
        QByteArray old_bytes, new_bytes;
        bool replaced;
    };
    const Case cases[] = {
        {"missing target", false, {}, "abc", true},
        {"same bytes", true, "abc", "abc", false},
        {"other bytes", true, "abc", "abd", true},
        {"other length", true, "abc", "abcd", true},
        {"emptied", true, "abc", "", true},
    };
    const QString folder = Scratch(QStringLiteral("helper"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = QDir(folder).filePath(QStringLiteral("target.dat"));
        // The cases share one target name, so what the previous case left must go first; "missing
        // target" depends on it.
        QFile::remove(target);
        if (c.target_exists)
            Write(target, c.old_bytes);
        const Stamp before = Stamp_Of(target);
        const QString temp = ob::datafiles::Temporary_For(target);
        Write(temp, c.new_bytes);
        QString error;
        ASSERT_TRUE(ob::datafiles::Replace_If_Changed(temp, target, &error)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(temp));
        EXPECT_EQ(Bytes(target), c.new_bytes);
        // With "abc" over "abc" the Stamp must stay equal; with "abd" it must differ, since the
        // temporary existed beside the target and so had another inode.
        if (c.target_exists)
            EXPECT_EQ(Stamp_Of(target) == before, !c.replaced);
    }
}
