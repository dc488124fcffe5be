#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/DelayBuffers.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// The feedback delay inside the dub echo, the colour echo and the jet: the
// output is the echo signal only, y = delay (x + g y). How the delay moves
// when DELAY TIME changes (fade jump, cross-fade, tape glide, spiral) is the
// DELAY TYPE of its multi-mode delay line. Reading and writing alternate in
// chunks no longer than the delay, so delays shorter than a block work.
//
// An inner core: its owner switches off its gain stage and start/stop
// windows, sets its parameters by index and processes it at an offset
// within the owner's block.
//
// Threads: as EffectBase (processing on the owner's audio thread).
class TapeEchoCore : public OffsetSettableEffectBase
{
public:
    enum Index : int
    {
        delayTime = 0,
        smoothingTime = 1,
        feedbackGain = 2,
        delayType = 3
    };

    static constexpr float kMaxDelayMs = 4000.0f;

    TapeEchoCore (int samplingRate, int bufferSize);
    ~TapeEchoCore() override;

    const char* getName() const override { return "TapeEchoCore"; }

    // Samples of delay the line is heading for.
    float getDelaySamples() const noexcept { return delaySamples; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    void updateDryWetLevels() override
    {
        dryLevel = 0.0f;
        wetLevel = 1.0f;
    }
    int onActivate() override;
    int onDeactivate() override { return 2; }
    int onTurnOn (float) override { return 2; }
    int onTurnOff() override { return 2; }
    int processCoreWithOffset (float* left, float* right, int numFrames, int offset) override;
    void refreshCore() override;

private:
    float value (int index) const noexcept;
    void rebuildLine();

    LinearParameter delayTimeParameter { "DELAY TIME", "1Ms", "32000Ms", delayTime, Parameter::realKind };
    LinearParameter smoothingParameter { "SMOOTHING TIME", "0.1Ms", "30Ms", smoothingTime, Parameter::realKind };
    LinearParameter feedbackParameter { "FEEDBACK GAIN", "NONE", "HOLD", feedbackGain, Parameter::realKind };
    LinearParameter typeParameter { "DELAY TYPE", "TYPE1", "TYPE4", delayType, Parameter::integerKind };

    int rate;
    int maxBlock;
    float delaySamples;
    std::unique_ptr<MultiModeDelayBuffer> line;
    std::vector<float> workLeft, workRight;
};

} // namespace vqxfrm
