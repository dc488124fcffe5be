/*
 * Finds the steady attacks of a track's decimated signal and settles its first downbeat, bar phase
 * and first audible beat. A regular beat grid is laid from the first beat and tempo, the bass
 * gives a 16-step pattern per bar, and the onset slope is cut into bars whose strongest rises
 * become candidates. Three picking passes share those bars: the first feeds the grid check, the
 * second becomes the stored onset list, the third feeds the bar-phase decision. The passes run
 * before the grid is moved, so their positions count from the original first beat. Results go into
 * the shared context at the end, while its filters and work arrays are used along the way.
 */
#include "SongStructureStageA.h"

#include "BandLevels.h"
#include "BarOnsetPattern.h"
#include "GridCorrection.h"
#include "PhraseFilters.h"
#include "PhraseHelpers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numeric>
#include <vector>

namespace
{
// Caps the signal given to the pattern, slope and grid steps; the audible-beat search has its own
// 30-second limit.
constexpr double kAnalysedSeconds = 210.0;
constexpr double kOnsetHighpassHz = 300.0;
constexpr double kOnsetSmootherHz = 5.0;
constexpr double kBassBandHz = 100.0;
constexpr double kAudible = 0.0005;

// Removed onsets are marked with position 0 instead of being erased, so list lengths and indices
// stay fixed while a pass works through them.
struct Onset
{
    std::int32_t position = 0; // 1-based sample; 0 = empty slot
    double strength = 0.0;
};

// Beat positions (1-based samples) of a regular grid from sample b0; the last
// is held inside the signal. -1 when the count would be negative.
std::int32_t gridPositions (std::int32_t n, std::int32_t b0, double period, std::vector<std::int32_t>& positions)
{
    // The division truncates toward zero, so a first beat less than one period past the end gives
    // 0 beats, not -1. A tempo of 0 makes the period infinite and also gives 0.
    const auto beats = (std::int32_t) ((n - b0) / period);
    if (beats < 0)
        return -1;
    positions.resize ((std::size_t) beats);
    // The 1.5 is 0.5 for rounding plus 1 for the 1-based count. With n = 1000, b0 = 100 and a
    // period of 250 there are 3 beats, at 101, 351 and 601.
    for (std::int32_t i = 0; i < beats; ++i)
        positions[(std::size_t) i] = (std::int32_t) (b0 + 1.5 + i * period);
    if (beats > 0)
        positions.back() = std::min (positions.back(), n);
    return beats;
}

// One bar of the onset slope and its 1-based indices largest value first
// (equal values in time order). The picking below reads only the first few
// of each bar's order before it stops, so the order is made as far as it
// reads: a full sort of every bar cost more than the rest of the picking.
struct Segment
{
    std::int32_t first = 0; // 1-based sample of its start
    std::vector<double> values; // in time order
    std::vector<std::int32_t> index;
    std::int32_t ordered = 0; // index[0 .. ordered - 1] are in their final order

    std::int32_t size() const noexcept { return (std::int32_t) values.size(); }
    // The k-th largest value (0-based) once it is ordered.
    double largest (std::int32_t k) const noexcept { return values[(std::size_t) index[(std::size_t) k] - 1]; }

