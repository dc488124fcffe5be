/*
 * Exercises registration, posting and removal of observers. An observer is known by an address,
 * here that of a local int whose value plays no part, and is filtered by name and optionally by
 * sender. Handlers run inside post, so most tests look at the results right after it returns. The
 * last test brings in threads to show that removal waits for a running handler.
 */
#include "Source/Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::Notification;
using platform::NotificationCenter;

TEST (NotificationCenter, DeliversToObserversOfTheNameInRegistrationOrder)
{
    NotificationCenter centre;
    std::vector<int> calls;
    int a = 0, b = 0, c = 0;

    centre.addObserver (&a, "Ping", nullptr, [&] (const Notification&) { calls.push_back (1); });
    centre.addObserver (&b, "Ping", nullptr, [&] (const Notification&) { calls.push_back (2); });
    centre.addObserver (&c, "Pong", nullptr, [&] (const Notification&) { calls.push_back (3); });

    centre.post ("Ping");
    EXPECT_EQ (calls, (std::vector<int> { 1, 2 }));
}

TEST (NotificationCenter, ObjectFilterSelectsThePoster)
{
    NotificationCenter centre;
    int observer = 0, sender = 0, otherSender = 0;
    int heard = 0;

    centre.addObserver (&observer, "Changed", &sender, [&] (const Notification& n)
    {
        EXPECT_EQ (n.object, &sender);
        ++heard;
    });

    // Only the second post matches. The first has another sender and the third has none, and a
    // filter on a sender must not let a post without an object through.
    centre.post ("Changed", &otherSender);
    centre.post ("Changed", &sender);
    centre.post ("Changed");
    EXPECT_EQ (heard, 1);
}

TEST (NotificationCenter, UserInfoReachesTheHandler)
{
    NotificationCenter centre;
    int observer = 0;
    int reason = -1;
    centre.addObserver (&observer, "Route", nullptr,
                        [&] (const Notification& n) { reason = (int) n.userInfo["Reason"]; });

    juce::NamedValueSet info;
    info.set ("Reason", 7);
    centre.post ("Route", nullptr, info);
    EXPECT_EQ (reason, 7);
}

TEST (NotificationCenter, RemovedObserverHearsNothing)
{
    NotificationCenter centre;
    int observer = 0;
    int heard = 0;
    centre.addObserver (&observer, "A", nullptr, [&] (const Notification&) { ++heard; });
    centre.addObserver (&observer, "B", nullptr, [&] (const Notification&) { ++heard; });

    // With a name, removal drops just that registration, so B is still heard and the count reaches
    // 1. Without a name it drops whatever the observer has left.
    centre.removeObserver (&observer, "A");
    centre.post ("A");
    centre.post ("B");
    EXPECT_EQ (heard, 1);

    centre.removeObserver (&observer);
    centre.post ("B");
    EXPECT_EQ (heard, 1);
}

TEST (NotificationCenter, HandlerMayRemoveItselfAndLaterObserversStillHear)
{
    NotificationCenter centre;
    int first = 0, second = 0;
    int secondHeard = 0;

    // The removal happens while post is still going through the observers on this same thread. It
    // must neither wait for the handler it was called from nor make post skip the next observer.
    centre.addObserver (&first, "Once", nullptr, [&] (const Notification&) { centre.removeObserver (&first); });
    centre.addObserver (&second, "Once", nullptr, [&] (const Notification&) { ++secondHeard; });

    centre.post ("Once");
    centre.post ("Once");
    EXPECT_EQ (secondHeard, 2);
}

TEST (NotificationCenter, RemovalWaitsForAHandlerRunningOnAnotherThread)
{
    NotificationCenter centre;
    int observer = 0;
    std::atomic<bool> entered { false }, release { false }, finished { false };

    centre.addObserver (&observer, "Slow", nullptr, [&] (const Notification&)
    {
        entered = true;
        while (! release)
            std::this_thread::yield();
        finished = true;
    });

    std::thread poster ([&] { centre.post ("Slow"); });
    // Removal may start only once the handler is inside; an earlier one could take the observer
    // away before the post, and the handler would then never run.
    while (! entered)
        std::this_thread::yield();

    // A third thread has to let the handler go, because this one is about to block in
    // removeObserver. The pause makes a removal that does not wait show up, as it would return
    // while finished is still false.
    std::thread releaser ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        release = true;
    });

    centre.removeObserver (&observer);
    EXPECT_TRUE (finished.load());

    poster.join();
    releaser.join();
}
