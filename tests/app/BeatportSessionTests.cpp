// The command interface's load word with Beatport tracks: the application's
// session (without the deck screen) on the engine facade at the null output,
// with the registry's Beatport service signed in to a real TLS server on
// 127.0.0.1, fetched for the deck through the shared streaming facade. Each
// case runs in a process of its own.

#include "Common/Streaming/Beatport/BeatportWorld.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"
#include "Source/engine/TessaloomDjMobileSystem.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "support/MessageThread.h"

#include <gtest/gtest.h>

namespace
{

using beatporttest::BeatportWorld;
using Facade = streaming::YvqStreamingManager;

// The signed-in Beatport world with the shared streaming facade over the
// registry's services, as the application's streaming set-up makes it; the
// facade is released at shut-down, before the download side goes.
BeatportWorld& beatportWorld()
{
    auto& world = BeatportWorld::get();
    if (Facade::existingManager() == nullptr)
    {
        struct Release : juce::DeletedAtShutdown
        {
            ~Release() override { Facade::releaseSharedManager(); }
        };
        new Release();
        Facade::sharedManager();
    }
    return world;
}

// The engine facade on the null output with the session, as the application
// runs them without a window.
struct Session
{
    Session()
    {
        platform::AudioPlatform::useNullOutput();
        engine = djengine::DjEngineIF::getInstance();
        if (engine != nullptr)
            session = std::make_unique<vqxfrm::EngineSession> (*engine);
    }
    ~Session()
    {
        if (engine != nullptr)
        {
            engine->getSystem()->stopDevice();
            session->releaseBridge();
            engine->getSystem()->releaseNodes();
        }
        session.reset();
        djengine::DjEngineIF::deleteInstance();
        platform::AudioPlatform::useOffline (nullptr, nullptr);
    }

    // Runs `line` and waits (on this, the message thread) for its final reply.
    std::string run (const std::string& line)
    {
        auto reply = session->execute (line);
        testkit::pumpMessagesUntil ([&] { return session->settle (reply); }, 90000);
        return reply;
    }

    djengine::DjEngineIF* engine = nullptr;
    std::unique_ptr<vqxfrm::EngineSession> session;
};

TEST (BeatportSession, TheLoadWordFetchesABeatportTrackForTheDeckAndTheDeckHoldsIt)
{
    auto& world = beatportWorld();
    const auto bytes = testkit::makeAacM4a (20.0);
    ASSERT_FALSE (bytes.empty());
    world.serveTrack (1061, bytes);
    Session rig;
    ASSERT_NE (rig.session, nullptr);

    struct Case
    {
        std::string line, reply, event;
    };
    // The track path as given, or in a URL; a path without a number is no
    // track. The deck's report names the track by its path (it is no file).
    const Case cases[] = {
        { "load 1 /v4/catalog/tracks/1061/", "ok deck1 beatport track 1061",
          "event loadedTrackChanged 1 type 2 /v4/catalog/tracks/1061/" },
        { "load 2 https://api.example/v4/catalog/tracks/1061/", "ok deck2 beatport track 1061",
          "event loadedTrackChanged 2 type 2 /v4/catalog/tracks/1061/" },
        { "load 2 /v4/catalog/tracks/none/", "error: not a Beatport track: /v4/catalog/tracks/none/", "" },
    };
    EXPECT_EQ (rig.run ("events on"), "ok");
    for (const auto& c : cases)
    {
        // The reply is the last line; event lines come before it.
        const auto lines = juce::StringArray::fromLines (juce::String (rig.run (c.line)));
        EXPECT_EQ (lines[lines.size() - 1].toStdString(), c.reply) << c.line;
        if (c.event.empty())
            EXPECT_FALSE (lines.joinIntoString ("\n").contains ("loadedTrackChanged")) << c.line;
        else
            EXPECT_TRUE (lines.contains (juce::String (c.event))) << lines.joinIntoString ("\n");
    }
    rig.run ("events off");

    // Fetched once, for deck 1 through the streaming facade, with the user's
    // token for its metadata; both decks hold it.
    EXPECT_EQ (world.server.requestsTo ("/catalog/tracks/1061/download/").size(), 1u);
    const auto& fetches = Facade::existingManager()->getDownloadData();
    ASSERT_EQ (fetches.count (1), 1u);
    EXPECT_EQ (fetches.at (1).serviceID, Facade::beatport);
    EXPECT_EQ (fetches.at (1).songInfo->filePath, "/v4/catalog/tracks/1061/");
    const auto status = rig.run ("status");
    EXPECT_NE (status.find ("deck1 paused at"), std::string::npos) << status;
    EXPECT_NE (status.find ("deck2 paused at"), std::string::npos) << status;

    // Signed out, a load is refused at once.
    world.service().logout();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! world.service().isLoggedIn(); }, 30000));
    world.serveTrack (1062, bytes);
    EXPECT_EQ (rig.run ("load 1 /v4/catalog/tracks/1062/"), "error: not signed in to Beatport");
    EXPECT_TRUE (world.server.requestsTo ("/catalog/tracks/1062/download/").empty());
}

} // namespace
