// The controller panels of the deck screen over the real bridge and engine
// (the offline output device): the entry controller's pad-mode strip (its
// modes, panels and pop-up timer), the compact controller's colour effect,
// sampler and hot cue panel (its pages, hot cue pads and sampler pads and
// packs) and its pad effect and loop panel. Settings in a folder of the test's own, the clock
// manual; the screen is one per process, so every case has a process of
// its own.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/controller/DeviceManager.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_PadFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckButton_Common.h"
#include "Source/screens/deck/DeckDJSystemNotifyChangeConnectedDevice.h"
#include "Source/screens/deck/DeckDJSystemNotifyMidi.h"
#include "Source/screens/deck/DeckDJSystemUpdateGUI.h"
#include "Source/screens/deck/JogFennickcView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogWbView.h"
#include "Source/screens/deck/JogWcView.h"
#include "Source/screens/deck/PerformanceFxPadView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PerformanceHotCueView.h"
#include "Source/screens/deck/PerformanceLoopView.h"
#include "Source/screens/deck/PerformanceSamplerView.h"
#include "Source/screens/deck/PerformancePopupSamplerPackTableViewController.h"
#include "Source/screens/deck/SamplerPackDef.h"
#include "Source/screens/deck/SamplerPackNewSave.h"
#include "Source/screens/deck/SamplerPadView.h"
#include "Source/screens/shell/Texts.h"
#include "Source/settings/PreferenceManager.h"

#include "screens/deck/DeckScreenLiveSupport.h"
#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>

using deck::JogFennickcView;
using deck::JogMainViewController;
using deck::JogWcView;

namespace
{
constexpr double kLaunchSplash = 0.4 + 0.3 + 0.4 + 1.8 + 0.4;
constexpr double kToneRate = 44100.0;

// The deck screen on the real bridge and engine hearing its events, in a
// 1334 × 750 key window, laid out; `stored` writes settings before the
// panels are built.
struct CompactRig
{
    explicit CompactRig (const std::function<void (platform::UserDefaults&)>& stored = {}) : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        if (stored)
            stored (platform::UserDefaults::standard());
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        decktest::showLiveScreen (facade, screen, window);
        facade->getCallBack().setDelegate (screen.get());
        window->layoutIfNeeded();
    }
    ~CompactRig()
    {
        facade->getCallBack().setDelegate (nullptr);
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        PreferenceManager::sharedManager().resetToDefaults();
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    // A controller connected on the main thread, its splash played out.
    void connect (const juce::String& name)
    {
        deck::DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice (*screen, name, true);
        settle (kLaunchSplash + 0.5);
    }
    void settle (double seconds = 0.3)
    {
        for (int round = 0; round < 4; ++round)
        {
            rig.render (2);
            testkit::pumpMessages (10);
        }
        ui::Clock::shared().advance (seconds);
    }
    void tap (ui::View& view)
    {
        window->layoutIfNeeded();
        const auto centre = view.convertPointTo (view.getBounds().getCentre(), nullptr);
        window->touchBegan (0, centre);
        window->touchEnded (0, centre);
    }
    // A short track on the deck (a 440 Hz tone).
    void load (int deck)
    {
        std::vector<float> tone ((size_t) (kToneRate * 8.0));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / kToneRate);
        const auto path = rig.writeTrack ("tone.wav", tone);
        auto id = djplay::TrackTable::identityOf (juce::String (path));
        id.uniqueId = 60 + deck;
        facade->getTrackTable().registerTrack (id, { juce::String (path), {}, djplay::TrackTable::steadyGrid (120.0, 0.0, 16) });
        ASSERT_EQ (facade->selectSongReflect (deck, id, juce::String (path), 1), 0);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return (state->getPlayMode() & 0x10u) != 0;
        }));
    }
    bool renderUntil (const std::function<bool()>& done)
    {
        return testkit::pumpMessagesUntil ([&] {
            rig.render (1);
            return done();
        });
    }

    JogFennickcView& strip() { return *screen->JogFennickcView_; }
    JogWcView& pads (int deckNumber) { return *dynamic_cast<JogWcView*> ((deckNumber == 1 ? screen->JogWcView1_ : screen->JogWcView2_).get()); }
    deck::JogWbView& fxPads (int deckNumber) { return *dynamic_cast<deck::JogWbView*> ((deckNumber == 1 ? screen->JogWbView1_ : screen->JogWbView2_).get()); }
    int padMode (int deckIndex) { return facade->getPlayer (deckIndex)->getPadMode(); }
    bool panelOpen (int deckNumber) { return deckNumber == 1 ? screen->PerformanceViewDisp1_ : screen->PerformanceViewDisp2_; }
    int panelShown (int deckNumber) { return screen->performanceHeader (deckNumber)->SelectPerformance_; }

    enginetest::EngineRig rig;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
};

