// The music browser over the deck screen on the real bridge and engine (the
// offline output device): a cover tap opens it for that deck, a row's tap
// loads the track there and closes it, the load lock asks first, and load
// requests naming no deck or arriving while a load is handed over load
// nothing more; the controller's knob walks the rows and its load button
// loads on its deck; ADD TRACKS imports the picked files and refuses what is
// no audio file; the track rows show their decks, the played look, the
// library's BPM and key, and their buttons act. One engine and one screen
// per process.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"
#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceServer.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/DocumentPicker/DocumentPickerBackend.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/Midi/LoopbackMidi.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/browser/BrowseParams.h"
#include "Source/screens/browser/BrowseRootViewController.h"
#include "Source/screens/browser/ArtistViewController.h"
#include "Source/screens/browser/LoadTrackRequest.h"
#include "Source/screens/browser/SuggestionViewController.h"
#include "Source/screens/browser/SuggestionView.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/screens/browser/TrackCell.h"
#include "Source/screens/browser/TrackViewController.h"
#include "Source/screens/browser/DeviceMidiReceiver.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/DeckDJSystemNotifyMidi.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"

#include "screens/deck/DeckScreenLiveSupport.h"
#include "support/MessageThread.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

using browser::BrowseRootViewController;

namespace
{
constexpr std::uint32_t kLoaded = 0x10, kPlaying = 0x100;

// The decks' track reports as the command interface prints them
// ("loadedTrackChanged 2" for a track on deck 2), emptied decks left out.
struct TrackReportsHeard : djplay::DJSystemFunctionDelegate
{
    void loadedTrackChanged (int deck, const AudioID& id, const juce::String& url) override
    {
        if (id.uniqueId != 0 && url.isNotEmpty())
            lines.add ("loadedTrackChanged " + juce::String (deck + 1));
    }
    juce::StringArray lines;
};

// The screen with the browser installed, over a music folder of two
// generated tones ("Alpha", "Bravo").
struct BrowserRig
{
    BrowserRig() : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        // The shared library (the rows' BPM and key, tag lists) in the
        // test's documents.
        platform::createAppDirectory (platform::appDirDatabase);
        const auto music = rig.folder.get().getChildFile ("Music");
        music.createDirectory();
        std::vector<float> tone ((size_t) 44100 * 20);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 44100.0);
        for (const char* name : { "Alpha", "Bravo" })
            juce::File (rig.writeTrack (name + std::string (".wav"), tone)).moveFileTo (music.getChildFile (juce::String (name) + ".wav"));
        platform::MediaLibrary::getInstance().setMusicFolder (music);
        decktest::showLiveScreen (facade, screen, window);
        facade->getCallBack().setDelegate (screen.get());
        BrowseRootViewController::installOn (*screen);
        screen->loadHooks.countSongForRating = [this] { ++loadsStarted; };
        window->layoutIfNeeded();
    }
    ~BrowserRig()
    {
        deck::CautionAlert::cautionAlertSlot().alert = nullptr;
        screen->browserHooks = {};
        screen->loadHooks = {};
        window->setRootViewController (nullptr);
        screen->BrowseMain_ = nullptr;
        facade->getCallBack().setDelegate (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        platform::UserDefaults::setStandardFile ({});
        platform::DocumentsFolder::set ({});
    }

    BrowseRootViewController* root() const { return dynamic_cast<BrowseRootViewController*> (screen->BrowseMain_.get()); }
    browser::TrackView& tracks() const
    {
        auto* page = dynamic_cast<browser::TrackViewController*> (root()->getTabNavigationController (0)->topViewController());
        return page->trackView();
    }
    // Taps the row in the window, as a finger does.
    void tapRow (ui::TableView::IndexPath path)
    {
        window->layoutIfNeeded();
        auto& table = *tracks().tableView;
        const auto at = table.convertPointTo (table.rectForRow (path).getCentre(), nullptr);
        window->touchBegan (0, at);
        window->touchEnded (0, at);
    }
    // Renders until the deck (index) holds a track and `also` holds.
    bool renderUntilLoaded (int deckIndex, std::function<bool (std::uint32_t)> also = {})
    {
        auto* state = facade->getPlayer (deckIndex)->getState();
        return testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            const auto mode = state->getPlayMode();
            return (mode & kLoaded) != 0 && (! also || also (mode));
        });
    }
    // Runs the message loop until `done` holds, the output device playing a
    // block each turn as a running device does: the decks' commands queued
    // meanwhile (a controller's connection asks for many) are taken each
    // block instead of filling the decks' command rings.
    // The bound is for a hung test only: a loaded machine may take seconds
    // to decode a controller's messages on the connection's own thread.
    bool runUntil (const std::function<bool()>& done)
    {
        return testkit::pumpMessagesUntil (
            [&] {
                rig.render (1);
                return done();
            },
            60000);
    }
    void openFor (int deck)
    {
        screen->JogaView_->btnCoverArtDidPush (deck);
        ui::Clock::shared().advance (1.0);
        window->layoutIfNeeded();
    }

    enginetest::EngineRig rig;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<deck::JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    int loadsStarted = 0;
};
} // namespace

