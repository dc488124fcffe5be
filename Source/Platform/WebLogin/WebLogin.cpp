/*
 * Keeps at most one pending log-in page, held as its random state and opening time under one lock.
 * beginPage() has to come before openPage(), which records nothing itself and only clears the page
 * when the browser fails to start. acceptRedirectState() then compares the returned state and
 * clears it on a match, so a repeat finds nothing pending.
 */
#include "WebLogin.h"

#include "Source/Platform/App/UrlOpener.h"

#include <sys/random.h>

namespace platform
{

WebLogin::WebLogin (Clock clockIn) : clock (std::move (clockIn)) {}

WebLogin& WebLogin::shared()
{
    static WebLogin instance;
    return instance;
}

juce::int64 WebLogin::defaultClock()
{
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

juce::String WebLogin::makeState()
{
    unsigned char bytes[16] {};
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked, or -1 when interrupted, so only positive counts
    // advance the fill.
    while (filled < sizeof (bytes))
    {
        const auto got = ::getrandom (bytes + filled, sizeof (bytes) - filled, 0);
        if (got > 0)
            filled += (std::size_t) got;
    }
    return juce::String::toHexString (bytes, (int) sizeof (bytes), 0).toLowerCase();
}

juce::String WebLogin::beginPage()
{
    const auto state = makeState();
    const std::lock_guard<std::mutex> guard (lock);
    pendingState = state;
    openedAt = clock();
    return state;
}

bool WebLogin::openPage (const juce::String& url)
{
    if (UrlOpener::open (url))
        return true;
    close();
    return false;
}

bool WebLogin::isWaiting() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return pendingState.isNotEmpty() && clock() - openedAt < kPageLifetimeMs;
}

bool WebLogin::acceptRedirectState (const juce::String& state)
{
    const std::lock_guard<std::mutex> guard (lock);
    // An empty pendingState means no page, so it is tested first; otherwise an empty state would
    // match it.
    if (pendingState.isEmpty() || state != pendingState || clock() - openedAt >= kPageLifetimeMs)
        return false;
    pendingState = {};
    return true;
}

void WebLogin::close()
{
    const std::lock_guard<std::mutex> guard (lock);
    pendingState = {};
}

} // namespace platform
