// The Beatport service's lists and events through the partner client and the
// web API models, against a real TLS server on 127.0.0.1. Each case runs in a
// process of its own (the registry's service is the program's).

#include "BeatportWorld.h"

#include "Source/streaming/Beatport/BeatportWebApi.h"

namespace
{

using beatporttest::BeatportWorld;
using Request = testkit::LoopbackServer::Request;
using Reply = testkit::LoopbackServer::Reply;

// Runs the registry's Beatport service against canned replies from the world's loopback server,
// then checks both what the caller got and what the server was asked. Each case first registers
// its handlers on the shared world, because a list call fetches from them before it returns. The
// JSON helpers build track pages whose ids tell which page a track came from. The last case skips
// the server and hands partner events straight to the service's callback. The world, its request
// log and the web API's reply bound are shared by the whole process, so a case that depends on
// them clears or restores them itself, or relies on a fresh process.
std::string trackJson (int id, const std::string& extra = {})
{
    // The extra text goes in raw before the closing brace, so it has to begin with its own comma,
    // as in ,"bpm":127.5.
    return "{\"id\":" + std::to_string (id) + ",\"name\":\"T" + std::to_string (id)
           + "\",\"url\":\"https://api.example/v4/catalog/tracks/" + std::to_string (id) + "/\"" + extra + "}";
}

// Answers `path` with `pages` pages of `perPage` tracks, linking each to the
// next, and logs the queries.
void servePages (BeatportWorld& world, const std::string& path, int pages, int perPage)
{
    // The handler outlives this call, so it copies the path and the counts. The world may be held
    // by reference because it is never deleted.
    world.server.handle (path, [&world, path, pages, perPage] (const Request& request) {
        // A first request without a page parameter counts as page 1.
        const int page = request.hasParam ("page") ? std::stoi (request.param ("page")) : 1;
        std::string results;
        // Ids are page * 100 + i, so page 2 starts at 200. They stay unique across pages while
        // perPage is at most 100.
        for (int i = 0; i < perPage; ++i)
            results += (i > 0 ? "," : "") + trackJson (page * 100 + i);
        Reply reply;
        // The link carries the page number but no per_page, and the last page sends null, which
        // ends the chain.
        reply.body = "{\"results\":[" + results + "],\"count\":" + std::to_string (pages * perPage) + ",\"next\":"
                     + (page < pages ? "\"" + world.server.baseUrl() + path + "?page=" + std::to_string (page + 1) + "\"" : "null")
                     + "}";
        return reply;
    });
}

TEST (BeatportService, ListsAskThePathsOfTheirParameters)
{
    auto& world = BeatportWorld::get();
    servePages (world, "/catalog/tracks/", 1, 3);
    // Two tracks here against three on the other path, so the track count also shows which path
    // answered.
    world.server.replyJson ("/catalog/search/", "{\"tracks\":[" + trackJson (7) + "," + trackJson (8) + "],\"releases\":[]}");

    struct Case
    {
        std::function<streaming::TrackListResult()> call;
        // The query is compared as a whole string, so the order of parameters counts too.
        std::string path, query;
        int tracks;
    };
    auto& service = world.service();
    // Empty genre parameters still leave the joining "&" at the front of the query. A track_id
    // search goes to the tracks path, while a q= search goes to the search path. The track_id case
    // asks for one track and still expects three: a page that came in is not trimmed to the limit.
    const Case cases[] = {
        { [&] { return service.getTracks (1, 100); }, "/catalog/tracks/", "page=1&per_page=100", 3 },
        { [&] { return service.getGenreTracks ({}, 1, 50); }, "/catalog/tracks/", "&page=1&per_page=50", 3 },
        { [&] { return service.searchTracks ("track_id=7", 1, 1); }, "/catalog/tracks/", "track_id=7&page=1&per_page=1", 3 },
        { [&] { return service.searchTracks ("q=acid&type=tracks", 2, 25); }, "/catalog/search/", "q=acid&type=tracks&page=2&per_page=25", 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.query);
        // Without this, the first three cases, which share a path, would add up in the log and the
        // count of one below would fail.
        world.server.clearRequests();
        const auto result = c.call();
        EXPECT_EQ (result.resultCode, 0);
        EXPECT_EQ (result.tracks.size(), c.tracks);
        const auto asked = world.server.requestsTo (c.path);
        // This has to stop the test on failure, since front() on an empty list is undefined.
        ASSERT_EQ (asked.size(), 1u);
        EXPECT_EQ (asked.front().query, c.query);
    }
}

TEST (BeatportService, PagesFollowTheirLinksUntilTheLimitAndTracksConvert)
{
    auto& world = BeatportWorld::get();
    servePages (world, "/catalog/tracks/", 5, 20);
    // With 20 tracks a page, the totals run 20, 40, 60. The limit of 50 is first reached on the
    // third page, which is kept whole, so 60 tracks come back from 3 requests and pages 4 and 5
    // are never asked for.
    const auto result = world.service().getTracks (1, 50);
    EXPECT_EQ (result.resultCode, 0);
    EXPECT_EQ (result.tracks.size(), 60);
    EXPECT_EQ (world.server.requestsTo ("/catalog/tracks/").size(), 3u);
    // The scheme and host are cut from the link, leaving the path. Id 100 is the first track of
    // page 1.
    EXPECT_EQ (result.tracks[0].url, "/v4/catalog/tracks/100/");
    EXPECT_EQ (result.tracks[0].id, 100);

    struct Case
    {
        std::string json;
        juce::String artist;
        int bpm;
    };
    // The rows cover how loose fields convert: artist names are joined with ", ", an empty name or
    // no list gives an empty artist, and the tempo is expected from "BPM" but stays 0 for both
    // lower-case "bpm" rows.
    for (const auto& c : { Case { trackJson (1, ",\"bpm\":127.5,\"artists\":[{\"name\":\"A\"},{\"name\":\"B\"}]"), "A, B", 0 },
                           Case { trackJson (2, ",\"BPM\":128,\"artists\":[{\"name\":\"\"}]"), "", 128 },
                           Case { trackJson (3, ",\"bpm\":\"128\",\"genre\":null"), "", 0 } })
    {
        // The parsed tree is owned here and lives until the end of the loop body, so it is still
        // there when the model is converted.
        std::unique_ptr<beatport::json, beatport::json_unique_ptr_deleter> root (beatport::json_parse (c.json.c_str()));
        beatport::Model::Track model;
        model.read (root.get());
        const auto track = streaming::BeatportService::convertTrack (model);
        EXPECT_EQ (track.artist, c.artist) << c.json;
        EXPECT_EQ (track.bpm, c.bpm) << c.json;
        // The genre is absent in the first two rows and null in the third; both give id 0.
        EXPECT_EQ (track.genreId, 0);
    }
}

TEST (BeatportService, AListWhoseRepliesNeverComeReturnsWithinItsBound)
{
    auto& world = BeatportWorld::get();
    std::atomic<bool> answered { false };
    // The reply takes 1500 ms, five times the bound set below, so the first call has to give up
    // long before it.
    world.server.handle ("/catalog/genres/", [&answered] (const Request&) {
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        // Set before the reply is returned, so seeing it true does not yet mean that the reply has
        // reached the client.
        answered = true;
        Reply reply;
        reply.body = "{\"results\":[{\"id\":5,\"name\":\"House\"}]}";
        return reply;
    });
    beatport::WebAPI::API::setReplyBoundMs (300);
    {
        // The inner scope destroys the result before the late reply arrives, so a reply that still
        // wrote to it would touch dead memory.
        const auto result = world.service().getGenres (1, 10);
        EXPECT_EQ (result.resultCode, beatport::query::cannotConnect);
        EXPECT_TRUE (result.genres.isEmpty());
    }
    // The late reply finds nothing of the caller's.
    ASSERT_TRUE (partnertest::waitFor ([&] { return answered.load(); }));
    // Gives the reply time to travel and be handled after the flag was set.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    // The same slow handler answers the next call, which would time out again under the 300 ms
    // bound.
    beatport::WebAPI::API::setReplyBoundMs (beatport::WebAPI::API::kDefaultReplyBoundMs);
    const auto later = world.service().getGenres (1, 10);
    EXPECT_EQ (later.resultCode, 0);
    ASSERT_EQ (later.genres.size(), 1);
    EXPECT_EQ (later.genres[0].name, "House");
}

TEST (BeatportService, PartnerEventsReachTheStreamingListeners)
{
    auto& world = BeatportWorld::get();
    struct Heard : streaming::StreamingListener
    {
        void didLogin() override { events.add ("login"); }
        void didLoginError (streaming::SignInErrorType type) override { events.add ("error " + juce::String ((int) type)); }
        void didPlaybackCall() override { events.add ("playback"); }
        void didLogout() override { events.add ("logout"); }
        juce::StringArray events;
    } heard;
    world.service().addListener (&heard);
    auto* wrapper = world.service().getClient();
    // The events go directly to the static callback with the wrapper as its context. The log-out
    // comes last, so the state checked at the end is the logged-out one.
    for (auto event : { beatport::loginSuccess, beatport::loginFailed, beatport::stopPlayback, beatport::loggedOutPage })
        streaming::BeatportService::onPartnerEvent (wrapper->partner.get(), wrapper, event, "text");
    // The listener is a local object and must be taken off before it goes out of scope.
    world.service().removeListener (&heard);
    EXPECT_EQ (heard.events, juce::StringArray ({ "login", "error 0", "playback", "logout" }));
    EXPECT_FALSE (world.service().isProbablyLoggedIn());
}

} // namespace