TEST (BrowseRootLive, ACoverTapOpensTheBrowserForItsDeckAndARowLoadsThereAndCloses)
{
    BrowserRig r;
    r.openFor (2);
    ASSERT_NE (r.root(), nullptr);
    EXPECT_EQ (r.screen->presentedViewController(), r.root());
    EXPECT_EQ (r.root()->deckNumber, 2);
    EXPECT_EQ (browser::BrowseParams::sharedInstance().deckNumber, 2);
    EXPECT_EQ (r.root()->musicTabView->currentTab(), 0);
    ASSERT_EQ (r.tracks().tableView->numOfRows(), 2);

    // Row "Bravo" (sections by title letter: A, B).
    const auto* item = r.tracks().tableView->getEnumerator().findObject (1, 0);
    ASSERT_NE (item, nullptr);
    ASSERT_EQ (db::browserRecord<platform::MediaItem> (*item)->title, "Bravo");
    r.tapRow ({ 1, 0 });
    EXPECT_EQ (r.loadsStarted, 1);
    ASSERT_NE (r.screen->SongInfo2_, nullptr);
    EXPECT_EQ (r.screen->SongInfo2_->title, "Bravo");
    EXPECT_EQ (r.screen->SongInfo1_ == nullptr || r.screen->SongInfo1_->title != "Bravo", true);
    ASSERT_TRUE (r.renderUntilLoaded (1));
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);

    // The browser is kept; its times follow the decks.
    auto* kept = r.root();
    ui::Clock::shared().advance (0.5);
    EXPECT_GT (kept->remainTime (2), 0);
    r.openFor (1);
    EXPECT_EQ (r.root(), kept);
    EXPECT_EQ (kept->deckNumber, 1);
}

TEST (BrowseRootLive, TheLoadLockAsksBeforeLoadingOnAPlayingDeck)
{
    BrowserRig r;
    r.openFor (1);
    r.tapRow ({ 0, 0 }); // Alpha on deck 1
    ASSERT_TRUE (r.renderUntilLoaded (0));
    ui::Clock::shared().advance (1.0);
    // The browser's loads start the deck.
    if ((r.facade->getPlayer (0)->getState()->getPlayMode() & kPlaying) == 0)
        r.facade->getUiManager().getPlayer (0)->eventPlay();
    ASSERT_TRUE (r.renderUntilLoaded (0, [] (std::uint32_t mode) { return (mode & kPlaying) != 0; }));

    r.root()->isOnDeckLoadLock = [] { return true; };
    r.openFor (1);
    ASSERT_EQ (r.screen->presentedViewController(), r.root());
    r.tapRow ({ 1, 0 }); // Bravo
    auto alert = deck::CautionAlert::cautionAlertSlot().alert;
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->message, deck::CautionAlert::textOf (1004).message);
    EXPECT_EQ (r.loadsStarted, 1);
    EXPECT_EQ (r.screen->SongInfo1_->title, "Alpha");
    EXPECT_EQ (r.root()->presentedViewController(), alert.get());

    // "LoadAgainstLoadLock" loads and closes.
    ASSERT_EQ (alert->actions().size(), 2u);
    auto* load = alert->buttonFor (alert->actions()[1].title);
    ASSERT_NE (load, nullptr);
    load->sendActions (ui::Control::touchUpInside);
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (r.loadsStarted, 2);
    EXPECT_EQ (r.screen->SongInfo1_->title, "Bravo");
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);
}

TEST (BrowseRootLive, RequestsNamingNoDeckOrComingWhileALoadIsHandedOverLoadNothing)
{
    BrowserRig r;
    r.openFor (2);
    const auto post = [] (int deck) {
        auto song = std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromMediaItem (platform::MediaLibrary::getInstance().getItems().front()));
        platform::NotificationCenter::defaultCenter().post (browser::LoadTrackRequest::kNotification, nullptr,
                                                            browser::LoadTrackRequest::userInfo (song, deck));
    };
    for (const int deck : { 0, 3, -2 })
    {
        post (deck);
        EXPECT_EQ (r.loadsStarted, 0) << deck;
        EXPECT_EQ (r.screen->presentedViewController(), r.root()) << deck;
    }
    EXPECT_EQ (r.root()->selectDeckNo (-1), 2);
    r.root()->triggerFromDevice = true;
    EXPECT_EQ (r.root()->selectDeckNo (-1), r.screen->crossFaderValue() < 0.0f ? 2 : 1);
    r.root()->triggerFromDevice = false;

    // Two taps before the browser has closed: one load.
    r.tapRow ({ 0, 0 });
    r.tapRow ({ 1, 0 });
    post (1);
    EXPECT_EQ (r.loadsStarted, 1);
    EXPECT_EQ (r.screen->SongInfo2_->title, "Alpha");
    EXPECT_EQ (r.screen->SongInfo1_ == nullptr || r.screen->SongInfo1_->title.isEmpty() || r.screen->SongInfo1_->title != "Alpha", true);
}

