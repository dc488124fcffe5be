/*
 * Runs the analysis workers end to end on synthesised WAV files and compares what they report with
 * what they store. The worker tests mostly write a signal into the fixture's folder, start a run
 * under a numeric id, block in waitForResults until that id has the wanted number of results, and
 * read the recorded reports with of. The interface tests make no worker: they call the write
 * methods of CAnalyzerIF with a request record and, where reports matter, set the receiver by hand
 * and clear it at the end. The remaining tests change screen delegates while results arrive and
 * run the shutdown in its own process.
 */
#include "AnalysisWorkerSupport.h"

#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"
#include "Source/analysis/Files/ColourOverviewFile.h"
#include "Source/analysis/Pipeline/AnalyzerCallback.h"
#include "Source/analysis/Pipeline/SongStructureResult.h"
#include "support/MessageThread.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace workertest;

namespace
{
// A chord pad in C major with a drum click track at 120 BPM on top.
std::vector<float> padWithBeats (int rate, double seconds)
{
    auto pad = testkit::chordPad (3, false, rate, seconds, 440.0, 2.0, 0.35);
    // The click track is asked for at exactly the pad's length, because the loop below indexes
    // both vectors with the same i.
    const auto clicks = testkit::drumClickTrack (120.0, rate, pad.size());
    for (std::size_t i = 0; i < pad.size(); ++i)
        pad[i] += 0.5f * clicks[i];
    return pad;
}

// Reads the grid back from the analysis file, so that a test can compare it with the grid that was
// reported. A file that does not open gives key 0: that fails the test through EXPECT_NE, and the
// caller gets an empty grid.
std::vector<db::sBeatInfo> storedGrid (const juce::String& datPath)
{
    // Held from the open to the close, so that no other holder of this lock gets at the file store
    // between the calls that share the key.
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (analyzer::analysisLock());
    std::vector<db::sBeatInfo> grid;
    const auto key = analyzer::AnalysisFileHelpers::openAnalyzeFile (datPath, false);
    EXPECT_NE (key, 0u) << datPath;
    if (key != 0)
    {
        analyzer_::CMusicAnalyzeFile::getInstance()->getBeatGrid (key, grid);
        analyzer_::CMusicAnalyzeFile::getInstance()->close (key);
    }
    return grid;
}

// Two entries count as equal when toWord gives the same value for both. The sizes are compared
// first because this form of std::equal has no end for b and would read past a shorter one.
bool sameGrid (const std::vector<db::sBeatInfo>& a, const std::vector<db::sBeatInfo>& b)
{
    return a.size() == b.size()
        && std::equal (a.begin(), a.end(), b.begin(),
                       [] (const db::sBeatInfo& x, const db::sBeatInfo& y) { return x.toWord() == y.toWord(); });
}
} // namespace

