#pragma once

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// A second-order Butterworth high- or low-pass whose output is fed back into
// its input through a first-order filter of the complementary kind: the
// resonance gain sets how much of the band the main filter removes comes
// back. Parameters: 0 "CUTOFF FREQ" (20..22000 Hz), 1 "RESONANCE GAIN"
// (0..2). With a resonance of 0 it is a plain Butterworth filter.
//
// Threads: as EffectBase (the owning effect's audio thread).
class FilterCore : public FxCore
{
public:
    enum Type : int
    {
        highPass = 0,
        lowPass = 1
    };

    FilterCore (int samplingRate, int bufferSize, int filterType);

    int getType() const noexcept { return type; }

protected:
    int onSamplingRateChanged (int, int) override { return 0; }
    int onBufferSizeChanged (int) override { return 0; }
    int processCore (float* left, float* right, int numFrames) override;
    int onActivate() override;

private:
    struct ChannelState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f, fb = 0.0f;
    };

    void latch() noexcept;

    const int type;
    LinearParameter cutoffParameter { "CUTOFF FREQ", "Min", "Max", 0, Parameter::realKind };
    LinearParameter resonanceParameter { "RESONANCE GAIN", "Min", "Max", 1, Parameter::realKind };
    float cutoffHz = 20.0f;
    float resonance = 0.0f;
    ChannelState channels[2];
};

} // namespace vqxfrm
