/*
 * Cuts a stretch of the track into units on the beat grid, repeats the start of a held unit, and
 * takes the deck back to a background position after release. Commands such as selectUnit queue
 * steps that run on the audio thread. The steps leave their wishes in rollPoint, selectedUnit and
 * the roll and return windows; onPreRender reads these block by block and starts a jump when a
 * window is left. warpArmed marks a jump that onWarped must follow up, by setting the warp pair
 * that keeps the roll or the domain repeating.
 */
#include "SlicerBehavior.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/Messaging/AudioThreadCallbackTask.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace vqxfrm
{

namespace
{
// A notification carried to the message thread.
class SlicerNotifyTask : public AudioThreadCallbackTask
{
public:
    using Notification = void (ISlicerListener::*) (IDjPlayerSlicer*);
    SlicerNotifyTask (SlicerStatBroadcaster* b, Notification w) noexcept : broadcaster (b), what (w) {}
    void execute() override
    {
        // The task may run after the broadcaster has gone, so the raw pointer is checked before
        // use.
        if (ExistenceConfirmable::confirm (broadcaster))
            broadcaster->notifyToListeners (what);
    }

private:
    SlicerStatBroadcaster* broadcaster;
    Notification what;
};
} // namespace

// Drives the whole per-block work through onPreRender, not just the stat. The sample buffers are
// ignored, as the slicer only steers the play position.
class SlicerBehavior::StatUpdator : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit StatUpdator (SlicerBehavior& s) noexcept : slicer (s) {}
    void execute (const Float2*, Float2*, int numSamples) override { slicer.onPreRender (numSamples); }

private:
    SlicerBehavior& slicer;
};

// Brings the slicer in after a warp. onWarped itself decides by warpArmed whether there is
// anything to follow up.
class SlicerBehavior::RollTaskOnWarped : public AudioPlayerCore::InternalAsyncTask
{
public:
    RollTaskOnWarped (DjPlayerCore& core, SlicerBehavior& s) noexcept : InternalAsyncTask (&core, true), slicer (s) {}
    void execute() override { slicer.onWarped(); }

private:
    SlicerBehavior& slicer;
};

SlicerBehavior::SlicerBehavior (DjPlayerCore& coreIn)
    : DjPlayerCore::Behavior (coreIn),
      rollTask (std::make_unique<RollTaskOnWarped> (coreIn, *this)),
      broadcaster (std::make_unique<SlicerStatBroadcaster> (this))
{
    // -1 means that no boundary is set. This and backGroundPlayer are settled before the two tasks
    // are handed to the core, since the tasks work on that state.
    for (auto& b : boundaries)
        b.store (-1, std::memory_order_relaxed);
    auto* slip = coreIn.getSlipBehavior();
    if (ExistenceConfirmable::confirm (slip))
        backGroundPlayer = &slip->getBackGroundPlayer();
    else
        VQX_CHECK_FAILED ("SlicerBehavior");
    coreIn.addPreRenderRoutineTask (new StatUpdator (*this));
    coreIn.addRoutingTaskOnWarped (rollTask.get());
}

SlicerBehavior::~SlicerBehavior() = default;

//==============================================================================
// Commands.
void SlicerBehavior::addListener (ISlicerListener* listener)
{
    broadcaster->addListener (listener);
}

void SlicerBehavior::removeListener (ISlicerListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("removeListener");
        return;
    }
    broadcaster->removeListener (listener);
}

namespace
{
// One queued slicer command: the step runs on the audio thread.
template <typename Step>
class SlicerCommandTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit SlicerCommandTask (Step s) noexcept : step (s) {}
    void execute (const Float2*, Float2*, int) override { step(); }

private:
    Step step;
};

// The task is given its own copy of the step, since a queued task may run after this call has
// returned. The lambda refers to the local step and is valid only during the call.
template <typename Step>
bool requestSlicerStep (DjPlayerCore& core, Step step)
{
    return core.queueRequest<SlicerCommandTask<Step>> ([&] { step(); }, step);
}
} // namespace

bool SlicerBehavior::activate (bool on)
{
    if (on)
        return requestSlicerStep (core, [this] { doActivate(); });
    return requestSlicerStep (core, [this] { doDeactivate(); });
}

bool SlicerBehavior::selectUnit (int index)
{
    return requestSlicerStep (core, [this, index] { doSelectUnit (index); });
}

