/*
 * Carries one track load of a deck from the request to the sounding source. The load copies its
 * request, empties the deck if it holds a track, opens the new source, asks the managers for
 * missing gain, beat grid and cues, and gives the source to the core once nothing awaited is
 * outstanding. The source's callbacks then pick the start position, settle the cue and publish a
 * batch of work that runs when the core installs the source. After that the deck's hot cues are
 * mirrored back into the track record. The load state belongs to the message thread; atomics and
 * one mutex guard what other threads share.
 */
#include "DjPlayerUnitSourceLoader.h"

#include "Core/DjPlayerState.h"
#include "Cue/AutoCueBehavior.h"
#include "Cue/CueBehaveDispatcher.h"
#include "KeySync/Master/DjKeySyncMasterBehavior.h"
#include "KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"
#include "Slip/SlipBehavior.h"
#include "Stretch/StretchBehavior.h"
#include "Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AnalyzedDataRequest.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/BeatGridHolder.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IAudioAnalysisManager.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IPreparedDataManager.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/PreparedDataRequest.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/Player/AutoGain/AutoGainAdjuster.h"
#include "Source/Common/CommonMessage/TaskOnThread.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr const char* kLoaderPath = "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader";
// Where the analysed grid's check reports, as the player core's grid step.
constexpr const char* kLoaderGridPath = "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerCore";

// Only reports: the caller goes on afterwards, so each failed check has to choose its own way out.
void fail (const char* method) noexcept
{
    CheckMessage::report (kLoaderPath, method);
}

// False as well when no message manager exists, since the query does not create one.
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

//==============================================================================
// The work prepared on the message thread for the moment the core installs
// the new source, in this order: the key sync nomination (a request with
// key sync), the key shift (a request with a key shift) and the cue setting
// of one load, with a copy of its request. The first two hand their work to
// the message thread through the deck's callback buffer, so nothing is
// allocated on the audio thread.
// A batch published while an earlier one still waits keeps that one and runs
// it first. Counted so that the audio thread, which runs it, hands it to the
// deleter thread instead of freeing it.
class DjPlayerUnitSourceLoader::TaskBatch : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    // The request is copied because onBufferingCompleted may drop the pending load before the
    // batch has run. The behaviours are kept as plain pointers, so each step confirms its own
    // again at run time.
    TaskBatch (const LoadParam& request, CueBehaveDispatcher* d, SlipBehavior* s, bool cueAtStart,
               DjKeySyncSlaveBehaveDispatcher* slave, DjKeySyncMasterBehavior* master)
        : param (request), dispatcher (d), slip (s), cueAtTrackStart (cueAtStart), keySlave (slave), keyMaster (master)
    {
    }

    // The chain is owned through plain pointers: freeing the newest batch frees every earlier one
    // with it, whatever their own reference counts say.
    ~TaskBatch() override { delete previous; }

    // Recursion gives publishing order. With A, B and C published in turn, C points to B and B to
    // A, so the work runs as A, B, C and the latest request has the last word.
    void run()
    {
        if (previous != nullptr)
            previous->run();
        if (ExistenceConfirmable::confirm (this))
        {
            if (param.keySync)
                executeKeySync();
            if (param.keyCode != LoadParam::kNoKey)
                executeKeyShift();
            executeCueSetting();
        }
        else
            fail ("onAudioSourceChanged");
    }

    // Written by the publisher before the batch becomes visible in preparedTasks, and not changed
    // after that.
    TaskBatch* previous = nullptr;

private:
    void executeKeySync()
    {
        if (! ExistenceConfirmable::confirm (keySlave))
        {
            fail ("execute");
            return;
        }
        keySlave->nominateAsKeySyncSlave (true);
    }

    void executeKeyShift()
    {
        if (! ExistenceConfirmable::confirm (keyMaster))
        {
            fail ("execute");
            return;
        }
        keyMaster->reqShiftPlayKeySemitone (param.keyCode);
    }

    // The cue is set before play is triggered. Both pointers must be alive even when only one
    // would be used, so a dead slip behaviour also leaves the cue unset.
    void executeCueSetting()
    {
        if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (slip))
        {
            fail ("execute");
            return;
        }

        const auto& cue = param.cuePoint;
        // Zero is a valid cue at the track's first sample; only a negative position means none. A
        // cue from 1000 to 5000 in mode 0 with hotLoopNo -1 passes true for the loop condition. An
        // auto cue, whose out is -1, passes false, and so does any cue in mode 1.
        if (cue.in >= 0)
        {
            CueBehaveDispatcher::CueExInfo info;
            info.ignoreQuantize = true;
            info.loopBeats = param.loopBeats;
            dispatcher->reqSetCurrentCue (param.client, cue.in, cue.out, ! param.syncToMaster,
                                          param.mode != 1 && cue.in < cue.out && param.hotLoopNo < 0, info);
        }
        else if (cueAtTrackStart)
        {
            // Without a cue of its own the track gets one at sample 0 with no out point. Unlike a
            // requested cue, this one does not ask for quantize to be ignored.
            CueBehaveDispatcher::CueExInfo info;
            info.ignoreQuantize = false;
            info.loopBeats = param.loopBeats;
            dispatcher->reqSetCurrentCue (param.client, 0, -1, ! param.syncToMaster, false, info);
        }

        // A load synced to the master is not started here: for a sequence load,
        // onBufferingCompleted passes the wish to play on to the sync dispatcher instead.
        if (param.playAfterLoad && ! param.syncToMaster)
            slip->triggerPlay (param.client, DjPlayerCore::kNoPlayPosition);
    }

    LoadParam param;
    CueBehaveDispatcher* dispatcher;
    SlipBehavior* slip;
    bool cueAtTrackStart;
    DjKeySyncSlaveBehaveDispatcher* keySlave;
    DjKeySyncMasterBehavior* keyMaster;
};

//==============================================================================
DjPlayerUnitSourceLoader::DjPlayerUnitSourceLoader (DjPlayerState* state, const DjPlayerConfig* config)
    : deckState (state), deckConfig (config)
{
    // A dead state is reported but still stored, which is why the methods confirm deckState again
    // before they read it.
    if (! ExistenceConfirmable::confirm (state))
        fail ("DjPlayerUnitSourceLoader");
}

