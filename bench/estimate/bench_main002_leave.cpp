// Leaving the detail level for the cover (the main window's "表紙" button),
// as the user does it in the program's main window with the estimate opened
// from the list.
//
// BM_LeaveUnchangedLevelForCover_8000Lines: nothing changed in a level of
// 8,000 lines: the level stored (finding nothing to write), the detail
// window closed and the cover shown, until the events it leaves behind have
// run. Printed as "ratio_to_plain_check" against plain SQLite finding that
// nothing differs (PlainLevelCheck.h), the same anchor as bench_main002's
// save of an unchanged level; the two alternate. The detail is opened again,
// untimed, between the rounds ("内訳").
//
// BM_LeaveAfterDetailButton_300000Lines: the detail entered, one line's
// remark changed and the level left for the cover (the line stored, the
// estimate's lines read anew) in an estimate of 300,000 lines (300
// first-level lines of 999 lines each), its first level shown. The program's
// round enters the detail by "内訳", which stores the header before it shows
// the level; the anchor's round enters it in the same way without the
// header's store: printed as "ratio_to_nothing_written". The header stored
// must cost no second read of the estimate's lines.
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
#include "RoutineNames.h"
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

// Estimate 1's lines: one level of 8,000 priced lines.
constexpr const char* kOneLevel8000 =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
    "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 単位, "
    "数量, 原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, "
    "最終利益, 備考, 分類_1, 分類_2, 分類_3) SELECT 1, '0', 1, i, 0, 0, 0, '名称' || i, '規格' || i, "
    "'m', 2, 10000000, 20000000, 20, 12500000, 12500000, 25000000, 5000000, 0, 0, 100, 25000000, "
    "'', 0, 0, 0 FROM n;";

// Estimate 1's lines: 300 first-level lines, each the subtotal of 999
// unpriced lines below it (so every subtotal is what its level sums to).
constexpr const char* kTwoLevels300000 =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 単位, "
    "数量, 原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, "
    "最終利益, 備考, 分類_1, 分類_2, 分類_3) SELECT i, 1, '0', 1, i, 1, 0, 0, '工事' || i, '**** 小計 ****', "
    "'式', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', 0, 0, 0 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299699) "
    "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 単位, "
    "数量, 原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, "
    "最終利益, 備考, 分類_1, 分類_2, 分類_3) SELECT 1, '0_' || (i / 999 + 1), 2, i % 999 + 1, 0, 0, 0, "
    "'名称' || i, '規格' || i, 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', 0, 0, 0 FROM n;";

// The program's main window on a copy of the shipped data folder whose
// estimate 1 holds the lines `linesSql` writes, shown with its cover.
struct Program {
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    std::unique_ptr<MDIForm1> main;
    int topLines;

    Program(const char* linesSql, int topLevelLines) : topLines(topLevelLines)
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
        plainsqlite::exec(db, "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '新築工事');");
        plainsqlite::exec(db, linesSql);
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
        return Shows_Top_Level();
    }
    // The detail of the top level shown as "内訳" shows it, without the
    // header's store before it.
    bool enterDetailWithoutStoringHeader()
    {
        Kaisou_Start_FLG = 1;
        Kaisou_Move = 0;
        Routines::Call(Routine_Names::Main002_Show);
        settle();
        return Shows_Top_Level();
    }
    bool Shows_Top_Level() const
    {
        return Main002::Instance() && Main002_FLG == 1 && RS_qdMitumori2_2_FLG == 1
               && RS_qdMitumori2_2.recordCount() == topLines;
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
    Program program(kOneLevel8000, 8000);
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

void BM_LeaveAfterDetailButton_300000Lines(benchmark::State& state)
{
    Program program(kTwoLevels300000, 300);
    if (!program.enterDetail() || !program.leaveForCover()) {
        state.SkipWithError("the detail did not open");
        return;
    }
    // The detail entered by `enter`, one line's remark changed as typed and
    // the level left for the cover (its one changed line stored), timed whole.
    int edits = 0;
    const auto timedRoundTrip = [&](bool (Program::*enter)(), double* seconds) {
        const auto t0 = bench::Clock::now();
        const bool entered = (program.*enter)();
        if (entered)
            Main002::Instance()->vsFlexGrid1->SetTextMatrix(1, Main002Columns::Sekisan::Col_Bikou,
                                                            QStringLiteral("備考%1").arg(++edits));
        const bool left = entered && program.leaveForCover();
        *seconds = bench::Seconds(t0, bench::Clock::now());
        if (!entered)
            state.SkipWithError("the detail did not open");
        else if (!left)
            state.SkipWithError("the detail window stayed");
        else if (!program.prompter.asked.empty())
            state.SkipWithError(program.prompter.asked.front().text.toStdString().c_str());
        return left && program.prompter.asked.empty();
    };
    bench::Rounds rounds;
    for (auto _ : state) {
        double afterButton = 0, nothingWritten = 0;
        if (!timedRoundTrip(&Program::enterDetail, &afterButton)
            || !timedRoundTrip(&Program::enterDetailWithoutStoringHeader, &nothingWritten))
            break;
        rounds.Add(afterButton, nothingWritten);
        state.SetIterationTime(afterButton);
    }
    rounds.Report(state, "nothing_written");
}
BENCHMARK(BM_LeaveAfterDetailButton_300000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
