/*
 * Wraps the deck's play, pause, scratch, hot cue, loop and reverse commands so that the track can
 * run on silently beneath them. A trigger method hands its arguments to the audio thread, where
 * the matching do... step starts the background player at the position being left, or stops it and
 * lands the deck on the position it reached. Endings that wait for a beat are kept as one pending
 * action, which stopSlipIfNeeded carries out from the deck's block. launchedHotCue, the loop state
 * and the scratch state decide which gesture the run still belongs to, so a step lands the deck
 * only when no other gesture holds it.
 */
#include "SlipBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/Messaging/AudioThreadCallbackTask.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"
#include "Source/DJ/DjPlayer/Unit/Core/ExactBeatPosition.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Sync/Slave/IInternalDjPlayerController.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
// The message-thread side of one slip notification.
class SlipStatTask : public AudioThreadCallbackTask
{
public:
    SlipStatTask (ConfirmablePointer<ISlipStatListener> l, bool mode) noexcept : listener (l), modeChanged (mode) {}
    void execute() override
    {
        // The task can run well after the notification was raised, so the listener is tested again
        // here and not just in notify.
        if (! listener.isLive())
            return;
        if (modeChanged)
            listener->onSlipModeChanged (nullptr);
        else
            listener->onSlipBgStatChanged (nullptr);
    }

private:
    ConfirmablePointer<ISlipStatListener> listener;
    bool modeChanged;
};

// Gives the unit in beats: 1/2 becomes 0.5, and a zero denominator counts as one beat, which
// avoids the division.
double slipBeatsOf (Fraction<unsigned short> unit) noexcept
{
    return unit.denominator == 0 ? 1.0 : static_cast<double> (unit.numerator) / unit.denominator;
}
} // namespace

SlipBehavior::SlipBehavior (DjPlayerCore& coreIn)
    : DjPlayerCore::Behavior (coreIn),
      manualSlip (coreIn.getConfig().slipStartFlag),
      backGroundPlayer (std::make_unique<SlipBackGroundPlayer> (coreIn.getConfig(), coreIn))
{
}

SlipBehavior::~SlipBehavior() = default;

void SlipBehavior::setListener (ISlipStatListener* l)
{
    if (! ExistenceConfirmable::confirm (l))
    {
        VQX_CHECK_FAILED ("setListener");
        return;
    }
    listener = l;
}

void SlipBehavior::setInternalPlayer (IInternalDjPlayerController* player)
{
    if (! ExistenceConfirmable::confirm (player))
    {
        VQX_CHECK_FAILED ("setInternalPlayer");
        return;
    }
    internalPlayer = player;
}

//==============================================================================
// Facts of the neighbours.
bool SlipBehavior::playing() const noexcept
{
    return playerState.playing.load (std::memory_order_relaxed);
}

bool SlipBehavior::reversing() const noexcept
{
    return playerState.reverse.load (std::memory_order_relaxed);
}

bool SlipBehavior::scratching() const
{
    auto* stretch = core.getStretchBehavior();
    return ExistenceConfirmable::confirm (stretch) && stretch->isScratching();
}

bool SlipBehavior::loopRuns() const
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    return ExistenceConfirmable::confirm (dispatcher) && dispatcher->getCueState().currentLoop.isValidLoop();
}

bool SlipBehavior::backCue() const
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    return ExistenceConfirmable::confirm (dispatcher) && dispatcher->getCueState().backCueState;
}

// Null when the dispatcher is not live, so callers have to test the result before using it.
CueBehavior* SlipBehavior::cueBehavior() const
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
        return nullptr;
    return &dispatcher->refBehavior();
}

// While the slicer is at work the configured switch for this kind decides alone. Otherwise the
// kind plays no part, and one of the three slip modes being on is enough.
bool SlipBehavior::isSlipApplicable (Kind kind) const noexcept
{
    if (isSlicing())
        return config.slipSwitches[static_cast<int> (kind)];
    return isManualSlip() || isLoopSlip() || isReverseSlip();
}

// The listener is held in a local confirmable pointer, which the posted task copies, so a later
// setListener does not redirect a notification already under way.
void SlipBehavior::notify (bool modeChanged)
{
    const auto l = listener;
    auto* callbacker = core.getAudioThreadCallbacker();
    if (! l.isLive() || ! ExistenceConfirmable::confirm (&core))
        return;
    AudioThreadCallbacker::notifyOrPost<SlipStatTask> (
        callbacker,
        [&] {
            if (modeChanged)
                l->onSlipModeChanged (nullptr);
            else
                l->onSlipBgStatChanged (nullptr);
        },
        l, modeChanged);
}

void SlipBehavior::clearPending() noexcept
{
    pendingKind = kPendingNone;
    pendingTarget = -1;
    pendingClient = nullptr;
}

void SlipBehavior::landAt (IControlClient* client, int position, bool immediate, bool restartVinyl)
{
    core.doMovePlayingPosAndExitCueStandby (client, position, true, immediate, restartVinyl, false);
}

//==============================================================================
// The background run.
void SlipBehavior::startBgRunning (int position)
{
    if (backGroundPlayer->startRunning (position))
        notify (false);
}

