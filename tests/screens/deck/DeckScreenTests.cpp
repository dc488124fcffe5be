// The deck screen without an engine: its construction, layout passes,
// timers, header and information bar. The screen is one per process and its
// first-time steps run once per process, so every case runs in a process of
// its own.

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/settings/PreferenceItems.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/BpmEditView.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/DeckButton_Common.h"
#include "Source/screens/deck/DeckButton_PitchBend.h"
#include "Source/screens/deck/DeckButton_Various.h"
#include "Source/screens/deck/HorizontalWaveView.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/PerformanceEQView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PerformanceSamplerView.h"
#include "Source/screens/deck/PerformanceTikoView.h"
#include "Source/screens/deck/PopupDisplaySelectBtn.h"
#include "Source/screens/deck/DeckStateFormat.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/layouts/JogbView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/shell/Palette.h"
#include "Source/waveform/views/LevelMeterView.h"
#include "Source/waveform/views/WaveLoudView.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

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
    // Counts the passes and overwrites the other two fields, so after several passes the test sees
    // what the latest one found. The flag is read before the conversion, so it tells whether the
    // values were there when the pass began.
    void layoutSubviews() override
    {
        ++layouts;
        sawValues = shell::SizeCompatibility::geometry().isLaidOut();
        // Asks for the whole 667 × 375 design base. With the values in place that has to come back
        // as the whole screen, so at 1334 × 750 the expected answer is (0, 0, 1334, 750), twice
        // the base both ways.
        frameWhenLaidOut = shell::SizeCompatibility::RectMake_XY (0.0f, 0.0f, 667.0f, 375.0f, { 667.0, 375.0 }, true, true);
    }
    int layouts = 0;
    bool sawValues = false;
    ui::Rect frameWhenLaidOut;
};

// Settings in a folder of the test's own, the clock manual.
struct Fixture
{
    // Has to be made before the screen is shown: the first appearance reads and writes settings
    // and starts timers, and these belong in the test's own file and on the manual clock. Members
    // are built before the constructor body runs, so the folder exists although it is declared
    // last.
    Fixture()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        // From here on time moves only when a test calls advance(), which lets the cases check a
        // timer just before and just after it is due. The destructor does not set this back, as
        // each case has a process of its own.
        ui::Clock::shared().setManual (true);
    }
    // The body runs before the members are destroyed, so the settings let go of the file while its
    // folder is still there. A window declared after the fixture is gone by then, as locals are
    // destroyed in reverse order.
    ~Fixture() { platform::UserDefaults::setStandardFile ({}); }
    testkit::TemporaryFolder folder;
};

// Gives a window that holds the deck screen but has not been shown. Cases that need something in
// place before the first layout pass, such as insets, a probe view or a replaced time source, set
// it between this call and makeKey().
std::shared_ptr<ui::Window> deckScreenWindow (double width, double height)
{
    // The main screen gets its size before the shared screen object is asked for and put in the
    // window, so both the window and the layout start from the same width and height.
    ui::Screen::setMain ({ 0.0, 0.0, width, height }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, width, height));
    window->setRootViewController (JogMainViewController::sharedInstance());
    return window;
}

// The deck screen in a 1334 × 750 window that has been shown.
std::shared_ptr<ui::Window> shownDeckScreen()
{
    auto window = deckScreenWindow (1334.0, 750.0);
    // This is the step that brings the first layout pass and the first appearance. Whatever
    // happens once per process has its first chance here, so settings a case wants read at
    // start-up must already be stored.
    window->makeKey();
    return window;
}

// Sets the alpha to 255 so that a snapshot pixel can be compared with a palette colour by its red,
// green and blue alone. Nothing is blended. JUCE gives transparent black for a point outside the
// image, which would come out here as black, so sample points must lie inside the window.
juce::Colour opaque (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).withAlpha ((std::uint8_t) 255);
}

// Converts the centre from the view's own coordinates, with no target view, into the window's
// coordinates, which is what the window's touch calls take. The view must already be in the window
// and laid out for the point to mean anything.
ui::Point centreOf (const ui::View& v)
{
    return v.convertPointTo (v.getBounds().getCentre(), nullptr);
}

// The tolerance is 0: one pixel that is off makes the images different. The sizes are looked at
// first, so images of unequal size count as different whatever the pixel count says.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    const auto difference = testkit::compareImages (a, b, 0);
    return ! difference.sizesDiffer && difference.pixelsOff == 0;
}

// Presses and releases touch 0 at the same point without moving the clock. Two calls in a row
// therefore fall at the same instant and count as a double tap, so a test that wants two single
// taps has to advance the clock between them.
void tap (ui::Window& window, const ui::View& v)
{
    window.touchBegan (0, centreOf (v));
    window.touchEnded (0, centreOf (v));
}
} // namespace

// Two requests must give the same object. The device check is a static call that reads the shared
// object's field, so writing the field is enough to drive it: of the types 0 to 4 only 3 gives
// true.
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
    // The object outlives this test body, so the field goes back to 0, the value for which the
    // check above gave false.
    screen->ConnectDeviceType_ = 0;
}

TEST (DeckScreen, BeatsAreHandedOutAndTakenAsCopies)
{
    auto screen = JogMainViewController::sharedInstance();
    // An entry packs three numbers into 64 bits: 1 or 2 in the low 16 bits, 12000 from bit 16 and
    // 500 or 1000 from bit 32. 12000 shifted by 16 is 786432000, which fits 32 bits unsigned. The
    // last number must be widened to 64 bits first, since a 32-bit value cannot be shifted by 32.
    std::vector<std::uint64_t> entries { 1 | (12000u << 16) | (std::uint64_t (500) << 32), 2 | (12000u << 16) | (std::uint64_t (1000) << 32) };
    screen->setBeats1_ (entries);
    // The third entry goes into the test's own vector after the hand-over. The screen still
    // reports two entries, so the setter keeps its own copy and a caller may go on using its
    // vector.
    entries.push_back (3);
    EXPECT_EQ (screen->beats1_().size(), 2u);
    auto copy = screen->beats1_();
    copy[0] = 0;
    EXPECT_NE (screen->beats1_()[0], 0u);
    EXPECT_TRUE (screen->beats2_().empty());
    // The cover art colours start as the two palette colours before the screen has been shown or a
    // track loaded, so code that reads them early finds the deck's usual colour.
    EXPECT_EQ (screen->coverArtColor1_, shell::Palette::deck1);
    EXPECT_EQ (screen->coverArtColor2_, shell::Palette::deck2);
}

TEST (DeckScreen, NoViewIsLaidOutBeforeTheLayoutValuesExist)
{
    Fixture f;
    // Takes away the geometry in use, so the probe can find values only if this case's own layout
    // pass puts them there before it reaches the subviews.
    shell::SizeCompatibility::useGeometry (nullptr);
    auto window = deckScreenWindow (1334.0, 750.0);
    auto screen = JogMainViewController::sharedInstance();
    // The insets are set before the window is shown because the screen reads them once. Zeros on
    // all four sides leave the full 1334 × 750 as the deck area.
    screen->setSafeAreaInsets (0.0, 0.0, 0.0, 0.0);
    auto probe = std::make_shared<LayoutProbe>();
    // The probe joins the screen's root view before the first pass, so it is laid out in the same
    // pass as the screen's own views and sees the values at the moment they do.
    screen->getView()->addSubview (probe);
    window->makeKey();

    // At least one pass is required but no exact number: how often the screen lays out is not part
    // of the rule, only that the values are there when it does.
    EXPECT_GE (probe->layouts, 1);
    EXPECT_TRUE (probe->sawValues);
    EXPECT_EQ (probe->frameWhenLaidOut, ui::Rect (0.0, 0.0, 1334.0, 750.0));
    const auto& g = screen->geometry();
    EXPECT_EQ (g.screenSize, (ui::Size { 1334.0, 750.0 }));
    // 750 × 16 / 9 is 1333.33, a little less than the window's 1334, so the height sets the 16:9
    // box and the width falls two thirds of a point short. Sizes derived from this width are
    // therefore a shade under twice the design size.
    EXPECT_NEAR (g.mainScreenWidth, 1333.3333333, 1e-3);
    EXPECT_EQ (g.mainScreenHeight, 750.0);
    EXPECT_FALSE (g.safeArea);
    EXPECT_FLOAT_EQ (screen->m_Hwidth, 1134.0f);
    EXPECT_FLOAT_EQ (screen->m_HdataWidth, 1134.0f);
    EXPECT_FLOAT_EQ (screen->m_Jwidth, 450.0f);
    EXPECT_FLOAT_EQ (screen->m_JdataWidth, 450.0f);
    // The two vertical widths are written from the shared base of 436: 20 off gives 416, and 46 on
    // gives 482. Keeping the sums visible shows which part changed if one of them fails.
    EXPECT_FLOAT_EQ (screen->m_Vwidth, 436.0f - 20.0f);
    EXPECT_FLOAT_EQ (screen->m_VTikowidth, 436.0f + 46.0f);
    // The probe goes before the snapshot is taken, so the sampled pixels come from the screen's
    // own views.
    probe->removeFromSuperview();
    // Header and information bar in the screen's grey, the deck area (the
    // jog layout, beside and between its wheels, clear of deck 2's strip
    // buttons) and the centre panel black.
    const auto image = window->snapshot();
    for (const int x : { 1000, 1329 })
        EXPECT_EQ (opaque (image, x, 30), shell::Palette::grey15) << x;
    for (const int x : { 5, 667, 1200, 1329 })
        EXPECT_EQ (opaque (image, x, 375), shell::Palette::black) << x;
}

TEST (DeckScreen, SafeAreaInsetsShrinkTheDeckAreaAndAreFilledBlack)
{
    Fixture f;
    auto window = deckScreenWindow (1624.0, 750.0);
    auto screen = JogMainViewController::sharedInstance();
    // The arguments run top, left, bottom, right. The deck area becomes 1624 − 88 − 88 = 1448 wide
    // and 750 − 42 = 708 high. As the insets are read once, this must come before makeKey().
    screen->setSafeAreaInsets (0.0, 88.0, 42.0, 88.0);
    window->makeKey();
    const auto& g = screen->geometry();
    EXPECT_TRUE (g.safeArea);
    EXPECT_EQ (g.screenSize, (ui::Size { 1448.0, 708.0 }));
    // 708 × 16 / 9 is 1258.67, less than the 1448 available, so the height sets the box and the
    // rest of the width is left over at the sides.
    EXPECT_NEAR (g.mainScreenWidth, 708.0 * 16.0 / 9.0, 1e-3); // the 16:9 box of a wider area
    EXPECT_EQ (g.mainScreenHeight, 708.0);
    const auto image = window->snapshot();
    // One colour channel is enough to tell the two surfaces apart: black has 0 and the header's
    // grey has 15. The points lie inside the insets: 40 is less than 88, and 1600 is beyond 1624 −
    // 88 = 1536.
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
    // The picture, the geometry and the header's frame after the first showing are kept as the
    // reference. Each later pass is compared with them, not with the pass before it, so a slow
    // drift over several passes would be caught too.
    const auto first = window->snapshot();
    const auto geometry = screen->geometry();
    const auto header = screen->JogHeaderView_->getFrame();
    // The long side counts as the width whichever way the window stands. An 800 × 1200 window
    // therefore expects a deck area of 1200 × 800, and from it a box of 1200 × 675.
    const double longSide = std::max (size.width, size.height), shortSide = std::min (size.width, size.height);
    EXPECT_EQ (geometry.screenSize, (ui::Size { longSide, shortSide }));
    // Decides which side limits the 16:9 box. For 1334 × 750 the limit is 1333.33, so the height
    // rules. For 1000 × 750 the long side is below 1333.33, so the width rules and the box is 1000
    // × 562.5.
    if (longSide > shortSide * 16.0 / 9.0)
    {
        // The ratio is divided in single precision and then widened, as the comparison is exact.
        // 16.0 / 9.0 in double precision differs in the later digits and would fail here, although
        // the size on the screen would look the same.
        EXPECT_EQ (geometry.mainScreenWidth, shortSide * (double) (16.0f / 9.0f));
        EXPECT_EQ (geometry.mainScreenHeight, shortSide);
    }
    else
    {
        EXPECT_EQ (geometry.mainScreenWidth, longSide);
        EXPECT_EQ (geometry.mainScreenHeight, longSide * 0.5625);
    }
    // Both the screen's view and the window are marked for layout, and taking the snapshot makes
    // the pass happen. Insets that differ from the first ones go in on each round, so a pass that
    // read them again would show up in the geometry.
    for (int pass = 0; pass < 3; ++pass)
    {
        screen->setSafeAreaInsets (10.0, 20.0, 10.0, 20.0); // read once: no effect now
        screen->getView()->setNeedsLayout();
        window->setNeedsLayout();
        const auto image = window->snapshot();
        EXPECT_EQ (screen->getView()->getFrame(), window->getBounds()) << pass;
        EXPECT_EQ (screen->geometry().screenSize, geometry.screenSize) << pass;
        EXPECT_EQ (screen->JogHeaderView_->getFrame(), header) << pass;
        // The content is built once for the life of the screen. A second build would show here
        // even if the new views happened to look the same as the old ones.
        EXPECT_EQ (screen->contentBuilds(), 1) << pass;
        EXPECT_TRUE (sameImage (image, first)) << pass;
    }
}

// The four sizes take the box through its cases: a window barely wider than 16:9, one much wider,
// one narrower, and one standing upright whose sides have to be swapped.
INSTANTIATE_TEST_SUITE_P (Sizes, DeckScreenSizes,
                          testing::Values (ui::Size { 1334.0, 750.0 }, ui::Size { 1624.0, 750.0 }, ui::Size { 1000.0, 750.0 },
                                           ui::Size { 800.0, 1200.0 }));

