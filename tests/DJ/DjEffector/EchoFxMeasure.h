#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace fxtest
{

// Magnitude of the DFT of x[from, from + length) at f Hz (Goertzel).
inline double dftMagnitude (const std::vector<float>& x, size_t from, size_t length, double f, double rate)
{
    const double w = 2.0 * M_PI * f / rate, c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + length && i < x.size(); ++i)
    {
        const double s = (double) x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - c * s1 * s2));
}

// Sum of squares of x[from, from + length).
inline double energy (const std::vector<float>& x, size_t from, size_t length)
{
    double e = 0.0;
    for (size_t i = from; i < from + length && i < x.size(); ++i)
        e += (double) x[i] * x[i];
    return e;
}

// Energy-weighted centre of x[from, from + length) in frames.
inline double energyCentre (const std::vector<float>& x, size_t from, size_t length)
{
    double e = 0.0, m = 0.0;
    for (size_t i = from; i < from + length && i < x.size(); ++i)
    {
        const double p = (double) x[i] * x[i];
        e += p;
        m += p * (double) i;
    }
    return e > 0.0 ? m / e : 0.0;
}

// Averaged power spectrum of x at f (Hann windows of `window` frames,
// half-overlapped).
inline double averagedPower (const std::vector<float>& x, double f, double rate, size_t window)
{
    const double w = 2.0 * M_PI * f / rate, c = 2.0 * std::cos (w);
    double total = 0.0;
    int count = 0;
    for (size_t from = 0; from + window <= x.size(); from += window / 2, ++count)
    {
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = 0; i < window; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) window);
            const double s = hann * (double) x[from + i] + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        total += s1 * s1 + s2 * s2 - c * s1 * s2;
    }
    return count > 0 ? total / count : 0.0;
}

// Reverberation time from an impulse response by Schroeder's backward
// integration: the line through the decay curve between `fromDb` and `toDb`
// (negative) extrapolated to `spanDb`, in seconds.
inline double decayTime (const std::vector<float>& h, double rate, double fromDb, double toDb, double spanDb)
{
    std::vector<double> e (h.size() + 1, 0.0);
    for (size_t i = h.size(); i-- > 0;)
        e[i] = e[i + 1] + (double) h[i] * h[i];
    if (e[0] <= 0.0)
        return 0.0;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int n = 0;
    for (size_t i = 0; i < h.size(); ++i)
    {
        const double db = 10.0 * std::log10 (std::max (e[i] / e[0], 1e-30));
        if (db > fromDb)
            continue;
        if (db < toDb)
            break;
        const double t = (double) i / rate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++n;
    }
    if (n < 2)
        return 0.0;
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return slope < 0.0 ? spanDb / -slope : 0.0;
}

} // namespace fxtest