// Returns the sample to land on, or -1 when idle. A run that has stopped but not yet gone idle
// still gives its position, so a second call in the same block gets the same answer;
// doTriggerExitReverse followed by this method relies on it.
int SlipBehavior::stopBgRunning()
{
    auto& bg = *backGroundPlayer;
    if (bg.getState() == SlipBackGroundPlayer::kIdle)
        return -1;
    if (bg.isRunning())
        bg.stopRunning();
    const int r = static_cast<int> (bg.getPosition());
    // The position is -1 until a run has first set it, and then there is nothing to land on or to
    // report.
    if (r != -1)
    {
        reverseLimit = -1;
        notify (false);
    }
    return r;
}

void SlipBehavior::doNotifyAudioSourceChanged()
{
    // The run is stopped before the source is exchanged, because the buffered span has to be given
    // back to the source it was taken from.
    stopBgRunning();
    StereoAudioSourcePtr<> held;
    held.takeFrom (playerState.source);
    backGroundPlayer->setAudioSource (held.get(), playerState.getFormattedBeatGrid());
}

void SlipBehavior::advanceBackground (int blockSamples)
{
    if (! playerState.hasAudioSource() || ! isSlipEngaged())
        return;
    auto* stretch = core.getStretchBehavior();
    // Normal speed is 1 plus the tempo and bend differences: +0.04 and -0.01 give 1.03, so a block
    // of 512 samples moves the run by 527.36. Scratch speed and play direction are left out, since
    // the run stands for the track as it would have played.
    float speed = 1.0f;
    if (ExistenceConfirmable::confirm (stretch))
        speed += stretch->getBaseTempoRatioDiff() + stretch->getBendRatioDiff();
    backGroundPlayer->advance (blockSamples, speed);
}

// Works out the sample at which a slip reverse ends by itself, slipReverseBeats beats back on the
// grid. The limit stays -1, meaning none, when the setting is 0, when the grid has no beats, or
// when fewer beats than that lie behind the position.
void SlipBehavior::updateReverseLimit()
{
    reverseLimit = -1;
    const int n = config.slipReverseBeats;
    const auto grid = playerState.getFormattedBeatGrid();
    if (n == 0 || grid.get() == nullptr || ! grid->hasBeats())
        return;
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const int b = grid->getBeatIndexAtSample (position, 1.0);
    // With n at 4 and b at 3 there is no beat b - n to count from, and the index into the grid
    // would be negative.
    if (b < n)
        return;
    const double f = grid->positionSampleToPpq (position, b);
    const auto& from = (*grid)[b - n];
    // A beat without a tempo takes the fallback beat length, which keeps the division below from
    // meeting zero.
    const double bpm = from.bpm > 0.0f ? from.bpm : 60000.0 / FormattedBeatGrid::kFallbackBeatLengthMs;
    const double spms = UnitOfTime::getSamplesPerMs();
    // The offset f in beats is turned into time at the earlier beat's tempo and added to that
    // beat's time. With f 0.5, 120 bpm, a beat at 10000 ms and 44.1 samples per ms this gives
    // 11025 + 441000 = 452025.
    reverseLimit = static_cast<int> (std::floor (spms * f * 60000.0 / bpm) + std::floor (spms * from.timeMs));
}

//==============================================================================
// Slip modes.
bool SlipBehavior::setSlipMode (bool on, ModeType type)
{
    class doSetSlipModeTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doSetSlipModeTask (SlipBehavior& b, bool o, ModeType t) noexcept : behavior (b), on (o), type (t) {}
        void execute (const Float2*, Float2*, int) override { behavior.doSetSlipMode (on, type); }

    private:
        SlipBehavior& behavior;
        bool on;
        ModeType type;
    };
    // The step is given twice, as a lambda that calls it directly and as a task that carries its
    // own copies of the arguments. Both have to call the same step with the same values, here and
    // in the trigger methods below, so a new argument must be added to both.
    return core.queueRequest<doSetSlipModeTask> ([&] { doSetSlipMode (on, type); }, *this, on, type);
}

// Each mode has its own flag, and setting a flag to the value it already has returns without a
// notification. Other steps can therefore switch a mode off without first asking whether it was
// on.
void SlipBehavior::doSetSlipMode (bool on, ModeType type)
{
    auto* flag = type == Manual ? &manualSlip : type == Loop ? &loopSlip : type == Reverse ? &reverseSlip : nullptr;
    if (flag == nullptr || flag->load (std::memory_order_relaxed) == on)
        return;

    if (on)
    {
        // A refusal leaves the flag as it was and sends no notification.
        if (! canEnterSlip())
            return;
        if (auto* dispatcher = core.getCueBehaveDispatcher(); ExistenceConfirmable::confirm (dispatcher))
            dispatcher->reqHotCueSamplerStop (nullptr, -1, false);
        // Read before the flag is stored, because enterSlip belongs to the first mode switched on.
        // With Manual on, adding Loop just sets the flag; in the same way leaveSlip waits until
        // the last mode is off.
        const bool wasEngaged = isSlipEngaged();
        flag->store (true, std::memory_order_relaxed);
        if (! wasEngaged)
            enterSlip();
    }
    else
    {
        flag->store (false, std::memory_order_relaxed);
        if (! isSlipEngaged())
            leaveSlip();
    }
    notify (true);
}

