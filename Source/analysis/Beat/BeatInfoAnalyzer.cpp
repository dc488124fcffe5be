/*
 * Cleans raw beat candidates and cuts the track into sections of one tempo, then hands both to the
 * grid half. Tempo is read from two histograms, whole BPM first and then tenths around its peak.
 * With kVariableTempo clear, one tempo is taken for the whole track; with it set, short runs of
 * disagreeing reports, then of candidates, are removed before sections are cut. Both paths fill
 * the sections of one Context, and the steps after that are shared. Candidates must come in
 * ascending position, because the window scans stop at the first one out of reach.
 */
#include "BeatInfoAnalyzer.h"
#include "BeatInfoAnalyzerContext.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Coarse bin b lies at fine bin 10 * b, so 120 BPM is bin 120 here and 1200 in the fine histogram.
// The upper limits in coarseBin and fineBin are ten times these sizes and must change with them.
constexpr std::int32_t kCoarseBins = 400;
constexpr std::int32_t kFineBins = 4000;

using Candidates = std::vector<BeatInfoEntry>;

// The report number sits above the low byte: code 0x0503 is report 5 with 3 peaks.
std::int32_t sectionOf (const BeatInfoEntry& e)
{
    return e.code >> 8;
}

// Histogram over candidates [first, ...) whose position is at most `reach`
// after the first one's; returns the mode bin or -1.
template <typename BinFn>
std::int32_t histogramMode (std::vector<std::int32_t>& counts, const Candidates& list, std::size_t first,
                            std::int64_t reach, BinFn bin, std::int32_t low, std::int32_t high)
{
    // The caller reuses one buffer for many windows, so old counts have to go first.
    std::fill (counts.begin(), counts.end(), 0);
    if (first >= list.size())
        return -1;
    // Summed in 64 bits, so a late position plus a long reach cannot overflow.
    const std::int64_t limit = (std::int64_t) list[first].position + reach;
    for (std::size_t i = first; i < list.size() && list[i].position <= limit; ++i)
    {
        const std::int32_t b = bin (list[i].intervalMs);
        if (b >= 0 && b < (std::int32_t) counts.size())
            counts[(std::size_t) b] += 1;
    }
    std::int32_t mode = -1;
    // low is included and high is not. The strict comparison gives a tie to the lowest bin, which
    // is the slower tempo.
    for (std::int32_t b = std::max (low, 0); b < std::min (high, (std::int32_t) counts.size()); ++b)
        if (counts[(std::size_t) b] > 0 && (mode < 0 || counts[(std::size_t) b] > counts[(std::size_t) mode]))
            mode = b;
    return mode;
}

// Both ends of the range are included, and the candidates that stay keep their order.
void eraseSections (Candidates& list, std::int32_t from, std::int32_t to)
{
    list.erase (std::remove_if (list.begin(), list.end(),
                                [from, to] (const BeatInfoEntry& e)
                                { return sectionOf (e) >= from && sectionOf (e) <= to; }),
                list.end());
}
} // namespace

namespace beatinfo
{
void keepTempoMatches (std::vector<BeatInfoEntry>& candidates, float representative)
{
    // Each candidate is judged against the one before it in the list as it
    // came, kept or not; the kept ones close up in one walk instead of an
    // erase (a move of the whole tail) for each one that goes.
    float previous = 0.0f;
    bool first = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        yieldProcessor();
        const float interval = candidates[i].intervalMs;
        // With a representative of 500 ms, neighbours of 300 and 301 ms split: 300 matches nothing
        // and goes, while 301 matches the 300 before it and stays.
        const bool keep = BeatInfoAnalyzer::tempoMatches (interval, representative)
                       || (! first && BeatInfoAnalyzer::tempoMatches (interval, previous));
        first = false;
        previous = interval;
        if (keep)
            candidates[kept++] = candidates[i];
    }
    candidates.resize (kept);
}

