// The in-memory cache of downloading SoundCloud tracks: reading through its
// input streams while bytes arrive, and the expiry of entries nobody holds.

#include "Source/streaming/SoundCloud/SoundCloudCompressDataManager.h"
#include "support/SimulatedTimers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using soundcloud::LockedMemoryBlock;
using soundcloud::SoundCloudCompressDataManager;

// The key and the id below name the same track: entries are found by the key, their timers by the
// id. The number is too large for a signed 32-bit int.
const juce::String kKey { "soundcloud:tracks:4000000001" };
constexpr juce::int64 kTrackId = 4000000001;

// Neighbouring bytes differ (3, 10, 17 and so on), so data read from a wrong position shows up in
// a comparison.
std::vector<char> pattern (size_t n)
{
    std::vector<char> bytes (n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = char (i * 7 + 3);
    return bytes;
}

// Puts a partly downloaded track into the cache. With the default sizes bytes 0 to 399 and 900 to
// 999 are present, and 400 to 899 are still missing.
struct Track
{
    explicit Track (SoundCloudCompressDataManager& cacheIn, size_t total = 1000, size_t head = 400, size_t tailBytes = 100)
        : cache (cacheIn), bytes (pattern (total))
    {
        data->append (bytes.data(), (int) head);
        tail->append (bytes.data() + total - tailBytes, (int) tailBytes);
        cache.addData (kKey, (juce::int64) total, 0, data, tail);
    }

    SoundCloudCompressDataManager& cache;
    std::vector<char> bytes;
    // The blocks are shared with the cache, so bytes that a test appends here later become
    // readable through streams that are already open.
    std::shared_ptr<LockedMemoryBlock> data = std::make_shared<LockedMemoryBlock>();
    std::shared_ptr<LockedMemoryBlock> tail = std::make_shared<LockedMemoryBlock>();
};

TEST (SoundCloudCache, StreamReadsHeadTailAndWaitsBoundedForTheRest)
{
    SoundCloudCompressDataManager cache;
    Track track (cache);
    // The second argument limits how long a read waits for missing bytes. It is short here because
    // one read below has to run into it.
    auto stream = cache.createInputStream (kKey, 50);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 1000);

    char out[1000] {};
    EXPECT_EQ (stream->read (out, 300), 300);
    EXPECT_EQ (std::vector<char> (out, out + 300), std::vector<char> (track.bytes.begin(), track.bytes.begin() + 300));
    // A read that starts in the data block is short at its end.
    EXPECT_EQ (stream->read (out, 300), 100);

    // The tail serves a read that starts inside it.
    ASSERT_TRUE (stream->setPosition (950));
    // 950 + 100 would pass the end at 1000, so 50 bytes are returned.
    EXPECT_EQ (stream->read (out, 100), 50);
    EXPECT_EQ (std::vector<char> (out, out + 50), std::vector<char> (track.bytes.begin() + 950, track.bytes.end()));
    EXPECT_TRUE (stream->isExhausted());

    // Bytes that have not arrived: the read gives up after its bound.
    ASSERT_TRUE (stream->setPosition (500));
    // Position 500 lies in the missing part. The read returns 0 and leaves the position alone, so
    // the caller can try again from the same place.
    EXPECT_EQ (stream->read (out, 10), 0);
    EXPECT_EQ (stream->getPosition(), 500);

    // Bytes that arrive while the read waits are delivered.
    auto late = cache.createInputStream (kKey, 5000);
    ASSERT_TRUE (late->setPosition (400));
    std::thread writer ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        // Fills the gap from 400 to 899, more than the 200 bytes the waiting read asked for.
        track.data->append (track.bytes.data() + 400, 500);
    });
    EXPECT_EQ (late->read (out, 200), 200);
    writer.join();
    EXPECT_EQ (std::vector<char> (out, out + 200), std::vector<char> (track.bytes.begin() + 400, track.bytes.begin() + 600));

    // A position past the end is accepted and set to the total length, 1000.
    EXPECT_TRUE (stream->setPosition (5000));
    EXPECT_EQ (stream->getPosition(), 1000);
}

