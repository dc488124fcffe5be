// A controller connected to or lost from the deck screen over the real
// bridge and engine (the offline output device): the connected-device type,
// the splash of the larger models and the layout switch that follows the
// last event, the usage counters and cautions; the compact centre strip;
// the panel buttons with a controller. Connection reports come through the
// bridge's callback from a thread of their own. Settings in a folder of the
// test's own, the clock manual; the screen is one per process, so every
// case has a process of its own.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Slicer/SlicerBehavior.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/DJSystemFunctionCallBack.h"
#include "Source/DJSystemFunction/UI/djplay_MultiBFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/DeckButton_PerfAndCtrl.h"
#include "Source/screens/deck/DeckCfxFunction.h"
#include "Source/screens/deck/DeckDJSystemNotifyChangeConnectedDevice.h"
#include "Source/screens/deck/DeckDJSystemUpdateGUI.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogbCommonView.h"
#include "Source/screens/deck/PerformanceFxXyView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PerformanceTikoView.h"
#include "Source/screens/deck/TransitionFxViewController.h"
#include "Source/screens/deck/XyPadDrawing.h"
#include "Source/screens/deck/layouts/JogTikocView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "Source/settings/PreferenceManager.h"

#include "screens/deck/DeckScreenLiveSupport.h"
#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <thread>

using deck::DeckDJSystemNotifyChangeConnectedDevice;
using deck::JogMainViewController;

namespace
{
constexpr double kSplash = 0.4 + 0.3 + 0.4 + 1.8 + 0.4;

// The deck screen on the real bridge and engine hearing its events, laid
// out, with the usage counters, the stored counters and the firmware side
// recorded.
struct ControllerRig
{
    ControllerRig() : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        decktest::showLiveScreen (facade, screen, window);
        facade->getCallBack().setDelegate (screen.get());
        screen->setCommandDelegate (&heard);
        window->layoutIfNeeded();
        deck::CautionAlert::cautionAlertSlot().alert = nullptr;
        screen->shellHooks.saveUsageEvent = [this] (const juce::String& category, const juce::String& action, const juce::String&, std::int64_t) {
            if (category == "Controller")
                events.add (category + "/" + action);
            return true;
        };
        screen->shellHooks.usageCounters = [this] (const juce::String& category) { return category == "Controller" ? stored : juce::var(); };
        screen->controllerHooks.firmwareUpdateRunning = [this] { return firmwareRunning; };
        screen->controllerHooks.firmwareCheck = [this] (int launchType, const juce::String& model) {
            firmwareChecks.add (juce::String (launchType) + " " + model);
        };
    }
    ~ControllerRig()
    {
        screen->setCommandDelegate (nullptr);
        deck::CautionAlert::cautionAlertSlot().alert = nullptr;
        facade->getCallBack().setDelegate (nullptr);
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        PreferenceManager::sharedManager().resetToDefaults();
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    // The report as the controller layer makes it, on a thread of its own;
    // nothing changes before the main thread takes it.
    void report (const juce::String& name, bool connected)
    {
        const auto typeBefore = screen->ConnectDeviceType_;
        const int before = heard.count;
        std::thread ([this, name, connected] { facade->getCallBack().notifyChangeConnectedDevice (name, connected); }).join();
        EXPECT_EQ (screen->ConnectDeviceType_, typeBefore) << "changed off the main thread";
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return heard.count > before; }));
    }
    // Hears each connection report after the screen has handled it.
    struct Heard : djplay::DJSystemFunctionDelegate
    {
        void notifyChangeConnectedDevice (const juce::String&, bool) override { ++count; }
        int count = 0;
    } heard;
    // Renders audio and delivers the engine's reports until `done`.
    bool until (const std::function<bool()>& done)
    {
        return testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return done();
        });
    }
    djplay::MultiBFxComp& beat (int deckIndex) { return *facade->getUiManager().getEffecter()->getBeatComp (deckIndex); }
    // Deck 1's compact panel open (a compact controller connected).
    deck::PerformanceTikoView& openTiko()
    {
        report ("BRENMAR KZT-Tiko3", true);
        tap (performanceButton (1));
        settle();
        return tiko (1);
    }
    void settle (double seconds = 0.3)
    {
        testkit::pumpMessages (10);
        ui::Clock::shared().advance (seconds);
    }
    void tap (ui::View& view)
    {
        const auto centre = view.convertPointTo (view.getBounds().getCentre(), nullptr);
        window->touchBegan (0, centre);
        window->touchEnded (0, centre);
    }
    // A point of deck 1's compact pad (its own points) in the window.
    ui::Point onPad (double x, double y) { return tiko (1).PadView_->convertPointTo ({ x, y }, nullptr); }
    // Deck 1's stored echo, selected when the panels were built, is ready.
    bool echoReady() { return until ([&] { return beat (0).getCommittedEffect (0) == djplay::MultiBFxComp::beatEffectOf (2); }); }
    ui::Button& performanceButton (int deckNumber) { return *(deckNumber == 1 ? screen->JogbCommonView1_ : screen->JogbCommonView2_)->PerformanceBtn_; }
    deck::PerformanceTikoView& tiko (int deckNumber) { return *screen->tikoPanel (deckNumber); }
    bool tikoShown (int deckNumber)
    {
        auto& panel = tiko (deckNumber);
        return panel.superview() != nullptr && panel.getAlpha() > 0.0;
    }
    void dismissCaution()
    {
        if (auto shown = std::exchange (deck::CautionAlert::cautionAlertSlot().alert, nullptr))
            shown->dismiss (false);
    }
    juce::String caution() const
    {
        const auto& alert = deck::CautionAlert::cautionAlertSlot().alert;
        return alert != nullptr ? alert->message : juce::String ("none");
    }

    // Which of the three layouts the screen shows.
    juce::String layout() const
    {
        const bool centre = ! screen->JogcView_->isHidden(), strip = ! screen->JogTikocView_->isHidden();
        const bool entry = ! screen->JogbCommonView1_->CfxSettingBtn_->isHidden();
        const bool controllerButton = ! screen->JogbCommonView1_->ControllerBtn_->isHidden();
        if (centre && ! strip && ! entry && ! controllerButton)
            return "standalone";
        if (! centre && strip && ! entry && controllerButton)
            return "compact";
        if (! centre && ! strip && entry)
            return "entry";
        return "mixed";
    }
    bool deviceIcon() const { return ! screen->JogHeaderView_->deviceIcon_->isHidden(); }

    enginetest::EngineRig rig;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    juce::StringArray events, firmwareChecks;
    juce::var stored;
    bool firmwareRunning = false;
};

