/*
 * Runs an echo core with a pitch setting between an input gate and a wet gate. Each block,
 * applySettings has updateCoreSettings refill the settings record and copies it to the levels,
 * core and gates, and processCore then sends the signal through them. fillSettings holds the knob
 * curve: the lower half raises the echo level, the upper half the pitch.
 */
#include "BeatFxPitchEcho.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
// Fixed for all knob positions; each pass keeps 0.85 of the level, so four passes leave about
// 0.52.
constexpr float kFeedback = 0.85f;
} // namespace

BeatFxPitchEcho::BeatFxPitchEcho (int rate, int frames)
    : EffectBase (rateOrDefault (rate), frames, keepTail),
      core (rateOrDefault (rate), frames),
      gateScratch ((size_t) std::max (frames, 0), 0.0f)
{
    const float r = (float) rateOrDefault (rate);
    for (auto* gate : { &inputGate, &wetGate })
    {
        gate->setSampleRate (r, 1.0f / r);
        gate->setBufferSize (frames > 0 ? frames : 128);
    }
}

void BeatFxPitchEcho::fillSettings (Settings& s, float x, float beatTimeMs, float sign) noexcept
{
    s.dry = 1.0f;
    // Reaches 0.7 at the middle and stays there, so 0.25 gives 0.35 and the two branches meet
    // without a jump.
    s.wet = x < 0.5f ? x * 1.4f : 0.7f;
    s.delayMs = beatTimeMs;
    s.feedback = kFeedback;
    // Starts from about 0 at the middle and grows to 16.67 at x 1; 0.75 gives 8.33. sign turns the
    // direction.
    s.pitch = x < 0.5f ? 0.0f : sign * (33.33334f * x - 16.66667f);
    s.muteInput = s.muteWet = false;
}

void BeatFxPitchEcho::applySettings() noexcept
{
    // Refills the record before anything below reads it.
    updateCoreSettings (settings);
    updateDryWetLevels();
    core.getParameter (AbstractPitchEchoCore::delayTime)->setValue (settings.delayMs);
    core.getParameter (AbstractPitchEchoCore::feedbackGain)->setValue (settings.feedback);
    core.getParameter (AbstractPitchEchoCore::pitchStep)->setValue (settings.pitch);
    inputGate.getGain().setTarget (settings.muteInput ? 0.0f : 1.0f);
    wetGate.getGain().setTarget (settings.muteWet ? 0.0f : 1.0f);
}

void BeatFxPitchEcho::updateDryWetLevels()
{
    dryLevel = settings.dry;
    wetLevel = settings.wet;
}

void BeatFxPitchEcho::applyGate (SignalGate& gate, float* left, float* right, int n) noexcept
{
    // An invalid gate silences the block instead of applying its gain.
    if (gate.getState() == SignalGate::State::invalid)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }
    gate.getGain().applyGain<float> (left, right, gateScratch.data(), n);
}

int BeatFxPitchEcho::processCore (float* left, float* right, int n)
{
    applySettings();
    applyGate (inputGate, left, right, n);
    core.processEffect (left, right, n);
    applyGate (wetGate, left, right, n);
    return 0;
}

int BeatFxPitchEcho::onActivate()
{
    applySettings();
    core.reset();
    for (auto* gate : { &inputGate, &wetGate })
        gate->getGain().setValue (gate->getGain().getTarget());
    return 0;
}

int BeatFxPitchEcho::onSamplingRateChanged (int newRate, int)
{
    // Negative rates change nothing; 0 stands for 44100.
    if (newRate < 0)
        return 0;
    const float r = (float) (newRate == 0 ? 44100 : newRate);
    core.setSampleRate (r, 1.0f / r);
    for (auto* gate : { &inputGate, &wetGate })
        gate->setSampleRate (r, 1.0f / r);
    return 0;
}

int BeatFxPitchEcho::onBufferSizeChanged (int maxFrames)
{
    if (maxFrames < 0)
        return 0;
    const int frames = maxFrames == 0 ? 128 : maxFrames;
    core.setBufferSize (frames);
    for (auto* gate : { &inputGate, &wetGate })
        gate->setBufferSize (frames);
    // Resized along with the gates, as applyGate needs one scratch value for each frame of a
    // block.
    gateScratch.assign ((size_t) frames, 0.0f);
    return 0;
}

} // namespace vqxfrm
