#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

namespace vqxfrm
{

// Copies the layer's input ring into a roll ring at the speed of the live
// audio: forwards from a capture frame (the roll ring fills from its start)
// or backwards in time from it (the roll ring fills from its end), after an
// optional wait when the capture frame lies in the future. A copy ends when
// the roll ring is full.
//
// Threads: the owning roll core's audio thread; the block-size hook
// allocates (prepare step).
class RollBufferWriter : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    RollBufferWriter (RingBuffer* rollRing, RingBuffer* source, int sampleRate, int blockSize);

    void startForward (int sourceFrame, int delayFrames) noexcept;
    void startBackward (int sourceFrame, int delayFrames) noexcept;
    void stop() noexcept;

    // Copies the next n frames (called once per processed piece, before the
    // reader).
    void write (int numFrames) noexcept;

    bool isForwardActive() const noexcept { return forwardActive; }
    bool isBackwardActive() const noexcept { return backwardActive; }
    int getForwardStart() const noexcept { return forwardStart; }
    int getForwardWrite() const noexcept { return forwardWrite; }
    int getBackwardStart() const noexcept { return backwardStart; }
    int getBackwardWrite() const noexcept { return backwardWrite; }

private:
    void setDelay (int delayFrames) noexcept;
    void store (const float* left, const float* right, int n, int frame, int step) noexcept;

    RingBuffer* rollRing;
    RingBuffer* source;
    bool forwardActive = false;
    int forwardSource = 0, forwardWrite = 0, forwardStart = 0;
    bool backwardActive = false;
    int backwardSource = 0, backwardWrite = 0, backwardStart = 0;
    bool delayActive = false;
    int delayFrames = -1;
};

} // namespace vqxfrm