// Switching slip on starts a run at once only when a loop or an audible reverse is already under
// way. In other cases the run waits for the gesture that needs it, and in the back cue state
// nothing is started.
void SlipBehavior::enterSlip()
{
    if (backCue())
        return;
    const bool reverse = playing() && reversing() && ! scratching();
    if (loopRuns() || reverse)
    {
        startBgRunning (core.getDestinationPos());
        // The limit is needed for a reverse that began before slip was switched on, since
        // doTriggerReverse did not set one for it.
        if (reversing())
            updateReverseLimit();
    }
}

// Ends the run without landing, so the deck stays where it is heard. The player is stopped
// directly, and the mode notification in doSetSlipMode follows in place of the background one.
void SlipBehavior::leaveSlip()
{
    launchedHotCue = -1;
    reverseLimit = -1;
    backGroundPlayer->stopRunning();
}

//==============================================================================
// Play and pause.
bool SlipBehavior::triggerPlay (IControlClient* client, int position)
{
    class doTriggerPlayTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerPlayTask (SlipBehavior& b, IControlClient* c, int p) noexcept : behavior (b), client (c), position (p) {}
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerPlay (client, position); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        int position;
    };
    return core.queueRequest<doTriggerPlayTask> ([&] { doTriggerPlay (client, position); }, *this, client, position);
}

void SlipBehavior::doTriggerPlay (IControlClient* client, int position)
{
    if (! playerState.hasAudioSource())
        return;
    auto* dispatcher = core.getCueBehaveDispatcher();
    const bool held = ExistenceConfirmable::confirm (dispatcher) && dispatcher->getCueState().hotCueSamplerNo >= 0;
    // A deck still fading out to a pause counts as stopped: the play turns
    // the fade round instead of being lost to it.
    if (playing() && ! core.isPauseOnFadeoutArmed() && ! backCue() && ! held)
        return;

    // Yields the requested position, or the background position when none was requested and a run
    // could be ended. kNoPlayPosition coming back means that play starts from where the deck
    // stands.
    const int target = updateBgStatus (client, position);
    const int now = playerState.playingPos.load (std::memory_order_relaxed);
    // A jump is made only when it leads somewhere else: a deck at 48000 whose run reached 96000
    // moves, while a target of 48000 just starts play.
    if (target == DjPlayerCore::kNoPlayPosition || target == now)
    {
        if (ExistenceConfirmable::confirm (internalPlayer))
        {
            internalPlayer->onPlayWithSyncReq (client);
        }
        else
        {
            VQX_CHECK_FAILED ("doTriggerPlay");
            core.doPlayAndExitCueSampler (client);
        }
        return;
    }

    core.doMovePlayingPosAndExitCueStandby (client, target, true, false, true, false);
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
        VQX_CHECK_FAILED ("doTriggerPlay");
    else if (! stretch->isVinylSpeedAdjusting())
        stretch->updatePlayingSpeed (false);
}

// Prepares the background run for a play or cue request and returns where the deck should go. A
// run that no other gesture holds is ended here. Without a run, one is started if a scratch, loop
// or reverse is already on, because the track has to pass beneath that gesture.
int SlipBehavior::updateBgStatus (IControlClient*, int position)
{
    if (! isSlipApplicable (Kind::playPause) || (playing() && backCue()))
        return position;

    if (backGroundPlayer->isRunning())
    {
        // A held hot cue, a scratch or a loop still needs the run, so the ending is left to the
        // release of that gesture.
        if (launchedHotCue >= 0 || scratching() || loopRuns())
            return position;
        if (playing() && reversing())
            doTriggerExitReverse (nullptr);
        // Leaving reverse above may already have stopped the run and landed the deck. The player
        // is then stopped, not idle, so this still returns the position and not -1.
        const int r = stopBgRunning();
        if (r == -1)
        {
            VQX_CHECK_FAILED ("updateBgStatus");
            return position;
        }
        // An explicit position wins over the background one: with the run at 96000, a request for
        // 5000 returns 5000 and a request without a position returns 96000. The run is ended in
        // both cases.
        return position == DjPlayerCore::kNoPlayPosition ? r : position;
    }

    if (launchedHotCue >= 0)
        VQX_CHECK_FAILED ("updateBgStatus");
    if (scratching() || loopRuns() || reversing())
        startBgRunning (playerState.playingPos.load (std::memory_order_relaxed));
    return position;
}

bool SlipBehavior::triggerPause (IControlClient* client)
{
    class doTriggerPauseTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerPauseTask (SlipBehavior& b, IControlClient* c) noexcept : behavior (b), client (c) {}
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerPause (client); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
    };
    return core.queueRequest<doTriggerPauseTask> ([&] { doTriggerPause (client); }, *this, client);
}

void SlipBehavior::doTriggerPause (IControlClient* client)
{
    if (! playerState.hasAudioSource() || ! playing() || backCue())
        return;
    // The run starts while the deck still plays, from its present destination, and goes on through
    // the pause; the next play picks it up in updateBgStatus. During a scratch no run is started
    // here.
    if (isSlipApplicable (Kind::playPause) && ! backGroundPlayer->isRunning() && ! scratching())
        startBgRunning (core.getDestinationPos());
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("doTriggerPause");
        return;
    }
    stretch->doPause (client);
}

