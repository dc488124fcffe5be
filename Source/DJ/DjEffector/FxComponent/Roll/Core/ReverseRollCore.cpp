/*
 * Copies the source backwards into the roll ring from its last frame down, and plays it in the
 * same direction.
 */
#include "ReverseRollCore.h"

namespace vqxfrm
{

void ReverseRollCore::startCapture (float offsetMs)
{
    const int offset = framesOf (offsetMs);
    writer->startBackward (sourceFrame (offset - 1), offset > 0 ? offset : -1);
    reader->start (rollRing->getLast(), getLoopLengthFrames(), false);
    wetAudible = true;
    triggerPending = false;
}

void ReverseRollCore::process (float* left, float* right, int n)
{
    if (triggerPending)
        handleTrigger (false);
    // Written before reading, because both start at the ring's last frame and the reader would
    // otherwise meet frames not yet captured.
    writer->write (n);
    reader->read (left, right, n);
}

} // namespace vqxfrm
