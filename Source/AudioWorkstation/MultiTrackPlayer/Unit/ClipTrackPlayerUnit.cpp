/*
 * Plays one track of clip slots. Public commands are handed to the clip player's postCommand, and
 * the do-methods they lead to change the slot table, the synchronizer and the player; results
 * travel back to listeners as notifications on the message thread. A load or unload aimed at the
 * sounding slot is parked in the pending fields until the player reports that it stopped.
 * Rendering synchronises each piece of a block to the master play head before the player fills it,
 * then ramps the whole block to the gain target and feeds the level meter. Setters reach the
 * renderer through atomics such as that gain target.
 */
#include "ClipTrackPlayerUnit.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/DSP/FloatModule/LevelMeter/LevelMeterSourceUnit.h"
#include "Source/Audio/Sync/ClockGen/FlexibleClockGenerator.h"
#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
using TaskOnAudioThread = RecievableAudioRenderer::TaskOnAudioThread;

// The message-thread side of one track notification raised on the audio
// thread: the broadcaster and the slot argument, when there is one.
template <auto Method>
class TrackNotificationTask : public AudioThreadCallbackTask
{
public:
    TrackNotificationTask (ClipTrackStatBroadcaster* b, int s) noexcept : broadcaster (b), slot (s) {}

    void execute() override
    {
        // Time passes between posting and execution, so the broadcaster is checked again here and
        // the notification is dropped if it can't be confirmed.
        if (! ExistenceConfirmable::confirm (broadcaster))
            return;
        // The choice is made at compile time from the listener method's signature: methods that
        // take a player and a slot get the slot, the others are called without it.
        if constexpr (std::is_invocable_v<decltype (Method), IClipTrackStatListener&, IClipTrackPlayer*, int>)
            broadcaster->notifyToListeners (Method, slot);
        else
            broadcaster->notifyToListeners (Method);
    }

private:
    ClipTrackStatBroadcaster* broadcaster;
    int slot;
};

// The loaded-clip report goes through the broadcaster's clip-player face.
class onLoadedAudioClipChangedTask : public AudioThreadCallbackTask
{
public:
    onLoadedAudioClipChangedTask (ClipTrackStatBroadcaster* b, AudioClipPlayer* p, int s) noexcept
        : broadcaster (b), player (p), slot (s)
    {
    }

    void execute() override
    {
        if (ExistenceConfirmable::confirm (broadcaster))
            broadcaster->onLoadedAudioClipChanged (player, slot);
    }

private:
    ClipTrackStatBroadcaster* broadcaster;
    AudioClipPlayer* player;
    int slot;
};
} // namespace

//==============================================================================
ClipTrackPlayerUnit::ClipTrackPlayerUnit (MultiTrackPlayerConfig& configIn, FlexibleClockGenerator* clockIn,
                                          const AtomicClipQuantizePolicy* policyIn)
    : config (configIn), clock (clockIn), policy (policyIn), alive (std::make_shared<std::atomic<bool>> (true))
{
    // The track has no input channels and two output channels; the rate and block size here are
    // only starting values that prepareToPlay replaces.
    setPlayConfigDetails (0, 2, 44100.0, kInitialBlockSize);

    player = std::make_unique<AudioClipPlayer> (&config);
    broadcaster = std::make_unique<ClipTrackStatBroadcaster> (this);
    slots = new ClipSlotManager (config.getClampedSlotCount());
    synchronizer = std::make_unique<ClipSynchronizer> (*this);

    if (config.levelMeters)
    {
        levelMeter.reset (config.createLevelMeter());
        if (! ExistenceConfirmable::confirm (levelMeter.get()))
        {
            VQX_CHECK_FAILED ("ClipTrackPlayerUnit");
            // release gives up the pointer without deleting the object, because a meter that could
            // not be confirmed must not be destroyed through it. From here on a null levelMeter
            // means the track runs unmetered.
            levelMeter.release();
        }
    }

    player->setInternalListener (this);
    player->setListener (broadcaster.get());
    // The player gets one multi-slot source for its whole life. Loading and switching later change
    // the slot table behind that source, not the player's source.
    player->setAudioSource (slots->getMultiSlotSource(), slots);

    outputGain.rampTimeMs = kGainRampMs;
    // Sizes the scratch buffer and sets the gain ramp's step, so both are valid even if a block
    // arrives before the host has prepared the track; processBlock refuses to run with an empty
    // scratch.
    prepareToPlay (44100.0, kInitialBlockSize);
}

ClipTrackPlayerUnit::~ClipTrackPlayerUnit()
{
    // Comes before any member is destroyed: lambdas still queued for the message thread hold raw
    // pointers to the broadcaster and player and test this flag first. They share ownership of the
    // flag, so it can still be read after the track is gone.
    alive->store (false);
    unregisterFromSyncManagers();

    // The player goes first because it was given this track, the broadcaster and the slots' source
    // to work with; the slots go last for the same reason.
    player.reset();
    broadcaster.reset();
    synchronizer.reset();
    levelMeter.reset();
    pendingSource.reset();
    pendingClip.reset();
    outputGain.target = 0.0f;
    slots.reset();
}

//==============================================================================
template <auto Method, typename... Args>
void ClipTrackPlayerUnit::notify (Args... args)
{
    // Takes the notification to the message thread by one of three routes, chosen by the calling
    // thread: posted by the player's callbacker from the audio thread, run at once on the message
    // thread, or queued as a message from elsewhere.
    auto* target = broadcaster.get();
    if (! ExistenceConfirmable::confirm (target))
    {
        CheckMessage::report ("Source/Audio/Messaging/StatBroadcaster", "notifyToListeners");
        return;
    }

    // The fold leaves the last argument in slot, or 0 when the notification has none. That 0 is
    // not passed on, as such listener methods take no slot.
    int slot = 0;
    ((slot = int (args)), ...);

    if (SystemThreadIdentifier::isAudioThread())
    {
        auto* callbacker = player->getAudioThreadCallbacker();
        // Without a confirmed callbacker the notification is dropped, as the audio thread must not
        // call listeners itself.
        if (ExistenceConfirmable::confirm (callbacker))
            callbacker->template post<TrackNotificationTask<Method>> (target, slot);
        return;
    }

    if (djplay::isMessageThread())
    {
        // Runs synchronously, so the listeners have been told by the time the setter returns.
        TrackNotificationTask<Method> (target, slot).execute();
        return;
    }

    // A setter on another control thread: the listeners hear it on the
    // message thread, unless the track has gone by then.
    djplay::CallFunctionOnMessageThread ([target, slot, token = alive] {
        if (token->load())
            TrackNotificationTask<Method> (target, slot).execute();
    });
}

