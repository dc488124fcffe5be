/*
 * Turns per-beat, per-bar and finer series into phrase facts: boundary positions, bars of strong
 * change, section averages, lead-ins, drops and the end of the song. Most public functions are
 * thin noexcept wrappers that pass a body from the unnamed namespace to guardedRun, which turns a
 * failed allocation into false. The bodies share the zero-padded reader at and the writer store,
 * and keep nothing between calls. Beats and bars in the results are mostly 1-based while the
 * series are indexed from 0, so offsets of one carry meaning throughout.
 */
#include "PhraseBoundaryKernels.h"

#include "PhraseHelpers.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

using namespace phrase;

namespace
{

// Reading outside the array yields 0, which lets the windows below run past either end without
// separate checks.
template <typename Array>
double at (const Array& a, std::int64_t i) noexcept
{
    return i >= 0 && i < a.count && a.data != nullptr ? (double) a.data[i] : 0.0;
}

// Vectors have no count member; overload resolution prefers this plain function for them over the
// template.
double at (const std::vector<double>& v, std::int64_t i) noexcept
{
    return i >= 0 && i < (std::int64_t) v.size() ? v[(std::size_t) i] : 0.0;
}

template <typename Array, typename Value>
bool store (Array& out, const std::vector<Value>& values) noexcept
{
    return Array::assign (out, values.data(), (std::int32_t) values.size()) != nullptr;
}

// Runs a kernel body that may throw std::bad_alloc.
template <typename F>
bool guardedRun (F f) noexcept
{
    try
    {
        return f();
    }
    catch (const std::bad_alloc&)
    {
        // Only std::bad_alloc becomes false. Another exception type would leave a noexcept
        // function and end the program, so a body has to reject impossible sizes before it builds
        // a vector.
        return false;
    }
}

// x / 16 rounded half up.
std::int32_t per16 (std::int64_t x) noexcept { return (std::int32_t) (x * 0.0625 + 0.5); }

// Walks forward from startBeat, trying preferred distances until one lands on a marked beat, then
// starts again from there. A distance of 32 beats is tried first, then 64, then 16, so the order
// of the table is a preference and not a size order.
bool boundaryWalk (std::int32_t startBeat, const AnalysisDoubleArray& candidates, std::int32_t first,
                   const AnalysisByteArray& barFlags, std::int32_t& count, AnalysisIntArray& boundaries)
{
    if (barFlags.data == nullptr || barFlags.count < 0)
        return false;
    const std::int64_t n = std::max (candidates.count, 0);
    const std::int64_t windowLength = 4 * (std::int64_t) barFlags.count;
    // The second half of the test covers missing storage; the first keeps the range copied below
    // from starting after its end.
    if (first - 1 > n || (n > 0 && candidates.data == nullptr))
        return false;
    // The window: the series from the first beat, cut or zero-padded to
    // four beats a bar, and the bar flags widened to their beats.
    std::vector<double> window (candidates.data + (first - 1), candidates.data + n);
    window.resize ((std::size_t) windowLength, 0.0);
    std::vector<std::uint8_t> beatFlags ((std::size_t) windowLength);
    for (std::int64_t k = 0; k < windowLength; ++k)
        beatFlags[(std::size_t) k] = barFlags.data[k / 4];

    static constexpr std::int32_t kSteps[6] = { 32, 64, 16, 96, 48, 80 };
    // Grows when more boundaries land than the room of one per 16 beats.
    std::vector<std::int32_t> landed { startBeat };
    std::int32_t last = startBeat;
    for (std::int32_t attempt = 1;;)
    {
        // From the seventh attempt the distance grows by 16 beats each time: 112, 128 and so on.
        const std::int32_t step = attempt <= 6 ? kSteps[attempt - 1] : 16 * attempt;
        const std::int64_t candidate = (std::int64_t) last + step;
        // window[0] is beat first, so k is the candidate's index. With first = 1 and last = 1, the
        // first try is beat 33 at k = 32, and a mark on k = 32 or 31 or a flag on its bar accepts
        // it.
        const std::int64_t k = candidate - first;
        const bool lands = candidate < windowLength && k >= 1 && k < windowLength
                           && (window[(std::size_t) k] == 1.0 || window[(std::size_t) k - 1] == 1.0
                               || beatFlags[(std::size_t) k] == 1);
        if (lands)
        {
            landed.push_back ((std::int32_t) candidate);
            last = (std::int32_t) candidate;
            // Each landing restarts the preferences, so every gap is chosen afresh.
            attempt = 1;
        }
        else
            ++attempt;
        // Stops only after all six table distances have failed since the last landing and the
        // candidate has reached the last four beats. Candidates past the window cannot land, so
        // attempt keeps rising and the loop ends.
        if (candidate >= windowLength - 4 && attempt >= 7)
            break;
    }

    // Zero entries (a start beat of 0) are removed from the list.
    std::int32_t elements = std::max (per16 (windowLength), (std::int32_t) landed.size());
    // The list is padded with zeros to one slot per 16 beats, 25 slots for 100 bars; count tells
    // how many entries are real.
    std::vector<std::int32_t> list ((std::size_t) elements, 0);
    std::copy (landed.begin(), landed.end(), list.begin());
    auto found = (std::int32_t) landed.size();
    // Going backwards keeps the indices still to be visited valid after an erase.
    for (std::int32_t i = found - 1; i >= 0; --i)
        if (list[(std::size_t) i] == 0)
        {
            if (i >= elements)
                return false;
            list.erase (list.begin() + i);
            --elements;
            --found;
        }
    if (! store (boundaries, list))
        return false;
    count = found;
    return true;
}

// Ranks the inner bars by b, settles conflicts between neighbours, and keeps those that stand out
// in b, change in a, follow a quiet stretch and fall off afterwards. c must reach index n - 4, as
// it is read without a bounds check.
bool windowPeaks (const AnalysisDoubleArray& a, const AnalysisDoubleArray& b, const double* c, std::int32_t offset,
                  AnalysisIntArray& bars)
{
    if (a.data == nullptr || b.data == nullptr || c == nullptr)
        return false;
    const std::int32_t n = a.count;
    // Success here leaves bars as it was. Ten values are the least that give the four ranked
    // positions read below.
    if (n < 10)
        return true;
    // Position p stands for index p + 2, so positions 1..r cover indices 3..n - 4 and each has
    // three values on both sides.
    const std::int32_t r = n - 6;
    auto B = [&b] (std::int64_t i) { return at (b, i); };
    auto A = [&a] (std::int64_t i) { return at (a, i); };

    double d = kZeroGuard;
    if (b.count >= 4 && b.count > n - 4)
    {
        double sum = 0.0;
        for (std::int32_t i = 3; i <= n - 4; ++i)
            sum += B (i);
        d = guarded (sum / r);
    }
    std::int32_t levelPeak = 1;
    // The strict comparison keeps the earliest of equal maxima.
    for (std::int32_t p = 2; p <= r; ++p)
        if (A (p + 2) > A (levelPeak + 2))
            levelPeak = p;
    std::vector<std::int32_t> ranked ((std::size_t) r);
    std::iota (ranked.begin(), ranked.end(), 1);
    // The stable sort keeps the earlier position ahead when two values of b are equal.
    std::stable_sort (ranked.begin(), ranked.end(), [&B] (std::int32_t x, std::int32_t y) { return B (x + 2) > B (y + 2); });

    // Of two adjacent top positions one may give way to the other.
    std::int32_t top[4] = { ranked[0], ranked[1], ranked[2], ranked[3] };
    std::sort (top, top + 4, std::greater<>());
    std::int32_t working[4] = { top[0], top[1], top[2], top[3] };
    std::int32_t drops = 0;
    for (int pair = 0; pair < 3; ++pair)
    {
        const std::int32_t hi = top[pair], lo = top[pair + 1];
        // Each drop lets one more ranked position in as a replacement, so dropping stops when none
        // is left. With r = 4 nothing is dropped.
        if (hi - lo != 1 || drops + 4 >= r)
            continue;
        const double below = B (lo + 2);
        const double ratio = below != 0.0 ? B (hi + 2) / below : B (hi + 2) * kZeroScale;
        // The later neighbour yields when it is less than 1.7 times the earlier one and c does not
        // exceed 1.8 there. When c does exceed 1.8, the earlier one yields; otherwise both stay.
        if (ratio < 1.7 && c[hi + 2] <= 1.8)
        {
            working[pair] = 0;
            ++drops;
        }
        else if (c[hi + 2] > 1.8)
        {
            working[pair + 1] = 0;
            ++drops;
        }
    }
    // Dropped positions become 0 and are passed over below, while the next ranks fill the added
    // slots.
    std::copy (working, working + 4, ranked.begin());

    std::vector<std::int32_t> slots ((std::size_t) drops + 4, 0);
    int accepted = 0;
    for (std::int32_t k = 0; k < drops + 4 && k < r; ++k)
    {
        const std::int32_t position = ranked[(std::size_t) k];
        if (position == 0)
            continue;
        const std::int64_t e = position + 2;
        const double y = B (e), z = A (e), x = guarded (A (e - 1));
        const double p2 = B (e - 2) + B (e - 1);
        const double p3 = B (e - 3) + B (e - 2) + B (e - 1);
        const double r3 = A (e - 3) + A (e - 2) + A (e - 1);
        const double rise = z / guarded (r3 / 3.0);
        const double after1 = guarded ((B (e + 1) + B (e + 2)) / 2.0);
        const double after2 = guarded ((B (e + 2) + B (e + 3)) / 2.0);
        const bool peak = position == levelPeak;
        const bool stands = y > 1.05 * d || peak;
        // 0.917... is 1 / 1.09, so a fall has to be as large in proportion as a rise. The bar with
        // the highest a is excused from this test and the one above, but not from fallsAfter.
        const bool changes = rise > 1.09 * d || rise < 0.9174311926605504 / d || peak;
        const bool quietBefore = (p2 / 2.0 < 1.0573 * d && p3 / 3.0 < 1.0573 * d) || (peak && z / x > 1.1);
        const bool fallsAfter = after1 < 1.2 || y / after1 > d || after2 < 1.2 || y / after2 > d
                                || (y > 1.4 && (B (e + 1) + B (e + 3)) / 2.0 < 1.2);
        if (stands && changes && quietBefore && fallsAfter)
        {
            slots[(std::size_t) k] = offset + (std::int32_t) e;
            ++accepted;
        }
    }
    for (std::int32_t trimmed = 0; trimmed < drops && ! slots.empty() && slots.back() == 0; ++trimmed)
        slots.pop_back();
    // A single 0 reports that the window was examined and nothing was accepted.
    if (accepted == 0)
        return store (bars, std::vector<std::int32_t> { 0 });
    std::stable_sort (slots.begin(), slots.end());
    // Sorting has put the zeros first. Without drops there are four slots and at least one is
    // filled, so three removals clear them all; if a zero still leads after that, the list becomes
    // a single 0.
    for (int removed = 0; removed < 3 && ! slots.empty() && slots.front() == 0; ++removed)
        slots.erase (slots.begin());
    if (slots.empty() || slots.front() == 0)
        slots.assign (1, 0);
    return store (bars, slots);
}

// Averages both series over each section between boundaries, leaving out a tail before the next
// boundary, and reduces quarters to one mean per beat.
bool sectionLevels (const AnalysisIntArray& boundaries, const double* first, std::int32_t firstLength,
                    const AnalysisDoubleArray& second, std::int32_t firstBeat, const AnalysisDoubleArray& quarters,
                    AnalysisDoubleArray& firstMeans, AnalysisDoubleArray& secondMeans, AnalysisDoubleArray& beatMeans)
{
    if (first == nullptr || second.data == nullptr)
        return false;
    const std::int32_t limit = std::min (firstLength, second.count);
    std::vector<std::int32_t> kept (boundaries.data, boundaries.data + std::max (boundaries.count, 0));
    // Only the end of the list is trimmed, so the boundaries must be ascending.
    while (! kept.empty() && kept.back() > limit)
        kept.pop_back();
    const auto n = (std::int32_t) kept.size();
    // A closing entry one past the last usable beat gives the final section an end.
    kept.push_back (limit + 1);
    const std::int32_t total = std::max (boundaries.count, 0);
    // Sized by the original list, so boundaries cut off above keep a mean of 0 and the indices
    // still match.
    std::vector<double> means1 ((std::size_t) total, 0.0), means2 ((std::size_t) total, 0.0);
    std::vector<std::int64_t> positions ((std::size_t) n + 1);
    // The first series is indexed from firstBeat and the second from beat 1. The first section is
    // pinned to the start of the first series wherever its boundary lies.
    positions[0] = 1;
    for (std::int32_t j = 1; j <= n; ++j)
        positions[(std::size_t) j] = (std::int64_t) kept[(std::size_t) j] - firstBeat + 1;
    auto firstAt = [first, firstLength] (std::int64_t p) { return p >= 1 && p <= firstLength ? first[p - 1] : 0.0; };
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int64_t length = positions[(std::size_t) i + 1] - positions[(std::size_t) i];
        // The tail is about 4.5 percent of the length, rounded, times four, and at most 16 beats.
        // A length of 64 gives 2.88, rounded to 3, so 12 beats are left out and 52 averaged.
        const std::int64_t tail = 4 * std::min<std::int64_t> ((std::int64_t) (length * 0.045 + 0.5), 4);
        const std::int64_t m1 = length - tail;
        const std::int64_t m2 = (std::int64_t) kept[(std::size_t) i + 1] - kept[(std::size_t) i] - tail;
        // Boundaries out of order give a negative length, which ends the call before any output is
        // stored.
        if (m1 < 0 || m2 < 0)
            return false;
        double sum = 0.0;
        for (std::int64_t p = positions[(std::size_t) i]; p < positions[(std::size_t) i] + m1; ++p)
            sum += firstAt (p);
        if (i < total)
            means1[(std::size_t) i] = m1 == 0 ? 0.0 : sum / (double) m1;
        sum = 0.0;
        for (std::int64_t beat = kept[(std::size_t) i]; beat < kept[(std::size_t) i] + m2; ++beat)
            sum += at (second, beat - 1);
        if (i < total)
            means2[(std::size_t) i] = m2 == 0 ? 0.0 : sum / (double) m2;
    }
    const std::int32_t q = std::max (quarters.count, 0) / 4;
    std::vector<double> perBeat ((std::size_t) q, 0.0);
    if (quarters.count > 3)
        for (std::int32_t k = 0; k < q; ++k)
        {
            const double* v = quarters.data + 4 * k;
            // The pairing fixes the order of the additions; another grouping may round differently
            // in the last bits.
            perBeat[(std::size_t) k] = ((v[0] + v[2]) + (v[1] + v[3])) * 0.25;
        }
    return store (firstMeans, means1) && store (secondMeans, means2) && store (beatMeans, perBeat);
}