bool SlicerBehavior::shiftDomain (bool forward)
{
    return requestSlicerStep (core, [this, forward] { doShiftDomain (forward); });
}

bool SlicerBehavior::setMode (Mode m)
{
    return requestSlicerStep (core, [this, m] { doSetMode (m); });
}

bool SlicerBehavior::setUnitWidth (Beats unit, Beats roll)
{
    return requestSlicerStep (core, [this, unit, roll] { doSetUnitWidth (unit, roll); });
}

bool SlicerBehavior::setUnitNum (int count)
{
    return requestSlicerStep (core, [this, count] { doSetUnitNum (count); });
}

//==============================================================================
// Queries.
int SlicerBehavior::getBoundary (int index) const noexcept
{
    if (index < 0 || index > kMostUnits + 1)
        return -1;
    // An unset boundary reads as -1, the same answer as a bad index, so callers need just one
    // test.
    return boundaries[static_cast<std::size_t> (index)].load (std::memory_order_relaxed);
}

bool SlicerBehavior::isUnitHeld() const
{
    // True from the press on, also while the jump still waits for its window to end, because
    // doSelectUnit sets both points at once.
    return isActive() && rollPoint.getInPoint() >= 0 && rollPoint.getInPoint() < rollPoint.getOutPoint();
}

