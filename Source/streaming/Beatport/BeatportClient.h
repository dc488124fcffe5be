#pragma once

#include "Source/partner-client/Client.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace streaming
{
class BeatportService;
}

namespace beatport
{

// The application's one partner client and the objects that hear about its
// log-in changes (the Beatport service, then the download manager).
//
// Threads: the listeners are added and removed by the service's set-up and
// the download manager's creation and destruction; they are told on the
// thread that raised the partner event (an HTTP worker, or the caller of
// start_login and logout). The client pointer is set once by the service.
class BeatportClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void loggedIn (bool /*success*/) {}
        virtual void error (const char* /*text*/) {}
        virtual void loggedOut() {}
        virtual void notice (const char* /*text*/) {}
        virtual void stopPlayback (const char* /*text*/) {}
    };

    static constexpr const char* kNoClientText = "client object is empty!! You need call initialize() before this operation";

    // The last added listener is told first.
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    std::unique_ptr<client> partner;
    // Whether partner event 1 opens the log-in page; any thread, relaxed: a
    // flag only.
    std::atomic<bool> openLoginWindow { true };
    // The service that owns the wrapper (log-in pages, the remembered flag).
    streaming::BeatportService* service = nullptr;
};

} // namespace beatport