TEST (BrowseRootLive, TheBrowseKnobWalksTheRowsAndALoadButtonLoadsTheHighlightedRowOnItsDeck)
{
    BrowserRig r;
    // The first push opens the browser; the next goes from the tab bar into
    // the TRACKS page without pressing anything there.
    deck::DeckDJSystemNotifyMidi::deviceBrowseRotaryDidPush (*r.screen, true, 0, true);
    ui::Clock::shared().advance (1.0);
    r.window->layoutIfNeeded();
    ASSERT_NE (r.root(), nullptr);
    ASSERT_EQ (r.screen->presentedViewController(), r.root());
    EXPECT_TRUE (r.root()->triggerFromDevice);
    deck::DeckDJSystemNotifyMidi::deviceBrowseRotaryDidPush (*r.screen, true, 0, true);
    EXPECT_EQ (r.root()->midiHolder.currentReceiver(), static_cast<browser::DeviceMidiReceiver*> (r.root()->getCurrentViewController()));
    EXPECT_EQ (r.loadsStarted, 0);
    // Nothing highlighted: the first row; then across to section B.
    deck::DeckDJSystemNotifyMidi::deviceBrowseRotaryChanged (*r.screen, 1, 0);
    ASSERT_TRUE (r.tracks().tableView->indexPathForSelectedRow().has_value());
    EXPECT_EQ (*r.tracks().tableView->indexPathForSelectedRow(), (ui::TableView::IndexPath { 0, 0 }));
    deck::DeckDJSystemNotifyMidi::deviceBrowseRotaryChanged (*r.screen, 1, 0);
    EXPECT_EQ (*r.tracks().tableView->indexPathForSelectedRow(), (ui::TableView::IndexPath { 1, 0 }));
    // Deck 2's load button: "Bravo" on deck 2.
    deck::DeckDJSystemNotifyMidi::deviceLoadDidPush (*r.screen, true, 1);
    EXPECT_EQ (r.loadsStarted, 1);
    ASSERT_NE (r.screen->SongInfo2_, nullptr);
    EXPECT_EQ (r.screen->SongInfo2_->title, "Bravo");
    ASSERT_TRUE (r.renderUntilLoaded (1));
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);

    // Back at the tab bar, a back press closes the browser.
    r.openFor (1);
    r.root()->midiHolder.currentIndex = 0;
    r.root()->deviceMidiRotaryOn (true, 1, false);
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);
}

