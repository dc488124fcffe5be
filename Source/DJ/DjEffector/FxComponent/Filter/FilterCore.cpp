/*
 * Filters each channel with a second-order section and feeds the output back into the input
 * through a first-order filter. Cutoff and resonance are latched once per block, so the
 * coefficients stay constant within it, while the channel states carry over between blocks until
 * onActivate clears them.
 */
#include "FilterCore.h"

#include <cmath>

namespace vqxfrm
{

FilterCore::FilterCore (int rate, int frames, int filterType)
    : FxCore (rate > 0 ? rate : 44100, frames, cutTail), type (filterType)
{
    cutoffParameter.initialiseReal (20.0f, 22000.0f, 20.0f, 20.0f);
    resonanceParameter.initialiseReal (0.0f, 2.0f, 0.0f, 0.0f);
    addParameter (&cutoffParameter);
    addParameter (&resonanceParameter);
}

void FilterCore::latch() noexcept
{
    cutoffParameter.getValue (&cutoffHz);
    resonanceParameter.getValue (&resonance);
}

int FilterCore::onActivate()
{
    latch();
    channels[0] = channels[1] = ChannelState {};
    return 0;
}

int FilterCore::processCore (float* left, float* right, int n)
{
    if (n <= 0)
        return 0;
    latch();
    const double pi = 3.14159265358979323846;
    const double sqrt2 = 1.4142135623730951;
    // The tangent pre-warps the cutoff so that the bilinear transform puts it at the right
    // frequency. At a quarter of the sampling rate k is 1, which makes norm about 0.293, a1 and p
    // 0 and, for the low-pass, c0 0.5.
    const double k = std::tan (pi * (double) cutoffHz / (double) samplingRate);
    const double norm = 1.0 / (1.0 + sqrt2 * k + k * k);
    const float a1 = (float) (norm * (2.0 * k * k - 2.0));
    const float a2 = (float) (norm * (1.0 - sqrt2 * k + k * k));
    float b0, b1, b2;
    if (type == lowPass)
    {
        b0 = (float) (k * k * norm);
        b1 = b0 + b0;
        b2 = b0;
    }
    else
    {
        b0 = (float) norm;
        b1 = (float) (-2.0 * norm);
        b2 = b0;
    }
    // The loop filter passes what the main filter removes.
    const float p = (float) ((k - 1.0) / (k + 1.0));
    float c0, c1;
    if (type == lowPass)
    {
        c0 = (float) (1.0 / (k + 1.0));
        c1 = -c0;
    }
    else
    {
        c0 = c1 = (float) (k / (k + 1.0));
    }
    const float r = resonance;

    float* planes[2] = { left, right };
    for (int c = 0; c < 2; ++c)
    {
        auto& s = channels[c];
        float* io = planes[c];
        for (int i = 0; i < n; ++i)
        {
            // The feedback is the one computed on the previous sample; that delay lets the loop be
            // solved directly.
            const float x = io[i] + s.fb * r;
            const float y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
            // This needs the previous output, so it must run before y1 is overwritten.
            s.fb = c0 * y + c1 * s.y1 - p * s.fb;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            io[i] = y;
        }
    }
    return 0;
}

} // namespace vqxfrm
