#pragma once

#include "AudioRecorderUnit.h"

#include "Source/Audio/DSP/FloatModule/LevelMeter/ILevelMeter.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// Watches the level of the audio being recorded, in windows of half a
// second of block peaks, and decides where a new track starts after a
// silent gap and when a long silence ends the recording. It starts in the
// gap state: a loud run longer than the new-track length starts a track
// (split at the detection time minus the new-track length and 500 ms), a
// quiet run longer than the gap length opens a gap, and a quiet run longer
// than the stop length, in a gap, ends the recording.
//
// Threads: step and reset on the audio thread (reset also on the control
// thread before a recording starts); the setters and getters on the control
// thread. Settings are atomics read at the next window (relaxed: single
// values, no order with anything else).
class AudioRecorderUnit::AutoTrackSplitJudge : public SamplingRateVariable<double>
{
public:
    enum class Decision
    {
        none,
        newTrack,
        stop
    };

    enum State
    {
        music = 0,
        gap = 1,
        ended = 2
    };

    explicit AutoTrackSplitJudge (ILevelMeter* meter);

    bool onSampleRateChanged (int oldRate) override;
    void reset() noexcept;

    // One audio block of `numFrames`; `capturedFrames` and `graphRate` are
    // the recorder's, for the split position. On newTrack, `splitMs` holds
    // the position (it may be 0 or less: the opening track).
    Decision step (int numFrames, std::int64_t capturedFrames, double graphRate, double& splitMs) noexcept;

    void setAutoStopSilenceMs (double ms) noexcept;
    double getAutoStopSilenceMs() const noexcept { return stopMs.load (std::memory_order_relaxed); }
    void setSilenceThresholdDb (double db) noexcept;
    double getSilenceThresholdDb() const noexcept { return thresholdDb.load (std::memory_order_relaxed); }
    void setTrackGapMs (double ms) noexcept;
    double getTrackGapMs() const noexcept { return gapMs.load (std::memory_order_relaxed); }
    void setNewTrackMinMs (double ms) noexcept;
    double getNewTrackMinMs() const noexcept { return newTrackMs.load (std::memory_order_relaxed); }

    int getState() const noexcept { return state; }

private:
    void recomputeFrames() noexcept;
    int toFrames (double ms) const noexcept { return (int) (ms * 0.001 * getSampleRate()); }

    ILevelMeter* meter;
    int state = gap;
    int runIsQuiet = 1;
    int runLength = 0;
    float levelSum = 0.0f;
    int windowBlocks = 0;
    int windowFrames = 0;

    std::atomic<double> windowMs { 500.0 };
    std::atomic<int> windowFramesTarget { 22050 };
    std::atomic<double> thresholdDb { -30.0 };
    std::atomic<float> linearThreshold { 0.031622775f };
    std::atomic<double> gapMs { 3000.0 };
    std::atomic<int> gapFrames { 132300 };
    std::atomic<double> newTrackMs { 5000.0 };
    std::atomic<int> newTrackFrames { 220500 };
    std::atomic<double> stopMs { 20000.0 };
    std::atomic<int> stopFrames { 882000 };
    static constexpr double kSplitOffsetMs = 500.0;
};

} // namespace vqxfrm
