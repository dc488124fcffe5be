/*
 * Adds band-passed white noise to the signal, with loudness and band both derived from knob steps
 * of 0 to 255. processCore fills a block with gain-ramped noise, filters it in pieces cut at the
 * unit steps of colorStep, recomputes the filter after each full piece, and adds the result to the
 * unscaled input. The level is taken from the knobs directly, while the band follows the smoother,
 * so the two can be at different Color steps while the knob glides.
 */
#include "ColorFxNoise.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
float eighth (float x) noexcept
{
    x *= x;
    x *= x;
    return x * x;
}
float sixteenth (float x) noexcept
{
    x = eighth (x);
    return x * x;
}
} // namespace

ColorFxNoise::ColorFxNoise (int samplingRate, int bufferSizeIn)
    : EffectBase (44100, 512, cutTail), colorStep (0, 255, kStepMs, 44100.0f),
      bandPass (std::max (rateOrDefault (samplingRate), 10)),
      maxCentreHz (0.45 * rateOrDefault (samplingRate))
{
    const int r = rateOrDefault (samplingRate);
    const int n = blockSizeOrDefault (bufferSizeIn);
    color.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    parameter.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&color);
    addParameter (&parameter);
    if (r != 44100)
        colorStep.setSampleRate ((float) r, 1.0f / (float) r);
    colorStep.reset (127);
    noise.prepareToPlay (n, (double) r);
    noise.setGain (0.0f);
    bandPass.q = 0.7071067811865476;
    bandPass.cutoff = (float) (bandPass.sampleRate / 2) * 0.5f + 2.5f;
    bandPass.feedback = 0.7f;
    bandPass.calculateCoefficients();
    updateBandPass();
    noiseLeft.assign ((size_t) n, 0.0f);
    noiseRight.assign ((size_t) n, 0.0f);
}

ColorFxNoise::~ColorFxNoise() = default;

int ColorFxNoise::knob (const LinearParameter& p) const noexcept
{
    float v = 0.5f;
    p.getValue (&v);
    // The product is truncated, so 0.5 becomes 127 and only 1.0 reaches 255. Negative values and
    // NaN fail the comparison and give 0.
    return v > 0.0f ? (int) (std::min (v, 1.0f) * 255.0f) : 0;
}

// Left of the silent steps 124..131 the level grows as the step falls, from about 0.004 at 123 to
// 1.39 at 0. To the right it climbs from 0 at 132 to 0.8 at 157, then drops to about 0.08 at 255.
float ColorFxNoise::colorLevel (int x) const noexcept
{
    const float fx = (float) x;
    if (x <= 40)
        return 1.3913028f - 0.011220184f * fx;
    if (x <= 123)
        return eighth (1.0f - 0.0014f * (fx - 40.0f)) * (1.3913028f - 0.011220184f * fx);
    if (x <= 131)
        return 0.0f;
    if (x <= 156)
        return 0.8f - 0.0012800002f * (157.0f - fx) * (157.0f - fx);
    if (x <= 181)
        return 0.5366159f + 0.010535363f * (182.0f - fx);
    return eighth (1.0f - 0.004f * (fx - 180.0f)) * 0.011220184f * (fx - 131.0f);
}

float ColorFxNoise::paramLevel (int x) const noexcept
{
    return (float) ((double) x * 0.004153936422825402);
}

float ColorFxNoiseZqm730Qrb2::paramLevel (int x) const noexcept
{
    const float u = (float) x * 0.0078125f;
    // The two branches meet at step 128, where v is 1 and the level 0.15. Step 64 gives 0.0375.
    const float v = x < 128 ? u * u : u * u * u + 4.0f * (u - 1.0f) * (u - 1.0f) * (u - 1.0f);
    return v * 0.15f;
}

float ColorFxNoise::calculateNoiseLevel (int c, int p) const noexcept
{
    return colorLevel (std::clamp (c, 0, 255)) * paramLevel (std::clamp (p, 0, 255));
}