// The length of the run of similar, evenly spaced peaks that ends the
// bar's second half, or 0.
std::int32_t leadInFigure (const double* window, AnalysisDoubleArray& values, AnalysisIntArray& positions,
                           AnalysisDoubleArray& widths, AnalysisDoubleArray& prominences)
{
    // Thrown so that guardedRun reports false, since the return value here has no room for a
    // failure.
    if (! pickLocalMaxima (window, 16, values, positions, widths, prominences) || values.data == nullptr
        || positions.data == nullptr)
        throw std::bad_alloc();
    const std::int32_t m = positions.count;
    if (m < 3)
        return 0;
    double runValues[9] = {};
    std::int32_t gaps[8] = {};
    std::int32_t c = 0;
    double last = 0.0;
    for (std::int32_t j = 0; j + 1 < m; ++j)
    {
        const std::int32_t gap = positions.data[j + 1] - positions.data[j];
        const double ratio = values.data[j + 1] / values.data[j];
        // Counts pairs of neighbouring peaks, not peaks: four equal peaks three steps apart give c
        // = 3. A pair that fails resets the count, so only a run reaching the last peak survives.
        if (gap >= 2 && gap <= 4 && ratio > 0.7 && ratio < 1.43 && c < 8)
        {
            runValues[c] = values.data[j];
            gaps[c] = gap;
            ++c;
            last = values.data[j + 1];
        }
        else
            c = 0;
    }
    if (c < 2)
        return 0;
    runValues[8] = last;
    const double mx = *std::max_element (runValues, runValues + 9);
    // Weak figures need more regularity: with a maximum from 0.1 up to 0.35 the gaps must all be
    // equal, and below 0.1 nothing counts.
    std::int32_t flag = mx >= 0.1 ? c : 0;
    if (flag >= 2 && mx < 0.35 && ! std::all_of (gaps, gaps + c, [&] (std::int32_t g) { return g == gaps[0]; }))
        flag = 0;
    return flag;
}

