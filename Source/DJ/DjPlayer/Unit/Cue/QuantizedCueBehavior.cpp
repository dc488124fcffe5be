/*
 * Aligns cue points, hot cue launches and loops to the track's beat grid. Requests that can't be
 * quantized, for example because the target is switched off or the grid has no beats, go to the
 * CueBehavior method of the same name. The others update the shared cueState, work out a place in
 * phase with the cue, and then either wait for the play head to reach it or jump at the end of the
 * coming block. Such a jump is a warp point pair given to core, often with a task for the moment
 * of the warp. Tasks of an earlier request are disarmed before a new launch sets its pair.
 */
#include "QuantizedCueBehavior.h"

#include "CueBehaveDispatcher.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"
#include "Source/DJ/DjPlayer/Unit/Core/ExactBeatPosition.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
// Indexes into the policy's targetUnits, margins and targetEnables, so the values must keep to the
// order of those arrays.
constexpr int kEntryCue = 0;
constexpr int kEntryHotCue = 1;
constexpr int kEntryLoop = 2;

// A zero denominator counts as one beat instead of dividing by zero.
double quantizeBeatsOf (Fraction<unsigned short> step) noexcept
{
    return step.denominator == 0 ? 1.0 : static_cast<double> (step.numerator) / step.denominator;
}

// Half a step, computed on the fraction as the grid does.
double quantizeHalfStepOf (Fraction<unsigned short> step) noexcept
{
    // An even numerator is halved, so 4/1 gives 2.0; otherwise the denominator is doubled, so 1/2
    // gives 1/4 = 0.25.
    if (step.numerator > 1 && step.numerator % 2 == 0)
        return step.denominator == 0 ? 1.0 : static_cast<double> (step.numerator / 2) / step.denominator;
    // Held in 16 bits, so a denominator of 32768 wraps to 0. The next line turns that, like a
    // denominator of 0, into one beat.
    const auto doubled = static_cast<unsigned short> (step.denominator * 2);
    return doubled == 0 ? 1.0 : static_cast<double> (step.numerator) / doubled;
}

// Compares the parts, not the value: 1/2 and 2/4 count as different.
bool sameQuantizeBeats (Fraction<unsigned short> a, Fraction<unsigned short> b) noexcept
{
    return a.numerator == b.numerator && a.denominator == b.denominator;
}
} // namespace

// Null when the policy is gone. Several methods use the result unchecked, relying on an
// isQuantizeTarget call that came before and was true only with a live policy.
DjPlayerQuantizePolicy* QuantizedCueBehavior::livePolicy() const
{
    auto* policy = core.getQuantizePolicy();
    return ExistenceConfirmable::confirm (policy) ? policy : nullptr;
}

bool QuantizedCueBehavior::isQuantizeTarget (int kind) const
{
    auto* policy = livePolicy();
    return policy != nullptr && kind >= 0 && kind < 4 && policy->quantizeOn
           && policy->targetEnables[static_cast<std::size_t> (kind)];
}

// Outside wait mode the stored margin is ignored and 0.5 is used in its place. Without a policy
// the result is 0.5 itself, not passed through getMarginBeats.
double QuantizedCueBehavior::entryOffset (int kind) const
{
    auto* policy = livePolicy();
    if (policy == nullptr)
        return 0.5;
    const auto k = static_cast<std::size_t> (kind);
    return policy->getMarginBeats (policy->targetUnits[k].load(), policy->waitMode ? policy->margins[k].load() : 0.5);
}

// Called before a new entry into a loop or cue, so that a loop start or key change prepared by an
// earlier request doesn't stay armed for the new warp.
void QuantizedCueBehavior::disarmOwnTasks() noexcept
{
    loopTaskOnWarped->disarm();
    loopWithKeyShiftTask->disarm();
    cueWithKeyShiftTask->disarm();
}

// True only when a shift was really requested and accepted. Callers pass this on as 1 or 0 to
// notifyHotCueLaunched, so asking for the key already set is reported as no change.
bool QuantizedCueBehavior::applyKeyShift (IControlClient* client, int keyShift)
{
    if (keyShift == kNoKeyChange || keyShift == playerState.keyShift.load (std::memory_order_relaxed))
        return false;
    auto* stretch = core.getStretchBehavior();
    return ExistenceConfirmable::confirm (stretch) && stretch->reqShiftPlayKeySemitone (client, keyShift, true);
}

//==============================================================================
int QuantizedCueBehavior::quantizeSample (int sample, const IFormattedBeatGrid& grid) const
{
    // Used without a null check, so callers must have seen isQuantizeTarget (kEntryCue) succeed,
    // and the grid must have beats because grid[0] is read below.
    auto* policy = livePolicy();
    const auto step = policy->targetUnits[kEntryCue].load();
    double offset = entryOffset (kEntryCue);
    // Backwards, the margin is measured from the other end of the step: with a step of 1 beat,
    // 0.25 becomes 0.75.
    if (playerState.isReverse())
        offset = quantizeBeatsOf (step) - offset;
    // Before the first beat the first beat; past the grid the sample itself.
    if (sample < grid.getLastBeatSample() || grid.size() < 2)
    {
        // A grid with a single beat takes this branch wherever the sample lies, even after that
        // beat.
        const double ms = UnitOfTime::samplesToMs (sample);
        if (ms < grid[0].timeMs)
            return UnitOfTime::floorToSample (UnitOfTime::getSamplesPerMs() * grid[0].timeMs);
        return grid.goodPlaceSample (sample, step, false, offset, 0.0);
    }
    return sample;
}

