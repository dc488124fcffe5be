// A deck's performance panels on the deck screen over the real bridge and
// engine (the offline output device): the performance button's three
// states and its fades, the header's chooser and stored choice, the EQ
// panel's close button, reports and reset on load, the hot-cue pads and the
// loop pads. Settings in a folder of the test's own, the clock manual; the
// screen is one per process, so every case has a process of its own.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_ChannelFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckButton_Common.h"
#include "Source/screens/deck/DeckButton_PerfAndCtrl.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogbCommonView.h"
#include "Source/screens/deck/PerformanceEQView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PerformanceHotCueView.h"
#include "Source/screens/deck/PerformanceLoopView.h"
#include "Source/screens/deck/PerformanceSelectPanele.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "Source/screens/tutorial/Tutorialhelper.h"
#include "Source/screens/deck/layouts/JogbView.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"

#include "screens/deck/DeckScreenLiveSupport.h"
#include "support/MessageThread.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using deck::JogMainViewController;
using deck::PerformanceHeaderView;

namespace
{
constexpr int kTrackMs = 20000;
constexpr double kRate = 44100.0;

// The deck screen on the real bridge and engine hearing its events, in a
// 1334 × 750 key window, laid out (its panels built). The track: 440 Hz
// for its first 10 s, 880 Hz after, so what plays tells where the deck is.
// `stored` writes settings before the panels are built.
struct PanelRig
{
    explicit PanelRig (const std::function<void (platform::UserDefaults&)>& stored = {}) : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        if (stored)
            stored (platform::UserDefaults::standard());
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        decktest::showLiveScreen (facade, screen, window);
        facade->getCallBack().setDelegate (screen.get());
        window->layoutIfNeeded();
        std::vector<float> tone ((size_t) (kRate * kTrackMs / 1000));
        for (size_t i = 0; i < tone.size(); ++i)
        {
            const double t = (double) i / kRate;
            tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (t < 10.0 ? 440.0 : 880.0) * t);
        }
        track = rig.writeTrack ("halves.wav", tone);
    }
    ~PanelRig()
    {
        facade->getCallBack().setDelegate (nullptr);
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        PreferenceManager::sharedManager().resetToDefaults();
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    // The track on a deck with a 120 BPM grid from 0 ms.
    void load (int deck)
    {
        auto id = djplay::TrackTable::identityOf (juce::String (track));
        id.uniqueId = 40 + deck;
        facade->getTrackTable().registerTrack (id, { juce::String (track), {}, djplay::TrackTable::steadyGrid (120.0, 0.0, kTrackMs / 500) });
        ASSERT_EQ (facade->selectSongReflect (deck, id, juce::String (track), 1), 0);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return (state->getPlayMode() & 0x10u) != 0;
        }));
    }
    void moveTo (int deck, int ms)
    {
        facade->needleSearch (deck, ms);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return std::abs (state->getElapsedTimeMs (false) - ms) <= 5;
        })) << state->getElapsedTimeMs (false);
    }
    // Plays `seconds` of the master in steps of 0.1 s: the bridge's messages
    // through, a step rendered, the screen's clock moved on as far.
    std::vector<float> play (double seconds)
    {
        std::vector<float> left;
        const int blocksPerStep = (int) (0.1 * kRate / 256.0);
        for (int step = 0; step < (int) std::lround (seconds * 10.0); ++step)
        {
            testkit::pumpMessages (10);
            for (int i = 0; i < blocksPerStep; ++i)
                rig.render (1, &left);
            testkit::pumpMessages (10);
            ui::Clock::shared().advance (0.1);
        }
        return left;
    }
    // The bridge's messages through, the clock moved on (fades end).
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
        const auto centre = view.convertPointTo (view.getBounds().getCentre(), nullptr);
        window->touchBegan (0, centre);
        window->touchEnded (0, centre);
    }
    PerformanceHeaderView& header (int deckNumber) { return *screen->performanceHeader (deckNumber); }
    ui::Button& performanceButton (int deckNumber) { return *(deckNumber == 1 ? screen->JogbCommonView1_ : screen->JogbCommonView2_)->PerformanceBtn_; }
    // Opens the deck's chooser (the area closed) and picks `id`.
    void choose (int deckNumber, int id)
    {
        if (! header (deckNumber).PullDwonListOpen_)
            tap (performanceButton (deckNumber));
        settle();
        tap (*header (deckNumber).PullDownMenu_->btnArray_[(size_t) id]);
        settle();
    }

    enginetest::EngineRig rig;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::string track;
};

