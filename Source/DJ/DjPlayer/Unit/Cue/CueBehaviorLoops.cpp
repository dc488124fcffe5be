// The plain cue behaviour's manual loops: starting a loop from a point,
// reloop and exit, loop cut and double (always recomputed from the loop as
// started, so halving and doubling never drift), and keeping the warp pair
// in place after jumps. All of it runs on the audio thread.
#include "CueBehavior.h"

#include "CueBehaveDispatcher.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace vqxfrm
{

// Works in 32 bits, where the product of two unsigned shorts cannot overflow, and reduces before
// the range test so that only a result too large in lowest terms is refused. 4/1 times 1/2 gives
// 4/2, stored as 2/1; 40000/1 times 2/1 gives 80000, above 65535, so the call returns false and
// leaves result untouched.
bool CueBehavior::multiplyBeats (Beats a, Beats b, Beats& result) noexcept
{
    std::uint32_t num = static_cast<std::uint32_t> (a.numerator) * b.numerator;
    std::uint32_t den = static_cast<std::uint32_t> (a.denominator) * b.denominator;
    if (const auto g = std::gcd (num, den); g > 1)
    {
        num /= g;
        den /= g;
    }
    if (num > 0xffffu || den > 0xffffu)
        return false;
    result = Beats (static_cast<unsigned short> (num), static_cast<unsigned short> (den));
    return true;
}

// Starts the fade and move, then reads the source's warp point to learn how it went. True means a
// one-shot warp is now in the source: the caller must hand its loop to a task that runs on that
// warp instead of setting the pair itself. False leaves the pair to the caller.
bool CueBehavior::fadeMove (IControlClient* client, int position, bool play)
{
    core.doFadeOutAndMovePlayingPos (client, position, play);
    auto* source = liveSource();
    const auto* warp = source != nullptr ? source->getWarpPoint() : nullptr;
    return warp != nullptr && warp->oneShot;
}

// Track samples the next output block uses up at the present speed, rounded up so that a loop end
// inside the block is not missed. A block of 512 at speed 1.06 gives 542.72, so 543. The speed is
// taken without its sign, so callers subtract the count themselves in reverse.
int CueBehavior::blockInputCount() const
{
    const float speed = std::abs (playerState.getRealXSpeed());
    return static_cast<int> (std::ceil (static_cast<float> (core.getOutputBlockSize()) * speed));
}

// Records the loop first, then decides whether the playhead must jump, and last puts the warp pair
// from out to in in place. A null source or a point that is no valid loop leaves all state as it
// was.
void CueBehavior::doLoop (IControlClient* client, const CuePoint& point, bool playIfStandby, int offset, bool jumpNow,
                          bool, bool fadeJump, Beats)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doLoop");
        return;
    }
    auto& cs = *cueState;
    if (liveSource() == nullptr || ! point.isValidLoop())
        return;

    const int in = point.getInPoint();
    const int out = point.getOutPoint();
    if (&point != &cs.currentCue)
    {
        cs.hotLoopingNo = -1;
        if (jumpNow)
            cs.lastHotLoopNo = -1;
    }
    // The running loop and its origin start equal, with a ratio of 1/1. doLoopCut relies on this:
    // it scales the origin by the ratio built up since this moment.
    cs.currentLoop.moveInPointBuffer (in);
    cs.currentLoop.moveOutPointBuffer (out);
    cs.loopOrigin.moveInPointBuffer (in);
    cs.loopOrigin.moveOutPointBuffer (out);
    cs.loopCutRatio = Beats (1, 1);
    if (cs.loopBeatsOfCue.numerator != 0)
    {
        cs.autoBeatLoop = true;
        cs.loopBeatsOfLoop = cs.loopBeatsOfCue;
    }

    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    const bool reverse = playerState.isReverse();
    const bool playing = playerState.playing.load (std::memory_order_relaxed);
    const int b = blockInputCount();
    // A target of -1 means no jump. The out point is exclusive, so reverse play enters at out - 1.
    // Without jumpNow the playhead moves only if it would reach the loop's end within one block:
    // with out = 100000, p = 99600 and b = 512, p + b is 100112, so the target is in.
    int target = -1;
    if (jumpNow)
        target = reverse ? (p == out ? -1 : out - 1 + offset) : in + offset;
    else if (reverse)
        target = p - b <= in ? out - 1 : -1;
    else
        target = out <= p + b ? in : -1;

    if (target >= 0 && playerState.isOutputingAudio())
    {
        // The fade leaves its own one-shot warp in the source, so the loop's pair waits in the
        // task until that warp has happened.
        if (fadeJump && fadeMove (client, target, playing))
        {
            loopTaskOnWarped->load (client, in, out, cs.hotLoopingNo, true);
            core.setTaskOnWarped (loopTaskOnWarped.get());
        }
        else
        {
            core.doSetWarpPointPair (client, out, in, false, false);
        }
    }
    else
    {
        // Either the deck puts out no audio, and can move without a fade, or there is no jump to
        // make and the playhead runs on to the loop's end by itself.
        if (target >= 0)
            core.doMovePlayingPos (client, target, playing);
        core.doSetWarpPointPair (client, out, in, false, true);
        if (playIfStandby && playerState.isOnCueStandby())
            core.doPlayAndExitCueSampler (client);
    }

    if (jumpNow)
        dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onEnteredLoop);
    notifyDeckLoopStateChanged (client);
}

