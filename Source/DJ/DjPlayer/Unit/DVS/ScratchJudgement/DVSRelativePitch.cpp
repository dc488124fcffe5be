/*
 * Turns sync information and the detected base speed into one smoothed factor on the decoded
 * speed, and separately measures how much carrier signal and how many positions arrive. The
 * relative pitch part acts on changes of mode, sync or master role to decide which tempo and
 * reference it tracks or freezes, then glides to the resulting factor. The signal part keeps one
 * window entry per update and publishes two ratios from 0 to 1 through relaxed atomics.
 */
#include "DVSRelativePitch.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

DVSRelativePitch::DVSRelativePitch() : SamplingRateAndBufferSizeVariable<double, double> (44100.0, 1.0 / 44100.0)
{
    setBufferSize (128);
    reset();
}

bool DVSRelativePitch::onBufferSizeChanged()
{
    factors.assign (static_cast<std::size_t> (std::max (1, getBlockSize())), 1.0);
    return true;
}

// The glide is left alone, so the factor returns to 1 smoothly in the next process calls. The last
// mode is kept too: following resumes only after the mode, the sync switch or the master role
// changes.
void DVSRelativePitch::clearFollowing() noexcept
{
    active.store (false, std::memory_order_relaxed);
    followTarget = followReference = false;
    targetBpm = referenceRatio = -1.0;
}

void DVSRelativePitch::reset() noexcept
{
    clearFollowing();
    isSyncMaster = false;
    lastSyncState = 0;
    // No handled mode is -1, so the next process call evaluates its mode afresh.
    lastControlMode = -1;
    glide.length = std::max (1, static_cast<int> (10.0 / 3.0 * 0.001 * static_cast<float> (sampleRate)));
    glide.jumpTo (1.0);
}

void DVSRelativePitch::process (int mode, double* speed, int n, const SyncView& sync, double detectedBase) noexcept
{
    if (speed == nullptr || n < 1 || n > static_cast<int> (factors.size()))
        return;
    bool changed = false;
    // Without a manager the master flag carries no news, so the last known role stands.
    if (sync.hasManager && sync.isMaster != isSyncMaster)
    {
        isSyncMaster = sync.isMaster;
        changed = true;
    }
    const int syncState = sync.syncOn ? 256 : 0;
    if (syncState != lastSyncState)
    {
        lastSyncState = syncState;
        changed = true;
    }

    trackBpm = sync.trackBpm;
    masterBpm = sync.masterBpm;
    baseRatio = detectedBase;

    if (mode != lastControlMode || changed)
    {
        lastControlMode = mode;
        if (sync.syncOn)
        {
            if (mode == 0)
            {
                active.store (true, std::memory_order_relaxed);
                followTarget = followReference = true;
            }
            else if (mode == 1)
            {
                active.store (true, std::memory_order_relaxed);
                followTarget = true;
                followReference = false;
                // Mode 1 freezes the reference at the base speed found on entry, so later moves of
                // the pitch fader change the tempo instead of being divided out as in mode 0.
                referenceRatio = baseRatio;
            }
            else if (mode == 2)
                clearFollowing();
        }
        else if (mode == 0 || mode == 2)
            clearFollowing();
        else if (mode == 1)
        {
            // Sync going off in mode 1 freezes the master tempo and leaves the active flag as it
            // was, so a deck that was following keeps its scaling.
            followTarget = false;
            targetBpm = masterBpm;
        }
    }
    if (followTarget)
        targetBpm = masterBpm;
    if (followReference)
        referenceRatio = baseRatio;

    double factor = 1.0;
    if (isActive())
    {
        // With a target of 126 BPM, a track of 120 and a reference of 1.05, the factor is 1.05 /
        // 1.05 = 1: the platter already turns at the sync speed. With a reference of 1.0 it would
        // be 1.05.
        factor = targetBpm > 1.0 ? std::max (targetBpm, 1.0) / std::max (trackBpm, 1.0) : 1.0;
        if (referenceRatio > 0.01)
            factor /= std::max (referenceRatio, 0.01);
    }

    // Only a changed factor starts a glide; restarting it every block would reset the remaining
    // length and keep it from landing.
    if (std::abs (factor - glide.target) >= 2.220446049250313e-16)
        glide.glideTo (factor);
    if (glide.remaining > 0)
    {
        for (int i = 0; i < n; ++i)
        {
            // If the glide ends inside the block, the rest of the samples get the target itself.
            factors[static_cast<std::size_t> (i)] = glide.advance (1);
            speed[i] *= factors[static_cast<std::size_t> (i)];
        }
    }
    else if (glide.value != 1.0)
        for (int i = 0; i < n; ++i)
            speed[i] *= glide.value;
}

//==============================================================================
DVSControlSignalState::DVSControlSignalState()
    : SamplingRateAndBufferSizeVariable<double, double> (44100.0, 1.0 / 44100.0)
{
    setBufferSize (128);
    resizeWindows();
}

void DVSControlSignalState::resizeWindows()
{
    // One entry stands for one block, counted as 4 samples shorter than its size: 44100 / (128 -
    // 4) gives 355, plus 1 makes 356 entries for one second. The minimum of 5 keeps the divisor
    // positive.
    const auto entries = [this] (double ms) {
        return std::max (0, static_cast<int> (ms * 0.001 * sampleRate) / (std::max (getBlockSize(), 5) - 4)) + 1;
    };
    cycleWindow.resize (entries (cycleWindowMs));
    positionWindow.resize (entries (positionWindowMs));
}

bool DVSControlSignalState::onSampleRateChanged (int)
{
    resizeWindows();
    return true;
}

bool DVSControlSignalState::onBufferSizeChanged()
{
    resizeWindows();
    return true;
}

void DVSControlSignalState::reset() noexcept
{
    cycleWindow.clear();
    positionWindow.clear();
    controlRatio.store (0.0, std::memory_order_relaxed);
    positionRatio.store (0.0, std::memory_order_relaxed);
}

void DVSControlSignalState::update (const double* crossings, int n, int positionsRead) noexcept
{
    if (crossings == nullptr || n < 1)
        return;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<int> (crossings[i]);
    // Crossings of opposite sign cancel within a block before the magnitude is taken.
    const double cycles = std::abs (sum);
    const double positions = positionsRead;
    cycleWindow.write (&cycles, 1);
    positionWindow.write (&positions, 1);
    // Four crossings count as one cycle: at 1000 Hz, 2000 crossings in the one-second window give
    // 0.5. The divisor is the full window, so the ratio climbs from 0 after a reset.
    const double c = std::min (cycleWindow.getSum() * 0.25 / (cycleWindowMs * 0.001 * carrierFrequency), 1.0);
    const double p = std::min (positionWindow.getSum() / (positionWindowMs * 0.001 * carrierFrequency), 1.0);
    controlRatio.store (std::max (0.0, c), std::memory_order_relaxed);
    positionRatio.store (std::max (0.0, p), std::memory_order_relaxed);
}

} // namespace vqxfrm
