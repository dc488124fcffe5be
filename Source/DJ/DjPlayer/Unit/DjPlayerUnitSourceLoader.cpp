#include "DjPlayerUnitSourceLoader.h"

#include "Core/DjPlayerState.h"
#include "Cue/AutoCueBehavior.h"
#include "Cue/CueBehaveDispatcher.h"
#include "Slip/SlipBehavior.h"
#include "Stretch/StretchBehavior.h"
#include "Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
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
// the new source: the cue setting of one load, with a copy of its request.
// A batch published while an earlier one still waits keeps that one and runs
// it first. Counted so that the audio thread, which runs it, hands it to the
// deleter thread instead of freeing it.
class DjPlayerUnitSourceLoader::TaskBatch : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    TaskBatch (const LoadParam& request, CueBehaveDispatcher* d, SlipBehavior* s, bool cueAtStart)
        : param (request), dispatcher (d), slip (s), cueAtTrackStart (cueAtStart)
    {
    }

    ~TaskBatch() override { delete previous; }

    void run()
    {
        if (previous != nullptr)
            previous->run();
        if (ExistenceConfirmable::confirm (this))
            executeCueSetting();
        else
            fail ("onAudioSourceChanged");
    }

    TaskBatch* previous = nullptr;

private:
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
        sourceInfo = track;

    if (track != nullptr && deckConfig != nullptr)
        source = deckConfig->createAudioSource (coreIn->getOutputSampleRate(), -1);
    else
        source.reset();

    pendingLoad = request != nullptr ? std::make_unique<LoadParam> (*request) : nullptr;

    core = coreIn;
    loadMode.store (request != nullptr ? request->mode : 0, std::memory_order_relaxed);
    changePending = true;
    instantDoubleSync = InstantDoubleSync();
    if (request != nullptr && request->mode == 1)
    {
        instantDoubleSync.dispatcher = syncDispatcher;
        instantDoubleSync.masterPlayHead = request->masterPlayHead;
        instantDoubleSync.playing = ExistenceConfirmable::confirm (deckState) && deckState->playing.load();
        instantDoubleSync.sourceChangedSeen = false;
        instantDoubleSync.bufferingCompletedSeen = false;
        instantDoubleSync.armed = true;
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

    // Key sync and key shift come with the key-sync faces; the cue setting
    // is prepared here and runs when the core installs the source.
    auto* batch = new TaskBatch (request, cueDispatcher, slip, deckConfig->cueAtTrackStart);
    batch->incReferenceCount();
    TaskBatch* waiting = preparedTasks.load (std::memory_order_acquire);
    do
        batch->previous = waiting;
    while (! preparedTasks.compare_exchange_weak (waiting, batch, std::memory_order_acq_rel, std::memory_order_acquire));
}

void DjPlayerUnitSourceLoader::onAudioSourceChanged (IStereoAudioSource*)
{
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

bool DjPlayerUnitSourceLoader::runInstantDoubleStep()
{
    auto& step = instantDoubleSync;
    if (! step.sourceChangedSeen || ! step.bufferingCompletedSeen || step.dispatcher == nullptr)
        return false;

    auto* dispatcher = step.dispatcher;
    const PlayHeadInfo* master = step.masterPlayHead;
    if (! ExistenceConfirmable::confirm (master))
        master = ExistenceConfirmable::confirm (dispatcher) ? dispatcher->masterPlayHead : nullptr;
    const bool jumped = step.positionJumped;
    if (ExistenceConfirmable::confirm (dispatcher))
        dispatcher->reqInstantDoubles (master, 1, step.playing, jumped);
    else
        fail ("onBufferingCompleted");
    step = InstantDoubleSync();
    return jumped;
}

} // namespace vqxfrm
