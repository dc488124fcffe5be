/*
 * Sets the memory cue, parks the deck on it and finishes hot-cue launches once the play head has
 * landed. Setting the cue updates the points in the shared CueState first, then the beat lengths,
 * then moves the deck, and only then starts a loop and reports the new cue. Going back to the cue
 * first drops the running loop if it must, cancels a launch still waiting for output and then
 * jumps. The landing tasks are loaded beforehand and act when the core executes them at the warp.
 * The dummy overrides at the end only raise check messages.
 */
#include "CueBehavior.h"

#include "CueBehaveDispatcher.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/VinylSpeedAdjustor.h"

#include <algorithm>

namespace vqxfrm
{

// The tasks keep references to this object and are built once here, so arming one later only fills
// in its fields. cueState and dispatcher stay null until attach() is called.
CueBehavior::CueBehavior (DjPlayerCore& coreIn)
    : DjPlayerCore::Behavior (coreIn),
      loopTaskOnWarped (std::make_unique<LoopTaskOnWarped> (coreIn, *this)),
      loopWithKeyShiftTask (std::make_unique<LoopWithKeyShiftTaskOnWarped> (coreIn, *this)),
      cueWithKeyShiftTask (std::make_unique<CueWithKeyShiftTaskOnWarped> (coreIn, *this)),
      hotCueStandbyTask (std::make_unique<HotCueStandbyTaskOnPlayPositionJumped> (coreIn, *this))
{
}

CueBehavior::~CueBehavior() = default;

void CueBehavior::CueWithKeyShiftTaskOnWarped::execute()
{
    // Reading and clearing the flag in one step makes each load good for one landing: a later warp
    // does nothing until load() arms the task again.
    if (! std::exchange (armed, false))
        return;
    // The loop variant starts its loop here, so the loop is already set up when the key shift and
    // the launch report follow.
    onLanded();
    auto& state = behavior.getCore().getDjState();
    int keyChanged = 0;
    // No request is made when the launch asked for no key change or the deck already has that key.
    // keyChanged becomes 1 only if the stretch behaviour accepted the request; the launch is
    // reported either way.
    if (keyShift != kNoKeyChange && keyShift != state.keyShift.load (std::memory_order_relaxed))
        if (auto* stretch = behavior.getCore().getStretchBehavior(); ExistenceConfirmable::confirm (stretch))
            keyChanged = stretch->reqShiftPlayKeySemitone (client, keyShift, true) ? 1 : 0;
    behavior.getCore().notifyHotCueLaunched (client, number, keyChanged);
}

void CueBehavior::LoopWithKeyShiftTaskOnWarped::onLanded()
{
    behavior.startLoop (client, inPoint, outPoint, number, true, Beats (0, 1), Beats (0, 1));
}

IStereoAudioSource* CueBehavior::liveSource() const
{
    auto* source = playerState.source.get();
    return ExistenceConfirmable::confirm (source) ? source : nullptr;
}

int CueBehavior::getMinimumLoopLength() const
{
    // Milliseconds to samples, rounded down: a span of 10 ms at 44100 Hz gives 441.
    return static_cast<int> (core.getOutputSampleRate() * config.minimumSpanMs * 0.001);
}

void CueBehavior::notifyDeckLoopStateChanged (IControlClient* client)
{
    core.notifyDeck<&IDjPlayerCoreListener::onLoopStateChanged> (client);
}

//==============================================================================
void CueBehavior::doSetCurrentCue (IControlClient* client, int in, int out, bool moveToCue, bool startLoop,
                                   bool keepLoopBeats, bool fadeJump)
{
    auto* source = liveSource();
    if (source == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("doSetCurrentCue");
        return;
    }

    auto& cs = *cueState;
    // Read before the branches below, since some of them clear the running loop; it later decides
    // on the loop notification and on jumpNow.
    const bool wasLooping = cs.currentLoop.isValidLoop();
    const int length = source->getLength();
    const int minimum = getMinimumLoopLength();
    bool moved = false;

    // A negative in means that only the out point changes, and a negative out that only the in
    // point does. Each branch returns on bad points before it has changed anything.
    if (in < 0)
    {
        // An out point needs an existing in point, and is refused while a hot loop runs.
        const int c = cs.currentCue.getInPoint();
        if (c < 0 || out <= c || out > length || c + minimum > length || cs.hotLoopingNo >= 0)
            return;
        // A loop that is too short is widened, not refused: with c = 1000, a minimum of 441 and
        // out = 1200, the out point becomes 1441.
        cs.currentCue.moveOutPointBuffer (std::max (out, c + minimum));
    }
    else if (out < 0)
    {
        if (in >= length - 1)
            return;
        cs.currentCue.moveInPointBuffer (in);
        // An in point alone leaves the cue without a loop, so the running loop, its beat data and
        // the warp pair go too.
        cs.currentCue.moveOutPointBuffer (-1);
        cs.currentLoop.clear();
        cs.loopOrigin.clear();
        cs.loopBeatsOfLoop = Beats (0, 1);
        cs.hotLoopingNo = -1;
        cs.lastHotLoopNo = -1;
        cs.loopCutRatio = Beats (1, 1);
        cs.hotLoopBeats = Beats (0, 1);
        source->clearWarpPoint();
        moved = true;
    }
    else
    {
        // An out point past the end is cut to the track length: in = 9000, out = 12000 and length
        // = 10000 give 9000 to 10000. The next check makes sure that widening to the minimum still
        // fits the track.
        const int o = std::min (out, length);
        if (o <= in || length < in + minimum || in >= length - 1)
            return;
        cs.currentCue.moveInPointBuffer (in);
        cs.currentCue.moveOutPointBuffer (std::max (o, in + minimum));
        moved = true;
    }

    if (! keepLoopBeats)
    {
        // Only an auto beat loop loses its points here, because they depend on the beat length
        // forgotten below.
        if (cs.autoBeatLoop)
        {
            cs.currentLoop.clear();
            cs.loopOrigin.clear();
        }
        cs.loopBeatsOfLoop = cs.pendingLoopBeats = cs.hotLoopBeats = cs.loopBeatsOfCue = Beats (0, 1);
        cs.autoBeatLoop = false;
        cs.lastHotLoopNo = -1;
    }
    else
    {
        cs.currentLoop.clear();
        // hotLoopingNo selects which length the cue inherits, so this must run before it is reset
        // below.
        cs.loopBeatsOfCue = cs.hotLoopingNo < 0 ? cs.loopBeatsOfLoop : cs.hotLoopBeats;
    }
    cs.hotLoopingNo = -1;
    cs.lastHotLoopNo = -1;
    cs.loopCutRatio = Beats (1, 1);

    if (! moveToCue)
    {
        // A stop ramp still slowing the deck ends here, at standstill.
        if (auto* stretch = core.getStretchBehavior(); ExistenceConfirmable::confirm (stretch))
        {
            auto& adjustor = stretch->getVinylSpeedAdjustor();
            if (adjustor.getMode() == VinylSpeedAdjustor::kStopping)
            {
                adjustor.finishAtOnce();
                adjustor.dropCompletionTask();
            }
        }
    }
    else
    {
        setBackCueState (true);
        core.doFadeOutAndMovePlayingPos (client, cs.currentCue.getInPoint(), false);
        core.notifyDeck<&IDjPlayerCoreListener::onPlayModeChanged> (client);
    }

    if (! cs.currentCue.isValidLoop())
    {
        if (wasLooping)
            notifyDeckLoopStateChanged (client);
    }
    else if (startLoop)
    {
        // No slicer exists yet, so a loop start is never blocked by one.
        const bool jumpNow = keepLoopBeats || ! wasLooping;
        // The qualified call bypasses any override, so with the deck moved to the cue the loop
        // starts in the plain way. The other call is virtual and lets a derived behaviour decide.
        if (moveToCue)
            CueBehavior::doLoop (client, cs.currentCue, false, 0, jumpNow, moved, fadeJump, Beats (0, 1));
        else
            doLoop (client, cs.currentCue, false, 0, jumpNow, moved, fadeJump, Beats (0, 1));
    }

    core.notifyDeck<&IDjPlayerCoreListener::onCurrentCueChanged> (client);
}

void CueBehavior::doBackToCurrentCue (IControlClient* client, bool keepPlaying, bool keepLoop)
{
    if (! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("doBackToCurrentCue");
        return;
    }
    auto* source = liveSource();
    auto& cs = *cueState;
    if (source == nullptr || cs.currentCue.getInPoint() < 0)
        return;

    // Kept in a local because the block below resets the member, and the notification still
    // depends on it.
    const int hotLoop = cs.hotLoopingNo;
    // keepLoop spares only a loop that is not a hot loop; a running hot loop ends in either case.
    if (! keepLoop || hotLoop >= 0)
    {
        cs.currentLoop.clear();
        cs.loopOrigin.clear();
        cs.loopBeatsOfLoop = Beats (0, 1);
        cs.hotLoopingNo = -1;
        cs.lastHotLoopNo = -1;
        cs.loopCutRatio = Beats (1, 1);
        cs.hotLoopBeats = Beats (0, 1);
        exitAutoBeatLoop (true);
        source->clearWarpPoint();
        if (hotLoop >= 0)
            notifyDeckLoopStateChanged (client);
    }

    cs.hotCueSamplerNo = -1;
    cancelHotCueStartIfOutputWaiting();
    setBackCueState (true);

    core.doFadeOutAndMovePlayingPos (client, cs.currentCue.getInPoint(), keepPlaying);

    if (! keepPlaying && ExistenceConfirmable::confirm (dispatcher))
        dispatcher->notifyToCueBehaveListeners (&ICueBehaveListener::onEnteredBackCueState);
}

void CueBehavior::setBackCueState (bool on)
{
    if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (cueState))
    {
        VQX_CHECK_FAILED ("setBackCueState");
        return;
    }
    // Listeners hear only real changes, so setting the same state twice notifies once.
    if (cueState->backCueState == on)
        return;
    cueState->backCueState = on;
    dispatcher->notifyToCueBehaveListeners (on ? &ICueBehaveListener::onEnteredBackCueState
                                               : &ICueBehaveListener::onExitedFromBackCueState);
}

