/*
 * Filters a signal and sums its energy or level over beat windows. Each band routine has filtered
 * copy the signal into the context's signalWork and run a section there, then sizes its output and
 * adds up window by window through windowSum. signalWork is shared, so a filtered signal lasts
 * until the next routine runs. Filter state has moved on once the section has run, even if a later
 * check makes the routine return false.
 */
#include "BandLevels.h"

#include "PhraseFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Sum of f(y) over the 1-based samples first .. last, cut to 1 .. n.
template <typename F>
double windowSum (const double* y, std::int32_t n, std::int64_t first, std::int64_t last, F f) noexcept
{
    // A window wholly outside 1 .. n, or with last before first, gives 0. With n = 100, the window
    // 95 .. 110 sums six samples.
    first = std::max<std::int64_t> (first, 1);
    last = std::min<std::int64_t> (last, n);
    double sum = 0.0;
    for (std::int64_t i = first; i <= last; ++i)
        sum += f (y[i - 1]);
    return sum;
}

double square (double v) noexcept { return v * v; }

bool filtered (BiquadSection& section, const AnalysisDoubleArray& signal, std::vector<double>& y) noexcept
{
    if (signal.count < 0 || (signal.count > 0 && signal.data == nullptr))
        return false;
    // The exception has to stop here, since the function is noexcept. The section has not run yet,
    // so its state is unchanged on failure.
    try
    {
        y.assign (signal.data, signal.data + signal.count);
    }
    catch (...)
    {
        return false;
    }
    runSectionInPlace (section, y.data(), (std::int32_t) y.size());
    return true;
}
} // namespace

bool quarterBeatSums (const double* y, std::int32_t n, const std::int32_t* beats, std::int32_t beatCount,
                      std::int32_t w, std::int32_t beatLength, std::int32_t estimatedEnds, double scale,
                      double* out) noexcept
{
    for (std::int32_t i = 1; i <= beatCount; ++i)
    {
        const std::int64_t g = beats[i - 1];
        // estimatedEnds must be at least 1: with 0 the last beat would read past the end of beats.
        const std::int64_t h = i + estimatedEnds <= beatCount ? beats[i] : g + beatLength - 1;
        // Equality passes and leaves the fourth window empty, with sum 0.
        if (h < g + 3 * (std::int64_t) w)
            return false;
        double* q = out + 4 * (i - 1);
        q[0] = windowSum (y, n, g, g + w - 1, square) * scale;
        q[1] = windowSum (y, n, g + w, g + 2 * w - 1, square) * scale;
        q[2] = windowSum (y, n, g + 2 * w, g + 3 * w - 1, square) * scale;
        // Takes what is left up to h - 1, so the rounding of w ends up in this window.
        q[3] = windowSum (y, n, g + 3 * w, h - 1, square) * scale;
    }
    return true;
}

bool bandQuarterBeatEnergy (SongStructureContext& context, const AnalysisDoubleArray& signal,
                            const AnalysisIntArray& beats, std::int32_t beatCount, double bpm, double rate) noexcept
{
    auto& y = context.signalWork;
    if (! filtered (context.bassLowpass, signal, y) || beatCount < 0 || (beatCount > 0 && beats.data == nullptr))
        return false;
    auto* q = AnalysisDoubleArray::setSize (context.quarterBeatEnergy, 4 * beatCount, true);
    if (q == nullptr)
        return false;
    const double beat = rate * 60.0 / bpm;
    // Rounded to the nearest sample: 120 bpm at 5512.5 Hz is 2756.25 samples a beat, so w = 689
    // and length = 2756.
    const auto w = (std::int32_t) (0.25 * beat + 0.5);
    const auto length = (std::int32_t) (beat + 0.5);
    // A narrow range instead of an equality test, so a rate off by a rounding error still matches.
    const double scale = rate > 5512.45 && rate < 5512.55 ? 1.0 : 4.0;
    // The last two beats both end an estimated beat length after their start.
    if (! quarterBeatSums (y.data(), (std::int32_t) y.size(), beats.data, beatCount, w, length, 2, scale, q))
        return false;
    // Beats after the last full bar get no bar sum: 10 beats make 2 bars.
    const std::int32_t bars = beatCount / 4;
    auto* b = AnalysisDoubleArray::setSize (context.barBassEnergy, bars, true);
    if (b == nullptr)
        return false;
    for (std::int32_t bar = 0; bar < bars; ++bar)
    {
        double sum = 0.0;
        for (int k = 0; k < 16; ++k)
            sum += q[16 * bar + k];
        b[bar] = sum;
    }
    return true;
}

