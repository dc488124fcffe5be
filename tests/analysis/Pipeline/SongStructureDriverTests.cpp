/*
 * Runs analyzeSongStructure over generated tracks and checks its outcome and what it writes back
 * through the callback. GridStore plays the stored grid: it hands out its beats, and a correction
 * or a structure result lands in it, where the tests look. inputFor makes a request that is
 * accepted as it stands, and the tests then change the fields they are about. The cases run from
 * frames kept in memory, refused grids, failures and stops to the grid corrections of stage A, and
 * the last test calls correctBeatGrid directly.
 */
#include "Source/analysis/Phrase/BarOnsetPattern.h"
#include "Source/analysis/Phrase/PhraseFilters.h"
#include "Source/analysis/Pipeline/BeatGridCollector.h"
#include "Source/analysis/Pipeline/DecodedFrames.h"
#include "Source/analysis/Pipeline/SixteenBitFrames.h"
#include "Source/analysis/Pipeline/SongStructureDriver.h"
#include "Source/analysis/Pipeline/SongStructureResult.h"

#include "support/HandOverDigest.h"
#include "support/MemoryPcmReader.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace analyzer;

namespace
{
constexpr double kRate = 44100.0;
constexpr double kBpm = 128.0;
constexpr double kBeatMs = 60000.0 / kBpm; // 468.75

// Keeps the stored grid (`beats`), hands it out and records what is
// written back.
class GridStore : public BeatGridCollector
{
public:
    int songStructWrites = 0;
    std::int32_t lastFailed = -1;

    // A grid at 128 BPM from `firstMs` (numbered from `firstNumber`) over
    // `seconds`, optionally with one beat before it.
    void fill (double firstMs, double seconds, int firstNumber = 1, bool beatBefore = false)
    {
        beats.clear();
        // Each time comes from k times the period, so cutting to whole milliseconds does not add
        // up: 0, 468, 937, 1406. For k = -1 the plain remainder would be negative; adding 4 before
        // the second one gives number 4 ahead of a first beat numbered 1. The beat before needs
        // firstMs of at least one period, as times are unsigned.
        for (int k = beatBefore ? -1 : 0; firstMs + k * kBeatMs < seconds * 1000.0; ++k)
            beats.push_back ({ (std::uint16_t) (((firstNumber - 1 + k) % 4 + 4) % 4 + 1), (std::uint16_t) (kBpm * 100),
                               (std::uint32_t) (firstMs + k * kBeatMs) });
    }

    SongStructureResult lastStructure;

