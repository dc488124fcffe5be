/*
 * Sorts a track into mood 1, 2 or 3 from its step series, tempo, kick classes and accents.
 * decideMood starts at 3, goes to 2 on the gain, and from there to 1 by a weighted score or by a
 * later accent test. The helpers before it supply the fade, the onset weight and the event timing
 * that feed these choices. w.mood is written only at the very end, so a false return leaves it as
 * it was.
 */
#include "PhraseBoundaryKernels.h"
#include "PhraseHelpers.h"
#include "StageDWork.h"

#include <algorithm>
#include <cmath>

using namespace phrase;

namespace staged
{
namespace
{
// Whether the track fades out over its last eight bars of steps while the
// balance of the two step series stays as it was.
bool endingFades (const Doubles& X, const Doubles& Y)
{
    const auto n = (std::int64_t) X.size();
    if (n < 1552)
        return false;
    double xs[16] = {}, ys[16] = {};
    for (std::int64_t k = 0; k < 32; ++k)
    {
        // Window k covers steps q - 528 to q - 513, so the 32 windows join without gaps over 512
        // steps. With n = 1600 they run from step 1072 to 1583, and each pair of windows fills one
        // of the 16 sums.
        const std::int64_t q = (n + 16 * k) / 16 * 16;
        for (std::int64_t p = q - 528; p <= q - 513; ++p)
        {
            xs[k / 2] += at (X, p);
            ys[k / 2] += at (Y, p);
        }
    }
    double R[16] = {};
    // A single block of Y below 1e-7 leaves all ratios at 0. The range test then holds with lo =
    // hi = 0, and the levels of Y alone decide.
    if (std::all_of (ys, ys + 16, [] (double y) { return y >= 1e-7; }))
        for (int j = 0; j < 16; ++j)
            R[j] = xs[j] / ys[j];
    const double lo = *std::min_element (R, R + 12), hi = *std::max_element (R, R + 12);
    const double top = *std::max_element (ys, ys + 16);
    auto inside = [lo, hi] (double r) { return lo <= r && r <= hi; };
    return ys[15] < 0.001 * top && ys[14] > ys[15] && ys[13] > ys[14] && ys[12] > ys[13] && inside (R[14])
           && inside (R[13]) && inside (R[12]);
}

// Averages X per onset in blocks of 128 steps counted from the 1-based start beat, and scales the
// strongest block. Less than one full block gives the fixed 0.3, and a block with fewer than four
// onsets counts as 0.
double onsetWeight (const Bytes& steps, const Doubles& X, std::int32_t s)
{
    const std::int64_t p0 = 4 * (std::int64_t) s - 4;
    const std::int64_t m = (std::int64_t) steps.size() + 4 - 4 * (std::int64_t) s;
    if (m <= 127)
        return 0.3;
    const auto limit = (std::int64_t) X.size();
    double best = 0.0, first = 0.0;
    for (std::int64_t block = 0; block < m / 128; ++block)
    {
        double sum = 0.0;
        std::int32_t onsets = 0;
        std::int64_t lastCounted = -2;
        for (std::int64_t p = p0 + 128 * block; p < p0 + 128 * (block + 1); ++p)
        {
            if (at (steps, p) != 1)
                continue;
            ++onsets;
            // An onset adds its own step and the next one. Right after another onset its own step
            // is already in the sum, so onsets at 10 and 11 give X[10] + X[11] + X[12], divided by
            // 2.
            if (p != lastCounted + 1 && p < limit)
                sum += X[(std::size_t) p];
            if (p + 1 < limit)
                sum += X[(std::size_t) p + 1];
            lastCounted = p;
        }
        const double mean = onsets >= 4 ? sum / onsets : 0.0;
        if (block == 0)
            first = mean;
        best = std::max (best, mean);
    }
    return 0.0075175301 * (m < 256 ? first : best);
}

// Whether the stage-A events fall on the beat grid (in the louder bars) more
// often than half a beat off it.
bool eventsOnTheBeat (const Work& w, const Doubles& barSum)
{
    const auto& c = w.context;
    const double rate = c.rateMid;
    const double b = w.bpm > 0.0 ? rate * 60.0 / w.bpm : rate * 0.5;
    const auto B = (std::int64_t) (b + 0.5);
    const auto G = (std::int32_t) barSum.size();
    const std::int32_t first = std::max (c.firstOnsetIndex, 0);
    const std::int32_t last = std::min (first + c.onsetCount, c.onsetPositions.count);
    if (G < 4 || last - first < 2 || B < 1 || c.onsetPositions.data == nullptr)
        return false;
    Doubles events;
    const double shift = rate * 0.001 * (c.firstBeatMs - c.downbeatMs);
    for (std::int32_t k = first; k < last; ++k)
        events.push_back (c.onsetPositions.data[k] + shift);
    double mean = 0.0;
    for (const double v : barSum)
        mean += v;
    mean /= G;
    const auto sixteenth = (std::int64_t) (b / 16.0 + 0.5);
    std::int32_t records = 0, onBeat = 0;
    for (std::int32_t k = 1; k <= G - 3 && records < 64; ++k)
    {
        if (! (barSum[(std::size_t) k - 1] > mean))
            continue;
        // Each loud bar opens a window of up to 32 beats. The windows overlap, so one event can be
        // recorded several times before the cap of 64 is reached.
        const double start = 4.0 * (k - 1) * b;
        const double end = std::min<std::int64_t> (4 * (k - 1) + 31, w.beatCount - 1) * b;
        for (std::size_t i = 0; i + 1 < events.size() && records < 64; ++i)
        {
            const double e = events[i];
            if (e < start || e > end)
                continue;
            const double d = events[i + 1] - e;
            const auto o = ((std::int64_t) (e - start)) % B;
            // With b = 16000, phases below 1000 or above 3000 are off. A two-beat gap at such a
            // phase votes against, a one-beat gap at a phase from 1000 to 3000 votes for, and
            // other pairs leave no record.
            const bool off = o < sixteenth || o > 3 * sixteenth;
            if (d > b / 32.0 && 1.96875 * b < d && d < 2.03125 * b && off)
                ++records;
            else if (d > b / 32.0 && 0.96875 * b < d && d < 1.03125 * b && ! off)
            {
                ++records;
                ++onBeat;
            }
        }
    }
    return records > 0 && 2 * onBeat > records;
}
} // namespace

bool decideMood (Work& w)
{
    const auto& in = w.in;
    if (in.stepX.data == nullptr || in.stepY.data == nullptr || in.level.data == nullptr || in.accents.data == nullptr)
        return false;
    const auto X = valuesOf (in.stepX), Y = valuesOf (in.stepY);
    const bool fades = endingFades (X, Y);
    const double weight = onsetWeight (w.stepsA, X, w.startBeat);
    const double bpm = w.bpm;
    // The bands lie 0.75 percent (exact) and 4 percent (near) around 128 and 133.33 BPM. near
    // needs exact to be 0, so 128 sets only exact and 126 only near.
    const std::int32_t exact = (bpm >= 127.04 && bpm <= 128.96) || (bpm >= 132.330025 && bpm <= 134.329975) ? 1 : 0;
    const std::int32_t near = exact == 0 && ((bpm >= 122.88 && bpm <= 133.12) || (bpm >= 127.9968 && bpm <= 138.6632)) ? 1 : 0;
    const std::int32_t mid = bpm >= 96.1 && bpm <= 105.01 && w.context.kickPatternFound == 1 ? 1 : 0;

    AnalysisByteArray stepsA, stepsB;
    fill (stepsA, w.stepsA);
    fill (stepsB, w.stepsB);
    std::int32_t pattern = 0;
    if (! detectOnsetPattern (stepsA, stepsB, pattern))
        return false;
    AnalysisDoubleArray barRatio, barSumA;
    double gain = 0.0, summaryRatio = 0.0, summarySum = 0.0;
    if (! compareSeriesSums (in.stepX, in.stepY, w.beatCount, gain, barRatio, barSumA, summaryRatio, summarySum))
        return false;
    const auto barSum = valuesOf (barSumA);
    const bool onTheBeat = eventsOnTheBeat (w, barSum);
    std::int32_t fourOnFloor = 0, classB = 0, classC = 0, classD = 0;
    if (! classifyKickPattern (stepsA, barSumA, fourOnFloor, classB, classC, classD, bpm))
        return false;

    std::int32_t mood = 3;
    if (gain >= 0.3979 && (onTheBeat || weight >= 0.6128 || bpm >= 83.9) && pattern != 1)
        mood = 2;
    if (mood == 2 && ! fades)
    {
        // With fourOnFloor = 1, weight = 0.8, exact = 1 and the other terms 0, this is 0.6 * 1.8 +
        // 0.3 = 1.38, which gives mood 1.
        const double score = 0.6 * (fourOnFloor - classB + weight) + 0.1 * (mid + near) + 0.3 * (exact - classD)
                             - 0.05 * classC;
        if (score > 1.0)
            mood = 1;
    }

    // The accent window: beats 8 .. count - 64; too short a track has none
    // and carries no song structure.
    const std::int32_t a = w.beatCount > 95 ? 8 : 0, z = w.beatCount > 95 ? w.beatCount - 64 : 0;
    const auto level = valuesOf (in.level);
    double L = 0.0;
    if (z > a && z - 2 < (std::int32_t) level.size())
    {
        for (std::int32_t e = a - 1; e <= z - 2; ++e)
            L += level[(std::size_t) e];
        L /= z - a;
    }
    std::int32_t q = 4 * (z - a) + 3;
    // For 96 beats the window is 8 to 32, so q goes from 99 to 63 and N is 15 beats. Without a
    // window q becomes -1 and the function returns false, dropping the mood found so far.
    q = q - 4 < 49 ? q - 4 : q - 36;
    if (q < 16)
        return false;
    const auto acc = valuesOf (in.accents);
    const std::int32_t N = q / 4;
    Doubles maxima;
    double H = 0.0;
    std::int32_t previousPlace = 0;
    for (std::int32_t i = 0; i < N; ++i)
    {
        const std::int64_t base = 4 * (std::int64_t) (a - 1 + i);
        double v = at (acc, base);
        std::int32_t place = 1;
        for (std::int32_t j = 2; j <= 4; ++j)
            if (at (acc, base + j - 1) > v)
            {
                v = at (acc, base + j - 1);
                place = j;
            }
        const std::int32_t distance = std::abs (place - previousPlace);
        // H rewards a strongest step that keeps its place within the beat. Places 4 and 1 count as
        // neighbours, and a neighbour earns the share left at the old place: 0.4 against a new
        // peak of 0.8 adds 0.5.
        if (distance == 0)
            H += 1.0;
        else if (distance == 1 || distance == 3)
            H += at (acc, base + previousPlace - 1) / guarded (v);
        maxima.push_back (v);
        previousPlace = place;
    }
    H /= N;
    bool steady = false;
    if (q >= 28 && N > 6)
    {
        double sum = 0.0;
        for (std::int32_t j = 2; j < N - 4; ++j)
            sum += fold (guarded (maxima[(std::size_t) j]) / guarded (maxima[(std::size_t) j - 1]));
        steady = sum / (N - 6) >= 1.5;
    }
    // This second way to mood 1 does not look at fades, so a fading track can still take it. L
    // stays 0 when the level series is too short, which rules it out.
    if (mood == 2 && steady && H > 0.91 && L >= 0.2)
        mood = 1;
    w.mood = mood;
    return true;
}
} // namespace staged
