/*
 * Plays one audio source: the req methods hand over changes of play state, position, source, beat
 * grid and key, the do methods make them, and doRenderOutputAudio reads, fades and writes each
 * block. A pause, a source change or a move that leaves the track is not made while sound is
 * audible; it starts a fade-out and leaves a task in a single slot, and the renderer runs that
 * task once the fade is complete. Jumps within the playing track are armed as warp points in the
 * source, which reports them through onWarped. AudioPlayerState and the attenuator's level are
 * what these paths share.
 */
#include "AudioPlayerCore.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/AudioSource/IAudioSourceListener.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NonBlockTaskDrivenThread.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vqxfrm
{

namespace
{
// Counted in output samples: the renderer compares it with offsets inside and past the end of a
// block.
constexpr int kFadeLength = f2dsp::Attenuator::kFadeLength;

// A seamless warp gets no fade, so the renderer leaves its offset out of the smoothing. A one-shot
// point does not count as seamless even when it carries the marker value, and null gives false, so
// callers may pass getWarpPoint() unchecked.
bool isSeamless (const WarpPoint* point) noexcept
{
    return point != nullptr && point->userValue == kSeamlessWarp && ! point->oneShot;
}

// Listener arrays and routing lists are reserved so that registering the
// usual few never reallocates.
constexpr size_t kReservedListeners = 8;

void clearFrames (Float2* frames, int count) noexcept
{
    // Zero and negative counts must stop here: the cast to size_t would turn -1 into an enormous
    // length.
    if (count > 0)
        std::memset (static_cast<void*> (frames), 0, sizeof (Float2) * static_cast<size_t> (count));
}

// Deletes a one-shot internal task on the deleter thread, so that nothing is
// freed on the audio thread.
class DeleteInternalTask : public NonBlockTask
{
public:
    // The deletion sits in the destructor, not in execute(), so the task is freed wherever this
    // wrapper is destroyed, whether or not it was executed.
    explicit DeleteInternalTask (AudioPlayerCore::InternalAsyncTask* taskIn) noexcept : task (taskIn) {}
    ~DeleteInternalTask() override { delete task; }
    void execute() override {}

private:
    AudioPlayerCore::InternalAsyncTask* task;
};

// Ends the life of a task that has run from a slot. Persistent tasks are left alone because the
// core's own unique pointers delete them.
void disposeOneShot (AudioPlayerCore::InternalAsyncTask* task)
{
    if (task == nullptr || task->isPersistent)
        return;
    if (SystemThreadIdentifier::isAudioThread()
        && IStereoAudioSource::getDeleterThread().postTask<DeleteInternalTask> (task))
        return;
    delete task;
}

// The queued form of the source notification. The null flag is a value taken at the time of the
// change, so a later change does not alter what an earlier message says.
class onAudioSourceChangedTask : public AudioThreadCallbackTask
{
public:
    onAudioSourceChangedTask (IAudioPlayerCoreListener* listenerIn, IControlClient* clientIn, bool isNull) noexcept
        : listener (listenerIn), client (clientIn), sourceIsNull (isNull)
    {
    }

    void execute() override
    {
        // The listener was alive when the task was posted but may have gone while it waited, so it
        // is asked again.
        if (listener.isLive())
            listener->onAudioSourceChanged (client, sourceIsNull);
    }

private:
    ConfirmablePointer<IAudioPlayerCoreListener> listener;
    IControlClient* client;
    bool sourceIsNull;
};
} // namespace

//==============================================================================
class AudioPlayerCore::PauseTaskOnFadeoutCompleted : public InternalAsyncTask
{
public:
    // The core keeps a single instance and refills its client each time, so arming a pause
    // allocates nothing.
    explicit PauseTaskOnFadeoutCompleted (AudioPlayerCore* owner) noexcept : InternalAsyncTask (owner, true) {}
    // Calls the same method that started the fade-out. At level 0 it finds nothing left to fade
    // and clears the playing flag; at a higher level it would start another fade and arm this task
    // again.
    void execute() override { core->setPlayStatus (client, false, false); }
    IControlClient* client = nullptr;
};

// Second half of a faded move. It goes to doMovePlayingPos, which sets the position at once, and
// not back to the method that chose the fade.
class AudioPlayerCore::MoveTaskOnFadeoutCompleted : public InternalAsyncTask
{
public:
    explicit MoveTaskOnFadeoutCompleted (AudioPlayerCore* owner) noexcept : InternalAsyncTask (owner, true) {}
    void execute() override { core->doMovePlayingPos (client, position, play); }
    int position = 0;
    bool play = false;
    IControlClient* client = nullptr;
};

class AudioPlayerCore::ChangeSourceTaskOnFadeoutCompleted : public InternalAsyncTask
{
public:
    explicit ChangeSourceTaskOnFadeoutCompleted (AudioPlayerCore* owner) noexcept : InternalAsyncTask (owner, true) {}

    // Ranks a source change against a waiting pause or move in setTaskOnFadeoutCompleted. A second
    // source change ties with the first and is accepted.
    int getPriority() override { return kSetSourceTaskPriority; }

    void execute() override
    {
        // The locals keep source and grid in hand for the whole call: doSetAudioSource takes the
        // source as a bare pointer and writes this task's fields again if sound is still audible.
        StereoAudioSourcePtr<> heldSource (source);
        BeatGridHolderPtr heldHolder (holder);
        core->doSetAudioSource (client, heldSource.get(), heldHolder, key, listener);
    }

    IControlClient* client = nullptr;
    StereoAudioSourcePtr<> source;
    BeatGridHolderPtr holder;
    KeyCode key;
    // Optional. It is told of the new source directly, ahead of the stat listeners.
    IAudioSourceListener* listener = nullptr;
};

class AudioPlayerCore::NotifyListenerTaskOnWarped : public InternalAsyncTask
{
public:
    // Not persistent by nature, but owned by the core and never deleted by it
    // before the core's own destruction.
    explicit NotifyListenerTaskOnWarped (AudioPlayerCore* owner) noexcept : InternalAsyncTask (owner, false) {}
    // onWarped is given no client, so this one is stored by doSetWarpPointPair when it arms the
    // jump.
    void execute() override { core->notifyListenerOnPlayPositionJumped (client); }
    IControlClient* client = nullptr;
};

//==============================================================================
AudioPlayerCore::AudioPlayerCore (AudioThreadCallbacker* callbacker, int ringBytes, int largestMessageBytes)
    : RecievableAudioRenderer (callbacker, ringBytes, largestMessageBytes),
      state (std::make_unique<AudioPlayerState>()),
      pauseTask (std::make_unique<PauseTaskOnFadeoutCompleted> (this)),
      moveTask (std::make_unique<MoveTaskOnFadeoutCompleted> (this)),
      changeSourceTask (std::make_unique<ChangeSourceTaskOnFadeoutCompleted> (this)),
      notifyListenerTask (std::make_unique<NotifyListenerTaskOnWarped> (this))
{
    statListeners.reserve (kReservedListeners);
    syncStatListeners.reserve (kReservedListeners);
    routingTasksOnWarped.reserve (kReservedListeners);
    routingTasksOnPlayPositionJumped.reserve (kReservedListeners);
    // This task belongs in the routing list, not in the taskOnWarped slot: runTask passes what it
    // ran to disposeOneShot, which deletes non-persistent tasks, while runRoutingTasks leaves its
    // tasks in place for the next warp.
    routingTasksOnWarped.push_back (notifyListenerTask.get());
}

// The queue is flushed only on the message thread and with a live callbacker. Otherwise it is left
// as it is, and a queued onAudioSourceChangedTask relies on its own listener check.
AudioPlayerCore::~AudioPlayerCore()
{
    // Notifications still queued name this core's listeners; they are
    // delivered now, while everything they name is alive, rather than later
    // to objects that are gone. (The callbacker's queue is read on the
    // message thread only.)
    if (auto* callbacker = getAudioThreadCallbacker();
        ExistenceConfirmable::confirm (callbacker) && juce::MessageManager::existsAndIsCurrentThread())
        callbacker->timerCallback();

    // The lists hold bare pointers, notifyListenerTask among them, so they are emptied before the
    // tasks are destroyed. The state goes last because the methods the tasks call work on it.
    routingTasksOnWarped.clear();
    routingTasksOnPlayPositionJumped.clear();
    changeSourceTask.reset();
    moveTask.reset();
    pauseTask.reset();
    notifyListenerTask.reset();
    state.reset();
}

//==============================================================================
namespace
{
// Entries are compared with the bare pointer, so the same code serves listener entries and plain
// task pointers. A repeated registration is ignored, which keeps an item from being called twice
// per event.
template <typename Entry, typename T>
void appendOnce (std::vector<Entry>& list, T* item)
{
    if (std::find (list.begin(), list.end(), item) == list.end())
        list.push_back (item);
}
} // namespace

void AudioPlayerCore::addStatListener (IAudioPlayerCoreListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("addStatListener");
        return;
    }
    appendOnce (statListeners, listener);
}

