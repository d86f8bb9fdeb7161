// The data tool writes every shipped settings file, and the ready data
// folder of the build holds them.
#include <gtest/gtest.h>

#include "Declare1.h"
#include "codepage/codepage.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The list serves two checks: each name must exist in a filled folder, and a freshly written
// folder must hold exactly this many files. A file the tool starts to write needs an entry here,
// or the count fails.
const QStringList ShippedFiles{"MOption.dat", "POption.dat", "COption.dat", "SUser.dat", "User1.dat",
                               "User2.dat", "User3.dat", "Tanni1.dat", "Tanni2.dat", "Q3Option.dat",
                               "zeiritu.isu", "kouza.isu"};

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of stopping the run.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// -1 covers a tool that did not start, ran past 30 seconds or crashed, so none of these can be
// taken for the success code 0.
int runTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(OB_BIN_DIR "/ob_settings_data"), args);
    if (!p.waitForFinished(30000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void expectReadyFolder(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& n : ShippedFiles)
        EXPECT_TRUE(QFile::exists(dir.filePath(n))) << qPrintable(dir.filePath(n));
    // CP932 with CR LF throughout.
    const QString units = ob::codepage::decode(bytes(dir.filePath(QStringLiteral("Tanni1.dat"))));
    EXPECT_EQ(units, QStringLiteral("\"式\"\r\n\"m\"\r\n\"m2\"\r\n\"m3\"\r\n\"本\"\r\n\"枚\"\r\n\"個\"\r\n\"坪\"\r\n\"箇所\"\r\n\"kg\"\r\n"));
    EXPECT_EQ(bytes(dir.filePath(QStringLiteral("MOption.dat"))),
              QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n\"1\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n"));
    EXPECT_EQ(bytes(dir.filePath(QStringLiteral("zeiritu.isu"))), QByteArray(" 10 \r\n 0 \r\n"));

    // The program reads the folder as it ships: prices computed, 10 % tax.
    const QString old = QDir::currentPath();
    // Load_Option_RTN takes no path, so the folder is made the working directory for the call. The
    // old one must be put back, since the tests build their own folders from QDir::current().
    QDir::setCurrent(folder);
    Declare1::Load_Option_RTN();
    QDir::setCurrent(old);
    EXPECT_DOUBLE_EQ(Declare1::Tax_Rate, 0.1);
    EXPECT_EQ(Declare1::Rieki_Kijun, 0);
    // The index counts from zero: the file's fourth line is "0" and its fifth is "1".
    EXPECT_EQ(Declare1::MOption_Data[3], QStringLiteral("0"));
    EXPECT_EQ(Declare1::MOption_Data[4], QStringLiteral("1"));
    // Tanni1.dat has ten lines, yet 9 is expected: this is not the plain number of lines in that
    // file.
    EXPECT_EQ(Declare1::Tanni_Count, 9);
    EXPECT_EQ(Declare1::User_No, 1);
    EXPECT_EQ(Declare1::Color_No, QStringLiteral("1"));
    EXPECT_FALSE(Declare1::User_Data[0].isEmpty());
}

} // namespace

TEST(SettingsData, ToolWritesEveryShippedFile)
{
    const QString folder = QDir::current().filePath(QStringLiteral("fresh"));
    QDir(folder).removeRecursively();
    ASSERT_EQ(runTool({folder}), 0);
    expectReadyFolder(folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), ShippedFiles.size());
}

TEST(SettingsData, ToolKeepsWhatTheUserSavedUnlessForced)
{
    const QString folder = QDir::current().filePath(QStringLiteral("kept"));
    QDir(folder).removeRecursively();
    ASSERT_EQ(runTool({folder}), 0);
    QFile f(QDir(folder).filePath(QStringLiteral("COption.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The value differs from the shipped "1", so the two runs that follow can be told apart: the
    // plain one must leave "4", the forced one must bring "1" back.
    f.write("\"4\"\r\n");
    f.close();
    ASSERT_EQ(runTool({folder}), 0);
    EXPECT_EQ(bytes(f.fileName()), QByteArray("\"4\"\r\n"));
    ASSERT_EQ(runTool({QStringLiteral("--force"), folder}), 0);
    EXPECT_EQ(bytes(f.fileName()), QByteArray("\"1\"\r\n"));
}

TEST(SettingsData, BuildDataFolderIsReady)
{
    // The build's `data` target (part of every full build) fills the folder
    // as it ships, beside the one the program runs in.
    ASSERT_TRUE(QDir(QStringLiteral(OB_PRISTINE_DATA_DIR)).exists()) << "build the data target first";
    const QString old = QDir::currentPath();
    expectReadyFolder(QStringLiteral(OB_PRISTINE_DATA_DIR));
    QDir::setCurrent(old);
}
