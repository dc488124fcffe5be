// Beatport tracks on decks while they download: the reader over the byte
// store, the transfer with its frame map and the connection to the partner
// client, against a real TLS server on 127.0.0.1 with ffmpeg-made tracks.
// Each case runs in a process of its own (the registry's service is the
// program's).

#include "BeatportWorld.h"

#include "Source/Audio/AudioSource/reader/FileReader/BeatportReader.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadMp4.h"
#include "Source/streaming/Beatport/DownloadConnection.h"
#include "Source/streaming/Beatport/DownloadWorker.h"
#include "Source/partner-client/Json.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"
#include "support/SimulatedTimers.h"

#include <sqlite3.h>

#include <cmath>
#include <numeric>
#include <thread>

namespace
{

using beatporttest::BeatportWorld;
using vqxfrm::Float2;

constexpr int kRate = 44100;

std::vector<Float2> readFrames (vqxfrm::AbstractReader& reader, std::int64_t start, int count)
{
    std::vector<Float2> frames ((size_t) count);
    reader.read (start, frames.data(), count);
    return frames;
}

float largestDifference (const std::vector<Float2>& a, const std::vector<Float2>& b, size_t from = 0)
{
    float worst = a.size() == b.size() ? 0.0f : 1.0f;
    for (size_t i = from; i < std::min (a.size(), b.size()); ++i)
        worst = std::max ({ worst, std::abs (a[i].left - b[i].left), std::abs (a[i].right - b[i].right) });
    return worst;
}

float peak (const std::vector<Float2>& frames)
{
    float p = 0.0f;
    for (const auto& f : frames)
        p = std::max ({ p, std::abs (f.left), std::abs (f.right) });
    return p;
}

// The same bytes as a local file, decoded by the MP4 reader: the track
// rendered from a complete copy.
struct Reference
{
    explicit Reference (const std::string& bytes)
    {
        const std::vector<std::uint8_t> data (bytes.begin(), bytes.end());
        testkit::writeBytes (file, data);
        opened = reader.open (file.getFullPathName());
    }
    testkit::TemporaryFolder folder;
    juce::File file = folder.file ("reference.m4a");
    vqxfrm::FileReadMp4 reader;
    bool opened = false;
};

// A juce thread that opens a Beatport reader the way a deck's buffering
// thread or an analysis thread does.
struct OpeningThread : juce::Thread
{
    OpeningThread (const juce::String& name, juce::String pathIn) : juce::Thread (name), path (std::move (pathIn)) {}
    ~OpeningThread() override { stopThread (30000); }
    void run() override
    {
        opened = reader.open (path);
        completeAtReturn = BeatportWorld::store().isComplete (path);
        returned = true;
    }
    juce::String path;
    vqxfrm::BeatportReader reader;
    std::atomic<bool> opened { false }, completeAtReturn { false }, returned { false };
};

TEST (BeatportDownload, ADeckPlaysOnceTheSampleTableIsInAndTheRestMatchesTheCompleteTrack)
{
    auto& world = BeatportWorld::get();
    const auto bytes = testkit::makeAacM4a (30.0);
    ASSERT_GT (bytes.size(), 300000u);
    Reference reference (bytes);
    ASSERT_TRUE (reference.opened);

    testkit::ByteGate gate;
    gate.allow (64 * 1024);
    world.serveTrack (1001, bytes, &gate);
    vqxfrm::BeatportReader::setReadWaitMs (100);

    OpeningThread deck ("DeckBuffer", BeatportWorld::path (1001));
    deck.startThread();
    ASSERT_TRUE (partnertest::waitFor ([&] { return deck.returned.load(); }));
    ASSERT_TRUE (deck.opened);
    EXPECT_FALSE (deck.completeAtReturn);
    auto& reader = deck.reader;
    EXPECT_EQ (reader.getSamplingRate(), kRate);
    EXPECT_EQ (reader.getLength(), reference.reader.getLength());

    // The metadata request carries the user's token; the file's does not.
    const auto metadata = world.server.requestsTo ("/catalog/tracks/1001/download/");
    ASSERT_FALSE (metadata.empty());
    EXPECT_FALSE (metadata.front().header ("authorization").empty());
    const auto file = world.server.requestsTo ("/files/1001.m4a");
    ASSERT_FALSE (file.empty());
    for (const auto& r : file)
        EXPECT_TRUE (r.header ("authorization").empty());

    // The start is playable once the gate's first bytes are in (they may
    // still be arriving when the open returns with the sample table), the
    // end not yet: it reads as silence, flagged.
    EXPECT_TRUE (partnertest::waitFor ([&] { return reader.isReadable (0, 512); }));
    EXPECT_FALSE (reader.isReadable (25 * kRate, 512));
    EXPECT_EQ (reader.getUnreadableFrames().count, 0);
    const auto early = readFrames (reader, 0, 4096);
    EXPECT_LT (largestDifference (early, readFrames (reference.reader, 0, 4096)), 1.0e-4f);
    EXPECT_EQ (peak (readFrames (reader, 25 * kRate, 512)), 0.0f);
    EXPECT_GT (reader.getUnreadableFrames().count, 0);

    gate.allow (bytes.size());
    ASSERT_TRUE (partnertest::waitFor ([&] { return BeatportWorld::store().isComplete (BeatportWorld::path (1001)); }));
    EXPECT_TRUE (reader.isReadable (0, (int) reader.getLength()));

    struct Case
    {
        std::int64_t start;
        int count;
        std::int64_t referenceStart;
        int referenceCount;
        size_t skip; // silent frames in front
    };
    // The track rendered from the complete entry, with the same reads.
    OpeningThread complete ("DeckBuffer", BeatportWorld::path (1001));
    complete.startThread();
    ASSERT_TRUE (partnertest::waitFor ([&] { return complete.returned.load(); }));
    ASSERT_TRUE (complete.opened);
    readFrames (complete.reader, 0, 4096);
    readFrames (complete.reader, 25 * kRate, 512);
    for (const auto& c : { Case { 25 * kRate, 512, 25 * kRate, 512, 0 }, Case { 100000, 512, 100000, 512, 0 },
                           Case { -100, 512, 0, 412, 100 } })
    {
        SCOPED_TRACE (c.start);
        const auto got = readFrames (reader, c.start, c.count);
        EXPECT_EQ (largestDifference (got, readFrames (complete.reader, c.start, c.count)), 0.0f);
        // A jump decodes from up to 2,560 frames before its target; a
        // direct jump of the MP4 reader comes to nearly the same.
        const auto want = readFrames (reference.reader, c.referenceStart, c.referenceCount);
        EXPECT_EQ (peak (std::vector<Float2> (got.begin(), got.begin() + (std::ptrdiff_t) c.skip)), 0.0f);
        EXPECT_LT (largestDifference (std::vector<Float2> (got.begin() + (std::ptrdiff_t) c.skip, got.end()), want), 1.0e-3f);
    }
    EXPECT_EQ (complete.reader.getUnreadableFrames().count, 0);
}

// The numbers of a heatmap text "[a,b,...]".
std::vector<int> heatmapOf (const std::string& text)
{
    std::vector<int> buckets;
    for (const auto& number : juce::StringArray::fromTokens (juce::String (text).removeCharacters ("[]"), ",", {}))
        buckets.push_back (number.getIntValue());
    return buckets;
}

TEST (BeatportDownload, ThreeSecondsOfDeckPlayGiveOnePlayEventWithTheirHeatmap)
{
    auto& world = BeatportWorld::get();
    world.server.replyJson ("/events/play/", "{}");
    world.server.replyJson ("/events/session/", "{}");
    const auto bytes = testkit::makeAacM4a (30.0);
    world.serveTrack (1031, bytes);

    const auto location = BeatportWorld::path (1031);
    auto deck = std::make_unique<OpeningThread> ("DeckBuffer", location);
    deck->startThread();
    ASSERT_TRUE (partnertest::waitFor ([&] { return deck->returned.load(); }));
    ASSERT_TRUE (deck->opened);
    ASSERT_TRUE (partnertest::waitFor ([&] { return BeatportWorld::store().isComplete (location); }));
    ASSERT_TRUE (partnertest::waitFor ([] { return beatport::DownloadReader::playingHandle (1031) != nullptr; }));

    // The deck plays 3 s: its buffering reads the reader, and after every
    // 512-frame block the audio thread reports the elapsed time, as the
    // deck's streaming reporter does, paced like a device. Locations without
    // an open reader are reported too, and change nothing.
    auto& service = world.service();
    const juce::String others[] = { BeatportWorld::path (9999), "/music/local.wav" };
    constexpr int kBlock = 512;
    const int blocks = (3 * kRate + kBlock - 1) / kBlock;
    std::vector<Float2> frames (kBlock);
    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audio;
    auto due = std::chrono::steady_clock::now();
    for (int block = 0; block < blocks; ++block)
    {
        deck->reader.read ((std::int64_t) block * kBlock, frames.data(), kBlock);
        const int elapsedMs = (int) ((std::int64_t) (block + 1) * kBlock * 1000 / kRate);
        audio.renderBlock ([&] (int) {
            service.reportPlayPosition (location, elapsedMs);
            for (const auto& other : others)
                service.reportPlayPosition (other, elapsedMs);
        });
        due += std::chrono::microseconds ((std::int64_t) kBlock * 1000000 / kRate);
        std::this_thread::sleep_until (due);
    }
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    EXPECT_GT (peak (frames), 0.1f);

    // The deck lets the track go: the store's entry expires, the reader
    // closes, and its play event is sent. The expiry's delay runs on a
    // clock the test moves, not on the wall.
    deck.reset();
    auto& store = BeatportWorld::store();
    int timerId = -1;
    ASSERT_TRUE (partnertest::waitFor ([&] {
        timerId = store.timerIdOf (1031);
        return timerId > 0 && store.getTimers().isTimerRunning (timerId);
    }));
    const int expiryMs = store.getTimers().getTimerInterval (timerId);
    testkit::SimulatedTimers timers (store.getTimers(), { timerId });
    timers.restart (0);
    timers.runUntil (expiryMs - 1);
    EXPECT_GT (store.getTotalLength (location), 0); // (asking for the length does not restart the expiry)
    timers.runUntil (expiryMs);
    EXPECT_EQ (store.getTotalLength (location), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! world.server.requestsTo ("/events/play/").empty(); }, 60000));
    EXPECT_FALSE (beatport::DownloadReader::isOpen (1031));
    EXPECT_EQ (beatport::DownloadReader::playingHandle (1031), nullptr);
    testkit::pumpMessages (500);
    const auto sent = world.server.requestsTo ("/events/play/");
    ASSERT_EQ (sent.size(), 1u);
    const auto& event = sent.front().body;
    EXPECT_EQ (partnertest::jsonMember (event, "item_id"), "1031");
    const auto heatmap = heatmapOf (partnertest::jsonMember (event, "heatmap"));
    EXPECT_EQ (heatmap.size(), 301u); // 100 ms buckets of the 30 s track
    const int ticks = std::accumulate (heatmap.begin(), heatmap.end(), 0);
    EXPECT_GE (ticks, 29);
    EXPECT_LE (ticks, 30);
    EXPECT_EQ (partnertest::jsonMember (event, "play_time_seconds"), std::to_string (ticks / 10));
    for (size_t bucket = 0; bucket < heatmap.size(); ++bucket)
        EXPECT_EQ (heatmap[bucket], bucket < (size_t) ticks ? 1 : 0) << bucket;
}

