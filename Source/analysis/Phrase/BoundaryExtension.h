#pragma once

#include "Source/analysis/Files/AnalysisArrays.h"

#include <cstdint>

// Phrase boundaries over bars: the candidate beats moved onto bars, the bars
// after the last candidate searched window by window (22 bars, advancing by
// 16) for clear change peaks of three triples of per-bar series (level A,
// change B, guard C; element i is bar i + 1), runs of neighbouring bars
// reduced to their last bar, and boundaries that crowd a stronger neighbour
// (three bars or less apart, scores 7 % apart) dropped. `boundaries`
// receives beats firstBeat - 4 + 4 x bar and always begins with bar 1.
// startBeat names the bar that is never dropped for crowding; firstBeat is
// the beat at which bar 1 begins. With `selector` 1 only the second triple
// adds boundaries. False when the candidate list has no storage, a window is
// empty, a kernel fails or memory runs out.
//
// Threads: any analysis worker thread; no state is kept.
bool phraseBoundaryExtend (const AnalysisDoubleArray& a1, const AnalysisDoubleArray& b1, const AnalysisDoubleArray& c1,
                           const AnalysisDoubleArray& a2, const AnalysisDoubleArray& b2, const AnalysisDoubleArray& c2,
                           const AnalysisDoubleArray& a3, const AnalysisDoubleArray& b3, const AnalysisDoubleArray& c3,
                           const AnalysisIntArray& candidateBeats, std::int32_t startBeat, std::int32_t firstBeat,
                           std::int32_t selector, AnalysisIntArray& boundaries) noexcept;
