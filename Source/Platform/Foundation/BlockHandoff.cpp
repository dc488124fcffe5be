#include "BlockHandoff.h"

#include "MainQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform
{
namespace
{
BlockHandoff::RunHandle makeHandle (BlockHandoff::Block block)
{
    // Relaxed is enough: the flag carries no other data, and a cancel that
    // races with the start of the block may or may not stop it either way.
    auto cancelled = std::make_shared<std::atomic<bool>> (false);
    return [cancelled, block = std::move (block)] (bool cancel)
    {
        if (cancel)
        {
            cancelled->store (true, std::memory_order_relaxed);
            return;
        }
        if (! cancelled->load (std::memory_order_relaxed))
            block();
    };
}

// One shared pool stands for the default-priority global queue; it goes
// when JUCE shuts down, after its jobs have finished.
struct BackgroundQueue : juce::DeletedAtShutdown
{
    juce::ThreadPool pool { juce::jmax (2, juce::SystemStats::getNumCpus()) };
    ~BackgroundQueue() override { clearSingletonInstance(); }
    JUCE_DECLARE_SINGLETON (BackgroundQueue, false)
};
JUCE_IMPLEMENT_SINGLETON (BackgroundQueue)

juce::ThreadPool& backgroundPool() { return BackgroundQueue::getInstance()->pool; }

void queueOnMainAfter (BlockHandoff::RunHandle handle, double delaySeconds)
{
    const auto nanoseconds = (std::int64_t) (delaySeconds * 1.0e9);
    if (nanoseconds <= 0)
    {
        MainQueue::dispatchAsync ([handle] { handle (false); });
        return;
    }
    // The delay runs off the main thread, then the task is queued in order.
    backgroundPool().addJob ([handle, nanoseconds]
    {
        std::this_thread::sleep_for (std::chrono::nanoseconds (nanoseconds));
        MainQueue::dispatchAsync ([handle] { handle (false); });
    });
}
} // namespace

BlockHandoff::RunHandle BlockHandoff::performBlockOnMainThread (Block block)
{
    if (! block)
        return {};
    auto handle = makeHandle (std::move (block));
    if (MainQueue::isMainThread())
        handle (false);
    else
        MainQueue::dispatchAsync ([handle] { handle (false); });
    return handle;
}

BlockHandoff::RunHandle BlockHandoff::performBlockOnMainThread (Block block, double delaySeconds)
{
    if (! block)
        return {};
    auto handle = makeHandle (std::move (block));
    queueOnMainAfter (handle, delaySeconds);
    return handle;
}

BlockHandoff::RunHandle BlockHandoff::performBlockOnBackground (Block block)
{
    return performBlockOnBackground (std::move (block), 0.0);
}

BlockHandoff::RunHandle BlockHandoff::performBlockOnBackground (Block block, double delaySeconds)
{
    if (! block)
        return {};
    auto handle = makeHandle (std::move (block));
    const auto nanoseconds = (std::int64_t) (delaySeconds * 1.0e9);
    backgroundPool().addJob ([handle, nanoseconds]
    {
        if (nanoseconds > 0)
            std::this_thread::sleep_for (std::chrono::nanoseconds (nanoseconds));
        handle (false);
    });
    return handle;
}

} // namespace platform
