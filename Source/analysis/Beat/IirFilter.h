#pragma once

#include "FmaClones.h"

#include <cmath>
#include <cstdint>

// Second-order recursive filter sections and the first-order drift
// high-pass of the beat analysis. All arithmetic is in 64-bit floats; the
// state carries across calls, so consecutive blocks filter one signal.
namespace balib
{

// Coefficients and state of one second-order section (direct form I). The
// recursion subtracts a1 and a2; a0 is always 1 and never used.
class SecondOrderSection
{
public:
    virtual ~SecondOrderSection() = default;

    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    double x2 = 0.0, x1 = 0.0;
    double y2 = 0.0, y1 = 0.0;

    // One sample. The fused multiply-adds are written out so the result
    // does not depend on how the compiler contracts expressions.
    double step (double x) noexcept
    {
        const double y = std::fma (b2, x2, std::fma (b1, x1, b0 * x)) - std::fma (a2, y2, a1 * y1);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // Filters n samples (n >= 1); the state carries over from the last call.
    void runDouble (const double* input, double* output, std::int32_t n) noexcept;
    // `first` then `second` over n samples (n >= 1) in one pass, with the
    // result of first.runDouble followed by second.runDouble.
    static void runPair (SecondOrderSection& first, SecondOrderSection& second, const double* input, double* output,
                         std::int32_t n) noexcept;

    // Q = 1/sqrt(2) designs from the cookbook formulas. `twoPiF` is 2*pi*f;
    // `alphaScale` is the constant sin(w) is multiplied by.
    void designLowPass (double twoPiF, double fs, double alphaScale) noexcept;
    void designHighPass (double twoPiF, double fs, double alphaScale) noexcept;
    void resetState() noexcept { x2 = x1 = y2 = y1 = 0.0; }
};

// The coefficients and state of N sections held as locals of a sample loop,
// so that several sections run side by side, sample by sample: each step is
// exactly SecondOrderSection::step, so the outputs equal those of running
// the sections one after the other, while their recursions overlap in the
// processor. Loaded from the sections before the loop, stored back after.
template <int N>
struct SectionBank
{
    double b0[N], b1[N], b2[N], a1[N], a2[N], x1[N], x2[N], y1[N], y2[N];

    void load (int s, const SecondOrderSection& section) noexcept
    {
        b0[s] = section.b0;
        b1[s] = section.b1;
        b2[s] = section.b2;
        a1[s] = section.a1;
        a2[s] = section.a2;
        x1[s] = section.x1;
        x2[s] = section.x2;
        y1[s] = section.y1;
        y2[s] = section.y2;
    }

    void store (int s, SecondOrderSection& section) const noexcept
    {
        section.x1 = x1[s];
        section.x2 = x2[s];
        section.y1 = y1[s];
        section.y2 = y2[s];
    }

    [[gnu::always_inline]] double step (int s, double x) noexcept
    {
        const double y = std::fma (b2[s], x2[s], std::fma (b1[s], x1[s], b0[s] * x)) - std::fma (a2[s], y2[s], a1[s] * y1[s]);
        x2[s] = x1[s];
        x1[s] = x;
        y2[s] = y1[s];
        y1[s] = y;
        return y;
    }
};

// The same section as used in the band cascades of beat sensing.
class IirFilter : public SecondOrderSection
{
};

class LowPathFilter2D : public SecondOrderSection
{
};

class HighPathFilter2D : public SecondOrderSection
{
};

// The alpha constant of the envelope and grid filters.
constexpr double kButterworthAlpha = 0.7071067811865476;

// 2*pi*f of the fixed cut-offs.
constexpr double kTwoPi150Hz = 942.477796076937;
constexpr double kTwoPi250Hz = 1570.796326794895;
constexpr double kTwoPi640Hz = 4021.238596594931;
constexpr double kTwoPi1000Hz = 6283.18530717958;
constexpr double kTwoPi2000Hz = 12566.37061435916;

inline void SecondOrderSection::designLowPass (double twoPiF, double fs, double alphaScale) noexcept
{
    const double w = twoPiF / fs;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) * alphaScale;
    const double n = 1.0 / (1.0 + alpha);
    b0 = (1.0 - cosW) * 0.5 * n;
    b2 = b0;
    b1 = (1.0 - cosW) * n;
    a0 = 1.0;
    a1 = -2.0 * cosW * n;
    a2 = n - alpha * n;
    resetState();
}

inline void SecondOrderSection::designHighPass (double twoPiF, double fs, double alphaScale) noexcept
{
    const double w = twoPiF / fs;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) * alphaScale;
    const double n = 1.0 / (1.0 + alpha);
    b0 = (1.0 + cosW) * 0.5 * n;
    b2 = b0;
    b1 = -(1.0 + cosW) * n;
    a0 = 1.0;
    a1 = -2.0 * cosW * n;
    a2 = n - alpha * n;
    resetState();
}

// First-order high-pass run once per block of D frames: bilinear transform
// without pre-warping, w = pi * D / fs.
class HighPathFilter1D
{
public:
    virtual ~HighPathFilter1D() = default;

    double b0 = 0.0, b1 = 0.0, a0 = 0.0, a1 = 0.0;
    double x1 = 0.0, y1 = 0.0;

    void design (double blockLength, double fs) noexcept
    {
        const double w = M_PI * blockLength / fs;
        b0 = 2.0 / (w + 2.0);
        b1 = -b0;
        a0 = 1.0;
        a1 = (w - 2.0) / (w + 2.0);
    }

    double step (double x) noexcept
    {
        const double y = (b0 * x + b1 * x1) - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

} // namespace balib
