// Helper of bench_startup: starts a bare Qt main window at the size the
// program's main window takes (the screen's work area, then maximised),
// paints it once and ends.
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver 3.70"));
    // Without a window manager a maximised window keeps its own size: the
    // program starts at the work area's size, and so does this window.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    QCoreApplication::processEvents();
    const bool painted = !w.grab().isNull();
    // The size painted, for bench_startup to compare with the program's.
    std::printf("%dx%d\n", w.width(), w.height());
    return painted ? 0 : 1;
}
