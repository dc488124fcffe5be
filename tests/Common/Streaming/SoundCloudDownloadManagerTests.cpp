// Fetching SoundCloud tracks into the cache: the fetch job against a real
// server on 127.0.0.1, the download thread's cache entry and readiness, and
// the manager's queueing, pre-emption and cancelling. Each case runs in a
// process of its own (the registry's service is the program's).

#include "SoundCloudDownloadWorld.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadMp4.h"
#include "Source/Audio/AudioSource/reader/FileReader/JuceAudioReaderWrapper.h"
#include "Source/Audio/AudioSource/reader/FileReader/SoundCloudReader.h"
#include "Source/streaming/SoundCloud/SoundCloudDownloadThread.h"
#include "Source/streaming/StreamingProgressInterface.h"
#include "support/ByteGate.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"
#include "support/TemporaryFolder.h"
#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace
{

using soundcloud::DownloadData;
using soundcloud::DownloadResult;
using streamingtest::SoundCloudDownloadWorld;

juce::File makeMp3 (const testkit::TemporaryFolder& folder, double seconds)
{
    const auto pcm = testkit::makeTonePcm (44100, 2, 16, size_t (seconds * 44100), 440.0);
    const auto file = folder.file ("track.mp3");
    if (! testkit::encodeWithFfmpeg (pcm, file, { "-c:a", "libmp3lame", "-b:a", "320k" }))
        return {};
    return file;
}

std::string mp3Bytes (double seconds)
{
    testkit::TemporaryFolder folder;
    const auto bytes = testkit::readBytes (makeMp3 (folder, seconds));
    return std::string (bytes.begin(), bytes.end());
}

using testkit::ByteGate;

std::vector<vqxfrm::Float2> readFrames (vqxfrm::AbstractReader& reader, std::int64_t start, int count)
{
    std::vector<vqxfrm::Float2> frames ((size_t) count);
    reader.read (start, frames.data(), count);
    return frames;
}

bool sameFrames (const std::vector<vqxfrm::Float2>& a, const std::vector<vqxfrm::Float2>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].right != b[i].right)
            return false;
    return true;
}

// Opens `reader` for `key` on a thread of its own, as a deck's reader is
// opened, while this (the message) thread runs; whether it opened.
template <typename Reader>
bool openAside (Reader& reader, const juce::String& key)
{
    std::atomic<bool> opened { false }, openResult { false };
    std::thread opener ([&] {
        openResult = reader.open (key);
        opened = true;
    });
    const bool returned = testkit::pumpMessagesUntil ([&] { return opened.load(); }, 20000);
    opener.join();
    return returned && openResult;
}

// After the tail and the first four pieces of a 30 s stereo 44.1 kHz track
// (`fileBytes`) are in: the samples announced for `key` are about as many as
// the four pieces hold, and `reader`, opened aside, reads as `disk` up to
// them and no further. The announced samples go to `announced`; the reader
// stays open.
void expectFourPiecesReadAsTheFile (const std::vector<std::uint8_t>& fileBytes, const juce::String& key,
                                    vqxfrm::SoundCloudReader& reader, vqxfrm::AbstractReader& disk,
                                    juce::uint64& announced)
{
    constexpr std::size_t kPiece = 98304;
    announced = soundcloud::SoundCloudCompressDataManager::getInstance().getPublishedSamples (key);
    const auto bytesPerSecond = (double) fileBytes.size() / 30.0;
    EXPECT_LE ((double) announced, (4.0 * kPiece / bytesPerSecond + 0.5) * 44100.0);
    EXPECT_GE ((double) announced, 5.0 * 44100.0);

    ASSERT_TRUE (openAside (reader, key));
    EXPECT_EQ (reader.getSamplingRate(), 44100);
    EXPECT_EQ (reader.getNumChannels(), 2);
    EXPECT_TRUE (reader.isReadable (0, (std::int32_t) announced));
    EXPECT_FALSE (reader.isReadable (0, (std::int32_t) announced + 4096));
    EXPECT_TRUE (sameFrames (readFrames (reader, 0, (int) announced), readFrames (disk, 0, (int) announced)));
}

// Runs one fetch job to its end and returns its results in order.
std::vector<int> runJob (juce::int64 id)
{
    std::vector<int> results;
    soundcloud::SoundCloudDownloadConnectionJob job (id, [&] (DownloadData&, DownloadResult r) {
        results.push_back (r);
        return r == soundcloud::chunk;
    });
    job.runJob();
    return results;
}

// A juce thread that asks for a track the way a deck's or an analysis
// reader does.
struct ReaderThread : juce::Thread
{
    ReaderThread (const juce::String& name, juce::String keyIn) : juce::Thread (name), key (std::move (keyIn)) {}
    ~ReaderThread() override { stopThread (10000); }
    void run() override
    {
        soundcloud::SoundCloudDownloadManager::getInstance()->requestTrack (key);
        returned = true;
    }
    juce::String key;
    std::atomic<bool> returned { false };
};

