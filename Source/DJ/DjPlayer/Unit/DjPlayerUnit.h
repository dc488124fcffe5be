#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/Tools/SerialNumbered.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/KeyHeadFlags.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace vqxfrm
{

class ActiveCensorBehavior;
class ActiveLoopBehavior;
class ControllerPerformanceBehavior;
class AutoCueBehavior;
class AutoGainAdjuster;
class CueBehaveDispatcher;
class CueBehavior;
class DjKeySyncMasterBehavior;
class DjKeySyncSlaveBehaveDispatcher;
class DVSBehavior;
class DjPlayerCore;
struct LoadParam;
class DjPlayerQuantizePolicy;
class DjPlayerState;
class DjPlayerUnitState;
class DjPlayerUnitStatBroadcaster;
class DjPlayerUnitSourceLoader;
class OutputWaitState;
class IPlayHistoryRegistry;
class PlayHistoryRegisterer;
class ScanBehavior;
class SlipBehavior;
class SlicerBehavior;
class IDjPlayerSlicer;
class BeatSearchBehavior;
class StretchBehavior;
class DjSyncMasterBehavior;
class DjSyncSlaveBehaveDispatcher;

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
class DjPlayerUnit : public IAudioProcessUnit,
                     public IDjPlayerControl,
                     public SerialNumbered<fourCharCode ("DjPU")>,
                     private juce::Timer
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
    CueBehavior* getQuantizedCueBehavior() const noexcept { return quantizedCueBehavior.get(); }
    StretchBehavior* getStretchBehavior() const noexcept { return stretchBehavior.get(); }
    DjPlayerQuantizePolicy* getQuantizePolicy() const noexcept { return quantizePolicy.get(); }
    AutoGainAdjuster* getAutoGainAdjuster() const noexcept { return autoGainAdjuster.get(); }
    DjSyncSlaveBehaveDispatcher* getSyncSlaveDispatcher() const noexcept { return syncSlaveDispatcher.get(); }
    DjSyncMasterBehavior* getSyncMasterBehavior() const noexcept { return syncMasterBehavior.get(); }
    SlipBehavior* getSlipBehavior() const noexcept { return slipBehavior.get(); }
    SlicerBehavior* getSlicerBehavior() const noexcept { return slicerBehavior.get(); }
    IDjPlayerSlicer* getSlicer() override;
    IDjPlayerDVS* getDVS() override;
    // The timecode control; null on decks built without it.
    DVSBehavior* getDVSBehavior() const noexcept { return dvsBehavior.get(); }
    ScanBehavior* getScanBehavior() const noexcept { return scanBehavior.get(); }
    AutoCueBehavior* getAutoCueBehavior() const noexcept { return autoCueBehavior.get(); }
    ActiveLoopBehavior* getActiveLoopBehavior() const noexcept { return activeLoopBehavior.get(); }
    ActiveCensorBehavior* getActiveCensorBehavior() const noexcept { return activeCensorBehavior.get(); }
    ControllerPerformanceBehavior* getControllerPerformanceBehavior() const noexcept
    {
        return controllerPerformance.get();
    }
    DjPlayerUnitSourceLoader* getSourceLoader() const noexcept;
    PlayHistoryRegisterer* getPlayHistoryRegisterer() const noexcept { return playHistoryRegisterer.get(); }
    DjKeySyncSlaveBehaveDispatcher* getKeySyncSlaveBehavior() const noexcept { return keySyncSlave.get(); }
    DjKeySyncMasterBehavior* getKeySyncMasterBehavior() const noexcept { return keySyncMaster.get(); }
    // Prefers this deck as key sync master (its key head's first flag).
    void setPreferredAsKeySyncMaster (bool preferred);

    // Hands the deck's play-history registerer its registry and makes it a
    // listener of the deck (message thread).
    void setPlayHistoryRegistry (IPlayHistoryRegistry* registry) override;
    void setAudioAnalysisManager (IAudioAnalysisManager* manager) override;
    void setPreparedDataManager (IPreparedDataManager* manager) override;
    IPreparedDataListener* getPreparedDataListener() override;
    IAutoGainControl* getAutoGainControl() override;

    // The face callers command the deck through: the configuration's
    // decorator (the streaming event sender), or the deck itself.
    IDjPlayerControl& getControl() noexcept { return decorator != nullptr ? *decorator : *this; }

    // Commands (see IDjPlayerControl).
    int load (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options) override;
    int load (IControlClient* client) override;
    int setAutoCueLevel (int levelDb) override;
    int enableAutoCue (IControlClient* client, EnableOrNot enable) override;
    int enableQuantize (EnableOrNot enable) override;
    int enableSlip (EnableOrNot enable) override;
    int setQuantizeMode (std::uint8_t waitMode, bool apply) override;
    int setQuantizeEnabled (int target, bool enabled, bool apply) override;
    int setQuantizeUnit (int target, Beats unit, bool apply) override;
    int setQuantizeUnit (Beats unit, bool apply) override;
    int enableMasterTempo (EnableOrNot enable) override;
    int enableVinyl (EnableOrNot enable) override;
    int enableHotCueSampler (EnableOrNot enable) override;
    int enableAutoBeatLoopStartMode (EnableOrNot enable) override;
    int adjustVinylSpeed (float stopRate, float startRate) override;
    int adjustVinylSpeedByDefaultTable (int stopIndex, int startIndex) override;
    int instantDouble (IControlClient* client, IDjPlayerControl* source) override;
    int sequenceLoad (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options,
                      ISyncMaster* master) override;
    IGridEditListener* getGridEditListener() override;
    int setAsSyncSlave (EnableOrNot enable) override;
    int setBeatSyncPolicy (int policy) override;
    int enableMultiBpmSync (EnableOrNot enable) override;
    int syncPlayPositionMsAt (IControlClient* client, int positionMs, IDjPlayerControl* master,
                              int masterPositionMs) override;
    operator ISyncMaster*() override;
    operator ISyncSlave*() override;
    int play (IControlClient* client) override;
    int pause (IControlClient* client) override;
    int scratch (IControlClient* client, bool touching, float speed, bool exitBackCue) override;
    int stopScratch (IControlClient* client, bool flag) override;
    int setBendDiff (IControlClient* client, float bendRatioDiff) override;
    int setBendSlope (IControlClient* client, float slope, bool resetBend) override;
    int setBaseTempoRatio (IControlClient* client, float tempoRatio) override;
    int changePlayDirection (IControlClient* client, bool forward, bool slip) override;
    int movePlayPositionMs (IControlClient* client, int positionMs, bool play) override;
    int movePlayPositionRatio (IControlClient* client, float ratio, bool play) override;
    int shiftPlayKeySemitone (IControlClient* client, int semitones) override;
    int resetPlayKey (IControlClient* client) override;
    int setOrientedKeyCode (IControlClient* client, IKeyInfo::KeyCode key) override;
    operator IKeySyncMaster*() override;
    operator IKeySyncSlave*() override;
    int backToCurrentCue (IControlClient* client) override;
    int backToCurrentCueAndKeepPlaying (IControlClient* client) override;
    int startScan (IControlClient* client, bool forward, const ScanParam* param) override;
    int stopScan (IControlClient* client) override;
    int msSearch (IControlClient* client, bool forward) override;
    int beatSearch (IControlClient* client, bool forward, Beats beats, bool play, bool withdraw) override;
    int setPointsAsCurrentLoop (IControlClient* client, int inMs, int outMs, bool moveToCue, Beats beats) override;
    int reloop (IControlClient* client) override;
    int exitLoop (IControlClient* client, bool flag) override;
    int loopCut (IControlClient* client, bool jump) override;
    int loopDouble (IControlClient* client, bool jump) override;
    int loopMove (IControlClient* client, int count, int extra) override;
    int adjustLoopPoint (IControlClient* client, bool inPoint, int ms) override;
    int adjustLoopLength (IControlClient* client, double beats) override;
    int launchHotCue (IControlClient* client, int number, bool flag, int key) override;
    int stopHotCue (IControlClient* client, int number) override;
    int recHotCue (IControlClient* client, int number) override;
    int recPointsAsHotCue (IControlClient* client, int number, int inMs, int outMs, Beats beats) override;
    int deleteHotCue (IControlClient* client, int number) override;
    int enableActiveLoop (IControlClient* client, EnableOrNot enable) override;
    int setCurrentCue (IControlClient* client, bool moveToCue) override;
    int setLoopOutPoint (IControlClient* client, bool flag, bool stopScratch, bool flag2) override;
    int registValidAutoLoopBeats (IControlClient* client, const std::vector<Beats>& lengths) override;
    int autoBeatLoop (IControlClient* client, EnableOrNot mode, Beats beats, bool jump, bool fromCue) override;
    int instantSlipLoop (IControlClient* client, Beats beats, bool jump) override;
    int exitInstantSlipLoop (IControlClient* client, bool exitLoop) override;
    int jumpToLoopInPoint (IControlClient* client) override;
    int setPointsAsActiveLoop (IControlClient* client, const CuePointInfoList& list) override;
    double getQuantizedPosMs (double ms) override;
    IDjPlayerState* refDjPlayerState() override;
    void addDjPlayerStatListener (IDjPlayerStatListener* listener) override;
    void removeDjPlayerStatListener (IDjPlayerStatListener* listener) override;
    IAudioProcessUnit* getAudioProcessUnit() override;
    IDjPlayerActiveCensor* getActiveCensor() override;
    IControllerPerformance* getControllerPerformance() override;

    // The rate (speed per ms) of entry `index` (clamped to 0..255) of the
    // default vinyl ramp table.
    static float getDefaultVinylRate (int index) noexcept;

    // The deck a command face stands for: a streaming decorator forwarding
    // to a deck, else null.
    static DjPlayerUnit* deckBehind (IDjPlayerControl* face) noexcept;

    // The retry of an instant double waiting for a master (message thread;
    // the deck's timer calls it one audio block after the nomination).
    void timerCallback() override;
    bool hasPendingInstantDouble() const noexcept { return pendingInstantDouble != nullptr; }
    // The retry interval in ms: one block rounded up, plus 1.
    int getInstantDoubleRetryMs() const noexcept;

private:
    int handOverLoad (IControlClient* client, DjPlayerAudioSourceInfo* track, LoadParam& request);

    struct PendingInstantDouble : public ExistenceConfirmable
    {
        IControlClient* client = nullptr;
    };

    void build();
    // Withdraws this deck's master nomination of `kind`, when the face lives.
    void withdrawNomination (int kind);
    // Keeps the retry record and starts the one-block timer.
    int arrangeInstantDoubleRetry (IControlClient* client);
    int copyFromDeck (IControlClient* client, DjPlayerUnit& source);
    bool hasTrack();
    bool moveIgnored();
    // The timecode control when it holds the deck in mode `mode` (1 relative, 2 absolute).
    bool dvsHolds (int mode) const noexcept;
    int moveTo (IControlClient* client, int target, bool play);
    int backToCue (IControlClient* client, bool keepPlaying);
    int afterQuantizeSetting (bool apply);
    bool isHotCueNumber (int number) const noexcept { return number >= 0 && number < config.hotCueCount; }
    int enableCurrentLoop (IControlClient* client, int mode, bool flag);
    int resizeLoop (IControlClient* client, Beats ratio, bool jump, const char* command);
    int editHotCue (IControlClient* client, int number, bool erase, const char* command);

    DjPlayerConfig config;
    std::unique_ptr<DjPlayerCore> core;
    DjPlayerState* playState = nullptr;
    OutputWaitState* outputWaitState = nullptr;
    std::unique_ptr<CueBehaveDispatcher> cueBehaveDispatcher;
    std::unique_ptr<CueBehavior> cueBehavior;
    std::unique_ptr<CueBehavior> quantizedCueBehavior;
    std::unique_ptr<StretchBehavior> stretchBehavior;
    std::unique_ptr<DjSyncSlaveBehaveDispatcher> syncSlaveDispatcher;
    std::unique_ptr<DjSyncMasterBehavior> syncMasterBehavior;
    std::unique_ptr<PendingInstantDouble> pendingInstantDouble;
    int preparedBlockSize = kInitialBlockSize;
    std::unique_ptr<SlipBehavior> slipBehavior;
    std::unique_ptr<SlicerBehavior> slicerBehavior;
    std::unique_ptr<ScanBehavior> scanBehavior;
    std::unique_ptr<BeatSearchBehavior> beatSearchBehavior;
    std::unique_ptr<AutoCueBehavior> autoCueBehavior;
    std::unique_ptr<ActiveLoopBehavior> activeLoopBehavior;
    std::unique_ptr<ActiveCensorBehavior> activeCensorBehavior;
    std::unique_ptr<DVSBehavior> dvsBehavior;
    // Hears the core's events at once on the audio thread: the track loader
    // (jumps during an instant double) and the timecode control listen here.
    std::unique_ptr<DjPlayerUnitStatBroadcaster> syncStatBroadcaster;
    std::unique_ptr<ControllerPerformanceBehavior> controllerPerformance;
    std::unique_ptr<DjPlayerQuantizePolicy> quantizePolicy;
    std::unique_ptr<AutoGainAdjuster> autoGainAdjuster;
    std::unique_ptr<PlayHistoryRegisterer> playHistoryRegisterer;
    std::unique_ptr<DjKeySyncSlaveBehaveDispatcher> keySyncSlave;
    std::unique_ptr<DjKeySyncMasterBehavior> keySyncMaster;
    // The key head's first flag (the master holds it counted too).
    RefCountedObjExPtr<PreferredKeyMasterFlag> preferredKeyMaster;
    std::unique_ptr<IDjPlayerControl> decorator;
    std::unique_ptr<DjPlayerUnitState> publishedState;
    std::unique_ptr<DjPlayerUnitStatBroadcaster> statBroadcaster;
    std::vector<Float2> workBuffer; // sized by prepareToPlay, never on the audio thread
    bool complete = false;
};

} // namespace vqxfrm
