#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"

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
class ReverseDelayModule : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    ReverseDelayModule (int sampleRate, int blockSize, float maxDelayMs);

    void setDelayTime (float ms) noexcept;
    void read (float* dst, int n) noexcept;
    void write (const float* src, int n) noexcept;

    void setInterpolate (bool on) noexcept { interpolate = on; }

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

    float getDelayMs() const noexcept { return delayMs; }
    int getDelaySamples() const noexcept { return delaySamples; }
    bool isChangePending() const noexcept { return changePending; }
    int getPendingDelaySamples() const noexcept { return pendingDelaySamples; }
    int getSegmentCounter() const noexcept { return segmentCounter; }
    SignalGate& getGate() noexcept { return gate; }
    RingBuffer& getRing() noexcept { return ring; }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

private:
    static int ringFloats (float maxDelayMs, float rate) noexcept;
    int samplesFor (float ms) const noexcept { return (int) (ms * 0.001f * sampleRate); }
    float gateRampMs() const noexcept;
    void setUpGate();
    void applyGate (float* dst, int n) noexcept;
    void restartRun() noexcept;

    RingBuffer ring;
    float delayMs = 50.0f;
    int delaySamples = 0;
    bool changePending = false;
    bool restartPending = false;
    float pendingDelayMs = 50.0f;
    int pendingDelaySamples = 0;
    SignalGate gate;
    bool filledToDelay = false;
    bool filledToMax = false;
    int fillCounter = 0;
    int segmentCounter = 0;
    float maxDelayMs;
    bool interpolate = false;

    static constexpr int scratchSize = 256;
    float gainScratch[scratchSize] {};
};

} // namespace vqxfrm
