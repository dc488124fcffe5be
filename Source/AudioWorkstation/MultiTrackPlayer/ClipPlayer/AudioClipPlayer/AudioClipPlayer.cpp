/*
 * Plays one track's clips by turning outside requests into audio-thread tasks and adding clip
 * rules around the stretch core's rendering. A request packs its arguments into a task or runs at
 * once through postCommand; the matching do-method looks the clip up in the slot table, stores the
 * new value in the clip's info, applies it to the source where needed and reports through deliver.
 * Before a block's commands a routine task stops one-shot clips that reached their end, and after
 * a jump of the source the loop warp is armed again. The render override then scales the core's
 * finished output by the launch gain, whose countdown is set by launchAudioClip.
 */
#include "AudioClipPlayer.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cfloat>
#include <limits>

namespace vqxfrm
{

std::atomic<std::uint64_t> AudioClipPlayer::lostCommands { 0 };

namespace
{
using ListenerPointer = ConfirmablePointer<IAudioClipPlayerListener>;

// The message-thread side of one clip-player report to the broadcaster.
template <void (IAudioClipPlayerListener::*Method) (AudioClipPlayer*, int)>
class SlotEventTask : public AudioThreadCallbackTask
{
public:
    SlotEventTask (ListenerPointer l, AudioClipPlayer* p, int s) noexcept : listener (l), player (p), slot (s) {}

    void execute() override
    {
        // Liveness is tested when the task runs, not when it is posted, because the listener may
        // be destroyed while the report waits in a queue.
        if (listener.isLive())
            (listener->*Method) (player, slot);
    }

private:
    ListenerPointer listener;
    AudioClipPlayer* player;
    int slot;
};

// Separate from SlotEventTask because this report carries the client that caused the change
// instead of a slot number.
class onLaunchStateChangedTask : public AudioThreadCallbackTask
{
public:
    onLaunchStateChangedTask (ListenerPointer l, AudioClipPlayer* p, IControlClient* c) noexcept
        : listener (l), player (p), client (c)
    {
    }

    void execute() override
    {
        if (listener.isLive())
            listener->onLaunchStateChanged (player, client);
    }

private:
    ListenerPointer listener;
    AudioClipPlayer* player;
    IControlClient* client;
};

class onClipLaunchedTask : public AudioThreadCallbackTask
{
public:
    onClipLaunchedTask (ListenerPointer l, AudioClipPlayer* p) noexcept : listener (l), player (p) {}

    void execute() override
    {
        if (listener.isLive())
            listener->onClipLaunched (player);
    }

private:
    ListenerPointer listener;
    AudioClipPlayer* player;
};

using onPlayModeChangedTask = SlotEventTask<&IAudioClipPlayerListener::onPlayModeChanged>;
using onMasterTempoChangedTask = SlotEventTask<&IAudioClipPlayerListener::onMasterTempoChanged>;
using onStartPositionChangedTask = SlotEventTask<&IAudioClipPlayerListener::onStartPositionChanged>;

// Reports go to the listener on the message thread only: posted through the
// callback ring from the audio thread, called at once on the message thread
// and posted as a message from any other thread.
template <typename Task, typename... Args>
void deliver (AudioThreadCallbacker* callbacker, ListenerPointer listener, Args... args)
{
    // With no live listener nothing is queued. The task tests again later, so this test only saves
    // the trip.
    if (! listener.isLive())
        return;

    // The audio thread leaves inside this branch in every case. With a dead callbacker the report
    // is dropped instead of falling through to the message post below.
    if (SystemThreadIdentifier::isAudioThread())
    {
        if (ExistenceConfirmable::confirm (callbacker))
            callbacker->template post<Task> (listener, args...);
        return;
    }

    if (djplay::isMessageThread())
    {
        // Running a temporary task keeps the liveness test and the call to the listener in one
        // place for all three routes.
        Task (listener, args...).execute();
        return;
    }
    // The listener pointer and the arguments are captured by value, since this call may return
    // before the message thread gets to the report.
    djplay::CallFunctionOnMessageThread ([listener, args...] { Task (listener, args...).execute(); });
}
} // namespace

//==============================================================================
// The player state whose beat grid is the active clip's.
class AudioClipPlayer::ClipPlayerState : public StretchablePlayerState
{
public:
    FormattedBeatGridPtr getFormattedBeatGrid() const override
    {
        // Takes a counted hold on the table first, so it stays alive while its grid is fetched
        // even if setAudioSource swaps the table meanwhile. Without a table the result is a null
        // grid.
        ClipSlotManagerPtr held;
        held.takeFrom (slots);
        return held.get() != nullptr ? held->getBeatGrid() : FormattedBeatGridPtr();
    }