double QuantizedCueBehavior::quantizePositionMs (double ms) const
{
    if (! isQuantizeTarget (kEntryCue))
        return ms;
    const auto grid = playerState.getFormattedBeatGrid();
    if (grid.get() == nullptr || ! grid->hasBeats())
        return ms;
    // Floor rather than a bare cast, which would round negative times up: -0.5 samples becomes -1,
    // not 0.
    const int sample = static_cast<int> (std::floor (ms * UnitOfTime::getSamplesPerMs()));
    return UnitOfTime::samplesToMs (quantizeSample (sample, *grid));
}

// Returns -1 for a missing grid. placeAutoBeatLoop treats a result at or before the in point as a
// refusal, so the error value needs no case of its own there.
int QuantizedCueBehavior::getSamplePosBeyondBeats (const IFormattedBeatGrid* grid, int sample, Beats beats) const
{
    if (grid == nullptr || ! ExistenceConfirmable::confirm (grid))
    {
        VQX_CHECK_FAILED ("getSamplePosBeyondBeats");
        return -1;
    }
    // Counted along the grid's own beats, not at the start beat's tempo.
    const int at = grid->getSamplePosBeyondBeats (sample, beats, true, true);
    // A loop that would run past the track ends on its last sample: in a track of 1000 samples,
    // 1200 becomes 999.
    return std::min (at, playerState.getTotalLengthInSample() - 1);
}

//==============================================================================
void QuantizedCueBehavior::doSetCurrentCue (IControlClient* client, int in, int out, bool moveToCue, bool startLoop,
                                            bool keepLoopBeats, bool fadeJump)
{
    // Below, in and out are snapped first, then the base method stores them, and only then are the
    // recognised beat length and the play head brought into line.
    if (! isQuantizeTarget (kEntryCue))
    {
        CueBehavior::doSetCurrentCue (client, in, out, moveToCue, startLoop, keepLoopBeats, fadeJump);
        return;
    }
    auto* source = liveSource();
    const auto grid = playerState.getFormattedBeatGrid();
    const bool hasGrid = grid.get() != nullptr && grid->hasBeats() && source != nullptr;
    const int length = playerState.getTotalLengthInSample();
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    bool follow = false;
    Beats remembered (0, 1);

    if (hasGrid && in >= 0)
    {
        auto* stretch = core.getStretchBehavior();
        const bool scratched = ExistenceConfirmable::confirm (stretch) && stretch->isScratching();
        // Decided on the in point as requested, before it is snapped. A deck that is stopped or
        // being scratched has its play head taken along to the snapped cue at the end; a deck that
        // plays on normally doesn't.
        follow = in != position && (! playerState.playing.load (std::memory_order_relaxed) || scratched);
        in = std::clamp (quantizeSample (in, *grid), 0, std::max (0, length - 2));
    }
    if (out >= 0)
    {
        if (! ExistenceConfirmable::confirm (cueState))
        {
            VQX_CHECK_FAILED ("doSetCurrentCue");
            return;
        }
        // A negative in means that only the out point is being set, so it is measured from the
        // stored cue. Without a stored cue, or with an out point before it, the whole request is
        // dropped.
        const int reference = in >= 0 ? in : cueState->currentCue.getInPoint();
        if (reference < 0 || reference > out)
            return;
        if (hasGrid)
        {
            double distance = 0.0;
            out = grid->relativelyQuantizedPosSample (reference, out, &distance, 0, false,
                                                      livePolicy()->targetUnits[kEntryCue].load(), 0.0);
            // Out may reach length - 1 while in stops at length - 2, which leaves a sample between
            // them at the very end: 998 and 999 in a track of 1000 samples.
            out = std::clamp (out, 0, std::max (0, length - 1));
            // When only the out point was set, a loop whose length matches one of the auto loop
            // lengths is taken for an auto beat loop. The tolerance absorbs rounding to samples:
            // 4.000003 beats counts as 4/1.
            const double beats = exactBeatPosition (*grid, out, 0) - exactBeatPosition (*grid, reference, 0);
            if (in < 0 && beats != 0.0 && cueState->validAutoLoopBeats.get() != nullptr)
                for (const auto& entry : cueState->validAutoLoopBeats->getLengths())
                    if (std::abs (quantizeBeatsOf (entry) - beats) < 1e-5)
                    {
                        remembered = entry;
                        break;
                    }
        }
    }

    CueBehavior::doSetCurrentCue (client, in, out, moveToCue, startLoop, keepLoopBeats, fadeJump);
    // Written after the base call, so the matched length stands whatever that call does to these
    // fields. A numerator of 0 means that no length matched.
    if (remembered.numerator != 0 && ! keepLoopBeats && ExistenceConfirmable::confirm (cueState))
    {
        cueState->autoBeatLoop = true;
        cueState->loopBeatsOfLoop = cueState->loopBeatsOfCue = remembered;
    }
    // Here in is the snapped position. The play head moves only after the cue is stored, and the
    // deck keeps playing or standing as it was.
    if (follow)
        core.doMovePlayingPos (client, in, playerState.playing.load (std::memory_order_relaxed));
}

