// OBSeki: the estimating program. Its data folder is the current folder at start.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver 3.70"));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