//==============================================================================
// Scratch.
bool SlipBehavior::triggerScratch (IControlClient* client, bool touching, float speed, bool exitBackCue)
{
    class doTriggerScratchTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerScratchTask (SlipBehavior& b, IControlClient* c, bool t, float s, bool e) noexcept
            : behavior (b), client (c), touching (t), speed (s), exitBackCue (e)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            behavior.doTriggerScratch (client, touching, speed, exitBackCue);
        }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        bool touching;
        float speed;
        bool exitBackCue;
    };
    return core.queueRequest<doTriggerScratchTask> ([&] { doTriggerScratch (client, touching, speed, exitBackCue); },
                                                    *this, client, touching, speed, exitBackCue);
}

void SlipBehavior::doTriggerScratch (IControlClient* client, bool touching, float speed, bool exitBackCue)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("doTriggerScratch");
        return;
    }
    // This and the destination are read before doScratch, which can change both the scratch state
    // and the position they depend on.
    const bool start = isSlipApplicable (Kind::scratch) && ! scratching() && playing() && ! backCue()
                       && ! backGroundPlayer->isRunning();
    const int destination = core.getDestinationPos();
    stretch->doScratch (client, touching, speed, exitBackCue);
    // Only a scratch that took hold throws the track away: a touch the
    // stretch behaviour let go by (slower than play in the play direction)
    // leaves the deck playing and starts no background run.
    if (start && stretch->isScratchEngaged())
        startBgRunning (destination);
}

bool SlipBehavior::triggerStopScratch (IControlClient* client, bool flag)
{
    class doTriggerStopScratchTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerStopScratchTask (SlipBehavior& b, IControlClient* c, bool f) noexcept : behavior (b), client (c), flag (f) {}
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerStopScratch (client); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        [[maybe_unused]] bool flag; // carried, not used
    };
    return core.queueRequest<doTriggerStopScratchTask> ([&] { doTriggerStopScratch (client); }, *this, client, flag);
}

// Ends a scratch and, if nothing else holds the run, lands the deck on the background position.
// With a hot cue or a loop still active, or with the deck paused, the scratch ends but the run
// goes on for a later landing.
void SlipBehavior::doTriggerStopScratch (IControlClient* client)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("doTriggerStopScratch");
        return;
    }
    if (! stretch->isScratchEngaged())
        return;

    bool reapplySpeed = false;
    if (backGroundPlayer->isRunning() && launchedHotCue < 0 && playing() && ! loopRuns())
    {
        if (reversing())
            doTriggerExitReverse (client);
        // Leaving reverse can switch off the last slip mode and so stop the run. The stopped
        // position is still returned here, so the landing is not lost.
        const int r = stopBgRunning();
        if (r == -1)
        {
            VQX_CHECK_FAILED ("doTriggerStopScratch");
        }
        else
        {
            landAt (client, r, true, true);
            reapplySpeed = ! stretch->isVinylSpeedAdjusting();
            // At once: the deck plays on at the track's speed from the
            // landing sample, with no glide back from the scratch speed.
        }
    }
    else if (! backGroundPlayer->isRunning() && reversing() && isSlipApplicable (Kind::scratch) && playing())
    {
        // A reverse that was hidden by the scratch is heard from now on, so its background run
        // begins at the release.
        startBgRunning (core.getDestinationPos());
    }

    // The stop is requested after the landing, and the play speed is applied after the stop.
    // Without a landing, or while the vinyl speed is still adjusting, the speed is left to the
    // stretch behaviour.
    stretch->reqStopScratch (client, true);
    if (reapplySpeed)
        stretch->updatePlayingSpeed (true);
}

//==============================================================================
// Hot cues.
bool SlipBehavior::triggerLaunchHotCue (IControlClient* client, int hotCue, int keyShift, bool withLoopLength, int offset)
{
    class doTriggerLaunchHotCueTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerLaunchHotCueTask (SlipBehavior& b, IControlClient* c, int h, int k, bool w, int o) noexcept
            : behavior (b), client (c), hotCue (h), keyShift (k), withLoopLength (w), offset (o)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            behavior.doTriggerLaunchHotCue (client, hotCue, keyShift, withLoopLength, offset);
        }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        int hotCue, keyShift;
        bool withLoopLength;
        int offset;
    };
    return core.queueRequest<doTriggerLaunchHotCueTask> (
        [&] { doTriggerLaunchHotCue (client, hotCue, keyShift, withLoopLength, offset); }, *this, client, hotCue,
        keyShift, withLoopLength, offset);
}

void SlipBehavior::doTriggerLaunchHotCue (IControlClient* client, int hotCue, int keyShift, bool withLoopLength, int offset)
{
    auto* behavior = cueBehavior();
    if (behavior == nullptr)
    {
        VQX_CHECK_FAILED ("doTriggerLaunchHotCue");
        return;
    }
    // Taken before the launch, which can move the deck to the cue; the run has to start from the
    // place being left.
    const int destination = core.getDestinationPos();
    // A result of 0 ends the step here, with the slip state untouched.
    if (behavior->doHotCueLaunch (client, hotCue, keyShift, withLoopLength, offset) == 0)
        return;
    if (! isSlipApplicable (Kind::hotCue))
        return;
    // The hot cue takes over from loop slip. If Loop was the only mode on, this call also ends
    // slip and stops the run, which is why the test is made a second time below.
    doSetSlipMode (false, Loop);
    if (! isSlipApplicable (Kind::hotCue))
        return;
    launchedHotCue = hotCue;
    // A run already under way keeps its position. Pressing a second hot cue while the first is
    // held therefore still returns to the original course of the track and not to a place inside
    // the first cue.
    if (! backGroundPlayer->isRunning())
        startBgRunning (destination);
    // A return still waiting for the previous cue would otherwise cut the new one short.
    if (pendingKind == kPendingReturn)
        clearPending();
}

