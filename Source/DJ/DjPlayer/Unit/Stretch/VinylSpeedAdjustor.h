#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// The deck side a vinyl ramp reads and drives (the stretch behaviour).
//
// Threads: the audio thread.
class IVinylSpeedAdjustable : public virtual ExistenceConfirmable
{
public:
    virtual ~IVinylSpeedAdjustable() = default;

    virtual bool hasAudioSource() = 0;
    virtual bool isReverse() = 0;
    // A ramp may run: a source, no scratch, no back cue, no external speed.
    virtual bool canAdjustVinylSpeed() = 0;
    // 1 + the base tempo ratio difference, negated in reverse.
    virtual float getTargetXSpeed() = 0;
    virtual float getCurrentXSpeed() = 0;
    // This block's speed; kNoRampSpeed when no ramp runs.
    virtual void setVinylSpeed (float speed) = 0;
    virtual float calculateBlockInputSamples (float* startSpeed, int blockSamples, float targetSpeed) = 0;
    virtual float getSampleRate() = 0;
};

// Turntable-like start and stop of one deck: on play the speed rises to the
// speed of normal play at the start rate, on pause (or a brake scratch) it
// falls to 0 at the stop rate, linearly in time; a completion task runs in
// the block that ends a ramp. Rates are speed per millisecond (1.0 takes a
// millisecond from 0 to normal speed).
//
// Threads: the mode, the immediate mode and the completion task are written
// on the audio thread (the stretch behaviour's do operations and tasks); the
// mode and whether a ramp is completing are atomic words, read by the deck's
// state getters on other threads;
// the rates, indices and vinyl mode are written by the deck's commands on
// their thread and read by the audio thread and the deck's state getters
// (single words, relaxed).
class VinylSpeedAdjustor : public ExistenceConfirmable
{
public:
    // Run once in the block that ends a ramp. Owned by whoever made it (the
    // stretch behaviour keeps its tasks for the deck's life, so nothing is
    // made or deleted on the audio thread).
    class TaskOnCompleted : public virtual ExistenceConfirmable
    {
    public:
        virtual ~TaskOnCompleted() = default;
        virtual void onCompleted (int blockSamples) = 0;
    };

    enum Mode : std::int32_t
    {
        kIdle = 0,
        kStarting = 1,
        kStopping = 2
    };

    // The smallest normal float: handed to setVinylSpeed when no ramp runs.
    static constexpr float kNoRampSpeed = 1.1754944e-38f;

    explicit VinylSpeedAdjustor (IVinylSpeedAdjustable* owner);

    // One block of n samples (the SpeedAdjustTask, before rendering).
    void execute (int numSamples);

    void startRamp (Mode mode) noexcept;
    // Ends a running ramp in the next block: a stop at speed 0, a start at
    // the target speed.
    void finishAtOnce() noexcept;
    // Ends the ramp in the next block at speed 0.
    void finishAtZero() noexcept { immediateMode = 1; }
    void abort() noexcept { mode = kIdle; }
    void setCompletionTask (TaskOnCompleted* task) noexcept { completionTask = task; }
    void dropCompletionTask() noexcept { completionTask = nullptr; }
    bool hasCompletionTask() const noexcept { return completionTask != nullptr; }

    Mode getMode() const noexcept { return mode.load (std::memory_order_relaxed); }
    // Any thread.
    bool isAdjusting() const noexcept
    {
        return mode.load (std::memory_order_relaxed) != kIdle || completing.load (std::memory_order_relaxed);
    }

    // Commands (any thread).
    void setRates (float stopRate, float startRate, int stopIndex, int startIndex) noexcept;
    void setVinylMode (bool on) noexcept { vinylMode.store (on, std::memory_order_relaxed); }
    bool isVinylMode() const noexcept { return vinylMode.load (std::memory_order_relaxed); }
    float getStartRate() const noexcept { return startRate.load (std::memory_order_relaxed); }
    float getStopRate() const noexcept { return stopRate.load (std::memory_order_relaxed); }
    int getStartTableIndex() const noexcept { return startTableIndex.load (std::memory_order_relaxed); }
    int getStopTableIndex() const noexcept { return stopTableIndex.load (std::memory_order_relaxed); }

private:
    IVinylSpeedAdjustable* owner = nullptr;
    std::atomic<float> startRate { 1.0f };
    std::atomic<float> stopRate { 1.0f };
    std::atomic<int> startTableIndex { -1 };
    std::atomic<int> stopTableIndex { -1 };
    std::atomic<Mode> mode { kIdle };
    std::atomic<bool> completing { false };
    std::atomic<bool> vinylMode { true };
    int immediateMode = 0; // 0 ramp; 1 end at speed 0; other: end at the target
    TaskOnCompleted* completionTask = nullptr;
};

} // namespace vqxfrm