TEST (DeckScreen, FirstStartTakesTheDefaultsAndTheJogLayout)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& defaults = platform::UserDefaults::standard();
    // Nothing was stored before the start, so the values checked here come from the defaults. Mode
    // 0 is the jog layout: its view is visible and the other two layout views are hidden.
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
    // Ties the number of registered defaults to the test. Adding or removing a default means
    // changing this number too, and it is a reason to look at what the start writes to the file
    // below.
    EXPECT_EQ (JogMainViewController::registeredDefaults().size(), 38);
    // Only the two pad dictionaries were written (the migration stores
    // them), the layout mode, the two decks' records (the demo tracks the
    // start-up restore tried) and the launch counter (first launch: 1),
    // beside the settings the start read, each stored with its default.
    const auto stored = juce::JSON::parse (f.folder.file ("defaults.json"));
    // An assertion that ends the test here, because the loop below goes straight through this
    // pointer. A missing or unreadable file would give no object.
    ASSERT_NE (stored.getDynamicObject(), nullptr);
    int others = 0;
    // Splits the stored entries in two. A settings item must hold the default from its own
    // description, while anything else is only counted, so an unexpected new key shows as a wrong
    // count and not by its name.
    for (const auto& entry : stored.getDynamicObject()->getProperties())
    {
        if (! PreferenceItems::isItem (entry.name.toString()))
            ++others;
        else
            EXPECT_EQ (entry.value, PreferenceItems::item (entry.name.toString())["DefaultValue"]) << entry.name.toString();
    }
    // Two pad dictionaries, one layout mode, two deck records and one launch counter make 6. Code
    // that writes another key at start-up breaks this sum.
    EXPECT_EQ (others, 6);
    EXPECT_EQ (stored.getDynamicObject()->getProperty (JogMainViewController::kQuestionnaireCounterKey).toString(), "1");
    EXPECT_TRUE (stored.getDynamicObject()->hasProperty ("DECK1_SONGINFO"));
    EXPECT_TRUE (stored.getDynamicObject()->hasProperty ("DECK2_SONGINFO"));
    const auto pads = defaults.objectForKey ("DECK2_FX_PAD");
    // The pads are read back through the settings object and not from the parsed file. Fx8 is one
    // of the two pads the migration adds to older dictionaries, so a first start ends with the
    // same full set as an upgraded one.
    EXPECT_EQ (pads["Fx1"].toString(), "ROLL");
    EXPECT_EQ (pads["Fx8"].toString(), "R.ECHO");
    EXPECT_EQ (defaults.objectForKey ("DECK1_LOOP")["Loop1"].toString(), "1/16");
}

TEST (DeckScreen, StoredSixPadDictionariesGainPadsSevenAndEight)
{
    Fixture f;
    auto& defaults = platform::UserDefaults::standard();
    juce::DynamicObject::Ptr six (new juce::DynamicObject());
    // Stores an older dictionary: six pads with a name and a value each, 12 entries in all. It has
    // to be in place before the screen is shown, because the pads are completed during the start.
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
    // 7 lies outside the known layouts, so it exercises the fallback to layout 0 in the same
    // start.
    defaults.setInteger (7, "STANDALONE_DISPLAY_MODE");

    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    const auto deck1 = defaults.objectForKey ("DECK1_FX_PAD");
    // 12 stored entries plus a name and a value for each of pads 7 and 8 make 16. The count also
    // shows that no entry was lost, and Fx6 below shows that a stored choice was not overwritten.
    EXPECT_EQ (deck1.getDynamicObject()->getProperties().size(), 16);
    EXPECT_EQ (deck1["Fx6"].toString(), "ECHO");
    EXPECT_EQ (deck1["Fx7"].toString(), "REVERB");
    EXPECT_EQ (deck1["FxVal7"].toString(), "60%");
    EXPECT_EQ (deck1["Fx8"].toString(), "R.ECHO");
    EXPECT_EQ (deck1["FxVal8"].toString(), "1/2");
    const auto deck2 = defaults.objectForKey ("DECK2_FX_PAD");
    EXPECT_EQ (deck2["Fx7"].toString(), "SWEEP");
    // A pad's name alone decides whether the pad is filled in: Fx7 is there, so its missing value
    // is left missing. Pad 8 is judged separately and is still added, so one old pad does not hold
    // back the other.
    EXPECT_FALSE (deck2.getDynamicObject()->hasProperty ("FxVal7"));
    EXPECT_EQ (deck2["Fx8"].toString(), "R.ECHO");
    // A stored layout outside 0..2 gives the jog layout, and stores it.
    EXPECT_EQ (screen->DisplayMode_, 0u);
    EXPECT_FALSE (screen->JogbView_->isHidden());
    // The corrected mode is written back to the settings, so the next start reads a valid layout
    // and does not meet the 7 again.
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
    // 0.099 s and then 0.002 s put the two checks on either side of the 0.1 s delay, at 0.099 and
    // 0.101. The delay counts from the appearance, so the half second that passed earlier adds
    // nothing.
    clock.advance (0.099);
    EXPECT_EQ (screen->StateConfirmTimer_, nullptr);
    clock.advance (0.002);
    ASSERT_NE (screen->StateConfirmTimer_, nullptr);
    ASSERT_NE (screen->LevelMeterTimer_, nullptr);
    // The timer itself is kept, not just the fact that there is one. Comparing it later tells an
    // untouched timer from one that was stopped and replaced.
    const auto confirm = screen->StateConfirmTimer_;
    // Appearing again starts nothing more.
    screen->viewWillAppear (false);
    screen->viewDidAppear (false);
    // Waits longer than the 0.1 s delay, so a second start set off by the repeated appearance
    // would have happened by now.
    clock.advance (0.3);
    screen->viewDidAppear (false);
    // The tick counts are read after the extra appearances, so the differences cover exactly the
    // one second that follows.
    const int ticks = screen->stateConfirmTicks, meters = screen->levelMeterTicks;
    clock.advance (1.0);
    EXPECT_EQ (screen->StateConfirmTimer_, confirm);
    // 10 ticks in a second mean the state poll runs every 0.1 s, and 20 mean the level meters run
    // every 0.05 s. A doubled timer would give 20 and 40.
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
        // The hint view sits inside the deck's load label, so hiding or moving the label takes the
        // hint with it. Both decks are empty here, and both hints must already be running once the
        // screen has been shown.
        auto& hint = *screen->JogaView_->CoverArtAnimation_[(size_t) d];
        EXPECT_EQ (hint.superview(), screen->JogaView_->TapLoadLabel_[(size_t) d].get());
        EXPECT_TRUE (hint.hasAnimations()) << d;
    }
    // Down to alpha 0 in 1 s and back in the next.
    clock.advance (1.0);
    // Reads the alpha being shown at this moment of the animation and not the one the view is set
    // to. The 0.02 leaves room for the animation moving in frames and not landing exactly on 0 or
    // 1.
    EXPECT_NEAR (screen->JogaView_->CoverArtAnimation_[0]->presentationAlpha(), 0.0, 0.02);
    clock.advance (1.0);
    EXPECT_NEAR (screen->JogaView_->CoverArtAnimation_[0]->presentationAlpha(), 1.0, 0.02);
    // Going to the background stops it at alpha 1; the foreground starts it again.
    platform::NotificationCenter::defaultCenter().post ("UIApplicationDidEnterBackgroundNotification");
    EXPECT_FALSE (screen->JogaView_->CoverArtAnimation_[1]->hasAnimations());
    EXPECT_EQ (screen->JogaView_->CoverArtAnimation_[1]->getAlpha(), 1.0);
    // Three seconds in the background cover more than one full blink of 2 s, so a restart from a
    // leftover timer would be seen. The next notification alone brings the animation back, and its
    // effect is there as soon as post() returns.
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
    // Replaces the screen's time source before the window is set up. The function holds a
    // reference to the local variable, so the test moves time on by adding to that variable. It
    // also means the source must be put back before this test returns.
    screen->currentTime = [&now] { return now; };
    auto window = deckScreenWindow (1334.0, 750.0);
    // 59 s is one second short of a minute. The result is 0 minutes, so the time is cut down to
    // whole minutes and not rounded.
    now += 59.0;
    platform::NotificationCenter::defaultCenter().post ("UIApplicationWillTerminateNotification");
    EXPECT_EQ (screen->lastLaunchMinutes_, 0);
    // A minute in the background (no deck playing) is not counted.
    screen->LauncningTime_ = 0.0;
    // Starts the count afresh at this moment. The foreground stretches are 50 s and 20 s, together
    // 70 s, which gives 1 whole minute. Counting the 60 s in the background as well would make 130
    // s and give 2.
    screen->WakeUpTime_ = now;
    now += 50.0;
    platform::NotificationCenter::defaultCenter().post ("UIApplicationDidEnterBackgroundNotification");
    now += 60.0;
    platform::NotificationCenter::defaultCenter().post ("UIApplicationWillEnterForegroundNotification");
    now += 20.0;
    platform::NotificationCenter::defaultCenter().post ("UIApplicationWillTerminateNotification");
    EXPECT_EQ (screen->lastLaunchMinutes_, 1);
    // Puts the real time back, in seconds as a double. The screen object lives on after this test,
    // and the replaced source points at a local variable that is about to go.
    screen->currentTime = [] { return (double) juce::Time::currentTimeMillis() / 1000.0; };
}

TEST (DeckScreen, TheTimeModeButtonTwiceRestoresTheLabelAndTheSetting)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& bar = *screen->JogaView_;
    auto& defaults = platform::UserDefaults::standard();
    // The frame before the first press is kept so that the second press can be held to give back
    // exactly this frame, and not merely one near it.
    const auto elapsed = bar.TimeLabel (1).getFrame();
    EXPECT_EQ (elapsed, ui::Rect (376.0, 1.0, 100.0, 60.0));
    // The deck is given as 1 or 2 here, while the label arrays count from 0, so deck 1 is checked
    // through entry 0.
    bar.btnPlayTimeDidPush (1);
    EXPECT_TRUE (defaults.boolForKey ("DECK1_TIME_MODE"));
    EXPECT_TRUE (bar.PlayTimeRemain (1));
    // With the remaining time on, the elapsed label shrinks from 60 to 28 points in height and
    // moves down to y 28, so that both times fit. The remaining time's label is there in both
    // states and is shown or hidden by its alpha.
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
    // A real touch through the window, so the case also covers that the button can be reached at
    // its place on the screen. The view behind the pull-down has to appear with it, since it is
    // what takes touches beside the list.
    tap (*window, *header.DisplaySelectBtn_);
    EXPECT_FALSE (popup.isHidden());
    EXPECT_FALSE (screen->DisplaySelectPullDownBackView_->isHidden());

    // The mode changes with the pull-down already closed.
    bool closedWhenSwitched = false;
    // This extra target joins the button after the screen's own and looks at the state from within
    // the same touch. When it runs, the list must be hidden and the mode already 1, which shows
    // that both steps are done during the press and do not wait for the release.
    popup.HorizontalWaveBtn_->addTarget (ui::Control::touchDown, [&] (ui::Control&, ui::Control::Event) {
        closedWhenSwitched = popup.isHidden() && screen->DisplayMode_ == 1;
    });
    tap (*window, *popup.HorizontalWaveBtn_);
    EXPECT_TRUE (closedWhenSwitched);
    EXPECT_TRUE (popup.isHidden());
    EXPECT_TRUE (screen->DisplaySelectPullDownBackView_->isHidden());
    EXPECT_EQ (screen->DisplayMode_, 1u);
    EXPECT_FALSE (screen->HorizontalWaveView_->isHidden());
    // The jog layout slides out over 0.25 s.
    EXPECT_FALSE (screen->JogbView_->isHidden());
    // 0.3 s is past the 0.25 s slide, so the old layout must now be hidden. Just after the press
    // it was still visible, as hiding it at once would cut the slide off.
    ui::Clock::shared().advance (0.3);
    EXPECT_TRUE (screen->JogbView_->isHidden());
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey ("STANDALONE_DISPLAY_MODE"), 1);

    // A touch beside an open pull-down closes it and changes nothing.
    tap (*window, *header.DisplaySelectBtn_);
    // The point lies away from the open list, and the touch is written out because tap() needs a
    // view to aim at. The mode must still be 1 afterwards, so this touch does not reach a mode
    // button.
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
    // Compares pixels: the image shown now and the named image are drawn at the same scale and
    // must match exactly. The same comparison at the end shows that leaving hint mode brings the
    // first image back.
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
    // Loops of 13 and 14 lie on either side of the halving limit: 1013 − 1000 cannot be halved,
    // 1014 − 1000 can. With an out point of 0 both buttons are on. With the loop off both are off,
    // even for a loop of 4000 that is long enough to halve.
    for (const auto& c : { Case { 1000, 1013, 1, false, false }, Case { 1000, 1014, 1, true, false }, Case { 1000, 0, 1, true, true },
                           Case { 1000, 5000, 0, false, false } })
    {
        screen->LoopInTime1_ = c.in;
        screen->LoopOutTime1_ = c.out;
        // The deck is given as an index, so 0 is deck 1. In and out points must be written before
        // this call, because it works out the two button states from them.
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
    // The range comes first and the deck index second, so these calls give deck 1 ten per cent and
    // deck 2 the widest range. Swapping the two arguments would still compile, as both are whole
    // numbers.
    screen->tempoRangeBtnState (10, 0);
    screen->tempoRangeBtnState (100, 1);
    // The two bytes are the plus-minus sign in UTF-8. They go through CharPointer_UTF8 because a
    // plain character string given to juce::String is taken as ASCII.
    EXPECT_EQ (screen->TempoRangeText1_, juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "10%");
    EXPECT_EQ (screen->TempoRangeColour1_, juce::Colour (255, 66, 110));
    EXPECT_EQ (screen->TempoRangeText2_, "WIDE");
    screen->tempoRangeBtnState (6, 1); // deck 2's range leaves deck 1's label
    EXPECT_EQ (screen->TempoRangeText1_, juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "10%");
    EXPECT_EQ (screen->TempoRangeColour2_, juce::Colour (78, 245, 78));
    screen->tempoRangeBtnState (7, 1); // no label for another range
    // A range without a label clears the text. The earlier label must not stay, or it would show a
    // range that is no longer set.
    EXPECT_EQ (screen->TempoRangeText2_, "");

    // 128.0: "128." large, the tenth small (15 and 10 of 667 of the 16:9 width).
    const auto text = JogMainViewController::bpmAttributedText ("128.0", screen->geometry().mainScreenWidth);
    ASSERT_EQ (text.getNumAttributes(), 2);
    // The end of a range is not included: 0 to 4 covers the four characters of "128." and 4 to 5
    // the single digit after the point. The point belongs to the large part.
    EXPECT_EQ (text.getAttribute (0).range, juce::Range<int> (0, 4));
    EXPECT_EQ (text.getAttribute (1).range, juce::Range<int> (4, 5));
    // 1333.333 × 15 / 667 is about 29.99 and × 10 / 667 about 19.99. The font heights follow the
    // width of the 16:9 box and not the window, so the text keeps its proportion to the controls
    // around it.
    EXPECT_NEAR (text.getAttribute (0).font.getHeight(), 1333.333 * 15.0 / 667.0, 1e-2);
    EXPECT_NEAR (text.getAttribute (1).font.getHeight(), 1333.333 * 10.0 / 667.0, 1e-2);
    // An empty text gives no attributes at all, so a deck without a tempo needs no special case
    // before calling this.
    EXPECT_EQ (JogMainViewController::bpmAttributedText ({}, 1334.0).getNumAttributes(), 0);
}

