/*
 * Shifts pitch by an amount taken from two stepped knobs: Color sets direction and depth,
 * Parameter the largest shift in semitones. process cuts the block at the Color steps, and
 * processCore advances both knobs, runs the shifter and recomputes its speed after each step.
 */
#include "ColorFxPitch.h"

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/DJ/DjEffector/FxComponent/KnobStepBlocks.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

ColorFxPitch::ColorFxPitch (int rate, int frames)
    : EffectBase (rateOrDefault (rate), blockSizeOrDefault (frames), cutTail),
      shifter (blockSizeOrDefault (frames), (double) rateOrDefault (rate))
{
    color.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    parameter.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&color);
    addParameter (&parameter);
    colorStep.reset (127);
    paramStep.reset (127);
}

float ColorFxPitch::rangeOf (int c) noexcept
{
    // Semitones run from 2 at step 0 through 12 at the centre to 24 at step 255.
    if (c <= 126)
        return (float) c * 0.07874016f + 2.0f;
    if (c <= 128)
        return 12.0f;
    return (float) (c - 128) * 0.09448819f + 12.0f;
}

float ColorFxPitch::amountOf (int x, float d, float held) noexcept
{
    // The result is playback speed minus 1. With d = 12, step 0 gives -0.5 (an octave down) and
    // step 255 gives 1 (an octave up). The amount reaches 0 at 124 and 131; between them the
    // former value is kept.
    float p = held;
    if (x < 125)
        p = ((float) x * 0.004032258f - 0.5f) * (2.0f - 2.0f * std::exp2 (-d / 12.0f));
    else if (x > 130)
        p = (std::exp2 (d / 12.0f) * 0.008064516f - 0.008064516f) * (float) (x - 131);
    return std::clamp (p, -2.0f, 3.0f);
}

void ColorFxPitch::updateDryWetLevels()
{
    // The dry range includes 124 and 131, where the amount is 0, so the switch to wet happens
    // where the shift is smallest.
    const int a = colorStep.getValue();
    const bool centre = a >= 124 && a <= 131;
    dryLevel = centre ? 1.0f : 0.0f;
    wetLevel = centre ? 0.0f : 1.0f;
}

void ColorFxPitch::setTargets() noexcept
{
    float c = 0.5f, p = 0.5f;
    color.getValue (&c);
    parameter.getValue (&p);
    colorStep.setValue (ColorFxPitch::stepOf (c));
    paramStep.setValue (ColorFxPitch::stepOf (p));
}

int ColorFxPitch::process (float* left, float* right, int n)
{
    if (left == nullptr || right == nullptr || n < 1)
        return EffectBase::process (left, right, n);
    setTargets();
    // Only Color cuts the block here, since the dry/wet levels depend on it alone; processCore
    // handles the Parameter steps itself.
    return processAtKnobSteps (left, right, n, { &colorStep },
                               [this] (float* l, float* r, int k) { return EffectBase::process (l, r, k); });
}

int ColorFxPitch::processCore (float* left, float* right, int n)
{
    setTargets();
    while (colorStep.isMoving() || paramStep.isMoving())
    {
        // Starts one past the block, so the loop ends when no moving knob steps within the samples
        // left.
        int step = n + 1;
        for (const auto* s : { &colorStep, &paramStep })
            if (s->isMoving())
                step = std::min (step, std::max (1, s->getSamplesToNextStep()));
        if (n < step)
            break;
        colorStep.processSamples (step);
        paramStep.processSamples (step);
        shifter.process (left, right, step);
        updateDryWetLevels();
        // Set after the shifter has run, so the new amount applies from the next piece on.
        shifter.targetSpeed = amountOf (colorStep.getValue(), rangeOf (paramStep.getValue()), shifter.targetSpeed);
        left += step;
        right += step;
        n -= step;
    }
    if (n > 0)
    {
        colorStep.processSamples (n);
        paramStep.processSamples (n);
        shifter.process (left, right, n);
    }
    return 0;
}

int ColorFxPitch::onSamplingRateChanged (int newRate, int)
{
    shifter.prepare (bufferSize, (double) rateOrDefault (newRate));
    return 0;
}

int ColorFxPitch::onBufferSizeChanged (int)
{
    shifter.prepare (bufferSize, (double) samplingRate);
    return 0;
}

} // namespace vqxfrm
