// The application main object links the deck screen to the shell's services
// above it: a track load, the state poll, the crossfader and leaving the
// foreground choose the deck published as the now-playing information; the
// usage-counter file is made at start, counted into by the screen, given
// the minutes of use when the application ends and reported at the next
// start. Real engine on the offline output device, the documents folder of
// the test's own; the pause after each analytics event is recorded, not
// slept.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/ApplicationNotifications.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/PropertyList.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/Services/AnalyticsService.h"
#include "Source/Platform/Services/NowPlayingInfoCenter.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/shell/DJMain.h"
#include "Source/screens/shell/RemoteControllerCenter.h"
#include "Source/screens/shell/TrackingManager.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

using shell::DJMain;
using shell::TrackingManager;
using Info = platform::NowPlayingInfoCenter;

namespace
{
constexpr int kTrackMs = 20000;

struct ShellRig
{
    ShellRig() : rig (256, true, true)
    {
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        // A user who ended the tutorial once: the deck screen opens without it.
        platform::UserDefaults::standard().setObject (juce::String ("0.1.0"), "TUTORIAL_END_VER");
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        platform::AnalyticsService::sharedInstance().clearRecord();
        TrackingManager::setSleeper ([this] (double) {
            const std::lock_guard<std::mutex> hold (lock);
            ++pauses;
        });
        Info::defaultCenter().setNowPlayingInfo ({});
        // No demo tracks (their copy fails): the decks hold only what a test
        // loads.
        library.setDemoTrackInstaller ([] (int) { return juce::String(); }, [] (int, const juce::String&) {});
        for (int deck = 0; deck < 2; ++deck)
        {
            std::vector<float> tone ((size_t) (44100 * kTrackMs / 1000));
            for (size_t i = 0; i < tone.size(); ++i)
                tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (440.0 + 110.0 * deck) * (double) i / 44100.0);
            tracks[deck] = rig.writeTrack ("tone" + std::to_string (deck + 1) + ".wav", tone);
        }
    }
    ~ShellRig()
    {
        main.reset();
        TrackingManager::setSleeper ({});
        platform::UserDefaults::setStandardFile ({});
        platform::DocumentsFolder::set ({});
    }

    // The application's start: the main object, then the window shown (the
    // deck screen's first appearance).
    void start()
    {
        DJMain::Services services;
        services.library = &library;
        services.warmUpMusicLibrary = [] {};
        main = std::make_unique<DJMain> (*djengine::DjEngineIF::getInstance(), services);
        ui::Clock::shared().advance (0.11);
        ASSERT_TRUE (main->isWindowShown());
    }
    deck::JogMainViewController& screen() { return main->deckScreen(); }

    // A track chosen on the deck screen, until the engine reports it loaded.
    void load (int deckNumber, const juce::String& title, const juce::String& artist)
    {
        auto song = std::make_shared<db::BrowseSongInfo>();
        song->filePath = juce::String (tracks[deckNumber - 1]);
        song->audioID = djplay::TrackTable::identityOf (song->filePath);
        song->title = title;
        song->artist = artist;
        song->duration = kTrackMs / 1000.0;
        ASSERT_TRUE (screen().selectSongReflect (deckNumber, song, false));
        auto* state = main->systemFunction()->getPlayer (deckNumber - 1)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return (state->getPlayMode() & 0x10u) != 0 && nowPlaying (Info::title) == title;
        })) << nowPlaying (Info::title).toString();
    }

    bool plays (int deckIndex) { return screen().remoteDeckPlays (deckIndex); }
    void setPlaying (int deckIndex, bool playing)
    {
        if (plays (deckIndex) != playing)
            main->systemFunction()->getPlayer (deckIndex)->eventPlay();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return plays (deckIndex) == playing;
        }));
    }

    static juce::var nowPlaying (const char* key) { return Info::defaultCenter().nowPlayingInfo()[key]; }
    bool remoteDeck1() { return main->remoteControlCenter().isRemotePlayControllerDeck1_; }

    static juce::var counters() { return platform::PropertyList::read (TrackingManager::counterFile()).value_or (juce::var()); }
    static std::vector<platform::AnalyticsEvent> events() { return platform::AnalyticsService::sharedInstance().sentEvents(); }

    enginetest::EngineRig rig;
    shell::ProjectLibrary library;
    std::unique_ptr<DJMain> main;
    std::string tracks[2];
    std::mutex lock;
    int pauses = 0;
};
} // namespace

