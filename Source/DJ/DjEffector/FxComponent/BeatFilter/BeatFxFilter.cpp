/*
 * Renders a filter band that two triangle LFO pairs, one per channel, sweep up and down. The
 * setters mostly note a pending change and request a fade. On each block processCore first takes
 * over the current settings, then lets the fade run the core and call back applyPendingChanges,
 * where cycle, inversion, restart and order go in together. The subclass supplies the settings;
 * here it derives them from a single knob.
 */
#include "BeatFxFilter.h"

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/DJ/DjEffector/FxComponent/LfoRestart.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr float kLfoRampMs = 3.333333f;

// The negated comparison also catches NaN, which compares false with everything and so becomes 10
// ms. Likewise 5 gives 10 and 50000 gives 32000.
float clampFilterCycle (float ms) noexcept
{
    if (! (ms >= BeatFxFilter::kMinCycleMs))
        return BeatFxFilter::kMinCycleMs;
    return std::min (ms, BeatFxFilter::kMaxCycleMs);
}
} // namespace

// The connectors keep references to the LFOs and the core keeps pointers to the connectors, so the
// members must stay declared in that order: LFOs, connectors, core.
BeatFxFilter::BeatFxFilter (int rate, int frames)
    : EffectBase (rateOrDefault (rate), frames, cutTail),
      connectors { LFOConnector (sweep[0], modulation[0]), LFOConnector (sweep[1], modulation[1]) },
      core (rateOrDefault (rate), frames, connectors[0], connectors[1]),
      fade (rateOrDefault (rate), frames)
{
    const float r = (float) rateOrDefault (rate);
    const int block = frames > 0 ? frames : 128;
    for (int c = 0; c < 2; ++c)
    {
        for (auto* lfo : { &sweep[c], &modulation[c] })
        {
            lfo->setSampleRate (r, 1.0f / r);
            lfo->setBufferSize (block);
            lfo->setRampTime (kLfoRampMs);
            // The two sweeps take waves 0 and 1, the two modulations waves 2 and 3, so no two LFOs
            // share a wave object.
            lfo->setWave (&waves[lfo == &sweep[c] ? c : 2 + c]);
            lfo->setCycleTime (10.0f, false);
        }
        sweep[c].setOutputRange (0.0f, 1.0f);
        modulation[c].setOutputRange (-0.1f, 0.1f);
        for (auto* lfo : { &sweep[c], &modulation[c] })
        {
            lfo->setInverted (false);
            settleLfo (*lfo);
            lfo->restart (false);
        }
        connectors[c].setBufferSize (block);
    }
    onSamplingRateChanged (rateOrDefault (rate), 0);
}

// Leaves the cycle alone and ignores the time passed in; the restart itself waits for the fade.
int BeatFxFilter::resetBeatTime (float)
{
    pendingPhaseReset = true;
    fade.request();
    return 0;
}

// Stores the clamped cycle first because sweepUnmovedByRestart compares the running sweeps against
// pendingCycleMs.
int BeatFxFilter::setBeatTime (float timeMs, float)
{
    pendingCycleMs = clampFilterCycle (timeMs);
    pendingPhaseReset = true;
    pendingCycle = true;
    // Any other waiting change needs the fade anyway, so the direct path is taken only when
    // nothing else is under way.
    if (! fade.isFading() && ! fade.isRequested() && ! pendingInversion && ! pendingOrder && sweepUnmovedByRestart())
    {
        // A quantise point on a sweep that already runs in step: restarting
        // would not move it, so it is applied here without dipping the output.
        pendingPhaseReset = false;
        pendingCycle = false;
        const int gateRamp = fade.getRampLength();
        for (auto* lfo : { &sweep[0], &sweep[1], &modulation[0], &modulation[1] })
        {
            // At least 1, because the period is a divisor below.
            const int period = std::max (1, lfo->getWave()->getPeriod());
            // With a period of 1000, an offset of 0 and a gate ramp of 100, reset is 0 and now
            // becomes 900, so the phase reaches 0 just as a faded restart would have. The second
            // modulo is needed because % keeps the sign of a negative left side.
            const int reset = (int) (lfo->getPhaseOffset() * (float) period);
            // Where the faded restart would have put the phase now: the
            // restart lands one gate ramp after the quantise point.
            const int now = ((reset - gateRamp) % period + period) % period;
            const float keep = lfo->getPhaseOffset();
            // The half sample keeps float rounding from slipping to the sample before: 900.5 /
            // 1000 times 1000 still truncates to 900.
            lfo->setPhaseOffset (((float) now + 0.5f) / (float) period);
            lfo->restart (false);
            // The shifted offset serves this restart alone. Left in place, it would differ from
            // the settings when applySettings compares them on the next block.
            lfo->setPhaseOffset (keep);
        }
        return 0;
    }
    fade.request();
    return 0;
}