void setPadPopup (bool on)
{
    ASSERT_TRUE (PreferenceManager::sharedManager().setValue (juce::String::fromUTF8 ("KZT-FENNICK\xe3\x80\x80PAD"), on ? 1 : 0));
}
} // namespace

//==============================================================================
// The entry controller's strip.

// Connected, the strip takes the centre panel's place with both decks in
// hot cue mode; with the pop-up setting off, HOT CUE of a deck already in
// that mode opens the deck's hot cue panel (open look), and again closes it.
TEST (EntryPadModeStrip, HotCueTwiceOpensThenClosesTheDecksPanel)
{
    CompactRig r;
    r.connect ("KZT-410");
    setPadPopup (false);
    auto& strip = r.strip();
    ASSERT_FALSE (strip.isHidden());
    EXPECT_TRUE (r.screen->JogcView_->isHidden());
    EXPECT_EQ (strip.getFrame(), r.screen->JogcView_->getFrame());
    for (int d : { 1, 2 })
    {
        EXPECT_TRUE (strip.modeButton (d, JogFennickcView::hotCue)->isSelected()) << d;
        EXPECT_EQ (r.padMode (d - 1), 0);
    }
    auto& hotCue = *strip.HotCueBtn1_;
    r.tap (hotCue);
    r.settle();
    EXPECT_TRUE (r.panelOpen (1));
    EXPECT_FALSE (r.panelOpen (2));
    EXPECT_EQ (r.panelShown (1), 1);
    EXPECT_TRUE (strip.looksOpen (hotCue));
    EXPECT_FALSE (strip.HotCueBtnArrow1_->isHidden());
    EXPECT_TRUE (r.screen->TikoConnect_);
    // The looks are drawn: the open one differs from the closed one, and
    // the closed panel's arrow is drawn too.
    const auto centreOf = [] (const ui::Image& image) {
        const auto pixels = image.rasterize (1.0);
        return pixels.getPixelAt (pixels.getWidth() / 2, pixels.getHeight() / 2);
    };
    const auto openLook = hotCue.currentBackgroundImage();
    ASSERT_FALSE (openLook.isNull());
    EXPECT_FALSE (strip.LoopBtn1_->currentBackgroundImage().isNull());

    r.tap (hotCue);
    r.settle();
    EXPECT_FALSE (r.panelOpen (1));
    EXPECT_FALSE (strip.looksOpen (hotCue));
    EXPECT_TRUE (hotCue.isSelected());
    EXPECT_EQ (r.padMode (0), 0);
    const auto closedLook = hotCue.currentBackgroundImage();
    ASSERT_FALSE (closedLook.isNull());
    EXPECT_NE (centreOf (closedLook), centreOf (openLook));
    ASSERT_FALSE (strip.HotCueBtnArrow1_->image->isNull());
}

