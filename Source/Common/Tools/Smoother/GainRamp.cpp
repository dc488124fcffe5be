/*
 * Moves a gain linearly towards a target and applies it to audio, mixes two signals with it or
 * writes out its values. The setters change the state; run then splits each block into hold, ramp
 * and steady stretches and hands each to a lambda with its starting gain and step. advance walks
 * the same states without output. Both carry current, remaining and delay into the next call, so a
 * ramp can span many blocks, and both end it through finishRamp.
 */
#include "GainRamp.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

GainRamp::GainRamp (float ms, double rate) noexcept
    : sampleRate (rate > 0.0 ? rate : 44100.0), rampTimeMs (ms), requestedRampTimeMs (ms)
{
    recomputeLength();
}

void GainRamp::recomputeLength() noexcept
{
    // Truncates to whole samples: 3.3 ms at 44100 Hz is 145.53, so 145. With length 0 invLength
    // keeps its former value, which does no harm because such a ramp ends before its step reaches
    // a sample.
    length = (int) (rampTimeMs * 0.001 * sampleRate);
    if (length > 0)
        invLength = 1.0f / (float) length;
}

void GainRamp::setTarget (float x) noexcept
{
    // A plain ramp can be retargeted midway and takes a full length again from the current value;
    // only a delayed target still under way refuses. The comparison with target keeps repeated
    // calls from restarting the ramp.
    if (! accepting || x == target)
        return;

    target = x;
    remaining = length;
    delay = 0;
    state = ramping;
    step = (x - current) * invLength;
    accepting = true;
}

void GainRamp::setDelayedTarget (float x, int delaySamples) noexcept
{
    // Unlike setTarget, this tests neither accepting nor equality, so it replaces whatever is
    // running.
    target = x;
    remaining = length;
    step = (x - current) * invLength;
    delay = std::max (0, delaySamples);
    state = delay > 0 ? delayedStart : ramping;
    accepting = false;
}

void GainRamp::setValue (float x) noexcept
{
    current = target = x;
    step = 0.0f;
    remaining = 0;
    delay = 0;
    state = steady;
    accepting = true;
}

void GainRamp::setRampTime (float ms) noexcept
{
    rampTimeMs = requestedRampTimeMs = ms;
    recomputeLength();
}

void GainRamp::setSampleRate (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    recomputeLength();
}

void GainRamp::finishRamp() noexcept
{
    // Lands exactly on the target, dropping the rounding error of the accumulated steps.
    current = target;
    remaining = 0;
    state = steady;
    step = 0.0f;
    std::atomic_ref<bool> (accepting).store (true, std::memory_order_release);
    // Called last, with the state already steady and accepting, so the listener may set a new
    // target from the callback; run and advance re-read the state and start it within the same
    // block.
    if (listener != nullptr)
        listener->rampFinished (*this, target);
}

template <typename Apply>
void GainRamp::run (int n, Apply&& apply) noexcept
{
    int offset = 0;
    while (offset < n)
    {
        const int left = n - offset;
        if (state == delayedStart)
        {
            // When delay equals left, the state stays delayedStart with delay 0, and the next call
            // passes an empty stretch before ramping. The lambdas must therefore accept a count of
            // 0.
            if (delay >= left)
            {
                apply (offset, left, current, 0.0f);
                delay -= left;
                return;
            }
            apply (offset, delay, current, 0.0f);
            offset += delay;
            delay = 0;
            state = ramping;
            continue;
        }

        if (state == ramping)
        {
            // A ramp that fits the block exactly ends here and not in the next call. From 0 to 1
            // over 4 samples the gains are 0, 0.25, 0.5 and 0.75; the sample after them gets 1.
            if (left < remaining)
            {
                apply (offset, left, current, step);
                current += (float) left * step;
                remaining -= left;
                return;
            }
            apply (offset, remaining, current, step);
            offset += remaining;
            finishRamp();
            continue;
        }

        apply (offset, left, current, 0.0f);
        return;
    }
}

void GainRamp::process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    run (n, [=] (int offset, int count, float g, float s)
    {
        // Hold and steady stretches arrive with step 0 and need no gain computed per sample.
        if (s == 0.0f)
        {
            for (int k = 0; k < count; ++k)
            {
                outL[offset + k] = inL[offset + k] * g;
                outR[offset + k] = inR[offset + k] * g;
            }
            return;
        }
        for (int k = 0; k < count; ++k)
        {
            const float gain = g + (float) k * s;
            outL[offset + k] = inL[offset + k] * gain;
            outR[offset + k] = inR[offset + k] * gain;
        }
    });
}

void GainRamp::processMono (const float* in, float* out, int n) noexcept
{
    run (n, [=] (int offset, int count, float g, float s)
    {
        for (int k = 0; k < count; ++k)
            out[offset + k] = in[offset + k] * (g + (float) k * s);
    });
}

void GainRamp::crossFade (const float* aL, const float* aR, const float* bL, const float* bR, float* outL, float* outR,
                          int n) noexcept
{
    run (n, [=] (int offset, int count, float g, float s)
    {
        for (int k = 0; k < count; ++k)
        {
            // The two weights sum to 1: gain 1 gives only a, gain 0 only b.
            const float gain = g + (float) k * s;
            const int i = offset + k;
            outL[i] = aL[i] * gain + bL[i] * (1.0f - gain);
            outR[i] = aR[i] * gain + bR[i] * (1.0f - gain);
        }
    });
}

void GainRamp::fillValues (float* out, int n) noexcept
{
    run (n, [=] (int offset, int count, float g, float s)
    {
        for (int k = 0; k < count; ++k)
            out[offset + k] = g + (float) k * s;
    });

    // Float steps accumulate error over long glides of large values (a delay
    // in samples): re-aim so the ramp never overshoots by a whole unit.
    if (state == ramping && remaining > 0 && current + step * (float) remaining - target >= 1.0f)
        step = (target - current) / (float) remaining;
}

void GainRamp::advance (int n) noexcept
{
    int left = n;
    while (left > 0)
    {
        if (state == delayedStart)
        {
            if (delay >= left)
            {
                delay -= left;
                std::atomic_thread_fence (std::memory_order_seq_cst);
                return;
            }
            left -= delay;
            delay = 0;
            std::atomic_thread_fence (std::memory_order_seq_cst);
            state = ramping;
            std::atomic_thread_fence (std::memory_order_seq_cst);
            continue;
        }
        if (state == ramping)
        {
            if (left < remaining)
            {
                // Stored before remaining, with a fence after each, so the two stores become
                // visible in that order.
                current += (float) left * step;
                std::atomic_thread_fence (std::memory_order_seq_cst);
                remaining -= left;
                std::atomic_thread_fence (std::memory_order_seq_cst);
                return;
            }
            left -= remaining;
            // Reports to the listener just as a ramp finished in run does, even though no audio is
            // produced.
            finishRamp();
            std::atomic_thread_fence (std::memory_order_seq_cst);
            continue;
        }
        return;
    }
}

} // namespace vqxfrm
