/*
 * Lets a test on the JUCE message thread deliver queued messages, for a fixed time or until a
 * condition holds.
 */
#include "MessageThread.h"

#include "Source/Common/CommonMessage/RunMessageLoopUntil.h"

#include <juce_events/juce_events.h>

namespace testkit
{

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    return djplay::runMessageLoopUntil (done, timeoutMs);
}

} // namespace testkit