TEST (DeckScreen, TheDeckColourReachesTheDecksPerformancePanels)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    // The compact panel's border and deck label and the deck labels of the
    // panels made so far: each deck's own colour from the first layout on.
    const auto colours = [&] (int deckNumber) {
        // The panels are fetched anew on each call, so the colours are read from whichever panels
        // the screen holds at that time and not from pointers kept from before a change.
        auto* compact = screen->tikoPanel (deckNumber);
        auto* eq = screen->eqPanel (deckNumber);
        auto* sampler = screen->samplerPanel (deckNumber);
        EXPECT_TRUE (compact != nullptr && eq != nullptr && sampler != nullptr);
        return std::array<juce::Colour, 4> { compact->BorderView_->borderColour, compact->DeckLbl_->getTextColour(),
                                             eq->DeckLbl_->getTextColour(), sampler->DeckLbl_->getTextColour() };
    };
    for (const auto& c : colours (1))
        EXPECT_EQ (c, shell::Palette::deck1);
    for (const auto& c : colours (2))
        EXPECT_EQ (c, shell::Palette::deck2);

    // A new colour for one deck (as a cover art gives it) leaves the other's.
    const juce::Colour gold (250, 200, 20), teal (10, 160, 150);
    // The order matters for the expectations below: deck 2 turns gold first and deck 1 teal
    // second. During the first round deck 1 still has its palette colour, and during the second
    // round deck 2 keeps the gold.
    for (const auto& [deckNumber, colour] : { std::pair (2, gold), std::pair (1, teal) })
    {
        (deckNumber == 1 ? screen->coverArtColor1_ : screen->coverArtColor2_) = colour;
        // Writing the colour field comes first, then this call carries it to the deck's panels. It
        // takes the deck number, 1 or 2, and must leave the other deck's panels alone.
        screen->colorSetting (deckNumber);
        for (const auto& c : colours (deckNumber))
            EXPECT_EQ (c, colour) << deckNumber;
        // 3 − deckNumber gives the other deck: 1 for 2 and 2 for 1.
        for (const auto& c : colours (3 - deckNumber))
            EXPECT_EQ (c, deckNumber == 2 ? shell::Palette::deck1 : gold) << deckNumber;
    }
}

TEST (DeckScreen, WithoutAMixerTheLevelMetersStayEmpty)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    ui::Clock::shared().advance (0.5);
    // Makes sure the meter timer ran at all. Without a tick the zeros below would prove nothing,
    // as they would only be the values the meters started with.
    ASSERT_GT (screen->levelMeterTicks, 0);
    for (const auto& meter : screen->JogaView_->levelMeterView_)
    {
        EXPECT_EQ (meter->getValueL_(), 0.0f);
        EXPECT_EQ (meter->getValueR_(), 0.0f);
    }
}

TEST (DeckScreen, PhraseReportsKeepTheFirstOfARunAndNeverRepeatTheLast)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    struct Case
    {
        int mood;
        std::vector<int> kinds, kept;
    };
    // In mood 2 the kinds 2, 3 and 4 form one run, so 2, 3, 4, 8 keeps 2 and 8. In mood 3 the 6
    // falls to the 5 before it and the second 9 to the first. In mood 1 the kinds 2 and 3 are
    // separate, and only the repeated 3 goes.
    for (const auto& c : { Case { 2, { 2, 3, 4, 8 }, { 2, 8 } }, Case { 3, { 1, 5, 6, 9, 9, 10 }, { 1, 5, 9, 10 } },
                           Case { 1, { 2, 3, 3, 5 }, { 2, 3, 5 } } })
    {
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            screen->updatePhrase (1, i == 0, (int) c.kinds.size(), c.mood, c.kinds[i], 1 + 16 * (int) i, 999);
        std::vector<int> kept;
        for (const auto& phrase : screen->PhraseArray2)
            kept.push_back (phrase.phraseID);
        EXPECT_EQ (kept, c.kept) << "mood " << c.mood;
        EXPECT_TRUE (screen->isDisplayPhrase2_);
        // The reports name deck index 1, so deck 1's list must stay empty. The list under test is
        // not cleared by hand between cases: the flag sent with the first phrase of each report
        // does that.
        EXPECT_TRUE (screen->PhraseArray1.empty());
    }
    // A cleared report of no phrases empties the list.
    screen->updatePhrase (1, true, 0, 2, 2, 1, 999);
    // The clearing flag works without a phrase to add: the report's count is 0, so nothing takes
    // the place of the old list.
    EXPECT_TRUE (screen->PhraseArray2.empty());
}

TEST (DeckScreen, TheJogTimerWithoutTracksOrWithBeatsOnAnEmptyDeckDoesNothing)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    // Beats but a track of length 0: the beat walk is skipped.
    screen->setBeats1_ ({ 1 | (std::uint64_t (0) << 32), 2 | (std::uint64_t (500) << 32) });
    // Started by hand, because the screen starts this timer only when a track loads and none does
    // here. The second that follows gives it many ticks in which to go wrong.
    screen->startJogRotationTimer();
    ui::Clock::shared().advance (1.0);
    // No pulse means no beat was taken as passed, although two are stored, at 0 and 500. The time
    // would otherwise match the first one straight away.
    EXPECT_EQ (screen->jogPulses1_, 0);
    EXPECT_EQ (screen->TotalPlayTime1_, 0);
    EXPECT_EQ (screen->CountText1_, "- Beats"); // no engine: no count
    EXPECT_EQ (screen->CountColour1_, shell::Palette::grey89);
}

namespace
{
// The shown deck screen with its jog wheels and horizontal waveforms.
struct ShownLayouts
{
    // The order of these members matters, as they are initialised from top to bottom: the settings
    // and the clock first, then the shown window, then the pointers into views that exist only
    // once the screen has been laid out. Destruction runs the other way.
    Fixture f;
    std::shared_ptr<ui::Window> window = shownDeckScreen();
    std::shared_ptr<JogMainViewController> screen = JogMainViewController::sharedInstance();
    // This pointer and the next do not own their views. The screen keeps them alive, and the cases
    // check both for null before using them.
    deck::JogbView* wheels = screen->jogWheels();
    deck::HorizontalWaveView* waves = screen->zoomWaves.HorizontalWaveView_.get();
};
} // namespace

TEST (DeckScreen, TheLaunchCounterRisesByOneAtTheFirstAppearanceOnly)
{
    Fixture f;
    auto& defaults = platform::UserDefaults::standard();
    const juce::String key = JogMainViewController::kQuestionnaireCounterKey;
    // The counter is kept as text and not as a number, so "41" must come back as "42" with no
    // change of kind.
    defaults.setObject (juce::String ("41"), key);
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    EXPECT_EQ (defaults.stringForKey (key), "42");
    // Leaves and appears again by calling the screen directly. The counter must stand still, since
    // a return to the screen within the same run is not another launch.
    screen->viewWillDisappear (false);
    screen->viewDidAppear (false);
    EXPECT_EQ (defaults.stringForKey (key), "42"); // once per process

    // Missing, empty or not a number: counted from 0.
    for (const auto& stored : { juce::var(), juce::var (""), juce::var ("none"), juce::var ("9") })
    {
        // An empty var stands for a missing key. It is taken out of the settings and not stored as
        // a value, so the case is truly the one of a first launch.
        if (stored.isVoid())
            defaults.removeObjectForKey (key);
        else
            defaults.setObject (stored, key);
        // Called directly, because the first appearance has used up its one turn in this process.
        screen->raiseQuestionnaireCounter();
        // "9" becomes "10", which shows that the text is counted as a number. The other three have
        // no number in them and start from 0, so they give "1".
        EXPECT_EQ (defaults.stringForKey (key), stored.toString() == "9" ? "10" : "1") << stored.toString();
    }
}

TEST (DeckScreen, TheJogTimerWritesTheCountLabelsOfTheJogAndWaveformLayouts)
{
    ShownLayouts l;
    ASSERT_TRUE (l.wheels != nullptr && l.waves != nullptr);
    // 2, 1 and 0 stand for deck 2 on air, deck 1 on air and neither. Deck index d is lit when the
    // value is d + 1, so with 0 both labels must be grey. Going down to 0 last also shows that a
    // lit label is turned back.
    for (const int onAir : { 2, 1, 0 })
    {
        l.screen->isMaster = onAir; // no mixer: the state poll leaves it
        // Started again in each round. A tenth of a second is then enough for the labels of both
        // layouts to be written, including those of the layout that is hidden.
        l.screen->startJogRotationTimer();
        ui::Clock::shared().advance (0.1);
        for (int d = 0; d < 2; ++d)
            for (auto* label : { l.wheels->CountLabel_[(size_t) d].get(), l.waves->CountLabel_[(size_t) d].get() })
            {
                EXPECT_EQ (label->getText(), "- Beats");
                EXPECT_EQ (label->getTextColour(), onAir == d + 1 ? shell::Palette::white : shell::Palette::grey89)
                    << "on air " << onAir << ", deck " << d + 1;
            }
    }
}

TEST (DeckScreen, AnAnnouncedPointSyncFlashesTheShownLayoutsCountLabelsOnce)
{
    ShownLayouts l;
    ASSERT_TRUE (l.wheels != nullptr && l.waves != nullptr);
    struct Layout
    {
        int mode;
        std::array<std::shared_ptr<ui::Label>, 2> shown, other;
        std::array<ui::Rect, 2> rects;
        float restAlpha;
    };
    // The two entries differ in which layout is visible and in the background the labels rest at:
    // alpha 0.6 on the jog wheels, 0.2 on the waveforms. The arrays copy shared pointers, so the
    // labels stay alive for the whole loop.
    for (const auto& layout : { Layout { 0, l.wheels->CountLabel_, l.waves->CountLabel_, l.wheels->CountLabelRect_, 0.6f },
                                Layout { 1, l.waves->CountLabel_, l.wheels->CountLabel_, l.waves->CountLabelRect_, 0.2f } })
    {
        // The second round goes through the real button action, so the mode is changed the way a
        // user changes it. The first round runs in the layout the screen starts with.
        if (layout.mode == 1)
            l.screen->DeckBtnDisplayMode->btnHorizontalWaveDidPush();
        ASSERT_EQ (l.screen->DisplayMode_, (std::uint64_t) layout.mode);
        // The flash belongs to the moment point sync begins. Clearing the flag makes the next
        // report a new beginning, where in the second round it would otherwise be a sync already
        // known.
        l.screen->isPointSync_ = false;
        // No engine: both decks stand at 0, so both points lie ahead.
        l.screen->updatePointSync (0, 8000, 1, 8000);
        EXPECT_TRUE (l.screen->isPointSync_);
        EXPECT_TRUE (l.screen->isPointSyncAnimation);
        for (int d = 0; d < 2; ++d)
        {
            const auto rest = layout.rects[(size_t) d];
            const auto& label = *layout.shown[(size_t) d];
            EXPECT_TRUE (label.hasAnimations());
            // While the flash runs, the label's frame is set 1.0001 times as wide about the same
            // centre. The tiny growth cannot be seen, but the frame must return to the exact rest
            // frame at the end, or repeated flashes would make the label grow.
            EXPECT_NEAR (label.getFrame().getWidth(), rest.getWidth() * 1.0001, 1e-9);
            EXPECT_NEAR (label.getFrame().getCentreX(), rest.getCentreX(), 1e-9);
            EXPECT_EQ (label.getBackgroundColour(), juce::Colour (150, 150, 150).withAlpha (0.2f));
            // The labels of the hidden layout take no part. They are the same kind of label, so
            // this catches a flash sent to both layouts.
            EXPECT_FALSE (layout.other[(size_t) d]->hasAnimations());
        }
        // The second report arrives half a second in, with the flash still running. The checks
        // follow at 1.1 s, when the one flash is over, the labels are at their rest frame and the
        // flag is down again.
        ui::Clock::shared().advance (0.5);
        l.screen->updatePointSync (0, 9000, 1, 9000); // during the flash: no second one
        ui::Clock::shared().advance (0.6);
        EXPECT_FALSE (l.screen->isPointSyncAnimation) << layout.mode;
        for (int d = 0; d < 2; ++d)
        {
            const auto& label = *layout.shown[(size_t) d];
            EXPECT_FALSE (label.hasAnimations());
            EXPECT_EQ (label.getFrame(), layout.rects[(size_t) d]);
            // Each layout has its own rest background, so the end of the flash has to put back the
            // colour that fits the layout shown, and not one shared value.
            EXPECT_EQ (label.getBackgroundColour(), juce::Colour (15, 15, 15).withAlpha (layout.restAlpha));
        }
    }

    // A point already passed on one deck: no point sync, no flash.
    l.screen->isPointSync_ = false;
    // One point at −10 lies behind its deck, which stands at 0. Both points have to lie ahead, so
    // the 8000 on the other deck is not enough.
    l.screen->updatePointSync (0, -10, 1, 8000);
    EXPECT_FALSE (l.screen->isPointSync_);
    EXPECT_FALSE (l.screen->isPointSyncAnimation);
}

