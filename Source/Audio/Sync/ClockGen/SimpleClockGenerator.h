#pragma once

#include "IClockGenerator.h"

#include <atomic>
#include <cfloat>

namespace vqxfrm
{

class FlexibleClockGenerator;

// The plain beat counter inside a flexible clock: a position in beats that
// advances by BPM and block length, in 4/4, with an optional loop. Every
// request is latched at the next update.
//
// Threads: as IClockGenerator. requestPosition (the flexible clock's sync
// step) on the audio thread.
class SimpleClockGenerator : public IClockGenerator
{
public:
    static constexpr double kDefaultBpm = 120.0;
    static constexpr double kDefaultLoopLength = 4.0;

    // Position given to enableLoopAt meaning "from the current position".
    static constexpr double kLoopFromCurrentPosition = -1.0;

    explicit SimpleClockGenerator (const FlexibleClockGenerator* owner = nullptr);
    ~SimpleClockGenerator() override;

    void start() override { running.store (true, std::memory_order_relaxed); }
    void stop() override { running.store (false, std::memory_order_relaxed); }
    bool isRunning() const override { return running.load (std::memory_order_relaxed); }
    bool isAdvancing() const override { return isRunning(); }

    // A negative or NaN BPM is refused with a failed check; 0 stands still.
    bool setBpm (double bpm) override;
    bool setBpmForced (double bpm) override { return setBpm (bpm); }
    double getBpm() const override { return bpm.load (std::memory_order_relaxed); }

    void resetPosition() override { requestPosition (0.0); }
    void refresh() override { updatePlayHead (0); }

    // A loop length that is not a positive finite number of beats is
    // refused with a failed check.
    void setLoopLength (double beats) override;
    double getLoopLength() const override { return loopLength.load (std::memory_order_relaxed); }
    void enableLoopAt (double startBeat) override;
    void disableLoop() override;
    bool isLoopEnabled() const override { return loopEnabled.load (std::memory_order_relaxed); }

    PlayHeadInfo* getPlayHeadRecord() override { return &record; }
    PlayHeadInfo* updatePlayHead (int numSamples) override;

    bool isSyncEnabled() const override { return false; }

    // Latched at the next update.
    void requestPosition (double beats) noexcept;

    // The position after the last update, beats (any thread).
    double getPosition() const noexcept { return publishedPosition.load (std::memory_order_relaxed); }

private:
    void latchRequests() noexcept;
    void advance (double samplesPerBeat, int numSamples) noexcept;
    void fillRecord (double samplesPerBeat) noexcept;

    // Audio thread; the atomics below are the cross-thread faces. Relaxed
    // throughout: each request is a value plus a pending flag, the flag set
    // with release after the value and taken with acquire by the update.
    double sampleRate = 44100.0;
    std::atomic<double> bpm { kDefaultBpm };
    double inverseBpm = 1.0 / kDefaultBpm;
    std::atomic<double> requestedBpm { kDefaultBpm };
    std::atomic<bool> bpmPending { false };

    const double timeSignatureValue = 1.0; // always 4/4

    double position = 0.0;
    std::atomic<double> publishedPosition { 0.0 };
    std::atomic<double> requestedPosition { 0.0 };
    std::atomic<bool> positionPending { false };

    std::atomic<bool> running { false };

    double loopStart = 0.0;
    std::atomic<double> requestedLoopStart { 0.0 };
    std::atomic<double> loopLength { kDefaultLoopLength };
    std::atomic<double> requestedLoopLength { kDefaultLoopLength };
    std::atomic<bool> loopEnabled { false };
    std::atomic<bool> requestedLoopEnabled { false };

    PlayHeadInfo record;
    const FlexibleClockGenerator* const owner;
};

} // namespace vqxfrm
