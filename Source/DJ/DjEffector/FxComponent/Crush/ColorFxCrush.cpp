/*
 * Crushes the sound in three steps: masking low sample bits, holding samples in the crush core,
 * then high-pass filtering. Both knobs become steps from 0 to 255 that glide to their targets, and
 * translate turns a pair of steps into a hold time and a high-pass knob. Blocks are cut wherever a
 * step changes, so the core and the filter get fresh settings at that sample.
 */
#include "ColorFxCrush.h"

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/DJ/DjEffector/FxComponent/KnobStepBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vqxfrm
{

namespace
{
// High-pass cutoff in Hz per pair of knob steps.
constexpr float kHighPassTable[124] = {
    20,   21,   22,   23,   24,   25,   26,   27,   28,   30,   31,   32,   34,   35,   37,   38,   40,   42,
    44,   46,   48,   50,   52,   54,   57,   59,   62,   64,   67,   70,   73,   77,   80,   84,   87,   91,
    95,   99,   104,  108,  113,  118,  123,  129,  135,  141,  147,  153,  160,  167,  175,  182,  190,  199,
    208,  217,  226,  236,  247,  258,  269,  281,  294,  307,  320,  334,  349,  365,  381,  398,  415,  434,
    453,  473,  494,  516,  539,  563,  587,  613,  641,  669,  699,  730,  762,  796,  831,  868,  906,  946,
    988,  1032, 1078, 1125, 1175, 1227, 1281, 1338, 1398, 1459, 1524, 1592, 1662, 1736, 1812, 1893, 1977, 2064,
    2156, 2251, 2351, 2455, 2563, 2677, 2796, 2919, 3049, 3184, 3325, 3472, 3626, 3786, 3954, 4129
};

void maskSamples (float* samples, int n, std::uint32_t mask) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        // Copying through memcpy reads the float's bits without breaking the aliasing rules.
        std::memcpy (&bits, samples + i, sizeof bits);
        bits &= mask;
        std::memcpy (samples + i, &bits, sizeof bits);
    }
}
} // namespace

// Steps below 4 are fully dry. Above that the dry level falls as a square: step 63 gives w of
// about 0.5, so dry 0.25 and wet 0.75, and dry reaches 0 around step 126.
void ColorFxCrush::IfxHPF::calculateFilterSettings (int a, int, FilterSettings* out)
{
    if (a < 4)
    {
        *out = { 1.0f, 0.0f, 20.0f, 0.0f };
        return;
    }
    const float w = a < 130 ? std::max (1.0f - (float) a * 0.007936508f, 0.0f) : 0.0f;
    out->dryLevel = w * w;
    out->wetLevel = 1.0f - w * w;
    // Two steps share one entry, so step 130 reads entry 65. Steps 248 to 255 stay on the last
    // entry, 123, as half of them would run past the table.
    const int index = a <= 247 ? a / 2 : (a <= 255 ? 123 : 0);
    out->cutoffHz = kHighPassTable[index];
    float r = 1.0f - (float) (a - 3) * 0.003968254f;
    // Four squarings raise r to the 16th power, so the gain climbs steeply at first: about 0.08 at
    // step 4, nearing 1.3 at step 255.
    r *= r;
    r *= r;
    r *= r;
    r *= r;
    out->resonanceGain = 1.299829f - 1.299829f * r;
}

ColorFxCrush::ColorFxCrush (int rate, int frames)
    : ColorFx (rateOrDefault (rate), frames, "COLOR", "PARAM"),
      core (rateOrDefault (rate), frames),
      hpf (rateOrDefault (rate), frames),
      colorStep (0, 255, kStepMs, (float) rateOrDefault (rate)),
      paramStep (0, 255, kStepMs, (float) rateOrDefault (rate))
{
    // The list reads COLOR, PARAM, COLOR, PARAM.
    addParameter (&knob0);
    addParameter (&knob1);
    core.setInOutGainEnabled (false);
    core.setStartStopDelayEnabled (false);
    hpf.setCore (std::make_unique<FilterCore> (rateOrDefault (rate), frames, FilterCore::highPass));
    hpf.setStartStopDelayEnabled (false);
    hpf.setInOutGainEnabled (false);
    colorStep.reset (0);
    paramStep.reset (0);
}

// m runs from 0 to 2 with its centre between steps 127 and 128, and o is the longest hold that
// PARAM allows. Colour 0 with param 0 holds about 0.104 ms, and the hold shrinks towards 0 at the
// centre. Colour 255 with param 255 would give about 0.748 ms, so it is capped at 0.5, with the
// high-pass knob at about 1.
ColorFxCrush::KnobSettings ColorFxCrush::translate (int g, int l) noexcept
{
    const float m = (float) g * 0.007843138f;
    const float o = l < 128 ? 0.10416667f + 0.0030924479f * (float) l : 0.5f + 0.001953125f * (float) (l - 128);
    if (g > 127)
        return { std::min (o * (m - 1.0f), 0.5f), m - 1.0f };
    return { std::min (o - m * o, 0.5f), 0.0f };
}

