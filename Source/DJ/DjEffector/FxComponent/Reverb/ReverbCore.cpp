/*
 * Turns a size value into filter settings and runs the audio through the network with them. The
 * parameter strategy fills the fixed and comb settings, the smoothing calculator gives the length
 * of a step, and both results are handed to the network. process then applies the input gain, the
 * input filters, the combs and all-passes, and the output gain, in that order. Without a parameter
 * strategy the network keeps the settings it has.
 */
#include "ReverbCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

// Whole samples at 96 kHz: comb 1 left, comb 1 right, comb 2 left, ...
const float ReverbCore::kBaseDelayMs[10] = { 2121.0f / 96.0f, 3712.0f / 96.0f, 3832.0f / 96.0f, 2230.0f / 96.0f,
                                             2290.0f / 96.0f, 3923.0f / 96.0f, 3984.0f / 96.0f, 2381.0f / 96.0f,
                                             2064.0f / 96.0f, 2293.0f / 96.0f };

// Delays are written as frames at 96 kHz divided by 96, which gives milliseconds: 670 becomes
// about 6.98 ms. A damping cutoff too high for the rate is limited later by the network.
void ReverbCore::standardFixedParameters (int rate, FixedParameters& out) noexcept
{
    out.inputLowPassHz = 14000.0f;
    out.inputHighPassHz = 80.0f;
    out.dampingHz = rate == 44100 ? 18000.0f : rate == 48000 ? 20500.0f : rate == 96000 ? 30000.0f : 20000.0f;
    out.allPass1DelayMs[0] = 670.0f / 96.0f;
    out.allPass1DelayMs[1] = 791.0f / 96.0f;
    out.allPass2DelayMs[0] = 2183.0f / 96.0f;
    out.allPass2DelayMs[1] = 2062.0f / 96.0f;
    out.allPass1Gain[0] = out.allPass1Gain[1] = 0.7f;
    out.allPass2Gain[0] = out.allPass2Gain[1] = 0.7f;
    out.outputGain = 0.70794576f;
    out.interpolate = ! (rate == 44100 || rate == 48000);
}

// A parabola with its peak of 0.2 at 55, falling to about 0.007 at 1. From 91 up a fourth-power
// term lifts the end: at 100 it turns 0.066 into 0.083. At 91 the term is below 0.000002, so it
// joins without a noticeable jump.
float ReverbCore::standardInputGain (float v) noexcept
{
    float g = 0.2f - 6.61157e-5f * (v - 55.0f) * (v - 55.0f);
    if (v >= 91.0f)
    {
        const float x = (v - 90.0f) * 0.1f;
        g += 0.016528927f * x * x * x * x;
    }
    return g;
}

// Runs from about 0.38 at 1 through 1.0 at 50 to 2.08 at 100. The longest base delay, 41.5 ms,
// then reaches about 86.3 ms and stays under the comb's 100 ms limit; larger factors or base
// delays must respect that.
float ReverbCore::standardDelayScale (float v) noexcept
{
    const float a = 1.01f + 0.02306f * v;
    return 0.2f + 0.171f * a * a;
}

void ReverbCore::standardCombVoicing (float v, CombParameters& out) noexcept
{
    out.inputGain = standardInputGain (v);
    const float c = standardDelayScale (v);
    for (int i = 0; i < 10; ++i)
        out.delayMs[i] = c * kBaseDelayMs[i];
}

ReverbCore::ReverbCore (int samplingRate, int blockSizeIn)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rateOrDefault (samplingRate),
                                                       1.0f / (float) rateOrDefault (samplingRate)),
      network (rateOrDefault (samplingRate), blockSizeIn, kClearTimeMs)
{
    const int rate = rateOrDefault (samplingRate);
    sizeParameter.initialiseReal (1.0f, 100.0f, 1.0f, 1.0f);
    parameterList.push_back (&sizeParameter);
    stepSamples = (int) ((float) rate * 0.04f);
    setNumChannels (4);
    setBufferSize (std::max (blockSizeIn, 1));
}

ReverbCore::~ReverbCore() = default;

// The network's constructor leaves its work buffers empty; this call sizes them. process needs a
// capacity of at least 1 to advance.
bool ReverbCore::onBufferSizeChanged()
{
    network.setBufferSize (blockSize);
    return true;
}

bool ReverbCore::onSampleRateChanged (int oldRate)
{
    const int rate = (int) sampleRate;
    network.setSampleRate (sampleRate, invSampleRate);
    // Keeps the step's duration: 1764 frames at 44100 Hz become 3840 at 96000 Hz. An old rate of
    // zero cannot be scaled from.
    if (oldRate > 0)
    {
        stepSamples = (int) ((double) stepSamples * rate / oldRate);
        stepRemaining = (int) ((double) stepRemaining * rate / oldRate);
    }
    // Comes after the network has the new rate, because the cutoffs, damping and interpolation
    // choice depend on it.
    updateFixedParameters();
    return true;
}

void ReverbCore::updateFixedParameters() noexcept
{
    if (parameterInformation == nullptr)
        return;
    FixedParameters fixed {};
    parameterInformation->getFixedParameters ((int) sampleRate, fixed);
    network.setFixedParameters (fixed);
}

void ReverbCore::updateCombParameters (bool fromSizeStep) noexcept
{
    if (parameterInformation == nullptr)
        return;
    // Starts as a copy, so fields the strategy leaves alone, such as the gains after
    // standardCombVoicing, keep their last values.
    CombParameters out = combState;
    parameterInformation->getCombParameters ((int) sampleRate, currentSize, fromSizeStep, combState, out);
    combState = out;
    // Takes effect at once, while the comb delays and gains ramp.
    inputGain = out.inputGain;
    network.setCombParameters (out);
}

void ReverbCore::updateStepTime() noexcept
{
    if (smoothingTimeCalculator == nullptr)
        stepTimeMs = 40.0f;
    else if (settled)
        stepTimeMs = smoothingTimeCalculator->getInitialStepTime (currentSize, targetSize);
    else
        stepTimeMs = smoothingTimeCalculator->getStepTime (currentSize, targetSize, stepTimeMs);
    stepSamples = stepRemaining = (int) (stepTimeMs * 0.001f * sampleRate);
    // Set before the new comb targets, so that their ramps use this step's length.
    network.setSmoothingTime (stepTimeMs);
    updateCombParameters (true);
}

void ReverbCore::reset() noexcept
{
    updateFixedParameters();
    updateCombParameters (false);
    network.clearState();
    float v = 1.0f;
    sizeParameter.getValue (&v);
    // Jumps straight to the parameter's value; no steps are left to walk.
    currentSize = targetSize = (int) v;
    stepTimeMs = smoothingTimeCalculator != nullptr
                     ? smoothingTimeCalculator->getInitialStepTime (currentSize, targetSize)
                     : 40.0f;
    stepSamples = stepRemaining = 0;
    settled = true;
}

void ReverbCore::process (float* left, float* right, int n) noexcept
{
    const int capacity = network.capacity();
    // Longer blocks run in pieces: 1200 frames with a capacity of 512 become 512, 512 and 176.
    while (n > capacity)
    {
        process (left, right, capacity);
        left += capacity;
        right += capacity;
        n -= capacity;
    }
    if (n < 1)
        return;
    for (int i = 0; i < n; ++i)
    {
        left[i] *= inputGain;
        right[i] *= inputGain;
    }
    network.filterInput (left, right, n);
    network.runCombsAndAllPasses (left, right, n);
    network.applyOutputGain (left, right, n);
}

} // namespace vqxfrm
