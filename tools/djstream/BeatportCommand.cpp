#include "BeatportCommand.h"

#include "DeckDownload.h"
#include "LoginWatch.h"
#include "RecordPrinter.h"

#include "Source/Common/CommonMessage/RunMessageLoopUntil.h"
#include "Source/streaming/AuthRedirectHandler.h"
#include "Source/streaming/Beatport/BeatportCompressDataManager.h"
#include "Source/streaming/Beatport/BeatportDownloadManager.h"
#include "Source/streaming/Beatport/BeatportService.h"
#include "Source/streaming/Beatport/BeatportSettings.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/streaming/SoundCloud/SoundCloudSettings.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/Platform/App/OpenUrlChannel.h"
#include "Source/Platform/WebLogin/WebLogin.h"
#include "Source/partner-client/Client.h"
#include "Source/partner-client/Json.h"
#include "Source/partner-client/Request.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace djstream
{

namespace
{
using vqxfrm::tools::kExitSuccess;
using vqxfrm::tools::kExitUsage;
using Facade = streaming::YvqStreamingManager;

constexpr int kAnswerWaitMs = 120000;

// One reply of the partner client to a raw query. Made on the heap: a reply
// that comes after the tool gave up on it still finds it.
struct Answer
{
    std::mutex lock;
    std::condition_variable changed;
    bool answered = false;
    int status = -100;
    std::string body;

    static void onAnswer (beatport::client*, void* user, beatport::request*, beatport::query::status status, const char* text,
                          beatport::json* root, const char*, const char*, int, int, int, int)
    {
        auto& self = *static_cast<Answer*> (user);
        const std::lock_guard<std::mutex> guard (self.lock);
        self.answered = true;
        self.status = status;
        self.body = text != nullptr ? text : "";
        if (self.body.empty() && root != nullptr)
        {
            char* printed = beatport::json_print (root);
            self.body = printed != nullptr ? printed : "";
            std::free (printed);
        }
        self.changed.notify_all();
    }

    bool wait()
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (kAnswerWaitMs), [this] { return answered; });
    }
};

std::string setting (platform::UserDefaults& defaults, const char* key)
{
    const auto value = defaults.objectForKey (key);
    return value.isVoid() ? std::string() : value.toString().toStdString();
}

// Runs what the message thread has queued so far (a page the service asked
// to open).
void runQueuedMessages()
{
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { ran->store (true); });
    djplay::runMessageLoopUntil ([ran] { return ran->load(); }, kAnswerWaitMs);
}

// The stored log-in, refreshed without a page; false when the user must
// log in first.
bool resume (streaming::BeatportService& service, LoginWatch& watch)
{
    watch.finish ({});
    service.requestLogIn (false);
    if (! service.isLoggedIn())
        return false;
    // A refused refresh may end without an error event, the user logged out.
    djplay::runMessageLoopUntil ([&] { return ! watch.currentOutcome().empty() || ! service.isLoggedIn(); }, kAnswerWaitMs);
    return watch.currentOutcome() == "login";
}

// The track path of an id or of a text holding a track path; empty when
// neither names a track.
juce::String trackPathOf (const std::string& track)
{
    const auto text = juce::String::fromUTF8 (track.c_str());
    using Store = beatport::BeatportCompressDataManager;
    const auto id = text.contains ("/catalog/tracks/") ? Store::trackIdOf (text)
                                                       : Store::trackIdOf ("/catalog/tracks/" + text + "/");
    return id > 0 ? streaming::BeatportService::kTrackPathMarker + juce::String (id) + "/" : juce::String();
}

// Stops the service's partner client at shut-down, after the download side
// (made later) is deleted and before the program's statics go.
struct ClientShutDown : juce::DeletedAtShutdown
{
    explicit ClientShutDown (streaming::BeatportService& s) : service (s) {}
    ~ClientShutDown() override
    {
        service.shutdown();
        if (auto* wrapper = service.getClient())
            wrapper->partner.reset();
    }
    streaming::BeatportService& service;
};
} // namespace

