/*
 * Builds the pad effects, which are of two kinds, and steers the running one. Each slot has a map
 * of four logical parameters: 0 and 1 are the level and time of a beat effect, 2 and 3 the two
 * knobs of a colour effect, with -1 for what the effect lacks. createEffect fills the map from the
 * table, and other methods read the kind from it: -1 in entry 0 marks a colour effect, which
 * refuses lengths and levels, and -1 in entry 2 a beat effect, which uses the quantise manager.
 */
#include "TessaloomDjPadFxLayer.h"

#include "LayerBeatMapping.h"
#include "LayerEffectFactory.h"

#include "FxComponent/BeatFilter/BeatFxFilter.h"
#include "FxComponent/Crush/ColorFxCrush.h"
#include "FxComponent/DubEcho/ColorFxDubEcho.h"
#include "FxComponent/Echo/BeatFxEcho.h"
#include "FxComponent/Echo/MultiBeatFxDelay.h"
#include "FxComponent/Echo/MultiBeatFxDownEcho.h"
#include "FxComponent/Echo/MultiBeatFxReverseDelay.h"
#include "FxComponent/Echo/MultiBeatFxUpEcho.h"
#include "FxComponent/Filter/InstFxHPF.h"
#include "FxComponent/Filter/InstFxLPF.h"
#include "FxComponent/Flanger/BeatFxFlanger.h"
#include "FxComponent/MultiTapDelay/GroupMultiTapDelay.h"
#include "FxComponent/Noise/ColorFxNoise.h"
#include "FxComponent/Phaser/BeatFxPhaser.h"
#include "FxComponent/Pitch/ColorFxPitch.h"
#include "FxComponent/Reverb/BeatFxReverb.h"
#include "FxComponent/Robot/MultiFxRobot.h"
#include "FxComponent/Roll/MultiBeatFxReverseRoll.h"
#include "FxComponent/Roll/MultiBeatFxRoll.h"
#include "FxComponent/Roll/MultiBeatFxSlipRoll.h"
#include "FxComponent/Space/ColorFxSpace.h"
#include "FxComponent/Spiral/BeatFxSpiral.h"
#include "FxComponent/Sweep/ColorFxSweep.h"
#include "FxComponent/Trans/MultiBeatFxPan.h"
#include "FxComponent/Trans/MultiBeatFxTrans.h"

#include <cstring>

