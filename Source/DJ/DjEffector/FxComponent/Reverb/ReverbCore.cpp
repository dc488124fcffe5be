#include "ReverbCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
void setCutoff (IirFilter& f, float hz) noexcept
{
    f.cutoff = std::clamp (hz, 5.0f, std::max (5.0f, f.nyquist));
    f.calculateCoefficients();
}
} // namespace

// Whole samples at 96 kHz: comb 1 left, comb 1 right, comb 2 left, ...
const float ReverbCore::kBaseDelayMs[10] = { 2121.0f / 96.0f, 3712.0f / 96.0f, 3832.0f / 96.0f, 2230.0f / 96.0f,
                                             2290.0f / 96.0f, 3923.0f / 96.0f, 3984.0f / 96.0f, 2381.0f / 96.0f,
                                             2064.0f / 96.0f, 2293.0f / 96.0f };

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
      inputLowPass (rateOrDefault (samplingRate)), inputHighPass (rateOrDefault (samplingRate))
{
    const int rate = rateOrDefault (samplingRate);
    sizeParameter.initialiseReal (1.0f, 100.0f, 1.0f, 1.0f);
    parameterList.push_back (&sizeParameter);
    for (auto& f : dampingFilters)
        f = IirLpf1stOrder (rate);
    for (int i = 0; i < kNumCombs; ++i)
    {
        combs[i] = std::make_unique<ReverbCombFilter> (rate, blockSizeIn);
        combs[i]->setDampingFilter (&dampingFilters[i]);
        combs[i]->clearLength = (int) (kClearTimeMs * 0.001f * (float) rate);
    }
    for (auto& a : allPasses)
    {
        a = std::make_unique<ReverbAllPassFilter> (rate, blockSizeIn);
        a->clearLength = (int) (kClearTimeMs * 0.001f * (float) rate);
    }
    stepSamples = (int) ((float) rate * 0.04f);
    setNumChannels (4);
    setBufferSize (std::max (blockSizeIn, 1));
}

ReverbCore::~ReverbCore() = default;

bool ReverbCore::onBufferSizeChanged()
{
    const int n = std::max (blockSize, 1);
    for (auto* v : { &accumulator[0], &accumulator[1], &combOut[0], &combOut[1] })
        if ((int) v->size() != n)
            v->assign ((size_t) n, 0.0f);
    for (auto& c : combs)
        c->setBufferSize (n);
    for (auto& a : allPasses)
        a->setBufferSize (n);
    return true;
}

bool ReverbCore::onSampleRateChanged (int oldRate)
{
    const int rate = (int) sampleRate;
    for (IirFilter* f : { (IirFilter*) &inputLowPass, (IirFilter*) &inputHighPass })
        f->setSampleRate (rate);
    for (auto& f : dampingFilters)
        f.setSampleRate (rate);
    for (auto& c : combs)
        c->setSampleRate (sampleRate, invSampleRate);
    for (auto& a : allPasses)
        a->setSampleRate (sampleRate, invSampleRate);
    if (oldRate > 0)
    {
        stepSamples = (int) ((double) stepSamples * rate / oldRate);
        stepRemaining = (int) ((double) stepRemaining * rate / oldRate);
    }
    updateFixedParameters();
    return true;
}

void ReverbCore::updateFixedParameters() noexcept
{
    if (parameterInformation == nullptr)
        return;
    FixedParameters fixed {};
    parameterInformation->getFixedParameters ((int) sampleRate, fixed);
    setCutoff (inputLowPass, fixed.inputLowPassHz);
    setCutoff (inputHighPass, fixed.inputHighPassHz);
    for (auto& f : dampingFilters)
        setCutoff (f, fixed.dampingHz);
    allPasses[0]->setDelayAndGain (fixed.allPass1DelayMs[0], fixed.allPass1DelayMs[1], fixed.allPass1Gain[0],
                                   fixed.allPass1Gain[1]);
    allPasses[1]->setDelayAndGain (fixed.allPass2DelayMs[0], fixed.allPass2DelayMs[1], fixed.allPass2Gain[0],
                                   fixed.allPass2Gain[1]);
    outputGain = fixed.outputGain;
    for (auto& c : combs)
        c->interpolate = fixed.interpolate;
    for (auto& a : allPasses)
        a->interpolate = fixed.interpolate;
}

void ReverbCore::updateCombParameters (bool fromSizeStep) noexcept
{
    if (parameterInformation == nullptr)
        return;
    CombParameters out = combState;
    parameterInformation->getCombParameters ((int) sampleRate, currentSize, fromSizeStep, combState, out);
    combState = out;
    inputGain = out.inputGain;
    for (int i = 0; i < kNumCombs; ++i)
    {
        combs[i]->setDelayTimes (out.delayMs[2 * i], out.delayMs[2 * i + 1]);
        combs[i]->setFeedbackGains (out.gain[2 * i], out.gain[2 * i + 1]);
    }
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
    for (auto& c : combs)
        c->setSmoothingTime (stepTimeMs);
    updateCombParameters (true);
}

void ReverbCore::reset() noexcept
{
    updateFixedParameters();
    updateCombParameters (false);
    inputLowPass.clearState();
    inputHighPass.clearState();
    for (auto& f : dampingFilters)
        f.clearState();
    for (auto& c : combs)
        c->reset();
    for (auto& a : allPasses)
        a->reset();
    float v = 1.0f;
    sizeParameter.getValue (&v);
    currentSize = targetSize = (int) v;
    stepTimeMs = smoothingTimeCalculator != nullptr
                     ? smoothingTimeCalculator->getInitialStepTime (currentSize, targetSize)
                     : 40.0f;
    stepSamples = stepRemaining = 0;
    settled = true;
}

void ReverbCore::process (float* left, float* right, int n) noexcept
{
    const int capacity = (int) accumulator[0].size();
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
    inputLowPass.processInPlace (left, right, n);
    inputHighPass.processInPlace (left, right, n);
    std::fill (accumulator[0].begin(), accumulator[0].begin() + n, 0.0f);
    std::fill (accumulator[1].begin(), accumulator[1].begin() + n, 0.0f);
    for (auto& c : combs)
    {
        c->process (left, right, combOut[0].data(), combOut[1].data(), n);
        for (int i = 0; i < n; ++i)
        {
            accumulator[0][(size_t) i] += combOut[0][(size_t) i];
            accumulator[1][(size_t) i] += combOut[1][(size_t) i];
        }
    }
    std::copy (accumulator[0].begin(), accumulator[0].begin() + n, left);
    std::copy (accumulator[1].begin(), accumulator[1].begin() + n, right);
    allPasses[0]->process (left, right, n);
    allPasses[1]->process (left, right, n);
    for (int i = 0; i < n; ++i)
    {
        left[i] *= outputGain;
        right[i] *= outputGain;
    }
}

} // namespace vqxfrm
