// The tutorial view over the deck screen (in a window that has been shown),
// with the screens' clock manual: the controller check and its Next rule,
// the dump wait, the menu's covers, the end with what it puts back, the
// touch-through hole, and the pad events that reach a lesson.

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Window.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/DeckDJSystemNotifyChangeConnectedDevice.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/TransitionFxViewController.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/settings/PreferenceMenuViewController.h"
#include "Source/screens/tutorial/TutorialSettingsSnapshot.h"
#include "Source/screens/tutorial/TutorialView.h"

#include "Source/screens/shell/SizeCompatibility.h"

#include "support/MessageThread.h"
#include "support/RecordingUrlOpener.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using deck::JogMainViewController;
using tutorial::TutorialView;

namespace
{
struct Tutorial : ::testing::Test
{
    Tutorial()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 667.0, 375.0));
        window->setRootViewController (screen);
        window->makeKey();
    }
    ~Tutorial() override
    {
        if (auto open = std::dynamic_pointer_cast<TutorialView> (screen->tutorialView_))
            open->TutorialEnd (true);
        screen->ConnectDeviceType_ = 0;
        screen->TikoConnect_ = false;
        filter.setActive (false);
        filter.clearFilters();
        platform::UserDefaults::setStandardFile ({});
    }
    void connectEntryController()
    {
        screen->ConnectDeviceType_ = 3;
        screen->TikoConnect_ = true;
    }
    // Every watched control at the targets of the setup check.
    void allAtTarget()
    {
        const std::pair<int, float> positions[] = { { 0, 0.0f }, { 1, 0.0f }, { 2, 0.0f }, { 5, 1.0f }, { 6, -1.0f },
                                                    { 7, 0.0f }, { 8, 0.0f }, { 9, 0.0f }, { 10, 0.0f }, { 11, 0.0f },
                                                    { 12, 0.0f }, { 16, 0.0f }, { 17, 0.0f } };
        for (const auto& [id, x] : positions)
            screen->updateSliderPos (id, x);
    }
    static int visible (const std::array<std::shared_ptr<ui::Label>, TutorialView::kPairs>& labels)
    {
        return (int) std::count_if (labels.begin(), labels.end(), [] (const auto& l) { return ! l->isHidden(); });
    }
    static void press (ui::Button& button) { button.sendActions (ui::Control::touchUpInside); }

    testkit::TemporaryFolder folder;
    std::shared_ptr<JogMainViewController> screen = JogMainViewController::sharedInstance();
    std::shared_ptr<ui::Window> window;
    djplay::MidiFilterManager& filter = djplay::MidiFilterManager::getInstance();
};
} // namespace

// With the entry controller connected the run starts with the check; every
// control already at its target: no check page, the menu follows at once and
// no control of the controller acts on it.
TEST_F (Tutorial, AllThirteenControlsAtTargetGoStraightToTheMenu)
{
    connectEntryController();
    auto view = TutorialView::open (*screen);
    EXPECT_EQ (screen->tutorialView_, view);
    ASSERT_NE (screen->tutorialHelper_, nullptr);
    EXPECT_EQ (view->selectMenuNum, 0);
    EXPECT_EQ (filter.numFilters(), 13u);
    EXPECT_TRUE (filter.isActive());
    allAtTarget();
    ASSERT_NE (view->menu, nullptr);
    EXPECT_EQ (view->menu->superview(), view.get());
    EXPECT_EQ (visible (view->ngLabels), 0);
    EXPECT_EQ (filter.numFilters(), 0u);
    ui::Clock::shared().advance (5.0); // the dump timer went with the check
    EXPECT_EQ (view->menu->superview(), view.get());
}

// No dump within 3 s: the timer starts the check; a pair turns OK when its
// control reaches the target; Next shows only while no NG shows.
TEST_F (Tutorial, TheCheckStartsAfterTheDumpWaitAndFollowsTheNextRule)
{
    connectEntryController();
    auto view = TutorialView::open (*screen);
    screen->updateSliderPos (5, 1.0f);
    ui::Clock::shared().advance (2.9);
    EXPECT_EQ (view->nextBtn, nullptr);
    EXPECT_EQ (visible (view->okLabels) + visible (view->ngLabels), 0);
    ui::Clock::shared().advance (0.2);
    ASSERT_NE (view->nextBtn, nullptr);
    EXPECT_FALSE (view->okLabels[0]->isHidden());
    EXPECT_FALSE (view->ngLabels[1]->isHidden());
    EXPECT_TRUE (view->nextBtn->isHidden());

    screen->updateSliderPos (6, -0.8f);
    EXPECT_TRUE (view->ngLabels[1]->isHidden());
    EXPECT_FALSE (view->nextBtn->isHidden());
    screen->updateSliderPos (6, 0.0f);
    EXPECT_TRUE (view->nextBtn->isHidden());
    screen->updateSliderPos (6, -1.0f);
    ASSERT_FALSE (view->nextBtn->isHidden());

    press (*view->nextBtn); // the EQ check: none of its knobs reported
    EXPECT_EQ (visible (view->ngLabels), 6);
    EXPECT_FALSE (filter.allows ("ChannelFader", 1));
    EXPECT_TRUE (filter.allows ("EQHigh", 2));
}

// A retry checks the two channel faders only.
TEST_F (Tutorial, ARetryChecksTheChannelFadersOnly)
{
    connectEntryController();
    auto view = TutorialView::open (*screen);
    view->retry = true;
    view->selectMenuNum = 8;
    view->check_readyDump();
    EXPECT_EQ (filter.numFilters(), 2u);
    EXPECT_TRUE (screen->tutorialHelper_ != nullptr);
    juce::String ran;
    TutorialView::lessonSteps() = [&] (TutorialView&, const juce::String& step) { ran = step; };
    screen->updateSliderPos (5, 1.0f);
    screen->updateSliderPos (6, -1.0f);
    EXPECT_EQ (ran, "phraseSync_Ready");
    TutorialView::lessonSteps() = nullptr;
}

// Which lesson buttons the menu covers.
TEST (TutorialMenu, CoversByUnlockNumberAndFirstRun)
{
    struct Case
    {
        bool firstRun;
        int unlockNo;
        bool entryController;
        const char* free; // one character per button: 1 free
    };
    const Case cases[] = {
        { true, 0, false, "10000000" }, { true, 2, false, "01000000" }, { true, 3, true, "00100000" },
        { true, 4, false, "11100000" }, { true, 9, true, "11100000" },  { false, 0, false, "11011111" },
        { false, 2, true, "11111111" },
    };
    for (const auto& c : cases)
    {
        juce::String free;
        for (int i = 0; i < 8; ++i)
            free << (TutorialView::menuButtonCovered (i, c.firstRun, c.unlockNo, c.entryController) ? "0" : "1");
        EXPECT_EQ (free, c.free) << c.firstRun << " " << c.unlockNo;
    }
}

