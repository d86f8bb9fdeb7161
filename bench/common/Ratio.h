// How every benchmark prints its figure: the program's time as a ratio to its
// anchor's, measured in the same run, as "ratio_to_<anchor>".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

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

} // namespace bench