// Both channels must pass; the modulation LFOs are not looked at. A cycle that differs from the
// pending one fails at once, since its phase could not stay in step.
bool BeatFxFilter::sweepUnmovedByRestart() noexcept
{
    const int gateRamp = fade.getRampLength();
    for (const auto& lfo : sweep)
    {
        if (std::abs (lfo.getCycleMs() - pendingCycleMs) >= kFloatEpsilon)
            return false;
        const auto* wave = lfo.getWave();
        const int period = std::max (1, wave->getPeriod());
        const int reset = (int) (lfo.getPhaseOffset() * (float) period);
        // Where the sweep would stand at the fade bottom, against where the
        // restart puts it.
        int distance = std::abs ((lfo.getPhase() + gateRamp) % period - reset);
        // Phase is a circle, so the shorter way round counts: with a period of 1000, positions 990
        // and 5 are 15 apart, not 985.
        distance = std::min (distance, period - distance);
        // A jump no longer than the LFO's own ramp counts as no movement.
        if (distance > lfo.getRampSamples())
            return false;
    }
    return true;
}

// Changes the running sweeps directly, without a fade, and judges the cycle that results rather
// than the time passed in. If that falls outside 10 to 32000 ms, both sweeps get their former
// cycle back and the call fails.
int BeatFxFilter::setRemainingBeatTime (float timeMs)
{
    const float previous = sweep[0].getCycleMs();
    sweep[0].setCycleTimeKeepingPhase (timeMs);
    sweep[1].setCycleTimeKeepingPhase (timeMs);
    const float cycle = sweep[0].getCycleMs();
    if (cycle >= kMinCycleMs && cycle <= kMaxCycleMs)
    {
        // A cycle change still waiting for the fade then uses this newer value instead of
        // overwriting it with the older one.
        pendingCycleMs = cycle;
        return 0;
    }
    sweep[0].setCycleTime (previous, true);
    sweep[1].setCycleTime (previous, true);
    return fxresult::kBadArgument;
}

int BeatFxFilter::onSamplingRateChanged (int newRate, int)
{
    const float r = (float) (newRate > 0 ? newRate : 44100);
    core.setSamplingRate ((int) r);
    for (int c = 0; c < 2; ++c)
    {
        sweep[c].setSampleRate (r, 1.0f / r);
        modulation[c].setSampleRate (r, 1.0f / r);
    }
    fade.setSampleRate (r);
    return 0;
}

int BeatFxFilter::onBufferSizeChanged (int maxFrames)
{
    const int frames = maxFrames > 0 ? maxFrames : 128;
    core.setBufferSize (frames);
    for (int c = 0; c < 2; ++c)
    {
        sweep[c].setBufferSize (frames);
        modulation[c].setBufferSize (frames);
        connectors[c].setBufferSize (frames);
    }
    fade.setBufferSize (frames);
    return 0;
}

