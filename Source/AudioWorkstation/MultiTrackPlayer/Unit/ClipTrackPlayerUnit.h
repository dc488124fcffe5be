#pragma once

#include "ClipSlotManager.h"
#include "ClipSynchronizer.h"
#include "ClipTrackStatBroadcaster.h"
#include "IAudioInputChannel.h"
#include "IClipTrackPlayer.h"
#include "MultiTrackPlayerConfig.h"

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/ClipPlayer/AudioClipPlayer/AudioClipPlayer.h"
#include "Source/Common/Tools/Smoother/SlewedGain.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

class FlexibleClockGenerator;
class LevelMeterSourceUnit;

// One sampler track: a node of the sampler's inner graph with no input and
// two outputs. It plays the clip of its active slot through its clip player,
// launches and switches on the master's quantise points when the clip
// follows the master, applies a 3 ms output gain ramp (clip gain x track
// gain, 0 when muted) and tells the routing units where it wants to be
// heard.
//
// Threads: see IClipTrackPlayer. Commands (load, unload, launch, switch,
// stop, beat grid, sync mode) become tasks of the clip player's renderer and
// run on the audio thread at the start of the next block; loadClip opens the
// clip's file on the calling thread first (never call it on the audio
// thread). Direct setters write atomics at once. Every notification reaches
// the listeners on the message thread. prepareToPlay and processBlock on the
// audio thread (or with rendering stopped); the do-operations on the audio
// thread.
class ClipTrackPlayerUnit : public IClipTrackPlayer,
                            public IAudioProcessUnit,
                            public IAudioInputChannel,
                            public IAudioClipPlayerListener,
                            public SerialNumbered<fourCharCode ("CTPU"), AtomicSerialCounter>
{
public:
    static constexpr float kGainRampMs = 3.0f;
    static constexpr float kMaxOutputGain = 10.0f;
    static constexpr int kInitialBlockSize = 256;

    // `clock` and `policy` belong to the sampler unit and outlive the track.
    ClipTrackPlayerUnit (MultiTrackPlayerConfig& config, FlexibleClockGenerator* clock,
                         const AtomicClipQuantizePolicy* policy);
    ~ClipTrackPlayerUnit() override;

    // IClipTrackPlayer.
    void loadClip (ClipInfo* clip, int slot) override;
    void unloadClip (int slot) override;
    void launchClip (float gain, int slot, bool immediate, int delaySamples) override;
    bool switchClipSlot (int slot, bool launchIfStopped, float gain) override;
    void stopClip (bool force, bool immediate) override;
    void mute (bool muted, int slot) override;
    void enableMasterTempo (bool enable, int slot) override;
    bool setMasterOutRouting (int routingIndex) override;
    void enableCueMonitor (bool enable) override;
    bool setPlayMode (ClipPlayMode mode, int slot) override;
    void setGain (float gain, int slot) override;
    void setTrackGain (float gain) override;
    void setColor (juce::Colour colour, int slot) override;
    void setBeatGrid (FormattedBeatGrid* grid, int slot) override;
    void setSyncMode (bool sync, int slot) override;
    void setStartPosition (double positionMs, int slot) override;
    void getTrackStatus (ClipTrackStatus& status) override;
    void getSlotState (int slot, ClipSlotState& state) override;
    void getState (ClipTrackState& state, bool withClip) override;
    LevelMeterSourceUnit* getLevelMeter() override { return levelMeter.get(); }
    // The processor's own listener registration stays reachable beside this one.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    void addListener (IClipTrackStatListener* listener) override;
    void removeListener (IClipTrackStatListener* listener) override;

    // ISyncSlave.
    bool isSyncEnabled() const override;
    void enableSync (bool enable) override;
    void setMasterPlayHead (const PlayHeadInfo* record) override;

    // Processor.
    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // True when a block of `numSamples` would give silence and only advance
    // the track's count of samples since the master's record and feed its
    // meter: processBlock would take its still path (audio thread).
    bool restsThroughBlock (int numSamples);
    // The still path of processBlock on its two channels, once they hold
    // the block's +0.0: the count advances, the ramp keeps its settled gain
    // and the meter takes the two channels of silence (audio thread; only
    // after restsThroughBlock answered true for this block).
    void passStillBlock (int numSamples);

    // IAudioInputChannel.
    int getMasterOutRouting() const override { return masterOutRouting.load (std::memory_order_relaxed); }
    bool isCueMonitorEnabled() const override { return cueMonitor.load (std::memory_order_relaxed); }

    // IAudioClipPlayerListener (internal): the player started or stopped.
    void onLaunchStateChanged (AudioClipPlayer* player, IControlClient* client) override;

    // Audio-thread work of the commands.
    void doLoadClip (ClipInfo* clip, int slot, IStereoAudioSource* source);
    void doUnloadClip (int slot);
    void doLaunchClipWithQuantize (float gain, int slot, bool immediate, int delay);
    void doSwitchSlotWithQuantize (int slot, bool launchIfStopped, float gain);
    void doSwitchSlot (int slot, int startOffset, bool launchIfStopped, float gain);
    void doLaunchClip (int delay, int startOffset, float gain);
    void doStopClip (bool force, bool immediate);
    void doEnableSync (bool enable);
    void doSetSyncMode (bool sync, int slot);
    void doSetBeatGrid (const FormattedBeatGridPtr& grid, int slot);
    void applyActiveClipSettings (int slot);
    void movePlayingPos (IControlClient* client, int position, bool play);
    void setOutputBpm (double bpm);
    int getSamplesToFadeOut (bool inOutputSamples);

    // The sampler's quantise policy changed: the beat phase kept against the
    // master is cleared (on the audio thread).
    void notifyQuantizePolicyChanged();

    // A clip follows the master: its sync flag is set and it loops (or the
    // configuration syncs clips that do not loop).
    bool followsMaster (const ClipInfo* clip) const noexcept;

    ClipQuantizePolicy getQuantizePolicy() const noexcept { return policy->load(); }
    // Audio thread: the master's record of the present block.
    const PlayHeadInfo* getMasterPlayHead() const noexcept { return masterPlayHead; }
    AudioClipPlayer& getClipPlayer() noexcept { return *player; }
    ClipSynchronizer& getSynchronizer() noexcept { return *synchronizer; }
    ClipSlotManager& getSlotManager() noexcept { return *slots; }
    ClipTrackStatBroadcaster& getBroadcaster() noexcept { return *broadcaster; }
    float getOutputGainTarget() const noexcept { return gainTarget.load (std::memory_order_relaxed); }

private:
    void recomputeGain();
    // A block of `numSamples` (one piece) would render silence and change
    // nothing: the player and the synchroniser are still and the output
    // ramp has settled (audio thread).
    bool isStill (int numSamples);
    // The synchroniser's step for a piece starting `offset` samples after
    // the master's record.
    void syncPiece (int offset, int count);
    void clearPendingLoad();
    void askClockToRun();
    static bool loops (const ClipInfo* clip) noexcept;
    int startOffsetOf (const ClipInfo* clip) const noexcept;

    // Delivers one notification to the listeners on the message thread.
    template <auto Method, typename... Args>
    void notify (Args... args);

    MultiTrackPlayerConfig& config;
    FlexibleClockGenerator* const clock;
    const AtomicClipQuantizePolicy* const policy;

    std::unique_ptr<AudioClipPlayer> player;
    std::unique_ptr<ClipTrackStatBroadcaster> broadcaster;
    ClipSlotManagerPtr slots;
    std::unique_ptr<ClipSynchronizer> synchronizer;
    std::unique_ptr<LevelMeterSourceUnit> levelMeter;

    // Rendering buffer, sized by prepareToPlay; a larger block is rendered
    // in pieces of this size.
    std::vector<Float2> scratch;

    // Written by the setters on any thread, read once per block (relaxed:
    // single values that need no ordering with anything else).
    std::atomic<float> trackGain { 1.0f };
    std::atomic<float> gainTarget { 1.0f };
    std::atomic<int> masterOutRouting { 0 };
    std::atomic<bool> cueMonitor { false };

    f2dsp::SlewedGain outputGain; // audio thread

    // A load or unload waiting for the active clip to stop (audio thread).
    ClipInfoPtr pendingClip;
    StereoAudioSourcePtr<> pendingSource;
    int pendingSlot = 0;
    bool pendingLoad = false;

    // Audio thread only: the record belongs to the master, which rewrites it
    // every block.
    const PlayHeadInfo* masterPlayHead = nullptr;
    // A block larger than the scratch (or than the sampler's own pieces) is
    // rendered in pieces; each piece is synchronised against the master's
    // record brought to the piece's start: the record stands at the start of
    // the first sample rendered after it arrived (audio thread).
    PlayHeadInfo pieceMasterPlayHead;
    int samplesSinceMasterRecord = 0;

    // The master's tempo (its single-precision field) as the audio thread
    // last received it, for the state queries of other threads; negative
    // without a master. Relaxed: a single value read on its own.
    std::atomic<float> masterBpmSeen { kNoMasterBpm };
    static constexpr float kNoMasterBpm = -1.0f;

    // Cleared by the destructor; messages posted to the message thread by
    // setters on other threads check it before they touch the track.
    std::shared_ptr<std::atomic<bool>> alive;
};

} // namespace vqxfrm