TEST (SoundCloudDownload, TailFirstThenTheFileAndOneReadySignal)
{
    auto& world = SoundCloudDownloadWorld::get();
    const auto bytes = mp3Bytes (8.0);
    ASSERT_GT (bytes.size(), 2u * 98304u);
    world.serveTrack (101, bytes);

    std::vector<double> progress;
    int ready = 0;
    std::atomic<bool> finished { false };
    soundcloud::SoundCloudDownloadThread thread (world.key (101), -1);
    thread.setCallbacks ({ [&] (soundcloud::SoundCloudDownloadThread&) { ++ready; },
                           [&] (const juce::String&, double x) { progress.push_back (x); },
                           [&] (soundcloud::SoundCloudDownloadThread&) { finished = true; },
                           {} });
    thread.startDownload();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return finished.load(); }, 20000));
    thread.stopDownload();

    auto& cache = soundcloud::SoundCloudCompressDataManager::getInstance();
    EXPECT_TRUE (cache.isComplete (world.key (101)));
    EXPECT_EQ (ready, 1);
    ASSERT_FALSE (progress.empty());
    EXPECT_EQ (progress.front(), 0.0);
    EXPECT_EQ (progress.back(), 1.0);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE (progress[i], progress[i - 1]);

    // The first ranged request is the tail.
    const auto total = (juce::int64) bytes.size();
    std::vector<std::string> ranges;
    for (const auto& r : world.server.requestsTo ("/media/101.mp3"))
        if (r.method == "GET" && ! r.header ("range").empty())
            ranges.push_back (r.header ("range"));
    ASSERT_FALSE (ranges.empty());
    EXPECT_EQ (ranges.front(), "bytes=" + std::to_string (total - 98304) + "-" + std::to_string (total - 1));
    EXPECT_EQ (ranges[1], "bytes=0-98303");

    auto stream = cache.createInputStream (world.key (101));
    ASSERT_NE (stream, nullptr);
    juce::MemoryBlock read;
    stream->readIntoMemoryBlock (read);
    EXPECT_EQ (std::string (static_cast<const char*> (read.getData()), read.getSize()), bytes);
}

struct BudgetCase
{
    const char* name;
    std::string track;
    std::vector<int> results;
    std::vector<std::string> events;
};

TEST (SoundCloudDownload, TheCacheBudgetAdmitsUpToOneHundredMebibytes)
{
    auto& world = SoundCloudDownloadWorld::get();
    auto& cache = soundcloud::SoundCloudCompressDataManager::getInstance();
    cache.addData (world.key (900), 104857599, 0, nullptr, nullptr);
    const BudgetCase cases[] = {
        { "one byte fits", "x", { soundcloud::lastChunk }, {} },
        { "two bytes do not", "xy", { soundcloud::fetchFailed }, { "storage error" } },
    };
    juce::int64 id = 200;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        world.serveTrack (++id, c.track, "bin");
        world.heard.take();
        EXPECT_EQ (runJob (id), c.results);
        EXPECT_EQ (world.heard.take(), c.events);
    }
}

TEST (SoundCloudDownload, UnknownOrZeroLengthFailsWithAStreamError)
{
    auto& world = SoundCloudDownloadWorld::get();
    testkit::LoopbackServer::ByteResource unknown;
    unknown.bytes = std::string (5000, 'a');
    unknown.announceLength = false;
    world.servePlay (301, "/media/301.mp3");
    world.server.serveBytes ("/media/301.mp3", unknown);
    world.servePlay (302, "/media/302.mp3");
    world.server.reply ("/media/302.mp3", { 200, "", "application/octet-stream", {} });
    for (juce::int64 id : { 301, 302 })
    {
        SCOPED_TRACE (id);
        world.heard.take();
        EXPECT_EQ (runJob (id), std::vector<int> { soundcloud::fetchFailed });
        EXPECT_EQ (world.heard.take(), std::vector<std::string> { "stream error " + world.key (id).toStdString() });
    }
}

TEST (SoundCloudDownload, UnauthorisedPlayLogsOutOnce)
{
    auto& world = SoundCloudDownloadWorld::get();
    world.server.replyJson ("/partner/tracks/soundcloud:tracks:401/play", "{\"error_code\":\"401\"}", 401);
    world.heard.take();
    EXPECT_EQ (runJob (401), std::vector<int> { soundcloud::fetchFailed });
    EXPECT_EQ (world.heard.take(), std::vector<std::string> { "logout" });
    EXPECT_TRUE (world.service().getAuth()->getAccessToken().isEmpty());
    EXPECT_FALSE (world.service().isLoggedIn());
    // Logged out already: nothing more is said.
    EXPECT_EQ (runJob (401), std::vector<int> { soundcloud::fetchFailed });
    EXPECT_TRUE (world.heard.take().empty());
}

// CPU time (ms) the manager thread has used, from /proc; -1 when not found.
double managerThreadCpuMs()
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (! task.getChildFile ("comm").loadFileAsString().startsWith ("SoundCloudManag"))
            continue;
        // Fields after the ") ": state is field 3, utime 14 and stime 15.
        const auto stat = task.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (") ", false, false);
        const auto fields = juce::StringArray::fromTokens (stat, " ", "");
        return (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) * 1000.0 / double (sysconf (_SC_CLK_TCK));
    }
    return -1;
}

