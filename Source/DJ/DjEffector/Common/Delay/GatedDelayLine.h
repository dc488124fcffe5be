#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"

namespace vqxfrm
{

// What the gated mono delay lines of the echo effects share: the ring, the
// gate (a 3.33 ms fade) that hides every jump of the read head, the delay
// with its pending change, and how much real input the line holds so far.
// DelayModule reads forwards one delay behind the input, ReverseDelayModule
// backwards from the newest sample.
//
// The owner calls read and then write once per block. Refused calls are
// reported as "<derived class> - <method>" and change nothing.
//
// Threads: the owning effect's audio thread; the rate setter (which may
// grow the ring) belongs to the owner's prepare step.
class GatedDelayLine : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    void write (const float* src, int n) noexcept;

    void setInterpolate (bool on) noexcept { interpolate = on; }

    float getDelayMs() const noexcept { return delayMs; }
    int getDelaySamples() const noexcept { return delaySamples; }
    bool isChangePending() const noexcept { return changePending; }
    int getPendingDelaySamples() const noexcept { return pendingDelaySamples; }
    SignalGate& getGate() noexcept { return gate; }
    // The caller may write through the ring: the line no longer counts on
    // holding silence.
    RingBuffer& getRing() noexcept
    {
        silentWritten = 0;
        return ring;
    }
    const RingBuffer& getRing() const noexcept { return ring; }

    // Whether every sample a read can reach is +0.0, known from the line's
    // own clears and writes: the ring was cleared, or the last ring's worth
    // of samples written were all +0.0.
    bool holdsSilence() const noexcept { return ring.getFrames() > 0 && silentWritten >= ring.getFrames(); }

    bool onBufferSizeChanged() override;

protected:
    // How a delay in ms becomes whole samples.
    enum class Rounding
    {
        nearest, // a whole-frame time in ms (as the quantise manager hands out) gives back exactly its frames
        down
    };

    // `checkSource` is the derived class's __FILE__, so refusals carry its name.
    // The ring holds `ringFactor` times the longest delay plus `ringSpare` floats.
    GatedDelayLine (int sampleRate, int blockSize, float maxDelayMs, int ringFactor, int ringSpare, Rounding rounding,
                    const char* checkSource);

    int samplesFor (float ms) const noexcept;
    void reportRefused (const char* method) const noexcept;

    // Takes a new delay when it lies in (minimumMs, maxDelayMs] and differs
    // from the current or pending one: the change waits until the gate has
    // closed. False when it was refused (and reported).
    bool requestDelay (float ms, float minimumMs) noexcept;
    // A pending delay becomes the current one.
    void takePendingDelay() noexcept;
    void setUpGate();
    float gateRampMs() const noexcept;
    // Fades `n` read samples through the gate (silence before it is valid).
    void applyGate (SignalGate::State stateAtRead, float* dst, int n) noexcept;
    // Counts `n` more samples read towards a full delay and a full line.
    void countRead (int n) noexcept;
    // Keeps the gate closed until the line holds a full delay of real input,
    // and opens it after that unless it is fading out.
    void gateByFill() noexcept;
    // Zeroes the ring, takes a pending delay, shuts the gate without a ramp
    // and restarts the fill counters; the derived class places its read head.
    void clearLine() noexcept;
    // Recomputes the delays in samples, grows the ring to the new rate,
    // rescales the fill counter and sets the gate up again.
    void rateChanged (int oldRate);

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
    // Samples of +0.0 written since the last write that held anything else,
    // up to the ring's frames (a cleared ring counts as full of them).
    int silentWritten = 0;

private:
    int ringFloats (float rate) const noexcept;

    int ringFactor;
    int ringSpare;
    Rounding rounding;
    const char* checkSource;

    static constexpr int scratchSize = 256;
    float gainScratch[scratchSize] {};
};

} // namespace vqxfrm
