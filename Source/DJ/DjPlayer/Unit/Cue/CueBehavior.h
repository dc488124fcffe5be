#pragma once

#include "CueState.h"

#include <memory>
#include <utility>

#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

namespace vqxfrm
{

class CueBehaveDispatcher;

// The deck's plain cue behaviour: the memory cue, the back cue state and
// the hot cues (launch, hot-cue sampler, record, delete). It holds no cue
// data of its own; it works on the dispatcher's CueState, which the
// dispatcher hands it when it is installed. It also runs the manual loops,
// the auto beat loops (a loop whose length is a number of beats measured
// from its in point) and the slip beat loops (a beat loop started on the
// quarter-beat grid next to the play head; with slip off it is a plain beat
// loop).
//
// It issues core requests as its own client ("CueBehavior").
//
// Threads: the audio thread (reached through the dispatcher's requests).
class CueBehavior : public DjPlayerCore::Behavior, public IControlClient
{
public:
    using Beats = Fraction<unsigned short>;

    // A key argument that leaves the key as it is.
    static constexpr int kNoKeyChange = 2147483647;

    // Starts a hot loop when the play head warps to it (a launch whose jump
    // the core placed as a warp from the current position).
    class LoopTaskOnWarped : public AudioPlayerCore::InternalAsyncTask
    {
    public:
        LoopTaskOnWarped (DjPlayerCore& core, CueBehavior& b) noexcept : InternalAsyncTask (&core, true), behavior (b) {}
        void load (IControlClient* c, int in, int out, int n, bool reset) noexcept
        {
            armed = true;
            client = c;
            inPoint = in;
            outPoint = out;
            number = n;
            resetCutRatio = reset;
        }
        // A cancelled launch leaves the task installed but disarmed: the
        // warp it waits for then starts nothing.
        void disarm() noexcept { armed = false; }
        void execute() override
        {
            if (std::exchange (armed, false))
                behavior.startLoop (client, inPoint, outPoint, number, resetCutRatio, Beats (0, 1), Beats (0, 1));
        }

    private:
        CueBehavior& behavior;
        IControlClient* client = nullptr;
        int inPoint = -1, outPoint = -1, number = -1;
        bool resetCutRatio = true;
        bool armed = false;
    };

    // Applies a quantised hot-cue launch when the play head warps onto the
    // hot cue: shifts the key when asked and reports the launch.
    class CueWithKeyShiftTaskOnWarped : public AudioPlayerCore::InternalAsyncTask
    {
    public:
        CueWithKeyShiftTaskOnWarped (DjPlayerCore& core, CueBehavior& b) noexcept : InternalAsyncTask (&core, true), behavior (b) {}
        void load (IControlClient* c, int n, int key) noexcept
        {
            armed = true;
            client = c;
            number = n;
            keyShift = key;
        }
        void disarm() noexcept { armed = false; }
        void execute() override;

    protected:
        // The launch's own work before the key shift (a hot loop starts).
        virtual void onLanded() {}

        CueBehavior& behavior;
        IControlClient* client = nullptr;
        int number = -1;
        int keyShift = kNoKeyChange;
        bool armed = false;
    };

    // The same for a hot loop: the loop starts when the play head lands.
    class LoopWithKeyShiftTaskOnWarped : public CueWithKeyShiftTaskOnWarped
    {
    public:
        using CueWithKeyShiftTaskOnWarped::CueWithKeyShiftTaskOnWarped;
        void loadLoop (IControlClient* c, int in, int out, int n, int key) noexcept
        {
            load (c, n, key);
            inPoint = in;
            outPoint = out;
        }

    protected:
        void onLanded() override;

    private:
        int inPoint = -1, outPoint = -1;
    };

    // Ends the hot-cue sampler hold when the play head has arrived back at
    // the held point.
    class HotCueStandbyTaskOnPlayPositionJumped : public AudioPlayerCore::InternalAsyncTask
    {
    public:
        HotCueStandbyTaskOnPlayPositionJumped (DjPlayerCore& core, CueBehavior& b) noexcept
            : InternalAsyncTask (&core, true), behavior (b)
        {
        }
        void execute() override;

    private:
        CueBehavior& behavior;
    };

    explicit CueBehavior (DjPlayerCore& core);
    ~CueBehavior() override;

    const char* getClientName() const override { return "CueBehavior"; }

    virtual bool isQuantized() const { return false; }
    virtual bool isQuantizeTarget (int /*operationKind*/) const { return false; }
    virtual double quantizePositionMs (double ms) const { return ms; }

