// Leaving the detail level for the cover (the main window's "表紙" button)
// when nothing was changed, as the user does it in the program's main
// window with the estimate opened from the list: the level of 8,000 lines
// stored (finding nothing to write), the detail window closed and the cover
// shown, until the events it leaves behind have run. Printed as
// "ratio_to_plain_check" against plain SQLite finding that nothing differs
// (PlainLevelCheck.h), the same anchor as bench_main002's save of an
// unchanged level; the two alternate. The detail is opened again, untimed,
// between the rounds ("内訳").
#include "Declare1.h"
#include "ErrorReaders.h"
#include "File1.h"
#include "File2.h"
#include "Frame.h"
#include "FrameBindings.h"
#include "FrameDb.h"
#include "MDIForm1.h"
#include "Main002.h"
#include "Main002Columns.h"
#include "Main002Keisan.h"
#include "ProgramRoutines.h"
#include "Routines.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"
#include "StartForm.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include "PlainLevelCheck.h"

#include "../common/PlainSqlite.h"
#include "../common/Ratio.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>

using namespace Declare1;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_main002_leave";
    static char* argv[] = {name, nullptr};
    static auto* a = new ob::forms::GuardedApplication(argc, argv);
    return *a;
}

// Every event the click left behind run, as the program's event loop runs
// them when the click returns: windows deleted, the cover painted.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The program's main window on a copy of the shipped data folder whose
// estimate 1 holds a level of 8,000 lines, shown with its cover.
struct Program {
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    std::unique_ptr<MDIForm1> main;

    Program()
    {
        app();
        ErrorReaders::Install();
        if (!dir.isValid())
            std::abort();
        const QDir from(QStringLiteral(OB_PRISTINE_DATA_DIR));
        for (const QString& f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), QDir(dir.path()).filePath(f));
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::setPermissions(QDir(dir.path()).filePath(f), QFile::ReadOwner | QFile::WriteOwner);
        QDir::setCurrent(dir.path());
        sqlite3* db = plainsqlite::open(dir.filePath(QStringLiteral("OBSekisan10.mdb")));
        plainsqlite::exec(db,
                          "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '新築工事');"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
                          "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 単位, "
                          "数量, 原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, "
                          "最終利益, 備考, 分類_1, 分類_2, 分類_3) SELECT 1, '0', 1, i, 0, 0, 0, '名称' || i, '規格' || i, "
                          "'m', 2, 10000000, 20000000, 20, 12500000, 12500000, 25000000, 5000000, 0, 0, 100, 25000000, "
                          "'', 0, 0, 0 FROM n;");
        plainsqlite::check(db, sqlite3_close(db), "close");
        Frame::Bind_Program_Modules();
        Program_Routines::Register_All();
        main = std::make_unique<MDIForm1>();
        if (!StartForm::Form_Load(*main))
            std::abort();
        main->resize(1280, 900);
        main->show();
        settle();
        // The estimate opened from the list as the user opens it: the list
        // is hidden and the cover shown in its place.
        SeleM1* list = SeleM1::Instance();
        if (!list || list->vsFlexGrid1->Rows() != 2)
            std::abort();
        list->vsFlexGrid1->Select(1, SeleM1Columns::Col_Kouji_No);
        list->Command1(SeleM1::Select).click();
        settle();
        if (Mitumori_No != 1 || Main001_FLG != 1 || SeleM1_FLG == 1)
            std::abort();
    }
    ~Program()
    {
        if (Main002::Instance())
            Main002::Instance()->Unload();
        settle();
        main.reset();
        FrameDb::Close();
        Routines::Clear();
        QDir::setCurrent(QDir::tempPath());
    }

    // "内訳": the detail of the estimate's top level.
    bool enterDetail()
    {
        main->Command2_Click(1);
        settle();
        return Main002::Instance() && Main002_FLG == 1 && RS_qdMitumori2_2_FLG == 1
               && RS_qdMitumori2_2.recordCount() == 8000;
    }
    // "表紙": back to the cover.
    bool leaveForCover()
    {
        main->Command2_Click(0);
        settle();
        return !Main002::Instance() && Main002_FLG == 0;
    }
};

void BM_LeaveUnchangedLevelForCover_8000Lines(benchmark::State& state)
{
    Program program;
    // One round untimed: the header and the level as the program stores them.
    if (!program.enterDetail() || !program.leaveForCover() || !program.enterDetail()) {
        state.SkipWithError("the detail did not open");
        return;
    }
    std::optional<plainlevel::Level_Check> plain;
    plain.emplace(DB_Sekisan_Path, "積算2", Main002Columns::Sekisan_Table(), Main002Keisan::Empty_Columns(false), 1,
                  QStringLiteral("0"), 1, *Main002::Instance()->vsFlexGrid1);
    double leaveSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        if (!Main002::Instance() && !program.enterDetail()) {
            state.SkipWithError("the detail did not open");
            break;
        }
        const auto t0 = bench::Clock::now();
        const bool left = program.leaveForCover();
        const auto t1 = bench::Clock::now();
        const int plainLines = plain->run();
        const auto t2 = bench::Clock::now();
        if (!left) {
            state.SkipWithError("the detail window stayed");
            break;
        }
        if (!program.prompter.asked.empty()) {
            state.SkipWithError(program.prompter.asked.front().text.toStdString().c_str());
            break;
        }
        if (plainLines != 8000) {
            state.SkipWithError("plain SQLite found the level changed");
            break;
        }
        leaveSeconds += bench::Seconds(t0, t1);
        plainSeconds += bench::Seconds(t1, t2);
        state.SetIterationTime(bench::Seconds(t0, t1));
    }
    plain.reset();
    state.counters["plain_check_ms"] = plainSeconds * 1000 / double(std::max<int64_t>(1, state.iterations()));
    bench::SetRatio(state, "plain_check", leaveSeconds, plainSeconds);
}
BENCHMARK(BM_LeaveUnchangedLevelForCover_8000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
