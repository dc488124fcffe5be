#pragma once

#include "BeatInfoEntry.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Turns the raw beat candidates of beat sensing into tempo sections, fits a
// beat grid to each section and writes the output beats with their bar
// numbers; returns the tempo in BPM (0 when no candidate survives).
//
// Record roles: a candidate carries its detector report number in the bits
// above the low byte of `code` (its section number) and the number of peaks
// of that report in the low byte; a section carries its first sample, beat
// interval, snap step (`code`) and beat count (`band`); an output beat
// carries its position, local interval, beat in bar (`code`), matched band
// and the anchored flag.
//
// Progress lines and the detailed log are debugging output: they go to
// `logFile` when one is set, and nowhere else (not to the log sink, which
// --verbose prints).
//
// Threads: one call runs on one analysis worker; nothing is shared.
class BeatInfoAnalyzer
{
public:
    struct Input
    {
        std::int32_t bandCount = 0; // carried along, not read
        std::vector<BeatInfoEntry> candidates; // ascending position
    };

    std::int32_t blockSize = 1024; // not read by the analysis
    std::int32_t sampleRate = 48000;
    std::FILE* logFile = nullptr;

    static constexpr std::uint8_t kVariableTempo = 0x01;

    float analyze (Input& input, std::vector<BeatInfoEntry>& output, std::int32_t trackLength,
                   std::int32_t lookBehindBeats, std::int32_t lookAheadBeats, std::uint8_t flags);

    // The candidate nearest to `target` within `tolerance` (positions in
    // samples); -1 and index -1 when none counts. An empty list gives -1 and
    // leaves `index` untouched.
    static std::int32_t findNearestBeat (const std::vector<BeatInfoEntry>& candidates, std::int32_t target,
                                         std::int32_t tolerance, std::int32_t& index);

    // Tolerance of the grid search and beat placement in samples for a beat
    // period of `period` samples: an eighth of a beat, at least 50 ms.
    static std::int32_t gridTolerance (double period, std::int32_t sampleRate);

    // True when x, 2x or x/2 lies strictly within reference +- min(4 %, 20 ms).
    static bool tempoMatches (double x, double reference);

    // Bins of the coarse (whole BPM) and fine (tenth of a BPM) histograms; -1
    // when the interval falls outside them.
    static std::int32_t coarseBin (float intervalMs);
    static std::int32_t fineBin (float intervalMs);

    // The strictly regular grid of single-tempo mode through the first and
    // last banded beats of `beats` (indices, -1 none); `fallbackPeriod`
    // (samples) is used when they do not give two distinct anchors. Empty when
    // no period is known.
    static std::vector<BeatInfoEntry> regularGrid (const std::vector<BeatInfoEntry>& beats, std::int32_t firstBanded,
                                                   std::int32_t lastBanded, std::int32_t trackLength,
                                                   double fallbackPeriod, double samplesPerMs);

    // Repairs missed and doubled beats in a list of beat positions.
    static void repairGaps (std::vector<BeatInfoEntry>& beats);

private:
    struct Context;

    void logLine (const char* text) const;
    void logEntries (const char* title, const std::vector<BeatInfoEntry>& list) const;

    void fitGrid (Context& c);
    void placeBeats (Context& c);
    float finish (Context& c, std::vector<BeatInfoEntry>& output, float representativeBpm);
};
