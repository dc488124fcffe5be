/*
 * Holds a copy of a track's beats in time order and converts between samples, milliseconds and
 * beat positions. setBeatGrid fills the array and the lookups only read it; nothing here guards
 * it, so it must not be refilled while another thread reads. getBeatIndexAtMs finds the beat
 * around a time, positionMsToPpq adds the fraction inside that beat, and positionPpqToSample leads
 * back to samples. Quantising, jumping, mirroring and loop fitting build on these steps and do
 * their arithmetic in beats. Where the grid has no answer, methods return the input, a fallback or
 * a neutral value.
 */
#include "FormattedBeatGrid.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vqxfrm
{
namespace
{
// The beat an invalid index reads.
const FormattedBeat zeroBeat {};

// The grid status a readable source reports.
constexpr int kCompletePercent = 100;

// Marks "no sample position" in the relative quantiser.
constexpr std::int32_t kNoQuantizedSample = -99999;

// Closeness under which a lattice distance counts as a whole number of beats.
constexpr double kLatticeTolerance = 1.1920928955078125e-7; // 2^-23

// 120 BPM gives 500 ms. A tempo of zero, below zero or not a number gives the fallback length.
double beatLengthForBpm (double bpm) noexcept
{
    return bpm > 0.0 ? 60000.0 / bpm : FormattedBeatGrid::kFallbackBeatLengthMs;
}

// Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
double roundHalfToEven (double value) noexcept
{
    double rounded = std::floor (value);
    const double rest = value - rounded;
    if (rest > 0.5 || (rest == 0.5 && std::fmod (rounded, 2.0) != 0.0))
        rounded += 1.0;
    return rounded;
}

int clampToInt (double value) noexcept
{
    // The negated test also catches NaN, which compares false with everything and would make the
    // cast undefined; it ends as the smallest int.
    if (! (value > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int> (value);
}

// The smallest value latticeStart + m * unit (m whole) above `limit`. Far
// limits are approached by one multiplication so that the step loops stay
// short on the audio thread.
double firstLatticePointAbove (double latticeStart, double unit, double limit) noexcept
{
    double point = latticeStart;

    // The unit must be above zero, or the loops would not end. With start 0, unit 0.25 and limit
    // 0.6, two steps fit; the jump takes one of them, to 0.25, and the loop goes on to 0.75.
    if (point <= limit)
    {
        // The jump stops one step short, so that rounding in the division cannot carry it past the
        // wanted point.
        if (const double steps = std::floor ((limit - point) / unit); steps > 1.0)
            point += (steps - 1.0) * unit;
        while (point <= limit)
            point += unit;
        return point;
    }

    // From above, the point goes down until it is at or below the limit; one unit back up is then
    // the smallest point above it.
    if (const double steps = std::floor ((point - limit) / unit); steps > 1.0)
        point -= (steps - 1.0) * unit;
    while (point > limit)
        point -= unit;
    return point + unit;
}
} // namespace

// Null quietly gives a grid without beats; a source that fails the existence check gives the same
// but is reported.
FormattedBeatGrid::FormattedBeatGrid (const IBeatGrid* source)
{
    if (source == nullptr)
        return;

    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("FormattedBeatGrid");
        return;
    }

    setBeatGrid (source);
}

// Leaves the grid without beats; getSamplePosBeyondBeats then moves at this constant tempo.
FormattedBeatGrid::FormattedBeatGrid (double bpm) : defaultBpm (bpm)
{
}

FormattedBeatGrid::~FormattedBeatGrid() = default;

void FormattedBeatGrid::setBeatGrid (const IBeatGrid* source)
{
    // Cleared first, so that an early return leaves an empty grid and not the former track's
    // beats. Pointers and references into the array, as getBeatAtMs hands out, end here.
    beats.clear();

    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("setBeatGrid");
        return;
    }

    int status = 0;
    const int count = source->getNumBeats (&status);
    // An unfinished grid is refused even when it already has beats: the status must be exactly
    // 100.
    if (count < 1 || status != kCompletePercent)
        return;

    beats.resize (static_cast<std::size_t> (count));
    const int filled = source->getBeats (0, beats.data(), count);

    // Beats the source did not fill would read as zero-time, zero-tempo beats
    // after the real ones and break the time order every lookup relies on.
    if (filled < count)
    {
        VQX_CHECK_FAILED ("setBeatGrid");
        // A negative answer from the source counts as no beats.
        beats.resize (static_cast<std::size_t> (std::max (filled, 0)));
    }
}

std::int32_t FormattedBeatGrid::getLastBeatSample() const noexcept
{
    if (beats.empty())
        return 0;
    return UnitOfTime::msToSamples (beats.back().timeMs);
}

// The ratio is the part of the interval a time must pass to count for the later beat: 1.0 gives
// the beat at or before the time, 0.0 the one at or after. With beats at 500 and 1000 ms, 700 ms
// gives the first at ratio 0.5, since 200 is not above 250, but the second at 0.25, since 200 is
// above 125. Times outside the grid give its first or last beat, an empty grid gives -1.
int FormattedBeatGrid::getBeatIndexAtMs (double ms, double ratio) const noexcept
{
    const int n = size();
    if (n == 0)
        return -1;

    // Binary search for the first beat not earlier than the time. It needs ascending times, which
    // setBeatGrid takes from the source without checking.
    const auto found = std::lower_bound (beats.begin(), beats.end(), ms,
                                         [] (const FormattedBeat& beat, double time) { return beat.timeMs < time; });
    const int p = static_cast<int> (found - beats.begin());

    if (p == 0)
        return 0;
    if (p == n)
        return n - 1;

    const double atOrAfter = timeOf (p);
    if (atOrAfter != ms && ratio != 0.0)
    {
        const double previous = timeOf (p - 1);
        return ms - previous > (atOrAfter - previous) * ratio ? p : p - 1;
    }
    return p;
}

// At ratio 1.0 a time just below a beat selects the beat before it, so the direction of rounding
// matters for a sample on a beat.
int FormattedBeatGrid::getBeatIndexAtSample (std::int32_t sample, double ratio) const noexcept
{
    return getBeatIndexAtMs (UnitOfTime::samplesToMsRoundedUp (sample), ratio);
}

const FormattedBeat& FormattedBeatGrid::operator[] (int index) const noexcept
{
    // A bad index still yields a valid reference, but to a beat with zero time and zero tempo.
    if (index < 0 || index >= size())
    {
        VQX_CHECK_FAILED ("operator[]");
        return zeroBeat;
    }
    return beats[static_cast<std::size_t> (index)];
}

// Null only for an empty grid, since times outside the beats are held to the first or last one.
// The pointer is good until the next setBeatGrid.
const FormattedBeat* FormattedBeatGrid::getBeatAtMs (double ms, double ratio) const noexcept
{
    const int index = getBeatIndexAtMs (ms, ratio);
    return index < 0 ? nullptr : &beats[static_cast<std::size_t> (index)];
}

const FormattedBeat* FormattedBeatGrid::getBeatAtSample (std::int32_t sample, double ratio) const noexcept
{
    return getBeatAtMs (UnitOfTime::samplesToMsRoundedUp (sample), ratio);
}

// The time to the next beat; the last beat takes the length of the one before it. Callers must
// test for -1.0, the answer when there is no length, before they multiply by it.
double FormattedBeatGrid::getBeatLengthMs (int index) const noexcept
{
    const int n = size();
    if (index < 0 || index >= n)
    {
        VQX_CHECK_FAILED ("getBeatLengthMs");
        return -1.0;
    }

    if (index + 1 >= n)
    {
        // A grid of two beats has no length at its last beat.
        if (n < 3)
        {
            VQX_CHECK_FAILED ("getBeatLengthMs");
            return -1.0;
        }
        return timeOf (n - 1) - timeOf (n - 2);
    }

    return timeOf (index + 1) - timeOf (index);
}

// Averages the tempo from the beat times, not from the stored tempos: four beats over 2000 ms give
// 4 * 60000 / 2000 = 120 BPM. The section is cut at the last beat.
double FormattedBeatGrid::getSectionBpm (int startIndex, int beatCount) const noexcept
{
    const int n = size();
    if (n == 0)
        return 0.0;

    const int start = std::clamp (startIndex, 0, n - 1);
    const int span = std::min (beatCount, n - 1 - start);

    if (span > 0)
    {
        const double spanMs = timeOf (start + span) - timeOf (start);
        if (spanMs > 0.0)
            return span * 60000.0 / spanMs;
        VQX_CHECK_FAILED ("getSectionBpm");
    }

    // With no beat to span, as at the last beat, or no time between the ends, the tempo stored
    // with the start beat answers.
    return bpmOf (start);
}

// Compares the longest interval in the range with the shortest: 550 ms against 500 ms gives 1.1,
// which is uneven for a ratio of 1.05.
bool FormattedBeatGrid::isTempoUneven (int startIndex, int beatCount, double ratio) const noexcept
{
    const int n = size();
    if (n == 0)
        return false;

    const int start = std::clamp (startIndex, 0, n - 1);
    // Counted in 64 bits, because beatCount + 1 would overflow for the largest int.
    const auto beatsInRange = std::min (static_cast<std::int64_t> (beatCount) + 1,
                                        static_cast<std::int64_t> (n - 1 - start));
    // Three beats make two intervals, the fewest that can differ.
    if (beatsInRange < 3)
        return false;

    double largest = 1.0;
    double smallest = 3.4028234663852886e38; // the largest float
    for (int index = start; index < start + static_cast<int> (beatsInRange) - 1; ++index)
    {
        const double interval = timeOf (index + 1) - timeOf (index);
        largest = std::max (largest, interval);
        smallest = std::min (smallest, interval);
    }

    // Two beats at the same time are as uneven as spacing gets.
    if (smallest <= 0.0)
        return true;

    return largest / smallest > ratio;
}

// Counts beats from originBeat to the time; a negative origin measures from the start of the
// interval used. With beats at 0, 500 and 1000 ms and origin 0, 1250 ms gives (1250 - 500) / 500 +
// 1 = 2.5.
double FormattedBeatGrid::positionMsToPpq (double ms, int originBeat) const noexcept
{
    const int n = size();
    if (n == 0)
        return 0.0;

    const int beat = std::clamp (getBeatIndexAtMs (ms, 1.0), 0, n - 1);
    // The last beat has no interval after it, so the one before it is extended past the end. A
    // grid of one beat has no interval at all and answers 0.
    const int first = beat == n - 1 ? beat - 1 : beat;
    if (first < 0)
        return 0.0;

    const double span = timeOf (first + 1) - timeOf (first);
    if (span <= 0.0)
    {
        VQX_CHECK_FAILED ("positionMsToPpq");
        return 0.0;
    }

    const double beatsFromOrigin = originBeat < 0 ? 0.0 : static_cast<double> (first) - originBeat;
    return (ms - timeOf (first)) / span + beatsFromOrigin;
}

double FormattedBeatGrid::positionSampleToPpq (std::int32_t sample, int originBeat) const noexcept
{
    return positionMsToPpq (UnitOfTime::samplesToMsRoundedUp (sample), originBeat);
}

// Goes back from beats to samples: 2.25 from origin 4 lies a quarter into beat 6. The fallback
// answers when the position is not finite or no beat can carry it.
std::int32_t FormattedBeatGrid::positionPpqToSample (double ppq, int originBeat, std::int32_t fallback) const noexcept
{
    const int n = size();
    if (n == 0)
    {
        VQX_CHECK_FAILED ("positionPpqToSample");
        return fallback;
    }

    // A NaN would pass both range tests below and make the cast to int undefined.
    if (! std::isfinite (ppq))
        return fallback;

    const double whole = std::floor (ppq);
    double beat = static_cast<double> (originBeat) + whole;
    double fraction = ppq - whole;

    // Before beat 0 the position extrapolates backwards from the origin beat.
    if (beat < 0.0)
    {
        // For example, -0.5 from origin 0 has the floor -1, so beat 0 with fraction -0.5 is used:
        // half an interval before the first beat.
        beat = originBeat;
        fraction = ppq;
    }

    if (beat < 0.0 || beat >= n)
        return fallback;

    const int index = static_cast<int> (beat);
    const double spm = UnitOfTime::getSamplesPerMs();
    // Both ends are floored to samples before interpolating, so that fraction 0 lands on the
    // beat's own sample.
    const double start = UnitOfTime::floorToSample (spm * timeOf (index));

    if (index < n - 1)
    {
        const double next = UnitOfTime::floorToSample (spm * timeOf (index + 1));
        return UnitOfTime::floorToSample (start + roundHalfToEven (fraction * (next - start)));
    }

    // Past the last beat, that beat's own tempo extends the grid.
    const double bpm = bpmOf (index);
    // At 120 BPM a fraction of 0.5 adds 250 ms worth of samples.
    const double offset = bpm > 0.0 ? spm * fraction / (bpm * (1.0 / 60000.0))
                                    : spm * fraction * kFallbackBeatLengthMs;
    return UnitOfTime::floorToSample (start + std::floor (offset));
}

// Moves posMs to the nearest whole number of steps from baseMs, counted in beats so that tempo
// changes are followed. With the base at 4.2 beats, the position at 6.9 and a step of 1, the
// distance 2.7 becomes 3 and the result is 7.2.
double FormattedBeatGrid::relativelyQuantizedPosMs (double baseMs, double posMs, double offsetSteps,
                                                    double* distanceOut, int, bool,
                                                    Fraction<unsigned short> step) const noexcept
{
    // A numerator from 1 up to the denominator also guarantees a nonzero divisor below.
    if (step.numerator == 0 || step.numerator > step.denominator)
    {
        VQX_CHECK_FAILED ("relativelyQuantizedPosMs");
        return posMs;
    }

    if (beats.empty())
        return posMs;

    const double anchor = positionMsToPpq (baseMs, 0);
    const double position = positionMsToPpq (posMs, 0);
    const double unit = static_cast<double> (step.numerator) / step.denominator;

    const double target = position + offsetSteps * unit;
    const double fromAnchor = target - anchor;

    const double steps = std::trunc ((std::fabs (fromAnchor) + unit / 2.0) / unit);
    double rest = fromAnchor >= 0.0 ? fromAnchor - steps * unit : fromAnchor + steps * unit;
    // An exact half goes to the earlier step on both sides of the base: 2.5 steps become 2, and
    // -2.5 become -3.
    if (rest == -unit / 2.0)
        rest = unit / 2.0;

    double quantized = target - rest;
    // The base itself is not an answer: a position rounded onto it takes the next step forward, so
    // 4.3 with base 4.2 becomes 5.2.
    if (std::fabs (quantized - anchor) < unit / 2.0)
        quantized += unit;

    // Written before the conversion, so the distance is set even when the position then comes back
    // unchanged; the early returns above leave it untouched.
    if (distanceOut != nullptr)
        *distanceOut = std::fabs (quantized - anchor);

    const std::int32_t sample = positionPpqToSample (quantized, 0, kNoQuantizedSample);
    // The marker lies inside the range of sample numbers, so a result at or before that sample
    // also counts as none.
    if (sample > kNoQuantizedSample)
        return UnitOfTime::samplesToMs (sample);

    VQX_CHECK_FAILED ("relativelyQuantizedPosMs");
    return posMs;
}

std::int32_t FormattedBeatGrid::relativelyQuantizedPosSample (std::int32_t baseSample, std::int32_t posSample,
                                                              double* distanceOut, int unused, bool flag,
                                                              Fraction<unsigned short> step,
                                                              double offsetSteps) const noexcept
{
    const double ms = relativelyQuantizedPosMs (UnitOfTime::samplesToMs (baseSample),
                                                UnitOfTime::samplesToMs (posSample),
                                                offsetSteps, distanceOut, unused, flag, step);
    return UnitOfTime::msToSamples (ms);
}

std::int32_t FormattedBeatGrid::getSamplePosAfterBeats (std::int32_t sample, Fraction<unsigned short> beatCount,
                                                        bool useGrid) const noexcept
{
    return getSamplePosBeyondBeats (sample, beatCount, useGrid, true);
}

std::int32_t FormattedBeatGrid::getSamplePosBeforeBeats (std::int32_t sample, Fraction<unsigned short> beatCount,
                                                         bool useGrid) const noexcept
{
    return getSamplePosBeyondBeats (sample, beatCount, useGrid, false);
}

std::int32_t FormattedBeatGrid::tempoOffset (double beatFraction, double beatLengthMs) noexcept
{
    return UnitOfTime::floorToSample (beatFraction * beatLengthMs * UnitOfTime::getSamplesPerMs());
}

// Moves in one of three ways: on an empty grid at the default tempo; without useGrid at the
// constant tempo of the beat around the sample; otherwise to the same phase in the target beat, so
// that tempo changes on the way are followed.
std::int32_t FormattedBeatGrid::getSamplePosBeyondBeats (std::int32_t sample, Fraction<unsigned short> beatCount,
                                                         bool useGrid, bool forward) const noexcept
{
    const double amount = beatCount.toDouble();
    const int whole = beatCount.wholePart();
    const double direction = forward ? 1.0 : -1.0;

    const auto moveBy = [&] (double offset) {
        return UnitOfTime::floorToSample (static_cast<double> (sample) + direction * offset);
    };

    if (beats.empty())
        return moveBy (tempoOffset (amount, beatLengthForBpm (defaultBpm)));

    const double spm = UnitOfTime::getSamplesPerMs();
    const double ms = UnitOfTime::samplesToMs (sample);
    // Ratio 1.0 gives the beat at or before the sample. The phase is negative before the first
    // beat and can pass 1 after the last.
    const int current = getBeatIndexAtMs (ms, 1.0);
    const double phase = positionMsToPpq (ms, current);

    if (! useGrid)
    {
        const double bpm = bpmOf (current);
        if (bpm <= 0.0)
            return moveBy (tempoOffset (amount, kFallbackBeatLengthMs));

        // A zero denominator counts as one beat here.
        const double amountTimes60000 = beatCount.denominator == 0
                                            ? 60000.0
                                            : 60000.0 * beatCount.numerator / beatCount.denominator;
        return moveBy (std::floor (spm * amountTimes60000 / bpm));
    }

    // The same phase inside the beat that lies the given number of beats
    // away, measured with the grid's own beat lengths.
    double phaseThere = 0.0;
    double target = 0.0;

    if (forward)
    {
        // From beat 3 with phase 0.75, 1.5 beats forward give phase 1.25; one beat is carried,
        // which ends at beat 5 with phase 0.25.
        phaseThere = (amount - whole) + phase;
        double wholeBeats = whole;
        if (phaseThere > 1.0)
        {
            const double carried = std::ceil (phaseThere - 1.0);
            wholeBeats += carried;
            phaseThere -= carried;
        }
        target = current + wholeBeats;
    }
    else
    {
        // From beat 3 with phase 0.25, 1.5 beats back give beat 2 with phase -0.25; one beat is
        // borrowed, which ends at beat 1 with phase 0.75.
        phaseThere = phase - (amount - whole);
        target = static_cast<double> (current) - whole;
        if (phaseThere < 0.0)
        {
            const double borrowed = std::ceil (-phaseThere);
            phaseThere += borrowed;
            target -= borrowed;
        }
        // Well past the last beat the phase can still exceed 1 after the subtraction; the surplus
        // moves to the beat number, which may then leave the grid.
        if (phaseThere > 1.0)
        {
            const double carried = std::ceil (phaseThere - 1.0);
            phaseThere -= carried;
            target += carried;
        }
    }

    if (target >= 0.0 && target < size())
    {
        const int index = static_cast<int> (target);
        // A beat without a length (the last of a two-beat grid) cannot carry
        // the phase; it is treated like a beat outside the grid.
        if (const double length = getBeatLengthMs (index); length > 0.0)
            return UnitOfTime::floorToSample (spm * (timeOf (index) + length * phaseThere));
    }

    VQX_CHECK_FAILED ("getSamplePosBeyondBeats");
    // Off the grid, the tempo of the beat around the sample carries the whole distance, counted
    // from the sample itself.
    return moveBy (tempoOffset (amount, beatLengthForBpm (bpmOf (current))));
}

// Finds the first point of a lattice, spaced by unit and laid from the current beat, that lies
// above the sample's position less the margin. With a beat at 1000 ms, a length of 500 ms, a unit
// of 1/4 and no margin, 1200 ms is position 0.4, so the point is 0.5 and the place 1250 ms.
std::int32_t FormattedBeatGrid::goodPlaceSample (std::int32_t sample, Fraction<unsigned short> unit,
                                                 bool allowNegative, double margin,
                                                 double latticeStart) const noexcept
{
    if (beats.empty() || unit.numerator == 0)
    {
        VQX_CHECK_FAILED ("goodPlaceSample");
        return sample;
    }

    const double step = unit.toDouble();
    const double ms = UnitOfTime::samplesToMs (sample);
    const int current = getBeatIndexAtMs (ms, 1.0);
    // With margin 0 the result lies after the sample; with a margin of one unit it is the lattice
    // point at or before it. adjustToBeContainedInLoopRange uses both.
    const double limit = positionMsToPpq (ms, current) - margin;
    const double length = getBeatLengthMs (current);

    // The lattice needs finite ends and a beat that has a length; otherwise
    // the search would not end.
    if (! std::isfinite (limit) || ! std::isfinite (latticeStart) || length <= 0.0)
    {
        VQX_CHECK_FAILED ("goodPlaceSample");
        return sample;
    }

    double point = firstLatticePointAbove (latticeStart, step, limit);
    double placeMs = timeOf (current) + length * point;

    if (! allowNegative && placeMs < 0.0)
    {
        // Whole steps bring the place to zero or later: at -300 ms with steps of 125 ms, two are
        // jumped to -50 and the loop adds one more, to 75.
        point += std::floor (-placeMs / (length * step)) * step;
        placeMs = timeOf (current) + length * point;
        while (placeMs < 0.0)
        {
            point += step;
            placeMs = timeOf (current) + length * point;
        }
    }

    return UnitOfTime::floorToSample (UnitOfTime::getSamplesPerMs() * placeMs);
}

// Mirrors the sample's position about a lattice point: the one behind it when it is less than
// threshold beats past that point, otherwise the one ahead.
std::int32_t FormattedBeatGrid::reflectSample (std::int32_t sample, Fraction<unsigned short> unit, double threshold,
                                               double latticeStart) const noexcept
{
    const double step = unit.toDouble();

    // A zero unit has no lattice to mirror about.
    if (beats.empty() || step <= 0.0 || ! std::isfinite (threshold) || ! std::isfinite (latticeStart))
    {
        VQX_CHECK_FAILED ("reflectSample");
        return sample;
    }

    const double ms = UnitOfTime::samplesToMs (sample);
    const int current = getBeatIndexAtMs (ms, 1.0);
    const double position = positionMsToPpq (ms, current);

    double latticePoint = latticeStart;
    // A lattice start ahead of the position is first brought back by whole beats, not by units:
    // start 1 with position 0.4 becomes 0.
    if (position < latticePoint)
    {
        const double distance = latticePoint - position;
        double wholeSteps = std::trunc (distance);
        if (! (std::fabs (distance - wholeSteps) < kLatticeTolerance))
            wholeSteps += 1.0;
        latticePoint -= wholeSteps;
    }

    const double past = position - latticePoint;
    const double pastLatticePoint = past - step * std::trunc (past / step);

    // With position 0.4 and step 0.25 the sample is 0.15 past 0.25. A threshold of 0.2 mirrors it
    // about 0.25 to 0.1; a threshold of 0.1 mirrors it about 0.5 to 0.6.
    double phase = pastLatticePoint < threshold ? position - 2.0 * pastLatticePoint
                                                : position + 2.0 * (step - pastLatticePoint);

    double beat = current;
    // Splits the result into whole beats and a phase from 0 up to 1. The loops catch rounding:
    // -1e-20 has the floor -1, and subtracting that gives exactly 1.0, which must go back to 0 in
    // the next beat.
    const double wholeBeats = std::floor (phase);
    phase -= wholeBeats;
    beat += wholeBeats;
    while (phase < 0.0)
    {
        phase += 1.0;
        beat -= 1.0;
    }
    while (phase >= 1.0)
    {
        phase -= 1.0;
        beat += 1.0;
    }

    // A mirror image before beat 0 or a full beat or more past the last beat returns the sample
    // unchanged.
    return positionPpqToSample (phase, clampToInt (beat), sample);
}

// Moves a sample outside the loop into it while keeping its distance to the unit lattice. The
// range includes loopIn and excludes loopOut, and the loop must be at least three samples long.
std::int32_t FormattedBeatGrid::adjustToBeContainedInLoopRange (std::int32_t sample, Fraction<unsigned short> unit,
                                                                std::int32_t loopIn,
                                                                std::int32_t loopOut) const noexcept
{
    if (loopIn < 0 || loopOut < 0 || static_cast<std::int64_t> (loopIn) + 2 >= loopOut || beats.empty())
    {
        VQX_CHECK_FAILED ("adjustToBeContainedInLoopRange");
        return sample;
    }

    if (loopIn <= sample && sample < loopOut)
        return sample;

    std::int64_t lattice = 0, here = 0;
    // Take lattice points every 1000 samples and a loop from 5000 to 9000. Sample 2300 has its
    // next point at 3000, the loop end has 10000, so the sample moves to 9300 and is folded back
    // below.
    if (sample < loopIn)
    {
        lattice = goodPlaceSample (loopOut, unit, true, 0.0, 0.0);
        here = goodPlaceSample (sample, unit, true, 0.0, 0.0);
    }
    else
    {
        // A margin of one unit picks the points at or before the samples instead: in the same
        // loop, 11400 lies 400 past 11000 and moves to 5400, which is inside.
        const double margin = unit.toDouble();
        lattice = goodPlaceSample (loopIn, unit, true, margin, 0.0);
        here = goodPlaceSample (sample, unit, true, margin, 0.0);
    }

    // Added in 64 bits, since the sum may leave the 32-bit range on the way.
    const std::int64_t moved = lattice + sample - here;
    if (loopIn <= moved && moved < loopOut)
        return static_cast<std::int32_t> (moved);

    const double loopBeats = positionSampleToPpq (loopOut, 0) - positionSampleToPpq (loopIn, 0);
    double stepBeats = unit.toDouble();
    // The beat at the loop start sets the step length in samples for the fold. Without a length,
    // getBeatLengthMs answers -1.0, which the test below turns away.
    const double beatSamples = std::floor (UnitOfTime::getSamplesPerMs()
                                           * getBeatLengthMs (getBeatIndexAtSample (loopIn, 1.0)));

    // A loop without length in beats, a zero unit or a beat without length
    // gives no step to fold by.
    if (! (loopBeats > 0.0) || ! (stepBeats > 0.0) || ! (beatSamples > 0.0))
    {
        VQX_CHECK_FAILED ("adjustToBeContainedInLoopRange");
        return sample;
    }

    // A step longer than the loop could jump right over it, so it is halved until it fits: 4 beats
    // in a loop of 1 beat become 2, then 1.
    while (stepBeats > loopBeats)
        stepBeats *= 0.5;

    const double step = stepBeats * beatSamples;
    const double movedPosition = static_cast<double> (moved);

    // Adds the fewest whole steps that reach loopIn.
    if (moved < loopIn)
        return UnitOfTime::floorToSample (movedPosition + std::trunc (std::ceil ((loopIn - movedPosition) / step) * step));

    // The added 1 keeps loopOut itself out: a position exactly there would otherwise need no step.
    // For 9300 with end 9000 and step 1000, 301 / 1000 rounds up to one step and gives 8300.
    return UnitOfTime::floorToSample (movedPosition
                                      - std::trunc (std::ceil ((movedPosition - loopOut + 1.0) / step) * step));
}

} // namespace vqxfrm
