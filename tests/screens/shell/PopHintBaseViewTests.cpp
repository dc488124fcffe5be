// The hint overlay over the deck screen (headless): its targets by
// controller and settings, the controller filter while it is up, its
// closing, where a hint's panel opens, and the growth of slider targets.
// The deck screen is one per process and its first layout fixes its size,
// so each suite runs in a process of its own.

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/screens/shell/Localize.h"
#include "Source/screens/shell/PopHintBaseView.h"
#include "Source/screens/shell/PopHintView.h"
#include "Source/settings/PreferenceManager.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using deck::JogMainViewController;
using shell::PopHintBaseView;

namespace
{
class ScreenPanel : public ui::View
{
public:
    using ui::View::View;
    juce::String typeName() const override { return "TestPanel"; }
};

// The deck screen shown in a window of that size, its hint button opening
// the overlay as the application has it.
struct HintScreen
{
    // Only the window is new for each test; the deck screen is the shared one. The screen size is
    // set before the window lays the deck screen out, because that first layout is the one that
    // lasts.
    explicit HintScreen (double width = 1334.0, double height = 750.0) : window (std::make_shared<ui::Window> (ui::Rect (0, 0, width, height)))
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, width, height }, 1.0);
        window->setRootViewController (s);
        window->makeKey();
        window->layoutIfNeeded();
        s->popHintOpener = [] (JogMainViewController& d) { PopHintBaseView::openOnDeckScreen (d); };
        auto& centre = platform::NotificationCenter::defaultCenter();
        // Count the overlay's openings and closings by its own notifications, so a test sees one
        // sent twice or not at all.
        centre.addObserver (this, "PopHintNotificationDidEnter", nullptr, [this] (const platform::Notification&) { ++entered; });
        centre.addObserver (this, "PopHintNotificationDidExit", nullptr, [this] (const platform::Notification&) { ++exited; });
    }
    // The deck screen outlives this object, so an open overlay and the controller type would carry
    // over to the next test. The observer is removed first, since its callbacks write to this
    // object and closing the overlay posts once more.
    ~HintScreen()
    {
        platform::NotificationCenter::defaultCenter().removeObserver (this);
        if (auto o = overlay())
            o->pushEndPopHint();
        s->ConnectDeviceType_ = 0;
        platform::UserDefaults::setStandardFile ({});
    }

    // Goes through a real touch on the header's button, so the opener set in the constructor is
    // tested along the way. The centre of the button is converted to window coordinates, which the
    // touch functions take.
    void open()
    {
        auto& button = *s->JogHeaderView_->PopHintBtn_;
        tap (button.convertPointTo (button.getBounds().getCentre(), nullptr));
    }
    // Searches the deck screen's direct subviews on every call, so the answer is null as soon as
    // the overlay has been removed.
    std::shared_ptr<PopHintBaseView> overlay() const
    {
        for (const auto& v : s->getView()->subviews())
            if (auto o = std::dynamic_pointer_cast<PopHintBaseView> (v))
                return o;
        return nullptr;
    }
    // Hint ids are stored as button tags. The pointer is not owning: it holds only while the
    // overlay keeps the button, so ask again after closing and reopening. With no overlay the loop
    // runs over an empty list and the result is null.
    ui::Button* target (int hintId) const
    {
        auto o = overlay();
        for (const auto& v : o != nullptr ? o->subviews() : std::vector<std::shared_ptr<ui::View>>())
            if (auto* b = dynamic_cast<ui::Button*> (v.get()); b != nullptr && b->tag == hintId)
                return b;
        return nullptr;
    }
    void tap (ui::Point p)
    {
        // Pending layout is done first, so the touch is tested against the frames as they are now.
        window->layoutIfNeeded();
        window->touchBegan (0, p);
        window->touchEnded (0, p);
    }
    void tapTarget (const ui::Button& t) { tap (t.convertPointTo (t.getBounds().getCentre(), nullptr)); }

    testkit::TemporaryFolder folder;
    std::shared_ptr<JogMainViewController> s = JogMainViewController::sharedInstance();
    std::shared_ptr<ui::Window> window;
    int entered = 0, exited = 0;
};

// The style of a target's frame: dashed light grey or solid white.
bool dashed (const ui::Button& target)
{
    auto* frame = dynamic_cast<ui::ShapeView*> (target.subviews().front().get());
    return frame != nullptr && ! frame->dashLengths->empty() && frame->strokeColour == juce::Colours::lightgrey;
}
} // namespace

