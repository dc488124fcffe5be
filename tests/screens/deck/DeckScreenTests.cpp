// The deck screen without an engine: its construction, layout passes,
// timers, header and information bar. The screen is one per process and its
// first-time steps run once per process, so every case runs in a process of
// its own.

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/PopupDisplaySelectBtn.h"
#include "Source/screens/shell/Palette.h"
#include "Source/waveform/views/WaveLoudView.h"

#include "support/TemporaryFolder.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

using deck::JogMainViewController;

namespace
{
// Records whether the layout values existed when it was first laid out.
class LayoutProbe : public ui::View
{
public:
    void layoutSubviews() override
    {
        ++layouts;
        sawValues = shell::SizeCompatibility::geometry().isLaidOut();
        frameWhenLaidOut = shell::SizeCompatibility::RectMake_XY (0.0f, 0.0f, 667.0f, 375.0f, { 667.0, 375.0 }, true, true);
    }
    int layouts = 0;
    bool sawValues = false;
    ui::Rect frameWhenLaidOut;
};

// Settings in a folder of the test's own, the clock manual.
struct Fixture
{
    Fixture()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Clock::shared().setManual (true);
    }
    ~Fixture() { platform::UserDefaults::setStandardFile ({}); }
    testkit::TemporaryFolder folder;
};

std::shared_ptr<ui::Window> deckScreenWindow (double width, double height)
{
    ui::Screen::setMain ({ 0.0, 0.0, width, height }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, width, height));
    window->setRootViewController (JogMainViewController::sharedInstance());
    return window;
}

// The deck screen in a 1334 × 750 window that has been shown.
std::shared_ptr<ui::Window> shownDeckScreen()
{
    auto window = deckScreenWindow (1334.0, 750.0);
    window->makeKey();
    return window;
}

juce::Colour opaque (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).withAlpha ((std::uint8_t) 255);
}

ui::Point centreOf (const ui::View& v)
{
    return v.convertPointTo (v.getBounds().getCentre(), nullptr);
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    const auto difference = testkit::compareImages (a, b, 0);
    return ! difference.sizesDiffer && difference.pixelsOff == 0;
}

void tap (ui::Window& window, const ui::View& v)
{
    window.touchBegan (0, centreOf (v));
    window.touchEnded (0, centreOf (v));
}
} // namespace

TEST (DeckScreen, ThereIsOneDeckScreen)
{
    EXPECT_EQ (JogMainViewController::sharedInstance(), JogMainViewController::sharedInstance());
    auto screen = JogMainViewController::sharedInstance();
    for (const std::int64_t type : { 0, 1, 2, 4 })
    {
        screen->ConnectDeviceType_ = type;
        EXPECT_FALSE (JogMainViewController::connectFennick()) << type;
    }
    screen->ConnectDeviceType_ = 3;
    EXPECT_TRUE (JogMainViewController::connectFennick());
    screen->ConnectDeviceType_ = 0;
}

TEST (DeckScreen, BeatsAreHandedOutAndTakenAsCopies)
{
    auto screen = JogMainViewController::sharedInstance();
    std::vector<std::uint64_t> entries { 1 | (12000u << 16) | (std::uint64_t (500) << 32), 2 | (12000u << 16) | (std::uint64_t (1000) << 32) };
    screen->setBeats1_ (entries);
    entries.push_back (3);
    EXPECT_EQ (screen->beats1_().size(), 2u);
    auto copy = screen->beats1_();
    copy[0] = 0;
    EXPECT_NE (screen->beats1_()[0], 0u);
    EXPECT_TRUE (screen->beats2_().empty());
    EXPECT_EQ (screen->coverArtColor1_, shell::Palette::deck1);
    EXPECT_EQ (screen->coverArtColor2_, shell::Palette::deck2);
}