bool bandRectifiedBeatLevel (SongStructureContext& context, const AnalysisDoubleArray& signal,
                             const AnalysisIntArray& beats, std::int32_t beatCount, AnalysisDoubleArray& levels,
                             double bpm, double rate) noexcept
{
    auto& z = context.signalWork;
    if (! filtered (context.beatLevelFilter, signal, z) || beatCount < 0 || (beatCount > 0 && beats.data == nullptr))
        return false;
    // Rectifying has to come before smoothing, or positive and negative swings would cancel.
    for (auto& v : z)
        v = std::abs (v);
    runSectionInPlace (context.beatLevelSmoother, z.data(), (std::int32_t) z.size());
    auto* out = AnalysisDoubleArray::setSize (levels, beatCount, true);
    if (out == nullptr)
        return false;
    const auto n = (std::int32_t) z.size();
    for (std::int32_t i = 1; i <= beatCount; ++i)
    {
        const std::int64_t g = beats.data[i - 1];
        std::int64_t end;
        if (i < beatCount)
            end = beats.data[i];
        else
        {
            end = g + (std::int64_t) (rate * 60.0 / bpm);
            if (end - 1 > n)
                end = n;
        }
        // Fails for beats out of order and for a last beat that starts after the signal's end:
        // with n = 1000 and g = 1200, end was cut to 1000.
        if (end < g)
            return false;
        out[i - 1] = windowSum (z.data(), n, g, end - 1, [] (double v) { return v; }) * 4.0;
    }
    return true;
}

bool bandQuarterBeatEnergyOnGrid (SongStructureContext& context, const AnalysisDoubleArray& signal,
                                  std::int32_t firstBeatMs, AnalysisDoubleArray& energies, double bpm,
                                  double rate) noexcept
{
    auto& y = context.signalWork;
    if (! filtered (context.attackFilter, signal, y))
        return false;
    const auto n = (std::int32_t) y.size();
    const double beat = rate * 60.0 / bpm;
    // The first beat's 0-based sample, rounded: 100 ms at 5512.5 Hz gives 551.
    const auto e = (std::int32_t) (firstBeatMs * 0.001 * rate + 0.5);
    const auto length = (std::int32_t) (beat + 0.5);
    // Whole beats that fit after e, with no division when a beat rounds to 0 samples. For n =
    // 10000, e = 551 and length = 2756 this is 9449 / 2756 = 3.
    const std::int32_t k = length == 0 ? 0 : (n - e) / length;
    const auto w = (std::int32_t) (0.25 * beat + 0.5);
    // k is negative when the first beat lies a beat length or more past the signal's end.
    if (4 * k < 0)
        return false;
    auto* out = AnalysisDoubleArray::setSize (energies, 4 * k, true);
    if (out == nullptr)
        return false;
    // w is rounded separately, so three quarters can exceed a very short beat: 2 samples give w =
    // 1, and 2 - 3 < 0.
    if (k > 0 && length - 3 * w < 0)
        return false;
    for (std::int32_t j = 1; j <= k; ++j)
    {
        // 0-based sample s is the 1-based sample s + 1.
        const std::int64_t s = e + (std::int64_t) (j - 1) * length + 1;
        double* q = out + 4 * (j - 1);
        q[0] = windowSum (y.data(), n, s, s + w - 1, square) * 4.0;
        q[1] = windowSum (y.data(), n, s + w, s + 2 * w - 1, square) * 4.0;
        q[2] = windowSum (y.data(), n, s + 2 * w, s + 3 * w - 1, square) * 4.0;
        // Ends on the sample before the next beat's s, so the beats join without gap or overlap.
        q[3] = windowSum (y.data(), n, s + 3 * w, s + length - 1, square) * 4.0;
    }
    return true;
}