void CueBehavior::cancelHotCueStartIfOutputWaiting()
{
    auto* waitState = playerState.getOutputWaitState();
    if (! ExistenceConfirmable::confirm (&playerState) || ! ExistenceConfirmable::confirm (waitState))
    {
        VQX_CHECK_FAILED ("cancelHotCueStartIfOutputWaiting");
        return;
    }
    // Kinds 1 and 2: a hot-cue start waiting for output.
    const int kind = waitState->getPendingKind();
    if (kind != 1 && kind != 2)
        return;
    // Disarming covers a warp that may still arrive; clearing the warp point below removes the
    // pending jump itself. Any other pending kind is left untouched.
    loopTaskOnWarped->disarm();
    waitState->setPendingKind (0);
    if (auto* source = liveSource())
        source->clearWarpPoint();
}

bool CueBehavior::exitAutoBeatLoop (bool clearHotLoopInfo)
{
    if (! ExistenceConfirmable::confirm (cueState) || ! ExistenceConfirmable::confirm (&playerState))
    {
        VQX_CHECK_FAILED ("exitAutoBeatLoop");
        return true;
    }
    auto& cs = *cueState;
    if (! cs.autoBeatLoop)
        return false;
    cs.currentLoop.clear();
    cs.loopOrigin.clear();
    cs.loopBeatsOfLoop = Beats (0, 1);
    cs.pendingLoopBeats = Beats (0, 1);
    cs.autoBeatLoop = false;
    // Without this flag the last hot loop's number and beat length survive the exit. hotLoopingNo
    // and the cut ratio are not touched in either case.
    if (clearHotLoopInfo)
    {
        cs.lastHotLoopNo = -1;
        cs.hotLoopBeats = Beats (0, 1);
    }
    return true;
}

