// The controller's events that act on the deck screen: the browse knob and
// load button on the library browser's side, the shift and hot-cue pages of
// the performance panels, jog searches, the transition-effect button and
// phrase sync. The events come in as the engine reports them
// (notifyMidiNote / notifyMidiCC). The browser is stood in for by plain
// controllers and the hooks its screen sets; the transition and phrase-sync
// cases run over the real bridge and engine (the offline output device).
// One deck screen per process, so every case has a process of its own.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/ControllerPagePanel.h"
#include "Source/screens/deck/DeckDJSystemNotifyMidi.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/shell/Palette.h"
#include "Source/settings/PreferenceManager.h"

#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

using deck::DeckDJSystemNotifyMidi;
using deck::JogMainViewController;

namespace
{
// Controller-note types as the engine reports them.
constexpr int kPushForward = 0, kPushBack = 1, kLoad = 2, kShift = 3, kSampler = 4, kHotCue = 5, kTransition = 6,
              kPhraseSync = 7, kJogSearch = 8;

// The deck screen shown in a headless window, settings in a folder of the
// test's own, the clock manual.
struct ScreenFixture
{
    ScreenFixture()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        screen = JogMainViewController::sharedInstance();
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
        window->setRootViewController (screen);
        window->makeKey();
        deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    }
    ~ScreenFixture()
    {
        deck::CautionAlert::cautionAlertSlot().alert = nullptr;
        window->setRootViewController (nullptr);
        platform::UserDefaults::setStandardFile ({});
    }
    testkit::TemporaryFolder folder;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
};

//==============================================================================
// The panels' side: every call recorded in one log, in order.
struct PanelCall
{
    std::string panel, kind;
    bool on;
    int deckNumber;
    bool operator== (const PanelCall& o) const
    {
        return panel == o.panel && kind == o.kind && on == o.on && deckNumber == o.deckNumber;
    }
};

std::ostream& operator<< (std::ostream& s, const PanelCall& c)
{
    return s << c.panel << "." << c.kind << "(" << c.on << ", " << c.deckNumber << ")";
}

class RecordingPanel : public ui::View, public deck::ControllerPagePanel
{
public:
    RecordingPanel (std::string panelName, std::vector<PanelCall>& callLog) : name (std::move (panelName)), log (callLog) {}
    void btnShiftDidPush (bool on, int deckNumber) override { log.push_back ({ name, "shift", on, deckNumber }); }
    void btnTikoHotCueDidPush (bool on, int deckNumber) override { log.push_back ({ name, "hotCue", on, deckNumber }); }

private:
    std::string name;
    std::vector<PanelCall>& log;
};

void installPanels (JogMainViewController& screen, std::vector<PanelCall>& log)
{
    screen.JogWbView1_ = std::make_shared<RecordingPanel> ("wb1", log);
    screen.JogWbView2_ = std::make_shared<RecordingPanel> ("wb2", log);
    screen.JogWcView1_ = std::make_shared<RecordingPanel> ("wc1", log);
    screen.JogWcView2_ = std::make_shared<RecordingPanel> ("wc2", log);
}

//==============================================================================
// The browser's side: a plain controller stands for the browser, its calls
// and the screen's openings recorded.
struct BrowserStandIn
{
    explicit BrowserStandIn (JogMainViewController& s) : screen (s)
    {
        screen.BrowseMain_ = std::make_shared<ui::ViewController>();
        auto& hooks = screen.browserMidiHooks;
        hooks.loadOn = [this] (bool on, int deckNumber) { calls.push_back ("load " + args (on, deckNumber)); };
        hooks.rotaryOn = [this] (bool on, int deckNumber, bool forward)
        { calls.push_back ("rotaryOn " + args (on, deckNumber) + (forward ? " fwd" : " back")); };
        hooks.rotaryValue = [this] (int value, int deckNumber)
        { calls.push_back ("rotaryValue " + std::to_string (value) + " " + std::to_string (deckNumber)); };
        hooks.open = [this] (int player, bool fromDevice)
        {
            calls.push_back ("open " + std::to_string (player) + (fromDevice ? " device" : ""));
            screen.present (screen.BrowseMain_, false);
        };
        hooks.isBrowserPage = [this] (const ui::ViewController& c) { return &c == page.get(); };
        hooks.isShareScreen = [this] (const ui::ViewController& c) { return &c == share.get(); };
    }
    ~BrowserStandIn()
    {
        screen.dismiss (false);
        screen.browserMidiHooks = {};
        screen.BrowseMain_ = nullptr;
    }
    static std::string args (bool on, int deckNumber) { return std::string (on ? "YES " : "NO ") + std::to_string (deckNumber); }
    std::vector<std::string> take() { return std::exchange (calls, {}); }

