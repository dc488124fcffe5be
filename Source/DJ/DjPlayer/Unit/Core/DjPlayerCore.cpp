/*
 * Adds the deck's own rules to the stretchable player: play and pause with fades, jumps of the
 * play head, track changes and the hot cue reports. Partners are wired in through the setters,
 * several of them mirrored into the deck state. A req method hands its work to the audio thread,
 * where the do method of the same name carries it out. Work that has to wait is parked: the pause
 * until a fade-out ends, the new track's cues until the source is swapped, and the reloop task
 * until a warp is done.
 */
#include "DjPlayerCore.h"

#include "DjPlayerQuantizePolicy.h"
#include "ScanBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/AudioSource/IAudioSourceListener.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/SlicerBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/VinylSpeedAdjustor.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace vqxfrm
{

namespace
{
// The level taken as full: startFadeIn has nothing to raise once it is reached, and 0 is taken as
// silence.
constexpr int kFullLevel = f2dsp::Attenuator::kFadeLength - 1;
} // namespace

DjPlayerCore::Behavior::Behavior (DjPlayerCore& coreIn) noexcept
    : core (coreIn), playerState (coreIn.getDjState()), config (coreIn.getConfig())
{
}

//==============================================================================
// The pause armed at a fade-out's end. It stays in the core's slot until the
// fade-out ends; a play meanwhile disarms it, so it then does nothing.
class DjPlayerCore::PauseOnFadeoutTask : public InternalAsyncTask
{
public:
    explicit PauseOnFadeoutTask (DjPlayerCore* owner) noexcept : InternalAsyncTask (owner, true) {}

    void execute() override
    {
        if (! armed)
            return;
        armed = false;
        // The fade has ended by now, so doSetPlayStatus is enough: it changes the flag and
        // reports, and leaves the attenuator alone, which setPlayStatus would not.
        static_cast<DjPlayerCore*> (core)->doSetPlayStatus (client, false);
    }

    IControlClient* client = nullptr;
    bool armed = false;
};

//==============================================================================
// Installs the new track's cues when the source is actually swapped: at
// once on a silent deck, or after the fade-out of an audible one, so the
// cue buffers are always asked of the track they belong to. Keeps a counted
// reference to the track record until then.
class DjPlayerCore::SourceChangeListener : public IAudioSourceListener
{
public:
    explicit SourceChangeListener (DjPlayerCore& c) noexcept : core (c) {}

    // Arming again before the swap replaces everything held, so the callback installs the cues of
    // the latest track and calls the latest outer listener.
    void arm (DjPlayerAudioSourceInfo* newInfo, bool buffers, IAudioSourceListener* outerListener) noexcept
    {
        info = newInfo; // takes a count; a record released here goes to the deleter thread
        ensureBuffers = buffers;
        outer = outerListener;
        pending = true;
    }

    void onAudioSourceChanged (IStereoAudioSource* source) override
    {
        // Cues are installed once per arming, while the slicer, slip and DVS steps below run at
        // each source change.
        if (pending)
        {
            pending = false;
            auto* dispatcher = core.getCueBehaveDispatcher();
            if (ExistenceConfirmable::confirm (dispatcher) && ExistenceConfirmable::confirm (info.get()))
            {
                // No source means an unload, and the cues are reset without a list. For a real
                // track they are installed here only while resetCuesWhenPrepared is off; otherwise
                // this callback leaves them as they are.
                if (source == nullptr)
                    dispatcher->doResetCueInfo (nullptr, nullptr, true, true, nullptr);
                else if (! core.getConfig().resetCuesWhenPrepared)
                    dispatcher->doResetCueInfo (nullptr, info->hotCueList.get(), false, ensureBuffers, nullptr);
            }
        }
        // A new track ends the slicer; the background run follows the track.
        if (auto* slicer = core.getSlicerBehavior(); ExistenceConfirmable::confirm (slicer))
            slicer->doDeactivate();
        if (auto* slip = core.getSlipBehavior(); ExistenceConfirmable::confirm (slip))
            slip->doNotifyAudioSourceChanged();
        // A record following the deck takes the new track from where it starts.
        if (auto* dvs = core.getDVSBehavior(); dvs != nullptr && ExistenceConfirmable::confirm (dvs))
            dvs->onAudioSourceChanged();
        // Called last, so the outer listener finds the cues and behaviours already told of the new
        // source.
        if (outer != nullptr && ExistenceConfirmable::confirm (outer))
            outer->onAudioSourceChanged (source);
    }

private:
    DjPlayerCore& core;
    DjPlayerAudioSourceInfoPtr info;
    bool ensureBuffers = false;
    IAudioSourceListener* outer = nullptr;
    bool pending = false;
};

//==============================================================================
DjPlayerCore::DjPlayerCore (std::unique_ptr<DjPlayerState> stateIn, const DjPlayerConfig& configIn)
    : StretchablePlayerCore (std::move (stateIn), configIn.notificationCarrier, configIn.taskBufferBytes,
                             configIn.maximumTaskBytes, configIn.pitchShiftStretcher),
      config (&configIn),
      pauseOnFadeoutTask (std::make_unique<PauseOnFadeoutTask> (this)),
      sourceChangeListener (std::make_unique<SourceChangeListener> (*this))
{
    auto& deckState = getDjState();
    // The state gets the address of the core's own attenuator, so holders of the state act on the
    // same fader as the methods here.
    deckState.fader = &attenuator;

    auto* waitState = deckState.getOutputWaitState();
    if (ExistenceConfirmable::confirm (waitState))
        addRoutingTaskOnWarped (waitState);
    else
        VQX_CHECK_FAILED ("DjPlayerCore");
}

// Defined here because destroying the two unique_ptr members needs PauseOnFadeoutTask and
// SourceChangeListener as complete types, and both are defined above.
DjPlayerCore::~DjPlayerCore() = default;

//==============================================================================
void DjPlayerCore::setStatListener (IDjPlayerCoreListener* listener)
{
    // Accepted once: while an address is held, a second listener is refused. The notify methods
    // below use this pointer, and the same object is also registered through addStatListener, so
    // both must name the same listener.
    if (! ExistenceConfirmable::confirm (listener) || statListener.get() != nullptr)
    {
        VQX_CHECK_FAILED ("setStatListener");
        return;
    }
    statListener = listener;
    addStatListener (listener);
}

void DjPlayerCore::setSyncStatListener (IDjPlayerCoreListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener) || syncStatListener.get() != nullptr)
    {
        VQX_CHECK_FAILED ("setSyncStatListener");
        return;
    }
    // Called directly by the notify methods, on whichever thread raises the event and ahead of the
    // stat listener.
    syncStatListener = listener;
    addSyncStatListener (listener);
}

