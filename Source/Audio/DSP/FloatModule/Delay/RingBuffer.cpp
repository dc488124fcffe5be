/*
 * Keeps stereo frames as left/right pairs in one flat float array and moves its heads through the
 * inclusive frame range first to last, wrapping at either end. Writes advance writeHead and reads
 * advance readPosition; neither checks the other, so the caller keeps the distance between them.
 * Reads differ in how they treat the fractional part of the position: some carry it along unused,
 * others blend two frames with it. The derived ring counts the frames written and cuts off the
 * stereo write that fills it.
 */
#include "RingBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vqxfrm
{
namespace
{
// True when all `n` samples of both channels are +0.0 (bit for bit: a -0.0
// stored in the ring would read back differently).
bool isPositiveZero (const float* left, const float* right, int n) noexcept
{
    // ORs the bit patterns together, so a single set bit anywhere, even a lone sign bit, makes the
    // result non-zero.
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t l, r;
        std::memcpy (&l, left + i, sizeof (l));
        std::memcpy (&r, right + i, sizeof (r));
        bits |= l | r;
    }
    return bits == 0;
}
} // namespace

// An odd floatCount leaves its last float outside the frame range: 9 floats give 4 frames. With 0
// floats, last is -1, data stays null, and reads and writes return at their first test.
RingBuffer::RingBuffer (int floatCount, int blockSizeIn)
    : frames (floatCount / 2), allocated (floatCount), first (0), last (floatCount / 2 - 1), blockSize (blockSizeIn)
{
    if (blockSizeIn >= 0 && floatCount >= 0)
    {
        if (floatCount > 0)
            data = new float[(std::size_t) floatCount]();
        ownsMemory = true;
        holdsSilence = data != nullptr;
    }
    reset();
}

RingBuffer::~RingBuffer()
{
    if (ownsMemory)
        delete[] data;
}

void RingBuffer::reset() noexcept
{
    // The memory stays as it is, but head 0 starts again from the first
    // frame: a run of silent frames counts from here.
    silentFramesWritten = 0;
    readPosition[0] = first;
    writeHead[0] = first;
    writeHead[1] = last;
    readPosition[1] = last;
}

// The allocated size changes only on growth, so after shrinking, a later resize up to the old size
// reuses the memory and its old contents. The closing reset() is virtual: in the derived ring it
// also restarts the capture.
void RingBuffer::resize (int floatCount)
{
    if (floatCount < 0)
        return;
    if (ownsMemory && floatCount > allocated)
    {
        delete[] data;
        data = new float[(std::size_t) floatCount]();
        allocated = floatCount;
        holdsSilence = true;
        silentFramesWritten = 0;
    }
    else
    {
        // The kept memory's new frame range may hold anything.
        forgetSilence();
    }
    frames = floatCount / 2;
    first = 0;
    last = frames - 1;
    reset();
}

void RingBuffer::writeStereo (const float* left, const float* right, int n, int head) noexcept
{
    if (n <= 0 || data == nullptr || frames <= 0 || (head != 0 && head != 1))
        return;
    if (head == 0)
    {
        int w = writeHead[0];
        const bool silent = isPositiveZero (left, right, n);
        if (silent && holdsSilence)
        {
            // The frames already hold these zeros.
            writeHead[0] = first + (w - first + n) % frames;
            return;
        }
        if (silent)
        {
            // Successive silent writes on head 0 cover adjoining frames, so once the count reaches
            // frames the whole ring has been overwritten with zeros. The cap keeps the count
            // comparable with frames.
            silentFramesWritten = std::min (frames, silentFramesWritten + n);
            holdsSilence = silentFramesWritten == frames;
        }
        else
            forgetSilence();
        // The straight copy runs only if the head still lies within the range afterwards. With
        // last 7 and w 3, n 4 ends at 7 and is copied straight; n 5 takes the wrapping loop and
        // ends at 0.
        if (! (last < n + w))
        {
            float* p = data + 2 * w;
            for (int i = 0; i < n; ++i)
            {
                p[2 * i] = left[i];
                p[2 * i + 1] = right[i];
            }
            w += n;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                data[2 * w] = left[i];
                data[2 * w + 1] = right[i];
                w = wrapForward (w + 1);
            }
        }
        writeHead[0] = w;
        return;
    }
    forgetSilence();
    int w = writeHead[1];
    // The backward head stores the first sample at w and later ones at falling frames, so the
    // block lies reversed in memory. The straight loop needs w - n to be at least first.
    if (! (w - n < first))
    {
        for (int i = 0; i < n; ++i)
        {
            data[2 * (w - i)] = left[i];
            data[2 * (w - i) + 1] = right[i];
        }
        w -= n;
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            data[2 * w] = left[i];
            data[2 * w + 1] = right[i];
            w = wrapBackward (w - 1);
        }
    }
    writeHead[1] = w;
}

