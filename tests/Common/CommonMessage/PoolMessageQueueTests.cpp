#include "Source/Common/CommonMessage/PoolMessageQueue.h"
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace common;

namespace
{
class CountedMessage : public CommonMessage
{
public:
    CountedMessage (std::atomic<int>& destroyedIn, std::int64_t code) : CommonMessage (2, code), destroyed (destroyedIn) {}
    ~CountedMessage() override { ++destroyed; }
    std::atomic<int>& destroyed;
};

// A pooled queue whose list lock a helper thread can hold, the way a
// consumer in the middle of a pop does.
class HoldableQueue : public PoolMessageQueue
{
public:
    // Takes the list lock on a thread of its own and keeps it until release.
    void holdListLockElsewhere()
    {
        holder = std::thread ([this] {
            std::unique_lock<std::mutex> lock (mutex);
            getListLock().lock();
            held = true;
            wake.notify_all();
            wake.wait (lock, [this] { return ! keepHolding; });
            getListLock().unlock();
        });
        std::unique_lock<std::mutex> lock (mutex);
        wake.wait (lock, [this] { return held; });
    }

    void releaseListLock()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            keepHolding = false;
        }
        wake.notify_all();
        holder.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool held = false, keepHolding = true;
    std::thread holder;
};

std::vector<std::int64_t> popCodes (PoolMessageQueue& queue, int count)
{
    std::vector<std::int64_t> codes;
    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<Message> message (queue.pop());
        codes.push_back (static_cast<CommonMessage&> (*message).code);
    }
    return codes;
}
} // namespace

TEST (PoolMessageQueue, WithoutARegistrationSystemItReportsAndWorksThroughItsOwnersFlushes)
{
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
    EXPECT_EQ (queue.getPoolSize(), 1);
    queue.tryFlushPool();
    EXPECT_EQ (queue.getPoolSize(), 0);

    EXPECT_EQ (popCodes (queue, 3), (std::vector<std::int64_t> { 'A', 'B', 'C' }));
    EXPECT_EQ (destroyed, 3);
}

TEST (PoolMessageQueue, BusyListLockKeepsThePoolUntilATryFindsItFree)
{
    std::atomic<int> destroyed { 0 };
    HoldableQueue queue;
    queue.addToPool (new CountedMessage (destroyed, 1));

    queue.holdListLockElsewhere();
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
    HoldableQueue queue;
    queue.addToPool (new CountedMessage (destroyed, 1));
    queue.holdListLockElsewhere();

    std::atomic<bool> flushed { false };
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

    std::thread consumer ([&] { received = popCodes (queue, 2); });
    std::this_thread::sleep_for (std::chrono::milliseconds (10)); // let it wait

    // The messages are made off the audio thread; pooling and flushing are
    // the audio thread's part.
    auto* first = new CountedMessage (destroyed, 7);
    auto* second = new CountedMessage (destroyed, 8);
    testkit::RealtimeGuard::resetViolations();
    {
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
        queue.addToPool (new CountedMessage (destroyed, 2));
        queue.push (new CountedMessage (destroyed, 3));
    }
    EXPECT_EQ (destroyed, 3);
}