// Finds a figure that starts in the bar right before boundary k and places the lead-in two beats
// before that boundary.
bool boundaryLeadIn (const std::int32_t* boundaries, const AnalysisDoubleArray& eighths, std::int32_t beats,
                     std::int32_t k, std::int32_t& leadInBeat, std::int32_t& second)
{
    if (boundaries == nullptr)
        return false;
    leadInBeat = 0;
    second = 0;
    if (beats < -3)
        return false;
    const std::int32_t bars = beats / 4;
    std::vector<std::int32_t> flags ((std::size_t) std::max (bars, 1), 0);
    if (beats >= 20)
    {
        AnalysisDoubleArray values, widths, prominences;
        AnalysisIntArray positions;
        // The last four bars are not measured and keep flag 0. Each bar has 32 values, and the
        // offset of 16 selects its second half.
        for (std::int32_t b = 0; b <= std::max (bars, 5) - 5; ++b)
        {
            double window[16];
            for (int i = 0; i < 16; ++i)
                window[i] = at (eighths, 32 * (std::int64_t) b + 16 + i);
            flags[(std::size_t) b] = leadInFigure (window, values, positions, widths, prominences);
        }
    }
    const std::int32_t d = boundaries[k] - boundaries[0];
    const std::int32_t q = d / 4;
    // Bars outside the list read as having no figure, so a boundary far out is harmless.
    auto flag = [&flags] (std::int32_t i) { return i >= 0 && i < (std::int32_t) flags.size() ? flags[(std::size_t) i] : 0; };
    // With boundaries 1 and 33, q is 8: bar index 7 must show the figure and index 6 must not, and
    // the lead-in is beat 31. A figure running through both bars is not a lead-in.
    if (beats >= 16 && d >= 8 && flag (q - 1) >= 2 && flag (q - 2) <= 1)
        leadInBeat = boundaries[k] - 2;
    return true;
}

