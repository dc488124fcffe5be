#pragma once

#include "IAudioClipPlayerListener.h"

#include "Source/Audio/Player/StretchablePlayer/Unit/StretchablePlayerCore.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/ClipSlotManager.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerConfig.h"
#include "Source/Common/Tools/ConfirmablePointer.h"

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// The time-stretching player of one sampler track. It plays the track's
// multi-slot source (whose selected slot holds the active clip's source) and
// adds to the stretchable core the clip play modes (one-shot, loop, and the
// stop-on-request bit), the rewind at the end of a one-shot clip, seamless
// looping through the source's warp point, a launch gain that switches at an
// exact frame, and per-clip master tempo and start position. Its beat grid
// is the active clip's, read through the track's slot table.
//
// Threads: requests (setAudioSource, stopAudioClip, setPlayMode,
// setMasterTempo, setStartPosition) from any thread; they run on the audio
// thread at the start of the next block (at once on the audio thread).
// launchAudioClip and every do-operation on the audio thread. The track
// (internal listener) is told on the thread of the change; the broadcaster
// (listener) on the message thread.
class AudioClipPlayer : public StretchablePlayerCore,
                        public IAudioPlayerCoreListener,
                        public SerialNumbered<fourCharCode ("AClP"), AtomicSerialCounter>
{
public:
    AudioClipPlayer (MultiTrackPlayerConfig* config);
    ~AudioClipPlayer() override;

    // Set-up, once, before rendering.
    void setInternalListener (IAudioClipPlayerListener* listener);
    void setListener (IAudioClipPlayerListener* listener);

    // Requests; false when the command was lost to a full task buffer (the
    // loss is also reported as a failed check "commandLost").
    bool setAudioSource (MultiSlotAudioSource* source, ClipSlotManagerPtr slotManager);
    bool stopAudioClip (bool force);
    bool setPlayMode (std::int32_t mode, int slot);
    bool setMasterTempo (bool enable, int slot);
    bool setStartPosition (double milliseconds, int slot);

    // Audio thread: starts (or relaunches) the active clip `delay` samples
    // into this block at source position `startOffset`, switching the
    // launch gain to `gain` (when above 0) where the new material is heard.
    void launchAudioClip (float gain, int delay, int startOffset);

    // Audio thread: the launch gain takes `gain` after `countdown` output
    // samples (when it differs from the gain already due).
    void setLaunchGain (float gain, int countdown);

    void doStopAudioClip (bool force);
    void doSetPlayMode (std::int32_t mode, int slot);
    void doSetMasterTempo (bool enable, int slot);
    void doSetStartPosition (double milliseconds, int slot);

    // Loop set-up of the active clip: arms the loop warp (last sample to 0)
    // when it loops; otherwise clears the warp and plays at speed 1.0.
    void applyPlayModeToSource (std::int32_t mode);

    // Audio thread: a block of `numSamples` rendered now would change nothing
    // and leave its cleared output +0.0: no command queued, nothing playing
    // (so the one-shot stop has nothing to do), no wait pending, the launch
    // gain settled on a positive finite value, and a block no larger than
    // the renderer has seen.
    bool isStill (int numSamples);

    // Speed of the stretch stage (tempo x direction), audio thread.
    void setSpeed (float speed);

    // The counted slot table and source, any thread.
    ClipSlotManagerPtr getSlotManager() const;
    MultiSlotAudioSource* getMultiSlotSource() const noexcept { return multiSlot.get(); }

    // The samples a fade-out from the present level takes: output samples,
    // or source samples at the present speed.
    int getSamplesToFadeOut (bool inOutputSamples);

    float getCurrentLaunchGain() const noexcept { return currentLaunchGain; }
    float getNextLaunchGain() const noexcept { return nextLaunchGain; }

    // Commands refused by a full task buffer since start-up (all clip
    // players and tracks together).
    static std::uint64_t getLostCommandCount() noexcept { return lostCommands.load (std::memory_order_relaxed); }
    static void reportLostCommand() noexcept;

    // The track's command pattern on this player's renderer: at once on the
    // audio thread, else queued; a refused command is reported.
    template <typename Task, typename DoNow, typename... Args>
    bool postCommand (DoNow&& doNow, Args&&... args)
    {
        if (requestTask<Task> (std::forward<DoNow> (doNow), std::forward<Args> (args)...))
            return true;
        reportLostCommand();
        return false;
    }

    // IAudioPlayerCoreListener: the core's play state changed (audio thread,
    // or the thread of a direct-mode request).
    void onPlayStateChanged (IControlClient* client) override;

    // The core's source jumped (audio thread).
    void onWarped (IStereoAudioSource* source) override;

protected:
    void doRenderOutputAudio (const Float2* input, Float2* output, int numSamples) override;

private:
    class ClipPlayerState;
    class LoopTaskOnWarped;
    class Stop1ShotTask;

    void armLoopWarp();
    void stopOneShotAtEnd();
    bool isActiveSlot (int slot) const;
    ClipInfoPtr activeClip() const;

    MultiTrackPlayerConfig* const config;
    ClipPlayerState* clipState = nullptr; // owned by the core
    StereoAudioSourcePtr<MultiSlotAudioSource> multiSlot;
    // Kept with their liveness bases from registration (tested unread).
    ConfirmablePointer<IAudioClipPlayerListener> listener;
    ConfirmablePointer<IAudioClipPlayerListener> internalListener;
    LoopTaskOnWarped* loopTask = nullptr;

    // Launch gain, audio thread only.
    float currentLaunchGain = 1.0f;
    float nextLaunchGain = 1.0f;
    int gainCountdown = 0;

    static std::atomic<std::uint64_t> lostCommands;
};

} // namespace vqxfrm