// The same walk from a KZT-410 plugged into the loopback MIDI back-end, its
// messages going through the controller layer and the bridge to the screen
// (the built-in map: knob B6 40, its push 96 41, deck 2's load 91 46).
TEST (BrowseRootLive, AControllersKnobAndLoadButtonBrowseAndLoadThroughTheBridge)
{
    TrackReportsHeard heard; // outlives the screen that tells it
    BrowserRig r;
    r.screen->setCommandDelegate (&heard);
    auto backend = std::make_unique<platform::LoopbackMidi>();
    auto* midi = backend.get();
    platform::MidiBackend::set (std::move (backend));
    auto& devices = djplay::DeviceManager::getInstance();
    // Unplugged at the end, however the test ends (the connection's ports
    // close before the back-end goes); the screen's caution about it goes
    // with the test.
    struct Unplug
    {
        ~Unplug()
        {
            djplay::DeviceManager::getInstance().shutDownDevices();
            testkit::pumpMessages (10);
            djplay::DeviceServer::deleteInstance();
            if (auto shown = std::exchange (deck::CautionAlert::cautionAlertSlot().alert, nullptr))
                shown->dismiss (false);
        }
    } unplug;
    // The controller is announced once its map is in: a message before that
    // finds no element and does nothing.
    struct Announced : djplay::DeviceManager::Listener
    {
        juce::StringArray names;
        void deviceConnected (const juce::String& name) override { names.add (name); }
    } announced;
    devices.addListener (&announced);
    const auto stopListening = juce::ScopeGuard { [&] { devices.removeListener (&announced); } };
    devices.initialize();
    // The test polls itself.
    djplay::DeviceServer::getInstance().switchPolling (true);
    djplay::DeviceServer::getInstance().switchPolling (false);
    midi->addDevice ("KZT-410");
    djplay::DeviceServer::getInstance().pollNow();
    ASSERT_TRUE (r.runUntil ([&] { return announced.names.contains ("KZT-410"); }));
    EXPECT_EQ (devices.getConnectedDeviceName(), "KZT-410");
    testkit::pumpMessages (10);
    ASSERT_EQ (r.screen->presentedViewController(), nullptr);
    const auto press = [&] (std::uint8_t status, std::uint8_t key) {
        midi->play ("KZT-410", std::vector<std::uint8_t> { status, key, 0x7F });
        midi->play ("KZT-410", std::vector<std::uint8_t> { status, key, 0x00 });
        midi->flush();
    };
    const auto selected = [&r] { return r.tracks().tableView->indexPathForSelectedRow(); };

    // The first push opens the browser; the next focuses the TRACKS page.
    press (0x96, 0x41);
    ASSERT_TRUE (r.runUntil ([&] { return r.root() != nullptr && r.screen->presentedViewController() == r.root(); }));
    ui::Clock::shared().advance (1.0);
    r.window->layoutIfNeeded();
    press (0x96, 0x41);
    ASSERT_TRUE (r.runUntil ([&] {
        return r.root()->midiHolder.currentReceiver() == static_cast<browser::DeviceMidiReceiver*> (r.root()->getCurrentViewController());
    }));
    // One step of the knob: the first row; another: across to section B.
    midi->play ("KZT-410", std::vector<std::uint8_t> { 0xB6, 0x40, 0x01 });
    ASSERT_TRUE (r.runUntil ([&] { return selected().has_value(); }));
    EXPECT_EQ (*selected(), (ui::TableView::IndexPath { 0, 0 }));
    midi->play ("KZT-410", std::vector<std::uint8_t> { 0xB6, 0x40, 0x01 });
    ASSERT_TRUE (r.runUntil ([&] { return selected() == std::optional<ui::TableView::IndexPath> ({ 1, 0 }); }));
    EXPECT_EQ (r.loadsStarted, 0);
    // Deck 2's load button (channel 2 of the deck key): "Bravo" on deck 2.
    press (0x91, 0x46);
    ASSERT_TRUE (r.runUntil ([&] { return r.loadsStarted == 1; }));
    ASSERT_NE (r.screen->SongInfo2_, nullptr);
    EXPECT_EQ (r.screen->SongInfo2_->title, "Bravo");
    EXPECT_EQ (r.screen->SongInfo1_, nullptr);
    // The bridge's deck 2 holds the track; deck 1 nothing.
    const auto* loaded = r.facade->getPlayer (1)->getTrackRecord();
    ASSERT_NE (loaded, nullptr);
    juce::String bravo;
    for (const auto& item : platform::MediaLibrary::getInstance().getItems())
        if (item.title == "Bravo")
            bravo = item.assetUrl;
    EXPECT_EQ (loaded->location, bravo);
    EXPECT_EQ (r.facade->getPlayer (0)->getTrackRecord(), nullptr);
    // The engine reports the track on deck 2, and deck 2 sounds Bravo's
    // 440 Hz tone.
    ASSERT_TRUE (r.runUntil ([&] { return heard.lines.contains ("loadedTrackChanged 2"); }));
    EXPECT_FALSE (heard.lines.contains ("loadedTrackChanged 1"));
    if ((r.facade->getPlayer (1)->getState()->getPlayMode() & kPlaying) == 0)
        r.facade->getUiManager().getPlayer (1)->eventPlay();
    ASSERT_TRUE (r.renderUntilLoaded (1, [] (std::uint32_t mode) { return (mode & kPlaying) != 0; }));
    std::vector<float> left;
    ASSERT_TRUE (r.rig.renderMs (200.0, &left));
    EXPECT_GT (testkit::rmsDb (left), -30.0);
    EXPECT_NEAR (testkit::medianCrossingFrequency (left.data(), left.size(), 44100.0), 440.0, 5.0);
    r.screen->setCommandDelegate (nullptr);
}

