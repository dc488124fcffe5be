#include "ColorFxJetPVW.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
constexpr float kShortestMs = 0.16666667f;
} // namespace

ColorFxJetPVW::ColorFxJetPVW (int samplingRate, int bufferSizeIn)
    : ColorFx (rateOrDefault (samplingRate), bufferSizeIn, "COLOR", "PARAM"),
      knob (0, 255, kStepMs, (float) rateOrDefault (samplingRate)),
      paramKnob (0, 255, kStepMs, (float) rateOrDefault (samplingRate)),
      core (rateOrDefault (samplingRate), bufferSizeIn)
{
    addParameter (&knob0);
    addParameter (&knob1);
    knob.reset (0);
    paramKnob.reset (0);
    core.setInOutGainEnabled (false);
    core.setStartStopDelayEnabled (false);
    core.setParameter (TapeEchoCore::delayTime, 2.6666667f);
    core.setParameter (TapeEchoCore::feedbackGain, 0.6f);
    core.setParameter (TapeEchoCore::smoothingTime, 0.29166666f);
    core.setParameter (TapeEchoCore::delayType, 2.0f);
}

ColorFxJetPVW::~ColorFxJetPVW() = default;

int ColorFxJetPVW::knobPosition (const LinearParameter& p) const noexcept
{
    float v = 0.0f;
    p.getValue (&v);
    return (int) (std::clamp (v, 0.0f, 1.0f) * 255.0f);
}

ColorFxJetPVW::Mapping ColorFxJetPVW::mappingOf (int a, int k) noexcept
{
    Mapping m;
    const float left = (float) (124 - a), right = (float) (a - 131);
    if (a <= 123)
    {
        m.delayMs = std::max (left * 0.13978495f + 2.6666667f, kShortestMs);
        m.smoothingMs = 2.9166667f;
        if (a <= 6)
            m.feedback = 0.3f;
        else if (a <= 24)
            m.feedback = left * -0.013157895f + 1.8526316f;
        else
            m.feedback = 0.55f;
        if (a >= 105)
        {
            m.dry = left * -0.015f + 1.0f;
            m.wet = left * 0.035f;
        }
        else
            m.dry = m.wet = 0.7f;
    }
    else if (a >= 132)
    {
        m.smoothingMs = 0.29166666f;
        m.delayMs = a <= 140 ? 2.6666667f : std::max (right * -0.0217391f + 2.8623185f, kShortestMs);
        if (a <= 193)
            m.feedback = 0.6f;
        else if (a <= 217)
            m.feedback = right * -0.012f + 1.3440001f;
        else
            m.feedback = 0.3f;
        if (a <= 150)
        {
            m.dry = right * -0.015f + 1.0f;
            m.wet = right * 0.035f;
        }
        else
            m.dry = m.wet = 0.7f;
    }
    if (k < 124)
        m.feedback *= (float) k * 0.008064516f;
    else if (k >= 132)
        m.feedback *= (float) k * 0.002688172f + 0.64784944f;
    return m;
}

void ColorFxJetPVW::updateCoreParameters() noexcept
{
    mapping = mappingOf (knob.getValue(), paramKnob.getValue());
    core.setParameter (TapeEchoCore::delayTime, mapping.delayMs);
    core.setParameter (TapeEchoCore::feedbackGain, mapping.feedback);
    core.setParameter (TapeEchoCore::smoothingTime, mapping.smoothingMs);
    updateDryWetLevels();
}

int ColorFxJetPVW::processCore (float* left, float* right, int n)
{
    knob.setValue (knobPosition (knob0));
    paramKnob.setValue (knobPosition (knob1));
    updateCoreParameters();
    while (n > 0)
    {
        int chunk = n;
        for (const auto* k : { &knob, &paramKnob })
            if (k->isMoving())
                chunk = std::min (chunk, std::max (1, k->getSamplesToNextStep()));
        updateCoreParameters();
        core.process (left, right, chunk);
        knob.processSamples (chunk);
        paramKnob.processSamples (chunk);
        left += chunk;
        right += chunk;
        n -= chunk;
    }
    return 0;
}

int ColorFxJetPVW::onSamplingRateChanged (int newRate, int)
{
    core.setSamplingRate (newRate);
    if (newRate >= 0)
    {
        const int r = rateOrDefault (newRate);
        knob.setSampleRate ((float) r, 1.0f / (float) r);
        paramKnob.setSampleRate ((float) r, 1.0f / (float) r);
    }
    return 0;
}

int ColorFxJetPVW::onBufferSizeChanged (int)
{
    core.setBufferSize (bufferSize);
    return 0;
}

int ColorFxJetPVW::onActivate()
{
    knob.reset (knobPosition (knob0));
    paramKnob.reset (knobPosition (knob1));
    updateCoreParameters();
    core.activate (true, 1.0f);
    return 0;
}

int ColorFxJetPVW::onDeactivate()
{
    core.deactivate (1.0f);
    return 0;
}

int ColorFxJetPVW::onTurnOn (float value)
{
    core.turnOn (value);
    return 0;
}

int ColorFxJetPVW::onTurnOff()
{
    core.turnOff();
    return 0;
}

} // namespace vqxfrm