// LOOP from hot cue mode closes the deck's open panel, selects LOOP and sets
// pad mode 1 (4 with the manual kind stored; any other stored kind is
// automatic); the loop panel opens only on the second press. HOT CUE then
// goes back. A tag-0 sender does nothing.
TEST (EntryPadModeStrip, LoopChangesThePadModeAndOpensOnlyOnASecondPress)
{
    CompactRig r;
    r.connect ("KZT-410");
    setPadPopup (false);
    auto& strip = r.strip();
    struct Case
    {
        int storedKind, padMode, panel;
    };
    for (const auto& c : { Case { 2, 1, 2 }, Case { 3, 4, 3 }, Case { 0, 1, 2 }, Case { 7, 1, 2 } })
    {
        platform::UserDefaults::standard().setInteger (c.storedKind, "DECK2_FENNICK_LOOP_MODE1");
        // The hot cue panel open first.
        r.tap (*strip.HotCueBtn2_);
        r.settle();
        ASSERT_TRUE (r.panelOpen (2)) << c.storedKind;
        r.tap (*strip.LoopBtn2_);
        r.settle();
        EXPECT_FALSE (r.panelOpen (2)) << c.storedKind;
        EXPECT_TRUE (strip.LoopBtn2_->isSelected());
        EXPECT_FALSE (strip.HotCueBtn2_->isSelected());
        EXPECT_FALSE (strip.LoopBtnArrow2_->isHidden());
        EXPECT_TRUE (strip.HotCueBtnArrow2_->isHidden());
        EXPECT_EQ (r.padMode (1), c.padMode) << c.storedKind;
        EXPECT_EQ (r.padMode (0), 0);
        r.tap (*strip.LoopBtn2_);
        r.settle();
        EXPECT_TRUE (r.panelOpen (2)) << c.storedKind;
        EXPECT_EQ (r.panelShown (2), c.panel) << c.storedKind;
        EXPECT_TRUE (strip.looksOpen (*strip.LoopBtn2_));
        // Back to hot cue mode: the loop panel closes.
        r.tap (*strip.HotCueBtn2_);
        r.settle();
        EXPECT_FALSE (r.panelOpen (2));
        EXPECT_EQ (r.padMode (1), 0);
    }
    ui::Button stray;
    stray.tag = 0;
    strip.btnSamplerPadModeDidPush (stray);
    EXPECT_EQ (r.padMode (0), 0);
    EXPECT_EQ (r.padMode (1), 0);
}

// Connected again, the entry layout puts a deck out of hot cue mode back in
// it (buttons, arrows, the controller's pad mode, the stored panel 1) and
// leaves a deck already in hot cue mode as it was, its stored panel too.
TEST (EntryPadModeStrip, AReconnectPutsOnlyADeckOutOfHotCueModeBackInIt)
{
    CompactRig r;
    r.connect ("KZT-410");
    setPadPopup (false);
    auto& strip = r.strip();
    auto& defaults = platform::UserDefaults::standard();
    r.tap (*strip.LoopBtn2_);
    r.settle();
    ASSERT_TRUE (strip.LoopBtn2_->isSelected());
    ASSERT_EQ (r.padMode (1), 1);
    ASSERT_TRUE (strip.HotCueBtn1_->isSelected());
    defaults.setInteger (4, "DECK1_PERFORMANCE_PANELE1");
    defaults.setInteger (2, "DECK2_PERFORMANCE_PANELE1");

    deck::DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice (*r.screen, "KZT-410", false);
    r.settle();
    ASSERT_TRUE (strip.isHidden());
    r.connect ("KZT-410");
    ASSERT_FALSE (strip.isHidden());
    for (int d : { 1, 2 })
    {
        EXPECT_EQ (r.padMode (d - 1), 0) << d;
        for (auto mode : { JogFennickcView::hotCue, JogFennickcView::loop, JogFennickcView::padFx, JogFennickcView::sampler })
        {
            EXPECT_EQ (strip.modeButton (d, mode)->isSelected(), mode == JogFennickcView::hotCue) << d << " " << (int) mode;
        }
    }
    EXPECT_FALSE (strip.HotCueBtnArrow2_->isHidden());
    EXPECT_TRUE (strip.LoopBtnArrow2_->isHidden());
    EXPECT_EQ (defaults.integerForKey ("DECK2_PERFORMANCE_PANELE1"), 1);
    EXPECT_EQ (defaults.integerForKey ("DECK1_PERFORMANCE_PANELE1"), 4);
}

// With the pop-up setting on a mode change shows the new panel and closes it
// 1.0 s later; a second press within that second keeps it open (open look).
TEST (EntryPadModeStrip, WithThePopupSettingAModeChangeShowsThePanelForOneSecond)
{
    CompactRig r;
    r.connect ("KZT-410");
    setPadPopup (true);
    auto& strip = r.strip();
    r.tap (*strip.SamplerBtn1_);
    testkit::pumpMessages (10);
    EXPECT_EQ (r.padMode (0), 2);
    EXPECT_TRUE (r.panelOpen (1));
    EXPECT_EQ (r.panelShown (1), 6);
    EXPECT_TRUE (strip.hidePending (1));
    ui::Clock::shared().advance (0.95);
    EXPECT_TRUE (r.panelOpen (1));
    ui::Clock::shared().advance (0.1);
    EXPECT_FALSE (r.panelOpen (1));
    EXPECT_FALSE (strip.hidePending (1));
    EXPECT_TRUE (r.screen->TikoConnect_);
    EXPECT_EQ (r.screen->isPanelAction, 0);
    r.settle();

    // PAD FX, pressed again within the second: it stays.
    r.tap (*strip.PadFxBtn1_);
    ui::Clock::shared().advance (0.5);
    EXPECT_EQ (r.padMode (0), 3);
    r.tap (*strip.PadFxBtn1_);
    EXPECT_FALSE (strip.hidePending (1));
    EXPECT_TRUE (strip.looksOpen (*strip.PadFxBtn1_));
    ui::Clock::shared().advance (2.0);
    EXPECT_TRUE (r.panelOpen (1));
    EXPECT_EQ (r.panelShown (1), 5);
}

