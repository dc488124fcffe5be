/*
 * Carries cue, hot cue and loop commands from the control side to the deck's current cue behaviour
 * on the audio thread. A req... method hands queueRequest a direct call and a task type with the
 * same arguments, and both lead to the same do... method, here or on the behaviour. One CueState
 * holds the points, loop numbers and beat lengths and is shared with whichever behaviour is
 * attached. After a block, a routine task publishes a copy of that state for readers elsewhere.
 * Loop adjustments travel separately, as pending atomics that the queued task empties.
 */
#include "CueBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"

#include <cmath>
#include <cstdint>

#include <algorithm>

namespace vqxfrm
{

namespace
{
// Room reserved up front, so that adding up to eight listeners does not allocate. More are still
// accepted, at the price of a reallocation.
constexpr std::size_t kListenerRoom = 8;
}

namespace
{
// After every block: the copy of the cue points follows the block's changes.
class PublishCuesTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit PublishCuesTask (CueBehaveDispatcher& d) noexcept : dispatcher (d) {}
    void execute (const Float2*, Float2*, int) override { dispatcher.publishCues(); }

private:
    CueBehaveDispatcher& dispatcher;
};
} // namespace

CueBehaveDispatcher::CueBehaveDispatcher (DjPlayerCore& coreIn)
    : BehaveDispatcher (coreIn),
      controllerA (coreIn.getConfig(), coreIn, coreIn.getDjState()),
      controllerB (coreIn.getConfig(), coreIn, coreIn.getDjState()),
      cueState (std::make_unique<CueState> (coreIn.getConfig().hotCueCount)),
      reloopTask (std::make_unique<ReloopTaskOnWarped> (coreIn, *this)),
      publishedCues (coreIn.getConfig().hotCueCount)
{
    listeners.reserve (kListenerRoom);
    // The renderer owns the task.
    coreIn.addPostRenderRoutineTask (new PublishCuesTask (*this));

    // The current cue and the hot cues share controllerA, while the running loop has controllerB
    // to itself. Only the hot cues get this dispatcher as a listener here, so the buffer reports
    // this wiring brings to onCueBufferStatusChanged concern hot cues.
    auto& cs = *cueState;
    cs.currentCue.setCueBufferController (&controllerA);
    for (int i = 0; i < cs.hotCues.size(); ++i)
    {
        auto& point = cs.hotCues.getCuePoint (i);
        point.setCueBufferController (&controllerA);
        point.addListener (this);
    }
    cs.currentLoop.setCueBufferController (&controllerB);
}

CueBehaveDispatcher::~CueBehaveDispatcher() = default;

void CueBehaveDispatcher::onBehaviorChanged (CueBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior))
    {
        VQX_CHECK_FAILED ("onBehaviorChanged");
        return;
    }
    // The new behaviour is given the same CueState as the one before it, so cues, loops and their
    // beat lengths carry over the change.
    behavior->attach (cueState.get(), this);
    core.notifyDeck<&IDjPlayerCoreListener::onQuantizeSettingChanged> (nullptr);
}

void CueBehaveDispatcher::addListener (ICueBehaveListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("addListener");
        return; // a dead (or null) listener is refused, not kept to be dropped later
    }
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void CueBehaveDispatcher::notifyToCueBehaveListeners (void (ICueBehaveListener::*operation)())
{
    // The loop goes by index, reads the size anew and calls through a copy of the entry, so a
    // callback that adds a listener may make the vector reallocate without breaking the walk; the
    // newcomer is called in the same pass. A dead entry is erased without advancing i, since the
    // next one slides into its place.
    for (std::size_t i = 0; i < listeners.size();)
    {
        const auto listener = listeners[i];
        if (! listener.isLive())
        {
            VQX_CHECK_FAILED ("notifyToCueBehaveListeners");
            listeners.erase (listeners.begin() + static_cast<std::ptrdiff_t> (i)); // never reallocates
            continue;
        }
        (listener->*operation)();
        ++i;
    }
}

