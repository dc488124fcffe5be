#include "SoundCloudFixture.h"
#include "Source/streaming/SoundCloud/SoundCloudReaders.h"
#include "Source/streaming/SoundCloud/SoundCloudWebApi.h"

#include <gtest/gtest.h>

namespace
{
using streamingtest::SoundCloudFixture;
using testkit::LoopbackServer;

// A page of `count` tracks numbered from `firstId`, linking to `next`.
std::string trackPage (int firstId, int count, const std::string& next)
{
    std::string json = "{\"collection\":[";
    for (int i = 0; i < count; ++i)
        json += (i > 0 ? "," : "") + std::string ("{\"id\":") + std::to_string (firstId + i) + ",\"title\":\"t\"}";
    json += "]";
    if (! next.empty())
        json += ",\"next_href\":\"" + next + "\"";
    return json + "}";
}

// Serves pages of the given sizes at /partner/list?page=n.
void servePages (SoundCloudFixture& f, std::vector<int> sizes)
{
    f.server.handle ("/partner/list",
                     [&f, sizes] (const LoopbackServer::Request& request)
                     {
                         const int page = std::atoi (request.param ("page").c_str());
                         int first = 0;
                         for (int i = 0; i < page && i < (int) sizes.size(); ++i)
                             first += sizes[(size_t) i];
                         const int count = page < (int) sizes.size() ? sizes[(size_t) page] : 0;
                         const auto next = page + 1 < (int) sizes.size()
                                               ? f.url ("/partner/list?page=" + std::to_string (page + 1))
                                               : std::string();
                         LoopbackServer::Reply reply;
                         reply.body = trackPage (first, count, next);
                         return reply;
                     });
}

TEST (SoundCloudWebApi, FollowsEveryPageOfAList)
{
    SoundCloudFixture f;
    servePages (f, { 100, 100, 37 });
    soundcloud::SoundCloudWebApi api (f.auth.get());
    juce::Array<soundcloud::Track> tracks;
    EXPECT_EQ (api.readTrackPages (juce::URL (juce::String (f.url ("/partner/list?page=0"))), tracks, "collection"), 200);
    ASSERT_EQ (tracks.size(), 237);
    EXPECT_EQ (tracks.getLast().id, 236);
    EXPECT_EQ (tracks.getLast().urn, "soundcloud:tracks:236");
    EXPECT_EQ (f.server.requestsTo ("/partner/list").size(), 3u);
}

TEST (SoundCloudWebApi, NextLinksAreBounded)
{
    SoundCloudFixture f;
    LoopbackServer foreign;
    foreign.replyJson ("/list", trackPage (0, 5, ""));
    f.server.replyJson ("/partner/foreign", trackPage (0, 5, foreign.baseUrl() + "/list"));
    f.server.replyJson ("/partner/self", trackPage (0, 5, f.url ("/partner/self")));
    f.server.handle ("/partner/endless",
                     [&f] (const LoopbackServer::Request& request)
                     {
                         const int page = std::atoi (request.param ("page").c_str());
                         LoopbackServer::Reply reply;
                         reply.body = trackPage (page, 1, f.url ("/partner/endless?page=" + std::to_string (page + 1)));
                         return reply;
                     });

    soundcloud::SoundCloudWebApi api (f.auth.get());
    struct Case
    {
        const char* path;
        int tracks;
    };
    for (const auto& c : { Case { "/partner/foreign", 5 }, Case { "/partner/self", 5 },
                           Case { "/partner/endless", soundcloud::SoundCloudWebApi::kMaxPages } })
    {
        juce::Array<soundcloud::Track> tracks;
        api.readTrackPages (juce::URL (juce::String (f.url (c.path))), tracks, "collection");
        EXPECT_EQ (tracks.size(), c.tracks) << c.path;
    }
    EXPECT_TRUE (foreign.requests().empty());
    EXPECT_EQ (f.server.requestsTo ("/partner/self").size(), 1u);
}

TEST (SoundCloudWebApi, SearchSendsLimitBeforeOffsetAndReportsErrorCodes)
{
    SoundCloudFixture f;
    f.server.replyJson ("/partner/search/tracks", "{\"error_code\":\"401\"}");
    soundcloud::SoundCloudWebApi api (f.auth.get());
    juce::Array<soundcloud::Track> tracks;
    tracks.add ({});
    EXPECT_EQ (api.searchTracks ("deep house", tracks, 20, 10), 401);
    EXPECT_TRUE (tracks.isEmpty());
    const auto seen = f.server.requestsTo ("/partner/search/tracks");
    ASSERT_EQ (seen.size(), 1u);
    const auto& query = seen[0].query;
    EXPECT_LT (query.find ("limit=10"), query.find ("offset=20")) << query;
    EXPECT_EQ (seen[0].param ("q"), "deep house");
}

TEST (SoundCloudReaders, LocationsAndIds)
{
    using namespace soundcloud;
    EXPECT_EQ (trackLocation (juce::String ("soundcloud:tracks:7")), "soundcloud:tracks:7");
    EXPECT_EQ (trackLocation (juce::String ("7")), "soundcloud:tracks:7");
    EXPECT_EQ (trackLocation (juce::String ("abc")), "soundcloud:tracks:0");
    EXPECT_EQ (trackLocation ((juce::int64) 3000000000), "soundcloud:tracks:3000000000");
    EXPECT_EQ (trackIdFromLocation ("7"), -1);
    EXPECT_EQ (trackIdFromLocation ("soundcloud:tracks:"), 0);
    EXPECT_EQ (trackIdFromLocation ("soundcloud:tracks:3000000000"), 3000000000);
    EXPECT_EQ (userLocation (-1), "soundcloud:users:");
    EXPECT_EQ (playlistLocation ("-5"), "soundcloud:playlists:");
    EXPECT_EQ (playlistLocation ("123"), "soundcloud:playlists:123");
    EXPECT_EQ (fileTypeHint ("https://x/a.mp3"), "mp3");
    EXPECT_EQ (fileTypeHint ("https://x/a.m4a?sig=1"), "m4a");
    EXPECT_EQ (fileTypeHint ("abcdef"), "abc");
    const auto track = readTrack (juce::JSON::parse ("{\"id\":42,\"is_explicit\":true}"));
    EXPECT_EQ (track.urn, "soundcloud:tracks:42");
    EXPECT_EQ (track.isExplicit, "1");
}
} // namespace
