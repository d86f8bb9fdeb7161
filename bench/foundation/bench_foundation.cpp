// The routines every grid recalculation runs per line: rounding, unit price,
// amount, profit rate, and the displayed number.
#include <benchmark/benchmark.h>

#include "Declare1.h"
#include "Keisan.h"
#include "Modu1.h"

using ob::rt::Money;

static void BM_Shishagonyu(benchmark::State& state)
{
    double r = 0, v = 1234.5678;
    for (auto _ : state) {
        Keisan::Shishagonyu_RTN(v, -1, r);
        benchmark::DoNotOptimize(r);
        v += 0.37;
    }
}
BENCHMARK(BM_Shishagonyu);

static void BM_LineCalculation(benchmark::State& state)
{
    Declare1::MOption_Data[3] = QStringLiteral("0");
    Declare1::Rieki_Kijun = 0;
    Money cost = Money::fromInt(1234), price, amount, profit;
    double rate = 0;
    for (auto _ : state) {
        Keisan::Tanka_Keisan(cost, 23.5, price);
        Keisan::Kingaku_Keisan(price, 12.5, amount);
        Keisan::Rieki_Keisan(amount, cost, profit);
        Keisan::Riekiritu_Keisan2(amount, cost, rate);
        benchmark::DoNotOptimize(rate);
    }
}
BENCHMARK(BM_LineCalculation);

static void BM_SetComma(benchmark::State& state)
{
    const QString text = QStringLiteral("1234567.891");
    QString r;
    for (auto _ : state) {
        Modu1::Set_Comma_RTN(text, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_SetComma);
