// `load DECK soundcloud:tracks:ID` in the command session, on the offline
// device, with the SoundCloud service logged in against a server on
// 127.0.0.1: the streaming facade fetches the track for the deck, the deck
// starts once its first seconds are in and plays while the rest arrives; a
// server that stalls costs silence where the bytes are missing, never a
// stopped device or an unanswered command. Each case runs in a process of
// its own (the registry's service is the program's).

#include "EngineTestRig.h"

#include "Common/Streaming/SoundCloudDownloadWorld.h"
#include "Source/engine/DjEngineIF.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"

#include "Source/Audio/AudioSource/reader/FileReader/JuceAudioReaderWrapper.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "support/ByteGate.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Facade = streaming::YvqStreamingManager;
using streamingtest::SoundCloudDownloadWorld;

constexpr std::size_t kPiece = 98304;
constexpr int kBlock = 256;

// The logged-in SoundCloud world whose service the shared facade
// initialises, as the application's streaming set-up does; the facade is
// released at shut-down.
SoundCloudDownloadWorld& streamingWorld()
{
    return SoundCloudDownloadWorld::get ([] (streaming::SoundCloudService&) {
        struct Release : juce::DeletedAtShutdown
        {
            ~Release() override { Facade::releaseSharedManager(); }
        };
        new Release();
        Facade::sharedManager();
    });
}

// The session over the engine facade on the offline device; this thread
// renders the device's blocks and is the message thread.
struct SessionRig
{
    SessionRig() : rig (kBlock, true, true)
    {
        session = std::make_unique<vqxfrm::EngineSession> (*djengine::DjEngineIF::getInstance());
    }

    ~SessionRig()
    {
        session->releaseBridge();
        session.reset();
    }

    // One device block, its left channel appended and the deck's position
    // when it was rendered; false when the device did not render it.
    bool block()
    {
        positions.push_back (rig.getDeck (0).getPlayState()->playingPos.load());
        const bool rendered = rig.render (1, &left);
        testkit::pumpMessages (0);
        return rendered;
    }

    // A command line and its final reply, the device rendering meanwhile;
    // `blocks` counts the blocks it took.
    std::string run (const std::string& line, int* blocks = nullptr)
    {
        auto reply = session->execute (line);
        for (int i = 0; i < 20000; ++i)
        {
            if (session->settle (reply))
            {
                if (blocks != nullptr)
                    *blocks = i;
                return reply;
            }
            if (! block())
                return "the device stopped rendering";
            testkit::pumpMessages (1);
        }
        return "no reply to " + line;
    }

    static double rms (const float* x, int n)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / n);
    }
    double blockLevel (std::size_t index) const { return rms (left.data() + index * kBlock, kBlock); }

    enginetest::EngineRig rig;
    std::unique_ptr<vqxfrm::EngineSession> session;
    std::vector<float> left;
    std::vector<int> positions;
};
} // namespace

