// Writes the pictures of the program's windows for the help file:
//   ob_help_shots <data folder> <pictures folder>
// The data folder is a scratch copy of the one the build ships (the tour
// writes an estimate into it). Runs on Qt's offscreen platform.
#include "WindowShots.h"

#include "ErrorReaders.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <pictures folder>\n", argv[0]);
        return 2;
    }
    ErrorReaders::Install();
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (!QDir().mkpath(out) || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s: cannot use the folders given\n", argv[0]);
        return 1;
    }
    try {
        for (const Window_Shots::Shot& s : Window_Shots::Take_All())
            if (!s.image.save(QDir(out).filePath(s.file), "PNG")) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qUtf8Printable(s.file));
                return 1;
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
