/*
 * Runs one recursive filter section over blocks of samples. A design call computes the
 * coefficients and silences the history; process then applies the difference equation and leaves
 * its last two inputs and outputs in the members for the next call.
 */
#include "BandPassFilter.h"

#include <cmath>

namespace waveform
{

void BandPassFilter::designLowPass (double frequency, double sampleRate) noexcept
{
    coefficients.designLowPass (2.0 * M_PI * frequency, sampleRate, balib::kButterworthAlpha);
    resetHistory();
}

void BandPassFilter::designHighPass (double frequency, double sampleRate) noexcept
{
    coefficients.designHighPass (2.0 * M_PI * frequency, sampleRate, balib::kButterworthAlpha);
    resetHistory();
}

void BandPassFilter::process (const float* input, float* output, int n) noexcept
{
    const double b0 = coefficients.b0, b1 = coefficients.b1, b2 = coefficients.b2;
    const double a1 = coefficients.a1, a2 = coefficients.a2;
    float xm1 = x1, xm2 = x2, ym1 = y1, ym2 = y2;
    for (int i = 0; i < n; ++i)
    {
        const float x = input[i];
        const double y = b0 * (double) x + b1 * (double) xm1 + b2 * (double) xm2 - a1 * (double) ym1 - a2 * (double) ym2;
        // Rounded to float before it feeds back, so later samples build on the same value that
        // goes to the output.
        const float stored = (float) y;
        xm2 = xm1;
        xm1 = x;
        ym2 = ym1;
        ym1 = stored;
        output[i] = stored;
    }
    x1 = xm1;
    x2 = xm2;
    y1 = ym1;
    y2 = ym2;
}

} // namespace waveform
