#pragma once

#include "DjfxUnits.h"
#include "TracedEffect.h"

#include "Source/Audio/AudioGraph/AudioGraphConnectedToDevice.h"
#include "Source/mixer/MixerProcessors.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{
class OfflineAudioUnit;
class OfflineAudioUnitBackend;
class ScriptedAudioSession;
} // namespace platform

namespace vqxfrm::djfx
{

// The engine's audio graph on the offline output device at 44,100 Hz with
// one effect insert point: the input file plays into the insert point of
// the effect's position, whose unit (the one the family's layer lives in)
// runs the effect; its BPM manager is a client of the engine's pre-render
// hook. The insert point's float output is
// captured for the tool; the device plays it too.
//
// Threads: one thread builds it and renders; rendering makes it the engine's
// audio thread, and the tool drains the engine's callbacker between blocks as
// the message thread would.
class FxRenderer
{
public:
    static constexpr double kRate = 44100.0;

    FxRenderer (Family family, int position, int blockFrames, std::vector<float> left, std::vector<float> right,
                std::vector<FxEvent>& events);
    ~FxRenderer();

    // Empty when the device renders; otherwise why not.
    juce::String getError() const { return error; }

    AbstractFxUnit& getUnit() noexcept { return *unit; }
    int getLayerIndex() const noexcept { return layerIndex; }
    EffectLayerBase& getLayer() const noexcept { return *unit->getLayer (layerIndex); }

    // Wraps the effect the last selection built (not yet switched in) so
    // that its switches and beat times are reported. False when the layer
    // built none: the type is not built.
    bool traceSelectedEffect();
    int getBlockFrames() const noexcept { return blockFrames; }

    // Renders one block; false when the device could not.
    bool renderBlock();
    long long getRenderedFrames() const noexcept;

    const std::vector<float>& getLeft() const noexcept;
    const std::vector<float>& getRight() const noexcept;

private:
    class Graph;

    const int blockFrames;
    juce::String error;
    RenderPosition position;
    std::shared_ptr<platform::ScriptedAudioSession> session;
    std::shared_ptr<platform::OfflineAudioUnitBackend> units;
    std::unique_ptr<Graph> graph;
    std::unique_ptr<AbstractFxUnit> unit;
    const int layerIndex;
    std::vector<FxEvent>& events;
    platform::OfflineAudioUnit* output = nullptr;
    std::vector<std::int16_t> frames;
};

} // namespace vqxfrm::djfx