bool checked (const PerformanceHeaderView& header, int id)
{
    auto& item = *header.PullDownMenu_->btnArray_[(size_t) id];
    auto* check = item.viewWithTag (deck::PerformanceSelectPanele::kCheckTag);
    return check != nullptr && ! check->isHidden();
}

int checkedItem (const PerformanceHeaderView& header)
{
    int found = -1;
    for (int id = 0; id < 8; ++id)
        if (checked (header, id))
            found = found == -1 ? id : -2;
    return found;
}

double dominantFrequency (const std::vector<float>& samples, size_t from, size_t length)
{
    return testkit::peakFrequency (samples.data() + from, length, kRate);
}
} // namespace

// The performance button in the jog layout: the first press fades deck 1's
// header in over 0.2 s at its place with the chooser and the check on the
// stored panel (none stored: EQ), the button taking no touches until the
// fade ends; a second press while a panel shows brings the chooser back; a
// third fades the header out and takes it away. A fade cut short gives the
// button its touches back.
TEST (PerformancePanelsLive, ThePerformanceButtonOpensTheChooserSwitchesAndCloses)
{
    PanelRig r;
    auto& screen = *r.screen;
    auto& header = r.header (1);
    auto& button = r.performanceButton (1);
    EXPECT_EQ (header.superview(), nullptr);

    r.tap (button);
    EXPECT_TRUE (screen.PerformanceViewDisp1_);
    EXPECT_TRUE (header.PullDwonListOpen_);
    EXPECT_EQ (header.superview(), screen.getView());
    EXPECT_EQ (header.getFrame(), shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, 240.0f, 213.0f, { 667.0, 375.0 }));
    EXPECT_EQ (checkedItem (header), 0);
    EXPECT_EQ (header.currentPanel(), nullptr);
    EXPECT_FALSE (button.userInteractionEnabled);
    ui::Clock::shared().advance (0.1);
    EXPECT_GT (header.presentationAlpha(), 0.05);
    EXPECT_LT (header.presentationAlpha(), 0.95);
    ui::Clock::shared().advance (0.15);
    EXPECT_DOUBLE_EQ (header.presentationAlpha(), 1.0);
    EXPECT_TRUE (button.userInteractionEnabled);

    // The hot-cue panel chosen, then the chooser back, then closed.
    r.tap (*header.PullDownMenu_->btnArray_[1]);
    r.settle();
    EXPECT_FALSE (header.PullDwonListOpen_);
    EXPECT_EQ (header.currentPanel(), screen.hotCuePanel (1));
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey ("DECK1_PERFORMANCE_PANELE1"), 1);
    r.tap (button);
    r.settle();
    EXPECT_TRUE (header.PullDwonListOpen_);
    EXPECT_TRUE (screen.PerformanceViewDisp1_);
    EXPECT_EQ (header.currentPanel(), nullptr);
    EXPECT_EQ (checkedItem (header), 1);
    r.tap (button);
    EXPECT_FALSE (screen.PerformanceViewDisp1_);
    EXPECT_EQ (header.superview(), screen.getView()); // fading out
    r.settle();
    EXPECT_EQ (header.superview(), nullptr);
    EXPECT_TRUE (button.userInteractionEnabled);

    // The hint arrows put to rest.
    auto& jog = dynamic_cast<deck::JogbView&> (*screen.JogbView_);
    jog.PrfmLeftArrowView_->setAlpha (1.0);
    screen.DeckBtnPerfAndCtrl->performanceBtnAnimationStop();
    EXPECT_EQ (jog.PrfmLeftArrowView_->getAlpha(), 0.0);
    EXPECT_EQ (jog.PrfmLeftArrowView_->getFrame(), ui::Rect (475.0, 149.0, 16.0, 24.0));
    EXPECT_EQ (jog.PrfmRightArrowView_->getFrame(), ui::Rect (533.0, 149.0, 16.0, 24.0));

    // A fade whose end is cut short (a layout switch ends every animation).
    r.tap (button);
    EXPECT_FALSE (button.userInteractionEnabled);
    header.removeAllAnimations();
    EXPECT_TRUE (button.userInteractionEnabled);
    EXPECT_EQ (header.superview(), screen.getView());
}

