// The deck screen's track loading without an engine: the engine's load is
// a recording stand-in that takes or refuses, the engine's reports are
// called as the bridge calls them. The screen is one per process and
// restores the decks on its first appearance, so every case runs in a
// process of its own.

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/KeyedArchiver.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/StreamingProgressView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/settings/QuestionnaireGuidance.h"
#include "Source/waveform/views/WaveLoudView.h"

#include "support/TemporaryFolder.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <array>

using deck::JogMainViewController;

namespace
{
struct Load
{
    int deckIndex;
    AudioID id;
    juce::String path;
};

std::shared_ptr<db::BrowseSongInfo> record (std::int32_t type, std::int64_t uniqueId, const juce::String& path,
                                            const juce::String& title = {})
{
    auto song = std::make_shared<db::BrowseSongInfo>();
    song->audioID = { type, uniqueId, 1 };
    song->filePath = path;
    song->title = title;
    return song;
}

void store (int deckNumber, const db::BrowseSongInfo& song)
{
    platform::KeyedArchiver coder;
    song.encodeWithCoder (coder);
    platform::UserDefaults::standard().setObject (coder.archivedText(), deckNumber == 1 ? "DECK1_SONGINFO" : "DECK2_SONGINFO");
}

std::shared_ptr<db::BrowseSongInfo> stored (int deckNumber)
{
    return JogMainViewController::storedSongInfo (deckNumber);
}

// Settings and documents in a folder of the test's own (no library there),
// the clock manual, the engine's load recorded; `refuse` decides which
// loads the engine refuses.
struct Fixture
{
    Fixture()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        platform::DocumentsFolder::set (folder.get().getChildFile ("Documents").getFullPathName());
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        screen = JogMainViewController::sharedInstance();
        screen->engineLoad = [this] (int deckIndex, const AudioID& id, const juce::String& path, int) {
            loads.push_back ({ deckIndex, id, path });
            return refuse (deckIndex, id) ? -1 : 0;
        };
    }
    ~Fixture()
    {
        screen->engineLoad = nullptr;
        if (window != nullptr)
            window->setRootViewController (nullptr);
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    // The deck screen in a 1334 × 750 window that has been shown (the
    // restore has run); attach() alone puts it in the window (its view
    // loaded) as the application does before the window shows.
    void attach()
    {
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
        window->setRootViewController (screen);
    }
    void show()
    {
        if (window == nullptr)
            attach();
        window->makeKey();
    }

    testkit::TemporaryFolder folder;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::vector<Load> loads;
    std::function<bool (int, const AudioID&)> refuse = [] (int, const AudioID&) { return false; };
};

bool sameImage (const ui::Image& a, const ui::Image& b)
{
    const auto difference = testkit::compareImages (a.rasterize (1.0), b.rasterize (1.0), 0);
    return ! difference.sizesDiffer && difference.pixelsOff == 0;
}
} // namespace

TEST (DeckScreenRestore, StreamedOrUnreadableRecordsGiveTheDemoTracks)
{
    Fixture f;
    store (1, *record (6, 4711, "https://stream.example/track", "Streamed"));
    platform::UserDefaults::standard().setObject ("not an archive", "DECK2_SONGINFO");
    f.show();

    ASSERT_EQ (f.loads.size(), 2u);
    for (int d = 0; d < 2; ++d)
    {
        EXPECT_EQ (f.loads[(size_t) d].deckIndex, d);
        EXPECT_EQ (f.loads[(size_t) d].id.audioType, 8);
        EXPECT_EQ (f.loads[(size_t) d].id.uniqueId, d + 1);
        EXPECT_EQ (f.loads[(size_t) d].id.kind, 1);
    }
    ASSERT_NE (f.screen->SongInfo1_, nullptr);
    EXPECT_TRUE (f.screen->SongInfo1_->audioID.sameTrack ({ 8, 1, 1 }));
    EXPECT_TRUE (f.screen->SongInfo2_->audioID.sameTrack ({ 8, 2, 1 }));
    // The demo records are what the next start finds.
    EXPECT_TRUE (stored (1)->audioID.sameTrack ({ 8, 1, 1 }));
    EXPECT_TRUE (stored (2)->audioID.sameTrack ({ 8, 2, 1 }));
    EXPECT_FALSE (f.screen->isStartupLoad);
}

