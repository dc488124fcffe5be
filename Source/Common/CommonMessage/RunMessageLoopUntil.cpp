/*
 * Alternates between testing a condition and dispatching messages in 5 ms slices.
 */
#include "RunMessageLoopUntil.h"

#include <juce_events/juce_events.h>

namespace djplay
{

bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        // Asked once more because the last slice may have completed the work.
        if (juce::Time::getMillisecondCounter() >= end)
            return done();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

} // namespace djplay