TEST (BrowseRootLive, AddTracksImportsThePickedFilesAndRefusesWhatIsNoAudioFile)
{
    BrowserRig r;
    auto picker = std::make_shared<platform::ScriptedDocumentPicker>();
    platform::DocumentPickerBackend::setCurrent (picker);
    r.openFor (1);
    const auto picked = r.rig.folder.get().getChildFile ("picked");
    ASSERT_TRUE (picked.createDirectory());
    std::vector<float> tone ((size_t) 44100 / 4, 0.25f);
    juce::Array<juce::File> three;
    for (const char* name : { "One", "Two", "Three" })
    {
        const auto file = picked.getChildFile (juce::String (name) + ".wav");
        juce::File (r.rig.writeTrack (name + std::string (".wav"), tone)).moveFileTo (file);
        three.add (file);
    }
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationAddCloudTrack");
    ASSERT_TRUE (picker->isAsking());
    EXPECT_EQ (picker->askedExtensions, (juce::StringArray { "mp3", "mp4", "m4a", "flac", "fla", "aiff", "aif", "wav" }));
    ASSERT_TRUE (picker->pick (three));
    const juce::File files (platform::DirectoryPath::directoryPath (platform::appDirFiles));
    // Each copy in "Files" has its library row, an imported file's.
    for (const auto& file : three)
    {
        const auto copy = files.getChildFile (file.getFileName());
        EXPECT_TRUE (copy.existsAsFile()) << file.getFileName();
        const auto record = db::TrackInfoContainer::withFilePath (db::DatabaseIF::getInstance()->getLibrary(), copy.getFullPathName());
        EXPECT_TRUE (record.isValid()) << file.getFileName();
        EXPECT_EQ (record.audioID().audioType, 7) << file.getFileName();
    }
    EXPECT_EQ (r.root()->musicTabView->tabModeType, 3);
    EXPECT_EQ (r.root()->musicTabView->currentTab(), 0);
    // The imported files' rows can be used: their files are found under
    // the documents folder their stored locations name.
    r.window->layoutIfNeeded();
    ASSERT_EQ (r.tracks().tableView->numOfRows(), 3);
    for (int section = 0; section < r.tracks().tableView->numOfSections(); ++section)
        for (int row = 0; row < r.tracks().tableView->numOfRowsInSection (section); ++row)
        {
            auto* cell = dynamic_cast<browser::TrackCell*> (r.tracks().tableView->cellForRow ({ section, row }));
            ASSERT_NE (cell, nullptr);
            EXPECT_TRUE (cell->disableOverlay->isHidden()) << cell->title->getText();
            EXPECT_TRUE (cell->menu->isEnabled()) << cell->title->getText();
        }
    // Refused with 1011 before any copy: a folder, a link, text under an
    // audio name.
    const auto folder = picked.getChildFile ("Folder.mp3");
    ASSERT_TRUE (folder.createDirectory());
    const auto text = picked.getChildFile ("Notes.mp3");
    ASSERT_TRUE (text.replaceWithText ("not a sound at all"));
    const auto link = picked.getChildFile ("Link.wav");
    ASSERT_TRUE (three[0].createSymbolicLink (link, true));
    for (const auto& refused : { folder, text, link })
    {
        deck::CautionAlert::cautionAlertSlot().alert = nullptr;
        r.root()->addShareData (refused.getFullPathName());
        auto alert = deck::CautionAlert::cautionAlertSlot().alert;
        ASSERT_NE (alert, nullptr) << refused.getFileName();
        EXPECT_EQ (alert->message, deck::CautionAlert::textOf (1011).message) << refused.getFileName();
        EXPECT_FALSE (files.getChildFile (refused.getFileName()).exists()) << refused.getFileName();
    }
    platform::DocumentPickerBackend::setCurrent (nullptr);
}

namespace
{
// The visible row's cell of the track list.
std::shared_ptr<browser::TrackCell> rowCell (BrowserRig& r, ui::TableView::IndexPath path)
{
    r.window->layoutIfNeeded();
    auto* shown = dynamic_cast<browser::TrackCell*> (r.tracks().tableView->cellForRow (path));
    auto cell = shown != nullptr ? std::static_pointer_cast<browser::TrackCell> (shown->shared_from_this()) : nullptr;
    if (cell != nullptr)
    {
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }
    return cell;
}

AudioID identityAt (BrowserRig& r, ui::TableView::IndexPath path)
{
    const auto* item = r.tracks().tableView->getEnumerator().findObject (path.section, path.row);
    const auto* media = item != nullptr ? db::browserRecord<platform::MediaItem> (*item) : nullptr;
    return media != nullptr ? AudioID { 1, (std::int64_t) media->persistentId, 1 } : AudioID {};
}

// Lets the rows' library reads finish and hand their texts over.
void finishLookups()
{
    browser::TrackCell::lookupQueue().waitUntilAllOperationsAreFinished();
    testkit::pumpMessages (20);
}
} // namespace