TEST (PopHintOverlay, ACompactControllerGetsItsButtonInsteadOfPlayCueAndSyncAndItsInputIsHeldUntilClose)
{
    HintScreen h;
    auto& filter = djplay::MidiFilterManager::getInstance();
    struct Case
    {
        std::int64_t type;
        bool controllerButton;
    };
    // Types 1 and 2 bring target 704 and drop the four others; type 0 does the reverse. Id 800 is
    // the crossfader's target, as the small screen test shows.
    for (const auto& c : { Case { 1, true }, Case { 2, true }, Case { 0, false } })
    {
        // Set before opening, because the overlay chooses its targets when it is made.
        h.s->ConnectDeviceType_ = c.type;
        h.open();
        ASSERT_NE (h.overlay(), nullptr);
        EXPECT_EQ (h.entered, 1);
        EXPECT_EQ (h.target (704) != nullptr, c.controllerButton) << c.type;
        for (const int playCueSync : { 900, 901, 902, 800 })
            EXPECT_EQ (h.target (playCueSync) != nullptr, ! c.controllerButton) << c.type << " " << playCueSync;
        EXPECT_NE (h.target (500), nullptr); // always there
        // The filter holds the controller's input only while the overlay is up for such a
        // controller, so with type 0 it stays inactive throughout.
        EXPECT_EQ (filter.isActive(), c.controllerButton) << c.type;

        // Owned by the overlay, so this reference is good only until the tap below closes it.
        auto& close = *h.overlay()->closeButton;
        EXPECT_EQ (close.tag, 0);
        EXPECT_EQ (close.getFrame(), ui::Rect (1334.0 - 400.0, 0.0, 400.0, h.s->JogHeaderView_->height()));
        h.tapTarget (close);
        EXPECT_EQ (h.overlay(), nullptr);
        EXPECT_FALSE (filter.isActive());
        EXPECT_EQ (h.exited, 1);
        // One fixture serves all three cases, so the counters start again for each.
        h.entered = h.exited = 0;
    }
}

TEST (PopHintOverlay, AControllerConnectingOrDisconnectingClosesIt)
{
    HintScreen h;
    // Checked straight after the post, with no step of the clock: the overlay has to close within
    // the notification itself.
    for (const auto* notification : { "DeviceNotificationConnected", "DeviceNotificationDisconnectController" })
    {
        h.open();
        ASSERT_NE (h.overlay(), nullptr);
        platform::NotificationCenter::defaultCenter().post (notification);
        EXPECT_EQ (h.overlay(), nullptr) << notification;
        EXPECT_EQ (h.exited, 1) << notification;
        h.exited = 0;
    }
}

TEST (PopHintOverlay, AHintOpensItsPanelOnTheFarSideAndASecondReplacesIt)
{
    HintScreen h;
    h.open();
    auto overlay = h.overlay();
    ASSERT_NE (overlay, nullptr);
    // Hints of the tempo panel, which is not shown (so no target of theirs is made).
    overlay->createPopTarget ({ 1000, 300, 60, 40 }, 1111);
    overlay->createPopTarget ({ 100, 300, 60, 40 }, 1112);
    auto* right = h.target (1111);
    auto* left = h.target (1112);
    ASSERT_TRUE (right != nullptr && left != nullptr);
    // The panel is centred over the combined height of these three views, starting at the top of
    // the first.
    const double area = h.s->JogaView_->height() + h.s->JogbView_->height() + h.s->JogcView_->height();
    // Half the screen less a margin of 10: 667 - 10 = 657.
    const double width = 1334.0 / 2.0 - 10.0;

    h.tapTarget (*right);
    ui::Clock::shared().advance (0.3);
    auto panel = PopHintBaseView::popHintOnScreen();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->tag, 1111);
    EXPECT_EQ (panel->title->getText(), shell::Localize::localizedPopHintTitleString (1111));
    EXPECT_EQ (panel->body->getText(), platform::LocalizedString::get ("PopHint_1111"));
    // The target at x 1000 lies in the right half, so its panel goes to the left margin.
    EXPECT_EQ (panel->x(), 10.0);
    EXPECT_EQ (panel->width(), width);
    const double contents = panel->title->height() + 5.0 + panel->body->height();
    // The panel is 10 higher than its contents, yet the y below is centred on the contents alone.
    // Using the full height there would shift it by 5.
    EXPECT_EQ (panel->height(), contents + 10.0);
    EXPECT_DOUBLE_EQ (panel->y(), h.s->JogaView_->y() + (area - contents) / 2.0);
    EXPECT_FALSE (panel->title->isHidden());
    EXPECT_EQ (panel->borderWidth, 1.0);
    // While its panel is open a target is disabled and its frame turns solid; both are undone when
    // the panel goes.
    EXPECT_FALSE (right->isEnabled());
    EXPECT_FALSE (dashed (*right));

    h.tapTarget (*left);
    ui::Clock::shared().advance (0.3);
    // The old panel is kept alive by the pointer held here, so a missing superview shows that it
    // was taken off the screen.
    EXPECT_EQ (panel->superview(), nullptr);
    panel = PopHintBaseView::popHintOnScreen();
    EXPECT_EQ (panel->tag, 1112);
    // The target at x 100 is on the left, so the panel sits against the right margin: 1334 - 10 -
    // 657 = 667.
    EXPECT_EQ (panel->x(), 1334.0 - 10.0 - width);
    EXPECT_TRUE (right->isEnabled());
    EXPECT_TRUE (dashed (*right));
    EXPECT_FALSE (left->isEnabled());

    // A touch on the overlay itself closes the panel and frees its target.
    ui::Point bare;
    // Looks on a grid of 10 points for a spot where the overlay itself is hit, not a target or the
    // panel. The origin means not found yet; the grid starts at 5, so no spot can be mistaken for
    // it. The inner break leaves a row and the outer condition then ends the search.
    for (double y = 5; y < 750 && bare == ui::Point(); y += 10)
        for (double x = 5; x < 1334; x += 10)
            if (h.window->hitTest ({ x, y }) == overlay.get())
            {
                bare = { x, y };
                break;
            }
    ASSERT_NE (bare, ui::Point());
    h.tap (bare);
    EXPECT_EQ (panel->superview(), nullptr);
    EXPECT_TRUE (left->isEnabled());
    EXPECT_TRUE (dashed (*left));
}

