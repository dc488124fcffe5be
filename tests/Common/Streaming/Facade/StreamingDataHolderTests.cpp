// The result cache of a service: pages appended per list, more-pages flags,
// the tracks by id, and the serial queue of each kind.
#include "Source/streaming/Facade/StreamingDataHolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace
{
// The name follows from the id, so track (7) is called "t7", and tests can tell items apart by id
// alone.
db::BrowserItem track (std::int64_t id)
{
    db::StreamTrack record;
    record.trackID = id;
    record.name = "t" + juce::String (id);
    return db::makeBrowserItem (record);
}

// Reads the id back out of an item. The record is used without a null check, so the item must hold
// a StreamTrack, as those from track do.
std::int64_t idOf (const db::BrowserItem& item)
{
    return db::browserRecord<db::StreamTrack> (item)->trackID;
}
} // namespace

TEST (StreamingDataHolder, PagesAppendInOrderAndAnEmptyFirstPageCachesAnEmptyList)
{
    streaming::StreamingDataHolder holder;
    // A list that was never stored gives no value, which callers must keep apart from a stored
    // list with nothing in it, checked further down.
    EXPECT_FALSE (holder.getCacheList (1, 0).has_value());

    holder.addCacheList (1, 0, { track (1), track (2) });
    holder.addCacheList (1, "0", { track (3) }); // id 0 and key "0" name one list
    const auto list = holder.getCacheList (1, 0);
    ASSERT_TRUE (list.has_value());
    ASSERT_EQ (list->size(), 3u);
    EXPECT_EQ (idOf ((*list)[0]), 1);
    EXPECT_EQ (idOf ((*list)[2]), 3);

    holder.addCacheList (6, "House", {});
    const auto empty = holder.getCacheList (6, "House");
    ASSERT_TRUE (empty.has_value());
    EXPECT_TRUE (empty->empty());
}

TEST (StreamingDataHolder, MoreFlagsDefaultToYesAndUnknownKindsToNo)
{
    streaming::StreamingDataHolder holder;
    const struct
    {
        int kind;
        bool expected;
    } cases[] = { { 0, true }, { 1, true }, { 8, true }, { 9, false }, { -1, false } };
    // Nothing has been stored, so these are the defaults. Kinds 0 and 8 still answer yes while 9
    // and -1 answer no, which puts the known kinds within 0 to 8.
    for (const auto& c : cases)
        EXPECT_EQ (holder.hasMore (c.kind, 0), c.expected) << c.kind;

    holder.setHasMore (4, "key", false);
    EXPECT_FALSE (holder.hasMore (4, "key"));
    EXPECT_TRUE (holder.hasMore (4, "other"));
    // Writes for an unknown kind are dropped without an error: the list added next cannot be read
    // back.
    holder.setHasMore (9, 0, false);
    holder.addCacheList (9, 0, { track (1) });
    EXPECT_FALSE (holder.getCacheList (9, 0).has_value());
}

TEST (StreamingDataHolder, TracksAboveThirtyTwoBitsAreFoundAndSurviveRemoveAllCache)
{
    streaming::StreamingDataHolder holder;
    db::StreamTrack big;
    big.trackID = 3000000000LL;
    big.name = "big";
    holder.addTrackCache ({ std::make_shared<const db::StreamTrack> (big) });
    holder.addCacheList (1, 0, { track (1) });
    holder.setHasMore (1, 0, false);
    holder.addCacheList (7, 0, { track (2) });

    ASSERT_NE (holder.getTrack (3000000000LL), nullptr);
    EXPECT_EQ (holder.getTrack (3000000000LL)->name, "big");
    // 3000000000 - 4294967296 = -1294967296, which is what the id becomes when cut to a signed
    // 32-bit value. Finding nothing there shows the key is kept whole.
    EXPECT_EQ (holder.getTrack (3000000000LL - 4294967296LL), nullptr);

    // Clears the lists and the more-pages flags of every kind used here, but not the tracks by id,
    // which are still found afterwards.
    holder.removeAllCache();
    EXPECT_FALSE (holder.getCacheList (1, 0).has_value());
    EXPECT_FALSE (holder.getCacheList (7, 0).has_value());
    // The flag was set to no above, so yes here means it fell back to its default with the list.
    EXPECT_TRUE (holder.hasMore (1, 0));
    ASSERT_NE (holder.getTrack (3000000000LL), nullptr);

    big.name = "newer";
    // Adding a track under a known id replaces the earlier record.
    holder.addTrackCache ({ std::make_shared<const db::StreamTrack> (big) });
    EXPECT_EQ (holder.getTrack (3000000000LL)->name, "newer");
}

TEST (StreamingDataHolder, RemoveAllCacheOfOneKindLeavesTheOthers)
{
    streaming::StreamingDataHolder holder;
    holder.addCacheList (7, 0, { track (1) });
    // Set to no on purpose: yes is the default, so otherwise the check after the removal would
    // pass even if the flag were left alone.
    holder.setHasMore (7, 0, false);
    holder.addCacheList (8, 5, { track (2) });
    holder.removeAllCache (7);
    EXPECT_FALSE (holder.getCacheList (7, 0).has_value());
    EXPECT_TRUE (holder.hasMore (7, 0));
    EXPECT_TRUE (holder.getCacheList (8, 5).has_value());
}

TEST (StreamingDataHolder, AKindsQueueRunsOneOperationAtATimeAndCancelDropsQueuedOnes)
{
    streaming::StreamingDataHolder holder;
    // The first promise reports that the first operation is running; the second lets it finish.
    // Between the two, the test can cancel while one operation runs and another waits.
    std::promise<void> started, release;
    auto released = release.get_future().share();
    std::atomic<int> running { 0 }, most { 0 }, ran { 0 };
    std::atomic<bool> firstSawCancel { false };

    auto body = [&] (const platform::Operation& self, bool first)
    {
        const int now = ++running;
        // Two operations running together would make now 2, and most would keep that value after
        // both had ended.
        most = std::max (most.load(), now);
        if (first)
        {
            started.set_value();
            released.wait();
            // Read only after the release, which the test gives after cancelling, so the answer
            // does not depend on timing.
            firstSawCancel = self.isCancelled();
        }
        ++ran;
        --running;
    };
    holder.addOperation (1, std::make_shared<platform::Operation> ([&] (const platform::Operation& self) { body (self, true); }));
    holder.addOperation (1, std::make_shared<platform::Operation> ([&] (const platform::Operation& self) { body (self, false); }));
    // Without this wait the cancel could reach the first operation before it began and drop it,
    // and the test would no longer show a cancel during a run.
    started.get_future().wait();
    // Acts on both operations: the running one is only flagged and ends by itself, while the
    // queued one never runs.
    holder.cancelAllOperation (1);
    holder.addOperation (1, std::make_shared<platform::Operation> ([&] (const platform::Operation& self) { body (self, false); }));
    release.set_value();
    // The operations use this function's variables by reference, so they must end before it
    // returns. The counts are also final only from here on.
    holder.waitUntilAllOperationsAreFinished (1);

    EXPECT_TRUE (firstSawCancel.load());
    EXPECT_EQ (ran.load(), 2); // the first (cancelled while running) and the one added after the cancel
    EXPECT_EQ (most.load(), 1);
}
