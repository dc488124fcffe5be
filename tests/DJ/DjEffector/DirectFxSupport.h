#pragma once

#include "Source/DJ/DjEffector/EffectBase.h"

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace fxtest
{

// Drives one effect directly, as its layer would: activated, turned on, and
// fed stereo blocks.
struct DirectRig
{
    explicit DirectRig (vqxfrm::EffectBase& e, bool on = true) : effect (e)
    {
        effect.activate (false, 1.0f);
        if (on)
            effect.turnOn (0.0f);
    }

    // Runs a mono signal through the effect (both channels) in blocks;
    // answers the left output.
    std::vector<float> run (const std::vector<float>& input, int block = 512)
    {
        std::vector<float> left (input), right (input);
        for (size_t pos = 0; pos < input.size(); pos += (size_t) block)
        {
            const int n = (int) std::min<size_t> ((size_t) block, input.size() - pos);
            effect.process (left.data() + pos, right.data() + pos, n);
        }
        return left;
    }

    std::function<void (float*, float*, int)> processor()
    {
        return [this] (float* l, float* r, int n) { effect.process (l, r, n); };
    }

    vqxfrm::EffectBase& effect;
};

// The gain in dB at f Hz of a digital filter made from an analogue
// prototype by the bilinear transform without prewarping: s = 2/T (z-1)/(z+1).
inline std::complex<double> bilinearS (double f, double rate)
{
    const std::complex<double> z = std::polar (1.0, 2.0 * M_PI * f / rate);
    return 2.0 * rate * (z - 1.0) / (z + 1.0);
}

// The knob value in the middle of step `step` of 0..255.
inline float knobAt (int step)
{
    return ((float) step + 0.5f) / 255.0f;
}

// `length` samples of silence with one sample of `value` at `at`.
inline std::vector<float> impulseAt (std::size_t at, std::size_t length, float value = 1.0f)
{
    std::vector<float> x (length, 0.0f);
    x[at] = value;
    return x;
}

inline double db (double ratio)
{
    return 20.0 * std::log10 (std::abs (ratio));
}

// Third-octave centre frequencies between lo and hi.
inline std::vector<double> thirdOctaves (double lo, double hi)
{
    std::vector<double> out;
    for (int k = -20; k <= 14; ++k)
    {
        const double f = 1000.0 * std::pow (2.0, k / 3.0);
        if (f >= lo && f <= hi)
            out.push_back (f);
    }
    return out;
}

} // namespace fxtest
