// The deck screen's automatic crossfade over the real bridge and engine (the
// offline output device): the incoming deck's beat sync, the bridge's
// automix driver timed by the outgoing deck's beats, the driver's end, and
// a track that arrives late in the playing track. One engine and one screen
// per process.

#include "app/DjEngineIF.h"
#include "app/EngineTestRig.h"
#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiAutoMixingManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/layouts/JogcView.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>

using deck::JogMainViewController;

namespace
{
constexpr int kTrackMs = 40000;
constexpr std::uint64_t kBeatSync = 0x1000ull << 32;

// The screen over the facade, in a shown window, hearing the engine's
// events; both decks' tracks are tones with a steady grid at the BPM asked,
// listed in the shared library with that BPM.
struct LiveRig
{
    LiveRig() : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        // The shared library (the tracks' BPMs) in the test's documents.
        platform::createAppDirectory (platform::appDirDatabase);
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        facade = std::make_unique<djplay::DJSystemFunction> (*djengine::DjEngineIF::getInstance());
        screen = JogMainViewController::sharedInstance();
        screen->setDJSystemFunction_ (facade.get());
        facade->getCallBack().setDelegate (screen.get());
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
        window->setRootViewController (screen);
        window->makeKey();
        window->layoutIfNeeded();
        panel = screen->centrePanel();
        auto& hooks = screen->automixHooks;
        hooks.playing = [this] { return automixPlays; };
        hooks.nextMixLength = [] { return 4; };
        hooks.startAutoCrossFaderControl = [this] (int from, int to, int beats) { screen->startAutoCrossFaderControl (from, to, beats); };
    }
    ~LiveRig()
    {
        if (auto* driver = manager().getAutoMix())
            driver->stop();
        screen->automixHooks = {};
        screen->engineLoad = nullptr;
        facade->getCallBack().setDelegate (nullptr);
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        platform::UserDefaults::setStandardFile ({});
        platform::DocumentsFolder::set ({});
    }

    djplay::UiManager& manager() { return facade->getUiManager(); }
    vqxfrm::IDjPlayerState& state (int deck) { return *facade->getPlayer (deck)->getState(); }
    djplay::CrossFaderComp& crossFader() { return *manager().getMixer()->getCrossFader(); }

    // Loads deck `deck` with a tone whose grid and library BPM are `bpm`;
    // the screen's record of the deck names it.
    AudioID load (int deck, double bpm)
    {
        std::vector<float> tone ((size_t) (44100 * kTrackMs / 1000));
        const double hz = deck == 0 ? 440.0 : 660.0;
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / 44100.0);
        const auto path = juce::String (rig.writeTrack ("deck" + std::to_string (deck) + "-" + std::to_string ((int) bpm) + ".wav", tone));
        auto id = djplay::TrackTable::identityOf (path);
        id.audioType = 7;
        facade->getTrackTable().registerTrack (id, { path, {}, djplay::TrackTable::steadyGrid (bpm, 0.0, (int) (kTrackMs * bpm / 60000.0)) });
        auto row = librarytest::mainRow ((std::uint64_t) id.uniqueId, id.audioType, "deck" + juce::String (deck));
        row.bpm = (std::int32_t) std::lround (bpm * 100.0);
        if (db::DatabaseIF::getInstance()->getBpm (id) < 0)
        {
            EXPECT_TRUE (db::DatabaseIF::getInstance()->getLibrary().insert (db::kTableMain, row, false));
        }
        EXPECT_EQ (facade->selectSongReflect (deck, id, path, 1), 0);
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return (state (deck).getPlayMode() & 0x10u) != 0 && std::abs (state (deck).getPlainBpm (false) - (float) bpm) < 0.01f;
        }));
        auto song = std::make_shared<db::BrowseSongInfo>();
        song->audioID = id;
        song->filePath = path;
        (deck == 0 ? screen->SongInfo1_ : screen->SongInfo2_) = song;
        return id;
    }

    bool synced (int deck) { return (state (deck).getSyncState() & kBeatSync) != 0; }
    // Renders until the deck's beat sync is `on` (false: it never was).
    bool renderUntilSynced (int deck, bool on, int blocks = 40)
    {
        for (int i = 0; i < blocks; ++i)
        {
            rig.render (1);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            if (synced (deck) == on)
                return true;
        }
        return false;
    }

    void setCrossFader (double value)
    {
        panel->CrossFader_->setValue (value);
        crossFader().setValue (value, false);
    }

    bool locked() const
    {
        return ! panel->CrossFader_->userInteractionEnabled || ! panel->TransitionBtn_->userInteractionEnabled
            || ! panel->TransitionEditBtn_->userInteractionEnabled;
    }

    enginetest::EngineRig rig;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    deck::JogcView* panel = nullptr;
    bool automixPlays = true;
};
} // namespace