// The horizontal-waveform layout: with deck 2's full-height EQ panel open,
// deck 1's press first closes deck 2's area, then opens deck 1's chooser in
// the upper row.
TEST (PerformancePanelsLive, InTheHorizontalLayoutAFullHeightPanelGivesWay)
{
    PanelRig r;
    auto& screen = *r.screen;
    screen.DeckBtnDisplayMode->switchTo (1);
    r.settle();
    r.choose (2, 0);
    ASSERT_TRUE (screen.PerformanceViewDisp2_);
    EXPECT_EQ (r.header (2).currentPanel(), screen.eqPanel (2));
    EXPECT_EQ (r.header (2).getFrame(), shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, 482.0f, 213.0f, { 667.0, 375.0 }));

    r.tap (r.performanceButton (1));
    EXPECT_FALSE (screen.PerformanceViewDisp2_);
    EXPECT_TRUE (screen.PerformanceViewDisp1_);
    EXPECT_EQ (r.header (1).getFrame(), shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, 482.0f, 108.0f, { 667.0, 375.0 }));
    r.settle();
    EXPECT_EQ (r.header (2).superview(), nullptr);
    // A half-height panel of deck 1 and deck 2's chooser share the rows.
    r.tap (*r.header (1).PullDownMenu_->btnArray_[1]);
    r.settle();
    r.tap (r.performanceButton (2));
    r.settle();
    EXPECT_TRUE (screen.PerformanceViewDisp1_);
    EXPECT_TRUE (screen.PerformanceViewDisp2_);
}

// The header's choice: a stored id outside 0..6 selects the EQ panel; "Panel
// Close" keeps the choice and closes the area; choosing manual loop after
// auto loop shows the one loop panel in its manual mode (slot 3 stays
// empty); the EQ panel's CLOSE button closes the area while it shows.
TEST (PerformancePanelsLive, TheChooserKeepsItsChoiceAndReusesTheLoopPanel)
{
    PanelRig r ([] (platform::UserDefaults& stored) { stored.setInteger (12, "DECK2_PERFORMANCE_PANELE1"); });
    auto& screen = *r.screen;
    EXPECT_EQ (r.header (2).SelectPerformance_, 0);
    EXPECT_EQ (r.header (1).SelectPerformance_, 0);
    r.tap (r.performanceButton (2));
    r.settle();
    EXPECT_EQ (checkedItem (r.header (2)), 0);

    r.tap (*r.header (2).PullDownMenu_->btnArray_[2]);
    r.settle();
    auto* loop = screen.loopPanel (2);
    ASSERT_NE (loop, nullptr);
    EXPECT_EQ (r.header (2).currentPanel(), loop);
    EXPECT_FALSE (loop->AutoLoopBtns_[0]->isHidden());
    EXPECT_TRUE (loop->ManualLoopBtns_[0]->isHidden());

    r.choose (2, 3);
    EXPECT_EQ (r.header (2).currentPanel(), loop);
    EXPECT_TRUE (loop->AutoLoopBtns_[0]->isHidden());
    for (int i : { 0, 1, 2, 4, 5 })
        EXPECT_FALSE (loop->ManualLoopBtns_[(size_t) i]->isHidden()) << i;
    for (int i : { 3, 6, 7 })
        EXPECT_TRUE (loop->ManualLoopBtns_[(size_t) i]->isHidden()) << i;
    EXPECT_EQ (screen.PerformancePanelArray2_[3], nullptr);
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey ("DECK2_PERFORMANCE_PANELE1"), 3);

    r.choose (2, 7);
    EXPECT_FALSE (screen.PerformanceViewDisp2_);
    EXPECT_EQ (r.header (2).SelectPerformance_, 3);
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey ("DECK2_PERFORMANCE_PANELE1"), 3);
    r.tap (r.performanceButton (2));
    r.settle();
    EXPECT_EQ (checkedItem (r.header (2)), 3);

    // The EQ panel's close button.
    r.tap (*r.header (2).PullDownMenu_->btnArray_[0]);
    r.settle();
    auto* eq = screen.eqPanel (2);
    ASSERT_EQ (r.header (2).currentPanel(), eq);
    ASSERT_NE (eq->MixerCloseBtn_, nullptr);
    EXPECT_EQ (eq->MixerCloseBtn_->tag, 2);
    r.tap (*eq->MixerCloseBtn_);
    EXPECT_FALSE (screen.PerformanceViewDisp2_);
    r.settle();
    EXPECT_EQ (r.header (2).superview(), nullptr);
}