TEST (DeckScreenRestore, AFailedLoadGivesTheDemoTrackAndTheLaunchCoverGoesWithDeck2)
{
    Fixture f;
    store (1, *record (7, 11, "/old/Documents/Files/one.wav", "One"));
    store (2, *record (7, 12, "/old/Documents/Files/two.wav", "Two"));
    f.refuse = [] (int, const AudioID& id) { return id.uniqueId == 12; };
    f.show();

    ASSERT_EQ (f.loads.size(), 3u);
    EXPECT_TRUE (f.loads[0].id.sameTrack ({ 7, 11, 1 }));
    // (A stored path is taken into the current documents folder.)
    EXPECT_TRUE (f.loads[0].path.endsWith ("one.wav"));
    EXPECT_TRUE (f.loads[1].id.sameTrack ({ 7, 12, 1 }));
    EXPECT_EQ (f.loads[2].deckIndex, 1);
    EXPECT_TRUE (f.loads[2].id.sameTrack ({ 8, 2, 1 }));
    EXPECT_EQ (f.screen->SongInfo1_->title, "One");
    EXPECT_TRUE (f.screen->SongInfo2_->audioID.sameTrack ({ 8, 2, 1 }));

    // Deck 2's refused track lifted the launch cover.
    EXPECT_EQ (f.screen->dummyLaunchView_, nullptr);
}

TEST (DeckScreenRestore, TheLaunchCoverStaysUntilATrackIsReported)
{
    Fixture f;
    f.show();
    ASSERT_EQ (f.loads.size(), 2u);
    auto cover = f.screen->dummyLaunchView_;
    ASSERT_NE (cover, nullptr);
    EXPECT_NE (cover->superview(), nullptr);

    // Deck 1's report alone does not lift it while deck 2 has a track to come.
    f.screen->loadedTrackChanged (0, { 8, 1, 1 }, "/demo/one.wav");
    ui::Clock::shared().advance (0.2);
    EXPECT_NE (cover->superview(), nullptr);
    f.screen->loadedTrackChanged (1, { 8, 2, 1 }, "/demo/two.wav");
    ui::Clock::shared().advance (0.2);
    EXPECT_EQ (cover->superview(), nullptr);
    EXPECT_EQ (f.screen->dummyLaunchView_, nullptr);
}

// Loads asked for before the screen first appears (commands given at
// start): the restore keeps those decks' tracks and loads only the others,
// and the launch cover goes with the tracks that come.
struct EarlyLoadCase
{
    bool deck1, deck2; // a load asked for on the deck before the restore
};

class DeckScreenEarlyLoad : public testing::TestWithParam<EarlyLoadCase>
{
};

