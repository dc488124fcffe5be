#pragma once

#include "MappedEffectLayer.h"

#include <array>

namespace vqxfrm
{

// The effect layer behind one performance pad: 26 effect types, seventeen
// beat effects driven by LEVEL / DEPTH and a length, nine colour effects
// driven by two knobs. The unit addresses whatever runs through four
// logical parameters (0 level/depth, 1 time, 2 colour knob, 3 parameter
// knob); each slot keeps a record of which effect parameter serves each.
// Records the last 9000 ms of its input for the rolls.
//
// Threads: as EffectLayerBase. createEffect and the parameter and length
// operations on the message thread; createEffect writes only the slot that
// is not running, so the running slot's record is stable under the audio
// thread.
class TessaloomDjPadFxLayer : public MappedEffectLayer
{
public:
    static constexpr int kNumEffectTypes = 26;
    static constexpr int kRingMs = 9000;
    static constexpr int kNumLogicalParameters = 4;

    using Record = std::array<int, kNumLogicalParameters>;

    // One row of the layer's effect table.
    struct EffectRow
    {
        const char* name;
        int position;
        Record record;
        bool outputHighPass;
    };

    TessaloomDjPadFxLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager);

    // The table row of a type; null outside 0..25.
    static const EffectRow* rowOf (int type) noexcept;

    int getNumEffects() const override { return kNumEffectTypes; }
    juce::String getEffectName() const override { return "DONT USE THIS METHOD"; }
    int getNumParameters() const override;
    int setParameterRatio (int index, float ratio) override;
    int setBeatTimeMs (int ms) override;
    int setBeat (BeatFraction beats) override;
    BeatFraction getBeat() const override;
    int setLevel (float value) override;
    void createEffect (int type, int slot, int bufferSize, double samplingRate) override;
    bool usesQuantizeManager() const override;
    bool usesQuantizeManagerForSlot (int slot) const override;

    // The record of a slot (four -1 entries for an empty slot).
    Record getRecord (int slot) const noexcept;

protected:
    // Builds the bare effect of a type (null when the type has no class in
    // this build); createEffect configures it.
    virtual EffectBase* makeEffect (int type, int rate, int bufferSize);

private:
    // The running slot's entry for a logical parameter; -1 (unmapped) for
    // an index outside 0..3.
    int mappedIndex (int logical) const noexcept override;

    std::array<std::array<std::atomic<int>, kNumLogicalParameters>, kNumSlots> parameterMap {};
};

} // namespace vqxfrm
