#pragma once

#include "Equalizer.h"

#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <vector>

namespace vqxfrm
{

// A three-way Linkwitz-Riley crossover (284 Hz and 4649 Hz, fourth order)
// whose bands are scaled by ramped gains (3.3 ms) and summed; knob 0
// removes a band completely. Knob moves only move gains, never filters.
class Isolator : public ChannelToneControl
{
public:
    Isolator();
    int process (const MixerBlock& block) override;
    int processStereo (float* left, float* right, int numSamples) override;
    int setParameter (int index, float value) override;
    float getParameter (int index) override;
    int setSampleRate() override;
    // Sizes the three band buffers (allocates).
    int setBlockSize() override;

    // Clears and redesigns all eight sections. Allocation-free.
    void designFilters() noexcept;

private:
    int processPiece (float* left, float* right, int n) noexcept;

    std::array<SharedInt, 3> knob { SharedInt (127), SharedInt (127), SharedInt (127) };
    // High-band high-pass, mid-band high-pass, mid-band low-pass, low-band
    // low-pass; each a pair of identical Butterworth sections.
    static constexpr double kCrossover[4] = { 4649.0, 284.0, 4649.0, 284.0 };
    std::array<std::array<BiquadSection, 2>, 4> filters;
    std::array<GainRamp, 3> bandGain { GainRamp (3.3f), GainRamp (3.3f), GainRamp (3.3f) };
    std::array<std::array<std::vector<float>, 2>, 3> bands;   // high, mid, low
    int capacity = 0;
};

} // namespace vqxfrm