// The end puts back every setting the run changed, records the version on
// the first end (through the end information page), leaves the filter off
// and empty, and lets the deck screen go of the view.
TEST_F (Tutorial, TheEndPutsBackWhatTheRunChanged)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger (0, "Quantize Size");
    defaults.setObject (juce::JSON::parse ("{\"1\": 3}"), "DECK1_FX_PAD");
    auto view = TutorialView::open (*screen);
    EXPECT_EQ (view->selectMenuNum, -3);
    EXPECT_TRUE (tutorial::TutorialSettingsSnapshot::isHeld());
    screen->tutorialHelper_->setCtrlValUpd (5, 1.0f);
    std::dynamic_pointer_cast<tutorial::Tutorialhelper> (screen->tutorialHelper_)->setQuantize (4);
    defaults.setObject (juce::JSON::parse ("{\"1\": 9}"), "DECK1_FX_PAD");
    filter.addFilter ("PlayPause", 1);
    filter.setActive (true);

    view->pushEndTutorial();
    view->pushEndTutorialNO();
    EXPECT_EQ (view->superview(), screen->getView());
    view->pushEndTutorial();
    view->pushEndTutorialYES(); // first end: the information page
    ASSERT_NE (view->nextBtn, nullptr);
    EXPECT_TRUE (defaults.stringForKey ("TUTORIAL_END_VER").isEmpty());
    press (*view->nextBtn);

    EXPECT_EQ (screen->tutorialView_, nullptr);
    EXPECT_EQ (view->superview(), nullptr);
    EXPECT_EQ (defaults.integerForKey ("Quantize Size"), 0);
    EXPECT_EQ (juce::JSON::toString (defaults.objectForKey ("DECK1_FX_PAD"), true), "{\"1\": 3}");
    EXPECT_FALSE (tutorial::TutorialSettingsSnapshot::isHeld());
    EXPECT_FALSE (defaults.stringForKey ("TUTORIAL_END_VER").isEmpty());
    EXPECT_FALSE (filter.isActive());
    EXPECT_EQ (filter.numFilters(), 0u);
    EXPECT_NE (screen->tutorialHelper_, nullptr); // the driver stays with the screen

    auto again = TutorialView::open (*screen); // a later end ends at once
    again->pushEndTutorial();
    again->pushEndTutorialYES();
    EXPECT_EQ (screen->tutorialView_, nullptr);
}

// Inside the oval of a touch-through hole a touch reaches the deck screen;
// in the hole's corners it does not. The end dialog closed with No brings
// the hole back.
TEST_F (Tutorial, TouchesReachTheDeckScreenOnlyInsideTheOval)
{
    auto view = TutorialView::open (*screen);
    const ui::Rect hole (100, 100, 200, 100);
    view->singleCutView (hole, true);
    EXPECT_EQ (view->hitTest ({ 200, 150 }), nullptr);
    EXPECT_EQ (view->hitTest ({ 295, 150 }), nullptr);
    EXPECT_NE (view->hitTest ({ 105, 105 }), nullptr);
    EXPECT_NE (view->hitTest ({ 295, 195 }), nullptr);
    EXPECT_NE (view->hitTest ({ 50, 50 }), nullptr);
    view->pushEndTutorial();
    EXPECT_NE (view->hitTest ({ 200, 150 }), nullptr);
    view->pushEndTutorialNO();
    EXPECT_EQ (view->hitTest ({ 200, 150 }), nullptr);
    view->scrClear();
    EXPECT_NE (view->hitTest ({ 200, 150 }), nullptr);
}

// A pad event reaches a lesson 0.2 s later, and only while a tutorial is
// open; a view that ends meanwhile takes its pending event with it.
TEST_F (Tutorial, PadEventsReachTheLessonAfterTheirDelay)
{
    juce::StringArray heard;
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const auto* name : { "NotificationHotCueON_1", "NotificationHotCueDelON_2", "NotificationPadFXOn_1", "NotificationLoopOff_2" })
        centre.addObserver (&heard, name, nullptr, [&] (const platform::Notification& n) { heard.add (n.name); });
    auto view = TutorialView::open (*screen);
    screen->updatePadButtonPressed (0, 0);
    screen->updatePadButtonPressed (1, 1);
    screen->updatePadButtonPressed (2, 0); // no such deck
    screen->updatePadButtonPressed (0, 7); // no such event
    ui::Clock::shared().advance (0.19);
    EXPECT_TRUE (heard.isEmpty());
    ui::Clock::shared().advance (0.02);
    EXPECT_EQ (heard.joinIntoString (" "), "NotificationHotCueON_1 NotificationHotCueDelON_2");

    heard.clear();
    screen->updatePadButtonPressed (1, 3);
    view->TutorialEnd (true);
    screen->updatePadButtonPressed (0, 4); // no tutorial: nothing
    ui::Clock::shared().advance (1.0);
    EXPECT_TRUE (heard.isEmpty());
    centre.removeObserver (&heard);
}

// A balloon above its target with the pointer on the right ends at the
// target's right edge, its bottom d(10) - 1 above the target; below it, with
// the pointer on the left, it starts at the target's left edge d(10) under
// it. deleteFukiLabel takes every tag-1 view of the view.
TEST_F (Tutorial, BalloonsSitByTheirTargets)
{
    auto view = TutorialView::open (*screen);
    const ui::Rect target (300, 200, 80, 40);
    const double d10 = shell::SizeCompatibility::RectMake_baseEqual (0, 0, 10, 10).getWidth();
    auto above = view->createFukiLabel ({ 200, 100 }, target, "Press here", -1, true, *view);
    EXPECT_DOUBLE_EQ (above->right(), target.getRight());
    EXPECT_DOUBLE_EQ (target.getY() - above->bottom(), d10 - 1.0);
    auto below = view->createFukiLabel ({ 200, 100 }, target, "Press here", 1, false, *view);
    EXPECT_DOUBLE_EQ (below->x(), target.getX());
    EXPECT_DOUBLE_EQ (below->y(), target.getBottom() + d10);
    EXPECT_EQ (above->superview(), view.get());
    TutorialView::deleteFukiLabel (*view);
    EXPECT_EQ (above->superview(), nullptr);
    EXPECT_EQ (below->superview(), nullptr);
    EXPECT_EQ (view->endBtn->superview(), view.get());
}

// A lesson's one-beat quantize goes back once, as the user had it.
TEST_F (Tutorial, TheLessonQuantizeGoesBackOnce)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger (0, "Quantize Size");
    auto view = TutorialView::open (*screen);
    view->setQuantizeTutorialValue();
    EXPECT_EQ (defaults.integerForKey ("Quantize Size"), 4);
    view->resetQuantizeValue();
    EXPECT_EQ (defaults.integerForKey ("Quantize Size"), 0);
    defaults.setInteger (2, "Quantize Size");
    view->resetQuantizeValue();
    EXPECT_EQ (defaults.integerForKey ("Quantize Size"), 2);
}