TEST (SoundCloudCache, AFailedDownloadEndsWaitingReadsAndLeavesTheTrackUnavailable)
{
    SoundCloudCompressDataManager cache;
    Track track (cache);
    // The limit is far longer than the 30 ms before the failure, so it is the failed download that
    // should end the read.
    auto stream = cache.createInputStream (kKey, 60000);
    ASSERT_TRUE (stream->setPosition (600));
    char out[16];
    std::thread failer ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        cache.finishData (kKey, false);
    });
    // The read that was waiting returns 0; a read started after the failure returns -1, so a
    // caller can tell a late track from a lost one.
    EXPECT_EQ (stream->read (out, 16), 0);
    failer.join();
    EXPECT_EQ (stream->read (out, 16), -1);
    EXPECT_FALSE (stream->setPosition (0));
    EXPECT_FALSE (cache.contains (kKey));
    EXPECT_FALSE (cache.isComplete (kKey));
    EXPECT_EQ (cache.createInputStream (kKey), nullptr);
}

TEST (SoundCloudCache, FinishingPublishesEverySampleAndTheWholeLength)
{
    SoundCloudCompressDataManager cache;
    Track track (cache);
    EXPECT_TRUE (cache.contains (kKey));
    EXPECT_EQ (cache.getPublishedSamples (kKey), 0u);
    // Announces 400 of 1000 bytes and 4410 samples. This moves the progress figures but does not
    // make the track complete.
    cache.publish (kKey, 1000, 400, 4410);
    EXPECT_EQ (cache.getPublishedSamples (kKey), 4410u);
    EXPECT_EQ (cache.getDownloadedLength (kKey), 400);
    EXPECT_FALSE (cache.isComplete (kKey));
    track.data->append (track.bytes.data() + 400, 600);
    // The head block now holds all 1000 bytes, so no tail is passed any more. The sample count of
    // 9000 is published by the finishing call that follows.
    cache.addData (kKey, 1000, 9000, track.data, nullptr);
    cache.finishData (kKey, true);
    EXPECT_TRUE (cache.isComplete (kKey));
    EXPECT_EQ (cache.getPublishedSamples (kKey), 9000u);
    EXPECT_EQ (cache.getDownloadedLength (kKey), 1000);
    // The whole track counts once: 1000 bytes, not 1100 with the former tail.
    EXPECT_EQ (cache.getCachedBytes(), 1000);
}

struct ExpiryCase
{
    const char* name;
    double containsAtMs; // < 0: no query while the clock runs
    double stillThereAtMs;
    double goneAtMs;
};

TEST (SoundCloudCache, EntriesExpireAfterTheLastReaderOrTheLastQuery)
{
    // Times are simulated milliseconds. An entry goes 1000 after its last reader closes. A query
    // at 500 starts a longer period of 30000 instead, so that entry goes at 30500.
    const ExpiryCase cases[] = {
        { "last reader closes", -1, 999, 1000 },
        { "a query restarts the clock", 500, 30499, 30500 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SoundCloudCompressDataManager cache;
        std::vector<juce::String> expired;
        cache.setExpiryHandler ([&] (const juce::String& key) { expired.push_back (key); });
        {
            // Track and stream live in this inner scope, so their holds on the entry end at its
            // closing brace and the expiry clock starts there.
            Track track (cache);
            auto stream = cache.createInputStream (kKey);
            cache.finishData (kKey, true); // the download lets go; the reader holds on
        }
        // The stream closed at time 0.
        const int timerId = cache.timerIdOf (kTrackId);
        // A positive id shows that a timer was set for the entry; the simulation below needs that
        // id to drive it.
        ASSERT_GT (timerId, 0);
        testkit::SimulatedTimers timers (cache.getTimers(), { timerId });
        timers.restart (0);
        if (c.containsAtMs >= 0)
        {
            timers.runUntil (c.containsAtMs);
            EXPECT_TRUE (cache.isComplete (kKey));
            // The query has restarted the entry's timer, so the simulation has to count the new
            // period from the same moment.
            timers.restart (c.containsAtMs);
        }
        timers.runUntil (c.stillThereAtMs);
        EXPECT_TRUE (expired.empty());
        // getTotalLength() can be used for looking because it does not prolong the entry's life:
        // the entry still goes at goneAtMs.
        EXPECT_EQ (cache.getTotalLength (kKey), 1000);
        timers.runUntil (c.goneAtMs);
        // The handler is called once for the entry, with its key, and the cache has forgotten the
        // track by then.
        ASSERT_EQ (expired.size(), 1u);
        EXPECT_EQ (expired[0], kKey);
        EXPECT_EQ (cache.getTotalLength (kKey), 0);
        EXPECT_FALSE (cache.contains (kKey));
    }
}

} // namespace