void AudioPlayerCore::addSyncStatListener (IAudioPlayerCoreListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("addSyncStatListener");
        return;
    }
    appendOnce (syncStatListeners, listener);
}

// A routing task runs on each call of onWarped and stays listed until it fails the liveness check
// or the core is destroyed. The list does not own it: whoever adds a task must keep it alive and
// delete it.
void AudioPlayerCore::addRoutingTaskOnWarped (InternalAsyncTask* task)
{
    if (! ExistenceConfirmable::confirm (task))
    {
        VQX_CHECK_FAILED ("addRoutingTaskOnWarped");
        return;
    }
    appendOnce (routingTasksOnWarped, task);
}

// Not owned here either. The trigger is doMovePlayingPos storing a different position; a warp does
// not run this list, nor does a move to the position already held.
void AudioPlayerCore::addRoutingTaskOnPlayPositionJumped (InternalAsyncTask* task)
{
    if (! ExistenceConfirmable::confirm (task))
    {
        VQX_CHECK_FAILED ("addRoutingTaskOnPlayPositionJumped");
        return;
    }
    appendOnce (routingTasksOnPlayPositionJumped, task);
}

// One-shot slot: the next warp takes the task out, executes it and then deletes it unless it is
// persistent. A task already waiting here is replaced and will not run.
void AudioPlayerCore::setTaskOnWarped (InternalAsyncTask* task)
{
    if (! ExistenceConfirmable::confirm (task))
    {
        VQX_CHECK_FAILED ("setTaskOnWarped");
        return;
    }
    taskOnWarped = task;
}

// A task already waiting keeps the slot; the one offered is then not stored and will not run.
void AudioPlayerCore::setTaskOnWarpedIfNotReserved (InternalAsyncTask* task)
{
    if (! ExistenceConfirmable::confirm (task))
    {
        VQX_CHECK_FAILED ("setTaskOnWarpedIfNotReserved");
        return;
    }
    if (taskOnWarped == nullptr)
        taskOnWarped = task;
}

// Taken out and run by the next doMovePlayingPos that changes the position, ahead of the routing
// tasks.
void AudioPlayerCore::setTaskOnPlayPositionJumped (InternalAsyncTask* task)
{
    if (! ExistenceConfirmable::confirm (task))
    {
        VQX_CHECK_FAILED ("setTaskOnPlayPositionJumped");
        return;
    }
    taskOnPlayPositionJumped = task;
}