TEST (AnalysisWorker, ReportsInOrderAndWritesTheAnalysisFiles)
{
    AnalysisFixture fixture;
    const auto file = fixture.folder.file ("pad.wav");
    ASSERT_TRUE (writeMonoAsStereoWav (file, padWithBeats (44100, 40.0), 44100));
    fixture.start (1, file);
    ASSERT_TRUE (fixture.receiver.waitForResults (1, 1));
    const auto r = fixture.receiver.of (1);

    // The vector holds each result reported for the id, so this also checks that there was no
    // second one.
    ASSERT_EQ (r.results, std::vector<int> { 0 });
    EXPECT_EQ (r.key, "C");
    EXPECT_EQ (r.result.openFailed, 0u);
    EXPECT_EQ (r.result.sampleRate, 44100u);
    EXPECT_EQ (r.result.bitsPerSample, 24u);
    // 40 s at 44100 Hz are 1764000 frames, and 1763999 / 44100 is cut to 39.
    EXPECT_EQ (r.result.durationSeconds, 39u); // (frames - 1) / rate
    // The tempo is in hundredths of a BPM, so the 120 BPM clicks must read 12000.
    EXPECT_EQ (r.result.bpmTimes100, 12000u);
    EXPECT_GT (r.result.gain, 0.0f);
    EXPECT_GT (r.result.peak, 0.3f);
    EXPECT_LE (r.result.peak, 1.0f);

    // Progress: each value once, rising; the pass ends at 96 (a key is
    // analysed), the key stages give 97, 98, 99, and 100 comes just before
    // the result.
    ASSERT_GE (r.progress.size(), 5u);
    // Sorted and without equal neighbours together mean strictly rising.
    EXPECT_TRUE (std::is_sorted (r.progress.begin(), r.progress.end()));
    EXPECT_EQ (std::adjacent_find (r.progress.begin(), r.progress.end()), r.progress.end());
    // The size check above keeps end() - 5 inside the vector.
    const std::vector<int> tail (r.progress.end() - 5, r.progress.end());
    EXPECT_EQ (tail, (std::vector<int> { 96, 97, 98, 99, 100 }));
    // order holds the kind of each report by name, in the order of arrival, so its tail shows how
    // reports of different kinds follow each other.
    ASSERT_GE (r.order.size(), 3u);
    EXPECT_EQ (r.order.back(), "result");
    EXPECT_EQ (r.order[r.order.size() - 2], "progress");
    // The grid comes after the pass (96) and before the key stages (97); the
    // last overview after the key stages (99) and before 100.
    const auto at = [&] (const std::string& what, std::size_t from = 0) {
        // Gives an index into order; a name that is not found gives order.size().
        return std::find (r.order.begin() + (std::ptrdiff_t) from, r.order.end(), what) - r.order.begin();
    };
    const auto gridAt = at ("grid");
    EXPECT_EQ (r.gridReports, 1);
    // The four values 97, 98, 99 and 100 come after the grid, so all but four of the progress
    // reports must stand before it.
    EXPECT_EQ (std::count (r.order.begin(), r.order.begin() + gridAt, "progress"), (long) r.progress.size() - 4);
    EXPECT_EQ (r.order[r.order.size() - 3], "wave");
    // An overview made during the run has the full 1200 columns too, not just the part analysed so
    // far. The check for two or more shows that the last one was not the first.
    EXPECT_TRUE (std::all_of (r.waveCounts.begin(), r.waveCounts.end(), [] (int c) { return c == 1200; }));
    EXPECT_GE (r.waveCounts.size(), 2u);

    // The files hold what was reported.
    ASSERT_TRUE (r.datPath.isNotEmpty());
    EXPECT_TRUE (r.datPath.startsWith (fixture.documents.getFullPathName() + "/.BrenmarDJ/Analyze/"));
    EXPECT_TRUE (sameGrid (storedGrid (r.datPath), r.grid));
    // Sized before the read, because the reader is given a bare pointer to fill.
    std::vector<db::sWholeWaveInfo> stored (1200);
    int count = 0;
    ASSERT_EQ (db::readAnalyzeFileHeader (analyzer::extPathFor (r.datPath), stored.data(), count), 0);
    EXPECT_EQ (count, 1200);
    // The memcmp below reads 1200 columns from lastWave, so a shorter one has to end the test
    // here.
    ASSERT_EQ (r.lastWave.size(), 1200u);
    EXPECT_EQ (std::memcmp (stored.data(), r.lastWave.data(), 1200 * sizeof (db::sWholeWaveInfo)), 0);
    EXPECT_GT (r.lastWave[1199].maximum, 0); // the last columns were made
}

TEST (AnalysisWorker, OtherRatesAreAnalysedAtTheAnalysisRate)
{
    AnalysisFixture fixture;
    struct Case
    {
        int fileRate;
        std::uint16_t seconds;
    };
    // 20 s of clicks count as 19 at both rates, as the last frame is left out: (20 * 22050 - 1) /
    // 22050 is 19.
    const Case cases[] = { { 22050, 19 }, { 96000, 19 } };
    // Raised before each start, so the two runs get ids 11 and 12 and their reports are kept
    // apart.
    std::int64_t id = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileRate);
        const auto file = fixture.folder.file ("clicks" + juce::String (c.fileRate) + ".wav");
        ASSERT_TRUE (writeMonoAsStereoWav (file, testkit::drumClickTrack (120.0, c.fileRate, (std::size_t) (20 * c.fileRate)),
                                           c.fileRate));
        fixture.start (++id, file);
        ASSERT_TRUE (fixture.receiver.waitForResults (id, 1));
        const auto r = fixture.receiver.of (id);
        ASSERT_EQ (r.results, std::vector<int> { 0 });
        EXPECT_EQ (r.result.sampleRate, (std::uint32_t) c.fileRate);
        EXPECT_EQ (r.result.bpmTimes100, 12000u);
        EXPECT_EQ (r.result.durationSeconds, c.seconds);
        // 20 s at 120 BPM hold about 40 beats, so 30 leaves some room and still makes index 20
        // valid. Ten beats of 500 ms give the 5000 below, with 3 ms allowed for rounding and
        // detection.
        ASSERT_GE (r.grid.size(), 30u);
        // Beats every 500 ms of the file's own time.
        EXPECT_NEAR ((double) r.grid[20].timeMs - r.grid[10].timeMs, 5000.0, 3.0);
    }
}

