#pragma once

#include <functional>

namespace platform
{

// The main queue is the JUCE message thread.
//
// Threads: any thread except the audio thread (dispatching allocates).
class MainQueue
{
public:
    // True on the message thread.
    static bool isMainThread();

    // Queues `work` to run on the message thread and returns at once; false
    // when no message loop exists to run it.
    static bool dispatchAsync (std::function<void()> work);

    // Runs `work` on the message thread and returns after it has run: at once
    // on the message thread, otherwise by posting it and waiting. The caller
    // must not hold anything the message thread may be waiting for. False when
    // no message loop exists (the work has not run).
    static bool dispatchSync (const std::function<void()>& work);
};

} // namespace platform
