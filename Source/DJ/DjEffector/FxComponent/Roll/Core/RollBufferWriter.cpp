/*
 * Copies the source ring into the roll ring as time passes, n frames per write() call, in one
 * direction at a time. A start call sets the source frame, the first ring frame and an optional
 * delay; write() then waits out the delay and copies through scratch buffers until the ring is
 * full. A capture runs once and then switches itself off, which AbstractRollCore::hasCaptured()
 * takes as complete.
 */
#include "RollBufferWriter.h"

#include <algorithm>

namespace vqxfrm
{

RollBufferWriter::RollBufferWriter (RingBuffer* ring, RingBuffer* sourceRing, int rate, int block)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rate, 1.0f / (float) rate), rollRing (ring),
      source (sourceRing)
{
    if (source != nullptr)
        forwardSource = backwardSource = source->getFirst();
    numChannels = 2;
    requestedBlockSize = block;
    blockSize = block > 0 ? block : 128;
    reallocate();
}

// Zero and negative counts both mean no delay, and are kept as -1.
void RollBufferWriter::setDelay (int frames) noexcept
{
    delayActive = frames > 0;
    delayFrames = frames > 0 ? frames : -1;
}

void RollBufferWriter::startForward (int sourceFrame, int delay) noexcept
{
    forwardActive = true;
    forwardSource = sourceFrame;
    forwardWrite = forwardStart = rollRing->getFirst();
    backwardActive = false;
    setDelay (delay);
}

// Starting one direction ends the other, so a running forward capture is dropped here.
void RollBufferWriter::startBackward (int sourceFrame, int delay) noexcept
{
    backwardActive = true;
    backwardSource = sourceFrame;
    backwardWrite = backwardStart = rollRing->getLast();
    forwardActive = false;
    setDelay (delay);
}

void RollBufferWriter::stop() noexcept
{
    forwardActive = backwardActive = false;
    setDelay (-1);
}

// The writer keeps its own write positions in the roll ring; a piece never
// passes the ring's end (forward) or start (backward).
void RollBufferWriter::store (const float* left, const float* right, int n, int frame, int step) noexcept
{
    // Left and right are interleaved, so frame f occupies data[2 * f] and data[2 * f + 1]. With
    // step -1, frames that arrive newest first end up in the ring in their original time order.
    float* data = rollRing->getData();
    if (data == nullptr)
        return;
    for (int i = 0; i < n; ++i, frame += step)
    {
        data[2 * frame] = left[i];
        data[2 * frame + 1] = right[i];
    }
}

void RollBufferWriter::write (int n) noexcept
{
    if (n < 1 || (! forwardActive && ! backwardActive) || source == nullptr || source->getFrames() < 1)
        return;
    if (delayActive)
    {
        // With a delay of 200 and n = 512 the first 200 frames are skipped and 312 are copied. If
        // the delay equals n, copying begins with the next call.
        if (n < delayFrames)
        {
            delayFrames -= n;
            return;
        }
        n -= delayFrames;
        delayActive = false;
        delayFrames = -1;
        if (n == 0)
            return;
    }
    float* left = getScratch (0);
    float* right = getScratch (1);
    if (left == nullptr)
        return;
    const int scratchFrames = getBlockSize();

    if (forwardActive)
    {
        // The last frame is included: with last 999 and a write position of 900, 100 frames still
        // fit. Anything beyond that is dropped, not wrapped round.
        int k = std::min (n, rollRing->getLast() - forwardWrite + 1);
        while (k > 0)
        {
            const int piece = std::min (k, scratchFrames);
            // The capture keeps its own source position and sets the read head before each piece,
            // so it does not rely on where that head was left.
            source->setReadPosition (0, forwardSource);
            source->readStereo (left, right, piece, 0);
            forwardSource = (int) source->getReadPosition (0);
            store (left, right, piece, forwardWrite, +1);
            forwardWrite += piece;
            k -= piece;
        }
        if (forwardWrite > rollRing->getLast())
        {
            forwardWrite = rollRing->getFirst();
            forwardActive = false;
        }
    }
    if (backwardActive)
    {
        // Mirrors the forward case, using the source's read head 1 and filling down to and
        // including the ring's first frame.
        int k = std::min (n, backwardWrite - rollRing->getFirst() + 1);
        while (k > 0)
        {
            const int piece = std::min (k, scratchFrames);
            source->setReadPosition (1, backwardSource);
            source->readStereo (left, right, piece, 1);
            backwardSource = (int) source->getReadPosition (1);
            store (left, right, piece, backwardWrite, -1);
            backwardWrite -= piece;
            k -= piece;
        }
        // Passing the first frame means the ring is full; the position goes back to the end and
        // the capture stops.
        if (backwardWrite < rollRing->getFirst())
        {
            backwardWrite = rollRing->getLast();
            backwardActive = false;
        }
    }
}

} // namespace vqxfrm
