#pragma once

#include "IirFilter.h"

#include <algorithm>
#include <array>

namespace vqxfrm
{

// Darkens a signal as its playback speed falls (back spin, vinyl brake):
// two first-order low-passes in series whose cutoff follows the speed, and a
// first-order high-pass that thins the sound below half speed. The
// high-pass runs at every speed so that its state stays current, and its
// share moves over 10 ms when the speed crosses one half: switched in or out
// at once, its phase shift would step the waveform (a click).
//
// Threads: the owning effect's audio thread.
class VariSpeedToneFilter
{
public:
    explicit VariSpeedToneFilter (int rate = 44100);

    // Fills both 100-entry tables for the sections' rate.
    void buildCoefficientTables() noexcept;
    // Clears the sections' states for a sound that starts at `speed`.
    void clearState (float speed) noexcept;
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
    // The high-pass's share of the output: 1 below half speed, 0 above,
    // moving by highPassStep a frame in between.
    static constexpr double kShareMoveSeconds = 0.01;
    float highPassShare = 1.0f;
    static void apply (IirFilter& f, const Coefficients& c) noexcept;
};

} // namespace vqxfrm
