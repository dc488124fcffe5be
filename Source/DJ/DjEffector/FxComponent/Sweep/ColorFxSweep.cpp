/*
 * Filters the signal with a low-pass and a high-pass whose corners depend on two knobs, each
 * quantised to 0..255. The colour step moves towards its knob gradually, while the param step
 * jumps. Audio is cut where the colour step changes: each piece is filtered with the current
 * coefficients, then the coefficients and dry/wet levels are renewed together for the next.
 * Whether the two sections run side by side or in a row is decided on activation and whenever the
 * colour step leaves 127.
 */
#include "ColorFxSweep.h"

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/DJ/DjEffector/FxComponent/KnobStepBlocks.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
int stepOf (float value) noexcept
{
    // Written as a negation so that NaN also gives 0. The product is truncated: 0.5 gives 127, and
    // 255 needs a full 1.0.
    if (! (value > 0.0f))
        return 0;
    return (int) (std::min (value, 1.0f) * 255.0f);
}

constexpr double kTwoPi = 6.283185307179586;
} // namespace

ColorFxSweep::ColorFxSweep (int rate, int frames)
    : EffectBase (rate, frames, cutTail), colorStep (0, 255, kStepMs, 44100.0f)
{
    const int r = rateOrDefault (rate);
    if (r != 44100)
        colorStep.setSampleRate ((float) r, 1.0f / (float) r);
    colorStep.reset (127);
    highPass.setSampleRate (r);
    lowPass.setSampleRate (r);
    const size_t n = (size_t) (frames > 0 ? frames : 512);
    for (auto* copy : { &copyALeft, &copyARight, &copyBLeft, &copyBRight })
        copy->assign (n, 0.0f);
    color.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    parameter.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    addParameter (&color);
    addParameter (&parameter);
    // Just under kStepMs, about 29 samples at 44.1 kHz, so one step's level ramp is over when the
    // next step is due.
    gain.levelRampMs = kLevelRampMs;
    gain.dry.setRampTime (kLevelRampMs);
    gain.wet.setRampTime (kLevelRampMs);
    updateCoefficients();
}

void ColorFxSweep::levelsOf (int x, float& dry, float& wet) noexcept
{
    colourKnobDryWet (x, dry, wet);
}

void ColorFxSweep::updateDryWetLevels()
{
    // Follows the step the coefficients were made for, not the knob, so that levels and filters
    // change together.
    levelsOf (appliedColorStep, dryLevel, wetLevel);
}

ColorFxSweep::Design ColorFxSweep::designOf (int b, int a) noexcept
{
    // Two straight lines that meet at 1000 Hz: param step 0 gives 60 Hz, 127 and 128 both give
    // 1000 Hz, and 255 gives 20 kHz.
    const double c = a < 128 ? 60.0 + 7.4015748031496065 * a : 1000.0 + 149.60629921259843 * (a - 128);
    Design d {};
    if (b <= 123)
    {
        // The factors are 123rd roots, so the corners move evenly in pitch. The high-pass goes
        // from 20 kHz at step 0 down to the centre at step 123, while the low-pass rises from 60
        // Hz to the same point, where their sum is a notch.
        const double mH = std::pow (10.0, std::log10 (c * 0.00005) * 0.008130081300813009);
        const double mL = std::pow (10.0, std::log10 (c * 0.016666666666666666) * 0.008130081300813009);
        d.omegaHigh = 125663.70614359173 * std::pow (mH, b);
        d.omegaLow = 376.99111843077515 * std::pow (mL, b);
        d.dampingHigh = d.dampingLow = 2.0;
    }
    else if (b == 124)
    {
        d.omegaHigh = 125663.70614359173;
        d.omegaLow = 376.99111843077515;
        d.dampingHigh = d.dampingLow = 2.0;
    }
    else if (b <= 130)
    {
        // The corners sit a factor of 17.4 either side of the centre: 1000 Hz gives about 57.5 Hz
        // and 17.4 kHz.
        d.omegaHigh = kTwoPi * c * 0.05747126436782;
        d.omegaLow = kTwoPi * 17.4 * c;
        d.dampingHigh = d.dampingLow = 2.01589156876828;
    }
    else
    {
        // Carries on from the 17.4 above, as step 130 would give 1.4 + 16, and shrinks to about
        // 1.401 at step 255. The damping also joins up, since 0.01875 x 32 is the 0.6 by which the
        // branch above exceeds the final value.
        const double h = 1.4 + 0.0010078105316205796 * (256 - b) * (256 - b);
        d.omegaHigh = kTwoPi * c / h;
        d.omegaLow = kTwoPi * h * c;
        d.dampingHigh = d.dampingLow = b <= 161 ? 1.41589156876828 + 0.01875 * (162 - b) : 1.41589156876828;
    }
    return d;
}

