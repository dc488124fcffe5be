#pragma once

#include "AbstractMixerComponent.h"

#include "Source/Audio/DSP/FloatModule/Filter/BiquadSection.h"

#include <array>
#include <cstdint>

namespace vqxfrm
{

// Designs a peaking section at f0 for gain-table index `index` of `band`'s
// Q table (prewarped bilinear transform, bandwidth term on the side that
// moves, so the gain at f0 is exactly the table gain).
void designPeakingSection (BiquadSection& section, int band, int index, double f0) noexcept;

// Shared answers of the three channel tone controls: 7 parameters of which
// 0 (HIGH), 1 (MID) and 2 (LOW) are live, each 0..255.
class ChannelToneControl : public AbstractMixerComponent
{
public:
    int getNumParameters() override { return 7; }
    float getParameterMax (int index) override { return index >= 0 && index < 3 ? 255.0f : 0.0f; }
    float getParameterMin (int) override { return 0.0f; }
};

// Three peaking sections (13 kHz, 1 kHz, 70 Hz) whose gain and bandwidth come
// from the gain tables; a knob move walks the table one entry per 1/3 ms so
// that it never clicks.
class Equalizer : public ChannelToneControl
{
public:
    Equalizer();
    int process (const MixerBlock& block) override;
    int processStereo (float* left, float* right, int numSamples) override;
    int setParameter (int index, float value) override;
    float getParameter (int index) override;
    int setSampleRate() override;
    int setBlockSize() override;

    // Redesigns every section for its present table index and clears its
    // memory. Allocation-free.
    void reset() noexcept;

    int getCurrentIndex (int band) const noexcept { return currentIndex[(size_t) band]; }

private:
    static constexpr double kCentre[3] = { 13000.0, 1000.0, 70.0 };
    std::array<SharedFloat, 3> knob { SharedFloat (127.0f), SharedFloat (127.0f), SharedFloat (127.0f) };
    std::array<std::uint16_t, 3> currentIndex { 238, 238, 238 };
    std::array<BiquadSection, 3> sections;
};

} // namespace vqxfrm
