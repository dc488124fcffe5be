#pragma once

#include "SongStructureContext.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The features stage C measures on one batch of the three band signals.
// Each step reads the batch's band signal and beat positions, continues its
// filter states from the batch before and writes the batch's rows into the
// whole-track results of `context.stageC`. Windows [s, e) are 1-based and
// are cut to the band signal: what lies past its end counts as silence.
// Steps throw std::bad_alloc when memory runs out and return false when a
// window would have a negative length or a table is too small.
//
// Threads: the analysis worker thread of one track, on its context only.

struct StageCBatch
{
    std::int32_t beats = 0; // n: beats of this batch, from entry 0 of the beat positions
};

// Low band (rateLow): bass envelope peaks per beat and quarter beat with the
// beat-to-beat accents, the rectified level per beat, bass and sub-bass
// energy per quarter beat.
bool stageCLowBandFeatures (SongStructureContext& context, const StageCBatch& batch);
// The 500 Hz low-pass envelope sum per beat of the low band.
bool stageCLowEnvelopeSums (SongStructureContext& context, const StageCBatch& batch);

// Mid band (rateMid): the 500 Hz high-pass envelope sum, the 400-1000 Hz
// envelope peak and the raw peak per beat, the raw energy and peak per
// quarter beat.
bool stageCMidBandFeatures (SongStructureContext& context, const StageCBatch& batch);
// The second mid envelope sum per beat.
bool stageCMidEnvelopeSums (SongStructureContext& context, const StageCBatch& batch);
// High band (rateHigh): onsets per beat, and the 5-7 kHz envelope peak per
// eighth beat.
bool stageCHighOnsetCounts (SongStructureContext& context, const StageCBatch& batch);
bool stageCHighEighthPeaks (SongStructureContext& context, const StageCBatch& batch);

// The two 16-step rhythm patterns of every whole bar of the batch.
bool stageCRhythmPatterns (SongStructureContext& context, const StageCBatch& batch);

// The semitone spectrum on its 256-sample hop grid and the three
// beat-synchronous dB spectra of every whole bar of the batch.
bool stageCSpectra (SongStructureContext& context, const StageCBatch& batch);

namespace stagec
{
// A filtered working copy of a band signal.
inline std::vector<double> copyOf (const AnalysisDoubleArray& signal)
{
    return std::vector<double> (signal.data, signal.data + std::max (signal.count, 0));
}

inline void rectify (std::vector<double>& y) noexcept
{
    for (auto& v : y)
        v = v < 0.0 ? -v : v;
}

// Largest value of y over the 1-based window [s, e) cut to the signal; 0
// for an empty window.
inline double windowMaximum (const std::vector<double>& y, std::int64_t s, std::int64_t e) noexcept
{
    s = std::max<std::int64_t> (s, 1);
    e = std::min<std::int64_t> (e, (std::int64_t) y.size() + 1);
    double top = 0.0;
    for (std::int64_t i = s; i < e; ++i)
        top = i == s ? y[(std::size_t) i - 1] : std::max (top, y[(std::size_t) i - 1]);
    return top;
}

inline double windowSum (const std::vector<double>& y, std::int64_t s, std::int64_t e) noexcept
{
    s = std::max<std::int64_t> (s, 1);
    e = std::min<std::int64_t> (e, (std::int64_t) y.size() + 1);
    double sum = 0.0;
    for (std::int64_t i = s; i < e; ++i)
        sum += y[(std::size_t) i - 1];
    return sum;
}

// Copies a batch's values (perBeat per beat) to the rows of the result that
// end at beat `beatsDone`.
template <typename Array, typename Value>
bool writeRows (Array& result, const std::vector<Value>& batch, std::int32_t perBeat, std::int32_t beatsDone,
                std::int32_t beats) noexcept
{
    const std::int64_t first = (std::int64_t) perBeat * (beatsDone - beats);
    if (first < 0 || first + (std::int64_t) batch.size() > result.count || result.data == nullptr)
        return false;
    std::copy (batch.begin(), batch.end(), result.data + first);
    return true;
}
} // namespace stagec
