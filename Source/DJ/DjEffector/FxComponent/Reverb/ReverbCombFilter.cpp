/*
 * Runs a pair of delay lines as a feedback loop in which each channel feeds the other. The setters
 * only move ramp targets; process turns the delay ramps into one delay per frame and cuts the
 * block into chunks that processChunk can read before it writes. The clear and fade counters are
 * shared by reset, process and processChunk and carry the start-up sequence over from one block to
 * the next. The work buffers must be sized before process runs.
 */
#include "ReverbCombFilter.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr float kInitialSmoothingMs = 3.3333333f;
} // namespace

ReverbCombFilter::ReverbCombFilter (int samplingRate, int blockSizeIn)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) (samplingRate > 0 ? samplingRate : 44100),
                                                       1.0f / (float) (samplingRate > 0 ? samplingRate : 44100))
{
    for (auto* s : { &delaySmoother[0], &delaySmoother[1], &gainSmoother[0], &gainSmoother[1] })
    {
        s->setSampleRate (sampleRate, invSampleRate);
        s->setRampTime (kInitialSmoothingMs);
        // A new comb starts at a delay of zero, so process takes its silent branch until the delay
        // has grown to a whole frame.
        s->setValue (0.0f);
    }
    // 0.1 s matches kMaxDelayMs: 4410 frames at 44100 Hz. The longest delay then lands on the
    // write index itself, which still holds the oldest frame until push replaces it.
    const int frames = (int) (sampleRate * 0.1f);
    for (auto& l : line)
        l.resize (frames);
    // At 44100 Hz this is 5672 frames, more than the 4410 of the line, so the whole line has been
    // overwritten by the time clearing ends.
    clearLength = (int) (kClearTimeMs * 0.001f * sampleRate);
    // At least 1, because processChunk divides by it.
    startFadeLength = std::max (1, (int) (kStartFadeMs * 0.001f * sampleRate));
    setBufferSize (std::max (blockSizeIn, 1));
    reset();
}

// Grows only, so the buffers may stay longer than the current block size. Growing drops the old
// contents, which do not matter between blocks.
void ReverbCombFilter::ensureScratch (int n)
{
    for (auto* v : { &delays[0], &delays[1], &gains[0], &gains[1], &products[0], &products[1], &discard })
        if ((int) v->size() < n)
            v->assign ((size_t) n, 0.0f);
}

bool ReverbCombFilter::onBufferSizeChanged()
{
    ensureScratch (std::max (blockSize, 1));
    return true;
}

// The clamped milliseconds are kept beside the ramp so that onSampleRateChanged can work out the
// frames again.
void ReverbCombFilter::setDelayTimes (float msL, float msR) noexcept
{
    delayTimeMs[0] = std::clamp (msL, 0.0f, kMaxDelayMs);
    delayTimeMs[1] = std::clamp (msR, 0.0f, kMaxDelayMs);
    for (int c = 0; c < 2; ++c)
    {
        // In double: a whole-frame time gives back exactly its frames.
        const float samples = (float) ((double) delayTimeMs[c] * (double) sampleRate / 1000.0);
        // Compared with the target, not the current value, so repeating a setting during a ramp
        // does not set the target again.
        if (std::abs (samples - delaySmoother[c].getTarget()) >= kFloatEpsilon)
            delaySmoother[c].setTarget (samples);
    }
}

void ReverbCombFilter::setFeedbackGains (float l, float r) noexcept
{
    const float g[2] = { std::clamp (l, 0.0f, 1.0f), std::clamp (r, 0.0f, 1.0f) };
    for (int c = 0; c < 2; ++c)
        if (std::abs (g[c] - gainSmoother[c].getTarget()) >= kFloatEpsilon)
            gainSmoother[c].setTarget (g[c]);
}

void ReverbCombFilter::setSmoothingTime (float ms) noexcept
{
    for (auto* s : { &delaySmoother[0], &delaySmoother[1], &gainSmoother[0], &gainSmoother[1] })
        s->setRampTime (ms);
}

// Leaves the line contents and both ramps as they are. Old samples are hidden by the clearing
// phase instead of being zeroed, which keeps this cheap enough for the audio thread.
void ReverbCombFilter::reset() noexcept
{
    for (auto& l : line)
        l.writeIndex = 0;
    clearState = 1;
    clearCount = 0;
    startFadeCount = 0;
}

// Stored samples are spaced for the old rate, so the lines start over with a new clearing phase.
// Delays keep their time: 10 ms is 441 frames at 44100 Hz and 960 at 96000 Hz.
bool ReverbCombFilter::onSampleRateChanged (int)
{
    const int frames = (int) (sampleRate * 0.1f);
    for (auto& l : line)
        l.resize (frames);
    for (int c = 0; c < 2; ++c)
    {
        delaySmoother[c].setSampleRate (sampleRate, invSampleRate);
        gainSmoother[c].setSampleRate (sampleRate, invSampleRate);
        delaySmoother[c].setTarget ((float) ((double) delayTimeMs[c] * (double) sampleRate / 1000.0));
    }
    clearLength = (int) (kClearTimeMs * 0.001f * sampleRate);
    startFadeLength = std::max (1, (int) (kStartFadeMs * 0.001f * sampleRate));
    reset();
    return true;
}

