#pragma once

#include "MappedEffectLayer.h"

#include <array>

namespace vqxfrm
{

// The layer of the eighteen beat effects played from one level knob
// (delays, echoes, reverb, rolls, modulation and the two voice effects).
// Every effect runs through the quantise manager; a new effect starts with
// the remembered level and the quantise manager's present length, so a
// switch keeps the user's settings. Logical parameter 0 is the level, 1 the
// time (or the voice effects' second parameter). Records the last 9000 ms
// of its input for the rolls.
//
// Threads: as EffectLayerBase; the knob memory is written and read on the
// message thread.
class TessaloomDJMultiFxLayer : public MappedEffectLayer
{
public:
    static constexpr int kNumEffectTypes = 18;
    static constexpr int kRingMs = 9000;
    static constexpr int kNumLogicalParameters = 2;

    using Record = std::array<int, kNumLogicalParameters>;

    struct EffectRow
    {
        const char* name;
        int position;
        Record record;
    };

    TessaloomDJMultiFxLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager);

    // The table row of a type; null outside 0..17.
    static const EffectRow* rowOf (int type) noexcept;

    int getNumEffects() const override { return kNumEffectTypes; }
    juce::String getEffectName() const override { return "DONT USE THIS METHOD"; }
    int getNumParameters() const override { return 1; }
    int setParameterRatio (int index, float ratio) override;
    int setBeatTimeMs (int ms) override;
    int setBeat (BeatFraction beats) override;
    BeatFraction getBeat() const override;
    int setLevel (float value) override;
    int setSubParameter (float value) override;
    void createEffect (int type, int slot, int bufferSize, double samplingRate) override;

    Record getRecord (int slot) const noexcept;
    float getLevelKnob() const noexcept { return levelKnob.load (std::memory_order_relaxed); }

protected:
    virtual EffectBase* makeEffect (int type, int rate, int bufferSize);

private:
    int mappedIndex (int logical) const noexcept override;

    std::array<std::array<std::atomic<int>, kNumLogicalParameters>, kNumSlots> parameterMap {};
    // Relaxed: one word, written and read on the message thread.
    std::atomic<float> levelKnob { 0.5f };
};

} // namespace vqxfrm