//==============================================================================
void QuantizedCueBehavior::moveToCueAndPlay (IControlClient* client, int in, int out, int limit, bool wait, Beats step,
                                             int hotCue, bool asLoop, int keyShift)
{
    const auto grid = playerState.getFormattedBeatGrid();
    auto* waitState = playerState.getOutputWaitState();
    if (! ExistenceConfirmable::confirm (waitState) || grid.get() == nullptr || ! grid->hasBeats())
    {
        VQX_CHECK_FAILED ("moveToCueAndPlay");
        return;
    }
    if (wait)
        moveToCueAndPlayWithWait (client, in, out, limit, step, hotCue, asLoop, keyShift, *grid);
    else
        moveToCueAndPlayWithMove (client, in, out, step, hotCue, asLoop, keyShift, *grid);
    setBackCueState (false);
    auto* policy = livePolicy();
    // Listeners hear of the jump only when the entry step isn't one whole beat: 1/2 or 4/1 is
    // reported, 1/1 isn't. A missing policy counts as 1/1 and so stays silent.
    const auto entryStep =
        policy != nullptr ? policy->targetUnits[asLoop ? kEntryLoop : kEntryHotCue].load() : Beats (1, 1);
    if (entryStep.numerator != entryStep.denominator && ExistenceConfirmable::confirm (dispatcher))
        dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onJumpedByCue);
}

// Lets the deck play on to a place in phase with the cue and warps from there to it. If that place
// falls before the end of the coming block, the warp is set at the block's end and the destination
// is shifted to fit the phase there.
void QuantizedCueBehavior::moveToCueAndPlayWithWait (IControlClient* client, int in, int out, int limit, Beats step,
                                                     int hotCue, bool asLoop, int keyShift, const IFormattedBeatGrid& grid)
{
    const bool reverse = playerState.isReverse();
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const bool loopCue = in >= 0 && in < out;
    // With the play head already inside the loop to be entered, the wait must not outlast that
    // loop's own end. A limit of -1 or beyond out becomes out; an earlier limit stays.
    if (asLoop && ! reverse && position >= in && position < out && ! (limit >= 0 && limit <= out))
        limit = out;

    // The cue's phase: 0 on a beat, else its place in its beat.
    double phase = exactBeatPosition (grid, in, -1);
    // Beat times are in milliseconds and cues in samples, so a cue set on a beat can come out
    // slightly off it. If the beat's floored sample is the cue itself, the phase is forced to
    // exactly 0.
    if (const int nearest = exactBeatIndex (grid, in, 0.5);
        nearest >= 0 && UnitOfTime::floorToSample (UnitOfTime::getSamplesPerMs() * grid[nearest].timeMs) == in)
        phase = 0.0;
    // The end of the coming block in the direction of play, taken as the earliest place for a
    // warp. From 10000 with a block of 512 this is 10512 forwards and 9488 backwards.
    const int ahead = reverse ? position - blockInputCount() : position + blockInputCount();
    const double offset = reverse ? quantizeBeatsOf (step) : 0.0;
    const int target = grid.goodPlaceSample (ahead, step, true, offset, phase);

    int destination = in;
    // The place found has already gone by at the block's end, so going to the cue itself would
    // lose the phase. The destination is found anew for the position ahead, relative to the cue.
    if (reverse ? target >= ahead : target < ahead)
    {
        double distance = 0.0;
        destination = grid.relativelyQuantizedPosSample (ahead, in, &distance, 0, false, Beats (1, 1), 0.0);
    }
    int waitAt = reverse ? std::min (target, ahead) : std::max (target, ahead);
    // The limit is an edge of a loop, which the play head would not play past. With a limit of
    // 20000, a forward wait until 22050 is cut to 20000.
    if (limit >= 0 && (reverse ? limit > waitAt : limit < waitAt))
        waitAt = limit;

    disarmOwnTasks();
    // Playback reaches the destination by itself, so there is nothing to warp. With no warp to
    // hang a task on, the loop start and the key change are done right here.
    if (waitAt == destination)
    {
        if (asLoop && loopCue)
            startLoop (client, in, out, hotCue, true, Beats (0, 1), Beats (0, 1));
        const bool keyChanged = applyKeyShift (client, keyShift);
        core.notifyHotCueLaunched (client, hotCue, keyChanged ? 1 : 0);
        return;
    }

    // A range that isn't a valid loop is treated as a plain cue even when asLoop is set. In both
    // cases the key shift travels in the task and isn't applied now, since the deck still plays
    // its old material until the warp.
    playerState.getOutputWaitState()->setPendingKind (asLoop && loopCue ? 2 : 1);
    core.doSetWarpPointPair (client, waitAt, destination, true, true);
    if (asLoop && loopCue)
    {
        loopWithKeyShiftTask->loadLoop (client, in, out, hotCue, keyShift);
        core.setTaskOnWarped (loopWithKeyShiftTask.get());
    }
    else
    {
        cueWithKeyShiftTask->load (client, hotCue, keyShift);
        core.setTaskOnWarped (cueWithKeyShiftTask.get());
    }
}

