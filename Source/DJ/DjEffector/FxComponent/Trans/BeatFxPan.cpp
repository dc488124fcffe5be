/*
 * Pans by running an inner gating effect whose left and right oscillators are set half a cycle
 * apart, before any phase offsets from the settings. Beat calls only leave flags and a cycle time
 * behind; the next processed block turns them into start phases and restarts the inner effect. The
 * swap flag decides which side gets which phase and flips with each new trigger.
 */
#include "BeatFxPan.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <cmath>

namespace vqxfrm
{

namespace
{

float wrapPhase (float phase) noexcept
{
    if (phase < 0.0f)
        phase += 1.0f;
    // Tested after the addition because a tiny negative phase plus 1 can round to exactly 1. Only
    // one turn is corrected, so 2.3 would become 1.3.
    if (phase >= 1.0f || std::abs (phase - 1.0f) < kFloatEpsilon)
        phase -= 1.0f;
    return phase;
}
} // namespace

BeatFxPan::Trans::Trans (int rate, int frames) : BeatFxTrans (rate, frames)
{
    // The inner effect delivers the gated signal alone; the dry and wet mix is left to the outer
    // effect.
    sourceSettings.dryLevel = 0.0f;
    sourceSettings.wetLevel = 1.0f;
    sourceSettings.widthLeft = sourceSettings.widthRight = 0.5f;
    sourceSettings.minimumWidth = false;
    sourceSettings.levelLeft = sourceSettings.levelRight = 0.0f;
    sourceSettings.phaseLeft = sourceSettings.phaseRight = 0.0f;
    setInOutGainEnabled (false);
    setStartStopDelayEnabled (false);
}

BeatFxPan::BeatFxPan (int rate, int frames)
    : EffectBase (rateOrDefault (rate), frames, cutTail), trans (rateOrDefault (rate), frames)
{
}

int BeatFxPan::resetBeatTime (float)
{
    // Further triggers before the next block do not flip the side back. After onTurnOn the flag is
    // already set, so the first beat keeps the side chosen there.
    if (! triggerPending)
    {
        triggerPending = true;
        swap = ! swap;
    }
    return 0;
}

int BeatFxPan::setBeatTime (float timeMs, float offsetMs)
{
    resetBeatTime (offsetMs);
    cyclePending = true;
    // One cycle covers both sides and so lasts two beats: 500 ms per beat gives 1000 ms.
    cycleMs = 2.0f * timeMs;
    return 0;
}

int BeatFxPan::setRemainingBeatTime (float timeMs)
{
    const float g = wrapPhase (centrePhase + 0.5f);
    const bool a = settings.alternate;
    // These are the phases the next trigger will assign, with swap flipped by then, so each
    // oscillator heads for where it is about to be restarted.
    const float targets[2] = { (a ? ! swap : swap) ? centrePhase : g, (a ? swap : ! swap) ? centrePhase : g };
    for (int c = 0; c < 2; ++c)
    {
        LFO& lfo = trans.getLfo (c);
        const int length = lfo.getWave() != nullptr ? lfo.getWave()->getPeriod() : 0;
        float current = length > 0 ? (float) lfo.getPhase() / (float) length : 0.0f;
        if (current < 0.0f || current >= 1.0f)
            current = 0.0f;
        // The share of a cycle still to run in timeMs. From 0.3 to 0.5 in 100 ms is 0.2 of a
        // cycle, so the cycle time becomes 500 ms. A target already reached counts as a full turn,
        // which also avoids dividing by zero.
        float d = targets[c] - current;
        if (d <= 0.0f || std::abs (d) < kFloatEpsilon)
            d += 1.0f;
        lfo.setCycleTime (timeMs / d, true);
    }
    return 0;
}

void BeatFxPan::updateDryWetLevels()
{
    dryLevel = settings.dryLevel;
    wetLevel = settings.wetLevel;
}

int BeatFxPan::processCore (float* left, float* right, int n)
{
    updateCoreSettings (settings);
    updateDryWetLevels();
    trans.sourceSettings.levelLeft = settings.levelLeft;
    trans.sourceSettings.levelRight = settings.levelRight;
    if (triggerPending)
    {
        const float opposite = centrePhase > 0.5f ? centrePhase - 0.5f : centrePhase + 0.5f;
        const bool a = settings.alternate;
        // Exactly one channel gets the opposite phase. Both are stored before the restart below so
        // that it finds them in place.
        trans.sourceSettings.phaseLeft = wrapPhase ((a != swap ? opposite : centrePhase) + settings.phaseOffsetLeft);
        trans.sourceSettings.phaseRight = wrapPhase ((a == swap ? opposite : centrePhase) + settings.phaseOffsetRight);
        if (cyclePending)
            trans.setBeatTime (cycleMs, 0.0f);
        else
            trans.resetBeatTime (0.0f);
        triggerPending = cyclePending = false;
    }
    return trans.process (left, right, n);
}

int BeatFxPan::onActivate()
{
    updateCoreSettings (settings);
    updateDryWetLevels();
    trans.sourceSettings.levelLeft = settings.levelLeft;
    trans.sourceSettings.levelRight = settings.levelRight;
    trans.sourceSettings.phaseLeft = 0.5f;
    trans.sourceSettings.phaseRight = 0.0f;
    return 0;
}

int BeatFxPan::onTurnOn (float)
{
    triggerPending = true;
    swap = true;
    return 0;
}

int BeatFxPan::onSamplingRateChanged (int newRate, int)
{
    trans.setSamplingRate (newRate);
    return 0;
}

int BeatFxPan::onBufferSizeChanged (int)
{
    trans.setBufferSize (bufferSize);
    return 0;
}

} // namespace vqxfrm
