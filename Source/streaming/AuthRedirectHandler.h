#pragma once

#include "StreamingService.h"

#include <mutex>
#include <vector>

namespace platform
{
class WebLogin;
}

namespace streaming
{

// Receives the OAuth redirects of the services' log-in pages (URLs the
// application is asked to open) and hands the authorisation code to the
// service whose redirect URI begins the URL. A redirect counts only with the
// `state` of the page that is open (checked by the web log-in, which then
// closes the page): a wrong or missing state is not handled and nothing is
// exchanged. A redirect with "error_code" or "error" closes the page and
// calls no service.
//
// Threads: any thread except the audio thread; a code is handed to the
// service on the calling thread.
class AuthRedirectHandler
{
public:
    explicit AuthRedirectHandler (platform::WebLogin& login) : webLogin (login) {}

    void addService (const juce::String& redirectUri, StreamingService* service);
    void removeService (StreamingService* service);

    // True when the URL was a redirect of a registered service and was
    // handled.
    bool openURL (const juce::String& url);

    // The decoded query items of a URL ("a=1&b=2" after its "?", before "#").
    static juce::StringPairArray queryItems (const juce::String& url);

private:
    platform::WebLogin& webLogin;
    std::mutex lock;
    std::vector<std::pair<juce::String, StreamingService*>> services;
};

} // namespace streaming
