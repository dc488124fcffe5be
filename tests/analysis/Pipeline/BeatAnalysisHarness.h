/*
 * Feeds a generated signal to an Analyzer block by block, runs it once, and passes the finished
 * analyzer to reportBeatGrid with a recorder that keeps the grid. The outcome holds the analyzer's
 * own tempo and beat count next to the reported ones, so a test can compare the two stages. The
 * order is fixed: setup, blocks, run, then results.
 */
#pragma once

#include "Source/analysis/Beat/Analyzer.h"
#include "Source/analysis/Pipeline/BeatGridCollector.h"
#include "Source/analysis/Pipeline/BeatGridReport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testkit
{

// Runs a mono signal (-1 .. 1, both channels alike) through the beat
// analysis as the worker feeds it: two-second chunks on the 16-bit scale,
// the Analyzer, then the beat-grid report.
struct BeatAnalysisOutcome
{
    std::uint32_t bpmTimes100 = 0;
    std::vector<db::sBeatInfo> beats;
    float analyzerTempo = 0.0f;
    std::size_t analyzerBeats = 0;
};

using GridRecorder = analyzer::BeatGridCollector;

inline BeatAnalysisOutcome analyseBeats (const std::vector<float>& signal, int rate, int rangeIndex = 1,
                                         bool quick = false)
{
    BeatAnalysisOutcome outcome;
    // One frame less than the signal holds, so its last sample is not analysed.
    const auto total = (std::int32_t) signal.size() - 1;
    Analyzer beatAnalyzer;
    beatAnalyzer.setup ((std::uint32_t) rate, total, 32, quick ? 1 : 0);
    const std::int32_t chunk = 2 * rate;
    std::vector<float> block ((std::size_t) chunk);
    for (std::int32_t at = 0; at < total && beatAnalyzer.acceptsInput(); at += chunk)
    {
        const std::int32_t n = std::min (chunk, total - at);
        // Full scale at 1.0 gives 32768, one more than 16 bits hold, so it is clamped to 32767;
        // the cast then cuts the fraction towards zero.
        for (std::int32_t i = 0; i < n; ++i)
            block[(std::size_t) i] = (float) (std::int16_t) std::clamp (signal[(std::size_t) (at + i)] * 32768.0f,
                                                                        -32768.0f, 32767.0f);
        beatAnalyzer.processBlock (block.data(), block.data(), n);
    }
    beatAnalyzer.run();
    outcome.analyzerTempo = beatAnalyzer.getResultTempo();
    outcome.analyzerBeats = beatAnalyzer.getResultBeats().size();

    analyzer::BeatGridReportState state;
    state.wantBeatGrid = true;
    state.requestQuick = quick;
    state.tempoRangeIndex = rangeIndex;
    state.analysisRate = rate;
    state.trackLength = total;
    GridRecorder recorder;
    analyzer::AnalyzeRequestRecord request;
    analyzer::reportBeatGrid (&beatAnalyzer, state, &recorder, &request);
    outcome.bpmTimes100 = state.bpmTimes100;
    outcome.beats = recorder.beats;
    return outcome;
}

} // namespace testkit
