/*
 * Serves Spotify log-in, refresh and log-out requests on one background thread. A caller queues a
 * request, run() hands the front one to serve(), and the outcome is posted as a message that
 * handleMessage() turns into listener calls or a log-in page. A log-in tries the stored refresh
 * token first and falls back to the page, whose redirect comes back as an ExchangeCode request.
 * Token and user are shared under dataLock, which is released before a network request starts.
 */
#include "SpotifyAuthManager.h"

#include "SpotifyAuthView.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Url/UrlSession.h"

namespace spotify
{

JUCE_IMPLEMENT_SINGLETON (SpotifyAuthManager)

void trace (const juce::String& line)
{
    vqxfrm::LogSink::write (vqxfrm::LogSink::redact (("Spotify: " + line).toStdString()));
}

namespace
{
// Builds an error that comes from no response. statusCode keeps its default of 200, so an argument
// has to be set for isOk() to turn false: errorWith (false, false, 1) fails through its code
// alone.
http::Error errorWith (bool unauthorised, bool noConnection, int code = 0)
{
    http::Error error;
    error.unauthorised = unauthorised;
    error.noConnection = noConnection;
    error.code = code;
    return error;
}

void traceExchange (const http::Request& request, const http::Response& response)
{
    // Answers that worked carry tokens or the user's profile: only their
    // size is traced. Error bodies are traced redacted.
    const auto status = response.connected ? response.statusCode : -1;
    // toString (false) leaves the query parameters out of the line. Without a connection the
    // status is -1, which takes the size branch and gives "-> -1 0 bytes".
    trace (request.url.toString (false) + " -> " + juce::String (status) + " "
           + (status >= 400 ? response.body.substring (0, 400) : juce::String (response.body.getNumBytesAsUTF8()) + " bytes"));
}
} // namespace

SpotifyAuthManager::SpotifyAuthManager() : juce::Thread ("SpotifyAuthManager") {}

// The thread waits on requestEvent without a timeout, so the exit flag alone would not wake it.
// The first signal may be used up before the flag is set; the one after the flag ends the wait.
// The queue is emptied before the stop so that waiting requests are not started, and again for any
// that came in meanwhile. A running request gets up to 30 seconds before JUCE ends the thread by
// force.
SpotifyAuthManager::~SpotifyAuthManager()
{
    dismissLogInViews();
    listeners.clear();
    {
        const juce::ScopedLock guard (requestLock);
        requests.clear();
    }
    requestEvent.signal();
    signalThreadShouldExit();
    requestEvent.signal();
    stopThread (30000);
    {
        const juce::ScopedLock guard (requestLock);
        requests.clear();
    }
    clearSingletonInstance();
}

void SpotifyAuthManager::setConfig (const Config& newConfig)
{
    const juce::ScopedLock guard (dataLock);
    config = newConfig;
}

SpotifyAuthManager::Config SpotifyAuthManager::getConfig() const
{
    const juce::ScopedLock guard (dataLock);
    return config;
}

void SpotifyAuthManager::setStorageFolder (const juce::File& folder)
{
    const juce::ScopedLock guard (dataLock);
    storageFolder = folder;
}

// Makes a store for the folder set at this moment. Callers already hold dataLock, which works
// because a juce::CriticalSection may be entered again by the thread that owns it.
platform::SecretStore SpotifyAuthManager::secrets() const
{
    const juce::ScopedLock guard (dataLock);
    return platform::SecretStore (storageFolder);
}

void SpotifyAuthManager::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void SpotifyAuthManager::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

// Equality covers type and text: a second LogIn is dropped while one is queued, but two
// ExchangeCode requests with different codes both stay.
void SpotifyAuthManager::queueRequest (int type, const juce::String& text)
{
    {
        const juce::ScopedLock guard (requestLock);
        SpotifyAuthRequest request;
        request.type = type;
        request.text = text;
        if (std::find (requests.begin(), requests.end(), request) == requests.end())
            requests.push_back (std::move (request));
    }
    requestEvent.signal();
}

void SpotifyAuthManager::logIn()
{
    // Set before the request is queued: in the other order the result could be delivered, and the
    // flag cleared, before it was set, and it would then stay set.
    logInPending.store (1, std::memory_order_release);
    queueRequest (SpotifyAuthRequest::LogIn);
}

void SpotifyAuthManager::failLogIn (const http::Error& error)
{
    dismissLogInViews();
    postResponse (SpotifyAuthResponse::LogInFailed, error);
}

void SpotifyAuthManager::postResponse (int type, const http::Error& error)
{
    postMessage (new SpotifyAuthResponse (type, error));
}

void SpotifyAuthManager::run()
{
    while (! threadShouldExit())
    {
        requestEvent.wait (-1);
        // The event holds one signal however many requests were queued, so the inner loop goes on
        // until the queue is empty.
        for (;;)
        {
            if (threadShouldExit())
                return;
            SpotifyAuthRequest first;
            {
                const juce::ScopedLock guard (requestLock);
                if (requests.empty())
                    break;
                // Copied and left at the front: requestLock is not held during the network work,
                // and queueRequest still finds the request as a duplicate until it is popped
                // below.
                first = requests.front();
            }
            serve (first.type, first.text);
            // The destructor may have emptied the queue while the request was served, hence the
            // second check.
            const juce::ScopedLock guard (requestLock);
            if (! requests.empty())
                requests.pop_front();
        }
        wait (10);
    }
}

void SpotifyAuthManager::serve (int type, const juce::String& text)
{
    switch (type)
    {
        case SpotifyAuthRequest::Refresh:
        {
            {
                const juce::ScopedLock guard (dataLock);
                loadToken();
                loadUser();
            }
            const auto error = refreshAccessToken();
            postResponse (error.isOk() ? SpotifyAuthResponse::RefreshSucceeded : SpotifyAuthResponse::RefreshFailed, error);
            break;
        }
        case SpotifyAuthRequest::LogIn:
            serveLogIn();
            break;
        case SpotifyAuthRequest::ExchangeCode:
            serveExchangeCode (text);
            break;
        case SpotifyAuthRequest::LogOut:
        {
            {
                const juce::ScopedLock guard (dataLock);
                clearToken();
                clearUser();
            }
            postResponse (SpotifyAuthResponse::LoggedOut);
            break;
        }
        default:
            break;
    }
}

// Ends in one of three ways: success when the stored refresh token still works, failure without a
// connection, or the log-in page. A refusal by the service, say status 400, goes straight to the
// page, since that answer already proves the service can be reached.
void SpotifyAuthManager::serveLogIn()
{
    {
        const juce::ScopedLock guard (dataLock);
        loadToken();
        loadUser();
    }
    const auto refreshed = refreshAccessToken();
    if (refreshed.isOk())
    {
        postResponse (SpotifyAuthResponse::LogInSucceeded);
        return;
    }
    if (refreshed.noConnection)
    {
        postResponse (SpotifyAuthResponse::LogInFailed, errorWith (false, true));
        return;
    }
    if (refreshed.unauthorised)
    {
        // No refresh token: show the page only when the service can be reached.
        const http::Response probe (http::Request (0, juce::URL (getConfig().accountsBaseUrl)));
        if (! probe.connected)
        {
            postResponse (SpotifyAuthResponse::LogInFailed, errorWith (false, true));
            return;
        }
    }
    postResponse (SpotifyAuthResponse::ShowLogInView);
}

http::Request SpotifyAuthManager::tokenRequest (const juce::String& body) const
{
    const auto current = getConfig();
    http::Request request (1, juce::URL (current.tokenUrl()).withPOSTData (body));
    request.headers = "Authorization: Basic " + current.basicCredential;
    return request;
}

// Trades the code for a token, then uses that token to fetch the profile and check the product.
// The token is already in memory and on disk by then, so each failing path clears token and user
// again, which also removes those of an earlier log-in.
void SpotifyAuthManager::serveExchangeCode (const juce::String& code)
{
    const auto body = platform::UrlSession::formEncode ({ { "grant_type", "authorization_code" },
                                                          { "redirect_uri", getConfig().redirectUri.toStdString() },
                                                          { "code", code.toStdString() } });
    const auto request = tokenRequest (body);
    const http::Response response (request);
    traceExchange (request, response);
    const http::Result<model::Token> exchanged (response);
    if (! exchanged.error.isOk())
    {
        {
            const juce::ScopedLock guard (dataLock);
            clearToken();
            clearUser();
        }
        postResponse (SpotifyAuthResponse::LogInFailed, exchanged.error);
        return;
    }
    {
        const juce::ScopedLock guard (dataLock);
        // Stored before the profile request, because getCurrentUser reads the access token from
        // the manager.
        token = exchanged.value;
        saveToken();
    }

    // dataLock is free here: on a 401 this call may refresh, which takes refreshLock, and that
    // lock has to come before dataLock.
    const auto profile = getCurrentUser (1);
    if (! profile.error.isOk())
    {
        {
            const juce::ScopedLock guard (dataLock);
            clearToken();
            clearUser();
        }
        postResponse (SpotifyAuthResponse::LogInFailed, profile.error);
        return;
    }
    if (profile.value.product.equalsIgnoreCase ("premium"))
    {
        {
            const juce::ScopedLock guard (dataLock);
            user = profile.value;
            saveUser();
        }
        postResponse (SpotifyAuthResponse::LogInSucceeded);
        return;
    }
    {
        const juce::ScopedLock guard (dataLock);
        clearToken();
        clearUser();
    }
    // Code 1 lets listeners tell a non-premium account from a refused or offline log-in.
    postResponse (SpotifyAuthResponse::LogInFailed, errorWith (false, false, 1));
}

http::Error SpotifyAuthManager::refreshAccessToken()
{
    if (! refreshLock.tryEnter())
    {
        // Another thread is refreshing: wait for it, and take its outcome as ours.
        const juce::ScopedLock waitForOther (refreshLock);
        return {};
    }
    struct ReleaseOnReturn
    {
        juce::CriticalSection& lock;
        ~ReleaseOnReturn() { lock.exit(); }
    } releaseOnReturn { refreshLock };

    juce::String refreshToken;
    {
        const juce::ScopedLock guard (dataLock);
        refreshToken = token.refresh_token;
    }
    // With nothing to refresh, no request is sent; serveLogIn reads this unauthorised flag as the
    // absence of a refresh token.
    if (refreshToken.isEmpty())
        return errorWith (true, false);

    const auto request = tokenRequest (platform::UrlSession::formEncode ({ { "grant_type", "refresh_token" },
                                                                            { "refresh_token", refreshToken.toStdString() } }));
    const http::Response response (request);
    traceExchange (request, response);
    const http::Result<model::Token> refreshed (response);
    if (! refreshed.error.isOk())
        return refreshed.error;

    const juce::ScopedLock guard (dataLock);
    // Just the access token is taken over; the refresh token in use stays. The record's JSON gets
    // the same value so the two agree, and is left alone when it holds no object.
    token.access_token = refreshed.value.access_token;
    if (auto* object = token.json.getDynamicObject())
        object->setProperty ("access_token", token.access_token);
    saveToken();
    return {};
}

void SpotifyAuthManager::loadToken()
{
    const juce::ScopedLock guard (dataLock);
    token.loadFromText (secrets().read (kTokenFileName));
}

void SpotifyAuthManager::loadUser()
{
    const juce::ScopedLock guard (dataLock);
    user.loadFromText (secrets().read (kUserFileName));
}

void SpotifyAuthManager::saveToken()
{
    const juce::ScopedLock guard (dataLock);
    secrets().write (kTokenFileName, token.toFileText().toStdString());
}

void SpotifyAuthManager::saveUser()
{
    const juce::ScopedLock guard (dataLock);
    secrets().write (kUserFileName, user.toFileText().toStdString());
}

void SpotifyAuthManager::clearToken()
{
    const juce::ScopedLock guard (dataLock);
    // Memory and file are cleared under one lock, so a load on another thread cannot bring the old
    // token back in between.
    token = model::Token();
    secrets().remove (kTokenFileName);
}

void SpotifyAuthManager::clearUser()
{
    const juce::ScopedLock guard (dataLock);
    user = model::UserPrivate();
    secrets().remove (kUserFileName);
}

model::Token SpotifyAuthManager::getToken() const
{
    const juce::ScopedLock guard (dataLock);
    return token;
}

model::UserPrivate SpotifyAuthManager::getUser() const
{
    const juce::ScopedLock guard (dataLock);
    return user;
}

void SpotifyAuthManager::handleMessage (const juce::Message& message)
{
    const auto* response = dynamic_cast<const SpotifyAuthResponse*> (&message);
    if (response == nullptr)
        return;

    // Listeners are called from the last added to the first; the index is
    // brought within the list before each call, so a listener may remove
    // itself or others.
    const auto eachListener = [this] (const std::function<void (Listener&)>& call)
    {
        for (int i = listeners.size(); --i >= 0;)
        {
            // With three listeners, if the one at index 2 removes itself and one other, i drops to
            // 1, is brought to 0, and the remaining listener is still called. With an emptied list
            // i becomes -1 and the loop ends.
            i = juce::jmin (i, listeners.size() - 1);
            if (i < 0)
                break;
            call (*listeners.getUnchecked (i));
        }
    };

    switch (response->type)
    {
        case SpotifyAuthResponse::RefreshSucceeded:
            eachListener ([] (Listener& l) { l.spotifyAuthRefreshFinished ({}); });
            break;
        case SpotifyAuthResponse::RefreshFailed:
            eachListener ([response] (Listener& l) { l.spotifyAuthRefreshFinished (response->error); });
            break;
        case SpotifyAuthResponse::ShowLogInView:
            // Earlier pages go first, so their handlers no longer wait for a redirect.
            // logInPending stays set, as the log-in now goes on in the browser.
            dismissLogInViews();
            SpotifyAuthView::showWithInView();
            break;
        case SpotifyAuthResponse::LogInSucceeded:
            // Cleared before the calls, so a listener may start a new log-in whose flag is not
            // wiped afterwards.
            logInPending.exchange (0, std::memory_order_acq_rel);
            eachListener ([] (Listener& l) { l.spotifyAuthLogInFinished ({}); });
            break;
        case SpotifyAuthResponse::LogInFailed:
            logInPending.exchange (0, std::memory_order_acq_rel);
            eachListener ([response] (Listener& l) { l.spotifyAuthLogInFinished (response->error); });
            break;
        case SpotifyAuthResponse::LoggedOut:
            eachListener ([] (Listener& l) { l.spotifyAuthLoggedOut(); });
            break;
        default:
            break;
    }
}

http::Result<model::UserPrivate> getCurrentUser (int retries)
{
    auto& manager = *SpotifyAuthManager::getInstance();
    http::Request request (0, juce::URL (manager.getConfig().apiBaseUrl + "/me/"));
    request.headers = "Authorization: Bearer " + manager.getToken().access_token;
    const http::Response response (request);
    traceExchange (request, response);
    http::Result<model::UserPrivate> result (response);
    // The second call passes 0, so there is at most one repeat, and it reads the refreshed token
    // from the manager. If the refresh fails, the caller gets the original 401.
    if (retries >= 1 && result.error.statusCode == 401 && manager.refreshAccessToken().isOk())
        return getCurrentUser (0);
    return result;
}

} // namespace spotify
