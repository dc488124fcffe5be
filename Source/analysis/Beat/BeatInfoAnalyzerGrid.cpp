// Grid fitting, beat placement and finishing of BeatInfoAnalyzer::analyze.

#include "BeatInfoAnalyzer.h"
#include "BeatInfoAnalyzerContext.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// 2 ms at 48000 Hz. A level-0 search over four beats of 24000 samples thus tries up to 1000
// offsets.
constexpr std::int32_t kOffsetStep = 96; // samples between tried grid offsets

// The last candidate at or before `position`; -1 when none.
std::int32_t lastAtOrBefore (const std::vector<BeatInfoEntry>& list, std::int64_t position)
{
    // The list must be ascending. Among equal positions the last one is returned, and a position
    // before the first entry gives -1.
    const auto it = std::upper_bound (list.begin(), list.end(), position,
                                      [] (std::int64_t p, const BeatInfoEntry& e) { return p < e.position; });
    return (std::int32_t) (it - list.begin()) - 1;
}

// A search bound derived from the candidate before the last one at or before
// `position`, moved by `e` samples.
std::int64_t searchBound (const std::vector<BeatInfoEntry>& list, std::int64_t position, std::int64_t e)
{
    if (list.empty())
        return 0;
    // With candidates at 1000, 25000 and 49000, position 49000 and e = 3000, the last one at or
    // before is index 2, so the bound is 25000 + 3000 = 28000. Without a candidate before it, the
    // bound falls e samples ahead of the first entry.
    const std::int32_t c = lastAtOrBefore (list, position);
    if (c >= 1)
        return (std::int64_t) list[(std::size_t) c - 1].position + e;
    return (std::int64_t) list.front().position - e;
}

