#include "DjPlayerUnitSourceLoader.h"

#include "Core/DjPlayerState.h"
#include "Cue/AutoCueBehavior.h"
#include "Cue/CueBehaveDispatcher.h"
#include "KeySync/Master/DjKeySyncMasterBehavior.h"
#include "KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"
#include "Slip/SlipBehavior.h"
#include "Stretch/StretchBehavior.h"
#include "Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/BeatGridHolder.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/Common/UnitOfTime.h"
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

void fail (const char* method) noexcept
{
    CheckMessage::report (kLoaderPath, method);
}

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
    TaskBatch (const LoadParam& request, CueBehaveDispatcher* d, SlipBehavior* s, bool cueAtStart,
               DjKeySyncSlaveBehaveDispatcher* slave, DjKeySyncMasterBehavior* master)
        : param (request), dispatcher (d), slip (s), cueAtTrackStart (cueAtStart), keySlave (slave), keyMaster (master)
    {
    }

    ~TaskBatch() override { delete previous; }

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

    void executeCueSetting()
    {
        if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (slip))
        {
            fail ("execute");
            return;
        }

        const auto& cue = param.cuePoint;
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
            CueBehaveDispatcher::CueExInfo info;
            info.ignoreQuantize = false;
            info.loopBeats = param.loopBeats;
            dispatcher->reqSetCurrentCue (param.client, 0, -1, ! param.syncToMaster, false, info);
        }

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
    if (! ExistenceConfirmable::confirm (state))
        fail ("DjPlayerUnitSourceLoader");
}

DjPlayerUnitSourceLoader::~DjPlayerUnitSourceLoader()
{
    *alive = false;
    EngineObjectDeleter::dispose (preparedTasks.exchange (nullptr));
    pendingLoad.reset();
    source.reset();
    sourceInfo.reset();
}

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

void DjPlayerUnitSourceLoader::setSyncSlaveBehavior (DjSyncSlaveBehaveDispatcher* dispatcher)
{
    if (! ExistenceConfirmable::confirm (dispatcher))
        return fail ("setSyncSlaveBehavior");
    syncDispatcher = dispatcher;
}

DjPlayerAudioSourceInfoPtr DjPlayerUnitSourceLoader::refSourceInfo() const
{
    DjPlayerAudioSourceInfoPtr held;
    held.takeFrom (sourceInfo);
    return held;
}

//==============================================================================
int DjPlayerUnitSourceLoader::setSourceInfo (DjPlayerAudioSourceInfo* track, DjPlayerCore* coreIn,
                                             const LoadParam* request)
{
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

    const bool unloadFirst = sourceInfo.get() != nullptr
                          || (ExistenceConfirmable::confirm (deckState) && deckState->hasAudioSource());

    if (track != sourceInfo.get())
    {
        const std::lock_guard<std::mutex> lock (hotCueListLock);
        sourceInfo = track;
    }
    cueResetOfTrack.store (0, std::memory_order_relaxed);

    if (track != nullptr && deckConfig != nullptr)
        source = deckConfig->createAudioSource (coreIn->getOutputSampleRate(), -1);
    else
        source.reset();

    pendingLoad = request != nullptr ? std::make_unique<LoadParam> (*request) : nullptr;
    reservedKeyShift.store (request != nullptr && request->keyCode != LoadParam::kNoKey ? request->keyCode : 0,
                            std::memory_order_relaxed);

    core = coreIn;
    loadMode.store (request != nullptr ? request->mode : 0, std::memory_order_relaxed);
    changePending = true;
    instantDoubleArmed.store (false, std::memory_order_release);
    instantDoubleJumped.store (false, std::memory_order_relaxed);
    instantDoubleSync = InstantDoubleSync();
    if (request != nullptr && request->mode == 1)
    {
        instantDoubleSync.dispatcher = syncDispatcher;
        instantDoubleSync.masterPlayHead = request->masterPlayHead;
        instantDoubleSync.playing = ExistenceConfirmable::confirm (deckState) && deckState->playing.load();
        instantDoubleSync.sourceChangedSeen = false;
        instantDoubleSync.bufferingCompletedSeen = false;
        instantDoubleArmed.store (true, std::memory_order_release);
    }

    if (unloadFirst)
    {
        // The rest follows when the core reports the empty deck.
        const DjPlayerAudioSourceInfo none;
        core->reqSetAudioSource (request != nullptr ? request->client : nullptr, nullptr, none, false, nullptr);
        return 1;
    }
    return onAudioSourceChanged();
}