// A crossfade toward a deck that is not in beat sync switches its sync on
// when the crossfader is not yet at that deck's edge (more than 0.01 from
// it) and the deck's library BPM lies within 10 % of the other deck's output
// BPM; the crossfader value and the deck are kept for the tempo glide.
TEST (DeckScreenAutoMixLive, TheIncomingDeckFollowsTheBeatWhenTheCrossfaderIsNotAtItsEdge)
{
    LiveRig r;
    ASSERT_NE (r.panel, nullptr);
    struct Case
    {
        int direction;
        double incomingBpm, crossFader;
        bool syncs;
    };
    const Case cases[] = {
        { 0, 124.0, -0.005, true },  { 0, 124.0, -0.01, false }, { 1, 124.0, 0.005, true },
        { 1, 124.0, 0.01, false },   { 0, 140.0, 0.0, false },   { 0, 110.0, 0.5, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.direction) + " " + std::to_string (c.incomingBpm) + " " + std::to_string (c.crossFader));
        r.load (1 - c.direction, 120.0);
        r.load (c.direction, c.incomingBpm);
        ASSERT_TRUE (r.renderUntilSynced (c.direction, false));
        r.setCrossFader (c.crossFader);
        r.screen->startPositionofFlader = 9.0f;
        r.screen->endPositionofFlader = 9.0f;

        r.screen->startAutoCrossFaderControl (-1, c.direction, 4);
        EXPECT_TRUE (r.manager().isAutoMixRunning());
        EXPECT_TRUE (r.locked());
        EXPECT_TRUE (r.screen->isAutoCrossFilter);
        EXPECT_EQ (r.renderUntilSynced (c.direction, true), c.syncs);
        EXPECT_EQ (r.screen->startPositionofFlader, c.syncs ? (float) c.crossFader : 9.0f);
        EXPECT_EQ (r.screen->endPositionofFlader, c.syncs ? (float) c.direction : 9.0f);

        r.manager().getAutoMix()->stop();
        if (r.synced (c.direction))
        {
            r.facade->getPlayer (c.direction)->eventSync();
            ASSERT_TRUE (r.renderUntilSynced (c.direction, false));
        }
        r.screen->unlockCrossFader();
    }
}

// The driver is timed by the outgoing deck's plain BPM: 16 beats at 128 BPM
// last 7,500 ms in 250 steps of 1/250 from the middle; an outgoing deck
// without a tempo counts as 120 BPM. A deck without a track takes no
// crossfade, and nothing stays locked.
TEST (DeckScreenAutoMixLive, TheDriverRunsTheOutgoingDecksBeats)
{
    LiveRig r;
    ASSERT_NE (r.panel, nullptr);
    r.load (0, 128.0);
    r.setCrossFader (0.0);
    r.screen->startAutoCrossFaderControl (-1, 1, 16);
    EXPECT_FALSE (r.manager().isAutoMixRunning());
    EXPECT_FALSE (r.locked());
    EXPECT_FALSE (r.screen->isAutoCrossFilter);

    r.load (1, 128.0);
    r.setCrossFader (0.0);
    r.screen->startAutoCrossFaderControl (-1, 1, 16);
    ASSERT_TRUE (r.manager().isAutoMixRunning());
    auto& driver = *r.manager().getAutoMix();
    EXPECT_EQ (driver.getRemainingMs(), 7500);
    EXPECT_DOUBLE_EQ (driver.getStep(), 1.0 / 250.0);
    EXPECT_TRUE (r.locked());
    // A second start while it runs changes nothing and keeps the lock.
    r.screen->startAutoCrossFaderControl (-1, 0, 4);
    EXPECT_EQ (driver.getRemainingMs(), 7500);
    EXPECT_TRUE (r.locked());
    driver.stop();
}

