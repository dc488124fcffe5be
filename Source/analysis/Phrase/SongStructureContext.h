#pragma once

#include "Source/analysis/Files/AnalysisArrays.h"
#include "Source/analysis/Kernels/SignalHelpers.h"

#include <cstdint>
#include <string>
#include <vector>

struct SongStructureResult;

// One transposed direct-form-II section (b0, b1, b2, a1, a2, z1, z2); a
// one-pole low-pass is the same record with b2 = a2 = 0.
using BiquadSection = BiquadCascade::Section;

// Eighth-order anti-alias low-pass (four sections) followed by keeping one
// sample in `factor`.
using DecimationFilter = BiquadCascade;

// Tables of a radix-2 transform of `size` points (a power of two >= 8); size 0
// when the plan is not usable.
struct FftPlan
{
    std::int32_t size = 0;
    std::vector<double> buffer;     // size values, zero-filled
    double inverseSize = 0.0;
    std::vector<std::int32_t> swapTo;   // bit-reversal partners
    std::vector<std::int32_t> swapFrom; // indices that have a partner
    std::int32_t swapCount = 0;
    std::vector<double> sineTable;  // sin(2 pi j / size), size + size / 4 entries
};

// The filter bank that turns the bass band into 16 steps per bar.
struct BarPatternBank
{
    double lastEnvelope = 0.0;    // carried into the first difference of the next run
    std::int32_t attackLead = 0;  // samples, found by the last attack-lead search
    double runningBarMaximum = 0.0001;
    BiquadSection lowpass[4];     // 200 Hz
    std::int32_t lowpassOrder = 0; // 4, 2 or 0 (unfiltered)
    BiquadSection envelope;       // 10 Hz
};

// The work record that the song-structure stages share for one track. The
// driver fills the header and feeds it audio; the stages keep everything
// that lives between their calls here.
//
// Threads: owned by the analysis worker thread that created it; nothing in it
// is locked or shared.
struct SongStructureContext
{
    // Input queue (both passes): mono samples at sampleRate.
    AnalysisDoubleArray pcmQueue;
    std::int32_t framesQueued = 0;
    AnalysisDoubleArray pcmBlock;
    std::string message; // ends every failure text of the driver

    // Header, read-only for the stages.
    SongStructureResult* songStructInfo = nullptr;
    std::int32_t decimationHigh = 0, decimationMid = 0, decimationLow = 0;
    double sampleRate = 0.0;
    double rateHigh = 0.0, rateMid = 0.0, rateLow = 0.0;
    double mixWeight0 = 0.0, mixWeight1 = 0.0;
    double sampleScale = 0.0;
    std::int32_t stage = 0; // 1 collecting, 2 stage A(/B), 3 stage C, 4 stage D, 5 done, -1 failed
    std::int32_t firstBeatMs = 0;
    double bpm = 0.0;
    std::int32_t keyIndex = 0;
    // Index (1..4) of the first downbeat among the grid's first four beats,
    // which is the bar position the beat-grid report leaves.
    std::int32_t firstBeatInBar = 0;
    std::int32_t totalFrames = 0; // the worker's L: frames - 1
    std::int32_t blockFrames = 0;
    std::uint8_t runStageCD = 0;
    std::uint8_t skipStageB = 0;
    std::uint8_t keepFirstBeat = 0, keepBarPhase = 0;

    // First-pass decimation to rateMid.
    DecimationFilter decimator;
    AnalysisDoubleArray decimatedBlock;
    std::int32_t decimationDone = 0;
    std::int32_t decimatedTarget = 0;
    std::int32_t decimatedCount = 0;
    std::int32_t framesDecimated = 0;
    AnalysisDoubleArray decimatedSignal;

    // Stage A results.
    std::int32_t downbeatMs = 0;
    std::int32_t downbeatBeat = 0;
    std::int32_t kickPatternFound = 0;
    AnalysisIntArray onsetPositions; // rateMid samples from the first beat; 0 = empty slot
    AnalysisDoubleArray onsetStrengths;
    std::int32_t onsetCount = 0;
    std::int32_t firstOnsetIndex = 0;
    std::int32_t firstAudibleBeat = 0;

    // Stage A working filters and arrays.
    BarPatternBank patternBank1;
    BiquadSection bassLowpass;
    BiquadSection attackFilter;
    BiquadSection phaseLowpass;
    AnalysisDoubleArray quarterBeatEnergy;
    AnalysisDoubleArray barBassEnergy;
    AnalysisDoubleArray onsetSlope;
    BiquadSection beatLevelFilter;
    BiquadSection beatLevelSmoother;
};
