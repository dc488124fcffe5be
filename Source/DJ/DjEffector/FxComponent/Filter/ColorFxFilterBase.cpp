/*
 * Filters audio with a core whose settings follow two gliding knob steps. process sets the glide
 * targets and cuts the block at step changes, so the base class applies fresh dry and wet levels
 * to each piece; processCore then has the subclass translate the current steps, runs the core and
 * advances the glides. A full sweep of 255 steps takes about 170 ms. Without a core the audio
 * passes through processCore unfiltered.
 */
#include "ColorFxFilterBase.h"

#include "Source/DJ/DjEffector/FxComponent/KnobStepBlocks.h"

#include <algorithm>

namespace vqxfrm
{

int knobStep (float value) noexcept
{
    // Written as a negated comparison so that NaN also gives step 0. Above that the product is
    // truncated: 0.5 gives 127.
    if (! (value > 0.0f))
        return 0;
    return (int) (std::min (value, 1.0f) * 255.0f);
}

ColorFxFilterBase::ColorFxFilterBase (int rate, int frames)
    : EffectBase (rate < 1 ? 44100 : rate, frames, cutTail),
      cutoffStep (0, 255, kStepMs, (float) (rate < 1 ? 44100 : rate)),
      resonanceStep (0, 255, kStepMs, (float) (rate < 1 ? 44100 : rate))
{
    cutoff.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    resonance.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    addParameter (&cutoff);
    addParameter (&resonance);
    cutoffStep.reset (0);
    resonanceStep.reset (0);
    // The level ramps last exactly one step, so each ramp ends as the next step sets a new target.
    gain.levelRampMs = kStepMs;
    gain.dry.setRampTime (kStepMs);
    gain.wet.setRampTime (kStepMs);
}

void ColorFxFilterBase::setCore (std::unique_ptr<FilterCore> newCore)
{
    core = std::move (newCore);
    if (core != nullptr)
    {
        core->setInOutGainEnabled (false);
        core->setStartStopDelayEnabled (false);
    }
}

int ColorFxFilterBase::onSamplingRateChanged (int newRate, int)
{
    if (core != nullptr)
        core->setSamplingRate (newRate);
    if (newRate >= 0)
    {
        const float r = (float) (newRate == 0 ? 44100 : newRate);
        cutoffStep.setSampleRate (r, 1.0f / r);
        resonanceStep.setSampleRate (r, 1.0f / r);
    }
    return 0;
}

int ColorFxFilterBase::onBufferSizeChanged (int)
{
    if (core != nullptr)
        core->setBufferSize (bufferSize);
    return 0;
}

void ColorFxFilterBase::updateDryWetLevels()
{
    dryLevel = settings.dryLevel;
    wetLevel = settings.wetLevel;
}

void ColorFxFilterBase::applySteps() noexcept
{
    calculateFilterSettings (cutoffStep.getValue(), resonanceStep.getValue(), &settings);
    updateDryWetLevels();
    if (core != nullptr)
    {
        core->setParameter (0, settings.cutoffHz);
        core->setParameter (1, settings.resonanceGain);
    }
}

int ColorFxFilterBase::onActivate()
{
    float c = 0.0f, q = 0.0f;
    cutoff.getValue (&c);
    resonance.getValue (&q);
    // Jumps to the knob positions instead of gliding from old ones, and applies them before the
    // core is activated.
    cutoffStep.reset (knobStep (c));
    resonanceStep.reset (knobStep (q));
    applySteps();
    if (core != nullptr)
        core->activate (true, 1.0f);
    return 0;
}

void ColorFxFilterBase::followKnobs() noexcept
{
    float c = 0.0f, q = 0.0f;
    cutoff.getValue (&c);
    resonance.getValue (&q);
    cutoffStep.setValue (knobStep (c));
    resonanceStep.setValue (knobStep (q));
}

int ColorFxFilterBase::process (float* left, float* right, int n)
{
    if (left == nullptr || right == nullptr || n < 1)
        return EffectBase::process (left, right, n);
    followKnobs();
    return processAtKnobSteps (left, right, n, { &cutoffStep, &resonanceStep },
                               [this] (float* l, float* r, int k) { return EffectBase::process (l, r, k); });
}

int ColorFxFilterBase::processCore (float* left, float* right, int n)
{
    followKnobs();
    while (n > 0)
    {
        int segment = n;
        for (auto* step : { &cutoffStep, &resonanceStep })
            if (step->isMoving())
                segment = std::min (segment, std::max (1, step->getSamplesToNextStep()));
        applySteps();
        if (core != nullptr)
            core->process (left, right, segment);
        cutoffStep.processSamples (segment);
        resonanceStep.processSamples (segment);
        left += segment;
        right += segment;
        n -= segment;
    }
    return 0;
}

void ColorFxFilterBase::applyPadFilterLaw (const PadFilterLaw& law, int a, int b, FilterSettings* out) noexcept
{
    if (a < 4)
    {
        *out = law.resting;
        return;
    }
    if (a <= 37)
    {
        // The factor is 1/34: step 4 gives 0, step 21 gives 0.5 and step 37 about 0.97, so step 38
        // completes the fade.
        const float e = std::min ((float) (a - 4) * 0.029411765f, 1.0f);
        out->dryLevel = 1.0f - e;
        out->wetLevel = e;
    }
    else
    {
        out->dryLevel = 0.0f;
        out->wetLevel = 1.0f;
    }
    // Steps 248 to 255 share the last entry, 123; halving them would read past the table's end.
    const int index = a <= 247 ? a / 2 : (a <= 255 ? 123 : 0);
    out->cutoffHz = law.cutoffs[index];

    const float u = (float) (255 - b);
    const float v = u * 0.003921569f;
    // Only two of the three factors are scaled to 0..1, so at RESONANCE step 0 the top is lowered
    // by 255 times the depth, and at 255 by nothing.
    const float g = law.resonanceTop - law.resonanceDepth * u * v * v;
    float w = 1.0f - (float) (law.resonanceFadesAtTop ? 255 - a : a - 3) * 0.003968254f;
    // Four squarings give the 16th power, which confines the fade to one end. When fading at the
    // top, step 255 has w = 1 and no resonance, while step 129 has 0.5 to the 16th, about
    // 0.000015, and keeps practically all of it.
    w *= w;
    w *= w;
    w *= w;
    w *= w;
    out->resonanceGain = g * (1.0f - w);
}

} // namespace vqxfrm
