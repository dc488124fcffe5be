/*
 * Checks a queue with two stages: messages are first collected in a pool, and a flush then moves
 * them to the list from which they are popped. tryFlushPool gives up when the list lock is taken,
 * which suits the audio thread, while flushPool waits for it. Pooled messages cannot be popped
 * before a flush, so each test either flushes by itself or shows what happens when the flush
 * cannot go through.
 */
#include "Source/Common/CommonMessage/PoolMessageQueue.h"
#include "support/CheckLog.h"
#include "support/PooledQueueHelpers.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace common;

using testkit::CountedMessage;
using testkit::HoldablePoolQueue;
using testkit::popCodes;

TEST (PoolMessageQueue, WithoutARegistrationSystemItReportsAndWorksThroughItsOwnersFlushes)
{
    // Has to exist before the queue, whose constructor makes the report looked for below.
    testkit::CheckLog checks;
    std::atomic<int> destroyed { 0 };
    PoolMessageQueue queue;
    EXPECT_TRUE (checks.contains ("PoolMessageQueue - PoolMessageQueue"));
    EXPECT_FALSE (queue.workerFlag);

    // A and B move in one flush, C in a second: the queue holds A, B, C.
    queue.addToPool (new CountedMessage (destroyed, 'A'));
    queue.addToPool (new CountedMessage (destroyed, 'B'));
    queue.tryFlushPool();
    queue.addToPool (new CountedMessage (destroyed, 'C'));
    // Only C is counted: A and B left the pool with the first flush.
    EXPECT_EQ (queue.getPoolSize(), 1);
    queue.tryFlushPool();
    EXPECT_EQ (queue.getPoolSize(), 0);

    EXPECT_EQ (popCodes (queue, 3), (std::vector<std::int64_t> { 'A', 'B', 'C' }));
    EXPECT_EQ (destroyed, 3);
}

TEST (PoolMessageQueue, BusyListLockKeepsThePoolUntilATryFindsItFree)
{
    std::atomic<int> destroyed { 0 };
    HoldablePoolQueue queue;
    queue.addToPool (new CountedMessage (destroyed, 1));

    queue.holdListLockElsewhere();
    // The try returns without the lock and the message stays in the pool, neither lost nor moved.
    queue.tryFlushPool();
    EXPECT_EQ (queue.getPoolSize(), 1);
    queue.releaseListLock();

    queue.tryFlushPool();
    EXPECT_EQ (queue.getPoolSize(), 0);
    EXPECT_EQ (popCodes (queue, 1), (std::vector<std::int64_t> { 1 }));
}

TEST (PoolMessageQueue, BlockingFlushWaitsForTheListLock)
{
    std::atomic<int> destroyed { 0 };
    HoldablePoolQueue queue;
    queue.addToPool (new CountedMessage (destroyed, 1));
    queue.holdListLockElsewhere();

    std::atomic<bool> flushed { false };
    // Needs a thread of its own, as flushPool blocks until this thread releases the lock.
    std::thread owner ([&] {
        queue.flushPool();
        flushed = true;
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (flushed);

    queue.releaseListLock();
    owner.join();
    EXPECT_TRUE (flushed);
    EXPECT_EQ (popCodes (queue, 1), (std::vector<std::int64_t> { 1 }));
}

TEST (PoolMessageQueue, FlushFromTheAudioThreadWakesAWaitingConsumerWithoutBlocking)
{
    std::atomic<int> destroyed { 0 };
    PoolMessageQueue queue;
    std::vector<std::int64_t> received;

    // Pops both messages and writes received without a lock; the test reads it only after the
    // join.
    std::thread consumer ([&] { received = popCodes (queue, 2); });
    std::this_thread::sleep_for (std::chrono::milliseconds (10)); // let it wait

    // The messages are made off the audio thread; pooling and flushing are
    // the audio thread's part.
    auto* first = new CountedMessage (destroyed, 7);
    auto* second = new CountedMessage (destroyed, 8);
    // Clears what earlier tests may have left, so the count below belongs to the blocks rendered
    // here.
    testkit::RealtimeGuard::resetViolations();
    {
        // The inner block ends the simulated audio thread before the violations are read.
        testkit::SimulatedAudioThread audio;
        audio.renderBlock ([&] (int) {
            queue.addToPool (first);
            queue.addToPool (second);
            queue.tryFlushPool();
        });
        // The consumer may hold the event's mutex for an instant: then the
        // pool waits for a later block.
        while (queue.getPoolSize() > 0)
            audio.renderBlock ([&] (int) { queue.tryFlushPool(); });
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();

    consumer.join();
    EXPECT_EQ (received, (std::vector<std::int64_t> { 7, 8 }));
}

TEST (PoolMessageQueue, DestructionDeletesPooledAndQueuedMessages)
{
    std::atomic<int> destroyed { 0 };
    {
        PoolMessageQueue queue;
        queue.addToPool (new CountedMessage (destroyed, 1));
        queue.tryFlushPool();
        // Message 1 has already been flushed to the list, 2 stays in the pool and 3 goes past the
        // pool, so the destructor must empty both stages to reach three.
        queue.addToPool (new CountedMessage (destroyed, 2));
        queue.push (new CountedMessage (destroyed, 3));
    }
    EXPECT_EQ (destroyed, 3);
}
