// djstream [--settings F] [--set K=V] [--documents DIR] COMMAND
//
// The SoundCloud client of the application from the command line, with the
// application's settings file (or F) and its secret folder beside it:
//   login soundcloud   log in: a stored log-in is validated without a page;
//                      otherwise the log-in page opens in the browser and the
//                      redirect comes back through `djstream --open-url URL`
//                      (or the application's own --open-url);
//   logout             forget the log-in;
//   account            the account: id, name, can stream (1/0), country;
//   search QUERY       tracks: location, title, artist, duration in ms;
//   list KIND [ARG]    likes, uploads, playlists, playlist ID, related
//                      LOCATION, genres, trending KIND, genre GENRES;
//   browse SERVICE KIND [ARG] [--pages N]
//                      the screens' paged lists through the streaming
//                      facade (its cache and more-pages flags): tracks,
//                      search TEXT, genres, genre ID, playlists,
//                      playlist ID; up to N pages (default 1).
//   fetch soundcloud LOCATION OUT
//                      download a track ("soundcloud:tracks:ID" or the id)
//                      for a deck through the streaming facade and write its
//                      bytes to OUT;
//   play soundcloud LOCATION OUT.wav [--seconds S]
//                      download a track for a deck and, once a deck may
//                      start it, play it through the player on the offline
//                      device while the rest arrives, writing what the
//                      device played (the first S seconds, default the whole
//                      track) as a 16-bit WAV file; OUT.wav is replaced only
//                      when every block was heard (none fell on missing
//                      bytes).
//   beatport ...       the Beatport service (BeatportCommand.h); `login
//                      beatport`, `fetch beatport TRACK OUT` and `play
//                      beatport TRACK OUT.wav` are its login, fetch and play.
// Records are printed one a line, fields separated by tabs.
//
// Exits with 0 on success, 1 after one line on standard error when the work
// failed (not logged in, a request refused, no redirect in time), and 2 on
// bad arguments.

#include "BeatportCommand.h"
#include "DeckDownload.h"
#include "LoginWatch.h"
#include "RecordPrinter.h"
#include "Source/Common/CommandLine/ToolCommandLine.h"
#include "tools/common/ToolSettings.h"

#include "Source/streaming/AuthRedirectHandler.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/streaming/SoundCloud/SoundCloudCompressDataManager.h"
#include "Source/streaming/SoundCloud/SoundCloudDownloadManager.h"
#include "Source/streaming/SoundCloud/SoundCloudReaders.h"
#include "Source/streaming/SoundCloud/SoundCloudService.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/streaming/SoundCloud/SoundCloudSettings.h"
#include "Source/Platform/App/OpenUrlChannel.h"
#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/WebLogin/WebLogin.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <mutex>