// With the pop-up setting on, using a control of the panel a mode press
// showed keeps that panel open past its second, whichever panel it is.
TEST (EntryPadModeStrip, WithThePopupSettingAPanelInUseStaysOpen)
{
    CompactRig r;
    r.connect ("KZT-410");
    setPadPopup (true);
    auto& strip = r.strip();
    const auto panel = [&] (int id) { return r.screen->PerformancePanelArray1_.at ((size_t) id).get(); };
    ui::View loopPad;
    loopPad.tag = 4;
    struct Case
    {
        const char* what;
        ui::Button& mode;
        int panelId;
        std::function<void()> use;
    };
    const Case cases[] = {
        { "a sampler pad", *strip.SamplerBtn1_, 6, [&] { dynamic_cast<deck::PerformanceSamplerView&> (*panel (6)).didOnSamplerIndex (0); } },
        { "an auto loop pad", *strip.LoopBtn1_, 2, [&] { dynamic_cast<deck::PerformanceLoopView&> (*panel (2)).btnLoopAutoDidPush (loopPad); } },
        { "the pad effects' edit", *strip.PadFxBtn1_, 5, [&] { dynamic_cast<deck::PerformanceFxPadView&> (*panel (5)).btnEditDidPush(); } },
        { "a hot cue pad", *strip.HotCueBtn1_, 1, [&] { dynamic_cast<deck::PerformanceHotCueView&> (*panel (1)).btnHotCueDidPush (nullptr); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        r.tap (c.mode);
        testkit::pumpMessages (10);
        ASSERT_TRUE (r.panelOpen (1));
        ASSERT_EQ (r.panelShown (1), c.panelId);
        ASSERT_TRUE (strip.hidePending (1));
        ui::Clock::shared().advance (0.5);
        ASSERT_NE (panel (c.panelId), nullptr);
        c.use();
        EXPECT_FALSE (strip.hidePending (1));
        ui::Clock::shared().advance (2.0);
        EXPECT_TRUE (r.panelOpen (1));
        EXPECT_EQ (r.panelShown (1), c.panelId);
        r.settle();
    }
}

//==============================================================================
// The compact controller's colour effect, sampler and hot cue panel.

// The controller's SHIFT and pad-mode events move each deck's panel through
// its four pages; the delete page shows exactly while its pads delete,
// whichever event came last; deck 2's events leave deck 1's panel alone.
TEST (CompactPadPanel, ControllerEventsChooseThePageAndWhatThePadsDo)
{
    CompactRig r;
    r.connect ("KZT-Tiko4");
    auto& one = r.pads (1);
    auto& two = r.pads (2);
    using Midi = deck::DeckDJSystemNotifyMidi;
    EXPECT_EQ (two.shownPage(), 2);
    EXPECT_EQ (two.HotCuePresetLabel_->getAlpha(), 1.0);
    EXPECT_EQ (two.SamplerPresetBtn_->getAlpha(), 0.0);
    struct Step
    {
        const char* event;
        int page;
        bool deletes;
    };
    // Player 1 is deck 2.
    for (const auto& s : { Step { "shift on", 3, true }, Step { "shift off", 2, false }, Step { "sampler", 0, false },
                           Step { "shift on", 1, false }, Step { "hot cue", 3, true }, Step { "shift off", 2, false },
                           Step { "shift on", 3, true }, Step { "sampler", 1, false }, Step { "shift off", 0, false } })
    {
        const juce::String event (s.event);
        if (event.startsWith ("shift"))
            Midi::deviceShiftDidPush (*r.screen, event.endsWith ("on"), 1);
        else
            Midi::deviceHotCueDidPush (*r.screen, event == "hot cue", event == "sampler", 1);
        EXPECT_EQ (two.shownPage(), s.page) << s.event;
        EXPECT_EQ (two.HotCueDelete_, s.deletes) << s.event;
        const ui::View* pages[] = { two.NormalView_.get(), two.ShiftView_.get(), two.HotCueView_.get(), two.HotCueShiftView_.get() };
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ (pages[p]->getAlpha(), p == s.page ? 1.0 : 0.0) << s.event << " page " << p;
        EXPECT_EQ (two.SamplerPresetBtn_->getAlpha(), s.page < 2 ? 1.0 : 0.0);
        EXPECT_EQ (one.shownPage(), 2);
        EXPECT_FALSE (one.HotCueDelete_);
    }
}

// A deck's colour-effect knob away from its centre lights the label of
// that deck's colour-effect block; at the centre it is grey again; the
// other deck's label stays as it was.
TEST (CompactPadPanel, TheColourEffectLabelFollowsItsDecksKnob)
{
    CompactRig r;
    r.connect ("KZT-Tiko4");
    const juce::Colour lit (103, 92, 255), grey (112, 112, 112);
    struct Step
    {
        int deckIndex;
        float value;
        juce::Colour first, second;
    };
    const Step steps[] = { { 0, 0.5f, lit, grey }, { 0, -0.01f, lit, grey }, { 1, 1.0f, lit, lit }, { 0, 0.0f, grey, lit }, { 1, 0.0f, grey, grey } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.deckIndex) + " at " + juce::String (step.value));
        deck::DeckDJSystemUpdateGUI::updateSliderPos (*r.screen, 16 + step.deckIndex, step.value);
        EXPECT_EQ (r.pads (1).CfxSettingLabel_->getTextColour(), step.first);
        EXPECT_EQ (r.pads (2).CfxSettingLabel_->getTextColour(), step.second);
    }
}

