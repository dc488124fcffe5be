#pragma once

#include "Source/analysis/Beat/IirFilter.h"

namespace waveform
{

// One second-order section of the zoom waveform's band and one-colour
// filters (Q = 1/sqrt 2 cookbook designs, a0 = 1). Direct form I evaluated
// in 64-bit floats from 32-bit inputs and a 32-bit history that carries over
// from call to call, so consecutive blocks filter one continuous signal.
//
// Threads: the column worker thread (and the converter's initialisation).
class BandPassFilter
{
public:
    void designLowPass (double frequency, double sampleRate) noexcept;
    void designHighPass (double frequency, double sampleRate) noexcept;

    // Filters n samples; input and output may be the same array.
    void process (const float* input, float* output, int n) noexcept;

    void resetHistory() noexcept { x1 = x2 = y1 = y2 = 0.0f; }

    // The designed coefficients (b0, b1, b2, a1, a2; a0 is 1).
    const balib::SecondOrderSection& getCoefficients() const noexcept { return coefficients; }

private:
    balib::SecondOrderSection coefficients; // its own double state is unused
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

} // namespace waveform
