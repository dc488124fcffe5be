/*
 * Records the input and plays it back at a falling speed. For each block processCore writes the
 * input to the ring, lets fillSpeeds work out one speed per frame, and moves the read position by
 * those speeds; the same speeds then drive loudness and tone filter. fillSpeeds also moves the
 * phase from braking through finalStop to stopped, after which blocks are silent until onTurnOn
 * starts again.
 */
#include "VinylBrakeCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

VinylBrakeCore::VinylBrakeCore (int rate, int frames)
    : FxCore (rateOrDefault (rate), frames, cutTailJumpInput),
      finalSlope (-kFinalStopRate / (float) rateOrDefault (rate)),
      ring (std::make_unique<RingBufferForbiddenOverwriting> (2 * (int) ((float) rateOrDefault (rate) * 6.0000005f),
                                                              frames)),
      toneFilter (rateOrDefault (rate) > 10 ? rateOrDefault (rate) : 10), speeds ((size_t) std::max (frames, 1), 0.0f)
{
    decayTime.initialiseReal (10.0f, 12000.0f, 10.0f, 10.0f);
    addParameter (&decayTime);
    decayTime.getValue (&latchedDecayMs);
    dryLevel = 0.0f;
    wetLevel = 1.0f;
}

// The pieces meet at their borders, so the gain has no step: 12.5 x 0.05 - 0.125 and 0.5714286 x
// 0.125 + 0.4285714 both give 0.5.
float VinylBrakeCore::loudnessOf (float e) noexcept
{
    if (e <= 0.01f)
        return 0.0f;
    if (e <= 0.05f)
        return 12.5f * e - 0.125f;
    if (e <= 0.125f)
        return 0.5f;
    if (e <= 1.0f)
        return 0.5714286f * e + 0.4285714f;
    return 1.0f;
}

// Also restarts a brake that is still running: the ring is emptied and the speed returns to 1. The
// decay must be latched before the slope is taken from it; 1000 ms at 44100 Hz gives -1 / 44100
// per frame.
int VinylBrakeCore::onTurnOn (float)
{
    recording = true;
    phase = braking;
    decayTime.getValue (&latchedDecayMs);
    speed = 1.0f;
    slope = brakingSlope (latchedDecayMs);
    ring->reset();
    toneFilter.clearState (speed);
    return 0;
}

// speed + k x slope rather than k additions: a float sum over tens of
// thousands of frames would drift by several frames.
void VinylBrakeCore::fill (int at, int count) noexcept
{
    const double from = speed;
    // The first frame already carries one slope step, so the speed kept for the next call is that
    // of the last frame written.
    for (int i = 1; i <= count; ++i)
        speeds[(size_t) (at + i - 1)] = (float) (from + (double) i * slope);
    if (count > 0)
        speed = (float) (from + (double) count * slope);
}

// Cuts the block where the phase changes; m is the number of frames the present phase still
// covers.
void VinylBrakeCore::fillSpeeds (int n) noexcept
{
    int at = 0;
    while (at < n)
    {
        const int k = n - at;
        int m = 0;
        if (phase == braking)
        {
            if (speed + slope * (float) k >= kFinalStopSpeed)
                m = k;
            else if (speed >= kFinalStopSpeed)
                m = std::max (1, (int) ((kFinalStopSpeed - speed) / slope));
        }
        else if (phase == finalStop)
        {
            if (speed + slope * (float) k >= 0.0f)
                m = k;
            else
                m = (int) (speed / -slope);
        }
        else
        {
            std::fill (speeds.begin() + at, speeds.begin() + n, 0.0f);
            return;
        }
        m = std::min (m, k);
        fill (at, m);
        at += m;
        if (at == n)
            break;
        if (phase == braking && speed < kFinalStopSpeed)
        {
            phase = finalStop;
            slope = finalSlope;
        }
        else if (phase == finalStop && speed < -slope)
        {
            phase = stopped;
            speed = slope = 0.0f;
        }
    }
    // The loop breaks before its own phase checks when the block is full, so a change due at the
    // last frame is made here and the next block starts in the right phase.
    if (phase == finalStop && speed < -slope)
    {
        phase = stopped;
        speed = slope = 0.0f;
    }
    else if (phase == braking && speed < kFinalStopSpeed)
    {
        phase = finalStop;
        slope = finalSlope;
    }
}