IDjPlayerSlicer::Stat SlicerBehavior::getStat() const
{
    int expected = 0;
    // A failed exchange writes the value it saw into expected, so it must go back to 0 or the next
    // try would succeed on a lock already taken. The wait is short: publish holds the lock only
    // while it fills in the stat.
    while (! statLock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
        expected = 0;
    const Stat copy = stat;
    statLock.store (0, std::memory_order_release);
    return copy;
}

int SlicerBehavior::getPlayingUnitIndex() const
{
    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    // Each unit includes its start and excludes its end, so a position exactly on a boundary
    // belongs to the later unit. While the boundaries are being rewritten, a -1 at either end
    // makes the unit match nothing.
    for (int i = 0; i < unitNum; ++i)
        if (getBoundary (i) >= 0 && p >= getBoundary (i) && p < getBoundary (i + 1))
            return i;
    return -1;
}

int SlicerBehavior::getBackGroundUnitIndex() const
{
    if (backGroundPlayer == nullptr || ! backGroundPlayer->isRunning())
        return -1;
    const auto p = static_cast<int> (backGroundPlayer->getPosition());
    for (int i = 0; i < unitNum; ++i)
        if (getBoundary (i) >= 0 && p >= getBoundary (i) && p < getBoundary (i + 1))
            return i;
    return -1;
}

bool SlicerBehavior::canRoll() const
{
    // Without a stretch behaviour the deck counts as not scratching.
    auto* stretch = core.getStretchBehavior();
    return playerState.playing.load (std::memory_order_relaxed)
           && ! (ExistenceConfirmable::confirm (stretch) && stretch->isScratching());
}

//==============================================================================
// Helpers.
void SlicerBehavior::notify (Notification what)
{
    auto* b = broadcaster.get();
    if (! ExistenceConfirmable::confirm (b))
        return;
    AudioThreadCallbacker::notifyOrPost<SlicerNotifyTask> (
        core.getAudioThreadCallbacker(), [&] { b->notifyToListeners (what); }, b, what);
}

// Whole beats in the entire domain, rounded down: 8 units of 3/4 beat give 6, 8 units of 1/8 give
// 1, and 4 units of 1/8 give 0. Callers must handle 0 before dividing or moving by it.
int SlicerBehavior::unitSpanBeats() const noexcept
{
    if (unitWidth.denominator == 0)
        return 1;
    return static_cast<int> (static_cast<std::int64_t> (unitNum) * unitWidth.numerator / unitWidth.denominator);
}

bool SlicerBehavior::quantizing() const
{
    // The config switch forces quantizing whatever the deck's own policy says; otherwise both the
    // policy and its entry 2 must be on.
    if (config.slicerSwitch)
        return true;
    auto* policy = core.getQuantizePolicy();
    return ExistenceConfirmable::confirm (policy) && policy->quantizeOn && policy->targetEnables[2];
}

void SlicerBehavior::clearSourceWarpPair()
{
    auto* source = playerState.source.get();
    if (ExistenceConfirmable::confirm (source) && source->getWarpPoint() != nullptr)
        source->clearWarpPoint();
}

void SlicerBehavior::setDomainWarpPair()
{
    const int b0 = getBoundary (0);
    const int end = getBoundary (unitNum);
    // A pair whose end is not after its start would loop over nothing, so an unset or empty domain
    // is refused.
    if (b0 < 0 || end <= b0)
    {
        VQX_CHECK_FAILED ("onWarped");
        return;
    }
    core.doSetWarpPointPair (this, end, b0, false, true);
}

// Keeps the domain's samples buffered, or lets them go. The span is read from the current
// boundaries and unitNum, so a release must come before either is changed.
void SlicerBehavior::holdDomain (bool hold)
{
    auto* source = playerState.source.get();
    const int b0 = getBoundary (0);
    if (b0 < 0 || ! ExistenceConfirmable::confirm (source))
        return;
    juce::Range<int> span (b0, std::max (b0, getBoundary (unitNum)));
    if (hold)
        source->ensureBufferedRange (span);
    else
        source->lockBufferedRange (span, false);
}

void SlicerBehavior::cellOf (const IFormattedBeatGrid& grid, int sample, Beats unit, int& start, int& end) const
{
    start = grid.goodPlaceSample (sample, unit, true, 1.0, 0.0);
    end = grid.goodPlaceSample (sample, unit, true, 0.0, 0.0);
    // Keeps the cell from running backwards should the two grid places come out in the wrong
    // order.
    start = std::min (start, end);
}

void SlicerBehavior::moveDeckTo (int sample)
{
    // Armed before the move, so that onWarped finds the flag set even if the warp is reported
    // during the call. The current playing state is passed on, so a jump neither starts nor stops
    // the deck.
    warpArmed = true;
    core.doMovePlayingPosAndExitCueStandby (nullptr, sample, playerState.playing.load (std::memory_order_relaxed), false,
                                            false, false);
}

//==============================================================================
// The domain.
int SlicerBehavior::setDomain (const IFormattedBeatGrid& grid, int startBeat)
{
    auto* source = playerState.source.get();
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("setDomain");
        return -1;
    }
    const int n = grid.size();
    int c = std::max (0, startBeat);
    // The start is pulled back until unitNum beats can follow it: with 100 beats, 8 units and a
    // start of 95 it becomes 91.
    if (c + unitNum >= n)
        c = n - unitNum - 1;
    // The grid has too few beats, for example 8 beats for 8 units. Nothing has been touched yet,
    // so the old domain stays in force.
    if (c < 0)
        return -1;

    if (getBoundary (0) >= 0)
    {
        // The old span has to be released while its boundaries can still be read.
        holdDomain (false);
        for (auto& b : boundaries)
            b.store (-1, std::memory_order_relaxed);
        if (backGroundPlayer != nullptr)
            backGroundPlayer->setLoopRange (-1, -1);
    }

    // Beat positions c + i x unitWidth, exact: the numerator is formed in
    // 64 bits (c x denominator + i x numerator passes 16 bits from beat
    // 8192 on with 1/8 units).
    const std::int64_t den = unitWidth.denominator == 0 ? 1 : unitWidth.denominator;
    for (int i = 0; i <= unitNum; ++i)
    {
        // With c = 16 and units of 1/2 beat, boundary 3 is (16 x 2 + 3 x 1) / 2 = 17.5 beats.
        const std::int64_t numerator = static_cast<std::int64_t> (c) * den + static_cast<std::int64_t> (i) * unitWidth.numerator;
        const double ppq = static_cast<double> (numerator) / static_cast<double> (den);
        boundaries[static_cast<std::size_t> (i)].store (grid.positionPpqToSample (ppq, 0, -1), std::memory_order_relaxed);
    }
    // If the last boundary has no place on the grid, the domain ends at the last sample of the
    // source, so the last unit still has an end.
    if (getBoundary (unitNum) < 0)
        boundaries[static_cast<std::size_t> (unitNum)].store (source->getLength() - 1, std::memory_order_relaxed);

    // The buffer hold, the background loop and the warp pair all read the boundaries, so they come
    // after every one has been stored.
    holdDomain (true);
    if (backGroundPlayer != nullptr)
        backGroundPlayer->setLoopRange (getBoundary (0), getBoundary (unitNum));
    if (mode == DomainLoop)
        setDomainWarpPair();
    notify (&ISlicerListener::onDomainChanged);
    return c;
}