TEST (DeckScreen, NoViewIsLaidOutBeforeTheLayoutValuesExist)
{
    Fixture f;
    shell::SizeCompatibility::useGeometry (nullptr);
    auto window = deckScreenWindow (1334.0, 750.0);
    auto screen = JogMainViewController::sharedInstance();
    screen->setSafeAreaInsets (0.0, 0.0, 0.0, 0.0);
    auto probe = std::make_shared<LayoutProbe>();
    screen->getView()->addSubview (probe);
    window->makeKey();

    EXPECT_GE (probe->layouts, 1);
    EXPECT_TRUE (probe->sawValues);
    EXPECT_EQ (probe->frameWhenLaidOut, ui::Rect (0.0, 0.0, 1334.0, 750.0));
    const auto& g = screen->geometry();
    EXPECT_EQ (g.screenSize, (ui::Size { 1334.0, 750.0 }));
    EXPECT_NEAR (g.mainScreenWidth, 1333.3333333, 1e-3);
    EXPECT_EQ (g.mainScreenHeight, 750.0);
    EXPECT_FALSE (g.safeArea);
    EXPECT_FLOAT_EQ (screen->m_Hwidth, 1134.0f);
    EXPECT_FLOAT_EQ (screen->m_HdataWidth, 1134.0f);
    EXPECT_FLOAT_EQ (screen->m_Jwidth, 450.0f);
    EXPECT_FLOAT_EQ (screen->m_JdataWidth, 450.0f);
    EXPECT_FLOAT_EQ (screen->m_Vwidth, 436.0f - 20.0f);
    EXPECT_FLOAT_EQ (screen->m_VTikowidth, 436.0f + 46.0f);
    probe->removeFromSuperview();
    // Header and information bar in the screen's grey, the deck area (the
    // jog layout) and the centre panel black.
    const auto image = window->snapshot();
    for (const int x : { 1000, 1329 })
        EXPECT_EQ (opaque (image, x, 30), shell::Palette::grey15) << x;
    for (const int x : { 5, 667, 1000, 1329 })
        EXPECT_EQ (opaque (image, x, 375), shell::Palette::black) << x;
}

TEST (DeckScreen, SafeAreaInsetsShrinkTheDeckAreaAndAreFilledBlack)
{
    Fixture f;
    auto window = deckScreenWindow (1624.0, 750.0);
    auto screen = JogMainViewController::sharedInstance();
    screen->setSafeAreaInsets (0.0, 88.0, 42.0, 88.0);
    window->makeKey();
    const auto& g = screen->geometry();
    EXPECT_TRUE (g.safeArea);
    EXPECT_EQ (g.screenSize, (ui::Size { 1448.0, 708.0 }));
    EXPECT_NEAR (g.mainScreenWidth, 708.0 * 16.0 / 9.0, 1e-3); // the 16:9 box of a wider area
    EXPECT_EQ (g.mainScreenHeight, 708.0);
    const auto image = window->snapshot();
    EXPECT_EQ (image.getPixelAt (40, 300).getRed(), 0);      // the left inset
    EXPECT_EQ (image.getPixelAt (1200, 20).getRed(), 15);    // the header beside the settings button
    EXPECT_EQ (image.getPixelAt (1600, 300).getGreen(), 0);  // the right inset
    EXPECT_EQ (opaque (image, 800, 740), shell::Palette::black); // the bottom inset
    // The header's part of the side insets is the header's grey.
    EXPECT_EQ (opaque (image, 40, 20), shell::Palette::grey15);
}

// The 16:9 box, and later layout passes that change nothing.
class DeckScreenSizes : public testing::TestWithParam<ui::Size>
{
};

