#include "Source/Common/Tools/FastMessageBuffer.h"
#include "support/CheckLog.h"
#include "support/LivenessDamage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
struct RingTask : public virtual ExistenceConfirmable
{
    virtual ~RingTask() = default;
    virtual void execute() = 0;
};

// Counts what happens to the tasks of one test.
struct TaskLog
{
    std::vector<int> executed;
    int destroyed = 0;
};

// Records its execution and destruction; 24 bytes, so it fits any block
// of at least that size.
struct LoggedTask : public RingTask
{
    LoggedTask (TaskLog& logIn, int idIn) : log (logIn), id (idIn) {}
    ~LoggedTask() override { ++log.destroyed; }
    void execute() override { log.executed.push_back (id); }

    TaskLog& log;
    int id;
};

using Ring = FastMessageBuffer<RingTask, juce::DummyCriticalSection>;

// Reserves a block for a payload of `Bytes`, constructs a task in it and
// publishes it.
template <int Bytes>
Ring::BlockHeader* postSized (Ring& ring, TaskLog& log, int id)
{
    static_assert (sizeof (LoggedTask) <= Bytes);
    auto* block = ring.allocateBlock (Bytes);
    if (block != nullptr)
    {
        new (reinterpret_cast<std::byte*> (block) + Ring::kHeaderBytes) LoggedTask (log, id);
        ring.publishBlock();
    }
    return block;
}

// Reads, executes and frees the next task; false when the ring is empty.
bool runNext (Ring& ring)
{
    auto* block = ring.readMessageBlock();
    if (block == nullptr)
        return false;
    Ring::ScopedMessageBlock task (block);
    task->execute();
    return true;
}

} // namespace

TEST (FastMessageBuffer, SizesAreRaisedToTheirMinimums)
{
    struct Case
    {
        int arenaBytes, maxMessageBytes, expectedArena, expectedMaximum;
    };
    const Case cases[] = {
        { 0, 0, 48, 16 },
        { 10, 8, 48, 16 },
        { 50, 64, 96, 64 },
        { 1024, 64, 1024, 64 },
    };

    for (const auto& c : cases)
    {
        Ring ring (c.arenaBytes, c.maxMessageBytes);
        EXPECT_EQ (ring.getArenaSize(), c.expectedArena) << c.arenaBytes << "/" << c.maxMessageBytes;
        EXPECT_EQ (ring.getMaximumMessageSize(), c.expectedMaximum) << c.arenaBytes << "/" << c.maxMessageBytes;
    }
}

TEST (FastMessageBuffer, SmallestRingHasItsWriteLimitSixteenBytesAfterTheStart)
{
    struct TinyTask : public RingTask
    {
        void execute() override {}
    };
    static_assert (sizeof (TinyTask) == 16);

    testkit::CheckLog checks;
    Ring ring (0, 0);

    // A 16-byte payload at the start ends 32 bytes in, past the write limit:
    // with that block unfreed the ring is full although 16 bytes remain.
    auto* const first = ring.allocateBlock (16);
    ASSERT_NE (first, nullptr);
    new (Ring::payloadOf (first)) TinyTask();
    ring.publishBlock();
    EXPECT_FALSE (ring.post<TinyTask>());
    EXPECT_TRUE (checks.contains ("FastMessageBuffer - allocateBlock"));

    // Once it is freed, the next block starts at the arena start again, and
    // the ring keeps working lap after lap.
    Ring::ScopedMessageBlock (ring.readMessageBlock()).clear();
    for (int lap = 0; lap < 5; ++lap)
    {
        ASSERT_TRUE (ring.post<TinyTask>()) << "lap " << lap;
        auto* const read = ring.readMessageBlock();
        EXPECT_EQ (read, first);
        Ring::ScopedMessageBlock (read).clear();
    }
    EXPECT_EQ (ring.readMessageBlock(), nullptr);
}

TEST (FastMessageBuffer, RequestSizesOnAnEmptyRing)
{
    struct Case
    {
        int size;
        bool accepted;
    };
    const Case cases[] = { { 64, true }, { 65, false }, { 1, true }, { 0, false }, { -8, false } };

    for (const auto& c : cases)
    {
        testkit::CheckLog checks;
        Ring ring (1024, 64);
        EXPECT_EQ (ring.allocateBlock (c.size) != nullptr, c.accepted) << c.size;
        EXPECT_EQ (checks.count ("FastMessageBuffer - allocateBlock"), c.accepted ? 0 : 1) << c.size;
    }
}

