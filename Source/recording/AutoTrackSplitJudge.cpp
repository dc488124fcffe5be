/*
 * Turns block peaks into track-split and stop decisions. Each call adds one block to a window; a
 * full window is judged loud or quiet as a whole, then extends or restarts the current run, whose
 * length drives a small state machine. The setters keep times in milliseconds and recompute the
 * frame counts that the runs are compared with.
 */
#include "AutoTrackSplitJudge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vqxfrm
{

AudioRecorderUnit::AutoTrackSplitJudge::AutoTrackSplitJudge (ILevelMeter* m)
    : SamplingRateVariable<double> (44100.0, 1.0 / 44100.0), meter (m)
{
}

bool AudioRecorderUnit::AutoTrackSplitJudge::onSampleRateChanged (int)
{
    recomputeFrames();
    reset();
    return true;
}

void AudioRecorderUnit::AutoTrackSplitJudge::recomputeFrames() noexcept
{
    windowFramesTarget.store (toFrames (windowMs.load()), std::memory_order_relaxed);
    gapFrames.store (toFrames (gapMs.load()), std::memory_order_relaxed);
    newTrackFrames.store (toFrames (newTrackMs.load()), std::memory_order_relaxed);
    stopFrames.store (toFrames (stopMs.load()), std::memory_order_relaxed);
}

void AudioRecorderUnit::AutoTrackSplitJudge::reset() noexcept
{
    if (ExistenceConfirmable::confirm (meter))
        meter->getMaxPeakDb(); // reading clears the meter's peaks
    // Beginning in a gap lets the first loud run open a track, and lets a recording that is silent
    // from its start reach the stop length.
    state = gap;
    runIsQuiet = 1;
    runLength = 0;
    levelSum = 0.0f;
    windowBlocks = 0;
    windowFrames = 0;
}

void AudioRecorderUnit::AutoTrackSplitJudge::setAutoStopSilenceMs (double ms) noexcept
{
    // The stop is tested in the gap state alone, so a shorter time is raised: with a 3000 ms gap,
    // 1000 is stored as 3000.
    stopMs.store (std::max (gapMs.load(), ms));
    recomputeFrames();
}

void AudioRecorderUnit::AutoTrackSplitJudge::setSilenceThresholdDb (double db) noexcept
{
    if (std::abs (db - thresholdDb.load()) < std::numeric_limits<double>::epsilon())
        return;
    const double stored = std::min (db, 0.0);
    thresholdDb.store (stored);
    linearThreshold.store ((float) std::pow (10.0, stored / 20.0));
}

void AudioRecorderUnit::AutoTrackSplitJudge::setTrackGapMs (double ms) noexcept
{
    gapMs.store (std::max (ms, 0.0));
    recomputeFrames();
}

void AudioRecorderUnit::AutoTrackSplitJudge::setNewTrackMinMs (double ms) noexcept
{
    newTrackMs.store (std::max (ms, 0.0));
    recomputeFrames();
}

AudioRecorderUnit::AutoTrackSplitJudge::Decision
AudioRecorderUnit::AutoTrackSplitJudge::step (int n, std::int64_t capturedFrames, double graphRate,
                                             double& splitMs) noexcept
{
    if (ExistenceConfirmable::confirm (meter))
        levelSum += meter->getMaxPeak();
    windowBlocks += 1;
    windowFrames += n;
    if (windowFrames < windowFramesTarget.load (std::memory_order_relaxed))
        return Decision::none;

    const float average = levelSum / (float) windowBlocks;
    const int quiet = average <= linearThreshold.load (std::memory_order_relaxed) ? 1 : 0;
    if (quiet == runIsQuiet)
        runLength += windowFrames;
    else
    {
        runIsQuiet = quiet;
        runLength = windowFrames;
    }

    auto decision = Decision::none;
    if (state == gap)
    {
        if (! quiet && runLength > newTrackFrames.load (std::memory_order_relaxed))
        {
            state = music;
            // Goes back to where the loud run began. With 22050-frame windows at 44100 Hz, ten
            // windows only equal the 5000 ms length, so the eleventh decides; at 20000 ms captured
            // the split is 14500 ms.
            splitMs = (double) capturedFrames * 1000.0 / graphRate
                    - (newTrackMs.load (std::memory_order_relaxed) + kSplitOffsetMs);
            decision = Decision::newTrack;
        }
        else if (quiet && runLength > stopFrames.load (std::memory_order_relaxed))
        {
            // No branch handles this state, so nothing more is decided until reset().
            state = ended;
            decision = Decision::stop;
        }
    }
    else if (state == music)
    {
        // The run length is kept, so the stop time counts from the start of the silence, not from
        // this change.
        if (quiet && runLength > gapFrames.load (std::memory_order_relaxed))
            state = gap;
    }

    levelSum = 0.0f;
    windowBlocks = 0;
    windowFrames = 0;
    return decision;
}

} // namespace vqxfrm
