/*
 * Runs each block through the pitch shifter and adds a copy of the result that has passed a short
 * swept delay with feedback. processCore() first calls applyParameters(), which derived effects
 * override to set the core parameters, then shifts in place, builds the flanged copy in the work
 * buffers and sums both under their own gain ramps. The delay line, sweep and feedback carry over
 * between blocks; a change of rate or block size restarts them.
 */
#include "RobotCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr float kRobotGainRampMs = 3.3f;
constexpr float kRobotStartGain = 0.75f;
} // namespace

RobotCore::RobotCore (int rate, int frames, bool muteNearStop)
    : EffectBase (rateOrDefault (rate), blockSizeOrDefault (frames), cutTail),
      shifter (blockSizeOrDefault (frames), (double) rateOrDefault (rate)),
      flangedGain (kRobotGainRampMs, (double) rateOrDefault (rate)),
      shiftedGain (kRobotGainRampMs, (double) rateOrDefault (rate)),
      resonance (kRobotGainRampMs, (float) rateOrDefault (rate))
{
    corePitch.initialiseInteger (-200, 200, 0, 0);
    corePitchGain.initialiseReal (0.0f, 1.0f, 0.75f, 0.75f);
    coreFlangerGain.initialiseReal (0.0f, 1.0f, 0.75f, 0.75f);
    coreResonance.initialiseReal (-0.9999f, 0.9999f, 0.267f, 0.267f);
    coreMaxDelay.initialiseReal (1.0f, 100.0f, 2.6666667f, 2.6666667f);
    coreCycle.initialiseReal (5.0f, 32000.0f, 30.0f, 30.0f);
    coreLfoType.initialiseInteger (0, 2, 0, 0);
    for (auto* p : { &corePitch, &corePitchGain, &coreFlangerGain, &coreResonance, &coreMaxDelay, &coreCycle,
                     &coreLfoType })
        addParameter (p);

    shifter.muteBelowSpeed = muteNearStop;
    const float r = (float) samplingRate;
    maximum = r * 0.0026666669f;
    shortDelayLimit = r * 0.0005f;
    compensationSlope = 1262.7999f / r;
    workLeft.assign ((size_t) bufferSize, 0.0f);
    workRight.assign ((size_t) bufferSize, 0.0f);
    resizeRing();
    flangedGain.setValue (kRobotStartGain);
    shiftedGain.setValue (kRobotStartGain);
    resonance.setTarget (0.267f);
    resonance.setValue (0.267f);
}

// The slope doubles above 100 so that the top reaches four times the speed: -100 gives -0.5, 100
// gives 1, 150 gives 2 and 200 gives 3.
float RobotCore::amountOfPitch (int a) noexcept
{
    a = std::clamp (a, -200, 200);
    if (a < 0)
        return (float) a * 0.005f;
    if (a < 100)
        return (float) a * 0.01f;
    return (float) (a - 100) * 0.02f + 1.0f;
}

// Needs maximum to be up to date. The furthest tap lies (int) maximum + 1 frames back, which fits
// once the block size is at least one frame.
void RobotCore::resizeRing()
{
    const size_t frames = (size_t) (bufferSize + (int) maximum);
    ringLeft.assign (frames, 0.0f);
    ringRight.assign (frames, 0.0f);
    ringWrite = ringFill = 0;
}

// Old samples stay in the ring, but a fill count of 0 makes tap() return silence for them. The
// step keeps its sign; a negative one is reflected upwards on the next frame.
void RobotCore::resetFlanger() noexcept
{
    feedbackLeft = feedbackRight = 0.0f;
    resonance.setValue (resonance.getTarget());
    position = kSweepMinimum;
    ringWrite = ringFill = 0;
}

void RobotCore::updateDryWetLevels()
{
    dryLevel = 0.0f;
    wetLevel = 1.0f;
}

