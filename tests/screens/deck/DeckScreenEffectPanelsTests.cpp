// The deck screen's effect panels over the real bridge and engine (the
// offline output device): the pad effect panel and its chooser, the XY
// effect panel and its chooser, and the colour-effect button's choice.
// One engine and one screen per process.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjEffector/AbstractFxUnit.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_ColorFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_MultiBFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_PadFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckCfxFunction.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/PerformanceFxPadView.h"
#include "Source/screens/deck/PerformanceFxXyView.h"
#include "Source/screens/deck/PerformancePopupFxTableViewController.h"
#include "Source/screens/deck/PerformancePopupFxXyTableViewController.h"
#include "Source/screens/deck/PerformanceSamplerView.h"
#include "Source/settings/PreferenceManager.h"

#include "screens/deck/DeckScreenLiveSupport.h"
#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using deck::JogMainViewController;
using deck::PerformanceFxPadView;
using deck::PerformanceFxXyView;

namespace
{
juce::String loc (const char* key)
{
    return platform::LocalizedString::get (key);
}

// The real engine and bridge, settings in a file of the test's own (written
// by `stored` before the screen builds its panels), the screen on the
// bridge in a 1334 × 750 key window, hearing the engine's reports.
struct EffectRig
{
    explicit EffectRig (const std::function<void (platform::UserDefaults&)>& stored = {})
    {
        platform::UserDefaults::setStandardFile (settingsFile());
        if (stored)
            stored (platform::UserDefaults::standard());
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        decktest::showLiveScreen (facade, screen, window);
        facade->getCallBack().setDelegate (screen.get());
        screen->shellHooks.saveUsageEvent = [this] (const juce::String& category, const juce::String& action, const juce::String& label, std::int64_t) {
            usage.add (category + "/" + action + "/" + label);
            return true;
        };
        window->layoutIfNeeded();
    }
    ~EffectRig()
    {
        platform::NotificationCenter::defaultCenter().removeObserver (this);
        screen->shellHooks.saveUsageEvent = nullptr;
        facade->getCallBack().setDelegate (nullptr);
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        PreferenceManager::sharedManager().resetToDefaults();
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    juce::File settingsFile() const { return rig.folder.file ("defaults.json"); }
    djplay::UiEffecter& effecter() { return *facade->getUiManager().getEffecter(); }
    djplay::PadFxComp& pads (int deck) { return *effecter().getPadComp (deck); }

    // Shows a deck's panel of `slot` on the screen, as the header would.
    ui::View& show (int deckNumber, int slot)
    {
        auto panel = (deckNumber == 1 ? screen->PerformancePanelArray1_ : screen->PerformancePanelArray2_)[(size_t) slot];
        panel->setOrigin ({ 200.0, 150.0 });
        screen->view()->addSubview (panel);
        window->layoutIfNeeded();
        return *panel;
    }
    // Renders audio and delivers the engine's reports until `done`.
    bool until (const std::function<bool()>& done)
    {
        return testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return done();
        });
    }
    static ui::Point centreOf (const ui::View& v) { return v.convertPointTo (v.getBounds().getCentre(), nullptr); }
    // Loads a file on a deck as a track whose grid is `bpm` from 0 ms.
    void load (int deck, const std::string& path, int lengthMs, double bpm)
    {
        auto id = djplay::TrackTable::identityOf (juce::String (path));
        id.audioType = 7;
        facade->getTrackTable().registerTrack (id, { juce::String (path), {}, djplay::TrackTable::steadyGrid (bpm, 0.0, (int) (lengthMs * bpm / 60000.0)) });
        ASSERT_EQ (facade->selectSongReflect (deck, id, juce::String (path), 1), 0);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (until ([&] { return (state->getPlayMode() & 0x10u) != 0; }));
    }

    // Records the notifications of `name` posted from now on.
    std::vector<juce::NamedValueSet>& record (const juce::String& name)
    {
        auto& list = posted[name];
        platform::NotificationCenter::defaultCenter().addObserver (this, name, nullptr,
                                                                   [&list] (const platform::Notification& n) { list.push_back (n.userInfo); });
        return list;
    }

    enginetest::EngineRig rig { 256, true, true };
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::map<juce::String, std::vector<juce::NamedValueSet>> posted;
    // The usage events counted, as "category/action/label".
    juce::StringArray usage;
};

// The default pads with some entries changed.
juce::var padRecord (std::initializer_list<std::pair<const char*, juce::String>> changes)
{
    auto pads = JogMainViewController::fxPadDictionary();
    for (const auto& [key, value] : changes)
        pads->setProperty (key, value);
    return juce::var (pads.get());
}
} // namespace

//==============================================================================
// The pad effect panel.

