/*
 * Computes the spectra of one mid-band batch: a semitone table with a column every 256 samples,
 * and three tables in dB whose frames are tied to the beats of each bar. semitoneSpectrum keeps
 * unused samples in c.semitoneFrame, so its hops run on across batches, while barSpectrum works
 * only on the whole bars inside the batch. stageCSpectra runs them in turn and stops at the first
 * that refuses, which leaves the results of the earlier ones in place.
 */
#include "PhraseFilters.h"
#include "StageCFeatures.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace stagec;

namespace
{
constexpr std::int32_t kHop = 256;
constexpr int kFirstSemitoneBin = 23; // the bins below about 104 Hz stay 0

double decibels (double re, double im) noexcept
{
    const double magnitude = std::sqrt (re * re + im * im);
    // 1e-10 is exactly -200 dB, so the floor joins the curve without a step and log10 never sees
    // zero.
    return magnitude >= 1e-10 ? 20.0 * std::log10 (magnitude) : -200.0;
}

bool semitoneSpectrum (SongStructureContext& c)
{
    std::vector<double> x (c.semitoneFrame.data, c.semitoneFrame.data + c.semitoneFill);
    x.insert (x.end(), c.bandSignalMid.data, c.bandSignalMid.data + c.bandSignalMid.count);
    const auto length = (std::int64_t) x.size();
    const std::int32_t* lengths = c.semitoneKernelLength.data;
    const double* gains = c.semitoneKernelGain.data;
    // The first kernel is taken as the longest. A longer one at another k would make centre -
    // lengths[k] / 2 reach before the start of x.
    const std::int32_t longest = lengths[0];
    // With 10000 samples and a longest kernel of 4000 this gives 6000 / 256 = 23 columns.
    const auto columns = (std::int32_t) ((length - longest) / kHop);
    if (columns < 0)
        return false;
    // 0.234375 is 60 / 256, so this is the number of hops before the batch's first downbeat,
    // rounded up. At 11025 Hz, 120 BPM and downbeat beat 3 it is 11025 / 256 = 43.07, hence 44.
    const auto leadColumns = (std::int32_t) std::ceil (c.rateMid * (c.batchDownbeatBeat - 1) * 0.234375 / c.bpm);

    auto& table = c.stageC.semitoneSpectrum;
    if (table.rows < c.semitoneCount || c.semitoneKernels.rows < c.semitoneCount)
        return false;
    const std::int32_t done = c.semitoneColumnsDone;
    // The table was sized from the track's length; hops past it are not
    // kept.
    const std::int32_t kept = std::max (0, std::min (columns, table.columns - done));
    std::int32_t v = 1;
#if defined(__SSE2__)
    // Four hops at a time, each hop's sums in the two lanes of its own
    // register (re, im), in the scalar loop's order with the same products
    // and sums: the four hops' chains overlap instead of each waiting on
    // its own additions.
    for (; v + 3 <= kept; v += 4)
    {
        const std::int32_t column = done + v - 1;
        const std::int64_t centre = longest / 2 + (std::int64_t) kHop * (v - 1);
        for (int k = kFirstSemitoneBin; k < c.semitoneCount; ++k)
        {
            const double* kernel = c.semitoneKernels.row (k);
            const double* in = x.data() + centre - lengths[k] / 2;
            __m128d sums[4] = { _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd() };
            for (std::int32_t j = 0; j < lengths[k]; ++j)
            {
                // The kernel stores re and im alternately, so one unaligned load fetches both
                // factors for sample j. Hop h reads the same j, 256 * h samples further on.
                const __m128d pair = _mm_loadu_pd (kernel + 2 * j);
                for (int h = 0; h < 4; ++h)
                    sums[h] = _mm_add_pd (sums[h], _mm_mul_pd (pair, _mm_set1_pd (in[kHop * h + j])));
            }
            for (int h = 0; h < 4; ++h)
            {
                const double re = _mm_cvtsd_f64 (sums[h]), im = _mm_cvtsd_f64 (_mm_unpackhi_pd (sums[h], sums[h]));
                table.row (k)[column + h] = gains[k] * std::sqrt (re * re + im * im);
            }
        }
    }
#endif
    // Takes the up to three hops left over by the block above, or all kept hops when SSE2 is not
    // available.
    for (; v <= kept; ++v)
    {
        const std::int32_t column = done + v - 1;
        const std::int64_t centre = longest / 2 + (std::int64_t) kHop * (v - 1);
        for (int k = kFirstSemitoneBin; k < c.semitoneCount; ++k)
        {
            const double* kernel = c.semitoneKernels.row (k);
            const double* in = x.data() + centre - lengths[k] / 2;
            double re = 0.0, im = 0.0;
            for (std::int32_t j = 0; j < lengths[k]; ++j)
            {
                re += kernel[2 * j] * in[j];
                im += kernel[2 * j + 1] * in[j];
            }
            table.row (k)[column] = gains[k] * std::sqrt (re * re + im * im);
        }
    }
    if (c.stageCState != 2)
    {
        // The samples from the first hop not yet computed are kept for the next batch. In the
        // example of 10000 samples, 23 columns make from = 5888 and leave 4112.
        const std::int64_t from = (std::int64_t) kHop * columns;
        if (AnalysisDoubleArray::assign (c.semitoneFrame, x.data() + from, (std::int32_t) (length - from)) == nullptr)
            throw std::bad_alloc();
        c.semitoneFill = (std::int32_t) (length - from);
    }
    if (c.batchNumber == 1)
        c.semitoneLeadColumns = leadColumns;
    // Counts the hops that did not fit the table too, so the count stays in step with the samples
    // consumed.
    c.semitoneColumnsDone += columns;
    return true;
}

// One of the bar-synchronous spectra: `frames` transforms of `plan` per bar
// at the buffer offsets `offset (bar start, frame)`, `bins` dB magnitudes a
// row.
template <typename Offset>
bool barSpectrum (SongStructureContext& c, std::int32_t n, const FftPlan& plan, std::int32_t frames,
                  std::int32_t bins, AnalysisTable& table, Offset offset)
{
    const std::int32_t first = c.batchDownbeatBeat;
    const std::int32_t bars = (n - first + 1) / 4;
    if (bars < 1)
        return true;
    const std::int32_t size = plan.size;
    if (size < 8)
        return false;
    const double bpsM = c.rateMid * 60.0 / c.bpm;
    // One bar plus one transform, so a frame that starts late in the bar still fits in the
    // segment.
    const auto w = (std::int64_t) (4.0 * std::ceil (bpsM)) + size + 1;
    const std::int32_t done = (std::int32_t) ((c.beatsDone - c.downbeatBeat0 + 1) * 0.25);
    // The batch's bars are the last of those done. With 4 frames, 8 bars done and 3 in the batch,
    // the rows are 20 to 31.
    const std::int64_t firstRow = (std::int64_t) frames * done - (std::int64_t) frames * bars;
    if (firstRow < 0 || firstRow + (std::int64_t) frames * bars > table.rows || table.columns < bins)
        return false;

    const std::int32_t* pos = c.beatPosMid.data;
    const std::int64_t m = c.bandSignalMid.count;
    std::vector<double> segment ((std::size_t) w), complex (2 * (std::size_t) size);
    for (std::int32_t j = 1; j <= bars; ++j)
    {
        const std::int32_t f = first - 1 + 4 * (j - 1);
        const std::int64_t s = pos[f];
        // A bar stops at the sample before the next bar's first beat, so a frame that reaches past
        // it reads zeros and not the next bar. The last bar has no such limit and takes what the
        // signal still holds.
        const std::int64_t e = j < bars ? std::min<std::int64_t> (m, pos[f + 4] - 1) : std::min<std::int64_t> (m, s + w - 1);
        std::fill (segment.begin(), segment.end(), 0.0);
        for (std::int64_t i = s; i <= e && i - s < w; ++i)
            if (i >= 1)
                segment[(std::size_t) (i - s)] = c.bandSignalMid.data[i - 1];
        for (std::int32_t g = 0; g < frames; ++g)
        {
            const std::int64_t start = offset (pos, f, s, g);
            for (std::int32_t t = 0; t < size; ++t)
            {
                const std::int64_t i = start + t;
                const double v = i >= 0 && i < w ? segment[(std::size_t) i] : 0.0;
                // plan.buffer weights the samples before the transform, so it must hold at least
                // size values.
                complex[2 * (std::size_t) t] = v * plan.buffer[(std::size_t) t];
                complex[2 * (std::size_t) t + 1] = 0.0;
            }
            if (! fftRadix2Complex (plan, complex.data()))
                return false;
            double* row = table.row ((std::int32_t) (firstRow + (std::int64_t) frames * (j - 1) + g));
            for (std::int32_t b = 0; b < bins; ++b)
                row[b] = decibels (complex[2 * (std::size_t) b], complex[2 * (std::size_t) b + 1]);
        }
    }
    return true;
}
} // namespace

