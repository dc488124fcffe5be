/*
 * Moves an effect's input, dry and wet gains through state changes. request parks one transition,
 * startPendingTransition turns it into gain targets, apply multiplies audio by a gain, and
 * finishTransitionIfSettled commits the new state once no gain is ramping. Until then state still
 * names the old state and targetState the coming one, and followLevels leaves the gains alone.
 */
#include "EffectInOutGain.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
}

EffectInOutGain::EffectInOutGain (int rate, int bufferSize)
    : input (kTransitionRampMs, (float) (rate > 0 ? rate : 44100)),
      dry (kTransitionRampMs, (float) (rate > 0 ? rate : 44100)),
      wet (kTransitionRampMs, (float) (rate > 0 ? rate : 44100)),
      samplingRate (rate > 0 ? rate : 44100),
      gainBuffer ((size_t) std::max (bufferSize, 0), 0.0f)
{
    for (auto* gain : { &input, &dry, &wet })
    {
        gain->setValue (0.0f);
        gain->setTarget (0.0f);
    }
}

void EffectInOutGain::setSamplingRate (int rate)
{
    if (rate <= 0)
        return;
    samplingRate = rate;
    for (auto* gain : { &input, &dry, &wet })
        gain->setSampleRate ((float) rate, 1.0f / (float) rate);
}

void EffectInOutGain::setBufferSize (int frames)
{
    gainBuffer.assign ((size_t) std::max (frames, 0), 0.0f);
}

void EffectInOutGain::setRampMs (float ms) noexcept
{
    for (auto* gain : { &input, &dry, &wet })
        gain->setRampTime (ms);
}

void EffectInOutGain::request (int newState, const Entry (&entries)[3]) noexcept
{
    if (! enabled)
    {
        // The gains stay as they are: a disabled stage tracks states but starts no ramps.
        state = newState;
        targetState = newState;
        transitionRunning = false;
        return;
    }
    pending = true;
    pendingState = newState;
    for (int i = 0; i < 3; ++i)
        pendingEntries[i] = entries[i];
}

void EffectInOutGain::startPendingTransition() noexcept
{
    if (! enabled || ! pending)
        return;
    pending = false;
    // Compared with the target, not the reached state: asking again for the state already being
    // ramped to drops the new entries and lets the ramp run on.
    if (pendingState == targetState)
        return;

    SmoothFloat<float>* gains[3] = { &input, &dry, &wet };
    if (transitionRunning)
    {
        // Abandoned where it stands.
        state = targetState;
        // Holding each gain at its current value lets a new ramp begin there instead of at a step.
        for (auto* gain : gains)
        {
            const float now = gain->getCurrent();
            gain->setValue (now);
            gain->setTarget (now);
        }
    }
    transitionRunning = true;
    targetState = pendingState;
    setRampMs (kTransitionRampMs);
    for (int i = 0; i < 3; ++i)
    {
        auto& gain = *gains[i];
        const auto& entry = pendingEntries[i];
        if (entry.mode == 1)
            gain.setTarget (entry.value);
        else
        {
            gain.setValue (entry.value);
            gain.setTarget (entry.value);
            // setTarget does not ramp when the value equals the old target;
            // either way the gain now rests at the value.
            gain.setValue (entry.value);
        }
    }
}

void EffectInOutGain::followLevels (float newDry, float newWet) noexcept
{
    dryLevel = newDry;
    wetLevel = newWet;
    // The levels are stored even now, but setting targets here would overwrite those of the
    // transition; the first call after it ends catches up.
    if (transitionRunning)
        return;
    if (state == on)
    {
        dry.setTarget (newDry);
        wet.setTarget (newWet);
    }
    else if (state == standby && keepTail)
    {
        // The dry gain keeps its standby value while the wet one still follows the level.
        wet.setTarget (newWet);
    }
}

void EffectInOutGain::finishTransitionIfSettled() noexcept
{
    if (! transitionRunning || isAnyRamping())
        return;
    state = targetState;
    transitionRunning = false;
    setRampMs (levelRampMs);
}

void EffectInOutGain::apply (SmoothFloat<float>& gain, float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;
    if ((int) gainBuffer.size() >= n)
    {
        gain.applyGain<float> (left, right, gainBuffer.data(), n);
        return;
    }
    // The owner cuts blocks to its buffer size; this only guards the scratch.
    float scratch[64];
    for (int done = 0; done < n;)
    {
        // A block of 150 frames goes through as pieces of 64, 64 and 22.
        const int piece = std::min (64, n - done);
        gain.applyGain<float> (left + done, right != nullptr ? right + done : nullptr, scratch, piece);
        done += piece;
    }
}

} // namespace vqxfrm