void BeatportCommand::addTo (vqxfrm::tools::CommandGroup app)
{
    command = app.addSubcommand ("beatport",
                                 "The Beatport service: login, logout, account, query, playlist, search, list, fetch, play");
    command->requireSubcommand();
    command->addSubcommand ("login", "Log in through the browser");
    command->addSubcommand ("logout", "Log out and forget the user");
    command->addSubcommand ("account", "Print the account reply");
    command->addSubcommand ("query", "Print the reply to an API path").addOption ("PATH", path, "Path below the API URL").required();
    command->addSubcommand ("playlist", "Print the first page of a playlist (0: the playlists)").addOption ("ID", id, "Playlist id").required();
    auto search = command->addSubcommand ("search", "Search tracks");
    search.addOption ("TEXT", text, "Search text").required();
    auto list = command->addSubcommand ("list", "List tracks, genres, a genre's tracks, playlists or a playlist's tracks");
    list.addOption ("KIND", kind, "What to list").required().oneOf ({ "tracks", "genres", "genre", "playlists", "playlist" });
    list.addOption ("ARG", argument, "Genre id or playlist id");
    for (auto* paged : { &search, &list })
    {
        paged->addOption ("--page", page, "Page number, from 1").range (1, 1000000);
        paged->addOption ("--count", count, "Page size").range (1, 200);
    }
    auto fetch = command->addSubcommand ("fetch", "Fetch a track for a deck and write its bytes to a file");
    fetch.addOption ("ID", track, "Track id or path /v4/catalog/tracks/ID/").required();
    fetch.addOption ("OUT", output, "Output file").required();
    auto play = command->addSubcommand ("play", "Play a track through a deck while it downloads, to a WAV file");
    play.addOption ("ID", track, "Track id or path /v4/catalog/tracks/ID/").required();
    play.addOption ("OUT", output, "WAV file to write; replaced only on success").required();
    play.addOption ("--seconds", seconds, "Seconds to play (default the whole track)").range (0.001, 86400.0);
}

void BeatportCommand::choose (std::string action, std::string trackIn, std::string outputIn, double secondsIn)
{
    chosenAction = std::move (action);
    track = std::move (trackIn);
    output = std::move (outputIn);
    seconds = secondsIn;
}

bool BeatportCommand::chosen() const { return ! chosenAction.empty() || (command.has_value() && command->parsed()); }