// The alive flag goes down before anything is released, so a task still queued for the message
// thread finds it false and leaves the members alone. The record is released last, because the
// managers need its track identity to stop following.
DjPlayerUnitSourceLoader::~DjPlayerUnitSourceLoader()
{
    *alive = false;
    // Managers must not call a loader that is gone.
    if (deckConfig != nullptr && deckConfig->registerWithManagers && sourceInfo.get() != nullptr)
        followAtManagers (*sourceInfo, false);
    // A batch that never ran still waits here; disposing of it takes its whole chain along.
    EngineObjectDeleter::dispose (preparedTasks.exchange (nullptr));
    pendingLoad.reset();
    source.reset();
    sourceInfo.reset();
}

// As in the setters that follow, a pointer that cannot be confirmed is reported and the one set
// before stays in place.
void DjPlayerUnitSourceLoader::setCueBehavior (CueBehaveDispatcher* dispatcher)
{
    if (! ExistenceConfirmable::confirm (dispatcher))
        return fail ("setCueBehavior");
    cueDispatcher = dispatcher;
}

void DjPlayerUnitSourceLoader::setAutoCueBehavior (AutoCueBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior))
        return fail ("setAutoCueBehavior");
    autoCue = behavior;
}

void DjPlayerUnitSourceLoader::setStretchBehavior (StretchBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior))
        return fail ("setStretchBehavior");
    stretch = behavior;
}

void DjPlayerUnitSourceLoader::setSlipBehavior (SlipBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior))
        return fail ("setSlipBehavior");
    slip = behavior;
}

void DjPlayerUnitSourceLoader::setKeySyncMasterBehavior (DjKeySyncMasterBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior))
        return fail ("setKeySyncMasterBehavior");
    keyMaster = behavior;
}

void DjPlayerUnitSourceLoader::setKeySyncSlaveBehavior (DjKeySyncSlaveBehaveDispatcher* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior))
        return fail ("setKeySyncSlaveBehavior");
    keySlave = behavior;
}

// A mode 1 load takes its own copy of this pointer in setSourceInfo, so a dispatcher set later
// does not reach an instant double that is already armed.
void DjPlayerUnitSourceLoader::setSyncSlaveBehavior (DjSyncSlaveBehaveDispatcher* dispatcher)
{
    if (! ExistenceConfirmable::confirm (dispatcher))
        return fail ("setSyncSlaveBehavior");
    syncDispatcher = dispatcher;
}

// Callers keep this reference for as long as they work on the record, instead of reading the
// member again, as a new load may replace it in between.
DjPlayerAudioSourceInfoPtr DjPlayerUnitSourceLoader::refSourceInfo() const
{
    DjPlayerAudioSourceInfoPtr held;
    held.takeFrom (sourceInfo);
    return held;
}

StereoAudioSourcePtr<> DjPlayerUnitSourceLoader::refSource() const
{
    StereoAudioSourcePtr<> held;
    held.takeFrom (source);
    return held;
}

//==============================================================================
int DjPlayerUnitSourceLoader::setSourceInfo (DjPlayerAudioSourceInfo* track, DjPlayerCore* coreIn,
                                             const LoadParam* request)
{
    // Starts a load, or empties the deck when track is null. Without a live core, or with a dead
    // track, it returns 0 and leaves the current load as it was. A dead request is merely treated
    // as no request.
    if (! ExistenceConfirmable::confirm (coreIn))
    {
        fail ("setSourceInfo");
        return 0;
    }
    if (request != nullptr && ! ExistenceConfirmable::confirm (request))
    {
        fail ("setSourceInfo");
        request = nullptr;
    }
    if (track != nullptr && ! ExistenceConfirmable::confirm (track))
    {
        fail ("setSourceInfo");
        return 0;
    }

    // Has to come before sourceInfo is replaced, since the managers are told to stop by the old
    // track's identity.
    if (deckConfig != nullptr && deckConfig->registerWithManagers && sourceInfo.get() != nullptr)
        followAtManagers (*sourceInfo, false);

    // Worked out while sourceInfo still names the previous track; after the assignment below, the
    // test would see the new one and unload every time.
    const bool unloadFirst = sourceInfo.get() != nullptr
                          || (ExistenceConfirmable::confirm (deckState) && deckState->hasAudioSource());

    // Replaced under the hot cue lock, which copyHotCueList holds from picking the record to
    // copying its list.
    if (track != sourceInfo.get())
    {
        const std::lock_guard<std::mutex> lock (hotCueListLock);
        sourceInfo = track;
    }
    // Zero means that the deck has not installed this track's cues yet. Until the core reports the
    // new source, readDeckCuesOfThisTrack turns every snapshot away.
    cueResetOfTrack.store (0, std::memory_order_relaxed);

    // Each load gets a new source made for the core's output rate. With no track or no
    // configuration there is none, and onAudioSourceChanged then refuses the load.
    if (track != nullptr && deckConfig != nullptr)
        source = deckConfig->createAudioSource (coreIn->getOutputSampleRate(), -1);
    else
        source.reset();

    // A copy, because the callbacks that use the request come after this call has returned, and
    // they also alter its cue and loop points.
    pendingLoad = request != nullptr ? std::make_unique<LoadParam> (*request) : nullptr;
    reservedKeyShift.store (request != nullptr && request->keyCode != LoadParam::kNoKey ? request->keyCode : 0,
                            std::memory_order_relaxed);

    core = coreIn;
    // A source opened for an earlier load that still waited for data is not
    // handed over any more.
    sourceOpened = false;
    loadMode.store (request != nullptr ? request->mode : 0, std::memory_order_relaxed);
    // Tells the next onAudioSourceChanged on the message thread that a source has yet to be
    // opened. It is used up once per load, so later change notices do not open it again.
    changePending = true;
    // Disarmed before the rest is reset and armed again last. The audio thread notes a jump only
    // while armed, so a jump belonging to the new double cannot be wiped by the clearing here.
    instantDoubleArmed.store (false, std::memory_order_release);
    instantDoubleJumped.store (false, std::memory_order_relaxed);
    instantDoubleSync = InstantDoubleSync();
    if (request != nullptr && request->mode == 1)
    {
        instantDoubleSync.dispatcher = syncDispatcher;
        instantDoubleSync.masterPlayHead = request->masterPlayHead;
        // Read before the core is asked to empty the deck, so it tells whether the deck was
        // playing when the double was requested.
        instantDoubleSync.playing = ExistenceConfirmable::confirm (deckState) && deckState->playing.load();
        instantDoubleSync.sourceChangedSeen = false;
        instantDoubleSync.bufferingCompletedSeen = false;
        instantDoubleArmed.store (true, std::memory_order_release);
    }

    int result = 1;
    if (unloadFirst)
    {
        // The rest follows when the core reports the empty deck.
        const DjPlayerAudioSourceInfo none;
        core->reqSetAudioSource (request != nullptr ? request->client : nullptr, nullptr, none, false, nullptr);
    }
    else
    {
        // An empty deck has nothing to report, so the source is opened directly and its result is
        // returned. On the other path the result stays 1, which only means that the unload was
        // requested.
        result = onAudioSourceChanged();
    }

    // Tested afresh, because onAudioSourceChanged drops the record when there is no usable source,
    // and a dropped track must not be followed.
    if (deckConfig != nullptr && deckConfig->registerWithManagers && sourceInfo.get() != nullptr)
        followAtManagers (*sourceInfo, true);
    return result;
}

