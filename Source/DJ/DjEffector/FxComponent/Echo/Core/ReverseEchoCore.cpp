/*
 * Plays the input backwards in pieces, one line per channel, and replaces the block with the
 * result. processEffect takes over the parameters and gives each channel to processChannel, which
 * either passes the block straight to run or, with segment sync on, cuts it at segment ends and
 * asks for a restart there. run does the reading and writing and hands a waiting restart request
 * to the line. Requests and segment positions outlive a block, so a segment may span several
 * calls.
 */
#include "ReverseEchoCore.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

ReverseEchoCore::ReverseEchoCore (int rate, int block)
    : TwoLineEchoCore<ReverseDelayModule> (rate, block, kMinimumDelayMs)
{
    if (! (minimumDelayMs > 6.666666f))
        VQX_CHECK_FAILED ("ReverseEchoCore");
}

void ReverseEchoCore::requestRestart (bool left, bool right)
{
    restartRequest[0] = left;
    restartRequest[1] = right;
}

void ReverseEchoCore::setSegmentSync (bool left, bool right)
{
    const bool wanted[2] = { left, right };
    for (int c = 0; c < 2; ++c)
    {
        // Only a real change restarts the count, so an owner can repeat the same setting on every
        // block without disturbing a running segment.
        if (segmentSync[c] != wanted[c])
        {
            segmentSync[c] = wanted[c];
            segmentPosition[c] = 0;
        }
    }
}

void ReverseEchoCore::run (int channel, float* io, int count) noexcept
{
    auto& line = getLine (channel);
    // A request is used up here, before the first frame of the run, so it reaches the line once.
    if (restartRequest[channel])
    {
        restartRequest[channel] = false;
        line.requestRestart();
    }
    float* reversed = getScratch (1);
    for (int done = 0; done < count;)
    {
        int segment = line.getDelaySamples();
        if (line.isChangePending())
            segment = std::min (segment, line.getPendingDelaySamples());
        int chunk = std::clamp (segment, 1, std::min (count - done, blockSize));
        // A fade-out ends on a chunk boundary, so that the new backwards run
        // starts from the newest input, written just before: each segment is
        // the input mirrored about its restart frame.
        const bool closing = line.getGate().getState() == SignalGate::State::closing;
        // While the line fades out, the chunk is cut to the frames left in the fade. With 100
        // frames left and a chunk of 480, this pass handles 100 and the restart below falls
        // exactly on the fade's end.
        if (closing)
            chunk = std::clamp (line.getGate().getGain().getRemaining(), 1, chunk);
        float* in = io + done;
        // The backwards signal goes to scratch first, because the buffer still holds the input
        // that the write needs.
        line.read (reversed, chunk);
        line.write (in, chunk);
        if (closing && line.getGate().getState() != SignalGate::State::closing)
            line.restartFromNewest();
        std::copy (reversed, reversed + chunk, in);
        done += chunk;
    }
}

void ReverseEchoCore::processChannel (int c, float* io, int count) noexcept
{
    if (! segmentSync[c])
    {
        run (c, io, count);
        return;
    }
    for (int done = 0; done < count;)
    {
        const int segment = (int) std::floor (getLine (c).getDelayMs() * 0.001 * sampleRate);
        // With a 10 ms delay at 48000 Hz a segment is 480 frames, so a block of 512 from position
        // 0 runs 480, requests a restart, then runs 32 and leaves the position at 32.
        const int chunk = std::min (count - done, segment - segmentPosition[c]);
        if (chunk >= 1)
        {
            run (c, io + done, chunk);
            segmentPosition[c] += chunk;
            done += chunk;
            if (segmentPosition[c] > segment)
                VQX_CHECK_FAILED ("processEffect");
        }
        // If the delay has shrunk below the current position, chunk is zero or negative: nothing
        // is processed, the position returns to 0 and the next turn starts a new segment.
        if (chunk < 1 || segmentPosition[c] >= segment)
        {
            segmentPosition[c] = 0;
            requestRestart (c == 0, c == 1);
        }
    }
}

void ReverseEchoCore::processEffect (float* left, float* right, int count)
{
    if (left == nullptr || right == nullptr || count <= 0 || getScratch (0) == nullptr)
    {
        VQX_CHECK_FAILED ("processEffect");
        return;
    }
    updateParameters();
    processChannel (0, left, count);
    processChannel (1, right, count);
}

void ReverseEchoCore::reset()
{
    // The sync settings survive a reset; only the lines, waiting requests and positions start
    // afresh.
    resetLines();
    restartRequest[0] = restartRequest[1] = false;
    segmentPosition[0] = segmentPosition[1] = 0;
}

bool ReverseEchoCore::onSampleRateChanged (int oldRate)
{
    TwoLineEchoCore<ReverseDelayModule>::onSampleRateChanged (oldRate);
    // Scaling keeps the same time within the segment: position 441 at 44100 Hz becomes 480 at
    // 48000 Hz. A rate of zero or less leaves the positions alone, which also avoids dividing by
    // zero.
    if (oldRate > 0)
        for (int& position : segmentPosition)
            position = (int) ((double) position * sampleRate / oldRate);
    return true;
}

} // namespace vqxfrm
