/*
 * Plays the roll ring in pieces, each cut so that a change of gate state falls on a piece
 * boundary. closeNow(), an expired countdown or the approach of the ring's edge starts a fade-out;
 * once the gate is closed, read() moves to the restart position, adopts a pending loop and opens
 * the gate again. Position, countdown and gate state persist between calls, so a fade or a wait
 * may span several blocks.
 */
#include "RollBufferReader.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr float kGateMs = 3.3333333f;
}

RollBufferReader::RollBufferReader (RingBuffer* ring, int rate, int block)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rate, 1.0f / (float) rate), rollRing (ring)
{
    requestedBlockSize = block;
    blockSize = block > 0 ? block : 128;
    onSampleRateChanged (rate);
    onBufferSizeChanged();
    gate.getGain().setTarget (1.0f);
    gate.getGain().setValue (1.0f);
}

bool RollBufferReader::onSampleRateChanged (int)
{
    const float rate = sampleRate > 0.0f ? sampleRate : 44100.0f;
    gate.setSampleRate (rate, 1.0f / rate);
    // About 147 frames at 44.1 kHz. The gate's ramp time is then derived from this whole number,
    // so that the fade and the edge distances in read() agree.
    rampFrames = std::max (1, (int) std::floor (kGateMs * 0.001f * rate));
    gate.getGain().setRampTime ((float) rampFrames * 1000.0f / rate);
    return true;
}

bool RollBufferReader::onBufferSizeChanged()
{
    const int frames = blockSize > 0 ? blockSize : 128;
    gate.setBufferSize (frames);
    gateScratch.assign ((size_t) frames, 0.0f);
    return true;
}

// Wraps the frame into the ring, then keeps it clear of the closing stretch. With frames 0 to 999
// and a ramp of 147, a forward 900 becomes 851, which leaves read() a room of exactly 1.
int RollBufferReader::guard (int frame, bool forwardDirection) const noexcept
{
    const int first = rollRing->getFirst(), last = rollRing->getLast();
    const int frames = std::max (1, rollRing->getFrames());
    while (frame < first)
        frame += frames;
    while (frame > last)
        frame -= frames;
    if (forwardDirection)
        return std::min (frame, std::max (first, last - rampFrames - 1));
    return std::max (frame, std::min (last, first + rampFrames + 1));
}

// Sets the gain straight to 1 with no fade-in, and takes the start frame without guard(); read()
// deals with one that lies too close to the edge.
void RollBufferReader::start (int startFrame, int lengthFrames, bool dir) noexcept
{
    gate.getGain().setTarget (1.0f);
    gate.getGain().setValue (1.0f);
    position = restartPosition = loopStart = startFrame;
    loopLength = lengthFrames;
    forward = dir;
    pending = false;
    pendingLoopStart = loopStart;
    pendingLoopLength = loopLength;
    pendingForward = forward;
    countdownActive = false;
    countdown = -1;
    firstPass = true;
}

void RollBufferReader::closeNow (int restartFrame) noexcept
{
    gate.close();
    countdownActive = false;
    countdown = -1;
    restartPosition = restartFrame;
}

// The gate keeps its present state until read() has counted the frames down. The new restart
// position applies at once, even to a fade already running.
void RollBufferReader::closeAfter (int frames, int restartFrame) noexcept
{
    countdownActive = true;
    countdown = frames;
    restartPosition = restartFrame;
}

void RollBufferReader::setPending (int start, int length, bool dir) noexcept
{
    pending = true;
    pendingLoopStart = start;
    pendingLoopLength = length;
    pendingForward = dir;
}

// Unlike start(), this leaves the gate as it is and passes the position through guard().
void RollBufferReader::takeLoop (int start, int length, bool dir, int playFrom) noexcept
{
    loopStart = start;
    loopLength = length;
    forward = dir;
    position = restartPosition = guard (playFrom, dir);
    pending = false;
    countdownActive = false;
    countdown = -1;
}

void RollBufferReader::applyGate (float* left, float* right, int n) noexcept
{
    // An invalid gate gives silence, while read() still advances the position.
    if (gate.getState() == SignalGate::State::invalid)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }
    for (int done = 0; done < n;)
    {
        const int piece = std::min (n - done, (int) gateScratch.size());
        gate.getGain().applyGain<float> (left + done, right + done, gateScratch.data(), piece);
        done += piece;
    }
}

void RollBufferReader::read (float* left, float* right, int n) noexcept
{
    if (rollRing == nullptr || rollRing->getFrames() < 1 || left == nullptr || right == nullptr)
        return;
    const int first = rollRing->getFirst(), last = rollRing->getLast();
    while (n > 0)
    {
        using S = SignalGate::State;
        const S state = gate.getState();
        int k = n;
        // Ends the piece with the fade, so that the jump below happens at the first silent frame.
        if (state == S::closing)
            k = std::min (k, gate.getGain().getRemaining());
        if (countdownActive)
            k = std::min (k, countdown);
        if (state == S::open || state == S::opening || state == S::invalid)
        {
            // Frames left before the closing fade must begin. With last 999, a ramp of 147 and
            // position 800, a forward read of 512 plays 52 frames, fades over 147 and plays the
            // other 313 from the restart position.
            const int room = forward ? last - rampFrames - position : position - first - rampFrames;
            if (room < 1)
            {
                // The play position sits in the ring's closing stretch (an
                // offset placed it there): fade out now and go back to the
                // loop start, so that this read still advances.
                closeNow (loopStart);
                k = std::min (n, gate.getGain().getRemaining());
            }
            else
            {
                k = std::min (k, room);
            }
        }
        // A count of zero would keep the loop from ending.
        k = std::max (k, 1);

        rollRing->setReadPosition (forward ? 0 : 1, (double) position);
        rollRing->readStereo (left, right, k, forward ? 0 : 1);
        applyGate (left, right, k);
        position = (int) rollRing->getReadPosition (forward ? 0 : 1);
        if (countdownActive)
            countdown -= k;

        if (gate.getState() == S::closed)
        {
            position = restartPosition;
            if (pending)
            {
                loopStart = pendingLoopStart;
                loopLength = pendingLoopLength;
                forward = pendingForward;
                pending = false;
            }
            // Must follow the takeover of the pending loop, as the limit depends on the new
            // direction.
            position = guard (position, forward);
            gate.open();
            firstPass = false;
        }
        // The fade starts with the next piece and leads to the restart position that closeAfter()
        // stored.
        if (countdownActive && countdown <= 0)
        {
            countdownActive = false;
            countdown = -1;
            gate.close();
        }
        // Read again, because the jump or the countdown may just have changed the state.
        const S now = gate.getState();
        // The equality holds because the room above stops a piece exactly here. Reaching the edge
        // overrides a waiting countdown and its target.
        if (now != S::closed && now != S::closing && position == (forward ? last - rampFrames : first + rampFrames))
        {
            gate.close();
            countdownActive = false;
            countdown = -1;
            restartPosition = loopStart;
        }
        left += k;
        right += k;
        n -= k;
    }
}

} // namespace vqxfrm