// A deck's completion message, counted when it arrives.
struct Deck : juce::MessageListener
{
    void handleMessage (const juce::Message&) override { ++completions; }
    std::atomic<int> completions { 0 };
};

// What a deck's progress sink hears, and whether every call came on the
// message thread.
struct ProgressSink : streaming::StreamingProgressInterface
{
    void showProgress (int n) override { add ("show " + std::to_string (n)); }
    void hideProgress (int n) override { add ("hide " + std::to_string (n)); }
    void add (std::string e)
    {
        const auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        offMessageThread = offMessageThread || mm == nullptr || ! mm->isThisTheMessageThread();
        const std::lock_guard<std::mutex> guard (lock);
        events.push_back (std::move (e));
    }
    std::vector<std::string> heard()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return events;
    }
    std::mutex lock;
    std::vector<std::string> events;
    std::atomic<bool> offMessageThread { false };
};

// A deck's download that ends by itself, complete or failed, hides the
// progress it showed, on the message thread.
TEST (SoundCloudDownload, ADeckDownloadThatEndsHidesItsProgress)
{
    auto& world = SoundCloudDownloadWorld::get();
    world.serveTrack (1201, mp3Bytes (3.0));
    testkit::LoopbackServer::ByteResource unknown;
    unknown.bytes = std::string (5000, 'a');
    unknown.announceLength = false;
    world.servePlay (1202, "/media/1202.mp3");
    world.server.serveBytes ("/media/1202.mp3", unknown);
    struct Case
    {
        const char* name;
        juce::int64 id;
        int completions;
    };
    for (const auto& c : { Case { "complete", 1201, 1 }, Case { "failed", 1202, 0 } })
    {
        SCOPED_TRACE (c.name);
        ProgressSink sink;
        Deck deck;
        world.manager().requestDownload (world.key (c.id), 2, &deck, new juce::Message(), &sink);
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return sink.heard().size() == 2; }, 20000));
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return world.manager().getRunningCount() == 0; }, 20000));
        testkit::pumpMessages (200);
        EXPECT_EQ (sink.heard(), (std::vector<std::string> { "show 2", "hide 2" }));
        EXPECT_FALSE (sink.offMessageThread.load());
        EXPECT_EQ (deck.completions, c.completions);
    }
}

TEST (SoundCloudDownload, TwoRunAtMostAndCancellingNeverWaits)
{
    auto& world = SoundCloudDownloadWorld::get();
    auto& manager = world.manager();
    for (juce::int64 id : { 501, 502, 503 })
        world.stallTrack (id);
    Deck deck;
    for (int d = 1; d <= 3; ++d)
        manager.requestDownload (world.key (500 + d), d, &deck, new juce::Message(), nullptr);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return world.server.requestsTo ("/media/502.mp3").size() == 1; }));
    testkit::pumpMessages (200);
    EXPECT_EQ (manager.getRunningCount(), 2);
    EXPECT_EQ (manager.getPendingCount(), 1);
    EXPECT_TRUE (world.server.requestsTo ("/media/503.mp3").empty());
    EXPECT_TRUE (manager.isNeedDownload (world.key (501), 1));

    // With two stalled and one waiting, the manager thread sleeps.
    const auto cpuBefore = managerThreadCpuMs();
    testkit::pumpMessages (2000);
    RecordProperty ("manager_cpu_ms_in_2s", juce::String (managerThreadCpuMs() - cpuBefore, 1).toStdString());

    // Cancelling one deck lets the waiting one start.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    manager.cancelDeckDownloads (1);
    const auto cancelMs = juce::Time::getMillisecondCounterHiRes() - before;
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return world.server.requestsTo ("/media/503.mp3").size() == 1; }));
    EXPECT_EQ (manager.getPendingCount(), 0);

    const auto allBefore = juce::Time::getMillisecondCounterHiRes();
    manager.cancelAllDownloads();
    const auto allMs = juce::Time::getMillisecondCounterHiRes() - allBefore;
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return manager.getRunningCount() == 0; }));
    EXPECT_EQ (deck.completions, 0);
    RecordProperty ("cancel_deck_ms", juce::String (cancelMs, 2).toStdString());
    RecordProperty ("cancel_all_ms", juce::String (allMs, 2).toStdString());
}

TEST (SoundCloudDownload, ADeckPreemptsAReaderWhoseRequestIsQueuedBehindIt)
{
    auto& world = SoundCloudDownloadWorld::get();
    auto& manager = world.manager();
    world.stallTrack (601);
    world.stallTrack (602);
    ReaderThread reader ("Reader", world.key (601));
    reader.startThread();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return world.server.requestsTo ("/media/601.mp3").size() == 1; }));

    Deck deck;
    manager.requestDownload (world.key (602), 1, &deck, new juce::Message(), nullptr);
    // The deck's download starts; the reader's is cancelled and asked again.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return world.server.requestsTo ("/media/602.mp3").size() == 1; }));
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return world.server.requestsTo ("/media/601.mp3").size() == 2; }));
    EXPECT_FALSE (reader.returned);

    // A failed log-in wakes every reader.
    world.service().call ([] (streaming::StreamingListener& l) { l.didLoginError (streaming::accountCheckFailed); });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return reader.returned.load(); }));
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return manager.getRunningCount() == 0; }));
}

