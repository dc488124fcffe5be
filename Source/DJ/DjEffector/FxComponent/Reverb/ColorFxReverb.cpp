/*
 * Adds a reverb to the unchanged input, steered by one knob. The knob is smoothed as a step of
 * 0..255, and each step sets the core's room and time targets and opens or closes the reverb's
 * input. The object is also the core's listener: while gliding, the core calls back here to have
 * the comb voicing rewritten, then copies it.
 */
#include "ColorFxReverb.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

ColorFxReverb::ColorFxReverb (int samplingRate, int bufferSizeIn)
    : EffectBase (rateOrDefault (samplingRate), bufferSizeIn, keepTail),
      colorSteps (0, 255, kStepMs, (float) rateOrDefault (samplingRate)),
      core (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn), *this)
{
    colorKnob.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    paramKnob.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&colorKnob);
    addParameter (&paramKnob);
    gain.levelRampMs = ColorFx::kLevelRampMs;
    gain.dry.setRampTime (ColorFx::kLevelRampMs);
    gain.wet.setRampTime (ColorFx::kLevelRampMs);
    colorSteps.reset (127);
    wetInputGain.setSampleRate ((double) rateOrDefault (samplingRate));
    wetInputGain.setValue (0.0f);
    dryLeft.assign ((size_t) blockSizeOrDefault (bufferSizeIn), 0.0f);
    dryRight.assign ((size_t) blockSizeOrDefault (bufferSizeIn), 0.0f);

    // Room size 10, reverb time 500 ms.
    fillFixedParameters();
    ReverbCore::standardCombVoicing (10.0f, comb);
    for (int i = 0; i < 10; ++i)
        comb.gain[i] = std::exp (-3.0f * comb.delayMs[i] / 500.0f);
    stepTimeMs = 3.3333333f;
    // The core takes copies of the fixed and comb voicing and the step time, so they have to be
    // filled in before this call.
    core.updateFixedParameters();
    updateDryWetLevels();
}

ColorFxReverb::~ColorFxReverb() = default;

void ColorFxReverb::onPitchChanged (int, int, float) {}

// A trip of d ms gets e^(-3d/T): 50 ms at T = 500 gives 0.741, and ten trips reach e^-3. The
// target is used at once, so the core needs a single step for a time change.
void ColorFxReverb::onReverbTimeChanged (float, float target, float)
{
    for (int i = 0; i < 10; ++i)
        comb.gain[i] = std::exp (-3.0f * comb.delayMs[i] / target);
}

// New delays need new gains to keep the decay time, here the time the core has reached, not the
// one it is heading for.
void ColorFxReverb::onRoomSizeChanged (float current, float, float)
{
    ReverbCore::standardCombVoicing (current, comb);
    const float time = core.getCurrentTime();
    for (int i = 0; i < 10; ++i)
        comb.gain[i] = std::exp (-3.0f * comb.delayMs[i] / time);
}

void ColorFxReverb::fillFixedParameters()
{
    ReverbCore::standardFixedParameters (samplingRate, fixed);
}

int ColorFxReverb::knobStep() const noexcept
{
    // The product is truncated, so 0.5 becomes step 127, matching the constructor's reset; zero
    // and below give 0.
    float v = 0.5f;
    colorKnob.getValue (&v);
    return v > 0.0f ? (int) (std::min (v, 1.0f) * 255.0f) : 0;
}

// Step 0 gives 4000 ms, 115 about 530, 140 about 540 and 255 about 5090. In steps 116..139 the
// input closes while the core heads for room 10 and 500 ms.
void ColorFxReverb::applyColour() noexcept
{
    const int x = colorSteps.getValue();
    float room = 10.0f, time = 500.0f, wet = 0.0f;
    if (x <= 115)
    {
        room = 38.0f;
        time = 4000.0f - 30.172413f * (float) x;
        wet = 1.0f;
    }
    else if (x >= 140)
    {
        room = 100.0f;
        time = 39.568344f * (float) x - 5000.0f;
        wet = 1.0f;
    }
    core.parameter (NewReverbCore::roomSizeIndex).setValue (room);
    core.parameter (NewReverbCore::reverbTimeIndex).setValue (time);
    wetInputGain.setTarget (wet);
}

int ColorFxReverb::processCore (float* left, float* right, int n)
{
    colorSteps.setValue (knobStep());
    // Keeps the copies inside the dry buffers; frames beyond their size stay as they came.
    n = std::min (n, (int) dryLeft.size());
    std::copy (left, left + n, dryLeft.begin());
    std::copy (right, right + n, dryRight.begin());

    for (int done = 0; done < n;)
    {
        int piece = n - done;
        // Pieces end where the knob step changes, so intermediate steps reach applyColour too; the
        // minimum of 1 keeps the loop advancing.
        if (colorSteps.isMoving())
            piece = std::min (piece, std::max (1, colorSteps.getSamplesToNextStep()));
        float* l = left + done;
        float* r = right + done;
        colorSteps.processSamples (piece);
        // Runs ahead of applyColour, so a new open or closed target is heard from the next piece
        // on.
        wetInputGain.process (l, r, l, r, piece);
        applyColour();
        core.process (l, r, piece);
        done += piece;
    }

    for (int i = 0; i < n; ++i)
    {
        // The buffer holds pure reverb here, and the frame's dry level is 0, so the input is put
        // back by hand.
        left[i] += dryLeft[(size_t) i];
        right[i] += dryRight[(size_t) i];
    }
    return 0;
}

int ColorFxReverb::onSamplingRateChanged (int newRate, int)
{
    if (newRate >= 0)
    {
        const int r = rateOrDefault (newRate);
        colorSteps.setSampleRate ((float) r, 1.0f / (float) r);
        // The fixed voicing (damping, interpolation) belongs to the rate.
        ReverbCore::standardFixedParameters (r, fixed);
        // Has to follow the refresh of the fixed voicing, because the core's rate hook copies it.
        core.setSampleRate ((float) r, 1.0f / (float) r);
        wetInputGain.setSampleRate ((double) r);
    }
    return 0;
}

int ColorFxReverb::onBufferSizeChanged (int)
{
    core.setBufferSize (bufferSize);
    dryLeft.assign ((size_t) bufferSize, 0.0f);
    dryRight.assign ((size_t) bufferSize, 0.0f);
    return 0;
}

int ColorFxReverb::onActivate()
{
    // Jumps to the knob's position without gliding; the input gain only receives a target and
    // still ramps.
    colorSteps.reset (knobStep());
    applyColour();
    core.updateFixedParameters();
    return 0;
}

} // namespace vqxfrm