// Starts the stored loop of the memory cue again through doLoop, with an immediate, faded jump
// that also starts a deck in cue standby. When the loop is taken, listeners hear onEnteredLoop
// from doLoop before the onJumpedByCue sent here.
void CueBehavior::doReloop (IControlClient* client, int offset)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doReloop");
        return;
    }
    doLoop (client, cueState->currentCue, true, offset, true, true, true, Beats (0, 1));
    cueState->hotCueSamplerNo = -1;
    dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onJumpedByCue);
}

// Drops the loop but does not move the playhead, which plays on past the old out point. With no
// valid loop running it returns early, so a repeated exit sends no second notification.
void CueBehavior::doExitLoop (IControlClient* client, bool notify)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doExitLoop");
        return;
    }
    auto& cs = *cueState;
    auto* source = liveSource();
    if (source == nullptr || ! cs.currentLoop.isValidLoop())
        return;

    // Everything that describes the loop goes back to its "none" value together. A ratio or beat
    // length left over would be multiplied into the next loop's cuts.
    cs.currentLoop.clear();
    cs.loopOrigin.clear();
    cs.loopBeatsOfLoop = Beats (0, 1);
    cs.hotLoopingNo = cs.lastHotLoopNo = -1;
    cs.loopCutRatio = Beats (1, 1);
    cs.hotLoopBeats = Beats (0, 1);
    exitAutoBeatLoop (true);
    // Both are needed: the first removes a warp already in the source, the second stops a task
    // loaded for a fade jump from bringing the loop back when its warp happens.
    source->clearWarpPoint();
    loopTaskOnWarped->disarm();
    cs.hotCueSamplerNo = -1;
    if (auto* waitState = playerState.getOutputWaitState(); waitState != nullptr && waitState->getPendingKind() != 0)
        waitState->setPendingKind (0);
    if (notify)
        dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onExitedFromLoop);
    notifyDeckLoopStateChanged (client);
}

// Judges one cut step against the loop passed in. Shortening must leave more than the minimum
// length: in = 1000, out = 9000 and 1/2 leave 4000 samples to compare. Lengthening only needs the
// present out point to lie before the last sample, as applyLoopCut limits the new length to the
// track.
bool CueBehavior::isValidLoopCutRatio (const CuePoint& loop, Beats ratio) const
{
    const int in = loop.getInPoint();
    const int out = loop.getOutPoint();
    if (in < 0 || out <= in)
    {
        VQX_CHECK_FAILED ("isValidLoopCutRatio");
        return false;
    }
    if (ratio.numerator < ratio.denominator)
    {
        const auto length = static_cast<std::int64_t> (static_cast<double> (out - in) * ratio.numerator
                                                       / ratio.denominator);
        return getMinimumLoopLength() < length;
    }
    return out < playerState.getTotalLengthInSample() - 1;
}