TEST (SoundCloudDownload, TwoReadersOfOneTrackShareOneDownload)
{
    auto& world = SoundCloudDownloadWorld::get();
    const auto bytes = mp3Bytes (3.0);
    world.serveTrack (701, bytes);
    ReaderThread first ("Reader 1", world.key (701)), second ("Reader 2", world.key (701));
    first.startThread();
    second.startThread();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return first.returned && second.returned; }, 20000));
    ASSERT_TRUE (testkit::pumpMessagesUntil (
        [&] { return soundcloud::SoundCloudCompressDataManager::getInstance().isComplete (world.key (701)); }, 20000));
    EXPECT_EQ (world.server.requestsTo ("/partner/tracks/soundcloud:tracks:701/play").size(), 1u);
}

// A reader of a SoundCloud track hears the service until it closes, whether
// its open succeeded or not: one whose track has no stream, or a stream of
// no format it reads, leaves the service's listeners as it found them.
TEST (SoundCloudDownload, AReaderWhoseOpenFailsStopsListeningWhenItGoes)
{
    auto& world = SoundCloudDownloadWorld::get();
    world.server.replyJson ("/partner/tracks/soundcloud:tracks:711/play", "{\"error_code\":\"404\"}", 404);
    world.serveTrack (712, mp3Bytes (1.0), "xyz");
    for (const juce::int64 id : { 711, 712 })
    {
        SCOPED_TRACE (id);
        const int before = world.service().getNumListeners();
        {
            vqxfrm::JuceAudioReaderWrapper reader;
            EXPECT_FALSE (openAside (reader, world.key (id)));
            EXPECT_EQ (world.service().getNumListeners(), before + 1);
        }
        EXPECT_EQ (world.service().getNumListeners(), before);
    }
}

TEST (SoundCloudDownload, AnAnalysisReaderAskedToExitCancelsItsRequest)
{
    auto& world = SoundCloudDownloadWorld::get();
    auto& manager = world.manager();
    world.stallTrack (801);
    ReaderThread analysis ("CBeatAnalyzeThread:1", world.key (801));
    analysis.startThread();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return world.server.requestsTo ("/media/801.mp3").size() == 1; }));
    analysis.signalThreadShouldExit();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return analysis.returned.load(); }));
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return manager.getRunningCount() == 0 && manager.getPendingCount() == 0; }));
}

TEST (SoundCloudDownload, AReaderPlaysTheTrackWhileItDownloads)
{
    auto& world = SoundCloudDownloadWorld::get();
    testkit::TemporaryFolder folder;
    const auto file = makeMp3 (folder, 30.0);
    const auto fileBytes = testkit::readBytes (file);
    ASSERT_GT (fileBytes.size(), 10u * 98304u);
    constexpr std::size_t kPiece = 98304;

    ByteGate gate;
    world.serveGatedTrack (1001, fileBytes, gate);
    const auto key = world.key (1001);

    // The deck asks; the tail and two pieces from the start arrive.
    Deck deck;
    world.manager().requestDownload (key, 1, &deck, new juce::Message(), nullptr);
    gate.allow (3 * kPiece);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return gate.bytesSent() == 3 * kPiece; }, 20000));
    testkit::pumpMessages (300);
    EXPECT_EQ (deck.completions, 0);

    // The reader opens once the first piece is in, but nothing is readable
    // before five seconds of audio are announced.
    vqxfrm::SoundCloudReader reader;
    ASSERT_TRUE (openAside (reader, key));
    EXPECT_FALSE (reader.isReadable (0, 1024));

    // The third piece (the first to hold the header of the frame at 220,608
    // samples) brings one completion message and the first readable audio.
    gate.allow (kPiece);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return deck.completions == 1; }, 20000));
    EXPECT_TRUE (reader.isReadable (0, 220500));
    EXPECT_FALSE (reader.isReadable (0, 30 * 44100));

    vqxfrm::JuceAudioReaderWrapper disk;
    ASSERT_TRUE (disk.open (file.getFullPathName()));
    EXPECT_TRUE (sameFrames (readFrames (reader, 0, 220500), readFrames (disk, 0, 220500)));
    // The whole track's length is known while most of it is still missing.
    EXPECT_EQ (reader.getLength(), disk.getLength());

    // The rest arrives: every sample equals the file's.
    gate.allow (fileBytes.size());
    ASSERT_TRUE (testkit::pumpMessagesUntil (
        [&] { return soundcloud::SoundCloudCompressDataManager::getInstance().isComplete (key); }, 20000));
    EXPECT_TRUE (reader.isReadable (0, 30 * 44100));
    EXPECT_EQ (reader.getLength(), disk.getLength());
    EXPECT_EQ (reader.getSamplingRate(), 44100);
    const int length = (int) disk.getLength();
    EXPECT_TRUE (sameFrames (readFrames (reader, 0, length), readFrames (disk, 0, length)));
    testkit::pumpMessages (200);
    EXPECT_EQ (deck.completions, 1);

    // A stream error silences that track.
    world.service().call ([&] (streaming::StreamingListener& l) { l.didStreamError (key); });
    const auto silent = readFrames (reader, 44100, 512);
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (const auto& f) { return f.left == 0 && f.right == 0; }));
    EXPECT_FALSE (reader.isReadable (0, 512));
    EXPECT_EQ (reader.getSamplingRate(), 0);
    reader.close();
}