int VinylBrakeCore::processCore (float* left, float* right, int n)
{
    float d = latchedDecayMs;
    decayTime.getValue (&d);
    if (std::abs (d - latchedDecayMs) >= kFloatEpsilon)
    {
        latchedDecayMs = d;
        slope = brakingSlope (d);
    }
    if (phase == stopped)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return 0;
    }
    if (recording)
    {
        // Written before reading: at speed 1 the playback needs frames of this very block.
        ring->write (left, right, n);
        if (ring->isFull())
            recording = false;
    }

    fillSpeeds (n);

    const float* data = ring->getData();
    const int first = ring->getFirst(), last = ring->getLast();
    const double span = (double) (last + 1 - first);
    double t = ring->getReadPosition (0);
    // Speeds only fall within a block, so the first one bounds how far the position can move.
    const bool mayWrap = t + (double) speeds[0] * n + 1.0 >= (double) last;
    for (int i = 0; i < n; ++i)
    {
        const int v = std::clamp ((int) t, first, last);
        // The frame after the last is the first, as the data is a ring. A position of 10.25 mixes
        // 0.75 of frame 10 with 0.25 of frame 11.
        const int w = v == last ? first : v + 1;
        const float D = (float) (t - (double) (int) t);
        left[i] = data[2 * w] * D + data[2 * v] * (1.0f - D);
        right[i] = data[2 * w + 1] * D + data[2 * v + 1] * (1.0f - D);
        t += speeds[(size_t) i];
        if (mayWrap && t > (double) last + 1.0)
            t -= span;
    }
    ring->setReadPosition (0, t);

    for (int i = 0; i < n; ++i)
    {
        const float g = loudnessOf (speeds[(size_t) i]);
        left[i] *= g;
        right[i] *= g;
    }
    for (int i = 0; i < n;)
    {
        // Frames with the same whole percent of speed share one filter call: 0.507 and 0.503 both
        // give index 50.
        const int index = std::max (0, (int) (speeds[(size_t) i] * 100.0f));
        int j = i + 1;
        while (j < n && std::max (0, (int) (speeds[(size_t) j] * 100.0f)) == index)
            ++j;
        toneFilter.process (left + i, right + i, j - i, (unsigned) index, speeds[(size_t) i]);
        i = j;
    }
    return 0;
}

int VinylBrakeCore::onSamplingRateChanged (int newRate, int)
{
    const int rate = rateOrDefault (newRate);
    if (ring->ownsData())
    {
        ring->resize (2 * (int) ((float) rate * 12.000001f));
        ring->reset();
    }
    const int r = rate > 10 ? rate : 10;
    for (IirFilter* f : { (IirFilter*) &toneFilter.lowPass1, (IirFilter*) &toneFilter.lowPass2,
                          (IirFilter*) &toneFilter.highPass })
        f->setSampleRate (r);
    toneFilter.buildCoefficientTables();
    // Slopes are per frame, so a new rate changes them: at 48000 Hz the final slope is about
    // -4.28e-6.
    finalSlope = -kFinalStopRate / (float) rate;
    slope = brakingSlope (latchedDecayMs);
    return 0;
}

int VinylBrakeCore::onBufferSizeChanged (int)
{
    ring->setBlockSize (bufferSize);
    // One entry per frame; fill does not check its index, so a block must not exceed bufferSize.
    speeds.assign ((size_t) bufferSize, 0.0f);
    return 0;
}

} // namespace vqxfrm
