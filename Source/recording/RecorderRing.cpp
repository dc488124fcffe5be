/*
 * Passes audio from one writing thread to one reading thread without locks, with a second small
 * queue for the gaps where blocks were dropped. write() copies a block and then publishes the
 * write position; the reader asks available(), copies with read() and takes gaps through nextGap()
 * and popGap(). Drops in a row collect in openGap, which joins the queue when a later block fits
 * outside hold mode.
 */
#include "RecorderRing.h"

#include <algorithm>

namespace vqxfrm
{

RecorderRing::RecorderRing (int numChannels, int len) : buffer (numChannels, len), length (len)
{
    buffer.clear();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channelPointers.push_back (buffer.getWritePointer (c));
}

RecorderRing::WriteResult RecorderRing::write (const juce::AudioBuffer<float>& block, int n) noexcept
{
    const int read = readPosition.load (std::memory_order_acquire);
    const int writeAt = writePosition.load (std::memory_order_relaxed);
    // One frame stays unused so that a full ring differs from an empty one. With length 88200,
    // write at 88100 and read at 100, this gives -88001 + 88200 = 199 free frames.
    int room = read - writeAt - 1;
    if (writeAt >= read)
        room += length;

    const bool holding = hold.load (std::memory_order_acquire);
    if (n > room)
    {
        if (holding)
            return WriteResult::counted;
        // Later drops only add to the count: two lost blocks of 512 become one gap of 1024 at the
        // first one's position.
        if (openGap.frames == 0)
            openGap.position = writeAt;
        openGap.frames += n;
        droppedFrames.fetch_add (n, std::memory_order_relaxed);
        return WriteResult::dropped;
    }

    // The record is queued before the write position moves, so a reader that sees the new frames
    // can also see the gap before them.
    if (! holding && openGap.frames > 0)
        pushOpenGap();

    const int channels = std::min (buffer.getNumChannels(), block.getNumChannels());
    // Writing 512 frames at 88000 in a ring of 88200 puts 200 at the end and 312 at the start,
    // leaving the position at 312.
    const int first = std::min (n, length - writeAt);
    for (int c = 0; c < channels; ++c)
    {
        juce::FloatVectorOperations::copy (channel (c) + writeAt, block.getReadPointer (c), first);
        if (n > first)
            juce::FloatVectorOperations::copy (channel (c), block.getReadPointer (c, first), n - first);
    }

    const int next = (writeAt + n) % length;
    // Release: the frames copied above are visible to a reader that sees the
    // new position.
    writePosition.store (next, std::memory_order_release);
    if (holding)
    {
        // The read position moves by the same n, keeping its distance. A failed exchange reloads
        // expected, so a move by the control side is built on, not overwritten.
        int expected = readPosition.load (std::memory_order_relaxed);
        while (! readPosition.compare_exchange_weak (expected, (expected + n) % length, std::memory_order_acq_rel))
        {
        }
    }
    return WriteResult::written;
}

void RecorderRing::pushOpenGap() noexcept
{
    const int tail = gapTail.load (std::memory_order_relaxed);
    const int nextTail = (tail + 1) % kMaxGapRecords;
    if (nextTail == gapHead.load (std::memory_order_acquire))
        return; // no room: keep it open and merge later drops into it
    gaps[(std::size_t) tail] = openGap;
    gapTail.store (nextTail, std::memory_order_release);
    openGap = Gap();
}

int RecorderRing::available() const noexcept
{
    const int w = writePosition.load (std::memory_order_acquire);
    const int r = readPosition.load (std::memory_order_acquire);
    int n = w - r;
    if (n < 0)
        n += length;
    return n;
}

void RecorderRing::read (juce::AudioBuffer<float>& destination, int n) noexcept
{
    const int r = readPosition.load (std::memory_order_acquire);
    const int channels = std::min (destination.getNumChannels(), buffer.getNumChannels());
    const int first = std::min (n, length - r);
    for (int c = 0; c < channels; ++c)
    {
        juce::FloatVectorOperations::copy (destination.getWritePointer (c), channel (c) + r, first);
        if (n > first)
            juce::FloatVectorOperations::copy (destination.getWritePointer (c, first), channel (c), n - first);
    }
    int expected = r;
    // Fails only when the control side moved the read position meanwhile
    // (emptying for pre-recording); its position then stands.
    readPosition.compare_exchange_strong (expected, (r + n) % length, std::memory_order_acq_rel);
}

// The pointer stays valid until popGap(), as the writer cannot reuse the slot before the head
// moves on.
const RecorderRing::Gap* RecorderRing::nextGap() const noexcept
{
    const int head = gapHead.load (std::memory_order_relaxed);
    if (head == gapTail.load (std::memory_order_acquire))
        return nullptr;
    return &gaps[(std::size_t) head];
}

void RecorderRing::popGap() noexcept
{
    const int head = gapHead.load (std::memory_order_relaxed);
    if (head != gapTail.load (std::memory_order_acquire))
        gapHead.store ((head + 1) % kMaxGapRecords, std::memory_order_release);
}

void RecorderRing::resize (int numChannels)
{
    // setSize may allocate new memory, so the channel pointers have to be taken again.
    buffer.setSize (numChannels, length, false, true);
    channelPointers.clear();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channelPointers.push_back (buffer.getWritePointer (c));
    readPosition.store (0);
    writePosition.store (0);
    clearGaps();
}

void RecorderRing::empty() noexcept
{
    readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_release);
}

void RecorderRing::placeReadBehind (int frames) noexcept
{
    const int w = writePosition.load (std::memory_order_acquire);
    // The remainder can be negative in C++, hence the added length: with length 88200, 500 frames
    // behind position 100 gives -400, then 87800.
    readPosition.store (((w - frames) % length + length) % length, std::memory_order_release);
}

void RecorderRing::clearGaps() noexcept
{
    gapHead.store (gapTail.load (std::memory_order_acquire), std::memory_order_release);
    openGap = Gap();
    droppedFrames.store (0, std::memory_order_relaxed);
}

} // namespace vqxfrm
