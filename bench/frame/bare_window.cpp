// Helper of bench_startup: starts a bare Qt main window, maximised and
// painted once, and ends.
#include <QApplication>
#include <QMainWindow>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver 3.70"));
    w.showMaximized();
    QCoreApplication::processEvents();
    return w.grab().isNull() ? 1 : 0;
}
