#include "ColorFxGateComp.h"

#include "Source/DJ/DjEffector/FxComponent/KnobStepBlocks.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
int filterRate (int rate) noexcept
{
    return std::max (rate, 10);
}

int stepOf (float value) noexcept
{
    if (! (value > 0.0f))
        return 0;
    return (int) (std::min (value, 1.0f) * 255.0f);
}

void retune (IirFilter& filter, int rate) noexcept
{
    filter.cutoff = ColorFxGateComp::kCrossoverHz;
    filter.setSampleRate (filterRate (rate));
    filter.cutoff = std::clamp (ColorFxGateComp::kCrossoverHz, 5.0f, filter.nyquist);
    filter.calculateCoefficients();
}
} // namespace

ColorFxGateComp::ColorFxGateComp (int rate, int frames, const EnvelopeGenerator* lowEnvelope,
                                  const EnvelopeGenerator* highEnvelope)
    : EffectBase (rate, frames, cutTail),
      colorSteps (0, 255, kStepMs, 44100.0f),
      paramSteps (0, 255, kStepMs, 44100.0f),
      highComp (lowEnvelope != nullptr && highEnvelope != nullptr ? highEnvelope : nullptr),
      lowComp (lowEnvelope != nullptr && highEnvelope != nullptr ? lowEnvelope : nullptr),
      highGate (lowEnvelope != nullptr && highEnvelope != nullptr ? highEnvelope : nullptr),
      lowGate (lowEnvelope != nullptr && highEnvelope != nullptr ? lowEnvelope : nullptr),
      lowPassA (filterRate (rate), kCrossoverHz), lowPassB (filterRate (rate), kCrossoverHz),
      highPassA (filterRate (rate), kCrossoverHz), highPassB (filterRate (rate), kCrossoverHz),
      lowBandExtraLowPass (filterRate (rate), kCrossoverHz)
{
    for (IirFilter* f : { (IirFilter*) &lowPassA, (IirFilter*) &lowPassB, (IirFilter*) &highPassA,
                          (IirFilter*) &highPassB, (IirFilter*) &lowBandExtraLowPass })
        retune (*f, rate);
    const size_t n = (size_t) std::max (frames, 0);
    for (auto* band : { &highLeft, &highRight, &lowLeft, &lowRight, &fadeHighLeft, &fadeHighRight, &fadeLowLeft,
                        &fadeLowRight })
        band->assign (n, 0.0f);
    for (EffectBase* c : { (EffectBase*) &highComp, (EffectBase*) &lowComp, (EffectBase*) &highGate,
                           (EffectBase*) &lowGate })
    {
        c->setInOutGainEnabled (false);
        c->setStartStopDelayEnabled (false);
        // The cores are built at 44100 Hz and 512 frames: they take this
        // effect's rate and size now, not only at its next change.
        c->setSamplingRate (getSamplingRate());
        if (frames > 0)
            c->setBufferSize (frames);
    }
    // The knob steps are built for 44100 Hz: at another rate they take it
    // now, as the cores do, so a step lasts 0.67 ms whatever the rate.
    if (rate > 0 && rate != 44100)
    {
        colorSteps.setSampleRate ((float) rate, 1.0f / (float) rate);
        paramSteps.setSampleRate ((float) rate, 1.0f / (float) rate);
    }
    colorSteps.reset (127);
    paramSteps.reset (127);
    color.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    parameter.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    addParameter (&color);
    addParameter (&parameter);
}

EffectBase& ColorFxGateComp::core (bool highBand, bool compressorCore) noexcept
{
    if (compressorCore)
        return highBand ? (EffectBase&) highComp : (EffectBase&) lowComp;
    return highBand ? (EffectBase&) highGate : (EffectBase&) lowGate;
}

int ColorFxGateComp::onSamplingRateChanged (int newRate, int)
{
    if (newRate >= 0)
    {
        const float r = (float) (newRate == 0 ? 44100 : newRate);
        colorSteps.setSampleRate (r, 1.0f / r);
        paramSteps.setSampleRate (r, 1.0f / r);
    }
    for (IirFilter* f : { (IirFilter*) &lowPassA, (IirFilter*) &lowPassB, (IirFilter*) &highPassA,
                          (IirFilter*) &highPassB, (IirFilter*) &lowBandExtraLowPass })
        retune (*f, newRate);
    for (EffectBase* c : { (EffectBase*) &highComp, (EffectBase*) &lowComp, (EffectBase*) &highGate,
                           (EffectBase*) &lowGate })
        c->setSamplingRate (newRate);
    highPassA.clearState();
    lowPassA.clearState();
    lowBandExtraLowPass.clearState();
    return 0;
}