// The EQ panel: a report outside -1..+1 is clamped before the slider, the
// bar and the stored trim; a loaded track resets the deck's bands only
// with "EQ Parameter Reset" on.
TEST (PerformancePanelsLive, EqReportsAreClampedAndALoadResetsTheBandsOnlyWithTheSetting)
{
    PanelRig r;
    auto& screen = *r.screen;
    auto& eq2 = *screen.eqPanel (2);
    juce::NamedValueSet info;
    info.set ("sliderID", 4);
    info.set ("value", 3.5);
    platform::NotificationCenter::defaultCenter().post ("EqUpdateSlider", nullptr, info);
    EXPECT_DOUBLE_EQ (eq2.TrimKnobSlider_->getValue(), 1.0);
    EXPECT_FLOAT_EQ (platform::UserDefaults::standard().floatForKey ("DECK2_TRIMKNOB"), 1.0f);
    EXPECT_DOUBLE_EQ (eq2.TrimKnobChangeView_->height(), eq2.TrimKnobView_->height());
    info.set ("sliderID", 12);
    info.set ("value", -7.0);
    platform::NotificationCenter::defaultCenter().post ("EqUpdateSlider", nullptr, info);
    EXPECT_DOUBLE_EQ (eq2.IsolatorLow_->getValue(), -1.0);

    auto& mixer = *r.facade->getUiManager().getMixer();
    const auto low = [&] (int channel) { return mixer.getChannel (channel)->getEq().getSlider (2).getValue(); };
    for (int deck : { 0, 1 })
    {
        auto& eq = *screen.eqPanel (deck + 1);
        eq.IsolatorLow_->setValue (-0.5);
        eq.sliderIsolatorLowOperation (*eq.IsolatorLow_);
        EXPECT_DOUBLE_EQ (low (deck), -0.5);
    }
    // Off (the default): deck 2's load keeps its bands.
    r.load (1);
    r.settle();
    EXPECT_DOUBLE_EQ (low (1), -0.5);
    EXPECT_DOUBLE_EQ (eq2.IsolatorLow_->getValue(), -0.5);
    // On: deck 1's load resets deck 1's bands, and deck 2's stay.
    ASSERT_TRUE (PreferenceManager::sharedManager().setValue ("EQ Parameter Reset", 1));
    r.load (0);
    r.settle();
    EXPECT_DOUBLE_EQ (low (0), 0.0);
    EXPECT_DOUBLE_EQ (screen.eqPanel (1)->IsolatorLow_->getValue(), 0.0);
    EXPECT_DOUBLE_EQ (low (1), -0.5);
    EXPECT_DOUBLE_EQ (eq2.IsolatorLow_->getValue(), -0.5);
}

