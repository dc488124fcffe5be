#include "CallFunctionOnMessageThread.h"

#include <juce_events/juce_events.h>

namespace djplay
{

void CallFunctionOnMessageThread (std::function<void()> function)
{
    // Carries a copy of the function to the message thread.
    class AsyncFunctionMessage : public juce::CallbackMessage
    {
    public:
        explicit AsyncFunctionMessage (std::function<void()> f) : function (std::move (f)) {}
        void messageCallback() override { function(); }

    private:
        std::function<void()> function;
    };

    if (! function)
        return;

    auto* const messageManager = juce::MessageManager::getInstance();

    if (messageManager->isThisTheMessageThread())
    {
        function();
        return;
    }

    // post() frees the message itself when there is no loop to take it.
    (new AsyncFunctionMessage (std::move (function)))->post();
}

bool isMessageThread() noexcept
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

} // namespace djplay
