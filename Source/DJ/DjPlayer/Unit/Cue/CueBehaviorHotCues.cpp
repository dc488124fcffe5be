// The plain cue behaviour's hot cues: launch (hot cue or hot loop, with the
// hot-cue sampler), record, delete, the sampler stop and the loop start
// every launch path ends in. All of it runs on the audio thread.
#include "CueBehavior.h"

#include "CueBehaveDispatcher.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/SlicerBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/VinylSpeedAdjustor.h"

#include <climits>

namespace vqxfrm
{

namespace
{
// Compares the fields as stored, without reducing: a length held as 2/4 does not equal one held as
// 1/2.
bool sameBeats (Fraction<unsigned short> a, Fraction<unsigned short> b) noexcept
{
    return a.numerator == b.numerator && a.denominator == b.denominator;
}
} // namespace

// Second half of a sampler stop that returns to its cue. doHotCueSamplerStop runs it directly when
// the head already stands on the in point, otherwise it waits for the position jump.
void CueBehavior::HotCueStandbyTaskOnPlayPositionJumped::execute()
{
    if (ExistenceConfirmable::confirm (behavior.cueState))
        behavior.cueState->hotCueSamplerNo = -1;
    behavior.cancelHotCueStartIfOutputWaiting();
}

namespace
{
// The hot-cue sampler plays only while no slip state and no slicer hold the
// deck's position for themselves.
bool hotCueSamplerFree (DjPlayerCore& core)
{
    // A slip behaviour that cannot be confirmed, or a null slicer, does not block the sampler.
    auto* slip = core.getSlipBehavior();
    if (ExistenceConfirmable::confirm (slip) && (slip->isManualSlip() || slip->isLoopSlip() || slip->isReverseSlip()))
        return false;
    auto* slicer = core.getSlicerBehavior();
    return ! (slicer != nullptr && slicer->isActive());
}
} // namespace

// Returns 1 once the cue is launched and 0 when it is refused. Every refusal comes before the
// first write to the cue state, so a running loop is left as it was.
int CueBehavior::doHotCueLaunch (IControlClient* client, int n, int key, bool loop, int offset)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (dispatcher)
        || ! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("doHotCueLaunch");
        return 0;
    }
    auto& cs = *cueState;
    // A number outside the list never reaches the list's shared empty point.
    if (n < 0 || n >= cs.hotCues.size())
        return 0;
    auto& p = cs.hotCues.getCuePoint (n);
    const Beats b = cs.hotCues.getLoopBeat (n);
    auto* source = liveSource();
    if (p.getInPoint() < 0 || source == nullptr)
        return 0;

    // A hot cue never starts before its audio is in memory.
    p.ensureBuffers();
    if (! p.isInBufferEnsured())
        return 0;

    const bool playing = playerState.playing.load (std::memory_order_relaxed);
    // The sampler takes the cue when the deck is stopped or the sampler already holds one: with
    // cue 2 held, launching cue 3 hands over to 3. A launch during normal play stores -1.
    cs.hotCueSamplerNo = cs.hotCueSamplerEnabled && (! playing || cs.hotCueSamplerNo >= 0) && hotCueSamplerFree (core) ? n : -1;

    // Decided here because setBackCueState (false) below would hide that the deck was playing from
    // a back cue.
    const bool notifyJump = playing && ! cs.backCueState && cs.hotCueSamplerNo < 0;
    const bool wasLooping = cs.currentLoop.isValidLoop();
    exitAutoBeatLoop (true);
    cs.loopCutRatio = Beats (1, 1);

    // With nothing audible, or while scratching, the head can be moved at once. Otherwise the jump
    // goes through a fade or a warp, and offset is not applied.
    const bool immediate = ! playerState.isOutputingAudio() || stretch->isScratching();
    const int in = p.getInPoint();
    const int out = p.getOutPoint();
    bool loopChanged = false;

    if (out >= 0 && loop)
    {
        if (immediate)
        {
            // With in 1000, out 5000 and offset 20, forward play starts at 1020, and the pair then
            // wraps it from 5000 to 1000, not to 1020.
            core.doMovePlayingPos (client, in + offset, playing || cs.hotCueSamplerNo >= 0);
            core.doSetWarpPointPair (client, out, in, false, true);
        }
        else
        {
            // The out point is exclusive, so reverse play enters on the last sample inside the
            // loop: out 5000 gives 4999.
            const bool reverse = playerState.isReverse();
            core.doFadeOutAndMovePlayingPos (client, reverse ? out - 1 : in, true);
            // Must be read after the move, since the core decides there whether the jump becomes a
            // one-shot warp. Setting the loop's pair while that warp is pending would take its
            // place.
            const auto* warp = source->getWarpPoint();
            if (warp != nullptr && warp->oneShot)
            {
                // The jump happens at the coming warp: the loop starts then.
                loopTaskOnWarped->load (client, in, out, n, true);
                core.setTaskOnWarped (loopTaskOnWarped.get());
            }
            else
            {
                core.doSetWarpPointPair (client, out, in, false, true);
            }
        }
        // Compared before the fields below are overwritten. Relaunching the running hot loop with
        // the same points and length still jumps, but reports no loop change.
        loopChanged = ! (wasLooping && cs.hotLoopingNo == n && sameBeats (cs.hotLoopBeats, b)
                         && cs.currentLoop.getInPoint() == in && cs.currentLoop.getOutPoint() == out);
        cs.hotLoopingNo = cs.lastHotLoopNo = n;
        cs.hotLoopBeats = b;
        cs.currentLoop.moveInPointBuffer (in);
        cs.currentLoop.moveOutPointBuffer (out);
        cs.loopOrigin.moveInPointBuffer (in);
        cs.loopOrigin.moveOutPointBuffer (out);
        // A zero numerator means the loop has no beat length, so it then runs as a plain loop.
        cs.autoBeatLoop = b.numerator != 0;
    }
    else
    {
        // Also taken by a stored loop launched with loop false. A task still armed by an earlier
        // loop launch would start that loop after this jump.
        loopTaskOnWarped->disarm();
        if (immediate)
        {
            core.doMovePlayingPos (client, in + offset, playing || cs.hotCueSamplerNo >= 0);
            // Otherwise the old loop's pair could still wrap the head.
            source->clearWarpPoint();
        }
        else
        {
            // The core wraps from where the head is, with its warp crossfade.
            core.doSetWarpPointPair (client, INT_MIN, in, true, true);
        }
        cs.hotLoopingNo = cs.lastHotLoopNo = -1;
        cs.hotLoopBeats = Beats (0, 1);
        cs.currentLoop.clear();
        cs.loopOrigin.clear();
        loopChanged = wasLooping;
    }

    setBackCueState (false);

    int keyChanged = 0;
    if (key != kNoKeyChange && key != playerState.keyShift.load (std::memory_order_relaxed))
    {
        keyChanged = 1;
        stretch->reqShiftPlayKeySemitone (client, key, true);
    }

    auto& adjustor = stretch->getVinylSpeedAdjustor();
    // A launch during a vinyl stop ends the slowdown, drops its completion task so that it cannot
    // act on the launched cue, and sets the deck playing again.
    if (adjustor.getMode() == VinylSpeedAdjustor::kStopping)
    {
        adjustor.finishAtOnce();
        adjustor.dropCompletionTask();
        core.doSetPlayStatus (client, true);
    }
    else if (adjustor.getMode() == VinylSpeedAdjustor::kStarting)
    {
        adjustor.finishAtOnce();
        adjustor.dropCompletionTask();
    }
    else if (notifyJump)
    {
        dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onJumpedByCue);
    }

    if (loopChanged)
        notifyDeckLoopStateChanged (client);
    core.notifyHotCueLaunched (client, n, keyChanged);
    return 1;
}