TEST_P (DeckScreenSizes, TheFirstPassSetsTheGeometryAndLaterPassesRebuildNothing)
{
    Fixture f;
    const auto size = GetParam();
    auto window = deckScreenWindow (size.width, size.height);
    auto screen = JogMainViewController::sharedInstance();
    window->makeKey();
    const auto first = window->snapshot();
    const auto geometry = screen->geometry();
    const auto header = screen->JogHeaderView_->getFrame();
    const double longSide = std::max (size.width, size.height), shortSide = std::min (size.width, size.height);
    EXPECT_EQ (geometry.screenSize, (ui::Size { longSide, shortSide }));
    if (longSide > shortSide * 16.0 / 9.0)
    {
        EXPECT_EQ (geometry.mainScreenWidth, shortSide * (double) (16.0f / 9.0f));
        EXPECT_EQ (geometry.mainScreenHeight, shortSide);
    }
    else
    {
        EXPECT_EQ (geometry.mainScreenWidth, longSide);
        EXPECT_EQ (geometry.mainScreenHeight, longSide * 0.5625);
    }
    for (int pass = 0; pass < 3; ++pass)
    {
        screen->setSafeAreaInsets (10.0, 20.0, 10.0, 20.0); // read once: no effect now
        screen->getView()->setNeedsLayout();
        window->setNeedsLayout();
        const auto image = window->snapshot();
        EXPECT_EQ (screen->getView()->getFrame(), window->getBounds()) << pass;
        EXPECT_EQ (screen->geometry().screenSize, geometry.screenSize) << pass;
        EXPECT_EQ (screen->JogHeaderView_->getFrame(), header) << pass;
        EXPECT_EQ (screen->contentBuilds(), 1) << pass;
        EXPECT_TRUE (sameImage (image, first)) << pass;
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, DeckScreenSizes,
                          testing::Values (ui::Size { 1334.0, 750.0 }, ui::Size { 1624.0, 750.0 }, ui::Size { 1000.0, 750.0 },
                                           ui::Size { 800.0, 1200.0 }));

TEST (DeckScreen, FirstStartTakesTheDefaultsAndTheJogLayout)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ (defaults.integerForKey ("STANDALONE_DISPLAY_MODE"), 0);
    EXPECT_EQ (screen->DisplayMode_, 0u);
    EXPECT_FALSE (screen->JogbView_->isHidden());
    EXPECT_TRUE (screen->HorizontalWaveView_->isHidden());
    EXPECT_TRUE (screen->VerticalWaveView_->isHidden());
    EXPECT_EQ (screen->JogZoomWaveTime1_, 4500);
    EXPECT_EQ (screen->JogZoomWaveTime2_, 4500);
    EXPECT_EQ (screen->HorizontalZoomWaveTime1_, 4500);
    EXPECT_EQ (screen->HorizontalZoomWaveTime2_, 4500);
    EXPECT_EQ (screen->VerticalZoomWaveTime1_, 2500);
    EXPECT_EQ (screen->VerticalZoomWaveTime2_, 2500);
    EXPECT_TRUE (defaults.boolForKey ("DECK1_MASETR_TEMPO"));
    EXPECT_EQ (defaults.doubleForKey ("DECK_SAMPLERVOLUME"), 1.0);
    EXPECT_EQ (defaults.stringForKey ("FILTER MIX"), "FILTER MIX");
    EXPECT_EQ (JogMainViewController::registeredDefaults().size(), 38);
    // Only the two pad dictionaries were written (the migration stores them).
    const auto stored = juce::JSON::parse (f.folder.file ("defaults.json"));
    ASSERT_NE (stored.getDynamicObject(), nullptr);
    EXPECT_EQ (stored.getDynamicObject()->getProperties().size(), 3); // and the layout mode
    const auto pads = defaults.objectForKey ("DECK2_FX_PAD");
    EXPECT_EQ (pads["Fx1"].toString(), "ROLL");
    EXPECT_EQ (pads["Fx8"].toString(), "R.ECHO");
    EXPECT_EQ (defaults.objectForKey ("DECK1_LOOP")["Loop1"].toString(), "1/16");
}

TEST (DeckScreen, StoredSixPadDictionariesGainPadsSevenAndEight)
{
    Fixture f;
    auto& defaults = platform::UserDefaults::standard();
    juce::DynamicObject::Ptr six (new juce::DynamicObject());
    for (int i = 1; i <= 6; ++i)
    {
        six->setProperty ("Fx" + juce::String (i), "ECHO");
        six->setProperty ("FxVal" + juce::String (i), "1/4");
    }
    defaults.setObject (juce::var (six.get()), "DECK1_FX_PAD");
    // Deck 2 has an Fx7 of its own without its value: it keeps both as they are.
    juce::DynamicObject::Ptr withSeven (new juce::DynamicObject());
    withSeven->setProperty ("Fx7", "SWEEP");
    defaults.setObject (juce::var (withSeven.get()), "DECK2_FX_PAD");
    defaults.setInteger (7, "STANDALONE_DISPLAY_MODE");

    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    const auto deck1 = defaults.objectForKey ("DECK1_FX_PAD");
    EXPECT_EQ (deck1.getDynamicObject()->getProperties().size(), 16);
    EXPECT_EQ (deck1["Fx6"].toString(), "ECHO");
    EXPECT_EQ (deck1["Fx7"].toString(), "REVERB");
    EXPECT_EQ (deck1["FxVal7"].toString(), "60%");
    EXPECT_EQ (deck1["Fx8"].toString(), "R.ECHO");
    EXPECT_EQ (deck1["FxVal8"].toString(), "1/2");
    const auto deck2 = defaults.objectForKey ("DECK2_FX_PAD");
    EXPECT_EQ (deck2["Fx7"].toString(), "SWEEP");
    EXPECT_FALSE (deck2.getDynamicObject()->hasProperty ("FxVal7"));
    EXPECT_EQ (deck2["Fx8"].toString(), "R.ECHO");
    // A stored layout outside 0..2 gives the jog layout, and stores it.
    EXPECT_EQ (screen->DisplayMode_, 0u);
    EXPECT_FALSE (screen->JogbView_->isHidden());
    EXPECT_EQ (defaults.integerForKey ("STANDALONE_DISPLAY_MODE"), 0);
}

