/*
 * Drives a flanger core with one LFO per channel and moves each sweep restart into a fade of the
 * flanged signal. Beat calls only record a new length and request the fade; processCore runs it,
 * and its callback applies the length and restarts both LFOs at the bottom. setRemainingBeatTime
 * is the exception and changes the LFOs at once. A subclass supplies the sound settings, which are
 * fetched again before each block.
 */
#include "BeatFxFlanger.h"

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/DJ/DjEffector/FxComponent/LfoRestart.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{

float clampFlangerCycle (float ms) noexcept
{
    // The negated test also sends NaN to the minimum, so 5 and NaN both give 10 ms, while 40000
    // gives 32000.
    if (! (ms >= BeatFxFlanger::kMinCycleMs))
        return BeatFxFlanger::kMinCycleMs;
    return std::min (ms, BeatFxFlanger::kMaxCycleMs);
}

} // namespace

BeatFxFlanger::BeatFxFlanger (int rate, int frames)
    : EffectBase (rateOrDefault (rate), frames, cutTail),
      core (rateOrDefault (rate), frames),
      fade (rateOrDefault (rate), frames)
{
    const float r = (float) rateOrDefault (rate);
    const int block = frames > 0 ? frames : 128;
    for (int c = 0; c < 2; ++c)
    {
        auto& lfo = lfos[c];
        lfo.setSampleRate (r, 1.0f / r);
        lfo.setBufferSize (block);
        lfo.setWave (&waves[c]);
        lfo.setOutputRange (core.getMsPerSample(), 2.666666f);
        settleLfo (lfo);
        lfo.setRampTime (50.0f);
        lfo.setCycleTime (10.0f, true);
        lfo.setPhaseOffset (0.0f);
        lfo.setInverted (false);
        lfo.restart (false);
    }
    // The core keeps pointers to these members, so they are valid only while this object stays in
    // place.
    core.setLfos (&lfos[0], &lfos[1]);
}

int BeatFxFlanger::resetBeatTime (float)
{
    fade.request();
    return 0;
}

int BeatFxFlanger::setBeatTime (float timeMs, float)
{
    // getCycleMs goes on returning the old length until the fade reaches its bottom, since it
    // reads the LFO and not cycleMs.
    cycleMs = clampFlangerCycle (timeMs);
    cycleChangePending = true;
    fade.request();
    return 0;
}

int BeatFxFlanger::setRemainingBeatTime (float timeMs)
{
    const float previous = lfos[0].getCycleMs();
    lfos[0].setCycleTimeKeepingPhase (timeMs);
    lfos[1].setCycleTimeKeepingPhase (timeMs);
    // The resulting cycle is known only once the LFO has worked it out, so it is set first, then
    // checked and rolled back on both channels if out of range. If a change from setBeatTime is
    // still pending, the accepted length replaces the one it would have applied.
    const float cycle = lfos[0].getCycleMs();
    if (cycle >= kMinCycleMs && cycle <= kMaxCycleMs)
    {
        cycleMs = cycle;
        return 0;
    }
    lfos[0].setCycleTime (previous, true);
    lfos[1].setCycleTime (previous, true);
    return fxresult::kBadArgument;
}

int BeatFxFlanger::onSamplingRateChanged (int newRate, int)
{
    if (newRate < 0)
        return fxresult::kBadArgument;
    const int rate = newRate == 0 ? 44100 : newRate;
    const float r = (float) rate;
    fade.setSampleRate (r);
    // The core reports success as 1, unlike the 0 used here. It must change before the LFOs, whose
    // shortest delay is one sample at the new rate: going from 96000 to 44100 Hz raises it from
    // about 0.010 to 0.023 ms.
    if (core.setSamplingRate (rate) == 0)
        return fxresult::kBadArgument;
    for (auto& lfo : lfos)
    {
        lfo.setSampleRate (r, 1.0f / r);
        if (lfo.getRangeLow() < core.getMsPerSample() + 0.0000001f)
            lfo.setOutputRange (core.getMsPerSample(), lfo.getRangeHigh());
        restartLfoAtCycleStart (lfo);
    }
    return 0;
}