TEST (BeatportDownload, TrackIdsAreReadFromLocationsWithoutLockingOrAllocating)
{
    struct Case
    {
        const char* location;
        juce::int64 id;
    };
    const Case cases[] = {
        { "/v4/catalog/tracks/123/", 123 },
        { "https://api.example/v4/catalog/tracks/9000000000123/", 9000000000123LL },
        { "/v4/catalog/tracks/ 42abc/", 42 },
        { "/v4/catalog/tracks/-7/", -7 },
        { "/v4/catalog/tracks/", 0 },
        { "/v4/catalog/tracks/x1/", 0 },
        { "/music/local.wav", 0 },
        { "", 0 },
    };
    std::vector<juce::String> locations;
    for (const auto& c : cases)
        locations.push_back (juce::String::fromUTF8 (c.location));
    std::vector<juce::int64> ids (locations.size());
    testkit::RealtimeGuard::resetViolations();
    {
        testkit::RealtimeGuard guard;
        for (size_t i = 0; i < locations.size(); ++i)
            ids[i] = beatport::BeatportCompressDataManager::trackIdOf (locations[i]);
    }
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    for (size_t i = 0; i < locations.size(); ++i)
        EXPECT_EQ (ids[i], cases[i].id) << cases[i].location;
}

TEST (BeatportDownload, AnAnalysisOpenWaitsForTheWholeTrack)
{
    auto& world = BeatportWorld::get();
    const auto bytes = testkit::makeAacM4a (10.0);
    testkit::ByteGate gate;
    gate.allow (32 * 1024);
    world.serveTrack (1002, bytes, &gate);

    OpeningThread analysis ("CBeatAnalyzeThread:1002", BeatportWorld::path (1002));
    analysis.startThread();
    ASSERT_TRUE (partnertest::waitFor ([&] { return BeatportWorld::store().contains (BeatportWorld::path (1002)); }));
    EXPECT_FALSE (analysis.returned);
    gate.allow (bytes.size());
    ASSERT_TRUE (partnertest::waitFor ([&] { return analysis.returned.load(); }));
    EXPECT_TRUE (analysis.opened);
    EXPECT_TRUE (analysis.completeAtReturn);
}