void DjPlayerCore::setDVSBehavior (DVSBehavior* behavior)
{
    // A later call replaces the behaviour, which the setters below refuse. The core and the deck
    // state each keep the pointer, so both are written together.
    if (behavior == nullptr)
    {
        VQX_CHECK_FAILED ("setDVSBehavior");
        return;
    }
    dvsBehavior = behavior;
    getDjState().dvsBehavior = behavior;
}

void DjPlayerCore::setCueBehaveDispatcher (CueBehaveDispatcher* dispatcher)
{
    if (! ExistenceConfirmable::confirm (dispatcher) || cueBehaveDispatcher != nullptr)
    {
        VQX_CHECK_FAILED ("setCueBehaveDispatcher");
        return;
    }
    cueBehaveDispatcher = dispatcher;
    getDjState().cueBehaveDispatcher = dispatcher;
}

void DjPlayerCore::setStretchBehavior (StretchBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior) || stretchBehavior != nullptr)
    {
        VQX_CHECK_FAILED ("setStretchBehavior");
        return;
    }
    stretchBehavior = behavior;
    getDjState().stretchBehavior = behavior;
}

void DjPlayerCore::setQuantizePolicyObject (DjPlayerQuantizePolicy* policy)
{
    if (! ExistenceConfirmable::confirm (policy) || quantizePolicy != nullptr)
    {
        VQX_CHECK_FAILED ("setQuantizePolicyObject");
        return;
    }
    quantizePolicy = policy;
    getDjState().quantizePolicy = policy;
}

