// The plain cue behaviour's beat loops: the auto beat loop (a loop whose
// length is a number of beats from its in point), the slip beat loop (a beat
// loop from the quarter beat next to the play head that keeps the play
// head's phase when its end is already behind it) and the jump to the
// running loop's in point. All of it runs on the audio thread.
//
// Beats are measured from the in point at the tempo of the beat that holds
// it; a track without beats measures at its grid's default tempo.
#include "CueBehavior.h"

#include "CueBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/Core/ExactBeatPosition.h"

#include <algorithm>

namespace vqxfrm
{

int CueBehavior::getSamplePosBeyondBeats (const IFormattedBeatGrid* grid, int sample, Beats beats) const
{
    auto* source = liveSource();
    if (! ExistenceConfirmable::confirm (&playerState) || source == nullptr)
    {
        VQX_CHECK_FAILED ("getSamplePosBeyondBeats");
        return -1;
    }
    if (! ExistenceConfirmable::confirm (grid) || sample < 0 || beats.denominator == 0)
        return -1;
    const int at = grid->getSamplePosBeyondBeats (sample, beats, false, true);
    if (at < 0)
        return -1;
    return std::min (at, source->getLength() - 1);
}

void CueBehavior::doJumpToLoopIn (IControlClient* client, bool)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doJumpToLoopIn");
        return;
    }
    const auto& loop = cueState->currentLoop;
    const int target = playerState.isReverse() ? loop.getOutPoint() - 1 : loop.getInPoint();
    core.doMovePlayingPosAndExitCueStandby (client, target, playerState.playing.load (std::memory_order_relaxed),
                                            false, false, false);
    dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onJumpedByCue);
}

void CueBehavior::jumpIntoResizedLoop (IControlClient* client, int target, bool play, bool standby)
{
    core.doMovePlayingPosAndExitCueStandby (client, target, play, false, false, false);
    if (! play || standby)
    {
        setWarpPointsIfLooping();
        return;
    }
    // When the core placed the jump as a warp from the play head it has
    // reserved the reloop task, which sets the resized loop's pair after
    // that warp. A jump made at once, or after a fade-out, leaves no such
    // task: the pair of the resized loop is set now (the old loop's pair
    // would otherwise keep wrapping at the old out point).
    auto* source = liveSource();
    const auto* warp = source != nullptr ? source->getWarpPoint() : nullptr;
    if (warp == nullptr || ! warp->oneShot)
        setWarpPointsIfLooping();
}

