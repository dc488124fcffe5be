// Preparing streamed tracks for the decks over scripted services: the free
// space a fetch needs, one noted fetch per deck, cancels for another track,
// completions after a cancel, and the progress relays on the main thread.
#include "DeckDelegate.h"
#include "FacadeFixture.h"

#include "Source/streaming/Facade/StreamingInfoMessage.h"
#include "Source/streaming/Facade/StreamingLoadListener.h"
#include "Source/Platform/Foundation/LocalizedString.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using streamingtest::Facade;
using streamingtest::FacadeFixture;
using streamingtest::streamedSong;

// Both ids lie above 2147483647, the largest signed 32-bit value, so an id cut to 32 bits on its
// way would no longer match.
const juce::String kTrackA = "soundcloud:tracks:3000000001", kTrackB = "soundcloud:tracks:3000000002";
} // namespace

TEST (DeckPreparation, AFetchStartsWithTwoHundredMebibytesFreeAndNotOneByteLess)
{
    FacadeFixture f;
    // 200 * 1024 * 1024 = 209715200. The fixture gives the facade a function that reads this
    // field, so a new value counts from the next request without building another facade.
    f.freeBytes = 209715200;
    f.facade.requestDownlaod (Facade::soundCloud, streamedSong (6, 3000000001LL, kTrackA), 1, true);
    // The cancel comes before the request even when the deck had no fetch. Taking the log also
    // empties it, so the check after the second request sees that request alone.
    EXPECT_EQ (f.soundCloud.takeDownloads(), juce::StringArray (juce::String ("cancel 1"), "request 1 " + kTrackA));
    ASSERT_EQ (f.facade.getDownloadData().count (1), 1u);
    EXPECT_TRUE (f.takePosted().empty());

    // One byte below the limit: the service must hear nothing at all, not even the cancel, or the
    // running fetch of track A would be lost to a request that cannot start.
    f.freeBytes = 209715199;
    f.facade.requestDownlaod (Facade::soundCloud, streamedSong (6, 3000000002LL, kTrackB), 1, true);
    EXPECT_TRUE (f.soundCloud.takeDownloads().isEmpty());
    EXPECT_EQ (f.facade.getDownloadData().at (1).songInfo->filePath, kTrackA); // the earlier fetch stays
    const auto posted = f.takePosted();
    ASSERT_EQ (posted.size(), 1u);
    EXPECT_EQ (posted[0].name, Facade::DidDownloadErrorOccured);
    EXPECT_EQ (posted[0].info[Facade::KeyErrorString].toString(), platform::LocalizedString::get ("Caution_StreamingNotEnoughStorage"));
}

TEST (DeckPreparation, ADeckAskedTwiceCancelsItsFirstFetchAndKeepsOneEntry)
{
    FacadeFixture f;
    auto first = streamedSong (6, 3000000001LL, kTrackA);
    auto second = streamedSong (2, 3000000001LL, "/v4/catalog/tracks/3000000001/");
    f.facade.requestDownlaod (Facade::soundCloud, first, 1, false);
    f.facade.requestDownlaod (Facade::beatport, second, 1, true);
    // Both logs are read after both requests. Each service has one cancel followed by its own
    // request, so the cancel goes to the service now being asked, and SoundCloud hears nothing
    // more when the deck turns to Beatport.
    EXPECT_EQ (f.soundCloud.takeDownloads(), juce::StringArray (juce::String ("cancel 1"), "request 1 " + kTrackA));
    EXPECT_EQ (f.beatport.takeDownloads(), juce::StringArray ({ "cancel 1", "request 1 /v4/catalog/tracks/3000000001/" }));
    ASSERT_EQ (f.facade.getDownloadData().size(), 1u);
    EXPECT_EQ (f.facade.getDownloadData().at (1).serviceID, Facade::beatport);
    // This compares shared pointers, so the entry must hold the very record that was passed in; an
    // equal copy would fail.
    EXPECT_EQ (f.facade.getDownloadData().at (1).songInfo, second);

    // The completion message the service was given names the deck, the
    // record and the play flag.
    const auto* message = dynamic_cast<const streaming::StreamingInfoMessage*> (f.beatport.lastCompletion.get());
    // The cast gives null both for no message and for a message of another type, and the assert
    // ends the test before the fields are read through it.
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->messageCode, 11);
    EXPECT_EQ (message->location, "/v4/catalog/tracks/3000000001/");
    EXPECT_EQ (message->playerNumber, 1);
    EXPECT_EQ (message->songInfo, second);
    EXPECT_TRUE (message->playFlag);
    // The receiver is the one shared load listener, not the facade, so a completion does not
    // depend on the address of the facade that asked.
    EXPECT_EQ (f.beatport.lastTarget, streaming::StreamingLoadListener::getInstance());
}