int BeatFxFlanger::onBufferSizeChanged (int maxFrames)
{
    if (maxFrames < 0)
        return fxresult::kBadArgument;
    const int frames = maxFrames == 0 ? 128 : maxFrames;
    fade.setBufferSize (frames);
    for (auto& lfo : lfos)
        lfo.setBufferSize (frames);
    return core.setBufferSize (frames) == 0 ? fxresult::kBadArgument : 0;
}

void BeatFxFlanger::updateDryWetLevels()
{
    dryLevel = settings.dryLevel;
    wetLevel = settings.wetLevel;
}

void BeatFxFlanger::applySettings() noexcept
{
    updateCoreSettings (settings);
    updateDryWetLevels();
    core.feedback.setValue (settings.feedback);
    // LFO settings are sent only when they differ, but a change on either channel sends both phase
    // offsets.
    if (std::abs (lfos[0].getPhaseOffset() - settings.phaseOffset[0]) >= kFloatEpsilon
        || std::abs (lfos[1].getPhaseOffset() - settings.phaseOffset[1]) >= kFloatEpsilon)
    {
        lfos[0].setPhaseOffset (settings.phaseOffset[0]);
        lfos[1].setPhaseOffset (settings.phaseOffset[1]);
    }
    for (int c = 0; c < 2; ++c)
    {
        auto& lfo = lfos[c];
        if (settings.invert != lfo.isInverted())
        {
            lfo.setInverted (settings.invert);
            lfo.setOutputRange (settings.minDelayMs[c], settings.maxDelayMs[c]);
        }
        else if (std::abs (lfo.getRangeLow() - settings.minDelayMs[c]) >= kFloatEpsilon
                 || std::abs (lfo.getRangeHigh() - settings.maxDelayMs[c]) >= kFloatEpsilon)
        {
            lfo.setOutputRange (settings.minDelayMs[c], settings.maxDelayMs[c]);
        }
    }
}

void BeatFxFlanger::restartAtFadeBottom() noexcept
{
    if (cycleChangePending)
    {
        cycleChangePending = false;
        lfos[0].setCycleTime (cycleMs, false);
        lfos[1].setCycleTime (cycleMs, false);
    }
    lfos[0].restart (false);
    lfos[1].restart (false);
}

int BeatFxFlanger::processCore (float* left, float* right, int n)
{
    // Settings go in before the fade runs, so the whole block, including a restart within it, uses
    // the new values.
    applySettings();
    fade.run (
        left, right, n, [this] (float* l, float* r, int k) { core.process (l, r, k); },
        [this] { restartAtFadeBottom(); });
    return 0;
}

int BeatFxFlanger::onActivate()
{
    applySettings();
    // A pending length is applied here without waiting for a fade.
    if (cycleChangePending)
    {
        cycleChangePending = false;
        lfos[0].setCycleTime (cycleMs, false);
        lfos[1].setCycleTime (cycleMs, false);
    }
    for (auto& lfo : lfos)
    {
        restartLfoAtCycleStart (lfo);
    }
    fade.open();
    // The reset follows applySettings because it snaps the feedback gains to the value set there.
    core.reset();
    return 0;
}

int BeatFxFlanger::onTurnOn (float)
{
    resetBeatTime (0.0f);
    return 0;
}

MultiBeatFxFlanger::MultiBeatFxFlanger (int rate, int frames) : BeatFxFlanger (rate, frames)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
}

void MultiBeatFxFlanger::updateCoreSettings (Settings& out)
{
    const float a = levelDepth.getDetentedValue();
    // The branches meet at 0.25, where dry and wet are 0.75 and feedback is 0. A value of 0.1
    // gives dry 0.9 and wet 0.3; 0.5 gives feedback of about 0.27, and 1 gives 0.8.
    if (a < 0.25f)
    {
        out.dryLevel = 1.0f - a;
        out.wetLevel = 3.0f * a;
        out.feedback = 0.0f;
    }
    else
    {
        out.dryLevel = 0.75f;
        out.wetLevel = 0.75f;
        out.feedback = a * 1.0666667f - 0.26666668f;
    }
    for (int c = 0; c < 2; ++c)
    {
        out.maxDelayMs[c] = 2.6666667f;
        out.minDelayMs[c] = getMsPerSample();
        out.phaseOffset[c] = 0.0f;
    }
    out.invert = false;
}

} // namespace vqxfrm
