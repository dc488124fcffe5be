/*
 * Wraps JUCE's message thread as a queue; the synchronous call is an asynchronous one plus a wait.
 */
#include "MainQueue.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <mutex>

namespace platform
{

bool MainQueue::isMainThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

bool MainQueue::dispatchAsync (std::function<void()> work)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;
    return juce::MessageManager::callAsync (std::move (work));
}

bool MainQueue::dispatchSync (const std::function<void()>& work)
{
    // Posting from the message thread and then waiting would block the very thread that has to run
    // the work.
    if (isMainThread())
    {
        work();
        return true;
    }

    // The caller's stack outlives the posted call: the caller waits for it.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;

    const bool posted = dispatchAsync ([&]
    {
        work();
        // Notifying under the lock keeps the caller from returning and destroying the condition
        // variable while notify_all() still uses it.
        const std::lock_guard<std::mutex> guard (lock);
        done = true;
        finished.notify_all();
    });
    if (! posted)
        return false;

    std::unique_lock<std::mutex> guard (lock);
    finished.wait (guard, [&] { return done; });
    return true;
}

} // namespace platform