void SlicerBehavior::clearDomain()
{
    // The warp pair is not touched here; doDeactivate clears it in a step of its own.
    holdDomain (false);
    for (auto& b : boundaries)
        b.store (-1, std::memory_order_relaxed);
    if (backGroundPlayer != nullptr)
        backGroundPlayer->setLoopRange (-1, -1);
    notify (&ISlicerListener::onDomainChanged);
}

int SlicerBehavior::setDomainAtPlayPosition (const IFormattedBeatGrid& grid)
{
    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    // On failure this stores -1, which updateDomain later replaces by 0.
    domainStartBeat = setDomain (grid, grid.getBeatIndexAtSample (p, 1.0));
    return domainStartBeat;
}

void SlicerBehavior::updateDomain (const IFormattedBeatGrid& grid, int sample)
{
    if (domainStartBeat < 0)
    {
        VQX_CHECK_FAILED ("updateDomain");
        domainStartBeat = 0;
    }
    const int span = unitSpanBeats();
    // A domain shorter than a beat has no whole-beat phase to keep: it stays
    // where it is (starting it at beat 0 would throw it to the track start).
    if (span < 1)
        return;
    // Positions after the last beat are treated as the last beat, so the beat index stays on the
    // grid.
    const int l = static_cast<int> (grid.positionSampleToPpq (std::min (sample, grid.getLastBeatSample()), 0));
    // Steps back to the nearest start a whole number of spans from domainStartBeat. With span 8,
    // domainStartBeat 3 and l = 22 the remainder is 3 and the start is 19. The large constant
    // keeps the left side of % from going negative for beats before domainStartBeat.
    const int start = l - ((l - domainStartBeat + 1048576) % span);
    // The result is not stored in domainStartBeat, so a start that was pulled back near the
    // track's end does not alter the phase of later domains.
    setDomain (grid, start);
}

//==============================================================================
// Activation, units, widths and mode.
void SlicerBehavior::doActivate()
{
    const auto grid = playerState.getFormattedBeatGrid();
    // setDomain needs one beat more than there are units, so a shorter grid is turned away before
    // anything on the deck is changed.
    if (grid.get() == nullptr || grid->size() <= unitNum)
        return;

    auto* dispatcher = core.getCueBehaveDispatcher();
    if (ExistenceConfirmable::confirm (dispatcher))
    {
        // The hot cue sampler and a running loop are ended before the domain is set, because in
        // DomainLoop the slicer installs a warp pair of its own.
        dispatcher->reqHotCueSamplerStop (nullptr, -1, false);
        dispatcher->refBehavior().doExitLoop (nullptr, true);
    }
    if (playerState.isReverse())
        if (auto* stretch = core.getStretchBehavior(); ExistenceConfirmable::confirm (stretch))
            stretch->reqChangePlayDirection (nullptr, true);

    if (auto* slip = core.getSlipBehavior(); ExistenceConfirmable::confirm (slip))
    {
        // Manual slip is switched off because the slicer runs slip's background player itself to
        // remember where the track would be.
        slip->doSetSlipMode (false, SlipBehavior::Manual);
        slip->setSlicing (true);
    }
    if (backGroundPlayer != nullptr)
        backGroundPlayer->stopRunning();

    if (setDomainAtPlayPosition (*grid) < 0)
    {
        VQX_CHECK_FAILED ("doActivate");
        return;
    }
    // Activating again while active only moves the domain to the play position; listeners then
    // hear of the domain change alone.
    if (! isActive())
    {
        active.store (true, std::memory_order_relaxed);
        notify (&ISlicerListener::onActivated);
    }
}

void SlicerBehavior::doDeactivate()
{
    // Remembered up front, because the cleanup below runs even when the slicer is already off and
    // listeners should hear only of a real change.
    const bool wasActive = isActive();
    if (getBoundary (0) >= 0)
        clearDomain();
    clearSourceWarpPair();
    active.store (false, std::memory_order_relaxed);
    playingUnit = selectedUnit = -1;
    warpArmed = false;
    closeRollWindow();
    closeReturnWindow();
    rollPoint.clear();
    if (auto* slip = core.getSlipBehavior(); ExistenceConfirmable::confirm (slip))
        slip->setSlicing (false);
    if (backGroundPlayer != nullptr)
        backGroundPlayer->stopRunning();
    // The same notification serves for turning on and off, so a listener has to ask isActive()
    // which it was.
    if (wasActive)
        notify (&ISlicerListener::onActivated);
}

