#pragma once

#include "SongStructureContext.h"

#include <cstdint>

// How much energy one band carries on each beat of a decimated mono signal.
// Each routine filters the whole signal with its section of the context
// (state carried, so successive pieces of one signal filter as one) and
// sums per beat or per quarter beat. Beat positions are 1-based samples.
// Windows that reach past the end of the signal are cut at its end; what lies
// beyond counts as silence.
//
// Threads: the analysis worker thread of one track, on its context only.

// Four sums of squares per beat (through `bassLowpass`) into
// `quarterBeatEnergy` and one sum per bar of four beats into
// `barBassEnergy`; times 4 except at 5512.5 Hz.
bool bandQuarterBeatEnergy (SongStructureContext& context, const AnalysisDoubleArray& signal,
                            const AnalysisIntArray& beats, std::int32_t beatCount, double bpm, double rate) noexcept;

// The band (`beatLevelFilter`) rectified, smoothed (`beatLevelSmoother`) and
// summed over every beat, times 4, into `levels`.
bool bandRectifiedBeatLevel (SongStructureContext& context, const AnalysisDoubleArray& signal,
                             const AnalysisIntArray& beats, std::int32_t beatCount, AnalysisDoubleArray& levels,
                             double bpm, double rate) noexcept;

// Four sums of squares (through `attackFilter`) per beat of a regular grid
// from `firstBeatMs`, times 4, into `energies`.
bool bandQuarterBeatEnergyOnGrid (SongStructureContext& context, const AnalysisDoubleArray& signal,
                                  std::int32_t firstBeatMs, AnalysisDoubleArray& energies, double bpm,
                                  double rate) noexcept;

// The quarter-beat sums of squares of an already filtered signal y (n
// samples) at the 1-based `beats`: windows of `quarter` samples, the fourth up
// to the next beat; the last `estimatedEnds` beats end at their position +
// `beatLength` - 1. Every value times `scale`. False when a fourth window
// would be negative.
bool quarterBeatSums (const double* y, std::int32_t n, const std::int32_t* beats, std::int32_t beatCount,
                      std::int32_t quarter, std::int32_t beatLength, std::int32_t estimatedEnds, double scale,
                      double* out) noexcept;
