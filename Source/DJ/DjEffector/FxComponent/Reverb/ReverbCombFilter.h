#pragma once

#include "ReverbDelayLine.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"

#include <vector>

namespace vqxfrm
{

// A stereo feedback comb of the reverbs with cross-coupled channels: the
// output is g x the delayed line, the damped product of one channel feeds
// the other channel's line. Delay and gain changes ramp over the smoothing
// time; while a delay ramps, the line is read at a varying speed. After
// reset the comb outputs silence for a clearing phase (128.625 ms) while its
// lines refill from the input alone; then the delayed values fade in over
// kStartFadeMs (in the output and in the feedback), so the comb does not
// start at full level with a step.
//
// Threads: the owner's audio thread; the rate and block-size setters
// allocate (prepare step only).
class ReverbCombFilter : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    static constexpr float kMaxDelayMs = 100.0f;
    static constexpr float kClearTimeMs = 128.625f;
    static constexpr float kStartFadeMs = 5.0f;

    ReverbCombFilter (int samplingRate, int blockSize);
    virtual ~ReverbCombFilter() override = default;

    void setDelayTimes (float msLeft, float msRight) noexcept;
    void setFeedbackGains (float left, float right) noexcept;
    void setSmoothingTime (float ms) noexcept;
    void setDampingFilter (IirLpf1stOrder* filter) noexcept { dampingFilter = filter; }
    void reset() noexcept;
    // Outputs written, inputs only read. A block whose shortest delay is
    // below one frame cannot be chunked: its outputs are written silent.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    float getDelaySamples (int channel) const noexcept { return delaySmoother[channel & 1].getCurrent(); }
    float getFeedbackGain (int channel) const noexcept { return gainSmoother[channel & 1].getCurrent(); }
    float getFeedbackGainTarget (int channel) const noexcept { return gainSmoother[channel & 1].getTarget(); }

    bool interpolate = false;
    int clearState = 0;
    int clearCount = 0;
    int clearLength = 0;
    // Samples of the start fade done since the clearing phase ended.
    int startFadeCount = 0;
    int startFadeLength = 1;

protected:
    virtual void processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               const float* delayLeft, const float* delayRight, int numFrames,
                               bool delayMoving) noexcept;

private:
    void ensureScratch (int n);

    IirLpf1stOrder* dampingFilter = nullptr;
    float delayTimeMs[2] {};
    SmoothFloat<float> delaySmoother[2];
    SmoothFloat<float> gainSmoother[2];
    ReverbDelayLine line[2];
    std::vector<float> delays[2], gains[2], products[2], discard;
};

} // namespace vqxfrm