//==============================================================================
void AudioPlayerCore::notifyAudioSourceChanged (IControlClient* client, bool sourceIsNull)
{
    auto* callbacker = getAudioThreadCallbacker();
    for (const auto& listener : statListeners)
    {
        // Checked again for each listener, since a callback made directly in this loop can end the
        // life of a later listener or of the callbacker.
        if (! ExistenceConfirmable::confirm (callbacker) || ! listener.isLive())
            continue;
        // Both forms of the message are supplied: the lambda for a direct call, and the values
        // from which a queued task is built. The lambda captures by reference, so it is valid only
        // during this call.
        AudioThreadCallbacker::notifyOrPost<onAudioSourceChangedTask> (
            callbacker, [&] { listener->onAudioSourceChanged (client, sourceIsNull); }, listener.get(), client,
            sourceIsNull);
    }
}

// Reached from two sides: doMovePlayingPos passes the client of the request, and a warp comes
// through notifyListenerTask.
void AudioPlayerCore::notifyListenerOnPlayPositionJumped (IControlClient* client)
{
    notify<&IAudioPlayerCoreListener::onPlayPositionJumped> (client);
}

void AudioPlayerCore::onPlayKeyChanged (IControlClient* client)
{
    notify<&IAudioPlayerCoreListener::onPlayKeyChanged> (client);
}

void AudioPlayerCore::onMasterTempoEnabled (IControlClient* client)
{
    notify<&IAudioPlayerCoreListener::onMasterTempoEnabled> (client);
}

//==============================================================================
void AudioPlayerCore::reqPlay (IControlClient* client)
{
    // The pattern of the req methods: a local task class carries the arguments to the audio
    // thread, and the lambda is the direct form of the same call. The task refers to the core by
    // reference, so the core must outlive it. The buffers given to execute are ignored, as the
    // task changes state and renders nothing.
    class doPlayTask : public TaskOnAudioThread
    {
    public:
        doPlayTask (AudioPlayerCore& c, IControlClient* cl) noexcept : core (c), client (cl) {}
        void execute (const Float2*, Float2*, int) override { core.doPlay (client); }

    private:
        AudioPlayerCore& core;
        IControlClient* client;
    };
    requestTask<doPlayTask> ([&] { doPlay (client); }, *this, client);
}

// Only begins the pause when sound is audible: the playing flag then stays true until the fade-out
// is complete and the pause task has run.
void AudioPlayerCore::reqPause (IControlClient* client)
{
    class doPauseStartTask : public TaskOnAudioThread
    {
    public:
        doPauseStartTask (AudioPlayerCore& c, IControlClient* cl) noexcept : core (c), client (cl) {}
        void execute (const Float2*, Float2*, int) override { core.doPauseStart (client); }

    private:
        AudioPlayerCore& core;
        IControlClient* client;
    };
    requestTask<doPauseStartTask> ([&] { doPauseStart (client); }, *this, client);
}

// The position is passed on unchecked. Its range is judged when the move is carried out, against
// the length of the source in place at that moment.
void AudioPlayerCore::reqMovePlayingPos (IControlClient* client, int position, bool play)
{
    class doFadeOutAndMovePlayingPosTask : public TaskOnAudioThread
    {
    public:
        doFadeOutAndMovePlayingPosTask (AudioPlayerCore& c, IControlClient* cl, int p, bool pl) noexcept
            : core (c), client (cl), position (p), play (pl)
        {
        }
        void execute (const Float2*, Float2*, int) override { core.doFadeOutAndMovePlayingPos (client, position, play); }

    private:
        AudioPlayerCore& core;
        IControlClient* client;
        int position;
        bool play;
    };
    requestTask<doFadeOutAndMovePlayingPosTask> ([&] { doFadeOutAndMovePlayingPos (client, position, play); }, *this,
                                                 client, position, play);
}

// The grid and key arguments are not read: a new source gets a grid built from defaultBpm and a
// default KeyCode. A null source is a valid request that unloads the current one and leaves an
// empty grid holder.
void AudioPlayerCore::reqSetAudioSource (IControlClient* client, IStereoAudioSource* source, const IBeatGrid*,
                                         const KeyCode&)
{
    class doSetAudioSourceTask : public TaskOnAudioThread
    {
    public:
        doSetAudioSourceTask (AudioPlayerCore& c, IControlClient* cl, IStereoAudioSource* s, const BeatGridHolderPtr& h) noexcept
            : core (c), client (cl), source (s), holder (h)
        {
        }

        void execute (const Float2*, Float2*, int) override
        {
            core.doSetAudioSource (client, source.get(), holder, KeyCode(), nullptr);
        }

    private:
        AudioPlayerCore& core;
        IControlClient* client;
        // The caller passes a bare pointer, so the task keeps its own hold on the source and the
        // grid while it waits in the queue.
        StereoAudioSourcePtr<> source;
        BeatGridHolderPtr holder;
    };

    BeatGridHolderPtr holder;
    if (source != nullptr)
    {
        if (! ExistenceConfirmable::confirm (source))
        {
            VQX_CHECK_FAILED ("reqSetAudioSource");
            return;
        }
        // The rate is set and the grid allocated by the caller, before the handover, so the queued
        // task does not have to do either.
        source->setSamplingRate (getOutputSampleRate());
        holder = BeatGridHolderPtr (new FormattedBeatGrid (defaultBpm));
    }
    else
    {
        holder = BeatGridHolderPtr (nullptr);
    }

    requestTask<doSetAudioSourceTask> ([&] { doSetAudioSource (client, source, holder, KeyCode(), nullptr); }, *this,
                                       client, source, holder);
}

void AudioPlayerCore::reqSetBeatGridPointer (const BeatGridHolder& holder)
{
    class doSetBeatGridPointerTask : public TaskOnAudioThread
    {
    public:
        doSetBeatGridPointerTask (AudioPlayerCore& c, const BeatGridHolderPtr& h) noexcept : core (c), holder (h) {}
        void execute (const Float2*, Float2*, int) override { core.installBeatGridHolder (holder); }

    private:
        AudioPlayerCore& core;
        BeatGridHolderPtr holder;
    };

    // On the audio thread the copy below is avoided because it allocates; doSetBeatGridPointer can
    // share a holder that is already reference counted.
    if (SystemThreadIdentifier::isAudioThread())
    {
        doSetBeatGridPointer (holder);
        return;
    }

    // The copy holds its own reference to the same grid.
    BeatGridHolderPtr copy;
    copy = new BeatGridHolder (holder);
    requestTask<doSetBeatGridPointerTask> ([&] { installBeatGridHolder (copy); }, *this, copy);
}

