#pragma once

#include "LFOConnector.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"

namespace vqxfrm
{

// The beat filter's signal engine: per channel, three first-order low-pass
// stages and three first-order high-pass stages (or the reverse order) whose
// coefficients follow the channel's control value through the coefficient
// tables, with the band output fed back and mixed in by a smoothed resonance
// gain ("rg", -2..2).
//
// Threads: the owning effect's audio thread; setBufferSize allocates.
class LFOFilterCore
{
public:
    enum Order : int
    {
        lowPassFirst = 0,
        highPassFirst = 1
    };

    LFOFilterCore (int samplingRate, int blockSize, LFOConnector& left, LFOConnector& right);

    void setSamplingRate (int rate) noexcept;
    void setBufferSize (int frames);
    void setOrder (int order) noexcept;
    int getOrder() const noexcept { return order; }

    // Snaps the resonance smoothers to "rg" and clears the filter state.
    void reset() noexcept;

    void process (float* left, float* right, int n) noexcept;

    LinearParameter resonance { "rg", "", "", 0, Parameter::realKind };

private:
    void selectTables() noexcept;
    void processChannel (float* io, int n, int channel) noexcept;

    int samplingRate;
    int order = lowPassFirst;
    const float* first = nullptr;
    const float* second = nullptr;
    LFOConnector* connectors[2];
    SmoothFloat<float> resonanceGain[2];
    float state[2][7] {};
};

} // namespace vqxfrm