void BeatFxFilter::updateDryWetLevels()
{
    dryLevel = settings.dryLevel;
    wetLevel = settings.wetLevel;
}

// Runs at the start of each block, so LFO values are written only when they differ by at least
// kFloatEpsilon. The subclass must fill the settings before the dry and wet levels are copied from
// them.
void BeatFxFilter::applySettings() noexcept
{
    updateCoreSettings (settings);
    updateDryWetLevels();
    core.resonance.setValue (settings.resonance);
    for (int c = 0; c < 2; ++c)
    {
        auto& lfo = sweep[c];
        if (std::abs (lfo.getRangeLow() - settings.sweepMin[c]) >= kFloatEpsilon
            || std::abs (lfo.getRangeHigh() - settings.sweepMax[c]) >= kFloatEpsilon)
            lfo.setOutputRange (settings.sweepMin[c], settings.sweepMax[c]);
    }
    if (std::abs (sweep[0].getPhaseOffset() - settings.phaseOffset[0]) >= kFloatEpsilon
        || std::abs (sweep[1].getPhaseOffset() - settings.phaseOffset[1]) >= kFloatEpsilon)
    {
        sweep[0].setPhaseOffset (settings.phaseOffset[0]);
        sweep[1].setPhaseOffset (settings.phaseOffset[1]);
    }
    for (int c = 0; c < 2; ++c)
    {
        auto& lfo = modulation[c];
        if (std::abs (lfo.getCycleMs() - settings.modulationCycleMs[c]) >= kFloatEpsilon)
            lfo.setCycleTime (settings.modulationCycleMs[c], true);
        const float d = settings.modulationDepth[c];
        // The range is symmetric, so an unchanged depth makes both low + d and high - d zero; a
        // depth of 0.1 gives -0.1 to 0.1.
        if (std::abs (lfo.getRangeLow() + d) >= kFloatEpsilon || std::abs (lfo.getRangeHigh() - d) >= kFloatEpsilon)
            lfo.setOutputRange (-d, d);
    }
    // Compared with the live LFO state, which changes only when the fade applies it. This branch
    // may therefore be entered on several blocks in a row, and the flag keeps it to one fade
    // request.
    if (settings.invert != sweep[0].isInverted())
    {
        pendingInvertValue = settings.invert;
        if (! pendingInversion)
            fade.request();
        pendingInversion = true;
    }
    if (settings.highPassFirst != (core.getOrder() == LFOFilterCore::highPassFirst))
    {
        pendingOrderValue = settings.highPassFirst;
        if (! pendingOrder)
            fade.request();
        pendingOrder = true;
    }
}

void BeatFxFilter::restartLfos() noexcept
{
    for (auto* lfo : { &sweep[0], &sweep[1], &modulation[0], &modulation[1] })
    {
        settleLfo (*lfo);
        lfo->restart (false);
    }
}

// Starts from a known state without waiting for a fade: a stored cycle goes in directly, and all
// four LFOs restart uninverted.
int BeatFxFilter::onActivate()
{
    applySettings();
    if (pendingCycle)
    {
        sweep[0].setCycleTime (pendingCycleMs, false);
        sweep[1].setCycleTime (pendingCycleMs, false);
        pendingCycle = false;
    }
    for (auto* lfo : { &sweep[0], &sweep[1], &modulation[0], &modulation[1] })
    {
        lfo->setInverted (false);
        const float keep = lfo->getPhaseOffset();
        // The offset is zeroed just for the restart, so activation begins at phase 0, and is then
        // put back for later restarts.
        lfo->setPhaseOffset (0.0f);
        settleLfo (*lfo);
        lfo->restart (false);
        lfo->setPhaseOffset (keep);
    }
    fade.open();
    core.reset();
    return 0;
}

int BeatFxFilter::onTurnOn (float)
{
    resetBeatTime (0.0f);
    return 0;
}

