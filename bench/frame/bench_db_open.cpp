// The database work of start-up and of opening an estimate, in a copy of the
// ready data folder: both databases opened with the list query and the
// master index, and the four stored line queries of an estimate. Every
// stored query is created afresh at each open.
#include "Declare1.h"
#include "File1.h"
#include "File2.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace Declare1;

struct Data_Folder {
    QTemporaryDir dir;
    Data_Folder()
    {
        for (const QString& f : QDir(QStringLiteral(OB_DATA_DIR)).entryList(QDir::Files))
            QFile::copy(QStringLiteral(OB_DATA_DIR "/") + f, dir.filePath(f));
        QDir::setCurrent(dir.path());
        Load_Option_RTN();
    }
};

void BM_OpenDatabases(benchmark::State& state)
{
    Data_Folder data;
    for (auto _ : state) {
        File1::DB_Open_RTN();
        File1::DB_Close_RTN();
    }
}
BENCHMARK(BM_OpenDatabases)->Unit(benchmark::kMillisecond);

void BM_OpenEstimateLineQueries(benchmark::State& state)
{
    Data_Folder data;
    File1::DB_Open_RTN();
    Mitumori_No = 1;
    KaisouPath = QStringLiteral("0");
    Kaisou = 1;
    for (auto _ : state) {
        File1::Open_qdMitumori2_1();
        File1::Open_qdMitumori2_2();
        File2::Open_qdZaiseki1_1();
        File2::Open_qdZaiseki1_2();
        File1::Close_qdMitumori2_1();
        File2::Close_qdZaiseki1_1();
    }
    File1::DB_Close_RTN();
}
BENCHMARK(BM_OpenEstimateLineQueries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