// The play mode is a set of bits, so the loop bit is tested alone and other flags may be set
// beside it. A null clip counts as not looping, which lets callers pass an empty slot.
bool ClipTrackPlayerUnit::loops (const ClipInfo* clip) noexcept
{
    return clip != nullptr && (clip->playMode.load (std::memory_order_relaxed) & kClipPlayModeLoop) != 0;
}

// The clip must ask for sync and must also loop, unless the configuration extends sync to clips
// that don't. An empty slot gives false, so it takes the unquantized path in launches and
// switches.
bool ClipTrackPlayerUnit::followsMaster (const ClipInfo* clip) const noexcept
{
    return clip != nullptr && clip->syncEnabled.load (std::memory_order_relaxed)
        && (loops (clip) || config.syncNonLoopClips);
}

int ClipTrackPlayerUnit::startOffsetOf (const ClipInfo* clip) const noexcept
{
    const auto* audio = clip != nullptr ? clip->asAudioClipInfo() : nullptr;
    if (audio == nullptr || loops (clip))
        return 0;
    return UnitOfTime::floorToSample (UnitOfTime::getSamplesPerMs()
                                      * audio->startPositionMs.load (std::memory_order_relaxed));
}

void ClipTrackPlayerUnit::recomputeGain()
{
    const float product = slots->getGain (-1) * trackGain.load (std::memory_order_relaxed);
    gainTarget.store (std::clamp (product, 0.0f, kMaxOutputGain), std::memory_order_relaxed);
}

// A track may have no clock, and a running clock is left alone so that its phase isn't restarted
// under other users.
void ClipTrackPlayerUnit::askClockToRun()
{
    if (clock != nullptr && ! clock->isRunning())
        clock->start();
}

//==============================================================================
// Commands.
void ClipTrackPlayerUnit::loadClip (ClipInfo* clip, int slot)
{
    class doLoadClipTask : public TaskOnAudioThread
    {
    public:
        doLoadClipTask (ClipTrackPlayerUnit& t, ClipInfo* c, int s, IStereoAudioSource* src) noexcept
            : track (t), clip (c), slot (s), source (src)
        {
        }
        void execute (const Float2*, Float2*, int) override { track.doLoadClip (clip.get(), slot, source.get()); }

    private:
        // The task keeps a plain reference to the track but owning pointers to the clip and
        // source, so those two stay alive until the task has run, whatever the caller does with
        // its own.
        ClipTrackPlayerUnit& track;
        ClipInfoPtr clip;
        int slot;
        StereoAudioSourcePtr<> source;
    };

    if (! ExistenceConfirmable::confirm (clip))
    {
        CheckMessage::report ("ClipSlotManager", "prepareToLoadClip");
        return;
    }

    // Keeps the clip referenced while its source is prepared and the command is posted.
    const ClipInfoPtr held (clip);
    // The source is prepared on the calling thread, which leaves only the installation to
    // doLoadClip on the audio thread.
    const StereoAudioSourcePtr<> source = ClipSlotManager::prepareToLoadClip (clip, player->getOutputSampleRate());
    // postCommand receives the work in two forms, a lambda and the arguments for building a task.
    // Both must do the same thing, so a change to one has to be made in the other; this holds for
    // the other commands too.
    player->postCommand<doLoadClipTask> ([&] { doLoadClip (clip, slot, source.get()); }, *this, clip, slot,
                                         source.get());
}

void ClipTrackPlayerUnit::unloadClip (int slot)
{
    class doUnloadClipTask : public TaskOnAudioThread
    {
    public:
        doUnloadClipTask (ClipTrackPlayerUnit& t, int s) noexcept : track (t), slot (s) {}
        void execute (const Float2*, Float2*, int) override { track.doUnloadClip (slot); }

    private:
        ClipTrackPlayerUnit& track;
        int slot;
    };
    player->postCommand<doUnloadClipTask> ([&] { doUnloadClip (slot); }, *this, slot);
}

// The delay only counts when the clip in the active slot is launched without quantizing. A
// quantized launch takes its moment from the synchronizer, and a launch that changes slot ignores
// the delay.
void ClipTrackPlayerUnit::launchClip (float gain, int slot, bool immediate, int delaySamples)
{
    class doLaunchClipWithQuantizeTask : public TaskOnAudioThread
    {
    public:
        doLaunchClipWithQuantizeTask (ClipTrackPlayerUnit& t, float g, int s, bool i, int d) noexcept
            : track (t), gain (g), slot (s), immediate (i), delay (d)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            track.doLaunchClipWithQuantize (gain, slot, immediate, delay);
        }

    private:
        ClipTrackPlayerUnit& track;
        float gain;
        int slot;
        bool immediate;
        int delay;
    };
    player->postCommand<doLaunchClipWithQuantizeTask> (
        [&] { doLaunchClipWithQuantize (gain, slot, immediate, delaySamples); }, *this, gain, slot, immediate,
        delaySamples);
}

bool ClipTrackPlayerUnit::switchClipSlot (int slot, bool launchIfStopped, float gain)
{
    class doSwitchSlotWithQuantizeTask : public TaskOnAudioThread
    {
    public:
        doSwitchSlotWithQuantizeTask (ClipTrackPlayerUnit& t, int s, bool l, float g) noexcept
            : track (t), slot (s), launchIfStopped (l), gain (g)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            track.doSwitchSlotWithQuantize (slot, launchIfStopped, gain);
        }

    private:
        ClipTrackPlayerUnit& track;
        int slot;
        bool launchIfStopped;
        float gain;
    };
    player->postCommand<doSwitchSlotWithQuantizeTask> (
        [&] { doSwitchSlotWithQuantize (slot, launchIfStopped, gain); }, *this, slot, launchIfStopped, gain);
    // Tells the caller that the command was handed over, not that the switch has taken place;
    // listeners learn of that through onActiveSlotChanged.
    return true;
}