TEST (DJMainRemoteControl, TheNowPlayingDeckFollowsLoadsThePollTheCrossfaderAndLeavingTheForeground)
{
    ShellRig r;
    r.start();

    // A load publishes the deck's track and selects the deck.
    r.load (1, "Tone One", "Generator");
    EXPECT_EQ (ShellRig::nowPlaying (Info::artist).toString(), "Generator");
    EXPECT_EQ ((double) ShellRig::nowPlaying (Info::playbackDuration), 20.0);
    EXPECT_EQ ((int) ShellRig::nowPlaying (Info::playbackRate), 0);
    EXPECT_TRUE (r.remoteDeck1());
    r.load (2, "Tone Two", "Second Generator");
    EXPECT_EQ (ShellRig::nowPlaying (Info::artist).toString(), "Second Generator");
    EXPECT_FALSE (r.remoteDeck1());

    // The state poll republishes the remote-controlled deck: its rate once it
    // plays.
    r.setPlaying (1, true);
    Info::defaultCenter().setNowPlayingInfo ({});
    ui::Clock::shared().advance (0.3); // the poll runs from 0.1 s after the first appearance
    EXPECT_EQ (ShellRig::nowPlaying (Info::title).toString(), "Tone Two");
    EXPECT_EQ ((int) ShellRig::nowPlaying (Info::playbackRate), 1);

    // The crossfader opened fully to a playing deck publishes it; anywhere
    // else, or towards a deck that stands, it leaves the information alone.
    auto& crossFader = *r.screen().centrePanel()->CrossFader_;
    const auto move = [&] (double value) {
        Info::defaultCenter().setNowPlayingInfo ({});
        crossFader.setValue (value);
        r.screen().centrePanel()->sliderCrossFaderOperation (crossFader);
        return ShellRig::nowPlaying (Info::title).toString();
    };
    struct Case
    {
        double value;
        bool deck1Plays;
        const char* published; // empty: nothing
        bool remoteDeck1After;
    };
    const Case cases[] = {
        { -1.0, false, "", false },          // deck 1 stands
        { -0.5, true, "", false },           // not at the end
        { -1.0, true, "Tone One", true },
        { 1.0, true, "Tone Two", false },    // deck 2 plays
        { 0.999, true, "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        r.setPlaying (0, c.deck1Plays);
        EXPECT_EQ (move (c.value), c.published);
        EXPECT_EQ (r.remoteDeck1(), c.remoteDeck1After);
    }

    // Leaving the foreground: the remote-controlled deck 2 stops while deck
    // 1 plays, so deck 1 is handed the now-playing information; while the
    // remote-controlled deck plays, nothing changes.
    auto& centre = platform::NotificationCenter::defaultCenter();
    Info::defaultCenter().setNowPlayingInfo ({});
    centre.post (platform::applicationWillResignActiveNotification);
    EXPECT_EQ (ShellRig::nowPlaying (Info::title).toString(), "");
    r.setPlaying (1, false);
    centre.post (platform::applicationWillResignActiveNotification);
    EXPECT_EQ (ShellRig::nowPlaying (Info::title).toString(), "Tone One");
    EXPECT_TRUE (r.remoteDeck1());

    // The remote commands now act on deck 1.
    EXPECT_EQ (platform::RemoteCommandCenter::shared().send (platform::RemoteCommandCenter::Command::pause),
               platform::RemoteCommandCenter::Status::success);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return ! r.plays (0);
    }));

    // Once the main object has gone, the screen publishes nothing.
    r.main.reset();
    Info::defaultCenter().setNowPlayingInfo ({});
    deck::JogMainViewController::sharedInstance()->remoteControllerAddSongInfo (1);
    EXPECT_TRUE (Info::defaultCenter().nowPlayingInfo().isEmpty());
}