// The reader of a downloading track is asked what is readable from other
// threads (a deck's readiness, the auto-cue search) while its own thread
// decodes. The queries take in newly arrived audio only when the decoder is
// free, so no decode ever runs on a decoder that a query has replaced, and
// the track read at the end is the file's.
TEST (SoundCloudDownload, QueriesFromOtherThreadsNeverReplaceTheDecoderUnderARead)
{
    auto& world = SoundCloudDownloadWorld::get();
    testkit::TemporaryFolder folder;
    const auto file = makeMp3 (folder, 30.0);
    const auto fileBytes = testkit::readBytes (file);
    constexpr std::size_t kPiece = 98304;
    constexpr int kBlock = 4096;

    ByteGate gate;
    world.serveGatedTrack (1003, fileBytes, gate);
    const auto key = world.key (1003);

    gate.allow (4 * kPiece);
    vqxfrm::JuceAudioReaderWrapper reader;
    ASSERT_TRUE (openAside (reader, key));

    // The reader's own thread, as the buffering thread does: takes in what
    // has arrived, then decodes blocks all over the announced audio.
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, queries { 0 };
    std::thread decoding ([&] {
        std::vector<vqxfrm::Float2> block ((size_t) kBlock);
        std::int64_t position = 0;
        while (! done.load())
        {
            reader.isReadable (reader.getLength(), 1);
            if (position + kBlock > (std::int64_t) reader.getLength())
                position = 0;
            reader.read (position, block.data(), kBlock);
            position += 7 * kBlock;
            ++reads;
        }
    });
    // Another thread asks what is readable, as a deck's readiness does.
    std::thread asking ([&] {
        while (! done.load())
        {
            const auto length = (std::int32_t) reader.getLength();
            reader.isReadable (0, std::max<std::int32_t> (1, length / 2));
            reader.isReadable (length, 1);
            EXPECT_EQ (reader.getSamplingRate(), 44100);
            ++queries;
        }
    });

    // The rest arrives a piece at a time while both run.
    for (std::size_t allowed = 5 * kPiece; allowed < fileBytes.size() + 2 * kPiece; allowed += kPiece)
    {
        gate.allow (kPiece);
        testkit::pumpMessagesUntil ([&] { return gate.bytesSent() >= allowed; }, 5000);
        const int before = reads.load();
        testkit::pumpMessagesUntil ([&] { return reads.load() > before + 3; }, 5000);
    }
    gate.allow (fileBytes.size());
    ASSERT_TRUE (testkit::pumpMessagesUntil (
        [&] { return soundcloud::SoundCloudCompressDataManager::getInstance().isComplete (key); }, 20000));
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return reader.isReadable (0, 30 * 44100); }, 20000));
    done = true;
    decoding.join();
    asking.join();
    EXPECT_GT (reads.load(), 0);
    EXPECT_GT (queries.load(), 0);

    vqxfrm::JuceAudioReaderWrapper disk;
    ASSERT_TRUE (disk.open (file.getFullPathName()));
    ASSERT_EQ (reader.getLength(), disk.getLength());
    const int length = (int) disk.getLength();
    EXPECT_TRUE (sameFrames (readFrames (reader, 0, length), readFrames (disk, 0, length)));
    reader.close();
}