// Looks for beats where both series fall sharply from a loud level and the first recovers within
// four beats, and reports the bar that follows each.
bool dropAndReturn (const AnalysisDoubleArray& first, const AnalysisDoubleArray& second, std::int32_t n,
                    std::int32_t m, AnalysisIntArray& bars)
{
    if (first.count < 0 || second.count < 0 || (first.count > 0 && first.data == nullptr)
        || (second.count > 0 && second.data == nullptr))
        return false;
    std::vector<double> a (first.data, first.data + first.count), b (second.data, second.data + second.count);
    const double top = a.empty() ? 0.0 : *std::max_element (a.begin(), a.end());
    // The first series is scaled to a maximum of 1, so the fixed levels 0.5 and 0.2 below apply to
    // it; the second is used as given.
    const double scale = top != 0.0 ? 1.0 / top : kZeroScale;
    for (auto& v : a)
        v *= scale;
    if (n < 5 || m < 0)
        return false;
    a.resize ((std::size_t) n, 0.0);
    b.resize ((std::size_t) n, 0.0);
    std::vector<double> rA ((std::size_t) n, 0.0), rB ((std::size_t) n, 0.0);

    // Thresholds: the mean fall per rising step of each series.
    double tA = kZeroGuard, tB = 0.00285;
    if (n >= 6)
    {
        double fallA = 0.0, fallB = 0.0;
        std::int32_t risesA = 0, risesB = 0;
        auto ratios = [] (std::vector<double>& x, std::vector<double>& r, std::int32_t j, double& falls, std::int32_t& rises) {
            x[(std::size_t) j] = guarded (x[(std::size_t) j]);
            x[(std::size_t) j - 1] = guarded (x[(std::size_t) j - 1]);
            r[(std::size_t) j] = x[(std::size_t) j] / x[(std::size_t) j - 1];
            // Sums the falling ratios but counts the rising ones. Falls of 0.5, 0.7 and 0.9 with
            // three rises give 2.1 / 3 = 0.7, which the later factor of 0.65 turns into 0.455 for
            // the first series.
            if (r[(std::size_t) j] >= 1.0)
                ++rises;
            else
                falls += r[(std::size_t) j];
        };
        // The last four beats are left out and keep a ratio of 0.
        for (std::int32_t j = 1; j <= n - 5; ++j)
        {
            ratios (a, rA, j, fallA, risesA);
            ratios (b, rB, j, fallB, risesB);
        }
        tA = risesA > 0 ? fallA / risesA : kZeroGuard;
        tB = risesB > 0 ? 0.95 * fallB / risesB : 0.00285;
    }
    tA *= 0.65;
    std::vector<double> sorted = rA;
    std::stable_sort (sorted.begin(), sorted.end());
    std::size_t zeros = 0;
    // Those unmeasured zeros sort to the front and would otherwise count as the deepest falls.
    while (zeros < sorted.size() && zeros < (std::size_t) (n - 4) && sorted[zeros] == 0.0)
        ++zeros;
    sorted.erase (sorted.begin(), sorted.begin() + (std::ptrdiff_t) zeros);
    std::size_t low = 0;
    while (low < sorted.size() && sorted[low] <= tA && sorted[low] > 0.0)
        ++low;
    // When 14 or more ratios lie within the limit, it tightens to the 13th smallest. As the test
    // below is strict, at most twelve positive ratios can still pass.
    if (low >= 14)
        tA = sorted[12];

    std::vector<std::int32_t> slots ((std::size_t) m, 0);
    std::size_t used = 0;
    if (n >= 21)
        for (std::int32_t j = 16; j <= n - 5 && used < slots.size(); ++j)
        {
            const double a1 = a[(std::size_t) j - 1], b1 = b[(std::size_t) j - 1], b2 = b[(std::size_t) j - 2];
            if (rA[(std::size_t) j] < tA && rB[(std::size_t) j] < tB
                && ((a1 > 0.5 && (b1 > 0.2 || b2 > 0.2)) || (a1 > 0.2 && (b1 > 0.5 || b2 > 0.5))))
                slots[used++] = j + 1;
        }
    for (auto& c : slots)
    {
        if (c == 0)
            continue;
        // Drops on the first or second beat of a bar are discarded; only the third and fourth
        // remain.
        if (c % 4 == 1 || c % 4 == 2)
        {
            c = 0;
            continue;
        }
        // It stays only when the first level climbs back above 2.5 times
        // its dropped level within four beats.
        const double base = a[(std::size_t) c - 1];
        const double factor = base != 0.0 ? 1.0 / base : kZeroScale;
        bool returns = false;
        for (int i = 0; i < 4; ++i)
            returns = returns || at (a, (std::int64_t) c + i) * factor > 2.5;
        if (! returns)
            c = 0;
    }
    std::stable_sort (slots.begin(), slots.end());
    std::vector<std::int32_t> found;
    // Both remaining cases name the next bar: beat 31 gives 7 + 2 = 9, and beat 32 gives 8 + 1 =
    // 9.
    for (const auto c : slots)
        if (c != 0)
            found.push_back (c % 4 == 0 ? c / 4 + 1 : c / 4 + 2);
    // An empty result is reported as m zeros, not as an empty list.
    if (found.empty())
        found.assign ((std::size_t) m, 0);
    return store (bars, found);
}