TEST (PopHintOverlay, TheCountDownHintFollowsTheSyncMode)
{
    HintScreen h;
    for (const auto& [sync, id, other, key] : { std::tuple (0, 112301, 112302, "PopHint_1123_1"), std::tuple (1, 112302, 112301, "PopHint_1123_2") })
    {
        // Must be stored before the overlay opens, as the mode decides which of the two targets is
        // made.
        ASSERT_TRUE (PreferenceManager::sharedManager().setValue ("Sync", sync));
        h.open();
        EXPECT_NE (h.target (id), nullptr) << sync;
        EXPECT_EQ (h.target (other), nullptr) << sync;
        EXPECT_EQ (shell::Localize::localizedPopHintString (id), platform::LocalizedString::get (key));
        // Comparing two texts alone could pass if both lookups fell back in the same way, so the
        // key has to exist too.
        EXPECT_TRUE (platform::LocalizedString::has (key));
        h.overlay()->pushEndPopHint();
    }
}

TEST (PopHintOverlay, EveryTargetIsDashedAndACutOutButTheComboHoldAndEdit)
{
    HintScreen h;
    // Deck 1's performance panel shows the combo effect (panel 4).
    auto header = std::make_shared<deck::PerformanceHeaderView> (ui::Rect (0, 500, 600, 200));
    header->SelectPerformance_ = 4;
    h.s->PerformanceViewArray1_ = { header };
    h.s->PerformanceViewDisp1_ = true;
    struct Case
    {
        std::int64_t type;
        int withoutCutOut; // 1238 always; 1270 too with a controller of types 1 to 3
    };
    // The second number is how many targets go without a cut-out: only 1238 without a controller,
    // 1238 and 1270 with type 1 or 3.
    for (const auto& c : { Case { 0, 1 }, Case { 1, 2 }, Case { 3, 2 } })
    {
        h.s->ConnectDeviceType_ = c.type;
        h.open();
        auto overlay = h.overlay();
        ASSERT_NE (overlay, nullptr);
        int targets = 0;
        // The close button is a button as well, but its tag is 0, so asking for a tag above 0
        // leaves it out of the count.
        for (const auto& v : overlay->subviews())
            if (auto* b = dynamic_cast<ui::Button*> (v.get()); b != nullptr && b->tag > 0)
            {
                ++targets;
                EXPECT_TRUE (dashed (*b)) << b->tag;
            }
        EXPECT_NE (h.target (1238), nullptr) << c.type;
        EXPECT_NE (h.target (1270), nullptr) << c.type;
        EXPECT_EQ (targets - c.withoutCutOut, overlay->cutOuts.size()) << c.type;
        // The header's and the information bar's controls are where the search finds them.
        ASSERT_NE (h.target (505), nullptr);
        EXPECT_EQ (h.target (505)->getFrame(), shell::CommonDefinition::getRectTargetSearch ("Rec"));
        // Two empty rectangles would be equal too, so the width shows that the search really found
        // the control.
        EXPECT_GT (h.target (505)->width(), 0.0);
        overlay->pushEndPopHint();
    }
    // The panel was put into the shared deck screen, so it is taken out again for whatever runs
    // next.
    h.s->PerformanceViewDisp1_ = false;
    h.s->PerformanceViewArray1_.clear();
}