TEST (DeckScreenPadFxCatalogue, TitlesAndParametersGiveTheEngineNumbers)
{
    struct Case
    {
        juce::String title, value;
        int number, parameter;
    };
    const Case cases[] = {
        { "PITCH DWN", loc ("Percent60"), 9, -60 },
        { loc ("FXPitchDown"), loc ("Percent20"), 9, -20 },
        { loc ("FXPitch"), loc ("Percent100"), 9, 100 },
        { loc ("RFXVinylBrake"), loc ("Beat1Slash2"), 15, 4 },
        { "V.BRAKE", loc ("Beat3Slash4"), 15, 5 },
        { loc ("RFXBackSpin"), "32/1", 16, 11 },
        { "R.ECHO", loc ("Beat4Slash1"), 17, 8 },
        { "SWEEP", loc ("Percent80"), 14, 80 },
        { loc ("FXEcho"), loc ("Beat1Slash32"), 3, 0 },
        { loc ("FXFilterLFO"), loc ("Beat16Slash1"), 1, 10 },
        { loc ("FXSlipLoop"), " -7 beats", 0, -7 },
        { loc ("FXLPF"), "no digits", 13, 0 },
    };
    for (const auto& c : cases)
    {
        const auto effect = PerformanceFxPadView::effectOf (c.title);
        ASSERT_TRUE (effect.has_value()) << c.title;
        EXPECT_EQ (effect->number, c.number) << c.title;
        EXPECT_EQ (PerformanceFxPadView::parameterOf (c.value) * effect->sign, c.parameter) << c.title << " " << c.value;
    }
    // Outside the catalogue: nothing (never the slip loop silently).
    for (const juce::String title : { "", "ECHO ", "Unknown", "PITCH DOWN!" })
        EXPECT_FALSE (PerformanceFxPadView::effectOf (title).has_value()) << title;
    // Usage names: none for SWEEP or a text outside the tables.
    EXPECT_EQ (PerformanceFxPadView::usageEventOf ("PITCH DWN"), "PITCH DOWN");
    EXPECT_EQ (PerformanceFxPadView::usageEventOf ("V.BRAKE"), "VINYL BRAKE");
    EXPECT_EQ (PerformanceFxPadView::usageEventOf (loc ("FXPitch")), "PITCH UP");
    EXPECT_EQ (PerformanceFxPadView::usageEventOf ("SWEEP"), "");
    EXPECT_EQ (PerformanceFxPadView::usageLabelOf ("32/1"), "32/1 beat");
    EXPECT_EQ (PerformanceFxPadView::usageLabelOf (loc ("Beat3Slash4")), "3/4 beat");
    EXPECT_EQ (PerformanceFxPadView::usageLabelOf (loc ("Percent60")), "60 %");
    EXPECT_EQ (PerformanceFxPadView::usageLabelOf ("61%"), "");
    EXPECT_EQ (PerformanceFxPadView::shownTitle (loc ("RFXVinylBrake")), "V.BRAKE");
    EXPECT_EQ (PerformanceFxPadView::shownTitle (loc ("RFXEcho")), "R.ECHO");
    EXPECT_EQ (PerformanceFxPadView::shownTitle (loc ("RFXBackSpin")), loc ("RFXBackSpin"));
}

TEST (DeckScreenPadFxLive, APadRunsItsEffectWhileHeldAndLightsFromTheEngine)
{
    EffectRig r ([] (platform::UserDefaults& stored) {
        stored.setObject (padRecord ({ { "Fx1", "PITCH DWN" }, { "FxVal1", loc ("Percent60") }, { "Fx2", "NOT AN EFFECT" } }), "DECK1_FX_PAD");
    });
    auto* panel = r.screen->fxPadPanel (1);
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (r.screen->fxPadPanel (2), nullptr);
    // The legacy title reads as pitch down (engine choice 9, record 22); a
    // title outside the catalogue leaves its pad empty.
    EXPECT_EQ (panel->FxLabel_[0]->getText(), loc ("FXPitchDown"));
    EXPECT_EQ (r.pads (0).getPadEffectId (0), 22);
    EXPECT_EQ (panel->FxLabel_[1]->getText(), "");
    EXPECT_EQ (panel->FxParametersLabel_[1]->getText(), "");
    r.show (1, 5);

    // Pad 5 (ECHO): down switches it on; the tile takes the colour only
    // from the engine's report, and follows the report alone.
    // The engine settled (its decks' first reports stop every pad).
    for (int i = 0; i < 40; ++i)
    {
        r.rig.render (2);
        testkit::pumpMessages (2);
    }
    auto& reports = r.record ("FxPadUpdate0");
    const auto pad5 = EffectRig::centreOf (*panel->FxBtn_[4]);
    r.window->touchBegan (0, pad5);
    EXPECT_TRUE (r.pads (0).isPadFxOn (4));
    ASSERT_FALSE (reports.empty());
    EXPECT_TRUE ((bool) reports.back()["ON_OFF_4"]);
    EXPECT_TRUE (panel->isLit (4)) << reports.size();
    ASSERT_TRUE (r.until ([&] { return panel->isLit (4); })) << reports.size() << " " << (bool) reports.back()["ON_OFF_4"] << " " << r.pads (0).isPadFxOn (4);
    EXPECT_EQ (panel->FxView_[4]->getBackgroundColour(), panel->onColor);
    EXPECT_TRUE (r.usage.contains ("PAD FX/ECHO/1/4 beat")) << r.usage.joinIntoString (", ");
    juce::NamedValueSet allOff;
    for (int i = 0; i < 8; ++i)
        allOff.set ("ON_OFF_" + juce::String (i), false);
    platform::NotificationCenter::defaultCenter().post ("FxPadUpdate0", nullptr, allOff);
    EXPECT_EQ (panel->FxView_[4]->getBackgroundColour(), panel->offColor);
    EXPECT_TRUE (r.pads (0).isPadFxOn (4));
    // Lifted outside the pad: off as inside.
    r.window->touchMoved (0, { pad5.x + 300.0, pad5.y + 200.0 });
    r.window->touchEnded (0, { pad5.x + 300.0, pad5.y + 200.0 });
    EXPECT_FALSE (r.pads (0).isPadFxOn (4));
    EXPECT_EQ (panel->FxBtn_[4]->viewWithTag (PerformanceFxPadView::kPressedTag), nullptr);
    // A cancelled touch (a layout switch, an alert): off too.
    r.window->touchBegan (0, pad5);
    EXPECT_TRUE (r.pads (0).isPadFxOn (4));
    r.window->touchCancelled (0);
    EXPECT_FALSE (r.pads (0).isPadFxOn (4));
    ASSERT_TRUE (r.until ([&] { return ! panel->isLit (4); }));
    // The empty pad carries nothing.
    r.window->touchBegan (0, EffectRig::centreOf (*panel->FxBtn_[1]));
    EXPECT_FALSE (r.pads (0).isPadFxOn (1));
    r.window->touchEnded (0, EffectRig::centreOf (*panel->FxBtn_[1]));
}