juce::var counters (std::initializer_list<std::pair<const char*, int>> values)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    for (const auto& [key, value] : values)
        object->setProperty (key, value);
    return juce::var (object.get());
}
} // namespace

// Each model connects and is lost again, in the table's order, over one
// screen: the type, the splash, the layout, the device icon, the counters,
// the caution and the firmware check.
TEST (DeckScreenControllerLayout, EachModelConnectsAndIsLost)
{
    ControllerRig r;
    auto& screen = *r.screen;
    const double H = screen.geometry().screenSize.height;
    EXPECT_EQ (r.layout(), "standalone");
    const double standaloneHeight = screen.JogbView_->height();
    // The vertical layout: the slicers get four units with the layout.
    screen.DeckBtnDisplayMode->btnVerticalWaveDidPush();
    r.settle (1.0);
    EXPECT_DOUBLE_EQ (standaloneHeight, H * 218.0 / 375.0);

    struct Row
    {
        const char* name;
        int type;
        bool splash;
        const char* layout;
        const char* counter;
        const char* firmware;
        const char* cautionKey;
    };
    const Row rows[] = {
        { "BRENMAR KZT-Tiko3", 2, false, "compact", "KZT_Tiko3", "", "Caution_DisconnectKZTTiko" },
        { "KZT-Tiko4", 1, true, "compact", "KZT_Tiko4", "1 KZT-Tiko4", "Caution_DisconnectKZTTiko" },
        { "KZT-410", 3, true, "entry", "KZT_410", "1 KZT-410", "Caution_DisconnectKZT410" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        r.events.clear();
        r.firmwareChecks.clear();
        r.dismissCaution();
        r.report (row.name, true);
        EXPECT_EQ (screen.ConnectDeviceType_, row.type);
        EXPECT_TRUE (screen.TikoConnect_);
        EXPECT_EQ (screen.window != nullptr, row.splash);
        if (row.splash)
        {
            // The layout waits for the splash's end.
            EXPECT_EQ (r.layout(), "standalone");
            EXPECT_FALSE (r.deviceIcon());
            EXPECT_EQ (screen.window->superview(), r.window.get());
            ui::Clock::shared().advance (kSplash - 0.1);
            EXPECT_NE (screen.window, nullptr);
            EXPECT_EQ (r.layout(), "standalone");
            ui::Clock::shared().advance (0.2);
            EXPECT_EQ (screen.window, nullptr);
        }
        EXPECT_EQ (r.layout(), row.layout);
        EXPECT_TRUE (r.deviceIcon());
        EXPECT_EQ (r.firmwareChecks.joinIntoString (","), row.firmware);
        EXPECT_EQ (r.events.joinIntoString (","), juce::String ("Controller/") + row.counter + " Frequency");
        if (juce::String (row.layout) == "compact")
        {
            EXPECT_DOUBLE_EQ (screen.JogbView_->height(), H * 251.0 / 375.0);
            for (int deck = 0; deck < 2; ++deck)
            {
                // Read on this thread, which renders (the audio thread).
                auto* slicer = dynamic_cast<vqxfrm::SlicerBehavior*> (r.facade->getPlayer (deck)->getSlicer());
                ASSERT_NE (slicer, nullptr);
                EXPECT_TRUE (r.until ([&] { return slicer->getUnitNum() == 4; }));
            }
        }
        EXPECT_EQ (r.caution(), "none");

        r.events.clear();
        r.report (row.name, false);
        EXPECT_EQ (screen.ConnectDeviceType_, 0);
        EXPECT_FALSE (screen.TikoConnect_);
        EXPECT_EQ (screen.window, nullptr);
        EXPECT_EQ (r.layout(), "standalone");
        EXPECT_FALSE (r.deviceIcon());
        EXPECT_DOUBLE_EQ (screen.JogbView_->height(), standaloneHeight);
        EXPECT_EQ (r.events.joinIntoString (","), "Controller/No Controller Frequency");
        EXPECT_EQ (r.caution(), deck::CautionAlert::textOf (row.type == 3 ? 1028 : 1027).message);
        EXPECT_NE (r.caution(), "");
        r.settle();
    }
}

// Another name: type 4 while connected, 0 after, counted as unknown,
// nothing on screen changes and no caution follows.
TEST (DeckScreenControllerLayout, AnotherNameSetsTypeFourAndChangesNothingOnScreen)
{
    ControllerRig r;
    auto& screen = *r.screen;
    r.stored = counters ({ { "Unknown User", 0 } });
    r.report ("kzt-tiko4", true); // the case counts: another name
    EXPECT_EQ (screen.ConnectDeviceType_, 4);
    EXPECT_FALSE (screen.TikoConnect_);
    EXPECT_EQ (screen.window, nullptr);
    EXPECT_EQ (r.layout(), "standalone");
    EXPECT_FALSE (r.deviceIcon());
    EXPECT_EQ (r.events.joinIntoString (","), "Controller/Unknown User,Controller/Unknown Frequency");
    ui::Clock::shared().advance (kSplash + 0.5);
    EXPECT_EQ (r.layout(), "standalone");
    EXPECT_TRUE (r.firmwareChecks.isEmpty());

    r.events.clear();
    r.report ("kzt-tiko4", false);
    EXPECT_EQ (screen.ConnectDeviceType_, 0);
    EXPECT_EQ (r.layout(), "standalone");
    EXPECT_EQ (r.events.joinIntoString (","), "Controller/No Controller Frequency");
    EXPECT_EQ (r.caution(), "none");
}

// A model's "User" counter is counted first only when it is stored and
// reads 0.
TEST (DeckScreenControllerLayout, TheUserCounterIsCountedOnlyAtZero)
{
    ControllerRig r;
    struct Row
    {
        juce::var stored;
        const char* events;
    };
    const Row rows[] = {
        { counters ({ { "KZT_Tiko3 User", 0 } }), "Controller/KZT_Tiko3 User,Controller/KZT_Tiko3 Frequency" },
        { counters ({ { "KZT_Tiko3 User", 2 } }), "Controller/KZT_Tiko3 Frequency" },
        { counters ({ { "KZT_Tiko4 User", 0 } }), "Controller/KZT_Tiko3 Frequency" },
        { juce::var(), "Controller/KZT_Tiko3 Frequency" },
    };
    for (const auto& row : rows)
    {
        r.stored = row.stored;
        r.events.clear();
        r.report ("BRENMAR KZT-Tiko3", true);
        EXPECT_EQ (r.events.joinIntoString (","), row.events);
        r.report ("BRENMAR KZT-Tiko3", false);
    }
}

// The entry controller lost during a firmware update: no caution, the
// standalone layout all the same; lost while the screen handles the
// disconnect itself: no caution either.
TEST (DeckScreenControllerLayout, NoCautionDuringAFirmwareUpdate)
{
    ControllerRig r;
    for (int round = 0; round < 2; ++round)
    {
        r.report ("KZT-410", true);
        ui::Clock::shared().advance (kSplash + 0.1);
        ASSERT_EQ (r.layout(), "entry");
        r.firmwareRunning = round == 0;
        r.screen->isDisconnectOperation_ = round == 1;
        r.report ("KZT-410", false);
        EXPECT_EQ (r.caution(), "none");
        EXPECT_EQ (r.layout(), "standalone");
        EXPECT_EQ (r.screen->ConnectDeviceType_, 0);
        r.settle();
    }
}

// The layout follows the last event: a disconnect or another connect
// during the splash ends it at once and what it would have done never
// happens.
TEST (DeckScreenControllerLayout, TheLastEventWinsOverARunningSplash)
{
    ControllerRig r;
    auto& screen = *r.screen;
    r.report ("KZT-Tiko4", true);
    ui::Clock::shared().advance (0.5);
    ASSERT_NE (screen.window, nullptr);
    r.report ("KZT-Tiko4", false);
    EXPECT_EQ (screen.window, nullptr);
    EXPECT_EQ (r.layout(), "standalone");
    ui::Clock::shared().advance (kSplash + 1.0);
    EXPECT_EQ (r.layout(), "standalone");
    EXPECT_EQ (screen.ConnectDeviceType_, 0);
    EXPECT_FALSE (r.tikoShown (1));
    EXPECT_FALSE (r.tikoShown (2));
    EXPECT_TRUE (r.firmwareChecks.isEmpty());

    // A second model during the first one's splash: its own splash, then
    // its layout and its check only.
    r.report ("KZT-Tiko4", true);
    ui::Clock::shared().advance (1.0);
    r.report ("KZT-410", true);
    ASSERT_NE (screen.window, nullptr);
    ui::Clock::shared().advance (kSplash - 0.5);
    EXPECT_EQ (r.layout(), "standalone");
    ui::Clock::shared().advance (0.7);
    EXPECT_EQ (r.layout(), "entry");
    EXPECT_EQ (screen.ConnectDeviceType_, 3);
    EXPECT_EQ (r.firmwareChecks.joinIntoString (","), "1 KZT-410");
}

// The compact strip: at its place while a compact controller is connected,
// its transition pair where the centre panel has it; arming on either
// panel shows on both and reaches the engine; a new effect retitles both.
TEST (DeckScreenControllerLayout, TheCompactStripSharesTheTransitionButtons)
{
    ControllerRig r;
    auto& screen = *r.screen;
    auto& strip = *screen.JogTikocView_;
    auto& centre = dynamic_cast<deck::JogcView&> (*screen.JogcView_);
    auto* transition = r.facade->getUiManager().getTransition();
    ASSERT_NE (transition, nullptr);
    r.report ("BRENMAR KZT-Tiko3", true);
    ASSERT_EQ (r.layout(), "compact");
    const ui::Size base { 667.0, 375.0 };
    EXPECT_EQ (strip.getFrame(), shell::SizeCompatibility::RectMake_SafeArea (0.0f, 338.0f, 667.0f, 37.0f, base));
    EXPECT_EQ (strip.TransitionBtn_->getFrame(), shell::SizeCompatibility::RectMake_XY (257.0f, 0.0f, 109.0f, 32.0f, { 667.0, 37.0 }, true, true));
    EXPECT_EQ (strip.TransitionEditBtn_->getFrame(), shell::SizeCompatibility::RectMake_XY (372.0f, 0.0f, 38.0f, 32.0f, { 667.0, 37.0 }, true, true));
    EXPECT_EQ (strip.TransitionBtn_->currentTitle(), centre.TransitionBtn_->currentTitle());

    r.tap (*strip.TransitionBtn_);
    EXPECT_TRUE (strip.TransitionBtn_->isSelected());
    EXPECT_TRUE (centre.TransitionBtn_->isSelected());
    EXPECT_TRUE (transition->isOn());

    r.report ("BRENMAR KZT-Tiko3", false);
    ASSERT_EQ (r.layout(), "standalone");
    r.dismissCaution();
    r.tap (*centre.TransitionBtn_);
    EXPECT_FALSE (centre.TransitionBtn_->isSelected());
    EXPECT_FALSE (strip.TransitionBtn_->isSelected());
    EXPECT_FALSE (transition->isOn());

    const auto& names = deck::TransitionFxViewController::names();
    deck::TransitionFxViewController::chgEffect (screen, 2);
    EXPECT_EQ (strip.TransitionBtn_->currentTitle(), names[2]);
    EXPECT_EQ (centre.TransitionBtn_->currentTitle(), names[2]);
}

// A compact controller connected: each deck's performance button fades the
// deck's compact panel in (0.2 s) at its place and out again, one deck's at
// a time; a layout switch while one fades in leaves none shown.
TEST (DeckScreenControllerLayout, PerformanceButtonsOpenOneCompactPanelAtATime)
{
    ControllerRig r;
    auto& screen = *r.screen;
    r.report ("BRENMAR KZT-Tiko3", true);
    const auto place = shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, 482.0f, 246.0f, { 667.0, 375.0 });

    r.tap (r.performanceButton (1));
    EXPECT_TRUE (screen.PerformanceViewDisp1_);
    EXPECT_EQ (r.tiko (1).superview(), screen.getView());
    EXPECT_EQ (r.tiko (1).getFrame(), place);
    r.settle();
    EXPECT_DOUBLE_EQ (r.tiko (1).getAlpha(), 1.0);
    EXPECT_EQ (screen.performanceHeader (1)->superview(), nullptr);

    r.tap (r.performanceButton (2));
    EXPECT_FALSE (screen.PerformanceViewDisp1_);
    EXPECT_TRUE (screen.PerformanceViewDisp2_);
    r.settle();
    EXPECT_FALSE (r.tikoShown (1));
    EXPECT_EQ (r.tiko (1).superview(), nullptr);
    EXPECT_TRUE (r.tikoShown (2));
    EXPECT_EQ (r.tiko (2).getFrame(), place);

    r.tap (r.performanceButton (2));
    r.settle();
    EXPECT_FALSE (screen.PerformanceViewDisp2_);
    EXPECT_FALSE (r.tikoShown (2));

    // Lost while deck 1's panel fades in.
    r.tap (r.performanceButton (1));
    ui::Clock::shared().advance (0.1);
    r.report ("BRENMAR KZT-Tiko3", false);
    r.settle();
    EXPECT_FALSE (screen.PerformanceViewDisp1_);
    EXPECT_FALSE (screen.PerformanceViewDisp2_);
    EXPECT_FALSE (r.tikoShown (1));
    EXPECT_FALSE (r.tikoShown (2));
    EXPECT_EQ (screen.performanceHeader (1)->superview(), nullptr);
}

