#include "BiquadSection.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace vqxfrm
{

namespace
{
// True when every sample of the run is +0.0 bit for bit.
template <typename S>
bool allPositiveZero (const S* samples, int n) noexcept
{
    using Bits = std::conditional_t<sizeof (S) == sizeof (std::uint32_t), std::uint32_t, std::uint64_t>;
    static_assert (sizeof (Bits) == sizeof (S));
    Bits any = 0;
    for (int i = 0; i < n; ++i)
        any |= std::bit_cast<Bits> (samples[i]);
    return any == 0;
}

bool isPositiveZero (double value) noexcept
{
    return std::bit_cast<std::uint64_t> (value) == 0;
}
} // namespace

void BiquadSection::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    period = rate > 0.0 ? 1.0 / rate : 0.0;
    periodSquared = period * period;
}

void BiquadSection::setCorner (double w, double k) noexcept
{
    omega = w;
    omegaSquared = w * w;
    damping = k;
    dampingOmega = k * w;
}

void BiquadSection::setCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept
{
    b0 = nb0;
    b1 = nb1;
    b2 = nb2;
    a1 = na1;
    a2 = na2;
    coefficientsChanged = true;
}

void BiquadSection::clearState() noexcept
{
    s1Left = s1Right = s2Left = s2Right = 0.0;
    x1Left = x2Left = x1Right = x2Right = 0.0;
    y1Left = y2Left = y1Right = y2Right = 0.0;
}

void BiquadSection::clearToSilence() noexcept
{
    b0 = b1 = b2 = a1 = a2 = 0.0;
    clearState();
}

// Bilinear transform of H(s) = (c2 s^2 + c1 s + c0) / (s^2 + d1 s + d0).
void BiquadSection::designFromPrototype (double c2, double c1, double c0, double d1, double d0) noexcept
{
    const double T = period, T2 = periodSquared;
    const double D = 4.0 + 2.0 * T * d1 + T2 * d0;
    setCoefficients ((4.0 * c2 + 2.0 * T * c1 + T2 * c0) / D, 2.0 * (T2 * c0 - 4.0 * c2) / D,
                     (4.0 * c2 - 2.0 * T * c1 + T2 * c0) / D, 2.0 * (T2 * d0 - 4.0) / D,
                     (4.0 - 2.0 * T * d1 + T2 * d0) / D);
}

void BiquadSection::setHighShelfGain (double gainDb) noexcept
{
    if (sampleRate <= 0.0)
    {
        clearToSilence();
        return;
    }
    const double A = std::pow (10.0, gainDb / 20.0), rA = std::sqrt (A);
    const double k = damping, w = omega, w2 = omegaSquared;
    if (A >= 1.0)
        designFromPrototype (A, A * k * w, A * w2, k * rA * w, A * w2);
    else
        designFromPrototype (A, k * rA * w, w2, k * w, w2);
}

void BiquadSection::setLowShelfGain (double gainDb) noexcept
{
    if (sampleRate <= 0.0)
    {
        clearToSilence();
        return;
    }
    const double A = std::pow (10.0, gainDb / 20.0), rA = std::sqrt (A);
    const double k = damping, w = omega, w2 = omegaSquared;
    if (A >= 1.0)
        designFromPrototype (1.0, k * w, w2, k * w / rA, w2 / A);
    else
        designFromPrototype (1.0, k * rA * w, A * w2, k * w, w2);
}

bool BiquadSection::restsOnSilence() const noexcept
{
    // With x = +0 and s1 = s2 = +0, y = b0 x + s1 is a zero plus +0, which is
    // +0 (finite b0); the next s1 is a sum of zeros ending in + s2 = +0, so
    // +0; the next s2 = b2 x - a2 y is -0 only when b2 x is -0 and a2 y is
    // +0, that is when b2 has its sign bit set and a2 does not. Outside that
    // case every sample repeats the first, fused or not, and the flush keeps
    // +0.
    return ! coefficientsChanged && isPositiveZero (s1Left) && isPositiveZero (s2Left) && isPositiveZero (s1Right)
        && isPositiveZero (s2Right) && std::isfinite (b0) && std::isfinite (b1) && std::isfinite (b2)
        && std::isfinite (a1) && std::isfinite (a2) && ! (std::signbit (b2) && ! std::signbit (a2));
}

