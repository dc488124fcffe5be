#include "ColorFxEcho.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
int echoKnobStep (float v) noexcept
{
    return v > 0.0f ? (int) (std::min (v, 1.0f) * 255.0f) : 0;
}
} // namespace

ColorFxEcho::ColorFxEcho (int samplingRate, int bufferSizeIn)
    : EffectBase (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn), keepTail),
      coreA (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn)),
      coreB (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn)),
      colorStep (0, 255, kStepMs, (float) rateOrDefault (samplingRate))
{
    color.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    parameter.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&color);
    addParameter (&parameter);
    for (auto* core : { &coreA, &coreB })
    {
        core->setInOutGainEnabled (false);
        core->setStartStopDelayEnabled (false);
        core->setParameter (TapeEchoCore::delayTime, 100.0f);
        core->setParameter (TapeEchoCore::smoothingTime, kInputRampMs);
        core->setParameter (TapeEchoCore::feedbackGain, 0.7f);
        core->setParameter (TapeEchoCore::delayType, 1.0f);
    }
    const size_t n = (size_t) blockSizeOrDefault (bufferSizeIn);
    for (auto* v : { &aLeft, &aRight, &bLeft, &bRight })
        v->assign (n, 0.0f);
    for (auto* ramp : { &inputA, &inputB })
    {
        ramp->setSampleRate ((double) rateOrDefault (samplingRate));
        ramp->setValue (0.0f);
    }
}

ColorFxEcho::~ColorFxEcho() = default;

int ColorFxEcho::knobStep() const noexcept
{
    float c = 0.5f;
    color.getValue (&c);
    return echoKnobStep (c);
}

void ColorFxEcho::updateCores() noexcept
{
    const int c = colorStep.getValue();
    float delayA = 100.0f, gainA = 0.0f, delayB = 12.5f, gainB = 0.0f;
    if (c <= 123)
    {
        const float d = (float) (123 - c);
        delayA = d * 0.008130081f >= 0.2f ? d * 1.5243902f + 62.5f : 100.0f;
        gainA = d * 0.008130081f >= 0.3f ? 0.7f : d * 0.018970188f;
    }
    else if (c >= 132)
    {
        const float e = (float) (c - 132);
        delayB = e * 0.008130081f >= 0.2f ? e * -1.1432927f + 153.125f : 125.0f;
        gainB = e * 0.008130081f >= 0.3f ? 0.7f : e * 0.018970188f;
    }
    coreA.setParameter (TapeEchoCore::delayTime, delayA);
    coreB.setParameter (TapeEchoCore::delayTime, delayB);
    inputA.setTarget (gainA);
    inputB.setTarget (gainB);
}

int ColorFxEcho::processCore (float* left, float* right, int n)
{
    colorStep.setValue (knobStep());
    n = std::min (n, (int) aLeft.size());
    std::copy (left, left + n, aLeft.begin());
    std::copy (right, right + n, aRight.begin());
    std::copy (left, left + n, bLeft.begin());
    std::copy (right, right + n, bRight.begin());
    inputA.process (aLeft.data(), aRight.data(), aLeft.data(), aRight.data(), n);
    inputB.process (bLeft.data(), bRight.data(), bLeft.data(), bRight.data(), n);

    for (int done = 0; done < n;)
    {
        int piece = n - done;
        const bool bounded = colorStep.isMoving() && piece > colorStep.getSamplesToNextStep();
        if (bounded)
            piece = std::max (1, colorStep.getSamplesToNextStep());
        coreA.offset = coreB.offset = done;
        coreA.process (aLeft.data() + done, aRight.data() + done, piece);
        coreB.process (bLeft.data() + done, bRight.data() + done, piece);
        colorStep.processSamples (piece);
        if (bounded)
            updateCores();
        done += piece;
    }

    for (int i = 0; i < n; ++i)
    {
        left[i] += 0.7f * (aLeft[(size_t) i] + bLeft[(size_t) i]);
        right[i] += 0.7f * (aRight[(size_t) i] + bRight[(size_t) i]);
    }
    return 0;
}

int ColorFxEcho::onSamplingRateChanged (int newRate, int)
{
    coreA.setSamplingRate (newRate);
    coreB.setSamplingRate (newRate);
    if (newRate >= 0)
    {
        const int r = rateOrDefault (newRate);
        colorStep.setSampleRate ((float) r, 1.0f / (float) r);
        inputA.setSampleRate ((double) r);
        inputB.setSampleRate ((double) r);
    }
    return 0;
}

int ColorFxEcho::onBufferSizeChanged (int)
{
    coreA.setBufferSize (bufferSize);
    coreB.setBufferSize (bufferSize);
    for (auto* v : { &aLeft, &aRight, &bLeft, &bRight })
        v->assign ((size_t) bufferSize, 0.0f);
    return 0;
}

int ColorFxEcho::onActivate()
{
    colorStep.setValue (knobStep());
    colorStep.reset (knobStep());
    updateCores();
    coreA.activate (true, 1.0f);
    coreB.activate (true, 1.0f);
    return 0;
}

int ColorFxEcho::onDeactivate()
{
    coreA.deactivate (1.0f);
    coreB.deactivate (1.0f);
    return 0;
}

int ColorFxEcho::onTurnOn (float)
{
    coreA.turnOn (0.0f);
    coreB.turnOn (0.0f);
    return 0;
}

int ColorFxEcho::onTurnOff()
{
    coreA.turnOff();
    coreB.turnOff();
    return 0;
}

} // namespace vqxfrm
