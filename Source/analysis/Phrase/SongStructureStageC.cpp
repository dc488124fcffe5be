/*
 * Splits each incoming block into three band signals, appends them to what has been collected and
 * measures the beats in batches. A batch is cut once enough time has arrived and the grid still
 * has enough beats; samples past the cut are carried over, and the beat positions are shifted to
 * count from the new first beat. The end of the input forces a last batch from the beats left,
 * then the results move to the hand-over block. `stageCState` is 1 during a cut, 0 again after it
 * and 2 at the end.
 */
#include "SongStructureStageC.h"

#include "StageCFeatures.h"

#include <cmath>
#include <new>

namespace
{
constexpr double kBatchSeconds = 35.11;

// The references point into the context, so a change to `count` here changes the running total
// there. `cut` is the number of samples the current batch keeps.
struct Band
{
    AnalysisDoubleArray& block;
    AnalysisDoubleArray& signal;
    AnalysisDoubleArray& carry;
    std::int32_t& count;
    AnalysisIntArray& positions;
    std::int32_t cut = 0;
};

bool append (AnalysisDoubleArray& signal, const AnalysisDoubleArray& block) noexcept
{
    // An empty block may come without a data pointer; a missing pointer is an error only when
    // samples are announced.
    if (block.count > 0 && block.data == nullptr)
        return false;
    const std::int32_t old = signal.count;
    auto* out = AnalysisDoubleArray::resize (signal, old + block.count, false);
    if (out == nullptr)
        return false;
    std::copy (block.data, block.data + block.count, out + old);
    return true;
}

// Moves a result array into the hand-over block; false for an external or
// missing source.
template <typename Array>
bool moveArray (Array& to, Array& from) noexcept
{
    if (from.isExternal || from.data == nullptr)
        return false;
    Array::release (to);
    to.data = from.data;
    to.count = from.count;
    to.capacityBytes = from.capacityBytes;
    to.sortIndex = from.sortIndex;
    to.sortIndexBytes = from.sortIndexBytes;
    to.isExternal = 0;
    // The buffer may have only one owner, so the source gives it up once the destination has taken
    // it over.
    from.forgetExternal();
    return true;
}

void moveTable (AnalysisTable& to, AnalysisTable& from) noexcept
{
    to.values = std::move (from.values);
    to.rows = from.rows;
    to.columns = from.columns;
    // Resets the row and column counts too, which moving the vector alone would leave unchanged.
    from = AnalysisTable {};
}

bool handOver (SongStructureContext& c) noexcept
{
    // A failure part way leaves the earlier arrays already moved, so the hand-over cannot simply
    // be repeated.
    auto& r = c.stageC;
    auto& o = c.handOver;
    if (! moveArray (o.lowQuarterEnergy, r.lowQuarterEnergy) || ! moveArray (o.midQuarterEnergy, r.midQuarterEnergy))
        return false;
    c.outBeatCount = c.beatCount;
    if (! moveArray (o.midQuarterPeak, r.midQuarterPeak) || ! moveArray (o.lowBeatPeak, r.lowBeatPeak))
        return false;
    // Stage D's bar origin is the track's first downbeat, the one the
    // bar-indexed tables are addressed from and the grid is numbered from.
    // The batch's own first downbeat is 1 from the second batch on, which
    // would count every longer track's bars from its first beat.
    c.outDownbeatBeat = c.downbeatBeat0;
    moveTable (o.spectrumBeat, r.spectrumBeat);
    if (! moveArray (o.midBandBeatPeak, r.midBandBeatPeak) || ! moveArray (o.lowBeatAccent, r.lowBeatAccent)
        || ! moveArray (o.highOnsetCount, r.highOnsetCount) || ! moveArray (o.rhythmPatternA, r.rhythmPatternA)
        || ! moveArray (o.lowBeatLevel, r.lowBeatLevel) || ! moveArray (o.rhythmPatternB, r.rhythmPatternB)
        || ! moveArray (o.lowQuarterPeak, r.lowQuarterPeak) || ! moveArray (o.midHighBeatSum, r.midHighBeatSum)
        || ! moveArray (o.lowEnvBeatSum, r.lowEnvBeatSum) || ! moveArray (o.midEnvBeatSum, r.midEnvBeatSum))
        return false;
    moveTable (o.spectrumFine, r.spectrumFine);
    moveTable (o.spectrumHalfBar, r.spectrumHalfBar);
    c.outBeatCountCopy = c.beatCount;
    if (! moveArray (o.subQuarterEnergy, r.subQuarterEnergy))
        return false;
    moveTable (o.semitoneSpectrum, r.semitoneSpectrum);
    c.outSemitoneColumns = c.semitoneColumnsDone;
    c.outSemitoneLeadColumns = c.semitoneLeadColumns;
    if (! moveArray (o.midBeatPeak, r.midBeatPeak) || ! moveArray (o.highEighthPeak, r.highEighthPeak))
        return false;
    c.outLowBandHasSignal = c.lowBandHasSignal;
    if (! moveArray (c.outBeatPosMid, c.beatPosMid))
        return false;

    // Nothing of stages A to C is needed any more.
    for (auto* a : { &c.blockHigh, &c.blockMid, &c.blockLow, &c.bandSignalHigh, &c.bandSignalMid, &c.bandSignalLow,
                     &c.carryHigh, &c.carryMid, &c.carryLow, &c.quarterBeatEnergy, &c.barBassEnergy, &c.onsetSlope,
                     &c.semitoneKernelGain, &c.semitoneFrame })
        AnalysisDoubleArray::release (*a);
    AnalysisIntArray::release (c.beatPosHigh);
    AnalysisIntArray::release (c.beatPosLow);
    AnalysisIntArray::release (c.semitoneKernelLength);
    AnalysisByteArray::release (c.patternBankA.batchPattern);
    AnalysisByteArray::release (c.patternBankB.batchPattern);
    c.semitoneKernels = AnalysisTable {};
    c.fftPlan4096 = FftPlan {};
    c.fftPlan2048 = FftPlan {};
    c.fftPlan256 = FftPlan {};
    return true;
}

bool measureBatch (SongStructureContext& c, std::int32_t batchBeats)
{
    StageCBatch batch;
    // The batch size must be taken before `beatsDone` advances, and the advance must come before
    // the feature steps, because `writeRows` fills the rows that end at `beatsDone`. With 68 beats
    // done and 68 more to measure, results with 4 values per beat start at index 4 * (136 - 68) =
    // 272.
    batch.beats = std::min (batchBeats, c.beatCount - c.beatsDone);
    c.beatsDone = std::min (c.beatCount, c.beatsDone + batchBeats);

    if (c.bandSignalLow.data == nullptr)
    {
        c.lowBandHasSignal = -1;
        return false;
    }
    if (c.lowBandHasSignal < 0)
        return false;
    // Searches for a sample that is not exactly zero until some batch has had one. Stage D writes
    // an empty result unless the flag reaches 1; -1 marks a missing band signal and makes later
    // batches fail.
    if (c.lowBandHasSignal == 0)
        for (std::int32_t i = 0; i < c.bandSignalLow.count; ++i)
            if (c.bandSignalLow.data[i] != 0.0)
            {
                c.lowBandHasSignal = 1;
                break;
            }

    return stageCLowBandFeatures (c, batch) && stageCMidBandFeatures (c, batch) && stageCRhythmPatterns (c, batch)
           && stageCHighOnsetCounts (c, batch) && stageCSpectra (c, batch) && stageCLowEnvelopeSums (c, batch)
           && stageCMidEnvelopeSums (c, batch) && stageCHighEighthPeaks (c, batch);
}

// After a cut batch: the carried samples become the next batch and the beat
// positions count from its first beat, which is sample 1 of every band.
bool startNextBatch (SongStructureContext& c, Band* bands, std::int32_t n)
{
    for (int b = 0; b < 3; ++b)
    {
        auto& band = bands[b];
        if (band.count > band.cut)
        {
            if (AnalysisDoubleArray::copyFrom (band.signal, band.carry) == nullptr)
                return false;
        }
        else if (AnalysisDoubleArray::resize (band.signal, 0, false) == nullptr)
            return false;
        band.count -= band.cut;
        std::int32_t* p = band.positions.data;
        // Entry n is the first beat after the cut. Subtracting its position and adding 1 puts that
        // beat on sample 1: with n = 1, the entries 1, 501, 1001 become 1, 501. Entries beyond
        // `beatCount - n` are leftovers that no longer stand for a beat.
        const std::int32_t v = p[n];
        for (std::int32_t i = 0; i <= c.beatCount; ++i)
            p[i] -= v;
        for (std::int32_t i = 0; i <= c.beatCount - n; ++i)
            p[i] = p[i + n] + 1;
    }
    c.stageCState = 0;
    // After a cut the next batch begins on a downbeat, so it has no lead-in time and no beats
    // ahead of its first bar.
    c.downbeatMsCopy = 0;
    c.batchDownbeatBeat = 1;
    c.batchNumber += 1;
    return true;
}

bool stageC (SongStructureContext& c, const AnalysisDoubleArray& block)
{
    if (c.beatPosHigh.data == nullptr || c.beatPosMid.data == nullptr || c.beatPosLow.data == nullptr
        || c.highBandFilter.factor < 2)
        return false;
    if (c.midDecimator.factor < 2 || c.lowDecimator.factor < 2
        || ! biquadCascadeRunThree ({ &c.highBandFilter, &c.midDecimator, &c.lowDecimator }, block,
                                    { &c.blockHigh, &c.blockMid, &c.blockLow }))
        return false;
    if (! append (c.bandSignalHigh, c.blockHigh) || ! append (c.bandSignalMid, c.blockMid)
        || ! append (c.bandSignalLow, c.blockLow))
        return false;

    c.framesSeen += block.count;
    const double firstBeatSeconds = c.downbeatMsCopy * 0.001;
    // Counts the whole bars that fit into 35.11 seconds after the lead-in and the beats before the
    // first downbeat. At 120 bpm, with the first beat at 0.1 s and the downbeat on beat 3, 34.01 s
    // hold 17 bars of 2 s, so the batch has 2 + 68 = 70 beats; later batches have 68.
    c.batchBars = (std::int32_t) ((kBatchSeconds - (c.beatSeconds * (c.batchDownbeatBeat - 1) + firstBeatSeconds))
                                  / (4.0 * c.beatSeconds));
    c.batchBeats = c.batchDownbeatBeat - 1 + 4 * c.batchBars;
    c.bandCountHigh += c.blockHigh.count;
    c.bandCountMid += c.blockMid.count;
    c.bandCountLow += c.blockLow.count;
    c.batchSeconds += block.count / c.sampleRate;
    const double elapsed = c.batchNumber == 1 ? c.batchSeconds - firstBeatSeconds : c.batchSeconds;

    Band bands[3] = { { c.blockHigh, c.bandSignalHigh, c.carryHigh, c.bandCountHigh, c.beatPosHigh },
                      { c.blockMid, c.bandSignalMid, c.carryMid, c.bandCountMid, c.beatPosMid },
                      { c.blockLow, c.bandSignalLow, c.carryLow, c.bandCountLow, c.beatPosLow } };
    // When the grid has too few beats left for a full batch, nothing is cut and the samples
    // collect until the input ends.
    if (c.batchSeconds >= c.beatSeconds * c.batchBeats + firstBeatSeconds && c.beatCount >= c.beatsDone + c.batchBeats)
    {
        c.stageCState = 1;
        for (auto& band : bands)
        {
            // The 1-based position of the next batch's first beat. With p = 501 and 600 samples,
            // the batch keeps 500 and the carry gets 100, copied before the signal is shortened. A
            // band that has not reached p yet gives all its samples to this batch.
            const std::int32_t p = band.positions.data[c.batchBeats];
            if (band.count >= p)
            {
                if (AnalysisDoubleArray::assign (band.carry, band.signal.data + (p - 1), band.count - p + 1) == nullptr
                    || AnalysisDoubleArray::resize (band.signal, p - 1, false) == nullptr)
                    return false;
                band.cut = p - 1;
            }
            else
                band.cut = band.count;
        }
        c.batchSeconds -= firstBeatSeconds + c.beatSeconds * c.batchBeats;
    }

    const bool inputEnded = c.framesSeen >= c.totalFrames;
    std::int32_t batchBeats = c.batchBeats;
    if (c.stageCState == 1)
    {
        // A cut batch; when the input ends in this same call, the beats
        // carried past the cut are measured as one more, final batch.
        if (batchBeats >= 1 && c.beatsDone < c.beatCount)
        {
            // Taken before `measureBatch` advances `beatsDone`, since the positions must shift by
            // the number of beats really measured.
            const std::int32_t n = std::min (batchBeats, c.beatCount - c.beatsDone);
            if (! measureBatch (c, batchBeats) || ! startNextBatch (c, bands, n))
                return false;
        }
        else if (! startNextBatch (c, bands, 0))
            return false;
        if (! inputEnded)
            return true;
        // The cut has already taken its time off `batchSeconds`, so this counts the whole beats in
        // the carried part.
        batchBeats = (std::int32_t) (c.batchSeconds / c.beatSeconds);
    }
    else if (inputEnded)
        batchBeats = (std::int32_t) (elapsed / c.beatSeconds);
    if (! inputEnded)
        return true;

    c.stageCState = 2;
    // With no whole beat left to measure, the hand-over still takes place.
    if (batchBeats >= 1 && c.beatsDone < c.beatCount && ! measureBatch (c, batchBeats))
        return false;
    return handOver (c);
}
} // namespace

bool songStructureStageC (SongStructureContext& context, const AnalysisDoubleArray& block) noexcept
{
    try
    {
        return stageC (context, block);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
