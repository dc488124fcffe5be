#pragma once

#include "Source/streaming/StreamingListener.h"

#include <mutex>
#include <vector>

namespace streaming
{
class StreamingService;
}

namespace soundcloud
{

// Relays the SoundCloud service's log-in events to the download side: a
// completed log-in as loginStateChanged (the service's current state), a
// failed one as loginFailed, a log-out as loginStateChanged (false).
// Listeners are called from the last to the first and may remove themselves
// during a call.
//
// Threads: events arrive on whatever thread the service raises them; the
// listener list is guarded by a lock that is not held during calls.
class SoundCloudClient : public streaming::StreamingListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void loginStateChanged (bool /*loggedIn*/) {}
        virtual void loginFailed (const juce::String& /*text*/) {}
    };

    // Registers with `service` (may be null) until destroyed.
    explicit SoundCloudClient (streaming::StreamingService* service);
    ~SoundCloudClient() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void didLogin() override;
    void didLoginError (streaming::SignInErrorType) override;
    void didLogout() override;

private:
    template <typename Call>
    void tell (Call&& call);

    streaming::StreamingService* const service;
    std::mutex lock;
    std::vector<Listener*> listeners;
};

} // namespace soundcloud