// Jumps at the end of the coming block, without waiting, to the place near the cue that keeps the
// play head's phase within the step.
void QuantizedCueBehavior::moveToCueAndPlayWithMove (IControlClient* client, int in, int out, Beats step, int hotCue,
                                                     bool asLoop, int keyShift, const IFormattedBeatGrid& grid)
{
    const bool reverse = playerState.isReverse();
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const bool loopCue = in >= 0 && in < out;
    const int ahead = reverse ? position - blockInputCount() : position + blockInputCount();

    const double cuePhase = exactBeatPosition (grid, in, -1);
    const double headPhase = exactBeatPosition (grid, ahead, -1);
    double delta = headPhase - cuePhase;
    // Brings the difference of the two phases into one beat: a head at 0.2 and a cue at 0.7 give
    // -0.5, which becomes 0.5.
    while (delta < 0.0)
        delta += 1.0;
    while (delta > 1.0)
        delta -= 1.0;
    const double stepBeats = quantizeBeatsOf (step);
    // The remainder within one step, moved to the nearer side. With a delta of 0.9 and a step of
    // 1/2, r is first 0.4; that is over the half step of 0.25, so it becomes -0.1 and the jump
    // lands just before the cue.
    double r = delta - stepBeats * std::trunc (delta / stepBeats);
    if (r > quantizeHalfStepOf (step))
        r -= stepBeats;

    int beat = exactBeatIndex (grid, in, 1.0);
    double phase = cuePhase + r;
    // Carries a phase outside one beat into the neighbouring beat: -0.1 becomes 0.9 of the beat
    // before, 1.1 becomes 0.1 of the next. One carry is enough, because r is no more than one beat
    // either way.
    if (phase < 0.0)
    {
        --beat;
        phase += 1.0;
    }
    else if (phase >= 1.0)
    {
        ++beat;
        phase -= 1.0;
    }
    int destination = grid.positionPpqToSample (phase, beat, in);
    // The phase correction can put the destination before the in point or past the out point,
    // where the loop would not hold the play head.
    if (loopCue)
        destination = grid.adjustToBeContainedInLoopRange (destination, step, in, out);

    disarmOwnTasks();
    // A destination less than a millisecond from the play head isn't worth a warp. At 44100 Hz
    // that is 44.1 samples: 44 samples away starts the loop directly, 45 sets a warp.
    const double oneMs = core.getOutputSampleRate() * 0.001;
    if (std::abs (static_cast<double> (destination - position)) < oneMs)
    {
        if (asLoop && loopCue)
            startLoop (client, in, out, hotCue, true, Beats (0, 1), Beats (0, 1));
    }
    else
    {
        // The jump is taken where the play head meets the look-ahead
        // position the destination was found for (the end of the coming
        // block): a jump from where the head stands now would land a block's
        // advance off the play head's phase.
        core.doSetWarpPointPair (client, ahead, destination, true, true);
        if (asLoop && loopCue)
        {
            loopTaskOnWarped->load (client, in, out, hotCue, true);
            core.setTaskOnWarped (loopTaskOnWarped.get());
        }
    }
    // Unlike the waiting entry, the key changes now and not in the task, because the jump is due
    // at the end of the coming block.
    const bool keyChanged = applyKeyShift (client, keyShift);
    core.notifyHotCueLaunched (client, hotCue, keyChanged ? 1 : 0);
}

//==============================================================================
int QuantizedCueBehavior::doHotCueLaunch (IControlClient* client, int number, int key, bool withLoopLength, int offset)
{
    const auto grid = playerState.getFormattedBeatGrid();
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const int length = playerState.getTotalLengthInSample();
    const bool reverse = playerState.isReverse();
    const bool atEnd = reverse ? position < 1 : position >= length - 1;
    const bool held = ExistenceConfirmable::confirm (cueState)
                      && (cueState->hotCueSamplerNo >= 0 || cueState->hotCueLaunchBlocked);
    // Quantizing needs a deck that is playing normally and has track left in its direction; in the
    // remaining cases the base launch takes over.
    if (grid.get() == nullptr || ! grid->hasBeats() || ! playerState.isPlayingNormaly() || atEnd || held)
        return CueBehavior::doHotCueLaunch (client, number, key, withLoopLength, offset);

    if (! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("doHotCueLaunch");
        return 0;
    }
    auto& cs = *cueState;
    if (number < 0 || number >= cs.hotCues.size())
        return 0;
    auto& point = cs.hotCues.getCuePoint (number);
    const Beats beats = cs.hotCues.getLoopBeat (number);
    if (point.getInPoint() < 0 || liveSource() == nullptr)
        return 0;
    // A hot cue that holds a loop follows the settings for loops, not those for hot cues, both for
    // the switch and for the step.
    const int kind = point.isValidLoop() ? kEntryLoop : kEntryHotCue;
    if (! isQuantizeTarget (kind))
        return CueBehavior::doHotCueLaunch (client, number, key, withLoopLength, offset);

    // The audio at the cue must be ready before the launch. This is tested before the running loop
    // or the cue state is touched, so a refusal with 0 leaves them as they were.
    point.ensureBuffers();
    if (! point.isInBufferEnsured())
        return 0;

    int limit = -1;
    bool loopStateDue = false;
    if (cs.currentLoop.isValidLoop())
    {
        limit = reverse ? cs.currentLoop.getInPoint() : cs.currentLoop.getOutPoint();
        // Launching the hot cue whose loop already runs, at the same length, keeps that loop and
        // waits no longer than its end. For a different cue or length the running loop is left
        // first; the listeners are told only at the end, once the new state is complete.
        if (! (cs.hotLoopingNo == number && sameQuantizeBeats (cs.hotLoopBeats, beats)))
        {
            doExitLoop (client, false);
            cs.hotLoopingNo = kind == kEntryLoop ? number : -1;
            loopStateDue = true;
            limit = -1; // the loop it was bounded by is gone
        }
    }
    // Later loop cuts are computed from loopOrigin, so it has to follow the launched cue.
    cs.loopOrigin.moveInPointBuffer (point.getInPoint());
    cs.loopOrigin.moveOutPointBuffer (point.getOutPoint());

    auto* policy = livePolicy();
    moveToCueAndPlay (client, point.getInPoint(), point.getOutPoint(), limit, policy->waitMode,
                      policy->targetUnits[static_cast<std::size_t> (kind)].load(), number, kind == kEntryLoop, key);

    // The stored length is kept only for a cue with an out point, when the caller asked for it and
    // a length exists. Otherwise 0/1 marks that there is none.
    const bool keepLength = point.getOutPoint() >= 0 && withLoopLength && beats.numerator != 0;
    cs.hotLoopBeats = keepLength ? beats : Beats (0, 1);
    cs.autoBeatLoop = keepLength;
    if (loopStateDue)
        notifyDeckLoopStateChanged (client);
    return 1;
}