int ColorFxGateComp::onBufferSizeChanged (int)
{
    for (auto* band : { &highLeft, &highRight, &lowLeft, &lowRight, &fadeHighLeft, &fadeHighRight, &fadeLowLeft,
                        &fadeLowRight })
        band->assign ((size_t) bufferSize, 0.0f);
    for (EffectBase* c : { (EffectBase*) &highComp, (EffectBase*) &lowComp, (EffectBase*) &highGate,
                           (EffectBase*) &lowGate })
        c->setBufferSize (bufferSize);
    highPassA.clearState();
    lowPassA.clearState();
    lowBandExtraLowPass.clearState();
    return 0;
}

void ColorFxGateComp::levelsOf (int x, float& dry, float& wet) noexcept
{
    colourKnobDryWet (x, dry, wet);
}

void ColorFxGateComp::updateDryWetLevels()
{
    levelsOf (colorValue, dryLevel, wetLevel);
}

void ColorFxGateComp::updateSettings() noexcept
{
    updateDryWetLevels();
    colorValue = colorSteps.getValue();
    paramValue = paramSteps.getValue();
    const int x = colorValue;
    const float f = (float) paramValue;

    const auto setGates = [this] (float thrLow, float thrHigh, float releaseLow, float releaseHigh) {
        lowGate.setParameter (0, thrLow);
        highGate.setParameter (0, thrHigh);
        lowGate.setParameter (1, 1.0f);
        highGate.setParameter (1, 1.0f);
        lowGate.setParameter (2, 0.99983388f);
        highGate.setParameter (2, 0.99983388f);
        lowGate.setParameter (3, 0.0012215404f);
        highGate.setParameter (3, 1.0f);
        lowGate.setParameter (4, releaseLow);
        highGate.setParameter (4, releaseHigh);
    };
    const auto setComps = [this] (float thrLow, float thrHigh, float ratio, float trim) {
        lowComp.setParameter (0, thrLow);
        highComp.setParameter (0, thrHigh);
        lowComp.setParameter (4, ratio);
        highComp.setParameter (4, ratio);
        lowComp.setParameter (1, 1.0f);
        highComp.setParameter (1, 1.0f);
        lowComp.setParameter (2, 0.99919206f);
        highComp.setParameter (2, 0.99932432f);
        lowComp.setParameter (3, trim);
        highComp.setParameter (3, trim);
    };

    if (x <= 107)
    {
        mode = gate;
        const float h = std::max (1.0f - 0.009345794f * (float) x, 0.0f);
        const float l = (0.28f + 0.0056470595f * f) * (1.0f - (1.0f - h) * (1.0f - h));
        float wLow, wHigh;
        if (paramValue < 128)
            wLow = wHigh = 0.28f + 0.0056692916f * f;
        else
        {
            wLow = 0.28f + 0.011338583f * (f - 128.0f);
            wHigh = 1.0f + 0.023622047f * (f - 128.0f);
        }
        setGates (0.24f + 0.36f * l, 0.33f + 0.2325f * l, 0.9999169f - 0.0013564607f * h * h * wLow,
                  0.9999169f - 0.00032808396f * h * h * wHigh);
    }
    else if (x <= 123)
    {
        mode = gate;
        setGates (0.24f, 0.33f, 0.9999169f, 0.9999169f);
    }
    else if (x <= 131)
    {
        mode = off;
    }
    else if (x <= 147)
    {
        mode = compressor;
        setComps (0.5465348f, 0.43339866f, 0.15f, 1.0f);
    }
    else
    {
        mode = compressor;
        const float g = std::min ((float) (x - 148) * 0.009345794f, 1.0f);
        const float h = (1.0f - g) * (1.0f - g) * (1.0f - g) * f * 0.007843138f;
        setComps (0.13511676f + 0.411418f * h, 0.10714675f + 0.32625192f * h, 0.15f + 0.45f * g + 0.0015686275f * f,
                  1.0f + 2.0f * g + 0.002149545f * f);
    }
}

int ColorFxGateComp::onActivate()
{
    for (IirFilter* filter : { (IirFilter*) &lowPassA, (IirFilter*) &lowPassB, (IirFilter*) &highPassA,
                               (IirFilter*) &highPassB, (IirFilter*) &lowBandExtraLowPass })
        filter->clearState();
    float c = 0.5f, p = 0.0f;
    color.getValue (&c);
    parameter.getValue (&p);
    colorSteps.reset (stepOf (c));
    paramSteps.reset (stepOf (p));
    updateSettings();
    fadeRemaining = 0;
    return 0;
}

