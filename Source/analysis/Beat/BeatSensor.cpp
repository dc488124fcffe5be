/*
 * Finds beats in a mono signal by watching six band envelopes for peaks and testing whether the
 * gaps between peaks fit one steady tempo. setup must run before process, which cuts the input
 * into chunks, filters and rectifies four bands, derives two more from them and averages each band
 * over kDecimation frames. Each average drives envelopeStep. When a peak is confirmed,
 * analyseInterval matches its distance from the last one against the band's older intervals. After
 * all six bands have stepped, reportStep votes in a tempo histogram shared by the bands and passes
 * those that agree with the winner to the sink. BeatListSignal turns each such report into
 * position-sorted beat records. Filter states, sums, thresholds and histories carry over between
 * calls, so a signal may arrive in pieces of varying size.
 */
#include "BeatSensor.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace peakss
{

// Each row reads a gap between low and high milliseconds, both exclusive, as a number of beats.
// Ranges overlap on purpose of the search: a gap of 1000 ms is tried as 1.5, 1.25, 2.5 and 2
// beats. The order matters, because analyseInterval keeps the earlier row when two readings have
// equal support.
const std::array<IntervalRow, 9> kCurrentIntervalTable { {
    { 500.0f, 1276.0f, 1.5f },
    { 468.0f, 1071.0f, 1.25f },
    { 923.0f, 2142.0f, 2.5f },
    { 290.0f, 638.0f, 0.75f },
    { 320.0f, 860.0f, 1.0f },
    { 290.0f, 428.0f, 0.5f },
    { 666.0f, 1714.0f, 2.0f },
    { 1500.0f, 3333.0f, 4.0f },
    { 1125.0f, 2580.0f, 3.0f },
} };

// The same nine rows in another order, used for the older gaps. Here the first row that fits the
// assumed period wins and the rest are not tried, so reordering can change the beat sums.
const std::array<IntervalRow, 9> kOlderIntervalTable { {
    { 1500.0f, 3333.0f, 4.0f },
    { 923.0f, 2142.0f, 2.5f },
    { 666.0f, 1714.0f, 2.0f },
    { 500.0f, 1276.0f, 1.5f },
    { 468.0f, 1071.0f, 1.25f },
    { 320.0f, 860.0f, 1.0f },
    { 290.0f, 638.0f, 0.75f },
    { 290.0f, 428.0f, 0.5f },
    { 1125.0f, 2580.0f, 3.0f },
} };

namespace
{
// Band filter designs use a slightly different alpha constant from the
// envelope filters.
constexpr double kBandAlpha = 0.7071067932881648;
constexpr double kTwoPi150Hz = 942.477796076937;
constexpr double kTwoPi283Hz = 1778.1414419318212;
constexpr double kTwoPi7900Hz = 49637.163926718684;
// ln 2 / 2 * 1.5 octaves * 2 pi * 150 Hz
constexpr double kBandPassWidth = 489.95687031830994;
// Shortest beat period accepted, about 180 beats per minute.
constexpr float kMinimumPeriodMs = 333.0f;
constexpr std::int32_t kMinimumVotes = 3;

// Allowed error for a period in milliseconds: 4 percent, capped at 20 ms from 500 ms upwards. A
// 400 ms period gets 16 ms, an 800 ms period 20 ms.
float tolerance (float period)
{
    return (float) std::min (0.04 * period, 20.0);
}

// Band-pass around 150 Hz with its width given in octaves, which is what the sinh term converts to
// alpha. All coefficients are divided by 1 + alpha up front, so a0 is stored as 1.
void designBandPass (balib::SecondOrderSection& s, double rate)
{
    const double w = kTwoPi150Hz / rate;
    const double sinW = std::sin (w);
    const double alpha = sinW * std::sinh (kBandPassWidth / rate / sinW);
    const double n = 1.0 / (1.0 + alpha);
    s.b0 = alpha * n;
    s.b1 = 0.0;
    s.b2 = -alpha * n;
    s.a0 = 1.0;
    s.a1 = -2.0 * std::cos (w) * n;
    // This is (1 - alpha) / (1 + alpha), with the division already contained in n.
    s.a2 = n - alpha * n;
    s.resetState();
}

void designPassThrough (balib::SecondOrderSection& s)
{
    s.b0 = 1.0;
    s.b1 = s.b2 = s.a0 = s.a1 = s.a2 = 0.0;
    s.resetState();
}

// True when `period` disagrees with `reference` as the same, double and
// half tempo, within `tol`.
bool disagrees (float reference, float period, float tol)
{
    // The one tolerance serves all three comparisons. With reference 500 and tolerance 20, periods
    // of 490, 1010 and 255 agree, while 750 does not.
    return std::abs (reference - period) > tol && std::abs (period - 2.0f * reference) > tol
           && std::abs (period - reference / 2.0f) > tol;
}

// std::max (v, 0.0f), without a branch: the sign of a band's distance from
// its mean changes from sample to sample, and a branch on it would be
// mispredicted half the time. MAXSS with zero first answers v unless zero
// is greater, as std::max does, for -0 and NaN too.
inline float aboveZero (float v) noexcept
{
#if defined(__SSE__)
    return _mm_cvtss_f32 (_mm_max_ss (_mm_setzero_ps(), _mm_set_ss (v)));
#else
    return std::max (v, 0.0f);
#endif
}

// A band's mean removal over one block: its running sum and ring position
// in locals for the loop (the buffer's stores could otherwise reach them,
// so every sample would wait on a store and a load of each).
struct MeanRemoval
{
    float sum;
    std::int32_t index;
    float* ring;
    std::int32_t length;
    float* buffer;

    MeanRemoval (BandPeakDetector& d, float* band)
        : sum (d.meanSum), index (d.meanIndex), ring (d.meanRing.data()), length (d.meanLength),
          buffer (band)
    {
    }

    void step (std::int32_t k) noexcept
    {
        const float s = buffer[k];
        // The ring holds the samples before mean removal, and its slot at index is the oldest one.
        // It has to leave the sum before the new sample overwrites it below.
        sum = sum + s - ring[index];
        // The mean already includes the current sample. Whatever lies below the mean becomes zero,
        // so only rises above the recent level remain.
        buffer[k] = aboveZero (s - sum / (float) length);
        ring[index] = s;
        if (++index == length)
            index = 0;
    }

    // Must follow the loop, or the next block would resume with an old sum and ring position that
    // no longer match the ring's contents.
    void storeTo (BandPeakDetector& d) const noexcept
    {
        d.meanSum = sum;
        d.meanIndex = index;
    }
};

// Window length in samples, rounded to nearest: at 44100 Hz, 0.001 s gives 44 and 0.0002 s gives
// 9. The minimum of 2 matters because with a window of one each sample would be its own mean and
// nothing would be left.
std::int32_t meanLengthFor (std::int32_t rate, float seconds)
{
    return std::max ((std::int32_t) ((float) rate * seconds + 0.5f), 2);
}
} // namespace

// Resets one band's detector. Durations are held in frames, not envelope steps, since time
// advances by step frames at each envelope value. The threshold starts at the floor, so the first
// value that reaches 0.001 opens a peak.
void BandPeakDetector::configure (std::int32_t sampleRate)
{
    hold = (std::uint64_t) ((float) sampleRate * 0.29f);
    holdOff = (std::uint64_t) ((float) sampleRate * 1.7f);
    firstSegment = (std::uint64_t) ((float) sampleRate * 1.3f);
    nextSegment = firstSegment;
    peakFactor = 0.75f;
    firstTarget = 0.5f;
    nextTarget = 0.5f;
    floor = 0.001f;
    step = BeatSensor::kDecimation;
    rate = (std::uint64_t) sampleRate;
    sourceBand = -1;
    meanRemoval = false;
    state = phase = segmentLength = 0;
    peak = 0.0f;
    peakTime = segmentStart = time = 0;
    threshold = floor;
    slope = decay = 0.0f;
    meanIndex = 0;
    meanSum = 0.0f;
}

void BeatSensor::setup (std::int32_t sampleRate, std::int32_t total, BeatSensorSignal* signal)
{
    sink = signal;
    rate = sampleRate;
    bandCount = kBandCount;
    // One chunk is 1/75 s, 588 frames at 44100 Hz. The band buffers are sized to it, so process
    // may never handle more at once, and the rate must be at least 75 for a chunk to hold a frame.
    chunkLength = sampleRate / 75;
    startFrame = 0;
    endFrame = total;

    for (std::int32_t b = 0; b < kBandCount; ++b)
    {
        auto& h = histories[(std::size_t) b];
        h = BandIntervalHistory {};
        h.band = b;
        detectors[(std::size_t) b].configure (sampleRate);
        bandBuffers[(std::size_t) b].assign ((std::size_t) chunkLength, 0.0f);
    }

    auto& f0 = filters[0];
    f0.setSectionCount (2);
    f0.section (0).designLowPass (kTwoPi283Hz, rate, kBandAlpha);
    f0.section (1).designLowPass (kTwoPi283Hz, rate, kBandAlpha);

    auto& f1 = filters[1];
    f1.setSectionCount (2);
    designBandPass (f1.section (0), rate);
    designBandPass (f1.section (1), rate);

    auto& f2 = filters[2];
    f2.setSectionCount (4);
    f2.section (0).designHighPass (kTwoPi283Hz, rate, kBandAlpha);
    f2.section (1).designLowPass (kTwoPi7900Hz, rate, kBandAlpha);
    f2.section (2).designHighPass (kTwoPi283Hz, rate, kBandAlpha);
    f2.section (3).designLowPass (kTwoPi7900Hz, rate, kBandAlpha);

    auto& f3 = filters[3];
    f3.setSectionCount (2);
    f3.section (0).designHighPass (kTwoPi7900Hz, rate, kBandAlpha);
    f3.section (1).designHighPass (kTwoPi7900Hz, rate, kBandAlpha);

    for (std::int32_t b : { 4, 5 })
    {
        auto& f = filters[(std::size_t) b];
        f.setSectionCount (2);
        designPassThrough (f.section (0));
        designPassThrough (f.section (1));
    }

    auto setMean = [] (BandPeakDetector& d, std::int32_t source, std::int32_t length)
    {
        d.sourceBand = source;
        d.meanRemoval = true;
        d.meanLength = length;
        d.meanRing.assign ((std::size_t) length, 0.0f);
        d.meanIndex = 0;
        d.meanSum = 0.0f;
    };
    // The sources, bands 0 and 3, have lower indices than their users, so process has already
    // filtered and rectified them in the same chunk when they are copied.
    setMean (detectors[4], 0, meanLengthFor (sampleRate, 0.001f));
    setMean (detectors[5], 3, meanLengthFor (sampleRate, 0.0002f));

    for (auto& d : detectors)
        d.time = (std::uint64_t) startFrame;
    accumulators.fill (0.0f);
    decimationCounter = 0;
    histogram.fill (0);
    frameCounter = 0;
    // The range starts inverted, low above high, to mean empty: a search over it visits no bin,
    // and the first vote, say in bin 120, pulls both ends to 120.
    histogramLow = 200;
    histogramHigh = 40;
}

void BeatSensor::process (const float* mono, std::int32_t count)
{
    while (count > 0 && frameCounter < endFrame)
    {
        const std::int32_t m = std::min (chunkLength, count);
        // The first four bands filter the input (as the set-up makes them):
        // their filters run side by side.
        const bool fourFiltered = detectors[0].sourceBand == -1 && detectors[1].sourceBand == -1
                               && detectors[2].sourceBand == -1 && detectors[3].sourceBand == -1;
        if (fourFiltered)
            balib::IirPassFilter::processFour (filters.data(), mono,
                                               { bandBuffers[0].data(), bandBuffers[1].data(), bandBuffers[2].data(),
                                                 bandBuffers[3].data() },
                                               m);
        // The last two bands remove their means (as the set-up makes them)
        // from copies of other bands: their two running sums go side by side
        // once both copies are made.
        const auto copiesOther = [this] (std::size_t j) {
            return detectors[j].sourceBand >= 0 && detectors[j].sourceBand < 4;
        };
        const bool pairedMeans = detectors[4].meanRemoval && detectors[5].meanRemoval && copiesOther (4)
                              && copiesOther (5);
        for (std::int32_t j = 0; j < kBandCount; ++j)
        {
            auto& d = detectors[(std::size_t) j];
            float* buffer = bandBuffers[(std::size_t) j].data();
            if (d.sourceBand == -1)
            {
                if (! (fourFiltered && j < 4))
                    filters[(std::size_t) j].process (mono, buffer, m);
                // Full-wave rectification turns the filtered wave into a level that can be
                // averaged. Bands that copy this buffer receive the rectified signal.
                for (std::int32_t k = 0; k < m; ++k)
                    buffer[k] = std::abs (buffer[k]);
            }
            else
            {
                std::copy_n (bandBuffers[(std::size_t) d.sourceBand].data(), m, buffer);
            }
            if (d.meanRemoval && ! (pairedMeans && j >= 4))
            {
                MeanRemoval removal (d, buffer);
                for (std::int32_t k = 0; k < m; ++k)
                    removal.step (k);
                removal.storeTo (d);
            }
        }
        if (pairedMeans)
        {
            // The two chains side by side, each in its own order.
            MeanRemoval first (detectors[4], bandBuffers[4].data()), second (detectors[5], bandBuffers[5].data());
            for (std::int32_t k = 0; k < m; ++k)
            {
                first.step (k);
                second.step (k);
            }
            first.storeTo (detectors[4]);
            second.storeTo (detectors[5]);
        }

        // The bands' buffers, their sums and the counters held in locals for
        // the loop: the bands' loads and the sums' stores could otherwise
        // reach one another, so every sample would store and reload each
        // sum. Named scalars, not an array, keep the sums in registers (an
        // array went to the stack, whose stores and loads lay on each sum's
        // chain). The members take them back whenever the loop ends.
        static_assert (kBandCount == 6, "one sum for each band");
        const float *band0 = bandBuffers[0].data(), *band1 = bandBuffers[1].data(), *band2 = bandBuffers[2].data(),
                    *band3 = bandBuffers[3].data(), *band4 = bandBuffers[4].data(), *band5 = bandBuffers[5].data();
        float sum0 = accumulators[0], sum1 = accumulators[1], sum2 = accumulators[2], sum3 = accumulators[3],
              sum4 = accumulators[4], sum5 = accumulators[5];
        std::int32_t frames = frameCounter, decimation = decimationCounter;
        const auto storeCounters = [&] {
            accumulators = { sum0, sum1, sum2, sum3, sum4, sum5 };
            frameCounter = frames;
            decimationCounter = decimation;
        };
        for (std::int32_t k = 0; k < m; ++k)
        {
            // The counter is raised before the tests, so the frame that brings it to endFrame is
            // not summed. From then on the outer loop's condition makes further calls do nothing.
            frames += 1;
            if (frames < startFrame)
                continue;
            if (frames >= endFrame)
                return storeCounters();
            sum0 += band0[k];
            sum1 += band1[k];
            sum2 += band2[k];
            sum3 += band3[k];
            sum4 += band4[k];
            sum5 += band5[k];
            // A group of frames may span chunks or calls: the partial sums and this count are
            // stored and picked up again, so the grouping does not depend on how the input was
            // split.
            decimation += 1;
            if (decimation == kDecimation)
            {
                decimation = 0;
                constexpr float kSteps = (float) kDecimation;
                const float values[kBandCount] = { sum0 / kSteps, sum1 / kSteps, sum2 / kSteps,
                                                   sum3 / kSteps, sum4 / kSteps, sum5 / kSteps };
                sum0 = sum1 = sum2 = sum3 = sum4 = sum5 = 0.0f;
                // All bands step before the report, because reportStep compares the found flags
                // that belong to this same step.
                for (std::int32_t j = 0; j < kBandCount; ++j)
                    envelopeStep (detectors[(std::size_t) j], histories[(std::size_t) j], values[j]);
                reportStep();
            }
        }
        storeCounters();
        mono += m;
        count -= m;
    }
}

// Advances one band by one averaged value. State 0 waits for the value to reach a falling
// threshold; state 1 follows a peak until no larger value has come for the hold time. The found
// flag is cleared first, so an interval counts in one report step only.
void BeatSensor::envelopeStep (BandPeakDetector& d, BandIntervalHistory& h, float v)
{
    h.found = false;
    d.time += (std::uint64_t) d.step;
    d.threshold -= d.decay;

    // Restarts the threshold cycle at this value: three quarters of the peak, kept flat for the
    // hold-off time because decay is zero.
    auto startPeak = [&d] (float value)
    {
        d.peakTime = d.time;
        d.peak = value;
        d.threshold = d.peakFactor * value;
        d.phase = 0;
        d.segmentLength = (std::int32_t) d.holdOff;
        d.slope = d.decay = 0.0f;
        d.segmentStart = d.time;
    };

    if (d.state == 1)
    {
        // A larger value moves the peak and restarts the hold, so the time passed on is that of
        // the maximum, not of the first crossing. Confirmed peaks of one band therefore lie more
        // than the 0.29 s hold apart.
        if (v > d.peak)
            startPeak (v);
        if (d.time - d.peakTime >= d.hold)
        {
            d.state = 0;
            analyseInterval (h, d.peakTime);
        }
        return;
    }

    // Clamped before the comparison below, so that in long quiet stretches the decaying threshold
    // cannot sink to where tiny values would open peaks.
    d.threshold = std::max (d.threshold, d.floor);
    // Starts the next straight piece of the threshold's fall. For a peak of 0.8 it stays at 0.6
    // for 1.7 s, falls to 0.4 over 1.3 s, and then loses about half of its value in each further
    // 1.3 s.
    if ((std::int32_t) d.time - (std::int32_t) d.segmentStart > d.segmentLength)
    {
        float target;
        if (d.phase == 0)
        {
            d.phase = 1;
            d.segmentLength = (std::int32_t) d.firstSegment;
            target = d.firstTarget * d.peak;
        }
        else
        {
            d.segmentLength = (std::int32_t) d.nextSegment;
            target = d.nextTarget * d.threshold;
        }
        d.slope = (d.threshold - target) / (float) d.segmentLength;
        // The slope is per frame, but the threshold is lowered once per envelope step, hence the
        // factor.
        d.decay = d.slope * (float) d.step;
        d.segmentStart = d.time;
    }
    if (v >= d.threshold)
    {
        startPeak (v);
        d.state = 1;
    }
}

// Takes a confirmed peak at frame t and looks for a beat period that explains the gap before it
// and a run of older gaps. Each possible beat count of the new gap is tried, and the reading with
// the longest run wins.
void BeatSensor::analyseInterval (BandIntervalHistory& h, std::uint64_t t)
{
    // Zero means the band has had no peak yet. The first peak is then stored with a gap of 0 ms,
    // which fits no table row and so ends any later walk that gets back to it.
    const std::uint64_t previous = h.lastPeak;
    h.lastPeak = t;
    bool found = false;
    float ms = 0.0f;
    triedRows.clear();

    if (previous != 0)
    {
        ms = (float) (t - previous) * 1000.0f / (float) rate;
        h.period = ms;
        std::int32_t bestSupport = 0;

        for (std::int32_t i = 0; i < (std::int32_t) kCurrentIntervalTable.size(); ++i)
        {
            const auto& row = kCurrentIntervalTable[(std::size_t) i];
            if (! (row.low < ms && ms < row.high))
                continue;
            triedRows.push_back (i);

            const float p = ms / row.beats;
            const float tol = tolerance (p);
            // The run must fill exactly four beats, or eight when the new gap alone already spans
            // four, so that at least one older gap has to confirm it. With steady 500 ms gaps, the
            // one-beat reading reaches 4 after three older gaps, while the 1.25-beat reading goes
            // from 3.75 to 5 and fails.
            float target = row.beats == 4.0f ? 8.0f : 4.0f;
            float sumMs = ms;
            float sumBeats = row.beats;
            bool success = false;
            std::int32_t k = 0;
            for (;; ++k)
            {
                if (k >= h.count)
                    break;
                // The new gap is not in the ring yet, so back (0) is the one before it.
                const float e = h.back (k).intervalMs;
                const IntervalRow* reading = nullptr;
                for (const auto& b : kOlderIntervalTable)
                {
                    if (b.low < e && e < b.high && std::abs (e / b.beats - p) < tol)
                    {
                        reading = &b;
                        break;
                    }
                }
                if (reading == nullptr)
                    break;
                sumMs += e;
                sumBeats += reading->beats;

                // Exact comparison of floats works here because every beat count is a multiple of
                // 0.25, which binary floats add without rounding at this size.
                if (sumBeats == target)
                {
                    success = true;
                    break;
                }
                if (sumBeats > target)
                {
                    // A four-beat reading that steps over 8 gets a second chance at 16: gaps of 4,
                    // 3 and 2 beats sum to 9 and go on. A target of 4 has no such extension.
                    if (target == 8.0f && sumBeats < 16.0f && k + 2 < h.count && k <= 28)
                    {
                        target = 16.0f;
                        continue;
                    }
                    break;
                }
                // Going on needs an entry beyond the next one, since the gap before the run's
                // oldest gap carries the frame of the run's first peak, which BeatListSignal also
                // writes out.
                if (! (k <= 28 && k + 2 < h.count))
                    break;
            }
            if (! success)
                continue;

            // The average period over the whole run, steadier than the one gap that suggested it.
            const float refined = sumMs / target;
            const float refinedTol = tolerance (refined);
            std::int32_t n = k + 1;
            // Extends the run past the target, up to 30 older gaps, to measure its support. Each
            // gap is rounded to quarter beats, or to whole beats above 2.5, with 4 as the limit.
            // At a period of 500, a gap of 760 ms becomes 1.5 beats, or 506.7 ms per beat, and
            // passes; the first misfit ends the run.
            while (n < 30 && n + 1 < h.count)
            {
                const float e = h.back (n).intervalMs;
                float q = std::trunc (e * 4.0f / refined + 0.5f) * 0.25f;
                if (q > 2.5f)
                    q = std::trunc (q + 0.5f);
                q = std::min (q, 4.0f);
                if (! (q > 0.0f) || ! (std::abs (e / q - refined) < refinedTol))
                    break;
                n += 1;
            }

            if (refined >= kMinimumPeriodMs && n > bestSupport)
            {
                h.period = refined;
                // How far the newest gap's own period lies from the run's average. reportStep uses
                // it as the measure of quality, smaller being better.
                h.deviation = std::abs (refined - p);
                h.support = n;
                bestSupport = n;
                found = true;
            }
        }
    }

    h.found = found;
    // Stored even when no period was found, as a later peak may need this gap in its run. Once the
    // ring is full the oldest entry is overwritten.
    h.ring[(std::size_t) h.writeIndex] = { (std::int32_t) (std::uint32_t) t, ms };
    h.writeIndex = (h.writeIndex + 1) % BandIntervalHistory::kCapacity;
    h.count = std::min (h.count + 1, BandIntervalHistory::kCapacity);
}

// Combines the bands' findings of one step. The histogram has one bin per beat per minute and
// gathers votes over the whole signal, so a settled tempo can outvote a stray reading.
void BeatSensor::reportStep()
{
    std::int32_t best = -1;
    for (std::int32_t j = 0; j < kBandCount; ++j)
    {
        auto& h = histories[(std::size_t) j];
        if (! h.found)
            continue;
        const std::int32_t bin = (std::int32_t) (60000.0f / h.period + 0.5f);
        if (bin < 0 || bin >= (std::int32_t) histogram.size())
            continue;
        // Votes grow with precision: a deviation of 0 ms gives 4, 1 ms gives 2, and from 3 ms
        // upwards the minimum of 1 applies.
        histogram[(std::size_t) bin] += std::max (1, (std::int32_t) (4.0f / (h.deviation + 1.0f)));
        histogramLow = std::min (histogramLow, bin);
        histogramHigh = std::max (histogramHigh, bin);
        if (best < 0 || h.deviation < histories[(std::size_t) best].deviation)
            best = j;
    }
    if (best < 0)
        return;

    // Bin with the most votes, the lowest such bin on a tie, or -1 if none has votes.
    auto peakBin = [this]() -> std::int32_t
    {
        std::int32_t bin = -1;
        for (std::int32_t b = histogramLow; b <= histogramHigh; ++b)
            if (histogram[(std::size_t) b] > 0 && (bin < 0 || histogram[(std::size_t) b] > histogram[(std::size_t) bin]))
                bin = b;
        return bin;
    };

    std::int32_t bin = peakBin();
    if (bin < 0)
        return;
    float beat = 60000.0f / (float) bin;

    const float bestPeriod = histories[(std::size_t) best].period;
    const float bestTol = tolerance (bestPeriod);
    // The histogram's winner contradicts the best band even allowing for half and double tempo. If
    // that band's own tempo has fewer than three votes, nothing is reported. Otherwise the tempo
    // is taken to have changed, and bins that disagree with it are emptied. The survivors all
    // agree, so one pass is enough to end the loop.
    while (disagrees (beat, bestPeriod, bestTol))
    {
        const std::int32_t ownBin = (std::int32_t) (60000.0f / bestPeriod + 0.5f);
        if (ownBin < 0 || ownBin >= (std::int32_t) histogram.size() || histogram[(std::size_t) ownBin] < kMinimumVotes)
            return;
        const std::int32_t oldLow = histogramLow, oldHigh = histogramHigh;
        histogramLow = 200;
        histogramHigh = 40;
        for (std::int32_t b = oldLow; b <= oldHigh; ++b)
        {
            if (b > 0 && disagrees (60000.0f / (float) b, bestPeriod, bestTol))
                histogram[(std::size_t) b] = 0;
            if (histogram[(std::size_t) b] > 0)
            {
                histogramLow = std::min (histogramLow, b);
                histogramHigh = std::max (histogramHigh, b);
            }
        }
        bin = peakBin();
        if (bin < 0)
            return;
        beat = 60000.0f / (float) bin;
    }

    // A single reading passes at once only with a deviation of up to a third of a millisecond;
    // less exact ones need support from other bands or steps.
    if (histogram[(std::size_t) bin] < kMinimumVotes)
        return;

    // Bands off the chosen tempo are silenced before any report goes out, so the sink gets only
    // periods equal to it, or half or double, within tolerance.
    for (auto& h : histories)
        if (h.found && disagrees (beat, h.period, tolerance (h.period)))
            h.found = false;

    for (auto& h : histories)
        if (h.found && sink != nullptr)
            sink->onBeatSensed (h.period, h);
}

// Writes one report into the list, a record for each peak of the run. Support counts the older
// gaps, so with the newest there are n + 1 gaps, bounded by n + 2 peaks.
void BeatListSignal::onBeatSensed (float periodMs, const BandIntervalHistory& h)
{
    if (beatList == nullptr)
        return;
    const std::int32_t n = h.support;
    // The low byte is zero on entry, so it now holds the number of peaks and the higher bits the
    // report number. With a support of 3, the first report from 0 has code 5, and the next one
    // starts from 256.
    counter += n + 2;
    const std::int32_t tempo10 = (std::int32_t) (600000.0f / periodMs + 0.5f);
    const float tol = tolerance (periodMs);

    // Runs from the oldest peak to the newest. The limit covers histories that hold fewer entries
    // than the run asks for.
    for (std::int32_t k = std::min (n + 1, h.count - 1); k >= 0; --k)
    {
        const auto& entry = h.back (k);
        BeatInfoEntry record;
        record.position = entry.frame;
        record.spanBeats = std::trunc (entry.intervalMs * 4.0f / periodMs + 0.5f) * 0.25f;
        record.intervalMs = periodMs;
        record.code = counter;
        record.band = h.band;
        record.anchored = 0;
        insert (record, periodMs, tempo10, tol);
    }
    // Moves to the next report number and clears the low byte, which the addition above relies on.
    counter = (counter + 256) & ~0xff;
}

// Keeps the list sorted by position, which the backward search depends on. Records at one position
// may coexist if their tempos are close but not equal, such as 120.0 and 120.5; otherwise they
// compete.
void BeatListSignal::insert (const BeatInfoEntry& record, float periodMs, std::int32_t tempo10, float tol)
{
    auto& list = *beatList;
    std::int32_t j = (std::int32_t) list.size() - 1;
    while (j >= 0 && list[(std::size_t) j].position > record.position)
        --j;

    if (j < 0 || list[(std::size_t) j].position != record.position)
    {
        list.insert (list.begin() + (j + 1), record);
        return;
    }

    for (std::int32_t e = j; e >= 0 && list[(std::size_t) e].position == record.position; --e)
    {
        const auto& other = list[(std::size_t) e];
        const float t = other.intervalMs;
        const std::int32_t tempo10e = (std::int32_t) (600000.0f / t + 0.5f);
        const bool unrelated = disagrees (t, periodMs, tol);
        // Tempos in tenths that are equal, exactly half or double, or unrelated within tolerance
        // cannot both stay. The record from the report with more peaks wins, and on a tie the one
        // already in the list remains.
        if (tempo10e == tempo10 || 2 * tempo10e == tempo10 || 2 * tempo10 == tempo10e || unrelated)
        {
            if ((counter & 0xff) <= (other.code & 0xff))
                return;
            list.erase (list.begin() + e);
            // Erasing shortened the run of equal positions by one, so index j is now just behind
            // it and the order holds.
            list.insert (list.begin() + std::min (j, (std::int32_t) list.size()), record);
            return;
        }
    }
    list.insert (list.begin() + (j + 1), record);
}

} // namespace peakss