    std::int32_t writeSongStruct (AnalyzeRequestRecord*, std::int32_t failed, const SongStructureResult* result) override
    {
        ++songStructWrites;
        lastFailed = failed;
        // The result is copied, so a test can read it after the run; a write without one leaves
        // the last copy in place.
        if (result != nullptr)
            lastStructure = *result;
        return 0;
    }
    std::int32_t getBeatGrid (AnalyzeRequestRecord*, std::unique_ptr<std::uint32_t[]>& entries,
                              std::int32_t& count) override
    {
        count = (std::int32_t) beats.size();
        // Two words per beat: the bar number in the low half and the tempo in the high half of the
        // first, the time in the second. Beat 1 at 128 BPM at 468 ms is 0x32000001, 468.
        entries = std::make_unique<std::uint32_t[]> (2 * beats.size());
        for (std::size_t i = 0; i < beats.size(); ++i)
        {
            entries[2 * i] = beats[i].beatInBar | ((std::uint32_t) beats[i].bpmX100 << 16);
            entries[2 * i + 1] = beats[i].timeMs;
        }
        return 0;
    }
};

// Kicks on the off-beat eighths of a grid at 100 ms, too soft for a strong
// attack, over 30 s.
std::vector<float> offBeatKicks()
{
    // The first kick lies at 100 + 234.375 = 334.375 ms, midway between two grid beats.
    return testkit::kickTrack (kBpm, kRate, (std::size_t) (30 * kRate), 100.0 + kBeatMs / 2.0, 0.5);
}

void expectMovedBy (const std::vector<db::sBeatInfo>& moved, const std::vector<db::sBeatInfo>& original,
                    std::uint32_t ms)
{
    ASSERT_EQ (moved.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ (moved[i].timeMs, original[i].timeMs + ms) << i;
}

// store may be null for a run without a callback. beatCount is a fixed 200 that does not follow
// the grid in the store, and length is one less than the frames the reader holds.
SongStructureInput inputFor (std::int32_t frames, double rate, std::int32_t firstBeatMs, GridStore* store)
{
    SongStructureInput input;
    input.bpmTimes100 = (std::uint32_t) (kBpm * 100);
    input.firstBeatMs = firstBeatMs;
    input.barPosition = 1;
    input.keyCode = -1;
    input.beatCount = 200;
    input.length = frames - 1;
    input.rate = (std::int32_t) rate;
    input.fixBarsFromPhrases = true;
    input.fileName = "kit.wav";
    input.callback = store;
    return input;
}

// 20 s of silence with a grid from 0 ms, the song structure requested.
struct SilentTrack
{
    // input.callback points at store, so both live in the same object, and a copy of it would
    // still point at the first one's store.
    GridStore store;
    testkit::MemoryPcmReader reader { std::vector<float> ((std::size_t) (kRate * 20.0), 0.0f) };
    SongStructureInput input;

    SilentTrack()
    {
        store.fill (0, 20.0);
        input = inputFor (reader.frames(), kRate, 0, &store);
        input.requestSongStructure = true;
    }
};

// The sectioned kit track at 128 BPM, made once for the program.
const std::vector<float>& kitTrack()
{
    static const auto track = testkit::sectionedTrack (kBpm, kRate);
    return track;
}

// Stage A through the driver on `signal` with the grid at `gridMs`.
SongStructureOutcome runOn (const std::vector<float>& signal, std::int32_t gridMs, GridStore& store)
{
    store.fill (gridMs, (double) signal.size() / kRate);
    testkit::MemoryPcmReader reader (signal);
    return analyzeSongStructure (inputFor (reader.frames(), kRate, gridMs, &store), reader);
}
} // namespace

// A reader whose right side is the left one scaled by -0.6 (the step mixes
// the two unequally), counting its reads.
class StereoReader : public testkit::MemoryPcmReader
{
public:
    using MemoryPcmReader::MemoryPcmReader;
    // Tells whether the step went to the reader at all or worked from the kept frames.
    int reads = 0;

