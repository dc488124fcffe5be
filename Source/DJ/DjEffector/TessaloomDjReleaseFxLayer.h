#pragma once

#include "EffectLayerBase.h"

namespace vqxfrm
{

// The layer of the three release effects: a vinyl brake, a release echo
// and a back spin, at insert position 7. No knobs: the user picks the
// effect, sets its length and turns it on. The release echo switches at the
// quantise manager's next window, the other two at once. Records the last
// 9000 ms of its input (also while no effect runs) for the back spin.
//
// Threads: as EffectLayerBase.
class TessaloomDjReleaseFxLayer : public EffectLayerBase
{
public:
    static constexpr int kNumEffectTypes = 3;
    static constexpr int kRingMs = 9000;
    static constexpr int kInsertPosition = 7;

    // The lengths a release effect is given: parameter 0 (its time) and,
    // for the back spin, parameter 1 (two beats), before they are limited
    // to the parameters' ranges.
    struct Lengths
    {
        int count = 0;
        float time = 0.0f;
        float twoBeats = 0.0f;
    };

    TessaloomDjReleaseFxLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager);

    // The name of a type's effect; null outside 0..2.
    static const char* nameOf (int type) noexcept;
    // The lengths an effect of that name takes for a time of `ms` at `bpm`.
    static Lengths lengthsFor (const char* effectName, float ms, double bpm) noexcept;
    // Whether an effect of that name is switched at the quantise windows.
    static bool isQuantised (const char* effectName) noexcept;

    int getNumEffects() const override { return kNumEffectTypes; }
    juce::String getEffectName() const override { return "DONT USE THIS METHOD"; }
    int getNumParameters() const override { return 1; }
    int setParameterRatio (int, float) override { return fxresult::kNotSupported; }
    float getParameter (int) const override { return 0.0f; }
    ParameterRange getParameterRange (int) const override
    {
        return { 1.0f, 0.0f, 2147483647, 0.5f, ParameterRange::continuousKind };
    }
    int getParameterNumValues (int) const override { return 256; }
    float getParameterDefault (int) const override { return 0.5f; }
    juce::String getParameterName (int) const override { return {}; }
    juce::String getParameterText (int) const override { return {}; }
    int setBeatTimeMs (int ms) override;
    int setBeat (BeatFraction beats) override;
    BeatFraction getBeat() const override;
    int setLevel (float) override { return fxresult::kNotSupported; }
    int setSubParameter (float) override { return fxresult::kNotSupported; }
    void createEffect (int type, int slot, int bufferSize, double samplingRate) override;
    bool usesQuantizeManager() const override;
    bool usesQuantizeManagerForSlot (int slot) const override;

protected:
    virtual EffectBase* makeEffect (int type, int rate, int bufferSize);

private:
    void applyLengths (float ms);
};

} // namespace vqxfrm
