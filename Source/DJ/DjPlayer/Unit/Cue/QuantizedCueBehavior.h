#pragma once

#include "CueBehavior.h"

namespace vqxfrm
{

class DjPlayerQuantizePolicy;

// The cue behaviour the dispatcher installs while the deck's quantise
// setting is on: cue, loop, loop cut, hot cue and record actions land on
// the beat grid. In wait mode the deck plays on and jumps when the play head
// reaches the next grid point in phase with the target; in move mode it
// jumps at once to the point of the target with the play head's phase.
// Decisions look one block ahead (the play position plus the samples one
// block advances). Without a grid, on a deck that does not play normally, or
// with the action's quantise entry off, each action is the plain one.
//
// Quantise entries: 0 the memory cue, 1 hot cues, 2 loops.
//
// Threads: the audio thread, like the plain behaviour.
class QuantizedCueBehavior : public CueBehavior
{
public:
    using CueBehavior::CueBehavior;

    bool isQuantized() const override { return true; }
    bool isQuantizeTarget (int kind) const override;
    double quantizePositionMs (double ms) const override;

    void doSetCurrentCue (IControlClient* client, int in, int out, bool moveToCue, bool startLoop, bool keepLoopBeats,
                          bool fadeJump) override;
    void doJumpToLoopIn (IControlClient* client, bool flag) override;
    void doReloop (IControlClient* client, int offset) override;
    void doLoop (IControlClient* client, const CuePoint& point, bool playIfStandby, int offset, bool jumpNow, bool moved,
                 bool fadeJump, Beats beats) override;
    void doLoopCut (IControlClient* client, Beats ratio, bool jump, int offset) override;
    int doHotCueLaunch (IControlClient* client, int number, int key, bool withLoopLength, int offset) override;
    void doHotCueRec (IControlClient* client, int number, bool erase, int in, int out, Beats beats) override;
    // A beat loop placed on the grid: a new loop starts at the memory cue
    // (fromCue) or at the play position quantised by the memory cue's entry;
    // a running loop keeps its in point and gets the new length. A new end
    // behind the play head is entered at the play head's phase, at the next
    // grid point in wait mode or within the next block in move mode.
    void doAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset, bool fromCue) override;
    int getSamplePosBeyondBeats (const IFormattedBeatGrid* grid, int sample, Beats beats) const override;

    // The jump onto `cue` (its in and out points) that keeps the deck on the
    // grid: waiting (wait) or moving at once. hotCue: the hot cue launched
    // (-1 none); asLoop: a loop cue starts looping when the deck lands.
    void moveToCueAndPlay (IControlClient* client, int in, int out, int limit, bool wait, Beats step, int hotCue,
                           bool asLoop, int keyShift);

private:
    // The two halves of doAutoBeatLoop: lengths below one beat and the rest.
    void doShortAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset, bool fromCue,
                              bool loopRunning);
    void doLongAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset, bool fromCue,
                             bool loopRunning);
    // Gives the running loop (or a new loop) the length `beats` and keeps the
    // beat lengths in step; false when the play head stands at the track's
    // end in its direction and no loop runs (nothing changed).
    bool placeAutoBeatLoop (Beats beats, const IFormattedBeatGrid& grid, bool fromCue);
    // The running loop's new end lies behind the look-ahead position: the
    // play head enters the loop at its phase on the lattice of `step` beats
    // counted from the loop's in point (waitKind: the output-wait kind a
    // waited wrap sets).
    void enterShortenedLoop (IControlClient* client, Beats step, int waitKind, const IFormattedBeatGrid& grid);
    // The loop keeps the play head where it is: its own warp pair, and play
    // from cue standby when the start mode asks for it.
    void keepPlayHeadInLoop (IControlClient* client, int offset);
    void moveToCueAndPlayWithWait (IControlClient* client, int in, int out, int limit, Beats step, int hotCue,
                                   bool asLoop, int keyShift, const IFormattedBeatGrid& grid);
    void moveToCueAndPlayWithMove (IControlClient* client, int in, int out, Beats step, int hotCue, bool asLoop,
                                   int keyShift, const IFormattedBeatGrid& grid);
    // Shifts the key when asked; true when it changed.
    bool applyKeyShift (IControlClient* client, int keyShift);
    void disarmOwnTasks() noexcept;
    // The quantised sample of `sample` by entry 0 (the memory cue's grid).
    int quantizeSample (int sample, const IFormattedBeatGrid& grid) const;
    // Entry `kind`'s offset in beats (half a step in move mode).
    double entryOffset (int kind) const;
    DjPlayerQuantizePolicy* livePolicy() const;
};

} // namespace vqxfrm
