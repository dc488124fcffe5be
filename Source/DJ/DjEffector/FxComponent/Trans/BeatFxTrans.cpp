/*
 * Multiplies each channel by the output of its own LFO. The beat calls setBeatTime and
 * resetBeatTime only note a cycle length and raise flags; processCore takes these up at the start
 * of the next block, after settingsStep has fetched the subclass's settings and passed them to the
 * LFOs. setRemainingBeatTime is the exception and retimes the LFOs at once. Both LFOs render in
 * turn into the one gain buffer of the core, so the left channel must be multiplied before the
 * right LFO runs.
 */
#include "BeatFxTrans.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{

// Puts depth and offset on their targets at once, so a range set just before does not glide in.
void settle (LFO& lfo) noexcept
{
    for (auto* s : { &lfo.getDepth(), &lfo.getOffset() })
        s->setValue (s->getTarget());
}
} // namespace

BeatFxTrans::BeatFxTrans (int rate, int frames)
    : EffectBase (rateOrDefault (rate), frames, cutTail), core (rateOrDefault (rate), frames)
{
    const float r = (float) rateOrDefault (rate);
    for (auto* lfo : { &lfoLeft, &lfoRight })
    {
        lfo->setSampleRate (r, 1.0f / r);
        lfo->setBufferSize (frames > 0 ? frames : 128);
        lfo->setOutputRange (0.0f, 1.0f);
        // Settled before the ramp time is set: the LFO starts at its full range, and kRampMs
        // serves the later changes.
        settle (*lfo);
        lfo->setRampTime (kRampMs);
    }
    core.left = &lfoLeft;
    core.right = &lfoRight;
}

// The wave forms are declared after the LFOs and so are destroyed before them; detaching first
// keeps the LFOs from holding dangling pointers.
BeatFxTrans::~BeatFxTrans()
{
    lfoLeft.setWave (nullptr);
    lfoRight.setWave (nullptr);
}

void BeatFxTrans::setWaves (std::unique_ptr<WaveForm> left, std::unique_ptr<WaveForm> right)
{
    waveLeft = std::move (left);
    waveRight = std::move (right);
    lfoLeft.setWave (waveLeft.get());
    lfoRight.setWave (waveRight.get());
    for (auto* lfo : { &lfoLeft, &lfoRight })
    {
        settle (*lfo);
        lfo->setRampTime (kRampMs);
    }
}

int BeatFxTrans::resetBeatTime (float)
{
    restartLeft = restartRight = true;
    return 0;
}

// A length outside 10 .. 32000 ms is clamped, not refused: 5 ms becomes 10. The offset is not
// used.
int BeatFxTrans::setBeatTime (float timeMs, float)
{
    const float t = std::clamp (timeMs, kMinimumCycleMs, kMaximumCycleMs);
    cycleLeftMs = cycleRightMs = t;
    cyclePendingLeft = cyclePendingRight = true;
    restartLeft = restartRight = true;
    return 0;
}

// Both LFOs work out a new cycle from the given time and their phase. Only the left one's result
// is checked: within the limits it becomes the cycle of both, otherwise both go back to the
// previous cycle and the call fails.
int BeatFxTrans::setRemainingBeatTime (float timeMs)
{
    const float previous = lfoLeft.getCycleMs();
    lfoLeft.setCycleTimeKeepingPhase (timeMs);
    lfoRight.setCycleTimeKeepingPhase (timeMs);
    const float cycle = lfoLeft.getCycleMs();
    if (cycle >= kMinimumCycleMs && cycle <= kMaximumCycleMs)
    {
        cycleLeftMs = cycleRightMs = cycle;
        return 0;
    }
    lfoLeft.setCycleTime (previous, true);
    lfoRight.setCycleTime (previous, true);
    return fxresult::kBadArgument;
}

void BeatFxTrans::updateDryWetLevels()
{
    dryLevel = settings.dryLevel;
    wetLevel = settings.wetLevel;
}

void BeatFxTrans::applyWidth (LFO& lfo, float& width) noexcept
{
    const float cycle = lfoLeft.getCycleMs();
    // The width is a share of the cycle. At a 50 ms cycle, 0.0625 would open for 3.125 ms, so it
    // is raised to 5 / 50 = 0.1. The test for a positive cycle guards the division.
    if (settings.minimumWidth && width * cycle < kMinimumOpenMs && cycle > 0.0f)
        width = kMinimumOpenMs / cycle;
    if (auto* wave = lfo.getWave(); wave != nullptr && wave->hasShapeParameter()
                                     && std::abs (wave->getShapeParameter() - width) >= kFloatEpsilon)
        lfo.setWaveParameter (width);
}