// On the hot cue page a pad sets and plays its cue; on the delete page it
// deletes it; a cancelled touch only takes the highlight away.
TEST (CompactPadPanel, HotCuePadsSetAndDeleteTheDecksCues)
{
    CompactRig r;
    r.connect ("KZT-Tiko4");
    auto& two = r.pads (2);
    two.setHidden (false);
    two.setAlpha (1.0);
    r.load (1);
    auto* player = r.facade->getPlayer (1);
    r.facade->needleSearch (1, 3000);
    r.settle();
    r.tap (*two.TikoHotCue_[1]);
    ASSERT_TRUE (r.renderUntil ([&] { return player->getCueEntries()[1].inMs >= 0; }));
    EXPECT_NEAR (player->getCueEntries()[1].inMs, 3000, 30);
    r.settle();
    EXPECT_EQ (two.TikoHotCueLabel_[1]->getTextColour(), juce::Colour (69, 172, 219));
    EXPECT_EQ (two.TikoHotCueDelLabel_[1]->getTextColour(), juce::Colour (69, 172, 219));

    deck::DeckDJSystemNotifyMidi::deviceShiftDidPush (*r.screen, true, 1);
    r.tap (*two.TikoHotCueDel_[1]);
    ASSERT_TRUE (r.renderUntil ([&] { return player->getCueEntries()[1].inMs < 0; }));
    r.settle();
    EXPECT_EQ (two.TikoHotCueLabel_[1]->getTextColour(), juce::Colour (112, 112, 112));

    // A touch the system cancels: the highlight goes, no cue is set.
    deck::DeckDJSystemNotifyMidi::deviceShiftDidPush (*r.screen, false, 1);
    auto& c = *two.TikoHotCue_[2];
    r.window->layoutIfNeeded();
    const auto centre = c.convertPointTo (c.getBounds().getCentre(), nullptr);
    r.window->touchBegan (0, centre);
    r.window->touchCancelled (0);
    EXPECT_EQ (deck::DeckButton_Common::overlayOf (c, deck::DeckButton_Common::kPressedTag), nullptr);

    // Hot cue reports: a table of starts and ends for A.
    struct Report
    {
        int in, out;
        juce::Colour colour;
        bool loopIcon;
    };
    for (const auto& rep : { Report { 0, 0, { 255, 11, 0 }, false }, Report { 500, 900, { 250, 140, 0 }, true },
                             Report { 0, 900, { 112, 112, 112 }, false }, Report { -1, 0, { 112, 112, 112 }, false } })
    {
        two.confirmView (0, rep.in, rep.out);
        EXPECT_EQ (two.TikoHotCueLabel_[0]->getTextColour(), rep.colour) << rep.in << " " << rep.out;
        EXPECT_EQ (two.TikoHotCueDelLoop_[0]->isHidden(), ! rep.loopIcon);
    }
    two.confirmView (4, 100, 0); // E has no pad
}

