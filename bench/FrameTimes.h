#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchsupport
{

// Puts the mean and the 99th percentile of per-frame times (ms) into the
// benchmark's counters "mean_ms" and "p99_ms".
inline void reportFrameTimes (benchmark::State& state, std::vector<double>& ms)
{
    std::sort (ms.begin(), ms.end());
    double sum = 0.0;
    for (auto v : ms)
        sum += v;
    state.counters["mean_ms"] = ms.empty() ? 0.0 : sum / (double) ms.size();
    state.counters["p99_ms"] = ms.empty() ? 0.0 : ms[std::min (ms.size() - 1, (size_t) ((double) ms.size() * 0.99))];
}

} // namespace benchsupport
