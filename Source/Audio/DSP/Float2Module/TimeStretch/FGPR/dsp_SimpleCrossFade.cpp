/*
 * Stretches audio in the time domain by reading straight runs of the source and cross-fading to a
 * corrected read position between them. operate is the entry: it calls produce until the ring
 * holds the block, takes the block from the ring and lays an armed recovery fade over it. produce
 * switches between straight runs and splices using the lengths from computeSpliceParameters, and
 * passes frames on through emit. readPosition is where the source is read, while outputPosition
 * moves on by the speed and says where it should be. allocate must have built the ring before
 * reset or operate.
 */
#include "dsp_SimpleCrossFade.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
namespace
{
// Smooth step from A into B at fraction x of the fade.
inline vqxfrm::Float2 blend (vqxfrm::Float2 a, vqxfrm::Float2 b, float x) noexcept
{
    // The weight is 0, 0.5 and 1 at x = 0, 0.5 and 1, with zero slope at both ends, so the fade
    // starts and stops without a kink.
    const float w = x * x * (3.0f - 2.0f * x);
    return a + (b - a) * w;
}
} // namespace

SimpleCrossFade::SimpleCrossFade() : recovery ((std::size_t) kRecoveryLength)
{
    allocate (blockSize);
}

SimpleCrossFade::~SimpleCrossFade() = default;

void SimpleCrossFade::allocate (int maxBlockSize)
{
    blockSize = std::max (maxBlockSize, 1);
    bufferLength = std::max (blockSize, kMinimumBufferLength);
    staging.assign ((std::size_t) bufferLength, {});
    fadeOut.assign ((std::size_t) bufferLength, {});
    fadeIn.assign ((std::size_t) bufferLength, {});
    ring = std::make_unique<vqxfrm::f2dsp::Float2_RingBuffer> (2 * bufferLength);
    jumpLength = fadeLength = segmentLength = INT_MAX;
}

void SimpleCrossFade::computeSpliceParameters (double speed) noexcept
{
    const float a = (float) std::abs (speed);
    const float e = std::abs (a - 1.0f);
    if (std::abs (a - 1.0f) <= 1.1920928955078125e-7f)
        speedMode = unity;
    else if (a < 1.1920928955078125e-7f)
        speedMode = zero;
    else
        speedMode = a > 1.0f ? faster : slower;

    // At unit or zero speed no splice is needed; leaving here also keeps e away from zero for the
    // divisions below.
    if (e <= 2.220446049250313e-16f || a < 2.220446e-16f || speedMode == unity)
    {
        fadeLength = segmentLength = INT_MAX;
        jumpLength = 0;
        return;
    }

    const int g = e <= 0.0625f ? (int) (2205.0f / (1.0f + 24.0f * e)) : (int) (1102.5f / (1.0f + 4.0f * e));
    float l, h;
    if (e <= 0.125f) { l = 441.0f; h = 4939.2f; }
    else if (e <= 0.25f) { l = 882.0f; h = 1411.2f; }
    else if (e <= 0.5f) { l = 970.2f; h = 1058.4f; }
    else if (e <= 0.75f) { l = 1062.81f; h = 877.59f; }
    else { l = 1159.83f; h = 736.47f; }
    const int m = (int) (h * e + l);
    // S and J share the cycle P in the ratio m / e to g. For speed 1.5, e is 0.5, g 367, m 1499
    // and q 2998 + 367 = 3365, so a cycle of 3365 frames gets S = 2998, J = 367 and F = 1499.
    const float q = (float) m / e + (float) g;
    if (q == 0.0f)
    {
        jumpLength = 0;
        return;
    }
    const int period = cycleLength();
    const float f = (float) period * (float) m / q;
    fadeLength = (int) f;
    segmentLength = (int) ((float) m * (float) period / (q * e));
    jumpLength = period - segmentLength;
}

void SimpleCrossFade::setSpeed (bool immediate, double speed)
{
    computeSpliceParameters (speed);
    appliedSpeed32 = (float) speed;
    targetSpeed = speed;
    if (immediate)
        currentSpeed = speed;
}

void SimpleCrossFade::reset (int position)
{
    ring->reset();
    computeSpliceParameters (geometrySpeed());
    spliceActive = false;
    spliceLength = spliceProgress = 0;
    // A reset cancels any recovery fade, so the owner has to arm one after it, not before.
    recoveryActive = false;
    recoveryLength = recoveryProgress = 0;
    readPosition = fadeOutPosition = position;
    outputPosition = lastResult = position;
    framesSinceSplice = 0;
    backward = appliedSpeed32 < 0.0f;
}

void SimpleCrossFade::readStraight (int& position, vqxfrm::Float2* dest, int k) noexcept
{
    auto* src = source.get();
    if (src == nullptr || k <= 0)
    {
        std::fill (dest, dest + std::max (k, 0), vqxfrm::Float2());
        return;
    }
    src->readWithNoWarp (dest, position, k, backward);
    position += backward ? -k : k;
}

void SimpleCrossFade::emit (const vqxfrm::Float2* frames, int k) noexcept { ring->write (frames, k); }