TEST (BrowseRootLive, TrackRowsShowTheirDecksThePlayedLookTheLibrarysBpmAndKeyAndTheirButtonsAct)
{
    BrowserRig r;
    auto& params = browser::BrowseParams::sharedInstance();
    // Alpha (row 0, 0) on both decks.
    r.openFor (1);
    r.tapRow ({ 0, 0 });
    ASSERT_TRUE (r.renderUntilLoaded (0));
    ui::Clock::shared().advance (1.0);
    r.root()->isOnDeckLoadLock = [] { return false; };
    r.openFor (2);
    r.tapRow ({ 0, 0 });
    ASSERT_TRUE (r.renderUntilLoaded (1));
    ui::Clock::shared().advance (1.0);
    r.openFor (1);
    const auto alpha = identityAt (r, { 0, 0 }), bravo = identityAt (r, { 1, 0 });
    ASSERT_NE (alpha.uniqueId, 0);
    ASSERT_NE (bravo.uniqueId, 0);
    EXPECT_TRUE (browser::LoadableCell::isPlayingAt (0, alpha));
    EXPECT_TRUE (browser::LoadableCell::isPlayingAt (1, alpha));
    EXPECT_FALSE (browser::LoadableCell::isPlayingAt (2, alpha));
    EXPECT_FALSE (browser::LoadableCell::isPlayingAt (0, bravo));
    EXPECT_FALSE (browser::LoadableCell::isPlayingAt (0, { 1, alpha.uniqueId, 2 })); // another kind

    // A usable width of exactly 667 points (the screen is 1334 wide).
    params.safeAreaL = params.safeAreaR = 333.5f;
    auto cell = rowCell (r, { 0, 0 });
    ASSERT_NE (cell, nullptr);
    const double middle = cell->height() / 2.0 - 8.5;
    EXPECT_EQ (cell->playingIconDeck1->getFrame(), (ui::Rect { 100.0, middle, 17.0, 17.0 }));
    EXPECT_EQ (cell->playingIconDeck2->getFrame(), (ui::Rect { 122.0, middle, 17.0, 17.0 }));
    EXPECT_EQ (cell->title->getFrame().getX(), 144.0);
    EXPECT_EQ (cell->title->getFrame().getWidth(), 169.0 - 44.0);

    // Played in this run: Bravo looks played; Alpha, played, loaded and
    // selected, keeps the playing look.
    auto& played = db::DatabaseIF::getInstance()->getMediator().getPlayedList();
    played.push_back (bravo);
    played.push_back (alpha);
    auto other = rowCell (r, { 1, 0 });
    ASSERT_NE (other, nullptr);
    other->updateCellColor (false);
    EXPECT_EQ (other->title->getTextColour(), juce::Colour (75, 124, 54));
    EXPECT_EQ (other->artist->getTextColour(), juce::Colour (75, 124, 54));
    EXPECT_TRUE (other->playingIconDeck1->getFrame().isEmpty());
    EXPECT_EQ (other->title->getFrame().getX(), 100.0);
    cell->setSelected (true);
    EXPECT_EQ (cell->title->getTextColour(), juce::Colour (80, 248, 0));
    cell->setSelected (false);
    played.clear();
    other->updateCellColor (true);
    EXPECT_EQ (other->title->getTextColour(), juce::Colour (255, 255, 255));
    other->updateCellColor (false);

    // BPM and key come from the library rows, read after the fill.
    auto& library = db::DatabaseIF::getInstance()->getLibrary();
    auto alphaRow = librarytest::mainRow ((std::uint64_t) alpha.uniqueId, 1, "Alpha");
    alphaRow.bpm = 12800;
    alphaRow.key = "8A";
    alphaRow.analyzed = true;
    auto bravoRow = librarytest::mainRow ((std::uint64_t) bravo.uniqueId, 1, "Bravo");
    bravoRow.bpm = 9000;
    bravoRow.key = "3B";
    ASSERT_TRUE (library.insert (db::kTableMain, alphaRow, false));
    ASSERT_TRUE (library.insert (db::kTableMain, bravoRow, false));
    r.tracks().reloadVisibleRows();
    finishLookups();
    cell = rowCell (r, { 0, 0 });
    other = rowCell (r, { 1, 0 });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return cell->key->getText() == "8A" && other->key->getText() == "3B"; }));
    EXPECT_EQ (cell->bpm->getText(), "128.00");
    EXPECT_EQ (cell->key->getText(), "8A");
    EXPECT_EQ (other->bpm->getText(), ""); // not analysed
    EXPECT_EQ (other->key->getText(), "3B");
    EXPECT_EQ (cell->time->getText(), "00:20");

    // A read that comes back after the cell moved to another row is dropped.
    cell->clear();
    const auto* item = r.tracks().tableView->getEnumerator().findObject (0, 0);
    cell->setItemRowAtIndexPath ({ 0, 0 }, false, *db::browserRecord<platform::MediaItem> (*item), 0);
    browser::TrackCell::lookupQueue().waitUntilAllOperationsAreFinished();
    cell->setProperty (4, 2, false);
    testkit::pumpMessages (20);
    EXPECT_EQ (cell->bpm->getText(), "");
    EXPECT_EQ (cell->key->getText(), "");

    // Deck 2 only: its mark where deck 1's was, the title after it.
    r.tapRow ({ 1, 0 }); // Bravo on deck 1
    ASSERT_TRUE (r.renderUntilLoaded (0));
    ui::Clock::shared().advance (1.0);
    EXPECT_TRUE (browser::LoadableCell::isPlayingAt (0, bravo));
    r.openFor (1);
    cell = rowCell (r, { 0, 0 });
    EXPECT_TRUE (cell->playingIconDeck1->getFrame().isEmpty());
    EXPECT_EQ (cell->playingIconDeck2->getFrame().getX(), 100.0);
    EXPECT_EQ (cell->title->getFrame().getX(), 122.0);
    EXPECT_EQ (cell->title->getFrame().getWidth(), 169.0 - 22.0);

    // The tag button adds the row's track to the list being filled and
    // takes it out again; the menu button hands over the row.
    params.taglistID = library.createTagList ("Set");
    ASSERT_GT (params.taglistID, 0);
    EXPECT_FALSE (cell->tagButton->isSelected());
    cell->tagButton->sendActions (ui::Control::touchUpInside);
    EXPECT_TRUE (cell->tagButton->isSelected());
    EXPECT_TRUE (db::DatabaseIF::getInstance()->isInTagList (params.taglistID, alpha));
    cell->tagButton->sendActions (ui::Control::touchUpInside);
    EXPECT_FALSE (cell->tagButton->isSelected());
    EXPECT_FALSE (db::DatabaseIF::getInstance()->isInTagList (params.taglistID, alpha));
    AudioID shown;
    juce::String location;
    ui::TableView::IndexPath at { -1, -1 };
    browser::TrackCell::menuPresenter() = [&] (browser::TrackCell&, const AudioID& track, const juce::String& path, ui::TableView::IndexPath p) {
        shown = track;
        location = path;
        at = p;
    };
    other = rowCell (r, { 1, 0 });
    other->menu->sendActions (ui::Control::touchUpInside);
    EXPECT_TRUE (shown.sameTrack (bravo));
    EXPECT_TRUE (location.startsWith ("ipod-library://item/item.wav?id=")) << location;
    EXPECT_EQ (at, (ui::TableView::IndexPath { 1, 0 }));
    browser::TrackCell::menuPresenter() = nullptr;

    // The root's tag notifications: ignored without a list being filled,
    // else the track joins the list and leaves it again.
    auto& centre = platform::NotificationCenter::defaultCenter();
    const auto record = db::TrackInfoContainer::withAudioID (library, alpha);
    ASSERT_TRUE (record.isValid());
    const auto list = params.taglistID;
    params.taglistID = -1;
    centre.post ("BrowseNotificationAddToTag", &record);
    EXPECT_FALSE (db::DatabaseIF::getInstance()->isInTagList (list, alpha));
    params.taglistID = list;
    centre.post ("BrowseNotificationAddToTag", &record);
    EXPECT_TRUE (db::DatabaseIF::getInstance()->isInTagList (list, alpha));
    centre.post ("BrowseNotificationRemoveFromTag", &record);
    EXPECT_FALSE (db::DatabaseIF::getInstance()->isInTagList (list, alpha));
    // The indicator covers the browser while asked to.
    centre.post ("BrowseNotificationShowIndicator");
    EXPECT_FALSE (r.root()->indicatorView->isHidden());
    EXPECT_EQ (r.root()->getView()->subviews().back(), r.root()->indicatorView);
    centre.post ("BrowseNotificationHideIndicator");
    EXPECT_TRUE (r.root()->indicatorView->isHidden());
    params.taglistID = -1;
    params.safeAreaL = params.safeAreaR = 0.0f;
}

