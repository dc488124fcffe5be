// The hint overlay over the deck screen in a real window on an X display
// (Xvfb), read back from X window dumps taken without and with it: inside
// the cut-outs the screen shows as it was, everywhere else it is darkened by
// the dimming colour at 0.92.

#include "tests/Platform/UI/WindowTestMain.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/WindowHost.h"
#include "Source/screens/deck/DeckDJSystemNotifyChangeConnectedDevice.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/CommonDefinition.h"
#include "Source/screens/shell/PopHintBaseView.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "Source/screens/tutorial/Tutorialhelper.h"
#include "Source/settings/PreferenceManager.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/ui/Snapshot.h"
#include "support/ui/ScreenDump.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kWidth = 1334, kHeight = 750;

juce::Image dumpScreen (testkit::TemporaryFolder& folder, const juce::String& name)
{
    return testkit::dumpDisplay (folder, name, kWidth, kHeight);
}

bool nearEdge (juce::Rectangle<double> r, double x, double y, double margin)
{
    return r.expanded (margin).contains (x, y) && ! r.reduced (margin).contains (x, y);
}
// The deck screen in a window on the display, from settings of its own
// (never what an earlier run or the user stored: a stored track that no
// longer loads would put a caution over the screen), with the screens'
// clock standing so that nothing moves between dumps.
struct ShownDeckScreen
{
    ShownDeckScreen()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0, 0, kWidth, kHeight }, 1.0);
        window->setRootViewController (screen);
        window->layoutIfNeeded();
        host = std::make_unique<ui::WindowHost> (window);
        host->showOnDesktop ({ 0, 0 });
        testkit::pumpMessages (800);
    }
    ~ShownDeckScreen()
    {
        host.reset();
        platform::UserDefaults::setStandardFile ({});
    }
    testkit::TemporaryFolder folder;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window> (ui::Rect (0, 0, kWidth, kHeight));
    std::shared_ptr<deck::JogMainViewController> screen = deck::JogMainViewController::sharedInstance();
    std::unique_ptr<ui::WindowHost> host;
};
} // namespace

TEST (PopHintWindow, CutOutsShowTheScreenAndTheRestIsDimmedAt0Point92)
{
    if (! testkit::windowTestsHaveADisplay())
        GTEST_SKIP() << "No X display and no Xvfb (xvfb-run): scripts/setup installs xvfb; window tests skipped";

    ShownDeckScreen shown;
    auto& folder = shown.folder;
    auto& window = shown.window;
    auto& screen = shown.screen;

    const auto before = dumpScreen (folder, "before");
    ASSERT_TRUE (before.isValid());

    shell::PopHintBaseView::openOnDeckScreen (*screen);
    std::shared_ptr<shell::PopHintBaseView> overlay;
    for (const auto& v : screen->getView()->subviews())
        if (auto o = std::dynamic_pointer_cast<shell::PopHintBaseView> (v))
            overlay = o;
    ASSERT_NE (overlay, nullptr);
    window->layoutIfNeeded();
    testkit::pumpMessages (800);
    const auto after = dumpScreen (folder, "after");
    ASSERT_TRUE (after.isValid());
    testkit::writePng (after, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pop-hint-xvfb.png"));

    std::vector<ui::Rect> cutOuts, frames;
    for (const auto& text : overlay->cutOuts)
        cutOuts.push_back (shell::CommonDefinition::rectFromString (text));
    for (const auto& v : overlay->subviews())
        if (v->tag > 0)
            frames.push_back (v->getFrame());
    const auto closeArea = overlay->closeButton->getFrame().expanded (2.0);
    // The header's hint button shows the hint mode as selected: the screen
    // itself changes there.
    const auto& hintButton = *screen->JogHeaderView_->PopHintBtn_;
    const auto hintButtonArea = hintButton.convertRectTo (hintButton.getBounds(), nullptr).expanded (1.0);

    int clear = 0, dimmed = 0, wrong = 0;
    juce::String firstWrong;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const double cx = x + 0.5, cy = y + 0.5;
            // The dashed frames, the cut-outs' anti-aliased edges and the
            // close button are left out.
            bool skip = closeArea.contains (cx, cy) || hintButtonArea.contains (cx, cy);
            for (const auto& f : frames)
                skip = skip || nearEdge (f, cx, cy, 2.0);
            int inside = 0;
            for (const auto& r : cutOuts)
            {
                skip = skip || nearEdge (r, cx, cy, 1.0);
                inside += r.contains (cx, cy) ? 1 : 0;
            }
            if (skip)
                continue;
            const auto b = before.getPixelAt (x, y), a = after.getPixelAt (x, y);
            const bool open = inside % 2 == 1;
            bool ok = true;
            for (const auto& [was, now] : { std::pair (b.getRed(), a.getRed()), std::pair (b.getGreen(), a.getGreen()),
                                            std::pair (b.getBlue(), a.getBlue()) })
            {
                const double expected = open ? was : was * 0.08 + 20.0 * 0.92;
                ok = ok && std::abs (now - expected) <= (open ? 0.0 : 2.0);
            }
            (open ? clear : dimmed) += 1;
            if (! ok && wrong++ == 0)
                firstWrong << x << ", " << y << (open ? " (cut-out)" : " (dimmed)") << ": " << b.toDisplayString (false)
                           << " became " << a.toDisplayString (false);
        }
    EXPECT_EQ (wrong, 0) << firstWrong;
    EXPECT_GT (clear, 2000);
    EXPECT_GT (dimmed, kWidth * kHeight / 2);

    overlay->pushEndPopHint();
}

