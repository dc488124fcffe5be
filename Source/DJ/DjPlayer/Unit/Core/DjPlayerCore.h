#pragma once

#include "DjPlayerState.h"
#include "IDjPlayerCoreListener.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Audio/Player/StretchablePlayer/Unit/StretchablePlayerCore.h"
#include "Source/Common/Tools/ConfirmablePointer.h"

#include <memory>

namespace vqxfrm
{

class CueBehaveDispatcher;
class DVSBehavior;
class DjPlayerConfig;
class DjPlayerQuantizePolicy;
class ScanBehavior;
class IAudioSourceListener;
class SlicerBehavior;
class SlipBehavior;
class DjSyncMasterBehavior;
class DjSyncSlaveBehaveDispatcher;
class StretchBehavior;

using DjPlayerAudioSourceInfoPtr = RefCountedObjExPtr<DjPlayerAudioSourceInfo, EngineObjectDeleter>;

// The playback kernel of one deck: a stretchable player core that knows the
// deck's behaviours (so each can reach the others through it), applies the
// deck's rules to play-status changes, play positions and loop smoothing,
// and offers the deck's own entry points: the source change with beat grid
// and cue hand-over, start out of the cue sampler, the silent play-flag
// change and the one jump routine every behaviour uses.
//
// Threads: req... from any thread (queued for the next block, or at once on
// the audio thread); do..., setPlayStatus, the fader helpers and the queries
// on the audio thread; the setters while the deck is built, before it
// renders. The core takes no lock of its own.
class DjPlayerCore : public StretchablePlayerCore
{
public:
    // Base of every deck behaviour: the core and the parts of the deck every
    // behaviour reaches.
    class Behavior : public virtual ExistenceConfirmable
    {
    public:
        explicit Behavior (DjPlayerCore& coreIn) noexcept;
        virtual ~Behavior() = default;

        DjPlayerCore& getCore() const noexcept { return core; }

    protected:
        DjPlayerCore& core;
        DjPlayerState& playerState;
        const DjPlayerConfig& config;
    };

    // A position that means "play from where the deck stands".
    static constexpr int kNoPlayPosition = -99999999;

    // Takes ownership of `state`. The engine parameters come from `config`
    // (its notification carrier, task-buffer sizes and stretcher switch); the
    // configuration must outlive the core.
    DjPlayerCore (std::unique_ptr<DjPlayerState> state, const DjPlayerConfig& config);
    ~DjPlayerCore() override;

    // Wiring (each once, before rendering; a second object of a kind is
    // refused with a check message).
    void setStatListener (IDjPlayerCoreListener* listener);
    void setSyncStatListener (IDjPlayerCoreListener* listener);
    void setCueBehaveDispatcher (CueBehaveDispatcher* dispatcher);
    void setStretchBehavior (StretchBehavior* behavior);
    void setQuantizePolicyObject (DjPlayerQuantizePolicy* policy);
    void setSyncSlaveDispatcher (DjSyncSlaveBehaveDispatcher* dispatcher);
    void setSyncMasterBehavior (DjSyncMasterBehavior* behavior);
    void setScanBehavior (ScanBehavior* behavior);
    void setSlipBehavior (SlipBehavior* behavior);
    void setSlicerBehavior (SlicerBehavior* behavior);
    // Replaces an installed one (decks built with timecode control only).
    void setDVSBehavior (DVSBehavior* behavior);

    DjPlayerState& getDjState() noexcept { return static_cast<DjPlayerState&> (*state); }
    const DjPlayerConfig& getConfig() const noexcept { return *config; }
    CueBehaveDispatcher* getCueBehaveDispatcher() const noexcept { return cueBehaveDispatcher; }
    StretchBehavior* getStretchBehavior() const noexcept { return stretchBehavior; }
    DjPlayerQuantizePolicy* getQuantizePolicy() const noexcept { return quantizePolicy; }
    DjSyncSlaveBehaveDispatcher* getSyncSlaveDispatcher() const noexcept { return syncSlaveDispatcher; }
    DjSyncMasterBehavior* getSyncMasterBehavior() const noexcept { return syncMasterBehavior; }
    ScanBehavior* getScanBehavior() const noexcept { return scanBehavior; }
    SlipBehavior* getSlipBehavior() const noexcept { return slipBehavior; }
    SlicerBehavior* getSlicerBehavior() const noexcept { return slicerBehavior; }
    DVSBehavior* getDVSBehavior() const noexcept { return dvsBehavior; }

    // Play control (audio thread).
    void setPlayStatus (IControlClient* client, bool play, bool fromMove) override;
    void doSetPlayStatus (IControlClient* client, bool play);
    void doPlayAndExitCueSampler (IControlClient* client);

    // Positions: the position a jump may go to.
    int getValidPlayingPosition (int position, IStereoAudioSource* source);
    int clampPlayingPos (int position, IStereoAudioSource* source) override;
    // Whether jumps of the running loop are smoothed with fades.
    bool canSmoothDiscontinuousPoints();
    bool isSmoothingEnabled() override;
    // Output samples that `sourceSamples` take at the current speed.
    int getOutputSampleCount (int sourceSamples) { return toOutputSampleCount (sourceSamples); }