// The two managers are checked separately, so one that is missing or dead does not keep the other
// from being told. Starting and stopping must be called with the same record for the identities to
// match.
void DjPlayerUnitSourceLoader::followAtManagers (const DjPlayerAudioSourceInfo& info, bool follow)
{
    const auto track = info.getTrackIdentity();
    if (preparedDataManager != nullptr && ExistenceConfirmable::confirm (preparedDataManager))
    {
        if (follow)
            preparedDataManager->follow (this, track);
        else
            preparedDataManager->stopFollowing (this, track);
    }
    if (analysisManager != nullptr && ExistenceConfirmable::confirm (analysisManager))
    {
        if (follow)
            analysisManager->follow (this, track);
        else
            analysisManager->stopFollowing (this, track);
    }
}

// Runs for an empty deck to open the pending source, and again when the deck holds the new one,
// which completes one half of an instant double. The flags it uses have no lock, so a call from
// another thread is refused.
int DjPlayerUnitSourceLoader::onAudioSourceChanged()
{
    if (! onMessageThread())
    {
        fail ("onAudioSourceChanged");
        return 0;
    }
    // While the deck is still empty this is skipped, so the notice of the unload is not taken for
    // the arrival of the new source.
    if (ExistenceConfirmable::confirm (deckState) && deckState->hasAudioSource()
        && instantDoubleSync.dispatcher != nullptr)
    {
        instantDoubleSync.sourceChangedSeen = true;
        runInstantDoubleStep();
    }
    if (! changePending)
        return 1;

    if (sourceInfo.get() == nullptr)
        return 1; // the load emptied the deck
    if (! ExistenceConfirmable::confirm (sourceInfo.get()) || ! ExistenceConfirmable::confirm (core))
    {
        fail ("onAudioSourceChanged");
        return 0;
    }
    // Only a paging source can be loaded from a location. A null source fails the cast too, and
    // dropping the record then keeps the track from being followed at the managers.
    auto* paged = dynamic_cast<PagingAudioSource*> (source.get());
    if (paged == nullptr || ! ExistenceConfirmable::confirm (paged))
    {
        fail ("onAudioSourceChanged");
        sourceInfo.reset();
        return 0;
    }

    // Cleared before loading, so a load that fails is not tried again by the next change notice.
    changePending = false;
    if (! paged->load (sourceInfo->location, &AudioReaderFactory::getInstance(), this))
        return 0;

    // Without data to wait for, the source goes to the core at once;
    // otherwise when the last awaited reply is in.
    sourceOpened = true;
    reqAnalysisData (*sourceInfo);
    reqPreparedData (*sourceInfo);
    // handOver clears sourceOpened, so testing it here keeps the source from going to the core
    // twice.
    if (sourceOpened && analysisReady && preparedReady)
        return handOver ("onAudioSourceChanged") ? 1 : 0;
    return 1;
}

// Puts a newly made gain record in place of the previous track's, so that its gain does not carry
// over. Does nothing without a live auto gain.
void DjPlayerUnitSourceLoader::clearTrackGain()
{
    if (ExistenceConfirmable::confirm (autoGain))
        autoGain->setGainInfo (AutoGainAdjuster::GainInfoHolder (new AutoGainAdjuster::SimpleGainInfo()));
}

// Settles analysisReady for the load: true when nothing has to be waited for, false only when a
// request that includes the gain was accepted.
void DjPlayerUnitSourceLoader::reqAnalysisData (const DjPlayerAudioSourceInfo& info)
{
    // A dead manager is forgotten and from here on handled like a deck that has none.
    if (analysisManager != nullptr && ! ExistenceConfirmable::confirm (analysisManager))
    {
        fail ("reqAnalysisData");
        analysisManager = nullptr;
    }

    // The track's own gain goes to the auto gain at once; without one the
    // gain is needed before the track may sound.
    bool gainNeeded = false;
    // Without a live auto gain nothing could use a gain, so gainNeeded stays false and a missing
    // gain cannot hold the load back.
    if (ExistenceConfirmable::confirm (autoGain))
    {
        auto* gain = info.gainInfo.get();
        if (! ExistenceConfirmable::confirm (gain))
            gainNeeded = true;
        else
            autoGain->setGainInfo (AutoGainAdjuster::GainInfoHolder (gain));
    }

    const bool hasGrid = info.beatGridData.get() != nullptr;
    // A track with its own gain and grid asks for nothing. With a grid but no gain it asks for the
    // gain and waits; with a gain but no grid it asks for the grid and goes on without waiting.
    if (! deckConfig->requestAnalysedData || analysisManager == nullptr || (! gainNeeded && hasGrid))
    {
        // No gain will come: the previous track's must not stay.
        if (gainNeeded)
            clearTrackGain();
        analysisReady = true;
        return;
    }

    // The request stays owned here until the manager accepts it, so a refused one is freed on
    // return.
    auto request = std::make_unique<AnalyzedDataRequest>();
    request->listener = this;
    request->track = info.getTrackIdentity();
    request->location = info.location;
    if (hasGrid)
        request->groups[AnalyzedDataRequest::kBeatGridGroup].wanted = false;
    auto& gainGroup = request->groups[AnalyzedDataRequest::kGainGroup];
    if (gainNeeded)
    {
        gainGroup.immediate = true;
        gainGroup.level = 1;
    }
    else
    {
        gainGroup.wanted = false;
    }

    // A negative id means refusal. An accepted id is what later replies are matched against, which
    // is how an answer to an earlier load is told apart.
    analysisRequestId = analysisManager->requestAnalysisData (request.get());
    if (analysisRequestId < 0)
    {
        // Refused: counts as data at hand.
        fail ("reqAnalysisData");
        if (gainNeeded)
            clearTrackGain();
        analysisReady = true;
        return;
    }
    request.release(); // the manager's now
    // A request for the beat grid alone does not hold the load back.
    analysisReady = ! gainNeeded;
}

