/*
 * Runs an inner beat counter that either advances by the block length or is moved by another
 * clock's beat phase. Start, stop and sync calls store requests that refresh latches. In a block,
 * setMasterPlayHead takes the master's record, then updatePlayHead latches, runs the sync step and
 * fills the published record. The sync step may run more than once per block: it measures the
 * master's advance from the position noted by the step before, so an unchanged record adds
 * nothing.
 */
#include "FlexibleClockGenerator.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/Sync/SyncLists.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vqxfrm
{

namespace
{
// The position inside the beat, in [0, 1] (a negative whole beat gives 1).
double fractionOf (double beats) noexcept
{
    // The added 1 turns a negative remainder into a forward phase: -2.25 gives -0.25 + 1 = 0.75.
    return beats - std::trunc (beats) + (beats < 0.0 ? 1.0 : 0.0);
}
} // namespace

// Passing this makes the inner counter stamp its records with this clock as source, which is how
// setMasterPlayHead recognises a record that came from here.
FlexibleClockGenerator::FlexibleClockGenerator() : internal (this)
{
    listeners.reserve (kListenerRoom);

    record.bpm = SimpleClockGenerator::kDefaultBpm;
    record.timeSigNumerator = 4;
    record.timeSigDenominator = 4;
    record.frameRate = {};
    record.masterRunning = true;
    record.bpmFloat = float (SimpleClockGenerator::kDefaultBpm);

    internal.start();
}

FlexibleClockGenerator::~FlexibleClockGenerator()
{
    // Out of every sync manager before any member goes.
    unregisterFromSyncManager();
    unregisterFromSyncManagers();
}

bool FlexibleClockGenerator::setBpm (double bpm)
{
    if (sync.load (std::memory_order_relaxed) && masterRecord.load (std::memory_order_relaxed) != nullptr)
        return false;
    return internal.setBpm (bpm);
}

void FlexibleClockGenerator::resetPosition()
{
    const bool locked = running.load (std::memory_order_relaxed) && ! freeRunning.load (std::memory_order_relaxed)
                     && sync.load (std::memory_order_relaxed);
    if (locked)
    {
        // Dropping the whole beats takes 7.25 to 0.25. The phase must survive, because the locked
        // step adds only the master's advance and would not restore it.
        const double position = internal.getPosition();
        internal.requestPosition (position - std::trunc (position));
        return;
    }
    internal.resetPosition();
}

void FlexibleClockGenerator::refresh()
{
    const bool wantRunning = requestedRunning.load (std::memory_order_relaxed);
    if (wantRunning != running.load (std::memory_order_relaxed))
    {
        running.store (wantRunning, std::memory_order_relaxed);
        // A start passes through the free state even with sync on, so that the sync step goes
        // through jumpInternalClock and takes the master's phase before it locks.
        freeRunning.store (wantRunning, std::memory_order_relaxed);
    }

    const bool wantSync = requestedSync.load (std::memory_order_relaxed);
    if (wantSync != sync.load (std::memory_order_relaxed))
    {
        sync.store (wantSync, std::memory_order_relaxed);

        // The spin lock is not re-entrant and is held during the callbacks, so a listener must
        // return quickly and must not add or remove listeners from inside onSyncModeChanged.
        const juce::SpinLock::ScopedLockType lock (listenerLock);
        for (const auto& listener : listeners)
            if (listener.isLive())
                listener->onSyncModeChanged (*this);
    }

    runSyncStep();
}

void FlexibleClockGenerator::setMasterPlayHead (const PlayHeadInfo* newRecord)
{
    masterPlayHead = newRecord;
    // A clock that leads is handed its own record; counted as no master, it runs free instead of
    // following itself.
    const bool ownRecord = newRecord != nullptr && newRecord->source == static_cast<const void*> (this);
    masterRecord.store (ownRecord ? nullptr : newRecord, std::memory_order_relaxed);
    runSyncStep();
}

PlayHeadInfo* FlexibleClockGenerator::updatePlayHead (int numSamples)
{
    if (relockCountdown > 0)
        relockCountdown -= numSamples;

    refresh();

    // Locked, the position comes only from the sync step.
    const bool isRunningNow = running.load (std::memory_order_relaxed);
    const bool advancing = isRunningNow && freeRunning.load (std::memory_order_relaxed);
    // Zero samples still latch requests and refill the record, so a stopped or locked clock
    // publishes its position without moving on by itself.
    PlayHeadInfo* const internalRecord = internal.updatePlayHead (advancing ? numSamples : 0);

    if (internalRecord == nullptr)
    {
        VQX_CHECK_FAILED ("updatePlayHead");
        published = nullptr;
        return nullptr;
    }

    // The assignment copies just the JUCE base part, so fields added by PlayHeadInfo follow
    // singly. The run flags come from this clock, because the inner counter keeps running while
    // this one is stopped.
    static_cast<juce::AudioPlayHead::CurrentPositionInfo&> (record) = *internalRecord;
    record.source = internalRecord->source;
    record.phaseComplement = internalRecord->phaseComplement;
    record.bpmFloat = internalRecord->bpmFloat;
    record.isPlaying = isRunningNow;
    record.masterRunning = isRunningNow;
    record.running = isRunningNow;

    published = &record;
    return published;
}

void FlexibleClockGenerator::addListener (Listener* listener)
{
    synclists::appendLive (listeners, listener, listenerLock, __FILE__, "addListener");
}

void FlexibleClockGenerator::removeListener (Listener* listener)
{
    const juce::SpinLock::ScopedLockType lock (listenerLock);
    synclists::removeFrom (listeners, listener);
}

//==============================================================================
double FlexibleClockGenerator::internalPosition() noexcept
{
    // Refreshed first, so that a position request still pending (a reset)
    // is what the step starts from instead of being overwritten.
    return internal.updatePlayHead (0)->ppqPosition;
}

void FlexibleClockGenerator::runSyncStep()
{
    const bool isRunningNow = running.load (std::memory_order_relaxed);

    if (! sync.load (std::memory_order_relaxed))
    {
        lastMasterPpq = kNoMasterPpq;
        freeRunning.store (isRunningNow, std::memory_order_relaxed);
        return;
    }

    const PlayHeadInfo* const master = masterRecord.load (std::memory_order_relaxed);

    if (! isRunningNow)
    {
        freeRunning.store (false, std::memory_order_relaxed);
        lastMasterPpq = kNoMasterPpq;
        if (master != nullptr)
            internal.setBpm (master->bpm);
        internal.refresh();
        return;
    }

    // A record without a usable position is followed no more than a
    // stopped master.
    const bool masterRuns = master != nullptr && master->masterRunning;
    const bool followable = masterRuns && std::isfinite (master->ppqPosition);
    if (masterRuns && ! followable)
        VQX_CHECK_FAILED ("syncInternalClock");

    bool locked = false;
    if (! followable)
    {
        // The remembered position doubles as the mark of having been locked; clearing it below
        // makes the wait start once per loss, not again in each block.
        if (lastMasterPpq != kNoMasterPpq)
        {
            // The master was just lost: one beat at the present tempo passes
            // before the clock locks again.
            const double bpm = internal.getBpm();
            // At 44100 Hz and 120 BPM the wait is 44100 * 60 / 120 = 22050 samples. A tempo of 0
            // gives no wait, and the cap keeps the conversion to int in range.
            const double beat = bpm > 0.0 ? std::trunc (UnitOfTime::getDefaultSampleRate() * 60.0 / bpm) : 0.0;
            relockCountdown = beat < double (INT_MAX) ? int (std::max (beat, 0.0)) : INT_MAX;
            lastMasterPpq = kNoMasterPpq;
        }
        freeRunning.store (true, std::memory_order_relaxed);
    }
    else if (freeRunning.load (std::memory_order_relaxed))
    {
        if (relockCountdown <= 0)
        {
            freeRunning.store (false, std::memory_order_relaxed);
            // The jump also notes the master's position, so syncInternalClock below measures an
            // advance of 0 in this pass.
            jumpInternalClock (*master);
            locked = true;
        }
    }
    else
    {
        locked = true;
    }

    // A held record sets the tempo even while its master is stopped or the wait is still running.
    if (master != nullptr)
        internal.setBpm (master->bpm);

    if (locked)
        syncInternalClock (*master);

    internal.refresh();
}

void FlexibleClockGenerator::jumpInternalClock (const PlayHeadInfo& master)
{
    const double masterPpq = master.ppqPosition;
    lastMasterPpq = masterPpq;

    if (masterPpq == kNoMasterPpq)
    {
        VQX_CHECK_FAILED ("jumpInternalClock");
        return;
    }

    // The own beat count stays; the phase snaps to the master's by the
    // shorter way.
    const double masterFraction = fractionOf (masterPpq);
    const double own = internalPosition();
    const double ownFraction = fractionOf (own);

    // With own 8.9 and master 3.1 the sum is 8.1, 0.8 back, so a beat is added and the clock goes
    // to 9.1. Own 8.1 and master 3.9 give 7.9 instead of 8.9.
    double position = std::trunc (own) + masterFraction;
    if (masterFraction > ownFraction && masterFraction - ownFraction > 0.5)
        position -= 1.0;
    else if (masterFraction <= ownFraction && ownFraction - masterFraction > 0.5)
        position += 1.0;

    internal.requestPosition (position);
    internal.refresh();
}

void FlexibleClockGenerator::syncInternalClock (const PlayHeadInfo& master)
{
    if (lastMasterPpq == kNoMasterPpq)
        VQX_CHECK_FAILED ("syncInternalClock");

    // Only the master's position inside the beat counts: a negative position
    // is shifted by whole hundreds of beats, in one step.
    double masterPpq = master.ppqPosition;
    // A position of -0.25 becomes 99.75, so its phase counts forward as 0.75.
    if (masterPpq < 0.0)
        masterPpq = std::max (0.0, masterPpq - 100.0 * std::floor (masterPpq / 100.0));

    // The master's phase advance since the last block, taken the short way.
    const double delta = (std::trunc (lastMasterPpq) - lastMasterPpq) + (masterPpq - std::trunc (masterPpq));
    double position = internalPosition() + delta;
    if (delta > 0.0)
    {
        if (delta > 0.5)
            position -= 1.0;
    }
    else if (delta < -0.5)
    {
        position += 1.0;
    }

    internal.requestPosition (position);
    lastMasterPpq = master.ppqPosition;
}

} // namespace vqxfrm