TEST (DeckScreen, BothTimersStartOnce0Point1SecondsAfterTheFirstAppearance)
{
    Fixture f;
    auto window = deckScreenWindow (1334.0, 750.0);
    auto screen = JogMainViewController::sharedInstance();
    auto& clock = ui::Clock::shared();
    clock.advance (0.5); // nothing before the screen appears
    window->makeKey();
    EXPECT_EQ (screen->StateConfirmTimer_, nullptr);
    EXPECT_EQ (screen->getView()->viewWithIdentifier ("DummyLaunch"), nullptr); // the launch cover is lifted
    clock.advance (0.099);
    EXPECT_EQ (screen->StateConfirmTimer_, nullptr);
    clock.advance (0.002);
    ASSERT_NE (screen->StateConfirmTimer_, nullptr);
    ASSERT_NE (screen->LevelMeterTimer_, nullptr);
    const auto confirm = screen->StateConfirmTimer_;
    // Appearing again starts nothing more.
    screen->viewWillAppear (false);
    screen->viewDidAppear (false);
    clock.advance (0.3);
    screen->viewDidAppear (false);
    const int ticks = screen->stateConfirmTicks, meters = screen->levelMeterTicks;
    clock.advance (1.0);
    EXPECT_EQ (screen->StateConfirmTimer_, confirm);
    EXPECT_EQ (screen->stateConfirmTicks - ticks, 10);
    EXPECT_EQ (screen->levelMeterTicks - meters, 20);
    EXPECT_EQ (screen->JogRotationTimer_, nullptr); // until a track loads
}

TEST (DeckScreen, EmptyDecksBlinkTheirLoadHint)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& clock = ui::Clock::shared();
    for (int d = 0; d < 2; ++d)
    {
        auto& hint = *screen->JogaView_->CoverArtAnimation_[(size_t) d];
        EXPECT_EQ (hint.superview(), screen->JogaView_->TapLoadLabel_[(size_t) d].get());
        EXPECT_TRUE (hint.hasAnimations()) << d;
    }
    // Down to alpha 0 in 1 s and back in the next.
    clock.advance (1.0);
    EXPECT_NEAR (screen->JogaView_->CoverArtAnimation_[0]->presentationAlpha(), 0.0, 0.02);
    clock.advance (1.0);
    EXPECT_NEAR (screen->JogaView_->CoverArtAnimation_[0]->presentationAlpha(), 1.0, 0.02);
    // Going to the background stops it at alpha 1; the foreground starts it again.
    platform::NotificationCenter::defaultCenter().post ("UIApplicationDidEnterBackgroundNotification");
    EXPECT_FALSE (screen->JogaView_->CoverArtAnimation_[1]->hasAnimations());
    EXPECT_EQ (screen->JogaView_->CoverArtAnimation_[1]->getAlpha(), 1.0);
    clock.advance (3.0);
    EXPECT_FALSE (screen->JogaView_->CoverArtAnimation_[1]->hasAnimations());
    platform::NotificationCenter::defaultCenter().post ("UIApplicationWillEnterForegroundNotification");
    EXPECT_TRUE (screen->JogaView_->CoverArtAnimation_[1]->hasAnimations());
}

