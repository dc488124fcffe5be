#pragma once

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"
#include "Source/DJ/DjEffector/EffectBase.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/Core/TapeEchoCore.h"

namespace vqxfrm
{

// One filtered echo machine of the dub echo: input filter, ramped input
// volume, tape echo core, output filter, ramped output gain. Filter types
// by index: 0 band-pass, 1 low-pass, 2 high-pass, 3 none. A change of filter
// type fades the output to silence first, then swaps and fades back to 1.
//
// An inner core (gain stage and start/stop windows off in its owner).
// Threads: as EffectBase.
class DubEchoCore : public OffsetSettableEffectBase
{
public:
    enum Index : int
    {
        inputVolume = 0,
        delayTime = 1,
        feedBack = 2,
        preFilterType = 3,
        postFilterType = 4,
        preFilterCutoff = 5,
        postFilterCutoff = 6,
        echoType = 7
    };

    static constexpr float kRampMs = 3.3f;

    DubEchoCore (int samplingRate, int bufferSize);
    ~DubEchoCore() override;

    const char* getName() const override { return "DubEchoCore"; }

    float getOutputGain() const noexcept { return outputGain.getCurrent(); }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    void updateDryWetLevels() override
    {
        dryLevel = 0.0f;
        wetLevel = 1.0f;
    }
    int onActivate() override;
    int onDeactivate() override;
    int onTurnOn (float offsetMs) override;
    int onTurnOff() override;
    int processCoreWithOffset (float* left, float* right, int numFrames, int offset) override;
    void refreshCore() override;

private:
    float value (int index) const noexcept;
    int intValue (int index) const noexcept;
    void applyFilterSettings() noexcept;
    IirFilter* inputFilter() noexcept;
    IirFilter* outputFilter() noexcept;

    LinearParameter inputVolumeParameter { "INPUT VOL", "MIN", "MAX", inputVolume, Parameter::realKind };
    LinearParameter delayTimeParameter { "DELAY TIME", "SHORT", "LONG", delayTime, Parameter::realKind };
    LinearParameter feedBackParameter { "FEED BACK", "MIN", "MAX", feedBack, Parameter::realKind };
    LinearParameter preTypeParameter { "PRE FILT TYPE", "TYPE1", "TYPE3", preFilterType, Parameter::integerKind };
    LinearParameter postTypeParameter { "POST FILT TYPE", "TYPE1", "TYPE3", postFilterType, Parameter::integerKind };
    LinearParameter preCutoffParameter { "PRE FILT FC", "LO", "HI", preFilterCutoff, Parameter::realKind };
    LinearParameter postCutoffParameter { "POST FILT FC", "LO", "HI", postFilterCutoff, Parameter::realKind };
    LinearParameter echoTypeParameter { "ECHO TYPE", "TYPE1", "TYPE3", echoType, Parameter::integerKind };

    TapeEchoCore tape;
    IirBpf2ndOrder inBandPass, outBandPass;
    IirLpf2ndOrder inLowPass, outLowPass;
    IirHpf2ndOrder inHighPass, outHighPass;
    GainRamp inputGain { kRampMs }, outputGain { kRampMs };
    int inputType = 3;
    int outputType = 3;
};

} // namespace vqxfrm