// Estimates the closing beat from the last onsets and from how the level falls after the last
// boundary, then raises the last phrase's code by one when the closed phrase is steady. v holds
// the best end so far, 0 for none.
bool songEnd (const AnalysisIntArray& boundaries, const AnalysisIntArray& kinds, const AnalysisDoubleArray& level,
              const AnalysisByteArray& onsets, const AnalysisDoubleArray& quarters, std::int32_t firstBeat,
              AnalysisIntArray& kindsOut, AnalysisIntArray& ends)
{
    if (boundaries.count < 0 || boundaries.data == nullptr || kinds.data == nullptr || level.data == nullptr
        || onsets.data == nullptr || kinds.count < 1 || boundaries.count < 1)
        return false;
    std::vector<std::int32_t> bounds (boundaries.data, boundaries.data + boundaries.count);
    std::vector<std::int32_t> codes (kinds.data, kinds.data + kinds.count);
    std::vector<double> y (level.data, level.data + std::max (level.count, 0));
    const auto nB = (std::int32_t) bounds.size();
    const auto K = (std::int32_t) codes.size();
    const std::int64_t steps = onsets.count;

    // Outro rule: the beat after the last onsets of a closing phrase of kind
    // 60, when they stop within its last twelve beats.
    std::int32_t v = 0;
    if (codes[(std::size_t) K - 1] == 60 && K - 1 < nB)
    {
        const std::int64_t b = bounds[(std::size_t) K - 1];
        const std::int64_t w = steps / 4 - b;
        if (w < -1)
            return false;
        std::int64_t g = -1;
        // Four steps per beat, with beat 1 at steps 0..3. With b = 101 and 512 steps, w is 27; a
        // last onset in beat 120 gives g = 19, inside 15..26, so v is 121.
        for (std::int64_t k = 0; k <= w; ++k)
            for (std::int64_t s = 4 * (b + k) - 4; s < 4 * (b + k); ++s)
                if (s >= 0 && s < steps && onsets.data[s] != 0)
                    g = k;
        if (g >= 0 && w - 12 <= g && g <= w - 1)
            v = (std::int32_t) (b + g + 1);
    }
    auto levelAt = [&y] (std::int64_t beat) { return at (y, beat - 1); };
    if (v != 0)
    {
        for (std::int64_t beat : { (std::int64_t) v, (std::int64_t) v - 1 })
            if (beat >= 1 && beat <= (std::int64_t) y.size())
                y[(std::size_t) beat - 1] = guarded (y[(std::size_t) beat - 1]);
        // The onset rule stands only if the level drops at v to at most 0.8 of the beat before,
        // after four beats that average at least 0.05.
        if (levelAt (v) / guarded (levelAt (v - 1)) > 0.8)
            v = 0;
        else
        {
            const double m4 = v < 5 || v - 2 > (std::int64_t) y.size()
                                  ? 0.0
                                  : (levelAt (v - 4) + levelAt (v - 3) + levelAt (v - 2) + levelAt (v - 1)) * 0.25;
            if (m4 < 0.05)
                v = 0;
        }
    }

    // The level after the last boundary: the last audible beat and three
    // scans of its ratios.
    const std::int64_t G = (std::int64_t) bounds.back() + 9;
    // One past the last audible beat, or the length of the series when nothing from G on is
    // audible.
    std::int64_t a = (std::int64_t) y.size();
    for (std::int64_t p = (std::int64_t) y.size(); p >= std::max<std::int64_t> (G, 1); --p)
        if (levelAt (p) > 0.0007)
        {
            a = p + 1;
            break;
        }
    const std::int64_t count = std::max<std::int64_t> (a - G, 0);
    // H[k] is the level at beat G + k, R[k] its ratio to the beat before, and RR[k] the ratio of
    // successive ratios. The leading entries have no predecessor and stay 0.
    std::vector<double> H ((std::size_t) count), R ((std::size_t) count, 0.0), RR ((std::size_t) count, 0.0);
    for (std::int64_t k = 0; k < count; ++k)
        H[(std::size_t) k] = levelAt (G + k);
    for (std::int64_t k = 1; k < count; ++k)
        R[(std::size_t) k] = guarded (H[(std::size_t) k]) / guarded (H[(std::size_t) k - 1]);
    for (std::int64_t k = 2; k < count; ++k)
        RR[(std::size_t) k] = R[(std::size_t) k] / guarded (R[(std::size_t) k - 1]);
    auto r = [&R] (std::int64_t k) { return at (R, k); };
    if (count >= 2)
    {
        // A lasting fall.
        for (std::int64_t m = 2; m <= count; ++m)
        {
            // r (m - 1) is the change into beat G + m - 1, so a halving at that beat makes it the
            // candidate end.
            if (! (r (m - 1) < 0.5))
                continue;
            double sum = 0.0;
            int collected = 0;
            bool rises = false;
            for (std::int64_t k = m; k < count; ++k)
                if (H[(std::size_t) k] > 0.001)
                {
                    sum += R[(std::size_t) k];
                    ++collected;
                    rises = rises || R[(std::size_t) k] > 1.1;
                }
            // The fall must last: later audible beats may neither rise by more than a tenth nor
            // hold an average ratio above 0.86. With no audible beat left, it counts as lasting.
            if ((collected > 0 && sum / collected > 0.86) || rises)
                continue;
            const std::int64_t Q = G + m;
            // A candidate replaces v only when it is earlier, so the first lasting fall holds
            // against later ones.
            if (v == 0 || v >= Q)
            {
                v = (std::int32_t) (Q - 1);
                if (Q <= a - 3)
                {
                    // After a short swell the end goes back to the beat before this bar, and the
                    // downbeat step further down then moves it onto the bar's first beat. With
                    // firstBeat = 1 and Q = 104, v becomes 100 and the end 101.
                    const std::int64_t phase = (Q - firstBeat) % 4;
                    if (phase == 3 && m >= 3 && r (m - 3) > 1.3 && r (m - 4) > 1.3)
                        v = (std::int32_t) (Q - 4);
                    else if (phase == 2 && m >= 3 && (r (m - 2) > 1.3 || r (m - 3) > 1.3))
                        v = (std::int32_t) (Q - 3);
                }
            }
        }
        // A last rise that dies away.
        for (std::int64_t k = 2; k <= count; ++k)
        {
            if (! (H[(std::size_t) k - 1] > 0.2 && R[(std::size_t) k - 1] > 2.0))
                continue;
            bool success = false;
            for (std::int64_t j = k;; ++j)
            {
                // The rise counts when no later beat grows before the level becomes inaudible or
                // the data ends. The test for j == count comes first because H has no such
                // element.
                if (j == count || H[(std::size_t) j] < 0.0007)
                {
                    success = true;
                    break;
                }
                if (R[(std::size_t) j] > 1.0)
                    break;
            }
            if (success)
            {
                if (! (v != 0 && v < G + k))
                    v = (std::int32_t) (G + k - 1);
                break;
            }
        }
        // A steady decay.
        if (count >= 4)
            for (std::int64_t j = 2; j <= count - 2; ++j)
            {
                // A jump in the ratio followed by two steps without growth opens the decay; the
                // loop bound keeps j + 1 inside RR.
                if (! (RR[(std::size_t) j - 1] > 1.3 && RR[(std::size_t) j] < 1.03 && RR[(std::size_t) j + 1] < 1.03))
                    continue;
                if (j + 3 >= count)
                    break;
                bool decays = true;
                // Every remaining step must lie at or below 0.91; a single higher one rejects this
                // start.
                for (std::int64_t k = j + 2; k < count; ++k)
                    decays = decays && RR[(std::size_t) k] <= 0.91;
                if (decays)
                {
                    if (! (v != 0 && v < G + j))
                        v = (std::int32_t) (G + j - 1);
                    break;
                }
            }
    }

    // An end on the last beat of a bar moves to the next downbeat.
    std::int64_t end = v != 0 ? v : a;
    if ((end - firstBeat + 1) % 4 == 0 && end < a)
        ++end;
    // Only the last phrase gets an end; the other entries stay 0.
    std::vector<std::int32_t> endList ((std::size_t) nB, 0);
    if (K - 1 < nB)
        endList[(std::size_t) K - 1] = (std::int32_t) end;
    if (! store (ends, endList))
        return false;

    // Whether the last phrase, closed at the end, is steady.
    AnalysisIntArray closed;
    AnalysisDoubleArray levelCopy;
    // The chosen end serves as the closing boundary, so the last phrase has both limits for the
    // steadiness check. The count test makes sure that entry K exists.
    bounds.push_back ((std::int32_t) end);
    if (! store (closed, bounds) || ! store (levelCopy, y) || closed.count <= K)
        return false;
    std::int32_t steady = 0;
    if (! isSteadySection (closed, K, levelCopy, quarters, steady))
        return false;
    if (steady == 1)
        codes[(std::size_t) K - 1] += 1;
    return store (kindsOut, codes);
}

