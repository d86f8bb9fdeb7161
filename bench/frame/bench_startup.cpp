// Start-up of the program to a usable main window, as a process, against a
// bare Qt main window started the same way on the same machine: each helper
// starts, shows its window maximised, paints it once and ends. The program's
// helper also reads the settings, opens both databases and the master index
// and lays out its panes, in a fresh ready data folder. The ratio of the two
// medians is the counter "ratio_to_bare_window" (also "x_bare"); both
// windows are painted at the same size, the screen's work area.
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

QString DataFolder()
{
    static QTemporaryDir dir;
    static bool done = false;
    if (!done) {
        done = true;
        for (const QString& f : QDir(QStringLiteral(OB_PRISTINE_DATA_DIR)).entryList(QDir::Files))
            QFile::copy(QStringLiteral(OB_PRISTINE_DATA_DIR "/") + f, dir.filePath(f));
    }
    return dir.path();
}

// The size of window each helper painted ("WxH"), as it last reported it.
QHash<QString, QByteArray> Painted_Size;

double Run(const QString& helper)
{
    QProcess p;
    p.setWorkingDirectory(DataFolder());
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
    // Both windows must have been painted at the same size to be compared.
    const QByteArray programSize = Painted_Size.value(QStringLiteral("bench_startup_once"));
    const QByteArray bareSize = Painted_Size.value(QStringLiteral("bench_bare_window"));
    if (programSize.isEmpty() || programSize != bareSize) {
        state.SkipWithError(("window sizes differ: program " + programSize + ", bare " + bareSize).constData());
        return;
    }
    state.SetLabel(programSize.toStdString());
    state.counters["x_bare"] = program / bare;
    state.counters["ratio_to_bare_window"] = program / bare;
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