// The compact controllers' page: a movie whose address does not answer (a
// closed port of this machine) shows "Tutorial_02Alert01" over the player
// (the messages are pumped until the answer came).
TEST_F (Tutorial, AnUnreachableMovieShowsItsFailureText)
{
    TutorialView::setMovieAddressBase ("http://127.0.0.1:1/");
    screen->TikoConnect_ = true; // a compact controller: only the movie choice is open
    auto view = TutorialView::open (*screen);
    EXPECT_EQ (view->selectMenuNum, -3);
    view->pushTikoMovieBtn();
    EXPECT_EQ (view->selectMenuNum, 9);
    ASSERT_NE (view->webView, nullptr);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return view->webView->viewWithIdentifier ("Tutorial_02Alert01") != nullptr; }));
    TutorialView::setMovieAddressBase ({});
    view->endMovie(); // the page ends the tutorial, recorded as ended
    EXPECT_EQ (screen->tutorialView_, nullptr);
    EXPECT_TRUE (platform::UserDefaults::standard().stringForKey ("TUTORIAL_END_VER").isNotEmpty());
}

// The start page offers three choices; with a compact controller connected
// only the movie choice is open. Choosing the screen alone opens the menu,
// where a first run offers the mix lesson only; a lesson's choice starts its
// first step with the lesson number set.
TEST_F (Tutorial, TheStartPageLeadsToTheMenuAndTheMenuToALesson)
{
    const auto covers = [] (ui::View& v) {
        int n = 0;
        std::function<void (ui::View&)> walk = [&] (ui::View& at) {
            for (const auto& child : at.subviews())
            {
                n += child->tag == -98 ? 1 : 0;
                walk (*child);
            }
        };
        walk (v);
        return n;
    };
    screen->TikoConnect_ = true;
    auto view = TutorialView::open (*screen);
    EXPECT_EQ (covers (*view), 2);
    view->TutorialEnd (true);
    screen->TikoConnect_ = false;

    view = TutorialView::open (*screen);
    EXPECT_EQ (covers (*view), 0);
    EXPECT_EQ (view->progressLabel->getText(), "1/");
    view->dispTutorialMenu();
    ASSERT_NE (view->menu, nullptr);
    EXPECT_EQ (covers (*view->menu), 7);
    juce::StringArray steps;
    TutorialView::lessonSteps() = [&] (TutorialView& v, const juce::String& step) { steps.add (step + " " + juce::String (v.selectMenuNum)); };
    view->pushMenuSelect (8);
    view->pushMenuSelect (-1);
    EXPECT_TRUE (steps.isEmpty());
    view->pushMenuSelect (3);
    EXPECT_EQ (steps.joinIntoString (","), "hotCue_title 4");
    TutorialView::lessonSteps() = nullptr;
}

// Connecting the entry controller from the settings: the menu's close goes
// on with the check when the controller came, or back to the start page.
TEST_F (Tutorial, ClosingTheSettingsGoesOnWithTheConnectionSequence)
{
    auto view = TutorialView::open (*screen);
    settings::PreferenceMenuViewController menuPage;
    for (const bool connected : { false, true })
    {
        view->ready_connect();
        EXPECT_EQ (view->selectMenuNum, -2);
        ASSERT_NE (view->nextBtn, nullptr);
        press (*view->nextBtn); // the hole over the settings button
        if (connected)
            connectEntryController();
        menuPage.onClose();
        EXPECT_EQ (view->selectMenuNum, connected ? 0 : -3) << connected;
        EXPECT_EQ (filter.numFilters(), connected ? 13u : 0u) << connected;
        EXPECT_EQ (filter.isActive(), connected);
    }
    menuPage.onClose(); // no tutorial step waits: nothing
    EXPECT_EQ (view->selectMenuNum, 0);
}

// Checks whose controls already sit at their targets are passed over
// silently, each withdrawing the controls of the one before; the first page
// shown is the first check with a control off target. The crossfader's mark
// sits centred under its picture.
TEST_F (Tutorial, ChecksAtTargetArePassedOverUpToTheFirstControlOffTarget)
{
    struct Case
    {
        int offId;
        float offAt;
        int ngShown;
        const char* stillListed;
        const char* withdrawn;
    };
    const Case cases[] = {
        { 0, 0.5f, 1, "TempoSlider", "EQHigh" },
        { 2, 0.5f, 1, "CrossFader", "TempoSlider" },
        { 9, -0.3f, 1, "EQMid", "ChannelFader" },
    };
    for (const auto& c : cases)
    {
        connectEntryController();
        auto view = TutorialView::open (*screen);
        allAtTarget();
        // The menu was reached: start again with one control off target.
        view->selectMenuNum = 0;
        screen->updateSliderPos (c.offId, c.offAt);
        view->check_readyDump();
        ui::Clock::shared().advance (TutorialView::kDumpWaitSeconds + 0.1);
        EXPECT_EQ (visible (view->ngLabels), c.ngShown) << c.offId;
        const bool listedDeck0 = filter.allows (c.stillListed, 0) || filter.allows (c.stillListed, 1) || filter.allows (c.stillListed, 2);
        EXPECT_TRUE (listedDeck0) << c.offId;
        EXPECT_FALSE (filter.allows (c.withdrawn, 1) || filter.allows (c.withdrawn, 2)) << c.offId;
        if (c.offId == 2)
        {
            EXPECT_NEAR (view->ngLabels[0]->getCenter().x, view->width() / 2.0, 1.0);
        }
        view->TutorialEnd (true);
    }
}