TEST_P (DeckScreenEarlyLoad, TheRestoreKeepsTheDecksAlreadyAskedFor)
{
    const auto c = GetParam();
    Fixture f;
    store (1, *record (7, 11, "/old/one.wav", "Stored one"));
    store (2, *record (7, 12, "/old/two.wav", "Stored two"));
    f.attach();
    const bool early[2] = { c.deck1, c.deck2 };
    for (int d = 0; d < 2; ++d)
    {
        if (early[d])
        {
            ASSERT_TRUE (f.screen->selectSongReflectFromBrowse (d + 1, record (7, 21 + d, "/music/early.wav", "Early"), false));
        }
    }
    const auto asked = f.loads.size();
    f.show();

    // The restore asked for the stored track of each deck not asked for.
    std::vector<int> restored;
    for (auto i = asked; i < f.loads.size(); ++i)
    {
        restored.push_back (f.loads[i].deckIndex);
        EXPECT_EQ (f.loads[i].id.uniqueId, 11 + f.loads[i].deckIndex);
    }
    std::vector<int> expected;
    for (int d = 0; d < 2; ++d)
        if (! early[d])
            expected.push_back (d);
    EXPECT_EQ (restored, expected);
    for (int d = 0; d < 2; ++d)
    {
        const auto& song = d == 0 ? f.screen->SongInfo1_ : f.screen->SongInfo2_;
        ASSERT_NE (song, nullptr);
        EXPECT_EQ (song->title, early[d] ? "Early" : (d == 0 ? "Stored one" : "Stored two")) << d;
        EXPECT_EQ (stored (d + 1)->title, song->title) << d;
    }
    EXPECT_FALSE (f.screen->isStartupLoad);

    // The cover: gone at once when nothing is restored, else with deck 2's
    // restored track, or deck 1's when deck 2 kept its own.
    if (c.deck1 && c.deck2)
    {
        EXPECT_EQ (f.screen->dummyLaunchView_, nullptr);
        return;
    }
    auto cover = f.screen->dummyLaunchView_;
    ASSERT_NE (cover, nullptr);
    f.screen->loadedTrackChanged (0, { 7, 30, 1 }, "/music/one.wav");
    ui::Clock::shared().advance (0.2);
    EXPECT_EQ (cover->superview() == nullptr, c.deck2);
    f.screen->loadedTrackChanged (1, { 7, 31, 1 }, "/music/two.wav");
    ui::Clock::shared().advance (0.2);
    EXPECT_EQ (cover->superview(), nullptr);
}

INSTANTIATE_TEST_SUITE_P (Decks, DeckScreenEarlyLoad,
                          testing::Values (EarlyLoadCase { true, false }, EarlyLoadCase { false, true }, EarlyLoadCase { true, true }));

TEST (DeckScreenLoad, ARefusedLoadShowsTapToLoad)
{
    Fixture f;
    f.show();
    f.loads.clear();
    auto& bar = *f.screen->JogaView_;

    EXPECT_FALSE (f.screen->selectSongReflect (0, record (7, 5, "/music/a.wav", "A"), false));
    EXPECT_TRUE (f.loads.empty());

    f.refuse = [] (int, const AudioID&) { return true; };
    EXPECT_FALSE (f.screen->selectSongReflect (1, record (7, 5, "/music/a.wav", "A"), false));
    ASSERT_EQ (f.loads.size(), 1u);
    EXPECT_FALSE (bar.TapLoadLabel_[0]->isHidden());
    for (auto* v : { (ui::View*) bar.MusicLabel_[0].get(), (ui::View*) bar.TimeLabel_[0].get(), (ui::View*) bar.RemainBtn_[0].get(),
                     (ui::View*) bar.BorderVertical_[0].get(), (ui::View*) bar.StreamingLoadPercentLabel_[0].get() })
        EXPECT_TRUE (v->isHidden());
    EXPECT_EQ (f.screen->SongInfo1_, nullptr);

    f.refuse = [] (int, const AudioID&) { return false; };
    auto song = record (7, 6, "/music/b.wav", "B side");
    song->duration = 61.25;
    EXPECT_TRUE (f.screen->selectSongReflect (1, song, true));
    EXPECT_TRUE (bar.TapLoadLabel_[0]->isHidden());
    EXPECT_FALSE (bar.MusicLabel_[0]->isHidden());
    EXPECT_EQ (bar.MusicLabel_[0]->getText(), "B side");
    EXPECT_EQ (f.screen->TotalPlayTime1_, 61250);
    EXPECT_EQ (f.screen->SongInfo1_, song);
    EXPECT_TRUE (f.screen->autoPlayFlag1_);
    EXPECT_EQ (f.loads.back().path, "/music/b.wav");
    EXPECT_EQ (stored (1)->title, "B side");
}