void SlicerBehavior::doSetUnitNum (int n)
{
    if (n != 4 && n != 8)
    {
        VQX_CHECK_FAILED ("doSetUnitNum");
        return;
    }
    if (n == unitNum)
        return;
    if (! isActive())
    {
        unitNum = n;
        return;
    }
    // A held unit is released first, since its index and roll belong to the old division.
    doSelectUnit (-1);
    if (! isActive())
    {
        unitNum = n;
        return;
    }
    const auto grid = playerState.getFormattedBeatGrid();
    if (grid.get() == nullptr || ! grid->hasBeats())
    {
        VQX_CHECK_FAILED ("doSetUnitNum");
        doDeactivate();
        return;
    }
    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    int start;
    // The start is kept when the domain grows or the play head is inside the first n units. Going
    // from 8 to 4 with the play head in unit 6, the new domain starts at the play head's beat
    // instead.
    if (n >= unitNum || (p >= getBoundary (0) && p < getBoundary (n)))
        start = grid->getBeatIndexAtSample (getBoundary (0), 0.5);
    else
        start = grid->getBeatIndexAtSample (p, 1.0);
    // The old hold reaches to the boundary at the old unitNum, so it is released before unitNum
    // changes. Clearing the boundaries then stops setDomain from releasing again with the new
    // count.
    holdDomain (false);
    for (auto& b : boundaries)
        b.store (-1, std::memory_order_relaxed);
    if (backGroundPlayer != nullptr)
        backGroundPlayer->setLoopRange (-1, -1);
    unitNum = n;
    domainStartBeat = setDomain (*grid, start);
}

void SlicerBehavior::doSetUnitWidth (Beats unit, Beats roll)
{
    if (! (unit == unitWidth))
    {
        if (! isActive())
        {
            unitWidth = unit;
        }
        else
        {
            doSelectUnit (-1);
            unitWidth = unit;
            if (isActive())
            {
                const auto grid = playerState.getFormattedBeatGrid();
                if (grid.get() == nullptr || ! grid->hasBeats())
                {
                    VQX_CHECK_FAILED ("doSetUnitWidth");
                    doDeactivate();
                    return;
                }
                // The domain is cut anew from the beat where it started, so only its length
                // changes.
                setDomain (*grid, grid->getBeatIndexAtSample (getBoundary (0), 0.5));
            }
        }
    }

    // A change of unit width on an active slicer has already released the unit, so this part
    // applies when only the roll width is new.
    if (! (roll == rollWidth) && isUnitHeld())
    {
        const auto grid = playerState.getFormattedBeatGrid();
        if (grid.get() == nullptr || ! grid->hasBeats())
        {
            VQX_CHECK_FAILED ("updateCurrentRollWidth");
        }
        else
        {
            const int start = rollPoint.getInPoint();
            const int oldEnd = rollPoint.getOutPoint();
            const int end = grid->getSamplePosBeyondBeats (start, roll, true, true);
            rollPoint.moveOutPointBuffer (end);
            // After the jump onWarped has moved the index to playingUnit. It is put back because
            // onPreRender needs a selected unit as long as the roll window is open.
            if (selectedUnit < 0)
                selectedUnit = playingUnit;
            const int p = playerState.playingPos.load (std::memory_order_relaxed);
            const int length = playerState.getTotalLengthInSample();
            if (quantizing())
            {
                // The new pair can be set at once if the play head is in the new roll with more
                // than a block to go. With a roll from 1000 to 2000 and 512 samples a block, 1200
                // qualifies (1712), but 1700 does not (2212).
                if (p >= start && p + core.toSourceSampleCount (core.getOutputBlockSize()) < end)
                {
                    warpArmed = true;
                    // Stored before onWarped so that the slicer's state is complete when the new
                    // pair goes in.
                    rollWidth = roll;
                    onWarped();
                }
                else if (! rollWindowOpen() || rollWindowEnd == oldEnd)
                {
                    // Too late for the shorter roll, or outside it: the jump to the unit's start
                    // waits for the end of the current cell of the new width.
                    cellOf (*grid, p, rollWidth, rollWindowStart, rollWindowEnd);
                }
            }
            else
            {
                // The play head is not expected in this one-sample window after the track, so the
                // next block jumps without waiting.
                rollWindowStart = length;
                rollWindowEnd = length + 1;
            }
        }
    }
    rollWidth = roll;
    notify (&ISlicerListener::onUnitOrRollWidthChanged);
}

