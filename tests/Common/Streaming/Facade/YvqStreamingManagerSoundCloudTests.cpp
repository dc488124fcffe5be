// The facade over the real SoundCloud service on a loopback server: a list
// pages by item offset until an empty page, and a 401 posts the log-in
// message.
#include "Common/Streaming/SoundCloudFixture.h"

#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/streaming/SoundCloud/SoundCloudService.h"
#include "Source/Platform/Foundation/LocalizedString.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
using Facade = streaming::YvqStreamingManager;
using testkit::LoopbackServer;

// Builds a reply with count tracks whose ids run on from 3000000000 + first, so trackPage (0, 100)
// ends at 3000000099 and a count of 0 gives an empty collection. The LL suffix keeps the sum in 64
// bits, as these ids do not fit a signed int.
std::string trackPage (int first, int count)
{
    std::string items;
    for (int i = 0; i < count; ++i)
        items += (i > 0 ? "," : "") + std::string ("{\"id\":") + std::to_string (3000000000LL + first + i)
                 + ",\"title\":\"t\",\"duration\":1000,\"user\":{\"username\":\"u\"}}";
    return "{\"collection\":[" + items + "]}";
}

// Adds a logged-in service to the fixture and records the user info of each search notification.
// The centre belongs to this object, so several facades in one test can post into the same record.
struct LoggedInSoundCloud : streamingtest::SoundCloudFixture
{
    LoggedInSoundCloud()
    {
        service = makeLoggedInService();
        centre.addObserver (this, Facade::DidUpdateSearchTrackList, nullptr, [this] (const platform::Notification& n)
        {
            // The lock guards the record against a notification that arrives on another thread
            // than the test's.
            const std::lock_guard<std::mutex> guard (lock);
            posted.push_back (n.userInfo);
        });
    }

    // The observer captures this, so it is removed in the destructor body, before the members it
    // writes to are destroyed.
    ~LoggedInSoundCloud() { centre.removeObserver (this); }

    std::unique_ptr<streaming::SoundCloudService> service;
    platform::NotificationCenter centre;
    std::mutex lock;
    std::vector<juce::NamedValueSet> posted;
};
} // namespace