namespace
{
using namespace vqxfrm::tools;
using streaming::SoundCloudSettings;
using djstream::LoginWatch;
using djstream::RecordPrinter;

// Pages through one list of the facade: requests until `pages` pages were
// asked or the list has no more; a failure's message ends it. Prints the
// cached records.
int browse (ToolCommandLine& command, streaming::SoundCloudService& service, const std::string& kind,
            const juce::String& argument, int pages)
{
    using Facade = streaming::YvqStreamingManager;
    auto& centre = platform::NotificationCenter::defaultCenter();
    Facade facade (&service, nullptr, centre);
    const int id = Facade::soundCloud;

    std::mutex lock;
    juce::String failure;
    int observer = 0;
    for (const auto* name : { Facade::DidUpdateTrackList, Facade::DidUpdateSearchTrackList, Facade::DidUpdateGenreList,
                              Facade::DidUpdateTracksListInGenre, Facade::DidUpdatePlayList,
                              Facade::DidUpdateTracksListInPlaylist })
        centre.addObserver (&observer, name, nullptr, [&] (const platform::Notification& n)
        {
            const std::lock_guard<std::mutex> guard (lock);
            failure = n.userInfo[Facade::KeyErrorString].toString();
        });
    struct StopObserving
    {
        platform::NotificationCenter& centre;
        const void* observer;
        ~StopObserving() { centre.removeObserver (observer); }
    } stopObserving { centre, &observer };

    // One list: its request, its more flag and its kind.
    std::function<void()> request;
    std::function<bool()> more;
    int listKind = Facade::kindTracks;
    db::StreamGenre genre;
    const auto pageThrough = [&] (int count)
    {
        for (int page = 0; page < count && more(); ++page)
        {
            request();
            facade.waitForRequests (id, listKind);
            const std::lock_guard<std::mutex> guard (lock);
            if (failure.isNotEmpty())
                return false;
        }
        return true;
    };

    if (kind == "genre")
    {
        // A genre is asked by its entry in the cached genre list.
        request = [&] { facade.requestGenres (id); };
        more = [&] { return facade.hasMoreGenres (id); };
        listKind = Facade::kindGenres;
        if (! pageThrough (1000))
            return command.fail (failure.toStdString());
        bool found = false;
        for (const auto& item : facade.getCachedGenres (id).value_or (Facade::List {}))
            if (const auto* cached = db::browserRecord<db::StreamGenre> (item); cached != nullptr && ! found
                && juce::String (cached->genreID) == argument)
            {
                genre = *cached;
                found = true;
            }
        if (! found)
            return command.fail ("no genre " + argument.toStdString());
    }

    if (kind == "tracks")
    {
        request = [&] { facade.requestTracks (id); };
        more = [&] { return facade.hasMoreTracks (id); };
    }
    else if (kind == "search")
    {
        request = [&] { facade.searchTracks (id, 0, 0, argument); };
        more = [&] { return facade.hasMoreSearchTracks (id, 0, 0, argument); };
        listKind = Facade::kindSearch;
    }
    else if (kind == "genres")
    {
        request = [&] { facade.requestGenres (id); };
        more = [&] { return facade.hasMoreGenres (id); };
        listKind = Facade::kindGenres;
    }
    else if (kind == "genre")
    {
        request = [&] { facade.requestTracks (id, genre); };
        more = [&] { return facade.hasMoreTracksInGenres (id, genre); };
        listKind = Facade::kindGenreTracks;
    }
    else if (kind == "playlists")
    {
        request = [&] { facade.requestPlaylists (id); };
        more = [&] { return facade.hasMorePlaylists (id); };
        listKind = Facade::kindPlaylists;
    }
    else
    {
        const auto playlistID = argument.getLargeIntValue();
        request = [&facade, playlistID] { facade.requestPlaylistTracks (id, playlistID); };
        more = [&facade, playlistID] { return facade.hasMoreTracksInPlaylists (id, playlistID); };
        listKind = Facade::kindPlaylistTracks;
    }
    if (! pageThrough (pages))
        return command.fail (failure.toStdString());

    std::optional<Facade::List> list;
    switch (listKind)
    {
        case Facade::kindTracks: list = facade.getCachedTracks (id); break;
        case Facade::kindSearch: list = facade.getCachedSearchTracks (id, 0, 0, argument); break;
        case Facade::kindGenres: list = facade.getCachedGenres (id); break;
        case Facade::kindGenreTracks: list = facade.getCachedTracksInGenre (id, genre); break;
        case Facade::kindPlaylists: list = facade.getCachedPlaylists (id); break;
        default: list = facade.getCachedTracksInPlaylist (id, argument.getLargeIntValue()); break;
    }
    for (const auto& item : list.value_or (Facade::List {}))
    {
        if (const auto* track = db::browserRecord<db::StreamTrack> (item))
            std::cout << RecordPrinter::field (track->url) << '\t' << RecordPrinter::field (track->name) << '\t'
                      << RecordPrinter::field (track->artist) << '\t' << juce::roundToInt (track->duration * 1000.0) << '\n';
        else if (const auto* each = db::browserRecord<db::StreamGenre> (item))
            std::cout << each->genreID << '\t' << RecordPrinter::field (each->name) << '\t' << each->category << '\n';
        else if (const auto* playlist = db::browserRecord<db::StreamPlaylist> (item))
            std::cout << playlist->playlistID << '\t' << RecordPrinter::field (playlist->name) << '\n';
    }
    std::cout << (more() ? "more\n" : "end\n");
    return kExitSuccess;
}

void printAccount (const streaming::AccountInfo& account)
{
    std::cout << account.userId << '\t' << RecordPrinter::field (account.userName) << '\t' << account.canStream << '\t'
              << RecordPrinter::field (account.country) << '\n';
}
} // namespace