namespace vqxfrm
{

namespace
{
using PadRow = TessaloomDjPadFxLayer::EffectRow;

constexpr int kPadNoEntry = -1;
constexpr float kPadDefaultMs = 500.0f;
constexpr float kPadMiddle = 0.5f;
constexpr float kPadFilterResonance = 1.0f;
constexpr float kPadHighPassHz = 30.0f;

// Beat effects: level (and time); colour effects: colour and parameter knob.
constexpr TessaloomDjPadFxLayer::Record kLevel { 0, -1, -1, -1 };
constexpr TessaloomDjPadFxLayer::Record kLevelTime { 0, 1, -1, -1 };
constexpr TessaloomDjPadFxLayer::Record kKnobs { -1, -1, 0, 1 };

// The index is the type, shared with makeEffect and configurePadEffect, so a row cannot be moved
// alone. Types 0 to 16 are beat effects and 17 to 25 colour effects, a border that
// configurePadEffect relies on. The two FILTER(OLD) rows are alike; the type alone tells the
// high-pass (21) from the low-pass (22).
const PadRow kPadRows[TessaloomDjPadFxLayer::kNumEffectTypes] = {
    { "DELAY", 6, kLevel, true },
    { "MULTI ECHO", 3, kLevel, true },
    { "SPIRAL", 3, { 1, 0, -1, -1 }, true },
    { "REVERB", 3, kLevelTime, true },
    { "TRANS", 6, kLevel, true },
    { "FILTER", 6, kLevel, true },
    { "FLANGER", 6, kLevel, true },
    { "PHASER", 6, kLevel, true },
    { "ROBOT", 6, kLevelTime, true },
    { "SLIP ROLL", 2, kLevel, true },
    { "ROLL", 2, kLevel, true },
    { "REV ROLL", 2, kLevel, true },
    { "MULTI TAP DELAY", 3, kLevelTime, true },
    { "UP ECHO", 3, kLevel, true },
    { "DOWN ECHO", 3, kLevel, true },
    { "REV DELAY", 3, kLevel, true },
    { "PAN", 6, kLevel, true },
    { "CRUSH", 6, kKnobs, true },
    { "SPACE", 3, kKnobs, true },
    { "DUB ECHO", 3, kKnobs, true },
    { "PITCH", 6, kKnobs, true },
    { "FILTER(OLD)", 6, kKnobs, false },
    { "FILTER(OLD)", 6, kKnobs, false },
    { "SWEEP", 6, kKnobs, true },
    { "NOISE", 1, kKnobs, true },
    { "GATE COMP", 6, kKnobs, true },
};

constexpr TessaloomDjPadFxLayer::Record kPadUnmapped { -1, -1, -1, -1 };

bool isNamed (const EffectBase& effect, const char* name)
{
    return std::strcmp (effect.getName(), name) == 0;
}

// The table's settings after construction.
void configurePadEffect (int type, EffectBase& effect)
{
    switch (type)
    {
        // Their rows have no time entry, so the start length goes in by setBeatTime instead of a
        // parameter.
        case 0:  // DELAY
        case 1:  // MULTI ECHO
        case 15: // REV DELAY
            effect.setParameter (0, kPadMiddle);
            effect.setBeatTime (kPadDefaultMs, 0.0f);
            break;
        case 2: // SPIRAL: parameter 0 is its delay, 1 its level
            effect.setParameter (1, kPadMiddle);
            effect.setParameter (0, kPadDefaultMs);
            break;
        case 12: // MULTI TAP DELAY
            effect.setParameter (0, kPadMiddle);
            effect.setParameter (1, kPadDefaultMs);
            break;
        // These need their own cases, or the rule below for types from 17 up would set 0.5 here.
        case 21: // FILTER(OLD), high-pass and low-pass: resonance up
        case 22: effect.setParameter (1, kPadFilterResonance); break;
        default:
            // The border of the table: PAN (16) gets 0.5 on parameter 0, its level, and CRUSH (17)
            // on parameter 1. Parameter 0 of a colour effect is left as built, and so are the
            // times of REVERB and ROBOT.
            if (type >= 17)
                effect.setParameter (1, kPadMiddle); // PARAM knob of the colour effects
            else
                effect.setParameter (0, kPadMiddle); // LEVEL / DEPTH
            break;
    }
}
} // namespace

// With all zeros, entry 2 is not -1, so a slot that was never filled does not count as using the
// quantise manager.
TessaloomDjPadFxLayer::TessaloomDjPadFxLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager)
    : MappedEffectLayer (callbacker, bpmManager, kRingMs, "PAD FX", "FX NOT SELECTED")
{
    for (auto& record : parameterMap)
        for (auto& entry : record)
            entry.store (0, std::memory_order_relaxed);
}

const TessaloomDjPadFxLayer::EffectRow* TessaloomDjPadFxLayer::rowOf (int type) noexcept
{
    return type >= 0 && type < kNumEffectTypes ? &kPadRows[type] : nullptr;
}

