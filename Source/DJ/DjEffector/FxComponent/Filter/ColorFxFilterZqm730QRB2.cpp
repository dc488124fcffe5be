/*
 * Gives one colour knob its low-pass, dry or high-pass sound by filtering copies of the input and
 * mixing them through three gliding gains. For each block, processCore passes the knobs to two
 * stepped smoothers, cuts the block where a smoother moves and redesigns both filters between the
 * pieces. Turning on or off only flips bandMode; the gains then make the audible change inside
 * processCore. After deactivate, fadingOut makes getState hold the old state until those gains
 * reach dry.
 */
#include "ColorFxFilterZqm730QRB2.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include "ColorFxFilterBase.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// Moves a gain towards its target by `step` per sample, multiplying each
// sample by the moved gain; a gain at its target multiplies the rest.
template <typename S>
void glide (float& g, float target, float step, S* a, S* b, int n) noexcept
{
    int i = 0;
    while (i < n && g != target)
    {
        // Snapping within the last step lands the gain exactly on its target, which the loop test
        // and the exact comparisons in gainsAtDry rely on; otherwise it could swing around the
        // target for ever.
        if (std::abs (target - g) <= step)
            g = target;
        else
            g += target > g ? step : -step;
        a[i] = (S) (a[i] * g);
        b[i] = (S) (b[i] * g);
        ++i;
    }
    if (i < n && g != 1.0f)
        for (; i < n; ++i)
        {
            a[i] = (S) (a[i] * g);
            b[i] = (S) (b[i] * g);
        }
}
} // namespace

ColorFxFilterZqm730QRB2::ColorFxFilterZqm730QRB2 (int rate, int frames)
    : ColorFx (rateOrDefault (rate), frames, "COLOR", "PARAM"),
      colorStep (0, 255, kStepMs, (float) rateOrDefault (rate)),
      paramStep (0, 255, kStepMs, (float) rateOrDefault (rate)),
      gainStep (100.0f / (float) rateOrDefault (rate))
{
    addParameter (&knob0);
    addParameter (&knob1);
    setInOutGainEnabled (false);
    setStartStopDelayEnabled (false);
    gain.levelRampMs = 0.6666666f;
    colorStep.reset (0);
    paramStep.reset (0);
    reserveBuffers (frames);
    lowPass.setSampleRate (rateOrDefault (rate));
    highPass.setSampleRate (rateOrDefault (rate));
    updateCoefficients();
}

float ColorFxFilterZqm730QRB2::colorValue() const noexcept
{
    float v = 0.0f;
    knob0.getValue (&v);
    return v;
}

float ColorFxFilterZqm730QRB2::paramValue() const noexcept
{
    float v = 0.0f;
    knob1.getValue (&v);
    return v;
}

void ColorFxFilterZqm730QRB2::reserveBuffers (int frames)
{
    if (frames < 1)
        frames = 512;
    if (frames <= capacity)
        return;
    for (auto* buffer : { &lowLeft, &lowRight, &highLeft, &highRight })
        buffer->assign ((size_t) frames, 0.0);
    capacity = frames;
}

ColorFxFilterZqm730QRB2::Gains ColorFxFilterZqm730QRB2::gainTargets (int c, bool band) noexcept
{
    if (! band)
        return { 0.0f, 1.0f, 0.0f };
    if (c <= 109)
        return { 1.0f, 0.0f, 0.0f };
    // Low-pass hands over to dry in sixteenths that sum to 1: step 118 gives 8 * 0.0625 = 0.5 for
    // both.
    if (c <= 125)
        return { 1.0f - (float) (c - 110) * 0.0625f, (float) (c - 110) * 0.0625f, 0.0f };
    if (c <= 130)
        return { 0.0f, 1.0f, 0.0f };
    if (c <= 146)
        return { 0.0f, 1.0f - (float) (c - 130) * 0.0625f, (float) (c - 130) * 0.0625f };
    return { 0.0f, 0.0f, 1.0f };
}