void QuantizedCueBehavior::doHotCueRec (IControlClient* client, int number, bool erase, int in, int out, Beats beats)
{
    const auto grid = playerState.getFormattedBeatGrid();
    // Only a recording at the play head is quantized here. Erasing, or an in point above 0 given
    // by the caller, goes to the base method as it is.
    if (erase || grid.get() == nullptr || ! grid->hasBeats() || in > 0)
    {
        CueBehavior::doHotCueRec (client, number, erase, in, out, beats);
        return;
    }
    if (liveSource() == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("doHotCueRec");
        return;
    }
    if (! isQuantizeTarget (kEntryCue))
    {
        CueBehavior::doHotCueRec (client, number, false, in, out, beats);
        return;
    }
    auto& cs = *cueState;
    // While a loop runs, no points or length are passed on, and the base method does the
    // recording.
    if (cs.currentLoop.isValidLoop())
    {
        CueBehavior::doHotCueRec (client, number, false, -1, -1, Beats (0, 1));
        return;
    }
    if (number < 0 || number >= cs.hotCues.size())
        return;
    const int length = playerState.getTotalLengthInSample();
    const int at = std::clamp (quantizeSample (playerState.playingPos.load (std::memory_order_relaxed), *grid), 0,
                               std::max (0, length - 2));
    auto& point = cs.hotCues.getCuePoint (number);
    // Recording a plain cue again on the same snapped sample changes nothing and sends no notice.
    if (point.getInPoint() == at && point.getOutPoint() < 0)
        return;
    point.moveInPointBuffer (at);
    point.moveOutPointBuffer (-1);
    cs.hotCues.setLoopBeat (number, beats);
    core.notifyHotCueChanged (client, number);
}

//==============================================================================
void QuantizedCueBehavior::doJumpToLoopIn (IControlClient* client, bool flag)
{
    const auto grid = playerState.getFormattedBeatGrid();
    if (grid.get() == nullptr || ! grid->hasBeats() || ! playerState.isPlayingNormaly() || ! isQuantizeTarget (kEntryLoop)
        || ! ExistenceConfirmable::confirm (cueState))
    {
        CueBehavior::doJumpToLoopIn (client, flag);
        return;
    }
    const auto& loop = cueState->currentLoop;
    // The wait may last at most to the edge the play head is heading for: the in point backwards,
    // the out point forwards. Without a running loop, -1 means no bound.
    const int limit = loop.isValidLoop() ? (playerState.isReverse() ? loop.getInPoint() : loop.getOutPoint()) : -1;
    auto* policy = livePolicy();
    moveToCueAndPlay (client, loop.getInPoint(), loop.getOutPoint(), limit, policy->waitMode,
                      policy->targetUnits[kEntryLoop].load(), cueState->hotLoopingNo, true, kNoKeyChange);
}

void QuantizedCueBehavior::doReloop (IControlClient* client, int offset)
{
    if (! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("doReloop");
        return;
    }
    if (! isQuantizeTarget (kEntryLoop))
    {
        CueBehavior::doReloop (client, offset);
        return;
    }
    // The memory cue is passed as the object itself, not as a copy: doLoop compares its address to
    // recognise a reloop and then keeps hotLoopingNo.
    doLoop (client, cueState->currentCue, true, offset, true, livePolicy()->waitMode, true, Beats (0, 1));
}

void QuantizedCueBehavior::doLoop (IControlClient* client, const CuePoint& point, bool playIfStandby, int offset,
                                   bool jumpNow, bool wait, bool fadeJump, Beats beats)
{
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doLoop");
        return;
    }
    const auto grid = playerState.getFormattedBeatGrid();
    if (grid.get() == nullptr || ! grid->hasBeats() || ! jumpNow || ! playerState.isPlayingNormaly())
    {
        CueBehavior::doLoop (client, point, playIfStandby, offset, jumpNow, wait, fadeJump, beats);
        return;
    }
    if (! isQuantizeTarget (kEntryLoop))
    {
        CueBehavior::doLoop (client, point, playIfStandby, offset, true, wait, fadeJump, beats);
        return;
    }
    if (! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("doLoop");
        return;
    }
    auto& cs = *cueState;
    if (liveSource() == nullptr || ! point.isValidLoop())
        return;

    const bool reverse = playerState.isReverse();
    // Read before currentLoop is overwritten below, since the bound belongs to the loop still
    // running. A request with its own beat length gets no bound.
    const int limit = beats.numerator != 0 || ! cs.currentLoop.isValidLoop()
                          ? -1
                          : (reverse ? cs.currentLoop.getInPoint() : cs.currentLoop.getOutPoint());
    // Copied out first, because point can be currentLoop itself, as when doShortAutoBeatLoop
    // calls, and the lines below move that loop's points.
    const int in = point.getInPoint();
    const int out = point.getOutPoint();
    if (&point != &cs.currentCue)
        cs.hotLoopingNo = -1;
    cs.currentLoop.moveInPointBuffer (in);
    cs.currentLoop.moveOutPointBuffer (out);
    cs.loopOrigin.moveInPointBuffer (in);
    cs.loopOrigin.moveOutPointBuffer (out);
    // Cuts are counted from the loop as started, so a new loop begins again at the full 1/1.
    cs.loopCutRatio = Beats (1, 1);
    if (cs.loopBeatsOfCue.numerator != 0)
    {
        cs.autoBeatLoop = true;
        cs.loopBeatsOfLoop = cs.loopBeatsOfCue;
    }

    auto* policy = livePolicy();
    // Without a fade jump or a given length the loop starts around the play head as it runs, with
    // no warp for the entry.
    if (! fadeJump && beats.numerator == 0)
    {
        disarmOwnTasks();
        startLoop (client, in, out, -1, true, Beats (0, 1), Beats (0, 1));
    }
    else
    {
        // A given length serves as the step too, so the entry falls on the loop's own raster
        // instead of the unit set for loops.
        const Beats step = beats.numerator != 0 ? beats : policy->targetUnits[kEntryLoop].load();
        moveToCueAndPlay (client, in, out, limit, wait, step, -1, true, kNoKeyChange);
    }
    dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onEnteredLoop);
    notifyDeckLoopStateChanged (client);
}

