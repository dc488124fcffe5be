#pragma once

#include "BeatportClient.h"
#include "BeatportModels.h"

#include "Source/streaming/StreamingService.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace platform
{
class UserDefaults;
class WebLogin;
} // namespace platform

namespace streaming
{

class StreamingProgressInterface;

// The Beatport service (the registry's service 1): owns the partner client
// inside its wrapper, turns partner events into the streaming listeners'
// callbacks and log-in pages, answers the list operations with synchronous
// catalogue queries, and hands track fetching to the download manager.
//
// Threads: the list operations block their caller (never the message or
// audio thread) within the web API's bound; partner events arrive on the
// client's HTTP workers (with its lock held) or on the caller of start_login
// and logout; log-in pages are opened asynchronously on the message thread,
// so no partner thread ever waits for it. reportPlayPosition runs on the
// audio thread and neither locks nor allocates.
class BeatportService : public StreamingService, public beatport::BeatportClient::Listener
{
public:
    static constexpr const char* kTrackPathMarker = "/v4/catalog/tracks/";
    static constexpr const char* kLoggedInKey = "loggedIn";

    struct Setup
    {
        beatport::PartnerConfig config;      // the partner client's settings
        juce::File dataFolder;               // its ".beatport" folder; the documents folder's by default
        platform::WebLogin* login = nullptr; // where log-in pages open; none without
        platform::UserDefaults* defaults = nullptr; // the standard defaults when null
        juce::String clientId = "Bp0aSorrelLampClient7x2Q9wKe4Tz1Mn8Rv5Yc";
        juce::String redirectUri = "ovyp-x6twa3mk://beatport.sorrel-lamp.app";
        juce::String artworkBase = "https://geo-media.beatport.com/image_size";
    };

    explicit BeatportService (Setup setup);
    ~BeatportService() override;

    // The registry's Beatport service, or null.
    static BeatportService* registered();
    // The partner client of the registry's Beatport service, or null.
    static beatport::client* partnerClient();

    beatport::BeatportClient* getClient() const noexcept { return wrapper.get(); }

    void initialise() override;
    void shutdown() override;
    juce::String getServiceName() const override { return "beatport"; }
    bool isServiceTrack (const juce::String& location) const override;
    bool isServiceImageUrl (const juce::String& url) const override;

    void requestLogIn (bool openWindow) override;
    void logout() override;
    bool isLoggedIn() const override;
    bool isLoginWaiting() const override;
    void logIn (const char* codeUtf8) override;
    bool isProbablyLoggedIn() override;
    AccountInfo getAccountInfo (bool refresh) override;

    // Lists: `offset` is the 1-based page number, `limit` the page size; the
    // result code is 0, -1 before initialise, or the partner client's query
    // status (a failed page empties the list).
    TrackResult getTrack (const juce::String& location) override;
    TrackListResult getTracks (int page, int count) override;
    TrackListResult getPlaylistTracks (const juce::String& playlistId, int page, int count) override;
    TrackListResult getGenreTracks (const juce::StringArray& filters, int page, int count) override;
    TrackListResult searchTracks (const juce::String& query, int page, int count) override;
    PlaylistListResult getPlaylists (int page, int count) override;
    GenreListResult getGenres (int page, int count) override;

    // "page=P&per_page=C"; empty when either is negative.
    static juce::String pagingParameters (int page, int count);
    static Track convertTrack (const beatport::Model::Track& model);

    // A deck's elapsed time of a Beatport track, every audio block: passed to
    // the partner client's play analytics with the handle of the reader the
    // download worker opened for the track (nothing while it has none).
    void reportPlayPosition (const juce::String& location, int elapsedMs) noexcept override;

    bool isNeedDownload (const juce::String& location, int deck) override;
    void cancelDownload (int deck) override;
    // A deck's fetch: `reply` (owned from now on) is posted to `replyTo`
    // once the track can be played; progress goes to `progress`.
    void requestDownload (const juce::String& location, int deck, juce::MessageListener* replyTo,
                          juce::Message* reply, StreamingProgressInterface* progress) override;

    // The partner callback; `user` is the wrapper.
    static void onPartnerEvent (beatport::client* client, void* user, beatport::partnerEvent event, const char* text);

    // BeatportClient::Listener: to the streaming listeners.
    void loggedIn (bool success) override;
    void error (const char* text) override;
    void loggedOut() override;
    void stopPlayback (const char* text) override;

private:
    TrackListResult fetchTracks (const juce::String& parameters, int count);
    beatport::client* partner() const;
    void tellWrapper (const std::function<void (beatport::BeatportClient::Listener&)>& call);
    void rememberLogIn (bool loggedInNow);
    // Shows the log-in page (when the window flag is set) or the log-out
    // page (unless a log-in page is waiting for its redirect).
    void showPage (const juce::String& url, bool logInPage);
    platform::UserDefaults& defaults() const;

    Setup setup;
    std::unique_ptr<beatport::BeatportClient> wrapper;
    // The wrapper's client for the audio thread's play reports: set once it
    // exists, cleared before it goes; the destructor then waits for the
    // reports under way (sequentially consistent with the pointer: either a
    // report sees it cleared, or the destructor sees the report counted).
    std::atomic<beatport::client*> reportingClient { nullptr };
    std::atomic<int> reportsUnderWay { 0 };
};

} // namespace streaming