void ClipTrackPlayerUnit::stopClip (bool force, bool immediate)
{
    // The checks read the triggers and the slot table, which the audio thread
    // changes: the whole stop runs there.
    class doStopClipTask : public TaskOnAudioThread
    {
    public:
        doStopClipTask (ClipTrackPlayerUnit& t, bool f, bool i) noexcept : track (t), force (f), immediate (i) {}
        void execute (const Float2*, Float2*, int) override { track.doStopClip (force, immediate); }

    private:
        ClipTrackPlayerUnit& track;
        bool force;
        bool immediate;
    };

    if (! ExistenceConfirmable::confirm (player.get()))
    {
        VQX_CHECK_FAILED ("stopClip");
        return;
    }
    player->postCommand<doStopClipTask> ([&] { doStopClip (force, immediate); }, *this, force, immediate);
}

void ClipTrackPlayerUnit::setBeatGrid (FormattedBeatGrid* grid, int slot)
{
    class doSetBeatGridTask : public TaskOnAudioThread
    {
    public:
        doSetBeatGridTask (ClipTrackPlayerUnit& t, IFormattedBeatGrid* g, int s) noexcept : track (t), grid (g), slot (s) {}
        void execute (const Float2*, Float2*, int) override { track.doSetBeatGrid (grid, slot); }

    private:
        ClipTrackPlayerUnit& track;
        FormattedBeatGridPtr grid;
        int slot;
    };
    // Holds the grid for the lambda form of the command; the task form carries a holder of its own
    // that lasts until it has executed.
    const FormattedBeatGridPtr held (grid);
    player->postCommand<doSetBeatGridTask> ([&] { doSetBeatGrid (held, slot); }, *this, grid, slot);
}

// A negative slot stands for the active one. The change is made in doSetSyncMode, since it may
// also alter the synchronizer and the player's speed.
void ClipTrackPlayerUnit::setSyncMode (bool sync, int slot)
{
    class doSetSyncModeTask : public TaskOnAudioThread
    {
    public:
        doSetSyncModeTask (ClipTrackPlayerUnit& t, bool s, int sl) noexcept : track (t), sync (s), slot (sl) {}
        void execute (const Float2*, Float2*, int) override { track.doSetSyncMode (sync, slot); }

    private:
        ClipTrackPlayerUnit& track;
        bool sync;
        int slot;
    };
    player->postCommand<doSetSyncModeTask> ([&] { doSetSyncMode (sync, slot); }, *this, sync, slot);
}

// The new policy itself isn't sent along, because each launch or switch loads it afresh. Only the
// phase offset kept by the synchronizer has to be dropped.
void ClipTrackPlayerUnit::notifyQuantizePolicyChanged()
{
    class onQuantizePolicyChangedTask : public TaskOnAudioThread
    {
    public:
        explicit onQuantizePolicyChangedTask (ClipTrackPlayerUnit& t) noexcept : track (t) {}
        void execute (const Float2*, Float2*, int) override { track.getSynchronizer().resetPhaseOffset(); }

    private:
        ClipTrackPlayerUnit& track;
    };
    player->postCommand<onQuantizePolicyChangedTask> ([&] { synchronizer->resetPhaseOffset(); }, *this);
}

// Forwarded to the clip player.
void ClipTrackPlayerUnit::enableMasterTempo (bool enable, int slot)
{
    if (! ExistenceConfirmable::confirm (player.get()))
    {
        VQX_CHECK_FAILED ("enableMasterTempo");
        return;
    }
    player->setMasterTempo (enable, slot);
}

bool ClipTrackPlayerUnit::setPlayMode (ClipPlayMode mode, int slot)
{
    player->setPlayMode (mode, slot);
    return true;
}

void ClipTrackPlayerUnit::setStartPosition (double positionMs, int slot)
{
    player->setStartPosition (positionMs, slot);
}

//==============================================================================
// Direct setters.
void ClipTrackPlayerUnit::mute (bool muted, int slot)
{
    // When the table answers false, neither the gain nor the listeners are touched.
    if (! slots->mute (muted, slot))
        return;
    recomputeGain();
    notify<&IClipTrackStatListener::onMuteStateChanged> (slot);
}

void ClipTrackPlayerUnit::setGain (float gain, int slot)
{
    const ClipInfoPtr clip = slots->getClipInfo (slot);
    if (! ExistenceConfirmable::confirm (clip.get()))
        return;
    // exchange stores the new gain and returns the old one in a single step, so two threads
    // setting gains can't both miss a change. An equal value ends here without a notification.
    if (clip->gain.exchange (gain, std::memory_order_relaxed) == gain)
        return;
    recomputeGain();
    notify<&IClipTrackStatListener::onGainChanged> (slot);
}

// Changes the target like a slot gain does, but raises no notification; readers see the value
// through getTrackStatus.
void ClipTrackPlayerUnit::setTrackGain (float gain)
{
    if (trackGain.exchange (gain, std::memory_order_relaxed) == gain)
        return;
    recomputeGain();
}

void ClipTrackPlayerUnit::setColor (juce::Colour colour, int slot)
{
    const ClipInfoPtr clip = slots->getClipInfo (slot);
    if (! ExistenceConfirmable::confirm (clip.get()))
        return;
    if (clip->colourArgb.exchange (colour.getARGB(), std::memory_order_relaxed) == colour.getARGB())
        return;
    notify<&IClipTrackStatListener::onColorChanged> (slot);
}

// Returns whether the routing changed, so setting the same index again gives false and leaves the
// listeners undisturbed.
bool ClipTrackPlayerUnit::setMasterOutRouting (int routingIndex)
{
    if (masterOutRouting.exchange (routingIndex, std::memory_order_relaxed) == routingIndex)
        return false;
    notify<&IClipTrackStatListener::onMasterOutRoutingChanged>();
    return true;
}

void ClipTrackPlayerUnit::enableCueMonitor (bool enable)
{
    if (cueMonitor.exchange (enable, std::memory_order_relaxed) == enable)
        return;
    notify<&IClipTrackStatListener::onMonitorCueChanged>();
}

//==============================================================================
// Sync.
bool ClipTrackPlayerUnit::isSyncEnabled() const
{
    if (! ExistenceConfirmable::confirm (synchronizer.get()))
    {
        VQX_CHECK_FAILED ("isSyncEnabled");
        return false;
    }
    return synchronizer->isSyncEnabled();
}