bool SlipBehavior::triggerStopHotCue (IControlClient* client, int hotCue)
{
    class doTriggerStopHotCueTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerStopHotCueTask (SlipBehavior& b, IControlClient* c, int h) noexcept : behavior (b), client (c), hotCue (h) {}
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerStopHotCue (client, hotCue); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        int hotCue;
    };

    // Without slip there is nothing to land, and the dispatcher takes the request directly. The
    // mode can change before the queued step runs, so doTriggerStopHotCue tests it again.
    if (! isSlipApplicable (Kind::hotCue))
    {
        auto* dispatcher = core.getCueBehaveDispatcher();
        if (! ExistenceConfirmable::confirm (dispatcher))
            return false;
        dispatcher->reqHotCueSamplerStop (client, hotCue, true);
        return true;
    }
    return core.queueRequest<doTriggerStopHotCueTask> ([&] { doTriggerStopHotCue (client, hotCue); }, *this, client, hotCue);
}

void SlipBehavior::doTriggerStopHotCue (IControlClient* client, int hotCue)
{
    auto* behavior = cueBehavior();
    if (behavior == nullptr)
    {
        VQX_CHECK_FAILED ("doTriggerStopHotCue");
        return;
    }
    if (! isSlipApplicable (Kind::hotCue))
    {
        behavior->doHotCueSamplerStop (client, hotCue, true);
        return;
    }
    // Just the cue launched last can end the slip: after pressing 1 and then 2, releasing 1 does
    // nothing. A cue whose hold passed to a loop is ignored too, because onEnteredLoop has cleared
    // launchedHotCue.
    if (hotCue != launchedHotCue)
        return;
    behavior->cancelHotCueStartIfOutputWaiting();

    auto* dispatcher = core.getCueBehaveDispatcher();
    const bool hotLoop = ExistenceConfirmable::confirm (dispatcher) && dispatcher->getCueState().hotLoopingNo >= 0;
    auto* policy = core.getQuantizePolicy();
    const bool livePolicy = ExistenceConfirmable::confirm (policy);
    // Index into the quantize policy's tables: 2 for a hot loop, as in doTriggerExitLoop, and 1
    // for a plain hot cue.
    const std::size_t entry = hotLoop ? 2 : 1;

    int q = -1;
    const auto grid = playerState.getFormattedBeatGrid();
    if (grid.get() != nullptr && grid->hasBeats())
    {
        const auto unit = livePolicy && policy->slipReturnUsesUnit ? policy->targetUnits[entry].load()
                                                                   : Fraction<unsigned short> (1, 1);
        // Playing forward uses 1/32 beat. In reverse the value is mirrored to the far end of the
        // unit: a unit of 1 gives 0.96875 and a unit of 1/2 gives 0.46875.
        const double ratio = reversing() ? (unit.denominator == 0 ? 0.96875 : slipBeatsOf (unit) - 0.03125) : 0.03125;
        q = grid->goodPlaceSample (playerState.playingPos.load (std::memory_order_relaxed), unit, true, ratio, 0.0);
    }

    // The return waits for the beat only if waiting and quantize are on, this target is enabled, a
    // place was found and the deck plays normally. If one of these fails, the return happens at
    // once.
    if (livePolicy && policy->waitMode && policy->quantizeOn && policy->targetEnables[entry] && q >= 0
        && playerState.isPlayingNormaly())
    {
        if (! hotLoop)
        {
            // stopSlipIfNeeded carries out the return when the play head is about to reach q;
            // launching another hot cue before then cancels it.
            pendingKind = kPendingReturn;
            pendingTarget = q;
            pendingClient = client;
            if (auto* wait = playerState.getOutputWaitState(); ExistenceConfirmable::confirm (wait))
                wait->setPendingKind (6);
        }
        else
        {
            // A hot loop works out its own target from the loop points, so q served only to show
            // that a place exists.
            doTriggerExitLoop (client, false);
        }
        return;
    }
    doReturnFromSlip (client);
}

// Ends a held hot cue. A running loop is left through the cue behaviour, and onExitedFromLoop
// makes the landing. If the deck is paused or scratched, just the cue is forgotten and the run
// goes on, so that the next play or the end of the scratch can land.
void SlipBehavior::doReturnFromSlip (IControlClient* client)
{
    if (loopRuns())
    {
        if (auto* behavior = cueBehavior())
            behavior->doExitLoop (client, true);
    }
    else if (playing() && ! scratching())
    {
        // As long as launchedHotCue is set, doTriggerExitReverse turns the direction but leaves
        // the landing to the lines below. For this reason the cue is cleared at the very end.
        if (reversing())
            doTriggerExitReverse (client);
        const int r = stopBgRunning();
        if (r != -1)
            landAt (nullptr, r, false, false);
    }
    launchedHotCue = -1;
}