//==============================================================================
bool CueBehaveDispatcher::reqSetCurrentCue (IControlClient* client, int in, int out, bool moveToCue, bool startLoop,
                                            CueExInfo info)
{
    class doSetCurrentCueTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doSetCurrentCueTask (CueBehaveDispatcher& d, IControlClient* c, int i, int o, bool m, bool s, CueExInfo x) noexcept
            : dispatcher (d), client (c), in (i), out (o), moveToCue (m), startLoop (s), info (x)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.doSetCurrentCue (client, in, out, moveToCue, startLoop, info);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        int in, out;
        bool moveToCue, startLoop;
        CueExInfo info;
    };

    return core.queueRequest<doSetCurrentCueTask> ([&] { doSetCurrentCue (client, in, out, moveToCue, startLoop, info); },
                                            *this, client, in, out, moveToCue, startLoop, info);
}

// Refuses the whole command when the output's wait state does not accept one of the points. A
// negative point skips its check: in = -1 with out = 5000 asks only about the loop out.
void CueBehaveDispatcher::doSetCurrentCue (IControlClient* client, int in, int out, bool moveToCue, bool startLoop,
                                           CueExInfo info)
{
    auto* waitState = playerState.getOutputWaitState();
    if (! ExistenceConfirmable::confirm (&playerState) || ! ExistenceConfirmable::confirm (waitState))
    {
        VQX_CHECK_FAILED ("doSetCurrentCue");
        return;
    }
    if (in >= 0 && ! waitState->acceptsCuePointChange (true))
        return;
    if (out >= 0 && ! waitState->acceptsLoopOutChange (true))
        return;

    auto& behavior = refBehavior();
    if (! info.ignoreQuantize)
    {
        behavior.doSetCurrentCue (client, in, out, moveToCue, startLoop, false, true);
        return;
    }

    // The qualified call runs the base class version even if the current behaviour overrides it,
    // so whatever the override adds is passed over.
    behavior.CueBehavior::doSetCurrentCue (client, in, out, moveToCue, startLoop, false, true);
    auto& cs = *cueState;
    // Validity is read after the call because it depends on the points just set. With loopBeats
    // 4/1 and a valid loop, 4/1 is stored for both the loop and the cue. A numerator of 0 means no
    // beat length, and the state stays as the call left it.
    if (info.loopBeats.numerator != 0 && cs.currentLoop.isValidLoop())
    {
        cs.autoBeatLoop = true;
        cs.loopBeatsOfLoop = info.loopBeats;
        cs.loopBeatsOfCue = info.loopBeats;
        core.notifyDeck<&IDjPlayerCoreListener::onLoopStateChanged> (client);
    }
}

bool CueBehaveDispatcher::reqBackToCurrentCue (IControlClient* client, bool keepPlaying, bool keepLoop)
{
    class doBackToCurrentCueTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doBackToCurrentCueTask (CueBehaveDispatcher& d, IControlClient* c, bool p, bool l) noexcept
            : dispatcher (d), client (c), keepPlaying (p), keepLoop (l)
        {
        }
        // The behaviour is looked up when the task runs, not when the request is made, so a change
        // of behaviour in between is respected. The other tasks that call refBehavior() work the
        // same way.
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.refBehavior().doBackToCurrentCue (client, keepPlaying, keepLoop);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        bool keepPlaying, keepLoop;
    };

    return core.queueRequest<doBackToCurrentCueTask> (
        [&] { refBehavior().doBackToCurrentCue (client, keepPlaying, keepLoop); }, *this, client, keepPlaying, keepLoop);
}

void CueBehaveDispatcher::reqExitBackCueState (IControlClient* client, bool notify, bool clearSamplerNo)
{
    class doExitBackCueStateTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doExitBackCueStateTask (CueBehaveDispatcher& d, IControlClient* c, bool n, bool s) noexcept
            : dispatcher (d), client (c), notify (n), clearSamplerNo (s)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.doExitBackCueState (client, notify, clearSamplerNo);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        bool notify, clearSamplerNo;
    };

    core.queueRequest<doExitBackCueStateTask> ([&] { doExitBackCueState (client, notify, clearSamplerNo); }, *this,
                                               client, notify, clearSamplerNo);
}

void CueBehaveDispatcher::doExitBackCueState (IControlClient* client, bool notify, bool clearSamplerNo)
{
    auto& cs = *cueState;
    // Comes before the early return, so the sampler number is cleared even when the deck is not in
    // the back cue state.
    if (clearSamplerNo)
        cs.hotCueSamplerNo = -1;
    if (! cs.backCueState)
        return;
    // The flag drops before the listeners are called, so a listener that asks for the exit again
    // finds nothing to do. They are told regardless of notify, which only decides about the deck's
    // play mode message.
    cs.backCueState = false;
    notifyToCueBehaveListeners (&ICueBehaveListener::onExitedFromBackCueState);
    if (notify)
        core.notifyDeck<&IDjPlayerCoreListener::onPlayModeChanged> (client);
}

