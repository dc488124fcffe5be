/*
 * Turns two knobs into settings for an inner feedback delay and lets that core make the sound. The
 * knob values are converted anew for each processed block, just before the core runs. They are
 * also converted ahead of the first turn-on after an activation, because the core's pending reset
 * takes its delay setting at that point.
 */
#include "BeatFxSpiral.h"

#include <algorithm>

namespace vqxfrm
{

BeatFxSpiral::BeatFxSpiral (int rate, int frames)
    : FxCore (rate > 0 ? rate : 44100, frames > 0 ? frames : 512, keepTail), core (rate, frames)
{
    delayParameter.initialiseReal (10.0f, 3990.0f, 500.0f, 500.0f);
    levelParameter.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&delayParameter);
    addParameter (&levelParameter);
    core.reset();
    settingsStep();
}

void BeatFxSpiral::settingsStep() noexcept
{
    float a = 0.5f, delayMs = 500.0f;
    levelParameter.getValue (&a);
    delayParameter.getValue (&delayMs);

    dryLevel = 1.0f;
    wetLevel = a < 0.0f ? 0.0f : (a < 0.75f ? a * 1.333f : 1.0f);

    float standbyGain, onGain;
    if (a < 0.0f)
        standbyGain = onGain = 0.0f;
    else if (a < 0.1f)
        standbyGain = onGain = 8.0f * a;
    else if (a < 0.5f)
        standbyGain = onGain = 0.8f;
    else if (a < 1.0f)
    {
        standbyGain = 0.8f + 0.386f * (a - 0.5f);
        onGain = 0.8f + 0.8f * (a - 0.5f);
    }
    else
    {
        standbyGain = 0.993f;
        onGain = 1.2f;
    }
    // In any state other than on or standby the core keeps the loop gain it was last given.
    const int state = getState();
    if (state == on)
        core.setParameter (SpiralCore::feedbackGain, onGain);
    else if (state == standby)
        core.setParameter (SpiralCore::feedbackGain, standbyGain);

    core.setParameter (SpiralCore::delayTime, delayMs);
    // The delay (ms) over the rate (samples) as the law has always read:
    // about 1 - 0.5 x LEVEL at usual settings.
    const float ratio = std::min (delayMs / ((float) samplingRate * 2000.0f * 0.01f), 1.0f);
    core.setParameter (SpiralCore::outputGain, 1.0f + a * (0.181f * ratio - 0.501f));
}

int BeatFxSpiral::processCore (float* left, float* right, int n)
{
    settingsStep();
    return core.process (left, right, n);
}

int BeatFxSpiral::onActivate()
{
    settingsPending = true;
    core.activate (true, 1.0f);
    return 0;
}

int BeatFxSpiral::onTurnOn (float offsetMs)
{
    if (settingsPending)
    {
        settingsStep();
        settingsPending = false;
    }
    return core.turnOn (offsetMs);
}

int BeatFxSpiral::onTurnOff()
{
    return core.turnOff();
}

int BeatFxSpiral::onSamplingRateChanged (int newRate, int)
{
    core.setSamplingRate (newRate);
    return 0;
}

int BeatFxSpiral::onBufferSizeChanged (int)
{
    core.setBufferSize (bufferSize);
    return 0;
}

} // namespace vqxfrm
