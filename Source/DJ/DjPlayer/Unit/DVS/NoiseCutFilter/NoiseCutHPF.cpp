/*
 * High-passes a stereo block in place through two parallel filters and mixes their outputs by how
 * fast the record last turned. The speed's magnitude passes an asymmetric smoother, the smoothed
 * value sets the weights of the first-order and second-order paths, and gain smoothers carry those
 * weights into the sum. Filter histories, smoothed speed and gains persist between blocks, so a
 * sample rate change, which recomputes the coefficients, also resets them.
 */
#include "NoiseCutHPF.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vqxfrm
{

bool AsymmetrySmoothFloat::onSampleRateChanged (int)
{
    rate = static_cast<int> (sampleRate) > 0 ? static_cast<int> (sampleRate) : 44100;
    return true;
}

float AsymmetrySmoothFloat::process (float targetIn, int n) noexcept
{
    const float target = absolute ? std::abs (targetIn) : targetIn;
    const float difference = target - value;
    if (std::abs (difference) < 1.1920929e-7f)
        return value;
    float ms = value >= target ? downMs : upMs;
    if (proportional)
        ms = (value >= target ? downMsPerUnit : upMsPerUnit) * std::abs (difference);
    // The step is the share n / length of the distance still left, so a steady target is neared by
    // shrinking steps. At 44.1 kHz a 128-sample block exceeds the 1 ms rise (44 samples) and lands
    // at once, while the 100 ms fall (about 4410) closes some 3% per block.
    const int length = static_cast<int> (ms * 0.001f * static_cast<float> (rate));
    if (length < 1 || n >= length)
        value = target;
    else
        value += difference * static_cast<float> (n) / static_cast<float> (length);
    return value;
}

NoiseCutHPF::NoiseCutHPF() : SamplingRateAndBufferSizeVariable<double, float> (44100.0, 1.0 / 44100.0)
{
    setBufferSize (128);
    setNumChannels (5);
    onSampleRateChanged (0);
}

void NoiseCutHPF::configureFilters (int rate) noexcept
{
    filterA.setSampleRate (rate);
    filterB.setSampleRate (rate);
    // A low sample rate pulls the 500 Hz cutoff down to Nyquist, with 5 Hz as the floor.
    const float cutoff = std::max (5.0f, std::min (kCutoffHz, filterA.nyquist));
    filterA.cutoff = cutoff;
    filterB.cutoff = cutoff;
    // A q of 1/sqrt(2) gives the Butterworth response, flat in the passband without a resonant
    // bump.
    filterB.q = 0.7071067811865476;
    filterA.calculateCoefficients();
    filterB.calculateCoefficients();
}

bool NoiseCutHPF::onSampleRateChanged (int)
{
    const int rate = static_cast<int> (sampleRate) > 0 ? static_cast<int> (sampleRate) : 44100;
    configureFilters (rate);
    magnitude.setSampleRate (static_cast<float> (rate), 1.0f / static_cast<float> (rate));
    for (auto* g : { &gainA, &gainB, &gainC })
        g->setSampleRate (static_cast<float> (rate), 1.0f / static_cast<float> (rate));
    reset();
    return true;
}

void NoiseCutHPF::reset() noexcept
{
    filterA.clearState();
    filterB.clearState();
    magnitude.reset();
    for (auto* g : { &gainA, &gainB, &gainC })
    {
        g->setValue (1.0f);
        g->setTarget (1.0f);
    }
    weightA = 1.0f;
    weightB = 0.0f;
}

void NoiseCutHPF::process (float* left, float* right, int n, double lastSpeed) noexcept
{
    // A block that does not fit the scratch channels is left unfiltered.
    if (left == nullptr || right == nullptr || n < 1 || n > getBlockSize() || getScratch (4) == nullptr)
        return;
    const float s = magnitude.process (static_cast<float> (lastSpeed), n);
    if (s < 0.0f)
    {
        VQX_CHECK_FAILED ("operator()");
        weightA = 1.0f;
        weightB = 0.0f;
    }
    else if (s < 0.45f)
    {
        weightA = 1.0f;
        weightB = 0.0f;
    }
    else if (s >= 0.55f)
    {
        weightA = 0.0f;
        weightB = 1.0f;
    }
    else
    {
        // The two lines cross at 0.5, where each weight is 0.5, and their sum stays at 1 across
        // the band.
        weightB = s * 9.999998f - 4.499999f;
        weightA = 5.499999f - s * 9.999998f;
    }

    float* a0 = getScratch (0);
    float* a1 = getScratch (1);
    float* b0 = getScratch (2);
    float* b1 = getScratch (3);
    float* ramp = getScratch (4);
    const auto bytes = sizeof (float) * static_cast<std::size_t> (n);
    // Each filter works in place, so each path needs its own copy of the input. Both run even at
    // weight 0, which keeps their histories current for the next cross-fade.
    std::memcpy (a0, left, bytes);
    std::memcpy (a1, right, bytes);
    std::memcpy (b0, left, bytes);
    std::memcpy (b1, right, bytes);
    filterA.processInPlace (a0, a1, n);
    gainA.setTarget (weightA);
    gainA.applyGain (a0, a1, ramp, n);
    filterB.processInPlace (b0, b1, n);
    gainB.setTarget (weightB);
    gainB.applyGain (b0, b1, ramp, n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = b0[i] + a0[i];
        right[i] = b1[i] + a1[i];
    }
}

} // namespace vqxfrm
