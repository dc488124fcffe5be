/*
 * Builds four sets of cutoff frequencies and, for three sample rates, the one-pole filter
 * coefficient that belongs to each entry. Three sets are interpolated from a few fixed points and
 * the fourth is derived from the third. The work is done once, in the constructor of a single
 * static object; the two public functions then only check their arguments and read from it.
 */
#include "BeatFilterTables.h"

#include <array>
#include <cmath>

namespace vqxfrm
{

namespace
{
// The entries that fix each set; those between them are filled by a
// monotone cubic (Fritsch-Carlson) through the logarithms of these values,
// so that every set is smooth and strictly monotone over its 129 entries.
constexpr int kKnots = 17;
constexpr int kKnotIndex[kKnots] = { 0, 1, 2, 4, 8, 16, 24, 32, 48, 64, 80, 96, 112, 120, 124, 127, 128 };
constexpr double kKnotHz[3][kKnots] = {
    { 23718.55943, 21324.14879, 20217.59439, 18558.2221, 16080.7935, 12517.7508, 9916.911977, 7908.694648,
      5034.774379, 3142.262627, 1884.60814, 1080.004578, 629.9455244, 520.9794355, 493.9523255, 485.523794,
      484.9621866 },
    { 16845.12953, 12823.23914, 11176.66196, 8996.408433, 6350.969604, 3601.180923, 2200.963822, 1399.312273,
      612.7225545, 298.2933157, 165.019842, 104.8090012, 77.32467215, 71.15296535, 69.6456148, 69.17732294,
      69.14614945 },
    { 207.396, 246.1499859, 281.8450844, 345.4860138, 450.6599968, 629.2487527, 841.0041885, 1141.438578,
      2134.356956, 3879.546, 6913.608372, 12222.67139, 21227.40534, 27629.74966, 31395.49805, 34485.9687,
      35568.596 }
};

constexpr int kRates[3] = { 44100, 48000, 96000 };
// Each cap is 0.319 of its rate.
constexpr double kMaxHz[3] = { 14067.9, 15312.0, 30624.0 };

struct Tables
{
    std::array<std::array<double, BeatFilterTables::kSize>, 4> hz {};
    // Indexed by rate in the order of kRates, then by set, then by entry.
    std::array<std::array<std::array<float, BeatFilterTables::kSize>, 4>, 3> coefficients {};

    Tables()
    {
        for (int set = 0; set < 3; ++set)
            fill (set);
        // Must follow the fill of set 2, which it scales down by two octaves: entry 0 becomes
        // 207.396 / 4 = 51.849 Hz.
        for (int i = 0; i < BeatFilterTables::kSize; ++i)
            hz[3][(size_t) i] = hz[2][(size_t) i] * 0.25;
        const double pi = 3.14159265358979323846;
        for (int r = 0; r < 3; ++r)
            for (int set = 0; set < 4; ++set)
                for (int i = 0; i < BeatFilterTables::kSize; ++i)
                {
                    const double fs = kRates[r];
                    // Limits only the coefficients; frequency() still returns the uncapped value.
                    // At 44100 Hz the first entry of set 0, about 23719 Hz, lies above half the
                    // rate, where the tangent turns negative, and is taken as 14067.9 Hz.
                    const double fc = std::min (hz[(size_t) set][(size_t) i], kMaxHz[r]);
                    // The cutoff goes through the tangent twice, here and for k. At the cap, fw
                    // comes to about 0.498 of the rate, just below the half at which the second
                    // tangent has its pole.
                    const float fw = (float) (std::tan (fc * pi / fs) * fs / pi);
                    const double k = std::tan ((double) fw * pi / fs);
                    const bool lowPass = set == 0 || set == 2;
                    // Sets 0 and 2 get the low-pass input gain, sets 1 and 3 the high-pass one.
                    // For the same k the two add up to 1.
                    coefficients[(size_t) r][(size_t) set][(size_t) i] = (float) (lowPass ? k / (k + 1.0) : 1.0 / (k + 1.0));
                }
    }

    // Monotone piecewise-cubic Hermite interpolation of log(Hz) over the
    // knots.
    void fill (int set)
    {
        double x[kKnots], y[kKnots], delta[kKnots - 1], m[kKnots];
        for (int k = 0; k < kKnots; ++k)
        {
            x[k] = kKnotIndex[k];
            y[k] = std::log (kKnotHz[set][k]);
        }
        for (int k = 0; k < kKnots - 1; ++k)
            delta[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
        // The end knots have one neighbour each, so they take the slope of their only interval.
        m[0] = delta[0];
        m[kKnots - 1] = delta[kKnots - 2];
        for (int k = 1; k < kKnots - 1; ++k)
        {
            // A flat tangent at a turning point or level stretch prevents overshoot, and keeps
            // zero slopes out of the divisions below.
            if (delta[k - 1] * delta[k] <= 0.0)
            {
                m[k] = 0.0;
                continue;
            }
            // Weighted harmonic mean (Fritsch-Butland): keeps the cubic
            // monotone on uneven knot spacing.
            const double h0 = x[k] - x[k - 1], h1 = x[k + 1] - x[k];
            // The nearer neighbour's interval weighs more: at knot 8, between 4 and 16, h0 is 4
            // and h1 is 8, so w1 is 20 and w2 is 16.
            const double w1 = 2.0 * h1 + h0, w2 = h1 + 2.0 * h0;
            m[k] = (w1 + w2) / (w1 / delta[k - 1] + w2 / delta[k]);
        }
        for (int k = 0; k < kKnots - 1; ++k)
        {
            const double h = x[k + 1] - x[k];
            for (int i = kKnotIndex[k]; i <= kKnotIndex[k + 1]; ++i)
            {
                const double t = ((double) i - x[k]) / h;
                const double t2 = t * t, t3 = t2 * t;
                const double v = (2 * t3 - 3 * t2 + 1) * y[k] + (t3 - 2 * t2 + t) * h * m[k]
                                 + (-2 * t3 + 3 * t2) * y[k + 1] + (t3 - t2) * h * m[k + 1];
                hz[(size_t) set][(size_t) i] = std::exp (v);
            }
            // Puts back the exact knot value in place of the one rounded by the logarithm and
            // exponential. The last knot starts no interval, so it is restored after the loop.
            hz[(size_t) set][(size_t) kKnotIndex[k]] = kKnotHz[set][k];
        }
        hz[(size_t) set][(size_t) kKnotIndex[kKnots - 1]] = kKnotHz[set][kKnots - 1];
    }
};

// Being local to the function, the object is also complete when another file's static initialiser
// asks for it first.
const Tables& tables()
{
    static const Tables built;
    return built;
}

// Built during static initialisation, before any audio thread exists.
[[maybe_unused]] const Tables& builtAtStartUp = tables();
} // namespace

double BeatFilterTables::frequency (int set, int index) noexcept
{
    if (set < 0 || set > 3 || index < 0 || index >= kSize)
        return 0.0;
    return tables().hz[(size_t) set][(size_t) index];
}

// Gives kSize entries that stay valid until static destruction. The rate must match one of kRates
// exactly; for another rate or a set outside 0 to 3 the result is null, which the caller has to
// check.
const float* BeatFilterTables::coefficients (int set, int rate) noexcept
{
    if (set < 0 || set > 3)
        return nullptr;
    for (int r = 0; r < 3; ++r)
        if (kRates[r] == rate)
            return tables().coefficients[(size_t) r][(size_t) set].data();
    return nullptr;
}

} // namespace vqxfrm
