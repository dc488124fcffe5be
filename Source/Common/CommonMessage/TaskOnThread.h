#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/SerialNumbered.h"

#include <juce_events/juce_events.h>

namespace vqxfrm
{

// A one-shot job for the message thread: post() sends one framework message
// to the task itself; when it arrives, run() is called there and the task is
// deleted when run() returns true (a task answering false stays alive and
// belongs to whoever keeps it).
//
// Threads: construct and post on any thread but the audio thread (posting
// allocates); run on the message thread.
class TaskOnThread : public juce::MessageListener,
                     public virtual ExistenceConfirmable,
                     public SerialNumbered<fourCharCode ("task"), AtomicSerialCounter>
{
public:
    ~TaskOnThread() override = default;

    // True when the task is on its way. Without a message loop the task is
    // deleted at once, unrun, and false is answered; `this` is then gone.
    bool post();

    // The job; true to have the task deleted afterwards. Message thread.
    virtual bool run() = 0;

    void handleMessage (const juce::Message&) override;
};

} // namespace vqxfrm