void AudioPlayerCore::reqSetOrientedKeyCode (IControlClient* client, KeyCode key)
{
    class doSetOrientedKeyCodeTask : public TaskOnAudioThread
    {
    public:
        doSetOrientedKeyCodeTask (AudioPlayerCore& c, IControlClient* cl, KeyCode k) noexcept : core (c), client (cl), key (k) {}
        void execute (const Float2*, Float2*, int) override { core.doSetOrientedKeyCode (client, key); }

    private:
        AudioPlayerCore& core;
        IControlClient* client;
        KeyCode key;
    };
    requestTask<doSetOrientedKeyCodeTask> ([&] { doSetOrientedKeyCode (client, key); }, *this, client, key);
}

//==============================================================================
IStereoAudioSource* AudioPlayerCore::liveSource() const
{
    // Null stands both for no source and for one that fails the liveness check, so callers need a
    // single test. The result is a bare pointer and does not keep the source alive.
    auto* source = state->source.get();
    return ExistenceConfirmable::confirm (source) ? source : nullptr;
}

// Without a live source the request is dropped: the flag does not change and nobody is notified.
void AudioPlayerCore::doPlay (IControlClient* client)
{
    if (liveSource() != nullptr && ! state->playing.load (std::memory_order_relaxed))
        setPlayStatus (client, true, false);
}

void AudioPlayerCore::doPauseStart (IControlClient* client)
{
    if (state->playing.load (std::memory_order_relaxed))
        setPlayStatus (client, false, false);
}

// Starting takes one pass: the flag rises and the sound comes up from silence. Stopping audible
// sound takes two: the first starts the fade-out and arms the pause task with the flag still true,
// and the task's call at silence clears it. Listeners are told only when the flag really changes.
// The last argument is not used.
void AudioPlayerCore::setPlayStatus (IControlClient* client, bool play, bool)
{
    // A second pause during the fade-out gets past this test, because the flag is still true, and
    // merely arms the same task again.
    if (play == state->playing.load (std::memory_order_relaxed))
        return;

    if (play)
    {
        state->playing.store (true, std::memory_order_relaxed);
        attenuator.restartFromSilence();
        notify<&IAudioPlayerCoreListener::onPlayStateChanged> (client);
        return;
    }

    const bool outputting = state->isOutputingAudio();
    if (outputting && attenuator.getLevel() != 0)
    {
        attenuator.startFadeOut();
        setPauseTaskOnFadeoutCompleted (client);
        return;
    }

    // Here the level is already 0, so clearing the flag cuts no audible sound.
    if (outputting)
        attenuator.setState (f2dsp::Attenuator::Steady);
    state->playing.store (false, std::memory_order_relaxed);
    notify<&IAudioPlayerCoreListener::onPlayStateChanged> (client);
}

void AudioPlayerCore::runTask (InternalAsyncTask*& slot, const char* method)
{
    // The slot is emptied before the task runs, so that a task which arms the same slot again is
    // not wiped out afterwards.
    auto* task = std::exchange (slot, nullptr);
    if (task == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (task))
    {
        ::vqxfrm::CheckMessage::report (__FILE__, method);
        return;
    }
    task->execute();
    disposeOneShot (task);
}

void AudioPlayerCore::runRoutingTasks (std::vector<InternalAsyncTask*>& tasks, const char* method)
{
    // The index moves on only past a task that ran. With a, dead, b, the entry at index 1 is
    // erased and b is then read at index 1. The size is read on each pass, so a task added by a
    // running one is reached in the same round.
    for (size_t i = 0; i < tasks.size();)
    {
        auto* task = tasks[i];
        if (! ExistenceConfirmable::confirm (task))
        {
            ::vqxfrm::CheckMessage::report (__FILE__, method);
            tasks.erase (tasks.begin() + static_cast<std::ptrdiff_t> (i)); // never reallocates
            continue;
        }
        task->execute();
        ++i;
    }
}

// Sets the play head at once and does not clamp it, so positions outside the track are accepted.
// The order matters: position, jump tasks, jump notification, play status, so that each later step
// finds the new position in place.
void AudioPlayerCore::doMovePlayingPos (IControlClient* client, int position, bool play)
{
    auto* source = liveSource();
    if (source == nullptr)
        return;

    const bool backwards = state->reverse.load (std::memory_order_relaxed);
    if (source->isReady (position, backwards))
    {
        // A fade-out that has hardly begun is simply cancelled. From a lower level, such as 0
        // after a complete fade, the gain rises again through FadeIn. A FadeOutToJump is left to
        // run.
        if (attenuator.getState() == f2dsp::Attenuator::FadeOut && attenuator.getLevel() >= kFadeLength - 1)
            attenuator.setState (f2dsp::Attenuator::Steady);
        if (attenuator.getLevel() < kFadeLength - 1 && attenuator.getState() != f2dsp::Attenuator::FadeOutToJump)
        {
            attenuator.setHoldSamples (0);
            attenuator.setState (f2dsp::Attenuator::FadeIn);
        }
    }
    else
    {
        // The gain is left alone here: until the source is ready, the renderer writes silence and
        // restarts the gain itself.
        source->prepareSpecifiedPos (position, false, 1, 0);
    }

    if (position != state->playingPos.load (std::memory_order_relaxed))
    {
        state->playingPos.store (position, std::memory_order_relaxed);
        runTask (taskOnPlayPositionJumped, "onPlayPositionJumped");
        runRoutingTasks (routingTasksOnPlayPositionJumped, "onPlayPositionJumped");
    }

    notifyListenerOnPlayPositionJumped (client);
    setPlayStatus (client, play, true);
}