ColorFxFilterZqm730QRB2::Design ColorFxFilterZqm730QRB2::designOf (int c, int p) noexcept
{
    Design d {};
    if (c <= 125)
    {
        // The factor is 1/126, so the corner is 100 + 25000 * x * x * x Hz: step 63 gives 3225 Hz.
        // The else branch holds the same curve's value at x = 1, 25100 Hz, in rad/s.
        const float x = (float) c * 0.007936508f;
        d.omegaLow = kTwoPi * (double) (100.0f + x * x * ((float) c * 198.4127f));
    }
    else
    {
        d.omegaLow = 157707.95121020763;
    }
    float floorH = 0.0f;
    if (c >= 131)
    {
        const float u = (float) (c - 130) * 0.007936508f;
        const float fH = 20.0f + 8200.0f * u * u * u;
        if (fH < 249.9f)
        {
            // v falls from 1 at 20 Hz to about 0 at 250 Hz, so the damping floor shrinks from 2 to
            // 0.03. For steps up to 255 h0 stays above 0.034, so dropping the floor beyond that
            // makes no jump.
            const float v = 1.0f - 35.652172f * u * u * u;
            floorH = std::min (4.0f * v * v * v + 0.03f, 2.0f);
        }
        d.omegaHigh = kTwoPi * (double) fH;
    }
    else
    {
        d.omegaHigh = 125.66370614359172;
    }
    float h0;
    if (p <= 127)
    {
        // The two branches meet at about 0.5: step 0 gives 4, step 64 gives 1.375, step 128 gives
        // 0.5 and step 255 about 0.035.
        const float y = 1.0f - (float) p * 0.0078125f;
        h0 = 3.5f * y * y + 0.5f;
    }
    else
    {
        h0 = 0.5f - (float) (p - 128) * 0.0036621094f;
    }
    const float h = std::max (h0, floorH);
    // dist is 0 in the middle of each half and up to 0.5 at its ends. Below a damping of 0.5 the
    // level drops too, most at the ends: with h = 0.25, step 64 gives 0.75 and step 0 gives 0.5.
    const float dist = (float) (c <= 127 ? std::abs (c - 64) : std::abs (c - 192)) * 0.0078125f;
    const float t = h < 0.5f ? 2.0f * h : 1.0f;
    d.damping = h;
    d.level = (double) ((dist + 0.5f) * t + (0.5f - dist));
    return d;
}

void ColorFxFilterZqm730QRB2::updateCoefficients() noexcept
{
    const auto d = designOf (colorStep.getValue(), paramStep.getValue());
    const double T = lowPass.period;
    const auto design = [&] (BiquadSection& section, double w, bool isHighPass) {
        // Bilinear transform, with r scaling the leading denominator coefficient to 1. d.level
        // becomes the gain at 0 Hz for the low-pass and at half the sampling rate for the
        // high-pass. Both sections use lowPass's period, so their rates must stay equal.
        const double m = 2.0 * d.damping * w * T;
        const double o = w * w * T * T;
        const double r = 1.0 / (m + 4.0 + o);
        const double a1 = (2.0 * o - 8.0) * r;
        const double a2 = (4.0 - m + o) * r;
        if (isHighPass)
        {
            const double b0 = 4.0 * d.level * r;
            section.setCoefficients (b0, -2.0 * b0, b0, a1, a2);
        }
        else
        {
            const double b0 = o * d.level * r;
            section.setCoefficients (b0, 2.0 * b0, b0, a1, a2);
        }
    };
    design (lowPass, d.omegaLow, false);
    design (highPass, d.omegaHigh, true);
}

int ColorFxFilterZqm730QRB2::onSamplingRateChanged (int newRate, int)
{
    lowPass.clearToSilence();
    highPass.clearToSilence();
    lowPass.coefficientsChanged = highPass.coefficientsChanged = false;
    if (newRate > 0)
    {
        lowPass.setSampleRate (newRate);
        highPass.setSampleRate (newRate);
    }
    updateCoefficients();
    return 0;
}

int ColorFxFilterZqm730QRB2::onBufferSizeChanged (int)
{
    reserveBuffers (bufferSize);
    return 0;
}

int ColorFxFilterZqm730QRB2::onActivate()
{
    // Steps and gains jump to their places instead of gliding, so the first block starts settled.
    // The coefficients come last because they are designed from the steps.
    colorStep.reset (knobStep (colorValue()));
    paramStep.reset (knobStep (paramValue()));
    const auto g = gainTargets (colorStep.getValue(), bandMode);
    lowPassGain = g.lowPass;
    dryGain = g.dry;
    highPassGain = g.highPass;
    fadingOut = false;
    updateCoefficients();
    return 0;
}

int ColorFxFilterZqm730QRB2::onTurnOn (float)
{
    bandMode = true;
    return 0;
}