    ClipSlotManagerPtr slots;
};

// Re-arms the loop after every warp of the source.
class AudioClipPlayer::LoopTaskOnWarped : public AudioPlayerCore::InternalAsyncTask
{
public:
    explicit LoopTaskOnWarped (AudioClipPlayer& p) noexcept : InternalAsyncTask (&p, true), player (p) {}
    void execute() override { player.armLoopWarp(); }

private:
    AudioClipPlayer& player;
};

// Rewinds and stops a one-shot clip at its end, before every block's
// commands.
class AudioClipPlayer::Stop1ShotTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit Stop1ShotTask (AudioClipPlayer& p) noexcept : player (p) {}
    void execute (const Float2*, Float2*, int) override { player.stopOneShotAtEnd(); }

private:
    AudioClipPlayer& player;
};

//==============================================================================
AudioClipPlayer::AudioClipPlayer (MultiTrackPlayerConfig* configIn)
    : StretchablePlayerCore (std::make_unique<ClipPlayerState>(), configIn->callbacker, configIn->taskArenaBytes,
                             configIn->maxTaskBytes, configIn->stretchCoreFlag),
      config (configIn)
{
    // The cast holds because the constructor itself handed a ClipPlayerState to the base. The core
    // owns the object; this pointer only reaches its slot table.
    clipState = static_cast<ClipPlayerState*> (state.get());

    // The play state is needed on the audio thread, where it changes.
    addSyncStatListener (this);

    // The pointer is kept because this class deletes the loop task itself in the destructor.
    loopTask = new LoopTaskOnWarped (*this);
    addRoutingTaskOnWarped (loopTask);
    addPreCommandRoutineTask (new Stop1ShotTask (*this));
}

AudioClipPlayer::~AudioClipPlayer()
{
    delete loopTask;
    loopTask = nullptr;
    // The state belongs to the core, which is destroyed only after this body ends, so it can still
    // be reached here to let go of the slot table.
    clipState->slots.reset();
    multiSlot.reset();
}

void AudioClipPlayer::reportLostCommand() noexcept
{
    // Relaxed order is enough for a plain tally: no other data is published through it.
    lostCommands.fetch_add (1, std::memory_order_relaxed);
    VQX_CHECK_FAILED ("commandLost");
}

void AudioClipPlayer::setInternalListener (IAudioClipPlayerListener* given)
{
    // A listener that fails the check is refused and the one set before stays in place.
    if (! ExistenceConfirmable::confirm (given))
    {
        VQX_CHECK_FAILED ("setInternalListener");
        return;
    }
    internalListener = given;
}

void AudioClipPlayer::setListener (IAudioClipPlayerListener* given)
{
    if (! ExistenceConfirmable::confirm (given))
    {
        VQX_CHECK_FAILED ("setListener");
        return;
    }
    listener = given;
}

ClipSlotManagerPtr AudioClipPlayer::getSlotManager() const
{
    // The caller gets its own counted reference, so the table it works on cannot vanish when
    // another thread sets a new one.
    ClipSlotManagerPtr held;
    held.takeFrom (clipState->slots);
    return held;
}

ClipInfoPtr AudioClipPlayer::activeClip() const
{
    // Slot -1 asks the table for its active clip, the same meaning a negative slot has in
    // isActiveSlot.
    const ClipSlotManagerPtr slots = getSlotManager();
    return slots.get() != nullptr ? slots->getClipInfo (-1) : ClipInfoPtr();
}