// Chooses how to reach the position without cutting audible sound. Playing on within the track
// arms a jump in the source; leaving the track or stopping fades out and leaves the move to
// moveTask; with no fade to wait for, the move is made at once.
void AudioPlayerCore::doFadeOutAndMovePlayingPos (IControlClient* client, int position, bool play)
{
    auto* source = liveSource();
    if (source == nullptr)
        return;

    // The ranges below run from 0 to total - 1, and std::clamp needs an upper bound that is not
    // under the lower one.
    const int total = state->getTotalLengthInSample();
    if (total < 1)
    {
        VQX_CHECK_FAILED ("doFadeOutAndMovePlayingPos");
        return;
    }

    const int current = state->playingPos.load (std::memory_order_relaxed);
    const bool backwards = state->reverse.load (std::memory_order_relaxed);
    const bool playing = state->playing.load (std::memory_order_relaxed);

    // The play head is already there, so only the play status can change. A one-shot jump still
    // armed is withdrawn, or it would carry the head away from the position just asked for.
    if (position == current)
    {
        if (play && ! playing)
            doPlay (client);
        else if (! play && playing)
            setPlayStatus (client, false, false);
        source->clearOneShotWarpPoint();
        return;
    }

    // This is the attenuator's present level. Below 3 the sound is taken as silent enough to move
    // without waiting for a fade.
    const int fade = getFadeoutLength();
    if (play && state->isOutputingAudio() && fade >= 3 && source->isReady (current, backwards))
    {
        if (! playing)
            setPlayStatus (client, true, false);

        const bool currentInside = current >= 0 && current < total;
        const bool targetInside = position >= 0 && position < total;

        if (currentInside && targetInside)
        {
            // The source jumps a fade-length later, from current + f to
            // target + f, so the play head lands where an immediate jump
            // would have brought it; the envelope smooths the jump.
            const int landing = std::clamp (backwards ? position - fade : position + fade, 0, total - 1);
            // INT_MIN is negative, so the play head becomes the entrance, and the last argument
            // moves it one fade further on. Forwards at 10000 with a fade of 300, a move to 50000
            // jumps from 10300 to 50300.
            doSetWarpPointPair (client, INT_MIN, landing, true, true);
        }
        else if (currentInside)
        {
            // The target is outside the track, where a warp cannot land because its exit is
            // clamped, so the sound fades out first and the move task then sets the position
            // unclamped.
            attenuator.startFadeOut();
            setMoveTaskOnFadeoutCompleted (client, position, true);
        }
        else if (! targetInside)
        {
            doMovePlayingPos (client, position, true);
        }
        else
        {
            // Entering the track from outside, for example from -500 to 2000: there is nothing to
            // jump from, so the sound starts from silence at the target.
            attenuator.restartFromSilence();
            doMovePlayingPos (client, position, true);
            // A move still waiting on a fade-out would later pull the head to its older target, so
            // it is cancelled. A waiting pause or source change is kept.
            if (taskOnFadeoutCompleted == moveTask.get())
                taskOnFadeoutCompleted = nullptr;
            source->clearOneShotWarpPoint();
        }
        return;
    }

    // From here on the target is held inside the track: with a length of 1000, 5000 becomes 999
    // and -5 becomes 0.
    const int clamped = clampPlayingPos (position, source);
    if (state->isOutputingAudio() && fade >= 3)
    {
        // Sound is audible, but either playback is to stop or the source is not ready to play on
        // up to a warp, so the move waits for silence.
        attenuator.startFadeOut();
        setMoveTaskOnFadeoutCompleted (client, clamped, play);
        return;
    }

    attenuator.restartFromSilence();
    doMovePlayingPos (client, clamped, play);
    if (taskOnFadeoutCompleted == moveTask.get())
        taskOnFadeoutCompleted = nullptr;
    source->clearOneShotWarpPoint();
}

// Arms a jump in the source. A negative entrance stands for the play head, and keepFadeRoom holds
// the jump at least one fade away from it, so that the gain has time to fall first.
void AudioPlayerCore::doSetWarpPointPair (IControlClient* client, int entrance, int exit, bool oneShot,
                                          bool keepFadeRoom)
{
    auto* source = state->source.get();
    if (source == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (source) || ! ExistenceConfirmable::confirm (&attenuator))
    {
        VQX_CHECK_FAILED ("doSetWarpPointPair");
        return;
    }

    const int position = state->playingPos.load (std::memory_order_relaxed);
    const bool backwards = state->reverse.load (std::memory_order_relaxed);

    exit = clampPlayingPos (exit, source);
    if (entrance < 0)
        entrance = position;

    if (keepFadeRoom && state->isOutputingAudio())
    {
        const int fade = getFadeoutLength();
        // With the head at 1000 and a fade of 200, an entrance of 1050 becomes 1200 forwards, and
        // a one-shot entrance of 950 becomes 800 backwards. For a lasting pair played backwards
        // the head meets the exit first, so the exit is the end that is moved.
        if (! backwards)
            entrance = std::max (entrance, position + fade);
        else if (oneShot)
            entrance = std::min (entrance, position - fade);
        else
            exit = std::min (exit, position - fade);
    }

    // A jump onto itself is not armed; a point set earlier stays as it was.
    if (entrance == exit)
        return;

    // The source takes the pair in forward order and, running backwards, leaves from the stored
    // exit. One-shot callers name the jump in playing order, so 9700 to 49700 is stored as
    // entrance 49700 and exit 9700.
    if (oneShot && backwards)
        std::swap (entrance, exit);

    source->setWarpPoint (entrance, exit, 0, true, oneShot, client);
    notifyListenerTask->client = client;
}