// A controller connected or disconnected while the tutorial is open: on the
// start page, and for the entry controller during the setup's pairing, the
// change goes through (the entry controller skips to the check); elsewhere
// the user is asked first, and the answer ends the tutorial unrecorded
// before the change is applied. A compact controller ends the tutorial.
TEST_F (Tutorial, AControllerChangeGoesThroughOrIsAskedAboutByPage)
{
    struct Case
    {
        int page, typeBefore;
        const char* name;
        bool connect;
        const char* button; // the question's button pressed; null: no question
        int typeAfter;
        bool tutorialStays;
        int pageAfter;
    };
    const Case cases[] = {
        { -3, 0, "KZT-410", true, nullptr, 3, true, 0 },
        { -1, 0, "KZT-410", true, nullptr, 3, true, 0 },
        { -3, 3, "KZT-410", false, nullptr, 0, true, -3 },
        { 0, 0, "KZT-410", true, "No", 0, true, 0 },
        { 4, 0, "KZT-410", true, "Yes", 3, false, 0 },
        { 4, 3, "KZT-410", false, "OK", 0, false, 0 },
        { -2, 0, "KZT-Tiko4", true, "Yes", 1, false, 0 },
        { -3, 0, "KZT-Tiko4", true, nullptr, 1, false, 0 },
    };
    for (const auto& c : cases)
    {
        const auto label = juce::String (c.page) + " " + c.name + (c.connect ? " in" : " out");
        auto view = TutorialView::open (*screen);
        view->selectMenuNum = c.page;
        screen->ConnectDeviceType_ = c.typeBefore;
        screen->TikoConnect_ = c.typeBefore != 0;
        deck::DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice (*screen, c.name, c.connect);
        auto* alert = dynamic_cast<ui::AlertController*> (screen->presentedViewController());
        EXPECT_EQ (alert != nullptr, c.button != nullptr) << label;
        if (alert != nullptr && c.button != nullptr)
        {
            EXPECT_TRUE (alert->message.contains (c.connect && c.typeBefore != 3 ? "End the tutorial" : c.name)) << label << alert->message;
            ASSERT_NE (alert->buttonFor (c.button), nullptr) << label;
            alert->buttonFor (c.button)->sendActions (ui::Control::touchUpInside);
            ui::Clock::shared().advance (1.0);
        }
        EXPECT_EQ (screen->ConnectDeviceType_, c.typeAfter) << label;
        EXPECT_EQ (screen->tutorialView_ != nullptr, c.tutorialStays) << label;
        if (c.tutorialStays)
        {
            EXPECT_EQ (view->selectMenuNum, c.pageAfter) << label;
        }
        EXPECT_TRUE (platform::UserDefaults::standard().stringForKey ("TUTORIAL_END_VER").isEmpty()) << label;
        if (screen->tutorialView_ != nullptr)
            view->TutorialEnd (true);
        if (screen->presentedViewController() != nullptr)
            screen->dismiss (false);
        ui::Clock::shared().advance (5.0); // the connection splash ends
    }
}

// The driver's queries and loads: deck 1's hot-cue flags by letter, the demo
// tracks' shipped names, a demo load refused for a deck or demo out of range
// and for a demo the library does not hold.
TEST_F (Tutorial, TheDriverReadsHotCuesAndRefusesDemoLoadsItCannotMake)
{
    using tutorial::Tutorialhelper;
    screen->zoomWaves.HotCueOn[0] = { 1, 0, 0, 0, 0, 0, 0, 2 };
    screen->zoomWaves.HotCueOn[1] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    std::vector<bool> set;
    for (int n = 0; n <= 9; ++n)
        set.push_back (Tutorialhelper::getHotCueSetting (*screen, n));
    EXPECT_EQ (set, (std::vector<bool> { false, true, false, false, false, false, false, false, true, false }));
    screen->zoomWaves.HotCueOn = {};

    EXPECT_EQ (Tutorialhelper::demoTrackFileName (1), "Demo Track 1_01.mp3");
    EXPECT_EQ (Tutorialhelper::demoTrackFileName (2), "Demo Track 2_01.mp3");
    EXPECT_TRUE (Tutorialhelper::demoTrackFileName (0).isEmpty());
    EXPECT_TRUE (Tutorialhelper::demoTrackFileName (5).isEmpty());
    EXPECT_FALSE (Tutorialhelper::loadDemoTrack (*screen, 2, 1));
    EXPECT_FALSE (Tutorialhelper::loadDemoTrack (*screen, 0, 5));
    EXPECT_FALSE (Tutorialhelper::loadDemoTrack (*screen, 0, 1)); // no library here
}