TEST (SessionSoundCloud, ATrackPlaysWhileItArrivesAndAStalledServerCostsOnlySilence)
{
    auto& world = streamingWorld();
    ASSERT_TRUE (world.service().isLoggedIn());
    // The stall lasts as long as the test takes on a loaded machine: the
    // transfer is never abandoned for it.
    auto settings = platform::UrlSession::getSettings();
    settings.lowSpeedSeconds = 600;
    platform::UrlSession::setSettings (settings);
    SessionRig s;

    testkit::TemporaryFolder folder;
    const auto mp3 = folder.file ("tone.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 30 * 44100, 440.0), mp3,
                                            { "-c:a", "libmp3lame", "-b:a", "320k" }));
    const auto bytes = testkit::readBytes (mp3);
    testkit::ByteGate gate;
    world.serveGatedTrack (1301, bytes, gate);
    const auto key = world.key (1301);
    auto& cache = soundcloud::SoundCloudCompressDataManager::getInstance();

    // Words the session refuses: a track of no service, one that is not a
    // track key.
    EXPECT_EQ (s.run ("load 1 soundcloud:users:5").rfind ("error: ", 0), 0u);
    EXPECT_EQ (s.run ("load 1 soundcloud:tracks:x").rfind ("error: ", 0), 0u);

    // The file played from disk on the deck first: what the deck gives at
    // each position is what the streamed track must give there. A pause
    // stops the deck at once (no stop time), so the streamed track starts
    // from a deck and a mixer that are silent, as the file did.
    EXPECT_EQ (s.run ("pref StopTime 0").rfind ("ok", 0), 0u);
    EXPECT_EQ (s.run ("xfassign 1 thru"), "ok");
    EXPECT_EQ (s.run ("fader 1 1").rfind ("ok", 0), 0u);
    ASSERT_EQ (s.run ("load 1 " + mp3.getFullPathName().toStdString()).rfind ("ok", 0), 0u);
    EXPECT_EQ (s.run ("deck1 play").rfind ("ok", 0), 0u);
    while (s.positions.back() < 20 * 44100)
        ASSERT_TRUE (s.block());
    // The last block rendered at each position (the deck stands before it
    // plays).
    std::map<int, std::vector<float>> fromDisk;
    for (std::size_t i = 0; i < s.positions.size(); ++i)
        fromDisk[s.positions[i]].assign (s.left.begin() + (std::ptrdiff_t) (i * kBlock),
                                         s.left.begin() + (std::ptrdiff_t) ((i + 1) * kBlock));
    EXPECT_EQ (s.run ("deck1 pause").rfind ("ok", 0), 0u);
    // The streamed track comes to a deck that stands.
    for (int still = 0; still < 2;)
    {
        ASSERT_TRUE (s.block());
        const auto n = s.positions.size();
        still = s.positions[n - 1] == s.positions[n - 2] ? still + 1 : 0;
        ASSERT_LT (s.positions.back(), 30 * 44100) << "the paused deck never stood";
    }
    s.left.clear();
    s.positions.clear();

    // The tail and the first three pieces: the first five seconds are in,
    // the server then stalls. The deck's report (an event line before the
    // reply) names the track by its key, which is no file.
    gate.allow (4 * kPiece);
    EXPECT_EQ (s.run ("events on"), "ok");
    const auto loaded = s.run ("load 1 " + key.toStdString());
    s.run ("events off");
    ASSERT_EQ (loaded.substr (loaded.rfind ('\n') + 1), "ok deck1 " + key.toStdString()) << loaded;
    EXPECT_NE (("\n" + loaded).find ("\nevent loadedTrackChanged 1 type 6 " + key.toStdString() + "\n"), std::string::npos)
        << loaded;
    EXPECT_EQ (world.server.requestsTo ("/media/1301.mp3").empty(), false);
    EXPECT_EQ (s.run ("deck1 play").rfind ("ok", 0), 0u);
    const auto announced = (int) cache.getPublishedSamples (key);
    ASSERT_GE (announced, 5 * 44100 - 2048);
    ASSERT_FALSE (cache.isComplete (key));

    // The deck has the whole track's length while most of it is missing.
    vqxfrm::JuceAudioReaderWrapper disk;
    ASSERT_TRUE (disk.open (mp3.getFullPathName()));
    auto& state = *s.rig.getDeck (0).getPlayState();
    EXPECT_EQ (state.getTotalLengthInSample(), (int) disk.getLength());

    // Played on while the server stalls: every block renders; the deck
    // sounds, without a gap, up to the audio that is in, and plays on past
    // it in silence; a command is answered meanwhile.
    const auto played = s.left.size() / kBlock;
    std::size_t stalledSince = 0;
    while (stalledSince == 0 || s.positions.size() < stalledSince + 2 * 44100 / kBlock)
    {
        ASSERT_TRUE (s.block());
        if (stalledSince == 0 && s.positions.back() >= announced)
            stalledSince = s.positions.size();
        ASSERT_LT (s.positions.size(), played + 20u * 44100 / kBlock)
            << "at " << s.positions.back() << " of " << state.getTotalLengthInSample() << ", announced " << announced;
    }
    int statusBlocks = -1;
    EXPECT_EQ (s.run ("status", &statusBlocks).rfind ("ok deck1 playing", 0), 0u);
    EXPECT_LT (statusBlocks, 100);
    // Still playing, well past the audio that is in.
    while (s.positions.back() < announced + 2 * 44100)
    {
        ASSERT_TRUE (s.block());
        ASSERT_LT (s.positions.size(), played + 40u * 44100 / kBlock) << "the deck stood at " << s.positions.back();
    }
    EXPECT_TRUE (state.playing.load());
    // Whether block `i` is what the deck gave at its position playing the
    // file from disk.
    const auto sameAsDisk = [&] (std::size_t i) {
        const auto found = fromDisk.find (s.positions[i]);
        return found != fromDisk.end()
            && std::equal (found->second.begin(), found->second.end(), s.left.begin() + (std::ptrdiff_t) (i * kBlock));
    };
    // Where block `i` leaves the file's samples, for a failure's message:
    // the first differing frame, both values there, both blocks' levels and
    // the blocks since the deck sounded again.
    const auto describeDifference = [&] (std::size_t i, std::size_t soundBack) {
        const auto found = fromDisk.find (s.positions[i]);
        if (found == fromDisk.end())
            return std::string ("no block of the file at that position");
        std::size_t k = 0;
        while (k < (std::size_t) kBlock && s.left[i * kBlock + k] == found->second[k])
            ++k;
        const auto at = std::min (k, (std::size_t) kBlock - 1);
        return "frame " + std::to_string (k) + " of the block: " + std::to_string (s.left[i * kBlock + at]) + " for "
             + std::to_string (found->second[at]) + "; level " + std::to_string (s.blockLevel (i)) + " for "
             + std::to_string (SessionRig::rms (found->second.data(), kBlock)) + "; blocks since the sound came back "
             + std::to_string (i - soundBack);
    };
    std::size_t firstAudible = 0;
    while (firstAudible < s.positions.size() && s.blockLevel (firstAudible) < 0.01)
        ++firstAudible;
    ASSERT_LT (firstAudible, s.positions.size());
    ASSERT_LT (s.positions[firstAudible], 44100);
    int sounding = 0, silent = 0;
    for (auto i = firstAudible; i < s.positions.size(); ++i)
    {
        if (s.positions[i] + kBlock <= announced - 44100)
        {
            EXPECT_GT (s.blockLevel (i), 0.01) << "a gap at " << s.positions[i];
            EXPECT_TRUE (sameAsDisk (i)) << "not the file's samples at " << s.positions[i];
            ++sounding;
        }
        else if (i >= stalledSince + 4)
        {
            EXPECT_EQ (s.blockLevel (i), 0.0) << "sound without its bytes at " << s.positions[i];
            ++silent;
        }
    }
    EXPECT_GT (sounding, 3 * 44100 / kBlock);
    EXPECT_GT (silent, 44100 / kBlock);

    // The rest arrives: the deck, never asked to play again, sounds again
    // soon after where it stood, without a gap, and from there on plays the
    // file's samples.
    gate.allow (bytes.size());
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return cache.isComplete (key); }, 20000));
    const auto releasedAt = s.positions.back();
    const std::size_t resumeFrom = s.left.size() / kBlock;
    std::size_t resumed = resumeFrom;
    for (;; ++resumed)
    {
        ASSERT_TRUE (s.block());
        if (s.blockLevel (resumed) > 0.01)
            break;
        ASSERT_LT (resumed, resumeFrom + 10u * 44100 / kBlock) << "the deck stayed silent after the bytes came";
    }
    EXPECT_TRUE (state.playing.load());
    const auto resumedAt = s.positions[resumed];
    EXPECT_LT (resumedAt, releasedAt + 3 * 44100);
    while (s.positions.back() < resumedAt + 2 * 44100)
        ASSERT_TRUE (s.block());
    for (auto i = resumed; i < s.positions.size(); ++i)
        EXPECT_GT (s.blockLevel (i), 0.01) << "a gap at " << s.positions[i] << " after the bytes came";
    // After the block that fades in from the silence (as the deck does
    // after any missing audio), the file's samples.
    for (auto i = resumed + 1; i < s.positions.size(); ++i)
        EXPECT_TRUE (sameAsDisk (i)) << "not the file's samples at " << s.positions[i] << " after the bytes came ("
                                     << describeDifference (i, resumed) << ")";
    EXPECT_EQ (state.getTotalLengthInSample(), (int) disk.getLength());
}

