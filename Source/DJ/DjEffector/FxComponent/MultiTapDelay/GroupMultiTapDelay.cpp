/*
 * Presents the eight-tap core as an effect with two knobs: a block turns LEVEL/DEPTH into dry and
 * wet levels and the gains of the odd-eighth taps, passes the delay time on in milliseconds, and
 * leaves the audio to the core.
 */
#include "GroupMultiTapDelay.h"

namespace vqxfrm
{

GroupMultiTapDelay::GroupMultiTapDelay (int rate, int frames)
    : EffectBase (rate > 0 ? rate : 44100, frames, cutTail), core (rate, frames)
{
    core.setInOutGainEnabled (false);
    core.setStartStopDelayEnabled (false);
    levelParameter.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    delayParameter.initialiseInteger (10, 4000, 500, 500);
    addParameter (&levelParameter);
    addParameter (&delayParameter);
    core.setParameter (4, 1.0f);
    core.setParameter (6, 1.0f);
    core.setParameter (8, 1.0f);
    // The core opens its full-delay tap by default, so it is closed here.
    core.setParameter (10, 0.0f);
}

float GroupMultiTapDelay::level() const noexcept
{
    float l = 0.5f;
    levelParameter.getValue (&l);
    return l;
}

void GroupMultiTapDelay::updateDryWetLevels()
{
    // The two halves meet at 0.5 with dry 1.0 and wet 0.7. Level 0.25 gives dry 1.0 and wet 0.35;
    // level 1 gives 0.7 for both.
    const float l = level();
    dryLevel = l < 0.5f ? 1.0f : 1.3f - 0.6f * l;
    wetLevel = l < 0.5f ? 1.4f * l : 0.7f;
}

int GroupMultiTapDelay::processCore (float* left, float* right, int n)
{
    updateDryWetLevels();
    float ms = 500.0f;
    delayParameter.getValue (&ms);
    core.setParameter (MultiTapDelayCore::baseDelayTime, ms);
    const float l = level();
    // Core indices 3, 5, 7 and 9 are the taps at 1/8, 3/8, 5/8 and 7/8: silent up to level 0.5, at
    // gain 0.5 for level 0.75.
    const float t = l > 0.5f ? 2.0f * l - 1.0f : 0.0f;
    for (int index : { 3, 5, 7, 9 })
        core.setParameter (index, t);
    core.setParameter (4, 1.0f);
    core.setParameter (6, 1.0f);
    core.setParameter (8, 1.0f);
    core.setParameter (10, 0.0f);
    return core.process (left, right, n);
}

int GroupMultiTapDelay::onActivate()
{
    core.activate (true, 1.0f);
    return 0;
}

int GroupMultiTapDelay::onSamplingRateChanged (int newRate, int)
{
    core.setSamplingRate (newRate);
    return 0;
}

int GroupMultiTapDelay::onBufferSizeChanged (int)
{
    core.setBufferSize (bufferSize);
    return 0;
}

} // namespace vqxfrm
