#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

// One posted notification: its name, the object that posted it (null when
// the notification is app-wide) and its user information.
struct Notification
{
    juce::String name;
    const void* object = nullptr;
    juce::NamedValueSet userInfo;
};

// The in-process notification centre: observers register a handler for a
// name (optionally for one posting object only), posters deliver
// synchronously on the posting thread, in registration order.
//
// Threads: every method may be called from any thread except the audio
// thread. Handlers run on the posting thread, without the centre's lock held,
// so a handler may post, add or remove observers. removeObserver waits while
// a handler of that observer runs on another thread, so that after it returns
// the handler is never called again.
class NotificationCenter
{
public:
    using Handler = std::function<void (const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();

    // The process-wide centre; created on first use, never destroyed before
    // process exit.
    static NotificationCenter& defaultCenter();

    // Registers `handler` for notifications named `name`. With `object` null
    // the handler hears every poster of that name; otherwise only that one.
    void addObserver (const void* observer, const juce::String& name, const void* object, Handler handler);

    // Unregisters `observer` for every name, or for one name.
    void removeObserver (const void* observer);
    void removeObserver (const void* observer, const juce::String& name);

    // Delivers a notification to every matching observer registered at the
    // time of the call, synchronously on the calling thread.
    void post (const juce::String& name, const void* object = nullptr,
               const juce::NamedValueSet& userInfo = {});

private:
    struct Registration;
    void removeMatching (const void* observer, const juce::String* name);

    std::mutex listLock;
    std::vector<std::shared_ptr<Registration>> registrations;
};

} // namespace platform