//==============================================================================
void QuantizedCueBehavior::doLoopCut (IControlClient* client, Beats ratio, bool jump, int offset)
{
    auto* waitState = playerState.getOutputWaitState();
    if (! ExistenceConfirmable::confirm (&playerState) || ! ExistenceConfirmable::confirm (waitState))
    {
        VQX_CHECK_FAILED ("doLoopCut");
        return;
    }
    if (ratio.numerator == 0 || ratio.denominator == 0 || ratio.numerator == ratio.denominator)
        return;
    const auto grid = playerState.getFormattedBeatGrid();
    const bool autoLoopAlone = ExistenceConfirmable::confirm (cueState) && cueState->autoBeatLoop && cueState->hotLoopingNo < 0;
    // What remains below is shortening a loop in forward play. Lengthening, reverse play and an
    // auto beat loop that belongs to no hot cue are left to the base method.
    if (grid.get() == nullptr || ! grid->hasBeats() || ! playerState.isPlayingNormaly() || autoLoopAlone
        || ! isQuantizeTarget (kEntryLoop) || ratio.numerator >= ratio.denominator || playerState.isReverse())
    {
        CueBehavior::doLoopCut (client, ratio, jump, offset);
        return;
    }
    if (! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("doLoopCut");
        return;
    }
    auto& cs = *cueState;
    if (! cs.currentLoop.isValidLoop() || ! cs.loopOrigin.isValidLoop())
    {
        VQX_CHECK_FAILED ("doLoopCut");
        return;
    }

    Beats cutRatio;
    // The ratio accumulates against the loop as started: halving twice gives 1/4 of loopOrigin.
    // Because each end is computed from the origin, rounding doesn't add up over repeated cuts. A
    // product that can't be formed or isn't valid for this loop leaves everything unchanged.
    if (! multiplyBeats (cs.loopCutRatio, ratio, cutRatio) || ! isValidLoopCutRatio (cs.loopOrigin, cutRatio))
        return;
    const Beats previous = cs.loopCutRatio;
    cs.loopCutRatio = cutRatio;
    // A hot loop's own length shrinks along, so 4/1 cut by 1/2 comes to two beats. If the product
    // fails, the earlier length stays.
    if (cs.hotLoopingNo >= 0)
    {
        Beats beats;
        if (multiplyBeats (cs.hotLoopBeats, ratio, beats))
            cs.hotLoopBeats = beats;
    }
    const int in = cs.currentLoop.getInPoint();
    const int end = applyLoopCut (cs.loopOrigin, cutRatio).out;
    cs.currentLoop.moveOutPointBuffer (end);

    auto* policy = livePolicy();
    const auto step = policy->targetUnits[kEntryLoop].load();
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const int ahead = position + blockInputCount();
    if (ahead < end)
    {
        // The loop simply ends earlier.
        core.doSetWarpPointPair (client, end, in, false, true);
    }
    else if (policy->waitMode)
    {
        // Wrap to the in point at the next point in phase with it, at the
        // latest at the old end.
        double distance = 0.0;
        // currentLoop already has the new end, so the old one is worked out again from the
        // previous ratio.
        const int oldEnd = applyLoopCut (cs.loopOrigin, previous).out;
        const int next = grid->relativelyQuantizedPosSample (in, position, &distance, 0, false, step, 0.5);
        core.doSetWarpPointPair (client, std::min (next, oldEnd), in, true, true);
    }
    else
    {
        // Into the shorter loop at once, at the play head's phase.
        const double loopPhase = exactBeatPosition (*grid, in, -1);
        const int nearest = grid->goodPlaceSample (ahead, step, true, entryOffset (kEntryLoop), loopPhase);
        // Keeps the distance to the phase point. With ahead at 10512, a point at 10400 has been
        // passed by 112, so the jump lands at in + 112. A point at 10600 is still 88 away, so it
        // lands at end - 88 and wraps to the in point on time.
        const int to = nearest < ahead ? in + (ahead - nearest) : end - (nearest - ahead);
        core.doSetWarpPointPair (client, ahead, to, true, true);
    }
    setReloopTaskOnWarped();
    waitState->setPendingKind (3);
    notifyDeckLoopStateChanged (client);
}

