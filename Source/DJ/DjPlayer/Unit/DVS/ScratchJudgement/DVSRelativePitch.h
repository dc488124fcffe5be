#pragma once

#include "ScratchJudgement.h"

#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

#include <atomic>
#include <vector>

namespace vqxfrm
{

// With the deck's sync on, scales the decoded speed so that the
// turntable's steady speed plays at the sync tempo and its deviations act
// as relative pitch.
//
// Threads: the DVS behaviour's audio thread; sized in its prepare step; the
// active flag is read by other threads.
class DVSRelativePitch : public SamplingRateAndBufferSizeVariable<double, double>
{
public:
    // What the deck tells about sync each block.
    struct SyncView
    {
        bool hasManager = false;
        bool isMaster = false;
        bool syncOn = false;
        double trackBpm = -1.0;
        double masterBpm = -1.0; // the deck's own output BPM when master, else the master's
    };

    DVSRelativePitch();
    bool onBufferSizeChanged() override;
    void reset() noexcept;
    void clearFollowing() noexcept;
    // Scales speed[0..n) for control mode `mode`.
    void process (int mode, double* speed, int n, const SyncView& sync, double baseRatio) noexcept;

    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }
    double getFactor() const noexcept { return glide.value; }

private:
    bool isSyncMaster = false;
    int lastSyncState = 0;
    int lastControlMode = -1;
    std::atomic<bool> active { false }; // relaxed: a plain flag for displays
    bool followTarget = false, followReference = false;
    double trackBpm = -1.0, targetBpm = -1.0, referenceRatio = -1.0, masterBpm = -1.0, baseRatio = -1.0;
    DVSLinearGlide glide;
    std::vector<double> factors;
};

// One-second statistics of the carrier cycles and the positions read, for
// the behaviour's signal quality ratios.
class DVSControlSignalState : public SamplingRateAndBufferSizeVariable<double, double>
{
public:
    DVSControlSignalState();
    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;
    void reset() noexcept;
    void update (const double* crossings, int n, int positionsRead) noexcept;

    double getControlSignalRatio() const noexcept { return controlRatio.load (std::memory_order_relaxed); }
    double getPositionReadRatio() const noexcept { return positionRatio.load (std::memory_order_relaxed); }

    double carrierFrequency = 1000.0;

private:
    void resizeWindows();

    StatisticsBuffer cycleWindow, positionWindow;
    double cycleWindowMs = 1000.0, positionWindowMs = 1000.0;
    // Written by the audio thread, read by displays (relaxed: plain values).
    std::atomic<double> controlRatio { 0.0 }, positionRatio { 0.0 };
};

} // namespace vqxfrm
