/*
 * Turns two knobs into settings for a pair of filtered echo cores and mixes their outputs. Each
 * block, processCore gives the knob positions to colorStep and paramStep as targets from 0 to 255,
 * then renders in pieces cut where either one is due to move, with updateCores between them.
 * settingsOf maps the two steps to delay, feedback and input volume, while cores holds the running
 * echoes and the buffers they are mixed from.
 */
#include "ColorFxDubEcho.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

ColorFxDubEcho::ColorFxDubEcho (int samplingRate, int bufferSizeIn)
    : EffectBase (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn), keepTail),
      cores (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn)),
      colorStep (0, 255, kStepMs, (float) rateOrDefault (samplingRate)),
      paramStep (0, 255, kStepMs, (float) rateOrDefault (samplingRate))
{
    color.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    parameter.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&color);
    addParameter (&parameter);
    for (auto* core : { &cores.a, &cores.b })
    {
        core->setInOutGainEnabled (false);
        core->setStartStopDelayEnabled (false);
    }
    cores.a.setParameter (DubEchoCore::preFilterType, 0.0f);
    cores.a.setParameter (DubEchoCore::preFilterCutoff, 1375.0f);
    cores.a.setParameter (DubEchoCore::postFilterType, 3.0f);
    cores.b.setParameter (DubEchoCore::preFilterType, 2.0f);
    cores.b.setParameter (DubEchoCore::postFilterType, 1.0f);
    cores.b.setParameter (DubEchoCore::preFilterCutoff, 2500.0f);
    cores.b.setParameter (DubEchoCore::postFilterCutoff, 12000.0f);
}

ColorFxDubEcho::~ColorFxDubEcho() = default;

int ColorFxDubEcho::knob (const LinearParameter& p) const noexcept
{
    float v = 0.5f;
    p.getValue (&v);
    // The cast truncates, so 0.5 gives 127, inside the centre band of 116 to 138; 0 and below give
    // 0, 1 and above give 255.
    return v > 0.0f ? (int) (std::min (v, 1.0f) * 255.0f) : 0;
}

void ColorFxDubEcho::settingsOf (int c, int p, CoreSettings& a, CoreSettings& b) noexcept
{
    float fA, fB, g = 1.0f, k = 1.0f;
    // Base feedback has three zones of p: for core A it climbs to 0.8625 at 115, rests at 0.87 up
    // to 139, then rises to 0.99 at 255.
    if (p <= 115)
    {
        fA = (float) p * 0.0075f;
        fB = (float) p * 0.007586207f;
    }
    else if (p <= 139)
    {
        fA = 0.87f;
        fB = 0.88f;
    }
    else
    {
        fA = 0.87f + (float) (p - 139) * 0.0010344827f;
        fB = 0.88f + (float) (p - 139) * 0.00094827585f;
        // Fades out the feedback that an outer colour adds, which keeps the sum below
        // DubEchoCore's limit of 0.993: at p 255 core A gets 0.99 + 0, where the full extra 0.08
        // would make 1.07.
        g = (float) (255 - p) * 0.00862069f;
        // Applies to the centre settings only; at p 255 they get 0.98 * 0.99 = 0.97.
        k = 0.98f + (float) (255 - p) * 0.00017241378f;
    }
    // 0.00862069 is 1 / 116, so t falls from 1 at c 0 to 0.0086 at c 115; u counts the steps above
    // 139, up to 116.
    const float t = (float) (116 - c) * 0.00862069f;
    const float u = (float) (c - 139);
    a = { 55.0f, k * fA, 0.0f };
    b = { 55.0f, k * fB, 0.0f };
    if (c <= 115)
    {
        // The delay leaves 55 ms without a jump at t 0.2 and reaches 0.8 * 167.5 + 55 = 189 ms at
        // t 1.
        if (t >= 0.2f)
            a = { (t - 0.2f) * 167.5f + 55.0f, fA + g * (t - 0.2f) * 0.1f, 0.0f };
        else
            a = { 55.0f, 0.87f, 0.0f };
        // The input opens over the first 0.3 of the travel: c 101 gives 15 * 0.0287 = 0.43, and
        // the ramp meets 1 at t 0.3.
        a.inputVolume = t >= 0.3f ? 1.0f : (float) (116 - c) * 0.028735632f;
    }
    else if (c >= 139)
    {
        // Core B also starts at 55 ms, as 23.2 * 1.0237 + 31.25 = 55, and ends at 150 ms for u
        // 116.
        if (u * 0.00862069f >= 0.2f)
            b = { u * 1.0237069f + 31.25f, fB + g * u * 0.00086206896f, 0.0f };
        else
            b = { 55.0f, fB, 0.0f };
        b.inputVolume = u * 0.00862069f >= 0.3f ? 1.0f : u * 0.028735632f;
    }
}