TEST (DeckScreenPadFxLive, ChooserAnswersAreAssignedStoredAndKeptAcrossARestart)
{
    EffectRig r;
    auto* panel = r.screen->fxPadPanel (1);
    ASSERT_NE (panel, nullptr);
    auto& defaults = platform::UserDefaults::standard();
    const auto answer = [] (int deck, int pad, const juce::String& title, const juce::String& value) {
        juce::NamedValueSet info;
        info.set ("btn", pad);
        info.set ("title", title);
        info.set ("value", value);
        info.set ("deck", deck);
        platform::NotificationCenter::defaultCenter().post ("updatePerformanceFxBtn" + juce::String (deck), nullptr, info);
    };
    answer (1, 4, loc ("RFXVinylBrake"), loc ("Beat1Slash2"));
    EXPECT_EQ (panel->FxLabel_[3]->getText(), "V.BRAKE");
    EXPECT_EQ (panel->FxParametersLabel_[3]->getText(), loc ("Beat1Slash2"));
    EXPECT_EQ (r.pads (0).getPadEffectId (3), 29); // choice 15
    EXPECT_EQ (defaults.objectForKey ("DECK1_FX_PAD")["Fx4"].toString(), "V.BRAKE");
    EXPECT_EQ (defaults.objectForKey ("DECK1_FX_PAD")["FxVal4"].toString(), loc ("Beat1Slash2"));
    answer (1, 3, loc ("RFXBackSpin"), "32/1");
    EXPECT_EQ (r.pads (0).getPadEffectId (2), 31); // choice 16
    EXPECT_EQ (panel->FxLabel_[2]->getText(), loc ("RFXBackSpin"));

    // Pads 0 and 9, a title outside the catalogue, and deck 2's answer
    // change nothing of deck 1.
    const auto before = juce::JSON::toString (defaults.objectForKey ("DECK1_FX_PAD"));
    answer (1, 0, loc ("FXEcho"), loc ("Beat1Slash4"));
    answer (1, 9, loc ("FXEcho"), loc ("Beat1Slash4"));
    answer (1, 2, "NOT AN EFFECT", loc ("Beat1Slash4"));
    answer (2, 1, loc ("FXHPF"), loc ("Percent40"));
    EXPECT_EQ (juce::JSON::toString (defaults.objectForKey ("DECK1_FX_PAD")), before);
    EXPECT_EQ (panel->FxLabel_[1]->getText(), "SWEEP");
    EXPECT_EQ (r.screen->fxPadPanel (2)->FxLabel_[0]->getText(), loc ("FXHPF"));
    EXPECT_EQ (r.pads (1).getPadEffectId (0), 23); // choice 12

    // A restart: the settings read again from their file, a new panel.
    platform::UserDefaults::setStandardFile (r.settingsFile());
    auto again = std::make_shared<PerformanceFxPadView> (*r.screen);
    again->setFrame (panel->getFrame());
    again->createView (0);
    again->updatePadFx();
    EXPECT_EQ (again->FxLabel_[3]->getText(), "V.BRAKE");
    EXPECT_EQ (again->FxParametersLabel_[3]->getText(), loc ("Beat1Slash2"));
    EXPECT_EQ (again->FxLabel_[2]->getText(), loc ("RFXBackSpin"));
    EXPECT_EQ (again->FxParametersLabel_[2]->getText(), "32/1");
}