// The lower end of the range stays 0, so level is the peak gain. Values are passed on only when
// they differ from what the LFO holds.
void BeatFxTrans::applyLevelAndPhase (LFO& lfo, float level, float phase) noexcept
{
    if (std::abs (level - lfo.getRangeHigh()) >= kFloatEpsilon)
        lfo.setOutputRange (0.0f, level);
    if (lfo.getPhaseOffset() != phase)
        lfo.setPhaseOffset (phase);
}

void BeatFxTrans::settingsStep() noexcept
{
    updateCoreSettings (settings);
    // Must follow updateCoreSettings, as it copies the levels from the record just filled.
    updateDryWetLevels();
    applyWidth (lfoLeft, settings.widthLeft);
    applyWidth (lfoRight, settings.widthRight);
    applyLevelAndPhase (lfoLeft, settings.levelLeft, settings.phaseLeft);
    applyLevelAndPhase (lfoRight, settings.levelRight, settings.phaseRight);
}

int BeatFxTrans::processCore (float* left, float* right, int n)
{
    settingsStep();
    if (cyclePendingLeft)
    {
        cyclePendingLeft = false;
        // The new cycle goes in before the restart below, so the restarted LFO already runs at the
        // new length.
        lfoLeft.setCycleTime (cycleLeftMs, true);
        currentCycleMs = cycleLeftMs;
    }
    if (restartLeft)
    {
        restartLeft = false;
        lfoLeft.restart (true);
    }
    if (cyclePendingRight)
    {
        cyclePendingRight = false;
        lfoRight.setCycleTime (cycleRightMs, true);
        currentCycleMs = cycleRightMs;
    }
    if (restartRight)
    {
        restartRight = false;
        lfoRight.restart (true);
    }
    float* gains = core.getBuffer();
    // Without a buffer the audio passes unchanged, though the pending cycle and restart have been
    // used up by now.
    if (gains == nullptr)
        return 0;
    for (int done = 0; done < n;)
    {
        // A block may be longer than the gain buffer: 300 frames with a buffer of 128 run as 128,
        // 128 and 44.
        const int piece = std::min (n - done, core.getBlockSize());
        lfoLeft.process (gains, piece);
        for (int i = 0; i < piece; ++i)
            left[done + i] *= gains[i];
        lfoRight.process (gains, piece);
        for (int i = 0; i < piece; ++i)
            right[done + i] *= gains[i];
        done += piece;
    }
    return 0;
}

int BeatFxTrans::onActivate()
{
    settingsStep();
    if (cyclePendingLeft)
    {
        cyclePendingLeft = false;
        // Here the second argument is false, where processCore passes true. The restart flags are
        // left alone, so a beat set before activation still restarts the LFOs in the first block.
        lfoLeft.setCycleTime (cycleLeftMs, false);
        currentCycleMs = cycleLeftMs;
    }
    if (cyclePendingRight)
    {
        cyclePendingRight = false;
        lfoRight.setCycleTime (cycleRightMs, false);
        currentCycleMs = cycleRightMs;
    }
    for (auto* lfo : { &lfoLeft, &lfoRight })
    {
        const float offset = lfo->getPhaseOffset();
        // The offset is taken off for the restart and put back afterwards, so the restart itself
        // is made at offset 0.
        lfo->setPhaseOffset (0.0f);
        lfo->setInverted (false);
        lfo->restart (false);
        lfo->setPhaseOffset (offset);
    }
    return 0;
}

int BeatFxTrans::onTurnOn (float offsetMs)
{
    return resetBeatTime (offsetMs);
}

int BeatFxTrans::onSamplingRateChanged (int newRate, int)
{
    if (newRate < 0)
        return 0;
    // A rate of 0 stands for 44100; a negative one was ignored above and leaves the old rate in
    // place.
    const float r = (float) (newRate == 0 ? 44100 : newRate);
    core.setSampleRate (r, 1.0f / r);
    lfoLeft.setSampleRate (r, 1.0f / r);
    lfoRight.setSampleRate (r, 1.0f / r);
    return 0;
}

int BeatFxTrans::onBufferSizeChanged (int)
{
    const int frames = bufferSize == 0 ? 128 : bufferSize;
    core.setBufferSize (frames);
    lfoLeft.setBufferSize (frames);
    lfoRight.setBufferSize (frames);
    return 0;
}

} // namespace vqxfrm
