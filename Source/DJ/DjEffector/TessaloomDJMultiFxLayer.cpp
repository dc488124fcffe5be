/*
 * Builds the beat effects of the multi layer and steers the one that runs. createEffect makes an
 * effect, gives it its start settings, notes in parameterMap which of its own parameters are the
 * level and the time, and hands it to the base class with setEffect. The setters then fetch the
 * running effect and translate the logical index through mappedIndex; an entry of -1 means the
 * effect has no such parameter. Lengths also go to the quantise manager, from which getBeat and
 * the next createEffect read them back.
 */
#include "TessaloomDJMultiFxLayer.h"

#include "LayerBeatMapping.h"
#include "LayerEffectFactory.h"

#include "FxComponent/BeatFilter/BeatFxFilter.h"
#include "FxComponent/Echo/BeatFxEcho.h"
#include "FxComponent/Echo/MultiBeatFxDelay.h"
#include "FxComponent/Echo/MultiBeatFxDownEcho.h"
#include "FxComponent/Echo/MultiBeatFxReverseDelay.h"
#include "FxComponent/Echo/MultiBeatFxUpEcho.h"
#include "FxComponent/Flanger/BeatFxFlanger.h"
#include "FxComponent/MultiTapDelay/GroupMultiTapDelay.h"
#include "FxComponent/Phaser/BeatFxPhaser.h"
#include "FxComponent/Reverb/BeatFxReverb.h"
#include "FxComponent/Robot/MultiFxPitch.h"
#include "FxComponent/Robot/MultiFxRobot.h"
#include "FxComponent/Roll/MultiBeatFxReverseRoll.h"
#include "FxComponent/Roll/MultiBeatFxRoll.h"
#include "FxComponent/Roll/MultiBeatFxSlipRoll.h"
#include "FxComponent/Spiral/BeatFxSpiral.h"
#include "FxComponent/Trans/MultiBeatFxPan.h"
#include "FxComponent/Trans/MultiBeatFxTrans.h"

#include <algorithm>
#include <cstring>

namespace vqxfrm
{

namespace
{
using MultiRow = TessaloomDJMultiFxLayer::EffectRow;

constexpr int kMultiNoEntry = -1;
// The multi tap delay starts at this time and not at the quantise manager's length.
constexpr float kMultiTapStartMs = 500.0f;
constexpr float kMultiHighPassHz = 30.0f;
constexpr float kVoiceLimit = 100.0f;

// Indexed by type, so the order must match the cases of makeEffect and the type numbers in
// createEffect. The last pair holds the effect's own index for the level, then for the time.
// SPIRAL has { 1, 0 }: a level write goes to its parameter 1 and a time write to its parameter 0.
const MultiRow kMultiRows[TessaloomDJMultiFxLayer::kNumEffectTypes] = {
    { "DELAY", 6, { 0, -1 } },      { "MULTI ECHO", 3, { 0, -1 } }, { "REV DELAY", 3, { 0, -1 } },
    { "SPIRAL", 3, { 1, 0 } },      { "REVERB", 3, { 0, 1 } },      { "TRANS", 6, { 0, -1 } },
    { "FILTER", 6, { 0, -1 } },     { "FLANGER", 6, { 0, -1 } },    { "PHASER", 6, { 0, -1 } },
    { "SLIP ROLL", 2, { 0, -1 } },  { "ROLL", 2, { 0, -1 } },       { "ROBOT", 6, { 0, 1 } },
    { "REV ROLL", 2, { 0, -1 } },   { "MULTI TAP DELAY", 3, { 0, 1 } }, { "UP ECHO", 3, { 0, -1 } },
    { "DOWN ECHO", 3, { 0, -1 } },  { "PAN", 6, { 0, -1 } },        { "PITCH", 6, { 0, 1 } },
};

constexpr TessaloomDJMultiFxLayer::Record kMultiUnmapped { -1, -1 };

bool hasName (const EffectBase& effect, const char* name)
{
    return std::strcmp (effect.getName(), name) == 0;
}

// These two take a converted value for a length and a signed value from setSubParameter, so both
// paths ask here.
bool isVoiceEffect (const EffectBase& effect)
{
    return hasName (effect, "ROBOT") || hasName (effect, "PITCH");
}
} // namespace

TessaloomDJMultiFxLayer::TessaloomDJMultiFxLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager)
    : MappedEffectLayer (callbacker, bpmManager, kRingMs, "MULTI FX", "")
{
    for (auto& record : parameterMap)
        for (auto& entry : record)
            entry.store (0, std::memory_order_relaxed);
}

const TessaloomDJMultiFxLayer::EffectRow* TessaloomDJMultiFxLayer::rowOf (int type) noexcept
{
    return type >= 0 && type < kNumEffectTypes ? &kMultiRows[type] : nullptr;
}