// The controller button fades its deck's two controller-mode panels in,
// closing an open compact panel first, and out again; closing a closed one
// changes nothing.
TEST (DeckScreenControllerLayout, TheControllerButtonOpensTheControllerPanels)
{
    ControllerRig r;
    auto& screen = *r.screen;
    for (auto* holder : { &screen.JogWbView1_, &screen.JogWcView1_, &screen.JogWbView2_, &screen.JogWcView2_ })
    {
        *holder = std::make_shared<ui::View> (ui::Rect (100.0, 100.0, 200.0, 100.0));
        (*holder)->setHidden (true);
        screen.getView()->addSubview (*holder);
    }
    r.report ("BRENMAR KZT-Tiko3", true);
    auto& controller = *screen.JogbCommonView1_->ControllerBtn_;
    ASSERT_FALSE (controller.isHidden());

    r.tap (r.performanceButton (1));
    r.settle();
    ASSERT_TRUE (r.tikoShown (1));
    r.tap (controller);
    EXPECT_FALSE (screen.PerformanceViewDisp1_);
    EXPECT_FALSE (screen.JogWbView1_->isHidden());
    EXPECT_FALSE (screen.JogWcView1_->isHidden());
    EXPECT_FALSE (controller.userInteractionEnabled);
    r.settle();
    EXPECT_TRUE (controller.userInteractionEnabled);
    EXPECT_FALSE (r.tikoShown (1));
    EXPECT_DOUBLE_EQ (screen.JogWbView1_->getAlpha(), 1.0);
    EXPECT_TRUE (screen.JogWbView2_->isHidden());

    // The other deck's performance button closes them again.
    r.tap (r.performanceButton (2));
    EXPECT_TRUE (screen.JogWbView1_->isHidden());
    EXPECT_TRUE (screen.JogWcView1_->isHidden());
    r.settle();
    EXPECT_TRUE (r.tikoShown (2));

    r.tap (controller);
    r.settle();
    EXPECT_FALSE (r.tikoShown (2));
    EXPECT_FALSE (screen.JogWbView1_->isHidden());
    r.tap (controller);
    r.settle();
    EXPECT_TRUE (screen.JogWbView1_->isHidden());
    EXPECT_TRUE (screen.JogWcView1_->isHidden());
    screen.DeckBtnPerfAndCtrl->closeTikoControllerView (2);
    EXPECT_TRUE (screen.JogWbView2_->isHidden());

    // Standalone again: the controller-mode panels and the button hidden.
    r.report ("BRENMAR KZT-Tiko3", false);
    EXPECT_TRUE (controller.isHidden());
}

