#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

namespace platform
{
class OpenUrlChannel;
class OperationQueue;
class SecretStore;
} // namespace platform

namespace streaming
{
class AuthRedirectHandler;
class BeatportService;
class SoundCloudService;
} // namespace streaming

// The application's streaming set-up: installs the SoundCloud service as the
// registry's service 0 with the settings of the user defaults and the secret
// folder beside them, and the Beatport service as service 1 (its partner
// client's data in the documents folder), makes the screens' streaming facade
// (which initialises the registry's services and takes their events;
// released, with the services shut down, when the set-up goes), routes the URLs the
// application is asked to open (log-in redirects) to the OAuth redirect
// handler, and listens on the open-URL socket so that `--open-url URL` of a
// second launch (or a browser) reaches this one. At start it re-establishes
// each service's stored log-in without a page (SoundCloud, then Beatport),
// on a background queue.
//
// Threads: built and destroyed on the message thread; a URL from the socket
// is handed to the message thread before it is dispatched. The start-up
// log-in runs on a queue of its own; the destructor waits for it.
class StreamingSetup
{
public:
    // URLs from the socket go to `urlSink` when given (the window's main
    // object), else straight to openUrl. A log-in redirect posted as
    // "BrowseNotificationOAuthRedirect" goes to openUrl as well. A stored
    // log-in whose start-up check got no usable answer is told to
    // `noticeSink` in one line, on the message thread.
    explicit StreamingSetup (std::function<void (const juce::String&)> urlSink = {},
                             std::function<void (const std::string&)> noticeSink = {});
    ~StreamingSetup();

    // Hands `url` to the application's open-URL handlers (message thread).
    static bool openUrl (const juce::String& url);

    // Where a running application listens for URLs.
    static juce::File openUrlSocket();

private:
    std::unique_ptr<platform::SecretStore> secrets;
    streaming::SoundCloudService* soundCloud = nullptr; // owned by the registry
    streaming::BeatportService* beatport = nullptr;     // owned by the registry
    std::unique_ptr<streaming::AuthRedirectHandler> redirects;
    int registryHandle = 0;
    std::unique_ptr<platform::OpenUrlChannel> channel;
    std::unique_ptr<platform::OperationQueue> startUpLogIns;
};
