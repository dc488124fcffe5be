#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"

#include <cmath>

namespace vqxfrm
{

// A mono forward delay line for the echo and delay effects. The output is
// gated: silent until the line holds a full delay of real input, then faded
// in; a delay change fades out (3.33 ms), jumps the read position while
// silent and fades back in, so the jump is never heard.
//
// The owner calls read and then write once per block. Refused calls are
// reported as "DelayModule - <method>" and change nothing.
//
// Threads: the owning effect's audio thread; the rate setter (which may
// grow the ring) belongs to the owner's prepare step.
class DelayModule : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    DelayModule (int sampleRate, int blockSize, float maxDelayMs);

    void setDelayTime (float ms) noexcept;
    void read (float* dst, int n) noexcept;
    void write (const float* src, int n) noexcept;

    void setInterpolate (bool on) noexcept { interpolate = on; }

    // Starts the line afresh: a pending delay becomes current, the ring is
    // zeroed, the next read is one delay behind the next write, the gate is
    // closed without a ramp and the fill counters restart.
    void clear() noexcept;

    float getDelayMs() const noexcept { return delayMs; }
    int getDelaySamples() const noexcept { return delaySamples; }
    bool isChangePending() const noexcept { return changePending; }
    int getPendingDelaySamples() const noexcept { return pendingDelaySamples; }
    bool isFilledToDelay() const noexcept { return filledToDelay; }
    bool isFilledToMax() const noexcept { return filledToMax; }
    SignalGate& getGate() noexcept { return gate; }
    RingBuffer& getRing() noexcept { return ring; }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

private:
    static int ringFloats (float maxDelayMs, float rate) noexcept;
    // The nearest whole frame: a whole-frame time in ms (as the quantise
    // manager hands out) gives back exactly its frames.
    int samplesFor (float ms) const noexcept { return (int) std::lround ((double) ms * 0.001 * (double) sampleRate); }
    void setUpGate();
    void applyGate (float* dst, int n) noexcept;

    RingBuffer ring;
    float delayMs = 50.0f;
    int delaySamples = 0;
    bool changePending = false;
    float pendingDelayMs = 50.0f;
    int pendingDelaySamples = 0;
    SignalGate gate;
    bool filledToDelay = false;
    bool filledToMax = false;
    int fillCounter = 0;
    float maxDelayMs;
    bool interpolate = false;

    static constexpr int scratchSize = 256;
    float gainScratch[scratchSize] {};
};

} // namespace vqxfrm