// Settles preparedReady in the same way. Only an accepted request leaves it false, and then the
// reply has to set it before the source can go to the core.
void DjPlayerUnitSourceLoader::reqPreparedData (const DjPlayerAudioSourceInfo& info)
{
    if (preparedDataManager == nullptr)
    {
        preparedReady = true;
        return;
    }
    if (! ExistenceConfirmable::confirm (preparedDataManager))
    {
        fail ("reqPreparedData");
        preparedDataManager = nullptr;
        preparedReady = true;
        return;
    }
    // A record that already carries a hot cue list, for instance from an earlier load of the same
    // record, keeps it and the store is not asked.
    if (! deckConfig->requestPreparedData || info.hotCueList != nullptr)
    {
        preparedReady = true;
        return;
    }

    auto request = std::make_unique<PreparedDataRequest>();
    request->track = info.getTrackIdentity();
    request->location = info.location;
    request->listener = this;
    preparedRequestId = preparedDataManager->requestPreparedData (request.get());
    if (preparedRequestId < 0)
    {
        fail ("reqPreparedData");
        preparedReady = true;
        return;
    }
    request.release(); // the manager's now
    preparedReady = false;
}

// Gives the opened source to the core with this loader as listener. The pending load is kept,
// since the callbacks that follow still work from it. Without a live one the core gets no client
// and is asked to ensure the cue buffers. The method argument only names the caller in a report.
bool DjPlayerUnitSourceLoader::handOver (const char* method)
{
    if (! ExistenceConfirmable::confirm (core) || ! ExistenceConfirmable::confirm (sourceInfo.get()))
    {
        fail (method);
        return false;
    }
    // Lowered before the request, so whichever reply comes next finds nothing left to hand over.
    sourceOpened = false;
    const bool live = pendingLoad != nullptr && ExistenceConfirmable::confirm (pendingLoad.get());
    core->reqSetAudioSource (live ? pendingLoad->client : nullptr, source.get(), *sourceInfo,
                             live ? pendingLoad->ensureCueBuffers : true, this);
    return true;
}

// Tells a callback whether there is a load to work on. A missing one is just reported; a dead one
// is dropped too, so later callbacks find none.
bool DjPlayerUnitSourceLoader::pendingLoadIsLive (const char* method)
{
    if (pendingLoad == nullptr)
    {
        fail (method);
        return false;
    }
    if (! ExistenceConfirmable::confirm (pendingLoad.get()))
    {
        fail (method);
        dropPendingLoad();
        return false;
    }
    return true;
}

//==============================================================================
void DjPlayerUnitSourceLoader::onAudioSourcePrepared (IStereoAudioSource* preparedSource)
{
    // Chooses where the source starts preparing. Changes go into the pending load itself, so
    // onBufferingStarted and the task batch see the points set here.
    if (! pendingLoadIsLive ("onAudioSourcePrepared"))
        return;
    if (! ExistenceConfirmable::confirm (preparedSource) || ! ExistenceConfirmable::confirm (cueDispatcher))
    {
        fail ("onAudioSourcePrepared");
        dropPendingLoad();
        return;
    }

    auto& request = *pendingLoad;
    // For a track of 9000000 samples, both the cue and the loop become 0 to 9000000, replacing the
    // points the request came with.
    if (request.wholeTrackPoints)
    {
        const int length = preparedSource->getLength();
        request.cuePoint = { 0, length };
        request.loopPoint = { 0, length };
    }

    int start = 0;
    // A cue of -1 gives start 0, a cue of 5000 gives 5000. With auto cue enabled the start stays
    // 0, because the search only takes place in onBufferingStarted.
    if (request.mode == 0)
    {
        if (autoCue == nullptr)
            fail ("onAudioSourcePrepared");
        else if (! autoCue->isEnabled())
            start = std::max (request.cuePoint.in, 0);
    }
    else if (request.mode == 1 || request.mode == 2)
    {
        // The new track starts where the master's play head stands (its
        // beat count at its tempo, for a sequence load), at its tempo.
        const PlayHeadInfo* master = request.masterPlayHead;
        // A dead play head ends the load in both modes. A null one is accepted for a sequence
        // load, which then starts at 0, but not for an instant double, which has no other position
        // to take.
        if (master != nullptr && ! ExistenceConfirmable::confirm (master))
        {
            fail ("onAudioSourcePrepared");
            dropPendingLoad();
            return;
        }
        if (master == nullptr && request.mode == 1)
        {
            fail ("onAudioSourcePrepared");
            dropPendingLoad();
            return;
        }
        if (master != nullptr)
        {
            // A sequence load turns beats into samples. At 120 BPM there are 0.002 beats per ms,
            // so 16 beats are 8000 ms, and at 44.1 samples per ms that is about 352800 samples,
            // rounded down. A tempo of 0 or less skips the division and leaves the start at 0.
            if (request.mode == 1)
                start = master->deckPosition;
            else if (master->bpm > 0.0)
                start = static_cast<int> (std::floor (UnitOfTime::getSamplesPerMs() * master->ppqPosition
                                                      / (master->bpm * (1.0 / 60000.0))));
            if (ExistenceConfirmable::confirm (syncDispatcher))
                syncDispatcher->reqSetBaseTempoRatio (request.client, master->tempoRatio);
            // The core reserves the same position that the source is told to prepare below, so the
            // two must come from the same start value.
            if (ExistenceConfirmable::confirm (core))
                core->reservePlayingPos (start);
        }
    }
    else
    {
        // An unknown mode is reported but does not stop the load: the source is still prepared
        // from 0.
        fail ("onAudioSourcePrepared");
    }
    preparedSource->prepareSpecifiedPos (start, false, 0, 0);
}

void DjPlayerUnitSourceLoader::onReadyToBuffer (IStereoAudioSource* readySource)
{
    // Needs no pending load, so preparation goes on even after the request has been dropped.
    if (ExistenceConfirmable::confirm (readySource))
        readySource->continueToPrepare (false);
}

