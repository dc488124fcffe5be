#include "MessageThreadExecutor.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <juce_events/juce_events.h>

namespace vqxfrm
{

namespace
{
// A framework message whose delivery runs the work it carries.
class AsyncFunctionMessage : public juce::CallbackMessage
{
public:
    explicit AsyncFunctionMessage (std::function<void()> w) : work (std::move (w)) {}

    void messageCallback() override
    {
        if (work)
            work();
    }

private:
    std::function<void()> work;
};
} // namespace

bool MessageThreadExecutor::isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

void MessageThreadExecutor::reportDropped() noexcept
{
    VQX_CHECK_FAILED ("post");
}

bool MessageThreadExecutor::post (std::function<void()> work)
{
    if (SystemThreadIdentifier::isAudioThread())
    {
        reportDropped();
        return false;
    }

    if (isMessageThread())
    {
        work();
        return true;
    }

    // The manager is only looked at, never created from here; a message the
    // queue refuses (the manager is shutting down) is deleted by the queue.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        reportDropped();
        return false;
    }
    if (! (new AsyncFunctionMessage (std::move (work)))->post())
    {
        reportDropped();
        return false;
    }
    return true;
}

} // namespace vqxfrm