// Works on the sync flag of the active clip, so with an empty active slot the request has no
// effect.
void ClipTrackPlayerUnit::enableSync (bool enable)
{
    setSyncMode (enable, -1);
}

// Takes a new master record as the reference for what follows, both here and in the synchronizer.
// Null means there is no master.
void ClipTrackPlayerUnit::setMasterPlayHead (const PlayHeadInfo* record)
{
    masterPlayHead = record;
    // The counter measures how many samples have passed since this record. At zero, syncPiece uses
    // the record as it stands.
    samplesSinceMasterRecord = 0;
    const bool live = record != nullptr && ExistenceConfirmable::confirm (record);
    // A copy of the tempo for the state queries, which then needn't touch the record itself. A
    // live tempo is held at zero or above, because those queries read any value from zero up as a
    // present master.
    masterBpmSeen.store (live ? std::max (record->bpmFloat, 0.0f) : kNoMasterBpm, std::memory_order_relaxed);
    ISyncSlave::setMasterPlayHead (record);
    synchronizer->setMasterPlayHead (record);
}

void ClipTrackPlayerUnit::doEnableSync (bool enable)
{
    if (! ExistenceConfirmable::confirm (synchronizer.get()))
    {
        VQX_CHECK_FAILED ("doEnableSync");
        return;
    }
    // Leaving early on an unchanged flag keeps the phase offset and the speed, so reapplying a
    // clip's settings doesn't disturb running playback.
    if (synchronizer->isSyncEnabled() == enable)
        return;
    synchronizer->setSyncFlag (enable);
    synchronizer->resetPhaseOffset();
    // While synced the player may run at a stretched speed; switching sync off puts it back to the
    // clip's own speed unless the configuration keeps it.
    if (! enable && ! config.keepSpeedWhenSyncOff)
        player->setSpeed (1.0f);
}

void ClipTrackPlayerUnit::doSetSyncMode (bool sync, int slot)
{
    const ClipInfoPtr clip = slots->getClipInfo (slot);
    if (! ExistenceConfirmable::confirm (clip.get()))
        return;
    if (clip->syncEnabled.exchange (sync, std::memory_order_relaxed) == sync)
        return;
    // The flag is stored on the clip in any case, but the synchronizer follows only the active
    // slot. With slot 1 active, enabling sync on slot 3 changes just the flag;
    // applyActiveClipSettings puts it into force when slot 3 is switched in.
    if (slot < 0 || slot == slots->getActiveSlot())
        doEnableSync (sync);
    notify<&IClipTrackStatListener::onSyncStateChanged> (slot);
}

void ClipTrackPlayerUnit::doSetBeatGrid (const FormattedBeatGridPtr& grid, int slot)
{
    const ClipInfoPtr clip = slots->getClipInfo (slot);
    // Only audio clips carry a beat grid, so an empty slot and any other kind of clip both end in
    // the failed check below.
    auto* audio = ExistenceConfirmable::confirm (clip.get()) ? clip->asAudioClipInfo() : nullptr;
    if (audio == nullptr)
    {
        VQX_CHECK_FAILED ("doSetBeatGrid");
        return;
    }
    // A holder on the stack: the clip's holder takes its own count of the
    // grid; the old grid's last count is released away from this thread.
    const BeatGridHolder holder (grid.get());
    audio->beatGrid = holder;
    notify<&IClipTrackStatListener::onBeatGridChanged> (slot);
}

// Sets the player's speed to the wanted tempo divided by the clip's tempo at the playing position.
// For a section at 120 bpm, an output of 126 gives a speed of 1.05. Without an audio clip or a
// grid the speed is left as it was.
void ClipTrackPlayerUnit::setOutputBpm (double bpm)
{
    if (! ExistenceConfirmable::confirm (slots.get()))
    {
        VQX_CHECK_FAILED ("setOutputBpm");
        return;
    }
    const ClipInfoPtr clip = slots->getClipInfo (-1);
    if (clip.get() == nullptr || clip->asAudioClipInfo() == nullptr)
        return;
    const FormattedBeatGridPtr grid = player->getState().getFormattedBeatGrid();
    if (grid.get() == nullptr)
        return;

    // A clip without beats has no tempo of its own to scale: it keeps its
    // own speed.
    if (! grid->hasBeats())
    {
        player->setSpeed (1.0f);
        return;
    }

    const int position = player->getState().playingPos.load (std::memory_order_relaxed);
    // The position may lie before the first beat or past the last one, so the index is forced into
    // the range from 0 to size() before the section's tempo is looked up.
    const int beat = std::clamp (grid->getBeatIndexAtSample (position, 1.0), 0, grid->size());
    const double clipBpm = grid->getSectionBpm (beat, 1);
    // Written as a negated comparison so that a NaN clip tempo is caught along with zero and
    // negative ones. The second test catches an infinite or NaN ratio, so the player is given a
    // finite speed.
    if (! (clipBpm > 0.0) || ! std::isfinite (bpm / clipBpm))
    {
        player->setSpeed (1.0f);
        return;
    }
    player->setSpeed (float (bpm / clipBpm));
}

int ClipTrackPlayerUnit::getSamplesToFadeOut (bool inOutputSamples)
{
    if (! ExistenceConfirmable::confirm (slots.get()))
    {
        VQX_CHECK_FAILED ("getSamplesToFadeOut");
        return 0;
    }
    // Without an audio clip in the active slot nothing can fade, so the answer is 0.
    const ClipInfoPtr clip = slots->getClipInfo (-1);
    if (clip.get() == nullptr || clip->asAudioClipInfo() == nullptr)
        return 0;
    return player->getSamplesToFadeOut (inOutputSamples);
}

void ClipTrackPlayerUnit::movePlayingPos (IControlClient* client, int position, bool play)
{
    if (! ExistenceConfirmable::confirm (slots.get()))
    {
        VQX_CHECK_FAILED ("movePlayingPos");
        return;
    }
    const ClipInfoPtr clip = slots->getClipInfo (-1);
    if (clip.get() != nullptr && clip->asAudioClipInfo() != nullptr)
        player->doFadeOutAndMovePlayingPos (client, position, play);
}

