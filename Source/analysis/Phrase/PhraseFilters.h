#pragma once

#include "SongStructureContext.h"

#include <cstdint>

// Filter designs and transform tables of the song-structure analysis. All
// designs are Butterworth filters by the bilinear transform with prewarping
// and leave the section states at 0.
//
// Threads: any analysis worker thread; nothing is shared.

// The two pole pairs of a fourth-order Butterworth design (twice the sine
// terms), first the more damped.
constexpr double kFourthOrderDamping[2] = { 3.695518130045148, 1.5307337294603633 };

// The four pole pairs of an eighth-order Butterworth design,
// 4 sin((2k - 1) pi / 16).
constexpr double kEighthOrderDamping[4] = { 3.923141121612922, 3.3258784492101823, 2.2222809320784123,
                                            0.7803612880645185 };

// The pole pair of a second-order Butterworth design (2 sqrt 2).
constexpr double kSecondOrderDamping = 2.8284271247461925;

// The decimated rate the designs assume when none is given (44100 / 8).
constexpr double kDefaultDecimatedRate = 5512.5;

// Eighth-order low-pass at `cutoff` Hz for `sampleRate`, then decimation by
// `factor`. False, and the filter unchanged, for a rate that is not above 0
// or a factor below 2.
bool designDecimationFilter (DecimationFilter& filter, std::int32_t factor, double cutoff, double sampleRate) noexcept;

// Sine table, bit-reversal pairs and a zeroed buffer for a transform of n
// points. Releases the old tables first; false (size 0) unless n is a power
// of two of at least 8.
bool initFftPlan (FftPlan& plan, std::int32_t n) noexcept;

// In-place forward transform X[k] = sum x[t] e^(-2 pi i k t / N) of the
// plan's N complex values, stored as (re, im) pairs in `buffer`. False, the
// buffer untouched, for a plan below 8 points.
bool fftRadix2Complex (const FftPlan& plan, double* buffer) noexcept;

// Second-order low-pass at `cutoff` Hz.
void designLowpass2 (BiquadSection& section, double cutoff, double sampleRate) noexcept;

// One-pole low-pass at `cutoff` Hz (b2 = a2 = 0).
void designLowpass1 (BiquadSection& section, double cutoff, double sampleRate) noexcept;

// One section of a higher-order low-pass or high-pass: `g` is twice the
// sine term of the pole pair (the section's damping).
void designLowpassSection (BiquadSection& section, double g, double cutoff, double sampleRate) noexcept;
void designHighpassSection (BiquadSection& section, double g, double cutoff, double sampleRate) noexcept;

// Runs a section over the n values of `data` in place, state carried.
void runSectionInPlace (BiquadSection& section, double* data, std::int32_t n) noexcept;

// runSectionInPlace of `before`, then every value v made v < 0 ? -v : v,
// then runSectionInPlace of `after`, with the same values, but sample by
// sample in one walk, so the two recursions overlap.
void runRectifiedPairInPlace (BiquadSection& before, BiquadSection& after, double* data, std::int32_t n) noexcept;