//==============================================================================
// Loops.
bool SlipBehavior::triggerExitLoop (IControlClient* client, bool force)
{
    class doTriggerExitLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerExitLoopTask (SlipBehavior& b, IControlClient* c, bool f) noexcept : behavior (b), client (c), force (f) {}
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerExitLoop (client, force); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        bool force;
    };
    return core.queueRequest<doTriggerExitLoopTask> ([&] { doTriggerExitLoop (client, force); }, *this, client, force);
}

void SlipBehavior::doTriggerExitLoop (IControlClient* client, bool force)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    auto* behavior = cueBehavior();
    if (behavior == nullptr || ! ExistenceConfirmable::confirm (dispatcher) || ! loopRuns())
        return;
    const auto& cs = dispatcher->getCueState();
    const auto& loop = cs.currentLoop;
    auto* policy = core.getQuantizePolicy();
    const auto grid = playerState.getFormattedBeatGrid();
    const int position = playerState.playingPos.load (std::memory_order_relaxed);

    // Without slip, a usable grid, normal play or a quantized loop target there is nothing to wait
    // for. A forced exit and loop slip also leave at once, whatever the quantize settings say.
    const bool atOnce = ! isSlipApplicable (Kind::loop) || ! ExistenceConfirmable::confirm (policy) || ! policy->waitMode
                        || force || isLoopSlip() || grid.get() == nullptr || ! grid->hasBeats()
                        || grid->getBeatAtSample (position, 0.03125) == nullptr || ! behavior->isQuantizeTarget (2)
                        || ! playerState.isPlayingNormaly();
    if (atOnce)
    {
        behavior->doExitLoop (client, true);
        return;
    }

    // A loop shorter than its unit beat sets the step itself: 1/4 is used as it is. A length with
    // denominator 1, such as 4/1, falls back to the policy's unit if that is in use, and otherwise
    // to one beat.
    Fraction<unsigned short> unit (1, 1);
    if (cs.loopBeatsOfLoop.numerator != 0 && cs.loopBeatsOfLoop.denominator > 1)
        unit = cs.loopBeatsOfLoop;
    else if (policy->slipReturnUsesUnit)
        unit = policy->targetUnits[2].load();
    // With the policy's unit in use, places are counted from the loop's in point, which need not
    // lie on a beat; otherwise the offset is 0.
    const double g = policy->slipReturnUsesUnit ? exactBeatPosition (*grid, loop.getInPoint(), -1) : 0.0;
    int target;
    if (! reversing())
    {
        const int t = grid->goodPlaceSample (position, unit, true, 0.03125, g);
        // The play head turns back at the out point, so a target at or past it would not be
        // reached. With the out point at 32050, a place found at 32050 becomes 32049.
        target = std::min (t, loop.getOutPoint() - 1);
    }
    else
    {
        const double ratio = unit.denominator == 0 ? 0.96875 : slipBeatsOf (unit) - 0.03125;
        const int t = grid->goodPlaceSample (position, unit, true, ratio, g);
        // In reverse the in point is the bound, because the play head does not run below it while
        // the loop is on.
        target = std::max (t, loop.getInPoint());
    }
    pendingKind = kPendingExitLoop;
    pendingTarget = target;
    pendingClient = client;
    if (auto* wait = playerState.getOutputWaitState(); ExistenceConfirmable::confirm (wait))
        wait->setPendingKind (7);
}

bool SlipBehavior::triggerExitInstantSlipLoop (IControlClient* client, bool exitLoop)
{
    class doTriggerExitInstantSlipLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerExitInstantSlipLoopTask (SlipBehavior& b, IControlClient* c, bool e) noexcept
            : behavior (b), client (c), exitLoop (e)
        {
        }
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerExitInstantSlipLoop (client, exitLoop); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        bool exitLoop;
    };
    return core.queueRequest<doTriggerExitInstantSlipLoopTask> ([&] { doTriggerExitInstantSlipLoop (client, exitLoop); },
                                                                *this, client, exitLoop);
}

// With exitLoop false this just switches loop slip off and leaves the loop running. With true it
// leaves the loop; since loop slip is on, doTriggerExitLoop does so without waiting, and
// onExitedFromLoop then switches the mode off.
void SlipBehavior::doTriggerExitInstantSlipLoop (IControlClient* client, bool exitLoop)
{
    if (! ExistenceConfirmable::confirm (&playerState))
    {
        VQX_CHECK_FAILED ("doTriggerExitInstantSlipLoop");
        return;
    }
    if (! playerState.hasAudioSource())
        return;
    if (! exitLoop)
    {
        doSetSlipMode (false, Loop);
        return;
    }
    if (! ExistenceConfirmable::confirm (core.getCueBehaveDispatcher()))
    {
        VQX_CHECK_FAILED ("doTriggerExitInstantSlipLoop");
        return;
    }
    if (loopRuns() && isLoopSlip())
        doTriggerExitLoop (client, false);
}