// Sources in order of precedence: erase, the given points, the play head when no loop runs, the
// running loop. A call that finds the point already as wanted returns without notifying.
void CueBehavior::doHotCueRec (IControlClient* client, int n, bool erase, int in, int out, Beats beats)
{
    if (liveSource() == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("doHotCueRec");
        return;
    }
    auto& cs = *cueState;
    if (n < 0 || n >= cs.hotCues.size())
        return;
    auto& p = cs.hotCues.getCuePoint (n);

    if (erase)
    {
        if (p.getInPoint() < 0)
            return;
        p.clear();
        cs.hotCues.setLoopBeat (n, Beats (0, 1));
    }
    else if (in >= 0 || out >= 0)
    {
        if (in < 0)
            VQX_CHECK_FAILED ("doHotCueRec");
        // 1000 and 5000 store a loop with its beats; 1000 and -1 store a plain cue, whose out
        // point is -1.
        if (in < out)
        {
            if (p.getInPoint() == in && p.getOutPoint() == out)
                return;
            p.moveInPointBuffer (in);
            p.moveOutPointBuffer (out);
            cs.hotCues.setLoopBeat (n, beats);
        }
        else
        {
            if (p.getInPoint() == in)
                return;
            p.moveInPointBuffer (in);
            p.moveOutPointBuffer (-1);
        }
    }
    else if (! cs.currentLoop.isValidLoop())
    {
        const int position = playerState.playingPos.load (std::memory_order_relaxed);
        if (p.isValidLoop() && p.getInPoint() == position)
            return;
        p.moveInPointBuffer (position);
        p.moveOutPointBuffer (-1);
    }
    else
    {
        const int loopIn = cs.currentLoop.getInPoint();
        const int loopOut = cs.currentLoop.getOutPoint();
        if (p.getInPoint() == loopIn && p.getOutPoint() == loopOut)
            return;
        p.moveInPointBuffer (loopIn);
        p.moveOutPointBuffer (loopOut);
        // A running hot loop keeps its length in hotLoopBeats, any other loop in loopBeatsOfLoop.
        cs.hotCues.setLoopBeat (n, cs.hotLoopingNo < 0 ? cs.loopBeatsOfLoop : cs.hotLoopBeats);
    }
    core.notifyHotCueChanged (client, n);
}

