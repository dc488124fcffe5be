/*
 * Fills the slots of the release-effect layer and turns a length in milliseconds or beats into
 * effect parameters. createEffect builds, configures and installs an effect in one slot; later,
 * setBeatTimeMs and setBeat both end in applyLengths, which touches only the running effect. The
 * effect's name text decides how many lengths it takes and whether it counts as quantised.
 */
#include "TessaloomDjReleaseFxLayer.h"

#include "LayerBeatMapping.h"
#include "LayerEffectFactory.h"

#include "FxComponent/BackSpin/ReleaseFxBackSpin.h"
#include "FxComponent/Echo/ReleaseEcho.h"
#include "FxComponent/VinylBrake/VinylBrakeCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <cstring>

namespace vqxfrm
{

namespace
{
constexpr float kReleaseStartMs = 500.0f;
constexpr float kBackSpinTwoBeatsStartMs = 1000.0f;
// Indexed by effect type, so the order must match the cases of makeEffect and the test for type 2
// in createEffect.
constexpr const char* kReleaseNames[TessaloomDjReleaseFxLayer::kNumEffectTypes] = { "VINYLBRAKE", "RELEASEECHO",
                                                                                     "BACKSPIN" };

// Compares the text, not the pointers; a null name matches nothing, not even another null.
bool sameName (const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp (a, b) == 0;
}
} // namespace

TessaloomDjReleaseFxLayer::TessaloomDjReleaseFxLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager)
    : EffectLayerBase (callbacker, bpmManager, kRingMs, "RELEASE FX")
{
}

const char* TessaloomDjReleaseFxLayer::nameOf (int type) noexcept
{
    return type >= 0 && type < kNumEffectTypes ? kReleaseNames[type] : nullptr;
}

bool TessaloomDjReleaseFxLayer::isQuantised (const char* effectName) noexcept
{
    return sameName (effectName, "RELEASEECHO");
}

TessaloomDjReleaseFxLayer::Lengths TessaloomDjReleaseFxLayer::lengthsFor (const char* effectName, float ms,
                                                                          double bpm) noexcept
{
    if (sameName (effectName, "RELEASEECHO") || sameName (effectName, "VINYLBRAKE"))
        return { 1, ms, 0.0f };
    // The second length depends on the tempo alone, not on ms: at 120 BPM it is 2 * 60000 / 120 =
    // 1000 ms. bpm is a divisor and must not be zero.
    if (sameName (effectName, "BACKSPIN"))
        return { 2, ms, 2.0f * (float) (60000.0 / bpm) };
    // An unknown or null name gets a count of 0, so applyLengths sets nothing.
    return {};
}

EffectBase* TessaloomDjReleaseFxLayer::makeEffect (int type, int rate, int bufferSize)
{
    switch (type)
    {
        case 0: return new VinylBrakeCore (rate, bufferSize);
        case 1: return new ReleaseEcho (rate, bufferSize);
        case 2: return new ReleaseFxBackSpin (rate, bufferSize, getRingBuffer());
        default: return nullptr;
    }
}

void TessaloomDjReleaseFxLayer::createEffect (int type, int slot, int bufferSize, double samplingRate)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    const int rate = samplingRate < 1.0 ? kDefaultSamplingRate : (int) samplingRate;
    // A type outside the table gives a null effect, which still goes through to setEffect below,
    // with position 0.
    EffectBase* effect = nameOf (type) == nullptr ? nullptr : makeEffect (type, rate, bufferSize);
    // The output high-pass stays as the effect has it (off).
    if (effect != nullptr)
    {
        // The start lengths are set before setEffect hands the effect to the slot, so it is never
        // installed unconfigured.
        effect->setParameter (0, kReleaseStartMs);
        if (type == 2)
            effect->setParameter (1, kBackSpinTwoBeatsStartMs);
    }
    setSlotPosition (slot, effect == nullptr ? 0 : kInsertPosition);
    setEffect (slot, effect);
}

bool TessaloomDjReleaseFxLayer::usesQuantizeManagerForSlot (int slot) const
{
    auto* effect = getEffect (slot);
    return effect != nullptr && isQuantised (effect->getName());
}

bool TessaloomDjReleaseFxLayer::usesQuantizeManager() const
{
    return usesQuantizeManagerForSlot (getRunningSlot());
}

void TessaloomDjReleaseFxLayer::applyLengths (float ms)
{
    auto* effect = getRunningEffect();
    if (effect == nullptr)
        return;
    // The limits come from the effect itself, so a request outside a parameter's range is applied
    // as the nearest length it accepts.
    const auto lengths = lengthsFor (effect->getName(), ms, layerbeats::clockBpmOf (*this));
    if (lengths.count >= 1)
        effect->setParameter (0, layerbeats::clampToParameter (*effect, 0, lengths.time));
    if (lengths.count >= 2)
        effect->setParameter (1, layerbeats::clampToParameter (*effect, 1, lengths.twoBeats));
}

int TessaloomDjReleaseFxLayer::setBeatTimeMs (int ms)
{
    // The release effects take their length as a parameter; the quantise
    // manager's length is left alone.
    applyLengths ((float) ms);
    return 0;
}

int TessaloomDjReleaseFxLayer::setBeat (BeatFraction beats)
{
    applyLengths (layerbeats::beatsToMs (beats, layerbeats::clockBpmOf (*this)));
    return 0;
}

BeatFraction TessaloomDjReleaseFxLayer::getBeat() const
{
    // Derived from the quantise manager's length, not from the effect's parameter, so setBeat
    // alone does not change this result.
    return layerbeats::snapToBeat (layerbeats::quantizerLengthMs (getQuantizeManager()),
                                   layerbeats::clockBpmOf (*this));
}

} // namespace vqxfrm
