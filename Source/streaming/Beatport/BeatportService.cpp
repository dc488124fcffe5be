#include "BeatportService.h"

#include "BeatportSettings.h"

#include "BeatportCompressDataManager.h"
#include "BeatportDownloadManager.h"
#include "BeatportWebApi.h"
#include "DownloadWorker.h"

#include "Source/streaming/StreamingManager.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/WebLogin/WebLogin.h"

#include <thread>

namespace streaming
{

BeatportService::BeatportService (Setup s) : setup (std::move (s)) {}

BeatportService::~BeatportService()
{
    if (wrapper != nullptr)
    {
        // No play report reaches the client once it goes.
        reportingClient.store (nullptr);
        while (reportsUnderWay.load() != 0)
            std::this_thread::yield();
        // The client stops and joins its threads before the wrapper goes.
        wrapper->partner.reset();
        wrapper.reset();
    }
}

BeatportService* BeatportService::registered()
{
    if (! StreamingManager::exists())
        return nullptr;
    return dynamic_cast<BeatportService*> (StreamingManager::getInstance().getService (StreamingManager::beatportService));
}

beatport::client* BeatportService::partnerClient()
{
    if (auto* service = registered())
        if (auto* w = service->getClient())
            return w->partner.get();
    return nullptr;
}

platform::UserDefaults& BeatportService::defaults() const
{
    return setup.defaults != nullptr ? *setup.defaults : platform::UserDefaults::standard();
}

void BeatportService::initialise()
{
    if (wrapper == nullptr)
    {
        wrapper = std::make_unique<beatport::BeatportClient>();
        wrapper->service = this;
        auto folder = setup.dataFolder;
        if (folder == juce::File())
            folder = BeatportSettings::dataFolder();
        // The client makes its own folder (private), not the documents
        // folder it sits in.
        folder.getParentDirectory().createDirectory();
        wrapper->partner = std::make_unique<beatport::client> (
            setup.config.environment, setup.clientId.toRawUTF8(), &BeatportService::onPartnerEvent, wrapper.get(),
            setup.redirectUri.toRawUTF8(), folder.getFullPathName().toRawUTF8(), setup.config);
        wrapper->listeners.add (this);
        reportingClient.store (wrapper->partner.get(), std::memory_order_release);
    }
    beatport::BeatportDownloadManager::getInstance();
    beatport::DownloadWorker::getInstance();
    beatport::BeatportCompressDataManager::getInstance();
}

void BeatportService::shutdown()
{
    if (wrapper != nullptr)
        wrapper->listeners.remove (this);
}

bool BeatportService::isServiceTrack (const juce::String& location) const
{
    return location.contains (kTrackPathMarker);
}

bool BeatportService::isServiceImageUrl (const juce::String& url) const
{
    return url.startsWith (setup.artworkBase);
}

void BeatportService::tellWrapper (const std::function<void (beatport::BeatportClient::Listener&)>& call)
{
    if (wrapper != nullptr)
        wrapper->listeners.call ([&] (beatport::BeatportClient::Listener& l) { call (l); });
}

void BeatportService::requestLogIn (bool openWindow)
{
    if (wrapper == nullptr)
        return;
    wrapper->openLoginWindow.store (openWindow, std::memory_order_relaxed);
    if (wrapper->partner != nullptr)
        wrapper->partner->start_login();
    else
        tellWrapper ([] (auto& l) { l.error (beatport::BeatportClient::kNoClientText); });
}

void BeatportService::logIn (const char* code)
{
    if (wrapper == nullptr)
        return;
    if (code == nullptr)
        tellWrapper ([] (auto& l) { l.error ("login code is empty!!"); });
    else if (wrapper->partner == nullptr)
        tellWrapper ([] (auto& l) { l.error (beatport::BeatportClient::kNoClientText); });
    else
        wrapper->partner->login_with_code (code);
}

void BeatportService::logout()
{
    if (wrapper == nullptr)
        return;
    if (wrapper->partner == nullptr)
    {
        tellWrapper ([] (auto& l) { l.error (beatport::BeatportClient::kNoClientText); });
        return;
    }
    if (wrapper->partner->user_state.load (std::memory_order_relaxed) != beatport::loggedOut)
        wrapper->partner->logout();
    else
    {
        rememberLogIn (false);
        tellWrapper ([] (auto& l) { l.loggedOut(); });
    }
}

bool BeatportService::isLoggedIn() const
{
    return wrapper != nullptr && wrapper->partner != nullptr
        && wrapper->partner->user_state.load (std::memory_order_relaxed) != beatport::loggedOut;
}

bool BeatportService::isLoginWaiting() const
{
    return wrapper != nullptr && setup.login != nullptr && setup.login->isWaiting();
}

bool BeatportService::isProbablyLoggedIn()
{
    return wrapper != nullptr && defaults().boolForKey (kLoggedInKey);
}

AccountInfo BeatportService::getAccountInfo (bool)
{
    AccountInfo info;
    info.canStream = 1;
    return info;
}

TrackResult BeatportService::getTrack (const juce::String&)
{
    return {};
}

juce::String BeatportService::pagingParameters (int page, int count)
{
    if (page < 0 || count < 0)
        return {};
    return "page=" + juce::String (page) + "&per_page=" + juce::String (count);
}

namespace
{
// `filter`, then "&" and the paging parameters when there are any.
juce::String withPaging (const juce::String& filter, int page, int count)
{
    const auto paging = BeatportService::pagingParameters (page, count);
    return paging.isEmpty() ? filter : filter + "&" + paging;
}
} // namespace

Track BeatportService::convertTrack (const beatport::Model::Track& m)
{
    Track t;
    t.id = m.id;
    t.album = m.release.name;
    for (const auto& artist : m.artists)
        t.artist << artist.name << ", ";
    t.artist = t.artist.dropLastCharacters (2);
    t.artworkUrl = m.release.image.uri;
    t.url = m.url.contains (kTrackPathMarker) ? m.url.fromFirstOccurrenceOf (kTrackPathMarker, true, false) : juce::String();
    t.durationMs = (int) m.length_ms;
    t.title = m.name;
    t.key = m.key.name;
    t.bpm = (int) m.bpm;
    t.mixName = m.mix_name;
    t.genreId = (int) m.genre.id;
    t.genreName = m.genre.name;
    t.genreCategory = 0;
    return t;
}

namespace
{
// One list operation: -1 without a client; otherwise the query's status, and
// the models added to the result only when it is 0.
template <typename Model, typename Result, typename Get, typename Add>
Result runList (beatport::client* c, Get&& get, Add&& add)
{
    Result result;
    if (c == nullptr)
    {
        result.resultCode = -1;
        return result;
    }
    juce::Array<Model> models;
    beatport::query::status status = beatport::query::ok;
    get (c, models, status);
    result.resultCode = status;
    if (status == beatport::query::ok)
        for (const auto& m : models)
            add (result, m);
    return result;
}

void addTrack (TrackListResult& result, const beatport::Model::Track& m)
{
    result.tracks.add (BeatportService::convertTrack (m));
}
} // namespace

beatport::client* BeatportService::partner() const
{
    return wrapper != nullptr ? wrapper->partner.get() : nullptr;
}

TrackListResult BeatportService::fetchTracks (const juce::String& parameters, int count)
{
    return runList<beatport::Model::Track, TrackListResult> (
        partner(), [&] (auto* c, auto& models, auto& status) { beatport::WebAPI::Tracks().get (c, models, status, parameters, count); },
        addTrack);
}

TrackListResult BeatportService::getTracks (int page, int count)
{
    return fetchTracks (pagingParameters (page, count), count);
}

TrackListResult BeatportService::getGenreTracks (const juce::StringArray& filters, int page, int count)
{
    return fetchTracks (withPaging (filters.isEmpty() ? juce::String() : filters[0], page, count), count);
}

TrackListResult BeatportService::searchTracks (const juce::String& query, int page, int count)
{
    if (! query.contains ("q="))
        return fetchTracks (withPaging (query, page, count), count);
    return runList<beatport::Model::Track, TrackListResult> (
        partner(),
        [&] (auto* c, auto& models, auto& status) {
            beatport::WebAPI::Search().get (c, models, status, withPaging (query, page, count), juce::String ("tracks"));
        },
        addTrack);
}

TrackListResult BeatportService::getPlaylistTracks (const juce::String& playlistId, int page, int count)
{
    return runList<beatport::Model::PlaylistTrack, TrackListResult> (
        partner(),
        [&] (auto* c, auto& models, auto& status) {
            beatport::WebAPI::PlaylistTracks (playlistId.trimStart().getLargeIntValue())
                .get (c, models, status, pagingParameters (page, count), count);
        },
        [] (TrackListResult& result, const beatport::Model::PlaylistTrack& m) { addTrack (result, m.track); });
}

PlaylistListResult BeatportService::getPlaylists (int page, int count)
{
    return runList<beatport::Model::Playlist, PlaylistListResult> (
        partner(),
        [&] (auto* c, auto& models, auto& status) { beatport::WebAPI::Playlists().get (c, models, status, pagingParameters (page, count), count); },
        [] (PlaylistListResult& result, const beatport::Model::Playlist& m) {
            Playlist p;
            p.id = m.id;
            p.trackCount = (int) m.track_count;
            p.name = m.name;
            result.playlists.add (p);
        });
}

GenreListResult BeatportService::getGenres (int page, int count)
{
    return runList<beatport::Model::Genre, GenreListResult> (
        partner(),
        [&] (auto* c, auto& models, auto& status) { beatport::WebAPI::Genres().get (c, models, status, pagingParameters (page, count), count); },
        [] (GenreListResult& result, const beatport::Model::Genre& m) {
            Genre g;
            g.id = (int) m.id;
            g.name = m.name;
            result.genres.add (g);
        });
}

void BeatportService::rememberLogIn (bool loggedInNow)
{
    defaults().setBool (loggedInNow, kLoggedInKey);
    defaults().synchronize();
}

void BeatportService::showPage (const juce::String& url, bool logInPage)
{
    auto* login = setup.login;
    if (login == nullptr)
        return;
    // The partner client begins the log-in page (its state) just before it
    // asks for it, so a waiting page is this one; only the log-out page
    // waits for an open log-in page.
    if (logInPage ? wrapper == nullptr || ! wrapper->openLoginWindow.load (std::memory_order_relaxed) : login->isWaiting())
        return;
    // Partner events come with the client's lock held; a page opened there
    // synchronously would wait for the message thread, which may itself be
    // waiting for that lock (log-out).
    juce::MessageManager::callAsync ([login, url] { login->openPage (url); });
}

void BeatportService::onPartnerEvent (beatport::client*, void* user, beatport::partnerEvent event, const char* text)
{
    auto* w = static_cast<beatport::BeatportClient*> (user);
    if (w == nullptr || w->service == nullptr)
        return;
    auto* service = w->service;
    const juce::String message = juce::String::fromUTF8 (text != nullptr ? text : "");
    auto tell = [w] (auto&& call) { w->listeners.call ([&] (beatport::BeatportClient::Listener& l) { call (l); }); };
    switch ((int) event)
    {
        case beatport::loginSuccess:
            service->rememberLogIn (true);
            tell ([] (auto& l) { l.loggedIn (true); });
            break;
        case beatport::loginRequired:
            service->showPage (message, true);
            break;
        case beatport::loginFailed:
            tell ([&] (auto& l) { l.error (message.toRawUTF8()); });
            break;
        case beatport::stopPlayback:
            tell ([&] (auto& l) { l.stopPlayback (message.toRawUTF8()); });
            break;
        case beatport::loggedOutPage:
            service->showPage (message, false);
            service->rememberLogIn (false);
            tell ([] (auto& l) { l.loggedOut(); });
            break;
        default: break;
    }
}

void BeatportService::loggedIn (bool)
{
    call ([] (StreamingListener& l) { l.didLogin(); });
}

void BeatportService::error (const char*)
{
    call ([] (StreamingListener& l) { l.didLoginError (SignInErrorType (0)); });
}

void BeatportService::loggedOut()
{
    call ([] (StreamingListener& l) { l.didLogout(); });
}

void BeatportService::stopPlayback (const char*)
{
    call ([] (StreamingListener& l) { l.didPlaybackCall(); });
}

void BeatportService::reportPlayPosition (const juce::String& location, int elapsedMs) noexcept
{
    // The track's reader is the one the download worker opened for it; its
    // handle is looked up in place, so this neither locks nor allocates.
    reportsUnderWay.fetch_add (1);
    if (auto* c = reportingClient.load())
        if (auto* handle = beatport::DownloadReader::playingHandle (beatport::BeatportCompressDataManager::trackIdOf (location)))
            c->report_position (handle, elapsedMs);
    reportsUnderWay.fetch_sub (1, std::memory_order_release);
}

bool BeatportService::isNeedDownload (const juce::String& location, int deck)
{
    if (auto* manager = beatport::BeatportDownloadManager::getInstance())
        return manager->isNeedDownload (location, deck);
    return ! beatport::BeatportCompressDataManager::getInstance().isComplete (location);
}

void BeatportService::cancelDownload (int deck)
{
    if (auto* manager = beatport::BeatportDownloadManager::getInstance())
        manager->cancelDeckDownloads (deck);
}

void BeatportService::requestDownload (const juce::String& location, int deck, juce::MessageListener* replyTo,
                                       juce::Message* reply, StreamingProgressInterface* progress)
{
    if (auto* manager = beatport::BeatportDownloadManager::getInstance())
        manager->requestDownload (location, deck, replyTo, reply, progress);
    else
        juce::Message::Ptr dropped (reply);
}

} // namespace streaming