    JogMainViewController& screen;
    std::vector<std::string> calls;
    std::shared_ptr<ui::ViewController> page = std::make_shared<ui::ViewController>(),
                                        share = std::make_shared<ui::ViewController>();
};

using Calls = std::vector<std::string>;
} // namespace

//==============================================================================
// Shift reaches the FX-pad and controller-mode panels of the player's deck
// (both decks for -1, deck 1's first), with the deck's number; a panel that
// does not take pages (a plain view) or is missing is skipped.
TEST (ControllerEvents, ShiftReachesThePanelsOfThePlayersDecks)
{
    ScreenFixture f;
    std::vector<PanelCall> log;
    installPanels (*f.screen, log);
    struct Case
    {
        bool on;
        int player;
        std::vector<PanelCall> expected;
    };
    const Case cases[] = {
        { true, -1, { { "wb1", "shift", true, 1 }, { "wc1", "shift", true, 1 }, { "wb2", "shift", true, 2 }, { "wc2", "shift", true, 2 } } },
        { false, -1, { { "wb1", "shift", false, 1 }, { "wc1", "shift", false, 1 }, { "wb2", "shift", false, 2 }, { "wc2", "shift", false, 2 } } },
        { true, 0, { { "wb1", "shift", true, 1 }, { "wc1", "shift", true, 1 } } },
        { true, 1, { { "wb2", "shift", true, 2 }, { "wc2", "shift", true, 2 } } },
        { false, 1, { { "wb2", "shift", false, 2 }, { "wc2", "shift", false, 2 } } },
    };
    for (const auto& c : cases)
    {
        log.clear();
        f.screen->notifyMidiNote (kShift, c.on, c.player);
        EXPECT_EQ (log, c.expected) << c.on << " " << c.player;
    }

    f.screen->JogWbView1_ = std::make_shared<ui::View>();
    f.screen->JogWcView2_ = nullptr;
    log.clear();
    f.screen->notifyMidiNote (kShift, true, -1);
    EXPECT_EQ (log, (std::vector<PanelCall> { { "wc1", "shift", true, 1 }, { "wb2", "shift", true, 2 } }));
}

// The controller-mode panels show their hot-cue page only for a hot-cue
// press: a hot-cue release sends NO, the same as a sampler press or release.
// The FX-pad panels take no page.
TEST (ControllerEvents, OnlyAHotCuePressShowsTheHotCuePage)
{
    ScreenFixture f;
    std::vector<PanelCall> log;
    installPanels (*f.screen, log);
    struct Case
    {
        int type;
        bool on;
        int player;
        std::vector<PanelCall> expected;
    };
    const Case cases[] = {
        { kHotCue, true, 0, { { "wc1", "hotCue", true, 1 } } },
        { kHotCue, false, 0, { { "wc1", "hotCue", false, 1 } } },
        { kSampler, true, 0, { { "wc1", "hotCue", false, 1 } } },
        { kSampler, false, 1, { { "wc2", "hotCue", false, 2 } } },
        { kHotCue, true, 1, { { "wc2", "hotCue", true, 2 } } },
        { kHotCue, true, -1, { { "wc1", "hotCue", true, 1 }, { "wc2", "hotCue", true, 2 } } },
        { kSampler, true, -1, { { "wc1", "hotCue", false, 1 }, { "wc2", "hotCue", false, 2 } } },
    };
    for (const auto& c : cases)
    {
        log.clear();
        f.screen->notifyMidiNote (c.type, c.on, c.player);
        EXPECT_EQ (log, c.expected) << c.type << " " << c.on << " " << c.player;
    }

    // Both flags at once give no hot-cue page either.
    log.clear();
    DeckDJSystemNotifyMidi::deviceHotCueDidPush (*f.screen, true, true, 0);
    EXPECT_EQ (log, (std::vector<PanelCall> { { "wc1", "hotCue", false, 1 } }));

    // A controller's connection puts both decks on the hot-cue page.
    log.clear();
    DeckDJSystemNotifyMidi::deviceHotCueDidPush (*f.screen, true, false, 0);
    DeckDJSystemNotifyMidi::deviceHotCueDidPush (*f.screen, true, false, 1);
    EXPECT_EQ (log, (std::vector<PanelCall> { { "wc1", "hotCue", true, 1 }, { "wc2", "hotCue", true, 2 } }));
}