bool AudioClipPlayer::isActiveSlot (int slot) const
{
    // A negative number stands for the active slot, whichever that is, so it matches without
    // reading the table, even when there is none.
    if (slot < 0)
        return true;
    const ClipSlotManagerPtr slots = getSlotManager();
    return slots.get() != nullptr && slots->getActiveSlot() == slot;
}

//==============================================================================
bool AudioClipPlayer::setAudioSource (MultiSlotAudioSource* source, ClipSlotManagerPtr slotManager)
{
    class doSetAudioSourceTask : public TaskOnAudioThread
    {
    public:
        // The source is kept in a counted pointer rather than a raw one, so it stays alive until
        // the queued task has run.
        doSetAudioSourceTask (AudioClipPlayer& p, MultiSlotAudioSource* s) noexcept : player (p), source (s) {}
        void execute (const Float2*, Float2*, int) override
        {
            player.doSetAudioSource (nullptr, source.get(), BeatGridHolderPtr(), KeyCode(), nullptr);
        }

    private:
        AudioClipPlayer& player;
        StereoAudioSourcePtr<> source;
    };

    multiSlot = source;
    // Source and table are swapped before the command is issued, so a clip lookup made while the
    // command runs already finds the new table.
    clipState->slots = std::move (slotManager);
    return postCommand<doSetAudioSourceTask> (
        [&] { doSetAudioSource (nullptr, source, BeatGridHolderPtr(), KeyCode(), nullptr); }, *this, source);
}

bool AudioClipPlayer::stopAudioClip (bool force)
{
    // The request tasks copy their arguments into members, because on the queued route they run
    // after the request has returned.
    class doStopAudioClipTask : public TaskOnAudioThread
    {
    public:
        doStopAudioClipTask (AudioClipPlayer& p, bool f) noexcept : player (p), force (f) {}
        void execute (const Float2*, Float2*, int) override { player.doStopAudioClip (force); }

    private:
        AudioClipPlayer& player;
        bool force;
    };
    // Capturing by reference works here because the lambda is run during this call or not at all;
    // the queued route uses the copies passed after it.
    return postCommand<doStopAudioClipTask> ([&] { doStopAudioClip (force); }, *this, force);
}

bool AudioClipPlayer::setPlayMode (std::int32_t mode, int slot)
{
    class doSetPlayModeTask : public TaskOnAudioThread
    {
    public:
        doSetPlayModeTask (AudioClipPlayer& p, std::int32_t m, int s) noexcept : player (p), mode (m), slot (s) {}
        void execute (const Float2*, Float2*, int) override { player.doSetPlayMode (mode, slot); }

    private:
        AudioClipPlayer& player;
        std::int32_t mode;
        int slot;
    };
    return postCommand<doSetPlayModeTask> ([&] { doSetPlayMode (mode, slot); }, *this, mode, slot);
}

bool AudioClipPlayer::setMasterTempo (bool enable, int slot)
{
    class doSetMasterTempoTask : public TaskOnAudioThread
    {
    public:
        doSetMasterTempoTask (AudioClipPlayer& p, bool e, int s) noexcept : player (p), enable (e), slot (s) {}
        void execute (const Float2*, Float2*, int) override { player.doSetMasterTempo (enable, slot); }

    private:
        AudioClipPlayer& player;
        bool enable;
        int slot;
    };
    return postCommand<doSetMasterTempoTask> ([&] { doSetMasterTempo (enable, slot); }, *this, enable, slot);
}

bool AudioClipPlayer::setStartPosition (double milliseconds, int slot)
{
    class doSetStartPositionTask : public TaskOnAudioThread
    {
    public:
        doSetStartPositionTask (AudioClipPlayer& p, double ms, int s) noexcept : player (p), milliseconds (ms), slot (s) {}
        void execute (const Float2*, Float2*, int) override { player.doSetStartPosition (milliseconds, slot); }

    private:
        AudioClipPlayer& player;
        double milliseconds;
        int slot;
    };
    return postCommand<doSetStartPositionTask> ([&] { doSetStartPosition (milliseconds, slot); }, *this,
                                                milliseconds, slot);
}

