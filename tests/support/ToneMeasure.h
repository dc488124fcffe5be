#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace testkit
{

// Level of the `frequency` component of a signal in dB relative to
// `reference` amplitude, by correlating with a sine and cosine over the
// whole stretch (use a whole number of periods, or a long stretch).
inline double toneAmplitude (const float* x, std::size_t n, double frequency, double rate)
{
    double s = 0.0, c = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double phase = 2.0 * M_PI * frequency * (double) i / rate;
        s += x[i] * std::sin (phase);
        c += x[i] * std::cos (phase);
    }
    return 2.0 * std::sqrt (s * s + c * c) / (double) n;
}

// Gain in dB of a stereo in-place processor at one frequency: a sine of
// amplitude 0.25 runs for `seconds` through `process` in blocks of
// `blockSize`; the last half second is measured.
inline double stereoGainDb (const std::function<void (float* l, float* r, int n)>& process, double frequency,
                            double rate = 44100.0, int blockSize = 512, double seconds = 1.0)
{
    const auto total = (std::size_t) (rate * seconds);
    std::vector<float> l (total), r (total);
    for (std::size_t i = 0; i < total; ++i)
        l[i] = r[i] = (float) (0.25 * std::sin (2.0 * M_PI * frequency * (double) i / rate));
    for (std::size_t pos = 0; pos < total; pos += (std::size_t) blockSize)
    {
        const int n = (int) std::min<std::size_t> ((std::size_t) blockSize, total - pos);
        process (l.data() + pos, r.data() + pos, n);
    }
    // A whole number of periods within the last half second, so the
    // correlation has no leakage bias.
    const double periods = std::floor (0.5 * frequency);
    const auto measured = periods >= 1.0 ? (std::size_t) std::lround (periods * rate / frequency) : (std::size_t) (rate * 0.5);
    const auto start = total - measured;
    return 20.0 * std::log10 (toneAmplitude (l.data() + start, measured, frequency, rate) / 0.25);
}

} // namespace testkit