    std::int32_t read (std::int32_t firstFrame, vqxfrm::Float2* destination, std::int32_t count) override
    {
        ++reads;
        const auto n = MemoryPcmReader::read (firstFrame, destination, count);
        for (std::int32_t i = 0; i < n; ++i)
            destination[i].right = -0.6f * destination[i].left;
        return n;
    }
};

TEST (SongStructureDriver, KeptFirstFramesGiveTheResultsOfDecodingTheTrackAgain)
{
    // `kept`: frames kept before the step, as the worker's first pass keeps
    // them; -1 the first pass's frames, -2 one frame fewer, 0 the whole track.
    struct Case
    {
        double rate;
        int sections; // the sectioned kit track (123.75 s) this many times over
        bool songStructure;
        std::int32_t kept;
        bool decodesAgain;
    };
    const Case cases[] = {
        { 44100.0, 1, true, 0, false },   // both passes from memory
        { 48000.0, 2, false, -1, false }, // past stage A's 210 s: only those are read
        { 44100.0, 1, false, -2, true },  // one frame short: decoded again
    };
    for (const auto& c : cases)
    {
        static const auto kitTrack48 = testkit::sectionedTrack (kBpm, 48000.0);
        const auto& once = c.rate == kRate ? kitTrack() : kitTrack48;
        std::vector<float> track;
        // Two times 123.75 s make 247.5 s, longer than the 210 s stage A reads.
        for (int k = 0; k < c.sections; ++k)
            track.insert (track.end(), once.begin(), once.end());
        const std::string what = std::to_string ((int) c.rate) + " Hz, " + std::to_string (c.sections) + " x, kept "
                               + std::to_string (c.kept);

        struct Run
        {
            GridStore store;
            SongStructureOutcome outcome;
            std::uint64_t digest = 0;
            int reads = 0;
        };
        // Runs the driver on a fresh reader and store, so the run that decodes and the run from
        // kept frames share only the track.
        auto run = [&] (bool keep, Run& r) {
            StereoReader reader (track);
            r.store.fill (0, (double) track.size() / c.rate);
            auto input = inputFor (reader.frames(), c.rate, 0, &r.store);
            input.requestSongStructure = c.songStructure;
            // The digest of the context handed to the observer catches differences that the
            // outcome's fields do not show.
            input.handOverObserver = [&r] (const SongStructureContext& context) { r.digest = testkit::handOverDigest (context); };
            SixteenBitFrames frames;
            if (keep)
            {
                const auto firstPass = songStructureFirstPassFrames (input.rate, input.length);
                frames.reset (c.kept == 0 ? input.length : firstPass - (c.kept == -2 ? 1 : 0));
                std::vector<vqxfrm::Float2> block (4096);
                std::vector<float> left (block.size()), right (block.size());
                // Blocks go on to the end of the track even where reset was given fewer frames;
                // the last block is cut to what is left.
                for (std::int32_t at = 0; at < input.length; at += (std::int32_t) block.size())
                {
                    const auto n = reader.read (at, block.data(), std::min ((std::int32_t) block.size(), input.length - at));
                    for (std::int32_t i = 0; i < n; ++i)
                    {
                        left[(std::size_t) i] = sixteenBit (block[(std::size_t) i].left);
                        right[(std::size_t) i] = sixteenBit (block[(std::size_t) i].right);
                    }
                    frames.keep (at, left.data(), right.data(), n);
                }
                input.firstFrames = &frames;
                // The reads that filled frames are not the driver's, so the count starts again.
                reader.reads = 0;
            }
            r.outcome = analyzeSongStructure (input, reader);
            r.reads = reader.reads;
        };
        Run decoded, kept;
        run (false, decoded);
        run (true, kept);

        // Two refused runs could agree on everything, so the decoded run has to be admitted first.
        ASSERT_TRUE (decoded.outcome.admitted) << what;
        EXPECT_EQ (decoded.outcome.stageCDRan, c.songStructure) << what;
        // Kept frames serve only when they cover all the step needs: one frame short and it reads
        // again.
        EXPECT_EQ (kept.reads > 0, c.decodesAgain) << what;
        const auto& a = decoded.outcome;
        const auto& b = kept.outcome;
        EXPECT_EQ (b.stageASamples, a.stageASamples) << what;
        EXPECT_EQ (b.stageAFirstBeatMs, a.stageAFirstBeatMs) << what;
        EXPECT_EQ (b.stageAStartBeat, a.stageAStartBeat) << what;
        EXPECT_EQ (b.kickPatternFound, a.kickPatternFound) << what;
        EXPECT_EQ (b.firstAudibleBeat, a.firstAudibleBeat) << what;
        EXPECT_EQ (b.gridRewritten, a.gridRewritten) << what;
        EXPECT_EQ (b.stageCBatches, a.stageCBatches) << what;
        EXPECT_EQ (b.stageCBeats, a.stageCBeats) << what;
        EXPECT_EQ (b.stageDStructured, a.stageDStructured) << what;
        EXPECT_EQ (kept.digest, decoded.digest) << what;
        ASSERT_EQ (kept.store.beats.size(), decoded.store.beats.size()) << what;
        for (std::size_t i = 0; i < kept.store.beats.size(); ++i)
        {
            EXPECT_EQ (kept.store.beats[i].timeMs, decoded.store.beats[i].timeMs) << what << ", beat " << i;
            EXPECT_EQ (kept.store.beats[i].beatInBar, decoded.store.beats[i].beatInBar) << what << ", beat " << i;
        }
        const auto& x = decoded.store.lastStructure;
        const auto& y = kept.store.lastStructure;
        EXPECT_EQ (y.phraseCount, x.phraseCount) << what;
        EXPECT_EQ (y.mood, x.mood) << what;
        EXPECT_EQ (y.songEndBeat, x.songEndBeat) << what;
        EXPECT_EQ (y.phraseStartBeat, x.phraseStartBeat) << what;
        EXPECT_EQ (y.phraseKind, x.phraseKind) << what;
    }
}

TEST (SongStructureDriver, ReadsBlocksOfAboutOnePointSevenSecondsAndAtMost210Seconds)
{
    struct Case
    {
        double rate;
        double seconds;
        std::int32_t blockFrames;
        std::int32_t stageASamples;
    };
    // A block is about 1.707 s at both rates: 75264 / 44100 and 81920 / 48000. Stage A keeps one
    // sample in eight: 4409999 frames give 551249, and 300 s are cut to 210 s, so 10080000 / 8 =
    // 1260000.
    const Case cases[] = { { 44100.0, 100.0, 75264, 551249 }, { 48000.0, 300.0, 81920, 1260000 } };
    for (const auto& c : cases)
    {
        testkit::MemoryPcmReader reader ((std::int32_t) (c.rate * c.seconds), [] (std::int64_t) { return 0.0f; });
        const auto outcome = analyzeSongStructure (inputFor (reader.frames(), c.rate, 0, nullptr), reader);
        EXPECT_TRUE (outcome.admitted) << c.rate;
        EXPECT_EQ (outcome.blockFrames, c.blockFrames) << c.rate;
        EXPECT_EQ (outcome.stageASamples, c.stageASamples) << c.rate;
        EXPECT_EQ (outcome.stageAFirstBeatMs, 0) << c.rate;
        EXPECT_EQ (outcome.stageAStartBeat, 1) << c.rate;
    }
}

TEST (SongStructureDriver, GridsItCannotUseGetNoSongStructure)
{
    struct Case
    {
        const char* what;
        std::int32_t beats;
        std::uint32_t bpmTimes100;
        std::int32_t firstBeatMs;
        std::int32_t channels;
        double seconds;
    };
    // Each row spoils one value of a request that would be accepted. One beat lasts 468.75 ms, so
    // a first beat at 470 ms is too late, and 3.7 s are 7.9 beats, of which seven are whole.
    const Case cases[] = {
        { "2430 beats", 2430, 12800, 0, 2, 30.0 },       { "BPM 0", 200, 0, 0, 2, 30.0 },
        { "no first beat", 200, 12800, -1, 2, 30.0 },    { "first beat past one beat", 200, 12800, 470, 2, 30.0 },
        { "three channels", 200, 12800, 0, 3, 30.0 },    { "seven beats", 200, 12800, 0, 2, 3.7 },
    };
    for (const auto& c : cases)
    {
        GridStore store;
        store.fill (0, c.seconds);
        const auto before = store.beats.size();
        testkit::MemoryPcmReader reader ((std::int32_t) (kRate * c.seconds), [] (std::int64_t) { return 0.0f; });
        auto input = inputFor (reader.frames(), kRate, c.firstBeatMs, &store);
        input.beatCount = c.beats;
        input.bpmTimes100 = c.bpmTimes100;
        input.channels = c.channels;
        input.requestSongStructure = true;
        const auto outcome = analyzeSongStructure (input, reader);
        EXPECT_FALSE (outcome.admitted) << c.what;
        // A refused grid is still marked as requested, while a run that was told to exit is not.
        EXPECT_TRUE (outcome.songStructureRequested) << c.what;
        EXPECT_EQ (store.gridReports + store.songStructWrites, 0) << c.what;
        EXPECT_EQ (store.beats.size(), before) << c.what;
    }
}

TEST (SongStructureDriver, ASilentTrackIsReportedWithoutStructure)
{
    SilentTrack silent;
    const auto outcome = analyzeSongStructure (silent.input, silent.reader);
    EXPECT_TRUE (outcome.songStructureRequested);
    EXPECT_EQ (silent.store.songStructWrites, 1);
    EXPECT_EQ (silent.store.lastFailed, 1);
}

TEST (SongStructureDriver, FailuresAndStopsReportNothingAndLeaveNoMemory)
{
    SilentTrack silent;
    auto& store = silent.store;
    auto& reader = silent.reader;
    auto& input = silent.input;
    // A bar has positions 1 to 4, so 5 makes the set-up throw, with the file name in the message.
    input.barPosition = 5;
    try
    {
        analyzeSongStructure (input, reader);
        ADD_FAILURE() << "a bar position of 5 was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ (std::string (e.what()), "[SongStructureAnalyze] \"kit.wav\" initialize error: ");
    }