TEST (AnalysisWorker, OneFrameAndMissingFilesFail)
{
    AnalysisFixture fixture;
    const auto oneFrame = fixture.folder.file ("one.wav");
    ASSERT_TRUE (writeMonoAsStereoWav (oneFrame, { 0.5f }, 44100));
    // Both are started before either is waited for. The waits go by id, so it does not matter
    // which one ends first.
    fixture.start (21, oneFrame);
    fixture.start (22, fixture.folder.file ("missing.wav"));
    ASSERT_TRUE (fixture.receiver.waitForResults (21, 1));
    ASSERT_TRUE (fixture.receiver.waitForResults (22, 1));
    // This file does open, so openFailed stays 0, and the run fails before it has reported any
    // progress.
    const auto one = fixture.receiver.of (21);
    EXPECT_EQ (one.results, std::vector<int> { -1 });
    EXPECT_EQ (one.result.openFailed, 0u);
    EXPECT_TRUE (one.key.isEmpty());
    EXPECT_TRUE (one.progress.empty());
    // The result is the same -1 as above; only openFailed tells a file that could not be opened
    // from one that could not be analysed.
    const auto missing = fixture.receiver.of (22);
    EXPECT_EQ (missing.results, std::vector<int> { -1 });
    EXPECT_EQ (missing.result.openFailed, 1u);
}

