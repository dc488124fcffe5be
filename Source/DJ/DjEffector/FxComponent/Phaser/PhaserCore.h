#pragma once

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"

#include <vector>

namespace vqxfrm
{

// A chain of first-order all-pass sections per channel whose common break
// frequency sweeps between "Fc Bottom" and "Fc Peak" on the cube of the
// channel's LFO, with feedback from the chain's smoothed output to its
// input. It outputs the all-pass signal only: the notches appear when it is
// added to the dry signal.
//
// Threads: the owning effect's audio thread; setBufferSize allocates.
class PhaserCore
{
public:
    enum ParameterIndex : int
    {
        fcPeak = 0,
        fcBottom,
        feedbackLeft,
        feedbackRight,
        stagesLeft,
        stagesRight,
        numParameters
    };

    static constexpr int kMaxStages = 60;

    PhaserCore (int samplingRate, int blockSize);

    void setLfos (LFO* left, LFO* right) noexcept;
    int setSamplingRate (int rate);
    int setBufferSize (int frames);
    void clearStates() noexcept;

    void process (float* left, float* right, int n) noexcept;

    LinearParameter& parameter (int index) noexcept { return parameters[index]; }
    int getStages (int channel) const noexcept { return activeStages[channel]; }

private:
    void processChannel (float* io, int n, int channel) noexcept;
    static double prewarp (float hz, int rate) noexcept;

    int samplingRate;
    int blockSize;
    LinearParameter parameters[numParameters] {
        { "Fc Peak", "", "", 0, Parameter::realKind },      { "Fc Bottom", "", "", 1, Parameter::realKind },
        { "FB Lch", "", "", 2, Parameter::realKind },       { "FB Rch", "", "", 3, Parameter::realKind },
        { "Stages Lch", "", "", 4, Parameter::realKind },   { "Stages Rch", "", "", 5, Parameter::realKind }
    };
    SmoothFloat<float> feedbackGain[2];
    SmoothFloat<float> peakSmoother, bottomSmoother;
    float lastPeak = 100.0f, lastBottom = 100.0f;
    int activeStages[2] { 2, 2 };
    float previousOutput[2] {};
    float smoothedFeedback[2] {};
    float states[2][kMaxStages] {};
    float smoothing = 0.0f;
    std::vector<float> lfoValues, peakValues, bottomValues, feedbackValues;
    LFO* lfos[2] { nullptr, nullptr };
};

} // namespace vqxfrm
