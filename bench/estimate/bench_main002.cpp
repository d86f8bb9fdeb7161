// The detail-entry screen with a level of 8,000 lines loaded: one after-edit
// recalculation of a line (what every keystroke-confirmed edit costs), the
// used-row search behind it, the level recount, and loading the level.
#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Main002.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace Declare1;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_main002";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

struct Screen {
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    std::unique_ptr<Main002> w;

    Screen()
    {
        app();
        Data_Path = dir.path() + "/";
        DB_Sekisan_Path = Data_Path + "OBSekisan10.mdb";
        DB_Tanka_Path = Data_Path + "OBTanka10.mdb";
        Sekisan1_TBL = "積算1";
        Sekisan2_TBL = "積算2";
        Zaiseki1_TBL = "材積1";
        Kokyaku_TBL = "顧客";
        Index_TBL = "インデックス";
        {
            auto db = ob::dao::Database::create(DB_Sekisan_Path);
            for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
                DBSchema::Create_Table(db, t);
        }
        {
            auto db = ob::dao::Database::create(DB_Tanka_Path);
            DBSchema::Create_Table(db, DBSchema::Index_Table());
        }
        sqlite3* db = nullptr;
        sqlite3_open(DB_Sekisan_Path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "INSERT INTO 積算1 (見積NO) VALUES (1);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
                     "INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 名称, 規格・仕様, 単位, 数量, 原価, 原価金額, "
                     "利益率, 単価, 売単価, 金額, 利益) SELECT 1, '0', 1, i, '名称' || i, '規格' || i, 'm', 2, "
                     "10000000, 20000000, 20, 12500000, 12500000, 25000000, 5000000 FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "0", "0"};
        File1::DB_Open_RTN();
        Mitumori_No = 1;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        Sekisan_Mode = "sekisan";
        Kaisou_Start_FLG = 1;
        Kaisou_Move = 0;
        w = std::make_unique<Main002>();
        w->resize(1200, 700);
        w->Load();
    }
};

Screen& screen()
{
    static Screen* s = new Screen;
    return *s;
}

void BM_AfterEdit_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    ob::grid::FlexGrid& g = *s.w->vsFlexGrid1;
    int q = 3;
    g.Select(4000, 5);
    for (auto _ : state) {
        g.SetTextMatrix(4000, 5, QString::number(q++ % 7 + 1));
        s.w->vsFlexGrid1_AfterEdit(4000, 5);
    }
    state.counters["lines"] = 8000;
}
BENCHMARK(BM_AfterEdit_8000Lines)->Unit(benchmark::kMicrosecond);

void BM_SearchLastRow_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    for (auto _ : state) {
        int last = 0;
        s.w->Main002_Search_Last_Row(last);
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(BM_SearchLastRow_8000Lines)->Unit(benchmark::kMicrosecond);

void BM_LevelRecount_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    for (auto _ : state)
        s.w->Goukei_Saikeisan();
}
BENCHMARK(BM_LevelRecount_8000Lines)->Unit(benchmark::kMillisecond);

void BM_LoadLevel_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    for (auto _ : state) {
        File1::Open_qdMitumori2_2();
        s.w->Set_Data_RTN2_Sekisan();
    }
}
BENCHMARK(BM_LoadLevel_8000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreLevel_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    for (auto _ : state)
        s.w->UpDate_Sekisan2_TBL();
}
BENCHMARK(BM_StoreLevel_8000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