// Brings playback to the position after a delay given in output samples. Audible sound plays on to
// a one-shot warp; otherwise the coming block is started late, which works only for delays shorter
// than one block.
void AudioPlayerCore::doMovePlayingPosWithDelay (int position, int delay)
{
    auto* source = liveSource();
    const int total = state->getTotalLengthInSample();
    if (source == nullptr || total < 1)
    {
        VQX_CHECK_FAILED ("doMovePlayingPosWithDelay");
        return;
    }

    const int target = total < 2 ? 0 : std::clamp (position, 0, total - 1);
    const int current = state->playingPos.load (std::memory_order_relaxed);
    const bool backwards = state->reverse.load (std::memory_order_relaxed);
    delay = std::max (delay, 0);

    if (state->isOutputingAudio() && source->isReady (current, backwards))
    {
        // Fade in source samples, delay in output samples: the old material
        // plays on for the delay (or the fade, when longer) and the warp's
        // cross-fade lands where the new material must be at that moment.
        const int fade = getFadeoutLength();
        const int direction = backwards ? -1 : 1;
        int entrance = 0;
        int exit = 0;
        if (fade - delay < 1)
        {
            // The delay is at least as long as the fade, so the jump falls exactly at its end:
            // forwards at 1000 with a delay of 300 and equal rates, it leaves at 1300 and lands on
            // the target.
            entrance = current + direction * toSourceSampleCount (delay);
            exit = target;
        }
        else
        {
            // The delay is shorter than the fade, so the jump comes later than asked and lands
            // further on to make up for it. With a fade of 100 and a delay of 40 it leaves 100
            // samples ahead and lands at target + 60 when the rates are equal.
            entrance = current + direction * fade;
            exit = target + direction * toSourceSampleCount (fade - delay);
        }
        // No fade room is requested, as the entrance has already been placed for it.
        doSetWarpPointPair (nullptr, entrance, std::clamp (exit, 0, total - 1), true, false);
        return;
    }

    if (delay >= 1)
        waitAMoment (delay);
    attenuator.restartFromSilence();
    doMovePlayingPos (nullptr, target, true);
    if (taskOnFadeoutCompleted == moveTask.get())
        taskOnFadeoutCompleted = nullptr;
    source->clearOneShotWarpPoint();
}

// While sound is audible, the first call only starts the fade-out and parks its arguments in
// changeSourceTask; the old source stays in place. The task calls again at silence, and that pass
// installs the new source, stopped.
void AudioPlayerCore::doSetAudioSource (IControlClient* client, IStereoAudioSource* source, BeatGridHolderPtr holder,
                                        const KeyCode& key, IAudioSourceListener* listener)
{
    if (state->isOutputingAudio())
    {
        if (attenuator.getLevel() != 0)
        {
            attenuator.startFadeOut();
            if (! ExistenceConfirmable::confirm (changeSourceTask.get()))
            {
                VQX_CHECK_FAILED ("setChangeSourceTaskOnFadeoutCompleted");
                return;
            }
            changeSourceTask->client = client;
            changeSourceTask->source = source;
            changeSourceTask->holder = holder;
            changeSourceTask->key = key;
            changeSourceTask->listener = listener;
            setTaskOnFadeoutCompleted (changeSourceTask.get());
            return;
        }
        attenuator.setState (f2dsp::Attenuator::Steady);
    }

    if (source != nullptr)
    {
        if (! ExistenceConfirmable::confirm (source))
        {
            VQX_CHECK_FAILED ("doSetAudioSource");
            return;
        }
        // Registered before it is installed, so that its first read already reports warps to
        // onWarped.
        source->addWarpListener (this);
    }

    if (holder.get() != state->beatGridHolder.get())
        installBeatGridHolder (holder);

    doSetOrientedKeyCode (nullptr, key);
    state->setAudioSource (source);
    state->sourceClient.store (client, std::memory_order_relaxed);
    // Cleared directly and not through setPlayStatus, so no onPlayStateChanged is sent for the
    // change of source.
    state->playing.store (false, std::memory_order_relaxed);

    // Source, client and play flag are in place before this listener and then the stat listeners
    // are told, so both can read the new state.
    if (listener != nullptr && ExistenceConfirmable::confirm (listener))
        listener->onAudioSourceChanged (source);

    notifyAudioSourceChanged (client, source == nullptr);
}

void AudioPlayerCore::installBeatGridHolder (BeatGridHolderPtr holder)
{
    // The previous holder is released by the exchange; one released last on
    // the audio thread is destroyed away from it.
    state->beatGridHolder = std::move (holder);
}

void AudioPlayerCore::doSetBeatGridPointer (const BeatGridHolder& holder)
{
    // A count above 0 means the holder is already managed by smart pointers and can be shared;
    // const is cast away to take a reference. A count of 0 means a plain object that must not be
    // owned, so it is copied. The copy allocates and is therefore refused on the audio thread.
    BeatGridHolderPtr installed;
    if (holder.getReferenceCount() > 0)
    {
        installed = const_cast<BeatGridHolder*> (&holder);
    }
    else if (! SystemThreadIdentifier::isAudioThread())
    {
        installed = new BeatGridHolder (holder);
    }
    else
    {
        VQX_CHECK_FAILED ("doSetBeatGridPointer");
        return;
    }

    installBeatGridHolder (std::move (installed));
    notify<&IAudioPlayerCoreListener::onBeatGridChanged> (nullptr);
}

void AudioPlayerCore::doSetOrientedKeyCode (IControlClient* client, KeyCode key)
{
    // An unchanged key raises no notification, so loading a source with the same key says nothing
    // about it.
    if (key == state->orientedKeyCode.load (std::memory_order_relaxed))
        return;
    state->orientedKeyCode.store (key, std::memory_order_relaxed);
    notify<&IAudioPlayerCoreListener::onOrientedKeyCodeChanged> (client);
}

// The flag is stored inverted, and listeners are told even when the direction stays the same.
void AudioPlayerCore::doSetPlayDirection (IControlClient* client, bool forward)
{
    state->reverse.store (! forward, std::memory_order_relaxed);
    notify<&IAudioPlayerCoreListener::onPlayDirectionChanged> (client);
}

