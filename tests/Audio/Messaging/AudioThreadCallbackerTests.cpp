#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "support/CheckLog.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
// A listener living on the message thread.
struct EventListener : public virtual ExistenceConfirmable
{
    void onEvent (int value)
    {
        values.push_back (value);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    }

    std::vector<int> values;
    std::vector<bool> onMessageThread;
};

// What an engine unit does to tell its listener about an event.
struct Notifier
{
    void notifyEvent (int value)
    {
        struct onEventTask : public AudioThreadCallbackTask
        {
            onEventTask (EventListener* listenerIn, int valueIn) : listener (listenerIn), value (valueIn) {}
            void execute() override
            {
                if (ExistenceConfirmable::confirm (listener))
                    listener->onEvent (value);
            }
            EventListener* listener;
            int value;
        };

        AudioThreadCallbacker::notifyOrPost<onEventTask> (callbacker, [&] { listener->onEvent (value); },
                                                          listener, value);
    }

    AudioThreadCallbacker* callbacker;
    EventListener* listener;
};

struct CountingTask : public AudioThreadCallbackTask
{
    CountingTask (std::atomic<int>& executedIn, std::atomic<int>& destroyedIn) : executed (executedIn), destroyed (destroyedIn) {}
    ~CountingTask() override { ++destroyed; }
    void execute() override { ++executed; }
    std::atomic<int>& executed;
    std::atomic<int>& destroyed;
};
} // namespace

TEST (AudioThreadCallbacker, NotificationOffTheAudioThreadReachesTheListenerBeforeTheCallReturns)
{
    AudioThreadCallbacker callbacker (1024);
    EventListener listener;
    Notifier notifier { &callbacker, &listener };

    notifier.notifyEvent (5);
    EXPECT_EQ (listener.values, (std::vector<int> { 5 }));
}

TEST (AudioThreadCallbacker, NotificationsOfOneAudioBlockArriveInOrderOnTheMessageThread)
{
    AudioThreadCallbacker callbacker (1024);
    EventListener listener;
    Notifier notifier { &callbacker, &listener };

    testkit::RealtimeGuard::resetViolations();
    {
        testkit::SimulatedAudioThread audio;
        audio.renderBlock ([&] (int) {
            notifier.notifyEvent (1);
            notifier.notifyEvent (2);
        });
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_TRUE (listener.values.empty());

    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return listener.values.size() == 2; }));
    EXPECT_EQ (listener.values, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (listener.onMessageThread, (std::vector<bool> { true, true }));
}

TEST (AudioThreadCallbacker, TimerStandsAfterAnEmptyTickAndTheNextNotificationStillArrives)
{
    AudioThreadCallbacker callbacker (1024);
    EventListener listener;
    Notifier notifier { &callbacker, &listener };

    ASSERT_TRUE (callbacker.isTimerRunning());
    callbacker.timerCallback(); // a tick with nothing queued
    EXPECT_FALSE (callbacker.isTimerRunning());

    testkit::RealtimeGuard::resetViolations();
    {
        testkit::SimulatedAudioThread audio;
        audio.renderBlock ([&] (int) { notifier.notifyEvent (7); });
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();

    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return listener.values.size() == 1; }));
    EXPECT_EQ (listener.values, (std::vector<int> { 7 }));
    EXPECT_EQ (listener.onMessageThread, (std::vector<bool> { true }));
    EXPECT_TRUE (callbacker.isTimerRunning());
}

TEST (AudioThreadCallbacker, TaskPostedAsTheTimerStopsStillRuns)
{
    // Round after round, a tick that finds the ring empty and stops the
    // timer meets a post made at the same moment; the task must either be
    // taken by that tick or wake the message thread, never wait in the ring
    // with the timer stopped.
    constexpr int kRounds = 500;
    std::atomic<int> executed { 0 }, destroyed { 0 };
    AudioThreadCallbacker callbacker (4096);
    std::atomic<int> round { 0 };
    std::atomic<int> refused { 0 };

    std::thread writer ([&] {
        for (int r = 1; r <= kRounds; ++r)
        {
            int now = 0;
            while ((now = round.load()) < r)
                std::this_thread::yield();
            if (now > kRounds)
                return;
            if (! callbacker.post<CountingTask> (executed, destroyed))
                ++refused;
        }
    });
    for (int r = 1; r <= kRounds; ++r)
    {
        round = r;
        callbacker.timerCallback();
        if (! testkit::pumpMessagesUntil ([&] { return executed == r; }))
            break;
    }
    round = kRounds + 1;
    writer.join();

    EXPECT_EQ (refused, 0);
    EXPECT_EQ (executed, kRounds);
}

