#pragma once

#include "BackSpinRollBufferWriter.h"

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"

#include <memory>

namespace vqxfrm
{

// The back spin's reverse ring (4 s), the writer that fills it backwards in
// time from the layer's input ring, the gate that fades the reader out at
// the loop limit and in again at the newest frame, and that limit.
//
// Threads: the back spin's audio thread; the hooks allocate (prepare step).
class BackSpinReverseRoll : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    static constexpr float kMinRollMs = 10.0f;
    static constexpr float kMaxRollMs = 4000.0f;

    BackSpinReverseRoll (RingBuffer* inputRing, int sampleRate, int blockSize);

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    // The lowest ring frame the reader may pass while the gate is open: the
    // loop covers the newest L - g frames (L the roll length, g the fade),
    // and a fade-out at the limit at the peak speed stays inside the ring.
    void updateLimit() noexcept;

    RingBuffer& getRing() noexcept { return *ring; }
    BackSpinRollBufferWriter& getWriterHolder() noexcept { return *writer; }
    SignalGate& getGate() noexcept { return gate; }

    float rollMs = kMinRollMs;
    float peak = 1.0f;
    float limit = 0.0f;
    bool restartPending = false;
    float pendingRollMs = kMinRollMs;
    float pendingPeak = 1.0f;

private:
    std::unique_ptr<RingBuffer> ring;
    std::unique_ptr<BackSpinRollBufferWriter> writer;
    SignalGate gate;
};

} // namespace vqxfrm