int BeatportCommand::run (const vqxfrm::tools::ToolCommandLine& tool, platform::UserDefaults& defaults,
                          const juce::File& redirectSocket) const
{
    const auto action = chosenAction.empty() ? command->chosenSubcommand() : chosenAction;
    if (action == "list" && (kind == "genre" || kind == "playlist") && argument.empty())
        return tool.fail ("beatport list " + kind + " needs its ARG", kExitUsage);
    const auto trackPath = action == "fetch" || action == "play" ? trackPathOf (track) : juce::String();
    if ((action == "fetch" || action == "play") && trackPath.isEmpty())
        return tool.fail ("not a Beatport track: " + track, kExitUsage);

    if (setting (defaults, streaming::BeatportSettings::clientId).empty())
        return tool.fail (std::string ("no client id: set ") + streaming::BeatportSettings::clientId);
    const auto setup = streaming::BeatportSettings::setup (defaults);

    // The registry's service, as the application installs it: the download
    // manager and the decks' readers find it there.
    auto owned = std::make_unique<streaming::BeatportService> (setup);
    auto& service = *owned;
    auto& registry = streaming::StreamingManager::getInstance();
    if (! registry.installService (streaming::StreamingManager::beatportService, std::move (owned)))
        return tool.fail ("the Beatport service is installed already");
    new ClientShutDown (service);
    service.initialise();
    LoginWatch watch;
    service.addListener (&watch);
    struct StopWatching
    {
        streaming::BeatportService& service;
        LoginWatch& watch;
        ~StopWatching() { service.removeListener (&watch); }
    } stopWatching { service, watch };

    if (action == "login")
    {
        auto& webLogin = platform::WebLogin::shared();
        streaming::AuthRedirectHandler redirects (webLogin);
        redirects.addService (setup.redirectUri, &service);
        platform::OpenUrlChannel channel (redirectSocket, [&watch] (const juce::String& url) { watch.deliver (url); });
        if (! channel.isListening())
            return tool.fail ("cannot listen for the redirect at " + redirectSocket.getFullPathName().toStdString());
        service.requestLogIn (true);
        const auto timeoutMs = 1000 * streaming::SoundCloudSettings::loginTimeoutSecondsOf (defaults);
        djplay::runMessageLoopUntil (
            [&] {
                std::unique_lock<std::mutex> guard (watch.lock);
                if (! watch.redirects.empty())
                {
                    const auto url = watch.redirects.front();
                    watch.redirects.pop_front();
                    guard.unlock();
                    redirects.openURL (url); // hands the code to the service on this thread
                    return false;
                }
                // The page closed without a log-in (an error redirect, or
                // the browser could not be started).
                return ! watch.outcome.empty() || (! service.isLoggedIn() && ! webLogin.isWaiting());
            },
            timeoutMs);
        const auto outcome = watch.currentOutcome();
        if (outcome != "login")
            return tool.fail (outcome.empty() ? "no log-in redirect arrived in time" : "log-in failed (" + outcome + ")");
        std::cout << "logged in\n";
        return kExitSuccess;
    }
    if (action == "logout")
    {
        resume (service, watch);
        service.logout();
        if (! djplay::runMessageLoopUntil ([&watch] { return watch.currentOutcome() == "logout"; }, kAnswerWaitMs))
            return tool.fail ("no log-out");
        // The log-out page the service opens on the message thread.
        runQueuedMessages();
        std::cout << "logged out\n";
        return kExitSuccess;
    }
    if (! resume (service, watch))
        return tool.fail ("not logged in (djstream beatport login)");

    if (action == "account" || action == "query" || action == "playlist")
    {
        auto* client = service.getClient()->partner.get();
        auto* answer = new Answer();
        // A request that was not sent, or not answered in time, leaves its
        // answer for a late reply.
        if (action == "playlist")
        {
            if (! client->playlist_page (id, 1, &Answer::onAnswer, answer))
                return tool.fail ("the playlist page was not asked for");
        }
        else
            client->query (&Answer::onAnswer, answer, new beatport::request (action == "account" ? "/my/account/" : path));
        if (! answer->wait())
            return tool.fail ("no answer in time");
        const std::unique_ptr<Answer> done (answer);
        std::cout << answer->body << '\n';
        // An empty playlist page comes with status -1.
        return answer->status == beatport::query::ok || (action == "playlist" && answer->status == -1)
                   ? kExitSuccess
                   : tool.fail ("the service answered status " + std::to_string (answer->status));
    }

    if (action == "search" || action == "list")
    {
        const auto arg = juce::String::fromUTF8 (argument.c_str());
        if (action == "list" && kind == "genres")
        {
            const auto genres = service.getGenres (page, count);
            if (genres.resultCode != 0)
                return tool.fail ("genres failed: " + std::to_string (genres.resultCode));
            for (const auto& genre : genres.genres)
                std::cout << genre.id << '\t' << RecordPrinter::field (genre.name) << '\n';
            return kExitSuccess;
        }
        if (action == "list" && kind == "playlists")
        {
            const auto playlists = service.getPlaylists (page, count);
            if (playlists.resultCode != 0)
                return tool.fail ("playlists failed: " + std::to_string (playlists.resultCode));
            RecordPrinter::playlists (playlists.playlists);
            return kExitSuccess;
        }
        streaming::TrackListResult tracks;
        if (action == "search")
            tracks = service.searchTracks (Facade::searchQuery (Facade::beatport, 0, 0, juce::String::fromUTF8 (text.c_str())),
                                           page, count);
        else if (kind == "tracks")
            tracks = service.getTracks (page, count);
        else if (kind == "genre")
            tracks = service.getGenreTracks ({ "genre_id=" + arg }, page, count);
        else
            tracks = service.getPlaylistTracks (arg, page, count);
        if (tracks.resultCode != 0)
            return tool.fail (action + " failed: " + std::to_string (tracks.resultCode));
        RecordPrinter::tracks (tracks.tracks);
        return kExitSuccess;
    }

    // fetch, play: for a deck, through the facade and the service's
    // download manager, as the application fetches a track.
    Facade facade (nullptr, &service);
    DeckDownload download (facade, Facade::beatport, trackPath, beatport::BeatportDownloadManager::getInstance(),
                           beatport::BeatportCompressDataManager::getInstance());
    const juce::File out (juce::String::fromUTF8 (output.c_str()));
    if (action == "play")
        return download.play (tool, out, seconds);
    juce::int64 written = 0;
    if (const auto code = download.fetchTo (tool, out, written); code != kExitSuccess)
        return code;
    std::cout << written << '\n';
    return kExitSuccess;
}

} // namespace djstream
