// The deck screen's automatic crossfade over the real bridge and engine (the
// offline output device): the incoming deck's beat sync, the bridge's
// automix driver timed by the outgoing deck's beats, the driver's end, and
// a track that arrives late in the playing track. One engine and one screen
// per process.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"
#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/screens/deck/AutoMixManager.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiAutoMixingManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/analysis/Files/AnalysisDatFile.h"
#include "Source/analysis/Files/AnalysisExtFile.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/TransitionFxViewController.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/deck/layouts/JogcView.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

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
    // `stored`: settings stored from an earlier run.
    explicit LiveRig (const std::function<void (platform::UserDefaults&)>& stored = {}) : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        if (stored)
            stored (platform::UserDefaults::standard());
        // The beats are measured on the plain tempo change: master tempo
        // (on by default, restored by the tempo panels) stays off.
        platform::UserDefaults::standard().setBool (false, "DECK1_MASETR_TEMPO");
        platform::UserDefaults::standard().setBool (false, "DECK2_MASETR_TEMPO");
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

    // Moves the playing deck 1 until exactly `remaining` ms of its track are
    // left (the position read after the move's block).
    bool leave (int remaining)
    {
        const int target = kTrackMs - remaining;
        int seek = target;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            facade->needleSearch (0, seek);
            rig.render (2);
            const int at = (int) state (0).getElapsedTimeMs (false);
            if (at == target)
                return true;
            seek += target - at;
        }
        return false;
    }

    // Deck 1 plays, heard alone (the crossfader on its side).
    void playDeck1()
    {
        setCrossFader (-1.0);
        facade->getPlayer (0)->eventPlay();
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (1);
            return (state (0).getPlayMode() & 0x100u) != 0;
        }));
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
    r.playDeck1();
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
        ASSERT_TRUE (r.leave (c.remaining));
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

namespace
{
// A run over a tag list of the decks' tracks in the shared library, the
// manager attached to the screen (told nothing back: no first loads); the
// engine's loads recorded.
struct AutomixRun
{
    explicit AutomixRun (LiveRig& rigIn, const std::vector<AudioID>& tracks) : r (rigIn)
    {
        auto& library = db::DatabaseIF::getInstance()->getLibrary();
        const auto list = library.createTagList ("run");
        EXPECT_TRUE (library.addTagTracks (tracks, list));
        manager.setShuffle (false);
        manager.setAutomixTarget (1, 0, list);
        r.screen->attachAutoMix (&manager);
        r.screen->engineLoad = [this] (int deckIndex, const AudioID& id, const juce::String&, int) {
            loads.push_back ({ deckIndex, id });
            return 0;
        };
    }
    ~AutomixRun()
    {
        r.screen->attachAutoMix (nullptr);
        r.screen->engineLoad = nullptr;
    }

    LiveRig& r;
    platform::UserDefaults defaults { r.rig.folder.file ("automix.json") };
    platform::NotificationCenter centre;
    deck::AutoMixManager manager { { db::DatabaseIF::getInstance()->getLibrary(), platform::MediaLibrary::getInstance(), defaults,
                                     centre, nullptr, nullptr } };
    std::vector<std::pair<int, AudioID>> loads;
};
} // namespace