TEST (DeckScreenPadFxLive, TheChooserMarksThePadAndPostsTheChoice)
{
    EffectRig r ([] (platform::UserDefaults& stored) {
        stored.setObject (padRecord ({ { "Fx4", "V.BRAKE" }, { "FxVal4", loc ("Beat3Slash4") } }), "DECK2_FX_PAD");
    });
    auto& strip = r.record ("updateFxBtn");
    using Chooser = deck::PerformancePopupFxTableViewController;
    auto nav = Chooser::present (*r.screen, 4, 4, loc ("PerformPnlPadFX"));
    ASSERT_NE (nav, nullptr);
    r.window->layoutIfNeeded();
    auto* level0 = dynamic_cast<Chooser*> (nav->topViewController());
    ASSERT_NE (level0, nullptr);
    EXPECT_NE (level0->cancelButton, nullptr);
    auto* table = level0->tableView();
    ASSERT_NE (table, nullptr);
    // The pad's effect (V.BRAKE: the vinyl brake row) in blue.
    ASSERT_NE (table->cellForRow ({ 0, 0 }), nullptr);
    EXPECT_EQ (table->cellForRow ({ 0, 0 })->textLabel->getText(), loc ("RFXVinylBrake"));
    EXPECT_EQ (table->cellForRow ({ 0, 0 })->textLabel->getTextColour(), juce::Colour (0, 127, 255));
    EXPECT_EQ (table->cellForRow ({ 0, 1 })->textLabel->getTextColour(), juce::Colours::black);

    // Its parameters, the current one ticked; no Cancel at level 1.
    level0->tapRow ({ 0, 0 });
    r.window->layoutIfNeeded();
    ASSERT_EQ (nav->viewControllers().size(), 2u);
    auto* level1 = dynamic_cast<Chooser*> (nav->topViewController());
    ASSERT_NE (level1, nullptr);
    EXPECT_EQ (level1->cancelButton, nullptr);
    ASSERT_EQ (level1->ChangeFxArray_.size(), 6);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ (level1->tableView()->cellForRow ({ 0, row })->accessoryType == ui::TableViewCell::Accessory::checkmark,
                   level1->ChangeFxArray_[row] == loc ("Beat3Slash4"))
            << row;
    level1->tapRow ({ 0, 0 });
    ASSERT_EQ (strip.size(), 1u);
    EXPECT_EQ ((int) strip[0]["deck"], 2);
    EXPECT_EQ ((int) strip[0]["btn"], 4);
    EXPECT_EQ (strip[0]["title"].toString(), loc ("RFXVinylBrake"));
    EXPECT_EQ (strip[0]["value"].toString(), loc ("Beat1Slash2"));
    // Still shown for 0.1 s, then gone.
    ui::Clock::shared().advance (0.05);
    EXPECT_NE (r.screen->presentedViewController(), nullptr);
    ui::Clock::shared().advance (0.5);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);

    // Another effect than the pad's: no tick even where its list holds the
    // stored parameter; the pad panel's answer for tag 2.
    // Opened from deck 2's panel in edit mode (the change arrows shown).
    auto& panel2 = r.record ("updatePerformanceFxBtn2");
    auto& pads2 = *r.screen->fxPadPanel (2);
    pads2.btnEditDidPush();
    EXPECT_TRUE (pads2.FxChange_);
    EXPECT_DOUBLE_EQ (pads2.FxChangeBtn_[3]->getAlpha(), 1.0);
    pads2.FxChangeBtn_[3]->sendActions (ui::Control::touchDown);
    nav = std::dynamic_pointer_cast<ui::NavigationController> (r.screen->presentedViewController()->shared_from_this());
    ASSERT_NE (nav, nullptr);
    r.window->layoutIfNeeded();
    EXPECT_EQ (dynamic_cast<Chooser*> (nav->topViewController())->Tag_, 2);
    EXPECT_EQ (dynamic_cast<Chooser*> (nav->topViewController())->SelectFxBtn_, 4);
    dynamic_cast<Chooser*> (nav->topViewController())->tapRow ({ 1, 1 }); // FXEcho
    r.window->layoutIfNeeded();
    auto* echo = dynamic_cast<Chooser*> (nav->topViewController());
    ASSERT_TRUE (echo->ChangeFxArray_.contains (loc ("Beat3Slash4")));
    for (int row = 0; row < echo->ChangeFxArray_.size(); ++row)
        EXPECT_EQ (echo->tableView()->cellForRow ({ 0, row })->accessoryType, ui::TableViewCell::Accessory::none);
    echo->tapRow ({ 0, 2 });
    ASSERT_EQ (panel2.size(), 1u);
    EXPECT_EQ (panel2[0]["title"].toString(), loc ("FXEcho"));
    EXPECT_EQ (panel2[0]["value"].toString(), loc ("Beat1Slash2"));
    EXPECT_EQ (pads2.FxLabel_[3]->getText(), loc ("FXEcho"));
    ui::Clock::shared().advance (0.6);
    // Shown again: out of edit mode, the arrows transparent.
    pads2.updatePadFx();
    EXPECT_FALSE (pads2.FxChange_);
    EXPECT_DOUBLE_EQ (pads2.FxChangeBtn_[3]->getAlpha(), 0.0);

    // Cancel posts nothing.
    nav = Chooser::present (*r.screen, 1, 1, "PAD FX");
    auto& panel1 = r.record ("updatePerformanceFxBtn1");
    dynamic_cast<Chooser*> (nav->topViewController())->closePopup();
    ui::Clock::shared().advance (0.6);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);
    EXPECT_TRUE (panel1.empty());
    EXPECT_EQ (strip.size(), 1u);
}