// a / b with IEEE infinities for a zero divisor, without relying on the
// compiler's treatment of a floating-point division by zero.
double ratio (double a, double b)
{
    if (b != 0.0)
        return a / b;
    if (a > 0.0)
        return std::numeric_limits<double>::infinity();
    if (a < 0.0)
        return -std::numeric_limits<double>::infinity();
    // 0 / 0 gives NaN, for which the comparisons in repairGaps are false, so such a case falls
    // through to a later branch.
    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace

std::int32_t BeatInfoAnalyzer::gridTolerance (double period, std::int32_t sampleRate)
{
    // At 48000 Hz the floor is 2400 samples. A beat of 24000 samples gives 3000; below 19200
    // samples per beat the floor takes over.
    return (std::int32_t) std::max (std::floor (period / 8.0), std::floor (sampleRate / 20.0));
}

std::int32_t BeatInfoAnalyzer::findNearestBeat (const std::vector<BeatInfoEntry>& list, std::int32_t target,
                                                std::int32_t tolerance, std::int32_t& index)
{
    if (list.empty())
        return -1;
    // Of the candidates at or before the target only the last can be nearest, so the scan starts
    // there.
    std::int32_t from = lastAtOrBefore (list, target);
    if (from < 0)
        from = 0;
    // Added in 64 bits, so a target near the integer limit does not wrap.
    const std::int32_t to = lastAtOrBefore (list, (std::int64_t) target + tolerance);
    index = -1;
    if (to < 0)
        return -1;

    std::int32_t best = -1;
    std::int64_t bestDistance = 0;
    for (std::int32_t i = from; i <= to; ++i)
    {
        const std::int64_t position = list[(std::size_t) i].position;
        const std::int64_t distance = std::llabs (position - target);
        if (distance > tolerance)
            continue;
        // Strictly nearer, so at equal distance the earlier candidate wins. For target 10000 and
        // tolerance 3000, candidates at 7500 and 12000 give 12000.
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
        // Positions ascend, so candidates after the first one past the target can only be farther
        // away.
        if (position > target)
            break;
    }
    if (best < 0)
        return -1;
    index = best;
    return list[(std::size_t) best].position;
}

// Tries the section's interval and changes of 1 and 2 ms, each with grid points every 4, 2 and 1
// beats and a range of start offsets. The grid whose points lie closest to candidates wins, and
// the section takes over its start, interval, snap step and beat count. Sections are fitted in
// order, and the search range of a later one uses the already moved position of the one before.
void BeatInfoAnalyzer::fitGrid (Context& c)
{
    const auto& cand = c.candidates;
    static constexpr double kDeltas[] = { 0.0, 1.0, -1.0, 2.0, -2.0 };
    static constexpr double kLevels[] = { 4.0, 2.0, 1.0 };

    for (std::size_t k = 0; k < c.sections.size(); ++k)
    {
        auto& section = c.sections[k];
        const double interval = section.intervalMs;
        const std::int64_t p = section.position;
        const bool last = k + 1 == c.sections.size();

        double best = 0.0;
        bool found = false;
        double bestPosition = 0.0, bestInterval = interval;
        std::int32_t bestCount = 0, bestSnap = 0;

        for (const double delta : kDeltas)
        {
            const double period = (interval + delta) * c.samplesPerMs;
            if (! (period > 0.0))
                continue;
            const auto tolerance = gridTolerance (period, sampleRate);
            const auto e = (std::int64_t) std::floor (period / 8.0);

            std::int64_t a = 0;
            if (k > 0)
            {
                // The range may reach back before the section, but not past the start of the
                // previous one or below sample 0.
                a = searchBound (cand, p, e);
                // That earlier start may have been moved by its own fit; the min keeps the lower
                // limit at or below the upper one, as std::clamp requires.
                a = std::clamp (a, std::min ((std::int64_t) c.sections[k - 1].position, p), p);
                a = std::max<std::int64_t> (a, 0);
            }
            std::int64_t z = c.trackLength;
            if (! last)
            {
                const std::int64_t q = c.sections[k + 1].position;
                z = searchBound (cand, q, e);
                // Ordered for the same reason, as p and q need not be in sequence here.
                z = std::clamp (z, std::min (p, q), std::max (p, q));
                z = std::max<std::int64_t> (z, 0);
            }

            bool accepted = false;
            for (std::size_t level = 0; level < 3 && ! accepted; ++level)
            {
                const double beats = kLevels[level];
                // Halving the step doubles the number of grid points and so the score within
                // reach; the best so far is doubled to stay comparable.
                if (level > 0)
                    best *= 2.0;
                const double step = beats * period;
                // Offsets beyond one full step would repeat the same grid points, so the search
                // ends there, or at z if that comes first.
                const double offsetEnd = std::min ((double) a + beats * period, (double) z);
                for (double o = (double) a; o < offsetEnd; o += kOffsetStep)
                {
                    double score = 0.0;
                    std::int64_t firstHit = -1;
                    for (double g = o; g < (double) z; g += step)
                    {
                        const auto target = (std::int32_t) g;
                        std::int32_t index = -1;
                        const std::int32_t hit = findNearestBeat (cand, target, tolerance, index);
                        if (hit < 0)
                            continue;
                        // A hit is worth more the closer it is: 3000 for an exact one at tolerance
                        // 3000, 0 at the edge. Points without a candidate add nothing and cost
                        // nothing.
                        score += tolerance - std::llabs ((std::int64_t) hit - target);
                        // The grid continues from the candidate that was hit, so small tempo
                        // errors do not add up along the section.
                        g = hit;
                        if (firstHit < 0)
                            firstHit = hit;
                    }
                    // best is never negative, so a higher score needs at least one hit and
                    // firstHit is set. On a tie the earlier try stays, which favours the unchanged
                    // interval and the wider step.
                    if (score > best)
                    {
                        best = score;
                        // Moves the start back by the whole beats that fit between a and the first
                        // hit. With a = 0, a hit at 100000 and a period of 24000, that is 4 beats:
                        // position 4000, count 4. placeBeats steps the same count forward again.
                        const double beatsBefore = std::trunc ((double) (firstHit - a) / period);
                        bestPosition = (double) firstHit - period * beatsBefore;
                        bestCount = (std::int32_t) beatsBefore;
                        // In quarter beats, the step unit of placeBeats: 16, 8 or 4.
                        bestSnap = (std::int32_t) (4 * beats);
                        bestInterval = interval + delta;
                        found = true;
                    }
                }
                // Only the unchanged interval can end the search early; the changed ones go
                // through all three levels.
                if (delta == 0.0 && found)
                {
                    // h is half the score of a grid that hits a candidate exactly on each beat.
                    // For a span of 960000, period 24000 and tolerance 3000 it is 60000. At level
                    // 0 only one beat in four is tested, so the score is scaled by 4 and must
                    // exceed 15000 before scaling.
                    const double h = (double) ((z - a) / 2) * tolerance / period;
                    const double scaled = level == 0 ? 4.0 * best : level == 1 ? 2.0 * best : best;
                    accepted = scaled > h;
                }
            }
            if (accepted)
                break;
            // Takes back the two doublings above, so the next interval starts again on the scale
            // of level 0.
            best /= 4.0;
        }

        if (found)
        {
            section.position = (std::int32_t) bestPosition;
            section.intervalMs = (float) bestInterval;
            section.code = bestSnap;
            section.band = bestCount;
        }
    }
}

// Walks through each section in quarter beats, snapping to candidates, and measures the period
// over a sliding window of beats. A full window yields four output beats at the measured period,
// then the window moves on by four beats. Output beats are evenly spaced within a block and follow
// the candidates only through that period.
void BeatInfoAnalyzer::placeBeats (Context& c)
{
    const auto& cand = c.candidates;
    const std::int32_t lookBehind = std::max (c.lookBehind, 0);
    // With lookBehind and lookAhead at 4 the window is 12 beats and the memory has 49 entries: the
    // anchor and 48 quarter beats.
    const std::int32_t window = lookBehind + std::max (c.lookAhead, 0) + 4;
    const std::int32_t memorySize = 4 * window + 1;
    // Band of the candidate found at each quarter beat after the anchor, entry 0 being the anchor
    // itself; -1 where none was found.
    std::vector<std::int32_t> memory ((std::size_t) memorySize, -1);
    const double s = c.samplesPerMs;
    // Kept from section to section: a later section starts with the last measured period until it
    // has its own.
    double period = 0.0;

    // Must run right after a beat is appended, as it records the index of the last one. The first
    // banded beat sets firstBanded; later ones move lastBanded, except anchors.
    auto noteBanded = [&c] (std::int32_t band, bool anchor)
    {
        if (band < 0 || band > 5)
            return;
        const auto index = (std::int32_t) c.beats.size() - 1;
        if (c.firstBanded < 0)
            c.firstBanded = index;
        else if (! anchor)
            c.lastBanded = index;
    };

    for (std::size_t k = 0; k < c.sections.size(); ++k)
    {
        const auto& section = c.sections[k];
        const double end = k + 1 < c.sections.size() ? (double) c.sections[k + 1].position : (double) c.trackLength;
        // Last beat of the sections before; the first block of this section may not reach back
        // beyond it.
        const double lastWritten0 = c.beats.empty() ? 0.0 : (double) c.beats.back().position;
        const double beatPeriod = section.intervalMs * s;
        if (! (beatPeriod > 0.0))
            continue;
        // At least 1, because the step count is taken modulo snap.
        const std::int32_t snap = std::max (section.code, 1);
        const std::int32_t beatCount = std::max (section.band, 0);
        if (period == 0.0)
            period = beatPeriod;

        double p = section.position;
        // Undoes the shift back by whole beats in fitGrid, so the walk starts near the first hit.
        for (std::int32_t i = 0; i < beatCount && p < end; ++i)
            p += beatPeriod;
        const auto tolerance = gridTolerance (beatPeriod, sampleRate);

        std::fill (memory.begin(), memory.end(), -1);
        double anchor;
        {
            std::int32_t index = -1;
            const std::int32_t hit = findNearestBeat (cand, (std::int32_t) p, tolerance, index);
            if (hit >= 0 && index >= 0)
            {
                p = hit;
                memory[0] = cand[(std::size_t) index].band;
                // The anchor carries the band offset, while p stays at the candidate's own
                // position, since further searches compare with such positions. Band 0 at 48000 Hz
                // puts the anchor 1440 samples before p.
                anchor = p + beatinfo::bandOffsetMs (memory[0]) * s;
            }
            else
            {
                anchor = p + beatinfo::kUnknownBandOffsetMs * s;
            }
        }
        if (k == 0)
            c.barReference = anchor;
        if (p >= end)
            continue;

        double interval = period * 1000.0 / sampleRate;
        double lastPosition = 0.0; // exact position of the last written beat
        bool firstBlockWritten = false;
        bool lookBehindWritten = false;

        auto write = [&] (double position, std::int32_t band, bool anchored)
        {
            BeatInfoEntry beat;
            beat.position = (std::int32_t) position;
            beat.intervalMs = (float) interval;
            beat.band = band;
            beat.anchored = anchored ? 1 : 0;
            c.beats.push_back (beat);
            // Kept unrounded: the stored position is cut to an integer, and stepping on from that
            // would lose a fraction with each beat.
            lastPosition = position;
            noteBanded (band, anchored);
        };
        // A band is reported only for entries on a snap step, the ones where a candidate was
        // looked for.
        auto tag = [&] (std::int32_t entry)
        { return entry >= 0 && entry < memorySize && entry % snap == 0 ? memory[(std::size_t) entry] : -1; };

        auto writeFirstBlock = [&]
        {
            // Fills the beats before the anchor backwards in time order. With anchor 100000,
            // period 24000 and beatCount 4, j = 5 gives -20000 and is skipped; the beats are 4000,
            // 28000, 52000 and 76000, then the anchor.
            for (std::int32_t j = beatCount + 1; j >= 1; --j)
            {
                const double position = anchor - j * period;
                if (position >= lastWritten0)
                    write (position, -1, false);
            }
            write (anchor, memory[0], true);
            firstBlockWritten = true;
        };
        auto writeLookBehind = [&]
        {
            // These beats are written once per section. Later blocks start after them, as the
            // anchor trails the last written beat by lookBehind beats.
            for (std::int32_t m = 1; m <= lookBehind; ++m)
            {
                const double position = anchor + m * period;
                if (position >= end)
                    break;
                write (position, tag (4 * m), false);
            }
            lookBehindWritten = true;
        };
        // Average beat length from the anchor to the entry r, with the band offset applied at both
        // ends so that the two times compare.
        auto windowPeriod = [&] (std::int32_t r, double beats)
        { return (p + beatinfo::bandOffsetMs (memory[(std::size_t) r]) * s - anchor) / beats; };

        std::int32_t r = 0;
        bool finished = false;
        while (! finished)
        {
            r += 1;
            // The walk advances by the section's fitted period, not the measured one, and a hit
            // resets it to the candidate.
            p += beatPeriod / 4.0;
            memory[(std::size_t) r] = -1;
            if (r % snap == 0)
            {
                std::int32_t index = -1;
                const std::int32_t hit = findNearestBeat (cand, (std::int32_t) p, tolerance, index);
                if (hit >= 0 && index >= 0)
                {
                    p = hit;
                    memory[(std::size_t) r] = cand[(std::size_t) index].band;
                }
            }
            // Between whole beats there is only the search; periods and output are handled on
            // whole beats.
            if (r % 4 != 0)
                continue;
            beatinfo::yieldProcessor();

            // The window is full: the period is its length divided by its number of beats, and it
            // holds for the next four beats.
            if (r == 4 * window)
            {
                period = windowPeriod (r, window);
                interval = period * 1000.0 / sampleRate;
                if (! firstBlockWritten)
                    writeFirstBlock();
                if (! lookBehindWritten && lookBehind >= 1)
                    writeLookBehind();
                // Set even when lookBehind is 0, so the end of the section does not come back to
                // this block.
                lookBehindWritten = true;
                // The beat written last was given the old period, but the gap after it is of the
                // new one.
                if (! c.beats.empty())
                    c.beats.back().intervalMs = (float) interval;
                for (std::int32_t m = 1; m <= 4; ++m)
                {
                    const double position = lastPosition + period;
                    if (position >= end)
                        break;
                    write (position, tag (4 * lookBehind + 4 * m), false);
                }
                // After four new beats this is the beat four after the old anchor, with lookBehind
                // beats written beyond it.
                const auto anchorIndex = (std::int32_t) c.beats.size() - lookBehind - 1;
                if (anchorIndex >= 0)
                    anchor = c.beats[(std::size_t) anchorIndex].position;
                // Step count and memory go back by the same 16 quarter beats. As 16 is a multiple
                // of the snap steps 4, 8 and 16, the searches stay on the same beats.
                r -= 16;
                // With lookBehind 4 and window 12, entries 32 to 48 move to 16 to 32. Lower
                // entries belong to beats already written and are not needed again.
                for (std::int32_t x = 4 * lookBehind + 16; x <= 4 * window; ++x)
                    memory[(std::size_t) (x - 16)] = memory[(std::size_t) x];
            }

            if (p >= end)
            {
                // r is 0 here when the window is only four beats long and has just been written;
                // then no measured beats are left over.
                if (r % (4 * window) != 0 && r >= 4)
                {
                    // The section ended before a window was full, so the period comes from the r /
                    // 4 beats walked so far.
                    if (! firstBlockWritten)
                    {
                        period = windowPeriod (r, r / 4.0);
                        interval = period * 1000.0 / sampleRate;
                        writeFirstBlock();
                    }
                    if (! lookBehindWritten)
                    {
                        period = windowPeriod (r, r / 4.0);
                        interval = period * 1000.0 / sampleRate;
                        writeLookBehind();
                    }
                    // Writes the beats that were walked but not yet output: at r = 32 and
                    // lookBehind 4, beats 5 to 8 after the anchor, with their bands.
                    for (std::int32_t m = 1; m <= r / 4 - lookBehind; ++m)
                    {
                        const double position = lastPosition + period;
                        if (position >= end)
                            break;
                        write (position, tag (4 * lookBehind + 4 * m), false);
                    }
                }
                // From the last measured beat to the section's end the period simply runs on,
                // without bands.
                if (! c.beats.empty() && period > 0.0)
                    for (double position = lastPosition + period; position < end; position += period)
                        write (position, -1, false);
                finished = true;
            }
        }
    }
    c.lastPeriod = period;
    // No beat follows the last one to correct its interval, so it gets the final period here.
    if (! c.beats.empty() && s > 0.0)
        c.beats.back().intervalMs = (float) (period / s);

    logEntries ("[ アジャスト後区間情報 ]\r\n", c.sections);
    logEntries ("[ 区間をBPM値で分割したデータ ]\r\n", c.beats);
}

// Looks at four neighbouring beats y, a, z and w, and compares the middle gap with the two outer
// ones. y and w stay fixed; a and z are moved, and one beat may be added or removed between them.
// The list changes in place, so the next step already sees the repaired positions. Fewer than four
// beats are left alone.
void BeatInfoAnalyzer::repairGaps (std::vector<BeatInfoEntry>& beats)
{
    for (std::size_t i = 0; i + 3 < beats.size(); ++i)
    {
        const double y = beats[i].position, a = beats[i + 1].position;
        const double z = beats[i + 2].position, w = beats[i + 3].position;
        const double g1 = a - y, g2 = z - a, g3 = w - z;
        const double big = std::max (g1, g3), small = std::min (g1, g3);
        const double span = w - y;
        auto setA = [&] (double v) { beats[i + 1].position = (std::int32_t) v; };
        auto setZ = [&] (double v) { beats[i + 2].position = (std::int32_t) v; };
        auto insertAfterZ = [&] (double v)
        {
            BeatInfoEntry extra = beats[i + 2];
            extra.position = (std::int32_t) v;
            beats.insert (beats.begin() + (std::ptrdiff_t) (i + 3), extra);
        };
        auto eraseZ = [&] { beats.erase (beats.begin() + (std::ptrdiff_t) (i + 2)); };

        // Middle gap more than 10 % longer than both neighbours: a beat is late or missing.
        if (ratio (g2, big) > 1.1)
        {
            // Gaps 100, 120, 90 become 100, 100, 110. When both outer gaps are equal the ratio is
            // infinite and this case is passed over.
            if (big == g1 && ratio (g2 - big, big - small) < 4.0)
                setZ (a + big);
            else if (small == g1 && 3.0 * big + g2 > 5.0 * small)
            {
                setZ (a + small);
                if (a + small + 2.0 * small < w)
                    insertAfterZ (a + 2.0 * small);
            }
            else if (ratio (g1 + g2 + g3, big) >= 3.3)
            {
                setA (y + span / 4.0);
                setZ (y + span / 2.0);
                insertAfterZ (y + 3.0 * span / 4.0);
            }
            else
            {
                setA (y + span / 3.0);
                setZ (y + 2.0 * span / 3.0);
            }
        }
        else if (ratio (g2, small) < 0.9)
        {
            // Gaps 100, 80, 120 become three gaps of 100.
            if (small == g1 && ratio (small - g2, big - small) < 4.0)
                setZ (a + small);
            else if (big == g1 && 4.0 * small + g2 < 4.0 * big)
            {
                if (a + big < w)
                    setZ (a + big);
                else
                    eraseZ();
            }
            else if (ratio (g1 + g2 + g3, small) > 2.7)
            {
                setA (y + span / 3.0);
                setZ (y + 2.0 * span / 3.0);
            }
            else
            {
                setA ((std::int64_t) (y + w) / 2);
                eraseZ();
            }
        }
    }
}

std::vector<BeatInfoEntry> BeatInfoAnalyzer::regularGrid (const std::vector<BeatInfoEntry>& beats,
                                                         std::int32_t firstBanded, std::int32_t lastBanded,
                                                         std::int32_t trackLength, double fallbackPeriod,
                                                         double samplesPerMs)
{
    std::vector<BeatInfoEntry> grid;
    if (beats.empty())
        return grid;
    const std::int32_t last = (std::int32_t) beats.size() - 1;
    // An index outside the list falls back to its first or last beat.
    const std::int32_t f = firstBanded >= 0 && firstBanded <= last ? firstBanded : 0;
    const std::int32_t l = lastBanded >= 0 && lastBanded <= last ? lastBanded : last;
    const double firstPosition = beats[(std::size_t) f].position;
    const double lastPosition = beats[(std::size_t) l].position;

    // Two distinct anchors give the period; with one (or none) the section's
    // own interval runs through the first banded beat.
    double period = fallbackPeriod;
    std::int32_t between = 0;
    if (l > f && lastPosition > firstPosition)
    {
        between = l - f;
        // The number of beats between the anchors is trusted and their distance shared out evenly:
        // 40 beats from 50000 to 1010000 give 24000 samples.
        period = (lastPosition - firstPosition) / between;
    }
    // Stops before the divisions below; the negated comparisons refuse NaN as well.
    if (! (period > 0.0) || ! std::isfinite (period) || ! (samplesPerMs > 0.0))
        return grid;

    const auto interval = (float) (period / samplesPerMs);
    // Whole beats that fit before the first anchor: 50000 / 24000 gives 2, so the grid starts at
    // 2000.
    const auto before = (std::int64_t) (std::max (firstPosition, 0.0) / period);
    const double end = firstPosition + between * period;
    // Whole beats that fit after the last anchor: with a track of 1100000 samples and an end of
    // 1010000 that is 3.
    const auto after = (std::int64_t) std::max (0.0, ((double) trackLength - end) / period);
    grid.reserve ((std::size_t) (before + between + after + 1));
    for (std::int64_t k = -before; k <= between + after; ++k)
    {
        BeatInfoEntry beat;
        // Computed from the first anchor for each k instead of adding up, so rounding does not
        // grow along the track.
        beat.position = (std::int32_t) (firstPosition + (double) k * period);
        beat.intervalMs = interval;
        beat.band = -1;
        if (k == 0)
        {
            beat.anchored = 1;
            beat.band = beats[(std::size_t) f].band;
        }
        // Without a second anchor, between is 0 and the band set for k = 0 must stand.
        if (k == between && between > 0)
            beat.band = beats[(std::size_t) l].band;
        grid.push_back (beat);
    }
    return grid;
}

float BeatInfoAnalyzer::finish (Context& c, std::vector<BeatInfoEntry>& output, float representativeBpm)
{
    float result = representativeBpm;
    auto& beats = c.beats;

    if (c.flags != 0)
    {
        repairGaps (beats);
    }
    else
    {
        // Must be read before regularGrid replaces the list, because firstBanded is an index into
        // the beats of placeBeats. The bar reference of that method is dropped in this mode.
        c.barReference = c.firstBanded >= 0 && c.firstBanded < (std::int32_t) beats.size()
                             ? beats[(std::size_t) c.firstBanded].position
                             : 0.0;
        if (beats.empty())
        {
            result = 0.0f;
        }
        else
        {
            const double fallback = c.sections.empty() ? 0.0 : c.sections.front().intervalMs * c.samplesPerMs;
            beats = regularGrid (beats, c.firstBanded, c.lastBanded, c.trackLength, fallback, c.samplesPerMs);
            // The tempo returned is that of the grid, not the histogram value passed in.
            result = beats.empty() ? 0.0f : 60000.0f / beats.front().intervalMs;
        }
    }

    if (! beats.empty())
    {
        std::int32_t a = 0;
        // Finds the last beat at or before the bar reference; if there is none, beat 0 is used.
        for (std::int32_t i = 0; i < (std::int32_t) beats.size() && beats[(std::size_t) i].position <= c.barReference; ++i)
            a = i;
        for (std::int32_t k = 0; k < (std::int32_t) beats.size(); ++k)
            beats[(std::size_t) k].code = ((4 - a % 4) + k) % 4 + 1;
    }
    // Only after the numbering, so that dropping beats at the front does not shift the bar. A beat
    // exactly at trackLength stays.
    beats.erase (std::remove_if (beats.begin(), beats.end(),
                                 [&c] (const BeatInfoEntry& b) { return b.position < 0 || b.position > c.trackLength; }),
                 beats.end());

    if (logFile != nullptr)
    {
        logEntries ("[ 位置補正後のデータ ]\r\n", beats);
        logLine ("[ バンド毎の件数 ]\r\n");
        for (std::int32_t band = 0; band < 6; ++band)
            std::fprintf (logFile, "band%d : %d\r\n", band,
                          (int) std::count_if (beats.begin(), beats.end(), [band] (const BeatInfoEntry& b) { return b.band == band; }));
        logLine ("\r\n\r\n");
        logLine ("[ バンド毎のオフセット ]\r\n");
        for (std::size_t k = 0; k < c.sections.size(); ++k)
        {
            std::fprintf (logFile, "区間%d\r\n", (int) k);
            for (std::size_t b = 0; b < beatinfo::kBandOffsetMs.size(); ++b)
                std::fprintf (logFile, b == 0 ? "%f" : "\t%f", beatinfo::kBandOffsetMs[b]);
            logLine ("\r\n");
        }
        logLine ("\r\n");
    }

    logEntries ("区間情報\r\n", c.sections);
    logLine ("BeatInfoAnalyzer::analyze() 拍情報の解析終了\r\n");

    // Replaces whatever output held before.
    output = beats;
    return result;
}
