#pragma once

#include "AnalysisStop.h"
#include "BeatInfoAnalyzer.h"

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

// Working data of one BeatInfoAnalyzer::analyze call, shared by the clean-up
// and the grid-fitting halves.
struct BeatInfoAnalyzer::Context
{
    std::vector<BeatInfoEntry>& candidates;
    std::vector<BeatInfoEntry> sections;
    std::vector<BeatInfoEntry> beats; // the output beats
    std::int32_t trackLength = 0;
    std::int32_t lookBehind = 0;
    std::int32_t lookAhead = 0;
    std::uint8_t flags = 0;
    double samplesPerMs = 0.0;
    std::int32_t firstBanded = -1;
    std::int32_t lastBanded = -1;
    double barReference = 0.0;
    double lastPeriod = 0.0; // T of the last block, in samples
};

namespace beatinfo
{
// The band offsets in ms added to a candidate's position before it is used
// as a beat time; -3 when no band is known.
constexpr std::array<double, 6> kBandOffsetMs { -30.0, -20.0, -3.0, -3.0, -20.0, -3.0 };
constexpr double kUnknownBandOffsetMs = -3.0;

inline double bandOffsetMs (std::int32_t band)
{
    return band >= 0 && band < 6 ? kBandOffsetMs[(std::size_t) band] : kUnknownBandOffsetMs;
}

// The long loops give the processor away so a second worker can run, and
// end the analysis there when it is asked to stop.
inline void yieldProcessor()
{
    yieldOrStop();
}

// The candidates whose interval matches the representative one, or that of
// the candidate before them in the list as it came (BeatInfoAnalyzer::
// tempoMatches: the same, half or double), in their order.
void keepTempoMatches (std::vector<BeatInfoEntry>& candidates, float representative);

// Of two neighbouring candidates closer than an eighth of their section's
// beat, the one whose report found fewer peaks goes (the later one on a
// tie); a candidate is measured from the one kept before it. The sections
// (ascending positions, `trackLength` ending the last) give the beat;
// candidates from the last section's end on stay as they are.
void dropNearDuplicates (std::vector<BeatInfoEntry>& candidates, const std::vector<BeatInfoEntry>& sections,
                         std::int32_t trackLength, std::int32_t sampleRate);
} // namespace beatinfo
