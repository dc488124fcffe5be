#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "support/CheckLog.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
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
