// Writes the preview pictures of the colour themes, "1.bmp" to "4.bmp", into
// the folder given as the only argument: a small picture of the main window
// in each theme's two colours.
#include "Modu1Color.h"
#include "ReplaceFile.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

// The preview box of the theme dialog is 3495 x 2595 twips: 233 x 173 pixels at 96 dpi.
constexpr int Width = 233, Height = 173;

QImage preview(const Modu1::Color_Theme& t)
{
    const QColor face(240, 240, 240);
    const QColor c1 = t.SysColor ? face : QColor(t.R1, t.G1, t.B1);
    const QColor c2 = t.SysColor ? face : QColor(t.R2, t.G2, t.B2);
    QImage img(Width, Height, QImage::Format_RGB32);
    img.fill(QColor(171, 171, 171));
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("IPAPGothic"));
    f.setPixelSize(9);
    p.setFont(f);

    // Title and menu bar.
    p.fillRect(0, 0, Width, 12, QColor(0, 84, 153));
    p.setPen(Qt::white);
    p.drawText(QRect(3, 0, Width, 12), Qt::AlignVCenter, QStringLiteral("ＯＲＢＥＬホーム  ぺるもか"));
    p.fillRect(0, 12, Width, 11, face);

    // Screen buttons in colour 1.
    const QString buttons[] = {QStringLiteral("表紙"), QStringLiteral("内訳"), QStringLiteral("上位"),
                               QStringLiteral("一覧")};
    p.fillRect(0, 23, Width, 18, c1);
    for (int i = 0; i < 4; ++i) {
        const QRect r(3 + i * 36, 25, 33, 14);
        p.fillRect(r, c1.lighter(112));
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(r, Qt::AlignCenter, buttons[i]);
    }

    // Left pane in colour 1 with the tree and the totals labels in colour 2.
    p.fillRect(0, 41, 62, Height - 41, c1);
    p.fillRect(3, 44, 56, 60, Qt::white);
    p.setPen(Qt::black);
    p.drawText(QRect(6, 46, 56, 10), Qt::AlignLeft, QStringLiteral("見積概要"));
    p.drawText(QRect(6, 57, 56, 10), Qt::AlignLeft, QStringLiteral("内訳明細"));
    p.drawText(QRect(12, 68, 50, 10), Qt::AlignLeft, QStringLiteral("基礎工事"));
    const QString labels[] = {QStringLiteral("見積金額"), QStringLiteral("消費税"), QStringLiteral("税込金額")};
    for (int i = 0; i < 3; ++i) {
        const QRect r(3, 108 + i * 20, 56, 16);
        p.fillRect(r, c2);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(r, Qt::AlignCenter, labels[i]);
    }

    // A grid whose fixed cells take colour 2.
    const QRect grid(65, 44, Width - 68, Height - 47);
    p.fillRect(grid, Qt::white);
    p.fillRect(QRect(grid.left(), grid.top(), grid.width(), 12), c2);
    p.fillRect(QRect(grid.left(), grid.top(), 14, grid.height()), c2);
    p.setPen(QColor(160, 160, 160));
    for (int y = grid.top() + 12; y < grid.bottom(); y += 12)
        p.drawLine(grid.left(), y, grid.right(), y);
    for (int x = grid.left() + 14; x < grid.right(); x += 40)
        p.drawLine(x, grid.top(), x, grid.bottom());
    p.setPen(Qt::black);
    p.drawText(QRect(grid.left() + 14, grid.top(), 40, 12), Qt::AlignCenter, QStringLiteral("名　称"));
    p.drawText(QRect(grid.left() + 54, grid.top(), 40, 12), Qt::AlignCenter, QStringLiteral("数量"));
    p.drawText(QRect(grid.left() + 94, grid.top(), 40, 12), Qt::AlignCenter, QStringLiteral("金額"));
    p.drawRect(grid.adjusted(0, 0, -1, -1));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: theme_bmp <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (int i = 0; i < 4; ++i) {
        const QString path = dir.filePath(QString::number(i + 1) + ".bmp");
        const QString temp = ob::datafiles::Temporary_For(path);
        if (!preview(Modu1::Color_Themes[size_t(i)]).save(temp, "BMP")
            || !ob::datafiles::Replace_If_Changed(temp, path)) {
            std::fprintf(stderr, "theme_bmp: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