TEST (DJMainUsageCounters, TheFileIsMadeCountedGivenTheMinutesAtExitAndReportedAtTheNextStart)
{
    ShellRig r;
    ASSERT_FALSE (TrackingManager::counterFile().exists());

    // First start: the counter file from the shipped template, dated today;
    // nothing to report.
    const auto before = juce::Time ((juce::Time::getCurrentTime().toMilliseconds() / 1000) * 1000);
    r.start();
    TrackingManager::sendQueue().waitUntilAllOperationsAreFinished();
    const auto made = platform::PropertyList::dateOf (ShellRig::counters()[TrackingManager::lastSendDateKey]);
    ASSERT_TRUE (made.has_value());
    EXPECT_GE (*made, before);
    EXPECT_TRUE (ShellRig::events().empty());

    // Each switch to another layout counts (the restore of the stored jog
    // layout at start and a press on the layout shown do not); the end of
    // the application stores the minutes of use (3 min 5 s: 3).
    auto& screen = r.screen();
    const int jogAtStart = (int) ShellRig::counters()["Qamo Layout"]["JOG"];
    EXPECT_EQ (jogAtStart, 0);
    screen.DeckBtnDisplayMode->switchTo (1);
    screen.DeckBtnDisplayMode->switchTo (1);
    screen.DeckBtnDisplayMode->switchTo (0);
    EXPECT_EQ ((int) ShellRig::counters()["Qamo Layout"]["HORIZONTAL"], 1);
    EXPECT_EQ ((int) ShellRig::counters()["Qamo Layout"]["JOG"], jogAtStart + 1);
    screen.LauncningTime_ = 0.0;
    screen.WakeUpTime_ = 1000.0;
    screen.currentTime = [] { return 1185.0; };
    platform::NotificationCenter::defaultCenter().post (platform::applicationWillTerminateNotification);
    EXPECT_EQ ((int) ShellRig::counters()[TrackingManager::launchMinutesCategory], 3);
    r.main.reset();

    // Without the main object nothing is counted.
    screen.DeckBtnDisplayMode->switchTo (2);
    EXPECT_EQ ((int) ShellRig::counters()["Qamo Layout"]["VERTICAL"], 0);

    // The next start, a week after the last send: the previous run's
    // minutes, then the counts of the week, each reported once and reset.
    auto root = ShellRig::counters();
    root.getDynamicObject()->setProperty (TrackingManager::lastSendDateKey,
                                          platform::PropertyList::date (before - juce::RelativeTime::days (7)));
    ASSERT_TRUE (platform::PropertyList::write (TrackingManager::counterFile(), root));
    r.start();
    TrackingManager::sendQueue().waitUntilAllOperationsAreFinished();
    const auto sent = ShellRig::events();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].category, TrackingManager::launchMinutesCategory);
    EXPECT_EQ (sent[0].value, 3);
    EXPECT_EQ (sent[1].category + "/" + sent[1].action, "Qamo Layout/JOG");
    EXPECT_EQ (sent[1].value, jogAtStart + 1);
    EXPECT_EQ (sent[2].category + "/" + sent[2].action, "Qamo Layout/HORIZONTAL");
    EXPECT_EQ (sent[2].value, 1);
    EXPECT_EQ (r.pauses, 3);
    const auto after = ShellRig::counters();
    EXPECT_EQ ((int) after[TrackingManager::launchMinutesCategory], 0);
    EXPECT_EQ ((int) after["Qamo Layout"]["HORIZONTAL"], 0);
    const auto stamped = platform::PropertyList::dateOf (after[TrackingManager::lastSendDateKey]);
    ASSERT_TRUE (stamped.has_value());
    EXPECT_GE (*stamped, before);
}

// A controller's connections are counted in the counter file: its first
// connection also as its user (the stored "User" counter read 0), later
// ones not; every disconnect as "No Controller Frequency".
TEST (DJMainUsageCounters, AControllersFirstConnectionCountsItsUserOnce)
{
    ShellRig r;
    r.start();
    auto& screen = r.screen();
    const auto controller = [] (const char* action) { return (int) ShellRig::counters()["Controller"][action]; };
    for (int round = 1; round <= 2; ++round)
    {
        screen.notifyChangeConnectedDevice ("BRENMAR KZT-Tiko3", true);
        EXPECT_EQ (controller ("KZT_Tiko3 User"), 1);
        EXPECT_EQ (controller ("KZT_Tiko3 Frequency"), round);
        screen.notifyChangeConnectedDevice ("BRENMAR KZT-Tiko3", false);
        EXPECT_EQ (controller ("No Controller Frequency"), round);
        if (auto shown = std::exchange (deck::CautionAlert::cautionAlertSlot().alert, nullptr))
            shown->dismiss (false);
    }
    EXPECT_EQ (controller ("KZT_Tiko4 User"), 0);
}