// The hot-cue pads: fresh pads grey; without a track a press sends nothing;
// on deck 2 with its track pad C sets a cue where the deck stands, which
// the engine's report colours C; pressing it later plays from there (heard:
// the first half's tone again); in delete mode pad H deletes the deck's H.
TEST (PerformancePanelsLive, HotCuePadsSetPlayAndDeleteTheDecksCues)
{
    PanelRig r;
    auto& screen = *r.screen;
    auto* pads = screen.hotCuePanel (2);
    ASSERT_NE (pads, nullptr);
    for (auto& pad : pads->HotCueBtn_)
        EXPECT_EQ (pad->getBackgroundColour(), juce::Colour (112, 112, 112));
    EXPECT_EQ (pads->HotCueLabel_[2]->getText(), "C");
    EXPECT_EQ (pads->DeckLbl_->getText(), "2");

    r.choose (2, 1);
    ASSERT_EQ (r.header (2).currentPanel(), pads);
    auto* player = r.facade->getPlayer (1);
    r.tap (*pads->HotCueBtn_[2]);
    r.settle();
    EXPECT_LT (player->getCueEntries()[2].inMs, 0); // no track: nothing

    r.load (1);
    r.moveTo (1, 4000);
    r.tap (*pads->HotCueBtn_[2]);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return player->getCueEntries()[2].inMs >= 0;
    }));
    EXPECT_NEAR (player->getCueEntries()[2].inMs, 4000, 25);
    r.settle();
    EXPECT_EQ (pads->HotCueBtn_[2]->getBackgroundColour(), juce::Colour (142, 220, 69));
    EXPECT_EQ (screen.zoomWaves.HotCueOn[1][2], 1);
    EXPECT_EQ (deck::DeckButton_Common::overlayOf (*pads->HotCueBtn_[2], deck::DeckButton_Common::kPressedTag), nullptr);

    // Playing in the second half; the pad brings the first half back.
    r.moveTo (1, 14000);
    player->eventPlay();
    const auto before = r.play (0.5);
    EXPECT_NEAR (dominantFrequency (before, before.size() / 2, 8192), 880.0, 20.0);
    r.tap (*pads->HotCueBtn_[2]);
    const auto after = r.play (0.5);
    EXPECT_NEAR (dominantFrequency (after, after.size() / 2, 8192), 440.0, 20.0);
    EXPECT_LT (player->getState()->getElapsedTimeMs (false), 5000);

    // H set by the deck, then deleted from the panel in delete mode.
    player->eventPlay();
    r.settle();
    ASSERT_NE (player->getDeck()->recPointsAsHotCue (player->getClient(), 7, 9000, -1, { 0, 1 }), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return player->getCueEntries()[7].inMs == 9000;
    }));
    r.settle();
    EXPECT_EQ (pads->HotCueBtn_[7]->getBackgroundColour(), juce::Colour (243, 230, 21));
    r.tap (*pads->HotCueDeleteBtn_);
    EXPECT_TRUE (pads->HotCueDelete_);
    EXPECT_FALSE (pads->HotCueDelView_[0]->isHidden());
    r.tap (*pads->HotCueBtn_[7]);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return player->getCueEntries()[7].inMs < 0;
    }));
    r.settle();
    EXPECT_EQ (pads->HotCueBtn_[7]->getBackgroundColour(), juce::Colour (112, 112, 112));
    EXPECT_NEAR (player->getCueEntries()[2].inMs, 4000, 25); // C stays
}

// One-pad reports: a table of starts and ends.
TEST (PerformancePanelsLive, AHotCueReportColoursOnePad)
{
    PanelRig r;
    auto& pads = *r.screen->hotCuePanel (1);
    struct Case
    {
        int pad, in, out;
        juce::Colour colour;
        bool loopMark;
    };
    const juce::Colour grey (112, 112, 112), orange (250, 140, 0), e (48, 210, 155);
    for (const auto& c : { Case { 4, 12000, 0, e, false }, Case { 4, 12000, 14000, orange, true }, Case { 4, -1, 0, grey, false },
                           Case { 4, 0, 0, e, false }, Case { 4, 0, 2000, grey, false } })
    {
        pads.confirmHotCue (c.pad, c.in, c.out);
        EXPECT_EQ (pads.HotCueBtn_[4]->getBackgroundColour(), c.colour) << c.in << " " << c.out;
        EXPECT_EQ (pads.HotCueLoopView_[4]->isHidden(), ! c.loopMark) << c.in << " " << c.out;
    }
    pads.confirmHotCue (8, 100, 0);
    pads.confirmHotCue (-1, 100, 0);
    EXPECT_EQ (pads.HotCueBtn_[4]->getBackgroundColour(), grey);
    // The full refresh from the screen's states; the header drops reports
    // while another panel is selected.
    r.screen->zoomWaves.HotCueOn[0][5] = 2;
    r.screen->zoomWaves.HotCueOn[0][3] = 0;
    pads.updateHotCue();
    EXPECT_EQ (pads.HotCueBtn_[5]->getBackgroundColour(), orange);
    EXPECT_FALSE (pads.HotCueLoopView_[5]->isHidden());
    EXPECT_EQ (pads.HotCueBtn_[3]->getBackgroundColour(), grey);
    r.header (1).confirmHotCue (0, 500, 0);
    EXPECT_EQ (pads.HotCueBtn_[0]->getBackgroundColour(), grey);
}