void ColorFxSweep::updateCoefficients() noexcept
{
    appliedColorStep = colorStep.getValue();
    updateDryWetLevels();
    const auto d = designOf (appliedColorStep, paramStep);
    // Bilinear transform without prewarping, so real corners fall below the designed ones: 20 kHz
    // lands near 13.5 kHz at a rate of 44100. Corners designed above half the rate therefore still
    // give usable coefficients. In these formulas a damping d means a Q of 2/d, so 2 gives Q 1.
    const double t = highPass.period;
    {
        const double w = d.omegaHigh, W = w * w * t * t;
        const double D = 4.0 + d.dampingHigh * w * t + W;
        highPass.setCoefficients (4.0 / D, -8.0 / D, 4.0 / D, (2.0 * W - 8.0) / D, (4.0 - d.dampingHigh * w * t + W) / D);
    }
    {
        const double w = d.omegaLow, W = w * w * t * t;
        const double D = 4.0 + d.dampingLow * w * t + W;
        lowPass.setCoefficients (W / D, 2.0 * W / D, W / D, (2.0 * W - 8.0) / D, (4.0 - d.dampingLow * w * t + W) / D);
    }
}

void ColorFxSweep::clearSections() noexcept
{
    highPass.clearState();
    lowPass.clearState();
    highPass.coefficientsChanged = false;
    lowPass.coefficientsChanged = false;
}

int ColorFxSweep::onSamplingRateChanged (int newRate, int)
{
    const int r = newRate > 0 ? newRate : 44100;
    colorStep.setSampleRate ((float) r, 1.0f / (float) r);
    highPass.clearToSilence();
    lowPass.clearToSilence();
    highPass.setSampleRate (r);
    lowPass.setSampleRate (r);
    updateCoefficients();
    return 0;
}

int ColorFxSweep::onBufferSizeChanged (int)
{
    const size_t n = (size_t) std::max (bufferSize, 1);
    for (auto* copy : { &copyALeft, &copyARight, &copyBLeft, &copyBRight })
        if (copy->size() != n)
            copy->assign (n, 0.0f);
    return 0;
}

int ColorFxSweep::onActivate()
{
    clearSections();
    float c = 0.5f, p = 0.0f;
    color.getValue (&c);
    parameter.getValue (&p);
    // Jumps straight to the knob, with no ramp from an earlier position. Step 127 itself counts as
    // series.
    colorStep.reset (stepOf (c));
    parallel = colorStep.getValue() < 127;
    paramStep = stepOf (p);
    updateCoefficients();
    return 0;
}

void ColorFxSweep::filter (float* left, float* right, int o, int k) noexcept
{
    // In series both sections work in place. In parallel each needs the untouched input, hence the
    // two copies made in processCore.
    if (! parallel)
    {
        lowPass.process (left + o, right + o, left + o, right + o, k);
        highPass.process (left + o, right + o, left + o, right + o, k);
        return;
    }
    float* aL = copyALeft.data() + o;
    float* aR = copyARight.data() + o;
    float* bL = copyBLeft.data() + o;
    float* bR = copyBRight.data() + o;
    lowPass.process (aL, aR, aL, aR, k);
    highPass.process (bL, bR, bL, bR, k);
    for (int i = 0; i < k; ++i)
    {
        left[o + i] = aL[i] + bL[i];
        right[o + i] = aR[i] + bR[i];
    }
}

int ColorFxSweep::process (float* left, float* right, int n)
{
    if (left == nullptr || right == nullptr || n < 1)
        return EffectBase::process (left, right, n);
    float c = 0.5f;
    color.getValue (&c);
    colorStep.setValue (stepOf (c));
    return processAtKnobSteps (left, right, n, { &colorStep },
                               [this] (float* l, float* r, int k) { return EffectBase::process (l, r, k); });
}

int ColorFxSweep::processCore (float* left, float* right, int n)
{
    float c = 0.5f, pv = 0.0f;
    color.getValue (&c);
    parameter.getValue (&pv);
    colorStep.setValue (stepOf (c));
    const int p = stepOf (pv);
    if (p != paramStep)
    {
        paramStep = p;
        // While the colour is moving, its next step renews the coefficients anyway and picks up
        // the new param step then.
        if (! colorStep.isMoving())
            updateCoefficients();
    }
    std::copy (left, left + n, copyALeft.begin());
    std::copy (right, right + n, copyARight.begin());
    std::copy (left, left + n, copyBLeft.begin());
    std::copy (right, right + n, copyBRight.begin());

    int offset = 0;
    while (offset < n)
    {
        const int remaining = n - offset;
        // At least 1, so that the loop always advances.
        const int s = std::max (1, colorStep.getSamplesToNextStep());
        if (! colorStep.isMoving() || remaining < s)
        {
            colorStep.processSamples (remaining);
            filter (left, right, offset, remaining);
            break;
        }
        colorStep.processSamples (s);
        filter (left, right, offset, s);
        const int now = colorStep.getValue();
        // appliedColorStep still holds the step just left, so this must run before
        // updateCoefficients. It relies on the colour passing through 127 one step at a time. The
        // states are cleared because they belong to the previous arrangement.
        if (appliedColorStep == 127 && (now == 126 || now == 128))
        {
            parallel = now == 126;
            highPass.clearState();
            lowPass.clearState();
            highPass.coefficientsChanged = false;
            lowPass.coefficientsChanged = false;
        }
        updateCoefficients();
        offset += s;
    }
    return 0;
}

} // namespace vqxfrm