// AAC in MPEG-4 files through the reader of SoundCloud tracks. With the
// "moov" box first the tables come with the first piece: the track opens
// while it downloads, and what is announced covers only samples whose bytes
// are in. With "moov" last nothing maps before the end: the track opens once
// complete. Either way every sample equals the file's, read from disk.
TEST (SoundCloudDownload, AnMp4TrackReadsAsTheFileWhileItDownloadsWhenItsTablesComeFirst)
{
    auto& world = SoundCloudDownloadWorld::get();
    struct Case
    {
        const char* name;
        juce::int64 id;
        bool tablesFirst;
    };
    for (const auto& c : { Case { "moov first", 1101, true }, Case { "moov last", 1102, false } })
    {
        SCOPED_TRACE (c.name);
        testkit::TemporaryFolder folder;
        const auto file = folder.file ("track.m4a");
        juce::StringArray arguments { "-c:a", "aac", "-b:a", "256k" };
        if (c.tablesFirst)
            arguments.addArray ({ "-movflags", "+faststart" });
        ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 30 * 44100, 440.0), file, arguments));
        const auto fileBytes = testkit::readBytes (file);
        ASSERT_GT (fileBytes.size(), 8u * 98304u);
        constexpr std::size_t kPiece = 98304;

        ByteGate gate;
        world.serveGatedTrack (c.id, fileBytes, gate, "m4a");
        const auto path = "/media/" + std::to_string (c.id) + ".m4a";
        const auto key = world.key (c.id);
        auto& cache = soundcloud::SoundCloudCompressDataManager::getInstance();

        vqxfrm::FileReadMp4 disk;
        ASSERT_TRUE (disk.open (file.getFullPathName()));
        const int length = (int) disk.getLength();

        // A deck asks; the tail and four pieces from the start arrive.
        Deck deck;
        world.manager().requestDownload (key, 1, &deck, new juce::Message(), nullptr);
        gate.allow (5 * kPiece);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return gate.bytesSent() >= 5 * kPiece; }, 20000)) << gate.bytesSent() << " of " << fileBytes.size() << " requests " << world.server.requestsTo (path).size();
        testkit::pumpMessages (300);
        EXPECT_EQ (cache.getPublishedSamples (key) > 0, c.tablesFirst);
        if (c.tablesFirst)
        {
            // Announced: samples whose bytes are in; the length is known
            // from the tables.
            vqxfrm::SoundCloudReader reader;
            juce::uint64 announced = 0;
            ASSERT_NO_FATAL_FAILURE (expectFourPiecesReadAsTheFile (fileBytes, key, reader, disk, announced));
            EXPECT_EQ ((int) reader.getLength(), length);

            gate.allow (fileBytes.size());
            ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return cache.isComplete (key); }, 20000));
            EXPECT_TRUE (reader.isReadable (0, length));
            EXPECT_TRUE (sameFrames (readFrames (reader, 0, length), readFrames (disk, 0, length)));
            reader.close();
        }
        else
        {
            gate.allow (fileBytes.size());
            ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return cache.isComplete (key); }, 20000));
            vqxfrm::SoundCloudReader reader;
            ASSERT_TRUE (openAside (reader, key));
            EXPECT_EQ ((int) reader.getLength(), length);
            EXPECT_TRUE (reader.isReadable (0, length));
            EXPECT_TRUE (sameFrames (readFrames (reader, 0, length), readFrames (disk, 0, length)));
            reader.close();
        }
    }
}

// A fragmented MPEG-4 file (an empty "moov", then one-second "moof"/"mdat"
// pairs) plays while it downloads: the reader maps the fragments whose boxes
// are in and takes in more as they are announced, its length meanwhile an
// estimate from the bytes still to come that never passes the real end, and
// every sample equals the file read from disk.
TEST (SoundCloudDownload, AFragmentedMp4TrackReadsAsTheFileWhileItDownloads)
{
    auto& world = SoundCloudDownloadWorld::get();
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("track.m4a");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 30 * 44100, 440.0), file,
                                            { "-c:a", "aac", "-b:a", "256k", "-movflags", "frag_keyframe+empty_moov",
                                              "-frag_duration", "1000000" }));
    const auto fileBytes = testkit::readBytes (file);
    constexpr std::size_t kPiece = 98304;
    ASSERT_GT (fileBytes.size(), 8u * kPiece);

    ByteGate gate;
    world.serveGatedTrack (1103, fileBytes, gate, "m4a");
    const auto key = world.key (1103);
    auto& cache = soundcloud::SoundCloudCompressDataManager::getInstance();

    vqxfrm::FileReadMp4 disk;
    ASSERT_TRUE (disk.open (file.getFullPathName()));
    const int length = (int) disk.getLength();
    ASSERT_GT (length, 29 * 44100);

    // A deck asks; the tail and four pieces from the start arrive.
    Deck deck;
    world.manager().requestDownload (key, 1, &deck, new juce::Message(), nullptr);
    gate.allow (5 * kPiece);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return gate.bytesSent() >= 5 * kPiece; }, 20000));
    testkit::pumpMessages (300);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return deck.completions == 1; }, 20000));
    vqxfrm::SoundCloudReader reader;
    juce::uint64 announced = 0;
    ASSERT_NO_FATAL_FAILURE (expectFourPiecesReadAsTheFile (fileBytes, key, reader, disk, announced));
    // The estimate: within one fragment of the real length, never past it.
    EXPECT_LE ((int) reader.getLength(), length);
    EXPECT_GE ((int) reader.getLength(), length - 44100);

    // Two more pieces: the reader takes in the fragments they complete.
    gate.allow (2 * kPiece);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return cache.getPublishedSamples (key) > announced; }, 20000));
    const auto more = cache.getPublishedSamples (key);
    EXPECT_TRUE (reader.isReadable (0, (std::int32_t) more));
    EXPECT_TRUE (sameFrames (readFrames (reader, 0, (int) more), readFrames (disk, 0, (int) more)));
    EXPECT_LE ((int) reader.getLength(), length);

    gate.allow (fileBytes.size());
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return cache.isComplete (key); }, 20000));
    EXPECT_TRUE (reader.isReadable (0, length));
    readFrames (reader, 0, 1); // takes in the complete download
    EXPECT_EQ ((int) reader.getLength(), length);
    EXPECT_TRUE (sameFrames (readFrames (reader, 0, length), readFrames (disk, 0, length)));
    const auto all = readFrames (reader, 0, length);
    std::vector<float> left;
    for (int i = length / 2; i < length / 2 + 8192; ++i)
        left.push_back (all[(size_t) i].left);
    EXPECT_NEAR (testkit::peakFrequency (left, 44100.0), 440.0, 2.0);
    reader.close();
}