bool stageCSpectra (SongStructureContext& c, const StageCBatch& batch)
{
    const std::int32_t n = batch.beats;
    auto& r = c.stageC;
    const double bpsM = c.rateMid * 60.0 / c.bpm;
    return semitoneSpectrum (c)
           && barSpectrum (c, n, c.fftPlan4096, 2, 2048, r.spectrumHalfBar,
                           [] (const std::int32_t* pos, std::int32_t f, std::int64_t s, std::int32_t g) {
                               // The second half-bar frame starts at the bar's third beat,
                               // measured from the bar start s.
                               return g == 0 ? 0 : pos[f + 2] - s;
                           })
           && barSpectrum (c, n, c.fftPlan2048, 4, 1024, r.spectrumBeat,
                           [] (const std::int32_t* pos, std::int32_t f, std::int64_t s, std::int32_t g) {
                               return pos[f + g] - s;
                           })
           && barSpectrum (c, n, c.fftPlan256, 128, 128, r.spectrumFine,
                           [bpsM] (const std::int32_t* pos, std::int32_t f, std::int64_t s, std::int32_t g) {
                               // Each beat has 32 frames, counted from its own position so that
                               // rounding does not build up over the bar. Frame 40 is beat 1 plus
                               // 8 / 32 of a beat, which is 1378 samples when bpsM is 5512.5.
                               return pos[f + g / 32] - s + (std::int64_t) (bpsM * 0.03125 * (g % 32) + 0.5);
                           });
}