// The list travels as a bare pointer and its records are read when the request is carried out, so
// the caller has to keep it alive until then. A null list is allowed and, with resetAll, just
// clears.
void CueBehaveDispatcher::reqResetCueInfo (IControlClient* client, const CuePointInfoList* list, bool resetAll,
                                           bool ensureBuffers)
{
    class doResetCueInfoTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doResetCueInfoTask (CueBehaveDispatcher& d, IControlClient* c, const CuePointInfoList* l, bool r, bool e) noexcept
            : dispatcher (d), client (c), list (l), resetAll (r), ensureBuffers (e)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.doResetCueInfo (client, list, resetAll, ensureBuffers, nullptr);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        const CuePointInfoList* list;
        bool resetAll, ensureBuffers;
    };

    core.queueRequest<doResetCueInfoTask> ([&] { doResetCueInfo (client, list, resetAll, ensureBuffers, nullptr); },
                                           *this, client, list, resetAll, ensureBuffers);
}

void CueBehaveDispatcher::publishCues() noexcept
{
    // While a reset holds publishing back, readers keep the previous complete copy.
    if (publishingHeld || ! ExistenceConfirmable::confirm (cueState.get()))
        return;
    publishedCues.publish (*cueState, cueResets);
}

void CueBehaveDispatcher::readPublishedCues (PublishedCueState::Snapshot& out)
{
    // On the audio thread the copy is refreshed first, so a reader there sees changes made earlier
    // in the same block. Other threads get the last published copy, which can lag behind the live
    // state.
    if (SystemThreadIdentifier::isAudioThread())
        publishCues();
    publishedCues.read (out);
}

// Clears the state, loads hot cues from the list, or does both in that order. cueResets rises once
// for a run that does either and goes out with the published copy; a run with no list and no
// resetAll leaves it alone. Every way out has to release publishingHeld, because publishCues would
// otherwise return early from then on.
void CueBehaveDispatcher::doResetCueInfo (IControlClient* client, const CuePointInfoList* list, bool resetAll,
                                          bool ensureBuffers, IStereoAudioSource*)
{
    auto& cs = *cueState;
    // Half-reset cues are never published: a reader would take the old
    // track's hot cues for the new track's.
    publishingHeld = true;
    if (resetAll)
    {
        ++cueResets;
        cs.currentCue.clear();
        cs.currentLoop.clear();
        cs.loopOrigin.clear();
        cs.hotCues.resetAll();
        // In these fields -1 stands for no hot cue and a beat length of 0/1 for none, while 1/1 is
        // the neutral cut ratio.
        cs.hotLoopingNo = cs.lastHotLoopNo = cs.hotCueSamplerNo = -1;
        cs.autoBeatLoop = false;
        cs.loopBeatsOfLoop = cs.loopBeatsOfCue = cs.pendingLoopBeats = cs.hotLoopBeats = Beats (0, 1);
        cs.loopCutRatio = Beats (1, 1);
        cs.backCueState = false;
    }

    // Null is a valid request to clear only, so it ends without the check message that a dead list
    // gets.
    if (list == nullptr)
    {
        publishingHeld = false;
        return;
    }
    if (! ExistenceConfirmable::confirm (list))
    {
        publishingHeld = false;
        VQX_CHECK_FAILED ("doResetCueInfo");
        return;
    }
    // Takes the smaller count: with 8 hot cues and 4 records, points 0 to 3 are set and 4 to 7
    // keep what they had, or stay cleared after resetAll. Records beyond the last hot cue are
    // ignored.
    const int count = std::min (list->size(), cs.hotCues.size());
    for (int i = 0; i < count; ++i)
        cs.hotCues.setCueInfo (i, list->getRecord (i), ensureBuffers, nullptr);
    // The resetAll branch has already counted this run, so only a plain load is counted here, once
    // its records are in.
    if (! resetAll)
        ++cueResets;
    publishingHeld = false;
    core.notifyHotCueChanged (client, -1);
}