void SimpleCrossFade::produce (int k) noexcept
{
    const double speed = geometrySpeed();
    const double magnitude = std::abs (speed);
    auto* stage = staging.data();
    k = std::min (k, bufferLength);

    if (speedMode == zero || endOfSource)
    {
        std::fill (stage, stage + k, vqxfrm::Float2());
        emit (stage, k);
        return;
    }

    // A splice begun at another speed is finished first; after that, unit speed reads straight on
    // with no segment counting.
    if (speedMode == unity && ! spliceActive)
    {
        readStraight (readPosition, stage, k);
        outputPosition += (backward ? -1.0 : 1.0) * k * magnitude;
        emit (stage, k);
        return;
    }

    int done = 0;
    while (done < k)
    {
        const int n = k - done;
        if (spliceActive)
        {
            const int j = std::min (n, spliceLength - spliceProgress);
            readStraight (fadeOutPosition, fadeOut.data(), j);
            readStraight (readPosition, fadeIn.data(), j);
            for (int i = 0; i < j; ++i)
            {
                const float x = spliceLength < 1 ? 0.0f : (float) (spliceProgress + i) / (float) spliceLength;
                stage[i] = blend (fadeOut[(std::size_t) i], fadeIn[(std::size_t) i], x);
            }
            spliceProgress += j;
            outputPosition += (backward ? -1.0 : 1.0) * j * magnitude;
            framesSinceSplice += j;
            if (spliceProgress >= spliceLength)
                spliceActive = false;
            emit (stage, j);
            done += j;
            continue;
        }

        // After a speed change the new segment can be shorter than what has already been played,
        // hence the floor of 0, which leads directly to the splice.
        const int straight = segmentLength == INT_MAX ? n : std::min (n, std::max (segmentLength - framesSinceSplice, 0));
        if (straight > 0)
        {
            readStraight (readPosition, stage, straight);
            outputPosition += (backward ? -1.0 : 1.0) * straight * magnitude;
            framesSinceSplice += straight;
            emit (stage, straight);
            done += straight;
            continue;
        }

        // Splice: continue the old stream as the fade-out and jump so that
        // the fade ends where the cycle's average speed puts the source.
        fadeOutPosition = readPosition;
        // At speed 1.5 with J = 367 and outputPosition 10000, reading resumes at 10183; after the
        // fade it has reached 10550, while outputPosition stands at 10550.5.
        const double target = backward ? outputPosition + jumpLength * (speed + 1.0)
                                       : outputPosition + jumpLength * (speed - 1.0);
        readPosition = std::max (0, (int) target);
        spliceActive = jumpLength > 0;
        spliceLength = jumpLength;
        spliceProgress = 0;
        framesSinceSplice = 0;
        // Without a jump, as when a cycle length of 0 makes both lengths 0, the straight run must
        // be unlimited or this loop would never advance.
        if (! spliceActive)
            segmentLength = INT_MAX;
    }
}

int SimpleCrossFade::operate (int position, vqxfrm::Float2* out, int count, vqxfrm::ReadInfo*, bool jump)
{
    int warpIndex = -1;
    lastResult = advancePosition (position, count, &warpIndex);

    if (std::abs ((double) appliedSpeed32 - targetSpeed) > 1.1920928955078125e-7)
    {
        appliedSpeed32 = (float) targetSpeed;
        computeSpliceParameters (geometrySpeed());
    }
    backward = appliedSpeed32 < 0.0f;

    if (jump)
    {
        // The caller jumped: fade from the stream playing now into the new position.
        fadeOutPosition = readPosition;
        readPosition = position;
        spliceActive = true;
        // The fade spans this whole block, and emptying the ring drops frames queued from before
        // the jump.
        spliceLength = std::max (count, 1);
        spliceProgress = 0;
        ring->reset();
    }

    auto* src = source.get();
    endOfSource = src == nullptr || position >= src->getLength() - 1;

    // The round limit keeps the audio thread from hanging if produce yields too little; the
    // shortfall is filled with silence.
    int guard = 0;
    while (ring->queued() < count && guard++ < 64)
        produce (std::max (framesToMake (count - ring->queued()), 1));

    const int got = ring->read (out, count);
    std::fill (out + got, out + count, vqxfrm::Float2());

    if (recoveryActive)
    {
        const int j = std::min (count, recoveryLength - recoveryProgress);
        for (int i = 0; i < j; ++i)
        {
            const float x = (float) (recoveryProgress + i) / (float) recoveryLength;
            const auto& stored = recovery[(std::size_t) (recoveryProgress + i)];
            out[i] = recoveryStoredIsOld ? blend (stored, out[i], x) : blend (out[i], stored, x);
        }
        recoveryProgress += j;
        if (recoveryProgress >= recoveryLength)
            recoveryActive = false;
    }
    return (int) lastResult;
}

void SimpleCrossFade::armRecoveryFade (const vqxfrm::Float2* frames, int n, bool storedIsOld) noexcept
{
    n = std::clamp (n, 0, kRecoveryLength);
    // The frames are copied, so the caller may reuse its buffer. A new call replaces a fade in
    // progress, and n = 0 ends it.
    std::copy (frames, frames + n, recovery.begin());
    recoveryLength = n;
    recoveryProgress = 0;
    recoveryActive = n > 0;
    recoveryStoredIsOld = storedIsOld;
}

void SimpleCrossFade::prepareSimpleToSimple (vqxfrm::Float2* dest, int n) noexcept
{
    n = std::clamp (n, 0, kRecoveryLength);
    // A local copy of the position is advanced, so the playing stream is not disturbed.
    int position = readPosition;
    readStraight (position, dest, n);
}

} // namespace dsp
