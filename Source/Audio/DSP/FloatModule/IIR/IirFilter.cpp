#include "IirFilter.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{
namespace
{
// State below this is flushed at the end of a block: a decaying tail would
// otherwise reach subnormal floats, which cost many times a normal sample on
// most processors. 1e-20 is far below any audible level.
inline float flush (float v) noexcept { return std::abs (v) < 1e-20f ? 0.0f : v; }
} // namespace

void IirFilter::setSampleRate (int rate) noexcept
{
    sampleRate = std::max (10, rate);
    nyquist = (float) (sampleRate / 2);
    cutoff = std::min (cutoff, nyquist);
    clearState();
    calculateCoefficients();
}

void IirFilter::clearState() noexcept
{
    x1Left = x1Right = y1Left = y1Right = 0.0f;
    x2Left = x2Right = y2Left = y2Right = 0.0f;
    lastLeft = lastRight = 0.0f;
}

void IirFilter::processInPlace (float* left, float* right, int n) noexcept
{
    process (left, right, left, right, n);
}

void IirFilter::process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const bool second = isSecondOrder();
    auto run = [&] (const float* in, float* out, float& x1, float& x2, float& y1, float& y2, float& last)
    {
        if (in == nullptr || out == nullptr)
            return;
        for (int i = 0; i < n; ++i)
        {
            const float u = in[i] + feedback * last;
            const float y = second ? b0 * u + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 : b0 * u + b1 * x1 - a1 * y1;
            x2 = x1;
            x1 = u;
            y2 = y1;
            y1 = y;
            last = y;
            out[i] = y;
        }
        x1 = flush (x1);
        x2 = flush (x2);
        y1 = flush (y1);
        y2 = flush (y2);
        last = flush (last);
    };
    run (inL, outL, x1Left, x2Left, y1Left, y2Left, lastLeft);
    run (inR, outR, x1Right, x2Right, y1Right, y2Right, lastRight);
}

IirLpf2ndOrder::IirLpf2ndOrder (int rate, float cutoffHz)
{
    cutoff = cutoffHz;
    setSampleRate (rate);
}

void IirLpf2ndOrder::calculateCoefficients() noexcept
{
    const double K = std::tan (M_PI * cutoff / sampleRate), K2 = K * K;
    const double N = 1.0 / (1.0 + K / q + K2);
    b0 = (float) (K2 * N);
    b1 = 2.0f * b0;
    b2 = b0;
    a1 = (float) (2.0 * (K2 - 1.0) * N);
    a2 = (float) ((1.0 - K / q + K2) * N);
}

IirHpf2ndOrder::IirHpf2ndOrder (int rate, float cutoffHz)
{
    cutoff = cutoffHz;
    setSampleRate (rate);
}

void IirHpf2ndOrder::calculateCoefficients() noexcept
{
    const double K = std::tan (M_PI * cutoff / sampleRate), K2 = K * K;
    const double N = 1.0 / (1.0 + K / q + K2);
    b0 = (float) N;
    b1 = (float) (-2.0 * N);
    b2 = (float) N;
    a1 = (float) (2.0 * (K2 - 1.0) * N);
    a2 = (float) ((1.0 - K / q + K2) * N);
}

IirLpf1stOrder::IirLpf1stOrder (int rate)
{
    const int r = std::max (10, rate);
    cutoff = (float) (r / 2) * 0.5f + 2.5f;
    setSampleRate (r);
}

void IirLpf1stOrder::calculateCoefficients() noexcept
{
    const double K = std::tan (M_PI * cutoff / sampleRate);
    b0 = b1 = (float) (K / (K + 1.0));
    a1 = (float) ((K - 1.0) / (K + 1.0));
    b2 = a2 = 0.0f;
}

IirHpf1stOrder::IirHpf1stOrder (int rate)
{
    const int r = std::max (10, rate);
    cutoff = (float) (r / 2) * 0.5f + 2.5f;
    setSampleRate (r);
}

void IirHpf1stOrder::calculateCoefficients() noexcept
{
    const double t = std::tan (M_PI * cutoff / sampleRate);
    const double k = 1.0 / (t + 1.0);
    b0 = (float) k;
    b1 = (float) -k;
    a1 = (float) (t * k - k);
    b2 = a2 = 0.0f;
}

} // namespace vqxfrm