namespace
{
// Serves both recording requests. reqHotCueRec fills in -1, -1 and 0/1 because it has no points or
// length to give; reqHotCueRecAt passes the caller's values with erase fixed to false.
class doHotCueRecTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    doHotCueRecTask (CueBehaveDispatcher& d, IControlClient* c, int n, bool e, int i, int o,
                     Fraction<unsigned short> b) noexcept
        : dispatcher (d), client (c), number (n), erase (e), in (i), out (o), beats (b)
    {
    }
    void execute (const Float2*, Float2*, int) override
    {
        dispatcher.doHotCueRec (client, number, erase, in, out, beats);
    }

private:
    CueBehaveDispatcher& dispatcher;
    IControlClient* client;
    int number;
    bool erase;
    int in, out;
    Fraction<unsigned short> beats;
};
} // namespace

void CueBehaveDispatcher::reqHotCueRec (IControlClient* client, int number, bool erase)
{
    const Beats none (0, 1);
    core.queueRequest<doHotCueRecTask> ([&] { doHotCueRec (client, number, erase, -1, -1, none); }, *this, client,
                                        number, erase, -1, -1, none);
}

void CueBehaveDispatcher::reqHotCueRecAt (IControlClient* client, int number, int in, int out, Beats beats)
{
    core.queueRequest<doHotCueRecTask> ([&] { doHotCueRec (client, number, false, in, out, beats); }, *this, client,
                                        number, false, in, out, beats);
}

void CueBehaveDispatcher::doHotCueRec (IControlClient* client, int number, bool erase, int in, int out, Beats beats)
{
    // While a sampler number is set, both recording and erasing are ignored. doExitBackCueState
    // with clearSamplerNo, or a full reset, puts it back to -1.
    if (cueState->hotCueSamplerNo >= 0)
        return;
    refBehavior().doHotCueRec (client, number, erase, in, out, beats);
}

void CueBehaveDispatcher::reqHotCueLaunch (IControlClient* client, int number, int key)
{
    class doHotCueLaunchTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doHotCueLaunchTask (CueBehaveDispatcher& d, IControlClient* c, int n, int k) noexcept
            : dispatcher (d), client (c), number (n), key (k)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.refBehavior().doHotCueLaunch (client, number, key, true, 0);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        int number, key;
    };

    core.queueRequest<doHotCueLaunchTask> ([&] { refBehavior().doHotCueLaunch (client, number, key, true, 0); },
                                           *this, client, number, key);
}

void CueBehaveDispatcher::reqHotCueSamplerStop (IControlClient* client, int number, bool returnToCue)
{
    class doHotCueSamplerStopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doHotCueSamplerStopTask (CueBehaveDispatcher& d, IControlClient* c, int n, bool r) noexcept
            : dispatcher (d), client (c), number (n), returnToCue (r)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.refBehavior().doHotCueSamplerStop (client, number, returnToCue);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        int number;
        bool returnToCue;
    };

    core.queueRequest<doHotCueSamplerStopTask> (
        [&] { refBehavior().doHotCueSamplerStop (client, number, returnToCue); }, *this, client, number, returnToCue);
}

void CueBehaveDispatcher::reqReloop (IControlClient* client, int offset)
{
    class doReloopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doReloopTask (CueBehaveDispatcher& d, IControlClient* c, int o) noexcept : dispatcher (d), client (c), offset (o) {}
        void execute (const Float2*, Float2*, int) override { dispatcher.refBehavior().doReloop (client, offset); }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        int offset;
    };

    core.queueRequest<doReloopTask> ([&] { refBehavior().doReloop (client, offset); }, *this, client, offset);
}

bool CueBehaveDispatcher::reqExitLoop (IControlClient* client, bool notify)
{
    class doExitLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doExitLoopTask (CueBehaveDispatcher& d, IControlClient* c, bool n) noexcept : dispatcher (d), client (c), notify (n) {}
        void execute (const Float2*, Float2*, int) override { dispatcher.refBehavior().doExitLoop (client, notify); }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        bool notify;
    };

    return core.queueRequest<doExitLoopTask> ([&] { refBehavior().doExitLoop (client, notify); }, *this, client, notify);
}