// A jog touch marks deck 1's search for player 0 and deck 2's for any other;
// note types outside 0 to 8 change nothing.
TEST (ControllerEvents, JogSearchMarksThePlayersDeck)
{
    ScreenFixture f;
    auto& s = *f.screen;
    std::vector<PanelCall> log;
    installPanels (s, log);
    struct Case
    {
        bool on;
        int player;
        bool deck1, deck2;
    };
    const Case cases[] = {
        { true, 0, true, false }, { true, 1, true, true }, { false, 0, false, true },
        { false, 1, false, false }, { true, -1, false, true }, { false, 5, false, false },
    };
    for (const auto& c : cases)
    {
        s.notifyMidiNote (kJogSearch, c.on, c.player);
        EXPECT_EQ (s.isJogSearching1_, c.deck1) << c.on << " " << c.player;
        EXPECT_EQ (s.isJogSearching2_, c.deck2) << c.on << " " << c.player;
    }

    s.isJogSearching1_ = true;
    for (const int type : { -1, 9, 42 })
        for (const bool on : { true, false })
            s.notifyMidiNote (type, on, 0);
    EXPECT_TRUE (s.isJogSearching1_);
    EXPECT_FALSE (s.isJogSearching2_);
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (s.presentedViewController(), nullptr);
}

// With nothing presented the knob (pushed or turned, press or release)
// opens the browser for its deck; with the browser shown a press moves its
// selection (forward or back, deck number player + 1), a release does
// nothing, a turn sends its value (player id as it is) and load loads onto
// deck player + 1 on press only.
TEST (ControllerEvents, TheKnobOpensTheBrowserAndThenDrivesIt)
{
    ScreenFixture f;
    auto& s = *f.screen;
    BrowserStandIn browser (s);

    s.notifyMidiNote (kPushForward, true, 1);
    EXPECT_EQ (browser.take(), (Calls { "open 1 device" }));
    ASSERT_EQ (s.presentedViewController(), s.BrowseMain_.get());
    s.dismiss (false);
    s.notifyMidiCC (0, 7, 0);
    EXPECT_EQ (browser.take(), (Calls { "open 0 device" }));
    s.dismiss (false);
    s.notifyMidiNote (kPushBack, false, -1);
    EXPECT_EQ (browser.take(), (Calls { "open -1 device" }));

    // The browser shown.
    s.notifyMidiNote (kPushForward, true, 0);
    s.notifyMidiNote (kPushBack, true, 1);
    s.notifyMidiNote (kPushForward, false, 0);
    s.notifyMidiCC (0, 12, 1);
    s.notifyMidiCC (0, -3, 0);
    s.notifyMidiNote (kLoad, true, 1);
    s.notifyMidiNote (kLoad, false, 1);
    s.notifyMidiNote (kLoad, true, 0);
    // Other controller values (the demo-mode setting is kind 1) leave the
    // browser alone.
    s.notifyMidiCC (2, 5, 0);
    EXPECT_EQ (browser.take(), (Calls { "rotaryOn YES 1 fwd", "rotaryOn YES 2 back", "rotaryValue 12 1", "rotaryValue -3 0",
                                        "load YES 2", "load YES 1" }));
    EXPECT_EQ (s.presentedViewController(), s.BrowseMain_.get());
}

// Load does nothing unless the browser is what the screen presents.
TEST (ControllerEvents, LoadActsOnlyOnTheShownBrowser)
{
    ScreenFixture f;
    auto& s = *f.screen;
    BrowserStandIn browser (s);
    s.notifyMidiNote (kLoad, true, 0);
    s.present (std::make_shared<ui::ViewController>(), false);
    s.notifyMidiNote (kLoad, true, 0);
    EXPECT_TRUE (browser.take().empty());
    ASSERT_NE (s.presentedViewController(), nullptr);
    EXPECT_NE (s.presentedViewController(), s.BrowseMain_.get());
}