//==============================================================================
void QuantizedCueBehavior::doAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset, bool fromCue)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (&playerState)
        || ! ExistenceConfirmable::confirm (dispatcher) || beats.numerator == 0 || beats.denominator == 0)
    {
        VQX_CHECK_FAILED ("doAutoBeatLoop");
        return;
    }
    const auto grid = playerState.getFormattedBeatGrid();
    if (! isQuantizeTarget (kEntryLoop) || grid.get() == nullptr || ! grid->hasBeats())
    {
        CueBehavior::doAutoBeatLoop (client, beats, jump, offset, fromCue);
        return;
    }
    if (liveSource() == nullptr)
        return;

    auto& cs = *cueState;
    // Noted before the loop is placed, because placing makes currentLoop valid and the old state
    // could no longer be told.
    const bool loopRunning = cs.currentLoop.isValidLoop();
    // One whole beat, 1/1, already counts as long.
    if (beats.numerator >= beats.denominator)
    {
        doLongAutoBeatLoop (client, beats, jump, offset, fromCue, loopRunning);
        // Sent here only for long loops, because a new short loop is entered through doLoop, which
        // sends onEnteredLoop itself.
        if (! loopRunning && cs.currentLoop.isValidLoop())
            dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onEnteredLoop);
    }
    else
    {
        doShortAutoBeatLoop (client, beats, jump, offset, fromCue, loopRunning);
    }

    // A request that ends without a loop leaves no instant slip loop behind.
    if (! cs.currentLoop.isValidLoop())
        if (auto* slip = core.getSlipBehavior(); ExistenceConfirmable::confirm (slip))
            slip->setSlipMode (false, SlipBehavior::Loop);
    if (! loopRunning)
        core.notifyDeck<&IDjPlayerCoreListener::onCurrentCueChanged> (client);
    dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onBeatLoopChanged);
    notifyDeckLoopStateChanged (client);
}

void QuantizedCueBehavior::doShortAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset,
                                                bool fromCue, bool loopRunning)
{
    const auto grid = playerState.getFormattedBeatGrid();
    if (! ExistenceConfirmable::confirm (playerState.getOutputWaitState()) || grid.get() == nullptr
        || ! grid->hasBeats())
    {
        VQX_CHECK_FAILED ("doShortAutoBeatLoop");
        return;
    }
    if (! placeAutoBeatLoop (beats, *grid, fromCue))
        return;

    auto& cs = *cueState;
    const auto& loop = cs.currentLoop;
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const bool reverse = playerState.isReverse();
    if (loopRunning)
    {
        const auto entryStep = livePolicy()->targetUnits[kEntryLoop].load();
        // The shorter of loop length and loop unit: a loop of 1/4 with a unit of 1/1 steps by 1/4,
        // so a phase point isn't sought further apart than the loop is long.
        const Beats step = quantizeBeatsOf (beats) < quantizeBeatsOf (entryStep) ? beats : entryStep;
        // A loop end before the end of the coming block would be missed by the play head, so it is
        // warped in. Otherwise the loop only needs its warp points renewed.
        if (playerState.isPlayingNormaly() && ! reverse && loop.getOutPoint() < position + blockInputCount())
            enterShortenedLoop (client, step, 3, *grid);
        else
            keepPlayHeadInLoop (client, offset);
        return;
    }

    // A new loop: entered as it comes when the play head has not passed it
    // yet, else on the lattice of its own length.
    const bool notPassed = reverse ? position >= loop.getInPoint() : loop.getOutPoint() >= position;
    // The loop is already placed in cueState, and doLoop receives that same object. Given 0/1, it
    // steps by the loop unit, or starts directly when jump is false.
    doLoop (client, loop, cs.autoBeatLoopStartMode, offset, true, livePolicy()->waitMode, jump,
            notPassed ? Beats (0, 1) : beats);
}

void QuantizedCueBehavior::doLongAutoBeatLoop (IControlClient* client, Beats beats, bool, int offset, bool fromCue,
                                               bool loopRunning)
{
    const auto grid = playerState.getFormattedBeatGrid();
    if (! ExistenceConfirmable::confirm (playerState.getOutputWaitState()) || grid.get() == nullptr
        || ! grid->hasBeats())
    {
        VQX_CHECK_FAILED ("doLongAutoBeatLoop");
        return;
    }
    if (! placeAutoBeatLoop (beats, *grid, fromCue))
        return;

    const auto& loop = cueState->currentLoop;
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    // Whether a loop ran before only decides the pending kind, 3 for a changed loop and 2 for a
    // new one. In reverse play the out point isn't ahead of the play head, so no entry warp is
    // needed.
    if (playerState.isPlayingNormaly() && ! playerState.isReverse()
        && loop.getOutPoint() < position + blockInputCount())
        enterShortenedLoop (client, livePolicy()->targetUnits[kEntryLoop].load(), loopRunning ? 3 : 2, *grid);
    else
        keepPlayHeadInLoop (client, offset);
}