void DjPlayerUnitSourceLoader::onBufferingStarted (IStereoAudioSource* startedSource)
{
    // The last place where the request can be changed before the batch copies it; later edits to
    // the pending load do not reach the cue, key and play work.
    if (! pendingLoadIsLive ("onBufferingStarted"))
        return;

    auto& request = *pendingLoad;
    if (request.mode == 0)
    {
        // In mode 0 an auto cue behaviour is required even when it is switched off, because its
        // state decides what happens to the cue. Without one the load is dropped and no batch is
        // published.
        if (! ExistenceConfirmable::confirm (startedSource) || ! ExistenceConfirmable::confirm (autoCue))
        {
            fail ("onBufferingStarted");
            dropPendingLoad();
            return;
        }
        if (autoCue->isEnabled())
        {
            // An auto-cued track never starts by itself.
            request.wholeTrackPoints = false;
            request.playAfterLoad = false;
        }
        // With keepStoredCue set, a cue at 0 or later is kept and no search is made. Otherwise the
        // previous auto cue point is cleared first, so that it cannot be taken for a result of
        // this track.
        if (! deckConfig->keepStoredCue || request.cuePoint.in < 0)
        {
            autoCue->clearAutoCuePoint();
            if (autoCue->isEnabled())
                autoCue->execSearchAutoCuePoint (startedSource);
            const int found = autoCue->getAutoCueIn();
            if (found >= 0)
            {
                // The out point of -1 makes this a plain cue. The loop is cleared because it went
                // with the points being replaced, and onBufferingCompleted must not start it. With
                // nothing found, the request's own points stay.
                request.cuePoint = { found, -1 };
                request.loopPoint.clear();
            }
        }
    }

    // Prepared here; run when the core installs the source.
    auto* batch = new TaskBatch (request, cueDispatcher, slip, deckConfig->cueAtTrackStart, keySlave, keyMaster);
    // This reference belongs to preparedTasks; runPreparedTasks gives it up after the run.
    batch->incReferenceCount();
    // A push without a lock. When the exchange fails it reloads waiting, and the loop links the
    // batch again. If the audio thread took the chain in the meantime, waiting is null and the new
    // batch starts a chain of its own.
    TaskBatch* waiting = preparedTasks.load (std::memory_order_acquire);
    do
        batch->previous = waiting;
    while (! preparedTasks.compare_exchange_weak (waiting, batch, std::memory_order_acq_rel, std::memory_order_acquire));
}

// The source listener's notice that the new source is installed, unlike the overload without
// arguments, which opens the source. The count is stored before the tasks run, so that hot cue
// notices following from them already count as this track's.
void DjPlayerUnitSourceLoader::onAudioSourceChanged (IStereoAudioSource*)
{
    // The core has just installed the new record's cues.
    if (ExistenceConfirmable::confirm (cueDispatcher))
        cueResetOfTrack.store (cueDispatcher->getCueResetCount(), std::memory_order_release);
    runPreparedTasks();
}

// The exchange takes the whole chain at once, so no batch can run twice, and one published during
// the run waits for the next call.
void DjPlayerUnitSourceLoader::runPreparedTasks()
{
    auto* batch = preparedTasks.exchange (nullptr, std::memory_order_acq_rel);
    if (batch == nullptr)
        return;
    batch->run();
    // Freed on the deleter thread when this is the audio thread.
    if (batch->decReferenceCountWithoutDeleting())
        EngineObjectDeleter::dispose (batch);
}

// Ends the load. Work that belongs to the message thread follows, so a call from another thread
// posts itself there and returns.
void DjPlayerUnitSourceLoader::onBufferingCompleted (IStereoAudioSource*)
{
    if (! onMessageThread())
    {
        // Finished on the message thread; a loader gone by then is left alone.
        std::weak_ptr<bool> guard = alive;
        // Posted with a null source because the argument is not used. The loader is touched only
        // after the flag has been found both present and true.
        juce::MessageManager::callAsync ([this, guard] {
            if (auto flag = guard.lock(); flag != nullptr && *flag)
                onBufferingCompleted (nullptr);
        });
        return;
    }

    // Not an error: the load may already have been finished or dropped by an earlier callback.
    if (pendingLoad == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (pendingLoad.get()) || ! ExistenceConfirmable::confirm (cueDispatcher)
        || ! ExistenceConfirmable::confirm (deckState))
    {
        fail ("onBufferingCompleted");
        dropPendingLoad();
        return;
    }
    // An unsynced load has its cue and play start in the task batch, so nothing is left to do. The
    // loop request further down is therefore reached only by loads synced to the master.
    if (! pendingLoad->syncToMaster)
    {
        dropPendingLoad();
        return;
    }
    auto& request = *pendingLoad;
    if (request.mode == 2)
    {
        if (ExistenceConfirmable::confirm (syncDispatcher))
            syncDispatcher->reqSequenceLoadPlayingPosition (request.masterPlayHead, 1, request.playAfterLoad);
        else
            fail ("onBufferingCompleted");
    }
    else if (request.mode == 1)
    {
        // If the source change has not been seen yet, the step waits in instantDoubleSync, which
        // outlives the pending load, and onAudioSourceChanged runs it later. A true result means
        // that the play position jumped in the meantime, and then the loop is not started either.
        if (instantDoubleSync.dispatcher != nullptr)
        {
            instantDoubleSync.bufferingCompletedSeen = true;
            if (runInstantDoubleStep())
            {
                dropPendingLoad();
                return;
            }
        }
    }
    else
    {
        fail ("onBufferingCompleted");
    }

    // The loop the request carries.
    if (request.loopPoint.in >= 0 && request.loopPoint.in < request.loopPoint.out)
        cueDispatcher->reqStartLoop (request.client, request.loopPoint.in, request.loopPoint.out, request.hotLoopNo, true,
                                     request.loopBeats, request.loopBeatsOfCue);
    // Comes last because request refers into the pending load.
    dropPendingLoad();
}

//==============================================================================

namespace
{
// Every negative position becomes -1, so that two unset points compare as equal. At 44.1 samples
// per ms, sample 44101 lies just past 1000 ms and becomes 1001.
std::int32_t mirrorMsOf (std::int32_t sample) noexcept
{
    return sample < 0 ? -1 : static_cast<std::int32_t> (UnitOfTime::samplesToMsRoundedUp (sample));
}
} // namespace

// Returns false in two cases: missing objects, which are reported, and a snapshot that is not this
// track's, which is normal during a load and passes in silence.
bool DjPlayerUnitSourceLoader::readDeckCuesOfThisTrack (PublishedCueState::Snapshot& cues, const char* method) const
{
    if (! ExistenceConfirmable::confirm (deckState) || ! ExistenceConfirmable::confirm (cueDispatcher))
    {
        fail (method);
        return false;
    }
    cueDispatcher->getPublishedCues().read (cues);
    // A copy from before the deck installed this track's cues would carry
    // the previous track's hot cues.
    const auto ofTrack = cueResetOfTrack.load (std::memory_order_acquire);
    // If the count was 7 when this track's cues were installed, a snapshot showing 6 still holds
    // the previous track's cues and is refused. The zero left by setSourceInfo matches nothing.
    return ofTrack != 0 && cues.resets == ofTrack;
}

