#include "MessageListener.h"

namespace common
{

MessageListener::MessageListener()
{
    // The shared weak-reference holder is made here, on the owning thread, so
    // that posts from several threads only copy a counted pointer to it.
    const juce::WeakReference<MessageListener> makeHolder (this);
}

MessageListener::~MessageListener() { masterReference.clear(); }

bool MessageListener::postMessage (MessageListener* listener, Message* message)
{
    if (message == nullptr)
        return false;

    message->listener = listener;
    return message->post();
}

} // namespace common
