#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"

#include <vector>

namespace vqxfrm
{

// Plays a roll ring forwards or backwards through a gate that fades out
// (3.33 ms) before every jump of the play position and fades in after it.
// A jump goes to the restart position; a loop definition stored as pending
// is taken over at the jump. The last ramp's worth of frames before the
// ring's end is always played under a closing gate, after which the play
// position returns to the loop start.
//
// Threads: the owning roll core's audio thread; the rate and block-size
// hooks belong to its prepare step.
class RollBufferReader : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    RollBufferReader (RingBuffer* rollRing, int sampleRate, int blockSize);

    void read (float* left, float* right, int numFrames) noexcept;

    // Starts playing at `start` in the direction at once, gate open.
    void start (int startFrame, int lengthFrames, bool forward) noexcept;
    // Closes the gate now (a ramp), with the jump target.
    void closeNow (int restartFrame) noexcept;
    // Keeps the gate open for `frames` more frames, then closes it.
    void closeAfter (int frames, int restartFrame) noexcept;
    void setPending (int loopStartFrame, int lengthFrames, bool forward) noexcept;
    void clearPending() noexcept { pending = false; }
    // Takes the loop at once, the play position at `position`.
    void takeLoop (int loopStartFrame, int lengthFrames, bool forward, int position) noexcept;

    SignalGate& getGate() noexcept { return gate; }
    int getRampFrames() const noexcept { return rampFrames; }
    int getPosition() const noexcept { return position; }
    int getLoopStart() const noexcept { return loopStart; }
    int getLoopLength() const noexcept { return loopLength; }
    bool isForward() const noexcept { return forward; }
    bool isFirstPass() const noexcept { return firstPass; }
    int getPendingLoopStart() const noexcept { return pendingLoopStart; }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

private:
    // A restart position at least one frame inside the part of the ring that
    // plays under an open gate, so that every read advances.
    int guard (int frame, bool forwardDirection) const noexcept;
    void applyGate (float* left, float* right, int n) noexcept;

    RingBuffer* rollRing;
    SignalGate gate;
    std::vector<float> gateScratch;
    int rampFrames = 147;
    int position = 0;
    int restartPosition = 0;
    int loopStart = 0, loopLength = 0;
    bool forward = true;
    bool pending = false;
    int pendingLoopStart = 0, pendingLoopLength = 0;
    bool pendingForward = true;
    bool countdownActive = false;
    int countdown = -1;
    bool firstPass = true;
};

} // namespace vqxfrm