// Brings the track record's hot cue list in line with the deck's, in milliseconds, and sends the
// changed entries to the prepared-data store. The notice does not say which cue changed, so all
// slots are compared.
void DjPlayerUnitSourceLoader::onHotCueUpdated()
{
    auto info = refSourceInfo();
    if (! ExistenceConfirmable::confirm (info.get()))
    {
        fail ("onHotCueUpdated");
        return;
    }
    PublishedCueState::Snapshot cues;
    if (! readDeckCuesOfThisTrack (cues, "onHotCueUpdated"))
        return;

    const int count = static_cast<int> (cues.hotCues.size());
    // Changes for the prepared-data store, handed over after the lock.
    std::vector<std::unique_ptr<CueUpdateRecord>> updates;
    // Null when changes are not to be sent; the list is still brought up to date, but no update
    // records are made.
    auto* store = deckConfig != nullptr && deckConfig->sendHotCueChanges ? preparedDataManager : nullptr;
    std::unique_lock<std::mutex> lock (hotCueListLock);
    if (info->hotCueList == nullptr)
        info->hotCueList = std::make_unique<CuePointInfoList> (count);
    auto& list = *info->hotCueList;
    for (int i = 0; i < count; ++i)
    {
        // A list that came with the track may have no entry for a slot of the deck. Such a slot is
        // reported and skipped, and the others are still handled.
        auto* entry = list.getRecord (i);
        if (! ExistenceConfirmable::confirm (entry))
        {
            fail ("onHotCueUpdated");
            continue;
        }
        const auto& hot = cues.hotCues[static_cast<std::size_t> (i)];
        const auto in = mirrorMsOf (hot.in);
        const auto out = mirrorMsOf (hot.out);
        // Compared in milliseconds, so a very small move may count as no change: at 44.1 samples
        // per ms, samples 88160 and 88190 both become 2000.
        if (entry->getInPointMs() == in && entry->getOutPointMs() == out)
            continue;
        entry->setPointsMs (in, out);
        if (store != nullptr)
        {
            auto update = std::make_unique<CueUpdateRecord>();
            // Lets notifyPreparedDataUpdated recognise the store's echo of this change and ignore
            // it.
            update->updater = this;
            update->track = info->getTrackIdentity();
            update->location = info->location;
            // A copy, because the entry itself may change again as soon as the lock is released.
            update->cue = entry->createCopy();
            updates.push_back (std::move (update));
        }
    }
    // Released before the store is called: the mutex is not recursive, and a store that called
    // back into copyHotCueList or onPreparedDataNotified on this thread would lock it a second
    // time.
    lock.unlock();

    if (updates.empty())
        return;
    if (! ExistenceConfirmable::confirm (store))
    {
        fail ("onHotCueUpdated");
        return;
    }
    for (auto& update : updates)
        store->storeCueUpdate (std::move (update));
}

// Mirrors into the track record whether the buffer of one hot cue slot is ready. A deck without a
// record is passed over in silence; a dead record is reported.
void DjPlayerUnitSourceLoader::onCueBufferStatusUpdated (int number)
{
    auto info = refSourceInfo();
    if (info.get() == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (info.get()))
    {
        fail ("onCueBufferStatusUpdated");
        return;
    }
    PublishedCueState::Snapshot cues;
    if (! readDeckCuesOfThisTrack (cues, "onCueBufferStatusUpdated"))
        return;
    if (number < 0 || number >= static_cast<int> (cues.hotCues.size()))
    {
        fail ("onCueBufferStatusUpdated");
        return;
    }
    const std::lock_guard<std::mutex> lock (hotCueListLock);
    // The list exists only once onHotCueUpdated has made it or it came with the track; before
    // that, a status change is reported and not kept.
    auto* entry = info->hotCueList != nullptr ? info->hotCueList->getRecord (number) : nullptr;
    if (! ExistenceConfirmable::confirm (entry))
    {
        fail ("onCueBufferStatusUpdated");
        return;
    }
    entry->setExtendedInteger (0, cues.hotCues[static_cast<std::size_t> (number)].bufferReady ? 1 : 0);
}

// Gives the caller a list of its own, copied under the lock, so it can be read without holding
// anything. Without a live record or list the result has no entries.
CuePointInfoList DjPlayerUnitSourceLoader::copyHotCueList() const
{
    const std::lock_guard<std::mutex> lock (hotCueListLock);
    auto info = refSourceInfo();
    if (! ExistenceConfirmable::confirm (info.get()) || ! ExistenceConfirmable::confirm (info->hotCueList.get()))
        return CuePointInfoList (0);
    return CuePointInfoList (*info->hotCueList);
}

// The edited grid goes to the core for every kind. Kind 3 also clears the auto beat loop info.
// Kind 0 with grid data makes the track record keep that grid, so a later load of the record finds
// it.
void DjPlayerUnitSourceLoader::notifyOfGridEdited (const BeatGridHolder& editedGrid, int kind, IBeatGrid* gridData)
{
    if (! ExistenceConfirmable::confirm (core))
    {
        fail ("notifyOfGridEdited");
        return;
    }
    core->reqSetBeatGridPointer (editedGrid);
    if (kind == 3)
    {
        if (! ExistenceConfirmable::confirm (cueDispatcher))
            fail ("notifyOfGridEdited");
        else
            cueDispatcher->reqClearAutoBeatLoopInfo (nullptr);
        return;
    }
    if (kind == 0 && gridData != nullptr)
    {
        auto info = refSourceInfo();
        if (ExistenceConfirmable::confirm (info.get()) && info->beatGridData.get() != gridData)
            info->beatGridData = gridData;
    }
}

void DjPlayerUnitSourceLoader::notifyOfGridDetermined()
{
    fail ("notifyOfGridDetermined");
}

// Touches nothing but the two atomics, as it runs on the audio thread. A jump counts only while an
// instant double is armed, and runInstantDoubleStep reads it on the message thread.
void DjPlayerUnitSourceLoader::onPlayPositionJumped (IControlClient*, IDjPlayerState*)
{
    if (! SystemThreadIdentifier::isAudioThread())
    {
        fail ("onPlayPositionJumped");
        return;
    }
    if (instantDoubleArmed.load (std::memory_order_acquire))
        instantDoubleJumped.store (true, std::memory_order_release);
}

