#include "Source/analysis/Phrase/PhraseBoundaryKernels.h"
#include "Source/analysis/Phrase/PhraseFilters.h"
#include "Source/analysis/Phrase/SongStructureContext.h"
#include "Source/analysis/Phrase/SongStructureStageB.h"
#include "Source/analysis/Pipeline/BeatGridCollector.h"
#include "Source/analysis/Pipeline/DecodedFrames.h"
#include "Source/analysis/Pipeline/SongStructureDriver.h"
#include "Source/analysis/Pipeline/SongStructureResult.h"

#include "support/HandOverDigest.h"
#include "support/MemoryPcmReader.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

using namespace analyzer;

namespace stagectests
{
constexpr double kTempo = 128.0;

class StructureStore : public BeatGridCollector
{
public:
    int writes = 0;
    std::int32_t lastFailed = -1;
    std::int32_t lastPhraseCount = -1;
    SongStructureResult last;

    std::int32_t writeSongStruct (AnalyzeRequestRecord*, std::int32_t failed, const SongStructureResult* r) override
    {
        ++writes;
        lastFailed = failed;
        lastPhraseCount = r != nullptr ? r->phraseCount : -1;
        if (r != nullptr)
            last = *r;
        return 0;
    }
};

// What the last stage would read, copied out of the hand-over.
struct HandOver
{
    std::int32_t beatCount = 0, downbeatBeat = 0, semitoneColumns = 0;
    std::int32_t spectrumBeatRows = 0, spectrumBeatColumns = 0, spectrumFineRows = 0, spectrumFineColumns = 0;
    std::int32_t halfBarRows = 0, halfBarColumns = 0, semitoneRows = 0, semitoneTableColumns = 0;
    std::vector<double> lowBeatAccent, lowBeatPeak, midBandBeatPeak, lowQuarterPeak, semitone;
    std::vector<std::uint8_t> patternA, patternB;
    std::uint64_t digest = 0;
};

struct Analysed
{
    SongStructureOutcome outcome;
    HandOver handOver;
    StructureStore store;
};

std::unique_ptr<Analysed> analyse (std::vector<float> track, double rate, std::int32_t barPosition = 1)
{
    auto result = std::make_unique<Analysed>();
    testkit::MemoryPcmReader reader (std::move (track));
    SongStructureInput input;
    input.bpmTimes100 = (std::uint32_t) (kTempo * 100);
    input.firstBeatMs = 0;
    input.barPosition = barPosition;
    input.keyCode = -1;
    input.beatCount = 200;
    input.length = reader.frames() - 1;
    input.rate = (std::int32_t) rate;
    input.requestSongStructure = true;
    input.fileName = "kit.wav";
    input.callback = &result->store;
    auto& h = result->handOver;
    input.handOverObserver = [&h] (const SongStructureContext& c) {
        const auto& o = c.handOver;
        h.digest = testkit::handOverDigest (c);
        h.beatCount = c.outBeatCount;
        h.downbeatBeat = c.outDownbeatBeat;
        h.semitoneColumns = c.outSemitoneColumns;
        h.spectrumBeatRows = o.spectrumBeat.rows;
        h.spectrumBeatColumns = o.spectrumBeat.columns;
        h.spectrumFineRows = o.spectrumFine.rows;
        h.spectrumFineColumns = o.spectrumFine.columns;
        h.halfBarRows = o.spectrumHalfBar.rows;
        h.halfBarColumns = o.spectrumHalfBar.columns;
        h.semitoneRows = o.semitoneSpectrum.rows;
        h.semitoneTableColumns = o.semitoneSpectrum.columns;
        h.semitone = o.semitoneSpectrum.values;
        h.lowBeatAccent.assign (o.lowBeatAccent.data, o.lowBeatAccent.data + o.lowBeatAccent.count);
        h.lowBeatPeak.assign (o.lowBeatPeak.data, o.lowBeatPeak.data + o.lowBeatPeak.count);
        h.midBandBeatPeak.assign (o.midBandBeatPeak.data, o.midBandBeatPeak.data + o.midBandBeatPeak.count);
        h.patternA.assign (o.rhythmPatternA.data, o.rhythmPatternA.data + o.rhythmPatternA.count);
        h.patternB.assign (o.rhythmPatternB.data, o.rhythmPatternB.data + o.rhythmPatternB.count);
        h.lowQuarterPeak.assign (o.lowQuarterPeak.data, o.lowQuarterPeak.data + o.lowQuarterPeak.count);
    };
    result->outcome = analyzeSongStructure (input, reader);
    return result;
}

// The kit track at each rate, analysed once for the program.
const Analysed& kit (double rate)
{
    static std::unique_ptr<Analysed> at44 = analyse (testkit::sectionedTrack (kTempo, 44100.0), 44100.0);
    static std::unique_ptr<Analysed> at48 = analyse (testkit::sectionedTrack (kTempo, 48000.0), 48000.0);
    return rate == 44100.0 ? *at44 : *at48;
}

template <typename Array, typename Value>
void fill (Array& array, const std::vector<Value>& values)
{
    Array::assign (array, values.data(), (std::int32_t) values.size());
}

// A context whose header is filled as the driver fills it.
void fillHeader (SongStructureContext& c, double rate, std::int32_t frames)
{
    c.sampleRate = rate;
    c.decimationHigh = 2;
    c.decimationMid = 8;
    c.decimationLow = 32;
    c.rateHigh = rate * 0.5;
    c.rateMid = rate * 0.125;
    c.rateLow = rate * 0.03125;
    c.bpm = kTempo;
    c.totalFrames = frames - 1;
}

// The track as the driver mixes it, decimated to the mid band in one run.
std::vector<double> midBand (const std::vector<float>& track, double rate)
{
    std::vector<double> mixed (track.size());
    for (std::size_t i = 0; i < track.size() - 1; ++i)
    {
        const double v = sixteenBit (track[i]);
        mixed[i] = (0.99 * v + (1.0 - 0.99) * v) * 3.0517578125e-05;
    }
    mixed.pop_back(); // the driver reads all frames but the last
    DecimationFilter decimator;
    designDecimationFilter (decimator, 8, 0.4 * rate / 8.0, rate);
    AnalysisDoubleArray in, out;
    AnalysisDoubleArray::assign (in, mixed.data(), (std::int32_t) mixed.size());
    biquadCascadeRun (decimator, in, out);
    return std::vector<double> (out.data, out.data + out.count);
}

// Gain in dB of a cascade of sections at f Hz.
double gainDb (const BiquadSection* sections, int count, double f, double rate)
{
    const std::complex<double> z = std::polar (1.0, -2.0 * std::numbers::pi * f / rate);
    std::complex<double> h = 1.0;
    for (int k = 0; k < count; ++k)
    {
        const auto& s = sections[k];
        h *= (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
    }
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace stagectests

using namespace stagectests;

TEST (SongStructureStageB, ReservesFortySecondsAndBuildsTheBandsAndKernelsForTheRate)
{
    struct Case
    {
        double rate;
        std::int32_t midReserve;
        double highCutoff;
        std::int32_t longestKernel;
    };
    const Case cases[] = { { 44100.0, 220500, 12127.5, 6742 }, { 48000.0, 240000, 13200.0, 7338 } };
    for (const auto& k : cases)
    {
        SongStructureContext c;
        fillHeader (c, k.rate, (std::int32_t) (k.rate * 60.0));
        ASSERT_TRUE (songStructureStageB (c, 0, 1)) << k.rate;
        EXPECT_EQ (c.bandSignalMid.capacityBytes / sizeof (double), (std::uint64_t) k.midReserve) << k.rate;
        EXPECT_EQ (c.bandSignalMid.count, 0);
        EXPECT_NEAR (gainDb (c.highBandFilter.sections, 4, k.highCutoff, k.rate), -3.0103, 1e-3) << k.rate;
        EXPECT_LT (gainDb (c.highBandFilter.sections, 4, k.highCutoff / 2.0, k.rate), -40.0) << k.rate;
        EXPECT_EQ (c.semitoneKernelLength.data[0], k.longestKernel) << k.rate;
        EXPECT_EQ (c.beatCount, 127) << k.rate; // 60 s less one frame
        EXPECT_EQ (c.runStageCD, 1) << k.rate;
    }
}

TEST (SongStructureStageB, ThirtyBeatsAfterTheDownbeatSkipTheSecondPass)
{
    // 31 beats and a half at 128 BPM: 31 beats, 30 after the first downbeat.
    const auto frames = (std::size_t) (31.5 * 60.0 / kTempo * 44100.0);
    auto analysed = analyse (testkit::kickTrack (kTempo, 44100.0, frames, 0.0, 0.5), 44100.0);
    EXPECT_TRUE (analysed->outcome.admitted);
    EXPECT_FALSE (analysed->outcome.stageCDRan);
    EXPECT_EQ (analysed->store.writes, 1);
    EXPECT_EQ (analysed->store.lastFailed, 1);
    EXPECT_EQ (analysed->store.lastPhraseCount, 0);
}

TEST (SongStructureStageC, KitTrackFillsEveryTableForTheWholeTrack)
{
    struct Case
    {
        double rate;
        std::int32_t semitoneColumns;
    };
    for (const Case k : { Case { 44100.0, 2638 }, Case { 48000.0, 2871 } })
    {
        const auto& a = kit (k.rate);
        const auto& h = a.handOver;
        ASSERT_TRUE (a.outcome.stageCDRan) << k.rate;
        EXPECT_EQ (a.outcome.stageCBatches, 4) << k.rate; // 72, 72, 72 and 47 beats
        EXPECT_EQ (a.outcome.stageCBeats, 263) << k.rate;
        EXPECT_EQ (h.beatCount, 263) << k.rate;
        EXPECT_EQ (h.downbeatBeat, 1) << k.rate;
        EXPECT_EQ (h.spectrumBeatRows, 260) << k.rate;
        EXPECT_EQ (h.spectrumBeatColumns, 1024);
        EXPECT_EQ (h.spectrumFineRows, 8320) << k.rate;
        EXPECT_EQ (h.spectrumFineColumns, 128);
        EXPECT_EQ (h.halfBarRows, 130) << k.rate;
        EXPECT_EQ (h.halfBarColumns, 2048);
        EXPECT_EQ (h.semitoneRows, 72);
        EXPECT_EQ (h.semitoneTableColumns, k.semitoneColumns) << k.rate;
        EXPECT_EQ (h.semitoneColumns, k.semitoneColumns) << k.rate;
        EXPECT_EQ (a.store.writes, 1);
    }
}

TEST (SongStructureStageC, SemitoneHopsRunOnAcrossTheBatchCuts)
{
    // Every column equals the kernels applied to the mid band of the whole
    // track at its own hop: the three cuts leave no gap and no overlap.
    const double rate = 44100.0;
    const auto track = testkit::sectionedTrack (kTempo, rate);
    const auto mid = midBand (track, rate);
    SongStructureContext bank;
    fillHeader (bank, rate, (std::int32_t) track.size());
    ASSERT_TRUE (songStructureStageB (bank, 0, 1));
    const auto& h = kit (rate).handOver;
    const std::int32_t longest = bank.semitoneKernelLength.data[0];
    int compared = 0;
    for (int k : { 36, 39, 43, 48, 60 })
    {
        const std::int32_t length = bank.semitoneKernelLength.data[k];
        const double* kernel = bank.semitoneKernels.row (k);
        for (std::int32_t v = 0; v < h.semitoneTableColumns; v += 7)
        {
            const std::int64_t first = longest / 2 + 256 * (std::int64_t) v - length / 2;
            double re = 0.0, im = 0.0;
            for (std::int32_t j = 0; j < length; ++j)
            {
                re += kernel[2 * j] * mid[(std::size_t) (first + j)];
                im += kernel[2 * j + 1] * mid[(std::size_t) (first + j)];
            }
            const double expected = bank.semitoneKernelGain.data[k] * std::sqrt (re * re + im * im);
            const double got = h.semitone[(std::size_t) k * (std::size_t) h.semitoneTableColumns + (std::size_t) v];
            ASSERT_NEAR (got, expected, 1e-9 * (1.0 + expected)) << "semitone " << k << " hop " << v;
            ++compared;
        }
    }
    EXPECT_GT (compared, 1500);
}

TEST (SongStructureStageC, KitTrackBarsAndBassJumps)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        const auto& h = kit (rate).handOver;
        ASSERT_EQ (h.patternA.size(), 65u * 16u) << rate;
        // The drums-only bars hold a kick on every beat and nothing else.
        // The outro's first bar (57) starts while the envelope still carries
        // the bass of the bar before, so its first kick does not stand out.
        const std::vector<std::uint8_t> fourOnTheFloor { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
        auto bar = [&h] (int b) {
            return std::vector<std::uint8_t> (h.patternA.begin() + 16 * (b - 1), h.patternA.begin() + 16 * b);
        };
        for (int b = 1; b <= 64; ++b)
            if (b <= 8 || b >= 58)
            {
                EXPECT_EQ (bar (b), fourOnTheFloor) << rate << " bar " << b;
            }
        EXPECT_EQ (bar (57), (std::vector<std::uint8_t> { 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 })) << rate;

        // Full bass jumps where the bass comes in (beats 33 and 129) and
        // nowhere else.
        ASSERT_EQ (h.lowBeatAccent.size(), 263u);
        std::vector<int> jumps;
        for (std::size_t i = 0; i < h.lowBeatAccent.size(); ++i)
            if (h.lowBeatAccent[i] == 1.0)
                jumps.push_back ((int) i + 1);
        EXPECT_EQ (jumps, (std::vector<int> { 33, 129 })) << rate;
        EXPECT_GT (h.lowBeatPeak[32] / h.lowBeatPeak[31], 1.77) << rate;
    }
}

TEST (SongStructureStageC, ACutInTheLastCallStillMeasuresTheBeatsAfterIt)
{
    // 102 s of drums at 128 BPM: 217 beats; the third cut, after beat 216,
    // comes with the last block.
    const double rate = 44100.0;
    auto analysed = analyse (testkit::drumClickTrack (kTempo, rate, (std::size_t) (102.0 * rate)), rate);
    const auto& h = analysed->handOver;
    ASSERT_EQ (h.beatCount, 217);
    EXPECT_EQ (analysed->outcome.stageCBeats, 217);
    EXPECT_EQ (analysed->outcome.stageCBatches, 4);
    ASSERT_EQ (h.lowBeatPeak.size(), 217u);
    EXPECT_GT (h.lowBeatPeak[216], 0.5 * h.lowBeatPeak[215]);
    EXPECT_GT (h.midBandBeatPeak[216], 0.0);
}

TEST (SongStructureStageC, KitTrackBoundariesAndSongEnd)
{
    const auto& h = kit (44100.0).handOver;
    // The walk lands on the two bass entries.
    AnalysisDoubleArray accents;
    fill (accents, h.lowBeatAccent);
    AnalysisByteArray clearBars;
    fill (clearBars, std::vector<std::uint8_t> (65, 0));
    AnalysisIntArray boundaries;
    std::int32_t count = 0;
    ASSERT_TRUE (phraseBoundaryWalk (1, accents, 1, clearBars, count, boundaries));
    ASSERT_EQ (count, 3);
    EXPECT_EQ (std::vector<std::int32_t> (boundaries.data, boundaries.data + 3), (std::vector<std::int32_t> { 1, 33, 129 }));

    // The music ends where the two silent bars begin. With the outro rule
    // (kind 60) it ends after the last onset of pattern B: in the outro that
    // pattern holds only each bar's accented first kick, and the next beat's
    // level (2 dB down) falls below 0.8 of it, so the end is beat 254.
    AnalysisDoubleArray level, quarters;
    fill (level, h.lowBeatPeak);
    fill (quarters, h.lowQuarterPeak);
    AnalysisByteArray onsets;
    fill (onsets, h.patternB);
    AnalysisIntArray starts;
    fill (starts, std::vector<std::int32_t> (std::begin (testkit::kSectionedTrackSectionBeats),
                                             std::end (testkit::kSectionedTrackSectionBeats)));
    struct Case
    {
        std::int32_t lastKind;
        std::int32_t end;
    };
    for (const Case c : { Case { 20, 257 }, Case { 60, 254 } })
    {
        const std::int32_t lastKind = c.lastKind;
        AnalysisIntArray kinds, kindsOut, ends;
        fill (kinds, std::vector<std::int32_t> { 10, 20, 30, 20, 20, lastKind });
        ASSERT_TRUE (phraseSongEnd (starts, kinds, level, onsets, quarters, 1, kindsOut, ends)) << lastKind;
        ASSERT_EQ (ends.count, 6);
        EXPECT_EQ (ends.data[5], c.end) << lastKind;
        EXPECT_EQ (ends.data[0], 0);
    }
}

TEST (SongStructureStageD, KitTrackPhrasesStartAtTheIntroAndTheFirstChorus)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        const auto& a = kit (rate);
        const auto& r = a.store.last;
        EXPECT_TRUE (a.outcome.stageDStructured) << rate;
        EXPECT_EQ (a.store.lastFailed, 0) << rate;
        ASSERT_GE (r.phraseCount, 2) << rate;
        EXPECT_EQ (r.phraseStartBeat[0], 1) << rate;
        EXPECT_EQ (r.phraseStartBeat[1], 33) << rate;
        EXPECT_EQ (r.phraseKind[0], 1) << rate; // the intro
        // The outro's last kick ends the song three beats before its two
        // silent bars.
        EXPECT_EQ (r.songEndBeat, 254) << rate;
        EXPECT_GE (r.mood, 1u);
        EXPECT_LE (r.mood, 3u);
        EXPECT_EQ (r.majorScale, 1u); // no key counts as key 0
        for (std::int32_t i = 1; i < r.phraseCount; ++i)
            EXPECT_GT (r.phraseStartBeat[(std::size_t) i], r.phraseStartBeat[(std::size_t) i - 1]) << rate;
        for (const auto* beats : { &r.subMarkBeatA, &r.subMarkBeatB, &r.subMarkBeatC, &r.extraBeat })
            for (const auto beat : *beats)
                EXPECT_TRUE (beat == 0 || beat >= 1) << rate;
    }
}