TEST (BeatportDownload, ATrackWithItsSampleTableBehindTheMediaCompletes)
{
    auto& world = BeatportWorld::get();
    const auto bytes = testkit::makeAacM4a (4.0, true);
    world.serveTrack (1003, bytes);
    Reference reference (bytes);
    ASSERT_TRUE (reference.opened);

    OpeningThread deck ("DeckBuffer", BeatportWorld::path (1003));
    deck.startThread();
    ASSERT_TRUE (partnertest::waitFor ([&] { return deck.returned.load(); }));
    ASSERT_TRUE (deck.opened);
    EXPECT_TRUE (partnertest::waitFor ([&] { return BeatportWorld::store().isComplete (BeatportWorld::path (1003)); }));
    EXPECT_LT (largestDifference (readFrames (deck.reader, 0, 2048), readFrames (reference.reader, 0, 2048)), 1.0e-4f);
}

TEST (BeatportDownload, ChunksOfAtMost8192Bytes)
{
    auto& world = BeatportWorld::get();
    struct Case
    {
        juce::int64 id;
        size_t size;
        std::vector<int> results;
    };
    for (const auto& c : { Case { 1011, 8192, { 1 } }, Case { 1012, 8193, { 2, 1 } } })
    {
        world.serveTrack (c.id, std::string (c.size, 'x'));
        std::vector<int> results;
        std::vector<size_t> sizes;
        beatport::DownloadConnection connection (c.id, [&] (beatport::DownloadData& d, beatport::DownloadResult r) {
            results.push_back (r);
            sizes.push_back (d.chunk.getSize());
            return r >= 1;
        }, [] { return false; });
        connection.run();
        EXPECT_EQ (results, c.results) << c.size;
        EXPECT_EQ (sizes.back(), c.size - 8192 * (c.results.size() - 1));
        // The finished track's reader stays open for the byte store.
        EXPECT_TRUE (beatport::DownloadReader::isOpen (c.id));
    }
}