void CueBehaveDispatcher::reqLoopCut (IControlClient* client, Beats ratio, bool jump, int offset)
{
    class doLoopCutTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doLoopCutTask (CueBehaveDispatcher& d, IControlClient* c, Beats r, bool j, int o) noexcept
            : dispatcher (d), client (c), ratio (r), jump (j), offset (o)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.refBehavior().doLoopCut (client, ratio, jump, offset);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        Beats ratio;
        bool jump;
        int offset;
    };

    // A cut without a source or a valid loop is dropped before queuing. The loop can still end
    // before the task runs, so the check holds only for the moment of the request.
    auto* source = playerState.source.get();
    if (source == nullptr || ! ExistenceConfirmable::confirm (source) || ! cueState->currentLoop.isValidLoop())
        return;
    core.queueRequest<doLoopCutTask> ([&] { refBehavior().doLoopCut (client, ratio, jump, offset); }, *this, client,
                                      ratio, jump, offset);
}

void CueBehaveDispatcher::reqLoopMove (IControlClient* client, int count, int extra)
{
    class doLoopMoveTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doLoopMoveTask (CueBehaveDispatcher& d, IControlClient* c, int n, int e) noexcept
            : dispatcher (d), client (c), count (n), extra (e)
        {
        }
        void execute (const Float2*, Float2*, int) override { dispatcher.doLoopMove (client, count); }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        int count;
        [[maybe_unused]] int extra; // carried, without effect
    };

    core.queueRequest<doLoopMoveTask> ([&] { doLoopMove (client, count); }, *this, client, count, extra);
}

// Moves the loop by count times its own length and keeps that length. A loop from 10000 to 14000
// with count 2 goes to 18000 to 22000; with count -3 it would start at -2000 and is set to 0 to
// 4000 instead.
void CueBehaveDispatcher::doLoopMove (IControlClient* client, int count)
{
    if (! ExistenceConfirmable::confirm (&playerState))
    {
        VQX_CHECK_FAILED ("doLoopMove");
        return;
    }
    const auto& loop = cueState->currentLoop;
    const std::int64_t in = loop.getInPoint();
    const std::int64_t out = loop.getOutPoint();
    const std::int64_t length = out - in;
    // Worked out in 64 bits, because count times length can pass the int range before the limits
    // below bring the points back.
    const std::int64_t shift = static_cast<std::int64_t> (count) * length;
    const std::int64_t end = static_cast<std::int64_t> (playerState.getTotalLengthInSample()) - 2;
    std::int64_t newIn = in + shift;
    std::int64_t newOut = out + shift;
    if (newIn < 0)
    {
        newIn = 0;
        newOut = length;
    }
    // The last allowed out point is the total length minus 2. With 20000 frames end is 19998, so
    // 18000 to 22000 becomes 15998 to 19998: the loop slides back rather than shrinking.
    if (newOut > end)
    {
        newOut = end;
        newIn = end - length;
    }
    // A total length of 0 or 1 gives a negative end, and the step above can then have produced
    // negative points. They are replaced with a loop that starts at 0.
    if (end < 0)
    {
        newIn = 0;
        newOut = length;
    }
    refBehavior().doSetCurrentCue (client, static_cast<int> (newIn), static_cast<int> (newOut), false, true, true,
                                   true);
}

// Adds to what is already pending, so small moves made before the task runs are summed: 100, 100
// and -30 leave 170. doAdjustLoopPoint takes the sum and sets it back to 0.
void CueBehaveDispatcher::addPendingLoopShift (bool inPoint, int samples) noexcept
{
    (inPoint ? pendingLoopInShift : pendingLoopOutShift).fetch_add (samples, std::memory_order_relaxed);
}

// Replaces instead of adding: the last length set before the task runs wins. A value of 0 or less
// counts as no request.
void CueBehaveDispatcher::setPendingLoopLength (float beats) noexcept
{
    pendingLoopLength.exchange (beats, std::memory_order_relaxed);
}

namespace
{
class doAdjustLoopPointTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    doAdjustLoopPointTask (CueBehaveDispatcher& d, IControlClient* c, bool i) noexcept
        : dispatcher (d), client (c), inPoint (i)
    {
    }
    // The task carries only which point to move. The amount is taken from the pending values at
    // run time, so with several tasks queued for one point the first applies the whole sum and the
    // others find 0 and do nothing.
    void execute (const Float2*, Float2*, int) override { dispatcher.doAdjustLoopPoint (client, inPoint); }

private:
    CueBehaveDispatcher& dispatcher;
    IControlClient* client;
    bool inPoint;
};
} // namespace

void CueBehaveDispatcher::reqAdjustLoopPoint (IControlClient* client, bool inPoint)
{
    core.queueRequest<doAdjustLoopPointTask> ([&] { doAdjustLoopPoint (client, inPoint); }, *this, client, inPoint);
}

