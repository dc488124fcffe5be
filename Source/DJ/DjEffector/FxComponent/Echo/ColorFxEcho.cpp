/*
 * Turns one knob into the input levels and delay times of two tape echoes. The knob position
 * becomes a whole step that colorStep glides towards, and processCore cuts its block where the
 * glide takes its next step, so that updateCores can set both cores again there. The cores work on
 * copies of the input that have first passed the inputA and inputB ramps. colorStep must be
 * current before updateCores runs, because the mapping reads the gliding step and not the knob.
 */
#include "ColorFxEcho.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
int echoKnobStep (float v) noexcept
{
    // Anything not above zero, NaN included, gives step 0, and the cap at 1 keeps the top at 255.
    // The centre, 0.5, gives 127.5 and is cut to 127, which lies in the band 124 to 131 where both
    // input gains stay 0.
    return v > 0.0f ? (int) (std::min (v, 1.0f) * 255.0f) : 0;
}
} // namespace

ColorFxEcho::ColorFxEcho (int samplingRate, int bufferSizeIn)
    : EffectBase (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn), keepTail),
      cores (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn)),
      colorStep (0, 255, kStepMs, (float) rateOrDefault (samplingRate))
{
    color.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    parameter.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&color);
    addParameter (&parameter);
    for (auto* core : { &cores.a, &cores.b })
    {
        core->setInOutGainEnabled (false);
        core->setStartStopDelayEnabled (false);
        core->setParameter (TapeEchoCore::delayTime, 100.0f);
        core->setParameter (TapeEchoCore::smoothingTime, kInputRampMs);
        core->setParameter (TapeEchoCore::feedbackGain, 0.7f);
        core->setParameter (TapeEchoCore::delayType, 1.0f);
    }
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
        // At d = 24 the delay is still 100 ms, at d = 25 it is about 100.6 ms, and at d = 123 it
        // reaches 250 ms. The gain below climbs to about 0.683 at d = 36 and holds at 0.7 from d =
        // 37.
        delayA = d * 0.008130081f >= 0.2f ? d * 1.5243902f + 62.5f : 100.0f;
        gainA = d * 0.008130081f >= 0.3f ? 0.7f : d * 0.018970188f;
    }
    else if (c >= 132)
    {
        const float e = (float) (c - 132);
        delayB = e * 0.008130081f >= 0.2f ? e * -1.1432927f + 153.125f : 125.0f;
        gainB = e * 0.008130081f >= 0.3f ? 0.7f : e * 0.018970188f;
    }
    cores.a.setParameter (TapeEchoCore::delayTime, delayA);
    cores.b.setParameter (TapeEchoCore::delayTime, delayB);
    inputA.setTarget (gainA);
    inputB.setTarget (gainB);
}

int ColorFxEcho::processCore (float* left, float* right, int n)
{
    colorStep.setValue (knobStep());
    n = cores.takeInput (left, right, n);
    // Both ramps cover the whole block before the loop, so a gain target that updateCores sets
    // inside the loop first shapes the next block.
    inputA.process (cores.aLeft.data(), cores.aRight.data(), cores.aLeft.data(), cores.aRight.data(), n);
    inputB.process (cores.bLeft.data(), cores.bRight.data(), cores.bLeft.data(), cores.bRight.data(), n);

    for (int done = 0; done < n;)
    {
        int piece = n - done;
        const bool bounded = colorStep.isMoving() && piece > colorStep.getSamplesToNextStep();
        if (bounded)
            piece = std::max (1, colorStep.getSamplesToNextStep());
        cores.process (done, piece);
        colorStep.processSamples (piece);
        if (bounded)
            updateCores();
        done += piece;
    }

    for (int i = 0; i < n; ++i)
    {
        left[i] += 0.7f * (cores.aLeft[(size_t) i] + cores.bLeft[(size_t) i]);
        right[i] += 0.7f * (cores.aRight[(size_t) i] + cores.bRight[(size_t) i]);
    }
    return 0;
}

int ColorFxEcho::onSamplingRateChanged (int newRate, int)
{
    cores.setSamplingRate (newRate);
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
    cores.setBufferSize (bufferSize);
    return 0;
}

int ColorFxEcho::onActivate()
{
    colorStep.setValue (knobStep());
    colorStep.reset (knobStep());
    // Delays are written before the cores are activated, because a tape core reads its parameters
    // in onActivate to place its delay.
    updateCores();
    cores.activate();
    return 0;
}

int ColorFxEcho::onDeactivate()
{
    cores.deactivate();
    return 0;
}

int ColorFxEcho::onTurnOn (float)
{
    cores.turnOn();
    return 0;
}

int ColorFxEcho::onTurnOff()
{
    cores.turnOff();
    return 0;
}

} // namespace vqxfrm
