/*
 * Sweeps a phaser core with two LFOs whose cycle is set from beat times. Changes that would
 * disturb the sound, namely a resync, a new cycle length, inverted polarity or another stage
 * count, are only marked as pending; processCore hands the fade both the core's processing and
 * applyAtFadeBottom, which carries them out. Feedback, sweep limits and phase offsets go through
 * without a fade. A subclass supplies the settings through updateCoreSettings, which is read
 * afresh for each block and on activation.
 */
#include "BeatFxPhaser.h"

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/DJ/DjEffector/FxComponent/LfoRestart.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

BeatFxPhaser::BeatFxPhaser (int rate, int frames)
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
        lfo.setOutputRange (0.0f, 1.0f);
        settleLfo (lfo);
        lfo.setCycleTime (10.0f, true);
        lfo.setRampTime (3.333333f);
        // This is the value applySettings derives from a phase offset of 0, so such a setting
        // causes no change on the first block.
        lfo.setPhaseOffset (0.5f);
    }
    core.setLfos (&lfos[0], &lfos[1]);
}

int BeatFxPhaser::resetBeatTime (float)
{
    resyncPending = true;
    fade.request();
    return 0;
}

int BeatFxPhaser::setBeatTime (float timeMs, float)
{
    // A resync is requested even if the cycle length stays the same, because the call also marks
    // where the beat is.
    resyncPending = true;
    fade.request();
    float t = timeMs;
    // Written as a negation so that NaN also ends up at the minimum.
    if (! (t >= kMinCycleMs))
        t = kMinCycleMs;
    t = std::min (t, kMaxCycleMs);
    if (std::abs (t - lfos[0].getCycleMs()) >= kFloatEpsilon)
    {
        cyclePending = true;
        cycleMs = t;
    }
    return 0;
}

int BeatFxPhaser::setRemainingBeatTime (float timeMs)
{
    const float previous = lfos[0].getCycleMs();
    // The first LFO serves as the trial: the new cycle is read back from it, and if it is out of
    // range the previous one is restored and the call fails before the second LFO is touched. No
    // fade is requested on this path.
    lfos[0].setCycleTimeKeepingPhase (timeMs);
    const float cycle = lfos[0].getCycleMs();
    if (cycle > kMaxCycleMs || ! (cycle >= kMinCycleMs))
    {
        lfos[0].setCycleTime (previous, true);
        return fxresult::kBadArgument;
    }
    lfos[1].setCycleTimeKeepingPhase (timeMs);
    cycleMs = cycle;
    return 0;
}

int BeatFxPhaser::onSamplingRateChanged (int newRate, int)
{
    if (newRate < 0)
        return 0;
    const int rate = newRate == 0 ? 44100 : newRate;
    const float r = (float) rate;
    core.setSamplingRate (rate);
    for (auto& lfo : lfos)
        lfo.setSampleRate (r, 1.0f / r);
    fade.setSampleRate (r);
    return 0;
}

int BeatFxPhaser::onBufferSizeChanged (int maxFrames)
{
    if (maxFrames < 0)
        return 0;
    const int frames = maxFrames == 0 ? 128 : maxFrames;
    core.setBufferSize (frames);
    for (auto& lfo : lfos)
        lfo.setBufferSize (frames);
    fade.setBufferSize (frames);
    return 0;
}

void BeatFxPhaser::updateDryWetLevels()
{
    dryLevel = settings.dryLevel;
    wetLevel = settings.wetLevel;
}

void BeatFxPhaser::applySettings() noexcept
{
    updateCoreSettings (settings);
    updateDryWetLevels();
    core.parameter (PhaserCore::feedbackLeft).setValue (settings.feedback[0]);
    core.parameter (PhaserCore::feedbackRight).setValue (settings.feedback[1]);

    float stagesLeft = 0.0f, stagesRight = 0.0f;
    core.parameter (PhaserCore::stagesLeft).getValue (&stagesLeft);
    core.parameter (PhaserCore::stagesRight).getValue (&stagesRight);
    // The comparison is with what the core has now, so the request is repeated on each block until
    // the fade's bottom has applied it.
    if (settings.stages[0] != (int) stagesLeft || settings.stages[1] != (int) stagesRight)
    {
        stagesPending = true;
        pendingStages[0] = settings.stages[0];
        pendingStages[1] = settings.stages[1];
        fade.start();
    }
    if (settings.invert != lfos[0].isInverted())
    {
        polarityPending = true;
        pendingPolarity = settings.invert;
        fade.start();
    }
    // The sweep starts half a cycle on: at its top.
    float offsets[2];
    for (int c = 0; c < 2; ++c)
    {
        const float o = settings.phaseOffset[c];
        // Adds half a cycle and wraps into 0..1: 0 becomes 0.5, 0.75 becomes 0.25. An offset of
        // 0.5 takes the other branch and gives 0 rather than 1.
        offsets[c] = (o + 0.5f <= 1.0f && std::abs (o - 0.5f) >= kFloatEpsilon) ? o + 0.5f : o - 0.5f;
    }
    if (std::abs (offsets[0] - lfos[0].getPhaseOffset()) >= kFloatEpsilon
        || std::abs (offsets[1] - lfos[1].getPhaseOffset()) >= kFloatEpsilon)
    {
        lfos[0].setPhaseOffset (offsets[0]);
        lfos[1].setPhaseOffset (offsets[1]);
    }
    core.parameter (PhaserCore::fcPeak).setValue (settings.peakHz);
    core.parameter (PhaserCore::fcBottom).setValue (settings.bottomHz);
}