// The process-wide callbacker is a static: it outlives JUCE's message manager,
// and an audio thread may still post to it while the framework shuts down and
// after. Run in a fresh process: round after round a tick finds the ring
// empty and stops the timer, and the round's post wakes the message thread,
// which runs the task; in the last round JUCE shuts down just as the post
// wakes, and the posts go on after. No waker may touch the message manager
// while it goes or after (the sanitizers watch), nothing may block, and the
// process must end cleanly through the callbacker's own static destruction.
TEST (AudioThreadCallbackerShutdown, PostsWhileAndAfterTheFrameworkShutsDownAreSafe)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            static std::atomic<int> executed { 0 };
            struct RoundTask : public AudioThreadCallbackTask
            {
                void execute() override { ++executed; }
            };
            constexpr int kRoundsBefore = 50;
            constexpr int kRoundsAfter = 50;
            auto& callbacker = AudioThreadCallbacker::getDefault();
            std::atomic<int> round { 0 };
            std::atomic<int> postedRound { 0 };
            std::atomic<bool> done { false };

            // The ring's one writer: a post each time the round moves on.
            std::thread writer ([&] {
                int last = 0;
                while (! done.load())
                {
                    const int now = round.load();
                    if (now == last)
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    callbacker.post<RoundTask>();
                    postedRound = last = now;
                }
            });
            bool everyRoundRan = true;
            for (int r = 1; r <= kRoundsBefore && everyRoundRan; ++r)
            {
                callbacker.timerCallback(); // the ring is empty: the timer stands
                round = r;
                everyRoundRan = testkit::pumpMessagesUntil ([&] { return executed == r; });
            }
            callbacker.timerCallback();
            round = kRoundsBefore + 1;
            juce::shutdownJuce_GUI();
            for (int r = kRoundsBefore + 2; r <= kRoundsBefore + kRoundsAfter; ++r)
            {
                round = r;
                while (postedRound.load() != r)
                    std::this_thread::yield();
            }
            done = true;
            writer.join();

            if (const char* data = std::getenv ("XDG_DATA_HOME"))
                juce::File (data).getParentDirectory().deleteRecursively();
            std::exit (everyRoundRan ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}

TEST (AudioThreadCallbacker, DestroyingItDestroysQueuedTasksWithoutRunningThem)
{
    std::atomic<int> executed { 0 }, destroyed { 0 };
    {
        AudioThreadCallbacker callbacker (1024);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (callbacker.post<CountingTask> (executed, destroyed));
    }
    EXPECT_EQ (executed, 0);
    EXPECT_EQ (destroyed, 3);
}

TEST (AudioThreadCallbacker, TaskLargerThanSixtyFourBytesCannotBePosted)
{
    struct LargeTask : public AudioThreadCallbackTask
    {
        void execute() override {}
        std::byte payload[64] {};
    };
    static_assert (sizeof (LargeTask) > 64);

    testkit::CheckLog checks;
    AudioThreadCallbacker callbacker (1024);
    EXPECT_EQ (callbacker.allocateBlock (65), nullptr);
    EXPECT_FALSE (callbacker.post<LargeTask>());
    EXPECT_EQ (checks.count ("FastMessageBuffer - allocateBlock"), 2);
}

TEST (AudioThreadCallbacker, FullRingDropsNotificationsWithoutBlocking)
{
    std::atomic<int> executed { 0 }, destroyed { 0 };
    AudioThreadCallbacker callbacker (1024);
    int posted = 0;
    {
        testkit::SimulatedAudioThread audio;
        audio.renderBlock ([&] (int) {
            for (int i = 0; i < 100; ++i)
                posted += callbacker.post<CountingTask> (executed, destroyed) ? 1 : 0;
        });
    }
    EXPECT_GT (posted, 0);
    EXPECT_LT (posted, 100);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return executed == posted; }));
}

TEST (AudioThreadCallbacker, NotifierWithoutCallbackerDropsAudioThreadNotifications)
{
    EventListener listener;
    Notifier notifier { nullptr, &listener };
    {
        testkit::SimulatedAudioThread audio;
        audio.renderBlock ([&] (int) { notifier.notifyEvent (1); });
    }
    testkit::pumpMessages (40);
    EXPECT_TRUE (listener.values.empty());
}

TEST (AudioThreadCallbacker, DefaultCallbackerIsOneLiveInstance)
{
    auto& first = AudioThreadCallbacker::getDefault();
    EXPECT_EQ (&first, &AudioThreadCallbacker::getDefault());
    EXPECT_TRUE (ExistenceConfirmable::confirm (&first));
    EXPECT_EQ (first.getArenaSize(), AudioThreadCallbacker::kDefaultRingBytes);
    EXPECT_TRUE (first.isTimerRunning());
}