void ReverbCombFilter::process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    if (n < 1)
        return;
    // The owner sizes the block; a longer one is taken in prepared pieces.
    const int capacity = (int) discard.size();
    // Each piece fits the buffers, so the recursion goes one level deep. The capacity must be at
    // least 1 or the loop would not advance.
    if (n > capacity)
    {
        for (int done = 0; done < n; done += capacity)
        {
            const int k = std::min (capacity, n - done);
            process (inL + done, inR + done, outL + done, outR + done, k);
        }
        return;
    }
    // Must be asked before the smoothers run, since a ramp may end inside this block and would
    // then look still.
    const bool delayMoving = delaySmoother[0].isRamping() || delaySmoother[1].isRamping();
    delaySmoother[0].process (delays[0].data(), n);
    delaySmoother[1].process (delays[1].data(), n);
    // Looking at both ends is enough for a ramp that moves in one direction. The cast rounds down,
    // so a delay of 5.7 allows chunks of 5.
    const int shortest = std::min ({ (int) delays[0][0], (int) delays[0][(size_t) n - 1], (int) delays[1][0],
                                     (int) delays[1][(size_t) n - 1] });
    if (shortest < 1)
    {
        // Nothing can be read that was written before: the outputs are
        // silence (rather than whatever they held), the lines take the input
        // alone and a clearing phase goes on counting.
        std::fill (outL, outL + n, 0.0f);
        std::fill (outR, outR + n, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            line[0].push (inL[i]);
            line[1].push (inR[i]);
        }
        if (clearState == 1)
        {
            clearCount += n;
            if (clearCount >= clearLength)
                clearState = 0;
        }
        return;
    }
    // With a shortest delay of 300, a block of 512 runs as 300 and 212; the second chunk can
    // already read what the first one wrote.
    for (int done = 0; done < n;)
    {
        const int chunk = std::min (shortest, n - done);
        processChunk (inL + done, inR + done, outL + done, outR + done, delays[0].data() + done,
                      delays[1].data() + done, chunk, delayMoving);
        done += chunk;
    }
}

// Needs n no greater than the shortest delay, as all reads come before the first push.
void ReverbCombFilter::processChunk (const float* inL, const float* inR, float* outL, float* outR,
                                     const float* delayL, const float* delayR, int n, bool delayMoving) noexcept
{
    const float* delay[2] = { delayL, delayR };
    // Held for the whole chunk: the one that completes the count stays silent, and the fade begins
    // with the next.
    const bool clearing = clearState == 1;
    if (clearing)
    {
        for (int c = 0; c < 2; ++c)
            std::fill (products[c].begin(), products[c].begin() + n, 0.0f);
        clearCount += n;
        if (clearCount >= clearLength)
            clearState = 0;
        delaySmoother[0].process (discard.data(), n);
        delaySmoother[1].process (discard.data(), n);
    }
    else
    {
        for (int c = 0; c < 2; ++c)
        {
            const auto& l = line[c];
            float* d = products[c].data();
            double p = l.positionBehind ((double) delay[c][0]);
            if (delayMoving)
            {
                for (int i = 0; i < n; ++i)
                {
                    d[i] = l.readAt (p, interpolate);
                    // Keeps the read position at the write index plus i minus delay[i]. If the
                    // delay falls from 100 to 99.5, the head advances 1.5 frames. The last frame
                    // has no successor in the chunk, hence 0.
                    const double increment = i + 1 < n ? 1.0 + (double) delay[c][i] - (double) delay[c][i + 1] : 0.0;
                    p = l.wrap (p + increment);
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    d[i] = l.readAt (p, interpolate);
                    p = l.wrap (p + 1.0);
                }
            }
        }
    }

    // The first faded sample is multiplied by 0; with a length of 220, sample 110 gets 0.5. The
    // count carries the fade across chunks.
    if (! clearing && startFadeCount < startFadeLength)
    {
        const float step = 1.0f / (float) startFadeLength;
        for (int c = 0; c < 2; ++c)
        {
            float* d = products[c].data();
            for (int i = 0; i < n; ++i)
                d[i] *= std::min ((float) (startFadeCount + i) * step, 1.0f);
        }
        startFadeCount = std::min (startFadeCount + n, startFadeLength);
    }

    // Asked once for both channels, before either ramp advances, so the two stay in step.
    const bool gainMoving = gainSmoother[0].isRamping() || gainSmoother[1].isRamping();
    for (int c = 0; c < 2; ++c)
    {
        float* d = products[c].data();
        if (gainMoving)
        {
            gainSmoother[c].process (gains[c].data(), n);
            for (int i = 0; i < n; ++i)
                d[i] *= gains[c][(size_t) i];
        }
        else
        {
            const float g = gainSmoother[c].getCurrent();
            for (int i = 0; i < n; ++i)
                d[i] *= g;
        }
    }
    // Copied before damping, so the damping filter shapes only what goes round the loop. The
    // outputs must not overlap the inputs, which are still to be read below.
    std::copy (products[0].begin(), products[0].begin() + n, outL);
    std::copy (products[1].begin(), products[1].begin() + n, outR);
    if (dampingFilter != nullptr)
        dampingFilter->processInPlace (products[0].data(), products[1].data(), n);
    for (int i = 0; i < n; ++i)
    {
        line[0].push (inL[i] + products[1][(size_t) i]);
        line[1].push (inR[i] + products[0][(size_t) i]);
    }
}

} // namespace vqxfrm