// Gives the caller a new object to pass to setEffect, or null for an unknown type. The rolls share
// the layer's ring buffer, and GATE COMP takes the side-chain source.
EffectBase* TessaloomDjPadFxLayer::makeEffect (int type, int rate, int bufferSize)
{
    switch (type)
    {
        case 0: return new MultiBeatFxDelay (rate, bufferSize);
        case 1: return new MultiBeatFxEcho (rate, bufferSize);
        case 2: return new BeatFxSpiral (rate, bufferSize);
        case 3: return new MultiBeatFxReverb (rate, bufferSize);
        case 4: return new MultiBeatFxTrans (rate, bufferSize);
        case 5: return new MultiBeatFxFilter (rate, bufferSize);
        case 6: return new MultiBeatFxFlanger (rate, bufferSize);
        case 7: return new MultiBeatFxPhaser (rate, bufferSize);
        case 8: return new MultiFxRobot (rate, bufferSize);
        case 9: return new MultiBeatFxSlipRoll (rate, bufferSize, getRingBuffer());
        case 10: return new MultiBeatFxRoll (rate, bufferSize, getRingBuffer());
        case 11: return new MultiBeatFxReverseRoll (rate, bufferSize, getRingBuffer());
        case 12: return new GroupMultiTapDelay (rate, bufferSize);
        case 13: return new MultiBeatFxUpEcho (rate, bufferSize);
        case 14: return new MultiBeatFxDownEcho (rate, bufferSize);
        case 15: return new MultiBeatFxReverseDelay (rate, bufferSize);
        case 16: return new MultiBeatFxPan (rate, bufferSize);
        case 17: return new ColorFxCrush (rate, bufferSize);
        case 18: return new ColorFxSpace (rate, bufferSize);
        case 19: return new ColorFxDubEcho (rate, bufferSize);
        case 20: return new ColorFxPitch (rate, bufferSize);
        // create answers an owning pointer; release gives up that ownership so that the raw
        // pointer can be returned like the others.
        case 21: return InstFxHPF::create (rate, bufferSize).release();
        case 22: return InstFxLPF::create (rate, bufferSize).release();
        case 23: return new ColorFxSweep (rate, bufferSize);
        case 24: return new ColorFxNoiseZqm730Qrb2 (rate, bufferSize);
        case 25: return layerfactory::makeGateComp (rate, bufferSize, sideChainSource);
        default: return nullptr;
    }
}

// Sets the effect up completely before it is handed over. A null effect, as from an unknown type,
// still runs through to the end, so the slot is cleared and its record unmapped instead of keeping
// the old effect's indices.
void TessaloomDjPadFxLayer::createEffect (int type, int slot, int bufferSize, double samplingRate)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    const auto* row = rowOf (type);
    EffectBase* effect = row == nullptr ? nullptr : makeEffect (type, (int) samplingRate, bufferSize);
    if (effect != nullptr)
    {
        // Off for the two old filters alone, which keep the high-pass settings they were built
        // with.
        if (row->outputHighPass)
        {
            effect->outputHighPassCutoffHz = kPadHighPassHz;
            effect->outputHighPassEnabled = true;
        }
        configurePadEffect (type, *effect);
    }
    const auto& record = effect == nullptr ? kPadUnmapped : row->record;
    for (int i = 0; i < kNumLogicalParameters; ++i)
        parameterMap[(size_t) slot][(size_t) i].store (record[(size_t) i], std::memory_order_relaxed);
    setSlotPosition (slot, effect == nullptr ? 0 : row->position);
    // Published last: the unit names the slot only after this.
    setEffect (slot, effect);
}

TessaloomDjPadFxLayer::Record TessaloomDjPadFxLayer::getRecord (int slot) const noexcept
{
    if (slot < 0 || slot >= kNumSlots || getEffect (slot) == nullptr)
        return kPadUnmapped;
    Record record {};
    for (int i = 0; i < kNumLogicalParameters; ++i)
        record[(size_t) i] = parameterMap[(size_t) slot][(size_t) i].load (std::memory_order_relaxed);
    return record;
}

int TessaloomDjPadFxLayer::mappedIndex (int logical) const noexcept
{
    const int slot = getRunningSlot();
    if (logical < 0 || logical >= kNumLogicalParameters || slot < 0 || slot >= kNumSlots)
        return kPadNoEntry;
    return parameterMap[(size_t) slot][(size_t) logical].load (std::memory_order_relaxed);
}

// Entry 2 is -1 in each beat row and 0 in each colour row, so it tells the kinds apart without
// asking the effect.
bool TessaloomDjPadFxLayer::usesQuantizeManagerForSlot (int slot) const
{
    if (slot < 0 || slot >= kNumSlots)
        return false;
    return parameterMap[(size_t) slot][2].load (std::memory_order_relaxed) == kPadNoEntry;
}

bool TessaloomDjPadFxLayer::usesQuantizeManager() const
{
    return usesQuantizeManagerForSlot (getRunningSlot());
}