void RobotCore::applyParameters() noexcept
{
    int a = 0;
    corePitch.getValue (&a);
    shifter.targetSpeed = amountOfPitch (a);
    float g = 0.0f;
    corePitchGain.getValue (&g);
    shiftedGain.setTarget (g);
    coreFlangerGain.getValue (&g);
    flangedGain.setTarget (g);
}

// n must not exceed the block size, which is the length of the work buffers.
int RobotCore::processCore (float* left, float* right, int n)
{
    applyParameters();
    shifter.process (left, right, n);

    float r = 0.0f;
    coreResonance.getValue (&r);
    resonance.setTarget (r);
    const int size = (int) ringLeft.size();
    for (int i = 0; i < n; ++i)
    {
        const float inL = feedbackLeft + left[i];
        const float inR = feedbackRight + right[i];

        position += step;
        // The overshoot is reflected, not clamped: at 44.1 kHz, 117.7 becomes 117.5. Testing the
        // step's sign as well keeps a position from being turned twice.
        if (step > 0.0f && position > maximum)
        {
            position = 2.0f * maximum - position;
            step = -step;
        }
        else if (step < 0.0f && position < kSweepMinimum)
        {
            position = 2.0f * kSweepMinimum - position;
            step = -step;
        }

        const int E = (int) position;
        const float f = position - (float) E;
        // The frame written k frames ago sits at ringWrite - k.
        const auto tap = [&] (const std::vector<float>& ring, int k) {
            if (k > ringFill)
                return 0.0f;
            int at = ringWrite - k;
            if (at < 0)
                at += size;
            return ring[(size_t) at];
        };
        // The taps are read before this frame is stored, so a delay of 1 means the previous frame.
        // The sweep never goes below 1, so tap() is not asked for 0.
        const float l1 = tap (ringLeft, E), l2 = tap (ringLeft, E + 1);
        const float r1 = tap (ringRight, E), r2 = tap (ringRight, E + 1);
        const float flangedL = l1 + f * (l2 - l1);
        const float flangedR = r1 + f * (r2 - r1);

        ringLeft[(size_t) ringWrite] = inL;
        ringRight[(size_t) ringWrite] = inR;
        ringWrite = ringWrite + 1 == size ? 0 : ringWrite + 1;
        ringFill = std::min (ringFill + 1, size);

        float g = 0.0f;
        resonance.process (&g, 1);
        // Feedback is taken before the short-delay gain k, which therefore stays out of the loop.
        feedbackLeft = g * flangedL;
        feedbackRight = g * flangedR;
        // At 44.1 kHz this rises from about 0.397 at a delay of 1 to 1.0 at 22.05 samples, where
        // the two branches meet.
        const float k = position > shortDelayLimit ? 1.0f : position * compensationSlope + 0.3686f;
        workLeft[(size_t) i] = flangedL * k;
        workRight[(size_t) i] = flangedR * k;
    }

    flangedGain.process (workLeft.data(), workRight.data(), workLeft.data(), workRight.data(), n);
    shiftedGain.process (left, right, left, right, n);
    for (int i = 0; i < n; ++i)
    {
        left[i] += workLeft[(size_t) i];
        right[i] += workRight[(size_t) i];
    }
    return 0;
}

int RobotCore::onSamplingRateChanged (int newRate, int)
{
    const float r = (float) rateOrDefault (newRate);
    maximum = r * 0.0026666669f;
    shortDelayLimit = r * 0.0005f;
    compensationSlope = 1262.7999f / r;
    resizeRing();
    shifter.prepare (bufferSize, (double) r);
    resonance.setSampleRate (r, 1.0f / r);
    resetFlanger();
    return 0;
}

int RobotCore::onBufferSizeChanged (int)
{
    workLeft.assign ((size_t) bufferSize, 0.0f);
    workRight.assign ((size_t) bufferSize, 0.0f);
    shifter.prepare (bufferSize, (double) samplingRate);
    resetFlanger();
    return 0;
}

} // namespace vqxfrm
