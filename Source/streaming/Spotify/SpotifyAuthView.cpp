/*
 * Runs the browser part of a Spotify log-in. showWithInView() puts a page in the shared list of
 * open pages, then startLogIn() registers an open-URL handler and opens the authorise address. A
 * redirect reaches shouldStartLoad(), which checks the state, hands the code to SpotifyAuthManager
 * or reports a failure, and dismisses the page. The list owns the open pages; the URL handler
 * holds a weak pointer, so a closed page can go away while a redirect is still on its way.
 */
#include "SpotifyAuthView.h"

#include "SpotifyAuthManager.h"

#include "Source/Platform/App/OpenUrlRegistry.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/WebLogin/WebLogin.h"

namespace spotify
{

namespace
{
// Message thread only.
std::vector<std::shared_ptr<SpotifyAuthView>>& views()
{
    static std::vector<std::shared_ptr<SpotifyAuthView>> open;
    return open;
}

http::Error failure (bool unauthorised, bool noConnection)
{
    http::Error error;
    error.unauthorised = unauthorised;
    error.noConnection = noConnection;
    return error;
}

// Each name carries its "=", and the order of the parts does not matter: with "state=1f" and
// "code=ab", asking for "code=" skips the first and gives "ab". A missing name gives an empty
// string.
juce::String valueOf (const juce::String& first, const juce::String& second, const juce::String& name)
{
    if (first.startsWithIgnoreCase (name))
        return first.fromLastOccurrenceOf (name, false, true);
    if (second.startsWithIgnoreCase (name))
        return second.fromLastOccurrenceOf (name, false, true);
    return {};
}
} // namespace

const juce::StringArray& SpotifyAuthView::scopes()
{
    static const juce::StringArray list { "playlist-read-private", "playlist-read-collaborative", "playlist-modify-public",
                                          "playlist-modify-private", "streaming", "user-follow-modify", "user-follow-read",
                                          "user-library-read", "user-library-modify", "user-read-private" };
    return list;
}

juce::String SpotifyAuthView::makeUuid()
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (platform::WebLogin::makeState());
    auto* data = static_cast<unsigned char*> (bytes.getData());
    // The upper bits are fixed and the random lower ones stay: 0xa7 becomes 0x47 here, and 0xff
    // becomes 0xbf in byte 8.
    data[6] = (unsigned char) ((data[6] & 0x0f) | 0x40); // version 4
    data[8] = (unsigned char) ((data[8] & 0x3f) | 0x80); // RFC 4122 variant
    return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0).toLowerCase();
}

// For a query of "error=access_denied&state=1f" the code comes back empty and the state is "1f".
// Without an "&" both halves are the whole query.
SpotifyAuthView::Redirect SpotifyAuthView::readRedirect (const juce::String& url)
{
    const auto query = url.containsChar ('?') ? url.fromLastOccurrenceOf ("?", false, true) : url;
    const bool split = query.containsChar ('&');
    const auto first = split ? query.upToLastOccurrenceOf ("&", false, true) : query;
    const auto second = split ? query.fromLastOccurrenceOf ("&", false, true) : query;
    return { valueOf (first, second, "code="), valueOf (first, second, "state=") };
}

std::shared_ptr<SpotifyAuthView> SpotifyAuthView::showWithInView()
{
    std::shared_ptr<SpotifyAuthView> view (new SpotifyAuthView());
    // Listed before it starts: if the browser cannot be opened, startLogIn fails at once through
    // dismissLogInViews, which finds the pages by this list.
    views().push_back (view);
    view->startLogIn();
    return view;
}

std::vector<std::shared_ptr<SpotifyAuthView>> SpotifyAuthView::openViews()
{
    return views();
}

SpotifyAuthView::~SpotifyAuthView()
{
    if (openUrlHandle != 0)
        platform::OpenUrlRegistry::shared().remove (openUrlHandle);
}

void SpotifyAuthView::startLogIn()
{
    const auto config = SpotifyAuthManager::getInstance()->getConfig();
    uuid = makeUuid();
    pageUrl = config.authoriseUrl() + "?client_id=" + config.clientId + "&response_type=code" + "&redirect_uri="
              + config.redirectUri + "&state=" + uuid + "&scope=" + scopes().joinIntoString ("%20") + "&show_dialog=true";

    const std::weak_ptr<SpotifyAuthView> weak = shared_from_this();
    const auto redirectUri = config.redirectUri;
    // Registered before the page is opened, so a quick redirect finds its handler.
    openUrlHandle = platform::OpenUrlRegistry::shared().add ([weak, redirectUri] (const juce::String& url)
    {
        if (! url.substring (0, redirectUri.length()).equalsIgnoreCase (redirectUri))
            return false;
        const auto deliver = [weak, url]
        {
            if (const auto view = weak.lock())
                view->shouldStartLoad (url);
        };
        if (platform::MainQueue::isMainThread())
            deliver();
        else
            platform::MainQueue::dispatchAsync (deliver);
        return true;
    });

    if (! platform::WebLogin::shared().openPage (pageUrl))
        didFailLoadWithError (kNotConnectedToInternet);
}

bool SpotifyAuthView::shouldStartLoad (const juce::String& url)
{
    const auto redirectUri = SpotifyAuthManager::getInstance()->getConfig().redirectUri;
    // A redirect queued for the message thread can arrive after another has closed the page; the
    // dismissed flag keeps it from counting.
    if (dismissed || ! url.substring (0, redirectUri.length()).equalsIgnoreCase (redirectUri))
        return true;

    const auto redirect = readRedirect (url);
    auto& manager = *SpotifyAuthManager::getInstance();
    // The state ties the redirect to this page's own request; one that belongs to an earlier page
    // does not match.
    if (! redirect.state.equalsIgnoreCase (uuid) || redirect.code.isEmpty())
        manager.postResponse (SpotifyAuthManager::SpotifyAuthResponse::LogInFailed, failure (true, false));
    else
        manager.queueRequest (SpotifyAuthManager::SpotifyAuthRequest::ExchangeCode, redirect.code);
    dismissWithCompletion();
    return true;
}

void SpotifyAuthView::didFailLoadWithError (int errorCode)
{
    if (errorCode == kNotConnectedToInternet)
        SpotifyAuthManager::getInstance()->failLogIn (failure (false, true));
}

void SpotifyAuthView::onCancel()
{
    SpotifyAuthManager::getInstance()->failLogIn (failure (true, false));
}

void SpotifyAuthView::dismissWithCompletion (const std::function<void()>& completion)
{
    // Erasing the page from the list may drop its last owner; this pointer keeps the object alive
    // until the completion has run.
    const auto keepAlive = shared_from_this();
    if (! dismissed)
    {
        dismissed = true;
        if (openUrlHandle != 0)
            platform::OpenUrlRegistry::shared().remove (std::exchange (openUrlHandle, 0));
        platform::WebLogin::shared().close();
        auto& open = views();
        open.erase (std::remove (open.begin(), open.end(), keepAlive), open.end());
    }
    if (completion)
        completion();
}

void dismissLogInViews()
{
    // The loop runs over the copy that openViews() returns, because dismissing a page erases it
    // from the list itself.
    for (const auto& view : SpotifyAuthView::openViews())
        view->dismissWithCompletion();
}

} // namespace spotify