TEST (FastMessageBuffer, WrappedBlockMustLeaveRoomBeforeTheOldestUnfreedBlock)
{
    // Write limit at 200 - 32 - 16 = 152: four 48-byte blocks fill 0..192.
    TaskLog log;
    Ring ring (200, 32);
    for (int id = 0; id < 4; ++id)
        ASSERT_NE (postSized<32> (ring, log, id), nullptr);

    ASSERT_TRUE (runNext (ring)); // the oldest unfreed block now starts at 48

    // Wrapped to the start, a 48-byte block would end exactly at the oldest
    // unfreed block: refused. A 40-byte one leaves 8 bytes: accepted.
    testkit::CheckLog checks;
    EXPECT_EQ (ring.allocateBlock (32), nullptr);
    EXPECT_TRUE (checks.contains ("FastMessageBuffer - allocateBlock"));
    EXPECT_NE (postSized<24> (ring, log, 4), nullptr);

    while (runNext (ring)) {}
    EXPECT_EQ (log.executed, (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST (FastMessageBuffer, RingIsFullWhenTheWriterReachesTheWriteLimitWithNothingFreed)
{
    // The write position lands exactly on the write limit (192 - 48 = 144)
    // or past it (200 - 48 = 152, blocks end at 192): either way nothing
    // more fits while the block at the start is unfreed, though bytes remain.
    struct Case
    {
        int arenaBytes, blocksThatFit;
    };
    for (const auto& c : { Case { 192, 3 }, Case { 200, 4 } })
    {
        TaskLog log;
        Ring ring (c.arenaBytes, 32);
        for (int id = 0; id < c.blocksThatFit; ++id)
            ASSERT_NE (postSized<32> (ring, log, id), nullptr) << c.arenaBytes;

        EXPECT_EQ (ring.allocateBlock (16), nullptr) << c.arenaBytes;

        ASSERT_TRUE (runNext (ring));
        EXPECT_NE (ring.allocateBlock (16), nullptr) << c.arenaBytes;
    }
}

TEST (FastMessageBuffer, TasksAreReadInPublicationOrderAndAnEmptyRingReadsNull)
{
    TaskLog log;
    Ring ring (4096, 64);
    EXPECT_EQ (ring.readMessageBlock(), nullptr);

    // Several laps of mixed sizes.
    int next = 0;
    for (int round = 0; round < 200; ++round)
    {
        ASSERT_NE (postSized<32> (ring, log, next++), nullptr);
        ASSERT_NE (postSized<48> (ring, log, next++), nullptr);
        ASSERT_NE (postSized<40> (ring, log, next++), nullptr);
        while (runNext (ring)) {}
    }

    EXPECT_EQ (ring.readMessageBlock(), nullptr);
    ASSERT_EQ ((int) log.executed.size(), next);
    for (int i = 0; i < next; ++i)
        ASSERT_EQ (log.executed[(std::size_t) i], i);
    EXPECT_EQ (log.destroyed, next);
}

TEST (FastMessageBuffer, FreeingOutOfOrderOrTwiceIsRefused)
{
    TaskLog log;
    Ring ring (1024, 64);
    for (int id = 0; id < 3; ++id)
        postSized<32> (ring, log, id);

    auto* a = ring.readMessageBlock();
    auto* b = ring.readMessageBlock();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    testkit::CheckLog checks;
    ring.freeBlock (Ring::payloadOf (b));
    EXPECT_EQ (checks.count ("FastMessageBuffer - freeBlock"), 1);
    EXPECT_EQ (log.destroyed, 0);

    ring.freeBlock (Ring::payloadOf (a));
    ring.freeBlock (Ring::payloadOf (b));
    EXPECT_EQ (log.destroyed, 2);

    // B again: its payload is gone, so the call is refused and C stays.
    ring.freeBlock (Ring::payloadOf (b));
    EXPECT_EQ (checks.count ("FastMessageBuffer - freeBlock"), 2);
    ASSERT_TRUE (runNext (ring));
    EXPECT_EQ (log.executed, (std::vector<int> { 2 }));
}

TEST (FastMessageBuffer, BlockFreedBeforeBeingReadTakesTheReadPositionAlong)
{
    TaskLog log;
    Ring ring (1024, 64);
    auto* a = postSized<32> (ring, log, 0);
    postSized<32> (ring, log, 1);

    ring.freeBlock (Ring::payloadOf (a));
    ASSERT_TRUE (runNext (ring));
    EXPECT_EQ (log.executed, (std::vector<int> { 1 }));
    EXPECT_EQ (ring.readMessageBlock(), nullptr);
}

TEST (FastMessageBuffer, UnpublishedTaskIsInvisibleAndOverwrittenByTheNextAllocation)
{
    TaskLog log;
    Ring ring (1024, 64);
    auto* reserved = ring.allocateBlock (32);
    ASSERT_NE (reserved, nullptr);
    auto* abandoned = new (Ring::payloadOf (reserved)) LoggedTask (log, 99);
    EXPECT_EQ (ring.readMessageBlock(), nullptr);
    abandoned->~LoggedTask();
    log.destroyed = 0;

    auto* next = postSized<32> (ring, log, 1);
    EXPECT_EQ (next, reserved);
    ASSERT_TRUE (runNext (ring));
    EXPECT_EQ (log.executed, (std::vector<int> { 1 }));
}

TEST (FastMessageBuffer, DestroyingTheRingDestroysQueuedTasksWithoutRunningThem)
{
    TaskLog log;
    {
        Ring ring (1024, 64);
        for (int id = 0; id < 3; ++id)
            postSized<32> (ring, log, id);
        // One read but not yet freed, two never read.
        auto* read = ring.readMessageBlock();
        ASSERT_NE (read, nullptr);
    }
    EXPECT_TRUE (log.executed.empty());
    EXPECT_EQ (log.destroyed, 3);
}

TEST (FastMessageBuffer, DamagedTaskAtTheReadPositionStopsTheReader)
{
    testkit::CheckLog checks;
    TaskLog log;
    {
        Ring ring (1024, 64);
        auto* damaged = postSized<32> (ring, log, 0);
        postSized<32> (ring, log, 1);
        // Clear the first task's liveness word; the object itself stays valid.
        testkit::damageLivenessWord (Ring::payloadOf (damaged));

        EXPECT_EQ (ring.readMessageBlock(), nullptr);
        EXPECT_EQ (ring.readMessageBlock(), nullptr);
        EXPECT_EQ (checks.count ("FastMessageBuffer - readMessageBlock"), 2);
    }
    // Nothing behind a damaged block is trusted: not run, and not destroyed
    // by the ring's destructor either.
    EXPECT_TRUE (log.executed.empty());
    EXPECT_EQ (log.destroyed, 0);
}

TEST (FastMessageBuffer, HolderFreesThroughTheRingRecordedInTheBlock)
{
    testkit::CheckLog checks;
    TaskLog log;
    Ring first (1024, 64), second (1024, 64);
    postSized<32> (first, log, 0);
    postSized<32> (second, log, 1);

    {
        Ring::ScopedMessageBlock fromFirst (first.readMessageBlock());
        Ring::ScopedMessageBlock fromSecond (second.readMessageBlock());
    }
    EXPECT_EQ (log.destroyed, 2);
    EXPECT_TRUE (checks.read().empty());

    // A holder of a block that is no longer in use frees nothing.
    auto* block = postSized<32> (first, log, 2);
    auto* read = first.readMessageBlock();
    ASSERT_EQ (read, block);
    first.freeBlock (Ring::payloadOf (read));
    Ring::ScopedMessageBlock (read).clear();
    EXPECT_EQ (checks.count ("FastMessageBuffer - clear"), 1);
    EXPECT_EQ (log.destroyed, 3);
}

TEST (FastMessageBuffer, PostConstructsAndPublishesOrRefusesWhenFull)
{
    TaskLog log;
    Ring ring (0, 32); // room for one task at a time
    EXPECT_TRUE (ring.post<LoggedTask> (log, 0));
    EXPECT_FALSE (ring.post<LoggedTask> (log, 1));
    EXPECT_EQ (log.destroyed, 0); // the refused task was never constructed
    ASSERT_TRUE (runNext (ring));
    EXPECT_TRUE (ring.post<LoggedTask> (log, 2));
    ASSERT_TRUE (runNext (ring));
    EXPECT_EQ (log.executed, (std::vector<int> { 0, 2 }));
}

namespace
{
struct SequenceTask : public RingTask
{
    SequenceTask (std::vector<int>* seenIn, int valueIn) : seen (seenIn), value (valueIn) {}
    void execute() override { seen->push_back (value); }
    std::vector<int>* seen;
    int value;
};

struct LargeSequenceTask : public SequenceTask
{
    using SequenceTask::SequenceTask;
    std::byte padding[40] {};
};
} // namespace

// One writer thread and one reader thread share a small ring for many laps;
// every task arrives once and in order, whatever its size.
TEST (FastMessageBuffer, OneWriterAndOneReaderOnTwoThreadsKeepOrderOverManyLaps)
{
    constexpr int kTasks = 20000;
    std::vector<int> seen;
    seen.reserve (kTasks);
    Ring ring (512, 96);
    std::atomic<bool> writerDone { false };

    std::thread writer ([&] {
        for (int value = 0; value < kTasks;)
        {
            const bool posted = (value % 3 == 0) ? ring.post<LargeSequenceTask> (&seen, value)
                                                 : ring.post<SequenceTask> (&seen, value);
            if (posted)
                ++value;
            else
                std::this_thread::yield();
        }
        writerDone = true;
    });

    while (! writerDone || (int) seen.size() < kTasks)
        if (! runNext (ring))
            std::this_thread::yield();

    writer.join();
    ASSERT_EQ ((int) seen.size(), kTasks);
    for (int i = 0; i < kTasks; ++i)
        ASSERT_EQ (seen[(std::size_t) i], i);
}