TEST (YvqStreamingManagerOnSoundCloud, SearchPagesByOffsetUntilAnEmptyPage)
{
    LoggedInSoundCloud s;
    ASSERT_TRUE (s.service->isLoggedIn());
    s.server.handle ("/partner/search/tracks", [] (const LoopbackServer::Request& request)
    {
        LoopbackServer::Reply reply;
        // Offset 0 gets a full page of 100 tracks and any other offset an empty one, which is what
        // ends a SoundCloud list.
        reply.body = trackPage (std::stoi (request.param ("offset")), request.param ("offset") == "0" ? 100 : 0);
        return reply;
    });
    {
        Facade facade (s.service.get(), nullptr, s.centre);
        // Round one loads 100 tracks, round two asks from offset 100 and gets the empty page, and
        // round three is answered without a request. That makes two requests but three
        // notifications, as checked below.
        for (int round = 0; round < 3; ++round)
        {
            facade.searchTracks (Facade::soundCloud, 0, 0, "deep house");
            // Each round has to finish first: the next offset depends on the tracks already
            // cached, and a newer search cancels one that is still running.
            facade.waitForRequests (Facade::soundCloud, Facade::kindSearch);
        }
        EXPECT_EQ (facade.getCachedSearchTracks (Facade::soundCloud, 0, 0, "deep house")->size(), 100u);
        EXPECT_FALSE (facade.hasMoreSearchTracks (Facade::soundCloud, 0, 0, "deep house"));
        EXPECT_NE (facade.getCachedTrack (Facade::soundCloud, 3000000099LL), nullptr);
    }
    {
        const Facade facade (s.service.get(), nullptr, s.centre);
        EXPECT_EQ (facade.getAccessToken (Facade::soundCloud), "Access");
        EXPECT_EQ (facade.getRefreshToken (Facade::soundCloud), "Refresh");
        EXPECT_EQ (facade.getClientID (Facade::soundCloud), "ClientId0123456789abcdefABCDEF01");
        EXPECT_EQ (facade.getClientSecret (Facade::soundCloud), "FakeSecretXyz0123456789abcdefABC");
        // The expected answer is worked out from the wall clock and the stored expiry, so the
        // check holds whichever side of the expiry the fixture's token lies on.
        EXPECT_EQ (facade.isValidToken (Facade::soundCloud), soundcloud::SoundCloudAuth::wallClockMs() < s.service->getAuth()->getExpiry());
        // This facade has no Beatport service. The token check still answers true for Beatport,
        // but false for the unknown service 5, while the path check further down refuses both.
        EXPECT_TRUE (facade.isValidToken (Facade::beatport));
        EXPECT_FALSE (facade.isValidToken (5));
        EXPECT_TRUE (facade.isValidPath (Facade::soundCloud, "soundcloud:tracks:3000000000"));
        EXPECT_FALSE (facade.isValidPath (Facade::soundCloud, "/v4/catalog/tracks/1/"));
        EXPECT_FALSE (facade.isValidPath (5, "soundcloud:tracks:3000000000"));
        EXPECT_FALSE (facade.isValidPath (Facade::beatport, "/v4/catalog/tracks/1/"));
        EXPECT_EQ (facade.getAccessToken (Facade::beatport), "");
        EXPECT_EQ (facade.getClientSecret (5), "");
    }
    const auto asked = s.server.requestsTo ("/partner/search/tracks");
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked[0].param ("offset"), "0");
    EXPECT_EQ (asked[1].param ("offset"), "100");
    EXPECT_EQ (asked[0].param ("q"), "deep house");
    EXPECT_EQ (asked[0].param ("limit"), "100");
    EXPECT_EQ (s.posted.size(), 3u);

    // From here on the server refuses the search. The new facade starts with an empty cache and
    // uses another text, so a request really goes out.
    s.server.replyJson ("/partner/search/tracks", "{\"error_code\":\"401\"}", 401);
    {
        Facade facade (s.service.get(), nullptr, s.centre);
        facade.searchTracks (Facade::soundCloud, 0, 0, "other");
        facade.waitForRequests (Facade::soundCloud, Facade::kindSearch);
    }
    ASSERT_EQ (s.posted.size(), 4u);
    // The first three entries came from the paging rounds, so index 3 is the failed search, which
    // carries the log-in text.
    EXPECT_EQ (s.posted[3][Facade::KeyErrorString].toString(), platform::LocalizedString::get ("Caution_StreamingLoginError"));
}

TEST (YvqStreamingManagerOnSoundCloud, ARefreshReplyFromTheShareScreenIsKeptInTheSecretStore)
{
    LoggedInSoundCloud s;
    Facade facade (s.service.get(), nullptr, s.centre);
    // Two replies are refused first: one for a service this facade does not have, and one that
    // holds an error instead of tokens. The old access token has to survive both.
    EXPECT_FALSE (facade.storeTokenReply (Facade::beatport, s.tokenReply ("Access2", "Refresh2", 3600)));
    EXPECT_FALSE (facade.storeTokenReply (Facade::soundCloud, "{\"error\":\"invalid_grant\"}"));
    EXPECT_EQ (facade.getAccessToken (Facade::soundCloud), "Access");
    EXPECT_TRUE (facade.storeTokenReply (Facade::soundCloud, s.tokenReply ("Access2", "Refresh2", 3600)));
    EXPECT_EQ (facade.getAccessToken (Facade::soundCloud), "Access2");
    EXPECT_EQ (facade.getRefreshToken (Facade::soundCloud), "Refresh2");
    // Reading the store directly shows that the accepted reply was saved and not just kept in
    // memory.
    const auto stored = s.secrets.read (soundcloud::SoundCloudAuth::kSecretName);
    EXPECT_NE (stored.find ("Access2"), std::string::npos);
    EXPECT_NE (stored.find ("Refresh2"), std::string::npos);
}