int DjPlayerUnitSourceLoader::onAudioSourceChanged()
{
    if (! onMessageThread())
    {
        fail ("onAudioSourceChanged");
        return 0;
    }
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
    auto* paged = dynamic_cast<PagingAudioSource*> (source.get());
    if (paged == nullptr || ! ExistenceConfirmable::confirm (paged))
    {
        fail ("onAudioSourceChanged");
        sourceInfo.reset();
        return 0;
    }

    changePending = false;
    if (! paged->load (sourceInfo->location, &AudioReaderFactory::getInstance(), this))
        return 0;

    // No analysis or prepared-data manager is installed: the source goes
    // to the core at once.
    sourceOpened = true;
    return handOver ("onAudioSourceChanged") ? 1 : 0;
}

bool DjPlayerUnitSourceLoader::handOver (const char* method)
{
    if (! ExistenceConfirmable::confirm (core) || ! ExistenceConfirmable::confirm (sourceInfo.get()))
    {
        fail (method);
        return false;
    }
    sourceOpened = false;
    const bool live = pendingLoad != nullptr && ExistenceConfirmable::confirm (pendingLoad.get());
    core->reqSetAudioSource (live ? pendingLoad->client : nullptr, source.get(), *sourceInfo,
                             live ? pendingLoad->ensureCueBuffers : true, this);
    return true;
}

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
    if (! pendingLoadIsLive ("onAudioSourcePrepared"))
        return;
    if (! ExistenceConfirmable::confirm (preparedSource) || ! ExistenceConfirmable::confirm (cueDispatcher))
    {
        fail ("onAudioSourcePrepared");
        dropPendingLoad();
        return;
    }

    auto& request = *pendingLoad;
    if (request.wholeTrackPoints)
    {
        const int length = preparedSource->getLength();
        request.cuePoint = { 0, length };
        request.loopPoint = { 0, length };
    }

    int start = 0;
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
            if (request.mode == 1)
                start = master->deckPosition;
            else if (master->bpm > 0.0)
                start = static_cast<int> (std::floor (UnitOfTime::getSamplesPerMs() * master->ppqPosition
                                                      / (master->bpm * (1.0 / 60000.0))));
            if (ExistenceConfirmable::confirm (syncDispatcher))
                syncDispatcher->reqSetBaseTempoRatio (request.client, master->tempoRatio);
            if (ExistenceConfirmable::confirm (core))
                core->reservePlayingPos (start);
        }
    }
    else
    {
        fail ("onAudioSourcePrepared");
    }
    preparedSource->prepareSpecifiedPos (start, false, 0, 0);
}

void DjPlayerUnitSourceLoader::onReadyToBuffer (IStereoAudioSource* readySource)
{
    if (ExistenceConfirmable::confirm (readySource))
        readySource->continueToPrepare (false);
}

void DjPlayerUnitSourceLoader::onBufferingStarted (IStereoAudioSource* startedSource)
{
    if (! pendingLoadIsLive ("onBufferingStarted"))
        return;

    auto& request = *pendingLoad;
    if (request.mode == 0)
    {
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
        if (! deckConfig->keepStoredCue || request.cuePoint.in < 0)
        {
            autoCue->clearAutoCuePoint();
            if (autoCue->isEnabled())
                autoCue->execSearchAutoCuePoint (startedSource);
            const int found = autoCue->getAutoCueIn();
            if (found >= 0)
            {
                request.cuePoint = { found, -1 };
                request.loopPoint.clear();
            }
        }
    }

    // Prepared here; run when the core installs the source.
    auto* batch = new TaskBatch (request, cueDispatcher, slip, deckConfig->cueAtTrackStart, keySlave, keyMaster);
    batch->incReferenceCount();
    TaskBatch* waiting = preparedTasks.load (std::memory_order_acquire);
    do
        batch->previous = waiting;
    while (! preparedTasks.compare_exchange_weak (waiting, batch, std::memory_order_acq_rel, std::memory_order_acquire));
}

