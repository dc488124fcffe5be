#include "SoundCloudService.h"

#include "SoundCloudCompressDataManager.h"
#include "SoundCloudDownloadManager.h"
#include "SoundCloudReaders.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/WebLogin/WebLogin.h"

#include <map>

namespace streaming
{

namespace
{
Track toTrack (const soundcloud::Track& in)
{
    Track out;
    out.id = in.id;
    out.artist = in.user.username;
    out.explicitText = in.isExplicit;
    out.artworkUrl = in.artworkUrl;
    out.url = in.urn;
    out.durationMs = in.duration;
    out.title = in.title;
    return out;
}

Playlist toPlaylist (const soundcloud::Playlist& in)
{
    Playlist out;
    out.id = in.id;
    out.trackCount = in.trackCount;
    out.artworkUrl = in.artworkUrl;
    out.durationMs = in.duration;
    out.name = in.title;
    return out;
}

juce::URL withPaging (juce::URL url, const juce::String& clientId, int offset, int limit)
{
    return url.withParameter ("client_id", clientId)
        .withParameter ("limit", juce::String (limit))
        .withParameter ("offset", juce::String (offset));
}

bool isSuccess (int status)
{
    return status >= 200 && status <= 299;
}
} // namespace

SoundCloudService::SoundCloudService (Setup setupIn) : setup (std::move (setupIn)) {}

SoundCloudService::~SoundCloudService()
{
    shutdown();
}

void SoundCloudService::initialise()
{
    playReporter.reset();
    webApi.reset();
    auth = std::make_unique<soundcloud::SoundCloudAuth> (setup.config, setup.secrets, setup.clock);
    webApi = std::make_unique<soundcloud::SoundCloudWebApi> (auth.get());
    playReporter = std::make_unique<soundcloud::SoundCloudPlay> (auth.get(), setup.clock);
    client.reset();
    client = std::make_unique<soundcloud::SoundCloudClient> (this);

    // The registry's service also drives the downloads of the decks' tracks.
    if (StreamingManager::exists()
        && StreamingManager::getInstance().getService (StreamingManager::soundCloudService) == this)
    {
        soundcloud::SoundCloudCompressDataManager::getInstance().setExpiryHandler ([this] (const juce::String& key) {
            if (auto* reporter = getPlayReporter())
                reporter->removeMediaInfo (key);
        });
        // The registry keeps its service until the program's static objects
        // go, after the framework's leak check. Made before the download
        // side, this is deleted after it at the framework's shut-down: the
        // downloads end first, then the service's workers.
        if (! shutDownAtExit)
        {
            struct ShutDownAtExit : juce::DeletedAtShutdown
            {
                explicit ShutDownAtExit (SoundCloudService& s) : service (s) {}
                ~ShutDownAtExit() override { service.shutdown(); }
                SoundCloudService& service;
            };
            new ShutDownAtExit (*this);
            shutDownAtExit = true;
        }
        soundcloud::SoundCloudDownloadManager::getInstance();
    }
}

void SoundCloudService::shutdown()
{
    client.reset();
    playReporter.reset();
    webApi.reset();
    auth.reset();
}

bool SoundCloudService::isServiceTrack (const juce::String& location) const
{
    return location.trimStart().startsWith (soundcloud::kTrackPrefix);
}

bool SoundCloudService::checkAccount()
{
    int status = -1;
    const auto error = auth->fetchMe (&status);
    // A reply that is not a success is a failed check even when its body is
    // a JSON object (an error document).
    if (error.isEmpty() && isSuccess (status))
    {
        auth->fetchFeatures();
        return true;
    }
    if (status == 401)
        auth->clear();
    return false;
}

void SoundCloudService::requestLogIn (bool openWindow)
{
    if (auth == nullptr)
        return;
    auth->load();
    if (auth->getAccessToken().isNotEmpty())
    {
        auth->refreshIfExpiring();
        const bool checked = checkAccount();
        {
            // A check that was answered 401 forgot the log-in: nothing
            // failed but the log-in itself.
            const auto failure = auth->getLastFailure();
            const std::lock_guard<std::mutex> guard (checkFailureLock);
            checkFailure = checked || auth->getAccessToken().isEmpty() ? juce::String()
                         : failure.isNotEmpty()                          ? failure
                                                                         : juce::String ("the account reply was malformed");
        }
        if (checked)
        {
            state.store (LoggedIn, std::memory_order_release);
            call ([] (StreamingListener& l) { l.didLogin(); });
        }
        else
        {
            state.store (LoggedOut, std::memory_order_release);
            call ([] (StreamingListener& l) { l.didLoginError (accountCheckFailed); });
        }
        return;
    }

    state.store (Waiting, std::memory_order_release);
    if (! openWindow || setup.login == nullptr || setup.login->isWaiting())
        return;
    const auto page = auth->loginPageUrl (setup.login->beginPage());
    auto* login = setup.login;
    // The page is opened from the main thread when a message loop runs.
    if (! platform::MainQueue::dispatchSync ([login, page] { login->openPage (page); }))
        login->openPage (page);
}

juce::String SoundCloudService::getLogInCheckFailure() const
{
    const std::lock_guard<std::mutex> guard (checkFailureLock);
    return checkFailure;
}

void SoundCloudService::logIn (const char* codeUtf8)
{
    if (auth == nullptr)
        return;
    const auto code = juce::String::fromUTF8 (codeUtf8 != nullptr ? codeUtf8 : "");
    if (code.isEmpty())
    {
        state.store (LoggedOut, std::memory_order_release);
        auth->clear();
        call ([] (StreamingListener& l) { l.didLoginError (emptyAuthorisationCode); });
        return;
    }
    auth->setAuthorizationCode (code);
    auth->exchangeCode (code);
    if (! checkAccount())
    {
        state.store (LoggedOut, std::memory_order_release);
        call ([] (StreamingListener& l) { l.didLoginError (accountCheckFailed); });
        return;
    }
    state.store (LoggedIn, std::memory_order_release);
    auth->save();
    call ([] (StreamingListener& l) { l.didLogin(); });
}

void SoundCloudService::logout()
{
    const int old = state.exchange (LoggedOut, std::memory_order_acq_rel);
    if (auth != nullptr)
        auth->clear();
    if (old == LoggedIn)
        call ([] (StreamingListener& l) { l.didLogout(); });
}

bool SoundCloudService::refreshAccessToken()
{
    return auth != nullptr && auth->refresh();
}

bool SoundCloudService::isProbablyLoggedIn()
{
    if (auth == nullptr)
        return false;
    auth->load();
    return auth->getAccessToken().isNotEmpty();
}

AccountInfo SoundCloudService::getAccountInfo (bool refresh)
{
    AccountInfo info;
    if (auth == nullptr || auth->getAccessToken().isEmpty())
        return info;
    info.resultCode = 200;
    if (refresh)
    {
        int status = -1;
        const auto error = auth->fetchMe (&status);
        info.resultCode = status;
        if (error.isNotEmpty() || ! isSuccess (status))
        {
            if (status == 401)
            {
                auth->clear();
                state.store (LoggedOut, std::memory_order_release);
                call ([] (StreamingListener& l) { l.didLogout(); });
            }
        }
        else
            auth->fetchFeatures();
    }
    const auto account = auth->getAccount();
    info.userId = account.id;
    info.userName = account.username;
    info.canStream = account.contentHighTier ? 1 : 0;
    info.country = account.country;
    info.avatarUrl = account.avatarUrl;
    info.displayName = account.displayName;
    return info;
}

void SoundCloudService::endLogInAfter401 (juce::int64 resultCode)
{
    if (resultCode != 401)
        return;
    auth->clear();
    if (state.exchange (LoggedOut, std::memory_order_acq_rel) == LoggedIn)
        call ([] (StreamingListener& l) { l.didLogout(); });
}

juce::URL SoundCloudService::partner (const juce::String& path) const
{
    return juce::URL (setup.config.partnerApiBaseUrl + "/" + path);
}

juce::String SoundCloudService::userLocation() const
{
    return soundcloud::userLocation ((juce::int64) auth->getAccount().id);
}

TrackListResult SoundCloudService::readTracks (const juce::URL& url, const juce::String& key)
{
    TrackListResult result;
    if (auth == nullptr || auth->getAccessToken().isEmpty())
        return result;
    auth->refreshIfExpiring();
    juce::Array<soundcloud::Track> tracks;
    result.resultCode = webApi->readTrackPages (url, tracks, key);
    for (const auto& track : tracks)
        result.tracks.add (toTrack (track));
    endLogInAfter401 (result.resultCode);
    return result;
}

TrackResult SoundCloudService::getTrack (const juce::String& location)
{
    TrackResult result;
    if (auth == nullptr || auth->getAccessToken().isEmpty())
        return result;
    const auto id = soundcloud::trackLocation (location).replace (soundcloud::kTrackPrefix, "");
    const auto root = juce::JSON::parse (
        auth->get (juce::URL (setup.config.apiBaseUrl + "/tracks/" + id).withParameter ("client_id", setup.config.clientId),
                   nullptr, nullptr));
    if (root.getProperty ("error_code", {}).toString().isEmpty() && root.isObject())
    {
        result.track = toTrack (soundcloud::readTrack (root));
        result.track.url = soundcloud::trackLocation (result.track.id);
    }
    return result;
}

TrackListResult SoundCloudService::getRelatedTracks (const juce::String& location, int offset, int limit)
{
    if (auth == nullptr)
        return {};
    return readTracks (withPaging (partner ("tracks/" + soundcloud::trackLocation (location) + "/related"),
                                   setup.config.clientId, offset, limit),
                       "collection");
}

TrackListResult SoundCloudService::getTracks (int offset, int limit)
{
    return searchTracks ("*", offset, limit);
}

TrackListResult SoundCloudService::getPlaylistTracks (const juce::String& playlistId, int offset, int limit)
{
    if (auth == nullptr)
        return {};
    return readTracks (withPaging (partner ("playlists/" + soundcloud::playlistLocation (playlistId)),
                                   setup.config.clientId, offset, limit),
                       "tracks");
}

TrackListResult SoundCloudService::getUploadedTracks (int offset, int limit)
{
    if (auth == nullptr)
        return {};
    return readTracks (withPaging (partner ("users/" + userLocation() + "/tracks/uploads"), setup.config.clientId, offset, limit),
                       "collection");
}

TrackListResult SoundCloudService::getLikedTracks (int offset, int limit)
{
    if (auth == nullptr)
        return {};
    return readTracks (withPaging (partner ("users/" + userLocation() + "/likes/tracks"), setup.config.clientId, offset, limit),
                       "collection");
}

TrackListResult SoundCloudService::getGenreTracks (const juce::StringArray& genres, int offset, int limit)
{
    const auto url = withPaging (juce::URL (setup.config.apiBaseUrl + "/tracks/"), setup.config.clientId, offset, limit)
                         .withParameter ("genres", genres.joinIntoString (","));
    return readTracks (url, {});
}

TrackListResult SoundCloudService::getTrendingTracks (const juce::String& kind, const juce::StringArray& genres,
                                                      int /*offset: the chart has none*/, int limit)
{
    auto url = partner ("trending/" + kind)
                   .withParameter ("client_id", setup.config.clientId)
                   .withParameter ("anonymous_id", juce::Uuid().toDashedString().toLowerCase());
    if (! genres.isEmpty())
        url = url.withParameter ("genres", genres.joinIntoString (","));
    return readTracks (url.withParameter ("limit", juce::String (limit)), "collection");
}

PlaylistListResult SoundCloudService::getPlaylists (int offset, int limit)
{
    PlaylistListResult result;
    if (auth == nullptr || auth->getAccessToken().isEmpty())
        return result;
    auth->refreshIfExpiring();
    juce::Array<soundcloud::Playlist> playlists;
    result.resultCode = webApi->readPlaylistPages (
        withPaging (partner ("users/" + userLocation() + "/playlists"), setup.config.clientId, offset, limit), playlists);
    for (const auto& playlist : playlists)
        result.playlists.add (toPlaylist (playlist));
    endLogInAfter401 (result.resultCode);
    return result;
}

TrackListResult SoundCloudService::searchTracks (const juce::String& query, int offset, int limit)
{
    TrackListResult result;
    if (auth == nullptr || auth->getAccessToken().isEmpty())
        return result;
    auth->refreshIfExpiring();
    juce::Array<soundcloud::Track> tracks;
    result.resultCode = webApi->searchTracks (query, tracks, offset, limit);
    for (const auto& track : tracks)
        result.tracks.add (toTrack (track));
    endLogInAfter401 (result.resultCode);
    return result;
}

GenreListResult SoundCloudService::getGenres (int offset, int limit)
{
    GenreListResult result;
    if (auth == nullptr || auth->getAccessToken().isEmpty())
        return result;
    auth->refreshIfExpiring();
    int status = -1;
    const auto root = juce::JSON::parse (auth->get (partner ("trending"), &status, nullptr));
    result.resultCode = status;

    juce::Array<Genre> all;
    for (const auto* kind : { "audio", "music" })
    {
        const auto group = soundcloud::readCategory (root, kind);
        for (int i = 0; i < group.names.size(); ++i)
            all.add ({ i, group.names[i], juce::String (kind) == "music" ? 0 : 1 });
    }
    const int first = juce::jmax (0, offset);
    for (int i = first; i < all.size() && (limit < 0 || i - first < limit); ++i)
        result.genres.add (all[i]);
    endLogInAfter401 (result.resultCode);
    return result;
}

void SoundCloudService::notifyPlay (const juce::String& location, int)
{
    if (playReporter != nullptr && auth != nullptr && auth->getAccessToken().isNotEmpty())
        playReporter->playbackEvent (location, soundcloud::SoundCloudPlay::playStarted);
}

void SoundCloudService::notifyPause (const juce::String& location, int)
{
    if (playReporter != nullptr && auth != nullptr && auth->getAccessToken().isNotEmpty())
        playReporter->playbackEvent (location, soundcloud::SoundCloudPlay::paused);
}

void SoundCloudService::notifyStop (const juce::String& location, int)
{
    if (playReporter != nullptr && auth != nullptr && auth->getAccessToken().isNotEmpty())
        playReporter->playbackEvent (location, soundcloud::SoundCloudPlay::unloaded);
}

bool SoundCloudService::isNeedDownload (const juce::String& location, int deck)
{
    auto* manager = soundcloud::SoundCloudDownloadManager::getInstance();
    return manager != nullptr && manager->isNeedDownload (location, deck);
}

void SoundCloudService::cancelDownload (int deck)
{
    if (auto* manager = soundcloud::SoundCloudDownloadManager::getInstance())
        manager->cancelDeckDownloads (deck);
}

void SoundCloudService::requestDownload (const juce::String& location, int deck, juce::MessageListener* target,
                                         juce::Message* completion, StreamingProgressInterface* sink)
{
    juce::Message::Ptr owned (completion);
    if (auto* manager = soundcloud::SoundCloudDownloadManager::getInstance())
        manager->requestDownload (location, deck, target, owned.get(), sink);
}

juce::String SoundCloudService::genreDisplayName (const juce::String& name)
{
    static const std::map<juce::String, juce::String> names {
        { "alternativerock", "Alternative Rock" }, { "ambient", "Ambient" }, { "classical", "Classical" },
        { "country", "Country" }, { "danceedm", "Dance & EDM" }, { "dancehall", "Dancehall" },
        { "deephouse", "Deep House" }, { "disco", "Disco" }, { "drumbass", "Drum & Bass" }, { "dubstep", "Dubstep" },
        { "electronic", "Electronic" }, { "folksingersongwriter", "Folk & Singer-Songwriter" },
        { "hiphoprap", "Hip-hop & Rap" }, { "house", "House" }, { "indie", "Indie" }, { "jazzblues", "Jazz & Blues" },
        { "latin", "Latin" }, { "metal", "Metal" }, { "piano", "Piano" }, { "pop", "Pop" }, { "rbsoul", "R&B & Soul" },
        { "reggae", "Reggae" }, { "reggaeton", "Reggaeton" }, { "rock", "Rock" }, { "soundtrack", "Soundtrack" },
        { "techno", "Techno" }, { "trance", "Trance" }, { "trap", "Trap" }, { "triphop", "Triphop" }, { "world", "World" },
        { "audiobooks", "Audiobooks" }, { "business", "Business" }, { "comedy", "Comedy" },
        { "entertainment", "Entertainment" }, { "learning", "Learning" }, { "newspolitics", "News & Politics" },
        { "religionspirituality", "Religion & Spirituality" }, { "science", "Science" }, { "sports", "Sports" },
        { "storytelling", "Storytelling" }, { "technology", "Technology" },
    };
    const auto found = names.find (name);
    return found == names.end() ? name : found->second;
}

} // namespace streaming