TEST (SongStructureStageD, BarsCountFromTheTracksFirstDownbeatPastTheFirstBatch)
{
    // The kit track after two silent beats, its grid from the first of them
    // with the first downbeat on grid beat 3: the phrases start on the
    // downbeats of that grid, at the sections' beats two later, also after
    // the first 35-second batch.
    const double rate = 44100.0;
    const auto kitTrack = testkit::sectionedTrack (kTempo, rate);
    std::vector<float> track ((std::size_t) std::llround (2.0 * 60.0 / kTempo * rate), 0.0f);
    track.insert (track.end(), kitTrack.begin(), kitTrack.end());
    const auto a = analyse (std::move (track), rate, 3);
    ASSERT_GE (a->outcome.stageCBatches, 2);
    EXPECT_EQ (a->handOver.downbeatBeat, 3);
    const auto& r = a->store.last;
    ASSERT_EQ (a->store.lastFailed, 0);
    ASSERT_GE (r.phraseCount, 2);
    EXPECT_EQ (r.startBeat, 3);
    EXPECT_EQ (r.phraseStartBeat[0], 3);
    EXPECT_EQ (r.phraseStartBeat[1], 35);
    for (std::int32_t i = 0; i < r.phraseCount; ++i)
        EXPECT_EQ (r.phraseStartBeat[(std::size_t) i] % 4, 3) << r.phraseStartBeat[(std::size_t) i];
}

