/*
 * Checks how a URL is handed to a program that is already running and then offered to handlers.
 * The channel test runs listener and sender in one process over a socket in a temporary folder,
 * and a mutex with a condition variable carries the result from the callback back to the test. The
 * registry test uses plain lambdas that note the order in which they were asked.
 */
#include "Source/Platform/App/OpenUrlChannel.h"
#include "Source/Platform/App/OpenUrlRegistry.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace
{
mode_t modeOf (const juce::File& file)
{
    // The struct starts zeroed, so a failed lstat reads as mode 0 and misses both expected modes.
    // A symbolic link is not followed.
    struct stat info {};
    ::lstat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 0777;
}

TEST (OpenUrlChannel, CarriesAUrlToTheRunningProgramOverAPrivateSocket)
{
    testkit::TemporaryFolder folder;
    const auto socket = folder.file ("run").getChildFile ("open-url.sock");
    // The callback uses these three, so they are declared outside the channel's block and outlive
    // it.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<juce::String> received;
    {
        platform::OpenUrlChannel channel (socket, [&] (const juce::String& url) {
            const std::lock_guard<std::mutex> guard (lock);
            received.push_back (url);
            arrived.notify_all();
        });
        ASSERT_TRUE (channel.isListening());
        EXPECT_EQ (modeOf (socket.getParentDirectory()), 0700u);
        EXPECT_EQ (modeOf (socket), 0600u);

        const juce::String redirect ("wsyi-z5rgt9nj://soundcloud.test?code=a%2Bb&state=0f");
        EXPECT_TRUE (platform::OpenUrlChannel::send (socket, redirect));
        EXPECT_FALSE (platform::OpenUrlChannel::send (socket, juce::String::repeatedString ("x", platform::OpenUrlChannel::kMaxUrlBytes + 1)));
        std::unique_lock<std::mutex> guard (lock);
        // The predicate covers a URL that arrived before the wait began.
        ASSERT_TRUE (arrived.wait_for (guard, std::chrono::seconds (30), [&] { return ! received.empty(); }));
        EXPECT_EQ (received, std::vector<juce::String> { redirect });
    }
    // Nobody listens any more.
    EXPECT_FALSE (platform::OpenUrlChannel::send (socket, "x://y"));
}

TEST (OpenUrlRegistry, OffersAUrlInOrderUntilOneTakesIt)
{
    platform::OpenUrlRegistry registry;
    std::vector<int> asked;
    const int first = registry.add ([&] (const juce::String&) { asked.push_back (1); return false; });
    registry.add ([&] (const juce::String& url) { asked.push_back (2); return url.startsWith ("a:"); });
    registry.add ([&] (const juce::String&) { asked.push_back (3); return true; });
    EXPECT_TRUE (registry.dispatch ("a:b"));
    EXPECT_EQ (asked, (std::vector<int> { 1, 2 }));
    // With the first handler gone, "b:c" is declined by the second and taken by the third.
    registry.remove (first);
    asked.clear();
    EXPECT_TRUE (registry.dispatch ("b:c"));
    EXPECT_EQ (asked, (std::vector<int> { 2, 3 }));
}
} // namespace
