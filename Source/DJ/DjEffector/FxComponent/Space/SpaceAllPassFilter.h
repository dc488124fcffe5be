#pragma once

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/DJ/DjEffector/Common/Delay/DelayModule.h"

#include <vector>

namespace vqxfrm
{

// One feedback delay stage of SPACE: w = x + backward x dl, y = forward x w
// + dl, dl being w delayed (up to 100 ms; a delay change fades the line out
// and in over 29 frames at 44.1 kHz).
//
// Threads: the owning effect's audio thread; rate and block-size setters
// allocate (prepare step only).
class SpaceAllPassFilter : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    static constexpr float kMaxDelayMs = 100.0f;
    static constexpr float kFadeSeconds = 0.00066666666f;

    SpaceAllPassFilter (int samplingRate, int blockSize);

    // One plane in place, in pieces no longer than the delay (so every frame
    // read in a piece was written before it).
    void processFilter (float* x, int n) noexcept;

    DelayModule& getDelay() noexcept { return delay; }
    void setInterpolate (bool on) noexcept { delay.setInterpolate (on); }
    void clear() noexcept { delay.clear(); }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    float forwardGain = 0.0f;
    float backwardGain = 0.0f;

private:
    void setFadeLength() noexcept;

    DelayModule delay;
    std::vector<float> delayed;
};

} // namespace vqxfrm