// Answers a new object that the caller must pass on, or null for an unknown type. The three rolls
// also get the layer's ring buffer, so they share its one recording.
EffectBase* TessaloomDJMultiFxLayer::makeEffect (int type, int rate, int bufferSize)
{
    switch (type)
    {
        case 0: return new MultiBeatFxDelay (rate, bufferSize);
        case 1: return new MultiBeatFxEcho (rate, bufferSize);
        case 2: return new MultiBeatFxReverseDelay (rate, bufferSize);
        case 3: return new BeatFxSpiral (rate, bufferSize);
        case 4: return new MultiBeatFxReverb (rate, bufferSize);
        case 5: return new MultiBeatFxTrans (rate, bufferSize);
        case 6: return new MultiBeatFxFilter (rate, bufferSize);
        case 7: return new MultiBeatFxFlanger (rate, bufferSize);
        case 8: return new MultiBeatFxPhaser (rate, bufferSize);
        case 9: return new MultiBeatFxSlipRoll (rate, bufferSize, getRingBuffer());
        case 10: return new MultiBeatFxRoll (rate, bufferSize, getRingBuffer());
        case 11: return new MultiFxRobot (rate, bufferSize);
        case 12: return new MultiBeatFxReverseRoll (rate, bufferSize, getRingBuffer());
        case 13: return new GroupMultiTapDelay (rate, bufferSize);
        case 14: return new MultiBeatFxUpEcho (rate, bufferSize);
        case 15: return new MultiBeatFxDownEcho (rate, bufferSize);
        case 16: return new MultiBeatFxPan (rate, bufferSize);
        case 17: return new MultiFxPitch (rate, bufferSize);
        default: return nullptr;
    }
}

// Replaces what a slot holds. The effect gets its settings first, then the map and the position
// are written, and setEffect comes last so that nothing is handed over half configured. An unknown
// type takes the same path with null, which leaves the slot empty and its record unmapped.
void TessaloomDJMultiFxLayer::createEffect (int type, int slot, int bufferSize, double samplingRate)
{
    // Tested before anything is built, so a bad slot leaves no effect without an owner.
    if (slot < 0 || slot >= kNumSlots)
        return;
    const auto* row = rowOf (type);
    EffectBase* effect = row == nullptr ? nullptr : makeEffect (type, (int) samplingRate, bufferSize);
    if (effect != nullptr)
    {
        effect->outputHighPassCutoffHz = kMultiHighPassHz;
        effect->outputHighPassEnabled = true;
        // The quantise manager's present length, and the remembered level.
        const float lengthMs = layerbeats::quantizerLengthMs (getQuantizeManager());
        const double bpm = layerbeats::clockBpmOf (*this);
        const float level = getLevelKnob();
        // The cases differ in how the length gets in: by setBeatTime, as a plain millisecond
        // parameter, or converted with the tempo for the reverb. Types under default get the level
        // alone here.
        switch (type)
        {
            case 0:
            case 1:
            case 2:
                effect->setParameter (0, level);
                effect->setBeatTime (lengthMs, 0.0f);
                break;
            case 3: // SPIRAL: parameter 0 is its delay, 1 its level
                effect->setParameter (1, level);
                effect->setParameter (0, lengthMs);
                break;
            case 4:
                effect->setParameter (0, level);
                effect->setParameter (1, layerbeats::multiReverbValueOfMs (lengthMs, bpm));
                break;
            case 13:
                effect->setParameter (0, level);
                effect->setParameter (1, kMultiTapStartMs);
                break;
            default: effect->setParameter (0, level); break;
        }
    }
    const auto& record = effect == nullptr ? kMultiUnmapped : row->record;
    for (int i = 0; i < kNumLogicalParameters; ++i)
        parameterMap[(size_t) slot][(size_t) i].store (record[(size_t) i], std::memory_order_relaxed);
    setSlotPosition (slot, effect == nullptr ? 0 : row->position);
    setEffect (slot, effect);
}

TessaloomDJMultiFxLayer::Record TessaloomDJMultiFxLayer::getRecord (int slot) const noexcept
{
    if (slot < 0 || slot >= kNumSlots || getEffect (slot) == nullptr)
        return kMultiUnmapped;
    return { parameterMap[(size_t) slot][0].load (std::memory_order_relaxed),
             parameterMap[(size_t) slot][1].load (std::memory_order_relaxed) };
}

