/*
 * Keeps one process-wide, mutex-guarded list of handlers, which dispatch() tries in turn until one
 * returns true.
 */
#include "OpenUrlRegistry.h"

namespace platform
{

OpenUrlRegistry& OpenUrlRegistry::shared()
{
    static OpenUrlRegistry registry;
    return registry;
}

int OpenUrlRegistry::add (Handler handler)
{
    const std::lock_guard<std::mutex> guard (lock);
    handlers.emplace_back (nextHandle, std::move (handler));
    return nextHandle++;
}

void OpenUrlRegistry::remove (int handle)
{
    const std::lock_guard<std::mutex> guard (lock);
    std::erase_if (handlers, [handle] (const auto& entry) { return entry.first == handle; });
}

bool OpenUrlRegistry::dispatch (const juce::String& url)
{
    std::vector<std::pair<int, Handler>> present;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Calling the handlers from a copy lets them call add() or remove() themselves, which
        // would deadlock on this non-recursive mutex if it were still held.
        present = handlers;
    }
    for (const auto& [handle, handler] : present)
        if (handler (url))
            return true;
    return false;
}

} // namespace platform