// The running effect's own count, not the four logical parameters; -1 means that nothing runs.
int TessaloomDjPadFxLayer::getNumParameters() const
{
    auto* effect = getRunningEffect();
    return effect == nullptr ? -1 : effect->getNumParameters();
}

// Indices 0 and 1 do nothing on a colour effect, 2 and 3 nothing on a beat effect. Otherwise the
// ratio runs over the parameter's range: 0.25 on a range of 0 to 200 sets 50. The ratio is not
// kept, so a new effect starts from configurePadEffect's values.
int TessaloomDjPadFxLayer::setParameterRatio (int index, float ratio)
{
    auto* effect = getRunningEffect();
    const int m = mappedIndex (index);
    if (effect == nullptr || m == kPadNoEntry)
        return 0;
    const auto range = effect->getParameterRange (m);
    effect->setParameter (m, range.rangeMin + ratio * (range.rangeMax - range.rangeMin));
    return 0;
}

int TessaloomDjPadFxLayer::setBeatTimeMs (int ms)
{
    auto* effect = getRunningEffect();
    // Must come before the request, or a refused call would still change the quantise manager's
    // length. With no effect running the request is made all the same.
    if (effect != nullptr && mappedIndex (0) == kPadNoEntry)
        return fxresult::kNotSupported; // a colour effect has no length
    getQuantizeManager().requestMs ((float) ms);
    const int m = mappedIndex (1);
    if (effect == nullptr || m == kPadNoEntry)
        return 0;

    const double bpm = layerbeats::clockBpmOf (*this);
    float value = 0.0f;
    // The four names tested here are the rows that have a time entry. A new row with one needs a
    // branch as well, or its time is never written.
    if (isNamed (*effect, "SPIRAL") || isNamed (*effect, "MULTI TAP DELAY"))
        value = layerbeats::clampToParameter (*effect, m, (float) ms);
    else if (isNamed (*effect, "REVERB"))
        value = layerbeats::padReverbValueOfMs (ms, bpm);
    else if (isNamed (*effect, "ROBOT"))
        value = layerbeats::padRobotValueOfMs (ms, bpm);
    else
        return 0;
    effect->setParameter (m, value);
    return 0;
}

int TessaloomDjPadFxLayer::setBeat (BeatFraction beats)
{
    auto* effect = getRunningEffect();
    if (effect != nullptr && mappedIndex (0) == kPadNoEntry)
        return fxresult::kNotSupported;
    getQuantizeManager().requestFraction (beats);
    const int m = mappedIndex (1);
    if (effect == nullptr || m == kPadNoEntry)
        return 0;

    float value = 0.0f;
    // SPIRAL and MULTI TAP DELAY hold milliseconds, so the fraction is converted with the tempo
    // and kept within the range; the other two take a value from the fraction alone.
    if (isNamed (*effect, "SPIRAL") || isNamed (*effect, "MULTI TAP DELAY"))
        value = layerbeats::clampToParameter (*effect, m,
                                              layerbeats::beatsToMs (beats, layerbeats::clockBpmOf (*this)));
    else if (isNamed (*effect, "ROBOT"))
        value = layerbeats::padRobotValueOfBeat (beats);
    else if (isNamed (*effect, "REVERB"))
        value = layerbeats::padReverbValueOfBeat (beats);
    else
        return 0;
    effect->setParameter (m, value);
    return 0;
}

// Works back from the length in milliseconds at the present tempo, so the same length can give
// another fraction after a tempo change.
BeatFraction TessaloomDjPadFxLayer::getBeat() const
{
    return layerbeats::snapToBeat (layerbeats::quantizerLengthMs (getQuantizeManager()),
                                   layerbeats::clockBpmOf (*this));
}

// A colour effect and a missing effect get the same refusal. The value is written unscaled, unlike
// in setParameterRatio.
int TessaloomDjPadFxLayer::setLevel (float value)
{
    auto* effect = getRunningEffect();
    const int m = mappedIndex (0);
    if (effect == nullptr || m == kPadNoEntry)
        return fxresult::kNotSupported;
    effect->setParameter (m, value);
    return 0;
}

} // namespace vqxfrm