void DjPlayerCore::setSyncSlaveDispatcher (DjSyncSlaveBehaveDispatcher* dispatcher)
{
    if (dispatcher == nullptr || syncSlaveDispatcher != nullptr)
    {
        VQX_CHECK_FAILED ("setSyncSlaveDispatcher");
        return;
    }
    // Kept by the core alone; the deck state gets no copy, unlike the cue dispatcher and the scan
    // behaviour.
    syncSlaveDispatcher = dispatcher;
}

void DjPlayerCore::setSyncMasterBehavior (DjSyncMasterBehavior* behavior)
{
    if (behavior == nullptr || syncMasterBehavior != nullptr)
    {
        VQX_CHECK_FAILED ("setSyncMasterBehavior");
        return;
    }
    syncMasterBehavior = behavior;
}

void DjPlayerCore::setScanBehavior (ScanBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior) || scanBehavior != nullptr)
    {
        VQX_CHECK_FAILED ("setScanBehavior");
        return;
    }
    scanBehavior = behavior;
    getDjState().scanBehavior = behavior;
}

void DjPlayerCore::setSlipBehavior (SlipBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior) || slipBehavior != nullptr)
    {
        VQX_CHECK_FAILED ("setSlipBehavior");
        return;
    }
    slipBehavior = behavior;
}

void DjPlayerCore::setSlicerBehavior (SlicerBehavior* behavior)
{
    if (behavior == nullptr || slicerBehavior != nullptr)
    {
        VQX_CHECK_FAILED ("setSlicerBehavior");
        return;
    }
    slicerBehavior = behavior;
}

//==============================================================================
void DjPlayerCore::startFadeIn() noexcept
{
    // A fade-out that has not lowered the level yet, for instance one still in its hold, is simply
    // cancelled.
    if (attenuator.getState() == f2dsp::Attenuator::FadeOut && attenuator.getLevel() >= kFullLevel)
        attenuator.setState (f2dsp::Attenuator::Steady);
    // Fades up from wherever the level stands, so a fade-out caught at half level turns round
    // there. The hold is cleared so that none left by startFadeOutEndingAt carries over.
    if (attenuator.getLevel() < kFullLevel)
    {
        attenuator.setHoldSamples (0);
        attenuator.setState (f2dsp::Attenuator::FadeIn);
    }
}

void DjPlayerCore::startFadeOutEndingAt (int endSample) noexcept
{
    if (attenuator.getLevel() == 0)
    {
        attenuator.setState (f2dsp::Attenuator::Steady);
        return;
    }
    // The level is taken as the number of samples the fade needs, so the hold is what is left
    // before it must begin: level 200 and endSample 500 give a hold of 300. With endSample 50 the
    // hold is 0 and the fade starts at once, ending after endSample. Outside Steady the hold is
    // left as it is.
    if (attenuator.getState() == f2dsp::Attenuator::Steady)
        attenuator.setHoldSamples (std::max (0, endSample - attenuator.getLevel()));
    attenuator.setState (f2dsp::Attenuator::FadeOut);
}

void DjPlayerCore::startFadeOutNow() noexcept
{
    attenuator.startFadeOut();
}

void DjPlayerCore::armPauseOnFadeoutCompleted (IControlClient* client)
{
    // One task object serves every arming, so nothing is allocated here; arming again only
    // replaces the client.
    pauseOnFadeoutTask->client = client;
    pauseOnFadeoutTask->armed = true;
    setTaskOnFadeoutCompleted (pauseOnFadeoutTask.get());
}

bool DjPlayerCore::isPauseOnFadeoutArmed() const noexcept
{
    return pauseOnFadeoutTask->armed;
}

void DjPlayerCore::disarmPauseOnFadeout() noexcept
{
    pauseOnFadeoutTask->armed = false;
}