// The entry controller connected, both decks showing regular headers (as
// its pad-mode panel opens them): deck 2's performance button closes both
// headers, then opens deck 2's compact panel, 213 high; the button keeps
// its tag; a second press closes the panel.
TEST (DeckScreenControllerLayout, WithTheEntryControllerRegularHeadersGiveWayFirst)
{
    ControllerRig r;
    auto& screen = *r.screen;
    r.report ("KZT-410", true);
    ui::Clock::shared().advance (kSplash + 0.1);
    ASSERT_EQ (r.layout(), "entry");
    screen.TikoConnect_ = false;
    screen.DeckBtnPerfAndCtrl->displayPerformanceView (true);
    screen.DeckBtnPerfAndCtrl->displayPerformanceView (false);
    screen.TikoConnect_ = true;
    r.settle();
    ASSERT_EQ (screen.performanceHeader (1)->superview(), screen.getView());
    ASSERT_EQ (screen.performanceHeader (2)->superview(), screen.getView());

    auto& button = r.performanceButton (2);
    r.tap (button);
    EXPECT_EQ (button.tag, 3);
    EXPECT_TRUE (screen.TikoConnect_);
    EXPECT_FALSE (screen.PerformanceViewDisp1_);
    EXPECT_TRUE (screen.PerformanceViewDisp2_);
    r.settle();
    EXPECT_EQ (screen.performanceHeader (1)->superview(), nullptr);
    EXPECT_EQ (screen.performanceHeader (2)->superview(), nullptr);
    EXPECT_TRUE (r.tikoShown (2));
    EXPECT_FALSE (r.tikoShown (1));
    EXPECT_EQ (r.tiko (2).getFrame(), shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, 482.0f, 213.0f, { 667.0, 375.0 }));

    r.tap (button);
    r.settle();
    EXPECT_FALSE (r.tikoShown (2));
    EXPECT_FALSE (screen.PerformanceViewDisp2_);
    EXPECT_EQ (button.tag, 3);
}