bool SlipBehavior::triggerActiveLoop (IControlClient* client, const CuePoint& cue, int index,
                                      Fraction<unsigned short> beats)
{
    class doTriggerActiveLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerActiveLoopTask (SlipBehavior& b, IControlClient* c, int i, int o, int n,
                                 Fraction<unsigned short> l) noexcept
            : behavior (b), client (c), in (i), out (o), index (n), beats (l)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            behavior.doTriggerActiveLoop (client, in, out, index, beats);
        }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        int in, out, index;
        Fraction<unsigned short> beats;
    };
    // The points are copied out here because the task can run after this call has returned, when
    // the caller's cue may have changed or gone.
    const int in = cue.getInPoint();
    const int out = cue.getOutPoint();
    return core.queueRequest<doTriggerActiveLoopTask> ([&] { doTriggerActiveLoop (client, in, out, index, beats); },
                                                       *this, client, in, out, index, beats);
}

void SlipBehavior::doTriggerActiveLoop (IControlClient* client, int in, int out, int index,
                                        Fraction<unsigned short> beats)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doTriggerActiveLoop");
        return;
    }
    auto& hotCues = dispatcher->getCueState().hotCues;
    // A valid index replaces the points passed in with those stored in the hot cue. An index
    // beyond the list keeps the passed points but is still handed on to reqStartLoop.
    if (index >= 0 && index < hotCues.size())
    {
        in = hotCues.getCuePoint (index).getInPoint();
        out = hotCues.getCuePoint (index).getOutPoint();
    }
    // Refuses a negative in point and an empty or inverted loop, before a run is started or a
    // request is made.
    if (in < 0 || in >= out)
    {
        VQX_CHECK_FAILED ("doTriggerActiveLoop");
        return;
    }
    // The track runs on under the loop, as under any loop entered with slip.
    if (isSlipApplicable (Kind::loop) && ! backGroundPlayer->isRunning())
        startBgRunning (playerState.playingPos.load (std::memory_order_relaxed));
    // A loop without a hot cue behind it first becomes the current cue, and then starts from the
    // same points.
    if (index < 0)
        dispatcher->reqSetCurrentCue (client, in, out, false, false, { true, Fraction<unsigned short> (0, 1) });
    dispatcher->reqStartLoop (client, in, out, index < 0 ? -1 : index, true, beats, Fraction<unsigned short> (0, 1));
}

bool SlipBehavior::triggerBackToCurrentCue (IControlClient* client, bool keepPlaying)
{
    class doTriggerBackToCurrentCueTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerBackToCurrentCueTask (SlipBehavior& b, IControlClient* c, bool k) noexcept
            : behavior (b), client (c), keepPlaying (k)
        {
        }
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerBackToCurrentCue (client, keepPlaying); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
        bool keepPlaying;
    };
    return core.queueRequest<doTriggerBackToCurrentCueTask> ([&] { doTriggerBackToCurrentCue (client, keepPlaying); },
                                                             *this, client, keepPlaying);
}

void SlipBehavior::doTriggerBackToCurrentCue (IControlClient* client, bool keepPlaying)
{
    // Called for its effect on the run alone. The returned position is dropped because the deck
    // goes to the current cue in either case.
    updateBgStatus (client, DjPlayerCore::kNoPlayPosition);
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doTriggerBackToCurrentCue");
        return;
    }
    dispatcher->reqBackToCurrentCue (client, keepPlaying, true);
}

//==============================================================================
// Reverse.
bool SlipBehavior::triggerReverse (IControlClient* client, bool forward)
{
    class doTriggerReverseTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerReverseTask (SlipBehavior& b, IControlClient* c) noexcept : behavior (b), client (c) {}
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerReverse (client); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
    };
    class doTriggerExitReverseTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerExitReverseTask (SlipBehavior& b, IControlClient* c) noexcept : behavior (b), client (c) {}
        void execute (const Float2*, Float2*, int) override { behavior.doTriggerExitReverse (client); }

    private:
        SlipBehavior& behavior;
        IControlClient* client;
    };
    // A true flag asks for forward play, that is, for the end of the reverse; false starts it.
    if (forward)
        return core.queueRequest<doTriggerExitReverseTask> ([&] { doTriggerExitReverse (client); }, *this, client);
    return core.queueRequest<doTriggerReverseTask> ([&] { doTriggerReverse (client); }, *this, client);
}

void SlipBehavior::doTriggerReverse (IControlClient* client)
{
    if (reversing())
        return;
    if (isSlipApplicable (Kind::reverse) && ! backGroundPlayer->isRunning() && ! scratching())
    {
        // A slip reverse hands a relative timecode deck back for a while.
        auto* dvs = core.getDVSBehavior();
        if (dvs == nullptr)
        {
            if (isReverseSlip())
                VQX_CHECK_FAILED ("doTriggerReverse");
        }
        else if (client != static_cast<IControlClient*> (dvs) && isReverseSlip())
            dvs->setTemporaryInternalMode (true, DVSBehavior::SlipReverse);
        // Run and limit are both taken while the deck still faces forward, before the direction is
        // turned below. A paused deck gets its limit but no run.
        if (playing())
            startBgRunning (core.getDestinationPos());
        updateReverseLimit();
    }
    core.doSetPlayDirection (client, false);
}