TEST (BeatportDownload, ALoadBeyondTheDeckLimitReportsSixWithinItsBound)
{
    auto& world = BeatportWorld::get();
    // Two finished tracks keep their readers (the deck limit is 2).
    for (juce::int64 id : { 1021, 1022 })
    {
        world.serveTrack (id, std::string (100, 'y'));
        beatport::DownloadConnection (id, [] (beatport::DownloadData&, beatport::DownloadResult r) { return r >= 1; },
                                      [] { return false; })
            .run();
    }
    ASSERT_EQ (beatport::DownloadReader::openCount(), 2);

    beatport::DownloadConnection::setSlotWaitMs (300);
    world.serveTrack (1023, std::string (100, 'z'));
    std::vector<int> results;
    beatport::DownloadConnection third (1023, [&] (beatport::DownloadData&, beatport::DownloadResult r) {
        results.push_back (r);
        return r >= 1;
    }, [] { return false; });
    third.run();
    EXPECT_EQ (results, std::vector<int> { -1006 });
    EXPECT_TRUE (world.server.requestsTo ("/catalog/tracks/1023/download/").empty());

    // When the store lets a track go its reader closes and a slot is free.
    beatport::DownloadReader::remove (1021);
    results.clear();
    beatport::DownloadConnection again (1023, [&] (beatport::DownloadData&, beatport::DownloadResult r) {
        results.push_back (r);
        return r >= 1;
    }, [] { return false; });
    again.run();
    EXPECT_EQ (results, std::vector<int> { 1 });
}

} // namespace

