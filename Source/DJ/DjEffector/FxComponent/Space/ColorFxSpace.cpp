/*
 * Maps one knob onto the parameter set of the reverb core. Each block sets the knob's target step
 * and is cut where the smoothed step changes; for each piece applyStep copies one table column
 * into the core, then works out the comb feedback from the step and the tail curves. The core
 * reads its parameters when it processes, so applyStep has to come first. A rate change picks
 * another table set and retunes the core and the knob.
 */
#include "ColorFxSpace.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
// The voicing switches between steps 123 and 124, just where the input target reaches 0, so the
// new delays and filters start with the input closing. Step 93 has input 1, step 94 has 30 / 31
// and step 123 has 1 / 31; steps 124 to 131 are closed, and step 132 opens again at about 1 / 31.
ColorFxSpace::KnobTables buildTables (float dampingLow, float dampingHigh)
{
    ColorFxSpace::KnobTables t {};
    for (int a = 0; a < 256; ++a)
    {
        const bool low = a <= 123;
        const auto at = (size_t) a;
        float input = 0.0f;
        if (a <= 93)
            input = 1.0f;
        else if (a <= 123)
            input = (float) (124 - a) / 31.0f;
        else if (a >= 132)
            input = std::min ((float) (a - 131) * 0.032258064f, 1.0f);
        t[0][at] = input;
        t[1][at] = low ? 0.5f : 0.7f;
        t[2][at] = low ? 1000.0f : 7000.0f;
        t[3][at] = low ? 200.0f : 3000.0f;
        t[4][at] = low ? 27.7324295f : 24.9166603f;
        t[5][at] = low ? 42.5396805f : 38.2291603f;
        t[6][at] = low ? 73.6054382f : 66.1145782f;
        t[7][at] = low ? 38.0725594f : 34.1875f;
        for (int k = 8; k <= 11; ++k)
            t[(size_t) k][at] = 1.0f;
        for (int k = 12; k <= 15; ++k)
            t[(size_t) k][at] = -0.8f;
        t[16][at] = 197.791595f;
        t[17][at] = 314.791687f;
        // The feedback gains come from their own rule; the table holds the
        // centre values.
        t[18][at] = ColorFxSpace::kBaseFeedbackLeft;
        t[19][at] = ColorFxSpace::kBaseFeedbackRight;
        t[20][at] = t[21][at] = low ? dampingLow : dampingHigh;
    }
    return t;
}
} // namespace

const ColorFxSpace::KnobTables& ColorFxSpace::tablesFor (int rate)
{
    // Function-local statics: built once, on first use, with thread-safe
    // initialisation; never written afterwards.
    if (rate == 48000)
    {
        static const KnobTables t48 = buildTables (19000.0f, 18000.0f);
        return t48;
    }
    if (rate == 96000)
    {
        static const KnobTables t96 = buildTables (15000.0f, 23000.0f);
        return t96;
    }
    static const KnobTables other = buildTables (19000.0f, 15000.0f);
    return other;
}

ColorFxSpace::ColorFxSpace (int samplingRate, int bufferSizeIn)
    : EffectBase (rateOrDefault (samplingRate), bufferSizeIn, keepTail),
      core (rateOrDefault (samplingRate), bufferSizeIn > 0 ? bufferSizeIn : 128),
      knob (0, 255, kStepMs, (float) rateOrDefault (samplingRate)), tables (&tablesFor (rateOrDefault (samplingRate)))
{
    space.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    tail.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&space);
    addParameter (&tail);
    // Step 127 lies in the closed centre and is also what a parameter value of 0.5 truncates to.
    knob.reset (127);
    gain.levelRampMs = ColorFx::kLevelRampMs;
    gain.dry.setRampTime (ColorFx::kLevelRampMs);
    gain.wet.setRampTime (ColorFx::kLevelRampMs);
    core.setInterpolate (rateOrDefault (samplingRate) > 48000);
    buildCurves();
    updateDryWetLevels();
}

ColorFxSpace::~ColorFxSpace() = default;