int ColorFxGateComp::modeFadeLength() const noexcept
{
    return std::max (1, (int) (kModeFadeMs * 0.001f * (float) getSamplingRate()));
}

void ColorFxGateComp::processMode (int bandMode, float* hL, float* hR, float* lL, float* lR, int n) noexcept
{
    if (bandMode == compressor)
    {
        highComp.process (hL, hR, n);
        lowComp.process (lL, lR, n);
        lowBandExtraLowPass.processInPlace (lL, lR, n);
    }
    else if (bandMode == gate)
    {
        highGate.process (hL, hR, n);
        lowGate.process (lL, lR, n);
    }
}

void ColorFxGateComp::processBands (int offset, int n) noexcept
{
    float* hL = highLeft.data() + offset;
    float* hR = highRight.data() + offset;
    float* lL = lowLeft.data() + offset;
    float* lR = lowRight.data() + offset;
    // A shared side chain covers the whole block: the cores read it from
    // this sub-block's offset.
    for (SideChainCore* c : { (SideChainCore*) &highComp, (SideChainCore*) &lowComp, (SideChainCore*) &highGate,
                              (SideChainCore*) &lowGate })
        c->setEnvelopeOffset (offset);
    if (fadeRemaining <= 0)
    {
        processMode (mode, hL, hR, lL, lR, n);
        return;
    }
    float* fade[4] = { fadeHighLeft.data() + offset, fadeHighRight.data() + offset, fadeLowLeft.data() + offset,
                       fadeLowRight.data() + offset };
    float* bands[4] = { hL, hR, lL, lR };
    for (int b = 0; b < 4; ++b)
        std::copy (bands[b], bands[b] + n, fade[b]);
    processMode (fadeFromMode, fade[0], fade[1], fade[2], fade[3], n);
    processMode (mode, hL, hR, lL, lR, n);
    const float length = (float) modeFadeLength();
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < n; ++i)
        {
            const float old = std::clamp ((float) (fadeRemaining - i) / length, 0.0f, 1.0f);
            bands[b][i] += old * (fade[b][i] - bands[b][i]);
        }
    fadeRemaining = std::max (0, fadeRemaining - n);
}

int ColorFxGateComp::process (float* left, float* right, int n)
{
    if (left == nullptr || right == nullptr || n < 1)
        return EffectBase::process (left, right, n);
    float c = 0.5f, p = 0.0f;
    color.getValue (&c);
    parameter.getValue (&p);
    colorSteps.setValue (stepOf (c));
    paramSteps.setValue (stepOf (p));
    return processAtKnobSteps (left, right, n, { &colorSteps, &paramSteps },
                               [this] (float* l, float* r, int k) { return EffectBase::process (l, r, k); });
}

int ColorFxGateComp::processCore (float* left, float* right, int n)
{
    float c = 0.5f, p = 0.0f;
    color.getValue (&c);
    parameter.getValue (&p);
    colorSteps.setValue (stepOf (c));
    paramSteps.setValue (stepOf (p));

    highPassA.process (left, right, highLeft.data(), highRight.data(), n);
    highPassB.processInPlace (highLeft.data(), highRight.data(), n);
    lowPassA.process (left, right, lowLeft.data(), lowRight.data(), n);
    lowPassB.processInPlace (lowLeft.data(), lowRight.data(), n);

    int offset = 0;
    while (offset < n)
    {
        int sub = n - offset;
        bool atStep = false;
        for (auto* step : { &colorSteps, &paramSteps })
            if (step->isMoving())
            {
                const int s = std::max (1, step->getSamplesToNextStep());
                if (s <= sub)
                {
                    sub = s;
                    atStep = true;
                }
            }
        colorSteps.processSamples (sub);
        paramSteps.processSamples (sub);
        processBands (offset, sub);
        if (atStep)
        {
            const int before = mode;
            updateSettings();
            if (mode != before)
            {
                fadeFromMode = before;
                fadeRemaining = modeFadeLength();
            }
        }
        offset += sub;
    }
    for (int i = 0; i < n; ++i)
    {
        left[i] = lowLeft[(size_t) i] + highLeft[(size_t) i];
        right[i] = lowRight[(size_t) i] + highRight[(size_t) i];
    }
    return 0;
}

} // namespace vqxfrm