// Called for both the source change and the end of buffering, in whichever order they come; the
// second call does the work. The result tells whether the deck jumped, not whether the step ran,
// so false also stands for a step that still waits.
bool DjPlayerUnitSourceLoader::runInstantDoubleStep()
{
    auto& step = instantDoubleSync;
    if (! step.sourceChangedSeen || ! step.bufferingCompletedSeen || step.dispatcher == nullptr)
        return false;

    auto* dispatcher = step.dispatcher;
    const PlayHeadInfo* master = step.masterPlayHead;
    // If the play head noted at load time is no longer alive, the dispatcher's current one is
    // used, or null when the dispatcher is gone too.
    if (! ExistenceConfirmable::confirm (master))
        master = ExistenceConfirmable::confirm (dispatcher) ? dispatcher->masterPlayHead : nullptr;
    const bool jumped = instantDoubleJumped.load (std::memory_order_acquire);
    if (ExistenceConfirmable::confirm (dispatcher))
        dispatcher->reqInstantDoubles (master, 1, step.playing, jumped);
    else
        fail ("onBufferingCompleted");
    // Resetting the step clears both seen flags, so the same double cannot be requested twice.
    step = InstantDoubleSync();
    instantDoubleArmed.store (false, std::memory_order_release);
    instantDoubleJumped.store (false, std::memory_order_relaxed);
    return jumped;
}

//==============================================================================
// The managers' replies, carried to the message thread. A task that arrives
// after the loader went does nothing.
class DjPlayerUnitSourceLoader::AnalyzeDataNotifyTask : public TaskOnThread
{
public:
    AnalyzeDataNotifyTask (DjPlayerUnitSourceLoader& l, std::int32_t id, AudioAnalyzedData d)
        : loader (l), guard (l.alive), requestId (id), data (std::move (d))
    {
    }

    bool run() override
    {
        if (auto flag = guard.lock(); flag != nullptr && *flag)
            loader.onAnalyzedDataNotified (requestId, data);
        return true;
    }

private:
    DjPlayerUnitSourceLoader& loader;
    std::weak_ptr<bool> guard;
    std::int32_t requestId;
    AudioAnalyzedData data;
};

// Prepared data owns its cue lists through unique pointers, so the reply is moved into the task
// and not copied. It stays writable so that the lists can be moved on into the track record.
class DjPlayerUnitSourceLoader::PreparedDataNotifyTask : public TaskOnThread
{
public:
    PreparedDataNotifyTask (DjPlayerUnitSourceLoader& l, std::int32_t id, PreparedData&& d)
        : loader (l), guard (l.alive), requestId (id), data (std::move (d))
    {
    }

    bool run() override
    {
        if (auto flag = guard.lock(); flag != nullptr && *flag)
            loader.onPreparedDataNotified (requestId, data);
        return true;
    }

private:
    DjPlayerUnitSourceLoader& loader;
    std::weak_ptr<bool> guard;
    std::int32_t requestId;
    PreparedData data;
};

namespace
{
// The copy of a reply the loader keeps: a carried object found dead is left
// out.
AudioAnalyzedData keptCopyOf (const AudioAnalyzedData& data)
{
    // A pointer that is set in the reply but null in the copy marks an object lost on the way. The
    // loss is reported and the rest of the reply is still used.
    AudioAnalyzedData copy (data);
    const bool lost = (data.analysis.get() != nullptr && copy.analysis.get() == nullptr)
                   || (data.beatGridData.get() != nullptr && copy.beatGridData.get() == nullptr)
                   || (data.gainInfo.get() != nullptr && copy.gainInfo.get() == nullptr)
                   || (data.extra.get() != nullptr && copy.extra.get() == nullptr);
    if (lost)
        fail ("notifyAnalyzedData");
    return copy;
}
} // namespace

void DjPlayerUnitSourceLoader::notifyAnalyzedData (std::int32_t requestId, const AudioAnalyzedData& data)
{
    // The copy is made before the thread is checked, because a posted task runs after the
    // manager's call, and with it the reply passed by reference, may be over.
    auto copy = keptCopyOf (data);
    if (onMessageThread())
    {
        onAnalyzedDataNotified (requestId, copy);
        return;
    }
    // A task that cannot be posted deletes itself.
    (new AnalyzeDataNotifyTask (*this, requestId, std::move (copy)))->post();
}

void DjPlayerUnitSourceLoader::notifyAnalyzedDataUpdated (const AudioAnalyzedData&)
{
    fail ("notifyAnalyzedDataUpdated");
}

// Runs on the message thread and applies a reply to the record and the core, then releases the
// load if it was waiting. The grid and the gain are handled separately, so a reply may carry
// either one.
void DjPlayerUnitSourceLoader::onAnalyzedDataNotified (std::int32_t requestId, const AudioAnalyzedData& data)
{
    // A reply to an earlier load is dropped without a report. Unlike preparedRequestId, this id is
    // not cleared, so a later reply under the same id is applied too.
    if (requestId != analysisRequestId)
        return;
    auto info = refSourceInfo();
    if (! ExistenceConfirmable::confirm (info.get()) || ! info->getTrackIdentity().sameTrack (data.track))
    {
        fail ("onAnalyzedDataNotified");
        return;
    }

    if (auto* analysis = data.analysis.get(); analysis != nullptr && analysis != info->auxiliaryReference.get())
        info->auxiliaryReference = analysis;

    if (auto* grid = data.beatGridData.get(); grid != nullptr)
    {
        if (grid != info->beatGridData.get())
            info->beatGridData = grid;
        if (! ExistenceConfirmable::confirm (core))
        {
            fail ("onAnalyzedDataNotified");
            return;
        }
        // The record has taken the grid by now; only its way to the core is closed when the grid
        // cannot be confirmed.
        if (! ExistenceConfirmable::confirm (grid))
        {
            CheckMessage::report (kLoaderGridPath, "reqSetBeatGrid");
        }
        else
        {
            // Beats without a tempo of their own move at the deck's default.
            auto* formatted = new FormattedBeatGrid (core->getDefaultBpm());
            formatted->setBeatGrid (grid);
            const BeatGridHolderPtr holder (formatted);
            core->reqSetBeatGridPointer (*holder);
        }
    }

    // A reply can state that it covers the gain and still hold no usable one. The gain is then
    // cleared, so the previous track's does not stay in force.
    if (data.gainPresent)
    {
        if (! ExistenceConfirmable::confirm (autoGain))
        {
            fail ("onAnalyzedDataNotified");
            return;
        }
        // The track record keeps the answered gain, as it keeps the grid.
        if (auto* gain = data.gainInfo.get(); ExistenceConfirmable::confirm (gain))
        {
            if (gain != info->gainInfo.get())
                info->gainInfo = gain;
            autoGain->setGainInfo (AutoGainAdjuster::GainInfoHolder (gain));
        }
        else
        {
            clearTrackGain();
        }
    }
    else if (analysisReady)
    {
        // A reply with the grid alone, for a load that does not wait for a gain: the gain already
        // set must stay.
        return;
    }
    else
    {
        // The reply has no gain for a load that waits for it: the track
        // plays at unity rather than never.
        clearTrackGain();
    }

    // The flag is set before the hand-over and sourceOpened is cleared inside it, so a repeated
    // reply cannot pass the source on again.
    if (sourceOpened && preparedReady && ! analysisReady)
    {
        analysisReady = true;
        handOver ("onAnalyzedDataNotified");
    }
    // Also set while the prepared data is outstanding. If the gain arrives first, only this flag
    // changes, and onPreparedDataNotified makes the hand-over when its reply comes.
    analysisReady = true;
}

