// Writes the settings files the program ships into a data folder (the
// current folder, or the one given), through the program's own writers.
// Files already there are kept, so settings saved while the program ran
// survive a rebuild; --force writes them all anew.
#include "Declare1.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool force = false;
    QString folder = QDir::currentPath();
    const QStringList args = app.arguments().mid(1);
    for (const QString& a : args) {
        if (a == QLatin1String("--force"))
            force = true;
        else
            folder = a;
    }
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    QString message;
    if (!Declare1::Write_Default_Files(folder, force, &message)) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