void BiquadSection::takeSilence (int n) noexcept
{
    if (n <= 0)
        return;
    // The history the loop would leave: the last two inputs and outputs.
    if (n == 1)
    {
        x2Left = x1Left;
        x2Right = x1Right;
        y2Left = y1Left;
        y2Right = y1Right;
    }
    else
    {
        x2Left = x2Right = y2Left = y2Right = 0.0;
    }
    x1Left = x1Right = y1Left = y1Right = 0.0;
}

template <typename S>
void BiquadSection::run (const S* inLeft, const S* inRight, S* outLeft, S* outRight, int n) noexcept
{
    if (coefficientsChanged)
    {
        s1Left = b1 * x1Left + b2 * x2Left - (a1 * y1Left + a2 * y2Left);
        s2Left = b2 * x1Left - a2 * y1Left;
        s1Right = b1 * x1Right + b2 * x2Right - (a1 * y1Right + a2 * y2Right);
        s2Right = b2 * x1Right - a2 * y1Right;
        coefficientsChanged = false;
    }
    if (n <= 0)
        return;

    if (restsOnSilence() && allPositiveZero (inLeft, n) && allPositiveZero (inRight, n))
    {
        takeSilence (n);
        for (int i = 0; i < n && outLeft != inLeft; ++i)
            outLeft[i] = S {};
        for (int i = 0; i < n && outRight != inRight; ++i)
            outRight[i] = S {};
        return;
    }

    if (n == 1)
    {
        x2Left = x1Left;
        x2Right = x1Right;
    }
    else
    {
        x2Left = (double) inLeft[n - 2];
        x2Right = (double) inRight[n - 2];
    }
    x1Left = (double) inLeft[n - 1];
    x1Right = (double) inRight[n - 1];

    double sl1 = s1Left, sl2 = s2Left, sr1 = s1Right, sr2 = s2Right;
    for (int i = 0; i < n; ++i)
    {
        // Plain multiply-adds: the compiler fuses them where the target has
        // FMA; std::fma would be a library call on a baseline x86-64 build.
        const double xl = (double) inLeft[i];
        const double yl = b0 * xl + sl1;
        sl1 = b1 * xl - a1 * yl + sl2;
        sl2 = b2 * xl - a2 * yl;
        outLeft[i] = (S) yl;

        const double xr = (double) inRight[i];
        const double yr = b0 * xr + sr1;
        sr1 = b1 * xr - a1 * yr + sr2;
        sr2 = b2 * xr - a2 * yr;
        outRight[i] = (S) yr;
    }
    // A decaying tail would otherwise reach subnormal floats in the output
    // (and in every stage after it), which costs many times a normal sample
    // on most processors; 1e-25 is far below any audible level.
    constexpr double kFlush = 1e-25;
    s1Left = std::abs (sl1) < kFlush ? 0.0 : sl1;
    s2Left = std::abs (sl2) < kFlush ? 0.0 : sl2;
    s1Right = std::abs (sr1) < kFlush ? 0.0 : sr1;
    s2Right = std::abs (sr2) < kFlush ? 0.0 : sr2;

    if (n == 1)
    {
        y2Left = y1Left;
        y2Right = y1Right;
    }
    else
    {
        y2Left = (double) outLeft[n - 2];
        y2Right = (double) outRight[n - 2];
    }
    y1Left = (double) outLeft[n - 1];
    y1Right = (double) outRight[n - 1];
}

void BiquadSection::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    run (inLeft, inRight, outLeft, outRight, n);
}

void BiquadSection::processDouble (const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                                   int n) noexcept
{
    run (inLeft, inRight, outLeft, outRight, n);
}

} // namespace vqxfrm
