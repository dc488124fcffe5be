/*
 * Drives one echo core from a settings record and leaves the in, dry and wet levels to the gain
 * stage of EffectBase. Each block, applySettings has the subclass refill the record, then copies
 * it to the levels and the core before the core runs. Rate and size changes go straight to the
 * core.
 */
#include "BeatFxDelay.h"

namespace vqxfrm
{

// Takes ownership of the core, which must not be null: the methods use it unchecked.
BeatFxDelay::BeatFxDelay (int rate, int frames, std::unique_ptr<AbstractEchoCore> coreIn)
    : EffectBase (rate > 0 ? rate : 44100, frames, kTransitionKind), core (std::move (coreIn))
{
}

int BeatFxDelay::resetBeatTime (float)
{
    // A side that is segment-synced is left out of the restart; turning on restarts both sides
    // regardless.
    core->requestRestart (! settings.segmentSyncLeft, ! settings.segmentSyncRight);
    return 0;
}

void BeatFxDelay::applySettings() noexcept
{
    // Must come first, as the levels and core parameters below are read from the refilled record.
    updateCoreSettings (settings);
    updateDryWetLevels();
    core->getParameter (AbstractEchoCore::delayTimeLeft)->setValue (settings.delayLeftMs);
    core->getParameter (AbstractEchoCore::delayTimeRight)->setValue (settings.delayRightMs);
    core->getParameter (AbstractEchoCore::feedbackGainLeft)->setValue (settings.feedbackLeft);
    core->getParameter (AbstractEchoCore::feedbackGainRight)->setValue (settings.feedbackRight);
    core->setSegmentSync (settings.segmentSyncLeft, settings.segmentSyncRight);
}

void BeatFxDelay::updateDryWetLevels()
{
    dryLevel = settings.dry;
    wetLevel = settings.wet;
}

int BeatFxDelay::processCore (float* left, float* right, int n)
{
    applySettings();
    core->processEffect (left, right, n);
    return 0;
}

int BeatFxDelay::onActivate()
{
    applySettings();
    core->reset();
    return 0;
}

int BeatFxDelay::onTurnOn (float)
{
    core->requestRestart (true, true);
    return 0;
}

void BeatFxDelay::updateTransitionTable()
{
    using E = EffectInOutGain::Entry;
    constexpr int jump = 0, ramp = 1;
    updateDryWetLevels();
    const float d = dryLevel, w = wetLevel;
    // Columns are input, dry and wet. The input stays at 1 through activate, turn on and turn off,
    // so the line keeps filling; only the wet level brings in or cuts the repeat.
    const E table[5][3] = {
        { E { jump, 0.0f }, E { jump, 1.0f }, E { jump, 0.0f } },  // start
        { E { ramp, 1.0f }, E { jump, 1.0f }, E { jump, 0.0f } },  // activate (dry: the caller's level)
        { E { ramp, 0.0f }, E { ramp, 1.0f }, E { ramp, 0.0f } },  // deactivate (dry: the caller's level)
        { E { ramp, 1.0f }, E { ramp, d }, E { ramp, w } },        // turn on
        { E { ramp, 1.0f }, E { ramp, 1.0f }, E { ramp, 0.0f } },  // turn off
    };
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < 3; ++i)
            transitions[g][i] = table[g][i];
}

int BeatFxDelay::onSamplingRateChanged (int newRate, int)
{
    // A negative rate is ignored, while 0 selects 44100.
    if (newRate < 0)
        return 0;
    const float r = (float) (newRate == 0 ? 44100 : newRate);
    core->setSampleRate (r, 1.0f / r);
    return 0;
}

int BeatFxDelay::onBufferSizeChanged (int maxFrames)
{
    if (maxFrames < 0)
        return 0;
    core->setBufferSize (maxFrames == 0 ? 128 : maxFrames);
    return 0;
}

} // namespace vqxfrm
