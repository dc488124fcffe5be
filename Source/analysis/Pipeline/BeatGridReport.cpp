/*
 * Converts the beats found by the first analysis pass into a millisecond grid and hands it to the
 * callback. Beat positions become records, the tempo is doubled or halved towards the chosen
 * range, and each such round rebuilds the records, renumbers them and may add a beat at either
 * end. The finished entries are written and then kept in the state, together with the folded BPM.
 * The first beat and bar position come last, because they compare the first beat's own tempo with
 * the folded one.
 */
#include "BeatGridReport.h"

#include "Source/analysis/Beat/Analyzer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace analyzer
{

namespace
{
constexpr std::array<TempoRange, 3> kTempoRanges { { { 48, 95 }, { 70, 180 }, { 108, 215 } } };
constexpr std::int32_t kMinimumBeatsForStart = 8;

// Splits a time into whole milliseconds and the remaining microseconds, so 1234567 becomes 1234
// and 567, and micros() gives the same value back.
BeatRecord recordAt (std::int64_t micros, std::int16_t beatInBar, std::uint16_t tempo)
{
    BeatRecord r;
    r.beatInBar = beatInBar;
    r.tempo = tempo;
    r.timeMs = (std::int32_t) (micros / 1000);
    r.extraUs = (std::int16_t) (micros - (std::int64_t) r.timeMs * 1000);
    return r;
}

// Takes a zero-based number, so passing a beat of 1 to 4 gives the beat after it, and passing that
// beat minus 2 gives the one before: 4 gives 1, and 1 - 2 = -1 gives 4. Adding 4 before the second
// remainder keeps negative numbers in range.
std::int16_t cycle (std::int32_t number)
{
    return (std::int16_t) ((number % 4 + 4) % 4 + 1);
}

std::uint16_t saturate16 (std::uint32_t value)
{
    return (std::uint16_t) std::min<std::uint32_t> (value, std::numeric_limits<std::uint16_t>::max());
}
} // namespace

TempoRange tempoRangeFor (std::int32_t& index)
{
    if (index < 0 || index > 2)
        index = 1;
    return kTempoRanges[(std::size_t) index];
}

std::uint32_t bpmTimes100For (float tempo)
{
    // The negated test also sends NaN to 0, which a plain tempo <= 0 would let through.
    if (! (tempo > 0.0f))
        return 0;
    const double value = (double) tempo * 100.0 + 0.5;
    return value >= (double) std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                        : (std::uint32_t) value;
}

std::uint16_t tempoOfPeriod (float periodMs)
{
    if (! (periodMs > 0.0f))
        return 0;
    // A minute is 60000 ms and the result is BPM x 100, so 500 ms gives 12000.
    const double value = 6000000.0 / periodMs + 0.5;
    return value >= 65535.0 ? (std::uint16_t) 65535 : (std::uint16_t) value;
}

void buildBeatGrid (std::vector<BeatRecord>& records, std::int32_t firstNumber, std::int64_t trackLengthUs)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].beatInBar = cycle (firstNumber - 1 + (std::int32_t) i);
    if (records.size() < 2)
        return; // one beat gives no interval to extend by

    {
        const std::int64_t t0 = records[0].micros();
        const std::int64_t d = records[1].micros() - t0;
        // The new beat must not fall before 0: with beats at 600 and 1100 ms one is added at 100
        // ms, but with 400 and 900 ms none is.
        if (d > 0 && t0 >= d)
            records.insert (records.begin(), recordAt (t0 - d, cycle (records[0].beatInBar - 2), records[0].tempo));
    }
    {
        const auto& last = records.back();
        const std::int64_t tz = last.micros();
        const std::int64_t d = tz - records[records.size() - 2].micros();
        if (d > 0 && trackLengthUs > tz && trackLengthUs - tz >= d)
        {
            BeatRecord extra;
            extra.beatInBar = cycle (last.beatInBar);
            extra.tempo = last.tempo;
            extra.timeMs = last.timeMs + (std::int32_t) (d / 1000);
            extra.extraUs = (std::int16_t) (d % 1000 + last.extraUs);
            records.push_back (extra);
        }
    }
}

void doubleBeatGrid (std::vector<BeatRecord>& records, std::int64_t trackLengthUs)
{
    if (records.empty())
        return;
    std::vector<BeatRecord> doubled;
    doubled.reserve (records.size() * 2);
    for (std::size_t k = 0; k < records.size(); ++k)
    {
        const std::int64_t t = records[k].micros();
        std::int64_t d;
        // The last beat has no successor and reuses the interval before it; a lone beat takes the
        // rest of the track.
        if (k + 1 < records.size())
            d = records[k + 1].micros() - t;
        else if (records.size() > 1)
            d = t - records[k - 1].micros();
        else
            d = trackLengthUs - t;
        auto copy = records[k];
        copy.tempo = saturate16 (2u * records[k].tempo);
        doubled.push_back (copy);
        doubled.push_back (recordAt (t + d / 2, copy.beatInBar, copy.tempo));
    }
    // Old beat n becomes beat 2n - 1 at double tempo, counted in fours: 2 becomes 3, 3 becomes 5
    // and so 1, 4 becomes 7 and so 3.
    static constexpr std::int32_t kFirst[] = { 1, 3, 1, 3 };
    const std::int32_t number = records.front().beatInBar;
    const std::int32_t first = number >= 1 && number <= 4 ? kFirst[number - 1] : number;
    records = std::move (doubled);
    buildBeatGrid (records, first, trackLengthUs);
}