    // A reader that fails half-way through pass 1: the failure goes out, the
    // work memory with it (LeakSanitizer checks at exit).
    testkit::MemoryPcmReader failing (reader.frames(), [] (std::int64_t i) -> float {
        // Frame 300000 is 6.8 s into the track and lies in the fourth block of 75264 frames, so
        // three blocks go through before the failure.
        if (i > 300000)
            throw std::runtime_error ("decoder failed");
        return 0.0f;
    });
    input.barPosition = 1;
    EXPECT_THROW (analyzeSongStructure (input, failing), std::runtime_error);
    // The store is the same one as above, so this covers the refused bar position too.
    EXPECT_EQ (store.gridReports + store.songStructWrites, 0);

    // Asked to exit after a few reads: the pass ends without a failure and
    // without a report.
    input.barPosition = 1;
    int checks = 0;
    // False for the first 40 calls and true from then on, so the run is under way when it is told
    // to stop.
    input.shouldExit = [&checks] { return ++checks > 40; };
    const auto outcome = analyzeSongStructure (input, reader);
    EXPECT_FALSE (outcome.songStructureRequested);
    EXPECT_EQ (outcome.stageAStartBeat, -1);
    EXPECT_EQ (store.gridReports + store.songStructWrites, 0);
}

TEST (SongStructureStageA, KitTrackKeepsItsGridAndPlaysFourOnTheFloorInTheDrumBars)
{
    GridStore store;
    const auto outcome = runOn (kitTrack(), 0, store);
    EXPECT_EQ (outcome.kickPatternFound, 0);
    EXPECT_EQ (outcome.stageAFirstBeatMs, 0);
    EXPECT_EQ (outcome.stageAStartBeat, 1);
    EXPECT_FALSE (outcome.gridRewritten);
    EXPECT_EQ (store.gridReports, 0);

    // Pattern 1 of the decimated track: the intro and outro bars (drums
    // only) hold a kick on every beat and nothing else. The outro's first
    // bar (57) is left out: the envelope still carries the bass of the bar
    // before, so its first kick rises by only 0.35 of the others and the
    // bar holds steps 4, 8 and 12.
    DecimationFilter decimator;
    // Samples are thinned by 8 to 5512.5 Hz. The limit of 0.4 of that rate, 2205 Hz, stays under
    // its half, 2756.25 Hz, so higher sounds fold into the pattern as little as possible.
    ASSERT_TRUE (designDecimationFilter (decimator, 8, 0.4 * kRate / 8.0, kRate));
    AnalysisDoubleArray input, decimated;
    std::vector<double> samples (kitTrack().begin(), kitTrack().end());
    AnalysisDoubleArray::assign (input, samples.data(), (std::int32_t) samples.size());
    ASSERT_TRUE (biquadCascadeRun (decimator, input, decimated));
    SongStructureContext context;
    // The filters are made for the thinned rate, the same that barOnsetPattern is given below; the
    // two have to agree.
    songStructureStageAFilters (context, kRate / 8.0);
    AnalysisByteArray pattern;
    ASSERT_TRUE (barOnsetPattern (context, decimated, 0, pattern, kBpm, kRate / 8.0));
    ASSERT_GE (pattern.count, 64 * 16);
    const std::vector<std::uint8_t> fourOnTheFloor { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    for (int bar = 1; bar <= 64; ++bar)
    {
        if (! (bar <= 8 || bar >= 58))
            continue;
        const std::vector<std::uint8_t> steps (pattern.data + 16 * (bar - 1), pattern.data + 16 * bar);
        EXPECT_EQ (steps, fourOnTheFloor) << "bar " << bar;
    }
}

TEST (SongStructureStageA, KicksOnTheOffBeatsMoveTheGridHalfABeat)
{
    GridStore store;
    // The comma expression fills the store and then copies its beats. The copy is needed because
    // the run rewrites the store; runOn first fills it again with the same grid.
    const auto before = (store.fill (100, 30.0), store.beats);
    const auto outcome = runOn (offBeatKicks(), 100, store);
    // Half a beat is 234.375 ms, and the expected move is 235 whole milliseconds, from 100 to 335.
    EXPECT_EQ (outcome.stageAFirstBeatMs, 335);
    ASSERT_TRUE (outcome.gridRewritten);
    expectMovedBy (store.beats, before, 235);
}

TEST (SongStructureStageA, ARunCorrectsTheGridItReportedNotOneAlreadyCorrected)
{
    // Another analysis of the same track has already moved the stored grid;
    // this run moves its own grid once.
    GridStore store;
    store.fill (100, 30.0);
    const auto reported = store.beats;
    // The store stands at 335 ms and the reported grid at 100 ms. Starting from the stored one
    // would end at 570 ms, so the result shows which grid was corrected.
    store.fill (335, 30.0);
    testkit::MemoryPcmReader reader (offBeatKicks());
    auto input = inputFor (reader.frames(), kRate, 100, &store);
    input.reportedGrid = &reported;
    const auto outcome = analyzeSongStructure (input, reader);
    ASSERT_TRUE (outcome.gridRewritten);
    expectMovedBy (store.beats, reported, 235);
}

TEST (SongStructureStageA, AStrongFirstKickAfterSilenceBecomesTheFirstBeat)
{
    GridStore store;
    // The kick at level 0.9 lies between the grid beats at 0 and 468 ms. The first beat moves onto
    // it at 351 ms, its time cut to whole milliseconds.
    const auto signal = testkit::kickTrack (kBpm, kRate, (std::size_t) (30 * kRate), 351.6, 0.9);
    const auto outcome = runOn (signal, 0, store);
    EXPECT_EQ (outcome.stageAFirstBeatMs, 351);
    EXPECT_TRUE (outcome.gridRewritten);
}

TEST (SongStructureStageA, FirstAudibleBeatCountsTheSilentBeats)
{
    GridStore store;
    // Eight beats of silence last 3750 ms. Beats count from 1, so the ninth is the first with
    // sound, and the softer kicks leave the first beat at 0.
    const auto signal = testkit::kickTrack (kBpm, kRate, (std::size_t) (30 * kRate), 8 * kBeatMs, 0.5);
    const auto outcome = runOn (signal, 0, store);
    EXPECT_EQ (outcome.stageAFirstBeatMs, 0);
    EXPECT_EQ (outcome.firstAudibleBeat, 9);
}

TEST (BarCorrection, NumbersFromTheEntryAtTheFirstBeatAndMovesEveryTime)
{
    // The first eight beat numbers.
    auto numbers = [] (const std::vector<db::sBeatInfo>& grid) {
        std::vector<int> n;
        for (std::size_t i = 0; i < std::min<std::size_t> (grid.size(), 8); ++i)
            n.push_back (grid[i].beatInBar);
        return n;
    };
    GridStore store;
    store.fill (200, 4.0); // 200, 668, ... numbered 1, 2, 3, 4, ...
    auto grid = store.beats;
    // Old and new first beat are both 200 ms, so no time moves. Bar position 2 means the second
    // beat is number 1, which makes the first one 4.
    ASSERT_TRUE (correctBeatGrid (grid, 200, 1, 200, 2));
    EXPECT_EQ (numbers (grid), (std::vector<int> { 4, 1, 2, 3, 4, 1, 2, 3 }));
    for (std::size_t i = 0; i < grid.size(); ++i)
        EXPECT_EQ (grid[i].timeMs, store.beats[i].timeMs);

    // The stored grid starts one beat before the first beat stage A used.
    store.fill (600, 4.0, 1, true);
    grid = store.beats;
    // The entry at 600 ms gets number 4, as above, and the one before it, at 131 ms, counts back
    // to 3. The times move by 620 - 600 = 20 ms.
    ASSERT_TRUE (correctBeatGrid (grid, 600, 1, 620, 2));
    EXPECT_EQ (numbers (grid), (std::vector<int> { 3, 4, 1, 2, 3, 4, 1, 2 }));
    for (std::size_t i = 0; i < grid.size(); ++i)
        EXPECT_EQ (grid[i].timeMs, store.beats[i].timeMs + 20);

    grid = store.beats;
    // Same first beat and same bar position: false says there is nothing to correct.
    EXPECT_FALSE (correctBeatGrid (grid, 600, 1, 600, 1));
}
