/*
 * Races threads through the shared-instance getter and compares the raw pointers they got.
 */
#include "Source/screens/deck/JogMainViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// The first calls of sixteen threads at once make one deck screen.
TEST (DeckScreenConcurrency, RacingFirstCallsMakeOneScreen)
{
    constexpr int kThreads = 16;
    std::atomic<int> ready { 0 };
    std::vector<deck::JogMainViewController*> seen (kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back ([&, i] {
            ready.fetch_add (1);
            // Holds each thread until all sixteen have started, so the calls overlap.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            // Each thread writes its own slot, so no lock is needed.
            seen[(size_t) i] = deck::JogMainViewController::sharedInstance().get();
        });
    for (auto& thread : threads)
        thread.join();
    for (auto* screen : seen)
        EXPECT_EQ (screen, seen.front());
    // All-null results would pass the loop above.
    EXPECT_NE (seen.front(), nullptr);
}