// A sample chosen for pad 1 of deck 2 loads slot 8, shows on the pad and
// tells the deck's sampler panel pad index 0; one chosen on the sampler
// panel shows here without this panel loading it again.
TEST (CompactPadPanel, ChosenSamplesShowOnBothPanels)
{
    CompactRig r;
    auto& two = r.pads (2);
    EXPECT_EQ (two.SamplerPresetLabel_->getText(), "Essentials Pack");
    std::vector<juce::NamedValueSet> told;
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (&told, "UpdateSampler2", nullptr, [&told] (const platform::Notification& n) { told.push_back (n.userInfo); });

    juce::NamedValueSet choice;
    choice.set ("sampler", "Laser");
    choice.set ("deck", 2);
    choice.set ("btn", 0);
    centre.post ("updateSamplerBtn", nullptr, choice);
    EXPECT_EQ (two.TikoPerfmLabel_[0]->getText(), "Laser");
    EXPECT_NE (r.pads (1).TikoPerfmLabel_[0]->getText(), "Laser");
    ASSERT_EQ (told.size(), 1u);
    EXPECT_EQ ((int) told[0]["btn"], 0);
    EXPECT_EQ ((int) told[0]["deck"], 2);
    EXPECT_EQ (r.screen->samplerPanel (2)->pads[0]->samplerName->getText(), "Laser");
    auto& sampler = *r.facade->getUiManager().getSampler();
    ASSERT_NE (sampler.getPad (8), nullptr);
    sampler.playWhenReady (8);
    ASSERT_TRUE (r.renderUntil ([&] { return r.screen->SamplerPadState_[1][0] == 1; }));
    r.settle();
    EXPECT_EQ (two.TikoPerfmLabel_[0]->getTextColour(), juce::Colour (170, 66, 244));
    two.samplerState (31, 0);
    two.samplerState (23, 2);
    EXPECT_EQ (two.TikoPerfmLabel_[0]->getTextColour(), juce::Colour (170, 66, 244));

    // The sampler panel's pad 3: shown here, not loaded by this panel.
    told.clear();
    juce::NamedValueSet other;
    other.set ("sampler", "Laser");
    other.set ("deck", 2);
    other.set ("btn", 2);
    centre.post ("UpdateSampler", nullptr, other);
    EXPECT_EQ (two.TikoPerfmLabel_[2]->getText(), "Laser");
    EXPECT_TRUE (told.empty());
    centre.removeObserver (&told);
}

// A stored position past the pack list selects pack 0; deleting a saved
// pack before the other deck's lowers the other deck's position, one after
// it leaves it.
TEST (CompactPadPanel, PackPositionsAfterADeleteAndPastTheList)
{
    CompactRig r ([] (platform::UserDefaults& stored) {
        stored.setObject (juce::Array<juce::var> { "A", "B", "C" }, "SaveSamplerPacks");
        stored.setInteger (12, "DECK1_SAMPLERPACK");
    });
    auto& one = r.pads (1);
    EXPECT_EQ (one.SamplerPresetLabel_->getText(), "Essentials Pack");
    EXPECT_EQ (deck::SamplerPackDef::deckPosition (1), 0);
    struct Case
    {
        int other, deleted, expected;
    };
    for (const auto& c : { Case { 6, 0, 5 }, Case { 6, 1, 5 }, Case { 4, 1, 4 }, Case { 5, 2, 5 }, Case { 1, 0, 1 } })
    {
        deck::SamplerPackDef::setSavedPacks ({ "A", "B", "C" });
        deck::SamplerPackDef::setDeckPosition (2, c.other);
        auto remaining = deck::SamplerPackDef::savedPacks();
        remaining.remove (c.deleted);
        deck::SamplerPackDef::setSavedPacks (remaining);
        one.samplerPackDelete (c.deleted);
        EXPECT_EQ (deck::SamplerPackDef::deckPosition (2), c.expected) << c.other << " " << c.deleted;
        EXPECT_EQ (deck::SamplerPackDef::deckPosition (1), 0);
        EXPECT_EQ (one.SelectSampler_, 0);
    }
}

//==============================================================================
// The compact controller's pad effect and loop panel.