TEST (DeckScreenPadFxLive, AHeldEchoPadRepeatsInWhatIsHeard)
{
    EffectRig r;
    // Ten 20 ms bursts of 1 kHz, one every 4 s, at 120 BPM.
    constexpr int rate = 44100;
    std::vector<float> track ((size_t) rate * 12, 0.0f);
    for (int start = 0; start < (int) track.size(); start += rate * 4)
        for (int i = 0; i < rate / 50; ++i)
            track[(size_t) (start + i)] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
    r.load (0, r.rig.writeTrack ("bursts.wav", track), 12000, 120.0);
    // Pad 1: echo, half a beat (250 ms at 120 BPM).
    juce::NamedValueSet info;
    info.set ("btn", 1);
    info.set ("title", loc ("FXEcho"));
    info.set ("value", loc ("Beat1Slash2"));
    platform::NotificationCenter::defaultCenter().post ("updatePerformanceFxBtn1", nullptr, info);
    auto* panel = r.screen->fxPadPanel (1);
    r.show (1, 5);

    std::vector<float> left;
    r.facade->getPlayer (0)->eventPlay();
    r.rig.renderMs (3700.0, &left);
    const auto pressedAt = left.size();
    const auto pad = EffectRig::centreOf (*panel->FxBtn_[0]);
    r.window->touchBegan (0, pad);
    for (int block = 0; block < 2000 * rate / 1000 / 256; ++block)
    {
        r.rig.render (1, &left);
        testkit::pumpMessages (0);
    }
    const auto releasedAt = left.size();
    r.window->touchEnded (0, pad);
    for (int block = 0; block < 2200 * rate / 1000 / 256; ++block)
    {
        r.rig.render (1, &left);
        testkit::pumpMessages (0);
    }

    // Onsets: 5 ms windows rising above a tenth of the dry burst's level.
    const int window = rate / 200;
    std::vector<double> rms;
    for (size_t at = 0; at + (size_t) window <= left.size(); at += (size_t) window)
    {
        double sum = 0.0;
        for (int i = 0; i < window; ++i)
            sum += (double) left[at + (size_t) i] * left[at + (size_t) i];
        rms.push_back (std::sqrt (sum / window));
    }
    const double dry = *std::max_element (rms.begin(), rms.begin() + (long) (pressedAt / (size_t) window));
    ASSERT_GT (dry, 0.02);
    std::vector<double> onsets; // ms
    for (size_t w = pressedAt / (size_t) window; w < releasedAt / (size_t) window; ++w)
        if (rms[w] > dry * 0.1 && rms[w - 1] <= dry * 0.1)
            onsets.push_back ((double) w * 5.0);
    ASSERT_GE (onsets.size(), 4u) << "no repeats while the pad was held";
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR (onsets[i] - onsets[i - 1], 250.0, 5.0) << i;
    // 1 s after the release, before the next dry burst at 8 s: silence.
    const size_t quietFrom = (releasedAt + (size_t) rate) / (size_t) window, quietTo = (size_t) (7.95 * rate) / (size_t) window;
    ASSERT_LT (quietFrom, quietTo);
    for (size_t w = quietFrom; w < quietTo && w < rms.size(); ++w)
        ASSERT_LT (rms[w], dry * 0.02) << "still sounding at " << w * 5 << " ms";
}

//==============================================================================
// The XY effect panel.

