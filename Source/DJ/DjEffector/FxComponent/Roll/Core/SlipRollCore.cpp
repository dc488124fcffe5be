/*
 * Cuts a block with a pending restart into three runs: up to the slip delay, through the fade-out,
 * then the restarted loop. Each run goes through writeAndRead, which advances the pointers and the
 * count so that the next one starts where it stopped. When the wait or the fade outlasts the
 * block, the trigger stays pending and the next call resumes it.
 */
#include "SlipRollCore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vqxfrm
{

void SlipRollCore::writeAndRead (float*& left, float*& right, int& n, int frames) noexcept
{
    if (frames < 1)
        return;
    writer->write (frames);
    reader->read (left, right, frames);
    left += frames;
    right += frames;
    n -= frames;
}

void SlipRollCore::process (float* left, float* right, int n)
{
    if (triggerPending)
    {
        using S = SignalGate::State;
        auto& gate = reader->getGate();
        if (gate.getState() != S::closing)
        {
            const int d = std::max (slipDelay, 0);
            if (n < d)
            {
                slipDelay -= n;
                writeAndRead (left, right, n, n);
                return;
            }
            writeAndRead (left, right, n, d);
            reader->closeNow (reader->getLoopStart());
            slipDelay = 0;
        }
        const int r = gate.getState() == S::closing ? gate.getGain().getRemaining() : 0;
        if (n < r)
        {
            writeAndRead (left, right, n, n);
            return;
        }
        writeAndRead (left, right, n, r);

        const int start = rollRing->getFirst();
        if (hasCaptured (start))
            wetAudible = true;
        const int newLength = getLoopLengthFrames();
        const int o = triggerOffset;
        const int tolerance = (int) (sampleRate * 0.000100000005f);
        // At 44.1 kHz the tolerance is 4 frames, so a change of 5 recaptures.
        if (std::abs (newLength - reader->getLoopLength()) > tolerance)
        {
            writer->startForward (triggerAnchor, -1);
            wetAudible = false;
        }
        // A trigger offset of -30 enters the loop 30 frames in; a positive one enters at its
        // start.
        reader->takeLoop (start, newLength, true, start + std::max (-o, 0));
        triggerPending = false;
        triggerOffset = slipDelay = 0;
    }
    writeAndRead (left, right, n, n);
}

} // namespace vqxfrm