void SlicerBehavior::doSetMode (int m)
{
    if (m != DomainLoop && m != DomainFollow)
    {
        VQX_CHECK_FAILED ("doSetMode");
        return;
    }
    if (m == mode)
        return;
    if (getBoundary (0) >= 0 && isActive())
    {
        // Without this the play head would still wrap at the domain's end after the mode had
        // changed.
        if (mode == DomainLoop)
            clearSourceWarpPair();
        mode = static_cast<Mode> (m);
        if (mode == DomainLoop)
            setDomainWarpPair();
    }
    mode = static_cast<Mode> (m);
    notify (&ISlicerListener::onModeChanged);
}

void SlicerBehavior::doSelectUnit (int index)
{
    if (! isActive())
        return;
    if (index >= unitNum)
    {
        VQX_CHECK_FAILED ("doSelectUnit");
        return;
    }
    if (! ExistenceConfirmable::confirm (playerState.source.get()))
    {
        VQX_CHECK_FAILED ("doSelectUnit");
        return;
    }
    const auto grid = playerState.getFormattedBeatGrid();
    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    const int length = playerState.getTotalLengthInSample();

    if (index < 0)
    {
        clearSourceWarpPair();
        if (isUnitHeld())
        {
            // The return is quantized: the window is the unit-wide cell around the background
            // position, and onPreRender jumps back when that position leaves it. It is set up only
            // if the play head is really in the roll, and before rollPoint is cleared.
            if (backGroundPlayer != nullptr && backGroundPlayer->isRunning() && p >= rollPoint.getInPoint()
                && p < rollPoint.getOutPoint() && grid.get() != nullptr && grid->hasBeats())
                cellOf (*grid, static_cast<int> (backGroundPlayer->getPosition()), unitWidth, returnWindowStart,
                        returnWindowEnd);
            rollPoint.clear();
        }
        playingUnit = -1;
        selectedUnit = -1;
        // While the background player runs, the deck has yet to return, and onWarped sets the
        // domain's pair after that jump.
        if (mode == DomainLoop && ! (backGroundPlayer != nullptr && backGroundPlayer->isRunning()))
            setDomainWarpPair();
        return;
    }

    if (! canRoll() || grid.get() == nullptr || ! grid->hasBeats())
        return;
    selectedUnit = index;
    // Pressing another unit during a roll leaves the background player running, so the return
    // position still follows from the first press.
    if (backGroundPlayer != nullptr && ! backGroundPlayer->isRunning())
        backGroundPlayer->startRunning (p);
    const int start = getBoundary (index);
    rollPoint.moveInPointBuffer (start);
    rollPoint.moveOutPointBuffer (grid->getSamplePosBeyondBeats (start, rollWidth, true, true));

    if (quantizing())
    {
        const int advance = core.toSourceSampleCount (core.getOutputBlockSize());
        // Already inside the wanted roll with more than a block left: no jump is needed, and
        // onWarped, called directly, sets the repeating pair.
        if (p >= start && p + advance < rollPoint.getOutPoint())
        {
            warpArmed = true;
            onWarped();
            closeReturnWindow();
            return;
        }
        cellOf (*grid, p, rollWidth, rollWindowStart, rollWindowEnd);
        // Playing forward, the track would end before such a window does, and the jump would never
        // come; the window after the track makes it come at the next block.
        if (! playerState.isReverse() && length < rollWindowEnd)
        {
            rollWindowStart = length;
            rollWindowEnd = length + 1;
        }
    }
    else
    {
        // A window the play head is never in: the jump comes at once.
        rollWindowStart = length;
        rollWindowEnd = length + 1;
    }
    // A new press cancels a return still waiting from the last release.
    closeReturnWindow();
}