void CueBehavior::doAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset, bool fromCue)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (&playerState)
        || ! ExistenceConfirmable::confirm (dispatcher) || beats.numerator == 0 || beats.denominator == 0)
    {
        VQX_CHECK_FAILED ("doAutoBeatLoop");
        return;
    }
    if (liveSource() == nullptr)
        return;
    const auto grid = playerState.getFormattedBeatGrid();
    if (! ExistenceConfirmable::confirm (grid.get()))
    {
        VQX_CHECK_FAILED ("doAutoBeatLoop");
        return;
    }

    auto& cs = *cueState;
    cs.loopCutRatio = Beats (1, 1);
    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    const bool reverse = playerState.isReverse();
    const int b = blockInputCount();

    if (cs.autoBeatLoop && cs.currentLoop.isValidLoop())
    {
        // A new length for the running auto beat loop: the in point stays.
        const int in = cs.currentLoop.getInPoint();
        const int newOut = getSamplePosBeyondBeats (grid.get(), in, beats);
        if (newOut <= in)
        {
            VQX_CHECK_FAILED ("doAutoBeatLoop");
            return;
        }
        cs.loopBeatsOfLoop = beats;
        if (cs.hotLoopingNo >= 0)
            cs.hotLoopBeats = beats;
        cs.currentLoop.moveOutPointBuffer (newOut);

        const bool standby = playerState.isOnCueStandby();
        if (jump || (standby && cs.autoBeatLoopStartMode) || (! reverse && newOut < p + b))
        {
            const bool play = playerState.playing.load (std::memory_order_relaxed) || cs.backCueState;
            jumpIntoResizedLoop (client, reverse ? newOut - offset : in + offset, play, standby);
        }
        else
        {
            setWarpPointsIfLooping();
        }
        dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onBeatLoopChanged);
        notifyDeckLoopStateChanged (client);
        return;
    }

    if (cs.currentLoop.isValidLoop())
    {
        // A manual or hot loop runs: it gets the length, from its in point.
        const int newOut = getSamplePosBeyondBeats (grid.get(), cs.currentLoop.getInPoint(), beats);
        if (newOut <= cs.currentLoop.getInPoint())
        {
            VQX_CHECK_FAILED ("doAutoBeatLoop");
            return;
        }
        cs.currentLoop.moveOutPointBuffer (newOut);
        if (cs.hotLoopingNo < 0 && cs.currentCue.getOutPoint() != newOut)
            cs.currentCue.moveOutPointBuffer (newOut);
    }
    else
    {
        const int start = fromCue ? cs.currentCue.getInPoint() : p;
        if (start < 0)
            return;
        const int end = getSamplePosBeyondBeats (grid.get(), start, beats);
        if (end <= start)
        {
            // No room for the loop (at the track's end), or the beats could
            // not be measured: nothing starts and the memory cue stays.
            VQX_CHECK_FAILED ("doAutoBeatLoop");
            return;
        }
        // The memory cue becomes the loop, which starts over it at once.
        doSetCurrentCue (client, start, end, false, true, false, jump);
    }

    if (cs.currentLoop.isValidLoop())
    {
        if (cs.hotLoopingNo >= 0)
            cs.hotLoopBeats = beats;
        else
            cs.loopBeatsOfCue = beats;
        cs.loopBeatsOfLoop = beats;
        cs.autoBeatLoop = true;
        doLoop (client, cs.currentLoop, cs.autoBeatLoopStartMode, offset, false, true, true, Beats (0, 1));
        dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onBeatLoopChanged);
    }
    // With no loop the instant slip loop's slip mode would be switched off
    // here; slip is off in this deck.
}