    // Orders at least the first `count` indices. The order is the one a
    // stable sort by value gives: larger first, equal values by index, so a
    // strict order in which every rank has a single index.
    void orderFirst (std::int32_t count)
    {
        const std::int32_t n = size();
        count = std::min (count, n);
        if (count <= ordered)
            return;
        // Growing to at least double keeps the number of partial sorts small when ranks are asked
        // for one by one: with 32 ordered, a request for 33 orders 64.
        const std::int32_t target = std::min (n, std::max ({ count, 2 * ordered, 32 }));
        auto before = [this] (std::int32_t a, std::int32_t b) {
            const double va = values[(std::size_t) a - 1], vb = values[(std::size_t) b - 1];
            return va > vb || (va == vb && a < b);
        };
        const auto from = index.begin() + ordered, to = index.begin() + target;
        // Moves the largest values not yet ordered into the range from..to, so sorting that range
        // alone gives their final ranks. The part before `from` is already final and stays
        // untouched. When target is n the sort covers the whole rest and no selection is needed.
        if (target < n)
            std::nth_element (from, to - 1, index.end(), before);
        std::sort (from, to, before);
        ordered = target;
    }
};

// Segment j runs from beat 4(j - 1) up to beat 4j, counted from 0, so pos must hold more than 4 *
// groups entries. The values are copied, which leaves the segments valid when the slope's work
// array is reused later.
std::vector<Segment> segmentsOf (const std::vector<double>& slope, const std::vector<std::int32_t>& pos,
                                 std::int32_t groups)
{
    std::vector<Segment> segments ((std::size_t) groups);
    for (std::int32_t j = 1; j <= groups; ++j)
    {
        auto& seg = segments[(std::size_t) j - 1];
        seg.first = pos[(std::size_t) (4 * (j - 1))];
        const std::int32_t length = std::max (pos[(std::size_t) (4 * j)] - seg.first, 0);
        seg.values.resize ((std::size_t) length);
        for (std::int32_t i = 0; i < length; ++i)
        {
            // A sample before the start wraps to a huge index, so this one comparison covers both
            // ends and reads 0.0 outside the slope.
            const auto at = (std::size_t) (seg.first - 1 + i);
            seg.values[(std::size_t) i] = at < slope.size() ? slope[at] : 0.0;
        }
        seg.index.resize ((std::size_t) length);
        std::iota (seg.index.begin(), seg.index.end(), 1);
    }
    return segments;
}

// Picks the attacks of every segment: a value clearly above the next one
// down is taken, at least `distance` samples from those already taken.
std::vector<Onset> pickCandidates (std::vector<Segment>& segments, double ratio, std::int32_t distance,
                                   bool withinSegment)
{
    // The room of eight onsets per segment is shared by the whole list, so one busy bar may use
    // more than eight. The list keeps this length; slots not filled stay at position 0.
    const std::size_t room = 8 * segments.size();
    std::vector<Onset> list (room);
    std::size_t taken = 0;
    // The positions taken that a new one must keep its distance from (this
    // segment's, or all), in ascending order.
    std::vector<std::int32_t> near;
    near.reserve (room);
    for (auto& seg : segments)
    {
        // With withinSegment set, two onsets on either side of a bar line may be closer than
        // `distance`.
        if (withinSegment)
            near.clear();
        const auto n = seg.size();
        for (std::int32_t k = 1; k <= n - 1; ++k)
        {
            seg.orderFirst (k + 2); // the values at ranks k - 1, k and k + 1
            const std::int32_t position = seg.first + seg.index[(std::size_t) k - 1] - 1;
            // Finds the first taken position at or above position - distance; if that one is also
            // no higher than position + distance, the candidate is too close. It is skipped
            // without ending the bar's search.
            const auto nearest = std::lower_bound (near.begin(), near.end(), position - distance);
            if (nearest != near.end() && *nearest <= position + distance)
                continue;
            // The value at rank k - 1 is taken when the next one falls below ratio times it. With
            // ratio 0.9886 and values 1.00 and 0.98, the 1.00 is taken because 0.98 < 0.9886.
            if (seg.largest (k) < ratio * seg.largest (k - 1) && taken < room)
            {
                list[taken++] = { position, seg.largest (k - 1) };
                near.insert (std::upper_bound (near.begin(), near.end(), position), position);
                continue;
            }
            // A near tie is passed over untaken if a clear drop follows one rank further down;
            // otherwise the bar is finished. For 0.98, 0.975, 0.90 the 0.98 is skipped, since 0.90
            // < 0.9886 * 0.975, and the search goes on at 0.975.
            if (! (k + 2 <= n && taken < room && seg.largest (k + 1) < ratio * seg.largest (k)))
                break;
        }
    }
    return list;
}

// Empty slots, at position 0, gather ahead of the positive positions; firstOnsetIndex relies on
// this.
void sortAscending (std::vector<Onset>& list)
{
    std::stable_sort (list.begin(), list.end(), [] (const Onset& a, const Onset& b) { return a.position < b.position; });
}

// Keeps only onsets with a partner two beats away among those not yet
// removed, in ascending order.
void keepTwoBeatPartners (std::vector<Onset>& list, std::int32_t offset, std::int32_t tolerance,
                          const std::function<bool (std::int32_t)>& accept)
{
    sortAscending (list);
    for (auto& onset : list)
    {
        // Removal happens during the walk, so an onset removed here can no longer be the partner
        // of a later one, while onsets already kept are not looked at again. An empty `accept`
        // means no further test.
        if (onset.position == 0)
            continue;
        bool partner = false;
        for (const auto& other : list)
            if (&other != &onset && other.position != 0
                && (std::abs (other.position - (onset.position - offset)) <= tolerance
                    || std::abs (other.position - (onset.position + offset)) <= tolerance))
            {
                partner = true;
                break;
            }
        if (! partner || (accept && ! accept (onset.position)))
            onset.position = 0;
    }
}

// Positions become relative to b0. As b0 is 0-based and positions are 1-based, the first beat's
// sample becomes 1, which keeps it distinct from the 0 of an empty slot. Removed onsets keep their
// strength, so a reader must go by the position.
void toArrays (std::vector<Onset> list, std::int32_t b0, AnalysisIntArray& positions, AnalysisDoubleArray& strengths)
{
    sortAscending (list);
    auto* p = AnalysisIntArray::setSize (positions, (std::int32_t) list.size(), true);
    auto* s = AnalysisDoubleArray::setSize (strengths, (std::int32_t) list.size(), true);
    if (p == nullptr || s == nullptr)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        p[i] = list[i].position != 0 ? list[i].position - b0 : 0;
        s[i] = list[i].strength;
    }
}

