/*
 * Runs first- and second-order IIR sections over one or two channels, and computes the
 * coefficients of five filter shapes from cutoff, rate and q. The base class owns the state and
 * the sample loop; a derived class supplies only calculateCoefficients and the order of the
 * section. process picks one of four loop variants per block, copies the state into locals, runs
 * the loop and writes the state back.
 */
#include "IirFilter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vqxfrm
{
namespace
{
// State below this is flushed at the end of a block: a decaying tail would
// otherwise reach subnormal floats, which cost many times a normal sample on
// most processors. 1e-20 is far below any audible level.
inline float flush (float v) noexcept { return std::abs (v) < 1e-20f ? 0.0f : v; }
} // namespace

// The cutoff is only ever lowered here: 10000 Hz becomes 4000 at a rate of 8000 and stays 4000
// when the rate returns to 44100. The coefficients come last because they depend on the new rate
// and cutoff.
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

namespace
{
// One channel's direct-form-I state, kept in registers for a block.
struct ChannelState
{
    float x1, x2, y1, y2, last;

    template <bool second, bool feedback>
    float step (float x, float fb, float c0, float c1, float c2, float d1, float d2) noexcept
    {
        // Without feedback the last output stays off the recursion's
        // critical path.
        const float u = feedback ? x + fb * last : x;
        const float y = second ? c0 * u + c1 * x1 + c2 * x2 - d1 * y1 - d2 * y2 : c0 * u + c1 * x1 - d1 * y1;
        // The older samples shift first, or x1 would be lost before x2 takes it. The input history
        // holds u, so it includes the feedback.
        x2 = x1;
        x1 = u;
        y2 = y1;
        y1 = y;
        last = y;
        return y;
    }
};

template <bool second, bool feedback>
void runStereo (ChannelState& l, ChannelState& r, const float* inL, const float* inR, float* outL, float* outR, int n,
                float fb, float c0, float c1, float c2, float d1, float d2) noexcept
{
    // Both channels in one loop: their recursions are independent, so the
    // processor overlaps them.
    for (int i = 0; i < n; ++i)
    {
        // Both inputs of a frame are read before either output is written, which is what allows
        // processing in place.
        const float yl = l.step<second, feedback> (inL[i], fb, c0, c1, c2, d1, d2);
        const float yr = r.step<second, feedback> (inR[i], fb, c0, c1, c2, d1, d2);
        outL[i] = yl;
        outR[i] = yr;
    }
}

template <bool second, bool feedback>
void runMono (ChannelState& c, const float* in, float* out, int n, float fb, float c0, float c1, float c2, float d1,
              float d2) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = c.step<second, feedback> (in[i], fb, c0, c1, c2, d1, d2);
}
} // namespace

void IirFilter::process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    // The state lives in locals for the loop: the output arrays could alias
    // the members, which would force a store and reload per sample.
    ChannelState l { x1Left, x2Left, y1Left, y2Left, lastLeft };
    ChannelState r { x1Right, x2Right, y1Right, y2Right, lastRight };
    const bool second = isSecondOrder();
    // A channel with a null input or output is skipped, and its state is kept apart from the flush
    // below.
    const bool hasLeft = inL != nullptr && outL != nullptr, hasRight = inR != nullptr && outR != nullptr;
    const float fb = feedback;
    // The tags carry order and feedback as types, so both are settled once per block and not
    // tested per sample.
    auto dispatch = [&] (auto secondTag, auto feedbackTag)
    {
        constexpr bool s2 = decltype (secondTag)::value, f = decltype (feedbackTag)::value;
        if (hasLeft && hasRight)
            runStereo<s2, f> (l, r, inL, inR, outL, outR, n, fb, b0, b1, b2, a1, a2);
        else if (hasLeft)
            runMono<s2, f> (l, inL, outL, n, fb, b0, b1, b2, a1, a2);
        else if (hasRight)
            runMono<s2, f> (r, inR, outR, n, fb, b0, b1, b2, a1, a2);
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (second)
        fb != 0.0f ? dispatch (Yes {}, Yes {}) : dispatch (Yes {}, No {});
    else
        fb != 0.0f ? dispatch (No {}, Yes {}) : dispatch (No {}, No {});
    // Flushing turns a faded tail into exact zeros, which is also what lets isSettled become true
    // after the input falls silent.
    x1Left = flush (l.x1);
    x2Left = flush (l.x2);
    y1Left = flush (l.y1);
    y2Left = flush (l.y2);
    lastLeft = flush (l.last);
    x1Right = flush (r.x1);
    x2Right = flush (r.x2);
    y1Right = flush (r.y1);
    y2Right = flush (r.y2);
    lastRight = flush (r.last);
}

// The cutoff is set first because setSampleRate limits it and computes from it. The virtual call
// reaches this class's calculateCoefficients because the base is already built when this body
// runs.
IirLpf2ndOrder::IirLpf2ndOrder (int rate, float cutoffHz)
{
    cutoff = cutoffHz;
    setSampleRate (rate);
}

// N is 1 / a0, and q must not be zero. With the cutoff at a quarter of the rate and q = 0.7071, K
// is 1 and N is 0.2929, so b0 = 0.2929, b1 = 0.5858, a1 = 0 and a2 = 0.1716.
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
    // The poles match the low-pass for equal cutoff and q; the numerator N, -2N, N sums to zero at
    // DC and gives a gain of 1 at Nyquist.
    const double K = std::tan (M_PI * cutoff / sampleRate), K2 = K * K;
    const double N = 1.0 / (1.0 + K / q + K2);
    b0 = (float) N;
    b1 = (float) (-2.0 * N);
    b2 = (float) N;
    a1 = (float) (2.0 * (K2 - 1.0) * N);
    a2 = (float) ((1.0 - K / q + K2) * N);
}

IirBpf2ndOrder::IirBpf2ndOrder (int rate, float cutoffHz)
{
    cutoff = cutoffHz;
    setSampleRate (rate);
}

void IirBpf2ndOrder::calculateCoefficients() noexcept
{
    // The floor keeps K / Q finite for a q of zero and the poles stable for a negative one; the
    // stored q is not changed.
    const double Q = std::max (q, 0.01);
    const double K = std::tan (M_PI * cutoff / sampleRate), K2 = K * K;
    const double r = 1.0 / (1.0 + K / Q + K2);
    b0 = (float) (K / Q * r);
    b1 = 0.0f;
    b2 = -b0;
    a1 = (float) (2.0 * (K2 - 1.0) * r);
    a2 = (float) ((1.0 - K / Q + K2) * r);
}

IirLpf1stOrder::IirLpf1stOrder (int rate)
{
    // The cutoff and the rate must come from the same floored value. At 44100 the cutoff is
    // 11027.5 Hz; at the floor of 10 it is 5 Hz, exactly the Nyquist frequency.
    const int r = std::max (10, rate);
    cutoff = (float) (r / 2) * 0.5f + 2.5f;
    setSampleRate (r);
}

void IirLpf1stOrder::calculateCoefficients() noexcept
{
    // At a quarter of the rate K is 1, so b0 = b1 = 0.5 and a1 = 0: the output is the mean of the
    // last two inputs.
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
    // a1 is (t - 1) / (t + 1), the same pole as the first-order low-pass, while b0 + b1 = 0 blocks
    // DC.
    const double t = std::tan (M_PI * cutoff / sampleRate);
    const double k = 1.0 / (t + 1.0);
    b0 = (float) k;
    b1 = (float) -k;
    a1 = (float) (t * k - k);
    b2 = a2 = 0.0f;
}

} // namespace vqxfrm
