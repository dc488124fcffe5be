#pragma once

#include "AudioPlayerState.h"
#include "IAudioPlayerCoreListener.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IBeatGrid.h"
#include "Source/Audio/DSP/Float2Module/Attenuator/Attenuator.h"
#include "Source/Audio/Messaging/AudioThreadCallbackTask.h"
#include "Source/Audio/Messaging/RecievableAudioRenderer.h"
#include "Source/Common/Tools/ConfirmablePointer.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

class IAudioSourceListener;

// The playback kernel: plays one stereo source on the audio thread, block by
// block, at the play position held in its AudioPlayerState, smoothing every
// jump with its fade envelope (44 samples out, 44 in), running the tasks that
// wait for a fade-out, a warp or a jump, and keeping the source buffering
// around the play head.
//
// Threads:
//  - req... operations: any thread; they queue a do...Task for the next
//    block (on the audio thread, or while rendering is stopped in direct
//    mode, the do-operation runs at once);
//  - do... operations, helpers, render and the internal tasks: the audio
//    thread (or under the renderer's lock in direct mode); no lock of their
//    own, no allocation, no deletion;
//  - add...Listener / add...Task: while setting up, before rendering;
//  - getState: any thread (the state's own rules apply).
// Listeners of statListeners are told on the message thread (posted through
// the renderer's AudioThreadCallbacker from the audio thread);
// syncStatListeners are called on the thread causing the event.
class AudioPlayerCore : public RecievableAudioRenderer, public IStereoAudioSource::IWarpListener
{
public:
    using KeyCode = IKeyInfo::KeyCode;

    // Work a core runs on its own: at a fade-out's completion, at a warp or
    // at an immediate move. A persistent task is kept and re-armed by its
    // owner; a one-shot task is deleted by the core after it ran (so it must
    // not be armed on the audio thread with a deletion pending there).
    class InternalAsyncTask : public virtual ExistenceConfirmable
    {
    public:
        InternalAsyncTask (AudioPlayerCore* coreIn, bool persistent) noexcept : isPersistent (persistent), core (coreIn) {}
        virtual ~InternalAsyncTask() = default;

        virtual void execute() = 0;
        virtual int getPriority() { return kDefaultTaskPriority; }

        const bool isPersistent;
        AudioPlayerCore* const core;
    };

    static constexpr int kDefaultTaskPriority = 5;
    // A pending track change outranks pause and move: a command arriving
    // during its fade-out must not cancel the change.
    static constexpr int kSetSourceTaskPriority = 10;
    static constexpr double kDefaultBpm = 130.0;

    AudioPlayerCore (AudioThreadCallbacker* callbacker, int ringBytes, int largestMessageBytes);
    // Destroy on the message thread, after rendering stopped and before the
    // stat listeners go: notifications still queued are delivered first.
    ~AudioPlayerCore() override;

    AudioPlayerState& getState() noexcept { return *state; }
    double getDefaultBpm() const noexcept { return defaultBpm; }

    void addStatListener (IAudioPlayerCoreListener* listener);
    void addSyncStatListener (IAudioPlayerCoreListener* listener);
    void addRoutingTaskOnWarped (InternalAsyncTask* task);
    void addRoutingTaskOnPlayPositionJumped (InternalAsyncTask* task);
    void setTaskOnWarped (InternalAsyncTask* task);
    void setTaskOnWarpedIfNotReserved (InternalAsyncTask* task);
    void setTaskOnPlayPositionJumped (InternalAsyncTask* task);

    // Requests, any thread. A request that does not fit the task ring is
    // dropped.
    void reqPlay (IControlClient* client);
    void reqPause (IControlClient* client);
    void reqMovePlayingPos (IControlClient* client, int position, bool play);
    // Not on the audio thread: builds the source's empty beat grid.
    void reqSetAudioSource (IControlClient* client, IStereoAudioSource* source, const IBeatGrid* grid = nullptr,
                            const KeyCode& key = {});
    void reqSetBeatGridPointer (const BeatGridHolder& holder);
    void reqSetOrientedKeyCode (IControlClient* client, KeyCode key);

    // Audio-thread operations.
    virtual void doPlay (IControlClient* client);
    virtual void doPauseStart (IControlClient* client);
    virtual void setPlayStatus (IControlClient* client, bool play, bool fromMove);
    void doFadeOutAndMovePlayingPos (IControlClient* client, int position, bool play);
    void doMovePlayingPos (IControlClient* client, int position, bool play);
    void doSetWarpPointPair (IControlClient* client, int entrance, int exit, bool oneShot, bool keepFadeRoom);
    // Relaunches a playing player at `position` (clamped to the source) so
    // that the new material is heard `delay` output samples into this block:
    // through a cross-faded warp when audio is heard and the play position is
    // buffered, else after `delay` silent samples with an immediate jump.
    void doMovePlayingPosWithDelay (int position, int delay);
    virtual void doSetAudioSource (IControlClient* client, IStereoAudioSource* source, BeatGridHolderPtr holder,
                                   const KeyCode& key, IAudioSourceListener* listener);
    // Shares `holder` when it is counted; an uncounted holder is copied, which
    // allocates and is refused on the audio thread.
    virtual void doSetBeatGridPointer (const BeatGridHolder& holder);
    virtual void doSetOrientedKeyCode (IControlClient* client, KeyCode key);
    void doSetPlayDirection (IControlClient* client, bool forward);

    void notifyListenerOnPlayPositionJumped (IControlClient* client);
    void onPlayKeyChanged (IControlClient* client);
    void onMasterTempoEnabled (IControlClient* client);

    void setTaskOnFadeoutCompleted (InternalAsyncTask* task);
    void setPauseTaskOnFadeoutCompleted (IControlClient* client);
    void setMoveTaskOnFadeoutCompleted (IControlClient* client, int position, bool play);