// A server that stalls from the very start: the fetch's open gives up at
// its connection bound (even with transfers let stall for ten minutes) and
// the load is answered then, with an error that says so, not at the
// session's own limit; the deck stays empty.
TEST (SessionSoundCloud, ALoadWhoseServerStallsFromTheStartFailsAtTheOpenBound)
{
    auto& world = streamingWorld();
    ASSERT_TRUE (world.service().isLoggedIn());
    auto settings = platform::UrlSession::getSettings();
    settings.lowSpeedSeconds = 600;
    platform::UrlSession::setSettings (settings);
    SessionRig s;

    world.stallTrack (1303);
    const auto key = world.key (1303).toStdString();
    world.heard.take();
    const auto reply = s.run ("load 1 " + key);
    EXPECT_EQ (reply.rfind ("error: the fetch of " + key + " ended before the track could play", 0), 0u) << reply;
    EXPECT_EQ (world.heard.take(), std::vector<std::string> { "stream error " + key });
    EXPECT_EQ (s.run ("status").rfind ("ok deck1 empty", 0), 0u);
    EXPECT_FALSE (soundcloud::SoundCloudCompressDataManager::getInstance().contains (world.key (1303)));
}

// The same stall with the load going through the deck screen, as `load`
// does when the program has its window: the screen asks the facade as its
// browser's loads do, and the reply comes at the open bound too, not at the
// session's own limit. A track whose server answers loads the same way.
TEST (SessionSoundCloud, ALoadThroughTheDeckScreenWhoseServerStallsFromTheStartFailsAtTheOpenBound)
{
    auto& world = streamingWorld();
    ASSERT_TRUE (world.service().isLoggedIn());
    auto settings = platform::UrlSession::getSettings();
    settings.lowSpeedSeconds = 600;
    platform::UrlSession::setSettings (settings);
    SessionRig s;

    // The deck screen in a window of its own, settings in a folder of the
    // test's own, its engine load the session's bridge, as the program's.
    testkit::TemporaryFolder folder;
    platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
    platform::DocumentsFolder::set (folder.get().getChildFile ("Documents").getFullPathName());
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
    auto screen = deck::JogMainViewController::sharedInstance();
    screen->engineLoad = [&s] (int deckIndex, const AudioID& id, const juce::String& path, int mode) {
        return s.session->getBridge()->selectSongReflect (deckIndex, id, path, mode);
    };
    auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
    window->setRootViewController (screen);
    window->makeKey();
    s.session->setScreenLoader ([screen] (int deck, const AudioID& id, const juce::String& location, const juce::String& title) {
        auto song = std::make_shared<db::BrowseSongInfo>();
        song->audioID = id;
        song->filePath = location;
        song->title = title;
        return screen->selectSongReflectFromBrowse (deck + 1, std::move (song), false);
    });

    world.stallTrack (1304);
    const auto key = world.key (1304).toStdString();
    world.heard.take();
    const auto reply = s.run ("load 1 " + key);
    EXPECT_EQ (reply.rfind ("error: the fetch of " + key + " ended before the track could play", 0), 0u) << reply;
    EXPECT_EQ (world.heard.take(), std::vector<std::string> { "stream error " + key });
    EXPECT_EQ (s.run ("status").rfind ("ok deck1 empty", 0), 0u);
    EXPECT_FALSE (soundcloud::SoundCloudCompressDataManager::getInstance().contains (world.key (1304)));

    // A server that answers: the same way in loads the track.
    const auto mp3 = folder.file ("tone.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 12 * 44100, 440.0), mp3,
                                            { "-c:a", "libmp3lame", "-b:a", "320k" }));
    const auto bytes = testkit::readBytes (mp3);
    // Open for every byte, the tail's second sending included; the server
    // may still wait on it after the case.
    static testkit::ByteGate gate;
    gate.allow (2 * bytes.size());
    world.serveGatedTrack (1305, bytes, gate);
    const auto answered = world.key (1305).toStdString();
    EXPECT_EQ (s.run ("load 1 " + answered), "ok deck1 " + answered);
    const auto status = s.run ("status");
    EXPECT_EQ (status.rfind ("ok deck1 empty", 0), std::string::npos) << status;
    vqxfrm::JuceAudioReaderWrapper disk;
    ASSERT_TRUE (disk.open (mp3.getFullPathName()));
    EXPECT_EQ (s.rig.getDeck (0).getPlayState()->getTotalLengthInSample(), (int) disk.getLength()) << status;

    s.session->setScreenLoader (nullptr);
    screen->engineLoad = nullptr;
    window->setRootViewController (nullptr);
    platform::DocumentsFolder::set ({});
    platform::UserDefaults::setStandardFile ({});
}