// Shares the out point request: a pending length takes precedence there, and without one the
// pending out shift is applied.
void CueBehaveDispatcher::reqAdjustLoopLength (IControlClient* client)
{
    reqAdjustLoopPoint (client, false);
}

// Turns a pending length or a pending shift into new loop points and hands them to the behaviour.
// A positive length comes first and moves the out point whatever inPoint says; a shift that is
// also pending then stays for a later call.
void CueBehaveDispatcher::doAdjustLoopPoint (IControlClient* client, bool inPoint)
{
    auto& cs = *cueState;
    int shift = 0;
    // Taken with an exchange, so a length is used once. It is consumed even if one of the checks
    // below returns early, and is not kept for a later loop.
    const float length = pendingLoopLength.exchange (0.0f, std::memory_order_relaxed);
    if (length > 0.0f)
    {
        if (! cs.currentLoop.isValidLoop())
            return;
        const auto grid = playerState.getFormattedBeatGrid();
        if (! ExistenceConfirmable::confirm (grid.get()) || ! grid->hasBeats())
        {
            VQX_CHECK_FAILED ("doAdjustLoopPoint");
            return;
        }
        // The tempo is taken from the grid at the loop's in point, so a tempo change further
        // inside the loop does not enter the calculation.
        const int k = grid->getBeatIndexAtSample (cs.currentLoop.getInPoint(), 1.0);
        const double bpm = grid->getSectionBpm (k, 1);
        // Written as a negated comparison so that NaN is refused too, not only zero and negative
        // values. The bpm is the divisor in the next step.
        if (! (bpm > 0.0))
        {
            VQX_CHECK_FAILED ("doAdjustLoopPoint");
            return;
        }
        // Converts beats to samples: bpm times 1/60000 is beats per millisecond. At 48 samples per
        // millisecond and 120 bpm, 4 beats last 2000 ms, or about 96000 samples.
        const double samples = std::floor (UnitOfTime::getSamplesPerMs() * static_cast<double> (length)
                                           / (bpm * 0.000016666666666666667));
        // The length becomes a shift of the out point: with in 10000, out 58000 and 96000 samples,
        // shift is 48000 and the out point is headed for 106000. From here on, lengths and shifts
        // share the same code and limits.
        shift = static_cast<int> (cs.currentLoop.getInPoint() + samples - cs.currentLoop.getOutPoint());
        inPoint = false;
    }
    else
    {
        shift = (inPoint ? pendingLoopInShift : pendingLoopOutShift).exchange (0, std::memory_order_relaxed);
    }

    if (shift == 0)
        return;
    auto& behavior = refBehavior();
    // Tested after the shift was taken, so moves made without a loop are discarded instead of
    // being applied to the next one.
    if (! cs.currentLoop.isValidLoop())
        return;
    int in = cs.currentLoop.getInPoint();
    int out = cs.currentLoop.getOutPoint();
    const int minimum = behavior.getMinimumLoopLength();
    if (inPoint)
    {
        std::int64_t moved = std::int64_t (in) + shift;
        // Keeps the in point at 0 or later and at least the minimum length before the out point:
        // with out 5000 and a minimum of 500, moving 1000 by 4000 stops at 4500.
        moved = std::min<std::int64_t> (std::max<std::int64_t> (moved, 0), out - minimum);
        const auto newIn = static_cast<int> (moved);
        if (newIn == in)
            return;
        in = newIn;
    }
    else
    {
        auto* source = playerState.source.get();
        const std::int64_t sourceLength = source != nullptr ? source->getLength() : playerState.getTotalLengthInSample();
        // Keeps the out point at least the minimum length after the in point and no later than the
        // end of the source. The end is applied last, so it wins where the two conflict. With in
        // 1000 and a minimum of 500, an out point of 5000 moved by -4800 becomes 1500.
        const auto newOut = static_cast<int> (
            std::min<std::int64_t> (std::max<std::int64_t> (std::int64_t (out) + shift, in + minimum), sourceLength));
        // A move swallowed completely by the limits ends here, without a call to the behaviour.
        if (newOut == out)
            return;
        out = newOut;
    }

    // With either hot loop number set, the behaviour adjusts the hot loop. Otherwise the base
    // class version sets the points, passing over any override in the current behaviour.
    if (cs.hotLoopingNo < 0 && cs.lastHotLoopNo < 0)
        behavior.CueBehavior::doSetCurrentCue (client, in, out, false, true, false, true);
    else
        behavior.adjustHotLoopPoint (client, in, out);
}

