/*
 * Converts between milliseconds, beats and the parameter values that stand for a beat length. A
 * beat fraction is looked up in the pad table, while a length in milliseconds is turned into beats
 * at the given tempo, limited, and put through a linear or logarithmic curve. The functions keep
 * no state; the tempo and lengths come from the caller or from the layer and quantizer passed in.
 */
#include "LayerBeatMapping.h"

#include "EffectBase.h"
#include "EffectLayerBase.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm::layerbeats
{

namespace
{
constexpr double kFallbackBpm = 120.0;

struct BeatTableRow
{
    BeatFraction beats;
    float robot, reverb;
};

constexpr BeatTableRow kPadBeatTable[] = {
    { { 1, 16 }, -100.0f, 1.0f }, { { 1, 8 }, -80.0f, 10.0f }, { { 1, 4 }, -60.0f, 20.0f },
    { { 1, 2 }, -40.0f, 30.0f },  { { 3, 4 }, -20.0f, 40.0f },  { { 1, 1 }, 0.0f, 50.0f },
    { { 2, 1 }, 20.0f, 60.0f },   { { 4, 1 }, 40.0f, 70.0f },   { { 8, 1 }, 60.0f, 80.0f },
    { { 16, 1 }, 80.0f, 90.0f },  { { 32, 1 }, 100.0f, 100.0f },
};
// Used for a beat length that has no row in the table.
constexpr float kOtherRobot = 50.0f;
constexpr float kOtherReverb = 1.0f;

const BeatTableRow* padRowOf (BeatFraction beats) noexcept
{
    for (const auto& row : kPadBeatTable)
        if (row.beats == beats)
            return &row;
    return nullptr;
}

// Limits to 1/16 .. 32 beats; a length that is not a number reads as 1/16.
double limitBeats (double b) noexcept
{
    if (b > kLongestBeats)
        return kLongestBeats;
    // Written as a negation because every comparison with NaN is false; a plain b < kShortestBeats
    // would let it through.
    if (! (b >= kShortestBeats))
        return kShortestBeats;
    return b;
}
} // namespace

double clockBpmOf (const EffectLayerBase& layer) noexcept
{
    auto* manager = layer.getBpmManager();
    return manager == nullptr ? kFallbackBpm : manager->getClockBpm();
}

// The sign carries the direction: 22050 frames at 44100 Hz give 500 ms, or -500 in reverse. A rate
// that is zero, negative or NaN gives 0.
float quantizerLengthMs (const FxQuantizeManager& quantizer) noexcept
{
    const double rate = quantizer.getSamplingRate();
    if (! (rate > 0.0))
        return 0.0f;
    const float ms = (float) (quantizer.framesOf (quantizer.getCurrentBeats()) * 1000.0 / rate);
    return quantizer.isReverse() ? -ms : ms;
}

// Rounds up to the next step: 400 ms at 120 BPM is 0.8 beats and gives 1/1. Anything above 8 beats
// gives 16, and a negative length gives 1/16.
BeatFraction snapToBeat (float lengthMs, double bpm) noexcept
{
    static constexpr struct
    {
        double upTo;
        BeatFraction beats;
    } steps[] = { { 0.0625, { 1, 16 } }, { 0.125, { 1, 8 } }, { 0.25, { 1, 4 } }, { 0.5, { 1, 2 } },
                  { 0.75, { 3, 4 } },    { 1.0, { 1, 1 } },   { 2.0, { 2, 1 } },  { 4.0, { 4, 1 } },
                  { 8.0, { 8, 1 } } };
    const double b = (double) lengthMs / 60000.0 * bpm;
    for (const auto& step : steps)
        if (b <= step.upTo)
            return step.beats;
    return { 16, 1 };
}

// The tempo must not be 0. 3/4 at 120 BPM is 0.75 x 500 = 375 ms.
float beatsToMs (BeatFraction beats, double bpm) noexcept
{
    return beats.toBeats() * (float) (60000.0 / bpm);
}

float padRobotValueOfBeat (BeatFraction beats) noexcept
{
    const auto* row = padRowOf (beats);
    return row == nullptr ? kOtherRobot : row->robot;
}

float padReverbValueOfBeat (BeatFraction beats) noexcept
{
    const auto* row = padRowOf (beats);
    return row == nullptr ? kOtherReverb : row->reverb;
}

// Runs from 0 at 1/16 beat to 1 at 32 beats, linear in beats: 500 ms at 120 BPM is one beat and
// gives about 0.029.
float padLengthRatioOfMs (double ms, double bpm) noexcept
{
    // (b - 1/16) / 31.9375, in the form that rounds as the tables expect.
    const double b = limitBeats (ms / 60000.0 * bpm);
    return (float) (b * 0.03131115459882583 - 0.0019569471624266144);
}

// Spans 1 .. 100 but does not follow the pad table: one beat gives about 3.9 here and 50 there.
float padReverbValueOfMs (double ms, double bpm) noexcept
{
    return padLengthRatioOfMs (ms, bpm) * 99.0f + 1.0f;
}

float padRobotValueOfMs (double ms, double bpm) noexcept
{
    return padLengthRatioOfMs (ms, bpm) * 200.0f - 100.0f;
}

double multiBeatsOfMs (double ms, double bpm) noexcept
{
    return limitBeats (ms / 60000.0 * bpm);
}

float multiReverbValueOfMs (double ms, double bpm) noexcept
{
    // The beat limit keeps the logarithm's argument above 0. One beat gives 45.336 and 4 beats
    // about 97.9; the clamp cuts both ends, as 1/16 would give about -59.7.
    const double v = std::log (multiBeatsOfMs (ms, bpm)) * 37.89134029031008 + 45.336;
    return (float) std::clamp (v, 1.0, 100.0);
}

float multiVoiceValueOfMs (double ms, double bpm) noexcept
{
    // One beat gives -9.5532, 2 beats about 43.2; 1/16 would give about -211 and is held at -100.
    const double v = std::log (multiBeatsOfMs (ms, bpm)) * 76.13727868494126 - 9.5532;
    if (v > 100.0)
        return 100.0f;
    if (v < -100.0)
        return -100.0f;
    return (float) v;
}

// If the range's minimum lies above its maximum, the result is the minimum.
float clampToParameter (const EffectBase& effect, int index, float value) noexcept
{
    const auto range = effect.getParameterRange (index);
    // Not std::clamp: a range read from a bad index may be empty.
    return std::max (range.rangeMin, std::min (value, range.rangeMax));
}

} // namespace vqxfrm::layerbeats
