/*
 * Runs a beat echo between two mute gates and keeps track of when its first repeat is due. Each
 * block, applySettings has the subclass fill the settings record and hands it to the levels, core
 * and gates; runCore then applies input gate, core and wet gate in that order and counts the
 * frames. Silent blocks may take the shorter path of coreTakeSilence, which keeps the same
 * settings and count. MultiBeatFxEcho supplies the settings from one knob and the beat time.
 */
#include "BeatFxEcho.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

BeatFxEcho::BeatFxEcho (int rate, int frames)
    : EffectBase (rateOrDefault (rate), frames, keepTail),
      core (rateOrDefault (rate), frames, kMinimumDelayMs),
      gateScratch ((size_t) std::max (frames, 0), 0.0f)
{
    const float r = (float) rateOrDefault (rate);
    for (auto* gate : { &inputGate, &wetGate })
    {
        gate->setSampleRate (r, 1.0f / r);
        gate->setBufferSize (frames > 0 ? frames : 128);
    }
}

void BeatFxEcho::applySettings() noexcept
{
    updateCoreSettings (settings);
    updateDryWetLevels();
    core.getParameter (AbstractEchoCore::delayTimeLeft)->setValue (settings.delayLeftMs);
    core.getParameter (AbstractEchoCore::delayTimeRight)->setValue (settings.delayRightMs);
    core.getParameter (AbstractEchoCore::feedbackGainLeft)->setValue (settings.feedbackLeft);
    core.getParameter (AbstractEchoCore::feedbackGainRight)->setValue (settings.feedbackRight);
    // Only sets a target, so a mute ramps in applyGate instead of cutting the signal off.
    inputGate.getGain().setTarget (settings.muteInput ? 0.0f : 1.0f);
    wetGate.getGain().setTarget (settings.muteWet ? 0.0f : 1.0f);
}

void BeatFxEcho::updateDryWetLevels()
{
    dryLevel = settings.dry;
    wetLevel = settings.wet;
}

void BeatFxEcho::applyGate (SignalGate& gate, float* left, float* right, int n) noexcept
{
    // A gate in the invalid state gives silence rather than letting the signal through with an
    // unusable gain.
    if (gate.getState() == SignalGate::State::invalid)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }
    // gateScratch has to hold at least n frames, which is why onBufferSizeChanged resizes it with
    // the gates.
    gate.getGain().applyGain<float> (left, right, gateScratch.data(), n);
}

int BeatFxEcho::processCore (float* left, float* right, int n)
{
    applySettings();
    runCore (left, right, n);
    return 0;
}

void BeatFxEcho::runCore (float* left, float* right, int n) noexcept
{
    applyGate (inputGate, left, right, n);
    core.processEffect (left, right, n);
    applyGate (wetGate, left, right, n);
    countFrames (n);
}

void BeatFxEcho::countFrames (int n) noexcept
{
    // At 44100 the cap is 176400 frames. It keeps the counter from growing without end and lets
    // delays above 4 seconds count as arrived.
    const int cap = (int) std::floor (samplingRate * kFirstEchoCapSeconds);
    if (sampleCounter >= cap)
    {
        firstEcho = true;
    }
    else
    {
        sampleCounter += n;
        const double longest = std::max (settings.delayLeftMs, settings.delayRightMs);
        // A delay of 500 ms at 44100 needs 22050 frames, so with blocks of 512 the flag is set
        // after the 44th. It is worked out anew each block, and a longer delay set before the cap
        // can clear it again.
        firstEcho = sampleCounter >= (int) std::lround (samplingRate * 0.001 * longest);
    }
}

void BeatFxEcho::coreTakeSilence (int n) noexcept
{
    applySettings();
    // Checked after applySettings, since the new targets may have just started a ramp.
    if (inputGate.getGain().isRamping() || wetGate.getGain().isRamping() || ! core.restsOnSilence())
    {
        // A delay, feedback or gate on the move: the core runs on zeros of
        // its own (and gives zeros, its lines holding silence).
        float* zerosLeft = silenceScratch (0);
        float* zerosRight = silenceScratch (1);
        std::fill (zerosLeft, zerosLeft + n, 0.0f);
        std::fill (zerosRight, zerosRight + n, 0.0f);
        runCore (zerosLeft, zerosRight, n);
        return;
    }
    core.takeSilence (n);
    // Keeps the first repeat's timing the same as if runCore had taken the block.
    countFrames (n);
}

int BeatFxEcho::onActivate()
{
    applySettings();
    core.reset();
    for (auto* gate : { &inputGate, &wetGate })
        gate->getGain().setValue (gate->getGain().getTarget());
    return 0;
}

int BeatFxEcho::onTurnOn (float)
{
    // Each turn-on waits for its own first repeat, so flag and counter restart together.
    firstEcho = false;
    sampleCounter = 0;
    return 0;
}

int BeatFxEcho::onSamplingRateChanged (int newRate, int oldRate)
{
    if (newRate < 0)
        return 0;
    const float r = (float) (newRate == 0 ? 44100 : newRate);
    core.setSampleRate (r, 1.0f / r);
    for (auto* gate : { &inputGate, &wetGate })
        gate->setSampleRate (r, 1.0f / r);
    (void) oldRate;
    return 0;
}

int BeatFxEcho::onBufferSizeChanged (int maxFrames)
{
    if (maxFrames < 0)
        return 0;
    const int frames = maxFrames == 0 ? 128 : maxFrames;
    core.setBufferSize (frames);
    for (auto* gate : { &inputGate, &wetGate })
        gate->setBufferSize (frames);
    gateScratch.assign ((size_t) frames, 0.0f);
    return 0;
}

MultiBeatFxEcho::MultiBeatFxEcho (int rate, int frames) : BeatFxEcho (rate, frames)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&levelDepth);
}

int MultiBeatFxEcho::setBeatTime (float timeMs, float)
{
    beatTimeMs = timeMs;
    resetBeatTime (0.0f);
    return 0;
}

void MultiBeatFxEcho::updateCoreSettings (Settings& s)
{
    const float x = levelDepth.getDetentedValue();
    // Up to 0.75 the wet level rises to 1 beside a full track; above it the track fades out. 0.6
    // gives dry 1 and wet 0.8, 0.9 gives dry 0.4 and wet 1.
    if (x >= 0.75f)
    {
        s.dry = 4.0f - 4.0f * x;
        s.wet = 1.0f;
    }
    else
    {
        s.dry = 1.0f;
        s.wet = x * 1.3333334f;
    }
    // Holds the track at full level until a repeat can replace it, and whenever the effect is not
    // on; otherwise a high knob would leave a gap after turn-on.
    if (getState() != on || ! isFirstEchoArrived())
        s.dry = 1.0f;
    s.delayLeftMs = s.delayRightMs = beatTimeMs;
    s.feedbackLeft = s.feedbackRight = kFeedback;
    s.muteInput = s.muteWet = false;
}

} // namespace vqxfrm