// An MP3 without a Xing, Info or VBRI frame gives no frame count: while it
// downloads its length is estimated from the bytes still to come. At a
// constant bit rate the estimate is the real length, a closing ID3v1 tag
// (more than half a frame, or more than one, at low rates) counted as no
// audio; once the download completes the length is the file's.
TEST (SoundCloudDownload, AnUntaggedConstantRateMp3sLengthWhileItDownloadsIsTheFilesLength)
{
    auto& world = SoundCloudDownloadWorld::get();
    constexpr std::size_t kPiece = 98304;
    struct Case
    {
        const char* name;
        juce::int64 id;
        int rate;
        double seconds;
        juce::StringArray arguments;
    };
    const Case cases[] = {
        { "320 kb/s", 1201, 44100, 30.0, { "-b:a", "320k" } },
        { "320 kb/s, odd length", 1202, 44100, 27.3, { "-b:a", "320k" } },
        { "256 kb/s at 48 kHz", 1203, 48000, 31.7, { "-b:a", "256k" } },
        { "320 kb/s with an ID3v1 tag", 1204, 44100, 29.1, { "-b:a", "320k", "-write_id3v1", "1", "-metadata", "title=Tone" } },
        { "192 kb/s at 32 kHz", 1205, 32000, 40.2, { "-b:a", "192k" } },
        // The tag is more than half a frame here, and more than a whole one
        // in the MPEG-2 case.
        { "64 kb/s with an ID3v1 tag", 1206, 44100, 60.0, { "-b:a", "64k", "-write_id3v1", "1", "-metadata", "title=Tone" } },
        { "32 kb/s mono at 22.05 kHz with an ID3v1 tag", 1207, 22050, 110.0, { "-b:a", "32k", "-ac", "1", "-write_id3v1", "1", "-metadata", "title=Tone" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::TemporaryFolder folder;
        const auto file = folder.file ("track.mp3");
        juce::StringArray arguments { "-c:a", "libmp3lame", "-write_xing", "0" };
        arguments.addArray (c.arguments);
        ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (c.rate, 2, 16, size_t (c.seconds * c.rate), 440.0), file, arguments));
        const auto fileBytes = testkit::readBytes (file);
        ASSERT_GT (fileBytes.size(), 4u * kPiece + 8192u);

        vqxfrm::JuceAudioReaderWrapper disk;
        ASSERT_TRUE (disk.open (file.getFullPathName()));
        const auto length = disk.getLength();

        ByteGate gate;
        world.serveGatedTrack (c.id, fileBytes, gate);
        const auto key = world.key (c.id);
        auto& cache = soundcloud::SoundCloudCompressDataManager::getInstance();
        Deck deck;
        world.manager().requestDownload (key, 1, &deck, new juce::Message(), nullptr);
        gate.allow (4 * kPiece);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return cache.getPublishedSamples (key) > 0; }, 20000));

        vqxfrm::JuceAudioReaderWrapper reader;
        ASSERT_TRUE (openAside (reader, key));
        // At a constant bit rate the bytes still to come give the exact
        // frame count.
        EXPECT_EQ (reader.getLength(), length);
        EXPECT_FALSE (reader.isReadable (0, (std::int32_t) length));

        gate.allow (fileBytes.size());
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return cache.isComplete (key); }, 20000));
        EXPECT_TRUE (reader.isReadable (0, (std::int32_t) length));
        EXPECT_EQ (reader.getLength(), length);
        EXPECT_TRUE (sameFrames (readFrames (reader, 0, (int) length), readFrames (disk, 0, (int) length)));
        reader.close();
    }
}

// What one block of a paging source gave on the audio thread.
struct SourceBlock
{
    std::vector<vqxfrm::Float2> frames;
    bool failed = false;
    bool silent() const
    {
        return std::all_of (frames.begin(), frames.end(), [] (const auto& f) { return f.left == 0 && f.right == 0; });
    }
};

