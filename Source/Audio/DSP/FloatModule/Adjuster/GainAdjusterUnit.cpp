/*
 * Scales audio by a gain that glides linearly to each new target instead of jumping. setGain fixes
 * a step and a sample count from the present gain, and processBlock spends that count across as
 * many blocks as it takes. current, target, step and remaining describe the ramp together, so they
 * have to change together.
 */
#include "GainAdjusterUnit.h"

#include <algorithm>

namespace vqxfrm
{

GainAdjusterUnit::GainAdjusterUnit()
{
    retime();
    setGainImmediately (0.0f);
}

void GainAdjusterUnit::retime()
{
    // Single precision like the other ramp lengths: 3.3333 ms is 146 samples at 44100 Hz.
    length = std::max (1, (int) (rampTimeMs * 0.001f * (float) sampleRate));
    invLength = 1.0f / (float) length;
    // An idle unit needs only the new length; a running ramp restarts from its present gain over
    // the full new length.
    if (! ramping)
        return;
    // Setting the gain back to the present value before a block has run leaves a ramp with no
    // distance to cover.
    if (current == target)
    {
        ramping = false;
        step = 0.0f;
        remaining = 0;
        return;
    }
    step = (target - current) * invLength;
    remaining = length;
}

void GainAdjusterUnit::prepareToPlay (double rate, int)
{
    sampleRate = rate > 0.0 ? (int) rate : 44100;
    retime();
}

void GainAdjusterUnit::setRampTime (float ms)
{
    rampTimeMs = ms;
    retime();
}

void GainAdjusterUnit::setGain (float gain)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; the pair overload of setGainRange stores its values unordered.
    const float x = std::clamp (gain, minGain, std::max (minGain, maxGain));
    // Repeating the same target must not restart the ramp, or it would be stretched with each
    // call.
    if (x == target)
        return;
    ramping = true;
    target = x;
    step = (x - current) * invLength;
    remaining = length;
}

void GainAdjusterUnit::setGainImmediately (float gain)
{
    ramping = false;
    current = target = std::clamp (gain, minGain, std::max (minGain, maxGain));
    step = 0.0f;
    remaining = 0;
}

void GainAdjusterUnit::setGainRange (float lo, float hi)
{
    minGain = lo;
    maxGain = std::max (lo, hi);
}

void GainAdjusterUnit::setGainRange (Range range)
{
    minGain = range.first;
    maxGain = range.second;
}

void GainAdjusterUnit::getGainRange (float& lo, float& hi) const
{
    lo = minGain;
    hi = maxGain;
}

void GainAdjusterUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;
    if (! ramping)
    {
        if (current != 1.0f)
            buffer.applyGain (current);
        return;
    }
    // With 100 samples remaining and a block of 256, the ramp covers the first 100 and the target
    // gain the other 156.
    const bool ends = n >= remaining;
    const int r = ends ? remaining : n;
    const float g1 = std::clamp (ends ? target : current + step * (float) n, minGain, std::max (minGain, maxGain));
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        if (buffer.hasBeenCleared())
            break;
        if (g1 == current)
            buffer.applyGain (ch, 0, r, current);
        else
            buffer.applyGainRamp (ch, 0, r, current, g1);
        if (n > r && target != 1.0f)
            buffer.applyGain (ch, r, n - r, target);
    }
    if (ends)
    {
        current = target;
        remaining = 0;
        ramping = false;
        step = 0.0f;
    }
    else
    {
        // Advanced after the channel loop, so that each channel gets the same ramp.
        current += step * (float) n;
        remaining -= n;
    }
}

} // namespace vqxfrm
