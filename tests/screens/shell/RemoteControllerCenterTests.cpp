// The media remote commands and the now-playing information over the real
// bridge and engine (the offline output device): commands sent through the
// platform's command centre reach the decks' UI players. One engine and one
// deck screen per process.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/Services/NowPlayingInfoCenter.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/RemoteControllerCenter.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>

using Command = platform::RemoteCommandCenter::Command;
using Status = platform::RemoteCommandCenter::Status;

namespace
{
// Track length in milliseconds. The sample count 44100 * 20000 / 1000 gives 882000 samples, and
// its int product stays within 32 bits up to 48695 ms, so a longer track would need a wider type.
constexpr int kTrackMs = 20000;

// The rig builds the engine, the facade over it, the shared deck screen and the remote centre,
// then loads the same tone on both decks, so a test starts with two loaded, standing decks. The
// deck screen is a shared instance that outlives the rig, so whatever the constructor hangs on it
// must be taken off in the destructor.
struct RemoteRig
{
    RemoteRig() : rig (256, true, true)
    {
        // Comes before the facade and the screen are made, so settings they touch from here on go
        // to the rig's own folder.
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        // The engine pointer is dereferenced unchecked. The rig member is built before this body
        // runs, so the engine is already set up here.
        facade = std::make_unique<djplay::DJSystemFunction> (*djengine::DjEngineIF::getInstance());
        screen = deck::JogMainViewController::sharedInstance();
        screen->setDJSystemFunction_ (facade.get());
        centre = std::make_unique<shell::RemoteControllerCenter>();
        std::vector<float> tone ((size_t) (44100 * kTrackMs / 1000));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 44100.0);
        track = rig.writeTrack ("tone.wav", tone);
        // Registered with this as the observer, the key by which the destructor removes it again.
        platform::NotificationCenter::defaultCenter().addObserver (this, "RequestStartAudioSession", nullptr,
                                                                   [this] (const platform::Notification&) { ++sessionRequests; });
        for (int deck = 0; deck < 2; ++deck)
            load (deck);
    }
    ~RemoteRig()
    {
        // The handler captures this, so it goes first: a notification posted during the teardown
        // must not count into a dying object.
        platform::NotificationCenter::defaultCenter().removeObserver (this);
        centre.reset();
        // The screen lives on into the next test. Its records and its facade pointer are cleared
        // while the facade still exists, so it is not left pointing at a destroyed one.
        screen->SongInfo1_ = screen->SongInfo2_ = nullptr;
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        platform::UserDefaults::setStandardFile ({});
    }

    // ASSERT macros need a void function, and a failure leaves just this function: the constructor
    // carries on with the next deck.
    void load (int deck)
    {
        // Both decks take the same file under different ids, 70 for deck 0 and 71 for deck 1.
        ASSERT_EQ (facade->selectSongReflect (deck, { 1, 70 + deck, 0 }, juce::String (track), 0), 0);
        auto* state = facade->getPlayer (deck)->getState();
        // Loading goes on after selectSongReflect returns. Each round pumps messages and renders
        // two blocks, since the offline device moves on when it is rendered, until bit 0x10 of the
        // play mode is set.
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return (state->getPlayMode() & 0x10u) != 0;
        }));
    }
    // Decks count from 0 in this rig and from 1 in the centre, so plays (0) asks for deckPlays
    // (1).
    bool plays (int deck) const { return centre->deckPlays (deck + 1); }
    // Lets the commands' events reach the decks and the decks answer.
    void settle()
    {
        // The condition stays false, so the pump runs to its limit of 300. That gives an unwanted
        // reaction time to show up before a test checks that nothing changed.
        testkit::pumpMessagesUntil ([&] {
            rig.render (4);
            return false;
        }, 300);
    }
    // Brings a deck to the wanted state past the remote commands. The same eventPlay both starts
    // and stops, so it is sent just when the state differs; sent to a deck already in that state
    // it would turn it the other way.
    void setPlaying (int deck, bool playing)
    {
        if (plays (deck) != playing)
            facade->getPlayer (deck)->eventPlay();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return plays (deck) == playing;
        }));
    }

    // Declared first and so destroyed last: the facade, the screen pointer and the centre go
    // before the engine they work on.
    enginetest::EngineRig rig;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<deck::JogMainViewController> screen;
    std::unique_ptr<shell::RemoteControllerCenter> centre;
    std::string track;
    int sessionRequests = 0;
};
} // namespace