// Sets the loop's points and beat lengths in cueState but moves no play head. Each refusal comes
// before the first write, so false leaves the state untouched. The caller must have confirmed
// cueState.
bool QuantizedCueBehavior::placeAutoBeatLoop (Beats beats, const IFormattedBeatGrid& grid, bool fromCue)
{
    auto& cs = *cueState;
    auto& loop = cs.currentLoop;
    const bool hotLoop = cs.hotLoopingNo >= 0;

    if (cs.autoBeatLoop && loop.isValidLoop())
    {
        // Only the end moves; the memory cue keeps its stored loop.
        const int out = getSamplePosBeyondBeats (&grid, loop.getInPoint(), beats);
        if (out <= loop.getInPoint())
            return false;
        loop.moveOutPointBuffer (out);
    }
    else if (! loop.isValidLoop())
    {
        const int position = playerState.playingPos.load (std::memory_order_relaxed);
        const int length = playerState.getTotalLengthInSample();
        if (playerState.isReverse() ? position < 1 : position >= length - 1)
            return false;
        const int cueIn = cs.currentCue.getInPoint();
        // A new loop starts at the memory cue if asked for and set, else at the play head, which
        // is snapped only when quantizing is on for cues.
        const int start = fromCue && cueIn >= 0
                              ? cueIn
                              : (isQuantizeTarget (kEntryCue) ? quantizeSample (position, grid) : position);
        const int in = std::max (start, 0);
        const int out = getSamplePosBeyondBeats (&grid, in, beats);
        if (out <= in)
            return false;
        loop.moveInPointBuffer (in);
        loop.moveOutPointBuffer (out);
        cs.currentCue.moveInPointBuffer (in);
        cs.currentCue.moveOutPointBuffer (out);
        cs.autoBeatLoop = true;
        // With a hot cue's loop number in force, the length goes to hotLoopBeats below and the
        // memory cue's stored length is left alone.
        if (! hotLoop)
            cs.loopBeatsOfCue = beats;
    }
    else
    {
        // A manual or hot loop takes the length from its in point.
        const int out = getSamplePosBeyondBeats (&grid, loop.getInPoint(), beats);
        if (out <= loop.getInPoint())
            return false;
        loop.moveOutPointBuffer (out);
        if (! hotLoop)
            cs.currentCue.moveOutPointBuffer (out);
        cs.autoBeatLoop = true;
        if (! hotLoop)
            cs.loopBeatsOfCue = beats;
    }

    // The loop as it now stands is the one later loop cuts start from.
    cs.loopOrigin.moveInPointBuffer (loop.getInPoint());
    cs.loopOrigin.moveOutPointBuffer (loop.getOutPoint());
    // Must come before the next line, which overwrites the length being saved.
    cs.pendingLoopBeats = cs.loopBeatsOfLoop;
    cs.loopBeatsOfLoop = beats;
    if (hotLoop)
        cs.hotLoopBeats = beats;
    cs.loopCutRatio = Beats (1, 1);
    return true;
}

// Brings the play head into a loop whose new end it would pass within the coming block. The points
// in currentLoop must already be the new ones, with out after in.
void QuantizedCueBehavior::enterShortenedLoop (IControlClient* client, Beats step, int waitKind,
                                               const IFormattedBeatGrid& grid)
{
    auto& cs = *cueState;
    auto* policy = livePolicy();
    const int in = cs.currentLoop.getInPoint();
    const int out = cs.currentLoop.getOutPoint();
    const int ahead = playerState.playingPos.load (std::memory_order_relaxed) + blockInputCount();
    const double margin = policy->waitMode ? policy->margins[kEntryLoop].load() : policy->getMarginBeats (step, 0.5);
    const int nearest = grid.goodPlaceSample (ahead, step, true, margin, exactBeatPosition (grid, in, -1));

    // A step longer than the loop could reach past its ends: the target is
    // folded back into the loop by whole loop lengths.
    const auto intoLoop = [in, out] (int sample) {
        // The second modulo is for samples before the in point, since % keeps the sign. In a loop
        // from 1000 to 1500, 2200 folds to 1200; 900 gives -100, then 400, so 1400.
        const int length = out - in;
        const int from = ((sample - in) % length + length) % length;
        return in + from;
    };
    disarmOwnTasks();
    // The phase point lies behind the block's end, so the jump lands as far past the in point as
    // the play head will have run past that point.
    if (nearest < ahead)
    {
        core.doSetWarpPointPair (client, ahead, intoLoop (in + (ahead - nearest)), true, true);
    }
    else if (policy->waitMode)
    {
        // The only branch that really waits, and so the only one that sets a pending kind.
        core.doSetWarpPointPair (client, nearest, in, true, true);
        playerState.getOutputWaitState()->setPendingKind (waitKind);
    }
    else
    {
        // The phase point is still to come, so the jump lands the same distance before the out
        // point and the wrap to the in point falls on it.
        core.doSetWarpPointPair (client, ahead, intoLoop (out - (nearest - ahead)), true, true);
    }
    // The hot cue number goes along, so the loop started at the warp still belongs to its hot cue,
    // or to none at -1.
    loopTaskOnWarped->load (client, in, out, cs.hotLoopingNo, true);
    core.setTaskOnWarped (loopTaskOnWarped.get());
}

// For a loop whose end lies far enough ahead: the warp points are set for the changed loop and the
// play head is left alone. Only a deck on cue standby with the start mode on is also set playing.
void QuantizedCueBehavior::keepPlayHeadInLoop (IControlClient* client, int offset)
{
    auto& cs = *cueState;
    disarmOwnTasks();
    setWarpPointsIfLooping();
    if (! playerState.isOnCueStandby() || ! cs.autoBeatLoopStartMode)
        return;
    if (offset != 0)
    {
        const int in = cs.currentLoop.getInPoint();
        const int out = cs.currentLoop.getOutPoint();
        int target = playerState.playingPos.load (std::memory_order_relaxed) + offset;
        // An offset that leads out of the loop is wrapped once. In a loop from 1000 to 1500, 1510
        // becomes 1010 forwards, and 990 becomes 1489 backwards, the extra 1 keeping it below the
        // out point.
        if (! playerState.isReverse() && target > out)
            target = target - out + in;
        else if (playerState.isReverse() && target < in)
            target = out - (in - target) - 1;
        core.doMovePlayingPos (nullptr, target, false);
    }
    // Comes after the move, so that playback starts from the wrapped position.
    core.doPlayAndExitCueSampler (client);
}

} // namespace vqxfrm