TEST (DeckScreen, AShownPerformancePanelTakesTouchesFromTheLanesItCovers)
{
    ShownLayouts l;
    ASSERT_TRUE (l.wheels != nullptr && l.waves != nullptr);
    // The two headers are put into the panel lists by hand. They carry the chosen panel and the
    // state of the pull-down, which the poll reads to decide what a shown panel covers.
    auto header1 = std::make_shared<deck::PerformanceHeaderView>();
    auto header2 = std::make_shared<deck::PerformanceHeaderView>();
    l.screen->PerformanceViewArray1_ = { header1 };
    l.screen->PerformanceViewArray2_ = { header2 };

    struct Case
    {
        int deck;
        bool shown;
        int chosen;
        bool pullDownOpen;
        std::uint64_t mode;
        bool laneTakesTouches;
    };
    // Hidden panels cover nothing, whatever they have chosen. Panel 5 covers deck 1's lane but not
    // deck 2's, while panel 6 does cover deck 2's. Panel 2 leaves the lane free. An open pull-down
    // blocks the lane in mode 0 but not in mode 1.
    for (const auto& c : { Case { 0, false, 0, false, 0, true }, Case { 0, true, 0, false, 0, false }, Case { 0, true, 5, false, 1, false },
                           Case { 1, true, 5, false, 1, true }, Case { 1, true, 6, false, 1, false }, Case { 0, true, 2, false, 0, true },
                           Case { 0, true, 4, true, 0, false }, Case { 0, true, 4, true, 1, true }, Case { 1, false, 4, true, 0, true } })
    {
        auto& header = c.deck == 0 ? *header1 : *header2;
        header.SelectPerformance_ = c.chosen;
        header.PullDwonListOpen_ = c.pullDownOpen;
        (c.deck == 0 ? l.screen->PerformanceViewDisp1_ : l.screen->PerformanceViewDisp2_) = c.shown;
        l.screen->DisplayMode_ = c.mode;
        // The poll is called directly, so a case takes effect at once and the clock can stand
        // still. The mode above is likewise written to the field, which skips the slide between
        // layouts.
        l.screen->confirmTimer();
        EXPECT_EQ (l.waves->ZoomTwinView_->touchView (c.deck).userInteractionEnabled, c.laneTakesTouches)
            << "deck " << c.deck + 1 << ", panel " << c.chosen << ", open " << c.pullDownOpen << ", mode " << c.mode;
        (c.deck == 0 ? l.screen->PerformanceViewDisp1_ : l.screen->PerformanceViewDisp2_) = false;
        // A poll with the panel hidden gives the lane back before the next case, so no case starts
        // from a lane left blocked by the one before.
        l.screen->confirmTimer();
    }
    l.screen->DisplayMode_ = 0;

    // With a compact controller a shown panel lies over both jogs and both
    // compact lanes, until neither deck's panel is shown.
    l.screen->TikoConnect_ = true;
    l.screen->ConnectDeviceType_ = 1;
    const auto touchable = [&] {
        // The order is both jog wheels, then both compact lanes. Collecting the four answers in
        // one list lets one comparison show which of them is wrong.
        return std::vector<bool> { l.wheels->JogView_[0]->userInteractionEnabled, l.wheels->JogView_[1]->userInteractionEnabled,
                                   l.waves->TikoZoomTwinView_->touchView (0).userInteractionEnabled,
                                   l.waves->TikoZoomTwinView_->touchView (1).userInteractionEnabled };
    };
    l.screen->PerformanceViewDisp2_ = true;
    l.screen->confirmTimer();
    // Only deck 2's panel is shown, yet all four go dead. With the compact controller a panel lies
    // over both decks, unlike the lanes above, which are judged deck by deck.
    EXPECT_EQ (touchable(), std::vector<bool> (4, false));
    l.screen->PerformanceViewDisp2_ = false;
    l.screen->confirmTimer();
    EXPECT_EQ (touchable(), std::vector<bool> (4, true));
    // The connection fields go back to their values without a controller, as the screen object is
    // shared.
    l.screen->TikoConnect_ = false;
    l.screen->ConnectDeviceType_ = 0;
}

TEST (DeckScreen, AScrollingTitleScrollsOnFromWhereItWasWhenTheScreenComesBack)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& bar = *screen->JogaView_;
    auto& label = *bar.MusicLabel_[0];
    auto& scroll = *bar.MusicScrollLabel_[0];
    const juce::String title ("A title far too long for the title row of the information bar");
    // The title is held by two labels, one following the other along the row. Both need the text,
    // and it has to be too long for the row for a scroll to make sense.
    label.setText (title);
    scroll.setText (title);
    const auto home = label.getFrame();

    // The time scrolled so far is all that is carried over. The screen works out both positions
    // from it when it appears, so setting it stands for having left in the middle of a scroll.
    screen->lblScrollTime1_ = 2.0; // scrolled for 2 s when the screen went
    screen->viewWillAppear (false);
    EXPECT_FALSE (scroll.isHidden());
    EXPECT_TRUE (scroll.hasAnimations());
    EXPECT_NEAR (scroll.getFrame().getWidth(), scroll.intrinsicSize().width, 1e-9);
    // 40 points a second: 80 points along, the title following 50 behind.
    EXPECT_NEAR (scroll.presentationFrame().getX(), home.getX() - 80.0, 1e-6);
    // The second copy starts a full text width and 50 points behind the first and moves at the
    // same speed, so both have come 80 points after 2 s. The gap between them stays the same
    // throughout.
    EXPECT_NEAR (label.presentationFrame().getX(), home.getX() + scroll.intrinsicSize().width + 50.0 - 80.0, 1e-6);
    EXPECT_FALSE (bar.MusicScrollLabel_[1]->hasAnimations()); // deck 2's title was not scrolling

    // Shown again 1 s later: on from 3 s.
    ui::Clock::shared().advance (1.0);
    screen->viewWillAppear (false);
    // One more second was added to the 2 s while the title scrolled. 0.05 s of leeway on the time
    // matches the 2 points allowed on the position below: 0.05 × 40 is 2.
    EXPECT_NEAR (screen->lblScrollTime1_, 3.0, 0.05);
    EXPECT_NEAR (scroll.presentationFrame().getX(), home.getX() - 120.0, 2.0);

    // Run to the end: the time is cleared and a later appearance starts nothing.
    ui::Clock::shared().advance (60.0);
    // 60 s at 40 points a second is 2400 points, enough to run the title through. The time must
    // then be 0, because any other value would start a scroll on the next appearance.
    EXPECT_EQ (screen->lblScrollTime1_, 0.0);
    screen->viewWillAppear (false);
    EXPECT_FALSE (scroll.hasAnimations());
}

TEST (DeckScreen, TheBpmEditPanelAndTheZoomViewsShowTheirDecksValues)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& panel1 = *screen->BpmEditView1_;
    auto& panel2 = *screen->BpmEditView2_;
    // Deck index 0 is deck 1. The two calls fill its tempo and speed labels, while deck 2's labels
    // stay empty because nothing was reported for it.
    screen->showBpm (0, 128.0f);
    screen->tempoRangeBtnState (10, 0);
    EXPECT_EQ (panel1.BpmLabel_->getText(), "128.0");
    EXPECT_EQ (panel1.PlaySpeedLabel_->getText(), deck::DeckStateFormat::speedText (0.0f, 10));
    EXPECT_EQ (panel2.BpmLabel_->getText(), "");
    EXPECT_EQ (panel2.PlaySpeedLabel_->getText(), "");

    // Gathers the zoom views afresh on each call. The information bar's view is added only if
    // there is one, and the count of 3 below makes sure it is really among those checked.
    const auto zoomViews = [&] {
        std::vector<waveform::WaveZoomTwinView*> views { screen->zoomWaves.HorizontalWaveView_->ZoomTwinView_.get(),
                                                         screen->zoomWaves.HorizontalWaveView_->TikoZoomTwinView_.get() };
        if (screen->zoomWaves.JogZoomTwinView_ != nullptr)
            views.push_back (screen->zoomWaves.JogZoomTwinView_.get());
        return views;
    };
    EXPECT_EQ (zoomViews().size(), 3u);
    for (const int state : { 1, 0 })
    {
        // Switches the loop of deck index 1 on and then off. A loop's state is shown in three
        // places, so each of these views must follow it, and the entry of the other deck must stay
        // off in both rounds.
        screen->loopStateSetting (1, state, false);
        for (auto* view : zoomViews())
        {
            EXPECT_EQ (view->decks[1].LoopActive, state != 0);
            EXPECT_FALSE (view->decks[0].LoopActive);
        }
    }
}

// The information bar's zoomed waveform of both decks: the jog layout's zoom
// view, in the overview row (45, 31, 577, 26 on the 667 × 57 base, twice
// that at 1334 × 750) under the two covers, each deck's lane as wide as its
// overview; at rest it is still and covered.
TEST (DeckScreen, TheInformationBarsZoomWaveformLiesUnderItsCoversInTheOverviewRow)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& bar = *screen->JogaView_;
    ASSERT_NE (bar.ZoomTwinView_, nullptr);
    auto& zoom = *bar.ZoomTwinView_;
    // The screen and the bar hold the same view, not two alike, so what the screen does to its jog
    // zoom view is seen in the bar.
    EXPECT_EQ (screen->zoomWaves.JogZoomTwinView_, bar.ZoomTwinView_);
    EXPECT_EQ (zoom.tag, 0);
    EXPECT_EQ (zoom.superview(), &bar);
    EXPECT_EQ (zoom.getFrame(), ui::Rect (90.0, 62.0, 1154.0, 52.0));
    // The lane's rectangle is relative to the zoom view and so starts at 0, 0. Its 450 points
    // match the width of the deck's overview, and the view is wider because it spans both decks.
    EXPECT_EQ (zoom.getWaveViewRect_(), ui::Rect (0.0, 0.0, 450.0, 52.0));
    EXPECT_EQ (zoom.touchView (0).getFrame(), ui::Rect (0.0, 0.0, 450.0, 52.0));
    // Deck 2's lane starts 352 design points in (single-precision share).
    const auto lane2 = zoom.touchView (1).getFrame();
    EXPECT_NEAR (lane2.getX(), 704.0, 1e-3);
    // The x value was checked with a tolerance just before, as 352 × 2 comes from a
    // single-precision share. Putting 704 in its place lets the other three numbers be compared
    // exactly.
    EXPECT_EQ (lane2.withX (704.0), ui::Rect (704.0, 0.0, 450.0, 52.0));
    EXPECT_EQ (bar.ZoomViewCover_[0]->getFrame(), ui::Rect (90.0, 62.0, 450.0, 52.0));
    // The covers lie in the bar and the lanes in the zoom view, so the view's x has to be added:
    // 90 + 704 gives 794, and the second cover falls exactly on deck 2's lane.
    EXPECT_EQ (bar.ZoomViewCover_[1]->getFrame(), ui::Rect (794.0, 62.0, 450.0, 52.0));

    // Stacking: right after deck 2's row elements, then the covers, the
    // centre background and the overviews.
    const auto& stack = bar.subviews();
    // Gives the view's position among the bar's subviews, or −1 if it is not one of them. Later
    // subviews are drawn over earlier ones, so a higher number lies further to the front.
    const auto at = [&stack] (const ui::View* v) {
        for (size_t i = 0; i < stack.size(); ++i)
            if (stack[i].get() == v)
                return (int) i;
        return -1;
    };
    // The checks are chained from this one position: covers directly above the waveform, then the
    // centre background, then the overviews somewhere above that. Inserting another view in
    // between breaks the chain, even if nothing looks different.
    const int place = at (&zoom);
    EXPECT_EQ (place, at (bar.BorderVertical_[1].get()) + 1);
    EXPECT_EQ (at (bar.ZoomViewCover_[0].get()), place + 1);
    EXPECT_EQ (at (bar.ZoomViewCover_[1].get()), place + 2);
    EXPECT_EQ (at (bar.centreBackground_.get()), place + 3);
    EXPECT_GT (at (screen->LoudView1_.get()), place + 3);

    // At rest: covered (opaque covers at full alpha), not running.
    for (const auto& cover : bar.ZoomViewCover_)
        EXPECT_EQ (cover->getAlpha(), 1.0);
    // A covered waveform must not be running, since it would use time for drawing that nobody
    // sees.
    EXPECT_FALSE (zoom.isUpdating());

    // A relayout keeps the frame and the lanes; the context is made once.
    bar.resizeObject (false, false);
    EXPECT_EQ (zoom.getFrame(), ui::Rect (90.0, 62.0, 1154.0, 52.0));
    EXPECT_EQ (zoom.getWaveViewRect_(), ui::Rect (0.0, 0.0, 450.0, 52.0));
    // Called twice on purpose: the flag must be set after the first call and still be set after
    // the second.
    bar.createWave();
    EXPECT_TRUE (bar.isCreateWave);
    bar.createWave();
    EXPECT_TRUE (bar.isCreateWave);
}

//==============================================================================
// The deck buttons' pressed and disabled looks, the BPM edit panel, the side
// panels and the record button without an engine.

namespace
{
// Counts direct children with this tag. The pressed overlay is tagged −99 and the disabled one
// −98, so the two can be counted apart even on the same button.
int overlaysTagged (const ui::View& button, int tag)
{
    int count = 0;
    for (const auto& child : button.subviews())
        count += child->tag == tag ? 1 : 0;
    return count;
}

// Makes a button that is in no window, which is enough for handlers called directly. The default
// size of 40 × 32 has unequal sides, so a mix-up of width and height shows.
std::shared_ptr<ui::Button> buttonOf (int tag, ui::Rect frame = { 10.0, 10.0, 40.0, 32.0 })
{
    auto button = std::make_shared<ui::Button> (frame);
    button->tag = tag;
    return button;
}
} // namespace

