/*
 * Builds the colour effects and passes the two knobs on to them. createEffect makes one from its
 * type, writes both remembered knobs into it, records its parameter indices for the slot and hands
 * it to the base class. setParameterRatio stores a knob first and then scales it into the running
 * effect's range, so a knob moved with nothing running still reaches the next effect.
 */
#include "TessaloomDjColorFxLayer.h"

#include "LayerEffectFactory.h"

#include "FxComponent/Crush/ColorFxCrush.h"
#include "FxComponent/DubEcho/ColorFxDubEcho.h"
#include "FxComponent/Echo/ColorFxEcho.h"
#include "FxComponent/Filter/ColorFxFilterZqm730QRB2.h"
#include "FxComponent/Jet/ColorFxJetPVW.h"
#include "FxComponent/Noise/ColorFxNoise.h"
#include "FxComponent/Pitch/ColorFxAutoTune.h"
#include "FxComponent/Pitch/ColorFxPitch.h"
#include "FxComponent/Reverb/ColorFxReverb.h"
#include "FxComponent/Space/ColorFxSpace.h"
#include "FxComponent/Sweep/ColorFxSweep.h"

namespace vqxfrm
{

namespace
{
constexpr int kColourNoEntry = -1;
constexpr float kColourHighPassHz = 30.0f;

// "EFFECT BASE": the colour reverb keeps the base class's name.
const TessaloomDjColorFxLayer::EffectRow kColourRows[TessaloomDjColorFxLayer::kNumEffectTypes] = {
    { "FILTER", 6, false },    { "JET", 6, true },      { "CRUSH", 6, true },        { "NOISE", 1, true },
    { "PITCH", 6, true },      { "SPACE", 3, true },    { "DUB ECHO", 3, true },     { "SWEEP", 6, true },
    { "GATE COMP", 6, true },  { "CFX Echo", 3, true }, { "EFFECT BASE", 3, true },  { "CFX AUTO TUNE", 6, true },
};

// One record serves the whole table, since each effect here is driven with the colour at parameter
// 0 and PARAM at 1.
constexpr TessaloomDjColorFxLayer::Record kColourKnobRecord { 0, 1 };
constexpr TessaloomDjColorFxLayer::Record kColourUnmapped { -1, -1 };
} // namespace

// No effect made here takes the ring buffer, so its length is 0.
TessaloomDjColorFxLayer::TessaloomDjColorFxLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager)
    : MappedEffectLayer (callbacker, bpmManager, 0, "COLOR FX", "FX NOT SELECTED")
{
    for (auto& record : parameterMap)
        for (auto& entry : record)
            entry.store (0, std::memory_order_relaxed);
}

const TessaloomDjColorFxLayer::EffectRow* TessaloomDjColorFxLayer::rowOf (int type) noexcept
{
    return type >= 0 && type < kNumEffectTypes ? &kColourRows[type] : nullptr;
}

// The case numbers follow the rows of kColourRows and must move with them. The new object goes to
// the caller, which passes it to setEffect; GATE COMP is the one that also takes the side-chain
// source.
EffectBase* TessaloomDjColorFxLayer::makeEffect (int type, int rate, int bufferSize)
{
    switch (type)
    {
        case 0: return new ColorFxFilterZqm730QRB2 (rate, bufferSize);
        case 1: return new ColorFxJetPVW (rate, bufferSize);
        case 2: return new ColorFxCrush (rate, bufferSize);
        case 3: return new ColorFxNoiseZqm730Qrb2 (rate, bufferSize);
        case 4: return new ColorFxPitch (rate, bufferSize);
        case 5: return new ColorFxSpace (rate, bufferSize);
        case 6: return new ColorFxDubEcho (rate, bufferSize);
        case 7: return new ColorFxSweep (rate, bufferSize);
        case 8: return layerfactory::makeGateComp (rate, bufferSize, sideChainSource);
        case 9: return new ColorFxEcho (rate, bufferSize);
        case 10: return new ColorFxReverb (rate, bufferSize);
        case 11: return new ColorFxAutoTune (rate, bufferSize);
        default: return nullptr;
    }
}

