/*
 * Checks on which thread MainQueue runs its work and at what moment: async work has to wait for
 * the message loop, while sync work is finished when the call returns. The test thread plays the
 * main thread, so queued work is reached only while the test pumps messages.
 */
#include "Source/Platform/Foundation/MainQueue.h"
#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::MainQueue;

TEST (MainQueue, TheTestThreadIsTheMainThread)
{
    EXPECT_TRUE (MainQueue::isMainThread());
    std::atomic<bool> elsewhere { true };
    std::thread other ([&] { elsewhere = MainQueue::isMainThread(); });
    other.join();
    EXPECT_FALSE (elsewhere.load());
}

TEST (MainQueue, AsyncWorkRunsLaterOnTheMainThread)
{
    bool ranOnMain = false;
    EXPECT_TRUE (MainQueue::dispatchAsync ([&] { ranOnMain = MainQueue::isMainThread(); }));
    EXPECT_FALSE (ranOnMain);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return ranOnMain; }));
}

TEST (MainQueue, SyncWorkFromTheMainThreadRunsAtOnce)
{
    bool ran = false;
    EXPECT_TRUE (MainQueue::dispatchSync ([&] { ran = true; }));
    EXPECT_TRUE (ran);
}

TEST (MainQueue, SyncWorkFromAnotherThreadRunsOnTheMainThreadBeforeTheCallReturns)
{
    std::atomic<bool> ranOnMain { false }, returned { false }, seenBeforeReturn { false };

    std::thread caller ([&]
    {
        MainQueue::dispatchSync ([&] { ranOnMain = MainQueue::isMainThread(); });
        seenBeforeReturn = ranOnMain.load();
        returned = true;
    });

    // Pump first and join afterwards: the caller sits in dispatchSync until this thread runs its
    // work, so joining first would leave both threads waiting for each other.
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return returned.load(); }));
    caller.join();
    EXPECT_TRUE (seenBeforeReturn.load());
}
