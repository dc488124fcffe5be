/*
 * Checks when and on which thread handed-over blocks run, in what order, and how a handle cancels
 * them. Blocks queued for the main thread wait until the test pumps messages, so a test can join
 * its worker or cancel a handle first and pump afterwards. The blocks capture the test's locals by
 * reference, so they must have run or been cancelled before the test returns.
 */
#include "Source/Platform/Foundation/BlockHandoff.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using platform::BlockHandoff;

TEST (BlockHandoff, AnEmptyBlockGivesNoHandleAndRunsNothing)
{
    // The handle converts to false when there is no block, in the immediate and the delayed forms
    // alike.
    EXPECT_FALSE (BlockHandoff::performBlockOnMainThread ({}));
    EXPECT_FALSE (BlockHandoff::performBlockOnMainThread ({}, 0.01));
    EXPECT_FALSE (BlockHandoff::performBlockOnBackground ({}));
    EXPECT_FALSE (BlockHandoff::performBlockOnBackground ({}, 0.01));
}

TEST (BlockHandoff, OnTheMainThreadTheBlockRunsBeforeTheCallReturns)
{
    bool ran = false;
    auto handle = BlockHandoff::performBlockOnMainThread ([&] { ran = true; });
    EXPECT_TRUE (ran);
    EXPECT_TRUE (handle);

    // The delayed form always queues, also from the main thread.
    bool delayedRan = false;
    // Even a delay of 0.0 selects the form that queues, so the flag is still false until messages
    // are pumped.
    BlockHandoff::performBlockOnMainThread ([&] { delayedRan = platform::MainQueue::isMainThread(); }, 0.0);
    EXPECT_FALSE (delayedRan);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return delayedRan; }));
}

TEST (BlockHandoff, BlocksFromAWorkerRunOnTheMainThreadInTheOrderQueued)
{
    std::vector<int> order; // touched only on the main thread
    std::atomic<bool> allMain { true };
    std::thread worker ([&]
    {
        for (int i = 0; i < 50; ++i)
            BlockHandoff::performBlockOnMainThread ([&, i]
            {
                allMain = allMain && platform::MainQueue::isMainThread();
                order.push_back (i);
            });
    });
    // Joined before any pumping: if the call made a worker wait for its block to run, this would
    // deadlock.
    worker.join();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return order.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (order[(size_t) i], i);
    EXPECT_TRUE (allMain.load());
}

TEST (BlockHandoff, ACancelledHandleKeepsItsBlockFromRunning)
{
    std::atomic<int> runs { 0 };
    BlockHandoff::RunHandle cancelledHandle, keptHandle;
    std::thread worker ([&]
    {
        // The two blocks add different amounts, so the sum tells which ran: 1 is right, 101 means
        // that the cancelled one ran too.
        cancelledHandle = BlockHandoff::performBlockOnMainThread ([&] { runs += 100; });
        keptHandle = BlockHandoff::performBlockOnMainThread ([&] { runs += 1; });
    });
    worker.join();
    cancelledHandle (true); // before the main thread has run anything
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return runs.load() >= 1; }));
    // Pumps a little longer, so that a cancelled block that still runs late is noticed.
    testkit::pumpMessages (20);
    EXPECT_EQ (runs.load(), 1);

    // Delayed and background blocks are cancelled the same way.
    std::atomic<int> late { 0 };
    auto delayed = BlockHandoff::performBlockOnMainThread ([&] { late += 1; }, 0.05);
    auto background = BlockHandoff::performBlockOnBackground ([&] { late += 10; }, 0.05);
    delayed (true);
    background (true);
    // Due after the two cancelled blocks, at 0.1 s against 0.05 s, so once it has run they have
    // had their chance. The total must be 100, without the 1 or the 10.
    auto marker = BlockHandoff::performBlockOnMainThread ([&] { late += 100; }, 0.1);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return late.load() >= 100; }));
    EXPECT_EQ (late.load(), 100);
}

TEST (BlockHandoff, BackgroundBlocksRunOffTheMainThread)
{
    std::atomic<int> state { 0 }; // 1: ran off the main thread, 2: on it
    // The block only records where it ran; the test's own thread waits for a value other than 0
    // and judges it.
    BlockHandoff::performBlockOnBackground ([&] { state = platform::MainQueue::isMainThread() ? 2 : 1; });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return state.load() != 0; }));
    EXPECT_EQ (state.load(), 1);
}