// A bad slot is refused before anything is built. An unknown type carries on with null, which
// clears the slot, its position and its record.
void TessaloomDjColorFxLayer::createEffect (int type, int slot, int bufferSize, double samplingRate)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    const auto* row = rowOf (type);
    EffectBase* effect = row == nullptr ? nullptr : makeEffect (type, (int) samplingRate, bufferSize);
    if (effect != nullptr)
    {
        // Only FILTER has this off in the table; its high-pass settings stay as its constructor
        // left them.
        if (row->outputHighPass)
        {
            effect->outputHighPassCutoffHz = kColourHighPassHz;
            effect->outputHighPassEnabled = true;
        }
        // The remembered knobs as they are (the knob parameters are 0..1).
        effect->setParameter (0, getColorKnob());
        effect->setParameter (1, getParamKnob());
    }
    const auto& record = effect == nullptr ? kColourUnmapped : kColourKnobRecord;
    for (int i = 0; i < kNumLogicalParameters; ++i)
        parameterMap[(size_t) slot][(size_t) i].store (record[(size_t) i], std::memory_order_relaxed);
    setSlotPosition (slot, effect == nullptr ? 0 : row->position);
    setEffect (slot, effect);
}

// The map starts as zeros, which would read as a real record, so an empty slot is recognised by
// its missing effect.
TessaloomDjColorFxLayer::Record TessaloomDjColorFxLayer::getRecord (int slot) const noexcept
{
    if (slot < 0 || slot >= kNumSlots || getEffect (slot) == nullptr)
        return kColourUnmapped;
    return { parameterMap[(size_t) slot][0].load (std::memory_order_relaxed),
             parameterMap[(size_t) slot][1].load (std::memory_order_relaxed) };
}

int TessaloomDjColorFxLayer::mappedIndex (int logical) const noexcept
{
    const int slot = getRunningSlot();
    if (logical < 0 || logical >= kNumLogicalParameters || slot < 0 || slot >= kNumSlots)
        return kColourNoEntry;
    return parameterMap[(size_t) slot][(size_t) logical].load (std::memory_order_relaxed);
}

// No running effect gives "unknown", while an effect whose name is null gives an empty string.
juce::String TessaloomDjColorFxLayer::getEffectName() const
{
    auto* effect = getRunningEffect();
    if (effect == nullptr)
        return "unknown";
    const char* name = effect->getName();
    return name == nullptr ? juce::String() : juce::String (name);
}

int TessaloomDjColorFxLayer::setParameterRatio (int index, float ratio)
{
    if (index == 0)
        colorKnob.store (ratio, std::memory_order_relaxed);
    else if (index == 1)
        paramKnob.store (ratio, std::memory_order_relaxed);
    auto* effect = getRunningEffect();
    const int m = mappedIndex (index);
    if (effect != nullptr && m != kColourNoEntry)
    {
        // Maps 0..1 onto the parameter's range: with a range of -1 to 1, ratio 0.75 gives -1 +
        // 0.75 * 2 = 0.5. The ratio is not clamped, so one above 1 lands past rangeMax.
        const auto range = effect->getParameterRange (m);
        effect->setParameter (m, range.rangeMin + ratio * (range.rangeMax - range.rangeMin));
    }
    return 0;
}

// A manager whose source is not clockSource gives { -1, 1 }, a negative fraction that no real
// length has. With no manager at all the requested fraction is still answered.
BeatFraction TessaloomDjColorFxLayer::getBeat() const
{
    auto* manager = getBpmManager();
    if (manager != nullptr && manager->getSource() != BPMManager::clockSource)
        return { -1, 1 };
    // The layer never asks for a length, so the quantise manager's applied
    // length is the one it was built with, the requested one.
    return getQuantizeManager().getRequestedFraction();
}

} // namespace vqxfrm