// The state poll during a run: the master deck short of its mix point
// starts nothing; past it, the crossfade toward the other deck starts once
// (with the incoming deck's tempo offset when the tempos lie within 10 %),
// and again only after the deck fell back before its point. With the last
// track on deck 1 the run ends within 10 ms of its end.
TEST (DeckScreenAutoMixLive, TheStatePollStartsTheCrossfadeAtTheMixPointOnce)
{
    LiveRig r;
    ASSERT_NE (r.panel, nullptr);
    const auto a = r.load (0, 120.0);
    const auto b = r.load (1, 124.0);
    r.playDeck1();
    AutomixRun run (r, { a, b });
    ASSERT_TRUE (run.manager.startAutomix());
    auto& s = *r.screen;
    s.automixMasterDeck_ = 1;
    s.triggerBeforeEndForDeck1 = 20000;
    s.mixLengthForDeck1 = 8;
    s.hasSendFlag1_ = false;
    s.autoMixPlayingEndStep_ = 0;
    s.isWaitAutomix_ = false;

    struct Step
    {
        int remaining;
        bool starts, sent;
    };
    // 40 s track: 21 s left is short of the point, 19.5 s past it.
    for (const Step step : { Step { 21000, false, false }, Step { 19500, true, true }, Step { 19000, false, true },
                             Step { 21000, false, false }, Step { 19000, true, true } })
    {
        SCOPED_TRACE (step.remaining);
        s.tempoSliderValuePerAutomix = 0.0f;
        ASSERT_TRUE (r.leave (step.remaining));
        s.confirmTimer();
        EXPECT_EQ (r.manager().isAutoMixRunning(), step.starts);
        EXPECT_EQ (s.hasSendFlag1_, step.sent);
        if (step.starts)
        {
            // 124 against 120: +400 of 12,400 over deck 2's tempo range.
            const float range = (float) r.facade->getPlayer (1)->getTempoRange();
            EXPECT_FLOAT_EQ (s.tempoSliderValuePerAutomix, 400.0f / (12400.0f * 0.01f * range));
            EXPECT_TRUE (r.locked());
            // A running crossfade holds the poll.
            s.confirmTimer();
            EXPECT_TRUE (s.hasSendFlag1_);
            r.manager().getAutoMix()->stop();
            s.unlockCrossFader();
        }
    }

    s.autoMixPlayingEndStep_ = 1;
    ASSERT_TRUE (r.leave (11));
    s.confirmTimer();
    EXPECT_TRUE (run.manager.autoMixPlaying());
    ASSERT_TRUE (r.leave (10));
    s.confirmTimer();
    EXPECT_FALSE (run.manager.autoMixPlaying());
}

// A run that waits while both decks are heard starts from the poll once
// only deck 1 is heard: the run's first track goes onto deck 2, and deck 1
// is the master.
TEST (DeckScreenAutoMixLive, AWaitingRunStartsOnceOneDeckIsNoLongerHeard)
{
    LiveRig r;
    ASSERT_NE (r.panel, nullptr);
    const auto a = r.load (0, 120.0);
    const auto b = r.load (1, 124.0);
    r.playDeck1();
    AutomixRun run (r, { a, b });
    ASSERT_TRUE (run.manager.startAutomix());
    auto& s = *r.screen;
    s.isWaitAutomix_ = true;
    s.automixMasterDeck_ = 0;
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return r.manager().getMixer()->getMixerUnit()->isChannelAudible (0);
    }));
    ASSERT_FALSE (r.manager().getMixer()->getMixerUnit()->isChannelAudible (1));
    s.confirmTimer();
    EXPECT_FALSE (s.isWaitAutomix_);
    EXPECT_EQ (s.automixMasterDeck_, 1);
    EXPECT_TRUE (s.needDelyTransition_);
    EXPECT_EQ (s.delyTransitionDirect_, 0);
    EXPECT_TRUE (s.isAutomixFirstLoad_);
    ASSERT_EQ (run.loads.size(), 1u);
    EXPECT_EQ (run.loads[0].first, 1);
    EXPECT_TRUE (run.loads[0].second.sameTrack (a));
}

