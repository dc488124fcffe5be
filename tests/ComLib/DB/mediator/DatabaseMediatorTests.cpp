// The database thread with real analysis workers on generated click tracks:
// the request queue and its flag words, stops, the write-back, the limit of
// two workers, concurrent requests, and the replay of stored analyses.
#include "MediatorTestSupport.h"

#include "Source/analysis/Pipeline/AnalysisRequestBits.h"
#include "support/MessageThread.h"
#include "Source/ComLib/DB/mediator/LibraryAnalysis.h"

#include <atomic>
#include <thread>

using namespace mediatortest;
namespace bits = analyzer::requestbits;

namespace
{
std::vector<std::int64_t> idsOf (const std::vector<AudioID>& tracks)
{
    std::vector<std::int64_t> ids;
    for (const auto& t : tracks)
        ids.push_back (t.uniqueId);
    return ids;
}

// Samples the number of running workers every 5 ms while it lives.
class WorkerSampler
{
public:
    WorkerSampler()
        : thread ([this] {
              while (! done)
              {
                  most = std::max (most.load(), analyzer::CAnalyzerIF::getInstance()->countRunning());
                  std::this_thread::sleep_for (std::chrono::milliseconds (5));
              }
          })
    {
    }
    ~WorkerSampler() { stop(); }
    int stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
        return most;
    }

private:
    std::atomic<bool> done { false };
    std::atomic<int> most { 0 };
    std::thread thread;
};

bool waitIdle (db::DatabaseMediator& mediator, int timeoutMs = 240000)
{
    return testkit::pumpMessagesUntil ([&] { return mediator.isIdle(); }, timeoutMs);
}
} // namespace

TEST (DatabaseQueue, OrderRepeatsAndFlagWords)
{
    LibraryFixture f;
    db::DatabaseMediator mediator (*f.library); // not started: nothing is dispatched
    const auto a = imported (1), b = imported (2), c = imported (3);

    mediator.requestAnalyze ({ imported (0) }, { "zero" }, false, true, false);
    EXPECT_TRUE (mediator.getRequests().empty());

    mediator.requestAnalyze ({ a, b, c }, { "a", "b", "c" }, false, false, false);
    EXPECT_EQ (idsOf (mediator.getRequests()), (std::vector<std::int64_t> { 3, 2, 1 }));
    // One identity twice: queued once, moved to the front.
    mediator.requestAnalyze ({ a, a }, { "a", "a" }, false, false, true);
    EXPECT_EQ (idsOf (mediator.getRequests()), (std::vector<std::int64_t> { 1, 3, 2 }));

    // An analysed track: "analysed" comes from its row and stays for a
    // song-structure request; a beat request clears it.
    db::registerTrack (*f.library, imported (4), "d", {}, {}, false);
    f.setStatus (imported (4), db::kStatusAnalysed);
    std::uint32_t word = 0;
    mediator.getRequestFlags (imported (4), word);
    EXPECT_EQ (word, bits::kAnalysed);
    mediator.requestAnalyze ({ imported (4) }, { "d" }, false, false, true);
    word = 0;
    mediator.getRequestFlags (imported (4), word);
    EXPECT_EQ (word, bits::kAnalysed | bits::kSongStructure | bits::kRequested);
    mediator.requestAnalyze ({ imported (4) }, { "d" }, false, true, false);
    word = 0;
    mediator.getRequestFlags (imported (4), word);
    EXPECT_EQ (word, bits::kBeatAnalysis | bits::kSongStructure | bits::kRequested);
}