//==============================================================================
void AudioClipPlayer::doStopAudioClip (bool force)
{
    if (! state->playing.load (std::memory_order_relaxed))
        return;
    const ClipInfoPtr clip = activeClip();
    if (clip.get() == nullptr)
        return;
    // Without force only a clip with the stop-on-request bit obeys. For example, a one-shot clip
    // in mode 0 ignores the request and plays on to its end.
    if (! force && (clip->playMode.load (std::memory_order_relaxed) & kClipPlayModeStopOnRequest) == 0)
        return;

    // Both branches rewind to sample 0 and leave the player stopped. The fade is used only while
    // sound is coming out, where a sudden cut would click.
    if (state->isOutputingAudio())
        doFadeOutAndMovePlayingPos (nullptr, 0, false);
    else
        doMovePlayingPos (nullptr, 0, false);
}

void AudioClipPlayer::doSetPlayMode (std::int32_t mode, int slot)
{
    const ClipSlotManagerPtr slots = getSlotManager();
    const ClipInfoPtr clip = slots.get() != nullptr ? slots->getClipInfo (slot) : ClipInfoPtr();
    // Setting the mode a clip already has ends here, so the listener hears of real changes only.
    if (! ExistenceConfirmable::confirm (clip.get()) || clip->playMode.load (std::memory_order_relaxed) == mode)
        return;

    // The mode must be stored before the source is touched: armLoopWarp reads it back from the
    // clip. On a change from one-shot to loop a later store would let it see 0 and leave the loop
    // unarmed.
    clip->playMode.store (mode, std::memory_order_relaxed);
    // For a slot that is not active only the stored value changes; the source, which is playing
    // another clip, is left alone.
    if (isActiveSlot (slot) && multiSlot.get() != nullptr && multiSlot->getLength() > 0)
        applyPlayModeToSource (mode);

    // The slot goes out as it was given, so a request for -1 is reported as -1, not as the number
    // of the active slot.
    deliver<onPlayModeChangedTask> (getAudioThreadCallbacker(), listener, this, slot);
}

void AudioClipPlayer::applyPlayModeToSource (std::int32_t mode)
{
    if (multiSlot.get() == nullptr)
        return;
    // Tests the bit, not the whole value, so a loop that also has the stop-on-request bit is armed
    // too.
    if ((mode & kClipPlayModeLoop) != 0)
    {
        armLoopWarp();
        return;
    }
    multiSlot->clearWarpPoint();
    setSpeed (1.0f);
}

void AudioClipPlayer::doSetMasterTempo (bool enable, int slot)
{
    const ClipSlotManagerPtr slots = getSlotManager();
    const ClipInfoPtr clip = slots.get() != nullptr ? slots->getClipInfo (slot) : ClipInfoPtr();
    auto* audio = clip.get() != nullptr ? clip->asAudioClipInfo() : nullptr;
    // Only audio clips have this setting. A clip of another kind gives a null here and is left
    // unchanged and unreported.
    if (audio == nullptr || audio->masterTempoEnabled.load (std::memory_order_relaxed) == enable)
        return;

    audio->masterTempoEnabled.store (enable, std::memory_order_relaxed);
    if (isActiveSlot (slot) && multiSlot.get() != nullptr && multiSlot->getLength() > 0)
        doSetMasterTempoType (enable ? 1 : 0);

    deliver<onMasterTempoChangedTask> (getAudioThreadCallbacker(), listener, this, slot);
}

