#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>

namespace platform
{

// The log-in page of an OAuth authorisation-code flow, shown in the desktop
// browser (the URL opener's command, "xdg-open" by default, started without a
// shell). Each page carries a fresh 128-bit `state`; the redirect that comes
// back as an open-URL is accepted once, only with that state and only while
// the page is fresh (kPageLifetimeMs), so a code counts once and a redirect
// the page did not ask for is ignored.
//
// Threads: any thread except the audio thread; one lock guards the page.
class WebLogin
{
public:
    static constexpr juce::int64 kPageLifetimeMs = 600000;

    using Clock = std::function<juce::int64()>; // ms, monotonic

    explicit WebLogin (Clock clock = defaultClock);

    // The process-wide page of the application.
    static WebLogin& shared();

    // A new state for a page about to open; replaces any earlier page.
    juce::String beginPage();
    // Opens `url` in the browser; false when the command could not start
    // (the page is then forgotten).
    bool openPage (const juce::String& url);
    // Whether a page is open and still fresh.
    bool isWaiting() const;
    // True once for the state of the open, fresh page; the page is then
    // closed. Any other state (or none) is refused and leaves the page open.
    bool acceptRedirectState (const juce::String& state);
    // Closes the page without a redirect.
    void close();

    // 32 lower-case hexadecimal digits from the system's random source.
    static juce::String makeState();

private:
    static juce::int64 defaultClock();

    const Clock clock;
    mutable std::mutex lock;
    juce::String pendingState;
    juce::int64 openedAt = 0;
};

} // namespace platform