void CueBehaveDispatcher::onCueBufferStatusChanged (const CuePoint& point)
{
    reqCueBufferEnsured (point);
}

void CueBehaveDispatcher::reqCueBufferEnsured (const CuePoint& point)
{
    class doCueBufferEnsuredTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doCueBufferEnsuredTask (CueBehaveDispatcher& d, const CuePoint& p) noexcept : dispatcher (d), point (p) {}
        // The point lives as long as the dispatcher: its number is read now.
        void execute (const Float2*, Float2*, int) override { dispatcher.doCueBufferEnsured (point.getIndex()); }

    private:
        CueBehaveDispatcher& dispatcher;
        const CuePoint& point;
    };

    core.queueRequest<doCueBufferEnsuredTask> ([&] { doCueBufferEnsured (point.getIndex()); }, *this, point);
}

void CueBehaveDispatcher::doCueBufferEnsured (int pointNumber)
{
    core.notifyCueBufferEnsured (pointNumber);
}

} // namespace vqxfrm

//==============================================================================
// Beat loops.
namespace vqxfrm
{

bool CueBehaveDispatcher::reqAutoBeatLoop (IControlClient* client, Beats beats, bool jump, int offset, bool fromCue)
{
    class doAutoBeatLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doAutoBeatLoopTask (CueBehaveDispatcher& d, IControlClient* c, Beats b, bool j, int o, bool f) noexcept
            : dispatcher (d), client (c), beats (b), jump (j), offset (o), fromCue (f)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.refBehavior().doAutoBeatLoop (client, beats, jump, offset, fromCue);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        Beats beats;
        bool jump;
        int offset;
        bool fromCue;
    };

    // The result is about the request, not the loop: what the behaviour makes of these arguments
    // is not reported back to the caller.
    return core.queueRequest<doAutoBeatLoopTask> (
        [&] { refBehavior().doAutoBeatLoop (client, beats, jump, offset, fromCue); }, *this, client, beats, jump,
        offset, fromCue);
}

bool CueBehaveDispatcher::reqSlipBeatLoop (IControlClient* client, Beats beats, bool jump, int offset)
{
    class doSlipBeatLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doSlipBeatLoopTask (CueBehaveDispatcher& d, IControlClient* c, Beats b, bool j, int o) noexcept
            : dispatcher (d), client (c), beats (b), jump (j), offset (o)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.refBehavior().doSlipBeatLoop (client, beats, jump, offset);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        Beats beats;
        bool jump;
        int offset;
    };

    return core.queueRequest<doSlipBeatLoopTask> ([&] { refBehavior().doSlipBeatLoop (client, beats, jump, offset); },
                                                  *this, client, beats, jump, offset);
}

bool CueBehaveDispatcher::reqRegistValidAutoLoopBeats (IControlClient* client, const std::vector<Beats>& lengths)
{
    class doRegistValidAutoLoopBeatsTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doRegistValidAutoLoopBeatsTask (CueBehaveDispatcher& d, IControlClient* c,
                                        const AutoLoopBeatsRegistryPtr& r) noexcept
            : dispatcher (d), client (c), registry (r)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.doRegistValidAutoLoopBeats (client, registry);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        AutoLoopBeatsRegistryPtr registry; // the task's count: never the last one
    };

    // An empty list is refused before anything is built or queued, and the registered lengths stay
    // in force. The result is still true.
    if (lengths.empty())
    {
        VQX_CHECK_FAILED ("doRegistValidAutoLoopBeats");
        return true;
    }
    // Built here by the requester, so the audio thread only takes a count on a finished object and
    // does not have to copy the lengths.
    const AutoLoopBeatsRegistryPtr registry (new AutoLoopBeatsRegistry (lengths));
    return core.queueRequest<doRegistValidAutoLoopBeatsTask> (
        [&] { doRegistValidAutoLoopBeats (client, registry); }, *this, client, registry);
}

void CueBehaveDispatcher::doRegistValidAutoLoopBeats (IControlClient*, const AutoLoopBeatsRegistryPtr& registry)
{
    if (! ExistenceConfirmable::confirm (registry.get()) || registry->getLengths().empty())
    {
        VQX_CHECK_FAILED ("doRegistValidAutoLoopBeats");
        return;
    }
    // The registry replaced goes to the engine's deleter when this was its
    // last count.
    cueState->validAutoLoopBeats = registry;
}

