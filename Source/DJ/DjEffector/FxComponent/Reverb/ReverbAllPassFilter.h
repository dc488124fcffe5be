#pragma once

#include "ReverbDelayLine.h"

#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

namespace vqxfrm
{

// A stereo Schroeder all-pass, (-g + z^-D) / (1 - g z^-D) per channel,
// processed in chunks no longer than the delay so that a chunk never reads
// what it writes. After reset it outputs and stores silence for a clearing
// phase (128.625 ms) so that stale line contents are never heard.
//
// Threads: the owner's audio thread; the rate and block-size setters
// allocate (prepare step only).
class ReverbAllPassFilter : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    static constexpr float kClearTimeMs = 128.625f;

    ReverbAllPassFilter (int samplingRate, int blockSize);

    void setDelayAndGain (float delayMsLeft, float delayMsRight, float gainLeft, float gainRight) noexcept;
    void reset() noexcept;
    // In place. A delay below one frame cannot be chunked: the block then
    // comes out silent.
    void process (float* left, float* right, int numFrames) noexcept;

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    bool interpolate = false;
    int clearState = 0;
    int clearCount = 0;
    int clearLength = 0;

private:
    void placeReadHeads() noexcept;

    float delayTimeMs[2] {};
    float delaySamples[2] {};
    float feedForwardGain[2] {};
    float feedbackGain[2] {};
    double readPosition[2] {};
    ReverbDelayLine line[2];
};

} // namespace vqxfrm