// The tutorial over the deck screen in a real window: a press inside the
// oval of the hole over the settings button reaches that button; a press in
// the hole's corner (outside the oval) or on the dim does not. The pages
// are written as pictures for a look.
TEST (TutorialWindow, APressReachesTheDeckScreenOnlyInsideTheOval)
{
    if (! testkit::windowTestsHaveADisplay())
        GTEST_SKIP() << "No X display and no Xvfb (xvfb-run): scripts/setup installs xvfb; window tests skipped";
    ShownDeckScreen shown;
    auto& folder = shown.folder;
    auto& window = shown.window;
    auto& screen = shown.screen;

    auto& settingButton = *screen->JogHeaderView_->SettingBtn_;
    int presses = 0;
    settingButton.addTarget (ui::Control::touchDown, [&] (ui::Control&, ui::Control::Event) { ++presses; });

    auto view = tutorial::TutorialView::open (*screen);
    window->layoutIfNeeded();
    testkit::pumpMessages (400);
    EXPECT_TRUE (testkit::matchesGolden (dumpScreen (folder, "start"), "tutorial-start"));
    view->ready_connect();
    view->setting_ready();
    window->layoutIfNeeded();
    testkit::pumpMessages (400);
    EXPECT_TRUE (testkit::matchesGolden (dumpScreen (folder, "connection"), "tutorial-connection"));

    const auto hole = settingButton.convertRectTo (settingButton.getBounds(), nullptr);
    const auto click = [&] (double x, double y) {
        const auto result = testkit::runTool ("xdotool", { "mousemove", juce::String (juce::roundToInt (x)), juce::String (juce::roundToInt (y)),
                                                           "click", "1" },
                                              20000);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        testkit::pumpMessages (300);
    };
    click (hole.getX() + 2, hole.getY() + 2); // the hole's corner
    click (hole.getX() - 40, hole.getBottom() + 60); // the dim
    EXPECT_EQ (presses, 0);
    click (hole.getCentreX(), hole.getCentreY());
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return presses == 1; }, 10000));

    const auto picture = [&] (const char* name) {
        window->layoutIfNeeded();
        testkit::pumpMessages (300);
        EXPECT_TRUE (testkit::matchesGolden (dumpScreen (folder, name), juce::String ("tutorial-") + name)) << name;
    };
    screen->ConnectDeviceType_ = 3;
    view->check_readyDump();
    screen->updateSliderPos (5, 1.0f);
    view->check_chFader();
    picture ("check");
    screen->ConnectDeviceType_ = 0;
    view->dispTutorialMenu();
    picture ("menu");

    // The lessons' title pages and on-screen steps with their touch-through
    // holes over deck 1's play button and track area.
    view->pushMenuSelect (0);
    picture ("mix-title");
    view->musicPlay_L();
    picture ("mix-play");
    // The browser step (the same page with the entry controller): the hole
    // over deck 1's track area.
    view->dispTutorialMenu();
    view->pushMenuSelect (0);
    view->selectMusic_1();
    picture ("mix-select");
    view->dispTutorialMenu();
    view->pushMenuSelect (1);
    picture ("viewing-title");
    // The other lessons' title pages.
    const char* const titles[] = { "filter-title", "hotcue-title", "loop-title", "effect-title", "transitionfx-title", "phrasesync-title" };
    for (int lesson = 2; lesson < 8; ++lesson)
    {
        view->dispTutorialMenu();
        view->pushMenuSelect (lesson);
        picture (titles[lesson - 2]);
    }

    // Each other lesson's touch-through step on the screen alone: the hole
    // over the control the step asks the user to touch.
    const auto lessonAt = [&] (int lesson) {
        view->dispTutorialMenu();
        view->pushMenuSelect (lesson - 1);
    };
    // Deck 2's headphone cue shows with the split output on (the lesson's
    // settings step).
    auto& preferences = PreferenceManager::sharedManager();
    preferences.setValue ("Audio Split", 1);
    platform::NotificationCenter::defaultCenter().post ("PreferenceNotificationAudioSplitChanged");
    lessonAt (2);
    view->viewing_pushHeadPhoneCue();
    picture ("viewing-cue");
    preferences.setValue ("Audio Split", 0);
    platform::NotificationCenter::defaultCenter().post ("PreferenceNotificationAudioSplitChanged");
    lessonAt (3);
    view->chgCrossFader_R();
    picture ("filter-crossfader");
    lessonAt (4);
    view->performancePanelL();
    picture ("hotcue-panel");
    // The loop and effect lessons: deck 1's performance panel opened
    // through the hole, the hole over the lesson's entry of its menu.
    const auto touchThrough = [&] (const char* name) {
        window->layoutIfNeeded();
        const auto r = shell::CommonDefinition::getRectTargetSearch (name);
        ASSERT_FALSE (r.isEmpty()) << name;
        window->touchBegan (0, r.getCentre());
        window->touchEnded (0, r.getCentre());
        testkit::pumpMessages (100);
        ui::Clock::shared().advance (1.0); // the panel's opening
    };
    for (const auto& [lesson, name] : { std::pair (5, "loop-panel-menu"), std::pair (6, "effect-panel-menu") })
    {
        lessonAt (lesson);
        view->performancePanelL();
        touchThrough ("PerformP");
        picture (name);
        tutorial::Tutorialhelper::closePerformance (*screen);
        ui::Clock::shared().advance (1.0); // the panel's closing
        testkit::pumpMessages (100);
    }
    lessonAt (7);
    view->transitionFX_select();
    view->transitionFX_Exe();
    picture ("transitionfx-button");
    lessonAt (8);
    view->phraseSync_Ready();
    picture ("phrasesync-button");

    // xdotool plays the mix lesson on the screen to its end: Next, the deck
    // screen's play and sync buttons through the holes and a drag of its
    // crossfader (the browser's part is its notifications).
    const auto clickOn = [&] (const ui::Rect& r) { click (r.getCentreX(), r.getCentreY()); };
    const auto nextButton = [&] {
        window->layoutIfNeeded();
        return view->nextBtn->convertRectTo (view->nextBtn->getBounds(), nullptr);
    };
    const auto target = [] (const char* name) { return shell::CommonDefinition::getRectTargetSearch (name); };
    auto& centre = platform::NotificationCenter::defaultCenter();
    view->dispTutorialMenu();
    view->pushMenuSelect (0);
    clickOn (nextButton());
    EXPECT_EQ (view->progressNowCnt, 2);
    centre.post ("NotificationLeftDeck");
    centre.post ("NotificationBrowseClose");
    clickOn (target ("PlayBtnL"));
    EXPECT_EQ (view->progressNowCnt, 4);
    centre.post ("NotificationRightDeck");
    centre.post ("NotificationBrowseClose");
    clickOn (target ("PlayBtnR"));
    clickOn (target ("SyncBtnR"));
    ASSERT_EQ (view->progressNowCnt, 7);
    const auto fader = target ("CrossFader");
    juce::StringArray drag { "mousemove", juce::String (juce::roundToInt (fader.getCentreX())), juce::String (juce::roundToInt (fader.getCentreY())),
                             "mousedown", "1" };
    for (int i = 1; i <= 8; ++i)
        drag.addArray ({ "mousemove", juce::String (juce::roundToInt (fader.getCentreX() + fader.getWidth() * i / 8.0)),
                         juce::String (juce::roundToInt (fader.getCentreY())), "sleep", "0.02" });
    drag.addArray ({ "mouseup", "1" });
    const auto dragged = testkit::runTool ("xdotool", drag, 20000);
    EXPECT_EQ (dragged.exitCode, 0) << dragged.output;
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return view->nextBtn != nullptr && ! view->nextBtn->isHidden(); }, 10000));
    clickOn (nextButton());
    EXPECT_EQ (view->progressNowCnt, 8);
    clickOn (nextButton());
    ASSERT_NE (view->menu, nullptr);
    EXPECT_EQ (view->menu->superview(), view.get());
    EXPECT_EQ (view->selectMenuNum, 0);
    view->TutorialEnd (true);

    // With the entry controller (its layout on the screen): the lessons'
    // steps that leave a control of the screen to touch, the browser's track
    // area, the settings button and deck 1's pad mode buttons.
    deck::DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice (*screen, "KZT-410", true);
    ui::Clock::shared().advance (3.4);
    testkit::pumpMessages (300);
    ASSERT_EQ (screen->ConnectDeviceType_, 3);
    view = tutorial::TutorialView::open (*screen);
    const std::pair<int, void (tutorial::TutorialView::*)()> entrySteps[] = {
        { 1, &tutorial::TutorialView::selectMusic_1 }, { 2, &tutorial::TutorialView::viewing_openSetting },
        { 4, &tutorial::TutorialView::hotCue_PadTap }, { 5, &tutorial::TutorialView::loop_PadTap },
        { 6, &tutorial::TutorialView::fx_PadTap },
    };
    const char* const entryNames[] = { "entry-mix-select", "entry-viewing-setting", "entry-hotcue-padmode", "entry-loop-padmode",
                                       "entry-effect-padmode" };
    for (size_t n = 0; n < std::size (entrySteps); ++n)
    {
        lessonAt (entrySteps[n].first);
        if (entrySteps[n].first >= 4)
            view->musicPlay_L(); // the pad mode step follows deck 1's play
        ((*view).*entrySteps[n].second)();
        picture (entryNames[n]);
    }
    view->TutorialEnd (true);
    deck::DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice (*screen, "KZT-410", false);
}
