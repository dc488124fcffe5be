#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"

#include <memory>

namespace vqxfrm
{

// A mono line read one sample at a time at a freely moving fractional
// delay (up to 100 ms; the flanger), with a smoothed output gain. The owner
// writes its input through the ring's own mono write.
//
// Threads: the owning effect's audio thread; the rate setter (which may grow
// the ring) belongs to the owner's prepare step.
class SmoothingDelayModule : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    // blockSize must be at least 1.
    SmoothingDelayModule (int sampleRate, int blockSize);

    // Writes one sample read `*delayMs` behind the write head.
    void readCore (float* out, const float* delayMs) noexcept;

    void setInterpolate (bool on) noexcept { interpolate = on; }
    SmoothFloat<float>& getGain() noexcept { return gain; }
    RingBuffer& getRing() noexcept { return ring; }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

private:
    RingBuffer ring;
    SmoothFloat<float> gain;
    int fillCounter = 0;
    float maxDelayMs = 100.0f;
    bool interpolate = false;
};

} // namespace vqxfrm