void AudioClipPlayer::doSetStartPosition (double milliseconds, int slot)
{
    // A negative position is reported as a failed check but still handled as the start: -5.0
    // becomes 0.0, which is stored unless the clip already starts there.
    if (milliseconds < 0.0)
    {
        VQX_CHECK_FAILED ("doSetStartPosition");
        milliseconds = 0.0;
    }

    const ClipSlotManagerPtr slots = getSlotManager();
    const ClipInfoPtr clip = slots.get() != nullptr ? slots->getClipInfo (slot) : ClipInfoPtr();
    auto* audio = clip.get() != nullptr ? clip->asAudioClipInfo() : nullptr;
    if (audio == nullptr || audio->startPositionMs.load (std::memory_order_relaxed) == milliseconds)
        return;

    audio->startPositionMs.store (milliseconds, std::memory_order_relaxed);
    // Unlike play mode and master tempo, a new start position in a slot that is not active is
    // stored without telling the listener.
    if (slot >= 0 && ! isActiveSlot (slot))
        return;

    deliver<onStartPositionChangedTask> (getAudioThreadCallbacker(), listener, this, slot);
}

//==============================================================================
void AudioClipPlayer::setLaunchGain (float gain, int countdown)
{
    gain = std::clamp (gain, 0.0f, 1.0f);
    // Compared with the gain already due, not the one heard now, so asking again for the same gain
    // leaves a running countdown undisturbed.
    if (std::abs (gain - nextLaunchGain) < FLT_EPSILON)
        return;
    // A change still waiting is taken as done. With 1.0 current and 0.5 due in 100 samples, a call
    // for 0.8 in 200 makes 0.5 current at once and 0.8 due after 200.
    currentLaunchGain = nextLaunchGain;
    nextLaunchGain = gain;
    gainCountdown = std::max (countdown, 0);
}

void AudioClipPlayer::launchAudioClip (float gain, int delay, int startOffset)
{
    // Read before any move is requested, because the calls below change the play state this choice
    // depends on.
    const bool playing = state->playing.load (std::memory_order_relaxed);
    const int fade = getSamplesToFadeOut (false);

    if (gain > 0.0f)
    {
        // The larger of the two counts wins: a delay of 64 with a fade of 128 switches the gain
        // after 128, and with the output already silent after 64.
        int countdown = std::max (delay, fade);
        if (countdown < 0)
            countdown = playing ? fade : 0;
        setLaunchGain (gain, countdown);
    }

    if (playing)
    {
        doMovePlayingPosWithDelay (startOffset, delay);
    }
    else
    {
        // The wait refuses (with its check) a delay outside this block.
        waitAMoment (delay);
        // The same core call as in a fading stop, but with true, so the player runs from the start
        // offset instead of resting there.
        doFadeOutAndMovePlayingPos (nullptr, startOffset, true);
    }

    // Sent when the launch is accepted, which with a delay is earlier than the new material is
    // heard.
    deliver<onClipLaunchedTask> (getAudioThreadCallbacker(), listener, this);
}

int AudioClipPlayer::getSamplesToFadeOut (bool inOutputSamples)
{
    const int level = attenuator.getLevel();
    return inOutputSamples ? level : toSourceSampleCount (level);
}

void AudioClipPlayer::setSpeed (float speed)
{
    getStretchableSource().getEngineSet()->setXSpeed (speed, false);
}

//==============================================================================
void AudioClipPlayer::onPlayStateChanged (IControlClient* client)
{
    // The track's listener gates both reports: once it is gone, the broadcaster is not told
    // either.
    if (! internalListener.isLive())
        return;

    // The track is told directly on this thread and before the broadcaster, whose report may have
    // to wait for the message thread.
    internalListener->onLaunchStateChanged (this, client);
    deliver<onLaunchStateChangedTask> (getAudioThreadCallbacker(), listener, this, client);
}

void AudioClipPlayer::onWarped (IStereoAudioSource* source)
{
    AudioPlayerCore::onWarped (source);

    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("onWarped");
        return;
    }
    // Only a mode equal to plain loop passes here. Loop combined with another bit is left to the
    // loop task, whose armLoopWarp tests the bit alone.
    const ClipInfoPtr clip = activeClip();
    if (clip.get() != nullptr && clip->asAudioClipInfo() != nullptr
        && clip->playMode.load (std::memory_order_relaxed) == kClipPlayModeLoop)
        armLoopWarp();
}

