// How every benchmark prints its figure: the program's time as a ratio to its
// anchor's, measured in the same run, as "ratio_to_<anchor>".
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// 0 when the anchor took no time (no iteration ran).
inline void SetRatio(benchmark::State& state, const std::string& anchor, double programSeconds,
                     double anchorSeconds)
{
    state.counters["ratio_to_" + anchor] = anchorSeconds > 0 ? programSeconds / anchorSeconds : 0;
}

// The times of alternating rounds, the program's and its anchor's. Report
// prints the median of the program's over the median of the anchor's as
// "ratio_to_<anchor>", and the least and greatest of the rounds' own ratios
// as ratio_min and ratio_max.
struct Rounds {
    std::vector<double> program, anchor;

    void Add(double p, double a)
    {
        program.push_back(p);
        anchor.push_back(a);
    }
    static double Median(std::vector<double> t)
    {
        std::sort(t.begin(), t.end());
        return t.empty() ? 0 : t[t.size() / 2];
    }
    void Report(benchmark::State& state, const std::string& anchorName) const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < program.size(); ++i)
            ratios.push_back(program[i] / anchor[i]);
        state.counters[anchorName + "_ms"] = 1000 * Median(anchor);
        SetRatio(state, anchorName, Median(program), Median(anchor));
        if (!ratios.empty()) {
            state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
            state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        }
    }
};

} // namespace bench