TEST (BrowseRootLive, ANetworkChangeIsPostedOnceForEachChange)
{
    BrowserRig r;
    r.openFor (1);
    bool reachable = true;
    r.root()->isInternetReachable = [&] { return reachable; };
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&posted, "kNotifySCNetworkChange", nullptr,
                                                               [&] (const platform::Notification&) { ++posted; });
    const auto watch = [] { ui::Clock::shared().advance (BrowseRootViewController::kNetworkWatchSeconds); };
    watch(); // the first answer under the test's own flag
    const int before = posted;
    watch();
    EXPECT_EQ (posted, before);
    reachable = false;
    watch();
    EXPECT_EQ (posted, before + 1);
    watch();
    EXPECT_EQ (posted, before + 1);
    reachable = true;
    watch();
    EXPECT_EQ (posted, before + 2);
    platform::NotificationCenter::defaultCenter().removeObserver (&posted);
    r.root()->isInternetReachable = nullptr;
}

TEST (BrowseRootLive, TheArtistsAndSuggestionTabsShowTheirPagesAndTheStripFollowsTheOtherDeck)
{
    BrowserRig r;
    r.openFor (1);
    r.tapRow ({ 0, 0 }); // "Alpha" on deck 1
    ASSERT_TRUE (r.renderUntilLoaded (0));
    ui::Clock::shared().advance (1.0);
    r.openFor (2);
    auto& bar = *r.root()->musicTabView;

    bar.tabButtons[1]->sendActionsForControlEvents (ui::Control::touchUpInside);
    EXPECT_EQ (bar.currentTab(), 1);
    auto* artists = dynamic_cast<browser::ArtistViewController*> (r.root()->getCurrentViewController());
    ASSERT_NE (artists, nullptr);
    EXPECT_EQ (artists->title, "ARTISTS");
    EXPECT_EQ (artists->listView().tableView->numOfRows(), 1); // both files have no artist: one "#" row

    bar.tabButtons[8]->sendActionsForControlEvents (ui::Control::touchUpInside);
    auto* suggestions = dynamic_cast<browser::SuggestionViewController*> (r.root()->getCurrentViewController());
    ASSERT_NE (suggestions, nullptr);
    EXPECT_EQ (suggestions->deckNumber(), 2);
    auto& strip = *suggestions->suggestionView().playingItemView;
    EXPECT_EQ (strip.deckNumber(), 2);
    EXPECT_TRUE (suggestions->suggestionView().noItemView->isHidden());
    EXPECT_FALSE (strip.speakerImage->isHidden());
    // The deck screen's poll feeds deck 1's time left to the strip.
    r.root()->setRemainTime (75500, 1);
    EXPECT_EQ (strip.timeLabel->getText(), "01:15");
    r.root()->setRemainTime (1000, 2);
    EXPECT_EQ (strip.timeLabel->getText(), "01:15");
}