//==============================================================================
void AudioPlayerCore::setTaskOnFadeoutCompleted (InternalAsyncTask* task)
{
    if (! ExistenceConfirmable::confirm (task))
    {
        VQX_CHECK_FAILED ("setTaskOnFadeoutCompleted");
        return;
    }
    // A waiting task keeps the slot only if its priority is strictly higher. Pause and move do not
    // override getPriority, so between those two the one armed last runs. A waiting task that is
    // no longer alive is replaced.
    if (taskOnFadeoutCompleted != nullptr && ExistenceConfirmable::confirm (taskOnFadeoutCompleted)
        && taskOnFadeoutCompleted->getPriority() > task->getPriority())
        return;
    taskOnFadeoutCompleted = task;
}

void AudioPlayerCore::setPauseTaskOnFadeoutCompleted (IControlClient* client)
{
    if (! state->playing.load (std::memory_order_relaxed))
        return;
    if (! ExistenceConfirmable::confirm (pauseTask.get()))
    {
        VQX_CHECK_FAILED ("setPauseTaskOnFadeoutCompleted");
        return;
    }
    pauseTask->client = client;
    setTaskOnFadeoutCompleted (pauseTask.get());
}

void AudioPlayerCore::setMoveTaskOnFadeoutCompleted (IControlClient* client, int position, bool play)
{
    if (! ExistenceConfirmable::confirm (moveTask.get()))
    {
        VQX_CHECK_FAILED ("setMoveTaskOnFadeoutCompleted");
        return;
    }
    // There is one move task, so a newer target overwrites a waiting one: with 1000 waiting and
    // 5000 asked for, the fade ends in a move to 5000.
    moveTask->client = client;
    moveTask->position = position;
    moveTask->play = play;
    setTaskOnFadeoutCompleted (moveTask.get());
}

void AudioPlayerCore::waitAMoment (int samples)
{
    // The unsigned comparison checks both bounds at once: with blocks of 512, 0 to 511 are
    // accepted, while 512 and -1 are refused.
    if (static_cast<unsigned int> (samples) < static_cast<unsigned int> (getOutputBlockSize()))
        waitSamples = samples;
    else
        VQX_CHECK_FAILED ("waitAMoment");
}

// Refused only while playing with a source set. The value is stored apart from the play head,
// which does not move here.
void AudioPlayerCore::reservePlayingPos (int position)
{
    if (state->playing.load (std::memory_order_relaxed) && state->source.get() != nullptr)
    {
        VQX_CHECK_FAILED ("reservePlayingPos");
        return;
    }
    state->reservedPos.store (position, std::memory_order_relaxed);
}

int AudioPlayerCore::getDestinationPos()
{
    auto* source = state->source.get();
    const int position = state->playingPos.load (std::memory_order_relaxed);
    if (source == nullptr)
        return position;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("getDestinationPos");
        return 0;
    }

    const bool backwards = state->reverse.load (std::memory_order_relaxed);
    // The distance is converted because the block size counts output samples. With a block of 512,
    // a jump 300 ahead gives the exit position; 600, or a negative distance, gives the present
    // one.
    const int distance = toOutputSampleCount (source->getNmSamplesToDiscontinuousPoint (position, backwards));
    if (static_cast<unsigned int> (distance) < static_cast<unsigned int> (getOutputBlockSize()))
        return source->getExitPosition (backwards).sample;
    return position;
}

int AudioPlayerCore::getFadeoutLength()
{
    return attenuator.getLevel();
}

int AudioPlayerCore::clampPlayingPos (int position, IStereoAudioSource* source)
{
    if (position < 0)
        return 0;
    const int length = source != nullptr ? source->getLength() : 0;
    // The inner maximum keeps a missing or empty source from yielding -1: the result is then 0. A
    // length of 1000 allows at most 999.
    return std::min (position, std::max (length, 1) - 1);
}

//==============================================================================
void AudioPlayerCore::onSampleRateChanged (int sampleRate, int)
{
    // Brings only the source in place to the new rate; one requested later gets its rate in
    // reqSetAudioSource.
    auto* source = state->source.get();
    if (source == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("onSampleRateChanged");
        return;
    }
    source->setSamplingRate (sampleRate);
}

// Comes from the source while doRenderOutputAudio is reading. The play head is set to the exit
// first, so that the tasks run below find the position after the jump.
void AudioPlayerCore::onWarped (IStereoAudioSource* source)
{
    const bool backwards = state->reverse.load (std::memory_order_relaxed);
    const bool live = ExistenceConfirmable::confirm (source);
    if (live)
        state->playingPos.store (source->getExitPosition (backwards).sample, std::memory_order_relaxed);

    ++warpsInRead;
    // The kind of this warp was noted before it was taken, because the point the source holds now
    // may be a different one.
    if (nextWarpSeamless)
        ++seamlessWarpsInRead;

    runTask (taskOnWarped, "onWarped");
    runRoutingTasks (routingTasksOnWarped, "onWarped");

    // The point the tasks left armed is the one the next warp takes.
    nextWarpSeamless = live && isSeamless (source->getWarpPoint());
}

// An offset does not tell which warp it belongs to, so the warps taken are judged as a group: if
// one of two was not seamless, both keep their offsets and are smoothed. In a block of 512, offset
// 100 is a warp taken and offset 600 the warp ahead.
void AudioPlayerCore::dropSeamlessWarpOffsets (IStereoAudioSource& source, int numSamples)
{
    // Offsets inside the block are the warps taken; those past its end are
    // the warp ahead.
    const bool takenSeamless = warpsInRead > 0 && seamlessWarpsInRead == warpsInRead;
    const bool aheadSeamless = isSeamless (source.getWarpPoint());
    if (! takenSeamless && ! aheadSeamless)
        return;
    auto& offsets = readInfo.warpOffsets;
    offsets.erase (std::remove_if (offsets.begin(), offsets.end(),
                                   [&] (int offset) { return offset < numSamples ? takenSeamless : aheadSeamless; }),
                   offsets.end());
}