// A transition effect chosen from outside the chooser shows its name on the
// centre panel's transition button and is selected in the engine's
// transition driver, without touching the saved choice: -3 counts as 0, an
// index past the table changes nothing. A run with transition effects
// gives each crossfade the manager's next random effect and switches it on;
// a run without them stops a running one.
TEST (DeckScreenAutoMixLive, TheTransitionChoiceReachesTheButtonAndTheEngine)
{
    LiveRig r;
    auto& s = *r.screen;
    auto* transition = r.manager().getTransition();
    ASSERT_NE (transition, nullptr);
    auto& defaults = platform::UserDefaults::standard();
    const auto saved = defaults.stringForKey ("FILTER MIX");
    EXPECT_EQ (saved, "FILTER MIX");
    struct Case
    {
        int index, applied;
        const char* title;
    };
    for (const Case c : { Case { -3, 0, "ROLL CUT IN" }, Case { 7, 7, "ECHO SPIN CUT IN" }, Case { 11, 7, "ECHO SPIN CUT IN" },
                          Case { 10, 10, "FILTER MIX" } })
    {
        SCOPED_TRACE (c.index);
        deck::TransitionFxViewController::chgEffectFromOther (s, c.index);
        EXPECT_EQ (r.panel->TransitionBtn_->currentTitle(), c.title);
        EXPECT_EQ (transition->getSelectedType(), c.applied);
        EXPECT_EQ (defaults.stringForKey ("FILTER MIX"), saved);
    }

    auto& manager = deck::AutoMixManager::sharedManager();
    ASSERT_EQ (s.autoMix_, &manager);
    ASSERT_TRUE (s.automixHooks.applyTransition != nullptr);
    manager.setTransition (true);
    // The manager's choices for this seed, then the same choices applied.
    manager.setRandomSeed (11);
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back (manager.getNextTransitionFX());
    manager.setRandomSeed (11);
    for (const int type : expected)
    {
        SCOPED_TRACE (type);
        s.automixHooks.applyTransition();
        EXPECT_EQ (r.panel->TransitionBtn_->currentTitle(), deck::TransitionFxViewController::names()[(std::size_t) type]);
        EXPECT_EQ (transition->getSelectedType(), type);
        EXPECT_TRUE (transition->isOn());
        EXPECT_NE (transition->getState(), 0);
    }
    EXPECT_EQ (defaults.stringForKey ("FILTER MIX"), saved);

    manager.setTransition (false);
    s.automixHooks.applyTransition();
    EXPECT_FALSE (transition->isOn());
    EXPECT_EQ (transition->getState(), 0);
    s.attachAutoMix (nullptr);
    deck::AutoMixManager::clearSharedManager();
}

// A fresh start shows effect 10 on the transition button and selects it in
// the engine; EDIT opens the chooser under "TRANSITION FX" with that effect
// marked; a choice applies it everywhere, keeps it and closes the chooser,
// whose next opening marks it; the close button changes nothing.
TEST (TransitionFxChooserLive, AChoiceIsAppliedKeptAndMarkedAtTheNextOpening)
{
    LiveRig r;
    auto& s = *r.screen;
    auto* transition = r.manager().getTransition();
    ASSERT_NE (transition, nullptr);
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ (r.panel->TransitionBtn_->currentTitle(), "FILTER MIX");
    EXPECT_EQ (transition->getSelectedType(), 10);

    const auto open = [&] () -> deck::TransitionFxViewController* {
        r.panel->TransitionEditBtn_->sendActions (ui::Control::touchDown);
        r.panel->TransitionEditBtn_->sendActions (ui::Control::touchUpInside);
        auto* navigation = dynamic_cast<ui::NavigationController*> (s.presentedViewController());
        if (navigation == nullptr)
            return nullptr;
        ui::Clock::shared().advance (0.5);
        r.window->layoutIfNeeded();
        EXPECT_EQ (navigation->titleLabel->getText(), "TRANSITION FX");
        return dynamic_cast<deck::TransitionFxViewController*> (navigation->topViewController());
    };
    const auto marked = [] (deck::TransitionFxViewController& chooser) {
        std::vector<int> selected;
        for (const auto& b : chooser.tfxBtns)
            if (b->isSelected())
                selected.push_back (b->tag);
        return selected;
    };

    auto* chooser = open();
    ASSERT_NE (chooser, nullptr);
    ASSERT_EQ (chooser->tfxBtns.size(), 11u);
    EXPECT_EQ (chooser->tfxBtns[7]->currentTitle(), "ECHO SPIN CUT IN");
    EXPECT_EQ (marked (*chooser), std::vector<int> { 10 });

    chooser->tfxBtns[7]->sendActions (ui::Control::touchDown);
    chooser->tfxBtns[7]->sendActions (ui::Control::touchUpInside);
    ui::Clock::shared().advance (0.5);
    EXPECT_EQ (s.presentedViewController(), nullptr);
    EXPECT_EQ (r.panel->TransitionBtn_->currentTitle(), "ECHO SPIN CUT IN");
    EXPECT_EQ (transition->getSelectedType(), 7);
    EXPECT_EQ (defaults.stringForKey ("FILTER MIX"), "ECHO SPIN CUT IN");
    defaults.reload(); // as the next start reads it
    EXPECT_EQ (defaults.stringForKey ("FILTER MIX"), "ECHO SPIN CUT IN");

    chooser = open();
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (marked (*chooser), std::vector<int> { 7 });
    chooser->closeButton->sendActions (ui::Control::touchDown);
    chooser->closeButton->sendActions (ui::Control::touchUpInside);
    ui::Clock::shared().advance (0.5);
    EXPECT_EQ (s.presentedViewController(), nullptr);
    EXPECT_EQ (transition->getSelectedType(), 7);
    EXPECT_EQ (defaults.stringForKey ("FILTER MIX"), "ECHO SPIN CUT IN");
}