TEST (DeckScreen, PressedOverlaysAreLaidOnceAndLifted)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& common = *screen->DeckBtnCommon;
    // One design point across and down at 1334 × 750 (single-precision factors).
    const double a = (double) ((float) screen->geometry().mainScreenWidth * 0.0014992504f);
    const double b = (double) ((float) screen->geometry().mainScreenHeight * 0.0026666666f);
    ASSERT_NEAR (a, 2.0, 1e-3);
    using Down = void (deck::DeckButton_Common::*) (ui::View&);
    struct Case
    {
        int tag;
        Down down;
        ui::Rect frame;
        double radius;
    };
    // Tag −87 moves the overlay in by four points from the left and the top, about (8, 8, 32, 24)
    // on a 40 × 32 button. Tag −86 keeps the left edge and gives way on the right. The square
    // handler ignores the tag, and the circle handlers round by half the width, 20.
    for (const auto& c : { Case { 0, &deck::DeckButton_Common::btnTouchDwon, { 0.0, 0.0, 40.0, 32.0 }, 3.0 },
                           Case { -87, &deck::DeckButton_Common::btnTouchDwon, { 4 * a, 4 * b, 40.0 - 4 * a, 32.0 - 4 * b }, 3.0 },
                           Case { -86, &deck::DeckButton_Common::btnTouchDwon, { 0.0, 4 * b, 40.0 - 4 * a, 32.0 - 4 * b }, 3.0 },
                           Case { -87, &deck::DeckButton_Common::btnSquareTouchDwon, { 0.0, 0.0, 40.0, 32.0 }, 0.0 },
                           Case { 1, &deck::DeckButton_Common::btnCircleTouchDwon, { 0.0, 0.0, 40.0, 32.0 }, 20.0 },
                           Case { 1, &deck::DeckButton_Common::btnCircle11TouchDwon, { 0.0, 0.0, 40.0, 32.0 }, 20.0 },
                           Case { 2, &deck::DeckButton_Common::btnCircle12TouchDwon, { 0.0, 0.0, 40.0, 32.0 }, 20.0 } })
    {
        auto button = buttonOf (c.tag);
        (common.*c.down) (*button);
        (common.*c.down) (*button);
        // The handler ran twice above, yet there is a single overlay. Otherwise one release would
        // leave a second overlay behind and the button would look pressed for good.
        ASSERT_EQ (overlaysTagged (*button, -99), 1) << c.tag;
        const auto* overlay = deck::DeckButton_Common::overlayOf (*button, -99);
        EXPECT_EQ (overlay->getFrame(), c.frame) << c.tag;
        EXPECT_EQ (overlay->cornerRadius, c.radius) << c.tag;
        EXPECT_EQ (overlay->getBackgroundColour(), juce::Colours::white);
        EXPECT_EQ (overlay->getAlpha(), 0.15);
        EXPECT_TRUE (overlay->clipsToBounds);
        // The overlay is looks alone: the button still takes touches while it is shown.
        EXPECT_TRUE (button->isEnabled());
        common.btnTouchUp (*button);
        EXPECT_EQ (overlaysTagged (*button, -99), 0) << c.tag;
    }

    // A real touch on a BPM panel button: pressed while held, lifted at release.
    screen->BpmEditView1_->setHidden (false);
    // This local name hides the helper of the same name for the rest of the block, so the touch is
    // written out. That is needed anyway, as the overlay has to be checked between press and
    // release.
    auto& tap = *screen->BpmEditView1_->Tap_;
    window->touchBegan (0, centreOf (tap));
    EXPECT_EQ (overlaysTagged (tap, -99), 1);
    window->touchEnded (0, centreOf (tap));
    EXPECT_EQ (overlaysTagged (tap, -99), 0);
}

TEST (DeckScreen, DisabledOverlaysFollowTheButtonsSizeWithoutAddingAnother)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto& common = *JogMainViewController::sharedInstance()->DeckBtnCommon;

    auto square = buttonOf (1);
    common.btnDisable (*square);
    common.btnDisable (*square);
    ASSERT_EQ (overlaysTagged (*square, -98), 1);
    // The overlay belongs to the button. This pointer is good until btnEnable() takes the overlay
    // away, so the checks through it come before that.
    auto* dark = deck::DeckButton_Common::overlayOf (*square, -98);
    EXPECT_EQ (dark->getFrame(), ui::Rect (0.0, 0.0, 40.0, 32.0));
    EXPECT_EQ (dark->getBackgroundColour(), juce::Colours::black);
    EXPECT_EQ (dark->getAlpha(), 0.8);
    EXPECT_EQ (dark->cornerRadius, 3.0);
    EXPECT_TRUE (square->isEnabled());
    // Moves the overlay off its place before the button grows. A call that set the whole frame
    // anew would bring it back to 0, 0, while one that sets the size leaves it at 1, 2.
    dark->setOrigin ({ 1.0, 2.0 });
    square->setSize ({ 40.0, 50.0 });
    common.btnDisable (*square);
    EXPECT_EQ (overlaysTagged (*square, -98), 1);
    EXPECT_EQ (dark->getFrame(), ui::Rect (1.0, 2.0, 40.0, 50.0)); // the size only
    common.btnEnable (*square);
    EXPECT_EQ (overlaysTagged (*square, -98), 0);

    auto round = buttonOf (2, { 0.0, 0.0, 50.0, 50.0 });
    common.btnCircleDisable (*round);
    common.btnCircleDisable (*round);
    ASSERT_EQ (overlaysTagged (*round, -98), 1);
    auto* holder = deck::DeckButton_Common::overlayOf (*round, -98);
    EXPECT_EQ (holder->getFrame(), ui::Rect (0.0, 0.0, 50.0, 50.0));
    ASSERT_EQ (holder->subviews().size(), 1u);
    const auto& dot = *holder->subviews()[0];
    // The products are written out so that the exact comparison rounds the same way as the code.
    // The radius of 0.22 × 50 = 11 is half the dot's width of 22, which makes it a circle.
    const ui::Rect dotFrame { 0.28 * 50.0, 0.28 * 50.0, 0.44 * 50.0, 0.44 * 50.0 }; // 14, 14, 22, 22
    EXPECT_EQ (dot.getFrame(), dotFrame);
    EXPECT_EQ (dot.cornerRadius, 0.22 * 50.0);
    EXPECT_EQ (dot.getAlpha(), 0.8);
    // The round button's overlay is a clear holder with a dot inside. On a repeat the holder takes
    // the new 60 × 60, while the dot keeps the place and size worked out from the first 50.
    round->setSize ({ 60.0, 60.0 });
    common.btnCircleDisable (*round);
    EXPECT_EQ (holder->getFrame(), ui::Rect (0.0, 0.0, 60.0, 60.0));
    EXPECT_EQ (dot.getFrame(), dotFrame); // the dot stays
    common.btnEnable (*round);
    EXPECT_EQ (overlaysTagged (*round, -98), 0);
}

// X2, /2, TAP and BPM RESET start disabled; enabling lifts X2 and /2 only.
TEST (DeckScreen, TheBpmEditPanelStartsWithItsGridButtonsDisabled)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    for (const auto& panel : { screen->BpmEditView1_, screen->BpmEditView2_ })
    {
        EXPECT_TRUE (panel->isHidden());
        // The four buttons are gone through in one loop for both decks. The overlay has to match
        // the button's bounds after layout, which it would miss if it had been laid while the
        // button still had no size.
        for (auto* button : { panel->Double_.get(), panel->Halve_.get(), panel->Tap_.get(), panel->Reset_.get() })
        {
            ASSERT_EQ (overlaysTagged (*button, -98), 1) << button->identifier;
            EXPECT_EQ (deck::DeckButton_Common::overlayOf (*button, -98)->getFrame(), button->getBounds());
            // The tag carries the deck number, 1 or 2. The shared button handlers get just the
            // button, so this is how they can tell the decks apart.
            EXPECT_EQ (button->tag, panel == screen->BpmEditView1_ ? 1 : 2);
        }
    }
    auto& panel = *screen->BpmEditView1_;
    EXPECT_EQ (panel.DoubleLbl_->getText(), "X2");
    EXPECT_EQ (panel.HalveLbl_->getText(), "/2");
    EXPECT_EQ (panel.TapLbl_->getText(), "TAP");
    EXPECT_EQ (panel.ResetLbl_->getText(), "BPM RESET");
    EXPECT_EQ (panel.BpmDisplayBtnLbl_->getText(), "TEMPO\nSLIDER");
    EXPECT_EQ (panel.TempoDisplayBtn_->identifier, "TempoBpm");
    EXPECT_EQ (panel.Reset_->identifier, "BpmReset");

    panel.setBtnsEnable (true);
    EXPECT_EQ (overlaysTagged (*panel.Double_, -98), 0);
    EXPECT_EQ (overlaysTagged (*panel.Halve_, -98), 0);
    // The enable call leaves TAP and BPM RESET covered. They do not follow the grid state, so a
    // maintainer who adds a button to the panel has to decide which of the two groups it joins.
    EXPECT_EQ (overlaysTagged (*panel.Tap_, -98), 1);
    EXPECT_EQ (overlaysTagged (*panel.Reset_, -98), 1);
    panel.setBtnsEnable (false);
    // Disabling twice in a row must leave one overlay on each button. For TAP and BPM RESET, which
    // were covered all along, these are even the second and third requests.
    panel.setBtnsEnable (false);
    for (auto* button : { panel.Double_.get(), panel.Halve_.get(), panel.Tap_.get(), panel.Reset_.get() })
        EXPECT_EQ (overlaysTagged (*button, -98), 1) << button->identifier;

    // Deck 1 has its read-out on the left, deck 2 on the right.
    const auto onPanel = [] (double x, double y, double w, double h, double baseH) {
        // Turns a place on the panel's design base, 103 wide and of the given height, into screen
        // points by the same conversion the layout uses, so that frames can be compared exactly.
        return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, { 103.0, baseH }, true, true);
    };
    EXPECT_EQ (panel.TempoDisplayBtn_->getFrame(), onPanel (10, 10, 40, 32, 218));
    // The read-out is mirrored inside the 103 points: 103 − 40 − 10 gives x 53, so it keeps 10
    // points from the outer edge on either deck.
    EXPECT_EQ (screen->BpmEditView2_->TempoDisplayBtn_->getFrame(), onPanel (53, 10, 40, 32, 218));
    EXPECT_EQ (panel.Tap_->getFrame(), onPanel (14, 95, 75, 70, 218));
    EXPECT_EQ (panel.Reset_->getFrame(), onPanel (14, 173, 75, 32, 218));

    // A compact-family controller: TAP grows to 100 points and stays covered.
    screen->ConnectDeviceType_ = 1;
    // The layout reads the device type when it is called, so the field is set first. The base
    // grows from 218 to 251, by 33, and BPM RESET moves down by the same 33, from 173 to 206.
    panel.resizeObject (1);
    EXPECT_EQ (panel.Tap_->getFrame(), onPanel (14, 96.5, 75, 100, 251));
    EXPECT_EQ (panel.Reset_->getFrame(), onPanel (14, 206, 75, 32, 251));
    // TAP is disabled while it grows, so its overlay has to grow with it. An overlay left at the
    // old size would leave a strip of the button looking enabled.
    EXPECT_EQ (deck::DeckButton_Common::overlayOf (*panel.Tap_, -98)->getFrame(), panel.Tap_->getBounds());
    screen->ConnectDeviceType_ = 0;
    // Back without a controller the overlay has to shrink again too, so the check is made in both
    // directions.
    panel.resizeObject (1);
    EXPECT_EQ (deck::DeckButton_Common::overlayOf (*panel.Tap_, -98)->getFrame(), panel.Tap_->getBounds());
}

TEST (DeckScreen, TheSidePanelOpensTheStoredPanelAndSwitches)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& defaults = platform::UserDefaults::standard();
    auto& various = *screen->DeckBtnVarious;
    // The tempo panel's place (its view comes with the tempo panel).
    auto tempo = std::make_shared<ui::View>();
    tempo->setHidden (true);
    // A plain view stands in the tempo panel's place. The code under test shows and hides it, so
    // its hidden state tells which of the two panels is open.
    screen->TempoEditView1_ = tempo;
    auto& bpm = *screen->BpmEditView1_;
    auto& horizontal = *screen->zoomWaves.HorizontalWaveView_;
    // The handlers take the button that was pressed and find the deck by its tag. A loose button
    // with tag 1 is therefore enough to act for deck 1.
    const auto deck1 = buttonOf (1);
    const double column = horizontal.columnX (0);

    various.btnTempoBpmDisplayDidPush (*deck1); // key 0: the tempo panel
    EXPECT_FALSE (tempo->isHidden());
    EXPECT_TRUE (bpm.isHidden());
    // Opening a side panel moves the deck's column 38 points aside to make room. Closing has to
    // give exactly the starting value back, which is checked further down.
    EXPECT_EQ (horizontal.columnX (0), column + 38.0);
    various.btnBpmDisplayDidPush (*deck1);
    EXPECT_EQ (defaults.integerForKey ("DECK1_TEMPO_BPM_EDIT_VIEW"), 1);
    EXPECT_TRUE (tempo->isHidden());
    EXPECT_FALSE (bpm.isHidden());
    // The choice is stored under a key of its own for each deck, so deck 2's must still read 0.
    EXPECT_EQ (defaults.integerForKey ("DECK2_TEMPO_BPM_EDIT_VIEW"), 0);

    // Touching the read-out closes the side panel.
    tap (*window, *bpm.TempoDisplayBtn_);
    EXPECT_TRUE (tempo->isHidden());
    EXPECT_TRUE (bpm.isHidden());
    EXPECT_EQ (horizontal.columnX (0), column);
    // The press closed the panel that holds the button, so the release came when the button was
    // already hidden. The pressed overlay must be gone all the same, or it would be there when the
    // panel opens again.
    EXPECT_EQ (overlaysTagged (*bpm.TempoDisplayBtn_, -99), 0);

    // The panel was closed in between, and the stored 1 decides what opens now. This shows that
    // the last choice outlives the closing.
    various.btnTempoBpmDisplayDidPush (*deck1); // key 1: the BPM edit panel
    EXPECT_FALSE (bpm.isHidden());
    tap (*window, *bpm.BpmDisplayBtn_); // "TEMPO SLIDER"
    EXPECT_EQ (defaults.integerForKey ("DECK1_TEMPO_BPM_EDIT_VIEW"), 0);
    EXPECT_FALSE (tempo->isHidden());
    EXPECT_TRUE (bpm.isHidden());

    // A stored 2 opens no panel but moves the columns aside, every time.
    various.btnTempoBpmDisplayDidPush (*deck1);
    // The press just before closed the tempo panel, so both panels are hidden at this point and
    // the columns are back in place.
    defaults.setInteger (2, "DECK1_TEMPO_BPM_EDIT_VIEW");
    for (int press = 0; press < 2; ++press)
    {
        various.btnTempoBpmDisplayDidPush (*deck1);
        EXPECT_TRUE (tempo->isHidden());
        EXPECT_TRUE (bpm.isHidden());
        // After the second press the column is still at +38. It has neither gone back, as it would
        // on a toggle, nor moved on to +76, as it would if the shift were added to the current
        // position.
        EXPECT_EQ (horizontal.columnX (0), column + 38.0);
    }
    EXPECT_TRUE (screen->BpmEditView2_->isHidden()); // deck 2 untouched
}

