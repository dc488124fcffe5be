/*
 * Turns a mono track, fed in pieces, into a fixed row of overview columns in one forward pass.
 * append cuts the stream into blocks, processBlock filters a block and reduces it to items, and
 * emitColumns folds items into columns and drops those no later column reads. setup has to come
 * first and the pieces have to arrive in track order, since filter state, held items and the
 * column counter carry over between calls. The end is recognised by the frame count given to
 * setup; until it is reached, a part block and the last columns wait.
 */
#include "WholeWaveAnalyzer.h"

#include "Source/analysis/Beat/SectionLanes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analyzer
{

namespace
{

// Corners as angular frequencies in radians per second: 2 pi * 200 = 1256.64.
constexpr double kTwoPi200Hz = 1256.6370614359173;
constexpr double kTwoPi2000Hz = 12566.370614359172;
constexpr double kTwoPi400Hz = 2513.2741228718346;
// Items held before the next column's first one. Must not be less than the largest look-back
// below, or emitColumns would drop items the next column still reads.
constexpr std::int64_t kLead = 12;
// Per band (low, mid, high): items read before and after a column's own.
constexpr std::int64_t kLookBack[3] = { 12, 1, 0 };
// Exclusive ends: for item m the window runs from m - back to m + ahead - 1, so 25 items for low,
// 3 for mid and the item itself for high.
constexpr std::int64_t kLookAhead[3] = { 13, 2, 1 };
// Starting values of a column's maximum and minimum; any 16-bit item value replaces them.
constexpr float kLowest = -3.4028235e+38f, kHighest = 3.4028235e+38f;

// Full scale 1.0 becomes 32768, one more than 16 bits hold, so it is clamped to 32767; -1.0 gives
// -32768, which fits.
std::int16_t toSixteenBit (double x) noexcept
{
    const double scaled = std::trunc (x * 32768.0);
    return (std::int16_t) std::clamp (scaled, -32768.0, 32767.0);
}

// Scales a magnitude by a share of 0 to 1: level 0.5 with share 0.25 gives 4096. A level of 1.0 or
// more gives 32767 whatever the share; below that the product stays under 32768, so the cast
// cannot overflow.
std::int16_t levelToSixteenBit (double level, double share) noexcept
{
    if (level >= 1.0)
        return 32767;
    return (std::int16_t) std::trunc (level * 32768.0 * share);
}

// Rounds up for a of 0 or more and b above 0, which is what the callers here pass: 441 over 10
// gives 45.
std::int64_t ceilDiv (std::int64_t a, std::int64_t b) noexcept { return (a + b - 1) / b; }

// The band split (WholeWaveAnalyzer::splitBands) in one pass, the four
// chains overlapping in the processor (balib::SectionBank).
DJ_FMA_CLONES
void filterBandsOneByOne (BandPassFilter* sections, const double* input, double* low, double* mid, double* high,
                          double* level, std::int32_t n) noexcept
{
    constexpr int kSections = 9;
    balib::SectionBank<kSections> bank;
    for (int s = 0; s < kSections; ++s)
        bank.load (s, sections[s]);
    for (std::int32_t i = 0; i < n; ++i)
    {
        const double x = input[i];
        low[i] = bank.step (1, bank.step (0, x));
        mid[i] = bank.step (5, bank.step (4, bank.step (3, bank.step (2, x))));
        high[i] = bank.step (7, bank.step (6, x));
        level[i] = bank.step (8, x);
    }
    // Puts the filter state back so that the next block goes on where this one ended.
    for (int s = 0; s < kSections; ++s)
        bank.store (s, sections[s]);
}

#if DJ_SECTION_LANES
// The same split with the first section of each chain (0, 2, 6, 8) in the
// four lanes of one register and the second (1, 3, 7) in another, whose
// lanes take the first one's outputs of the same sample; sections 4 and 5
// of the mid chain follow one by one. Every value is the one-by-one split's
// (balib::SectionLanes).
DJ_SECTION_LANES_TARGET
void filterBandsInLanes (BandPassFilter* sections, const double* input, double* low, double* mid, double* high,
                         double* level, std::int32_t n) noexcept
{
    balib::SectionLanes first, second;
    first.load ({ &sections[0], &sections[2], &sections[6], &sections[8] });
    // The 400 Hz chain has a single section, so the fourth lane has no filter here and b[3] is
    // left unread.
    second.load ({ &sections[1], &sections[3], &sections[7], nullptr });
    balib::SectionBank<2> rest;
    rest.load (0, sections[4]);
    rest.load (1, sections[5]);
    alignas (32) double a[4], b[4];
    for (std::int32_t i = 0; i < n; ++i)
    {
        const __m256d one = first.step (_mm256_set1_pd (input[i]));
        const __m256d two = second.step (one);
        _mm256_store_pd (a, one);
        _mm256_store_pd (b, two);
        low[i] = b[0];
        // b[1] has been through both high-passes. Section 5 needs section 4's output of the same
        // sample, so the two cannot share a register.
        mid[i] = rest.step (1, rest.step (0, b[1]));
        high[i] = b[2];
        level[i] = a[3];
    }
    first.store ({ &sections[0], &sections[2], &sections[6], &sections[8] });
    second.store ({ &sections[1], &sections[3], &sections[7], nullptr });
    rest.store (0, sections[4]);
    rest.store (1, sections[5]);
}
#endif

// One item's samples [begin, end): the largest and smallest input, the
// largest magnitude of the 400 Hz band and of each of the three bands, and
// how many samples the mid and the high band lead (ties go to the low band,
// then the high band, then the mid band; the low band leads the rest).
struct ItemStats
{
    // The infinities let the first sample replace both extremes; the levels are magnitudes, so
    // they can start at 0.
    double largest = -HUGE_VAL, smallest = HUGE_VAL, level400 = 0.0;
    double level[3] = {};
    std::int64_t midLeads = 0, highLeads = 0;
};

// Which band leads changes from sample to sample, so the counts go without
// a branch. Where SSE2 is there, two samples at a time in the two lanes of
// a register, the lanes' extremes taken together at the end: the largest
// and smallest of a set of numbers (none of them NaN: the input comes from
// 16-bit samples) are the same in any order, but for the sign of a zero,
// which the item's 16-bit values do not keep.
ItemStats itemStats (const double* samples, const double* level400Band, const double* low, const double* mid,
                     const double* high, std::int64_t begin, std::int64_t end) noexcept
{
    ItemStats stats;
    auto i = begin;
#if defined(__SSE2__)
    if (end - begin >= 2)
    {
        // andnot with this mask clears the sign bit, which is fabs in both lanes.
        const __m128d signBit = _mm_set1_pd (-0.0);
        __m128d largest = _mm_set1_pd (-HUGE_VAL), smallest = _mm_set1_pd (HUGE_VAL), level400 = _mm_setzero_pd();
        __m128d lowLevel = _mm_setzero_pd(), midLevel = _mm_setzero_pd(), highLevel = _mm_setzero_pd();
        // Each lane's counts, one less for every sample counted (a true
        // comparison is all ones, -1 as an integer).
        __m128i midCount = _mm_setzero_si128(), highCount = _mm_setzero_si128();
        for (; i + 2 <= end; i += 2)
        {
            const __m128d x = _mm_loadu_pd (samples + i);
            largest = _mm_max_pd (x, largest);
            smallest = _mm_min_pd (x, smallest);
            level400 = _mm_max_pd (_mm_andnot_pd (signBit, _mm_loadu_pd (level400Band + i)), level400);
            const __m128d l = _mm_loadu_pd (low + i), m = _mm_loadu_pd (mid + i), h = _mm_loadu_pd (high + i);
            lowLevel = _mm_max_pd (_mm_andnot_pd (signBit, l), lowLevel);
            midLevel = _mm_max_pd (_mm_andnot_pd (signBit, m), midLevel);
            highLevel = _mm_max_pd (_mm_andnot_pd (signBit, h), highLevel);
            const __m128d highOverLow = _mm_cmpgt_pd (h, l);
            // Picks h where it beats l and l elsewhere, by masks, as SSE2 has no blend
            // instruction.
            const __m128d leader = _mm_or_pd (_mm_and_pd (highOverLow, h), _mm_andnot_pd (highOverLow, l));
            const __m128d midLeadsNow = _mm_cmpgt_pd (m, leader);
            midCount = _mm_add_epi64 (midCount, _mm_castpd_si128 (midLeadsNow));
            // High counts where it beats low and mid does not lead, so a sample counts for at most
            // one of the two and processBlock can take low's share as the remainder.
            highCount = _mm_add_epi64 (highCount, _mm_castpd_si128 (_mm_andnot_pd (midLeadsNow, highOverLow)));
        }
        alignas (16) double lanes[2];
        const auto fold = [&lanes] (__m128d v, bool smallestOf) {
            _mm_store_pd (lanes, v);
            return smallestOf ? std::min (lanes[0], lanes[1]) : std::max (lanes[0], lanes[1]);
        };
        stats.largest = fold (largest, false);
        stats.smallest = fold (smallest, true);
        stats.level400 = fold (level400, false);
        stats.level[0] = fold (lowLevel, false);
        stats.level[1] = fold (midLevel, false);
        stats.level[2] = fold (highLevel, false);
        alignas (16) std::int64_t counts[2];
        _mm_store_si128 ((__m128i*) counts, midCount);
        stats.midLeads = -(counts[0] + counts[1]);
        _mm_store_si128 ((__m128i*) counts, highCount);
        stats.highLeads = -(counts[0] + counts[1]);
    }
#endif
    // Takes the odd sample the pairs leave over (one of 45), or the whole item where SSE2 is
    // missing, and adds to what the lanes found.
    for (; i < end; ++i)
    {
        const auto x = samples[i];
        stats.largest = std::max (stats.largest, x);
        stats.smallest = std::min (stats.smallest, x);
        stats.level400 = std::max (stats.level400, std::fabs (level400Band[i]));
        const double l = low[i], m = mid[i], h = high[i];
        stats.level[0] = std::max (stats.level[0], std::fabs (l));
        stats.level[1] = std::max (stats.level[1], std::fabs (m));
        stats.level[2] = std::max (stats.level[2], std::fabs (h));
        // The signed values are compared, not the magnitudes used for the levels: low -0.5, mid
        // -0.1 and high -0.2 count for mid. The rule must match the SSE2 loop, or the odd sample
        // would be counted differently.
        const bool highOverLow = h > l;
        const bool midLeadsNow = m > (highOverLow ? h : l);
        stats.midLeads += midLeadsNow ? 1 : 0;
        stats.highLeads += (! midLeadsNow && highOverLow) ? 1 : 0;
    }
    return stats;
}

} // namespace

void WholeWaveAnalyzer::splitBands (BandPassFilter (&sections)[9], const double* input, double* low, double* mid,
                                    double* high, double* level, std::int32_t n) noexcept
{
#if DJ_SECTION_LANES
    // The lanes version uses AVX registers, which a processor may lack, so this is decided at run
    // time.
    if (balib::sectionLanesAvailable())
        return filterBandsInLanes (sections, input, low, mid, high, level, n);
#endif
    filterBandsOneByOne (sections, input, low, mid, high, level, n);
}

void WholeWaveAnalyzer::setup (std::int64_t analysisRate, std::int64_t frames)
{
    rate = analysisRate;
    totalFrames = frames;
    // Milliseconds rounded up, so a started one counts: 44101 frames at 44100 give 1001.
    durationMs = (rate + frames * 1000 - 1) / rate;
    // The smallest stretch that is whole in both frames and milliseconds: 441 frames for 10 ms at
    // 44100, 48 frames for 1 ms at 48000. Item borders repeat from group to group and so do not
    // drift.
    const auto g = std::gcd (rate, (std::int64_t) 1000);
    msPerGroup = 1000 / g;
    framesPerGroup = rate / g;
    // A whole number of groups (200 at 44100), so full blocks need no padding and a padded last
    // block still fits the buffers.
    block = 2 * rate;
    // Items to hold for at least one more column: its own, rounded up, plus 12 before and 12 after
    // for the low band. A track of 180000 ms needs 150 + 24 = 174.
    need = ceilDiv (durationMs, kColumns) + 24;
    framesConsumed = framesBuffered = 0;
    for (auto* buffer : { &input, &scratch, &lowBand, &midBand, &highBand })
        buffer->assign ((std::size_t) block, 0.0);

    const auto fs = (double) rate;
    for (auto& s : sections)
        s = BandPassFilter {};
    // Each band edge is two equal sections in series, which doubles the slope. The order must
    // match the chains in splitBands.
    sections[0].designLowPass (kTwoPi200Hz, fs, balib::kButterworthAlpha);
    sections[1].designLowPass (kTwoPi200Hz, fs, balib::kButterworthAlpha);
    sections[2].designHighPass (kTwoPi200Hz, fs, balib::kButterworthAlpha);
    sections[3].designHighPass (kTwoPi200Hz, fs, balib::kButterworthAlpha);
    sections[4].designLowPass (kTwoPi2000Hz, fs, balib::kButterworthAlpha);
    sections[5].designLowPass (kTwoPi2000Hz, fs, balib::kButterworthAlpha);
    sections[6].designHighPass (kTwoPi2000Hz, fs, balib::kButterworthAlpha);
    sections[7].designHighPass (kTwoPi2000Hz, fs, balib::kButterworthAlpha);
    sections[8].designLowPass (kTwoPi400Hz, fs, balib::kButterworthAlpha);

    // Silent items with indices -12 to -1 stand before the track, so the first columns have
    // something to look back on.
    firstItemIndex = -kLead;
    items.assign ((std::size_t) kLead, Item {});
    columnsMade = 0;
    columnValues.assign (kColumns, Column {});
    lastSentProgress = 0;
}

void WholeWaveAnalyzer::append (const double* mono, std::int64_t n)
{
    while (n > 0)
    {
        // Not while samples are gathered: those come earlier in the track and must reach the
        // filters first.
        if (framesBuffered == 0 && n >= block)
        {
            framesConsumed += block;
            processBlock (mono, block);
            mono += block;
            n -= block;
            continue;
        }
        const auto take = std::min (n, block - framesBuffered);
        std::copy (mono, mono + take, input.begin() + framesBuffered);
        framesBuffered += take;
        mono += take;
        n -= take;
        if (framesBuffered == block)
        {
            framesConsumed += block;
            framesBuffered = 0;
            processBlock (input.data(), block);
        }
    }
    // A part block waits for the track's end, because processBlock pads it with silence that would
    // otherwise land in the middle of the track and in the filter state.
    if (framesBuffered > 0 && isComplete())
    {
        const auto rest = framesBuffered;
        framesConsumed += rest;
        framesBuffered = 0;
        processBlock (input.data(), rest);
    }
    // The count includes the look-ahead, so no column is made before the items it reads exist.
    while ((std::int64_t) items.size() >= need && columnsMade < kColumns)
        emitColumns (need);
    if (isComplete())
        while (columnsMade < kColumns)
            emitColumns ((std::int64_t) items.size());
}

std::int64_t WholeWaveAnalyzer::processBlock (const double* samples, std::int64_t n)
{
    // A final part of 500 samples at 44100 makes 2 groups: 882 samples after padding, and 20
    // items.
    const auto groups = ceilDiv (n, framesPerGroup);
    const auto itemCount = groups * msPerGroup;
    const auto m = groups * framesPerGroup;
    if (m > n)
    {
        // The last, partial group of the track: filled up with silence.
        if (samples != input.data())
            std::copy (samples, samples + n, input.begin());
        std::fill (input.begin() + n, input.begin() + m, 0.0);
        samples = input.data();
    }

    splitBands (sections, samples, lowBand.data(), midBand.data(), highBand.data(), scratch.data(), (std::int32_t) m);

    for (std::int64_t t = 0; t < itemCount; ++t)
    {
        // Borders are rounded up, so 441 samples over 10 items split into 45 for the first and 44
        // for each other, none skipped or taken twice. A group has more samples than milliseconds,
        // so no item is empty and the division by frames below is never by 0.
        const auto begin = ceilDiv (framesPerGroup * t, msPerGroup);
        const auto end = ceilDiv (framesPerGroup * (t + 1), msPerGroup);
        const auto stats = itemStats (samples, scratch.data(), lowBand.data(), midBand.data(), highBand.data(),
                                      begin, end);
        const double largest = stats.largest, smallest = stats.smallest, level400 = stats.level400;
        const double* level = stats.level;
        // The counts as the sums of 1.0 per sample they stand for (exact).
        const double dominated[3] = { (double) (end - begin - stats.midLeads - stats.highLeads),
                                      (double) stats.midLeads, (double) stats.highLeads };
        const auto frames = (double) (end - begin);
        Item item {};
        item[0] = toSixteenBit (largest);
        item[1] = toSixteenBit (smallest);
        item[2] = levelToSixteenBit (level400, 1.0);
        for (int b = 0; b < 3; ++b)
            item[(std::size_t) (3 + b)] = levelToSixteenBit (level[b], dominated[b] / frames);
        items.push_back (item);
    }
    return itemCount;
}

// An index outside the held items reads as zeros.
WholeWaveAnalyzer::Item WholeWaveAnalyzer::itemAt (std::int64_t index) const noexcept
{
    const auto position = index - firstItemIndex;
    if (position < 0 || position >= (std::int64_t) items.size())
        return Item {};
    return items[(std::size_t) position];
}

// Column c takes the items m with durationMs * c <= m * kColumns < durationMs * (c + 1), tracked
// in integers so that no rounding error builds up; a column with no item of its own repeats the
// one before.
std::int64_t WholeWaveAnalyzer::emitColumns (std::int64_t count)
{
    // At the end of the track, silent items stand in for the look-ahead of the last columns.
    if (isComplete() && count < need)
        items.insert (items.end(), (std::size_t) (need - count), Item {});

    const auto firstColumn = columnsMade;
    auto col = columnsMade;
    if (col >= kColumns || durationMs <= 0)
        return 0;
    auto m = ceilDiv (durationMs * col, kColumns);
    auto acc = m * kColumns - durationMs * col;
    // The columns that need - 24 items complete, the other 24 being look-around. At 180000 ms and
    // acc 0 that is 150 * 1200 / 180000 = 1 per call.
    const auto target = col + std::min<std::int64_t> (kColumns - col, (acc + (need - 24) * kColumns) / durationMs);

    Column running { kLowest, kHighest, 0.0f, 0.0f, 0.0f, 0.0f };
    bool firstItem = true;
    while (col < target)
    {
        const auto item = itemAt (m);
        running[0] = std::max (running[0], (float) item[0]);
        running[1] = std::min (running[1], (float) item[1]);
        running[2] = std::max (running[2], (float) item[2]);
        for (int b = 0; b < 3; ++b)
        {
            auto& value = running[(std::size_t) (3 + b)];
            // The whole window is read for the column's first item; after that it moves on by one
            // item, and its newest is the sole value not yet in the running maximum.
            if (firstItem)
                for (auto j = m - kLookBack[b]; j < m + kLookAhead[b]; ++j)
                    value = std::max (value, (float) itemAt (j)[(std::size_t) (3 + b)]);
            else
                value = std::max (value, (float) itemAt (m + kLookAhead[b] - 1)[(std::size_t) (3 + b)]);
        }
        firstItem = false;
        columnValues[(std::size_t) col] = running;

        acc += kColumns;
        // From here the next item belongs to a later column. For a track of 600 ms, the first item
        // brings acc to 1200 and fills columns 0 and 1.
        if (acc >= durationMs)
        {
            ++col;
            acc -= durationMs;
            // A track shorter than 1.2 s: one item fills several columns.
            while (acc >= durationMs && col < kColumns)
            {
                columnValues[(std::size_t) col] = running;
                ++col;
                acc -= durationMs;
            }
            running = { kLowest, kHighest, 0.0f, 0.0f, 0.0f, 0.0f };
            firstItem = true;
        }
        ++m;
    }
    columnsMade = col;

    // Keeps kLead items before the next column's first one. After column 0 of a 180000 ms track,
    // keepFrom is 150 - 12 = 138 and 138 + 12 = 150 items go. firstItemIndex must move with the
    // erase, or itemAt would return the wrong items.
    const auto keepFrom = ceilDiv (durationMs * std::min<std::int64_t> (col, kColumns), kColumns) - kLead;
    const auto drop = std::clamp<std::int64_t> (keepFrom - firstItemIndex, 0, (std::int64_t) items.size());
    items.erase (items.begin(), items.begin() + drop);
    firstItemIndex += drop;
    return col - firstColumn;
}

void WholeWaveAnalyzer::toBytes (db::sWholeWaveInfo* out) const noexcept
{
    // Truncation is towards zero, so 255 and -255 both give 0, and 32767 gives 127.
    auto toByte = [] (float v) { return (std::int8_t) std::clamp (std::trunc (v / 256.0f), -128.0f, 127.0f); };
    for (std::int64_t c = 0; c < kColumns; ++c)
    {
        db::sWholeWaveInfo info {};
        if (c < columnsMade)
        {
            const auto& v = columnValues[(std::size_t) c];
            info.maximum = toByte (v[0]);
            info.minimum = toByte (v[1]);
            info.colourMaximum = toByte (v[2]);
            info.low = toByte (v[3]);
            info.mid = toByte (v[4]);
            info.high = toByte (v[5]);
        }
        out[c] = info;
    }
}

} // namespace analyzer