void SlicerBehavior::doShiftDomain (bool forward)
{
    // A held unit plays from boundaries that a shift would replace, so the domain stays put until
    // release.
    if (! isActive() || isUnitHeld())
        return;
    const auto grid = playerState.getFormattedBeatGrid();
    if (grid.get() == nullptr || ! grid->hasBeats())
    {
        VQX_CHECK_FAILED ("doShiftDomain");
        return;
    }
    const int span = unitSpanBeats();
    if (span < 1)
        return; // a domain shorter than a beat has no whole beats to move by
    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    const int firstBeat = UnitOfTime::floorToSample (UnitOfTime::getSamplesPerMs() * (*grid)[0].timeMs);
    if (p <= firstBeat || (forward && p >= grid->getLastBeatSample()))
        return;
    const int b = grid->getBeatIndexAtSample (p, 1.0);
    // The target is limited to the beats from the first to the last but one. With 100 beats, b =
    // 95 and span 8, forward gives 98, a move of 3 beats.
    const int target = std::clamp (forward ? b + span : b - span, 0, grid->size() - 2);
    if (target == b)
        return;
    const auto count = static_cast<unsigned short> (std::abs (target - b));
    // Measured from the play position and not from beat b, so the place within the beat is carried
    // along.
    const int sample = grid->getSamplePosBeyondBeats (p, Beats (count, 1), true, forward);
    // The domain moves before the play head, and in DomainLoop its new warp pair is set here.
    // warpArmed is left alone, as onWarped has nothing more to do for this jump.
    updateDomain (*grid, sample);
    core.doMovePlayingPosAndExitCueStandby (nullptr, sample, playerState.playing.load (std::memory_order_relaxed), false,
                                            false, false);
}

//==============================================================================
// Warps and the per-block work.
void SlicerBehavior::onWarped()
{
    if (! isActive() || ! warpArmed)
        return;
    // Disarmed first, so one jump is followed up once and later warps, such as the roll's own
    // repeats, pass through.
    warpArmed = false;
    if (isUnitHeld())
    {
        // The jump has landed: the unit goes from waiting to playing, and the pair from roll end
        // to roll start keeps it repeating.
        playingUnit = selectedUnit;
        selectedUnit = -1;
        core.doSetWarpPointPair (this, rollPoint.getOutPoint(), rollPoint.getInPoint(), false, true);
        return;
    }
    // No unit is held but the background player still runs, as when a unit is let go before its
    // jump lands. The deck still has to return, so a return window one unit wide is opened.
    if (backGroundPlayer != nullptr && backGroundPlayer->isRunning())
    {
        const auto grid = playerState.getFormattedBeatGrid();
        if (grid.get() == nullptr || ! grid->hasBeats())
        {
            VQX_CHECK_FAILED ("onWarped");
        }
        else
        {
            const int e = grid->goodPlaceSample (static_cast<int> (backGroundPlayer->getPosition()), unitWidth, true,
                                                 0.875, 0.0);
            returnWindowStart = e;
            returnWindowEnd = grid->positionPpqToSample (grid->positionSampleToPpq (e, 0) + unitWidth.toDouble(), 0, e + 1);
        }
        selectedUnit = -1;
        return;
    }
    // After the return, or after a plain wrap, the domain becomes the loop again.
    if (mode == DomainLoop)
        setDomainWarpPair();
    selectedUnit = -1;
}