// The stored effect is applied at start: on the button and in the engine.
TEST (TransitionFxChooserLive, AStoredEffectIsAppliedAtStart)
{
    LiveRig r ([] (platform::UserDefaults& d) { d.setObject ("ECHO SPIN CUT IN", "FILTER MIX"); });
    EXPECT_EQ (r.panel->TransitionBtn_->currentTitle(), "ECHO SPIN CUT IN");
    EXPECT_EQ (r.manager().getTransition()->getSelectedType(), 7);
}

// A stored name that is no effect gives effect 10, which is stored instead.
TEST (TransitionFxChooserLive, AnUnknownStoredEffectFallsBackToFilterMix)
{
    LiveRig r ([] (platform::UserDefaults& d) { d.setObject ("NO SUCH EFFECT", "FILTER MIX"); });
    EXPECT_EQ (r.panel->TransitionBtn_->currentTitle(), "FILTER MIX");
    EXPECT_EQ (r.manager().getTransition()->getSelectedType(), 10);
    EXPECT_EQ (platform::UserDefaults::standard().stringForKey ("FILTER MIX"), "FILTER MIX");
    platform::UserDefaults::standard().reload();
    EXPECT_EQ (platform::UserDefaults::standard().objectForKey ("FILTER MIX").toString(), "FILTER MIX");
}

namespace
{
constexpr double kRate = 44100.0;

// A generated track of a run: a steady tone of its own with a short high
// burst on every beat of a steady grid, whose grid (.DAT) and phrases (.EXT)
// the test writes beside it; listed in the shared library with its BPM.
struct RunTrack
{
    juce::String title;
    double bpm = 120.0, hz = 440.0;
    int lengthMs = 0, lastPhraseBeat = 0;
    AudioID id;

    double beatMs (int beatNumber) const { return std::floor ((beatNumber - 1) * 60000.0 / bpm); }
};

void writeRunTrack (LiveRig& r, RunTrack& track)
{
    std::vector<float> audio ((size_t) (kRate * track.lengthMs / 1000.0));
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * track.hz * (double) i / kRate);
    const int beats = (int) (track.lengthMs * track.bpm / 60000.0);
    constexpr int kBurst = 88;
    for (int k = 0; k < beats; ++k)
    {
        const auto at = (size_t) std::lround (k * 60.0 / track.bpm * kRate);
        for (int j = 0; j < kBurst && at + (size_t) j < audio.size(); ++j)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * j / kBurst);
            audio[at + (size_t) j] += (float) (0.65 * window * std::sin (2.0 * juce::MathConstants<double>::pi * 10000.0 * j / kRate));
        }
    }
    // In the documents' imported files, where the library's rows point.
    const juce::File written (r.rig.writeTrack (track.title.toStdString() + ".wav", audio));
    const auto file = juce::File (platform::DocumentsFolder::get()).getChildFile ("Files").getChildFile (track.title + ".wav");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (written.moveFileTo (file));
    const auto dat = file.withFileExtension (".DAT");
    auto record = analyzer_::AnalysisDatRecord::makeNew (dat.getFullPathName());
    for (int k = 0; k < beats; ++k)
        record.beatGrid.entries.push_back ({ (std::uint16_t) (k % 4 + 1), (std::uint16_t) std::lround (track.bpm * 100.0),
                                             (std::uint32_t) track.beatMs (k + 1) });
    std::vector<std::uint8_t> image;
    ASSERT_EQ (analyzer_::writeDatImage (record, false, image), 0);
    ASSERT_TRUE (dat.replaceWithData (image.data(), image.size()));
    // Phrases every 8 bars from the first beat up to the last one asked.
    auto ext = analyzer_::AnalysisExtRecord::makeNew (file.withFileExtension (".EXT").getFullPathName());
    analyzer_::SongStructureSection song;
    song.genre = 1;
    song.songEndPosition = (std::uint16_t) beats;
    std::uint16_t index = 1;
    for (int start = 1; start <= track.lastPhraseBeat; start += 8)
    {
        song.phrases.push_back ({ { index, (std::uint16_t) start, (std::uint16_t) (index % 3 + 1) } });
        ++index;
    }
    ext.songStructure = song;
    image.clear();
    ASSERT_EQ (analyzer_::writeExtImage (ext, image), 0);
    ASSERT_TRUE (file.withFileExtension (".EXT").replaceWithData (image.data(), image.size()));

    track.id = djplay::TrackTable::identityOf (file.getFullPathName());
    track.id.audioType = 7;
    r.facade->getTrackTable().registerTrack (track.id, { file.getFullPathName(), dat, {} });
    auto row = librarytest::mainRow ((std::uint64_t) track.id.uniqueId, 7, track.title);
    row.bpm = (std::int32_t) std::lround (track.bpm * 100.0);
    ASSERT_TRUE (db::DatabaseIF::getInstance()->getLibrary().insert (db::kTableMain, row, false));
}