// Deck 2's SHIFT flips only deck 2's page (with the type-2 controller the
// auto loop goes along); a stored "PITCH DWN" shows and is stored again as
// the localised pitch-down name, other pads' pairs stay; the vinyl brake
// chosen for pad 2 shows "V.BRAKE" and puts effect 15 on pad index 1; a pad
// the engine reports on is coloured.
TEST (CompactPadFxPanel, ShiftPagesAndPadEffects)
{
    CompactRig r ([] (platform::UserDefaults& stored) {
        auto record = juce::DynamicObject::Ptr (new juce::DynamicObject());
        record->setProperty ("Fx1", "PITCH DWN");
        record->setProperty ("FxVal1", platform::LocalizedString::get ("Beat1Slash2"));
        record->setProperty ("Fx7", "SWEEP");
        record->setProperty ("FxVal7", "50");
        stored.setObject (juce::var (record.get()), "DECK2_FX_PAD");
    });
    r.connect ("BRENMAR KZT-Tiko3");
    auto& one = r.fxPads (1);
    auto& two = r.fxPads (2);
    const auto pitchDown = platform::LocalizedString::get ("FXPitchDown");
    EXPECT_EQ (two.FXLabel_[0]->getText(), pitchDown);
    EXPECT_EQ (two.FXValueLabel_[0]->getText(), platform::LocalizedString::get ("Beat1Slash2"));
    auto stored = platform::UserDefaults::standard().objectForKey ("DECK2_FX_PAD");
    EXPECT_EQ (stored["Fx1"].toString(), pitchDown);
    EXPECT_EQ (stored["Fx7"].toString(), "SWEEP");

    deck::DeckDJSystemNotifyMidi::deviceShiftDidPush (*r.screen, true, 1);
    EXPECT_EQ (two.NormalView_->getAlpha(), 0.0);
    EXPECT_EQ (two.ShiftView_->getAlpha(), 1.0);
    EXPECT_EQ (two.AutoLoopView_->superview(), two.ShiftView_.get());
    EXPECT_EQ (one.NormalView_->getAlpha(), 1.0);
    EXPECT_EQ (one.AutoLoopView_->superview(), one.NormalView_.get());
    deck::DeckDJSystemNotifyMidi::deviceShiftDidPush (*r.screen, false, 1);
    EXPECT_EQ (two.NormalView_->getAlpha(), 1.0);
    EXPECT_EQ (two.AutoLoopView_->superview(), two.NormalView_.get());

    // The same from deck 2's own SHIFT element of a controller, through the
    // bridge: deck 2's pages only, on both of its panels.
    auto& devices = djplay::DeviceManager::getInstance();
    devices.deliverButton (2, "Shift", 1);
    r.settle();
    EXPECT_EQ (two.ShiftView_->getAlpha(), 1.0);
    EXPECT_EQ (r.pads (2).HotCueShiftView_->getAlpha(), 1.0);
    EXPECT_EQ (one.NormalView_->getAlpha(), 1.0);
    EXPECT_EQ (r.pads (1).HotCueShiftView_->getAlpha(), 0.0);
    devices.deliverButton (2, "Shift", 0);
    r.settle();
    EXPECT_EQ (two.NormalView_->getAlpha(), 1.0);
    EXPECT_EQ (r.pads (2).HotCueShiftView_->getAlpha(), 0.0);

    juce::NamedValueSet choice;
    choice.set ("deck", 2);
    choice.set ("btn", 2);
    choice.set ("title", platform::LocalizedString::get ("RFXVinylBrake"));
    choice.set ("value", platform::LocalizedString::get ("Beat1Slash1"));
    platform::NotificationCenter::defaultCenter().post ("updateFxBtn", nullptr, choice);
    EXPECT_EQ (two.FXLabel_[1]->getText(), "V.BRAKE");
    EXPECT_EQ (platform::UserDefaults::standard().objectForKey ("DECK2_FX_PAD")["Fx2"].toString(), "V.BRAKE");
    EXPECT_NE (one.FXLabel_[1]->getText(), "V.BRAKE");
    auto* pads = r.facade->getUiManager().getEffecter()->getPadComp (1);
    // Row 15 is the engine's effect id 29.
    EXPECT_EQ (pads->getPadEffectId (1), 29);

    juce::NamedValueSet on;
    for (int k = 0; k < 8; ++k)
        on.set ("ON_OFF_" + juce::String (k), k == 3);
    platform::NotificationCenter::defaultCenter().post ("FxPadUpdate1", nullptr, on);
    EXPECT_EQ (two.FXLabel_[3]->getTextColour(), juce::Colour (62, 147, 241));
    EXPECT_EQ (two.FXValueLabel_[3]->getTextColour(), juce::Colour (11, 86, 169));
    EXPECT_EQ (two.FXLabel_[2]->getTextColour(), juce::Colour (112, 112, 112));
}