// The entry controller's compact panel: 213 high, the pad 194, the bars 112
// and the sliders 132; only the trim shows, whatever the deck's flag says.
// With a compact controller the change button alternates the slider
// between sampler volume and trim and stores the choice, which a panel
// built anew (a relaunch) takes up; a stored flag of another kind is the
// trim.
TEST (DeckScreenControllerLayout, TheCompactPanelsSliderAndItsChangeButton)
{
    ControllerRig r;
    auto& screen = *r.screen;
    r.report ("KZT-410", true);
    ui::Clock::shared().advance (kSplash + 0.1);
    auto& panel = r.tiko (1);
    const ui::Size entryBase { 482.0, 213.0 };
    const auto onPanel = [&] (float x, float y, float w, float h) { return shell::SizeCompatibility::RectMake_XY (x, y, w, h, entryBase, true, true); };
    EXPECT_EQ (panel.getFrame(), shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, 482.0f, 213.0f, { 667.0, 375.0 }));
    EXPECT_EQ (panel.PadBackView_->getFrame(), onPanel (87.5f, 9.0f, 385.0f, 194.0f));
    EXPECT_EQ (panel.TrimSliderView_->getFrame(), onPanel (44.0f, 78.0f, 3.0f, 112.0f));
    EXPECT_FALSE (screen.TikoMixerTrimOn1_);
    EXPECT_TRUE (panel.ChangeBtn_->isHidden());
    EXPECT_FALSE (panel.TrimVolumeSlider_->isHidden());
    EXPECT_TRUE (panel.VolumeSlider_->isHidden());
    r.report ("KZT-410", false);
    r.dismissCaution();
    r.settle();

    auto& opened = r.openTiko();
    EXPECT_EQ (opened.PadBackView_->getFrame(), shell::SizeCompatibility::RectMake_XY (87.5f, 9.0f, 385.0f, 227.0f, { 482.0, 246.0 }, true, true));
    EXPECT_FALSE (opened.ChangeBtn_->isHidden());
    auto& defaults = platform::UserDefaults::standard();
    for (bool trim : { true, false, true })
    {
        r.tap (*opened.ChangeBtn_);
        EXPECT_EQ (opened.TrimVolumeSlider_->isHidden(), ! trim);
        EXPECT_EQ (opened.VolumeSlider_->isHidden(), trim);
        EXPECT_EQ (screen.TikoMixerTrimOn1_, trim);
        EXPECT_EQ (defaults.objectForKey ("DECK1_TIKO_PRFM_TRIM"), juce::var (trim));
    }

    struct Row
    {
        juce::var stored;
        bool trim;
    };
    for (const auto& row : { Row { true, true }, Row { false, false }, Row { juce::var(), false }, Row { "x", true }, Row { 0, true } })
    {
        defaults.setObject (row.stored, "DECK1_TIKO_PRFM_TRIM");
        auto relaunched = std::make_shared<deck::PerformanceTikoView> (screen);
        relaunched->tag = 1;
        relaunched->setFrame (opened.getFrame());
        relaunched->createView();
        relaunched->reSizeView (false); // as before it opens
        EXPECT_EQ (screen.TikoMixerTrimOn1_, row.trim) << row.stored.toString();
        EXPECT_EQ (relaunched->TrimVolumeSlider_->isHidden(), ! row.trim);
        EXPECT_EQ (relaunched->VolumeSlider_->isHidden(), row.trim);
    }
}