void dropNearDuplicates (std::vector<BeatInfoEntry>& candidates, const std::vector<BeatInfoEntry>& sections,
                         std::int32_t trackLength, std::int32_t sampleRate)
{
    // Peak count by report number, taken from the first candidate of the report whose low byte is
    // not zero; 0 means not known yet.
    std::vector<std::int32_t> peakCounts;
    for (const auto& e : candidates)
    {
        const std::int32_t s = sectionOf (e);
        if (s < 0)
            continue;
        if (s >= (std::int32_t) peakCounts.size())
            peakCounts.resize ((std::size_t) s + 1, 0);
        if (peakCounts[(std::size_t) s] == 0)
            peakCounts[(std::size_t) s] = e.code & 0xff;
    }
    auto peakCount = [&peakCounts] (const BeatInfoEntry& e)
    {
        const std::int32_t s = sectionOf (e);
        return s >= 0 && s < (std::int32_t) peakCounts.size() ? peakCounts[(std::size_t) s] : 0;
    };
    // The list closes up as it goes, instead of an erase (a move of the
    // whole tail) for each candidate that goes: [0, kept) holds those kept
    // so far, the last of them the one the next is measured from, and
    // [next, size) those not looked at yet.
    const std::size_t count = candidates.size();
    // The first candidate is kept unseen, as there is nothing before it to measure from.
    std::size_t kept = 1, next = 1;
    for (std::size_t k = 0; k < sections.size(); ++k)
    {
        yieldProcessor();
        const std::int64_t end = k + 1 < sections.size() ? sections[k + 1].position : trackLength;
        // Milliseconds to samples and an eighth in one factor (0.001 / 8): 500 ms at 48000 Hz
        // gives 3000 samples.
        const auto h = (std::int64_t) (sections[k].intervalMs * (double) sampleRate * 0.000125);
        for (; next < count && candidates[next].position < end; ++next)
        {
            if ((std::int64_t) candidates[next].position - candidates[kept - 1].position < h)
            {
                // The winner takes over the kept slot, so the next candidate is measured from the
                // winner's position. On equal counts the earlier one stays.
                if (peakCount (candidates[kept - 1]) < peakCount (candidates[next]))
                    candidates[kept - 1] = candidates[next];
            }
            else
            {
                candidates[kept++] = candidates[next];
            }
        }
    }
    // Candidates from the last section's end on were not compared; they move down behind the kept
    // ones.
    if (next < count)
    {
        std::copy (candidates.begin() + (std::ptrdiff_t) next, candidates.end(),
                   candidates.begin() + (std::ptrdiff_t) kept);
        kept += count - next;
    }
    // kept starts at 1, so without this check an empty list would grow by one blank entry.
    if (count > 0)
        candidates.resize (kept);
}
} // namespace beatinfo

// For a reference of 500 ms the margin is 20 ms, so 490, 250 and 1000 match, while 520 does not
// because the bounds are strict. A reference of 0 gives a margin of 0 and matches nothing, which
// lets 0 stand for "no tempo yet".
bool BeatInfoAnalyzer::tempoMatches (double x, double reference)
{
    const float t = (float) std::min (0.04 * reference, 20.0);
    auto within = [reference, t] (double v) { return v > reference - t && v < reference + t; };
    return within (x) || within (2.0 * x) || within (x / 2.0);
}

std::int32_t BeatInfoAnalyzer::coarseBin (float intervalMs)
{
    // Ten times the BPM plus 5, so that the integer division by 10 below rounds to the nearest
    // BPM: 510 ms gives 1181 and bin 118.
    const double v = 600000.0 / intervalMs + 5.0;
    // Written as a negated range so that NaN is refused too, before the cast to an integer.
    if (! (v >= -9.0 && v < 4000.0))
        return -1;
    return (std::int32_t) v / 10;
}

std::int32_t BeatInfoAnalyzer::fineBin (float intervalMs)
{
    // Same rounding as coarseBin at ten times the resolution: 500 ms gives 12005 and bin 1200.
    const double v = 6000000.0 / intervalMs + 5.0;
    if (! (v >= -9.0 && v < 40000.0))
        return -1;
    return (std::int32_t) v / 10;
}

void BeatInfoAnalyzer::logLine (const char* text) const
{
    if (logFile != nullptr)
        std::fputs (text, logFile);
}

void BeatInfoAnalyzer::logEntries (const char* title, const std::vector<BeatInfoEntry>& list) const
{
    if (logFile == nullptr)
        return;
    std::fputs (title, logFile);
    for (const auto& e : list)
        std::fprintf (logFile, "%d\t%f\t%f\t%d\t%d\n", e.code, 60000.0 / e.intervalMs, (double) e.spanBeats,
                      e.position, e.band);
    std::fputs ("\r\n\r\n", logFile);
}