// Another screen presented (the settings menu): a turn closes it, animated,
// and opens the browser once it is gone; a push does the same on press
// only. A browser page (or a navigation controller topped by one) stays
// whatever the knob does.
TEST (ControllerEvents, TheKnobClosesAnotherScreenForTheBrowserButNotABrowserPage)
{
    ScreenFixture f;
    auto& s = *f.screen;
    BrowserStandIn browser (s);
    auto& clock = ui::Clock::shared();

    auto settings = std::make_shared<ui::ViewController>();
    s.present (settings, false);
    s.notifyMidiCC (0, 4, 1);
    EXPECT_TRUE (browser.take().empty()); // not before the closing ends
    clock.advance (0.3);
    EXPECT_EQ (browser.take(), (Calls { "open 1 device" }));
    EXPECT_EQ (s.presentedViewController(), s.BrowseMain_.get());
    EXPECT_EQ (settings->presentingViewController(), nullptr);
    s.dismiss (false);

    s.present (settings, false);
    s.notifyMidiNote (kPushForward, false, 0);
    clock.advance (0.3);
    EXPECT_TRUE (browser.take().empty());
    EXPECT_EQ (s.presentedViewController(), settings.get());
    s.notifyMidiNote (kPushForward, true, 0);
    clock.advance (0.3);
    EXPECT_EQ (browser.take(), (Calls { "open 0 device" }));
    EXPECT_EQ (s.presentedViewController(), s.BrowseMain_.get());
    s.dismiss (false);

    s.present (browser.page, false);
    s.notifyMidiNote (kPushForward, true, 0);
    s.notifyMidiCC (0, 4, 0);
    s.notifyMidiNote (kLoad, true, 0);
    clock.advance (0.3);
    EXPECT_TRUE (browser.take().empty());
    EXPECT_EQ (s.presentedViewController(), browser.page.get());
}

// With the share screen shown from the browser, knob and load events do
// nothing and the browser keeps its state.
TEST (ControllerEvents, TheShareScreenOverTheBrowserTakesNoControllerEvents)
{
    ScreenFixture f;
    auto& s = *f.screen;
    BrowserStandIn browser (s);
    s.present (s.BrowseMain_, false);
    EXPECT_FALSE (DeckDJSystemNotifyMidi::midiThrewForDisplayShareView (s));
    s.BrowseMain_->present (browser.share, false);
    EXPECT_TRUE (DeckDJSystemNotifyMidi::midiThrewForDisplayShareView (s));

    s.notifyMidiNote (kPushForward, true, 0);
    s.notifyMidiNote (kPushBack, true, 1);
    s.notifyMidiCC (0, 9, 0);
    s.notifyMidiNote (kLoad, true, 0);
    ui::Clock::shared().advance (0.3);
    EXPECT_TRUE (browser.take().empty());
    EXPECT_EQ (s.presentedViewController(), s.BrowseMain_.get());
    EXPECT_EQ (s.BrowseMain_->presentedViewController(), browser.share.get());

    // Another screen over the browser is no share screen.
    s.BrowseMain_->dismiss (false);
    s.BrowseMain_->present (std::make_shared<ui::ViewController>(), false);
    EXPECT_FALSE (DeckDJSystemNotifyMidi::midiThrewForDisplayShareView (s));
}

// A knob push with a caution alert on screen removes the alert (and empties
// the caution slot) first, then acts as usual: over nothing it opens the
// browser, over the browser it moves the selection.
TEST (ControllerEvents, AKnobPushRemovesACautionFirst)
{
    ScreenFixture f;
    auto& s = *f.screen;
    BrowserStandIn browser (s);
    auto& slot = deck::CautionAlert::cautionAlertSlot();

    deck::CautionAlert::show (1004);
    ASSERT_NE (slot.alert, nullptr);
    ASSERT_EQ (s.presentedViewController(), slot.alert.get());
    s.notifyMidiNote (kPushForward, true, 0);
    EXPECT_EQ (slot.alert, nullptr);
    EXPECT_EQ (browser.take(), (Calls { "open 0 device" }));
    EXPECT_EQ (s.presentedViewController(), s.BrowseMain_.get());

    deck::CautionAlert::show (1011);
    ASSERT_NE (slot.alert, nullptr);
    ASSERT_EQ (s.BrowseMain_->presentedViewController(), slot.alert.get());
    s.notifyMidiNote (kPushBack, true, 1);
    EXPECT_EQ (slot.alert, nullptr);
    EXPECT_EQ (s.BrowseMain_->presentedViewController(), nullptr);
    EXPECT_EQ (browser.take(), (Calls { "rotaryOn YES 2 back" }));
}

