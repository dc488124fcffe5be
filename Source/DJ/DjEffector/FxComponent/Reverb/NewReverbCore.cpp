#include "NewReverbCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{

void setReverbCutoff (IirFilter& f, float hz) noexcept
{
    f.cutoff = std::clamp (hz, 5.0f, std::max (5.0f, f.nyquist));
    f.calculateCoefficients();
}
} // namespace

NewReverbCore::NewReverbCore (int samplingRate, int blockSizeIn, Listener& l)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rateOrDefault (samplingRate),
                                                       1.0f / (float) rateOrDefault (samplingRate)),
      listener (l), inputLowPass (rateOrDefault (samplingRate)), inputHighPass (rateOrDefault (samplingRate))
{
    const int rate = rateOrDefault (samplingRate);
    pitch.initialiseInteger (0, 100, 50, 50);
    reverbTime.initialiseReal (0.0f, 6000.0f, 500.0f, 500.0f);
    roomSize.initialiseReal (10.0f, 100.0f, 38.0f, 38.0f);
    parameterList = { &pitch, &reverbTime, &roomSize };
    inputGainRamp.setSampleRate ((double) rate);
    inputGainRamp.setValue (0.0f);
    for (auto& f : dampingFilters)
        f = IirLpf1stOrder (rate);
    for (int i = 0; i < ReverbCore::kNumCombs; ++i)
    {
        combs[i] = std::make_unique<ReverbCombFilter> (rate, blockSizeIn);
        combs[i]->setDampingFilter (&dampingFilters[i]);
    }
    for (auto& a : allPasses)
        a = std::make_unique<ReverbAllPassFilter> (rate, blockSizeIn);
    setNumChannels (4);
    setBufferSize (std::max (blockSizeIn, 1));
}

NewReverbCore::~NewReverbCore() = default;

bool NewReverbCore::onBufferSizeChanged()
{
    const int n = std::max (blockSize, 1);
    for (auto* v : { &accumulator[0], &accumulator[1], &combOut[0], &combOut[1] })
        if ((int) v->size() != n)
            v->assign ((size_t) n, 0.0f);
    for (auto& c : combs)
        c->setBufferSize (n);
    for (auto& a : allPasses)
        a->setBufferSize (n);
    updateFixedParameters();
    return true;
}

bool NewReverbCore::onSampleRateChanged (int)
{
    const int rate = (int) sampleRate;
    inputLowPass.setSampleRate (rate);
    inputHighPass.setSampleRate (rate);
    for (auto& f : dampingFilters)
        f.setSampleRate (rate);
    for (auto& c : combs)
        c->setSampleRate (sampleRate, invSampleRate);
    for (auto& a : allPasses)
        a->setSampleRate (sampleRate, invSampleRate);
    inputGainRamp.setSampleRate ((double) rate);
    updateFixedParameters();
    return true;
}

void NewReverbCore::updateCombParameters() noexcept
{
    comb = listener.comb;
    stepTimeMs = listener.stepTimeMs;
    inputGainRamp.setTarget (comb.inputGain);
    for (int i = 0; i < ReverbCore::kNumCombs; ++i)
    {
        combs[i]->setDelayTimes (comb.delayMs[2 * i], comb.delayMs[2 * i + 1]);
        combs[i]->setFeedbackGains (comb.gain[2 * i], comb.gain[2 * i + 1]);
    }
    stepSamples = (int) (stepTimeMs * 0.001f * sampleRate);
    for (auto& c : combs)
        c->setSmoothingTime (stepTimeMs);
}

void NewReverbCore::updateFixedParameters() noexcept
{
    fixed = listener.fixed;
    setReverbCutoff (inputLowPass, fixed.inputLowPassHz);
    setReverbCutoff (inputHighPass, fixed.inputHighPassHz);
    for (auto& f : dampingFilters)
        setReverbCutoff (f, fixed.dampingHz);
    allPasses[0]->setDelayAndGain (fixed.allPass1DelayMs[0], fixed.allPass1DelayMs[1], fixed.allPass1Gain[0],
                                   fixed.allPass1Gain[1]);
    allPasses[1]->setDelayAndGain (fixed.allPass2DelayMs[0], fixed.allPass2DelayMs[1], fixed.allPass2Gain[0],
                                   fixed.allPass2Gain[1]);
    outputGain = fixed.outputGain;
    for (auto& c : combs)
        c->interpolate = fixed.interpolate;
    for (auto& a : allPasses)
        a->interpolate = fixed.interpolate;
    updateCombParameters();
    inputLowPass.clearState();
    inputHighPass.clearState();
    for (auto& f : dampingFilters)
        f.clearState();
    for (auto& c : combs)
        c->reset();
    for (auto& a : allPasses)
        a->reset();
    stepRemaining = 0;
    settled = true;
}

void NewReverbCore::startStep() noexcept
{
    settled = false;
    updateCombParameters();
    stepRemaining = stepSamples;
}

void NewReverbCore::processRun (float* left, float* right, int n) noexcept
{
    if (n < 1)
        return;
    inputGainRamp.process (left, right, left, right, n);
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
}

void NewReverbCore::process (float* left, float* right, int n) noexcept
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

    if (settled)
    {
        int p = 50;
        pitch.getValue (&p);
        float room = 10.0f, time = 500.0f;
        roomSize.getValue (&room);
        reverbTime.getValue (&time);
        if (p != targetPitch)
        {
            targetPitch = p;
            listener.onPitchChanged (currentPitch, targetPitch, stepTimeMs);
            startStep();
        }
        else if (std::abs (room - targetRoom) >= kFloatEpsilon)
        {
            targetRoom = room;
            listener.onRoomSizeChanged (currentRoom, targetRoom, stepTimeMs);
            startStep();
        }
        else if (std::abs (time - targetTime) >= kFloatEpsilon)
        {
            targetTime = time;
            listener.onReverbTimeChanged (currentTime, targetTime, stepTimeMs);
            startStep();
        }
    }

    inputLowPass.processInPlace (left, right, n);
    inputHighPass.processInPlace (left, right, n);

    float* l = left;
    float* r = right;
    for (int rest = n; rest > 0;)
    {
        if (settled)
        {
            processRun (l, r, rest);
            break;
        }
        if (rest < stepRemaining)
        {
            processRun (l, r, rest);
            stepRemaining -= rest;
            break;
        }
        const int k = stepRemaining;
        processRun (l, r, k);
        l += k;
        r += k;
        rest -= k;
        stepRemaining = 0;
        settled = true;
        if (currentPitch != targetPitch)
        {
            currentPitch += targetPitch > currentPitch ? 1 : -1;
            listener.onPitchChanged (currentPitch, targetPitch, stepTimeMs);
            startStep();
        }
        else if (std::abs (currentRoom - targetRoom) >= kFloatEpsilon)
        {
            currentRoom += std::clamp (targetRoom - currentRoom, -1.0f, 1.0f);
            listener.onRoomSizeChanged (currentRoom, targetRoom, stepTimeMs);
            startStep();
        }
        else if (std::abs (currentTime - targetTime) >= kFloatEpsilon)
            currentTime = targetTime;
    }

    for (int i = 0; i < n; ++i)
    {
        left[i] *= outputGain;
        right[i] *= outputGain;
    }
}

} // namespace vqxfrm
