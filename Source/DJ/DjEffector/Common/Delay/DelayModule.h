#pragma once

#include "GatedDelayLine.h"

namespace vqxfrm
{

// A mono forward delay line for the echo and delay effects. The output is
// gated: silent until the line holds a full delay of real input, then faded
// in; a delay change fades out (3.33 ms), jumps the read position while
// silent and fades back in, so the jump is never heard. A delay in ms is
// taken to the nearest whole frame.
//
// The owner calls read and then write once per block. Refused calls are
// reported as "DelayModule - <method>" and change nothing.
//
// Threads: the owning effect's audio thread; the rate setter (which may
// grow the ring) belongs to the owner's prepare step.
class DelayModule : public GatedDelayLine
{
public:
    DelayModule (int sampleRate, int blockSize, float maxDelayMs);

    void setDelayTime (float ms) noexcept;
    void read (float* dst, int n) noexcept;

    // Starts the line afresh: a pending delay becomes current, the ring is
    // zeroed, the next read is one delay behind the next write, the gate is
    // closed without a ramp and the fill counters restart.
    void clear() noexcept;

    // True when read and then write of n samples of +0.0 would read +0.0 and
    // move nothing but the two heads: the line holds silence, has filled to
    // its longest delay, has no delay change waiting, its gate stands open and
    // its read head on a whole frame. takeSilence (n) then moves the heads as
    // that read and write would.
    bool restsOnSilence() const noexcept;
    void takeSilence (int n) noexcept;

    bool isFilledToDelay() const noexcept { return filledToDelay; }
    bool isFilledToMax() const noexcept { return filledToMax; }

    bool onSampleRateChanged (int oldRate) override;

private:
    // Puts the read head `delaySamples` behind the write head plus `ahead`.
    void placeReadHead (int ahead) noexcept;
};

} // namespace vqxfrm