// The driver's end reaches the screen: the controls are free again.
TEST (DeckScreenAutoMixLive, TheDriversEndUnlocksTheControls)
{
    LiveRig r;
    ASSERT_NE (r.panel, nullptr);
    r.load (0, 120.0);
    r.load (1, 120.0);
    r.automixPlays = false;
    r.setCrossFader (-1.0);
    r.facade->getPlayer (0)->eventPlay();
    r.screen->startAutoCrossFaderControl (-1, 1, 1);
    ASSERT_TRUE (r.manager().isAutoMixRunning());
    EXPECT_TRUE (r.locked());
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return ! r.manager().isAutoMixRunning();
    }, 20000));
    EXPECT_EQ (r.crossFader().getSlider().getValue(), 1.0);
    EXPECT_FALSE (r.locked());
}

// A track reported on the idle deck while the deck heard has 9,999 ms or
// less left starts the crossfade toward it at once; with 10,000 ms left it
// waits for the mix point. The first load of a run starts none, however
// near the end the deck heard is.
TEST (DeckScreenAutoMixLive, ALateTrackStartsTheCrossfadeAtOnce)
{
    LiveRig r;
    ASSERT_NE (r.panel, nullptr);
    r.load (0, 120.0);
    const AudioID incoming = r.load (1, 120.0);
    // Deck 1 is heard (the crossfader on its side) and plays.
    r.setCrossFader (-1.0);
    r.facade->getPlayer (0)->eventPlay();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return (r.state (0).getPlayMode() & 0x100u) != 0;
    }));
    // Moves the playing deck until exactly `remaining` ms are left.
    const auto leave = [&r] (int remaining)
    {
        const int target = kTrackMs - remaining;
        int seek = target;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            r.facade->needleSearch (0, seek);
            r.rig.render (2);
            const int at = (int) r.state (0).getElapsedTimeMs (false);
            if (at == target)
                return true;
            seek += target - at;
        }
        return false;
    };
    ASSERT_EQ (r.state (0).getAudioSourceLengthMs(), kTrackMs);

    struct Case
    {
        int remaining;
        bool firstLoad, starts;
    };
    for (const Case c : { Case { 9999, false, true }, Case { 10000, false, false }, Case { 5000, true, false } })
    {
        SCOPED_TRACE (c.remaining);
        r.screen->hasSendFlag1_ = false;
        r.screen->autoMixPlayingEndStep_ = 0;
        r.screen->isAutomixFirstLoad_ = c.firstLoad;
        r.screen->needDelyTransition_ = c.firstLoad;
        r.screen->delyTransitionDirect_ = 0;
        r.screen->automixMasterDeck_ = 1;
        ASSERT_TRUE (leave (c.remaining));
        r.screen->loadedTrackChanged (1, incoming, r.screen->SongInfo2_->filePath);
        EXPECT_EQ (r.manager().isAutoMixRunning(), c.starts);
        EXPECT_EQ (r.screen->hasSendFlag1_, c.starts);
        // The first load leaves the crossfader on the side of the deck heard.
        EXPECT_EQ (r.crossFader().getSlider().getValue(), -1.0);
        if (auto* driver = r.manager().getAutoMix())
            driver->stop();
        r.screen->unlockCrossFader();
    }
}
