// A Beatport track on an engine deck, fetched from a real TLS server on
// 127.0.0.1: what a deck plays once the user has signed out. Each case runs
// in a process of its own (the registry's service is the program's).

#include "BeatportWorld.h"

#include "DJ/DjPlayer/DeckTestRig.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/reader/FileReader/BeatportReader.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"

#include <cmath>

namespace
{

using beatporttest::BeatportWorld;
using testkit::RealtimeGuard;

// A juce thread (not the message thread) that opens the track the way a
// deck's buffering thread does, which fetches it.
struct Fetch : juce::Thread
{
    explicit Fetch (juce::String pathIn) : juce::Thread ("DeckBuffer"), path (std::move (pathIn)) {}
    ~Fetch() override { stopThread (30000); }
    void run() override
    {
        opened = reader.open (path);
        returned = true;
    }
    juce::String path;
    vqxfrm::BeatportReader reader;
    std::atomic<bool> opened { false }, returned { false };
};

float peakOf (const std::vector<float>& x)
{
    float p = 0.0f;
    for (float v : x)
        p = std::max (p, std::abs (v));
    return p;
}

TEST (BeatportDeck, ATrackPlaysSilenceWithoutBlockingTheAudioThreadOnceTheUserSignsOut)
{
    auto& world = BeatportWorld::get();
    const auto bytes = testkit::makeAacM4a (40.0);
    ASSERT_FALSE (bytes.empty());
    world.serveTrack (1051, bytes);
    const auto location = BeatportWorld::path (1051);
    {
        Fetch fetch (location);
        fetch.startThread();
        ASSERT_TRUE (partnertest::waitFor ([&] { return fetch.returned.load(); }));
        ASSERT_TRUE (fetch.opened);
        ASSERT_TRUE (partnertest::waitFor ([&] { return BeatportWorld::store().isComplete (location); }));
    }

    decktest::DeckRig rig;
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->location = location;
    info->tempo = 120.0f;
    ASSERT_NE (static_cast<vqxfrm::IDjPlayerControl&> (rig.deck (0)).load (nullptr, info.get(), nullptr), 0);
    rig.command ("0 deck1 play");
    std::vector<float> signedIn;
    rig.render (80, &signedIn);
    EXPECT_GT (peakOf (signedIn), 0.1f);

    // The user signs out; the whole track stays in the store.
    world.service().logout();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([] { return ! beatport::BeatportCompressDataManager::isSignedIn(); }, 30000));
    ASSERT_TRUE (BeatportWorld::store().isComplete (location));

    // Loaded again, on the other deck, it plays silence, and every block is
    // rendered without a lock, an allocation or I/O.
    rig.command ("0 deck1 pause");
    rig.render (40);
    ASSERT_FALSE (decktest::playing (rig.deck (0)));
    ASSERT_NE (static_cast<vqxfrm::IDjPlayerControl&> (rig.deck (1)).load (nullptr, info.get(), nullptr), 0);
    rig.command ("0 deck2 play");
    auto& renderer = rig.getRenderer();
    auto& runner = rig.getRunner();
    std::vector<float> left ((size_t) rig.blockFrames()), right ((size_t) rig.blockFrames()), signedOut;
    RealtimeGuard::resetViolations();
    const int blocks = 2 * 44100 / rig.blockFrames();
    for (int b = 0; b < blocks; ++b)
    {
        std::string error;
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        {
            RealtimeGuard guard;
            ASSERT_TRUE (renderer.renderBlock (left.data(), right.data()));
        }
        runner.waitForStretchWorkers();
        runner.deliverNotifications();
        signedOut.insert (signedOut.end(), left.begin(), left.end());
        signedOut.insert (signedOut.end(), right.begin(), right.end());
    }
    if (RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (RealtimeGuard::violationCount(), 0u) << RealtimeGuard::describeViolations();
    }
    EXPECT_EQ (peakOf (signedOut), 0.0f);
    EXPECT_TRUE (decktest::playing (rig.deck (1)));
    EXPECT_GE (decktest::position (rig.deck (1)), blocks * rig.blockFrames() / 2);
}

} // namespace
