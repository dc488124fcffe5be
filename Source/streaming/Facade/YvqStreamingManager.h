#pragma once

#include "StreamingCallbackHandler.h"
#include "StreamingDataHolder.h"
#include "StreamingDelegate.h"
#include "YvqStreamingDelegate.h"

#include "Source/streaming/StreamingService.h"
#include "Source/streaming/SoundCloud/SoundCloudAuth.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace streaming
{

// The one object through which the screens use the streaming services
// (service id 0 SoundCloud, 1 Beatport): log-in state, and paged requests
// for tracks, suggestions, searches, genres and playlists that run on a
// serial queue per service and result kind, keep every page in the
// service's result cache and announce results and failures as named
// notifications ("StreamingNotification..."). Requests never return data:
// observers read the cache after the notification.
//
// A newer request of a kind cancels the older one of that kind: a cancelled
// request posts nothing, though a page it already cached stays.
//
// It also hears the services' log-in and fetch events (through one
// StreamingCallbackHandler per service, on the main thread) and turns them
// into notifications, and prepares streamed tracks for the decks: it starts
// and cancels a deck's fetch and relays its progress and the moment the deck
// can load to the deck screen's YvqStreamingDelegate.
//
// Threads: the screens call it on the main thread (the silent re-login at
// start-up may call the log-in operations from a background queue, which is
// why the log-in type and window flags are atomic). Request notifications
// are posted on the kind's queue thread; observers that touch the screen
// move to the main thread themselves. Log-in and event notifications, the
// delegate calls and the deck fetch table are main-thread only; the progress
// relays may be called on any thread and move there. The services must
// outlive the facade; its queues end (cancelled, the running request
// awaited) and its handlers leave the services before it does.
class YvqStreamingManager : public StreamingDelegate
{
public:
    static constexpr int kPageSize = 100;

    enum ServiceID
    {
        soundCloud = 0,
        beatport = 1
    };

    enum Kind
    {
        kindTrack = 0,
        kindTracks = 1,
        kindBpmSuggestions = 2,
        kindRelatedTracks = 3,
        kindSearch = 4,
        kindGenres = 5,
        kindGenreTracks = 6,
        kindPlaylists = 7,
        kindPlaylistTracks = 8
    };

    static constexpr const char* DidLogIn = "StreamingNotificationDidLogIn";
    static constexpr const char* DidLogInError = "StreamingNotificationDidLogInError";
    static constexpr const char* DidLoginCancel = "StreamingNotificationDidLoginCancel";
    static constexpr const char* DidLogOut = "StreamingNotificationDidLogOut";
    static constexpr const char* DidDownloadErrorOccured = "StreamingNotificationDidDownloadErrorOccured";
    static constexpr const char* DidUpdateTrack = "StreamingNotificationDidUpdateTrack";
    static constexpr const char* DidUpdateTrackList = "StreamingNotificationDidUpdateTrackList";
    static constexpr const char* DidUpdateSuggestionTrackList = "StreamingNotificationDidUpdateSuggestionTrackList";
    static constexpr const char* DidUpdateSearchTrackList = "StreamingNotificationDidUpdateSearchTrackList";
    static constexpr const char* DidUpdateGenreList = "StreamingNotificationDidUpdateGenreList";
    static constexpr const char* DidUpdateTracksListInGenre = "StreamingNotificationDidUpdateTracksListInGenre";
    static constexpr const char* DidUpdatePlayList = "StreamingNotificationDidUpdatePlayList";
    static constexpr const char* DidUpdateTracksListInPlaylist = "StreamingNotificationDidUpdateTracksListInPlaylist";

    static constexpr const char* KeyServiceID = "StreamingUserInfoKeyServiceID";
    static constexpr const char* KeyLogInType = "StreamingUserInfoKeyLogInType";
    static constexpr const char* KeyOpenWindow = "StreaminUserInfoKeyOpenWindow";
    static constexpr const char* KeyErrorString = "StreamingUserInfoKeyErrorString";
    static constexpr const char* KeyErrorCode = "StreamingUserInfoKeyErrorCode";
    static constexpr const char* KeyListID = "StreamingUserInfoKeyListID";

    // Free bytes of the file system that holds the documents folder.
    using FreeSpaceQuery = std::function<juce::int64()>;
    static constexpr juce::int64 kLeastFreeBytes = 209715200; // 200 MiB

    // The services may be null (a slot without a service). Each present one
    // gets the facade's event handler in its listener list (once).
    YvqStreamingManager (StreamingService* soundCloudService, StreamingService* beatportService,
                         platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter(),
                         FreeSpaceQuery freeSpace = documentsFreeSpace);
    ~YvqStreamingManager() override;

    // The process's facade over the registry's services, made on the first
    // call (once, thread-safe): SoundCloud's, then Beatport's service is
    // initialised before the facade takes their events.
    static YvqStreamingManager& sharedManager();
    // The shared facade, or null before the first sharedManager and after
    // releaseSharedManager; never makes one.
    static YvqStreamingManager* existingManager();
    // At shut-down, on the main thread: the shared facade goes (its requests
    // end, its handlers leave the services), then the Beatport and the
    // SoundCloud service are shut down, before the download side and the
    // framework's leak check.
    static void releaseSharedManager();

    YvqStreamingManager (const YvqStreamingManager&) = delete;
    YvqStreamingManager& operator= (const YvqStreamingManager&) = delete;

    // Id 1 gives the Beatport service, every other id SoundCloud's.
    StreamingService* getService (int serviceID) const;
    // The result cache of ids 0 and 1; null for others.
    StreamingDataHolder* getStreamHolder (int serviceID) const;

    // Log-in. The type (1 upload, 2 browse) and the window flag are kept per
    // service until a log-in completes.
    void login (int serviceID, int logInType, bool openLogInWindow);
    void logout (int serviceID);
    bool isLoggedIn (int serviceID) const;
    bool isLoginWaiting (int serviceID) const;
    bool isProbablyLoggedIn (int serviceID) const;
    bool canUseStreaming (int serviceID) const { return isLoggedIn (serviceID); }
    int getLogInType (int serviceID) const;
    bool getOpenLogIn (int serviceID) const;
    void updateLoginType (int serviceID, int logInType);
    void updateOpenLogIn (int serviceID, bool openLogIn);

    // Drops every cached list and more flag; the tracks by id stay.
    void memoryWarningReceived();
    void removePlaylistsCache (int serviceID);

    // Paged requests (queue a fetch and return at once), cached results (a
    // copy, or nothing) and more-pages queries.
    using List = StreamingData::List;

    void requestTrack (int serviceID, std::int64_t trackID);
    std::shared_ptr<const db::StreamTrack> getCachedTrack (int serviceID, std::int64_t trackID) const;

    void requestTracks (int serviceID);
    std::optional<List> getCachedTracks (int serviceID) const;
    bool hasMoreTracks (int serviceID) const;

    void searchTracks (int serviceID, int baseBpm);
    std::optional<List> getCachedSearchTracks (int serviceID, int baseBpm) const;
    bool hasMoreSuggestions (int serviceID, int baseBpm) const;

    void searchTracks (int serviceID, const juce::String& trackLocation);
    std::optional<List> getCachedSearchTracks (int serviceID, const juce::String& trackLocation) const;
    bool hasMoreSuggestions (int serviceID, const juce::String& trackLocation) const;

    void searchTracks (int serviceID, int target, std::int64_t listID, const juce::String& searchString);
    std::optional<List> getCachedSearchTracks (int serviceID, int target, std::int64_t listID, const juce::String& searchString) const;
    bool hasMoreSearchTracks (int serviceID, int target, std::int64_t listID, const juce::String& searchString) const;

    void requestGenres (int serviceID);
    std::optional<List> getCachedGenres (int serviceID) const;
    bool hasMoreGenres (int serviceID) const;

    void requestTracks (int serviceID, const db::StreamGenre& genre);
    std::optional<List> getCachedTracksInGenre (int serviceID, const db::StreamGenre& genre) const;
    bool hasMoreTracksInGenres (int serviceID, const db::StreamGenre& genre) const;

    void requestPlaylists (int serviceID);
    std::optional<List> getCachedPlaylists (int serviceID) const;
    bool hasMorePlaylists (int serviceID) const;

    void requestPlaylistTracks (int serviceID, std::int64_t playlistID);
    std::optional<List> getCachedTracksInPlaylist (int serviceID, std::int64_t playlistID) const;
    bool hasMoreTracksInPlaylists (int serviceID, std::int64_t playlistID) const;
    // The same, by a playlist's id or record.
    void requestTracks (int serviceID, std::int64_t playlistID) { requestPlaylistTracks (serviceID, playlistID); }
    void requestTracks (int serviceID, const db::StreamPlaylist& playlist) { requestPlaylistTracks (serviceID, playlist.playlistID); }
    std::optional<List> getCachedTracksInPlaylist (int serviceID, const db::StreamPlaylist& playlist) const
    {
        return getCachedTracksInPlaylist (serviceID, playlist.playlistID);
    }
    bool hasMoreTracksInPlaylists (int serviceID, const db::StreamPlaylist& playlist) const
    {
        return hasMoreTracksInPlaylists (serviceID, playlist.playlistID);
    }

    // Returns when the kind's queue of the service has run everything queued.
    void waitForRequests (int serviceID, int kind) const;

    // Paging: Beatport counts 1-based pages, SoundCloud items.
    static int getOffset (int serviceID, int count, int limit);
    // Whether the page just received was the last one: SoundCloud only on
    // an empty page, Beatport also on a short one.
    static bool isReadAllData (int serviceID, int count, int limit);
    static bool isSuccess (int serviceID, juce::int64 resultCode);

    // "bpm=low:high" around a base BPM x 100 (12800 gives 121:134).
    static juce::String bpmQuery (int baseBpm);
    static juce::String searchKey (int target, std::int64_t listID, const juce::String& searchString);
    // SoundCloud: the text; Beatport: "q=" + escaped text + "&type=tracks",
    // and "&genre_id=" + list id for a search inside a genre (target 1).
    static juce::String searchQuery (int serviceID, int target, std::int64_t listID, const juce::String& searchString);
    // The user's message for a failed request, or empty when none is shown.
    static juce::String errorString (int serviceID, juce::int64 errorCode);

    // The SoundCloud credentials the SoundCloud service keeps in the secret
    // store (service 0; other ids answer empty texts). They are handed to
    // the share screen and never written to a log.
    juce::String getAccessToken (int serviceID) const;
    juce::String getRefreshToken (int serviceID) const;
    // Beatport: always; SoundCloud: while the stored expiry lies ahead.
    bool isValidToken (int serviceID) const;
    juce::String getClientID (int serviceID) const;
    juce::String getClientSecret (int serviceID) const;
    // Takes the token reply of a refresh that the share screen made for
    // service 0 and keeps the new tokens in the secret store; false for
    // other ids or a reply without an access token. Any thread except the
    // audio thread (the credentials object takes its own lock).
    bool storeTokenReply (int serviceID, const juce::String& reply);

    // The services' events (main thread), as notifications: log-in, its
    // error (the flags stay) and cancel, log-out; the fetch errors of
    // SoundCloud (stream, playback limit, storage) and Beatport's device
    // limit as DidDownloadErrorOccured with the user's message. A completed
    // log-in resets the service's window flag (on) and log-in type (0).
    void didLogin (int serviceID) override;
    void didLoginCancel (int serviceID) override;
    void didLoginError (int serviceID) override;
    void didLogout (int serviceID) override;
    void didiStreamError (int serviceID) override;
    void didDownloadLimitError (int serviceID) override;
    void didDownloadStorageError (int serviceID) override;
    void didPlaybackCall (int serviceID) override;

    // Deck side (main thread). The deck screen's delegate, held unowned: its
    // owner clears it before it goes.
    void setDelegate (YvqStreamingDelegate* newDelegate) { delegate = newDelegate; }
    YvqStreamingDelegate* getDelegate() const { return delegate; }

    // Whether the track of `song` must still be fetched for the deck (false
    // without a service).
    bool isNeedDownload (int serviceID, const db::BrowseSongInfo& song, int playerNumber);
    // Starts fetching `song` for the deck: with less than kLeastFreeBytes
    // free, posts the storage message and changes nothing; otherwise ends
    // the deck's running fetch in the service, starts the new one (its
    // completion and progress go to the load listener) and notes it as the
    // deck's fetch.
    void requestDownlaod (int serviceID, std::shared_ptr<const db::BrowseSongInfo> song, int playerNumber, bool playFlag);
    // The deck is given `song` (null: nothing): the deck's noted fetch is
    // cancelled in its service and forgotten unless it is the same track
    // (audio type and unique id; null counts as 0 and 0).
    void cancelDownloadIfNeed (const std::shared_ptr<const db::BrowseSongInfo>& song, int playerNumber);
    // From the load listener: the delegate loads the track, unless the
    // deck's fetch was cancelled meanwhile.
    void loadStreamingFile (int playerNumber, const std::shared_ptr<const db::BrowseSongInfo>& song, bool playFlag);
    // The fetch noted for each deck.
    const std::map<int, db::DownloadObject>& getDownloadData() const { return downloadData; }

    // Progress relays, from any thread: the delegate hears them on the main
    // thread. A progress message is dropped.
    void showProgress (int playerNumber);
    void hideProgress (int playerNumber);
    void progressValue (int playerNumber, double value);
    void progressMessage (int playerNumber, const juce::String& message);
    // Runs `work` at once on the main thread, otherwise queues it there.
    static void callbackOnMainThread (std::function<void()> work);
    // Whether the location belongs to service 0 or 1.
    bool isValidPath (int serviceID, const juce::String& location) const;
    // A failed Beatport fetch (status 2 to 11, any other reads as a network
    // failure): posts DidDownloadErrorOccured with the user's message on the
    // main thread. Called on the fetching threads.
    void errorStatus (int playerNumber, int status);
    static juce::String errorStringForBeatportPlay (int status);

    // Whether the documents folder has less than kLeastFreeBytes free.
    bool isLackOfMemory() const;
    static juce::int64 documentsFreeSpace();

private:
    struct Page
    {
        juce::int64 resultCode = 0;
        List items;
        std::vector<std::shared_ptr<const db::StreamTrack>> tracks;
    };
    using Fetch = std::function<Page (StreamingService&, int offset)>;

    void request (int serviceID, int kind, const juce::String& key, const juce::String& notification,
                  const juce::NamedValueSet& successInfo, Fetch fetch);
    std::optional<List> cachedList (int serviceID, int kind, const juce::String& key) const;
    bool hasMore (int serviceID, int kind, const juce::String& key) const;
    void post (const juce::String& name, const juce::NamedValueSet& userInfo) const;
    static juce::NamedValueSet createUserInfo (int serviceID);
    static juce::NamedValueSet createUserInfo (int serviceID, juce::int64 errorCode);
    static juce::NamedValueSet createUserInfo (int serviceID, std::int64_t listID);
    static Page trackPage (int serviceID, const TrackListResult& result);
    // A page of genres or playlists as the screens' records.
    template <typename Record, typename Natives>
    static Page recordPage (int serviceID, juce::int64 resultCode, const Natives& natives)
    {
        Page page;
        page.resultCode = resultCode;
        for (const auto& native : natives)
            page.items.push_back (db::makeBrowserItem (Record::fromNative (native, serviceID)));
        return page;
    }
    const soundcloud::SoundCloudAuth* soundCloudCredentials (int serviceID) const;
    // DidDownloadErrorOccured with the text of `messageKey` (main thread).
    void postDownloadError (int serviceID, const char* messageKey) const;
    // Calls the delegate on the main thread while this facade lives.
    void toDelegate (std::function<void (YvqStreamingDelegate&)> call);
    static juce::String genreKey (const db::StreamGenre& genre) { return genre.name; }

    StreamingService* const soundCloudService;
    StreamingService* const beatportService;
    platform::NotificationCenter& centre;
    const FreeSpaceQuery freeSpace;

    // Written by a log-in request (possibly off the main thread), read and
    // reset by the event handlers on the main thread: relaxed is enough, each
    // value stands alone.
    std::atomic<int> scLoginType { 0 }, bpLoginType { 0 };
    std::atomic<bool> openScLoginWindow { true }, openBpLoginWindow { true };

    // The services' events reach this facade through its handlers and the
    // shared target, which the destructor detaches first.
    std::shared_ptr<StreamingCallbackHandler::Target> eventTarget;
    std::unique_ptr<StreamingCallbackHandler> handlers[2];

    // Main thread only.
    YvqStreamingDelegate* delegate = nullptr;
    std::map<int, db::DownloadObject> downloadData;

    // Last, so their queues end before anything a request uses.
    std::unique_ptr<StreamingDataHolder> streamData[2];
};

} // namespace streaming