// The compact panel's pad: the centre is (0, 0), beyond a margin the
// extreme value; each move replaces the four halos (120, 96, 72, 48 design
// points at 0.2); lifting releases; with hold the dot, its two smaller
// halos and both effects stay. A touch begun outside the pad releases
// nothing.
TEST (DeckScreenControllerLayout, TheCompactPadPlaysAndHolds)
{
    ControllerRig r;
    auto& screen = *r.screen;
    auto& panel = r.openTiko();
    auto& pad = *panel.PadView_;
    auto& beat = r.beat (0);
    const auto at = [&] (double x, double y) { return r.onPad (x, y); };
    const double w = pad.width(), h = pad.height();
    ASSERT_TRUE (r.echoReady());

    r.window->touchBegan (0, at (w / 2.0, h / 2.0));
    EXPECT_TRUE (panel.isTouch_);
    EXPECT_FLOAT_EQ (screen.XyPadXval1_, 0.0f);
    EXPECT_FLOAT_EQ (screen.XyPadYval1_, 0.0f);
    EXPECT_TRUE (r.until ([&] { return beat.isFxOn (0); }));
    struct Edge
    {
        double px, py;
        float x, y;
    };
    for (const auto& e : { Edge { -40.0, h / 2.0, -1.0f, 0.0f }, Edge { w + 40.0, h / 2.0, 1.0f, 0.0f }, Edge { w / 2.0, -40.0, 0.0f, 1.0f },
                           Edge { w / 2.0, h + 40.0, 0.0f, -1.0f }, Edge { w * 0.7, h * 0.3, 0.0f, 0.0f } })
    {
        r.window->touchMoved (0, at (e.px, e.py));
        if (e.x != 0.0f || e.y != 0.0f)
        {
            EXPECT_FLOAT_EQ (screen.XyPadXval1_, e.x) << e.px << ", " << e.py;
            EXPECT_NEAR (screen.XyPadYval1_, e.y, 1e-5) << e.px << ", " << e.py;
        }
        // Four halos, once each, largest first, around the newest dot.
        const auto& dot = *screen.XyPadPointArray1_.back();
        const double sizes[4] = { 120.0, 96.0, 72.0, 48.0 };
        for (int i = 0; i < 4; ++i)
        {
            int found = 0;
            for (const auto& view : pad.subviews())
                found += view->tag == deck::XyPadDrawing::kHaloTags[i] ? 1 : 0;
            ASSERT_EQ (found, 1);
            auto* halo = pad.viewWithTag (deck::XyPadDrawing::kHaloTags[i]);
            EXPECT_DOUBLE_EQ (halo->width(), shell::SizeCompatibility::RectMake (0.0, 0.0, sizes[i], sizes[i]).getWidth());
            EXPECT_EQ (halo->getCenter(), dot.getCenter());
            EXPECT_NEAR (halo->getBackgroundColour().getFloatAlpha(), 0.2f, 0.01f);
        }
        EXPECT_EQ (pad.subviews().back().get(), &dot);
    }
    r.window->touchEnded (0, at (w * 0.7, h * 0.3));
    EXPECT_FALSE (panel.isTouch_);
    EXPECT_FLOAT_EQ (screen.XyPadXval1_, 0.0f);
    EXPECT_FALSE (beat.isFxOn (0));
    ui::Clock::shared().advance (0.6);
    EXPECT_TRUE (pad.subviews().empty());

    // Hold: released, both values and the effect stay with the dot and
    // its two smaller halos.
    panel.btnHoldDidPush();
    EXPECT_TRUE (screen.XyPadHold1_);
    r.window->touchBegan (0, at (w * 0.8, h * 0.2));
    r.window->touchMoved (0, at (w * 0.75, h * 0.25));
    r.window->touchEnded (0, at (w * 0.75, h * 0.25));
    ui::Clock::shared().advance (0.3);
    EXPECT_TRUE (beat.isFxOn (0));
    EXPECT_GT (screen.XyPadXval1_, 0.3f);
    EXPECT_GT (screen.XyPadYval1_, 0.3f);
    EXPECT_NE (pad.viewWithTag (-86), nullptr);
    EXPECT_NE (pad.viewWithTag (-85), nullptr);
    EXPECT_EQ (pad.viewWithTag (-88), nullptr);
    EXPECT_EQ (pad.viewWithTag (-87), nullptr);
    panel.btnHoldDidPush();
    EXPECT_FALSE (screen.XyPadHold1_);
    EXPECT_FALSE (beat.isFxOn (0));
    ui::Clock::shared().advance (0.6);

    // The effect playing from elsewhere: a touch begun on the panel beside
    // the pad, moved over it and lifted, releases nothing.
    r.facade->getUiManager().getEffecter()->setXyParameter (0, 0.5f, 0.5f);
    ASSERT_TRUE (r.until ([&] { return beat.isFxOn (0); }));
    const auto beside = panel.convertPointTo ({ 3.0, panel.height() - 3.0 }, nullptr);
    auto* hit = r.window->hitTest (beside);
    ASSERT_TRUE (hit == &panel || (hit != nullptr && hit->isDescendantOf (&panel))) << (hit != nullptr ? hit->typeName() : "none");
    r.window->touchBegan (1, beside);
    r.window->touchMoved (1, at (w / 2.0, h / 2.0));
    r.window->touchEnded (1, at (w / 2.0, h / 2.0));
    EXPECT_FALSE (panel.isTouch_);
    EXPECT_TRUE (pad.subviews().empty());
    EXPECT_TRUE (r.until ([&] { return beat.isFxOn (0); }));
}

