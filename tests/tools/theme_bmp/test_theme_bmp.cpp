/*
 * Runs the theme_bmp tool as a separate process and reads back the four bitmaps it writes,
 * comparing their size and two sampled pixels with the program's own theme table. A second test
 * expects a nonzero exit code for a folder that does not exist.
 */
#include "Modu1Color.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

TEST(ThemeBmp, WritesFourPreviewsInTheThemeColours)
{
    const QString out = QDir::current().filePath("previews");
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcess tool;
    tool.start(QStringLiteral(OB_BIN_DIR "/theme_bmp"), {out});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    for (int i = 0; i < 4; ++i) {
        const QImage img(QDir(out).filePath(QString::number(i + 1) + ".bmp"), "BMP");
        ASSERT_FALSE(img.isNull()) << i;
        // The size of the dialog's preview box, 3495 x 2595 twips at 96 dpi.
        EXPECT_EQ(img.size(), QSize(233, 173));
        // Files count from 1 and themes from 0, so 1.bmp shows Color_Themes[0].
        const Modu1::Color_Theme& t = Modu1::Color_Themes[size_t(i)];
        // A theme marked SysColor is expected in a fixed light grey; its R, G and B fields are not
        // looked at.
        const QColor c1 = t.SysColor ? QColor(240, 240, 240) : QColor(t.R1, t.G1, t.B1);
        const QColor c2 = t.SysColor ? QColor(240, 240, 240) : QColor(t.R2, t.G2, t.B2);
        EXPECT_EQ(img.pixelColor(1, 100), c1) << "left pane of theme " << i + 1;
        EXPECT_EQ(img.pixelColor(205, 47), c2) << "grid header of theme " << i + 1;
    }
}

TEST(ThemeBmp, UnwritableFolderFails)
{
    QProcess tool;
    tool.start(QStringLiteral(OB_BIN_DIR "/theme_bmp"), {QStringLiteral("/nonexistent/folder")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_NE(tool.exitCode(), 0);
}
