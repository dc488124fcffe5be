#pragma once

#include "Source/analysis/Files/AnalysisArrays.h"

#include <array>
#include <cstdint>
#include <vector>

// The bar at which a track's first phrase begins (the first bar after the
// intro), voted from four independent estimates: a sustained jump of the
// bar energy of the per-beat level A, the onset of dense activity in the
// per-beat profile D, and the strongest confirmed change of the per-bar
// series B and C. Bars are 1-based; bar b begins at beat f + 4 (b - 1),
// f being the first downbeat (1 to 4). A, D and f's bars must cover at least
// 28 bars (shorter tracks are tiled by the caller).
//
// `candidates` receives the four estimates as beats (0 where an estimate
// found nothing), `firstPhraseBeat` the voted beat (f when no estimate
// stands) and `found` 1. B and C are scaled and patched in place. False when
// an input has no storage or memory runs out; the two int outputs are then
// untouched.
//
// Threads: any analysis worker thread; no state is kept.
bool songStructureFindFirstPhrase (const AnalysisDoubleArray& beatLevel, AnalysisDoubleArray& barSeriesB,
                                   AnalysisDoubleArray& barSeriesC, std::int32_t firstDownbeat,
                                   const AnalysisDoubleArray& beatProfile, AnalysisIntArray& candidates,
                                   std::int32_t& firstPhraseBeat, std::int32_t& found) noexcept;

namespace firstphrase
{
// Estimate 1 from the per-beat level (values from index 0 = beat 1).
std::int32_t energyJumpEstimate (const std::vector<double>& beatLevel, std::int32_t firstDownbeat);

// Estimate 2 from the first 112 values of the beat profile; never 0.
std::int32_t introProfileEstimate (const std::vector<double>& profile);

// Estimates 3 (seriesB) and 4 from a per-bar series of at least 28 values,
// scaled and patched in place; `rawRatios` receives S[0..27] (the change
// into bar number k + 1 at k).
std::int32_t barSeriesEstimate (std::vector<double>& series, bool seriesB, std::vector<double>& rawRatios);

// The vote over the four estimates (bar numbers, 0 none) with series B's
// raw ratios; the chosen bar (0 none) and, when asked, the four scores.
std::int32_t vote (std::array<std::int32_t, 4> estimates, const std::vector<double>& ratiosB,
                   std::array<double, 4>* scores = nullptr);
} // namespace firstphrase