//==============================================================================
// Loading, launching, switching and stopping (audio thread).
void ClipTrackPlayerUnit::clearPendingLoad()
{
    pendingClip.reset();
    pendingSource.reset();
    pendingSlot = 0;
    // This flag, not the clip pointer, says whether something is pending: a set flag with a null
    // clip is a pending unload, and with a clip it is a pending load.
    pendingLoad = false;
}

// Installs the clip at once unless it would replace the one now sounding. In that case the player
// is told to stop and the load waits in the pending fields for onLaunchStateChanged.
void ClipTrackPlayerUnit::doLoadClip (ClipInfo* clip, int slot, IStereoAudioSource* source)
{
    const int target = slots->resolveSlot (slot);
    const bool intoActive = target == slots->getActiveSlot();

    if (player->getState().playing.load (std::memory_order_relaxed) && intoActive)
    {
        doStopClip (true, false);
        const ClipInfoPtr active = slots->getClipInfo (-1);
        // Only an audio clip in the active slot makes doStopClip reach the player. Without one no
        // stop would be reported and the load would wait for nothing, so it falls through and is
        // installed now.
        if (active.get() != nullptr && active->asAudioClipInfo() != nullptr)
        {
            // Installed once the player reports that it stopped; a load still
            // pending is replaced (its source goes to the deleter).
            pendingClip = clip;
            pendingSource = source;
            pendingSlot = slot;
            pendingLoad = true;
            // The player may have stopped inside doStopClip already. Its report then came before
            // pendingLoad was set and was ignored, so the pending load has to be carried out by
            // hand.
            if (! player->getState().playing.load (std::memory_order_relaxed))
                onLaunchStateChanged (player.get(), nullptr);
            return;
        }
    }

    synchronizer->resetPhaseOffset();
    slots->loadClip (clip, target, source);
    clearPendingLoad();
    // Gain, tempo mode, play mode and sync belong to the active clip, so loading into another slot
    // leaves them alone until that slot is switched in.
    if (intoActive)
        applyActiveClipSettings (target);

    // Reports the load by the same three routes as notify, but through a task of its own because
    // this report also carries the clip player. The slot is passed as requested, so -1 stays -1.
    auto* target2 = broadcaster.get();
    if (SystemThreadIdentifier::isAudioThread())
    {
        if (auto* callbacker = player->getAudioThreadCallbacker(); ExistenceConfirmable::confirm (callbacker))
            callbacker->post<onLoadedAudioClipChangedTask> (target2, player.get(), slot);
    }
    else
    {
        auto* clipPlayer = player.get();
        if (djplay::isMessageThread())
            onLoadedAudioClipChangedTask (target2, clipPlayer, slot).execute();
        else
            djplay::CallFunctionOnMessageThread ([target2, clipPlayer, slot, token = alive] {
                if (token->load())
                    onLoadedAudioClipChangedTask (target2, clipPlayer, slot).execute();
            });
    }
}

// Follows the same pattern as a load: the active slot is emptied only after the player has
// stopped, other slots immediately.
void ClipTrackPlayerUnit::doUnloadClip (int slot)
{
    if (player->getState().playing.load (std::memory_order_relaxed))
    {
        if (slot < 0 || slot == slots->getActiveSlot())
        {
            doStopClip (true, false);
            const ClipInfoPtr active = slots->getClipInfo (-1);
            if (active.get() != nullptr && active->asAudioClipInfo() != nullptr)
            {
                // A null clip marks the pending action as an unload, and it replaces a load that
                // was still waiting.
                pendingClip.reset();
                pendingSource.reset();
                pendingSlot = slot;
                pendingLoad = true;
                // Covers a player that stopped within doStopClip, before the flag above was set.
                if (! player->getState().playing.load (std::memory_order_relaxed))
                    onLaunchStateChanged (player.get(), nullptr);
                return;
            }
        }
    }

    slots->unloadClip (slot);
    clearPendingLoad();
}

// The player calls this as its internal listener, and doLoadClip and doUnloadClip call it
// directly. It acts only once playing is false, so the load or unload it repeats skips the waiting
// branch, completes and clears the pending fields.
void ClipTrackPlayerUnit::onLaunchStateChanged (AudioClipPlayer*, IControlClient*)
{
    if (! pendingLoad || player->getState().playing.load (std::memory_order_relaxed))
        return;

    // Local copies: performing the load clears the pending fields.
    const ClipInfoPtr clip = pendingClip;
    const StereoAudioSourcePtr<> source = pendingSource;
    const int slot = pendingSlot;
    if (clip.get() != nullptr)
        doLoadClip (clip.get(), slot, source.get());
    else
        doUnloadClip (slot);
}

// Decides between a launch that waits for the quantize point and one that starts now, and between
// relaunching the active slot and switching to another.
void ClipTrackPlayerUnit::doLaunchClipWithQuantize (float gain, int slot, bool immediate, int delay)
{
    // Loaded once, so every test below sees the same policy even if it is changed meanwhile.
    const ClipQuantizePolicy quantize = policy->load();
    const ClipInfoPtr requested = slots->getClipInfo (slot);

    // A synced loop started off the grid would be out of phase with the master, so an immediate
    // launch of one is ignored unless the configuration permits it.
    if (immediate && ! config.immediateSyncedLoop && loops (requested.get())
        && requested->syncEnabled.load (std::memory_order_relaxed))
        return;

    const bool playing = player->getState().playing.load (std::memory_order_relaxed);

    if (slot >= 0 && slot != slots->getActiveSlot())
    {
        const ClipInfoPtr active = slots->getClipInfo (-1);
        // Waiting for the quantize point needs a clip already playing and both clips following the
        // master. If any condition fails, for instance because the track is stopped, the slot is
        // switched straight away and launched from there.
        if (quantize.enabled && followsMaster (active.get()) && quantize.quantizes() && ! immediate && playing
            && followsMaster (requested.get()))
            synchronizer->switchSlotWithQuantize (slot, gain);
        else
            doSwitchSlot (slot, 0, true, gain);
        return;
    }

    // Reached for the active slot or a negative one. Here quantizing doesn't depend on whether the
    // track is playing.
    if (quantize.enabled && followsMaster (requested.get()) && quantize.quantizes() && ! immediate)
        synchronizer->launchWithQuantize (gain);
    else
        synchronizer->launchWithoutQuantize (delay, gain);
}