std::uint32_t ColorFxCrush::bitMask (float holdMs, int p255) noexcept
{
    // Step 145 shifts by 1 and keeps 6 mantissa bits. From step 240 the shift is 7, giving
    // 0xFF800000: sign and exponent alone, so normal samples become signed powers of two.
    if (holdMs > 0.104166664f && p255 > 144)
        return 0xFFFF0000u << ((std::min (p255, 255) - 128) / 16);
    return 0xFFFFFFFFu;
}

float ColorFxCrush::colorValue() const noexcept
{
    float v = 0.0f;
    knob0.getValue (&v);
    return v;
}

float ColorFxCrush::paramValue() const noexcept
{
    float v = 0.0f;
    knob1.getValue (&v);
    return v;
}

int ColorFxCrush::onSamplingRateChanged (int newRate, int)
{
    core.setSamplingRate (newRate);
    hpf.setSamplingRate (newRate);
    if (newRate >= 0)
    {
        const float r = (float) (newRate == 0 ? 44100 : newRate);
        colorStep.setSampleRate (r, 1.0f / r);
        paramStep.setSampleRate (r, 1.0f / r);
    }
    return 0;
}

int ColorFxCrush::onBufferSizeChanged (int)
{
    core.setBufferSize (bufferSize);
    hpf.setBufferSize (bufferSize);
    return 0;
}

void ColorFxCrush::updateDryWetLevels()
{
    // From the centre upwards the levels come from the high-pass, which has its own dry share;
    // below it the output is fully wet.
    if (colorValue() >= 0.5f)
    {
        const auto levels = hpf.getDryWetLevels();
        dryLevel = levels.dry;
        wetLevel = levels.wet;
    }
    else
    {
        dryLevel = 0.0f;
        wetLevel = 1.0f;
    }
}

int ColorFxCrush::onActivate()
{
    // The steps jump straight to the knobs, and both parts get their parameters before they are
    // activated, so the effect does not start by gliding from old positions.
    colorStep.reset (knobStep (colorValue()));
    paramStep.reset (knobStep (paramValue()));
    const auto knobs = translate (colorStep.getValue(), paramStep.getValue());
    core.setParameter (0, knobs.holdMs);
    hpf.setParameter (0, knobs.hpfKnob);
    core.activate (true, 1.0f);
    hpf.activate (true, 1.0f);
    return 0;
}

int ColorFxCrush::onDeactivate()
{
    core.deactivate (1.0f);
    hpf.deactivate (1.0f);
    return 0;
}

int ColorFxCrush::onTurnOn (float offsetMs)
{
    core.turnOn (offsetMs);
    hpf.turnOn (offsetMs);
    return 0;
}

int ColorFxCrush::onTurnOff()
{
    core.turnOff();
    hpf.turnOff();
    return 0;
}

int ColorFxCrush::process (float* left, float* right, int n)
{
    // Unusable arguments go straight to the base class, before the knob steps are touched.
    if (left == nullptr || right == nullptr || n < 1)
        return ColorFx::process (left, right, n);
    colorStep.setValue (knobStep (colorValue()));
    paramStep.setValue (knobStep (paramValue()));
    // The qualified call reaches the base version; an unqualified one would come back into this
    // override and recurse.
    return processAtKnobSteps (left, right, n, { &colorStep, &paramStep },
                               [this] (float* l, float* r, int k) { return ColorFx::process (l, r, k); });
}

int ColorFxCrush::processCore (float* left, float* right, int n)
{
    // The mask uses the knob's target step, while the hold time and high-pass below follow the
    // gliding steps.
    const int p255 = knobStep (paramValue());
    colorStep.setValue (knobStep (colorValue()));
    paramStep.setValue (p255);

    // The mask follows the hold time set during the previous block.
    float h = 0.0f;
    core.getParameter (0, &h);
    if (const auto mask = bitMask (h, p255); mask != 0xFFFFFFFFu)
    {
        maskSamples (left, n, mask);
        maskSamples (right, n, mask);
    }

    while (n > 0)
    {
        int segment = n;
        for (auto* step : { &colorStep, &paramStep })
            if (step->isMoving())
                segment = std::min (segment, std::max (1, step->getSamplesToNextStep()));
        const auto knobs = translate (colorStep.getValue(), paramStep.getValue());
        core.setParameter (0, knobs.holdMs);
        hpf.setParameter (0, knobs.hpfKnob);
        core.process (left, right, segment);
        hpf.process (left, right, segment);
        // The steps advance after the audio, so each segment is rendered with the values it
        // started with.
        colorStep.processSamples (segment);
        paramStep.processSamples (segment);
        left += segment;
        right += segment;
        n -= segment;
    }
    // Comes last because, on the right side, the levels are read from the high-pass, whose knob
    // the loop has just set.
    updateDryWetLevels();
    return 0;
}

} // namespace vqxfrm
