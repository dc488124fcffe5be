#pragma once

#include "SpotifyHttp.h"
#include "SpotifyModels.h"

#include "Source/Platform/Foundation/SecretStore.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>

namespace spotify
{

// Logs one user in to Spotify with the OAuth 2 authorisation-code flow,
// accepts only an account whose product is "premium", keeps the user's token
// and profile in memory and in two files ("token.json" and "user.json", both
// 0600 in a 0700 folder, written atomically through the secret store) and
// refreshes the access token.
//
// Work arrives as requests in a locked queue that the manager's thread
// ("SpotifyAuthManager") serves one at a time; results go back to the message
// thread as SpotifyAuthResponse messages, which reach the listeners or open
// the log-in page (SpotifyAuthView). The caller sets the configuration and
// the storage folder before the first request and starts the thread.
//
// Secrets never reach a log line or a URL: the Basic credential and the
// tokens travel only in Authorization headers and form bodies, and the trace
// lines go through LogSink::redact.
//
// Threads: queueRequest, refreshAccessToken, getCurrentUser and the token
// and user helpers may be called from any thread except the audio thread;
// listeners, failLogIn and the destructor belong to the message thread.
// Locks: refreshLock (a whole refresh, with its request) before dataLock
// (copies of token and user and the file operations, never across a
// request); the queue lock guards only the queue.
class SpotifyAuthManager : public juce::DeletedAtShutdown, public juce::MessageListener, public juce::Thread
{
public:
    struct Config
    {
        juce::String clientId;
        // Base-64 of "client id:client secret", as the accounts service
        // takes it in the Basic header.
        juce::String basicCredential;
        juce::String redirectUri { "sorrelamp-callback://" };
        juce::String accountsBaseUrl; // scheme and host, no path
        juce::String apiBaseUrl;      // ends in "/v1"

        juce::String authoriseUrl() const { return accountsBaseUrl + "/authorize"; }
        juce::String tokenUrl() const { return accountsBaseUrl + "/api/token"; }
    };

    static constexpr const char* kTokenFileName = "token.json";
    static constexpr const char* kUserFileName = "user.json";

    struct SpotifyAuthRequest
    {
        enum Type
        {
            Refresh = 1,
            LogIn = 2,
            ExchangeCode = 3,
            LogOut = 4
        };

        virtual ~SpotifyAuthRequest() = default;
        bool operator== (const SpotifyAuthRequest& other) const { return type == other.type && text == other.text; }

        int type = 0;
        juce::String text; // the authorisation code of ExchangeCode
    };

    struct SpotifyAuthResponse : public juce::Message
    {
        enum Type
        {
            RefreshSucceeded = 1,
            RefreshFailed = 2,
            ShowLogInView = 3,
            LogInSucceeded = 4,
            LogInFailed = 5,
            LoggedOut = 6
        };

        SpotifyAuthResponse (int typeIn, http::Error errorIn) : type (typeIn), error (std::move (errorIn)) {}

        int type = 0;
        http::Error error;
    };

    // Told on the message thread; a default error means success.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void spotifyAuthRefreshFinished (const http::Error& error) = 0;
        virtual void spotifyAuthLogInFinished (const http::Error& error) = 0;
        virtual void spotifyAuthLoggedOut() = 0;
    };

    // Use getInstance(); the constructor does not start the thread.
    SpotifyAuthManager();
    ~SpotifyAuthManager() override;

    JUCE_DECLARE_SINGLETON (SpotifyAuthManager, false)

    void setConfig (const Config& config);
    Config getConfig() const;
    // The folder of both files; made private (0700) on the first write.
    void setStorageFolder (const juce::File& folder);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Appends the request unless an equal one is queued (the one being
    // served counts), then wakes the thread.
    void queueRequest (int type, const juce::String& text = {});
    // Queues a log-in and marks it pending until its result is delivered.
    void logIn();
    bool isLogInPending() const noexcept { return logInPending.load (std::memory_order_acquire) != 0; }

    // Message thread: closes every log-in page and posts LogInFailed.
    void failLogIn (const http::Error& error);
    // Posts a response to the message thread (any thread).
    void postResponse (int type, const http::Error& error = {});

    // Refreshes the access token with the stored refresh token. A refresh
    // already running elsewhere is waited for and counts as success.
    http::Error refreshAccessToken();

    void loadToken();
    void loadUser();
    void saveToken();
    void saveUser();
    void clearToken();
    void clearUser();

    model::Token getToken() const;
    model::UserPrivate getUser() const;

    void handleMessage (const juce::Message& message) override;
    void run() override;

private:
    void serve (int type, const juce::String& text);
    void serveLogIn();
    void serveExchangeCode (const juce::String& code);
    http::Request tokenRequest (const juce::String& body) const;
    platform::SecretStore secrets() const;

    juce::WaitableEvent requestEvent;
    // Non-zero from a log-in request until its result is delivered; release
    // on set, acquire on read, so a reader also sees the request queued.
    std::atomic<int> logInPending { 0 };
    juce::File storageFolder;
    Config config;
    juce::CriticalSection refreshLock;
    juce::CriticalSection dataLock;
    model::Token token;
    model::UserPrivate user;
    juce::Array<Listener*> listeners;
    juce::CriticalSection requestLock;
    std::deque<SpotifyAuthRequest> requests;
};

// The profile of the logged-in user (GET web API "/me/" with the manager's
// access token). With retries left, a 401 refreshes the token and, when that
// succeeds, asks once more.
http::Result<model::UserPrivate> getCurrentUser (int retries);

// Writes a trace line of the client, with every credential masked.
void trace (const juce::String& line);

} // namespace spotify
