/*
 * Drives a ReverbCore from the effect frame. For each block the derived class fills a settings
 * struct, the frame copies it into the core and its own dry and wet levels, and the block loop
 * then moves the core's current size towards its target, one unit per timed step. The concrete
 * class turns its two knobs into those settings and supplies the voicing, with feedback gains
 * taken from a table built out of decay times. The settings must be applied before the core is
 * reset or run, since they carry the two helper objects.
 */
#include "BeatFxReverb.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vqxfrm
{

namespace
{
// Used both as the slope per unit of distance and as the largest change between two steps.
constexpr float kStepChangeMs = 0.6666667f;
} // namespace

// ------------------------------------------------------------------ step time

float BeatFxReverb::SmoothingTimeCalculator::getStepTime (int current, int target, float previous)
{
    // 15 units away asks for 30 ms; at 30 units 40 - 20 reaches the floor of 20 ms.
    const float wanted = std::max (40.0f - kStepChangeMs * (float) std::abs (current - target), 20.0f);
    float result = previous;
    if (previous < wanted)
        result = previous + kStepChangeMs;
    else if (previous > wanted)
        result = previous - kStepChangeMs;
    // The time moves by a fixed amount, so it can pass the wanted value by less than one change;
    // the floor catches this at the bottom: 20.3 would become 19.63 and is held at 20.
    return std::max (result, 20.0f);
}

float BeatFxReverb::SmoothingTimeCalculator::getInitialStepTime (int current, int target)
{
    // Counting from 40 ms, a glide opens with a step of about 39.33 ms whatever its distance, and
    // speeds up from there.
    return getStepTime (current, target, 40.0f);
}

// ------------------------------------------------------------------ frame

BeatFxReverb::BeatFxReverb (int samplingRate, int bufferSizeIn)
    : EffectBase (rateOrDefault (samplingRate), bufferSizeIn, keepTail),
      core (rateOrDefault (samplingRate), bufferSizeIn > 0 ? bufferSizeIn : 128)
{
}

BeatFxReverb::~BeatFxReverb() = default;

void BeatFxReverb::updateDryWetLevels()
{
    dryLevel = settings.dryLevel;
    wetLevel = settings.wetLevel;
}

// Also run per block, so the size is written only when its whole-number part differs from the one
// the core holds.
void BeatFxReverb::applyCoreSettings() noexcept
{
    updateCoreSettings (settings);
    updateDryWetLevels();
    core.setSmoothingTimeCalculator (settings.stepTimeCalculator);
    core.setParameterInformation (settings.parameterInformation);
    if (core.getNumParameters() > 0)
    {
        auto* size = core.getParameter (0);
        float v = 0.0f;
        size->getValue (&v);
        if ((int) v != settings.size)
            size->setValue ((float) settings.size);
    }
}

// The flag stays set after this reset, so the first turn-on after activation resets once more;
// later turn-ons skip it and leave a ringing tail alone.
int BeatFxReverb::onActivate()
{
    applyCoreSettings();
    core.reset();
    resetPending = true;
    return 0;
}

int BeatFxReverb::onTurnOn (float)
{
    if (resetPending)
    {
        applyCoreSettings();
        core.reset();
        resetPending = false;
    }
    return 0;
}

int BeatFxReverb::onSamplingRateChanged (int newRate, int)
{
    if (newRate >= 0)
    {
        const int r = rateOrDefault (newRate);
        core.setSampleRate ((float) r, 1.0f / (float) r);
    }
    return 0;
}

int BeatFxReverb::onBufferSizeChanged (int)
{
    core.setBufferSize (bufferSize > 0 ? bufferSize : 128);
    return 0;
}

// Knob changes take effect at block starts. Going from size 50 to 52 takes three steps, run at 50,
// 51 and 52; only after the last one is the glide settled, and the rest of the block then runs in
// one call.
int BeatFxReverb::processCore (float* left, float* right, int n)
{
    applyCoreSettings();
    float value = 1.0f;
    core.getParameter (0)->getValue (&value);
    const int v = (int) value;
    if (v != core.targetSize)
    {
        core.targetSize = v;
        core.settled = false;
        // The loop below doesn't refill stepRemaining itself; it relies on this call for the
        // length of the new step.
        core.updateStepTime();
    }
    core.updateCombParameters (false);

    while (n > 0)
    {
        if (core.settled)
        {
            core.process (left, right, n);
            return 0;
        }
        // Strictly less: a step that ends exactly with the block is completed now, so the next
        // block starts on a fresh step or settled.
        if (n < core.stepRemaining)
        {
            core.process (left, right, n);
            core.stepRemaining -= n;
            return 0;
        }
        const int k = core.stepRemaining;
        core.process (left, right, k);
        if (core.currentSize == core.targetSize)
            core.settled = true;
        else
        {
            core.currentSize += core.targetSize > core.currentSize ? 1 : -1;
            core.updateStepTime();
        }
        left += k;
        right += k;
        n -= k;
    }
    return 0;
}

// ------------------------------------------------------------------ concrete

MultiBeatFxReverb::MultiBeatFxReverb (int samplingRate, int bufferSizeIn) : BeatFxReverb (samplingRate, bufferSizeIn)
{
    levelDepth.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    pitch.initialiseReal (1.0f, 100.0f, 50.0f, 50.0f);
    addParameter (&levelDepth);
    addParameter (&pitch);
}

MultiBeatFxReverb::~MultiBeatFxReverb() = default;

// The two level branches meet at 0.75, where dry and wet are both 1. Below it only the wet level
// moves (0.5 gives 0.667); above it only the dry level falls, reaching 0 at 1.
void MultiBeatFxReverb::updateCoreSettings (CoreSettings& s)
{
    const float level = levelDepth.getDetentedValue();
    if (level >= 0.75f)
    {
        s.dryLevel = 4.0f - 4.0f * level;
        s.wetLevel = 1.0f;
    }
    else
    {
        s.dryLevel = 1.0f;
        s.wetLevel = level * 1.3333334f;
    }
    float p = 50.0f;
    pitch.getValue (&p);
    s.size = std::clamp ((int) p, 1, 100);
    // Both pointers refer to members of this object, so the receiver must not delete them.
    s.stepTimeCalculator = &stepTimeCalculator;
    s.parameterInformation = &coreParameterCalculator;
}

double MultiBeatFxReverb::CoreParameterCalculator::decayTimeSeconds (int v) noexcept
{
    // -60 dB decay times at the listed sizes; geometric in between.
    static constexpr int sizes[] = { 1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100 };
    static constexpr double times[] = { 0.765,  0.833,  0.930,  1.053,  1.231,  1.518,   1.994,
                                        2.784,  4.060,  6.056,  9.081,  13.534, 19.918,  28.855,
                                        41.109, 57.601, 79.429, 107.895, 144.519, 191.073, 249.606 };
    v = std::clamp (v, 1, 100);
    for (size_t i = 0; i + 1 < std::size (sizes); ++i)
        if (v <= sizes[i + 1])
        {
            // Interpolates the logarithm of the time: size 3 lies halfway between 1 and 5 and
            // gives sqrt(0.765 * 0.833), about 0.798 s. The first segment spans 4 units, the
            // others 5, hence the division by the actual width.
            const double x = (double) (v - sizes[i]) / (double) (sizes[i + 1] - sizes[i]);
            return times[i] * std::pow (times[i + 1] / times[i], x);
        }
    return times[std::size (times) - 1];
}

float MultiBeatFxReverb::CoreParameterCalculator::decayGain (int line, int v) noexcept
{
    // Built once, on first use (thread-safe initialisation), never written
    // again.
    static const auto table = []
    {
        std::array<std::array<float, 100>, 10> t {};
        for (int size = 1; size <= 100; ++size)
        {
            const double c = ReverbCore::standardDelayScale ((float) size);
            const double seconds = decayTimeSeconds (size);
            for (int l = 0; l < 10; ++l)
            {
                const double d = c * ReverbCore::kBaseDelayMs[l];
                // Gain for one trip through a delay of d ms. With d = 50 and a decay of 1 s it is
                // 10^-0.15, about 0.708; the 20 trips in that second multiply to 10^-3, which is
                // -60 dB. Longer lines get lower gains, so the ten fade together.
                t[(size_t) l][(size_t) size - 1] = (float) std::pow (10.0, -3.0 * d / (seconds * 1000.0));
            }
        }
        return t;
    }();
    // Sizes start at 1 and columns at 0; values outside either range read the nearest edge entry.
    return table[(size_t) std::clamp (line, 0, 9)][(size_t) std::clamp (v, 1, 100) - 1];
}

void MultiBeatFxReverb::CoreParameterCalculator::getCombParameters (int, int size, bool,
                                                                    const ReverbCore::CombParameters&,
                                                                    ReverbCore::CombParameters& out)
{
    // The standard voicing goes first so that the table gains written after it are the ones that
    // stand.
    ReverbCore::standardCombVoicing ((float) size, out);
    for (int l = 0; l < 10; ++l)
        out.gain[l] = decayGain (l, size);
}

void MultiBeatFxReverb::CoreParameterCalculator::getFixedParameters (int rate, ReverbCore::FixedParameters& out)
{
    ReverbCore::standardFixedParameters (rate, out);
}

} // namespace vqxfrm
