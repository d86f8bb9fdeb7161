// Start-up of the program to a usable main window, as a process, against a
// bare Qt main window started the same way on the same machine: each helper
// starts, shows its window maximised, paints it once and ends. The program's
// helper also reads the settings, opens both databases and the master index
// and lays out its panes, in a fresh ready data folder. The ratio of the two
// medians is the counter "x_bare".
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

QString DataFolder()
{
    static QTemporaryDir dir;
    static bool done = false;
    if (!done) {
        done = true;
        for (const QString& f : QDir(QStringLiteral(OB_DATA_DIR)).entryList(QDir::Files))
            QFile::copy(QStringLiteral(OB_DATA_DIR "/") + f, dir.filePath(f));
    }
    return dir.path();
}

double Run(const QString& helper)
{
    QProcess p;
    p.setWorkingDirectory(DataFolder());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto t0 = std::chrono::steady_clock::now();
    p.start(Helpers + QLatin1Char('/') + helper, {});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(const QString& helper, int n)
{
    std::vector<double> t;
    for (int i = 0; i < n; ++i)
        t.push_back(Run(helper));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void BM_BareMainWindowProcess(benchmark::State& state)
{
    for (auto _ : state)
        Run(QStringLiteral("bench_bare_window"));
}
BENCHMARK(BM_BareMainWindowProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

void BM_StartUpProcess(benchmark::State& state)
{
    for (auto _ : state)
        Run(QStringLiteral("bench_startup_once"));
    const double program = Median(QStringLiteral("bench_startup_once"), 15);
    const double bare = Median(QStringLiteral("bench_bare_window"), 15);
    state.counters["x_bare"] = program / bare;
}
BENCHMARK(BM_StartUpProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