// Reads the block, plans the fades from the jumps found, stores the new position and applies the
// gain. A task waiting on the fade-out runs after that, so what it changes is first heard in the
// next block.
void AudioPlayerCore::doRenderOutputAudio (const Float2*, Float2* output, int numSamples)
{
    // Taken before the early returns, so a delay counts for this block only and is not carried
    // into a later one.
    const int wait = std::exchange (waitSamples, 0);

    if (! state->needsRendering())
        return;

    // Held locally because tasks run during the block can put another source into the state while
    // this one is still in use.
    StereoAudioSourcePtr<> held;
    held.takeFrom (state->source);
    auto* source = held.get();
    if (source == nullptr)
        return;

    const bool backwards = state->reverse.load (std::memory_order_relaxed);
    const int startPosition = state->playingPos.load (std::memory_order_relaxed);

    if (! source->isReady (startPosition, backwards))
    {
        // The position is not advanced, so playback resumes from the same place, rising from
        // silence, once the source is ready.
        source->prepareSpecifiedPos (startPosition, backwards, 1, 0);
        clearFrames (output, numSamples);
        attenuator.restartFromSilence();
        return;
    }

    if (source->didFailedToRead())
    {
        // Frames the last block needed were missing and it fell silent there:
        // this block starts again from silence. A fade-out under way thereby
        // reaches silence at once, so it is complete: its task (a pause, a
        // move, a change of source) runs now and the block stays silent, the
        // next one rendering what the task left. Restarting the fade-out
        // instead would lose the task, and the stop or the load waiting on it.
        const bool fadingOut = attenuator.getState() == f2dsp::Attenuator::FadeOut;
        attenuator.restartFromSilence();
        if (fadingOut && taskOnFadeoutCompleted != nullptr)
        {
            attenuator.setState (f2dsp::Attenuator::Steady);
            runTask (taskOnFadeoutCompleted, "onFadeoutCompleted");
            clearFrames (output, numSamples);
            return;
        }
    }

    if (wait >= 1)
    {
        if (wait >= numSamples)
        {
            VQX_CHECK_FAILED ("doRenderOutputAudio");
            return;
        }
        // The skipped frames are left untouched and the rest works on a shorter block: with 512
        // frames and a wait of 100, reading fills 412 frames from frame 100 on.
        output += wait;
        numSamples -= wait;
    }

    // Offsets, counters and flag must start together: onWarped updates the counters during the
    // read, and dropSeamlessWarpOffsets matches them with the offsets of that same read.
    readInfo.reset();
    warpsInRead = seamlessWarpsInRead = 0;
    nextWarpSeamless = isSeamless (source->getWarpPoint());
    int position = source->read (output, startPosition, numSamples, backwards, &readInfo, true);

    // A jump in the first fade length of the next block must start fading out
    // in this one: planned here as an offset past the block's end, the fall
    // then continues into the next block and reaches silence at the jump,
    // instead of the gain dropping at once at the next block's start.
    const auto* warpAhead = source->getWarpPoint();
    if (isSmoothingEnabled())
        if (warpAhead != nullptr && warpAhead->appliesTo (backwards))
            if (const int ahead = toOutputSampleCount (source->getNmSamplesToDiscontinuousPoint (position, backwards));
                ahead >= 0 && ahead < kFadeLength)
                readInfo.addWarpOffset (numSamples + ahead);
    // Must come after the warp ahead has been added, so that its offset is dropped too when it is
    // seamless.
    dropSeamlessWarpOffsets (*source, numSamples);

    const auto& offsets = readInfo.warpOffsets;
    // The first offset may lie up to one fade length past the block's end; the cast also turns
    // away a negative one.
    if (isSmoothingEnabled() && ! offsets.empty()
        && static_cast<unsigned int> (offsets.front()) < static_cast<unsigned int> (kFadeLength + numSamples))
    {
        attenuator.letSmoothDiscontinuousPoints (offsets.data(), static_cast<int> (offsets.size()), numSamples);
    }
    else if (fadeOutAtEnd && ! backwards && ! readInfo.recordingDisabled && ! isSeamless (warpAhead))
    {
        // With no jump to smooth, the track's end gets the fade. The index may lie past this
        // block, so that the fall can begin here and finish in the next one.
        const int endIndex = readInfo.endIndex;
        if (endIndex >= 0 && endIndex < kFadeLength + numSamples)
            attenuator.scheduleFadeOutEndingAt (endIndex);
    }

    position = clampPlayingPos (position, source);

    // Compared before the new position is stored, so the edge is reported on arrival and not for
    // each block spent there. Forwards with a length of 1000, reaching 999 notifies; the next
    // block ends at 999 again and stays quiet.
    if (position != state->playingPos.load (std::memory_order_relaxed)
        && (backwards ? position <= 0 : position >= source->getLength() - 1))
        notify<&IAudioPlayerCoreListener::onPlayPositionEdgeReached> (state->sourceClient.load (std::memory_order_relaxed));

    state->playingPos.store (position, std::memory_order_relaxed);

    if (attenuator.apply (output, numSamples) && taskOnFadeoutCompleted != nullptr)
    {
        if (ExistenceConfirmable::confirm (taskOnFadeoutCompleted))
        {
            // Emptied first, as in runTask, because the task may arm the slot again.
            auto* task = std::exchange (taskOnFadeoutCompleted, nullptr);
            task->execute();
            disposeOneShot (task);
        }
        else
        {
            VQX_CHECK_FAILED ("onFadeoutCompleted");
        }
    }

    // The task may have installed another source or none; the local hold follows it, so the
    // preparation below serves the source that plays next.
    if (state->source.get() != source)
    {
        held.takeFrom (state->source);
        source = held.get();
    }

    // Position and direction are read afresh, since the task may have moved the play head after
    // this block stored it.
    if (source != nullptr)
        source->prepareSpecifiedPos (state->playingPos.load (std::memory_order_relaxed),
                                     state->reverse.load (std::memory_order_relaxed), 1, 0);
}

} // namespace vqxfrm