void AudioClipPlayer::armLoopWarp()
{
    // Clip and mode are read afresh on each call, so when the active clip or its mode has changed
    // since the last jump, a clip that does not loop is not armed.
    const ClipInfoPtr clip = activeClip();
    if (clip.get() == nullptr || multiSlot.get() == nullptr)
        return;
    if ((clip->playMode.load (std::memory_order_relaxed) & kClipPlayModeLoop) == 0)
        return;
    // Reading plays the clip's last sample and runs on into sample 0; the
    // player core plays through the join without a fade.
    multiSlot->setWarpPointAfterEnd (0, kSeamlessWarp, nullptr);
}

void AudioClipPlayer::stopOneShotAtEnd()
{
    const ClipInfoPtr clip = activeClip();
    if (clip.get() == nullptr || clip->asAudioClipInfo() == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (state.get()))
    {
        VQX_CHECK_FAILED ("execute");
        return;
    }
    // One-shot means a mode of exactly 0; a clip with the loop or the stop-on-request bit is never
    // stopped here.
    if (clip->playMode.load (std::memory_order_relaxed) != 0 || ! state->playing.load (std::memory_order_relaxed))
        return;

    const int position = state->playingPos.load (std::memory_order_relaxed);
    const int length = state->getTotalLengthInSample();
    if (! state->reverse.load (std::memory_order_relaxed))
    {
        // With a length of 48000 the stop comes at position 47999 or later. The comparison is >=
        // because the position is looked at once per block and may have moved past the end in
        // between. An empty clip stops at once, as 0 >= -1.
        if (position >= length - 1)
            doMovePlayingPos (nullptr, 0, false);
    }
    else if (position < 1)
    {
        // A reversed clip ends at the front and is parked on its last sample, 47999 of 48000,
        // ready to play backwards again. The floor of 0 keeps an empty clip from going to -1.
        doMovePlayingPos (nullptr, std::max (length - 1, 0), false);
    }
}

bool AudioClipPlayer::isStill (int numSamples)
{
    if (isDirectMode() || numSamples > getOutputBlockSize() || isWaitPending() || hasQueuedTasks())
        return false;
    if (state->playing.load (std::memory_order_relaxed))
        return false;
    // With the launch gain switched off in the config the render override never applies it, so its
    // state has no say here.
    if (! config->launchGain)
        return true;
    // The bounds keep the result an exact silent zero: a NaN fails the > test, and infinity, which
    // would turn 0.0 into NaN, fails the upper limit. A gain of 0 also counts as not still.
    return gainCountdown < 1 && currentLaunchGain == nextLaunchGain && currentLaunchGain > 0.0f
        && currentLaunchGain <= std::numeric_limits<float>::max();
}

//==============================================================================
void AudioClipPlayer::doRenderOutputAudio (const Float2* input, Float2* output, int numSamples)
{
    // The core renders first because the gain is multiplied into its finished output in place.
    AudioPlayerCore::doRenderOutputAudio (input, output, numSamples);

    if (! config->launchGain)
        return;

    // Covers frames from up to but not including to, so two calls sharing a boundary scale no
    // frame twice. A gain of exactly 1 changes nothing and skips the loop.
    auto scale = [output] (int from, int to, float gain) {
        if (gain == 1.0f)
            return;
        for (int i = from; i < to; ++i)
        {
            output[i].left *= gain;
            output[i].right *= gain;
        }
    };

    int done = 0;
    if (gainCountdown >= 1)
    {
        // With a countdown of 100 in a block of 512, frames 0 to 99 get the old gain and frames
        // 100 to 511 the new one.
        done = std::min (gainCountdown, numSamples);
        scale (0, done, currentLaunchGain);
        // What is left carries over: 1000 less a block of 512 leaves 488, and isStill stays false
        // until it has run out.
        gainCountdown -= done;
    }

    // The countdown ends inside this block (or had ended): the new gain from
    // here on; a countdown longer than the block keeps the old gain only for
    // the rest of this block.
    currentLaunchGain = nextLaunchGain;
    if (done < numSamples)
        scale (done, numSamples, currentLaunchGain);
}

} // namespace vqxfrm