// The tutorial's step in the browser: in tutorial mode the list holds the
// demo track of the browser's deck; the overlay's button lies over the first
// row and its touch loads that track on deck 2; the close tells the tutorial
// the deck, then that the browser closed; leaving tutorial mode shows the
// music library again, and leaving it twice changes nothing more.
TEST (BrowseRootLive, TheTutorialPointsAtTheDemoTrackAndItsTouchLoadsItOnTheBrowsersDeck)
{
    BrowserRig r;
    const int deck2Demo = db::BundleFiles::kFirstDemoTrack + db::BundleFiles::kDemoTrackCount - 1;
    // Demo tracks are copied into "Files".
    platform::createAppDirectory (platform::appDirFiles);
    const auto demo = juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles)).getChildFile (db::BundleFiles::fileName (deck2Demo));
    ASSERT_TRUE (db::BundleFiles::bundleFilePath (deck2Demo).copyFileTo (demo));
    auto row = librarytest::mainRow (4242, 8, "Low Tide");
    row.filePath = vqxfrm::normaliseTrackLocation (demo.getFullPathName());
    ASSERT_TRUE (db::DatabaseIF::getInstance()->getLibrary().insert (db::kTableMain, row, false));
    std::vector<juce::String> posted;
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const char* name : { "NotificationLeftDeck", "NotificationRightDeck", "NotificationBrowseClose" })
        centre.addObserver (&posted, name, nullptr, [&posted, name] (const platform::Notification&) { posted.push_back (name); });
    juce::String balloonText;
    ui::Rect balloonTarget;
    BrowseRootViewController::tutorialBalloon() = [&] (ui::View&, ui::Rect target, const juce::String& text) {
        balloonTarget = target;
        balloonText = text;
    };

    r.openFor (2);
    auto* root = r.root();
    ASSERT_NE (root, nullptr);
    root->setTutorialMode (true);
    EXPECT_TRUE (browser::BrowseParams::sharedInstance().isTutorialMode);
    EXPECT_EQ (root->musicTabView->tabModeType, 3);
    r.window->layoutIfNeeded();
    ASSERT_EQ (r.tracks().tableView->numOfRows(), 1);
    root->turorial_ready_Track();
    ASSERT_NE (root->tutorialOverlay, nullptr);
    EXPECT_FALSE (root->tutorialOverlay->isHidden());
    EXPECT_EQ (balloonText, platform::LocalizedString::get ("TutorialMixKZT410_09Word01"));
    // The button covers the first row, as the window shows it.
    auto& table = *r.tracks().tableView;
    const auto rowRect = table.convertRectTo (table.rectForRow ({ 0, 0 }), root->getView());
    ASSERT_FALSE (root->tutorialOverlay->subviews().empty());
    auto* button = dynamic_cast<ui::Button*> (root->tutorialOverlay->subviews().front().get());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getFrame(), rowRect);
    EXPECT_EQ (balloonTarget, rowRect.translated (root->getView()->width() / 3.0, 0.0));

    button->sendActions (ui::Control::touchDown);
    ASSERT_NE (r.screen->SongInfo2_, nullptr);
    EXPECT_EQ (r.screen->SongInfo2_->title, "Low Tide");
    EXPECT_EQ (posted, (std::vector<juce::String> { "NotificationRightDeck" }));
    EXPECT_TRUE (root->tutorialOverlay->isHidden());
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);
    EXPECT_EQ (posted, (std::vector<juce::String> { "NotificationRightDeck", "NotificationBrowseClose" }));

    root->setTutorialMode (false);
    EXPECT_FALSE (browser::BrowseParams::sharedInstance().isTutorialMode);
    EXPECT_EQ (root->musicTabView->tabModeType, 0);
    root->musicTabView->setTutorialMode();
    root->setTutorialMode (false); // already off: the tab bar stays
    EXPECT_EQ (root->musicTabView->tabModeType, 3);
    centre.removeObserver (&posted);
    BrowseRootViewController::tutorialBalloon() = nullptr;
}

// The related tracks of the suggestions are ready (on another thread): the
// suggestions page builds its list again, only while its tab is shown (with
// no track on the other deck the build shows its notice).
TEST (BrowseRootLive, RelatedTracksReadyReloadTheSuggestionsOnlyOnTheirTab)
{
    BrowserRig r;
    r.openFor (1);
    auto* suggestions = r.root()->suggestionPage();
    ASSERT_NE (suggestions, nullptr);
    auto& view = suggestions->suggestionView();
    const auto postFromAnotherThread = [] {
        std::thread ([] { platform::NotificationCenter::defaultCenter().post ("BrowseNotificationFinCreateRelatedInfo"); }).join();
    };
    if (view.noItemView != nullptr)
        view.noItemView->setHidden (true);
    postFromAnotherThread();
    int turns = 0;
    testkit::pumpMessagesUntil ([&] { return ++turns > 20; });
    EXPECT_TRUE (view.noItemView == nullptr || view.noItemView->isHidden());

    r.root()->musicTabView->tabButtons[8]->sendActionsForControlEvents (ui::Control::touchUpInside);
    ASSERT_EQ (r.root()->getCurrentViewController(), suggestions);
    ASSERT_NE (view.noItemView, nullptr);
    view.noItemView->setHidden (true);
    postFromAnotherThread();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! view.noItemView->isHidden(); }));
}