// The level (peak amplitude) of a tone near `hz` (within 4 %, a deck's
// tempo change may move it) in the Hann-windowed stretch of `audio` from
// `start`.
float toneLevel (const std::vector<float>& audio, size_t start, size_t length, double hz)
{
    float best = 0.0f;
    for (double f = hz * 0.96; f <= hz * 1.04; f += hz * 0.005)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * f / kRate;
        double re = 0.0, im = 0.0, sum = 0.0;
        for (size_t i = 0; i < length && start + i < audio.size(); ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) length);
            re += audio[start + i] * window * std::cos (w * (double) i);
            im -= audio[start + i] * window * std::sin (w * (double) i);
            sum += window;
        }
        best = std::max (best, (float) (2.0 * std::sqrt (re * re + im * im) / sum));
    }
    return best;
}

// Where the bursts begin: the high band (a second difference, which
// passes the bursts' 10 kHz and all but stops the tones) first above a third
// of its loudest, at least 20 ms apart.
std::vector<double> burstOnsetsMs (const std::vector<float>& audio)
{
    std::vector<float> high (audio.size(), 0.0f);
    float loudest = 0.0f;
    for (size_t i = 2; i < audio.size(); ++i)
    {
        high[i] = std::abs (audio[i] - 2.0f * audio[i - 1] + audio[i - 2]);
        loudest = std::max (loudest, high[i]);
    }
    std::vector<double> onsets;
    size_t last = 0;
    for (size_t i = 0; i < high.size(); ++i)
        if (high[i] > loudest / 3.0f)
        {
            if (onsets.empty() || i - last > (size_t) (0.02 * kRate))
                onsets.push_back ((double) i * 1000.0 / kRate);
            last = i;
        }
    return onsets;
}

// What the test saw of the engine at one block: the time in the recording
// and each deck's position, tempo and beat sync.
struct BlockLog
{
    double ms;
    double elapsed[2];
    float outputBpm[2];
    bool synced[2];
    double crossFader;
};
} // namespace