// The on-screen crossfader reports its position to the driver while the
// tutorial is open, and only then.
TEST_F (Tutorial, TheOnScreenCrossfaderFeedsTheDriverWhileOpen)
{
    auto* centre = screen->centrePanel();
    ASSERT_NE (centre, nullptr);
    auto& slider = *centre->CrossFader_;
    int heard = 0;
    platform::NotificationCenter::defaultCenter().addObserver (this, "NotificationCntlChF", nullptr,
                                                               [&] (const platform::Notification&) { ++heard; });
    const auto move = [&] (double value) {
        slider.setValue (value);
        centre->sliderCrossFaderOperation (slider);
    };
    auto view = TutorialView::open (*screen);
    auto helper = std::dynamic_pointer_cast<tutorial::Tutorialhelper> (screen->tutorialHelper_);
    ASSERT_NE (helper, nullptr);
    helper->chk_CrossFader_left = true;
    move (0.5);
    heard = 0;
    move (-1.0);
    move (-0.95);
    EXPECT_EQ (heard, 1); // the entry into the range
    move (0.5);
    EXPECT_EQ (heard, 2);
    view->TutorialEnd (true);
    move (-1.0);
    EXPECT_EQ (heard, 2);
    helper->chk_CrossFader_left = false;
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

// The lesson runner: each lesson in both forms (with the entry controller,
// whose moves reach the driver as the controller's reports, and on the
// screen alone), driven by the notifications its steps wait for, the Next
// buttons and control positions. Each run ends where its script says (the
// menu, or the failure panel of a demo track the library does not hold);
// afterwards no control is allowed and the settings file is as it was but
// for the unlock and end keys.
TEST_F (Tutorial, TheLessonRunnerPlaysEachLessonInBothForms)
{
    enum Kind { next, post, slide, allAtTargetNow, answerYes, closePanel, touch, dragRight, demoLoaded };
    struct Act
    {
        Kind kind;
        const char* name = nullptr;
        int id = 0;
        float x = 0.0f;
    };
    struct Lesson
    {
        int number;
        bool entry;
        std::vector<Act> script;
        const char* endsOn; // "menu" or "failure"
    };
    const auto faderMix = std::vector<Act> { { slide, nullptr, 5, -1.0f }, { slide, nullptr, 6, 1.0f } };
    const Lesson lessons[] = {
        // On the screen the deck's own buttons and crossfader are touched
        // through the holes (the browser's part is its notifications).
        { 1, false,
          { { next }, { post, "NotificationLeftDeck" }, { post, "NotificationBrowseClose" }, { touch, "PlayBtnL" },
            { post, "NotificationRightDeck" }, { post, "NotificationBrowseClose" }, { touch, "PlayBtnR" }, { touch, "SyncBtnR" },
            { slide, nullptr, 2, 0.0f }, { dragRight, "CrossFader" }, { next }, { next } },
          "menu" },
        { 1, true,
          { { next }, { allAtTargetNow }, { post, "NotificationLeftDeck" }, { post, "NotificationPlay_1" },
            { post, "NotificationRightDeck" }, { post, "NotificationPlay_2" }, { post, "NotificationSync_2" }, faderMix[0],
            faderMix[1], { next }, { next } },
          "menu" },
        { 2, false,
          { { next }, { answerYes }, { next }, { post, "NotificationSetSpritEnd" }, { post, "NotificationSettingClose" }, { closePanel } },
          "failure" },
        { 2, true,
          { { next }, { answerYes }, { next }, { post, "NotificationSetSpritEnd" }, { allAtTargetNow }, { slide, nullptr, 2, -1.0f },
            { next }, { closePanel } },
          "failure" },
        // The library holds no demo tracks: the failure panel shows, and the
        // test stands in for the loader by going on with deck 1's play step.
        { 3, false,
          { { next }, { demoLoaded }, { touch, "PlayBtnL" }, { slide, nullptr, 16, 0.5f }, { slide, nullptr, 16, 0.0f }, { next },
            { next }, { touch, "PlayBtnR" }, { touch, "SyncBtnR" }, { slide, nullptr, 2, 0.0f }, { dragRight, "CrossFader" }, { next },
            { next } },
          "menu" },
        { 3, true,
          { { next }, { allAtTargetNow }, { demoLoaded }, { post, "NotificationPlay_1" }, { slide, nullptr, 16, -0.5f }, { next },
            { next }, { post, "NotificationPlay_2" }, { post, "NotificationSync_2" }, faderMix[0], faderMix[1],
            { slide, nullptr, 16, 1.0f }, { next }, { next } },
          "menu" },
        { 4, false,
          { { next }, { demoLoaded }, { touch, "PlayBtnL" }, { post, "NotificationOpenPanel" }, { post, "NotificationPanelMenuSel" },
            { post, "NotificationHotCueON_1" }, { post, "NotificationHotCueON_1" }, { post, "NotificationHotCueDel" },
            { post, "NotificationHotCueDelON_1" }, { post, "NotificationClosePanel" }, { next } },
          "menu" },
        { 4, true,
          { { next }, { allAtTargetNow }, { slide, nullptr, 2, -1.0f }, { next }, { demoLoaded }, { post, "NotificationPlay_1" },
            { post, "NotificationPadHotCue" },
            { post, "NotificationHotCueON_1" }, { post, "NotificationHotCueON_1" }, { post, "NotificationHotCueDelON_1" },
            { post, "NotificationClosePanel" }, { next } },
          "menu" },
        // The 1/2-beat loop during the 1-beat step does nothing.
        { 5, false,
          { { next }, { demoLoaded }, { touch, "PlayBtnL" }, { post, "NotificationOpenPanel" }, { post, "NotificationPanelMenuSel" },
            { post, "NotificationLoopOn1_2_Dk1" }, { post, "NotificationLoopOn1_1_Dk1" }, { next }, { next },
            { post, "NotificationLoopOn1_2_Dk1" }, { post, "NotificationLoopOn1_4_Dk1" }, { post, "NotificationLoopOff_1" }, { next },
            { next }, { next }, { touch, "PlayBtnR" }, { touch, "SyncBtnR" }, { slide, nullptr, 2, 0.0f }, { dragRight, "CrossFader" },
            { next }, { post, "NotificationClosePanel" }, { next } },
          "menu" },
        { 5, true,
          { { next }, { allAtTargetNow }, { demoLoaded }, { post, "NotificationPlay_1" }, { post, "NotificationPadLoopChg" },
            { post, "NotificationPadLoop" }, { post, "NotificationLoopOn1_2_Dk1" }, { post, "NotificationLoopOn1_1_Dk1" }, { next },
            { next }, { post, "NotificationLoopOn1_2_Dk1" }, { post, "NotificationLoopOn1_4_Dk1" }, { post, "NotificationLoopOff_1" },
            { next }, { next }, { next }, { post, "NotificationPlay_2" }, { post, "NotificationSync_2" }, faderMix[0], faderMix[1],
            { next }, { post, "NotificationClosePanel" }, { next } },
          "menu" },
        { 6, false,
          { { next }, { demoLoaded }, { touch, "PlayBtnL" }, { post, "NotificationOpenPanel" }, { post, "NotificationPanelMenuSel" },
            { post, "NotificationPadFXOn_1" }, { next }, { next }, { post, "NotificationPadFXOn_1" }, { next }, { next },
            { post, "NotificationPadFXOn_1" }, { next }, { post, "NotificationClosePanel" }, { next } },
          "menu" },
        { 6, true,
          { { next }, { allAtTargetNow }, { slide, nullptr, 2, -1.0f }, { next }, { demoLoaded }, { post, "NotificationPlay_1" },
            { post, "NotificationPadFxChg" },
            { post, "NotificationPadFx" }, { post, "NotificationPadFXOn_1" }, { next }, { next }, { post, "NotificationPadFXOn_1" },
            { next }, { next }, { post, "NotificationPadFXOn_1" }, { next }, { post, "NotificationClosePanel" }, { next } },
          "menu" },
        { 7, false,
          { { next }, { demoLoaded }, { touch, "PlayBtnL" }, { touch, "PlayBtnR" }, { touch, "SyncBtnR" }, { next },
            { post, "NotificationCntlTranFX" }, { slide, nullptr, 2, 0.0f }, { dragRight, "CrossFader" }, { next }, { next }, { next } },
          "menu" },
        { 7, true,
          { { next }, { allAtTargetNow }, { slide, nullptr, 6, 1.0f }, { slide, nullptr, 2, -1.0f }, { next }, { demoLoaded },
            { post, "NotificationPlay_1" }, { post, "NotificationPlay_2" }, { post, "NotificationSync_2" }, { next },
            { post, "NotificationCntlTranFX" }, { slide, nullptr, 2, 0.5f }, { slide, nullptr, 2, 1.0f }, { next }, { next }, { next } },
          "menu" },
        // The movie's Next loads the demos: the failure panel, then deck 1's
        // play step as the loader would go on.
        { 8, false,
          { { next }, { next }, { demoLoaded }, { touch, "PlayBtnL" }, { touch, "PlayBtnR" }, { touch, "SyncBtnR" }, { next },
            { post, "NotificationPhraseSync" }, { next }, { slide, nullptr, 2, 0.0f }, { slide, nullptr, 2, 1.0f }, { next }, { next } },
          "menu" },
        { 8, true,
          { { next }, { allAtTargetNow }, { next }, { demoLoaded }, { post, "NotificationPlay_1" }, { post, "NotificationPlay_2" },
            { post, "NotificationSync_2" }, { next }, { post, "NotificationPhraseSync" }, { next }, faderMix[0], faderMix[1], { next },
            { next } },
          "menu" },
    };
    auto& defaults = platform::UserDefaults::standard();
    const auto defaultsFile = folder.file ("defaults.json");
    const auto settingsWithout = [&] {
        defaults.synchronize();
        auto values = juce::JSON::parse (defaultsFile);
        if (auto* object = values.getDynamicObject())
            for (const auto* key : { "TUTORIAL_UNLOCK_NO", "TUTORIAL_END_VER" })
                object->removeProperty (key);
        return juce::JSON::toString (values, true);
    };
    // The deck screen stores its own state of a layout and panel when it
    // first shows them, and its default waveform span when panels close in
    // the horizontal layout: a lesson entered and left once before the runs.
    TutorialView::lessonSteps() = [] (TutorialView&, const juce::String&) {};
    for (const bool entry : { false, true })
    {
        if (entry)
            connectEntryController();
        auto warmUp = TutorialView::open (*screen);
        warmUp->pushMenuSelect (0);
        warmUp->dispTutorialMenu();
        warmUp->TutorialEnd (true);
        screen->ConnectDeviceType_ = 0;
        screen->TikoConnect_ = false;
    }
    TutorialView::lessonSteps() = nullptr;
    ui::Clock::shared().advance (1.0);
    for (const auto& lesson : lessons)
    {
        const auto label = juce::String (lesson.number) + (lesson.entry ? " entry" : " screen");
        const auto started = juce::Time::getMillisecondCounterHiRes();
        defaults.setObject (juce::String ("1.0"), "TUTORIAL_END_VER"); // not a first run
        defaults.setBool (true, "Audio Split");
        int splitPosts = 0;
        platform::NotificationCenter::defaultCenter().addObserver (this, "PreferenceNotificationAudioSplitChanged", nullptr,
                                                                   [&] (const platform::Notification&) { ++splitPosts; });
        const auto before = settingsWithout();
        if (lesson.entry)
            connectEntryController();
        auto view = TutorialView::open (*screen);
        if (lesson.entry)
            allAtTarget();
        else
            view->dispTutorialMenu();
        ASSERT_EQ (view->selectMenuNum, 0) << label;
        view->pushMenuSelect (lesson.number - 1);
        EXPECT_EQ (view->selectMenuNum, lesson.number) << label;
        int step = 0;
        for (const auto& act : lesson.script)
        {
            const auto at = label + " act " + juce::String (step++);
            switch (act.kind)
            {
                case next:
                    ASSERT_NE (view->nextBtn, nullptr) << at;
                    ASSERT_FALSE (view->nextBtn->isHidden()) << at << " page " << (view->progressNowCnt ? *view->progressNowCnt : -1)
                                                             << " ok " << ! view->okLabels[0]->isHidden() << " ng "
                                                             << ! view->ngLabels[0]->isHidden();
                    press (*view->nextBtn);
                    break;
                case post: platform::NotificationCenter::defaultCenter().post (act.name); break;
                case slide: screen->updateSliderPos (act.id, act.x); break;
                case allAtTargetNow: allAtTarget(); break;
                case answerYes:
                    ASSERT_NE (view->confirmButtons[0], nullptr) << at;
                    press (*view->confirmButtons[0]);
                    break;
                case touch:
                case dragRight:
                {
                    const auto r = shell::CommonDefinition::getRectTargetSearch (act.name);
                    ASSERT_FALSE (r.isEmpty()) << at;
                    // The touch-through oval lies over the control.
                    EXPECT_EQ (view->hitTest (r.getCentre()), nullptr) << at;
                    window->layoutIfNeeded();
                    window->touchBegan (0, r.getCentre());
                    if (act.kind == dragRight)
                        for (int i = 1; i <= 8; ++i)
                        {
                            ui::Clock::shared().advance (ui::Clock::frameInterval);
                            window->touchMoved (0, { r.getCentreX() + r.getWidth() * i / 8.0, r.getCentreY() });
                        }
                    window->touchEnded (0, act.kind == dragRight ? ui::Point (r.getRight() + r.getWidth() / 2.0, r.getCentreY()) : r.getCentre());
                    break;
                }
                case demoLoaded:
                    ASSERT_NE (view->alertPanel, nullptr) << at;
                    ASSERT_NE (view->alertPanel->superview(), nullptr) << at;
                    view->musicPlay_L();
                    break;
                case closePanel:
                    ASSERT_NE (view->alertButton, nullptr) << at;
                    ASSERT_NE (view->alertPanel->superview(), nullptr) << at;
                    break;
            }
            ui::Clock::shared().advance (1.0);
        }
        if (juce::String (lesson.endsOn) == "menu")
        {
            ASSERT_NE (view->menu, nullptr) << label;
            EXPECT_EQ (view->menu->superview(), view.get()) << label;
            EXPECT_EQ (view->selectMenuNum, 0) << label;
        }
        else
        {
            EXPECT_FALSE (defaults.boolForKey ("Audio Split")) << label; // the lesson switched the split off
            EXPECT_GE (splitPosts, 1) << label;                           // and said so
            press (*view->alertButton);
        }
        EXPECT_EQ (filter.numFilters(), 0u) << label;
        if (screen->tutorialView_ != nullptr)
            view->TutorialEnd (true);
        EXPECT_EQ (screen->tutorialView_, nullptr) << label;
        EXPECT_EQ (filter.numFilters(), 0u) << label;
        EXPECT_TRUE (defaults.boolForKey ("Audio Split")) << label;
        EXPECT_EQ (settingsWithout(), before) << label;
        platform::NotificationCenter::defaultCenter().removeObserver (this);
        screen->ConnectDeviceType_ = 0;
        screen->TikoConnect_ = false;
        std::cout << "[ lesson " << label << " ] " << juce::String (juce::Time::getMillisecondCounterHiRes() - started, 1) << " ms\n";
    }
}

// The routing of the shared play and sync steps, lesson by lesson, with and
// without the entry controller: the step each goes on with ("-": none), and
// the control each withdraws. The filter lesson without the controller goes
// on with the crossfader as the mix lesson does.
TEST_F (Tutorial, ThePlayAndSyncStepsRouteByLessonAndController)
{
    struct Row
    {
        const char* step;
        bool entry;
        const char* next; // lessons 1..8
        const char* control;
        int deck;
    };
    const Row rows[] = {
        { "playBtn_L", true, "selectMusic_2 musicPlay_R filter_reseting hotCue_PadTap loop_PadTap fx_PadTap musicPlay_R musicPlay_R", "PlayPause", 1 },
        { "playBtn_L", false, "selectMusic_2 musicPlay_R filter_reseting performancePanelL performancePanelL performancePanelL musicPlay_R musicPlay_R", "PlayPause", 1 },
        { "playBtn_R", true, "sync_R viewing_pushHeadPhoneCue sync_R - sync_R - sync_R sync_R", "PlayPause", 2 },
        { "playBtn_R", false, "sync_R viewing_pushHeadPhoneCue sync_R - sync_R - sync_R sync_R", "PlayPause", 2 },
        { "syncBtn_R", true, "chgChFader_DownUp_Ready - chgFilter_ChFader_DownUp_Ready - chgChFader_DownUp_Ready - transitionFX_select phraseSync_centerDesc", "Sync", 2 },
        { "syncBtn_R", false, "chgCrossFader_R - chgCrossFader_R - chgCrossFader_R - transitionFX_select phraseSync_centerDesc", "Sync", 2 },
    };
    juce::String heard;
    TutorialView::lessonSteps() = [&] (TutorialView&, const juce::String& step) { heard = step; };
    for (const auto& row : rows)
    {
        if (row.entry)
            connectEntryController();
        auto view = TutorialView::open (*screen);
        juce::StringArray went;
        for (int lesson = 1; lesson <= 8; ++lesson)
        {
            view->selectMenuNum = lesson;
            heard = "-";
            filter.addFilter (row.control, row.deck);
            const juce::String step (row.step);
            if (step == "playBtn_L")
                view->playBtn_L();
            else if (step == "playBtn_R")
                view->playBtn_R();
            else
                view->syncBtn_R();
            went.add (heard);
            EXPECT_EQ (filter.allows (row.control, row.deck), ! row.entry) << row.step << " " << lesson;
            filter.clearFilters();
        }
        EXPECT_EQ (went.joinIntoString (" "), row.next) << row.step << (row.entry ? " entry" : " screen");
        view->TutorialEnd (true);
        screen->ConnectDeviceType_ = 0;
        screen->TikoConnect_ = false;
    }
    TutorialView::lessonSteps() = nullptr;
}

// Edges of the mix and viewing lessons: the crossfader moved back from the
// right end turns its pair to NG and hides Next again; each press of deck
// 2's headphone cue flips Next; the question's second answer on a first run
// goes straight to the first-run end page and unlocks the first three
// lessons.
TEST_F (Tutorial, TheMixAndViewingLessonsFollowTheirEdges)
{
    auto view = TutorialView::open (*screen);
    view->dispTutorialMenu();
    view->pushMenuSelect (0);
    view->chgCrossFader_R();
    screen->updateSliderPos (2, 0.0f);
    screen->updateSliderPos (2, 1.0f);
    ASSERT_NE (view->nextBtn, nullptr);
    EXPECT_FALSE (view->nextBtn->isHidden());
    EXPECT_FALSE (view->okLabels[0]->isHidden());
    screen->updateSliderPos (2, 0.5f);
    EXPECT_TRUE (view->nextBtn->isHidden());
    EXPECT_FALSE (view->ngLabels[0]->isHidden());

    view->selectMenuNum = 2;
    view->viewing_pushHeadPhoneCue();
    std::vector<bool> shown;
    for (int press = 0; press < 3; ++press)
    {
        platform::NotificationCenter::defaultCenter().post ("NotificationHeadCue_2");
        shown.push_back (! view->nextBtn->isHidden());
    }
    EXPECT_EQ (shown, (std::vector<bool> { true, false, true }));

    ASSERT_TRUE (TutorialView::firstStart());
    view->viewing_title();
    press (*view->nextBtn);
    ASSERT_NE (view->confirmButtons[1], nullptr);
    press (*view->confirmButtons[1]);
    EXPECT_EQ (TutorialView::readUnLockNo(), 4);
    ASSERT_NE (view->alertButton, nullptr);
    press (*view->alertButton); // the first end shows where the tutorial is found again
    EXPECT_EQ (screen->tutorialView_, view);
    ASSERT_NE (view->nextBtn, nullptr);
    press (*view->nextBtn);
    EXPECT_EQ (screen->tutorialView_, nullptr);
    EXPECT_FALSE (TutorialView::firstStart());
}

// Edges of the filter and hot cue lessons with the entry controller: the
// filter knob turned away and back keeps its OK; the filter mix's faders
// already in place read OK as soon as the dump has come, deck 2's knob no
// longer acts; deck 1 already in hot cue mode (a deck without a player
// reads so) skips the pad-mode step; a hot cue press without SHIFT in the
// delete step only plays the line animation.
TEST_F (Tutorial, TheFilterAndHotCueLessonsFollowTheirEdges)
{
    connectEntryController();
    auto view = TutorialView::open (*screen);
    allAtTarget();
    view->pushMenuSelect (2);
    view->filter_reseting();
    screen->updateSliderPos (16, 0.6f);
    screen->updateSliderPos (16, 0.0f);
    EXPECT_FALSE (view->okLabels[0]->isHidden());
    ASSERT_NE (view->nextBtn, nullptr);
    EXPECT_FALSE (view->nextBtn->isHidden());

    view->chgFilter_ChFader_DownUp_Ready();
    screen->updateSliderPos (5, -1.0f);
    screen->updateSliderPos (6, 1.0f); // the dump is complete
    EXPECT_FALSE (view->okLabels[0]->isHidden());
    EXPECT_FALSE (view->okLabels[1]->isHidden());
    EXPECT_FALSE (view->ngLabels[2]->isHidden());
    EXPECT_TRUE (view->nextBtn->isHidden());
    EXPECT_TRUE (filter.allows ("CFXParameterCH1", 0));
    EXPECT_FALSE (filter.allows ("CFXParameterCH2", 0));
    screen->updateSliderPos (16, 1.0f);
    EXPECT_FALSE (view->nextBtn->isHidden());
    press (*view->nextBtn);
    EXPECT_FALSE (filter.allows ("CFXParameterCH1", 0));
    EXPECT_FALSE (filter.allows ("ChannelFader", 1));

    view->hotCue_title();
    view->chgProgressChi (2);
    view->playBtn_L();
    EXPECT_EQ (view->progressNowCnt, 4);
    platform::NotificationCenter::defaultCenter().post ("NotificationPadHotCue");
    EXPECT_EQ (view->progressNowCnt, 5);
    EXPECT_TRUE (filter.allows ("PAD1_HotCue", 1));
    platform::NotificationCenter::defaultCenter().post ("NotificationHotCueON_1");
    platform::NotificationCenter::defaultCenter().post ("NotificationHotCueON_1");
    EXPECT_EQ (view->progressNowCnt, 7);
    platform::NotificationCenter::defaultCenter().post ("NotificationHotCueON_1");
    EXPECT_EQ (view->progressNowCnt, 7);
    platform::NotificationCenter::defaultCenter().post ("NotificationHotCueDelON_1");
    EXPECT_EQ (view->progressNowCnt, 8);
    EXPECT_EQ (filter.numFilters(), 0u);
}

// Without the entry controller the delete-mode button takes the Next button
// away; the lesson then waits for hot cue 1's deletion.
TEST_F (Tutorial, TheHotCueDeleteModeWaitsForTheDeletion)
{
    auto view = TutorialView::open (*screen);
    view->dispTutorialMenu();
    view->pushMenuSelect (3);
    view->chgProgressChi (6);
    view->hotCueDelete_Ready();
    ASSERT_NE (view->nextBtn, nullptr);
    EXPECT_FALSE (view->nextBtn->isHidden());
    platform::NotificationCenter::defaultCenter().post ("NotificationHotCueDel");
    EXPECT_EQ (view->nextBtn, nullptr);
    EXPECT_EQ (view->progressNowCnt, 7);
    platform::NotificationCenter::defaultCenter().post ("NotificationHotCueDelON_1");
    EXPECT_EQ (view->progressNowCnt, 8);
    platform::NotificationCenter::defaultCenter().post ("NotificationClosePanel");
    EXPECT_EQ (view->progressNowCnt, 9);
    EXPECT_EQ (view->selectMenuNum, 1);
}

// The transition lesson selects "FILTER MIX" whatever the user had chosen,
// without storing it; the menu selects the user's transition again.
TEST_F (Tutorial, TheTransitionLessonSelectsFilterMixAndTheMenuPutsTheUsersBack)
{
    using Chooser = deck::TransitionFxViewController;
    auto& defaults = platform::UserDefaults::standard();
    const auto title = [this] {
        const auto buttons = screen->transitionButtons();
        return buttons.empty() ? juce::String() : buttons.front()->currentTitle();
    };
    for (const int chosen : { 0, 3 })
    {
        const juce::String users (Chooser::names()[(size_t) chosen]);
        defaults.setObject (users, Chooser::kSavedEffectKey);
        Chooser::chgEffect (*screen, chosen);
        auto view = TutorialView::open (*screen);
        view->dispTutorialMenu();
        view->pushMenuSelect (6);
        view->transitionFX_select();
        ASSERT_FALSE (screen->transitionButtons().empty());
        EXPECT_EQ (title(), "FILTER MIX") << users;
        EXPECT_EQ (defaults.stringForKey (Chooser::kSavedEffectKey), users);
        view->dispTutorialMenu();
        EXPECT_EQ (title(), users);
        view->TutorialEnd (true);
    }
}

// The phrase-sync retry: the mix page shows the retry panel with Next; the
// retry goes back to the title with the progress hidden, and then on the
// screen to the movie page again, with the controller through the channel
// faders' check alone back to the phrase sync page.
TEST_F (Tutorial, ThePhraseSyncRetryGoesBackByController)
{
    for (const bool entry : { false, true })
    {
        if (entry)
            connectEntryController();
        auto view = TutorialView::open (*screen);
        if (entry)
            allAtTarget();
        else
            view->dispTutorialMenu();
        view->pushMenuSelect (7);
        view->chgProgressChi (6);
        view->phraseSync_Ready();
        platform::NotificationCenter::defaultCenter().post ("NotificationPhraseSync");
        ASSERT_FALSE (view->nextBtn->isHidden()) << entry;
        press (*view->nextBtn);
        if (entry)
        {
            screen->updateSliderPos (5, -1.0f);
            screen->updateSliderPos (6, 1.0f);
        }
        else
        {
            screen->updateSliderPos (2, 0.0f);
            screen->updateSliderPos (2, 1.0f);
        }
        EXPECT_EQ (view->progressNowCnt, 8) << entry;
        ASSERT_FALSE (view->nextBtn->isHidden()) << entry;
        ASSERT_FALSE (view->retryBase->isHidden()) << entry;
        auto* retryButton = dynamic_cast<ui::Button*> (view->retryBase->subviews().back().get());
        ASSERT_NE (retryButton, nullptr);
        press (*retryButton);
        EXPECT_TRUE (view->retry) << entry;
        EXPECT_TRUE (view->progressLabel->isHidden()) << entry;
        EXPECT_TRUE (view->retryBase->isHidden()) << entry;
        EXPECT_EQ (filter.numFilters(), 0u) << entry;
        press (*view->nextBtn);
        if (entry)
        {
            // The check's targets: deck 1's fader up, deck 2's down.
            screen->updateSliderPos (5, 1.0f);
            screen->updateSliderPos (6, -1.0f);
            EXPECT_EQ (view->progressNowCnt, 7);
            EXPECT_TRUE (filter.allows ("PhraseSync", 0));
        }
        else
            EXPECT_EQ (view->progressNowCnt, 2);
        view->TutorialEnd (true);
        screen->ConnectDeviceType_ = 0;
        screen->TikoConnect_ = false;
    }
}

// Hot cue A of deck 1 already stored: the setting page shows Next at once,
// in both forms; pressing hot cue 1 instead (calling the stored cue) leads
// to the same next page.
TEST_F (Tutorial, AStoredHotCueShowsNextAtOnce)
{
    screen->zoomWaves.HotCueOn[0][0] = 1;
    for (const bool entry : { false, true })
        for (const bool byPad : { false, true })
        {
            if (entry)
                connectEntryController();
            auto view = TutorialView::open (*screen);
            view->selectMenuNum = 4;
            view->chgProgressChi (4);
            view->selectHotCue();
            ASSERT_NE (view->nextBtn, nullptr);
            EXPECT_FALSE (view->nextBtn->isHidden()) << entry;
            if (byPad)
                platform::NotificationCenter::defaultCenter().post ("NotificationHotCueON_1");
            else
                press (*view->nextBtn);
            EXPECT_EQ (view->progressNowCnt, 6) << entry << byPad;
            view->TutorialEnd (true);
            screen->ConnectDeviceType_ = 0;
            screen->TikoConnect_ = false;
        }
    screen->zoomWaves.HotCueOn[0][0] = 0;
}

// The transition lesson's movie list page: a list button centred on the
// view opens the transition effects' movie list in the desktop's browser;
// Next goes on with the closing page.
TEST_F (Tutorial, TheTransitionLessonsListButtonOpensTheMovieList)
{
    testkit::RecordingUrlOpener opener;
    auto view = TutorialView::open (*screen);
    view->dispTutorialMenu();
    view->pushMenuSelect (6);
    view->chgProgressChi (7);
    view->transitionFX_movieList();
    EXPECT_EQ (view->progressNowCnt, 8);
    std::shared_ptr<ui::Button> list;
    for (const auto& child : view->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button> (child); button != nullptr && button->currentTitle() == "Movie list")
            list = button;
    ASSERT_NE (list, nullptr);
    EXPECT_NEAR (list->getCenter().x, view->width() / 2.0, 1.0);
    EXPECT_NEAR (list->getCenter().y, view->height() / 2.0, 1.0);
    press (*list);
    const auto record = opener.waitForRecord();
    ASSERT_EQ (record.size(), 2);
    EXPECT_EQ (record[1], "https://help.brenmar-dj.example/app/movie-lists/transition-effects");
    EXPECT_EQ (view->selectMenuNum, 7); // the page stays
    press (*view->nextBtn);
    EXPECT_EQ (view->progressNowCnt, 9);
}