// The loop pads: deck 2's labels and switch; auto pad 5 on deck 1 loops
// one beat (heard: the first half's tone goes on past 10 s), the pad turns
// orange on the next tick; halve and double stay dimmed while the deck does
// not loop; a label that names no length shows its pad disabled.
TEST (PerformancePanelsLive, LoopPadsStartBeatLoopsAndFollowTheDeck)
{
    PanelRig r;
    auto& screen = *r.screen;
    auto& loop2 = *screen.loopPanel (2);
    const char* labels[] = { "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8" };
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (loop2.AutoLoopLabels_[i]->getText(), labels[i]);
        EXPECT_EQ (loop2.AutoLoopBtns_[i]->getBackgroundColour(), juce::Colour (112, 112, 112));
        EXPECT_TRUE (loop2.AutoLoopBtns_[i]->isEnabled());
    }
    EXPECT_EQ (loop2.LoopModeChangeLabel_->getText(), "MANUAL");
    EXPECT_EQ (loop2.DeckLbl_->getText(), "2");

    r.load (0);
    r.choose (1, 2);
    auto& loop1 = *screen.loopPanel (1);
    ASSERT_EQ (r.header (1).currentPanel(), &loop1);
    auto* player = r.facade->getPlayer (0);
    r.moveTo (0, 8600);
    player->eventPlay();
    r.play (0.1);
    r.tap (*loop1.AutoLoopBtns_[4]);
    r.play (0.6);
    auto* state = player->getState();
    ASSERT_TRUE (state->isLooping());
    EXPECT_NEAR ((double) (screen.LoopOutTime1_ - screen.LoopInTime1_), 500.0, 2.0);
    EXPECT_EQ (loop1.AutoLoopBtns_[4]->getBackgroundColour(), juce::Colour (250, 140, 0));
    EXPECT_EQ (loop1.AutoLoopBtns_[3]->getBackgroundColour(), juce::Colour (112, 112, 112));
    const auto heard = r.play (2.0);
    for (size_t at = 0; at + 8192 < heard.size(); at += 22050)
        EXPECT_NEAR (dominantFrequency (heard, at, 8192), 440.0, 20.0) << at;
    EXPECT_LT (state->getElapsedTimeMs (false), 10000);

    // Off again: the pad of the running length leaves the loop.
    r.tap (*loop1.AutoLoopBtns_[4]);
    r.play (0.3);
    EXPECT_FALSE (state->isLooping());
    EXPECT_EQ (loop1.AutoLoopBtns_[4]->getBackgroundColour(), juce::Colour (112, 112, 112));
    EXPECT_NE (deck::DeckButton_Common::overlayOf (*loop1.ManualLoopBtns_[4], deck::DeckButton_Common::kDisabledTag), nullptr);

    // A label that names no length.
    screen.LoopDict2_.getDynamicObject()->setProperty ("Loop3", "3/7");
    deck::PerformanceLoopView odd (screen);
    odd.createView (2);
    EXPECT_FALSE (odd.AutoLoopBtns_[2]->isEnabled());
    EXPECT_NE (deck::DeckButton_Common::overlayOf (*odd.AutoLoopBtns_[2], deck::DeckButton_Common::kDisabledTag), nullptr);
    EXPECT_TRUE (odd.AutoLoopBtns_[3]->isEnabled());
}

// The manual pads post their commands to the deck's UI player: IN and OUT
// make a loop, RELOOP/EXIT leaves it (RELOOP stays orange while the stored
// loop can be re-entered), halve shortens the running loop.
TEST (PerformancePanelsLive, ManualLoopPadsSetLoopInOutExitAndHalve)
{
    PanelRig r;
    auto& screen = *r.screen;
    r.load (0);
    r.choose (1, 3);
    auto& loop = *screen.loopPanel (1);
    auto* player = r.facade->getPlayer (0);
    auto* state = player->getState();
    r.moveTo (0, 2000);
    player->eventPlay();
    r.play (0.1);
    r.tap (*loop.ManualLoopBtns_[0]);
    r.play (1.0);
    r.tap (*loop.ManualLoopBtns_[1]);
    r.play (0.3);
    ASSERT_TRUE (state->isLooping());
    const auto length = screen.LoopOutTime1_ - screen.LoopInTime1_;
    EXPECT_NEAR ((double) length, 1000.0, 60.0);
    EXPECT_EQ (loop.ManualLoopBtns_[2]->getBackgroundColour(), juce::Colour (250, 140, 0));
    EXPECT_EQ (deck::DeckButton_Common::overlayOf (*loop.ManualLoopBtns_[4], deck::DeckButton_Common::kDisabledTag), nullptr);
    r.tap (*loop.ManualLoopBtns_[4]);
    r.play (0.3);
    EXPECT_NEAR ((double) (screen.LoopOutTime1_ - screen.LoopInTime1_), length / 2.0, 30.0);
    r.tap (*loop.ManualLoopBtns_[2]);
    r.play (0.3);
    EXPECT_FALSE (state->isLooping());
    EXPECT_EQ (loop.ManualLoopBtns_[2]->getBackgroundColour(), juce::Colour (250, 140, 0));
    EXPECT_EQ (loop.ManualLoopBtns_[0]->getBackgroundColour(), juce::Colour (112, 112, 112));
}

