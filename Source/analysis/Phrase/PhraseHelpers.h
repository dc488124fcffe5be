#pragma once

#include "Source/analysis/Files/AnalysisArrays.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Small numeric routines that turn the per-beat, per-bar and per-step
// features of the song-structure analysis into decisions. Beats and bars are
// 1-based (beat j is element j - 1; quarter-beat series hold four values per
// beat, step series sixteen per bar). A divisor that is exactly 0 is
// replaced by 0.003. Reads past the end of an input count as 0 (or, for
// onset steps, as no match). Each returns false only when an input has no
// storage or memory runs out.
//
// Threads: any analysis worker thread; no state is kept.

namespace phrase
{
// What a divisor of exactly 0 becomes, and the scale by a maximum of 0.
constexpr double kZeroGuard = 0.003;
constexpr double kZeroScale = 333.3333333333333;

inline double guarded (double v) noexcept { return v == 0.0 ? kZeroGuard : v; }

// A ratio between two levels folded to be at least 1.
inline double fold (double r) noexcept { return r >= 1.0 ? r : 1.0 / r; }

// A list of beats or bars sorted ascending, each value once, zeros removed.
inline void sortDistinctNonZero (std::vector<std::int32_t>& v)
{
    std::sort (v.begin(), v.end());
    v.erase (std::unique (v.begin(), v.end()), v.end());
    v.erase (std::remove (v.begin(), v.end(), 0), v.end());
}
} // namespace phrase

// The rhythm class of the bass onsets over up to eight groups of eight bars
// after the first loud bar: four on the floor (or straight off-beat eighths)
// in more than one group, else family D, B (below 165 BPM) or C in more than
// T groups (T = 1 when more than 63 bars follow, else 0). At most one output
// is 1. False, the outputs untouched, when barEnergy has no storage.
bool classifyKickPattern (const AnalysisByteArray& onsets, const AnalysisDoubleArray& barEnergy,
                          std::int32_t& fourOnFloor, std::int32_t& classB, std::int32_t& classC,
                          std::int32_t& classD, double bpm) noexcept;

// gain = sqrt(sum a / sum b); per bar the sum of a and the ratio of the sums;
// the largest 16-bar window means (128 beats or more) or the plain means.
bool compareSeriesSums (const AnalysisDoubleArray& a, const AnalysisDoubleArray& b, std::int32_t beats,
                        double& gain, AnalysisDoubleArray& barRatio, AnalysisDoubleArray& barSumA,
                        double& summaryRatio, double& summarySum) noexcept;

// Local maxima of x (1-based positions) with their prominences and their
// widths at half prominence; one 0 in each output when there is none.
bool pickLocalMaxima (const double* x, std::int32_t n, AnalysisDoubleArray& values, AnalysisIntArray& positions,
                      AnalysisDoubleArray& widths, AnalysisDoubleArray& prominences) noexcept;

// The boundary score at `beat` from the neighbour ratios of five level
// series; zeros met are written back as 0.003.
bool phraseEnergyRatio (std::int32_t beat, double* beatLevelA, double* barLevelB, double* barLevelC,
                        double* beatLevelD, double* barLevelE, const double* marks, double& score,
                        double weight) noexcept;

// A drop or jump in the last bars before boundary k: breakBeat (its first
// beat) and lastBeat, both 0 when there is none.
bool findBreakBeforeBoundary (const std::int32_t* bounds, std::int32_t k, const AnalysisDoubleArray& levelX,
                              const AnalysisDoubleArray& levelY, std::int32_t& breakBeat,
                              std::int32_t& lastBeat) noexcept;

// Whether the section ending at boundary k keeps its accents in place or its
// level steady.
bool isSteadySection (const AnalysisIntArray& bounds, std::int32_t k, const AnalysisDoubleArray& level,
                      const AnalysisDoubleArray& accents, std::int32_t& steady) noexcept;

// Symmetric Hann window of n values without zero ends.
bool makeHannWindow (std::int32_t n, AnalysisDoubleArray& window) noexcept;