TEST (DatabaseQueue, StoppedRunStaysQueuedAFailedOneLeaves)
{
    LibraryFixture f;
    db::DatabaseMediator mediator (*f.library);
    const auto track = imported (7);
    db::registerTrack (*f.library, track, "t", {}, {}, false);
    mediator.requestAnalyze ({ track }, { "t" }, false, true, true);
    f.setStatus (track, db::kStatusRunning | db::kStatusAttempted);
    std::uint32_t before = 0;
    mediator.getRequestFlags (track, before);

    // -129: the request and its flags stay, the row loses 2 and 4.
    mediator.onAnalyzeResult (track, "t", {}, -129, {}, {});
    EXPECT_EQ (idsOf (mediator.getRequests()), (std::vector<std::int64_t> { 7 }));
    std::uint32_t after = 0;
    mediator.getRequestFlags (track, after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (f.row (track).analyzeStatus, 0);

    // A failure: the request goes, the row keeps 4 alone (failed).
    f.setStatus (track, db::kStatusRunning | db::kStatusAttempted);
    mediator.onAnalyzeResult (track, "t", {}, -1, {}, {});
    EXPECT_TRUE (mediator.getRequests().empty());
    EXPECT_EQ (f.row (track).analyzeStatus, db::kStatusAttempted);
    EXPECT_TRUE (db::readTrackInfoRow (*f.library, track)->failed);
}

TEST (DatabaseQueue, ARunWithoutBeatAnalysisKeepsTheStoredValuesAndKey)
{
    // An analysed track run again for neither part (a deck load's replay):
    // its tempo, gain, peak and key stay; the status follows the run.
    LibraryFixture f;
    db::DatabaseMediator mediator (*f.library);
    const auto track = imported (3);
    db::registerTrack (*f.library, track, "t", {}, "Am", false);
    auto row = f.row (track);
    row.bpm = 12000;
    row.gain = 2.5f;
    row.peak = 0.75f;
    row.analyzeStatus = db::kStatusAnalysed;
    ASSERT_TRUE (f.library->update (db::kTableMain, row));
    mediator.requestAnalyze ({ track }, { "t" }, false, false, false);

    analyzer::AnalyzeResult result;
    result.bpmTimes100 = 9000;
    result.gain = 1.0f;
    result.peak = 0.5f;
    result.songStructureRequested = 1;
    mediator.onAnalyzeResult (track, "t", f.documents.getChildFile ("x/ANLZ0000.DAT").getFullPathName(), 0, result, {});
    const auto after = f.row (track);
    EXPECT_EQ (after.bpm, 12000);
    EXPECT_FLOAT_EQ (after.gain, 2.5f);
    EXPECT_FLOAT_EQ (after.peak, 0.75f);
    EXPECT_EQ (after.key, "Am");
    EXPECT_EQ (after.analyzeStatus, db::kStatusAnalysed | db::kStatusSongStructure);
    EXPECT_TRUE (mediator.getRequests().empty());
}

TEST (DatabaseThread, StopOthersReturnsAndTheStoppedRunsFinishLater)
{
    LibraryFixture f;
    CountingMediator mediator (*f.library);
    mediator.startThread();
    WorkerSampler sampler;
    std::vector<AudioID> tracks;
    juce::StringArray locations;
    for (int i = 1; i <= 3; ++i)
    {
        tracks.push_back (imported (i));
        locations.add (f.clickTrack ("long" + juce::String (i), 120.0, 20.0).getFullPathName());
        db::registerTrack (*f.library, tracks.back(), locations[i - 1], {}, {}, false);
    }
    mediator.requestAnalyze ({ tracks[0], tracks[1] }, { locations[0], locations[1] }, false, true, false);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([] { return analyzer::CAnalyzerIF::getInstance()->countRunning() == 2; }, 60000));

    mediator.requestAnalyze ({ tracks[2] }, { locations[2] }, true, true, false);
    EXPECT_EQ (analyzer::CAnalyzerIF::getInstance()->countRunning(), 0);
    EXPECT_EQ (mediator.count (1, -129) + mediator.count (2, -129), 2);

    ASSERT_TRUE (waitIdle (mediator));
    EXPECT_LE (sampler.stop(), 2);
    for (const auto& track : tracks)
    {
        SCOPED_TRACE (track.uniqueId);
        EXPECT_EQ (mediator.count (track.uniqueId, 0), 1);
        const auto row = f.row (track);
        EXPECT_EQ (row.analyzeStatus, db::kStatusAnalysed);
        EXPECT_NEAR (row.bpm, 12000, 1);
    }
}

