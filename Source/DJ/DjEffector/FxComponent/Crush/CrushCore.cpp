/*
 * Lowers the effective sampling rate by repeating frames: phase carries the hold still owed from
 * block to block, and holdSamples says how much each taken frame adds to it.
 */
#include "CrushCore.h"

#include <cmath>

namespace vqxfrm
{

CrushCore::CrushCore (int rate, int frames) : FxCore (rate > 0 ? rate : 44100, frames, cutTail)
{
    holdTime.initialiseReal (0.0f, 10.0f, 0.0f, 0.0f);
    addParameter (&holdTime);
}

int CrushCore::onSamplingRateChanged (int newRate, int oldRate)
{
    holdSamples = latchedHoldMs * 0.001f * (float) newRate;
    // Keeps the remaining hold equally long in time: 100 frames owed at 44100 become 200 at 88200.
    if (oldRate > 0)
        phase = phase * (float) newRate / (float) oldRate;
    return 0;
}

int CrushCore::onActivate()
{
    phase = 0.0f;
    holdTime.getValue (&latchedHoldMs);
    holdSamples = latchedHoldMs * 0.001f * (float) samplingRate;
    heldLeft = heldRight = 0.0f;
    return 0;
}

int CrushCore::processCore (float* left, float* right, int n)
{
    float v = 0.0f;
    holdTime.getValue (&v);
    if (std::abs (latchedHoldMs - v) >= 1.1920929e-7f)
    {
        latchedHoldMs = v;
        holdSamples = v * 0.001f * (float) samplingRate;
    }
    for (int i = 0; i < n; ++i)
    {
        // With a hold of 2.5 frames phase runs 0, 2.5, 1.5, 0.5, 3.0: one frame is repeated twice,
        // the next three times.
        if (phase >= 1.0f)
        {
            left[i] = heldLeft;
            right[i] = heldRight;
            phase -= 1.0f;
        }
        else
        {
            heldLeft = left[i];
            heldRight = right[i];
            phase += holdSamples;
        }
    }
    return 0;
}

} // namespace vqxfrm