    // Source change. The request copies `info` (with its cue lists) and
    // builds the beat grid on the calling thread; a null source unloads.
    void reqSetAudioSource (IControlClient* client, IStereoAudioSource* source, const DjPlayerAudioSourceInfo& info,
                            bool ensureBuffers, IAudioSourceListener* listener);
    using StretchablePlayerCore::doSetAudioSource;
    void doSetAudioSource (IControlClient* client, IStereoAudioSource* source, DjPlayerAudioSourceInfo* info,
                           BeatGridHolderPtr holder, bool ensureBuffers, IAudioSourceListener* listener);

    // The jump every behaviour uses.
    bool reqMovePlayingPosAndExitCueStandby (IControlClient* client, int position, bool play);
    void doMovePlayingPosAndExitCueStandby (IControlClient* client, int position, bool play, bool immediate,
                                            bool restartVinylRamp, bool clearOutputWait);

    // The output fader, as the behaviours drive it (audio thread).
    // Fades in from the present level from the block's start.
    void startFadeIn() noexcept;
    // Falls to silence so that sample `endSample` of the next block is the
    // first silent one.
    void startFadeOutEndingAt (int endSample) noexcept;
    // Falls from the next block's start.
    void startFadeOutNow() noexcept;
    int getFaderLevel() const noexcept { return attenuator.getLevel(); }

    // Pause when the running fade-out ends; cancelled by a play meanwhile.
    void armPauseOnFadeoutCompleted (IControlClient* client);
    bool isPauseOnFadeoutArmed() const noexcept;
    void disarmPauseOnFadeout() noexcept;

    // The request pattern for the deck's behaviours: on the audio thread (or
    // in direct mode) `doNow` runs at once, otherwise a Task built from
    // `args` runs at the start of the next block. False when dropped.
    template <typename Task, typename DoNow, typename... Args>
    bool queueRequest (DoNow&& doNow, Args&&... args)
    {
        return requestTask<Task> (std::forward<DoNow> (doNow), std::forward<Args> (args)...);
    }

    // Deck events: the sync stat listener at once, the stat listener on the
    // message thread (a callback task from the audio thread; dropped when the
    // callback ring is full).
    using DjClientEvent = void (IDjPlayerCoreListener::*) (IControlClient*);
    template <DjClientEvent Event>
    void notifyDeck (IControlClient* client);
    void notifyHotCueChanged (IControlClient* client, int hotCue);
    // keyChanged: 1 when the launch shifted the key, else 0.
    void notifyHotCueLaunched (IControlClient* client, int hotCue, int keyChanged);
    void notifyCueBufferEnsured (int hotCue);

private:
    class PauseOnFadeoutTask;
    class SourceChangeListener;

    // On the audio thread, before a notification leaves for the message
    // thread: the published cue points catch up with the change announced.
    void publishCuesBeforeNotifying() noexcept;

    const DjPlayerConfig* config;
    // Kept with their liveness bases from registration (tested unread).
    ConfirmablePointer<IDjPlayerCoreListener> statListener;
    ConfirmablePointer<IDjPlayerCoreListener> syncStatListener;
    CueBehaveDispatcher* cueBehaveDispatcher = nullptr;
    StretchBehavior* stretchBehavior = nullptr;
    DjPlayerQuantizePolicy* quantizePolicy = nullptr;
    DjSyncSlaveBehaveDispatcher* syncSlaveDispatcher = nullptr;
    DjSyncMasterBehavior* syncMasterBehavior = nullptr;
    ScanBehavior* scanBehavior = nullptr;
    SlipBehavior* slipBehavior = nullptr;
    SlicerBehavior* slicerBehavior = nullptr;
    DVSBehavior* dvsBehavior = nullptr;
    std::unique_ptr<PauseOnFadeoutTask> pauseOnFadeoutTask;
    std::unique_ptr<SourceChangeListener> sourceChangeListener;
};

template <DjPlayerCore::DjClientEvent Event>
void DjPlayerCore::notifyDeck (IControlClient* client)
{
    class EventTask : public AudioThreadCallbackTask
    {
    public:
        EventTask (ConfirmablePointer<IDjPlayerCoreListener> l, IControlClient* c) noexcept : listener (l), eventClient (c)
        {
        }
        void execute() override
        {
            if (listener.isLive())
                (listener->*Event) (eventClient);
        }

    private:
        ConfirmablePointer<IDjPlayerCoreListener> listener;
        IControlClient* eventClient;
    };

    if (syncStatListener.isLive())
        (syncStatListener->*Event) (client);

    publishCuesBeforeNotifying();
    auto* callbacker = getAudioThreadCallbacker();
    const auto listener = statListener;
    if (ExistenceConfirmable::confirm (callbacker) && listener.isLive())
        AudioThreadCallbacker::notifyOrPost<EventTask> (
            callbacker, [&] { (listener->*Event) (client); }, listener, client);
}

} // namespace vqxfrm