bool activityChanges (const AnalysisDoubleArray& eighths, std::int32_t n, AnalysisIntArray& bars)
{
    if (n < 0)
        return false;
    std::vector<std::int32_t> list ((std::size_t) n, 0);
    // The zeros are stored first and bars is then filled in place, so even a false result further
    // down has already replaced its content.
    if (! store (bars, list))
        return false;
    std::vector<double> e ((std::size_t) n, 0.0);
    if (n >= 5)
    {
        AnalysisDoubleArray values, widths, prominences;
        AnalysisIntArray positions;
        for (std::int32_t b = 0; b <= n - 5; ++b)
        {
            double window[32];
            for (int i = 0; i < 32; ++i)
                window[i] = at (eighths, 32 * (std::int64_t) b + i);
            if (! pickLocalMaxima (window, 32, values, positions, widths, prominences))
                return false;
            // A bar's activity is the sum of its peak heights. The last four bars are not measured
            // and start at 0.
            e[(std::size_t) b] = std::accumulate (values.data, values.data + values.count, 0.0);
        }
    }
    const double top = e.empty() ? 0.0 : *std::max_element (e.begin(), e.end());
    for (auto& v : e)
        v = guarded (top != 0.0 ? v / top : v * kZeroScale);
    std::vector<double> f ((std::size_t) n, 0.0);
    for (std::int32_t b = 1; b < n; ++b)
        f[(std::size_t) b] = e[(std::size_t) b] / e[(std::size_t) b - 1];

    std::vector<double> rising;
    double fallSum = 0.0;
    int falls = 0;
    for (std::int32_t b = 1; b <= n - 2; ++b)
    {
        const double v = f[(std::size_t) b];
        if (v >= 1.0)
            rising.push_back (v);
        else if (v > 0.0)
        {
            fallSum += v;
            ++falls;
        }
    }
    // A rise must exceed the mean rise by 15 percent, and a fall must go 15 percent below the mean
    // falling ratio; the constants stand in when there is no such change.
    double t = rising.empty() ? 0.00345 : 1.15 * std::accumulate (rising.begin(), rising.end(), 0.0) / (double) rising.size();
    const double o = falls > 0 ? 0.85 * fallSum / falls : 0.00255;
    if (n >= 16)
    {
        const std::size_t q = (std::size_t) (n / 16);
        std::vector<double> largest = rising;
        std::stable_sort (largest.begin(), largest.end(), std::greater<>());
        // Longer tracks raise the bar further: 64 bars give q = 4, so the limit is at least the
        // fourth largest rise, and no more than three rises lie above it.
        t = std::max (t, largest.size() >= q ? largest[q - 1] : 0.0);
    }
    if (n < 3)
        return false;
    if (n < 6)
        return true;

    std::size_t written = 0;
    bool skip = false;
    for (std::int32_t i = 0; i <= n - 6; ++i)
    {
        // The bar after a reported change is passed over, so one transition is not reported twice.
        if (skip)
        {
            skip = false;
            continue;
        }
        const double h = f[(std::size_t) i + 1], g = f[(std::size_t) i + 2], change = g * h;
        const double after = f[(std::size_t) i + 3];
        // h is the change into the bar with 0-based index i + 1. Two bars later the activity must
        // be settled to within 15 percent, or the change is treated as passing.
        if (! (h > t || h < o) || ! (after > 0.85 && after < 1.15))
            continue;
        std::int32_t bar = 0;
        // A drop to half or less needs a louder bar before it than a milder one. The bar named is
        // 1-based: with h = 0.6 and g = 1 the product is 0.6, giving i + 2; with a product of 0.8
        // or more it is i + 3.
        if (h < 1.0 && g > o && (h > 0.5 ? e[(std::size_t) i] > 0.3 : e[(std::size_t) i] > 0.5))
            bar = change < 0.8 ? i + 2 : i + 3;
        else if (h > 1.0 && g < t && (h >= 2.0 ? e[(std::size_t) i + 1] > 0.5 : e[(std::size_t) i + 1] > 0.4))
            bar = change > 0.8 ? i + 2 : i + 3;
        if (bar != 0)
        {
            bars.data[written++] = bar;
            skip = true;
        }
    }
    return true;
}
} // namespace