void SlicerBehavior::publish (const IFormattedBeatGrid& grid)
{
    int expected = 0;
    // The audio thread tries once and never waits. The strong form is used because a single try
    // should not fail while the lock is free.
    if (! statLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return; // a reader holds it: this block skips publishing
    const double msPerSample = UnitOfTime::getMsPerSample();
    stat.unitNum = unitNum;
    stat.selectedUnit = selectedUnit;
    const int in = rollPoint.getInPoint();
    const int out = rollPoint.getOutPoint();
    stat.rollEndMs = out >= 0 ? out * msPerSample : -1.0;
    // The start never lies after the end, and with no out point both read -1.
    stat.rollStartMs = in >= 0 ? std::min (in * msPerSample, stat.rollEndMs) : -1.0;
    for (int i = 0; i <= unitNum; ++i)
        stat.boundariesMs[static_cast<std::size_t> (i)] = getBoundary (i) * msPerSample;
    statLock.store (0, std::memory_order_release);
    (void) grid;
}

// Works in a fixed order: publish the stat, give up a roll the deck can no longer play, then serve
// an open roll window, then keep the domain, or else serve an open return window.
void SlicerBehavior::onPreRender (int blockSamples)
{
    if (! isActive())
        return;
    const auto grid = playerState.getFormattedBeatGrid();
    if (grid.get() != nullptr && grid->size() > unitNum)
        publish (*grid);

    if (! canRoll())
    {
        // Checked before rollPoint is cleared, as the held state is read from it. The roll's pair
        // must go too, or the deck would still repeat the unit when it plays on.
        if (isUnitHeld())
        {
            if (mode == DomainLoop)
                setDomainWarpPair();
            else
                clearSourceWarpPair();
        }
        if (backGroundPlayer != nullptr)
            backGroundPlayer->stopRunning();
        closeRollWindow();
        closeReturnWindow();
        rollPoint.clear();
        playingUnit = selectedUnit = -1;
        return;
    }
    if (grid.get() == nullptr || ! grid->hasBeats())
    {
        VQX_CHECK_FAILED ("onPreRender");
        doDeactivate();
        return;
    }
    if (selectedUnit >= unitNum)
    {
        VQX_CHECK_FAILED ("onPreRender");
        selectedUnit = -1;
    }

    const int advance = core.toSourceSampleCount (blockSamples);
    // Negative in reverse, so p + d is the expected position at the end of this block in either
    // direction.
    const int d = playerState.isReverse() ? -advance : advance;
    const int p = playerState.playingPos.load (std::memory_order_relaxed);

    if (rollWindowOpen())
    {
        if (selectedUnit < 0 || selectedUnit >= unitNum)
        {
            VQX_CHECK_FAILED ("onPreRender");
            closeRollWindow();
            return;
        }
        // Looks one block ahead: as long as the play head is still in the window when the block
        // ends, the jump can wait.
        const bool inside = p + d >= rollWindowStart && p + d < rollWindowEnd;
        if (inside)
            return;
        warpArmed = true;
        int from = INT_MIN;
        // The edge crossed in this block is where the jump starts. For a window from 8000 to
        // 10000, p = 9800 with d = 512 leaves at 10000, and p = 8100 with d = -512 leaves at 8000.
        // Outside the window from stays INT_MIN, as there is no edge to wait for.
        if (p >= rollWindowStart && p < rollWindowEnd)
            from = p + d < rollWindowStart ? rollWindowStart : rollWindowEnd;
        const int unitStart = getBoundary (selectedUnit);
        // The play head runs into the unit's start by itself, so there is no jump to report back,
        // and onWarped is called by hand.
        if (from == unitStart)
            onWarped();
        else
            core.doSetWarpPointPair (this, from, unitStart, true, true);
        closeRollWindow();
        return;
    }

    if (! returnWindowOpen())
    {
        const int b0 = getBoundary (0);
        const int end = getBoundary (unitNum);
        // With no domain, or the play head inside it, there is nothing to correct.
        if (b0 < 0 || (p >= b0 && p < end))
            return;
        if (mode == DomainLoop)
        {
            if (end <= b0)
            {
                VQX_CHECK_FAILED ("loopConsideredPosition");
                return;
            }
            const int length = end - b0;
            int wrapped = p;
            // The product takes off whole domain lengths when the play head is more than one away.
            // With a domain from 4000 to 5000, 5300 and 7300 both become 4300, and 3700 and 1700
            // both become 4700.
            if (p < b0)
                wrapped = end - (b0 - p) + length * ((b0 - p) / length);
            else
                wrapped = b0 + (p - end) - length * ((p - end) / length);
            moveDeckTo (wrapped);
        }
        else if (p < grid->getLastBeatSample())
        {
            // In DomainFollow the domain comes to the play head instead, up to the last beat,
            // after which there is no grid to follow.
            updateDomain (*grid, p);
        }
        return;
    }

    // The background position is looked at one block ahead, like the play head above. If the
    // player has stopped, -1 is used as its position.
    const int h = (backGroundPlayer != nullptr && backGroundPlayer->isRunning()
                       ? static_cast<int> (backGroundPlayer->getPosition())
                       : -1)
                  + d;
    if (h >= returnWindowStart && h < returnWindowEnd)
        return;
    if (backGroundPlayer == nullptr || backGroundPlayer->getState() == SlipBackGroundPlayer::kIdle)
    {
        VQX_CHECK_FAILED ("onPreRender");
    }
    else
    {
        // Stopped before onWarped can run: with the player still running, onWarped would open
        // another return window and not restore the domain's loop.
        backGroundPlayer->stopRunning();
        const auto f = static_cast<int> (backGroundPlayer->getPosition());
        if (f == -1)
        {
            VQX_CHECK_FAILED ("onPreRender");
        }
        else
        {
            warpArmed = true;
            // The deck is already at the return position, so no jump takes place and onWarped is
            // called directly.
            if (f == p)
                onWarped();
            else
                moveDeckTo (f);
        }
    }
    closeReturnWindow();
}

} // namespace vqxfrm
