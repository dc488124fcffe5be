#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform
{

// The objects that want the URLs the application is asked to open (a log-in
// redirect arriving from the browser). A URL is offered to them in the order
// they registered until one takes it.
//
// Threads: any thread except the audio thread; handlers are called on the
// dispatching thread, outside the registry's lock.
class OpenUrlRegistry
{
public:
    using Handler = std::function<bool (const juce::String& url)>;

    static OpenUrlRegistry& shared();

    // A handle for remove().
    int add (Handler handler);
    void remove (int handle);

    // True when a handler took the URL.
    bool dispatch (const juce::String& url);

private:
    std::mutex lock;
    std::vector<std::pair<int, Handler>> handlers;
    int nextHandle = 1;
};

} // namespace platform
