/*
 * Sets up what the second pass over a track needs: filters, beat positions at each band rate,
 * zeroed results, semitone kernels and FFT plans, all stored in the shared context. One long
 * routine does the work and returns early on the first bad value or failed allocation; the public
 * entry wraps it. Order counts there: the beat count found from the band rates sizes the results,
 * and several filters are copies of ones designed a few lines before.
 */
#include "SongStructureStageB.h"

#include "BarOnsetPattern.h"
#include "PhraseFilters.h"
#include "PhraseHelpers.h"

#include <cmath>
#include <new>
#include <numbers>

namespace
{
constexpr double kBandSeconds = 40.0;
constexpr int kSemitones = 72;
constexpr double kLowestSemitoneHz = 27.5;
// The longest semitone kernel in seconds, which the first hop waits for.
constexpr double kLongestKernelSeconds = 1.2230919765166333;

// Callers compute the count in 64 bits; it is refused here when negative or too large, before the
// cast could wrap.
template <typename Array>
bool zeroed (Array& array, std::int64_t n)
{
    return n >= 0 && n <= INT32_MAX && Array::setSize (array, (std::int32_t) n, true) != nullptr;
}

// Takes non-negative rows only, since the product is cast to an unsigned size; callers reject
// negative bar and hop counts first.
void sizeTable (AnalysisTable& table, std::int64_t rows, std::int32_t columns)
{
    table.values.assign ((std::size_t) rows * (std::size_t) columns, 0.0);
    table.rows = (std::int32_t) rows;
    table.columns = columns;
}

// Sizes the array once, then sets its count back to 0 so that stage C appends from the start.
bool reserve (AnalysisDoubleArray& band, double samples)
{
    const auto n = (std::int32_t) samples;
    return n >= 0 && AnalysisDoubleArray::setSize (band, n, false) != nullptr
           && AnalysisDoubleArray::resize (band, 0, false) != nullptr;
}

void designFourthOrder (BiquadSection* sections, bool highpass, double cutoff, double fs) noexcept
{
    for (int k = 0; k < 2; ++k)
        if (highpass)
            designHighpassSection (sections[k], kFourthOrderDamping[k], cutoff, fs);
        else
            designLowpassSection (sections[k], kFourthOrderDamping[k], cutoff, fs);
}

// The frequency doubles every 12 steps: k = 12 gives 55 Hz and the last, k = 71, about 1661 Hz.
double semitoneHz (int k) noexcept { return kLowestSemitoneHz * std::pow (2.0, k / 12.0); }

bool buildSemitoneKernels (SongStructureContext& c)
{
    const double fs = c.rateMid;
    // Two periods of the gap to the next semitone: 2 / 1.635 Hz is about 1.22 seconds. The lowest
    // semitone has the narrowest gap, so its kernel is the longest and sets the row width.
    const auto len0 = (std::int32_t) (2.0 * fs / (semitoneHz (1) - semitoneHz (0)));
    if (len0 < 1)
        return false;
    auto& kernels = c.semitoneKernels;
    sizeTable (kernels, kSemitones, 2 * len0);
    auto* lengths = AnalysisIntArray::setSize (c.semitoneKernelLength, kSemitones, true);
    auto* gains = AnalysisDoubleArray::setSize (c.semitoneKernelGain, kSemitones, true);
    if (lengths == nullptr || gains == nullptr)
        return false;
    for (int k = 0; k < 12; ++k)
    {
        double* row = kernels.row (k);
        const double w = 2.0 * std::numbers::pi * semitoneHz (k);
        for (std::int32_t i = 1; i <= len0; ++i)
        {
            row[2 * (i - 1)] = std::cos (w * (i / fs));
            row[2 * (i - 1) + 1] = std::sin (w * (i / fs));
        }
    }
    // An octave up is the square of the same pair an octave down.
    for (int k = 12; k < kSemitones; ++k)
    {
        // Squaring needs the raw cosine and sine, so this loop must finish before the window is
        // applied below. Going upwards, row 24 is built from row 12, which is already done.
        const double* below = kernels.row (k - 12);
        double* row = kernels.row (k);
        for (std::int32_t i = 0; i < len0; ++i)
        {
            const double cs = below[2 * i], sn = below[2 * i + 1];
            row[2 * i] = cs * cs - sn * sn;
            row[2 * i + 1] = 2.0 * cs * sn;
        }
    }
    AnalysisDoubleArray window;
    for (int k = 0; k < kSemitones; ++k)
    {
        // The gap doubles per octave, so row 12 is about half as long as row 0 and gets a gain
        // near 2. Samples past `length` stay unwindowed in the row, so a reader must stop at the
        // stored length.
        const auto length = k == 0 ? len0 : (std::int32_t) (2.0 * fs / (semitoneHz (k + 1) - semitoneHz (k)));
        if (length > len0 || ! makeHannWindow (length, window))
            return false;
        double* row = kernels.row (k);
        for (std::int32_t i = 0; i < length; ++i)
        {
            row[2 * i] *= window.data[i];
            row[2 * i + 1] *= window.data[i];
        }
        lengths[k] = length;
        gains[k] = (double) len0 / length;
    }
    return true;
}

// A Hann shape whose end points are not zero: with n = 4, c is 1.5 and the weights are about 0.35,
// 0.90, 0.90, 0.35.
bool windowedPlan (FftPlan& plan, std::int32_t n) noexcept
{
    if (! initFftPlan (plan, n))
        return false;
    const double c = (n - 1) / 2.0;
    for (std::int32_t j = 0; j < n; ++j)
        plan.buffer[(std::size_t) j] = 0.5 + 0.5 * std::cos ((j - c) * std::numbers::pi / (c + 1.0));
    return true;
}

void designPatternBanks (SongStructureContext& c) noexcept
{
    const double fs = c.rateMid;
    designBarPatternBank (c.patternBankA.bank, fs);
    designBarPatternBank (c.patternBankB.bank, fs);
    designFourthOrder (c.patternBankB.highpass, true, 110.0, fs);
    // The second pair repeats the first, so the four sections hold the fourth-order 110 Hz
    // high-pass twice.
    c.patternBankB.highpass[2] = c.patternBankB.highpass[0];
    c.patternBankB.highpass[3] = c.patternBankB.highpass[1];
    c.patternBankB.onsetFilter = c.patternBankB.bank.envelope;
}

bool stageB (SongStructureContext& c, std::int32_t downbeatMs, std::int32_t downbeatBeat)
{
    AnalysisDoubleArray::release (c.pcmQueue);
    AnalysisDoubleArray::release (c.pcmBlock);
    c.framesQueued = 0;
    if (! reserve (c.bandSignalHigh, kBandSeconds * c.rateHigh) || ! reserve (c.bandSignalMid, kBandSeconds * c.rateMid)
        || ! reserve (c.bandSignalLow, kBandSeconds * c.rateLow))
        return false;
    // The negated comparison refuses a NaN rate too.
    if (! (c.sampleRate > 0.0) || c.decimationHigh < 2)
        return false;

    // The three band filters run on the undecimated input, hence the design at `sampleRate`,
    // although their cutoffs follow the band rates.
    for (int k = 0; k < 4; ++k)
        designHighpassSection (c.highBandFilter.sections[k], kEighthOrderDamping[k], 0.55 * c.rateHigh, c.sampleRate);
    c.highBandFilter.factor = c.decimationHigh;
    if (! designDecimationFilter (c.midDecimator, c.decimationMid, 0.4 * c.rateMid, c.sampleRate)
        || ! designDecimationFilter (c.lowDecimator, c.decimationLow, 0.4 * c.rateLow, c.sampleRate))
        return false;

    c.batchNumber = 1;
    c.beatSeconds = 60.0 / c.bpm;
    c.stageCState = 0;
    c.batchSeconds = 0.0;
    c.bandCountHigh = c.bandCountMid = c.bandCountLow = 0;
    c.lastLowBeatPeak = 0.0;
    c.downbeatSeconds = downbeatMs * 0.001;

    struct Band
    {
        double rate;
        std::int32_t factor;
        AnalysisIntArray* positions;
        std::int32_t start = 0;
    };
    Band bands[3] = { { c.rateHigh, c.decimationHigh, &c.beatPosHigh },
                      { c.rateMid, c.decimationMid, &c.beatPosMid },
                      { c.rateLow, c.decimationLow, &c.beatPosLow } };
    std::int32_t beats = INT32_MAX;
    for (auto& band : bands)
    {
        // Rounds the first beat to the nearest band sample. The beats that fit after it are
        // counted per band, and the smallest count is used so that one number serves all three.
        band.start = (std::int32_t) (c.downbeatSeconds * band.rate + 0.5);
        const double n = ((double) c.totalFrames / band.factor - band.start) / (c.beatSeconds * band.rate);
        beats = std::min (beats, (std::int32_t) n);
    }
    c.beatCount = beats;
    if (beats < -1)
        return false;
    for (auto& band : bands)
    {
        auto* p = AnalysisIntArray::setSize (*band.positions, beats + 1, true);
        if (p == nullptr)
            return false;
        // The added 1.5 is 1 for the 1-based position and 0.5 for rounding. Each entry is computed
        // from j itself, so rounding errors do not add up. With 0.5-second beats, a rate of 1000
        // and a start of 100, the entries are 101, 601, 1101.
        for (std::int32_t j = 0; j <= beats; ++j)
            p[j] = (std::int32_t) (j * c.beatSeconds * band.rate + band.start + 1.5);
        if (beats >= 1)
            p[beats - 1] = std::min (p[beats - 1], (std::int32_t) (c.totalFrames / band.factor));
    }
    c.runStageCD = beats - downbeatBeat > 30 ? 1 : 0;
    c.downbeatMsCopy = downbeatMs;
    // Stage C resets the batch's downbeat after each cut; `downbeatBeat0` keeps the track's own
    // value for the hand-over.
    c.downbeatBeat0 = c.batchDownbeatBeat = downbeatBeat;

    const std::int64_t n = beats;
    // The division truncates towards zero, so -3 to -1 count as no bar and only -4 and below would
    // turn negative. Ten beats with the downbeat on beat 3 give 8 / 4 = 2 bars.
    if (n + 1 - downbeatBeat <= -4)
        return false;
    const std::int64_t bars = (n + 1 - downbeatBeat) / 4;
    auto& r = c.stageC;
    for (auto* a : { &r.lowQuarterEnergy, &r.midQuarterEnergy, &r.midQuarterPeak, &r.lowQuarterPeak,
                     &r.subQuarterEnergy })
        if (! zeroed (*a, 4 * n))
            return false;
    for (auto* a : { &r.lowBeatPeak, &r.midBandBeatPeak, &r.lowBeatAccent, &r.lowBeatLevel, &r.midHighBeatSum,
                     &r.lowEnvBeatSum, &r.midEnvBeatSum, &r.midBeatPeak })
        if (! zeroed (*a, n))
            return false;
    if (! zeroed (r.highEighthPeak, 8 * n) || ! zeroed (r.highOnsetCount, n) || ! zeroed (r.rhythmPatternA, 16 * bars)
        || ! zeroed (r.rhythmPatternB, 16 * bars))
        return false;
    if (bars < 0)
        return false;
    // Time runs along the rows of these three tables, counted in whole bars; the semitone table
    // below has its hops as columns instead.
    sizeTable (r.spectrumBeat, 4 * bars, 1024);
    sizeTable (r.spectrumFine, 128 * bars, 128);
    sizeTable (r.spectrumHalfBar, 2 * bars, 2048);
    const auto hops =
        (std::int64_t) (((double) c.totalFrames / 8.0 - std::trunc (c.rateMid * kLongestKernelSeconds)) / 256.0);
    if (hops < 0)
        return false;
    sizeTable (r.semitoneSpectrum, kSemitones, (std::int32_t) hops);
    c.beatsDone = 0;
    c.semitoneColumnsDone = 0;
    c.semitoneLeadColumns = 0;
    c.lowBandHasSignal = 0;
    c.framesSeen = 0;

    const double low = c.rateLow, mid = c.rateMid, high = c.rateHigh;
    designLowpass2 (c.lowBassLowpass, 100.0, low);
    designLowpass1 (c.lowBassSmoother, 5.0, low);
    designLowpass2 (c.beatLevelFilter, 150.0, low);
    // Equal designs are copied, not computed again. The source must be designed before the copy is
    // taken and must not have filtered any signal yet.
    c.beatLevelSmoother = c.lowBassSmoother;
    c.bassLowpass = c.lowBassLowpass;
    designLowpass2 (c.subLowpass[0], 40.0, low);
    c.subLowpass[1] = c.subLowpass[2] = c.subLowpass[3] = c.subLowpass[0];

    designHighpassSection (c.midHighpass, kSecondOrderDamping, 500.0, mid);
    designLowpass1 (c.midHighSmoother, 5.0, mid);
    designFourthOrder (c.midBandHighpass, true, 400.0, mid);
    designFourthOrder (c.midBandLowpass, false, 1000.0, mid);
    designLowpass1 (c.midBandSmoother, 10.0, mid);

    designPatternBanks (c);
    if (AnalysisByteArray::clear (c.patternBankA.batchPattern) == nullptr
        || AnalysisByteArray::clear (c.patternBankB.batchPattern) == nullptr)
        return false;

    if (! zeroed (c.semitoneFrame, (std::int64_t) (3.0 * mid)))
        return false;
    c.semitoneFill = 0;
    c.semitoneCount = kSemitones;
    if (! buildSemitoneKernels (c))
        return false;
    if (! windowedPlan (c.fftPlan4096, 4096) || ! windowedPlan (c.fftPlan2048, 2048) || ! windowedPlan (c.fftPlan256, 256))
        return false;

    designLowpass2 (c.lowEnvelopeLowpass, 500.0, low);
    c.midEnvelopeHighpass = c.midHighpass;
    c.lowEnvelopeSmoother = c.lowBassSmoother;
    c.midEnvelopeSmoother = c.midHighSmoother;

    designFourthOrder (c.highBandHighpass, true, 5000.0, high);
    designFourthOrder (c.highBandLowpass, false, 7000.0, high);
    designLowpass1 (c.highBandSmoother, 10.0, high);
    return true;
}
} // namespace

// Arrays report a failed allocation by a null pointer, but the table vectors throw, and an
// exception may not leave a noexcept function.
bool songStructureStageB (SongStructureContext& context, std::int32_t downbeatMs, std::int32_t downbeatBeat) noexcept
{
    try
    {
        return stageB (context, downbeatMs, downbeatBeat);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