// Rows 0 and 1 serve the upper side of the knob, rows 2 and 3 the lower, left before right. The
// first slope meets the plateau at step 116: 116 * 0.005852729 is 0.6789. At step 255 row 0
// reaches 0.7389, and with the left base of 0.2550 the feedback peaks near 0.994, still below 1,
// so the tail dies away.
void ColorFxSpace::buildCurves() noexcept
{
    for (int j = 0; j < 256; ++j)
    {
        const auto at = (size_t) j;
        const float x = (float) j;
        if (j <= 115)
        {
            curves[0][at] = x * 0.005852729f;
            curves[1][at] = x * 0.006752735f;
            curves[2][at] = x * 0.0057163886f;
            curves[3][at] = x * 0.0065453793f;
        }
        else if (j <= 139)
        {
            curves[0][at] = 0.6789166f;
            curves[1][at] = 0.78331727f;
            curves[2][at] = 0.6631011f;
            curves[3][at] = 0.759264f;
        }
        else
        {
            const float u = x - 139.0f;
            curves[0][at] = 0.6789166f + u * 0.00051724137f;
            curves[1][at] = 0.78331727f + u * 0.00086206896f;
            curves[2][at] = 0.6631011f + u * 0.00051724137f;
            curves[3][at] = 0.759264f + u * 0.00086206896f;
        }
    }
}

int ColorFxSpace::step (const EightBitsParameter& p) const noexcept
{
    float v = 0.5f;
    p.getValue (&v);
    // The comparison is false for NaN too, which therefore gives step 0 like a negative value.
    return v > 0.0f ? (int) (std::min (v, 1.0f) * 255.0f) : 0;
}

void ColorFxSpace::applyStep (int a) noexcept
{
    const auto at = (size_t) std::clamp (a, 0, 255);
    for (int k = 0; k < SpaceCore::numParameters; ++k)
        core.parameter (k).setValue ((*tables)[(size_t) k][at]);
    const auto j = (size_t) step (tail);
    float left = kBaseFeedbackLeft, right = kBaseFeedbackRight;
    // The factor is 1 / 116. At step 0 c is 1 and the whole curve value is added; at step 115 c is
    // about 0.017, so the feedback joins the centre's base value almost without a jump.
    if (a <= 115)
    {
        const float x = (float) a * 0.00862069f;
        const float c = 1.0f - x * x;
        left = curves[2][j] * c + kBaseFeedbackLeft;
        right = curves[3][j] * c + kBaseFeedbackRight;
    }
    else if (a >= 140)
    {
        const float x = (float) (255 - a) * 0.00862069f;
        const float c = 1.0f - x * x;
        left = curves[0][j] * c + kBaseFeedbackLeft;
        right = curves[1][j] * c + kBaseFeedbackRight;
    }
    core.parameter (SpaceCore::combFeedbackLeft).setValue (left);
    core.parameter (SpaceCore::combFeedbackRight).setValue (right);
}

int ColorFxSpace::processCore (float* left, float* right, int n)
{
    knob.setValue (step (space));
    while (n > 0)
    {
        int piece = n;
        // At least one frame is taken, so the loop ends even if the knob reports no frames to its
        // next step.
        if (knob.isMoving())
            piece = std::min (piece, std::max (1, knob.getSamplesToNextStep()));
        applyStep (knob.getValue());
        core.processEffect (left, right, piece);
        knob.processSamples (piece);
        left += piece;
        right += piece;
        n -= piece;
    }
    updateDryWetLevels();
    return 0;
}

int ColorFxSpace::onSamplingRateChanged (int newRate, int)
{
    if (newRate >= 0)
    {
        const int r = rateOrDefault (newRate);
        core.setSampleRate ((float) r, 1.0f / (float) r);
        knob.setSampleRate ((float) r, 1.0f / (float) r);
        tables = &tablesFor (r);
        buildCurves();
        core.setInterpolate (r > 48000);
    }
    return 0;
}

int ColorFxSpace::onBufferSizeChanged (int)
{
    core.setBufferSize (bufferSize > 0 ? bufferSize : 128);
    return 0;
}

int ColorFxSpace::onActivate()
{
    // The knob jumps to its step and the core gets its parameters before restart, which snaps the
    // gains to them instead of gliding.
    knob.reset (step (space));
    applyStep (knob.getValue());
    core.restart();
    return 0;
}

} // namespace vqxfrm
