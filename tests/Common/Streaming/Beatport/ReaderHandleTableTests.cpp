// The table of open readers' handles that the audio thread's play reports
// look up: its cases, and lookups that never pair one track's id with
// another's handle while a writer churns the slots.

#include "Source/streaming/Beatport/ReaderHandleTable.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{

// Tests the table that maps track ids to reader handles, first one operation at a time and then
// with one thread looking up while another sets and clears. The handles are made-up pointers that
// carry their track's id in their value and are never dereferenced. That lets the lookup thread
// tell from a handle alone whether it belongs to the id it asked for. The lookup thread keeps its
// counts in atomics, and the test judges them after the join.
void* handleOf (juce::int64 id, int generation = 0)
{
    // The added 8 keeps the pointer from being null even for id 0. Dividing by 64 gives the id
    // back while the generation is at most 6: id 5, generation 1 is 320 + 8 + 8 = 336, and 336 /
    // 64 = 5.
    return reinterpret_cast<void*> ((std::uintptr_t) (id * 64 + generation * 8 + 8));
}

TEST (ReaderHandleTable, SetReplaceClearAndFull)
{
    struct Case
    {
        const char* name;
        std::function<void (beatport::ReaderHandleTable&)> steps;
        juce::int64 id;
        void* expected;
    };
    // The steps check what set() returns; the id and handle at the end of each row are what find()
    // must give afterwards.
    const Case cases[] = {
        { "empty", [] (auto&) {}, 5, nullptr },
        { "set", [] (auto& t) { EXPECT_TRUE (t.set (5, handleOf (5))); }, 5, handleOf (5) },
        { "other id", [] (auto& t) { t.set (5, handleOf (5)); }, 6, nullptr },
        { "replaced", [] (auto& t) { t.set (5, handleOf (5)); EXPECT_TRUE (t.set (5, handleOf (5, 1))); }, 5, handleOf (5, 1) },
        { "cleared", [] (auto& t) { t.set (5, handleOf (5)); t.clear (5); }, 5, nullptr },
        { "id 0 refused", [] (auto& t) { EXPECT_FALSE (t.set (0, handleOf (0))); }, 0, nullptr },
        { "null handle refused", [] (auto& t) { EXPECT_FALSE (t.set (5, nullptr)); }, 5, nullptr },
        { "large ids", [] (auto& t) { t.set (9000000000123LL, handleOf (7)); }, 9000000000123LL, handleOf (7) },
        { "full: one more refused",
          [] (auto& t) {
              // Ids 1 to kSlots take up every slot. Id 100 has to lie above kSlots, or the next
              // set would replace an entry instead of asking for a new slot.
              for (int id = 1; id <= beatport::ReaderHandleTable::kSlots; ++id)
                  EXPECT_TRUE (t.set (id, handleOf (id)));
              EXPECT_FALSE (t.set (100, handleOf (100)));
          },
          100, nullptr },
        { "full: a cleared slot is taken again",
          [] (auto& t) {
              for (int id = 1; id <= beatport::ReaderHandleTable::kSlots; ++id)
                  t.set (id, handleOf (id));
              // Frees one slot in the middle. The new id has to fit in, the cleared id has to stay
              // gone, and its neighbour has to keep its handle.
              t.clear (3);
              EXPECT_TRUE (t.set (100, handleOf (100)));
              EXPECT_EQ (t.find (3), nullptr);
              EXPECT_EQ (t.find (4), handleOf (4));
          },
          100, handleOf (100) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new table for each row, so no entries carry over.
        beatport::ReaderHandleTable table;
        c.steps (table);
        EXPECT_EQ (table.find (c.id), c.expected);
    }
}

TEST (ReaderHandleTable, LookupsDuringChurnFindTheirOwnHandleOrNoneWithoutLocking)
{
    beatport::ReaderHandleTable table;
    constexpr int kTracks = 6; // fewer slots than the churn's ids: slots change owners
    constexpr int kRounds = 20000;
    constexpr long kFinds = 20000;
    std::atomic<bool> started { false }, done { false };
    std::atomic<int> mismatches { 0 };
    std::atomic<long> found { 0 };

    // Drops violations counted earlier, so that the check at the end covers this test.
    testkit::RealtimeGuard::resetViolations();
    std::thread lookups ([&] {
        // Lives as long as the lookup loop, so all the lookups run under it.
        testkit::RealtimeGuard guard;
        started = true;
        // Relaxed is enough: the flag just ends the loop, and the join orders everything read
        // afterwards.
        while (! done.load (std::memory_order_relaxed))
            for (juce::int64 id = 1; id <= kTracks * 2; ++id)
                if (auto* handle = table.find (id))
                {
                    const auto value = (std::uintptr_t) handle;
                    // Any generation of the right id passes, since the writer may replace a handle
                    // at any moment. A handle of id 7, generation 3 is 480, and 480 / 64 = 7.
                    if ((juce::int64) (value / 64) != id)
                        mismatches.fetch_add (1, std::memory_order_relaxed);
                    found.fetch_add (1, std::memory_order_relaxed);
                }
    });
    // Waits for the lookup thread to be running, so that the churn does not start without it.
    while (! started.load())
        std::this_thread::yield();
    // Churns until the lookups have found enough handles mid-churn (the
    // round cap only ends a broken run).
    for (int round = 0; round < kRounds || (found.load() < kFinds && round < 100 * kRounds); ++round)
    {
        // Ids of two generations take turns in the slots.
        const juce::int64 id = 1 + (round % kTracks) + (round / kTracks % 2) * kTracks;
        // Rounds 0 to 5 use ids 1 to 6 and rounds 6 to 11 use ids 7 to 12. The second set replaces
        // the handle just stored with another generation of the same id.
        table.set (id, handleOf (id, round % 4));
        table.set (id, handleOf (id, (round + 1) % 4));
        // The first two rounds have nothing to clear yet. The lag keeps the ids of the last two
        // rounds in the table, so lookups have something to find.
        if (round >= 2)
        {
            // The same formula as for the id above, two rounds back: round 7 gives 5, which clears
            // id 6.
            const int earlier = round - 2;
            table.clear (1 + (earlier % kTracks) + (earlier / kTracks % 2) * kTracks);
        }
    }
    done = true;
    lookups.join();
    EXPECT_EQ (mismatches.load(), 0);
    // Zero mismatches would mean nothing if the lookups had hardly found a handle, so a minimum of
    // hits is required.
    EXPECT_GE (found.load(), kFinds);
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
}

} // namespace