TEST (DatabaseThread, ConcurrentRequestsRunEachTrackOnce)
{
    // Files that no reader opens: each run ends at once, so the queue, the
    // dispatch and the final reports are what the threads contend for.
    LibraryFixture f;
    CountingMediator mediator (*f.library);
    mediator.startThread();
    constexpr int kThreads = 4, kTracks = 50;
    std::vector<juce::String> locations;
    for (int i = 0; i < kThreads * kTracks; ++i)
    {
        const auto file = f.documents.getChildFile ("Files/broken" + juce::String (i) + ".wav");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("not audio");
        locations.push_back (file.getFullPathName());
    }

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([&, t] {
            for (int i = 0; i < kTracks; ++i)
            {
                const int n = t * kTracks + i;
                mediator.requestAnalyze ({ imported (n + 1) }, { locations[(std::size_t) n] }, false, true, false);
            }
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE (waitIdle (mediator));
    int once = 0;
    for (int n = 1; n <= kThreads * kTracks; ++n)
        once += mediator.count (n, -1) == 1 && mediator.count (n, 0) == 0 && mediator.count (n, -129) == 0
                     && f.row (imported (n)).analyzeStatus == db::kStatusAttempted
                    ? 1
                    : 0;
    EXPECT_EQ (once, kThreads * kTracks);
}

TEST (DatabaseThread, ReplaySendsWhatIsStoredAndQueuesWhatIsMissing)
{
    LibraryFixture f;
    db::DatabaseIF facade (*f.library); // not started: the screen's lines only
    djlibrary::LibraryAnalysis screen (facade);
    CountingMediator mediator (*f.library);
    mediator.startThread();
    const auto file = f.clickTrack ("replayed", 120.0, 12.0);
    const auto track = imported (1);

    // No row: a full analysis.
    mediator.requestStoredAnalysis (track, file.getFullPathName());
    ASSERT_TRUE (waitIdle (mediator));
    EXPECT_EQ (mediator.count (1, 0), 1);
    const auto analysed = f.row (track);
    EXPECT_EQ (analysed.analyzeStatus & db::kStatusAnalysed, db::kStatusAnalysed);
    EXPECT_GT (analysed.bpm, 11900);
    testkit::pumpMessages (50);
    screen.takeResultLines();

    const auto tempoLine = "1:1\ttempo\t" + std::to_string (analysed.bpm) + "\t" + analysed.key.toStdString();
    int runs = 1;
    const auto replayed = [&] (std::int64_t status, int expectedRuns) {
        f.setStatus (track, status);
        mediator.requestStoredAnalysis (track, file.getFullPathName());
        EXPECT_TRUE (waitIdle (mediator));
        testkit::pumpMessages (50);
        runs += expectedRuns;
        EXPECT_EQ (mediator.count (1, 0), runs);
        std::vector<std::string> kinds;
        for (const auto& line : screen.takeResultLines())
            kinds.push_back (line.rfind (tempoLine, 0) == 0 ? "tempo" : line.substr (4, line.find ('\t', 4) - 4));
        return kinds;
    };
    const std::vector<std::string> stored { "tempo", "overview", "grid" };

    // Analysed with its song structure: what is stored, nothing queued.
    EXPECT_EQ (replayed (9, 0), stored);
    EXPECT_EQ (f.row (track).analyzeStatus, 9);

    // Analysed without it (also after a failed later run): a run that keeps
    // key, tempo, gain and peak, and leaves no running mark.
    for (const std::int64_t status : { 1, 5 })
    {
        SCOPED_TRACE (status);
        const auto kinds = replayed (status, 1);
        ASSERT_GE (kinds.size(), 3u);
        EXPECT_EQ (std::vector<std::string> (kinds.begin(), kinds.begin() + 3), stored);
        const auto after = f.row (track);
        EXPECT_EQ (after.analyzeStatus & (db::kStatusAnalysed | db::kStatusRunning), db::kStatusAnalysed);
        EXPECT_EQ (after.key, analysed.key);
        EXPECT_EQ (after.bpm, analysed.bpm);
        EXPECT_FLOAT_EQ (after.gain, analysed.gain);
        EXPECT_FLOAT_EQ (after.peak, analysed.peak);
    }

    // Failed: nothing sent, nothing queued.
    EXPECT_TRUE (replayed (4, 0).empty());
    EXPECT_EQ (f.row (track).analyzeStatus, 4);
}