// A stopped track is switched at once, as there is no sound to change over from. An empty
// requested slot also goes that way, because followsMaster is false for it.
void ClipTrackPlayerUnit::doSwitchSlotWithQuantize (int slot, bool launchIfStopped, float gain)
{
    const ClipQuantizePolicy quantize = policy->load();
    const ClipInfoPtr requested = slots->getClipInfo (slot);
    if (player->getState().playing.load (std::memory_order_relaxed) && quantize.enabled
        && followsMaster (requested.get()) && quantize.quantizes())
        synchronizer->switchSlotWithQuantize (slot, gain);
    else
        doSwitchSlot (slot, 0, launchIfStopped, gain);
}

// Makes the slot active now and brings player, clock and sync into line with its clip. The
// player's position and fade length are read first because they describe the outgoing clip.
void ClipTrackPlayerUnit::doSwitchSlot (int slot, int startOffset, bool launchIfStopped, float gain)
{
    AudioPlayerState& state = player->getState();
    const bool playing = state.playing.load (std::memory_order_relaxed);
    const int fade = player->getSamplesToFadeOut (false);
    // The changeover point lies one fade length past the current position, giving the old clip
    // room to fade: position 10000 with a fade of 256 gives 10256. With no audio going out there
    // is nothing to fade, and -1 is passed.
    const int switchPosition = state.isOutputingAudio() ? state.playingPos.load (std::memory_order_relaxed) + fade : -1;

    const ClipInfoPtr clip = slots->getClipInfo (slot);
    if (clip.get() != nullptr && ! loops (clip.get()))
        startOffset += startOffsetOf (clip.get());

    // A gain of zero or less means the caller gave none, so the launch gain stays as it is. While
    // playing, the fade length is passed along with the new gain.
    if (gain > 0.0f)
        player->setLaunchGain (gain, playing ? fade : 0);

    slots->switchActiveSlot (slot, switchPosition, startOffset);

    // Switching to an empty slot pauses the player, unless the configuration lets it keep running
    // over empty slots.
    if (config.emptySlotKeepsPlaying || clip.get() != nullptr)
    {
        if (launchIfStopped && ! playing)
        {
            // doLaunchClip adds the clip's start position itself. That is 0 for a loop or an empty
            // slot, so startOffset isn't counted twice; other clips, whose start is already in it,
            // go through the launch logic instead. Their slot is active by now, so that call
            // doesn't switch again.
            if (clip.get() == nullptr || loops (clip.get()))
                doLaunchClip (0, startOffset, gain);
            else
                doLaunchClipWithQuantize (gain, slot, false, 0);
        }
    }
    else
    {
        player->doPauseStart (nullptr);
    }

    // Has to follow the switch, since the gain is worked out from whichever slot is active.
    applyActiveClipSettings (slot);
    notify<&IClipTrackStatListener::onActiveSlotChanged>();
}

void ClipTrackPlayerUnit::doLaunchClip (int delay, int startOffset, float gain)
{
    if (! ExistenceConfirmable::confirm (slots.get()))
    {
        VQX_CHECK_FAILED ("doLaunchClip");
        return;
    }
    const ClipSlotManagerPtr table = player->getSlotManager();
    const ClipInfoPtr clip = table.get() != nullptr ? table->getClipInfo (-1) : ClipInfoPtr();
    if (clip.get() == nullptr || clip->asAudioClipInfo() == nullptr)
        return;

    // The start position is added to whatever offset the caller gave; a loop adds nothing.
    startOffset += startOffsetOf (clip.get());
    player->launchAudioClip (gain, delay, startOffset);

    // Loops need the clock to keep time, so launching one starts it; a one-shot clip leaves a
    // stopped clock stopped.
    if (loops (clip.get()))
        askClockToRun();
}

void ClipTrackPlayerUnit::doStopClip (bool force, bool immediate)
{
    // With a slot switch armed, the clip that is about to come in decides how the stop behaves;
    // otherwise the active clip does.
    const ClipInfoPtr target = slots->getClipInfo (synchronizer->switchTrigger.isArmed() ? synchronizer->switchTrigger.slot : -1);

    // The same rule as for launching: a synced loop isn't cut off immediately unless the
    // configuration allows it. Loads and unloads pass false for immediate, so this can't hold them
    // up.
    if (immediate && ! config.immediateSyncedLoop && loops (target.get())
        && target->syncEnabled.load (std::memory_order_relaxed))
        return;

    // Clips with this mode bit also cancel what is waiting, so a quantized launch or switch
    // doesn't start the track again after the stop.
    if (target.get() != nullptr && (target->playMode.load (std::memory_order_relaxed) & kClipPlayModeStopOnRequest) != 0)
        synchronizer->disarmTriggers();

    const ClipInfoPtr active = slots->getClipInfo (-1);
    // The stop is sent for the active clip even when an armed switch chose the target above,
    // because the active clip is the one sounding.
    if (active.get() != nullptr && active->asAudioClipInfo() != nullptr)
        player->doStopAudioClip (force);
}

void ClipTrackPlayerUnit::applyActiveClipSettings (int slot)
{
    // Done before the check for an empty slot, so that the gain follows the switch even when no
    // clip came in.
    recomputeGain();

    const ClipInfoPtr clip = slots->getClipInfo (slot);
    if (clip.get() == nullptr)
        return;

    // When a loop takes over from a clip that was already playing, doLaunchClip isn't called, so
    // the clock is started here.
    if (player->getState().playing.load (std::memory_order_relaxed) && loops (clip.get()))
        askClockToRun();

    if (auto* audio = clip->asAudioClipInfo())
    {
        player->doSetMasterTempoType (audio->masterTempoEnabled.load (std::memory_order_relaxed) ? 1 : 0);
        player->applyPlayModeToSource (clip->playMode.load (std::memory_order_relaxed));
        // Carries over the flag that doSetSyncMode may have stored while the slot was inactive.
        doEnableSync (clip->syncEnabled.load (std::memory_order_relaxed));
    }
}