// The in point stays and only the out point moves. With in = 1000 and out = 9000, a ratio of 2/1
// gives 16000 samples and out = 17000; in a track of 15000 samples only 14000 are left after in,
// so out becomes 15000. 64-bit lengths keep large ratios from overflowing before the limit
// applies.
CueBehavior::LoopPoints CueBehavior::applyLoopCut (const CuePoint& loop, Beats ratio) const
{
    const int in = loop.getInPoint();
    const int out = loop.getOutPoint();
    if (in < 0 || out <= in)
    {
        VQX_CHECK_FAILED ("applyLoopCut");
        return { in, out };
    }
    if (ratio.numerator == ratio.denominator)
        return { in, out };
    const double factor = ratio.toDouble();
    const auto scaled = static_cast<std::int64_t> (factor * static_cast<double> (out - in));
    const std::int64_t minimum = getMinimumLoopLength();
    const std::int64_t room = static_cast<std::int64_t> (playerState.getTotalLengthInSample()) - in;
    const std::int64_t length = scaled < minimum ? minimum : std::min (scaled, room);
    return { in, static_cast<int> (in + length) };
}

// Takes one of two ways. An auto beat loop is started again with its beat length multiplied by the
// ratio; other loops are cut from loopOrigin by the ratio built up so far. A zero term or a ratio
// equal to one is a caller's error and changes nothing.
void CueBehavior::doLoopCut (IControlClient* client, Beats ratio, bool jump, int offset)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (&playerState)
        || ratio.denominator == 0 || ratio.numerator == 0 || ratio.numerator == ratio.denominator)
    {
        VQX_CHECK_FAILED ("doLoopCut");
        return;
    }
    auto& cs = *cueState;
    if (liveSource() == nullptr || ! cs.currentLoop.isValidLoop())
        return;

    // The new length in beats decides the new loop here, so neither loopOrigin nor loopCutRatio is
    // used. If the step is not valid or the fraction does not fit, the loop runs on unchanged.
    if (cs.hotLoopingNo < 0 && cs.autoBeatLoop)
    {
        Beats length;
        if (isValidLoopCutRatio (cs.currentLoop, ratio) && multiplyBeats (cs.loopBeatsOfLoop, ratio, length))
            doAutoBeatLoop (client, length, jump, offset, false);
        return;
    }
    if (! cs.loopOrigin.isValidLoop())
    {
        VQX_CHECK_FAILED ("doLoopCut");
        return;
    }
    if (! isValidLoopCutRatio (cs.currentLoop, ratio))
        return;

    // Example with a loop of 10001 samples: two halvings give 1/2 and 1/4, so 5000 and 2500
    // samples. Two doublings bring the ratio back to 1/1 and the length to 10001, where doubling
    // the cut lengths would end at 10000.
    Beats cutRatio;
    if (! multiplyBeats (cs.loopCutRatio, ratio, cutRatio))
    {
        // The ratio against the loop as started no longer fits: the loop
        // as it runs becomes the origin.
        cs.loopOrigin.moveInPointBuffer (cs.currentLoop.getInPoint());
        cs.loopOrigin.moveOutPointBuffer (cs.currentLoop.getOutPoint());
        cutRatio = ratio;
    }
    cs.loopCutRatio = cutRatio;
    if (cs.hotLoopingNo >= 0)
    {
        Beats beats;
        if (multiplyBeats (cs.hotLoopBeats, ratio, beats))
            cs.hotLoopBeats = beats;
    }

    // currentLoop must hold the cut points before the steps below, since setReloopTaskOnWarped and
    // setWarpPointsIfLooping both read it.
    const auto cut = applyLoopCut (cs.loopOrigin, cs.loopCutRatio);
    cs.currentLoop.moveInPointBuffer (cut.in);
    cs.currentLoop.moveOutPointBuffer (cut.out);

    const bool playing = playerState.playing.load (std::memory_order_relaxed);
    if (jump && fadeMove (client, cut.in + offset, playing))
    {
        setReloopTaskOnWarped();
    }
    else
    {
        // Also brings the playhead back when the shortened loop has left it behind the new out
        // point.
        setWarpPointsIfLooping();
        if (playerState.isOnCueStandby() && cs.autoBeatLoopStartMode)
            core.doPlayAndExitCueSampler (client);
    }
    notifyDeckLoopStateChanged (client);
}

