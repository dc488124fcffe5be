/*
 * Serves reads from one buffered block, the bytes from bufferStart up to bufferedEnd, and replaces
 * it only when a read needs a byte outside it. setTotalLength has to run first: until then the
 * length is 0, so the stream counts as exhausted. setPosition moves only the read position; the
 * next read notices the mismatch and refills from there.
 */
#include "HttpInputStream.h"

#include <algorithm>
#include <cstring>

namespace platform
{

void HttpInputStream::setTotalLength (juce::int64 length)
{
    totalLength = std::max<juce::int64> (0, length);
    buffer.assign ((size_t) std::min<juce::int64> (blockCapacity, totalLength), 0);
    bufferStart = bufferedEnd = position = 0;
}

// A target below 0 or past the length leaves the position at the end, so the next read returns 0.
bool HttpInputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition >= 0 && newPosition <= totalLength)
    {
        position = newPosition;
        return true;
    }
    position = totalLength;
    return false;
}

void HttpInputStream::ensureBuffered()
{
    if (bufferStart <= position && position < bufferedEnd)
        return;
    // Marked empty before the request: a block that raises leaves nothing
    // that could be taken for this position's bytes.
    bufferStart = bufferedEnd = position;
    if (buffer.empty())
        return;
    const int got = readFromNetwork (buffer.data(), (int) buffer.size());
    if (got < 0)
        return;
    bufferedEnd = bufferStart + got;
    std::fill (buffer.begin() + got, buffer.end(), 0);
}

int HttpInputStream::read (void* destination, int bytes)
{
    auto* out = static_cast<char*> (destination);
    if (bytes > 0 && bufferStart <= position && position + bytes <= bufferedEnd)
    {
        std::memcpy (out, buffer.data() + (position - bufferStart), (size_t) bytes);
        position += bytes;
        return bytes;
    }
    if (bytes < 1 || isExhausted())
        return 0;

    // With 30 bytes left in the block, a read of 100 copies 30, refills, then copies up to 70
    // more.
    ensureBuffered();
    int copied = 0;
    for (;;)
    {
        const auto available = std::min<juce::int64> (bytes, bufferedEnd - position);
        if (available > 0)
        {
            std::memcpy (out + copied, buffer.data() + (position - bufferStart), (size_t) available);
            position += available;
            copied += (int) available;
            bytes -= (int) available;
        }
        if (bytes == 0 || isExhausted())
            break;
        const auto endBefore = bufferedEnd;
        ensureBuffered();
        // An unmoved end means the refill brought nothing; stopping here returns a short count
        // instead of looping forever.
        if (bufferedEnd == endBefore)
            break;
    }
    return copied;
}

} // namespace platform
