#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/DelayBuffers.h"
#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// The signal engine of SPIRAL: a feedback delay whose loop is band-limited
// and clipped to 0.6 x the loudest input mid sample since its last reset,
// so that loop gains above 1 build a sustained swirl instead of exploding.
// A delay change glides the read head like tape. Used as an inner core
// with its gain stage off: the output is the delayed signal only.
//
// Threads: as EffectBase.
class SpiralCore : public FxCore
{
public:
    static constexpr float kMaxDelayMs = 4000.0f;

    enum Index : int
    {
        delayTime = 0,
        feedbackGain = 1,
        preLowPass = 2,
        loopHighPass = 3,
        loopLowPass = 4,
        outputLowPass = 5,
        outputGain = 6,
        pitch = 7
    };

    SpiralCore (int samplingRate, int bufferSize);
    ~SpiralCore() override;

    const char* getName() const override { return "SpiralCore"; }

    // Clears the loop and the level state and takes the delay at once.
    void reset() noexcept;

    float getClipLevel() const noexcept { return clipLevel; }
    float getOutputGain() const noexcept { return outputRamp.getCurrent(); }
    float getMeanLevel() const noexcept { return meanLevel; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;

    virtual void applyParameters (bool all = false) noexcept;

private:
    float value (int index) const noexcept;
    void setCutoff (IirFilter& filter, float hz) noexcept;
    void rebuildBuffer();

    std::vector<std::unique_ptr<LinearParameter>> ownedParameters;
    int rate;
    int maxBlock;
    std::unique_ptr<SpiralBuffer> buffer;
    IirLpf2ndOrder preFilter;
    IirHpf2ndOrder loopHighPassFilter;
    IirLpf2ndOrder loopLowPassFilter;
    IirLpf2ndOrder outputFilter;
    GainRamp outputRamp { 2000.0f };
    std::vector<float> loopLeft, loopRight, delayedLeft, delayedRight;
    float inputPeak = 0.0f;
    float clipLevel = 0.0f;
    float meanLevel = 0.0f;
    int meanCount = 0;
    bool resetPending = false;
};

} // namespace vqxfrm
