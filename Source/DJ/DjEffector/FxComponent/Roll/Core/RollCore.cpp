/*
 * Captures live audio into the roll ring and loops it out, writing each block before reading it.
 */
#include "RollCore.h"

namespace vqxfrm
{

void RollCore::startCapture (float offsetMs)
{
    const int offset = framesOf (offsetMs);
    // A capture frame that is not in the future needs no wait, passed as -1.
    writer->startForward (sourceFrame (offset), offset > 0 ? offset : -1);
    reader->start (rollRing->getFirst(), getLoopLengthFrames(), true);
    wetAudible = true;
    triggerPending = false;
}

bool RollCore::isWetAudible() const
{
    return wetAudible && ! reader->isFirstPass();
}

void RollCore::process (float* left, float* right, int n)
{
    if (triggerPending)
        handleTrigger (true);
    writer->write (n);
    reader->read (left, right, n);
}

} // namespace vqxfrm