TEST (RemoteControl, PlayAndPauseReachTheSelectedDeckAndPauseStopsBoth)
{
    RemoteRig r;
    auto& commands = platform::RemoteCommandCenter::shared();
    EXPECT_TRUE (commands.isEnabled (Command::play));
    EXPECT_TRUE (commands.isEnabled (Command::pause));
    EXPECT_FALSE (commands.isEnabled (Command::nextTrack));
    EXPECT_FALSE (commands.isEnabled (Command::previousTrack));

    // Play starts the selected deck (deck 1 at first), after asking for the
    // audio session.
    EXPECT_EQ (commands.send (Command::play), Status::success);
    // The request is counted by the time send returns, with no pumping in between, whereas the
    // deck's start has to be waited for.
    EXPECT_EQ (r.sessionRequests, 1);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return r.plays (0);
    }));
    EXPECT_FALSE (r.plays (1));

    // Play while it plays changes nothing, and still succeeds.
    EXPECT_EQ (commands.send (Command::play), Status::success);
    r.settle();
    EXPECT_TRUE (r.plays (0));
    EXPECT_EQ (r.sessionRequests, 1);

    // Pause with both decks playing stops both.
    r.setPlaying (1, true);
    // Deck 2 was started through the facade, so deck 1 is still the selected one; its playing is
    // what lets the pause through to both.
    EXPECT_EQ (commands.send (Command::pause), Status::success);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return ! r.plays (0) && ! r.plays (1);
    }));

    // Pause while the selected deck stands does nothing, though the other plays.
    r.setPlaying (1, true);
    EXPECT_EQ (commands.send (Command::pause), Status::success);
    r.settle();
    EXPECT_TRUE (r.plays (1));
    EXPECT_FALSE (r.plays (0));

    // Publishing deck 2 selects it for the next commands.
    r.centre->remoteControllerAddSongInfo (2);
    // The flag mirrors the selection: true while deck 1 takes the commands, false once deck 2 has
    // been published.
    EXPECT_FALSE (r.centre->isRemotePlayControllerDeck1_);
    EXPECT_EQ (commands.send (Command::pause), Status::success);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return ! r.plays (1);
    }));
}

TEST (RemoteControl, NowPlayingCarriesTheDecksTrackRateAndWholeSeconds)
{
    RemoteRig r;
    // The screen and the test share this one record, and song refers into it. Artwork set through
    // song later therefore reaches the deck without assigning SongInfo1_ again.
    auto kept = std::make_shared<db::BrowseSongInfo>();
    auto& song = *kept;
    song.title = "Generated tone";
    song.artist = "Test";
    song.duration = 20.0;
    r.screen->SongInfo1_ = kept;
    r.screen->SongInfo2_ = nullptr;

    // One millisecond short of two seconds tells cutting from rounding: 1999 ms must be published
    // as 1, where rounding would give 2.
    r.facade->needleSearch (0, 1999);
    auto* state = r.facade->getPlayer (0)->getState();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return state->getElapsedTimeMs (false) == 1999;
    })) << state->getElapsedTimeMs (false);

    using Info = platform::NowPlayingInfoCenter;
    r.centre->remoteControllerAddSongInfo (1);
    auto info = Info::defaultCenter().nowPlayingInfo();
    // Title, artist, duration, elapsed time and rate make five entries. Without artwork its key is
    // left out, and with it the count is six.
    EXPECT_EQ (info.size(), 5);
    EXPECT_EQ (info[Info::title].toString(), "Generated tone");
    EXPECT_EQ (info[Info::artist].toString(), "Test");
    EXPECT_EQ ((double) info[Info::playbackDuration], 20.0);
    EXPECT_EQ ((int) info[Info::elapsedPlaybackTime], 1);
    EXPECT_EQ ((int) info[Info::playbackRate], 0);
    EXPECT_TRUE (r.centre->isRemotePlayControllerDeck1_);

    r.setPlaying (0, true);
    song.artworkImage = juce::Image (juce::Image::ARGB, 12, 8, true);
    r.centre->remoteControllerAddSongInfo (1);
    info = Info::defaultCenter().nowPlayingInfo();
    EXPECT_EQ (info.size(), 6);
    EXPECT_EQ ((int) info[Info::playbackRate], 1);
    // A plain pointer into the value held by info. As info is not assigned again until deck 2 is
    // published, this artwork stays alive through the comparisons below, and its address cannot be
    // taken by a new object.
    auto* artwork = dynamic_cast<platform::MediaItemArtwork*> (info[Info::artwork].getObject());
    ASSERT_NE (artwork, nullptr);
    EXPECT_EQ (artwork->bounds, juce::Rectangle<int> (0, 0, 12, 8));
    // A request for 300 × 300 still returns the picture at its own width of 12: it is not
    // enlarged.
    EXPECT_EQ (artwork->imageWithSize ({ 0, 0, 300, 300 }).getWidth(), 12);
    // Published again (the state poll): the same artwork, not made anew.
    r.centre->remoteControllerAddSongInfo (1);
    EXPECT_EQ (Info::defaultCenter().nowPlayingInfo()[Info::artwork].getObject(), artwork);
    // Another artwork on the deck: published in its place.
    song.artworkImage = juce::Image (juce::Image::ARGB, 6, 4, true);
    // The red pixel marks the new picture, so the check below proves that its content was
    // published and not just its size.
    song.artworkImage.setPixelAt (1, 1, juce::Colours::red);
    r.centre->remoteControllerAddSongInfo (1);
    auto* replaced = dynamic_cast<platform::MediaItemArtwork*> (Info::defaultCenter().nowPlayingInfo()[Info::artwork].getObject());
    ASSERT_NE (replaced, nullptr);
    EXPECT_NE (replaced, artwork);
    EXPECT_EQ (replaced->bounds, juce::Rectangle<int> (0, 0, 6, 4));
    EXPECT_EQ (replaced->imageWithSize ({ 0, 0, 6, 4 }).getPixelAt (1, 1), juce::Colours::red);

    // Deck 2 holds no record here: empty texts, no artwork.
    r.centre->remoteControllerAddSongInfo (2);
    info = Info::defaultCenter().nowPlayingInfo();
    EXPECT_EQ (info.size(), 5);
    EXPECT_EQ (info[Info::title].toString(), "");
    EXPECT_FALSE (r.centre->isRemotePlayControllerDeck1_);
}