TEST (DeckPreparation, AnotherTrackCancelsTheDecksFetchAndItsLateCompletionLoadsNothing)
{
    FacadeFixture f;
    streamingtest::DeckDelegate deck;
    // The deck is declared after the fixture and so is destroyed before it. The delegate has to be
    // reset at the end, or the facade would be left with a pointer to a deck that is gone.
    f.facade.setDelegate (&deck);
    const auto a = streamedSong (6, 3000000001LL, kTrackA);
    const struct
    {
        std::shared_ptr<const db::BrowseSongInfo> given;
        bool cancels;
    } cases[] = {
        { streamedSong (6, 3000000001LL, "elsewhere"), false }, // the same identity: the fetch goes on
        { streamedSong (2, 3000000001LL, kTrackA), true },     // another audio type
        { streamedSong (6, 3000000002LL, kTrackA), true },     // another id
        { nullptr, true },
    };
    for (const auto& c : cases)
    {
        f.facade.requestDownlaod (Facade::soundCloud, a, 2, true);
        // Throws away the cancel and request of the set-up, so that the log below holds only what
        // cancelDownloadIfNeed caused.
        f.soundCloud.takeDownloads();
        f.facade.cancelDownloadIfNeed (c.given, 2);
        f.facade.cancelDownloadIfNeed (c.given, 1); // no fetch for deck 1
        EXPECT_EQ (f.soundCloud.takeDownloads(), c.cancels ? juce::StringArray ("cancel 2") : juce::StringArray());
        // The entry goes together with the cancel; its absence is what makes the completion below
        // load nothing.
        EXPECT_EQ (f.facade.getDownloadData().count (2), c.cancels ? 0u : 1u);
        // Plays the part of the completion message that arrives after the cancel. With the entry
        // kept the deck is told to load and play; with the entry gone the delegate hears nothing,
        // though the call itself is the same.
        f.facade.loadStreamingFile (2, a, true);
        EXPECT_EQ (deck.calls, c.cancels ? juce::StringArray() : juce::StringArray ("load 2 play"));
        deck.calls.clear();
    }
    // A cleared record of no identity is no fetch to cancel for a nil track.
    f.facade.requestDownlaod (Facade::soundCloud, streamedSong (0, 0, kTrackA), 3, false);
    f.soundCloud.takeDownloads();
    f.facade.cancelDownloadIfNeed (nullptr, 3);
    EXPECT_TRUE (f.soundCloud.takeDownloads().isEmpty());
    f.facade.setDelegate (nullptr);
}

TEST (DeckPreparation, ProgressFromADownloadThreadReachesTheDelegateOnTheMainThreadInOrder)
{
    FacadeFixture f;
    streamingtest::DeckDelegate deck;
    f.facade.setDelegate (&deck);
    std::thread download ([&] {
        f.facade.showProgress (1);
        f.facade.progressValue (1, 0.25);
        f.facade.progressMessage (1, "ignored");
        f.facade.progressValue (1, 0.5);
        f.facade.hideProgress (1);
    });
    // The main thread handles no messages while it waits here, so a relay that blocked until the
    // main thread had answered would hang the test.
    download.join();
    // Five calls were made but four are expected, since progressMessage is not passed on. The list
    // compared next also fixes their order.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return deck.calls.size() == 4; }));
    EXPECT_EQ (deck.calls, juce::StringArray ({ "show 1", "progress 1 0.25", "progress 1 0.5", "hide 1" }));
    EXPECT_TRUE (deck.onMainThread);
    f.facade.setDelegate (nullptr);
}
