// Message-thread tasks: a task posted from another thread runs on the
// message thread and is deleted when it says so.
#include "Source/Common/CommonMessage/TaskOnThread.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Reports runs and deletions through the test's own atomics, which outlive the task, so both can
// still be read after the task is gone. The flag given to the constructor is what run() returns:
// true asks for deletion after the run, false leaves the object to its creator.
struct CountingTask : vqxfrm::TaskOnThread
{
    CountingTask (std::atomic<int>& r, std::atomic<int>& d, bool deleteAfterRun) : runs (r), deletions (d), done (deleteAfterRun) {}
    ~CountingTask() override { deletions.fetch_add (1); }

    bool run() override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        runs.fetch_add (1);
        return done;
    }

    std::atomic<int>& runs;
    std::atomic<int>& deletions;
    bool done;
};

TEST (TaskOnThread, RunsOnTheMessageThreadAndIsDeletedWhenItSaysSo)
{
    std::atomic<int> runs { 0 }, deletions { 0 };
    CountingTask* kept = nullptr;
    std::thread poster ([&] {
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE ((new CountingTask (runs, deletions, true))->post());
        // This task returns false from run(), so the test owns it and deletes it below, which
        // raises the deletion count from 10 to 11.
        kept = new CountingTask (runs, deletions, false);
        EXPECT_TRUE (kept->post());
    });
    // Joining first makes the write to kept visible here.
    poster.join();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return runs.load() == 11; }));
    EXPECT_EQ (deletions.load(), 10);
    EXPECT_NE (kept->getSerialNumber(), 0u);
    delete kept;
    EXPECT_EQ (deletions.load(), 11);
}

} // namespace