TEST (DeckScreen, RunningTimeIsRecordedInWholeMinutes)
{
    Fixture f;
    double now = 1.0e9;
    auto screen = JogMainViewController::sharedInstance();
    screen->currentTime = [&now] { return now; };
    auto window = deckScreenWindow (1334.0, 750.0);
    now += 59.0;
    platform::NotificationCenter::defaultCenter().post ("UIApplicationWillTerminateNotification");
    EXPECT_EQ (screen->lastLaunchMinutes_, 0);
    // A minute in the background (no deck playing) is not counted.
    screen->LauncningTime_ = 0.0;
    screen->WakeUpTime_ = now;
    now += 50.0;
    platform::NotificationCenter::defaultCenter().post ("UIApplicationDidEnterBackgroundNotification");
    now += 60.0;
    platform::NotificationCenter::defaultCenter().post ("UIApplicationWillEnterForegroundNotification");
    now += 20.0;
    platform::NotificationCenter::defaultCenter().post ("UIApplicationWillTerminateNotification");
    EXPECT_EQ (screen->lastLaunchMinutes_, 1);
    screen->currentTime = [] { return (double) juce::Time::currentTimeMillis() / 1000.0; };
}

TEST (DeckScreen, TheTimeModeButtonTwiceRestoresTheLabelAndTheSetting)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& bar = *screen->JogaView_;
    auto& defaults = platform::UserDefaults::standard();
    const auto elapsed = bar.TimeLabel (1).getFrame();
    EXPECT_EQ (elapsed, ui::Rect (376.0, 1.0, 100.0, 60.0));
    bar.btnPlayTimeDidPush (1);
    EXPECT_TRUE (defaults.boolForKey ("DECK1_TIME_MODE"));
    EXPECT_TRUE (bar.PlayTimeRemain (1));
    EXPECT_EQ (bar.TimeLabel (1).getFrame(), ui::Rect (376.0, 28.0, 100.0, 28.0));
    EXPECT_EQ (bar.RemainTimeLabel_[0]->getAlpha(), 1.0);
    EXPECT_FALSE (bar.PlayTimeRemain (2));
    bar.btnPlayTimeDidPush (1);
    EXPECT_FALSE (defaults.boolForKey ("DECK1_TIME_MODE"));
    EXPECT_EQ (bar.TimeLabel (1).getFrame(), elapsed);
    EXPECT_EQ (bar.RemainTimeLabel_[0]->getAlpha(), 0.0);
}

TEST (DeckScreen, AModeButtonClosesThePullDownAndSwitchesTheLayout)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& header = *screen->JogHeaderView_;
    auto& popup = *header.PopupDisplaySelectBtn_;
    EXPECT_TRUE (popup.isHidden());
    tap (*window, *header.DisplaySelectBtn_);
    EXPECT_FALSE (popup.isHidden());
    EXPECT_FALSE (screen->DisplaySelectPullDownBackView_->isHidden());

    // The mode changes with the pull-down already closed.
    bool closedWhenSwitched = false;
    popup.HorizontalWaveBtn_->addTarget (ui::Control::touchDown, [&] (ui::Control&, ui::Control::Event) {
        closedWhenSwitched = popup.isHidden() && screen->DisplayMode_ == 1;
    });
    tap (*window, *popup.HorizontalWaveBtn_);
    EXPECT_TRUE (closedWhenSwitched);
    EXPECT_TRUE (popup.isHidden());
    EXPECT_TRUE (screen->DisplaySelectPullDownBackView_->isHidden());
    EXPECT_EQ (screen->DisplayMode_, 1u);
    EXPECT_FALSE (screen->HorizontalWaveView_->isHidden());
    EXPECT_TRUE (screen->JogbView_->isHidden());
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey ("STANDALONE_DISPLAY_MODE"), 1);

    // A touch beside an open pull-down closes it and changes nothing.
    tap (*window, *header.DisplaySelectBtn_);
    window->touchBegan (0, { 1200.0, 600.0 });
    window->touchEnded (0, { 1200.0, 600.0 });
    ui::Clock::shared().advance (0.2);
    EXPECT_TRUE (popup.isHidden());
    EXPECT_EQ (screen->DisplayMode_, 1u);
}