//==============================================================================
void DjPlayerCore::setPlayStatus (IControlClient* client, bool play, bool)
{
    // The unnamed third parameter has no effect. The flag changes at once, while the sound follows
    // through the attenuator.
    auto* stretch = stretchBehavior;
    auto& deckState = getDjState();
    if (! ExistenceConfirmable::confirm (stretch) || ! ExistenceConfirmable::confirm (&deckState))
    {
        VQX_CHECK_FAILED ("setPlayStatus");
        return;
    }

    // Read before the flag changes, so the test at the end sees the speed the deck had when the
    // call came.
    const float speed = stretch->getCurrentXSpeed();
    deckState.playing.store (play, std::memory_order_relaxed);

    if (play)
    {
        // Otherwise a pause armed earlier could still stop the deck after this play.
        disarmPauseOnFadeout();
        // From the present level: a fade-out still running turns round where
        // it is instead of jumping to silence.
        startFadeIn();
        notifyDeck<&IDjPlayerCoreListener::onPlayModeChanged> (client);
        return;
    }

    if (attenuator.getLevel() != 0)
    {
        if (attenuator.getState() == f2dsp::Attenuator::Steady)
            attenuator.setHoldSamples (-1);
        attenuator.setState (f2dsp::Attenuator::FadeOut);
    }
    else
    {
        attenuator.setState (f2dsp::Attenuator::Steady);
    }

    // A deck that stood practically still keeps its bend; one that was moving has the bend
    // difference reset with the pause.
    if (std::abs (speed) < FLT_EPSILON)
        return;
    stretch->resetBendRatioDiff();
}

void DjPlayerCore::doSetPlayStatus (IControlClient* client, bool play)
{
    auto& deckState = getDjState();
    if (deckState.playing.load (std::memory_order_relaxed) == play)
        return;

    deckState.playing.store (play, std::memory_order_relaxed);
    if (play)
        disarmPauseOnFadeout();

    // Only a pending kind of 1 is cleared by a play or pause; other kinds stay pending.
    if (auto* waitState = deckState.getOutputWaitState(); waitState != nullptr && waitState->getPendingKind() == 1)
        waitState->setPendingKind (0);

    notifyDeck<&IDjPlayerCoreListener::onPlayModeChanged> (client);
}

void DjPlayerCore::doPlayAndExitCueSampler (IControlClient* client)
{
    auto* dispatcher = cueBehaveDispatcher;
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doPlayAndExitCueSampler");
        return;
    }
    dispatcher->reqExitBackCueState (nullptr, false, true);

    auto& deckState = getDjState();
    // A deck with no track or one that plays already only leaves its cue state. A paused one is
    // started through setPlayStatus, which also fades the sound in.
    if (ExistenceConfirmable::confirm (deckState.source.get()) && ! deckState.playing.load (std::memory_order_relaxed))
        setPlayStatus (client, true, false);
}

//==============================================================================
int DjPlayerCore::getValidPlayingPosition (int position, IStereoAudioSource* source)
{
    // A missing source counts as length 0, so the forward result below is then at most -1.
    const int length = ExistenceConfirmable::confirm (source) ? source->getLength() : 0;
    auto& deckState = getDjState();
    const bool scratching = ExistenceConfirmable::confirm (stretchBehavior) && stretchBehavior->isScratching();

    // With a length of 1000, position 1500 gives 999 and -200 stays -200. Scratching takes this
    // branch even in reverse.
    if (scratching || ! deckState.reverse.load (std::memory_order_relaxed))
        return std::min (position, length - 1); // before the start stays allowed
    // Reverse play may not go before the start: -200 becomes 0.
    if (position < 0)
        return 0;
    // The inner max keeps an empty source at 0, where length - 1 would give -1.
    return std::min (position, std::max (length - 1, 0));
}

int DjPlayerCore::clampPlayingPos (int position, IStereoAudioSource* source)
{
    return getValidPlayingPosition (position, source);
}

bool DjPlayerCore::canSmoothDiscontinuousPoints()
{
    auto* dispatcher = cueBehaveDispatcher;
    if (! ExistenceConfirmable::confirm (dispatcher))
        return true;

    const auto& loop = dispatcher->getCueState().currentLoop;
    const int in = loop.getInPoint();
    const int out = loop.getOutPoint();
    // Smoothing is only refused for a loop that is too short, so without a loop of positive length
    // it is allowed.
    if (in < 0 || out - in <= 0)
        return true;

    const int outputLength = getOutputSampleCount (out - in);
    // With 48 samples per ms and a threshold of 10.4 ms, rounded to 10, the limit is 480: a loop
    // of 480 output samples is refused and one of 481 allowed. The length is compared after
    // conversion to output samples, so a change of that conversion can change the answer for the
    // same loop.
    const double threshold = std::floor (UnitOfTime::getSamplesPerMs() * std::round (config->smoothingThresholdMs));
    return static_cast<double> (outputLength) > threshold;
}

