#pragma once

#include "GatedDelayLine.h"

namespace vqxfrm
{

// A mono line that plays the most recent input backwards from the newest
// sample (the reverse echo). Before the backward read head would meet the
// forward write head, and on every delay change, the gate fades out, the run
// restarts from the newest sample and the gate fades back in.
//
// The owner calls read and then write once per block. Refused calls are
// reported as "ReverseDelayModule - <method>" and change nothing.
//
// Threads: the owning effect's audio thread; the rate setter (which may grow
// the ring) belongs to the owner's prepare step.
class ReverseDelayModule : public GatedDelayLine
{
public:
    ReverseDelayModule (int sampleRate, int blockSize, float maxDelayMs);

    void setDelayTime (float ms) noexcept;
    void read (float* dst, int n) noexcept;

    // Fades out and starts a new backwards run from the newest sample.
    void requestRestart() noexcept
    {
        gate.close();
        restartPending = true;
    }

    // Starts the backwards run at the newest written sample now (the owner
    // calls it between its write and its next read while the gate is shut).
    void restartFromNewest() noexcept { restartRun(); }

    // Starts the line afresh: a pending length becomes current, the ring is
    // zeroed, the run starts at the newest sample, the gate is closed
    // without a ramp, the restart flag and fill counters are cleared.
    void clear() noexcept;

    int getSegmentCounter() const noexcept { return segmentCounter; }

    bool onSampleRateChanged (int oldRate) override;

private:
    void restartRun() noexcept;

    bool restartPending = false;
    int segmentCounter = 0;
};

} // namespace vqxfrm
