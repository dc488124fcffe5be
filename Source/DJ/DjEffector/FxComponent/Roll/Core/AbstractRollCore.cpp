/*
 * Holds what the rolls share: it turns a trigger given in milliseconds into a jump of the reader,
 * and refits the roll ring, writer and reader when the rate or block size changes. trigger() only
 * notes the request; a derived class hands it to handleTrigger() when it processes a block. The
 * writer's progress decides whether a new loop start can be used yet.
 */
#include "AbstractRollCore.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
int ringFrames (float rate) noexcept
{
    return (int) std::floor (rate * 0.001f * AbstractRollCore::kMaxLengthMs);
}
} // namespace

AbstractRollCore::AbstractRollCore (int rate, int block, RingBuffer* sourceRing)
    : SamplingRateAndBufferSizeVariable<float, float> (rate > 0 ? (float) rate : 44100.0f,
                                                       1.0f / (rate > 0 ? (float) rate : 44100.0f)),
      source (sourceRing)
{
    lengthMs.initialiseReal (10.0f, kMaxLengthMs, 10.0f, 10.0f);
    hold.initialiseReal (0.0f, 0.0f, 0.0f, 0.0f);
    parameterList = { &lengthMs, &hold };
    requestedBlockSize = block;
    blockSize = block;
    const float r = rate > 0 ? (float) rate : 44100.0f;
    // The ring is made first because the writer and the reader both keep a raw pointer to it.
    rollRing = std::make_unique<RingBuffer> (2 * ringFrames (r), block);
    writer = std::make_unique<RollBufferWriter> (rollRing.get(), source, (int) r, block);
    reader = std::make_unique<RollBufferReader> (rollRing.get(), (int) r, block);
}

int AbstractRollCore::getLoopLengthFrames() const noexcept
{
    float ms = 10.0f;
    lengthMs.getValue (&ms);
    return framesOf (ms);
}

// The double modulo also wraps negative offsets: with first frame 0, 1000 frames and the write
// head at 10, an offset of -30 gives 980.
int AbstractRollCore::sourceFrame (int offset) const noexcept
{
    if (source == nullptr || source->getFrames() < 1)
        return 0;
    const int frames = source->getFrames();
    int frame = source->getWriteHead (0) + offset;
    frame = source->getFirst() + (((frame - source->getFirst()) % frames) + frames) % frames;
    return frame;
}

// A second call before the next block replaces the first. For an offset in the future the anchor
// stays at the current write head.
void AbstractRollCore::trigger (float offsetMs) noexcept
{
    triggerPending = true;
    triggerOffset = slipDelay = framesOf (offsetMs);
    triggerAnchor = sourceFrame (std::min (triggerOffset, 0));
}

// True once the running writer has moved off the loop start. A finished or stopped writer counts
// as captured; one still waiting out its delay does not.
bool AbstractRollCore::hasCaptured (int loopStartFrame) const noexcept
{
    if (writer->isForwardActive())
        return ! (writer->getForwardStart() <= loopStartFrame && writer->getForwardWrite() <= loopStartFrame);
    if (writer->isBackwardActive())
        return ! (writer->getBackwardStart() >= loopStartFrame && writer->getBackwardWrite() >= loopStartFrame);
    return true;
}

void AbstractRollCore::handleTrigger (bool forwardLoop) noexcept
{
    int start = forwardLoop ? rollRing->getFirst() : rollRing->getLast();
    if (hasCaptured (start))
        wetAudible = true;
    else
        start = reader->getLoopStart();

    const int newLength = getLoopLengthFrames();
    int base;
    if (reader->getLoopStart() == start && reader->getLoopLength() == newLength && reader->isForward() == forwardLoop)
    {
        reader->clearPending();
        base = reader->getLoopStart();
    }
    else
    {
        reader->setPending (start, newLength, forwardLoop);
        base = start;
    }

    // A late trigger skips what should already have played: for o = -100 a forward loop restarts
    // 100 frames after base, a reverse one 100 frames before it.
    const int o = triggerOffset;
    if (o < 0)
        reader->closeNow (forwardLoop ? base - o : base + o);
    else if (o == 0)
        reader->closeNow (base);
    else
        reader->closeAfter (o, base);
    triggerPending = false;
}

bool AbstractRollCore::onSampleRateChanged (int)
{
    const float r = sampleRate > 0.0f ? sampleRate : 44100.0f;
    const int frames = ringFrames (r);
    if (rollRing->getAllocated() < 2 * frames)
        rollRing->resize (2 * frames);
    else
    {
        std::fill (rollRing->getData(), rollRing->getData() + rollRing->getAllocated(), 0.0f);
        rollRing->resize (2 * frames);
    }
    writer->setSampleRate (r, 1.0f / r);
    reader->setSampleRate (r, 1.0f / r);
    // Comes last, since the old read and write positions belong to the ring's former bounds.
    startCapture (0.0f);
    return true;
}

bool AbstractRollCore::onBufferSizeChanged()
{
    if (blockSize < 0)
        return true;
    rollRing->setBlockSize (blockSize);
    const int frames = blockSize > 0 ? blockSize : 128;
    writer->setBufferSize (frames);
    reader->setBufferSize (frames);
    return true;
}

} // namespace vqxfrm