bool DjPlayerCore::isSmoothingEnabled()
{
    return canSmoothDiscontinuousPoints();
}

//==============================================================================
void DjPlayerCore::reqSetAudioSource (IControlClient* client, IStereoAudioSource* source,
                                      const DjPlayerAudioSourceInfo& info, bool ensureBuffers,
                                      IAudioSourceListener* listener)
{
    // The source, the record and the grid are held through smart pointers until the task has run.
    // The client and the listener are plain pointers that the task does not keep alive.
    class doSetAudioSourceTask : public TaskOnAudioThread
    {
    public:
        doSetAudioSourceTask (DjPlayerCore& c, IControlClient* cl, IStereoAudioSource* s,
                              const DjPlayerAudioSourceInfoPtr& i, const BeatGridHolderPtr& h, bool e,
                              IAudioSourceListener* l) noexcept
            : core (c), client (cl), source (s), info (i), holder (h), ensureBuffers (e), listener (l)
        {
        }

        void execute (const Float2*, Float2*, int) override
        {
            core.doSetAudioSource (client, source.get(), info.get(), holder, ensureBuffers, listener);
        }

    private:
        DjPlayerCore& core;
        IControlClient* client;
        StereoAudioSourcePtr<> source;
        DjPlayerAudioSourceInfoPtr info;
        BeatGridHolderPtr holder;
        bool ensureBuffers;
        IAudioSourceListener* listener;
    };

    // A null source is a valid request that unloads the deck; it skips these checks and gets no
    // grid.
    if (source != nullptr)
    {
        if (! ExistenceConfirmable::confirm (source) || source->getLength() <= 0)
        {
            VQX_CHECK_FAILED ("reqSetAudioSource");
            return;
        }
        // Set while the source is still on the calling thread, before the audio thread can receive
        // it.
        source->setSamplingRate (getOutputSampleRate());
    }

    // The copy (with its cue lists) and the beat grid are made here, on the
    // calling thread, so the audio thread never copies lists or allocates a
    // grid; the ones they replace are released away from the audio thread.
    DjPlayerAudioSourceInfoPtr copy (new DjPlayerAudioSourceInfo());
    copy->copyFrom (info);

    BeatGridHolderPtr holder;
    if (source != nullptr)
    {
        auto* grid = info.beatGridData.get() != nullptr ? new FormattedBeatGrid (info.beatGridData.get())
                                                        : new FormattedBeatGrid (static_cast<double> (info.tempo));
        holder = BeatGridHolderPtr (grid);
    }

    requestTask<doSetAudioSourceTask> (
        [&] { doSetAudioSource (client, source, copy.get(), holder, ensureBuffers, listener); }, *this, client, source,
        copy, holder, ensureBuffers, listener);
}

void DjPlayerCore::doSetAudioSource (IControlClient* client, IStereoAudioSource* source, DjPlayerAudioSourceInfo* info,
                                     BeatGridHolderPtr holder, bool ensureBuffers, IAudioSourceListener* listener)
{
    auto* dispatcher = cueBehaveDispatcher;
    auto* waitState = getDjState().getOutputWaitState();
    // Checked before anything changes, so a refused call leaves the old track, its armed pause and
    // its pending wait in place. The source is checked again because a queued task runs later than
    // the request.
    if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (waitState)
        || ! ExistenceConfirmable::confirm (info)
        || (source != nullptr && (! ExistenceConfirmable::confirm (source) || source->getLength() <= 0)))
    {
        VQX_CHECK_FAILED ("doSetAudioSource");
        return;
    }

    // A pause armed for the old track must not stop the new one.
    disarmPauseOnFadeout();
    // The cues follow when the swap happens (see SourceChangeListener).
    sourceChangeListener->arm (info, ensureBuffers, listener);
    // The listener is armed before this call, because on a silent deck the swap and its callback
    // come at once.
    StretchablePlayerCore::doSetAudioSource (client, source, std::move (holder), info->key, sourceChangeListener.get());

    waitState->setPendingKind (0);
}