    // Sets the memory cue (in point, out point or both).
    virtual void doSetCurrentCue (IControlClient* client, int in, int out, bool moveToCue, bool startLoop,
                                  bool keepLoopBeats, bool fadeJump);
    // Jumps to the running loop's in point (reverse: its last sample).
    virtual void doJumpToLoopIn (IControlClient* client, bool flag);
    virtual void doReloop (IControlClient* client, int offset);
    virtual void doLoop (IControlClient* client, const CuePoint& point, bool playIfStandby, int offset, bool jumpNow,
                         bool moved, bool fadeJump, Beats beats);
    virtual void doLoopCut (IControlClient* client, Beats ratio, bool jump, int offset);
    virtual int doHotCueLaunch (IControlClient* client, int number, int key, bool flag, int offset);
    virtual void doHotCueRec (IControlClient* client, int number, bool erase, int in, int out, Beats beats);
    // Ends a hot cue held in hot-cue-sampler mode (returnToCue: back to its
    // point, stopped).
    void doHotCueSamplerStop (IControlClient* client, int number, bool returnToCue);
    // Makes (in, out) the running loop; n is the hot cue it comes from (-1:
    // none).
    void startLoop (IControlClient* client, int in, int out, int n, bool resetCutRatio, Beats beats, Beats cueBeats);
    // Starts a loop of `beats` (at the play position, or at the memory cue
    // when fromCue), or gives the running loop that length (its in point
    // stays); jump: the play head goes to the in point + offset.
    virtual void doAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset, bool fromCue);
    // A beat loop from the quarter beat next to the play head (or the running
    // loop with a new length); a new end behind the play head keeps the play
    // head's phase. A length not registered runs as a plain loop.
    virtual void doSlipBeatLoop (IControlClient* client, Beats beats, bool jump, int offset);
    // The sample `beats` beats after `sample` at the tempo of the beat that
    // holds it, at most the track's last sample; -1 on failure.
    virtual int getSamplePosBeyondBeats (const IFormattedBeatGrid* grid, int sample, Beats beats) const;
    // Samples of the shortest loop at the core's output rate.
    virtual int getMinimumLoopLength() const;
    // Keeps the running loop's warp pair in place (after a jump).
    virtual void setWarpPointsIfLooping();
    // Whether `ratio` applied to `loop` gives a loop longer than the minimum
    // (a cut) or one that still fits the track (a double).
    virtual bool isValidLoopCutRatio (const CuePoint& loop, Beats ratio) const;
    // (in, out) of `loop` scaled by `ratio`; the in point stays.
    struct LoopPoints
    {
        int in = -1;
        int out = -1;
    };
    virtual LoopPoints applyLoopCut (const CuePoint& loop, Beats ratio) const;
    // Leaves the running loop (notify: the cue-behave listeners hear it).
    void doExitLoop (IControlClient* client, bool notify);
    void setReloopTaskOnWarped();
    // Gives the running hot loop (or a loop of beats) new points.
    void adjustHotLoopPoint (IControlClient* client, int in, int out);

    // a x b of two beat lengths or ratios, multiplied in 32 bits and
    // reduced; false when the reduced result does not fit 16 bits.
    static bool multiplyBeats (Beats a, Beats b, Beats& result) noexcept;

    // Parks the deck on its memory cue (keepPlaying: plays on from it).
    void doBackToCurrentCue (IControlClient* client, bool keepPlaying, bool keepLoop);
    void setBackCueState (bool on);
    void cancelHotCueStartIfOutputWaiting();
    // Leaves a running auto beat loop (its points and beat lengths;
    // clearHotLoopInfo also forgets the last hot loop). The warp pair is the
    // caller's. True when an auto beat loop was running.
    bool exitAutoBeatLoop (bool clearHotLoopInfo);

    // Set by the dispatcher when it installs this behaviour.
    void attach (CueState* state, CueBehaveDispatcher* dispatcherIn) noexcept
    {
        cueState = state;
        dispatcher = dispatcherIn;
    }

protected:
    // The loaded source when it is live, else null.
    IStereoAudioSource* liveSource() const;
    void notifyDeckLoopStateChanged (IControlClient* client);
    // A fade move: true when the core placed the jump as a warp from the
    // play head (the loop's own warp pair must wait for that warp).
    bool fadeMove (IControlClient* client, int position, bool play);
    // Source samples the play head advances in one block at the present speed.
    int blockInputCount() const;
    // The jump of a resized auto beat loop: the warp pair follows the jump
    // when the core made it through a warp, else it is set here.
    void jumpIntoResizedLoop (IControlClient* client, int target, bool play, bool standby);

    CueState* cueState = nullptr;
    CueBehaveDispatcher* dispatcher = nullptr;
    std::unique_ptr<LoopTaskOnWarped> loopTaskOnWarped;
    std::unique_ptr<LoopWithKeyShiftTaskOnWarped> loopWithKeyShiftTask;
    std::unique_ptr<CueWithKeyShiftTaskOnWarped> cueWithKeyShiftTask;
    std::unique_ptr<HotCueStandbyTaskOnPlayPositionJumped> hotCueStandbyTask;
};

// What the dispatcher answers with while no live behaviour is installed:
// every operation changes nothing; those that act report a check message.
class DummyCueBehavior : public CueBehavior
{
public:
    using CueBehavior::CueBehavior;

    void doSetCurrentCue (IControlClient*, int, int, bool, bool, bool, bool) override;
    void doLoop (IControlClient*, const CuePoint&, bool, int, bool, bool, bool, Beats) override;
    void doLoopCut (IControlClient*, Beats, bool, int) override;
    int doHotCueLaunch (IControlClient*, int, int, bool, int) override;
    void doHotCueRec (IControlClient*, int, bool, int, int, Beats) override;
    void doAutoBeatLoop (IControlClient*, Beats, bool, int, bool) override;
    void doSlipBeatLoop (IControlClient*, Beats, bool, int) override;
};

} // namespace vqxfrm