TEST (DeckScreenLoad, EngineReportsFillOrEmptyTheDeck)
{
    Fixture f;
    f.show();
    std::vector<int> browserDecks;
    f.screen->loadHooks.browserTrackChanged = [&] (int deckIndex, const AudioID&) { browserDecks.push_back (deckIndex); };
    auto& bar = *f.screen->JogaView_;
    auto* panel = f.screen->centrePanel();
    ASSERT_NE (panel, nullptr);

    struct Case
    {
        std::int64_t uniqueId;
        const char* url;
        bool holdsTrack;
    };
    for (const Case c : { Case { 5, "/music/a.wav", true }, Case { 0, "/music/a.wav", false }, Case { 5, "", false } })
    {
        SCOPED_TRACE (juce::String (c.uniqueId) + " " + c.url);
        ASSERT_TRUE (f.screen->selectSongReflect (2, record (7, 5, "/music/a.wav", "Title A"), false));
        // Deck 2's play button starts in the other state than the report
        // leaves it in.
        c.holdsTrack ? panel->stopFlashingRightPlayButton() : panel->startFlashingRightPlayButton();
        browserDecks.clear();
        f.screen->LoopInTime2_ = 1000;
        f.screen->LoopOutTime2_ = 2000;

        f.screen->loadedTrackChanged (1, { 7, c.uniqueId, 1 }, c.url);
        EXPECT_EQ (panel->flashingView (2) != nullptr, c.holdsTrack);
        EXPECT_EQ (panel->flashingView (1), nullptr);
        EXPECT_EQ (browserDecks, std::vector<int> { 1 });
        if (c.holdsTrack)
        {
            EXPECT_TRUE (bar.TapLoadLabel_[1]->isHidden());
            EXPECT_FALSE (bar.KeyLabel_[1]->isHidden());
            EXPECT_EQ (bar.MusicScrollLabel_[1]->getText(), "Title A");
            EXPECT_EQ (f.screen->LoopInTime2_, 1000);
        }
        else
        {
            EXPECT_EQ (f.screen->LoopInTime2_, -1);
            EXPECT_EQ (f.screen->LoopOutTime2_, -1);
        }
    }
}

// The flashing that a reported track starts ends at the press of that
// deck's play button, also for a track loaded after another one.
TEST (DeckScreenLoad, ThePlayPressEndsTheFlashingALoadStarts)
{
    Fixture f;
    f.show();
    auto* panel = f.screen->centrePanel();
    ASSERT_NE (panel, nullptr);
    for (const auto* url : { "/music/a.wav", "/music/b.wav" })
    {
        SCOPED_TRACE (url);
        ASSERT_TRUE (f.screen->selectSongReflect (1, record (7, 5, url, "Title"), false));
        f.screen->loadedTrackChanged (0, { 7, 5, 1 }, url);
        ASSERT_NE (panel->flashingView (1), nullptr);
        panel->btnPlayDidPush (*panel->PlayBtn1_);
        EXPECT_EQ (panel->flashingView (1), nullptr);
    }
}

// A loaded track's artwork address is read when it names a file on this
// machine (a path or a file URL); a remote address is not fetched on the
// main thread, and a missing file gives no artwork either.
TEST (DeckScreenLoad, ArtworkIsReadOnlyFromAFileOnThisMachine)
{
    Fixture f;
    f.show();
    const auto cover = f.folder.get().getChildFile ("cover.png");
    {
        juce::Image art (juce::Image::ARGB, 40, 40, true);
        art.clear (art.getBounds(), juce::Colour (20, 200, 40));
        juce::FileOutputStream out (cover);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (art, out));
    }
    // A listener on the loopback interface that would see a fetch.
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto remote = "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/cover.png";

    struct Case
    {
        juce::String address;
        bool artwork;
    };
    const Case cases[] = { { cover.getFullPathName(), true },
                           { juce::URL (cover).toString (false), true },
                           { remote, false },
                           { f.folder.get().getChildFile ("missing.png").getFullPathName(), false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        auto song = record (7, 5, "/music/a.wav", "A");
        song->artworkPath = c.address;
        ASSERT_TRUE (f.screen->selectSongReflect (1, song, false));
        f.screen->loadedTrackChanged (0, { 7, 5, 1 }, "/music/a.wav");
        ASSERT_EQ (f.screen->SongInfo1_, song);
        EXPECT_EQ (song->artworkImage.isValid(), c.artwork);
        if (c.artwork)
        {
            EXPECT_EQ (song->artworkImage.getPixelAt (5, 5), juce::Colour (20, 200, 40));
        }
    }
    EXPECT_EQ (listener.waitUntilReady (true, 0), 0); // nobody connected
}

