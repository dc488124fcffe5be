#pragma once

#include "ChannelRoutingGroup.h"
#include "ClipTrackPlayerUnit.h"
#include "IMultiTrackPlayer.h"

#include "Source/Audio/AudioGraph/GraphNodeRenderer.h"
#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Audio/Messaging/RecievableAudioRenderer.h"
#include "Source/Audio/Messaging/StatBroadcaster.h"
#include "Source/Audio/Sync/ClockGen/FlexibleClockGenerator.h"
#include "Source/Audio/Sync/LocalSyncManager.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The sampler engine: one unit of the engine's graph with sixteen clip
// tracks (by the DJ system's configuration) in an inner graph whose routing
// units mix them to the cue-monitor pair and the master-out pairs. It keeps
// the master volume, one quantise policy for all tracks, its own clock (which
// runs while a looped clip plays) and a local sync manager through which the
// sampler takes part in the tempo-master election.
//
// Threads: construct, initialize and destroy on the message thread. The
// commands (switchClipSlots) from any thread run on the audio thread at the
// start of the next block. Setters and getters from any thread; listeners
// added, removed and told on the message thread. prepareToPlay and
// processBlock on the audio thread (or with rendering stopped).
class MultiTrackPlayerUnit : public IMultiTrackPlayer,
                             public RecievableAudioRenderer,
                             public IAudioProcessUnit,
                             public FlexibleClockGenerator::Listener
{
public:
    static constexpr int kTaskArenaBytes = 4096;
    static constexpr int kMaxTaskBytes = 64;
    static constexpr double kInitialSampleRate = 44100.0;
    static constexpr int kInitialBlockSize = 256;
    // Volumes below this read as off (1/85).
    static constexpr float kVolumeOnThreshold = 0.011764706f;
    static constexpr float kMaxMasterVolume = 10.0f;

    // `localSyncManager` may be null; the unit owns it.
    MultiTrackPlayerUnit (const MultiTrackPlayerConfig& config, std::unique_ptr<LocalSyncManager> localSyncManager);
    ~MultiTrackPlayerUnit() override;

    // Builds the inner graph once: output node, cue monitor, routing groups,
    // tracks and their connections; registers the clock and the tracks with
    // the local sync manager.
    void initialize();

    // IMultiTrackPlayer.
    bool isSyncEnabled() const override;
    void enableSync (bool enable) override;
    void loadClips() override;
    void switchClipSlots (int slot, bool launchIfStopped) override;
    void setMasterVolume (float volume) override;
    float getMasterVolume() override;
    bool isMasterVolumeOn() override;
    void setQuantizePolicy (const ClipQuantizePolicy& policy) override;
    void getQuantizePolicy (ClipQuantizePolicy& policy) override;
    bool setBpm (double bpm) override;
    double getBpm() override;
    void nominateAsSyncMaster (bool nominate) override;
    bool isNominatedAsMaster() override;
    ChannelPair getMonitorCueChannelIndex() override { return { 0, 1 }; }
    ChannelPair getMasterOutChannelIndex (int pair) override;
    int getNumMasterOuts() override { return int (groups.size()); }
    int getNumClipTracks() override { return int (tracks.size()); }
    IClipTrackPlayer* getClipTrackPlayer (int index) override;
    int indexOfClipTrackPlayer (const IClipTrackPlayer* track) override;
    FlexibleClockGenerator* getClockGenerator() override { return &clock; }
    operator ISyncMaster*() override;
    operator ISyncSlave*() override;
    // The processor's own listener registration stays reachable beside this one.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    void addListener (IMultiTrackPlayerStatListener* listener, bool alsoToTracks) override;
    void removeListener (IMultiTrackPlayerStatListener* listener) override;

    // FlexibleClockGenerator::Listener.
    void onSyncModeChanged (const FlexibleClockGenerator& clock) override;

    // Processor.
    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool acceptsMidi() const override { return true; }

    // False while a track plays a looped clip (or auto-stop is off).
    bool canStopClock();

    void doSwitchClipSlots (int slot, bool launchIfStopped);

    ClipTrackPlayerUnit* getTrack (int index) const noexcept;
    LocalSyncManager* getLocalSyncManager() const noexcept { return localSyncManager.load (std::memory_order_acquire); }
    const MultiTrackPlayerConfig& getConfig() const noexcept { return config; }
    int getNumGraphNodes() const { return graph.getNumNodes(); }
    // Whether a block whose inner graph rests on silence is given its
    // silence without rendering the graph (on by default; any thread, taken
    // at the next block), and how many blocks were so far (any thread).
    void skipBlocksAtRest (bool skip) noexcept { skipAtRest.store (skip, std::memory_order_relaxed); }
    std::int64_t getNumBlocksSkippedAtRest() const noexcept { return blocksSkippedAtRest.load (std::memory_order_relaxed); }
    int getNumGraphConnections() const { return int (graph.getConnections().size()); }

protected:
    void doRenderOutputAudio (const Float2*, Float2*, int) override {}

private:
    using UnitBroadcaster = StatBroadcaster<IMultiTrackPlayerStatListener, IMultiTrackPlayer, IMultiTrackPlayer>;

    // The inner graph's block of `numSamples` would be silence that changes
    // nothing but the tracks' still bookkeeping: every track takes its still
    // path, every routing group's ramps stand at their targets and no node
    // is suspended (audio thread; takes the groups' targets of the block).
    bool restsOnSilence (const juce::AudioBuffer<float>& buffer);

    // A live local sync manager, or null (reporting `method`; `drop` also
    // forgets a dead one).
    LocalSyncManager* liveManager (const char* method, bool drop);

    MultiTrackPlayerConfig config;
    juce::AudioProcessorGraph graph;
    std::vector<ClipTrackPlayerUnit*> tracks;  // graph-owned
    // The tracks' nodes, in the same order (graph-owned): a bypassed node
    // renders its bypass instead of the track.
    std::vector<juce::AudioProcessorGraph::Node*> trackNodes;
    std::vector<ChannelRoutingGroup*> groups;  // graph-owned
    MonitorCue* monitorCue = nullptr;          // graph-owned
    std::unique_ptr<UnitBroadcaster> broadcaster;
    // Owned (deleted by the destructor). A control thread forgets a dead
    // manager (stores null) while the audio thread reads the pointer:
    // acquire/release, so a reader sees either the manager or null.
    std::atomic<LocalSyncManager*> localSyncManager { nullptr };
    FlexibleClockGenerator clock;
    AtomicClipQuantizePolicy quantizePolicy;
    const int outputPairs;
    // Renders the inner graph's nodes: the framework's own render takes
    // every node's callback lock and allocates the channel list of nodes
    // with 32 or more inputs each block; this one does neither.
    GraphNodeRenderer renderer;
    // Relaxed: single values that order nothing else.
    std::atomic<bool> skipAtRest { true };
    std::atomic<std::int64_t> blocksSkippedAtRest { 0 };
    bool clockStopped = false; // audio thread
    int lastBlockSamples = 0;  // audio thread
};

} // namespace vqxfrm
