#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace spotify
{

// The log-in page of the Spotify client. It opens the service's authorise
// page in the desktop browser (platform::WebLogin, which adds no state of its
// own) with a fresh state of its own, a version-4 UUID written as 32
// lower-case hex digits, and waits for the redirect to "sorrelamp-callback://"
// that comes back as an open-URL. A redirect with this page's state (letter
// case ignored) and a code queues the code's exchange with the manager;
// any other redirect to that address fails the log-in as unauthorised. The
// page closes either way, so a code counts once.
//
// Threads: the message thread. Redirects that arrive on another thread are
// handed to it.
class SpotifyAuthView : public std::enable_shared_from_this<SpotifyAuthView>
{
public:
    // The load error of a device without a connection.
    static constexpr int kNotConnectedToInternet = -1009;

    static const juce::StringArray& scopes();

    // Opens a new page and starts its log-in.
    static std::shared_ptr<SpotifyAuthView> showWithInView();
    // The pages open now (at most one unless a caller opened more).
    static std::vector<std::shared_ptr<SpotifyAuthView>> openViews();

    ~SpotifyAuthView();

    const juce::String& getState() const noexcept { return uuid; }
    const juce::String& getPageUrl() const noexcept { return pageUrl; }

    // A navigation of the page; the redirect to the application is handled
    // (above). Always lets the navigation go on.
    bool shouldStartLoad (const juce::String& url);
    // Only kNotConnectedToInternet fails the log-in (noConnection).
    void didFailLoadWithError (int errorCode);
    // The user gave up: the log-in fails as unauthorised.
    void onCancel();
    // Closes the page (no more redirects are taken) and calls `completion`.
    void dismissWithCompletion (const std::function<void()>& completion = {});

    // The authorisation code and state of a redirect address, as the page
    // reads them: the query after the last "?", split at its last "&", each
    // value taken from the part that begins with its name.
    struct Redirect
    {
        juce::String code, state;
    };
    static Redirect readRedirect (const juce::String& url);

    // A version-4 UUID from the system's random source: 32 lower-case hex
    // digits, no separators.
    static juce::String makeUuid();

private:
    SpotifyAuthView() = default;
    void startLogIn();

    juce::String uuid;
    juce::String pageUrl;
    int openUrlHandle = 0;
    bool dismissed = false;
};

// Closes every open log-in page (message thread).
void dismissLogInViews();

} // namespace spotify