// Called by the fade. The cycle and the inversion go in before the restart, so the LFOs restart
// with their new values. Each flag is cleared as its change is made, so a change is applied once
// per request.
void BeatFxFilter::applyPendingChanges() noexcept
{
    if (pendingCycle)
    {
        pendingCycle = false;
        sweep[0].setCycleTime (pendingCycleMs, false);
        sweep[1].setCycleTime (pendingCycleMs, false);
    }
    if (pendingInversion)
    {
        pendingInversion = false;
        for (auto* lfo : { &sweep[0], &sweep[1], &modulation[0], &modulation[1] })
            if (lfo->isInverted() != pendingInvertValue)
            {
                lfo->setInverted (pendingInvertValue);
                settleLfo (*lfo);
            }
    }
    if (pendingPhaseReset)
    {
        pendingPhaseReset = false;
        restartLfos();
        // The sweep jumps with the restart: filter states left from the old
        // sweep position would ring (near the Nyquist frequency when the
        // filters are wide open) after the gate opens again. The output is
        // silent here, so the filters start afresh.
        core.reset();
    }
    if (pendingOrder)
    {
        pendingOrder = false;
        // setOrder also swaps the coefficient tables and clears the filter states, so no further
        // reset is needed.
        core.setOrder (pendingOrderValue ? LFOFilterCore::highPassFirst : LFOFilterCore::lowPassFirst);
    }
}

int BeatFxFilter::processCore (float* left, float* right, int n)
{
    // Comes before the fade runs, so a request made here is already known to it in this block.
    applySettings();
    fade.run (
        left, right, n, [this] (float* l, float* r, int k) { core.process (l, r, k); },
        [this] { applyPendingChanges(); });
    return 0;
}

MultiBeatFxFilter::MultiBeatFxFilter (int rate, int frames) : BeatFxFilter (rate, frames)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
}

void MultiBeatFxFilter::levelsOf (float v, float& dry, float& wet, float& resonance) noexcept
{
    // Here t falls from 1 at v = 0 to -1 at v = 0.15625, and the polynomial closely follows a
    // quarter-period sine of t. Dry is thus 1, then 0.5 at v = 0.078125, then 0. The clamp is
    // needed because the polynomial slightly overshoots 1 at both ends.
    if (v <= 0.15625f)
    {
        const float t = 1.0f - 12.8f * v;
        const float t2 = t * t;
        dry = std::min (std::max (0.5f * t * (1.5703204f - 0.6421143f * t2 + 0.07186159f * t2 * t2) + 0.5f, 0.0f), 1.0f);
        wet = 1.0f - dry;
    }
    else
    {
        dry = 0.0f;
        wet = 1.0f;
    }
    float s;
    if (v < 0.1523f)
        s = 1.0f;
    else if (v < 0.3984f)
        s = 1.0000074f - 0.0000486306f * v;
    else
        s = 1.0f - v;
    // Resonance is 0 while s is 1 and stays close to 0 up to v = 0.3984. There it steps to about
    // 0.61, then rises to 0.72 at v = 0.5 and 0.96 at v = 1. The core's smoother turns the step
    // into a ramp.
    resonance = std::min (0.96f - 0.96f * s * s, 0.96f);
}

// Only the levels and the resonance follow the knob. The sweep covers the full range, and a
// modulation depth of 0 leaves the second LFO pair without effect.
void MultiBeatFxFilter::updateCoreSettings (Settings& out)
{
    levelsOf (levelDepth.getDetentedValue(), out.dryLevel, out.wetLevel, out.resonance);
    for (int c = 0; c < 2; ++c)
    {
        out.sweepMax[c] = 1.0f;
        out.sweepMin[c] = 0.0f;
        out.phaseOffset[c] = 0.0f;
        out.modulationCycleMs[c] = 100.0f;
        out.modulationDepth[c] = 0.0f;
    }
    out.invert = false;
    out.highPassFirst = false;
}

} // namespace vqxfrm
