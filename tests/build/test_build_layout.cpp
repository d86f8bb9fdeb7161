// The test environment every other test relies on.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QFileInfo>

// Checks that tests run with the offscreen platform and that the runtime and fixtures folders
// exist, so a wrong setup shows here.
TEST(BuildLayout, TestsRunOffscreenWithARuntimeDir)
{
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    const QFileInfo xdg(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
    EXPECT_TRUE(xdg.isDir());
}

TEST(BuildLayout, FixturesFolderExists)
{
    EXPECT_TRUE(QFileInfo(QStringLiteral(OB_FIXTURES_DIR)).isDir());
}
