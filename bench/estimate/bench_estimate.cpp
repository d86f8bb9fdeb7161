// Copy as new of a large estimate (lines over three levels, a timber list
// under every third-level line) and the refill of the estimate list.
#include "DBSchema.h"
#include "DBTool2.h"
#include "Declare1.h"
#include "File1.h"
#include "SeleM1.h"
#include "forms/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace Declare1;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_estimate";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

qint32 Add(ob::dao::Recordset& rs, int no, const QString& path, int level, int sort, int child)
{
    rs.addNew();
    const qint32 id = rs["ID"].toLong();
    rs["見積NO"].setValue(no);
    rs["階層パス"].setValue(path);
    rs["階層"].setValue(level);
    rs["ソートNO"].setValue(sort);
    rs["子"].setValue(child);
    rs["金額"].setValue(1000);
    rs.update();
    return id;
}

// One estimate of about `lines` detail lines and as many timber lines, in a
// fresh data folder; the estimate number goes to Mitumori_No.
struct Big_Estimate {
    QTemporaryDir dir;
    explicit Big_Estimate(int lines, int estimates = 1)
    {
        App();
        QDir::setCurrent(dir.path());
        Load_Option_RTN();
        {
            auto db = ob::dao::Database::create(DB_Sekisan_Path);
            for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
                DBSchema::Create_Table(db, t);
            auto tanka = ob::dao::Database::create(DB_Tanka_Path);
            DBSchema::Create_Table(tanka, DBSchema::Index_Table());
        }
        File1::DB_Open_RTN();
        DB_Sekisan.beginTrans();
        auto head = DB_Sekisan.openRecordset("積算1");
        auto s2 = DB_Sekisan.openRecordset("積算2");
        auto z1 = DB_Sekisan.openRecordset("材積1");
        for (int e = 0; e < estimates; ++e) {
            head.addNew();
            Mitumori_No = head["見積NO"].toLong();
            head["工事名称"].setValue(QStringLiteral("大きな見積"));
            head.update();
        }
        int made = 0;
        for (int a = 1; made < lines; ++a) {
            const qint32 top = Add(s2, Mitumori_No, "0", 1, a, 1);
            const QString p1 = "0_" + QString::number(top);
            for (int b = 1; b <= 10 && made < lines; ++b) {
                const qint32 mid = Add(s2, Mitumori_No, p1, 2, b, 1);
                const QString p2 = p1 + "_" + QString::number(mid);
                for (int c = 1; c <= 10 && made < lines; ++c, ++made) {
                    const qint32 leaf = Add(s2, Mitumori_No, p2, 3, c, 1);
                    Add(z1, Mitumori_No, p2 + "_" + QString::number(leaf), 4, 1, 0);
                }
            }
        }
        DB_Sekisan.commitTrans();
    }
    ~Big_Estimate() { File1::DB_Close_RTN(); }
};

void BM_Copy_Mitumori(benchmark::State& state)
{
    Big_Estimate big(int(state.range(0)));
    ob::forms::ScriptedPrompter quiet;
    const int no = Mitumori_No;
    for (auto _ : state) {
        Mitumori_No = no;
        if (!DBTool2::Copy_Mitumori_RTN())
            state.SkipWithError("copy failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_Copy_Mitumori)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_List_Refill(benchmark::State& state)
{
    Big_Estimate big(0, int(state.range(0)));
    SeleM1 list;
    list.Load();
    for (auto _ : state) {
        list.SeleM1_Set_vsF1();
        list.SeleM1_Set_Data_to_vsF1();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_List_Refill)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
