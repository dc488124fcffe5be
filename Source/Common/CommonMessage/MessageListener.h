#pragma once

#include "Message.h"

#include <juce_events/juce_events.h>

namespace common
{

// Receives common::Messages on the message thread. Messages refer to their
// listener weakly: a listener destroyed while messages for it are pending is
// simply not called when they arrive.
//
// Threads: postMessage from any thread; receiveMessage on the message thread;
// construct and destroy on the message thread.
class MessageListener : public juce::MessageListener
{
public:
    MessageListener();
    ~MessageListener() override;

    // Framework messages that are not of this family are ignored.
    void handleMessage (const juce::Message&) override {}

    // Receives a message posted to this listener (message thread).
    virtual void receiveMessage (Message& message) = 0;

    // Points `message` at `listener` (which may be null: the message then
    // reaches nobody) and posts it to the message thread. True when it was
    // queued; false when there is no message loop or it is quitting, in
    // which case the message has been freed. Any thread.
    static bool postMessage (MessageListener* listener, Message* message);

private:
    friend class juce::WeakReference<MessageListener>;
    juce::WeakReference<MessageListener>::Master masterReference;
};

} // namespace common