void CueBehavior::doSlipBeatLoop (IControlClient* client, Beats beats, bool jump, int offset)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (&playerState)
        || ! ExistenceConfirmable::confirm (dispatcher) || beats.numerator == 0 || beats.denominator == 0)
    {
        VQX_CHECK_FAILED ("doSlipBeatLoop");
        return;
    }
    auto* source = liveSource();
    if (source == nullptr)
        return;
    const auto grid = playerState.getFormattedBeatGrid();
    if (! ExistenceConfirmable::confirm (grid.get()))
    {
        VQX_CHECK_FAILED ("doQuantizedSlipBeatLoop");
        return;
    }
    if (! grid->hasBeats())
    {
        CueBehavior::doAutoBeatLoop (client, beats, jump, offset, false);
        return;
    }

    auto& cs = *cueState;
    const bool wasLooping = cs.currentLoop.isValidLoop();
    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    const bool reverse = playerState.isReverse();
    const int b = blockInputCount();
    const int length = source->getLength();

    bool started = true;
    if (cs.autoBeatLoop && wasLooping)
    {
        const int newOut = getSamplePosBeyondBeats (grid.get(), cs.currentLoop.getInPoint(), beats);
        cs.currentLoop.moveOutPointBuffer (newOut);
        cs.loopOrigin.moveInPointBuffer (cs.currentLoop.getInPoint());
        cs.loopOrigin.moveOutPointBuffer (newOut);
    }
    else
    {
        // The point the loop is also written to: with this deck's
        // configuration (no cue switch) a copy, so the memory cue stays.
        const bool cueSwitch = config.cueSwitch;
        const auto& s = wasLooping && ! cueSwitch ? cs.currentLoop : cs.currentCue;
        int targetIn = s.getInPoint();
        int targetOut = s.getOutPoint();
        if (wasLooping)
        {
            const int newOut = getSamplePosBeyondBeats (grid.get(), cs.currentLoop.getInPoint(), beats);
            cs.currentLoop.moveOutPointBuffer (newOut);
            if (cs.hotLoopingNo < 0)
                targetOut = newOut;
        }
        else if ((reverse && p < 1) || (! reverse && p >= length - 1))
        {
            started = false;
        }
        else
        {
            const int start = grid->goodPlaceSample (p, Beats (1, 4), false, 0.125, 0.0);
            const int in = std::max (start, 0);
            const int out = getSamplePosBeyondBeats (grid.get(), start, beats);
            cs.currentLoop.moveInPointBuffer (in);
            cs.currentLoop.moveOutPointBuffer (out);
            targetIn = in;
            targetOut = out;
        }
        if (started)
        {
            if (cueSwitch)
            {
                cs.currentCue.moveInPointBuffer (targetIn);
                cs.currentCue.moveOutPointBuffer (targetOut);
                if (cs.hotLoopingNo < 0)
                    cs.loopBeatsOfCue = beats;
            }
            cs.loopOrigin.moveInPointBuffer (targetIn);
            cs.loopOrigin.moveOutPointBuffer (targetOut);
        }
    }

    if (started)
    {
        const auto* registry = cs.validAutoLoopBeats.get();
        if (registry != nullptr && registry->contains (beats))
        {
            cs.autoBeatLoop = true;
            cs.pendingLoopBeats = cs.loopBeatsOfLoop;
            cs.loopBeatsOfLoop = beats;
            if (config.cueSwitch && cs.hotLoopingNo >= 0)
                cs.hotLoopBeats = beats;
        }
        else
        {
            cs.autoBeatLoop = false;
            cs.pendingLoopBeats = cs.loopBeatsOfLoop = cs.hotLoopBeats = Beats (0, 1);
        }
        cs.loopCutRatio = Beats (1, 1);

        if (cs.currentLoop.isValidLoop())
        {
            const int in = cs.currentLoop.getInPoint();
            const int out = cs.currentLoop.getOutPoint();
            if (playerState.isPlayingNormaly() && ! reverse && out < p + b)
            {
                // The new end lies behind the play head (or inside this
                // block): at the block's end the head lands at the same
                // distance from the nearest of in and out as it stands from
                // the nearest lattice point of the loop's length, counted
                // from the in point's phase.
                double half = 1.0;
                if (beats.numerator % 2 == 0 && beats.numerator > 1)
                    half = static_cast<double> (beats.numerator / 2) / beats.denominator;
                else if (const auto doubled = static_cast<unsigned short> (beats.denominator * 2); doubled != 0)
                    half = static_cast<double> (beats.numerator) / doubled;
                const double inBeat = exactBeatPosition (*grid, in, -1);
                const int ahead = p + b;
                const int x = grid->goodPlaceSample (ahead, beats, true, half, inBeat);
                const int d = ahead - x;
                const int wrapTo = d > 0 ? in + d : out + d;
                core.doSetWarpPointPair (client, ahead, wrapTo, true, true);
                loopTaskOnWarped->load (client, in, out, cs.hotLoopingNo, true);
                core.setTaskOnWarped (loopTaskOnWarped.get());
            }
            else
            {
                loopTaskOnWarped->disarm();
                setWarpPointsIfLooping();
                if (playerState.isOnCueStandby() && cs.autoBeatLoopStartMode)
                {
                    if (offset != 0)
                    {
                        int t = p + offset;
                        if (! reverse && t > out)
                            t = t - out + in;
                        else if (reverse && t < in)
                            t = out - (in - t) - 1;
                        core.doMovePlayingPos (nullptr, t, false);
                    }
                    core.doPlayAndExitCueSampler (client);
                }
            }
        }
    }
    // With no loop the instant slip loop's slip mode would be switched off
    // here; slip is off in this deck.

    if (! wasLooping)
    {
        dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onEnteredLoop);
        core.notifyDeck<&IDjPlayerCoreListener::onCurrentCueChanged> (client);
    }
    dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onBeatLoopChanged);
    notifyDeckLoopStateChanged (client);
}

} // namespace vqxfrm
