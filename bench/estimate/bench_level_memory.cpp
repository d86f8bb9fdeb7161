// Resident memory of the program with a level of 8,000 lines open in the
// detail-entry window, against a process showing a bare main window of the
// same size: both are level_memory_once, started the same way. The program's
// process starts as the program's main starts it (its main window, toolbar,
// menus, the estimate list), opens the estimate from the list and its level
// by "内訳", paints its main window once and reads its own resident set; the
// bare one shows and paints a plain main window at the size the program's
// takes. The two alternate, round by round, the program each time in a new
// data folder. "ratio_to_bare_main_window" is the median of the program's
// resident memory over the median of the bare window's; ratio_min and
// ratio_max are the least and greatest of the rounds' ratios, program_mb and
// bare_main_window_mb the medians themselves.
#include "../common/Ratio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const QString Helper = QStringLiteral(OB_HELPER_DIR "/level_memory_once");

struct Shown {
    QByteArray size;
    double megabytes = 0;
};

QByteArray Run(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(Helper, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::abort();
    return p.readAllStandardOutput();
}

Shown Show(const QStringList& args)
{
    const QList<QByteArray> lines = Run(args).trimmed().split('\n');
    if (lines.size() < 2)
        std::abort();
    Shown s;
    s.size = lines[lines.size() - 2].trimmed();
    s.megabytes = lines.last().trimmed().toDouble() / 1024;
    if (s.megabytes <= 0)
        std::abort();
    return s;
}

void BM_ResidentMemoryLevel8000(benchmark::State& state)
{
    const auto program = [] {
        QTemporaryDir folder;
        if (!folder.isValid())
            std::abort();
        return Show({QStringLiteral("program"), folder.path()});
    };
    const QStringList bare{QStringLiteral("bare")};
    // Once each, unmeasured: the first start brings the libraries in.
    program();
    Show(bare);
    bench::Rounds rounds;
    Shown p, b;
    for (auto _ : state) {
        b = Show(bare);
        p = program();
        rounds.Add(p.megabytes, b.megabytes);
    }
    if (p.size != b.size) {
        state.SkipWithError(("window sizes differ: program " + p.size + ", bare " + b.size).constData());
        return;
    }
    state.SetLabel(p.size.toStdString());
    rounds.Report(state, "bare_main_window");
    state.counters.erase("bare_main_window_ms");
    state.counters["program_mb"] = bench::Rounds::Median(rounds.program);
    state.counters["bare_main_window_mb"] = bench::Rounds::Median(rounds.anchor);
}
BENCHMARK(BM_ResidentMemoryLevel8000)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
