// Streamed tracks for the decks through the shared facade over the
// registry's services: a SoundCloud track from a server on 127.0.0.1 and a
// Beatport-like service reach the deck screen's delegate through the load
// listener, with their progress; releasing the facade shuts the services
// down in order. Each case runs in a process of its own (the registry's
// services are the program's).
#include "DeckDelegate.h"

#include "Common/Streaming/SoundCloudDownloadWorld.h"
#include "Source/Audio/AudioSource/reader/FileReader/JuceAudioReaderWrapper.h"
#include "Source/Audio/AudioSource/reader/FileReader/SoundCloudReader.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Facade = streaming::YvqStreamingManager;
using streamingtest::SoundCloudDownloadWorld;

// A service in the registry's Beatport slot that fetches on a thread of its
// own: show, half way, hide, then the completion; or the status it is given.
struct FetchingService : streaming::StreamingService
{
    // Claims locations by their prefix: "/v4/catalog/tracks/77/" is its own, a SoundCloud key is
    // not.
    bool isServiceTrack (const juce::String& location) const override { return location.startsWith ("/v4/catalog/tracks/"); }
    void requestDownload (const juce::String&, int deck, juce::MessageListener* target, juce::Message* completion,
                          streaming::StreamingProgressInterface* sink) override
    {
        // Waits for the previous fetch. Assigning to a std::thread that is still joinable would
        // end the program.
        finish();
        // The thread owns a reference to the message, so it lives until it is posted or dropped.
        // The sink is held weakly, and if it is gone when the thread starts, nothing is reported
        // and no completion is sent.
        fetch = std::thread ([this, deck, target, owned = juce::Message::Ptr (completion),
                              progress = juce::WeakReference<streaming::StreamingProgressInterface> (sink)] {
            auto* to = progress.get();
            if (to == nullptr)
                return;
            if (failWith != 0)
            {
                // A failure replaces the whole sequence: no progress is shown and the completion
                // is not posted, so the deck loads nothing.
                to->errorStatus (deck, failWith);
                return;
            }
            to->showProgress (deck);
            to->progressValue (deck, 0.5);
            to->hideProgress (deck);
            // Posted last, after the progress has been hidden, which is why the deck sees "load 2"
            // after "hide 2".
            target->postMessage (owned.get());
        });
    }
    // Notes whether SoundCloud still had its auth object at this moment. That is how the release
    // test learns which service was shut down first.
    void shutdown() override
    {
        const auto* soundCloud = streaming::StreamingManager::getInstance().getService (streaming::StreamingManager::soundCloudService);
        soundCloudWasUp = dynamic_cast<const streaming::SoundCloudService&> (*soundCloud).getAuth() != nullptr;
        ++shutdowns;
    }
    void finish()
    {
        if (fetch.joinable())
            fetch.join();
    }
    // A std::thread destroyed while joinable ends the program, and the thread also uses this
    // object, so it must finish first.
    ~FetchingService() override { finish(); }

    int failWith = 0;
    std::thread fetch;
    int shutdowns = 0;
    bool soundCloudWasUp = false;
};

// The SoundCloud world whose service the shared facade initialises, with
// the fetching service beside it; the facade is released at shut-down,
// after the download side.
struct FacadeWorld
{
    static FacadeWorld& get()
    {
        // Made on first use and never deleted, so its pointers stay usable until the process ends
        // and no destructor runs at exit.
        static auto* world = new FacadeWorld();
        return *world;
    }

    FacadeWorld()
        : soundCloud (SoundCloudDownloadWorld::get ([this] (streaming::SoundCloudService&) {
              // The fetching service has to be in the registry before sharedManager is called
              // below, so that the facade finds it when it is made.
              auto made = std::make_unique<FetchingService>();
              // Keeps a plain pointer before the ownership moves to the registry; the registry
              // decides how long the service lives.
              beatport = made.get();
              streaming::StreamingManager::getInstance().installService (streaming::StreamingManager::beatportService, std::move (made));
              struct Release : juce::DeletedAtShutdown
              {
                  ~Release() override { Facade::releaseSharedManager(); }
              };
              // The object is not kept here because JUCE's DeletedAtShutdown registers it and
              // deletes it at shut-down. Such objects are deleted newest first, so the place of
              // this line sets when the facade is released.
              new Release();
              Facade::sharedManager();
          }))
    {
    }

    // Must stay declared before soundCloud. Members are initialised in order, so a later place
    // would run this null initialiser after the callback had set the pointer and lose it.
    FetchingService* beatport = nullptr; // set while soundCloud is made
    SoundCloudDownloadWorld& soundCloud;
};

// Reads from the first frame into a buffer sized beforehand, so both readers can be compared frame
// by frame.
std::vector<vqxfrm::Float2> readFrames (vqxfrm::AbstractReader& reader, int count)
{
    std::vector<vqxfrm::Float2> frames ((size_t) count);
    reader.read (0, frames.data(), count);
    return frames;
}
} // namespace