// However a pad is let go (lifted on the pad, lifted outside it, or the
// touch cancelled) the UI player hears it: the deck jumped to C's cue, and
// a later tap of D takes it to D's (a pad still held would take it back to
// C when D is let go); the pad's pressed look goes.
TEST (PerformancePanelsLive, ReleasingAPadAnyWayLetsItGo)
{
    PanelRig r;
    auto& screen = *r.screen;
    auto* pads = screen.hotCuePanel (2);
    r.load (1);
    r.choose (2, 1);
    auto* player = r.facade->getPlayer (1);
    auto* state = player->getState();
    for (const auto& [pad, ms] : { std::pair { 2, 4000 }, std::pair { 3, 8000 } })
    {
        ASSERT_NE (player->getDeck()->recPointsAsHotCue (player->getClient(), pad, ms, -1, { 0, 1 }), 0);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&, pad = pad, ms = ms] {
            r.rig.render (1);
            return player->getCueEntries()[(size_t) pad].inMs == ms;
        }));
    }
    auto& padC = *pads->HotCueBtn_[2];
    const auto centre = padC.convertPointTo (padC.getBounds().getCentre(), nullptr);
    const ui::Point outside { centre.x, centre.y - 300.0 };
    enum class Release { inside, outside, cancelled };
    for (const auto how : { Release::inside, Release::outside, Release::cancelled })
    {
        const int kind = (int) how;
        r.moveTo (1, 12000);
        r.window->touchBegan (0, centre);
        r.play (0.2);
        EXPECT_NE (deck::DeckButton_Common::overlayOf (padC, deck::DeckButton_Common::kPressedTag), nullptr) << kind;
        if (how == Release::inside)
            r.window->touchEnded (0, centre);
        else if (how == Release::outside)
        {
            r.window->touchMoved (0, outside);
            r.window->touchEnded (0, outside);
        }
        else
            r.window->touchCancelled (0);
        r.play (0.2);
        EXPECT_NEAR (state->getElapsedTimeMs (false), 4000, 25) << kind;
        EXPECT_EQ (deck::DeckButton_Common::overlayOf (padC, deck::DeckButton_Common::kPressedTag), nullptr) << kind;
        r.tap (*pads->HotCueBtn_[3]);
        r.play (0.2);
        EXPECT_NEAR (state->getElapsedTimeMs (false), 8000, 25) << kind;
    }
}

// The tutorial's resets on a playing deck: leaving the loop leaves a deck
// without one alone (a reloop there would enter the last loop again), a
// pause pauses a playing deck only; a deck looping one beat tells a lesson.
TEST (PerformancePanelsLive, TheTutorialResetsLeaveADeckWithoutALoopAlone)
{
    PanelRig r;
    auto& screen = *r.screen;
    r.load (0);
    auto* state = r.facade->getPlayer (0)->getState();
    r.moveTo (0, 8600);
    tutorial::Tutorialhelper::playTrack (screen, 0);
    r.play (0.1);
    ASSERT_EQ (state->getPlayMode() & 0x100u, 0x100u);
    ASSERT_EQ (r.facade->setAutoLoopBeat (0, 4), 0);
    r.play (0.6);
    ASSERT_TRUE (state->isLooping());

    juce::StringArray heard;
    platform::NotificationCenter::defaultCenter().addObserver (&heard, "NotificationLoopOn1_1_Dk1", nullptr,
                                                              [&] (const platform::Notification& n) { heard.add (n.name); });
    tutorial::Tutorialhelper::sendNotificationPadPressed (screen, 0, 2);
    platform::NotificationCenter::defaultCenter().removeObserver (&heard);
    EXPECT_EQ (heard.joinIntoString (" "), "NotificationLoopOn1_1_Dk1");

    for (int round = 0; round < 3; ++round)
    {
        tutorial::Tutorialhelper::resetAutoLoop (screen, 0);
        r.play (0.3);
        EXPECT_FALSE (state->isLooping()) << round;
    }
    for (int round = 0; round < 2; ++round)
    {
        tutorial::Tutorialhelper::pauseTrack (screen, 0);
        r.play (0.2);
        EXPECT_EQ (state->getPlayMode() & 0x100u, 0u) << round;
    }
}