void ColorFxDubEcho::updateCores() noexcept
{
    const int c = colorStep.getValue();
    CoreSettings a {}, b {};
    settingsOf (c, paramStep.getValue(), a, b);
    auto apply = [] (DubEchoCore& core, const CoreSettings& s)
    {
        core.setParameter (DubEchoCore::delayTime, s.delayMs);
        core.setParameter (DubEchoCore::feedBack, s.feedBack);
        core.setParameter (DubEchoCore::inputVolume, s.inputVolume);
    };
    // The core of the other side keeps its settings: the knob always passes
    // the centre, where both are set.
    if (c <= 138)
        apply (cores.a, a);
    if (c >= 116)
        apply (cores.b, b);
}

int ColorFxDubEcho::processCore (float* left, float* right, int n)
{
    colorStep.setValue (knob (color));
    paramStep.setValue (knob (parameter));
    n = cores.takeInput (left, right, n);

    for (int done = 0; done < n;)
    {
        int piece = n - done;
        bool bounded = false;
        // The nearer step wins: with 128 frames left and steps due in 30 and 20 frames, the piece
        // is cut to 20.
        for (const auto* s : { &colorStep, &paramStep })
            if (s->isMoving() && s->getSamplesToNextStep() < piece)
            {
                // At least one frame, since a piece of 0 would leave done where it is and the loop
                // would not end.
                piece = std::max (1, s->getSamplesToNextStep());
                bounded = true;
            }
        cores.process (done, piece);
        colorStep.processSamples (piece);
        paramStep.processSamples (piece);
        if (bounded)
            updateCores();
        done += piece;
    }

    for (int i = 0; i < n; ++i)
    {
        // Only the echoes are written back; the track itself comes in through the dry level of 1
        // from updateDryWetLevels.
        left[i] = cores.bLeft[(size_t) i] + 0.7f * cores.aLeft[(size_t) i];
        right[i] = cores.bRight[(size_t) i] + 0.7f * cores.aRight[(size_t) i];
    }
    return 0;
}

int ColorFxDubEcho::onSamplingRateChanged (int newRate, int)
{
    cores.setSamplingRate (newRate);
    if (newRate >= 0)
    {
        const int r = rateOrDefault (newRate);
        colorStep.setSampleRate ((float) r, 1.0f / (float) r);
        paramStep.setSampleRate ((float) r, 1.0f / (float) r);
    }
    return 0;
}

int ColorFxDubEcho::onBufferSizeChanged (int)
{
    cores.setBufferSize (bufferSize);
    return 0;
}

int ColorFxDubEcho::onActivate()
{
    colorStep.setValue (knob (color));
    colorStep.reset (knob (color));
    paramStep.setValue (knob (parameter));
    paramStep.reset (knob (parameter));
    // Follows the reset of both steps and precedes the cores' activation, because DubEchoCore
    // reads its parameters in onActivate.
    updateCores();
    cores.activate();
    return 0;
}

int ColorFxDubEcho::onDeactivate()
{
    cores.deactivate();
    return 0;
}

int ColorFxDubEcho::onTurnOn (float)
{
    cores.turnOn();
    return 0;
}

int ColorFxDubEcho::onTurnOff()
{
    cores.turnOff();
    return 0;
}

} // namespace vqxfrm
