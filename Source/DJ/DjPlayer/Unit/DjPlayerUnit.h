#pragma once

#include "SlipOffTransport.h"

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/Tools/SerialNumbered.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

class AutoGainAdjuster;
class CueBehaveDispatcher;
class CueBehavior;
class DjPlayerCore;
class DjPlayerQuantizePolicy;
class DjPlayerState;
class OutputWaitState;
class StretchBehavior;

// One DJ deck as a node of the engine's audio graph: the deck core with its
// play state and behaviours, built and wired in a fixed order from a copy of
// the deck configuration, rendering one block per audio callback.
//
// A deck whose construction stops early (its play state failed its check)
// has no behaviours: it renders silence and is never registered.
//
// Threads: construction, destruction and the accessors' wiring on the
// message thread; prepareToPlay with the audio callback stopped;
// processBlock on the audio thread (it never allocates: blocks larger than
// prepared are rendered in pieces). The behaviours' requests from any thread.
class DjPlayerUnit : public IAudioProcessUnit, public SerialNumbered<fourCharCode ("DjPU")>
{
public:
    static constexpr double kInitialSampleRate = 44100.0;
    static constexpr int kInitialBlockSize = 256;

    explicit DjPlayerUnit (const DjPlayerConfig& config);
    ~DjPlayerUnit() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using IAudioProcessUnit::processBlock;

    // Whether every part was built (false: the deck renders silence).
    bool isComplete() const noexcept { return complete; }

    const DjPlayerConfig& getConfig() const noexcept { return config; }
    DjPlayerCore& getCore() noexcept { return *core; }
    DjPlayerState* getPlayState() const noexcept { return playState; }
    OutputWaitState* getOutputWaitState() const noexcept { return outputWaitState; }
    CueBehaveDispatcher* getCueBehaveDispatcher() const noexcept { return cueBehaveDispatcher.get(); }
    CueBehavior* getCueBehavior() const noexcept { return cueBehavior.get(); }
    StretchBehavior* getStretchBehavior() const noexcept { return stretchBehavior.get(); }
    DjPlayerQuantizePolicy* getQuantizePolicy() const noexcept { return quantizePolicy.get(); }
    AutoGainAdjuster* getAutoGainAdjuster() const noexcept { return autoGainAdjuster.get(); }
    SlipOffTransport* getTransport() const noexcept { return transport.get(); }

private:
    void build();

    DjPlayerConfig config;
    std::unique_ptr<DjPlayerCore> core;
    DjPlayerState* playState = nullptr;
    OutputWaitState* outputWaitState = nullptr;
    std::unique_ptr<CueBehaveDispatcher> cueBehaveDispatcher;
    std::unique_ptr<CueBehavior> cueBehavior;
    std::unique_ptr<StretchBehavior> stretchBehavior;
    std::unique_ptr<SlipOffTransport> transport;
    std::unique_ptr<DjPlayerQuantizePolicy> quantizePolicy;
    std::unique_ptr<AutoGainAdjuster> autoGainAdjuster;
    std::vector<Float2> workBuffer; // sized by prepareToPlay, never on the audio thread
    bool complete = false;
};

} // namespace vqxfrm
