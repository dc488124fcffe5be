/*
 * Checks the order in which a listener list delivers events and how it copes with changes during
 * delivery. One test has listeners write their names to a shared log, then lets one of them edit
 * the list from inside its own callback. The other delivers events on the test thread while a
 * second thread keeps adding and removing short-lived listeners. Listeners are registered by raw
 * pointer, so each must be removed before it is destroyed while the list is still in use.
 */
#include "Source/streaming/StreamingListenerList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using streaming::StreamingListener;
using streaming::StreamingListenerList;

struct Recorder : StreamingListener
{
    Recorder (std::string nameIn, std::vector<std::string>& logIn) : name (std::move (nameIn)), log (logIn) {}
    void didLogin() override
    {
        log.push_back (name);
        // Runs after the name is logged, so a listener that removes itself here still appears in
        // the log for that event.
        if (onLogin)
            onLogin();
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onLogin;
};

TEST (StreamingListenerList, LastAddedHearsFirstAndEachOnce)
{
    std::vector<std::string> log;
    StreamingListenerList list;
    Recorder a ("A", log), b ("B", log), c ("C", log), d ("D", log);
    list.addListener (&a);
    list.addListener (&b);
    // Adding B a second time has no effect, and neither does removing D, which was never added;
    // hence 3 listeners.
    list.addListener (&b);
    list.addListener (&c);
    list.removeListener (&d);
    EXPECT_EQ (list.getNumListeners(), 3);

    list.call ([] (StreamingListener& l) { l.didLogin(); });
    EXPECT_EQ (log, (std::vector<std::string> { "C", "B", "A" }));

    // C removes itself and A, and adds D: B alone hears the rest.
    log.clear();
    c.onLogin = [&] {
        list.removeListener (&c);
        list.removeListener (&a);
        list.addListener (&d);
    };
    list.call ([] (StreamingListener& l) { l.didLogin(); });
    EXPECT_EQ (log, (std::vector<std::string> { "C", "B" }));

    log.clear();
    list.call ([] (StreamingListener& l) { l.didLogin(); });
    // D was added last and so comes first. C and A are gone, which also means C's hook does not
    // run again.
    EXPECT_EQ (log, (std::vector<std::string> { "D", "B" }));
}

struct Counter : StreamingListener
{
    void didLogout() override { count.fetch_add (1, std::memory_order_relaxed); }
    std::atomic<int> count { 0 };
};

TEST (StreamingListenerList, ListenersJoinAndLeaveWhileEventsRun)
{
    StreamingListenerList list;
    Counter steady;
    list.addListener (&steady);
    std::atomic<bool> done { false };

    std::thread churn ([&] {
        while (! done.load (std::memory_order_acquire))
        {
            auto visitor = std::make_unique<Counter>();
            list.addListener (visitor.get());
            std::this_thread::yield();
            list.removeListener (visitor.get());
            // Gone from the list: deleting it now is safe.
        }
    });

    constexpr int events = 10000;
    for (int i = 0; i < events; ++i)
        list.call ([] (StreamingListener& l) { l.didLogout(); });
    done.store (true, std::memory_order_release);
    churn.join();

    // The steady listener misses no event and hears none twice, however often the list changes
    // around it.
    EXPECT_EQ (steady.count.load(), events);
    // The loop removes each visitor before ending its pass, so after the join only the steady
    // listener remains.
    EXPECT_EQ (list.getNumListeners(), 1);
}
} // namespace