// Without an engine: the on-screen transition button follows the switch, and
// switching on while a tutorial runs tells the tutorial.
TEST (ControllerEvents, TheTransitionSwitchMovesTheButtonAndTellsARunningTutorial)
{
    ScreenFixture f;
    auto& s = *f.screen;
    auto* panel = s.centrePanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->TransitionBtn_, nullptr);
    int posted = 0;
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (&posted, "NotificationCntlTranFX", nullptr, [&posted] (const platform::Notification&) { ++posted; });

    DeckDJSystemNotifyMidi::chgTransitionFx (s, true);
    EXPECT_TRUE (panel->TransitionBtn_->isSelected());
    EXPECT_EQ (posted, 0);
    DeckDJSystemNotifyMidi::chgTransitionFx (s, false);
    EXPECT_FALSE (panel->TransitionBtn_->isSelected());

    s.tutorialView_ = std::make_shared<ui::View>();
    DeckDJSystemNotifyMidi::chgTransitionFx (s, true);
    EXPECT_TRUE (panel->TransitionBtn_->isSelected());
    EXPECT_EQ (posted, 1);
    DeckDJSystemNotifyMidi::chgTransitionFx (s, false);
    EXPECT_EQ (posted, 1);
    s.tutorialView_ = nullptr;
    centre.removeObserver (&posted);

    // Phrase sync without an engine changes nothing.
    const auto colour = s.JogaView_->PointSyncLabel_->getTextColour();
    s.notifyMidiNote (kPhraseSync, true, -1);
    EXPECT_EQ (s.JogaView_->PointSyncLabel_->getTextColour(), colour);
}

//==============================================================================
namespace
{
constexpr int kTrackMs = 20000;

// The deck screen over the real bridge and engine, hearing its events.
struct EngineScreen
{
    EngineScreen() : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        facade = std::make_unique<djplay::DJSystemFunction> (*djengine::DjEngineIF::getInstance());
        screen = JogMainViewController::sharedInstance();
        screen->setDJSystemFunction_ (facade.get());
        facade->getCallBack().setDelegate (screen.get());
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
        window->setRootViewController (screen);
        window->makeKey();
        track = rig.writeTrack ("level.wav", std::vector<float> ((size_t) (44100 * kTrackMs / 1000), 0.25f));
    }
    ~EngineScreen()
    {
        facade->getCallBack().setDelegate (nullptr);
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        platform::UserDefaults::setStandardFile ({});
        platform::DocumentsFolder::set ({});
    }

    // Loads the track on a deck with a 120 BPM grid from 0 ms.
    void load (int deck, std::int64_t unique)
    {
        AudioID id = djplay::TrackTable::identityOf (juce::String (track));
        id.uniqueId = unique;
        facade->getTrackTable().registerTrack (id, { juce::String (track), {}, djplay::TrackTable::steadyGrid (120.0, 0.0, kTrackMs / 500) });
        ASSERT_EQ (facade->selectSongReflect (deck, id, juce::String (track), 1), 0);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return (state->getPlayMode() & 0x10u) != 0;
        }));
    }
    // A hot cue on a deck's pad, waited for in the UI player.
    void setCue (int deck, int pad, int ms)
    {
        auto& player = *facade->getPlayer (deck);
        ASSERT_NE (player.getDeck()->recPointsAsHotCue (player.getClient(), pad, ms, -1, { 0, 1 }), 0);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (1);
            return player.getCueEntries()[(size_t) pad].inMs == ms;
        }));
    }
    void moveTo (int deck, int ms)
    {
        facade->needleSearch (deck, ms);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return state->getElapsedTimeMs (false) == ms;
        })) << state->getElapsedTimeMs (false);
    }

    enginetest::EngineRig rig;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::string track;
};

bool showsImage (const ui::Image& shown, const char* name)
{
    const auto difference = testkit::compareImages (shown.rasterize (1.0), ui::Image::named (name).rasterize (1.0), 0);
    return ! difference.sizesDiffer && difference.pixelsOff == 0;
}
} // namespace

// Pressing the transition-effect button twice switches the effect on and
// then off; the releases change nothing and the on-screen transition button
// follows.
TEST (ControllerEventsLive, TheTransitionButtonTwiceSwitchesTheEffectOnThenOff)
{
    EngineScreen e;
    auto& s = *e.screen;
    auto* transition = e.facade->getUiManager().getTransition();
    ASSERT_NE (transition, nullptr);
    auto& button = *s.centrePanel()->TransitionBtn_;
    ASSERT_FALSE (transition->isOn());

    struct Step
    {
        bool press, effectOn;
    };
    for (const auto& step : { Step { true, true }, Step { false, true }, Step { true, false }, Step { false, false } })
    {
        s.notifyMidiNote (kTransition, step.press, -1);
        EXPECT_EQ (transition->isOn(), step.effectOn) << step.press;
        EXPECT_EQ (button.isSelected(), step.effectOn) << step.press;
        EXPECT_EQ (transition->getState() != 0, step.effectOn) << step.press;
    }
}