namespace
{

// The deck side's progress sink: the failure codes each deck's display hears.
struct ErrorDisplays : streaming::StreamingProgressInterface
{
    void errorStatus (int player, int status) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        heard[player].push_back (status);
    }
    std::map<int, std::vector<int>> all()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return heard;
    }
    std::mutex lock;
    std::map<int, std::vector<int>> heard;
};

struct Deck : juce::MessageListener
{
    void handleMessage (const juce::Message&) override { ++answers; }
    std::atomic<int> answers { 0 };
};

TEST (BeatportDownload, AFailedFetchReachesTheDisplaysOfTheRequestsWaitingForTheSameTrack)
{
    auto& world = BeatportWorld::get();
    // The partner API knows no such track: load status 10 on every attempt.
    world.server.replyJson ("/catalog/tracks/1041/download/", "{\"detail\":\"Not found.\"}", 404);
    beatport::DownloadConnection::setRetryDelayMs (300);

    ErrorDisplays displays;
    Deck deck1, deck2;
    const auto location = BeatportWorld::path (1041);
    auto& manager = world.manager();
    // Deck 2's request of the same track waits while deck 1's is fetched.
    manager.requestDownload (location, 0, &deck1, new juce::Message(), &displays);
    manager.requestDownload (location, 1, &deck2, new juce::Message(), &displays);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return manager.getRunningCount() + manager.getPendingCount() == 0; }, 60000));

    // Deck 1's failure shows on deck 2's display while deck 2 waits; deck 2's
    // own fetch fails the same way afterwards. Neither deck is answered.
    const auto heard = displays.all();
    EXPECT_EQ (heard.count (0) ? heard.at (0) : std::vector<int> {}, std::vector<int> { 10 });
    EXPECT_EQ (heard.count (1) ? heard.at (1) : std::vector<int> {}, (std::vector<int> { 10, 10 }));
    EXPECT_EQ (deck1.answers.load() + deck2.answers.load(), 0);
    EXPECT_FALSE (BeatportWorld::store().contains (location));
}

} // namespace