//==============================================================================
bool DjPlayerCore::reqMovePlayingPosAndExitCueStandby (IControlClient* client, int position, bool play)
{
    class doMovePlayingPosAndExitCueStandbyTask : public TaskOnAudioThread
    {
    public:
        doMovePlayingPosAndExitCueStandbyTask (DjPlayerCore& c, IControlClient* cl, int p, bool pl) noexcept
            : core (c), client (cl), position (p), play (pl)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            core.doMovePlayingPosAndExitCueStandby (client, position, play, false, false, true);
        }

    private:
        DjPlayerCore& core;
        IControlClient* client;
        int position;
        bool play;
    };

    // Both ways in make the same move: with the fade, without a new vinyl ramp, and with a pending
    // output wait cleared.
    return requestTask<doMovePlayingPosAndExitCueStandbyTask> (
        [&] { doMovePlayingPosAndExitCueStandby (client, position, play, false, false, true); }, *this, client,
        position, play);
}

void DjPlayerCore::doMovePlayingPosAndExitCueStandby (IControlClient* client, int position, bool play, bool immediate,
                                                      bool restartVinylRamp, bool clearOutputWait)
{
    auto& deckState = getDjState();
    if (clearOutputWait)
        if (auto* waitState = deckState.getOutputWaitState(); waitState != nullptr)
            waitState->setPendingKind (0);

    bool jumped = false;
    if (immediate)
    {
        auto* source = deckState.source.get();
        if (! ExistenceConfirmable::confirm (source))
        {
            VQX_CHECK_FAILED ("doMovePlayingPosAndExitCueStandby");
            return;
        }
        // No fade is involved, so the position is bounded here before the head is set.
        doMovePlayingPos (client, getValidPlayingPosition (position, source), play);
        jumped = true;
    }
    else
    {
        // The jump is set as a warp pair (taken at the end of the coming
        // block) exactly when the source holds a fresh warp point after it.
        auto* source = deckState.source.get();
        const auto* before = ExistenceConfirmable::confirm (source) ? source->getWarpPoint() : nullptr;
        // The sample is copied out because the source may hand back the same warp object with new
        // contents, and comparing pointers would miss that. An entrance moving from 5000 to 9000
        // counts as a fresh jump.
        const int entranceBefore = before != nullptr ? before->entrance.sample : INT_MIN;
        doFadeOutAndMovePlayingPos (client, position, play);
        const auto* after = ExistenceConfirmable::confirm (source) ? source->getWarpPoint() : nullptr;
        jumped = play && after != nullptr && (before == nullptr || after->entrance.sample != entranceBefore);
    }

    if (auto* stretch = stretchBehavior; ExistenceConfirmable::confirm (stretch))
    {
        auto& adjustor = stretch->getVinylSpeedAdjustor();
        // Either a new ramp is started towards play or stop, or one still running is finished at
        // once. Both ways drop the completion task, so work parked for the old ramp's end is not
        // run after the move.
        if (restartVinylRamp)
        {
            if (stretch->canAdjustVinylSpeed())
                adjustor.startRamp (play ? VinylSpeedAdjustor::kStarting : VinylSpeedAdjustor::kStopping);
            adjustor.dropCompletionTask();
        }
        else if (adjustor.getMode() != VinylSpeedAdjustor::kIdle)
        {
            adjustor.finishAtOnce();
            adjustor.dropCompletionTask();
        }
    }

    auto* dispatcher = cueBehaveDispatcher;
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doMovePlayingPosAndExitCueStandby");
        return;
    }
    dispatcher->reqExitBackCueState (client, true, false);

    // Tested after the cue state has been left, so it goes by the loop that remains. A task that
    // already holds the on-warped slot is not displaced.
    if (jumped && dispatcher->getCueState().currentLoop.isValidLoop())
        setTaskOnWarpedIfNotReserved (dispatcher->getReloopTaskOnWarped());
}