// The header's recording display and the record button without a recorder:
// the label is only reset.
TEST (DeckScreen, RecordingReportsDriveTheHeaderAndRecordWithoutARecorderResetsTheLabel)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& header = *screen->JogHeaderView_;
    // One check for both states: the time label and Maker_ share the place, so exactly one of them
    // is hidden, and the button's image has to agree with them.
    const auto showsRecording = [&] (bool recording) {
        EXPECT_EQ (header.RecTimeLabel_->isHidden(), ! recording);
        EXPECT_EQ (header.Maker_->isHidden(), recording);
        const auto image = ui::Image::named (recording ? "btn_rec_2slc" : "btn_rec_1nrm");
        EXPECT_TRUE (sameImage (header.RecBtn_->currentImage().rasterize (1.0), image.rasterize (1.0))) << recording;
    };

    // A text other than the starting one, so that the reset by the button can be seen.
    header.RecTimeLabel_->setText ("00:07");
    tap (*window, *header.RecBtn_);
    EXPECT_EQ (header.RecTimeLabel_->getText(), "00:00");
    showsRecording (false);

    screen->notifyChangeRecordingState (true, "/x/Rec-2026-12-16.WAV", 0);
    showsRecording (true);
    screen->notifyUpdateRecordingTime (3725);
    // 3725 s are 62 minutes and 5 seconds. The minutes run on past 59 and no hours are split off.
    EXPECT_EQ (header.RecTimeLabel_->getText(), "62:05");
    tap (*window, *header.RecBtn_); // a stop with nothing to stop
    EXPECT_EQ (header.RecTimeLabel_->getText(), "00:00");
    // The button alone does not end the display. It changes when the recording state is reported,
    // so the screen keeps showing a recording until the report that it has stopped.
    showsRecording (true);
    screen->notifyChangeRecordingState (false, "/x/Rec-2026-12-16.WAV", 8);
    showsRecording (false);
}

TEST (DeckScreen, SettingsMarkTheButtonUntilTheMenuGoes)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& button = *screen->JogHeaderView_->SettingBtn_;
    // Compares what the button shows now with a named image, pixel by pixel at full size, and
    // takes the name so that both states can be asked for.
    const auto shows = [&] (const char* name) {
        return sameImage (button.currentImage().rasterize (1.0), ui::Image::named (name).rasterize (1.0));
    };
    tap (*window, button); // no settings menu to show: nothing changes
    EXPECT_EQ (screen->presentedViewController(), nullptr);
    EXPECT_TRUE (shows ("btn_settings_1nrm.png"));

    auto menu = std::make_shared<ui::ViewController>();
    // The factory gives the menu to present. The function keeps its own share of the menu, so the
    // menu stays alive as long as the factory is set.
    screen->DeckBtnVarious->makeSettingsMenu = [menu] { return menu; };
    tap (*window, button);
    EXPECT_EQ (screen->presentedViewController(), menu.get());
    EXPECT_EQ (menu->presentationStyle, ui::ViewController::PresentationStyle::fullScreen);
    EXPECT_TRUE (shows ("btn_settings_2slc.png"));
    // The button goes back on this notification and not on the dismissal, which comes only
    // afterwards. Whatever shows the settings must therefore see to it that the notification is
    // posted when the menu goes.
    platform::NotificationCenter::defaultCenter().post ("PreferenceNotificationWillDealloc");
    EXPECT_TRUE (shows ("btn_settings_1nrm.png"));
    screen->dismiss (false);
}

// Pitch bend's overlays: the later press takes over, and a release of the
// button whose overlay it took changes nothing. The overlay shows the held
// look of its button.
TEST (DeckScreen, ThePitchBendButtonPressedLastHoldsTheOverlay)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto panel = std::make_shared<ui::View>();
    // Both buttons carry tag 1, as they belong to one deck, and both go into the same panel. The
    // minus handler is given its own button alone and still has to lift the overlay from the other
    // one.
    auto plus = buttonOf (1, { 57.5, 183.0, 31.0, 31.0 }), minus = buttonOf (1, { 14.5, 183.0, 31.0, 31.0 });
    plus->identifier = "BendPlus";
    minus->identifier = "BendMinus";
    panel->addSubview (plus);
    panel->addSubview (minus);
    screen->TempoEditView1_ = panel;
    auto& bend = *screen->DeckBtnPitchBend;

    bend.btnPitchBendPlusDidPush (*plus);
    ASSERT_EQ (overlaysTagged (*plus, -99), 1);
    // The look is 100 points square on a button of 31: (31 − 100) / 2 is −34.5, so it is centred
    // and reaches well beyond the button on every side.
    EXPECT_EQ (deck::DeckButton_Common::overlayOf (*plus, -99)->getFrame(),
               shell::SizeCompatibility::RectMake_XY (-34.5f, -34.5f, 100.0f, 100.0f, { 31.0, 31.0 }, true, true));
    // The held button's look: a glow round it, fading out before the
    // corners, its + in white on an accent disc the size of the button.
    const auto heldLook = [] (const ui::View& button) {
        // Without an overlay, or with one that is not an image view, this gives an empty image.
        // The size checks after each call then stop the test before any pixel is read.
        auto* overlay = dynamic_cast<const ui::ImageView*> (deck::DeckButton_Common::overlayOf (button, -99));
        return overlay != nullptr ? overlay->image->rasterize (1.0) : juce::Image();
    };
    const auto plusLook = heldLook (*plus);
    ASSERT_EQ (plusLook.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    // The image's centre is at 50, 50. Four points above it is still the upright stroke. Twelve
    // below is past the stroke but inside the disc, whose radius is about 15.5. Twenty-five above
    // is outside the disc, where the glow must still show.
    EXPECT_EQ (plusLook.getPixelAt (50, 50), juce::Colours::white);
    EXPECT_EQ (plusLook.getPixelAt (50, 46), juce::Colours::white); // the + stroke
    EXPECT_EQ (plusLook.getPixelAt (50, 62), shell::Palette::accent);
    EXPECT_GT (plusLook.getPixelAt (50, 25).getAlpha(), 0);
    EXPECT_EQ (plusLook.getPixelAt (3, 3).getAlpha(), 0);
    bend.btnPitchBendMinusDidPush (*minus);
    EXPECT_EQ (overlaysTagged (*plus, -99), 0);
    EXPECT_EQ (overlaysTagged (*minus, -99), 1);
    const auto minusLook = heldLook (*minus);
    ASSERT_EQ (minusLook.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (minusLook.getPixelAt (50, 50), juce::Colours::white);
    // The same point that is white for plus has the disc's colour for minus, so the two looks
    // cannot have been mixed up.
    EXPECT_EQ (minusLook.getPixelAt (50, 46), shell::Palette::accent); // no upright stroke
    // A finger may leave the first button after the second was pressed. This late release must not
    // take the overlay from the button that is still held.
    bend.btnPitchBendPlusDidUp (*plus);
    EXPECT_EQ (overlaysTagged (*minus, -99), 1);
    bend.btnPitchBendMinusDidUp (*minus);
    EXPECT_EQ (overlaysTagged (*minus, -99), 0);
}
//==============================================================================
// The centre panel and the deck sliders.

namespace
{
ui::Point windowCentreOf (const ui::View& v)
{
    return v.convertPointTo (v.getBounds().getCentre(), nullptr);
}

// Sets the value and then calls the handler that a user's move reaches. The handler redraws the
// fill, tells the screen about an end and ends an automix hold, so setting the value alone would
// not stand for a user's move.
void moveCrossFader (deck::JogcView& panel, double value)
{
    panel.CrossFader_->setValue (value);
    panel.sliderCrossFaderOperation (*panel.CrossFader_);
}

void doubleTap (ui::Window& window, const ui::View& v)
{
    tap (window, v);
    tap (window, v);
}

// A small image of a named image or of what an image view shows, to compare
// which of two images is shown.
juce::Image thumbnail (const ui::Image& image)
{
    // One twentieth of the size keeps comparisons cheap, above all where a test makes hundreds of
    // them. It works only for images that still differ at this size, which the flashing test
    // checks first.
    return image.rasterize (0.05);
}

// A deck's tempo panel as the deck sliders see it: an upright slider from
// -1 to +1, its track area (200 points tall) and the fill, on the screen.
struct TempoPanel
{
    // Deck index 0 is placed at x 100 and index 1 at x 400, so the two panels do not overlap and
    // touches reach the right slider. The views are put on the screen first and then made known to
    // the deck sliders.
    TempoPanel (JogMainViewController& screen, int deckIndex)
    {
        const double x = 100.0 + 300.0 * deckIndex;
        slider = std::make_shared<ui::Slider> (ui::Rect (x, 200.0, 200.0, 40.0));
        slider->minimumValue = -1.0;
        slider->maximumValue = 1.0;
        // The track is 200 points tall for a range of −1 to +1, so a value of 1 fills 100 points,
        // counted from the middle.
        track = std::make_shared<ui::View> (ui::Rect (x, 260.0, 10.0, 200.0));
        fill = std::make_shared<ui::View>();
        // The slider is converted by hand because a list in braces needs elements of one type. The
        // fill has no frame yet and gets one when the slider is handled.
        for (auto& v : { std::shared_ptr<ui::View> (slider), track, fill })
            screen.getView()->addSubview (v);
        screen.DeckSliderCommon.setTempoPanel (deckIndex, slider, track, fill);
    }
    std::shared_ptr<ui::Slider> slider;
    std::shared_ptr<ui::View> track, fill;
};
} // namespace

TEST (CentrePanel, ControlsSitOnTheDesignBaseWithTheirIdentifiers)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto* panel = screen->centrePanel();
    ASSERT_NE (panel, nullptr);
    // The panel spans the full width and its bottom edge is the window's: 610 + 140 is 750.
    EXPECT_EQ (panel->getFrame(), ui::Rect (0.0, 610.0, 1334.0, 140.0));
    const auto play = panel->PlayBtn1_->getFrame();
    EXPECT_NEAR (play.getX(), 144.027, 1e-3);
    EXPECT_NEAR (play.getY(), 16.0, 1e-3);
    // 54 design points become 107.946 across but 108 down. The width factor comes from the 1333.33
    // of the 16:9 box and is a little under 2, so a play button is not perfectly square.
    EXPECT_NEAR (play.getWidth(), 107.946, 1e-3);
    EXPECT_NEAR (play.getHeight(), 108.0, 1e-3);

    // The tutorial and the hints find the controls by these names.
    const struct
    {
        const char* identifier;
        ui::View* view;
        int tag;
    } named[] = { { "PlayBtnL", panel->PlayBtn1_.get(), 1 },     { "CueBtnL", panel->CueBtn1_.get(), 1 },
                  { "SyncBtnL", panel->SyncBtn1_.get(), 1 },     { "CrossFader", panel->CrossFader_.get(), 3 },
                  { "PlayBtnR", panel->PlayBtn2_.get(), 2 },     { "SyncBtnR", panel->SyncBtn2_.get(), 2 },
                  { "Transition", panel->TransitionBtn_.get(), 0 }, { "TransitionE", panel->TransitionEditBtn_.get(), 0 } };
    for (const auto& n : named)
    {
        // The search starts at the window, so it also shows that the names are not taken by a view
        // elsewhere on the screen that would be found first.
        EXPECT_EQ (window->viewWithIdentifier (n.identifier), n.view) << n.identifier;
        EXPECT_EQ (n.view->tag, n.tag) << n.identifier;
    }
    EXPECT_EQ (panel->CueBtn2_->tag, 2);
    EXPECT_EQ (panel->TransitionBtn_->currentTitle(), "FILTER MIX");

    // Jump zones: 36-point squares at the crossfader's ends, the right one
    // (tag 1) holding +1.
    const auto fader = panel->CrossFader_->getFrame();
    EXPECT_EQ (panel->crossFaderJumpBtn1_->getFrame(), ui::Rect (fader.getX() - 36.0, fader.getY() - 4.0, 36.0, 36.0));
    EXPECT_EQ (panel->crossFaderJumpBtn2_->getFrame(), ui::Rect (fader.getRight(), fader.getY() - 4.0, 36.0, 36.0));
    // The tags run against the numbers in the names: the left zone is button 1 with tag 2, the
    // right one is button 2 with tag 1. Code that picks an end has to go by the tag.
    EXPECT_EQ (panel->crossFaderJumpBtn1_->tag, 2);
    EXPECT_EQ (panel->crossFaderJumpBtn2_->tag, 1);

    // At the centre the first fill (deck 2's colour) covers the left half
    // of the track, the second (deck 1's) all of it, under the first.
    const auto track = panel->CrossFaderView_->getFrame();
    EXPECT_EQ (panel->CrossFaderChangeView1_->getFrame(), track.withWidth (track.getWidth() / 2.0));
    EXPECT_EQ (panel->CrossFaderChangeView2_->getFrame(), track);
    EXPECT_EQ (panel->CrossFaderChangeView1_->getBackgroundColour(), shell::Palette::deck2);
    EXPECT_EQ (panel->CrossFaderChangeView2_->getBackgroundColour(), shell::Palette::deck1);
    const auto image = window->snapshot();
    // The track's frame is relative to the panel, while the snapshot is in window coordinates, so
    // the rectangle is converted before it is used to pick pixels.
    const auto trackOnScreen = panel->CrossFaderView_->convertRectTo (panel->CrossFaderView_->getBounds(), nullptr);
    const int y = (int) trackOnScreen.getCentreY();
    // Samples at one and three quarters of the track, well away from the change of colour in the
    // middle and from the ends. That the left sample shows deck 2's colour proves the order of the
    // fills, as deck 1's lies under it there.
    EXPECT_EQ (opaque (image, (int) (trackOnScreen.getX() + trackOnScreen.getWidth() * 0.25), y), shell::Palette::deck2);
    EXPECT_EQ (opaque (image, (int) (trackOnScreen.getX() + trackOnScreen.getWidth() * 0.75), y), shell::Palette::deck1);
}