void ColorFxNoise::updateBandPass() noexcept
{
    const int d = colorStep.getValue();
    float f = 0.7f;
    double q = 2.0;
    int w = d;
    constexpr double kQSlope = -0.090908953638174;
    if (d == 127 || d == 128)
    {
        // Between 127 and 128 the centre jumps from the top of the range to the bottom, so the
        // filter's memory is cleared rather than carried into the other band.
        bandPass.clearState();
        w = d == 127 ? 127 : 0;
    }
    else if (d <= 123)
    {
        // The sixteenth power keeps the feedback near 0.7 over much of the travel and raises it to
        // 0.8 close to the end.
        f = 0.7f + 0.1f * sixteenth ((float) (123 - d) * 0.008130081f);
        if (d >= 117)
            q = 2.0 * std::pow (2.0, (d - 116) * kQSlope);
    }
    else if (d <= 126)
        q = 2.0 * std::pow (2.0, (d - 116) * kQSlope);
    else if (d <= 131)
        w = d - 128;
    else
    {
        f = 0.7f + 0.1f * sixteenth ((float) (d - 132) * 0.008130081f);
        if (d >= 245)
            q = 2.0 * std::pow (2.0, (d - 244) * kQSlope);
        w = d - 128;
    }
    const double f0 = 100.0 * std::pow (2.0, w * 0.056919193352912546);
    // This reduces to f0 * q / (q - 0.5), so q has to stay above 0.5; the lowest value reached is
    // about 1, at step 255. Step 0 has f0 100 and q 2, which gives 133 Hz.
    const double x = std::min ((f0 * (-0.5 - q) / (0.5 - q) - f0) * q, maxCentreHz);
    bandPass.q = q;
    bandPass.cutoff = std::max (std::min (bandPass.nyquist, (float) x), 5.0f);
    bandPass.calculateCoefficients();
    bandPass.feedback = std::min (f, 1.0f);
}

int ColorFxNoise::processCore (float* left, float* right, int n)
{
    const int c = knob (color);
    colorStep.setValue (c);
    const float g = calculateNoiseLevel (c, knob (parameter));
    n = std::min (n, (int) noiseLeft.size());
    noise.processSoundWithRampedGain (noiseLeft.data(), noiseRight.data(), n, g);

    int done = 0;
    // A piece ends exactly on a step and is filtered with the old coefficients before they are
    // updated. The minimum of 1 keeps the loop advancing.
    while (colorStep.isMoving() && n - done >= colorStep.getSamplesToNextStep())
    {
        const int s = std::max (1, colorStep.getSamplesToNextStep());
        colorStep.processSamples (s);
        bandPass.processInPlace (noiseLeft.data() + done, noiseRight.data() + done, s);
        updateBandPass();
        done += s;
    }
    // The remainder moves the smoother part of the way, so the next block carries on within the
    // same step.
    colorStep.processSamples (n - done);
    bandPass.processInPlace (noiseLeft.data() + done, noiseRight.data() + done, n - done);

    for (int i = 0; i < n; ++i)
    {
        left[i] += noiseLeft[(size_t) i];
        right[i] += noiseRight[(size_t) i];
    }
    return 0;
}

int ColorFxNoise::onSamplingRateChanged (int newRate, int)
{
    if (newRate >= 0)
    {
        const int r = rateOrDefault (newRate);
        colorStep.setSampleRate ((float) r, 1.0f / (float) r);
    }
    const int r = rateOrDefault (newRate);
    noise.prepareToPlay (bufferSize, (double) r);
    bandPass.setSampleRate (r);
    maxCentreHz = 0.45 * r;
    return 0;
}

int ColorFxNoise::onBufferSizeChanged (int)
{
    noise.prepareToPlay (bufferSize, (double) samplingRate);
    if ((int) noiseLeft.size() != bufferSize)
    {
        noiseLeft.assign ((size_t) bufferSize, 0.0f);
        noiseRight.assign ((size_t) bufferSize, 0.0f);
    }
    else
    {
        std::fill (noiseLeft.begin(), noiseLeft.end(), 0.0f);
        std::fill (noiseRight.begin(), noiseRight.end(), 0.0f);
    }
    return 0;
}

int ColorFxNoise::onActivate()
{
    // The smoother jumps to the knob, so the band starts where it is set instead of gliding from
    // an earlier position.
    colorStep.reset (knob (color));
    updateBandPass();
    // The starting gain is held to 1, although processCore can ask for more: Color 0 with
    // Parameter 255 gives about 1.47 here.
    noise.setGain (std::clamp (calculateNoiseLevel (knob (color), knob (parameter)), 0.0f, 1.0f));
    return 0;
}

} // namespace vqxfrm