// Several changes can be pending for one fade, so each flag is checked by itself. The core's
// states are cleared with each, so that nothing from the old sweep or stage count rings on.
void BeatFxPhaser::applyAtFadeBottom() noexcept
{
    if (resyncPending)
    {
        resyncPending = false;
        lfos[0].restart (false);
        lfos[1].restart (false);
        core.clearStates();
    }
    if (cyclePending)
    {
        cyclePending = false;
        lfos[0].setCycleTime (cycleMs, false);
        lfos[1].setCycleTime (cycleMs, false);
        core.clearStates();
    }
    if (polarityPending)
    {
        polarityPending = false;
        for (auto& lfo : lfos)
            if (lfo.isInverted() != pendingPolarity)
            {
                lfo.setInverted (pendingPolarity);
                // Range and depth go to their targets at once, as in settleLfo, so the inverted
                // sweep does not glide into place as the fade rises.
                lfo.setOutputRange (lfo.getRangeLow(), lfo.getRangeHigh());
                lfo.getDepth().setValue (lfo.getDepth().getTarget());
            }
        core.clearStates();
    }
    if (stagesPending)
    {
        stagesPending = false;
        core.parameter (PhaserCore::stagesLeft).setValue ((float) pendingStages[0]);
        core.parameter (PhaserCore::stagesRight).setValue ((float) pendingStages[1]);
        core.clearStates();
    }
}

int BeatFxPhaser::processCore (float* left, float* right, int n)
{
    // Comes before the fade runs, so that a fade started by changed settings begins in this block.
    applySettings();
    fade.run (
        left, right, n, [this] (float* l, float* r, int k) { core.process (l, r, k); },
        [this] { applyAtFadeBottom(); });
    return 0;
}

int BeatFxPhaser::onActivate()
{
    applySettings();
    // A cycle length set before activation is applied directly, without waiting for a fade, and
    // before the LFOs restart.
    if (cyclePending)
    {
        cyclePending = false;
        lfos[0].setCycleTime (cycleMs, false);
        lfos[1].setCycleTime (cycleMs, false);
    }
    for (auto& lfo : lfos)
    {
        restartLfoAtCycleStart (lfo);
    }
    fade.open();
    // Stage and polarity requests are dropped here, not carried out; if they still differ,
    // applySettings finds them again on the next block. The fade is opened first, which also ends
    // one that applySettings has just started.
    resyncPending = cyclePending = polarityPending = stagesPending = false;
    cycleMs = lfos[0].getCycleMs();
    core.clearStates();
    return 0;
}

int BeatFxPhaser::onTurnOn (float)
{
    // Turning on reuses the resync path, so the LFO restart and the cleared core states come at
    // the fade's bottom.
    resetBeatTime (0.0f);
    return 0;
}

MultiBeatFxPhaser::MultiBeatFxPhaser (int rate, int frames) : BeatFxPhaser (rate, frames)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
}

void MultiBeatFxPhaser::updateCoreSettings (Settings& out)
{
    // The lower quarter brings in the wet signal and the rest adds feedback. At 0.25 both branches
    // give 0.75 dry, 0.75 wet and practically no feedback; 0.5 gives a feedback of about 0.27 and
    // 1.0 gives 0.8.
    const float a = levelDepth.getDetentedValue();
    float fb;
    if (a < 0.25f)
    {
        out.dryLevel = 1.0f - a;
        out.wetLevel = 3.0f * a;
        fb = 0.0f;
    }
    else
    {
        out.dryLevel = 0.75f;
        out.wetLevel = 0.75f;
        fb = a * 1.0666665f - 0.26666662f;
    }
    out.feedback[0] = out.feedback[1] = fb;
    // Stages and polarity are constant here, so once the core has taken them over, applySettings
    // starts no more fades on their account.
    out.stages[0] = out.stages[1] = 6;
    out.phaseOffset[0] = out.phaseOffset[1] = 0.0f;
    out.invert = false;
    out.peakHz = 8058.9214f;
    out.bottomHz = 299.96146f;
}

} // namespace vqxfrm
