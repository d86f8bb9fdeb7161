// Start-up of the program until the list of estimates stands, as a process,
// against a bare Qt main window started the same way on the same machine:
// each helper starts, shows its window maximised, paints it once and ends.
// The program's helper also makes every registration of the program's main,
// reads the settings, opens both databases and the master index, shows the
// list of estimates and lays out its panes. Both run in the same data
// folder: the ready one (no estimate), or one whose estimate database is a
// builder's after years of use (300 estimates, 270,000 lines, about 56 MB).
//
// The two helpers alternate, round by round, so that a change of load on the
// machine falls on both. The counter "ratio_to_bare_window" (also "x_bare")
// is the median of the program's times over the median of the bare window's;
// ratio_min and ratio_max are the least and greatest of the rounds' ratios.
// Both windows must be painted at the same size, the screen's work area.
#include "../common/LargeEstimateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {
const QString Helpers = QStringLiteral(OB_HELPER_DIR);
const QString Program = QStringLiteral("bench_startup_once");
const QString Bare = QStringLiteral("bench_bare_window");

enum class Folder { Ready, Large };

QString DataFolder(Folder which)
{
    static QTemporaryDir ready, large;
    static bool readyDone = false, largeDone = false;
    if (which == Folder::Large) {
        if (!largeDone)
            benchdata::Copy_Large_Data_Folder(large.path());
        largeDone = true;
        return large.path();
    }
    if (!readyDone) {
        for (const QString& f : QDir(QStringLiteral(OB_PRISTINE_DATA_DIR)).entryList(QDir::Files))
            QFile::copy(QStringLiteral(OB_PRISTINE_DATA_DIR "/") + f, ready.filePath(f));
    }
    readyDone = true;
    return ready.path();
}

// The size of window each helper painted ("WxH"), as it last reported it.
QHash<QString, QByteArray> Painted_Size;

double Run(const QString& helper, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setReadChannel(QProcess::StandardOutput);
    const auto t0 = std::chrono::steady_clock::now();
    p.start(Helpers + QLatin1Char('/') + helper, {});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        std::abort();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    Painted_Size[helper] = lines.isEmpty() ? QByteArray() : lines.last().trimmed();
    return seconds;
}

double Median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t[t.size() / 2];
}

void StartUp(benchmark::State& state, Folder which)
{
    const QString folder = DataFolder(which);
    // Once each, untimed: the first start stores the queries in the file and
    // brings the helpers' libraries into memory.
    Run(Program, folder);
    Run(Bare, folder);
    std::vector<double> program, bare, ratios;
    for (auto _ : state) {
        const double b = Run(Bare, folder);
        const double p = Run(Program, folder);
        bare.push_back(b);
        program.push_back(p);
        ratios.push_back(p / b);
        state.SetIterationTime(p);
    }
    // Both windows must have been painted at the same size to be compared.
    const QByteArray programSize = Painted_Size.value(Program);
    const QByteArray bareSize = Painted_Size.value(Bare);
    if (programSize.isEmpty() || programSize != bareSize) {
        state.SkipWithError(("window sizes differ: program " + programSize + ", bare " + bareSize).constData());
        return;
    }
    state.SetLabel(programSize.toStdString());
    const double ratio = Median(program) / Median(bare);
    state.counters["bare_window_ms"] = Median(bare) * 1000;
    state.counters["x_bare"] = ratio;
    state.counters["ratio_to_bare_window"] = ratio;
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}

void BM_StartUpProcess(benchmark::State& state) { StartUp(state, Folder::Ready); }
BENCHMARK(BM_StartUpProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_StartUpProcess_LargeFile(benchmark::State& state) { StartUp(state, Folder::Large); }
BENCHMARK(BM_StartUpProcess_LargeFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