// Turns the deck forward, lands it if the reverse alone held the run, and ends reverse slip. It
// does nothing when the deck already plays forward, so other steps can call it as part of their
// own ending.
void SlipBehavior::doTriggerExitReverse (IControlClient* client)
{
    if (! reversing())
        return;
    // Kept now, because doSetSlipMode clears the flag before the value is needed below.
    const bool wasReverseSlip = isReverseSlip();
    core.doSetPlayDirection (client, true);
    // A scratch, a loop or a held hot cue still needs the run, and whichever step ends that
    // gesture makes the landing instead.
    if (playing() && ! scratching() && ! loopRuns() && launchedHotCue < 0)
    {
        const int r = stopBgRunning();
        if (r != -1)
            core.doMovePlayingPos (nullptr, r, playing());
    }
    doSetSlipMode (false, Reverse);
    auto* dvs = core.getDVSBehavior();
    if (dvs == nullptr)
    {
        if (wasReverseSlip)
            VQX_CHECK_FAILED ("doTriggerExitReverse");
    }
    else if (client != static_cast<IControlClient*> (dvs) && ! isReverseSlip())
        dvs->setTemporaryInternalMode (false, DVSBehavior::SlipReverse);
}

//==============================================================================
// Cue-behave callbacks.
void SlipBehavior::onEnteredBackCueState()
{
    if (backGroundPlayer->isRunning())
    {
        // The deck now stands at its cue, so the run ends without a landing and its position is
        // dropped.
        stopBgRunning();
        launchedHotCue = -1;
    }
}

void SlipBehavior::onExitedFromBackCueState()
{
    if (! isSlipApplicable (Kind::loop) || backGroundPlayer->isRunning())
        return;
    auto* dispatcher = core.getCueBehaveDispatcher();
    // A hot loop does not count by itself here; a loop without a hot cue, a scratch or a reverse
    // starts the run again.
    const bool plainLoop = loopRuns() && ExistenceConfirmable::confirm (dispatcher)
                           && dispatcher->getCueState().hotLoopingNo < 0;
    if (scratching() || plainLoop || reversing())
        startBgRunning (playerState.playingPos.load (std::memory_order_relaxed));
}

void SlipBehavior::onEnteredLoop()
{
    if (! isSlipApplicable (Kind::loop))
        return;
    if (! backGroundPlayer->isRunning())
        startBgRunning (playerState.playingPos.load (std::memory_order_relaxed));
    else if (launchedHotCue >= 0)
        launchedHotCue = -1;
}

void SlipBehavior::onExitedFromLoop()
{
    if (! isSlipApplicable (Kind::loop) || ! backGroundPlayer->isRunning())
        return;
    // Cleared before the landing, because doTriggerExitReverse lands the deck only when no hot cue
    // is held.
    launchedHotCue = -1;
    if (playing() && ! scratching())
    {
        if (reversing())
        {
            doTriggerExitReverse (nullptr);
        }
        else
        {
            const int r = stopBgRunning();
            if (r == -1)
                VQX_CHECK_FAILED ("onExitedFromLoop");
            else
                landAt (nullptr, r, false, false);
        }
    }
    // Loop slip lasts for one loop, so it is switched off even when the deck was paused or
    // scratched and no landing was made.
    doSetSlipMode (false, Loop);
}

void SlipBehavior::onBeatLoopChanged()
{
    // The waiting target was worked out from the old loop points and no longer fits, so the exit
    // has to be asked for again. A waiting hot cue return is kept.
    if (pendingKind == kPendingExitLoop)
        clearPending();
}

//==============================================================================
// The deck's block.
void SlipBehavior::stopSlipIfNeeded (int blockSamples)
{
    // The block is measured in samples of the track, the same scale as the play position and the
    // pending target.
    const int n = core.toSourceSampleCount (blockSamples);
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    if (pendingKind != kPendingNone)
    {
        const int next = reversing() ? position - n : position + n;
        // Looks one block ahead, so the action is taken in the block that would reach the target.
        // At 10000 with n 512, a target of 10400 is due because 10512 has passed it; in reverse,
        // 9488 has passed 9600.
        if (reversing() ? next <= pendingTarget : next >= pendingTarget)
        {
            const int kind = pendingKind;
            auto* client = pendingClient;
            // Kind and client are copied and the action is cleared before it is carried out,
            // because the steps called below can change the pending state themselves.
            clearPending();
            if (kind == kPendingReturn)
                doReturnFromSlip (client);
            else if (kind == kPendingExitLoop)
            {
                if (auto* behavior = cueBehavior())
                    behavior->doExitLoop (client, true);
            }
            else
                VQX_CHECK_FAILED ("stopSlipIfNeeded");
            if (auto* wait = playerState.getOutputWaitState(); ExistenceConfirmable::confirm (wait) && wait->getPendingKind() != 0)
                wait->setPendingKind (0);
        }
        // As long as an action was pending at the start of the block, the reverse limit is not
        // looked at.
        return;
    }

    if (! reversing() || ! backGroundPlayer->isRunning())
        return;
    // A reverse can't go on past the start of the track, so it ends here even if no limit was set.
    if (position == 0)
    {
        doTriggerExitReverse (nullptr);
        reverseLimit = -1;
        return;
    }
    // Half a block is looked ahead, which brings the turn close to the limit: at 1000 with n 512,
    // 744 lies below a limit of 800 and the reverse ends. The left side is at least 0, so the
    // value -1 for no limit does not trigger it.
    if (std::max (0, position - n / 2) < reverseLimit && playing() && launchedHotCue < 0 && ! loopRuns() && ! scratching())
    {
        doTriggerExitReverse (nullptr);
        reverseLimit = -1;
    }
}

} // namespace vqxfrm