    // Starts the next block's audio after `samples` untouched samples.
    void waitAMoment (int samples);
    // A wait set by waitAMoment that the next block has still to take.
    bool isWaitPending() const noexcept { return waitSamples != 0; }
    void reservePlayingPos (int position);
    int getDestinationPos();

    virtual int toOutputSampleCount (int sourceSamples) { return sourceSamples; }
    virtual int toSourceSampleCount (int outputSamples) { return outputSamples; }
    virtual int getFadeoutLength();
    virtual bool isSmoothingEnabled() { return true; }
    virtual int clampPlayingPos (int position, IStereoAudioSource* source);

    // The source jumped inside a read (audio thread).
    void onWarped (IStereoAudioSource* source) override;

protected:
    void onSampleRateChanged (int sampleRate, int blockSize) override;
    void doRenderOutputAudio (const Float2* input, Float2* output, int numSamples) override;

    // Installs a grid holder taken by the caller (no allocation).
    void installBeatGridHolder (BeatGridHolderPtr holder);

    using ClientEvent = void (IAudioPlayerCoreListener::*) (IControlClient*);

    // The message-thread side of one event for one listener.
    template <ClientEvent Event>
    class EventTask : public AudioThreadCallbackTask
    {
    public:
        EventTask (IAudioPlayerCoreListener* listenerIn, IControlClient* clientIn) noexcept
            : listener (listenerIn), client (clientIn)
        {
        }

        void execute() override
        {
            if (listener.isLive())
                (listener->*Event) (client);
        }

    private:
        ConfirmablePointer<IAudioPlayerCoreListener> listener;
        IControlClient* client;
    };

    using onPlayStateChangedTask = EventTask<&IAudioPlayerCoreListener::onPlayStateChanged>;
    using onOrientedKeyCodeChangedTask = EventTask<&IAudioPlayerCoreListener::onOrientedKeyCodeChanged>;
    using onBeatGridChangedTask = EventTask<&IAudioPlayerCoreListener::onBeatGridChanged>;
    using onPlayPositionEdgeReachedTask = EventTask<&IAudioPlayerCoreListener::onPlayPositionEdgeReached>;
    using onPlayPositionJumpedTask = EventTask<&IAudioPlayerCoreListener::onPlayPositionJumped>;
    using onPlayDirectionChangedTask = EventTask<&IAudioPlayerCoreListener::onPlayDirectionChanged>;
    using onPlayKeyChangedTask = EventTask<&IAudioPlayerCoreListener::onPlayKeyChanged>;
    using onMasterTempoEnabledTask = EventTask<&IAudioPlayerCoreListener::onMasterTempoEnabled>;

    // Delivers one event: sync listeners directly on this thread, stat
    // listeners on the message thread (posted from the audio thread, where a
    // full callback ring drops the notification; called directly elsewhere).
    template <ClientEvent Event>
    void notify (IControlClient* client)
    {
        for (const auto& listener : syncStatListeners)
            if (listener.isLive())
                (listener->*Event) (client);

        auto* callbacker = getAudioThreadCallbacker();
        for (const auto& listener : statListeners)
            if (ExistenceConfirmable::confirm (callbacker) && listener.isLive())
                AudioThreadCallbacker::notifyOrPost<EventTask<Event>> (
                    callbacker, [&] { (listener->*Event) (client); }, listener.get(), client);
    }

    // onAudioSourceChanged goes to the stat listeners only.
    void notifyAudioSourceChanged (IControlClient* client, bool sourceIsNull);

    std::unique_ptr<AudioPlayerState> state;
    f2dsp::Attenuator attenuator;
    std::vector<ConfirmablePointer<IAudioPlayerCoreListener>> statListeners;
    std::vector<ConfirmablePointer<IAudioPlayerCoreListener>> syncStatListeners;

private:
    class PauseTaskOnFadeoutCompleted;
    class MoveTaskOnFadeoutCompleted;
    class ChangeSourceTaskOnFadeoutCompleted;
    class NotifyListenerTaskOnWarped;

    IStereoAudioSource* liveSource() const;
    void runTask (InternalAsyncTask*& slot, const char* method);
    static void runRoutingTasks (std::vector<InternalAsyncTask*>& tasks, const char* method);

    // Leaves the warps of a read that joined continuous material (points
    // marked kSeamlessWarp) out of the offsets the envelope smooths.
    void dropSeamlessWarpOffsets (IStereoAudioSource& source, int numSamples);

    const double defaultBpm = kDefaultBpm;
    ReadInfo readInfo;
    // Warps taken during the present read, and how many of them were
    // seamless: the point armed before each warp tells (audio thread).
    int warpsInRead = 0;
    int seamlessWarpsInRead = 0;
    bool nextWarpSeamless = false;
    int waitSamples = 0;
    const bool fadeOutAtEnd = true;
    InternalAsyncTask* taskOnFadeoutCompleted = nullptr;
    std::unique_ptr<PauseTaskOnFadeoutCompleted> pauseTask;
    std::unique_ptr<MoveTaskOnFadeoutCompleted> moveTask;
    std::unique_ptr<ChangeSourceTaskOnFadeoutCompleted> changeSourceTask;
    InternalAsyncTask* taskOnWarped = nullptr;
    std::vector<InternalAsyncTask*> routingTasksOnWarped;
    InternalAsyncTask* taskOnPlayPositionJumped = nullptr;
    std::vector<InternalAsyncTask*> routingTasksOnPlayPositionJumped;
    std::unique_ptr<NotifyListenerTaskOnWarped> notifyListenerTask;
};

} // namespace vqxfrm