TEST (DeckScreenLoad, HeaderLogoFollowsBothDecksServices)
{
    Fixture f;
    f.show();
    const auto local = record (7, 1, "/a.wav"), beatport = record (2, 2, "/v4/x"), soundCloud = record (6, 3, "https://x");
    struct Case
    {
        const db::BrowseSongInfo *deck1, *deck2;
        const char* logo;
    };
    const char* const product = "img_logo_qamo_header";
    const char* const bp = "img_logo_beatport_header";
    const char* const sc = "img_logo_SoundCloud_header";
    const Case cases[] = {
        { local.get(), local.get(), product },          { nullptr, nullptr, product },
        { beatport.get(), local.get(), bp },            { beatport.get(), beatport.get(), bp },
        { local.get(), beatport.get(), bp },            { nullptr, beatport.get(), bp },
        { soundCloud.get(), local.get(), sc },          { soundCloud.get(), soundCloud.get(), sc },
        { local.get(), soundCloud.get(), sc },          { soundCloud.get(), nullptr, sc },
        { beatport.get(), soundCloud.get(), product },  { soundCloud.get(), beatport.get(), product },
    };
    for (const auto& c : cases)
        EXPECT_EQ (JogMainViewController::headerLogoName (c.deck1, c.deck2), c.logo) << (const void*) c.deck1 << " " << (const void*) c.deck2;

    // Loading a SoundCloud track on deck 1 while deck 2 holds a local one
    // shows the SoundCloud logo in the header.
    f.screen->loadSongTypeJudgment (soundCloud.get(), local.get());
    EXPECT_TRUE (sameImage (f.screen->JogHeaderView_->Maker_->image, ui::Image::named (sc)));
    f.screen->loadSongTypeJudgment (soundCloud.get(), beatport.get());
    EXPECT_TRUE (sameImage (f.screen->JogHeaderView_->Maker_->image, ui::Image::named (product)));
}

TEST (DeckScreenLoad, DownloadProgressReplacesTheOverview)
{
    Fixture f;
    f.show();
    auto& bar = *f.screen->JogaView_;
    f.screen->willStartDownloadWithPlayerNumber (2);
    EXPECT_TRUE (f.screen->LoudView2_->isHidden());
    EXPECT_FALSE (bar.StreamingLoadPercentLabel_[1]->isHidden());
    EXPECT_FALSE (bar.StreamingLoadProgressView_[1]->isHidden());
    EXPECT_TRUE (bar.StreamingLoadPercentLabel_[0]->isHidden());

    f.screen->progressWithPlayerNumber (2, 0.4279);
    EXPECT_EQ (bar.StreamingLoadPercentLabel_[1]->getText(), "42%");
    EXPECT_DOUBLE_EQ (bar.StreamingLoadProgressView_[1]->getProgress(), 0.4279);

    f.screen->didEndDonwloadWithPlayerNumber (2);
    EXPECT_FALSE (f.screen->LoudView2_->isHidden());
    EXPECT_TRUE (bar.StreamingLoadPercentLabel_[1]->isHidden());
    EXPECT_TRUE (bar.StreamingLoadProgressView_[1]->isHidden());
}

TEST (DeckScreenEvents, DemoModeControlStoresOnlyItsFourValues)
{
    Fixture f;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger (3, "Demo Mode");
    struct Case
    {
        int value;
        std::int64_t stored;
    };
    // 8 and 64 are no demo mode: the last one stays.
    for (const Case c : { Case { 0, 0 }, Case { 8, 0 }, Case { 32, 2 }, Case { 64, 2 }, Case { 16, 1 }, Case { 48, 3 } })
    {
        f.screen->notifyMidiCC (1, c.value, 0);
        EXPECT_EQ (defaults.integerForKey ("Demo Mode"), c.stored) << c.value;
        EXPECT_EQ (PreferenceManager::sharedManager().djKZTFennickDemoMode(), c.stored) << c.value;
    }
    // Another control kind changes nothing.
    f.screen->notifyMidiCC (2, 16, 0);
    EXPECT_EQ (defaults.integerForKey ("Demo Mode"), 3);
}