namespace
{

// The callback results of one connection's run of track `id`, and how long it
// took.
struct ConnectionRun
{
    std::vector<int> results;
    std::string bytes;
    double ms = 0.0;
};

ConnectionRun runConnection (juce::int64 id)
{
    ConnectionRun run;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    beatport::DownloadConnection (id, [&] (beatport::DownloadData& data, beatport::DownloadResult r) {
        run.results.push_back (r);
        run.bytes.append (static_cast<const char*> (data.chunk.getData()), data.chunk.getSize());
        return r >= 1;
    }, [] { return false; })
        .run();
    run.ms = juce::Time::getMillisecondCounterHiRes() - start;
    return run;
}

TEST (BeatportDownload, AConnectionEndsWithTheStatusOfWhatStoppedItAfterItsAttempts)
{
    auto& world = BeatportWorld::get();
    // A query answered 401 once sends the client refreshing; the token reply
    // is held until the connection has made its attempts (a delay of the
    // wall clock would let a slow machine's attempts meet the refreshed
    // user). The shared server keeps the handler after this test, so it owns
    // its flag.
    auto expired = std::make_shared<std::atomic<bool>> (true);
    world.server.handle ("/catalog/genres/", [expired] (const testkit::LoopbackServer::Request&) {
        testkit::LoopbackServer::Reply reply;
        reply.status = expired->exchange (false) ? 401 : 200;
        reply.body = "{\"results\":[]}";
        return reply;
    });
    world.server.replyJson ("/catalog/tracks/1081/download/", "{\"detail\":\"Not found.\"}", 404);
    world.serveTrack (1082, std::string (100, 'r'));
    world.serveTrack (1083, std::string (100, 's'));

    auto* client = streaming::BeatportService::partnerClient();
    ASSERT_NE (client, nullptr);
    struct Case
    {
        const char* what;
        std::function<void()> before;
        juce::int64 id;
        std::vector<int> results;
        int attempts; // tried this often, one second apart
    };
    const Case cases[] = {
        { "no such track: load status 10", [] {}, 1081, { -1010 }, 4 },
        { "the client refreshing its user",
          [&] {
              world.holdTokens = true;
              client->query (nullptr, nullptr, new beatport::request ("/catalog/genres/"));
              ASSERT_TRUE (partnertest::waitFor ([&] { return client->user_state.load() == beatport::refreshing; }));
          },
          1082, { -1003 }, 4 },
        { "signed out", [&] {
              world.holdTokens = false;
              ASSERT_TRUE (partnertest::waitFor ([&] { return client->user_state.load() == beatport::loggedIn; }));
              world.service().logout();
              ASSERT_TRUE (partnertest::waitFor ([&] { return client->user_state.load() == beatport::loggedOut; }));
          },
          1083, { -3 }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.before();
        const auto run = runConnection (c.id);
        EXPECT_EQ (run.results, c.results);
        EXPECT_GE (run.ms, (c.attempts - 1) * 1000.0);
        EXPECT_FALSE (beatport::DownloadReader::isOpen (c.id));
    }
}

TEST (BeatportDownload, AConnectionWhoseTrackTheClientCannotStoreEndsWithLoadStatus9)
{
    auto& world = BeatportWorld::get();
    beatport::DownloadConnection::setRetryDelayMs (100);
    world.serveTrack (1090, std::string (100, 'a'));
    world.serveTrack (1091, std::string (100, 'b'));
    // A first track makes the partner client's database; then the database
    // refuses to enter the track in its cache.
    ASSERT_EQ (runConnection (1090).results, std::vector<int> { 1 });
    sqlite3* db = nullptr;
    ASSERT_EQ (sqlite3_open ((world.userFolder() + "/sqlite3.db").c_str(), &db), SQLITE_OK);
    // The client may still be writing after that download: the trigger
    // waits for its turn rather than failing on a busy database.
    sqlite3_busy_timeout (db, 60000);
    EXPECT_EQ (sqlite3_exec (db, "CREATE TRIGGER refused BEFORE INSERT ON track_cache BEGIN SELECT RAISE(FAIL, 'disk full'); END;",
                             nullptr, nullptr, nullptr),
               SQLITE_OK) << sqlite3_errmsg (db);
    sqlite3_close (db);
    EXPECT_EQ (runConnection (1091).results, std::vector<int> { -1009 });
    EXPECT_TRUE (world.server.requestsTo ("/catalog/tracks/1091/download/").empty());
    EXPECT_FALSE (beatport::DownloadReader::isOpen (1091));
}

// Both connections read the one reader at once; each gets every byte in
// order (a pattern whose bytes differ by place shows a read at the wrong
// offset).
TEST (BeatportDownload, TwoConnectionsToOneTrackShareOneReader)
{
    auto& world = BeatportWorld::get();
    testkit::ByteGate gate;
    gate.allow (10000);
    std::string track (40000, '\0');
    for (std::size_t i = 0; i < track.size(); ++i)
        track[i] = (char) (i * 7 % 251);
    world.serveTrack (1101, track, &gate);
    ConnectionRun first, second;
    std::thread a ([&] { first = runConnection (1101); });
    std::thread b ([&] { second = runConnection (1101); });
    ASSERT_TRUE (partnertest::waitFor ([] { return beatport::DownloadReader::isOpen (1101); }));
    EXPECT_EQ (beatport::DownloadReader::openCount(), 1);
    gate.allow (40000);
    a.join();
    b.join();
    for (const auto* run : { &first, &second })
    {
        ASSERT_FALSE (run->results.empty());
        EXPECT_EQ (run->results.back(), 1);
        EXPECT_TRUE (run->bytes == track) << run->bytes.size() << " bytes";
    }
    EXPECT_EQ (beatport::DownloadReader::openCount(), 1);
    EXPECT_EQ (world.server.requestsTo ("/catalog/tracks/1101/download/").size(), 1u);
}

} // namespace

namespace
{

TEST (BeatportDownload, TwoTracksDownloadAtOnceAndTheThirdStartsOnceADeckLetsOneGo)
{
    auto& world = BeatportWorld::get();
    auto& manager = world.manager();
    const auto bytes = testkit::makeAacM4a (6.0);
    ASSERT_FALSE (bytes.empty());
    // Nothing of the files passes until the test allows it.
    testkit::ByteGate gates[3];
    const juce::int64 ids[] = { 1111, 1112, 1113 };
    std::vector<std::unique_ptr<OpeningThread>> decks;
    for (int i = 0; i < 3; ++i)
    {
        world.serveTrack (ids[i], bytes, &gates[i]);
        decks.push_back (std::make_unique<OpeningThread> ("DeckBuffer", BeatportWorld::path (ids[i])));
        decks.back()->startThread();
        ASSERT_TRUE (partnertest::waitFor ([&] { return manager.getRunningCount() + manager.getPendingCount() == i + 1; }));
    }
    // The deck limit is 2: two run, the third waits.
    ASSERT_TRUE (partnertest::waitFor ([&] { return ! world.server.requestsTo ("/files/1112.m4a").empty(); }));
    EXPECT_EQ (manager.getRunningCount(), 2);
    EXPECT_EQ (manager.getPendingCount(), 1);
    EXPECT_TRUE (world.server.requestsTo ("/catalog/tracks/1113/download/").empty());

    // The first track ends; its deck still holds it, and with it the partner
    // client's reader: the third waits for a reader.
    gates[0].allow (bytes.size());
    ASSERT_TRUE (partnertest::waitFor ([&] { return decks[0]->returned.load() && BeatportWorld::store().isComplete (BeatportWorld::path (1111)); }));
    EXPECT_TRUE (decks[0]->opened);
    testkit::pumpMessages (300);
    EXPECT_TRUE (world.server.requestsTo ("/catalog/tracks/1113/download/").empty());

    // The deck lets the track go: its entry expires, the reader closes and
    // the third download starts.
    decks[0].reset();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return ! world.server.requestsTo ("/catalog/tracks/1113/download/").empty(); }, 8000));
    gates[1].allow (bytes.size());
    gates[2].allow (bytes.size());
    for (size_t i = 1; i < decks.size(); ++i)
    {
        ASSERT_TRUE (partnertest::waitFor ([&] { return decks[i]->returned.load(); }));
        EXPECT_TRUE (decks[i]->opened) << ids[i];
    }
}

