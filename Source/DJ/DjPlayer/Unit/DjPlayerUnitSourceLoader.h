#pragma once

#include "Source/Audio/AudioSource/IAudioSourceListener.h"
#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IAudioAnalysisListener.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IPreparedDataListener.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/IGridEditListener.h"
#include "Source/DJ/DjPlayer/Unit/Cue/PublishedCueState.h"
#include "Source/DJ/DjPlayer/LoadParam.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace vqxfrm
{

class AutoCueBehavior;
class AutoGainAdjuster;
class IAudioAnalysisManager;
class IPreparedDataManager;
class BeatGridHolder;
class CueBehaveDispatcher;
class IBeatGrid;
class DjPlayerConfig;
class DjKeySyncMasterBehavior;
class DjKeySyncSlaveBehaveDispatcher;
class DjPlayerState;
class SlipBehavior;
class StretchBehavior;
class DjSyncSlaveBehaveDispatcher;

// Turns a deck's load command into a playable, cued track: empties the deck
// first when it holds a track, opens the deck's paged source on the track's
// location, places the buffering window where play will start, searches the
// first audible frame (auto cue), prepares the key sync nomination, the key
// shift and the cue setting that run when the core installs the new source,
// and hands source and track record to the core. A deck given an analysis
// manager or a prepared-data manager (and configured to ask them) asks for
// the track's missing gain information and beat grid and for its stored hot
// cues, and hands the source over once the answers it waits for are in;
// hot-cue changes can go back to the prepared-data manager.
//
// Threads: setSourceInfo and the routine onAudioSourceChanged() on the
// message thread; the source callbacks of a load on the thread that loads
// (the message thread), onBufferingCompleted on the source's buffering
// thread (it posts itself to the message thread); the source-listener
// onAudioSourceChanged (source) on the audio thread, where it runs the
// prepared tasks and hands them to the deleter thread (nothing is freed on
// the audio thread). The current track record is published through an
// atomic counted slot for readers on any thread. Its deck-notification face
// hears the core's events at once on the audio thread (the deck registers it
// on its sync-stat broadcaster): a play-position jump during an instant
// double keeps the position the deck jumped to. The managers' replies come
// on any thread and are handled on the message thread.
class DjPlayerUnitSourceLoader : public IAudioAnalysisListener,
                                 public IPreparedDataListener,
                                 public IAudioSourceListener,
                                 public IGridEditListener
{
public:
    DjPlayerUnitSourceLoader (DjPlayerState* deckState, const DjPlayerConfig* deckConfig);
    ~DjPlayerUnitSourceLoader() override;

    // Collaborators, given while the deck is built (a dead one is refused).
    void setCueBehavior (CueBehaveDispatcher* dispatcher);
    void setAutoCueBehavior (AutoCueBehavior* behavior);
    void setStretchBehavior (StretchBehavior* behavior);
    void setSlipBehavior (SlipBehavior* behavior);
    void setKeySyncMasterBehavior (DjKeySyncMasterBehavior* behavior);
    void setKeySyncSlaveBehavior (DjKeySyncSlaveBehaveDispatcher* behavior);

    // The key shift (semitones) the load under way asks for, 0 when none:
    // what the deck's key sync master publishes until the track is in. Any
    // thread.
    int getReservedKeyShift() const noexcept { return reservedKeyShift.load (std::memory_order_relaxed); }

    void setSyncSlaveBehavior (DjSyncSlaveBehaveDispatcher* dispatcher);
    // The deck's auto gain (stored as given; null forgets it).
    void setAutoGainAdjuster (AutoGainAdjuster* adjuster) noexcept { autoGain = adjuster; }

    // The optional data managers (the deck's commands test them). Message
    // thread.
    void setAudioAnalysisManager (IAudioAnalysisManager* manager) noexcept { analysisManager = manager; }
    void setPreparedDataManager (IPreparedDataManager* manager) noexcept { preparedDataManager = manager; }
    IAudioAnalysisManager* getAudioAnalysisManager() const noexcept { return analysisManager; }
    IPreparedDataManager* getPreparedDataManager() const noexcept { return preparedDataManager; }
    IPreparedDataListener& getPreparedDataListener() noexcept { return *this; }

    // The load under way waits for analysed data (gain) or prepared data.
    // Message thread.
    bool awaitsManagerData() const noexcept { return sourceOpened && ! (analysisReady && preparedReady); }

    // IAudioAnalysisListener (any thread; handled on the message thread):
    // the reply to the outstanding request of the current track installs its
    // beat grid and gain, and lets a load that waited for it go on.
    void notifyAnalyzedData (std::int32_t requestId, const AudioAnalyzedData& data) override;
    // Not used by this deck: a check message only.
    void notifyAnalyzedDataUpdated (const AudioAnalyzedData& data) override;

    // IPreparedDataListener (any thread; handled on the message thread): the
    // reply to the outstanding request of the current track gives the track
    // record its hot-cue lists (the deck installs them with the source), and
    // lets a load that waited for them go on. An update made by another
    // listener resets the deck's hot cues to the updated list.
    void notifyPreparedData (std::int32_t requestId, PreparedData& data) override;
    void notifyPreparedDataUpdated (const IPreparedDataListener* updater, PreparedData& data) override;
    std::int32_t getNmHotCueSlot() override;
    std::int32_t reservedQuery() override { return 0; }
    IControlClient* getControlClient() override { return nullptr; }

    // Starts a load of `track` (null empties the deck) with `request` (may be
    // null). 1 when the old source was sent out of the core (the load goes on
    // when the core reports the empty deck), else the routine's result; 0 on
    // failure.
    int setSourceInfo (DjPlayerAudioSourceInfo* track, DjPlayerCore* core, const LoadParam* request);

    // The routine: opens the new source when a load waits for it. Message
    // thread only. 1 when nothing is to be done or the source was opened,
    // 0 on failure.
    int onAudioSourceChanged();

    // The current track record (counted), or null.
    DjPlayerAudioSourceInfoPtr refSourceInfo() const;
    // The source of that track (any thread; null when none).
    StereoAudioSourcePtr<> refSource() const;

    // The hot-cue mirror (message thread, called by the deck's broadcaster
    // before it tells the listeners): the track record's hot-cue list takes
    // the deck's hot cues (a list sized to the deck's hot-cue slots is made
    // when the record has none), and an entry's extended integer 0 the state
    // of its cue buffer (1: the audio at its in point is resident). Nothing
    // happens until the deck has installed this track's cues.
    void onHotCueUpdated();
    void onCueBufferStatusUpdated (int number);
    // A copy of the track record's hot-cue list (empty without one); any
    // thread but the audio thread.
    CuePointInfoList copyHotCueList() const;

    // IGridEditListener (the face the deck hands out): the deck plays on
    // the edited grid; kind 3 forgets every beat length measured on the old
    // grid; kind 0 with grid data stores that data in the track record.
    // Other kinds change nothing more.
    void notifyOfGridEdited (const BeatGridHolder& editedGrid, int kind, IBeatGrid* gridData) override;
    // Not used by this deck: a check message only.
    void notifyOfGridDetermined() override;

    // The face the deck registers on its sync-stat broadcaster.
    IDjPlayerStatListener& getDeckListener() noexcept { return deckListener; }
    // The play position jumped (audio thread, from the sync-stat
    // broadcaster): an instant double under way notes it, so that its
    // hand-over keeps the deck where it jumped to. On any other thread only
    // a check message.
    void onPlayPositionJumped (IControlClient* client, IDjPlayerState* state);
    // An instant double waits for its hand-over (any thread).
    bool isInstantDoubleArmed() const noexcept { return instantDoubleArmed.load (std::memory_order_acquire); }

    // A load waits for its buffering to complete before it places the track
    // against a master (instant double, sequence load). Message thread.
    bool awaitsPlacement() const noexcept { return pendingLoad != nullptr && pendingLoad->syncToMaster; }

    // The mode of the last load request (0 plain, 1 instant double, 2 sequence).
    int getLoadMode() const noexcept { return loadMode.load (std::memory_order_relaxed); }

    // IAudioSourceListener.
    void onAudioSourcePrepared (IStereoAudioSource* source) override;
    void onReadyToBuffer (IStereoAudioSource* source) override;
    void onBufferingStarted (IStereoAudioSource* source) override;
    void onAudioSourceChanged (IStereoAudioSource* source) override;
    void onBufferingCompleted (IStereoAudioSource* source) override;

private:
    class TaskBatch;
    class AnalyzeDataNotifyTask;
    class PreparedDataNotifyTask;

    void onAnalyzedDataNotified (std::int32_t requestId, const AudioAnalyzedData& data);
    void onPreparedDataNotified (std::int32_t requestId, PreparedData& data);
    // Decide whether the load waits for analysed or prepared data, asking
    // the managers when it does. Message thread.
    void reqAnalysisData (const DjPlayerAudioSourceInfo& info);
    void reqPreparedData (const DjPlayerAudioSourceInfo& info);
    // The auto gain back at unity (the track's gain is not known).
    void clearTrackGain();
    // Tells the managers to follow (or stop following) `info`'s track.
    void followAtManagers (const DjPlayerAudioSourceInfo& info, bool follow);

    // The loader's deck-notification face; it follows position jumps only.
    class DeckListener : public IDjPlayerStatListener
    {
    public:
        explicit DeckListener (DjPlayerUnitSourceLoader& l) noexcept : loader (l) {}
        void onPlayPositionJumped (IControlClient* client, IDjPlayerState* state) override
        {
            loader.onPlayPositionJumped (client, state);
        }

    private:
        DjPlayerUnitSourceLoader& loader;
    };

    // The hand-over of an instant double: once the new source is installed
    // and buffered, the deck takes the master's position, tempo and play
    // state. Message thread; whether it is armed and whether the position
    // jumped meanwhile are the atomics beside it (the audio thread reads and
    // sets them).
    struct InstantDoubleSync
    {
        bool sourceChangedSeen = true;
        bool bufferingCompletedSeen = true;
        DjSyncSlaveBehaveDispatcher* dispatcher = nullptr;
        const PlayHeadInfo* masterPlayHead = nullptr;
        bool playing = false;
    };

    // Runs once both events were seen; answers whether the play position
    // jumped meanwhile.
    bool runInstantDoubleStep();

    bool handOver (const char* method);
    // The deck's published cues, when they are this track's; false
    // otherwise.
    bool readDeckCuesOfThisTrack (PublishedCueState::Snapshot& cues, const char* method) const;
    void dropPendingLoad() noexcept { pendingLoad.reset(); }
    bool pendingLoadIsLive (const char* method);
    void runPreparedTasks();

    IAudioAnalysisManager* analysisManager = nullptr;
    std::int32_t analysisRequestId = -1;
    IPreparedDataManager* preparedDataManager = nullptr;
    std::int32_t preparedRequestId = -1;
    AutoGainAdjuster* autoGain = nullptr;
    bool analysisReady = false;
    bool preparedReady = false;

    DjPlayerState* deckState;
    const DjPlayerConfig* deckConfig;
    DjPlayerAudioSourceInfoPtr sourceInfo;
    StereoAudioSourcePtr<> source;
    std::unique_ptr<LoadParam> pendingLoad;
    CueBehaveDispatcher* cueDispatcher = nullptr;
    AutoCueBehavior* autoCue = nullptr;
    StretchBehavior* stretch = nullptr;
    SlipBehavior* slip = nullptr;
    DjKeySyncMasterBehavior* keyMaster = nullptr;
    DjKeySyncSlaveBehaveDispatcher* keySlave = nullptr;
    std::atomic<int> reservedKeyShift { 0 };

    DjSyncSlaveBehaveDispatcher* syncDispatcher = nullptr;
    InstantDoubleSync instantDoubleSync;
    std::atomic<bool> instantDoubleArmed { false };
    std::atomic<bool> instantDoubleJumped { false };
    DeckListener deckListener { *this };
    DjPlayerCore* core = nullptr;
    bool changePending = false;
    bool sourceOpened = false;
    std::atomic<int> loadMode { 0 };
    // The cue reset that installed the current record's cues (set on the
    // audio thread when the core swaps the record's source in; 0 until then):
    // the deck's published cues belong to the record while they carry it.
    std::atomic<std::uint32_t> cueResetOfTrack { 0 };
    // Guards the record's hot-cue list between the mirror and the copies.
    mutable std::mutex hotCueListLock;

    // The tasks prepared for the next source change: published by the
    // message thread, taken whole by the audio thread.
    std::atomic<TaskBatch*> preparedTasks { nullptr };

    // Lets a completion posted to the message thread find out whether the
    // loader still exists (both sides on the message thread).
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace vqxfrm