TEST (SoundCloudDownload, ADeckPagePlayedAsSilenceBringsTheRealSamplesOnceItsBytesArrive)
{
    auto& world = SoundCloudDownloadWorld::get();
    testkit::TemporaryFolder folder;
    const auto file = makeMp3 (folder, 30.0);
    const auto fileBytes = testkit::readBytes (file);
    constexpr std::size_t kPiece = 98304;
    constexpr int kBlock = 512;

    ByteGate gate;
    world.serveGatedTrack (1002, fileBytes, gate);
    const auto key = world.key (1002);

    // The tail and the first three pieces: five seconds of audio are in.
    gate.allow (4 * kPiece);
    vqxfrm::StereoAudioSourcePtr<vqxfrm::PagingAudioSource> source (
        new vqxfrm::PagingAudioSource (44100, 22050, 64, nullptr, 16384, 5));
    std::atomic<bool> loaded { false }, loadResult { false };
    std::thread loader ([&] {
        loadResult = source->load (key, &vqxfrm::AudioReaderFactory::getInstance(), nullptr);
        loaded = true;
    });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return loaded.load(); }, 20000));
    loader.join();
    ASSERT_TRUE (loadResult);
    ASSERT_TRUE (testkit::pumpMessagesUntil (
        [&] { return soundcloud::SoundCloudCompressDataManager::getInstance().getPublishedSamples (key) >= 220500; }, 20000));

    vqxfrm::JuceAudioReaderWrapper disk;
    ASSERT_TRUE (disk.open (file.getFullPathName()));

    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audio;
    // Asks for the pages around `position` as a player does, then reads a
    // block there once its pages are published (as silence or as audio).
    const auto playAt = [&] (int position) {
        SourceBlock block;
        block.frames.assign (kBlock, vqxfrm::Float2 (9.0f));
        EXPECT_TRUE (testkit::pumpMessagesUntil (
            [&] {
                bool ready = false;
                audio.renderBlock ([&] (int) {
                    source->prepareSpecifiedPos (position, false, 0, 0);
                    ready = source->isReady (position, false);
                });
                return ready;
            },
            20000)) << "at " << position << " of " << source->getLength();
        audio.renderBlock ([&] (int) {
            source->readSimply (block.frames.data(), position, kBlock, false);
            block.failed = source->didFailedToRead();
        });
        return block;
    };
    // Plays at `position` until the block is no longer a failed one.
    const auto playOnceThere = [&] (int position) {
        SourceBlock block;
        EXPECT_TRUE (testkit::pumpMessagesUntil (
            [&] {
                block = playAt (position);
                return ! block.failed;
            },
            20000));
        return block;
    };

    // Two seconds in, the bytes are there. The decoder already knows frames
    // beyond the announced audio: a block just before that end lies in a
    // page that is not all there, and is silence with the failed-read flag.
    constexpr int kEarly = 2 * 44100;
    const auto early = playOnceThere (kEarly);
    EXPECT_TRUE (sameFrames (early.frames, readFrames (disk, kEarly, kBlock)));
    const int announced = (int) soundcloud::SoundCloudCompressDataManager::getInstance().getPublishedSamples (key);
    ASSERT_LT (announced, source->getLength());
    const int late = announced - 4096;
    const auto missing = playAt (late);
    EXPECT_TRUE (missing.failed);
    EXPECT_TRUE (missing.silent());

    // The source has the whole track's length from the start: a block far
    // beyond the bytes received is there in time, as silence with the
    // failed-read flag, never the track's end.
    EXPECT_EQ (source->getLength(), (int) disk.getLength());
    const int far = (int) disk.getLength() - 5 * 44100;
    const auto farBefore = playAt (far);
    EXPECT_TRUE (farBefore.failed);
    EXPECT_TRUE (farBefore.silent());

    // The rest of the file arrives: the same blocks, asked for nothing more,
    // become the file's samples.
    gate.allow (fileBytes.size());
    ASSERT_TRUE (testkit::pumpMessagesUntil (
        [&] { return soundcloud::SoundCloudCompressDataManager::getInstance().isComplete (key); }, 20000));
    const auto arrived = playOnceThere (late);
    EXPECT_TRUE (sameFrames (arrived.frames, readFrames (disk, late, kBlock)));
    EXPECT_FALSE (arrived.silent());
    const auto beyond = playOnceThere (far);
    EXPECT_TRUE (sameFrames (beyond.frames, readFrames (disk, far, kBlock)));
    EXPECT_FALSE (beyond.silent());
    EXPECT_EQ (source->getLength(), (int) disk.getLength());
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    source = nullptr;
}

// A manager whose running limit comes from a client that raises its events
// with its own lock held (the Beatport partner client does): an event that
// cancels the downloads while the manager asks for the limit must not wait
// for it.
struct ClientLockedLimitManager : soundcloud::SoundCloudDownloadManager
{
    explicit ClientLockedLimitManager (soundcloud::SoundCloudCompressDataManager& s) : SoundCloudDownloadManager (s)
    {
        startManager();
    }
    ~ClientLockedLimitManager() override { stopManager(); }

    int runningLimit() override
    {
        asked = true;
        const std::lock_guard<std::mutex> guard (clientLock);
        return 1;
    }

    std::mutex clientLock;
    std::atomic<bool> asked { false };
};

TEST (SoundCloudDownload, AnEventRaisedUnderTheClientsLockNeverWaitsForTheManager)
{
    soundcloud::SoundCloudCompressDataManager store;
    ClientLockedLimitManager manager (store);
    std::unique_lock<std::mutex> client (manager.clientLock);
    manager.loginStateChanged (true); // the manager wakes and asks for its limit
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return manager.asked.load(); }, 10000));
    // The client's log-out event, raised with its lock held.
    auto cancelled = std::async (std::launch::async, [&] { manager.loginFailed ("logged out"); });
    const bool returned = cancelled.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    client.unlock();
    EXPECT_TRUE (returned);
}

} // namespace