TEST (AnalysisWorker, StopInThePassThenRestartGivesTheUninterruptedGrid)
{
    AnalysisFixture fixture;
    const auto file = fixture.folder.file ("long.wav");
    // Three minutes give the first pass enough work for the second run to be caught in the middle
    // of it.
    const auto signal = testkit::drumClickTrack (126.0, 44100, 44100 * 180);
    ASSERT_TRUE (writeMonoAsStereoWav (file, signal, 44100));

    // This run is left alone, and its grid is what the stopped and resumed run has to match.
    fixture.start (31, file);
    ASSERT_TRUE (fixture.receiver.waitForResults (31, 1));
    const auto whole = fixture.receiver.of (31);
    ASSERT_EQ (whole.results, std::vector<int> { 0 });
    EXPECT_EQ (whole.result.durationSeconds, 179u); // exactly 3:00 counts frames - 1
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    // A worker that has finished is still there until it is stopped. Removing it here leaves the
    // second run as the only worker.
    EXPECT_EQ (analysis->stopAnalyze (AnalysisFixture::idOf (31)), 0);
    EXPECT_EQ (analysis->getWorkerCount(), 0);

    fixture.start (32, file);
    auto* worker = analysis->findWorker (AnalysisFixture::idOf (32));
    ASSERT_NE (worker, nullptr);
    // Looks every millisecond, for at least 30 s in all, until progress has reached 20. The stop
    // then falls well inside the first pass, with a part behind it to resume from.
    for (int i = 0; i < 30000; ++i)
    {
        const auto progress = fixture.receiver.of (32).progress;
        if (! progress.empty() && progress.back() >= 20)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // The thread is stopped directly, not through stopAnalyze, which would remove the worker and
    // its resume position with it. With -1 the call waits without a time limit until the thread
    // has ended.
    worker->stopThread (-1);
    ASSERT_TRUE (fixture.receiver.waitForResults (32, 1));
    auto stopped = fixture.receiver.of (32);
    // -129 is the result of a run that was stopped, as against -1 for one that failed.
    EXPECT_EQ (stopped.results, std::vector<int> { -129 });
    // The first pass ends at 96, so a lower last value shows that the stop came during the pass.
    EXPECT_LT (stopped.progress.back(), 96);
    // A stopped worker is kept and counts as waiting, which is what lets a later start find it.
    EXPECT_EQ (analysis->isWaiting (AnalysisFixture::idOf (32)), 1);
    EXPECT_EQ (analysis->isAnalyzing (AnalysisFixture::idOf (32)), 0);
    // The position must lie strictly inside the file's 44100 * 180 = 7938000 frames: 0 would mean
    // a start from the beginning, the full length a pass that was already over.
    const auto resumeAt = worker->getResumePosition();
    EXPECT_GT (resumeAt, 0u);
    EXPECT_LT (resumeAt, 44100u * 180u);

    // Started again, the same worker goes on from where it stopped.
    fixture.start (32, file);
    EXPECT_EQ (analysis->findWorker (AnalysisFixture::idOf (32)), worker);
    // Results are counted over both runs of the id. The stopped run gave the first, so waiting for
    // 1 would return at once.
    ASSERT_TRUE (fixture.receiver.waitForResults (32, 2));
    const auto resumed = fixture.receiver.of (32);
    EXPECT_EQ (resumed.results, (std::vector<int> { -129, 0 }));
    EXPECT_EQ (resumed.result.bpmTimes100, whole.result.bpmTimes100);
    EXPECT_TRUE (sameGrid (resumed.grid, whole.grid));
    EXPECT_EQ (resumed.progress.back(), 100);
}

TEST (AnalysisWorker, StopAnalyzeStopsAndRemovesTheWorker)
{
    AnalysisFixture fixture;
    const auto file = fixture.folder.file ("stop.wav");
    ASSERT_TRUE (writeMonoAsStereoWav (file, testkit::drumClickTrack (120.0, 44100, 44100 * 120), 44100));
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    // -132 is the answer when the track has no worker: here because none was started, at the end
    // of the test because it was removed.
    EXPECT_EQ (analysis->stopAnalyze (AnalysisFixture::idOf (41)), -132);

    fixture.start (41, file);
    EXPECT_EQ (analysis->isAnalyzing (AnalysisFixture::idOf (41)), 1);
    EXPECT_TRUE (analysis->getInProgressLocations().contains (file.getFullPathName()));
    // Waits for the first progress report, so that the stop meets a pass that is under way and not
    // a thread that has yet to begin.
    for (int i = 0; i < 30000 && fixture.receiver.of (41).progress.empty(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // The call returns after the worker has ended and been removed, so the checks below need no
    // waiting.
    EXPECT_EQ (analysis->stopAnalyze (AnalysisFixture::idOf (41)), 0);
    // The worker reported its stop before it was deleted.
    EXPECT_EQ (fixture.receiver.of (41).results, std::vector<int> { -129 });
    EXPECT_EQ (analysis->findWorker (AnalysisFixture::idOf (41)), nullptr);
    EXPECT_FALSE (analysis->getInProgressLocations().contains (file.getFullPathName()));
    EXPECT_EQ (analysis->stopAnalyze (AnalysisFixture::idOf (41)), -132);
}

// Holds the worker inside the key detection's first progress report until
// the worker is asked to stop, and looks there whether the interface lock
// is free while the stop waits for the worker.
class StopInKeyStage : public analyzer::CAnalyzerCB
{
public:
    // Written on the worker's thread and read on the test's, hence atomic.
    std::atomic<bool> entered { false };
    std::atomic<bool> stopSeen { false };
    std::atomic<bool> lockFree { false };

    std::int32_t onAnalyzeProgress (AudioID, juce::String, std::int32_t value) override
    {
        // 97 is the first report of the key stages. Other values return before the exchange and
        // leave entered alone; the exchange then lets one 97 through to the wait, and a repeated
        // one would return at once.
        if (value != 97 || entered.exchange (true))
            return 0;
        // Ends as soon as the thread is asked to stop. Without a request it gives up after at
        // least 60 s, and stopSeen stays false, so the test fails instead of hanging.
        for (int i = 0; i < 60000 && ! juce::Thread::currentThreadShouldExit(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        stopSeen = juce::Thread::currentThreadShouldExit();
        // Tried and not simply locked: if the stopping thread held this lock while it waited for
        // the worker, a plain lock here would leave the two waiting for each other.
        auto& interfaceLock = analyzer::CAnalyzerIF::getInstance()->getLock();
        if (interfaceLock.try_lock())
        {
            lockFree = true;
            interfaceLock.unlock();
        }
        return 0;
    }
    std::int32_t onBeatGrid (AudioID, juce::String, const db::sBeatInfo*, std::int32_t) override { return 0; }
    std::int32_t onAnalyzeResult (AudioID, juce::String, juce::String, std::int32_t, const analyzer::AnalyzeResult&,
                                  juce::String) override { return 0; }
    std::int32_t onWholeWave (AudioID, juce::String, const db::sWholeWaveInfo*, std::int32_t) override { return 0; }
    std::int32_t onSongStruct (AudioID, juce::String, std::int32_t, const db::SongStructInfo&) override { return 0; }
};

TEST (AnalysisWorker, AStopAfterTheFirstPassEndsTheLaterStagesWithoutHoldingTheInterface)
{
    AnalysisFixture fixture;
    StopInKeyStage gate;
    // The fixture's receiver passes its reports on to the gate, so the worker is held inside its
    // own callback.
    fixture.receiver.forwardTo = &gate;
    const auto file = fixture.folder.file ("keystage.wav");
    ASSERT_TRUE (writeMonoAsStereoWav (file, testkit::drumClickTrack (120.0, 44100, 44100 * 40), 44100));

    fixture.start (51, file);
    // The whole first pass comes before 97, so this wait is allowed more time than the others.
    for (int i = 0; i < 300000 && ! gate.entered; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_TRUE (gate.entered);
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    // The stop request releases the gate, and the call returns once the worker is gone. The gate's
    // flags are therefore final when they are read below.
    EXPECT_EQ (analysis->stopAnalyze (AnalysisFixture::idOf (51)), 0);

    EXPECT_TRUE (gate.stopSeen);
    EXPECT_TRUE (gate.lockFree);
    const auto stopped = fixture.receiver.of (51);
    EXPECT_EQ (stopped.results, std::vector<int> { -129 });
    // The key stages after the first one saw the stop: no 98 or 99, no
    // last overview after it.
    ASSERT_FALSE (stopped.progress.empty());
    EXPECT_EQ (stopped.progress.back(), 97);
    EXPECT_EQ (stopped.order.back(), "result");
    // In a full run the last overview and the 100 stand between 97 and the result; here the result
    // follows the 97 directly.
    EXPECT_EQ (stopped.order[stopped.order.size() - 2], "progress");
    EXPECT_EQ (analysis->getWorkerCount(), 0);
}

TEST (AnalysisWorker, NeverMoreThanTwoRunAndAllFinish)
{
    AnalysisFixture fixture;
    constexpr int kTracks = 10;
    std::vector<juce::File> files;
    // Each track gets its own tempo, 100, 105 and so on up to 145 BPM, so that a result delivered
    // under the wrong id would show.
    for (int i = 0; i < kTracks; ++i)
    {
        files.push_back (fixture.folder.file ("t" + juce::String (i) + ".wav"));
        ASSERT_TRUE (writeMonoAsStereoWav (files.back(),
                                           testkit::drumClickTrack (100.0 + 5 * i, 44100, 44100 * 12), 44100));
    }
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    std::atomic<bool> sampling { true };
    std::atomic<int> most { 0 };
    // Looks at the running count every 5 ms and keeps the highest one seen. No other thread writes
    // most, so the separate load and store cannot lose an update.
    std::thread sampler ([&] {
        while (sampling)
        {
            most = std::max (most.load(), analysis->countRunning());
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });
    // All ten are started before the first wait; waiting after each start would let them run one
    // by one and never test the limit.
    for (int i = 0; i < kTracks; ++i)
        fixture.start (100 + i, files[(std::size_t) i]);
    // EXPECT and not ASSERT: leaving the test here would destroy the sampler thread while it is
    // still joinable, which ends the program through std::terminate.
    for (int i = 0; i < kTracks; ++i)
        EXPECT_TRUE (fixture.receiver.waitForResults (100 + i, 1));
    // Cleared before the join, as the sampler's loop has no other way to end.
    sampling = false;
    sampler.join();
    EXPECT_LE (most.load(), 2);
    // At least 1 shows that the sampler did look while work was going on, so that the upper limit
    // means something.
    EXPECT_GE (most.load(), 1);
    for (int i = 0; i < kTracks; ++i)
    {
        const auto r = fixture.receiver.of (100 + i);
        EXPECT_EQ (r.results, std::vector<int> { 0 }) << i;
        // Track 3, for example, has 115 BPM and must give 11500, within 5 hundredths of a BPM.
        EXPECT_NEAR ((double) r.result.bpmTimes100, 10000.0 + 500.0 * i, 5.0) << i;
    }
    // A finished worker stays (a later start of its track only repeats what
    // follows the first pass) until it is stopped.
    for (int i = 0; i < 1000 && analysis->countRunning() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // The waits above only show that the results have arrived, so the loop before this line waits
    // for the running count to fall to 0 as well.
    EXPECT_TRUE (analysis->collectFinishedThreads());
    EXPECT_EQ (analysis->getWorkerCount(), kTracks);
    EXPECT_EQ (analysis->isWaiting (AnalysisFixture::idOf (100)), 1);
    for (int i = 0; i < kTracks; ++i)
        EXPECT_EQ (analysis->stopAnalyze (AnalysisFixture::idOf (100 + i)), 0);
    EXPECT_EQ (analysis->getWorkerCount(), 0);
    EXPECT_EQ (analysis->getInProgressLocations().size(), 0);
}

namespace
{
// Passes the whole-overview report on to the screens, as the library does.
class ScreensForwarder : public RecordingReceiver
{
public:
    // The base class records the report first, so waveCounts fills as it does with a plain
    // RecordingReceiver.
    std::int32_t onWholeWave (AudioID track, juce::String location, const db::sWholeWaveInfo* columns,
                              std::int32_t count) override
    {
        RecordingReceiver::onWholeWave (track, location, columns, count);
        // The count goes in both as the valid and as the total number of columns. A report of 600
        // is sent on as 600 of 600, and the fill up to 1200 that the screen sees is made behind
        // this call.
        analyzer::AnalyzerCallback::getInstance().updateWholewaveData (track, location, columns, count, count);
        return 0;
    }
};

// Copies two of the column arrays, so that the test can look at them after the call has returned.
class OverviewScreen : public analyzer::AnalysisScreenDelegate
{
public:
    bool respondsTo (Operation operation) const override { return operation == Operation::updateWholewaveData; }
    void updateWholewaveData (const AudioID*, const std::int32_t* allMax, const std::int32_t*, const std::int32_t*,
                              const std::int32_t*, const std::int32_t*, const std::int32_t* high,
                              std::int32_t validCount, std::int32_t totalCount) override
    {
        // Copied up to totalCount and not validCount, so that the padding is there to be checked.
        maxima.assign (allMax, allMax + totalCount);
        highs.assign (high, high + totalCount);
        valid = validCount;
        total = totalCount;
        // Raised last, so that whoever waits for calls finds the copies complete.
        ++calls;
    }
    std::vector<std::int32_t> maxima, highs;
    int valid = 0, total = 0;
    std::atomic<int> calls { 0 };
};
} // namespace

TEST (AnalysisInterface, ShortOverviewIsNotWrittenAndReachesTheScreensPadded)
{
    AnalysisFixture fixture;
    ScreensForwarder forwarder;
    OverviewScreen screen;
    auto& screens = analyzer::AnalyzerCallback::getInstance();
    screens.addDelegate (&screen);
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    // No worker is started through the fixture here, so the interface is given its receiver by
    // hand.
    analysis->setReceiver (&forwarder);

    analyzer::AnalyzeRequestRecord request;
    request.audioId = AnalysisFixture::idOf (51);
    request.location = fixture.folder.file ("any.wav").getFullPathName();
    std::vector<db::sWholeWaveInfo> columns (600);
    for (auto& c : columns)
    {
        c.maximum = 64;
        c.high = 9;
    }
    // From a worker thread, as the workers call it.
    std::int32_t outcome = 1;
    // outcome is a plain integer: the join comes before it is read. It starts at 1, so the 0 must
    // come from the call.
    std::thread worker ([&] { outcome = analysis->writeWholeWave (&request, columns.data(), 600); });
    worker.join();
    EXPECT_EQ (outcome, 0);
    // A short overview is no error. The call returns 0 and the receiver gets its 600 columns, but
    // no file is made.
    EXPECT_FALSE (juce::File (analyzer::extPathFor (request.datPath)).existsAsFile());
    EXPECT_EQ (forwarder.of (51).waveCounts, std::vector<std::int32_t> { 600 });

    // The screens are called on the message thread, so nothing reaches them until the test pumps
    // messages.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return screen.calls.load() == 1; }));
    EXPECT_EQ (screen.valid, 600);
    EXPECT_EQ (screen.total, 1200);
    ASSERT_EQ (screen.maxima.size(), 1200u);
    // Index 599 is the last real column; 600 to 1199 are zeros.
    EXPECT_EQ (screen.maxima[599], 64);
    EXPECT_EQ (screen.highs[0], 9);
    EXPECT_TRUE (std::all_of (screen.maxima.begin() + 600, screen.maxima.end(), [] (int v) { return v == 0; }));

    // 1200 columns are written.
    columns.resize (1200);
    EXPECT_EQ (analysis->writeWholeWave (&request, columns.data(), 1200), 0);
    std::vector<db::sWholeWaveInfo> stored (1200);
    int count = 0;
    EXPECT_EQ (db::readAnalyzeFileHeader (analyzer::extPathFor (request.datPath), stored.data(), count), 0);
    // The resize kept the first 600 columns, so column 10 still has its 64.
    EXPECT_EQ (stored[10].maximum, 64);
    // The screen and the forwarder are locals, while the two objects that point to them live on,
    // so both pointers are taken back before the scope ends.
    screens.removeDelegate (&screen);
    analysis->setReceiver (nullptr);
}

TEST (AnalysisInterface, SongStructureValuesOutOfRangeAreRefused)
{
    AnalysisFixture fixture;
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    analysis->setReceiver (&fixture.receiver);
    analyzer::AnalyzeRequestRecord request;
    request.audioId = AnalysisFixture::idOf (61);
    request.location = fixture.folder.file ("song.wav").getFullPathName();

    SongStructureResult result;
    result.phraseCount = 2;
    result.mood = 1;
    result.songEndBeat = 300;
    // Each of these vectors has one entry per phrase, so they all get two to match phraseCount.
    // The two that matter for the test are then set on their own.
    for (auto* values : { &result.phraseStartBeat, &result.phraseKind, &result.unitOneFlag, &result.subMarkFlag,
                          &result.subMarkTwo, &result.subMarkBeatA, &result.subMarkBeatB, &result.subMarkBeatC,
                          &result.endMarkFlag, &result.extendedCodeFlag, &result.extraBeat })
        *values = { 1, 2 };
    result.phraseStartBeat = { 1, 129 };
    result.unitOneFlag = { 5, 0 }; // a flag is stored as 0 or 1

    EXPECT_EQ (analysis->writeSongStruct (&request, 0, &result), 0);
    auto r = fixture.receiver.of (61);
    EXPECT_EQ (r.songStructReports, 1);
    ASSERT_EQ (r.songStruct.phraseCount, 2);
    ASSERT_EQ (r.songStruct.phrases.size(), 2u);
    EXPECT_EQ (r.songStruct.phrases[1].startPosition, 129);
    // The 5 given in unitOneFlag comes out as 1.
    EXPECT_EQ (r.songStruct.phrases[0].flagsA[0], 1);
    EXPECT_EQ (r.songStruct.songEndPosition, 300);

    // One start beat out of range refuses the whole structure, not just its phrase. The call
    // returns -2, and the receiver still gets a report, with no phrases in it.
    result.phraseStartBeat = { 1, 70000 };
    EXPECT_EQ (analysis->writeSongStruct (&request, 0, &result), -2);
    r = fixture.receiver.of (61);
    EXPECT_EQ (r.songStructReports, 2);
    EXPECT_EQ (r.songStruct.phraseCount, 0);
    EXPECT_TRUE (r.songStruct.phrases.empty());

    // The stored structure is the first one still.
    std::uint32_t key = 0;
    auto* store = analyzer_::CMusicAnalyzeFile::getInstance();
    // Looks in the file and not at the receiver, whose last report is the empty one. The info is
    // fetched before the key is released.
    ASSERT_EQ (store->loadExtFile (analyzer::extPathFor (request.datPath), key), 0);
    db::SongStructInfo info;
    store->getSongStructInfo (key, info);
    store->releaseExtFile (key);
    EXPECT_EQ (info.phraseCount, 2);

    // A failed analysis removes it.
    EXPECT_EQ (analysis->writeSongStruct (&request, 1, nullptr), 0);
    // The receiver is told of the failure by a structure without phrases, just as for the refused
    // one.
    EXPECT_EQ (fixture.receiver.of (61).songStruct.phraseCount, 0);
    analysis->setReceiver (nullptr);
}

TEST (AnalysisInterface, BeatGridReadBackAsWordPairs)
{
    AnalysisFixture fixture;
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    analyzer::AnalyzeRequestRecord request;
    request.audioId = AnalysisFixture::idOf (71);
    request.location = fixture.folder.file ("grid.wav").getFullPathName();

    std::unique_ptr<std::uint32_t[]> entries;
    // Starts at 5 so that the 0 expected below must have been written by getBeatGrid.
    std::int32_t count = 5;
    // Without a grid the files are made and nothing is forwarded.
    EXPECT_EQ (analysis->writeBeatGrid (&request, nullptr, 0), 0);
    // The test never sets datPath; writeBeatGrid has filled it in by now, even though there was no
    // grid to write.
    EXPECT_TRUE (juce::File (request.datPath).existsAsFile());
    analysis->getBeatGrid (&request, entries, count);
    EXPECT_EQ (count, 0);

    const std::vector<db::sBeatInfo> grid { { 2, 12000, 250 }, { 3, 12000, 750 }, { 4, 12000, 1250 } };
    EXPECT_EQ (analysis->writeBeatGrid (&request, grid.data(), 3), 0);
    EXPECT_EQ (analysis->getBeatGrid (&request, entries, count), 0);
    // Counts beats and not words: three beats take six words.
    ASSERT_EQ (count, 3);
    // A beat takes two words. The first holds the first field in its low 16 bits and the tempo
    // above them, here 2 + 12000 * 65536 = 786432002; the second is the time in milliseconds.
    EXPECT_EQ (entries[0], 2u | (12000u << 16));
    EXPECT_EQ (entries[1], 250u);
    // The time of beat i is in word 2 * i + 1, so the third beat's is in word 5.
    EXPECT_EQ (entries[5], 1250u);
}

TEST (AnalysisWorker, SilenceHasNoKeyAndNoGain)
{
    AnalysisFixture fixture;
    const auto file = fixture.folder.file ("silence.wav");
    ASSERT_TRUE (writeMonoAsStereoWav (file, std::vector<float> (44100 * 12, 0.0f), 44100));
    fixture.start (81, file);
    ASSERT_TRUE (fixture.receiver.waitForResults (81, 1));
    const auto r = fixture.receiver.of (81);
    // Silence is a success and not a failure: the result is 0, and what could not be found is
    // given as an empty key, a peak of 0 and a tempo of 0.
    ASSERT_EQ (r.results, std::vector<int> { 0 });
    EXPECT_TRUE (r.key.isEmpty());
    // Not measured: the lowest float, never an infinite gain.
    EXPECT_EQ (r.result.gain, analyzer::CBeatAnalyzeThread::kNoGain);
    EXPECT_EQ (r.result.peak, 0.0f);
    EXPECT_EQ (r.result.bpmTimes100, 0u);
}

namespace
{
// Throws something that is not a standard exception from inside the
// worker's first pass.
class ThrowingReceiver : public RecordingReceiver
{
public:
    // Lets the receiver throw once, so that a second run with the same receiver can get through.
    std::atomic<bool> thrown { false };
    std::int32_t onAnalyzeProgress (AudioID track, juce::String location, std::int32_t value) override
    {
        // Recorded before the throw, so the report that sets it off is kept as well.
        RecordingReceiver::onAnalyzeProgress (track, location, value);
        if (! thrown.exchange (true))
            throw 42;
        return 0;
    }
};
} // namespace

TEST (AnalysisWorker, AnyExceptionInTheRunIsAFailure)
{
    // Declared first so that it outlives the fixture, whose end stops and
    // joins the worker that reports to it.
    ThrowingReceiver throwing;
    AnalysisFixture fixture;
    const auto file = fixture.folder.file ("throw.wav");
    ASSERT_TRUE (writeMonoAsStereoWav (file, testkit::drumClickTrack (120.0, 44100, 44100 * 10), 44100));
    // Started without the fixture's start, so that the worker reports to the throwing receiver and
    // not to the fixture's own.
    analyzer::AnalysisStartRequest request;
    request.track = AnalysisFixture::idOf (91);
    request.location = file.getFullPathName();
    request.fields = analyzer::requestFieldsFromFlagWord (0x1000);
    ASSERT_TRUE (analyzer::startAnalyzeWorker (request, &throwing));
    // The receiver threw out of its own callback, and the worker still delivers a result to it.
    ASSERT_TRUE (throwing.waitForResults (91, 1));
    EXPECT_TRUE (throwing.thrown.load());
    EXPECT_EQ (throwing.of (91).results, std::vector<int> { -1 });
    // The worker is finished: collected, and the track can be analysed again.
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    for (int i = 0; i < 1000 && analysis->countRunning() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // A worker that finished or was stopped is kept and counts as waiting; one that failed is not,
    // so a new start makes a new worker.
    EXPECT_EQ (analysis->isWaiting (AnalysisFixture::idOf (91)), 0);
    EXPECT_EQ (analysis->findWorker (AnalysisFixture::idOf (91)), nullptr);
    ASSERT_TRUE (analyzer::startAnalyzeWorker (request, &throwing));
    ASSERT_TRUE (throwing.waitForResults (91, 2));
    // The first run's -1 stays in the list, and the second run, in which nothing is thrown, adds a
    // 0.
    EXPECT_EQ (throwing.of (91).results, (std::vector<int> { -1, 0 }));
}

TEST (AnalyzerCallbackThreads, DelegatesChangeWhileResultsArrive)
{
    class Counter : public analyzer::AnalysisScreenDelegate
    {
    public:
        bool respondsTo (Operation operation) const override { return operation == Operation::completeAnalyze; }
        void completeAnalyze (const AudioID*) override { ++calls; }
        int calls = 0; // main thread only
    };
    auto& screens = analyzer::AnalyzerCallback::getInstance();
    // a is added again in every round and stays, while b comes and goes, so calls can be queued
    // for a delegate that is then removed.
    Counter a, b;
    std::atomic<bool> running { true };
    // Sends up to 300 results at least 200 microseconds apart, so they arrive over 60 ms or more.
    // Clearing running at the end is what ends the loop on the main thread.
    std::thread database ([&] {
        AudioID track;
        for (int i = 0; i < 300 && running; ++i)
        {
            screens.completeAnalyze (track, "/x.wav");
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        running = false;
    });
    int round = 0;
    while (running)
    {
        if (round++ % 2 == 0)
            screens.addDelegate (&b);
        else
            screens.removeDelegate (&b);
        screens.addDelegate (&a);
        // Delivers queued calls between two changes of the list, on the same thread that makes the
        // changes.
        testkit::pumpMessages (1);
    }
    database.join();
    // After the join no new calls are queued, and those still waiting are delivered while both
    // delegates are in the list.
    testkit::pumpMessages (50);
    screens.removeDelegate (&a);
    screens.removeDelegate (&b);
    // The counters are locals, so calls still queued for them are worked off while they exist.
    testkit::pumpMessages (20);
    // Only a is checked, as the number of calls that b gets depends on the timing.
    EXPECT_GT (a.calls, 0);
}

// At shutdown the framework deletes its objects newest first. The analysis
// interface stops its workers in its destructor, and they may be writing
// analysis files until then: the file store goes after the interface, even
// when something else (the database thread) touches the store first after
// the interface was made. Run in a fresh process: a probe made just after
// the interface is deleted just before it, and must still find the store.
TEST (AnalysisShutdown, TheFileStoreOutlivesTheInterfaceWhoseWorkersWriteIntoIt)
{
    // In this style the child starts the test program again instead of going on from a fork, so no
    // singleton made by an earlier test exists in it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            static bool storeThere = false;
            struct Probe : juce::DeletedAtShutdown
            {
                // Runs inside deleteAll. It asks without creating, because getInstance would make
                // a new store and hide that the old one had gone. storeThere is static since a
                // local class cannot use the automatic variables around it, and the exit code
                // carries its value to the parent: 0 if the store was there.
                ~Probe() override { storeThere = analyzer_::CMusicAnalyzeFile::getInstanceWithoutCreating() != nullptr; }
            };
            const testkit::TemporaryFolder folder;
            platform::DocumentsFolder::set (folder.get().getFullPathName());
            analyzer::CAnalyzerIF::getInstance();
            new Probe();
            analyzer_::CMusicAnalyzeFile::getInstance();
            juce::DeletedAtShutdown::deleteAll();
            // Straight out: nothing may run after the shutdown's deletes. The
            // folders this process made go first (the program's own too).
            folder.get().deleteRecursively();
            if (const char* data = std::getenv ("XDG_DATA_HOME"))
                juce::File (data).getParentDirectory().deleteRecursively();
            std::_Exit (storeThere ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}