void CueBehavior::doHotCueSamplerStop (IControlClient* client, int n, bool returnToCue)
{
    if (! ExistenceConfirmable::confirm (cueState))
        return;
    auto& cs = *cueState;
    if (! cs.hotCueSamplerEnabled || ! hotCueSamplerFree (core))
        return;
    const int held = cs.hotCueSamplerNo;
    // When returning to the cue, a negative n stands for the held one. With cue 3 held, -1 and 3
    // are accepted, while 2 is ignored, so releasing another cue does not stop this one.
    const int target = returnToCue && n < 0 ? held : n;
    if (held < 0 || ! (target < 0 || target == held) || liveSource() == nullptr)
        return;
    if (! returnToCue)
    {
        cancelHotCueStartIfOutputWaiting();
        return;
    }
    if (target < 0 || target >= cs.hotCues.size())
        return;
    const auto& p = cs.hotCues.getCuePoint (target);
    if (p.getInPoint() < 0)
    {
        VQX_CHECK_FAILED ("doHotCueSamplerStop");
        return;
    }
    core.doFadeOutAndMovePlayingPos (client, p.getInPoint(), false);
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("doHotCueSamplerStop");
        return;
    }
    stretch->reqAbortVinylSpeedAdjusting (client);
    // If the head is already on the in point, the task runs now instead of waiting for a jump.
    // Otherwise the sampler number stays set until the head has moved.
    if (! ExistenceConfirmable::confirm (hotCueStandbyTask.get()))
        VQX_CHECK_FAILED ("doHotCueSamplerStop");
    else if (playerState.playingPos.load (std::memory_order_relaxed) == p.getInPoint())
        hotCueStandbyTask->execute();
    else
        core.setTaskOnPlayPositionJumped (hotCueStandbyTask.get());
    cancelHotCueStartIfOutputWaiting();
}

// A negative n starts a loop that belongs to no hot cue. Beats with a zero numerator leave the
// stored lengths and autoBeatLoop untouched.
void CueBehavior::startLoop (IControlClient* client, int in, int out, int n, bool resetCutRatio, Beats beats,
                             Beats cueBeats)
{
    if (! ExistenceConfirmable::confirm (cueState))
        return;
    auto& cs = *cueState;
    core.doSetWarpPointPair (client, out, in, false, false);
    if (resetCutRatio)
        cs.loopCutRatio = Beats (1, 1);
    cs.hotLoopingNo = n;
    if (n >= 0)
        cs.lastHotLoopNo = n;
    // Has to be read before the points move, as they make the loop valid.
    const bool wasLooping = cs.currentLoop.isValidLoop();
    cs.currentLoop.moveInPointBuffer (in);
    cs.currentLoop.moveOutPointBuffer (out);
    // loopOrigin keeps the bounds the loop first started with: after 1000 to 5000, a restart at
    // 1000 to 3000 leaves the origin at 5000.
    if (! wasLooping)
    {
        cs.loopOrigin.moveInPointBuffer (in);
        cs.loopOrigin.moveOutPointBuffer (out);
    }
    if (beats.numerator != 0)
    {
        cs.loopBeatsOfCue = cueBeats;
        cs.loopBeatsOfLoop = beats;
        cs.autoBeatLoop = true;
        if (n >= 0)
            cs.hotLoopBeats = beats;
    }
    // Without a client the state changes silently, and pendingLoopBeats stays set for a later call
    // that has one.
    if (client == nullptr)
        return;
    // doSlipBeatLoop leaves the previous length in pendingLoopBeats. A non-zero one makes a
    // restart of a running loop report its state once, then it is cleared.
    if (! wasLooping || cs.pendingLoopBeats.numerator != 0)
    {
        cs.pendingLoopBeats = Beats (0, 1);
        notifyDeckLoopStateChanged (client);
    }
}

} // namespace vqxfrm