TEST (CentrePanel, TheFirstFillGrowsWithTheCrossfaderFromTheLeftEdge)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto& panel = *JogMainViewController::sharedInstance()->centrePanel();
    const auto track = panel.CrossFaderView_->getFrame();
    const struct
    {
        double value, width;
    } cases[] = { { -1.0, 0.1 }, { -0.5, track.getWidth() / 4.0 }, { 0.0, track.getWidth() / 2.0 }, { 1.0, track.getWidth() } };
    // The width is the track's width times (value + 1) / 2: −0.5 gives a quarter, 0 a half and 1
    // all of it. At −1 this would be 0, and the fill keeps 0.1 points in its place. The second
    // fill does not change.
    for (const auto& c : cases)
    {
        moveCrossFader (panel, c.value);
        EXPECT_EQ (panel.CrossFaderChangeView1_->getFrame(), track.withWidth (c.width)) << c.value;
        EXPECT_EQ (panel.CrossFaderChangeView2_->getFrame(), track) << c.value;
    }
}

TEST (CentrePanel, ReachingAnEndTellsTheScreenOncePerArrival)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& panel = *screen->centrePanel();
    std::vector<double> told;
    screen->crossFaderEdgeHandler = [&told] (double value) { told.push_back (value); };
    // The screen outlives the test: the handler, which writes to this test's
    // vector, goes with it.
    const juce::ScopeGuard unhook { [&screen] { screen->crossFaderEdgeHandler = nullptr; } };
    const struct
    {
        double value;
        size_t toldSoFar;
    } moves[] = { { 0.5, 0 }, { 1.0, 1 }, { 1.0, 1 }, { 0.99, 1 }, { 1.0, 2 }, { 0.0, 2 }, { -1.0, 3 }, { -1.0, 3 }, { 0.0, 3 } };
    // Staying at 1.0 adds nothing, but a step to 0.99 is enough to count as having left, so the
    // next 1.0 is reported again. The two ends work alike, as the moves to −1.0 show.
    for (const auto& m : moves)
    {
        moveCrossFader (panel, m.value);
        EXPECT_EQ (told.size(), m.toldSoFar) << m.value;
    }
    EXPECT_EQ (told, (std::vector<double> { 1.0, 1.0, -1.0 }));

    // A value beyond the end from the engine's side counts as an end.
    panel.updateCrossFaderEdgeFlag (1.5f);
    // 1.5 and then 1.0 make one arrival, not two: both count as the same end, and the crossfader
    // did not leave it in between.
    panel.updateCrossFaderEdgeFlag (1.0f);
    EXPECT_EQ (told.size(), 4u);

    // A finger dragging the crossfader past the right end: told once.
    moveCrossFader (panel, 0.0);
    const auto from = windowCentreOf (*panel.CrossFader_);
    window->touchBegan (0, from);
    // Ten steps of 40 points lead well past the end, so several moves arrive while the crossfader
    // is already at 1.0. The whole drag adds one report.
    for (int step = 1; step <= 10; ++step)
        window->touchMoved (0, from + ui::Point (40.0 * step, 0.0));
    window->touchEnded (0, from + ui::Point (400.0, 0.0));
    EXPECT_EQ (panel.CrossFader_->getValue(), 1.0);
    EXPECT_EQ (told.size(), 5u);
}

TEST (CentrePanel, ADoubleTapCentresTheCrossfaderAndEndsTheAutomixHold)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& panel = *screen->centrePanel();
    const auto track = panel.CrossFaderView_->getFrame();

    moveCrossFader (panel, 0.6);
    // Set after the move, because a user's move ends the hold and would clear the flag again.
    screen->isAutoCrossFilter = true;
    tap (*window, *panel.CrossFader_); // one tap changes nothing
    EXPECT_FLOAT_EQ ((float) panel.CrossFader_->getValue(), 0.6f);
    EXPECT_TRUE (screen->isAutoCrossFilter);
    // Puts a second between the single tap and the pair that follows. On a clock standing still
    // the first tap would join the next one and make a double tap too early.
    ui::Clock::shared().advance (1.0);

    doubleTap (*window, *panel.CrossFader_);
    EXPECT_EQ (panel.CrossFader_->getValue(), 0.0);
    EXPECT_FALSE (screen->isAutoCrossFilter);
    EXPECT_EQ (panel.CrossFaderChangeView1_->getFrame(), track.withWidth (track.getWidth() / 2.0));
}

TEST (CentrePanel, TheAutomixGlideTakesTheIncomingTempoFromItsOffsetToZero)
{
    const struct
    {
        float offset, start, incoming, x, expected;
    } cases[] = {
        { 4.0f, -1.0f, 1.0f, -1.0f, 4.0f }, { 4.0f, -1.0f, 1.0f, 0.0f, 2.0f }, { 4.0f, -1.0f, 1.0f, 1.0f, 0.0f },
        { 4.0f, 1.0f, 0.0f, 1.0f, 4.0f },   { 4.0f, 1.0f, 0.0f, 0.0f, 2.0f },  { 4.0f, 1.0f, 0.0f, -1.0f, 0.0f },
        { 4.0f, -1.0f, 1.0f, -1.5f, 5.0f }, // a move the other way enlarges the offset
        { 4.0f, -1.0f, 2.0f, 0.0f, 0.0f },  // no such deck
    };
    // The results follow offset × (1 − travel / 2), where travel is how far the crossfader has
    // come from its start. From −1 to 0 half of the 4 is left, and at the far end nothing. At −1.5
    // the travel is −0.5, which gives 4 × 1.25 = 5.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (deck::JogcView::automixTempoGlide (c.offset, c.start, c.incoming, c.x), c.expected)
            << c.offset << " " << c.start << " " << c.incoming << " " << c.x;
}

TEST (CentrePanel, TheGlideMovesTheIncomingTempoSliderUntilTheUserTakesTheCrossfader)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& panel = *screen->centrePanel();
    TempoPanel deck2 (*screen, 1);
    // The four fields together describe an automix under way: the hold is on, the incoming tempo
    // is off by 0.8, and the crossfader runs from −1 to 1, which makes deck index 1 the incoming
    // one.
    screen->isAutoCrossFilter = true;
    screen->tempoSliderValuePerAutomix = 0.8f;
    screen->startPositionofFlader = -1.0f;
    screen->endPositionofFlader = 1.0f;
    const struct
    {
        float x;
        double slider, fillHeight;
    } steps[] = { { -1.0f, 0.8, 80.0 }, { 0.0f, 0.4, 40.0 }, { 0.5f, 0.2, 20.0 } };
    for (const auto& s : steps)
    {
        // Called as the engine's side would, without a user's move, so the hold stays on. At 0.5
        // three quarters of the way are done: 0.8 × 0.25 leaves 0.2, and 0.2 of the 100 points
        // above the middle is a fill of 20.
        panel.updateCrossFaderEdgeFlag (s.x);
        EXPECT_NEAR (deck2.slider->getValue(), s.slider, 1e-6) << s.x;
        EXPECT_NEAR (deck2.fill->height(), s.fillHeight, 1e-4) << s.x;
    }
    // The user's move ends the glide.
    moveCrossFader (panel, 0.7);
    EXPECT_FALSE (screen->isAutoCrossFilter);
    // With the hold still on, −1 would put the slider back to 0.8. It stays at 0.2, the last value
    // of the glide, so the user takes over without a jump in tempo.
    panel.updateCrossFaderEdgeFlag (-1.0f);
    EXPECT_NEAR (deck2.slider->getValue(), 0.2, 1e-6);
}

TEST (CentrePanel, OneStopEndsFlashingStartedTwiceAndPlayWithoutATrackStopsIt)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto& panel = *JogMainViewController::sharedInstance()->centrePanel();
    const auto plain = thumbnail (ui::Image::named ("btn_play_1nrm.png"));
    const auto lit = thumbnail (ui::Image::named ("btn_play_2slc.png"));
    // Makes sure the two images can be told apart as thumbnails. If they could not, the
    // comparisons below would pass whatever was shown.
    ASSERT_FALSE (sameImage (plain, lit));

    panel.startFlashingLeftPlayButton();
    panel.startFlashingLeftPlayButton();
    // The flashing is a view laid over the button that changes its own image. The button's image
    // is left alone, and taking the view away restores the button's look. The pointer is good
    // until the flashing stops.
    auto* layer = panel.flashingView (1);
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->superview(), panel.PlayBtn1_.get());
    EXPECT_EQ (layer->getFrame(), panel.PlayBtn1_->getBounds());
    EXPECT_EQ (panel.PlayBtn1_->subviews().size(), 1u); // the second start added nothing
    EXPECT_TRUE (sameImage (thumbnail (layer->image), plain));
    // A half second for each image, so one full turn takes a second. Two timers from the double
    // start would change the image twice in this time and show the plain one here.
    ui::Clock::shared().advance (0.5);
    EXPECT_TRUE (sameImage (thumbnail (layer->image), lit));
    ui::Clock::shared().advance (0.5);
    EXPECT_TRUE (sameImage (thumbnail (layer->image), plain));

    panel.stopFlashingLeftPlayButton();
    EXPECT_EQ (panel.flashingView (1), nullptr);
    EXPECT_TRUE (panel.PlayBtn1_->subviews().empty());
    // Lets a second pass after the view has gone, in which a timer that was not stopped would
    // still try to change it.
    ui::Clock::shared().advance (1.0);

    // Play on a deck without a track only stops that deck's flashing.
    panel.startFlashingLeftPlayButton();
    panel.startFlashingRightPlayButton();
    // The tap goes through the window, and the overlay view lies on top of the button, so this
    // also shows that the overlay does not keep touches from it.
    tap (*window, *panel.PlayBtn1_);
    EXPECT_EQ (panel.flashingView (1), nullptr);
    EXPECT_NE (panel.flashingView (2), nullptr);
}

// Both play buttons flashing, the second started a fifth of a second after
// the first (or at the same instant, or the first restarted later): their
// images change in the same frames, so the flashing needs one frame per
// change, two a second, not one per deck; and each flashing button shows
// the play image and the lit one in turn.
TEST (CentrePanel, TwoFlashingPlayButtonsChangeInTheSameFrames)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto& panel = *JogMainViewController::sharedInstance()->centrePanel();
    auto& clock = ui::Clock::shared();
    const auto plain = thumbnail (ui::Image::named ("btn_play_1nrm.png"));
    const auto lit = thumbnail (ui::Image::named ("btn_play_2slc.png"));
    struct Case
    {
        double secondAfter; // s after the first start
        bool restartFirst;  // the first stopped and started again 0.7 s on
    };
    for (const auto c : { Case { 0.2, false }, Case { 0.0, false }, Case { 0.35, true } })
    {
        // Both stop and a second passes, so each case starts without flashing. Stopping when
        // nothing flashes, as in the first round, must do no harm.
        panel.stopFlashingLeftPlayButton();
        panel.stopFlashingRightPlayButton();
        clock.advance (1.0);
        panel.startFlashingLeftPlayButton();
        clock.advance (c.secondAfter);
        panel.startFlashingRightPlayButton();
        if (c.restartFirst)
        {
            // At this point the first has flashed for 0.35 + 0.7 = 1.05 s. Started again, it has
            // to fall in with the rhythm of the second and not begin one of its own.
            clock.advance (0.7);
            panel.stopFlashingLeftPlayButton();
            panel.startFlashingLeftPlayButton();
        }
        // Frame by frame over 3 s: the frames in which either button's image
        // changed, and the changes of the first.
        bool shownLit[2] = { sameImage (thumbnail (panel.flashingView (1)->image), lit),
                             sameImage (thumbnail (panel.flashingView (2)->image), lit) };
        int changes = 0, framesChanged = 0;
        for (int frame = 0; frame < 180; ++frame)
        {
            // Moves on by one frame at a time, so a change is pinned to the frame it happens in. A
            // longer step would hide two changes that lie only a few frames apart.
            clock.advance (ui::Clock::frameInterval);
            bool nowLit[2];
            for (int deck = 0; deck < 2; ++deck)
            {
                const auto shown = thumbnail (panel.flashingView (deck + 1)->image);
                nowLit[deck] = sameImage (shown, lit);
                // The image has to be one of the two at all times. Without this a third or empty
                // image would simply count as not lit.
                ASSERT_TRUE (nowLit[deck] || sameImage (shown, plain)) << c.secondAfter << " deck " << deck + 1;
            }
            EXPECT_EQ (nowLit[0], nowLit[1]) << c.secondAfter << " frame " << frame;
            changes += nowLit[0] != shownLit[0] ? 1 : 0;
            // Counts a frame once if either button changed in it. Two buttons changing in
            // different frames would give up to 12 here, against 6 when they change together.
            framesChanged += nowLit[0] != shownLit[0] || nowLit[1] != shownLit[1] ? 1 : 0;
            shownLit[0] = nowLit[0];
            shownLit[1] = nowLit[1];
        }
        // 180 frames are 3 s, and with a change every half second that makes 6.
        EXPECT_EQ (changes, 6) << c.secondAfter;
        EXPECT_EQ (framesChanged, 6) << c.secondAfter;
    }
    panel.stopFlashingLeftPlayButton();
    panel.stopFlashingRightPlayButton();
    EXPECT_EQ (panel.flashingView (1), nullptr);
    EXPECT_EQ (panel.flashingView (2), nullptr);
}