//==============================================================================
void DjPlayerCore::publishCuesBeforeNotifying() noexcept
{
    // Listeners may read the cues when told of a change, so they are published first. Other
    // threads skip this step.
    if (SystemThreadIdentifier::isAudioThread() && ExistenceConfirmable::confirm (cueBehaveDispatcher))
        cueBehaveDispatcher->publishCues();
}

void DjPlayerCore::notifyHotCueChanged (IControlClient* client, int hotCue)
{
    // Keeps a confirmable pointer and tests it again on delivery, because the listener can go away
    // between posting and running.
    class onHotCueChangedTask : public AudioThreadCallbackTask
    {
    public:
        onHotCueChangedTask (ConfirmablePointer<IDjPlayerCoreListener> l, IControlClient* c, int h) noexcept
            : listener (l), eventClient (c), hotCue (h)
        {
        }
        void execute() override
        {
            if (listener.isLive())
                listener->onHotCueChanged (eventClient, hotCue);
        }

    private:
        ConfirmablePointer<IDjPlayerCoreListener> listener;
        IControlClient* eventClient;
        int hotCue;
    };

    if (syncStatListener.isLive())
        syncStatListener->onHotCueChanged (client, hotCue);
    publishCuesBeforeNotifying();
    auto* callbacker = getAudioThreadCallbacker();
    const auto listener = statListener;
    // With no callbacker or no live listener the stat report is dropped without a message.
    if (ExistenceConfirmable::confirm (callbacker) && listener.isLive())
        AudioThreadCallbacker::notifyOrPost<onHotCueChangedTask> (
            callbacker, [&] { listener->onHotCueChanged (client, hotCue); }, listener, client, hotCue);
}

void DjPlayerCore::notifyHotCueLaunched (IControlClient* client, int hotCue, int keyChanged)
{
    class onHotCueLaunchedTask : public AudioThreadCallbackTask
    {
    public:
        onHotCueLaunchedTask (ConfirmablePointer<IDjPlayerCoreListener> l, IControlClient* c, int h, int k) noexcept
            : listener (l), eventClient (c), hotCue (h), keyChanged (k)
        {
        }
        void execute() override
        {
            if (listener.isLive())
                listener->onHotCueLaunched (eventClient, hotCue, keyChanged);
        }

    private:
        ConfirmablePointer<IDjPlayerCoreListener> listener;
        IControlClient* eventClient;
        int hotCue, keyChanged;
    };

    // Same order as in notifyHotCueChanged: the sync listener at once, then the cues, then the
    // stat listener.
    if (syncStatListener.isLive())
        syncStatListener->onHotCueLaunched (client, hotCue, keyChanged);
    publishCuesBeforeNotifying();
    auto* callbacker = getAudioThreadCallbacker();
    const auto listener = statListener;
    if (ExistenceConfirmable::confirm (callbacker) && listener.isLive())
        AudioThreadCallbacker::notifyOrPost<onHotCueLaunchedTask> (
            callbacker, [&] { listener->onHotCueLaunched (client, hotCue, keyChanged); }, listener, client, hotCue,
            keyChanged);
}

void DjPlayerCore::notifyCueBufferEnsured (int hotCue)
{
    class onCueBufferEnsuredTask : public AudioThreadCallbackTask
    {
    public:
        onCueBufferEnsuredTask (ConfirmablePointer<IDjPlayerCoreListener> l, int h) noexcept : listener (l), hotCue (h) {}
        void execute() override
        {
            if (listener.isLive())
                listener->onCueBufferEnsured (hotCue);
        }

    private:
        ConfirmablePointer<IDjPlayerCoreListener> listener;
        int hotCue;
    };

    if (syncStatListener.isLive())
        syncStatListener->onCueBufferEnsured (hotCue);
    publishCuesBeforeNotifying();
    auto* callbacker = getAudioThreadCallbacker();
    const auto listener = statListener;
    if (ExistenceConfirmable::confirm (callbacker) && listener.isLive())
        AudioThreadCallbacker::notifyOrPost<onCueBufferEnsuredTask> (
            callbacker, [&] { listener->onCueBufferEnsured (hotCue); }, listener, hotCue);
}

} // namespace vqxfrm