// The early returns of 0 leave output as it was; it is replaced only at the end of finish.
float BeatInfoAnalyzer::analyze (Input& input, std::vector<BeatInfoEntry>& output, std::int32_t trackLength,
                                 std::int32_t lookBehindBeats, std::int32_t lookAheadBeats, std::uint8_t flags)
{
    Candidates& cand = input.candidates;
    // The context refers to input.candidates itself, so the removals below change the caller's
    // list.
    Context c { cand, {}, {}, trackLength, lookBehindBeats, lookAheadBeats, flags, sampleRate * 0.001 };
    std::vector<std::int32_t> coarse ((std::size_t) kCoarseBins), fine ((std::size_t) kFineBins);

    logLine ("BeatInfoAnalyzer::analyze() 拍情報の解析開始\r\n");
    if (logFile != nullptr)
    {
        logLine ("============================================================\r\n");
        logLine ("ビート情報解析データ\r\n");
        logLine ("============================================================\r\n");
        logEntries ("[ 選出生データ ]\r\n", cand);
    }

    if ((flags & kVariableTempo) == 0)
    {
        if (cand.empty())
            return 0.0f;
        const std::int32_t b = histogramMode (coarse, cand, 0, trackLength, coarseBin, 0, kCoarseBins);
        if (b < 0)
            return 0.0f;
        // The fine peak is sought only within one BPM of the coarse one: for b = 120, bins 1190 to
        // 1209. A stray peak elsewhere in the fine histogram therefore cannot win.
        const std::int32_t f = histogramMode (fine, cand, 0, trackLength, fineBin, std::max (0, 10 * b - 10),
                                              std::min (kFineBins, 10 * b + 10));
        if (f < 0)
            return 0.0f;
        // Fine bins are tenths of a BPM, hence 600000: bin 1200 gives 500 ms.
        const float representative = 600000.0f / (float) f;

        logLine ("BPMの一致しない値を消去します\r\n");
        beatinfo::keepTempoMatches (cand, representative);
        logEntries ("[ BPMの一致しない値削除後のデータ ]\r\n", cand);
        if (cand.empty())
            return 0.0f;

        // The single section starts at the first candidate that survived and takes the
        // representative interval instead of that candidate's own.
        BeatInfoEntry section = cand.front();
        section.intervalMs = representative;
        c.sections.push_back (section);
    }
    else
    {
        // Interval of each detector report, taken from its first candidate
        // (or from a later one that agrees with the next known report).
        std::vector<float> table;
        for (const auto& e : cand)
        {
            const std::int32_t s = sectionOf (e);
            if (s < 0)
                continue;
            // A report number beyond the table extends it. Numbers skipped on the way stay 0,
            // which marks a report with no known interval.
            if (s >= (std::int32_t) table.size())
            {
                table.resize ((std::size_t) s + 1, 0.0f);
                table[(std::size_t) s] = e.intervalMs;
            }
            else if (table[(std::size_t) s] == 0.0f)
            {
                // A late candidate for an unknown report counts only if it agrees with the nearest
                // known report after it.
                for (std::size_t next = (std::size_t) s + 1; next < table.size(); ++next)
                {
                    if (table[next] != 0.0f)
                    {
                        if (tempoMatches (e.intervalMs, table[next]))
                            table[(std::size_t) s] = e.intervalMs;
                        break;
                    }
                }
            }
        }

        std::int32_t g = 0;
        while (g < (std::int32_t) table.size() && table[(std::size_t) g] == 0.0f)
            ++g;
        // Drops the candidates before the first known report, including those with a negative
        // report number.
        eraseSections (cand, std::numeric_limits<std::int32_t>::min(), g - 1);
        if (g >= (std::int32_t) table.size() || cand.empty())
            return 0.0f;

        // Runs of reports on one tempo.
        {
            // g is the first report of the current run, r its latest interval and n its number of
            // matches. q and a hold the latest interval and match count of the run accepted before
            // it; a = 0 means there is none.
            std::int32_t n = 0, a = 0;
            float r = table[(std::size_t) g], q = 0.0f;
            for (std::int32_t k = g + 1; k < (std::int32_t) table.size(); ++k)
            {
                beatinfo::yieldProcessor();
                const float entry = table[(std::size_t) k];
                if (entry == 0.0f)
                {
                    // An unknown report loses its candidates but does not break the run around it.
                    eraseSections (cand, k, k);
                    continue;
                }
                for (;;)
                {
                    if (tempoMatches (entry, r))
                    {
                        n += 1;
                        r = entry;
                        break;
                    }
                    // On a tempo change the current run stands if it has more than 7 matches, or 2
                    // to 7 when the new entry does not go back to the tempo before the run. After
                    // a 500 ms run, three reports at 400 stand if 300 follows, but are erased as a
                    // short excursion if 500 follows.
                    if (n > 7 || (n >= 2 && n <= 7 && ! tempoMatches (entry, q)))
                    {
                        q = r;
                        a = n;
                        n = 0;
                        g = k;
                        r = entry;
                        break;
                    }
                    eraseSections (cand, g, k - 1);
                    g = k;
                    // With the short run gone, the accepted run before it is taken up again and
                    // the same entry is judged against that one. g stays at k, so a later erase
                    // cannot reach back into the accepted run.
                    if (a != 0)
                    {
                        n = a;
                        r = q;
                        continue;
                    }
                    n = 0;
                    r = entry;
                    // judged against its own interval: one match
                }
            }
            // A last run of one lone report goes, but only if an accepted run comes before it.
            if (a != 0 && n == 0)
                eraseSections (cand, g, std::numeric_limits<std::int32_t>::max());
        }
        logEntries ("[ 連続しないBPM区間削除後のデータ ]\r\n", cand);

        logLine ("8個以上連続しない値を消去します\r\n");
        if (cand.empty())
            return 0.0f;

        // Runs of candidates on one tempo.
        {
            // Same scheme as for the reports, now by list index and with higher limits: more than
            // 31 matches, or 8 to 31 when the next candidate does not return to the earlier tempo.
            std::size_t start = 0;
            std::int32_t n = 0, a = 0;
            float r = cand[0].intervalMs, q = 0.0f;
            for (std::size_t i = 1; i < cand.size();)
            {
                beatinfo::yieldProcessor();
                const float x = cand[i].intervalMs;
                if (tempoMatches (x, r))
                {
                    n += 1;
                    r = x;
                    ++i;
                    continue;
                }
                if (n > 31 || (n >= 8 && n <= 31 && ! tempoMatches (x, q)))
                {
                    q = r;
                    a = n;
                    n = 0;
                    start = i;
                    r = x;
                    ++i;
                    continue;
                }
                cand.erase (cand.begin() + (std::ptrdiff_t) start, cand.begin() + (std::ptrdiff_t) i);
                // The candidate that broke the run now sits at start and is judged again on the
                // next pass, so i must not advance here.
                i = start;
                if (a != 0)
                {
                    n = a;
                    r = q;
                }
                else
                {
                    n = 0;
                    r = x;
                }
            }
            // A short last run is kept when no run was accepted before it; otherwise a sparse
            // track could lose its whole list.
            if (a != 0 && n <= 7)
                cand.erase (cand.begin() + (std::ptrdiff_t) start, cand.end());
        }
        logEntries ("[ 8個以上連続しない値削除後のデータ ]\r\n", cand);

        // Sections start where the tempo of an 8-second window changes.
        float previousWindow = 0.0f;
        for (std::size_t j = 0; j < cand.size();)
        {
            const std::int32_t mode = histogramMode (coarse, cand, j, 8 * (std::int64_t) sampleRate, coarseBin, 0,
                                                     kCoarseBins);
            // Besides -1 for no mode this skips bin 0, which would divide by zero below.
            // previousWindow stays as it was.
            if (mode <= 0)
            {
                ++j;
                continue;
            }
            const float w = 60000.0f / (float) mode;
            // Compared with the window before, not with the last section, so a drift that stays
            // within the tolerance from window to window opens no new section.
            if (tempoMatches (w, previousWindow))
            {
                ++j;
            }
            else
            {
                std::size_t tempoIndex = j;
                while (tempoIndex < cand.size() && coarseBin (cand[tempoIndex].intervalMs) != mode)
                    ++tempoIndex;
                if (tempoIndex >= cand.size())
                    tempoIndex = j;
                const double t = std::min (0.04 * w, 20.0);
                std::size_t startIndex = tempoIndex;
                // The section may start before the first candidate in the mode's bin, at an
                // earlier one whose tempo is near the window's, its half or its double.
                for (std::size_t i = j; i < tempoIndex; ++i)
                {
                    const std::int32_t bin = coarseBin (cand[i].intervalMs);
                    bool inRange = false;
                    for (double x : { w / 2.0, (double) w, 2.0 * w })
                    {
                        // For w = 500 and t = 20, the middle case accepts bins 115 to 123.
                        const auto lowBin = (std::int32_t) (60000.0 / (x + t + 0.5));
                        const auto highBin = (std::int32_t) (60000.0 / (x - t + 0.5));
                        inRange = inRange || (bin >= lowBin && bin < highBin);
                    }
                    if (inRange)
                    {
                        startIndex = i;
                        break;
                    }
                }
                // Position comes from the start candidate, but the interval from the one in the
                // mode's bin, as the start may run at half or double tempo.
                BeatInfoEntry section = cand[startIndex];
                section.intervalMs = cand[tempoIndex].intervalMs;
                c.sections.push_back (section);
                j = startIndex + 1;
            }
            previousWindow = w;
        }
    }

    // Tempo of each section from the candidates it spans.
    for (std::size_t i = 0; i < c.sections.size();)
    {
        beatinfo::yieldProcessor();
        auto& section = c.sections[i];
        const std::int64_t span = i + 1 < c.sections.size()
                                      ? (std::int64_t) c.sections[i + 1].position - section.position
                                      : (std::int64_t) trackLength;
        // Sections were copied from candidates, so the search by equal position finds where the
        // section begins in the list.
        std::size_t first = 0;
        while (first < cand.size() && cand[first].position != section.position)
            ++first;
        const std::int32_t cm = histogramMode (coarse, cand, first, span, coarseBin, 0, kCoarseBins);
        const std::int32_t fm = cm < 0 ? -1
                                       : histogramMode (fine, cand, first, span, fineBin, std::max (0, 10 * cm - 10),
                                                        std::min (kFineBins, 10 * cm + 10));
        if (fm > 0)
        {
            section.intervalMs = 600000.0f / (float) fm;
            section.spanBeats = 0.0f;
            // Until here code held a report number; from now on it is the snap step in quarter
            // beats, 4 being one beat.
            section.code = 4;
            // A section on the tempo of the one before is merged into it. Stepping back measures
            // the earlier section again over its longer span, which may in turn merge it further.
            if (i > 0 && tempoMatches (section.intervalMs, c.sections[i - 1].intervalMs))
            {
                c.sections.erase (c.sections.begin() + (std::ptrdiff_t) i);
                i -= 1;
                continue;
            }
        }
        ++i;
    }

    beatinfo::dropNearDuplicates (cand, c.sections, trackLength, sampleRate);
    logEntries ("[ 近い値調整後のデータ ]\r\n", cand);

    // Representative BPM: the tempo of the longest section.
    float representativeBpm = 0.0f;
    if (! c.sections.empty())
    {
        std::int64_t best = 0;
        for (std::size_t k = 0; k < c.sections.size(); ++k)
        {
            const std::int64_t end = k + 1 < c.sections.size() ? c.sections[k + 1].position : trackLength;
            // The first section is counted from the start of the track, not from its first
            // candidate.
            const std::int64_t begin = k == 0 ? 0 : c.sections[k].position;
            const std::int64_t duration = end - begin;
            if (duration > best && c.sections[k].intervalMs > 0.0f)
            {
                best = duration;
                representativeBpm = 60000.0f / c.sections[k].intervalMs;
            }
        }
    }
    if (logFile != nullptr)
    {
        logLine ("[ 代表BPM ]\r\n");
        std::fprintf (logFile, "%f\r\n", (double) representativeBpm);
        logLine ("\r\n\r\n");
        logEntries ("[ アジャスト前区間情報 ]\r\n", c.sections);
    }

    // The order matters: fitGrid sets the snap step and beat count that placeBeats reads, and
    // placeBeats leaves the beats, banded indices and bar reference that finish needs. The
    // representative BPM is taken before this, as fitGrid moves section positions and intervals.
    fitGrid (c);
    placeBeats (c);
    return finish (c, output, representativeBpm);
}
