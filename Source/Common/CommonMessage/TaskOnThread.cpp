/*
 * Posts a task to itself; run()'s answer then decides its deletion.
 */
#include "TaskOnThread.h"

namespace vqxfrm
{

bool TaskOnThread::post()
{
    // Creating a manager here could make this the message thread.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->hasStopMessageBeenSent())
    {
        delete this;
        return false;
    }
    postMessage (new juce::Message());
    return true;
}

void TaskOnThread::handleMessage (const juce::Message&)
{
    if (run())
        delete this;
}

} // namespace vqxfrm