// The compact pad follows deck 1's colour-effect knob up and down: +1 puts
// every view of the pad 0.04 of the screen's height below its top, -1 as
// far above its bottom, 0 at its middle, each keeping its x; the halos take
// the pad's colour there at 0.2. Deck 2's knob leaves deck 1's pad alone,
// and a finger on the pad wins over the knob.
TEST (DeckScreenControllerLayout, TheCompactPadFollowsTheColourEffectKnob)
{
    ControllerRig r;
    auto& screen = *r.screen;
    auto& panel = r.openTiko();
    auto& pad = *panel.PadView_;
    const auto at = [&] (double x, double y) { return pad.convertPointTo ({ x, y }, nullptr); };
    const double w = pad.width(), h = pad.height();
    // A held dot with its two smaller halos.
    panel.btnHoldDidPush();
    r.window->touchBegan (0, at (w * 0.8, h * 0.2));
    r.window->touchEnded (0, at (w * 0.8, h * 0.2));
    ui::Clock::shared().advance (0.3);
    ASSERT_GE (pad.subviews().size(), 3u);
    const auto centres = [&] {
        std::vector<ui::Point> points;
        for (const auto& view : pad.subviews())
            points.push_back (view->getCenter());
        return points;
    };
    const auto before = centres();
    const double margin = 0.04 * screen.geometry().mainScreenHeight;
    ASSERT_GT (margin, 0.0);
    struct Case
    {
        float knob;
        double y;
    };
    for (const auto& c : { Case { 1.0f, margin }, Case { -1.0f, h - margin }, Case { 0.0f, h / 2.0 }, Case { 0.5f, margin + 0.25 * (h - 2.0 * margin) } })
    {
        screen.updateSliderPos (deck::DeckDJSystemUpdateGUI::kColourFxDeck1, c.knob);
        for (std::size_t i = 0; i < pad.subviews().size(); ++i)
        {
            const auto& view = *pad.subviews()[i];
            EXPECT_NEAR (view.getCenter().y, c.y, 1e-6) << c.knob;
            EXPECT_DOUBLE_EQ (view.getCenter().x, before[i].x) << c.knob;
            if (view.tag != 0)
            {
                EXPECT_EQ (view.getBackgroundColour(), panel.xyPointGradationColor (view.getCenter()).withAlpha (0.2f)) << c.knob;
            }
        }
    }
    const auto followed = centres();
    screen.updateSliderPos (deck::DeckDJSystemUpdateGUI::kColourFxDeck2, -1.0f);
    EXPECT_EQ (centres(), followed);
    r.window->touchBegan (0, at (w * 0.3, h * 0.6));
    ASSERT_TRUE (panel.isTouch_);
    const auto touched = centres();
    screen.updateSliderPos (deck::DeckDJSystemUpdateGUI::kColourFxDeck1, -1.0f);
    EXPECT_EQ (centres(), touched);
    r.window->touchEnded (0, at (w * 0.3, h * 0.6));
    panel.btnHoldDidPush();
}

// The pad's effect choices: a stored position outside the catalogue is
// entry 0, stored back; a colour choice from the chooser is selected,
// stored, ends the hold and is posted as "updateCfxBtn" with the deck; a
// beat choice posts nothing.
TEST (DeckScreenControllerLayout, TheCompactPadsEffectChoices)
{
    ControllerRig r;
    auto& screen = *r.screen;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger (42, "DECK2_XY_FX");
    defaults.setInteger (-3, "DECK2_XY_CFX");
    auto panel = std::make_shared<deck::PerformanceTikoView> (screen);
    panel->tag = 2;
    panel->setFrame (r.tiko (2).getFrame());
    panel->createView();
    EXPECT_EQ (panel->SelectFx_, 0);
    EXPECT_EQ (panel->SelectCfx_, 0);
    EXPECT_EQ (defaults.integerForKey ("DECK2_XY_FX"), 0);
    EXPECT_EQ (defaults.integerForKey ("DECK2_XY_CFX"), 0);

    auto& tiko = r.tiko (1);
    std::vector<juce::String> posted;
    platform::NotificationCenter::defaultCenter().addObserver (&posted, "updateCfxBtn", nullptr, [&posted] (const platform::Notification& n) {
        posted.push_back (n.userInfo["title"].toString() + " " + n.userInfo["deck"].toString());
    });
    const auto choose = [] (int deckNumber, const char* title, int select) {
        juce::NamedValueSet info;
        info.set ("title", title);
        info.set ("select", select);
        platform::NotificationCenter::defaultCenter().post ("updatePerformanceXyFilter" + juce::String (deckNumber), nullptr, info);
    };
    tiko.btnHoldDidPush();
    choose (1, "CFX", 3);
    EXPECT_EQ (tiko.CfxTitle_->getText(), tiko.CfxTitleArray_[3]);
    EXPECT_EQ (screen.XyPadCfx1_, 3);
    EXPECT_EQ (defaults.integerForKey ("DECK1_XY_CFX"), 3);
    EXPECT_FALSE (screen.XyPadHold1_);
    EXPECT_TRUE (r.until ([&] { return r.facade->getUiManager().getEffecter()->getColourComp (0)->getCurrentEffect() == 3; }));
    choose (1, "FX", 5);
    EXPECT_EQ (tiko.FxTitle_->getText(), tiko.FxTitleArray_[5]);
    EXPECT_EQ (screen.XyPadFx1_, 5);
    EXPECT_EQ (defaults.integerForKey ("DECK1_XY_FX"), 5);
    choose (1, "FX", 8); // no such row
    EXPECT_EQ (screen.XyPadFx1_, 5);
    // Chosen elsewhere (the deck's colour-effect button): shown at once.
    screen.DeckCfxFunction_->chgCfxFromOther (1, 1);
    EXPECT_EQ (tiko.CfxTitle_->getText(), tiko.CfxTitleArray_[1]);
    platform::NotificationCenter::defaultCenter().removeObserver (&posted);
    ASSERT_GE (posted.size(), 1u);
    EXPECT_EQ (posted.front(), "3 1");
    for (const auto& p : posted)
        EXPECT_EQ (p, "3 1");
}

