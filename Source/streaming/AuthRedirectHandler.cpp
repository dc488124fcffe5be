/*
 * Finds the service whose redirect prefix begins a URL and passes the URL's code to that service's
 * logIn. The list of prefixes and service pointers is shared between threads under the lock.
 * openURL holds the lock for the search alone; parsing, the state check and the log-in run without
 * it.
 */
#include "AuthRedirectHandler.h"

#include "Source/Platform/WebLogin/WebLogin.h"

namespace streaming
{

void AuthRedirectHandler::addService (const juce::String& redirectUri, StreamingService* service)
{
    const std::lock_guard<std::mutex> guard (lock);
    services.emplace_back (redirectUri, service);
}

void AuthRedirectHandler::removeService (StreamingService* service)
{
    const std::lock_guard<std::mutex> guard (lock);
    std::erase_if (services, [service] (const auto& entry) { return entry.second == service; });
}

juce::StringPairArray AuthRedirectHandler::queryItems (const juce::String& url)
{
    juce::StringPairArray items (true);
    const auto query = url.fromFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    for (const auto& pair : juce::StringArray::fromTokens (query, "&", ""))
    {
        if (pair.isEmpty())
            continue;
        const auto name = juce::URL::removeEscapeChars (pair.upToFirstOccurrenceOf ("=", false, false));
        // The first of a repeated name stays: "code=1&code=2" gives 1.
        if (! items.containsKey (name))
            items.set (name, juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false)));
    }
    return items;
}

bool AuthRedirectHandler::openURL (const juce::String& url)
{
    StreamingService* service = nullptr;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The loop runs to the end, so the last added match wins.
        for (const auto& [prefix, candidate] : services)
            if (prefix.isNotEmpty() && url.startsWith (prefix))
                service = candidate;
    }
    if (service == nullptr)
        return false;

    const auto items = queryItems (url);
    const bool hasCode = items.containsKey ("code");
    const bool hasError = items.containsKey ("error_code") || items.containsKey ("error");
    // The state is checked last, so a URL with neither code nor error leaves the open page alone.
    if ((! hasCode && ! hasError) || ! webLogin.acceptRedirectState (items["state"]))
        return false;
    if (hasError)
        return true;
    service->logIn (items["code"].toRawUTF8());
    return true;
}

} // namespace streaming
