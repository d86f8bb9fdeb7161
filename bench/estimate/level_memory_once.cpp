// Helper of bench_level_memory, started as a process:
//   level_memory_once prepare <folder>  writes the two database files of a
//                                       data folder, its estimate 1 with one
//                                       level of 8,000 lines;
//   level_memory_once level <folder>    opens that level in the detail window,
//   level_memory_once bare              or shows a bare window instead;
// both windows at the same size, shown and painted once. The last two print
// the window's size ("WxH") and then the process's resident memory in KiB.
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Main002.h"
#include "Modu1Tree.h"
#include "forms/KeyedTree.h"
#include "forms/Prompter.h"
#include "forms/Units.h"

#include "../common/DetailLevel.h"
#include "../common/EstimateFiles.h"
#include "../common/OpenWindows.h"
#include "../common/PlainSqlite.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace Declare1;

namespace {

constexpr int Width = 1200, Height = 700;

void Prepare(const QString& folder)
{
    benchsupport::Make_Estimate_Files(folder);
    sqlite3* db = plainsqlite::open(DB_Sekisan_Path);
    plainsqlite::exec(db, benchsupport::Level_Of_8000_Lines_Sql);
    plainsqlite::check(db, sqlite3_close(db), "close");
}

// The resident set, in KiB, as the kernel counts it.
long Resident_KiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int Show(QWidget& w)
{
    w.resize(Width, Height);
    w.show();
    QCoreApplication::processEvents();
    const bool painted = !w.grab().isNull();
    QCoreApplication::processEvents();
    std::printf("%dx%d\n%ld\n", w.width(), w.height(), Resident_KiB());
    return painted ? 0 : 1;
}

int Level(const QString& folder)
{
    benchsupport::Set_Data_Folder(folder);
    benchsupport::Open_Windows openWindows;
    ob::forms::ScriptedPrompter prompter;
    benchsupport::Open_Estimate_1();
    // The estimate list stands behind the detail window, as in the program.
    ob::forms::KeyedTree tree;
    Modu1::TreeView1 = &tree;
    Main001_FLG = 1;
    Modu1::Set_Tree_RTN();
    int rc = 0;
    {
        Main002 w;
        w.Load();
        rc = Show(w);
    }
    Modu1::TreeView1 = nullptr;
    File1::Close_qdMitumori2_2();
    File1::Close_qdMitumori2_1();
    File2::Close_qdZaiseki1_1();
    File1::DB_Close_RTN();
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's own face for every window, as its main sets it: the
    // detail window then draws in the one face the program loads, not in
    // Qt's default with a second Japanese face behind it for the kana.
    app.setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("prepare") && !folder.isEmpty()) {
        Prepare(folder);
        return 0;
    }
    if (mode == QLatin1String("level") && !folder.isEmpty())
        return Level(folder);
    if (mode == QLatin1String("bare")) {
        QWidget w;
        return Show(w);
    }
    std::fprintf(stderr, "usage: %s prepare|level <folder> | bare\n", argv[0]);
    return 2;
}
