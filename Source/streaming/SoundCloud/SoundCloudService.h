#pragma once

#include "SoundCloudAuth.h"
#include "SoundCloudClient.h"
#include "SoundCloudPlay.h"
#include "SoundCloudWebApi.h"
#include "Source/streaming/StreamingService.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace platform
{
class SecretStore;
class WebLogin;
} // namespace platform

namespace streaming
{

class StreamingProgressInterface;

// The SoundCloud service: OAuth log-in in the desktop browser, the account
// and its streaming entitlement, the paged lists of the service's API and the
// play beacons of the decks' SoundCloud tracks.
//
// Log-in states: LoggedOut → (requestLogIn without stored credentials)
// Waiting → (logIn with the redirect's code) LoggedIn; stored credentials are
// validated by requestLogIn without a page. A list request answered with 401
// forgets the credentials and, when the service was logged in, tells the
// listeners didLogout.
//
// Threads: the list operations, getAccountInfo (with refresh), requestLogIn
// and logIn block their caller for their requests (never the audio thread);
// the state is atomic; listeners are told on the calling thread.
class SoundCloudService : public StreamingService
{
public:
    enum LoginState : int
    {
        LoggedOut = 0,
        Waiting = 1,
        LoggedIn = 2
    };

    struct Setup
    {
        soundcloud::SoundCloudAuth::Config config;
        const platform::SecretStore* secrets = nullptr; // where the credentials are kept
        platform::WebLogin* login = nullptr;            // the log-in page; null opens none
        soundcloud::SoundCloudAuth::Clock clock = soundcloud::SoundCloudAuth::wallClockMs;
    };

    explicit SoundCloudService (Setup setup);
    ~SoundCloudService() override;

    void initialise() override;
    void shutdown() override;
    juce::String getServiceName() const override { return "SoundCloud"; }
    bool isServiceTrack (const juce::String& location) const override;

    void requestLogIn (bool openWindow) override;
    void logout() override;
    bool refreshAccessToken() override;
    bool isLoggedIn() const override { return state.load (std::memory_order_acquire) == LoggedIn; }
    bool isLoginWaiting() const override { return state.load (std::memory_order_acquire) == Waiting; }
    void logIn (const char* codeUtf8) override;
    bool isProbablyLoggedIn() override;
    juce::String getLogInCheckFailure() const override;
    AccountInfo getAccountInfo (bool refresh) override;

    TrackResult getTrack (const juce::String& location) override;
    TrackListResult getRelatedTracks (const juce::String& location, int offset, int limit) override;
    TrackListResult getTracks (int offset, int limit) override;
    TrackListResult getPlaylistTracks (const juce::String& playlistId, int offset, int limit) override;
    TrackListResult getUploadedTracks (int offset, int limit) override;
    TrackListResult getLikedTracks (int offset, int limit) override;
    TrackListResult getGenreTracks (const juce::StringArray& genres, int offset, int limit) override;
    TrackListResult getTrendingTracks (const juce::String& kind, const juce::StringArray& genres, int offset,
                                       int limit) override;
    PlaylistListResult getPlaylists (int offset, int limit) override;
    TrackListResult searchTracks (const juce::String& query, int offset, int limit) override;
    GenreListResult getGenres (int offset, int limit) override;

    void notifyPlay (const juce::String& location, int ms) override;
    void notifyPause (const juce::String& location, int ms) override;
    void notifyStop (const juce::String& location, int ms) override;

    // Track fetching for the decks, through the download manager.
    bool isNeedDownload (const juce::String& location, int deck) override;
    void cancelDownload (int deck) override;
    // Posts `completion` (owned from now on) to `target` once the deck can
    // load the track; progress goes to `sink` (held weakly). Returns at once.
    void requestDownload (const juce::String& location, int deck, juce::MessageListener* target,
                          juce::Message* completion, StreamingProgressInterface* sink) override;

    // The text shown for a genre name of getGenres (the name itself when the
    // table has none).
    static juce::String genreDisplayName (const juce::String& name);

    const juce::String& getRedirectUri() const noexcept { return setup.config.redirectUri; }
    soundcloud::SoundCloudAuth* getAuth() const noexcept { return auth.get(); }
    soundcloud::SoundCloudPlay* getPlayReporter() const noexcept { return playReporter.get(); }
    soundcloud::SoundCloudClient* getClient() const noexcept { return client.get(); }

    // An answer of 401 forgets the credentials and logs out (telling the
    // listeners didLogout when the service was logged in); any other code
    // changes nothing.
    void endLogInAfter401 (juce::int64 resultCode);

private:
    // True when the account request succeeded; on failure forgets the
    // credentials when it was answered 401.
    bool checkAccount();
    TrackListResult readTracks (const juce::URL& url, const juce::String& key);
    juce::URL partner (const juce::String& path) const;
    juce::String userLocation() const;

    const Setup setup;
    std::unique_ptr<soundcloud::SoundCloudAuth> auth;
    std::unique_ptr<soundcloud::SoundCloudWebApi> webApi;
    std::unique_ptr<soundcloud::SoundCloudPlay> playReporter;
    std::unique_ptr<soundcloud::SoundCloudClient> client;
    // Written by the log-in and list operations on their threads, read from
    // any thread; acquire/release so a reader sees the state with the
    // credentials it was set after.
    std::atomic<int> state { LoggedOut };
    // What the last check of the stored log-in failed on (see
    // getLogInCheckFailure); written by the checking thread, read by any.
    mutable std::mutex checkFailureLock;
    juce::String checkFailure;
    // Whether the registry's service has registered its shut-down for the
    // framework's (message thread, by initialise).
    bool shutDownAtExit = false;
};

} // namespace streaming