// A whole run on the real engine, the deck screen's timers and the automix
// driver's steps following the audio rendered (a punctual timer): three
// generated tracks at 120, 124 and 140 BPM with written grids and phrases,
// in a tag list, shuffle off, mix timing "latter half", no transition
// effects. The master output plays A, B, C in order and stays above
// -40 dBFS until C's end; each crossfade starts at most 170 ms after its
// mix point (the 100 ms poll and the driver's 50 ms wait for the incoming
// deck to play), lasts its beats within 60 ms and starts or ends within a
// beat of the outgoing track's last phrase. A to B (within 10 %): B
// follows A's beats within 10 ms while crossing and goes on without a
// tempo step above 0.5 % when its sync goes off. B to C: no sync, no tempo
// offset, C at its own tempo. The run stops with the last track, which
// plays to its end.
TEST (DeckScreenAutoMixLive, ARunMixesThreeTracksInOrderOnTheBeat)
{
    LiveRig r;
    ASSERT_NE (r.panel, nullptr);
    auto& s = *r.screen;
    std::vector<RunTrack> tracks { { "A", 120.0, 250.0, 24000, 25, {} }, { "B", 124.0, 1000.0, 23000, 25, {} },
                                   { "C", 140.0, 4000.0, 12000, 9, {} } };
    for (auto& track : tracks)
        writeRunTrack (r, track);
    auto& library = db::DatabaseIF::getInstance()->getLibrary();
    const auto list = library.createTagList ("run");
    ASSERT_TRUE (library.addTagTracks ({ tracks[0].id, tracks[1].id, tracks[2].id }, list));

    auto& manager = deck::AutoMixManager::sharedManager();
    s.attachAutoMix (&manager);
    manager.setShuffle (false);
    manager.setMixTiming (1);
    manager.setMixLength (2);
    manager.setTransition (false);
    manager.setRandomSeed (5);
    manager.setAutomixTarget (1, 0, list);
    r.setCrossFader (-1.0);

    // The screen's timers run on the manual clock and the driver's steps are
    // taken when their time has been rendered.
    std::vector<float> left;
    std::vector<BlockLog> log;
    double dueMs = -1.0;
    struct Crossfade
    {
        double startMs, mixPointMs, phraseMs;
        int beats, from;
        float tempoOffset;
        double outgoingBpm;
    };
    std::vector<Crossfade> crossfades;
    bool wasRunning = false;
    const auto step = [&] {
        r.rig.render (1, &left);
        const double now = (double) left.size() * 1000.0 / kRate;
        testkit::pumpMessages (1);
        auto* driver = r.manager().getAutoMix();
        // A punctual timer: a step taken in this block was due at `dueMs`,
        // and the next is due its interval after that.
        double armedAt = now;
        if (driver != nullptr && dueMs >= 0.0 && now >= dueMs)
        {
            armedAt = dueMs;
            dueMs = -1.0;
            driver->timerCallback (djplay::UiAutoMixingManager::kStepTimer);
        }
        ui::Clock::shared().advance (r.rig.blockFrames() / kRate);
        driver = r.manager().getAutoMix();
        const bool running = r.manager().isAutoMixRunning();
        if (running && ! wasRunning && crossfades.size() < tracks.size() - 1)
        {
            const int from = s.automixMasterDeck_ - 1;
            const auto& outgoing = tracks[crossfades.size()];
            crossfades.push_back ({ now, (double) (from == 0 ? s.triggerBeforeEndForDeck1 : s.triggerBeforeEndForDeck2),
                                    outgoing.beatMs (outgoing.lastPhraseBeat), from == 0 ? s.mixLengthForDeck1 : s.mixLengthForDeck2, from,
                                    s.tempoSliderValuePerAutomix, (double) r.state (from).getPlainBpm (false) });
        }
        wasRunning = running;
        if (driver != nullptr && driver->isTimerRunning (djplay::UiAutoMixingManager::kStepTimer))
        {
            dueMs = armedAt + driver->getTimerInterval (djplay::UiAutoMixingManager::kStepTimer);
            driver->stopTimer (djplay::UiAutoMixingManager::kStepTimer);
        }
        BlockLog entry { now, {}, {}, {}, r.crossFader().getSlider().getValue() };
        for (int d = 0; d < 2; ++d)
        {
            entry.elapsed[d] = r.state (d).getElapsedTimeFloatMs (false);
            entry.outputBpm[d] = r.state (d).getOutputBpm (false);
            entry.synced[d] = r.synced (d);
        }
        log.push_back (entry);
    };

    ASSERT_TRUE (manager.startAutomix());
    // Until the run has ended and the last track with it.
    for (int guard = 0; guard < (int) (120.0 * kRate / r.rig.blockFrames()); ++guard)
    {
        step();
        if (! manager.autoMixPlaying() && crossfades.size() == 2
            && r.state (crossfades[1].from == 0 ? 1 : 0).getElapsedTimeMs (false) >= tracks[2].lengthMs)
            break;
    }
    for (int i = 0; i < 100; ++i)
        step();
    EXPECT_FALSE (manager.autoMixPlaying());

    ASSERT_EQ (crossfades.size(), 2u);

    // The tones' levels every 10 ms (20 ms windows).
    constexpr size_t kHop = 441, kWindow = 882;
    std::vector<std::array<float, 3>> levels;
    std::array<float, 3> loudest {};
    for (size_t at = 0; at + kWindow <= left.size(); at += kHop)
    {
        levels.push_back ({});
        for (size_t t = 0; t < 3; ++t)
        {
            levels.back()[t] = toneLevel (left, at, kWindow, tracks[t].hz);
            loudest[t] = std::max (loudest[t], levels.back()[t]);
        }
    }
    // Heard: above -50 dB under the tone's loudest.
    std::vector<std::array<bool, 3>> heard;
    for (const auto& l : levels)
        heard.push_back ({ l[0] > loudest[0] * 0.00316f, l[1] > loudest[1] * 0.00316f, l[2] > loudest[2] * 0.00316f });
    // The window's time: its middle.
    const auto windowMs = [&] (size_t w) { return ((double) (w * kHop) + kWindow / 2.0) * 1000.0 / kRate; };
    const auto first = [&] (int track, size_t from, bool on) {
        for (size_t w = from; w < heard.size(); ++w)
            if (heard[w][(size_t) track] == on)
                return w;
        return heard.size();
    };
    const size_t aStart = first (0, 0, true), bIn = first (1, aStart + 10, true), aOut = first (0, bIn, false);
    const size_t cIn = first (2, aOut, true), bOut = first (1, cIn, false), cEnd = first (2, bOut, false);
    ASSERT_LT (cEnd, heard.size());
    // A alone until B comes in, B alone between the crossfades, C alone after.
    for (size_t w = aStart + 10; w < cEnd; ++w)
    {
        const auto& h = heard[w];
        const std::array<bool, 3> expected = w < bIn ? std::array<bool, 3> { true, false, false }
                                           : w < aOut ? std::array<bool, 3> { true, true, false }
                                           : w < cIn  ? std::array<bool, 3> { false, true, false }
                                           : w < bOut ? std::array<bool, 3> { false, true, true }
                                                      : std::array<bool, 3> { false, false, true };
        ASSERT_EQ (h, expected) << windowMs (w);
    }
    for (size_t w = cEnd; w < heard.size(); ++w)
        EXPECT_EQ (heard[w], (std::array<bool, 3> { false, false, false })) << windowMs (w);
    // No 100 ms stretch below -40 dBFS from A's start to C's end.
    for (double ms = windowMs (aStart); ms + 100.0 < windowMs (cEnd); ms += 100.0)
    {
        double sum = 0.0;
        const auto from = (size_t) (ms * kRate / 1000.0), count = (size_t) (0.1 * kRate);
        for (size_t i = from; i < from + count; ++i)
            sum += (double) left[i] * left[i];
        EXPECT_GT (std::sqrt (sum / (double) count), 0.01) << ms;
    }

    // The engine's record at a time of the recording.
    const auto at = [&] (double ms) -> const BlockLog& {
        const auto it = std::lower_bound (log.begin(), log.end(), ms, [] (const BlockLog& e, double t) { return e.ms < t; });
        return it == log.end() ? log.back() : *it;
    };
    const std::pair<size_t, size_t> heardCrossfades[] = { { bIn, aOut }, { cIn, bOut } };
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& c = crossfades[i];
        const double inMs = windowMs (heardCrossfades[i].first), outMs = windowMs (heardCrossfades[i].second);
        // The recording's time when the outgoing deck reached its mix point.
        const auto reached = std::find_if (log.begin(), log.end(), [&] (const BlockLog& e) {
            return e.ms > (i == 0 ? 0.0 : crossfades[0].startMs) && e.elapsed[c.from] >= c.mixPointMs;
        });
        ASSERT_NE (reached, log.end());
        // The poll looks every 100 ms and the driver moves the crossfader
        // once the incoming deck plays, 50 ms after pressing its play.
        EXPECT_GE (inMs, reached->ms);
        EXPECT_LE (inMs, reached->ms + 170.0);
        const double beatMs = 60000.0 / tracks[i].bpm;
        EXPECT_NEAR (c.outgoingBpm, tracks[i].bpm, 0.01);
        EXPECT_NEAR (outMs - inMs, c.beats * beatMs, 60.0);
        // It starts or ends within a beat of the outgoing track's last phrase.
        const double startInTrack = at (inMs).elapsed[c.from], endInTrack = at (outMs).elapsed[c.from];
        EXPECT_TRUE (std::abs (startInTrack - c.phraseMs) <= beatMs || std::abs (endInTrack - c.phraseMs) <= beatMs)
            << startInTrack << " " << endInTrack << " " << c.phraseMs;
    }

    const auto onsets = burstOnsetsMs (left);
    const auto between = [&] (double from, double to) {
        std::vector<double> out;
        for (const double o : onsets)
            if (o >= from && o < to)
                out.push_back (o);
        return out;
    };
    const auto bpmOf = [] (const std::vector<double>& beats) {
        return beats.size() < 2 ? 0.0 : 60000.0 * (double) (beats.size() - 1) / (beats.back() - beats.front());
    };
    // A to B: every burst while crossing lies on A's beats.
    const auto aAlone = between (windowMs (aStart), windowMs (bIn));
    ASSERT_GE (aAlone.size(), 4u);
    EXPECT_NEAR (bpmOf (aAlone), 120.0, 0.01);
    const auto crossing = between (windowMs (bIn), windowMs (aOut));
    EXPECT_GE (crossing.size(), (size_t) crossfades[0].beats - 1);
    for (const double o : crossing)
    {
        const double phase = std::fmod (o - aAlone.back(), 500.0);
        EXPECT_LE (std::min (phase, 500.0 - phase), 10.0) << o;
    }
    // B goes on alone without a tempo step when its sync goes off at the
    // crossfader's edge.
    const auto bBeats = between (windowMs (bIn), windowMs (cIn));
    for (size_t k = 2; k < bBeats.size(); ++k)
        EXPECT_LT (std::abs ((bBeats[k] - bBeats[k - 1]) / (bBeats[k - 1] - bBeats[k - 2]) - 1.0), 0.005) << bBeats[k];
    // B to C: no sync, no tempo offset; C at its own tempo.
    EXPECT_EQ (crossfades[1].tempoOffset, 0.0f);
    for (const auto& e : log)
    {
        if (e.ms >= crossfades[1].startMs)
        {
            EXPECT_FALSE (e.synced[crossfades[1].from == 0 ? 1 : 0]) << e.ms;
        }
    }
    EXPECT_NEAR (bpmOf (between (windowMs (bOut) + 500.0, windowMs (cEnd))), 140.0, 0.01);
    // The run ended with C, which played to its end.
    EXPECT_GE (at (windowMs (cEnd) - 20.0).elapsed[crossfades[1].from == 0 ? 1 : 0], tracks[2].lengthMs - 100.0);

    s.attachAutoMix (nullptr);
    deck::AutoMixManager::clearSharedManager();
}