TEST (PopHintSmallScreen, AHorizontalCrossfaderTargetGrowsFourPointsAboveAndBelow)
{
    HintScreen h (667.0, 375.0);
    // The screen's own centre panel holds a crossfader too: it goes, so the
    // search meets this one.
    if (h.s->JogcView_ != nullptr)
        h.s->JogcView_->removeFromSuperview();
    auto panel = std::make_shared<ScreenPanel> (ui::Rect (100, 250, 400, 100));
    // At (150, 40) inside a panel at (100, 250), so on the screen it lies at (250, 290) and is 20
    // high. Four points more on each side give y 286 and height 28; x and width stay as they are.
    auto fader = std::make_shared<ui::View> (ui::Rect (150, 40, 100, 20));
    fader->identifier = "CrossFader";
    panel->addSubview (fader);
    // Has to be in the deck screen's view before the overlay opens, because targets are measured
    // at that moment.
    h.s->getView()->addSubview (panel);
    h.open();
    auto* target = h.target (800);
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->getFrame(), ui::Rect (250, 286, 100, 28));
    EXPECT_TRUE (h.overlay()->cutOuts.contains ("{{250, 286}, {100, 28}}"));
    // A slider that is not there: a square of 8 points at the corner.
    panel->removeFromSuperview();
    // An open overlay keeps the frames it measured, so it is closed and opened again to notice
    // that the slider is gone.
    h.overlay()->pushEndPopHint();
    h.open();
    ASSERT_NE (h.target (800), nullptr);
    // A missing slider is measured as an empty rectangle at the origin; 4 points on every side
    // make it 8 by 8 from (-4, -4).
    EXPECT_EQ (h.target (800)->getFrame(), ui::Rect (-4, -4, 8, 8));
}

// The panel by hint and screen: the illustration's height by hint (0 for
// none), the fonts scaled down below the 667-point design width only, the
// text 2 points under the title, and a title wider than the panel widening
// the text.
TEST (PopHintPanel, SizesByHintScreenAndTitle)
{
    struct Case
    {
        long hint;
        double width, usable, titleSize, bodySize, illustration;
    };
    // On a 568 point screen the fonts shrink by 568 / 667, so 20 becomes about 17.03 and 12 about
    // 10.22. At 1334 they stay at 20 and 12 and do not grow. The last row is only 30 wide, so that
    // its title cannot fit.
    const Case cases[] = {
        { 1111, 300.0, 667.0, 20.0, 12.0, 0.0 },   { 1129, 300.0, 568.0, 20.0 * 568.0 / 667.0, 12.0 * 568.0 / 667.0, 170.0 },
        { 611001, 300.0, 1334.0, 20.0, 12.0, 127.0 }, { 611002, 300.0, 667.0, 20.0, 12.0, 127.0 },
        { 112301, 300.0, 667.0, 20.0, 12.0, 72.0 }, { 112302, 300.0, 667.0, 20.0, 12.0, 117.0 },
        { 1112, 30.0, 667.0, 20.0, 12.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        shell::PopHintView panel;
        // The tag is the hint's id and has to be set before dispView, which picks the texts and
        // the illustration by it.
        panel.tag = (int) c.hint;
        panel.dispView (c.width, c.usable);
        EXPECT_DOUBLE_EQ (panel.title->getFont().getHeight(), shell::AppFont::fontWithFontID (1, c.titleSize).getHeight()) << c.hint;
        EXPECT_DOUBLE_EQ (panel.body->getFont().getHeight(), shell::AppFont::fontWithFontID (1, c.bodySize).getHeight()) << c.hint;
        EXPECT_EQ (panel.img->height(), c.illustration) << c.hint;
        EXPECT_EQ (panel.body->y(), panel.title->bottom() + 2.0);
        EXPECT_EQ (panel.img->y(), panel.body->bottom() + 10.0);
        const bool wideTitle = panel.title->width() > c.width;
        EXPECT_EQ (wideTitle, c.width < 100.0) << c.hint;
        // Normally the text keeps 20 points clear of the panel's width, 300 giving 280. When the
        // title is wider than the panel, the text takes the title's width instead.
        EXPECT_EQ (panel.body->width(), wideTitle ? panel.title->width() : c.width - 20.0) << c.hint;
        // Laying out leaves the contents hidden. In the overlay test the title is visible only
        // after the clock has been stepped.
        EXPECT_TRUE (panel.title->isHidden() && panel.body->isHidden() && panel.img->isHidden());
    }
}