int ColorFxFilterZqm730QRB2::onTurnOff()
{
    bandMode = false;
    return 0;
}

int ColorFxFilterZqm730QRB2::deactivate (float dry)
{
    // The gain stage is off, so the base reports Inactive at once: keep
    // reporting the state heard until the gains have glided back to dry.
    heardWhileFading = EffectBase::getState();
    fadingOut = heardWhileFading != inactive;
    bandMode = false;
    return ColorFx::deactivate (dry);
}

bool ColorFxFilterZqm730QRB2::gainsAtDry() const noexcept
{
    return lowPassGain == 0.0f && highPassGain == 0.0f && dryGain == 1.0f;
}

int ColorFxFilterZqm730QRB2::getState() const
{
    // The held state replaces only inactive, so any other state from the base wins.
    const int state = ColorFx::getState();
    if (state == inactive && fadingOut && ! gainsAtDry())
        return heardWhileFading;
    return state;
}

bool ColorFxFilterZqm730QRB2::coreRestsOnSilence() const noexcept
{
    // processCore's setValue leaves a step that does not move as it is only
    // when the knob names the step it stands on.
    if (colorStep.isMoving() || paramStep.isMoving() || knobStep (colorValue()) != colorStep.getValue()
        || knobStep (paramValue()) != paramStep.getValue())
        return false;
    const auto targets = gainTargets (colorStep.getValue(), bandMode);
    // -0.0 compares equal to 0.0, hence the separate sign test: silence times -0.0 would come out
    // as -0.0.
    const auto restsAt = [] (float g, float target) { return g == target && ! std::signbit (g) && std::isfinite (g); };
    return restsAt (dryGain, targets.dry) && restsAt (lowPassGain, targets.lowPass)
        && restsAt (highPassGain, targets.highPass) && lowPass.restsOnSilence() && highPass.restsOnSilence();
}

void ColorFxFilterZqm730QRB2::coreTakeSilence (int n) noexcept
{
    lowPass.takeSilence (n);
    highPass.takeSilence (n);
    if (fadingOut && gainsAtDry())
        fadingOut = false;
}

int ColorFxFilterZqm730QRB2::processCore (float* left, float* right, int n)
{
    reserveBuffers (n); // never grows here: the buffer size bounds n
    // Each filter needs its own copy, as the dry gain scales left and right in place.
    for (int i = 0; i < n; ++i)
    {
        lowLeft[(size_t) i] = highLeft[(size_t) i] = (double) left[i];
        lowRight[(size_t) i] = highRight[(size_t) i] = (double) right[i];
    }
    colorStep.setValue (knobStep (colorValue()));
    paramStep.setValue (knobStep (paramValue()));

    int offset = 0;
    while (offset < n)
    {
        // A segment ends where the next step is due, so one design and one set of gain targets
        // hold throughout it. With 64 samples left and steps due in 14 and 30, it is 14 long; the
        // minimum of 1 keeps the loop advancing.
        int segment = n - offset;
        for (auto* step : { &colorStep, &paramStep })
            if (step->isMoving())
                segment = std::min (segment, std::max (1, step->getSamplesToNextStep()));

        const auto targets = gainTargets (colorStep.getValue(), bandMode);
        double* lL = lowLeft.data() + offset;
        double* lR = lowRight.data() + offset;
        double* hL = highLeft.data() + offset;
        double* hR = highRight.data() + offset;
        lowPass.processDouble (lL, lR, lL, lR, segment);
        highPass.processDouble (hL, hR, hL, hR, segment);
        // Dry is scaled before the filtered signals are added, or they would be scaled by the dry
        // gain as well.
        glide (dryGain, targets.dry, gainStep, left + offset, right + offset, segment);
        glide (lowPassGain, targets.lowPass, gainStep, lL, lR, segment);
        glide (highPassGain, targets.highPass, gainStep, hL, hR, segment);
        for (int i = 0; i < segment; ++i)
        {
            left[offset + i] += (float) (lL[i] + hL[i]);
            right[offset + i] += (float) (lR[i] + hR[i]);
        }

        const int c0 = colorStep.getValue(), p0 = paramStep.getValue();
        colorStep.processSamples (segment);
        paramStep.processSamples (segment);
        if (c0 != colorStep.getValue() || p0 != paramStep.getValue())
            updateCoefficients();
        offset += segment;
    }
    if (fadingOut && gainsAtDry())
        fadingOut = false;
    return 0;
}

} // namespace vqxfrm