// A crossfade toward a deck already in beat sync: the crossfader's glide
// of the incoming tempo acts on the incoming deck, whose sync holds it at
// the outgoing deck's tempo, and never on the outgoing deck, which plays on
// at its own tempo (and the incoming deck with it).
TEST (DeckScreenAutoMixLive, TheGlideNeverMovesTheOutgoingDecksTempo)
{
    LiveRig r;
    ASSERT_NE (r.panel, nullptr);
    auto& s = *r.screen;
    r.load (0, 120.0);
    r.load (1, 124.0);
    r.playDeck1();
    // Deck 2 follows deck 1's beat before the crossfade (a previous glide's
    // deck and start are left from another crossfade).
    r.facade->getPlayer (1)->eventSync();
    ASSERT_TRUE (r.renderUntilSynced (1, true));
    s.startPositionofFlader = 0.0f;
    s.endPositionofFlader = 0.0f;
    const float range = (float) r.facade->getPlayer (1)->getTempoRange();
    s.tempoSliderValuePerAutomix = 400.0f / (12400.0f * 0.01f * range);
    s.startAutoCrossFaderControl (-1, 1, 16);
    ASSERT_TRUE (r.manager().isAutoMixRunning());
    r.manager().getAutoMix()->stop();
    EXPECT_EQ (s.startPositionofFlader, -1.0f);
    EXPECT_EQ (s.endPositionofFlader, 1.0f);
    for (const float x : { -0.97f, -0.5f, 0.0f, 0.5f, 0.97f })
    {
        SCOPED_TRACE (x);
        r.setCrossFader (x);
        r.panel->updateCrossFaderEdgeFlag (x);
        r.rig.render (8);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_NEAR (r.state (0).getOutputBpm (false), 120.0f, 0.01f);
        EXPECT_NEAR (r.state (1).getOutputBpm (false), 120.0f, 0.01f);
    }
    r.screen->unlockCrossFader();
}
