#pragma once

#include "CueBehavior.h"
#include "CueBufferController.h"
#include "CueState.h"
#include "PublishedCueState.h"

#include "Source/Common/Tools/ConfirmablePointer.h"
#include "Source/DJ/DjPlayer/Unit/BehaveDispatcher.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

class CuePointInfoList;

// The deck core's single entry for cue requests. It owns the deck's cue
// state and the two cue-buffer controllers (one for the memory cue and the
// hot cues, one for the running loop), forwards each request on the audio
// thread to the cue behaviour installed at that moment (the plain one, or
// the quantised one while quantise is on), and tells its cue listeners about
// jumps, back-cue changes and loops.
//
// Threads: req... from any thread; do..., the listener calls and the
// buffer-status callback on the audio thread (or while the deck does not
// render); addListener while the deck is built.
class CueBehaveDispatcher : public BehaveDispatcher<DjPlayerCore, CueBehavior, DummyCueBehavior>,
                            public CuePoint::BufferStatusListener
{
public:
    using Beats = Fraction<unsigned short>;

    struct CueExInfo
    {
        bool ignoreQuantize = false;
        Beats loopBeats { 0, 1 };
    };

    // Runs at the next warp of the play head so that a loop keeps running
    // after a jump (the loop behaviour sets its warp pair again).
    class ReloopTaskOnWarped : public AudioPlayerCore::InternalAsyncTask
    {
    public:
        ReloopTaskOnWarped (DjPlayerCore& core, CueBehaveDispatcher& d) noexcept : InternalAsyncTask (&core, true), dispatcher (d) {}
        void execute() override { dispatcher.refBehavior().setWarpPointsIfLooping(); }

    private:
        CueBehaveDispatcher& dispatcher;
    };

    explicit CueBehaveDispatcher (DjPlayerCore& core);
    ~CueBehaveDispatcher() override;

    void onBehaviorChanged (CueBehavior* behavior) override;
    void onCueBufferStatusChanged (const CuePoint& point) override;

    CueState& getCueState() noexcept { return *cueState; }
    // The copy of the cue points other threads read.
    const PublishedCueState& getPublishedCues() const noexcept { return publishedCues; }
    // Brings that copy in step (audio thread: after every block, and before
    // each deck notification leaves for the message thread, so a listener
    // reads what it was told about). Held back while a track's cues are
    // being reset.
    void publishCues() noexcept;
    // The copy for a command on any thread: given on the audio thread (the
    // copy's writer) the copy first catches up with the cue state, so a
    // command sees what the commands before it in the same block did.
    void readPublishedCues (PublishedCueState::Snapshot& out);
    // How many times a track's cues were installed or cleared (audio thread).
    std::uint32_t getCueResetCount() const noexcept { return cueResets; }
    ReloopTaskOnWarped* getReloopTaskOnWarped() noexcept { return reloopTask.get(); }

    void addListener (ICueBehaveListener* listener);
    void notifyToCueBehaveListeners (void (ICueBehaveListener::*operation)());

    // Requests (any thread) and their audio-thread work.
    // False when the request buffer was full.
    bool reqSetCurrentCue (IControlClient* client, int in, int out, bool moveToCue, bool startLoop, CueExInfo info);
    void doSetCurrentCue (IControlClient* client, int in, int out, bool moveToCue, bool startLoop, CueExInfo info);
    bool reqBackToCurrentCue (IControlClient* client, bool keepPlaying, bool keepLoop);
    void reqExitBackCueState (IControlClient* client, bool notify, bool clearSamplerNo);
    void doExitBackCueState (IControlClient* client, bool notify, bool clearSamplerNo);
    void reqResetCueInfo (IControlClient* client, const CuePointInfoList* list, bool resetAll, bool ensureBuffers);
    void doResetCueInfo (IControlClient* client, const CuePointInfoList* list, bool resetAll, bool ensureBuffers,
                         IStereoAudioSource* source);
    // Hot cues. A record request (erase: delete) is dropped while a hot cue
    // is held in hot-cue-sampler mode. With slip and sync off a launch goes
    // straight to the behaviour (loop true, offset 0) and a stop returns the
    // held sampler hot cue to its point.
    void reqHotCueRec (IControlClient* client, int number, bool erase);
    void reqHotCueRecAt (IControlClient* client, int number, int in, int out, Beats beats);
    void doHotCueRec (IControlClient* client, int number, bool erase, int in, int out, Beats beats);
    void reqHotCueLaunch (IControlClient* client, int number, int key);
    void reqHotCueSamplerStop (IControlClient* client, int number, bool returnToCue);
    // Manual loops. With slip and sync off reloop and loop cut go straight to
    // the behaviour (offset 0) and the exit leaves the loop at once.
    void reqReloop (IControlClient* client, int offset);
    bool reqExitLoop (IControlClient* client, bool notify);
    // Nothing without a live source and a running loop.
    void reqLoopCut (IControlClient* client, Beats ratio, bool jump, int offset);
    // Moves the running loop by `count` loop lengths, kept inside the track,
    // and restarts it at its new in point.
    void reqLoopMove (IControlClient* client, int count, int extra);
    void doLoopMove (IControlClient* client, int count);
    // Loop adjustment: the shifts and the length travel through the pending
    // members, so adjustments made before the audio thread takes them are
    // applied as one.
    void addPendingLoopShift (bool inPoint, int samples) noexcept;
    void setPendingLoopLength (float beats) noexcept;
    void reqAdjustLoopPoint (IControlClient* client, bool inPoint);
    void reqAdjustLoopLength (IControlClient* client);
    void doAdjustLoopPoint (IControlClient* client, bool inPoint);
    // Beat loops. With slip and sync off they go straight to the behaviour.
    // False when the request buffer was full.
    bool reqAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset, bool fromCue);
    bool reqSlipBeatLoop (IControlClient* client, Beats beats, bool jump, int offset);
    // The registry is built here, on the calling thread; the audio thread
    // only swaps it in (the one it replaces is destroyed away from it). An
    // empty list is refused (check message) and leaves the registry as it is.
    bool reqRegistValidAutoLoopBeats (IControlClient* client, const std::vector<Beats>& lengths);
    void doRegistValidAutoLoopBeats (IControlClient* client, const AutoLoopBeatsRegistryPtr& registry);
    // Forgets every remembered beat length (the grid they were measured on
    // was edited); a running loop goes on as a plain loop.
    bool reqClearAutoBeatLoopInfo (IControlClient* client);
    void doClearAutoBeatLoopInfo (IControlClient* client);
    // Jumps to the running loop's in point; never while the deck stands in
    // the back cue state.
    bool reqJumpToLoopIn (IControlClient* client, bool useBehavior);
    void doJumpToLoopIn (IControlClient* client, bool useBehavior);
    // Makes (in, out) the running loop (number: the hot cue it stands for,
    // -1 none).
    bool reqStartLoop (IControlClient* client, int in, int out, int number, bool resetCutRatio, Beats beats,
                       Beats cueBeats);
    void reqCueBufferEnsured (const CuePoint& point);
    void doCueBufferEnsured (int pointNumber);

private:
    CueBufferController controllerA; // the memory cue and every hot cue
    CueBufferController controllerB; // the running loop
    std::unique_ptr<CueState> cueState;
    std::vector<ConfirmablePointer<ICueBehaveListener>> listeners;
    std::unique_ptr<ReloopTaskOnWarped> reloopTask;
    PublishedCueState publishedCues;
    // Audio thread: the resets so far, and whether one is under way.
    std::uint32_t cueResets = 0;
    bool publishingHeld = false;
    // Written by the commands (atomic add, exchange), taken on the audio
    // thread by an exchange with 0; relaxed: each value stands alone.
    std::atomic<int> pendingLoopInShift { 0 };  // samples
    std::atomic<int> pendingLoopOutShift { 0 }; // samples
    std::atomic<float> pendingLoopLength { 0.0f }; // beats
};

} // namespace vqxfrm