TEST (BeatportDownload, TwoReadersOfOneTrackShareOneDownload)
{
    auto& world = BeatportWorld::get();
    const auto bytes = testkit::makeAacM4a (6.0);
    testkit::ByteGate gate;
    world.serveTrack (1121, bytes, &gate);
    OpeningThread first ("DeckBuffer", BeatportWorld::path (1121)), second ("DeckBuffer", BeatportWorld::path (1121));
    first.startThread();
    second.startThread();
    // One fetch runs; the other request waits for it and is answered from
    // the store. Both requests are queued first, and the manager's thread
    // then starts one of them, so the check waits for that start.
    ASSERT_TRUE (partnertest::waitFor ([&] { return world.manager().getRunningCount() == 1 && world.manager().getPendingCount() == 1; }));
    testkit::pumpMessages (300);
    EXPECT_EQ (world.manager().getRunningCount(), 1);
    EXPECT_EQ (world.manager().getPendingCount(), 1);
    gate.allow (bytes.size());
    ASSERT_TRUE (partnertest::waitFor ([&] { return first.returned.load() && second.returned.load(); }));
    EXPECT_TRUE (first.opened);
    EXPECT_TRUE (second.opened);
    EXPECT_EQ (world.server.requestsTo ("/catalog/tracks/1121/download/").size(), 1u);
}

} // namespace
