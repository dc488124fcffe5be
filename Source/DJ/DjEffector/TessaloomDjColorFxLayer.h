#pragma once

#include "MappedEffectLayer.h"

#include <array>

namespace vqxfrm
{

// The layer of the twelve colour effects, played with a COLOR and a PARAM
// knob (0..1). It remembers both knobs and hands them to every effect it
// creates, so a switch keeps the knobs where the user left them. Colour
// effects are not beat-synchronised: they are switched at once, and the
// layer's beat operations do nothing. Its gate/compressor follows the
// layer's side-chain source (the mixer's envelope array of the colour
// unit's deck channel), when it has one.
//
// Threads: as EffectLayerBase; the knob memory is written and read on the
// message thread.
class TessaloomDjColorFxLayer : public MappedEffectLayer
{
public:
    static constexpr int kNumEffectTypes = 12;
    static constexpr int kNumLogicalParameters = 2;

    using Record = std::array<int, kNumLogicalParameters>;

    struct EffectRow
    {
        const char* name;
        int position;
        bool outputHighPass;
    };

    TessaloomDjColorFxLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager);

    // The table row of a type; null outside 0..11.
    static const EffectRow* rowOf (int type) noexcept;

    int getNumEffects() const override { return kNumEffectTypes; }
    juce::String getEffectName() const override;
    int getNumParameters() const override { return 2; }
    int setParameterRatio (int index, float ratio) override;
    int setBeatTimeMs (int) override { return fxresult::kNotSupported; }
    int setBeat (BeatFraction) override { return fxresult::kNotSupported; }
    BeatFraction getBeat() const override;
    int setLevel (float) override { return fxresult::kNotSupported; }
    void createEffect (int type, int slot, int bufferSize, double samplingRate) override;
    bool usesQuantizeManager() const override { return false; }

    Record getRecord (int slot) const noexcept;
    float getColorKnob() const noexcept { return colorKnob.load (std::memory_order_relaxed); }
    float getParamKnob() const noexcept { return paramKnob.load (std::memory_order_relaxed); }

protected:
    virtual EffectBase* makeEffect (int type, int rate, int bufferSize);

private:
    int mappedIndex (int logical) const noexcept override;

    std::array<std::array<std::atomic<int>, kNumLogicalParameters>, kNumSlots> parameterMap {};
    // Relaxed: single words, written and read on the message thread.
    std::atomic<float> colorKnob { 0.5f };
    std::atomic<float> paramKnob { 0.5f };
};

} // namespace vqxfrm
