#pragma once

#include "IirFilter.h"

#include <array>

namespace vqxfrm
{

// Darkens a signal as its playback speed falls (back spin, vinyl brake):
// two first-order low-passes in series whose cutoff follows the speed, and a
// first-order high-pass that thins the sound below half speed.
//
// Threads: the owning effect's audio thread.
class VariSpeedToneFilter
{
public:
    explicit VariSpeedToneFilter (int rate = 44100);

    // Fills both 100-entry tables for the sections' rate.
    void buildCoefficientTables() noexcept;
    // index: the playback speed in hundredths (0..99; 100 and above pass);
    // speed: the playback speed.
    void process (float* left, float* right, int n, unsigned index, float speed) noexcept;

    struct Coefficients
    {
        float b0, b1, a1;
    };

    IirLpf1stOrder lowPass1, lowPass2;
    IirHpf1stOrder highPass;
    bool lowPassOn = true;
    bool highPassOn = true;
    std::array<Coefficients, 100> lowPassTable {};
    std::array<Coefficients, 100> highPassTable {};

private:
    static void apply (IirFilter& f, const Coefficients& c) noexcept;
};

} // namespace vqxfrm