namespace
{
// Hot-cue sync mode; two decks with a hot cue ahead of each (deck 1 at 1 s
// before its cue at 3 s, deck 2 at 2 s before 8 s). The effect controller.
djplay::UiEffecter* decksWithHotCuesAhead (EngineScreen& e)
{
    EXPECT_TRUE (PreferenceManager::sharedManager().setValue ("Sync", 1));
    e.load (0, 501);
    e.load (1, 502);
    e.setCue (0, 0, 3000);
    e.setCue (1, 1, 8000);
    e.moveTo (0, 1000);
    e.moveTo (1, 2000);
    return e.facade->getUiManager().getEffecter();
}
} // namespace

// Phrase sync without an on-air deck fails in the bridge and changes
// nothing; with deck 1 on air and the hot-cue sync mode it starts the sync,
// lights the point-sync button and label and the controller's phrase-sync
// lamp (its element sent 100).
TEST (ControllerEventsLive, PhraseSyncLightsTheButtonOnlyWhenTheSyncStarts)
{
    EngineScreen e;
    auto& s = *e.screen;
    auto* effecter = decksWithHotCuesAhead (e);
    ASSERT_NE (effecter, nullptr);
    auto& button = *s.JogaView_->PointSyncBtn_;
    auto& label = *s.JogaView_->PointSyncLabel_;
    const auto colour = label.getTextColour();
    ASSERT_NE (colour, shell::Palette::accent);
    ASSERT_FALSE (showsImage (button.currentBackgroundImage(), "btn_general_2slc"));

    s.isMaster = 0;
    s.notifyMidiNote (kPhraseSync, true, -1);
    EXPECT_EQ (label.getTextColour(), colour);
    EXPECT_FALSE (showsImage (button.currentBackgroundImage(), "btn_general_2slc"));
    EXPECT_FALSE (effecter->isPhraseSyncLit());
    EXPECT_NE (effecter->getPhraseSyncElement()->getLastValue(), 100);

    s.isMaster = 1;
    s.notifyMidiNote (kPhraseSync, true, -1);
    EXPECT_EQ (label.getTextColour(), shell::Palette::accent);
    EXPECT_TRUE (showsImage (button.currentBackgroundImage(), "btn_general_2slc"));
    EXPECT_TRUE (effecter->isPhraseSyncLit());
    EXPECT_EQ (effecter->getPhraseSyncElement()->getLastValue(), 100);
}

// The screen's own point-sync button lights the controller's lamp as the
// controller's button does; changing the sync kind in the settings then
// relabels the button, puts it back and dims the lamp (its element sent 0).
TEST (ControllerEventsLive, ThePointSyncButtonLightsTheLampAndASyncKindChangeDimsIt)
{
    EngineScreen e;
    auto& s = *e.screen;
    auto* effecter = decksWithHotCuesAhead (e);
    ASSERT_NE (effecter, nullptr);
    auto& button = *s.JogaView_->PointSyncBtn_;
    auto& label = *s.JogaView_->PointSyncLabel_;
    const auto grey = label.getTextColour();

    s.isMaster = 1;
    s.JogaView_->btnPointSyncDidPush();
    EXPECT_EQ (label.getTextColour(), shell::Palette::accent);
    EXPECT_TRUE (effecter->isPhraseSyncLit());
    EXPECT_EQ (effecter->getPhraseSyncElement()->getLastValue(), 100);

    ASSERT_TRUE (PreferenceManager::sharedManager().setValue ("Sync", 0));
    platform::NotificationCenter::defaultCenter().post ("PreferenceNotificationDeckCuePointJumpChanged");
    EXPECT_EQ (label.getText(), "PHRASE\nSYNC");
    EXPECT_EQ (button.identifier, "PhraseSync");
    EXPECT_EQ (label.getTextColour(), grey);
    EXPECT_FALSE (showsImage (button.currentBackgroundImage(), "btn_general_2slc"));
    EXPECT_FALSE (effecter->isPhraseSyncLit());
    EXPECT_EQ (effecter->getPhraseSyncElement()->getLastValue(), 0);
}