// Takes the contents out of data instead of copying them, so the caller must not count on its cue
// lists afterwards.
void DjPlayerUnitSourceLoader::notifyPreparedData (std::int32_t requestId, PreparedData& data)
{
    if (onMessageThread())
    {
        onPreparedDataNotified (requestId, data);
        return;
    }
    (new PreparedDataNotifyTask (*this, requestId, std::move (data)))->post();
}

void DjPlayerUnitSourceLoader::onPreparedDataNotified (std::int32_t requestId, PreparedData& data)
{
    if (requestId != preparedRequestId)
        return;
    // Each request is answered once: with -1 here, a second reply under the same id no longer
    // matches, as accepted ids are not negative.
    preparedRequestId = -1;
    auto info = refSourceInfo();
    if (! ExistenceConfirmable::confirm (info.get()) || ! info->getTrackIdentity().sameTrack (data.track))
    {
        fail ("onPreparedDataNotified");
        return;
    }

    {
        const std::lock_guard<std::mutex> lock (hotCueListLock);
        // An absent list leaves the record's own untouched. A list already there, such as one made
        // by onHotCueUpdated while the reply was under way, is reported and replaced.
        const auto take = [] (std::unique_ptr<CuePointInfoList>& from, std::unique_ptr<CuePointInfoList>& into) {
            if (from == nullptr)
                return;
            if (! ExistenceConfirmable::confirm (from.get()))
            {
                fail ("onPreparedDataNotified");
                from.reset();
            }
            if (into != nullptr)
                fail ("onPreparedDataNotified");
            into = std::move (from);
        };
        take (data.cueList, info->hotCueList);
        take (data.secondCueList, info->secondCueList);
    }

    // The counterpart of the test in onAnalyzedDataNotified: whichever reply comes last finds the
    // other flag set and hands the source over, once.
    if (sourceOpened && ! preparedReady && analysisReady)
    {
        preparedReady = true;
        handOver ("onPreparedDataNotified");
    }
    preparedReady = true;
}

namespace
{
// The client of cue changes that come from the prepared-data store without a
// client of their own.
class VirtualPreparedDataClient : public IControlClient
{
public:
    const char* getClientName() const override { return "VirtualPreparedDataDB"; }
};

// Hands a list of hot cues to the deck's cue dispatcher on the audio thread
// and keeps it alive until then (released away from the audio thread).
class ResetCueInfoTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    ResetCueInfoTask (CueBehaveDispatcher& d, IControlClient* c, CuePointInfoList* l) noexcept
        : dispatcher (d), client (c), list (l)
    {
    }
    void execute (const Float2*, Float2*, int) override
    {
        // The list is only lent to the dispatcher; the task's own reference ends with the task,
        // and the deleter then takes care of the freeing.
        dispatcher.doResetCueInfo (client, list.get(), false, true, nullptr);
    }

private:
    CueBehaveDispatcher& dispatcher;
    IControlClient* client;
    RefCountedObjExPtr<CuePointInfoList, EngineObjectDeleter> list;
};
} // namespace

// Applies cue changes that another user of the store made to the track on this deck. Changes to
// other tracks are ignored, and so are this loader's own, which the deck already has.
void DjPlayerUnitSourceLoader::notifyPreparedDataUpdated (const IPreparedDataListener* updater, PreparedData& data)
{
    auto info = refSourceInfo();
    if (info.get() == nullptr || ! info->getTrackIdentity().sameTrack (data.track) || updater == this)
        return;
    if (! ExistenceConfirmable::confirm (cueDispatcher) || ! ExistenceConfirmable::confirm (core))
        return fail ("notifyPreparedDataUpdated");

    // Static because the queued task keeps only a plain pointer to the client and may run after
    // this method has returned.
    static VirtualPreparedDataClient virtualClient;
    IControlClient* client = nullptr;
    // The cast is needed to ask the updater for its client. If the updater is gone or has no
    // client, the virtual one stands in, so the dispatcher gets a client in every case.
    if (auto* other = const_cast<IPreparedDataListener*> (updater); ExistenceConfirmable::confirm (other))
        client = other->getControlClient();
    if (client == nullptr)
        client = &virtualClient;

    // Ownership moves from data into a counted pointer, which this call and the queued task can
    // share.
    RefCountedObjExPtr<CuePointInfoList, EngineObjectDeleter> list (data.cueList.release());
    auto* dispatcher = cueDispatcher;
    // The lambda and the task make the same dispatcher call. The lambda refers to local variables,
    // so it is valid only during this call, while the task holds its own reference to the list.
    core->queueRequest<ResetCueInfoTask> (
        [&] { dispatcher->doResetCueInfo (client, list.get(), false, true, nullptr); }, *dispatcher, client,
        list.get());
}

// The number of hot cue slots comes from the configuration, not from a track, so it is the same
// with an empty deck. Without a live deck state or a configuration it is 0.
std::int32_t DjPlayerUnitSourceLoader::getNmHotCueSlot()
{
    if (! ExistenceConfirmable::confirm (deckState) || deckConfig == nullptr)
    {
        fail ("getNmHotCueSlot");
        return 0;
    }
    return deckConfig->hotCueCount;
}

} // namespace vqxfrm
