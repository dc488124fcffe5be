#pragma once

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"
#include "Source/DJ/DjEffector/Common/Delay/SmoothingDelayModule.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// A short modulated delay with feedback per channel: the delay of every
// sample (ms) comes from the channel's LFO, which the owning effect supplies;
// the output is the delayed signal only. Each line stays silent for its
// first 100 ms after a reset and then fades in over 3.3 ms.
//
// Threads: the owning effect's audio thread; setSamplingRate and
// setBufferSize allocate (prepare step only).
class FlangerCore
{
public:
    FlangerCore (int samplingRate, int blockSize);

    void setLfos (LFO* left, LFO* right) noexcept;
    int setSamplingRate (int rate);
    int setBufferSize (int frames);

    // Empties the lines and silences them for their next 100 ms; settles the
    // feedback gains and zeroes the level compensation.
    void reset() noexcept;

    void process (float* left, float* right, int n) noexcept;

    float getMsPerSample() const noexcept { return msPerSample; }

    LinearParameter feedback { "fb", "", "", 0, Parameter::realKind };

private:
    void processChannel (float* io, int n, int channel) noexcept;
    int fadeRampSamples() const noexcept;

    int samplingRate;
    int blockSize;
    float msPerSample;
    std::unique_ptr<SmoothingDelayModule> lines[2];
    SmoothFloat<float> feedbackGain[2];
    SmoothFloat<float> compensation[2];
    int written[2] {};
    std::vector<float> lfoValues;
    LFO* lfos[2] { nullptr, nullptr };
};

} // namespace vqxfrm
