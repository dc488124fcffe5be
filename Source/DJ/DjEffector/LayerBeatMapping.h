#pragma once

#include "EffectTypes.h"

namespace vqxfrm
{

class EffectBase;
class EffectLayerBase;
class FxQuantizeManager;

// The beat-length arithmetic the pad, multi and release layers share:
// lengths in beats turned into milliseconds and into the values of the
// effects that take no milliseconds (the reverb's size, the voice effects'
// pitch), and the quantise manager's length read back as a beat fraction.
// Pure functions: any thread.
namespace layerbeats
{
// 1/16 .. 32 beats: the lengths the beat tables and knobs cover.
constexpr double kShortestBeats = 0.0625;
constexpr double kLongestBeats = 32.0;

// The tempo of the layer's clock in BPM (120 without a BPM manager).
double clockBpmOf (const EffectLayerBase& layer) noexcept;

// The quantise manager's present effect length in milliseconds: whole
// frames of its beats at the clock's tempo, negative while it runs the
// effect backwards.
float quantizerLengthMs (const FxQuantizeManager& quantizer) noexcept;

// A length in ms as the nearest step of the beat table at or above it
// (1/16 up to 16/1; a reverse or unreadable length reads as 1/16 or 16/1).
BeatFraction snapToBeat (float lengthMs, double bpm) noexcept;

// numerator / denominator beats (one beat for a zero denominator) in ms.
float beatsToMs (BeatFraction beats, double bpm) noexcept;

// The fixed steps of the pad layer's beat table; a fraction not in it
// (unreduced ones too) takes the "other" row: ROBOT 50, REVERB 1.
float padRobotValueOfBeat (BeatFraction beats) noexcept;
float padReverbValueOfBeat (BeatFraction beats) noexcept;

// A length in ms as a 0..1 position along 1/16 .. 32 beats (linear in beats);
// the pad layer's REVERB (1..100) and ROBOT (-100..100) values of it.
float padLengthRatioOfMs (double ms, double bpm) noexcept;
float padReverbValueOfMs (double ms, double bpm) noexcept;
float padRobotValueOfMs (double ms, double bpm) noexcept;

// The multi layer's logarithmic laws: a length in ms limited to
// 1/16 .. 32 beats, as the reverb's size (45.336 at one beat, 1..100) and
// as the voice value of ROBOT and PITCH (-100..100).
double multiBeatsOfMs (double ms, double bpm) noexcept;
float multiReverbValueOfMs (double ms, double bpm) noexcept;
float multiVoiceValueOfMs (double ms, double bpm) noexcept;

// `value` limited to the range of the effect's parameter `index`.
float clampToParameter (const EffectBase& effect, int index, float value) noexcept;
} // namespace layerbeats

} // namespace vqxfrm