bool detectOnsetPattern (const AnalysisByteArray& first, const AnalysisByteArray& second, std::int32_t& found) noexcept
{
    if (first.data == nullptr || second.data == nullptr)
        return false;
    found = 0;
    const std::int32_t n = first.count;
    if (n <= 32)
        return true;
    auto both = [&] (std::int32_t i, int x, int y) {
        // Compares set against clear only, and steps missing from a shorter second pattern read as
        // clear.
        return (first.data[i] != 0) == (x != 0) && (i < second.count ? second.data[i] != 0 : false) == (y != 0);
    };
    std::int32_t repeats = 0, endMarker = 0;
    for (std::int32_t p = 0; p <= n - 33; ++p)
    {
        // The figure is a hit in both, silence, a hit in the second alone 7 to 9 steps on, silence
        // again, and a hit in both 15 to 17 steps on. Step p + 1 is not examined.
        bool match = both (p, 1, 1);
        for (std::int32_t q = p + 2; match && q <= p + 6; ++q)
            match = both (q, 0, 0);
        match = match && (both (p + 7, 0, 1) || both (p + 8, 0, 1) || both (p + 9, 0, 1));
        for (std::int32_t q = p + 10; match && q <= p + 14; ++q)
            match = both (q, 0, 0);
        match = match && (both (p + 15, 1, 1) || both (p + 16, 1, 1) || both (p + 17, 1, 1));
        if (! match)
            continue;
        // The marker is the latest step where a following figure may begin. One at step 20 sets
        // 37, so another at 35, 36 or 37 counts as a repeat and clears the marker.
        if (endMarker == p || endMarker == p + 1 || endMarker == p + 2)
        {
            ++repeats;
            endMarker = 0;
        }
        else
            endMarker = p + 17;
    }
    found = repeats > 1 ? 1 : 0;
    return true;
}