TEST (SongStructureStageD, FortySecondsOfTheKitTrackReportNoStructureAndNoFailure)
{
    // 85 beats pass to stage D, which needs more than 95 for its accent
    // window: the track is reported without a structure, the step stands.
    auto track = testkit::sectionedTrack (kTempo, 44100.0);
    track.resize ((std::size_t) (40.0 * 44100.0));
    std::unique_ptr<Analysed> a;
    ASSERT_NO_THROW (a = analyse (std::move (track), 44100.0));
    EXPECT_TRUE (a->outcome.stageCDRan);
    EXPECT_FALSE (a->outcome.stageDStructured);
    EXPECT_EQ (a->store.writes, 1);
    EXPECT_EQ (a->store.lastFailed, 1);
    EXPECT_EQ (a->store.lastPhraseCount, 0);
}

TEST (SongStructureStageC, TheHandOverIsTheSameByteForByteOnTwoWorkersAtOnce)
{
    std::unique_ptr<Analysed> first, second;
    std::thread other ([&second] { second = analyse (testkit::sectionedTrack (kTempo, 44100.0), 44100.0); });
    first = analyse (testkit::sectionedTrack (kTempo, 44100.0), 44100.0);
    other.join();
    const auto alone = kit (44100.0).handOver.digest;
    // What an optimised build (the analysis benchmark) gives for the same
    // track: the features do not depend on the build type.
    EXPECT_EQ (alone, 0xae8db90ef69668a8ull);
    EXPECT_EQ (first->handOver.digest, alone);
    EXPECT_EQ (second->handOver.digest, alone);
}