TEST (DeckScreenEvents, ARouteChangeWithoutADeviceNameStillTellsTheScreens)
{
    Fixture f;
    std::vector<juce::String> posted;
    auto& centre = platform::NotificationCenter::defaultCenter();
    int token = 0;
    for (const char* name : { "DeviceNotificationAudioDeviceNameChanged", "PreferenceNotificationAudioSplitChanged" })
        centre.addObserver (&token, name, nullptr, [&posted, name] (const platform::Notification&) { posted.push_back (name); });
    f.screen->AudioOutputCh4_ = true;
    f.screen->notifyChangeAudioRouting();
    centre.removeObserver (&token);
    EXPECT_EQ (posted, (std::vector<juce::String> { "DeviceNotificationAudioDeviceNameChanged", "PreferenceNotificationAudioSplitChanged" }));
    EXPECT_FALSE (f.screen->AudioOutputCh4_);
    EXPECT_EQ (f.screen->audioDeviceName_, "");
}

TEST (DeckScreenEvents, JogZoomWaveformFadesOverTheOverview)
{
    Fixture f;
    f.show();
    auto overview = f.screen->LoudView1_;
    auto cover = f.screen->JogaView_->ZoomViewCover_[0];
    f.screen->updateJogZoomWaveView (0, true);
    ui::Clock::shared().advance (0.3);
    EXPECT_EQ (overview->getAlpha(), 0.0);
    EXPECT_EQ (cover->getAlpha(), 0.0);
    EXPECT_EQ (f.screen->LoudView2_->getAlpha(), 1.0);

    f.screen->updateJogZoomWaveView (0, false);
    ui::Clock::shared().advance (0.3);
    EXPECT_EQ (overview->getAlpha(), 1.0);
    EXPECT_EQ (cover->getAlpha(), 1.0);

    // Only in the jog layout does it cover the overview.
    f.screen->DisplayMode_ = 1;
    f.screen->updateJogZoomWaveView (0, true);
    ui::Clock::shared().advance (0.3);
    EXPECT_EQ (overview->getAlpha(), 1.0);
    f.screen->DisplayMode_ = 0;
}

TEST (DeckScreenEvents, ASecondCompactControllerIsRefusedWithAnAlert)
{
    Fixture f;
    f.show();
    f.screen->notifyDetectOtherDevice ("KZT-410");
    EXPECT_EQ (f.screen->presentedViewController(), nullptr);
    f.screen->notifyDetectOtherDevice ("KZT-Tiko4");
    auto* alert = dynamic_cast<ui::AlertController*> (f.screen->presentedViewController());
    ASSERT_NE (alert, nullptr);
    EXPECT_NE (alert->buttonFor ("OK"), nullptr);
    EXPECT_TRUE (alert->message.isNotEmpty());
}

