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

// A table of doubles stored row after row.
struct AnalysisTable
{
    std::vector<double> values;
    std::int32_t rows = 0;
    std::int32_t columns = 0;

    double* row (std::int32_t r) noexcept { return values.data() + (std::size_t) r * (std::size_t) columns; }
    const double* row (std::int32_t r) const noexcept { return values.data() + (std::size_t) r * (std::size_t) columns; }
};

// The features that stage C measures over the whole track and hands over to
// stage D. Per-beat series hold one value per beat (beat k is element
// k - 1), quarter series four and eighth series eight; bar tables and
// patterns are counted in bars from the first downbeat.
struct StageCResults
{
    AnalysisDoubleArray lowQuarterEnergy;  // bass (100 Hz) energy per quarter beat
    AnalysisDoubleArray midQuarterEnergy;  // raw mid-band energy per quarter beat
    AnalysisDoubleArray midQuarterPeak;    // raw mid-band peak per quarter beat
    AnalysisDoubleArray lowBeatPeak;       // bass envelope peak per beat
    AnalysisTable spectrumBeat;            // 2048-point dB spectrum per beat: 4 rows per bar x 1024
    AnalysisDoubleArray midBandBeatPeak;   // 400-1000 Hz envelope peak per beat
    AnalysisDoubleArray lowBeatAccent;     // 1.0 a bass jump, 0.5 a drop, damped when quiet
    AnalysisByteArray highOnsetCount;      // high-band onsets per beat
    AnalysisByteArray rhythmPatternA;      // 16 steps per bar, mid band below 200 Hz
    AnalysisDoubleArray lowBeatLevel;      // rectified 150 Hz level per beat
    AnalysisByteArray rhythmPatternB;      // 16 steps per bar, 110-200 Hz
    AnalysisDoubleArray lowQuarterPeak;    // bass envelope peak per quarter beat
    AnalysisDoubleArray midHighBeatSum;    // 500 Hz high-pass envelope sum per beat
    AnalysisDoubleArray lowEnvBeatSum;     // 500 Hz low-pass envelope sum per beat
    AnalysisDoubleArray midEnvBeatSum;     // second mid envelope sum per beat
    AnalysisTable spectrumFine;            // 256-point dB spectrum every 1/32 beat: 128 rows per bar x 128
    AnalysisTable spectrumHalfBar;         // 4096-point dB spectrum twice per bar: 2 rows per bar x 2048
    AnalysisDoubleArray subQuarterEnergy;  // sub-bass (40 Hz) energy per quarter beat
    AnalysisTable semitoneSpectrum;        // 72 semitones from 27.5 Hz x one column per 256-sample hop
    AnalysisDoubleArray midBeatPeak;       // raw mid-band peak per beat
    AnalysisDoubleArray highEighthPeak;    // 5-7 kHz envelope peak per eighth beat
};

// The carried state of one of stage C's two rhythm-pattern banks: the
// 200 Hz low-pass and 10 Hz envelope (with the last envelope value, the
// attack lead found by the previous batch and the running bar maximum), and
// for bank B the 110 Hz high-pass and the onset envelope filter.
struct StageCPatternBank
{
    BarPatternBank bank;
    BiquadSection highpass[4];
    BiquadSection onsetFilter;
    AnalysisByteArray batchPattern;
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
    // Work arrays of the decimated signal's length for the steps of stage A
    // and the grid correction that filter or difference a copy of it: kept
    // with their capacity from step to step, so that the steps do not each
    // allocate a block of the signal's size and touch its pages afresh.
    std::vector<double> signalWork;
    std::vector<double> secondSignalWork;

    // Stage B set-up for stage C.
    DecimationFilter highBandFilter; // 0.55 x rateHigh high-pass, factor 2
    DecimationFilter midDecimator;   // to rateMid
    DecimationFilter lowDecimator;   // to rateLow
    AnalysisDoubleArray bandSignalHigh, bandSignalMid, bandSignalLow; // the current batch
    std::int32_t stageCState = 0; // 0 collecting, 1 batch cut in this call, 2 input finished
    double beatSeconds = 0.0;
    double downbeatSeconds = 0.0;
    std::int32_t downbeatMsCopy = 0;    // first downbeat of the batch (ms), 0 after the first batch
    std::int32_t downbeatBeat0 = 0;     // first downbeat beat of the track (1..4)
    std::int32_t batchDownbeatBeat = 0; // first downbeat beat of the batch, 1 after the first batch
    std::int32_t batchNumber = 0;
    std::int32_t beatCount = 0;
    // 1-based sample of every beat (beatCount + 1 entries) in the band
    // signal of each rate, re-based to the batch after every cut.
    AnalysisIntArray beatPosHigh, beatPosMid, beatPosLow;
    StageCResults stageC; // sized for the whole track
    BiquadSection lowBassLowpass, lowBassSmoother, subLowpass[4], lowEnvelopeLowpass, lowEnvelopeSmoother;
    BiquadSection midHighpass, midHighSmoother, midBandHighpass[2], midBandLowpass[2], midBandSmoother;
    BiquadSection midEnvelopeHighpass, midEnvelopeSmoother;
    BiquadSection highBandHighpass[2], highBandLowpass[2], highBandSmoother;
    StageCPatternBank patternBankA, patternBankB;
    std::int32_t semitoneCount = 0;
    AnalysisIntArray semitoneKernelLength;   // per semitone, longest first
    AnalysisDoubleArray semitoneKernelGain;
    AnalysisTable semitoneKernels;           // per semitone, (cos, sin) pairs of the windowed kernel
    AnalysisDoubleArray semitoneFrame;       // mid-band tail carried to the next batch's hops
    std::int32_t semitoneFill = 0;
    FftPlan fftPlan4096, fftPlan2048, fftPlan256; // buffers hold the windows

    // Stage C working fields.
    AnalysisDoubleArray blockHigh, blockMid, blockLow;
    AnalysisDoubleArray carryHigh, carryMid, carryLow;
    std::int32_t bandCountHigh = 0, bandCountMid = 0, bandCountLow = 0;
    std::int32_t framesSeen = 0;
    double batchSeconds = 0.0;
    std::int32_t batchBars = 0, batchBeats = 0;
    std::int32_t beatsDone = 0;
    std::int32_t lowBandHasSignal = 0; // -1 missing, 0 only zeros so far, 1 signal seen
    double lastLowBeatPeak = 0.0;
    std::int32_t semitoneColumnsDone = 0;
    std::int32_t semitoneLeadColumns = 0; // hops before the first downbeat

    // Hand-over to stage D, complete once stageCState is 2.
    StageCResults handOver;
    std::int32_t outBeatCount = 0;
    std::int32_t outDownbeatBeat = 0;
    std::int32_t outBeatCountCopy = 0;
    std::int32_t outSemitoneColumns = 0;
    std::int32_t outSemitoneLeadColumns = 0;
    std::int32_t outLowBandHasSignal = 0;
    AnalysisIntArray outBeatPosMid;
};