// count is written last, after the list has been stored, so a false result leaves it unchanged.
bool phraseBoundaryWalk (std::int32_t startBeat, const AnalysisDoubleArray& candidates, std::int32_t firstBeat,
                         const AnalysisByteArray& barFlags, std::int32_t& count, AnalysisIntArray& boundaries) noexcept
{
    return guardedRun ([&] { return boundaryWalk (startBeat, candidates, firstBeat, barFlags, count, boundaries); });
}

bool phraseWindowPeaks (const AnalysisDoubleArray& a, const AnalysisDoubleArray& b, const double* c,
                        std::int32_t offset, AnalysisIntArray& bars) noexcept
{
    return guardedRun ([&] { return windowPeaks (a, b, c, offset, bars); });
}

// The three outputs are stored one after another, so after a failed store the earlier ones may
// already hold new values.
bool phraseSectionLevels (const AnalysisIntArray& boundaries, const double* first, std::int32_t firstLength,
                          const AnalysisDoubleArray& second, std::int32_t firstBeat, const AnalysisDoubleArray& quarters,
                          AnalysisDoubleArray& firstMeans, AnalysisDoubleArray& secondMeans,
                          AnalysisDoubleArray& beatMeans) noexcept
{
    return guardedRun ([&] {
        return sectionLevels (boundaries, first, firstLength, second, firstBeat, quarters, firstMeans, secondMeans,
                              beatMeans);
    });
}

bool phraseBoundaryLeadIn (const std::int32_t* boundaries, const AnalysisDoubleArray& eighths, std::int32_t beats,
                           std::int32_t k, std::int32_t& leadInBeat, std::int32_t& second) noexcept
{
    return guardedRun ([&] { return boundaryLeadIn (boundaries, eighths, beats, k, leadInBeat, second); });
}

bool phraseDropAndReturn (const AnalysisDoubleArray& first, const AnalysisDoubleArray& second, std::int32_t beats,
                          std::int32_t slots, AnalysisIntArray& bars) noexcept
{
    return guardedRun ([&] { return dropAndReturn (first, second, beats, slots, bars); });
}

// ends is stored before the steadiness check and kindsOut after it, so false can leave a new ends
// beside the old kindsOut.
bool phraseSongEnd (const AnalysisIntArray& boundaries, const AnalysisIntArray& kinds, const AnalysisDoubleArray& level,
                    const AnalysisByteArray& onsets, const AnalysisDoubleArray& quarters, std::int32_t firstBeat,
                    AnalysisIntArray& kindsOut, AnalysisIntArray& ends) noexcept
{
    return guardedRun ([&] { return songEnd (boundaries, kinds, level, onsets, quarters, firstBeat, kindsOut, ends); });
}

bool phraseActivityChanges (const AnalysisDoubleArray& eighths, std::int32_t, std::int32_t barCount,
                            AnalysisIntArray& bars) noexcept
{
    return guardedRun ([&] { return activityChanges (eighths, barCount, bars); });
}