int main (int argc, char* argv[])
{
    ToolCommandLine command ("djstream", "The SoundCloud client from the command line.");
    auto app = command.app();
    ToolSettings settings;
    settings.addOptions (app);
    std::string openUrl;
    app.addOption ("--open-url", openUrl, "Hand a URL (a log-in redirect) to the running log-in and exit");
    std::string documents;
    app.addOption ("--documents", documents, "The documents folder (Beatport's data) instead of the application's");
    app.requireSubcommands (0, 1);

    std::string serviceName, query, kind, argument;
    int offset = 0, limit = 100;
    auto login = app.addSubcommand ("login", "Log in to a service (soundcloud, beatport)");
    login.addOption ("SERVICE", serviceName, "The service").required().oneOf ({ "soundcloud", "beatport" });
    app.addSubcommand ("logout", "Forget the log-in");
    app.addSubcommand ("account", "Print the logged-in account");
    auto search = app.addSubcommand ("search", "Search tracks");
    search.addOption ("QUERY", query, "Search text").required();
    search.addOption ("--offset", offset, "Items to skip").range (0, 1000000);
    search.addOption ("--limit", limit, "Page size").range (1, 200);
    auto list = app.addSubcommand ("list", "List likes, uploads, playlists, a playlist, related tracks, genres or charts");
    list.addOption ("KIND", kind, "What to list")
        .required()
        .oneOf ({ "likes", "uploads", "playlists", "playlist", "related", "genres", "trending", "genre" });
    list.addOption ("ARG", argument, "Playlist id, track location, chart kind or genres (comma-separated)");
    list.addOption ("--offset", offset, "Items to skip").range (0, 1000000);
    list.addOption ("--limit", limit, "Page size").range (1, 200);
    std::string browseService;
    int pages = 1;
    auto browseList = app.addSubcommand ("browse", "Page through a list of the screens (tracks, search, genres, genre, playlists, playlist)");
    browseList.addOption ("SERVICE", browseService, "The service").required().oneOf ({ "soundcloud", "beatport" });
    browseList.addOption ("KIND", kind, "What to list")
        .required()
        .oneOf ({ "tracks", "search", "genres", "genre", "playlists", "playlist" });
    browseList.addOption ("ARG", argument, "Search text, genre id or playlist id");
    browseList.addOption ("--pages", pages, "Pages to request").range (1, 1000);

    std::string location, outPath;
    auto fetch = app.addSubcommand ("fetch", "Download a track's bytes to a file");
    fetch.addOption ("SERVICE", serviceName, "The service").required().oneOf ({ "soundcloud", "beatport" });
    fetch.addOption ("LOCATION", location, "soundcloud:tracks:ID, /v4/catalog/tracks/ID/, or the id").required();
    fetch.addOption ("OUT", outPath, "The file to write").required();
    double seconds = 0.0;
    auto playCommand = app.addSubcommand ("play", "Play a track through a deck while it downloads, to a WAV file");
    playCommand.addOption ("SERVICE", serviceName, "The service").required().oneOf ({ "soundcloud", "beatport" });
    playCommand.addOption ("LOCATION", location, "soundcloud:tracks:ID, /v4/catalog/tracks/ID/, or the id").required();
    playCommand.addOption ("OUT", outPath, "WAV file to write; replaced only on success").required();
    playCommand.addOption ("--seconds", seconds, "Seconds to play (default the whole track)").range (0.001, 86400.0);
    djstream::BeatportCommand beatportCommand;
    beatportCommand.addTo (app);

    if (const auto code = command.parse (argc, argv))
        return *code;
    if (openUrl.empty() && app.chosenSubcommand().empty())
        return command.fail ("a command is needed (see djstream --help)", kExitUsage);
    if ((kind == "playlist" || kind == "related" || kind == "trending" || kind == "genre" || kind == "search") && argument.empty())
        return command.fail ((browseService.empty() ? "list " : "browse ") + kind + " needs its ARG", kExitUsage);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    if (! documents.empty())
        platform::DocumentsFolder::set (juce::String::fromUTF8 (documents.c_str()));
    // The client secret goes straight to its private file, never the settings.
    const platform::SecretStore secrets (SoundCloudSettings::secretFolderFor (settings.file()));
    const auto storeClientSecret = [&secrets] (const std::string& value) {
        return secrets.write (SoundCloudSettings::clientSecretName, value);
    };
    if (const auto problem = settings.open ({ { SoundCloudSettings::clientSecret, storeClientSecret } }); ! problem.empty())
        return command.fail (problem);
    auto& defaults = settings.defaults();
    const auto socket = SoundCloudSettings::openUrlSocketFor (settings.file());

    if (! openUrl.empty())
        return platform::OpenUrlChannel::send (socket, juce::String::fromUTF8 (openUrl.c_str()))
                   ? kExitSuccess
                   : command.fail ("no log-in is waiting for the URL");

    platform::UrlSession::setSettings (SoundCloudSettings::urlSettings (defaults));
    platform::UrlOpener::setCommand (SoundCloudSettings::browserCommandOf (defaults));
    if (serviceName == "beatport")
        beatportCommand.choose (app.chosenSubcommand(), location, outPath, seconds);
    if (beatportCommand.chosen())
        return beatportCommand.run (command, defaults, socket);
    auto& webLogin = platform::WebLogin::shared();

    streaming::SoundCloudService::Setup setup;
    setup.config = SoundCloudSettings::config (defaults, &secrets);
    setup.secrets = &secrets;
    setup.login = &webLogin;
    if (setup.config.clientId.isEmpty())
        return command.fail (std::string ("no client id: set ") + SoundCloudSettings::clientId);
    // The registry's service: the downloads find it there.
    auto owned = std::make_unique<streaming::SoundCloudService> (setup);
    auto& service = *owned;
    streaming::StreamingManager::getInstance().installService (streaming::StreamingManager::soundCloudService,
                                                               std::move (owned));
    service.initialise();
    LoginWatch watch;
    service.addListener (&watch);
    // The service outlives this function (the registry owns it) and a
    // download's job may still report after a command gave up on it: the
    // watch leaves the service's listeners with this scope.
    struct StopWatching
    {
        streaming::SoundCloudService& service;
        LoginWatch& watch;
        ~StopWatching() { service.removeListener (&watch); }
    } stopWatching { service, watch };

    const std::string name = app.chosenSubcommand();

    if (name == "login")
    {
        streaming::AuthRedirectHandler redirects (webLogin);
        redirects.addService (service.getRedirectUri(), &service);
        platform::OpenUrlChannel channel (socket, [&watch] (const juce::String& url) { watch.deliver (url); });
        if (! channel.isListening())
            return command.fail ("cannot listen for the redirect at " + socket.getFullPathName().toStdString());

        service.requestLogIn (true);
        const auto deadline = std::chrono::steady_clock::now()
                              + std::chrono::seconds (SoundCloudSettings::loginTimeoutSecondsOf (defaults));
        std::unique_lock<std::mutex> guard (watch.lock);
        while (watch.outcome.empty())
        {
            if (! watch.redirects.empty())
            {
                const auto url = watch.redirects.front();
                watch.redirects.pop_front();
                guard.unlock();
                redirects.openURL (url); // logs in on this thread
                guard.lock();
                continue;
            }
            // The page closed without a log-in (an error redirect, or the
            // browser could not be started).
            if (! webLogin.isWaiting())
                break;
            if (watch.changed.wait_until (guard, deadline) == std::cv_status::timeout)
                break;
        }
        const auto outcome = watch.outcome;
        guard.unlock();
        if (outcome != "login")
            return command.fail (outcome.empty() ? "no log-in redirect arrived in time" : "log-in failed (" + outcome + ")");
        printAccount (service.getAccountInfo (false));
        return kExitSuccess;
    }

    if (name == "logout")
    {
        service.logout();
        return kExitSuccess;
    }

    // Every other command needs the stored log-in, validated. A check that
    // got no answer (certificate refused, host unreachable, time-out) or an
    // error other than 401 says what failed: the log-in itself may be sound.
    service.requestLogIn (false);
    if (! service.isLoggedIn())
    {
        if (const auto failure = service.getLogInCheckFailure(); failure.isNotEmpty())
            return command.fail ("the log-in could not be checked: " + failure.toStdString());
        return command.fail ("not logged in (djstream login soundcloud)");
    }

    if (name == "browse")
    {
        if (browseService != "soundcloud")
            return command.fail ("no " + browseService + " service in this build");
        return browse (command, service, kind, juce::String::fromUTF8 (argument.c_str()), pages);
    }

    if (name == "fetch" || name == "play")
    {
        const auto key = soundcloud::trackLocation (juce::String::fromUTF8 (location.c_str()));
        streaming::YvqStreamingManager facade (&service, nullptr);
        djstream::DeckDownload download (facade, streaming::YvqStreamingManager::soundCloud, key,
                                         soundcloud::SoundCloudDownloadManager::getInstance(),
                                         soundcloud::SoundCloudCompressDataManager::getInstance());
        const juce::File out (juce::String::fromUTF8 (outPath.c_str()));
        if (name == "play")
            return download.play (command, out, seconds);
        juce::int64 written = 0;
        return download.fetchTo (command, out, written);
    }

    if (name == "account")
    {
        printAccount (service.getAccountInfo (false));
        return kExitSuccess;
    }

    // A list reply that was not JSON: empty for the screens, a failure here.
    const auto malformed = [&service]() -> juce::String {
        const auto failure = service.getAuth() != nullptr ? service.getAuth()->getLastFailure() : juce::String();
        return failure.startsWith ("the reply was malformed") ? failure : juce::String();
    };
    streaming::TrackListResult tracks;
    if (name == "search")
        tracks = service.searchTracks (juce::String::fromUTF8 (query.c_str()), offset, limit);
    else
    {
        const auto arg = juce::String::fromUTF8 (argument.c_str());
        if (kind == "genres")
        {
            const auto genres = service.getGenres (offset, limit);
            if (genres.resultCode != 200)
                return command.fail ("genres failed: " + std::to_string (genres.resultCode));
            for (const auto& genre : genres.genres)
                std::cout << genre.id << '\t' << RecordPrinter::field (genre.name) << '\t' << genre.category << '\t'
                          << RecordPrinter::field (streaming::SoundCloudService::genreDisplayName (genre.name)) << '\n';
            return kExitSuccess;
        }
        if (kind == "playlists")
        {
            const auto playlists = service.getPlaylists (offset, limit);
            if (playlists.resultCode != 200)
                return command.fail ("playlists failed: " + std::to_string (playlists.resultCode));
            if (playlists.playlists.isEmpty() && malformed().isNotEmpty())
                return command.fail ("playlists failed: " + malformed().toStdString());
            RecordPrinter::playlists (playlists.playlists);
            return kExitSuccess;
        }
        if (kind == "likes")
            tracks = service.getLikedTracks (offset, limit);
        else if (kind == "uploads")
            tracks = service.getUploadedTracks (offset, limit);
        else if (kind == "playlist")
            tracks = service.getPlaylistTracks (arg, offset, limit);
        else if (kind == "related")
            tracks = service.getRelatedTracks (arg, offset, limit);
        else if (kind == "trending")
            tracks = service.getTrendingTracks (arg, {}, offset, limit);
        else
            tracks = service.getGenreTracks (juce::StringArray::fromTokens (arg, ",", ""), offset, limit);
    }
    if (tracks.resultCode != 200)
        return command.fail (name + " failed: " + std::to_string (tracks.resultCode));
    if (tracks.tracks.isEmpty() && malformed().isNotEmpty())
        return command.fail (name + " failed: " + malformed().toStdString());
    RecordPrinter::tracks (tracks.tracks);
    return kExitSuccess;
}