// The onset slope: the signal above 300 Hz, rectified, smoothed at 5 Hz and
// differenced, into `e` (the stage's work array).
void onsetSlope (const double* x, std::int32_t n, double fs, std::vector<double>& e)
{
    e.assign (x, x + n);
    // Twice the fourth-order high-pass, each section starting from rest.
    constexpr int kPerPass = (int) std::size (kFourthOrderDamping);
    BiquadSection highpass[2 * kPerPass];
    BiquadSection* chain[2 * kPerPass];
    for (int k = 0; k < 2 * kPerPass; ++k)
    {
        designHighpassSection (highpass[k], kFourthOrderDamping[k % kPerPass], kOnsetHighpassHz, fs);
        chain[k] = &highpass[k];
    }
    biquadSectionsRun (chain, 2 * kPerPass, e.data(), n);
    for (auto& v : e)
        v = std::abs (v);
    BiquadSection smoother;
    designLowpass1 (smoother, kOnsetSmootherHz, fs);
    runSectionInPlace (smoother, e.data(), n);
    // Runs backwards so that each difference still sees its undifferenced predecessor: 1, 3, 6
    // becomes 0, 2, 3. The first sample has no predecessor and is set to 0.
    for (std::int32_t i = n - 1; i >= 1; --i)
        e[(std::size_t) i] -= e[(std::size_t) i - 1];
    if (n > 0)
        e[0] = 0.0;
}
} // namespace

