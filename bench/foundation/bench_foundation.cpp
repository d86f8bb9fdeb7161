// The routines every grid recalculation runs per line: rounding, unit price,
// amount, profit rate, and the displayed number.
//
// Each is printed as a ratio to the same work done the plainest way, on the
// same inputs, in the same run:
// - rounding to whole units half away from zero: std::round on the same
//   sequence of doubles ("ratio_to_std_round");
// - unit price, amount, profit and profit rate of a line: the same formulas
//   on doubles with std::round, for the same cost, rate and quantity under
//   the same options ("ratio_to_plain_double");
// - the number with thousands separators: a plain loop copying the same text
//   into a reserved QString with a comma before every third integer digit
//   ("ratio_to_plain_loop").
// The anchors' results are checked against the program's, so a fast anchor
// that does less is caught. A single call takes nanoseconds, so each
// iteration times a batch of 1,000 calls of each side, the two batches
// alternating: the manual time is that of the program's batch, the counters
// are per call (program_ns, <anchor>_ns) and the ratio.
#include <benchmark/benchmark.h>

#include "Declare1.h"
#include "Keisan.h"
#include "Modu1.h"
#include "../common/Ratio.h"

#include <QString>

#include <chrono>
#include <cmath>

using ob::rt::Money;

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int Batch = 1000;

// Per-call times of both sides, the ratio and the anchor's own time.
void Report(benchmark::State& state, const char* anchor, double programSeconds, double anchorSeconds)
{
    const double calls = double(state.iterations()) * Batch;
    state.counters["program_ns"] = calls > 0 ? programSeconds * 1e9 / calls : 0;
    state.counters[std::string(anchor) + "_ns"] = calls > 0 ? anchorSeconds * 1e9 / calls : 0;
    bench::SetRatio(state, anchor, programSeconds, anchorSeconds);
}

void BM_Shishagonyu(benchmark::State& state)
{
    double r = 0, v = 1234.5678;
    double plainV = v;
    double programSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        double programSum = 0, plainSum = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            Keisan::Shishagonyu_RTN(v, -1, r);
            benchmark::DoNotOptimize(r);
            programSum += r;
            v += 0.37;
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            const double plain = std::round(plainV);
            benchmark::DoNotOptimize(plain);
            plainSum += plain;
            plainV += 0.37;
        }
        const auto t2 = Clock::now();
        if (plainSum != programSum) {
            state.SkipWithError("std::round gave other whole units");
            break;
        }
        programSeconds += Seconds(t0, t1);
        anchorSeconds += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    Report(state, "std_round", programSeconds, anchorSeconds);
}
BENCHMARK(BM_Shishagonyu)->UseManualTime();

// A line's figures as plain doubles: the unit price from the cost by the
// profit rate on the selling price (basis 0), rounded half up to whole yen
// (option "0"); the amount; the profit; the profit rate rounded half up and
// held within plus or minus 99.
struct PlainLine {
    double price = 0, amount = 0, profit = 0, rate = 0;
};

PlainLine PlainLineFigures(double cost, double profitRate, double quantity)
{
    PlainLine l;
    l.price = std::round(cost * 100 / (100 - profitRate));
    l.amount = l.price * quantity;
    l.profit = l.amount - cost;
    double rate = 0;
    if (l.amount > 0 && cost > 0)
        rate = l.amount >= cost ? (l.amount - cost) * 100 / l.amount : -((cost - l.amount) * 100 / cost);
    l.rate = std::round(std::fmin(99.0, std::fmax(-99.0, rate)));
    return l;
}

void BM_LineCalculation(benchmark::State& state)
{
    Declare1::MOption_Data[3] = QStringLiteral("0");
    Declare1::Rieki_Kijun = 0;
    Money cost = Money::fromInt(1234), price, amount, profit;
    double rate = 0;
    double plainCost = 1234, plainRate = 23.5, plainQuantity = 12.5;
    PlainLine plain;
    double programSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            Keisan::Tanka_Keisan(cost, 23.5, price);
            Keisan::Kingaku_Keisan(price, 12.5, amount);
            Keisan::Rieki_Keisan(amount, cost, profit);
            Keisan::Riekiritu_Keisan2(amount, cost, rate);
            benchmark::DoNotOptimize(rate);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            // The inputs are made opaque so that the figures are worked out
            // at every call and not once at compile time.
            benchmark::DoNotOptimize(plainCost);
            benchmark::DoNotOptimize(plainRate);
            benchmark::DoNotOptimize(plainQuantity);
            plain = PlainLineFigures(plainCost, plainRate, plainQuantity);
            benchmark::DoNotOptimize(plain);
        }
        const auto t2 = Clock::now();
        if (plain.price != price.toDouble() || plain.amount != amount.toDouble() || plain.profit != profit.toDouble()
            || plain.rate != rate) {
            state.SkipWithError("the plain figures differ from the program's");
            break;
        }
        programSeconds += Seconds(t0, t1);
        anchorSeconds += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    Report(state, "plain_double", programSeconds, anchorSeconds);
}
BENCHMARK(BM_LineCalculation)->UseManualTime();

// Thousands separators put in by a plain loop: an optional minus, the
// integer digits with a comma before every group of three from the right,
// then the rest of the text as it stands.
void PlainComma(const QString& text, QString& out)
{
    out.clear();
    out.reserve(text.size() + text.size() / 3);
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && s[i] == u'-')
        out += s[i++];
    qsizetype digits = 0;
    while (i + digits < n && s[i + digits] != u'.')
        ++digits;
    for (qsizetype d = 0; d < digits; ++d) {
        if (d > 0 && (digits - d) % 3 == 0)
            out += u',';
        out += s[i + d];
    }
    out.append(s + i + digits, n - i - digits);
}

void BM_SetComma(benchmark::State& state)
{
    const QString text = QStringLiteral("1234567.891");
    QString r, plain;
    double programSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            Modu1::Set_Comma_RTN(text, r);
            benchmark::DoNotOptimize(r);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            PlainComma(text, plain);
            benchmark::DoNotOptimize(plain);
        }
        const auto t2 = Clock::now();
        if (plain != r || r != QStringLiteral("1,234,567.891")) {
            state.SkipWithError("the plain loop gave another text");
            break;
        }
        programSeconds += Seconds(t0, t1);
        anchorSeconds += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    Report(state, "plain_loop", programSeconds, anchorSeconds);
}
BENCHMARK(BM_SetComma)->UseManualTime();

} // namespace