// Gives the running hot loop new end points. Its beat lengths no longer describe it, so they are
// set to none, and the new points become the origin for later cuts. The deck's loop state is
// reported only if an auto beat loop was left or a hot loop length was dropped.
void CueBehavior::adjustHotLoopPoint (IControlClient* client, int in, int out)
{
    if (! ExistenceConfirmable::confirm (cueState))
        return;
    auto& cs = *cueState;
    const int n = cs.hotLoopingNo;
    const bool exited = exitAutoBeatLoop (false);
    cs.loopCutRatio = Beats (1, 1);
    bool report = exited;
    if (cs.hotLoopBeats.numerator != 0)
    {
        cs.hotLoopBeats = Beats (0, 1);
        report = true;
    }
    if (n >= 0 && n < cs.hotCues.size())
        cs.hotCues.setLoopBeat (n, Beats (0, 1));

    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    const bool reverse = playerState.isReverse();
    const int b = blockInputCount();
    // True when one more block would carry the playhead out of the new loop in the direction of
    // play, including when it is outside already. With out = 50000, p = 49700 and b = 512, p + b
    // is 50212, so it jumps to in.
    const bool leaving = reverse ? p - b < in : p + b > out;
    if (playerState.isOutputingAudio() && leaving)
    {
        if (fadeMove (client, reverse ? out - 1 : in, true))
        {
            loopTaskOnWarped->load (client, in, out, n, true);
            core.setTaskOnWarped (loopTaskOnWarped.get());
        }
        else
        {
            core.doSetWarpPointPair (this, out, in, false, true);
        }
    }
    else
    {
        core.doSetWarpPointPair (this, out, in, false, true);
    }

    cs.currentLoop.moveInPointBuffer (in);
    cs.currentLoop.moveOutPointBuffer (out);
    cs.loopOrigin.moveInPointBuffer (in);
    cs.loopOrigin.moveOutPointBuffer (out);
    // The hot cue last looped follows the change, so launching it again uses the new points. A cue
    // without a valid loop is left alone and does not turn into one.
    if (const int last = cs.lastHotLoopNo; last >= 0 && last < cs.hotCues.size())
    {
        auto& hot = cs.hotCues.getCuePoint (last);
        if (hot.isValidLoop())
        {
            hot.moveInPointBuffer (in);
            hot.moveOutPointBuffer (out);
        }
    }
    core.notifyHotCueChanged (client, n);
    if (report)
        notifyDeckLoopStateChanged (client);
}

// Write currentLoop before calling this: with no valid loop there, no task is set. The caller must
// have confirmed cueState, as doLoopCut does.
void CueBehavior::setReloopTaskOnWarped()
{
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("setReloopTaskOnWarped");
        return;
    }
    if (cueState->currentLoop.isValidLoop())
        core.setTaskOnWarpedIfNotReserved (dispatcher->getReloopTaskOnWarped());
}

// Puts the warp pair of currentLoop back in place and fetches the playhead if it is about to leave
// the loop or has left it. Calling it without a valid loop is reported as an error.
void CueBehavior::setWarpPointsIfLooping()
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (&playerState)
        || ! cueState->currentLoop.isValidLoop())
    {
        VQX_CHECK_FAILED ("setWarpPointsIfLooping");
        return;
    }
    const int in = cueState->currentLoop.getInPoint();
    const int out = cueState->currentLoop.getOutPoint();
    if (liveSource() == nullptr)
        return;

    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    const int b = blockInputCount();
    if (playerState.isOutputingAudio())
    {
        const bool reverse = playerState.isPlayingReverse();
        int target = -1;
        // With out = 50000 and b = 512, forward play jumps to in from any position above 49488.
        // Reverse play mirrors this with positions below in + b and enters at out - 1.
        if (reverse && p < in + b)
            target = out - 1;
        else if (! reverse && out - b < p)
            target = in;
        if (target >= 0 && fadeMove (nullptr, target, true))
        {
            loopTaskOnWarped->load (nullptr, in, out, cueState->hotLoopingNo, false);
            core.setTaskOnWarped (loopTaskOnWarped.get());
            return;
        }
        core.doSetWarpPointPair (this, out, in, false, true);
        return;
    }

    core.doSetWarpPointPair (this, out, in, false, true);
    const bool reverse = playerState.isReverse();
    const int length = playerState.getTotalLengthInSample();
    // A silent deck standing at the end of the track it plays towards could never run into the
    // warp, so it is moved into the loop. At other positions it stays where it is.
    if ((reverse && p <= 0) || (! reverse && p >= length - 1))
        core.doMovePlayingPos (nullptr, reverse ? out - 1 : in, playerState.playing.load (std::memory_order_relaxed));
}

} // namespace vqxfrm