void halveBeatGrid (std::vector<BeatRecord>& records, std::int64_t trackLengthUs)
{
    if (records.empty())
        return;
    std::vector<BeatRecord> kept;
    kept.reserve (records.size() / 2 + 1);
    for (std::size_t k = 0; k < records.size(); k += 2)
    {
        auto copy = records[k];
        copy.tempo = (std::uint16_t) (copy.tempo / 2);
        kept.push_back (copy);
    }
    // The beats kept from a grid starting at 2 are 2, 4, 2, 4, renumbered 4, 1, 2, 3, so old beat
    // 4 becomes the start of the bar.
    static constexpr std::int32_t kFirst[] = { 1, 4, 4, 1 };
    const std::int32_t number = records.front().beatInBar;
    const std::int32_t first = number >= 1 && number <= 4 ? kFirst[number - 1] : number;
    records = std::move (kept);
    buildBeatGrid (records, first, trackLengthUs);
}

void reportBeatGrid (const Analyzer* analyzer, BeatGridReportState& state, CBeatAnalyzeCallback* callback,
                     AnalyzeRequestRecord* request)
{
    if (analyzer == nullptr)
        reportBeatGrid (0.0f, nullptr, state, callback, request);
    else
        reportBeatGrid (analyzer->getResultTempo(), &analyzer->getResultBeats(), state, callback, request);
}

void reportBeatGrid (float tempo, const std::vector<BeatInfoEntry>* resultBeats, BeatGridReportState& state,
                     CBeatAnalyzeCallback* callback, AnalyzeRequestRecord* request)
{
    if (resultBeats == nullptr || resultBeats->empty())
    {
        state.bpmTimes100 = resultBeats != nullptr ? bpmTimes100For (tempo) : 0;
        state.reportedBeats = 0;
        if (callback != nullptr)
        {
            if (state.wantBeatGrid)
                callback->writeBeatGrid (request, nullptr, 0);
            else if (state.wantTempoOnly)
                callback->reserved (request, 0);
        }
        return;
    }

    const auto& beats = *resultBeats;
    const std::int64_t rate = state.analysisRate > 0 ? state.analysisRate : 1;
    state.bpmTimes100 = bpmTimes100For (tempo);
    const std::uint16_t firstBeatTempo = tempoOfPeriod (beats.front().intervalMs);

    if (! state.wantBeatGrid)
    {
        if (callback != nullptr)
            callback->reserved (request, beats.front().code);
        return;
    }

    if (callback != nullptr)
    {
        std::vector<BeatRecord> records;
        records.reserve (beats.size() + 2);
        // The widening comes first, as position times 1000000 would overflow 32 bits after a few
        // thousand frames.
        for (const auto& beat : beats)
            records.push_back (recordAt ((std::int64_t) beat.position * 1000000 / rate, (std::int16_t) beat.code,
                                         tempoOfPeriod (beat.intervalMs)));

        // A BPM of 0 must stay out, since doubling it would never reach the lowest tempo and the
        // loop would not end.
        if (! state.requestQuick && state.bpmTimes100 != 0)
        {
            const TempoRange range = tempoRangeFor (state.tempoRangeIndex);
            const std::int64_t trackLengthUs = (std::int64_t) state.trackLength * 1000000 / rate;
            const auto lowest = (std::uint32_t) range.lowest * 100;
            const auto highest = (std::uint32_t) range.highest * 100;
            // One direction is chosen up front: in the range 48 to 95, 47.90 BPM doubles to 95.80,
            // which is above 95, and halving it again would go round forever.
            if (state.bpmTimes100 < lowest)
            {
                while (state.bpmTimes100 < lowest)
                {
                    doubleBeatGrid (records, trackLengthUs);
                    state.bpmTimes100 *= 2;
                }
            }
            else
            {
                while (state.bpmTimes100 > highest)
                {
                    halveBeatGrid (records, trackLengthUs);
                    state.bpmTimes100 /= 2;
                }
            }
        }

        std::vector<db::sBeatInfo> entries;
        entries.reserve (records.size());
        for (const auto& r : records)
            entries.push_back ({ (std::uint16_t) r.beatInBar, r.tempo, (std::uint32_t) std::max (r.timeMs, 0) });
        state.reportedBeats = (std::int32_t) entries.size();
        callback->writeBeatGrid (request, entries.data(), (std::int32_t) entries.size());
        state.reportedGrid = std::move (entries);
    }

    // With fewer beats, the state keeps its earlier first beat and bar position.
    if ((std::int32_t) beats.size() >= kMinimumBeatsForStart)
    {
        std::int32_t firstBeat = (std::int32_t) ((std::int64_t) beats.front().position * 1000000 / rate / 1000);
        static constexpr std::int32_t kBarPosition[] = { 1, 4, 3, 2 };
        const std::int32_t number = beats.front().code;
        std::int32_t bar = number >= 1 && number <= 4 ? kBarPosition[number - 1] : 1;
        if (firstBeatTempo != state.bpmTimes100 && state.bpmTimes100 != 0)
        {
            const double b = 6000000.0 / state.bpmTimes100;
            // Steps back one folded beat when the first beat lies between one and two periods: at
            // 12000 the period is 500 ms, so 700 becomes 200.
            if (b < firstBeat && firstBeat < 2.0 * b)
            {
                firstBeat -= (std::int32_t) b;
                bar = bar == 1 ? 4 : bar - 1;
            }
        }
        state.firstBeatMs = firstBeat;
        state.barPosition = bar;
    }
}

} // namespace analyzer
