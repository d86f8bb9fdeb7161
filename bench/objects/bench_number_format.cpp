// Formatting amounts by a number format picture, against formatting the
// same values with QLocale (Japanese, two decimals, grouped) in the same run.
// Each benchmark reports its time per value and "ratio_to_qlocale", the ratio of
// the picture's time to QLocale's.
#include "WRNumberFormat.h"

#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

std::vector<double> Values()
{
    std::vector<double> v;
    for (int i = 0; i < 1000; ++i)
        v.push_back((i % 2 ? -1 : 1) * (i * 7919.37 + i * i * 0.25));
    return v;
}

template <class F>
double Seconds(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void RunPicture(benchmark::State& state, const char16_t* picture)
{
    const std::vector<double> values = Values();
    const QLocale locale(QLocale::Japanese, QLocale::Japan);
    wr::WRNumberFormat context;
    std::u16string text;
    double pictureTime = 0, anchorTime = 0;
    for (auto _ : state) {
        const double t = Seconds([&] {
            for (double v : values) {
                wr::FormatNumber(context, v, picture, text);
                benchmark::DoNotOptimize(text.data());
            }
        });
        anchorTime += Seconds([&] {
            for (double v : values) {
                QString s = locale.toString(v, 'f', 2);
                benchmark::DoNotOptimize(s.constData());
            }
        });
        pictureTime += t;
        state.SetIterationTime(t);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
    state.counters["ratio_to_qlocale"] = anchorTime > 0 ? pictureTime / anchorTime : 0;
}

void BM_FormatGroupedTwoDecimals(benchmark::State& state) { RunPicture(state, u"A#,##0.00"); }
BENCHMARK(BM_FormatGroupedTwoDecimals)->UseManualTime();

void BM_FormatThreeSectionsYen(benchmark::State& state) { RunPicture(state, u"AY#,##0;AY(#,##0);'ゼロ'"); }
BENCHMARK(BM_FormatThreeSectionsYen)->UseManualTime();

void BM_FormatKanjiNumerals(benchmark::State& state) { RunPicture(state, u"K1#Y"); }
BENCHMARK(BM_FormatKanjiNumerals)->UseManualTime();

} // namespace
