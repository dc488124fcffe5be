/*
 * Filters a stereo block in place through two low-passes and then a high-pass, with coefficients
 * looked up by playback speed. The tables are filled at construction, and process copies one entry
 * into each section before running it. The high-pass is blended in by a share that carries over
 * between blocks.
 */
#include "VariSpeedToneFilter.h"

#include <cmath>

namespace vqxfrm
{

VariSpeedToneFilter::VariSpeedToneFilter (int rate) : lowPass1 (rate), lowPass2 (rate), highPass (rate)
{
    buildCoefficientTables();
}

void VariSpeedToneFilter::buildCoefficientTables() noexcept
{
    // s is summed in float, so a rewrite as k * 0.01f could move the entries next to the 0.92 and
    // 0.4 limits to the other branch.
    float s = 0.0f;
    const double rate = highPass.sampleRate;
    for (int k = 0; k < 100; ++k, s += 0.01f)
    {
        double e;
        if (s > 0.92f)
            e = 0.44331065;
        else if (s < 0.0f)
            e = 0.0034013605;
        else
            e = s * 2.2675737e-5 * ((-36320.0 * s + 44156.0) * s + 11160.0) + 0.004101814;
        // e is the cutoff as a fraction of the rate, so this table is the same at every rate. At s
        // = 0.5, e is about 0.278, or 12260 Hz at 44100.
        double K = std::tan (M_PI * e), g = 1.0 / (1.0 + K);
        lowPassTable[(size_t) k] = { (float) (K * g), (float) (K * g), (float) (K * g - g) };

        const double hz = s > 0.4f ? 9.0 : (s < 0.0f ? 55.0 : -112.18 * s + 54.227);
        // This cutoff is in Hz, so the table must be rebuilt after the high-pass's rate changes.
        K = std::tan (M_PI * hz / rate);
        g = 1.0 / (1.0 + K);
        highPassTable[(size_t) k] = { (float) g, (float) -g, (float) (K * g - g) };
    }
}

// Leaves the state, b2, a2 and the section's cutoff field alone. A later calculateCoefficients on
// the section overwrites these values until the next apply.
void VariSpeedToneFilter::apply (IirFilter& f, const Coefficients& c) noexcept
{
    f.b0 = c.b0;
    f.b1 = c.b1;
    f.a1 = c.a1;
}

void VariSpeedToneFilter::process (float* left, float* right, int n, unsigned index, float speed) noexcept
{
    static constexpr Coefficients pass { 1.0f, 0.0f, 0.0f };
    const auto& lp = index < 100 ? lowPassTable[index] : pass;
    const auto& hp = index < 100 ? highPassTable[index] : pass;
    if (lowPassOn)
    {
        apply (lowPass1, lp);
        apply (lowPass2, lp);
        lowPass1.processInPlace (left, right, n);
        lowPass2.processInPlace (left, right, n);
    }
    if (! highPassOn)
        return;
    apply (highPass, hp);
    const float target = speed < 0.5f ? 1.0f : 0.0f;
    // The exact comparison works because the ramp below clamps the share to its target.
    if (highPassShare == 1.0f && target == 1.0f)
    {
        highPass.processInPlace (left, right, n);
        return;
    }
    // The high-pass on a copy, its share moving towards the target.
    const float step = (float) (1.0 / std::max (1.0, highPass.sampleRate * kShareMoveSeconds));
    constexpr int kPiece = 64;
    float filteredLeft[kPiece], filteredRight[kPiece];
    for (int done = 0; done < n; done += kPiece)
    {
        const int m = std::min (kPiece, n - done);
        std::copy (left + done, left + done + m, filteredLeft);
        std::copy (right + done, right + done + m, filteredRight);
        highPass.processInPlace (filteredLeft, filteredRight, m);
        for (int i = 0; i < m; ++i)
        {
            highPassShare = target > highPassShare ? std::min (target, highPassShare + step)
                                                   : std::max (target, highPassShare - step);
            // A share of 0 leaves the sample as it was and a share of 1 replaces it with the
            // filtered one.
            left[done + i] += highPassShare * (filteredLeft[i] - left[done + i]);
            right[done + i] += highPassShare * (filteredRight[i] - right[done + i]);
        }
    }
}

void VariSpeedToneFilter::clearState (float speed) noexcept
{
    lowPass1.clearState();
    lowPass2.clearState();
    highPass.clearState();
    // The share starts at its target, so a new sound does not begin with a fade.
    highPassShare = speed < 0.5f ? 1.0f : 0.0f;
}

} // namespace vqxfrm