TEST (DeckSliders, AReleaseBeforeAnyLoadLeavesZeroAndADoubleTapResetsWithAThinFill)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    TempoPanel deck1 (*screen, 0);
    // The track runs from y 260 to 460, so the centre is at 360. A value of 0.5 gives a fill from
    // 310 to 360, and −1 one from 360 to 460.
    const auto area = deck1.track->getFrame();
    const double centre = area.getCentreY();

    // The fill grows up from the centre for a positive value, down for a
    // negative one, and is 0.1 points at 0.
    const struct
    {
        double value;
        ui::Rect fill;
    } fills[] = { { 0.5, { area.getX(), centre - 50.0, 10.0, 50.0 } }, { 1.0, { area.getX(), area.getY(), 10.0, 100.0 } },
                  { -1.0, { area.getX(), centre, 10.0, 100.0 } },      { 0.0, { area.getX(), centre, 10.0, 0.1 } } };
    for (const auto& c : fills)
    {
        deck1.slider->setValue (c.value);
        // Called by hand after the value is set, as it is the handler that draws the fill.
        screen->DeckSliderCommon.sliderTempoOperation (*deck1.slider);
        EXPECT_EQ (deck1.fill->getFrame(), c.fill) << c.value;
    }

    // A drag moves the slider; the release, with no jog timer yet, leaves 0.
    const auto from = windowCentreOf (*deck1.slider);
    window->touchBegan (0, from);
    window->touchMoved (0, from + ui::Point (40.0, 0.0));
    // 40 of the slider's 200 points are about a fifth of a range of 2, so around 0.4. The exact
    // value depends on how the slider treats its thumb, so the check asks for more than 0.3.
    EXPECT_GT (deck1.slider->getValue(), 0.3);
    EXPECT_LT (deck1.fill->getFrame().getY(), centre - 1.0);
    window->touchEnded (0, from + ui::Point (40.0, 0.0));
    EXPECT_EQ (deck1.slider->getValue(), 0.0);
    EXPECT_EQ (deck1.fill->getFrame(), (ui::Rect { area.getX(), centre, 10.0, 0.1 }));

    // A double tap resets the slider and the deck's history value.
    screen->SliderValue12_ = 0.7f;
    deck1.slider->setValue (0.7);
    // The handler runs before the double tap so that the fill is really at 0.7 first. The thin
    // fill at the end is then the work of the reset and not a leftover.
    screen->DeckSliderCommon.sliderTempoOperation (*deck1.slider);
    doubleTap (*window, *deck1.slider);
    EXPECT_EQ (deck1.slider->getValue(), 0.0);
    EXPECT_EQ (screen->SliderValue12_, 0.0f);
    EXPECT_EQ (deck1.fill->getFrame(), (ui::Rect { area.getX(), centre, 10.0, 0.1 }));
}

TEST (DeckSliders, AHeldJumpZoneHoldsTheCrossfaderAtItsEndUntilReleased)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& panel = *screen->centrePanel();
    auto& sliders = screen->DeckSliderCommon;
    bool automix = false;
    // Tells the sliders whether an automix is playing. It reads the local variable by reference,
    // so the test can change the answer between a press and its release.
    sliders.autoMixPlaying = [&automix] { return automix; };
    const auto track = panel.CrossFaderView_->getFrame();
    // This is the value the zones have to bring back. It is neither an end nor the centre, so a
    // fallback to one of those would be noticed.
    moveCrossFader (panel, 0.3);

    const auto press = [&] (ui::Button& zone) { window->touchBegan (0, windowCentreOf (zone)); };
    const auto release = [&] (ui::Button& zone) { window->touchEnded (0, windowCentreOf (zone)); };
    const struct
    {
        ui::Button* zone;
        ui::Button* other;
        double end, fillWidth;
    } zones[] = { { panel.crossFaderJumpBtn2_.get(), panel.crossFaderJumpBtn1_.get(), 1.0, track.getWidth() },
                  { panel.crossFaderJumpBtn1_.get(), panel.crossFaderJumpBtn2_.get(), -1.0, 0.1 } };
    for (const auto& z : zones)
    {
        press (*z.zone);
        EXPECT_EQ (panel.CrossFader_->getValue(), z.end);
        EXPECT_EQ (panel.CrossFaderChangeView1_->width(), z.fillWidth);
        // While a zone is held, the crossfader and the opposite zone take no touches, so a second
        // finger cannot move the value that is to be put back at the release.
        EXPECT_FALSE (panel.CrossFader_->userInteractionEnabled);
        EXPECT_FALSE (z.other->userInteractionEnabled);
        // The last subview lies in front, so the held press must have brought the crossfader above
        // its neighbours.
        EXPECT_EQ (panel.subviews().back(), panel.CrossFader_);
        release (*z.zone);
        EXPECT_FLOAT_EQ ((float) panel.CrossFader_->getValue(), 0.3f);
        EXPECT_TRUE (panel.CrossFader_->userInteractionEnabled);
        EXPECT_TRUE (z.other->userInteractionEnabled);
    }

    // While an automix plays the zones do nothing.
    automix = true;
    press (*panel.crossFaderJumpBtn2_);
    EXPECT_FLOAT_EQ ((float) panel.CrossFader_->getValue(), 0.3f);
    EXPECT_TRUE (panel.crossFaderJumpBtn1_->userInteractionEnabled);
    // ... and a release after it ends puts back nothing of an earlier jump.
    automix = false;
    // The press during the automix was ignored, so this release has no jump to undo. If the 0.3 of
    // the earlier jumps were still kept, it would come back here in place of −0.4.
    moveCrossFader (panel, -0.4);
    release (*panel.crossFaderJumpBtn2_);
    EXPECT_FLOAT_EQ ((float) panel.CrossFader_->getValue(), -0.4f);

    // Pressed before an automix starts, released while it plays: the
    // controls take touches again, the value stays the automix's.
    press (*panel.crossFaderJumpBtn2_);
    automix = true;
    release (*panel.crossFaderJumpBtn2_);
    // The value stays at 1.0 and does not return to the −0.4 from before the press, because the
    // automix now rules the crossfader. The touches must still be given back, or the control would
    // stay dead.
    EXPECT_EQ (panel.CrossFader_->getValue(), 1.0);
    EXPECT_TRUE (panel.CrossFader_->userInteractionEnabled);
    EXPECT_TRUE (panel.crossFaderJumpBtn1_->userInteractionEnabled);
}


//==============================================================================
// The engine's reports of controls moved elsewhere.

namespace
{
// Counts the rings, tagged −92, lying directly on a cover. A count and not a yes or no is needed,
// as a repeated report could lay a second ring over the first without a visible difference.
int syncRings (const ui::View& coverArt)
{
    return (int) std::count_if (coverArt.subviews().begin(), coverArt.subviews().end(),
                                [] (const std::shared_ptr<ui::View>& v) { return v->tag == -92; });
}

// Works on thumbnails, so it tells apart images that differ clearly. The name must be that of an
// existing image for the answer to mean anything.
bool shows (const ui::Button& button, const char* name)
{
    return sameImage (thumbnail (button.currentImage()), thumbnail (ui::Image::named (name)));
}
} // namespace

// The sync buttons light with their deck; the rings come once each time both
// decks become synced, only in the jog layout, and go when sync ends.
TEST (DeckScreenReports, SyncedDecksShowTheSyncRingOnceInTheJogLayout)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& panel = *screen->centrePanel();
    auto& covers = screen->jogWheels()->CoverArtJog_;
    ASSERT_EQ (screen->DisplayMode_, 0u);

    // The arguments are the deck index, the button's code and its state. Code 2 is sync, and one
    // synced deck lights its button but brings no ring yet.
    screen->updateDeckButtonState (0, 2, 1);
    EXPECT_TRUE (shows (*panel.SyncBtn1_, "btn_sync_2slc.png"));
    EXPECT_TRUE (shows (*panel.SyncBtn2_, "btn_sync_1nrm.png"));
    EXPECT_EQ (syncRings (*covers[0]) + syncRings (*covers[1]), 0);

    screen->updateDeckButtonState (1, 2, 1);
    EXPECT_TRUE (shows (*panel.SyncBtn2_, "btn_sync_2slc.png"));
    EXPECT_EQ (syncRings (*covers[0]), 1);
    EXPECT_EQ (syncRings (*covers[1]), 1);
    // A repeated report of the same state adds none.
    screen->updateDeckButtonState (1, 2, 1);
    EXPECT_EQ (syncRings (*covers[1]), 1);

    // The rings grow while a deck stays synced, and go once neither is.
    ui::Clock::shared().advance (0.1);
    EXPECT_EQ (syncRings (*covers[0]), 1);
    // One deck after the other is taken out of sync. The buttons change at once, while the rings
    // go with the next step of their animation, so the clock has to move before they are counted.
    screen->updateDeckButtonState (0, 2, 0);
    screen->updateDeckButtonState (1, 2, 0);
    EXPECT_TRUE (shows (*panel.SyncBtn1_, "btn_sync_1nrm.png"));
    ui::Clock::shared().advance (0.05);
    EXPECT_EQ (syncRings (*covers[0]) + syncRings (*covers[1]), 0);

    // In the horizontal layout the buttons light but no ring comes.
    screen->DisplayMode_ = 1;
    // The rings are gone from the covers at this point, so any ring counted below would be a new
    // one made in the wrong layout.
    screen->updateDeckButtonState (0, 2, 1);
    screen->updateDeckButtonState (1, 2, 1);
    EXPECT_TRUE (shows (*panel.SyncBtn2_, "btn_sync_2slc.png"));
    EXPECT_EQ (syncRings (*covers[0]) + syncRings (*covers[1]), 0);
}

// A tempo slider or the crossfader moved by a controller or the automix:
// the screen's slider follows; the mixer's sliders go to the EQ panels.
TEST (DeckScreenReports, SlidersFollowReportedPositions)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    TempoPanel tempo (*screen, 1);
    // Position type 1 is deck 2's tempo slider and type 2 the crossfader. The type is not a deck
    // index here, although 1 happens to be deck 2's index too.
    screen->updateSliderPos (1, 0.25f);
    EXPECT_FLOAT_EQ ((float) tempo.slider->getValue(), 0.25f);

    auto& panel = *screen->centrePanel();
    screen->updateSliderPos (2, -0.5f);
    EXPECT_FLOAT_EQ ((float) panel.CrossFader_->getValue(), -0.5f);

    std::vector<std::pair<int, float>> eqReports;
    int headphoneMixes = 0;
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The address of the local vector serves as the observer's identity, so one call removes both
    // observers at the end.
    centre.addObserver (&eqReports, "EqUpdateSlider", nullptr, [&] (const platform::Notification& n) {
        eqReports.emplace_back ((int) n.userInfo["sliderID"], (float) n.userInfo["value"]);
    });
    centre.addObserver (&eqReports, "DeviceNotificationMasterHPRatioChanged", nullptr,
                        [&] (const platform::Notification&) { ++headphoneMixes; });
    for (const int type : { 3, 7, 12, 13, 14, 15, 18 })
        screen->updateSliderPos (type, 0.5f);
    // Has to come before the locals go out of scope, because both handlers write to them and the
    // notification centre outlives the test.
    centre.removeObserver (&eqReports);
    // 3, 7 and 12 arrive at the EQ panels with their type as the slider's number and in the order
    // sent. Of the four types after 12, one gives a headphone mix and none reaches the EQ panels.
    EXPECT_EQ (eqReports, (std::vector<std::pair<int, float>> { { 3, 0.5f }, { 7, 0.5f }, { 12, 0.5f } }));
    EXPECT_EQ (headphoneMixes, 1);
}

// The slicer hides the deck's edit controls behind its own button; off, the
// edit panel comes back open, or closed when the screen closed it meanwhile.
TEST (DeckScreenReports, TheSlicerTakesTheEditPanelsPlace)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& h = *screen->zoomWaves.HorizontalWaveView_;

    // Code 6 is the slicer, here for deck index 1. Its button takes the place of three controls,
    // which are checked one by one since each is hidden separately.
    screen->updateDeckButtonState (1, 6, 1);
    EXPECT_TRUE (screen->SlicerOn2_);
    EXPECT_FALSE (screen->SlicerOn1_);
    EXPECT_FALSE (h.SlicerBtn_[1]->isHidden());
    // The views have different types, so they are cast to their common base to go into one list.
    for (ui::View* v : { (ui::View*) h.GridBtn_[1].get(), (ui::View*) h.WaveEditBtn_[1].get(), (ui::View*) h.ZoomViewBtnBack_[1].get() })
        EXPECT_TRUE (v->isHidden());
    EXPECT_EQ (h.SlicerLabel_[1]->getTextColour(), juce::Colour (103, 92, 255));

    screen->updateDeckButtonState (1, 6, 0);
    EXPECT_FALSE (screen->SlicerOn2_);
    for (ui::View* v : { (ui::View*) h.GridBtn_[1].get(), (ui::View*) h.WaveEditBtn_[1].get(), (ui::View*) h.ZoomViewBtnBack_[1].get() })
        EXPECT_FALSE (v->isHidden());
    EXPECT_EQ (h.SlicerLabel_[1]->getTextColour(), juce::Colour (112, 112, 112));

    // Closed by the screen while the slicer was on: it stays closed after.
    screen->updateDeckButtonState (1, 6, 1);
    // Closes the edit panel while the slicer covers it. This has to be remembered until the slicer
    // goes off, since the controls are hidden already and nothing can be seen to close.
    h.closeWaveEdit();
    screen->updateDeckButtonState (1, 6, 0);
    EXPECT_FALSE (h.WaveEditBtn_[1]->isHidden());
    EXPECT_TRUE (h.SlicerBtn_[1]->isHidden());
    EXPECT_TRUE (h.GridBtn_[1]->isHidden());
    // The note of the closing is used up when the slicer goes off. If it stayed set, the next use
    // of the slicer would close a panel the user had opened since.
    EXPECT_FALSE (screen->zoomWaves.isWaveEditPanelCloseFlag[1]);
}

TEST (DeckScreenReports, TheHeadphoneCueLightsWithItsChannel)
{
    Fixture f;
    auto window = shownDeckScreen();
    auto screen = JogMainViewController::sharedInstance();
    auto& info = *screen->JogaView_;
    // Code 31 is the headphone cue of the deck's channel. The second check shows that deck 2's
    // light stays off, and the report with state 0 turns deck 1's off again.
    screen->updateDeckButtonState (0, 31, 1);
    EXPECT_TRUE (sameImage (thumbnail (info.HeadPhoneCueView_[0]->image), thumbnail (ui::Image::named ("btn_moncue_2slc"))));
    EXPECT_TRUE (sameImage (thumbnail (info.HeadPhoneCueView_[1]->image), thumbnail (ui::Image::named ("btn_moncue_1nrm"))));
    screen->updateDeckButtonState (0, 31, 0);
    EXPECT_TRUE (sameImage (thumbnail (info.HeadPhoneCueView_[0]->image), thumbnail (ui::Image::named ("btn_moncue_1nrm"))));
}
