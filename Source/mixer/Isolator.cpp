/*
 * Splits a stereo signal into high, mid and low bands, scales each by its knob's ramped gain and
 * writes their sum back over the input. A block is cut into pieces that fit the band buffers, and
 * each piece is filtered, scaled and summed in turn. Coefficients and buffer sizes depend on the
 * inherited sampleRate and blockSize, so setSampleRate and setBlockSize must run again when those
 * change.
 */
#include "Isolator.h"

#include "EqTables.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

Isolator::Isolator()
{
    for (auto& g : bandGain)
        g.setValue (eqtables::isolatorGain()[127]);
    setSampleRate();
    setBlockSize();
}

void Isolator::designFilters() noexcept
{
    for (int f = 0; f < 4; ++f)
        for (auto& s : filters[(size_t) f])
        {
            s.clearState();
            s.setSampleRate (sampleRate);
            // Without a valid rate the division below has no meaning, so the section is silenced
            // instead.
            if (sampleRate <= 0.0)
            {
                s.clearToSilence();
                continue;
            }
            // Bilinear Butterworth design with a prewarped corner: 4649 Hz at 44100 Hz gives K =
            // 0.344 and N = 0.623.
            const double K = std::tan (M_PI * kCrossover[f] / sampleRate), K2 = K * K;
            const double N = 1.0 / (1.0 + M_SQRT2 * K + K2);
            const double a1 = 2.0 * (K2 - 1.0) * N, a2 = (1.0 - M_SQRT2 * K + K2) * N;
            const bool highPass = f <= 1;
            if (highPass)
                s.setCoefficients (N, -2.0 * N, N, a1, a2);
            else
                s.setCoefficients (K2 * N, 2.0 * K2 * N, K2 * N, a1, a2);
        }
}

int Isolator::setSampleRate()
{
    for (auto& g : bandGain)
        g.setSampleRate (sampleRate);
    designFilters();
    return kDone;
}

int Isolator::setBlockSize()
{
    // At least one sample, because processStereo advances by capacity and would loop forever on 0.
    const auto n = (size_t) std::max (1, blockSize);
    for (auto& band : bands)
        for (auto& ch : band)
            ch.assign (n, 0.0f);
    capacity = (int) n;
    return kDone;
}

int Isolator::process (const MixerBlock& block)
{
    if (block.numChannels < 2)
        return kDone;
    return processStereo (block.channels[0], block.channels[1], block.numSamples);
}

int Isolator::processStereo (float* left, float* right, int n)
{
    // With capacity 512 and n = 1200 the pieces are 512, 512 and 176 samples.
    for (int pos = 0; pos < n; pos += capacity)
        processPiece (left + pos, right + pos, std::min (capacity, n - pos));
    return kDone;
}

int Isolator::processPiece (float* left, float* right, int n) noexcept
{
    for (int b = 0; b < 3; ++b)
    {
        const float wanted = eqtables::isolatorGain()[(size_t) std::clamp (knob[(size_t) b].get(), 0, 255)];
        if (bandGain[(size_t) b].getTarget() != wanted)
            bandGain[(size_t) b].setTarget (wanted);
    }

    auto* hl = bands[0][0].data(); auto* hr = bands[0][1].data();
    auto* ml = bands[1][0].data(); auto* mr = bands[1][1].data();
    auto* ll = bands[2][0].data(); auto* lr = bands[2][1].data();

    // All three bands read left and right, so these stay unwritten until the final sum. The second
    // section of each pair runs in place.
    filters[0][0].process (left, right, hl, hr, n);
    filters[0][1].process (hl, hr, hl, hr, n);
    filters[1][0].process (left, right, ml, mr, n);
    filters[1][1].process (ml, mr, ml, mr, n);
    filters[2][0].process (ml, mr, ml, mr, n);
    filters[2][1].process (ml, mr, ml, mr, n);
    filters[3][0].process (left, right, ll, lr, n);
    filters[3][1].process (ll, lr, ll, lr, n);

    bandGain[0].process (hl, hr, hl, hr, n);
    bandGain[1].process (ml, mr, ml, mr, n);
    bandGain[2].process (ll, lr, ll, lr, n);

    for (int i = 0; i < n; ++i)
    {
        left[i] = hl[i] + ml[i] + ll[i];
        right[i] = hr[i] + mr[i] + lr[i];
    }
    return kDone;
}

int Isolator::setParameter (int index, float value)
{
    if (index >= 0 && index < 3)
        knob[(size_t) index].set (std::clamp ((int) value, 0, 255));
    return kDone;
}

float Isolator::getParameter (int index)
{
    return index >= 0 && index < 3 ? (float) knob[(size_t) index].get() : 0.0f;
}

} // namespace vqxfrm
