/*
 * Turns beat-time calls into core triggers and mixes dry and roll by the knob. Turning on only
 * notes the offset; the next processCore starts the capture before it handles audio. Levels are
 * worked out before and after the core runs, because the roll can become audible within the block.
 */
#include "MultiBeatFxRollBase.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

MultiBeatFxRollBase::MultiBeatFxRollBase (int rate, int frames, std::unique_ptr<AbstractRollCore> coreIn)
    : EffectBase (rate > 0 ? rate : 44100, frames, cutTailJumpInput), core (std::move (coreIn))
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
}

// Step 64 gives x = 128 / 255, so a level of about 0.75. Step 128 gives x just above 1, and the
// max turns the slightly negative result into 0.
float MultiBeatFxRollBase::crossFadeLevel (int step) noexcept
{
    const float x = 2.0f * (float) std::clamp (step, 0, 128) / 255.0f;
    return std::max (0.0f, 1.0f - x * x);
}

int MultiBeatFxRollBase::resetBeatTime (float timeMs)
{
    core->trigger (timeMs);
    return 0;
}

int MultiBeatFxRollBase::setBeatTime (float timeMs, float offsetMs)
{
    // The length is set first so that the trigger that follows finds the new cycle.
    core->getLengthParameter().setValue (timeMs);
    return resetBeatTime (offsetMs);
}

void MultiBeatFxRollBase::updateDryWetLevels()
{
    // A capture waiting for the next block decides what the turn-on ramps to.
    if (! (startPending ? core->isAudibleOnCapture() : core->isWetAudible()))
    {
        dryLevel = 1.0f;
        wetLevel = 0.0f;
        return;
    }
    // A detented value of 0.25 gives k = 64 and both levels about 0.75; at 0.5, k = 128 is already
    // fully wet.
    const int k = (int) (levelDepth.getDetentedValue() * 256.0f);
    if (k > 128)
    {
        dryLevel = 0.0f;
        wetLevel = 1.0f;
        return;
    }
    dryLevel = crossFadeLevel (k);
    wetLevel = crossFadeLevel (128 - k);
}

int MultiBeatFxRollBase::processCore (float* left, float* right, int n)
{
    if (startPending)
    {
        core->startCapture (startOffsetMs);
        startPending = false;
        startOffsetMs = 0.0f;
    }
    updateDryWetLevels();
    core->process (left, right, n);
    // The gain stage follows the levels after this piece: the roll is heard
    // from the jump inside it, not a block later.
    updateDryWetLevels();
    return 0;
}

int MultiBeatFxRollBase::onActivate()
{
    core->startCapture (0.0f);
    dryLevel = 1.0f;
    wetLevel = 0.0f;
    startPending = false;
    startOffsetMs = 0.0f;
    return 0;
}

int MultiBeatFxRollBase::onTurnOn (float offsetMs)
{
    startPending = true;
    startOffsetMs = offsetMs;
    updateDryWetLevels();
    return 0;
}

int MultiBeatFxRollBase::onSamplingRateChanged (int newRate, int)
{
    // A negative rate is ignored, and 0 stands for 44100.
    if (newRate < 0)
        return 0;
    const float r = (float) (newRate == 0 ? 44100 : newRate);
    core->setSampleRate (r, 1.0f / r);
    return 0;
}

int MultiBeatFxRollBase::onBufferSizeChanged (int)
{
    core->setBufferSize (bufferSize == 0 ? 128 : bufferSize);
    return 0;
}

} // namespace vqxfrm
