// Helper of bench_level_memory, started as a process:
//   level_memory_once program <folder>  fills <folder> with the ready data
//                                       folder, its estimate 1 holding one
//                                       level of 8,000 lines; starts the
//                                       program as its main starts it, opens
//                                       the estimate from the list and its
//                                       level by "内訳";
//   level_memory_once bare              shows a bare main window instead,
//                                       at the size the program's takes;
// both windows shown and painted once. Each prints the main window's size
// ("WxH") and then the process's resident memory in KiB.
#include "Declare1.h"
#include "ErrorReaders.h"
#include "Frame.h"
#include "FrameBindings.h"
#include "FrameDb.h"
#include "MDIForm1.h"
#include "Main002.h"
#include "ProgramRoutines.h"
#include "ReportModule.h"
#include "Routines.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"
#include "StartForm.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include "../common/DetailLevel.h"
#include "../common/PlainSqlite.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>

using namespace Declare1;

namespace {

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

// Every event a click left behind run, as the event loop runs them.
void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int Report_Painted(QWidget& w)
{
    Settle();
    const bool painted = !w.grab().isNull();
    Settle();
    std::printf("%dx%d\n%ld\n", w.width(), w.height(), Resident_KiB());
    return painted ? 0 : 1;
}

void Prepare(const QString& folder)
{
    const QDir from(QStringLiteral(OB_PRISTINE_DATA_DIR));
    for (const QString& f : from.entryList(QDir::Files)) {
        const QString to = QDir(folder).filePath(f);
        QFile::copy(from.filePath(f), to);
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    sqlite3* db = plainsqlite::open(QDir(folder).filePath(QStringLiteral("OBSekisan10.mdb")));
    plainsqlite::exec(db, benchsupport::Level_Of_8000_Lines_Sql);
    plainsqlite::check(db, sqlite3_close(db), "close");
}

int Program(const QString& folder)
{
    Prepare(folder);
    QDir::setCurrent(folder);
    ErrorReaders::Install();
    Frame::Load_Qt_Translations();
    ob::forms::ScriptedPrompter quiet;
    Frame::Bind_Program_Modules();
    Program_Routines::Register_All();
    Reports::Register_Modules();
    int rc = 1;
    {
        MDIForm1 main;
        if (!StartForm::Form_Load(main))
            return 2;
        Settle();
        SeleM1* list = SeleM1::Instance();
        if (!list || list->vsFlexGrid1->Rows() != 2)
            return 3;
        list->vsFlexGrid1->Select(1, SeleM1Columns::Col_Kouji_No);
        list->Command1(SeleM1::Select).click();
        Settle();
        main.Command2_Click(1);   // "内訳"
        Settle();
        if (!Main002::Instance() || RS_qdMitumori2_2_FLG != 1 || RS_qdMitumori2_2.recordCount() != 8000
            || !quiet.asked.empty())
            return 4;
        rc = Report_Painted(main);
        Main002::Instance()->Unload();
        Settle();
    }
    FrameDb::Close();
    Routines::Clear();
    return rc;
}

// A bare main window started as the program's main window starts: at the
// screen's work area, then maximised.
int Bare()
{
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver 3.70"));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    return Report_Painted(w);
}

} // namespace

int main(int argc, char** argv)
{
    ob::forms::GuardedApplication app(argc, argv);
    // The program's own face for every window, as its main sets it.
    app.setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("program") && !folder.isEmpty())
        return Program(folder);
    if (mode == QLatin1String("bare"))
        return Bare();
    std::fprintf(stderr, "usage: %s program <folder> | bare\n", argv[0]);
    return 2;
}