//==============================================================================
void DummyCueBehavior::doSetCurrentCue (IControlClient*, int, int, bool, bool, bool, bool)
{
    // The cue state is left alone. Methods that are not virtual, such as doBackToCurrentCue, have
    // no dummy version and run the code above.
    VQX_CHECK_FAILED ("doSetCurrentCue");
}

void DummyCueBehavior::doLoop (IControlClient*, const CuePoint&, bool, int, bool, bool, bool, Beats)
{
    VQX_CHECK_FAILED ("doLoop");
}

void DummyCueBehavior::doLoopCut (IControlClient*, Beats, bool, int) { VQX_CHECK_FAILED ("doLoopCut"); }

int DummyCueBehavior::doHotCueLaunch (IControlClient*, int, int, bool, int)
{
    VQX_CHECK_FAILED ("doHotCueLaunch");
    // The caller still gets a value, always 0, and no jump or key shift has been requested.
    return 0;
}

void DummyCueBehavior::doHotCueRec (IControlClient*, int, bool, int, int, Beats) { VQX_CHECK_FAILED ("doHotCueRec"); }
void DummyCueBehavior::doAutoBeatLoop (IControlClient*, Beats, bool, int, bool) { VQX_CHECK_FAILED ("doAutoBeatLoop"); }
void DummyCueBehavior::doSlipBeatLoop (IControlClient*, Beats, bool, int) { VQX_CHECK_FAILED ("doSlipBeatLoop"); }

} // namespace vqxfrm