//==============================================================================
// Queries.
void ClipTrackPlayerUnit::getSlotState (int slot, ClipSlotState& state)
{
    // Filled with defaults first, so an empty slot returns a clean state rather than the caller's
    // earlier contents.
    state = ClipSlotState();
    const ClipInfoPtr clip = slots->getClipInfo (slot);
    if (! ExistenceConfirmable::confirm (clip.get()))
        return;
    state.clip = clip;
    state.state = 2;
    // Both sides are real slot numbers after resolving, so a query for -1 is reported as active.
    state.active = slots->resolveSlot (slot) == slots->getActiveSlot();
    state.muted = slots->isMuted (slot);
}

void ClipTrackPlayerUnit::getState (ClipTrackState& state, bool withClip)
{
    state = ClipTrackState();
    state.slotCount = slots->getSlotCount();
    state.activeSlot = slots->getActiveSlot();

    auto& playerState = player->getStretchableState();
    if (! ExistenceConfirmable::confirm (&playerState))
    {
        VQX_CHECK_FAILED ("getState");
        return;
    }

    state.playing = playerState.playing.load (std::memory_order_relaxed);
    state.cueMonitor = isCueMonitorEnabled();
    state.masterOutRouting = getMasterOutRouting();
    state.positionMs = UnitOfTime::samplesToMs (double (playerState.playingPos.load (std::memory_order_relaxed)));
    // The length is rounded up to a whole millisecond so that a position within the clip doesn't
    // exceed it: 1000.2 ms becomes 1001.
    state.lengthMs = std::ceil (UnitOfTime::samplesToMs (double (playerState.getTotalLengthInSample())));

    if (! withClip)
        return;
    const ClipInfoPtr clip = slots->getClipInfo (-1);
    if (clip.get() == nullptr || clip->asAudioClipInfo() == nullptr)
        return;

    const FormattedBeatGridPtr grid = playerState.getFormattedBeatGrid();
    if (grid.get() != nullptr)
    {
        const int position = playerState.playingPos.load (std::memory_order_relaxed);
        const FormattedBeat* beat = grid->getBeatAtSample (position, 1.0);
        // A second look-up with 0.0 follows when the first finds no beat; if that fails as well,
        // the tempo stays 0.
        if (beat == nullptr)
            beat = grid->getBeatAtSample (position, 0.0);
        state.clipBpm = beat != nullptr ? beat->bpm : 0.0f;
    }
    // Zero means the clip's tempo is unknown, and then the output tempo keeps its default.
    if (state.clipBpm != 0.0f)
    {
        const float masterBpm = masterBpmSeen.load (std::memory_order_relaxed);
        // A synced clip reports the master's tempo when there is a master. Otherwise the tempo
        // follows from the speed: 1.05 times 120 bpm gives 126.
        if (clip->syncEnabled.load (std::memory_order_relaxed) && masterBpm >= 0.0f)
            state.outputBpm = masterBpm;
        else
            state.outputBpm = playerState.getXSpeed() * state.clipBpm;
    }
    getSlotState (-1, state.slotState);
}

void ClipTrackPlayerUnit::getTrackStatus (ClipTrackStatus& status)
{
    status = ClipTrackStatus();
    status.slotCount = slots->getSlotCount();
    status.activeSlot = slots->getActiveSlot();

    const ClipInfoPtr clip = slots->getClipInfo (-1);
    // With an empty active slot only the slot count and active slot are filled in; everything else
    // keeps its default.
    if (clip.get() == nullptr)
        return;
    auto& playerState = player->getStretchableState();
    if (! ExistenceConfirmable::confirm (&playerState))
    {
        VQX_CHECK_FAILED ("getTrackStatus");
        return;
    }

    status.playMode = clip->playMode.load (std::memory_order_relaxed);
    status.length = playerState.getTotalLengthInSample();
    // There is no separate flag for this: a source counts as loaded once it has a length.
    status.sourceLoaded = status.length > 0;
    status.playing = playerState.playing.load (std::memory_order_relaxed);
    status.muted = slots->isMuted (-1);
    // Read from the synchronizer, so it tells what is in force on the track, whereas getState
    // looks at the clip's own flag.
    status.syncEnabled = isSyncEnabled();
    status.cueMonitor = isCueMonitorEnabled();
    status.masterOutRouting = getMasterOutRouting();
    status.position = playerState.playingPos.load (std::memory_order_relaxed);
    status.trackGain = trackGain.load (std::memory_order_relaxed);
    status.clipGain = clip->gain.load (std::memory_order_relaxed);
    status.clipName = clip->name;
    if (auto* audio = clip->asAudioClipInfo())
        status.sourceDescription.takeFrom (audio->auxiliaryReference);

    status.beatGrid = playerState.getFormattedBeatGrid();
    if (status.beatGrid.get() != nullptr)
    {
        const FormattedBeat* beat = status.beatGrid->getBeatAtSample (status.position, 1.0);
        if (beat == nullptr)
            beat = status.beatGrid->getBeatAtSample (status.position, 0.0);
        status.clipBpm = beat != nullptr ? beat->bpm : 0.0f;
    }
    if (status.clipBpm != 0.0f)
    {
        const float masterBpm = masterBpmSeen.load (std::memory_order_relaxed);
        if (status.syncEnabled && masterBpm >= 0.0f)
            status.outputBpm = masterBpm;
        else
            status.outputBpm = playerState.getXSpeed() * status.clipBpm;
    }
}

void ClipTrackPlayerUnit::addListener (IClipTrackStatListener* listener)
{
    if (! ExistenceConfirmable::confirm (broadcaster.get()))
    {
        VQX_CHECK_FAILED ("addListener");
        return;
    }
    broadcaster->addListener (listener);
}

void ClipTrackPlayerUnit::removeListener (IClipTrackStatListener* listener)
{
    if (! ExistenceConfirmable::confirm (broadcaster.get()))
    {
        VQX_CHECK_FAILED ("removeListener");
        return;
    }
    broadcaster->removeListener (listener);
}

