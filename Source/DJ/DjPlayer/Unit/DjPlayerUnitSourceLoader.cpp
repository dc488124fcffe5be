#include "DjPlayerUnitSourceLoader.h"

#include "Core/DjPlayerState.h"
#include "Cue/AutoCueBehavior.h"
#include "Cue/CueBehaveDispatcher.h"
#include "KeySync/Master/DjKeySyncMasterBehavior.h"
#include "KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"
#include "Slip/SlipBehavior.h"
#include "Stretch/StretchBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"

#include <juce_events/juce_events.h>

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
    reservedKeyShift.store (request != nullptr && request->keyCode != LoadParam::kNoKey ? request->keyCode : 0,
                            std::memory_order_relaxed);

    core = coreIn;
    loadMode.store (request != nullptr ? request->mode : 0, std::memory_order_relaxed);
    changePending = true;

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
    else
    {
        // Placing a track against another deck's play head comes with sync.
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
    // Placing against a master play head and the carried loop come with the
    // sync and loop behaviours.
    fail ("onBufferingCompleted");
    dropPendingLoad();
}

} // namespace vqxfrm