// The loop display: a looping deck with a screen-side length of 1/2 shows
// "1/2" in the loop colour and the exit caption; stopped with a stored loop,
// the reloop caption in the loop colour; without a UI player "-".
TEST (CompactPadFxPanel, TheLoopDisplayFollowsTheDeck)
{
    CompactRig r;
    r.connect ("BRENMAR KZT-Tiko3");
    auto& two = r.fxPads (2);
    r.load (1);
    auto* player = r.facade->getPlayer (1);
    player->eventPlay();
    r.settle (0.1);
    player->eventLoopIn();
    r.settle (0.1);
    for (int i = 0; i < 80; ++i)
        r.rig.render (1);
    player->eventLoopOut();
    ASSERT_TRUE (r.renderUntil ([&] { return player->getState()->isLooping(); }));
    r.screen->LoopNumerator2_ = 1;
    r.screen->LoopDenominator2_ = 2;
    two.confirmView (2);
    const juce::Colour loopColour (198, 92, 50);
    EXPECT_EQ (two.AutoLoopLabel_->getText(), "1/2");
    EXPECT_EQ (two.AutoLoopLabel_->getTextColour(), loopColour);
    EXPECT_EQ (two.ReLoopLabel_->getText(), platform::LocalizedString::get ("LoopPnlExit"));
    EXPECT_EQ (two.LoopInLabel_->getTextColour(), loopColour);

    player->eventReloop();
    ASSERT_TRUE (r.renderUntil ([&] { return ! player->getState()->isLooping(); }));
    r.screen->LoopInTime2_ = 1000;
    r.screen->LoopOutTime2_ = 1500;
    two.confirmView (2);
    EXPECT_EQ (two.ReLoopLabel_->getText(), platform::LocalizedString::get ("LoopPnlReloop"));
    EXPECT_EQ (two.ReLoopLabel_->getTextColour(), loopColour);
    EXPECT_EQ (two.LoopInLabel_->getTextColour(), juce::Colour (112, 112, 112));
    EXPECT_NE (two.AutoLoopLabel_->getText(), "-");

    auto* facade = r.screen->getDJSystemFunction_();
    r.screen->setDJSystemFunction_ (nullptr);
    two.confirmView (2);
    EXPECT_EQ (two.AutoLoopLabel_->getText(), "-");
    r.screen->setDJSystemFunction_ (facade);
}

// The pack pull-down: pads matching the pack open the pack list at once;
// after a pad was changed it asks first, and "Yes" opens the list on its
// save page.
TEST (CompactPadPanel, ThePackPullDownAsksWhenThePadsDiffer)
{
    CompactRig r;
    auto& one = r.pads (1);
    one.btnPullDownDidPush();
    ui::Clock::shared().advance (1.0);
    auto* list = dynamic_cast<ui::NavigationController*> (r.screen->presentedViewController());
    ASSERT_NE (list, nullptr);
    EXPECT_NE (dynamic_cast<deck::PerformancePopupSamplerPackTableViewController*> (list->topViewController()), nullptr);
    r.screen->dismiss (false);
    ui::Clock::shared().advance (1.0);
    ASSERT_EQ (r.screen->presentedViewController(), nullptr);

    juce::NamedValueSet choice;
    choice.set ("sampler", "Laser");
    choice.set ("deck", 1);
    choice.set ("btn", 3);
    platform::NotificationCenter::defaultCenter().post ("updateSamplerBtn", nullptr, choice);
    one.btnPullDownDidPush();
    auto* alert = dynamic_cast<ui::AlertController*> (r.screen->presentedViewController());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->message, shell::Texts::get ("CautionWithoutSaveNew"));
    r.tap (*alert->buttonFor (shell::Texts::get ("CommonButtunYes")));
    ui::Clock::shared().advance (1.0);
    list = dynamic_cast<ui::NavigationController*> (r.screen->presentedViewController());
    ASSERT_NE (list, nullptr);
    EXPECT_NE (dynamic_cast<deck::SamplerPackNewSave*> (list->topViewController()), nullptr);
}
