#pragma once

// Figures the application benchmarks take from their runs: percentiles and
// means of samples, and the paint time of the window's --verbose frame lines.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchfigures
{
// The sample at fraction `p` of the sorted samples (0 when there are none).
inline double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[std::min (v.size() - 1, (size_t) (p * (double) v.size()))];
}

inline double mean (const std::vector<double>& v)
{
    double sum = 0.0;
    for (auto x : v)
        sum += x;
    return v.empty() ? 0.0 : sum / (double) v.size();
}

// The paint CPU time (ms) of a --verbose frame line ("Window drawn: frame
// N, W x H pixels, paint T ms CPU"); negative for any other line.
inline double paintCpuMs (const std::string& line)
{
    if (line.find ("Window drawn: frame") == std::string::npos)
        return -1.0;
    const auto at = line.find (", paint ");
    return at == std::string::npos ? -1.0 : std::atof (line.c_str() + at + 8);
}
} // namespace benchfigures