TEST (StreamingFacadeFetch, ASoundCloudTrackReachesTheDeckThroughTheLoadListenerAndReadsAsTheFile)
{
    auto& world = FacadeWorld::get();
    auto& facade = Facade::sharedManager();
    ASSERT_TRUE (world.soundCloud.service().isLoggedIn());
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("track.mp3");
    // 8 * 44100 = 352800 frames make eight seconds of tone, which at 320 kbit/s come to roughly
    // 320000 bytes of MP3.
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 8 * 44100, 440.0), file,
                                            { "-c:a", "libmp3lame", "-b:a", "320k" }));
    const auto bytes = testkit::readBytes (file);
    world.soundCloud.serveTrack (1201, std::string (bytes.begin(), bytes.end()));

    streamingtest::DeckDelegate deck;
    facade.setDelegate (&deck);
    const auto song = streamingtest::streamedSong (6, 1201, SoundCloudDownloadWorld::key (1201));
    // Asked before and after the fetch: yes while the data is missing, no once it is complete.
    EXPECT_TRUE (facade.isNeedDownload (Facade::soundCloud, *song, 1));
    facade.requestDownlaod (Facade::soundCloud, song, 1, true);
    // Waits for both the load call and the complete data, since neither is taken to imply the
    // other. The checks below need the deck's record and also the whole file.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        return ! deck.loaded.empty() && soundcloud::SoundCloudCompressDataManager::getInstance().isComplete (song->filePath);
    }, 20000));
    // Leaves time for a stray second load to arrive; the comparison that follows allows exactly
    // one, with the same record.
    testkit::pumpMessages (100);
    EXPECT_EQ (deck.loaded, std::vector<std::shared_ptr<const db::BrowseSongInfo>> { song });
    EXPECT_TRUE (deck.calls.contains ("load 1 play"));
    // How many progress calls come, and with which values, depends on how the data arrives, so it
    // is enough that there is one.
    EXPECT_TRUE (std::any_of (deck.calls.begin(), deck.calls.end(), [] (const juce::String& c) { return c.startsWith ("progress 1 "); }));
    EXPECT_TRUE (deck.onMainThread);
    EXPECT_FALSE (facade.isNeedDownload (Facade::soundCloud, *song, 1));

    // What the deck reads is the file's audio.
    vqxfrm::SoundCloudReader reader;
    ASSERT_TRUE (reader.open (deck.loaded[0]->filePath));
    vqxfrm::JuceAudioReaderWrapper disk;
    ASSERT_TRUE (disk.open (file.getFullPathName()));
    // The stream is read below with the disk file's length, so the lengths must agree first or the
    // comparison would cover the wrong number of frames.
    ASSERT_EQ (reader.getLength(), disk.getLength());
    const auto fromStream = readFrames (reader, (int) disk.getLength());
    const auto fromFile = readFrames (disk, (int) disk.getLength());
    // Samples are compared without a tolerance: the same MP3 bytes must decode to the same values
    // by either route.
    EXPECT_TRUE (std::equal (fromStream.begin(), fromStream.end(), fromFile.begin(),
                             [] (const auto& a, const auto& b) { return a.left == b.left && a.right == b.right; }));
    reader.close();
    facade.setDelegate (nullptr);
}

TEST (StreamingFacadeFetch, ABeatportTrackReachesTheDeckAndAFailedFetchShowsItsMessage)
{
    auto& world = FacadeWorld::get();
    auto& facade = Facade::sharedManager();
    streamingtest::DeckDelegate deck;
    facade.setDelegate (&deck);
    const auto song = streamingtest::streamedSong (2, 77, "/v4/catalog/tracks/77/");
    facade.requestDownlaod (Facade::beatport, song, 2, false);
    // Three progress calls and the load make four. The play flag was false, so the load is
    // recorded without "play".
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return deck.calls.size() == 4; }));
    EXPECT_EQ (deck.calls, juce::StringArray ({ "show 2", "progress 2 0.5", "hide 2", "load 2" }));
    EXPECT_EQ (deck.loaded[0], song);

    std::vector<juce::String> messages;
    // The shared facade posts to the program's default centre, not to one of the test's own, so
    // this observer must be removed before messages goes out of scope.
    platform::NotificationCenter::defaultCenter().addObserver (&messages, Facade::DidDownloadErrorOccured, nullptr,
        [&] (const platform::Notification& n) { messages.push_back (n.userInfo[Facade::KeyErrorString].toString()); });
    for (const int status : { 12, 1 })
    {
        world.beatport->failWith = status;
        facade.requestDownlaod (Facade::beatport, song, 2, false);
        // Ends the fetch thread, which reads failWith, before the next round changes it. The two
        // errors are handled only when messages are pumped below.
        world.beatport->finish();
    }
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return messages.size() == 2; }));
    platform::NotificationCenter::defaultCenter().removeObserver (&messages);
    for (const auto& message : messages)
        EXPECT_EQ (message, platform::LocalizedString::get ("Caution_StreamingServerNetworkError"));
    facade.setDelegate (nullptr);
}

TEST (StreamingFacadeFetch, ReleasingTheFacadeShutsBeatportThenSoundCloudDown)
{
    auto& world = FacadeWorld::get();
    // The facade was made along with the world; existingManager only reports it, as the null after
    // the release shows.
    ASSERT_NE (Facade::existingManager(), nullptr);
    EXPECT_EQ (world.soundCloud.service().getNumListeners(), 3); // the facade's, the service's client and the test's
    // The Release object calls this again at shut-down, so it has to accept that the facade is
    // already gone.
    Facade::releaseSharedManager();
    EXPECT_EQ (Facade::existingManager(), nullptr);
    EXPECT_EQ (world.soundCloud.service().getNumListeners(), 1); // the facade left, the client ended
    // The service is still there to be asked, since releasing the facade shuts it down but leaves
    // it in the registry.
    EXPECT_EQ (world.beatport->getNumListeners(), 0);
    EXPECT_EQ (world.beatport->shutdowns, 1);
    // SoundCloud still had its auth object while Beatport was shutting down and has none now,
    // which together prove the order.
    EXPECT_TRUE (world.beatport->soundCloudWasUp);
    EXPECT_EQ (world.soundCloud.service().getAuth(), nullptr);
}
