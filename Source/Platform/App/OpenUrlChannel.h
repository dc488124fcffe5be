#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace platform
{

// Carries `--open-url URL` from a second launch to the running application
// (or a running `djstream login`): the running program listens on a local
// socket of mode 0600 in a folder of mode 0700, and accepts one URL per
// connection, of at most kMaxUrlBytes, only from a process of the same user.
//
// Threads: the listener runs its own thread and calls `onUrl` there; send()
// on any thread except the audio thread.
class OpenUrlChannel
{
public:
    static constexpr int kMaxUrlBytes = 8192;

    // Listens at `socketFile` (an older socket there is replaced).
    OpenUrlChannel (juce::File socketFile, std::function<void (const juce::String&)> onUrl);
    ~OpenUrlChannel();

    OpenUrlChannel (const OpenUrlChannel&) = delete;
    OpenUrlChannel& operator= (const OpenUrlChannel&) = delete;

    bool isListening() const noexcept { return descriptor >= 0; }

    // Hands `url` to the program listening at `socketFile`; false when none
    // listens.
    static bool send (const juce::File& socketFile, const juce::String& url);

private:
    void run();

    const juce::File socketFile;
    const std::function<void (const juce::String&)> onUrl;
    int descriptor = -1;
    // Set by the destructor, read by the listener thread; relaxed: it only
    // says "stop", the join orders the rest.
    std::atomic<bool> stopping { false };
    std::thread thread;
};

} // namespace platform