void DjPlayerUnitSourceLoader::onAudioSourceChanged (IStereoAudioSource*)
{
    // The core has just installed the new record's cues.
    if (ExistenceConfirmable::confirm (cueDispatcher))
        cueResetOfTrack.store (cueDispatcher->getCueResetCount(), std::memory_order_release);
    runPreparedTasks();
}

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

void DjPlayerUnitSourceLoader::onBufferingCompleted (IStereoAudioSource*)
{
    if (! onMessageThread())
    {
        // Finished on the message thread; a loader gone by then is left alone.
        std::weak_ptr<bool> guard = alive;
        juce::MessageManager::callAsync ([this, guard] {
            if (auto flag = guard.lock(); flag != nullptr && *flag)
                onBufferingCompleted (nullptr);
        });
        return;
    }

    if (pendingLoad == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (pendingLoad.get()) || ! ExistenceConfirmable::confirm (cueDispatcher)
        || ! ExistenceConfirmable::confirm (deckState))
    {
        fail ("onBufferingCompleted");
        dropPendingLoad();
        return;
    }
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
    dropPendingLoad();
}

//==============================================================================

namespace
{
std::int32_t mirrorMsOf (std::int32_t sample) noexcept
{
    return sample < 0 ? -1 : static_cast<std::int32_t> (UnitOfTime::samplesToMsRoundedUp (sample));
}
} // namespace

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
    return ofTrack != 0 && cues.resets == ofTrack;
}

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
    const std::lock_guard<std::mutex> lock (hotCueListLock);
    if (info->hotCueList == nullptr)
        info->hotCueList = std::make_unique<CuePointInfoList> (count);
    auto& list = *info->hotCueList;
    for (int i = 0; i < count; ++i)
    {
        auto* entry = list.getRecord (i);
        if (! ExistenceConfirmable::confirm (entry))
        {
            fail ("onHotCueUpdated");
            continue;
        }
        const auto& hot = cues.hotCues[static_cast<std::size_t> (i)];
        const auto in = mirrorMsOf (hot.in);
        const auto out = mirrorMsOf (hot.out);
        if (entry->getInPointMs() != in || entry->getOutPointMs() != out)
            entry->setPointsMs (in, out);
    }
}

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
    auto* entry = info->hotCueList != nullptr ? info->hotCueList->getRecord (number) : nullptr;
    if (! ExistenceConfirmable::confirm (entry))
    {
        fail ("onCueBufferStatusUpdated");
        return;
    }
    entry->setExtendedInteger (0, cues.hotCues[static_cast<std::size_t> (number)].bufferReady ? 1 : 0);
}

CuePointInfoList DjPlayerUnitSourceLoader::copyHotCueList() const
{
    const std::lock_guard<std::mutex> lock (hotCueListLock);
    auto info = refSourceInfo();
    if (! ExistenceConfirmable::confirm (info.get()) || ! ExistenceConfirmable::confirm (info->hotCueList.get()))
        return CuePointInfoList (0);
    return CuePointInfoList (*info->hotCueList);
}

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

bool DjPlayerUnitSourceLoader::runInstantDoubleStep()
{
    auto& step = instantDoubleSync;
    if (! step.sourceChangedSeen || ! step.bufferingCompletedSeen || step.dispatcher == nullptr)
        return false;

    auto* dispatcher = step.dispatcher;
    const PlayHeadInfo* master = step.masterPlayHead;
    if (! ExistenceConfirmable::confirm (master))
        master = ExistenceConfirmable::confirm (dispatcher) ? dispatcher->masterPlayHead : nullptr;
    const bool jumped = instantDoubleJumped.load (std::memory_order_acquire);
    if (ExistenceConfirmable::confirm (dispatcher))
        dispatcher->reqInstantDoubles (master, 1, step.playing, jumped);
    else
        fail ("onBufferingCompleted");
    step = InstantDoubleSync();
    instantDoubleArmed.store (false, std::memory_order_release);
    instantDoubleJumped.store (false, std::memory_order_relaxed);
    return jumped;
}

} // namespace vqxfrm
