/*
 * Limits stereo frames by looking at each peak before its frame is output. Frames enter a circular
 * buffer through push; process measures the peaks one look-ahead further on, feeds them one by one
 * to the gain envelope, and multiplies the oldest frame by the resulting gain. The ring indices
 * and the envelope carry over between calls, so block sizes may vary. prepare must come before the
 * first push, and drain ends a recording.
 */
#include "Compressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vqxfrm
{

Compressor::Compressor (const juce::String& n) : name (n)
{
}

Compressor::~Compressor() = default;

void Compressor::setSampleRate (std::uint64_t rate) noexcept
{
    sampleRate = std::max<std::uint64_t> (1, rate);
    samplePeriod = 1.0f / (float) sampleRate;
}

void Compressor::prepare()
{
    // 176 / 44100 s: 176 frames at 44100 Hz, 191 at 48000 Hz.
    lookAhead = std::max<std::int64_t> (1, (std::int64_t) ((double) sampleRate * 0.00399092970521542));
    // An attack begun when a peak comes into view then ends as that peak's frame leaves.
    attackLength = lookAhead;
    releaseLength = std::max<std::int64_t> (1, (std::int64_t) ((double) sampleRate * 0.25));

    // The first process call after a reset measures the look-ahead as well as its own output, up
    // to 10176 peaks at 44100 Hz.
    peakBufferLength = lookAhead + kMaxFramesPerProcess;
    peakBuffer.reset (new Float2[(std::size_t) peakBufferLength]);
    if (frameRing == nullptr)
        frameRing.reset (new Float2[(std::size_t) kFrameRingLength]);
    std::fill (frameRing.get(), frameRing.get() + kFrameRingLength, Float2());
    reset();
}

void Compressor::reset() noexcept
{
    resetIndices();
    resetGain();
}

void Compressor::resetIndices() noexcept
{
    readIndex = 0;
    writeIndex = 0;
    held = 0;
    firstRun = true;
    drainPadded = false;
}

void Compressor::resetGain() noexcept
{
    // Holding the threshold itself makes the first peak above it start an attack.
    peakHold = threshold;
    state = idle;
    gainStep = Float2 (0.0f, 0.0f);
    targetGain = Float2 (1.0f, 1.0f);
    currentGain = Float2 (1.0f, 1.0f);
    rampCounter = 0;
    step = 0.0f;
    rampLength = 0;
    rampDone = true;
    framesUntilPeakLeaves = 0;
}

std::int64_t Compressor::wrap (std::int64_t index) const noexcept
{
    // One subtraction is enough: the index is below the ring length and no advance is longer than
    // the ring.
    return index >= kFrameRingLength ? index - kFrameRingLength : index;
}

bool Compressor::push (const Float2* frames, std::int64_t count) noexcept
{
    if (count <= 0)
        return true;
    if (frameRing == nullptr || held + count > kFrameRingLength)
        return false;
    // Splits the copy at the ring's end: 250 frames at index 999900 put 100 there and 150 at the
    // front, leaving writeIndex at 150. Without a wrap the second copy is empty.
    const std::int64_t first = std::min (count, kFrameRingLength - writeIndex);
    std::copy (frames, frames + first, frameRing.get() + writeIndex);
    std::copy (frames + first, frames + count, frameRing.get());
    writeIndex = wrap (writeIndex + count);
    held += count;
    return true;
}

bool Compressor::pushSilence (std::int64_t count) noexcept
{
    if (count <= 0)
        return true;
    if (frameRing == nullptr || held + count > kFrameRingLength)
        return false;
    const std::int64_t first = std::min (count, kFrameRingLength - writeIndex);
    std::fill (frameRing.get() + writeIndex, frameRing.get() + writeIndex + first, Float2());
    std::fill (frameRing.get(), frameRing.get() + (count - first), Float2());
    writeIndex = wrap (writeIndex + count);
    held += count;
    return true;
}

void Compressor::computePeaks (std::int64_t firstFrame, std::int64_t count) noexcept
{
    std::int64_t index = firstFrame;
    for (std::int64_t i = 0; i < count; ++i)
    {
        const Float2 frame = frameRing[(std::size_t) index];
        // The louder channel sets one peak for both, so left and right get the same gain and the
        // stereo balance holds.
        const float peak = std::max (std::fabs (frame.left), std::fabs (frame.right)) * inputGain.left;
        peakBuffer[(std::size_t) i] = Float2 (peak, peak);
        index = wrap (index + 1);
    }
}

float Compressor::gainFor (float peak) const noexcept
{
    // The quotient may round up; the limited peak must not.
    float gain = threshold / peak;
    while (gain > 0.0f && gain * peak > threshold)
        gain = std::nextafter (gain, 0.0f);
    return gain;
}

// Starts a linear attack from the current gain. For a peak of 2.0 at unity gain the target is 0.5,
// reached over 176 frames in steps of about -0.00284.
void Compressor::startRamp (Float2 target, std::int64_t length) noexcept
{
    targetGain = target;
    rampLength = (std::uint64_t) std::max<std::int64_t> (1, length);
    const float inverse = 1.0f / (float) rampLength;
    gainStep = Float2 ((target.left - currentGain.left) * inverse, (target.right - currentGain.right) * inverse);
    step = gainStep.left;
    rampDone = false;
    state = attack;
    rampCounter = 0;
}

void Compressor::updateEnvelope (float x) noexcept
{
    if (framesUntilPeakLeaves > 0)
        --framesUntilPeakLeaves;

    if (state == release)
    {
        if (x > threshold)
        {
            // Most of a release can simply go on. Rising from 0.5 over 11025 frames it gains about
            // 0.008 in 178 steps, so at 0.5 a peak needing 0.9 changes nothing, while one needing
            // 0.505 starts a new attack.
            const float g = gainFor (x);
            // The release would still be above g when that frame leaves (with
            // a frame and a rounding step to spare).
            if (g - currentGain.left < step * (float) (attackLength + 2))
            {
                peakHold = x;
                startRamp (Float2 (g, g), attackLength);
                framesUntilPeakLeaves = lookAhead;
            }
        }
    }
    else if (x > peakHold)
    {
        const float g = gainFor (x);
        // A 4.0 arriving 76 frames after a 2.0 finds 100 frames left, so 0.25 is reached over
        // those 100 and the 2.0 is still covered.
        std::int64_t length = attackLength;
        // An earlier peak is still on its way out: reach the new gain by then.
        if (state == attack && framesUntilPeakLeaves > 0)
            length = std::min (length, framesUntilPeakLeaves);
        peakHold = x;
        startRamp (Float2 (g, g), length);
        framesUntilPeakLeaves = lookAhead;
    }
    else if (state == attack && x > threshold)
    {
        // Reduced enough by the running attack; the release waits for it.
        framesUntilPeakLeaves = lookAhead;
    }

    if (! rampDone)
    {
        currentGain += gainStep;
        // True on the call after the last full step, the 177th of a 176-frame attack, which is
        // also the call that outputs the peak's frame. Setting the target exactly there removes
        // the extra step and the summed rounding.
        if (rampLength <= rampCounter)
        {
            currentGain = targetGain;
            rampDone = true;
        }
        ++rampCounter;
    }
    else if (state == release)
    {
        peakHold = threshold;
        state = idle;
    }
    else if (state == attack && framesUntilPeakLeaves <= 0)
    {
        // The current gain is left alone on this call, so a peak frame leaving now still gets its
        // full reduction; the rise begins with the next frame.
        peakHold = threshold;
        rampLength = (std::uint64_t) releaseLength;
        const float inverse = 1.0f / (float) releaseLength;
        gainStep = Float2 ((1.0f - currentGain.left) * inverse, (1.0f - currentGain.right) * inverse);
        step = gainStep.left;
        targetGain = Float2 (1.0f, 1.0f);
        rampDone = false;
        rampCounter = 0;
        state = release;
    }
}

std::int64_t Compressor::process (Float2* output, std::int64_t maxFrames) noexcept
{
    // The newest look-ahead frames stay behind because what follows them is unknown: 1000 held
    // with a look-ahead of 176 lets 824 leave.
    const std::int64_t m = std::min ({ held - lookAhead, kMaxFramesPerProcess, maxFrames });
    if (m <= 0 || frameRing == nullptr)
        return 0;

    const Float2 gainOfInput = inputGain;
    if (firstRun)
    {
        // Prime: the first look-ahead peaks are seen before anything leaves.
        computePeaks (readIndex, m + lookAhead);
        for (std::int64_t i = 0; i < lookAhead; ++i)
            updateEnvelope (peakBuffer[(std::size_t) i].left);
        for (std::int64_t k = 0; k < m; ++k)
        {
            updateEnvelope (peakBuffer[(std::size_t) (k + lookAhead)].left);
            output[k] = gainOfInput * currentGain * frameRing[(std::size_t) readIndex];
            readIndex = wrap (readIndex + 1);
        }
        firstRun = false;
    }
    else
    {
        // Peaks nearer than the look-ahead went through the envelope in earlier calls; feeding
        // them again would advance its ramps and countdown twice.
        computePeaks (wrap (readIndex + lookAhead), m);
        for (std::int64_t k = 0; k < m; ++k)
        {
            updateEnvelope (peakBuffer[(std::size_t) k].left);
            output[k] = gainOfInput * currentGain * frameRing[(std::size_t) readIndex];
            readIndex = wrap (readIndex + 1);
        }
    }
    held -= m;
    return m;
}

std::int64_t Compressor::drain (Float2* output, std::int64_t maxFrames) noexcept
{
    if (! drainPadded)
    {
        if (held == 0)
        {
            reset();
            return 0;
        }
        // The padding takes the place of the frames kept back: 500 held become 676, so exactly 500
        // can leave.
        if (! pushSilence (lookAhead))
            return process (output, maxFrames); // make room first
        // Padding again on later calls would keep adding silence, and the drain would not end.
        drainPadded = true;
    }
    const std::int64_t n = process (output, maxFrames);
    // Only the padding is left, and the reset drops it. maxFrames must be above 0, as a zero count
    // would end the drain early.
    if (n == 0)
        reset();
    return n;
}

} // namespace vqxfrm
