#pragma once

#include "Source/analysis/Files/AnalysisArrays.h"

#include <cstdint>

class Analyzer;

// Small numeric routines of the key and song-structure analysis. None keeps
// state of its own; the only state carried between calls is the filter
// state inside a caller-owned BiquadCascade.
//
// Threads: any analysis worker thread; the routines share nothing, so two
// workers may run them at once on their own buffers.

// Four second-order sections (transposed direct form II, 64-bit) followed by
// decimation by `factor`. The denominator's leading coefficient is 1.
struct BiquadCascade
{
    struct Section
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;
    };

    Section sections[4];
    std::int32_t factor = 0; // one output kept per `factor` inputs; 2 or more
};

// One section over n samples (in may equal out), its state carried in the
// section.
void biquadSectionRun (BiquadCascade::Section& section, const double* in, double* out, std::int32_t n) noexcept;

// sections[0], then sections[1], ... over data[0 .. n) in place, state
// carried in each section; every value equals running biquadSectionRun of
// each in turn over the whole block, but the block is walked once.
void biquadSectionsRun (BiquadCascade::Section* const* sections, int count, double* data, std::int32_t n) noexcept;

// Filters `input` through the cascade (state carried over from the last
// call) into `output`, then keeps the last sample of every complete group of
// `factor` samples. False when the factor is below 2, the input count is
// negative or has no storage, or memory runs out.
bool biquadCascadeRun (BiquadCascade& cascade, const AnalysisDoubleArray& input,
                       AnalysisDoubleArray& output) noexcept;

// biquadCascadeRun of each of three cascades over the same input into its
// own output, every value the same; where the processor allows, the three
// run side by side in the lanes of a register. False as soon as one of them
// would be.
bool biquadCascadeRunThree (BiquadCascade* const (&cascades)[3], const AnalysisDoubleArray& input,
                            AnalysisDoubleArray* const (&outputs)[3]) noexcept;

// Eighth-order recursive low-pass (corner at 0.1 of the Nyquist frequency)
// over one block, starting from rest on every call, then destination[i] =
// filtered[7 + i * step]. `work` holds at least `inputCount` floats. Writes
// nothing when `analyzer` or `work` is absent. `sourceRate` is not used: the
// corner scales with the rate.
void decimateLowpass8 (const Analyzer* analyzer, float* destination, std::int32_t outputCount,
                       const float* input, std::int32_t inputCount, std::int32_t step,
                       std::int32_t sourceRate, float* work) noexcept;

// decimateLowpass8 of up to kDecimateLanes blocks side by side, block c in
// lane c of one register: blocks[c] holds block c's samples for i <
// inputCount, rounded up to a multiple of 8 (a shorter block, or a lane with
// none, holds 0 after its end), and destinations[c] takes outputCounts[c]
// values (0 for a lane with no block), each as decimateLowpass8 on block c
// alone with the same `step` gives it: every lane does that filter's
// products, fused multiply-adds and sums in their order, each exactly
// rounded, and a block's outputs come before its end, so the samples after
// it change none. Only where decimateLanesAvailable() says so.
constexpr std::int32_t kDecimateLanes = 8;
bool decimateLanesAvailable() noexcept;
void decimateLowpass8Lanes (float* const (&destinations)[kDecimateLanes],
                            const std::int32_t (&outputCounts)[kDecimateLanes],
                            const float* const (&blocks)[kDecimateLanes], std::int32_t inputCount,
                            std::int32_t step) noexcept;

// In-place radix-2 complex FFT of length |n| (a power of two); n >= 0
// forward (e^-i), n < 0 inverse (e^+i); neither direction scales.
// `sineTable` holds sin(2 pi k / N) for k < N + N/4, `bitReversal` the
// bit-reversed indices of 0 .. N-1.
void fftRadix2 (std::int32_t n, float* real, float* imaginary, const float* sineTable,
                const std::int32_t* bitReversal) noexcept;

// fftRadix2 of kDecimateLanes transforms side by side, transform c in lane c
// of one register: `real` and `imaginary` hold value i of transform c at
// i * kDecimateLanes + c. Every butterfly does fftRadix2's products, sums and
// differences in its lanes, each rounded, with the same twiddles, so every
// value is the one fftRadix2 gives the transform alone. Only where
// decimateLanesAvailable() says so.
void fftRadix2Lanes (std::int32_t n, float* real, float* imaginary, const float* sineTable,
                     const std::int32_t* bitReversal) noexcept;

// Value i of row c (n values each, n a multiple of 8) to lanes[i *
// kDecimateLanes + c], times scale[i] where `scale` is given (the one
// product, rounded); and the way back. Only where decimateLanesAvailable()
// says so.
void rowsToLanes (const float* const (&rows)[kDecimateLanes], const float* scale, std::int32_t n,
                  float* lanes) noexcept;
void lanesToRows (const float* lanes, std::int32_t n, float* const (&rows)[kDecimateLanes]) noexcept;

// Fills the two tables fftRadix2 reads for length n (a power of two):
// `sineTable` with n + n/4 entries, `bitReversal` with n.
void fillFftTables (std::int32_t n, float* sineTable, std::int32_t* bitReversal) noexcept;

// Quicksorts over the inclusive range [left, right] (left <= right). The
// first orders largest first and moves `companion` along with the values;
// neither is stable.
void sortFloatsDescending (float* values, std::int32_t* companion, std::int32_t left,
                           std::int32_t right) noexcept;
void sortIntsQuick (std::int32_t* values, std::int32_t left, std::int32_t right) noexcept;