// While a tutorial is open an auto pad tells its lesson; pad 3 tells the
// loop's end at the tutorial's step 3 and its start at any other step;
// without a tutorial the pads tell nothing.
TEST (PerformancePanelsLive, AutoLoopPadsTellTheOpenTutorialByItsStep)
{
    PanelRig r;
    auto& screen = *r.screen;
    r.choose (1, 2);
    auto& loop = *screen.loopPanel (1);
    juce::StringArray heard;
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const char* name : { "NotificationLoopOff_1", "NotificationLoopOn1_4_Dk1", "NotificationLoopOn1_2_Dk1", "NotificationLoopOn1_1_Dk1" })
        centre.addObserver (&heard, name, nullptr, [&] (const platform::Notification& n) { heard.add (n.name); });
    const auto press = [&] (int pad) {
        heard.clear();
        r.tap (*loop.AutoLoopBtns_[(size_t) pad - 1]);
        return heard.joinIntoString (" ");
    };
    EXPECT_EQ (press (3), "");

    auto tutorialView = std::make_shared<tutorial::TutorialView> (screen);
    screen.tutorialView_ = tutorialView;
    const struct
    {
        std::optional<int> step;
        int pad;
        const char* posted;
    } cases[] = { { 3, 3, "NotificationLoopOff_1" }, { 2, 3, "NotificationLoopOn1_4_Dk1" }, { 4, 3, "NotificationLoopOn1_4_Dk1" },
                  { std::nullopt, 3, "NotificationLoopOn1_4_Dk1" }, { 3, 4, "NotificationLoopOn1_2_Dk1" }, { 3, 5, "NotificationLoopOn1_1_Dk1" },
                  { 3, 1, "" }, { 3, 8, "" } };
    for (const auto& c : cases)
    {
        tutorialView->progressDetailNum = c.step;
        EXPECT_EQ (press (c.pad), c.posted) << c.step.value_or (-1) << " " << c.pad;
    }
    screen.tutorialView_ = nullptr;
    tutorialView.reset();
    EXPECT_EQ (press (3), "");
    centre.removeObserver (&heard);
}

// The tutorial's mixer reset: both channel faders up, every EQ band
// neutral, the crossfader at deck 1's end, through the bridge.
TEST (PerformancePanelsLive, TheTutorialMixerResetPutsTheMixerInItsLessonState)
{
    PanelRig r;
    auto& screen = *r.screen;
    auto& mixer = *r.facade->getUiManager().getMixer();
    const auto band = [&] (int channel, int b) { return mixer.getChannel (channel)->getEq().getSlider (b).getValue(); };
    for (int deck : { 0, 1 })
    {
        auto& eq = *screen.eqPanel (deck + 1);
        eq.IsolatorLow_->setValue (-0.5);
        eq.sliderIsolatorLowOperation (*eq.IsolatorLow_);
        r.facade->setChannelFader (deck, -0.4f);
    }
    r.settle();
    ASSERT_DOUBLE_EQ (band (1, 2), -0.5);
    ASSERT_LT (mixer.getChannelFader (0)->getSlider().getValue(), 0.0);

    tutorial::Tutorialhelper::mixerReset (screen);
    r.settle();
    for (int channel : { 0, 1 })
    {
        for (int b = 0; b < 3; ++b)
            EXPECT_DOUBLE_EQ (band (channel, b), 0.0) << channel << " " << b;
        EXPECT_DOUBLE_EQ (mixer.getChannelFader (channel)->getSlider().getValue(), 1.0) << channel;
    }
    EXPECT_DOUBLE_EQ (mixer.getCrossFader()->getSlider().getValue(), -1.0);
    EXPECT_EQ (tutorial::Tutorialhelper::getPadMode (screen, 0), r.facade->getPlayer (0)->getPadMode());
    EXPECT_EQ (tutorial::Tutorialhelper::getPadMode (screen, 2), 0);
}