// Returns false for a signal without storage, a grid with a negative beat count, a failed helper
// or any exception. The order matters: the bass pattern must exist before passes 2 and 3 filter
// with it, and pass 1 before the grid check.
bool songStructureStageA (SongStructureContext& context, const AnalysisDoubleArray& signal) noexcept
{
    try
    {
        const double fs = context.rateMid;
        // The filter designs need a nonzero rate, so they fall back to the default; sample counts
        // and positions keep using fs.
        const double designRate = fs != 0.0 ? fs : kDefaultDecimatedRate;
        const double bpm = context.bpm;
        const std::int32_t t0 = context.firstBeatMs;
        if (signal.count < 0 || (signal.count > 0 && signal.data == nullptr))
            return false;
        const std::int32_t n = std::min (signal.count, (std::int32_t) (fs * kAnalysedSeconds));
        const auto b0 = (std::int32_t) (fs * 0.001 * t0 + 0.5);
        const double period = fs * 60.0 / bpm;
        std::vector<std::int32_t> pos;
        const std::int32_t beats = gridPositions (n, b0, period, pos);
        if (beats < 0)
            return false;

        AnalysisDoubleArray x;
        x.data = signal.data;
        x.count = n;
        x.isExternal = 1;
        // x views the caller's samples without owning them. `borrowed` is declared after x and so
        // destroyed first, which calls forgetExternal on every way out before x itself goes.
        struct Borrowed
        {
            AnalysisDoubleArray& array;
            ~Borrowed() { array.forgetExternal(); }
        } borrowed { x };

        // The bass pattern and whether the bass plays straight.
        AnalysisByteArray pattern;
        songStructureStageAFilters (context, designRate);
        if (! barOnsetPattern (context, x, t0, pattern, bpm, fs))
            return false;
        designLowpass2 (context.bassLowpass, kBassBandHz, designRate);
        AnalysisIntArray beatPositions;
        if (AnalysisIntArray::assign (beatPositions, pos.data(), beats) == nullptr && beats > 0)
            return false;
        if (! bandQuarterBeatEnergy (context, x, beatPositions, beats, bpm, fs))
            return false;
        std::int32_t straightBass = 0, classB = 0, classC = 0, classD = 0;
        if (! classifyKickPattern (pattern, context.barBassEnergy, straightBass, classB, classC, classD, bpm))
            return false;
        AnalysisDoubleArray::release (context.quarterBeatEnergy);
        AnalysisDoubleArray::release (context.barBassEnergy);

        // Attacks above 300 Hz, bar by bar over the first half of the bars.
        auto& slope = context.secondSignalWork;
        onsetSlope (x.data, n, designRate, slope);
        // Half of the beats in groups of four: 400 beats give 50 segments over the first 200
        // beats, and fewer than 8 beats give none.
        const std::int32_t groups = beats / 8;
        auto segments = segmentsOf (slope, pos, groups);
        const bool noTempo = bpm == 0.0;
        // A quarter beat less 20 samples, so neighbouring sixteenth-note attacks can both be taken
        // despite a little jitter. At fs 12000 and 120 bpm a quarter beat is 1500 samples, and
        // onsets must be more than 1480 apart.
        const std::int32_t distance = noTempo ? 669 : (std::int32_t) (fs * 15.0 / bpm + 0.5) - 20;
        const std::int32_t stepLength = noTempo ? 0 : (std::int32_t) (fs * 15.0 / bpm + 0.5);

        // Accepts an onset whose own bass step is unset and which has set steps around it in one
        // of three spacings. For s = 20 these are the pairs 16 and 22, 14 and 25, or 16 and 24.
        // Onsets too near either end of the pattern for this test are accepted.
        auto patternAccepts = [&] (std::int32_t p) {
            if (stepLength == 0)
                return true;
            const std::int32_t s = (p - b0) / stepLength;
            if (! (s > 5 && pattern.count >= s + 6))
                return true;
            auto step = [&] (std::int32_t i) { return i >= 0 && i < pattern.count && pattern.data[i] == 1; };
            return ((step (s - 4) && step (s + 2)) || (step (s - 6) && step (s + 5)) || (step (s - 4) && step (s + 4)))
                   && ! step (s);
        };

        // Pass 1: onsets for the off-beat test.
        auto pass1 = pickCandidates (segments, 0.9886, distance, true);
        // The offset is two beats and the tolerance 1/32 beat: 12000 and 188 samples at fs 12000
        // and 120 bpm.
        keepTwoBeatPartners (pass1, noTempo ? 5513 : (std::int32_t) (fs * 120.0 / bpm + 0.5),
                             noTempo ? (std::int32_t) (fs / 64.0 + 0.5) : (std::int32_t) (fs * 1.875 / bpm + 0.5), {});
        AnalysisIntArray pass1Positions;
        AnalysisDoubleArray pass1Strengths;
        toArrays (pass1, b0, pass1Positions, pass1Strengths);

        // Pass 2: the output list.
        auto pass2 = pickCandidates (segments, 0.9886, distance, false);
        {
            // Two beats, four beats, an eighth and a quarter of a beat: 12000, 24000, 750 and 1500
            // samples for a period of 6000.
            const std::int32_t r2 = noTempo ? (std::int32_t) (2 * fs + 0.5) : (std::int32_t) (2 * period + 0.5);
            const std::int32_t r4 = noTempo ? r2 : (std::int32_t) (4 * period + 0.5);
            const std::int32_t w = noTempo ? (std::int32_t) (fs / 16 + 0.5) : (std::int32_t) (period / 8 + 0.5);
            const std::int32_t wide = noTempo ? (std::int32_t) (fs / 8 + 0.5) : (std::int32_t) (period / 4 + 0.5);
            sortAscending (pass2);
            // Holds the onsets that may still serve as partners, index for index with pass2.
            // Clearing an entry here stops it from supporting later onsets without dropping it
            // from the output.
            std::vector<std::int32_t> working;
            for (const auto& o : pass2)
                working.push_back (o.position);
            for (std::size_t i = 0; i < pass2.size(); ++i)
            {
                const std::int32_t p = pass2[i].position;
                if (p == 0)
                    continue;
                bool two = false, four = false;
                for (auto o : working)
                {
                    if (o == 0)
                        continue;
                    two = two || std::abs (o - (p - r2)) <= w || std::abs (o - (p + r2)) <= w;
                    // The four-beat window is lopsided: a partner may lie up to w before the
                    // expected spot or up to `wide` after it. For p = 30000 and r4 = 24000 that is
                    // 5250 to 7500.
                    four = four || (o - wide <= p - r4 && p - r4 <= o + w) || (o - wide <= p + r4 && p + r4 <= o + w);
                }
                // An onset with a two-beat partner stays in the output even if the pattern rejects
                // it. One with just a four-beat partner stays too but supports no others, and one
                // with neither is dropped.
                if (two)
                {
                    if (! patternAccepts (p))
                        working[i] = 0;
                }
                else
                {
                    working[i] = 0;
                    if (! four)
                        pass2[i].position = 0;
                }
            }
            // Unless the bass plays straight, onsets falling on a set bass step are removed.
            // `wide` is one pattern step here, and the -1 undoes the 1-based position: 4501
            // samples after b0 gives 4500 / 1500 = step 3.
            if (straightBass != 1 && wide > 0)
                for (auto& o : pass2)
                {
                    if (o.position == 0)
                        continue;
                    const std::int32_t s = (o.position - b0 - 1) / wide;
                    if (s >= 0 && s + 1 < pattern.count && pattern.data[s] == 1)
                        o.position = 0;
                }
        }
        AnalysisIntArray outputPositions;
        AnalysisDoubleArray outputStrengths;
        toArrays (pass2, b0, outputPositions, outputStrengths);
        const auto onsetCount = (std::int32_t) std::count_if (outputPositions.data, outputPositions.data + outputPositions.count,
                                                               [] (std::int32_t p) { return p != 0; });

        // Pass 3: onsets for the bar phase.
        auto pass3 = pickCandidates (segments, 0.998849369936505, distance, false);
        keepTwoBeatPartners (pass3, noTempo ? 5513 : (std::int32_t) (fs * 120.0 / bpm + 0.5),
                             noTempo ? (std::int32_t) (fs * 0.0625 + 0.5) : (std::int32_t) (fs * 7.5 / bpm + 0.5),
                             patternAccepts);
        AnalysisIntArray pass3Positions;
        AnalysisDoubleArray pass3Strengths;
        toArrays (pass3, b0, pass3Positions, pass3Strengths);

        // The grid check.
        GridShift shift;
        if (! gridCorrectionShift (context, x, beats, pattern, pass1Positions, shift))
            return false;
        // The grid is laid again from the corrected first beat, because the bar-phase step needs
        // beat positions that match the shift.
        const auto b0Moved = (std::int32_t) (fs * 0.001 * shift.firstBeatMs + 0.5);
        std::vector<std::int32_t> moved;
        const std::int32_t movedBeats = gridPositions (n, b0Moved, period, moved);
        if (movedBeats < 0)
            return false;

        // Counted from 1 at the corrected first beat, so sound before that beat is ignored; 0
        // means nothing audible was found and leads to beat 1.
        std::int32_t firstAudible = 0;
        const std::int32_t searched = std::min (signal.count, (std::int32_t) (fs * 30.0));
        if (searched >= 2)
            for (std::int32_t i = std::max (b0Moved, 0); i < searched; ++i)
                if (std::abs (signal.data[i]) > kAudible)
                {
                    firstAudible = i - b0Moved + 1;
                    break;
                }
        const std::int32_t beatSamples = noTempo ? (std::int32_t) (0.5 * fs + 0.5) : (std::int32_t) (60.0 / bpm * fs + 0.5);

        AnalysisIntArray movedPositions;
        if (AnalysisIntArray::assign (movedPositions, moved.data(), movedBeats) == nullptr && movedBeats > 0)
            return false;
        // Starts as the grid's own bar position and is passed by reference for the correction to
        // change.
        std::int32_t barPhase = context.firstBeatInBar;
        if (! gridCorrectionBarPhase (context, x, movedPositions, movedBeats, pass3Positions, pass3Strengths, shift,
                                      barPhase))
            return false;

        context.downbeatMs = shift.firstBeatMs;
        context.downbeatBeat = barPhase;
        AnalysisIntArray::release (context.onsetPositions);
        AnalysisDoubleArray::release (context.onsetStrengths);
        if (AnalysisIntArray::copyFrom (context.onsetPositions, outputPositions) == nullptr && outputPositions.count > 0)
            return false;
        if (AnalysisDoubleArray::copyFrom (context.onsetStrengths, outputStrengths) == nullptr && outputStrengths.count > 0)
            return false;
        context.onsetCount = onsetCount;
        // The 1-based index of the first filled slot, as the empty ones come first: 80 slots with
        // 30 onsets give 51. Without onsets it is one past the end.
        context.firstOnsetIndex = 1 + (outputPositions.count - onsetCount);
        // Whole beats before the first audible sample, plus 1: 13000 samples at 6000 per beat give
        // beat 3.
        context.firstAudibleBeat = (beatSamples > 0 ? firstAudible / beatSamples : 0) + 1;
        return true;
    }
    catch (...)
    {
        // The function is noexcept, so a failed allocation, including the one toArrays throws,
        // must end here as false.
        return false;
    }
}
