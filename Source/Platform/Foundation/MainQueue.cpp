#include "MainQueue.h"

#include <juce_events/juce_events.h>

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
    if (isMainThread())
    {
        work();
        return true;
    }

    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return false;

    auto* context = const_cast<std::function<void()>*> (&work);
    const auto* result = manager->callFunctionOnMessageThread (
        [] (void* data) -> void*
        {
            (*static_cast<std::function<void()>*> (data))();
            return data;
        },
        context);
    return result == context;
}

} // namespace platform