// Looks up the running slot on each call, so a switch of slots changes the answer. A logical index
// outside 0..1, or a running slot out of range, gives -1.
int TessaloomDJMultiFxLayer::mappedIndex (int logical) const noexcept
{
    const int slot = getRunningSlot();
    if (logical < 0 || logical >= kNumLogicalParameters || slot < 0 || slot >= kNumSlots)
        return kMultiNoEntry;
    return parameterMap[(size_t) slot][(size_t) logical].load (std::memory_order_relaxed);
}

int TessaloomDJMultiFxLayer::setParameterRatio (int index, float ratio)
{
    // Kept even when no effect runs, so that the next createEffect starts with it. With SPIRAL
    // running, index 0 and ratio 0.8 store 0.8 and set its parameter 1 to 0.8.
    if (index == 0)
        levelKnob.store (ratio, std::memory_order_relaxed);
    auto* effect = getRunningEffect();
    const int m = mappedIndex (index);
    // The ratio itself: the level parameters are 0..1.
    if (effect != nullptr && m != kMultiNoEntry)
        effect->setParameter (m, ratio);
    return 0;
}

int TessaloomDJMultiFxLayer::setBeatTimeMs (int ms)
{
    // The request goes out even with no effect running; createEffect takes a new effect's length
    // from the same manager.
    getQuantizeManager().requestMs ((float) ms);
    auto* effect = getRunningEffect();
    const int m = mappedIndex (1);
    if (effect != nullptr && m != kMultiNoEntry)
    {
        const double bpm = layerbeats::clockBpmOf (*this);
        if (hasName (*effect, "SPIRAL") || hasName (*effect, "MULTI TAP DELAY"))
            effect->setParameter (m, layerbeats::clampToParameter (*effect, m, (float) ms));
        else if (hasName (*effect, "REVERB"))
            effect->setParameter (m, layerbeats::multiReverbValueOfMs (ms, bpm));
        else if (isVoiceEffect (*effect))
            effect->setParameter (m, layerbeats::multiVoiceValueOfMs (ms, bpm));
    }
    // Nothing reads this answer; the layer has always given 2.
    return fxresult::kNotSupported;
}

// Works as setBeatTimeMs does, but starts from a fraction. SPIRAL and MULTI TAP DELAY need it
// turned into milliseconds at the clock's tempo, while the reverb and the voice effects take a
// value derived from the fraction alone.
int TessaloomDJMultiFxLayer::setBeat (BeatFraction beats)
{
    getQuantizeManager().requestFraction (beats);
    auto* effect = getRunningEffect();
    const int m = mappedIndex (1);
    if (effect == nullptr || m == kMultiNoEntry)
        return 0;
    if (hasName (*effect, "SPIRAL") || hasName (*effect, "MULTI TAP DELAY"))
        effect->setParameter (
            m, layerbeats::clampToParameter (*effect, m, layerbeats::beatsToMs (beats, layerbeats::clockBpmOf (*this))));
    else if (hasName (*effect, "REVERB"))
        effect->setParameter (m, layerbeats::padReverbValueOfBeat (beats));
    else if (isVoiceEffect (*effect))
        effect->setParameter (m, layerbeats::padRobotValueOfBeat (beats));
    return 0;
}

// Derived from the length in milliseconds and the present tempo, not from the fraction last asked
// for, so a tempo change can alter the answer.
BeatFraction TessaloomDJMultiFxLayer::getBeat() const
{
    return layerbeats::snapToBeat (layerbeats::quantizerLengthMs (getQuantizeManager()),
                                   layerbeats::clockBpmOf (*this));
}

// Writes the value as it is and leaves levelKnob alone, so the next effect created starts from the
// knob and not from this value. No test for -1 is needed, as each row has a level entry.
int TessaloomDJMultiFxLayer::setLevel (float value)
{
    auto* effect = getRunningEffect();
    if (effect == nullptr)
        return 1;
    effect->setParameter (mappedIndex (0), value);
    return 0;
}

// Only the voice effects and the reverb react; for other running effects the value is dropped and
// the answer is still 0. The rows of both kinds have a second entry, so m is a real index where it
// is used.
int TessaloomDJMultiFxLayer::setSubParameter (float x)
{
    auto* effect = getRunningEffect();
    if (effect == nullptr)
        return 1;
    const int m = mappedIndex (1);
    if (isVoiceEffect (*effect))
    {
        // The lower half is doubled: -50 already reaches -100.
        const float v = x < 0.0f ? 2.0f * x : x;
        // Values above 0 are not doubled: 30 stays 30 and 150 becomes 100, while -80 doubles to
        // -160 and is held at -100.
        effect->setParameter (m, std::clamp (v, -kVoiceLimit, kVoiceLimit));
    }
    else if (hasName (*effect, "REVERB"))
    {
        effect->setParameter (m, x);
    }
    return 0;
}

} // namespace vqxfrm
