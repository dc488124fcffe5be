#pragma once

#include "ISlipStatListener.h"
#include "SlipBackGroundPlayer.h"

#include "Source/Common/Tools/ConfirmablePointer.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueState.h"

#include <atomic>
#include <memory>

namespace vqxfrm
{

class CueBehavior;
class IInternalDjPlayerController;

// Slip mode: a throw-away action (scratch, loop, held hot cue, reverse,
// instant slip loop) is heard while the track runs on silently underneath
// (the background player); when the action ends the deck lands where the
// track would have been. Every transport and cue trigger of the deck passes
// here: the behaviour performs the action (or hands it to the behaviour that
// owns it) and starts or ends the background run around it.
//
// Slip is engaged while any of its four flags is set: the user's switch
// (Manual), an instant slip loop (Loop), a slip reverse (Reverse) or the
// slicer (slicing).
//
// Threads: trigger... and setSlipMode from any thread (queued for the next
// block, or at once on the audio thread); the do... steps, the cue-behave
// callbacks, stopSlipIfNeeded and advanceBackground on the audio thread.
// The queries read single words from any thread.
class SlipBehavior : public DjPlayerCore::Behavior, public ICueBehaveListener
{
public:
    enum ModeType
    {
        Manual = 1,
        Loop = 2,
        Reverse = 3
    };

    // What a trigger belongs to: which slicer switch lets it slip while the
    // slicer runs.
    enum class Kind
    {
        playPause = 0,
        scratch = 1,
        loop = 2,
        hotCue = 3,
        reverse = 4
    };

    explicit SlipBehavior (DjPlayerCore& core);
    ~SlipBehavior() override;

    // Wiring while the deck is built.
    void setListener (ISlipStatListener* listener);
    // The sync side that starts play (the deck's sync-slave dispatcher).
    void setInternalPlayer (IInternalDjPlayerController* player);

    // Requests (any thread).
    bool setSlipMode (bool on, ModeType type);
    bool triggerPlay (IControlClient* client, int position);
    bool triggerPause (IControlClient* client);
    bool triggerScratch (IControlClient* client, bool touching, float speed, bool exitBackCue);
    bool triggerStopScratch (IControlClient* client, bool flag);
    bool triggerLaunchHotCue (IControlClient* client, int hotCue, int keyShift, bool withLoopLength, int offset);
    bool triggerStopHotCue (IControlClient* client, int hotCue);
    bool triggerExitLoop (IControlClient* client, bool force);
    bool triggerReverse (IControlClient* client, bool forward);
    bool triggerExitInstantSlipLoop (IControlClient* client, bool exitLoop);
    bool triggerBackToCurrentCue (IControlClient* client, bool keepPlaying);
    // Starts a caught active loop: hot cue `index` when 0 or more, else
    // `cue`'s points (which then become the memory cue). The task carries
    // its own copy of the points.
    bool triggerActiveLoop (IControlClient* client, const CuePoint& cue, int index, Fraction<unsigned short> beats);

    // Audio-thread steps.
    void doSetSlipMode (bool on, ModeType type);
    void doTriggerPlay (IControlClient* client, int position);
    void doTriggerPause (IControlClient* client);
    void doTriggerScratch (IControlClient* client, bool touching, float speed, bool exitBackCue);
    void doTriggerStopScratch (IControlClient* client);
    void doTriggerLaunchHotCue (IControlClient* client, int hotCue, int keyShift, bool withLoopLength, int offset);
    void doTriggerStopHotCue (IControlClient* client, int hotCue);
    void doTriggerExitLoop (IControlClient* client, bool force);
    void doTriggerReverse (IControlClient* client);
    void doTriggerExitReverse (IControlClient* client);
    void doTriggerExitInstantSlipLoop (IControlClient* client, bool exitLoop);
    void doTriggerBackToCurrentCue (IControlClient* client, bool keepPlaying);
    void doTriggerActiveLoop (IControlClient* client, int in, int out, int index, Fraction<unsigned short> beats);
    void doReturnFromSlip (IControlClient* client);
    // The deck's new track reaches the background player (the run stops).
    void doNotifyAudioSourceChanged();

    // The deck's block: before rendering (a pending quantised end fires, a
    // slip reverse ends at its limit) and after it (the background moves on).
    void stopSlipIfNeeded (int blockSamples);
    void advanceBackground (int blockSamples);

    // The background run (audio thread).
    void startBgRunning (int position);
    // Stops the run and answers where it was (the landing point); -1 when
    // it was idle.
    int stopBgRunning();

    // ICueBehaveListener
    void onEnteredBackCueState() override;
    void onExitedFromBackCueState() override;
    void onEnteredLoop() override;
    void onExitedFromLoop() override;
    void onBeatLoopChanged() override;

    bool isSlipEngaged() const noexcept { return isSlicing() || isManualSlip() || isLoopSlip() || isReverseSlip(); }
    bool isSlipApplicable (Kind kind) const noexcept;
    bool canEnterSlip() const noexcept { return ! slicing; }
    bool isManualSlip() const noexcept { return manualSlip.load (std::memory_order_relaxed); }
    bool isLoopSlip() const noexcept { return loopSlip.load (std::memory_order_relaxed); }
    bool isReverseSlip() const noexcept { return reverseSlip.load (std::memory_order_relaxed); }
    bool isSlicing() const noexcept { return slicing.load (std::memory_order_relaxed); }
    // Set and cleared by the slicer (audio thread).
    void setSlicing (bool on) noexcept { slicing.store (on, std::memory_order_relaxed); }
    int getLaunchedHotCue() const noexcept { return launchedHotCue; }
    int getReverseLimit() const noexcept { return reverseLimit; }
    int getPendingKind() const noexcept { return pendingKind; }
    SlipBackGroundPlayer& getBackGroundPlayer() noexcept { return *backGroundPlayer; }
    const SlipBackGroundPlayer& getBackGroundPlayer() const noexcept { return *backGroundPlayer; }

    static constexpr int kPendingNone = 0;
    static constexpr int kPendingExitLoop = 1;
    static constexpr int kPendingReturn = 2;

private:
    void enterSlip();
    void leaveSlip();
    void updateReverseLimit();
    int updateBgStatus (IControlClient* client, int position);
    void notify (bool modeChanged);
    void clearPending() noexcept;
    bool loopRuns() const;
    bool backCue() const;
    bool playing() const noexcept;
    bool reversing() const noexcept;
    bool scratching() const;
    CueBehavior* cueBehavior() const;
    // Plays on from `position` (immediate: no fade).
    void landAt (IControlClient* client, int position, bool immediate, bool restartVinyl);

    // Written on the audio thread; the commands read them (single words).
    std::atomic<bool> manualSlip;
    std::atomic<bool> slicing { false };
    std::atomic<bool> loopSlip { false };
    std::atomic<bool> reverseSlip { false };
    int launchedHotCue = -1;
    int reverseLimit = -1;
    int pendingKind = kPendingNone;
    int pendingTarget = -1;
    IControlClient* pendingClient = nullptr;
    std::unique_ptr<SlipBackGroundPlayer> backGroundPlayer;
    ConfirmablePointer<ISlipStatListener> listener; // liveness base kept from registration
    IInternalDjPlayerController* internalPlayer = nullptr;
};

} // namespace vqxfrm