TEST (DeckScreenXyLive, ATouchMovesBothEffectsAndItsReleaseEndsThem)
{
    EffectRig r;
    auto* xy = r.screen->xyPanel (1);
    ASSERT_NE (xy, nullptr);
    ASSERT_NE (r.screen->xyPanel (2), nullptr);
    r.show (1, 4);
    auto& beat = *r.effecter().getBeatComp (0);
    auto& unit = beat.getUnit();
    auto& pad = *xy->PadView_;
    const auto at = [&] (double x, double y) { return pad.convertPointTo ({ x, y }, nullptr); };
    const double w = pad.width(), h = pad.height();
    // The stored echo, selected when the panel was built, ready.
    ASSERT_TRUE (r.until ([&] { return beat.getCommittedEffect (0) == djplay::MultiBFxComp::beatEffectOf (2); }));

    // The centre: (0, 0), step 2 (half a beat for the echo).
    r.window->touchBegan (0, at (w / 2.0, h / 2.0));
    EXPECT_FLOAT_EQ (r.screen->XyPadXval1_, 0.0f);
    EXPECT_FLOAT_EQ (r.screen->XyPadYval1_, 0.0f);
    EXPECT_TRUE (r.until ([&] { return beat.isFxOn (0); }));
    EXPECT_TRUE (r.until ([&] { return unit.getBeat (0) == vqxfrm::BeatFraction { 1, 2 }; }));
    const double halfBeatMs = unit.getBeatTimeMs (0);
    ASSERT_GT (halfBeatMs, 0.0);
    // The dot and its four halos, the dot on top.
    ASSERT_EQ (pad.subviews().size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (pad.subviews()[(size_t) i]->tag, PerformanceFxXyView::kHaloTags[i]);
    EXPECT_EQ (pad.subviews().back()->getCenter(), ui::Point (w / 2.0, h / 2.0));

    // Beyond each edge: the extreme value.
    struct Edge
    {
        double px, py;
        float x, y;
    };
    for (const auto& e : { Edge { -40.0, h / 2.0, -1.0f, 0.0f }, Edge { w + 40.0, h / 2.0, 1.0f, 0.0f }, Edge { w / 2.0, -40.0, 0.0f, 1.0f },
                           Edge { w / 2.0, h + 40.0, 0.0f, -1.0f } })
    {
        r.window->touchMoved (0, at (e.px, e.py));
        EXPECT_FLOAT_EQ (r.screen->XyPadXval1_, e.x) << e.px << ", " << e.py;
        EXPECT_NEAR (r.screen->XyPadYval1_, e.y, 1e-5) << e.px << ", " << e.py;
    }
    // The five steps: 1/8, 1/4, 1/2, 3/4, 1 beat for the echo.
    const double margin = 15.0 / 667.0 * r.screen->geometry().mainScreenWidth;
    const double cx = (xy->PadBackView_->width() - 2.0 * margin) / 2.0;
    struct Step
    {
        float x;
        vqxfrm::BeatFraction beat;
    };
    for (const auto& s : { Step { -0.65f, { 1, 8 } }, Step { -0.55f, { 1, 4 } }, Step { -0.25f, { 1, 4 } }, Step { -0.15f, { 1, 2 } },
                           Step { 0.15f, { 1, 2 } }, Step { 0.25f, { 3, 4 } }, Step { 0.55f, { 3, 4 } }, Step { 0.65f, { 1, 1 } } })
    {
        r.window->touchMoved (0, at (margin + cx + s.x * cx, h / 2.0));
        EXPECT_NEAR (r.screen->XyPadXval1_, s.x, 1e-3);
        // The echo's length, in proportion to the half beat of the centre.
        const double wanted = halfBeatMs * 2.0 * s.beat.numerator / s.beat.denominator;
        EXPECT_TRUE (r.until ([&] { return std::abs (unit.getBeatTimeMs (0) - wanted) < wanted * 0.02; })) << s.x << ": " << unit.getBeatTimeMs (0);
    }
    // The trail (13 dots so far): the newest ten, the oldest of them at
    // 0.1 of the newest's white (0.85), the newest whole; each dot opaque
    // as a view (its fill fades, so no layer is needed to draw it).
    ASSERT_EQ (r.screen->XyPadPointArray1_.size(), 10u);
    EXPECT_NEAR (r.screen->XyPadPointArray1_.front()->getBackgroundColour().getFloatAlpha(), 0.085, 0.005);
    EXPECT_NEAR (r.screen->XyPadPointArray1_.back()->getBackgroundColour().getFloatAlpha(), 0.85, 0.005);
    for (const auto& dot : r.screen->XyPadPointArray1_)
        EXPECT_DOUBLE_EQ (dot->getAlpha(), 1.0);

    // Lifted without hold: zeroed, off, the pad fades and is emptied.
    r.window->touchEnded (0, at (w / 2.0, h / 2.0));
    EXPECT_FLOAT_EQ (r.screen->XyPadXval1_, 0.0f);
    EXPECT_TRUE (r.screen->XyPadPointArray1_.empty());
    EXPECT_FALSE (beat.isFxOn (0));
    EXPECT_TRUE (pad.hasAnimations());
    ui::Clock::shared().advance (0.6);
    EXPECT_TRUE (pad.subviews().empty());
    EXPECT_DOUBLE_EQ (pad.getAlpha(), 1.0);

    // With hold: the effects, the dot and the two small halos stay.
    xy->btnHoldDidPush();
    EXPECT_TRUE (r.screen->XyPadHold1_);
    r.window->touchBegan (0, at (w * 0.9, h * 0.2));
    r.window->touchMoved (0, at (w * 0.8, h * 0.25));
    r.window->touchEnded (0, at (w * 0.8, h * 0.25));
    ui::Clock::shared().advance (0.3);
    EXPECT_TRUE (beat.isFxOn (0));
    EXPECT_GT (r.screen->XyPadXval1_, 0.3f);
    EXPECT_NE (pad.viewWithTag (-86), nullptr);
    EXPECT_NE (pad.viewWithTag (-85), nullptr);
    EXPECT_EQ (pad.viewWithTag (-88), nullptr);
    EXPECT_EQ (pad.viewWithTag (-87), nullptr);
    // Shown again on an empty pad (a rebuilt view): the held dot at the
    // kept x and y (15-point margins), with two translucent halos.
    const auto heldX = r.screen->XyPadXval1_, heldY = r.screen->XyPadYval1_;
    for (auto views = pad.subviews(); auto& view : views)
        view->removeFromSuperview();
    xy->pointDisplay();
    ASSERT_EQ (pad.subviews().size(), 3u);
    const ui::Point held ((heldX + 1.0) / 2.0 * (w - 30.0) + 15.0, (1.0 - heldY) / 2.0 * (h - 30.0) + 15.0);
    for (const auto& view : pad.subviews())
        EXPECT_LT (view->getCenter().getDistanceFrom (held), 1e-6);
    EXPECT_EQ (pad.subviews()[0]->tag, -88);
    EXPECT_EQ (pad.subviews()[1]->tag, -87);
    EXPECT_EQ (pad.subviews()[2]->tag, 0);
    // Closing every panel releases the hold.
    r.screen->closeVariousPanel();
    EXPECT_FALSE (r.screen->XyPadHold1_);
    EXPECT_FALSE (beat.isFxOn (0));
    ui::Clock::shared().advance (0.6);
    EXPECT_TRUE (pad.subviews().empty());

    // A touch the window cancels (an alert, a layout switch) releases.
    r.window->touchBegan (0, at (w / 2.0, h / 2.0));
    EXPECT_TRUE (beat.isFxOn (0));
    r.window->touchCancelled (0);
    EXPECT_FALSE (beat.isFxOn (0));
    EXPECT_FLOAT_EQ (r.screen->XyPadXval1_, 0.0f);
    ui::Clock::shared().advance (0.6);

    // A touch cancelled from outside releases at once, and the finger's
    // further moves never restart the effects.
    r.window->touchBegan (0, at (w / 2.0, h / 2.0));
    EXPECT_TRUE (beat.isFxOn (0));
    xy->isTouchCancel_ = true;
    xy->padTouchEnded (false);
    EXPECT_FALSE (beat.isFxOn (0));
    r.window->touchMoved (0, at (w / 3.0, h / 3.0));
    EXPECT_FALSE (beat.isFxOn (0));
    r.window->touchEnded (0, at (w / 3.0, h / 3.0));
}

TEST (DeckScreenXyLive, StoredChoicesAndChooserAnswers)
{
    EffectRig r ([] (platform::UserDefaults& stored) {
        stored.setInteger (9, "DECK1_XY_FX");
        stored.setInteger (3, "DECK1_XY_CFX");
        stored.setInteger (6, "DECK2_XY_FX");
    });
    auto& defaults = platform::UserDefaults::standard();
    auto* xy1 = r.screen->xyPanel (1);
    auto* xy2 = r.screen->xyPanel (2);
    // Position 9 names no entry: entry 0, stored back.
    EXPECT_EQ (xy1->SelectFx_, 0);
    EXPECT_EQ (defaults.integerForKey ("DECK1_XY_FX"), 0);
    EXPECT_EQ (xy1->SelectCfx_, 3);
    EXPECT_EQ (xy2->SelectFx_, 6);
    EXPECT_EQ (xy1->FxTitle_->getText(), loc ("FXEcho"));
    EXPECT_EQ (xy1->CfxTitle_->getText(), loc ("FXNoise"));
    EXPECT_TRUE (r.until ([&] { return r.effecter().getColourComp (0)->getCurrentEffect() == 3; }));
    EXPECT_EQ (r.screen->XyPadCfx1_, 3);

    using Chooser = deck::PerformancePopupFxXyTableViewController;
    // "FX" with the current one ticked, opened from deck 1's panel in
    // edit mode; a tap answers that panel.
    xy1->SelectFx_ = 3;
    xy1->btnEditDownDidPush();
    EXPECT_DOUBLE_EQ (xy1->FxBtn_->getAlpha(), 1.0);
    xy1->FxBtn_->sendActions (ui::Control::touchDown);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController> (r.screen->presentedViewController()->shared_from_this());
    ASSERT_NE (nav, nullptr);
    r.window->layoutIfNeeded();
    auto* chooser = dynamic_cast<Chooser*> (nav->topViewController());
    ASSERT_EQ (chooser->list().size(), 8);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ (chooser->tableView()->cellForRow ({ 0, row })->accessoryType == ui::TableViewCell::Accessory::checkmark, row == 3) << row;
    chooser->tapRow (7);
    EXPECT_EQ (xy1->SelectFx_, 7);
    EXPECT_EQ (xy1->FxTitle_->getText(), loc ("FXRoll"));
    EXPECT_EQ (defaults.integerForKey ("DECK1_XY_FX"), 7);
    EXPECT_EQ (r.screen->XyPadFx1_, 7);
    EXPECT_EQ (xy1->FxBtn_->getBackgroundColour(), juce::Colour (0, 224, 255));
    EXPECT_EQ (xy2->SelectFx_, 6);
    ui::Clock::shared().advance (0.6);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);

    // The first touch after a choice counts one usage event, the next none.
    xy1->pointDisplay(); // shown again: out of edit mode
    EXPECT_FALSE (xy1->Edit_);
    EXPECT_DOUBLE_EQ (xy1->FxBtn_->getAlpha(), 0.0);
    r.show (1, 4);
    const auto centre = EffectRig::centreOf (*xy1->PadView_);
    for (int touch = 0; touch < 2; ++touch)
    {
        r.window->touchBegan (0, centre);
        r.window->touchEnded (0, centre);
    }
    EXPECT_EQ (r.usage, juce::StringArray ("COMBO FX/ROLL/NOISE"));

    // A row outside the list is ignored.
    juce::NamedValueSet info;
    info.set ("title", "FX");
    info.set ("select", 8);
    platform::NotificationCenter::defaultCenter().post ("updatePerformanceXyFilter1", nullptr, info);
    EXPECT_EQ (xy1->SelectFx_, 7);

    // Deck 2's colour-effect button opens the colour list; its last row
    // goes to the colour-effect object, which applies and stores it.
    auto& cfx = r.record ("updateCfxBtn");
    ui::View button;
    button.tag = 2;
    r.screen->DeckCfxFunction_->btnChangeCfxDidPush (button);
    auto* shown = dynamic_cast<ui::NavigationController*> (r.screen->presentedViewController());
    ASSERT_NE (shown, nullptr);
    r.window->layoutIfNeeded();
    chooser = dynamic_cast<Chooser*> (shown->topViewController());
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->title, "CFX");
    ASSERT_EQ (chooser->list().size(), 5);
    chooser->tapRow (4);
    ASSERT_EQ (cfx.size(), 1u);
    EXPECT_EQ ((int) cfx[0]["title"], 4);
    EXPECT_EQ ((int) cfx[0]["deck"], 2);
    EXPECT_EQ (r.screen->XyPadCfx2_, 4);
    EXPECT_EQ (defaults.integerForKey ("DECK2_XY_CFX"), 4);
    EXPECT_TRUE (r.until ([&] { return r.effecter().getColourComp (1)->getCurrentEffect() == 4; }));
    ui::Clock::shared().advance (0.6);
    // The panel shows it the next time it is shown.
    xy2->pointDisplay();
    EXPECT_EQ (xy2->CfxTitle_->getText(), loc ("CFXPitch"));

    // Cancel posts nothing.
    auto& filter = r.record ("updatePerformanceXyFilter2");
    nav = Chooser::present (*r.screen, 2, false, 0);
    dynamic_cast<Chooser*> (nav->topViewController())->closePopup();
    ui::Clock::shared().advance (0.6);
    EXPECT_EQ (r.screen->presentedViewController(), nullptr);
    EXPECT_TRUE (filter.empty());
    EXPECT_EQ (cfx.size(), 1u);
}