//==============================================================================
// Rendering.
void ClipTrackPlayerUnit::prepareToPlay (double sampleRate, int blockSize)
{
    if (! ExistenceConfirmable::confirm (player.get()))
    {
        VQX_CHECK_FAILED ("prepareToPlay");
        return;
    }
    // At least one frame, so that the scratch buffer can't be left empty by a host that passes
    // zero.
    blockSize = std::max (blockSize, 1);
    player->setOutputSampleRateAndBlockSize (int (sampleRate), blockSize);
    if (sampleRate > 0.0)
    {
        // The ramp length in samples and its step per sample. If the ramp were 10 ms at 44100 Hz,
        // that would be 441 samples and a step just under 1/441. A rate of zero or less keeps the
        // earlier values and avoids a division by zero.
        outputGain.samplesPerUnit = float (double (kGainRampMs) * sampleRate * 0.001);
        outputGain.stepPerSample = 999.99994f / float (double (kGainRampMs) * sampleRate);
    }
    // The buffer only grows, so going back to a smaller block doesn't reallocate. A block longer
    // than the buffer is rendered in pieces.
    if (int (scratch.size()) < blockSize)
        scratch.assign (std::size_t (blockSize), Float2 {});
    if (levelMeter != nullptr)
        levelMeter->getDetector()->prepareToPlay (sampleRate, blockSize);
    setPlayConfigDetails (0, 2, sampleRate, blockSize);
}

// Synchronises one piece that begins offset samples after the master record. The record describes
// a single moment, so for later pieces a copy is moved forward and the shared record stays
// untouched.
void ClipTrackPlayerUnit::syncPiece (int offset, int count)
{
    // At the record's own start nothing needs to move.
    const PlayHeadInfo* master = masterPlayHead;
    if (offset == 0 || master == nullptr || ! ExistenceConfirmable::confirm (master))
    {
        synchronizer->doSync (count);
        return;
    }

    pieceMasterPlayHead = *master;
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : UnitOfTime::getDefaultSampleRate();
    // A running master moves on by offset times bpm over 60 times the rate: 512 samples at 120 bpm
    // and 48000 Hz are about 0.0213 quarter notes. A stopped master keeps its musical position,
    // while the sample time below advances in either case.
    if (master->running)
        pieceMasterPlayHead.ppqPosition += offset * master->bpm / (60.0 * rate);
    pieceMasterPlayHead.timeInSamples += offset;
    synchronizer->setMasterPlayHead (&pieceMasterPlayHead);
    synchronizer->doSync (count);
    // Puts the real record back, so the synchronizer isn't left pointing at the shifted copy.
    synchronizer->setMasterPlayHead (master);
}

bool ClipTrackPlayerUnit::isStill (int numSamples)
{
    // A settled ramp writes cleared frames back as +0.0: a zero target of
    // either sign clears them, the clamp leaves no other target below zero,
    // and a NaN target never counts as settled.
    const float target = gainTarget.load (std::memory_order_relaxed);
    if (outputGain.current != target)
        return false;
    // A still block skips doSync as well as rendering, so the synchronizer must have nothing
    // waiting either.
    return player->isStill (numSamples) && synchronizer->isIdle();
}

// Lets a caller ask beforehand whether a block can be handled by passStillBlock. Blocks longer
// than the scratch buffer are refused, just as processBlock renders those in full.
bool ClipTrackPlayerUnit::restsThroughBlock (int numSamples)
{
    return numSamples > 0 && numSamples <= int (scratch.size()) && isStill (numSamples);
}

// Does the bookkeeping of a silent block without writing samples, so the buffer's silence is up to
// the caller. Call it only for a block found to be still.
void ClipTrackPlayerUnit::passStillBlock (int numSamples)
{
    // Time moves on even in silence; without this the next rendered piece would be synchronised to
    // a moment too early.
    samplesSinceMasterRecord += numSamples;
    // isStill compares the current gain with the shared target, not with the ramp's own, so the
    // ramp is marked as settled here.
    outputGain.target = outputGain.current;
    if (levelMeter != nullptr)
        levelMeter->getDetector()->analyseSilence (2, numSamples);
}

void ClipTrackPlayerUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    // The track writes a stereo pair, so a mono or empty buffer is rejected without being touched.
    if (numSamples <= 0 || buffer.getNumChannels() < 2 || scratch.empty())
    {
        VQX_CHECK_FAILED ("processBlock");
        return;
    }

    const int capacity = int (scratch.size());
    float* const left = buffer.getWritePointer (0);
    float* const right = buffer.getWritePointer (1);

    // At rest the block is the silence rendering would give, without
    // rendering, synchronising or ramping it; the meter still reads it.
    if (numSamples <= capacity && isStill (numSamples))
    {
        juce::FloatVectorOperations::clear (left, numSamples);
        juce::FloatVectorOperations::clear (right, numSamples);
        if (buffer.getNumChannels() == 2)
            return passStillBlock (numSamples);
        // The meter reads channels past the pair too, which the track leaves as they are.
        samplesSinceMasterRecord += numSamples;
        outputGain.target = outputGain.current;
        if (levelMeter != nullptr)
            levelMeter->getDetector()->processBlock (buffer, midi);
        return;
    }
    for (int done = 0; done < numSamples;)
    {
        // With room for 512 frames, a block of 1200 is rendered as 512, 512 and 176.
        const int count = std::min (capacity, numSamples - done);
        // Synchronising comes before rendering because it may launch, switch or change speed for
        // this very piece. The counter is raised afterwards, as the offset has to be that of the
        // piece's first sample.
        syncPiece (samplesSinceMasterRecord, count);
        samplesSinceMasterRecord += count;
        // Clears the previous piece, so frames the player leaves unwritten are silent instead of
        // repeating old audio.
        std::fill (scratch.begin(), scratch.begin() + count, Float2 {});
        player->render (nullptr, scratch.data(), count);
        for (int i = 0; i < count; ++i)
        {
            left[done + i] = scratch[std::size_t (i)].left;
            right[done + i] = scratch[std::size_t (i)].right;
        }
        done += count;
    }

    // The target is read once, after all pieces are rendered, and the ramp runs over the whole
    // block in place. A gain change made while the pieces were rendering is therefore already
    // included.
    outputGain.target = gainTarget.load (std::memory_order_relaxed);
    f2dsp::ChannelPointers channels;
    channels.left = left;
    channels.right = right;
    f2dsp::applyGainRamp (outputGain, channels, channels, numSamples, f2dsp::kGainRampReplace);

    // Metering comes last, so the meter shows the level after the gain.
    if (levelMeter != nullptr)
        levelMeter->getDetector()->processBlock (buffer, midi);
}

} // namespace vqxfrm
