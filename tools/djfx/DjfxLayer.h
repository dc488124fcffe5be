#pragma once

#include "Source/DJ/DjEffector/AbstractFxUnit.h"
#include "Source/DJ/DjEffector/EffectLayerBase.h"

#include <atomic>
#include <vector>

namespace vqxfrm::djfx
{

struct BeatEffectEntry;

// What djfx reports: where the effect was turned on or off and where the
// quantise manager handed it a beat time, in frames of the rendered file.
struct FxEvent
{
    enum Kind
    {
        turnOn,
        turnOff,
        quantisePoint
    };
    Kind kind;
    long long frame;
    float timeMs;   // the beat time handed over (quantise points and turn-on)
    float offsetMs; // how far before the block the turn-on was anchored
};

// Which frame of the file the block being rendered starts at; set by the
// tool before each block, read by the traced effects.
struct RenderPosition
{
    std::atomic<long long> blockStart { 0 };
};

// The layers of the tables, in small: the pad and multi layers build their
// beat effects with the output high-pass at 30 Hz, LEVEL / DEPTH and the
// beat time of the tables (ROBOT and the multi PITCH take their PITCH from
// the length); the colour effects take the knob on COLOR; the release layer
// builds VINYLBRAKE, RELEASEECHO and BACKSPIN with the length as their time;
// every type is built at its table's insert position.
class DjfxLayer : public EffectLayerBase
{
public:
    enum Family
    {
        pad,
        multi,
        colour,
        release
    };

    static constexpr int kMultiEchoType = 1;
    static constexpr int kMultiEchoPosition = 3;

    DjfxLayer (Family family, AudioThreadCallbacker* callbacker, BPMManager* manager, RenderPosition& position,
               std::vector<FxEvent>& events);

    // Whether this family builds `type` today.
    bool builds (int type) const noexcept;
    // The insert position of `type` in this family's table.
    static int positionOf (int type) noexcept;
    static int positionOf (Family family, int type) noexcept;
    // The colour layer switches its effects at once, without the quantise
    // manager, and so do the vinyl brake and the back spin.
    bool usesQuantizeManager() const override;

    int getNumEffects() const override;
    juce::String getEffectName() const override;
    int getNumParameters() const override { return 1; }
    int setParameterRatio (int index, float ratio) override;
    float getParameter (int index) const override;
    ParameterRange getParameterRange (int index) const override;
    int getParameterNumValues (int index) const override { return getParameterRange (index).numValues; }
    float getParameterDefault (int index) const override { return getParameterRange (index).defaultValue; }
    juce::String getParameterName (int index) const override;
    juce::String getParameterText (int index) const override { return juce::String (getParameter (index)); }
    int setBeatTimeMs (int ms) override;
    int setBeat (BeatFraction beats) override;
    BeatFraction getBeat() const override { return getQuantizeManager().getRequestedFraction(); }
    void createEffect (int type, int slot, int bufferSize, double samplingRate) override;

private:
    EffectBase* createBeatEffect (const BeatEffectEntry& entry, int rate, int bufferSize, float beatMs);
    // The filter family's effects of this layer's table; null for others.
    EffectBase* makeFilterFamilyEffect (int type, int bufferSize, double samplingRate);

    const Family family;
    float levelKnob = 0.5f;
    RenderPosition& position;
    std::vector<FxEvent>& events;
};

// A unit of one djfx layer.
class DjfxUnit : public AbstractFxUnit
{
public:
    DjfxUnit (DjfxLayer::Family family, AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller,
              RenderPosition& position, std::vector<FxEvent>& events);

    DjfxLayer& layer() const noexcept { return static_cast<DjfxLayer&> (*getLayer (0)); }
};

} // namespace vqxfrm::djfx