TEST (DeckScreenXyLive, TheColourUnderAPointIsReadInsideThePicture)
{
    EffectRig r;
    auto* xy = r.screen->xyPanel (1);
    const juce::Colour beat (0, 112, 255), colour (168, 0, 255);
    for (const double scale : { 1.0, 2.0 })
    {
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, scale);
        xy->viewGradationBfx (beat, colour);
        const double w = xy->PadView_->width(), h = xy->PadView_->height();
        ASSERT_EQ (xy->XyColorImg_.getWidth(), (int) std::ceil (w * scale));
        // The edges and corners (and beyond) read the last pixels.
        for (const ui::Point p : { ui::Point (0.0, 0.0), ui::Point (w, 0.0), ui::Point (0.0, h), ui::Point (w, h), ui::Point (w + 3.0, h + 3.0),
                                   ui::Point (-2.0, -2.0), ui::Point (w / 2.0, h) })
        {
            const auto read = xy->xyPointGradationColor (p);
            EXPECT_EQ (read.getAlpha(), 255) << p.x << ", " << p.y;
            EXPECT_NEAR (read.getRed(), colour.getRed(), 12) << p.x << ", " << p.y << " at scale " << scale;
            EXPECT_NEAR (read.getBlue(), colour.getBlue(), 12) << p.x << ", " << p.y;
        }
        const auto middle = xy->xyPointGradationColor ({ w / 2.0, h / 2.0 });
        EXPECT_NEAR (middle.getRed(), beat.getRed(), 12);
        EXPECT_NEAR (middle.getGreen(), beat.getGreen(), 12);
    }
    ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
}