// The automix's continuation of a delayed transition: the first tracks only
// set the master deck (and a first crossfade is not started as well); once
// a deck plays, the next report starts the crossfade toward the deck named.
TEST (DeckScreenLoad, ADelayedAutomixTransitionStartsOnlyAfterTheFirstTracks)
{
    Fixture f;
    f.show();
    std::vector<std::array<int, 3>> crossfades;
    std::vector<int> mixPoints;
    auto& automix = f.screen->automixHooks;
    automix.playing = [] { return true; };
    automix.nextMixLength = [] { return 16; };
    automix.timingType = [] { return 1; };
    automix.startAutoCrossFaderControl = [&] (int from, int to, int beats) { crossfades.push_back ({ from, to, beats }); };
    automix.mixPoint = [&] (const AudioID&, int deckIndex, int timing) { mixPoints.push_back (deckIndex * 10 + timing); };
    auto& s = *f.screen;
    s.isAutomixFirstLoad_ = true;
    s.automixMasterDeck_ = 0;
    s.delyTransitionDirect_ = 1;

    // First report: the master deck is noted, the automix's first load goes on.
    s.needDelyTransition_ = true;
    s.loadedTrackChanged (0, { 7, 5, 1 }, "/music/a.wav");
    EXPECT_EQ (s.automixMasterDeck_, 1);
    EXPECT_TRUE (s.isAutomixFirstLoad_);
    EXPECT_EQ (s.mixLengthForDeck1, 16);
    // Second: the first load ends, still without a crossfade.
    s.needDelyTransition_ = true;
    s.loadedTrackChanged (1, { 7, 6, 1 }, "/music/b.wav");
    EXPECT_FALSE (s.isAutomixFirstLoad_);
    EXPECT_TRUE (crossfades.empty());
    // Third: the crossfade toward deck 2 over deck 1's mix length.
    s.needDelyTransition_ = true;
    s.mixLengthForDeck1 = 32;
    s.loadedTrackChanged (1, { 7, 7, 1 }, "/music/c.wav");
    ASSERT_EQ (crossfades.size(), 1u);
    EXPECT_EQ (crossfades[0], (std::array<int, 3> { -1, 1, 32 }));
    EXPECT_FALSE (s.needDelyTransition_);
    // Every report computes the loaded deck's mix point.
    EXPECT_EQ (mixPoints, (std::vector<int> { 1, 11, 11 }));
}

// A track that arrives while an automatic crossfade has the crossfader
// locked gives the user the crossfader and the transition button back, the
// button as the user set it; an unlocked crossfader leaves the button alone.
TEST (DeckScreenLoad, ALoadUnlocksACrossFaderLockedByAnAutomaticCrossfade)
{
    Fixture f;
    f.show();
    auto* panel = f.screen->centrePanel();
    ASSERT_NE (panel, nullptr);
    for (const bool locked : { true, false })
    {
        SCOPED_TRACE (locked ? "locked" : "unlocked");
        panel->CrossFader_->userInteractionEnabled = ! locked;
        panel->TransitionBtn_->userInteractionEnabled = ! locked;
        panel->TransitionBtn_->setSelected (false);
        f.screen->userSettingDefault = true;
        ASSERT_TRUE (f.screen->selectSongReflect (1, record (7, 9, "/music/b.wav", "Title B"), false));
        f.screen->loadedTrackChanged (0, { 7, 9, 1 }, "/music/b.wav");
        EXPECT_TRUE (panel->CrossFader_->userInteractionEnabled);
        EXPECT_TRUE (panel->TransitionBtn_->userInteractionEnabled);
        EXPECT_EQ (panel->TransitionBtn_->isSelected(), locked);
    }
}

// The questionnaire guidance is offered by loads after the start-up restore
// and never while a tutorial runs; once shown, not again in the run.
TEST (DeckScreenLoad, LoadsAfterTheRestoreOfferTheQuestionnaireGuidanceUntilItShows)
{
    Fixture f;
    int asked = 0;
    bool due = false;
    settings::QuestionnaireGuidance::setPresenter ([&] {
        ++asked;
        return due;
    });
    f.show();
    EXPECT_EQ (asked, 0); // the restore's loads offer nothing
    ASSERT_TRUE (f.screen->selectSongReflect (1, record (7, 5, "/music/a.wav", "A"), false));
    EXPECT_EQ (asked, 1);
    f.screen->tutorialView_ = std::make_shared<ui::View>();
    ASSERT_TRUE (f.screen->selectSongReflect (2, record (7, 6, "/music/b.wav", "B"), false));
    EXPECT_EQ (asked, 1);
    f.screen->tutorialView_ = nullptr;
    due = true;
    ASSERT_TRUE (f.screen->selectSongReflect (2, record (7, 6, "/music/b.wav", "B"), false));
    ASSERT_TRUE (f.screen->selectSongReflect (1, record (7, 5, "/music/a.wav", "A"), false));
    EXPECT_EQ (asked, 2);
    settings::QuestionnaireGuidance::setPresenter (nullptr);
}