// The deck's colour effect changed, from the chooser's answer or from
// another screen, ends the hold on the deck's compact pad: the beat effect
// stops and the held values and dots go; the other deck's change leaves the
// hold alone.
TEST (DeckScreenControllerLayout, AColourEffectChangeEndsTheDecksHeldPad)
{
    ControllerRig r;
    auto& screen = *r.screen;
    auto& panel = r.openTiko();
    auto& pad = *panel.PadView_;
    auto& beat = r.beat (0);
    ASSERT_TRUE (r.echoReady());
    struct Case
    {
        const char* how;
        int deck;
        bool released;
    };
    for (const auto& c : { Case { "chooser", 2, false }, Case { "chooser", 1, true }, Case { "other screen", 2, false }, Case { "other screen", 1, true } })
    {
        SCOPED_TRACE (juce::String (c.how) + " deck " + juce::String (c.deck));
        if (! screen.XyPadHold1_)
        {
            panel.btnHoldDidPush();
            r.window->touchBegan (0, r.onPad (pad.width() * 0.8, pad.height() * 0.2));
            r.window->touchEnded (0, r.onPad (pad.width() * 0.8, pad.height() * 0.2));
            r.settle();
        }
        ASSERT_TRUE (screen.XyPadHold1_);
        ASSERT_TRUE (r.until ([&] { return beat.isFxOn (0); }));
        const int effect = c.deck == 1 ? (screen.XyPadCfx1_ + 1) % 5 : (screen.XyPadCfx2_ + 1) % 5;
        if (juce::String (c.how) == "chooser")
        {
            juce::NamedValueSet info;
            info.set ("title", effect);
            info.set ("deck", c.deck);
            platform::NotificationCenter::defaultCenter().post ("updateCfxBtn", nullptr, info);
        }
        else
            screen.DeckCfxFunction_->chgCfxFromOther (effect, c.deck);
        EXPECT_EQ (c.deck == 1 ? screen.XyPadCfx1_ : screen.XyPadCfx2_, effect);
        EXPECT_EQ (screen.XyPadHold1_, ! c.released);
        EXPECT_EQ (panel.Hold_, ! c.released);
        r.settle (0.6);
        if (c.released)
        {
            EXPECT_TRUE (r.until ([&] { return ! beat.isFxOn (0); }));
        }
        else
        {
            EXPECT_TRUE (r.until ([] { return true; }));
            EXPECT_TRUE (beat.isFxOn (0));
        }
        EXPECT_EQ (screen.XyPadXval1_ == 0.0f, c.released);
        EXPECT_EQ (pad.subviews().empty(), c.released);
        if (c.deck == 1)
        {
            EXPECT_EQ (panel.CfxTitle_->getText(), panel.CfxTitleArray_[effect]);
        }
    }
}

// A compact controller plugged in during a lesson is asked about first:
// "No" leaves the screen as it was (standalone, nothing counted, the lesson
// on); "Yes" ends the lesson and lays the compact screen out. With the
// entry controller connected, a compact one is only told about ("OK"), and
// the lesson ends before its layout follows.
TEST (DeckScreenControllerLayout, ACompactControllerDuringALessonIsAskedAboutFirst)
{
    ControllerRig r;
    auto& screen = *r.screen;
    r.settle (1.0);
    struct Case
    {
        const char* name;
        bool entryBefore;
        const char* button;
        const char* layout;
        int type;
        bool lessonStays;
    };
    const Case cases[] = {
        { "BRENMAR KZT-Tiko3", false, "No", "standalone", 0, true },
        { "BRENMAR KZT-Tiko3", false, "Yes", "compact", 2, false },
        { "KZT-Tiko4", true, "OK", "compact", 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + c.button);
        if (c.entryBefore)
        {
            r.report ("KZT-410", true);
            ui::Clock::shared().advance (kSplash + 0.1);
            ASSERT_EQ (r.layout(), "entry");
        }
        const auto layoutBefore = r.layout();
        const int typeBefore = screen.ConnectDeviceType_;
        auto lesson = tutorial::TutorialView::open (screen);
        lesson->selectMenuNum = 4;
        r.events.clear();
        r.report (c.name, true);
        auto* alert = dynamic_cast<ui::AlertController*> (screen.presentedViewController());
        ASSERT_NE (alert, nullptr);
        const auto expected = c.entryBefore ? platform::LocalizedString::get ("Tutorial_04Alert01").replace ("%@", c.name)
                                            : platform::LocalizedString::get ("Tutorial_05Alert01")
                                                  .replace ("%@", DeckDJSystemNotifyChangeConnectedDevice::getCautionDeviceName (c.name));
        EXPECT_EQ (alert->message, expected);
        // Nothing is applied before the answer.
        EXPECT_EQ (screen.ConnectDeviceType_, typeBefore);
        EXPECT_EQ (r.layout(), layoutBefore);
        EXPECT_TRUE (r.events.isEmpty());
        ASSERT_NE (alert->buttonFor (platform::LocalizedString::get (juce::String ("CommonButtun") + c.button)), nullptr);
        alert->buttonFor (platform::LocalizedString::get (juce::String ("CommonButtun") + c.button))->sendActions (ui::Control::touchUpInside);
        r.settle (kSplash + 0.5);
        EXPECT_EQ (screen.presentedViewController(), nullptr);
        EXPECT_EQ (screen.window, nullptr);
        EXPECT_EQ (r.layout(), c.layout);
        EXPECT_EQ (screen.ConnectDeviceType_, c.type);
        EXPECT_EQ (screen.tutorialView_ != nullptr, c.lessonStays);
        EXPECT_EQ (r.events.isEmpty(), c.lessonStays) << r.events.joinIntoString (",");
        // Back to standalone for the next case.
        if (screen.tutorialView_ != nullptr)
            lesson->TutorialEnd (true);
        if (screen.TikoConnect_)
            r.report (c.name, false);
        r.dismissCaution();
        r.settle();
        ASSERT_EQ (r.layout(), "standalone");
    }
}

// A compact controller connected and lost again leaves the standalone
// screen as it was, pixel for pixel (the caution dismissed).
TEST (DeckScreenControllerLayout, ConnectedAndLostTheScreenIsAsBefore)
{
    ControllerRig r;
    r.settle (1.0);
    const auto before = r.window->snapshot();
    r.report ("BRENMAR KZT-Tiko3", true);
    r.settle (1.0);
    r.report ("BRENMAR KZT-Tiko3", false);
    r.dismissCaution();
    r.settle (1.0);
    const auto after = r.window->snapshot();
    juce::Rectangle<int> box;
    int count = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
            {
                ++count;
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
            }
    EXPECT_EQ (count, 0) << box.toString();
}