// The pictures the XY effect panel and the sampler panel ask for by name
// are all the application's own and draw: the general button in both
// states, the close icon, the chooser arrow and the pad's axes (also as
// the compact panel names them).
TEST (DeckScreenXyLive, EveryPictureThePanelsNameIsDrawn)
{
    EffectRig rig;
    for (const char* name : { "btn_general_pfm_1nrm", "btn_general_pfm_2slc", "icon_close", "icon_selectarrow_down10_bk", "img_comboarrow_h",
                              "img_comboarrow_v", "img_comboarrow_h.png", "img_comboarrow_v.png" })
        EXPECT_FALSE (ui::Image::named (name).isNull()) << name;
    for (int deckNumber : { 1, 2 })
    {
        auto* xy = rig.screen->xyPanel (deckNumber);
        ASSERT_NE (xy, nullptr);
        const std::pair<const char*, const ui::ImageView*> views[] = {
            { "horizontal axis", xy->BorderHorizontal_.get() }, { "vertical axis", xy->BorderVertical_.get() },
            { "beat arrow", xy->FxSelectArrow_.get() },         { "colour arrow", xy->CfxSelectArrow_.get() },
            { "close icon", xy->ComboFxCloseView_.get() },      { "hold", xy->HoldView_.get() },
            { "edit", xy->EditView_.get() },
        };
        for (const auto& [what, view] : views)
        {
            ASSERT_NE (view, nullptr) << what;
            EXPECT_FALSE (view->image->isNull()) << "deck " << deckNumber << " " << what;
        }
        auto* sampler = rig.screen->samplerPanel (deckNumber);
        ASSERT_NE (sampler, nullptr);
        EXPECT_FALSE (sampler->CloseView_->image->isNull()) << "deck " << deckNumber;
    }
}