bool CueBehaveDispatcher::reqClearAutoBeatLoopInfo (IControlClient* client)
{
    class doClearAutoBeatLoopInfoTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doClearAutoBeatLoopInfoTask (CueBehaveDispatcher& d, IControlClient* c) noexcept : dispatcher (d), client (c) {}
        void execute (const Float2*, Float2*, int) override { dispatcher.doClearAutoBeatLoopInfo (client); }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
    };

    return core.queueRequest<doClearAutoBeatLoopInfoTask> ([&] { doClearAutoBeatLoopInfo (client); }, *this, client);
}

void CueBehaveDispatcher::doClearAutoBeatLoopInfo (IControlClient* client)
{
    auto& cs = *cueState;
    // Both answers are worked out before the fields are cleared, because they depend on
    // autoBeatLoop. The loop's points are not touched, so a running loop keeps its range and only
    // loses its beat length.
    const bool reportLoop = cs.autoBeatLoop && cs.currentLoop.isValidLoop();
    const bool reportHot = cs.autoBeatLoop && cs.hotLoopingNo >= 0;
    for (int i = 0; i < cs.hotCues.size(); ++i)
        cs.hotCues.setLoopBeat (i, Beats (0, 1));
    cs.hotLoopBeats = cs.loopBeatsOfLoop = cs.loopBeatsOfCue = cs.pendingLoopBeats = Beats (0, 1);
    cs.autoBeatLoop = false;
    if (reportLoop)
        core.notifyDeck<&IDjPlayerCoreListener::onLoopStateChanged> (client);
    // The stored lengths of all hot cues were cleared, but only the one that is looping is
    // reported, and only if it was a beat loop.
    if (reportHot)
        core.notifyHotCueChanged (client, cs.hotLoopingNo);
}

bool CueBehaveDispatcher::reqJumpToLoopIn (IControlClient* client, bool useBehavior)
{
    class doJumpToLoopInTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doJumpToLoopInTask (CueBehaveDispatcher& d, IControlClient* c, bool u) noexcept
            : dispatcher (d), client (c), useBehavior (u)
        {
        }
        void execute (const Float2*, Float2*, int) override { dispatcher.doJumpToLoopIn (client, useBehavior); }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        bool useBehavior;
    };

    return core.queueRequest<doJumpToLoopInTask> ([&] { doJumpToLoopIn (client, useBehavior); }, *this, client,
                                                  useBehavior);
}

// Ignores the jump without a valid loop, and also while the deck is stopped in the back cue state;
// a deck playing in that state still jumps. useBehavior chooses between the current behaviour's
// version and the base class version, which a qualified call reaches past any override.
void CueBehaveDispatcher::doJumpToLoopIn (IControlClient* client, bool useBehavior)
{
    auto& behavior = refBehavior();
    const auto& cs = *cueState;
    if (! cs.currentLoop.isValidLoop())
        return;
    if (cs.backCueState && ! playerState.playing.load (std::memory_order_relaxed))
        return;
    if (useBehavior)
        behavior.doJumpToLoopIn (client, true);
    else
        behavior.CueBehavior::doJumpToLoopIn (client, true);
}

bool CueBehaveDispatcher::reqStartLoop (IControlClient* client, int in, int out, int number, bool resetCutRatio,
                                        Beats beats, Beats cueBeats)
{
    class doStartLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doStartLoopTask (CueBehaveDispatcher& d, IControlClient* c, int i, int o, int n, bool r, Beats b,
                         Beats cb) noexcept
            : dispatcher (d), client (c), in (i), out (o), number (n), resetCutRatio (r), beats (b), cueBeats (cb)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            // The points pass through unchanged, without the track limits that doLoopMove and
            // doAdjustLoopPoint apply before they call the behaviour.
            dispatcher.refBehavior().startLoop (client, in, out, number, resetCutRatio, beats, cueBeats);
        }

    private:
        CueBehaveDispatcher& dispatcher;
        IControlClient* client;
        int in, out, number;
        bool resetCutRatio;
        Beats beats, cueBeats;
    };

    return core.queueRequest<doStartLoopTask> (
        [&] { refBehavior().startLoop (client, in, out, number, resetCutRatio, beats, cueBeats); }, *this, client, in,
        out, number, resetCutRatio, beats, cueBeats);
}

} // namespace vqxfrm