void RingBuffer::writeMono (const float* samples, int n, int head) noexcept
{
    if (n <= 0 || data == nullptr || frames <= 0 || (head != 0 && head != 1))
        return;
    // Mono writes touch only the left slots, so even a block of zeros says nothing about the right
    // ones and cannot count towards silence.
    forgetSilence();
    if (head == 0)
    {
        int w = writeHead[0];
        if (! (last < n + w))
        {
            float* p = data + 2 * w;
            for (int i = 0; i < n; ++i)
                p[2 * i] = samples[i];
            w += n;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                data[2 * w] = samples[i];
                w = wrapForward (w + 1);
            }
        }
        writeHead[0] = w;
        return;
    }
    int w = writeHead[1];
    if (! (w - n < first))
    {
        for (int i = 0; i < n; ++i)
            data[2 * (w - i)] = samples[i];
        w -= n;
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            data[2 * w] = samples[i];
            w = wrapBackward (w - 1);
        }
    }
    writeHead[1] = w;
}

void RingBuffer::readStereo (float* left, float* right, int n, int head) noexcept
{
    if (n <= 0 || data == nullptr || frames <= 0 || (head != 0 && head != 1))
        return;
    const double pos = readPosition[head];
    // The fraction does not affect the samples returned; it is put back so that a later
    // interpolated read keeps its sub-frame offset. With last 7, reading 3 frames forwards from
    // 6.25 gives frames 6, 7 and 0 and leaves 1.25.
    const double fraction = pos - std::floor (pos);
    int d = (int) std::floor (pos);
    for (int i = 0; i < n; ++i)
    {
        left[i] = data[2 * d];
        right[i] = data[2 * d + 1];
        d = head == 0 ? wrapForward (d + 1) : wrapBackward (d - 1);
    }
    readPosition[head] = d + fraction;
}

void RingBuffer::readMono (float* dst, int n, int head) noexcept
{
    if (n <= 0 || data == nullptr || frames <= 0 || (head != 0 && head != 1))
        return;
    const double pos = readPosition[head];
    const double fraction = pos - std::floor (pos);
    int d = (int) std::floor (pos);
    if (head == 0 && ! (n + 1 + pos > last))
    {
        const float* p = data + 2 * d;
        for (int i = 0; i < n; ++i)
            dst[i] = p[2 * i];
        d += n;
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            dst[i] = data[2 * d];
            d = head == 0 ? wrapForward (d + 1) : wrapBackward (d - 1);
        }
    }
    readPosition[head] = d + fraction;
}

void RingBuffer::readInterpolated (float* dst, int n, int head) noexcept
{
    if (n <= 0 || data == nullptr || frames <= 0 || (head != 0 && head != 1))
        return;
    const double pos = readPosition[head];
    const float f = (float) (pos - std::floor (pos));
    int d = (int) std::floor (pos);
    for (int i = 0; i < n; ++i)
    {
        // The second frame is the one above d for both heads, because the fraction is measured
        // upwards from the floor. At position 7.25 with last 7, the result is 0.75 of frame 7 plus
        // 0.25 of frame first.
        const int next = d == last ? first : d + 1;
        dst[i] = data[2 * d] * (1.0f - f) + data[2 * next] * f;
        d = head == 0 ? wrapForward (d + 1) : wrapBackward (d - 1);
    }
    readPosition[head] = d + (double) (pos - std::floor (pos));
}

void RingBuffer::readVariableSpeed (float* dst, int n, const float* increments, float maxIncrement) noexcept
{
    if (n <= 0 || data == nullptr || frames <= 0)
        return;
    double p = readPosition[0];
    // Decides once per block whether the wrap tests are needed, so maxIncrement must not be
    // smaller than any increment. With last 99, n 32 and maxIncrement 1.5, they run from position
    // 50 upwards.
    const bool mayCross = (double) maxIncrement * n + 1 + p >= last;
    const double span = (double) (last + 1 - first);
    for (int i = 0; i < n; ++i)
    {
        const int d = (int) std::floor (p);
        const int next = d >= last ? first : d + 1;
        const float a = data[2 * d];
        dst[i] = a + (data[2 * next] - a) * (float) (p - d);
        p += increments[i];
        if (mayCross)
        {
            // Positions between last and last + 1 are valid and blend the last frame with the
            // first, so wrapping starts at last + 1. With frames 0 to 99, 100.5 becomes 0.5.
            while (p >= last + 1)
                p -= span;
            while (p < first)
                p += span;
        }
    }
    readPosition[0] = p;
}

void RingBufferForbiddenOverwriting::reset() noexcept
{
    RingBuffer::reset();
    written = 0;
    full = false;
}

void RingBufferForbiddenOverwriting::writeStereo (const float* left, const float* right, int n, int head) noexcept
{
    if ((head != 0 && head != 1) || full || n <= 0)
        return;
    // A block that exactly fills the ring goes to the branch below, so full is set at once. With 8
    // frames, 6 of them written, a block of 5 stores its first 2 samples and drops the other 3.
    if (n + written < frames)
    {
        RingBuffer::writeStereo (left, right, n, head);
        written += n;
        return;
    }
    RingBuffer::writeStereo (left, right, frames - written, head);
    written = frames;
    full = true;
}

} // namespace vqxfrm
