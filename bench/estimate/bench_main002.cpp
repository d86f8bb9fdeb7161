// The detail-entry screen with a level of 8,000 lines loaded: one after-edit
// recalculation of a line (what every keystroke-confirmed edit costs), the
// used-row search behind it, the level recount, and loading the level.
#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Main002.h"
#include "Main002Columns.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QApplication>

#include <array>
#include <vector>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace Declare1;
namespace S = Main002Columns::Sekisan;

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
    g.Select(4000, S::Col_Suuryou);
    for (auto _ : state) {
        g.SetTextMatrix(4000, S::Col_Suuryou, QString::number(q++ % 7 + 1));
        s.w->vsFlexGrid1_AfterEdit(4000, S::Col_Suuryou);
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

// The save of a level whose 8,000 lines all changed, with everything around
// it (deletion scan, roll-up, estimate totals) ...
void BM_SaveChangedLevel_8000Lines(benchmark::State& state)
{
    Screen& s = screen();
    ob::grid::FlexGrid& g = *s.w->vsFlexGrid1;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        for (int r = 1; r <= 8000; ++r) {
            g.SetTextMatrix(r, S::Col_Kingaku, QString::number(1000 + n));
            g.SetTextMatrix(r, S::Col_Bikou, QStringLiteral("備考%1").arg(n));
        }
        state.ResumeTiming();
        s.w->UpDate_Sekisan2_TBL();
    }
}
BENCHMARK(BM_SaveChangedLevel_8000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

// ... against the same 8,000 rows written with one prepared UPDATE of the
// same fields in one transaction: the floor a save can get near.
void BM_PlainSqlite_8000Rows(benchmark::State& state)
{
    Screen& s = screen();
    sqlite3* db = nullptr;
    sqlite3_open(DB_Sekisan_Path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE 積算2 SET ソートNO = ?1, 名称 = ?2, 規格・仕様 = ?3, 単位 = ?4, 数量 = ?5, 原価 = ?6, "
                       "原価金額 = ?7, 利益率 = ?8, 単価 = ?9, 売単価 = ?10, 金額 = ?11, 利益 = ?12, 仕入原価 = ?13, "
                       "仕入原価金額 = ?14, 最終利益率 = ?15, 最終利益 = ?16, 備考 = ?17, グループ = ?18, 分類_1 = ?19, "
                       "分類_2 = ?20, 分類_3 = ?21 WHERE ID = ?22",
                       -1, &st, nullptr);
    std::vector<std::array<QByteArray, 4>> texts;
    ob::grid::FlexGrid& g = *s.w->vsFlexGrid1;
    std::vector<qint64> ids;
    for (int r = 1; r <= 8000; ++r) {
        texts.push_back({g.TextMatrix(r, S::Col_Meishou).toUtf8(), g.TextMatrix(r, S::Col_Kikaku).toUtf8(),
                         g.TextMatrix(r, S::Col_Tanni).toUtf8(), g.TextMatrix(r, S::Col_Bikou).toUtf8()});
        ids.push_back(g.TextMatrix(r, S::Col_ID).toLongLong());
    }
    int n = 0;
    for (auto _ : state) {
        ++n;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int r = 1; r <= 8000; ++r) {
            const auto& t = texts[size_t(r - 1)];
            sqlite3_bind_int(st, 1, r);
            sqlite3_bind_text(st, 2, t[0].constData(), int(t[0].size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 3, t[1].constData(), int(t[1].size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 4, t[2].constData(), int(t[2].size()), SQLITE_STATIC);
            sqlite3_bind_double(st, 5, 2);
            for (int k : {6, 7, 9, 10, 12, 13, 14, 16})
                sqlite3_bind_int64(st, k, 10000000);
            sqlite3_bind_int64(st, 11, (1000 + n) * 10000LL);
            sqlite3_bind_double(st, 8, 20);
            sqlite3_bind_double(st, 15, 20);
            sqlite3_bind_text(st, 17, t[3].constData(), int(t[3].size()), SQLITE_STATIC);
            for (int k : {18, 19, 20, 21})
                sqlite3_bind_int(st, k, 0);
            sqlite3_bind_int64(st, 22, ids[size_t(r - 1)]);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_PlainSqlite_8000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