TEST (DeckScreen, HintModeSwitchesTheHintButton)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& button = *screen->JogHeaderView_->PopHintBtn_;
    EXPECT_TRUE (sameImage (button.currentImage().rasterize (1.0), ui::Image::named ("btn_pophint_1nrm").rasterize (1.0)));
    platform::NotificationCenter::defaultCenter().post ("PopHintNotificationDidEnter");
    const auto selected = button.currentImage().rasterize (1.0);
    EXPECT_TRUE (sameImage (selected, ui::Image::named ("btn_pophint_2slc").rasterize (1.0)));
    platform::NotificationCenter::defaultCenter().post ("PopHintNotificationDidExit");
    EXPECT_TRUE (sameImage (button.currentImage().rasterize (1.0), ui::Image::named ("btn_pophint_1nrm").rasterize (1.0)));
}

TEST (DeckScreen, LoopButtonsAndOverlayWithoutATrack)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    struct Case
    {
        std::int64_t in, out;
        int state;
        bool halve, twice;
    };
    for (const auto& c : { Case { 1000, 1013, 1, false, false }, Case { 1000, 1014, 1, true, false }, Case { 1000, 0, 1, true, true },
                           Case { 1000, 5000, 0, false, false } })
    {
        screen->LoopInTime1_ = c.in;
        screen->LoopOutTime1_ = c.out;
        screen->loopStateSetting (0, c.state, false);
        EXPECT_EQ (screen->LoopHalveEnabled1_, c.halve) << c.in << ".." << c.out;
        EXPECT_EQ (screen->LoopDoubleEnabled1_, c.twice) << c.in << ".." << c.out;
        EXPECT_TRUE (screen->LoudView1_->LoopView_->isHidden()); // no track: nowhere to place it
    }
}

TEST (DeckScreen, TempoLabelsAndTheBpmTextPerDeck)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    screen->tempoRangeBtnState (10, 0);
    screen->tempoRangeBtnState (100, 1);
    EXPECT_EQ (screen->TempoRangeText1_, juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "10%");
    EXPECT_EQ (screen->TempoRangeColour1_, juce::Colour (255, 66, 110));
    EXPECT_EQ (screen->TempoRangeText2_, "WIDE");
    screen->tempoRangeBtnState (6, 1); // deck 2's range leaves deck 1's label
    EXPECT_EQ (screen->TempoRangeText1_, juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "10%");
    EXPECT_EQ (screen->TempoRangeColour2_, juce::Colour (78, 245, 78));
    screen->tempoRangeBtnState (7, 1); // no label for another range
    EXPECT_EQ (screen->TempoRangeText2_, "");

    // 128.0: "128." large, the tenth small (15 and 10 of 667 of the 16:9 width).
    const auto text = JogMainViewController::bpmAttributedText ("128.0", screen->geometry().mainScreenWidth);
    ASSERT_EQ (text.getNumAttributes(), 2);
    EXPECT_EQ (text.getAttribute (0).range, juce::Range<int> (0, 4));
    EXPECT_EQ (text.getAttribute (1).range, juce::Range<int> (4, 5));
    EXPECT_NEAR (text.getAttribute (0).font.getHeight(), 1333.333 * 15.0 / 667.0, 1e-2);
    EXPECT_NEAR (text.getAttribute (1).font.getHeight(), 1333.333 * 10.0 / 667.0, 1e-2);
    EXPECT_EQ (JogMainViewController::bpmAttributedText ({}, 1334.0).getNumAttributes(), 0);
}

TEST (DeckScreen, TheJogTimerWithoutTracksOrWithBeatsOnAnEmptyDeckDoesNothing)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    // Beats but a track of length 0: the beat walk is skipped.
    screen->setBeats1_ ({ 1 | (std::uint64_t (0) << 32), 2 | (std::uint64_t (500) << 32) });
    screen->startJogRotationTimer();
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (screen->jogPulses1_, 0);
    EXPECT_EQ (screen->TotalPlayTime1_, 0);
    EXPECT_EQ (screen->CountText1_, "- Beats"); // no engine: no count
    EXPECT_EQ (screen->CountColour1_, shell::Palette::grey89);
}
