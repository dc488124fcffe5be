/*
 * Cuts a stereo block into three bands with eight biquad sections, then mixes the bands twice,
 * each time with its own three gains per sample. prepare sizes the buffers and sets the capacity
 * that process clamps to, and setSampleRate designs the sections, so both belong before the first
 * block. The sections keep their state between blocks, so consecutive blocks must arrive in order.
 */
#include "FxBandSplitter.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{
namespace
{
// Butterworth sections by the bilinear transform without prewarping.
void designLowPass (BiquadSection& s, double w2, double w2sqrt2, double T)
{
    // w2sqrt2 is 2 * sqrt(2) * w, so it already holds the bilinear factor 2. Dividing by D makes
    // a0 equal 1, and b0 + b1 + b2 equals 1 + a1 + a2, so the gain at DC is 1. Without prewarping,
    // the 4649 Hz edge lands near 4489 Hz at a rate of 44100.
    const double wT2 = w2 * T * T, D = wT2 + 4.0 + w2sqrt2 * T;
    s.setCoefficients (wT2 / D, 2.0 * wT2 / D, wT2 / D, 2.0 * (wT2 - 4.0) / D, (wT2 + 4.0 - w2sqrt2 * T) / D);
}

// Same denominator as designLowPass; the numerator 4, -8, 4 sums to zero, which blocks DC.
void designHighPass (BiquadSection& s, double w2, double w2sqrt2, double T)
{
    const double wT2 = w2 * T * T, D = wT2 + 4.0 + w2sqrt2 * T;
    s.setCoefficients (4.0 / D, -8.0 / D, 4.0 / D, 2.0 * (wT2 - 4.0) / D, (wT2 + 4.0 - w2sqrt2 * T) / D);
}

constexpr double kLowSquared = 3184171.2502970533, kLowTerm = 5047.115017747922;     // 284 Hz
constexpr double kHighSquared = 853254974.8449157, kHighTerm = 82619.85111799327;    // 4649 Hz
} // namespace

FxBandSplitter::FxBandSplitter()
{
    for (auto* r : { &effectHigh, &effectMid, &effectLow, &bypassHigh, &bypassMid, &bypassLow })
        r->setValue (1.0f);
}

void FxBandSplitter::prepare (int blockSize)
{
    // A negative size counts as 0. Buffers that already have the right size keep their contents.
    const auto n = (size_t) std::max (0, blockSize);
    for (auto* set : { &bands, &gains })
        for (auto& b : *set)
            if (b.size() != n)
                b.assign (n, 0.0f);
    for (auto* set : { &effectOutput, &bypassOutput })
        for (auto& b : *set)
            if (b.size() != n)
                b.assign (n, 0.0f);
    capacity = (int) n;
}

void FxBandSplitter::setSampleRate (int rate)
{
    for (auto& s : sections)
    {
        // The next run rebuilds a section's state from its sample history, so history left from
        // the old rate would sound in the new one.
        s.clearState();
        if (rate < 1)
            s.clearToSilence();
    }
    if (rate >= 1)
    {
        const double T = 1.0 / rate;
        for (auto& s : sections)
            s.setSampleRate (rate);
        designHighPass (sections[0], kHighSquared, kHighTerm, T);
        designHighPass (sections[1], kHighSquared, kHighTerm, T);
        designHighPass (sections[2], kLowSquared, kLowTerm, T);
        designHighPass (sections[3], kLowSquared, kLowTerm, T);
        designLowPass (sections[4], kHighSquared, kHighTerm, T);
        designLowPass (sections[5], kHighSquared, kHighTerm, T);
        designLowPass (sections[6], kLowSquared, kLowTerm, T);
        designLowPass (sections[7], kLowSquared, kLowTerm, T);
    }
    for (auto* r : { &effectHigh, &effectMid, &effectLow, &bypassHigh, &bypassMid, &bypassLow })
        r->setSampleRate (rate > 0 ? rate : 44100);
}

void FxBandSplitter::process (const float* left, const float* right, int n) noexcept
{
    n = std::min (n, capacity);
    auto* hl = bands[0].data(); auto* hr = bands[1].data();
    auto* ml = bands[2].data(); auto* mr = bands[3].data();
    auto* ll = bands[4].data(); auto* lr = bands[5].data();

    // Each edge is one design run twice, which makes it 6 dB down at the edge. The second pass
    // works in place but needs its own section, because a section holds the state of one pass.
    sections[0].process (left, right, hl, hr, n);
    sections[1].process (hl, hr, hl, hr, n);
    sections[2].process (left, right, ml, mr, n);
    sections[3].process (ml, mr, ml, mr, n);
    sections[4].process (ml, mr, ml, mr, n);
    sections[5].process (ml, mr, ml, mr, n);
    sections[6].process (left, right, ll, lr, n);
    sections[7].process (ll, lr, ll, lr, n);

    // This order must match the gains indices read in the mix below: 0 to 2 for the effect, 3 to 5
    // for the bypass.
    GainRamp* ramps[] = { &effectHigh, &effectMid, &effectLow, &bypassHigh, &bypassMid, &bypassLow };
    for (size_t g = 0; g < 6; ++g)
        ramps[g]->fillValues (gains[g].data(), n);

    for (int i = 0; i < n; ++i)
    {
        const float eh = gains[0][(size_t) i], em = gains[1][(size_t) i], el = gains[2][(size_t) i];
        const float bh = gains[3][(size_t) i], bm = gains[4][(size_t) i], bl = gains[5][(size_t) i];
        effectOutput[0][(size_t) i] = hl[i] * eh + ml[i] * em + ll[i] * el;
        effectOutput[1][(size_t) i] = hr[i] * eh + mr[i] * em + lr[i] * el;
        bypassOutput[0][(size_t) i] = hl[i] * bh + ml[i] * bm + ll[i] * bl;
        bypassOutput[1][(size_t) i] = hr[i] * bh + mr[i] * bm + lr[i] * bl;
    }
    outputReady = true;
}

} // namespace vqxfrm
